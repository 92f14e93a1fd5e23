// Drivers of the metric edge and 2-3 face swaps on one tetrahedron: they apply the operators
// of aniso_swap.h, hand the boundary faces next to the new tetrahedra to their new owners
// (bface(4, f), or fsufa(4, f) for a face with a tetrahedron on each side) and check the new
// tetrahedra's links. met holds 6 components per vertex; leswp the swap flags. Every argument
// by address, arrays 1-based and column-major.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The face swaps of ielem first, then (unless ityp is 1 on entry) its edge swaps, interior
   rings only. ityp on return: 1 stopped after the faces, 2 went on to the edges. npos: the
   three tetrahedra of a face swap. ierro 1 when nothing was swapped, else the last neighbour
   check's; imem 1 when an operator lacked room. An owner that cannot be repaired ends the run
   (topology). */
void swapall(const int* ndimn, const int* nnode, const int* melem, const int* mface,
             const int* mpoin, const int* mboun, const int* ielem, const int* npoin, int* nelem,
             const int* nface, const double* coord, const double* met, int* intmat, int* esuel,
             int* bface, int* fsufa, const int* lfasu, int* tmark, double* volel, double* quael,
             double* helem, int* leswp, int* ityp, int* npos, const int* icrit, const double* htar2,
             int* imem, int* ierro);

/* Scores the four face swaps and six edge swaps of ielem (interior rings) and applies the best
   one strictly better than quael(ielem), faces first so that a tie keeps the face swap. ityp:
   1 face, 2 edge, 0 none (ierro 1); nerng the ring's size of an edge swap. Owners repaired
   and checked as by swapall. */
void swapallbest(const int* ndimn, const int* nnode, const int* melem, const int* mface,
                 const int* mpoin, const int* mboun, const int* ielem, const int* npoin, int* nelem,
                 const int* nface, const double* coord, const double* met, int* intmat, int* esuel,
                 int* bface, int* fsufa, const int* lfasu, int* tmark, double* volel, double* quael,
                 double* helem, int* leswp, int* ityp, int* npos, int* nerng, const int* icrit,
                 const double* htar2, int* imem, int* ierro);

/* The edge swaps of ielem alone; each boundary face of a new tetrahedron is owned by it. */
void swapalle(const int* ndimn, const int* nnode, const int* melem, const int* mface,
              const int* mpoin, const int* mboun, const int* ielem, const int* npoin, int* nelem,
              const int* nface, const double* coord, const double* met, int* intmat, int* esuel,
              int* bface, int* fsufa, const int* lfasu, int* tmark, double* volel, double* quael,
              double* helem, int* leswp, const int* icrit, const double* htar2, int* imem,
              int* ierro);

/* The face swap of face ifa (1..4) of ielem; the three tetrahedra own their boundary faces. */
void swapfa(const int* ndimn, const int* nnode, const int* melem, const int* mface,
            const int* mpoin, const int* mboun, const int* ifa, const int* ielem, const int* npoin,
            int* nelem, const int* nface, const double* coord, const double* met, int* intmat,
            int* esuel, int* bface, int* fsufa, const int* lfasu, int* tmark, double* volel,
            double* quael, double* helem, int* leswp, int* npos, const int* icrit,
            const double* htar2, int* imem, int* ierro);

/* Whether the edge (ipoi1, ipoi2) of ielem (either non-positive: any edge) would be swapped;
   ierro 1 when not. Changes nothing. An edge not in ielem ends the run (topology). */
void swap(const int* ndimn, const int* nnode, const int* melem, const int* mface, const int* mpoin,
          const int* mboun, const int* ipoi1, const int* ipoi2, const int* ielem, const int* npoin,
          int* nelem, const int* nface, const double* coord, const double* met, int* intmat,
          int* esuel, int* bface, int* fsufa, const int* lfasu, int* tmark, double* volel,
          double* quael, double* helem, int* leswp, const int* icrit, const double* htar2,
          int* imem, int* ierro);

/* swapall (both kinds, criterion 1, squared height target dopt(1)) on every live tetrahedron
   elsup(1..nesup) whose flag ledge is not negative; a failed one is flagged -1, the
   tetrahedra a swap creates 1. nop: the swaps made. The other arguments are not read. */
void kr_swaploc(int* nopt, int* iopt, double* dopt, const int* ndimn, const int* nnode,
                const int* nconi, const int* nconr, const int* mpoin, const int* melem,
                const int* mface, const int* mboun, int* npoin, int* nelem, int* nface, int* nboun,
                double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa,
                int* bconi, double* bconr, int* npoli, int* nstol, int* nline, int* nstos,
                int* nsurf, int* llin1, int* llin2, int* lsur1, int* lsur2, int* bsurf, int* lpoib,
                int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* field,
                double* met, double* velem, double* qelem, double* helem, double* aface,
                double* qface, double* vmin, double* vmax, double* qemin, double* qemax,
                double* amin, double* amax, double* qfmin, double* qfmax, const int* medge,
                int* inpoed, int* ledge, int* ledg1, int* ledg2, const int* nesup, const int* elsup,
                int* nop);

/* The volume swap pass (iopt(52) and iopt(90) > 0, else only its "skipped" line): passes of
   swapall over the live tetrahedra 1..nelem with a flag >= 0 and qelem above the normalised
   quality 2, first face swaps alone, then both kinds, at most 19 passes a stage, each ending
   with the quality statistics (and, iopt(71) >= 1, a line). strat 1 first re-examines the
   tetrahedra earlier passes created (flag 1) and freezes the rest; strat <= 0 examines all.
   iblmet > 0 freezes the tetrahedra of a layer column (coltet not 0). ifea is not read. */
void kr_swapvol0(const int* ifea, const int* strat, int* nopt, int* iopt, double* dopt,
                 const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                 const int* mpoin, const int* melem, const int* mface, const int* mboun, int* npoin,
                 int* nelem, int* nface, int* nboun, double* coord, int* intmat, int* esuel,
                 int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, int* npoli,
                 int* nstol, int* nline, int* nstos, int* nsurf, int* llin1, int* llin2, int* lsur1,
                 int* lsur2, int* bsurf, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark,
                 int* fmark, int* mark, double* field, double* met, double* velem, double* qelem,
                 double* helem, double* aface, double* qface, double* vmin, double* vmax,
                 double* qemin, double* qemax, double* amin, double* amax, double* qfmin,
                 double* qfmax, int* iblmet, int* colpoi, int* coltet, const int* medge,
                 int* inpoed, int* ledge, int* ledg1, int* ledg2);

/* Reports that the height optimisation is skipped. */
void kr_movhei(void);

#ifdef __cplusplus
}
#endif
