// The work estimate on the thread pool against a serial run of its thread bodies and a closed
// form, and the split reports against brute-force face counts.
#include "core/run/work_estimate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "capture.h"
#include "kovala/kovala.h"
#include "mesh_fixtures.h"

namespace {

using dravik::test::KernelMesh;

// A mesh record over arrays of its own.
struct Record {
  KernelMesh k;
  std::vector<double> coord, met, velem, vedge;
  std::vector<int> intmat, esuel, coltet;
  DravikMesh m{};

  explicit Record(KernelMesh mesh) : k(std::move(mesh)) {
    coord = k.coord;
    intmat = k.intmat;
    esuel = dravik::test::brute_neighbours(k);
    met.resize(6 * static_cast<size_t>(k.npoin));
    for (int v = 1; v <= k.npoin; ++v) {
      const double* x = k.xyz(v);
      const double row[6] = {20 + 10 * x[0],   2 * x[1],   x[2],
                             30 + x[1] * x[0], 0.5 * x[0], 40 + 5 * x[2]};
      std::copy(row, row + 6, met.begin() + 6 * (v - 1));
    }
    for (int e = 1; e <= k.nelem; ++e) velem.push_back(dravik::test::tet_volume6(k, e) / 6);
    vedge.assign(k.nelem, -1.0);
    coltet.assign(k.nelem, 5);
    m.ndimn = 3;
    m.nnode = 4;
    m.npoin = k.npoin;
    m.nelem = k.nelem;
    m.coord = reinterpret_cast<kro_double3*>(coord.data());
    m.intmat = reinterpret_cast<kro_int4*>(intmat.data());
    m.esuel = reinterpret_cast<kro_int4*>(esuel.data());
    m.usrmet1 = reinterpret_cast<kro_double6*>(met.data());
    m.velem = velem.data();
    m.vedge = vedge.data();
    m.coltet = coltet.data();
  }
};

TEST(WorkEstimate, PoolEqualsSerialThreadBodiesBitForBit) {
  Record a(dravik::test::make_cube(3)), b(dravik::test::make_cube(3));
  DravikMetWork* pool = dravik_allocMetWork(GetNumberOfCores());
  double den = 0;
  const double total = dravik_metwork(&a.m, pool, &den);

  DravikMetWork serial{};
  std::vector<double> logmet(6 * static_cast<size_t>(b.k.npoin)), wrkan(3 * b.k.nelem);
  serial.msh = &b.m;
  serial.logmet = logmet.data();
  serial.wrkel = b.m.vedge;
  serial.wrkan = wrkan.data();
  dravik_logmet_p(1, b.k.npoin, 0, &serial);
  dravik_countwork_p(1, b.k.nelem, 0, &serial);

  EXPECT_EQ(std::memcmp(a.vedge.data(), b.vedge.data(), a.vedge.size() * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(pool[0].wrkan, wrkan.data(), wrkan.size() * sizeof(double)), 0);
  EXPECT_NEAR(total, serial.wrk, 1e-12 * std::abs(serial.wrk));
  EXPECT_NEAR(den, serial.wrkden, 1e-12 * serial.wrkden);
  for (int c : a.coltet) EXPECT_EQ(c, 0);
  dravik_freeMetWork(pool);
  dravik_freeMetWork(nullptr);
}

// A regular tetrahedron of edge h whose vertices ask for I/h^2: the metric it fits.
TEST(WorkEstimate, ElementFittingItsMetric) {
  const double h = 0.5, r3 = std::sqrt(3.0);
  KernelMesh t;
  t.add_point(0, 0, 0);
  t.add_point(h, 0, 0);
  t.add_point(h / 2, h * r3 / 2, 0);
  t.add_point(h / 2, h * r3 / 6, h * std::sqrt(2.0 / 3.0));
  t.add_tet(1, 2, 3, 4);
  Record r(t);
  for (int v = 0; v < 4; ++v)
    for (int j = 0; j < 6; ++j) r.met[6 * v + j] = (j == 0 || j == 3 || j == 5) ? 1 / (h * h) : 0;
  DravikMetWork* pool = dravik_allocMetWork(GetNumberOfCores());
  double den = 0;
  const double total = dravik_metwork(&r.m, pool, &den);
  const double V = std::sqrt(2.0) / 12 * h * h * h;
  const double dK = 1 / (h * h * h), dM = std::pow(0.8660254037844 * 2 / (h * h), 1.5);
  EXPECT_NEAR(r.vedge[0], (2 * dM - dK) * V, 1e-12 * dK * V);
  EXPECT_NEAR(total, (2 * dM - dK) * V, 1e-12 * dK * V);
  EXPECT_NEAR(den, dK * V, 1e-12 * dK * V);
  EXPECT_NEAR(pool[0].wrkan[0], pool[0].wrkan[1], 1e-12 * dK * V);
  dravik_freeMetWork(pool);
}

int number_after(const std::string& out, const std::string& pattern) {
  std::smatch m;
  if (!std::regex_search(out, m, std::regex(pattern))) return -1;
  return std::stoi(m[1]);
}

// New cut by x, previous cut in quadrants of x and y, over the 4x4x4 cube: counts from the face
// list.
TEST(WorkEstimate, InterfaceReportsCountEachFaceOnce) {
  Record r(dravik::test::make_cube(4));
  std::vector<int> oldom(r.k.nelem);
  for (int e = 1; e <= r.k.nelem; ++e) {
    double cx = 0, cy = 0;
    for (int k = 1; k <= 4; ++k) {
      cx += r.k.xyz(r.k.tet(k, e))[0] / 4;
      cy += r.k.xyz(r.k.tet(k, e))[1] / 4;
    }
    r.coltet[e - 1] = cx > 0.5 ? 2 : 1;
    oldom[e - 1] = (cx > 0.5 ? 1 : 0) + (cy > 0.5 ? 2 : 0);
  }
  int now = 0, before = 0, kept = 0;
  for (int e = 1; e <= r.k.nelem; ++e)
    for (int k = 0; k < 4; ++k) {
      const int f = r.esuel[4 * (e - 1) + k];
      if (f <= e) continue;  // each interior face from its lower element
      const bool cut = r.coltet[e - 1] != r.coltet[f - 1];
      now += cut;
      if (oldom[e - 1] != oldom[f - 1]) {
        ++before;
        kept += cut;
      }
    }
  ASSERT_GT(kept, 0);
  ASSERT_GT(before - kept, 0);
  for (int pass = 0; pass < 2; ++pass) {
    const std::string out = dravik::test::capture_stdout([&] {
      if (pass == 0)
        dravik_reportitf(&r.m, oldom.data());
      else
        dravik_matchitf(&r.m, oldom.data());
    });
    EXPECT_EQ(number_after(out, "(\\d+) FACES AT INTERFACE"), now) << out;
    EXPECT_EQ(number_after(out, "(\\d+) PREVIOUS FACES"), before) << out;
    EXPECT_EQ(number_after(out, "(\\d+) KEPT"), kept) << out;
    EXPECT_EQ(number_after(out, "(\\d+) REMOVED"), before - kept) << out;
    EXPECT_EQ(out.find("NbrProc") != std::string::npos, pass == 0) << out;
  }
}

// Every colour that has elements gets its line, however high its number.
TEST(WorkEstimate, WorkReportHasALinePerColour) {
  Record r(dravik::test::make_cube(1));
  std::vector<double> wrkan;
  for (int e = 0; e < r.k.nelem; ++e) wrkan.insert(wrkan.end(), {1.0, 2.0, 4.0});
  for (int e = 0; e < r.k.nelem; ++e) r.coltet[e] = e < 2 ? 3 : 600;
  const std::string out =
      dravik::test::capture_stdout([&] { dravik_reportwork(&r.m, wrkan.data()); });
  EXPECT_NE(out.find("  domain    3  detM = 2 detK =  4 detI =  8  => works without optim 10  => "
                     "works with optim 12 \n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("  domain  600  detM = 4 detK =  8 detI =  16  => works without optim 20"),
            std::string::npos)
      << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
}

TEST(WorkEstimate, UniformWorkIsOnePerElement) {
  Record r(dravik::test::make_cube(2));
  EXPECT_NEAR(dravik_unifwork(&r.m), 1.1 * r.k.nelem, 1e-9);
  for (double w : r.vedge) EXPECT_EQ(w, 1.0);
  for (int c : r.coltet) EXPECT_EQ(c, 0);
}

}  // namespace
