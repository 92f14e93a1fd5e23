// The adapted mesh of the record into the result dictionary, and the input solution carried
// over to it through the background mesh.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/background/boundary_localisation.h"
#include "core/foundation/exit.h"
#include "core/input/final_output.h"
#include "core/mesh/hash_ridges.h"
#include "pykro.h"

using namespace pykro;

namespace {

int put_coordinates(PyObject* result, const DravikMesh& m) {
  const int dim = m.iodim == 3 ? 3 : 2;
  PyArrayObject* a = new_reals(m.npoin, dim);
  if (a != nullptr) {
    double* d = reals(a);
    for (int i = 0; i < m.npoin; ++i)
      for (int j = 0; j < dim; ++j) d[i * dim + j] = m.coord[i][j];
  }
  return put(result, dim == 3 ? "xyz" : "xy", a);
}

// The vertex references, as read_mesh returns those of a file.
int put_vertex_references(PyObject* result, const DravikMesh& m) {
  PyArrayObject* a = new_ints(m.npoin, -1);
  if (a != nullptr) {
    int* d = ints(a);
    for (int i = 0; i < m.npoin; ++i) d[i] = m.colpoi != nullptr ? m.colpoi[i] : 0;
  }
  return put(result, kVertexReferences, a);
}

int put_triangles(PyObject* result, const DravikMesh& m) {
  if (m.nface <= 0) return 0;
  PyArrayObject* a = new_ints(m.nface, 4);
  if (a != nullptr) {
    int* d = ints(a);
    for (int i = 0; i < m.nface; ++i, d += 4) {
      d[0] = m.bface[i][0], d[1] = m.bface[i][1], d[2] = m.bface[i][2];
      d[3] = m.lfasu[i];
    }
  }
  return put(result, "Triangles", a);
}

// The curved road's mesh: P2 triangles (vertices, nodes of edges (1,2), (2,3), (3,1),
// reference) and its curved line edges (ends, node, reference 1), as its file holds them.
int put_curved(PyObject* result, DravikMesh& m) {
  PyArrayObject* t = new_ints(m.nface, 7);
  if (t != nullptr) {
    int* d = ints(t);
    for (int i = 0; i < m.nface; ++i, d += 7) {
      for (int j = 0; j < 3; ++j) d[j] = m.bface[i][j], d[3 + j] = m.bfaho[3 * i + j];
      d[6] = m.lfasu[i];
    }
  }
  if (put(result, "TrianglesP2", t) < 0) return -1;
  const size_t cap = 3 * static_cast<size_t>(m.nface) + 1;
  std::vector<int> bline(4 * cap), bliho(cap), ledge(cap);
  const int nline = dravik_CurvedLines(&m, bline.data(), bliho.data(), ledge.data());
  if (nline < 1) return 0;
  PyArrayObject* e = new_ints(nline, 4);
  if (e != nullptr) {
    int* d = ints(e);
    for (int i = 0; i < nline; ++i, d += 4) {
      d[0] = bline[4 * i], d[1] = bline[4 * i + 1], d[2] = bliho[i];
      d[3] = ledge[i];
    }
  }
  return put(result, "EdgesP2", e);
}

int put_tetrahedra(PyObject* result, const DravikMesh& m) {
  if (m.nelem <= 0) return 0;
  PyArrayObject* a = new_ints(m.nelem, 5);
  if (a != nullptr) {
    int* d = ints(a);
    for (int i = 0; i < m.nelem; ++i, d += 5) {
      for (int j = 0; j < 4; ++j) d[j] = m.intmat[i][j];
      // The user's reference of the tetrahedron's domain colour.
      const int c = m.coltet != nullptr ? m.coltet[i] : 0;
      d[4] = m.MapRefDom != nullptr && c >= 1 && c <= m.mdomn ? m.MapRefDom[c - 1][0] : c;
    }
  }
  return put(result, "Tetrahedra", a);
}

int put_edges(PyObject* result, const DravikMesh& m) {
  int n = 0;
  kro_int3* list = dravik_efrHash3Table(m.hshefr, &n);
  if (list == nullptr || n < 1) {
    std::free(list);
    return 0;
  }
  PyArrayObject* a = new_ints(n, 3);
  if (a != nullptr) {
    int* d = ints(a);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < 3; ++j) d[3 * i + j] = list[i][j];
  }
  std::free(list);
  return put(result, "Edges", a);
}

// Corners and required end points, in boundary-vertex order.
int put_corners(PyObject* result, const DravikMesh& m) {
  int n = 0;
  for (int i = 0; i < m.nboun; ++i)
    if (m.bconi[i][3] == 0 || m.bconi[i][3] == -2) ++n;
  if (n == 0) return 0;
  PyArrayObject* a = new_ints(n, -1);
  if (a != nullptr) {
    int* d = ints(a);
    for (int i = 0; i < m.nboun; ++i)
      if (m.bconi[i][3] == 0 || m.bconi[i][3] == -2) *d++ = m.bconi[i][0];
  }
  return put(result, "Corners", a);
}

// Required vertices (required corners too), in boundary-vertex order, as the host writes them.
int put_required(PyObject* result, const DravikMesh& m) {
  int n = 0;
  for (int i = 0; i < m.nboun; ++i)
    if (m.bconi[i][3] == -1 || m.bconi[i][3] == -2) ++n;
  if (n == 0) return 0;
  PyArrayObject* a = new_ints(n, -1);
  if (a != nullptr) {
    int* d = ints(a);
    for (int i = 0; i < m.nboun; ++i)
      if (m.bconi[i][3] == -1 || m.bconi[i][3] == -2) *d++ = m.bconi[i][0];
  }
  return put(result, "RequiredVertices", a);
}

// The metric in file order: (11, 21, 22, 31, 32, 33), or (11, 21, 22) in two dimensions.
int put_metric(PyObject* result, const DravikMesh& m) {
  const int nc = m.iodim == 3 ? 6 : 3;
  PyArrayObject* a = new_reals(m.npoin, nc);
  if (a != nullptr) {
    double* d = reals(a);
    for (int i = 0; i < m.npoin; ++i, d += nc) {
      const double* r = m.usrmet1[i];
      d[0] = r[0], d[1] = r[1], d[2] = r[3];
      if (nc == 6) d[3] = r[2], d[4] = r[4], d[5] = r[5];
    }
  }
  return put(result, "metric", a);
}

}  // namespace

int dravik_Mesh2Python(PyObject* result, DravikMesh* msh) {
  if (result == nullptr || msh == nullptr) return 0;
  const DravikMesh& m = *msh;
  // The curved road's nodes are points of its P2 elements, not loose points of straight ones.
  const bool curved = dravik_CurvedRecord(msh) != 0;
  if (put_coordinates(result, m) < 0 || put_vertex_references(result, m) < 0 ||
      (curved ? put_curved(result, *msh) : put_triangles(result, m)) < 0 ||
      put_tetrahedra(result, m) < 0 || (!curved && put_edges(result, m) < 0) ||
      put_corners(result, m) < 0 || put_required(result, m) < 0 || put_metric(result, m) < 0)
    return -1;
  return 0;
}

int pykro_ItpSolution(DravikMesh* msh, PyArrayObject* solution, PyObject* result, double** inbuf) {
  if (msh == nullptr || solution == nullptr || result == nullptr) return 0;
  std::printf("  Interpolating solution on new mesh \n");
  const npy_intp n = rows(solution);
  const npy_intp k = PyArray_NDIM(solution) < 2 ? 1 : cols(solution);
  std::printf(" NbSensor %lld msh->npobk %d NbrTyp %lld msh->npoin %d \n",
              static_cast<long long>(n), msh->npobk, static_cast<long long>(k), msh->npoin);
  std::fflush(stdout);
  if (n != msh->npobk || msh->lpobk == nullptr)
    return refuse("solution", DRAVIK_EXIT_IO,
                  "\"solution\" has %lld rows, the input mesh %d vertices",
                  static_cast<long long>(n), msh->npobk);
  // The new array goes into the result first, so that the result owns it also when the engine
  // ends the run inside the interpolation; the engine fills it in place, k values a vertex.
  PyArrayObject* out = new_reals(msh->npoin, k);
  if (out == nullptr) return -1;
  double* values = reals(out);
  if (put(result, "solution", out) < 0) return -1;
  *inbuf = static_cast<double*>(std::malloc(static_cast<size_t>(n * k + 1) * sizeof(double)));
  if (*inbuf == nullptr) {
    PyDict_DelItemString(result, "solution");
    PyErr_NoMemory();
    return -1;
  }
  // Input row i goes to its background vertex lpobk(i).
  const double* s = reals(solution);
  for (npy_intp i = 0; i < n; ++i) {
    const int p = msh->lpobk[i];
    if (p < 1 || p > msh->npobk) {
      PyDict_DelItemString(result, "solution");
      fail(PyExc_RuntimeError, "input vertex %lld has no background vertex",
           static_cast<long long>(i + 1));
      return -1;
    }
    for (npy_intp j = 0; j < k; ++j) (*inbuf)[(p - 1) * k + j] = s[i * k + j];
  }
  const int lost = dravik_itpbk(msh, static_cast<int>(k), values, *inbuf);
  std::free(*inbuf);
  *inbuf = nullptr;
  if (lost < 0) {
    PyDict_DelItemString(result, "solution");
    fail(PyExc_RuntimeError, "no background mesh to interpolate the solution from");
    return -1;
  }
  if (lost > 0)
    say_error("  ** warning : %d vertices found no background element, their solution is 0 \n",
              lost);
  return 0;
}
