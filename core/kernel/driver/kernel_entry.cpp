#include "core/kernel/driver/kernel_entry.h"

#include <cstdio>
#include <string>

#include "core/foundation/exit.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/missing_routine.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/driver/driver_detail.h"
#include "core/kernel/driver/entry_records.h"
#include "core/kernel/generation/meshers/front_mesh.h"
#include "core/kernel/generation/meshers/volume_generation.h"
#include "core/kernel/layers/layer_body/forced_layers.h"
#include "core/kernel/metric/background_metric/background_metric.h"
#include "core/kernel/metric/estimate/hessian_recovery.h"
#include "core/kernel/metric/surface_metric/surface_metric_driver.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/intersection.h"
#include "core/mesh/mesh_record.h"
#include "core/mesh/references.h"

namespace {

constexpr const char* kCaller = "KR_MAIN";

// Column ip of met by its intersection with column ip of metsurf, in place: a failed
// intersection leaves the column as it was.
void intersect_into(double* met, const double* metsurf, int ip) {
  int iinc = 0;
  intermet3(met + 6 * (ip - 1), metsurf + 6 * (ip - 1), met + 6 * (ip - 1), &iinc);
}

// The volume modes fill or thin a tetrahedral mesh; given a surface alone they would hand it
// back without a volume, as if adapted.
void refuse_volume_modes_without_tetrahedra(const int* iopt, int nelem) {
  if (nelem > 0) return;
  const int cart = iopt[DRAVIK_IOPT_CARTESIAN - 1], empty = iopt[DRAVIK_IOPT_EMPTY_MESH - 1];
  const char* mode = empty == 1  ? "-empty"
                     : cart == 1 ? "-cart3d-only"
                     : cart == 2 ? "-cart3d"
                     : cart == 3 ? "-frontal"
                                 : nullptr;
  if (mode == nullptr) return;
  dravik::detail::flush_stdout();
  std::fprintf(stderr,
               "  ## ERROR: DRAVIK: %s WORKS ON THE TETRAHEDRA OF A VOLUME MESH: THE INPUT HAS "
               "NONE \n",
               mode);
  dravik::raise_exit(DRAVIK_EXIT_USAGE);
}

// The surface and line tables of the record sized again for the mesh a front generator left
// (its regions as surfaces, the front's lines), tagged as the options say, and the run's view
// moved onto them: a table the input sized for no surface would be read past its end.
void retable_generated_surfaces(dravik::detail::MeshView& v, dravik::detail::LinesSurfaces& lines,
                                int64_t* ipar, int nsurf0) {
  DravikMesh* msh = dravik_zor2Mesh(v.opt.izor);
  if (msh == nullptr || ipar == nullptr) return;
  *lines.nsurf = nsurf0;
  kro_updateadapsurf(reinterpret_cast<DravikParser*>(ipar), msh, 0, 0);
  lines.tagsrf = msh->tagsrf + 1;
  v.layer.blref = msh->blref + 1;
  lines.fxsurf = msh->fxsurf + 1;
  lines.taglin = msh->taglin + 1;
  v.lines = lines;
}

// The surface pass places every new point of the generated plane on its background surface
// and takes the point's normal from there. The run entries mesh a front before they copy the
// background from it; a caller that leaves the meshing to this entry has a background of
// lines only, on which not one point could be placed: the front's own triangles would be
// handed back as if adapted.
void refuse_plane_without_surface(int iback, int nfacb) {
  if (iback == 1 && nfacb > 0) return;
  dravik::detail::flush_stdout();
  std::fprintf(stderr,
               "  ## ERROR: DRAVIK: -gen2d MESHED THE FRONT, BUT THE SURFACE PASS HAS NO "
               "BACKGROUND TRIANGLE TO PLACE ITS POINTS ON: NO ADAPTED MESH IS PRODUCED \n");
  dravik::raise_exit(DRAVIK_EXIT_ERROR);
}

}  // namespace

namespace dravik::detail {

void kernel_entry(MeshView& view, LinesSurfaces& lines_in, BackgroundMesh& bkm,
                  const RunArguments& run) {
  // The option block by its 1-based slot names.
  auto io = [&view](int k) -> int& { return view.opt.iopt[k - 1]; };
  dravik::run_entry([&] {
    dravik::detail::flush_stdout();
    auto mettmp = dravik::detail::zeroed_work<double>(
        static_cast<long long>(view.metric.nnmet) * view.mesh.mpoin, "METTMP");
    auto bfabo = dravik::detail::zeroed_work<int>(
        static_cast<long long>(view.mesh.nnode) * view.mesh.mface, "BFABO");
    auto fsubo = dravik::detail::zeroed_work<int>(
        static_cast<long long>(view.mesh.nnode) * view.mesh.mface, "FSUBO");
    auto fabom = dravik::detail::zeroed_work<double>(
        static_cast<long long>(view.metric.nnmet) * view.mesh.mface, "FABOM");
    auto facwp = dravik::detail::zeroed_work<int>(view.mesh.mpoin, "FACWP");
    int nfabo = 0, iblmet = 0;

    // The run's view, with the work above.
    MeshView v = view;
    // The roads that write the tables (the generator's surfaces, the layer's domains) take
    // them beside the view, which reads them.
    LinesSurfaces lines = lines_in;
    v.metric.mettmp = mettmp.get(), v.metric.iblmet = &iblmet, v.work.facwp = facwp.get();
    v.layer.nfabo = &nfabo, v.layer.bfabo = bfabo.get(), v.layer.fsubo = fsubo.get();

    refuse_volume_modes_without_tetrahedra(v.opt.iopt, *v.mesh.nelem);
    const int stop = io(DRAVIK_IOPT_BACKUP);
    if (run.imod == 2) {
      io(DRAVIK_IOPT_METRIC_FROM_FIELDS) = 0;
      io(DRAVIK_IOPT_BL_KIND) = 3;
    }
    if (mpp_info.nproc == 0) mpp_info.nproc = 1;
    if (mpp_info.nprol == 0) mpp_info.nprol = 1;

    dravik::detail::initialise_mesh(v.mesh, v.bnd, v.bnd.bconi, v.stamps);
    if (stop >= 1) return;

    switch (io(DRAVIK_IOPT_PREPROCESSING)) {
      case 1:
      case 2:
        dravik::detail::preprocess_background(v, lines, fabom.get());
        return;
      case 3: {
        int ierro = 0;
        dravik::detail::interpolate_background_metric(v, &ierro);
        return;
      }
      case 4:
        // Ends the run: the forced layer reports its admissible moves and hands back no mesh.
        dravik::detail::force_layers(v.opt, v.mesh, v.bnd, lines, v.stamps, v.metric, v.meas,
                                     v.edges, v.work, v.layer, v.sol, fabom.get());
        return;
      default:
        break;
    }

    const int verb = io(DRAVIK_IOPT_VERBOSITY);
    auto dump_mesh = [&](const char* name, bool with_lpoib) {
      dravik::detail::dump_mesh(v, name, with_lpoib);
    };
    if (verb >= 3) {
      dravik::detail::flush_stdout();
      if (*v.sol.netot > 0)
        dravik::detail::dump_solution("main.in.solb", &v.mesh.ndimn, v.sol.netot, v.mesh.npoin,
                                      v.sol.unkno);
      int one = 1;
      dravik::detail::dump_solution("field.solb", &v.mesh.ndimn, &one, v.mesh.npoin, v.sol.field);
      dump_mesh("main.in.meshb", false);
      dump_mesh("debug.cdl.meshb", true);
    }

    int ntag = 0;
    const bool second_order = run.road == EntryRoad::kSecondOrder;
    // Hessians a solution file gave are what the estimate reads from hessf: the surface metric
    // goes beside them, not over them.
    decltype(mettmp) given_hessians(nullptr, &std::free);
    if (io(DRAVIK_IOPT_HESSIAN_METHOD) == KRO_HESS_GIVEN)
      given_hessians = dravik::detail::zeroed_work<double>(
          static_cast<long long>(v.metric.nnmet) * v.mesh.mpoin, "SRFMET");
    double* const metsurf = given_hessians ? given_hessians.get() : v.metric.hessf;
    if (second_order) report_line(" this routine ");
    dravik::detail::surface_metric(
        v.opt, run.ipar, v.mesh, v.bnd, v.lines, v.stamps,
        {.nnmet = v.metric.nnmet, .met = metsurf}, fabom.get(), v.edges, &ntag,
        second_order && run.nnop2 > 0 ? SurfaceMetricRoad::kCurved : SurfaceMetricRoad::kGraded);
    if (second_order) report_line(" end this routine ");
    if (ntag > 0) {
      for (int ib = 0; ib < *v.mesh.nboun; ++ib)
        intersect_into(v.metric.metsrf, metsurf, v.bnd.bconi[6 * ib]);
      int doit = 0;
      kr_getpropasrfmet(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &doit);
      if (doit == 1)
        for (int ip = 1; ip <= *v.mesh.npoin; ++ip) intersect_into(v.metric.met, metsurf, ip);
    }
    given_hessians.reset();
    if (verb >= 3) {
      dravik::detail::flush_stdout();
      dump_mesh("surf.meshb", false);
      dravik::detail::dump_metric("surf.solb", &v.mesh.ndimn, v.mesh.npoin, v.metric.metsrf);
    }
    if (io(DRAVIK_IOPT_GENERATE_VOLUME) == 1) {
      // The generator has no boundary recovery: its box meshes go beside the output, and the
      // run ends without a mesh under the output name.
      const std::string output =
          run.outnam != nullptr ? std::string(run.outnam, static_cast<size_t>(run.outnam_len)) : "";
      dravik::detail::generate_volume(v, output.empty() ? nullptr : output.c_str());
      dravik::detail::flush_stdout();
      std::fprintf(stderr,
                   "  ## ERROR: DRAVIK: -gen3d WROTE THE GENERATOR MESHES BESIDE %s: NO ADAPTED "
                   "MESH IS PRODUCED \n",
                   output.c_str());
      dravik::raise_exit(DRAVIK_EXIT_ERROR);
    }
    if (io(DRAVIK_IOPT_GENERATE_VOLUME) == 2) {
      int ierro = 0, imem = 0;
      // The generator names one surface per kept region, beyond the tables the input sized.
      const int nsurf0 = *lines.nsurf;
      dravik::detail::mesh_front(v.opt, v.mesh, v.bnd, lines, v.stamps, v.metric, v.meas, v.edges,
                                 *v.back, *v.bkm, &ierro, &imem);
      // A front that could not be meshed is no mesh to adapt.
      if (imem != 0) dravik::raise_exit(DRAVIK_EXIT_MEMORY);
      if (ierro == 4) dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
      if (ierro != 0) dravik::raise_exit(DRAVIK_EXIT_ERROR);
      refuse_plane_without_surface(*v.back->iback, *v.back->nfacb);
      retable_generated_surfaces(v, lines, run.ipar, nsurf0);
    }

    // The second-order loop counts the nodes of a face as the background's high-order tables do.
    LoopRoad road;
    // The twin loop may set the node count; this entry hands it back nowhere.
    int nnodh = *v.back->nnodh;
    if (second_order)
      road = {.kind = LoopRoad::kSecondOrder, .nnop2 = *v.back->nnodh, .bfap2 = run.bfaho};
    else if (run.road == EntryRoad::kMainWithLocalWorkLoop)
      road = {.kind = LoopRoad::kLocalWork, .nnodh = &nnodh};
    dravik::detail::adaptation_loop(v, lines, bkm, run.inpnam, static_cast<int>(run.inpnam_len),
                                    road, run.outnam, static_cast<int>(run.outnam_len));
    dravik::detail::flush_stdout();
  });
}

}  // namespace dravik::detail

extern "C" void kr_main(
    int64_t* izor, int64_t* ipar, int* imod, int* isrf, const char* inpnam, const char* outnam,
    int* ndimn, int* nnode, int* nconi, int* nconr, int* nopt, int* iopt, double* dopt, int* mpoin,
    int* melem, int* mface, int* mboun, int* medge, int* npoin, int* nelem, int* nface, int* nboun,
    double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu, double* rface,
    int* bconi, double* bconr, int* base, int* lpoib, int* lpoin, int* mark, int* pmark, int* lelem,
    int* lface, int* colpoi, int* coltet, int* npoli, int* nstol, int* nline, int* nstos,
    int* nsurf, int* llin1, int* llin2, int* lsur1, int* lsur2, int* bsurf, int* tagsrf, int* blref,
    int* fxsurf, int* taglin, int* mdomn, int* ndomn, int* tagvol, int* nuref, int* luref,
    double* ruref, int* nhrbx, int* lhrbx, double* chrbx, int* ntype, int* neqns, int* netot,
    int* nttur, double* unkno, double* untur, double* field, double* dispw, int* nnmet,
    double* gradf, double* usrmet1, double* usrmet2, double* usrmet3, int* mesup, int* mfsup,
    int* esup1, int* fsup1, int* esup2, double* velem, double* vele1, double* helem, double* aface,
    double* qface, int* nedge, int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ledg3,
    double* vedge, double* vedg1, double* vpoin, double* vpoi1, int* iback, int* npoib, int* nboub,
    int* nfacb, int* nedgb, int* np2ed, double* coorb, double* metbb, int* bfacb, int* lfasb,
    int* fsufb, double* rfacb, int* inpoeb, int* ledgb, int* hp2ed, int* lp2ed, int* lpobb,
    int* bboni, double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb, int* fbasb,
    int* nnodh, int* nnoeh, int* inpohb, int* bhacb, int* npoci, int* npocr, int* nocta, int* locta,
    double* rocta, double* comin, double* cosca, double* ocbox, int* npobk, int* nbobk, int* nelbk,
    int* nfabk, double* coobk, int* lpbbk, int* bcibk, double* bcrbk, double* metbk, int* gerbk,
    int* intbk, int* esubk, int* bfabk, int* fsubk, int* lfabk, double* rfabk, int* marbk,
    int* tmrbk, int* fmrbk, double* dirbk, int64_t inpnam_len, int64_t outnam_len) {
  (void)isrf;
  (void)nedge;
  dravik::detail::MainRecords r(
      izor, ipar, imod, inpnam, outnam, ndimn, nnode, nconi, nconr, nopt, iopt, dopt, mpoin, melem,
      mface, mboun, medge, npoin, nelem, nface, nboun, coord, intmat, esuel, bface, fsufa, lfasu,
      rface, bconi, bconr, base, lpoib, lpoin, mark, pmark, lelem, lface, colpoi, coltet, npoli,
      nstol, nline, nstos, nsurf, llin1, llin2, lsur1, lsur2, bsurf, tagsrf, blref, fxsurf, taglin,
      mdomn, ndomn, tagvol, nuref, luref, ruref, nhrbx, lhrbx, chrbx, ntype, neqns, netot, nttur,
      unkno, untur, field, dispw, nnmet, gradf, usrmet1, usrmet2, usrmet3, mesup, mfsup, esup1,
      fsup1, esup2, velem, vele1, helem, aface, qface, inpoed, ledge, ledg1, ledg2, ledg3, vedge,
      vedg1, vpoin, vpoi1, iback, npoib, nboub, nfacb, nedgb, np2ed, coorb, metbb, bfacb, lfasb,
      fsufb, rfacb, inpoeb, ledgb, hp2ed, lp2ed, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb,
      fbasb, nnodh, nnoeh, inpohb, bhacb, npoci, npocr, nocta, locta, rocta, comin, cosca, ocbox,
      npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk, bcrbk, metbk, gerbk, intbk, esubk, bfabk,
      fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk, dirbk, inpnam_len, outnam_len);
  dravik::detail::kernel_entry(r.view, r.lines, r.bkm, r.run);
}
