// What solution runs say about the geometry they were given: a border or surface that left the
// given one (judged against brute-force areas, volumes and distances of the files), a field
// whose complexity target the uniform mesh of -hmax already passes, and the sizes a chord
// tolerance asks of a sphere.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "host_fixture.h"
#include "mesh_readback.h"
#include "mesh_soundness.h"

namespace drift_host {

using dravik::test::MeshFile;
using dravik::test::host::Host;
using dravik::test::host::Result;
namespace fs = std::filesystem;
using P = std::array<double, 3>;

P sub(const P& a, const P& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const P& a, const P& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
P cross(const P& a, const P& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double norm(const P& a) { return std::sqrt(dot(a, a)); }

MeshFile read(const fs::path& dir, const std::string& name) {
  return dravik::test::read_mesh_file((dir / name).string());
}

double area(const MeshFile& m) {
  double a = 0;
  for (const auto& t : m.tri)
    a += norm(cross(sub(m.ver[t[1] - 1], m.ver[t[0] - 1]), sub(m.ver[t[2] - 1], m.ver[t[0] - 1])));
  return a / 2;
}

double volume(const MeshFile& m) {
  double v = 0;
  for (const auto& t : m.tet) {
    const P& o = m.ver[t[0] - 1];
    v += dot(sub(m.ver[t[1] - 1], o), cross(sub(m.ver[t[2] - 1], o), sub(m.ver[t[3] - 1], o)));
  }
  return v / 6;
}

// The volume enclosed by the triangles of reference ref, which close around c.
double enclosed(const MeshFile& m, int ref, const P& c) {
  double v = 0;
  for (size_t i = 0; i < m.tri.size(); ++i) {
    if (m.triref[i] != ref) continue;
    const auto& t = m.tri[i];
    v += dot(sub(m.ver[t[0] - 1], c), cross(sub(m.ver[t[1] - 1], c), sub(m.ver[t[2] - 1], c)));
  }
  return std::fabs(v) / 6;
}

// The distance from p to the triangle (a, b, c): inside its plane's prism the height, else the
// nearest of its sides.
double to_triangle(const P& p, const P& a, const P& b, const P& c) {
  const P n = cross(sub(b, a), sub(c, a));
  const double nn = dot(n, n);
  const P pa = sub(p, a);
  const double h = dot(pa, n) / nn;
  const P q = {p[0] - h * n[0], p[1] - h * n[1], p[2] - h * n[2]};
  const bool inside = dot(cross(sub(b, a), sub(q, a)), n) >= 0 &&
                      dot(cross(sub(c, b), sub(q, b)), n) >= 0 &&
                      dot(cross(sub(a, c), sub(q, c)), n) >= 0;
  if (inside) return std::fabs(h) * std::sqrt(nn);
  auto segment = [&](const P& u, const P& w) {
    const P d = sub(w, u);
    const double s = std::clamp(dot(sub(p, u), d) / dot(d, d), 0.0, 1.0);
    return norm(sub(p, {u[0] + s * d[0], u[1] + s * d[1], u[2] + s * d[2]}));
  };
  return std::min({segment(a, b), segment(b, c), segment(c, a)});
}

P centroid(const MeshFile& m, const std::array<int, 3>& t) {
  P c{};
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 3; ++i) c[i] += m.ver[t[k] - 1][i] / 3;
  return c;
}

// The largest distance of a face centroid of `now` to the triangles of `given`; a triangle
// whose bounding ball lies beyond the nearest found so far is passed over.
double farthest_face(const MeshFile& now, const MeshFile& given) {
  std::vector<P> centre;
  std::vector<double> radius;
  for (const auto& g : given.tri) {
    centre.push_back(centroid(given, g));
    double r = 0;
    for (int k = 0; k < 3; ++k) r = std::max(r, norm(sub(given.ver[g[k] - 1], centre.back())));
    radius.push_back(r);
  }
  double far = 0;
  for (const auto& t : now.tri) {
    const P c = centroid(now, t);
    double near = HUGE_VAL;
    for (size_t i = 0; i < given.tri.size(); ++i) {
      if (norm(sub(c, centre[i])) - radius[i] >= near) continue;
      const auto& g = given.tri[i];
      near = std::min(
          near, to_triangle(c, given.ver[g[0] - 1], given.ver[g[1] - 1], given.ver[g[2] - 1]));
    }
    far = std::max(far, near);
  }
  return far;
}

// The triangles of a mesh read back, written again: in a Dimension 2 file (z dropped), or in
// space turned by `turn` about the x axis.
void write_plane(const fs::path& dir, const MeshFile& m, const std::string& name, bool two,
                 double turn) {
  std::ofstream f(dir / name);
  f.precision(17);
  f << "MeshVersionFormatted 2\nDimension " << (two ? 2 : 3) << "\nVertices\n"
    << m.ver.size() << "\n";
  for (size_t i = 0; i < m.ver.size(); ++i) {
    const P& p = m.ver[i];
    if (two)
      f << p[0] << " " << p[1] << " " << m.verref[i] << "\n";
    else
      f << p[0] << " " << p[1] * std::cos(turn) << " " << p[1] * std::sin(turn) << " "
        << m.verref[i] << "\n";
  }
  // The border: the edges of one triangle.
  std::map<std::pair<int, int>, int> uses;
  for (const auto& t : m.tri)
    for (int k = 0; k < 3; ++k) ++uses[std::minmax(t[k], t[(k + 1) % 3])];
  std::vector<std::pair<int, int>> border;
  for (const auto& [e, n] : uses)
    if (n == 1) border.push_back(e);
  f << "Edges\n" << border.size() << "\n";
  for (const auto& [a, b] : border) f << a << " " << b << " 1\n";
  f << "Triangles\n" << m.tri.size() << "\n";
  for (size_t i = 0; i < m.tri.size(); ++i)
    f << m.tri[i][0] << " " << m.tri[i][1] << " " << m.tri[i][2] << " " << m.triref[i] << "\n";
  f << "End\n";
}

// The figure printed after `key` in text (NaN when key is not there).
double figure(const std::string& text, const std::string& key) {
  const size_t at = text.find(key);
  if (at == std::string::npos) return std::nan("");
  return std::strtod(text.c_str() + at + key.size(), nullptr);
}

constexpr const char* kBorderLeft = "## WARNING: THE ADAPTED BORDER LEFT THE GIVEN ONE";
constexpr const char* kSurfaceLeft = "## WARNING: THE ADAPTED SURFACE LEFT THE GIVEN ONE";

// The unit square minus a disk of radius 0.2 (Gmsh, size 0.05) under a shock at x = 0.8: the
// fields alone (-no-geoapp-surf) leave the hole coarse enough to close to a sliver. A plane run
// says so, with the area change and the hole's own, as the files give them, whichever way the
// plane is written; with -hmax at the given size the border stays where it was and nothing is
// said.
TEST_F(Host, PlaneSolutionRunsSayWhenTheirBorderLeftTheGivenOne) {
  fs::copy_file(dravik::test::data_path("disk-hole.mesh"), dir_ / "disk-hole.mesh");
  const MeshFile given = read(dir_, "disk-hole.mesh");
  ASSERT_TRUE(given.ok);
  write_plane(dir_, given, "flat.mesh", true, 0);
  write_plane(dir_, given, "turned.mesh", false, std::numbers::pi / 6);
  struct Case {
    const char* mesh;
    const char* options;
    bool warns;
  };
  for (const Case c : {Case{"disk-hole", "", true}, Case{"flat", "", true},
                       Case{"turned", "", true}, Case{"disk-hole", "-hmax 0.05", false}}) {
    ASSERT_TRUE(
        dravik::test::host::write_field(dir_, std::string(c.mesh) + ".mesh", "f",
                                        [](const P& p) { return std::tanh(20 * (p[0] - 0.8)); }));
    if (std::string(c.mesh) == "flat") {
      // The field of a plane file is written in its dimension.
      std::string sol = dravik::test::host::slurp(dir_ / "f.sol");
      sol.replace(sol.find("Dimension 3"), 11, "Dimension 2");
      std::ofstream(dir_ / "f.sol") << sol;
    }
    const Result r =
        run(std::string("-in ") + c.mesh + " -sol f -p 2 -c 2000 -imem 1 -out o -no-geoapp-surf " +
            c.options);
    ASSERT_EQ(r.status, 0) << c.mesh << r.out << r.err;
    const MeshFile now = read(dir_, "o.mesh");
    ASSERT_TRUE(now.ok) << c.mesh;
    // The outer square has straight sides and corners: what the area lost, the hole gained.
    const double a0 = area(given), a1 = area(now);
    const double hole0 = 1 - a0, hole1 = 1 - a1;
    const size_t at = r.err.find(kBorderLeft);
    EXPECT_EQ(at != std::string::npos, c.warns) << c.mesh << c.options << r.err;
    EXPECT_EQ(r.err.find(kSurfaceLeft), std::string::npos) << r.err;
    if (!c.warns) {
      EXPECT_NEAR(a1, a0, 1e-9 * a0) << c.options;
      continue;
    }
    const std::string w = r.err.substr(at);
    EXPECT_NEAR(figure(w, "AREA CHANGED BY "), 100 * (a1 - a0) / a0, 0.01) << w;
    // With the anisotropy bounded the hole closes less (about 2 % of the area), past what the
    // warning allows all the same.
    EXPECT_GT(a1 - a0, 0.01 * a0);
    EXPECT_NEAR(figure(w, "ENCLOSED "), hole0, 0.0005) << w;
    EXPECT_NEAR(figure(w, "AND CHANGED BY "), 100 * (hole1 - hole0) / hole0, 0.01) << w;
    EXPECT_NE(w.find("LOCAL SIZES"), std::string::npos) << w;
    EXPECT_NE(w.find("BOUND IT WITH -hmax"), std::string::npos) << w;
  }
}

// The warning's figures: the farthest face as a brute force over the files finds it (the face
// off by the most local sizes is often nearer), and a closed part of the boundary judged on its
// own, the walls left to the fields alone. The unit cube minus a ball of radius 0.2 (Gmsh, size
// 0.15, 0.06 on the sphere) under a shock at x = 0.8 gains 0.4 % of volume, below the whole's
// share, while the hole loses an eighth of its own.
TEST_F(Host, DriftWarningGivesTheFarthestFaceAndEachClosedPart) {
  fs::copy_file(dravik::test::data_path("box-ball.mesh"), dir_ / "box-ball.mesh");
  struct Case {
    const char* mesh;
    std::function<double(const P&)> field;
    bool hole;
  };
  const std::vector<Case> cases = {
      {"sphere", [](const P& p) { return std::tanh(10 * (p[0] + p[1] + p[2] - 0.5)); }, false},
      {"box-ball", [](const P& p) { return std::tanh(20 * (p[0] - 0.8)); }, true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(dravik::test::host::write_field(dir_, std::string(c.mesh) + ".mesh", "f", c.field));
    const Result r =
        run(std::string("-in ") + c.mesh + " -sol f -p 2 -c 2000 -imem 1 -out o -no-geoapp-surf");
    ASSERT_EQ(r.status, 0) << c.mesh << r.err;
    const MeshFile given = read(dir_, std::string(c.mesh) + ".mesh"), now = read(dir_, "o.mesh");
    ASSERT_TRUE(given.ok && now.ok) << c.mesh;
    const size_t at = r.err.find(kSurfaceLeft);
    ASSERT_NE(at, std::string::npos) << c.mesh << r.err;
    const std::string w = r.err.substr(at);
    const double far = farthest_face(now, given);
    EXPECT_NEAR(figure(w, "A FACE "), far, 0.006 * far) << c.mesh << w;
    const double v0 = volume(given), v1 = volume(now);
    EXPECT_NEAR(figure(w, "VOLUME CHANGED BY "), 100 * (v1 - v0) / v0, 0.01) << w;
    if (!c.hole) continue;
    EXPECT_LT(std::fabs(v1 - v0), 0.01 * v0) << "the whole alone would not warn";
    const P centre{0.5, 0.5, 0.5};
    const double h0 = enclosed(given, 7, centre), h1 = enclosed(now, 7, centre);
    EXPECT_LT(h1, 0.95 * h0);
    EXPECT_NEAR(figure(w, "ENCLOSED "), h0, 0.0005) << w;
    EXPECT_NEAR(figure(w, "AND CHANGED BY "), 100 * (h1 - h0) / h0, 0.01) << w;
  }
}

// A surface closed over the loops of its border, as brute force finds it: the triangles turned
// so that neighbours run their edge both ways, each loop with its vertices, its centre (its
// edges' midpoints weighted by their lengths) and the area of its vector area, and the volume
// the triangles enclose with a fan from each loop's centre.
struct Loop {
  std::vector<P> ver;
  P centre{};
  double area = 0;
};
struct Capped {
  double volume = 0;
  std::vector<Loop> loops;
};

Capped capped(const MeshFile& m) {
  const size_t n = m.tri.size();
  std::map<std::pair<int, int>, std::vector<size_t>> faces;
  for (size_t i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) faces[std::minmax(m.tri[i][k], m.tri[i][(k + 1) % 3])].push_back(i);
  // +1 when face f runs from a to b as written.
  auto runs = [&](size_t f, int a, int b) {
    for (int k = 0; k < 3; ++k)
      if (m.tri[f][k] == a && m.tri[f][(k + 1) % 3] == b) return 1;
    return -1;
  };
  std::vector<int> sign(n, 0);
  for (size_t seed = 0; seed < n; ++seed) {
    if (sign[seed] != 0) continue;
    sign[seed] = 1;
    std::vector<size_t> order{seed};
    for (size_t q = 0; q < order.size(); ++q) {
      const size_t f = order[q];
      for (int k = 0; k < 3; ++k) {
        const int a = m.tri[f][k], b = m.tri[f][(k + 1) % 3];
        for (const size_t g : faces[std::minmax(a, b)])
          if (g != f && sign[g] == 0) {
            sign[g] = -runs(f, a, b) * sign[f] * runs(g, a, b);
            order.push_back(g);
          }
      }
    }
  }
  double six = 0;
  for (size_t i = 0; i < n; ++i) {
    const auto& t = m.tri[i];
    six += sign[i] * dot(m.ver[t[0] - 1], cross(m.ver[t[1] - 1], m.ver[t[2] - 1]));
  }
  std::map<int, int> next;
  for (const auto& [e, fs] : faces)
    if (fs.size() == 1) {
      const bool along = runs(fs[0], e.first, e.second) * sign[fs[0]] > 0;
      next[along ? e.first : e.second] = along ? e.second : e.first;
    }
  Capped c;
  std::set<int> seen;
  for (const auto& [start, unused] : next) {
    if (seen.count(start)) continue;
    Loop l;
    std::vector<int> chain;
    for (int v = start; !seen.count(v); v = next.at(v)) {
      seen.insert(v);
      chain.push_back(v);
    }
    double length = 0;
    P twice{};
    for (size_t i = 0; i < chain.size(); ++i) {
      const P &a = m.ver[chain[i] - 1], &b = m.ver[chain[(i + 1) % chain.size()] - 1];
      const double e = norm(sub(b, a));
      for (int k = 0; k < 3; ++k) l.centre[k] += e * (a[k] + b[k]) / 2;
      length += e;
      const P ab = cross(a, b);
      for (int k = 0; k < 3; ++k) twice[k] += ab[k];
      l.ver.push_back(a);
    }
    for (double& x : l.centre) x /= length;
    l.area = norm(twice) / 2;
    for (size_t i = 0; i < chain.size(); ++i) {
      const P &a = m.ver[chain[i] - 1], &b = m.ver[chain[(i + 1) % chain.size()] - 1];
      six += dot(l.centre, cross(b, a));
    }
    c.loops.push_back(l);
  }
  c.volume = std::fabs(six) / 6;
  return c;
}

// The loop of `loops` nearest p: by its vertices, or by its centre.
const Loop& nearest(const std::vector<Loop>& loops, const P& p, bool by_centre) {
  const Loop* best = &loops.front();
  double near = HUGE_VAL;
  for (const Loop& l : loops) {
    double d = norm(sub(l.centre, p));
    if (!by_centre)
      for (const P& v : l.ver) d = std::min(d, norm(sub(v, p)));
    if (d < near) near = d, best = &l;
  }
  return *best;
}

// A clause of the warning on a part: its kind, a point of it, what it enclosed, its change (%).
struct Clause {
  std::string kind;
  P at{};
  double enclosed = 0, change = 0;
};

std::vector<Clause> part_clauses(const std::string& w) {
  std::vector<Clause> found;
  for (const char* kind :
       {"LOOP OF THE BORDER", "OPEN PART OF THE SURFACE", "CLOSED PART OF THE BOUNDARY"}) {
    const std::string key = std::string("THE ") + kind + " THROUGH (";
    for (size_t at = w.find(key); at != std::string::npos; at = w.find(key, at + 1)) {
      Clause c{kind};
      const std::string rest = w.substr(at + key.size());
      if (std::sscanf(rest.c_str(), "%lf, %lf, %lf", &c.at[0], &c.at[1], &c.at[2]) != 3) continue;
      c.enclosed = figure(rest, "ENCLOSED ");
      c.change = figure(rest, "AND CHANGED BY ");
      found.push_back(c);
    }
  }
  return found;
}

// An open surface is judged as a closed one is, closed over the loops of its border, and each
// loop of a border on its own (the walls left to the fields alone), with the figures the files
// give: a unit sphere less a cap under a shock shrinks with its rim nearly kept; an open cup's
// rim keeps 9 of its 32 vertices and the cup shrinks like a closed cylinder. Every hole of a
// plate that shrinks is named. A hole drawn with 16 segments that the run brings nearer its
// circle is no drift, and nothing is said.
TEST_F(Host, OpenSurfacesAndEveryLoopOfTheBorderAreJudged) {
  struct Case {
    const char* mesh;
    std::function<double(const P&)> field;
    int loops;  // loops named
    bool open;  // the open surface named
  };
  const std::vector<Case> cases = {
      {"sphere-hole", [](const P& p) { return std::tanh(10 * (p[0] + p[1] + p[2] - 0.5)); }, 0,
       true},
      {"cup", [](const P& p) { return std::tanh(20 * (p[2] - 0.5)); }, 1, true},
      {"plate-three-holes", [](const P& p) { return std::tanh(20 * (p[0] - 0.8)); }, 3, false},
      {"plate-two-holes", [](const P& p) { return std::tanh(20 * (p[1] - 0.5)); }, 0, false},
  };
  for (const Case& c : cases) {
    const std::string mesh = std::string(c.mesh) + ".mesh";
    fs::copy_file(dravik::test::data_path(mesh), dir_ / mesh);
    ASSERT_TRUE(dravik::test::host::write_field(dir_, mesh, "f", c.field));
    const Result r =
        run(std::string("-in ") + c.mesh + " -sol f -p 2 -c 2000 -imem 1 -out o -no-geoapp-surf");
    ASSERT_EQ(r.status, 0) << c.mesh << r.err;
    const MeshFile given = read(dir_, mesh), now = read(dir_, "o.mesh");
    ASSERT_TRUE(given.ok && now.ok) << c.mesh;
    const Capped g = capped(given), a = capped(now);
    const std::vector<Clause> clauses = part_clauses(r.err);
    if (c.loops == 0 && !c.open) {
      EXPECT_EQ(r.err.find(kBorderLeft), std::string::npos) << c.mesh << r.err;
      // The hole of radius 0.15 came nearer its circle.
      const double before = nearest(g.loops, {0.5, 0.5, 0}, true).area;
      const double after = nearest(a.loops, {0.5, 0.5, 0}, true).area;
      EXPECT_GT(after, before) << c.mesh;
      EXPECT_LT(after, std::numbers::pi * 0.15 * 0.15) << c.mesh;
      continue;
    }
    const bool plane =
        std::all_of(given.ver.begin(), given.ver.end(), [](const P& v) { return v[2] == 0; });
    EXPECT_NE(r.err.find(plane ? kBorderLeft : kSurfaceLeft), std::string::npos) << r.err;
    int loops = 0, open = 0;
    for (const Clause& k : clauses) {
      if (k.kind == "OPEN PART OF THE SURFACE") {
        ++open;
        EXPECT_NEAR(k.enclosed, g.volume, 0.005 * g.volume) << c.mesh << r.err;
        EXPECT_NEAR(k.change, 100 * (a.volume - g.volume) / g.volume, 0.01) << c.mesh << r.err;
        continue;
      }
      ASSERT_EQ(k.kind, "LOOP OF THE BORDER") << c.mesh;
      ++loops;
      const Loop& was = nearest(g.loops, k.at, false);
      const Loop& is = nearest(a.loops, was.centre, true);
      EXPECT_NEAR(k.enclosed, was.area, 0.005 * was.area) << c.mesh << r.err;
      EXPECT_NEAR(k.change, 100 * (is.area - was.area) / was.area, 0.01) << c.mesh << r.err;
      EXPECT_LT(k.change, -5) << c.mesh << r.err;
    }
    EXPECT_EQ(loops, c.loops) << c.mesh << r.err;
    EXPECT_EQ(open, c.open ? 1 : 0) << c.mesh << r.err;
    if (c.open) {
      EXPECT_LT(a.volume, 0.98 * g.volume) << c.mesh;
    }
  }
}

// The closed loops where the triangles of two references meet, as brute force finds them: the
// edges between the references a < b, walked vertex to vertex; a line that does not close (an
// edge of the plate's box) is no loop. Each with its vertices, its centre (the mean of its
// vertices) and the area of its vector area.
struct Rim {
  int a = 0, b = 0;
  std::vector<P> ver;
  P centre{};
  double area = 0;
};

std::vector<Rim> rims(const MeshFile& m) {
  std::map<std::pair<int, int>, std::vector<size_t>> faces;
  for (size_t i = 0; i < m.tri.size(); ++i)
    for (int k = 0; k < 3; ++k) faces[std::minmax(m.tri[i][k], m.tri[i][(k + 1) % 3])].push_back(i);
  std::map<std::pair<int, int>, std::map<int, std::vector<int>>> next;  // refs -> vertex -> ends
  for (const auto& [e, fs] : faces) {
    if (fs.size() != 2 || m.triref[fs[0]] == m.triref[fs[1]]) continue;
    auto& g = next[std::minmax(m.triref[fs[0]], m.triref[fs[1]])];
    g[e.first].push_back(e.second);
    g[e.second].push_back(e.first);
  }
  std::vector<Rim> found;
  for (const auto& [refs, g] : next) {
    std::set<int> seen;
    for (const auto& [start, unused] : g) {
      if (seen.count(start)) continue;
      std::vector<int> chain{start};
      seen.insert(start);
      bool closed = true;
      for (int prev = 0, v = start;;) {
        const std::vector<int>& ends = g.at(v);
        if (ends.size() != 2) {
          closed = false;
          break;
        }
        const int w = ends[0] != prev ? ends[0] : ends[1];
        if (w == start || seen.count(w)) break;
        seen.insert(w);
        chain.push_back(w);
        prev = v, v = w;
      }
      if (!closed || chain.size() < 3) continue;
      Rim r;
      r.a = refs.first, r.b = refs.second;
      P twice{};
      for (size_t i = 0; i < chain.size(); ++i) {
        const P &p = m.ver[chain[i] - 1], &q = m.ver[chain[(i + 1) % chain.size()] - 1];
        const P pq = cross(p, q);
        for (int k = 0; k < 3; ++k) twice[k] += pq[k], r.centre[k] += p[k] / chain.size();
        r.ver.push_back(p);
      }
      r.area = norm(twice) / 2;
      found.push_back(r);
    }
  }
  return found;
}

// A clause of the warning on a loop between two surfaces.
struct RimClause {
  int a = 0, b = 0;
  P at{};
  double enclosed = 0, change = 0;
};

std::vector<RimClause> rim_clauses(const std::string& w) {
  std::vector<RimClause> found;
  const std::string key = "THE LOOP BETWEEN SURFACES ";
  for (size_t at = w.find(key); at != std::string::npos; at = w.find(key, at + 1)) {
    RimClause c;
    if (std::sscanf(w.c_str() + at + key.size(),
                    "%d AND %d THROUGH (%lf, %lf, %lf) ENCLOSED %lf AND CHANGED BY %lf", &c.a, &c.b,
                    &c.at[0], &c.at[1], &c.at[2], &c.enclosed, &c.change) == 7)
      found.push_back(c);
  }
  return found;
}

// The holes through a plate 3 x 1 x 0.2 (radii 0.1, 0.15, 0.25; each wall a surface of its own)
// under a shock across the middle one: the fields alone coarsen the other two, whose rims (where a
// wall meets a face) lose their section while the volume changes by less than its share. Every
// rim that lost more than 3 % is named by its two surfaces, with what it enclosed and its
// change as the files give them; none that kept its section within 1 % is. Bounded by -hmax
// about the given rims' sizes, the rims keep their sections and nothing is said.
TEST_F(Host, EveryHoleThroughAPlateIsJudgedByItsRims) {
  fs::copy_file(dravik::test::data_path("plate-through-holes.mesh"),
                dir_ / "plate-through-holes.mesh");
  ASSERT_TRUE(
      dravik::test::host::write_field(dir_, "plate-through-holes.mesh", "f",
                                      [](const P& p) { return std::tanh(20 * (p[0] - 1.5)); }));
  const MeshFile given = read(dir_, "plate-through-holes.mesh");
  ASSERT_TRUE(given.ok);
  const std::vector<Rim> before = rims(given);
  ASSERT_EQ(before.size(), 6u);
  for (const bool bounded : {false, true}) {
    const Result r = run(std::string("-in plate-through-holes -sol f -p 2 -c 1500 -imem 1 -out o") +
                         (bounded ? " -hmax 0.05" : " -no-geoapp-surf"));
    ASSERT_EQ(r.status, 0) << r.err;
    const MeshFile now = read(dir_, "o.mesh");
    ASSERT_TRUE(now.ok);
    const std::vector<Rim> after = rims(now);
    const std::vector<RimClause> clauses = rim_clauses(r.err);
    int shrunk = 0;
    for (const Rim& was : before) {
      const Rim* is = nullptr;
      for (const Rim& a : after)
        if (a.a == was.a && a.b == was.b &&
            (is == nullptr || norm(sub(a.centre, was.centre)) < norm(sub(is->centre, was.centre))))
          is = &a;
      ASSERT_NE(is, nullptr) << was.a << " " << was.b;
      const double change = 100 * (is->area - was.area) / was.area;
      const RimClause* named = nullptr;
      for (const RimClause& c : clauses)
        if (c.a == was.a && c.b == was.b) named = &c;
      if (bounded) {
        EXPECT_GT(change, -1) << was.a << " " << was.b;
        continue;
      }
      if (change < -3) {
        ++shrunk;
        ASSERT_NE(named, nullptr) << was.a << " " << was.b << " " << change << r.err;
        EXPECT_NEAR(named->enclosed, was.area, 0.005 * was.area) << r.err;
        EXPECT_NEAR(named->change, change, 0.01) << r.err;
        double off = HUGE_VAL;
        for (const P& v : was.ver) off = std::min(off, norm(sub(v, named->at)));
        EXPECT_LT(off, 0.006) << r.err;  // printed with 3 digits
      } else if (change > -1) {
        EXPECT_EQ(named, nullptr) << was.a << " " << was.b << " " << change << r.err;
      }
    }
    if (bounded) {
      EXPECT_EQ(r.err.find(kSurfaceLeft), std::string::npos) << r.err;
      continue;
    }
    EXPECT_GE(shrunk, 2) << "the run no longer coarsens the holes off the shock";
    EXPECT_NE(r.err.find(kSurfaceLeft), std::string::npos) << r.err;
    EXPECT_LT(std::fabs(volume(now) - volume(given)), 0.01 * volume(given))
        << "the whole alone would not warn";
  }
}

// Refined towards the smooth sphere (-hmax 0.08 on facets of about 0.28), the volume grows into
// the room the facets' chords leave: it stays between the given polyhedron and the ball, and
// the run says nothing of a drift.
TEST_F(Host, RefiningTowardsTheSmoothSurfaceIsNoDrift) {
  ASSERT_TRUE(dravik::test::host::write_field(dir_, "sphere.mesh", "f", [](const P& p) {
    return std::tanh(10 * (p[0] + p[1] + p[2] - 0.5));
  }));
  const Result r = run("-in sphere -sol f -p 2 -c 2000 -hmax 0.08 -imem 1 -out o");
  ASSERT_EQ(r.status, 0) << r.err;
  const MeshFile given = read(dir_, "sphere.mesh"), now = read(dir_, "o.mesh");
  ASSERT_TRUE(given.ok && now.ok);
  const double v0 = volume(given), v1 = volume(now), ball = 4 * std::numbers::pi / 3;
  EXPECT_GT(v1, v0 * 1.01) << "the surface did reach beyond the facets";
  EXPECT_LE(v1, ball);
  EXPECT_EQ(r.err.find(kSurfaceLeft), std::string::npos) << r.err;
}

// The Lp metric stops scaling where every size reaches -hmax: a complexity target below the
// uniform mesh of -hmax leaves that uniform mesh. The run says so with the threshold (the
// measure over the largest size's cell: volume / hmax^3, area / hmax^2 on a plane), and names
// what to raise; a target above it is followed and nothing is said.
TEST_F(Host, AComplexityBelowTheUniformMeshOfHmaxIsSaid) {
  fs::copy_file(dravik::test::data_path("disk-hole.mesh"), dir_ / "disk-hole.mesh");
  struct Case {
    const char* mesh;
    const char* options;
    double hmax;
    bool warns;
  };
  for (const Case c :
       {Case{"sphere", "-c 2000", 0.08, true}, Case{"sphere", "-c 2000", 0.15, false},
        Case{"disk-hole", "-c 1000", 0.02, true}}) {
    ASSERT_TRUE(dravik::test::host::write_field(
        dir_, std::string(c.mesh) + ".mesh", "f",
        [](const P& p) { return std::tanh(10 * (p[0] + p[1] + p[2] - 0.5)); }));
    const Result r = run(std::string("-in ") + c.mesh + " -sol f -p 2 -imem 1 -out o " + c.options +
                         " -hmax " + std::to_string(c.hmax));
    ASSERT_EQ(r.status, 0) << c.mesh << c.options << r.err;
    const MeshFile given = read(dir_, std::string(c.mesh) + ".mesh");
    const bool plane = given.tet.empty();
    const double threshold =
        plane ? area(given) / (c.hmax * c.hmax) : volume(given) / (c.hmax * c.hmax * c.hmax);
    const std::string key = "## WARNING: THE UNIFORM MESH OF THE LARGEST SIZE ";
    const size_t at = r.err.find(key);
    EXPECT_EQ(at != std::string::npos, c.warns) << c.mesh << c.options << r.err;
    if (!c.warns) continue;
    const std::string w = r.err.substr(at);
    EXPECT_NEAR(figure(w, key), c.hmax, 1e-9) << w;
    EXPECT_NEAR(figure(w, "HAS COMPLEXITY "), threshold, 0.01 * threshold) << w;
    EXPECT_NE(w.find("-c"), std::string::npos) << w;
    EXPECT_NE(w.find("RAISE -hmax"), std::string::npos) << w;
  }
}

// -geotol is the sagitta of a chord relative to the radius, on a mesh's surfaces as on a CAD
// model's faces: on the unit sphere 0.001 asks for chords of 2 sqrt(0.001 (2 - 0.001)), about
// 0.089, and 0.01 for 0.28, which -hmax 0.2 caps.
TEST_F(Host, ChordToleranceSizesTheSphereByItsSagitta) {
  fs::copy_file(dravik::test::data_path("sphere.brep"), dir_ / "sphere.brep");
  struct Case {
    const char* input;
    const char* output;
    double tol, size;
  };
  const double chord = 2 * std::sqrt(0.001 * 1.999);
  for (const Case c : {Case{"-in sphere -geoapp-allsurf-ids -imem 1", "o.mesh", 0.001, chord},
                       Case{"-in sphere -geoapp-allsurf-ids -imem 1", "o.mesh", 0.01, 0.2},
                       Case{"-cad sphere.brep", "o.meshb", 0.001, chord}}) {
    const Result r =
        run(std::string(c.input) + " -geotol " + std::to_string(c.tol) + " -hmax 0.2 -out o");
    ASSERT_EQ(r.status, 0) << c.input << c.tol << r.out << r.err;
    const MeshFile m = read(dir_, c.output);
    ASSERT_TRUE(m.ok);
    std::set<std::pair<int, int>> edges;
    for (const auto& t : m.tri)
      for (int k = 0; k < 3; ++k) edges.insert(std::minmax(t[k], t[(k + 1) % 3]));
    std::vector<double> lengths;
    for (const auto& [a, b] : edges) lengths.push_back(norm(sub(m.ver[a - 1], m.ver[b - 1])));
    std::nth_element(lengths.begin(), lengths.begin() + lengths.size() / 2, lengths.end());
    const double median = lengths[lengths.size() / 2];
    EXPECT_GT(median, 0.7 * c.size) << c.input << c.tol;
    EXPECT_LT(median, 1.3 * c.size) << c.input << c.tol;
  }
}

// Curved walls and borders keep their shape by default, whatever sizes the rest: -hmax, a
// metric file, a solution whose fields are smooth at the body. The unit square minus a disk of
// radius 0.2 (size 0.05) and the unit cube minus a ball of radius 0.2 (0.06 on the sphere) keep
// what their hole encloses within 3 % and no further from the circle or the sphere than given;
// -no-geoapp-surf leaves the walls to the rest, and the hole loses more than a tenth. The outer
// walls are flat: what the domain gains, the hole loses.
TEST_F(Host, CurvedWallsKeepTheirShapeByDefault) {
  for (const char* f : {"disk-hole.mesh", "box-ball.mesh"})
    fs::copy_file(dravik::test::data_path(f), dir_ / f);
  struct Case {
    const char* mesh;
    std::string options;
    bool off_too;  // run with -no-geoapp-surf as well
  };
  const auto front = [](const P& p) { return std::tanh(20 * (p[0] - 0.8)); };
  ASSERT_TRUE(dravik::test::host::write_field(dir_, "disk-hole.mesh", "fp", front));
  ASSERT_TRUE(dravik::test::host::write_field(dir_, "box-ball.mesh", "fv", front));
  {
    // An isotropic metric of size 0.3.
    const MeshFile m = read(dir_, "disk-hole.mesh");
    std::ofstream sol(dir_ / "m.sol");
    sol << "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n" << m.ver.size() << "\n1 3\n";
    const double l = 1 / (0.3 * 0.3);
    sol.precision(17);
    for (size_t i = 0; i < m.ver.size(); ++i) sol << l << " 0 " << l << " 0 0 " << l << "\n";
    sol << "End\n";
  }
  const std::vector<Case> cases = {
      {"disk-hole", "-hmax 0.3", true},
      {"disk-hole", "-met m", false},
      {"disk-hole", "-sol fp -p 2 -c 2000", false},
      {"box-ball", "-hmax 0.5", true},
      {"box-ball", "-sol fv -p 2 -c 1000", false},
  };
  for (const Case& c : cases) {
    const MeshFile given = read(dir_, std::string(c.mesh) + ".mesh");
    ASSERT_TRUE(given.ok) << c.mesh;
    const bool plane = given.tet.empty();
    const double truth = plane ? std::numbers::pi * 0.04 : 4 * std::numbers::pi / 3 * 0.008;
    const double hole0 = 1 - (plane ? area(given) : volume(given));
    for (const bool off : {false, true}) {
      if (off && !c.off_too) continue;
      const std::string args = std::string("-in ") + c.mesh + " " + c.options + " -imem 1 -out o" +
                               (off ? " -no-geoapp-surf" : "");
      const Result r = run(args);
      ASSERT_EQ(r.status, 0) << args << r.err;
      const MeshFile now = read(dir_, "o.mesh");
      ASSERT_TRUE(now.ok) << args;
      const double hole = 1 - (plane ? area(now) : volume(now));
      if (off) {
        EXPECT_LT(hole, 0.9 * hole0) << args;
        continue;
      }
      EXPECT_GT(hole, 0.97 * hole0) << args;
      EXPECT_LT(std::fabs(hole - truth), std::fabs(hole0 - truth) + 0.01 * truth) << args;
    }
  }
}

// -hmin above the size a wall's curvature asks for keeps its chords off the wall: the run says so
// once on standard error, in 3D (a ball of radius 0.2) and on a plane mesh (a disk hole), and
// says nothing when -hmin is below that size or the walls are left to the rest.
TEST_F(Host, MinimalSizeAboveTheCurvatureSizeIsSaidOnce) {
  for (const char* f : {"disk-hole.mesh", "box-ball.mesh"})
    fs::copy_file(dravik::test::data_path(f), dir_ / f);
  const char* const kSaid = "-hmin 0.1 HOLDS ";
  const struct {
    const char* args;
    int said;
  } cases[] = {
      {"-in box-ball -hmax 0.5 -hmin 0.1", 1},
      {"-in disk-hole -hmax 0.3 -hmin 0.1", 1},
      {"-in box-ball -hmax 0.5 -hmin 0.005", 0},
      {"-in box-ball -hmax 0.5 -hmin 0.1 -no-geoapp-surf", 0},
  };
  for (const auto& c : cases) {
    const Result r = run(std::string(c.args) + " -imem 1 -out o");
    ASSERT_EQ(r.status, 0) << c.args << r.err;
    int n = 0;
    for (size_t at = r.err.find(kSaid); at != std::string::npos; at = r.err.find(kSaid, at + 1))
      ++n;
    EXPECT_EQ(n, c.said) << c.args << "\n" << r.err;
    if (n > 0) {
      EXPECT_NE(r.err.find("LOWER -hmin OR RAISE -geotol"), std::string::npos) << r.err;
    }
  }
}

// Walls and borders without curvature give the mesh they gave before the curvature bound, byte
// for byte: flat walls leave the run as it was.
TEST_F(Host, FlatWallsGiveTheSameMeshWithAndWithoutTheCurvatureBound) {
  fs::copy_file(dravik::test::data_path("square.mesh"), dir_ / "square.mesh");
  for (const char* args : {"-in cube -hmax 0.3", "-in cube -met cube", "-in square -hmax 0.1"}) {
    const Result on = run(std::string(args) + " -imem 1 -out on");
    ASSERT_EQ(on.status, 0) << args << on.err;
    const Result off = run(std::string(args) + " -imem 1 -out off -no-geoapp-surf");
    ASSERT_EQ(off.status, 0) << args << off.err;
    EXPECT_EQ(dravik::test::host::slurp(dir_ / "on.mesh"),
              dravik::test::host::slurp(dir_ / "off.mesh"))
        << args;
  }
}

}  // namespace drift_host
