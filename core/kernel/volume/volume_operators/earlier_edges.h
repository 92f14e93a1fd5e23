// The edge-based volume adaptation that came before the Delaunay pass: its edge operators
// (shell walks, edge reports, background edge lengths, front layers), its edge point
// placement and quality-driven cavity growth, and its classification, removal and insertion
// rounds. No pass calls them; they stay callable and leave a valid mesh. Kernel routines,
// every argument by address, 1-based column-major arrays.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- edge operators ------------------------------------------------------------------------ */

/* Walks the shell of the edge (ipoi1, ipoi2) from ielem (whose other vertices are ipoi3,
   ipoi4) through its face (ipoi1, ipoi2, ipoi4). 1 when ielem measures the edge: the shell is
   closed and no other tetrahedron of it is stamped (ierro 0, the shell in lerng(1:nerng) in
   walk order); 1 with ierro 1 on a failed walk (no such face, more than 101 tetrahedra, or a
   closed shell longer than merng: nerng 0). 0 on a boundary edge (iopen 1) or a stamped shell
   (iopen 0). ipoi3 returns the last pivot vertex. */
int cmpedge(const int* nnode, const int* nelem, const int* npoin, const int* ielem,
            const int* ipoi1, const int* ipoi2, int* ipoi3, const int* ipoi4, const int* intmat,
            const int* esuel, int* iopen, const int* mark, const int* tmark, const int* merng,
            int* nerng, int* lerng, int* ierro);

/* Measures every interior edge once (by the smallest live tetrahedron of its shell) in the
   metric meten(nnmet, npoin): istat(1) edges, (2) failed walks, (3) <= dosiz, (4) > upsiz,
   (5) between, (6) in (0.9, 1.1], (7) integer mean shell size, (8) smallest, (9) largest.
   mark advances by one and every live tetrahedron is stamped. */
void edgreportv(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
                const int* nelem, const double* coord, const double* meten, const int* intmat,
                const int* esuel, int* istat, double* rstat, int* mark, int* tmark,
                const double* upsiz, const double* dosiz, const int* idiag);

/* Length of cpoi1 -> cpoi2 in the background metric (logarithms metbk), bisected until every
   piece is at most 0.1 long (iback > 0); the two-end length when iback <= 0. gebk1, gebk2:
   background tetrahedra of the ends; metp1, metp2 their metrics. ierro: the last location. */
void edglenbak(const int* ndimn, const int* nnode, const double* cpoi1, const double* cpoi2,
               const int* gebk1, const int* gebk2, const double* metp1, const double* metp2,
               double* len, const int* iback, const int* npobk, const int* nelbk,
               const double* coobk, const double* metbk, const int* intbk, const int* esubk,
               int* marbk, int* tmrbk, int* ierro);

/* Advances the front of tetrahedra lefro(1:nefro) by one layer: the new front vertices in
   lpfro(1:npfro) with their germs in base, the next front in lefro; lelay marks the layers
   passed. mark advances by two; imem 1 on an overflow of mpfro or mefro. */
void findnxtfr(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
               const int* nelem, int* base, const int* bface, const int* fsufa, const int* lfasu,
               const int* intmat, const int* esuel, const int* coltet, int* lelay, int* mark,
               int* pmark, int* fmark, int* tmark, const int* mpfro, int* npfro, int* lpfro,
               const int* mefro, int* nefro, int* lefro, int* imem);

/* ---- edge point placement and cavity growth ------------------------------------------------ */

/* Places the new point ipnew on the edge (ipoi1, ipoi2): at unit metric length from a frozen
   end (colpoi 1000) whose partner is free (colpoi 0), else at the midpoint; its metric from the
   two ends (iback <= 0) or from the background logarithms metbk (iback > 0, germ in gerbk,
   falling back to the ends when the point is not found). lpoib(ipnew) = 0. A degenerate edge
   is reported and placed all the same. */
void edgnewpvol(const int* ndimn, const int* nnode, const int* mpoin, double* coord, int* lpoib,
                const int* colpoi, double* meten, const int* ipoi1, const int* ipoi2,
                const int* ipnew, const int* iback, const int* npobk, const int* nelbk,
                const double* coobk, const double* metbk, const int* intbk, const int* esubk,
                int* marbk, int* tmrbk, int* gerbk);

/* Grows the stamped cavity elsup(1:nesup) of the point ipnew, in at most five layers, by every
   neighbour v whose outer faces would all give ipnew strictly better tetrahedra (qualtet0) than
   the face v shares with the cavity. icrit 1, iwarn 0; ierro 1 when the cavity would pass
   mesup (the cavity stays as grown). The arguments not named here are carried, not read. */
void quaselvo(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
              const int* npoin, const int* nboun, const int* nelem, const int* nface,
              const double* coord, const int* bconi, const double* bconr, const int* lpoib,
              const int* intmat, const int* esuel, const int* bface, const int* fsufa,
              const int* lfasu, const double* met, const int* ipnew, int* lpoin, int* pmark,
              int* fmark, int* tmark, const int* mark, double* velem, double* helem, double* qelem,
              double* aface, double* qface, int* icrit, const double* htar2, const int* mesup,
              int* nesup, int* elsup, int* ilsup, int* iopen, int* iwarn, int* ierro);

/* ---- edge-based volume adaptation ---------------------------------------------------------- */

/* The disabled entry of the edge-based adaptation: prints its three lines and ends the run
   with the usage code (15), nothing changed. The arguments are those of a volume pass and are
   not read. */
void kr_adapvol(int64_t* izor, const int* nunit, const int* nopt, int* iopt, double* dopt,
                const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                const int* mpoin, const int* melem, const int* mface, const int* mboun, int* npoin,
                int* nelem, int* nface, int* nboun, double* coord, int* intmat, int* esuel,
                int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, const int* nline,
                const int* nsurf, int* bsurf, int* fxsurf, const int* mdomn, int* ndomn,
                int* tagvol, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark, int* fmark,
                int* mark, double* met, double* metsrf, double* velem, double* qelem, double* helem,
                double* aface, double* qface, double* rface, double* tolqua, const double* gqmax,
                const int* iblmet, int* colpoi, int* coltet, const double* dispw,
                const double* facwp, const int* medge, int* inpoed, int* ledge, int* ledg2,
                double* vedge, int* iback, const int* npoib, const int* nboub, const int* nfacb,
                const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb,
                const double* rfacb, const int* lpobb, const int* bboni, const double* bbonr,
                int* markb, int* pmarb, int* fmarb, int* fbasb, const int* npoci, const int* npocr,
                const int* nocta, int* locta, double* rocta, double* comin, double* icosca,
                double* ocbox, const int* npobk, const int* nbobk, const int* nelbk,
                const int* nfabk, const double* coobk, const int* lpbbk, const int* bcibk,
                const double* bcrbk, const double* metbk, int* gerbk, const int* intbk,
                const int* esubk, const int* bfabk, const int* fsubk, const int* lfabk,
                const double* rfabk, int* marbk, int* tmrbk, int* fmrbk, const int* mpfro,
                int* npfro, int* lpfro, const int* mefro, int* nefro, int* lefro, int* imem);

/* Measures every interior edge of the front lefro(1:nefro) once and lists those of length >=
   upsiz in ielon(2, medge) (tetrahedron, local edge) with velon, and those <= dosiz in iesho
   with vesho; boundary edges are never listed. istat: measured, long, short, in (0.71, 1.41);
   rstat: largest, smallest length. imem 1 when a list was full. mark advances. */
void lonedgvo(const int* ndimn, const int* nnode, const int* nnmet, const int* npoin,
              const int* nelem, const double* coord, const double* meten, const int* intmat,
              const int* esuel, const int* coltet, int* istat, double* rstat, int* mark, int* tmark,
              const double* upsiz, const double* dosiz, const int* medge, int* nedge, int* nelon,
              int* ielon, double* velon, int* nesho, int* iesho, double* vesho, const int* nefro,
              const int* lefro, int* imem);

/* The point front (vertices between frozen and free tetrahedra, and of the boundary faces of
   free tetrahedra) in lpfro and the element front (free tetrahedra touching it) in lefro;
   lelay(1:nelem) = 0; imem 1 when a front was full. mark advances. */
void findinifr(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
               const int* nelem, const int* bface, const int* fsufa, const int* lfasu,
               const int* intmat, const int* esuel, const int* coltet, int* lelay, int* mark,
               int* pmark, int* fmark, int* tmark, const int* mpfro, int* npfro, int* lpfro,
               const int* mefro, int* nefro, int* lefro, int* imem);

/* Removes the short edges edsho(2, 1:nesho) by collapsing an interior end onto the other
   through the cavity operator; an edge between two boundary points is kept. nrem, nop, nrej
   and mrger(1:merror) (failures by code, 80 an empty ball) grow; new tetrahedra get ltag =
   itag; the mesh is compacted when memspa says so. imem 1 when room ran out. */
void remvoledge(int64_t* izor, const int* nopt, int* iopt, double* dopt, const int* ndimn,
                const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib, int* base,
                int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                double* velem, double* qelem, double* helem, double* aface, double* qface,
                const int* nsurf, const int* fxsurf, const int* blref, const int* icrit,
                const double* dosiz, const double* upsiz, const double* htar2, const double* tolqua,
                const double* gqmax, const double* solqua, const double* sqmax, int* nelon,
                int* edlon, double* velon, int* nesho, int* edsho, double* vesho, const int* iblmet,
                int* colpoi, int* coltet, const int* iback, const int* npoib, const int* nboub,
                const int* nfacb, const double* coorb, const int* bfacb, const int* lfasb,
                const int* fsufb, const double* rfacb, const int* lpobb, const int* bboni,
                const double* bbonr, int* markb, int* pmarb, int* fmarb, int* fbasb,
                const int* npoci, const int* npocr, const int* nocta, int* locta, double* rocta,
                double* comin, double* icosca, double* ocbox, int* nrem, int* nop, int* nrej,
                const int* merror, int* mrger, const int* itag, int* ltag, int* gerbk, int* memspa,
                int* imem);

/* Splits the long edges edlon(2, 1:nelon): a point on each (edgnewpvol, metric from the
   background), its shell grown by quality (quaselvo) and reconnected by the cavity operator.
   New tetrahedra whose six edges lie in [0.7, 1.4] are frozen (coltet 1000). nins, nop, nrej,
   inser(1:merror) grow; iback becomes 1. imem 1 when room ran out. */
void insvoledge(int64_t* izor, const int* nopt, int* iopt, double* dopt, const int* ndimn,
                const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib, int* base,
                int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                double* velem, double* qelem, double* helem, double* aface, double* qface,
                const int* nsurf, const int* fxsurf, const int* blref, const int* icrit,
                const double* dosiz, const double* upsiz, const double* htar2, const double* tolqua,
                const double* gqmax, const double* solqua, const double* sqmax, int* nelon,
                int* edlon, double* velon, int* nesho, int* edsho, double* vesho, const int* iblmet,
                int* colpoi, int* coltet, int* iback, const int* npoib, const int* nboub,
                const int* nfacb, const double* coorb, const int* bfacb, const int* lfasb,
                const int* fsufb, const double* rfacb, const int* lpobb, const int* bboni,
                const double* bbonr, int* markb, int* pmarb, int* fmarb, int* fbasb,
                const int* npoci, const int* npocr, const int* nocta, int* locta, double* rocta,
                double* comin, double* icosca, double* ocbox, const int* npobk, const int* nelbk,
                const double* coobk, const double* metbk, int* gerbk, const int* intbk,
                const int* esubk, int* marbk, int* tmrbk, int* nins, int* nop, int* nrej,
                const int* merror, int* inser, const int* itag, int* ltag, int* memspa, int* imem);

#ifdef __cplusplus
}
#endif
