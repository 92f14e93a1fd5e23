#include "core/kernel/background/wall_distance.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/io/location_dumps.h"
#include "core/kernel/background/point_location.h"
#include "core/kernel/common/kernel_state.h"
#include "core/kernel/common/list_line.h"
#include "core/kernel/search/heaps.h"
#include "core/kernel/topology/topology.h"

namespace {

using dravik::detail::say;
using dravik::detail::sized_or_exit;

constexpr double kFar = 1e12;     // distance of a point no wall has reached
constexpr int kWalkStack = 1024;  // faces waiting in one walk

// The points waiting for the front, nearest first. A point may wait several times (each
// improvement pushes it again), so the heap grows instead of ending the run when full.
class Front {
 public:
  explicit Front(int npoin) {
    sized_or_exit(items_, static_cast<std::size_t>(npoin) + 1, "impdistface lhefa");
    sized_or_exit(keys_, items_.size(), "impdistface rhefa");
  }
  int size() const { return n_; }
  void push(int p, double d) {
    if (n_ == static_cast<int>(items_.size())) {
      sized_grow(items_, "impdistface lhefa");
      sized_grow(keys_, "impdistface rhefa");
    }
    const int cap = static_cast<int>(items_.size());
    adhefat(&cap, &n_, &p, &d, items_.data(), keys_.data());
  }
  int pop() {
    const int top = items_[0], cap = static_cast<int>(items_.size()), first = 1;
    rehefat(&cap, &n_, &first, items_.data(), keys_.data());
    return top;
  }

 private:
  template <class T>
  static void sized_grow(std::vector<T>& v, const char* label) {
    std::vector<T> bigger;
    sized_or_exit(bigger, 2 * v.size(), label);
    std::copy(v.begin(), v.end(), bigger.begin());
    v.swap(bigger);
  }
  std::vector<int> items_;
  std::vector<double> keys_;
  int n_ = 0;
};

}  // namespace

extern "C" {

void distface(const int* ndimn, const int* npoin, const double* coord, const int* bface,
              const double* normal, const double* coop, double* dist, double* bary, double* coon,
              int* ans, int* icase) {
  *ans = 0;
  const auto xyz = dravik::table<3>(coord);
  const double* v[3] = {xyz.col(bface[0]), xyz.col(bface[1]), xyz.col(bface[2])};
  const double* n = normal;
  const double w =
      (coop[0] - v[0][0]) * n[0] + (coop[1] - v[0][1]) * n[1] + (coop[2] - v[0][2]) * n[2];
  double q[3];
  for (int i = 0; i < 3; ++i) q[i] = coop[i] - w * n[i];
  // Twice the signed area of the sub-triangle facing vertex k, seen along the normal.
  for (int k = 0; k < 3; ++k) {
    const double* a = v[(k + 1) % 3];
    const double* b = v[(k + 2) % 3];
    const double e1[3] = {a[0] - q[0], a[1] - q[1], a[2] - q[2]};
    const double e2[3] = {b[0] - q[0], b[1] - q[1], b[2] - q[2]};
    bary[k] = (e1[1] * e2[2] - e1[2] * e2[1]) * n[0] + (e1[2] * e2[0] - e1[0] * e2[2]) * n[1] +
              (e1[0] * e2[1] - e1[1] * e2[0]) * n[2];
  }
  int nneg = 0, neg = 0, kept = 0;
  for (int k = 1; k <= 3; ++k) {
    if (bary[k - 1] < 0) {
      ++nneg;
      neg = k;
    } else {
      kept = k;
    }
  }
  switch (nneg) {
    case 0:
      for (int i = 0; i < 3; ++i) coon[i] = q[i];
      *dist = std::fabs(w);
      *icase = 0;
      *ans = 1;
      return;
    case 1:
      isinfedge2loc(ndimn, npoin, coord, &neg, bface, coop, dist, bary, coon, ans, icase);
      return;
    case 2: {
      const double* m = v[kept - 1];
      double d2 = 0;
      for (int i = 0; i < 3; ++i) {
        coon[i] = m[i];
        d2 += (coop[i] - m[i]) * (coop[i] - m[i]);
      }
      *dist = std::sqrt(d2);
      *icase = kept;
      return;
    }
    default:
      break;
  }
  (say("  ## ERROR : INTERNAL NNEG = ") << nneg).write();
  (say(" dist ") << std::fabs(w) << " icase " << *icase).write();
  (say(" face bary ") << bary[0] << bary[1] << bary[2]).write();
  // The picture of the failure has a fixed name: only when debugging was asked for.
  if (dbugf != 0) {
    static constexpr char kDump[] = "germ.meshb";
    const int tri[4] = {bface[0], bface[1], bface[2], 0}, ref = 0, one = 1, none = 0;
    zmfwrtmshbak(kDump, ndimn, npoin, &one, coord, tri, &ref, coop, &none, nullptr,
                 static_cast<int>(sizeof kDump - 1));
  }
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_ERROR);
}

void distsurfwt(const int* ndimn, const int* nnode, const int* npoin, const int*,
                const double* coord, const int* bface, const int* fsufa, const double* rface,
                const int* lwtfa, int* mark, int* fmark, const int* ifage, const double* coop,
                double* ifdst, double* ifbar, double* ifcoo, int* ifclo, int* nvisit, int* ierro) {
  *nvisit = 0;
  *ierro = 1;
  if (*ifage < 1) return;
  const auto bf = dravik::table(bface, *nnode);
  const auto fs = dravik::table(fsufa, *nnode);
  const auto rf = dravik::table<3>(rface);
  const int m = ++*mark;
  int stack[kWalkStack];
  int ns = 0;
  stack[ns++] = *ifage;
  fmark[*ifage - 1] = m;
  while (ns > 0) {
    const int f = stack[--ns];
    double dist = 0, bary[3], coon[3];
    int ans = 0, icase = 0;
    distface(ndimn, npoin, coord, bf.col(f), rf.col(f), coop, &dist, bary, coon, &ans, &icase);
    ++*nvisit;
    if (!(dist < *ifdst)) continue;
    *ifdst = dist;
    *ifclo = f;
    for (int i = 0; i < 3; ++i) {
      ifbar[i] = bary[i];
      ifcoo[i] = coon[i];
    }
    for (int k = 1; k <= 3; ++k) {
      const int g = fs(k, f);
      // A full stack leaves g unstamped: a later improving face may still reach it.
      if (g <= 0 || fmark[g - 1] == m || lwtfa[g - 1] <= 0 || ns == kWalkStack) continue;
      fmark[g - 1] = m;
      stack[ns++] = g;
    }
  }
  *ierro = 0;
}

void impdistface(const int* ndimn, const int* nnode, const int* npobk, const int* nelbk,
                 const int* nfabk, const double* coobk, const int* intbk, const int*,
                 const int* bfabk, const int* fsubk, const int*, const double* rfabk,
                 const int* lwtfa, int* mark, int* pmark, int* fmark, const double*, double* dispw,
                 int* facwp, const int* medge, int* inpoed, int* ledge, int* ledg1) {
  const int np = *npobk;
  for (int p = 0; p < np; ++p) {
    dispw[p] = kFar;
    facwp[p] = 0;
  }
  int nedge = 0, ierro = 0;
  getedge3_el(ndimn, nnode, npobk, nfabk, nelbk, medge, &nedge, bfabk, intbk, inpoed, ledge, ledg1,
              &ierro);
  if (ierro != 0) {
    say("  ## ERROR: IMPDISTFACE: NO EDGE LIST, NO DISTANCE ").write();
    return;
  }
  dravik::run_entry([&] {
    std::vector<int> lhead, lpsup;
    sized_or_exit(lhead, static_cast<std::size_t>(np) + 1, "impdistface lhead");
    sized_or_exit(lpsup, 2 * static_cast<std::size_t>(nedge) + 1, "impdistface lpsup");
    const int two = 2, npoi1 = np + 1, mpsup = static_cast<int>(lpsup.size());
    int npsup = 0;
    kr_psupoin(&two, &npoi1, npobk, &nedge, &mpsup, &npsup, inpoed, lhead.data(), lpsup.data(),
               ledge, &ierro);
    Front front(np);

    const auto bf = dravik::table(bfabk, *nnode);
    const auto crd = dravik::table<3>(coobk);
    const int m = ++*mark;
    for (int f = 1; f <= *nfabk; ++f) {
      if (lwtfa[f - 1] <= 0 || bf(1, f) <= 0) continue;
      for (int k = 1; k <= 3; ++k) {
        const int p = bf(k, f);
        if (pmark[p - 1] == m) continue;
        pmark[p - 1] = m;
        dispw[p - 1] = 0.0;
        facwp[p - 1] = f;
      }
    }
    for (int p = 1; p <= np; ++p)
      if (facwp[p - 1] != 0) front.push(p, dispw[p - 1]);
    if (front.size() == 0) {
      say("   ## ERROR: IMPDISTFACE: NO POINT FOUND ON BACKGROUD MESH ! ").write();
      return;
    }
    // Every entry is processed, the last one too: it may be the only way into a part of the
    // mesh that hangs on one point.
    while (front.size() > 0) {
      const int p = front.pop();
      for (int j = lhead[p - 1]; j < lhead[p]; ++j) {
        const int q = lpsup[j - 1];
        if (!(dispw[p - 1] < dispw[q - 1]) || facwp[q - 1] == facwp[p - 1]) continue;
        double d = dispw[q - 1], bary[3], coon[3];
        int iclo = 0, nvisit = 0, err = 0;
        distsurfwt(ndimn, nnode, npobk, nfabk, coobk, bfabk, fsubk, rfabk, lwtfa, mark, fmark,
                   &facwp[p - 1], crd.col(q), &d, bary, coon, &iclo, &nvisit, &err);
        if (err != 0 || iclo == 0 || !(d < dispw[q - 1])) continue;
        dispw[q - 1] = d;
        facwp[q - 1] = iclo;
        front.push(q, d);
      }
    }
  });
}

}  // extern "C"
