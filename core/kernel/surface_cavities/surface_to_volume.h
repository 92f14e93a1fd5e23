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

/* Appends to elsul the tetrahedra of the ball of vertex ip, found from tetrahedron ieger, that
   it does not hold yet. Nothing (and mark unchanged) when nelem <= 0 or ieger <= 0. ierro: 0,
   the walk's code after a message (nothing appended), or 1 after a message when the list is
   full (it keeps what was appended). */
void addball(const int* ip, const int* ieger, const int* nnode, const int* npoin, const int* nface,
             const int* nelem, const int* bface, const int* fsufa, const int* intmat,
             const int* esuel, int* mark, int* fmark, int* tmark, const int* mesul, int* nesul,
             int* elsul, int* ierro);

/* The tetrahedra below the surface cavity fasup(1:nfsup), whose faces carry the current mark in
   fmark: for one face its owner bface(4, f) then its second tetrahedron fsufa(4, f), each when
   not 0; for several, the shells of their shared edges (links |fsufa| to a stamped face), each
   tetrahedron once, into elsup(1:nesup) (capacity mesup). No tetrahedra (nelem < 1): nesup = 0.
   ierro 1 when a shell walk fails, after "  ## ERROR: ADDSHELL: FAILS ON " and the edge.
   npoin, lfasu and pmark are not read; mark advances. */
void kr_srf2volcav(const int* nnode, const int* npoin, const int* nface, const int* nelem,
                   const int* bface, const int* fsufa, const int* lfasu, const int* intmat,
                   const int* esuel, int* mark, int* pmark, int* fmark, int* tmark,
                   const int* nfsup, const int* fasup, const int* mesup, int* nesup, int* elsup,
                   int* ierro);

#ifdef __cplusplus
}

namespace dravik::detail {

// The body of kr_srf2volcav: the faces of fasup stamped `stamp` in fmark make the cavity; links
// across non-manifold edges (negative fsufa) count only when `nonmanifold`. A failed walk prints
// `message` with the edge and returns the walk's code.
int tets_below_faces(int nnode, int nface, int nelem, const int* bface, const int* fsufa,
                     const int* intmat, const int* esuel, int* mark, int* fmark, int* tmark,
                     int stamp, int nfsup, const int* fasup, int mesup, int* nesup, int* elsup,
                     bool nonmanifold, const char* message);

}  // namespace dravik::detail
#endif
