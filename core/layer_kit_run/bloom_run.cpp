// The kit-driven boundary-layer run: options, mesh and background, the layers, the adaptation
// of the volume, the kit's merge and the hybrid mesh written.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "core/dumps/volume_dumps.h"
#include "core/foundation/exit.h"
#include "core/input/mesh_input.h"
#include "core/input/mesh_input_steps.h"
#include "core/input/option_ranges.h"
#include "core/input/output_checks.h"
#include "core/io/mesh_writers.h"
#include "core/io/writer_frame.h"
#include "core/kernel/layers/normal_links/layer_arrays.h"
#include "core/kernel/services/search/background_octrees.h"
#include "core/kit_layer/layer_kit.h"
#include "core/layer_kit_run/kit_run.h"
#include "core/mesh/mesh_sizing.h"
#include "core/mesh/references.h"
#include "core/run/idle_options.h"
#include "core/run/library_drivers.h"
#include "core/run/run_entries.h"

namespace {

using dravik::detail::flat;

// Diagnostic meshes of the run are written only at this verbosity and above.
constexpr int kDumpVerbosity = 3;

int name_length(const char* name) { return static_cast<int>(strlen(name)); }

// The growth and the layer count the kit is handed, from the record or the data file, or the
// defaults where neither gives one. The record's "not given" (-1, 0) was taken by the merge,
// so what is left here was given: a file's 0, -1 or NaN would reach the kit, which reads them
// as its own default, and a count is bounded as the layer road bounds it, since the kit's
// layer history is sized by it.
void refuse_kit_growth(KroBlmOptions& o) {
  if (!dravik::detail::option_value_accepted("-bl-grow-factor", o.GroRat) ||
      !dravik::detail::option_value_accepted("-bl-max-layer", o.NbrLay))
    dravik::raise_exit(DRAVIK_EXIT_USAGE);
  if (o.NbrLay > dravik::layer::kMaxLayers) {
    fflush(stdout);
    fprintf(stderr, "  ## WARNING: DRAVIK: %d BOUNDARY LAYERS ASKED, %d GROWN AT MOST \n", o.NbrLay,
            dravik::layer::kMaxLayers);
    o.NbrLay = dravik::layer::kMaxLayers;
  }
}

// A value of the data file that could not be read would leave its field at the default: the
// run would grow what the file did not ask for.
void refuse_unread_value(const dravik::detail::KitDataProblem& unread) {
  if (unread.keyword.empty()) return;
  fflush(stdout);
  fprintf(stderr, "\n  ## ERROR: DRAVIK: -bl-data FILE %s: THE VALUE OF %s CANNOT BE READ (%s) \n",
          unread.file.c_str(), unread.keyword.c_str(), unread.word.c_str());
  dravik::raise_exit(DRAVIK_EXIT_USAGE);
}

// Every run keeps the prisms, pyramids and hexahedra of its input as they are and merges them
// back into the mesh it writes; the kit's merge writes the tetrahedra it was handed alone.
void refuse_kept_elements(const DravikParser& par, const DravikMesh& msh) {
  if (msh.npohy < 1) return;
  fflush(stdout);
  fprintf(stderr,
          "  ## ERROR: DRAVIK: THE LAYER-KIT RUN (dravik_runbloom) WOULD DROP THE %d PRISMS, %d "
          "PYRAMIDS AND %d HEXAHEDRA OF %s: IT GROWS LAYERS IN A MESH OF TETRAHEDRA ALONE \n",
          msh.nepri, msh.nepyr, msh.nehex, par.InpNam != nullptr ? par.InpNam : "THE INPUT");
  dravik::raise_exit(DRAVIK_EXIT_USAGE);
}

// The arrays of the exchange record, as one list (the kit may hand others in their place).
std::vector<void*> exchange_arrays(const KroBloom& k) {
  return {k.ibcibf, k.TfrRef, k.iqibf, k.Tfr,       k.Qfr,       k.TetRef, k.Tet,
          k.Pyr,    k.Pri,    k.Hex,   k.VfrBlmSiz, k.VfrBlmDel, k.Crd,    k.CrdNew};
}

void write_mesh_with_flags(const char* name, DravikMesh& m, int nelem, const int* refs) {
  const int len = name_length(name);
  zmfwrtmshgeo(&m.imsh, name, &m.ndimn, &m.npoin, &nelem, &m.nface, flat(m.coord), flat(m.intmat),
               flat(m.esuel), flat(m.bface), flat(m.fsufa), refs, &m.nboun, flat(m.bconi),
               flat(m.bconr), len);
}

// Per element, one above its user reference (the hybrid writer's colour): n entries.
std::vector<int> written_references(const DravikMesh& m, const int* colours, int n) {
  std::vector<int> refs(static_cast<size_t>(std::max(n, 0)) + 1, 1);
  for (int e = 0; e < n && colours != nullptr; ++e)
    refs[e] = dravik::detail::user_domain(m, colours[e]) + 1;
  return refs;
}

struct BloomRun {
  DravikParser& par;
  DravikMesh msh;
  DravikBackMesh bak;
  DravikOctree oct;
  KroBlmOptions opt;
  KroBloom kroblm;
  double* met = nullptr;
  std::vector<const void*> kit_owned;
  dravik::detail::WallColumns columns;

  explicit BloomRun(DravikParser& p) : par(p) {
    memset(static_cast<void*>(&msh), 0, sizeof msh);
    memset(static_cast<void*>(&bak), 0, sizeof bak);
    memset(static_cast<void*>(&oct), 0, sizeof oct);
    memset(static_cast<void*>(&kroblm), 0, sizeof kroblm);
    dravik_allockroblmoptions(&opt);
  }

  // Everything the run holds, on a normal end and on an exit alike; safe twice.
  void release() {
    bloom3_cleanup();
    dravik::detail::free_kit_exchange(&kroblm, kit_owned.data(),
                                      static_cast<int>(kit_owned.size()));
    // The exit jumps over this frame: the list's storage goes now.
    std::vector<const void*>().swap(kit_owned);
    columns = {};
    // The file's lists that the option record did not take are the options record's.
    if (opt.BLRef != par.BlSurfId) free(opt.BLRef);
    if (opt.BLsRef != par.BlSymId) free(opt.BLsRef);
    opt.BLRef = opt.BLsRef = nullptr;
    opt.NbrBLRef = opt.NbrBLsRef = 0;
    dravik_freeBloomOptions(&opt);
    dravik_FreeBackMsh(&bak);
    dravik_FreeOctree(&oct);
    dravik_FreeMesh(&msh);
    dravik_FreeParser(&par);
  }

  void merge() {
    KroBloom& k = kroblm;
    if (bloom3_update_mesh_data(k.nface, msh.nequa, k.nelem, 0, 0, 0, k.npoin, 1, k.ibcibf,
                                k.TfrRef, k.iqibf, k.Tfr, k.Qfr, k.TetRef, k.Tet, k.Pyr, k.Pri,
                                k.Hex, k.VfrBlmSiz, k.VfrBlmDel, k.Crd, k.CrdNew, met) != 0)
      fprintf(stderr, "\n  ## ERROR: The mesh is not correctly set by Bloom3\n");
    bloom3_merge_bl();
    const std::vector<void*> before = exchange_arrays(k);
    int p_order = 1;
    // The record's boundary count stays that of its boundary records (bconi), which the merge
    // does not extend.
    int nnodeb = 0;
    bloom3_get_mesh_data(&k.nface, &msh.nequa, &nnodeb, &k.nelem, &msh.nepyr, &msh.nepri,
                         &msh.nehex, &k.npoin, &p_order, &k.ibcibf, &k.TfrRef, &k.iqibf, &k.Tfr,
                         &k.Qfr, &k.TetRef, &k.Tet, &k.Pyr, &k.Pri, &k.Hex, &k.VfrBlmSiz,
                         &k.VfrBlmDel, &k.Crd, &k.CrdNew, &met);
    // Arrays the kit replaced are the record's to free now; their replacements are the kit's.
    const std::vector<void*> after = exchange_arrays(k);
    for (void* p : before)
      if (p && std::find(after.begin(), after.end(), p) == after.end()) free(p);
    for (void* p : after)
      if (p && std::find(before.begin(), before.end(), p) == before.end()) kit_owned.push_back(p);
  }

  void run() {
    // Step order matters: the kit's parameters exist before any mesh.
    dravik::detail::KitDataProblem unread;
    dravik::detail::parse_kit_data_file(par.BLDataFileName, &opt, &unread);
    refuse_unread_value(unread);
    dravik_setkroblmoptions(&par, &opt);
    // A record filled by hand, or a data file, skipped the parser's range checks: the kit
    // would grow layers of flat tetrahedra from a spacing of 0 or NaN.
    dravik::detail::refuse_option_record(par);
    if (opt.SizIni != 0.0 &&
        !dravik::detail::option_value_accepted("-bl-initial-spacing", opt.SizIni))
      dravik::raise_exit(DRAVIK_EXIT_USAGE);
    refuse_kit_growth(opt);
    dravik_setbloomparameters(&opt);
    // The run is a layer request: it needs walls, and walls the mesh has. The reader drops
    // the ids past the mesh's surfaces, so the lists are put back for the refusal to name them.
    dravik::detail::refuse_unusable_layer_request(par, true);
    dravik::detail::refuse_kept_domains(par, "THE LAYER-KIT RUN (dravik_runbloom)");
    const std::vector<int> walls(par.BlSurfId, par.BlSurfId + std::max(par.NbrBlSurf, 0));
    const std::vector<int> sides(par.BlSymId, par.BlSymId + std::max(par.NbrBlSym, 0));

    dravik_IniMesh(&par, &msh);
    dravik_ReadMesh(&par, &msh, 0, nullptr);
    refuse_kept_elements(par, msh);
    std::copy(walls.begin(), walls.end(), par.BlSurfId);
    std::copy(sides.begin(), sides.end(), par.BlSymId);
    par.NbrBlSurf = static_cast<int>(walls.size());
    par.NbrBlSym = static_cast<int>(sides.size());
    dravik::detail::refuse_unknown_layer_surfaces(par, msh);
    dravik::detail::check_outputs(par);
    dravik::detail::build_background(par, msh, bak, oct);
    dravik_iniBakVol(&par, &msh, nullptr);
    dravik_setBakVol(&par, &msh, nullptr);

    dravik_iniKroBlm(&kroblm, &msh);
    kroblm.KroBlmOpt = &opt;
    fflush(stdout);
    dravik_setBLSurf(msh.nsurf, &par, &opt);
    dravik_setarraysforbloom(0, &kroblm, &opt, &msh);

    KroBloom& k = kroblm;
    if (bloom3_set_mesh_data(k.nface, msh.nequa, k.nelem, 0, 0, 0, msh.npoin, 1, &k.ibcibf,
                             k.TfrRef, k.iqibf, k.Tfr, k.Qfr, k.TetRef, k.Tet, k.Pyr, k.Pri, k.Hex,
                             &k.VfrBlmSiz, &k.VfrBlmDel, k.Crd, &k.CrdNew, met) != 0)
      fprintf(stderr, "\n  ## ERROR: The mesh is not correctly set by Bloom3\n");
    printf("\n --- Bloom3 checking the input mesh\n");
    if (bloom3_check_bsurf() != 0)
      fprintf(stderr, "\n  ## ERROR: The surface is not admissible for Bloom3\n");
    printf("\n --- Boundary layer mesh generation\n\n");
    if (par.Verbose >= kDumpVerbosity)
      write_mesh_with_flags("input_debug.meshb", msh, msh.nelem, k.ibcibf + 1);

    dravik::detail::grow_kit_layers(&par, &msh, &bak, &opt, &kroblm, &columns);

    // The walls are kept out of the adaptation.
    free(par.KeepSurfId);
    par.KeepSurfId = nullptr;
    par.NbrKeepSurf = 0;
    if (par.NbrBlSurf > 0 && par.BlSurfId) {
      par.KeepSurfId = static_cast<int*>(malloc(sizeof(int) * static_cast<size_t>(par.NbrBlSurf)));
      dravik_checkAlloc("KeepSurfId", par.KeepSurfId);
      memcpy(par.KeepSurfId, par.BlSurfId, sizeof(int) * static_cast<size_t>(par.NbrBlSurf));
      par.NbrKeepSurf = par.NbrBlSurf;
    }
    kro_updateadapsurf(&par, &msh, msh.nsurf, msh.nline);
    kro_adap(&par, &msh, &bak);
    printf(" kro mesh vertices : %d  boundary %d triangles : %d  tets : %d \n", msh.npoin,
           msh.nboun, msh.nface, msh.nelem);

    dravik_setarraysforbloom(1, &kroblm, &opt, &msh);
    if (par.Verbose >= kDumpVerbosity) {
      const char* name = "final_debug.meshb";
      int ndimn = 3;
      zmfwrtmsh63(name, &ndimn, &k.npoin, &k.nelem, &k.nface, flat(k.Crd + 1), flat(k.Tet + 1),
                  k.TetRef + 1, flat(k.Tfr + 1), k.TfrRef + 1, name_length(name));
      write_mesh_with_flags("final_debug_zor.meshb", msh, k.nelem, msh.lfasu);
    }

    const int npoin = k.npoin;
    merge();
    dravik_updateDravikMeshfromKroBlm(&kroblm, &msh);
    dravik::detail::carry_ridges_to_columns(columns, npoin, kroblm, msh);

    // The elements carry the run's domain colours; the writer takes each reference one up.
    const std::vector<int> tet = written_references(msh, msh.coltet, msh.nelem);
    const std::vector<int> pyr = written_references(msh, msh.colpyr, msh.nepyr);
    const std::vector<int> pri = written_references(msh, msh.colpri, msh.nepri);
    const std::vector<int> hex = written_references(msh, msh.colhex, msh.nehex);
    const int written =
        zmfwrtmshgeobloom(&msh.imsh, par.OutNam, &msh.ndimn, &msh.npoin, &msh.nelem, &msh.nepyr,
                          &msh.nepri, &msh.nehex, &msh.nface, &msh.nequa, flat(msh.coord),
                          msh.colpoi, flat(msh.intmat), tet.data(), flat(msh.pyrel), pyr.data(),
                          flat(msh.priel), pri.data(), flat(msh.hexel), hex.data(), flat(msh.bface),
                          msh.lfasu, flat(msh.quael), msh.colqua, name_length(par.OutNam));
    if (written != DRAVIK_WRITE_OK) dravik::raise_write_failure(par.OutNam);
    dravik_printBLHistoryHistogramm(opt.NbrLay, &kroblm);
  }
};

}  // namespace

extern "C" {

void dravik_runbloom(DravikParser par) {
  if (dravik::detail::nested_entry("dravik_runbloom")) dravik::detail::jump_from_nested_entry();
  par.Bloom = 1;
  par.ipar = reinterpret_cast<int64_t>(&par);
  BloomRun run(par);
  if (par.InpNam == nullptr) {
    run.release();
    return;
  }
  dravik::run_entry([&] { run.run(); }, [&] { run.release(); });
  run.release();
}

void dravik_printBLHistoryHistogramm(int endLay, KroBloom* kroblm) {
  if (kroblm == nullptr) return;
  KroBloom& k = *kroblm;
  const int n = std::max(endLay, 0);
  if (n > 0 && k.LayNbvEnd && k.LayNbiEnd) {
    long long sv = 0, si = 0;
    for (int i = 1; i <= n; ++i) {
      sv += k.LayNbvEnd[i][0] + k.LayNbvEnd[i][1];
      si += k.LayNbiEnd[i][0] + k.LayNbiEnd[i][1];
    }
    // Vertices still growing after the last layer count as ended by the kit there.
    k.LayNbvEnd[n][1] += static_cast<int>(k.nblnodeb - sv);
    k.LayNbiEnd[n][1] += static_cast<int>(k.NBLiVer - si);
  }
  printf("  -- BL progression statistics. Total number of BL vertices %lld (%lld are imprinting)\n",
         static_cast<long long>(k.nblnodeb), static_cast<long long>(k.NBLiVer));
  printf(
      "                        # ver ended (= remesher + BL inserter)\t   # imprint/symmetry ver "
      "ended (= remesher + BL inserter)\n");
  for (int i = 1; i <= n && k.LayNbvEnd && k.LayNbiEnd; ++i) {
    const long long v0 = k.LayNbvEnd[i][0], v1 = k.LayNbvEnd[i][1];
    const long long i0 = k.LayNbiEnd[i][0], i1 = k.LayNbiEnd[i][1];
    const double pv = k.nblnodeb > 0 ? 100.0 * static_cast<double>(v0 + v1) / k.nblnodeb : 0.0;
    const double pi = k.NBLiVer > 0 ? 100.0 * static_cast<double>(i0 + i1) / k.NBLiVer : 0.0;
    printf(
        "     Layer %3d : %9lld =  %9lld + %9lld (%4.2f%%)\t\t%9lld =  %9lld + %9lld (%4.2f%%)\n",
        i, v0 + v1, v0, v1, pv, i0 + i1, i0, i1, pi);
  }
  printf("\n");
}

}  // extern "C"
