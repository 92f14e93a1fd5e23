// Frontal generation of surface points and their insertion: the direction heap and the
// directions of a vertex, the points proposed over one face of the cube from its border, and
// their insertion into the surface and the volume behind it.
#include "core/kernel/surface/operators/frontal_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/surface/operators/surface_point_insertion.h"
#include "core/kernel/volume/volume_services/point_filter.h"
#include "frontal_stage.h"
#include "in_folder.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::FrontalStage;

// A heap of 7-real entries whose key is the only real that matters here.
struct Heap {
  int mhdir, nhdir = 0;
  std::vector<int> lhdir;
  std::vector<double> rhdir;
  explicit Heap(int m) : mhdir(m), lhdir(m + 1, 0), rhdir(7 * (m + 1), 0.0) {}
  int push(int id, double key) {
    const double r[7] = {key, 0, 0, 0, 0, 0, 0};
    int ierro = -1;
    adhedir(&mhdir, &nhdir, &id, r, lhdir.data(), rhdir.data(), &ierro);
    return ierro;
  }
  int pop() {
    const int top = lhdir[0], one = 1;
    rehdir(&mhdir, &nhdir, &one, lhdir.data(), rhdir.data());
    return top;
  }
};

TEST(DirectionHeap, EqualKeysLaterPushRisesLeftChildWinsOnRemoval) {
  Heap h(8);
  ASSERT_EQ(h.push(1, 1.0), 0);
  ASSERT_EQ(h.push(2, 1.0), 0);
  EXPECT_EQ(h.lhdir[0], 2);  // the later of equals is above its parent
  Heap g(8);
  for (const auto& [id, key] : std::vector<std::pair<int, double>>{{1, 0}, {2, 5}, {3, 5}, {4, 9}})
    ASSERT_EQ(g.push(id, key), 0);
  EXPECT_EQ(g.pop(), 1);
  EXPECT_EQ(g.lhdir[0], 2);  // children 2 and 3 tie: the left one comes up
  EXPECT_EQ(g.pop(), 2);
  EXPECT_EQ(g.pop(), 3);
  EXPECT_EQ(g.pop(), 4);
  EXPECT_EQ(g.nhdir, 0);
}

TEST(DirectionHeap, PopsInKeyOrderAndRefusesWhenFull) {
  std::mt19937 rng(7);
  Heap h(300);
  std::vector<double> keys;
  for (int i = 1; i <= 300; ++i) {
    const double k = static_cast<double>(rng() % 40);  // many ties
    keys.push_back(k);
    ASSERT_EQ(h.push(i, k), 0);
  }
  EXPECT_EQ(h.push(301, -1.0), 1);
  EXPECT_EQ(h.nhdir, 300);
  std::vector<double> popped;
  while (h.nhdir > 0) {
    const int id = h.pop();
    popped.push_back(keys[id - 1]);
  }
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(popped, keys);
}

// The entries adddirlist pushes for a vertex of metric m and normal n (heap of room mhdir).
struct Pushed {
  int ierro, nhdir;
  std::vector<int> lhdir;
  std::vector<double> rhdir;
};
Pushed directions(int icart, const double* m, const double* n, int mhdir) {
  Pushed p{0, 0, std::vector<int>(8, 0), std::vector<double>(56, 0.0)};
  const int ip = 5;
  const double dirpo[3] = {0, 0, 0};
  double mratio[2];
  capture_stdout([&] {
    adddirlist(&icart, &ip, n, m, m, dirpo, &mhdir, &p.nhdir, p.rhdir.data(), p.lhdir.data(),
               mratio, &p.ierro);
  });
  return p;
}

double quad(const double* m, const double* a, const double* b) {
  const double M[3][3] = {{m[0], m[1], m[2]}, {m[1], m[3], m[4]}, {m[2], m[4], m[5]}};
  double s = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += a[i] * M[i][j] * b[j];
  return s;
}

TEST(AddDirList, HexagonalStepsHaveUnitMetricLengthAndCloseTheTriangle) {
  // A sheared anisotropic metric, a tilted normal.
  const double m[6] = {400, 30, 10, 150, -20, 90};
  double n[3] = {0.3, -0.2, 0.9};
  const double nn = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (double& c : n) c /= nn;
  const Pushed hex = directions(0, m, n, 7);
  ASSERT_EQ(hex.ierro, 0);
  ASSERT_EQ(hex.nhdir, 3);
  const Pushed ort = directions(1, m, n, 7);
  ASSERT_EQ(ort.nhdir, 2);
  double s[3][3];
  for (int k = 0; k < 3; ++k) {
    const double* r = &hex.rhdir[7 * k];
    for (int c = 0; c < 3; ++c) s[k][c] = r[0] * r[1 + c];
    EXPECT_NEAR(quad(m, s[k], s[k]), 1.0, 1e-12) << k;
    EXPECT_NEAR(s[k][0] * n[0] + s[k][1] * n[1] + s[k][2] * n[2], 0.0, 1e-12);
    EXPECT_EQ(r[4], n[0]);
  }
  // Whatever their heap places, the two diagonals add up to the main step and differ by a
  // step M-orthogonal to it: 0.5 h1 w1 +- 0.866 h2 w2.
  int main = -1;
  for (int k = 0; k < 3 && main < 0; ++k) {
    const int a = (k + 1) % 3, b = (k + 2) % 3;
    bool sum = true;
    for (int c = 0; c < 3; ++c) sum = sum && std::fabs(s[a][c] + s[b][c] - s[k][c]) < 1e-12;
    if (sum) main = k;
  }
  ASSERT_GE(main, 0);
  const int a = (main + 1) % 3, b = (main + 2) % 3;
  double diff[3];
  for (int c = 0; c < 3; ++c) diff[c] = s[a][c] - s[b][c];
  EXPECT_NEAR(quad(m, diff, s[main]), 0.0, 1e-12);
  EXPECT_NEAR(quad(m, diff, diff), 4 * 0.75, 1e-12);
}

TEST(AddDirList, FirstDirectionBySizeWithFivePercentTolerance) {
  // Diagonal metrics in the plane z = 0: (lambda_x, lambda_y) -> the first direction's axis and
  // size. Sizes within 5 % keep the smaller eigenvalue's direction first.
  struct Case {
    double lx, ly;
    int axis;
    double h;
  };
  const Case cases[] = {{100, 104, 0, 0.1},
                        {104, 100, 1, 0.1},
                        {100, 400, 1, 0.05},
                        {400, 100, 0, 0.05},
                        {100, 100 * 1.1025 - 1e-9, 0, 0.1}};
  const double n[3] = {0, 0, 1};
  for (const Case& c : cases) {
    const double m[6] = {c.lx, 0, 0, c.ly, 0, 1};
    const Pushed one = directions(1, m, n, 1);  // room for the first push only
    EXPECT_EQ(one.ierro, 1);
    ASSERT_EQ(one.nhdir, 1);
    EXPECT_NEAR(std::fabs(one.rhdir[1 + c.axis]), 1.0, 1e-12) << c.lx << " " << c.ly;
    EXPECT_NEAR(one.rhdir[0], c.h, 1e-12);
  }
  const double degenerate[3] = {0, 0, 1e-4}, m[6] = {1, 0, 0, 1, 0, 1};
  const Pushed none = directions(0, m, degenerate, 7);
  EXPECT_EQ(none.ierro, 1);
  EXPECT_EQ(none.nhdir, 0);
}

TEST(FrontalGeneration, PointsOnTheFaceAtUnitLengthFromTheirGermsAndApart) {
  FrontalStage s;
  const std::string out = s.generate(true);
  const int npoi0 = s.npoi0, npoin = s.m().npoin;
  ASSERT_EQ(s.imem, 0);
  ASSERT_GT(npoin - npoi0, 20) << out;
  EXPECT_NE(out.find(" number of created points "), std::string::npos);
  const double h = 0.1;
  std::vector<int> cloud(s.front);
  for (int ip = npoi0 + 1; ip <= npoin; ++ip) {
    const double* x = s.m().xyz(ip);
    EXPECT_NEAR(s.plane_distance(x), 0.0, 1e-12) << ip;
    const int g = s.lgerm[ip - 1];
    ASSERT_TRUE(g >= 1 && g < ip) << ip;
    const double* y = s.m().xyz(g);
    const double len = std::hypot(x[0] - y[0], x[1] - y[1], x[2] - y[2]) / h;
    EXPECT_GE(len, 0.9 - 1e-12) << ip;
    EXPECT_LE(len, 1.1 + 1e-12) << ip;
    for (int q : cloud) {
      const double* z = s.m().xyz(q);
      EXPECT_GT(std::hypot(x[0] - z[0], x[1] - z[1], x[2] - z[2]) / h, 0.71) << ip << " " << q;
    }
    cloud.push_back(ip);
    EXPECT_EQ(s.conpo[ip - 1], s.conpo[g - 1] + 1);
    EXPECT_EQ(s.lorder[ip - npoi0 - 1], ip);
    EXPECT_EQ(s.qorder[ip - npoi0 - 1], s.conpo[ip - 1]);
    EXPECT_EQ(s.con(4, ip), 2);
    EXPECT_EQ(s.con(5, ip), s.isurf);
  }
  // One link per filter test and one per creation.
  EXPECT_GE(s.negra, 2 * (npoin - npoi0));
}

TEST(FrontalGeneration, WithoutGermLinksTheSamePointsAndRecords) {
  FrontalStage a, b;
  a.generate(true);
  b.generate(false);
  ASSERT_EQ(a.m().npoin, b.m().npoin);
  EXPECT_EQ(a.m().coord, b.m().coord);
  EXPECT_EQ(a.c().d.bconi, b.c().d.bconi);
  EXPECT_EQ(a.c().bconr, b.c().bconr);
  EXPECT_EQ(a.lorder, b.lorder);
  EXPECT_EQ(a.qorder, b.qorder);
  EXPECT_EQ(a.conpo, b.conpo);
  EXPECT_EQ(b.negra, -5);  // the caller's record is not touched
  EXPECT_TRUE(std::all_of(b.inpoed.begin(), b.inpoed.end(), [](int v) { return v == -7; }));
}

TEST(FrontalGeneration, GermLinksStopAtTheirRoom) {
  FrontalStage s;
  s.medg2 = 5;
  s.generate(true);
  EXPECT_GT(s.m().npoin, s.npoi0);
  EXPECT_EQ(s.negra, 5);
  for (std::size_t i = 4 * 5; i < s.inpoed.size(); ++i) ASSERT_EQ(s.inpoed[i], -7) << i;
}

TEST(FrontalGeneration, EmptyFrontCreatesNothing) {
  FrontalStage s;
  s.front.clear();
  const std::string out = s.generate(true);
  EXPECT_EQ(s.m().npoin, s.npoi0);
  EXPECT_NE(out.find(" npfro            0"), std::string::npos) << out;
  EXPECT_EQ(out.find(" number of created points "), std::string::npos) << out;
}

TEST(FrontalGeneration, StopsAtTheVertexRoomKeepingWhatItMade) {
  FrontalStage s;
  s.room = 7;
  const std::string out = s.generate(true);
  EXPECT_EQ(s.imem, 1);
  EXPECT_EQ(s.m().npoin, s.npoi0 + 7);
  EXPECT_NE(out.find("  ## ERROR : NO ENOUGH MEMORY AVAILABLE "), std::string::npos);
  for (int ip = s.npoi0 + 1; ip <= s.m().npoin; ++ip) EXPECT_EQ(s.con(1, ip), ip);
}

}  // namespace

namespace {

using dravik::test::InFolder;

// The count printed before tag on the line that ends with it; -1 when there is none.
int count_before(const std::string& out, const std::string& tag) {
  const std::size_t at = out.rfind(tag + "\n");
  if (at == std::string::npos) return -1;
  const std::size_t start = out.rfind('\n', at);
  return std::stoi(out.substr(start == std::string::npos ? 0 : start + 1, at));
}

bool exists(const char* name) {
  std::FILE* f = std::fopen(name, "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

TEST(SurfacePointInsertion, InsertsTheGeneratedPointsIntoAValidMesh) {
  FrontalStage s;
  s.generate(true);
  const int npoi0 = s.npoi0, npoin = s.m().npoin;
  // One candidate whose germ chain ends at once: a vertex off the face without base or germ.
  int lost = 0;
  for (int ip = 1; ip <= npoi0 && lost == 0; ++ip)
    if (s.st.base[ip - 1] == 0 && s.lgerm[ip - 1] == 0) lost = ip;
  ASSERT_GT(lost, 0);
  s.lgerm[npoin - 1] = lost;
  const std::string dir = dravik::test::temp_dir();
  std::string out;
  {
    InFolder in(dir);
    out = s.insert(1);
    EXPECT_FALSE(exists("surf-insert.meshb"));
    EXPECT_FALSE(exists("surf-insert.solb"));
  }
  EXPECT_GT(s.nins, 0) << out;
  EXPECT_EQ(s.nop, s.nins);
  EXPECT_EQ(s.icomp, 0);
  EXPECT_EQ(s.imem, 0);
  int inserted = 0, filtered = 0, rejected = 0;
  for (int ip = npoi0 + 1; ip <= npoin; ++ip) {
    const int b = s.st.base[ip - 1];
    if (b > 0) {
      ++inserted;
      EXPECT_EQ(s.c().colpoi[ip - 1], 1);
      ASSERT_GT(s.m().face(1, b), 0) << ip;
      bool holds = false;
      for (int j = 1; j <= 3; ++j) holds = holds || s.m().face(j, b) == ip;
      EXPECT_TRUE(holds) << ip;
    }
    filtered += b < 0;
    rejected += b == 0;
  }
  EXPECT_EQ(s.st.base[npoin - 1], 0);
  EXPECT_NE(out.find(" invalid curent germ ! => reject "), std::string::npos);
  EXPECT_EQ(inserted, s.nins);
  EXPECT_EQ(rejected, s.nrej);
  EXPECT_EQ(inserted + filtered + rejected, npoin - npoi0);
  EXPECT_EQ(count_before(out, " filtered "), filtered) << out;
  EXPECT_EQ(count_before(out, " rejected "), rejected);
  EXPECT_EQ(s.st.check(1.0), "");
}

TEST(SurfacePointInsertion, OutOfFaceRoomRetriesOnceThenStops) {
  FrontalStage s;
  s.generate(true);
  const int nface = s.m().nface;
  const std::string out = s.insert(0, nface + 2);
  EXPECT_EQ(s.imem, 1);
  EXPECT_EQ(s.icomp, 0);
  EXPECT_EQ(s.nins, 0);
  EXPECT_EQ(s.m().nface, nface);
  EXPECT_EQ(s.st.check(1.0), "");
}

TEST(SurfacePointInsertion, TheFreedFaceListStaysWithinItsRoom) {
  FrontalStage s;
  s.generate(true);
  const int mface = s.c().mface;
  s.nfree0 = mface - 1;  // a list handed over nearly full (entries without faces)
  int code = -1;
  capture_stdout([&] { code = dravik::catch_exit([&] { s.insert(0, mface); }); });
  EXPECT_EQ(code, 0);
  EXPECT_GT(s.nins, 0);
  EXPECT_LE(s.nfree, mface);
  for (int i = mface; i < mface + 64; ++i) ASSERT_EQ(s.lfree[i], -9) << i;
  EXPECT_EQ(s.st.check(1.0), "");
}

// inssrfpoin0 on candidates 1..n without mesh: lpoib and the kinds decide alone.
std::string insert_bare(int n, const std::vector<int>& lpoib, const std::vector<int>& kinds,
                        int* nrej) {
  std::vector<int> iopt(600, 0), lorder(n + 1), base(n + 1, 0), inser(1100, 0), lgerm(n + 1, 0);
  std::vector<int> bconi(6 * (kinds.size() + 1), 0), lp(lpoib);
  lp.resize(n + 1, 0);
  for (std::size_t i = 0; i < kinds.size(); ++i) bconi[6 * i + 3] = kinds[i];
  std::vector<double> dopt(600, 0.0), reals(64, 0.0);
  for (int i = 0; i < n; ++i) lorder[i] = i + 1;
  std::vector<int> ints(64, 0);
  int nopt = 600, niopt = 500, ndimn = 3, nnode = 4, nconi = 6, nconr = 5, mpoin = n + 1;
  int zero = 0, mface = 10, npoi0 = 0, npoin = n, merror = 1100, nfree = 0, nefro = 0, isurf = 1;
  int icrit = 0, nins = -1, nop = -1, icomp = -1, imem = 0, iback = 0, memspa[8] = {};
  double htar2 = -1;
  int64_t izor = 0;
  int* I = ints.data();
  double* R = reals.data();
  return capture_stdout([&] {
    inssrfpoin0(&nopt, iopt.data(), dopt.data(), &izor, &niopt, I, R, &ndimn, &nnode, &nconi,
                &nconr, &mpoin, &zero, &mface, &mpoin, &npoi0, &npoin, &zero, &zero, &zero, &zero,
                R, I, I, I, I, I, bconi.data(), R, lp.data(), base.data(), I, I, I, I, I, R, R, R,
                R, R, R, R, &zero, I, &isurf, &icrit, &htar2, &zero, I, I, lgerm.data(),
                lorder.data(), &zero, I, &nefro, I, &nfree, I, &iback, &zero, &zero, &zero, &zero,
                R, I, I, R, R, I, I, I, I, I, I, R, &zero, I, I, &zero, &zero, &zero, &zero, R, I,
                I, I, R, I, I, I, I, R, &zero, I, I, I, I, &zero, &zero, I, I, &nins, &nop, nrej,
                &merror, inser.data(), memspa, &icomp, &imem);
    EXPECT_EQ(nins, 0);
    EXPECT_EQ(icomp, 0);
    EXPECT_EQ(icrit, 1);
  });
}

TEST(SurfacePointInsertion, StridedPassesOverTheVisitingOrder) {
  int nrej = -1;
  const std::string out = insert_bare(2000, {}, {}, &nrej);
  std::vector<int> visited;
  const std::string tag = "  ## invalid lpoib for ipins ";
  for (std::size_t at = out.find(tag); at != std::string::npos; at = out.find(tag, at + 1))
    visited.push_back(static_cast<int>(std::strtol(out.c_str() + at + tag.size(), nullptr, 10)));
  std::vector<int> want;
  for (const int s : {73, 37, 13, 7, 2, 1})
    for (int k = 1; k <= 2000; k += s) want.push_back(k);
  EXPECT_EQ(visited, want);
  EXPECT_EQ(visited[27], 1972);
  EXPECT_EQ(nrej, 2000);
}

TEST(SurfacePointInsertion, LinePointRefusedInEveryPassAndEmptyBatchCountsZero) {
  int nrej = -1;
  const std::string out = insert_bare(3, {0, 0, 0, 0}, {}, &nrej);
  std::string line = insert_bare(3, {1}, {1}, &nrej);
  int refusals = 0;
  const std::string tag = "  ## trying a insert line/corner points \n";
  for (std::size_t at = line.find(tag); at != std::string::npos; at = line.find(tag, at + 1))
    ++refusals;
  EXPECT_EQ(refusals, 6) << line;
  EXPECT_EQ(nrej, 3);
  EXPECT_EQ(count_before(line, " rejected "), 3);
  const std::string dir = dravik::test::temp_dir();
  InFolder in(dir);
  const std::string empty = insert_bare(0, {}, {}, &nrej);
  std::string want;
  for (int p = 0; p < 6; ++p) want += " nrej            0\n nins            0\n";
  EXPECT_EQ(empty.rfind(want, 0), 0u) << empty;
  EXPECT_EQ(count_before(empty, " filtered "), 0);
  EXPECT_EQ(count_before(empty, " rejected "), 0);
  EXPECT_EQ(count_before(empty, " steiner point(s) inserted "), 0);
  EXPECT_EQ(nrej, 0);
  EXPECT_FALSE(exists("surf-insert.meshb"));
}

}  // namespace

namespace {

TEST(PendingPointInsertion, InsertsThePointsIntoAValidMeshAndCountsOnlyCodedFailures) {
  FrontalStage s;
  s.generate(true);
  const int npoi0 = s.npoi0, npoin = s.m().npoin;
  int lost = 0;
  for (int ip = 1; ip <= npoi0 && lost == 0; ++ip)
    if (s.st.base[ip - 1] == 0 && s.lgerm[ip - 1] == 0) lost = ip;
  s.lgerm[npoin - 1] = lost;
  // A point without germ and no face found before it: its localisation has no start.
  s.lgerm[npoi0] = 0;
  const std::string out = s.insert_pending();
  EXPECT_GT(s.nins, 0);
  EXPECT_EQ(s.nop, s.nins);
  EXPECT_EQ(s.imem, 0);
  EXPECT_EQ(s.icomp, 0);
  EXPECT_NE(out.find(" invalid curent germ ! => reject "), std::string::npos);
  int inserted = 0, rejected = 0;
  for (int ip = npoi0 + 1; ip <= npoin; ++ip) {
    inserted += s.st.base[ip - 1] > 0;
    rejected += s.st.base[ip - 1] == 0;
  }
  EXPECT_EQ(inserted, s.nins);
  EXPECT_EQ(rejected, s.nrej);
  EXPECT_EQ(count_before(out, " rejected "), rejected);
  EXPECT_EQ(s.inser[0], -9);  // inser(0)
  EXPECT_EQ(s.st.check(1.0), "");
}

TEST(PendingPointInsertion, OutOfFaceRoomSweepsOnceMoreThenStops) {
  FrontalStage s;
  s.generate(true);
  const int nface = s.m().nface;
  s.insert_pending(nface + 2);
  EXPECT_EQ(s.imem, 1);
  EXPECT_EQ(s.icomp, 0);
  EXPECT_EQ(s.nins, 0);
  EXPECT_EQ(s.st.check(1.0), "");
}

}  // namespace

namespace {

// The entries adddirlist_varsel pushes (8 reals each), in their heap places.
std::vector<std::array<double, 8>> varsel(int icart, const double* m, const double* n,
                                          const double* pridir, int opt, double hger) {
  int mhdir = 8, nhdir = 0, ierro = -1;
  std::vector<int> lhdir(8, 0);
  std::vector<double> rhdir(64, 0.0);
  std::vector<std::array<double, 8>> out;
  const double dirpo[3] = {0, 0, 0};
  double mratio[2];
  capture_stdout([&] {
    adddirlist_varsel(&icart, &mhdir, n, m, m, dirpo, &mhdir, &nhdir, rhdir.data(), lhdir.data(),
                      mratio, &ierro, &hger, pridir, &opt);
  });
  EXPECT_EQ(ierro, 0);
  for (int k = 0; k < nhdir; ++k) {
    std::array<double, 8> e;
    std::copy(&rhdir[8 * k], &rhdir[8 * k] + 8, e.begin());
    out.push_back(e);
  }
  return out;
}

TEST(AddDirListVarsel, PostponedDirectionsComeAfterEveryAlignedOne) {
  const double m[6] = {400, 0, 0, 100, 0, 1}, n[3] = {0, 0, 1}, x[3] = {1, 0, 0};
  for (const int icart : {0, 1}) {
    const auto plain = varsel(icart, m, n, x, 0, 0);
    const auto later = varsel(icart, m, n, x, 1, 0);
    ASSERT_EQ(plain.size(), later.size());
    for (std::size_t k = 0; k < later.size(); ++k) {
      const double* d = &later[k][1];
      const double c2 = d[0] * d[0] / (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      EXPECT_EQ(plain[k][0], plain[k][7]);  // option 0: the key is the step
      EXPECT_EQ(later[k][0], later[k][7] + (c2 <= 0.99 ? 100000 : 0)) << k;
    }
    // Every postponed key lies above every aligned one.
    double aligned = 0, postponed = 1e300;
    for (const auto& e : later) {
      if (e[0] >= 100000)
        postponed = std::min(postponed, e[0]);
      else
        aligned = std::max(aligned, e[0]);
    }
    EXPECT_LT(aligned, postponed);
  }
}

TEST(AddDirListVarsel, PrincipalDirectionFirstWithHexagonalKeys) {
  const double m[6] = {400, 0, 0, 100, 0, 1}, n[3] = {0, 0, 1}, pridir[3] = {0, 1, 0};
  const double hger = 0.3;
  const auto e = varsel(0, m, n, pridir, 2, hger);
  ASSERT_EQ(e.size(), 3u);
  // Along pridir (y) the size is 1/sqrt(100); across it 1/sqrt(400).
  const double h = 0.1, hort = 0.05;
  const double len = std::sqrt(0.25 * h * h + 0.75 * hort * hort);
  std::vector<double> keys, want = {h + hger, 2 * (len + hger), 2 * (len + hger)};
  for (const auto& x : e) keys.push_back(x[0]);
  std::sort(keys.begin(), keys.end());
  std::sort(want.begin(), want.end());
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(keys[k], want[k], 1e-12);
  EXPECT_NEAR(e[0][0], h + hger, 1e-12);  // the first push, at the top
  EXPECT_EQ(e[0][2], 1.0);
}

TEST(FrontalGenerationVarsel, OnlyTheFirstRingWithoutFilesOrPause) {
  FrontalStage s;
  const std::string dir = dravik::test::temp_dir();
  std::string out;
  {
    InFolder in(dir);
    out = s.generate_varsel(0);
    EXPECT_FALSE(exists("point_fr0.meshb"));
    EXPECT_FALSE(exists("point_fr.meshb"));
    EXPECT_FALSE(exists("point_fr.solb"));
  }
  EXPECT_EQ(s.imem, 0);
  ASSERT_GT(s.m().npoin, s.npoi0);
  for (int ip = s.npoi0 + 1; ip <= s.m().npoin; ++ip) {
    EXPECT_LE(s.lgerm[ip - 1], s.npoi0) << ip;  // a created vertex proposes nothing
    EXPECT_NEAR(s.plane_distance(s.m().xyz(ip)), 0.0, 1e-12);
  }
  EXPECT_NE(out.find(" points  created "), std::string::npos);
  EXPECT_NE(out.find(" number of test "), std::string::npos);
}

}  // namespace
