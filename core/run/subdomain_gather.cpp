#include "core/run/subdomain_gather.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "core/foundation/bounding_box.h"
#include "core/foundation/exit.h"
#include "core/foundation/sort.h"
#include "core/input/mesh_input_steps.h"
#include "core/io/subdomain_files.h"
#include "core/mesh/element_readers.h"
#include "core/mesh/renumbering.h"
#include "core/mesh/surface_topology.h"

namespace {

using namespace dravik::detail;

// Vertices along the Hilbert curve: coordinates, global numbers and metric rows move, the
// elements follow.
void hilbert_order(DravikMesh& m) {
  double bb[6] = {0, 0, 0, 0, 0, 0};
  const int three = 3;
  getbb(&three, &m.npoin, &m.coord[0][0], bb);
  std::vector<int> lpnew(static_cast<size_t>(m.npoin)), lpold(lpnew.size());
  dravik_HilbertReo(bb, m.npoin, m.coord, lpnew.data(), lpold.data());
  const std::vector<int> gid(m.colpoi, m.colpoi + m.npoin);
  set_vertex_colours(&m, gid.data(), lpold.data());
  std::vector<double> met(&m.usrmet1[0][0], &m.usrmet1[0][0] + 6 * static_cast<size_t>(m.npoin));
  for (int v = 0; v < m.npoin; ++v) {
    const double* row = &met[6 * static_cast<size_t>(lpold[v] - 1)];
    std::copy(row, row + 6, m.usrmet1[v]);
  }
  for (int e = 0; e < m.nelem; ++e)
    for (int& v : m.intmat[e]) v = lpnew[v - 1];
  for (int f = 0; f < m.nface; ++f)
    for (int k = 0; k < 3; ++k) m.bface[f][k] = lpnew[m.bface[f][k] - 1];
}

// Tetrahedra canonical and sorted on their first vertex; triangles rotated to their smallest
// vertex and sorted on it, their references following them into lfasu.
void sort_elements(DravikMesh& m) {
  for (int e = 0; e < m.nelem; ++e) {
    int v[4] = {m.intmat[e][0], m.intmat[e][1], m.intmat[e][2], m.intmat[e][3]};
    switchTetIdx(v, m.intmat[e]);
  }
  if (m.nelem > 1) {
    std::vector<int> ord(static_cast<size_t>(m.nelem));
    std::iota(ord.begin(), ord.end(), 1);
    dravik_qsortTet2(reinterpret_cast<Int4*>(m.intmat), ord.data(), m.coltet, m.nelem);
  }
  for (int f = 0; f < m.nface; ++f) {
    const int t[3] = {m.bface[f][0], m.bface[f][1], m.bface[f][2]};
    rotate_triangle(t, m.bface[f]);
    m.bface[f][3] = m.lfasu[f];
  }
  if (m.nface > 1) std::qsort(m.bface, static_cast<size_t>(m.nface), sizeof(kro_int4), cmp_idx);
  for (int f = 0; f < m.nface; ++f) m.lfasu[f] = m.bface[f][3];
}

// Neighbours and owners of the triangles, then the links between triangles; the lists of open
// and multiple edges are not kept.
void link_gathered(DravikMesh& m) {
  link_faces(&m);
  int nridg = 0, nmulc = 0, *lridg = nullptr, *lmedg = nullptr;
  dravik_TopoSurf2(m.npoin, m.nface, &m.bface[0][0], &m.fsufa[0][0], &nridg, &lridg, &nmulc, &lmedg,
                   m.nelem, &m.intmat[0][0], &m.esuel[0][0], nullptr);
  std::free(lridg);
  std::free(lmedg);
}

}  // namespace

extern "C" int dvp_gather(const char* name, DravikMesh* msh, const int* ndomn, const int* ldomn,
                          const int*, const int* pitfref, int) {
  if (msh == nullptr) return 1;
  int result = 1;
  dravik::run_entry(
      [&] {
        if (!gather_into_record(name, msh, *ndomn, ldomn, *pitfref)) return;
        result = 0;
        DravikMesh& m = *msh;
        if (m.npoin < 1) return;
        hilbert_order(m);
        sort_elements(m);
        link_gathered(m);
      },
      [&] {
        dravik_FreeMesh(msh);
        dravik_NullifyMesh(msh);
      });
  return result;
}
