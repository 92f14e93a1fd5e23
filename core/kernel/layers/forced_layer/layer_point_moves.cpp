// A layer point is moved by writing its candidate into the free slot npoin + 1, scoring the
// ball against it, and copying it back only when every test passes: a refused move leaves the
// mesh as it was.
#include "core/kernel/layers/forced_layer/layer_point_moves.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/layers/forced_layer/layer_point_moves_forms.h"
#include "core/kernel/services/local/predicates.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "core/kernel/services/search/line_tests.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"

namespace {

using dravik::detail::print_line;
using dravik::detail::say;

// The surface ball of a moved wall point.
constexpr int kSurfaceBall = 300;
struct MoveBallFaces : dravik::WorkUse<int> {
  static constexpr char name[] = "LAYER MOVE BALL FACES";
};
struct MoveBallLinks : dravik::WorkUse<int> {
  static constexpr char name[] = "LAYER MOVE BALL LINKS";
};
struct MoveBallScores : dravik::WorkUse<double> {
  static constexpr char name[] = "LAYER MOVE BALL SCORES";
};

// The trial slot's fields as the weighted mean over the vertices holding it (metrics in the
// log-Euclidean sense); the squared length of the summed gradient before it is made unit.
double interpolate_fields(const dravik::detail::VolumeMesh& mesh, dravik::detail::Metric& mt,
                          const dravik::detail::LayerFields& fl, int p, const int* verts, int n,
                          const double* w) {
  interpmet(&mesh.mpoin, &n, verts, fl.metfd, w, fl.metfd + 6 * (p - 1));
  interpmet(&mesh.mpoin, &n, verts, mt.met, w, mt.met + 6 * (p - 1));
  double g[3] = {0, 0, 0}, dw = 0, fd = 0;
  for (int i = 0; i < n; ++i) {
    const int v = verts[i] - 1;
    dw += w[i] * fl.dispw[v];
    fd += w[i] * fl.field[v];
    for (int c = 0; c < 3; ++c) g[c] += w[i] * fl.grapw[3 * v + c];
  }
  fl.dispw[p - 1] = dw;
  fl.field[p - 1] = fd;
  const double l2 = g[0] * g[0] + g[1] * g[1] + g[2] * g[2];
  if (l2 > 0)
    for (int c = 0; c < 3; ++c) fl.grapw[3 * (p - 1) + c] = g[c] / std::sqrt(l2);
  return l2;
}

}  // namespace

int dravik::detail::move_layer_point(VolumeMesh& mesh, const ReadOnly<Boundary>& bnd, Metric& mt,
                                     Measures& ms, Stamps& st, const LayerFields& fl,
                                     const LayerMove& mv) {
  const auto co = dravik::table<3>(mesh.coord);
  const auto im = dravik::table<4>(mesh.intmat);
  const auto bf = dravik::table<4>(bnd.bface);
  const int three = 3, four = 4, six = 6, one = 1;
  const int ip = mv.ipoi1, ie = mv.ielem, f0 = mv.iface;
  *mv.iel = 0;
  *mv.imem = 0;
  if (ip < 1 || ip > *mesh.npoin || st.lpoin[ip - 1] != ip || ie < 1 || ie > *mesh.nelem ||
      im(1, ie) <= 0)
    return 1;
  const int ib = bnd.lpoib[ip - 1];
  const bool wall = ib != 0;
  if (wall) {
    if (bnd.bconi[mesh.nconi * (ib - 1) + 3] != 2) return 2;
    if (f0 < 1) {
      print_line(" mov fr eject 3 ", f0);
      return 3;
    }
    if (f0 > *mesh.nface || bf(1, f0) <= 0) return 4;
    if (bf(2, f0) != ip && bf(3, f0) != ip && bf(1, f0) != ip) return 5;
  }
  if (*mesh.npoin >= mesh.mpoin) {
    *mv.imem = 1;
    return 6;
  }
  const int p = *mesh.npoin + 1;
  for (int c = 1; c <= 3; ++c) co(c, p) = mv.coop[c - 1];

  dravik::WorkLease<MoveBallFaces> faces(kSurfaceBall);
  dravik::WorkLease<MoveBallLinks> links(kSurfaceBall);
  dravik::WorkLease<MoveBallScores> scores(2 * kSurfaceBall);
  double *afsup = scores.data(), *qfsup = scores.data() + kSurfaceBall;
  int nfsup = 0;
  if (wall) {
    int cap = kSurfaceBall, ierro = 0;
    ballfr(&four, mesh.npoin, mesh.nface, bnd.bface, bnd.fsufa, st.fmark, st.mark, &ip, &f0, &cap,
           &nfsup, faces.data(), links.data(), &ierro);
    if (ierro != 0) return 100;
    int taken = 0;
    double best = 1e38, bw[3] = {0, 0, 0}, on[3] = {0, 0, 0};
    for (int k = 0; k < nfsup; ++k) {
      int f = faces.data()[k], ans = 0;
      double dist = 0, bary[3] = {0, 0, 0}, coon[3];
      isinface(&three, mesh.npoin, mesh.nface, mesh.coord, bnd.bface, &p, &f, &ans, &dist, bary,
               coon);
      if (ans == 1 && ms.aface[f - 1] > 0 && dist < best) {
        taken = f;
        best = dist;
        for (int j = 0; j < 3; ++j) bw[j] = bary[j] / ms.aface[f - 1], on[j] = coon[j];
      }
    }
    if (taken == 0) return 40;
    for (int c = 1; c <= 3; ++c) co(c, p) = on[c - 1];
    const int verts[3] = {bf(1, taken), bf(2, taken), bf(3, taken)};
    if (interpolate_fields(mesh, mt, fl, p, verts, 3, bw) == 0) {
      say("  ## ERROR: MOVPTOEMETBL2:").write();
      say("     NULL DISTANCE FUNCTION GRADIANT ").write();
      print_line("     POINT ", p);
    }
    double q0f = 0, q1f = 0;
    for (int k = 0; k < nfsup; ++k) {
      const int f = faces.data()[k];
      q0f = std::max(q0f, ms.qface[f - 1]);
      int tri[4] = {bf(1, f), bf(2, f), bf(3, f), 0};
      for (int j = 0; j < 3; ++j)
        if (tri[j] == ip) tri[j] = p;
      qualfa(&three, &four, &six, &mesh.mpoin, &one, &one, &one, tri, mesh.coord, mt.met, &afsup[k],
             &qfsup[k], &mv.icrit);
      q1f = std::max(q1f, qfsup[k]);
    }
    if (mv.tolqua > 0 && q1f >= mv.tolqua * q0f) return 8;
    if (mv.gqmax > 0 && q1f > mv.gqmax) return 9;
  }

  {
    int ierro = 0;
    ball3(&four, mesh.npoin, mesh.nelem, mesh.intmat, mesh.esuel, st.tmark, st.mark, &ip, &ie,
          &mv.mesup, mv.nesup, mv.elsup, mv.ilsup, &ierro);
    if (ierro != 0) return 200;
  }
  const int nesup = *mv.nesup;
  if (!wall) {
    bool found = false;
    for (int k = 0; k < nesup && !found; ++k) {
      int e = mv.elsup[k], ans = -1, neg[4];
      double bary[4];
      isintet2loc(&three, mesh.npoin, mesh.nelem, mesh.coord, &co(1, p), mesh.intmat, &e, bary,
                  &ans, neg);
      if (ans != 0 || ms.velem[e - 1] <= 0) continue;
      found = true;
      double w[4];
      for (int i = 0; i < 4; ++i) w[i] = std::abs(bary[i]) / ms.velem[e - 1];
      const double l2 = interpolate_fields(mesh, mt, fl, p, im.col(e), 4, w);
      if (l2 == 0) {
        say("  ## ERROR: MOVPTOEMETBL2: NULL DISTANCE ").write();
        say("  FUNCTION GRADIANT ").write();
        print_line("  POINT ", p, " NRM ", l2);
        print_line("  DBARY ", w[0], w[1], w[2], w[3]);
        for (int i = 1; i <= 4; ++i) {
          const double* g = fl.grapw + 3 * (im(i, e) - 1);
          print_line("  GRA   ", g[0], g[1], g[2]);
        }
      }
    }
    if (!found) return 50;
  }

  double q0 = 0, q1 = 0;
  for (int k = 0; k < nesup; ++k) q0 = std::max(q0, ms.qelem[mv.elsup[k] - 1]);
  for (int k = 0; k < nesup; ++k) {
    const int e = mv.elsup[k];
    int tet[4];
    for (int i = 1; i <= 4; ++i) tet[i - 1] = im(i, e) == ip ? p : im(i, e);
    double hgt = 0, htar = mv.htar2;
    int iroff = 0;
    qualtet(&three, &four, &six, &mesh.mpoin, &one, &one, &one, tet, mesh.coord, mt.met,
            &mv.vlsup[k], &mv.qlsup[k], &hgt, &iroff, &mv.icrit, &htar);
    if (mv.vlsup[k] <= 0 || iroff != 0) {
      *mv.iel = k + 1;
      return 10;
    }
    q1 = std::max(q1, mv.qlsup[k]);
    if (mv.gqmax > 0 && q1 > mv.gqmax) return 11;
  }
  if (mv.tolqua > 0 && q1 >= mv.tolqua * q0) return 12;

  for (int c = 1; c <= 3; ++c) co(c, ip) = co(c, p);
  fl.dispw[ip - 1] = fl.dispw[p - 1];
  fl.field[ip - 1] = fl.field[p - 1];
  for (int k = 0; k < nfsup && wall; ++k) {
    ms.aface[faces.data()[k] - 1] = afsup[k];
    ms.qface[faces.data()[k] - 1] = qfsup[k];
  }
  for (int k = 0; k < nesup; ++k) {
    ms.velem[mv.elsup[k] - 1] = mv.vlsup[k];
    ms.qelem[mv.elsup[k] - 1] = mv.qlsup[k];
  }
  return 0;
}

extern "C" {

void movptoemetbl2(const int* ndimn, const int* nnode, const int* melem, const int* mpoin,
                   const int* mboun, const int* mface, int* npoin, int* nelem, int* nface,
                   double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
                   int* nboun, const int* nconi, const int* nconr, int* bconi, double* bconr,
                   int* lpoib, int* lpoin, const int* nsurf, const int* bsurf, double* met,
                   double* dispw, double* grapw, double* metfd, double* field, const int* ipoi1,
                   const int* ielem, const int* iface, const double* coop, double* velem,
                   double* qelem, double* aface, double* qface, const int* icrit,
                   const double* htar2, const double* tolqua, const double* gqmax, int* fmark,
                   int* tmark, int* mark, const int* mesup, int* nesup, int* elsup, int* ilsup,
                   double* vlsup, double* qlsup, int* imem, int* ierro, int* iel) {
  (void)nsurf, (void)bsurf;
  dravik::detail::VolumeMesh mesh{.ndimn = *ndimn,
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
                                  .esuel = esuel};
  const dravik::detail::ReadOnly<dravik::detail::Boundary> bnd{.bface = bface,
                                                               .lfasu = lfasu,
                                                               .fsufa = fsufa,
                                                               .bconi = bconi,
                                                               .bconr = bconr,
                                                               .lpoib = lpoib};
  dravik::detail::Metric mt{.nnmet = 6, .met = met};
  dravik::detail::Measures ms{.velem = velem, .qelem = qelem, .aface = aface, .qface = qface};
  dravik::detail::Stamps st{.lpoin = lpoin, .tmark = tmark, .fmark = fmark, .mark = mark};
  const dravik::detail::LayerFields fl{
      .dispw = dispw, .grapw = grapw, .metfd = metfd, .field = field};
  const dravik::detail::LayerMove mv{.ipoi1 = *ipoi1,
                                     .ielem = *ielem,
                                     .iface = *iface,
                                     .coop = coop,
                                     .icrit = *icrit,
                                     .htar2 = *htar2,
                                     .tolqua = *tolqua,
                                     .gqmax = *gqmax,
                                     .mesup = *mesup,
                                     .nesup = nesup,
                                     .elsup = elsup,
                                     .ilsup = ilsup,
                                     .vlsup = vlsup,
                                     .qlsup = qlsup,
                                     .imem = imem,
                                     .iel = iel};
  dravik::run_entry(
      [&] { *ierro = dravik::detail::move_layer_point(mesh, bnd, mt, ms, st, fl, mv); });
}

void isbledge(const int*, const int*, const int*, const int*, const int*, const int* blprv,
              const int* ipoi1, const int* ipoi2, int* ans) {
  *ans = blprv[*ipoi1 - 1] == *ipoi2 || blprv[*ipoi2 - 1] == *ipoi1 ? 1 : 0;
}

}  // extern "C"
