// Edge split and edge collapse on the tetrahedral mesh, under metric and quality control.
// Kernel routines: every argument by address, arrays 1-based and column-major. Each leaves a
// mesh the neighbour checks accept, or refuses through ierro without touching the mesh (apart
// from the free slot of a split and the stamps); a database found broken in the middle of a
// change ends the run with the topology code.
#pragma once

#include <cstdint>

#ifdef __cplusplus
extern "C" {
#endif

/* Splits edge (ipoi1, ipoi2) at the point the caller wrote in slot npoin + 1. ierro 0 done;
   1 no slot, shell walk failed, or a shell the cut cannot rebuild (a zero neighbour, a free or
   non-manifold outer edge of the cut triangles, an internal surface through the edge);
   3/4 triangle quality; 9 invalid half; 10 tolqua; 11-14 capacities (imem 1). A new-element
   list shorter than twice the shell refuses with 1, imem 1. elsup lists tshell(k) then the
   new nelem0 + k, with the local index of the new vertex in ilsup. */
void newptoemet(const int* ndimn, const int* nnode, const int* melem, const int* mpoin,
                const int* mboun, const int* mface, int* npoin, int* nelem, int* nface,
                double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
                int* nboun, const int* nconi, const int* nconr, int* bconi, double* bconr,
                int* lpoib, const int* nsurf, const int* bsurf, double* met, const int* ipoi1,
                const int* ipoi2, const int* ielem, const double* poi1, int* lpoin, int* pmark,
                int* fmark, int* tmark, int* mark, double* velem, double* qelem, double* helem,
                double* aface, double* qface, const int* icrit, const double* htar2,
                const double* tolqua, const double* gqmax, const double* solqua,
                const double* sqmax, const int* mesup, int* nesup, int* elsup, int* ilsup,
                int* iopen, int* iface, int* ierro, int* imem);
/* As newptoemet with the point at poi1 P1 + (1 - poi1) P2 (on the Hermite curve between two
   surface points); end kinds equal and <= 0 refuse with 2; with ideg = 1 the third vertices
   of the cut triangles are held to degfr 8 (surface point) / 14 (codes 5, 7, 8). */
void newptodeg(const int* ndimn, const int* nnode, const int* melem, const int* mpoin,
               const int* mboun, const int* mface, int* npoin, int* nelem, int* nface,
               double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
               int* nboun, const int* nconi, const int* nconr, int* bconi, double* bconr,
               int* lpoib, const int* nsurf, const int* bsurf, double* met, const int* ipoi1,
               const int* ipoi2, const int* ielem, const double* poi1, int* lpoin, int* pmark,
               int* fmark, int* tmark, int* mark, double* velem, double* qelem, double* helem,
               double* aface, double* qface, const int* icrit, const double* htar2,
               const double* tolqua, const double* gqmax, const double* solqua, const double* sqmax,
               const int* ideg, int* degfr, const int* mesup, int* nesup, int* elsup, int* ilsup,
               int* iopen, int* iface, int* ierro, int* imem);
/* As newptoemet with the point at coorp, the boundary-layer code numbering and gqmax. */
void newptoemetbl(const int* ndimn, const int* nnode, const int* melem, const int* mpoin,
                  const int* mboun, const int* mface, int* npoin, int* nelem, int* nface,
                  double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
                  int* nboun, const int* nconi, const int* nconr, int* bconi, double* bconr,
                  int* lpoib, const int* nsurf, const int* bsurf, double* met, const int* ipoi1,
                  const int* ipoi2, const int* ielem, const double* poi1, const double* coorp,
                  int* lpoin, int* pmark, int* fmark, int* tmark, int* mark, double* velem,
                  double* qelem, double* helem, double* aface, double* qface, const int* icrit,
                  const double* htar2, const double* tolqua, const double* gqmax,
                  const double* solqua, const double* sqmax, const int* mesup, int* nesup,
                  int* elsup, int* ilsup, int* iopen, int* iface, int* ierro, int* imem,
                  int* idiag);
/* As newptoemetbl for the layer builder, with the wall distance, its gradient, a second
   metric and a field beside the metric: shells of at most 100 tetrahedra (100 beyond, or for
   a deleted ielem), the new point's met and metfd the equal-weight mean over the tetrahedron
   or boundary triangle that holds it (50, 40 when none does), 2 only for an open edge between
   two corners. */
void newptoemetbl2(const int* ndimn, const int* nnode, const int* melem, const int* mpoin,
                   const int* mboun, const int* mface, int* npoin, int* nelem, int* nface,
                   double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
                   int* nboun, const int* nconi, const int* nconr, int* bconi, double* bconr,
                   int* lpoib, const int* nsurf, const int* bsurf, double* met, double* dispw,
                   double* grapw, double* metfd, double* field, const int* ipoi1, const int* ipoi2,
                   const int* ielem, const double* poi1, const double* coorp, int* lpoin,
                   int* pmark, int* fmark, int* tmark, int* mark, double* velem, double* qelem,
                   double* aface, double* qface, const int* icrit, const double* htar2,
                   const double* tolqua, const double* gqmax, const double* solqua,
                   const double* sqmax, const int* mesup, int* nesup, int* elsup, int* ilsup,
                   int* iopen, int* iface, int* ierro, int* imem, int* idiag);
/* Volume-only split: boundary edges refused with 2, boundary-layer shells with 3, an invalid
   half 4, gqmax 5, tolqua 6; halves scored into vesup/qesup/hesup (2k - 1, 2k). */
void newptovemet(const int* ndimn, const int* nnode, const int* melem, const int* mpoin,
                 const int* mboun, const int* mface, int* npoin, int* nelem, int* nface,
                 double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
                 int* nboun, const int* nconi, const int* nconr, int* bconi, double* bconr,
                 int* lpoib, const int* nsurf, const int* bsurf, double* met, const int* ipoi1,
                 const int* ipoi2, const int* ielem, const double* poi1, int* lpoin, int* pmark,
                 int* fmark, int* tmark, int* mark, double* velem, double* qelem, double* helem,
                 const int* icrit, const double* hloc2, const double* tolqua, const double* gqmax,
                 const int* iblmet, const int* colpoi, const int* coltet, const int* mesup,
                 int* nesup, int* elsup, int* ilsup, double* vesup, double* qesup, double* hesup,
                 int* iopen, int* iface, int* ierro, int* imem);
/* As newptovemet; also resets iback and the new vertex's background germ gerbk. */
void newptovemet2(const int* ndimn, const int* nnode, const int* melem, const int* mpoin,
                  const int* mboun, const int* mface, int* npoin, int* nelem, int* nface,
                  double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
                  int* nboun, const int* nconi, const int* nconr, int* bconi, double* bconr,
                  int* lpoib, const int* nsurf, const int* bsurf, double* met, const int* ipoi1,
                  const int* ipoi2, const int* ielem, const double* poi1, int* lpoin, int* pmark,
                  int* fmark, int* tmark, int* mark, double* velem, double* qelem, double* helem,
                  const int* icrit, const double* hloc2, const double* tolqua, const double* gqmax,
                  const int* iblmet, const int* colpoi, const int* coltet, const int* mesup,
                  int* nesup, int* elsup, int* ilsup, double* vesup, double* qesup, double* hesup,
                  int* iback, const int* npobk, const int* nelbk, const double* coobk,
                  const double* metbk, const int* intbk, const int* esubk, const int* marbk,
                  const int* tmrbk, int* gerbk, int* iopen, int* iface, int* ierro, int* imem);

/* Collapses edge (ipoi1, ipoi2): try 1 merges ipoi2 onto ipoi1, try 2 the reverse. Corners are
   never removed, line points only along a ridge, surface points only within one surface; a
   surviving boundary face may not tilt by more than 10 degrees. ierro 0 done, 1 refused (mesh
   unchanged). Deleted tetrahedra and faces get a zero first vertex; lpoin(removed) = kept. */
void merptoemet(const int* ndimn, const int* nnode, const int* melem, const int* mpoin,
                const int* mboun, const int* mface, const int* npoin, int* nelem, int* nface,
                double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
                const int* nboun, const int* nconi, const int* nconr, const int* bconi,
                const double* bconr, const int* lpoib, int* lpoin, const int* nsurf,
                const int* bsurf, double* met, const int* ipoi1, const int* ipoi2, const int* ielem,
                double* velem, double* qelem, double* helem, double* aface, double* qface,
                const int* icrit, const double* htar2, const double* tolqua, const double* gqmax,
                const double* solqua, const double* sqmax, const int* iblmet, const int* colpoi,
                int* fmark, int* tmark, int* mark, const int* mesup, int* nesup, int* elsup,
                int* ilsup, int* ierro);
/* merptoemet with surface-degree control (ideg = 1): a kept surface point ends with 5 to 10
   boundary triangles, the third vertex of a vanishing triangle keeps more than 5 (else refused);
   degfr is kept up to date. */
void merptodeg(const int* ndimn, const int* nnode, const int* melem, const int* mpoin,
               const int* mboun, const int* mface, const int* npoin, int* nelem, int* nface,
               double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
               const int* nboun, const int* nconi, const int* nconr, const int* bconi,
               const double* bconr, const int* lpoib, int* lpoin, const int* nsurf,
               const int* bsurf, double* met, const int* ipoi1, const int* ipoi2, const int* ielem,
               double* velem, double* qelem, double* helem, double* aface, double* qface,
               const int* icrit, const double* htar2, const double* tolqua, const double* gqmax,
               const double* solqua, const double* sqmax, const int* ideg, int* degfr, int* fmark,
               int* tmark, int* mark, const int* mesup, int* nesup, int* elsup, int* ilsup,
               int* ierro);
/* The boundary-layer form: removes only vertices of colour 0 or ilay3, and numbers its
   refusals (100 shell, 2 closed shell, 3/4/5/8 kinds, 200 surface ball, 10/20 superposed
   triangles, 300 ball, 13 duplicated tetrahedron; 1 otherwise). */
void merptoemetbl(const int* ndimn, const int* nnode, const int* melem, const int* mpoin,
                  const int* mboun, const int* mface, const int* npoin, int* nelem, int* nface,
                  double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
                  const int* nboun, const int* nconi, const int* nconr, const int* bconi,
                  const double* bconr, const int* lpoib, int* lpoin, const int* nsurf,
                  const int* bsurf, double* met, const int* ipoi1, const int* ipoi2,
                  const int* ielem, double* velem, double* qelem, double* helem, double* aface,
                  double* qface, const int* icrit, const double* htar2, const double* tolqua,
                  const double* gqmax, const double* solqua, const double* sqmax, int* fmark,
                  int* tmark, int* mark, const int* colpoi, const int* coltet, const int* ilay3,
                  const int* mesup, int* nesup, int* elsup, int* ilsup, int* ierro);
/* Volume-only collapse of an interior vertex: codes 1 entry or ball, 2 boundary vertex, 3
   layer vertex, 4 invalid tetrahedron, 5 gqmax, 6 tolqua, 7 shell tetrahedron with two
   boundary faces, 8 duplicated tetrahedron. Deleted tetrahedra are zeroed and counted in
   nefree. */
void merptovemet(const int* ndimn, const int* nnode, const int* melem, const int* mpoin,
                 const int* mboun, const int* mface, const int* npoin, int* nelem, int* nface,
                 double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
                 const int* nboun, const int* nconi, const int* nconr, const int* bconi,
                 const double* bconr, const int* lpoib, int* lpoin, const int* nsurf,
                 const int* bsurf, double* met, const int* ipoi1, const int* ipoi2,
                 const int* ielem, const int* icrit, const double* hloc2, const double* tolqua,
                 const double* gqmax, int* fmark, int* tmark, int* mark, double* velem,
                 double* qelem, double* helem, const int* iblmet, const int* colpoi,
                 const int* coltet, const int* mesup, int* nesup, int* elsup, int* ilsup,
                 double* vesup, double* qesup, double* hesup, int* nefree, int* ierro);
/* The collapse through the cavity operator: the ball of the removed (interior) vertex is the
   cavity into which the kept vertex is re-inserted. Writes height target -1 into the option
   record. nefree = the operator's deleted tetrahedra. */
void merptovemetcav(int64_t* izor, const int* niopt, int* iiopt, double* diopt, const int* ndimn,
                    const int* nnode, const int* melem, const int* mpoin, const int* mboun,
                    const int* mface, const int* npoin, int* nelem, int* nface, double* coord,
                    int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu, const int* nboun,
                    const int* nconi, const int* nconr, const int* bconi, const double* bconr,
                    const int* lpoib, int* lpoin, const int* nsurf, const int* tagsf, double* met,
                    const int* ipoi1, const int* ipoi2, const int* ielem, int* pmark, int* fmark,
                    int* tmark, int* mark, double* velem, double* qelem, double* helem,
                    double* aface, double* qface, const int* iblmet, const int* colpoi, int* coltet,
                    const int* mfsup, int* nfsup, int* fasup, const int* mesup, int* nesup,
                    int* elsup, int* ilsup, int* nefree, int* imem, int* ierro);

#ifdef __cplusplus
}
#endif
