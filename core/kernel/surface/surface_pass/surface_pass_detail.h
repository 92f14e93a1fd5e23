// What the surface passes of this area share: failure tables by cavity-operator code, the face
// quality scale of the reports, and the append rule of face fronts. Not exported.
#pragma once

#include "core/foundation/fortran_format.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/meshdb/list_filters.h"
#include "core/kernel/volume/relocation/relocation_targets.h"

namespace dravik::detail {

// Entries of a failure table: the cavity operator's codes go up to 1100.
inline constexpr int kFailureCodes = 1100;
// Face qualities are reported on the scale where the equilateral triangle scores 1.
inline constexpr double kFaceQualityScale = 0.28867513459481287;

// Counts a failed operation of code `code` in table(1:merror); other codes are not tabled.
inline void count_failure(int merror, int* table, int code) {
  if (code >= 1 && code <= merror) ++table[code - 1];
}

// "    error " code ": " count for each positive entry of table(1:merror), codes in order.
inline void print_failures(int merror, const int* table) {
  for (int i = 1; i <= merror; ++i)
    if (table[i - 1] > 0) (say("    error ") << i << ": " << table[i - 1]).write();
}

// Appends the faces first..last of bface (live or not, as the callers list them) to the front
// lfro(1:nfro) of capacity mface, compacting the front first when it would pass mface. False
// when some found no room even then: the front never grows past mface.
inline bool append_to_front(int nnode, int nface, int mface, const int* bface, int first, int last,
                            int* nfro, int* lfro) {
  if (last < first) return true;
  if (*nfro + last - first + 1 > mface) cmparray(&nnode, &nface, nfro, bface, lfro);
  for (int f = first; f <= last; ++f) {
    if (*nfro >= mface) return false;
    lfro[(*nfro)++] = f;
  }
  return true;
}

// The lists a vertex move works with: the surface ball of the vertex and its neighbours (from
// edgefr2), and the ball lists lent to the relocation operator.
struct BallFacesUse : WorkUse<int> {
  static constexpr char name[] = "SURFACE PASS BALL FACES";
};
struct BallPlacesUse : WorkUse<int> {
  static constexpr char name[] = "SURFACE PASS BALL PLACES";
};
struct NeighboursUse : WorkUse<int> {
  static constexpr char name[] = "SURFACE PASS NEIGHBOURS";
};
struct NeighbourFacesUse : WorkUse<int> {
  static constexpr char name[] = "SURFACE PASS NEIGHBOUR FACES";
};
struct MoveFacesUse : WorkUse<int> {
  static constexpr char name[] = "SURFACE PASS MOVE FACES";
};
struct MoveFacePlacesUse : WorkUse<int> {
  static constexpr char name[] = "SURFACE PASS MOVE FACE PLACES";
};
struct MoveFaceMeasuresUse : WorkUse<double> {
  static constexpr char name[] = "SURFACE PASS MOVE FACE MEASURES";
};
struct MoveTetsUse : WorkUse<int> {
  static constexpr char name[] = "SURFACE PASS MOVE TETS";
};
struct MoveTetPlacesUse : WorkUse<int> {
  static constexpr char name[] = "SURFACE PASS MOVE TET PLACES";
};
struct MoveTetMeasuresUse : WorkUse<double> {
  static constexpr char name[] = "SURFACE PASS MOVE TET MEASURES";
};

struct VertexMoveLists {
  int mfsup, mbedg, mfmov, memov;
  WorkLease<BallFacesUse> fasup;
  WorkLease<BallPlacesUse> ifsup;
  WorkLease<NeighboursUse> bedge;
  WorkLease<NeighbourFacesUse> belem;
  WorkLease<MoveFacesUse> fmov;
  WorkLease<MoveFacePlacesUse> ifmov;
  WorkLease<MoveFaceMeasuresUse> fmeas;  // areas, then qualities
  WorkLease<MoveTetsUse> emov;
  WorkLease<MoveTetPlacesUse> iemov;
  WorkLease<MoveTetMeasuresUse> emeas;  // volumes, qualities, heights
  // mfsup ball faces and mbedg neighbours for edgefr2; mfmov faces and memov tetrahedra for
  // the relocation operator.
  VertexMoveLists(int mfsup_, int mbedg_, int mfmov_, int memov_)
      : mfsup(mfsup_),
        mbedg(mbedg_),
        mfmov(mfmov_),
        memov(memov_),
        fasup(mfsup_),
        ifsup(mfsup_),
        bedge(mbedg_),
        belem(mbedg_),
        fmov(mfmov_),
        ifmov(mfmov_),
        fmeas(2 * static_cast<std::size_t>(mfmov_)),
        emov(memov_),
        iemov(memov_),
        emeas(3 * static_cast<std::size_t>(memov_)) {}
  double* afsup() const { return fmeas.data(); }
  double* qfsup() const { return fmeas.data() + mfmov; }
  double* vlsup() const { return emeas.data(); }
  double* qlsup() const { return emeas.data() + memov; }
  double* hlsup() const { return emeas.data() + 2 * static_cast<std::size_t>(memov); }
  // The relocation operator's ball lists, its counts in nfmov and nemov.
  MoveBall move_ball(int* nfmov, int* nemov) const {
    return {.mfsup = mfmov,
            .nfsup = nfmov,
            .fasup = fmov.data(),
            .ifsup = ifmov.data(),
            .afsup = afsup(),
            .qfsup = qfsup(),
            .mesup = memov,
            .nesup = nemov,
            .elsup = emov.data(),
            .ilsup = iemov.data(),
            .vlsup = vlsup(),
            .qlsup = qlsup(),
            .hlsup = hlsup()};
  }
};

}  // namespace dravik::detail
