/* User hook library: at fixed points of an adaptation the kernel hands its arrays to functions
   of a library the user provides ("adap.so" in the working directory), which may change them
   in place. Without the library, or without the function, nothing happens and nothing is
   printed. Callable from the kernel: arguments by address, the length of the library name
   passed as a value last. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* What a user library exports under the names "hackmet", "hackmetgrad", "hackmetsurf",
   "hackhess" and "hacksol": counts of vertices, tetrahedra and boundary faces, coordinates
   (3 a vertex), tetrahedra (4 a tetrahedron), boundary faces (4 a face), surface references
   of the faces, then the array to change (a metric: 6 a vertex, m11 m12 m13 m22 m23 m33). */
typedef void (*DravikHookFunction)(int* npoin, int* nelem, int* nface, double* coord, int* intmat,
                                   int* bface, int* lfasu, double* values);
/* "hackmetsurf2": the same, then the boundary-vertex number of each vertex and the
   boundary-vertex records (6 integers each). */
typedef void (*DravikHookSurfFunction)(int* npoin, int* nelem, int* nface, double* coord,
                                       int* intmat, int* bface, int* lfasu, double* met, int* lpoib,
                                       int* bconi);

/* A name without a slash is looked for in the working directory only, never along the
   loader's search path. */
void hackmet(const char* name, int* ndimn, int* mpoin, int* melem, int* mface, double* coord,
             int* intmat, int* bface, int* lfasu, double* met, int len);
void hackmetgrad(const char* name, int* ndimn, int* mpoin, int* melem, int* mface, double* coord,
                 int* intmat, int* bface, int* lfasu, double* met, int len);
void hackmetsurf(const char* name, int* ndimn, int* mpoin, int* melem, int* mface, double* coord,
                 int* intmat, int* bface, int* lfasu, double* met, int len);
void hackhess(const char* name, int* ndimn, int* mpoin, int* melem, int* mface, double* coord,
              int* intmat, int* bface, int* lfasu, double* met, int len);
void hacksol(const char* name, int* ndimn, int* mpoin, int* melem, int* mface, double* coord,
             int* intmat, int* bface, int* lfasu, double* sol, int len);
void hackmetsurf2(const char* name, int* ndimn, int* mpoin, int* melem, int* mface, double* coord,
                  int* intmat, int* bface, int* lfasu, double* met, int* lpoib, int* bconi,
                  int len);

#ifdef __cplusplus
}
#endif
