// Measures of the boundary surface that walk the mesh database: dual areas of the boundary
// vertices and the surface efficiency index (the share of boundary edges of unit length in the
// metric). Kernel routines: every argument by address, arrays 1-based and column-major.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* d0dep(ip) = a third of the area of every live boundary triangle around ip (nnod1 = 3), or a
   quarter of the area of every live quadrilateral (triangles 1 2 3 and 3 4 1). */
void kr_fvaircell(const int* ndimn, const int* nnode, const int* nnod1, const int* npoin,
                  const int* nface, const double* coord, const int* bface, double* d0dep);

/* efidx = the share of boundary edges whose logarithmic length in met(6,*) lies in
   [0.71, 1.41] (0 when there is none), over the vertices ip with lpoin(ip) = ip; printed as a
   report. base is filled with the boundary germ faces. Edges that cannot be built around a
   vertex end the run (code 8, or 2 when a ball outgrows its list). */
void geteffidxs(const int* ndimn, const int* nnode, const int* melem, const int* mpoin,
                const int* mboun, const int* mface, const int* npoin, const int* nelem,
                const int* nface, const double* coord, const int* intmat, const int* esuel,
                const int* bface, const int* fsufa, const int* lfasu, const int* nboun,
                const int* nconi, const int* nconr, const int* bconi, const double* bconr,
                const int* lpoib, const double* met, const int* lpoin, int* pmark, int* fmark,
                int* tmark, int* mark, int* base, int* ierro, double* efidx);

#ifdef __cplusplus
}
#endif
