#include "core/io/layer_merge.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "core/foundation/exit.h"
#include "core/io/kernel_readers.h"
#include "trellio/trellio.h"

namespace {

constexpr int kInterfaceRef = 10000;

// One part read whole, so that nothing reaches the caller's arrays before both are checked.
struct Part {
  int64_t h = 0;
  int ver = 0, dim = 0;
  std::vector<std::array<double, 3>> xyz;
  std::vector<int> vref;
  std::vector<std::array<int, 5>> tets;  // four vertices, reference
  std::vector<std::array<int, 4>> tris;  // three vertices, reference

  explicit Part(const char* name) { h = ZmfOpenMesh(name, ZmfRead, &ver, &dim); }
  ~Part() {
    if (h) ZmfCloseMesh(h);
  }
  Part(const Part&) = delete;
  Part& operator=(const Part&) = delete;

  // Lines of kwd; -1 when an int cannot count them.
  int count(int kwd) const {
    const int64_t n = ZmfStatKwd(h, kwd);
    return n < 0 || n > INT_MAX ? -1 : static_cast<int>(n);
  }
};

// n integers of one line, whatever the width the file version gives them.
template <std::size_t N, std::size_t... I>
bool get_ints(const Part& p, int kwd, int* out, std::index_sequence<I...>) {
  if (p.ver >= 4) {
    int64_t w[N];
    if (ZmfGetLin(p.h, kwd, &w[I]...) != 1) return false;
    for (std::size_t k = 0; k < N; ++k) {
      if (w[k] < INT_MIN || w[k] > INT_MAX) return false;
      out[k] = static_cast<int>(w[k]);
    }
    return true;
  }
  return ZmfGetLin(p.h, kwd, &out[I]...) == 1;
}

bool read_vertices(Part& p, int n) {
  p.xyz.resize(n);
  p.vref.resize(n);
  if (n > 0 && ZmfGotoKwd(p.h, ZmfVertices) != 1) return false;
  for (int i = 0; i < n; ++i) {
    double* x = p.xyz[i].data();
    int ok;
    if (p.ver == 1) {
      float y[3];
      ok = ZmfGetLin(p.h, ZmfVertices, &y[0], &y[1], &y[2], &p.vref[i]);
      for (int k = 0; k < 3; ++k) x[k] = y[k];
    } else if (p.ver >= 4) {
      int64_t r;
      ok = ZmfGetLin(p.h, ZmfVertices, &x[0], &x[1], &x[2], &r);
      if (r < INT_MIN || r > INT_MAX) return false;
      p.vref[i] = static_cast<int>(r);
    } else {
      ok = ZmfGetLin(p.h, ZmfVertices, &x[0], &x[1], &x[2], &p.vref[i]);
    }
    if (ok != 1) return false;
  }
  return true;
}

template <class Row>
bool read_rows(Part& p, int kwd, int n, std::vector<Row>& rows) {
  rows.resize(n);
  if (n > 0 && ZmfGotoKwd(p.h, kwd) != 1) return false;
  for (auto& r : rows)
    if (!get_ints<std::tuple_size_v<Row>>(p, kwd, r.data(),
                                          std::make_index_sequence<std::tuple_size_v<Row>>{}))
      return false;
  return true;
}

// A part whose elements name only its own vertices and whose vertex references are vertex
// numbers (not negative); false after saying what is wrong.
bool sound(const Part& p, const char* which) {
  const int nv = static_cast<int>(p.xyz.size());
  for (int i = 0; i < nv; ++i)
    if (p.vref[i] < 0) {
      std::printf("  ## ERROR: MERGBLMESH: %s VERTEX %d HAS THE NEGATIVE REFERENCE %d \n", which,
                  i + 1, p.vref[i]);
      return false;
    }
  const auto named = [&](const int* v, int n) {
    for (int k = 0; k < n; ++k)
      if (v[k] < 1 || v[k] > nv) {
        std::printf("  ## ERROR: MERGBLMESH: %s NAMES VERTEX %d OUTSIDE 1..%d \n", which, v[k], nv);
        return false;
      }
    return true;
  };
  for (const auto& t : p.tets)
    if (!named(t.data(), 4)) return false;
  for (const auto& t : p.tris)
    if (!named(t.data(), 3)) return false;
  return true;
}

struct Capacities {
  int mpoin, melem, mface;
};

struct Results {
  int *npoin, *nelem, *nface;
  double* coord;
  int *colpoi, *intmat, *coltet, *bface, *lfasu;
};

bool read_part(Part& p, const char* which) {
  const int nv = p.count(ZmfVertices), ne = p.count(ZmfTetrahedra), nf = p.count(ZmfTriangles);
  if (nv < 0 || ne < 0 || nf < 0 || !read_vertices(p, nv) ||
      !read_rows(p, ZmfTetrahedra, ne, p.tets) || !read_rows(p, ZmfTriangles, nf, p.tris)) {
    std::printf("  ## ERROR: MERGBLMESH: %s CANNOT BE READ \n", which);
    return false;
  }
  return sound(p, which);
}

bool merge(const Capacities& cap, const Results& out) {
  Part p1("blmesh.part1.meshb");
  if (!p1.h) {
    std::printf("  ## ERROR: MERGBLMESH: CANNOT OPEN blmesh.part1.meshb \n");
    return false;
  }
  if (p1.dim != 3) {
    std::fprintf(stderr, "  ## ERROR: MERGBLMESH: WRONG DIMENSION \n");
    return false;
  }
  Part p2("blmesh.part2.o.meshb");
  if (!p2.h) {
    std::printf("  ## ERROR: MERGBLMESH: CANNOT OPEN blmesh.part2.meshb \n");
    return false;
  }
  const int v1 = p1.count(ZmfVertices), t1 = p1.count(ZmfTetrahedra), f1 = p1.count(ZmfTriangles);
  const int v2 = p2.count(ZmfVertices), t2 = p2.count(ZmfTetrahedra), f2 = p2.count(ZmfTriangles);
  std::printf("  blmesh.part1 : %10d vertices  %10d triangles  %15d tetrahedra  \n", v1, f1, t1);
  std::printf("  blmesh.part2 : %10d vertices  %10d triangles  %15d tetrahedra  \n", v2, f2, t2);
  // In 64 bits: counts near INT_MAX must not wrap past the test.
  const auto over = [](int a, int b, int cap) { return int64_t{a} + b > cap; };
  if (over(v1, v2, cap.mpoin)) {
    std::printf("  ## ERROR: MERGBLMESH: INCREASE MPOIN %d \n", cap.mpoin);
    return false;
  }
  if (over(t1, t2, cap.melem)) {
    std::printf("  ## ERROR: MERGBLMESH: INCREASE MELEM %d \n", cap.melem);
    return false;
  }
  if (over(f1, f2, cap.mface)) {
    std::printf("  ## ERROR: MERGBLMESH: INCREASE MFACE %d \n", cap.mface);
    return false;
  }
  if (!read_part(p1, "blmesh.part1.meshb") || !read_part(p2, "blmesh.part2.o.meshb")) return false;

  // Interface vertices of part 1 by reference, the first met in triangle order keeping it.
  std::vector<std::pair<int, int>> by_ref;
  for (const auto& t : p1.tris)
    if (t[3] >= kInterfaceRef)
      for (int k = 0; k < 3; ++k) by_ref.push_back({p1.vref[t[k] - 1], t[k]});
  std::stable_sort(by_ref.begin(), by_ref.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  by_ref.erase(std::unique(by_ref.begin(), by_ref.end(),
                           [](const auto& a, const auto& b) { return a.first == b.first; }),
               by_ref.end());
  const auto interface_vertex = [&](int r) {
    const auto it = std::lower_bound(by_ref.begin(), by_ref.end(), std::make_pair(r, INT_MIN));
    return it != by_ref.end() && it->first == r ? it->second : 0;
  };

  std::fill(out.colpoi, out.colpoi + v1 + v2, 0);
  int three = 3, n1 = v1, ierro = 0;
  zmfredsoli("blmesh.part1.solb", &three, &n1, out.colpoi, &ierro, 17);
  if (ierro != 0) std::fill(out.colpoi, out.colpoi + v1, 0);

  int np = 0, nf = 0;
  for (int i = 0; i < v1; ++i, ++np)
    for (int c = 0; c < 3; ++c) out.coord[3 * np + c] = p1.xyz[i][c];
  std::fill(out.coltet, out.coltet + t1 + t2, 0);
  for (int i = 0; i < t1; ++i) {
    for (int k = 0; k < 4; ++k) out.intmat[4 * i + k] = p1.tets[i][k];
    out.coltet[i] = p1.tets[i][4];
  }
  const auto keep_triangle = [&](const std::array<int, 4>& t, const auto& number) {
    if (t[3] >= kInterfaceRef) return;
    for (int k = 0; k < 3; ++k) out.bface[4 * nf + k] = number(t[k]);
    out.lfasu[nf++] = t[3];
  };
  for (const auto& t : p1.tris) keep_triangle(t, [](int v) { return v; });
  std::printf("  number of interface points : %d \n", static_cast<int>(by_ref.size()));
  if (by_ref.empty()) {
    std::printf("  ## WARNING: NO INTERFACE POINTS FOUND \n");
    std::printf("              INTERFACE TRIANGLES ARE LET IN BETWEEN \n");
  }

  std::vector<int> newnum(v2);
  for (int j = 0; j < v2; ++j) {
    newnum[j] = interface_vertex(p2.vref[j]);
    if (newnum[j] != 0) continue;
    for (int c = 0; c < 3; ++c) out.coord[3 * np + c] = p2.xyz[j][c];
    newnum[j] = ++np;
  }
  for (int j = 0; j < t2; ++j)
    for (int k = 0; k < 4; ++k) out.intmat[4 * (t1 + j) + k] = newnum[p2.tets[j][k] - 1];
  for (const auto& t : p2.tris) keep_triangle(t, [&](int v) { return newnum[v - 1]; });

  *out.npoin = np;
  *out.nelem = t1 + t2;
  *out.nface = nf;
  return true;
}

}  // namespace

extern "C" {

void mergblmesh(const int* /*ndimn*/, const int* mpoin, const int* melem, const int* mface,
                int* npoin, int* nelem, int* nface, double* coord, int* colpoi, int* intmat,
                int* coltet, int* bface, int* lfasu, int* ok) {
  *ok = 0;
  std::fflush(stdout);
  dravik::run_entry([&] {
    if (merge({*mpoin, *melem, *mface},
              {npoin, nelem, nface, coord, colpoi, intmat, coltet, bface, lfasu}))
      *ok = 1;
  });
}

}  // extern "C"
