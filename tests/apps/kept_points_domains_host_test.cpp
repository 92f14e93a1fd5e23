// What the host keeps as it adapts, when asked: points given to insert, domains named to stay as
// they are, surfaces that must keep matching each other. Judged on the written mesh by brute
// force: coordinates found, volumes summed, faces counted, partners looked up.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host_fixture.h"
#include "mesh_readback.h"
#include "mesh_soundness.h"

namespace kept_host {

using dravik::test::MeshFile;
using dravik::test::read_mesh_file;
using dravik::test::host::Host;
using dravik::test::host::Result;
using dravik::test::host::soundness;
namespace fs = std::filesystem;
using Point = std::array<double, 3>;

class KeptHost : public Host {
 protected:
  MeshFile written(const char* name) const { return read_mesh_file((dir_ / name).string()); }
  void write_points(const char* name, const std::vector<Point>& pts) const {
    std::ofstream f(dir_ / name);
    f.precision(17);
    f << "MeshVersionFormatted 2\nDimension\n3\nVertices\n" << pts.size() << "\n";
    for (const Point& p : pts) f << p[0] << " " << p[1] << " " << p[2] << " 0\n";
    f << "End\n";
  }
};

double distance_to_vertices(const MeshFile& m, const Point& p) {
  double best = 1e300;
  for (const auto& v : m.ver)
    best = std::min(best, std::hypot(v[0] - p[0], v[1] - p[1], v[2] - p[2]));
  return best;
}

double longest_edge(const MeshFile& m) {
  double l = 0.0;
  for (const auto& t : m.tet)
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j) {
        const auto& a = m.ver[t[i] - 1];
        const auto& b = m.ver[t[j] - 1];
        l = std::max(l, std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]));
      }
  return l;
}

double volume(const MeshFile& m, const std::array<int, 4>& t) {
  const auto& a = m.ver[t[0] - 1];
  double e[3][3];
  for (int k = 0; k < 3; ++k)
    for (int c = 0; c < 3; ++c) e[k][c] = m.ver[t[k + 1] - 1][c] - a[c];
  return (e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
          e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
          e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0])) /
         6.0;
}

// A tetrahedron as the sorted coordinates of its corners: the same element whatever numbers.
std::array<Point, 4> corners(const MeshFile& m, const std::array<int, 4>& t) {
  std::array<Point, 4> c;
  for (int k = 0; k < 4; ++k) c[k] = m.ver[t[k] - 1];
  std::sort(c.begin(), c.end());
  return c;
}

// Faces of the tetrahedra met once that no triangle lists, or met more than twice.
int unmatched_faces(const MeshFile& m) {
  std::map<std::array<int, 3>, int> count;
  for (const auto& t : m.tet)
    for (int j = 0; j < 4; ++j) {
      std::array<int, 3> f;
      for (int k = 0, n = 0; k < 4; ++k)
        if (k != j) f[n++] = t[k];
      std::sort(f.begin(), f.end());
      ++count[f];
    }
  std::set<std::array<int, 3>> listed;
  for (auto f : m.tri) {
    std::sort(f.begin(), f.end());
    listed.insert(f);
  }
  int bad = 0;
  for (const auto& [f, n] : count) bad += n > 2 || (n == 1 && listed.count(f) == 0);
  return bad;
}

// -insert: the points end in the adapted mesh as vertices, where they were, and the rest adapts
// as it does without them; a point the mesh cannot take is refused, naming it.
TEST_F(KeptHost, InsertedPointsEndAsVerticesOfTheAdaptedMesh) {
  const std::vector<Point> pts = {{0.31, 0.42, 0.53},
                                  {0.62, 0.27, 0.41},
                                  {0.45, 0.71, 0.36},
                                  {0.52, 0.55, 0.77},
                                  {0.23, 0.64, 0.22},
                                  // a vertex inside the cube already
                                  {0.47231547649475, 0.53854490486384, 0.50616125523491}};
  write_points("ins.mesh", pts);
  const double h = 0.15;
  const Result plain = run("-in cube -hmax 0.15 -out a -imem 1");
  const Result r = run("-in cube -hmax 0.15 -insert ins.mesh -out o -imem 1");
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const MeshFile a = written("a.mesh"), o = written("o.mesh");
  ASSERT_TRUE(a.ok && o.ok);
  for (const Point& p : pts) EXPECT_LT(distance_to_vertices(o, p), 1e-12) << p[0];
  const auto s = soundness(o);
  EXPECT_NEAR(s.volume, 1.0, 1e-9);
  EXPECT_GT(s.thinnest, 0.0);
  EXPECT_EQ(unmatched_faces(o), 0);
  // As adapted as without the points: about as many vertices, no edge far beyond the size.
  EXPECT_GT(o.ver.size(), 0.85 * a.ver.size()) << a.ver.size();
  EXPECT_LT(o.ver.size(), 1.15 * a.ver.size()) << a.ver.size();
  EXPECT_LT(longest_edge(o), 2.5 * h);

  const struct {
    Point p;
    const char* err;
  } refused[] = {
      {{1.5, 0.5, 0.5}, "POINT 1 OF bad.mesh (1.5 0.5 0.5) LIES OUTSIDE THE TETRAHEDRA"},
      {{0.0, 0.37, 0.41}, "POINT 1 OF bad.mesh (0 0.37 0.41) LIES ON THE BOUNDARY"},
  };
  for (const auto& c : refused) {
    write_points("bad.mesh", {c.p});
    const Result x = run("-in cube -hmax 0.15 -insert bad.mesh -out x -imem 1");
    EXPECT_EQ(x.status, 15) << c.err << "\n" << x.out << x.err;
    EXPECT_NE(x.err.find(c.err), std::string::npos) << x.err;
    EXPECT_FALSE(fs::exists(dir_ / "x.mesh"));
  }
}

// -hybrid-domn-ids: the domains named stay element for element, the faces between them and the
// rest stay (the frozen interface), the other domains adapt; naming every domain leaves nothing
// to adapt and is refused.
TEST_F(KeptHost, NamedDomainsStayAsTheyAreAndTheOthersAdapt) {
  fs::copy_file(dravik::test::data_path("two-boxes.mesh"), dir_ / "two-boxes.mesh");
  const MeshFile in = written("two-boxes.mesh");
  ASSERT_TRUE(in.ok);
  for (const int kept : {1, 2}) {
    const std::string ids = std::to_string(kept);
    const Result r = run("-in two-boxes -hmax 0.1 -out o -imem 1 -hybrid-domn-ids " + ids);
    ASSERT_EQ(r.status, 0) << ids << "\n" << r.out << r.err;
    const MeshFile o = written("o.mesh");
    ASSERT_TRUE(o.ok) << ids;
    // The version the host writes for a mesh of this size (readers of the format take up to 2;
    // the merge wrote 3).
    std::ifstream head(dir_ / "o.mesh");
    std::string word;
    int version = 0;
    head >> word >> version;
    EXPECT_EQ(version, 2) << ids;
    std::set<std::array<Point, 4>> out;
    for (const auto& t : o.tet) out.insert(corners(o, t));
    int nkept = 0, nother = 0;
    for (size_t e = 0; e < in.tet.size(); ++e) {
      if (in.tetref[e] != kept) {
        ++nother;
        continue;
      }
      ++nkept;
      EXPECT_EQ(out.count(corners(in, in.tet[e])), 1u) << ids << " tetrahedron " << e + 1;
    }
    // Box 1 is x < 1, box 2 x > 1: each keeps its unit volume, in valid elements, and its
    // reference (the adapted box was written with 0).
    double vol[2] = {0.0, 0.0}, smallest = 1.0;
    int misnamed = 0;
    for (size_t e = 0; e < o.tet.size(); ++e) {
      const auto& t = o.tet[e];
      double cx = 0.0;
      for (int v : t) cx += o.ver[v - 1][0] / 4.0;
      const double v = volume(o, t);
      vol[cx > 1.0] += v;
      smallest = std::min(smallest, v);
      misnamed += o.tetref[e] != (cx > 1.0 ? 2 : 1);
    }
    EXPECT_EQ(misnamed, 0) << ids;
    EXPECT_NEAR(vol[0], 1.0, 1e-9) << ids;
    EXPECT_NEAR(vol[1], 1.0, 1e-9) << ids;
    EXPECT_GT(smallest, 0.0) << ids;
    EXPECT_GT(static_cast<int>(o.tet.size()) - nkept, 5 * nother) << ids << ": not adapted";
    EXPECT_EQ(unmatched_faces(o), 0) << ids;
    // The interface is listed once, whole.
    double area = 0.0;
    for (const auto& t : o.tri) {
      const auto &a = o.ver[t[0] - 1], &b = o.ver[t[1] - 1], &c = o.ver[t[2] - 1];
      if (a[0] != 1.0 || b[0] != 1.0 || c[0] != 1.0) continue;
      area += 0.5 * std::fabs((b[1] - a[1]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[1] - a[1]));
    }
    EXPECT_NEAR(area, 1.0, 1e-12) << ids;
  }

  const char* const every =
      "-hybrid-domn-ids KEEPS EVERY TETRAHEDRON OF THE MESH AS IT IS: NOTHING IS LEFT TO ADAPT";
  const struct {
    const char* args;
    const char* err;
  } refused[] = {
      {"-in two-boxes -hybrid-domn-ids 1,2", every},
      {"-in cube -hybrid-domn-ids 1", every},
      {"-in two-boxes -hybrid-domn-ids 1,3",
       "-hybrid-domn-ids NAMES DOMAIN 3, WHICH NO TETRAHEDRON OF THE MESH CARRIES"},
      // An empty list was taken as none: every domain adapted.
      {"-in two-boxes -hybrid-domn-ids \"\"",
       "-hybrid-domn-ids \"\" NAMES NO DOMAIN: GIVE THE REFERENCES OF THE DOMAINS TO KEEP AS THEY "
       "ARE"},
      {"-in two-boxes -hybrid-domn-ids 1 -split-hybrid-domn",
       "-hybrid-domn-ids KEEPS DOMAINS AS THEY ARE, AND -split-hybrid-domn READS EVERY ELEMENT AS "
       "TETRAHEDRA TO ADAPT: GIVE ONE OF THEM"},
  };
  for (const auto& [args, err] : refused) {
    const Result r = run(std::string(args) + " -hmax 0.1 -out n -imem 1");
    EXPECT_EQ(r.status, 15) << args << "\n" << r.out << r.err;
    EXPECT_NE(r.err.find(err), std::string::npos) << args << "\n" << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "n.mesh")) << args;
    EXPECT_FALSE(fs::exists(dir_ / "n.part.mesh")) << args;
  }
}

// The channel [0,2]x[0,1]x[0,1] in n x m x m cubes of six tetrahedra each: the ends x = 0
// (reference 1) and x = 2 (reference 2) match vertex for vertex and triangle for triangle, the
// walls are reference 3.
void write_channel(const fs::path& name, int n, int m) {
  auto id = [&](int i, int j, int k) { return 1 + i + (n + 1) * (j + (m + 1) * k); };
  std::vector<Point> ver;
  for (int k = 0; k <= m; ++k)
    for (int j = 0; j <= m; ++j)
      for (int i = 0; i <= n; ++i) ver.push_back({2.0 * i / n, 1.0 * j / m, 1.0 * k / m});
  MeshFile g;
  g.ver = ver;
  static const int kPaths[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                   {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (int k = 0; k < m; ++k)
    for (int j = 0; j < m; ++j)
      for (int i = 0; i < n; ++i)
        for (const auto& path : kPaths) {
          int c[3] = {i, j, k};
          std::array<int, 4> t;
          t[0] = id(c[0], c[1], c[2]);
          for (int s = 0; s < 3; ++s) {
            ++c[path[s]];
            t[s + 1] = id(c[0], c[1], c[2]);
          }
          if (volume(g, t) < 0) std::swap(t[2], t[3]);
          g.tet.push_back(t);
        }
  std::map<std::array<int, 3>, std::pair<int, std::array<int, 3>>> faces;
  for (const auto& t : g.tet)
    for (int j = 0; j < 4; ++j) {
      // Outward: the face seen from outside turns counterclockwise.
      static const int kOut[4][3] = {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}};
      const std::array<int, 3> f = {t[kOut[j][0]], t[kOut[j][1]], t[kOut[j][2]]};
      auto key = f;
      std::sort(key.begin(), key.end());
      auto& e = faces[key];
      ++e.first;
      e.second = f;
    }
  std::ofstream out(name);
  out.precision(17);
  out << "MeshVersionFormatted 2\nDimension\n3\nVertices\n" << ver.size() << "\n";
  for (const Point& p : ver) out << p[0] << " " << p[1] << " " << p[2] << " 0\n";
  std::vector<std::array<int, 4>> tri;
  for (const auto& [key, e] : faces) {
    if (e.first != 1) continue;
    const auto& f = e.second;
    const double x0 = ver[f[0] - 1][0], x1 = ver[f[1] - 1][0], x2 = ver[f[2] - 1][0];
    const int ref = x0 == 0 && x1 == 0 && x2 == 0 ? 1 : x0 == 2 && x1 == 2 && x2 == 2 ? 2 : 3;
    tri.push_back({f[0], f[1], f[2], ref});
  }
  out << "Triangles\n" << tri.size() << "\n";
  for (const auto& t : tri) out << t[0] << " " << t[1] << " " << t[2] << " " << t[3] << "\n";
  out << "Tetrahedra\n" << g.tet.size() << "\n";
  for (const auto& t : g.tet) out << t[0] << " " << t[1] << " " << t[2] << " " << t[3] << " 1\n";
  out << "End\n";
}

// Vertices on x = 0 without a vertex at the same (y, z) on x = 2, and the other way round.
int unpaired_end_vertices(const MeshFile& m) {
  std::set<std::pair<double, double>> side[2];
  for (const auto& v : m.ver)
    if (v[0] == 0.0 || v[0] == 2.0)
      side[v[0] == 2.0].insert({std::round(v[1] * 1e9), std::round(v[2] * 1e9)});
  int alone = 0;
  for (int s = 0; s < 2; ++s)
    for (const auto& yz : side[s]) alone += side[1 - s].count(yz) == 0;
  return alone;
}

// -periodic-surf: the ends still match in the adapted mesh on every road that takes the file
// (the global surface pass keeps them as they are, and says so); a road that would adapt them
// apart is refused, saying what keeps them.
TEST_F(KeptHost, PeriodicEndsStayMatchedOrTheRunIsRefused) {
  write_channel(dir_ / "chan.mesh", 6, 3);
  std::ofstream(dir_ / "chan.per") << "1 2 1 2. 0. 0.\n";
  const char* const kept = "  ## INFO: DRAVIK: PERIODIC SURFACES 1 AND 2 ARE KEPT AS THEY ARE \n";
  const struct {
    const char* args;
    int status;
    const char* out;  // found in standard output, when not null
  } cases[] = {
      {"-snew", 0, kept}, {"-nosurf", 0, nullptr},           {"-keep-surf-ids 1,2", 0, nullptr},
      {"", 15, nullptr},  {"-keep-surf-ids 1", 15, nullptr},
  };
  for (const auto& c : cases) {
    const std::string args =
        std::string("-in chan -hmax 0.08 -periodic-surf chan.per -out o -imem 1 ") + c.args;
    fs::remove(dir_ / "o.mesh");
    const Result r = run(args);
    ASSERT_EQ(r.status, c.status) << args << "\n" << r.out << r.err;
    if (c.out != nullptr) {
      EXPECT_NE(r.out.find(c.out), std::string::npos) << args << "\n" << r.out;
    }
    if (c.status != 0) {
      EXPECT_NE(r.err.find("-periodic-surf: CONDITION 1 PAIRS SURFACES THAT THIS RUN WOULD ADAPT "
                           "EACH ON ITS OWN, SO THAT THEY NO LONGER MATCH: KEEP THEM AS THEY ARE "
                           "WITH -keep-surf-ids, -nosurf OR -snew"),
                std::string::npos)
          << args << "\n"
          << r.err;
      EXPECT_FALSE(fs::exists(dir_ / "o.mesh")) << args;
      continue;
    }
    const MeshFile o = written("o.mesh");
    ASSERT_TRUE(o.ok) << args;
    EXPECT_EQ(unpaired_end_vertices(o), 0) << args;
    EXPECT_NEAR(soundness(o).volume, 2.0, 1e-9) << args;
    EXPECT_GT(o.ver.size(), 2 * 7 * 4 * 4u) << args << ": not adapted";
  }
  // A pairing file that is not there is not a run without pairs.
  const Result none = run("-in chan -hmax 0.08 -periodic-surf none.per -snew -out o -imem 1");
  EXPECT_EQ(none.status, 14) << none.out << none.err;
  EXPECT_NE(none.err.find("  ## ERROR: DRAVIK: PERIODIC SURFACE FILE none.per NOT FOUND ! \n"),
            std::string::npos)
      << none.err;
}

}  // namespace kept_host
