#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/layers/layer_normals/layer_normals.h"
#include "core/kernel/services/topology/topology.h"

namespace {

using dravik::detail::say;

constexpr int kMaxSideSurfaces = 2000;
constexpr int kMaxBallFaces = 500;
constexpr int kCondSide[3][2] = {{2, 3}, {1, 3}, {1, 2}};
// Faces of one surface whose normals part by more than this (cos 30 degrees) bend along a line.
constexpr double kSameSurfaceBend = 0.86602540378444;
// Faces whose normals part by less than this (cos 0.8 degrees) lie in one plane.
constexpr double kOnePlane = 0.9999;

// One surface without layer around a point: its face most opposed to the normal.
struct SideSurface {
  int ref, face;
  double dot, m[3];
};
struct SideSurfaces : dravik::WorkUse<SideSurface> {
  static constexpr char name[] = "BLBDRY SURFACES";
};
struct BallFaces : dravik::WorkUse<int> {
  static constexpr char name[] = "BCNORM FACES";
};

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Whether the faces of surface ref among fasup(1..nfsup) lie in the plane of face f or of face
// g (unit normals rface), and those two planes bend sharply.
bool two_planes(const double* rface, int ref, int f, int g, int nfsup, const int* fasup,
                const int* lfasu) {
  const double* nf = rface + 3 * (f - 1);
  const double* ng = rface + 3 * (g - 1);
  if (dot3(nf, ng) >= kSameSurfaceBend) return false;
  for (int i = 0; i < nfsup; ++i) {
    const int h = fasup[i];
    if (lfasu[h - 1] != ref) continue;
    const double* nh = rface + 3 * (h - 1);
    if (dot3(nh, nf) < kOnePlane && dot3(nh, ng) < kOnePlane) return false;
  }
  return true;
}

// A vertex of a line of the boundary (a line point, or a corner or end point of lines).
bool line_vertex(const dravik::detail::BoundaryKinds& k, int v) {
  if (k.lpoib == nullptr || k.bconi == nullptr) return false;
  const int ib = k.lpoib[v - 1];
  if (ib < 1) return false;
  const int kind = k.bconi[k.nconi * (ib - 1) + 3];
  return kind == 1 || kind == 0 || kind == -2;
}

}  // namespace

namespace dravik::detail {

void side_surface_condition(int nnode, const double* coord, const int* bface_, const int* fsufa_,
                            const int* lfasu, const int* blref, int p, int in, int nfsup,
                            const int* fasup, int nlcob, double* blnor, int* blcob_,
                            const double* blsiz, const double* rface, int* ncors, int* ncorl,
                            bool trace, const BoundaryKinds& kinds) {
  const auto bface = dravik::table(bface_, nnode);
  const auto fsufa = dravik::table(fsufa_, nnode);
  const auto blcob = dravik::table(blcob_, nlcob);
  double* n = blnor + 3 * (in - 1);
  blcob(1, in) = 0;
  if (nfsup <= 0) return;

  dravik::WorkLease<SideSurfaces> list(nfsup);
  int nlist = 0;
  auto find = [&](int ref) {
    for (int i = 0; i < nlist; ++i)
      if (list[i].ref == ref) return i;
    return -1;
  };
  for (int i = 0; i < nfsup; ++i) {
    const int f = fasup[i], ref = lfasu[f - 1];
    if (blref[ref - 1] == 1) continue;
    const double* m = rface + 3 * (f - 1);
    const double d = dot3(m, n);
    const int at = find(ref);
    if (at >= 0) {
      if (d <= list[at].dot) list[at] = {ref, f, d, {m[0], m[1], m[2]}};
    } else if (d < dravik::detail::kSideSurfaceLean || blref[ref - 1] == -1) {
      if (nlist == kMaxSideSurfaces) {
        say("  ## ERROR : BLBDRY: INCREASE MREF ").write();
        (say("  RE-COMPILATION NEEDED ") << kMaxSideSurfaces).write();
        dravik::raise_exit(DRAVIK_EXIT_BUFFER);
      }
      list[nlist++] = {ref, f, d, {m[0], m[1], m[2]}};
    }
  }
  if (nlist == 0) return;

  for (int i = 0; i < nfsup; ++i) {
    const int f = fasup[i], ref = lfasu[f - 1];
    if (blref[ref - 1] == 1 || find(ref) < 0) continue;
    for (int k = 1; k <= 3; ++k) {
      const int g = fsufa(k, f);
      if (g <= 0 || blref[lfasu[g - 1] - 1] == 1) continue;
      const int a = bface(kCondSide[k - 1][0], f), b = bface(kCondSide[k - 1][1], f);
      if (a != p && b != p) continue;
      const int q = a == p ? b : a;
      // Two planes of one surface meet along a line too (the sides of a box under one
      // reference): the point grows along it, as between two surfaces. Round p the surface is
      // those two planes and nothing else: the facets of a coarse curved surface bend as much,
      // and their edges are no line to grow along.
      const bool line = lfasu[g - 1] != ref ? nlist >= 2
                                            : line_vertex(kinds, q) &&
                                                  two_planes(rface, ref, f, g, nfsup, fasup, lfasu);
      if (!line) continue;
      const double* xp = coord + 3 * (p - 1);
      const double* xq = coord + 3 * (q - 1);
      double e[3] = {xq[0] - xp[0], xq[1] - xp[1], xq[2] - xp[2]};
      const double l = std::sqrt(dot3(e, e));
      if (!(l > 0)) {
        say("  ## ERROR: BLBDRY: A CORRECTION FAILED ").write();
        (say("  POINT ") << p << " NORMAL " << n[0] << n[1] << n[2]).write();
        dravik::raise_exit(DRAVIK_EXIT_ERROR);
      }
      for (double& c : e) c /= l;
      // The ridge edge that leaves p away from the normal is no extrusion direction.
      if (dot3(e, n) <= 0) continue;
      for (int c = 0; c < 3; ++c) n[c] = e[c];
      blcob(1, in) = 1;
      blcob(3, in) = f;
      blcob(4, in) = g;
      if (trace)
        std::printf("%s%s%s%s%s%s%s\n", "   blbdry : ip ", dravik::ffmt::I(p, 10).c_str(),
                    "  projection on line ", dravik::ffmt::I(p, 10).c_str(),
                    dravik::ffmt::I(q, 10).c_str(), " bl-size ",
                    dravik::ffmt::F(blsiz[in - 1], 12, 8).c_str());
      ++*ncorl;
      return;
    }
  }
  if (nlist == 1) {
    const SideSurface& s = list[0];
    double t[3] = {n[0] - s.dot * s.m[0], n[1] - s.dot * s.m[1], n[2] - s.dot * s.m[2]};
    const double l = std::sqrt(dot3(t, t));
    // A normal along the side surface's own normal has no direction left in that surface.
    if (!(l > 1e-12)) {
      say("  ## ERROR: BLBDRY: CREATING A NULL NORMAL ").write();
      (say("  IP ") << p).write();
      dravik::raise_exit(DRAVIK_EXIT_ERROR);
    }
    for (int c = 0; c < 3; ++c) n[c] = t[c] / l;
    blcob(1, in) = 2;
    blcob(3, in) = s.face;
    ++*ncors;
  }
}

}  // namespace dravik::detail

extern "C" {

void blbdry(const int*, const int* nnode, const int*, const int*, const double* coord,
            const int* bface, const int* fsufa, const int* lfasu, const int*, const int* blref,
            const int* ip, const int* inor, const int* nfsup, const int* fasup, const int*,
            const int*, const int* nlcob, const int*, const int*, const int*, double* blnor,
            int* blcob, const int*, const double* blsiz, const double* rface, int* ncors,
            int* ncorl, int* ierro) {
  *ierro = 0;
  dravik::detail::side_surface_condition(*nnode, coord, bface, fsufa, lfasu, blref, *ip, *inor,
                                         *nfsup, fasup, *nlcob, blnor, blcob, blsiz, rface, ncors,
                                         ncorl, true);
}

void bcnorm(const int* ndimn, const int* nnode, const int*, const int* npoin, const int* nface,
            const int*, const double* coord, const int* bface_, const int* lfasu, const int* fsufa,
            const int* lpoib, const int* fbase, const int*, int*, int* fmark, int* mark, const int*,
            const int*, const int* ledge, const int* esufa_, const int* mldat, const int* nlcob,
            const int* nplay, const int*, const int* nlnor, const int* bldat_, const int* blprv,
            double* blnor, int* blcob, const double* blsiz, const double*, const double* rface,
            const int* nsurf, const int* blref) {
  const auto bldat = dravik::table(bldat_, *mldat);
  const auto esufa = dravik::table(esufa_, *nnode);
  say("  ").write();
  say("  Applying normals boundary conditions ").write();
  int ncors = 0, ncorl = 0;
  dravik::WorkLease<BallFaces> fasup(2 * kMaxBallFaces);
  int* ilsup = fasup.data() + kMaxBallFaces;
  const int mfsup = kMaxBallFaces;

  for (int ib = 1; ib <= *nplay; ++ib) {
    int p = bldat(1, ib);
    int germ = fbase[lpoib[p - 1] - 1], nfsup = 0, ierro = 0;
    ballfr(nnode, npoin, nface, bface_, fsufa, fmark, mark, &p, &germ, &mfsup, &nfsup, fasup.data(),
           ilsup, &ierro);
    if (ierro != 0) {
      say("  ## ERROR: BCNORM: BALLFR FAILS ").write();
      (say("  FOR POINT ") << p).write();
      dravik::raise_exit(nfsup >= mfsup ? DRAVIK_EXIT_BUFFER : DRAVIK_EXIT_TOPOLOGY);
    }
    const int type = bldat(2, ib);
    bool constrained = type == 2 || type == 3;
    for (int i = 0; i < nfsup && !constrained; ++i)
      for (int k = 1; k <= 3; ++k) {
        const int ie = esufa(k, fasup[i]);
        if (ie > 0 && ledge[ie - 1] == 3) constrained = true;
      }
    if (!constrained) continue;
    for (int n = 1; n <= bldat(3, ib); ++n) {
      int inor = bldat(3 + n, ib);
      if (inor <= 0) continue;  // a normal whose point was never made
      std::fill(blcob + *nlcob * (inor - 1), blcob + *nlcob * inor, 0);
      int err = 0;
      blbdry(ndimn, nnode, npoin, nface, coord, bface_, fsufa, lfasu, nsurf, blref, &p, &inor,
             &nfsup, fasup.data(), ilsup, mldat, nlcob, nplay, nlnor, bldat_, blnor, blcob, blprv,
             blsiz, rface, &ncors, &ncorl, &err);
    }
  }
  (dravik::ffmt::List() << ncors << " Normals projected on surfaces ").write();
  (dravik::ffmt::List() << ncorl << " Normals projected on ridges   ").write();
}

}  // extern "C"
