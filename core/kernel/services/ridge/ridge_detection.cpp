#include "core/kernel/services/ridge/ridge_detection.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/quality/volume.h"
#include "core/mesh/hash_ridges.h"

namespace {

using dravik::detail::say;
using dravik::kernel::tri_lnoed;

constexpr double kPi = 3.14159265358979;  // the angle scale the tolerances were set with
constexpr int kLinePoint = 1;
constexpr int kSurfacePoint = 2;
constexpr int kRidge = 1;

using Ints = dravik::DynTable<const int>;

struct Surface {
  int ndimn, nface, nsurf;
  const double *coord, *rface;
  Ints bf, fs;
  const int *lfasu, *tagsrf;

  // Faces of untagged surfaces (references outside 1..nsurf included) are not examined.
  bool selected(int f) const {
    if (bf(1, f) <= 0) return false;
    if (nsurf < 1) return true;
    const int r = lfasu[f - 1];
    return r >= 1 && r <= nsurf && tagsrf[r - 1] > 0;
  }

  // Dihedral angle, in degrees, across the edge that face g shares with f, k being the local
  // vertex of g off that edge: 180 - alpha when g folds behind the plane of f, 180 + alpha when
  // it folds in front, alpha the angle between the two outward normals.
  double dihedral(int f, int g, int k) const {
    const int tet[4] = {bf(1, f), bf(3, f), bf(2, f), bf(k, g)};
    const int nnode = 4, one = 1, idiag = 0;
    int iroff = 0;
    double s = 0;
    voltetloc(&ndimn, &nnode, &one, &one, &one, &one, tet, coord, &s, &idiag, &iroff);
    const double* nf = rface + 3 * static_cast<std::ptrdiff_t>(f - 1);
    const double* ng = rface + 3 * static_cast<std::ptrdiff_t>(g - 1);
    const double d = std::clamp(nf[0] * ng[0] + nf[1] * ng[1] + nf[2] * ng[2], -1.0, 1.0);
    const double alpha = std::acos(d) * 180.0 / kPi;
    return s >= 0 ? 180.0 - alpha : 180.0 + alpha;
  }
};

bool is_ridge(double theta, double angtol) { return theta <= angtol || theta >= 360.0 - angtol; }

[[noreturn]] void wrong_link(const Surface& s, int f, int g) {
  (say("  ## ERROR: ADDRIDGE: WRONG LINKK TO FACE ") << f).write();
  for (const int h : {f, g}) {
    (say(" FACE ") << h << " = " << s.bf(1, h) << s.bf(2, h) << s.bf(3, h)).write();
    (say(" VOIS ") << h << " = " << s.fs(1, h) << s.fs(2, h) << s.fs(3, h)).write();
  }
  dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

// fn(f, g, p, q, theta) for each manifold face pair, once from its selected lower face; p < q
// are the shared vertices.
template <class Fn>
void for_each_face_pair(const Surface& s, Fn&& fn) {
  for (int f = 1; f <= s.nface; ++f) {
    if (!s.selected(f)) continue;
    for (int j = 1; j <= 3; ++j) {
      const int g = s.fs(j, f);
      if (g <= 0 || g < f) continue;
      int k = 0;
      for (int i = 1; i <= 3 && k == 0; ++i)
        if (s.fs(i, g) == f) k = i;
      if (k == 0) wrong_link(s, f, g);
      const int a = s.bf(tri_lnoed[j - 1][0], f), b = s.bf(tri_lnoed[j - 1][1], f);
      fn(std::min(a, b), std::max(a, b), s.dihedral(f, g, k));
    }
  }
}

void print_kept(int nridg, int typed) {
  (say(" nridge ") << nridg << "  KEPT AMONG " << typed).write();
}

}  // namespace

namespace dravik::detail {

void record_line_end(int* col, int iref) {
  int& count = col[1];
  int& kind = col[3];
  int& ref = col[4];
  if (kind == kSurfacePoint) {
    count = 1;
    kind = kLinePoint;
    ref = iref;
  } else if (kind == kLinePoint) {
    ++count;
    if (ref != iref || count > 2) kind = 0;
  }
}

void for_each_ridge_edge(int ndimn, int nnode, int nface, int nsurf, const double* coord,
                         const int* bface, const int* fsufa, const int* lfasu, const double* rface,
                         const int* tagsrf, double angtol,
                         const std::function<void(int, int)>& fn) {
  if (nface < 1) return;
  const Surface s{
      ndimn, nface, nsurf, coord, rface, dravik::table(bface, nnode), dravik::table(fsufa, nnode),
      lfasu, tagsrf};
  for_each_face_pair(s, [&](int p, int q, double theta) {
    if (is_ridge(theta, angtol)) fn(p, q);
  });
}

}  // namespace dravik::detail

extern "C" {

void kr_edgbconi(const int* nconi, const int* npoin, const int* mboun, int* nboun, const int* is1,
                 const int* iref, int* lpoib, int* bconi, int* ierro) {
  const int v = *is1;
  *ierro = 1;
  if (v < 1 || v > *npoin) return;
  const auto bc = dravik::table(bconi, *nconi);
  if (lpoib[v - 1] > 0) {
    *ierro = 0;
    dravik::detail::record_line_end(bc.col(lpoib[v - 1]), *iref);
    return;
  }
  if (*nboun >= *mboun) return;
  const int ib = ++*nboun;
  for (int j = 1; j <= *nconi; ++j) bc(j, ib) = 0;
  bc(1, ib) = v;
  bc(2, ib) = 1;
  bc(4, ib) = kLinePoint;
  bc(5, ib) = *iref;
  lpoib[v - 1] = ib;
  *ierro = 0;
}

void kr_addridge(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                 const int* mboun, int* nboun, const int* npoin, const int* nface, const int* nsurf,
                 const double* coord, int* lpoib, int* bconi, const int* bface, const int* fsufa,
                 const int* lfasu, const double* rface, const int* tagsrf, int* nridg,
                 const double* angtol) {
  *nridg = 0;
  dravik::detail::for_each_ridge_edge(
      *ndimn, *nnode, *nface, *nsurf, coord, bface, fsufa, lfasu, rface, tagsrf, *angtol,
      [&](int p, int q) {
        int edge[4] = {p, q, kRidge, 0}, ierro = 0;
        glovaddhashefr(izor, edge, &ierro);
        // Only an edge the hash took is counted at its ends.
        if (ierro != 0) return;
        ++*nridg;
        const int iref = 0;
        kr_edgbconi(nconi, npoin, mboun, nboun, &p, &iref, lpoib, bconi, &ierro);
        kr_edgbconi(nconi, npoin, mboun, nboun, &q, &iref, lpoib, bconi, &ierro);
      });
}

void kr_hshridge(int64_t* izor, int64_t* ihsh, const int* ndimn, const int* nnode,
                 const int* /*nconi*/, const int* /*mboun*/, const int* /*nboun*/,
                 const int* /*npoin*/, const int* nface, const int* nsurf, const double* coord,
                 const int* /*lpoib*/, const int* /*bconi*/, const int* bface, const int* fsufa,
                 const int* lfasu, const double* rface, const int* tagsrf, const int* nedge,
                 const int* inpoed, int* ledge, int* nridg, const double* angtol) {
  *nridg = 0;
  int size = *nface;
  uti_inihashefr(ihsh, &size, &size);
  const Surface s{*ndimn,
                  *nface,
                  *nsurf,
                  coord,
                  rface,
                  dravik::table(bface, *nnode),
                  dravik::table(fsufa, *nnode),
                  lfasu,
                  tagsrf};
  int typed = 0;
  auto keep = [&](int p, int q) {
    int typ = kRidge, ierro = 0;
    uti_addhashefr(ihsh, &p, &q, &typ, &ierro);
  };
  for_each_face_pair(s, [&](int p, int q, double theta) {
    int fnd = 0, typ = 0;
    glofndhashefr(izor, &p, &q, &fnd, &typ);
    if (typ == 0) return;
    ++typed;
    if (!is_ridge(theta, *angtol)) return;
    ++*nridg;
    keep(p, q);
  });
  print_kept(*nridg, typed);

  const int ne = *nedge;
  if (ne >= 1) {
    const dravik::Table<const int, 4> ed{inpoed};
    for (int e = 1; e <= ne; ++e) ledge[e - 1] = 0;
    // A link that names no edge of the array ends the line like a cut.
    auto next = [&](int l) { return l >= 1 && l <= ne ? l : 0; };
    for (int e = 1; e <= ne; ++e) {
      if (ledge[e - 1] == 1) continue;
      int p = std::min(ed(1, e), ed(2, e)), q = std::max(ed(1, e), ed(2, e)), fnd = 0, typ = 0;
      uti_fndhashefr(ihsh, &p, &q, &fnd, &typ);
      if (fnd == 0) continue;
      int from = 0, w = e;
      while (w != 0 && ledge[w - 1] != 1) {
        ++*nridg;
        ledge[w - 1] = 1;
        keep(std::min(ed(1, w), ed(2, w)), std::max(ed(1, w), ed(2, w)));
        int to;
        if (from == 0)
          to = ed(3, w) > 0 ? ed(3, w) : ed(4, w);
        else
          to = ed(3, w) == from ? ed(4, w) : ed(3, w);
        from = w;
        w = next(to);
      }
    }
  }
  // A diagnostic: reported twice, and no pause for a key.
  print_kept(*nridg, typed);
}

}  // extern "C"
