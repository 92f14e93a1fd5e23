// Shared declarations of the pykro module: the Python and numpy headers in the one
// configuration every source file of the module must see, the array helpers and the methods.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
// One numpy interface table for the whole module, set by the initialisation.
#define PY_ARRAY_UNIQUE_SYMBOL PyArray_API
#ifndef PYKRO_IMPORTS_NUMPY
#define NO_IMPORT_ARRAY
#endif
#include <numpy/arrayobject.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/mesh/mesh_record.h"

namespace pykro {

// pykro.Error, a RuntimeError carrying the engine's exit code, its meaning and the engine's
// last error line; pykro.InputError, an Error and a ValueError, when the code comes from an
// entry of the caller's dictionaries, which it names.
extern PyObject* Error;
extern PyObject* InputError;
// pykro.MissingFileError, an Error and a FileNotFoundError, when the run ended on a file it names
// that is not there.
extern PyObject* MissingFileError;

// Prints a line of the module on Python's sys.stdout; while this thread's call takes the run's
// lines (pykro_TeeStart), among them, so that it keeps its place.
void say(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The same for an error or a warning line, on sys.stderr (the host prints its own there).
void say_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Prints "  ** error : pykro: <message> " (say_error) and sets `type` with the message.
// Returns null, so that a method can `return fail(...)`.
PyObject* fail(PyObject* type, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Prints the message as fail() does and sets pykro.Error with code (no key). Returns null.
PyObject* fail_code(int code, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Sets pykro.Error for a run that ended with code, or pykro.InputError when key (the entry
// blamed) is not null or the code is the usage code; line is the engine's last error line, or
// null.
void set_engine_error(int code, const char* key, const char* line);
// The module's own refusal of the entry key, as the run would end on it (code): prints the
// message as fail() does and sets pykro.InputError. Returns -1.
int refuse(const char* key, int code, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// Row-major contiguous aligned arrays of the wanted element type, 1 or 2 dimensions, or null
// with an error set. Reals convert under numpy's safe casting; integers too, with a fallback
// through 64-bit integers whose values must all fit 32 bits (InputError naming key otherwise).
PyArrayObject* real_array(PyObject* obj, const char* key);
PyArrayObject* int_array(PyObject* obj, const char* key);

// Rows of an array (first dimension) and columns (second, or -1 for a one-dimensional array).
inline npy_intp rows(PyArrayObject* a) { return PyArray_DIM(a, 0); }
inline npy_intp cols(PyArrayObject* a) { return PyArray_NDIM(a) >= 2 ? PyArray_DIM(a, 1) : -1; }
inline double* reals(PyArrayObject* a) { return static_cast<double*>(PyArray_DATA(a)); }
inline int* ints(PyArrayObject* a) { return static_cast<int*>(PyArray_DATA(a)); }

// A new array of shape [n] (m < 0) or [n, m] of float64 or int32 that owns its buffer; null
// with MemoryError set when it cannot be had.
PyArrayObject* new_reals(npy_intp n, npy_intp m);
PyArrayObject* new_ints(npy_intp n, npy_intp m);

// Stores value under key in dict and drops the caller's reference; -1 on failure.
int put(PyObject* dict, const char* key, PyArrayObject* value);

// A count that must fit the engine's 32-bit counts; -1 with InputError naming key otherwise.
int count32(npy_intp n, const char* key);

// Whether the first nvert columns of the n rows of d (stride integers a row) all name a vertex
// 1..nv; else false with the first row (from 1) and vertex outside.
bool vertices_in_range(const int* d, npy_intp n, npy_intp stride, int nvert, npy_intp nv,
                       npy_intp* row, int* vertex);

// 0 when the first dim columns of the coordinates xyz (float64 [n, dim or more]) are finite,
// else -1 with InputError naming key and the first row that is not (the file code).
int coordinates_finite(PyArrayObject* xyz, int dim, const char* key);

// The entry of a mesh dictionary that holds the vertex references of a file, int32 [n].
inline constexpr char kVertexReferences[] = "VertexReferences";

// Whether key is a keyword of the mesh files that read_mesh returns and write_mesh writes.
bool file_key(const char* key);

// The first key of dict that is not a string or not one of names (null-ended): 0 when none,
// else -1 with TypeError or, naming the key, pykro.InputError (code) set. what says whose keys;
// a keyword of the mesh files is named as elements the call does not take.
int check_keys(PyObject* dict, const char* const* names, int code, const char* what);

}  // namespace pykro

// The run's lines on the C streams stdout and stderr, taken from the thread of the call and the
// engine's workers while other threads' lines pass on untouched. The line holding "## ERROR"
// that opened the last run of such lines is kept (the cause; the lines after it tell what the
// failure left undone), as the host takes its reason. Plain data: it lives in records that the
// engine's jump may abandon.
struct EngineOutput {
  int running;
  FILE* saved[2];  // the streams stood in for, given back at the stop
  FILE* stand[2];  // the stand-ins put in their place
  int route[2];    // stream k goes to descriptor route[k] + 1, or is held for Python, or dropped
  size_t plen[2];
  char partial[2][512];
  char last[512];
  int in_errors[2];  // the last finished line of stream k was an error line
  int error_seen;    // an error line of the run went to standard error
  char* held[2];     // what the streams hold for sys.stdout and sys.stderr
  size_t nheld[2], room[2], lost[2];
};
// Takes the run's lines (t zeroed at first, `last` kept from an earlier start); when that
// cannot be done the streams stay as they are (running 0). With for_python the lines go where
// sys.stdout and sys.stderr go, else to descriptors 1 and 2 (a log file). Under the interpreter
// lock.
void pykro_TeeStart(EngineOutput* t, int for_python);
// Gives the streams back and writes what was held to sys.stdout and sys.stderr. Under the
// interpreter lock.
void pykro_TeeStop(EngineOutput* t);

// The methods of the module (positional arguments only).
PyObject* pykro_ReadMesh(PyObject* self, PyObject* args);
// read_mesh of the file name: its dictionary, or null with an error set.
PyObject* pykro_ReadMeshFile(const char* name);
PyObject* pykro_WriteMesh(PyObject* self, PyObject* args);
PyObject* pykro_ReadSol(PyObject* self, PyObject* args);
PyObject* pykro_AdapMesh(PyObject* self, PyObject* args);

// The plain arrays of a mesh dictionary, as dravik_MeshFromArray reads them.
struct DravikPythonMesh {
  int Dim;
  int NbrVer, NbrTri, NbrTet, NbrEdg, NbrCor, NbrReq;
  kro_double3* crd;
  int* refver;
  kro_int4* bface;
  int* lfasu;
  kro_int4* intmat;
  int* ledom;
  kro_int3* edg;
  int* cor;
  int* req;  // NbrReq required vertices
};

void dravik_IniPythonMesh(DravikPythonMesh* msh);
void dravik_FreePythonMesh(DravikPythonMesh* msh);
// Fills msh from the dictionary; 0 on success, -1 with a Python error set (bad element types,
// integers beyond 32 bits, memory). Shape problems are printed and leave entities out.
int dravik_Python2Mesh(PyObject* dict, DravikPythonMesh* msh);
// Stores "metric" or "sensor" of the dictionary (NbrVer input vertices) in the record; 1 on
// success (also when neither key is there), 0 with a Python error set.
int py_ReadSolutionMetric(PyObject* dict, DravikMesh* msh, int NbrVer);
// The adapted mesh of the record into the result dictionary; 0, or -1 with an error set.
int dravik_Mesh2Python(PyObject* result, DravikMesh* msh);
// The input "solution" (already converted, rows checked against the input vertices) carried
// to the adapted mesh as result["solution"]. inbuf receives the background copy it builds, so
// that the caller frees it also when the engine ends the run inside the interpolation.
// 0, or -1 with an error set.
int pykro_ItpSolution(DravikMesh* msh, PyArrayObject* solution, PyObject* result, double** inbuf);
