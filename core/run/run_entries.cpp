#include "core/run/run_entries.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/background/background_reader.h"
#include "core/background/boundary_localisation.h"
#include "core/foundation/dump_names.h"
#include "core/foundation/exit.h"
#include "core/foundation/room_notes.h"
#include "core/input/final_output.h"
#include "core/input/input_checks.h"
#include "core/input/mesh_input.h"
#include "core/input/mesh_input_steps.h"
#include "core/input/option_ranges.h"
#include "core/input/output_checks.h"
#include "core/input/parser_to_kernel.h"
#include "core/input/periodic_input.h"
#include "core/input/solution_input.h"
#include "core/kernel/base/common/missing_routine.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/driver/kernel_entry.h"
#include "core/kernel/generation/meshers/front_mesh.h"
#include "core/kernel/layers/boundary_layer/layer_driver.h"
#include "core/kernel/services/search/background_octrees.h"
#include "core/mesh/mesh_sizing.h"
#include "core/mesh/references.h"
#include "core/run/cad_surface_mesher.h"
#include "core/run/idle_options.h"
#include "core/run/kernel_view.h"
#include "core/run/library_drivers.h"
#include "core/run/startup.h"
#include "trellio/file_names.h"

namespace {

using dravik::detail::flat;

// A copy of text into name; a failed copy ends the run with the memory code.
void set_name(char*& name, const char* text) {
  char* copy = strdup(text);
  dravik_checkAlloc("file name", copy);
  name = copy;
}

// The cause a pass gave for what ends the run, on standard error before the end's own line.
void say_run_cause() {
  const std::string cause = dravik::detail::run_cause();
  if (!cause.empty()) std::fprintf(stderr, "%s\n", cause.c_str());
}

// A run whose options leave a stage that remeshes: the surface, the volume or their optimisation.
bool remeshes(const DravikParser& p) { return p.Vol != -1 || p.SkipSrf != 1 || p.Optim > 0; }

void release_background(DravikBackMesh& bak, DravikOctree& oct) {
  dravik_FreeBackMsh(&bak);
  dravik_FreeOctree(&oct);
}

// The ratios a caller put in the record's fields by hand meet the rule of -rmax-fields: a ratio
// below 1 would be dropped for the default by the metric of the field. 0 or below is "none".
void refuse_unusable_field_ratios(const DravikMesh& m) {
  for (int k = 0; m.rmaxref != nullptr && k < m.nuref; ++k) {
    const double r = m.rmaxref[k];
    if (r <= 0.0 || dravik::detail::option_value_in_range("-rmax-fields", r)) continue;
    std::fflush(stdout);
    std::fprintf(stderr,
                 "  ## ERROR: DRAVIK: THE MESH RECORD'S rmaxref GIVES FIELD %d THE RATIO %g: "
                 "rmaxref, AS -rmax-fields, TAKES A RATIO >= 1 FOR EACH FIELD (0 OR BELOW FOR "
                 "THE RUN'S) \n",
                 k + 1, r);
    dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }
}

}  // namespace

namespace dravik::detail {

void refuse_unbuilt_modes(const DravikParser& p) {
  const bool optimise_only = p.Optim > 0;
  const bool remeshes = ::remeshes(p);
  // The curved road has no global surface method: its passes would meet stale nodes.
  if (remeshes && p.GenPk > 1 && p.SrfNew == 1) {
    std::fflush(stdout);
    std::fprintf(stderr, "  ## ERROR: -snew AND -pk CANNOT BE USED TOGETHER \n");
    dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }
  // Every degree from 2 up takes the one second-order road: a third-order request would be
  // handed a P2 mesh.
  if (p.GenPk > 2) {
    std::fflush(stdout);
    std::fprintf(
        stderr,
        "  ## ERROR: DRAVIK: -pk %d: CURVED MESHES ARE BUILT OF DEGREE 2 ONLY (-pk 2; -pk 1 "
        "FOR STRAIGHT ONES) \n",
        p.GenPk);
    dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }
  // The tessellation of a CAD model meshed without -in is the one place it acts.
  if (p.FullPk != 0) {
    std::fflush(stdout);
    std::fprintf(stderr,
                 "  ## ERROR: DRAVIK: -fullpk CURVES THE TESSELLATION OF A CAD MODEL MESHED AT A "
                 "DEGREE ABOVE 1 (-cad WITHOUT -in, WITH -pk 2 TO 4): THE ADAPTATION OF A MESH "
                 "DOES NOT READ IT \n");
    dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }
  if (p.VolNew != 1 && p.Vol != -1 && !optimise_only) {
    std::fflush(stdout);
    dravik::detail::say_retired_volume_adaptation();
    std::fflush(stdout);
    std::fprintf(stderr,
                 "  ## ERROR: DRAVIK: -vold: THE OLD VOLUME ADAPTATION IS NO MORE MAINTAINED: "
                 "LEAVE -vold OUT \n");
    dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }
}

void refuse_unusable_layer_request(const DravikParser& p, bool layer_run) {
  const char* why = nullptr;
  if (!layer_run && p.BLDataFileName[0] != '\0')
    why =
        "-bl-data IS READ BY THE LAYER-KIT RUN (dravik_runbloom) ALONE: THE LAYERS OF THIS RUN "
        "TAKE THEIR SETTINGS FROM THE -bl- WORDS";
  // The correction scales the Hessians at the walls' vertices: without walls it finds none.
  else if (p.BlHessCor > 0.0 && p.NbrBlSurf <= 0)
    why = "-bl-hessian-correction CORRECTS THE HESSIANS AT THE WALLS: NAME THEM WITH -bl-surf-ids";
  else if (!layer_run && !layers_asked(p))
    return;
  else if (p.NbrBlSurf <= 0)
    why = "BOUNDARY LAYER OPTIONS GIVEN WITHOUT ANY WALL SURFACE: NAME THE WALLS WITH -bl-surf-ids";
  else if (!layer_run && p.blHybrid != 0)
    // Only the layer kit makes prisms; the layers grown here are tetrahedra.
    why =
        "-bl-hybrid GIVES LAYERS OF PRISMS ONLY IN THE LAYER-KIT RUN (dravik_runbloom): THE "
        "LAYERS OF THIS RUN ARE TETRAHEDRA";
  else if (!layer_run && !remeshes(p))
    // The layers grow between the surface and the volume stages: a run with neither has none.
    why = "BOUNDARY LAYERS GROW ONLY IN A RUN THAT REMESHES: -novol WITH -nosurf LEAVES NONE";
  else if (p.blSiz == -1.0)
    // Without it the kernel's first height is its unset -1, and every layer height negative;
    // the kit's is 0, and every layer flat. A layer run reaches here with the -bl-data file's
    // spacing taken into the record.
    why = "BOUNDARY LAYERS NEED THEIR FIRST HEIGHT: GIVE -bl-initial-spacing";
  if (why == nullptr) return;
  std::fflush(stdout);
  std::fprintf(stderr, "  ## ERROR: DRAVIK: %s \n", why);
  dravik::raise_exit(DRAVIK_EXIT_USAGE);
}

void refuse_generation_without_files(const DravikParser& p) {
  if (p.GenVol != 1) return;
  std::fflush(stdout);
  std::fprintf(stderr,
               "  ## ERROR: DRAVIK: -gen3d WRITES ITS GENERATOR MESHES BESIDE AN OUTPUT FILE: "
               "NOT IN A RUN ON ARRAYS \n");
  dravik::raise_exit(DRAVIK_EXIT_USAGE);
}

void refuse_kept_domains(const DravikParser& p, const char* road) {
  if (p.HybridDomnId == nullptr || p.NbrHybridDomn <= 0) return;
  std::fflush(stdout);
  std::fprintf(stderr,
               "  ## ERROR: DRAVIK: -hybrid-domn-ids KEEPS DOMAINS AS THEY ARE ONLY WHERE A MESH "
               "FILE IS READ AND THE OUTPUT FILE MERGES THEM BACK: NOT IN %s \n",
               road);
  dravik::raise_exit(DRAVIK_EXIT_USAGE);
}

void refuse_unfilled_record(const DravikMesh* msh) {
  bool filled = msh != nullptr;
  if (filled) {
    const DravikMesh& m = *msh;
    // A record copied after its filling points its tables at the original's.
    filled = m.imsh == reinterpret_cast<lint>(msh) && m.npoin >= 1 && m.npoin <= m.mpoin &&
             m.nelem >= 0 && m.nelem <= m.melem && m.nface >= 0 && m.nface <= m.mface &&
             m.nboun >= 0 && m.nboun <= m.mboun && m.nopt >= DRAVIK_IOPT_METRIC_FROM_FIELDS;
    const void* const read[] = {m.coord, m.usrmet1, m.intmat, m.esuel, m.bface, m.fsufa,
                                m.lfasu, m.lpoin,   m.lpoib,  m.bconi, m.bconr, m.pmark,
                                m.tmark, m.fmark,   m.iopt,   m.dopt};
    for (const void* a : read) filled = filled && a != nullptr;
    // The sizing marks every option slot unset; a filling gives the block its defaults.
    filled = filled && m.iopt[DRAVIK_IOPT_METRIC_FROM_FIELDS - 1] != -999;
  }
  if (!filled) {
    std::fflush(stdout);
    std::fprintf(stderr,
                 "  ## ERROR: DRAVIK: dravik_runarray: %s: SIZE IT WITH dravik_IniMesh AND FILL IT "
                 "WITH dravik_MeshFromArray \n",
                 msh == nullptr ? "NO MESH RECORD" : "THE MESH RECORD IS NOT FILLED");
    dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }
  // A filling sizes the background for the mesh it made. A record that an earlier run adapted
  // has it sized for that run's input, and its normals, ridges and corners are that input's too:
  // the run would switch the background off and insert next to nothing in the volume.
  const DravikMesh& m = *msh;
  if (m.npobk == m.npoin && m.nbobk == m.nboun && m.nelbk == m.nelem && m.nfabk == m.nface) return;
  std::fflush(stdout);
  std::fprintf(stderr,
               "  ## ERROR: DRAVIK: dravik_runarray: THE MESH RECORD HOLDS WHAT AN EARLIER RUN "
               "LEFT, OR HAS CHANGED SINCE ITS FILLING: FILL A RECORD WITH dravik_MeshFromArray "
               "FOR EACH RUN \n");
  dravik::raise_exit(DRAVIK_EXIT_USAGE);
}

void refuse_unread_array_files(const DravikParser& par, const DravikMesh& msh) {
  const char* why = nullptr;
  if (par.ItpNam != nullptr)
    why = "-itp WRITES THE INTERPOLATED SOLUTION BESIDE AN OUTPUT FILE: NOT IN A RUN ON ARRAYS";
  else if (par.Reeb == 1)
    why =
        "-reeb WRITES THE MESHES OF THE REEB GRAPH BESIDE AN OUTPUT FILE AND ADAPTS NOTHING: NOT "
        "IN A RUN ON ARRAYS";
  else if (par.PkGeom == 1)
    why =
        "-pkgeom WRITES THE CUBIC SURROGATE OF THE BOUNDARY BESIDE AN OUTPUT FILE AND ADAPTS "
        "NOTHING: NOT IN A RUN ON ARRAYS";
  else if (par.SolNam != nullptr && msh.nuref <= 0)
    why =
        "-sol NAMES A SOLUTION THAT THE MESH RECORD DOES NOT HOLD: dravik_MeshFromArray READS IT "
        "WHEN IT FILLS THE RECORD WITH THESE OPTIONS";
  if (why == nullptr) return;
  std::fflush(stdout);
  std::fprintf(stderr, "  ## ERROR: DRAVIK: %s \n", why);
  dravik::raise_exit(DRAVIK_EXIT_USAGE);
}

void build_background(DravikParser& par, DravikMesh& msh, DravikBackMesh& bak, DravikOctree& oct) {
  // The first dumps of a run come with its background.
  set_dump_output(par.OutNam);
  mesh_front(par, msh);
  dravik_IniBackMsh(&bak);
  dravik_ReadBackMsh(&par, &bak, &msh);
  dravik_locateBak(0, &par, &oct, &msh, &bak);
}

void end_if_short_of_room(const char* written) {
  if (!dravik::detail::short_of_room()) {
    end_if_operator_failed(written);
    return;
  }
  std::fputs(dravik::detail::repeated_room_lines().c_str(), stdout);
  std::fflush(stdout);
  say_run_cause();
  if (written != nullptr)
    std::fprintf(stderr,
                 "  ## ERROR: DRAVIK: THE MESH RAN OUT OF ROOM: %s IS WRITTEN BUT NOT FULLY "
                 "ADAPTED \n",
                 written);
  else
    std::fprintf(stderr,
                 "  ## ERROR: DRAVIK: THE MESH RAN OUT OF ROOM: IT IS NOT FULLY ADAPTED \n");
  dravik::raise_exit(DRAVIK_EXIT_MEMORY);
}

void end_if_operator_failed(const char* written) {
  if (!dravik::detail::operator_failed()) return;
  std::fflush(stdout);
  say_run_cause();
  if (written != nullptr)
    std::fprintf(stderr,
                 "  ## ERROR: DRAVIK: AN OPERATOR FAILED: %s IS WRITTEN BUT NOT FULLY ADAPTED \n",
                 written);
  else
    std::fprintf(stderr, "  ## ERROR: DRAVIK: AN OPERATOR FAILED: IT IS NOT FULLY ADAPTED \n");
  dravik::raise_exit(DRAVIK_EXIT_ERROR);
}

void mesh_front(DravikParser& par, DravikMesh& m) {
  // Given triangles already have their geometry from the input; the kernel meshes them.
  if (par.GenVol != 2 || m.nelem > 0 || m.nface > 0 || m.iopt == nullptr) return;
  DravikBackMesh b;
  std::memset(static_cast<void*>(&b), 0, sizeof b);
  int iback = 0, ierro = 0, imem = 0, nsurf = m.nsurf;
  m.imsh = reinterpret_cast<lint>(&m);
  dravik::detail::mesh_front(
      {.izor = &m.imsh, .nopt = m.nopt, .iopt = m.iopt, .dopt = m.dopt}, volume_mesh(m),
      {.bface = flat(m.bface),
       .lfasu = m.lfasu,
       .fsufa = flat(m.fsufa),
       .bconi = flat(m.bconi),
       .bconr = flat(m.bconr),
       .lpoib = m.lpoib},
      {.nsurf = &nsurf}, stamps(m), {.met = flat(m.usrmet1)}, measures(m),
      {.medge = m.medge,
       .inpoed = flat(m.inpoed),
       .ledge = m.ledge,
       .ledg1 = m.ledg1,
       .ledg2 = m.ledg2,
       .ledg3 = m.ledg3},
      background_surface_of(b, &iback), background_mesh_of(m), &ierro, &imem);
  // A front that could not be meshed is no mesh to adapt.
  if (imem != 0) dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  if (ierro == 4) dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  if (ierro != 0) dravik::raise_exit(DRAVIK_EXIT_ERROR);
  // One surface per kept region, tabled as the options say; then the geometry the input gives a
  // surface of triangles, which it could not give a front of lines.
  kro_updateadapsurf(&par, &m, 0, 0);
  surface_geometry(&par, &m, InputKind::kFile);
  // Meshed: neither the kernel nor a later copy of the options into the record meshes again.
  m.iopt[DRAVIK_IOPT_GENERATE_VOLUME - 1] = 0;
  par.GenVol = 0;
}

void run_kernel(DravikParser& par, DravikMesh& m, DravikBackMesh& b, DravikOctree& o, int mode) {
  run_kernel(par, m, b, o, mode, EntryRoad::kMain);
}

void run_kernel(DravikParser& par, DravikMesh& m, DravikBackMesh& b, DravikOctree& o, int mode,
                EntryRoad road) {
  with_kernel_view(par, m, b, o, [&](MeshView& v, LinesSurfaces& lines, BackgroundMesh& bkm) {
    kernel_entry(v, lines, bkm,
                 {.ipar = &par.ipar,
                  .imod = mode,
                  .inpnam = par.InpNam,
                  .inpnam_len = static_cast<int64_t>(std::strlen(par.InpNam)),
                  .outnam = par.OutNam,
                  .outnam_len = static_cast<int64_t>(std::strlen(par.OutNam)),
                  .road = road,
                  .nnop2 = m.nnodh,
                  .bfaho = m.bfaho});
  });
}

}  // namespace dravik::detail

extern "C" void dravik_run(DravikParser par) {
  if (dravik::detail::nested_entry("dravik_run")) dravik::detail::jump_from_nested_entry();
  DravikMesh msh;
  DravikBackMesh bak;
  DravikOctree oct;
  std::memset(static_cast<void*>(&msh), 0, sizeof msh);
  std::memset(static_cast<void*>(&bak), 0, sizeof bak);
  std::memset(static_cast<void*>(&oct), 0, sizeof oct);
  par.ipar = reinterpret_cast<int64_t>(&par);
  auto release = [&] {
    release_background(bak, oct);
    dravik_FreeCad(&msh);
    dravik_FreeMesh(&msh);
    dravik_FreeParser(&par);
  };
  dravik::run_entry(
      [&] {
        // Nothing to read: nothing is built, run or written.
        if (par.InpNam == nullptr && par.CadNam == nullptr) return;
        dravik::detail::refuse_option_record(par);
        dravik::detail::warn_serial_record(par);
        // A model without a mesh is meshed, not adapted: the adaptation's refusals do not apply.
        if (par.InpNam == nullptr) {
          dravik::detail::refuse_missing_inputs(&par);
          dravik_IniMesh(&par, &msh);
          dravik::detail::run_cad_meshing(par, msh);
        }
        dravik::detail::refuse_unbuilt_modes(par);
        dravik::detail::refuse_unusable_layer_request(par);
        dravik::detail::refuse_missing_inputs(&par);
        dravik_IniMesh(&par, &msh);
        dravik_ReadMesh(&par, &msh, 0, nullptr);
        dravik::detail::refuse_unknown_layer_surfaces(par, msh);
        dravik::detail::refuse_idle_options(par, msh);
        dravik::detail::check_outputs(par);
        dravik::detail::build_background(par, msh, bak, oct);
        std::fflush(stdout);
        if (par.InpNam == nullptr) {
          set_name(par.InpNam, par.CadNam);
          if (par.OutNam == nullptr) set_name(par.OutNam, par.CadNam);
        }
        // A record filled by hand may name an input only: the parser's default output name.
        if (par.OutNam == nullptr) {
          char* out = static_cast<char*>(std::malloc(std::strlen(par.InpNam) + 3));
          dravik_checkAlloc("file name", out);
          std::sprintf(out, "%s.o", par.InpNam);
          par.OutNam = out;
        }
        dravik::detail::run_kernel(par, msh, bak, oct);
        dravik_iopost(par.OutNam, par.ItpNam, &msh);
        dravik::detail::end_if_short_of_room(par.OutNam);
      },
      release);
  release();
}

void dravik::detail::run_on_arrays(DravikParser par, DravikMesh* msh, ArrayRunMarks* marks) {
  DravikBackMesh bak;
  DravikOctree oct;
  std::memset(static_cast<void*>(&bak), 0, sizeof bak);
  std::memset(static_cast<void*>(&oct), 0, sizeof oct);
  // The default names are the run's own; the caller's strings are never released here.
  char* inp = nullptr;
  char* out = nullptr;
  auto release = [&] {
    release_background(bak, oct);
    std::free(inp);
    std::free(out);
  };
  dravik::run_entry(
      [&] {
        dravik::detail::refuse_option_record(par);
        dravik::detail::warn_serial_record(par);
        dravik::detail::refuse_unfilled_record(msh);
        refuse_unusable_field_ratios(*msh);
        dravik::detail::refuse_unread_array_files(par, *msh);
        dravik::detail::refuse_unbuilt_modes(par);
        dravik::detail::refuse_unusable_layer_request(par);
        dravik::detail::refuse_unknown_layer_surfaces(par, *msh);
        dravik::detail::refuse_idle_options(par, *msh);
        // Fields the metric is made from need their norm and target, as a -sol file does.
        if (msh->iopt != nullptr && msh->iopt[DRAVIK_IOPT_METRIC_FROM_FIELDS - 1] > 0)
          dravik::detail::error_target_rule(&par);
        // A record filled through the handles has no surface table: the walls go in now.
        if (par.NbrBlSurf > 0) dravik::detail::mark_layer_surfaces(par, *msh);
        dravik::detail::layered_mesh_stays_in_memory();
        dravik::detail::refuse_generation_without_files(par);
        // The caller may have changed the mesh or its metric since the input: the same door.
        if (msh->coord != nullptr)
          dravik::detail::refuse_unusable_coordinates(&msh->coord[0][0], msh->npoin, nullptr);
        dravik::detail::refuse_unusable_tetrahedra(msh);
        dravik::detail::refuse_folded_record(msh);
        dravik::detail::refuse_unusable_metric(msh, 1, msh->npoin);
        if (marks != nullptr) marks->changing = true;
        dravik::detail::build_background(par, *msh, bak, oct);
        std::fflush(stdout);
        if (par.InpNam == nullptr) set_name(inp, "tmp"), par.InpNam = inp;
        if (par.OutNam == nullptr) set_name(out, "tmp.o"), par.OutNam = out;
        // A record filled before these options were known (a handle set up with its own)
        // takes them now, as the file road's input does; slots they leave alone keep theirs.
        dravik_Parser2Opt(&par, msh, msh->nopt, msh->iopt, msh->dopt);
        dravik::detail::run_kernel(par, *msh, bak, oct);
        if (marks != nullptr) marks->whole = true;
        dravik::detail::end_if_short_of_room(nullptr);
      },
      release);
  release();
}

extern "C" void dravik_runarray(DravikParser par, DravikMesh* msh) {
  if (dravik::detail::nested_entry("dravik_runarray")) dravik::detail::jump_from_nested_entry();
  dravik::detail::run_on_arrays(par, msh);
}
