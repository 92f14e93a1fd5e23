#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/foundation/dump_names.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/sort.h"
#include "core/io/high_order_writers.h"
#include "core/io/solution_writers.h"
#include "core/kernel/base/highorder/p2_edge_length.h"
#include "core/kernel/base/highorder/p2_measures.h"
#include "core/kernel/base/highorder/small_matrices.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/curved/curved_adaptation/curved_adaptation.h"
#include "core/kernel/curved/curved_adaptation/curved_adaptation_detail.h"
#include "core/kernel/curved/curved_operators/curved_operators.h"
#include "core/kernel/curved/curved_operators/edge_pass.h"
#include "core/kernel/services/meshdb/compaction_view.h"
#include "core/kernel/services/meshdb/list_filters.h"
#include "core/kernel/services/report/quality_report.h"
#include "core/kernel/services/ridge/work_space.h"
#include "core/kernel/surface/operators/geometric_approximation.h"
#include "core/kernel/surface/surface_pass/surface_optimisation.h"

namespace dravik::detail {

using ffmt::List;

namespace {

constexpr int kLnoed[3][2] = {{2, 3}, {3, 1}, {1, 2}};
constexpr int kLnoho[3] = {2, 3, 1};
constexpr int kMerror = 1100;
constexpr double kUpsiz = 1.4142135623730951;
constexpr double kFaceScale = 0.28867513459481287;  // 1 / (2 sqrt 3)

}  // namespace

// What the measuring routine reads of the mesh, and its lists.
struct Measure {
  int itype, nnode, nnodh, npoin, nface, nelem;
  const double *coord, *met;
  const int *bface, *bfaho, *fsufa, *lfasu, *tagsrf, *coltet, *tagvol;
  int v(int j, int f) const { return bface[static_cast<std::ptrdiff_t>(nnode) * (f - 1) + j - 1]; }
  int link(int j, int f) const {
    return fsufa[static_cast<std::ptrdiff_t>(nnode) * (f - 1) + j - 1];
  }
  // A live face of a tagged surface whose owners, when any, have colours of adapted volumes.
  bool used(int f) const {
    if (v(1, f) <= 0 || tagsrf[lfasu[f - 1] - 1] != 1) return false;
    if (nnode < 4) return true;
    for (int el : {v(4, f), link(4, f)}) {
      // Only a tetrahedron of the mesh owns a face; its colour's tag decides.
      if (el < 1 || el > nelem) continue;
      const int col = coltet[el - 1];
      if (col >= 1 && tagvol[col - 1] != 1) return false;
    }
    return true;
  }
};

namespace {

double curved_length(const Measure& m, int f, int e) {
  const int a = m.v(kLnoed[e - 1][0], f), b = m.v(kLnoed[e - 1][1], f);
  const int n = m.bfaho[3 * static_cast<std::ptrdiff_t>(f - 1) + kLnoho[e - 1] - 1];
  auto x = [&](int p) { return m.coord + 3 * static_cast<std::ptrdiff_t>(p - 1); };
  const double d2 = (x(a)[0] - x(b)[0]) * (x(a)[0] - x(b)[0]) +
                    (x(a)[1] - x(b)[1]) * (x(a)[1] - x(b)[1]) +
                    (x(a)[2] - x(b)[2]) * (x(a)[2] - x(b)[2]);
  if (d2 < 1e-30) {
    (List() << "  ## WARNING: LONEDGFRP2: INVALID TRIANGLES ").write();
    (List() << "  EDGE SIZE IS " << d2).write();
    (List() << "  REPORT CASE ").write();
    return 0;
  }
  double ma[3], mn[3], mb[3];
  cpymet3d2d(m.met + 6 * static_cast<std::ptrdiff_t>(a - 1), ma);
  cpymet3d2d(m.met + 6 * static_cast<std::ptrdiff_t>(n - 1), mn);
  cpymet3d2d(m.met + 6 * static_cast<std::ptrdiff_t>(b - 1), mb);
  const int nquad = 2;
  return quadra_lenp2_loglag(x(a), x(n), x(b), ma, mn, mb, &nquad);
}

}  // namespace

// The measuring scan; returns imem.
int measure_edges(const Measure& m, int* istat, double* rstat, int* nefro, int* lefro, int* mark,
                  int* fmark, double upsiz, double dosiz, int medge, int* nedge, int* nelon,
                  int* ielon, double* velon, int* nesho, int* iesho, double* vesho) {
  rstat[0] = 0, rstat[1] = 1e25, rstat[2] = rstat[3] = 0;
  std::fill(istat, istat + 4, 0);
  *nedge = *nelon = *nesho = 0;
  int imem = 0;
  const bool by_list = *nefro > 0;
  if (by_list) {
    int k = 0;
    for (int i = 0; i < *nefro; ++i) {
      const int f = lefro[i];
      if (f >= 1 && f <= m.nface && m.v(1, f) > 0) lefro[k++] = f;
    }
    *nefro = k;
    const int stamp = ++*mark;
    for (int i = 0; i < k; ++i) fmark[lefro[i] - 1] = stamp;
  }
  const int n = by_list ? *nefro : m.nface;
  for (int i = 1; i <= n && imem == 0; ++i) {
    const int f = by_list ? lefro[i - 1] : i;
    if (!m.used(f)) continue;
    for (int e = 1; e <= 3 && imem == 0; ++e) {
      const int nb = m.link(e, f);
      if (nb > 0) {
        if (m.tagsrf[m.lfasu[nb - 1] - 1] != 1) continue;
        if (m.itype == 1 && m.lfasu[nb - 1] == m.lfasu[f - 1]) continue;
        if (m.itype == 2 && m.lfasu[nb - 1] != m.lfasu[f - 1]) continue;
        if (by_list ? !(nb > f || fmark[nb - 1] != *mark) : !(nb > f)) continue;
      } else if (m.itype == 2) {
        continue;
      }
      const double len = curved_length(m, f, e);
      if (len > 0.71 && len < 1.41) ++istat[3];
      ++istat[0];
      ++*nedge;
      rstat[0] = std::max(rstat[0], len);
      rstat[1] = std::min(rstat[1], len);
      int *cnt = nullptr, *rows = nullptr;
      double* lens = nullptr;
      if (len >= upsiz) {
        ++istat[1];
        cnt = nelon, rows = ielon, lens = velon;
      } else if (len <= dosiz) {
        ++istat[2];
        cnt = nesho, rows = iesho, lens = vesho;
      }
      if (cnt == nullptr) continue;
      if (*cnt >= medge) {
        imem = 1;
        (List() << "  ## ERROR: LONEDGFR: INCREASE MEDGE " << medge).write();
        break;
      }
      rows[2 * *cnt] = f;
      rows[2 * *cnt + 1] = e;
      lens[(*cnt)++] = len;
    }
  }
  if (*nelon > 1) c_sortlen_dec(velon, reinterpret_cast<Integer2*>(ielon), nelon);
  if (*nesho > 1) c_sortlen_inc(vesho, reinterpret_cast<Integer2*>(iesho), nesho);
  return imem;
}

namespace {

// The pass over the records.
class CurvedPass {
 public:
  CurvedPass(MeshView& v, const BackgroundMesh& bkm, const CurvedNodes& c, double& qtol,
             double& qfma0, double& gqmax, int iprt, int& imem)
      : v_(v),
        bk_(bkm),
        c_(c),
        qtol_(qtol),
        qfma0_(qfma0),
        gqmax_(gqmax),
        iprt_(iprt),
        imem_(imem),
        fbase_(v.mesh.mpoin, 0) {}

  void run();

 private:
  int& io(int k) const { return v_.opt.iopt[k - 1]; }
  int nface() const { return *v_.mesh.nface; }
  int vtx(int j, int f) const { return v_.bnd.bface[v_.mesh.nnode * (f - 1) + j - 1]; }
  double quality(int f) const;
  void measure(int itype);
  EdgePass edge_pass(int ncand, int* cand, int* refused, int* ndone, int* failures,
                     bool geometric_edges);
  void operators(int which);
  void compact();
  void summary();
  void exit_pass();

  MeshView& v_;
  const BackgroundMesh& bk_;
  const CurvedNodes& c_;
  double &qtol_, &qfma0_, &gqmax_;
  const int iprt_;
  int& imem_;
  std::vector<int> fbase_;
  PlaneFaceGrid grid_;
  int none_ = 0;
  std::vector<int> inser_ = std::vector<int>(kMerror), mrger_ = std::vector<int>(kMerror),
                   swper_ = std::vector<int>(kMerror);
  int istat_[4] = {0, 0, 0, 0}, memspa_[8] = {};
  double rstat_[4] = {0, 0, 0, 0};
  int nins_ = 0, nrem_ = 0, nswa_ = 0, nrej_ = 0, nop_ = 0, nffro_ = 0, nfwrk_ = 0;
  int nedge_ = 0, nelon_ = 0, nesho_ = 0, itype_ = 0, icrit_ = 0;
  // 1 once the swaps have seen every face: later sweeps swap among the faces made since.
  int swap_front_ = 0;
  double htar2_ = 0, solqua_ = -1, sqmax_ = -1;
};

double CurvedPass::quality(int f) const {
  const int one = 1, zero = 0, two = 2;
  return p2_triqualaniso(&v_.mesh.ndimn, &v_.mesh.nnode, &c_.nnodh, v_.mesh.npoin, v_.mesh.nface,
                         v_.bnd.bface, c_.bfaho, v_.mesh.coord, v_.metric.met, &f, &one, &zero,
                         &zero, &zero, &two);
}

void CurvedPass::measure(int itype) {
  const int medg2 = v_.edges.medge / 2;
  const Measure m{itype,          v_.mesh.nnode, c_.nnodh,        *v_.mesh.npoin, nface(),
                  *v_.mesh.nelem, v_.mesh.coord, v_.metric.met,   v_.bnd.bface,   c_.bfaho,
                  v_.bnd.fsufa,   v_.bnd.lfasu,  v_.lines.tagsrf, v_.meas.coltet, v_.lines.tagvol};
  bool live_background = false;
  for (int f = 1; f <= *bk_.nfabk && !live_background; ++f)
    live_background = bk_.bfabk[4 * (f - 1)] > 0;
  if (!live_background) (List() << " ## EMTPY BACKMESH CAUGHT BY lonedgfrp2").write();
  int* inpoed = v_.edges.inpoed;
  double* vedge = v_.edges.vedge;
  if (measure_edges(m, istat_, rstat_, &nffro_, v_.edges.ledge, v_.stamps.mark, v_.stamps.fmark,
                    kUpsiz, 1.0 / std::sqrt(2.0), medg2, &nedge_, &nelon_, inpoed, vedge, &nesho_,
                    inpoed + 2 * medg2, vedge + medg2) != 0)
    imem_ = 1;
}

// The edge operators' record over the pass's records; the collapse reads no curved edges of the
// geometry.
EdgePass CurvedPass::edge_pass(int ncand, int* cand, int* refused, int* ndone, int* failures,
                               bool geometric_edges) {
  MeshView& v = v_;
  ReadOnly<BackgroundSurface> back = *v.back;
  if (!geometric_edges) back.np2ed = &none_, back.hp2ed = back.lp2ed = nullptr;
  return EdgePass{.opt = v.opt,
                  .mesh = v.mesh,
                  .bnd = v.bnd,
                  .stamps = v.stamps,
                  .metric = v.metric,
                  .meas = v.meas,
                  .lines = v.lines,
                  .back = back,
                  .bkm = bk_,
                  .nnodh = c_.nnodh,
                  .bfaho = c_.bfaho,
                  .fbase = fbase_.data(),
                  .icrit = &icrit_,
                  .htar2 = &htar2_,
                  .qtol = &qtol_,
                  .qfmax = &qfma0_,
                  .ncand = ncand,
                  .cand = cand,
                  .refused = refused,
                  .ndone = ndone,
                  .nop = &nop_,
                  .nrej = &nrej_,
                  .merror = kMerror,
                  .failures = failures,
                  .nffro = &nffro_,
                  .lffro = v.edges.ledge,
                  .nfwrk = &nfwrk_,
                  .lfwrk = v.edges.ledg2,
                  .memspa = memspa_,
                  .iprt = iprt_ - 1,
                  .imem = &imem_,
                  .grid = &grid_};
}

// 1 collapse, 2 split, 3 swap, with the pass's settings and lists.
void CurvedPass::operators(int which) {
  MeshView& v = v_;
  const int medg2 = v.edges.medge / 2;
  int* ielon = v.edges.inpoed;
  int* iesho = v.edges.inpoed + 2 * medg2;
  if (which == 1)
    return collapse_short_edges(edge_pass(nesho_, iesho, nullptr, &nrem_, mrger_.data(), false));
  if (which == 2)
    return split_long_edges(edge_pass(nelon_, ielon, ielon, &nins_, inser_.data(), true));
  swap_curved_edges(
      swaps_of(edge_pass(0, nullptr, nullptr, &nswa_, swper_.data(), false), swap_front_));
}

void CurvedPass::compact() {
  MeshView& v = v_;
  const int iprt2 = iprt_ - 1;
  dravik::detail::compact_curved_mesh(v.opt.izor, v.opt.iopt, v.mesh, v.bnd, v.stamps, v.metric,
                                      v.meas,
                                      {.lelem = v.stamps.tmark,
                                       .lface = v.stamps.fmark,
                                       .ledge = v.edges.ledge,
                                       .gerbk = bk_.gerbk},
                                      {.nnodh = c_.nnodh, .bfaho = c_.bfaho}, iprt2);
}

void CurvedPass::summary() {
  MeshView& v = v_;
  const auto x = dravik::detail::stored_extremes(v.mesh, v.bnd, v.meas, *v.metric.iblmet);
  if (iprt_ <= 0) return;
  const double pct = 100.0 * istat_[3] / std::max(istat_[0], 1);
  const std::string line = ffmt::I(nins_, 10) + " inserted " + ffmt::I(nrem_, 10) + " removed  " +
                           ffmt::I(nswa_, 10) + " swapped  " + ffmt::I(0, 10) + " moved " +
                           " unit " + ffmt::F(pct, 6, 2) + "%   quality" +
                           ffmt::F(x.qfmin * kFaceScale, 12, 1) +
                           ffmt::F(std::min(x.qfmax * kFaceScale, 10000.0), 12, 1) + "  height " +
                           ffmt::E(std::sqrt(std::max(x.hemin, 0.0)), 12, 4);
  std::printf("%s\n", line.c_str());
  const std::pair<const char*, const std::vector<int>*> tables[3] = {
      {"  --- insertion error ", &inser_},
      {"  --- collaspe error ", &mrger_},
      {"  --- swaps error ", &swper_}};
  for (const auto& [title, table] : tables) {
    (List() << title).write();
    for (int k = 1; k <= kMerror; ++k)
      if ((*table)[k - 1] > 0) (List() << "    error " << k << ": " << (*table)[k - 1]).write();
  }
  (List() << " skip 60000 section").write();
}

void CurvedPass::exit_pass() {
  if (iprt_ > 0) (List() << " this here compression (1)").write();
  compact();
  if (iprt_ > 0) (List() << " post comp").write();
  if (iprt_ > 0) {
    (List() << " ------------------------------------------------------ ").write();
    (List() << " p2_adapsurf2d end.                                     ").write();
    (List() << " ------------------------------------------------------ ").write();
  }
}

void CurvedPass::run() {
  MeshView& v = v_;
  grid_.build(*bk_.nfabk, bk_.bfabk, bk_.coobk);
  for (int f = 1; f <= nface(); ++f) {
    if (vtx(1, f) <= 0) continue;
    for (int j = 1; j <= 3; ++j) fbase_[vtx(j, f) - 1] = f;
    v.meas.qface[f - 1] = quality(f);
  }
  imem_ = 0;
  icrit_ = io(DRAVIK_IOPT_QUALITY_CRITERION);
  htar2_ = v.opt.dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1];
  itype_ = io(DRAVIK_IOPT_ADAPT_LINE) <= 0 ? 2 : io(DRAVIK_IOPT_LINE_ONLY) == 1 ? 1 : 0;
  if (iprt_ > 0) {
    (List() << " ------------------------------------------------------ ").write();
    (List() << " Call to p2_adapsurf2d doing:                           ").write();
    (List() << "   - insertion").write();
    (List() << "   - collapse").write();
    (List() << "   - swaps").write();
    (List() << (itype_ == 0   ? " on all edges."
                : itype_ == 1 ? " on line edges only."
                              : " on surface edges only."))
        .write();
    (List() << " ------------------------------------------------------ ").write();
  }
  gqmax_ = solqua_ = sqmax_ = -1;
  const int isurf = io(DRAVIK_IOPT_ADAPT_SURFACE);
  if (isurf <= 0 && isurf != -7) {
    (List() << "  Surface Mesh adaptation skipped ").write();
    return exit_pass();
  }
  const int nsurf = *v.lines.nsurf;
  bool tagged = false;
  for (int s = 1; s <= nsurf; ++s) tagged = tagged || v.lines.tagsrf[s - 1] == 1;
  if (!tagged) {
    (List() << "  Surface Mesh adaptation skipped ").write();
    io(DRAVIK_IOPT_ADAPT_SURFACE) = -1;
    return exit_pass();
  }
  if (io(DRAVIK_IOPT_VERBOSITY) > 0) (List() << "  Surface Mesh adaptation ").write();
  for (int s = 1; s <= nsurf; ++s) {
    v.layer.blref[s - 1] = 0;
    v.lines.fxsurf[s - 1] = v.lines.tagsrf[s - 1] == 1 ? 0 : 1;
  }
  for (int f = 1; f <= nface(); ++f) {
    if (vtx(1, f) <= 0) continue;
    const int ref = v.bnd.lfasu[f - 1];
    if (ref > 0 && ref <= nsurf) continue;
    (List() << "  ## ERROR: KR_ADAPSURF: INVALID SURFACE INDICATOR ").write();
    (List() << "  FACE " << f << "=" << vtx(1, f) << vtx(2, f) << vtx(3, f)).write();
    (List() << "  SURFACE INDICATOR " << ref).write();
    (List() << "  MUST BE IN " << 1 << nsurf).write();
    (List() << "  SURFACE MESH ADAPTATION SKIPPED ").write();
    io(DRAVIK_IOPT_ADAPT_SURFACE) = -1;
    return exit_pass();
  }
  inimemspace(v.mesh.nboun, v.mesh.npoin, v.mesh.nelem, v.mesh.nface, memspa_);
  int oncad = 0;
  kr_getsrfoncad(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &oncad);
  dravik::detail::report_geometric_deviation(oncad, v.mesh, v.bnd, v.lines, *v.back);
  if (io(DRAVIK_IOPT_OPTIMISE_ONLY) == 1) {
    if (iprt_ > 0) {
      (List() << " skipped to optim").write();
      (List() << " skip 60000 section").write();
    }
    return exit_pass();
  }
  const int zero_bl = 0;
  std::vector<int> lface(v.mesh.mface, 0);
  kr_rsttagsrf(&zero_bl, v.lines.nsurf, v.mesh.nface, v.mesh.nelem, v.mesh.intmat, v.mesh.esuel,
               v.meas.coltet, v.bnd.bface, v.bnd.lfasu, v.lines.tagsrf, lface.data());
  // The first front: every face the measure would use.
  const Measure m{itype_,        v.mesh.nnode, c_.nnodh,       *v.mesh.npoin, nface(),
                  *v.mesh.nelem, v.mesh.coord, v.metric.met,   v.bnd.bface,   c_.bfaho,
                  v.bnd.fsufa,   v.bnd.lfasu,  v.lines.tagsrf, v.meas.coltet, v.lines.tagvol};
  nffro_ = 0;
  for (int f = 1; f <= nface(); ++f)
    if (m.used(f)) v.edges.ledge[nffro_++] = f;
  measure(itype_);
  nffro_ = 0;
  if (iprt_ > 0) {
    (List() << " ").write();
    std::printf(" ** %d edges analyzed of which %d long and %d short.\n", nedge_, nelon_, nesho_);
  }
  for (int pass = 1;; ++pass) {
    nop_ = 0;
    if (imem_ == 1) break;
    operators(1);
    if (iprt_ > 1) {
      const int dim = 2, deg = 2, nline = 0;
      if (const std::string dump = dravik::detail::dump_name("dbgcollapsep2.meshb"); !dump.empty())
        zmfwrtmshho(dump.c_str(), &dim, &deg, v.mesh.npoin, &nline, v.mesh.nface, v.mesh.coord,
                    &nline, &nline, v.edges.ledge, v.bnd.bface, c_.bfaho, v.bnd.lfasu,
                    static_cast<int>(dump.size()));
      if (const std::string dump = dravik::detail::dump_name("dbgcollapsep2.solb"); !dump.empty())
        zmfwrtmet(dump.c_str(), &dim, v.mesh.npoin, v.metric.met, static_cast<int>(dump.size()));
    }
    if (imem_ == 1) break;
    operators(2);
    if (imem_ == 1) break;
    operators(3);
    // A face no operator touched since the swaps last saw it would be judged as before.
    swap_front_ = 1;
    if (imem_ == 1) break;
    if (nop_ <= 0 || pass > 25) break;
    bool compacted = false;
    if (static_cast<double>(*v.mesh.npoin) / v.mesh.mpoin > 0.8 ||
        static_cast<double>(nface()) / v.mesh.mface > 0.8) {
      compact();
      compacted = true;
    }
    // After a compaction the front holds numbers of before: every face is measured again.
    if (compacted) nffro_ = 0;
    measure(itype_);
    nffro_ = 0;
    if (imem_ == 1) break;
    qtol_ = 1 + 0.9 * (qtol_ - 1);
    if (iprt_ > 1) (List() << " qtol =  " << qtol_).write();
    // Measured in the metric, as the operators measure the faces they make: a Euclidean
    // rating of a stretched face is large, so every swap of the next sweep looked a gain and
    // the sweeps swapped edges to and fro. Every live face holds that rating already (taken on
    // entry, or by the operator that made it, and no metric changes meanwhile): rating them all
    // again each sweep took about a tenth of a run.
    qfma0_ = 0;
    for (int f = 1; f <= nface(); ++f) {
      if (vtx(1, f) <= 0) continue;
      qfma0_ = std::max(qfma0_, v.meas.qface[f - 1]);
    }
    if (iprt_ > 1) (List() << " qfmax = " << qfma0_).write();
  }
  if (imem_ != 1) {
    kr_rsttagsrf(&zero_bl, v.lines.nsurf, v.mesh.nface, v.mesh.nelem, v.mesh.intmat, v.mesh.esuel,
                 v.meas.coltet, v.bnd.bface, v.bnd.lfasu, v.lines.tagsrf, lface.data());
    nffro_ = 0;
    measure(itype_);
    summary();
  }
  exit_pass();
}

}  // namespace

void adapt_curved_surface(MeshView& v, const BackgroundMesh& bkm, const CurvedNodes& c,
                          double& qtol, double& qfma0, double& gqmax, int iprt, int& imem) {
  CurvedPass(v, bkm, c, qtol, qfma0, gqmax, iprt, imem).run();
}

}  // namespace dravik::detail

extern "C" {

void lonedgfrp2(int64_t* /*izor*/, const int* itype, const int* /*ndimn*/, const int* nnode,
                const int* nnodh, const int* /*nnmet*/, const int* /*ndomn*/, const int* /*nsurf*/,
                const int* /*nline*/, const int* npoin, const int* nface, const int* nelem,
                const double* coord, const double* meten, const int* bface, const int* bfaho,
                const int* fsufa, const int* lfasu, const int* /*npobk*/, const int* nfabk,
                const double* /*coobk*/, const double* /*metbk*/, const int* bfabk,
                const int* /*lfabk*/, const int* /*fsubk*/, int* /*marbk*/, int* /*fmrbk*/,
                const int* tagsrf, const int* /*taglin*/, const int* coltet, const int* tagvol,
                int* istat, double* rstat, int* nefro, int* lefro, int* mark, int* fmark,
                const double* upsiz, const double* dosiz, const int* medge, int* nedge,
                const int* /*maxit*/, int* nquad, int* nelon, int* ielon, double* velon, int* nesho,
                int* iesho, double* vesho, const int* /*iprt*/, int* imem, int* /*ierro*/) {
  // The lengths take two quadrature intervals whatever is asked.
  *nquad = 2;
  bool live_background = false;
  for (int f = 1; f <= *nfabk && !live_background; ++f) live_background = bfabk[4 * (f - 1)] > 0;
  if (!live_background) (dravik::ffmt::List() << " ## EMTPY BACKMESH CAUGHT BY lonedgfrp2").write();
  const dravik::detail::Measure m{*itype, *nnode, *nnodh, *npoin, *nface, *nelem, coord, meten,
                                  bface,  bfaho,  fsufa,  lfasu,  tagsrf, coltet, tagvol};
  *imem = dravik::detail::measure_edges(m, istat, rstat, nefro, lefro, mark, fmark, *upsiz, *dosiz,
                                        *medge, nedge, nelon, ielon, velon, nesho, iesho, vesho);
}

}  // extern "C"
