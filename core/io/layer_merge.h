// The boundary layer (part 1, "blmesh.part1.meshb" with its colours "blmesh.part1.solb") and
// the rest of the domain remeshed on its own ("blmesh.part2.o.meshb") joined back into one
// tetrahedral mesh, read from the working directory. The parts meet on triangles of reference
// 10000 or more, which are dropped; a part-2 vertex is the part-1 interface vertex that has its
// vertex reference. Arrays 1-based and column-major: coord(3, mpoin), colpoi(mpoin),
// intmat(4, melem), coltet(melem), bface(4, mface), lfasu(mface).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* ok = 1 with npoin, nelem, nface and the arrays filled; ok = 0 after a message, the arrays
   untouched, when a part cannot be read, does not fit the capacities, or names a vertex it does
   not hold or a negative vertex reference. */
void mergblmesh(const int* ndimn, const int* mpoin, const int* melem, const int* mface, int* npoin,
                int* nelem, int* nface, double* coord, int* colpoi, int* intmat, int* coltet,
                int* bface, int* lfasu, int* ok);

#ifdef __cplusplus
}
#endif
