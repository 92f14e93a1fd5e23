// A solution file open for reading with its SolAtVertices header (or that of another solution
// keyword, see use()), closed on every way out: the kernel's solution, direction and metric
// readers and the driver's solution input share it.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "trellio/trellio.h"

namespace dravik::detail {

struct SolFile {
  int64_t h = 0;
  int ver = 0, dim = 0;
  int kwd = ZmfSolAtVertices;
  int64_t nlin = 0;
  int ntyp = 0, siz = 0;
  std::vector<int> typ;
  std::vector<double> dbl;
  std::vector<float> flt;

  explicit SolFile(const char* name) : typ(ZmfMaxTyp + 1, 0) {
    h = ZmfOpenMesh(name, ZmfRead, &ver, &dim);
    if (h) nlin = ZmfStatKwd(h, ZmfSolAtVertices, &ntyp, &siz, typ.data());
  }
  explicit SolFile(const std::string& name) : SolFile(name.c_str()) {}
  ~SolFile() {
    if (h) ZmfCloseMesh(h);
  }
  SolFile(const SolFile&) = delete;
  SolFile& operator=(const SolFile&) = delete;

  // A line count an int can index and a non-negative line size.
  bool header_ok() const { return nlin >= 0 && nlin <= INT_MAX && siz >= 0; }
  bool single() const { return ver == 1; }
  bool one_tensor() const { return ntyp == 1 && typ[0] == ZmfSymMat; }
  // Values of the first field's tensor on a line: 6 in 3D, 3 in 2D.
  int tensor_size() const { return dim == 3 ? 6 : 3; }
  // Lines of keyword kwd; -1 when an int cannot count them.
  int count(int kwd) const {
    const int64_t n = ZmfStatKwd(h, kwd);
    return n < 0 || n > INT_MAX ? -1 : static_cast<int>(n);
  }

  // Reads the lines of solution keyword k from now on, with its header.
  void use(int k) {
    kwd = k;
    ntyp = siz = 0;
    nlin = h ? ZmfStatKwd(h, k, &ntyp, &siz, typ.data()) : 0;
  }

  // Closes the file now; the destructor then has nothing left to do.
  bool close() {
    const bool ok = h == 0 || ZmfCloseMesh(h) != 0;
    h = 0;
    return ok;
  }

  bool start() {
    dbl.assign(static_cast<std::size_t>(siz > 0 ? siz : 1), 0.0);
    if (single()) flt.assign(dbl.size(), 0.0f);
    return ZmfGotoKwd(h, kwd) == 1;
  }
  // The next line's reals, widened to double; null when it cannot be read.
  const double* next() {
    if (single()) {
      if (ZmfGetLin(h, kwd, flt.data()) != 1) return nullptr;
      for (std::size_t k = 0; k < flt.size(); ++k) dbl[k] = flt[k];
    } else if (ZmfGetLin(h, kwd, dbl.data()) != 1) {
      return nullptr;
    }
    return dbl.data();
  }
};

}  // namespace dravik::detail
