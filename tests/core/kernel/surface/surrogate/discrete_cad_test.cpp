// The discrete CAD rebuilt from face references, checked against a brute-force reading of the
// references around each point and against the files read back.
#include "core/kernel/surface/surrogate/discrete_cad.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "host_jump.h"
#include "in_folder.h"
#include "mesh_fixtures.h"
#include "mesh_readback.h"

namespace dravik::test {
namespace {

int count_of(const std::string& out, const std::string& text) {
  int n = 0;
  for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
  return n;
}

struct Dcad {
  KernelMesh m;
  std::vector<int> pmark, fmark, tmark{0};
  int mark = 0;
  // Outputs.
  int nboun = -1, nline = -1, nlin2 = -1, nsur1 = -1, nsur2 = -1, ierro = -1, code = 0;
  int mboun, mline, medge = 50;
  std::vector<int> lpoib, bconi, dlin1, dlin2, dsur1, dsur2, inpoed;
  std::string out;

  explicit Dcad(const char* file) {
    EXPECT_EQ(read_mesh(data_path(file), m), "");
    m.fsufa.assign(4 * m.nface, 0);
    brute_face_links(m);
    pmark.assign(m.npoin, 0);
    fmark.assign(m.nface, 0);
    mboun = m.npoin;
    mline = 100;
  }

  // dsur2 gets four guard entries past mline, set to -7.
  void run(int msurf) {
    int ndimn = 3, nnode = 4, nconi = 6, nelem = 0, ledge = 0;
    lpoib.assign(m.npoin, -1);
    bconi.assign(6 * mboun, -1);
    dlin1.assign(4 * mline, 0);
    dlin2.assign(mboun, 0);
    dsur1.assign(2 * medge, 0);
    dsur2.assign(mline + 4, -7);
    inpoed.assign(2 * medge, -1);
    out = capture_stdout([&] {
      code = host_jump([&] {
        kr_dcad(&ndimn, &nnode, &m.npoin, &nelem, &m.nface, m.coord.data(), nullptr, nullptr,
                m.bface.data(), m.fsufa.data(), m.lfasu.data(), &mark, pmark.data(), fmark.data(),
                tmark.data(), lpoib.data(), &mboun, &nboun, &nconi, bconi.data(), &mline, &nline,
                &nlin2, dlin1.data(), dlin2.data(), &msurf, &nsur1, &nsur2, dsur1.data(),
                dsur2.data(), &medge, inpoed.data(), &ledge, &ierro);
      });
    });
  }

  int bc(int k, int b) const { return bconi[6 * (b - 1) + k - 1]; }
  int first(int l) const { return dlin2[dlin1[4 * (l - 1)] - 1]; }
  int last(int l) const { return dlin2[dlin1[4 * (l - 1) + 1] - 1]; }
  std::pair<int, int> refs(int l) const { return {dlin1[4 * l - 2], dlin1[4 * l - 1]}; }
  std::vector<int> points(int l) const {
    return std::vector<int>(dlin2.begin() + dlin1[4 * (l - 1)] - 1,
                            dlin2.begin() + dlin1[4 * (l - 1) + 1]);
  }
  // Brute force: the references of the faces holding each point.
  std::vector<std::set<int>> refs_at() const {
    std::vector<std::set<int>> r(m.npoin + 1);
    for (int f = 1; f <= m.nface; ++f)
      for (int j = 1; j <= 3; ++j) r[m.face(j, f)].insert(m.lfasu[f - 1]);
    return r;
  }
};

// A fresh folder for the fixed-name files, removed afterwards.
struct ScratchFolder {
  std::string path;
  ScratchFolder() {
    char tmpl[] = "/tmp/dcad_XXXXXX";
    path = mkdtemp(tmpl) != nullptr ? tmpl : "";
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

TEST(DiscreteCad, CubePointsAreClassedByTheReferencesMeetingThere) {
  Dcad d("cube.mesh");
  d.run(0);
  ASSERT_EQ(d.code, 0) << d.out;
  EXPECT_EQ(d.ierro, 0);
  EXPECT_EQ(d.nboun, 129);
  EXPECT_EQ(d.nline, 12);
  EXPECT_EQ(d.nlin2, 60);
  EXPECT_EQ(d.nsur1, 0);
  EXPECT_EQ(d.nsur2, 0);
  const auto refs = d.refs_at();
  std::map<int, int> kinds;
  for (int b = 1; b <= d.nboun; ++b) {
    const int p = d.bc(1, b), n = static_cast<int>(refs[p].size());
    ASSERT_EQ(d.lpoib[p - 1], b);
    const int kind = d.bc(4, b);
    ++kinds[kind];
    EXPECT_EQ(kind, n == 1 ? 2 : n == 2 ? 1 : 0) << "point " << p;
    if (kind == 2) {
      EXPECT_EQ(d.bc(5, b), *refs[p].begin());
    }
  }
  EXPECT_EQ(kinds[0], 8);
  EXPECT_EQ(kinds[1], 36);
  EXPECT_EQ(kinds[2], 85);
  // Every point of a line carries the last line listing it.
  std::map<int, int> last_line;
  for (int l = 1; l <= d.nline; ++l) {
    EXPECT_EQ(d.points(l).size(), 5u);
    for (int p : d.points(l)) last_line[p] = l;
  }
  for (auto [p, l] : last_line) EXPECT_EQ(d.bc(5, d.lpoib[p - 1]), l);
  // Each reference: its first line borders it, and its face holds that line's first edge.
  for (int r = 1; r <= 6; ++r) {
    const int l = d.inpoed[2 * (r - 1)], f = d.inpoed[2 * (r - 1) + 1];
    ASSERT_GE(l, 1);
    EXPECT_TRUE(d.refs(l).first == r || d.refs(l).second == r);
    ASSERT_GE(f, 1);
    EXPECT_EQ(d.m.lfasu[f - 1], r);
    std::set<int> v{d.m.face(1, f), d.m.face(2, f), d.m.face(3, f)};
    EXPECT_TRUE(v.count(d.points(l)[0]) && v.count(d.points(l)[1]));
  }
  for (const char* line : {" boundary points", " inside surfaces ", " on lines ", " end-points ",
                           " lines\n", "  kr_dcad: no surface CAD recovery "})
    EXPECT_EQ(count_of(d.out, line), 1) << line;
}

TEST(DiscreteCad, CubeLoopsAreClosedChainsAndTheFilesHoldThem) {
  ScratchFolder dir;
  ASSERT_FALSE(dir.path.empty());
  Dcad d("cube.mesh");
  {
    InFolder in(dir.path);
    d.run(1);
  }
  ASSERT_EQ(d.code, DRAVIK_EXIT_NORMAL) << d.out;
  EXPECT_EQ(d.nsur2, 24);
  std::map<int, int> uses;
  for (int s = 1; s <= 6; ++s) {
    const int a = d.dsur1[2 * (s - 1)], b = d.dsur1[2 * (s - 1) + 1];
    ASSERT_EQ(b - a + 1, 4) << "surface " << s;
    auto start = [&](int e) { return e > 0 ? d.first(e) : d.last(-e); };
    auto end = [&](int e) { return e > 0 ? d.last(e) : d.first(-e); };
    for (int k = a; k <= b; ++k) {
      const int e = d.dsur2[k - 1], next = d.dsur2[(k < b ? k + 1 : a) - 1];
      EXPECT_EQ(end(e), start(next)) << "surface " << s;
      const auto [r1, r2] = d.refs(std::abs(e));
      EXPECT_TRUE(r1 == s || r2 == s);
      ++uses[std::abs(e)];
    }
  }
  ASSERT_EQ(uses.size(), 12u);
  for (auto [l, n] : uses) EXPECT_EQ(n, 2) << "line " << l;
  for (int k = 24; k < d.mline + 4; ++k) EXPECT_EQ(d.dsur2[k], -7);
  for (int b = 1; b <= d.nboun; ++b) EXPECT_GE(d.bc(4, b), 0);

  // The surface: corners carry reference 0, points of lines their line, the rest their face.
  const MeshFile surf = read_mesh_file(dir.path + "/d_cad.meshb");
  ASSERT_TRUE(surf.ok);
  ASSERT_EQ(surf.ver.size(), 129u);
  EXPECT_EQ(surf.tri.size(), static_cast<size_t>(d.m.nface));
  for (int b = 1; b <= d.nboun; ++b)
    EXPECT_EQ(surf.verref[b - 1], d.bc(4, b) == 0 ? 0 : d.bc(5, b)) << "point " << b;
  int corners = 0;
  for (int r : surf.verref) corners += r == 0;
  EXPECT_EQ(corners, 8);

  // The geometry file: every line of five points, every surface of four lines.
  std::ifstream in(dir.path + "/d_cad.ggen");
  std::stringstream text;
  text << in.rdbuf();
  const std::string g = text.str();
  const size_t lines_at = g.find(" line segments:"), surfs_at = g.find(" surf segments:");
  ASSERT_NE(lines_at, std::string::npos);
  ASSERT_NE(surfs_at, std::string::npos);
  std::istringstream ls(g.substr(lines_at, surfs_at - lines_at));
  std::string skip;
  std::getline(ls, skip);
  for (int l = 1; l <= 12; ++l) {
    int nr = 0, type = 0, count = 0;
    ls >> nr >> type >> count;
    EXPECT_EQ(nr, l);
    EXPECT_EQ(type, 5);
    EXPECT_EQ(count, 5) << "line " << l;
    for (int k = 0; k < count; ++k) {
      int b = 0;
      ls >> b;
      EXPECT_EQ(b, d.lpoib[d.points(l)[k] - 1]);
    }
  }
}

TEST(DiscreteCad, ClosedCurvesOfTwoReferencesAreUndefinedLines) {
  Dcad d("part.mesh");
  d.run(0);
  EXPECT_EQ(d.code, DRAVIK_EXIT_TOPOLOGY) << d.out;
  // Brute force: the points where exactly two references meet and one is the hole's.
  const auto refs = d.refs_at();
  int circle = 0;
  for (int p = 1; p <= d.m.npoin; ++p) circle += refs[p].size() == 2 && refs[p].count(7);
  EXPECT_GT(circle, 0);
  EXPECT_EQ(count_of(d.out, " ON AN UNDEFINED LINE ! "), circle);
  for (const char* line :
       {"  ## ERROR: KR_DCAD: SOME LINES ARE UNDEFINED ! ",
        "  => LOOP LINES ARE NOT CURRENTLY HANDLED ", "  => SPLIT LINES USING CAD"})
    EXPECT_EQ(count_of(d.out, line), 1) << line;
}

TEST(DiscreteCad, OneReferenceHasSurfacePointsOnlyAndNoLoop) {
  Dcad d("sphere.mesh");
  d.run(0);
  ASSERT_EQ(d.code, 0) << d.out;
  EXPECT_EQ(d.nboun, 192);
  EXPECT_EQ(d.nline, 0);
  EXPECT_EQ(d.nlin2, 0);
  for (int b = 1; b <= d.nboun; ++b) EXPECT_EQ(d.bc(4, b), 2);
  ScratchFolder dir;
  InFolder in(dir.path);
  d.run(1);
  EXPECT_EQ(d.code, DRAVIK_EXIT_TOPOLOGY);
  const size_t at = d.out.find("  ## ERROR: LINESURF: WRONG LINE ");
  ASSERT_NE(at, std::string::npos) << d.out;
  EXPECT_EQ(std::stoi(d.out.substr(at + 34)), 0);
  EXPECT_FALSE(std::filesystem::exists("d_cad.meshb"));
}

// Full tables end the run with the buffer code; the loops never write past mline.
TEST(DiscreteCad, FullTablesStopWithTheBufferCode) {
  struct Case {
    int mboun, mline, medge, msurf;
    const char* message;
  };
  const Case cases[] = {
      {100, 100, 50, 0, "  ## ERROR: KR_DCAD: INCREASE mboun"},
      {0, 11, 50, 0, "  ## ERROR: KR_DCAD: INCREASE MLINE "},
      {0, 100, 5, 0, "  ## ERROR: KR_DCAD: INCREASE MEDGE "},
      {0, 13, 50, 1, "  RE-COMPILATION NEEDED (array dsur2)"},
      {0, 14, 50, 1, "  ## ERROR: LINESURF: INCREASE MSRLN "},
  };
  ScratchFolder dir;
  InFolder in(dir.path);
  for (const Case& c : cases) {
    Dcad d("cube.mesh");
    if (c.mboun > 0) d.mboun = c.mboun;
    d.mline = c.mline;
    d.medge = c.medge;
    d.run(c.msurf);
    EXPECT_EQ(d.code, DRAVIK_EXIT_BUFFER) << c.message << d.out;
    EXPECT_NE(d.out.find(c.message), std::string::npos) << c.message << d.out;
    for (int k = d.mline; k < d.mline + 4; ++k) EXPECT_EQ(d.dsur2[k], -7) << c.message;
  }
  EXPECT_FALSE(std::filesystem::exists("d_cad.meshb"));
}

// The loop walk refuses a start it cannot follow.
TEST(DiscreteCad, LoopWalkChecksItsStart) {
  Dcad d("cube.mesh");
  d.run(0);
  ASSERT_EQ(d.code, 0);
  int nconi = 6, nnode = 4, ncor1 = 0, ncor2 = 0, mcor = 100;
  std::vector<int> lcor1(300), lcor2(100);
  const std::string table = capture_stdout([&] {
    cor2lin(&d.m.npoin, &d.nboun, &nconi, d.bconi.data(), d.lpoib.data(), &d.nline, &d.nlin2,
            d.dlin1.data(), d.dlin2.data(), &mcor, &mcor, &ncor1, &ncor2, lcor1.data(),
            lcor2.data());
  });
  // Eight corners of three lines each; each line at the corners of both its ends.
  ASSERT_EQ(ncor1, 8);
  EXPECT_EQ(ncor2, 24);
  EXPECT_EQ(count_of(table, " line from "), 8);
  for (int c = 1; c <= ncor1; ++c) {
    const int b = lcor1[3 * (c - 1)], p = d.bc(1, b);
    EXPECT_EQ(d.bc(4, b), -c);
    ASSERT_EQ(lcor1[3 * (c - 1) + 2] - lcor1[3 * (c - 1) + 1] + 1, 3);
    for (int k = lcor1[3 * (c - 1) + 1]; k <= lcor1[3 * (c - 1) + 2]; ++k) {
      const int l = lcor2[k - 1];
      EXPECT_TRUE(d.first(l) == p || d.last(l) == p);
    }
  }
  const int r1 = d.refs(1).first, r2 = d.refs(1).second;
  int other = 1;  // a reference line 1 does not border
  while (other == r1 || other == r2) ++other;
  const int good_face = d.inpoed[2 * (r1 - 1) + 1];
  int wrong_face = 1;
  while (d.m.lfasu[wrong_face - 1] == r1) ++wrong_face;
  struct Case {
    int iref, ili0, iface;
    const char* message;
  };
  const Case cases[] = {
      {r1, 0, good_face, "  ## ERROR: LINESURF: WRONG LINE "},
      {r1, 13, good_face, "  ## ERROR: LINESURF: WRONG LINE "},
      {r1, 1, 0, "  ## ERROR: LINESURF: WRONG FACE "},
      {r1, 1, d.m.nface + 1, "  ## ERROR: LINESURF: WRONG FACE "},
      {other, 1, good_face, "  ## ERROR: LINESURF: WRONG INITIAL LINE "},
      {r1, 1, wrong_face, "  ## ERROR: LINESURF: WRONG INITIAL TRIANGLE "},
  };
  for (const Case& c : cases) {
    int msrln = 10, nsrln = 0, ierro = 0;
    std::vector<int> srlin(10, 0);
    int code = 0;
    const std::string out = capture_stdout([&] {
      code = host_jump([&] {
        linesurf(&nnode, &d.m.npoin, &d.nboun, &nconi, &d.m.nface, d.m.coord.data(), d.bconi.data(),
                 d.lpoib.data(), d.m.bface.data(), d.m.fsufa.data(), d.m.lfasu.data(),
                 d.pmark.data(), d.fmark.data(), &d.mark, &d.nline, &d.nlin2, d.dlin1.data(),
                 d.dlin2.data(), &c.iref, &c.ili0, &c.iface, &ncor1, &ncor2, lcor1.data(),
                 lcor2.data(), &msrln, &nsrln, srlin.data(), &ierro);
      });
    });
    EXPECT_EQ(code, DRAVIK_EXIT_TOPOLOGY) << c.message;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.message << out;
  }
}

}  // namespace
}  // namespace dravik::test
