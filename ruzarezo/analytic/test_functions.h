// Analytic test functions of the metric tool, chosen by number: solutions to adapt to and
// references to measure interpolation errors against. Pure functions of the point, safe on any
// thread.
#pragma once

#include "core/cad/model/model.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Function ifun of dimension Dim (2 or 3; 0 otherwise) at x (Dim reals). Two-dimensional
   function 0 is the point of the CAD face at the parameters x, written into val (three reals),
   and its distance to the origin: without a face the run ends (invalid usage), an evaluation
   that fails ends it (failed operator). */
double gpk_anafun(int Dim, int ifun, double* x, double* val, ego face);
/* The number of the function named FunNam ("0" to "10" in 2D, "0" to "14" in 3D); 0 after a
   message for an unknown name or dimension. */
int gpk_name2ifun(int dim, char* FunNam);

#ifdef __cplusplus
}
#endif
