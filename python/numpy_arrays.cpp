// Conversions between Python objects and the plain arrays of the module, and its failures.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/foundation/exit.h"
#include "pykro.h"

namespace pykro {

PyObject* Error = nullptr;
PyObject* InputError = nullptr;
PyObject* MissingFileError = nullptr;

namespace {

// The message of fmt into msg, printed as the module's error line.
void error_line(char (&msg)[1024], const char* fmt, va_list ap) {
  std::vsnprintf(msg, sizeof msg, fmt, ap);
  say_error("  ** error : pykro: %s \n", msg);
}

// The file a failed run's line names as not found or not opened (the name after "FILE " or
// "LIBRARY "), when no file of that name is there (the engine's "[b]" standing for either
// extension); empty otherwise.
std::string missing_file(const char* line) {
  if (line == nullptr) return {};
  const std::string l = line;
  if (l.find(" NOT FOUND") == std::string::npos && l.find("CANNOT OPEN") == std::string::npos)
    return {};
  size_t at = std::string::npos;
  for (const std::string word : {"FILE ", "LIBRARY "})
    if (at == std::string::npos && (at = l.find(word)) != std::string::npos) at += word.size();
  if (at == std::string::npos) return {};
  const std::string name = l.substr(at, l.find(' ', at) - at);
  const bool either = name.ends_with("[b]");
  const std::string base = either ? name.substr(0, name.size() - 3) : name;
  auto there = [](const std::string& n) { return access(n.c_str(), F_OK) == 0; };
  if (name.empty() || there(base) || (either && there(base + "b"))) return {};
  return name;
}

// Raises type (Error, InputError or MissingFileError, then with file) with msg and the
// attributes code, meaning, line and key (None for a null line or key).
void raise_error(PyObject* type, int code, const char* key, const char* line, const char* msg,
                 const std::string& file = {}) {
  PyObject* exc = type == MissingFileError
                      ? PyObject_CallFunction(type, "iss", ENOENT, msg, file.c_str())
                      : PyObject_CallFunction(type, "s", msg);
  if (exc == nullptr) return;  // the failure to build it stands instead
  PyObject* values[] = {PyLong_FromLong(code), PyUnicode_FromString(dravik_exitMeaning(code)),
                        line != nullptr ? PyUnicode_DecodeUTF8(line, std::strlen(line), "replace")
                                        : Py_NewRef(Py_None),
                        key != nullptr ? PyUnicode_FromString(key) : Py_NewRef(Py_None)};
  const char* names[] = {"code", "meaning", "line", "key"};
  bool ok = true;
  for (int k = 0; k < 4; ++k) {
    ok = ok && values[k] != nullptr && PyObject_SetAttrString(exc, names[k], values[k]) == 0;
    Py_XDECREF(values[k]);
  }
  if (ok) PyErr_SetObject(type, exc);
  Py_DECREF(exc);
}

// Prints the message of fmt as the module's error line and raises type with it.
void raise_line(PyObject* type, int code, const char* key, const char* fmt, va_list ap) {
  char msg[1024];
  error_line(msg, fmt, ap);
  raise_error(type, code, key, nullptr, msg);
}

}  // namespace

void set_engine_error(int code, const char* key, const char* line) {
  char msg[1024];
  int n = key != nullptr ? std::snprintf(msg, sizeof msg, "\"%s\": ", key) : 0;
  n += std::snprintf(msg + n, sizeof msg - n, "dravik ended the run with exit code %d (%s)", code,
                     dravik_exitMeaning(code));
  if (line != nullptr && *line != '\0') std::snprintf(msg + n, sizeof msg - n, ": %s", line);
  // A file the call names and that is not there is the file-not-found kind, whatever entry
  // named it.
  if (const std::string file = code == DRAVIK_EXIT_IO ? missing_file(line) : std::string();
      !file.empty())
    return raise_error(MissingFileError, code, key, line, msg, file);
  // The usage code is a refusal of what the call gave, whether or not one key is to blame.
  raise_error(key != nullptr || code == DRAVIK_EXIT_USAGE ? InputError : Error, code, key, line,
              msg);
}

PyObject* fail(PyObject* type, const char* fmt, ...) {
  char msg[1024];
  va_list ap;
  va_start(ap, fmt);
  error_line(msg, fmt, ap);
  va_end(ap);
  PyErr_SetString(type, msg);
  return nullptr;
}

PyObject* fail_code(int code, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  raise_line(Error, code, nullptr, fmt, ap);
  va_end(ap);
  return nullptr;
}

int refuse(const char* key, int code, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  raise_line(InputError, code, key, fmt, ap);
  va_end(ap);
  return -1;
}

namespace {

PyArrayObject* as_type(PyObject* obj, int type) {
  // Safe casting only (no FORCECAST); one or two dimensions.
  return reinterpret_cast<PyArrayObject*>(
      PyArray_FromAny(obj, PyArray_DescrFromType(type), 1, 2, NPY_ARRAY_IN_ARRAY, nullptr));
}

}  // namespace

PyArrayObject* real_array(PyObject* obj, const char* key) {
  PyArrayObject* a = as_type(obj, NPY_FLOAT64);
  if (a == nullptr) {
    if (PyErr_ExceptionMatches(PyExc_MemoryError)) return nullptr;
    PyErr_Clear();
    return reinterpret_cast<PyArrayObject*>(
        fail(PyExc_TypeError, "\"%s\" must be an array of reals of one or two dimensions", key));
  }
  return a;
}

PyArrayObject* int_array(PyObject* obj, const char* key) {
  // Booleans cast safely to 0 and 1, which would read as vertex numbers.
  if (PyArray_Check(obj) && PyArray_ISBOOL(reinterpret_cast<PyArrayObject*>(obj)))
    return reinterpret_cast<PyArrayObject*>(fail(
        PyExc_TypeError,
        "\"%s\" holds booleans; give vertex numbers (from 1) and references as integers", key));
  PyArrayObject* a = as_type(obj, NPY_INT32);
  if (a != nullptr) return a;
  if (PyErr_ExceptionMatches(PyExc_MemoryError)) return nullptr;
  PyErr_Clear();
  PyArrayObject* wide = as_type(obj, NPY_INT64);
  if (wide == nullptr) {
    if (PyErr_ExceptionMatches(PyExc_MemoryError)) return nullptr;
    PyErr_Clear();
    return reinterpret_cast<PyArrayObject*>(
        fail(PyExc_TypeError, "\"%s\" must be an array of integers of one or two dimensions", key));
  }
  // Keeping the low 32 bits of a larger value would name another vertex: refuse it.
  const npy_intp n = PyArray_SIZE(wide);
  const auto* w = static_cast<const int64_t*>(PyArray_DATA(wide));
  for (npy_intp i = 0; i < n; ++i) {
    if (w[i] < INT_MIN || w[i] > INT_MAX) {
      const long long v = w[i];
      Py_DECREF(wide);
      refuse(key, DRAVIK_EXIT_IO, "\"%s\" holds %lld, beyond 32-bit integers", key, v);
      return nullptr;
    }
  }
  a = reinterpret_cast<PyArrayObject*>(
      PyArray_SimpleNew(PyArray_NDIM(wide), PyArray_DIMS(wide), NPY_INT32));
  if (a != nullptr) {
    int* d = ints(a);
    for (npy_intp i = 0; i < n; ++i) d[i] = static_cast<int>(w[i]);
  }
  Py_DECREF(wide);
  return a;
}

PyArrayObject* new_reals(npy_intp n, npy_intp m) {
  npy_intp dims[2] = {n, m};
  return reinterpret_cast<PyArrayObject*>(PyArray_SimpleNew(m < 0 ? 1 : 2, dims, NPY_FLOAT64));
}

PyArrayObject* new_ints(npy_intp n, npy_intp m) {
  npy_intp dims[2] = {n, m};
  return reinterpret_cast<PyArrayObject*>(PyArray_SimpleNew(m < 0 ? 1 : 2, dims, NPY_INT32));
}

int put(PyObject* dict, const char* key, PyArrayObject* value) {
  if (value == nullptr) return -1;
  const int rc = PyDict_SetItemString(dict, key, reinterpret_cast<PyObject*>(value));
  Py_DECREF(value);
  return rc;
}

int count32(npy_intp n, const char* key) {
  if (n > INT_MAX)
    return refuse(key, DRAVIK_EXIT_MEMORY, "\"%s\" has %lld rows, more than a mesh may hold", key,
                  static_cast<long long>(n));
  return static_cast<int>(n);
}

bool vertices_in_range(const int* d, npy_intp n, npy_intp stride, int nvert, npy_intp nv,
                       npy_intp* row, int* vertex) {
  for (npy_intp i = 0; i < n; ++i)
    for (int j = 0; j < nvert; ++j) {
      const int v = d[i * stride + j];
      if (v < 1 || v > nv) {
        *row = i + 1;
        *vertex = v;
        return false;
      }
    }
  return true;
}

int coordinates_finite(PyArrayObject* xyz, int dim, const char* key) {
  const double* c = reals(xyz);
  const npy_intp stride = cols(xyz);
  for (npy_intp i = 0; i < rows(xyz); ++i)
    for (int j = 0; j < dim; ++j) {
      const double v = c[i * stride + j];
      if (std::isfinite(v)) continue;
      // No pass can place such a vertex, and no reader takes it back.
      return refuse(key, DRAVIK_EXIT_IO, "\"%s\" row %lld holds %g; coordinates must be finite",
                    key, static_cast<long long>(i + 1), v);
    }
  return 0;
}

int check_keys(PyObject* dict, const char* const* names, int code, const char* what) {
  PyObject* key = nullptr;
  PyObject* value = nullptr;
  Py_ssize_t pos = 0;
  while (PyDict_Next(dict, &pos, &key, &value)) {
    const char* s = PyUnicode_Check(key) ? PyUnicode_AsUTF8(key) : nullptr;
    if (s == nullptr) {
      PyErr_Clear();
      fail(PyExc_TypeError, "%s keys are strings, not %s", what, Py_TYPE(key)->tp_name);
      return -1;
    }
    bool known = false;
    for (const char* const* n = names; *n != nullptr && !known; ++n)
      known = std::strcmp(s, *n) == 0;
    if (known) continue;
    // An element kind read_mesh returns is no misspelt key.
    if (file_key(s))
      return refuse(s, code,
                    "\"%s\" holds elements that this call does not take: adapt_mesh adapts "
                    "\"Triangles\" and \"Tetrahedra\"",
                    s);
    // The accepted keys, to set a misspelt one right.
    char list[512] = "";
    size_t used = 0;
    for (const char* const* n = names; *n != nullptr && used < sizeof list; ++n)
      used += std::snprintf(list + used, sizeof list - used, "%s%s", n == names ? "" : ", ", *n);
    return refuse(s, code, "unknown %s key \"%s\"; the keys are %s", what, s, list);
  }
  return 0;
}

}  // namespace pykro
