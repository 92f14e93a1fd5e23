// How far the wall points of a forced boundary layer may travel toward their targets before a
// tetrahedron of their ball flattens. Kernel routines, every argument by address, arrays
// 1-based and column-major.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The fraction t of the move of vertex ifa (1..4) of the tetrahedron intmat(1:4), six-fold
   volume volel, toward coop at which the tetrahedron flattens: maxmov = t and ifree = 0, or
   maxmov = -1 and ifree = 1 when its volume does not shrink along the move (by 1e-6 or more). */
void getmaxmov(const int* nnode, const int* npoin, const double* coord, const int* intmat,
               const double* volel, const double* coop, const int* ifa, double* maxmov, int* ifree);

/* For each layer point i (bldat(mldat, nplay): row 1 the vertex, row 4 its target in blnor):
   blsiz(i) the smallest fraction of the move at which a tetrahedron of its ball (six-fold
   volumes velem) flattens, 1.1 when none does; vpoin(i) the length of the move; a point within
   1e-6 of its target gets bldat(2, i) = 1; one without a target (bldat(3, i) /= 1, or row 4
   off 1..nlnor) is counted as unrestricted and left alone. Prints the distribution by tenths, the
   smallest fraction, the longest move and the ten most constrained points (ledg2, the points by
   increasing fraction), then ends the run with the normal code 3: nothing is written and the
   mesh is not changed (base is refilled). A ball that cannot be walked ends the run with code
   8, a sort without memory with code 5. The other arguments are not read. */
void kr_extrbl(int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode, int* nconi, int* nconr,
               int* mpoin, int* melem, int* mface, int* mboun, int* npoin, int* nelem, int* nface,
               int* nboun, double* coord, int* intmat, int* esuel, int* bface, int* lfasu,
               int* fsufa, int* bconi, double* bconr, int* npoli, int* nstol, int* nline,
               int* nstos, int* nsurf, int* llin1, int* llin2, int* lsur1, int* lsur2, int* bsurf,
               int* lpoib, int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
               double* velem, double* aface, int* mldat, int* nplay, int* nlnor, int* bldat,
               double* blnor, double* blsiz, double* dispw, double* grapw, double* met, int* facwp,
               int* colpoi, int* coltet, int* medge, int* inpoed, int* ledge, int* ledg1,
               int* ledg2, double* fabom, double* vpoin, double* vpoi1, double* mettmp, int* imem);

#ifdef __cplusplus
}

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

// The layer points' moves toward their targets: points bldat(mldat, nplay), row 1 the vertex and
// row 4 its target in blnor(3, nlnor); per point the admissible fraction blsiz and the length
// vpoin, written.
struct TargetMoves {
  int mldat = 0;
  const int *nplay = nullptr, *nlnor = nullptr;
  int* bldat = nullptr;
  const double* blnor = nullptr;
  double *blsiz = nullptr, *vpoin = nullptr;
};

// The admissible moves of the layer points (as kr_extrbl): reports them, then ends the run with
// the normal code 3. velem are the six-fold volumes, ledg2 a work list of nplay.
[[noreturn]] void report_admissible_moves(const ReadOnly<VolumeMesh>& mesh, const Stamps& st,
                                          const double* velem, const TargetMoves& t, int* ledg2);

}  // namespace dravik::detail
#endif
