#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/layers/layer_insertion/layer_insertion.h"
#include "host_jump.h"
#include "in_folder.h"
#include "layer_fixture.h"
#include "topology_fixture.h"

namespace dravik::test {
namespace {

constexpr int kTetFace[4][3] = {{3, 2, 4}, {1, 3, 4}, {2, 1, 4}, {1, 2, 3}};

// Runs fn with standard input a pipe holding two characters; how many are left unread.
int unread_after(const std::function<void()>& fn) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  if (write(fds[1], "x\n", 2) != 2) return -1;
  close(fds[1]);
  const int saved = dup(0);
  dup2(fds[0], 0);
  close(fds[0]);
  fn();
  char buf[8];
  const int left = static_cast<int>(read(0, buf, sizeof buf));
  dup2(saved, 0);
  close(saved);
  return left;
}

// The rebuild on the fixture, with the new faces given as (tetrahedron, local face).
struct Topo {
  LayerFixture& x;
  std::vector<int> lefac = std::vector<int>(6 * 512), levoi = std::vector<int>(3 * 512),
                   lstor = std::vector<int>(512), heads = std::vector<int>(8),
                   edges = std::vector<int>(6 * 512);
  int nele0 = 0, ip = 0, npoi1 = 0;
  std::vector<int> list, line;
  int ierro = -1;
  std::string out;
  explicit Topo(LayerFixture& f) : x(f), nele0(f.m().nelem) {}
  void add(int ie, int j) {
    const int n = static_cast<int>(faces.size()) + 1;
    for (int s = 1; s <= 3; ++s) lefac[6 * (n - 1) + s - 1] = x.m().tet(kTetFace[j - 1][s - 1], ie);
    lefac[6 * (n - 1) + 3] = ie;
    lefac[6 * (n - 1) + 4] = j;
    faces.push_back({ie, j});
  }
  void run(bool quiet = true) {
    KernelMesh& k = x.m();
    Interface& itf = x.itf;
    int nd = 3, nn = 4, ndomn = 2, nhshf = static_cast<int>(faces.size()), nhash = 8, mstor = 512,
        nhshe = 0, nlist = static_cast<int>(list.size()), nline = static_cast<int>(line.size() / 2),
        iprt = 0;
    auto call = [&] {
      itftopo(&nd, &nn, &k.npoin, &nele0, &k.nelem, &k.nface, &ip, &npoi1, k.coord.data(),
              k.bface.data(), k.fsufa.data(), k.lfasu.data(), k.intmat.data(), k.esuel.data(),
              x.c.coltet.data(), &ndomn, x.tagvol.data(), &nhshf, lefac.data(), levoi.data(),
              lstor.data(), &nhash, &mstor, &nhshe, heads.data(), edges.data(), &itf.mfabo,
              &itf.nfabo, itf.bfabo.data(), itf.fsubo.data(), itf.lfabo.data(), itf.fbabo.data(),
              &x.c.mark, x.c.fmark.data(), &nlist, list.data(), &nline, line.data(), &iprt, &ierro);
    };
    if (quiet)
      out = capture_stdout(call);
    else
      call();
  }
  std::vector<std::array<int, 2>> faces;
};

struct Snapshot {
  int nfabo;
  std::vector<int> bfabo, fsubo, lfabo;
  explicit Snapshot(const Interface& i)
      : nfabo(i.nfabo), bfabo(i.bfabo), fsubo(i.fsubo), lfabo(i.lfabo) {}
  bool operator==(const Snapshot& o) const {
    return nfabo == o.nfabo && bfabo == o.bfabo && fsubo == o.fsubo && lfabo == o.lfabo;
  }
};

// The wall face f and the tetrahedron t under it, with t's local face on the wall.
struct UnderWall {
  int f, t, j0;
};
UnderWall under_wall(LayerFixture& x, int f) {
  const int b = -x.itf.b(4, f), t = x.m().face(4, b);
  for (int j = 1; j <= 4; ++j)
    if (x.m().vois(j, t) <= 0 && -x.m().vois(j, t) == b) return {f, t, j};
  return {f, t, 0};
}

int check_all(LayerFixture& x) {
  KernelMesh& k = x.m();
  int bad = 0;
  for (int f = 1; f <= x.itf.nfabo; ++f) {
    int ierro = 0;
    const int nd = 3, nn = 4, ndomn = 2;
    capture_stdout([&] {
      chkitffa("t", &nd, &nn, &k.npoin, &k.nelem, &x.itf.nfabo, k.coord.data(), k.intmat.data(),
               k.esuel.data(), x.c.coltet.data(), x.itf.bfabo.data(), x.itf.fsubo.data(),
               x.itf.lfabo.data(), &ndomn, x.tagvol.data(), &f, &ierro, 1);
    });
    bad += ierro;
  }
  return bad;
}

TEST(Itftopo, NothingNewNothingListedChangesNothing) {
  LayerFixture x(0.05);
  const Snapshot before(x.itf);
  Topo t(x);
  const int m0 = x.c.mark;
  t.run();
  EXPECT_EQ(t.ierro, 0);
  EXPECT_TRUE(Snapshot(x.itf) == before);
  EXPECT_EQ(x.c.mark - m0, 2);
}

TEST(Itftopo, ListedFacesWithoutNewFacesMissAnEdge) {
  LayerFixture x(0.05);
  const int p = x.front[3];
  const int t_new = 5;
  Topo t(x);
  t.ip = p;
  t.nele0 = x.m().nelem - t_new;
  for (int ie = t.nele0 + 1; ie <= x.m().nelem; ++ie) x.c.coltet[ie - 1] = 2;
  for (int f = 1; f <= x.itf.nfabo; ++f)
    for (int s = 1; s <= 3; ++s)
      if (x.itf.b(s, f) == p) t.list.push_back(f);
  const Snapshot before(x.itf);
  const std::string dir = temp_dir();
  InFolder here(dir);
  const int left = unread_after([&] { t.run(); });
  EXPECT_EQ(files_in(dir), 0) << "a default run wrote a file";
  EXPECT_EQ(t.ierro, 1);
  EXPECT_NE(t.out.find("  ## ERROR: ITFTOPO: MISSING AN EDGE "), std::string::npos) << t.out;
  EXPECT_TRUE(Snapshot(x.itf) == before);
  for (int ie = t.nele0 + 1; ie <= x.m().nelem; ++ie) EXPECT_EQ(x.c.coltet[ie - 1], 1);
  EXPECT_EQ(left, 2) << "standard input was read";
}

// A tent over one wall face: the three other faces of the tetrahedron under it replace it.
TEST(Itftopo, TentOverAWallFace) {
  struct Case {
    const char* name;
    int room;  // columns left past nfabo
    int ierro;
  };
  for (const Case& c :
       std::vector<Case>{{"room", 10, 0}, {"two columns short", 1, 100}, {"no column", 0, 100}}) {
    LayerFixture x(0.05);
    const UnderWall w = under_wall(x, 7);
    ASSERT_NE(w.j0, 0);
    x.itf.mfabo = x.itf.nfabo + c.room;
    Topo t(x);
    t.nele0 = w.t - 1;
    x.c.coltet[w.t - 1] = 2;
    for (int j = 1; j <= 4; ++j)
      if (j != w.j0) t.add(w.t, j);
    t.list = {w.f};
    const Snapshot before(x.itf);
    auto triples = x.itf.live_triples();
    t.run();
    EXPECT_EQ(t.ierro, c.ierro) << c.name << "\n" << t.out;
    if (c.ierro != 0) {
      EXPECT_TRUE(Snapshot(x.itf) == before) << c.name;
      EXPECT_EQ(x.c.coltet[w.t - 1], 1) << c.name;
      EXPECT_NE(t.out.find("  ## ERROR : ITFTOPO: INCREASE MFACE "), std::string::npos);
      continue;
    }
    std::array<int, 3> gone{x.m().tet(kTetFace[w.j0 - 1][0], w.t),
                            x.m().tet(kTetFace[w.j0 - 1][1], w.t),
                            x.m().tet(kTetFace[w.j0 - 1][2], w.t)};
    std::sort(gone.begin(), gone.end());
    triples.erase(gone);
    for (int j = 1; j <= 4; ++j) {
      if (j == w.j0) continue;
      std::array<int, 3> tri{x.m().tet(kTetFace[j - 1][0], w.t), x.m().tet(kTetFace[j - 1][1], w.t),
                             x.m().tet(kTetFace[j - 1][2], w.t)};
      std::sort(tri.begin(), tri.end());
      triples.insert(tri);
    }
    EXPECT_EQ(x.itf.live_triples(), triples);
    EXPECT_EQ(x.itf.nfabo, before.nfabo + 3);
    for (int f = before.nfabo + 1; f <= x.itf.nfabo; ++f)
      EXPECT_EQ(x.itf.lfabo[f - 1], x.itf.lfabo[w.f - 1]);
    EXPECT_EQ(check_all(x), 0);
  }
}

TEST(Itftopo, ANewFaceReachedTwiceIsATopologyExit) {
  // The wall face itself as the new face: every edge of the listed face reaches it.
  LayerFixture x(0.05);
  const UnderWall w = under_wall(x, 7);
  Topo t(x);
  t.nele0 = w.t - 1;
  x.c.coltet[w.t - 1] = 2;
  t.add(w.t, w.j0);
  t.list = {w.f};
  int code = 0;
  const std::string out = capture_stdout([&] { code = host_jump([&] { t.run(false); }); });
  EXPECT_EQ(code, 8);
  EXPECT_NE(out.find("  ## ERROR: ITFTOPO: DUPLICATE LSTOR "), std::string::npos) << out;
}

// itfupdate on a whole mesh: every other tetrahedron of the layer, all of them new.
struct Update {
  KernelMesh m;
  std::vector<int> coltet, tagvol{1, 2}, base, pmark, tmark, fmark, colfac, colpoi, lpoib;
  Interface itf;
  int mark = 1, ierro = -1;
  std::string out;
  Update() {
    EXPECT_TRUE(topo::read_mesh(data_path("part.mesh").c_str(), m));
    coltet.assign(m.nelem, 1);
    base.assign(m.npoin, 0);
    pmark = colpoi = lpoib = base;
    tmark.assign(m.nelem, 0);
    fmark.assign(4 * m.nelem, 0);
    colfac.assign(m.nface + 1, 0);
    itf = Interface(4 * m.nelem, m.npoin);
  }
  std::vector<int> elsup = std::vector<int>(4, -1);
  // Members, not locals: a call ended by a fatal exit leaves nothing allocated behind it.
  std::vector<int> list, ilsup = std::vector<int>(4), line = std::vector<int>(2);
  int mesup = 1, nesup = 0, iprt = 0;
  void run(int ivol, int inor, std::vector<int> faces, int nele0 = 0, bool quiet = true) {
    list = std::move(faces);
    int ilayer = 1, clayer = 2, iblnd = 0, nd = 3, nn = 4, ndomn = 2, ip = 1, npoi1 = 0,
        nfac0 = m.nface, nlist = static_cast<int>(list.size()), nline = 0;
    auto call = [&] {
      itfupdate(&ilayer, &clayer, &iblnd, &nd, &nn, &m.npoin, &m.nboun, &nele0, &m.nelem, &nfac0,
                &m.nface, &ip, &npoi1, &inor, m.coord.data(), colpoi.data(), lpoib.data(),
                base.data(), itf.fbabo.data(), m.intmat.data(), m.esuel.data(), coltet.data(),
                m.bface.data(), m.fsufa.data(), m.lfasu.data(), colfac.data(), &ndomn,
                tagvol.data(), &itf.mfabo, &itf.nfabo, itf.bfabo.data(), itf.fsubo.data(),
                itf.lfabo.data(), &mark, pmark.data(), tmark.data(), fmark.data(), &mesup, &nesup,
                elsup.data(), ilsup.data(), &nlist, list.data(), &nline, line.data(), &ivol, &iprt,
                &ierro);
    };
    if (quiet)
      out = capture_stdout(call);
    else
      call();
  }
};

TEST(Itfupdate, AFullFaceHashLeavesTheDatabaseAndFreesTheTetrahedra) {
  Update u;
  for (int ie = 1; ie <= u.m.nelem; ie += 2) u.coltet[ie - 1] = 2;
  // The faces between the two colours, by brute force: more than the hash holds.
  const Interface brute = brute_interface(u.m, u.coltet, u.tagvol, 2, 4 * u.m.nelem);
  ASSERT_GT(brute.nfabo, 512);
  const Snapshot before(u.itf);
  u.run(0, 0, {});
  EXPECT_EQ(u.ierro, 501);
  EXPECT_NE(u.out.find("  ## ERROR: UPDATEITFBO: HASH TAB FULL "), std::string::npos);
  EXPECT_TRUE(Snapshot(u.itf) == before);
  EXPECT_EQ(std::count(u.coltet.begin(), u.coltet.end(), 1), u.m.nelem);
}

TEST(Itfupdate, TracingListsNoMoreNewTetrahedraThanTheListHolds) {
  Update u;
  u.iprt = 1;
  u.mesup = 2;
  u.run(0, 0, {}, u.m.nelem - 3);
  EXPECT_EQ(u.ierro, 0);
  EXPECT_EQ(u.nesup, 2);
  EXPECT_EQ(u.elsup[0], u.m.nelem - 2);
  EXPECT_EQ(u.elsup[1], u.m.nelem - 1);
  EXPECT_EQ(u.elsup[2], -1) << "written past the list";
}

TEST(Itfupdate, VolumeModeReattachesAndStopsOnARepeatedVertex) {
  Update u;
  // A listed face (vertices of tetrahedron 1's face 4), owned by nothing yet.
  u.itf.nfabo = 1;
  for (int s = 1; s <= 3; ++s) u.itf.b(s, 1) = u.m.tet(kTetFace[3][s - 1], 1);
  u.itf.b(4, 1) = -1;
  // Every tetrahedron is new: the face goes to the last one holding it (by brute force), with
  // the local face opposite its fourth vertex.
  int last = 0, off = 0;
  for (int ie = 1; ie <= u.m.nelem; ++ie) {
    int held = 0, free_vertex = 0;
    for (int v = 1; v <= 4; ++v) {
      const int p = u.m.tet(v, ie);
      if (p == u.itf.b(1, 1) || p == u.itf.b(2, 1) || p == u.itf.b(3, 1))
        ++held;
      else
        free_vertex = v;
    }
    if (held == 3) last = ie, off = free_vertex;
  }
  u.run(1, 0, {1}, /*nele0=*/0);
  EXPECT_EQ(u.itf.b(4, 1), last);
  EXPECT_EQ(u.itf.s(4, 1), off);
  EXPECT_NE(last, 1) << "the face has a tetrahedron on each side";
  // A new tetrahedron that repeats a vertex of the face holds all four of its corners.
  Update v;
  v.itf.nfabo = 1;
  for (int s = 1; s <= 3; ++s) v.itf.b(s, 1) = v.m.tet(s, 1);
  v.m.tet(4, 1) = v.m.tet(1, 1);
  int code = 0;
  const std::string out =
      capture_stdout([&] { code = host_jump([&] { v.run(1, 0, {1}, 0, false); }); });
  EXPECT_EQ(code, 8);
  EXPECT_NE(out.find("## ERROR itfupdate : wrong topology "), std::string::npos);
}

}  // namespace
}  // namespace dravik::test
