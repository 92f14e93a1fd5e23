// Conversions between Python objects and the plain arrays of the module, and its failures.
#include <climits>
#include <cstdarg>
#include <cstdio>

#include "pykro.h"

namespace pykro {

PyObject* Error = nullptr;

PyObject* fail(PyObject* type, const char* fmt, ...) {
  char msg[1024];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(msg, sizeof msg, fmt, ap);
  va_end(ap);
  std::printf("  ** error : pykro: %s \n", msg);
  std::fflush(stdout);
  PyErr_SetString(type, msg);
  return nullptr;
}

void set_engine_error(int code) {
  char msg[64];
  std::snprintf(msg, sizeof msg, "dravik ended the run with exit code %d", code);
  PyObject* exc = PyObject_CallFunction(Error, "s", msg);
  if (exc == nullptr) return;  // the failure to build it stands instead
  PyObject* value = PyLong_FromLong(code);
  if (value != nullptr && PyObject_SetAttrString(exc, "code", value) == 0)
    PyErr_SetObject(Error, exc);
  Py_XDECREF(value);
  Py_DECREF(exc);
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
      return reinterpret_cast<PyArrayObject*>(
          fail(PyExc_ValueError, "\"%s\" holds %lld, beyond 32-bit integers", key, v));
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
  if (n > INT_MAX) {
    fail(PyExc_ValueError, "\"%s\" has %lld rows, more than a mesh may hold", key,
         static_cast<long long>(n));
    return -1;
  }
  return static_cast<int>(n);
}

}  // namespace pykro
