// The mesh dictionary of adapt_mesh into the plain arrays dravik_MeshFromArray reads, and its
// metric or sensor into the mesh record once that is built.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/foundation/exit.h"
#include "core/kernel/base/options/option_slots.h"
#include "pykro.h"

using namespace pykro;

void dravik_IniPythonMesh(DravikPythonMesh* msh) { std::memset(msh, 0, sizeof *msh); }

void dravik_FreePythonMesh(DravikPythonMesh* msh) {
  std::free(msh->crd);
  std::free(msh->refver);
  std::free(msh->bface);
  std::free(msh->lfasu);
  std::free(msh->intmat);
  std::free(msh->ledom);
  std::free(msh->edg);
  std::free(msh->cor);
  std::free(msh->req);
  dravik_IniPythonMesh(msh);
}

namespace {

// n zeroed rows of T, at least one; null with MemoryError set.
template <class T>
T* rows_of(int n) {
  void* p = std::calloc(static_cast<size_t>(std::max(n, 1)), sizeof(T));
  if (p == nullptr) PyErr_NoMemory();
  return static_cast<T*>(p);
}

// The vertices: 1 to go on with the elements, -1 on a Python error (a refused entry among
// them, missing coordinates too).
int take_vertices(PyObject* dict, DravikPythonMesh* msh) {
  const char* key = "xy";
  PyObject* obj = PyDict_GetItemString(dict, key);
  if (obj != nullptr) {
    msh->Dim = 2;
    std::printf(" dravik_Python2Mesh : 2d mesh on input \n");
    // One of them would be dropped: which one the caller meant is not ours to guess.
    if (PyDict_GetItemString(dict, "xyz") != nullptr)
      return refuse("xyz", 14, "\"xy\" and \"xyz\" both given; a mesh has one of them");
  } else if ((obj = PyDict_GetItemString(dict, key = "xyz")) != nullptr) {
    msh->Dim = 3;
    std::printf(" dravik_Python2Mesh : 3d mesh on input \n");
  } else {
    std::printf("  No coordinates in dictionary set keys xy in 2D or xyz in 3D \n");
    // The engine would only see a mesh of no dimension.
    return refuse("xyz", 14,
                  "no coordinates: give \"xyz\" [n, 3] for a 3-D mesh or \"xy\" [n, 2] for a 2-D "
                  "one");
  }
  PyArrayObject* a = real_array(obj, key);
  if (a == nullptr) return -1;
  const int dim = msh->Dim;
  if (PyArray_NDIM(a) < 2) {
    const long long n = rows(a);
    Py_DECREF(a);
    return refuse(key, 14,
                  "\"%s\" is one-dimensional ([%lld]); give [n, %d], one row a vertex "
                  "(%s.reshape(-1, %d))",
                  key, n, dim, key, dim);
  }
  if (cols(a) != dim) {
    say_error("  ** warning : Invalid shape for xy array, should [nbv , %d] \n", dim);
    const long long m = cols(a);
    Py_DECREF(a);
    return refuse(key, 14, "\"%s\" has %lld columns; a %d-D mesh takes [n, %d]", key, m, dim, dim);
  }
  const int n = count32(rows(a), key);
  if (n < 0) {
    Py_DECREF(a);
    return -1;
  }
  if (n == 0) {
    // Its references, elements and metric would be blamed for the rows it lacks.
    Py_DECREF(a);
    return refuse(key, 14, "\"%s\" holds no vertex", key);
  }
  if (dim == 3) std::printf(" dravik_Python2Mesh : msh->NbrVer %d \n", n);
  msh->crd = rows_of<kro_double3>(n);
  msh->refver = msh->crd != nullptr ? rows_of<int>(n) : nullptr;
  if (msh->refver == nullptr) {
    Py_DECREF(a);
    return -1;
  }
  if (coordinates_finite(a, dim, key) < 0) {
    Py_DECREF(a);
    return -1;
  }
  const double* c = reals(a);
  for (int i = 0; i < n; ++i) {
    msh->crd[i][0] = c[i * dim];
    msh->crd[i][1] = c[i * dim + 1];
    msh->crd[i][2] = dim == 3 ? c[i * dim + 2] : 0.0;
  }
  msh->NbrVer = n;
  Py_DECREF(a);
  // The references read_mesh found, as the file road takes them.
  if (PyObject* refs = PyDict_GetItemString(dict, kVertexReferences)) {
    PyArrayObject* r = int_array(refs, kVertexReferences);
    if (r == nullptr) return -1;
    // References past the last vertex: "xyz" lacks rows (cut, or another mesh's); the elements
    // name the vertices the references count.
    if (rows(r) > n && cols(r) <= 1) {
      const long long m = static_cast<long long>(rows(r));
      Py_DECREF(r);
      return refuse(key, 14,
                    "\"%s\" holds %d vertices where \"%s\" holds %lld references, one a vertex: "
                    "rows of \"%s\" are missing",
                    key, n, kVertexReferences, m, key);
    }
    if (rows(r) != n || cols(r) > 1) {
      char shape[64];
      if (PyArray_NDIM(r) < 2)
        std::snprintf(shape, sizeof shape, "[%lld]", static_cast<long long>(rows(r)));
      else
        std::snprintf(shape, sizeof shape, "[%lld, %lld]", static_cast<long long>(rows(r)),
                      static_cast<long long>(cols(r)));
      Py_DECREF(r);
      return refuse(kVertexReferences, 14,
                    "\"%s\" has shape %s; give one reference per vertex, [%d] (0 where none)",
                    kVertexReferences, shape, n);
    }
    std::copy(ints(r), ints(r) + n, msh->refver);
    Py_DECREF(r);
  }
  return 1;
}

// Refuses the entry key whose row (from 1) names vertex v outside 1..nv: arrays counted from 0
// (0 to nv - 1 in the nvert vertex columns of the n rows of d, m integers a row) are named as
// such. Returns -1.
int refuse_vertex(const char* key, const int* d, int n, npy_intp m, int nvert, int nv, npy_intp row,
                  int v) {
  int lo = v, hi = v;
  for (npy_intp i = 0; i < n; ++i)
    for (int j = 0; j < nvert; ++j)
      lo = std::min(lo, d[i * m + j]), hi = std::max(hi, d[i * m + j]);
  if (lo == 0 && hi == nv - 1)
    return refuse(key, 8,
                  "\"%s\" numbers its vertices from 0 to %d; vertices are numbered from 1 to %d "
                  "(add 1)",
                  key, nv - 1, nv);
  return refuse(key, 8, "\"%s\" row %lld names vertex %d, not in [1, %d]%s", key,
                static_cast<long long>(row), v, nv,
                v == 0 && hi < nv ? "; vertices are numbered from 1" : "");
}

// Allocates the record's arrays of an entity and copies n rows of m values into them; false
// with MemoryError set when the arrays cannot be had.
using FillRows = bool (*)(DravikPythonMesh* msh, const int* d, npy_intp m, int n);

// The rows of the integer entry `key`, handed to fill. A one-dimensional array has one column
// when flat_ok, else none; fewer than min_cols or more than max_cols columns print bad_shape
// and refuse the entry, as does a vertex outside the mesh's in the first nvert columns (the
// topology the run would end on, code 8), or with signed_refs false a negative reference in
// the column after them (code 7, as the mesh files' readers refuse it). Returns the row count,
// or -1 with an error set.
int take_rows(PyObject* dict, DravikPythonMesh* msh, const char* key, npy_intp min_cols,
              npy_intp max_cols, int nvert, bool flat_ok, const char* bad_shape, FillRows fill,
              bool signed_refs = true) {
  PyObject* obj = PyDict_GetItemString(dict, key);
  if (obj == nullptr) return 0;
  PyArrayObject* a = int_array(obj, key);
  if (a == nullptr) return -1;
  const npy_intp m = PyArray_NDIM(a) < 2 ? (flat_ok ? 1 : 0) : cols(a);
  int n = count32(rows(a), key);
  if (n >= 0 && (m < min_cols || m > max_cols)) {
    std::printf("%s\n", bad_shape);
    n = refuse(key, 14, "\"%s\" has %lld columns, not %lld to %lld", key,
               static_cast<long long>(PyArray_NDIM(a) < 2 ? 0 : m),
               static_cast<long long>(min_cols), static_cast<long long>(max_cols));
  }
  npy_intp row = 0;
  int v = 0;
  if (n > 0 && !vertices_in_range(ints(a), n, m, nvert, msh->NbrVer, &row, &v))
    n = refuse_vertex(key, ints(a), n, m, nvert, msh->NbrVer, row, v);
  if (n > 0 && !signed_refs && m > nvert) {
    const int* d = ints(a);
    for (int i = 0; i < n; ++i) {
      const int ref = d[static_cast<npy_intp>(i) * m + nvert];
      if (ref >= 0) continue;
      n = refuse(key, 7, "\"%s\" row %d has reference %d; surface references are positive", key,
                 i + 1, ref);
      break;
    }
  }
  if (n > 0 && !fill(msh, ints(a), m, n)) n = -1;
  Py_DECREF(a);
  return n;
}

// Triangles: three vertices, then a reference of at least 1 (0 taken as 1; a negative one is
// refused before).
bool fill_triangles(DravikPythonMesh* msh, const int* d, npy_intp m, int n) {
  if (m == 3) std::printf(" dravik_Python2Mesh : msh->NbrTri %d \n", n);
  if ((msh->bface = rows_of<kro_int4>(n)) == nullptr || (msh->lfasu = rows_of<int>(n)) == nullptr)
    return false;
  for (int i = 0; i < n; ++i) {
    const int* r = d + i * m;
    std::copy(r, r + 3, msh->bface[i]);
    const int ref = m >= 4 ? r[3] : 1;
    msh->lfasu[i] = ref == 0 ? 1 : ref;
  }
  return true;
}

// Tetrahedra: four vertices, then the reference as given (0 without the fifth column).
bool fill_tetrahedra(DravikPythonMesh* msh, const int* d, npy_intp m, int n) {
  if (m >= 5) std::printf(" dravik_Python2Mesh : msh->NbrTet %d \n", n);
  if ((msh->intmat = rows_of<kro_int4>(n)) == nullptr || (msh->ledom = rows_of<int>(n)) == nullptr)
    return false;
  for (int i = 0; i < n; ++i) {
    const int* r = d + i * m;
    std::copy(r, r + 4, msh->intmat[i]);
    msh->ledom[i] = m >= 5 ? r[4] : 0;
  }
  return true;
}

// Edges: two vertices, then the reference (1 without the third column).
bool fill_edges(DravikPythonMesh* msh, const int* d, npy_intp m, int n) {
  if ((msh->edg = rows_of<kro_int3>(n)) == nullptr) return false;
  for (int i = 0; i < n; ++i) {
    const int* r = d + i * m;
    msh->edg[i][0] = r[0];
    msh->edg[i][1] = r[1];
    msh->edg[i][2] = m >= 3 ? r[2] : 1;
  }
  return true;
}

// Corners: the first value of each row.
bool fill_corners(DravikPythonMesh* msh, const int* d, npy_intp m, int n) {
  if ((msh->cor = rows_of<int>(n)) == nullptr) return false;
  for (int i = 0; i < n; ++i) msh->cor[i] = d[i * m];
  return true;
}

// Required vertices: the first value of each row.
bool fill_required(DravikPythonMesh* msh, const int* d, npy_intp m, int n) {
  if ((msh->req = rows_of<int>(n)) == nullptr) return false;
  for (int i = 0; i < n; ++i) msh->req[i] = d[i * m];
  return true;
}

// Every element entry in its order; 0, or -1 with an error set.
int take_elements(PyObject* dict, DravikPythonMesh* msh) {
  // Tetrahedra over plane coordinates would be adapted as the volume mesh they are not.
  if (PyObject* tets = PyDict_GetItemString(dict, "Tetrahedra"); msh->Dim == 2 && tets != nullptr) {
    // What has no length is refused by its own checks below.
    const Py_ssize_t n = PyObject_Length(tets);
    if (n < 0) PyErr_Clear();
    if (n > 0)
      return refuse("Tetrahedra", 15,
                    "\"Tetrahedra\" given with \"xy\": a plane mesh has no tetrahedra (give "
                    "\"xyz\" for a volume mesh)");
  }
  if ((msh->NbrTri = take_rows(dict, msh, "Triangles", 3, 4, 3, false,
                               "  invalid shape for triangles, should [nbt,3] or [nbt,4] ",
                               fill_triangles, false)) < 0 ||
      (msh->NbrTet = take_rows(dict, msh, "Tetrahedra", 4, 5, 4, false,
                               "  invalid shape for Tetrahedra, should [nbt,4] or [nbt,5] ",
                               fill_tetrahedra)) < 0 ||
      (msh->NbrEdg =
           take_rows(dict, msh, "Edges", 2, 3, 2, false,
                     "  invalid shape for edges, should [nbe ,2 ] or [nbe, 3] ", fill_edges)) < 0 ||
      (msh->NbrCor =
           take_rows(dict, msh, "Corners", 1, 1, 1, true,
                     "  invalid shape for corners, should [nbc] or [nbc, 1] ", fill_corners)) < 0 ||
      (msh->NbrReq = take_rows(dict, msh, "RequiredVertices", 1, 1, 1, true,
                               "  invalid shape for required vertices, should [nbr] or [nbr, 1] ",
                               fill_required)) < 0)
    return -1;
  return 0;
}

}  // namespace

int dravik_Python2Mesh(PyObject* dict, DravikPythonMesh* msh) {
  dravik_IniPythonMesh(msh);
  // An entry the run cannot take would be dropped silently (quadrilaterals, a misspelt key).
  // Ridges and required edges are taken as the host takes them from a file: every edge of
  // "Edges" is a ridge line already, and no edge is held as it is.
  static const char* const keys[] = {"xy",
                                     "xyz",
                                     "Triangles",
                                     "Tetrahedra",
                                     "Edges",
                                     "Corners",
                                     "RequiredVertices",
                                     "Ridges",
                                     "RequiredEdges",
                                     "metric",
                                     "sensor",
                                     "solution",
                                     kVertexReferences,
                                     nullptr};
  if (check_keys(dict, keys, 14, "mesh") < 0) return -1;
  if (take_vertices(dict, msh) < 0) {
    std::fflush(stdout);
    return -1;
  }
  if (take_elements(dict, msh) < 0) return -1;
  std::printf(" dravik_Python2Mesh : leaving with %d ver. %d tri. %d edg. \n", msh->NbrVer,
              msh->NbrTri, msh->NbrEdg);
  std::fflush(stdout);
  return 0;
}

namespace {

// The record number of input vertex i (from 1), checked against the record.
bool record_vertices_valid(const DravikMesh* msh, int NbrVer) {
  for (int i = 0; i < NbrVer; ++i)
    if (msh->lpoin[i] < 1 || msh->lpoin[i] > msh->npoin) return false;
  return true;
}

int store_metric(PyObject* obj, DravikMesh* msh, int NbrVer) {
  PyArrayObject* a = real_array(obj, "metric");
  if (a == nullptr) {
    std::fprintf(stderr, "  ** error : cannot read your metric \n");
    return 0;
  }
  const npy_intp n = rows(a);
  if (n != NbrVer) {
    std::printf(
        "  invalid shape/size for Metric, number of metric tensor components %lld number of "
        "vertices in mesh %d  \n",
        static_cast<long long>(n), NbrVer);
    Py_DECREF(a);
    refuse("metric", 11,
           "\"metric\" has %lld rows for %d vertices; give one size or tensor per vertex, [n] "
           "or [n, %d] (numpy.tile(row, (n, 1)) repeats one tensor)",
           static_cast<long long>(n), NbrVer, msh->iodim == 2 ? 3 : 6);
    return 0;
  }
  // A size, or the tensor of the mesh's dimension: a plane tensor on a 3-D mesh would leave
  // the third direction to a guess.
  const npy_intp m = PyArray_NDIM(a) < 2 ? 1 : cols(a);
  const int tensor = msh->iodim == 2 ? 3 : 6;
  if (m != 1 && m != tensor) {
    Py_DECREF(a);
    refuse("metric", 11,
           "\"metric\" has %lld columns; a %d-D mesh takes a size [n] or [n, 1] or a "
           "tensor [n, %d]",
           static_cast<long long>(m), msh->iodim == 2 ? 2 : 3, tensor);
    return 0;
  }
  if (msh->usrmet1 == nullptr || msh->lpoin == nullptr || !record_vertices_valid(msh, NbrVer)) {
    std::fprintf(
        stderr,
        "  ** error : internal: some arrays are not allocatedwhile reading the metric tensor  \n");
    Py_DECREF(a);
    PyErr_SetString(PyExc_RuntimeError, "the mesh record holds no metric array");
    return 0;
  }
  const double* c = reals(a);
  for (int i = 0; i < NbrVer; ++i) {
    const double* r = c + i * m;
    double* met = msh->usrmet1[msh->lpoin[i] - 1];
    if (m == 6) {
      // File order (11, 21, 22, 31, 32, 33) to the record's (11, 12, 13, 22, 23, 33).
      met[0] = r[0], met[1] = r[1], met[2] = r[3], met[3] = r[2], met[4] = r[4], met[5] = r[5];
    } else if (m == 3) {
      met[0] = r[0], met[1] = r[1], met[2] = 0.0, met[3] = r[2], met[4] = 0.0, met[5] = 1.0;
    } else {
      // A size h that is no positive finite number keeps its fault (a negative, infinite or
      // NaN tensor), so that the run's metric check refuses it as the file readers' do.
      const double h = r[0];
      const double v = h > 0.0 ? 1.0 / std::max(h * h, 1e-20) : 1.0 / (h * std::fabs(h));
      met[0] = v, met[1] = 0.0, met[2] = 0.0, met[3] = v, met[4] = 0.0, met[5] = v;
    }
  }
  Py_DECREF(a);
  return 1;
}

int store_sensor(PyObject* obj, DravikMesh* msh, int NbrVer) {
  PyArrayObject* a = real_array(obj, "sensor");
  if (a == nullptr) {
    std::fprintf(stderr, "  ** error : cannot read your solution \n");
    return 0;
  }
  const npy_intp k = PyArray_NDIM(a) < 2 ? 1 : cols(a);
  const npy_intp n = rows(a);
  if (n != NbrVer || k < 1 || k > INT_MAX / std::max(msh->mpoin, 1)) {
    Py_DECREF(a);
    refuse("sensor", 11, "\"sensor\" has shape [%lld, %lld]; it needs %d rows",
           static_cast<long long>(n), static_cast<long long>(k), NbrVer);
    return 0;
  }
  if (msh->field == nullptr || msh->lpoin == nullptr || msh->iopt == nullptr ||
      !record_vertices_valid(msh, NbrVer)) {
    Py_DECREF(a);
    PyErr_SetString(PyExc_RuntimeError, "the mesh record holds no solution arrays");
    return 0;
  }
  // A field that is not finite gives no metric: the run would end on an eigenvalue failure.
  for (npy_intp i = 0; i < n * k; ++i) {
    const double f = reals(a)[i];
    if (std::isfinite(f)) continue;
    Py_DECREF(a);
    refuse("sensor", 11, "\"sensor\" row %lld holds %g; give finite fields at every vertex",
           static_cast<long long>(i / k + 1), f);
    return 0;
  }
  const int nk = static_cast<int>(k);
  auto* luref = static_cast<int*>(std::malloc(sizeof(int) * nk));
  auto* ruref = static_cast<double*>(std::calloc(nk, sizeof(double)));
  auto* lhrbx = static_cast<kro_int3*>(std::calloc(1, sizeof(kro_int3)));
  auto* chrbx = static_cast<kro_double7*>(std::calloc(1, sizeof(kro_double7)));
  auto* unkno = static_cast<double*>(
      std::calloc(static_cast<size_t>(std::max(msh->mpoin, 1)) * nk, sizeof(double)));
  auto* untur = static_cast<double*>(std::calloc(1, sizeof(double)));
  if (!luref || !ruref || !lhrbx || !chrbx || !unkno || !untur) {
    std::free(luref), std::free(ruref), std::free(lhrbx), std::free(chrbx), std::free(unkno),
        std::free(untur);
    Py_DECREF(a);
    PyErr_NoMemory();
    return 0;
  }
  for (int j = 0; j < nk; ++j) luref[j] = -(j + 1);
  const double* c = reals(a);
  for (int i = 0; i < NbrVer; ++i) {
    const int p = msh->lpoin[i];
    std::copy(c + i * k, c + (i + 1) * k, unkno + static_cast<size_t>(p - 1) * nk);
    msh->field[p - 1] = c[i * k];
  }
  Py_DECREF(a);
  // The record owns the fields from here (dravik_FreeMesh frees them).
  std::free(msh->luref), std::free(msh->ruref), std::free(msh->lhrbx), std::free(msh->chrbx),
      std::free(msh->unkno), std::free(msh->untur);
  msh->nuref = nk;
  msh->luref = luref;
  msh->ruref = ruref;
  msh->nhrbx = 0;
  msh->lhrbx = lhrbx;
  msh->chrbx = chrbx;
  msh->ntype = 0;
  msh->neqns = 0;
  msh->netot = nk;
  msh->nttur = 0;
  msh->unkno = unkno;
  msh->untur = untur;
  // The run derives its metric from these fields.
  msh->iopt[DRAVIK_IOPT_METRIC_FROM_FIELDS - 1] = 1;
  return 1;
}

}  // namespace

int py_ReadSolutionMetric(PyObject* dict, DravikMesh* msh, int NbrVer) {
  if (dict == nullptr || msh == nullptr) return 0;
  if (PyObject* met = PyDict_GetItemString(dict, "metric"))
    if (!store_metric(met, msh, NbrVer)) return 0;
  if (PyObject* sensor = PyDict_GetItemString(dict, "sensor"))
    if (!store_sensor(sensor, msh, NbrVer)) return 0;
  return 1;
}
