/* The kit-driven boundary-layer run: the kit proposes the next position of every wall vertex,
   the cavity operator moves the vertex there (with an auxiliary vertex beyond it when a plain
   move fails), and after the layers the volume is adapted and the kit merges its layer
   elements into the hybrid mesh that is written. */
#pragma once

#include "core/background/background_record.h"
#include "core/layer_kit_run/kit_exchange.h"
#include "core/layer_kit_run/kit_options.h"
#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"
#include "core/run/run_entries.h"

#ifdef __cplusplus
extern "C" {
#endif

void dravik_growbl(DravikParser* par, DravikMesh* msh, DravikBackMesh* bak, KroBlmOptions* opt,
                   KroBloom* kroblm);
/* fxpoi: one byte per boundary vertex, at [v]; base, fbase and conpo per vertex, at [v - 1]. */
void dravik_blbmovepoint(DravikParser* par, DravikMesh* msh, KroBloom* kroblm, char* fxpoi,
                         int* niopt, int* iiopt, double* diopt, int* base, int* fbase, int* conpo,
                         int* ipoin, int* mfree, int* nfree, int* lfree, int* mesup, int* elsup,
                         int* ilsup, int* mfsup, int* fasup, int* ifsup, int* nstat, int* istat,
                         double* rstat, int* imem, int* ierro);
void dravik_blinsertpoint(DravikParser* par, DravikMesh* msh, DravikBackMesh* bak,
                          KroBloom* kroblm, int* niopt, int* iiopt, double* diopt, int* base,
                          int* fbase, int* conpo, int* ipoin, int* mfree, int* nfree, int* lfree,
                          int* mesup, int* elsup, int* ilsup, int* mfsup, int* fasup, int* ifsup,
                          int* nstat, int* istat, double* rstat, int* imem, int* ierro);
void dravik_freetet(DravikMesh* msh, int* nesup, int* elsup, int* mfree, int* nfree, int* lfree,
                    int* ierro);
void dravik_blupdatemet(DravikMesh* msh, int* ipoin, int* inear, int* ierro);
void dravik_blupdatesurf(DravikMesh* msh, DravikBackMesh* bak, int* isurf, int* ipoin,
                         int* ipnew, int* bconi, double* bconr, double* coop, int* ierro);
void dravik_setImprintBoundaryVertices(KroBloom* kroblm);

/* dravik_runbloom, the run itself, is declared with the other run entries
   (core/run/run_entries.h). */
void dravik_printBLHistoryHistogramm(int endLay, KroBloom* kroblm);

#ifdef __cplusplus
}

#include <vector>

namespace dravik::detail {

// The wall vertices of a kit run and where each stood before the layers and after each layer:
// positions holds one block of 3 reals per wall vertex for every such moment, in that order.
struct WallColumns {
  std::vector<int> vertex;
  std::vector<double> positions;
};

// dravik_growbl, noting the wall vertices' positions in *track when it is given.
void grow_kit_layers(DravikParser* par, DravikMesh* msh, DravikBackMesh* bak, KroBlmOptions* opt,
                     KroBloom* kroblm, WallColumns* track);

// After the kit's merge (npoin vertices before it), the record's ridge edges and corners at a
// wall vertex that rose follow it as the merge placed it: to the floor where the merge put the
// wall back, along its column where the ridge leaves the wall. The merged faces are the
// exchange record's.
void carry_ridges_to_columns(const WallColumns& track, int npoin, const KroBloom& kroblm,
                             DravikMesh& msh);

}  // namespace dravik::detail
#endif
