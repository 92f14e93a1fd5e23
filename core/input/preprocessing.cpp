#include "core/input/preprocessing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/dumps/background_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/timer.h"
#include "core/input/final_output.h"
#include "core/input/mesh_input_steps.h"
#include "core/io/writer_frame.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/metric/sources/sources.h"
#include "core/kernel/metric/surface_metric/surface_metric_driver.h"
#include "core/kernel/services/meshdb/subdomains.h"
#include "core/kernel/services/metric_algebra/gradation.h"
#include "core/kernel/services/metric_algebra/intersection.h"
#include "core/kernel/services/ridge/line_corners.h"
#include "core/mesh/hash_ridges.h"

namespace {

using dravik::detail::flat;
using dravik::detail::Scratch;

[[noreturn]] void not_written(const std::string& name) {
  std::fflush(stdout);
  std::fprintf(stderr, "  ## ERROR: CANNOT WRITE FILE %s \n", name.c_str());
  dravik::raise_write_failure(name.c_str());
}

// The ridge lines of the edge hash, cut at the corners.
void split_lines(DravikMesh& m) {
  int nl = 0, ierro = 0;
  glogetnbrdlines(&m.imsh, &nl, &ierro);
  std::printf(" number of lines %d \n", nl);
  const size_t room = static_cast<size_t>(std::max(nl, 0)) + 1;
  Scratch<int> inpoed(4 * room, "line list");
  Scratch<int> ledge(room, "line list");
  Scratch<int> letyp(room, "line list");
  int medge = static_cast<int>(room), nedge = 0;
  glogetdlines(&m.imsh, &m.npoin, &medge, &nedge, inpoed.data(), ledge.data(), letyp.data(),
               &ierro);
  kr_splitlin(&m.nconi, &m.npoin, &m.nboun, &nedge, m.lpoib, flat(m.bconi), inpoed.data());
}

void reset_stamps(DravikMesh& m) {
  m.mark = 0;
  std::fill(m.pmark, m.pmark + m.npoin, 0);
  std::fill(m.fmark, m.fmark + m.nface, 0);
  std::fill(m.tmark, m.tmark + m.nelem, 0);
}

void repatch(DravikMesh& m) {
  const int nf = std::max(m.nface, 1);
  Scratch<int> stack(static_cast<size_t>(nf), "stack");
  Scratch<int> lfdom(static_cast<size_t>(nf), "lfdom");
  int ierro = 0;
  subdomsrf(&m.imsh, &m.ndimn, &m.nnode, &m.nface, flat(m.bface), flat(m.fsufa), m.lfasu, &nf,
            stack.data(), &m.mark, m.fmark, &m.mcomp, &m.ncomp, flat(m.ccomp), lfdom.data(),
            &ierro);
  std::copy(lfdom.data(), lfdom.data() + m.nface, m.lfasu);
}

// The gradation the adaptation loop runs: -hgrad reaches both through the kernel option block.
void grade(DravikMesh& m) {
  int nedge = dravik::detail::mesh_edges(&m);
  std::printf("  number of edges %lld \n", static_cast<long long>(nedge));
  Scratch<int> work(static_cast<size_t>(std::max(m.npoin, 1)), "gradation work");
  double hgra = m.dopt[DRAVIK_DOPT_GRADATION - 1], fac = m.dopt[DRAVIK_DOPT_GRADATION_FACTOR - 1];
  int law = m.iopt[DRAVIK_IOPT_GRADATION_LAW - 1], niter = m.iopt[DRAVIK_IOPT_GRADATION_SWEEPS - 1];
  gradation3_kovala(&m.nopt, m.iopt, &m.ndimn, &m.npoin, &nedge, &hgra, &law, &niter, &fac,
                    flat(m.coord), flat(m.inpoed), flat(m.usrmet1), work.data());
}

void preprocess(DravikParser* par, DravikMesh* msh) {
  DravikMesh& m = *msh;
  mytime tim;
  initTime(&tim);
  chrono(0, &tim);
  chrono(1, &tim);
  {
    Scratch<double> metsurf(6 * static_cast<size_t>(std::max(m.npoin, 1)), "metsurf");
    reset_stamps(m);
    split_lines(m);
    for (int i = 1; i <= m.npoin; ++i) m.lpoin[i - 1] = i;
    // Without the option record the kernel tags no surface from its lists.
    int64_t ipar = 0;
    dravik::detail::wall_surface_metric(m, &ipar, metsurf.data());

    int ierro = 0, ncor = 0;
    dravik_applysurfsrc(&m.imsh, &ierro, &ncor);
    std::printf(" ncor = %d \n", ncor);
    dravik::detail::intersect_wall_metric(m, metsurf.data(), false);
    std::puts("  intersection with back metric done ");
  }
  if (par->Repatch == 1) repatch(m);
  if (par->hgra > 1) grade(m);
  int ncutmin = 0, ncutmax = 0;
  truncsize(&m.ndimn, &m.npoin, &par->hmin, &par->hmax, &par->rmax, flat(m.usrmet1), &ncutmin,
            &ncutmax);

  std::string mesh, metric;
  dravik::detail::background_names(par->OutNam, par->InpNam, mesh, metric);
  if (zmfwrtbaksurf(&m.imsh, mesh.c_str(), &m.ndimn, &m.nboun, &m.nface, flat(m.bconi),
                    flat(m.bconr), m.lpoib, flat(m.coord), flat(m.bface), m.lfasu,
                    static_cast<int>(mesh.size())) != DRAVIK_WRITE_OK)
    not_written(mesh);
  if (zmfwrtbakmet(metric.c_str(), &m.ndimn, &m.npoin, &m.nboun, flat(m.bconi), flat(m.usrmet1),
                   static_cast<int>(metric.size())) != DRAVIK_WRITE_OK)
    not_written(metric);
  dravik_iopost(par->OutNam, par->ItpNam, msh);

  dravik_FreeMesh(msh);
  dravik_FreeParser(par);
  chrono(2, &tim);
  std::printf("  Preprocessing ");
  printChrono(&tim);
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_NORMAL);
}

}  // namespace

namespace dravik::detail {

int wall_surface_metric(DravikMesh& m, int64_t* ipar, double* metsurf) {
  const int nf = std::max(m.nface, 1);
  Scratch<double> metfabo(6 * static_cast<size_t>(nf), "metfabo");
  int ntagsrf = 0;
  dravik::detail::surface_metric(
      {.izor = &m.imsh, .nopt = m.nopt, .iopt = m.iopt, .dopt = m.dopt}, ipar,
      dravik::detail::volume_mesh_of(&m), dravik::detail::boundary_of(&m), {.nsurf = &m.nsurf},
      {.base = m.base, .pmark = m.pmark, .tmark = m.tmark, .fmark = m.fmark, .mark = &m.mark},
      {.nnmet = m.nnmet, .met = metsurf}, metfabo.data(),
      dravik::detail::argument_edges(&m.medge, flat(m.inpoed), m.ledge, m.ledg1, m.ledg2, m.ledg3,
                                     m.vedge, m.vedg1),
      &ntagsrf);
  return ntagsrf;
}

void intersect_wall_metric(DravikMesh& m, const double* metsurf, bool volume) {
  auto into = [&](int v) {
    int iinc = 0;
    intermet3(m.usrmet1[v - 1], metsurf + 6 * static_cast<size_t>(v - 1), m.usrmet1[v - 1], &iinc);
  };
  if (volume) {
    for (int v = 1; v <= m.npoin; ++v) into(v);
    return;
  }
  for (int ib = 1; ib <= m.nboun; ++ib) {
    const int v = m.bconi[ib - 1][0];
    if (v >= 1 && v <= m.npoin) into(v);
  }
}

bool bound_walls_of_whole_mesh(DravikParser& par, DravikMesh& m) {
  Scratch<double> metsurf(6 * static_cast<size_t>(std::max(m.npoin, 1)), "metsurf");
  reset_stamps(m);
  // The pieces take this metric as given, and a given metric keeps its sizes: the walls' sizes
  // must reach into the volume here, grown with the distance, or the pieces' tetrahedra jump
  // from them to -hmax at the walls' first neighbours (the box minus a ball then kept 84 % of
  // its edges near their size, against 96 % serial).
  int& carry = m.iopt[DRAVIK_IOPT_PROPAGATE_SURFACE_METRIC - 1];
  const int asked = carry;
  carry = 1;
  const int tagged = wall_surface_metric(m, &par.ipar, metsurf.data());
  carry = asked;
  if (tagged == 0) return false;
  intersect_wall_metric(m, metsurf.data(), true);
  return true;
}

void background_names(const char* OutNam, const char* InpNam, std::string& mesh,
                      std::string& metric) {
  for (const char* given : {OutNam, InpNam}) {
    if (given == nullptr) continue;
    const std::string n = given;
    const size_t at = n.find(".mesh");
    if (at == std::string::npos) continue;
    const bool binary = n.find(".meshb") != std::string::npos;
    mesh = n.substr(0, at) + (binary ? ".back.meshb" : ".back.mesh");
    metric = n.substr(0, at) + (binary ? ".back.solb" : ".back.sol");
    return;
  }
  const std::string base = InpNam != nullptr ? InpNam : "";
  mesh = base + ".back.meshb";
  metric = base + ".back.solb";
}

}  // namespace dravik::detail

extern "C" void dravik_Prepo(DravikParser* par, const char* FilNam, DravikMesh* msh) {
  if (par == nullptr || FilNam == nullptr || msh == nullptr) return;
  dravik::run_entry([&] { preprocess(par, msh); });
}
