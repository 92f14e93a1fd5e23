#include "core/input/quality_entries.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/foundation/exit.h"
#include "core/input/mesh_input_steps.h"
#include "core/io/solution_writers.h"
#include "core/io/writer_frame.h"
#include "core/kernel/metric/background_metric/background_metric.h"
#include "core/kernel/services/report/length_histograms.h"
#include "core/kernel/services/report/quality_histograms.h"
#include "core/kernel/services/report/quality_report.h"
#include "core/kernel/services/report/surface_histograms.h"
#include "core/mesh/mesh_sizing.h"

namespace {

using dravik::detail::flat;

void write_qualities(const char* name, int dim, int n, const double* q) {
  int one = 1;
  if (zmfwrtelsol(name, &dim, &one, &n, q, static_cast<int>(std::strlen(name))) != DRAVIK_WRITE_OK)
    dravik::raise_exit(DRAVIK_EXIT_IO);
}

void quality(DravikMesh& m, double* met) {
  dravik::detail::mesh_quality(&m, met);
  int nedge = dravik::detail::mesh_edges(&m);
  int idist = 1;
  histlenedg(&m.npoin, &nedge, flat(m.coord), met, flat(m.inpoed), &idist);
  histfacqua(&m.npoin, &m.nface, flat(m.coord), m.qface, flat(m.bface));
  histelmqua(&m.npoin, &m.nelem, flat(m.coord), m.vele1, flat(m.intmat));
  write_qualities("quality.tri.solb", 2, m.nface, m.qface);
  write_qualities("quality.tet.solb", m.iodim, m.nelem, m.vele1);
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_NORMAL);
}

void boundary_layer(DravikMesh& m) {
  const int np = std::max(m.npoin, 0);
  double* work =
      static_cast<double*>(std::calloc(6 * static_cast<size_t>(std::max(np, 1)), sizeof(double)));
  dravik_checkAlloc("boundary-layer metric", work);
  struct Owner {
    double* p;
    ~Owner() { std::free(p); }
  } owner{work};

  dravik::detail::vertex_element_lists(&m);
  int npoi1 = np + 1;

  kr_preprobl(&m.nopt, m.iopt, m.dopt, &m.ndimn, &m.nnode, &m.nconi, &m.nconr, &m.nnmet, &m.npoin,
              &m.nelem, &m.nface, &m.nboun, flat(m.coord), flat(m.intmat), flat(m.esuel),
              flat(m.bface), m.lfasu, flat(m.fsufa), flat(m.bconi), flat(m.bconr), &m.nsurf,
              flat(m.bsurf), m.lpoib, m.base, &m.mesup, m.esup1, &npoi1, m.esup2, &m.medge,
              flat(m.inpoed), m.ledge, work);
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_NORMAL);
}

}  // namespace

extern "C" {

void dravik_Quality(DravikMesh* msh, double* met) {
  if (msh == nullptr || met == nullptr) return;
  dravik::run_entry([&] { quality(*msh, met); });
}

void dravik_PrepoBL(DravikParser* /*par*/, const char* /*FilNam*/, DravikMesh* msh) {
  if (msh == nullptr) return;
  dravik::run_entry([&] { boundary_layer(*msh); });
}

}  // extern "C"
