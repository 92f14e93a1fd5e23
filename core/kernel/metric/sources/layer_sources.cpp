// Experimental boundary-layer sources: a layer metric over a wall distance, intersected into
// the vertex metrics.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/foundation/exit.h"
#include "core/io/mesh_writers.h"
#include "core/io/solution_writers.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/metric/estimate/wall_layer_metric.h"
#include "core/kernel/metric/sources/sources.h"
#include "core/kernel/services/mesh_walks/wall_distance.h"
#include "core/kernel/services/metric_algebra/intersection.h"

namespace {

// First layer size, growth, largest size and surface size of the layer metric.
constexpr double kFirst = 0.001, kGrowth = 1.2, kLargest = 0.5, kSurface = 1.0;

bool has_layer_fields(const DravikMesh& m) {
  return m.coord != nullptr && m.intmat != nullptr && m.usrmet1 != nullptr &&
         m.usrmet2 != nullptr && m.dispw != nullptr && m.gradf != nullptr && m.vpoin != nullptr &&
         m.vpoi1 != nullptr && m.lpoib != nullptr;
}

// usrmet2 = the layer metric over msh->dispw with the given cut-off; usrmet1 becomes its
// intersection with usrmet2. ierro: the status of the last intersection.
void impose_layers(DravikMesh& m, double cutoff, int* ierro) {
  std::printf(" cutoff %lg \n", kFirst * std::pow(kGrowth, 10));
  const int ndimn = 3, nnode = 4, nnmet = 6, nedge = 0;
  const int* bface = m.bface != nullptr ? m.bface[0] : nullptr;
  kr_iblmet3(&ndimn, &nnode, &nnmet, &m.npoin, &m.nface, &m.nelem, &nedge, m.coord[0], m.lpoib,
             bface, m.intmat[0], nullptr, m.dispw, m.usrmet2[0], m.gradf[0], &kFirst, &kGrowth,
             &kLargest, &kSurface, &cutoff, m.vpoi1, m.vpoin, ierro);
  for (int ip = 0; ip < m.npoin; ++ip)
    dravik_intermet(m.usrmet2[ip], m.usrmet1[ip], m.usrmet1[ip], ierro);
}

// msh->dispw = the distance of every vertex to the boundary faces of references 7, 8, 9.
void wall_distance(DravikMesh& m) {
  dravik::run_entry([&] {
    std::vector<int> wall;
    for (int f = 0; f < (m.bface != nullptr ? m.nface : 0); ++f) {
      const int* b = m.bface[f];
      const int r = m.lfasu != nullptr ? m.lfasu[f] : 0;
      if (b[0] > 0 && r >= 7 && r <= 9) wall.insert(wall.end(), {b[0], b[1], b[2], 0});
    }
    const int ndimn = 3, nnode = 4, nnofa = 3, nbfai = 4, nconi = 6;
    const int nwall = static_cast<int>(wall.size() / 4), np = m.npoin, npoi1 = np + 1;
    const int mesup = std::max(4 * m.nelem, 3 * nwall) + 1;
    std::vector<int> lpzon(np), facwp(np), lftyp(std::max(nwall, 1)), esup1(mesup), esup2(np + 2),
        fsufa(4 * static_cast<size_t>(std::max(nwall, 1))), lpoin(np), lhefa(np);
    std::vector<double> fshwp(3 * static_cast<size_t>(np)), rhefa(np);
    if (wall.empty()) wall.assign(4, 0);
    const int* bconi = m.bconi != nullptr ? m.bconi[0] : nullptr;
    const int nboun = bconi != nullptr ? m.nboun : 0;
    blfindditw(&ndimn, &nnode, &nnofa, &nbfai, &nconi, &nboun, &m.nelem, &np, &nwall, &npoi1,
               &mesup, bconi, m.intmat[0], lpzon.data(), wall.data(), facwp.data(), lftyp.data(),
               esup1.data(), esup2.data(), fsufa.data(), lpoin.data(), lhefa.data(), m.coord[0],
               m.dispw, fshwp.data(), rhefa.data());
  });
  // The picture of the distance has fixed names: written only when debugging was asked for.
  if (dbugf != 0) {
    static constexpr char kMesh[] = "dist.meshb", kSol[] = "dist.solb";
    const int ndimn = 3, none = 0, one = 1;
    const int* bface = m.bface != nullptr ? m.bface[0] : nullptr;
    zmfwrtmshgeo(&m.imsh, kMesh, &ndimn, &m.npoin, &m.nelem, &m.nface, m.coord[0], m.intmat[0],
                 nullptr, bface, nullptr, m.lfasu, &none, nullptr, nullptr,
                 static_cast<int>(sizeof kMesh - 1));
    zmfwrtsol(kSol, &ndimn, &one, &m.npoin, m.dispw, static_cast<int>(sizeof kSol - 1));
  }
}

}  // namespace

extern "C" {

void dravik_source0(int64_t* izor, int* ierro) {
  *ierro = 1;
  DravikMesh* msh = dravik_zor2Mesh(izor);
  if (msh == nullptr || !has_layer_fields(*msh)) return;
  wall_distance(*msh);
  for (int ip = 0; ip < msh->npoin; ++ip)
    msh->dispw[ip] = std::min(msh->dispw[ip], std::fabs(msh->coord[ip][2]));
  impose_layers(*msh, 4.0, ierro);
}

void dravik_source(int64_t* izor, int* ierro) {
  *ierro = 1;
  DravikMesh* msh = dravik_zor2Mesh(izor);
  if (msh == nullptr || !has_layer_fields(*msh)) return;
  for (int ip = 0; ip < msh->npoin; ++ip) msh->dispw[ip] = std::fabs(msh->coord[ip][2]);
  impose_layers(*msh, 1000.0, ierro);
}

}  // extern "C"
