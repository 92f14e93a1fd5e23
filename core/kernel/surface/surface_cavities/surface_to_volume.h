// Cavity lists for changes of the boundary surface: the tetrahedra below a surface cavity, of an
// edge shell or a vertex ball added to a volume cavity; the faces around a surface vertex or
// edge added to a surface cavity; a surface cavity stamped, or grown until a new point sees
// its rim without folding. Kernel routines: arguments by address, arrays 1-based; members of a
// list carry the running mark in tmark or fmark.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Appends to elsul(1:nesul) (capacity mesul) the tetrahedra around edge (ipoi1, ipoi2) found
   from tetrahedron ielem, across faces between two domains, each once. Nothing when
   nelem < 1. ierro: 0, the walk's code after a message (nothing appended), or 1 after a
   message when the list is full (it keeps what was appended). ielem is left as given. fmark
   is not read. */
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
   ierro 1 when a shell walk fails or elsup is full, after "  ## ERROR: ADDSHELL: FAILS ON "
   and the edge. npoin, lfasu and pmark are not read; mark advances. */
void kr_srf2volcav(const int* nnode, const int* npoin, const int* nface, const int* nelem,
                   const int* bface, const int* fsufa, const int* lfasu, const int* intmat,
                   const int* esuel, int* mark, int* pmark, int* fmark, int* tmark,
                   const int* nfsup, const int* fasup, const int* mesup, int* nesup, int* elsup,
                   int* ierro);

/* Appends to fasul(1:nfsul) the faces around surface vertex ipoin, walked from face ifage
   across manifold edges, that do not carry mark (not advanced), stamping them in fmark. A
   failed walk (ierro = 1) appends nothing; a full list (mfsul) stops silently. */
void addballfr(const int* ipoin, const int* ifage, const int* nnode, const int* npoin,
               const int* nface, const int* bface, const int* fsufa, const int* lfasu,
               int* mark, int* fmark, const int* mfsul, int* nfsul, int* fasul, int* ierro);
/* The same for the faces of that walk around ipoi1 that hold ipoi2: the faces of the surface
   edge (ipoi1, ipoi2). Faces found by a failed walk are still taken; ierro is the walk's. */
void addshellfr(const int* ipoi1, const int* ipoi2, const int* ifage, const int* nnode,
                const int* npoin, const int* nface, const int* bface, const int* fsufa,
                const int* lfasu, int* mark, int* fmark, const int* mfsul, int* nfsul,
                int* fasul, int* ierro);
/* Advances mark and stamps the faces of fasup(1:nfsup) (entries <= 0 skipped). */
void kr_marksrfcav(const int* nnode, const int* nface, const int* bface, int* mark, int* fmark,
                   const int* nfsup, const int* fasup);
/* Grows the surface cavity fasup(1:nfsup) of the new point ipnew (capacity mfsup, then a
   silent stop): a face of the same reference across a rim edge that is no ridge and does not
   end at ipnew joins when the triangle (edge, ipnew) would fold over the cavity face. At most
   seven passes, each over the faces the previous one added. The cavity ends stamped with the
   advanced mark. ndimn, nconr, met, bconr, conpo, pmark, lfsup and iprt are not read. */
void kr_finccav(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                const int* nconr, const int* npoin, const int* nboun, const int* nface,
                const double* coord, const double* met, const int* lpoib, const int* bconi,
                const double* bconr, const int* conpo, const int* bface, const int* fsufa,
                const int* lfasu, int* mark, int* pmark, int* fmark, const int* ipnew,
                const int* mfsup, int* nfsup, int* fasup, int* lfsup, const int* iprt,
                int* ierro);
/* Removes the zero entries of fasup(1:nfsup), keeping the order; lfsup(i) = the new place of
   a non-zero entry i (not written for zeros). */
void cpreslist(int* nfsup, int* fasup, int* lfsup);
/* Index of the first segment of linep(2, nline) joining ip1 and ip2 in either order, else 0.
   mark, npoin and pmark are not read. */
int getiline(const int* ip1, const int* ip2, const int* nline, const int* linep, const int* mark,
             const int* npoin, const int* pmark);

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
