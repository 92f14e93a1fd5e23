// Edge and face swaps judged in the metric of the adaptation or by volume. The edge swap
// replaces the ring of tetrahedra around an edge by one stored triangulation of its polygon
// (ring_tables.h), appended after nelem; the ring's slots are left blank (intmat and esuel rows
// 0, leswp 0). The 2-3 face swap turns two tetrahedra sharing a face into three around the edge
// joining their far vertices. New elements get leswp 1 and their volel (six times the volume),
// quael (quality, larger worse) and helem (squared smallest height).
//
// Criteria icrit: 0 volume (the new elements' quality is still computed, in the metric unggp
// when it has 6 or more components, else in the unit metric); 1 metric quality (unggp(6, .)
// the metric); 3, 4 the dihedral measure (smallest-angle / largest-angle variant, the physical
// frame unless unggp is a 13-component stretching record). Every candidate must have a
// positive, certain volume and meet the height target. The edge swap takes icrit < 0 as the
// imposed configuration |icrit|. An undefined criterion ends the run (usage code).
// A failed relink or neighbour check puts everything back. Every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Tries the local edges of ielem (kedel 0: all six in edge-table order; else that one), each
   from the worst tetrahedron of its ring (quael) and with a ring of at most 7; isswp 0 refuses
   rings that meet the boundary. hloc2 > 0 turns on the height target min(hloc2, smallest helem
   of the ring). iswap: the edge swapped (or, itest 1, that would be), else 0; qbest the value
   the ring swap returned; nerng the last ring's size; imem 1 when the ring swap lacked room. */
void aisoswap3def(const int* ndimn, const int* nnode, const int* nungg, const int* melem,
                  int* nelem, const int* npoin, const int* ielem, const int* kedel,
                  const int* itest, const int* isswp, const int* icrit, const double* hloc2,
                  int* intmat, int* esuel, int* leswp, const double* coord, const double* unggp,
                  double* volel, double* quael, double* helem, int* iswap, double* qbest,
                  int* nerng, int* imem);

/* aisoswap3def without the worst-of-its-ring test; a swap appends the ring's slots to
   lefre(nefre+1..), which holds melem entries. */
void aisoswap3defnew(const int* ndimn, const int* nnode, const int* nungg, const int* melem,
                     int* nelem, const int* npoin, const int* ielem, const int* kedel,
                     const int* itest, const int* isswp, const int* icrit, const double* hloc2,
                     int* intmat, int* esuel, int* leswp, const double* coord, const double* unggp,
                     double* volel, double* quael, double* helem, int* iswap, double* qbest,
                     int* nerng, int* nefre, int* lefre, int* imem);

/* The ring swap of the ring record (edge_ring.h) of edge (ipoi1, ipoi2). Criterion 1 takes the
   first configuration whose worst quality is strictly below the ring's worst (qbest = that
   value); 0, 3 and 4 the one with the largest smallest volume (the last among equals), under
   3 and 4 no worse than the ring's worst on a closed ring. An open ring (iopen 1) is closed in
   place (nside + 1, nface + 2) and its two new boundary triangles must each come out once; the
   new elements get neighbour 0 on them. imem 1 when nelem + all candidates > melem. iprt is
   not read. */
void aisoswap3dge(const int* ndimn, const int* nnode, const int* nungg, const int* icrit,
                  const double* htar2, const int* melem, int* nelem, const int* npoin,
                  const int* ipoi1, const int* ipoi2, const int* iopen, const int* iprt,
                  int* intmat, int* esuel, int* leswp, const double* coord, const double* unggp,
                  double* volel, double* quael, double* helem, const int* merng, const int* mside,
                  const int* mface, int* nerng, int* nside, int* nface, int* lerng, int* bside,
                  int* bface, const int* itest, int* iswap, double* qbest, int* imem);

/* Tries the faces of ielem (kfael 0: all; else that one) whose far tetrahedron is no worse than
   ielem: T1 = (ipoi5, ipoi4, ipoi1, ipoi2) goes into ielem, T2 into the far slot, T3 into
   nelem + 1; taken when the worst new value is strictly below the worst old one (criteria
   1, 3, 4) and no candidate is flagged. hloc2 > 0: height target min(helem) of the pair.
   npos: the slots of T1, T2, T3; qbest the worst value of the last accepted candidates; imem
   1 when nelem >= melem. */
void aisoswap3d23(const int* ndimn, const int* nnode, const int* nungg, const int* melem,
                  int* nelem, const int* npoin, const int* ielem, const int* kfael,
                  const int* itest, const int* icrit, const double* hloc2, int* intmat, int* esuel,
                  int* leswp, const double* coord, const double* unggp, double* volel,
                  double* quael, double* helem, int* npos, int* iswap, double* qbest, int* imem);

/* The 2-3 swap that appends all three (T1, T2, T3 in nelem+2, nelem+1, nelem+3), with no test
   on the far tetrahedron's quality; the two old slots get intmat(1, .) = 0 and join
   lefre(nefre+1..), which holds melem entries. imem 1 when nelem + 3 > melem. */
void aisoswap3d23new(const int* ndimn, const int* nnode, const int* nungg, const int* melem,
                     int* nelem, const int* npoin, const int* ielem, const int* kfael,
                     const int* itest, const int* icrit, const double* hloc2, int* intmat,
                     int* esuel, int* leswp, const double* coord, const double* unggp,
                     double* volel, double* quael, double* helem, int* npos, int* iswap,
                     double* qbest, int* nefre, int* lefre, int* imem);

#ifdef __cplusplus
}
#endif
