// What the writer tests share: a small volume mesh in the kernel's layout, a mesh record with
// an edge hash, and readers that take a written mesh or solution file back through trellio.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "capture.h"
#include "core/io/writer_frame.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/mesh_record.h"
#include "tests/trellio/fixture.h"
#include "trellio/trellio.h"

namespace writer_test {

using trellio_test::tmp;

inline int len_of(const std::string& s) { return static_cast<int>(s.size()); }

inline bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

inline std::string text_of(const std::string& path) {
  const auto b = trellio_test::read_file(path);
  return std::string(b.begin(), b.end());
}

// Two tetrahedra glued on the face (2, 3, 4) and the six triangles around them, with
// coordinates that no short decimal form holds. Vertex 5 is an interior point left out of
// every element, so that written and stored numbering can be told apart.
struct SmallMesh {
  int ndimn = 3, mpoin = 6, melem = 2, mface = 6, nboun = 5;
  std::vector<double> coord = {0.1, 1.0 / 3.0, -2.0 / 7.0, 1.0 + 1e-15, 0.0, 3.14159265358979,
                               0.0, 2.0 / 3.0, 1e-300,     -0.0,        0.7, 1e10 / 3.0,
                               0.5, 0.5,       0.5,        1.1,         1.2, 1.3};
  std::vector<int> intmat = {1, 2, 3, 4, 6, 2, 4, 3};
  std::vector<int> tetvois = {2, -1, -2, -3, 1, -4, -5, -6};
  // Faces of tetrahedron 1 (opposite vertices 2, 3, 4) and of tetrahedron 2 (opposite 2, 4, 3).
  std::vector<int> bface = {1, 3, 4, 1, 1, 4, 2, 1, 1, 2, 3, 1, 6, 4, 3, 2, 6, 3, 2, 2, 6, 2, 4, 2};
  std::vector<int> bfaref = {11, 11, 12, 13, 13, 14};
  // Across edge k (opposite vertex k) of each triangle.
  std::vector<int> bfavois = {4, 2, 3, 0, 6, 3, 1, 0, 5, 1, 2, 0,
                              1, 5, 6, 0, 3, 6, 4, 0, 2, 4, 5, 0};
  // bconi(6, nboun): vertices 1, 2, 3, 4, 6 with kinds 0, -1, -2, 1, 2.
  std::vector<int> bconi = {1,  0, 0, 0, 0, 0, 2, 0, 0, -1, 0, 0, 3, 0, 0,
                            -2, 0, 0, 4, 0, 0, 1, 7, 0, 6,  0, 0, 2, 5, 0};
  std::vector<double> bconr = std::vector<double>(25, 0.0);
  std::vector<int> lpoib = {1, 2, 3, 4, 0, 5};
  std::vector<int> colpoi = {5, 6, 7, 8, 9, 10};
  std::vector<int> coltet = {1, 2};
};

using Edges = std::vector<std::array<int, 3>>;  // (p, q, reference)

// A mesh record set up as the kernel receives it, with typed edges in its edge hash.
struct Record {
  DravikMesh rec;
  explicit Record(const Edges& edges = {}) {
    dravik_NullifyMesh(&rec);
    int size = 64, nbobj = 64, ierro = 0;
    gloinihashefr(izor(), &size, &nbobj);
    for (const auto& e : edges) {
      int row[4] = {e[0], e[1], 1, e[2]};
      glovaddhashefr(izor(), row, &ierro);
    }
  }
  ~Record() { dravik_FreeMesh(&rec); }
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  int64_t* izor() { return &rec.imsh; }
};

// A mesh file as read back.
struct MeshBack {
  bool opened = false;
  int ver = 0, dim = 0;
  std::vector<double> xyz;  // dim per vertex
  std::vector<int> vref, tets, tris, edges, corners, required;
  std::vector<unsigned char> bytes;  // the ByteFlow section
  bool has_bytes = false;
};

inline MeshBack read_mesh(const std::string& path) {
  MeshBack m;
  const int64_t h = ZmfOpenMesh(path.c_str(), ZmfRead, &m.ver, &m.dim);
  if (h == 0) return m;
  m.opened = true;
  const int64_t nv = ZmfStatKwd(h, ZmfVertices);
  if (nv > 0 && ZmfGotoKwd(h, ZmfVertices)) {
    for (int64_t i = 0; i < nv; ++i) {
      double x[3] = {};
      int r = 0;
      if (m.dim == 2)
        ZmfGetLin(h, ZmfVertices, &x[0], &x[1], &r);
      else
        ZmfGetLin(h, ZmfVertices, &x[0], &x[1], &x[2], &r);
      m.xyz.insert(m.xyz.end(), x, x + m.dim);
      m.vref.push_back(r);
    }
  }
  auto ints = [&](int kwd, int n, std::vector<int>& out) {
    const int64_t c = ZmfStatKwd(h, kwd);
    if (c <= 0 || !ZmfGotoKwd(h, kwd)) return;
    for (int64_t i = 0; i < c; ++i) {
      int v[5] = {};
      if (n == 1) ZmfGetLin(h, kwd, &v[0]);
      if (n == 3) ZmfGetLin(h, kwd, &v[0], &v[1], &v[2]);
      if (n == 4) ZmfGetLin(h, kwd, &v[0], &v[1], &v[2], &v[3]);
      if (n == 5) ZmfGetLin(h, kwd, &v[0], &v[1], &v[2], &v[3], &v[4]);
      out.insert(out.end(), v, v + n);
    }
  };
  ints(ZmfTetrahedra, 5, m.tets);
  ints(ZmfTriangles, 4, m.tris);
  ints(ZmfEdges, 3, m.edges);
  ints(ZmfCorners, 1, m.corners);
  ints(ZmfRequiredVertices, 1, m.required);
  int nb = 0;
  char* b = ZmfReadByteFlow(h, &nb);
  if (b != nullptr) {
    m.has_bytes = true;
    m.bytes.assign(b, b + nb);
    std::free(b);
  }
  ZmfCloseMesh(h);
  return m;
}

// A solution file as read back: its first solution keyword among those asked.
struct SolBack {
  bool opened = false;
  int ver = 0, dim = 0, kwd = 0, nfld = 0, size = 0;
  std::vector<int> kinds;
  std::vector<double> values;  // size per line
  int64_t lines = 0;
  bool has_time = false;
  int itime = 0;
  double time = 0.0;
};

inline SolBack read_sol(const std::string& path) {
  SolBack s;
  const int64_t h = ZmfOpenMesh(path.c_str(), ZmfRead, &s.ver, &s.dim);
  if (h == 0) return s;
  s.opened = true;
  for (int kwd : {ZmfSolAtVertices, ZmfSolAtEdges, ZmfSolAtTriangles, ZmfSolAtTetrahedra}) {
    int typ[ZmfMaxTyp] = {};
    const int64_t n = ZmfStatKwd(h, kwd, &s.nfld, &s.size, typ);
    if (n <= 0) continue;
    s.kwd = kwd;
    s.lines = n;
    s.kinds.assign(typ, typ + s.nfld);
    ZmfGotoKwd(h, kwd);
    std::vector<double> line(static_cast<size_t>(s.size));
    for (int64_t i = 0; i < n; ++i) {
      ZmfGetLin(h, kwd, line.data());
      s.values.insert(s.values.end(), line.begin(), line.end());
    }
    break;
  }
  if (ZmfStatKwd(h, ZmfIterations) > 0 && ZmfGotoKwd(h, ZmfIterations)) {
    ZmfGetLin(h, ZmfIterations, &s.itime);
    s.has_time =
        ZmfStatKwd(h, ZmfTime) > 0 && ZmfGotoKwd(h, ZmfTime) && ZmfGetLin(h, ZmfTime, &s.time) == 1;
  }
  ZmfCloseMesh(h);
  return s;
}

// Paths a file cannot be created at: a missing folder, a folder that is a file, and a place
// where nothing may be created (the process information tree).
inline std::vector<std::string> uncreatable(const std::string& leaf) {
  const std::string file = tmp("plain_file");
  trellio_test::write_text(file, "x");
  return {tmp("no_such_folder/") + leaf, file + "/" + leaf, "/proc/" + leaf};
}

// A folder without write permission, or "" when this process may write there anyway (root).
inline std::string read_only_folder() {
  const std::string dir = tmp("read_only");
  mkdir(dir.c_str(), 0755);
  chmod(dir.c_str(), 0555);
  return access(dir.c_str(), W_OK) == 0 ? std::string() : dir;
}

// A name that opens for writing but takes no byte: every write fails with a full device.
inline std::string full_device(const std::string& leaf) {
  const std::string link = tmp("devfull_" + leaf);
  unlink(link.c_str());
  return symlink("/dev/full", link.c_str()) == 0 ? link : std::string();
}

// A writer of `leaf` given a file it cannot create returns DRAVIK_WRITE_NOT_CREATED after the
// error line and leaves no file; given a device that takes no byte, DRAVIK_WRITE_FAILED.
inline void expect_failures_reported(const std::string& leaf,
                                     const std::function<int(const char*, int)>& write) {
  std::vector<std::string> paths = uncreatable(leaf);
  const std::string ro = read_only_folder();
  if (!ro.empty()) paths.push_back(ro + "/" + leaf);
  for (const std::string& p : paths) {
    SCOPED_TRACE(p);
    int r = -1;
    const std::string out = dravik::test::capture_stdout([&] { r = write(p.c_str(), len_of(p)); });
    EXPECT_EQ(r, DRAVIK_WRITE_NOT_CREATED);
    EXPECT_NE(out.find("  ## ERROR: CANNOT CREATE FILE \n"), std::string::npos);
    EXPECT_FALSE(exists(p));
  }
  const std::string full = full_device(leaf);
  ASSERT_FALSE(full.empty());
  int r = -1;
  const std::string out =
      dravik::test::capture_stdout([&] { r = write(full.c_str(), len_of(full)); });
  EXPECT_EQ(r, DRAVIK_WRITE_FAILED);
  EXPECT_NE(out.find("  ## ERROR: CANNOT WRITE FILE " + full), std::string::npos) << out;
}

}  // namespace writer_test
