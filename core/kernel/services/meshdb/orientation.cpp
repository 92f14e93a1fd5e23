#include <cmath>
#include <utility>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/base/highorder/face_nodes.h"
#include "core/kernel/base/highorder/triangle_orderings.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/mesh/hash_ridges.h"

namespace {

using dravik::detail::say;

// Triangle edge i (opposite vertex i) runs from local vertex tri_edge[i][0] to tri_edge[i][1].
constexpr int tri_edge[3][2] = {{2, 3}, {3, 1}, {1, 2}};

[[noreturn]] void invalid_base(const char* who, const dravik::Table<int, 4>& bf,
                               const dravik::Table<int, 4>& fs, int nface, int ifa, int ifoi) {
  (say("  ## ERROR: ") << who << ": INVALID DATA BASE ").write();
  for (int f : {ifa, ifoi}) {
    auto face = say("  FACE ") << f << "=";
    auto vois = say("  VOIS ") << f << "=";
    // A link beyond the faces is shown by its number alone.
    if (f >= 1 && f <= nface) {
      face << bf(1, f) << bf(2, f) << bf(3, f);
      vois << fs(1, f) << fs(2, f) << fs(3, f);
    }
    face.write();
    vois.write();
  }
  dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

[[noreturn]] void stack_full(const char* who, int mstack) {
  (say("  ## ERROR: ") << who << ": INCREASE MSTACK " << mstack).write();
  say("  RE-COMPILAITON NEEDED ").write();
  dravik::raise_exit(DRAVIK_EXIT_MEMORY);
}

// Walks the sheet of boundary faces of `germ` across positive face links and turns every face
// that disagrees with the face it is reached from; returns the number turned. The policy says
// which faces are reached already (reached / reach), which edges may be crossed
// (crossable(is1, is2)) and what else follows a face turned at its local edge j (on_flip).
template <class Reached, class Reach, class Crossable, class OnFlip>
int orient_sheet(const char* who, int nface, int* bface, int* fsufa, int germ, int mstack,
                 int* stack, Reached reached, Reach reach, Crossable crossable, OnFlip on_flip) {
  auto bf = dravik::table<4>(bface);
  auto fs = dravik::table<4>(fsufa);
  auto st = dravik::vec(stack);
  bool reported = false;
  if (mstack < 1) stack_full(who, mstack);
  int norie = 0, top = 1;
  st(1) = germ;
  reach(germ);
  while (top > 0) {
    const int ifa = st(top--);
    for (int i = 1; i <= 3; ++i) {
      const int is1 = bf(tri_edge[i - 1][0], ifa), is2 = bf(tri_edge[i - 1][1], ifa);
      const int ifoi = fs(i, ifa);
      if (ifoi < 1 || !crossable(is1, is2)) continue;
      if (ifoi > nface) invalid_base(who, bf, fs, nface, ifa, ifoi);
      int j = 0;
      for (int l = 1; l <= 3 && !j; ++l)
        if (fs(l, ifoi) == ifa) j = l;
      if (!j) invalid_base(who, bf, fs, nface, ifa, ifoi);
      const int p = tri_edge[j - 1][0], q = tri_edge[j - 1][1];
      const int ip1 = bf(p, ifoi), ip2 = bf(q, ifoi);
      if (is1 == ip1 && is2 == ip2) {
        if (reached(ifoi)) {
          // Reached before from another side: flipping it now would undo that side.
          if (!reported) say("  ## ERROR: THE SURFACE IS NOT ORIENTABLE ").write();
          reported = true;
          continue;
        }
        std::swap(bf(p, ifoi), bf(q, ifoi));
        std::swap(fs(p, ifoi), fs(q, ifoi));
        on_flip(ifoi, j);
        ++norie;
      } else if (!(is1 == ip2 && is2 == ip1)) {
        invalid_base(who, bf, fs, nface, ifa, ifoi);
      }
      if (!reached(ifoi)) {
        reach(ifoi);
        if (top >= mstack) stack_full(who, mstack);
        st(++top) = ifoi;
      }
    }
  }
  return norie;
}

// Finds every sheet of boundary faces from its first qualifying face, numbers it in lfdom with
// orient(germ, number) and counts the faces turned.
template <class Orient>
void number_sheets(const int* nface, const int* bface, const int* lfasu, const int* nsurf,
                   const int* tagsrf, const int* mcomp, int* ncomp, int* ccomp, int* lfdom,
                   int* norit, int* ierro, Orient orient) {
  auto bf = dravik::table<4>(bface);
  auto cc = dravik::table<2>(ccomp);
  const int nf = *nface, ns = *nsurf;
  *ierro = 0;
  *ncomp = 0;
  *norit = 0;
  for (int f = 0; f < nf; ++f) lfdom[f] = 0;
  auto qualifies = [&](int f) {
    if (!dravik::kernel::is_live_face(bf, f) || lfdom[f - 1] != 0) return false;
    if (ns < 1) return true;
    const int r = lfasu[f - 1];
    return r < 1 || r > ns || tagsrf[r - 1] == 1;
  };
  // Faces before the last germ never qualify again (their lfdom only grows), so the scan
  // goes on from there: the same germs as a rescan from face 1, in linear time.
  int germ = 1;
  for (;;) {
    while (germ <= nf && !qualifies(germ)) ++germ;
    if (germ > nf) break;
    ++*ncomp;
    if (*ncomp <= *mcomp) {
      cc(1, *ncomp) = *ncomp;
      cc(2, *ncomp) = germ;
    } else if (*ierro == 0) {
      (say("  ## ERROR: CHKDOMORIE: INCREASE MCOMP ") << *mcomp).write();
      say("  INCOMPLETE LIST OF SUBDOMAIN  ").write();
      *ierro = 1;
    }
    const int norie = orient(germ, *ncomp);
    *norit += norie;
    if (norie > 0) (say("  sub-domain ") << *ncomp << " wrong oriented " << norie).write();
  }
}

}  // namespace

extern "C" {

void chkvoltet(const int* /*ndimn*/, const int* /*nnode*/, const int* /*npoin*/,
               const double* coord, const int* intmat, double* volel, int* iroff) {
  if (intmat[0] < 1) {
    *volel = 0;
    *iroff = 0;
    return;
  }
  auto xyz = dravik::table<3>(coord);
  const double* p1 = xyz.col(intmat[0]);
  const double *p2 = xyz.col(intmat[1]), *p3 = xyz.col(intmat[2]), *p4 = xyz.col(intmat[3]);
  const double ax = p2[0] - p1[0], ay = p2[1] - p1[1], az = p2[2] - p1[2];
  const double bx = p3[0] - p1[0], by = p3[1] - p1[1], bz = p3[2] - p1[2];
  const double cx = p4[0] - p1[0], cy = p4[1] - p1[1], cz = p4[2] - p1[2];
  const double v = (ay * bz - az * by) * cx + (az * bx - ax * bz) * cy + (ax * by - ay * bx) * cz;
  // Bound on the rounding error of the triple product: below it the sign means nothing.
  const double bound = std::fabs(cx) * (std::fabs(az * by) + std::fabs(ay * bz)) +
                       std::fabs(cy) * (std::fabs(az * bx) + std::fabs(ax * bz)) +
                       std::fabs(cz) * (std::fabs(ax * by) + std::fabs(ay * bx));
  *volel = v;
  *iroff = 1.4000000000000022e-15 * bound > std::fabs(v) ? 1 : 0;
}

void chktetori(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
               const double* coord, int* intmat, double* velem, const int* doori, int* norie,
               int* nneg) {
  auto im = dravik::table<4>(intmat);
  *norie = 0;
  *nneg = 0;
  for (int ie = 1; ie <= *nelem; ++ie) {
    double volel = 0;
    int iroff = 0;
    chkvoltet(ndimn, nnode, npoin, coord, im.col(ie), &volel, &iroff);
    if (volel <= 0 && iroff == 0) {
      ++*nneg;
      if (*doori == 1) {
        std::swap(im(3, ie), im(4, ie));
        ++*norie;
      }
    }
    velem[ie - 1] = std::fabs(volel);
  }
}

void chkfaorien(const int* /*ndimn*/, const int* /*nnode*/, const int* nface, int* bface,
                int* fsufa, const int* /*lfasu*/, const int* ifage, const int* mark, int* fmark,
                const int* mstack, int* stack, int* norie) {
  *norie = 0;
  const int nf = *nface, germ = *ifage, mk = *mark;
  if (germ < 1 || germ > nf) {
    (say("  ## ERROR: CHKFAORIEN: INVALID FACE GERM ") << germ << nf).write();
    return;
  }
  auto fm = dravik::vec(fmark);
  *norie = orient_sheet(
      "CHKFAORIEN", nf, bface, fsufa, germ, *mstack, stack, [&](int f) { return fm(f) == mk; },
      [&](int f) { fm(f) = mk; }, [](int, int) { return true; }, [](int, int) {});
}

void chkfaorienho(int64_t* izor, const int* /*ndimn*/, const int* deg, const int* /*nnode*/,
                  const int* nface, int* bface, int* fsufa, const int* /*lfasu*/, const int* ifage,
                  const int* nnodh, int* bfaho, const int* idom, int* lfdom, const int* mstack,
                  int* stack, int* norie) {
  *norie = 0;
  const int germ = *ifage, dom = *idom, k = *deg, nh = *nnodh;
  if (germ < 1 || germ > *nface) {
    (say("  ## ERROR: CHKFAORIENHO: INVALID FACE GERM ") << germ).write();
    return;
  }
  // The nodes of a turned face are moved within its column: the column must hold them all.
  using dravik::highorder::kMaxTriangleDegree;
  using dravik::highorder::triangle_nodes;
  if (k >= 2 && (k > kMaxTriangleDegree || nh < triangle_nodes(k) - 3)) {
    (say("  ## ERROR: CHKFAORIENHO: INVALID DEGREE ") << k << nh).write();
    return;
  }
  auto ld = dravik::vec(lfdom);
  auto ho = dravik::table(bfaho, nh);
  *norie = orient_sheet(
      "CHKFAORIENHO", *nface, bface, fsufa, germ, *mstack, stack, [&](int f) { return ld(f) != 0; },
      [&](int f) { ld(f) = dom; },
      [&](int a, int b) {
        int lo = a < b ? a : b, hi = a < b ? b : a, fnd = 0, typ = 0;
        glofndhashefr(izor, &lo, &hi, &fnd, &typ);
        return !(fnd && typ == 2);
      },
      [&](int f, int j) {
        if (k < 2) return;
        // Corners p and q (the ends of edge j) were exchanged: swap their weights.
        int old[dravik::highorder::kMaxTriangleNodes];
        for (int n = 1; n <= triangle_nodes(k) - 3; ++n) old[n - 1] = ho(n, f);
        int src[3] = {0, 1, 2};
        src[tri_edge[j - 1][0] - 1] = tri_edge[j - 1][1] - 1;
        src[tri_edge[j - 1][1] - 1] = tri_edge[j - 1][0] - 1;
        dravik::detail::move_triangle_nodes(k, src, ho.col(f), old);
      });
}

void chkdomorie(const int64_t* /*izor*/, const int* ndimn, const int* nnode, const int* nface,
                int* bface, int* fsufa, const int* lfasu, const int* /*mark*/, int* /*fmark*/,
                const int* mstack, int* stack, const int* nsurf, const int* tagsrf,
                const int* mcomp, int* ncomp, int* ccomp, int* lfdom, int* norit, int* ierro) {
  number_sheets(nface, bface, lfasu, nsurf, tagsrf, mcomp, ncomp, ccomp, lfdom, norit, ierro,
                [&](int germ, int comp) {
                  int norie = 0;
                  chkfaorien(ndimn, nnode, nface, bface, fsufa, lfasu, &germ, &comp, lfdom, mstack,
                             stack, &norie);
                  return norie;
                });
}

void chkdomorieho(int64_t* izor, const int* ndimn, const int* deg, const int* nnode,
                  const int* nface, int* bface, int* fsufa, const int* lfasu, const int* /*mark*/,
                  int* /*fmark*/, const int* mstack, int* stack, const int* nsurf,
                  const int* tagsrf, const int* nnodh, int* bfaho, const int* mcomp, int* ncomp,
                  int* ccomp, int* lfdom, int* norit, int* ierro) {
  number_sheets(nface, bface, lfasu, nsurf, tagsrf, mcomp, ncomp, ccomp, lfdom, norit, ierro,
                [&](int germ, int comp) {
                  int norie = 0;
                  chkfaorienho(izor, ndimn, deg, nnode, nface, bface, fsufa, lfasu, &germ, nnodh,
                               bfaho, &comp, lfdom, mstack, stack, &norie);
                  return norie;
                });
}

}  // extern "C"
