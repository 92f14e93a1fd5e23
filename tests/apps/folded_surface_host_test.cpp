// Triangles alone, plane or in space, run by the host: a surface that folds over itself is
// refused at the door, naming its triangles; one that only looks folded (triangles listed in
// the other order, a sharp edge of a real body) is adapted and comes back without a fold; a
// plane mesh does not say it has no tetrahedron.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "folded_surface.h"
#include "host_fixture.h"
#include "mesh_readback.h"

namespace folded_surface_host {

using dravik::test::MeshFile;
using dravik::test::host::Host;
using dravik::test::host::Result;
namespace fs = std::filesystem;

using Xyz = std::array<double, 3>;
using Tri = std::array<int, 3>;

struct Surface {
  std::vector<Xyz> ver;
  std::vector<Tri> tri;
  std::vector<std::array<int, 2>> edges;  // listed border edges
};

Surface surface_of(const MeshFile& m) { return {m.ver, m.tri, {}}; }

// The surface with its border (the edges of one triangle) listed, as a plane mesh lists it.
Surface with_border(Surface s) {
  std::map<std::pair<int, int>, int> count;
  for (const Tri& t : s.tri)
    for (int j = 0; j < 3; ++j) ++count[std::minmax(t[j], t[(j + 1) % 3])];
  for (const auto& [e, n] : count)
    if (n == 1) s.edges.push_back({e.first, e.second});
  return s;
}

// The file, in dimension 2 (z dropped) or 3; the border edges listed.
void write_surface(const fs::path& name, const Surface& s, int dim) {
  std::ofstream out(name);
  out.precision(17);
  out << "MeshVersionFormatted 2\nDimension\n" << dim << "\nVertices\n" << s.ver.size() << "\n";
  for (const Xyz& p : s.ver) {
    out << p[0] << " " << p[1];
    if (dim == 3) out << " " << p[2];
    out << " 0\n";
  }
  if (!s.edges.empty()) {
    out << "Edges\n" << s.edges.size() << "\n";
    for (const auto& e : s.edges) out << e[0] << " " << e[1] << " 1\n";
  }
  out << "Triangles\n" << s.tri.size() << "\n";
  for (const Tri& t : s.tri) out << t[0] << " " << t[1] << " " << t[2] << " 1\n";
  out << "End\n";
}

Xyz sub(const Xyz& a, const Xyz& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Xyz cross(const Xyz& a, const Xyz& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Xyz& a, const Xyz& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const Xyz& a) { return std::sqrt(dot(a, a)); }

// Each edge of two triangles: its ends, the two triangles (from 0) and their far vertices.
struct Hinge {
  int a, b, t, u, c, d;
};

std::vector<Hinge> hinges(const Surface& s) {
  std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> at;
  for (int t = 0; t < static_cast<int>(s.tri.size()); ++t)
    for (int j = 0; j < 3; ++j)
      at[std::minmax(s.tri[t][j], s.tri[t][(j + 1) % 3])].push_back({t, s.tri[t][(j + 2) % 3]});
  std::vector<Hinge> h;
  for (const auto& [e, held] : at)
    if (held.size() == 2)
      h.push_back(
          {e.first, e.second, held[0].first, held[1].first, held[0].second, held[1].second});
  return h;
}

// The angle (degrees) between the two triangles of a hinge: 180 flat, 0 when one lies on the
// other.
double opening(const Surface& s, const Hinge& h) {
  auto p = [&](int v) { return s.ver[v - 1]; };
  const Xyz e = sub(p(h.b), p(h.a));
  // The far vertices' offsets across the edge, each square to it.
  auto across = [&](int v) {
    const Xyz w = sub(p(v), p(h.a));
    const double k = dot(w, e) / dot(e, e);
    return Xyz{w[0] - k * e[0], w[1] - k * e[1], w[2] - k * e[2]};
  };
  const Xyz x = across(h.c), y = across(h.d);
  return std::acos(std::clamp(dot(x, y) / (norm(x) * norm(y)), -1.0, 1.0)) * 180 / M_PI;
}

// The hinges where one triangle lies on the other: a hundredth of a degree apart at most.
std::vector<Hinge> overlaps(const Surface& s) {
  std::vector<Hinge> o;
  for (const Hinge& h : hinges(s))
    if (opening(s, h) < 0.01) o.push_back(h);
  return o;
}

double sharpest(const Surface& s) {
  double a = 180;
  for (const Hinge& h : hinges(s)) a = std::min(a, opening(s, h));
  return a;
}

// Twice the signed area of a triangle in the plane z = 0.
double signed_area(const Surface& s, const Tri& t) {
  return cross(sub(s.ver[t[1] - 1], s.ver[t[0] - 1]), sub(s.ver[t[2] - 1], s.ver[t[0] - 1]))[2];
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> l;
  size_t i = 0;
  while (i < text.size()) {
    const size_t j = text.find('\n', i);
    l.push_back(text.substr(i, j == std::string::npos ? std::string::npos : j - i));
    if (j == std::string::npos) break;
    i = j + 1;
  }
  return l;
}

// A closed knife: the wedge of the given opening (degrees) between y = 0 and the slanted side
// through the z axis, 1 long and 0.5 high, its faces split in triangles.
Surface knife(double degrees) {
  const double a = degrees * M_PI / 180;
  Surface s;
  for (double z : {0.0, 0.5})
    for (const Xyz& p : {Xyz{0, 0, z}, Xyz{1, 0, z}, Xyz{std::cos(a), std::sin(a), z}})
      s.ver.push_back(p);
  s.tri = {{1, 3, 2}, {4, 5, 6},   // ends
           {1, 2, 5}, {1, 5, 4},   // y = 0
           {2, 3, 6}, {2, 6, 5},   // far side
           {3, 1, 4}, {3, 4, 6}};  // slanted side
  return s;
}

// ---- the door --------------------------------------------------------------------------------

// The triangles of a mesh on the vertices they use.
Surface triangles_of(const MeshFile& m) {
  Surface w;
  std::vector<int> at(m.ver.size() + 1, 0);
  for (const auto& t : m.tri) {
    Tri r;
    for (int k = 0; k < 3; ++k) {
      if (at[t[k]] == 0) {
        w.ver.push_back(m.ver[t[k] - 1]);
        at[t[k]] = static_cast<int>(w.ver.size());
      }
      r[k] = at[t[k]];
    }
    w.tri.push_back(r);
  }
  return w;
}

// The door's line on a fold names two triangles the oracle finds on one another, as listed, and
// the next line in a plane the triangles turned over, else the count of folded edges.
void expect_fold_named(const Result& r, const Surface& s, const std::vector<int>& turned) {
  const std::vector<std::string> err = lines_of(r.err);
  const auto at = std::find_if(err.begin(), err.end(), [](const std::string& l) {
    return l.find("## ERROR") != std::string::npos;
  });
  ASSERT_NE(at, err.end()) << r.err;
  ASSERT_LT(at + 1, err.end()) << r.err;
  int t = 0, u = 0, v[6];
  ASSERT_EQ(std::sscanf(at->c_str(),
                        "  ## ERROR: DRAVIK: TRIANGLES %d = [%d %d %d ] AND %d = [%d %d %d ] "
                        "OVERLAP: THE SURFACE FOLDS OVER ITSELF ON THEIR EDGE",
                        &t, &v[0], &v[1], &v[2], &u, &v[3], &v[4], &v[5]),
            8)
      << *at;
  bool found = false;
  for (const Hinge& h : overlaps(s))
    found = found ||
            (std::min(h.t, h.u) + 1 == std::min(t, u) && std::max(h.t, h.u) + 1 == std::max(t, u));
  EXPECT_TRUE(found) << *at;
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(v[k], s.tri[t - 1][k]);
    EXPECT_EQ(v[3 + k], s.tri[u - 1][k]);
  }
  if (!turned.empty()) {
    std::string listed;
    for (int k : turned) listed += " " + std::to_string(k);
    EXPECT_EQ(at[1], "  " + std::to_string(turned.size()) + " OF " + std::to_string(s.tri.size()) +
                         " TRIANGLES ARE TURNED OVER ON THEIR NEIGHBOURS:" + listed + " ");
  } else {
    EXPECT_EQ(at[1], "  THE SURFACE FOLDS ON " + std::to_string(overlaps(s).size()) + " EDGES ");
  }
}

// Folded surfaces are refused at the door with the topology code and no file: the square with
// its corner (0, 0) moved to (0, 6), which turns two triangles over onto their neighbours (the
// ones whose signed area changed sign), in a file of dimension 3 or 2, and the cube's surface
// with a face vertex moved within its face past its neighbours. Surfaces that only look folded
// are adapted and come back without two triangles on one another, their sharpest edge kept to
// half its angle at least, the plane one covering the square once: the square with every third
// triangle listed in the other order, a wedge of 10 degrees (gmsh-wedge.mesh's triangles) and a
// closed knife of one degree.
TEST_F(Host, ASurfaceThatFoldsIsRefusedAndOneThatOnlyLooksFoldedIsAdapted) {
  const MeshFile sq = dravik::test::read_mesh_file(dravik::test::data_path("square.mesh"));
  const MeshFile sqf = dravik::test::read_mesh_file(dravik::test::data_path("square-folded.mesh"));
  const MeshFile wedge = dravik::test::read_mesh_file(dravik::test::data_path("gmsh-wedge.mesh"));
  ASSERT_TRUE(sq.ok && sqf.ok && wedge.ok);
  const Surface folded = with_border(surface_of(sqf));
  std::vector<int> turned;
  for (size_t t = 0; t < folded.tri.size(); ++t)
    if (signed_area(folded, folded.tri[t]) < 0) turned.push_back(static_cast<int>(t) + 1);
  ASSERT_EQ(turned.size(), 2u);
  int inner = 0;
  const Surface cube = surface_of(dravik::test::cube_surface(true, &inner));
  ASSERT_GT(inner, 0);
  Surface listed = with_border(surface_of(sq));
  for (size_t t = 0; t < listed.tri.size(); t += 3) std::swap(listed.tri[t][0], listed.tri[t][1]);
  struct Case {
    const char* what;
    Surface s;
    int dim;
    const char* size;
    bool folds, plane;
  };
  const Case cases[] = {
      {"square folded", folded, 3, "-hmax 0.1", true, true},
      {"square folded, dimension 2", folded, 2, "-hmax 0.1", true, true},
      {"cube face folded", cube, 3, "-hmax 0.1", true, false},
      {"square, a third listed turned", listed, 3, "-hmax 0.05", false, true},
      {"wedge of 10 degrees", triangles_of(wedge), 3, "-hmax 0.05", false, false},
      {"knife of 1 degree", knife(1), 3, "-hmax 0.05", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(overlaps(c.s).empty(), !c.folds);
    write_surface(dir_ / "surf.mesh", c.s, c.dim);
    const Result r = run("-in surf " + std::string(c.size) + " -imem 1 -out o");
    if (c.folds) {
      EXPECT_EQ(r.status, 8) << r.out << r.err;
      EXPECT_FALSE(fs::exists(dir_ / "o.mesh"));
      EXPECT_LT(r.out.size() + r.err.size(), 20000u);
      expect_fold_named(r, c.s, c.plane ? turned : std::vector<int>{});
      continue;
    }
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const MeshFile o = dravik::test::read_mesh_file((dir_ / "o.mesh").string());
    ASSERT_TRUE(o.ok);
    const Surface out = surface_of(o);
    ASSERT_GT(out.tri.size(), c.s.tri.size());
    EXPECT_TRUE(overlaps(out).empty());
    EXPECT_GE(sharpest(out), 0.5 * sharpest(c.s));
    if (c.plane) {
      double covered = 0, signed_sum = 0;
      for (const Tri& t : out.tri) {
        covered += 0.5 * std::fabs(signed_area(out, t));
        signed_sum += 0.5 * signed_area(out, t);
      }
      EXPECT_NEAR(covered, 1.0, 1e-12);
      EXPECT_NEAR(std::fabs(signed_sum), 1.0, 1e-12);
    }
  }
}

// ---- the warning -----------------------------------------------------------------------------

// A plane mesh has no tetrahedron by nature: square.mesh, its form in dimension 2 and the
// square turned into the plane x + y + z = 1 run without "NO TETRAHEDRON"; a surface in space
// (the cube's triangles) still says it.
TEST_F(Host, APlaneMeshDoesNotSayItHasNoTetrahedron) {
  const MeshFile sq = dravik::test::read_mesh_file(dravik::test::data_path("square.mesh"));
  ASSERT_TRUE(sq.ok);
  const Surface square = with_border(surface_of(sq));
  int inner = 0;
  const Surface cube = surface_of(dravik::test::cube_surface(false, &inner));
  // (x, y) to x u + y v in the plane through (1, 0, 0), (0, 1, 0), (0, 0, 1).
  Surface tilted = square;
  const Xyz o = {1, 0, 0}, u = {-1 / std::sqrt(2.0), 1 / std::sqrt(2.0), 0},
            v = {-1 / std::sqrt(6.0), -1 / std::sqrt(6.0), 2 / std::sqrt(6.0)};
  for (Xyz& p : tilted.ver) {
    const double x = p[0], y = p[1];
    for (int c = 0; c < 3; ++c) p[c] = o[c] + x * u[c] + y * v[c];
  }
  struct Case {
    const char* what;
    Surface s;
    int dim;
    bool warned;
  };
  const Case cases[] = {{"square", square, 3, false},
                        {"square, dimension 2", square, 2, false},
                        {"square in the plane x + y + z = 1", tilted, 3, false},
                        {"the cube's surface", cube, 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_surface(dir_ / "surf.mesh", c.s, c.dim);
    const Result r = run("-in surf -hmax 0.3 -imem 1 -out o");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err.find("NO TETRAHEDRON") != std::string::npos, c.warned) << r.err;
  }
}

}  // namespace folded_surface_host
