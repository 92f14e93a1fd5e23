// The user CAD library: a small shared library of the user's own that projects points onto
// surfaces (`cadsurf`) and lines (`cadline`). At most one is loaded at a time.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* A user projection: surface or line number, point, guessed normal, projected point and its
   normal. 1 means success. */
typedef int (*ucadfun)(int inum, double* xyz, double* nor, double* xyzn, double* norn);

typedef struct dravik_ucad {
  ucadfun prjsurf;
  ucadfun prjline;
  void* handle;
  char* error;
} DravikUCad;

DravikUCad* dravik_newUCad(void);
DravikUCad* dravik_freeUCad(DravikUCad* ucad);
/* Loads the user library at path name (a bare name: from the working directory); 1 when both
   entry points were found. */
int dravik_openUCad(const char* name);
/* Writes the template source "dravik_ucad.c" into the working directory; 1 when written, 0 when
   it could not be (reported). A file of that name that is not the template (a user's edited
   copy) is left as it is: 0, said on standard error. */
int dravik_writeUCad(void);

/* Loads the user library named by the first name_len characters of name (no terminator
   needed): ierro 0 when loaded, 1 otherwise and for names longer than 2056 characters. */
void kr_ucadopen(const char* name, int* ierro, int name_len);
/* Unloads the user library. */
void kr_ucadclose(void);

/* Projects xyz (normal guess nor) onto surface isurf, or line iline, of the loaded library:
   xyzn and norn receive its answer. ierro 0 when the library answered 1; 1 otherwise, and
   when no library (or no such entry point) is loaded. */
void kr_ucadproj(const int* isurf, double* xyz, double* nor, double* xyzn, double* norn,
                 int* ierro);
void kr_ucadline(const int* iline, double* xyz, double* nor, double* xyzn, double* norn,
                 int* ierro);

/* Prints the largest distance between a surface vertex (bconi(4, ib) = 2; vertex bconi(1, ib),
   surface bconi(5, ib), normal bconr(3:5, ib)) and its projection by the loaded library, with
   the first vertex where it occurs; nothing when no projection succeeds. */
void kr_ucadrprt(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                 const int* nboun, const int* npoin, const double* coord, const int* bconi,
                 const double* bconr);
/* No effect. */
void optim_pos(void);

#ifdef __cplusplus
}

namespace dravik::detail {
// The library currently loaded (or the empty record of a failed load), null when none.
DravikUCad*& user_cad();
}  // namespace dravik::detail
#endif
