#include "core/kernel/surface/operators/geometry_normals.h"

#include <cmath>

#include "core/foundation/exit.h"
#include "core/foundation/result_memo.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/base/common/status.h"
#include "core/kernel/services/mesh_walks/point_location.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/surface/operators/surface_detail.h"
#include "core/kernel/surface/surrogate/patch_evaluation.h"
#include "core/kernel/surface/surrogate/projection/projection.h"

namespace dravik::detail {
namespace {

using kernel::tri_lnoed;

// Face lists of the searches around a germ: small enough for any stack.
constexpr int kCornerBall = 1024;
constexpr int kGermBall = 2056;

// The three-line report of a triangle whose vertices are not all served.
void report_unset(const BoundaryRecords& w, int isurf, const int* tri, const bool* set, int nset) {
  (say(" ## fatal error ! ") << nset << " should stop").write();
  (say(" ** surface ") << isurf).write();
  (say(" ** bface ") << tri[0] << tri[1] << tri[2]).write();
  (say(" ** set    ") << int(set[0]) << int(set[1]) << int(set[2])).write();
  ffmt::List kinds = say(" ** lpoib  ");
  ffmt::List germs = say(" ** ipobb  ");
  for (int k = 0; k < 3; ++k) {
    const int ib = w.record(tri[k]);
    kinds << (ib >= 1 ? w.con(4, ib) : 0);
    germs << (ib >= 1 ? w.con(2, ib) : 0);
  }
  kinds.write();
  germs.write();
}

// The surface passes ask for the normals of the same vertices over and over (every candidate
// triangle around them): the inversion's normal, which depends on the point, the start weights
// and the patch alone, is kept for the last ones.
struct SurrogateKey {
  double x[3], w[3];
  CubicNet net;
};
struct SurrogateNormal {
  double n[3];
};
thread_local ResultMemo<SurrogateKey, SurrogateNormal, 8> surrogate_memo;

// The same holds for the location of such a vertex on each face around it.
struct LocationKey {
  double ndimn, x[3], v[3][3], n[3];
};
struct Weights {
  double bary[3];
};
thread_local ResultMemo<LocationKey, Weights> location_memo;

// The weights of x's location on face f (isinface2loc's). A location whose weights are all
// negative is not kept: the routine reports it, and so does every repeated call.
void face_weights(const BackSurface& b, const double* x, int f, double* bary) {
  LocationKey key;
  key.ndimn = b.ndimn;
  copy3(x, key.x);
  for (int k = 0; k < 3; ++k)
    copy3(b.coorb + 3 * static_cast<std::ptrdiff_t>(b.face(f)[k] - 1), key.v[k]);
  copy3(b.normal(f), key.n);
  if (const Weights* kept = location_memo.find(key)) {
    copy3(kept->bary, bary);
    return;
  }
  double dist = 0, coon[3];
  int ans = 0, icase = 0;
  bary[0] = bary[1] = bary[2] = 1.0 / 3;
  isinface2loc(&b.ndimn, &b.npoib, b.coorb, b.face(f), b.normal(f), x, &dist, bary, coon, &ans,
               &icase);
  if (bary[0] < 0 && bary[1] < 0 && bary[2] < 0) return;
  Weights w;
  copy3(bary, w.bary);
  location_memo.keep(key, w);
}

// The normal at position x seen from the faces fasup(1:nfsup) of surface isurf: the face best
// turned like norfa, to the hundredth with later faces winning ties (coarse), else strictly
// better than the best so far from -1. False when none is taken. The choice rests on the face
// normals alone, so only the chosen face is located on and projected on.
bool best_face_normal(const BackSurface& b, const double* x, int isurf, const double* norfa,
                      int nfsup, const int* fasup, bool coarse, double* nrm) {
  double dmax = coarse ? -1.1 : -1.0;
  int chosen = 0;
  for (int i = 0; i < nfsup; ++i) {
    const int f = fasup[i];
    if (f < 1 || b.lfasb[f - 1] != isurf) continue;
    const double dot = dot3(norfa, b.normal(f));
    if (coarse ? hundredths(dot) >= hundredths(dmax) : dot > dmax) {
      dmax = dot;
      chosen = f;
    }
  }
  if (chosen == 0) return false;
  double chosen_bary[3], chosen_w[3];
  face_weights(b, x, chosen, chosen_bary);
  for (int k = 0; k < 3; ++k) chosen_w[k] = std::fmin(std::fmax(chosen_bary[k], 0.0), 1.0);
  double n[3] = {0, 0, 0};
  int ierro = 0;
  if (b.surrogate()) {
    SurrogateKey key;
    copy3(x, key.x);
    copy3(chosen_w, key.w);
    key.net = cubic_net(b.coorb, b.face(chosen), b.patch(chosen));
    if (const SurrogateNormal* kept = surrogate_memo.find(key)) {
      copy3(kept->n, n);
    } else {
      double p[3];
      kr_invp3eval(&b.npoib, &chosen_w[0], &chosen_w[1], &chosen_w[2], b.coorb, b.face(chosen),
                   b.patch(chosen), x, p, n, &ierro);
      SurrogateNormal kept_n;
      copy3(n, kept_n.n);
      surrogate_memo.keep(key, kept_n);
    }
  } else {
    int ipclo = 0;
    projnormal(&b.nconi, &b.nconr, &b.npoib, &b.nboub, b.lpobb, b.bboni, b.bbonr, b.face(chosen),
               b.normal(chosen), chosen_bary, &ipclo, n, &ierro);
  }
  copy3(n, nrm);
  return true;
}

// The background faces around the germ of corner or line point ip (record ib), kCornerBall at
// most, and the germ's face; false, after the message, when the germ, its face or the ball is
// missing.
bool germ_ball(const BoundaryRecords& w, const BackSurface& b, int ip, int ib, int* fasup,
               int* ilsup, int* nfsup, int* ifabb) {
  const int ipobb = w.con(2, ib);
  if (ipobb < 1) {
    (say("  ## getfacenormalp3: corner: invalid background point for corner ") << ip).write();
    return false;
  }
  *ifabb = b.fbasb[ipobb - 1];
  if (*ifabb < 1) {
    (say("  ## getfacenormalp3: corner: invalid background face for backgroud point ")
     << ipobb << *ifabb)
        .write();
    return false;
  }
  const int cap = kCornerBall;
  int ierro = 0;
  ballfr(&b.nnode, &b.npoib, &b.nfacb, b.bfacb, b.fsufb, b.fmarb, b.markb, &ipobb, ifabb, &cap,
         nfsup, fasup, ilsup, &ierro);
  DRAVIK_PASS_IERRO_AS(
      ierro, false,
      (say("  ## getfacenormalp3: corner: ballfr failed ! for background point  ") << ipobb)
          .write());
  return true;
}

// The faces of surface isurf at background point ipobb that the walk from its germ face did not
// reach, appended to fasup: a point where a sub-domain touches itself (two fans meeting at one
// vertex, as domain splitting leaves them) has fans no walk across edges joins. Scans every face,
// so it runs only when the walked fan holds none of the surface. False when the list is full.
bool other_fans(const BackSurface& b, int ipobb, int isurf, int* fasup, int* nfsup) {
  for (int f = 1; f <= b.nfacb; ++f) {
    if (b.lfasb[f - 1] != isurf) continue;
    const int* v = b.face(f);
    if (v[0] != ipobb && v[1] != ipobb && v[2] != ipobb) continue;
    if (*nfsup == kCornerBall) return false;
    fasup[(*nfsup)++] = f;
  }
  return true;
}

}  // namespace

int geometry_normals(const BoundaryRecords& w, const double* coord, const BackSurface& b, int oncad,
                     int isurf, const int* tri, const double* norfa, double* bfnor) {
  bool set[3] = {false, false, false};
  int nset = 0;
  for (int k = 0; k < 3; ++k) {
    const int ib = w.record(tri[k]);
    if (ib >= 1 && (w.con(4, ib) == 2 || oncad == 1)) {
      copy3(w.normal(ib), bfnor + 3 * k);
      set[k] = true;
      ++nset;
    }
  }
  if (nset == 3) return 0;

  int fasup[kCornerBall], ilsup[kCornerBall];
  for (int k = 0; k < 3; ++k) {
    const int ip = tri[k], ib = w.record(ip);
    if (set[k] || ib < 1 || w.con(4, ib) > 1) continue;
    int nfsup = 0, ifabb = 0;
    if (!germ_ball(w, b, ip, ib, fasup, ilsup, &nfsup, &ifabb)) return 1;
    const double* x = coord + 3 * static_cast<std::ptrdiff_t>(ip - 1);
    set[k] = best_face_normal(b, x, isurf, norfa, nfsup, fasup, true, bfnor + 3 * k);
    if (!set[k] && other_fans(b, w.con(2, ib), isurf, fasup, &nfsup))
      set[k] = best_face_normal(b, x, isurf, norfa, nfsup, fasup, true, bfnor + 3 * k);
    if (!set[k]) {
      // Nothing of the triangle's surface at the vertex's germ, in any of its fans: the link
      // between the mesh and its geometry is broken, and every later call would say so again.
      // The run ends here, with one report.
      report_unset(w, isurf, tri, set, nset);
      (say("  ## getfacenormalp3: line: cannot find a valid face for point ")
       << ip << " surface " << isurf)
          .write();
      raise_exit(DRAVIK_EXIT_ERROR);
    }
    ++nset;
  }
  if (nset < 3) {
    // A vertex without boundary record or of a kind no geometry serves (inter-process point):
    // the database is not what the surface passes work on.
    report_unset(w, isurf, tri, set, nset);
    raise_exit(DRAVIK_EXIT_ERROR);
  }
  return 0;
}

}  // namespace dravik::detail

using dravik::detail::BackSurface;
using dravik::detail::BoundaryRecords;
using dravik::detail::copy3;
using dravik::detail::dot3;
using dravik::detail::say;

extern "C" {

void getfacenormalp3(const int* oncad, const int* nnode, const int* nconi, const int* nconr,
                     const int* ndimn, const int* isurf, const int* bface, const double* norfa,
                     double* bfnor, const int* /*npoin*/, const int* /*nboun*/, const double* coord,
                     const int* lpoib, const int* bconi, const double* bconr, const int* npoib,
                     const int* nboub, const int* nfacb, const int* nedgb, const double* coorb,
                     const int* bfacb, const int* lfasb, const int* fsufb, const double* rfacb,
                     const int* inpoeb, const int* ledgb, const int* lpobb, const int* bboni,
                     const double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb,
                     const int* fbasb, const int* nnodh, const int* nnoeh, const int* inpohb,
                     const int* bhacb, int* ierglo) {
  const BoundaryRecords w{*nconi, *nconr, lpoib, bconi, bconr};
  const dravik::detail::BackSurface b = dravik::detail::back_surface_arguments(
      *ndimn, *nnode, *nconi, *nconr, npoib, nboub, nfacb, nedgb, coorb, bfacb, lfasb, fsufb, rfacb,
      inpoeb, ledgb, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb, nnodh, nnoeh, inpohb,
      bhacb);
  *ierglo = dravik::detail::geometry_normals(w, coord, b, *oncad, *isurf, bface, norfa, bfnor);
}

void getfacenormalp3full(const int* nnode, const int* nconi, const int* nconr, const int* ndimn,
                         const int* isurf, const int* bface, const double* a, const double* b,
                         const double* c, const double* norfa, double* bfnor, const int* /*npoin*/,
                         const int* /*nboun*/, const double* /*coord*/, const int* lpoib,
                         const int* bconi, const double* bconr, const int* npoib, const int* nboub,
                         const int* nfacb, const int* nedgb, const double* coorb, const int* bfacb,
                         const int* lfasb, const int* fsufb, const double* rfacb, const int* inpoeb,
                         const int* ledgb, const int* lpobb, const int* bboni, const double* bbonr,
                         int* markb, int* pmarb, int* fmarb, int* emarb, const int* fbasb,
                         const int* nnodh, const int* nnoeh, const int* inpohb, const int* bhacb,
                         int* ierglo) {
  const BoundaryRecords w{*nconi, *nconr, lpoib, bconi, bconr};
  const dravik::detail::BackSurface bs = dravik::detail::back_surface_arguments(
      *ndimn, *nnode, *nconi, *nconr, npoib, nboub, nfacb, nedgb, coorb, bfacb, lfasb, fsufb, rfacb,
      inpoeb, ledgb, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb, nnodh, nnoeh, inpohb,
      bhacb);
  *ierglo = 0;
  int kinds[3], nsurface = 0;
  for (int k = 0; k < 3; ++k) {
    const int ib = w.record(bface[k]);
    kinds[k] = ib >= 1 ? w.con(4, ib) : -1;
    if (kinds[k] != 2) continue;
    copy3(w.normal(ib), bfnor + 3 * k);
    ++nsurface;
  }
  if (nsurface == 3) return;
  const double* position[3] = {a, b, c};
  int fasup[dravik::detail::kCornerBall], ilsup[dravik::detail::kCornerBall];
  for (int k = 0; k < 3; ++k) {
    // Inter-process points, and points without record, keep their column.
    if (kinds[k] < 0 || kinds[k] > 1) continue;
    int nfsup = 0, ifabb = 0;
    if (!dravik::detail::germ_ball(w, bs, bface[k], w.record(bface[k]), fasup, ilsup, &nfsup,
                                   &ifabb)) {
      *ierglo = 1;
      return;
    }
    dravik::detail::best_face_normal(bs, position[k], *isurf, norfa, nfsup, fasup, false,
                                     bfnor + 3 * k);
  }
}

int findfabb(const int* /*ndimn*/, const int* nnode, const int* nconi, const int* /*nboun*/,
             const int* bconi, const int* ib, const double* norpo, const int* isurf,
             const int* npoib, const int* nfacb, const double* /*coorb*/, const int* bfacb,
             const int* lfasb, const int* fsufb, const double* rfacb, int* markb, int* fmarb,
             const int* fbasb) {
  const BoundaryRecords w{*nconi, 0, nullptr, bconi, nullptr};
  if (w.con(4, *ib) == 2 && w.con(3, *ib) > 0) return w.con(3, *ib);
  int ipobb = w.con(2, *ib);
  if (ipobb < 1) return 0;
  int iface = fbasb[ipobb - 1];
  constexpr int cap = 2056;
  int fasup[cap], ilsup[cap];
  int nfsup = 0, ierro = 0;
  ballfr(nnode, npoib, nfacb, bfacb, fsufb, fmarb, markb, &ipobb, &iface, &cap, &nfsup, fasup,
         ilsup, &ierro);
  DRAVIK_PASS_IERRO_AS(ierro, 0,
                       (say(" ## ERROR: FINDFABB: FAILS FOR BACKGROUND POINT ") << ipobb).write(),
                       (say(" WITH STARTING FACE ") << iface).write());
  int best = 0;
  double dmax = -1.1;
  for (int i = 0; i < nfsup; ++i) {
    const int f = fasup[i];
    if (lfasb[f - 1] != *isurf) continue;
    const double d = dot3(norpo, rfacb + 3 * (f - 1));
    if (d > dmax) {
      dmax = d;
      best = f;
    }
  }
  return best;
}

void getfacenormal(const int* nnode, const int* nconi, const int* nconr, const int* ndimn,
                   const int* isurf, const int* bface, const double* norfa, double* bfnor,
                   const int* /*npoin*/, const int* nboun, const double* coord, const int* lpoib,
                   const int* bconi, const double* bconr, const int* npoib, const int* nboub,
                   const int* nfacb, const double* coorb, const int* bfacb, const int* lfasb,
                   const int* fsufb, const double* rfacb, const int* lpobb, const int* bboni,
                   const double* bbonr, int* markb, int* /*pmarb*/, int* fmarb, const int* fbasb,
                   int* ierglo) {
  for (int i = 0; i < 9; ++i) bfnor[i] = 0;
  if (dot3(norfa, norfa) <= 0.1) {
    *ierglo = 1;
    return;
  }
  *ierglo = 0;
  const BoundaryRecords w{*nconi, *nconr, lpoib, bconi, bconr};
  for (int k = 1; k <= 3; ++k) {
    const int ip = bface[k - 1], ib = w.record(ip);
    double* out = bfnor + 3 * (k - 1);
    if (ib >= 1 && w.con(4, ib) == 2) {
      copy3(w.normal(ib), out);
      continue;
    }
    // A germ face from this vertex, else from the other two of the triangle.
    int ifabb = 0;
    const int order[3] = {ip, bface[dravik::kernel::tri_lnoed[k - 1][0] - 1],
                          bface[dravik::kernel::tri_lnoed[k - 1][1] - 1]};
    for (int j = 0; j < 3 && ifabb == 0; ++j) {
      int jb = w.record(order[j]);
      if (jb < 1) continue;
      ifabb = findfabb(ndimn, nnode, nconi, nboun, bconi, &jb, norfa, isurf, npoib, nfacb, coorb,
                       bfacb, lfasb, fsufb, rfacb, markb, fmarb, fbasb);
    }
    if (ifabb == 0) {
      say("  ** internal: getfacenormal: invalid background face found ! ").write();
      (say("  point ") << ip << " for surface " << *isurf).write();
      continue;
    }
    int ifclo = 0, ierro = 0, ipclo = 0;
    const int iprt = 0;
    double ifbar[3] = {0, 0, 0}, coon[3], ifdst = 0;
    kr_surloc0(ndimn, nnode, npoib, nfacb, coorb, bfacb, lfasb, fsufb, rfacb, markb, fmarb,
               coord + 3 * (ip - 1), &ip, norfa, isurf, &ifabb, &ifclo, ifbar, coon, &ifdst, &iprt,
               &ierro);
    bool ok = false;
    if (ifclo > 0) {
      projnormal(nconi, nconr, npoib, nboub, lpobb, bboni, bbonr, bfacb + *nnode * (ifclo - 1),
                 rfacb + 3 * (ifclo - 1), ifbar, &ipclo, out, &ierro);
      ok = ierro == 0;
      if (!ok) {
        say("  ** internal: getfacenormal: normal surface normal proj. failed ").write();
        (say("  point     ") << ip << " for surface " << *isurf).write();
        (say("  germ face ") << ifclo).write();
      }
    }
    if (!ok) {
      for (int c = 0; c < 3; ++c) out[c] = 0;
      *ierglo = 1;
    }
  }
}

void projnormal(const int* nconi, const int* nconr, const int* /*npoib*/, const int* /*nboub*/,
                const int* lpobb, const int* bboni, const double* bbonr, const int* bfacb,
                const double* rfacb, double* ifbar, int* ipclo, double* conor, int* ierro) {
  for (int k = 0; k < 3; ++k) ifbar[k] = std::fmax(ifbar[k], 0.0);
  const int m = ifbar[0] < ifbar[1] ? 2 : 1;
  *ipclo = ifbar[2] > ifbar[m - 1] ? 3 : m;
  for (int c = 0; c < 3; ++c) conor[c] = 0;
  *ierro = 1;
  // Weights that were all negative leave nothing to interpolate with.
  const double sum = ifbar[0] + ifbar[1] + ifbar[2];
  if (!(sum > 0)) return;
  for (int k = 0; k < 3; ++k) ifbar[k] /= sum;
  for (int k = 0; k < 3; ++k) {
    const int lb = lpobb[bfacb[k] - 1];
    const bool surface = lb >= 1 && bboni[*nconi * (lb - 1) + 3] == 2;
    const double* n = surface ? bbonr + *nconr * (lb - 1) + 2 : rfacb;
    for (int c = 0; c < 3; ++c) conor[c] += ifbar[k] * n[c];
  }
  const double len2 = dot3(conor, conor);
  if (!(len2 > 0)) return;
  const double len = std::sqrt(len2);
  for (int c = 0; c < 3; ++c) conor[c] /= len;
  *ierro = 0;
}

}  // extern "C"
