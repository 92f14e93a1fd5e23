// Cavities of a point in the volume, before the cavity operator remeshes them: the reduction
// that makes every tetrahedron joining the point to the cavity boundary valid, and the
// extension of a removal cavity by the balls of vertices close to the kept point. A cavity is
// elsup(1:nesup) with its members stamped tmark = mark; every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Shrinks the cavity of ipnew, keeping its first nemin entries, until every tetrahedron
   (boundary face, ipnew) is positive and meets the options' quality, height and sliver bounds
   and no vertex disappears that the options keep. mark advances by one; expelled tetrahedra
   get tmark 0; the list is returned without gaps. ierro = 1 when a kept entry would have to go
   (the list then as it stood). */
void kr_vredcav(const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
                const int* nnode, const int* npoin, const int* nface, const int* nelem,
                const double* coord, const double* met, const int* lpoib, const int* conpo,
                const int* intmat, const int* esuel, const int* bface, const int* fsufa,
                const int* lfasu, const double* velem, const double* qelem, const double* helem,
                int* mark, int* pmark, int* fmark, int* tmark, const int* ipnew,
                const double* htar2, const int* mfsup, int* nfsup, int* fasup, const int* mesup,
                const int* nemin, int* nesup, int* elsup, int* lesup, int* ierro);

/* Extends the removal cavity of the kept point ipnew by the ball of every interior,
   unconstrained cavity-boundary vertex within metric length 0.71 of it, crossing only into
   neighbours of the colour of the element left; an extension that ipnew cannot see is
   withdrawn (its vertex not retried). icrit = 1, iwarn = 0; ierro = 1 when the list
   overflowed. */
void remselvo(const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
              const int* nnode, const int* nconi, const int* nconr, const int* npoin,
              const int* nboun, const int* nelem, const int* nface, const double* coord,
              const int* bconi, const double* bconr, const int* lpoib, const int* intmat,
              const int* esuel, const int* bface, const int* fsufa, const int* lfasu,
              const double* met, const int* ipnew, const int* lpoin, const int* conpo, int* pmark,
              int* fmark, int* tmark, int* mark, const double* velem, const double* helem,
              const double* qelem, const double* aface, const double* qface, const int* coltet,
              int* icrit, const double* htar2, const int* mesup, int* nesup, int* elsup, int* ilsup,
              int* iopen, const int* mfsup, int* nfsup, int* fasup, int* iwarn, int* ierro);

/* Appends the ball of ip, found from ielem, to elsul(1:nesul); mark advances. ierro = 1, nesul
   = mesul, when it does not fit. */
void addibaltet(const int* ip, const int* ielem, const int* nnode, const int* nelem,
                const int* intmat, const int* esuel, int* mark, int* tmark, const int* mesul,
                int* nesul, int* elsul, int* ierro);

/* Withdraws the extension elsup(nemin+1:nesup) (tmark 0, entries 0, nesup = nemin) when a
   tetrahedron joining ipnew to its boundary faces is not positive or is flat for htar2. */
void kr_vredcavimc(const int* niopt, const int* iiopt, const double* diopt, const int* ndimn,
                   const int* nnode, const int* npoin, const int* nface, const int* nelem,
                   const double* coord, const double* met, const int* lpoib, const int* conpo,
                   const int* intmat, const int* esuel, const int* bface, const int* fsufa,
                   const int* lfasu, const double* velem, const double* qelem, const double* helem,
                   const int* mark, int* pmark, int* fmark, int* tmark, const int* ipnew,
                   const double* htar2, const int* mfsup, int* nfsup, int* fasup, const int* mesup,
                   const int* nemin, int* nesup, int* elsup, int* lesup, int* ierro);

/* The quick test of a removal target ipins before its cavity is grown: ierro = 52 when a
   tetrahedron joining ipins to a mesh-boundary face of the ball elsup(1:nesup) is not positive
   or is flat for htar2, else 0. */
void fastrejsurf(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                 const double* coord, const int* intmat, const int* esuel, const int* mark,
                 const int* tmark, const int* ipins, const int* nesup, const int* elsup,
                 const double* htar2, int* ierro);

#ifdef __cplusplus
}
#endif
