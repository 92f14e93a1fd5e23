#include "core/kernel/services/report/quality_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/metric_algebra/mapped_surface.h"
#include "core/kernel/services/quality/element_geometry.h"
#include "core/kernel/services/quality/tet_quality.h"

namespace {

using dravik::detail::say;

// Running extremes; an empty range reads 1e30 below and -1 above.
struct Extremes {
  double lo = 1e30, hi = -1.0;
  void add(double v) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
};

void print_range(const char* label, const Extremes& r, double scale = 1.0) {
  (say(label) << r.lo * scale << r.hi * scale << "]").write();
}

// A tetrahedron of a boundary layer that is not remeshed, and the faces it owns.
struct Constrained {
  int iblmet;
  const int* coltet;
  int nnode;
  bool tet(int ie) const { return iblmet > 0 && coltet[ie - 1] != 0; }
  bool face(const dravik::DynTable<const int>& fac, int f) const {
    return nnode >= 4 && fac(4, f) > 0 && tet(fac(4, f));
  }
};

}  // namespace

namespace dravik::detail {

QualityExtremes measure_quality(const ReadOnly<Options>& opt, int icrit,
                                const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd,
                                const ReadOnly<Metric>& metric, const Measures& meas,
                                double* rface) {
  const auto tet = dravik::table(mesh.intmat, mesh.nnode);
  const auto fac = dravik::table(bnd.bface, mesh.nnode);
  const int six = 6;
  const double no_target = -1.0;
  Extremes vol, qel, are, qfa;
  double hemin = 1e30;
  bool warned = false;
  dravik::kernel::for_each_live_tet(tet, *mesh.nelem, [&](int ie) {
    int iroff = 0;
    qualtet(&mesh.ndimn, &mesh.nnode, &six, mesh.npoin, mesh.nelem, &ie, &ie, mesh.intmat,
            mesh.coord, metric.met, meas.velem, meas.qelem, meas.helem, &iroff, &icrit, &no_target);
    if (iroff == 1 && !warned) {
      warned = true;
      say("  ## WARNING: KR_QUALITY: MESH COMES WITH NON-UNIQUE VOLUME ELEMENT ").write();
      say("  MESH DATA BASE MAY BE FALSE ! ").write();
    }
    vol.add(meas.velem[ie - 1]);
    qel.add(meas.qelem[ie - 1]);
    // The height is written only for a valid element under the shape criterion.
    if (icrit == 1 && meas.velem[ie - 1] > 0.0) hemin = std::min(hemin, meas.helem[ie - 1]);
  });
  const int imap = opt.iopt[DRAVIK_IOPT_FACE_QUALITY_VARIANT - 1];
  dravik::kernel::for_each_live_face(fac, *mesh.nface, [&](int f) {
    int ierro = 0;
    kro_quafacmap(&icrit, &imap, &mesh.ndimn, &mesh.nnode, &six, &mesh.nconi, &mesh.nconr,
                  mesh.npoin, mesh.nboun, fac.col(f), mesh.coord, bnd.lpoib, bnd.bconi, bnd.bconr,
                  metric.met, &meas.aface[f - 1], &meas.qface[f - 1], rface + 3 * (f - 1), &ierro);
    are.add(meas.aface[f - 1]);
    qfa.add(meas.qface[f - 1]);
  });
  const QualityExtremes x{.vmin = vol.lo,
                          .vmax = vol.hi,
                          .qemin = qel.lo,
                          .qemax = qel.hi,
                          .amin = are.lo,
                          .amax = are.hi,
                          .qfmin = qfa.lo,
                          .qfmax = qfa.hi};
  if (opt.iopt[DRAVIK_IOPT_VERBOSITY - 1] < 1) return x;

  using dravik::detail::kInvTetQuality;
  using dravik::detail::kInvTriQuality;
  const bool tets = *mesh.nelem >= 1;
  if (icrit == 1) {
    say(" -- Input mesh quality ").write();
    if (tets) print_range(" Volume  quality [", qel, kInvTetQuality);
    print_range(" Surface quality [", qfa, kInvTriQuality);
    if (tets) print_range("         Volume  [", vol);
    print_range("         Aera    [", are);
    if (tets) (say("         Height ") << std::sqrt(std::min(hemin, 1e30))).write();
  } else {
    say("  Mesh quality ").write();
    if (tets) print_range("  Volume  quality [", qel, kInvTetQuality);
    print_range("  Surface quality [", qfa, kInvTriQuality);
    if (tets) print_range("          volume  [", vol);
    print_range("          aera    [", are);
  }
  std::fflush(stdout);
  std::fputs("\n", stdout);
  return x;
}

StoredExtremes stored_extremes(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd,
                               const ReadOnly<Measures>& meas, int iblmet) {
  const auto tet = dravik::table(mesh.intmat, mesh.nnode);
  const auto fac = dravik::table(bnd.bface, mesh.nnode);
  const Constrained fixed{iblmet, meas.coltet, mesh.nnode};
  Extremes vol, qel, are, qfa;
  double hlo = 1e30;
  dravik::kernel::for_each_live_tet(tet, *mesh.nelem, [&](int ie) {
    if (fixed.tet(ie)) return;
    vol.add(meas.velem[ie - 1]);
    qel.add(meas.qelem[ie - 1]);
    if (meas.helem != nullptr) hlo = std::min(hlo, meas.helem[ie - 1]);
  });
  int counted = 0;
  dravik::kernel::for_each_live_face(fac, *mesh.nface, [&](int f) {
    if (fixed.face(fac, f)) return;
    ++counted;
    const double q = meas.qface[f - 1];
    if (q < qfa.lo && q <= 0.0) (say("  *** wrong quality faces ") << f << q).write();
    qfa.add(q);
    are.add(meas.aface[f - 1]);
  });
  if (counted == 0) qfa.lo = qfa.hi = kIdealTriQuality;
  StoredExtremes x;
  x.vmin = vol.lo;
  x.vmax = vol.hi;
  x.qemin = qel.lo;
  x.qemax = qel.hi;
  x.hemin = hlo;
  x.amin = are.lo;
  x.amax = are.hi;
  x.qfmin = qfa.lo;
  x.qfmax = qfa.hi;
  return x;
}

}  // namespace dravik::detail

extern "C" {

void kr_quality(const int* nopt, const int* iopt, const int* icrit, const int* ndimn,
                const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                const int* melem, const int* mface, const int* mboun, const int* npoin,
                const int* nelem, const int* nface, const int* nboun, const double* coord,
                const int* intmat, const int* esuel, const int* bface, const int* lfasu,
                const int* fsufa, const int* lpoib, const int* bconi, const double* bconr,
                const int* /*nlayer*/, const int* /*iblmet*/, const int* /*colpoi*/,
                const int* /*coltet*/, const double* met, double* velem, double* qelem,
                double* helem, double* vmin, double* vmax, double* qemin, double* qemax,
                double* aface, double* qface, double* rface, double* amin, double* amax,
                double* qfmin, double* qfmax) {
  const dravik::detail::QualityExtremes x = dravik::detail::measure_quality(
      {.nopt = *nopt, .iopt = iopt}, *icrit,
      {.ndimn = *ndimn,
       .nnode = *nnode,
       .nconi = *nconi,
       .nconr = *nconr,
       .mpoin = *mpoin,
       .melem = *melem,
       .mface = *mface,
       .mboun = *mboun,
       .npoin = npoin,
       .nelem = nelem,
       .nface = nface,
       .nboun = nboun,
       .coord = coord,
       .intmat = intmat,
       .esuel = esuel},
      {.bface = bface,
       .lfasu = lfasu,
       .fsufa = fsufa,
       .bconi = bconi,
       .bconr = bconr,
       .lpoib = lpoib},
      {.met = met},
      {.velem = velem, .qelem = qelem, .helem = helem, .aface = aface, .qface = qface}, rface);
  *vmin = x.vmin;
  *vmax = x.vmax;
  *qemin = x.qemin;
  *qemax = x.qemax;
  *amin = x.amin;
  *amax = x.amax;
  *qfmin = x.qfmin;
  *qfmax = x.qfmax;
}

void kr_prtvol(const int*, const int* nnode, const int*, const int*, const int*, const int*,
               const int*, const int*, const int*, const int* nelem, const int* nface, const int*,
               const double*, const int* intmat, const int*, const int* bface, const int*,
               const int*, const int*, const double*, const int* iblmet, const int*,
               const int* coltet, const double* velem, double* vmin, double* vmax, int* iemin,
               const double* aface, double* amin, double* amax) {
  const auto tet = dravik::table(intmat, *nnode);
  const auto fac = dravik::table(bface, *nnode);
  const Constrained fixed{*iblmet, coltet, *nnode};
  Extremes vol, are;
  int ncons = 0, first = 1;
  dravik::kernel::for_each_live_tet(tet, *nelem, [&](int ie) {
    if (fixed.tet(ie)) {
      ++ncons;
      return;
    }
    if (velem[ie - 1] < vol.lo) first = ie;
    vol.add(velem[ie - 1]);
  });
  dravik::kernel::for_each_live_face(fac, *nface, [&](int f) {
    if (!fixed.face(fac, f)) are.add(aface[f - 1]);
  });
  *vmin = vol.lo;
  *vmax = vol.hi;
  *amin = are.lo;
  *amax = are.hi;
  *iemin = first;
  say("  Mesh quality ").write();
  if (ncons > 0) (dravik::ffmt::List() << ncons << " Constrained Tets.  ").write();
  print_range("          volume  [", vol);
  print_range("          aera    [", are);
  (say(" Minmal Volume for Tet = ") << first).write();
  // Without a tetrahedron there are no points to show.
  if (first <= *nelem)
    (say(" Points = ") << tet(1, first) << tet(2, first) << tet(3, first) << tet(4, first)).write();
}

void kr_prtqua(const int*, const int* nnode, const int*, const int*, const int*, const int*,
               const int*, const int*, const int*, const int* nelem, const int* nface, const int*,
               const double*, const int* intmat, const int*, const int* bface, const int*,
               const int*, const int*, const double*, const int* iblmet, const int*,
               const int* coltet, const double*, const double* velem, const double* qelem,
               const double* helem, double* vmin, double* vmax, double* qemin, double* qemax,
               double* hemin, const double* aface, const double* qface, double* amin, double* amax,
               double* qfmin, double* qfmax) {
  const auto x = dravik::detail::stored_extremes(
      {.nnode = *nnode, .nelem = nelem, .nface = nface, .intmat = intmat}, {.bface = bface},
      {.velem = velem,
       .qelem = qelem,
       .helem = helem,
       .aface = aface,
       .qface = qface,
       .coltet = coltet},
      *iblmet);
  *vmin = x.vmin;
  *vmax = x.vmax;
  *qemin = x.qemin;
  *qemax = x.qemax;
  *hemin = x.hemin;
  *amin = x.amin;
  *amax = x.amax;
  *qfmin = x.qfmin;
  *qfmax = x.qfmax;
}

void prtvinfo(const int* ndimn, const int* npoin, const int* nboun, const int* nconi,
              const int* nconr, const double* coord, const int* bconi, const double* bconr,
              const int* lpoib, const int* ipoin) {
  const int ip = *ipoin;
  // A vertex number from outside the mesh has no record to show.
  if (ip < 1 || ip > *npoin) return;
  const double* x = dravik::table(coord, *ndimn).col(ip);
  const int ib = lpoib[ip - 1];
  (say(" POINT ") << ip << " lpoib = " << ib).write();
  (say("   COOR  ") << x[0] << x[1] << x[2]).write();
  if (ib < 1 || ib > *nboun) return;
  const auto ci = dravik::table(bconi, *nconi);
  const double* r = dravik::table(bconr, *nconr).col(ib);
  (say("   BCONI(4) ") << ci(4, ib) << "(0=end-point, 1=line, 2=surf pt, 3=inter. proc.)").write();
  (say("   BCONI(5) ") << ci(5, ib) << "(line or surf number)").write();
  if (ci(4, ib) == 1) (say("   TANGENT ") << r[0] << r[1] << r[2]).write();
  if (ci(4, ib) == 2) (say("   NORMAL ") << r[2] << r[3] << r[4]).write();
}

}  // extern "C"
