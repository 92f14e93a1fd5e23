#include "core/kernel/surface/lines/line_subdivision.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/mesh_walks/line_location.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/metric_algebra/length_inversion.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/surface/lines/lines_detail.h"
#include "core/kernel/surface/lines/splines.h"

namespace {

using dravik::detail::line_dist2;
using dravik::detail::say;

constexpr int kLaw = 1;

const double* xyz(const double* coord, int ip) { return coord + 3L * (ip - 1); }
double* m6(double* met, int ip) { return met + 6L * (ip - 1); }
const double* m6(const double* met, int ip) { return met + 6L * (ip - 1); }

// The walk along a polyline that cuts it every dx0 of metric length. New points are made by
// `create(a, b, t, i)`: the new point, 0 when it is dropped (too close to the line's last point;
// the walk ends), -1 on a failure that ends the routine with ierro 1. Names the routine in its
// messages.
struct March {
  const char* who;  // "KR_SUBLINE" or "KR_SUBLINELOC"
  const char* bad_parameter;
  const double* coord;
  const double* metlin;
  int nlinp;
  const int* linep;
  int mlinp;
  int* nlina;
  int* linea;
  int* lposp;
  int nnewp;
  double dx0;

  // Appends ip; false (with the messages) when the list is full.
  bool append(int ip, int pos, int stage, double t, double lm1, double lm2, int a, int b) {
    if (*nlina + 1 > mlinp) {
      if (stage == 1) {
        (say("  ## ERROR: KR_SUBLINE: INCREASE MLINP ") << mlinp).write();
        say("  RE-COMPILATION NEEDED (1)").write();
      } else {
        (say("  ## ERROR: ") << who << ": INCREASE MLINP " << mlinp).write();
        (say("  RE-COMPILATION NEEDED (3)") << *nlina + 1).write();
        (say(" nnewp ") << nnewp << " dx " << dx0).write();
        (say(" t  ") << t << " lm1 " << lm1 << " lm2 " << lm2).write();
        const double* pa = xyz(coord, a);
        const double* pb = xyz(coord, b);
        (say(" is ") << pa[0] << pa[1] << pa[2]).write();
        (say(" is ") << pb[0] << pb[1] << pb[2]).write();
      }
      return false;
    }
    ++*nlina;
    linea[*nlina - 1] = ip;
    if (pos > 0) lposp[*nlina - 1] = pos;
    return true;
  }

  // Returns ierro (0 or 1).
  template <class Create>
  int run(Create create) {
    auto L = [&](int k) { return linep[k - 1]; };
    int a = L(1), i = 2, b = L(2);
    double dx = dx0;
    for (;;) {
      if (line_dist2(xyz(coord, b), xyz(coord, a)) <= 1e-18) {
        if (i >= nlinp) break;
        b = L(++i);
        continue;
      }
      const double* pa = xyz(coord, a);
      const double* pb = xyz(coord, b);
      const double x[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
      double lm1 = 0, lm2 = 0;
      const double len = getlenedgfull(x, m6(metlin, a), m6(metlin, b), &lm1, &lm2, &kLaw);
      if (len <= 1e-15) say(" ### ERROR HERE ! ").write();
      if (std::fabs(len - dx) <= 0.001 * dx) {
        if (!append(b, i, 1, 0, 0, 0, a, b)) return 1;
        if (i >= nlinp) break;
        a = b;
        b = L(++i);
        dx = dx0;
      } else if (len < dx) {
        dx -= len;
        if (i >= nlinp) break;
        a = b;
        b = L(++i);
      } else {
        double t = 0;
        kr_finddx(&lm1, &lm2, &dx, &t);
        if (std::fabs(t) <= 1e-16) {
          (say(bad_parameter) << t).write();
          (say(" LEN ") << len << " dx " << dx).write();
          (say(" lm1, lm2 ") << lm1 << lm2).write();
        }
        const int p = create(a, b, t, i);
        if (p < 0) return 1;
        if (p == 0) break;
        if (!append(p, i - 1, 3, t, lm1, lm2, a, b)) return 1;
        dx = dx0;
        a = p;
      }
    }
    if (linea[*nlina - 1] != L(nlinp) && !append(L(nlinp), 0, 1, 0, 0, 0, a, b)) return 1;
    return 0;
  }
};

// Steps 1 to 5 shared by both subdivisions: the number of points, the closed-line warning.
int points_to_create(int nnewp, int iclos, double lenlin, int nlinp, const int* linep) {
  if (nnewp == 0) nnewp = std::max(0, static_cast<int>(lenlin + 0.5) - 1);
  if (iclos == 1 && nnewp <= 2) {
    say("  ## WARNING: ADDING POINTS TO CLOSED SURFACE ").write();
    (say("  EDGE LENGTH ") << lenlin).write();
    auto line = say("  LINE ");
    for (int k = 0; k < nlinp; ++k) line << linep[k];
    line.write();
    nnewp = 4;
  }
  return nnewp;
}

bool room(const char* what, int cap, long need, double lenlin) {
  if (need <= cap) return true;
  (say("  ## ERROR: KR_SUBLINE: INCREASE ") << what << " " << cap).write();
  (say("  NEEDED ") << need << " LEN " << lenlin).write();
  return false;
}

// The interpolated metrics of new point p between a and b.
void blend_metric(int npoin, double* met, int a, int b, double t, int p) {
  if (met == nullptr) return;
  const int two = 2, ends[2] = {a, b};
  const double w[2] = {1 - t, t};
  interpmet(&npoin, &two, ends, met, w, m6(met, p));
}

}  // namespace

namespace dravik::detail {

void fill_line_point(const LinePointRecords& r, int ref, int p, int a, int b, double wa, double wb,
                     double ua, double ub) {
  const VolumeMesh& mesh = r.mesh;
  const Boundary& bnd = r.bnd;
  auto bci = dravik::table(bnd.bconi, mesh.nconi);
  auto bcr = dravik::table(bnd.bconr, mesh.nconr);
  const int nb = *mesh.nboun, ia = bnd.lpoib[a - 1], ib = bnd.lpoib[b - 1];
  r.colpoi[p - 1] = r.base[p - 1] = r.pmark[p - 1] = r.lw.lgerm[p - 1] = 0;
  bnd.lpoib[p - 1] = nb;
  if (r.bkm.gerbk != nullptr) r.bkm.gerbk[p - 1] = std::max(r.bkm.gerbk[a - 1], r.bkm.gerbk[b - 1]);
  const int rec[6] = {p, 0, 0, 1, ref, 0};
  for (int j = 1; j <= 6; ++j) bci(j, nb) = rec[j - 1];
  bcr(1, nb) = wa * bcr(1, ia) + wb * bcr(1, ib);
  bcr(2, nb) = wa * ua + wb * ub;
  double nrm = 0;
  for (int c = 3; c <= 5; ++c) {
    bcr(c, nb) = 0.5 * (bcr(c, ia) + bcr(c, ib));
    nrm += bcr(c, nb) * bcr(c, nb);
  }
  nrm = std::sqrt(nrm);
  if (nrm > 0)
    for (int c = 3; c <= 5; ++c) bcr(c, nb) /= nrm;
}

int place_line_point(const LinePointRecords& r, const LineLists& l, int p, int a, int b,
                     const char* who) {
  const VolumeMesh& mesh = r.mesh;
  const Boundary& bnd = r.bnd;
  const auto& back = r.back;
  const auto& bkm = r.bkm;
  auto bci = dravik::table(bnd.bconi, mesh.nconi);
  auto bcr = dravik::table(bnd.bconr, mesh.nconr);
  const int nb = bnd.lpoib[p - 1], ia = bnd.lpoib[a - 1], ib = bnd.lpoib[b - 1];
  double* xp = mesh.coord + 3L * (p - 1);
  int isur0 = 0, isur1 = 0;
  surface_pair(l.nref, l.lref, &isur0, &isur1);
  const std::string tag = std::string("  ## WARNING: ") + who;
  // The background surface face that hosts the point.
  if (bkm.nfabk != nullptr && *bkm.nfabk > 0) {
    int germ = bci(6, ia) != 0 ? bci(6, ia) : bci(6, ib);
    int ifclo = 0;
    if (germ > 0) {
      auto bf = dravik::table(bkm.bfabk, mesh.nnode);
      int ierr = 0;
      const int iprt = 0, anyref = 0, ip0 = bf(1, germ);
      double bar[3], coon[3], dst = 0;
      kr_surloc0(&mesh.ndimn, &mesh.nnode, bkm.npobk, bkm.nfabk, bkm.coobk, bkm.bfabk, bkm.lfabk,
                 bkm.fsubk, bkm.rfabk, bkm.marbk, bkm.fmrbk, xp, &ip0, &bcr(3, nb), &anyref, &germ,
                 &ifclo, bar, coon, &dst, &iprt, &ierr);
      if (ifclo >= 1) {
        bci(6, nb) = ifclo;
        if (bkm.gerbk != nullptr) bkm.gerbk[p - 1] = bf(4, ifclo);
        const int fref = bkm.lfabk[ifclo - 1];
        if (std::find(l.lref, l.lref + l.nref, fref) == l.lref + l.nref) {
          (say(tag.c_str()) << ": WRONG FACE ASSIGNED TO POINT " << p).write();
          (say("  BK-FACE ") << ifclo << "=" << bf(1, ifclo) << bf(2, ifclo) << bf(3, ifclo)
                             << bf(4, ifclo) << " surf " << fref)
              .write();
          (say("  DISTANCE ") << dst << " GERM " << germ).write();
          say("  LINE ATTACHED TO SURFACE ").write();
          for (int k = 0; k < l.nref; ++k) (say(" REF ") << l.lref[k]).write();
        }
      }
    }
    if (ifclo < 1) (say(tag.c_str()) << ": CANNOT FIND A HOSTING BACK FACE " << p).write();
  }
  // The background line edge that hosts it, from either end. Without background lines there
  // is nothing to place it on.
  if (back.nedgb == nullptr || *back.nedgb < 1) return 0;
  const std::string err = std::string("  ## ERROR: ") + who;
  int ierr = 1, ieclo = 0, start = 0;
  double bar[2] = {0, 0}, coon[3], dst = 0;
  const int iprt = 0;
  auto locate = [&](int iprint) {
    kr_linloc(&mesh.ndimn, &mesh.nnode, &mesh.nconi, back.npoib, back.nboub, back.np2ed, back.nedgb,
              back.coorb, back.bboni, back.lpobb, back.inpoeb, back.hp2ed, back.lp2ed, back.markb,
              back.pmarb, back.emarb, &p, xp, &start, &isur0, &isur1, &l.ref, &ieclo, bar, coon,
              &dst, &iprint, &ierr);
  };
  for (int end : {ia, ib}) {
    start = bci(2, end);
    if (start <= 0) continue;
    locate(iprt);
    if (ierr == 0 && ieclo > 0) {
      auto eb = dravik::table<4>(back.inpoeb);
      bci(3, nb) = ieclo;
      bci(2, nb) = bar[0] < bar[1] ? eb(2, ieclo) : eb(1, ieclo);
      break;
    }
  }
  if (bkm.nfabk != nullptr && r.nface > 0 && bci(6, nb) == 0)
    (say(err.c_str()) << ": INTERPOLATION ON BACK MESH FAIL POINT " << p).write();
  if (bci(2, nb) != 0) return 0;
  (say(err.c_str()) << ": INTERPOLATION ON GEOMETRIC MESH FAIL POINT " << p).write();
  (say("  FORMER POINTS ") << a << " and " << b).write();
  (say("  POINT-GERMS ") << bci(2, ia) << bci(2, ib)).write();
  (say("  EDGE -GERMS ") << bci(3, ia) << bci(3, ib)).write();
  if (start > 0) locate(1);
  (say(" LOCALISATION ") << ierr << " ieclo " << ieclo).write();
  return 1;
}

int subdivide_line(const LinePointRecords& r, const LineLists& l, const LineSpline& sp,
                   int* nnewp) {
  const VolumeMesh& mesh = r.mesh;
  const Boundary& bnd = r.bnd;
  auto bcr = dravik::table(bnd.bconr, mesh.nconr);
  double* coord = mesh.coord;
  const double pa0 = sp.splin[0], pb0 = sp.splin[static_cast<long>(sp.npasp) * (sp.npoli - 1)];
  *l.nlina = 0;
  *nnewp = points_to_create(*nnewp, l.iclos, l.lenlin, l.nlinp, l.linep);
  if (!room("MLINE", l.mlinp, *nnewp, l.lenlin) ||
      !room("MPOIN", mesh.mpoin, static_cast<long>(*mesh.npoin) + *nnewp, l.lenlin) ||
      !room("MBOUN", mesh.mboun, static_cast<long>(*mesh.nboun) + *nnewp, l.lenlin))
    return 1;
  l.linea[0] = l.linep[0];
  l.lposp[0] = 1;
  if (*nnewp == 0) {
    *l.nlina = 2;
    l.linea[1] = l.linep[l.nlinp - 1];
    l.lposp[1] = l.nlinp - 1;
    return 0;
  }
  *l.nlina = 1;
  const double dx0 = l.lenlin / (*nnewp + 1);
  if (dx0 <= 1e-16) {
    (say("  ### GROS PB HERE ") << dx0).write();
    (say(" lenlin ") << l.lenlin).write();
    (say("  nnewp ") << *nnewp).write();
  }
  int failed = 0;
  auto create = [&](int a, int b, double t, int i) -> int {
    const int p = *mesh.npoin + 1, nb = *mesh.nboun + 1;
    if (p > mesh.mpoin) {
      (say("  ## ERROR: KR_SUBLINE: INCREASE MPOIN ") << mesh.mpoin).write();
      return -1;
    }
    if (nb > mesh.mboun) {
      (say("  ## ERROR: KR_SUBLINE: INCREASE MBOUN ") << mesh.mboun).write();
      return -1;
    }
    const double* xa = xyz(coord, a);
    const double* xb = xyz(coord, b);
    double* xp = coord + 3L * (p - 1);
    for (int c = 0; c < 3; ++c) xp[c] = (1 - t) * xa[c] + t * xb[c];
    blend_metric(p, r.metric.met, a, b, t, p);
    blend_metric(p, r.metric.metsrf, a, b, t, p);
    blend_metric(p, r.lw.metlin, a, b, t, p);
    if (i == l.nlinp) {
      double lm1 = 0, lm2 = 0;
      const int last = l.linep[l.nlinp - 1];
      if (getlenedg4(xp, m6(r.lw.metlin, p), xyz(coord, last), m6(r.lw.metlin, last), &lm1, &lm2) <
          0.71)
        return 0;
    }
    *mesh.npoin = p;
    *mesh.nboun = nb;
    const int ia = bnd.lpoib[a - 1], ib = bnd.lpoib[b - 1];
    const double ua = a == l.linep[0] ? pa0 : bcr(2, ia);
    const double ub = b == l.linep[sp.npoli - 1] ? pb0 : bcr(2, ib);
    fill_line_point(r, l.ref, p, a, b, 1 - t, t, ua, ub);
    // A point off the background lines is not projected anywhere later: the line is abandoned
    // rather than carried with it.
    if (place_line_point(r, l, p, a, b, "KR_SUBLINE") != 0) failed = 1;
    if (sp.ispli != 0) {
      const double tp = std::min(bcr(2, nb), pb0);
      int nd = 3;
      cotpara(&nd, &sp.npasp, &sp.npoli, sp.splin, xp, &tp);
    }
    return p;
  };
  March m{"KR_SUBLINE", "  ## ERROR: INVALID PARAMETER ",
          coord,        r.lw.metlin,
          l.nlinp,      l.linep,
          l.mlinp,      l.nlina,
          l.linea,      l.lposp,
          *nnewp,       dx0};
  return m.run(create) != 0 ? 1 : failed;
}

}  // namespace dravik::detail

extern "C" {

void kr_lenseg(const int* ndimn, const int* /*npoin*/, const double* coord, const double* met,
               const int* nlinp, const int* linep, const int* /*iclos*/, double* len) {
  const int nd = *ndimn;
  double total = 0;
  for (int k = 1; k < *nlinp; ++k) {
    const int p = linep[k - 1], q = linep[k];
    if (p == q) continue;
    const double* a = coord + static_cast<long>(nd) * (p - 1);
    const double* b = coord + static_cast<long>(nd) * (q - 1);
    const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    total += getlenedg(d, m6(met, p), m6(met, q), &kLaw);
  }
  *len = total;
}

void kr_subline(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                const int* mpoin, const int* mboun, int* npoin, int* nboun, const int* nface,
                double* coord, int* base, int* lgerm, int* lpoib, int* bconi, double* bconr,
                double* met, double* metsrf, double* metlin, int* colpoi, int* gerbk, int* pmark,
                int* nnewp, const int* nlinp, const int* linep, const int* iclos,
                const double* lenlin, const int* ref, const int* mlinp, int* nlina, int* linea,
                int* lposp, const int* ispli, const int* npasp, const int* npoli,
                const double* splin, int* iback, const int* npoib, const int* nboub,
                const int* nfacb, const int* nedgb, const int* np2ed, const double* coorb,
                const int* bfacb, const int* lfasb, const int* fsufb, const double* rfacb,
                const int* inpoeb, const int* hp2ed, const int* lp2ed, const int* lpobb,
                const int* bboni, const double* bbonr, int* markb, int* pmarb, int* fmarb,
                int* emarb, const int* fbasb, const int* npobk, const int* nfabk,
                const double* coobk, const double* metbk, const int* bfabk, const int* fsubk,
                const int* lfabk, const double* rfabk, int* marbk, int* fmrbk, const int* nref,
                const int* lref, int* ierro) {
  *ierro = 0;
  const auto base_ =
      dravik::detail::line_point_base(ndimn, nnode, nconi, nconr, mpoin, mboun, npoin, nboun, coord,
                                      lpoib, bconi, bconr, met, metsrf, lgerm, metlin);
  const auto back = dravik::detail::line_background_surface(
      iback, npoib, nboub, nfacb, nedgb, np2ed, coorb, bfacb, lfasb, fsufb, rfacb, inpoeb, hp2ed,
      lp2ed, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb);
  const auto bkm = dravik::detail::line_background_mesh(npobk, nfabk, coobk, metbk, gerbk, bfabk,
                                                        fsubk, lfabk, rfabk, marbk, fmrbk);
  const dravik::detail::LinePointRecords r{base_.mesh, base_.bnd, base_.metric, base_.lw, *nface,
                                           base,       pmark,     colpoi,       back,     bkm};
  const auto l = dravik::detail::line_lists(nlinp, linep, iclos, lenlin, ref, mlinp, nlina, linea,
                                            lposp, nref, lref);
  const dravik::detail::LineSpline sp{
      .ispli = *ispli, .npasp = *npasp, .npoli = *npoli, .splin = splin};
  *ierro = dravik::detail::subdivide_line(r, l, sp, nnewp);
}

void kr_sublineloc(const int* /*ndimn*/, const int* mpoin, int* npoin, double* coord, double* param,
                   double* metlin, int* nnewp, const int* nlinp, const int* linep, const int* iclos,
                   const double* lenlin, const int* /*ref*/, const int* mlinp, int* nlina,
                   int* linea, int* lposp, int* ierro) {
  const double len = *lenlin;
  *nlina = 0;
  *nnewp = points_to_create(*nnewp, *iclos, len, *nlinp, linep);
  if (!room("MLINE", *mlinp, *nnewp, len) ||
      !room("MPOIN", *mpoin, static_cast<long>(*npoin) + *nnewp, len)) {
    *ierro = 1;
    return;
  }
  linea[0] = linep[0];
  lposp[0] = 1;
  if (*nnewp == 0) {
    linea[1] = linep[*nlinp - 1];
    lposp[1] = *nlinp - 1;
    *nlina = 2;
    return;
  }
  *nlina = 1;
  const double dx = len / (*nnewp + 1);
  if (dx <= 1e-16) {
    (say("  ### GROS PB HERE ") << dx).write();
    (say(" lenlin ") << len).write();
    (say("  nnewp ") << *nnewp).write();
  }
  auto create = [&](int a, int b, double t, int i) -> int {
    const int n = *npoin + 1;
    if (n > *mpoin) {
      (say("  ## ERROR: KR_SUBLINELOC: INCREASE MPOIN ") << *mpoin).write();
      return -1;
    }
    double* xn = coord + 3L * (n - 1);
    const double* xa = xyz(coord, a);
    const double* xb = xyz(coord, b);
    for (int c = 0; c < 3; ++c) xn[c] = (1 - t) * xa[c] + t * xb[c];
    blend_metric(n, metlin, a, b, t, n);
    if (i == *nlinp) {
      double lm1 = 0, lm2 = 0;
      const int last = linep[*nlinp - 1];
      if (getlenedg4(xn, m6(metlin, n), xyz(coord, last), m6(metlin, last), &lm1, &lm2) < 0.71)
        return 0;
    }
    *npoin = n;
    param[n - 1] = (1 - t) * param[a - 1] + t * param[b - 1];
    return n;
  };
  March m{"KR_SUBLINELOC", "  ## ERROR: KR_SUBLINELOC: INVALID PARAMETER ",
          coord,           metlin,
          *nlinp,          linep,
          *mlinp,          nlina,
          linea,           lposp,
          *nnewp,          dx};
  if (m.run(create) != 0) *ierro = 1;
}

}  // extern "C"
