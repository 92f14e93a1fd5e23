// Numbers read from the kernel arrays checked against the arrays they index: the check at the
// kernel's door, so that the topology walks may follow every number without testing it, and
// the report shared by the routines that meet a bad number on their own.
#pragma once

namespace dravik::detail {

// "  ## ERROR: <who>: INVALID <what> <value> IN <where> <i> SLOT <slot> <bound> <limit>", the
// numbers in list-directed columns.
void print_bad_entry(const char* who, const char* what, int value, const char* where, int i,
                     int slot, const char* bound, int limit);

// The same report, then the run ends with the topology code.
[[noreturn]] void reject_bad_entry(const char* who, const char* what, int value, const char* where,
                                   int i, int slot, const char* bound, int limit);

// Every vertex of a live tetrahedron (intmat) or live boundary face (bface(1:3)) in 1..npoin;
// every neighbour esuel of a live tetrahedron in -nface..nelem; every edge link fsufa(1:3) of
// a live face in -nface..nface; every owner bface(4) and second tetrahedron fsufa(4) in
// 0..nelem. Deleted slots (first entry <= 0) are not looked at, nor a null array. The first
// entry out of range is reported and ends the run with the topology code.
void check_mesh_ranges(const char* who, int npoin, int nelem, int nface, const int* intmat,
                       const int* esuel, const int* bface, const int* fsufa);

}  // namespace dravik::detail
