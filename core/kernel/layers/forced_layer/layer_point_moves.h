// Point moves of the boundary layer forced into an existing mesh, and the column test of an
// edge. Kernel routines, every argument by address, arrays 1-based and column-major.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Moves point ipoi1 (in the live tetrahedron ielem; a surface point also in the live boundary
   triangle iface) to coop, a surface point to its projection on the nearest triangle of its
   surface ball. The point keeps met, metfd and grapw; dispw and field are interpolated at the
   new place (the interpolated metrics and gradient stay in the trial slot npoin + 1). ierro 0
   when moved; 1 a dead point or ielem, 2 a boundary point not on a surface, 3 no iface, 4 iface
   dead, 5 ipoi1 not on iface, 6 no trial slot (imem 1), 8/9 the triangles fail tolqua/gqmax,
   10 a ball tetrahedron would not stay valid (iel its ball position), 11/12 the tetrahedra fail
   gqmax/tolqua, 40/50 the target on no triangle/in no tetrahedron, 100/200 a ball that cannot
   be walked. Counts and links never change. */
void movptoemetbl2(const int* ndimn, const int* nnode, const int* melem, const int* mpoin,
                   const int* mboun, const int* mface, int* npoin, int* nelem, int* nface,
                   double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
                   int* nboun, const int* nconi, const int* nconr, int* bconi, double* bconr,
                   int* lpoib, int* lpoin, const int* nsurf, const int* bsurf, double* met,
                   double* dispw, double* grapw, double* metfd, double* field, const int* ipoi1,
                   const int* ielem, const int* iface, const double* coop, double* velem,
                   double* qelem, double* aface, double* qface, const int* icrit,
                   const double* htar2, const double* tolqua, const double* gqmax, int* fmark,
                   int* tmark, int* mark, const int* mesup, int* nesup, int* elsup, int* ilsup,
                   double* vlsup, double* qlsup, int* imem, int* ierro, int* iel);

/* ans = 1 when ipoi1 and ipoi2 are consecutive points of one layer column (blprv of one is the
   other), else 0. The other arguments are not read. */
void isbledge(const int* nldat, const int* nplay, const int* npoin, const int* bldat,
              const int* blnxt, const int* blprv, const int* ipoi1, const int* ipoi2, int* ans);

#ifdef __cplusplus
}
#endif
