// The work-space counters of the remeshing passes: memspa(2, 4), for boundary vertices,
// vertices, tetrahedra and faces in that order, the number freed since the last compaction
// (row 1) beside the number tolerated before compaction is due (row 2). A pass sets the limits
// at its start, its operators charge the freed counts and ask whether compaction is due, and
// the compactions lower or reset the freed counts; the limits stay.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Freed counts 0; limits ten times the counts given (saturated at the largest 4-byte integer),
   never below 100000, 50000, 600000 and 250000. */
void inimemspace(const int* nbou0, const int* npoi0, const int* nele0, const int* nfac0,
                 int* memspa);
/* Limits raised to ten times the counts given, never lowered; freed counts kept. */
void uptmemspace(const int* nbou0, const int* npoi0, const int* nele0, const int* nfac0,
                 int* memspa);
/* Charges one operation from the cavity operator's statistics stat(1:4): boundary points,
   interior points, tetrahedra and faces freed. Entries beyond nstat count as 0. */
void addmemspace(const int* nstat, const int* stat, int* memspa);
/* 1 when some freed count exceeds its limit (compaction due), else 0. */
int dotass(const int* memspa);
/* Freed tetrahedra lowered by nedel, never below 0. */
void rstmemtet(int* memspa, const int* nedel);
/* The four freed counts set to 0. */
void rstmemspace(int* memspa);
/* Prints the four freed counts on one line. */
void prtmemspace(const int* memspa);

#ifdef __cplusplus
}
#endif
