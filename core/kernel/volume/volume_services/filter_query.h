// Internal to the point filter: the box query over its leaves with its three work lists in
// per-thread storage (the filter runs on the CAD mesher's worker threads, whose stacks are
// small), and a walk over the points of one leaf.
#pragma once

#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/services/search/point_octree.h"

namespace dravik::detail {

// Entries of each work list of a filter box query.
inline constexpr int kFilterQueryList = 256000;

struct FilterCheckList : WorkUse<int> {
  static constexpr char name[] = "POINT FILTER OCTANTS TO CHECK";
};
struct FilterChildList : WorkUse<int> {
  static constexpr char name[] = "POINT FILTER CHILDREN";
};
struct FilterLeafList : WorkUse<int> {
  static constexpr char name[] = "POINT FILTER LEAVES";
};

// The leaves with points whose boxes meet a query box, breadth first.
class FilterLeaves {
 public:
  FilterLeaves()
      : check_(kFilterQueryList), children_(kFilterQueryList), leaves_(kFilterQueryList) {}
  // False, after the overflow message, when a list would overflow; size() is then 0.
  bool query(const OctantView& o, const double* vmins, const double* vmaxs) {
    const OctantQuery q = octant_box_leaves(o, vmins, vmaxs, kFilterQueryList, check_.data(),
                                            children_.data(), leaves_.data());
    n_ = q.status == OctantQuery::ok ? q.nleaf : 0;
    if (q.status != OctantQuery::ok) octant_query_report(q);
    return q.status == OctantQuery::ok;
  }
  int size() const { return n_; }
  int operator[](int i) const { return leaves_[i]; }

 private:
  WorkLease<FilterCheckList> check_;
  WorkLease<FilterChildList> children_;
  WorkLease<FilterLeafList> leaves_;
  int n_ = 0;
};

// The point numbers stored in leaf j, in stored order: visit(ip) returns false to stop.
// Returns false when a visit stopped the walk.
template <class Visit>
bool for_each_leaf_point(int npoci, const int* locta, int j, Visit&& visit) {
  auto li = table(locta, npoci);
  const int n = li(npoci, j);
  for (int s = 1; s <= n; ++s)
    if (!visit(li(s, j))) return false;
  return true;
}

}  // namespace dravik::detail
