// Shared by the mesh input and final output tests: an option record with a mesh record sized
// for small meshes, files copied into a temporary folder, and readers of what was written.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/mesh/mesh_record.h"
#include "core/mesh/mesh_sizing.h"
#include "core/mesh/options.h"
#include "host_jump.h"
#include "trellio/trellio.h"

namespace dravik::test {

// An option record with its defaults and a mesh record with small capacities.
struct InputRun {
  DravikParser par{};
  DravikMesh msh{};
  explicit InputRun(int mpoin = 3000, int melem = 12000, int mface = 4000, int mboun = 3000) {
    dravik_IniParser(&par);
    par.Verbose = 1;
    msh.mpoin = mpoin;
    msh.melem = melem;
    msh.mface = mface;
    msh.mboun = mboun;
    msh.medge = 8 * mpoin + 6 * melem;
    capture_stdout([&] { dravik_IniMesh(nullptr, &msh); });
  }
  ~InputRun() {
    dravik_FreeMesh(&msh);
    dravik_FreeParser(&par);
  }
  InputRun(const InputRun&) = delete;
  InputRun& operator=(const InputRun&) = delete;

  static void set(char*& field, const std::string& value) {
    std::free(field);
    field = strdup(value.c_str());
  }
};

// A copy of tests/data/<name> in dir; returns its path.
inline std::string copy_data(const std::string& name, const std::string& dir,
                             const std::string& as = "") {
  const std::string to = dir + "/" + (as.empty() ? name : as);
  std::ifstream in(data_path(name), std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  out << in.rdbuf();
  return to;
}

inline bool exists(const std::string& path) { return std::ifstream(path).good(); }

// The integer lines of a keyword (nval integers each).
inline std::vector<std::vector<int>> int_lines(const std::string& path, int kwd, int nval) {
  std::vector<std::vector<int>> rows;
  int ver = 0, dim = 0;
  const int64_t h = ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &dim);
  if (h == 0) return rows;
  const int64_t n = ZmfStatKwd(h, kwd);
  if (n > 0) {
    std::vector<int> flat(static_cast<size_t>(n * nval));
    ZmfGetBlock(h, kwd, 1, n, 0, nullptr, nullptr, ZmfIntVec, nval, &flat[0],
                &flat[static_cast<size_t>((n - 1) * nval)]);
    for (int64_t i = 0; i < n; ++i)
      rows.emplace_back(flat.begin() + i * nval, flat.begin() + (i + 1) * nval);
  }
  ZmfCloseMesh(h);
  return rows;
}

// The lines of the SolAtVertices keyword of a solution file, with Time and Iterations.
struct SolLines {
  std::vector<std::vector<double>> lines;
  std::vector<int> kinds;
  double time = -1;
  int iter = -1;
  bool ok = false;
};
inline SolLines read_solution(const std::string& path, int kwd = ZmfSolAtVertices) {
  SolLines s;
  int ver = 0, dim = 0;
  const int64_t h = ZmfOpenMesh(path.c_str(), ZmfRead, &ver, &dim);
  if (h == 0) return s;
  int nfld = 0, siz = 0;
  std::vector<int> typ(ZmfMaxTyp + 1, 0);
  const int64_t n = ZmfStatKwd(h, kwd, &nfld, &siz, typ.data());
  s.kinds.assign(typ.begin(), typ.begin() + nfld);
  ZmfGotoKwd(h, kwd);
  for (int64_t i = 0; i < n; ++i) {
    std::vector<double> line(static_cast<size_t>(siz));
    ZmfGetLin(h, kwd, line.data());
    s.lines.push_back(line);
  }
  if (ZmfGotoKwd(h, ZmfTime)) ZmfGetLin(h, ZmfTime, &s.time);
  if (ZmfGotoKwd(h, ZmfIterations)) ZmfGetLin(h, ZmfIterations, &s.iter);
  ZmfCloseMesh(h);
  s.ok = true;
  return s;
}

// Writes a vertex solution: one line of reals a vertex, fields of the given kinds.
inline void write_solution(const std::string& path, const std::vector<int>& kinds,
                           const std::vector<std::vector<double>>& lines, int dim = 3,
                           const double* time = nullptr, const int* iter = nullptr,
                           int kwd = ZmfSolAtVertices) {
  const int64_t h = ZmfOpenMesh(path.c_str(), ZmfWrite, 2, dim);
  ASSERT_NE(h, 0) << path;
  ZmfSetKwd(h, kwd, static_cast<int64_t>(lines.size()), static_cast<int>(kinds.size()),
            kinds.data());
  for (const auto& l : lines) ZmfSetLin(h, kwd, l.data());
  if (time != nullptr) {
    ZmfSetKwd(h, ZmfTime, 1);
    ZmfSetLin(h, ZmfTime, *time);
  }
  if (iter != nullptr) {
    ZmfSetKwd(h, ZmfIterations, 1);
    ZmfSetLin(h, ZmfIterations, *iter);
  }
  ASSERT_EQ(ZmfCloseMesh(h), 1);
}

// Runs fn as a host would and returns the exit code (0 when it returned); stdout and stderr
// are captured into out and err.
inline int run_captured(const std::function<void()>& fn, std::string* out = nullptr,
                        std::string* err = nullptr) {
  int code = 0;
  std::string e;
  const std::string o = capture_stdout([&] { e = capture_stderr([&] { code = host_jump(fn); }); });
  if (out != nullptr) *out = o;
  if (err != nullptr) *err = e;
  return code;
}

inline int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace dravik::test
