// The edge-based volume adaptation that came before the Delaunay pass: its edge operators
// (shell walks, edge reports, background edge lengths, front layers), its edge point
// placement and quality-driven cavity growth, and its classification, removal and insertion
// rounds. No pass calls them; they stay callable and leave a valid mesh. Kernel routines,
// every argument by address, 1-based column-major arrays.
#pragma once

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

#ifdef __cplusplus
}
#endif
