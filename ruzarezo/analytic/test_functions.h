// Analytic test functions of the metric tool, chosen by number: solutions to adapt to and
// references to measure interpolation errors against. Pure functions of the point, safe on any
// thread.
#pragma once

#include "core/cad_model/model.h"
#include "ruzarezo/log_simplex/polynomial.h"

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
/* The degree-Deg polynomial (new, the caller's) taking the value i for even i and -i for odd i
   at reference node i of the degree-Deg element of dimension Dim (1 to 3); null after a message
   for a negative degree or another dimension. */
poly3d gpk_pkfun(int Dim, int Deg);

/* Face idxfac of body idxbdy (both counted from 0) of the CAD file filename: the context and
   the face through the pointers and 0; nonzero, both handles null, when the file, the body or
   the face is missing. */
int openCAD(const char* filename, int idxbdy, int idxfac, ego* context, ego* face);
/* Closes the context of openCAD (its face goes with it); both handles become null. */
void closeCAD(ego* context, ego* face);

#ifdef __cplusplus
}
#endif
