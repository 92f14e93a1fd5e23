// Both forcings look for their candidate first and change the mesh only once it is found; after
// the change, the germs of the touched tetrahedra are refreshed so that later ball walks from
// base and fbase start in live elements.
#include "core/kernel/layers/layer_forcing/forced_edges.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/layers/forced_layer/column_links.h"
#include "core/kernel/layers/layer_forcing/forcing_forms.h"
#include "core/kernel/services/local/predicates.h"
#include "core/kernel/services/local/triangle_normals.h"
#include "core/kernel/services/search/line_tests.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"
#include "core/kernel/volume/edge_operators/edge_operators_forms.h"
#include "core/kernel/volume/swap/aniso_swap.h"

namespace {

using dravik::detail::Boundary;
using dravik::detail::ColumnTop;
using dravik::detail::ForcedColumns;
using dravik::detail::Measures;
using dravik::detail::Metric;
using dravik::detail::print_line;
using dravik::detail::say;
using dravik::detail::Stamps;
using dravik::detail::VolumeMesh;
using dravik::kernel::lnofa;
using dravik::kernel::tri_lnoed;

constexpr int kBall = 3000;
constexpr int kSurfaceBall = 500;
struct ForcingBall : dravik::WorkUse<int> {
  static constexpr char name[] = "LAYER FORCING BALL";
};

// "  ## ERROR: <who><text>" as one record.
void error_line(const char* who, const char* text) {
  const std::string line = std::string("  ## ERROR: ") + who + text;
  say(line.c_str()).write();
}

[[noreturn]] void stop() {
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

// The ball of the column top, which must exist: a top is a live vertex.
int top_ball(const char* who, VolumeMesh& mesh, Stamps& st, int p, int* elsup, int* ilsup) {
  const int four = 4, mesup = kBall;
  int nesup = 0, ierro = 0;
  ball3(&four, mesh.npoin, mesh.nelem, mesh.intmat, mesh.esuel, st.tmark, st.mark, &p,
        &st.base[p - 1], &mesup, &nesup, elsup, ilsup, &ierro);
  if (ierro != 0) {
    error_line(who, ": CANNOT COMPUTE ");
    say("  SURRONDING ELEMENTS ").write();
    print_line("  IP ", p);
    stop();
  }
  if (nesup == 0) {
    error_line(who, ": POINT NOT CONNECTED ");
    print_line("  ip ", p, " NESUP ", 0);
    stop();
  }
  return nesup;
}

// Tetrahedron t is live and new around a change: the germs of its vertices and of the boundary
// points of its boundary faces point at it; `owner` also makes it own those faces.
void refresh_germs(VolumeMesh& mesh, Boundary& bnd, Stamps& st, const ForcedColumns& lc, int t,
                   bool owner) {
  const auto im = dravik::table<4>(mesh.intmat);
  const auto ev = dravik::table<4>(mesh.esuel);
  const auto bf = dravik::table<4>(bnd.bface);
  for (int i = 1; i <= 4; ++i) {
    st.base[im(i, t) - 1] = t;
    if (ev(i, t) >= 0) continue;
    const int f = -ev(i, t);
    if (owner) bf(4, f) = t;
    for (int j = 1; j <= 3; ++j) {
      const int b = bnd.lpoib[bf(j, f) - 1];
      if (b > 0) lc.fbase[b - 1] = f;
    }
  }
}

void link_or_stop(VolumeMesh& mesh, const ForcedColumns& lc, const ColumnTop& top, int q,
                  const char* who) {
  int ierro = 0;
  bllink(&lc.nldat, &lc.nplay, mesh.npoin, lc.bldat, lc.blprv, lc.blnxt, &top.inor, &top.ip, &q,
         &ierro);
  if (ierro == 0) return;
  error_line(who, ": BLLINK FAILS ");
  print_line("  POINT ", top.ip, " IN LAYER ", top.iv);
  stop();
}

void edge_or_stop(VolumeMesh& mesh, Stamps& st, int p, int q, const char* who) {
  const int four = 4;
  int ans = 0, ierro = 0;
  chkedg(&four, mesh.npoin, mesh.nelem, mesh.intmat, mesh.esuel, st.tmark, st.mark, st.base, &p, &q,
         &ans, &ierro);
  if (ans >= 1 && ierro == 0) return;
  error_line(who, ": EDGE NOT CREATED (VOL) ! ");
  print_line("  CHKEDG RETURNS ANS ", ans);
  print_line("  POINTS ", p, q);
  stop();
}

// Splits edge (is1, is2) of tetrahedron e at x under the forcing's settings; on success the
// new point's ball is in elsup/ilsup.
int split_at(VolumeMesh& mesh, Boundary& bnd, Metric& mt, Measures& ms, Stamps& st,
             const ForcedColumns& lc, int is1, int is2, int e, double t, const double* x,
             int* nesup, int* elsup, int* ilsup) {
  int iopen = 0, iface = 0, imem = 0, idiag = 0;
  const dravik::detail::LayerSplit sp{.ipoi1 = is1,
                                      .ipoi2 = is2,
                                      .ielem = e,
                                      .poi1 = t,
                                      .coorp = x,
                                      .icrit = 1,
                                      .htar2 = -1,
                                      .tolqua = -1,
                                      .gqmax = -1,
                                      .solqua = -1,
                                      .sqmax = -1,
                                      .mesup = kBall,
                                      .nesup = nesup,
                                      .elsup = elsup,
                                      .ilsup = ilsup,
                                      .iopen = &iopen,
                                      .iface = &iface,
                                      .imem = &imem,
                                      .idiag = &idiag};
  return dravik::detail::split_layer_edge(mesh, bnd, lc.bsurf, mt, lc.metfd, ms, st, sp);
}

// The new point r on edge (is1, is2): no colour, no links but the one to the top, the metrics
// of is1, its ball's germs current.
void complete_split(VolumeMesh& mesh, Boundary& bnd, Metric& mt, Measures& ms, Stamps& st,
                    const ForcedColumns& lc, const ColumnTop& top, int is1, int nesup,
                    const int* elsup, const char* who) {
  const int r = *mesh.npoin;
  ms.colpoi[r - 1] = 0;
  st.pmark[r - 1] = 0;
  lc.blprv[r - 1] = 0;
  lc.blnxt[r - 1] = 0;
  for (int k = 0; k < 6; ++k) {
    mt.met[6 * (r - 1) + k] = mt.met[6 * (is1 - 1) + k];
    lc.metfd[6 * (r - 1) + k] = lc.metfd[6 * (is1 - 1) + k];
  }
  dravik::detail::refresh_ball(mesh, bnd, ms, st, lc, nesup, elsup);
  link_or_stop(mesh, lc, top, r, who);
}

}  // namespace

void dravik::detail::refresh_ball(VolumeMesh& mesh, Boundary& bnd, Measures& ms, Stamps& st,
                                  const ForcedColumns& lc, int nesup, const int* elsup) {
  for (int k = 0; k < nesup; ++k) {
    ms.coltet[elsup[k] - 1] = 0;
    refresh_germs(mesh, bnd, st, lc, elsup[k], false);
  }
}

int dravik::detail::force_face(VolumeMesh& mesh, Boundary& bnd, Metric& mt, Measures& ms,
                               Stamps& st, const ForcedColumns& lc, const ColumnTop& top) {
  if (lc.blcob[top.inor - 1] != 0) return 1;
  const auto co = dravik::table<3>(mesh.coord);
  const auto im = dravik::table<4>(mesh.intmat);
  const auto ev = dravik::table<4>(mesh.esuel);
  const int p = top.ip, three = 3;
  const double* n = lc.blnor + 3 * (top.inor - 1);
  dravik::WorkLease<ForcingBall> ball(2 * kBall);
  int *elsup = ball.data(), *ilsup = ball.data() + kBall;
  const int nesup = top_ball("CREAFA", mesh, st, p, elsup, ilsup);

  int e = 0, il = 0, o = 0;
  for (int k = 0; k < nesup && o == 0; ++k) {
    e = elsup[k];
    il = ilsup[k];
    int tri[3];
    for (int j = 0; j < 3; ++j) tri[j] = im(lnofa[il - 1][j], e);
    double m[3], t = 0;
    const double eps = 1e-12;
    int jerro = 0;
    getnrm(&three, &three, mesh.npoin, mesh.coord, tri, m, &eps, &jerro);
    if (jerro != 0) continue;
    lineface(&co(1, p), n, &co(1, tri[0]), m, &t, &jerro);
    if (jerro != 0) continue;
    const int b = ev(il, e);
    if (b < 1) return 1;
    const double q[3] = {co(1, p) + t * n[0], co(2, p) + t * n[1], co(3, p) + t * n[2]};
    int ans = 0;
    double dist = 0, bary[3], coon[3];
    isinface2(&three, mesh.npoin, mesh.coord, tri, q, &ans, &dist, bary, coon);
    if (ans != 1) continue;
    int j = 0;
    for (int i = 1; i <= 4; ++i)
      if (ev(i, b) == e) j = i;
    if (j == 0) {
      say("  ## ERROR: CREAFA: WRONG DATA BASE ").write();
      print_line("  LOOKING FOR ", e, " IN VOI OF ", b);
      print_line("  ESUEL ", e, " = ", ev(1, e), ev(2, e), ev(3, e), ev(4, e));
      print_line("  ESUEL ", b, " = ", ev(1, b), ev(2, b), ev(3, b), ev(4, b));
      stop();
    }
    if (lc.blprv[im(j, b) - 1] == 0) o = im(j, b);
  }
  if (o == 0) return 1;

  // No size criterion is asked, so the swap's heights are only written, never read.
  std::vector<double> helem(static_cast<std::size_t>(mesh.melem), 0.0);
  const int six = 6, zero = 0, four = 4;
  const double hloc2 = -1;
  int npos[3] = {0, 0, 0}, iswap = 0, imem = 0;
  double qbest = 0;
  aisoswap3d23(&three, &four, &six, &mesh.melem, mesh.nelem, mesh.npoin, &e, &il, &zero, &zero,
               &hloc2, mesh.intmat, mesh.esuel, lc.ledge, mesh.coord, mt.met, ms.velem, ms.qelem,
               helem.data(), npos, &iswap, &qbest, &imem);
  if (iswap == 0) return 1;
  for (const int t : npos) {
    st.tmark[t - 1] = 0;
    lc.ledge[t - 1] = 1;
    refresh_germs(mesh, bnd, st, lc, t, true);
  }
  link_or_stop(mesh, lc, top, o, "CREAFA");
  edge_or_stop(mesh, st, p, o, "CREAFA");
  return 0;
}

int dravik::detail::force_edge(VolumeMesh& mesh, Boundary& bnd, Metric& mt, Measures& ms,
                               Stamps& st, const ForcedColumns& lc, const ColumnTop& top) {
  const auto co = dravik::table<3>(mesh.coord);
  const auto im = dravik::table<4>(mesh.intmat);
  const auto bf = dravik::table<4>(bnd.bface);
  const int p = top.ip;
  const double* n = lc.blnor + 3 * (top.inor - 1);
  dravik::WorkLease<ForcingBall> lists(4 * kBall);
  int *elsup = lists.data(), *ilsup = lists.data() + kBall;
  int *newel = lists.data() + 2 * kBall, *newil = lists.data() + 3 * kBall;
  int nnew = 0;

  if (lc.blcob[top.inor - 1] != 0) {
    // A top off the surface has no seed face to walk from.
    const int b = bnd.lpoib[p - 1];
    if (b < 1 || lc.fbase[b - 1] < 1 || lc.fbase[b - 1] > *mesh.nface) return 1;
    const int four = 4, mfsup = kSurfaceBall;
    int nfsup = 0, ierro = 0;
    ballfr(&four, mesh.npoin, mesh.nface, bnd.bface, bnd.fsufa, st.fmark, st.mark, &p,
           &lc.fbase[b - 1], &mfsup, &nfsup, elsup, ilsup, &ierro);
    for (int k = 0; k < nfsup; ++k) {
      const int f = elsup[k];
      const int ref = bnd.lfasu[f - 1];
      if (ref >= 1 && ref <= lc.nblref && lc.blref[ref - 1] == 1) continue;
      int il = 0;
      for (int j = 1; j <= 3; ++j)
        if (bf(j, f) == p) il = j;
      if (il == 0) continue;
      const int is1 = bf(tri_lnoed[il - 1][0], f), is2 = bf(tri_lnoed[il - 1][1], f);
      const double v[3] = {co(1, is2) - co(1, is1), co(2, is2) - co(2, is1),
                           co(3, is2) - co(3, is1)};
      double s = 0, t = 0;
      int jerro = 0;
      lineline(&co(1, p), n, &co(1, is1), v, &s, &t, &jerro);
      if (jerro != 0 || !(t > 0 && t < 1)) continue;
      const double x[3] = {co(1, is1) + t * v[0], co(2, is1) + t * v[1], co(3, is1) + t * v[2]};
      if (split_at(mesh, bnd, mt, ms, st, lc, is1, is2, bf(4, f), t, x, &nnew, newel, newil) != 0)
        continue;
      complete_split(mesh, bnd, mt, ms, st, lc, top, is1, nnew, newel, "CREAED");
      edge_or_stop(mesh, st, p, *mesh.npoin, "CREADG");
      return 0;
    }
    return 1;
  }

  const int nesup = top_ball("CREADG", mesh, st, p, elsup, ilsup);
  for (int k = 0; k < nesup; ++k) {
    const int e = elsup[k], il = ilsup[k];
    int tri[3];
    for (int j = 0; j < 3; ++j) tri[j] = im(lnofa[il - 1][j], e);
    for (int j = 0; j < 3; ++j) {
      const int is1 = tri[tri_lnoed[j][0] - 1], is2 = tri[tri_lnoed[j][1] - 1];
      if (bnd.lpoib[is1 - 1] != 0 && bnd.lpoib[is2 - 1] != 0) continue;
      const double v[3] = {co(1, is2) - co(1, is1), co(2, is2) - co(2, is1),
                           co(3, is2) - co(3, is1)};
      double s = 0, t = 0;
      int jerro = 0;
      lineline(&co(1, p), n, &co(1, is1), v, &s, &t, &jerro);
      if (jerro != 0 || !(t > 0 && t <= 1)) continue;
      const double x[3] = {co(1, p) + s * n[0], co(2, p) + s * n[1], co(3, p) + s * n[2]};
      if (split_at(mesh, bnd, mt, ms, st, lc, is1, is2, e, t, x, &nnew, newel, newil) != 0)
        continue;
      complete_split(mesh, bnd, mt, ms, st, lc, top, is1, nnew, newel, "CREAED");
      return 0;
    }
  }
  return 1;
}

namespace {

// Both forcings take one argument list; this is what they read of it.
struct ForcingCall {
  VolumeMesh mesh;
  Boundary bnd;
  Metric mt;
  Measures ms;
  Stamps st;
  ForcedColumns lc;
  ColumnTop top;
};

}  // namespace

extern "C" {

void creafa(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
            const int* nnmet, const int* mpoin, const int* melem, const int* mface,
            const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
            int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr,
            const int* nsurf, const int* bsurf, int* lpoib, int* base, int* fbase, int* lpoin,
            int* pmark, int* tmark, int* fmark, int* mark, double* velem, double* qelem,
            double* aface, double* qface, int* colpoi, int* coltet, double* sizlay, double* field,
            double* metfd, double* dispw, double* grapw, double* met, const int* mldat,
            const int* mplay, const int* mlnor, const int* mfaco, int* nplay, int* nlnor,
            int* nfaco, int* bldat, double* blnor, int* blcob, int* bfaco, int* blnxt, int* blprv,
            int* nfabo, int* bfabo, const int* nblref, const int* blref, const int* iv,
            const int* ip, const int* inor, const int* medge, int* ledge, int* ledg1, int* ledg2,
            int* ierro) {
  (void)nsurf, (void)sizlay, (void)field, (void)dispw, (void)grapw, (void)mplay, (void)mlnor,
      (void)mfaco, (void)nlnor, (void)nfaco, (void)bfaco, (void)nfabo, (void)bfabo, (void)medge,
      (void)ledg1, (void)ledg2;
  ForcingCall c{
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .mt = {.nnmet = *nnmet, .met = met},
      .ms = dravik::detail::argument_measures(velem, qelem, aface, qface, colpoi, coltet),
      .st = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .lc = dravik::detail::forced_columns(mldat, nplay, bldat, blprv, blnxt, blnor, blcob, blref,
                                           nblref, fbase, metfd, bsurf, ledge),
      .top = {.iv = *iv, .ip = *ip, .inor = *inor}};
  dravik::run_entry(
      [&] { *ierro = dravik::detail::force_face(c.mesh, c.bnd, c.mt, c.ms, c.st, c.lc, c.top); });
}

void creadg(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
            const int* nnmet, const int* mpoin, const int* melem, const int* mface,
            const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
            int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr,
            const int* nsurf, const int* bsurf, int* lpoib, int* base, int* fbase, int* lpoin,
            int* pmark, int* tmark, int* fmark, int* mark, double* velem, double* qelem,
            double* aface, double* qface, int* colpoi, int* coltet, double* sizlay, double* field,
            double* metfd, double* dispw, double* grapw, double* met, const int* mldat,
            const int* mplay, const int* mlnor, const int* mfaco, int* nplay, int* nlnor,
            int* nfaco, int* bldat, double* blnor, int* blcob, int* bfaco, int* blnxt, int* blprv,
            int* nfabo, int* bfabo, const int* nblref, const int* blref, const int* iv,
            const int* ip, const int* inor, const int* medge, int* ledge, int* ledg1, int* ledg2,
            int* ierro) {
  (void)nsurf, (void)sizlay, (void)field, (void)dispw, (void)grapw, (void)mplay, (void)mlnor,
      (void)mfaco, (void)nlnor, (void)nfaco, (void)bfaco, (void)nfabo, (void)bfabo, (void)medge,
      (void)ledg1, (void)ledg2;
  ForcingCall c{
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .mt = {.nnmet = *nnmet, .met = met},
      .ms = dravik::detail::argument_measures(velem, qelem, aface, qface, colpoi, coltet),
      .st = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .lc = dravik::detail::forced_columns(mldat, nplay, bldat, blprv, blnxt, blnor, blcob, blref,
                                           nblref, fbase, metfd, bsurf, ledge),
      .top = {.iv = *iv, .ip = *ip, .inor = *inor}};
  dravik::run_entry(
      [&] { *ierro = dravik::detail::force_edge(c.mesh, c.bnd, c.mt, c.ms, c.st, c.lc, c.top); });
}

}  // extern "C"
