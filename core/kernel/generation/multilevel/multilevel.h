// The multilevel volume point generation: candidates picked level by level in a coarsened
// metric, and the checks of its fronts. The point front is lpfro(1..npfro); candidates are the
// vertices npoi0+1..npoin, base(ip) > 0 once inserted. Coordinates coord(3, .), metrics
// packed (m11 m12 m13 m22 m23 m33), tetrahedra intmat(4, .); every argument by address.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One level of the multilevel filter: the vertex metric (eigval ascending, eigvec) coarsened by
   fac (fac < 0 on the first call: the first factor whose metric density is at most dentar,
   else fac / fael^2, 1 at the last level, ilast = 1), then each waiting candidate (base <= 0)
   of npoi0+1..npoin kept in lpfro when no stored point of the filter lies within 0.71 in the
   coarsened metric metd, and stored at once. istrad 4, 5, 6: the local search with merge rule
   0, 1, 2; 1: the plain filter; else the global search. ierro 100 when lpfro is full (npfro =
   mpfro), or the code of a failed filter routine. */
void enmetfil(const int* npoin, const int* nelem, const int* nface, const double* coord,
              const int* intmat, const int* bface, const int* lfasu, int* pmark, int* mark,
              const int* lpoib, const int* base, const int* lgerm, const double* eigvec,
              const double* eigval, const double* met, const double* facm, const double* fael,
              double* dens1, const double* dentar, double* fac, double* metd, double* eigvad,
              const int* npoi0, const int* npins, const int* mpfro, int* npfro, int* lpfro,
              const int* npoci, const int* npocr, const int* mocta, int* nocta, int* locta,
              double* rocta, double* ocmet, int* anisopt, int* anisoct, const int* nwork, int* work,
              const int* idiag, int* ilast, const int* istras, const int* istrad, int* ierro);
/* Coarsens every vertex metric by fac: the largest eigenvalue divided by fac, the middle one
   too when it is not below that, the smallest kept unless above; anisopt 0 when all three end
   equal. eigvad and metd hold the result. */
void enmeteig(const int* npoin, const double* eigvec, const double* eigval, double* eigvad,
              double* metd, int* anisopt, const double* fac);
/* The same rule writing metd only. */
void enmetei0(const int* npoin, const double* eigvec, const double* eigval, double* metd,
              const double* fac);
/* The same rule writing metd; newiso counts the vertices made isotropic, stamped in pmark. */
void enmeteigmk(const int* npoin, const double* eigvec, const double* eigval, int* pmark,
                const int* mark, double* metd, const double* fac, int* newiso);
/* fac multiplied by fael^2 until the density of the coarsened metric is at most dentar (dens1);
   ierro 2 when fac passes facm first. */
void enmetthres(const int* npoin, const int* nelem, const int* nface, const double* coord,
                const int* intmat, const int* bface, const int* lfasu, int* pmark, int* mark,
                const double* eigvec, const double* eigval, int* anisopt, const double* facm,
                const double* fael, double* dens1, const double* dentar, double* fac, double* metd,
                double* eigvad, const int* idiag, int* ierro);
/* Prints, for every leaf of the subtree of iocta (its parent when iocta is empty), the bound
   distprect gives from point ipoin and the lengths to its points, flagging a bound above a
   length. iocta = -1 when the subtree has more octants than the stack holds (mstac). */
void diagdistoct(const int* npoci, const int* npocr, const int* nocta, const int* locta,
                 const double* rocta, const double* ocmet, const int* npoin, const double* coord,
                 const double* met, const int* mstac, int* stack, const int* pmark, const int* mark,
                 const int* ipoin, int* iocta);

/* Reorders lpfro(1..npfro) along the Hilbert curve of the points' bounding box; ierro 1, the
   list unchanged, for an entry outside 1..npoin. icrit is not read. */
void sortfro(const int* npoin, const int* npfro, const double* coord, int* lpfro, const int* icrit,
             int* ierro);

/* Checks a filter result in the filter's metric metd, "close" meaning a length of at most
   0.71. ierro 1: an accepted point (an entry of lpfro) is close to a boundary vertex
   (lpoib > 0) of 1..npoi0; 2: close to another inserted or accepted candidate; 3: some
   candidates were rejected with no close boundary vertex, inserted or accepted candidate
   (appended to lchk, nchk counting on from its entry value); 4: lchk is full (nchk = mchk).
   pmark is stamped with mark + 1. */
void verifyfro(const int* npoin, const int* npoi0, const int* base, const int* lpoib,
               const double* metd, const double* coord, const int* npfro, const int* lpfro,
               int* pmark, int* mark, const int* mchk, int* nchk, int* lchk, int* ierro);

/* Counts in nndel the neighbours, across the faces of the balls of the front points, whose
   metric circumsphere holds the front point (each is printed). Front points with base < 1 are
   skipped; lpfro is left as it was. ierro 1: the base tetrahedron of a front point is deleted;
   100 + c: the ball of a front point failed with code c. */
void delchkfro(const int* npoin, const int* nelem, const int* intmat, const double* coord,
               const int* esuel, const int* base, const double* met, int* tmark, int* mark,
               const int* npfro, const int* lpfro, const int* mesup, int* elsup, int* ilsup,
               int* nndel, int* ierro);

/* Multilevel frontal generation in the regions with tagvol(colour) != 0 (nothing when icart <= 0):
   the candidates are generated once from the regions' fronts (kr_poifrontalsort, mode icart,
   filter started from the boundary and coloured points) at the input density, then admitted
   level by level by enmetfil under coarsened metrics (at most nine levels) and inserted by
   insvolpoin1; the initial interior points still present that lie within 0.71 of a filter point
   in the input metric are removed (remvolpoin0), the others constrained. Messages on stdout.
   conpo, lgerm, base and lpfro must hold mpoin entries; inpoed and lelon (2 medge each) serve as
   per-point arrays: 2 medge < mpoin is refused with a message before any change. The
   insertion's work memory (deflocwksize, unit 200000: about 1 Gb of address space, touched
   only as used) and the level arrays are the routine's own; one not obtained ends the run with
   the memory code. inser(1:merror) the insertion failures of the last level by code. */
void kr_cart3d_multilev(
    const int* icart, int64_t* izor, const int* nopt, const int* iopt, const double* dopt,
    const int* niopt, int* iiopt, double* diopt, int* isopt, double* dsopt, const int* ndimn,
    const int* nnode, const int* nconi, const int* nconr, const int* mpoin, const int* melem,
    const int* mface, const int* mboun, int* npoin, int* nelem, int* nface, const int* nboun,
    double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, const int* bconi,
    const double* bconr, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark, int* fmark,
    int* mark, double* met, const double* metsrf, double* velem, double* qelem, double* helem,
    double* aface, double* qface, const double* rface, const int* nsurf, const int* bsurf,
    const int* fxsurf, const int* ndomn, const int* tagvol, int* icrit, const double* htar2,
    const int* iblmet, int* colpoi, int* coltet, int* conel, int* lgerm, int* conpo, int* npfro,
    int* lpfro, int* nefro, int* lefro, int* nfree, int* lfree, const int* medge, int* inpoed,
    int* lelon, double* velon, int* lhelp, const int* npoci, const int* npocr, const int* mocta,
    int* nocta, int* locta, double* rocta, int* iback, const int* npobk, const int* nelbk,
    const int* nfabk, const double* coobk, const double* metbk, int* gerbk, const int* intbk,
    const int* esubk, const int* bfabk, const int* fsubk, const int* lfabk, const double* rfabk,
    int* marbk, int* tmrbk, int* fmrbk, int* nins, int* nop, int* nrej, const int* merror,
    int* inser, int* imem);

#ifdef __cplusplus
}
#endif
