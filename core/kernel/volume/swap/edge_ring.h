// The ring of an edge: the tetrahedra around the edge (ipoi1, ipoi2) in order, the polygon of
// their vertices off the edge, and the ring's outer faces, walked from a tetrahedron ielem
// whose vertices read (ipoi1, ipoi2, ipoi3, ipoi4) with its own orientation.
//
// The record, in caller arrays with capacities: lerng(merng) the tetrahedra; bside(2, mside)
// the polygon sides, side k = the two vertices of lerng(k) off the edge, bside(2,k) =
// bside(1,k+1); bface(5, mface) two faces per tetrahedron: 2k-1 = (b, a, ipoi1, lerng(k),
// beyond) opposite ipoi2 and 2k = (a, b, ipoi2, lerng(k), beyond) opposite ipoi1, with (a, b)
// side k and `beyond` the esuel entry across. iopen 1 for a ring stopped by non-positive
// neighbour entries at both ends, whose polygon runs bside(1,1) .. bside(1,nside),
// bside(2,nside); ienf1, ienf2 minus those entries before the first and after the last
// tetrahedron. nerng = nside, nface = 2 nerng.
//
// ipoi3 and ipoi4 are working arguments: a closed ring leaves ipoi3 = bside(1, nside), an open
// one ipoi4 = bside(2, 1). Only ierro (0 built, 1 not) is meaningful after a failure, and no
// mesh array is written. Kernel routines, every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Fails on a ring tetrahedron with leswp < 0, a tetrahedron without the expected face (after
   three lines), more than 101 tetrahedra in one direction, or more than merng in all (counts
   0). The ring must also fit mside sides and mface faces. nelem and npoin are not read. */
void isoswapring(const int* nnode, const int* nelem, const int* npoin, const int* ielem,
                 const int* ipoi1, const int* ipoi2, int* ipoi3, int* ipoi4, const int* intmat,
                 const int* esuel, const int* leswp, const int* merng, const int* mside,
                 const int* mface, int* nerng, int* nside, int* nface, int* lerng, int* bside,
                 int* bface, int* ienf1, int* ienf2, int* iopen, int* ierro);

/* isoswapring without the flag test; the forward walk stops at 100 tetrahedra, and every
   output array is filled up to its own capacity (an overflow: ierro 1, counts as written). */
void ring(const int* nnode, const int* nelem, const int* npoin, const int* ielem, const int* ipoi1,
          const int* ipoi2, int* ipoi3, int* ipoi4, const int* intmat, const int* esuel,
          const int* merng, const int* mside, const int* mface, int* nerng, int* nside, int* nface,
          int* lerng, int* bside, int* bface, int* ienf1, int* ienf2, int* iopen, int* ierro);

/* isoswapring that also fails on a ring tetrahedron worse (qelem strictly larger) than ielem,
   and on a backward walk that would record an eighth tetrahedron. */
void qisoswapring(const int* nnode, const int* nelem, const int* npoin, const int* ielem,
                  const int* ipoi1, const int* ipoi2, int* ipoi3, int* ipoi4, const int* intmat,
                  const int* esuel, const int* leswp, const double* qelem, const int* merng,
                  const int* mside, const int* mface, int* nerng, int* nside, int* nface,
                  int* lerng, int* bside, int* bface, int* ienf1, int* ienf2, int* iopen,
                  int* ierro);

#ifdef __cplusplus
}
#endif
