// Writers of fields that take the metric through its eigen-decomposition: the smallest size,
// the exponential of a metric held as its logarithm, and the isotropic metric of the largest
// eigenvalue. They write through core/io's frame, with the conventions of
// core/io/solution_writers.h; an eigen-decomposition that fails ends the run as the metric
// algebra does, the file closed.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* 1/sqrt(largest eigenvalue)/yplus at each vertex, one scalar field. */
int zmfwrtyplus(const char* name, const int* ndimn, const int* mpoin, const double* met,
                const double* yplus, int len);

/* The matrix exponential of each vertex metric, in file order. */
int zmfwrtmetlog(const char* name, const int* ndimn, const int* mpoin, const double* met, int len);

/* 2D: the metric unchanged; 3D: the isotropic metric of the largest eigenvalue. */
int zmfwrtmethmin(const char* name, const int* ndimn, const int* mpoin, const double* met, int len);

#ifdef __cplusplus
}
#endif
