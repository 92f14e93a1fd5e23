// The boundary layers grown by a whole run on cube.mesh: the layered mesh named after the output,
// valid, its layers coloured one domain each, the layer heights measured above the wall z = 0.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/input/mesh_input.h"
#include "core/kernel/base/options/option_slots.h"
#include "host_jump.h"
#include "kernel_run.h"

namespace dravik::test {
namespace {

// Vertices and tetrahedra of an ASCII mesh file, read on their own.
struct AsciiMesh {
  std::vector<std::array<double, 3>> ver;
  std::vector<std::array<int, 4>> tet;
  std::vector<int> tetref;
  std::vector<std::array<int, 3>> tri;
};

AsciiMesh read_ascii(const std::string& name) {
  AsciiMesh m;
  std::ifstream in(name);
  for (std::string word; in >> word;) {
    long n = 0;
    if (word == "Vertices" && in >> n) {
      m.ver.resize(n);
      for (auto& v : m.ver) {
        int ref;
        in >> v[0] >> v[1] >> v[2] >> ref;
      }
    } else if (word == "Tetrahedra" && in >> n) {
      m.tet.resize(n);
      m.tetref.resize(n);
      for (long e = 0; e < n; ++e)
        in >> m.tet[e][0] >> m.tet[e][1] >> m.tet[e][2] >> m.tet[e][3] >> m.tetref[e];
    } else if (word == "Triangles" && in >> n) {
      m.tri.resize(n);
      for (auto& t : m.tri) {
        int ref;
        in >> t[0] >> t[1] >> t[2] >> ref;
      }
    }
  }
  return m;
}

// Layers of 0.01 growing by 1.2; optimise, swap and smoothing switch the interface
// adaptation, the swaps between levels and the normal smoothing.
void set_layers(KernelRun& r, int layers, int optimise, int swap, int smoothing) {
  r.iopt(DRAVIK_IOPT_BL_KIND) = 3;
  r.iopt(DRAVIK_IOPT_BL_LAYERS) = layers;
  r.dopt(DRAVIK_DOPT_BL_FIRST_HEIGHT) = 0.01;
  r.dopt(DRAVIK_DOPT_BL_GROWTH) = 1.2;
  r.iopt(DRAVIK_IOPT_BL_OPTIMISE_INTERFACE) = optimise;
  r.iopt(DRAVIK_IOPT_BL_SWAP) = swap;
  r.iopt(DRAVIK_IOPT_BL_NORMAL_SMOOTHING) = smoothing;
}

// cube.mesh run with three layers of 0.01, 0.012, 0.0144 grown from its floor z = 0, the
// four sides excluded, metric 100 I; optimise and swap switch the interface adaptation and the
// swaps between levels. Returns the run's code (-1 when the mesh did not read).
int grow_cube_layers(
    KernelRun& r, std::string* out, int optimise = 0, int swap = 0,
    const std::function<void()>& before_run = [] {}) {
  if (r.read("cube.mesh", out) != 0 || r.msh.nsurf != 6) return -1;
  // The surfaces: z = 0 the wall, the four sides excluded, by the planes their faces lie in.
  for (int s = 1; s <= r.msh.nsurf; ++s) {
    double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
    for (int f = 1; f <= r.msh.nface; ++f) {
      if (r.msh.lfasu[f - 1] != s) continue;
      for (int j = 0; j < 3; ++j)
        for (int d = 0; d < 3; ++d) {
          lo[d] = std::fmin(lo[d], r.msh.coord[r.msh.bface[f - 1][j] - 1][d]);
          hi[d] = std::fmax(hi[d], r.msh.coord[r.msh.bface[f - 1][j] - 1][d]);
        }
    }
    r.msh.bsurf[s - 1][2] = hi[2] == 0.0 ? 1 : (hi[0] == lo[0] || hi[1] == lo[1]) ? -1 : 0;
  }
  set_layers(r, 3, optimise, swap, 0);
  r.set_metric(100.0);
  before_run();
  return r.run(out);
}

// Six times the signed volume of tetrahedron t, from the file's coordinates.
double volume6(const AsciiMesh& bl, const std::array<int, 4>& t) {
  const auto& a = bl.ver[t[0] - 1];
  double m[3][3];
  for (int k = 0; k < 3; ++k)
    for (int d = 0; d < 3; ++d) m[k][d] = bl.ver[t[k + 1] - 1][d] - a[d];
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// The layered mesh valid: every tetrahedron positive, domain 1 before the layers, then one
// domain per layer, each holding tetrahedra, above every reference of the cube (its faces 1-6
// and its lines 1-12).
void expect_valid_layers(const KernelRun& r) {
  // The input is an ASCII mesh: the layered mesh keeps its form.
  const AsciiMesh bl = read_ascii(r.dir + "/cube.o.bl.mesh");
  ASSERT_FALSE(bl.ver.empty());
  ASSERT_FALSE(bl.tet.empty());
  std::map<int, int> count;
  for (size_t e = 0; e < bl.tet.size(); ++e) {
    EXPECT_GT(volume6(bl, bl.tet[e]), 0.0) << "tetrahedron " << e + 1;
    ++count[bl.tetref[e]];
  }
  std::set<int> refs;
  for (const auto& [ref, n] : count) refs.insert(ref);
  EXPECT_EQ(refs, (std::set<int>{1, 13, 14, 15}));
  EXPECT_EQ(r.non_positive(), 0);
}

// The names of the files of a folder.
std::set<std::string> files_in(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

// The run takes its input and output names in a folder "out" below the working folder, so that
// what goes beside the output and what goes to the working folder tell apart.
void input_in_subfolder(KernelRun& r) {
  mkdir((r.dir + "/out").c_str(), 0755);
  std::free(r.par.InpNam);
  r.par.InpNam = strdup((r.dir + "/out/cube.mesh").c_str());
  std::free(r.par.OutNam);
  r.par.OutNam = strdup((r.dir + "/out/cube.o").c_str());
}

TEST(LayerRun, CubeGrowsThreeLayersFromItsFloor) {
  KernelRun r;
  std::string out;
  const int code = grow_cube_layers(r, &out);
  ASSERT_EQ(code, 0) << out.substr(out.size() > 6000 ? out.size() - 6000 : 0);
  expect_valid_layers(r);
  // Beside the input and the layered mesh, a quiet run leaves nothing.
  int files = 0;
  if (DIR* dir = opendir(r.dir.c_str())) {
    while (dirent* e = readdir(dir)) files += e->d_name[0] != '.';
    closedir(dir);
  }
  EXPECT_EQ(files, 2);
}

// A layer whose columns the mesh has no room for ends the run with the memory code, and says on
// standard error what the user can change: more memory, or fewer layers when a layer below fit;
// the tetrahedron array is the engine's own and is not the reason. A layer that lost some of its
// columns to the room (at 3000, half of them grew) is not kept with the rest missing.
TEST(LayerRun, ALayerOutOfRoomEndsWithTheMemoryCodeNamingImem) {
  const struct {
    int melem;
    const char* says;
  } cases[] = {
      {4000,
       "  ## ERROR: KR_BLPRISM: BOUNDARY LAYER 2 DOES NOT FIT IN THE MEMORY OF THE RUN: GIVE MORE "
       "(-imem) OR FEWER LAYERS (-bl-max-layer 1) \n"},
      {3000,
       "  ## ERROR: KR_BLPRISM: BOUNDARY LAYER 1 DOES NOT FIT IN THE MEMORY OF THE RUN: GIVE MORE "
       "(-imem) \n"},
  };
  for (const auto& c : cases) {
    KernelRun r;
    std::string out;
    int code = -1;
    const std::string err = capture_stderr(
        [&] { code = grow_cube_layers(r, &out, 0, 0, [&] { r.msh.melem = c.melem; }); });
    EXPECT_EQ(code, DRAVIK_EXIT_MEMORY) << c.melem << "\n" << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << c.melem << "\n" << err;
    EXPECT_EQ(err.find("MELEM"), std::string::npos) << c.melem << "\n" << err;
  }
}

// The interface adaptation and the swaps between levels after each layer's insertion keep the
// layered mesh valid.
TEST(LayerRun, CubeLayersWithInterfaceOptimisationAndSwapsStayPositive) {
  KernelRun r;
  std::string out;
  // The switches are printed with the layer road's progress, from verbosity 2.
  const int code = grow_cube_layers(r, &out, 1, 1, [&] { r.iopt(DRAVIK_IOPT_VERBOSITY) = 2; });
  ASSERT_EQ(code, 0) << out.substr(out.size() > 6000 ? out.size() - 6000 : 0);
  EXPECT_NE(out.find("BL tangential optimization  : on "), std::string::npos);
  EXPECT_NE(out.find("BL layer swapping           : on "), std::string::npos);
  expect_valid_layers(r);
}

// How many of the layer heights 0.01, 0.022, 0.0364 hold a vertex straight above (x, y).
int stand_height(const AsciiMesh& bl, double x, double y) {
  const double heights[3] = {0.01, 0.022, 0.0364};
  int found = 0;
  for (double h : heights)
    for (const auto& q : bl.ver)
      if (std::fabs(q[0] - x) < 1e-9 && std::fabs(q[1] - y) < 1e-9 && std::fabs(q[2] - h) < 1e-9) {
        ++found;
        break;
      }
  return found;
}

// One default run of the cube, read back from its layered mesh, shared by the tests that only
// look at the result.
struct CubeLayers {
  KernelRun r;
  std::string out;
  int code = -1;
  AsciiMesh bl;
  CubeLayers() {
    code = grow_cube_layers(r, &out);
    if (code == 0) bl = read_ascii(r.dir + "/cube.o.bl.mesh");
  }
};

const CubeLayers& cube_layers() {
  static const CubeLayers run;
  return run;
}

// The layer quality bar: nearly every wall vertex inside the floor carries its full stand.
TEST(LayerRun, MostWallVerticesStandAtTheLayerHeights) {
  const CubeLayers& run = cube_layers();
  ASSERT_EQ(run.code, 0) << run.out;
  // The input is an ASCII mesh: the layered mesh keeps its form.
  const AsciiMesh& bl = run.bl;
  ASSERT_FALSE(bl.ver.empty());
  ASSERT_FALSE(bl.tet.empty());
  int inside = 0, standing = 0;
  for (const auto& w : bl.ver) {
    if (w[2] != 0.0 || w[0] <= 0.0 || w[0] >= 1.0 || w[1] <= 0.0 || w[1] >= 1.0) continue;
    ++inside;
    standing += stand_height(bl, w[0], w[1]) == 3;
  }
  ASSERT_GT(inside, 0);
  EXPECT_GE(standing, 0.9 * inside) << standing << " of " << inside;
}

// A floor corner grows up the vertical edge of the two excluded sides that meet there: its new
// vertex lies on the line between those two surfaces, not back on the wall.
TEST(LayerRun, FloorCornersRiseAlongTheVerticalEdges) {
  const CubeLayers& run = cube_layers();
  ASSERT_EQ(run.code, 0) << run.out;
  const AsciiMesh& bl = run.bl;
  ASSERT_FALSE(bl.ver.empty());
  const double corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (const auto& c : corners)
    EXPECT_EQ(stand_height(bl, c[0], c[1]), 3) << "corner " << c[0] << " " << c[1];
}

// The layered mesh written between the layers and the remeshing holds only the live faces: its
// triangles are exactly the faces that one tetrahedron of the file alone holds, and the mesh
// reader of a run takes the file back.
TEST(LayerRun, LayeredMeshReadsBackWithItsBoundaryFaces) {
  const CubeLayers& run = cube_layers();
  ASSERT_EQ(run.code, 0) << run.out;
  const AsciiMesh& bl = run.bl;
  ASSERT_FALSE(bl.tet.empty());
  ASSERT_FALSE(bl.tri.empty());
  using Face = std::array<int, 3>;
  auto sorted = [](Face f) {
    std::sort(f.begin(), f.end());
    return f;
  };
  std::map<Face, int> holders;
  for (const auto& t : bl.tet)
    for (int j = 0; j < 4; ++j) ++holders[sorted({t[(j + 1) % 4], t[(j + 2) % 4], t[(j + 3) % 4]})];
  int outer = 0;
  for (const auto& [face, n] : holders) outer += n == 1;
  const int nver = static_cast<int>(bl.ver.size());
  for (const auto& t : bl.tri) {
    for (int v : t) ASSERT_TRUE(v >= 1 && v <= nver) << t[0] << " " << t[1] << " " << t[2];
    const auto it = holders.find(sorted(t));
    ASSERT_TRUE(it != holders.end() && it->second == 1) << t[0] << " " << t[1] << " " << t[2];
  }
  EXPECT_EQ(static_cast<int>(bl.tri.size()), outer);

  KernelRun back;
  std::free(back.par.InpNam);
  back.par.InpNam = strdup((run.r.dir + "/cube.o.bl").c_str());
  int code = -1;
  const std::string text = capture_stdout(
      [&] { code = host_jump([&] { dravik_ReadMesh(&back.par, &back.msh, 0, nullptr); }); });
  ASSERT_EQ(code, 0) << text;
  EXPECT_EQ(back.msh.nelem, static_cast<int>(bl.tet.size()));
  EXPECT_EQ(back.msh.nface, static_cast<int>(bl.tri.size()));
}

// The diagnostic files of the layers, asked for by verbosity 3, go beside the layered mesh.
TEST(LayerRun, LayerDiagnosticsAtVerbosityThreeGoBesideTheOutput) {
  KernelRun r;
  std::string out;
  ASSERT_EQ(grow_cube_layers(r, &out, 0, 0,
                             [&] {
                               input_in_subfolder(r);
                               r.iopt(DRAVIK_IOPT_VERBOSITY) = 3;
                             }),
            0)
      << out.substr(out.size() > 6000 ? out.size() - 6000 : 0);
  const std::set<std::string> beside = files_in(r.dir + "/out"), work = files_in(r.dir);
  for (const char* name :
       {"cube.o.bl.mesh", "dist.meshb", "dist.solb", "intsurf-ini.meshb", "intsurf-ini.solb",
        "intsurfnor.meshb", "intsurf.1.meshb", "intsurf.2.meshb", "intsurf.3.meshb",
        "before-optim.meshb", "layer.meshb", "layer.solb", "stats-extrudelay.dat", "blstats.dat",
        "smoo.meshb", "intsurf.meshb", "intsurf.solb"}) {
    EXPECT_EQ(beside.count(name), 1u) << name;
    EXPECT_EQ(work.count(name), 0u) << name;
  }
  EXPECT_EQ(beside.count("BLData.txt"), 0u);
}

// iopt(204) opens "BLData.txt" beside the output; the insertion report (iopt(304)) puts one
// line in it for every layer: nplay, the layer's tetrahedra, a normal inserted at every one of
// the nplay points and none rejected, the smallest height, then the layer colours of the new
// vertices.
TEST(LayerRun, LayerReportFileHoldsALineALayerBesideTheOutput) {
  KernelRun r;
  std::string out;
  ASSERT_EQ(grow_cube_layers(r, &out, 0, 0,
                             [&] {
                               input_in_subfolder(r);
                               r.iopt(DRAVIK_IOPT_BL_DATA_FILE) = 1;
                               r.iopt(DRAVIK_IOPT_BL_REPORT) = 1;
                             }),
            0)
      << out.substr(out.size() > 6000 ? out.size() - 6000 : 0);
  EXPECT_EQ(files_in(r.dir).count("BLData.txt"), 0u);
  std::ifstream in(r.dir + "/out/BLData.txt");
  ASSERT_TRUE(in.good());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    const std::string& l = lines[k];
    SCOPED_TRACE(l);
    ASSERT_EQ(l.size(), 149u);
    EXPECT_EQ(l.substr(10, 8), " points ");
    EXPECT_GT(std::stol(l.substr(0, 10)), 0);
    EXPECT_EQ(l.substr(28, 10), " elements ");
    EXPECT_EQ(l.substr(38, 30), l.substr(0, 10) + " normal(s) inserted ");
    EXPECT_EQ(l.substr(0, 10), lines[0].substr(0, 10));
    EXPECT_EQ(l.substr(68, 30), "         0 normal(s) rejected ");
    EXPECT_EQ(l.substr(110, 39), " min. height " + std::string(4, ' ') + std::to_string(k + 2) +
                                     "/" + std::string(4, ' ') + std::to_string(k + 2) +
                                     " min/max layers");
    EXPECT_GT(std::stol(l.substr(18, 10)), 0);
    // The smallest height of the layer's tetrahedra: no more than the layer is thick.
    const double hmin = std::stod(l.substr(98, 12));
    EXPECT_GT(hmin, 0.0);
    EXPECT_LE(hmin, 0.0144);
  }
  // The layer files that iopt(204) asks for are there as well, beside the output.
  const std::set<std::string> beside = files_in(r.dir + "/out");
  EXPECT_EQ(beside.count("stats-extrudelay.dat"), 1u);
  EXPECT_EQ(beside.count("blstats.dat"), 1u);
}

// The first layer's height above the wall, measured on the layered mesh alone: for every vertex
// of a first-layer tetrahedron off the wall, its foot is the nearest wall vertex and its height
// the smallest distance along the normals of the wall triangles around the foot. The foot is a
// flat-wall, ridge or corner point by the number of distinct planes among those triangles. The
// first layer's tetrahedra carry the reference next above the input volume's.
struct FirstHeights {
  std::vector<double> flat, ridge, corner;  // height / asked height
};

FirstHeights first_heights(const AsciiMesh& bl, int first_layer_ref, double asked) {
  FirstHeights out;
  using V = std::array<double, 3>;
  auto sub = [](const V& a, const V& b) { return V{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
  auto dot = [](const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  std::vector<std::vector<V>> normals(bl.ver.size());
  std::vector<char> on_wall(bl.ver.size(), 0);
  for (const auto& t : bl.tri) {
    const V u = sub(bl.ver[t[1] - 1], bl.ver[t[0] - 1]),
            w = sub(bl.ver[t[2] - 1], bl.ver[t[0] - 1]);
    V n = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    const double l = std::sqrt(dot(n, n));
    for (double& c : n) c /= l;
    for (int v : t) {
      normals[v - 1].push_back(n);
      on_wall[v - 1] = 1;
    }
  }
  std::set<int> level;
  for (size_t e = 0; e < bl.tet.size(); ++e)
    if (bl.tetref[e] == first_layer_ref)
      for (int v : bl.tet[e])
        if (!on_wall[v - 1]) level.insert(v);
  for (int q : level) {
    const V& x = bl.ver[q - 1];
    int foot = -1;
    double best = 1e30;
    for (size_t p = 0; p < bl.ver.size(); ++p) {
      if (!on_wall[p]) continue;
      const V d = sub(x, bl.ver[p]);
      if (dot(d, d) < best) best = dot(d, d), foot = static_cast<int>(p);
    }
    const V d = sub(x, bl.ver[foot]);
    double height = 1e30;
    std::vector<V> planes;
    for (const V& n : normals[foot]) {
      height = std::min(height, std::fabs(dot(d, n)));
      bool seen = false;
      for (const V& m : planes) seen = seen || std::fabs(dot(n, m)) > 0.94;  // within 20 degrees
      if (!seen) planes.push_back(n);
    }
    auto& bin = planes.size() == 1 ? out.flat : planes.size() == 2 ? out.ridge : out.corner;
    bin.push_back(height / asked);
  }
  return out;
}

// Layers of 0.01 grown from every wall of a mesh, normal smoothing on (the default), the
// interface adaptation and the swaps off so that the first level stays where it was grown.
int grow_from_every_wall(KernelRun& r, const std::string& mesh, double lambda, std::string* out) {
  if (r.read(mesh, out) != 0) return -1;
  for (int s = 1; s <= r.msh.nsurf; ++s) r.msh.bsurf[s - 1][2] = 1;
  set_layers(r, 2, 0, 0, 1);
  r.set_metric(lambda);
  return r.run(out);
}

// A flow solver needs the first height it asked for, measured along the wall's normal: on flat
// walls and on the 90-degree ridges of the box's own walls and of the box with a hole, every
// first-level vertex stands within 10 % of it. Corners are reported only.
TEST(LayerRun, FirstLayerStandsAtTheAskedHeightAlongTheWallNormal) {
  const struct {
    const char* mesh;
    double lambda;
    int first_layer_ref;  // one above every reference of the input
  } cases[] = {{"cube.mesh", 100.0, 13}, {"part.mesh", 100.0, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mesh);
    KernelRun r(60000);
    std::string out;
    const int code = grow_from_every_wall(r, c.mesh, c.lambda, &out);
    ASSERT_EQ(code, 0) << out.substr(out.size() > 6000 ? out.size() - 6000 : 0);
    const std::string stem = std::string(c.mesh).substr(0, std::string(c.mesh).find('.'));
    const AsciiMesh bl = read_ascii(r.dir + "/" + stem + ".o.bl.mesh");
    const FirstHeights h = first_heights(bl, c.first_layer_ref, 0.01);
    ASSERT_FALSE(h.flat.empty());
    ASSERT_FALSE(h.ridge.empty());
    auto within = [](const std::vector<double>& v) {
      int n = 0;
      for (double x : v) n += std::fabs(x - 1.0) <= 0.1;
      return n;
    };
    auto span = [](const std::vector<double>& v) {
      if (v.empty()) return std::string("none");
      const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
      return std::to_string(*lo) + " .. " + std::to_string(*hi);
    };
    auto close = [](const std::vector<double>& v) {
      int n = 0;
      for (double x : v) n += std::fabs(x - 1.0) <= 0.01;
      return n;
    };
    std::printf(
        "%s first heights / asked: flat %s (%d of %zu within 1 %%), ridges %s (%d of %zu), "
        "corners %s (%zu)\n",
        c.mesh, span(h.flat).c_str(), close(h.flat), h.flat.size(), span(h.ridge).c_str(),
        close(h.ridge), h.ridge.size(), span(h.corner).c_str(), h.corner.size());
    EXPECT_EQ(within(h.flat), static_cast<int>(h.flat.size())) << span(h.flat);
    EXPECT_EQ(within(h.ridge), static_cast<int>(h.ridge.size())) << span(h.ridge);
  }
}

}  // namespace
}  // namespace dravik::test
