// Internal forms of the multilevel generation's routines over the kernel's records.
#pragma once

#include "core/kernel/common/mesh_records.h"

namespace dravik::detail {

// A point front over the candidates npoi0+1..npoin: the front lpfro(1..npfro) and the
// insertion state base of every vertex.
struct PointFront {
  int npoi0 = 0;
  const int* base = nullptr;
  int npfro = 0;
  const int* lpfro = nullptr;
};

// A list the checks append to: lchk(1..*nchk), room mchk.
struct CheckList {
  int mchk = 0;
  int* nchk = nullptr;
  int* lchk = nullptr;
};

// Ball storage: elsup(1..mesup) and ilsup beside it.
struct BallRoom {
  int mesup = 0;
  int* elsup = nullptr;
  int* ilsup = nullptr;
};

// The filter check; returns ierro. Stamps: pmark and mark.
int verify_filter_front(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd,
                        const ReadOnly<Metric>& metd, const Stamps& st, const PointFront& front,
                        const CheckList& chk);

// The Delaunay check of the front balls; returns ierro, the count in nndel. Stamps: tmark and
// mark.
int check_front_balls(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Metric>& met,
                      const Stamps& st, const PointFront& front, const BallRoom& ball, int& nndel);

}  // namespace dravik::detail
