// A self-contained improvement of a tetrahedral mesh by swaps judged by a Euclidean shape
// measure (iso_swap.h, icrit 1 aspect, 2 circumcentre, 3 and 4 dihedral): elements are scored,
// then taken worst first in batches of 1024, a 2-3 face swap or an edge-ring swap that strictly
// improves each is looked for (faces first) and applied, and the arrays are compacted when
// enough elements were deleted. At most 20 passes. Every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The entry: builds the neighbours esuel, cuts the links across the nrepf prescribed faces
   brepf(nnode, .) (every one of them: no swap crosses or opens such a face), lets elements
   nblel+1..nelem be improved and runs the passes (with progress lines). esup1 holds mesup >=
   2 melem integers (vertex-to-element lists, then the swap flags and heap items); lelem and
   rheel hold melem (lelem at least npoin + 1); volel and quael receive six times the volumes
   and the measure. nswat: the swaps made. Cut links read 0 again on return. */
void isoimprswap(const int* ndimn, const int* nnode, const int* nungg, const int* isswp,
                 const int* icrit, const int* melem, const int* mesup, int* nelem, const int* npoin,
                 const int* nrepf, const int* nblel, int* intmat, int* esuel, int* esup1,
                 int* lelem, const int* brepf, const double* coord, const double* unggp,
                 double* volel, double* quael, double* rheel, int* nswat);

/* Cuts the neighbour links across the prescribed faces 1..nrepf of brepf (esup1, esup2: the
   elements around each vertex): both entries become -1, a cut link. Prints the count. */
void avoiswprpf(const int* nnode, const int* nelem, const int* npoin, const int* npoi1,
                const int* nesup, const int* nrepf, const int* intmat, const int* esup1,
                const int* esup2, int* esuel, const int* brepf);

/* The passes. Candidates: live elements with leswp > 0 and a value >= 8 (aspect), -0.1
   (circumcentre) or -1.1 (dihedral); inswm 1 freezes (leswp -2) the elements with leswp 0 at
   the start of each pass. Applying stops once nelem passes melem - 250; the arrays are then
   compacted (volel with them). lelem, lheel, rheel: work arrays of melem entries. iprin 1
   prints progress and statistics. */
void isoimprswp(const int* ndimn, const int* nnode, const int* nungg, const int* inswm,
                const int* isswp, const int* icrit, const int* melem, int* nelem, const int* npoin,
                int* intmat, int* esuel, int* leswp, int* lelem, int* lheel, const double* coord,
                const double* unggp, double* volel, double* quael, double* rheel, int* nswat,
                const int* iprin);

/* For the netst entries of letst(3, .) (element in row 1): row 2 the kind found (0 none,
   1 face swap, 2 edge swap), row 3 its local face or edge. Reads the mesh only. */
void isoimprswpt(const int* ndimn, const int* nnode, const int* nungg, const int* isswp,
                 const int* icrit, const int* melem, int* nelem, const int* npoin, const int* netst,
                 int* intmat, int* esuel, int* leswp, int* letst, const double* coord,
                 const double* unggp, double* volel, double* quael);

#ifdef __cplusplus
}
#endif
