#include "core/kernel/surface/lines/line_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/cad/cad_queries.h"
#include "core/foundation/dump_names.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/io/mesh_writers.h"
#include "core/io/periodic_conditions.h"
#include "core/io/solution_writers.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/report/surface_histograms.h"
#include "core/kernel/services/ridge/line_corners.h"
#include "core/kernel/services/ridge/line_extraction.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/surface/lines/line_subdivision.h"
#include "core/kernel/surface/lines/lines_detail.h"
#include "core/kernel/surface/lines/periodic_lines.h"
#include "core/kernel/surface/lines/splines.h"
#include "core/kernel/surface/operators/geometric_approximation.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/mesh/hash_ridges.h"

namespace {

using dravik::detail::say;

constexpr int kNiopt = 500, kNpasp = 13, kMaxRefs = 128;

// Diagnostic files of the line pass, written only at verbosity 2 and up; a file that cannot be
// written ends the run.
struct LinePictures {
  const dravik::detail::MeshView& v;
  bool on;

  static int len(const char* name) { return static_cast<int>(std::strlen(name)); }
  static void check(int status, const char* name) {
    if (status != 0) dravik::raise_write_failure(name);
  }
  // The mesh, with its tetrahedra or (nelem 0) its surface alone.
  void mesh(const char* fixed, bool tets) const {
    if (!on) return;
    const std::string file = dravik::detail::dump_name(fixed);
    if (file.empty()) return;
    const char* name = file.c_str();
    int none = 0;
    check(zmfwrtmshgeo(v.opt.izor, name, &v.mesh.ndimn, v.mesh.npoin, tets ? v.mesh.nelem : &none,
                       v.mesh.nface, v.mesh.coord, v.mesh.intmat, v.mesh.esuel, v.bnd.bface,
                       v.bnd.fsufa, v.bnd.lfasu, v.mesh.nboun, v.bnd.bconi, v.bnd.bconr, len(name)),
          name);
  }
  void metric(const char* fixed, const double* met) const {
    const std::string file = on ? dravik::detail::dump_name(fixed) : "";
    if (file.empty()) return;
    const char* name = file.c_str();
    check(zmfwrtmet(name, &v.mesh.ndimn, v.mesh.npoin, met, len(name)), name);
  }
  // The surface with one point list as its line.
  void line(const char* fixed, int n, const int* points) const {
    if (!on) return;
    const std::string file = dravik::detail::dump_name(fixed);
    if (file.empty()) return;
    const char* name = file.c_str();
    int none = 0;
    check(zmfwrtmshgeoline(v.opt.izor, name, &v.mesh.ndimn, v.mesh.npoin, &none, v.mesh.nface,
                           v.mesh.coord, v.mesh.intmat, v.mesh.esuel, v.bnd.bface, v.bnd.fsufa,
                           v.bnd.lfasu, v.mesh.nboun, v.bnd.bconi, v.bnd.bconr, &n, points,
                           len(name)),
          name);
  }
};

// The line remeshing of one call: the view, the work arrays and the per-line state.
class LineRemesher {
 public:
  LineRemesher(const dravik::detail::MeshView& v, double* metlin, int medge, int* imem)
      : v_(v),
        metlin_(metlin),
        medge_(medge),
        imem_(imem),
        pictures_{v, v.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1] >= 2} {}
  void run();

 private:
  int io(int slot) const { return v_.opt.iopt[slot - 1]; }
  int& ed(int row, int e) const { return v_.edges.inpoed[4L * (e - 1) + row - 1]; }
  int bf(int row, int f) const {
    return v_.bnd.bface[static_cast<long>(v_.mesh.nnode) * (f - 1) + row - 1];
  }
  int& bl(int row, int line) { return bline_[4L * (line - 1) + row - 1]; }
  double& bcr(int row, int ip) const {
    return v_.bnd.bconr[static_cast<long>(v_.mesh.nconr) * (v_.bnd.lpoib[ip - 1] - 1) + row - 1];
  }
  void setup_options();
  bool setup_lines();
  // One line, entered at edge ie: 1 when its subdivision failed, else 0.
  int remesh(int ie, int ref, int typ, int iplin, int master);
  void surface_references(int ie);
  void end_report();

  const dravik::detail::MeshView& v_;
  double* metlin_;
  int medge_;
  int* imem_;
  std::vector<double> own_metlin_;
  dravik::detail::LinePointWork lw_;
  LinePictures pictures_;
  dravik::detail::VolumeMesh points_;  // the mesh with the room new line points may take
  int oncad_ = 0;
  double eps_ = 0, targeo_ = 0;
  int iiopt_[kNiopt] = {};
  double diopt_[kNiopt] = {};
  int nedge_ = 0, marke_ = 0, mlinp_ = 0, nplin_ = 0;
  std::vector<int> bline_, plini_;
  std::vector<double> plinr_;
  std::vector<int> linep_, linap_, lposp_, linpp_, lgerm_, conpo_;
  std::vector<double> splin_, cvt_;
  int nref_ = 0, lref_[kMaxRefs] = {}, lfef_[kMaxRefs] = {};
};

void LineRemesher::setup_options() {
  const int niopt = kNiopt, one = 1, ngw = 50, restart = 40;
  const double geo = -1.0, angm = 180.0;
  inssetopt(&niopt, iiopt_, diopt_);
  inssetiblsrf(&niopt, iiopt_, diopt_, &one);
  insseticol(&niopt, iiopt_, diopt_, &one);
  inssetngwstp(&niopt, iiopt_, diopt_, &ngw);
  inssetnoremconspts(&niopt, iiopt_, diopt_, &one);
  inssetmrestart(&niopt, iiopt_, diopt_, &restart);
  inssetgeoapp(&niopt, iiopt_, diopt_, &geo);
  inssetangm(&niopt, iiopt_, diopt_, &angm);
}

// Periodic conditions, surface flags, the line edges and the work arrays; false when the mesh
// has no line edge.
bool LineRemesher::setup_lines() {
  const int nline = *v_.lines.nline, nsurf = *v_.lines.nsurf;
  int typ0 = 0;
  getnumberofperiodiccdt(v_.opt.izor, &typ0, &nplin_);
  if (nplin_ >= 1 && nline >= 1) {
    (say("") << nplin_ << " periodic condition(s) on lines ").write();
    bline_.assign(4L * nline, 0);
    plini_.assign(3L * nplin_, 0);
    plinr_.assign(6L * nplin_, 0.0);
    int nl = nline, np = nplin_;
    getperiodiccdt(v_.opt.izor, &typ0, &nl, bline_.data(), &np, plini_.data(), plinr_.data());
    for (int l = 1; l <= nline; ++l) bl(2, l) = bl(3, l) = 0;
  } else {
    nplin_ = 0;
  }
  for (int s = 1; s <= nsurf; ++s) v_.lines.fxsurf[s - 1] = v_.lines.tagsrf[s - 1] == 1 ? 0 : 1;
  int ierro = 0, npoin = *v_.mesh.npoin, medge = medge_;
  glogetdlines(v_.opt.izor, &npoin, &medge, &nedge_, v_.edges.inpoed, v_.edges.ledg1,
               v_.edges.ledg2, &ierro);
  if (nedge_ < 1) return false;
  double lenall = 0;
  kr_lenline(&v_.mesh.ndimn, &nedge_, v_.mesh.npoin, v_.mesh.coord, v_.metric.met, v_.edges.inpoed,
             &lenall);
  (say(" total length of lines ") << lenall).write();
  mlinp_ = std::max({128000, nedge_, static_cast<int>(lenall + 0.5) + 1});
  // New points are bounded by the lines' total length: the per-point arrays and the room the
  // subdivisions may fill stop there rather than at the mesh's whole capacity.
  points_ = v_.mesh;
  points_.mpoin = static_cast<int>(
      std::min<long long>(v_.mesh.mpoin, static_cast<long long>(*v_.mesh.npoin) + 2LL * mlinp_));
  const size_t m = static_cast<size_t>(mlinp_), mp = static_cast<size_t>(points_.mpoin);
  linep_.assign(m, 0), linap_.assign(m, 0), lposp_.assign(m, 0), linpp_.assign(m, 0);
  splin_.assign(kNpasp * m, 0.0), cvt_.assign(m, 0.0);
  lgerm_.assign(mp, 0), conpo_.assign(mp, 0);
  if (metlin_ == nullptr) {
    own_metlin_.assign(6 * mp, 0.0);
    metlin_ = own_metlin_.data();
  }
  lw_ = {.lgerm = lgerm_.data(), .metlin = metlin_};
  kr_splitlin(&v_.mesh.nconi, v_.mesh.npoin, v_.mesh.nboun, &nedge_, v_.bnd.lpoib, v_.bnd.bconi,
              v_.edges.inpoed);
  std::fill(v_.stamps.base, v_.stamps.base + *v_.mesh.npoin, 0);
  for (int f = 1; f <= *v_.mesh.nface; ++f)
    if (bf(1, f) > 0)
      for (int j = 1; j <= 3; ++j) v_.stamps.base[bf(j, f) - 1] = f;
  std::fill(v_.edges.ledge, v_.edges.ledge + nedge_, 0);
  marke_ = ++*v_.stamps.mark;
  pictures_.mesh("line0.meshb", true);
  pictures_.metric("line0.solb", v_.metric.met);
  return true;
}

// The references of the surfaces at edge ie, from the base face of its first point.
void LineRemesher::surface_references(int ie) {
  nref_ = 0;
  const int ip1 = ed(1, ie), ip2 = ed(2, ie), f0 = v_.stamps.base[ip1 - 1], mref = kMaxRefs;
  if (f0 <= 0) return;
  int ierro = 0;
  srfsedge(&v_.mesh.nnode, v_.mesh.npoin, v_.mesh.nface, v_.bnd.bface, v_.bnd.fsufa, v_.bnd.lfasu,
           v_.stamps.mark, v_.stamps.fmark, &ip1, &ip2, &f0, &mref, &nref_, lref_, lfef_, &ierro);
}

int LineRemesher::remesh(int ie, int ref, int typ, int iplin, int master) {
  const int nline = *v_.lines.nline;
  const int ip1 = ed(1, ie), ip2 = ed(2, ie);
  int b1 = v_.stamps.base[ip1 - 1], ierro = 0, nlinp = 0, iclos = 0;
  const int rdg = isopenline(&v_.mesh.nnode, v_.mesh.npoin, v_.mesh.nface, v_.bnd.bface,
                             v_.bnd.fsufa, &ip1, &ip2, &b1, &ierro);
  kr_getline2(v_.mesh.npoin, &nedge_, v_.edges.inpoed, &marke_, v_.edges.ledge, &ie, &mlinp_,
              &nlinp, linep_.data(), lgerm_.data(), &iclos);
  if (nlinp > mlinp_ || nlinp < 2) return 0;
  if (ref >= 1 && ref <= nline && v_.lines.taglin[ref - 1] != 1) return 0;
  surface_references(ie);
  for (int k = 0; k < nref_; ++k)
    if (lref_[k] >= 1 && lref_[k] <= *v_.lines.nsurf && v_.lines.tagsrf[lref_[k] - 1] < 1) return 0;

  say("   ").write();
  say(" --------------------------------------------------- ").write();
  (say(" adapting line ") << ref << " type " << typ).write();
  say("  ").write();
  if (iplin > 0) {
    (say(" line bdry cdt.     ") << bl(1, ref) << bl(2, ref) << bl(3, ref) << bl(4, ref)).write();
    const int* pi = &plini_[3L * (iplin - 1)];
    const double* pr = &plinr_[6L * (iplin - 1)];
    (say(" periodic condition ") << pi[0] << pi[1] << pi[2]).write();
    (say(" periodic condition ") << pr[0] << pr[1] << pr[2] << pr[3] << pr[4] << pr[5]).write();
  }
  say(" ------------------------------------------------------ ").write();

  auto col = [&](int k) { return &splin_[static_cast<size_t>(kNpasp) * (k - 1)]; };
  for (int k = 1; k <= nlinp; ++k)
    for (int c = 0; c < 3; ++c) col(k)[10 + c] = v_.mesh.coord[3L * (linep_[k - 1] - 1) + c];
  for (int k = 0; k < nref_; ++k) (say(" attached to surf ") << lref_[k]).write();
  csplin(&v_.mesh.ndimn, &kNpasp, &nlinp, splin_.data());
  cvpcubic(&v_.mesh.ndimn, &kNpasp, &nlinp, splin_.data(), cvt_.data(), nullptr);
  for (int k = 1; k <= nlinp; ++k) {
    const int ip = linep_[k - 1];
    std::copy(v_.metric.met + 6L * (ip - 1), v_.metric.met + 6L * ip, metlin_ + 6L * (ip - 1));
    bcr(2, ip) = col(k)[0];
  }
  // The end parameters on the CAD edge (nothing changes without a model).
  const int first = linep_[0], last = linep_[nlinp - 1];
  const double uorder[2] = {nlinp < 4 ? bcr(1, first) : bcr(1, linep_[1]),
                            nlinp < 4 ? bcr(1, last) : bcr(1, linep_[2])};
  cad_uendpoints(v_.opt.izor, &ref, v_.mesh.coord + 3L * (first - 1), &bcr(1, first),
                 v_.mesh.coord + 3L * (last - 1), &bcr(1, last), uorder, &ierro);
  double lenlin = 0;
  kr_lenseg(&v_.mesh.ndimn, v_.mesh.npoin, v_.mesh.coord, metlin_, &nlinp, linep_.data(), &iclos,
            &lenlin);
  namespace f = dravik::ffmt;
  std::printf("%s\n", ("   Adaptine line " + f::I(ref, 10) + " Type " + f::I(typ, 2) + " Open " +
                       f::I(rdg, 2) + " End-Points " + f::I(first, 10) + "  " + f::I(last, 10) +
                       "  Length " + f::E(lenlin, 14, 6))
                          .c_str());

  int nnewp = 0, nlina = 0;
  const dravik::detail::LinePointRecords rec{
      points_,        v_.bnd,          v_.metric,      lw_,      *v_.mesh.nface,
      v_.stamps.base, v_.stamps.pmark, v_.meas.colpoi, *v_.back, *v_.bkm};
  const dravik::detail::LineLists l{.nlinp = nlinp,
                                    .linep = linep_.data(),
                                    .iclos = iclos,
                                    .lenlin = lenlin,
                                    .ref = ref,
                                    .mlinp = mlinp_,
                                    .nlina = &nlina,
                                    .linea = linap_.data(),
                                    .lposp = lposp_.data(),
                                    .nref = nref_,
                                    .lref = lref_};
  const dravik::detail::LineSpline sp{
      .ispli = 1, .npasp = kNpasp, .npoli = nlinp, .splin = splin_.data()};
  if (master > 0) {
    (say("  --- remeshing periodic line ") << iplin).write();
    int nlipp = 0, iclom = 0, germ = bl(3, master);
    kr_getline2(v_.mesh.npoin, &nedge_, v_.edges.inpoed, &marke_, v_.edges.ledge, &germ, &mlinp_,
                &nlipp, linpp_.data(), lgerm_.data(), &iclom);
    (say(" *** getting master line ") << nlipp << " iclos " << iclom << " nlinp " << nlinp).write();
    (say(" linpp ") << linpp_[0] << linpp_[std::max(0, nlipp - 1)]).write();
    (say(" nref ") << nref_).write();
    pictures_.mesh("line.meshb", false);
    pictures_.metric("line.solb", metlin_);
    const dravik::detail::SlaveLine slave{.nedge = nedge_,
                                          .inpoed = v_.edges.inpoed,
                                          .mark = v_.stamps.mark,
                                          .emark = v_.edges.ledge};
    const dravik::detail::PeriodicMaster m{.ilgerm = master,
                                           .nplni = 3,
                                           .nplnr = 6,
                                           .plini = &plini_[3L * (iplin - 1)],
                                           .plinr = &plinr_[6L * (iplin - 1)],
                                           .nlipp = std::min(nlipp, mlinp_),
                                           .linpp = linpp_.data()};
    ierro = dravik::detail::periodic_subdivide_line(rec, l, sp, slave, m, &nnewp);
    (say(" iclos ") << iclom << linpp_[0] << linpp_[std::max(0, nlipp - 1)]).write();
    if (ierro == 0) {
      pictures_.line("line-adap.meshb", nlina, linap_.data());
      pictures_.line("line-init.meshb", nlinp, linep_.data());
      pictures_.line("line-master.meshb", std::min(nlipp, mlinp_), linpp_.data());
    }
  } else {
    ierro = dravik::detail::subdivide_line(rec, l, sp, &nnewp);
  }
  if (ierro != 0) return 1;
  if (linap_[nlina - 1] != last) {
    (say(" ## ERROR: WRONG END LINE ") << last << linap_[nlina - 1]).write();
    (say(" ## ERROR: WRONG END LINE ") << first << linap_[0]).write();
    (say(" LINE ") << ie << " ref " << ref).write();
  }
  if (*v_.mesh.nface >= 1) {
    const dravik::detail::LineInsertion c{.izor = v_.opt.izor,
                                          .oncad = oncad_,
                                          .targeo = targeo_,
                                          .niopt = &kNiopt,
                                          .iiopt = iiopt_,
                                          .diopt = diopt_,
                                          .mesh = v_.mesh,
                                          .bnd = v_.bnd,
                                          .st = v_.stamps,
                                          .metric = v_.metric,
                                          .meas = v_.meas,
                                          .nsurf = v_.lines.nsurf,
                                          .fxsrf = v_.lines.fxsurf,
                                          .back = *v_.back,
                                          .imem = imem_,
                                          .dump = pictures_.on};
    const dravik::detail::LineEdgeTable t{.medge = medge_,
                                          .nedge = &nedge_,
                                          .inpoed = v_.edges.inpoed,
                                          .lrefe = v_.edges.ledg1,
                                          .ltype = v_.edges.ledg2,
                                          .emark = v_.edges.ledge,
                                          .lgerm = lgerm_.data(),
                                          .conpo = conpo_.data(),
                                          .marke = marke_};
    const dravik::detail::LineToInsert li{.iebas = ie,
                                          .iref = ref,
                                          .typ = typ,
                                          .rdg = rdg,
                                          .nlina = nlina,
                                          .linap = linap_.data(),
                                          .nlinp = nlinp,
                                          .linep = linep_.data()};
    dravik::detail::insert_line(c, t, li);
  } else {
    for (int k = 1; k < nlinp; ++k) {
      int a = std::min(linep_[k - 1], linep_[k]), b = std::max(linep_[k - 1], linep_[k]);
      int old[4], ierr = 0;
      gloremhashefr(v_.opt.izor, &a, &b, old, &ierr);
    }
    for (int k = 1; k < nlina; ++k) {
      int edge[4] = {linap_[k - 1], linap_[k], typ, ref}, ierr = 0;
      glovaddhashefr(v_.opt.izor, edge, &ierr);
    }
  }
  if (nplin_ > 0 && ref >= 1 && ref <= nline) {
    bl(2, ref) = 1;
    bl(3, ref) = lgerm_[linap_[0] - 1];
  }
  return 0;
}

void LineRemesher::end_report() {
  pictures_.mesh("line.meshb", false);
  pictures_.metric("line.solb", metlin_);
  histfacqua(v_.mesh.npoin, v_.mesh.nface, v_.mesh.coord, v_.meas.qface, v_.bnd.bface);
  dravik::detail::report_geometric_deviation(oncad_, v_.mesh, v_.bnd, v_.lines, *v_.back);
}

void LineRemesher::run() {
  if (io(DRAVIK_IOPT_ADAPT_LINE) != 1) return;
  kr_getsrfoncad(&v_.opt.nopt, v_.opt.iopt, v_.opt.dopt, &oncad_);
  eps_ = std::min(0.01, std::max(1e-6, v_.opt.dopt[DRAVIK_DOPT_SURFACE_TOLERANCE - 1]));
  targeo_ = v_.opt.dopt[DRAVIK_DOPT_GEOMETRIC_APPROXIMATION - 1];
  setup_options();
  say("  Line Mesh Adaptation ").write();
  (say("  Error ") << eps_).write();
  if (!setup_lines()) return;
  const int nline = *v_.lines.nline;
  bool ordinary_slaves = false;
  for (int pass = 1; pass <= 2; ++pass) {
    for (;;) {
      int deferred = 0, done = 0;
      bool restart = false;
      for (int ie = 1; ie <= nedge_ && !restart; ++ie) {
        if (ed(1, ie) <= 0 || v_.edges.ledge[ie - 1] >= marke_) continue;
        if (pass == 1 && ed(3, ie) > 0 && ed(4, ie) > 0) continue;
        const int ref = v_.edges.ledg1[ie - 1], typ = v_.edges.ledg2[ie - 1];
        int iplin = 0, master = 0;
        if (ref >= 1 && ref <= nline && nplin_ >= 1 && bl(1, ref) != 0) {
          iplin = bl(1, ref);
          const int* pi = &plini_[3L * (iplin - 1)];
          if (ref == pi[1] && !ordinary_slaves) {
            if (bl(2, pi[0]) != 0 && bl(3, pi[0]) != 0) {
              master = pi[0];
            } else {
              ++deferred;
              continue;
            }
          } else if (ref != pi[0] && ref != pi[1]) {
            say(" ## ERROR: FRADAPLINE : INVALID PERIODIC CONDITION ").write();
            (say(" LINE ") << ref << " IS NOT A PERIODIC LINE " << ref).write();
          }
        }
        ++done;
        if (remesh(ie, ref, typ, iplin, master) != 0) restart = true;
        if (*imem_ == 1) return;
      }
      if (restart) continue;
      if (deferred == 0) break;
      // Slaves whose master is not remeshed in this call would wait for ever: they are
      // remeshed as ordinary lines.
      if (done == 0) ordinary_slaves = true;
    }
  }
  end_report();
}

}  // namespace

namespace dravik::detail {

void remesh_lines(MeshView& v, double* metlin, int medge, int* imem) {
  LineRemesher r(v, metlin, medge, imem);
  r.run();
}

}  // namespace dravik::detail

extern "C" {

void kr_fradapline(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn,
                   const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                   const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                   int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                   int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib, int* base,
                   int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                   double* metsrf, double* metlin, double* velem, double* qelem, double* helem,
                   double* aface, double* qface, int* nsurf, int* tagsrf, int* fxsrf, int* nline,
                   int* taglin, const int* mdomn, int* ndomn, int* tagvol, int* iblmet, int* colpoi,
                   int* coltet, int* iback, int* npoib, int* nboub, int* nfacb, int* nedgb,
                   int* np2ed, double* coorb, int* bfacb, int* lfasb, int* fsufb, double* rfacb,
                   int* inpoeb, int* ledgb, int* hp2ed, int* lp2ed, int* lpobb, int* bboni,
                   double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb, int* fbasb,
                   int* nnodh, int* nnoeh, int* inpohb, int* bhacb, int* npobk, int* nbobk,
                   int* nelbk, int* nfabk, double* coobk, int* lpbbk, int* bcibk, double* bcrbk,
                   double* metbk, int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk,
                   int* lfabk, double* rfabk, int* marbk, int* tmrbk, int* fmrbk, const int* medge,
                   int* inpoed, int* ledge, int* ledg1, int* ledg2, int* imem) {
  const auto back = dravik::detail::background_surface(
      iback, npoib, nboub, nfacb, nedgb, np2ed, coorb, nullptr, bfacb, lfasb, fsufb, rfacb, inpoeb,
      ledgb, hp2ed, lp2ed, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb, nnodh, nnoeh,
      inpohb, bhacb);
  const auto bkm = dravik::detail::background_mesh(npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk,
                                                   bcrbk, metbk, gerbk, intbk, esubk, bfabk, fsubk,
                                                   lfabk, rfabk, marbk, tmrbk, fmrbk, nullptr);
  dravik::detail::MeshView v{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .lines = {.nline = nline,
                .nsurf = nsurf,
                .tagsrf = tagsrf,
                .fxsurf = fxsrf,
                .taglin = taglin,
                .mdomn = *mdomn,
                .ndomn = ndomn,
                .tagvol = tagvol},
      .metric = {.nnmet = 6, .met = met, .metsrf = metsrf, .iblmet = iblmet},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .edges = {.medge = *medge, .inpoed = inpoed, .ledge = ledge, .ledg1 = ledg1, .ledg2 = ledg2},
      .back = &back,
      .bkm = &bkm};
  dravik::run_entry([&] { dravik::detail::remesh_lines(v, metlin, *medge, imem); });
}

}  // extern "C"
