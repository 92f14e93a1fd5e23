// The layer builder works on first segments only: everything above a layer point's first point
// is left to later layers, and the colour 2 marks a segment that is done, so that the passes
// converge and later merges keep it.
#include "core/kernel/layers/layer_forcing/layer_building.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "core/dumps/volume_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/layers/forced_layer/column_links.h"
#include "core/kernel/layers/layer_forcing/forcing_forms.h"
#include "core/kernel/services/meshdb/compaction_engine.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"
#include "core/kernel/volume/edge_operators/edge_operators_forms.h"

namespace dravik::detail {

void build_layer(AlignRecords& r, int* ledg2);
void cut_constrained_edges(AlignRecords& r);
void prepare_layers(AlignRecords& r);

}  // namespace dravik::detail

namespace {

using dravik::detail::AlignRecords;
using dravik::detail::print_line;
using dravik::detail::say;

constexpr int kLayerBall = 3000;
constexpr int kLayerEdges = 500;
struct LayerBuildLists : dravik::WorkUse<int> {
  static constexpr char name[] = "LAYER BUILDING LISTS";
};
struct LayerBuildScores : dravik::WorkUse<double> {
  static constexpr char name[] = "LAYER BUILDING SCORES";
};

[[noreturn]] void fail(int code) {
  std::fflush(stdout);
  dravik::raise_exit(code);
}

// The per-call lists and the operator settings of the three routines.
class Builder {
 public:
  explicit Builder(AlignRecords& r)
      : r_(r),
        ints_(2 * kLayerBall + 2 * kLayerEdges + kLayerEdges),
        reals_(3 * kLayerBall),
        // The merges and splits keep heights, which no argument of these routines holds.
        helem_(static_cast<std::size_t>(r.mesh.melem), 0.0) {
    r_.ms.helem = helem_.data();
  }
  ~Builder() { r_.ms.helem = nullptr; }
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;

  void build(int* ledg2);
  void cut();
  void prepare();

 private:
  int* elsup() { return ints_.data(); }
  int* ilsup() { return ints_.data() + kLayerBall; }
  int* pedge() { return ints_.data() + 2 * kLayerBall; }
  int* eledg() { return ints_.data() + 2 * kLayerBall + kLayerEdges; }
  int* pedfr() { return ints_.data() + 2 * kLayerBall + 2 * kLayerEdges; }
  int& rec(int row, int iv) { return r_.lc.bldat[r_.lc.nldat * (iv - 1) + row - 1]; }
  const double* xyz(int p) const { return r_.mesh.coord + 3 * (p - 1); }

  void set_germs() {
    const int four = 4;
    setbase(&four, r_.mesh.npoin, r_.mesh.nelem, r_.mesh.intmat, r_.st.base);
    setfbase(&four, r_.mesh.nboun, r_.mesh.npoin, r_.mesh.nface, r_.bnd.lpoib, r_.bnd.bface,
             r_.lc.fbase);
  }
  void refresh() {
    dravik::detail::refresh_ball(r_.mesh, r_.bnd, r_.ms, r_.st, r_.lc, nesup_, elsup());
  }
  // The ball of p into elsup; false when it cannot be walked.
  bool ball(int p) {
    const int four = 4, mesup = kLayerBall;
    int ierro = 0;
    ball3(&four, r_.mesh.npoin, r_.mesh.nelem, r_.mesh.intmat, r_.mesh.esuel, r_.st.tmark,
          r_.st.mark, &p, &r_.st.base[p - 1], &mesup, &nesup_, elsup(), ilsup(), &ierro);
    return ierro == 0;
  }
  int holder(int a, int b) {
    for (int k = 0; k < nesup_; ++k) {
      const int* v = r_.mesh.intmat + 4 * (elsup()[k] - 1);
      int n = 0;
      for (int i = 0; i < 4; ++i) n += v[i] == a || v[i] == b;
      if (n == 2) return elsup()[k];
    }
    return 0;
  }
  // The edges around p into pedge/eledg; a failure ends the run.
  int edges(int p, const char* which) {
    const int four = 4, mesup = kLayerBall, mhash = kLayerEdges;
    int nesup = 0, degre = 0, degfr = 0, nhash = 0, ierro = 0;
    edge3(&four, r_.mesh.npoin, r_.mesh.nelem, r_.mesh.intmat, r_.mesh.esuel, r_.st.pmark,
          r_.st.tmark, r_.st.mark, &p, &r_.st.base[p - 1], &mesup, &nesup, elsup(), ilsup(), &degre,
          &degfr, &mhash, &nhash, pedge(), pedfr(), eledg(), &ierro);
    if (ierro == 0) return nhash;
    print_line(which, p);
    fail(nhash >= mhash ? DRAVIK_EXIT_BUFFER : DRAVIK_EXIT_TOPOLOGY);
  }
  void edge_check(int p, int q, const char* first) {
    const int four = 4;
    int ans = 0, ierro = 0;
    chkedg(&four, r_.mesh.npoin, r_.mesh.nelem, r_.mesh.intmat, r_.mesh.esuel, r_.st.tmark,
           r_.st.mark, r_.st.base, &p, &q, &ans, &ierro);
    if (ans >= 1 && ierro == 0) return;
    say(first).write();
    print_line("  CHKEDG RETURNS ANS ", ans);
    print_line("  POINTS ", p, q);
    ++unlinked_;
  }
  int merge(int a, int b, int ielem) {
    const dravik::detail::LayerCollapse c{.ipoi1 = a,
                                          .ipoi2 = b,
                                          .ielem = ielem,
                                          .icrit = 1,
                                          .htar2 = -1,
                                          .tolqua = -1,
                                          .gqmax = -1,
                                          .solqua = -1,
                                          .sqmax = -1,
                                          .ilay3 = 0,
                                          .mesup = kLayerBall,
                                          .nesup = &nesup_,
                                          .elsup = elsup(),
                                          .ilsup = ilsup()};
    return dravik::detail::collapse_layer_edge(r_.mesh, r_.bnd, r_.mt, r_.ms, r_.st, c);
  }
  // A split of (a, b) at weight w of a, measured in metfd; the new point is free and takes the
  // metric of a, which the split does not set.
  bool split(int a, int b, int ielem, double w) {
    int iopen = 0, iface = 0, imem = 0;
    const dravik::detail::PlainSplit sp{.ipoi1 = a,
                                        .ipoi2 = b,
                                        .ielem = ielem,
                                        .poi1 = w,
                                        .icrit = 1,
                                        .hloc2 = -1,
                                        .tolqua = -1,
                                        .gqmax = -1,
                                        .iblmet = 0,
                                        .mesup = kLayerBall,
                                        .nesup = &nesup_,
                                        .elsup = elsup(),
                                        .ilsup = ilsup(),
                                        .vesup = reals_.data(),
                                        .qesup = reals_.data() + kLayerBall,
                                        .hesup = reals_.data() + 2 * kLayerBall,
                                        .iopen = &iopen,
                                        .iface = &iface,
                                        .imem = &imem};
    dravik::detail::Metric fd{.nnmet = r_.mt.nnmet, .met = r_.lc.metfd};
    if (dravik::detail::split_edge_plain(r_.mesh, r_.bnd, r_.lc.bsurf, fd, r_.ms, r_.st, sp) != 0)
      return false;
    const int np = *r_.mesh.npoin;
    r_.ms.colpoi[np - 1] = 0;
    for (int c = 0; c < 6; ++c) r_.mt.met[6 * (np - 1) + c] = r_.mt.met[6 * (a - 1) + c];
    refresh();
    return true;
  }
  void first_segment(int m, int k, int& inserted, int& merged, int& errors);
  void compact();

  AlignRecords& r_;
  dravik::WorkLease<LayerBuildLists> ints_;
  dravik::WorkLease<LayerBuildScores> reals_;
  std::vector<double> helem_;
  int nesup_ = 0, unlinked_ = 0;
};

void link_report(const char* which, int a, int b, int m, int ip, int nxt, int prv) {
  print_line(which, a, b);
  say("  DO NOT EXIST ").write();
  print_line("  LAYER ", m, " BASE POINT ", ip);
  print_line("  blnxt ", nxt, " blprv ", prv);
}

void Builder::first_segment(int m, int k, int& inserted, int& merged, int& errors) {
  auto& lc = r_.lc;
  const int ip = rec(1, m), inor = rec(2 * k + 1, m);
  if (inor < 1) {
    print_line("  blalign2: ip ", ip, " normal ", k, " is deactivated ");
    return;
  }
  const int inxt = rec(2 * k + 2, m);
  if (inxt < 1 || r_.ms.colpoi[inxt - 1] == 2) return;
  const double d =
      std::hypot(xyz(ip)[0] - xyz(inxt)[0], xyz(ip)[1] - xyz(inxt)[1], xyz(ip)[2] - xyz(inxt)[2]);
  if (!ball(inxt)) {
    print_line("  ## ERROR: DOLAYER: BALL3 FAILS ON POINT ", inxt);
    fail(DRAVIK_EXIT_TOPOLOGY);
  }
  const int ielem = holder(ip, inxt);
  if (ielem == 0) {
    link_report("  ## ERROR: DOLAYER: LINK1 ", ip, inxt, m, ip, inxt, lc.blprv[inxt - 1]);
    ++errors;
    return;
  }
  const double h = r_.blsiz[inor - 1];
  if (0.8 * h <= d && d <= 1.2 * h) {
    r_.ms.colpoi[inxt - 1] = 2;
    return;
  }
  if (d < 0.8 * h) {
    const int inxt2 = lc.blnxt[inxt - 1];
    if (inxt2 == 0) return;
    const int done = merge(ip, inxt, ielem);
    if (r_.st.lpoin[ip - 1] != ip) {
      say("  ## ERROR: DOLAYER: BASE LAYER POINT REMOVED ").write();
      print_line("  POINT ", ip, " MERGE WITH ", inxt);
      fail(DRAVIK_EXIT_TOPOLOGY);
    }
    if (done == 0) {
      ++merged;
      rec(2 * k + 2, m) = inxt2;
      lc.blprv[inxt2 - 1] = ip;
      refresh();
      edge_check(ip, inxt2, "  ## ERROR: DOLAYER: EDGE NOT CREATED (1) ! ");
      return;
    }
    if (!ball(inxt)) {
      print_line("  ## ERROR: DOLAYER: BALL3(2) FAILS ON POINT ", inxt);
      fail(DRAVIK_EXIT_TOPOLOGY);
    }
    const int jelem = holder(inxt, inxt2);
    if (jelem == 0) {
      link_report("  ## ERROR: DOLAYER: LINK2 ", inxt, inxt2, m, ip, lc.blnxt[inxt - 1],
                  lc.blprv[inxt2 - 1]);
      ++errors;
      return;
    }
    // The point above is kept while its lower neighbour goes; its own colour comes back after.
    const int kept = r_.ms.colpoi[inxt2 - 1];
    r_.ms.colpoi[inxt2 - 1] = 2;
    const int again = merge(inxt, inxt2, jelem);
    r_.ms.colpoi[inxt2 - 1] = kept;
    if (again != 0) {
      r_.ms.colpoi[inxt - 1] = 2;
      return;
    }
    ++merged;
    rec(2 * k + 2, m) = inxt2;
    lc.blprv[r_.st.lpoin[inxt2 - 1] - 1] = ip;
    refresh();
    edge_check(ip, inxt2, "  ## ERROR: DOLAYER: EDGE NOT CREATED (2) ! ");
    return;
  }
  if (d <= 1.2 * r_.sizlay) return;
  ++inserted;
  const double* n = lc.blnor + 3 * (inor - 1);
  const double q[3] = {xyz(ip)[0] + h * n[0], xyz(ip)[1] + h * n[1], xyz(ip)[2] + h * n[2]};
  int iopen = 0, iface = 0, imem = 0, idiag = 0;
  const dravik::detail::LayerSplit sp{.ipoi1 = ip,
                                      .ipoi2 = inxt,
                                      .ielem = ielem,
                                      .poi1 = 0.5,
                                      .coorp = q,
                                      .icrit = 1,
                                      .htar2 = -1,
                                      .tolqua = -1,
                                      .gqmax = -1,
                                      .solqua = -1,
                                      .sqmax = -1,
                                      .mesup = kLayerBall,
                                      .nesup = &nesup_,
                                      .elsup = elsup(),
                                      .ilsup = ilsup(),
                                      .iopen = &iopen,
                                      .iface = &iface,
                                      .imem = &imem,
                                      .idiag = &idiag};
  if (dravik::detail::split_layer_edge(r_.mesh, r_.bnd, lc.bsurf, r_.mt, lc.metfd, r_.ms, r_.st,
                                       sp) != 0)
    return;
  const int np = *r_.mesh.npoin;
  r_.ms.colpoi[np - 1] = 2;
  r_.st.pmark[np - 1] = 0;
  for (int c = 0; c < 6; ++c) {
    r_.mt.met[6 * (np - 1) + c] = r_.mt.met[6 * (ip - 1) + c];
    lc.metfd[6 * (np - 1) + c] = lc.metfd[6 * (ip - 1) + c];
  }
  refresh();
  lc.blprv[np - 1] = ip;
  rec(2 * k + 2, m) = np;
  lc.blnxt[np - 1] = inxt;
  lc.blprv[inxt - 1] = np;
  edge_check(ip, np, "  ## ERROR: DOLAYER: EDGE NOT CREATED (3) ! ");
}

void Builder::build(int* ledg2) {
  auto& lc = r_.lc;
  set_germs();
  int errors = 0;
  for (int m = 1; m <= lc.nplay; ++m)
    for (int k = 1; k <= rec(2, m); ++k) {
      const int ip = rec(1, m), inxt = rec(2 * k + 2, m);
      if (inxt < 1) continue;
      const int before = unlinked_;
      edge_check(ip, inxt, "  ## ERROR: DOLAYER: EDGE NOT CREATED (0) ! ");
      errors += unlinked_ - before;
    }
  print_line(" ", errors, " ERROR(S) ON BL-LINKS ");
  for (int pass = 1; pass <= 4; ++pass) {
    int inserted = 0, merged = 0, failed = 0;
    for (int m = 1; m <= lc.nplay; ++m) {
      const int n = rec(2, m);
      for (int k = 1; k <= n; ++k) first_segment(m, k, inserted, merged, failed);
    }
    print_line(" ", inserted, " INSERTED ", merged, " MERGED ", failed, "  ERROR(S) ");
  }
  if (dbugf > 0) {
    static const char kMesh[] = "dolayer.meshb";
    const auto& ms = r_.mesh;
    zmfwrtmsh3(kMesh, &ms.ndimn, ms.npoin, ms.nelem, ms.nface, ms.coord, r_.ms.colpoi, ms.intmat,
               r_.ms.coltet, r_.bnd.bface, r_.bnd.lfasu, static_cast<int>(sizeof kMesh - 1));
  }
  cut();
  for (int l = 1; l <= lc.nplay; ++l) ledg2[rec(1, l) - 1] = rec(4, l);
}

void Builder::cut() {
  say("  ").write();
  say("  -- Cuttin constrained edges ").write();
  set_germs();
  int count = 1;
  for (int pass = 1; pass <= 6 && count > 0; ++pass) {
    count = 0;
    for (int j = 1; j <= r_.lc.nplay; ++j) {
      const int ip = rec(1, j);
      const int npedg = edges(ip, "  ## ERROR: BLPREP: EDGE3 (1) FAILS FOR POINT ");
      for (int i = 0; i < npedg; ++i) {
        if (r_.ms.colpoi[pedge()[i] - 1] != 1) continue;
        count += split(ip, pedge()[i], eledg()[i], 0.5);
        break;
      }
    }
    print_line(" ", count, " INSERTED IN BL-PREPROCESSING ");
  }
}

void Builder::prepare() {
  say("  ").write();
  say("  -- Boundary layer pre-processing ").write();
  set_germs();
  int count = 1;
  for (int pass = 1; pass <= 11 && count > 0; ++pass) {
    count = 0;
    for (int j = 1; j <= r_.lc.nplay; ++j) {
      const int ip = rec(1, j);
      const int npedg = edges(ip, "  ## ERROR: BLPREP: EDGE3 (1) FAILS FOR POINT ");
      for (int i = 0; i < npedg; ++i) {
        const int is = pedge()[i];
        if (r_.bnd.lpoib[is - 1] != 0 && r_.ms.colpoi[is - 1] == 0) {
          count += split(ip, is, eledg()[i], 0.5);
          break;
        }
        if (r_.ms.colpoi[is - 1] != 1) continue;
        if (!split(ip, is, eledg()[i], 2.0 / 3.0)) continue;
        ++count;
        const int np = *r_.mesh.npoin;
        const int n2 = edges(np, "  ## ERROR: BLPREP: EDGE3 (2) FAILS FOR POINT ");
        int e2 = 0;
        for (int i2 = 0; i2 < n2 && e2 == 0; ++i2)
          if (pedge()[i2] == is) e2 = eledg()[i2];
        if (e2 == 0) {
          print_line("  ## ERROR: CANNOT FIND EDGE ", np, is);
          fail(DRAVIK_EXIT_TOPOLOGY);
        }
        count += split(is, np, e2, 0.5);
        break;
      }
    }
    print_line(" ", count, " INSERTED IN BL-PREPROCESSING ");
  }
  compact();
}

// The engine moves the mesh, its measures, colours and metfd; the columns, their links and the
// other per-point fields follow its vertex map here.
void Builder::compact() {
  using namespace dravik::detail;
  auto& ms = r_.mesh;
  std::vector<int> tmap(static_cast<std::size_t>(ms.melem) + 1, 0),
      fmap(static_cast<std::size_t>(ms.mface) + 1, 0);
  const CompactedMesh cm{.izor = nullptr,
                         .ndimn = ms.ndimn,
                         .nnode = ms.nnode,
                         .nconi = ms.nconi,
                         .nconr = ms.nconr,
                         .npoin = ms.npoin,
                         .nboun = ms.nboun,
                         .nelem = ms.nelem,
                         .nface = ms.nface,
                         .coord = ms.coord,
                         .intmat = ms.intmat,
                         .esuel = ms.esuel,
                         .bface = r_.bnd.bface,
                         .fsufa = r_.bnd.fsufa,
                         .lfasu = r_.bnd.lfasu,
                         .lpoib = r_.bnd.lpoib,
                         .bconi = r_.bnd.bconi,
                         .bconr = r_.bnd.bconr,
                         .lpoin = r_.st.lpoin,
                         .pmark = r_.st.pmark,
                         .tmap = tmap.data(),
                         .fmap = fmap.data(),
                         .mark = r_.st.mark,
                         .base = r_.st.base};
  const CompactionRules rules{
      .vertices = KeptVertices::kOfTets,
      .records = KeptRecords::kOnSurfaceOrRequired,
      .face_check = FaceVertexCheck::kReportThenStop,
      .negative_records_reported = true,
      .rekey_hash = false,
      .second_owner = true,
      .owners_cleared_without_tets = false,
      .rebuild_base = true,
      .text = {.invalid_pointer = "  ## ERROR: CMPMSH4: INVALID POINT POINTER",
               .record_lost = "  ## ERROR: CMPMSH4: END-POINT/REQUIRED DELETED ",
               .topology_changed = "  => TOPLOGY MAY HAVE CAHGED ! ",
               .rekey_fails = nullptr,
               .compression = "  ## ERROR: CMPMSH4: COMPRESSION ERROR ",
               .no_face = nullptr}};
  const Payload p =
      main_road_payload(ms.ndimn, ms.nnode, ms.coord, r_.lc.metfd, r_.ms.colpoi, nullptr, ms.intmat,
                        ms.esuel, r_.ms.coltet, r_.lc.ledge, r_.ms.velem, r_.ms.qelem, nullptr,
                        r_.bnd.bface, r_.bnd.fsufa, r_.bnd.lfasu, r_.ms.aface, r_.ms.qface);
  compact_mesh(cm, rules, p, [&](const OldCounts& old) {
    const int* map = r_.st.lpoin;
    auto to = [&](int x) { return follow(map, old.npoin, x); };
    auto& lc = r_.lc;
    for (int q = 1; q <= old.npoin; ++q) {
      const int nq = map[q - 1];
      if (nq < 1) continue;
      move_entity(r_.mt.met, 6, q, nq);
      move_entity(r_.fl.grapw, 3, q, nq);
      r_.fl.dispw[nq - 1] = r_.fl.dispw[q - 1];
      r_.fl.field[nq - 1] = r_.fl.field[q - 1];
      const int prv = lc.blprv[q - 1], nxt = lc.blnxt[q - 1];
      lc.blprv[nq - 1] = prv > 0 ? to(prv) : prv;
      lc.blnxt[nq - 1] = nxt > 0 ? to(nxt) : 0;
    }
    for (int q = *r_.mesh.npoin + 1; q <= old.npoin; ++q) lc.blprv[q - 1] = lc.blnxt[q - 1] = 0;
    for (int iv = 1; iv <= lc.nplay; ++iv) {
      rec(1, iv) = to(rec(1, iv));
      for (int k = 1; k <= rec(2, iv); ++k)
        if (rec(2 * k + 2, iv) >= 1) rec(2 * k + 2, iv) = to(rec(2 * k + 2, iv));
    }
  });
}

}  // namespace

void dravik::detail::build_layer(AlignRecords& r, int* ledg2) { Builder(r).build(ledg2); }
void dravik::detail::cut_constrained_edges(AlignRecords& r) { Builder(r).cut(); }
void dravik::detail::prepare_layers(AlignRecords& r) { Builder(r).prepare(); }

extern "C" {

void dolayernew(const int* ilayer, const int* nopt, const int* iopt, const double* dopt,
                const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                const int* nnmet, const int* mpoin, const int* melem, const int* mface,
                const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
                int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
                double* bconr, const int* npoli, const int* nstol, const int* nline,
                const int* nstos, const int* nsurf, const int* llin1, const int* llin2,
                const int* lsur1, const int* lsur2, const int* bsurf, int* lpoib, int* base,
                int* fbase, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
                double* field, double* metfd, double* velem, double* qelem, double* aface,
                double* qface, int* colpoi, int* coltet, const double* sizlay, double* dispw,
                double* grapw, double* met, const int* mldat, const int* mplay, const int* mlnor,
                const int* mfaco, int* nplay, int* nlnor, int* nfaco, int* bldat, double* blnor,
                int* blcob, int* bfaco, int* blnxt, int* blprv, double* blsiz, int* nfabo,
                int* bfabo, const int* nblref, const int* blref, const int* medge, int* inpoed,
                int* ledge, int* ledg1, int* ledg2, int* ledg3, int* ierro) {
  (void)ilayer, (void)nopt, (void)iopt, (void)dopt, (void)npoli, (void)nstol, (void)nline,
      (void)nstos, (void)nsurf, (void)llin1, (void)llin2, (void)lsur1, (void)lsur2, (void)mplay,
      (void)mlnor, (void)mfaco, (void)nlnor, (void)nfaco, (void)bfaco, (void)medge, (void)inpoed,
      (void)ledg1, (void)ledg3;
  AlignRecords r{
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .mt = {.nnmet = *nnmet, .met = met},
      .ms = dravik::detail::argument_measures(velem, qelem, aface, qface, colpoi, coltet),
      .st = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .lc = dravik::detail::forced_columns(mldat, nplay, bldat, blprv, blnxt, blnor, blcob, blref,
                                           nblref, fbase, metfd, bsurf, ledge),
      .fl = {.dispw = dispw, .grapw = grapw, .metfd = metfd, .field = field},
      .blsiz = blsiz,
      .sizlay = *sizlay,
      .nfabo = *nfabo,
      .bfabo = bfabo};
  *ierro = 0;
  dravik::run_entry([&] { dravik::detail::build_layer(r, ledg2); });
}

void blprep(const int* ilayer, const int* nopt, const int* iopt, const double* dopt,
            const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
            const int* nnmet, const int* mpoin, const int* melem, const int* mface,
            const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
            int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr,
            const int* npoli, const int* nstol, const int* nline, const int* nstos,
            const int* nsurf, const int* llin1, const int* llin2, const int* lsur1,
            const int* lsur2, const int* bsurf, int* lpoib, int* base, int* fbase, int* lpoin,
            int* pmark, int* tmark, int* fmark, int* mark, double* field, double* metfd,
            double* velem, double* qelem, double* aface, double* qface, int* colpoi, int* coltet,
            const double* sizlay, double* dispw, double* grapw, double* met, const int* mldat,
            const int* mplay, const int* mlnor, const int* mfaco, int* nplay, int* nlnor,
            int* nfaco, int* bldat, double* blnor, int* blcob, int* bfaco, int* blnxt, int* blprv,
            double* blsiz, int* nfabo, int* bfabo, const int* nblref, const int* blref,
            const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ledg3,
            int* ierro) {
  (void)ilayer, (void)nopt, (void)iopt, (void)dopt, (void)npoli, (void)nstol, (void)nline,
      (void)nstos, (void)nsurf, (void)llin1, (void)llin2, (void)lsur1, (void)lsur2, (void)mplay,
      (void)mlnor, (void)mfaco, (void)nlnor, (void)nfaco, (void)bfaco, (void)medge, (void)inpoed,
      (void)ledg1, (void)ledg2, (void)ledg3;
  AlignRecords r{
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .mt = {.nnmet = *nnmet, .met = met},
      .ms = dravik::detail::argument_measures(velem, qelem, aface, qface, colpoi, coltet),
      .st = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .lc = dravik::detail::forced_columns(mldat, nplay, bldat, blprv, blnxt, blnor, blcob, blref,
                                           nblref, fbase, metfd, bsurf, ledge),
      .fl = {.dispw = dispw, .grapw = grapw, .metfd = metfd, .field = field},
      .blsiz = blsiz,
      .sizlay = *sizlay,
      .nfabo = *nfabo,
      .bfabo = bfabo};
  *ierro = 0;
  dravik::run_entry([&] { dravik::detail::prepare_layers(r); });
}

void blcute(const int* ilayer, const int* nopt, const int* iopt, const double* dopt,
            const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
            const int* nnmet, const int* mpoin, const int* melem, const int* mface,
            const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
            int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr,
            const int* npoli, const int* nstol, const int* nline, const int* nstos,
            const int* nsurf, const int* llin1, const int* llin2, const int* lsur1,
            const int* lsur2, const int* bsurf, int* lpoib, int* base, int* fbase, int* lpoin,
            int* pmark, int* tmark, int* fmark, int* mark, double* field, double* metfd,
            double* velem, double* qelem, double* aface, double* qface, int* colpoi, int* coltet,
            const double* sizlay, double* dispw, double* grapw, double* met, const int* mldat,
            const int* mplay, const int* mlnor, const int* mfaco, int* nplay, int* nlnor,
            int* nfaco, int* bldat, double* blnor, int* blcob, int* bfaco, int* blnxt, int* blprv,
            double* blsiz, int* nfabo, int* bfabo, const int* nblref, const int* blref,
            const int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ledg3,
            int* ierro) {
  (void)ilayer, (void)nopt, (void)iopt, (void)dopt, (void)npoli, (void)nstol, (void)nline,
      (void)nstos, (void)nsurf, (void)llin1, (void)llin2, (void)lsur1, (void)lsur2, (void)mplay,
      (void)mlnor, (void)mfaco, (void)nlnor, (void)nfaco, (void)bfaco, (void)medge, (void)inpoed,
      (void)ledg1, (void)ledg2, (void)ledg3;
  AlignRecords r{
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .mt = {.nnmet = *nnmet, .met = met},
      .ms = dravik::detail::argument_measures(velem, qelem, aface, qface, colpoi, coltet),
      .st = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .lc = dravik::detail::forced_columns(mldat, nplay, bldat, blprv, blnxt, blnor, blcob, blref,
                                           nblref, fbase, metfd, bsurf, ledge),
      .fl = {.dispw = dispw, .grapw = grapw, .metfd = metfd, .field = field},
      .blsiz = blsiz,
      .sizlay = *sizlay,
      .nfabo = *nfabo,
      .bfabo = bfabo};
  *ierro = 0;
  dravik::run_entry([&] { dravik::detail::cut_constrained_edges(r); });
}

void blminedg(const int*, const int*, const int*, const int*, const int*, const int*, const int*,
              const int*, const int*, const int*, const int*, const int*, const int*, const double*,
              const int*, const int*, const int*, const int*, const int*, const int*, const double*,
              const int*, const int*, const int*, const int*, const int*, const int*, const int*,
              const int*, const int*, const double*, const double*, const double*, const int* is,
              const int* ie, const double* dot, const double* nrm, const double*, const int*,
              const int*, const int*, const int* eledg, int* ismin, int* iedmin, double* nrmmin,
              double* lmin, int* iemin, int* ismin0, int* iedmin0, double* nrmmin0, double* lmin0,
              int* iemin0) {
  *ismin0 = *ismin, *iedmin0 = *iedmin, *nrmmin0 = *nrmmin, *lmin0 = *lmin, *iemin0 = *iemin;
  *ismin = *is, *iedmin = *ie, *nrmmin = *nrm, *lmin = *dot, *iemin = eledg[*ie - 1];
}

}  // extern "C"
