// Message-passing entries of a build without a message-passing launcher: one process.
#pragma once

#include "core/foundation/processes.h"
#include "core/mesh/options.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The message-passing run: refused in this build. */
void dvp_mpirun(int argc, char** argv, DravikParser par);

/* Calling-convention checks of the loop-parallelism library: a body gets the thread number and
   an element range, every argument by address. */
typedef void (*dravik_thread_body)(int* npoin, int* nelem, double* coord, int* simp, int* ithread,
                                   int* ie1, int* ie2);
void foo(int* npoin, int* nelem, double* coord, int* simp, int* ithread, int* ie1, int* ie2);
void bar(int* npoin, int* nelem, double* coord, int* simp, dravik_thread_body body);

#ifdef __cplusplus
}
#endif
