#include <algorithm>
#include <initializer_list>

#include "core/dumps/surface_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/io/solution_writers.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/layers/layer_adaptation/adaptation_rules.h"
#include "core/kernel/layers/layer_adaptation/layer_adaptation.h"
#include "core/kernel/layers/layer_insertion/layer_insertion.h"
#include "core/kernel/services/mesh_walks/wall_distance.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/mesh/hash_ridges.h"

namespace {

using dravik::detail::say;

constexpr int kOptions = 500;
constexpr int kShellCap = 32000;
constexpr int kFaceCap = 3200;
constexpr int kGefacCap = 1024;
constexpr int kFrontCap = 1024;
constexpr int kLineCap = 8;
constexpr int kEdgeCap = 128;

// Edge k of an interface face, opposite vertex k, as this pass numbers it.
constexpr int kLnoed[3][2] = {{2, 3}, {1, 3}, {1, 2}};

// The smallest height, as a share of the columns' step, of a tetrahedron a collapse or a swap
// builds in the layer.
constexpr double kFlatHeightShare = 1e-2;

struct AdaptWork {
  int elsup[kShellCap], ilsup[kShellCap], fasup[kFaceCap], ifsup[kFaceCap];
  int gefac[2], list[kFrontCap], ilist[kFrontCap], line[2 * kLineCap];
  int ledgn[2 * kEdgeCap], ledgo[2 * kEdgeCap];
  int iiopt[kOptions];
  double diopt[kOptions];
};
struct AdaptLists : dravik::WorkUse<AdaptWork> {
  static constexpr char name[] = "KR_BLADAP LISTS";
};

// What kr_bladap works on: the pass's records, which its operators take, the interface's
// point-to-face map, the wall distances, the long and the short interface edges, the wall
// distance of the background volume a split point takes its own from, and the count of
// operations done.
struct BladapArgs {
  int64_t* izor;
  dravik::detail::VolumeMesh mesh;
  dravik::detail::Boundary bnd;
  dravik::detail::ReadOnly<dravik::detail::LinesSurfaces> lines;
  dravik::detail::LayerSurfaces lay;
  dravik::detail::Metric metric;
  dravik::detail::Measures meas;
  dravik::detail::Stamps stamps;
  dravik::detail::LayerGrowth growth;
  dravik::detail::ReadOnly<dravik::detail::BackgroundSurface> back;
  dravik::detail::ReadOnly<dravik::detail::BackgroundMesh> bkm;
  int* fbabo;
  double* dispw;
  dravik::detail::InterfaceEdges edges;
  double* disbk;
  int* nops;
};

// One adaptation of the interface: the long edges split, the short ones collapsed, then the
// interface diagonals swapped, each through the layer cavity operator. The phases share the
// option record, the work lists, the interface edge hash of the phase and the counts.
class InterfaceAdaptation : private BladapArgs {
 public:
  InterfaceAdaptation(const BladapArgs& args, AdaptWork& w, lint& ihsh)
      : BladapArgs(args),
        opt{.izor = izor, .nopt = niopt, .iopt = w.iiopt, .dopt = w.diopt},
        w(w),
        ihsh(ihsh),
        im(dravik::table<4>(mesh.intmat)),
        es(dravik::table<4>(mesh.esuel)),
        bf(dravik::table<4>(lay.bfabo)),
        fs(dravik::table<4>(lay.fsubo)),
        nrow(mesh.nconi) {}

  void run() {
    *nops = 0;
    inssetopt(&niopt, w.iiopt, w.diopt);
    // Every cavity here straddles the layer and the free volume; the interface update
    // recolours what the operator builds.
    inssetmdomn(&niopt, w.iiopt, w.diopt, &one);
    if (!split_long_edges()) return;
    collapse_short_edges();
    swap_diagonals();
    if (growth.verbosity < 2) return;
    (say("") << nins << " points inserted. in BL    " << nrejins << "  rejected ").write();
    (say("") << nswa << " faces swapped    in BL    " << nrejswa << "  rejected ").write();
    (say("") << nrem << " points removed   in BL    " << nrejrem << "  rejected ").write();
  }

 private:
  // Phases. The splits end the whole adaptation (false) on a broken interface link.
  bool split_long_edges();
  void collapse_short_edges();
  void swap_diagonals();

  // Steps of the phases.
  enum class Split { next, stop, broken };
  enum class Merge { done, abandoned, refused };
  Split split_one(int k);
  void collapse_one(int k);
  Merge merge(int e, int online, int ipins, int iprem);
  bool swap_one(int f, int j);

  // Steps the phases share.
  double* x(int p) const { return mesh.coord + 3 * (p - 1); }
  double len3(int a, int b) const {
    const int idist = 1;
    return getlenedg3(x(a), metric.met + metric.nnmet * (a - 1), x(b),
                      metric.met + metric.nnmet * (b - 1), &idist);
  }
  // The squared height below which a tetrahedron the layer cavity of points pts builds is flat:
  // a point joined to a face of a column's side (the four points of one side of a prism) has a
  // height of a small share of the columns' step, not of the interface's edges.
  double height_floor2(std::initializer_list<int> pts) const {
    double step2 = 0;
    for (int p : pts) {
      const int b = growth.la.blprv[p - 1];
      if (b < 1) continue;
      double d2 = 0;
      for (int i = 0; i < 3; ++i) d2 += (x(p)[i] - x(b)[i]) * (x(p)[i] - x(b)[i]);
      step2 = std::max(step2, d2);
    }
    return kFlatHeightShare * kFlatHeightShare * step2;
  }
  // The colour of the tetrahedron under interface face f, 0 when it is gone.
  int layer_under(int f) const {
    const int e = live_owner(f);
    return e > 0 ? meas.coltet[e - 1] : 0;
  }
  int kind(int p) const {
    return bnd.lpoib[p - 1] > 0 ? bnd.bconi[nrow * (bnd.lpoib[p - 1] - 1) + 3] : 3;
  }
  bool first_of_column(int p) const {
    const int below = growth.la.blprv[p - 1];
    return below > 0 && meas.colpoi[below - 1] == 1;
  }
  int live_owner(int f) const {
    if (f <= 0 || bf(1, f) <= 0) return 0;
    const int e = bf(4, f);
    return e > 0 && im(1, e) > 0 ? e : 0;
  }
  int test(int ipins, int nesup, const int* elsup, int ngefa, const int* gefac, double* hemin);
  int insert(int ipins, int clayer, int* nesup, int* nfsup, int nlist, int nline, int iprt);
  void build_hash();
  bool in_hash(int a, int b) const;
  void free_hash();
  void dump(const char* name, int len) const {
    if (dbugf >= 1)
      zmfwrtmshsurfref(name, &mesh.ndimn, mesh.npoin, lay.nfabo, mesh.coord, lay.bfabo,
                       growth.la.lfabo, len);
  }
  void ball(int p, int e, int* nesup, int* nfsup);
  int test_removal(int prem, int pkeep, int e, int online, double* h);
  double quality(int a, int b, int c) const;

  const dravik::detail::Options opt;
  AdaptWork& w;
  lint& ihsh;
  const dravik::Table<int, 4> im, es, bf, fs;
  const int nrow;
  static constexpr int niopt = kOptions, mesup = kShellCap, mfsup = kFaceCap, zero = 0, one = 1;
  int nins = 0, nrejins = 0, nrem = 0, nrejrem = 0, nswa = 0, nrejswa = 0;
};

int InterfaceAdaptation::test(int ipins, int nesup, const int* elsup, int ngefa, const int* gefac,
                              double* hemin) {
  int nblte = 0, err = 0, nfsup = 0;
  kr_bltstcav(&mesh.ndimn, &mesh.nnode, mesh.npoin, mesh.nface, mesh.nelem, mesh.coord, bnd.lpoib,
              bnd.bface, bnd.fsufa, bnd.lfasu, mesh.intmat, mesh.esuel, meas.coltet, stamps.mark,
              stamps.pmark, stamps.fmark, stamps.tmark, lines.ndomn, lines.tagvol, &ipins, &nfsup,
              w.fasup, &nesup, elsup, &ngefa, gefac, &nblte, hemin, &err);
  return err;
}

int InterfaceAdaptation::insert(int ipins, int clayer, int* nesup, int* nfsup, int nlist, int nline,
                                int iprt) {
  const dravik::detail::LayerCavityLists cav{.mesup = mesup,
                                             .nesup = nesup,
                                             .elsup = w.elsup,
                                             .ilsup = w.ilsup,
                                             .mfsup = mfsup,
                                             .nfsup = nfsup,
                                             .fasup = w.fasup};
  int imem = 0;
  return dravik::detail::insert_in_layer_cavity(opt, mesh, bnd, lines, metric, meas, stamps, lay,
                                                growth, fbabo, cav,
                                                {.ilayer = *growth.ilayer,
                                                 .clayer = clayer,
                                                 .ipins = ipins,
                                                 .nlist = nlist,
                                                 .list = w.list,
                                                 .nline = nline,
                                                 .line = w.line,
                                                 .iprt = iprt},
                                                &imem);
}

// ---- splits ----

bool InterfaceAdaptation::split_long_edges() {
  const int nelon0 = *edges.nelon;
  for (int k = 1; k <= nelon0; ++k) {
    const Split r = split_one(k);
    if (r == Split::broken) return false;
    if (r == Split::stop) break;
  }
  return true;
}

// The split of long edge k: a point at the middle of a line edge, at the centroid of the two
// faces of an interior one, inserted through the layer cavity of the edge's shell.
InterfaceAdaptation::Split InterfaceAdaptation::split_one(int k) {
  const int f = edges.ielon[2 * (k - 1)], j = edges.ielon[2 * (k - 1) + 1];
  const int e = live_owner(f);
  if (e == 0) return Split::next;
  const int p1 = bf(kLnoed[j - 1][0], f), p2 = bf(kLnoed[j - 1][1], f);
  const int refbl = meas.coltet[e - 1], g = fs(j, f);
  const int online = g == 0 || (g > 0 && growth.la.lfabo[g - 1] != growth.la.lfabo[f - 1]) ? 1 : 0;
  // The candidate's slots must exist before anything is written into them.
  if (*mesh.npoin >= mesh.mpoin || (online == 1 && *mesh.nboun >= mesh.mboun)) {
    (say("  ## WARNING: KR_BLADAP: NO ROOM FOR MORE POINTS, SPLITS END ")
     << mesh.mpoin << mesh.mboun)
        .write();
    return Split::stop;
  }
  if (growth.tracing())
    (say(" adap-bl slipt edge ") << p1 << p2 << " len " << edges.velon[k - 1] << online).write();
  const int q = *mesh.npoin + 1;
  double* xq = mesh.coord + 3 * (q - 1);
  double* mq = metric.met + metric.nnmet * (q - 1);
  if (online == 0) {
    int jb = 0;
    for (int i = 1; i <= 3; ++i)
      if (fs(i, g) == f) jb = i;
    if (jb == 0) {
      say("  ## ERROR: kr_bladap: INVALID TOPO ").write();
      return Split::broken;
    }
    const int p3 = bf(j, f), p4 = bf(jb, g);
    if (growth.tracing()) {
      (say(" len = ") << len3(p1, p2)).write();
      (say(" len = ") << len3(p3, p4)).write();
    }
    const int idx[4] = {p1, p2, p3, p4};
    const double bary[4] = {0.25, 0.25, 0.25, 0.25};
    for (int i = 0; i < 3; ++i) xq[i] = (x(p1)[i] + x(p2)[i] + x(p3)[i] + x(p4)[i]) / 4;
    const int ni = 4;
    interpmet(mesh.npoin, &ni, idx, metric.met, bary, mq);
    if (growth.tracing()) {
      say(" new length ").write();
      for (int p : idx) (say(" len = ") << len3(p, q)).write();
    }
  } else {
    const int idx[2] = {p1, p2};
    const double bary[2] = {0.5, 0.5};
    for (int i = 0; i < 3; ++i) xq[i] = (x(p1)[i] + x(p2)[i]) / 2;
    const int ni = 2;
    interpmet(mesh.npoin, &ni, idx, metric.met, bary, mq);
  }
  int nesup = 0, ierr = 0, iopen = 0, optet[2] = {0, 0}, opfac[2] = {0, 0};
  if (live_owner(f) == 0) return Split::next;
  shell3(&mesh.nnode, mesh.npoin, mesh.nelem, mesh.intmat, mesh.esuel, stamps.tmark, stamps.mark,
         &p1, &p2, &e, &mesup, &nesup, w.elsup, w.ilsup, &ierr, &zero, &iopen, optet, opfac);
  if (ierr != 0) return Split::next;
  const int nbou1 = *mesh.nboun + 1;
  int ibnew = 0, iconi = 0, isurf = 0, ngefa = 0;
  if (online == 1) {
    if (iopen == 0) {
      bnd.lpoib[q - 1] = 0;
      // The split is given up and the adaptation goes on: a trace, not a fault of the run.
      if (growth.tracing()) say("  ## error: invalid shell, sould be opened ").write();
      return Split::next;
    }
    const int fb = -es(opfac[0], optet[0]);
    bnd.lpoib[q - 1] = nbou1;
    ibnew = nbou1;
    iconi = 2;
    isurf = bnd.lfasu[fb - 1];
    w.gefac[0] = w.gefac[1] = fb;
    ngefa = 2;
  } else {
    bnd.lpoib[q - 1] = 0;
  }
  double hemin = 0;
  const int terr = test(q, nesup, w.elsup, ngefa, w.gefac, &hemin);
  if (growth.tracing())
    (say(" hemin ") << hemin << " ierro " << terr << "online " << online).write();
  if (terr != 0) return Split::next;
  if (growth.tracing())
    (say(" creating point ") << q << " ibnew " << ibnew << " iconi " << iconi).write();
  int cerr = 0, iucad = 0, isur0 = isurf;
  // The new point is the operator's last: it locates the point through the counts.
  dravik::detail::ReadOnly<dravik::detail::VolumeMesh> placed = mesh;
  placed.npoin = &q;
  placed.nboun = &nbou1;
  cerr = dravik::detail::complete_layer_point(
      izor, iucad, placed, mesh.coord, bnd, bnd, metric, stamps, meas, growth.la, growth.blref,
      back, bkm, {.ipnew = q, .ibnew = ibnew, .iconi = iconi, .isur0 = &isur0, .ipoge = p1});
  if (growth.tracing()) (say(" ierro  creation point ") << cerr).write();
  if (cerr != 0) return Split::next;
  // A zero gradient only leaves the direction unset; the split goes on.
  int ierr_bk = 0;
  kr_itpbakblno(&mesh.ndimn, bkm.npobk, bkm.coobk, disbk, bkm.intbk + 4 * (bkm.gerbk[q - 1] - 1),
                xq, growth.bldno + 3 * (q - 1), dispw + q - 1, &ierr_bk);
  if (ierr_bk == 1 && growth.tracing()) dravik::detail::report_zero_normal();
  int nlist = 0;
  w.list[nlist++] = f;
  if (g >= 1) w.list[nlist++] = g;
  int nline = 0, nfsup = 0;
  if (online == 1) {
    w.line[0] = p1;
    w.line[1] = p2;
    nline = 1;
    w.fasup[0] = w.fasup[1] = w.gefac[0];
    nfsup = 2;
  }
  if (growth.tracing()) (say(" insblcavity : insertion ") << q << nesup << nfsup).write();
  // Called with npoin = q, nboun = nbou1 so that the operator sees the new point.
  const int npoin0 = *mesh.npoin, nboun0 = *mesh.nboun;
  *mesh.npoin = q;
  *mesh.nboun = online == 1 ? nbou1 : nboun0;
  if (insert(q, refbl, &nesup, &nfsup, nlist, nline, 2) == 0) {
    ++nins;
    ++*nops;
    growth.la.blprv[q - 1] = growth.la.blnxt[q - 1] = 0;
    meas.colpoi[q - 1] = meas.colpoi[p1 - 1];
  } else {
    *mesh.npoin = npoin0;
    *mesh.nboun = nboun0;
    ++nrejins;
  }
  return Split::next;
}

// ---- the interface edge hash of a phase ----

void InterfaceAdaptation::build_hash() {
  int size = std::max(*lay.nfabo, 1), nobj = 3 * std::max(*lay.nfabo, 1);
  uti_inihashefr(&ihsh, &size, &nobj);
  for (int f = 1; f <= *lay.nfabo; ++f) {
    if (bf(1, f) <= 0) continue;
    for (int j = 1; j <= 3; ++j) {
      int a = bf(kLnoed[j - 1][0], f), b = bf(kLnoed[j - 1][1], f);
      if (a > b) std::swap(a, b);
      int fnd = 0, typ = 0, err = 0;
      uti_fndhashefr(&ihsh, &a, &b, &fnd, &typ);
      if (fnd != 0) continue;
      typ = fs(j, f) <= 0 ? 1 : 0;
      uti_addhashefr(&ihsh, &a, &b, &typ, &err);
      if (err != 0)
        (say("  ** internal : swapbl : cannot insert edge hash tab ") << a << b).write();
    }
  }
}

bool InterfaceAdaptation::in_hash(int a, int b) const {
  if (a > b) std::swap(a, b);
  int fnd = 0, typ = 0;
  uti_fndhashefr(&ihsh, &a, &b, &fnd, &typ);
  return fnd != 0;
}

void InterfaceAdaptation::free_hash() {
  uti_freehashefr(&ihsh);
  ihsh = 0;
}

// ---- collapses ----

// The ball of p from e: tetrahedra in elsup, boundary faces in fasup.
void InterfaceAdaptation::ball(int p, int e, int* nesup, int* nfsup) {
  int err = 0, ifage = 0;
  ball3mc(&mesh.nnode, mesh.npoin, mesh.nface, mesh.nelem, bnd.bface, bnd.fsufa, mesh.intmat,
          mesh.esuel, stamps.fmark, stamps.tmark, stamps.mark, &p, &ifage, &e, &mesup, nesup,
          w.elsup, w.ilsup, &mfsup, nfsup, w.fasup, w.ifsup, &err);
  if (err != 0) {
    (say("  ## ERROR: BALL3MC FAILS : BLINSERT : POINT ") << p).write();
    (say("  IELEM ") << e).write();
    dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
}

int InterfaceAdaptation::test_removal(int prem, int pkeep, int e, int online, double* h) {
  int nesup = 0, nfsup = 0;
  ball(prem, e, &nesup, &nfsup);
  if (online == 1 && nfsup > kGefacCap) return -1;  // refused: too many faces
  const int ngefa = online == 1 ? nfsup : 0;
  return test(pkeep, nesup, w.elsup, ngefa, w.fasup, h);
}

void InterfaceAdaptation::collapse_short_edges() {
  inssetngwstp(&niopt, w.iiopt, w.diopt, &zero);
  inssetiblkel(&niopt, w.iiopt, w.diopt, &one);
  inssetnorempts(&niopt, w.iiopt, w.diopt, &zero);
  build_hash();
  static constexpr char kCollapse[] = "intsurf-collapse.meshb";
  dump(kCollapse, sizeof kCollapse - 1);
  const int nesho0 = *edges.nesho;
  for (int k = 1; k <= nesho0; ++k) collapse_one(k);
  if (growth.verbosity >= 2) (say("") << nrem << " removed " << nrejrem << " rejected ").write();
  static constexpr char kStep[] = "intsurf-step.meshb";
  dump(kStep, sizeof kStep - 1);
  free_hash();
}

// The collapse of short edge k: the end the cavity tests and the point kinds choose goes, and
// the other end is re-inserted in its ball; a refused first choice may be tried the other way.
void InterfaceAdaptation::collapse_one(int k) {
  const int f = edges.iesho[2 * (k - 1)], j = edges.iesho[2 * (k - 1) + 1];
  const int e = live_owner(f);
  if (e == 0) return;
  const int p1 = bf(kLnoed[j - 1][0], f), p2 = bf(kLnoed[j - 1][1], f);
  const int online = fs(j, f) <= 0 ? 1 : 0;
  const int icon1 = kind(p1), icon2 = kind(p2);
  double h1 = 0, h2 = 0;
  const double floor2 = height_floor2({p1, p2});
  int ierr1 = test_removal(p1, p2, e, online, &h1);
  int ierr2 = test_removal(p2, p1, e, online, &h2);
  if (ierr1 == 0 && h1 < floor2) ierr1 = 1;
  if (ierr2 == 0 && h2 < floor2) ierr2 = 1;
  // The first point of a column gives the wall vertex below it its first height: without it
  // the vertex would meet the layer's interface, whatever the height asked for.
  if (first_of_column(p1)) ierr1 = 1;
  if (first_of_column(p2)) ierr2 = 1;
  if (growth.tracing()) {
    (say(" adap-bl remove edge ") << p1 << p2 << " len " << edges.vesho[k - 1] << online).write();
    (say(" ip1 ") << p1 << " icon1 " << icon1).write();
    (say(" ip2 ") << p2 << " icon2 " << icon2).write();
    (say(" ipins,iprem ") << p2 << p1 << " ierro " << ierr1 << " h " << h1).write();
    (say(" ipins,iprem ") << p1 << p2 << " ierro " << ierr2 << " h " << h2).write();
  }
  const auto choice = dravik::detail::collapse_choice(icon1, icon2, ierr1, ierr2, h1, h2);
  if (choice.remove == 0) return;
  const int iprem = choice.remove == 1 ? p1 : p2;
  const int ipins = iprem == p1 ? p2 : p1;
  Merge r = merge(e, online, ipins, iprem);
  if (r == Merge::refused && choice.retry) r = merge(e, online, iprem, ipins);
  if (r == Merge::refused) ++nrejrem;
}

// iprem removed and ipins re-inserted in its ball, unless the lists cannot hold the cavity or
// it would make an interface edge that exists already.
InterfaceAdaptation::Merge InterfaceAdaptation::merge(int e, int online, int ipins, int iprem) {
  int nesup = 0, nfsup = 0;
  ball(iprem, e, &nesup, &nfsup);
  int nlist = 0, err = 0, start = fbabo[iprem - 1], mlist = kFrontCap;
  ballfri_nm(&mesh.nnode, mesh.npoin, lay.nfabo, lay.bfabo, lay.fsubo, &iprem, &start, &mlist,
             &nlist, w.list, w.ilist, &err);
  if (err != 0) {
    (say("  ## ERROR: BALL3 FAILS : BLINSERT : POINT ") << iprem).write();
    (say("  IELEM ") << e).write();
    dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  // The rebuilt faces stand on the layer under the old ones: where columns stopped short that
  // is an earlier layer than the one growing, and a ball over two layers has no one colour.
  const int clayer = nlist > 0 ? layer_under(w.list[0]) : 0;
  if (clayer == 0) return Merge::refused;
  for (int i = 1; i < nlist; ++i)
    if (layer_under(w.list[i]) != clayer) return Merge::refused;
  int nline = 0;
  bool refused = false;
  if (online == 1) {
    for (int i = 0; i < nlist && !refused; ++i) {
      const int h = w.list[i];
      for (int jj = 1; jj <= 3; ++jj) {
        const int a = bf(kLnoed[jj - 1][0], h), b = bf(kLnoed[jj - 1][1], h);
        if (fs(jj, h) > 0 || (a != iprem && b != iprem)) continue;
        if (nline == kLineCap) {
          refused = true;
          break;
        }
        w.line[2 * nline] = a;
        w.line[2 * nline + 1] = b;
        ++nline;
      }
    }
  }
  int nnew = 0, nold = 0;
  const int medgl = kEdgeCap, none = 0;
  if (!refused) {
    kr_edgcav(&mesh.ndimn, &mesh.nnode, mesh.npoin, lay.nfabo, lay.bfabo, lay.fsubo,
              growth.la.lfabo, stamps.mark, stamps.pmark, stamps.fmark, &ipins, &nlist, w.list,
              &nline, w.line, &medgl, &nnew, w.ledgn);
    kr_edgcav(&mesh.ndimn, &mesh.nnode, mesh.npoin, lay.nfabo, lay.bfabo, lay.fsubo,
              growth.la.lfabo, stamps.mark, stamps.pmark, stamps.fmark, &iprem, &nlist, w.list,
              &none, w.line, &medgl, &nold, w.ledgo);
    refused = nnew < 0 || nold < 0;
  }
  if (refused) {
    (say("  ## WARNING: KR_BLADAP: COLLAPSE LISTS FULL, POINT ") << iprem).write();
    return Merge::abandoned;
  }
  const bool trace = growth.tracing();
  if (trace) (say(" ipins ") << ipins).write();
  for (int i = 0; i < nnew && trace; ++i)
    (say(" new edge ") << w.ledgn[2 * i] << w.ledgn[2 * i + 1]
                       << " len = " << len3(w.ledgn[2 * i], w.ledgn[2 * i + 1]))
        .write();
  for (int i = 0; i < nold && trace; ++i)
    (say(" old edge ") << w.ledgo[2 * i] << w.ledgo[2 * i + 1]
                       << " len = " << len3(w.ledgo[2 * i], w.ledgo[2 * i + 1]))
        .write();
  if (trace) {
    (say(" iline = ") << online).write();
    for (int i = 0; i < nline; ++i)
      (say(" line-cavity ") << w.line[2 * i] << w.line[2 * i + 1]).write();
    (say(" **** insblcavity (collapse) ipins ")
     << ipins << " nesup " << nesup << " iprem " << iprem)
        .write();
  }
  static constexpr char kInitial[] = "intsurf-initial.meshb";
  dump(kInitial, sizeof kInitial - 1);
  for (int i = 0; i < nnew; ++i) {
    if (!in_hash(w.ledgn[2 * i], w.ledgn[2 * i + 1])) continue;
    if (trace)
      (say(" collapse : rejection on existing edge ") << w.ledgn[2 * i] << w.ledgn[2 * i + 1])
          .write();
    return Merge::abandoned;
  }
  if (trace) (say(" insblcavity : collaspe ipins") << ipins << " removing " << iprem).write();
  const int code = insert(ipins, clayer, &nesup, &nfsup, nlist, nline, 0);
  if (trace)
    (say(" insblcavity : collaspe ipins") << ipins << " removing " << iprem << "ierro " << code)
        .write();
  if (code != 0) return Merge::refused;
  if (growth.la.merged != nullptr) growth.la.merged[iprem - 1] = ipins;
  ++nrem;
  ++*nops;
  for (int i = 0; i < nold; ++i) {
    int a = std::min(w.ledgo[2 * i], w.ledgo[2 * i + 1]);
    int b = std::max(w.ledgo[2 * i], w.ledgo[2 * i + 1]), herr = 0;
    int old[4] = {0, 0, 0, 0};
    uti_remhashefr(&ihsh, &a, &b, old, &herr);
    if (herr != 0)
      (say("  ** internal : collapse(1) : cannot remove old edges ! ") << a << b).write();
  }
  for (int i = 0; i < nnew; ++i) {
    int a = std::min(w.ledgn[2 * i], w.ledgn[2 * i + 1]);
    int b = std::max(w.ledgn[2 * i], w.ledgn[2 * i + 1]), typ = 0, herr = 0;
    uti_addhashefr(&ihsh, &a, &b, &typ, &herr);
    if (herr != 0) {
      (say("  ** internal : collapse(1) : cannot add new edges ! ") << a << b).write();
      (say(" ierro ") << herr).write();
      (say(" nline ") << nline).write();
    }
  }
  return Merge::done;
}

// ---- swaps ----

double InterfaceAdaptation::quality(int a, int b, int c) const {
  const int tri[4] = {a, b, c, 0};
  double area = 0, q = 0;
  const int icrit = 1;
  qualfa0(&mesh.ndimn, &mesh.nnode, mesh.npoin, tri, mesh.coord, metric.met, &area, &q, &icrit);
  return q;
}

void InterfaceAdaptation::swap_diagonals() {
  inssetngwstp(&niopt, w.iiopt, w.diopt, &zero);
  inssetiblkel(&niopt, w.iiopt, w.diopt, &one);
  inssetnorempts(&niopt, w.iiopt, w.diopt, &one);
  build_hash();
  const int nfabo0 = *lay.nfabo;
  for (int f = 1; f <= nfabo0; ++f) {
    if (bf(1, f) <= 0) continue;
    for (int j = 1; j <= 3; ++j) {
      if (bf(1, f) <= 0) break;
      if (swap_one(f, j)) break;
    }
  }
  free_hash();
  static constexpr char kStep[] = "intsurf-step.meshb";
  dump(kStep, sizeof kStep - 1);
  if (dbugf >= 1) {
    static constexpr char kStepSol[] = "intsurf-step.solb";
    zmfwrtmet(kStepSol, &mesh.ndimn, mesh.npoin, metric.met, static_cast<int>(sizeof kStepSol - 1));
  }
}

// The diagonal of faces f and its neighbour across edge j swapped when the two triangles of the
// other diagonal are better and the layer cavity takes it; true when it was.
bool InterfaceAdaptation::swap_one(int f, int j) {
  const int g = fs(j, f);
  if (g <= f || growth.la.lfabo[g - 1] != growth.la.lfabo[f - 1]) return false;
  const int q1 = bf(kLnoed[j - 1][0], f), q2 = bf(kLnoed[j - 1][1], f), s1 = bf(j, f);
  int jb = 0;
  for (int i = 1; i <= 3; ++i)
    if (fs(i, g) == f) jb = i;
  if (jb == 0) {
    say(" ** internal : swap wrong topology .... (should stop .. )").write();
    return false;
  }
  const int s2 = bf(jb, g);
  const double qi =
      std::max(quality(bf(1, f), bf(2, f), bf(3, f)), quality(bf(1, g), bf(2, g), bf(3, g)));
  const double qs = std::max(quality(s1, q1, s2), quality(s1, s2, q2));
  if (!dravik::detail::swap_worth_trying(qi, qs)) return false;
  const int e = live_owner(f);
  if (e == 0) return false;
  int nesup = 0, ierr = 0, iopen = 0, optet[2] = {0, 0}, opfac[2] = {0, 0};
  shell3(&mesh.nnode, mesh.npoin, mesh.nelem, mesh.intmat, mesh.esuel, stamps.tmark, stamps.mark,
         &q1, &q2, &e, &mesup, &nesup, w.elsup, w.ilsup, &ierr, &zero, &iopen, optet, opfac);
  if (ierr != 0) return false;
  double h1 = 0, h2 = 0;
  const double floor2 = height_floor2({s1, s2, q1, q2});
  const int e1 = test(s1, nesup, w.elsup, 0, w.gefac, &h1) != 0 || h1 < floor2;
  const int e2 = test(s2, nesup, w.elsup, 0, w.gefac, &h2) != 0 || h2 < floor2;
  if (e1 != 0 && e2 != 0) return false;
  const int ipins = e1 == 0 && (e2 != 0 || h1 > h2) ? s1 : s2;
  if (in_hash(s1, s2)) {
    if (growth.tracing()) (say(" --- rejection ") << std::min(s1, s2) << std::max(s1, s2)).write();
    return false;
  }
  w.list[0] = f;
  w.list[1] = g;
  if (growth.tracing())
    (say(" insblcavity : swap ipins") << ipins << " swaping " << q1 << q2).write();
  int nfsup = 0;
  if (insert(ipins, meas.coltet[e - 1], &nesup, &nfsup, 2, 0, 0) != 0) {
    ++nrejswa;
    return false;
  }
  int a = std::min(s1, s2), b = std::max(s1, s2), typ = 0, herr = 0;
  uti_addhashefr(&ihsh, &a, &b, &typ, &herr);
  if (herr != 0) {
    (say(" insblcavity : swap : cannot add new edge ") << a << b).write();
    (say(" ierro ") << herr).write();
  }
  a = std::min(q1, q2);
  b = std::max(q1, q2);
  int old[4] = {0, 0, 0, 0};
  uti_remhashefr(&ihsh, &a, &b, old, &herr);
  if (herr != 0) say("  cannot remove old edge ").write();
  ++nswa;
  return true;
}

void adapt(const BladapArgs& args) {
  lint ihsh = 0;
  dravik::run_entry(
      [&] {
        dravik::WorkLease<AdaptLists> lease(1);
        InterfaceAdaptation(args, lease[0], ihsh).run();
      },
      [&] {
        if (ihsh != 0) uti_freehashefr(&ihsh);
      });
}

}  // namespace

namespace dravik::detail {

int adapt_interface(int64_t* izor, VolumeMesh& m, const Boundary& b, const LinesSurfaces& ls,
                    const LayerSurfaces& lay, Metric& met, const Measures& ms, const Stamps& st,
                    int* fbabo, const LayerGrowth& g, double* dispw, const InterfaceEdges& edges,
                    const ReadOnly<BackgroundSurface>& back, const ReadOnly<BackgroundMesh>& bkm,
                    double* disbk) {
  int nops = 0;
  adapt({.izor = izor,
         .mesh = m,
         .bnd = b,
         .lines = ls,
         .lay = lay,
         .metric = met,
         .meas = ms,
         .stamps = st,
         .growth = g,
         .back = back,
         .bkm = bkm,
         .fbabo = fbabo,
         .dispw = dispw,
         .edges = edges,
         .disbk = disbk,
         .nops = &nops});
  return nops;
}

}  // namespace dravik::detail

extern "C" {

void kr_bladap(int64_t* izor, int* ndimn, int* nnode, int* nconi, int* nconr, int* nnmet,
               int* mpoin, int* melem, int* mface, int* mboun, int* npoin, int* nelem, int* nface,
               int* nboun, double* coord, int* intmat, int* esuel, int* bface, int* lfasu,
               int* fsufa, int*, int* bconi, double* bconr, int* nsurf, int*, int* blref, int*,
               int* ndomn, int* tagvol, int* lpoib, int* base, int* fbase, int* fbabo, int* lpoin,
               int* pmark, int* tmark, int* fmark, int* mark, double* met, double* velem,
               double* helem, double* qelem, double* aface, double* qface, int* mfabo, int* nfabo,
               int* bfabo, int* fsubo, int* lfabo, int*, int*, double*, int* reflay, int* ilayer,
               double*, int*, int*, int*, int*, int*, int*, int*, int*, double*, int*, int* blnxt,
               int* blprv, double*, double*, double*, double* bldno, double* dispw, int* colpoi,
               int* coltet, int* colfac, int* nelon, int* ielon, double* velon, int* nesho,
               int* iesho, double* vesho, int* iback, int* npoib, int* nboub, int* nfacb,
               int* nedgb, int* np2ed, double* coorb, int* bfacb, int* lfasb, int* fsufb,
               double* rfacb, int* inpoeb, int* ledgb, int* hp2ed, int* lp2ed, int* lpobb,
               int* bboni, double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb,
               int* fbasb, int* nnodh, int* nnoeh, int* inpohb, int* bhacb, int* npobk, int* nelbk,
               int* nfabk, double* coobk, double* metbk, int* gerbk, int* intbk, int* esubk,
               int* bfabk, int* fsubk, int* lfabk, double* rfabk, double* disbk, int* marbk,
               int* tmrbk, int* fmrbk, int* nops) {
  using namespace dravik::detail;
  VolumeMesh m{.ndimn = *ndimn,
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
  const Boundary b{.bface = bface,
                   .lfasu = lfasu,
                   .fsufa = fsufa,
                   .bconi = bconi,
                   .bconr = bconr,
                   .lpoib = lpoib};
  const LinesSurfaces ls{.nsurf = nsurf, .ndomn = ndomn, .tagvol = tagvol};
  const LayerSurfaces lay{.blref = blref, .nfabo = nfabo, .bfabo = bfabo, .fsubo = fsubo};
  Metric mt{.nnmet = *nnmet, .met = met};
  const Measures ms{.velem = velem,
                    .qelem = qelem,
                    .helem = helem,
                    .aface = aface,
                    .qface = qface,
                    .colpoi = colpoi,
                    .coltet = coltet};
  const Stamps st{
      .base = base, .lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark};
  const LayerGrowth g{
      .la = {.blnxt = blnxt, .blprv = blprv, .fbase = fbase, .colfac = colfac, .lfabo = lfabo},
      .mfabo = mfabo,
      .reflay = reflay,
      .ilayer = ilayer,
      .bldno = bldno,
      .blref = blref,
      // No option block: the reports as the routine has always printed them.
      .verbosity = 2};
  const ReadOnly<BackgroundSurface> back =
      background_surface(iback, npoib, nboub, nfacb, nedgb, np2ed, coorb, nullptr, bfacb, lfasb,
                         fsufb, rfacb, inpoeb, ledgb, hp2ed, lp2ed, lpobb, bboni, bbonr, markb,
                         pmarb, fmarb, emarb, fbasb, nnodh, nnoeh, inpohb, bhacb);
  const ReadOnly<BackgroundMesh> bkm =
      background_mesh(npobk, nullptr, nelbk, nfabk, coobk, nullptr, nullptr, nullptr, metbk, gerbk,
                      intbk, esubk, bfabk, fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk, nullptr);
  *nops = adapt_interface(izor, m, b, ls, lay, mt, ms, st, fbabo, g, dispw,
                          {.nelon = nelon,
                           .ielon = ielon,
                           .velon = velon,
                           .nesho = nesho,
                           .iesho = iesho,
                           .vesho = vesho},
                          back, bkm, disbk);
}

}  // extern "C"
