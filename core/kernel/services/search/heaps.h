// A min-heap of keyed items in two caller-owned parallel arrays: lhefa(1:nhefa) the items,
// rhefa(1:nhefa) their keys, the smallest key at position 1, the children of p at 2p and 2p+1.
// Every argument by address.
//
// No insertion writes past mhefa: a full heap ends the run with the buffer code, whichever
// variant is called. A removal at a position outside 1..nhefa changes nothing.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Inserts item inewf with key dnewf; a new entry rises above entries of equal key. */
void adhefa(const int* mhefa, int* nhefa, const int* inewf, const double* dnewf, int* lhefa,
            double* rhefa);
void adhefat(const int* mhefa, int* nhefa, const int* inewf, const double* dnewf, int* lhefa,
             double* rhefa);
void rordvadhefa(const int* m, int* n, const int* inew, const double* rnew, int* lvb, double* rvb);

/* Removes the entry at position ipore: the last entry takes its place and only sinks. */
void rehefa(const int* mhefa, int* nhefa, const int* ipore, int* lhefa, double* rhefa);
void rehefat(const int* mhefa, int* nhefa, const int* ipore, int* lhefa, double* rhefa);
void rordvrehefa(const int* m, int* n, const int* ipore, int* lvb, double* rvb);

/* lva(1:na) = indices of the na smallest of rva(1:n), smallest first, through a heap kept in
   the work arrays lvb(n), rvb(n). na is taken as at most n. */
void rordv(const int* n, const int* na, const double* rva, int* lva, int* lvb, double* rvb);

#ifdef __cplusplus
}
#endif
