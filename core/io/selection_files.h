/* Small text files that steer a run: which surface patches, volume domains or lines are
   adapted, which surfaces form a body, boundary-layer sizes per surface, surface and line
   sources. Callable from the kernel: arguments by address, arrays 1-based, the length of a
   name passed as a value last.

   A list file holds one entry a line, a number first and maybe values after it; a line
   starting with "#" is a comment, and the first other line that does not start with a number
   ends the list. Numbers outside 1..nsurf are passed over. Files are opened read-only; one
   that does not open counts as absent. A name-based file is the caller's name cut at its first
   ".mesh" with the list's extension. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Selections: tagsurf(1..nsurf) is 1 for a listed entry, 0 else; all 1 when no file opens.
   msurf is not read. */
/* name.surf, else "adap.surf". */
void readsurfname(const char* name, int* msurf, int* nsurf, int* tagsurf, int len);
/* name.vol, else "adap.vol". */
void readvolname(const char* name, int* msurf, int* nsurf, int* tagsurf, int len);
/* name.line, else "adap.line". */
void readlinename(const char* name, int* msurf, int* nsurf, int* tagsurf, int len);
/* name.body, else "body.surf". */
void readbodysurf2(const char* name, int* msurf, int* nsurf, int* tagsurf, int len);
/* As readbodysurf2; a line "number integer real" with a real above 0 also sets rsurf(number). */
void readbodysurf3(const char* name, int* msurf, int* nsurf, int* tagsurf, double* rsurf, int len);
/* "adap.surf". */
void readsurf(int* msurf, int* nsurf, int* tagsurf);
/* "adap.metsurf": a line "number real" selects only with a real above 0. */
void readmetsurf(int* msurf, int* nsurf, int* tagsurf);

/* Body tags "number value" into bsurf(3, number); ntag counts them. name.body, else
   "body.surf"; nothing changes but ntag when no file opens. */
void readbodysurfname(const char* name, int* nsurf, int* bsurf, int* ntag, int len);
/* The same on "body.surf" only. */
void readbodysurf(int* nsurf, int* bsurf, int* ntag);
/* "bl.size": "number size" into blsrf(number). */
void readblsize(int* nsurf, double* blsrf);
/* "adap.surf": size(1..nsurf) = -1, then "number size" into size(number). */
void readsurfsource(int* msurf, int* nsurf, double* size);
/* Writes "adap.surf": one line "number size" for each surface whose size is above 0. */
void writesurfsource(int* msurf, int* nsurf, double* size);

/* "line.source": at most msource sources of a type (srctp), six reals (src(6, .)) and at most
   20 line numbers (srclin(20, .), their count in srcref). */
void readlnsource(int* msource, int* nsource, int* srctp, int* srcref, int* srclin, double* src);

#ifdef __cplusplus
}
#endif
