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

#ifdef __cplusplus
}
#endif
