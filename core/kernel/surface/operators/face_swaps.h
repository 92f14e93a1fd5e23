// Swaps of boundary edges: the edge shared by two triangles of one surface is replaced by the
// other diagonal of their quadrilateral, the shell of tetrahedra behind it re-meshed by the
// cavity operator so that surface and volume stay conforming. tryfacswp evaluates the three
// edges of a face (qualities, geometric approximation, crease), three sorters pick and order
// the candidates, dofaceswp carries one out, and optsrfgapp sweeps the surface with them.
//
// Kernel routines: arguments by address, arrays 1-based and column-major. The evaluation of a
// face fills, per edge i (opposite local vertex i): tsted(3) status (1 candidate, 0 none, -3
// to -7 refused: degenerate new face, missing normals, fold), q0max/q1max(3) worst quality
// before/after, g0app/g1app(3) geometric approximation before/after, dotfo/dotfn(3) normal
// agreement before/after, ipins(2,3) the vertices opposite the edge in the face and in its
// neighbour. A sorter returns nswap and swidx(1:nswap), the edges to try in order.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void tryfacswp(const int* oncad, int64_t* izor, const int* ndimn, const int* nnode,
               const int* nconi, const int* nconr, const int* npoin, const int* nboun,
               const int* nface, const int* nsurf, const int* fxsurf, const double* coord,
               const int* lpoib, const int* bconi, const double* bconr, const double* met,
               const int* bface, const int* fsufa, const int* lfasu, const double* aface,
               const double* qface, const int* iface, int* tsted, double* q0max, double* q1max,
               double* g0app, double* g1app, double* dotfo, double* dotfn, int* ipins,
               const int* iback, const int* npoib, const int* nboub, const int* nfacb,
               const int* nedgb, const double* coorb, const double* metbb, const int* bfacb,
               const int* lfasb, const int* fsufb, const double* rfacb, const int* inpoeb,
               const int* ledgb, const int* lpobb, const int* bboni, const double* bbonr,
               int* markb, int* pmarb, int* fmarb, int* emarb, const int* fbasb, const int* nnodh,
               const int* nnoeh, const int* inpohb, const int* bhacb);

/* By quality, guarded by the geometric-approximation target targeo (a cosine). */
void srtfacswp(const double* targeo, const int* tsted, const double* q0max, const double* q1max,
               const double* g0app, const double* g1app, const double* dotfo, const double* dotfn,
               const int* ipins, int* nswap, int* swidx);
/* By gain in geometric approximation (at least 1%), worst approximating pairs first. */
void srtfacswpgapp(const int* tsted, const double* q0max, const double* q1max, const double* g0app,
                   const double* g1app, const double* dotfo, const double* dotfn, const int* ipins,
                   int* nswap, int* swidx);
/* Candidates that improve the geometric approximation at all. */
void srtfacswpqgapp(const int* tsted, const double* q0max, const double* q1max, const double* g0app,
                    const double* g1app, const double* dotfo, const double* dotfn, const int* ipins,
                    int* nswap, int* swidx);

/* The evaluation judged by the stored normals alone (no background surface): the reference
   normal at a vertex is its stored normal when it is a surface point or ifsrf != 0 (for the
   vertices of iface only when that vector is longer than sqrt 0.1), else the triangle's own
   normal. tsted(j): 1 evaluated, 0 not swappable (no neighbour, a neighbour of another or a
   fixed surface, a ridge between two line points, a one-sided link), -3 / -5 the first / second
   new triangle (b, c, d) / (a, d, c) without quality. q0max = 1e10 for a pair whose present
   approximation is negative. A deleted or absent face leaves every output untouched. */
void tryfacswp0(int64_t* izor, const int* ifsrf, const int* ndimn, const int* nnode,
                const int* nconi, const int* nconr, const int* npoin, const int* nboun,
                const int* nface, const int* nsurf, const int* fxsurf, const double* coord,
                const int* lpoib, const int* bconi, const double* bconr, const double* met,
                const int* bface, const int* fsufa, const int* lfasu, const double* aface,
                const double* qface, const int* iface, int* tsted, double* q0max, double* q1max,
                double* g0app, double* g1app, double* dotfo, double* dotfn, int* ipins);
/* Candidates of tryfacswp0: tsted 1, q1max < tolqua q0max, and g1app >= g0app or g1app > 0.9;
   ordered as srtfacswp orders. */
void srtfacswp0(const int* tsted, const double* q0max, const double* q1max, const double* g0app,
                const double* g1app, const double* dotfo, const double* dotfn, const int* ipins,
                int* nswap, int* swidx, const double* tolqua);

/* Swaps edge ie of face iface by re-meshing its shell from vertex ipins through the caller's
   cavity-operator record (q0max > 0: cap on the new faces' quality; htar2 > 0: height target;
   both stay set in the record). ierro: 0, or 100 no live face (or no edge ie), 102 shell not
   built, 103 volume edge, 104 not two boundary faces, 105 fixed surface, 106 protected domain
   (all before any change), else the cavity operator's code. New entities follow nele0/nfac0,
   the counts on entry; memspa(1,3:4) count them. No point is created. */
void dofaceswp(int64_t* izor, const int* niopt, int* iiopt, double* diopt, const int* ndimn,
               const int* nnode, const int* nconi, const int* nconr, const int* npoin,
               const int* nboun, const int* nsurf, const int* ndomn, const int* melem,
               const int* mface, int* nelem, int* nface, int* nele0, int* nfac0,
               const double* coord, const int* lpoin, const int* lpoib, const int* bconi,
               const double* bconr, const double* met, int* bface, int* fsufa, int* lfasu,
               double* aface, double* qface, int* intmat, int* esuel, double* velem, double* helem,
               double* qelem, const int* iblmet, const int* colpoi, int* coltet, const int* fxsurf,
               const int* tagvol, int* mark, int* pmark, int* fmark, int* tmark, const int* iface,
               const int* ipins, const int* ie, const double* q0max, const double* htar2,
               const int* nstat, int* istat, double* rstat, int* imem, int* memspa, int* ierro);

/* The face swap pass: sweeps the front lefro(1:nefro) (nefro < 1: faces nfsta..nface), then the
   faces each sweep created, until a sweep swaps nothing (at most 200 sweeps). ityp: 1
   srtfacswpgapp, 2 srtfacswpqgapp, else srtfacswp with targeo. The caller's record loses its
   own approximation test for the pass (restored after) and keeps iblkfa = 1. nswp: the swaps
   of the last sweep (0 unless the cap stopped the pass). */
void optsrfgapp(int64_t* izor, const int* nopt, int* iopt, double* dopt, const int* niopt,
                int* iiopt, double* diopt, const int* ndimn, const int* nnode, const int* nconi,
                const int* nconr, const int* mpoin, const int* melem, const int* mface,
                const int* mboun, const int* npoin, int* nelem, const int* nfsta, int* nface,
                const int* nboun, const double* coord, int* intmat, int* esuel, int* bface,
                int* lfasu, int* fsufa, const int* bconi, const double* bconr, const int* lpoib,
                int* base, const int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
                const double* met, double* velem, double* qelem, double* helem, double* aface,
                double* qface, const int* nsurf, const int* fxsurf, const int* ndomn,
                const int* tagvol, const int* ityp, const double* htar2, const double* targeo,
                const int* iblmet, const int* colpoi, int* coltet, int* nefro, int* lefro,
                int* nswp, const int* iback, const int* npoib, const int* nboub, const int* nfacb,
                const int* nedgb, const double* coorb, const double* metbb, const int* bfacb,
                const int* lfasb, const int* fsufb, const double* rfacb, const int* inpoeb,
                const int* ledgb, const int* lpobb, const int* bboni, const double* bbonr,
                int* markb, int* pmarb, int* fmarb, int* emarb, const int* fbasb, const int* nnodh,
                const int* nnoeh, const int* inpohb, const int* bhacb, int* memspa, int* imem);

/* One pass of boundary-edge swaps over the front entries lefro(nefr0+1:nefro) as they stand on
   entry: each live face of a surface that is not fixed has its edges evaluated (tryfacswp),
   ordered by ityp (1 srtfacswpgapp, 2 srtfacswpqgapp, else srtfacswp with targeo) and swapped
   (dofaceswp from either candidate point, height target htar2). The faces a swap makes join the
   front (when not empty) and become the base of their vertices; nswp counts the swaps. The
   cavity operator's approximation bound is off during the pass and restored after. imem = 1,
   the pass stopping there, when the front cannot take the new faces even once compacted or the
   cavity operator ran out of memory. */
void optsrfgapploc(int64_t* izor, const int* nopt, int* iopt, double* dopt, const int* niopt,
                   int* iiopt, double* diopt, const int* ndimn, const int* nnode, const int* nconi,
                   const int* nconr, const int* mpoin, const int* melem, const int* mface,
                   const int* mboun, const int* npoin, int* nelem, const int* nfsta, int* nface,
                   const int* nboun, const double* coord, int* intmat, int* esuel, int* bface,
                   int* lfasu, int* fsufa, const int* bconi, const double* bconr, const int* lpoib,
                   int* base, const int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
                   const double* met, double* velem, double* qelem, double* helem, double* aface,
                   double* qface, const int* nsurf, const int* fxsurf, const int* ndomn,
                   const int* tagvol, const int* ityp, const double* htar2, const double* targeo,
                   const int* iblmet, const int* colpoi, int* coltet, const int* nefr0, int* nefro,
                   int* lefro, int* nswp, const int* iback, const int* npoib, const int* nboub,
                   const int* nfacb, const int* nedgb, const double* coorb, const double* metbb,
                   const int* bfacb, const int* lfasb, const int* fsufb, const double* rfacb,
                   const int* inpoeb, const int* ledgb, const int* lpobb, const int* bboni,
                   const double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb,
                   const int* fbasb, const int* nnodh, const int* nnoeh, const int* inpohb,
                   const int* bhacb, int* memspa, int* imem);

#ifdef __cplusplus
}
#endif
