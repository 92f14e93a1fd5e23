// The best edge swap of one bad tetrahedron, in the metric quality of qualtet: over its six
// edges, every closed ring of 3 to 7 tetrahedra of its own colour, none flagged out (leswp < 0)
// and none worse than it, is re-triangulated in every stored way (ring_tables.h); the one
// configuration whose worst new tetrahedron is best is applied, when that worst is strictly
// better than the tetrahedron. The new tetrahedra go after nelem; the old ring's slots are
// marked deleted (intmat(1, .) = 0). Every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* ityp 2 when a swap was applied, else 0 (ierro 1); nerng, lerng(merng): the deleted
   tetrahedra; the new ones are nelem (entry) + 1 .. nelem, with velem, qelem, helem and the
   colour of ielem. imem 1 when melem is too small. mface, mpoin, mark, tmark and npos are not
   read. */
void swapallbest2(const int* ndimn, const int* nnode, const int* melem, const int* mface,
                  const int* mpoin, const int* npoin, int* nelem, const int* nface,
                  const double* coord, const double* met, int* intmat, int* esuel, int* coltet,
                  int* bface, int* fsufa, const int* lfasu, double* velem, double* qelem,
                  double* helem, int* mark, int* tmark, const int* leswp, const int* ielem,
                  int* ityp, int* npos, const int* merng, int* nerng, int* lerng, const int* icrit,
                  const double* htar2, int* imem, int* ierro);

/* The ring of local edge iedel of ielem, accepted (ierro 0) when it is built by qisoswapring,
   holds at most 7 tetrahedra, all of ielem's colour, and is closed unless isswp is 1. iopen 1
   when a face of ielem on the edge lies on the boundary. hloc2 > 0 is lowered to the smallest
   helem of the ring. icrit, coord, met and volel are not read. */
void kro_checkring(const int* ndimn, const int* nnode, const int* nelem, const int* npoin,
                   const int* ielem, const int* iedel, const int* isswp, int* iopen,
                   const int* icrit, double* hloc2, const int* intmat, const int* esuel,
                   const int* leswp, const int* coltet, const double* coord, const double* met,
                   const double* volel, const double* quael, const double* helem, const int* merng,
                   const int* mside, const int* mface, int* nerng, int* nside, int* nface,
                   int* lerng, int* bside, int* bface, int* ierro);

/* Scores the stored configurations of the ring (an open one is closed in place) with qualtet,
   configuration by configuration, dropping one at its first tetrahedron flagged, not positive
   or not strictly below qbest. iswap 1, ibest, and qbest lowered to its worst value when one
   passes. The candidates stay at their positions in intmal, voell, quell, helel, iroff
   (capacities melel; the polygon in lpoil, mpoil). nungg and iprt are not read. */
void kro_testswapedge(const int* ndimn, const int* nnode, const int* nungg, const int* icrit,
                      const double* htar2, const int* npoin, const int* ipoi1, const int* ipoi2,
                      const int* iopen, const int* iprt, const double* coord, const double* met,
                      const int* merng, const int* mside, const int* mface, int* nerng, int* nside,
                      int* nface, int* lerng, int* bside, int* bface, int* iswap, int* ibest,
                      int* nsid2, int* nenew, double* qbest, const int* mpoil, const int* melel,
                      int* lpoil, int* intmal, double* voell, double* quell, double* helel,
                      int* iroff);

/* Copies configuration icomb's nelel candidates, the ring faces and the ring into the best
   record. */
void kro_swaprecord(const int* icomb, const int* mfacl, const int* nfacl, const int* bfacl,
                    const int* melel, const int* nelel, const int* intmal, const double* velel,
                    const double* qelel, const double* helel, int* nfaop, int* bfaop, int* nelop,
                    int* intop, double* queop, double* voeop, double* helop, const int* merng,
                    const int* nerng, const int* lerng, int* nrgop, int* lrgop);

/* Applies configuration icomb (nsid2 triangles) of the ring (lerng, bfacl) whose nelel new
   tetrahedra are intmal with velel, qelel, helel: appends them with their neighbours, turns the
   outer neighbours and boundary faces to them and deletes the ring. Everything is checked
   before anything is written; a ring inconsistent with the mesh, or a record that is not one
   stored configuration (nelel = 2 nsid2, nsid2 <= 5, its faces within nfacl, its ring within
   nelem), is reported (ierro 1) and the mesh left as it was. imem 1 (nothing written) when
   melem is too small. */
void kro_doswapedge(const int* ndimn, const int* nnode, const int* melem, const int* npoin,
                    int* nelem, const int* nface, const double* coord, const double* met,
                    int* intmat, int* esuel, int* bface, int* fsufa, const int* lfasu,
                    double* velem, double* qelem, double* helem, const int* icomb, const int* nsid2,
                    const int* nerng, const int* nfacl, const int* nelel, const int* lerng,
                    const int* bfacl, const int* intmal, const double* velel, const double* qelel,
                    const double* helel, int* imem, int* ierro);

/* Writes the rejection table of the stored configurations ("kro_rejswap.h" in the working
   directory): for each triangle, the later configurations of its ring size that hold it. A
   failed write ends the run (file code). */
void kro_swaprejcomb(void);

#ifdef __cplusplus
}
#endif
