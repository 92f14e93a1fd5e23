// Objects, files and independent readers shared by the viewer-format object tests.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "trellio/trellio.h"
#include "utils/nub_interface/nub_interface.h"

namespace dravik::test::nubfix {

// An object released at the end of the scope.
struct Object {
  NubObject* obj = nullptr;
  NubIntStatus st{};
  Object() { nub_NewInterface(&obj); }
  ~Object() { nub_FreeInterface(&obj); }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  NubObject* operator->() const { return obj; }
  std::string err() const { return st.ErrMsg; }
};

// One folder for the whole test program.
inline std::string temp_file(const std::string& name) {
  static const std::string dir = temp_dir();
  return dir + "/" + name;
}

inline bool exists(const std::string& path) {
  std::ifstream f(path);
  return f.good();
}

// The keyword lines (words starting with a letter at the start of a line) of an ASCII file.
inline std::vector<std::string> keywords(const std::string& path) {
  std::ifstream f(path);
  std::vector<std::string> out;
  std::string line;
  while (std::getline(f, line)) {
    std::istringstream in(line);
    std::string w;
    if (in >> w && std::isalpha(static_cast<unsigned char>(w[0]))) out.push_back(w);
  }
  return out;
}

// The whitespace tokens of an ASCII file after keyword `kwd` (count first), independent of the
// library: the oracle for what a mesh file holds.
inline std::vector<double> section(const std::string& path, const std::string& kwd) {
  std::ifstream f(path);
  std::string w;
  while (f >> w)
    if (w == kwd) break;
  std::vector<double> out;
  while (f >> w && !std::isalpha(static_cast<unsigned char>(w[0]))) out.push_back(std::stod(w));
  return out;
}

// A mesh file of vertices (x, y, z, ref) and, per element keyword, rows of nodes and ref.
struct Kwd {
  int code;
  int width;  // integers per line, reference included
  std::vector<int> rows;
};
inline void write_mesh(const std::string& path, int dim, const std::vector<double>& xyz,
                       const std::vector<int>& refs, const std::vector<Kwd>& kwds, int ver = 2) {
  const int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, ver, dim);
  const int n = static_cast<int>(refs.size());
  ZmfSetKwd(h, ZmfVertices, n);
  for (int i = 0; i < n; ++i)
    if (dim == 3)
      ZmfSetLin(h, ZmfVertices, xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2], refs[i]);
    else
      ZmfSetLin(h, ZmfVertices, xyz[3 * i], xyz[3 * i + 1], refs[i]);
  for (const Kwd& k : kwds) {
    const int lines = static_cast<int>(k.rows.size()) / k.width;
    ZmfSetKwd(h, k.code, lines);
    if (lines > 0)
      ZmfSetBlock(h, k.code, 1, lines, 0, nullptr, nullptr, ZmfIntVec, k.width, &k.rows[0],
                  &k.rows[static_cast<size_t>(lines - 1) * k.width]);
  }
  ZmfCloseMesh(h);
}

}  // namespace dravik::test::nubfix
