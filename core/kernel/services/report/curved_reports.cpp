#include "core/kernel/services/report/curved_reports.h"

#include <cmath>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/base/highorder/p2_edge_length.h"
#include "core/kernel/base/highorder/p2_measures.h"
#include "core/kernel/base/highorder/small_matrices.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/mesh_walks/plane_face_grid.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/mapped_surface.h"
#include "core/kernel/services/metric_algebra/metric_print.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/services/report/histogram_rows.h"
#include "core/kernel/services/report/length_report.h"

namespace dravik::detail {
namespace {

using kernel::tri_lnoed;

constexpr int kQuadrature = 100;

}  // namespace

// kr_quality_p2 over the records; rface(3, *) the face records, bfaho(nnodh, *).
CurvedQuality measure_curved_quality(int icrit, int imap, const ReadOnly<VolumeMesh>& mesh,
                                     const ReadOnly<Boundary>& bnd, double* rface, const int* bfaho,
                                     int nnodh, const ReadOnly<Metric>& metric,
                                     const Measures& meas) {
  CurvedQuality q;
  const int nnmet = 6, nelem = *mesh.nelem, nface = *mesh.nface;
  bool warned = false;
  kernel::for_each_live_tet(table(mesh.intmat, mesh.nnode, nelem), nelem, [&](int e) {
    int iroff = 0;
    const double none = 0.0;
    qualtet(&mesh.ndimn, &mesh.nnode, &nnmet, mesh.npoin, mesh.nelem, &e, &e, mesh.intmat,
            mesh.coord, metric.met, meas.velem, meas.qelem, meas.helem, &iroff, &icrit, &none);
    if (iroff == 1 && !warned) {
      say("  ## WARNING: KR_QUALITY: MESH COMES WITH NON-UNIQUE VOLUME ELEMENT ").write();
      say("  MESH DATA BASE MAY BE FALSE ! ").write();
      warned = true;
    }
    const double qe = meas.qelem[e - 1], ve = meas.velem[e - 1];
    q.qemin = std::fmin(q.qemin, qe);
    q.qemax = std::fmax(q.qemax, qe);
    q.vmin = std::fmin(q.vmin, ve);
    q.vmax = std::fmax(q.vmax, ve);
    q.hemin = std::fmin(q.hemin, meas.helem[e - 1]);
  });
  const auto bf = table(bnd.bface, mesh.nnode, nface);
  kernel::for_each_live_face(bf, nface, [&](int f) {
    int ierro = 0;
    kro_quafacmap(&icrit, &imap, &mesh.ndimn, &mesh.nnode, &nnmet, &mesh.nconi, &mesh.nconr,
                  mesh.npoin, mesh.nboun, bf.col(f), mesh.coord, bnd.lpoib, bnd.bconi, bnd.bconr,
                  metric.met, &meas.aface[f - 1], &meas.qface[f - 1], rface + 3 * (f - 1), &ierro);
    const int ilag = 1, ilog = 0, inorm = 0, iprod = 0, nquad = 2;
    meas.qface[f - 1] =
        p2_triqualaniso(&mesh.ndimn, &mesh.nnode, &nnodh, mesh.npoin, mesh.nface, bnd.bface, bfaho,
                        mesh.coord, metric.met, &f, &ilag, &ilog, &inorm, &iprod, &nquad);
    q.qfmin = std::fmin(q.qfmin, meas.qface[f - 1]);
    q.qfmax = std::fmax(q.qfmax, meas.qface[f - 1]);
    q.amin = std::fmin(q.amin, meas.aface[f - 1]);
    q.amax = std::fmax(q.amax, meas.aface[f - 1]);
  });
  return q;
}

namespace {

void print_curved_quality(int icrit, int nelem, const CurvedQuality& q) {
  const bool tets = nelem > 0;
  if (icrit == 1) {
    // The volume quality of the regular tetrahedron is 1 in these units.
    constexpr double c = 0.048112522432468816;
    say(" -- Input mesh quality ").write();
    if (tets) (say(" Volume  quality [") << q.qemin * c << q.qemax * c << "]").write();
    (say(" Surface quality [") << q.qfmin << q.qfmax << "]").write();
    if (tets) (say("         Volume  [") << q.vmin << q.vmax << "]").write();
    (say("         Aera    [") << q.amin << q.amax << "]").write();
    if (tets) (say("         Height ") << std::sqrt(q.hemin)).write();
  } else {
    say("  Mesh quality ").write();
    if (tets) (say("  Volume  quality [") << q.qemin << q.qemax << "]").write();
    // The curved qualities are 1 for the equilateral triangle already.
    (say("  Surface quality [") << q.qfmin << q.qfmax << "]").write();
    if (tets) (say("          volume  [") << q.vmin << q.vmax << "]").write();
    (say("          aera    [") << q.amin << q.amax << "]").write();
  }
  const int unit = 6;
  myflush(&unit);
  say(" ").write();
}

constexpr const char* kGainLabels[CurvedLengths::kGainRows] = {
    "             G < -0.80  ", "     -0.80 < G < -0.60  ", "     -0.60 < G < -0.40  ",
    "     -0.40 < G < -0.20  ", "     -0.20 < G < -1e-12",  "    -1e-12 < G < 0.04  ",
    "      0.04 < G < 0.08  ",  "      0.08 < G < 0.12  ",  "      0.12 < G < 0.16  ",
    "      0.16 < G < 0.20  ",  "      0.20 < G < 0.40  ",  "      0.40 < G < 0.60  ",
    "      0.60 < G < 0.80  ",  "      0.80 < G         "};

// The first live background face: the start of every search.
int first_live_face(const CurvedBackground& bk) {
  for (int f = 1; f <= bk.nfabk; ++f)
    if (bk.bfabk[4 * (f - 1)] > 0) return f;
  return 0;
}

}  // namespace

int CurvedLengths::gain_row(double g) {
  for (int k = 1; k < kGainRows; ++k)
    if (g <= kGainUpper[k - 1]) return k;
  return kGainRows;
}

int CurvedLengths::positive_gain() const {
  int n = 0;
  for (int k = 6; k <= kGainRows; ++k) n += gain_rows[k - 1];
  return n;
}

CurvedLengths measure_curved_edges(const CurvedEdges& m, int* fmark, int* mark,
                                   const CurvedBackground& bk) {
  CurvedLengths s;
  const int ibasb = first_live_face(bk);
  double norma[3];
  gnorfa(&bk.npobk, bk.coobk, bk.bfabk + 4 * (ibasb - 1), norma);
  const int isurf = bk.lfabk[ibasb - 1];
  const auto crd = table<3>(m.coord);
  const auto mv = table<6>(m.met);
  const auto lbk = table<6>(bk.metbk);
  const auto bf = table(m.bface, m.nnode, m.nface);
  const auto fs = table(m.fsufa, m.nnode, m.nface);
  const auto ho = table(m.bfaho, m.nnodh, m.nface);
  // The node of edge k (opposite vertex k) in bfaho.
  static constexpr int kNodeOf[3] = {2, 3, 1};
  const int stamp = ++*mark;
  // Each search starts beside its point: one from the first face crossed the mesh, edge after
  // edge, and stopped at the first hole on its way.
  PlaneFaceGrid germs;
  germs.build(bk.nfabk, bk.bfabk, bk.coobk);

  const auto measure = [&](int a, int h, int b) {
    ++s.nedg;
    double dx[3];
    for (int i = 0; i < 3; ++i) dx[i] = crd(i + 1, b) - crd(i + 1, a);
    const double d2 = dx[0] * dx[0] + dx[1] * dx[1] + dx[2] * dx[2];
    s.emax.above(d2, a, b);
    s.emin.below(d2, a, b);
    double ma[3], mh[3], mb[3], la[3], lb[3], lm[3];
    cpymet3d2d(mv.col(a), ma);
    cpymet3d2d(mv.col(h), mh);
    cpymet3d2d(mv.col(b), mb);
    const double lp2 =
        quadra_lenp2_loglag(crd.col(a), crd.col(h), crd.col(b), ma, mh, mb, &kQuadrature);
    logmet2d(ma, la);
    logmet2d(mb, lb);
    // The straight edge's middle takes the log-metric of the background where it lies.
    double xm[3], w[3] = {0.0, 0.0, 0.0}, coon[3], ifdst = 0.0;
    for (int i = 0; i < 3; ++i) xm[i] = 0.5 * (crd(i + 1, a) + crd(i + 1, b));
    const int three = 3, four = 4, none = 0, quiet = 0;
    int start = germs.near(xm), face = 0, ierro = 0;
    kr_surloc1(&three, &four, &bk.npobk, &bk.nfabk, bk.coobk, bk.bfabk, bk.lfabk, bk.fsubk,
               bk.marbk, bk.fmrbk, xm, &none, norma, &isurf, &start, &face, w, coon, &ifdst, &quiet,
               &ierro);
    if (ierro > 0) say(" failed to locate mid node in backmesh (histlenedgp2)").write();
    // A search that names no face leaves the start face, weighed evenly.
    if (face < 1 || face > bk.nfabk) face = ibasb;
    double wsum = w[0] + w[1] + w[2];
    if (!(wsum > 0.0)) w[0] = w[1] = w[2] = wsum = 1.0;
    double l6[6] = {0, 0, 0, 0, 0, 0};
    for (int j = 0; j < 3; ++j) {
      const int v = bk.bfabk[4 * (face - 1) + j];
      for (int i = 0; i < 6; ++i) l6[i] += w[j] / wsum * lbk(i + 1, v);
    }
    cpymet3d2d(l6, lm);
    const double ls = quadra_lenp2_lag(crd.col(a), xm, crd.col(b), la, lm, lb, &kQuadrature);
    const double g = (ls - lp2) / ls;
    s.lsum += lp2;
    s.gsum += g;
    s.lmax.above(lp2, a, b);
    s.lmin.below(lp2, a, b);
    s.gmax.above(g, a, b);
    s.gmin.below(g, a, b);
    if (lp2 <= 0.0) {
      say("  ## ERROR : HISTLENEDG: WRONG DISTANCE ").write();
      say("  MUSTE BE > 0").write();
      printcoord("Pt1", crd.col(a), 3);
      printcoord("Pt2", crd.col(b), 3);
      printmetric("Met1", mv.col(a), 4);
      printmetric("Met2", mv.col(b), 4);
    }
    ++s.length_rows[LengthReport::row_of(lp2) - 1];
    ++s.gain_rows[CurvedLengths::gain_row(g) - 1];
  };

  for (int f = 1; f <= m.nface; ++f) {
    fmark[f - 1] = stamp;
    for (int k = 1; k <= 3; ++k) {
      const int nb = fs(k, f);
      // An edge shared with a face already visited was measured there.
      if (nb >= 1 && fmark[nb - 1] >= stamp) continue;
      measure(bf(tri_lnoed[k - 1][0], f), ho(kNodeOf[k - 1], f), bf(tri_lnoed[k - 1][1], f));
    }
  }
  return s;
}

void print_curved_lengths(const CurvedLengths& s) {
  // An empty mesh has no edge: its shares and averages are 0.
  const double per = s.nedg > 0 ? 100.0 / s.nedg : 0.0;
  const double avg = s.nedg > 0 ? 1.0 / s.nedg : 0.0;
  say("  ------------------------ P2-Riemannian Edges length ").write();
  (say("     Max. R-length  ") << s.lmax.value << " Edge " << s.lmax.a << s.lmax.b).write();
  (say("     Min. R-length  ") << s.lmin.value << " Edge " << s.lmin.a << s.lmin.b).write();
  (say("     Avg. R-length  ") << s.lsum * avg).write();
  say("  -- Unit length edges ").write();
  print_histogram_row("      0.71 < L < 1.41", s.unit(), s.unit() * per);
  say("  -- Histogram (P2-len)").write();
  for (int k = 1; k <= LengthReport::kRows; ++k)
    if (s.length_rows[k - 1] > 0)
      print_histogram_row(LengthReport::kLabels[k - 1], s.length_rows[k - 1],
                          s.length_rows[k - 1] * per);
  say("  ------------------------ Curvature P2-len gain").write();
  (say("     Max. Gain from straight") << s.gmax.value << " Edge " << s.gmax.a << s.gmax.b).write();
  (say("     Min. Gain from straight") << s.gmin.value << " Edge " << s.gmin.a << s.gmin.b).write();
  (say("     Avg. Gain from straight") << s.gsum * avg).write();
  say("  -- Positive gain from curvature ").write();
  print_histogram_row("      0 < (Ls-LP2)/L2", s.positive_gain(), s.positive_gain() * per);
  say("  -- Histogram (Gain) ").write();
  for (int k = 1; k <= CurvedLengths::kGainRows; ++k)
    if (s.gain_rows[k - 1] > 0)
      print_histogram_row(kGainLabels[k - 1], s.gain_rows[k - 1], s.gain_rows[k - 1] * per);
  say("  -- Euclidean Edges length  ").write();
  (say("     Max. E-length  ") << std::sqrt(std::fabs(s.emax.value)) << " Edge " << s.emax.a
                               << s.emax.b)
      .write();
  (say("     Min. E-length  ") << std::sqrt(std::fabs(s.emin.value)) << " Edge " << s.emin.a
                               << s.emin.b)
      .write();
}

CurvedQuality report_curved_quality(int icrit, const int* iopt, const ReadOnly<VolumeMesh>& mesh,
                                    const ReadOnly<Boundary>& bnd, double* rface, const int* bfaho,
                                    int nnodh, const ReadOnly<Metric>& metric,
                                    const Measures& meas) {
  const CurvedQuality q = measure_curved_quality(icrit, iopt[DRAVIK_IOPT_FACE_QUALITY_VARIANT - 1],
                                                 mesh, bnd, rface, bfaho, nnodh, metric, meas);
  if (iopt[DRAVIK_IOPT_VERBOSITY - 1] > 0) print_curved_quality(icrit, *mesh.nelem, q);
  return q;
}

}  // namespace dravik::detail

extern "C" {

void kr_quality_p2(const int* /*nopt*/, const int* iopt, const int* icrit, const int* ndimn,
                   const int* nnode, const int* nnodh, const int* nconi, const int* nconr,
                   const int* mpoin, const int* melem, const int* mface, const int* mboun,
                   const int* npoin, const int* nelem, const int* nface, const int* nboun,
                   const double* coord, const int* intmat, const int* /*esuel*/, const int* bface,
                   const int* bfaho, const int* lfasu, const int* fsufa, const int* lpoib,
                   const int* bconi, const double* bconr, const int* /*nlayer*/,
                   const int* /*iblmet*/, const int* colpoi, const int* coltet, const double* met,
                   double* velem, double* qelem, double* helem, double* vmin, double* vmax,
                   double* qemin, double* qemax, double* aface, double* qface, double* rface,
                   double* amin, double* amax, double* qfmin, double* qfmax) {
  using namespace dravik::detail;
  const CurvedQuality q = report_curved_quality(
      *icrit, iopt,
      ReadOnly<VolumeMesh>{.ndimn = *ndimn,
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
                           .intmat = intmat},
      ReadOnly<Boundary>{.bface = bface,
                         .lfasu = lfasu,
                         .fsufa = fsufa,
                         .bconi = bconi,
                         .bconr = bconr,
                         .lpoib = lpoib},
      rface, bfaho, *nnodh, ReadOnly<Metric>{.nnmet = 6, .met = met},
      Measures{.velem = velem, .qelem = qelem, .helem = helem, .aface = aface, .qface = qface});
  (void)colpoi;
  (void)coltet;
  *vmin = q.vmin;
  *vmax = q.vmax;
  *qemin = q.qemin;
  *qemax = q.qemax;
  *amin = q.amin;
  *amax = q.amax;
  *qfmin = q.qfmin;
  *qfmax = q.qfmax;
}

void histlenedgp2(const int* nnode, const int* nnodh, const int* nface, const int* npoin,
                  const int* bface, const int* bfaho, const int* fsufa, int* fmark, int* mark,
                  const double* coord, const double* met, const int* npobk, const int* nfabk,
                  const int* bfabk, const int* lfabk, const int* fsubk, int* marbk, int* fmrbk,
                  const double* coobk, const double* metbk) {
  using namespace dravik::detail;
  const CurvedBackground bk{.npobk = *npobk,
                            .nfabk = *nfabk,
                            .bfabk = bfabk,
                            .lfabk = lfabk,
                            .fsubk = fsubk,
                            .marbk = marbk,
                            .fmrbk = fmrbk,
                            .coobk = coobk,
                            .metbk = metbk};
  if (first_live_face(bk) == 0) {
    say(" empty backmesh caught by histlenedgp2").write();
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
  const CurvedLengths s = measure_curved_edges({.nnode = *nnode,
                                                .nnodh = *nnodh,
                                                .nface = *nface,
                                                .npoin = *npoin,
                                                .bface = bface,
                                                .bfaho = bfaho,
                                                .fsufa = fsufa,
                                                .coord = coord,
                                                .met = met},
                                               fmark, mark, bk);
  print_curved_lengths(s);
}

}  // extern "C"
