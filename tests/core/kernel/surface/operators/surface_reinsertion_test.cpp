// Re-insertion of the vertices of bad or unconstrained faces (optsrfpoin0) on one side of the
// unit cube: good faces of constrained points are never treated, the worst face comes first,
// the mesh stays valid and nothing waits for a key; the degenerate-face report (remnulledg)
// names exactly the faces that a merged edge flattens and is silent on a sound surface.
#include "core/kernel/surface/operators/surface_reinsertion.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "surface_stage.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::KernelMesh;
using dravik::test::mesh_file;
using dravik::test::SurfaceStage;

constexpr double kBad = 10.0 / 0.28867513459481287;

struct Reinsertion {
  SurfaceStage s;
  std::vector<int> conpo, lefro, lgerm, inser = std::vector<int>(1100, 0);
  int nefro = 0, isurf = 1, nins = -1, icomp = -1;
  explicit Reinsertion(int con) : s(mesh_file("cube.mesh"), 200, 0.25) {
    KernelMesh& k = s.m();
    conpo.assign(s.c.mpoin, con);
    lgerm.assign(s.c.mpoin, 0);
    lefro.assign(s.c.mface, 0);
    for (int f = 1; f <= k.nface; ++f) {
      for (int j = 1; j <= 3; ++j) s.base[k.face(j, f) - 1] = f;
      if (k.lfasu[f - 1] == isurf) lefro[nefro++] = f;
    }
    const int niopt = 500, one = 1, ngwstp = 50, two = 2;
    const double angm = 180.0;
    int* io = s.c.iiopt.data();
    double* ro = s.c.diopt.data();
    inssetopt(&niopt, io, ro);
    inssetiblsrf(&niopt, io, ro, &one);
    insseticol(&niopt, io, ro, &one);
    inssetiblkfa(&niopt, io, ro, &one);
    inssetngwstp(&niopt, io, ro, &ngwstp);
    inssetnoremconspts(&niopt, io, ro, &one);
    inssetmrestart(&niopt, io, ro, &two);
    inssetangm(&niopt, io, ro, &angm);
    s.icrit = 0;
    s.nop = s.nrej = -1;
  }
  KernelMesh& k() { return s.m(); }
  std::string run() {
    const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, niopt = 500, iblmet = 0, merror = 1100;
    int nfree = 0;
    std::vector<int> lfree(1, 0);
    return capture_stdout([&] {
      optsrfpoin0(
          s.c.izor(), &s.nopt, s.iopt.data(), s.dopt.data(), &niopt, s.c.iiopt.data(),
          s.c.diopt.data(), &ndimn, &nnode, &nconi, &nconr, &s.c.mpoin, &s.c.melem, &s.c.mface,
          &s.c.mboun, &k().npoin, &k().nelem, &k().nface, &s.c.d.nboun, k().coord.data(),
          k().intmat.data(), k().esuel.data(), k().bface.data(), k().lfasu.data(), k().fsufa.data(),
          s.c.d.bconi.data(), s.c.bconr.data(), s.c.d.lpoib.data(), s.base.data(), s.c.lpoin.data(),
          s.c.pmark.data(), s.c.tmark.data(), s.c.fmark.data(), &s.c.mark, s.c.met.data(),
          s.c.met.data(), s.c.velem.data(), s.c.qelem.data(), s.c.helem.data(), s.c.aface.data(),
          s.c.qface.data(), &s.c.nsurf, s.fxsurf.data(), &isurf, &s.icrit, &s.htar2, &iblmet,
          conpo.data(), s.c.coltet.data(), lgerm.data(), &nefro, lefro.data(), &nfree, lfree.data(),
          &s.npoib, &s.nboub, &s.nfacb, &s.nedgb, s.coorb.data(), s.bfacb.data(), s.lfasb.data(),
          s.fsufb.data(), s.rfacb.data(), s.inpoeb.data(), s.ledgb.data(), s.lpobb.data(),
          s.bboni.data(), s.bbonr.data(), &s.markb, s.pmarb.data(), s.fmarb.data(), s.emarb.data(),
          s.fbasb.data(), &s.nnodh, &s.nnoeh, s.inpohb.data(), s.bhacb.data(), &nins, &s.nop,
          &s.nrej, &merror, inser.data(), s.memspa.data(), &icomp, &s.imem);
    });
  }
};

// The faces named by " current face " lines, in order.
std::vector<int> treated(const std::string& out) {
  std::vector<int> v;
  std::istringstream in(out);
  std::string line, word;
  while (std::getline(in, line)) {
    if (line.rfind(" current face ", 0) != 0) continue;
    std::istringstream l(line.substr(14));
    int f = 0;
    l >> f;
    v.push_back(f);
  }
  return v;
}

TEST(OptSrfPoin0, GoodFacesOfConstrainedPointsAreNeverTreated) {
  Reinsertion r(1);
  double worst = 0;
  for (int i = 0; i < r.nefro; ++i) worst = std::max(worst, r.s.c.qface[r.lefro[i] - 1]);
  ASSERT_LE(worst, kBad);
  const std::vector<int> before = r.k().bface;
  const std::string out = r.run();
  EXPECT_TRUE(treated(out).empty()) << out;
  EXPECT_EQ(r.nins, 0);
  EXPECT_EQ(r.k().bface, before);
  EXPECT_NE(out.find("  points inserted "), std::string::npos) << out;
  EXPECT_EQ(r.s.icrit, 1);
  EXPECT_EQ(r.s.nop, 0);
  EXPECT_EQ(r.s.nrej, 0);
  EXPECT_EQ(r.icomp, 0);
}

TEST(OptSrfPoin0, UnconstrainedFacesWorstFirstOnAValidMeshWithoutPause) {
  Reinsertion r(0);
  int worst = 0;
  for (int i = 0; i < r.nefro; ++i) {
    const int f = r.lefro[i];
    if (worst == 0 || r.s.c.qface[f - 1] > r.s.c.qface[worst - 1]) worst = f;
  }
  const std::set<int> front(r.lefro.begin(), r.lefro.begin() + r.nefro);
  const int nface0 = r.k().nface;
  // A key waiting on standard input must still be there afterwards.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "k", 1), 1);
  close(fds[1]);
  const int saved = dup(0);
  dup2(fds[0], 0);
  const std::string out = r.run();
  char c = 0;
  const ssize_t got = read(0, &c, 1);
  dup2(saved, 0);
  close(saved);
  close(fds[0]);
  EXPECT_EQ(got, 1);
  EXPECT_EQ(c, 'k');
  EXPECT_EQ(out.find("Press"), std::string::npos);

  const std::vector<int> faces = treated(out);
  ASSERT_FALSE(faces.empty()) << out;
  EXPECT_EQ(faces.front(), worst);
  for (int f : faces) EXPECT_TRUE(front.count(f) || f > nface0) << f;
  EXPECT_GE(r.nins, 0) << out;
  EXPECT_EQ(r.s.check(1.0), "");
  // The front gained the new faces of the surface, and only of it.
  for (int i = 0; i < r.nefro; ++i) {
    const int f = r.lefro[i];
    if (f > nface0) {
      EXPECT_EQ(r.k().lfasu[f - 1], r.isurf) << f;
    }
  }
}

std::string degenerate_report(KernelMesh& k, SurfaceStage& s) {
  const int ndimn = 3, nnode = 4, nconi = 6, nconr = 5;
  return capture_stdout([&] {
    remnulledg(s.c.izor(), &s.nopt, s.iopt.data(), s.dopt.data(), &ndimn, &nnode, &nconi, &nconr,
               &s.c.mpoin, &s.c.melem, &s.c.mface, &s.c.mboun, &k.npoin, &k.nelem, &k.nface,
               &s.c.d.nboun, k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(),
               k.lfasu.data(), k.fsufa.data(), s.c.d.bconi.data(), s.c.bconr.data(),
               s.c.d.lpoib.data(), s.base.data(), s.c.lpoin.data(), s.c.pmark.data(),
               s.c.tmark.data(), s.c.fmark.data(), &s.c.mark, s.c.met.data(), s.c.velem.data(),
               s.c.qelem.data(), s.c.helem.data(), s.c.aface.data(), s.c.qface.data(), &s.c.nsurf,
               s.fxsurf.data());
  });
}

TEST(RemNullEdg, SilentOnASoundSurfaceAndNamesTheFacesOfAMergedEdge) {
  SurfaceStage s(mesh_file("cube.mesh"), 10, 0.25);
  KernelMesh& k = s.m();
  EXPECT_EQ(degenerate_report(k, s), "");

  // Move one end of a surface edge onto the other: the faces holding both go flat.
  const int u = k.face(1, 1), v = k.face(2, 1);
  for (int d = 0; d < 3; ++d) k.coord[3 * (v - 1) + d] = k.coord[3 * (u - 1) + d];
  std::set<int> flat;
  for (int f = 1; f <= k.nface; ++f) {
    int n = 0;
    for (int j = 1; j <= 3; ++j) n += k.face(j, f) == u || k.face(j, f) == v;
    if (n == 2) flat.insert(f);
  }
  const std::vector<int> bface = k.bface;
  const std::vector<double> coord = k.coord;
  const std::string out = degenerate_report(k, s);
  std::set<int> named;
  std::istringstream in(out);
  std::string line;
  int dists = 0, zero = 0;
  while (std::getline(in, line)) {
    if (line.rfind(" invalid edge in triangle ", 0) == 0) named.insert(std::stoi(line.substr(26)));
    if (line.rfind(" dist ", 0) == 0) {
      ++dists;
      zero += std::stod(line.substr(6)) == 0.0;
    }
  }
  EXPECT_EQ(named, flat) << out;
  EXPECT_EQ(dists, 3 * static_cast<int>(flat.size()));
  EXPECT_EQ(zero, static_cast<int>(flat.size()));
  EXPECT_EQ(k.bface, bface);
  EXPECT_EQ(k.coord, coord);
}

}  // namespace
