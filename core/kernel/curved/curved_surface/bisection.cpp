#include "core/kernel/curved/curved_surface/bisection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/io/high_order_writers.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/highorder/p2_measures.h"
#include "core/kernel/curved/curved_surface/curved_surface.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/log_exp.h"

namespace dravik::detail {
namespace {

using ffmt::List;

constexpr double kBisectionEps = 2.220446049250313e-16;

// The curved mesh the probes are located in: the current faces and the cavity list.
struct BisectionMesh {
  int ndimn, nnode, nnodh, npoin, nface;
  const double* coord;
  const int *bface, *bfaho, *fsufa, *lfasu;
  int* mark;
  int* fmark;
  int nfsup;
  const int* fasup;
  int mstac;
  int* lstac;
};

void stop_bisection(const char* text) {
  (List() << text).write();
  raise_exit(DRAVIK_EXIT_ERROR);
}

void require_background(int nfabk, const int* bfabk) {
  for (int f = 1; f <= nfabk; ++f)
    if (bfabk[4 * (f - 1)] > 0) return;
  stop_bisection(" ## empty backmesh caught by aux_getbissecipins");
}

// The whole curved mesh as plane P2 triangles; the writer reads four vertex rows and three
// nodes per face, so other widths are copied to those first.
void dump_curved_mesh(const BisectionMesh& m, const char* name) {
  const int nf = std::max(m.nface, 0);
  std::vector<int> rows(4 * static_cast<std::size_t>(nf)), nodes(3 * static_cast<std::size_t>(nf));
  for (int f = 0; f < nf; ++f)
    for (int j = 0; j < 3; ++j) {
      rows[4 * f + j] = m.bface[static_cast<std::ptrdiff_t>(m.nnode) * f + j];
      nodes[3 * f + j] = m.bfaho[static_cast<std::ptrdiff_t>(m.nnodh) * f + j];
    }
  const int dim = 2, deg = 2, none = 0;
  zmfwrtmshho(name, &dim, &deg, &m.npoin, &none, &nf, m.coord, &none, &none, &none, rows.data(),
              nodes.data(), m.lfasu, static_cast<int>(std::strlen(name)));
}

// 0 when the probe lies in the curved mesh, else the localisation's code (or -1: too far).
int probe(const BisectionMesh& m, const double* x) {
  std::vector<int> fasup(m.fasup, m.fasup + m.nfsup);
  int nfsup = m.nfsup, ifclo = m.nfsup >= 1 ? m.fasup[0] : 0, ierro = 0;
  const int quiet = 0, ngrow = 0;
  double bary[4], dist = 0;
  kr_p2surloc2d(&m.ndimn, &m.nnode, &m.nnodh, &m.npoin, &m.nface, m.coord, m.bface, m.bfaho,
                m.fsufa, m.lfasu, m.mark, m.fmark, &m.mstac, m.lstac, &m.nfsup, &nfsup,
                fasup.data(), x, &ifclo, bary, &dist, &quiet, &ngrow, &ierro);
  if (ierro > 0) return ierro;
  return dist > 1e-12 ? -1 : 0;
}

// The unit bisector at p between a and b; for nearly opposite sides the perpendicular whose
// probe stays in the mesh. ierro 8 when neither side does.
void bisector(const BisectionMesh& m, const double* p, const double* a, const double* b, int iprt,
              int which, double* out, int* ierro) {
  const double u0[2] = {a[0] - p[0], a[1] - p[1]}, w0[2] = {b[0] - p[0], b[1] - p[1]};
  const double la = u0[0] * u0[0] + u0[1] * u0[1], lb = w0[0] * w0[0] + w0[1] * w0[1];
  if (la <= kBisectionEps || lb <= kBisectionEps)
    stop_bisection("!!! an edge proposed by proto_p2etoil2d has 0 length !!!");
  const double na = std::sqrt(la), nb = std::sqrt(lb);
  const double u[2] = {u0[0] / na, u0[1] / na}, w[2] = {w0[0] / nb, w0[1] / nb};
  double bis[2] = {0.5 * (u[0] + w[0]), 0.5 * (u[1] + w[1])};
  const double lbis = bis[0] * bis[0] + bis[1] * bis[1];
  if (lbis > 1e-12) {
    out[0] = bis[0] / std::sqrt(lbis);
    out[1] = bis[1] / std::sqrt(lbis);
    return;
  }
  if (iprt > 0) (List() << " case of almost alignment, take orthogonal instead").write();
  bis[0] = -(w[1] - u[1]);
  bis[1] = w[0] - u[0];
  const double h = 0.001 * std::min(na, nb);
  const double plus[2] = {p[0] + h * bis[0], p[1] + h * bis[1]};
  const double minus[2] = {p[0] - h * bis[0], p[1] - h * bis[1]};
  const int in_plus = probe(m, plus), in_minus = probe(m, minus);
  const bool out_plus = in_plus != 0, out_minus = in_minus != 0;
  if (out_plus && out_minus) {
    if (iprt > 0) (List() << " -- Couldnt keep ipins + hbissec in cav !!").write();
    *ierro = 8;
    return;
  }
  if (out_plus != out_minus) {
    if (iprt > 0) (List() << " -- Only one possible direction possible for bisse0").write();
    const double s = out_plus ? -1.0 : 1.0;
    const double n = std::hypot(bis[0], bis[1]);
    out[0] = s * bis[0] / n;
    out[1] = s * bis[1] / n;
    if (in_minus > 0) *ierro = in_minus;
    return;
  }
  if (which == 1) {
    (List() << " ##### !!!! THIS SHOULD NOT HAPPEN -> CHECK aux_getbissecipins (1)").write();
    if (dbugf >= 1) dump_curved_mesh(m, "dbgbissec.meshb");
    raise_exit(DRAVIK_EXIT_ERROR);
  }
  stop_bisection(" ##### !!!! THIS SHOULD NOT HAPPEN -> CHECK aux_getbissecipins (2)");
}

}  // namespace
}  // namespace dravik::detail

using dravik::detail::BisectionMesh;
using dravik::ffmt::List;

extern "C" {

void aux_getbissecipins(const int* ndimn, const int* nnode, const int* nnodh, const int* nface,
                        const int* npoin, const int* bface, const int* bfaho, const int* fsufa,
                        const int* lfasu, const double* coord, int* mark, int* fmark,
                        const int* /*npobk*/, const int* nfabk, const int* bfabk,
                        const int* /*lfabk*/, const int* /*fsubk*/, int* /*marbk*/, int* /*fmrbk*/,
                        const double* /*coobk*/, const double* /*metbk*/, const int* nfsup,
                        const int* fasup, const int* nwipo, const int* lwipo, const int* ipins,
                        const int* mstac, int* lstac, const int* iprt, int* dobis, double* bisse0,
                        int* ierro) {
  dravik::detail::require_background(*nfabk, bfabk);
  if (*nwipo <= 0) {
    *ierro = 0;
    *dobis = 0;
    return;
  }
  *dobis = 1;
  if (*nwipo == 1) {
    if (*iprt > 0) (List() << "proto_movehonodes case nwipo = 1 not manageable, stop").write();
    *ierro = 9;
    return;
  }
  *ierro = 0;
  if (*iprt > 0) {
    (List() << " --- Point to start on the boundary of the cavity. ").write();
    (List() << "       -> get bissectrix, use for later intersections instead of optim").write();
  }
  const BisectionMesh m{*ndimn, *nnode, *nnodh, *npoin, *nface, coord, bface,  bfaho,
                        fsufa,  lfasu,  mark,   fmark,  *nfsup, fasup, *mstac, lstac};
  auto x = [&](int p) { return coord + static_cast<std::ptrdiff_t>(*ndimn) * (p - 1); };
  dravik::detail::bisector(m, x(*ipins), x(lwipo[1]), x(lwipo[3]), *iprt, 1, bisse0, ierro);
  if (*ierro == 8) *dobis = 0;
}

void aux_getbisseccav(const int* ndimn, const int* nnode, const int* nnodh, const int* nface,
                      const int* npoin, const int* bface, const int* bfaho, const int* fsufa,
                      const int* lfasu, const double* coord, int* mark, int* fmark,
                      const int* /*npobk*/, const int* nfabk, const int* bfabk,
                      const int* /*lfabk*/, const int* /*fsubk*/, int* /*marbk*/, int* /*fmrbk*/,
                      const double* /*coobk*/, const double* /*metbk*/, const int* nfsup,
                      const int* fasup, const int* nwipo, const int* /*lwipo*/,
                      const int* /*ipins*/, const int* ipoin, const int* ipoho, const int* ifop,
                      const int* /*nfopt*/, const int* bfacl, const int* bfahl, const int* mstac,
                      int* lstac, const int* iprt, double* bissec, int* ierro) {
  dravik::detail::require_background(*nfabk, bfabk);
  if (*nwipo == 1) {
    if (*iprt > 0) (List() << "proto_movehonodes case nwipo = 1 not manageable, stop").write();
    *ierro = 9;
    return;
  }
  *ierro = 0;
  if (*iprt > 1) (List() << " --- Get edge in bissectrix direction ").write();
  // Local edge i joins lnoed(:, i) and carries node lnoho(i).
  static constexpr int lnoed[3][2] = {{2, 3}, {3, 1}, {1, 2}};
  static constexpr int lnoho[3] = {2, 3, 1};
  int ipo[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    const int* face = bfacl + 3 * (ifop[k] - 1);
    const int* nodes = bfahl + 3 * (ifop[k] - 1);
    for (int i = 0; i < 3 && ipo[k] == 0; ++i) {
      const int node = nodes[lnoho[i] - 1];
      if (node == *ipoho) continue;
      if (face[lnoed[i][0] - 1] == *ipoin || face[lnoed[i][1] - 1] == *ipoin) ipo[k] = node;
    }
  }
  const BisectionMesh m{*ndimn, *nnode, *nnodh, *npoin, *nface, coord, bface,  bfaho,
                        fsufa,  lfasu,  mark,   fmark,  *nfsup, fasup, *mstac, lstac};
  auto x = [&](int p) { return coord + static_cast<std::ptrdiff_t>(*ndimn) * (p - 1); };
  dravik::detail::bisector(m, x(*ipoin), x(ipo[0]), x(ipo[1]), *iprt, 2, bissec, ierro);
}

double opt_bissecqual(const int* ndimn, const int* nnode, const int* nnodh, const int* npoin,
                      const int* /*npopt*/, const int* nfopt, double* coord, double* met,
                      const int* bfacl, const int* bfahl, const int* lpext, const int* ifclbk,
                      const double* bissec, const int* npobk, const int* nfabk, const int* bfabk,
                      const int* lfabk, const int* fsubk, int* marbk, int* fmrbk,
                      const double* coobk, const double* metbk, const int* ifopt, const int* ipops,
                      const double* xopt, int* ierro) {
  const std::ptrdiff_t nd = *ndimn;
  int v[2];
  double saved[2][2];
  for (int k = 0; k < 2; ++k) {
    const int p = ipops[k];
    v[k] = lpext[4 * (p - 1)];
    double* x = coord + nd * (v[k] - 1);
    saved[k][0] = x[0];
    saved[k][1] = x[1];
    x[0] += xopt[k] * bissec[2 * (p - 1)];
    x[1] += xopt[k] * bissec[2 * (p - 1) + 1];
  }
  auto restore = [&] {
    for (int k = 0; k < 2; ++k) {
      double* x = coord + nd * (v[k] - 1);
      x[0] = saved[k][0];
      x[1] = saved[k][1];
    }
  };
  const int base = ifclbk[ipops[0] - 1];
  double norma[3];
  gnorfa(npobk, coobk, bfabk + 4 * (base - 1), norma);
  const int iref = lfabk[base - 1];
  const int three = 3, four = 4, none = 0, quiet = 0;
  *ierro = 0;
  for (int k = 0; k < 2; ++k) {
    const double* x = coord + nd * (v[k] - 1);
    const double p3[3] = {x[0], x[1], 0.0};
    const int start = ifclbk[ipops[k] - 1];
    int ifclo = 0;
    double w[3], coon[3], dist = 0;
    kr_surloc1(&three, &four, npobk, nfabk, coobk, bfabk, lfabk, fsubk, marbk, fmrbk, p3, &none,
               norma, &iref, &start, &ifclo, w, coon, &dist, &quiet, ierro);
    if (*ierro > 0) {
      restore();
      return 0;
    }
    const double sum = std::abs(w[0]) + std::abs(w[1]) + std::abs(w[2]);
    for (double& c : w) c = std::abs(c) / sum;
    interpmetlog(npobk, &three, bfabk + 4 * (ifclo - 1), metbk, w, met + 6 * (v[k] - 1));
  }
  const int one = 1, zero = 0, two = 2;
  const double q = p2_triqualaniso(ndimn, nnode, nnodh, npoin, nfopt, bfacl, bfahl, coord, met,
                                   ifopt, &one, &zero, &zero, &zero, &two);
  restore();
  return q;
}

}  // extern "C"
