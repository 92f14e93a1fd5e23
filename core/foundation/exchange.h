// Exchanges of two values or of two arrays entry by entry: the steps of the small sorting
// networks. Every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

void swr(double* a, double* b);
void swi(int* a, int* b);
/* l1(i) <-> l2(i) for i = 1..n; nothing when n <= 0. */
void swrtab(double* l1, double* l2, const int* n);
void switab(int* l1, int* l2, const int* n);

#ifdef __cplusplus
}
#endif
