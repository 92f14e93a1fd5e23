// Breadcrumbs left by kernel routines for a crash report, and a registry of array bounds
// that catches arrays moved or resized behind a routine's back.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  int fun; /* routine number */
  int p1;  /* two vertex numbers, 1-based */
  int p2;
  int sfun; /* last key inside the routine */
  double q; /* last values stored */
  double v;
  double sum;
  double* coord; /* three doubles a vertex */
  int* intmat;   /* four ints a tetrahedron */
  double* met;   /* six doubles a vertex */
} dbg_t;

extern dbg_t DebugInfo;

/* Capacity of the array registry and the longest name it keeps. */
enum { DRAVIK_MAX_ARRAYS = 500, DRAVIK_ARRAY_NAME = 100 };

void dbgmsg(int* func, int* p1, int* p2);
void dbgkey(int* func);
void dbgdble(double* q, double* v, double* sum);
void clear_signal(double* coord, int* intmat, double* met);
/* Prints the breadcrumbs and ends the run with code 13 (the process with status 13 when the
   signal came on a thread other than the host's); does not return. */
void sighandler(int sig);
void addarray(const char* name, void* ini, void* end, int len);
void chkarray(const char* name, void* ini, void* end, int len);
void printpointer(void* p);

#ifdef __cplusplus
}

namespace dravik::detail {
// Forgets every registered array (tests start from an empty registry).
void clear_array_registry();
}  // namespace dravik::detail
#endif
