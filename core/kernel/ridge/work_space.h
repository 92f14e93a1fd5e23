// The work-space counters of the remeshing passes: memspa(2, 4), for boundary vertices,
// vertices, tetrahedra and faces in that order, the number freed since the last compaction
// (row 1) beside the number tolerated before compaction is due (row 2). The compactions
// lower or reset the freed counts; the limits stay.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Freed tetrahedra lowered by nedel, never below 0. */
void rstmemtet(int* memspa, const int* nedel);
/* The four freed counts set to 0. */
void rstmemspace(int* memspa);

#ifdef __cplusplus
}
#endif
