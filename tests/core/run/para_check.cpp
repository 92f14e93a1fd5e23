// Checks a gathered mesh by brute force, without the engine: every face of a tetrahedron in
// exactly two tetrahedra or on one boundary triangle, every triangle listed once, on one
// tetrahedron (the boundary) or two (a face between domains), boundary area and volume,
// positive volumes, no two vertices at one place, vertex references 0, no cut face left, edges
// near unit length in the metric, and no channel file left in the folder, and, when given, the
// tetrahedron references of the input.
// Usage: para_check <mesh> <metric or -> <largest surface reference> <least unit share>
//        [<the tetrahedron references, a comma list> [<volume> <boundary area> <inner area>
//        [<their relative tolerance>]]]
//        (a unit cube by default: volume 1, boundary area 6, no inner face, to 1e-9)
//        para_check bad-metric <mesh> <sol>: a metric for the mesh whose first vertex has a
//        negative eigenvalue (text file).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "mesh_readback.h"

namespace {

using Xyz = std::array<double, 3>;

Xyz sub(const Xyz& a, const Xyz& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Xyz cross(const Xyz& a, const Xyz& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Xyz& a, const Xyz& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

int failures = 0;
void check(bool ok, const char* what, double value) {
  std::printf("  %-40s %.15g  %s\n", what, value, ok ? "ok" : "FAILED");
  failures += ok ? 0 : 1;
}

}  // namespace

int write_bad_metric(const char* mesh_name, const char* sol) {
  const auto mesh = dravik::test::read_mesh_file(mesh_name);
  FILE* f = std::fopen(sol, "w");
  if (!mesh.ok || f == nullptr) return 1;
  std::fprintf(f, "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n%zu\n1 3\n",
               mesh.ver.size());
  for (size_t v = 0; v < mesh.ver.size(); ++v) std::fprintf(f, "%d 0 1 0 0 1\n", v == 0 ? -1 : 1);
  std::fprintf(f, "End\n");
  return std::fclose(f) == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "bad-metric") return write_bad_metric(argv[2], argv[3]);
  if (argc != 5 && argc != 6 && argc != 9 && argc != 10) {
    std::fprintf(stderr,
                 "usage: para_check mesh metric|- maxref unit_share [domains [volume area "
                 "inner_area [tolerance]]]\n");
    return 2;
  }
  const double want_volume = argc >= 9 ? std::atof(argv[6]) : 1.0;
  const double want_area = argc >= 9 ? std::atof(argv[7]) : 6.0;
  const double want_inner = argc >= 9 ? std::atof(argv[8]) : 0.0;
  // A curved boundary is kept within a share of what it bounds, not to round-off.
  const double rel = argc == 10 ? std::atof(argv[9]) : 0.0;
  auto near = [&](double got, double want) {
    return std::abs(got - want) < std::max(1e-9, rel * std::abs(want));
  };
  const auto mesh = dravik::test::read_mesh_file(argv[1]);
  const int maxref = std::atoi(argv[3]);
  const double bar = std::atof(argv[4]);
  check(mesh.ok && !mesh.tet.empty(), "mesh read, tetrahedra",
        static_cast<double>(mesh.tet.size()));
  if (!mesh.ok) return 1;
  const auto& x = mesh.ver;
  const int nver = static_cast<int>(x.size());

  int badref = 0;
  for (int r : mesh.verref) badref += r != 0;
  check(badref == 0, "vertices with a reference", badref);
  std::map<Xyz, int> places;
  int twins = 0;
  for (const Xyz& p : x) twins += places[{p[0] + 0.0, p[1] + 0.0, p[2] + 0.0}]++ > 0;
  check(twins == 0, "vertices at the place of another", twins);

  double volume = 0.0, vmin = 1e300;
  std::map<std::array<int, 3>, int> faces;  // sorted vertices -> tetrahedra holding it
  int badidx = 0;
  for (const auto& t : mesh.tet) {
    bool inside = true;
    for (int v : t) inside = inside && v >= 1 && v <= nver;
    if (!inside) {
      ++badidx;
      continue;
    }
    const Xyz& a = x[t[0] - 1];
    const double v =
        dot(sub(x[t[1] - 1], a), cross(sub(x[t[2] - 1], a), sub(x[t[3] - 1], a))) / 6.0;
    volume += v;
    vmin = std::min(vmin, v);
    for (int k = 0; k < 4; ++k) {
      std::array<int, 3> f{};
      for (int j = 0, n = 0; j < 4; ++j)
        if (j != k) f[n++] = t[j];
      std::sort(f.begin(), f.end());
      ++faces[f];
    }
  }
  check(badidx == 0, "tetrahedra with a vertex out of range", badidx);
  check(near(volume, want_volume), "volume", volume);
  check(vmin > 0.0, "smallest volume", vmin);

  double area = 0.0, inner = 0.0;
  int cut = 0, unmatched = 0;
  std::map<std::array<int, 3>, int> tris;
  for (size_t i = 0; i < mesh.tri.size(); ++i) {
    auto f = mesh.tri[i];
    cut += mesh.triref[i] > maxref;
    const Xyz n = cross(sub(x[f[1] - 1], x[f[0] - 1]), sub(x[f[2] - 1], x[f[0] - 1]));
    std::sort(f.begin(), f.end());
    const auto it = faces.find(f);
    (it != faces.end() && it->second == 2 ? inner : area) += 0.5 * std::sqrt(dot(n, n));
    ++tris[f];
  }
  int open = 0, crowded = 0;
  for (const auto& [f, n] : faces) {
    if (n > 2) ++crowded;
    if (n == 1 && tris.count(f) == 0) ++open;
  }
  for (const auto& [f, n] : tris) {
    auto it = faces.find(f);
    if (n != 1 || it == faces.end()) ++unmatched;
  }
  check(crowded == 0, "faces in more than two tetrahedra", crowded);
  check(open == 0, "faces in one tetrahedron, no triangle", open);
  check(unmatched == 0, "triangles listed twice or on no tetrahedron", unmatched);
  check(cut == 0, "triangles with a cut reference", cut);
  check(near(area, want_area), "boundary area", area);
  check(near(inner, want_inner), "area of the faces between domains", inner);

  if (std::string(argv[2]) != "-") {
    const auto met = dravik::test::read_metric_file(argv[2]);
    check(static_cast<int>(met.size()) == nver, "metric rows", static_cast<double>(met.size()));
    if (static_cast<int>(met.size()) == nver) {
      const auto fig = dravik::test::mesh_figures(mesh, met, 0.7, 1.4);
      check(fig.unit_share >= bar, "share of edges in [0.7, 1.4]", fig.unit_share);
    }
  }

  if (argc >= 6) {
    // The references the input gave its tetrahedra, each still in use, and no other.
    std::set<int> want, got(mesh.tetref.begin(), mesh.tetref.end());
    for (const char* p = argv[5]; *p != '\0';) {
      char* end = nullptr;
      want.insert(static_cast<int>(std::strtol(p, &end, 10)));
      p = *end == ',' ? end + 1 : end;
    }
    check(got == want, "tetrahedron references as the input's", static_cast<double>(got.size()));
  }

  int channels = 0;
  for (const auto& e : std::filesystem::directory_iterator("."))
    channels += e.path().extension() == ".nod";
  check(channels == 0, "channel files left", channels);
  return failures == 0 ? 0 : 1;
}
