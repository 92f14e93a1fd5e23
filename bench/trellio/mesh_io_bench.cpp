// Binary mesh file throughput: a structured box of n^3 cubes cut into 6 tetrahedra each is
// written and read with the block transfers, in the layout a mesh record uses (coordinates
// together, references apart), and compared with fwrite/fread of the same number of bytes.
// The file lives in /tmp and is removed at the end.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "trellio/trellio.h"

namespace {

struct Mesh {
  std::vector<double> xyz;
  std::vector<int> vref, tet, tetref, tri, triref;
  int64_t nv() const { return static_cast<int64_t>(vref.size()); }
  int64_t ne() const { return static_cast<int64_t>(tetref.size()); }
  int64_t nf() const { return static_cast<int64_t>(triref.size()); }
};

Mesh make_box(int n) {
  Mesh m;
  const int p = n + 1;
  auto id = [p](int i, int j, int k) { return 1 + i + p * (j + p * k); };
  for (int k = 0; k < p; ++k)
    for (int j = 0; j < p; ++j)
      for (int i = 0; i < p; ++i) {
        m.xyz.insert(m.xyz.end(), {double(i) / n, double(j) / n, double(k) / n});
        m.vref.push_back(0);
      }
  // Six tetrahedra around the main diagonal of each cube.
  static const int cut[6][4] = {{0, 1, 3, 7}, {0, 1, 7, 5}, {0, 5, 7, 4},
                                {0, 3, 2, 7}, {0, 2, 6, 7}, {0, 6, 4, 7}};
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        int c[8];
        for (int b = 0; b < 8; ++b) c[b] = id(i + (b & 1), j + ((b >> 1) & 1), k + ((b >> 2) & 1));
        for (auto& t : cut) {
          for (int v : t) m.tet.push_back(c[v]);
          m.tetref.push_back(1);
        }
      }
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b) {
      // The faces z = 0 and z = 1 only: enough triangles for a third keyword.
      for (int z : {0, n}) {
        m.tri.insert(m.tri.end(), {id(a, b, z), id(a + 1, b, z), id(a + 1, b + 1, z)});
        m.tri.insert(m.tri.end(), {id(a, b, z), id(a + 1, b + 1, z), id(a, b + 1, z)});
        m.triref.insert(m.triref.end(), {z ? 2 : 1, z ? 2 : 1});
      }
    }
  return m;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

bool write_mesh(const char* path, Mesh& m) {
  int64_t h = ZmfOpenMesh(path, ZmfWrite, 2, 3);
  if (!h) return false;
  const int64_t nv = m.nv(), ne = m.ne(), nf = m.nf();
  bool ok = ZmfSetKwd(h, ZmfVertices, nv) &&
            ZmfSetBlock(h, ZmfVertices, 1, nv, 0, nullptr, nullptr, ZmfDoubleVec, 3, &m.xyz[0],
                        &m.xyz[3 * (nv - 1)], ZmfInt, &m.vref[0], &m.vref[nv - 1]);
  ok = ok && ZmfSetKwd(h, ZmfTriangles, nf) &&
       ZmfSetBlock(h, ZmfTriangles, 1, nf, 0, nullptr, nullptr, ZmfIntVec, 3, &m.tri[0],
                   &m.tri[3 * (nf - 1)], ZmfInt, &m.triref[0], &m.triref[nf - 1]);
  ok = ok && ZmfSetKwd(h, ZmfTetrahedra, ne) &&
       ZmfSetBlock(h, ZmfTetrahedra, 1, ne, 0, nullptr, nullptr, ZmfIntVec, 4, &m.tet[0],
                   &m.tet[4 * (ne - 1)], ZmfInt, &m.tetref[0], &m.tetref[ne - 1]);
  return ZmfCloseMesh(h) == 1 && ok;
}

bool read_mesh(const char* path, Mesh& m) {
  int ver, dim;
  int64_t h = ZmfOpenMesh(path, ZmfRead, &ver, &dim);
  if (!h) return false;
  const int64_t nv = ZmfStatKwd(h, ZmfVertices), ne = ZmfStatKwd(h, ZmfTetrahedra),
                nf = ZmfStatKwd(h, ZmfTriangles);
  m.xyz.resize(3 * nv);
  m.vref.resize(nv);
  m.tet.resize(4 * ne);
  m.tetref.resize(ne);
  m.tri.resize(3 * nf);
  m.triref.resize(nf);
  bool ok = ZmfGetBlock(h, ZmfVertices, 1, nv, 0, nullptr, nullptr, ZmfDoubleVec, 3, &m.xyz[0],
                        &m.xyz[3 * (nv - 1)], ZmfInt, &m.vref[0], &m.vref[nv - 1]);
  ok = ok && ZmfGetBlock(h, ZmfTriangles, 1, nf, 0, nullptr, nullptr, ZmfIntVec, 3, &m.tri[0],
                         &m.tri[3 * (nf - 1)], ZmfInt, &m.triref[0], &m.triref[nf - 1]);
  ok = ok && ZmfGetBlock(h, ZmfTetrahedra, 1, ne, 0, nullptr, nullptr, ZmfIntVec, 4, &m.tet[0],
                         &m.tet[4 * (ne - 1)], ZmfInt, &m.tetref[0], &m.tetref[ne - 1]);
  return ZmfCloseMesh(h) == 1 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 95;
  const std::string path = "/tmp/bench_trellio_" + std::to_string(getpid()) + ".meshb";
  const std::string raw = "/tmp/bench_trellio_" + std::to_string(getpid()) + ".raw";
  Mesh m = make_box(n);
  std::printf("mesh: %lld vertices, %lld tetrahedra, %lld triangles\n",
              static_cast<long long>(m.nv()), static_cast<long long>(m.ne()),
              static_cast<long long>(m.nf()));

  const int rounds = 3;
  double tw = 1e30, tr = 1e30, tfw = 1e30, tfr = 1e30;
  long long bytes = 0;
  bool same = true;
  // Destinations are allocated and touched once, outside the timings, as are the raw bytes.
  Mesh back = m;
  std::vector<char> buf;
  for (int r = 0; r < rounds; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    if (!write_mesh(path.c_str(), m)) {
      std::fprintf(stderr, "write failed\n");
      return 1;
    }
    tw = std::min(tw, seconds_since(t0));
    FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    bytes = std::ftell(f);
    std::fclose(f);
    buf.assign(static_cast<size_t>(bytes), 1);

    // The bound: the same number of bytes through the C library alone.
    t0 = std::chrono::steady_clock::now();
    f = std::fopen(raw.c_str(), "wb");
    size_t put = std::fwrite(buf.data(), 1, buf.size(), f);
    std::fclose(f);
    tfw = std::min(tfw, seconds_since(t0));

    for (auto* v : {&back.tet, &back.tetref, &back.tri, &back.triref, &back.vref})
      std::fill(v->begin(), v->end(), 0);
    t0 = std::chrono::steady_clock::now();
    if (!read_mesh(path.c_str(), back)) {
      std::fprintf(stderr, "read failed\n");
      return 1;
    }
    tr = std::min(tr, seconds_since(t0));
    same = same && back.xyz == m.xyz && back.tet == m.tet && back.tri == m.tri &&
           back.tetref == m.tetref && back.triref == m.triref && back.vref == m.vref;

    t0 = std::chrono::steady_clock::now();
    f = std::fopen(raw.c_str(), "rb");
    size_t got = std::fread(buf.data(), 1, buf.size(), f);
    std::fclose(f);
    tfr = std::min(tfr, seconds_since(t0));
    if (put != buf.size() || got != buf.size()) std::fprintf(stderr, "raw transfer short\n");
  }
  std::remove(path.c_str());
  std::remove(raw.c_str());

  const double mb = bytes / 1048576.0;
  std::printf("file: %.1f MB, best of %d rounds, read back %s\n", mb, rounds,
              same ? "identical" : "DIFFERENT");
  std::printf("%-28s %10s %10s %8s\n", "", "MB/s", "fread/fwrite", "ratio");
  std::printf("%-28s %10.0f %10.0f %8.2f\n", "write (ZmfSetBlock)", mb / tw, mb / tfw, tfw / tw);
  std::printf("%-28s %10.0f %10.0f %8.2f\n", "read (ZmfGetBlock)", mb / tr, mb / tfr, tfr / tr);
  return same ? 0 : 1;
}
