// Compaction of tetrahedra and boundary faces by filling holes: the local operators record the
// slots they free in a free list, and these routines move the last live elements into those
// slots instead of shifting everything. Vertices never move. A moved element leaves -B in the
// first entry of its old slot, B being its new slot, so that lists of element numbers can
// follow it. All arguments by address; counts updated in place.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Fills the free tetrahedron slots lfree(1:nfree), taken from the end, with the last live
   tetrahedra; their neighbours, faces, vertex bases, data (and conel when icon > 0) follow,
   and so do the entries of the front lists lefro and lefr1. A database that does not name a
   moved tetrahedron back ends the run with the topology code once every move is done.
   izor, ndimn, npoin, nele00, nele0, nface, coord, lfasu and mark are not read. */
void cmprestetfast(int64_t* izor, const int* ndimn, const int* nnode, const int* npoin, int* nele00,
                   const int* nele0, int* nelem, const int* nface, const double* coord, int* intmat,
                   int* esuel, int* bface, int* fsufa, const int* lfasu, int* mark, int* tmark,
                   int* coltet, int* base, double* velem, double* qelem, double* helem, int* nefro,
                   int* lefro, int* nefr1, int* lefr1, const int* icon, int* conel, int* nfree,
                   int* lfree, int* memspa);

/* The same on boundary faces: their edge neighbours and tetrahedra follow, base names the
   moved face (the face-base variant of the callers), the front list lefro follows. The faces
   are checked against the edge hash at the end; a face on a non-manifold edge, or a database
   that does not name a moved face back, ends the run with the topology code. */
void cmpresfacfast(int64_t* izor, const int* ndimn, const int* nnode, const int* npoin, int* nfac00,
                   const int* nfac0, int* nelem, int* nface, const double* coord, int* intmat,
                   int* esuel, int* bface, int* fsufa, int* lfasu, int* mark, int* tmark,
                   int* fmark, int* coltet, int* base, double* velem, double* qelem, double* helem,
                   double* aface, double* qface, int* nfree, int* lfree, int* nefro, int* lefro,
                   int* memspa);

/* cmprestetfast on the deleted tetrahedra among nele0+1..nelem. */
void cmprestet0(int64_t* izor, const int* ndimn, const int* nnode, const int* npoin, int* nele00,
                const int* nele0, int* nelem, const int* nface, const double* coord, int* intmat,
                int* esuel, int* bface, int* fsufa, const int* lfasu, int* mark, int* tmark,
                int* coltet, int* base, double* velem, double* qelem, double* helem, int* nefro,
                int* lefro, int* nefr1, int* lefr1, int* memspa);

/* Order-keeping compaction of the tetrahedra nele0+1..nelem; nele00, the front lists, the
   neighbours and the face owners follow. A moved tetrahedron that fails chkvoi ends the run
   with the topology code. */
void cmprestet(int64_t* izor, const int* ndimn, const int* nnode, const int* npoin, int* nele00,
               const int* nele0, int* nelem, const int* nface, const double* coord, int* intmat,
               int* esuel, int* bface, int* fsufa, const int* lfasu, int* mark, int* tmark,
               int* coltet, int* base, double* velem, double* qelem, double* helem, int* nefro,
               int* lefro, int* nefr1, int* lefr1, int* memspa);

/* Freed faces of the work-space counters lowered by nedel, never below 0. */
void rstmemfac(int* memspa, const int* nedel);

#ifdef __cplusplus
}

#include <initializer_list>

namespace dravik::detail {

// A list of face numbers kept naming the same faces when they move; deleted ones leave it.
struct FollowedFaces {
  int* n = nullptr;
  int* list = nullptr;
};

// The face table as a packing rewrites it: the faces, their links and what moves with them.
struct PackedFaces {
  int64_t* izor = nullptr;
  int nnode = 0;
  int *nelem = nullptr, *nface = nullptr;
  int *esuel = nullptr, *bface = nullptr, *fsufa = nullptr, *lfasu = nullptr;
  int *fmark = nullptr, *base = nullptr;
  double *aface = nullptr, *qface = nullptr;
  int* memspa = nullptr;
};

// The least room a packing of a table of `capacity` slots must win back to be taken: one that
// frees less would be run again after a few operations, each time over the whole table.
inline int least_packing_gain(int capacity) { return capacity / 64 > 1 ? capacity / 64 : 1; }

// Every deleted face of 1..nface packed out by cmpresfacfast when there are at least `least` of
// them; the lists and base follow the faces that move. False, and nothing moves, when there are
// fewer, or when a face that would move is on a non-manifold edge.
bool pack_deleted_faces(const PackedFaces& t, int least,
                        std::initializer_list<FollowedFaces> lists);

}  // namespace dravik::detail
#endif
