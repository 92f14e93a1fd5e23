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
#include "core/input/option_ranges.h"
#include "core/input/output_checks.h"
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
using dravik::detail::handle_call;
using dravik::detail::handle_result;
using dravik::detail::handle_run;
using dravik::detail::HandleInput;
using dravik::detail::LocalParser;
using dravik::detail::refuse_unread_files;
using dravik::detail::refused_handle;

// The runs need the structure that a completed set-up leaves (its stamps start at mark 1): 0, or
// the code that refuses the call.
int not_ready(kroi_api code, const char* entry) {
  if (const int refused = refused_handle(code, entry)) return refused;
  return code->msh.mark > 0 ? 0 : 1;
}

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
  const char* const call =
      which == Smoothing::kVolume ? "kroi_smoothvolumemesh" : "kroi_smoothsurfacemesh";
  if (const int refused = not_ready(code, call)) return refused;
  DravikMesh& m = code->msh;
  return handle_run(
      code,
      [&](HandleInput& input) {
        LocalParser par(nullptr);
        LocalParser opt(options);
        if (options != nullptr) refuse_unread_files(opt.p, call, nullptr);
        if (!input.set_up_afresh(code)) return 1;
        if (options != nullptr) {
          // The slots the string sets stay in the handle's option block for later calls.
          dravik::detail::handle_options(code)->lay_words(opt.p, m);
          if (which == Smoothing::kVolume)
            kro_hashrefdomn(&opt.p, &m);
          else
            kro_updateadapsurf(&opt.p, &m, m.nsurf, m.nline);
        }
        if (smallest_volume(m) <= 0.0) return 4;
        input.changing(HandleInput::Change::kMesh);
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
        input.marks.whole = true;
        return 0;
      },
      call);
}

int written(int result) { return result == DRAVIK_WRITE_OK ? 0 : 1; }

}  // namespace

namespace dravik::detail {

void refuse_unread_files(const DravikParser& par, const char* call, const char* read) {
  static const char* const kMesh =
      "THE HANDLE HOLDS THE MESH, AND A RUN READS NO OTHER (kroi_addvertex, kroi_addtriangle, "
      "kroi_addtetrahedron)";
  static const char* const kMetric =
      "THE HANDLE HOLDS THE METRIC A RUN ADAPTS TO (kroi_setithmetric, kroi_setmeshmetric -met)";
  static const char* const kGenerator =
      "THE GENERATOR WRITES ITS MESHES BESIDE AN OUTPUT FILE, AND ADAPTS NOTHING (dravik_run)";
  static const char* const kBesideOutput =
      "THE MODE WRITES ITS MESHES BESIDE AN OUTPUT FILE, AND ADAPTS NOTHING (dravik_run)";
  const struct {
    const char* word;
    bool given;
    const char* why;
  } words[] = {
      {"-in", par.InpNam != nullptr, kMesh},
      {"-insert", par.InsNam != nullptr, kMesh},
      {"-back", par.BakNam != nullptr, kMesh},
      {"-cad", par.CadNam != nullptr, kMesh},
      {"-dist", par.DstNam != nullptr, kMesh},
      {"-periodic-surf", par.PerSrf != nullptr, kMesh},
      {"-periodic-line", par.PerLin != nullptr, kMesh},
      {"-source", par.SrcNam != nullptr, kMetric},
      {"-sol", par.SolNam != nullptr, kMetric},
      {"-met-from", par.MetFromNam != nullptr, kMetric},
      {"-dir", par.DirNam != nullptr, kMetric},
      {"-met", par.MetNam != nullptr, "kroi_setmeshmetric READS A METRIC FILE INTO THE HANDLE"},
      {"-itp", par.ItpNam != nullptr,
       "kroi_interpolate INTERPOLATES A SOLUTION ONTO THE ADAPTED MESH"},
      {"-out", par.OutNam != nullptr, "kroi_writemesh AND kroi_writemetric WRITE THE MESH"},
      {"-logfile", par.logFile != nullptr,
       "THE CALLS PRINT ON THE HOST'S STREAMS, WHICH dravik_setlogfile REDIRECTS"},
      {"-bl-data", par.BLDataFileName[0] != '\0',
       "ONLY THE LAYER-KIT RUN (dravik_runbloom) READS IT"},
      {"-gen3d", par.GenVol == 1, kGenerator},
      {"-gen2d", par.GenVol == 2, kGenerator},
      {"-reeb", par.Reeb == 1, kBesideOutput},
      {"-pkgeom", par.PkGeom == 1, kBesideOutput},
  };
  refuse_unopened_user_cad(par);
  for (const auto& w : words) {
    if (!w.given || (read != nullptr && std::strcmp(read, w.word) == 0)) continue;
    std::fflush(stdout);
    std::fprintf(stderr, "  ## ERROR: DRAVIK: %s DOES NOT TAKE %s: %s \n", call, w.word, w.why);
    raise_exit(DRAVIK_EXIT_USAGE);
  }
}

}  // namespace dravik::detail

extern "C" {

int kroi_setmeshmetric(kroi_api code, const char* options) {
  if (const int refused = refused_handle(code, "kroi_setmeshmetric")) return refused;
  DravikMesh& m = code->msh;
  return handle_run(code, [&](HandleInput& input) {
    LocalParser opt(options);
    refuse_unread_files(opt.p, "kroi_setmeshmetric", "-met");
    // Without -hmax the size is the extent of the elements, as at set-up.
    double bb[6];
    getbbcon(&m.ndimn, &m.npoin, &m.nface, &m.nelem, flat(m.coord), flat(m.bface), flat(m.intmat),
             &m.mark, m.pmark, bb);
    if (opt.p.MetNam == nullptr) {
      input.changing(HandleInput::Change::kMetric);
      dravik_setmetric1(&opt.p, &m, bb, m.npoin, m.usrmet1);
      input.marks.whole = true;
      return 0;
    }
    dravik::detail::resolve_bare_inputs(opt.p);
    for (int i = 0; i < m.npoin; ++i) m.lpoin[i] = i + 1;
    // Read beside the metric in use, which a file read only in part must not replace.
    std::vector<double> met(6 * static_cast<size_t>(m.npoin));
    int ok = 0;
    zmfreadmetname2(opt.p.MetNam, &m.ndimn, &m.npoin, m.lpoin, met.data(), &ok,
                    static_cast<int>(std::strlen(opt.p.MetNam)));
    if (ok != 1) return 1;
    std::memcpy(flat(m.usrmet1), met.data(), met.size() * sizeof(double));
    return 0;
  });
}

int kroi_meshvalidity(kroi_api code) {
  if (const int refused = not_ready(code, "kroi_meshvalidity")) return refused;
  return handle_result([&] { return smallest_volume(code->msh) <= 0.0 ? 4 : 0; });
}

int kroi_smoothvolumemesh(kroi_api code, const char* options) {
  return smooth(code, options, Smoothing::kVolume);
}

int kroi_smoothsurfacemesh(kroi_api code, const char* options) {
  return smooth(code, options, Smoothing::kSurface);
}

int kroi_adapmesh(kroi_api code, const char* options) {
  if (const int refused = not_ready(code, "kroi_adapmesh")) return refused;
  return handle_run(code, [&](HandleInput& input) {
    LocalParser opt(options);
    refuse_unread_files(opt.p, "kroi_adapmesh", "-bl-data");
    if (!input.set_up_afresh(code)) return 1;
    dravik::detail::run_on_arrays(opt.p, &code->msh, &input.marks);
    return 0;
  });
}

int kroi_interpolate(kroi_api code, const char* name) {
  if (const int refused = refused_handle(code, "kroi_interpolate")) return refused;
  if (name == nullptr) return 1;
  DravikMesh& m = code->msh;
  return handle_call([&] {
    // The host numbers the background vertices as it numbered the mesh it handed over: line i
    // of the file is background vertex i, whatever the run left in its renumbering array.
    if (m.lpobk != nullptr)
      for (int i = 0; i < m.npobk; ++i) m.lpobk[i] = i + 1;
    dravik_ItpSolution(name, &m);
  });
}

int kroi_writemesh(kroi_api code, const char* name) {
  if (const int refused = refused_handle(code, "kroi_writemesh")) return refused;
  if (name == nullptr) return 1;
  DravikMesh& m = code->msh;
  const int ndimn = 3;
  return handle_result([&] {
    return written(zmfwrtmsh6(name, &ndimn, &m.npoin, &m.nelem, &m.nface, flat(m.coord),
                              flat(m.intmat), m.coltet, flat(m.bface), m.lfasu,
                              static_cast<int>(std::strlen(name))));
  });
}

int kroi_writemetric(kroi_api code, const char* name) {
  if (const int refused = refused_handle(code, "kroi_writemetric")) return refused;
  if (name == nullptr) return 1;
  DravikMesh& m = code->msh;
  const int ndimn = 3;
  return handle_result([&] {
    return written(
        zmfwrtmet(name, &ndimn, &m.npoin, flat(m.usrmet1), static_cast<int>(std::strlen(name))));
  });
}

}  // extern "C"
