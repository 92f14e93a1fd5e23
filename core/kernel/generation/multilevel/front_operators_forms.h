// Internal forms of the multilevel generation's operators over the kernel's records. Not
// exported.
#pragma once

#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/volume/volume_services/cavity_forms.h"

namespace dravik::detail {

// The failure tables of the front operators: codes 1..997, then the stage entries 998..1016,
// among them that of an operation the cavity operator refused.
inline constexpr int kFrontFailures = 1016, kOperatorRefused = 1013;

// A cavity elsup(1:nesup) whose first nemin entries stay, with the scratch lesup (mesup
// entries) and the stack of positions stack(1:mstack) with their flags esumar(1:nesup).
struct StackedCavity {
  int mesup = 0, nemin = 0;
  int *nesup = nullptr, *elsup = nullptr, *lesup = nullptr;
  int mstack = 0;
  int *stack = nullptr, *esumar = nullptr;
};

// kr_vredcav_stack over the records: meas.qelem the qualities of the cavity's tetrahedra,
// meas.colpoi the vertex constraints (conpo); htar2 the squared height target. Returns ierro.
int reduce_cavity_by_stack(const CavityOptionRecord& opts, const ReadOnly<VolumeMesh>& mesh,
                           const ReadOnly<Metric>& metric, const ReadOnly<Measures>& meas,
                           const Stamps& stamps, int ipnew, double htar2, const StackedCavity& cav);

}  // namespace dravik::detail

#include "core/kernel/volume/volume_operators/volume_operators_view.h"

namespace dravik::detail {

// The point front of insvolpoin1: lpfro(1:npfro), vertices already in coord; reins > 0
// inserts again those inserted by an earlier sweep; idiag > 0 the step messages and the
// cavity dumps. npoi0 only counts in the compaction line; nel00 the first tetrahedron a
// compaction may move; lgerm the germ chain, colpoi the vertex colours, conel cleared for the
// tetrahedra created.
struct PointFrontInsertion {
  int npoi0 = 0;
  int* nel00 = nullptr;
  const int *colpoi = nullptr, *lgerm = nullptr;
  int* conel = nullptr;
  int npfro = 0;
  const int* lpfro = nullptr;
  int reins = 0, idiag = 0;
};

// The cavity lists and the work memory of the cavity operator on local work memory
// (insmetgen_locwk): elsup/ilsup (room mesup), fasup (room mfsup), the operator's lists, and
// work(1:wksiz), whose entries from 17 on also hold the reduction's stack.
struct CavityWorkMemory {
  int mesup = 0;
  int *nesup = nullptr, *elsup = nullptr, *ilsup = nullptr;
  int mfsup = 0;
  int *nfsup = nullptr, *fasup = nullptr;
  const int *mcsrf = nullptr, *mcnew = nullptr;
  int *lcsrf = nullptr, *lcnew = nullptr;
  const int *mchsh = nullptr, *mhash = nullptr;
  int* lchsh = nullptr;
  int* work = nullptr;
  int wksiz = 0;
};

// The adapters hand their arguments on this way.
inline CavityWorkMemory cavity_work_memory_of(const int* mesup, int* nesup, int* elsup, int* ilsup,
                                              const int* mfsup, int* nfsup, int* fasup,
                                              const int* mcsrf, const int* mcnew, int* lcsrf,
                                              int* lcnew, const int* mchsh, const int* mhash,
                                              int* lchsh, int* work, const int* wksiz) {
  return {.mesup = *mesup,
          .nesup = nesup,
          .elsup = elsup,
          .ilsup = ilsup,
          .mfsup = *mfsup,
          .nfsup = nfsup,
          .fasup = fasup,
          .mcsrf = mcsrf,
          .mcnew = mcnew,
          .lcsrf = lcsrf,
          .lcnew = lcnew,
          .mchsh = mchsh,
          .mhash = mhash,
          .lchsh = lchsh,
          .work = work,
          .wksiz = *wksiz};
}
inline OperatorTally front_tally_of(int* ndone, int* nop, int* nrej, int* errors, int* memspa,
                                    int* icomp, int* imem) {
  return {.ndone = ndone,
          .nop = nop,
          .nrej = nrej,
          .errors = errors,
          .memspa = memspa,
          .icomp = icomp,
          .imem = imem};
}

// The cavity operator on local work memory (insmetgen_locwk) for the point ipins with the
// cavity of wk, no germ faces and ten statistics; returns its code.
int run_cavity_operator(const OperatorSettings& set, const OperatorMesh& m,
                        const ReadOnly<LinesSurfaces>& lines, const ReadOnly<Metric>& metric,
                        const Stamps& stamps, const int* colpoi, const int* colfac,
                        const CavityWorkMemory& wk, int ipins, int* imem, int* istat,
                        double* rstat);

// insvolpoin1 over the records: tally.ndone counts the points inserted, tally.errors is the
// failure table inser (codes 1..1016); set.htar2 the height target and boundary distance.
void insert_point_front(const OperatorSettings& set, const OperatorMesh& m,
                        const ReadOnly<LinesSurfaces>& lines, const ReadOnly<Metric>& metric,
                        const Stamps& stamps, int* iback, const PointFrontInsertion& pts,
                        const ChangeLists& ch, const OperatorTally& tally,
                        const CavityWorkMemory& wk);

// remvolpoinq0 over the records: tally.ndone counts the vertices removed, tally.errors is the
// failure table mrger (codes 1..1016); set.htar2 the height target; lines.tagvol the domains
// that may change (1).
void remove_point_front(const OperatorSettings& set, const OperatorMesh& m,
                        const ReadOnly<LinesSurfaces>& lines, const ReadOnly<Metric>& metric,
                        const Stamps& stamps, const PointsToRemove& pts, const ChangeLists& ch,
                        const OperatorTally& tally, const CavityWorkMemory& wk);

}  // namespace dravik::detail
