// Shared helpers of the mesh-file library tests: a small sample mesh and solution, writers
// and readers through line access, file bytes, and a byte-order swapper for binary files.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "capture.h"
#include "trellio/trellio.h"

namespace trellio_test {

// One scratch folder per test process, removed when the process ends.
inline const std::string& scratch() {
  static const std::string dir = [] {
    std::string d = dravik::test::temp_dir();
    static std::string keep = d;
    std::atexit([] { std::filesystem::remove_all(keep); });
    return d;
  }();
  return dir;
}

inline std::string tmp(const std::string& name) { return scratch() + "/" + name; }

inline std::vector<unsigned char> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::string& path, const std::vector<unsigned char>& b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

inline void write_text(const std::string& path, const std::string& s) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << s;
}

template <class T>
T get_at(const std::vector<unsigned char>& b, size_t at) {
  T v;
  std::memcpy(&v, b.data() + at, sizeof(T));
  return v;
}

template <class T>
void put_at(std::vector<unsigned char>& b, size_t at, T v) {
  std::memcpy(b.data() + at, &v, sizeof(T));
}

// One vertex, element and solution set. Integers are kept 64-bit; reals as the value a
// file of the given version and encoding reproduces exactly.
struct Sample {
  int ver = 2;
  std::vector<double> xyz;
  std::vector<int64_t> vref, edg, tri, tet, cor, rid;
  std::vector<double> sol;  // 10 reals a vertex: scalar, vector, symmetric matrix
  int nv() const { return static_cast<int>(vref.size()); }
  bool operator==(const Sample&) const = default;
};

constexpr int SolTyp[3] = {ZmfSca, ZmfVec, ZmfSymMat};
constexpr int SolSiz3 = 10;

// Reals with at most 6 (version 1) or 15 significant digits, stored as the file keeps them.
inline double sample_real(int ver, int i) {
  double x = 1.0 + std::fmod(i * 0.6180339887498949, 1.0) * 8.0;
  if (ver == 1) return static_cast<float>(std::round(x * 1e5) / 1e5);
  return std::round(x * 1e14) / 1e14;
}

inline Sample make_sample(int ver, int nv = 30) {
  Sample s;
  s.ver = ver;
  // Version 4 keeps 64-bit integers: use values past 32 bits there.
  const int64_t big = ver == 4 ? int64_t(5) << 32 : 0;
  int r = 0;
  for (int i = 0; i < nv; ++i) {
    for (int k = 0; k < 3; ++k) s.xyz.push_back((i % 2 ? -1 : 1) * sample_real(ver, r++));
    s.vref.push_back(big + i % 7);
  }
  auto idx = [&](int i) { return int64_t(1 + (i * 7) % nv); };
  for (int e = 0; e < 10; ++e) s.edg.insert(s.edg.end(), {idx(e), idx(e + 1), big + 100 + e});
  for (int t = 0; t < 12; ++t)
    s.tri.insert(s.tri.end(), {idx(t), idx(t + 2), idx(t + 5), big - 3 + t});
  for (int t = 0; t < 15; ++t)
    s.tet.insert(s.tet.end(), {idx(t), idx(t + 1), idx(t + 3), idx(t + 8), big + t});
  for (int c = 0; c < 4; ++c) s.cor.push_back(idx(3 * c));
  for (int c = 0; c < 3; ++c) s.rid.push_back(1 + c);
  for (int i = 0; i < nv * SolSiz3; ++i)
    s.sol.push_back((i % 3 ? 1 : -1) * sample_real(ver, 1000 + i));
  return s;
}

// Line-access writer and reader; I is the file's integer type, R the reader's real type.
template <class I>
inline bool write_lines_t(int64_t h, const Sample& s) {
  bool ok = ZmfSetKwd(h, ZmfVertices, s.nv());
  for (int i = 0; i < s.nv(); ++i)
    ok &= ZmfSetLin(h, ZmfVertices, s.xyz[3 * i], s.xyz[3 * i + 1], s.xyz[3 * i + 2],
                    static_cast<I>(s.vref[i])) == 1;
  const auto* e = s.edg.data();
  ok &= ZmfSetKwd(h, ZmfEdges, s.edg.size() / 3) == 1;
  for (size_t i = 0; i < s.edg.size(); i += 3)
    ok &= ZmfSetLin(h, ZmfEdges, I(e[i]), I(e[i + 1]), I(e[i + 2])) == 1;
  const auto* t = s.tri.data();
  ok &= ZmfSetKwd(h, ZmfTriangles, s.tri.size() / 4) == 1;
  for (size_t i = 0; i < s.tri.size(); i += 4)
    ok &= ZmfSetLin(h, ZmfTriangles, I(t[i]), I(t[i + 1]), I(t[i + 2]), I(t[i + 3])) == 1;
  const auto* T = s.tet.data();
  ok &= ZmfSetKwd(h, ZmfTetrahedra, s.tet.size() / 5) == 1;
  for (size_t i = 0; i < s.tet.size(); i += 5)
    ok &= ZmfSetLin(h, ZmfTetrahedra, I(T[i]), I(T[i + 1]), I(T[i + 2]), I(T[i + 3]),
                    I(T[i + 4])) == 1;
  ok &= ZmfSetKwd(h, ZmfCorners, s.cor.size()) == 1;
  for (int64_t c : s.cor) ok &= ZmfSetLin(h, ZmfCorners, I(c)) == 1;
  ok &= ZmfSetKwd(h, ZmfRidges, s.rid.size()) == 1;
  for (int64_t c : s.rid) ok &= ZmfSetLin(h, ZmfRidges, I(c)) == 1;
  return ok;
}

template <class I, class R>
inline bool read_lines_t(int64_t h, Sample& s) {
  bool ok = true;
  const int64_t nv = ZmfStatKwd(h, ZmfVertices);
  ok &= ZmfGotoKwd(h, ZmfVertices) == 1;
  for (int64_t i = 0; i < nv; ++i) {
    R x[3];
    I r;
    ok &= ZmfGetLin(h, ZmfVertices, &x[0], &x[1], &x[2], &r) == 1;
    s.xyz.insert(s.xyz.end(), {x[0], x[1], x[2]});
    s.vref.push_back(r);
  }
  auto ints = [&](int kwd, int n, std::vector<int64_t>& out) {
    const int64_t m = ZmfStatKwd(h, kwd);
    ok &= ZmfGotoKwd(h, kwd) == 1;
    for (int64_t i = 0; i < m; ++i) {
      I v[5] = {};
      int got = 0;
      if (n == 1) got = ZmfGetLin(h, kwd, &v[0]);
      if (n == 3) got = ZmfGetLin(h, kwd, &v[0], &v[1], &v[2]);
      if (n == 4) got = ZmfGetLin(h, kwd, &v[0], &v[1], &v[2], &v[3]);
      if (n == 5) got = ZmfGetLin(h, kwd, &v[0], &v[1], &v[2], &v[3], &v[4]);
      ok &= got == 1;
      out.insert(out.end(), v, v + n);
    }
  };
  ints(ZmfEdges, 3, s.edg);
  ints(ZmfTriangles, 4, s.tri);
  ints(ZmfTetrahedra, 5, s.tet);
  ints(ZmfCorners, 1, s.cor);
  ints(ZmfRidges, 1, s.rid);
  return ok;
}

template <class R>
inline bool write_sol_t(int64_t h, const Sample& s) {
  bool ok = ZmfSetKwd(h, ZmfSolAtVertices, s.nv(), 3, SolTyp) == 1;
  for (int i = 0; i < s.nv(); ++i) {
    R v[SolSiz3];
    for (int k = 0; k < SolSiz3; ++k) v[k] = static_cast<R>(s.sol[i * SolSiz3 + k]);
    ok &= ZmfSetLin(h, ZmfSolAtVertices, v) == 1;
  }
  return ok;
}

template <class R>
inline bool read_sol_t(int64_t h, Sample& s) {
  int nt = 0, siz = 0, typ[8] = {};
  const int64_t n = ZmfStatKwd(h, ZmfSolAtVertices, &nt, &siz, typ);
  bool ok = nt == 3 && siz == SolSiz3 && typ[0] == 1 && typ[1] == 2 && typ[2] == 3;
  ok &= ZmfGotoKwd(h, ZmfSolAtVertices) == 1;
  for (int64_t i = 0; i < n; ++i) {
    R v[SolSiz3];
    ok &= ZmfGetLin(h, ZmfSolAtVertices, v) == 1;
    s.sol.insert(s.sol.end(), v, v + SolSiz3);
  }
  return ok;
}

// Writes the mesh into `mesh_path` and the solution into `sol_path` with line access.
inline bool write_sample(const std::string& mesh_path, const std::string& sol_path,
                         const Sample& s) {
  bool ok = true;
  for (int pass = 0; pass < 2; ++pass) {
    int64_t h = ZmfOpenMesh((pass ? sol_path : mesh_path).c_str(), ZmfWrite, s.ver, 3);
    if (!h) return false;
    if (pass == 0)
      ok &= s.ver == 4 ? write_lines_t<int64_t>(h, s) : write_lines_t<int>(h, s);
    else
      ok &= s.ver == 1 ? write_sol_t<float>(h, s) : write_sol_t<double>(h, s);
    ok &= ZmfCloseMesh(h) == 1;
  }
  return ok;
}

inline bool read_sample(const std::string& mesh_path, const std::string& sol_path, Sample& s) {
  bool ok = true;
  for (int pass = 0; pass < 2; ++pass) {
    int ver = 0, dim = 0;
    int64_t h = ZmfOpenMesh((pass ? sol_path : mesh_path).c_str(), ZmfRead, &ver, &dim);
    if (!h || dim != 3) return false;
    s.ver = ver;
    if (pass == 0) {
      if (ver == 1) ok &= read_lines_t<int, float>(h, s);
      if (ver == 2 || ver == 3) ok &= read_lines_t<int, double>(h, s);
      if (ver == 4) ok &= read_lines_t<int64_t, double>(h, s);
    } else {
      ok &= ver == 1 ? read_sol_t<float>(h, s) : read_sol_t<double>(h, s);
    }
    ok &= ZmfCloseMesh(h) == 1;
  }
  return ok;
}

// Unrolled line format of a keyword for a dimension-3 file (solution sizes from `sol`).
inline std::string unrolled(int kwd, int solsiz) {
  std::string out;
  const char* f = ZmfKwdFmt[kwd][2];
  for (; *f; ++f) {
    if (*f == 'd')
      out.append(3, *++f);
    else if (*f == 's' || *f == 'h')
      out.append(solsiz, *++f);
    else
      out += *f;
  }
  return out;
}

// Copies a binary file written on this machine into the other byte order, record by record.
// The packed lines of a byte flow keep their bytes, as a writer of the other order leaves them.
inline std::vector<unsigned char> swap_bytes(const std::vector<unsigned char>& in) {
  std::vector<unsigned char> b = in;
  auto sw = [&](size_t at, int n) {
    std::reverse(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
  };
  const int ver = get_at<int32_t>(in, 4);
  const int psz = ver >= 3 ? 8 : 4, isz = ver >= 4 ? 8 : 4, csz = ver >= 4 ? 8 : 4;
  sw(0, 4);
  sw(4, 4);
  size_t at = 8;
  for (;;) {
    const int kwd = get_at<int32_t>(in, at);
    int64_t next = psz == 8 ? get_at<int64_t>(in, at + 4) : get_at<int32_t>(in, at + 4);
    sw(at, 4);
    sw(at + 4, psz);
    at += 4 + psz;
    if (kwd == ZmfDimension) {
      sw(at, 4);
      at += 4;
      continue;
    }
    if (kwd >= 1 && kwd <= ZmfMaxKwd) {
      int64_t n = 1;
      if (*ZmfKwdFmt[kwd][1]) {
        n = csz == 8 ? get_at<int64_t>(in, at) : get_at<int32_t>(in, at);
        sw(at, csz);
        at += csz;
      }
      int solsiz = 0;
      const std::string f0 = ZmfKwdFmt[kwd][2];
      if (f0 == "sr") {
        const int nt = get_at<int32_t>(in, at);
        sw(at, 4);
        at += 4;
        for (int i = 0; i < nt; ++i) {
          int t = get_at<int32_t>(in, at);
          solsiz += t == 1 ? 1 : t == 2 ? 3 : t == 3 ? 6 : t == 4 ? 9 : 0;
          sw(at, 4);
          at += 4;
        }
      }
      const std::string f = unrolled(kwd, solsiz);
      for (int64_t l = 0; l < n; ++l)
        for (char c : f) {
          int s = c == 'i' ? isz : c == 'r' ? (ver == 1 ? 4 : 8) : c == 'c' ? 256 : 0;
          const bool packed = kwd == ZmfByteFlow && l > 0;
          if (c != 'c' && s && !packed) sw(at, s);
          at += s;
        }
    }
    if (next == 0 || kwd == ZmfEnd) break;
    at = static_cast<size_t>(next);
  }
  return b;
}

}  // namespace trellio_test
