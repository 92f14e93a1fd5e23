// Projecting a point onto a boundary surface without a germ: the nearest admissible boundary
// vertex is found in the point octree (boxes widened by 4 octant sizes a try), and the surface
// walk kr_surloc0 starts from that vertex's germ face. Results as the walk gives them: ifclo,
// ifbar, coon, ifdst; ipclo the vertex of ifclo with the largest weight (ipdst the squared
// distance of the vertex chosen first).
//
//   fbase(npoin): a germ face per boundary vertex (0 none); npoci, npocr, nocta, locta, rocta,
//   comin, icosca, ocbox: the point octree in its unit box (q = (x - comin) * icosca) and its
//   smallest octant. conor: the point's outward normal; iconi 0 asks only for the nearest
//   admissible vertex (coon = that vertex, ifclo = 0); isurf >= 1 the reference wanted.
//   norm is not read. Nothing is written to disk unless the kernel debug flag dbugf is set.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* A vertex is admissible with a germ face, a boundary row, the reference isurf (a surface
   vertex of that reference, a line vertex or corner with a face of it in its ball) and a
   normal with conor . normal > 0. ierro 1 when no admissible vertex turns up within 100000
   widenings, else the error of the last walk (0 found). */
void kr_prjsurf(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                const int* npoin, const int* nboun, const int* nface, const double* coord,
                const double* bconr, const int* lpoib, const int* bconi, const int* fbase,
                const int* bface, const int* fsufa, const int* lfasu, const double* rface,
                int* mark, int* pmark, int* fmark, const int* npoci, const int* npocr,
                const int* nocta, const int* locta, const double* rocta, const double* comin,
                const double* icosca, const double* ocbox, const int* ipoin, const int* iconi,
                const int* isurf, const double* coop, const double* conor, int* ifclo, int* ipclo,
                double* coon, double* ipdst, double* ifdst, double* ifbar, const double* norm,
                int* ierro);
/* Every vertex of the box, whatever its kind and normal, walked with conor and with -conor;
   the closest face of all walks of the first box that gives one wins. ierro 1 when no walk
   succeeds within 100000 widenings (the run goes on). */
void kr_prjsurf0(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                 const int* npoin, const int* nboun, const int* nface, const double* coord,
                 const double* bconr, const int* lpoib, const int* bconi, const int* fbase,
                 const int* bface, const int* fsufa, const int* lfasu, const double* rface,
                 int* mark, int* pmark, int* fmark, const int* npoci, const int* npocr,
                 const int* nocta, const int* locta, const double* rocta, const double* comin,
                 const double* icosca, const double* ocbox, const int* ipoin, const int* iconi,
                 const int* isurf, const double* coop, const double* conor, int* ifclo, int* ipclo,
                 double* coon, double* ipdst, double* ifdst, double* ifbar, const double* norm,
                 int* ierro);

#ifdef __cplusplus
}
#endif
