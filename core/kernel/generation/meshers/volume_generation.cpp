#include "core/kernel/generation/meshers/volume_generation.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dumps/creation_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/foundation/zeroed_buffer.h"
#include "core/io/mesh_writers.h"
#include "core/io/solution_writers.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/mesh_view.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/generation/meshers/generation_forms.h"
#include "core/kernel/generation/meshers/insertion_list.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "core/kernel/services/report/quality_histograms.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/volume_services/point_filter.h"
#include "core/kernel/volume/volume_services/sliver_flags.h"
#include "trellio/file_names.h"

namespace {

using dravik::detail::say;

constexpr int kOptionSize = 500;
constexpr int kBoxFaceCap = 1024;
constexpr int kFilterInts = 11, kFilterReals = 6;

// The box-face set, kept apart from the input boundary.
struct BoxFaces {
  int nfacg = 0, mfacg = kBoxFaceCap;
  std::vector<int> bfacg, fsufg, lfasg, fmarg, fxsurg;
  std::vector<double> afacg, qfacg;
  explicit BoxFaces(int nnode)
      : bfacg(static_cast<std::size_t>(nnode) * kBoxFaceCap, 0),
        fsufg(static_cast<std::size_t>(nnode) * kBoxFaceCap, 0),
        lfasg(kBoxFaceCap, 0),
        fmarg(kBoxFaceCap, 0),
        fxsurg(6, 1),
        afacg(kBoxFaceCap, 0.0),
        qfacg(kBoxFaceCap, 0.0) {}
  dravik::detail::BoxFaceSet set() {
    return {.mfacg = mfacg,
            .nfacg = &nfacg,
            .bfacg = bfacg.data(),
            .fsufg = fsufg.data(),
            .lfasg = lfasg.data(),
            .fmarg = fmarg.data(),
            .afacg = afacg.data(),
            .qfacg = qfacg.data()};
  }
};

// The generator's work lists hang from the thread's work slots while it runs, so that a fatal exit
// in the middle leaves them reachable; a finished run releases them.
struct GeneratorWork {
  std::vector<int> iiopt, fxsurf;
  std::vector<double> diopt;
  std::unique_ptr<BoxFaces> box;
  // Lists sized by the capacities, made afresh for each call. Held here, not on the stack, so
  // that an exit that jumps past the call leaves nothing behind: the next call or the thread's
  // end releases them.
  std::optional<dravik::ZeroedBuffer<int>> elsup, ilsup, slver, lefre, fasup, conpo, locta, lpins,
      lplvl;
  std::optional<dravik::ZeroedBuffer<double>> rocta;
};

void set_generator_options(int* iiopt, double* diopt) {
  const int n = kOptionSize, one = 1, zero = 0, ngwstp = 10;
  const double none = -1.0, remhtar = -1.0e-16;
  inssetopt(&n, iiopt, diopt);
  inssetiblsrf(&n, iiopt, diopt, &one);
  insseticol(&n, iiopt, diopt, &one);
  inssetivolonly(&n, iiopt, diopt, &one);
  inssetngwstp(&n, iiopt, diopt, &ngwstp);
  inssethtar2(&n, iiopt, diopt, &none);
  inssetgeoapp(&n, iiopt, diopt, &none);
  inssetremsliver(&n, iiopt, diopt, &zero);
  inssetremhtar(&n, iiopt, diopt, &remhtar);
  inssetangsliver(&n, iiopt, diopt, &none);
}

// The records the generator works on, under the names a run's view gives them.
struct Generator {
  const dravik::detail::Options& opt;
  const dravik::detail::VolumeMesh& mesh;
  const dravik::detail::Boundary& bnd;
  const dravik::detail::ReadOnly<dravik::detail::LinesSurfaces>& lines;
  const dravik::detail::Metric& metric;
  const dravik::detail::Measures& meas;
  const dravik::detail::Stamps& stamps;
};

// The generator's pictures of its stages have fixed names: written only when the verbosity (3
// and up) or the debug flag asks, and then a file that cannot be written ends the run.
struct GeneratorPictures {
  const Generator& v;
  bool on;

  void check(int status, const char* name) const {
    if (status != 0) dravik::raise_write_failure(name);
  }
  void metric(const char* name) const {
    if (on) check(zmfwrtmet(name, &v.mesh.ndimn, v.mesh.npoin, v.metric.met, len(name)), name);
  }
  void mesh(const char* name, int* nface, const int* bface, const int* fsufa,
            const int* lfasu) const {
    if (on)
      check(zmfwrtmshgeo(v.opt.izor, name, &v.mesh.ndimn, v.mesh.npoin, v.mesh.nelem, nface,
                         v.mesh.coord, v.mesh.intmat, v.mesh.esuel, bface, fsufa, lfasu,
                         v.mesh.nboun, v.bnd.bconi, v.bnd.bconr, len(name)),
            name);
  }
  void octree(const char* name, const int* nocta, const double* rocta, const int* locta) const {
    if (on)
      check(zmfwrtmshocte(name, &v.mesh.ndimn, v.mesh.npoin, v.mesh.coord, nocta, rocta, locta,
                          len(name)),
            name);
  }
  static int len(const char* name) { return static_cast<int>(std::strlen(name)); }
};

// What the generator hands back, beside the output: the box mesh with the surface points
// inserted, bounded by the box, with its metric, and the same tetrahedra with the input surface.
// Deleted rows are left out, so every file reads back.
struct GeneratorMeshes {
  const Generator& v;
  std::string stem, ext;

  explicit GeneratorMeshes(const Generator& view, const char* output)
      : v(view),
        stem(output != nullptr ? dravik::detail::file_stem(output) : ""),
        ext(output != nullptr && std::string_view(output).ends_with(".mesh") ? "" : "b") {}
  bool on() const { return !stem.empty(); }
  std::string name(const char* part, const char* kind) const { return stem + part + kind + ext; }
  void write(const char* part, int* nface, const int* bface, const int* lfasu,
             bool with_metric) const {
    if (with_metric) {
      const std::string sol = name(part, ".sol");
      if (zmfwrtmet(sol.c_str(), &v.mesh.ndimn, v.mesh.npoin, v.metric.met,
                    GeneratorPictures::len(sol.c_str())) != 0)
        dravik::raise_write_failure(sol.c_str());
    }
    const std::string mesh = name(part, ".mesh");
    if (zmfwrtmshgeo3(v.opt.izor, mesh.c_str(), &v.mesh.ndimn, v.mesh.npoin, v.mesh.nelem, nface,
                      v.mesh.coord, v.mesh.intmat, nullptr, bface, lfasu,
                      GeneratorPictures::len(mesh.c_str())) != 0)
      dravik::raise_write_failure(mesh.c_str());
  }
};

}  // namespace

namespace dravik::detail {

void generate_volume(MeshView& v, const char* output) {
  generate_volume(v.opt, v.mesh, v.bnd, v.lines, v.metric, v.meas, v.stamps, output);
}

void generate_volume(const Options& opt, const VolumeMesh& mesh, const Boundary& bnd,
                     const ReadOnly<LinesSurfaces>& lines, const Metric& metric,
                     const Measures& meas, const Stamps& stamps, const char* output) {
  const Generator v{opt, mesh, bnd, lines, metric, meas, stamps};
  GeneratorWork& w = dravik::thread_record<GeneratorWork>();
  std::vector<int>& iiopt = w.iiopt;
  std::vector<double>& diopt = w.diopt;
  iiopt.assign(kOptionSize, 0);
  diopt.assign(kOptionSize, 0.0);
  const int niopt = kOptionSize;
  set_generator_options(iiopt.data(), diopt.data());

  // The face lists serve the box faces too: a surface of few triangles (or none) must not
  // leave them shorter than the box-face set.
  const int mpoin = v.mesh.mpoin, melem = v.mesh.melem, mface = std::max(v.mesh.mface, kBoxFaceCap);
  // Lists sized by the capacities: only the part the waves reach is ever touched.
  const auto me = static_cast<std::size_t>(std::max(melem, 1));
  auto fresh = [](auto& b, std::size_t n) -> const auto& {
    b.reset();
    return b.emplace(n);
  };
  // Released on the way out, unless an exit jumps past: then by the next call.
  struct Release {
    GeneratorWork& w;
    ~Release() {
      for (auto* b : {&w.elsup, &w.ilsup, &w.slver, &w.lefre, &w.fasup, &w.conpo, &w.locta,
                      &w.lpins, &w.lplvl})
        b->reset();
      w.rocta.reset();
    }
  } release{w};
  const dravik::ZeroedBuffer<int>& elsup = fresh(w.elsup, me);
  const dravik::ZeroedBuffer<int>& ilsup = fresh(w.ilsup, me);
  const dravik::ZeroedBuffer<int>& slver = fresh(w.slver, me);
  const dravik::ZeroedBuffer<int>& lefre = fresh(w.lefre, me);
  const dravik::ZeroedBuffer<int>& fasup = fresh(w.fasup, static_cast<std::size_t>(mface));
  // One flag per point: sized by the points, not the elements.
  const auto mp = static_cast<std::size_t>(std::max(mpoin, 1));
  const dravik::ZeroedBuffer<int>& conpo = fresh(w.conpo, mp);
  const int mesup = melem, mfsup = mface;

  const GeneratorPictures pics{v, v.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1] >= 3 || dbugf > 0};
  w.box = std::make_unique<BoxFaces>(v.mesh.nnode);
  BoxFaces& g = *w.box;
  if (*v.mesh.nelem < 1) {
    int imem = 0, ierro = 0;
    dravik::detail::build_box(v.opt, v.mesh, v.bnd, v.metric, g.set(), &imem, &ierro);
    // Without a box no point could find an element: nothing would be meshed.
    if (imem != 0 || ierro != 0) dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  }
  const bool boxed = g.nfacg >= 1;

  const int icrit = 1, one = 1;
  const double htar2 = -1.0;
  int iroff = 0;
  qualtet(&v.mesh.ndimn, &v.mesh.nnode, &v.metric.nnmet, v.mesh.npoin, v.mesh.nelem, &one,
          v.mesh.nelem, v.mesh.intmat, v.mesh.coord, v.metric.met, v.meas.velem, v.meas.qelem,
          v.meas.helem, &iroff, &icrit, &htar2);
  if (boxed)
    qualfa(&v.mesh.ndimn, &v.mesh.nnode, &v.metric.nnmet, v.mesh.npoin, &g.nfacg, &one, &g.nfacg,
           g.bfacg.data(), v.mesh.coord, v.metric.met, g.afacg.data(), g.qfacg.data(), &icrit);
  else if (*v.mesh.nface >= 1)
    qualfa(&v.mesh.ndimn, &v.mesh.nnode, &v.metric.nnmet, v.mesh.npoin, v.mesh.nface, &one,
           v.mesh.nface, v.bnd.bface, v.mesh.coord, v.metric.met, v.meas.aface, v.meas.qface,
           &icrit);

  std::fill(v.stamps.base, v.stamps.base + *v.mesh.npoin, 0);
  setbase(&v.mesh.nnode, v.mesh.npoin, v.mesh.nelem, v.mesh.intmat, v.stamps.base);

  int nsl33 = 0, nsl42 = 0;
  kr_flagsliver(&niopt, iiopt.data(), diopt.data(), &v.mesh.ndimn, &v.mesh.nnode, v.mesh.npoin,
                v.mesh.nelem, v.mesh.coord, v.mesh.intmat, slver.data(), &nsl33, &nsl42, &one,
                v.mesh.nelem);
  (say("") << nsl33 << " 3-3 slivers ").write();
  (say("") << nsl42 << " 4-2 slivers ").write();

  const int mocta = mpoin + 8, npoci = kFilterInts, npocr = kFilterReals;
  const dravik::ZeroedBuffer<int>& locta = fresh(w.locta, static_cast<std::size_t>(npoci) * mocta);
  const dravik::ZeroedBuffer<double>& rocta =
      fresh(w.rocta, static_cast<std::size_t>(npocr) * mocta);
  const dravik::ZeroedBuffer<int>& lpins = fresh(w.lpins, mp);
  const dravik::ZeroedBuffer<int>& lplvl = fresh(w.lplvl, mp);
  int nocta = 0, npins = 0;
  kr_sortinsert(&v.opt.nopt, v.opt.iopt, &v.mesh.ndimn, &v.mesh.nnode, v.mesh.npoin, v.mesh.nelem,
                v.mesh.coord, v.metric.met, v.bnd.lpoib, v.stamps.base, v.mesh.intmat,
                v.stamps.mark, v.stamps.pmark, &npoci, &npocr, &mocta, &nocta, locta.data(),
                rocta.data(), &npins, lplvl.data(), lpins.data());

  auto bci = dravik::table(v.bnd.bconi, v.mesh.nconi);
  for (int ib = 1; ib <= *v.mesh.nboun; ++ib) conpo[static_cast<std::size_t>(bci(1, ib) - 1)] = 1;
  for (int i = 0; i < npins; ++i) conpo[static_cast<std::size_t>(lpins[i] - 1)] = 1;
  pics.octree("octree.meshb", &nocta, rocta.data(), locta.data());

  // One point at the centre of every empty leaf of the filter.
  auto lo = dravik::table(locta.data(), npoci);
  auto ro = dravik::table(rocta.data(), npocr);
  int nempty = 0;
  for (int k = 1; k <= nocta; ++k)
    if (lo(11, k) == 0) ++nempty;
  if (*v.mesh.npoin + nempty > mpoin) {
    (say("  ## ERROR: KR_MSHGEN: INCREASE MPOIN ") << mpoin).write();
    (say("  NEEDED ") << *v.mesh.npoin + nempty).write();
    dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  }
  auto xyz = dravik::table(v.mesh.coord, v.mesh.ndimn);
  auto mt = dravik::table<6>(v.metric.met);
  const int np0 = *v.mesh.npoin;
  int npbld = 0;
  for (int k = 1; k <= nocta; ++k) {
    if (lo(11, k) != 0) continue;
    const int ip = ++*v.mesh.npoin;
    ++npbld;
    double side = 0.0;
    for (int c = 1; c <= 3; ++c) {
      xyz(c, ip) = 0.5 * (ro(2 * c - 1, k) + ro(2 * c, k));
      side = std::max(side, ro(2 * c, k) - ro(2 * c - 1, k));
    }
    conpo[static_cast<std::size_t>(ip - 1)] = 0;
    v.stamps.base[ip - 1] = 0;
    v.bnd.lpoib[ip - 1] = 0;
    // The box corners' size when there is a box, else the cell's own.
    if (boxed) {
      for (int c = 1; c <= 6; ++c) mt(c, ip) = mt(c, np0);
    } else {
      const double lbd = side > 0 ? 1.0 / (side * side) : 1.0;
      sethmax3(mt.col(ip), &lbd);
    }
    lpins[static_cast<std::size_t>(npins + npbld - 1)] = ip;
  }

  pics.metric("box.solb");
  pics.mesh("box.meshb", &g.nfacg, g.bfacg.data(), g.fsufg.data(), g.lfasg.data());

  int ierro = 0;
  inipoifilterbb(&v.mesh.ndimn, &npoci, &npocr, &mocta, &nocta, locta.data(), rocta.data(),
                 v.mesh.npoin, v.mesh.coord, v.stamps.base, &ierro);

  int nrejg = 0, nfree = 0;
  const dravik::detail::CavityOptions cav{
      .niopt = &niopt, .iiopt = iiopt.data(), .diopt = diopt.data()};
  const dravik::detail::PointFilter filter{.npoci = npoci,
                                           .npocr = npocr,
                                           .mocta = mocta,
                                           .nocta = &nocta,
                                           .locta = locta.data(),
                                           .rocta = rocta.data()};
  // Each wave stamps the faces of the boundary it sees: the input faces, or the box's.
  auto wave = [&](int count, const int* list, int* nface, int* bface, int* lfasu, int* fsufa,
                  int* fmark, double* aface, double* qface, const int* nsurf, int* fxsurf) {
    dravik::detail::tessellate_points(cav,
                                      {.izor = v.opt.izor,
                                       .ndimn = v.mesh.ndimn,
                                       .nnode = v.mesh.nnode,
                                       .nconi = v.mesh.nconi,
                                       .nconr = v.mesh.nconr,
                                       .melem = v.mesh.melem,
                                       .npoin = v.mesh.npoin,
                                       .nboun = v.mesh.nboun,
                                       .nelem = v.mesh.nelem,
                                       .nface = nface,
                                       .coord = v.mesh.coord,
                                       .intmat = v.mesh.intmat,
                                       .esuel = v.mesh.esuel,
                                       .bface = bface,
                                       .lfasu = lfasu,
                                       .fsufa = fsufa,
                                       .bconi = v.bnd.bconi,
                                       .bconr = v.bnd.bconr,
                                       .nsurf = nsurf,
                                       .fxsurf = fxsurf,
                                       .lpoib = v.bnd.lpoib,
                                       .base = v.stamps.base,
                                       .lpoin = v.stamps.lpoin,
                                       .pmark = v.stamps.pmark,
                                       .tmark = v.stamps.tmark,
                                       .fmark = fmark,
                                       .mark = v.stamps.mark,
                                       .conpo = conpo.data()},
                                      v.metric,
                                      {.velem = v.meas.velem,
                                       .qelem = v.meas.qelem,
                                       .helem = v.meas.helem,
                                       .aface = aface,
                                       .qface = qface,
                                       .coltet = v.meas.coltet},
                                      filter,
                                      {.npins = count,
                                       .lpins = list,
                                       .nrejg = &nrejg,
                                       .nfree = &nfree,
                                       .lefre = lefre.data(),
                                       .mesup = mesup,
                                       .elsup = elsup.data(),
                                       .ilsup = ilsup.data(),
                                       .mfsup = mfsup,
                                       .fasup = fasup.data(),
                                       .slver = slver.data()});
  };
  if (!boxed) {
    histelmqua(v.mesh.npoin, v.mesh.nelem, v.mesh.coord, v.meas.qelem, v.mesh.intmat);
    std::vector<int>& fxsurf = w.fxsurf;
    fxsurf.assign(static_cast<std::size_t>(std::max(*v.lines.nsurf, 1)), 1);
    wave(npins, lpins.data(), v.mesh.nface, v.bnd.bface, v.bnd.lfasu, v.bnd.fsufa, v.stamps.fmark,
         v.meas.aface, v.meas.qface, v.lines.nsurf, fxsurf.data());
    pics.mesh("box-tessel.meshb", v.mesh.nface, v.bnd.bface, v.bnd.fsufa, v.bnd.lfasu);
  } else {
    inssetnorempts(&niopt, iiopt.data(), diopt.data(), &one);
    inssetnoremconspts(&niopt, iiopt.data(), diopt.data(), &one);
    const int six = 6;
    wave(npbld, lpins.data() + npins, &g.nfacg, g.bfacg.data(), g.lfasg.data(), g.fsufg.data(),
         g.fmarg.data(), g.afacg.data(), g.qfacg.data(), &six, g.fxsurg.data());
    pics.metric("box.solb");
    pics.mesh("box.meshb", &g.nfacg, g.bfacg.data(), g.fsufg.data(), g.lfasg.data());
    wave(npins, lpins.data(), &g.nfacg, g.bfacg.data(), g.lfasg.data(), g.fsufg.data(),
         g.fmarg.data(), g.afacg.data(), g.qfacg.data(), &six, g.fxsurg.data());
  }

  pics.metric("box-std.solb");
  if (boxed)
    pics.mesh("box-std.meshb", &g.nfacg, g.bfacg.data(), g.fsufg.data(), g.lfasg.data());
  else
    pics.mesh("box-std.meshb", v.mesh.nface, v.bnd.bface, v.bnd.fsufa, v.bnd.lfasu);
  const GeneratorMeshes meshes(v, output);
  if (meshes.on()) {
    if (boxed)
      meshes.write(".box-std", &g.nfacg, g.bfacg.data(), g.lfasg.data(), true);
    else
      meshes.write(".box-std", v.mesh.nface, v.bnd.bface, v.bnd.lfasu, true);
  }

  qualtet(&v.mesh.ndimn, &v.mesh.nnode, &v.metric.nnmet, v.mesh.npoin, v.mesh.nelem, &one,
          v.mesh.nelem, v.mesh.intmat, v.mesh.coord, v.metric.met, v.meas.velem, v.meas.qelem,
          v.meas.helem, &iroff, &icrit, &htar2);
  histelmqua(v.mesh.npoin, v.mesh.nelem, v.mesh.coord, v.meas.qelem, v.mesh.intmat);
  pics.mesh("box-swap.meshb", v.mesh.nface, v.bnd.bface, v.bnd.fsufa, v.bnd.lfasu);
  if (meshes.on()) meshes.write(".box-swap", v.mesh.nface, v.bnd.bface, v.bnd.lfasu, false);
  w.iiopt = {};
  w.fxsurf = {};
  w.diopt = {};
  w.box.reset();
}

}  // namespace dravik::detail

extern "C" {

void kr_mshgen(int64_t* izor, int* /*imod*/, const char* /*name*/, int* nopt, int* iopt,
               double* dopt, int* ndimn, int* nnode, int* nconi, int* nconr, int* nnmet, int* mpoin,
               int* melem, int* mface, int* mboun, int* npoin, int* nelem, int* nface, int* nboun,
               double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa,
               int* bconi, double* bconr, int* nsurf, int* bsurf, int* lpoib, int* base, int* lpoin,
               int* pmark, int* tmark, int* fmark, int* mark, int* /*nuref*/, int* /*luref*/,
               double* /*ruref*/, int* /*nhrbx*/, int* /*lhrbx*/, double* /*chrbx*/, int* /*ntype*/,
               int* /*neqns*/, int* /*netot*/, int* /*nttur*/, double* /*unkno*/, double* /*untur*/,
               double* /*field*/, double* /*gradf*/, double* hessf, double* met, double* surfmet,
               double* /*vpoin*/, double* /*vpoi1*/, int* /*medge*/, int* /*inpoed*/,
               int* /*ledge*/, int* /*ledg1*/, int* /*ledg2*/, int* /*ledg3*/, double* /*vedge*/,
               double* /*vedg1*/, int* colpoi, int* coltet, double* velem, double* qelem,
               double* helem, double* aface, double* qface, int* /*nfabo*/, int* /*bfabo*/,
               int* /*fsubo*/, double* /*dispw*/, int* /*facwp*/, double* mettmp, int* /*iback*/,
               int* /*npoib*/, int* /*nboub*/, int* /*nfacb*/, int* /*nedgb*/, int* /*np2ed*/,
               double* /*coorb*/, int* /*bfacb*/, int* /*lfasb*/, int* /*fsufb*/, double* /*rfacb*/,
               int* /*inpoeb*/, int* /*ledgb*/, int* /*hp2ed*/, int* /*lp2ed*/, int* /*lpobb*/,
               int* /*bboni*/, double* /*bbonr*/, int* /*markb*/, int* /*pmarb*/, int* /*fmarb*/,
               int* /*emarb*/, int* /*fbasb*/, int* /*npobk*/, int* /*nbobk*/, int* /*nelbk*/,
               int* /*nfabk*/, double* /*coobk*/, int* /*lpbbk*/, int* /*bcibk*/, double* /*bcrbk*/,
               double* /*metbk*/, int* /*gerbk*/, int* /*intbk*/, int* /*esubk*/, int* /*bfabk*/,
               int* /*fsubk*/, int* /*lfabk*/, double* /*rfabk*/, int* /*marbk*/, int* /*tmrbk*/,
               int* /*fmrbk*/, int /*name_len*/) {
  const dravik::detail::Options opt{.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt};
  const dravik::detail::VolumeMesh mesh{.ndimn = *ndimn,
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
  const dravik::detail::Boundary bnd{.bface = bface,
                                     .lfasu = lfasu,
                                     .fsufa = fsufa,
                                     .bconi = bconi,
                                     .bconr = bconr,
                                     .lpoib = lpoib};
  const dravik::detail::LinesSurfaces lines{.nsurf = nsurf, .bsurf = bsurf};
  const dravik::detail::Metric metric{
      .nnmet = *nnmet, .met = met, .metsrf = surfmet, .hessf = hessf, .mettmp = mettmp};
  const dravik::detail::Measures meas{.velem = velem,
                                      .qelem = qelem,
                                      .helem = helem,
                                      .aface = aface,
                                      .qface = qface,
                                      .colpoi = colpoi,
                                      .coltet = coltet};
  const dravik::detail::Stamps stamps{
      .base = base, .lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark};
  dravik::run_entry([&] {
    dravik::detail::generate_volume(opt, mesh, bnd, lines, metric, meas, stamps, nullptr);
  });
}

}  // extern "C"
