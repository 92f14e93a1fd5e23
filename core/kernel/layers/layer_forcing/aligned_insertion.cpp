// A column grows by one point per normal and pass; the passes repeat so that a normal refused
// once (its edge not yet there, its vertex not yet movable) is tried again after its
// neighbours changed the mesh around it.
#include "core/kernel/layers/layer_forcing/aligned_insertion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/dumps/volume_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/layers/forced_layer/column_links.h"
#include "core/kernel/layers/forced_layer/edge_alignment.h"
#include "core/kernel/layers/forced_layer/layer_point_moves_forms.h"
#include "core/kernel/layers/layer_dumps/layer_dumps.h"
#include "core/kernel/layers/layer_forcing/forcing_forms.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/report/quality_report.h"
#include "core/kernel/services/topology/point_edges.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"
#include "core/kernel/volume/edge_operators/edge_operators_forms.h"

namespace dravik::detail {

void select_edge(const ReadOnly<VolumeMesh>& mesh, int* pmark, int* tmark, int* mark,
                 const int* base, const double* n, bool volume_normal, int ip, const EdgeList& el,
                 EdgeChoice& first, EdgeChoice& second);

// Passes of the first-point driver (blalign) or of the extending one (blalign2).
void align_columns(AlignRecords& r, bool extend);

}  // namespace dravik::detail

namespace {

using dravik::detail::AlignRecords;
using dravik::detail::ColumnTop;
using dravik::detail::EdgeChoice;
using dravik::detail::EdgeList;
using dravik::detail::PointEdgeStatus;
using dravik::detail::print_line;
using dravik::detail::say;

constexpr int kAlignBall = 3000;
constexpr int kAlignEdges = 500;
struct AlignInts : dravik::WorkUse<int> {
  static constexpr char name[] = "ALIGNED LAYER LISTS";
};
struct SelectBall : dravik::WorkUse<int> {
  static constexpr char name[] = "ALIGNED EDGE SELECTION BALL";
};
struct AlignReals : dravik::WorkUse<double> {
  static constexpr char name[] = "ALIGNED LAYER BALL SCORES";
};

[[noreturn]] void halt(int code) {
  std::fflush(stdout);
  dravik::raise_exit(code);
}

struct Counts {
  int inserted = 0, moved = 0, rejected = 0, orphans = 0, current = 0, over = 0;
};

class Aligner {
 public:
  Aligner(AlignRecords& r, bool extend)
      : r_(r),
        extend_(extend),
        ints_(2 * kAlignBall + 3 * kAlignEdges),
        reals_(2 * kAlignBall),
        elsup_(ints_.data()),
        ilsup_(ints_.data() + kAlignBall),
        el_{kAlignEdges, &npedg_, ints_.data() + 2 * kAlignBall,
            ints_.data() + 2 * kAlignBall + kAlignEdges,
            ints_.data() + 2 * kAlignBall + 2 * kAlignEdges} {}

  void run() {
    print_line(" sizlay ", r_.sizlay);
    print_line(" nplay  ", r_.lc.nplay);
    report_volumes();
    const int npass = extend_ ? 6 : 3;
    for (int pass = 1; pass <= npass; ++pass) {
      const int one = 1, four = 4;
      ifilvc(r_.mesh.nelem, r_.lc.ledge, &one);
      setbase(&four, r_.mesh.npoin, r_.mesh.nelem, r_.mesh.intmat, r_.st.base);
      setfbase(&four, r_.mesh.nboun, r_.mesh.npoin, r_.mesh.nface, r_.bnd.lpoib, r_.bnd.bface,
               r_.lc.fbase);
      c_ = Counts{};
      for (int iv = 1; iv <= r_.lc.nplay; ++iv)
        for (int k = 1; k <= rec(2, iv); ++k) slot(iv, k);
      report_volumes();
      (say(" ") << c_.inserted << "  INSERTED  " << c_.moved << " MOVED  " << c_.rejected
                << " REJECTED  " << c_.orphans << " ORPHANS ")
          .write();
      dumps();
      print_line(" CURRENT ", c_.current, " over ", c_.over);
    }
  }

 private:
  int& rec(int row, int iv) { return r_.lc.bldat[r_.lc.nldat * (iv - 1) + row - 1]; }
  const double* xyz(int p) const { return r_.mesh.coord + 3 * (p - 1); }
  double distance(int a, int b) const {
    const double *x = xyz(a), *y = xyz(b);
    return std::hypot(x[0] - y[0], x[1] - y[1], x[2] - y[2]);
  }

  void slot(int iv, int k) {
    const int w = rec(1, iv), inor = rec(2 * k + 1, iv), f = rec(2 * k + 2, iv);
    if (!extend_) {
      if (inor < 1) {
        print_line("  blalign: ip ", w, " normal ", k, " is deactivated ");
        return;
      }
      ++c_.over;
      if (f != 0) {
        ++c_.current;
        return;
      }
      decide(iv, w, inor);
      return;
    }
    ++c_.over;
    if (inor < 1) return;
    int p = w;
    if (f != 0) {
      p = f;
      // Links that loop would never reach a top: a column is never longer than the mesh.
      for (int step = 0; r_.lc.blnxt[p - 1] != 0; ++step) {
        if (step == *r_.mesh.npoin) {
          print_line("  ## ERROR: BLALIGN2: COLUMN LINKS LOOP FROM ", w);
          halt(DRAVIK_EXIT_TOPOLOGY);
        }
        p = r_.lc.blnxt[p - 1];
      }
      if (distance(p, w) > r_.blsiz[inor - 1]) return;
    }
    decide(iv, p, inor);
  }

  bool force(const ColumnTop& top) {
    auto& m = r_;
    if (dravik::detail::force_face(m.mesh, m.bnd, m.mt, m.ms, m.st, m.lc, top) == 0 ||
        dravik::detail::force_edge(m.mesh, m.bnd, m.mt, m.ms, m.st, m.lc, top) == 0) {
      ++c_.inserted;
      ++c_.current;
      return true;
    }
    ++c_.orphans;
    return false;
  }

  void link(const ColumnTop& top, int q, const char* after) {
    int ierro = 0;
    bllink(&r_.lc.nldat, &r_.lc.nplay, r_.mesh.npoin, r_.lc.bldat, r_.lc.blprv, r_.lc.blnxt,
           &top.inor, &top.ip, &q, &ierro);
    if (ierro == 0) return;
    say(extend_ ? "  ## ERROR: BLALIGN2: BLLINK FAILS " : "  ## ERROR: BLALIGN: BLLINK FAILS ")
        .write();
    say(after).write();
    print_line("  POINT ", top.ip, " IN LAYER ", top.iv);
    halt(DRAVIK_EXIT_TOPOLOGY);
  }

  void decide(int iv, int p, int inor) {
    const ColumnTop top{iv, p, inor};
    const double* n = r_.lc.blnor + 3 * (inor - 1);
    EdgeChoice first, second;
    dravik::detail::select_edge(r_.mesh, r_.st.pmark, r_.st.tmark, r_.st.mark, r_.st.base, n,
                                r_.lc.blcob[inor - 1] == 0, p, el_, first, second);
    const int q = first.is;
    if (q == 0) {
      force(top);
      return;
    }
    if (r_.ms.colpoi[q - 1] == 0 && r_.lc.blprv[q - 1] == 0) {
      if (r_.lc.blcob[inor - 1] == 1) {
        ++c_.current;
        link(top, q, "  AFTER BLCOB");
        return;
      }
      double coop[3], along = 0;
      for (int c = 0; c < 3; ++c) along += (xyz(q)[c] - xyz(p)[c]) * n[c];
      for (int c = 0; c < 3; ++c) coop[c] = xyz(p)[c] + along * n[c];
      const int b = r_.bnd.lpoib[q - 1];
      int nesup = 0, imem = 0, iel = 0;
      const dravik::detail::LayerMove mv{.ipoi1 = q,
                                         .ielem = first.ie,
                                         .iface = b > 0 ? r_.lc.fbase[b - 1] : 0,
                                         .coop = coop,
                                         .icrit = 1,
                                         .htar2 = -1,
                                         .tolqua = -1,
                                         .gqmax = -1,
                                         .mesup = kAlignBall,
                                         .nesup = &nesup,
                                         .elsup = elsup_,
                                         .ilsup = ilsup_,
                                         .vlsup = reals_.data(),
                                         .qlsup = reals_.data() + kAlignBall,
                                         .imem = &imem,
                                         .iel = &iel};
      if (dravik::detail::move_layer_point(r_.mesh, r_.bnd, r_.mt, r_.ms, r_.st, r_.fl, mv) != 0) {
        if (!force(top)) ++c_.rejected;
        return;
      }
      ++c_.moved;
      ++c_.current;
      link(top, q, "  AFTER MOVPTOEMETBL2");
      return;
    }
    if (extend_ || !(distance(q, p) > r_.blsiz[inor - 1])) return;
    double coop[3];
    for (int c = 0; c < 3; ++c) coop[c] = xyz(p)[c] + r_.blsiz[inor - 1] * n[c];
    int nesup = 0, iopen = 0, iface = 0, imem = 0, idiag = 0;
    const dravik::detail::LayerSplit sp{.ipoi1 = p,
                                        .ipoi2 = q,
                                        .ielem = first.ie,
                                        .poi1 = 0,
                                        .coorp = coop,
                                        .icrit = 1,
                                        .htar2 = -1,
                                        .tolqua = -1,
                                        .gqmax = -1,
                                        .solqua = -1,
                                        .sqmax = -1,
                                        .mesup = kAlignBall,
                                        .nesup = &nesup,
                                        .elsup = elsup_,
                                        .ilsup = ilsup_,
                                        .iopen = &iopen,
                                        .iface = &iface,
                                        .imem = &imem,
                                        .idiag = &idiag};
    if (dravik::detail::split_layer_edge(r_.mesh, r_.bnd, r_.lc.bsurf, r_.mt, r_.lc.metfd, r_.ms,
                                         r_.st, sp) != 0) {
      ++c_.orphans;
      return;
    }
    ++c_.inserted;
    ++c_.current;
    dravik::detail::refresh_ball(r_.mesh, r_.bnd, r_.ms, r_.st, r_.lc, nesup, elsup_);
    link(top, *r_.mesh.npoin, "  AFTER NEWPTOEMETBL2");
  }

  void report_volumes() {
    const auto& m = r_.mesh;
    const int zero = 0;
    double vmin = 0, vmax = 0, amin = 0, amax = 0;
    int iemin = 0;
    kr_prtvol(&m.ndimn, &m.nnode, &m.nconi, &m.nconr, &m.mpoin, &m.melem, &m.mface, &m.mboun,
              m.npoin, m.nelem, m.nface, m.nboun, m.coord, m.intmat, m.esuel, r_.bnd.bface,
              r_.bnd.lfasu, r_.bnd.fsufa, r_.bnd.bconi, r_.bnd.bconr, &zero, r_.ms.colpoi,
              r_.ms.coltet, r_.ms.velem, &vmin, &vmax, &iemin, r_.ms.aface, &amin, &amax);
  }

  // The columns and the colours as they stand after a pass, for a debugging run only.
  void dumps() {
    if (dbugf <= 0) return;
    static const char kPoints[] = "edgbl.meshb", kMesh[] = "distmov.meshb";
    const auto& m = r_.mesh;
    zmfwrtblpoint(kPoints, &m.ndimn, m.npoin, &r_.nfabo, m.coord, r_.bnd.lpoib, r_.bfabo,
                  r_.fl.grapw, &r_.lc.nplay, r_.lc.bldat, r_.lc.blnxt, r_.lc.blprv, r_.lc.blnor,
                  r_.blsiz, static_cast<int>(sizeof kPoints - 1));
    zmfwrtmsh3(kMesh, &m.ndimn, m.npoin, m.nelem, m.nface, m.coord, r_.ms.colpoi, m.intmat,
               r_.ms.coltet, r_.bnd.bface, r_.bnd.lfasu, static_cast<int>(sizeof kMesh - 1));
  }

  AlignRecords& r_;
  bool extend_;
  Counts c_;
  dravik::WorkLease<AlignInts> ints_;
  dravik::WorkLease<AlignReals> reals_;
  int *elsup_, *ilsup_;
  int npedg_ = 0;
  EdgeList el_;
};

}  // namespace

void dravik::detail::select_edge(const ReadOnly<VolumeMesh>& mesh, int* pmark, int* tmark,
                                 int* mark, const int* base, const double* n, bool volume_normal,
                                 int ip, const EdgeList& el, EdgeChoice& first,
                                 EdgeChoice& second) {
  dravik::WorkLease<SelectBall> ball(2 * kAlignBall);
  int nesup = 0;
  *el.npedg = 0;
  // The listing names the boundary face of each edge on the wall, so that a boundary normal
  // finds the boundary edges along it (a plain edge listing flags none). A volume normal keeps
  // every edge as a candidate, as it always had.
  const PointEdgeStatus listed =
      dravik::detail::list_point_edges(mesh, pmark, tmark, mark, ip, base[ip - 1],
                                       {kAlignBall, &nesup, ball.data(), ball.data() + kAlignBall,
                                        el.mpedg, el.npedg, el.pedge, el.pedfr, el.eledg});
  if (listed != PointEdgeStatus::listed) {
    say("  ## ERROR: BLPOINT: CANNOT COMPUTE SURRONDING EDGES ").write();
    print_line(" IP ", ip);
    halt(listed == PointEdgeStatus::bad_germ ? DRAVIK_EXIT_TOPOLOGY : DRAVIK_EXIT_BUFFER);
  }
  if (volume_normal) std::fill_n(el.pedfr, *el.npedg, 0);
  dravik::detail::scan_aligned_edges(mesh.coord, ip, n, volume_normal, el, first, second, nullptr);
}

void dravik::detail::align_columns(AlignRecords& r, bool extend) { Aligner(r, extend).run(); }

extern "C" {

void blalign(const int* ilayer, const int* nopt, const int* iopt, const double* dopt,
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
  dravik::run_entry([&] { dravik::detail::align_columns(r, false); });
}

void blalign2(const int* ilayer, const int* nopt, const int* iopt, const double* dopt,
              const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
              const int* nnmet, const int* mpoin, const int* melem, const int* mface,
              const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
              int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
              double* bconr, const int* npoli, const int* nstol, const int* nline, const int* nstos,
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
  dravik::run_entry([&] { dravik::detail::align_columns(r, true); });
}

void seledg(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
            const int* nnmet, const int* mpoin, const int* melem, const int* mface,
            const int* mboun, const int* npoin, const int* nelem, const int* nface,
            const int* nboun, const double* coord, const int* intmat, const int* esuel,
            const int* bface, const int* lfasu, const int* fsufa, const int* bconi,
            const double* bconr, const int* lpoib, const int* base, const int* lpoin, int* pmark,
            int* tmark, int* fmark, int* mark, const double* velem, const double* qelem,
            const double* aface, const double* qface, const int* colpoi, const int* coltet,
            const double* sizlay, const double* dispw, const double* grapw, const double* met,
            const int* mldat, const int* mplay, const int* mlnor, const int* mfaco,
            const int* nplay, const int* nlnor, const int* nfaco, const int* bldat,
            const double* blnor, const int* blcob, const int* bfaco, const int* blnxt,
            const int* blprv, const int* nfabo, const int* bfabo, const int* nblref,
            const int* blref, const int* iv, const int* ip, const int* inor, const int* mpedg,
            int* npedg, int* pedge, int* pedfr, int* eledg, int* ismin, int* iedmin, double* nrmmin,
            double* lmin, int* iemin, int* ismin0, int* iedmin0, double* nrmmin0, double* lmin0,
            int* iemin0, const int* medge, const int* ledge, const int* ledg1, const int* ledg2) {
  (void)ndimn, (void)nnode, (void)nconi, (void)nconr, (void)nnmet, (void)mpoin, (void)melem,
      (void)mface, (void)mboun, (void)nface, (void)nboun, (void)bface, (void)lfasu, (void)fsufa,
      (void)bconi, (void)bconr, (void)lpoib, (void)lpoin, (void)fmark, (void)velem, (void)qelem,
      (void)aface, (void)qface, (void)colpoi, (void)coltet, (void)sizlay, (void)dispw, (void)grapw,
      (void)met, (void)mldat, (void)mplay, (void)mlnor, (void)mfaco, (void)nplay, (void)nlnor,
      (void)nfaco, (void)bldat, (void)bfaco, (void)blnxt, (void)blprv, (void)nfabo, (void)bfabo,
      (void)nblref, (void)blref, (void)iv, (void)medge, (void)ledge, (void)ledg1, (void)ledg2;
  const dravik::detail::ReadOnly<dravik::detail::VolumeMesh> mesh{.ndimn = 3,
                                                                  .nnode = 4,
                                                                  .npoin = npoin,
                                                                  .nelem = nelem,
                                                                  .coord = coord,
                                                                  .intmat = intmat,
                                                                  .esuel = esuel};
  const EdgeList el{*mpedg, npedg, pedge, pedfr, eledg};
  EdgeChoice first, second;
  dravik::run_entry([&] {
    dravik::detail::select_edge(mesh, pmark, tmark, mark, base, blnor + 3 * (*inor - 1),
                                blcob[*inor - 1] == 0, *ip, el, first, second);
  });
  *ismin = first.is, *iedmin = first.ied, *nrmmin = first.nrm, *lmin = first.defect,
  *iemin = first.ie;
  *ismin0 = second.is, *iedmin0 = second.ied, *nrmmin0 = second.nrm, *lmin0 = second.defect,
  *iemin0 = second.ie;
}

void blinfo(const int* nldat, const int* nplay, const int* npoin, const int* bldat,
            const int* blprv, const int* blnxt, const int* ip) {
  (void)blnxt;
  namespace f = dravik::ffmt;
  auto rec = [&](int row, int iv) { return bldat[*nldat * (iv - 1) + row - 1]; };
  const int p = *ip;
  const int a = p >= 1 && p <= *npoin ? blprv[p - 1] : 0;
  if (a == 0) {
    print_line("  blinfo: point ip ", p, " not in BL");
    return;
  }
  if (a < 0) {
    const int iv = -a;
    if (iv > *nplay) {
      print_line("  blinfo: point ip ", p, " not in BL");
      return;
    }
    const int nnor = rec(2, iv);
    int active = 0;
    for (int k = 1; k <= nnor; ++k) active += rec(2 * k + 2, iv) != 0;
    const std::string line =
        "  blinfo : ip " + f::I(p, 10) + " nnor " + f::I(nnor, 5) + " active " + f::I(active, 5);
    std::printf("%s\n", line.c_str());
    for (int k = 1; k <= nnor; ++k)
      print_line("  normal ", k, rec(2 * k + 1, iv), rec(2 * k + 2, iv));
    return;
  }
  // Down the column to its layer point; the walk is bounded as links could loop.
  int first = p, w = p;
  for (int step = 0; blprv[w - 1] > 0 && step <= *npoin; ++step) {
    first = w;
    w = blprv[w - 1];
  }
  const int iv = -blprv[w - 1];
  if (blprv[w - 1] >= 0 || iv > *nplay) {
    print_line("  blinfo: point ip ", p, " not in BL");
    return;
  }
  const int nnor = rec(2, iv);
  int k = 0;
  for (int j = 1; j <= nnor && k == 0; ++j)
    if (rec(2 * j + 2, iv) == first) k = j;
  std::string line = "  blinfo: ip " + f::I(p, 10) + " --> from " + f::I(w, 10) + " normal ";
  if (k == 0) {
    say("  ## ERROR: BLINFO: NO NORMAL FOUND ").write();
    line += f::I(nnor + 1, 5) + " starting with " + "none";
  } else {
    line += f::I(k, 5) + " starting with " + f::I(rec(2 * k + 2, iv), 10);
  }
  std::printf("%s\n", line.c_str());
}

}  // extern "C"
