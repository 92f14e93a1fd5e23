#include "core/run/library_drivers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/background/background_reader.h"
#include "core/foundation/exit.h"
#include "core/foundation/room_notes.h"
#include "core/input/mesh_input.h"
#include "core/input/mesh_input_steps.h"
#include "core/input/parser_to_kernel.h"
#include "core/io/mesh_writers.h"
#include "core/io/solution_writers.h"
#include "core/io/writer_frame.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/driver/driver_detail.h"
#include "core/kernel/driver/size_composition.h"
#include "core/kernel/generation/meshers/front_mesh.h"
#include "core/kernel/layers/layer_body/preprocess_colours.h"
#include "core/kernel/metric/estimate/fields_to_metric.h"
#include "core/kernel/services/localisation/boundary_full_location.h"
#include "core/kernel/services/meshdb/compaction.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/density.h"
#include "core/kernel/services/metric_algebra/gradation.h"
#include "core/kernel/services/report/quality_report.h"
#include "core/kernel/services/report/statistics.h"
#include "core/kernel/services/search/octree_wrappers.h"
#include "core/kernel/volume/optim/optim_view.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/mesh_sizing.h"

namespace dravik::detail {

MeshView optimisation_view(DravikMesh& m, int* iblmet, ReadOnly<BackgroundMesh>& bkm) {
  MeshView v{};
  v.bkm = &bkm;
  v.opt.izor = &m.imsh, v.opt.nopt = m.nopt, v.opt.iopt = m.iopt, v.opt.dopt = m.dopt;
  v.mesh.ndimn = m.ndimn, v.mesh.nnode = m.nnode, v.mesh.nconi = m.nconi, v.mesh.nconr = m.nconr;
  v.mesh.mpoin = m.mpoin, v.mesh.melem = m.melem, v.mesh.mface = m.mface, v.mesh.mboun = m.mboun;
  v.edges.medge = m.medge, v.mesh.npoin = &m.npoin, v.mesh.nelem = &m.nelem,
  v.mesh.nface = &m.nface;
  v.mesh.nboun = &m.nboun, v.lines.nsurf = &m.nsurf, v.lines.ndomn = &m.ndomn,
  v.stamps.mark = &m.mark;
  v.mesh.coord = flat(m.coord), v.mesh.intmat = flat(m.intmat), v.mesh.esuel = flat(m.esuel);
  v.bnd.bface = flat(m.bface), v.bnd.lfasu = m.lfasu, v.bnd.fsufa = flat(m.fsufa),
  v.bnd.rface = flat(m.rface);
  v.bnd.bconi = flat(m.bconi), v.bnd.bconr = flat(m.bconr), v.lines.bsurf = flat(m.bsurf);
  v.lines.tagsrf = m.tagsrf != nullptr ? m.tagsrf + 1 : nullptr, v.lines.tagvol = m.tagvol;
  v.bnd.lpoib = m.lpoib, v.stamps.base = m.base, v.stamps.lpoin = m.lpoin;
  v.stamps.pmark = m.pmark, v.stamps.tmark = m.tmark, v.stamps.fmark = m.fmark;
  v.metric.met = flat(m.usrmet1), v.meas.velem = m.velem, v.meas.qelem = m.vele1,
  v.meas.helem = m.helem;
  v.meas.aface = m.aface, v.meas.qface = m.qface, v.metric.iblmet = iblmet;
  v.meas.colpoi = m.colpoi, v.meas.coltet = m.coltet;
  v.edges.inpoed = flat(m.inpoed), v.edges.ledge = m.ledge, v.edges.ledg1 = m.ledg1,
  v.edges.ledg2 = m.ledg2;
  v.edges.ledg3 = m.ledg3, v.edges.vedge = m.vedge, v.edges.vedg1 = m.vedg1;
  // The background mesh.
  bkm = {.npobk = &m.npobk,
         .nbobk = &m.nbobk,
         .nelbk = &m.nelbk,
         .nfabk = &m.nfabk,
         .coobk = flat(m.coobk),
         .lpbbk = m.lpbbk,
         .bcibk = flat(m.bcibk),
         .bcrbk = flat(m.bcrbk),
         .metbk = flat(m.metbk),
         .gerbk = m.gerbk,
         .intbk = flat(m.intbk),
         .esubk = flat(m.esubk),
         .bfabk = flat(m.bfabk),
         .fsubk = flat(m.fsubk),
         .lfabk = m.lfabk,
         .rfabk = flat(m.rfabk),
         .marbk = &m.marbk,
         .tmrbk = m.tmrbk,
         .fmrbk = m.fmrbk};
  return v;
}

Solution solution_of(DravikMesh& m) {
  return {.nuref = &m.nuref,
          .luref = m.luref,
          .ruref = m.ruref,
          .nhrbx = &m.nhrbx,
          .lhrbx = flat(m.lhrbx),
          .chrbx = flat(m.chrbx),
          .ntype = &m.ntype,
          .neqns = &m.neqns,
          .netot = &m.netot,
          .nttur = &m.nttur,
          .unkno = m.unkno,
          .untur = m.untur,
          .field = m.field,
          .gradf = flat(m.gradf)};
}

}  // namespace dravik::detail

namespace {

using dravik::detail::flat;

int* per_reference(int* table) { return table != nullptr ? table + 1 : nullptr; }

void adapt(DravikParser& par, DravikMesh& m, DravikBackMesh& b) {
  m.imsh = reinterpret_cast<lint>(&m);
  par.ipar = reinterpret_cast<int64_t>(&par);
  kr_setopt(&m.ndimn, &m.npoin, flat(m.coord), &m.nopt, m.iopt, m.dopt, &par.Surf);
  dravik_Parser2Opt(&par, &m, m.nopt, m.iopt, m.dopt);
  if (par.Verbose >= 3) {
    const char* met = "imet.solb";
    const char* mesh = "imet.meshb";
    zmfwrtmet(met, &m.ndimn, &m.npoin, flat(m.usrmet1), static_cast<int>(std::strlen(met)));
    zmfwrtmshgeo(&m.imsh, mesh, &m.ndimn, &m.npoin, &m.nelem, &m.nface, flat(m.coord),
                 flat(m.intmat), flat(m.esuel), flat(m.bface), flat(m.fsufa), m.lfasu, &m.nboun,
                 flat(m.bconi), flat(m.bconr), static_cast<int>(std::strlen(mesh)));
  }
  dravik::detail::mesh_quality(&m, flat(m.usrmet1));
  int iblmet = 0;
  double hmin = 0, htar = 0, hmsf = 0, htsf = 0;
  statmetric2(&m.ndimn, &m.nnmet, &m.npoin, m.lpoin, m.lpoib, flat(m.usrmet1), &hmin, &htar, &hmsf,
              &htsf);
  if (m.dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1] <= 0.0)
    m.dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1] = htar * htar;

  int nunit = 1, istra = 0, iback = 1, imem = 0;
  std::vector<int> facwp(static_cast<size_t>(m.mpoin) + 1, 0);
  {
    // Both remeshing stages on the record and the surface background b.
    const auto back = dravik::detail::background_surface(
        &iback, &b.npoib, &b.nboub, &b.nfacb, &b.nedgb, &b.np2ed, flat(b.coorb), flat(b.met),
        flat(b.bfacb), b.lfasb, flat(b.fsufb), flat(b.rface), flat(b.inpoeb), b.ledgb, b.hp2ed,
        b.lp2ed, b.lpobb, flat(b.bboni), flat(b.bbonr), &b.mark, b.pmark, b.fmark, b.emark, b.base,
        &b.nnodh, &b.nnoeh, flat(b.inpohb), b.bhacb);
    dravik::detail::ReadOnly<dravik::detail::BackgroundMesh> bkm{};
    dravik::detail::MeshView v = dravik::detail::optimisation_view(m, &iblmet, bkm);
    v.lines.nline = &m.nline, v.lines.fxsurf = per_reference(m.fxsurf);
    v.lines.taglin = per_reference(m.taglin), v.lines.mdomn = m.mdomn;
    v.layer.blref = per_reference(m.blref), v.metric.metsrf = flat(m.usrmet2);
    v.work.dispw = m.dispw, v.work.facwp = facwp.data(), v.back = &back;
    dravik::detail::run_sequence(v, &nunit, istra, &imem);
  }

  const int nstat = 20;
  double stat_qua[nstat] = {}, stat_len[nstat] = {};
  dravik::detail::ReadOnly<dravik::detail::BackgroundMesh> bkm{};
  auto view = dravik::detail::optimisation_view(m, &iblmet, bkm);
  dravik::detail::optimise_volume(view, nstat, stat_qua, nstat, stat_len);
  // A mesh the passes could not finish for want of room is valid but not what was asked.
  if (dravik::detail::short_of_room()) {
    std::fputs(dravik::detail::repeated_room_lines().c_str(), stdout);
    std::fflush(stdout);
    std::fprintf(stderr,
                 "  ## ERROR: KRO_ADAP: THE MESH RAN OUT OF ROOM: IT IS NOT FULLY ADAPTED \n");
    dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  }
  if (dravik::detail::operator_failed()) {
    std::fflush(stdout);
    std::fprintf(stderr, "  ## ERROR: KRO_ADAP: AN OPERATOR FAILED: IT IS NOT FULLY ADAPTED \n");
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
}

// The ridge and CAD lines of the record's edge hash into inpoed (4 a row, half of medge rows),
// their references into ledge and their types into ledg2.
int record_lines(DravikMesh& m, int* ierro) {
  int room = m.medge / 2, nedge = 0;
  glogetdlines(&m.imsh, &m.npoin, &room, &nedge, flat(m.inpoed), m.ledge, m.ledg2, ierro);
  return nedge;
}

// The front's line vertices on the back's lines, then its surface vertices on the back's
// surface; false when a result file cannot be written.
bool localize(DravikMesh& f, DravikMesh& b, int* seed, int* ierro) {
  *ierro = 0;
  int nedge = record_lines(f, ierro);
  if (*ierro != 0) return true;
  int nedgb = record_lines(b, ierro);
  if (*ierro != 0) return true;
  std::printf("  number of edge front %d back %d \n", nedge, nedgb);
  std::fill(seed, seed + f.npoin, 0);
  int iblmet = 0;
  dravik::detail::ReadOnly<dravik::detail::BackgroundMesh> bkm{};
  const dravik::detail::MeshView v = dravik::detail::optimisation_view(f, &iblmet, bkm);
  const dravik::detail::LocationBackground back{.npoib = b.npoin,
                                                .neleb = b.nelem,
                                                .nfacb = b.nface,
                                                .nedgb = nedgb,
                                                .nboub = b.nboun,
                                                .coorb = flat(b.coord),
                                                .lpobb = b.lpoib,
                                                .bboni = flat(b.bconi),
                                                .bbonr = flat(b.bconr),
                                                .intmab = flat(b.intmat),
                                                .esueb = flat(b.esuel),
                                                .bfacb = flat(b.bface),
                                                .lfasb = b.lfasu,
                                                .fsufb = flat(b.fsufa),
                                                .rfacb = flat(b.rface),
                                                .inpoeb = flat(b.inpoed),
                                                .ledgb = b.ledge,
                                                .markb = &b.mark,
                                                .pmarb = b.pmark,
                                                .tmarb = b.tmark,
                                                .fmarb = b.fmark,
                                                .emarb = b.emark};
  *ierro = dravik::detail::locate_on_lines(1, 0, v.mesh, v.bnd, v.stamps, nedge, flat(f.inpoed),
                                           back, f.ledg3, seed, f.dispw);
  if (*ierro != 0) return true;
  *ierro = dravik::detail::locate_on_surfaces(0, v.mesh, v.bnd, v.stamps, back, f.ledge, seed,
                                              f.dispw, f.ledg3, f.medge, flat(f.inpoed));
  const char* mesh = "dist.meshb";
  const char* sol = "dist.solb";
  int one = 1;
  return zmfwrtmshgeo(&f.imsh, mesh, &f.ndimn, &f.npoin, &f.nelem, &f.nface, flat(f.coord),
                      flat(f.intmat), flat(f.esuel), flat(f.bface), flat(f.fsufa), f.lfasu,
                      &f.nboun, flat(f.bconi), flat(f.bconr),
                      static_cast<int>(std::strlen(mesh))) == DRAVIK_WRITE_OK &&
         zmfwrtsol(sol, &f.ndimn, &one, &f.npoin, f.dispw, static_cast<int>(std::strlen(sol))) ==
             DRAVIK_WRITE_OK;
}

void metric_from_fields(DravikParser& par, DravikMesh& m) {
  if (par.nrm < 1 || (par.cmp < 0 && par.err < 0)) {
    std::puts("  ## ERROR:  A SOLUTION IS PROVIDED WITH NO ERROR ESTIMATE ");
    std::puts(
        "  RUN dravik with -p -c or -p -err options provided ==> only exports the solution "
        "file \n");
  }
  m.imsh = reinterpret_cast<lint>(&m);
  par.ipar = reinterpret_cast<int64_t>(&par);
  kr_setopt(&m.ndimn, &m.npoin, flat(m.coord), &m.nopt, m.iopt, m.dopt, &par.Surf);
  dravik_Parser2Opt(&par, &m, m.nopt, m.iopt, m.dopt);
  const size_t cap = static_cast<size_t>(std::max(m.mpoin, 1));
  std::vector<double> hessf(6 * cap), grapw(3 * cap), hespw(6 * cap);
  std::vector<int> facwp(static_cast<size_t>(std::max(m.npoin, 1)));
  // The line numbering may have left its line edges in the list: the estimate takes all edges.
  const int nedge = dravik::detail::mesh_edges(&m);
  int iblmet = 0;
  dravik::detail::ReadOnly<dravik::detail::BackgroundMesh> bkm{};
  dravik::detail::MeshView v = dravik::detail::optimisation_view(m, &iblmet, bkm);
  v.metric.nnmet = 6, v.metric.metsrf = flat(m.usrmet2), v.metric.hessf = hessf.data();
  v.metric.mettmp = flat(m.usrmet3);
  v.sol = dravik::detail::solution_of(m);
  v.work = {.vpoin = m.vpoin, .vpoi1 = m.vpoi1, .dispw = m.dispw, .facwp = facwp.data()};
  v.lines.nline = &m.nline;
  dravik::detail::fields_to_metric(
      &m.imsh, v.opt, v.sol, v.mesh,
      {.npoin = &m.npoin,
       .nelem = &m.nelem,
       .nface = &m.nface,
       .coord = flat(m.coord),
       .intmat = flat(m.intmat),
       .bface = flat(m.bface),
       .lfasu = m.lfasu},
      v.bnd, v.lines, v.stamps, v.metric, v.edges, nedge, v.meas, v.work,
      {.field = m.field, .gradf = flat(m.gradf), .grapw = grapw.data(), .hespw = hespw.data()});
}

void preprocess_metric(DravikParser& par, DravikMesh& m, int& doexit) {
  doexit = 0;
  m.imsh = reinterpret_cast<lint>(&m);
  if (par.SetRefLin == 1) {
    int room = m.medge / 2, nedge = 0;
    kro_setrefline(&m.imsh, &m.nconi, &m.npoin, &m.nboun, &room, &nedge, flat(m.bconi), m.lpoib,
                   flat(m.inpoed), m.ledge, m.ledg1, m.ledg2);
    doexit = 1;
  }
  if (par.BLPrepo > 0) {
    int iblmet = 0;
    dravik::detail::ReadOnly<dravik::detail::BackgroundMesh> bkm{};
    const dravik::detail::MeshView v = dravik::detail::optimisation_view(m, &iblmet, bkm);
    dravik::detail::colour_layer_bands(par.BLPrepo, &m.imsh, v.mesh, v.bnd, m.nsurf, flat(m.bsurf),
                                       m.tagsrf, m.ndomn, v.edges, m.coltet);
    doexit = 1;
  }
  if (par.SolNam != nullptr) metric_from_fields(par, m);
  // A metric of solution fields is graded as the adaptation grades it: at -hgrad when given,
  // else at the fields' default; a background made of them must not jump tenfold between
  // neighbours.
  const bool fields = par.SolNam != nullptr;
  const dravik::detail::SizeGrading g = dravik::detail::size_gradation(
      par.hgra >= 1 ? par.hgra : 0.0, {par.hgra, 100, 1, 0.05}, fields);
  if (!(g.whole && g.grading.factor > 1.0)) return;
  int nedge = dravik::detail::mesh_edges(&m);
  int nopt = m.nopt, law = g.grading.law, niter = g.grading.sweeps;
  double hgra = g.grading.factor, fac = g.grading.growth;
  gradation3_kovala(&nopt, m.iopt, &m.ndimn, &m.npoin, &nedge, &hgra, &law, &niter, &fac,
                    flat(m.coord), flat(m.inpoed), flat(m.usrmet1), m.ledge);
}

void banner(int before, const char* title, int after) {
  const std::string dashes(53, '-');
  std::printf("\033[1;30m%s \n", dashes.c_str());
  std::printf("%s \033[36m%s\033[1;30m%s \n", std::string(before, '-').c_str(), title,
              std::string(after, '-').c_str());
  std::printf("%s\033[0m \n", dashes.c_str());
}

// The four records of a two-mesh run, released however it ends.
struct TwoMeshRun {
  DravikMesh msh{}, bak{};
  DravikParser bakPar{}, mshPar{};
  TwoMeshRun() {
    dravik_NullifyMesh(&msh);
    dravik_NullifyMesh(&bak);
    dravik_IniParser(&bakPar);
    dravik_IniParser(&mshPar);
  }
  ~TwoMeshRun() { release(); }
  void release() {
    // The front's background volume refers to the back's arrays: the front goes first.
    dravik_FreeMesh(&msh);
    dravik_FreeMesh(&bak);
    dravik_FreeParser(&bakPar);
    dravik_FreeParser(&mshPar);
  }
};

void replace_name(char*& name, const char* with) {
  std::free(name);
  name = with != nullptr ? strdup(with) : nullptr;
}

void two_mesh_run(DravikParser& par, TwoMeshRun& r) {
  banner(16, "BACK MESH PREPROCESSING ", 12);
  dravik_FreeParser(&r.bakPar);
  dravik_CopyParser(&r.bakPar, &par);
  replace_name(r.bakPar.BakNam, nullptr);
  replace_name(r.bakPar.InpNam, par.BakNam);
  r.bakPar.FitMem = 1;
  r.bakPar.Verbose = 1;
  dravik_IniMesh(&r.bakPar, &r.bak);
  dravik_ReadMesh(&r.bakPar, &r.bak, 0, nullptr);
  int doexit = 0;
  preprocess_metric(par, r.bak, doexit);
  const double target = par.cmp >= 1 ? par.cmp : par.cmpMax;
  if (target >= 1) kro_normalizedensisty(&r.bak, target, flat(r.bak.usrmet1));
  banner(13, " END BACK MESH PREPROCESSING ", 10);

  dravik_FreeParser(&r.mshPar);
  dravik_CopyParser(&r.mshPar, &par);
  replace_name(r.mshPar.BakNam, nullptr);
  replace_name(r.mshPar.MetNam, nullptr);
  replace_name(r.mshPar.SolNam, nullptr);
  banner(15, "FRONT MESH PREPROCESSING ", 12);
  dravik_IniMesh(&r.mshPar, &r.msh);
  dravik_ReadMesh(&r.mshPar, &r.msh, 0, nullptr);
  dravik_iniBakVol(&r.mshPar, &r.msh, &r.bak);
  int ierro = 0;
  if (!localize(r.msh, r.bak, r.msh.gerbk, &ierro)) {
    std::fflush(stdout);
    std::fprintf(stderr, "  ## ERROR: KRO_MAIN: THE LOCALISATION FILES COULD NOT BE WRITTEN \n");
  }
  banner(13, " END FRONT MESH PREPROCESSING ", 9);
}

}  // namespace

extern "C" {

int kro_adap(DravikParser* par, DravikMesh* msh, DravikBackMesh* bak) {
  if (par == nullptr || msh == nullptr || bak == nullptr) return 0;
  dravik::run_entry([&] { adapt(*par, *msh, *bak); });
  return 1;
}

int kro_main(DravikParser* par) {
  if (par != nullptr && par->BakNam != nullptr) {
    auto* r = new TwoMeshRun;
    dravik::run_entry([&] { two_mesh_run(*par, *r); }, [&] { delete r; });
    delete r;
  }
  std::printf(" ****** end of kro_mesh \n");
  return 1;
}

int kro_normalizedensisty(DravikMesh* msh, double cmp, double* met) {
  if (msh == nullptr || met == nullptr || !(cmp > 0)) return 0;
  int nnmet = 6;
  dravik::run_entry([&] {
    kr_normalizemetdens(&msh->ndimn, &msh->nnode, &nnmet, &msh->npoin, &msh->nelem, &msh->nface,
                        flat(msh->intmat), flat(msh->bface), msh->lfasu, flat(msh->coord), met,
                        &cmp);
  });
  return 1;
}

int kro_localize(DravikMesh* msh, DravikMesh* bak, int* lptag, int* seed, int* ierro) {
  if (msh == nullptr || bak == nullptr || lptag == nullptr || seed == nullptr || ierro == nullptr)
    return 0;
  bool written = false;
  dravik::run_entry([&] { written = localize(*msh, *bak, seed, ierro); });
  return written ? 1 : 0;
}

int kro_preprocessing(DravikParser* par, DravikMesh* msh, int* doexit) {
  if (par == nullptr || msh == nullptr) return 0;
  int exit_flag = 0;
  dravik::run_entry([&] { preprocess_metric(*par, *msh, exit_flag); });
  if (doexit != nullptr) *doexit = exit_flag;
  return 1;
}

int kro_compressmesh(DravikMesh* msh) {
  if (msh == nullptr) return 0;
  DravikMesh& m = *msh;
  m.imsh = reinterpret_cast<lint>(&m);
  dravik::run_entry([&] {
    cmpmsh4(&m.nopt, m.iopt, &m.imsh, &m.ndimn, &m.nnode, &m.npoin, &m.nboun, &m.nelem, &m.nface,
            &m.nconi, &m.nconr, flat(m.coord), flat(m.intmat), flat(m.esuel), flat(m.bface),
            flat(m.fsufa), m.lfasu, m.lpoib, flat(m.bconi), flat(m.bconr), m.lpoin, m.pmark,
            m.ledg1, m.ledg2, &m.mark, m.base, m.colpoi, m.coltet, flat(m.usrmet1), m.velem,
            m.vele1, m.helem, m.aface, m.qface, m.ledge, m.gerbk);
  });
  return 1;
}

int kro_gensurfacemesh(DravikMesh* msh, int* ierro, int* imem) {
  if (msh == nullptr || ierro == nullptr || imem == nullptr) return 0;
  DravikMesh& m = *msh;
  m.imsh = reinterpret_cast<lint>(&m);
  DravikBackMesh b{};
  dravik::run_entry(
      [&] {
        dravik_IniBackMsh(&b);
        std::printf(" calling genmesh2d nsurf = %d \n", m.nsurf);
        int iback = 0, iblmet = 0;
        const auto back = dravik::detail::background_surface(
            &iback, &b.npoib, &b.nboub, &b.nfacb, &b.nedgb, &b.np2ed, flat(b.coorb), flat(b.met),
            flat(b.bfacb), b.lfasb, flat(b.fsufb), flat(b.rface), flat(b.inpoeb), b.ledgb, b.hp2ed,
            b.lp2ed, b.lpobb, flat(b.bboni), flat(b.bbonr), &b.mark, b.pmark, b.fmark, b.emark,
            b.base, &b.nnodh, &b.nnoeh, flat(b.inpohb), b.bhacb);
        dravik::detail::ReadOnly<dravik::detail::BackgroundMesh> bkm{};
        dravik::detail::MeshView v = dravik::detail::optimisation_view(m, &iblmet, bkm);
        dravik::detail::LinesSurfaces lines{.nsurf = &m.nsurf};
        dravik::detail::mesh_front(v.opt, v.mesh, v.bnd, lines, v.stamps, v.metric, v.meas, v.edges,
                                   back, bkm, ierro, imem);
        dravik_FreeBackMsh(&b);
      },
      [&] { dravik_FreeBackMsh(&b); });
  return 1;
}

int kro_localizebdry(DravikMesh* msh, DravikMesh* bak, int* lptag, int* seed, int* ierro) {
  (void)msh, (void)lptag, (void)seed, (void)ierro;
  if (bak == nullptr || bak->nboun < 1) return 1;
  int64_t oct = 0;
  dravik::run_entry(
      [&] {
        std::vector<double> crd(3 * static_cast<size_t>(bak->nboun));
        for (int ib = 0; ib < bak->nboun; ++ib) {
          const int v = bak->bconi[ib][0];
          if (v < 1 || v > bak->npoin) dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
          std::copy(bak->coord[v - 1], bak->coord[v - 1] + 3, crd.begin() + 3 * ib);
        }
        qtl_pointoctree(&oct, &bak->nboun, crd.data());
        qtl_freeoctree(&oct);
      },
      [&] { qtl_freeoctree(&oct); });
  return 1;
}

}  // extern "C"
