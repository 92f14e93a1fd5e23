// The Euclidean scores of the swaps: known values, non-positive volumes, the early rejection of
// the candidate form, the frames, the chunks, the rounding line and the fatal record.
#include "core/kernel/volume/swap/candidate_quality.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/base/common/kernel_state.h"
#include "host_jump.h"

namespace dravik::test {
namespace {

// The regular tetrahedron of edge a, positive, then the corner tetrahedron.
std::vector<double> regular(double a) {
  const double h = a * std::sqrt(2.0 / 3.0);
  return {0, 0, 0, a, 0, 0, a / 2, a * std::sqrt(3.0) / 2, 0, a / 2, a * std::sqrt(3.0) / 6, h};
}
const std::vector<double> kCorner = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};

struct Scores {
  double vol, dmin, dmax, aspect, circ, small;
};

Scores score(const std::vector<double>& coord, int nungg = 1, const double* unggp = nullptr) {
  const int ndimn = 3, nnode = 4, npoin = 4, one = 1, idiag = 0, i1 = 1, i2 = 2;
  const int tet[4] = {1, 2, 3, 4};
  const double quamx = 1e30;
  Scores s{};
  double v = 0;
  isoqmmelel(&ndimn, &nnode, &nungg, &npoin, &one, &one, tet, &idiag, coord.data(), unggp, &quamx,
             &i1, &s.vol, &s.dmin);
  isoqmmelel(&ndimn, &nnode, &nungg, &npoin, &one, &one, tet, &idiag, coord.data(), unggp, &quamx,
             &i2, &v, &s.dmax);
  isoquaelel(&ndimn, &nnode, &nungg, &npoin, &one, &one, tet, &idiag, coord.data(), unggp, &quamx,
             &v, &s.aspect);
  isoqccelel(&ndimn, &nnode, &nungg, &npoin, &one, &one, tet, &idiag, coord.data(), unggp, &quamx,
             &v, &s.circ);
  return s;
}

TEST(CandidateQuality, RegularAndCornerValues) {
  for (double a : {1.0, 3.7, 0.01}) {
    SCOPED_TRACE(a);
    const std::vector<double> c = regular(a);
    const Scores s = score(c);
    EXPECT_NEAR(s.vol, a * a * a / std::sqrt(2.0), 1e-12 * a * a * a);
    EXPECT_NEAR(s.dmin, 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(s.dmax, -1.0 / 3.0, 1e-12);
    EXPECT_NEAR(s.aspect, 2.0 * std::sqrt(6.0), 1e-10);
    EXPECT_NEAR(s.circ, -1.0 / (2.0 * std::sqrt(6.0)), 1e-10);
    // The small-element measure with b = the edge (component 10 of a 10-component record).
    std::vector<double> rec(10 * 4, 0.0);
    for (int p = 0; p < 4; ++p) rec[10 * p + 9] = a;
    const int ndimn = 3, nnode = 4, nungg = 10, npoin = 4, nelem = 1;
    const int tet[4] = {1, 2, 3, 4};
    double vol = 0, sz = 0;
    lremrksmal(&ndimn, &nnode, &nungg, &npoin, &nelem, tet, c.data(), rec.data(), &vol, &sz);
    EXPECT_NEAR(sz, 1.0 / std::sqrt(2.0), 1e-12);
  }
  EXPECT_NEAR(score(kCorner).circ, 0.2357, 1e-4);
  // A 6-component metric record is no stretching record: the physical frame.
  const std::vector<double> metric(24, 5.0);
  const Scores m = score(kCorner, 6, metric.data());
  const Scores p = score(kCorner);
  EXPECT_EQ(m.aspect, p.aspect);
  EXPECT_EQ(m.dmin, p.dmin);
}

TEST(CandidateQuality, NonPositiveVolumes) {
  std::vector<double> flat = regular(1.0);
  std::swap(flat[6], flat[9]);  // vertices 3 and 4 exchange x: inverted
  std::swap(flat[7], flat[10]);
  std::swap(flat[8], flat[11]);
  const int ndimn = 3, nnode = 4, nungg = 1, npoin = 4, one = 1, idiag = 0, i1 = 1;
  const int tet[4] = {1, 2, 3, 4};
  for (double quamx : {2.5, -0.4}) {
    double v = 0, q = 0;
    isoqmmelel(&ndimn, &nnode, &nungg, &npoin, &one, &one, tet, &idiag, flat.data(), nullptr,
               &quamx, &i1, &v, &q);
    EXPECT_LT(v, 0.0);
    EXPECT_EQ(q, 2 * quamx);
    isoquaelel(&ndimn, &nnode, &nungg, &npoin, &one, &one, tet, &idiag, flat.data(), nullptr,
               &quamx, &v, &q);
    EXPECT_EQ(q, 2 * quamx);
    isoqccelel(&ndimn, &nnode, &nungg, &npoin, &one, &one, tet, &idiag, flat.data(), nullptr,
               &quamx, &v, &q);
    EXPECT_EQ(q, 2 * quamx);
  }
  double v = 0, q = 0;
  isoquaelet(&ndimn, &nnode, &nungg, &npoin, &one, tet, flat.data(), nullptr, &v, &q);
  EXPECT_LT(v, 0.0);
  EXPECT_EQ(q, 1e16);
  isoqccelet(&ndimn, &nnode, &nungg, &npoin, &one, tet, flat.data(), nullptr, &v, &q);
  EXPECT_EQ(q, 1e16);
  isoqmmelet(&ndimn, &nnode, &nungg, &npoin, &one, &i1, tet, flat.data(), nullptr, &v, &q);
  EXPECT_EQ(q, 1e16);
  std::vector<double> rec(40, 1.0);
  const int ten = 10;
  lremrksmal(&ndimn, &nnode, &ten, &npoin, &one, tet, flat.data(), rec.data(), &v, &q);
  EXPECT_EQ(q, 1e-12);
}

// Candidates of three tetrahedra: the first of candidate 1 is poor, so its later entries get
// 2 quamx and keep their volume entries; candidate 2 is scored in full.
TEST(CandidateQuality, EarlyRejection) {
  std::vector<double> coord = regular(1.0);
  coord.insert(coord.end(), {0.5, 0.3, 0.02});  // vertex 5 close to face (1,2,3)
  const int ndimn = 3, nnode = 4, nungg = 1, npoin = 5, nelem = 6, ngrou = 3, idiag = 0;
  const int tets[24] = {1, 2, 3, 5, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4};
  const double quamx = 10.0;
  std::vector<double> v(6, -7.0), q(6, 0.0);
  isoquaelel(&ndimn, &nnode, &nungg, &npoin, &nelem, &ngrou, tets, &idiag, coord.data(), nullptr,
             &quamx, v.data(), q.data());
  EXPECT_GT(q[0], quamx);
  EXPECT_EQ(q[1], 2 * quamx);
  EXPECT_EQ(q[2], 2 * quamx);
  EXPECT_EQ(v[1], -7.0);
  EXPECT_EQ(v[2], -7.0);
  for (int k = 3; k < 6; ++k) EXPECT_NEAR(q[k], 2 * std::sqrt(6.0), 1e-10);
}

// A stretching record (13 components): a largest factor of 1.05 keeps the physical frame, 1.2
// measures in the stretched one.
TEST(CandidateQuality, StretchedFrame) {
  const std::vector<double> c = regular(1.0);
  auto record = [](double r1) {
    std::vector<double> u(13 * 4, 0.0);
    for (int p = 0; p < 4; ++p) {
      double* x = &u[13 * p];
      x[0] = 1;    // s1 = x
      x[4] = 1;    // s2 = y
      x[9] = 1;    // h
      x[10] = r1;  // r1
      x[11] = 1;   // r2
    }
    return u;
  };
  const Scores phys = score(c);
  const std::vector<double> near = record(1.05), far = record(1.2);
  EXPECT_EQ(score(c, 13, near.data()).aspect, phys.aspect);
  const Scores st = score(c, 13, far.data());
  EXPECT_NE(st.aspect, phys.aspect);
  EXPECT_NEAR(st.vol, phys.vol / 1.2, 1e-12);
  // The circumcentre measure ignores the record.
  EXPECT_EQ(st.circ, phys.circ);
  // The element record is orthonormal and right-handed.
  double ustre[13];
  const int nnode = 4, nungg = 13, npoin = 4, tet[4] = {1, 2, 3, 4};
  locelstr(&nnode, &nungg, &npoin, tet, far.data(), ustre);
  EXPECT_NEAR(ustre[0], 1, 1e-12);
  EXPECT_NEAR(ustre[4], 1, 1e-12);
  EXPECT_NEAR(ustre[8], 1, 1e-12);
  EXPECT_NEAR(ustre[10], 1.2, 1e-12);
}

TEST(CandidateQuality, DegenerateStretchingRecordEndsTheRun) {
  const std::vector<double> c = regular(1.0);
  std::vector<double> u(13 * 4, 0.0);
  for (int p = 0; p < 4; ++p) u[13 * p + 10] = 2.0;  // stretched, but h = 0
  int code = 0;
  const std::string out =
      capture_stdout([&] { code = host_jump([&] { score(c, 13, u.data()); }); });
  EXPECT_EQ(code, 4);
  EXPECT_EQ(out.rfind(" error in isoquaelel after locelstr:\n    ie= ", 0), 0u) << out;
  EXPECT_NE(out.find(" ==> stopped"), std::string::npos);
}

TEST(CandidateQuality, ChunksCoverTheElements) {
  const std::vector<double> c = regular(1.0);
  const int ndimn = 3, nnode = 4, nungg = 1, npoin = 4, nelem = 10;
  std::vector<int> tets;
  for (int k = 0; k < nelem; ++k) tets.insert(tets.end(), {1, 2, 3, 4});
  tets[4 * 6] = 0;  // a deleted element is left alone
  const int saved = mpp_info.nprol;
  mpp_info.nprol = 3;
  std::vector<double> v(nelem, -1.0), q(nelem, -1.0);
  isoquaelet(&ndimn, &nnode, &nungg, &npoin, &nelem, tets.data(), c.data(), nullptr, v.data(),
             q.data());
  mpp_info.nprol = saved;
  for (int k = 0; k < nelem; ++k) {
    if (k == 6) {
      EXPECT_EQ(q[k], -1.0);
      continue;
    }
    EXPECT_NEAR(q[k], 2 * std::sqrt(6.0), 1e-10) << k;
  }
}

TEST(CandidateQuality, UncertainVolumeLineAndFlags) {
  // Vertex 4 a hair off the plane of the others: positive, but within the rounding bound.
  const std::vector<double> c = {0, 0, 0, 1, 1, 1, 1, 2, 3, 2, 3, 4 + 2e-14};
  const int ndimn = 3, nnode = 4, nungg = 1, npoin = 4, one = 1, tet[4] = {1, 2, 3, 4};
  const double quamx = 1e30;
  double v = 0, q = 0;
  for (int idiag : {0, 1}) {
    const std::string out = capture_stdout([&] {
      isoquaelel(&ndimn, &nnode, &nungg, &npoin, &one, &one, tet, &idiag, c.data(), nullptr, &quamx,
                 &v, &q);
    });
    EXPECT_EQ(out, idiag == 1 ? " isoquaelel: non-unique volume for some elements !\n" : "");
  }
  int iroff = -1;
  const double none = -1.0;
  isoquavol(&ndimn, &nnode, &npoin, &one, &one, tet, &one, c.data(), &v, &iroff, &none);
  EXPECT_EQ(iroff, 1);
  const std::vector<double> r = regular(1.0);
  const double h2 = 2.0 / 3.0;  // the regular tetrahedron's squared height
  for (double target : {0.5 * h2, 2.0 * h2}) {
    isoquavol(&ndimn, &nnode, &npoin, &one, &one, tet, &one, r.data(), &v, &iroff, &target);
    EXPECT_EQ(iroff, target > h2 ? 2 : 0);
  }
}

}  // namespace
}  // namespace dravik::test
