// Edge and face swaps judged by a Euclidean shape measure (candidate_quality.h): icrit 1
// aspect, 2 circumcentre, 3 smallest dihedral angle, 4 largest dihedral angle; any other value
// ends the run (usage code). A swap is taken only when the worst new value is strictly below
// the worst old one and every new tetrahedron has a positive volume. volel (six times the
// volume) and quael (the measure) are the caller's, kept current in the same measure.
//
// esuel entries <= 0 name no element: 0 a boundary face, a negative value a cut link (a face
// that must stay, see isoimprswap). Nothing is swapped across a cut link, and a ring that stops
// at one is not swapped either: re-triangulating one side of the cut would leave the other
// non-conforming. Every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Tries the edges of ielem (kedel 0: all six; else that one), each through its ring; isswp 0
   refuses rings that meet the boundary. iswap: the edge swapped (or, itest 1, that would be),
   else 0; nerng the last ring's size. */
void isoswap3def(const int* ndimn, const int* nnode, const int* nungg, const int* melem, int* nelem,
                 const int* npoin, const int* ielem, const int* kedel, const int* itest,
                 const int* isswp, const int* icrit, int* intmat, int* esuel, int* leswp,
                 const double* coord, const double* unggp, double* volel, double* quael, int* iswap,
                 int* nerng);

/* Replaces the ring (edge_ring.h record, 3..7 tetrahedra closed, 2..6 open) by its best stored
   configuration, the first with the smallest worst value. An open ring is closed in place; its
   configuration must keep the volume (within 1e-6 of the smallest old one), make each new
   boundary triangle once, and the boundary must be flat there (chknormsuswi, 0.9). The new
   elements go after nelem with leswp 1; the ring's slots are blanked (leswp 0). No room for the
   chosen configuration: nothing is swapped. */
void isoswap3dge(const int* ndimn, const int* nnode, const int* nungg, const int* icrit,
                 const int* melem, int* nelem, const int* npoin, const int* ipoi1, const int* ipoi2,
                 const int* iopen, int* intmat, int* esuel, int* leswp, const double* coord,
                 const double* unggp, double* volel, double* quael, const int* merng,
                 const int* mside, const int* mface, int* nerng, int* nside, int* nface, int* lerng,
                 int* bside, int* bface, const int* itest, int* iswap);

/* ierro 1 when the quadrilateral (ipoi1, ipoi3, ipoi2, ipoi4) is not flat enough to exchange
   its diagonal (ipoi1, ipoi2) for (ipoi3, ipoi4): the two pairs of triangles differ in area by
   more than 5 %, or two of their unit normals have a dot product below tosca. */
void chknormsuswi(const int* ndimn, const int* npoin, const int* ipoi1, const int* ipoi2,
                  const int* ipoi3, const int* ipoi4, const double* coord, const double* tosca,
                  int* ierro);

/* Compacts the elements whose intmat(1, .) is not 0 to 1..nelem, in order: intmat and esuel
   rows, leswp and quael move, positive esuel entries are renumbered. lelem, lele1 and velem
   are work arrays of nelem entries; velem ends holding the compacted quael. */
void isoswapcprse(const int* nnode, const int* melem, int* nelem, const int* nprol, int* intmat,
                  int* esuel, int* leswp, int* lelem, int* lele1, double* quael, double* velem);

/* Turns the pair across a face of ielem (kfael 0: faces 1..nnode; else that one) into three
   tetrahedra around the edge joining their far vertices: T1 into ielem, T2 into the far slot,
   T3 into nelem + 1. The far tetrahedron must have leswp >= 0. iswap: the face swapped (or,
   itest 1, that would be), else 0. nelem >= melem: nothing is swapped. */
void isoswap3d23(const int* ndimn, const int* nnode, const int* nungg, const int* melem, int* nelem,
                 const int* npoin, const int* ielem, const int* kfael, const int* itest,
                 const int* icrit, int* intmat, int* esuel, int* leswp, const double* coord,
                 const double* unggp, double* volel, double* quael, int* iswap);

#ifdef __cplusplus
}
#endif
