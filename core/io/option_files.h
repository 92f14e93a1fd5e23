/* Adaptation option files: a fixed selection of the kernel option block (iopt, dopt; slots
   1-based) saved as text a person can edit, and read back. The reader finds each value by its
   line and its place on the line, so the label lines may be edited freely. Callable from the
   kernel: arguments by address, the length of a name passed as a value last. Slots beyond ni
   (nd) are not part of the caller's block: they are written as 0 and never read into. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Writes "dravik.out.adap" in the working directory. More than 100 integer slots end the run
   with code 2. */
void writeadapopt(int* ni, int* m_iopt, int* nd, double* dopt);
/* Reads name + ".adap" (name NUL-terminated), else "DEFAULT.adap"; then a positive number in
   "complexity.dat" replaces the complexity dopt(11). Nothing changes when no file opens. More
   than 100 integer slots end the run with code 2. */
void readadapopt(const char* name, int* ni, int* m_iopt, int* nd, double* dopt);
/* Reads the boundary-layer options of the mesh `name`: the name cut at ".mesh", + ".bl". Its
   second line holds dopt(40) dopt(41) iopt(40..46) dopt(42) dopt(43). */
void readblopt(const char* name, int* ni, int* iopt, int* nd, double* dopt, int len);

#ifdef __cplusplus
}
#endif
