// The triangles of listed face-octree octants: each once across octants and continuation
// rows, of one reference or, below 1, of every reference; a full list stops with ierro.
#include "core/kernel/services/mesh_walks/boundary_germs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "capture.h"

namespace {

constexpr int kNfoci = 25;

// Octant 1: a full leaf (22 triangles 1..22) continued in octant 2 (triangles 23..25);
// octant 3: triangles 5, 24 and 30 again. Triangle t has reference 1 + t % 3.
struct Octants {
  std::vector<int> locta = std::vector<int>(kNfoci * 3, 0);
  std::vector<int> lfasu, fmark;
  int mark = 0, nface = 30;
  Octants() {
    auto at = [&](int j, int o) -> int& { return locta[kNfoci * (o - 1) + j - 1]; };
    for (int j = 1; j <= 22; ++j) at(j, 1) = j;
    at(kNfoci, 1) = -2;
    for (int j = 1; j <= 3; ++j) at(j, 2) = 22 + j;
    at(kNfoci, 2) = 3;
    at(1, 3) = 5, at(2, 3) = 24, at(3, 3) = 30;
    at(kNfoci, 3) = 3;
    for (int t = 1; t <= nface; ++t) lfasu.push_back(1 + t % 3);
    fmark.assign(nface, 0);
  }
  std::vector<int> list(int isurf, int mclof, int& ierro, std::string* out = nullptr) {
    const int ndimn = 3, npoci = kNfoci, nocta = 3, ncloo = 2, lcloo[2] = {1, 3};
    const double box[3] = {0, 0, 0};
    std::vector<int> lclof(mclof + 1, 0);
    int nclof = -1;
    const std::string o = dravik::test::capture_stdout([&] {
      transfaocisurf(&ndimn, &npoci, &isurf, &nface, &nface, nullptr, nullptr, lfasu.data(), &mark,
                     fmark.data(), box, box, &mclof, &nclof, &nocta, &ncloo, lclof.data(),
                     locta.data(), lcloo, &ierro);
    });
    if (out) *out = o;
    lclof.resize(nclof);
    return lclof;
  }
};

TEST(TransFaOcISurf, ListsEachTriangleOnceOfTheReferenceAskedFor) {
  Octants o;
  int ierro = -1;
  std::vector<int> all = o.list(0, 100, ierro);
  EXPECT_EQ(ierro, 0);
  std::vector<int> expected;
  for (int t = 1; t <= 25; ++t) expected.push_back(t);
  expected.push_back(30);
  EXPECT_EQ(all, expected);
  for (int ref = 1; ref <= 3; ++ref) {
    std::vector<int> one = o.list(ref, 100, ierro);
    std::vector<int> want;
    for (int t : expected)
      if (1 + t % 3 == ref) want.push_back(t);
    EXPECT_EQ(one, want) << "reference " << ref;
  }
}

TEST(TransFaOcISurf, FullListStopsWithIerro) {
  Octants o;
  int ierro = 0;
  std::string out;
  const std::vector<int> some = o.list(0, 10, ierro, &out);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(some.size(), 10u);
  EXPECT_NE(out.find("  ## error: not enough space to tore surface ! increase mclof "),
            std::string::npos);
}

}  // namespace
