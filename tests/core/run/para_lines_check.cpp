// Checks the lines and corners of a mesh of the unit cube against the ridges of the cube, by
// geometry alone: every line edge runs along one of the twelve ridges, with the reference the
// input gives that ridge, the edges of a ridge cover it once (lengths summing to 1, no edge
// twice), and the corners are the eight vertices of the cube, each once.
// Usage: para_lines_check <mesh> <input mesh whose Edges give the references of the ridges>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "trellio/trellio.h"

namespace {

using Xyz = std::array<double, 3>;

struct Lines {
  bool ok = false;
  std::vector<Xyz> ver;
  std::vector<std::array<int, 3>> edges;
  std::vector<int> corners;
};

Lines read_lines(const std::string& name) {
  Lines r;
  int ver = 0, dim = 0;
  const int64_t h = ZmfOpenMesh(name.c_str(), ZmfRead, &ver, &dim);
  if (h == 0 || dim != 3) return r;
  const int64_t nv = ZmfStatKwd(h, ZmfVertices), ne = ZmfStatKwd(h, ZmfEdges),
                nc = ZmfStatKwd(h, ZmfCorners);
  bool ok = nv > 0 && ZmfGotoKwd(h, ZmfVertices) == 1;
  auto get = [&](int kwd, int n, int64_t* w) {
    if (ver >= 4) {
      if (n == 1) return ZmfGetLin(h, kwd, &w[0]) == 1;
      return ZmfGetLin(h, kwd, &w[0], &w[1], &w[2]) == 1;
    }
    int u[3] = {0, 0, 0};
    const bool got =
        n == 1 ? ZmfGetLin(h, kwd, &u[0]) == 1 : ZmfGetLin(h, kwd, &u[0], &u[1], &u[2]) == 1;
    for (int k = 0; k < 3; ++k) w[k] = u[k];
    return got;
  };
  for (int64_t i = 0; ok && i < nv; ++i) {
    Xyz x{};
    if (ver >= 4) {
      int64_t ref = 0;
      ok = ZmfGetLin(h, ZmfVertices, &x[0], &x[1], &x[2], &ref) == 1;
    } else {
      int ref = 0;
      ok = ZmfGetLin(h, ZmfVertices, &x[0], &x[1], &x[2], &ref) == 1;
    }
    r.ver.push_back(x);
  }
  if (ok && ne > 0) ok = ZmfGotoKwd(h, ZmfEdges) == 1;
  for (int64_t i = 0; ok && i < ne; ++i) {
    int64_t w[3] = {0, 0, 0};
    ok = get(ZmfEdges, 3, w);
    r.edges.push_back({static_cast<int>(w[0]), static_cast<int>(w[1]), static_cast<int>(w[2])});
  }
  if (ok && nc > 0) ok = ZmfGotoKwd(h, ZmfCorners) == 1;
  for (int64_t i = 0; ok && i < nc; ++i) {
    int64_t w[3] = {0, 0, 0};
    ok = get(ZmfCorners, 1, w);
    r.corners.push_back(static_cast<int>(w[0]));
  }
  ZmfCloseMesh(h);
  for (const auto& e : r.edges)
    for (int k = 0; k < 2; ++k) ok = ok && e[k] >= 1 && e[k] <= static_cast<int>(r.ver.size());
  for (int c : r.corners) ok = ok && c >= 1 && c <= static_cast<int>(r.ver.size());
  r.ok = ok;
  return r;
}

bool at(double v, double to) { return std::abs(v - to) < 1e-9; }
bool on_face(double v) { return at(v, 0.0) || at(v, 1.0); }

// The ridge of the cube an edge runs along: its free axis and the two fixed coordinates
// (-1 when the edge runs along none).
using Ridge = std::array<int, 3>;
Ridge ridge_of(const Xyz& a, const Xyz& b) {
  for (int axis = 0; axis < 3; ++axis) {
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    if (on_face(a[i]) && on_face(a[j]) && at(a[i], b[i]) && at(a[j], b[j]) && !at(a[axis], b[axis]))
      return {axis, static_cast<int>(std::lround(a[i])), static_cast<int>(std::lround(a[j]))};
  }
  return {-1, -1, -1};
}

int failures = 0;
void check(bool ok, const char* what, double value) {
  std::printf("  %-44s %.15g  %s\n", what, value, ok ? "ok" : "FAILED");
  failures += ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: para_lines_check mesh input_mesh\n");
    return 2;
  }
  const Lines out = read_lines(argv[1]), in = read_lines(argv[2]);
  check(out.ok && in.ok, "meshes read", out.ok && in.ok ? 1 : 0);
  if (!out.ok || !in.ok) return 1;
  std::map<Ridge, int> given;
  for (const auto& e : in.edges) {
    const Ridge r = ridge_of(in.ver[e[0] - 1], in.ver[e[1] - 1]);
    if (r[0] >= 0) given[r] = e[2];
  }
  check(given.size() == 12, "ridges given a reference by the input", given.size());

  std::map<Ridge, double> length;
  std::set<std::pair<int, int>> seen;
  int off = 0, wrong_ref = 0, twice = 0;
  for (const auto& e : out.edges) {
    const Xyz &a = out.ver[e[0] - 1], &b = out.ver[e[1] - 1];
    const Ridge r = ridge_of(a, b);
    if (r[0] < 0) {
      ++off;
      continue;
    }
    if (given.count(r) == 0 || given[r] != e[2]) ++wrong_ref;
    if (!seen.insert({std::min(e[0], e[1]), std::max(e[0], e[1])}).second) ++twice;
    length[r] += std::abs(a[r[0]] - b[r[0]]);
  }
  check(!out.edges.empty(), "line edges", out.edges.size());
  check(off == 0, "line edges off the ridges", off);
  check(wrong_ref == 0, "line edges without their ridge's reference", wrong_ref);
  check(twice == 0, "line edges listed twice", twice);
  int covered = 0;
  for (const auto& [r, l] : length) covered += std::abs(l - 1.0) < 1e-9;
  check(covered == 12, "ridges covered once by their edges", covered);

  std::set<Xyz> corners;
  int inner = 0;
  for (int c : out.corners) {
    const Xyz& x = out.ver[c - 1];
    if (!(on_face(x[0]) && on_face(x[1]) && on_face(x[2]))) ++inner;
    corners.insert(x);
  }
  check(inner == 0, "corners that are no vertex of the cube", inner);
  check(corners.size() == 8 && out.corners.size() == 8, "corners (the 8 of the cube, once)",
        out.corners.size());
  return failures == 0 ? 0 : 1;
}
