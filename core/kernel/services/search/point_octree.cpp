#include "core/kernel/services/search/point_octree.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/search/unit_box.h"

namespace {

namespace ff = dravik::ffmt;
using dravik::detail::OctantArrays;
using dravik::detail::OctantInsert;
using dravik::detail::OctantQuery;
using dravik::detail::OctantView;
using dravik::detail::octree_point;
using dravik::detail::say;

// Capacity of each work list of closp30, in octants.
constexpr int kCloseLists = 50001;

struct CloseCheck : dravik::WorkUse<int> {
  static constexpr char name[] = "CLOSP30 OCTANTS TO CHECK";
};
struct CloseChildren : dravik::WorkUse<int> {
  static constexpr char name[] = "CLOSP30 CHILDREN";
};
struct CloseLeaves : dravik::WorkUse<int> {
  static constexpr char name[] = "CLOSP30 LEAVES";
};
struct UnitBoxCopy : dravik::WorkUse<double> {
  static constexpr char name[] = "POINT OCTREE UNIT-BOX COORDINATES";
};

void print(const std::string& line) { std::printf("%s\n", line.c_str()); }

// The child of split octant c on p's side of each mid-plane, read from child 1's box.
int child_at(const OctantView& o, int c, const double* p) {
  auto li = dravik::table(o.locta, o.npoci);
  auto ro = dravik::table(o.rocta, o.npocr);
  const int c1 = li(1, c);
  const int k = 1 + (p[0] >= ro(2, c1)) + 2 * (p[1] >= ro(4, c1)) + 4 * (p[2] >= ro(6, c1));
  return li(k, c);
}

// True when a split of leaf j can part the points it holds from p: some axis of its box has
// room on both sides of the mid-plane, and not every point sits exactly at p.
bool separable(const OctantArrays& o, int j, const double* coord, int ld, const double* p) {
  auto li = dravik::table(o.locta, o.npoci);
  auto ro = dravik::table(o.rocta, o.npocr);
  bool room = false;
  for (int a = 0; a < 3; ++a) {
    const double lo = ro(2 * a + 1, j), hi = ro(2 * a + 2, j), mid = (lo + hi) * 0.5;
    room = room || (lo < mid && mid < hi);
  }
  if (!room) return false;
  const int n = li(o.npoci, j);
  for (int s = 1; s <= n; ++s) {
    double q[3];
    octree_point(coord, ld, li(s, j), q);
    if (q[0] != p[0] || q[1] != p[1] || q[2] != p[2]) return true;
  }
  return false;
}

// Splits full leaf j into octants nocta+1..nocta+8 and hands its points down in their order.
void split(const OctantArrays& o, int& nocta, int j, const double* coord, int ld) {
  auto li = dravik::table(o.locta, o.npoci);
  auto ro = dravik::table(o.rocta, o.npocr);
  const int m = li(o.npoci, j);
  int held[dravik::detail::kOctantMaxLeaf];
  for (int s = 1; s <= m; ++s) held[s - 1] = li(s, j);
  double lo[3], mid[3], hi[3];
  for (int a = 0; a < 3; ++a) {
    lo[a] = ro(2 * a + 1, j);
    hi[a] = ro(2 * a + 2, j);
    mid[a] = (lo[a] + hi[a]) * 0.5;
  }
  const int base = nocta;
  for (int k = 1; k <= 8; ++k) {
    const int c = base + k;
    for (int s = 1; s <= o.npoci; ++s) li(s, c) = 0;
    li(o.npoci - 2, c) = k;
    li(o.npoci - 1, c) = j;
    for (int a = 0; a < 3; ++a) {
      const bool up = ((k - 1) >> a) & 1;
      ro(2 * a + 1, c) = up ? mid[a] : lo[a];
      ro(2 * a + 2, c) = up ? hi[a] : mid[a];
    }
    li(k, j) = c;
  }
  nocta = base + 8;
  li(o.npoci, j) = -1;
  for (int s = 0; s < m; ++s) {
    double q[3];
    octree_point(coord, ld, held[s], q);
    const int c = base + 1 + (q[0] >= mid[0]) + 2 * (q[1] >= mid[1]) + 4 * (q[2] >= mid[2]);
    li(++li(o.npoci, c), c) = held[s];
  }
}

// The failure report of ocpnw3an: the capacity lines, then the points near ipoin.
void report_insert_failure(int nocta, int ipoin, int npoin, const double* coord, int ld) {
  print(" please increase mocta in ocpnw3an, needed:" + ff::I(nocta, 10));
  print(" currently at ipoin=" + ff::I(ipoin, 10));
  print("       out of npoin=" + ff::I(npoin, 10));
  double p[3];
  octree_point(coord, ld, ipoin, p);
  (say(" point located at: ") << p[0] << p[1] << p[2]).write();
  double closest = 1e6;
  for (int ip = 1; ip <= npoin; ++ip) {
    if (ip == ipoin) continue;
    double q[3];
    octree_point(coord, ld, ip, q);
    const double d2 = (q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) +
                      (q[2] - p[2]) * (q[2] - p[2]);
    const double d = std::sqrt(d2);
    if (d2 < 1e-13) (say(" distance to point: ") << ip << " = " << d).write();
    if (d < closest) closest = d;
  }
  (say(" closest distance to another point= ") << closest).write();
}

void report_capacity(int ip, int npoin, int mocta) {
  print(" please increase mocta in ocpoprv");
  print(" did ipoin=" + ff::I(ip, 8) + " points out of npoin=" + ff::I(npoin, 8));
  print(" and mocta=" + ff::I(mocta, 8));
  print(" recommended action: increse mpoin in dravik.inp.para");
}

// A trial on a table that may be too small: inserts the points ip with lpoib(ip) != 0 into a
// reset octree and fails quietly (1) when the table fills; the caller retries on a larger one.
int try_point_octree(const OctantArrays& o, int mocta, int& nocta, int npoin, const int* lpoib,
                     const double* coord, int ld) {
  const double unit_box[6] = {0, 1, 0, 1, 0, 1};
  dravik::detail::octant_reset(o, unit_box, 6);
  nocta = 1;
  for (int ip = 1; ip <= npoin; ++ip) {
    if (lpoib[ip - 1] == 0) continue;
    if (nocta > mocta - 2 * ld ||
        dravik::detail::octant_insert(o, mocta, nocta, coord, ld, ip) != OctantInsert::stored)
      return 1;
  }
  return 0;
}

// loctp(ip): the leaf holding point ip.
void record_leaves(int npoci, int nocta, const int* locta, int npoin, int* loctp) {
  auto li = dravik::table(locta, npoci);
  auto leaf_of = dravik::vec(loctp, npoin);
  for (int c = 1; c <= nocta; ++c)
    for (int s = 1; s <= li(npoci, c); ++s) leaf_of(li(s, c)) = c;
}

}  // namespace

namespace dravik::detail {

void octree_point(const double* coord, int ld, int ip, double* p) {
  const double* c = coord + static_cast<std::ptrdiff_t>(ld) * (ip - 1);
  p[0] = c[0];
  p[1] = ld > 1 ? c[1] : 0.0;
  p[2] = ld > 2 ? c[2] : 0.0;
}

int octant_leaf_at(const OctantView& o, const double* p) {
  auto li = dravik::table(o.locta, o.npoci);
  int j = 1;
  while (li(o.npoci, j) < 0) j = child_at(o, j, p);
  return j;
}

void octant_reset(const OctantArrays& o, const double* box, int nbox) {
  auto li = dravik::table(o.locta, o.npoci);
  auto ro = dravik::table(o.rocta, o.npocr);
  for (int s = 1; s <= o.npoci; ++s) li(s, 1) = 0;
  for (int s = 1; s <= nbox; ++s) ro(s, 1) = box[s - 1];
}

OctantInsert octant_insert(const OctantArrays& o, int mocta, int& nocta, const double* coord,
                           int ld, int ipoin) {
  auto li = dravik::table(o.locta, o.npoci);
  const int m = o.npoci - 3;
  double p[3];
  octree_point(coord, ld, ipoin, p);
  int j = 1;
  for (;;) {
    const int n = li(o.npoci, j);
    if (n < 0) {
      j = child_at(o, j, p);
      continue;
    }
    if (n < m) {
      li(n + 1, j) = ipoin;
      li(o.npoci, j) = n + 1;
      return OctantInsert::stored;
    }
    if (nocta > mocta - 8) return OctantInsert::full;
    if (!separable(o, j, coord, ld, p)) return OctantInsert::inseparable;
    split(o, nocta, j, coord, ld);
  }
}

OctantQuery octant_box_leaves(const OctantView& o, const double* vmins, const double* vmaxs,
                              int cap, int* check, int* children, int* leaves) {
  auto li = dravik::table(o.locta, o.npoci);
  auto ro = dravik::table(o.rocta, o.npocr);
  OctantQuery q{OctantQuery::ok, 0, 0};
  if (li(o.npoci, 1) == 0) return q;
  int ncheck = 1;
  check[0] = 1;
  while (ncheck > 0) {
    if (q.nleaf + ncheck > cap) return {OctantQuery::leaves_full, q.nleaf, q.nleaf + ncheck};
    int nsplit = 0;
    for (int i = 0; i < ncheck; ++i) nsplit += li(o.npoci, check[i]) <= 0;
    if (8 * nsplit > cap) return {OctantQuery::children_full, q.nleaf, 8 * nsplit};
    int nchild = 0;
    for (int i = 0; i < ncheck; ++i) {
      const int c = check[i];
      if (li(o.npoci, c) > 0) {
        leaves[q.nleaf++] = c;
      } else {
        for (int k = 1; k <= 8; ++k) children[nchild++] = li(k, c);
      }
    }
    ncheck = 0;
    for (int i = 0; i < nchild; ++i) {
      const int c = children[i];
      if (li(o.npoci, c) == 0) continue;
      if (ro(1, c) <= vmaxs[0] && vmins[0] <= ro(2, c) && ro(3, c) <= vmaxs[1] &&
          vmins[1] <= ro(4, c) && ro(5, c) <= vmaxs[2] && vmins[2] <= ro(6, c))
        check[ncheck++] = c;
    }
  }
  return q;
}

void octant_query_report(const OctantQuery& q) {
  const char* list = q.status == OctantQuery::leaves_full ? "mhelp" : "mochk";
  print(std::string(" please increase ") + list + " in sub closp30,");
  print(" needed at least:" + ff::I(q.needed, 10));
}

void build_point_octree(DravikOctree& oct, int npoin, const double* coord, const int* lpoib,
                        int& ierro, bool loud) {
  const int n = npoin > 0 ? npoin : 0;
  const std::size_t size = 3 * static_cast<std::size_t>(n);
  run_entry([&] {
    WorkLease<UnitBoxCopy> unit(size);
    for (std::size_t i = 0; i < size; ++i) unit[i] = coord[i];
    const int three = 3;
    scacof(&three, &n, unit.data(), oct.comin, &oct.cosca);
    if (loud) {
      ocpoprback(&three, &oct.npoci, &oct.npocr, &oct.mocta, &n, &oct.nocta, &n, oct.locta,
                 oct.loctp, lpoib, unit.data(), oct.rocta, oct.comin, &oct.cosca, &ierro);
      return;
    }
    const OctantArrays o{oct.npoci, oct.npocr, oct.locta, oct.rocta};
    ierro = try_point_octree(o, oct.mocta, oct.nocta, n, lpoib, unit.data(), three);
    if (ierro == 0) record_leaves(oct.npoci, oct.nocta, oct.locta, n, oct.loctp);
  });
}

}  // namespace dravik::detail

namespace {

// The points of the leaves whose box meets [vmins, vmaxs], those stamped with mark in pmark
// (when given) left out.
void close_points(int npoci, int npocr, int mclop, int& nclop, int* lclop, const int* locta,
                  const double* rocta, const double* vmins, const double* vmaxs, int& ierro,
                  int iprin, const int* pmark, int mark) {
  nclop = 0;
  ierro = 0;
  const OctantView o{npoci, npocr, locta, rocta};
  auto li = dravik::table(locta, npoci);
  if (li(npoci, 1) == 0) return;
  dravik::WorkLease<CloseCheck> check(kCloseLists);
  dravik::WorkLease<CloseChildren> children(kCloseLists);
  dravik::WorkLease<CloseLeaves> leaves(kCloseLists);
  const OctantQuery q = dravik::detail::octant_box_leaves(
      o, vmins, vmaxs, kCloseLists, check.data(), children.data(), leaves.data());
  if (q.status != OctantQuery::ok) {
    if (iprin == 1) dravik::detail::octant_query_report(q);
    ierro = 1;
    return;
  }
  auto out = dravik::vec(lclop, mclop);
  int n = 0;
  for (int i = 0; i < q.nleaf; ++i) {
    const int c = leaves[i], count = li(npoci, c);
    if (n + count > mclop) {
      if (iprin == 1) {
        print(" please increase mclop in sub closp30,");
        print(" needed at least: " + ff::I(n + count, 10) + " current: " + ff::I(mclop, 10));
      }
      nclop = n;
      ierro = 1;
      return;
    }
    for (int s = 1; s <= count; ++s) {
      const int p = li(s, c);
      if (pmark == nullptr || pmark[p - 1] != mark) out(++n) = p;
    }
  }
  nclop = n;
}

}  // namespace

extern "C" {

void ocpnw3an(const int* ndimn, const int* npoci, const int* npocr, const int* mocta,
              const int* /*mpoin*/, int* nocta, const int* npoin, const int* ipoin, int* locta,
              const double* coord, double* rocta, int* ierro) {
  if (*npoci - 3 > dravik::detail::kOctantMaxLeaf) {
    say(" error in ocpnw3an:").write();
    (say(" please increase mpolo, needed: ") << *npoci - 3).write();
    say(" ==> stopped").write();
    std::fflush(stdout);
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  const OctantArrays o{*npoci, *npocr, locta, rocta};
  *ierro = 0;
  if (dravik::detail::octant_insert(o, *mocta, *nocta, coord, *ndimn, *ipoin) ==
      OctantInsert::stored)
    return;
  report_insert_failure(*nocta, *ipoin, *npoin, coord, *ndimn);
  *ierro = 1;
}

void ocpoprback(const int* ndimn, const int* npoci, const int* npocr, const int* mocta,
                const int* mpoin, int* nocta, const int* npoin, int* locta, int* loctp,
                const int* lpoib, const double* coord, double* rocta, const double* comin,
                const double* cosca, int* ierro) {
  *ierro = 0;
  if (*mocta < 1) {
    report_capacity(0, *npoin, *mocta);
    *ierro = 1;
    return;
  }
  const OctantArrays o{*npoci, *npocr, locta, rocta};
  const double unit_box[6] = {0, 1, 0, 1, 0, 1};
  dravik::detail::octant_reset(o, unit_box, 6);
  *nocta = 1;
  const int ld = *ndimn;
  for (int ip = 1; ip <= *npoin; ++ip) {
    if (lpoib[ip - 1] == 0) continue;
    if (*nocta > *mocta - 2 * ld || *ierro == 1) {
      *ierro = 1;
      report_capacity(ip, *npoin, *mocta);
      return;
    }
    ocpnw3an(ndimn, npoci, npocr, mocta, mpoin, nocta, npoin, &ip, locta, coord, rocta, ierro);
    if (*ierro == 1) {
      double p[3];
      octree_point(coord, ld, ip, p);
      (say(" location of point: ") << ip << " in physical space= " << *cosca * p[0] + comin[0]
                                   << *cosca * p[1] + comin[1] << *cosca * p[2] + comin[2])
          .write();
    }
  }
  record_leaves(*npoci, *nocta, locta, *npoin, loctp);
}

void closp30(const int* /*ndimn*/, const int* npoci, const int* npocr, const int* mclop, int* nclop,
             const int* /*nocta*/, int* lclop, const int* locta, const double* rocta,
             const double* vmins, const double* vmaxs, int* ierro, const int* iprin) {
  close_points(*npoci, *npocr, *mclop, *nclop, lclop, locta, rocta, vmins, vmaxs, *ierro, *iprin,
               nullptr, 0);
}

void closp30mrk(const int* /*ndimn*/, const int* npoci, const int* npocr, const int* mclop,
                int* nclop, const int* /*nocta*/, int* lclop, const int* locta, const double* rocta,
                const double* vmins, const double* vmaxs, const int* mark, const int* pmark,
                int* ierro, const int* iprin) {
  close_points(*npoci, *npocr, *mclop, *nclop, lclop, locta, rocta, vmins, vmaxs, *ierro, *iprin,
               pmark, *mark);
}

}  // extern "C"
