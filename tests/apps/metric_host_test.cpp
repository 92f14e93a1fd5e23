// Metrics that come into a run from files: Hessians a solution gives, metrics interpolated from
// another mesh, and metric files the door has to judge.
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

#include "host_fixture.h"
#include "icosphere.h"
#include "mesh_readback.h"
#include "run_sizing.h"

namespace metric_host {

using dravik::test::host::Host;
using dravik::test::host::Result;
namespace fs = std::filesystem;

// A symmetric-matrix field at the vertices, in file order xx xy yy xz yz zz.
void write_matrix_field(const fs::path& path, const std::vector<std::array<double, 6>>& rows) {
  std::ofstream sol(path);
  sol.precision(17);
  sol << "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n" << rows.size() << "\n1 3\n";
  for (const auto& r : rows)
    sol << r[0] << " " << r[1] << " " << r[2] << " " << r[3] << " " << r[4] << " " << r[5] << "\n";
  sol << "End\n";
}

// The unit cube as six tetrahedra around its diagonal from (0,0,0) to (1,1,1): eight vertices,
// none inside. With tets false only its twelve boundary triangles are written (a surface);
// shift moves it along x; inset shrinks it about its centre to [inset, 1 - inset]^3.
void write_six_tet_cube(const fs::path& path, bool tets, double shift = 0.0, double inset = 0.0) {
  std::vector<std::array<int, 4>> tet;
  const int axes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  auto at = [](int bits) {
    return std::array<double, 3>{1.0 * (bits & 1), 1.0 * ((bits >> 1) & 1), 1.0 * (bits >> 2)};
  };
  auto volume = [&](const std::array<int, 4>& t) {
    std::array<double, 3> p[4];
    for (int k = 0; k < 4; ++k) p[k] = at(t[k] - 1);
    double e[3][3];
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 3; ++j) e[k][j] = p[k + 1][j] - p[0][j];
    return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
           e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
           e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
  };
  for (const auto& a : axes) {
    const int b1 = 1 << a[0], b2 = b1 | (1 << a[1]);
    std::array<int, 4> t{1, b1 + 1, b2 + 1, 8};
    if (volume(t) < 0) std::swap(t[1], t[2]);
    tet.push_back(t);
  }
  // The faces of one tetrahedron only, turned outwards: opposite vertex k, the others in the
  // order that keeps the tetrahedron's orientation.
  std::vector<std::array<int, 4>> tri;
  const int face[4][3] = {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}};
  for (const auto& t : tet)
    for (const auto& f : face) {
      const int a = t[f[0]] - 1, b = t[f[1]] - 1, c = t[f[2]] - 1;
      // A face on the cube's boundary has one coordinate the same at its three corners.
      for (int d = 0; d < 3; ++d) {
        const int bit = 1 << d;
        if ((a & bit) == (b & bit) && (b & bit) == (c & bit))
          tri.push_back({a + 1, b + 1, c + 1, 2 * d + ((a & bit) ? 2 : 1)});
      }
    }
  std::ofstream m(path);
  m.precision(17);
  m << "MeshVersionFormatted 2\nDimension 3\nVertices\n8\n";
  for (int v = 0; v < 8; ++v) {
    const auto p = at(v);
    auto in = [&](double x) { return inset + (1 - 2 * inset) * x; };
    m << in(p[0]) + shift << " " << in(p[1]) << " " << in(p[2]) << " 1\n";
  }
  m << "Triangles\n" << tri.size() << "\n";
  for (const auto& f : tri) m << f[0] << " " << f[1] << " " << f[2] << " " << f[3] << "\n";
  if (tets) {
    m << "Tetrahedra\n" << tet.size() << "\n";
    for (const auto& t : tet) m << t[0] << " " << t[1] << " " << t[2] << " " << t[3] << " 1\n";
  }
  m << "End\n";
}

// Hessians a solution gives are the estimate's input at every vertex, the boundary included:
// those of exp(-(x - 0.5)^2 / 0.02), which varies along x only and is ten thousand times
// weaker at the ends than at the middle, crowd the vertices about x = 0.5. Most of the cube's
// vertices are on its boundary: averaging their Hessians from the few inside would size the
// cube evenly.
// A scalar field at the vertices of a mesh file of the test folder, one value per line.
void write_scalar_field(const fs::path& mesh, const fs::path& sol,
                        double (*f)(const std::array<double, 3>&)) {
  const auto m = dravik::test::read_mesh_file(mesh.string());
  ASSERT_TRUE(m.ok) << mesh;
  std::ofstream out(sol);
  out.precision(17);
  out << "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n" << m.ver.size() << "\n1 1\n";
  for (const auto& x : m.ver) out << f(x) << "\n";
  out << "End\n";
}

// slab.mesh is one tetrahedron through, with one vertex inside: the boundary correction has
// almost nothing to rebuild its Hessians from, and the run must follow the field all the same,
// as it does without the correction (about nine vertices in ten near the front).
TEST_F(Host, ThinPartFollowsItsField) {
  fs::copy_file(dravik::test::data_path("slab.mesh"), dir_ / "slab.mesh");
  write_scalar_field(dir_ / "slab.mesh", dir_ / "front.sol",
                     [](const std::array<double, 3>& x) { return std::tanh(40 * (x[0] - 0.263)); });
  // The vertex count and the share within 0.1 of the front.
  auto adapted = [&](const std::string& words) {
    const Result r = run("-in slab -sol front -p 2 -c 300 -imem 1 -out o " + words);
    EXPECT_EQ(r.status, 0) << words << r.out << r.err;
    const auto m = dravik::test::read_mesh_file((dir_ / "o.mesh").string());
    EXPECT_TRUE(m.ok) << words;
    const double near = std::count_if(m.ver.begin(), m.ver.end(),
                                      [](const auto& x) { return std::fabs(x[0] - 0.263) < 0.1; });
    return std::pair<double, double>(m.ver.size(), near / std::max<std::size_t>(m.ver.size(), 1));
  };
  const auto plain = adapted("-no-bdryhess");
  const auto corrected = adapted("");
  EXPECT_GT(plain.second, 0.7);
  EXPECT_GT(corrected.second, 0.7);
  EXPECT_GT(corrected.first, 0.7 * plain.first);
  EXPECT_LT(corrected.first, 1.4 * plain.first);
}

// Solve-adapt cycles on one fixed field: each run takes the field at the vertices of the last
// one's mesh. The front is of rank one once resolved; the cycles must settle near the fresh
// run's size and keep the inside, not thin the front into wall-to-wall tetrahedra.
TEST_F(Host, SolveAdaptCyclesSettle) {
  fs::copy_file(dravik::test::data_path("gmsh-box.mesh"), dir_ / "c0.mesh");
  std::vector<std::pair<double, double>> runs;  // vertices, share inside
  for (int k = 1; k <= 5; ++k) {
    const std::string prev = "c" + std::to_string(k - 1), next = "c" + std::to_string(k);
    write_scalar_field(dir_ / (prev + ".mesh"), dir_ / "f.sol", [](const std::array<double, 3>& x) {
      return std::tanh(25 * (x[0] + 0.3 * x[1] - 0.6)) + 0.1 * x[1];
    });
    const Result r = run("-in " + prev + " -sol f -p 2 -c 400 -imem 1 -out " + next);
    ASSERT_EQ(r.status, 0) << k << r.out << r.err;
    const auto m = dravik::test::read_mesh_file((dir_ / (next + ".mesh")).string());
    ASSERT_TRUE(m.ok) << k;
    std::vector<char> on_wall(m.ver.size(), 0);
    for (const auto& t : m.tri)
      for (int v : t) on_wall[v - 1] = 1;
    const double inside = std::count(on_wall.begin(), on_wall.end(), 0);
    runs.emplace_back(m.ver.size(), inside / m.ver.size());
  }
  const auto& fresh = runs.front();
  const auto& last = runs.back();
  EXPECT_LT(last.first, 1.5 * fresh.first);
  EXPECT_LT(last.first, 1.3 * runs[2].first);
  EXPECT_GT(last.second, 0.5 * fresh.second);
}

// The L2 error of the linear interpolant of f on a mesh of triangles in the plane z = 0: each
// triangle cut in four, with the seven-point rule of degree 5 on each quarter.
double plane_interpolation_error(const dravik::test::MeshFile& m,
                                 double (*f)(const std::array<double, 3>&)) {
  static const double kRule[7][4] = {{1.0 / 3, 1.0 / 3, 1.0 / 3, 0.225},
                                     {0.0597158717, 0.4701420641, 0.4701420641, 0.1323941527},
                                     {0.4701420641, 0.0597158717, 0.4701420641, 0.1323941527},
                                     {0.4701420641, 0.4701420641, 0.0597158717, 0.1323941527},
                                     {0.7974269853, 0.1012865073, 0.1012865073, 0.1259391805},
                                     {0.1012865073, 0.7974269853, 0.1012865073, 0.1259391805},
                                     {0.1012865073, 0.1012865073, 0.7974269853, 0.1259391805}};
  // The quarters in barycentric coordinates of the triangle.
  static const double kQuarter[4][3][3] = {{{1, 0, 0}, {0.5, 0.5, 0}, {0.5, 0, 0.5}},
                                           {{0, 1, 0}, {0, 0.5, 0.5}, {0.5, 0.5, 0}},
                                           {{0, 0, 1}, {0.5, 0, 0.5}, {0, 0.5, 0.5}},
                                           {{0.5, 0.5, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}}};
  double sum = 0;
  for (const auto& t : m.tri) {
    const auto &a = m.ver[t[0] - 1], &b = m.ver[t[1] - 1], &c = m.ver[t[2] - 1];
    const double fa = f(a), fb = f(b), fc = f(c);
    const double area =
        std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2;
    for (const auto& q : kQuarter)
      for (const auto& r : kRule) {
        double w[3];
        for (int k = 0; k < 3; ++k) w[k] = r[0] * q[0][k] + r[1] * q[1][k] + r[2] * q[2][k];
        const std::array<double, 3> x{w[0] * a[0] + w[1] * b[0] + w[2] * c[0],
                                      w[0] * a[1] + w[1] * b[1] + w[2] * c[1], 0.0};
        const double e = w[0] * fa + w[1] * fb + w[2] * fc - f(x);
        sum += r[3] * area / 4 * e * e;
      }
  }
  return std::sqrt(sum);
}

// A wake along the chord line of an airfoil asks for sizes thousands of times longer along it
// than across. A plane mesh follows it about as well as with no bound on the ratio of sizes,
// while a ratio of 100, the bound of tetrahedra, makes its error half as large again. -rmax
// and -rmax-fields replace the ratio within the complexity: the vertex count stays.
TEST_F(Host, PlaneMetricsFollowAWakeAlongItsLength) {
  const auto wake = [](const std::array<double, 3>& x) { return std::exp(-x[1] * x[1] / 0.001); };
  fs::copy_file(dravik::test::data_path("naca0012.mesh"), dir_ / "c0.mesh");
  // A first cycle samples the wake finer than the airfoil's mesh can.
  write_scalar_field(dir_ / "c0.mesh", dir_ / "f.sol", wake);
  const Result first = run("-in c0 -sol f -p 2 -c 1500 -imem 1 -out c1");
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  write_scalar_field(dir_ / "c1.mesh", dir_ / "f.sol", wake);
  const char* const words[] = {"", "-rmax 100000", "-rmax 100", "-rmax-fields 100"};
  std::vector<std::pair<double, double>> runs;  // vertices, error
  for (const char* w : words) {
    const Result r = run(std::string("-in c1 -sol f -p 2 -c 1500 -imem 1 -out o ") + w);
    ASSERT_EQ(r.status, 0) << w << r.out << r.err;
    const auto m = dravik::test::read_mesh_file((dir_ / "o.mesh").string());
    ASSERT_TRUE(m.ok) << w;
    runs.emplace_back(m.ver.size(), plane_interpolation_error(m, wake));
  }
  const double error = runs[0].second, unbounded = runs[1].second;
  EXPECT_LT(error, 1.15 * unbounded);
  EXPECT_GT(runs[2].second, 1.3 * error);
  EXPECT_GT(runs[3].second, 1.3 * error);
  for (size_t k = 1; k < runs.size(); ++k)
    EXPECT_NEAR(runs[k].first / runs[0].first, 1.0, 0.1) << words[k];
}

double ring_front(const std::array<double, 3>& x) {
  return std::tanh(20 * (std::hypot(x[0] - 1, x[1] - 1) - 0.4));
}

// The L2 error of the P1 interpolant of f on the tetrahedra of m (a degree-two rule of four
// points in each).
double interpolation_error(const dravik::test::MeshFile& m,
                           double (*f)(const std::array<double, 3>&)) {
  const double a = 0.5854101966249685, b = 0.1381966011250105;
  double sum = 0.0;
  for (const auto& t : m.tet) {
    std::array<double, 3> p[4];
    double v[4];
    for (int k = 0; k < 4; ++k) p[k] = m.ver[t[k] - 1], v[k] = f(p[k]);
    double e[3][3];
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 3; ++c) e[k][c] = p[k + 1][c] - p[0][c];
    const double vol = std::fabs(e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
                                 e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
                                 e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0])) /
                       6.0;
    for (int q = 0; q < 4; ++q) {
      std::array<double, 3> x{0, 0, 0};
      double p1 = 0.0;
      for (int k = 0; k < 4; ++k) {
        const double w = k == q ? a : b;
        p1 += w * v[k];
        for (int c = 0; c < 3; ++c) x[c] += w * p[k][c];
      }
      const double d = p1 - f(x);
      sum += 0.25 * vol * d * d;
    }
  }
  return std::sqrt(sum);
}

// One solve-adapt cycle in folder dir: field f at the vertices of in.mesh, then
// `-sol f -p 2 -c c -imem 1`; the field's error on the result and the result's figures in its
// metric.
struct CycleRun {
  double error;
  dravik::test::MeshFigures fig;
};
CycleRun adapt_cycle(const std::function<Result(const std::string&)>& run, const fs::path& dir,
                     const std::string& in, double (*f)(const std::array<double, 3>&), int c) {
  write_scalar_field(dir / (in + ".mesh"), dir / "f.sol", f);
  const Result r = run("-in " + in + " -sol f -p 2 -c " + std::to_string(c) + " -imem 1 -out o");
  EXPECT_EQ(r.status, 0) << in << r.out << r.err;
  const auto m = dravik::test::read_mesh_file((dir / "o.mesh").string());
  EXPECT_TRUE(m.ok) << in;
  const auto met = dravik::test::read_metric_file((dir / "o.sol").string());
  return CycleRun{interpolation_error(m, f), dravik::test::mesh_figures(m, met, 0.71, 1.41)};
}

// lpart-cycle3.mesh is the third of the solve-adapt cycles -c 400 on lpart.mesh with the ring
// front sampled at each cycle's vertices: it is finer across the front than the metric of the
// next cycle is along z, which asks for more than the part's thickness of 0.5 there. The next
// cycle must keep the front: the field's error falls below that of its input, and the mesh
// follows its own metric about as well as the fresh run does.
TEST_F(Host, ACycleOnAMeshOfAnEarlierCycleKeepsTheFront) {
  fs::copy_file(dravik::test::data_path("lpart.mesh"), dir_ / "fresh.mesh");
  fs::copy_file(dravik::test::data_path("lpart-cycle3.mesh"), dir_ / "c3.mesh");
  const auto words = [&](const std::string& w) { return run(w); };
  const CycleRun fresh = adapt_cycle(words, dir_, "fresh", ring_front, 400);
  const CycleRun cycle = adapt_cycle(words, dir_, "c3", ring_front, 400);
  const auto input = dravik::test::read_mesh_file((dir_ / "c3.mesh").string());
  ASSERT_TRUE(input.ok);
  const double before = interpolation_error(input, ring_front);
  EXPECT_LT(cycle.error, before) << fresh.error;
  EXPECT_GT(cycle.fig.unit_share, fresh.fig.unit_share - 0.1) << fresh.fig.unit_share;
  EXPECT_GT(cycle.fig.worst_quality, 0.1 * fresh.fig.worst_quality) << fresh.fig.worst_quality;
}

double slanted_front(const std::array<double, 3>& x) {
  return std::tanh(25 * (x[0] + 0.3 * x[1] - 1.5)) + 0.1 * x[1];
}

// part-cycle2.mesh is the second of the solve-adapt cycles -c 600 on part.mesh with the slanted
// front sampled at each cycle's vertices. Its walls carry finer vertices than the tetrahedra
// behind them, and past the front's tail its edges are long. The next cycle keeps its worst
// element in the range of the fresh run's and the field's error below both the fresh run's and
// its input's.
TEST_F(Host, ACycleOnAnEarlierCyclesMeshKeepsItsWorstElementInTheFreshRunsRange) {
  fs::copy_file(dravik::test::data_path("part.mesh"), dir_ / "fresh.mesh");
  fs::copy_file(dravik::test::data_path("part-cycle2.mesh"), dir_ / "c2.mesh");
  const auto words = [&](const std::string& w) { return run(w); };
  const CycleRun fresh = adapt_cycle(words, dir_, "fresh", slanted_front, 600);
  const CycleRun cycle = adapt_cycle(words, dir_, "c2", slanted_front, 600);
  const auto input = dravik::test::read_mesh_file((dir_ / "c2.mesh").string());
  ASSERT_TRUE(input.ok);
  EXPECT_LT(cycle.error, interpolation_error(input, slanted_front));
  EXPECT_LT(cycle.error, fresh.error);
  // Mean ratios in the metric: 0.011 for the worst element of 874 the correction left.
  EXPECT_GT(cycle.fig.worst_quality, 0.3 * fresh.fig.worst_quality) << fresh.fig.worst_quality;
}

double slab_front(const std::array<double, 3>& x) { return std::tanh(25 * (x[0] - 1.7)); }

// slab-5x1-cycle1.mesh is the first of the solve-adapt cycles -c 400 on the thin slab
// slab-5x1.mesh. Where the field is flat its Hessians are cleared as round-off and take the
// smallest isotropic size, beside neighbours whose tiny Hessians ask the longest sizes: the next
// cycle must grade between them and keep its worst element in the range of the fresh run's
// (mean ratios: 0.019 against the fresh run's 0.031 where nothing graded them).
TEST_F(Host, ACycleOnAThinSlabsMeshKeepsItsWorstElementInTheFreshRunsRange) {
  fs::copy_file(dravik::test::data_path("slab-5x1.mesh"), dir_ / "fresh.mesh");
  fs::copy_file(dravik::test::data_path("slab-5x1-cycle1.mesh"), dir_ / "c1.mesh");
  const auto words = [&](const std::string& w) { return run(w); };
  const CycleRun fresh = adapt_cycle(words, dir_, "fresh", slab_front, 400);
  const CycleRun cycle = adapt_cycle(words, dir_, "c1", slab_front, 400);
  EXPECT_GT(cycle.fig.worst_quality, 0.8 * fresh.fig.worst_quality) << fresh.fig.worst_quality;
}

double duct_front(const std::array<double, 3>& x) { return std::tanh(30 * (x[0] - 1)); }

// The count an ASCII mesh file gives for keyword, 0 when it has none.
long keyword_count(const fs::path& file, const std::string& keyword) {
  std::ifstream in(file);
  std::string word;
  while (in >> word)
    if (word == keyword) {
      long n = 0;
      in >> n;
      return n;
    }
  return 0;
}

// Solve-adapt cycles of a front across a straight duct (a cylinder of radius 0.4): each cycle
// leaves thin triangles on the curved wall where the front crosses it, and vertices that the
// last cycle's faceting put a little off it. The next cycles read the wall, not its triangles:
// no fold of it is taken for a ridge and its corners stay those of the first cycle, and the
// vertices grow only as the front sharpens. Read off the triangles, the third cycle took 488
// folds of the wall for ridges, 399 corners and 4.5 times the first cycle's vertices.
TEST_F(Host, SolveAdaptCyclesOnADuctReadItsWallNotItsTriangles) {
  fs::copy_file(dravik::test::data_path("duct.mesh"), dir_ / "c0.mesh");
  long vertices[4] = {0, 0, 0, 0}, corners[4] = {0, 0, 0, 0};
  for (int k = 1; k <= 3; ++k) {
    const std::string in = "c" + std::to_string(k - 1), out = "c" + std::to_string(k);
    write_scalar_field(dir_ / (in + ".mesh"), dir_ / "f.sol", duct_front);
    const Result r = run("-in " + in + " -sol f -p 2 -c 600 -imem 1 -out " + out);
    ASSERT_EQ(r.status, 0) << k << r.err;
    if (k > 1) {
      EXPECT_NE(r.out.find("  Ridge detection : 0 edges added"), std::string::npos) << k;
    }
    vertices[k] = keyword_count(dir_ / (out + ".mesh"), "Vertices");
    corners[k] = keyword_count(dir_ / (out + ".mesh"), "Corners");
  }
  EXPECT_EQ(corners[3], corners[1]);
  EXPECT_LT(vertices[3], 3 * vertices[1]) << vertices[1];
}

double steep_front(const std::array<double, 3>& x) { return std::tanh(100 * (x[0] - 0.5)); }

// A front whose flat tail reaches the walls of a box: wall vertices there keep their own
// one-sided Hessians beside neighbours that take the front's, and the sizes must still grade.
// Mean ratios of the worst element: 0.25 and 0.20 where the sizes jumped tenfold across wall
// edges, 0.52 graded.
TEST_F(Host, FreshRunsOnAFlatWalledBoxKeepTheirWorstElement) {
  write_scalar_field(dir_ / "cube.mesh", dir_ / "f.sol", steep_front);
  for (const std::string words : {"", " -rmax 1"}) {
    const Result r = run("-in cube -sol f -p 2 -c 2000 -imem 1 -out o" + words);
    ASSERT_EQ(r.status, 0) << words << r.out << r.err;
    const auto m = dravik::test::read_mesh_file((dir_ / "o.mesh").string());
    ASSERT_TRUE(m.ok) << words;
    const auto met = dravik::test::read_metric_file((dir_ / "o.sol").string());
    EXPECT_GT(dravik::test::mesh_figures(m, met, 0.71, 1.41).worst_quality, 0.4) << words;
  }
}

// -c normalises the metric, so the same field in any unit gives the same mesh: no Hessian
// overflows the eigenvalues (1e150), none reads as round-off (1e-200, 1e300). A field that truly
// is linear says so in any unit.
TEST_F(Host, AFieldInAnyUnitGivesTheSameMesh) {
  const auto cube = dravik::test::read_mesh_file((dir_ / "cube.mesh").string());
  ASSERT_TRUE(cube.ok);
  auto write = [&](double s, bool linear) {
    std::ofstream out(dir_ / "f.sol");
    out.precision(17);
    out << "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n" << cube.ver.size() << "\n1 1\n";
    for (const auto& x : cube.ver)
      out << s * (linear ? x[0] + 2 * x[1] - x[2] : steep_front(x)) << "\n";
    out << "End\n";
  };
  const std::string flat = "  ## WARNING: THE FIELD HAS NO CURVATURE TO FOLLOW";
  auto vertices = [&](double s) {
    write(s, false);
    const Result r = run("-in cube -sol f -p 2 -c 1000 -imem 1 -out o");
    EXPECT_EQ(r.status, 0) << s << r.err;
    EXPECT_EQ(r.err.find(flat), std::string::npos) << s << r.err;
    return dravik::test::read_mesh_file((dir_ / "o.mesh").string()).ver.size();
  };
  const double unit = static_cast<double>(vertices(1.0));
  for (const double s : {1e-200, 1e-100, 1e150, 1e300})
    EXPECT_NEAR(static_cast<double>(vertices(s)), unit, 0.01 * unit) << s;
  for (const double s : {1e-200, 1e150}) {
    write(s, true);
    const Result r = run("-in cube -sol f -p 2 -c 300 -imem 1 -out o");
    EXPECT_EQ(r.status, 0) << s << r.err;
    EXPECT_NE(r.err.find(flat), std::string::npos) << s << r.err;
  }
}

// A face kept as given under a metric ten times finer than its edges leaves its edges far beyond
// the metric: the run says so; the same metric with the face free is followed, and the run is
// silent.
TEST_F(Host, ARunThatLeavesEdgesFarBeyondItsMetricSaysSo) {
  const auto cube = dravik::test::read_mesh_file((dir_ / "cube.mesh").string());
  ASSERT_TRUE(cube.ok);
  {
    std::ofstream out(dir_ / "fine.sol");
    out << "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n" << cube.ver.size() << "\n1 1\n";
    for (const auto& x : cube.ver) out << (x[0] > 0.99 ? 0.02 : 0.5) << "\n";
    out << "End\n";
  }
  const std::string said = "EDGES OF THE ADAPTED MESH ARE LONGER THAN 10 IN ITS METRIC";
  const Result kept = run("-in cube -met fine -imem 1 -keep-surf-ids 2 -out o");
  EXPECT_EQ(kept.status, 0) << kept.err;
  EXPECT_NE(kept.err.find(said), std::string::npos) << kept.err;
  const Result free = run("-in cube -met fine -imem 1 -out o");
  EXPECT_EQ(free.status, 0) << free.err;
  EXPECT_EQ(free.err.find(said), std::string::npos) << free.err;
}

// A field without curvature leaves the uniform mesh of the largest size, whatever the target:
// the run says so where a caller looks.
TEST_F(Host, FlatFieldIsSaidOnStandardError) {
  write_scalar_field(dir_ / "cube.mesh", dir_ / "flat.sol",
                     [](const std::array<double, 3>& x) { return x[0] + 2 * x[1] - x[2]; });
  const Result r = run("-in cube -sol flat -p 2 -c 300 -imem 1 -out o");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("  ## WARNING: THE FIELD HAS NO CURVATURE TO FOLLOW (CONSTANT OR LINEAR, "
                       "OR ONE HESSIAN EIGENVALUE EVERYWHERE): THE METRIC IS THE UNIFORM ONE OF "
                       "THE LARGEST SIZE "),
            std::string::npos)
      << r.err;
}

TEST_F(Host, GivenHessiansHoldAtTheBoundary) {
  const auto cube = dravik::test::read_mesh_file((dir_ / "cube.mesh").string());
  ASSERT_TRUE(cube.ok);
  const double s = 0.02;
  std::vector<std::array<double, 6>> rows;
  for (const auto& p : cube.ver) {
    const double d = p[0] - 0.5, f = std::exp(-d * d / s);
    rows.push_back({f * (4 * d * d / (s * s) - 2 / s), 0, 0, 0, 0, 0});
  }
  metric_host::write_matrix_field(dir_ / "ridge.sol", rows);
  const Result r = run("-in cube -sol ridge -p 2 -c 2000 -hmax 0.3 -out o -imem 1");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const auto out = dravik::test::read_mesh_file((dir_ / "o.mesh").string());
  ASSERT_TRUE(out.ok);
  // Two bands of the same width: 0.3 < x < 0.7 about the peak, x < 0.2 and x > 0.8 at the ends.
  long middle = 0, ends = 0;
  for (const auto& p : out.ver) {
    middle += p[0] > 0.3 && p[0] < 0.7;
    ends += p[0] < 0.2 || p[0] > 0.8;
  }
  EXPECT_GT(middle, 1.5 * ends) << middle << " " << ends;
}

// A surface mesh takes its Hessians from the solution as they are, not recovered from a field
// of it: isotropic Hessians a thousand times stronger at one side of the cube (x = 0 or
// x = 1) than at the other, linear in x between, crowd that side's vertices. Recovered from
// the field, a linear one's Hessians are round-off and the sizes ignore the ramp.
TEST_F(Host, GivenHessiansSizeASurfaceMesh) {
  write_six_tet_cube(dir_ / "shell.mesh", false);
  for (const bool strong_at_zero : {true, false}) {
    std::vector<std::array<double, 6>> rows;
    for (int v = 0; v < 8; ++v) {
      const double x = v & 1, h = 1 + 999 * (strong_at_zero ? 1 - x : x);
      rows.push_back({h, 0, h, 0, 0, h});
    }
    write_matrix_field(dir_ / "shell.sol", rows);
    const Result r = run("-in shell -sol shell -p 2 -c 2000 -hmax 0.3 -out o -imem 1");
    ASSERT_EQ(r.status, 0) << strong_at_zero << "\n" << r.out << r.err;
    const auto out = dravik::test::read_mesh_file((dir_ / "o.mesh").string());
    ASSERT_TRUE(out.ok);
    EXPECT_TRUE(out.tet.empty());
    // Two bands of the same width at the two sides.
    long strong = 0, weak = 0;
    for (const auto& p : out.ver) {
      const double x = strong_at_zero ? p[0] : 1 - p[0];
      strong += x < 0.3;
      weak += x > 0.7;
    }
    EXPECT_GT(strong, 2 * weak) << strong_at_zero << ": " << strong << " " << weak;
  }
}

// -met-from takes the metric of another mesh at every vertex, those on the boundary included:
// the cube as six tetrahedra has no vertex inside, and neither has its surface, yet both
// refine to the background's size 0.1 (about 1900 and 700 vertices with -met). A background
// that holds none of the vertices gives no metric: the run ends naming it.
TEST_F(Host, MetricFromAnotherMeshReachesEveryVertex) {
  write_six_tet_cube(dir_ / "six.mesh", true);
  write_six_tet_cube(dir_ / "shell.mesh", false);
  write_six_tet_cube(dir_ / "bk.mesh", true);
  write_six_tet_cube(dir_ / "far.mesh", true, 10.0);
  const std::vector<std::array<double, 6>> size(8, {100, 0, 100, 0, 0, 100});
  write_matrix_field(dir_ / "bk.sol", size);
  write_matrix_field(dir_ / "far.sol", size);
  struct Case {
    const char* in;
    size_t least;
  } cases[] = {{"six", 1000}, {"shell", 400}};
  for (const Case& c : cases) {
    const Result r = run(std::string("-in ") + c.in + " -met-from bk.mesh -out o -imem 1");
    ASSERT_EQ(r.status, 0) << c.in << "\n" << r.out << r.err;
    const auto out = dravik::test::read_mesh_file((dir_ / "o.mesh").string());
    ASSERT_TRUE(out.ok) << c.in;
    EXPECT_GT(out.ver.size(), c.least) << c.in;
  }
  const Result far = run("-in six -met-from far.mesh -out o2 -imem 1");
  EXPECT_EQ(far.status, 14) << far.out << far.err;
  EXPECT_NE(far.err.find("far.mesh"), std::string::npos) << far.err;
  EXPECT_FALSE(fs::exists(dir_ / "o2.mesh"));
}

// The sphere of radius r as a subdivided icosahedron (`levels` times each triangle in four),
// vertices on the sphere, triangles turned outwards. With cone, the tetrahedra from the centre
// (vertex 1) to every triangle; triangles and tetrahedra of reference 1.
void write_icosphere(const fs::path& path, int levels, double r, bool cone) {
  const dravik::test::Icosphere sphere = dravik::test::icosphere(levels);
  const auto& v = sphere.ver;
  const auto& f = sphere.tri;
  const int first = cone ? 2 : 1;  // the file number of v[0]
  std::ofstream m(path);
  m.precision(17);
  m << "MeshVersionFormatted 2\nDimension 3\nVertices\n" << v.size() + (cone ? 1 : 0) << "\n";
  if (cone) m << "0 0 0 0\n";
  for (const auto& p : v) m << r * p[0] << " " << r * p[1] << " " << r * p[2] << " 1\n";
  m << "Triangles\n" << f.size() << "\n";
  for (const auto& [a, b, c] : f) m << a + first << " " << b + first << " " << c + first << " 1\n";
  if (cone) {
    // An outward triangle abc and the centre inside: (a, c, b, centre) has a positive volume.
    m << "Tetrahedra\n" << f.size() << "\n";
    for (const auto& [a, b, c] : f)
      m << a + first << " " << c + first << " " << b + first << " 1 1\n";
  }
  m << "End\n";
}

// A surface or volume whose vertices lie a hair outside the background (the other faceting
// of the same convex body, or a background inset by 1e-6) takes the metric of the nearest
// background element: the runs end 0 with the background's size (a finer background gives a
// finer mesh), where they ended 14 with "IS IN NO TETRAHEDRON". A background well inside the
// surface, half a radius away from it, still gives no metric.
TEST_F(Host, MetricFromABackgroundJustBesideTheMesh) {
  write_icosphere(dir_ / "ball.mesh", 2, 1.0, false);   // 162 vertices on the unit sphere
  write_icosphere(dir_ / "coarse.mesh", 1, 1.0, true);  // 42 of them and the centre
  write_icosphere(dir_ / "inner.mesh", 1, 0.5, true);   // the same, radius 0.5
  write_six_tet_cube(dir_ / "six.mesh", true);
  write_six_tet_cube(dir_ / "inset.mesh", true, 0.0, 1e-6);
  auto iso = [](double h, size_t n) {
    return std::vector<std::array<double, 6>>(n, {1 / (h * h), 0, 1 / (h * h), 0, 0, 1 / (h * h)});
  };
  write_matrix_field(dir_ / "coarse.sol", iso(0.3, 43));
  write_matrix_field(dir_ / "fine.sol", iso(0.15, 43));
  fs::copy_file(dir_ / "coarse.mesh", dir_ / "fine.mesh");
  write_matrix_field(dir_ / "inner.sol", iso(0.3, 43));
  write_matrix_field(dir_ / "inset.sol", iso(0.1, 8));
  struct Case {
    const char* in;
    const char* background;
    int status;
    size_t least, most;  // vertices of the adapted mesh
  } cases[] = {
      // The sphere's area 4 pi in equilateral triangles of side h: about 2 pi / (0.433 h^2)
      // vertices, 160 at 0.3 and 650 at 0.15.
      {"ball", "coarse", 0, 80, 320},
      {"ball", "fine", 0, 330, 1300},
      // As with the cube itself as background (about 1900 vertices at 0.1).
      {"six", "inset", 0, 1000, 4000},
      {"ball", "inner", 14, 0, 0},
  };
  for (const Case& c : cases) {
    fs::remove(dir_ / "o.mesh");
    // The sizes the background's alone: the sphere's curvature would ask for 0.2.
    const Result r = run(std::string("-in ") + c.in + " -met-from " + c.background +
                         ".mesh -out o -imem 1 -no-geoapp-surf");
    ASSERT_EQ(r.status, c.status) << c.in << " " << c.background << "\n" << r.out << r.err;
    if (c.status != 0) {
      EXPECT_NE(r.err.find(std::string(c.background) + ".mesh"), std::string::npos) << r.err;
      EXPECT_FALSE(fs::exists(dir_ / "o.mesh"));
      continue;
    }
    const auto out = dravik::test::read_mesh_file((dir_ / "o.mesh").string());
    ASSERT_TRUE(out.ok) << c.in;
    EXPECT_GE(out.ver.size(), c.least) << c.in << " " << c.background;
    EXPECT_LE(out.ver.size(), c.most) << c.in << " " << c.background;
    EXPECT_EQ(r.out.find("IS IN NO TETRAHEDRON"), std::string::npos) << r.out;
  }
}

// A metric file with one subnormal diagonal entry (a size beyond any overflow) is refused at
// the door with the vertex named, before any work, as a metric that is not finite is. Off the
// diagonal such an entry is harmless: the run goes through without an error line.
TEST_F(Host, SubnormalMetricEntriesAreJudgedAtTheDoor) {
  const auto given = dravik::test::read_metric_file((dir_ / "cube.sol").string());
  ASSERT_EQ(given.size(), 141u);
  struct Case {
    int vertex, entry;  // 1-based vertex, entry in file order xx xy yy xz yz zz
    int status;
  } cases[] = {{7, 0, 11}, {141, 5, 11}, {30, 1, 0}};
  for (const Case& c : cases) {
    auto rows = given;
    rows[static_cast<size_t>(c.vertex - 1)][static_cast<size_t>(c.entry)] = 1.1e-312;
    write_matrix_field(dir_ / "sub.sol", rows);
    fs::remove(dir_ / "o.mesh");
    const Result r = run("-in cube -met sub -out o -imem 1");
    EXPECT_EQ(r.status, c.status) << c.vertex << "\n" << r.out << r.err;
    if (c.status == 0) {
      EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << c.vertex << "\n" << r.out;
      continue;
    }
    const std::string named = "METRIC OF VERTEX " + std::to_string(c.vertex) + " ";
    EXPECT_NE(r.err.find(named), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "o.mesh"));
  }
}

}  // namespace metric_host
