// What runs on the mesh of a handle: the metric, the validity check, the smoothings, the
// interpolation and the writers.
#include <cstring>
#include <vector>

#include "core/background/background_record.h"
#include "core/dumps/volume_dumps.h"
#include "core/foundation/bounding_box.h"
#include "core/foundation/exit.h"
#include "core/handles/handle_detail.h"
#include "core/handles/handles.h"
#include "core/input/analytic_metric.h"
#include "core/input/final_output.h"
#include "core/input/mesh_input_steps.h"
#include "core/input/parser_to_kernel.h"
#include "core/io/metric_readers.h"
#include "core/io/solution_writers.h"
#include "core/io/writer_frame.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/report/quality_report.h"
#include "core/kernel/services/report/statistics.h"
#include "core/kernel/surface/surface_pass/surface_pass_view.h"
#include "core/kernel/volume/optim/optim_view.h"
#include "core/kernel/volume/volume_services/background_volume.h"
#include "core/mesh/references.h"
#include "core/run/library_drivers.h"
#include "core/run/run_entries.h"

namespace {

using dravik::detail::flat;
using dravik::detail::LocalParser;

// The runs need the structure that a completed set-up leaves (its stamps start at mark 1).
bool set_up(kroi_api code) { return code != nullptr && code->msh.mark > 0; }

// The smallest tetrahedron volume of the quality report in the vertex metric (1e30 without
// tetrahedra).
double smallest_volume(DravikMesh& m) {
  return dravik::detail::mesh_quality(&m, flat(m.usrmet1)).vmin;
}

// The background becomes a copy of the mesh as it stands: the smoothing is measured against
// the mesh it starts from.
void background_from_mesh(DravikParser* par, DravikMesh& m) {
  dravik_iniBakVol(par, &m, nullptr);
  int ierro = 0;
  kr_inibak(&m.imsh, &m.ndimn, &m.nnode, &m.nconi, &m.nconr, &m.npoin, &m.nboun, &m.nelem, &m.nface,
            flat(m.coord), m.lpoib, flat(m.bconi), flat(m.bconr), flat(m.usrmet1), flat(m.intmat),
            flat(m.esuel), flat(m.bface), flat(m.fsufa), m.lfasu, &m.npobk, &m.nbobk, &m.nelbk,
            &m.nfabk, flat(m.coobk), m.lpbbk, flat(m.bcibk), flat(m.bcrbk), flat(m.metbk), m.gerbk,
            flat(m.intbk), flat(m.esubk), flat(m.bfabk), flat(m.fsubk), m.lfabk, flat(m.rfabk),
            &m.marbk, m.tmrbk, m.fmrbk, flat(m.dirbk), &ierro);
}

enum class Smoothing { kVolume, kSurface };

int smooth(kroi_api code, const char* options, Smoothing which) {
  if (!set_up(code)) return 1;
  DravikMesh& m = code->msh;
  int result = 0;
  dravik::run_entry([&] {
    LocalParser par(nullptr);
    if (options != nullptr) {
      // The slots the string sets stay in the handle's option block for later calls.
      LocalParser opt(options);
      dravik_Parser2Opt(&opt.p, &m, m.nopt, m.iopt, m.dopt);
      if (which == Smoothing::kVolume)
        kro_hashrefdomn(&opt.p, &m);
      else
        kro_updateadapsurf(&opt.p, &m, m.nsurf, m.nline);
    }
    if (smallest_volume(m) <= 0.0) {
      result = 4;
      return;
    }
    background_from_mesh(&par.p, m);
    double hmin = 0, htar = 0, hmsf = 0, htsf = 0;
    statmetric2(&m.ndimn, &m.nnmet, &m.npoin, m.lpoin, m.lpoib, flat(m.usrmet1), &hmin, &htar,
                &hmsf, &htsf);
    if (m.dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1] <= 0.0)
      m.dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1] = htar * htar;

    const int nstat = 20;
    int iblmet = 0;  // the passes read it only
    double stat_qua[nstat] = {}, stat_len[nstat] = {};
    dravik::detail::ReadOnly<dravik::detail::BackgroundMesh> bkm{};
    auto v = dravik::detail::optimisation_view(m, &iblmet, bkm);
    if (which == Smoothing::kVolume) {
      dravik::detail::optimise_volume(v, nstat, stat_qua, nstat, stat_len);
    } else {
      for (int f = 0; f < m.nface; ++f)
        if (m.bface[f][0] > 0) gnorfa(&m.npoin, flat(m.coord), m.bface[f], m.rface[f]);
      dravik::detail::optimise_surface(v, v.lines, nstat, stat_qua, nstat, stat_len);
    }
  });
  return result;
}

int written(int result) { return result == DRAVIK_WRITE_OK ? 0 : 1; }

}  // namespace

extern "C" {

int kroi_setmeshmetric(kroi_api code, const char* options) {
  if (code == nullptr) return 1;
  DravikMesh& m = code->msh;
  int result = 0;
  dravik::run_entry([&] {
    LocalParser opt(options);
    double bb[6];
    getbb(&m.ndimn, &m.npoin, flat(m.coord), bb);
    if (opt.p.MetNam == nullptr) {
      dravik_setmetric1(&opt.p, &m, bb, m.npoin, m.usrmet1);
      return;
    }
    for (int i = 0; i < m.npoin; ++i) m.lpoin[i] = i + 1;
    // Read beside the metric in use, which a file read only in part must not replace.
    std::vector<double> met(6 * static_cast<size_t>(m.npoin));
    int ok = 0;
    zmfreadmetname2(opt.p.MetNam, &m.ndimn, &m.npoin, m.lpoin, met.data(), &ok,
                    static_cast<int>(std::strlen(opt.p.MetNam)));
    if (ok != 1) {
      result = 1;
      return;
    }
    std::memcpy(flat(m.usrmet1), met.data(), met.size() * sizeof(double));
  });
  return result;
}

int kroi_meshvalidity(kroi_api code) {
  if (!set_up(code)) return 1;
  return smallest_volume(code->msh) <= 0.0 ? 4 : 0;
}

int kroi_smoothvolumemesh(kroi_api code, const char* options) {
  return smooth(code, options, Smoothing::kVolume);
}

int kroi_smoothsurfacemesh(kroi_api code, const char* options) {
  return smooth(code, options, Smoothing::kSurface);
}

int kroi_adapmesh(kroi_api code, const char* options) {
  if (!set_up(code)) return 1;
  dravik::run_entry([&] {
    LocalParser opt(options);
    dravik_runarray(opt.p, &code->msh);
  });
  return 0;
}

int kroi_interpolate(kroi_api code, const char* name) {
  if (code == nullptr || name == nullptr) return 1;
  DravikMesh& m = code->msh;
  // The host numbers the background vertices as it numbered the mesh it handed over: line i
  // of the file is background vertex i, whatever the run left in its renumbering array.
  if (m.lpobk != nullptr)
    for (int i = 0; i < m.npobk; ++i) m.lpobk[i] = i + 1;
  dravik_ItpSolution(name, &m);
  return 0;
}

int kroi_writemesh(kroi_api code, const char* name) {
  if (code == nullptr || name == nullptr) return 1;
  DravikMesh& m = code->msh;
  const int ndimn = 3;
  return written(zmfwrtmsh6(name, &ndimn, &m.npoin, &m.nelem, &m.nface, flat(m.coord),
                            flat(m.intmat), m.coltet, flat(m.bface), m.lfasu,
                            static_cast<int>(std::strlen(name))));
}

int kroi_writemetric(kroi_api code, const char* name) {
  if (code == nullptr || name == nullptr) return 1;
  DravikMesh& m = code->msh;
  const int ndimn = 3;
  return written(
      zmfwrtmet(name, &ndimn, &m.npoin, flat(m.usrmet1), static_cast<int>(std::strlen(name))));
}

}  // extern "C"
