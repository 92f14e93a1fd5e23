// Comparators for the platform sort, index sorts that return a permutation, and quicksorts
// that move companion arrays in the same swaps as their keys.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Records read by the comparators. */
typedef struct {
  int i;
  double d;
} ic_tuple;

typedef struct {
  int i;
  int g;
  double l;
} i2c_tuple;

typedef struct {
  int Num;
  double Fun;
} sort_bucket;

/* Companion records of the driver-side quicksorts. */
typedef struct {
  int int2[2];
} Integer2;

typedef struct {
  int v[4];
} Int4;

typedef struct {
  double x[3];
} Double3;

/* Three-way comparisons for qsort: negative puts a first. */
int cmp_idx(const void* a, const void* b);
int cmp_idx2(const void* a, const void* b);
int cmp_idx_2(const void* a, const void* b);
int cmp_idx_fasu(const void* a, const void* b);
int cmp_bucket(const void* a, const void* b);
int cmp_double_inc(const void* a, const void* b);
int cmp_double_dec(const void* a, const void* b);
int cmp_i2c(const void* a, const void* b);
int cmp_len(const void* a, const void* b);
int cmp_len2(const void* a, const void* b);

/* Kernel index sorts: 1-based permutations, arguments by reference. */
void c_sort_inc(int* nbrEnt, int* order, double* qua, int* ierro);
void c_sort_len(int* nbrEnt, int* order, double* qua, int* nlist, int* ierro);
void c_sort_int2(int* edge, int* nedge);
void sortlen(double* len, int* n);
void rsort(int* dir, int* nelem, double* val, int* order);
void mersort12(int* n, int* gain, double* len, int* order);

/* Driver-side three-way quicksorts (0-based arrays of n elements, sorted in place). */
void dravik_sortLenDec(double* a, Integer2* obj, int n);
void dravik_sortLenInc(double* a, Integer2* obj, int n);
void dravik_sortRank(uint64_t* a, Double3* obj, int* ord, int n);
void dravik_qsortTet2(Int4* a, int* ord, int* ref, int n);
void dravik_qsortTet(Int4* a, int* ord, int n);
void dravik_qsortEdg4(Int4* a, int* ord, int n);
void c_sortlen_dec(double* a, Integer2* obj, int* n);
void c_sortlen_inc(double* a, Integer2* obj, int* n);

/* Kernel explicit-stack quicksorts (1-based, ascending, companions follow). */
void qsortii(int* n, int* arr, int* brr);
void qsortlii(int* n, int64_t* arr, int* brr);
void qsortr3ri(int* n, double* arr, double* crr, int* brr);
void qsortr4ri(int* n, double* crr, int* brr);
void qsortrii(int* n, double* arr, int* brr);
void qsortri(int* n, double* arr, int* brr);

/* x(1..3) = the coordinates of point ip in coord (ndimn rows); missing rows give 0. */
void rto3r(int* ndimn, int* npoin, double* coord, int* ip, double* x);

#ifdef __cplusplus
}
#endif
