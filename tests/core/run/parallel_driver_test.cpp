// The serial split against the advancing-front split it wraps, on the same mesh and works.
#include "core/run/parallel_driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/domain_split/domain_split.h"
#include "core/kernel/search/adjacency.h"
#include "host_jump.h"
#include "mesh_fixtures.h"
#include "run_folder.h"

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

}  // namespace
