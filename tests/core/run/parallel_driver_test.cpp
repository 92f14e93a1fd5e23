// The checks of the process-parallel run at its gathers: a piece that does not hold what its
// writer wrote is not this run's, and a gathered mesh with a tetrahedron of no positive volume
// is no result. The serial split against the advancing-front split it wraps.
#include "core/run/parallel_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/generation/domain_split/domain_split.h"
#include "core/kernel/services/search/adjacency.h"
#include "host_jump.h"
#include "library_record.h"
#include "mesh_fixtures.h"
#include "run_folder.h"
#include "tests/core/io/work_dir.h"
#include "trellio/trellio.h"

// A namespace of its own: the test programs are built as unity sources.
namespace parallel_driver_test {
namespace {

// The unit tetrahedron and, when inverted, a second one beside it with two vertices swapped.
void write_two_tetrahedra(const std::string& name, bool inverted) {
  const int64_t h = ZmfOpenMesh(name.c_str(), ZmfWrite, 2, 3);
  ASSERT_NE(h, 0);
  ZmfSetKwd(h, ZmfVertices, 5);
  const double x[5][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
  for (const auto& p : x) ZmfSetLin(h, ZmfVertices, p[0], p[1], p[2], 0);
  ZmfSetKwd(h, ZmfTetrahedra, 2);
  ZmfSetLin(h, ZmfTetrahedra, 1, 2, 3, 4, 1);
  // (2, 3, 4, 5) has the volume 2/6 in this order, (2, 4, 3, 5) the volume -2/6.
  if (inverted)
    ZmfSetLin(h, ZmfTetrahedra, 2, 4, 3, 5, 1);
  else
    ZmfSetLin(h, ZmfTetrahedra, 2, 3, 4, 5, 1);
  ZmfCloseMesh(h);
}

TEST(ParallelDriver, GatheredMeshWithAnInvertedTetrahedronIsCounted) {
  dravik::test::WorkDir dir;
  ASSERT_TRUE(dir.entered());
  write_two_tetrahedra("good.meshb", false);
  write_two_tetrahedra("bad.meshb", true);
  EXPECT_EQ(dravik::detail::unusable_tetrahedra("good.meshb"), 0);
  EXPECT_EQ(dravik::detail::unusable_tetrahedra("bad.meshb"), 1);
  EXPECT_EQ(dravik::detail::unusable_tetrahedra("missing.meshb"), -1);
  const std::string cube = dravik::test::data_path("cube.mesh");
  EXPECT_EQ(dravik::detail::unusable_tetrahedra(cube), 0);
}

TEST(ParallelDriver, APieceNotHoldingWhatItsWriterWroteEndsTheRun) {
  dravik::test::WorkDir dir;
  ASSERT_TRUE(dir.entered());
  write_two_tetrahedra("p.1.meshb", false);
  write_two_tetrahedra("p.2.meshb", false);
  const int list[2] = {1, 2};
  const struct {
    std::map<int, int> written;
    int code;
  } cases[] = {
      {{{1, 2}, {2, 2}}, 0},
      {{{1, 2}, {2, 3}}, DRAVIK_EXIT_INTERNAL},  // another run's piece under the name
      {{{1, 2}}, DRAVIK_EXIT_INTERNAL},          // a piece no writer of this run wrote
  };
  for (const auto& c : cases) {
    int code = -1;
    const std::string err = dravik::test::capture_stderr([&] {
      code = dravik::test::host_jump(
          [&] { dravik::detail::check_pieces_are_ours("p", 2, list, c.written); });
    });
    EXPECT_EQ(code, c.code) << err;
    if (c.code != 0) {
      EXPECT_NE(err.find("PIECE p.2 HOLDS 2 TETRAHEDRA"), std::string::npos) << err;
    }
  }
}

}  // namespace
}  // namespace parallel_driver_test

namespace serial_split_test {
namespace {

using dravik::test::KernelMesh;

struct SplitRecord {
  KernelMesh k;
  std::vector<double> coord, vedge;
  std::vector<int> intmat, coltet, ledge, ledg1;
  DravikMesh m{};

  explicit SplitRecord(KernelMesh mesh) : k(std::move(mesh)) {
    coord = k.coord;
    intmat = k.intmat;
    for (int e = 1; e <= k.nelem; ++e) vedge.push_back(1.0 + (e * 37 % 11) / 10.0);
    coltet.assign(k.nelem, 0);
    const int room = std::max(k.npoin, k.nelem);
    ledge.assign(room, 0);
    ledg1.assign(room, 0);
    m.ndimn = 3;
    m.nnode = 4;
    m.npoin = k.npoin;
    m.nelem = k.nelem;
    m.mpoin = k.npoin;
    m.melem = k.nelem;
    m.medge = room;
    m.coord = reinterpret_cast<kro_double3*>(coord.data());
    m.intmat = reinterpret_cast<kro_int4*>(intmat.data());
    m.vedge = vedge.data();
    m.coltet = coltet.data();
    m.ledge = ledge.data();
    m.ledg1 = ledg1.data();
  }
  ~SplitRecord() { std::free(m.esup2); }
};

// spl_advfr called directly with weights 10.0, its colours mapped through idomn.
std::vector<int> direct_split(const KernelMesh& k, const std::vector<double>& work,
                              const std::vector<int>& idomn) {
  const int nnode = 4, npoi1 = k.npoin + 1, ndimn = 3, niris = 0, io = 6;
  std::vector<int> esup2(npoi1 + 1);
  int nesup = 0;
  fcntsup1(&nnode, &nnode, &k.nelem, &k.npoin, &npoi1, k.intmat.data(), esup2.data(), &nesup);
  std::vector<int> esup1(nesup);
  fielsup1(&nnode, &nnode, &k.nelem, &k.npoin, &npoi1, &nesup, k.intmat.data(), esup1.data(),
           esup2.data(), &nesup);
  std::vector<int> lelem(k.nelem, 0), lpoin(k.npoin), lhelp(1);
  const int mdomn = static_cast<int>(idomn.size());
  int ndomn = mdomn, ndobl = 0, nelbl = 0;
  const std::vector<double> ppdom(mdomn, 10.0);
  dravik::test::capture_stdout([&] {
    spl_advfr(&io, &ndimn, &nnode, &k.nelem, &k.npoin, &k.nelem, &k.npoin, &nesup, &npoi1,
              k.intmat.data(), esup1.data(), esup2.data(), lelem.data(), lpoin.data(),
              lhelp.data(), &mdomn, &ndomn, &ndobl, &nelbl, ppdom.data(), k.coord.data(),
              work.data(), &niris);
  });
  for (int& c : lelem) c = idomn[c - 1];
  return lelem;
}

using SerialSplit = dravik::test::RunFolder;

TEST_F(SerialSplit, ColoursAsTheAdvancingFrontSplitMappedThroughTheDomainNumbers) {
  SplitRecord r(dravik::test::make_cube(4));  // 384 tetrahedra
  std::vector<int> idomn = {7, 3, 9, 4};
  std::string out;
  const int code = dravik::test::host_jump([&] {
    out = dravik::test::capture_stdout(
        [&] { dravik_splitserial(4, idomn.data(), &r.m); });
  });
  ASSERT_EQ(code, 0) << out;
  EXPECT_EQ(r.coltet, direct_split(r.k, r.vedge, idomn));
  EXPECT_EQ(std::set<int>(r.coltet.begin(), r.coltet.end()), std::set<int>({3, 4, 7, 9}));
  EXPECT_EQ(r.m.esup1, nullptr);
  EXPECT_NE(out.find("  end \n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists("subdom.log"));
}

TEST_F(SerialSplit, RefusesWorkListsTooShortAndNoSubDomain) {
  SplitRecord r(dravik::test::make_cube(2));
  std::vector<int> idomn = {1, 2};
  r.m.medge = r.k.npoin - 1;
  EXPECT_EQ(dravik::test::host_jump([&] {
              dravik::test::capture_stderr([&] { dravik_splitserial(2, idomn.data(), &r.m); });
            }),
            5);
  r.m.medge = std::max(r.k.npoin, r.k.nelem);
  EXPECT_EQ(dravik::test::host_jump([&] {
              dravik::test::capture_stderr([&] { dravik_splitserial(0, idomn.data(), &r.m); });
            }),
            15);
}

// A record as read holds the element references in coltet: the split still cuts every element,
// into sub-domains of near-equal work.
TEST_F(SerialSplit, SplitsAMeshAsRead) {
  std::filesystem::copy_file(dravik::test::data_path("part.mesh"), dir_ + "/part.mesh");
  const struct {
    const char* mesh;
    int ndomn;
  } cases[] = {{"cube", 2}, {"cube", 4}, {"part", 3}};
  for (const auto& c : cases) {
    dravik::test::library::Record r({"-in", c.mesh, "-imem", "1"});
    ASSERT_EQ(r.code, 0) << c.mesh;
    DravikMesh& m = r.m;
    ASSERT_GE(m.medge, std::max(m.npoin, m.nelem)) << c.mesh;
    // The work of every element its volume: a share is a share of the domain.
    double total = 0.0;
    for (int e = 0; e < m.nelem; ++e) total += m.vedge[e] = std::abs(m.velem[e]);
    std::vector<int> idomn(c.ndomn);
    std::iota(idomn.begin(), idomn.end(), 11);
    std::string out;
    const int code = dravik::test::host_jump([&] {
      out = dravik::test::capture_stdout([&] { dravik_splitserial(c.ndomn, idomn.data(), &m); });
    });
    ASSERT_EQ(code, 0) << c.mesh << out;
    std::map<int, double> work;
    for (int e = 0; e < m.nelem; ++e) work[m.coltet[e]] += m.vedge[e];
    ASSERT_EQ(work.size(), static_cast<size_t>(c.ndomn)) << c.mesh;
    for (const auto& [d, w] : work) {
      EXPECT_TRUE(d >= 11 && d < 11 + c.ndomn) << c.mesh << " " << d;
      EXPECT_NEAR(w, total / c.ndomn, 0.15 * total / c.ndomn) << c.mesh << " sub-domain " << d;
    }
  }
}

}  // namespace
}  // namespace serial_split_test
