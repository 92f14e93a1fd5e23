#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/foundation/fortran_format.h"
#include "core/run/mpi.h"

extern "C" {

void dvp_mpirun(int, char**, DravikParser) {
  fprintf(stderr, "  ## ERROR: DRAVIK IS NOT COMPILED WITH MPI-SUPPORT \n");
}

void foo(int*, int*, double*, int*, int* ithread, int* ie1, int* ie2) {
  dravik::ffmt::List line;
  line << " launching thread " << *ithread << " function foo from  " << *ie1 << *ie2;
  line.write();
}

void bar(int* npoin, int* nelem, double* coord, int* simp, dravik_thread_body body) {
  int ithread = 1, ie1 = 1, ie2 = 10;
  body(npoin, nelem, coord, simp, &ithread, &ie1, &ie2);
}
}
