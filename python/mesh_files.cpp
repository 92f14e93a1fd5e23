// read_mesh, write_mesh and read_sol: mesh and solution files to and from numpy arrays,
// through the mesh-file library alone.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "core/io/writer_frame.h"
#include "pykro.h"
#include "trellio/output_file.h"
#include "trellio/trellio.h"

namespace {

using namespace pykro;

// A file name given as str, bytes or path-like object.
struct Name {
  PyObject* bytes = nullptr;
  ~Name() { Py_XDECREF(bytes); }
  const char* c_str() const { return PyBytes_AS_STRING(bytes); }
};

// Why a file that the mesh-file library would not open cannot be read: the system's own
// reason when it refuses the file (FileNotFoundError, PermissionError, ...), else OSError.
PyObject* cannot_read(const char* what, const char* name) {
  struct stat st;
  if (stat(name, &st) != 0) return PyErr_SetFromErrnoWithFilename(PyExc_OSError, name);
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return PyErr_SetFromErrnoWithFilename(PyExc_OSError, name);
  }
  // Opening a pipe with no writer would block; a device may never end.
  if (!S_ISREG(st.st_mode)) {
    PyErr_Format(PyExc_OSError,
                 "cannot read %s %s: it is no plain file (a pipe, a device or a "
                 "socket)",
                 what, name);
    return nullptr;
  }
  const int fd = open(name, O_RDONLY | O_NONBLOCK);
  if (fd < 0) return PyErr_SetFromErrnoWithFilename(PyExc_OSError, name);
  close(fd);
  PyErr_Format(PyExc_OSError, "cannot read %s %s: not a .mesh, .meshb, .sol or .solb file", what,
               name);
  return nullptr;
}

// Opens a mesh or solution file for reading; 0 with the error line printed and the error set.
int64_t open_input(const char* name, const char* what, int* ver, int* dim) {
  const int64_t h = ZmfOpenMesh(name, ZmfRead, ver, dim);
  if (h != 0) return h;
  say_error(" ** error : pykro: cannot open %s %s \n", what, name);
  cannot_read(what, name);
  return 0;
}

// An open file, closed when the scope ends unless it was closed on purpose.
// A file left open on a way out was not finished: a file being written is dropped.
struct File {
  int64_t h = 0;
  ~File() {
    if (h != 0) ZmfAbortMesh(h);
  }
  // Completes the file when everything written before went through (`ok`), else drops it.
  int close(bool ok = true) {
    const int done = ok ? ZmfCloseMesh(h) : (ZmfAbortMesh(h), 0);
    h = 0;
    return done;
  }
};

// Lines 1..n of an integer keyword, c integers a line, into rows of c 32-bit integers. Files of
// version 4 hold 64-bit integers: they are read as such and must fit 32 bits. 0, or -1 with
// an error set.
int read_ints(int64_t h, int ver, int kwd, int64_t n, int c, int* out, const char* name) {
  if (n < 1) return 0;
  const char* key = ZmfKwdFmt[kwd][0];
  if (ver < 4) {
    if (ZmfGotoKwd(h, kwd) != 1 || ZmfGetBlock(h, kwd, int64_t{1}, n, 0, nullptr, nullptr,
                                               ZmfIntVec, c, out, out + (n - 1) * c) != 1) {
      PyErr_Format(PyExc_OSError, "cannot read %s from %s", key, name);
      return -1;
    }
    return 0;
  }
  auto* wide = static_cast<int64_t*>(std::malloc(static_cast<size_t>(n * c) * sizeof(int64_t)));
  if (wide == nullptr) {
    PyErr_NoMemory();
    return -1;
  }
  int rc = 0;
  if (ZmfGotoKwd(h, kwd) != 1 || ZmfGetBlock(h, kwd, int64_t{1}, n, 0, nullptr, nullptr, ZmfLongVec,
                                             c, wide, wide + (n - 1) * c) != 1) {
    PyErr_Format(PyExc_OSError, "cannot read %s from %s", key, name);
    rc = -1;
  }
  for (int64_t i = 0; rc == 0 && i < n * c; ++i) {
    if (wide[i] < INT_MIN || wide[i] > INT_MAX) {
      fail(PyExc_ValueError, "%s of %s holds %lld, beyond 32-bit integers", key, name,
           static_cast<long long>(wide[i]));
      rc = -1;
    } else {
      out[i] = static_cast<int>(wide[i]);
    }
  }
  std::free(wide);
  return rc;
}

struct ElementKind {
  const char* key;
  int kwd;
  // What the one value of a list's line names: a vertex, or an entry of "Edges" (from 1); 0 for
  // elements, whose lines name vertices and end with a reference.
  int lists = 0;
};

// The columns of a kind's rows, as the file library lays its lines out: the vertices (or
// nodes), then the reference; one for the corners.
int columns(const ElementKind& k) { return static_cast<int>(std::strlen(ZmfKwdFmt[k.kwd][2])); }

// Every element kind of the file library, under its keyword, in the order they are written.
// The curved kinds (-pk 2, and -pk 3 or 4 beside a CAD model's mesh): three vertices, then the
// nodes of edges (1,2), (2,3), (3,1) from their first vertex (and for P4 the three inner
// nodes), then the reference; two ends, the inner nodes, the reference. The other high-order
// kinds keep the file's node order.
constexpr ElementKind kWritten[] = {{"Edges", ZmfEdges},
                                    {"Triangles", ZmfTriangles},
                                    {"Quadrilaterals", ZmfQuadrilaterals},
                                    {"Tetrahedra", ZmfTetrahedra},
                                    {"Hexahedra", ZmfHexahedra},
                                    {"Corners", ZmfCorners, ZmfVertices},
                                    {"RequiredVertices", ZmfRequiredVertices, ZmfVertices},
                                    {"Ridges", ZmfRidges, ZmfEdges},
                                    {"RequiredEdges", ZmfRequiredEdges, ZmfEdges},
                                    {"TrianglesP2", ZmfTrianglesP2},
                                    {"EdgesP2", ZmfEdgesP2},
                                    {"TrianglesP3", ZmfTrianglesP3},
                                    {"EdgesP3", ZmfEdgesP3},
                                    {"TrianglesP4", ZmfTrianglesP4},
                                    {"EdgesP4", ZmfEdgesP4},
                                    {"Prisms", ZmfPrisms},
                                    {"Pyramids", ZmfPyramids},
                                    {"QuadrilateralsQ2", ZmfQuadrilateralsQ2},
                                    {"QuadrilateralsQ3", ZmfQuadrilateralsQ3},
                                    {"QuadrilateralsQ4", ZmfQuadrilateralsQ4},
                                    {"TetrahedraP2", ZmfTetrahedraP2},
                                    {"TetrahedraP3", ZmfTetrahedraP3},
                                    {"TetrahedraP4", ZmfTetrahedraP4},
                                    {"PyramidsP2", ZmfPyramidsP2},
                                    {"PyramidsP3", ZmfPyramidsP3},
                                    {"PyramidsP4", ZmfPyramidsP4},
                                    {"PrismsP2", ZmfPrismsP2},
                                    {"PrismsP3", ZmfPrismsP3},
                                    {"PrismsP4", ZmfPrismsP4},
                                    {"HexahedraQ2", ZmfHexahedraQ2},
                                    {"HexahedraQ3", ZmfHexahedraQ3},
                                    {"HexahedraQ4", ZmfHexahedraQ4}};

// The kinds whose lines have no fixed length: read_mesh refuses a file that holds them rather
// than return it without them.
constexpr int kNotCarried[] = {ZmfPolygons, ZmfPolyhedra};

// Keys of a mesh dictionary that write_mesh takes without writing them: the adaptation's
// fields, which no mesh file holds.
constexpr const char* kNotWritten[] = {"solution", "sensor"};

static_assert(kWritten[0].kwd == ZmfEdges, "the edges come first: lists name their entries");

const ElementKind* kind_of(int kwd) {
  for (const ElementKind& k : kWritten)
    if (k.kwd == kwd) return &k;
  return nullptr;
}

// The keywords of the file that read_mesh does not return, each named with its line count, so
// that a file written back is not taken for the whole of the one read.
void name_left_out(int64_t h, const char* name) {
  for (int kwd = 1; kwd <= ZmfMaxKwd; ++kwd) {
    if (kwd == ZmfVertices || kind_of(kwd) != nullptr || std::strcmp(ZmfKwdFmt[kwd][1], "i") != 0)
      continue;
    const int64_t n = ZmfStatKwd(h, kwd);
    if (n >= 1)
      say_error("  ** warning : pykro: read_mesh leaves out %s (%lld lines) of %s \n",
                ZmfKwdFmt[kwd][0], static_cast<long long>(n), name);
  }
}

}  // namespace

bool pykro::file_key(const char* key) {
  for (const ElementKind& k : kWritten)
    if (std::strcmp(k.key, key) == 0) return true;
  return false;
}

PyObject* pykro_ReadMesh(PyObject*, PyObject* args) {
  Name name;
  if (!PyArg_ParseTuple(args, "O&:read_mesh", PyUnicode_FSConverter, &name.bytes)) return nullptr;
  return pykro_ReadMeshFile(name.c_str());
}

PyObject* pykro_ReadMeshFile(const char* name) {
  int ver = 0, dim = 0;
  File f;
  if ((f.h = open_input(name, "mesh", &ver, &dim)) == 0) return nullptr;

  // Rows of another dimension would be read shifted, every number in the wrong place.
  if (const int rows = ZmfVertexRowsDimension(f.h); rows != 0 && rows != dim) {
    refuse("Vertices", DRAVIK_EXIT_IO,
           "%s says Dimension %d, but its Vertices row 1 is a row of dimension %d", name, dim,
           rows);
    return nullptr;
  }
  PyObject* dict = PyDict_New();
  if (dict == nullptr) return nullptr;
  const int64_t nv = ZmfStatKwd(f.h, ZmfVertices);
  PyArrayObject* xyz = new_reals(nv, dim);
  PyArrayObject* refs = xyz != nullptr ? new_ints(nv, -1) : nullptr;
  if (refs == nullptr) {
    Py_XDECREF(xyz);
    Py_DECREF(dict);
    return nullptr;
  }
  if (nv > 0) {
    // Single-precision coordinates (version 1) widen on the way.
    double* c = reals(xyz);
    double* last = c + (nv - 1) * dim;
    int* r = ints(refs);
    const int ok =
        ZmfGotoKwd(f.h, ZmfVertices) == 1 &&
        (dim == 2 ? ZmfGetBlock(f.h, ZmfVertices, int64_t{1}, nv, 0, nullptr, nullptr, ZmfDouble, c,
                                last, ZmfDouble, c + 1, last + 1, ZmfInt, r, r + (nv - 1))
                  : ZmfGetBlock(f.h, ZmfVertices, int64_t{1}, nv, 0, nullptr, nullptr, ZmfDouble, c,
                                last, ZmfDouble, c + 1, last + 1, ZmfDouble, c + 2, last + 2,
                                ZmfInt, r, r + (nv - 1))) == 1;
    if (!ok) {
      Py_DECREF(xyz);
      Py_DECREF(refs);
      Py_DECREF(dict);
      PyErr_Format(PyExc_OSError, "cannot read Vertices from %s", name);
      return nullptr;
    }
  }
  if (put(dict, dim == 2 ? "xy" : "xyz", xyz) < 0) {
    Py_DECREF(refs);
    Py_DECREF(dict);
    return nullptr;
  }
  if (put(dict, kVertexReferences, refs) < 0) {
    Py_DECREF(dict);
    return nullptr;
  }

  for (const int kwd : kNotCarried) {
    if (ZmfStatKwd(f.h, kwd) < 1) continue;
    Py_DECREF(dict);
    refuse(ZmfKwdFmt[kwd][0], DRAVIK_EXIT_IO, "%s holds %s, which read_mesh does not read", name,
           ZmfKwdFmt[kwd][0]);
    return nullptr;
  }
  // The kinds in the order of the dictionary: those it has always held first.
  std::vector<ElementKind> read;
  for (const int kwd : {ZmfTriangles, ZmfTetrahedra, ZmfEdges, ZmfCorners, ZmfTrianglesP2,
                        ZmfEdgesP2, ZmfTrianglesP3, ZmfEdgesP3, ZmfTrianglesP4, ZmfEdgesP4})
    read.push_back(*kind_of(kwd));
  for (const ElementKind& k : kWritten)
    if (std::none_of(read.begin(), read.end(),
                     [&](const ElementKind& r) { return r.kwd == k.kwd; }))
      read.push_back(k);
  name_left_out(f.h, name);
  for (const ElementKind& k : read) {
    const int64_t n = ZmfStatKwd(f.h, k.kwd);
    if (n < 1) continue;
    PyArrayObject* a = new_ints(n, k.lists != 0 ? -1 : columns(k));
    if (a != nullptr && read_ints(f.h, ver, k.kwd, n, columns(k), ints(a), name) < 0) {
      Py_DECREF(a);
      a = nullptr;
    }
    if (put(dict, k.key, a) < 0) {
      Py_DECREF(dict);
      return nullptr;
    }
  }
  f.close();
  return dict;
}

PyObject* pykro_ReadSol(PyObject*, PyObject* args) {
  Name name;
  if (!PyArg_ParseTuple(args, "O&:read_sol", PyUnicode_FSConverter, &name.bytes)) return nullptr;
  int ver = 0, dim = 0;
  File f;
  if ((f.h = open_input(name.c_str(), "solution", &ver, &dim)) == 0) return nullptr;
  int ntyp = 0, size = 0;
  int64_t n = ZmfStatKwd(f.h, ZmfSolAtVertices, &ntyp, &size, nullptr);
  if (n < 1 || size < 1) n = size = 0;
  PyArrayObject* a = new_reals(n, size);
  if (a == nullptr) return nullptr;
  if (n > 0) {
    double* v = reals(a);
    if (ZmfGotoKwd(f.h, ZmfSolAtVertices) != 1 ||
        ZmfGetBlock(f.h, ZmfSolAtVertices, int64_t{1}, n, 0, nullptr, nullptr, ZmfDoubleVec, size,
                    v, v + (n - 1) * size) != 1) {
      Py_DECREF(a);
      PyErr_Format(PyExc_OSError, "cannot read SolAtVertices from %s", name.c_str());
      return nullptr;
    }
  }
  f.close();
  return reinterpret_cast<PyObject*>(a);
}

namespace {

// The arrays of a dictionary to write, converted and checked before any file is touched, so
// that a refused dictionary leaves no half-written file behind.
struct Written {
  int dim = 3;
  PyArrayObject* xyz = nullptr;
  PyArrayObject* refs = nullptr;  // null: every vertex reference 0
  PyArrayObject* elements[std::size(kWritten)] = {};
  PyArrayObject* metric = nullptr;
  ~Written() {
    Py_XDECREF(xyz);
    Py_XDECREF(refs);
    for (PyArrayObject* a : elements) Py_XDECREF(a);
    Py_XDECREF(metric);
  }
};

// Converts and checks every array of dict; 0, or -1 with an error set.
int take_arrays(PyObject* dict, Written& w) {
  // A key no file holds would be dropped without a word: a misspelt one too.
  std::vector<const char*> keys = {"xy", "xyz", kVertexReferences, "metric"};
  for (const ElementKind& k : kWritten) keys.push_back(k.key);
  keys.insert(keys.end(), std::begin(kNotWritten), std::end(kNotWritten));
  keys.push_back(nullptr);
  if (check_keys(dict, keys.data(), 14, "mesh") < 0) return -1;
  PyObject* coords = PyDict_GetItemString(dict, "xy");
  w.dim = coords != nullptr ? 2 : 3;
  const char* ckey = w.dim == 2 ? "xy" : "xyz";
  if (coords == nullptr) coords = PyDict_GetItemString(dict, "xyz");
  if (coords == nullptr) {
    return refuse("xyz", DRAVIK_EXIT_IO,
                  "no coordinates in dictionary, set key xy in 2D or xyz in 3D");
  }
  if ((w.xyz = real_array(coords, ckey)) == nullptr) return -1;
  if (cols(w.xyz) < w.dim) {
    return refuse(ckey, DRAVIK_EXIT_IO, "\"%s\" must have shape [n, %d]", ckey, w.dim);
  }
  const npy_intp nv = rows(w.xyz);
  if (count32(nv, ckey) < 0 || coordinates_finite(w.xyz, w.dim, ckey) < 0) return -1;
  if (PyObject* refs = PyDict_GetItemString(dict, kVertexReferences)) {
    if ((w.refs = int_array(refs, kVertexReferences)) == nullptr) return -1;
    if (rows(w.refs) != nv || cols(w.refs) > 1) {
      return refuse(kVertexReferences, DRAVIK_EXIT_IO, "\"%s\" must have shape [%lld]",
                    kVertexReferences, static_cast<long long>(nv));
    }
  }

  for (size_t e = 0; e < std::size(kWritten); ++e) {
    const ElementKind& k = kWritten[e];
    PyObject* obj = PyDict_GetItemString(dict, k.key);
    if (obj == nullptr) continue;
    PyArrayObject* a = w.elements[e] = int_array(obj, k.key);
    if (a == nullptr) return -1;
    const bool list = k.lists != 0;
    if (cols(a) < (list ? -1 : columns(k)) || cols(a) == 0) {
      return refuse(k.key, DRAVIK_EXIT_IO, "\"%s\" must have shape [n, %d] or more columns", k.key,
                    columns(k));
    }
    if (count32(rows(a), k.key) < 0) return -1;
    // Every element but its reference names a vertex of the mesh; a list's value a vertex, or an
    // entry of "Edges" (written before them).
    const npy_intp c = list ? std::max<npy_intp>(cols(a), 1) : cols(a);
    const int nvert = list ? 1 : columns(k) - 1;
    const bool edges = k.lists == ZmfEdges;
    const npy_intp limit = !edges ? nv : w.elements[0] != nullptr ? rows(w.elements[0]) : 0;
    npy_intp row = 0;
    int v = 0;
    if (!vertices_in_range(ints(a), rows(a), c, nvert, limit, &row, &v)) {
      return refuse(k.key, DRAVIK_EXIT_TOPOLOGY, "\"%s\" row %lld names %s %d, not in [1, %lld]",
                    k.key, static_cast<long long>(row), edges ? "edge" : "vertex", v,
                    static_cast<long long>(limit));
    }
  }

  if (PyObject* met = PyDict_GetItemString(dict, "metric")) {
    if ((w.metric = real_array(met, "metric")) == nullptr) return -1;
    const int ncomp = w.dim == 2 ? 3 : 6;
    if (cols(w.metric) < ncomp || rows(w.metric) != nv) {
      return refuse("metric", DRAVIK_EXIT_METRIC, "\"metric\" must have shape [%lld, %d] in %dD",
                    static_cast<long long>(nv), ncomp, w.dim);
    }
  }
  return 0;
}

// The keyword of one integer array: its first `columns` values a row (or the first of each
// row, or each element of a one-dimensional array, for a single column).
int write_ints(int64_t h, int kwd, PyArrayObject* a, int columns) {
  const int64_t n = rows(a);
  if (ZmfSetKwd(h, kwd, n) != 1) return 0;
  if (n == 0) return 1;
  const npy_intp c = std::max<npy_intp>(cols(a), 1);
  int* d = ints(a);
  return ZmfSetBlock(h, kwd, int64_t{1}, n, 0, nullptr, nullptr, ZmfIntVec, columns, d,
                     d + (n - 1) * c);
}

// The name of the metric file of a mesh file: cut at the first ".mesh", then ".solb" when
// the name held ".meshb", else ".sol". run.mesh.d/case.meshb gives run.solb.
std::string metric_name(const std::string& mesh) {
  const bool binary = mesh.find(".meshb") != std::string::npos;
  std::string s = mesh.substr(0, mesh.find(".mesh"));
  return s + (binary ? ".solb" : ".sol");
}

PyObject* cannot_create(const char* name) {
  say_error("  ** error : pykro: cannot create file %s, valid extensions are .mesh or .meshb \n",
            name);
  if (errno != 0) return PyErr_SetFromErrnoWithFilename(PyExc_OSError, name);
  PyErr_Format(PyExc_OSError, "cannot create file %s, valid extensions are .mesh or .meshb", name);
  return nullptr;
}

// The version the host's writers choose for a file of nv vertices and these element rows: 2
// (read by the common readers) unless the file outgrows 4-byte positions.
int file_version(const Written& w) {
  int64_t ints = 0;
  for (size_t e = 0; e < std::size(kWritten); ++e)
    if (w.elements[e] != nullptr) ints += rows(w.elements[e]) * columns(kWritten[e]);
  const int64_t nv = rows(w.xyz);
  if (nv > INT_MAX || ints / 5 > INT_MAX) return 3;
  return GetFilVer(static_cast<int>(nv), static_cast<int>(ints / 5),
                   static_cast<int>((ints % 5 + 3) / 4));
}

// Opens name for writing, in that version, when it is a mesh (solution) file name; 0 with errno
// set to the system's reason, or 0 for a name of another kind.
int64_t create(const char* name, bool solution, int version, int dim) {
  const std::string s = name;
  const bool ok =
      solution ? s.find(".sol") != std::string::npos : s.find(".mesh") != std::string::npos;
  errno = 0;
  if (!ok) return 0;
  const int64_t h = ZmfOpenMesh(name, ZmfWrite, version, dim);
  if (h == 0 && errno == 0) errno = EIO;
  return h;
}

// Raises pykro.Error with the file-write code for the file `name` of a set under way, the
// system's reason (errno) as its cause.
PyObject* not_written(const char* name) {
  if (errno == 0) errno = EIO;
  const int err = errno;
  PyErr_SetFromErrnoWithFilename(PyExc_OSError, name);
  PyObject *type, *cause, *tb;
  PyErr_Fetch(&type, &cause, &tb);
  PyErr_NormalizeException(&type, &cause, &tb);
  if (tb != nullptr && cause != nullptr) PyException_SetTraceback(cause, tb);
  Py_XDECREF(type);
  Py_XDECREF(tb);
  fail_code(DRAVIK_EXIT_IO, "cannot write %s: %s", name, std::strerror(err));
  if (cause != nullptr) {
    PyObject *t, *v, *b;
    PyErr_Fetch(&t, &v, &b);
    PyErr_NormalizeException(&t, &v, &b);
    if (v != nullptr)
      PyException_SetCause(v, cause);  // steals cause
    else
      Py_DECREF(cause);
    PyErr_Restore(t, v, b);
  }
  return nullptr;
}

// The metric file beside the mesh; false (errno set) when it cannot be written.
bool pykro_WriteMetric(int dim, PyArrayObject* metric, const char* name) {
  const int64_t n = rows(metric);
  const int ncomp = dim == 2 ? 3 : 6;
  // The file beside the mesh named: a link planted there is replaced, not written through.
  struct Beside {
    int outer = ZmfReplaceLinks(1);
    ~Beside() {
      if (outer >= 0) ZmfReplaceLinks(outer);
    }
  } const beside;
  File f;
  // The version the host's metric writer takes for as many values.
  f.h = create(name, true, n > INT_MAX ? 3 : GetFilVerSol(static_cast<int>(n), ncomp), dim);
  if (f.h == 0) {
    say_error("  ** error : pykro: cannot create file %s, valid extensions are .mesh or .meshb \n",
              name);
    return false;
  }
  const int type = ZmfSymMat;
  double* m = reals(metric);
  int ok = ZmfSetKwd(f.h, ZmfSolAtVertices, n, 1, &type);
  if (ok && n > 0)
    ok = ZmfSetBlock(f.h, ZmfSolAtVertices, int64_t{1}, n, 0, nullptr, nullptr, ZmfDoubleVec, ncomp,
                     m, m + (n - 1) * cols(metric));
  errno = 0;
  return f.close(ok) != 0;
}

// Ends the process as sig would have, once the files under way are dropped.
void drop_outputs_and_end(int sig) {
  ZmfDropPendingFiles();
  signal(sig, SIG_DFL);
  raise(sig);
}

// While write_mesh writes, a signal that would end the process at its default (a kill, a
// hang-up, a timer, a limit) first drops the files under way, as the host's handlers do, so
// that no temporary file is left beside the names. A signal the interpreter or the program
// handles or ignores keeps its handling (Ctrl-C raises KeyboardInterrupt once the call returns).
// Calls hold the interpreter lock while they write: one scope at a time.
class DropOutputsOnEndingSignals {
 public:
  DropOutputsOnEndingSignals() {
    for (size_t k = 0; k < std::size(kSignals); ++k) {
      struct sigaction sa;
      set_[k] = sigaction(kSignals[k], nullptr, &old_[k]) == 0 &&
                !(old_[k].sa_flags & SA_SIGINFO) && old_[k].sa_handler == SIG_DFL;
      if (!set_[k]) continue;
      std::memset(&sa, 0, sizeof sa);
      sa.sa_handler = drop_outputs_and_end;
      sigemptyset(&sa.sa_mask);
      set_[k] = sigaction(kSignals[k], &sa, nullptr) == 0;
    }
  }
  ~DropOutputsOnEndingSignals() {
    for (size_t k = 0; k < std::size(kSignals); ++k)
      if (set_[k]) sigaction(kSignals[k], &old_[k], nullptr);
  }
  DropOutputsOnEndingSignals(const DropOutputsOnEndingSignals&) = delete;
  DropOutputsOnEndingSignals& operator=(const DropOutputsOnEndingSignals&) = delete;

 private:
  static constexpr int kSignals[] = {SIGTERM, SIGHUP,  SIGQUIT,   SIGALRM, SIGUSR1,
                                     SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};
  struct sigaction old_[std::size(kSignals)];
  bool set_[std::size(kSignals)] = {};
};

// The files of one write_mesh call, which replace earlier ones together or not at all; a set
// not committed drops what it holds.
struct FileSet {
  bool open = ZmfOpenSet() != 0;
  ~FileSet() {
    if (open) ZmfCloseSet(0);
  }
  bool commit() {
    open = false;
    return ZmfCloseSet(1) != 0;
  }
};

}  // namespace

PyObject* pykro_WriteMesh(PyObject*, PyObject* args) {
  PyObject* dict = nullptr;
  Name name;
  if (!PyArg_ParseTuple(args, "OO&:write_mesh", &dict, PyUnicode_FSConverter, &name.bytes))
    return nullptr;
  if (!PyDict_Check(dict)) {
    say_error("  ** error : pykro: Please provide a dictionary on input to write a mesh \n");
    PyErr_SetString(PyExc_TypeError, "write_mesh takes a dictionary of the mesh's arrays");
    return nullptr;
  }
  Written w;
  if (take_arrays(dict, w) < 0) return nullptr;

  const DropOutputsOnEndingSignals ending;
  FileSet set;
  if (!set.open) return PyErr_NoMemory();
  File f;
  f.h = create(name.c_str(), false, file_version(w), w.dim);
  if (f.h == 0) return cannot_create(name.c_str());
  const int64_t nv = rows(w.xyz);
  int ok = ZmfSetKwd(f.h, ZmfVertices, nv);
  if (ok && nv > 0) {
    double* c = reals(w.xyz);
    double* last = c + (nv - 1) * cols(w.xyz);
    int zero = 0;
    int* r = w.refs != nullptr ? ints(w.refs) : &zero;
    int* rlast = w.refs != nullptr ? r + (nv - 1) : &zero;
    ok = w.dim == 2 ? ZmfSetBlock(f.h, ZmfVertices, int64_t{1}, nv, 0, nullptr, nullptr, ZmfDouble,
                                  c, last, ZmfDouble, c + 1, last + 1, ZmfInt, r, rlast)
                    : ZmfSetBlock(f.h, ZmfVertices, int64_t{1}, nv, 0, nullptr, nullptr, ZmfDouble,
                                  c, last, ZmfDouble, c + 1, last + 1, ZmfDouble, c + 2, last + 2,
                                  ZmfInt, r, rlast);
  }
  for (size_t e = 0; e < std::size(kWritten) && ok; ++e)
    if (w.elements[e] != nullptr)
      ok = write_ints(f.h, kWritten[e].kwd, w.elements[e], columns(kWritten[e]));
  errno = 0;
  if (!f.close(ok)) return not_written(name.c_str());
  if (w.metric != nullptr) {
    const std::string sol = metric_name(name.c_str());
    if (!pykro_WriteMetric(w.dim, w.metric, sol.c_str())) return not_written(sol.c_str());
  }
  if (!set.commit()) {
    const char* failed = ZmfSetFailure();
    return not_written(failed != nullptr ? failed : name.c_str());
  }
  Py_RETURN_NONE;
}
