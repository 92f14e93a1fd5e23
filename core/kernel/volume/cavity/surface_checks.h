// Checks of the new face set that the cavity operator's surface step builds before anything of
// the mesh changes: qualities of the new triangles and tetrahedra, the vertices that vanish
// with the cavity, the neighbours of the new faces (they must close the cavity), and the
// connectivity of the new triangles around the point. Kernel routines: arguments by address,
// arrays 1-based; they change no mesh array.
//
// New faces s = 1..nfnew, the first nfnews on the surface: fanew(4, *) (vertices, then the
// local face or minus the cavity tetrahedron), fsnew(4, *) (neighbour across each edge),
// lfnew (1 new triangle at the point, 0 kept or volume face, 2 constrained), mknew (1 for a
// face the cavity swallows from both sides).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Worst quality of the new triangles (lfnew = 1); above qmax: rstat(2) = it, ierro = 30. */
void cavqltysrf(const int* ndimn, const int* nnode, const int* npoin, const int* nfnew,
                const double* coord, const double* met, const double* qmax, const int* fanew,
                const int* lfnew, const int* nstat, double* rstat, int* ierro);
/* Worst quality of the tetrahedra (fanew(1), fanew(3), fanew(2), ipoi1) of the faces without
   the point that are no new triangles; above qmax: rstat(3) = it, ierro = 31. */
void cavqltyvol(const int* ipoi1, const int* ndimn, const int* nnode, const int* npoin,
                const int* nfnew, const double* coord, const double* met, const double* htar2,
                const double* qmax, const int* fanew, const int* lfnew, const int* nstat,
                double* rstat, int* ierro);
/* The vertices of the cavity tetrahedra and faces that no new face keeps: nrems boundary,
   nremv interior, nremc coloured, nreml line points. ierro = 12 (nrems = nremv = 0) when a
   corner or required vertex would go, or a line point while ipoi1 is a surface point. pmark
   of every vertex looked at is mark on return. */
void cavrempts(const int* nnode, const int* nconi, const int* ipoi1, const int* npoin,
               const int* nboun, const int* nelem, const int* nface, const int* nfnews,
               const int* nfnew, const int* lpoib, const int* bconi, const int* colpoi,
               const int* intmat, const int* bface, const int* fanew, const int* nesup,
               const int* elsup, const int* nfsup, const int* fasup, const int* mark, int* pmark,
               int* nrems, int* nremv, int* nremc, int* nreml, int* ierro);
/* fsnew(1:3, *) from a small hash of the new faces' edges (head(mhash), ledge(6, medge),
   lifa(3, medge)). ierro: 10 three faces of mknew 0 on one edge or an open face, 91 a single
   face on an edge off ipoi1 (both only with tetrahedra in the cavity), 93 two faces given
   the same neighbour, 102 the hash full. istop = 0. */
void cavtopo(const int* ipoi1, const int* nesup, const int* nnode, const int* nfnew,
             const int* nfnews, const int* fanew, int* fsnew, const int* mknew, const int* nline,
             const int* linep, const int* mhash, int* nhash, int* head, const int* medge,
             int* nedge, int* nlifa, int* ledge, int* lifa, int* ierro, int* istop);
/* cavtopo as the work-memory forms run it: an edge counted twice whose first face record has
   no second prints "lifa nul ipoin nedge medge ilf" with ipoi1, nedge, medge and the record.
   lver, lfer (mver) are accepted: the faces around an edge are read from the hash. */
void cavtopo_full(const int* ipoi1, const int* nesup, const int* nnode, const int* nfnew,
                  const int* nfnews, const int* fanew, int* fsnew, const int* mknew,
                  const int* nline, const int* linep, const int* mhash, int* nhash, int* head,
                  const int* medge, int* nedge, int* nlifa, int* ledge, int* lifa, int* ierro,
                  int* istop, const int* mver, int* lver, int* lfer);
/* ierro = 14 when the new triangles (lfnew = 1) around ipoi1 are not one connected piece;
   fmarkl is a work array of nfnews integers. */
void chkcavconn(const int* ipoi1, const int* nnode, const int* nconi, const int* npoin,
                const int* nboun, const int* nfnew, const int* nfnews, const int* lpoib,
                const int* bconi, const int* fanew, const int* fsnew, const int* lfnew, int* fmarkl,
                const int* iprt, int* ierro);
/* chkcavconn on the caller's search stack (mstack entries); a full stack ends the run with
   the buffer code. */
void chkcavconn_full(const int* ipoi1, const int* nnode, const int* nconi, const int* npoin,
                     const int* nboun, const int* nfnew, const int* nfnews, const int* lpoib,
                     const int* bconi, const int* fanew, const int* fsnew, const int* lfnew,
                     int* fmarkl, const int* iprt, int* ierro, const int* mstack, int* stack);
/* q0max: worst quality of the tetrahedra joining ipnew to the faces between the cavity
   (tmark = mark) and the tetrahedra outside it; ierro = 1 on one inverted or flagged. */
void quaselvo0(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
               const int* npoin, const int* nboun, const int* nelem, const int* nface,
               const double* coord, const int* bconi, const double* bconr, const int* lpoib,
               const int* intmat, const int* esuel, const int* bface, const int* fsufa,
               const int* lfasu, const double* met, const int* ipnew, int* pmark, int* fmark,
               int* tmark, int* mark, double* velem, double* helem, double* qelem, double* aface,
               double* qface, int* icrit, const double* htar2, const int* mesup, int* nesup,
               int* elsup, double* q0max, int* ierro);
/* The volume cavity of ipoi1 grown by inccavvol, then scored by quaselvo0 (htar2 = 0). */
void optquacav(int64_t* izor, const int* nopt, const int* iopt, const double* dopt,
               const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
               const int* melem, const int* mpoin, const int* mboun, const int* mface,
               const int* npoin, const int* nboun, const int* nelem, const int* nface,
               const double* coord, const int* intmat, const int* esuel, const int* bface,
               const int* fsufa, const int* lfasu, const int* lpoib, const int* lpoin,
               const int* bconi, const double* bconr, const int* ipoi1, const double* met,
               const int* ngefa, const int* gefac, double* velem, double* helem, double* qelem,
               double* aface, double* qface, int* pmark, int* fmark, int* tmark, int* mark,
               const int* nsurf, const int* blref, const int* colpoi, const int* coltet,
               const int* colfac, const int* mfsup, int* nfsup, int* fasup, const int* mesup,
               int* nesup, int* elsup, double* q0max, int* ierro);

#ifdef __cplusplus
}
#endif
