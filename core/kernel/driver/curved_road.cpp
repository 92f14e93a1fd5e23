#include "core/kernel/driver/curved_road.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/foundation/dump_names.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/io/high_order_writers.h"
#include "core/io/solution_writers.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/curved/curved_adaptation/curved_adaptation_detail.h"
#include "core/kernel/curved/curved_surface/curved_surface.h"
#include "core/kernel/driver/driver_detail.h"
#include "core/kernel/services/meshdb/compaction.h"
#include "core/kernel/services/meshdb/compaction_view.h"
#include "core/kernel/services/report/curved_reports.h"
#include "core/kernel/services/report/length_report.h"
#include "core/mesh/mesh_record.h"

namespace dravik::detail {

void refuse_off_the_curved_road(const MeshView& v) {
  using ffmt::List;
  auto io = [&](int k) -> int& { return v.opt.iopt[k - 1]; };
  // The curved road has no global surface method: its passes would meet stale nodes.
  if (io(DRAVIK_IOPT_SURFACE_METHOD) != 0) {
    (List() << "  ## ERROR: KR_LPADAP: THE CURVED ROAD (-pk) HAS NO GLOBAL SURFACE METHOD (-snew) ")
        .write();
    raise_exit(DRAVIK_EXIT_USAGE);
  }
  // Its operators work in the plane z = 0 on triangles alone, and nothing else curves
  // tetrahedra.
  if (*v.mesh.nelem != 0) {
    (List()
     << "  ## ERROR: KR_LPADAP: THE CURVED ROAD (-pk) ADAPTS PLANE TRIANGLES; THE INPUT "
        "HAS TETRAHEDRA: NO ROAD CURVES A VOLUME MESH, WITH OR WITHOUT ITS CAD MODEL (-cad) ")
        .write();
    raise_exit(DRAVIK_EXIT_USAGE);
  }
  bool plane = true;
  for (int p = 0; p < *v.mesh.npoin && plane; ++p) plane = v.mesh.coord[3 * p + 2] == 0;
  if (!plane) {
    (List() << "  ## ERROR: KR_LPADAP: THE CURVED ROAD (-pk) ADAPTS TRIANGLES OF THE PLANE Z = 0 "
               "WITHOUT TETRAHEDRA ")
        .write();
    raise_exit(DRAVIK_EXIT_USAGE);
  }
}

namespace {

// A curved mesh with more than this share of its edges under half or over twice the size its
// metric asks did not reach the sizes it was asked: a sound run leaves next to none.
constexpr double kOffShare = 0.1;

void warn_off_metric(const CurvedLengths& s) {
  // Rows of the length histogram: below 0.2, below 0.5, ..., from 2 to 5, above 5.
  const int shorter = s.length_rows[0] + s.length_rows[1];
  const int longer =
      s.length_rows[LengthReport::kRows - 2] + s.length_rows[LengthReport::kRows - 1];
  if (s.nedg < 1 || shorter + longer <= kOffShare * s.nedg) return;
  flush_stdout();
  std::fprintf(stderr,
               "  ## WARNING: %d OF THE %d CURVED EDGES ARE SHORTER THAN 0.5 IN THEIR METRIC AND "
               "%d LONGER THAN 2: THE CURVED ROAD (-pk) DID NOT REACH THE SIZES ASKED THERE \n",
               shorter, s.nedg, longer);
}

}  // namespace

void curved_road(MeshView& v, const BackgroundMesh& bkm, const std::function<void()>& heights) {
  using ffmt::List;
  auto io = [&](int k) -> int& { return v.opt.iopt[k - 1]; };
  DravikMesh* msh = dravik_zor2Mesh(v.opt.izor);
  refuse_off_the_curved_road(v);
  const int iprt = 0;
  std::fill(v.stamps.pmark, v.stamps.pmark + v.mesh.mpoin, 0);
  std::fill(v.stamps.fmark, v.stamps.fmark + v.mesh.mface, 0);
  std::free(msh->bfaho);
  msh->bfaho = static_cast<int*>(std::calloc(3 * static_cast<size_t>(v.mesh.mface), sizeof(int)));
  if (msh->bfaho == nullptr) {
    (List() << "  ## ERROR: KR_LPADAP: NO MEMORY FOR THE MID-EDGE NODES ").write();
    raise_exit(DRAVIK_EXIT_MEMORY);
  }
  msh->nnodh = 3;
  const CurvedNodes c{.nnodh = 3, .bfaho = msh->bfaho};
  {
    const int mwrk1 = 10000;
    std::vector<int> iwrk1(mwrk1);
    int ierro = 0;
    c2d_inihonodes(&v.mesh.ndimn, &v.mesh.nnode, &c.nnodh, &v.mesh.mpoin, &v.mesh.mboun,
                   v.mesh.npoin, v.mesh.nboun, v.mesh.nface, &v.mesh.nconi, &v.mesh.nconr,
                   v.mesh.coord, v.metric.met, v.bnd.bface, c.bfaho, v.bnd.fsufa, v.bnd.bconi,
                   v.bnd.bconr, v.bnd.lpoib, v.stamps.fmark, v.stamps.mark, &mwrk1, iwrk1.data(),
                   &ierro);
    if (ierro != 0) {
      (List() << "  ## ERROR: KR_LPADAP: NO ROOM FOR THE MID-EDGE NODES " << ierro).write();
      raise_exit(DRAVIK_EXIT_MEMORY);
    }
  }
  auto report = [&] {
    report_curved_quality(io(DRAVIK_IOPT_QUALITY_CRITERION), v.opt.iopt, v.mesh, v.bnd, v.bnd.rface,
                          c.bfaho, c.nnodh, v.metric, v.meas);
  };

  report();
  int istra = 0, imem = 0;
  remesh_curved_surface(v, bkm, c, &istra, iprt, imem);
  dravik::detail::compact_curved_mesh(v.opt.izor, v.opt.iopt, v.mesh, v.bnd, v.stamps, v.metric,
                                      v.meas,
                                      {.lelem = v.stamps.tmark,
                                       .lface = v.stamps.fmark,
                                       .ledge = v.edges.ledge,
                                       .gerbk = bkm.gerbk},
                                      {.nnodh = c.nnodh, .bfaho = c.bfaho}, iprt);
  heights();
  istra = 2;
  remesh_curved_surface(v, bkm, c, &istra, iprt, imem);
  // The report of histlenedgp2, whose figures also judge the run.
  const CurvedLengths lengths = measure_curved_edges({.nnode = v.mesh.nnode,
                                                      .nnodh = c.nnodh,
                                                      .nface = *v.mesh.nface,
                                                      .npoin = *v.mesh.npoin,
                                                      .bface = v.bnd.bface,
                                                      .bfaho = c.bfaho,
                                                      .fsufa = v.bnd.fsufa,
                                                      .coord = v.mesh.coord,
                                                      .met = v.metric.met},
                                                     v.stamps.fmark, v.stamps.mark,
                                                     {.npobk = *bkm.npobk,
                                                      .nfabk = *bkm.nfabk,
                                                      .bfabk = bkm.bfabk,
                                                      .lfabk = bkm.lfabk,
                                                      .fsubk = bkm.fsubk,
                                                      .marbk = bkm.marbk,
                                                      .fmrbk = bkm.fmrbk,
                                                      .coobk = bkm.coobk,
                                                      .metbk = bkm.metbk});
  print_curved_lengths(lengths);
  const int isurf = io(DRAVIK_IOPT_ADAPT_SURFACE);
  if (isurf >= 1 || isurf == -7) warn_off_metric(lengths);
  if (io(DRAVIK_IOPT_VERBOSITY) >= 3) {
    // The curved mesh as the loop leaves it, with its line edges: a dump asked for.
    const int cap = 3 * *v.mesh.nface + 1, nnoli = 4, nnoeh = 1, dim = 2, deg = 2;
    std::vector<int> bline(4 * static_cast<size_t>(cap)), bliho(cap);
    int nline = 0, ierro = 0;
    aux_rebuildedgesho(&v.mesh.nnode, &c.nnodh, &nnoli, &nnoeh, v.mesh.nface, v.bnd.bface, c.bfaho,
                       v.bnd.fsufa, &cap, &nline, bline.data(), bliho.data(), &ierro);
    std::vector<int> ledge(std::max(nline, 1));
    line_references(dravik_zor2Hash3Table(v.opt.izor), nline, bline.data(), ledge.data());
    if (const std::string dump = dravik::detail::dump_name("cunit.meshb"); !dump.empty())
      zmfwrtmshho(dump.c_str(), &dim, &deg, v.mesh.npoin, &nline, v.mesh.nface, v.mesh.coord,
                  bline.data(), bliho.data(), ledge.data(), v.bnd.bface, c.bfaho, v.bnd.lfasu,
                  static_cast<int>(dump.size()));
    if (const std::string dump = dravik::detail::dump_name("cunit.solb"); !dump.empty())
      zmfwrtmet(dump.c_str(), &dim, v.mesh.npoin, v.metric.met, static_cast<int>(dump.size()));
  }
}

}  // namespace dravik::detail
