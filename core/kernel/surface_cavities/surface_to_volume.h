// Volume cavities for changes of the boundary surface: the tetrahedra around an edge of the
// surface added to a cavity list. Kernel routines: arguments by address, arrays 1-based; the
// running mark advances and the list's members carry it in tmark.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Appends to elsul(1:nesul) (capacity mesul) the tetrahedra around edge (ipoi1, ipoi2) found
   from tetrahedron ielem, across faces between two domains, each once. Nothing when
   nelem < 1. ierro: 0, or the walk's code after a message (nothing appended). A list that
   cannot take the shell ends the run (code 2). ielem is left as given. fmark is not read. */
void addshell(const int* ipoi1, const int* ipoi2, const int* ielem, const int* nnode,
              const int* nface, const int* nelem, const int* bface, const int* fsufa,
              const int* intmat, const int* esuel, int* mark, int* fmark, int* tmark,
              const int* mesul, int* nesul, int* elsul, int* ierro);

#ifdef __cplusplus
}
#endif
