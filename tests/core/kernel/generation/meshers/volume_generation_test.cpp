// The volume generator on the surface of sphere.mesh alone: every surface point ends as a
// vertex of positive tetrahedra that fill the box; too few points for the cell centres is a
// memory exit with nothing half-done reported as success.
#include "core/kernel/generation/meshers/volume_generation.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/common/mesh_view.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/local/checkers.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/mesh_record.h"
#include "front_fixture.h"
#include "host_jump.h"
#include "in_folder.h"
#include "mesh_readback.h"
#include "tessellation_fixture.h"
#include "topology_fixture.h"
#include "trellio/trellio.h"

namespace {

// The triangles of sphere.mesh and the vertices they use, renumbered 1..n in order.
struct Surface {
  std::vector<double> coord;
  std::vector<int> tris;
};

Surface sphere_surface() {
  const dravik::test::Front f = dravik::test::read_front("sphere.mesh", 1 << 20, true);
  std::map<int, int> renum;
  for (const auto& t : f.tris)
    for (int p : t) renum[p] = 0;
  Surface s;
  for (auto& [old, now] : renum) {
    now = static_cast<int>(s.coord.size() / 3) + 1;
    for (int c = 0; c < 3; ++c)
      s.coord.push_back(f.coord[3 * static_cast<std::size_t>(old - 1) + c]);
  }
  for (const auto& t : f.tris)
    for (int p : t) s.tris.push_back(renum[p]);
  return s;
}

struct Generator {
  DravikMesh rec;
  int ndimn = 3, nnode = 4, nconi = 6, nconr = 5, nnmet = 6, nopt = 512;
  int mpoin, melem, mface, mboun, npoin, nelem = 0, nface, nboun, nsurf = 1, mark = 0;
  std::vector<int> iopt = std::vector<int>(512, 0);
  std::vector<double> dopt = std::vector<double>(512, 0.0);
  std::vector<double> coord, bconr, met, velem, qelem, helem, aface, qface;
  std::vector<int> intmat, esuel, bface, lfasu, fsufa, bconi, lpoib, base, lpoin, pmark, tmark,
      fmark, colpoi, coltet;

  Generator(const Surface& s, int room, int elements) {
    dravik_NullifyMesh(&rec);
    int size = 4096, nbobj = 4096;
    gloinihashefr(&rec.imsh, &size, &nbobj);
    npoin = nboun = static_cast<int>(s.coord.size() / 3);
    nface = static_cast<int>(s.tris.size() / 3);
    mpoin = npoin + room;
    mboun = nboun + 8;
    mface = nface;
    melem = elements;
    const auto mp = static_cast<std::size_t>(mpoin), me = static_cast<std::size_t>(melem);
    coord = s.coord;
    coord.resize(3 * mp, 0.0);
    met.assign(6 * mp, 0.0);
    for (std::size_t ip = 0; ip < mp; ++ip) met[6 * ip] = met[6 * ip + 3] = met[6 * ip + 5] = 100;
    lpoib.assign(mp, 0);
    bconi.assign(6 * static_cast<std::size_t>(mboun), 0);
    bconr.assign(5 * static_cast<std::size_t>(mboun), 0.0);
    for (int ip = 1; ip <= npoin; ++ip) {
      lpoib[static_cast<std::size_t>(ip - 1)] = ip;
      bconi[6 * static_cast<std::size_t>(ip - 1)] = ip;
    }
    bface.assign(4 * static_cast<std::size_t>(mface), 0);
    fsufa = bface;
    lfasu.assign(static_cast<std::size_t>(mface), 1);
    for (int f = 0; f < nface; ++f)
      for (int j = 0; j < 3; ++j)
        bface[4 * static_cast<std::size_t>(f) + j] = s.tris[3 * static_cast<std::size_t>(f) + j];
    aface.assign(static_cast<std::size_t>(mface), 0.0);
    qface = aface;
    intmat.assign(4 * me, 0);
    esuel = intmat;
    velem.assign(me, 0.0);
    qelem = helem = velem;
    tmark.assign(me, 0);
    coltet.assign(me, 0);
    base.assign(mp, 0);
    lpoin = pmark = colpoi = base;
    fmark.assign(static_cast<std::size_t>(mface), 0);
  }
  // A mesh with its tetrahedra: points, elements, neighbours and boundary faces as given, the
  // boundary points numbered by lpoib.
  Generator(const dravik::test::KernelMesh& k, int room, int elements)
      : Generator(Surface{k.coord, {}}, room, elements) {
    nelem = k.nelem;
    nface = mface = k.nface;
    nboun = k.nboun;
    std::copy(k.intmat.begin(), k.intmat.begin() + 4 * k.nelem, intmat.begin());
    std::copy(k.esuel.begin(), k.esuel.begin() + 4 * k.nelem, esuel.begin());
    bface = k.bface;
    fsufa = k.fsufa;
    lfasu = k.lfasu;
    aface.assign(static_cast<std::size_t>(nface), 0.0);
    qface = aface;
    fmark.assign(static_cast<std::size_t>(nface), 0);
    std::fill(lpoib.begin(), lpoib.end(), 0);
    std::fill(bconi.begin(), bconi.end(), 0);
    for (int ip = 1; ip <= npoin; ++ip) {
      const int ib = k.lpoib[static_cast<std::size_t>(ip - 1)];
      if (ib <= 0) continue;
      lpoib[static_cast<std::size_t>(ip - 1)] = ib;
      bconi[6 * static_cast<std::size_t>(ib - 1)] = ip;
    }
  }
  ~Generator() { dravik_FreeMesh(&rec); }

  int run(std::string& out) {
    dravik::detail::MeshView v{};
    v.opt.izor = &rec.imsh, v.opt.nopt = nopt, v.opt.iopt = iopt.data(), v.opt.dopt = dopt.data();
    v.mesh.ndimn = ndimn, v.mesh.nnode = nnode, v.mesh.nconi = nconi, v.mesh.nconr = nconr,
    v.metric.nnmet = nnmet;
    v.mesh.mpoin = mpoin, v.mesh.melem = melem, v.mesh.mface = mface, v.mesh.mboun = mboun;
    v.mesh.npoin = &npoin, v.mesh.nelem = &nelem, v.mesh.nface = &nface, v.mesh.nboun = &nboun,
    v.lines.nsurf = &nsurf;
    v.mesh.coord = coord.data(), v.mesh.intmat = intmat.data(), v.mesh.esuel = esuel.data();
    v.bnd.bface = bface.data(), v.bnd.lfasu = lfasu.data(), v.bnd.fsufa = fsufa.data();
    v.bnd.bconi = bconi.data(), v.bnd.bconr = bconr.data(), v.bnd.lpoib = lpoib.data(),
    v.stamps.base = base.data();
    v.stamps.lpoin = lpoin.data(), v.stamps.pmark = pmark.data(), v.stamps.tmark = tmark.data();
    v.stamps.fmark = fmark.data(), v.stamps.mark = &mark, v.metric.met = met.data(),
    v.meas.colpoi = colpoi.data();
    v.meas.coltet = coltet.data(), v.meas.velem = velem.data(), v.meas.qelem = qelem.data();
    v.meas.helem = helem.data(), v.meas.aface = aface.data(), v.meas.qface = qface.data();
    int code = 0;
    out = dravik::test::capture_stdout([&] {
      code = dravik::test::host_jump([&] { dravik::detail::generate_volume(v, nullptr); });
    });
    return code;
  }
  const double* x(int ip) const { return &coord[3 * static_cast<std::size_t>(ip - 1)]; }
};

TEST(MshGen, SphereSurfaceIsEmbeddedInTheBox) {
  const Surface s = sphere_surface();
  ASSERT_EQ(s.coord.size(), 3u * 192);
  ASSERT_EQ(s.tris.size(), 3u * 380);
  Generator g(s, 4000, 200000);
  std::string out;
  ASSERT_EQ(g.run(out), 0) << out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
  EXPECT_GT(g.npoin, 192 + 8);
  EXPECT_EQ(g.nface, 380);
  double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
  for (int ip = 1; ip <= 192; ++ip)
    for (int c = 0; c < 3; ++c) {
      lo[c] = std::min(lo[c], g.x(ip)[c]);
      hi[c] = std::max(hi[c], g.x(ip)[c]);
    }
  double box = 27;
  for (int c = 0; c < 3; ++c) box *= hi[c] - lo[c];
  std::vector<char> vertex(static_cast<std::size_t>(g.npoin) + 1, 0);
  double vol = 0;
  for (int ie = 1; ie <= g.nelem; ++ie) {
    const int* t = &g.intmat[4 * static_cast<std::size_t>(ie - 1)];
    if (t[0] <= 0) continue;
    const double d = dravik::test::signed_volume(g.x(t[0]), g.x(t[1]), g.x(t[2]), g.x(t[3]));
    EXPECT_GT(d, 0) << ie;
    vol += d;
    for (int j = 0; j < 4; ++j) vertex[static_cast<std::size_t>(t[j])] = 1;
  }
  EXPECT_NEAR(vol, box, 1e-12 * box);
  int missing = 0;
  for (int ip = 1; ip <= 192; ++ip) missing += !vertex[static_cast<std::size_t>(ip)];
  EXPECT_EQ(missing, 0);
}

TEST(MshGen, ATwinPointIsReportedAndLeftOut) {
  Surface s = sphere_surface();
  for (int c = 0; c < 3; ++c)
    s.coord.push_back(s.coord[static_cast<std::size_t>(c)] + (c == 0 ? 1e-8 : 0));
  Generator g(s, 4000, 200000);
  std::string out;
  ASSERT_EQ(g.run(out), 0);
  EXPECT_NE(out.find("ARE IDENTICAL"), std::string::npos);
  EXPECT_EQ(g.base[192], -1);
  int seen = 0, first = 0;
  for (int ie = 1; ie <= g.nelem; ++ie) {
    const int* t = &g.intmat[4 * static_cast<std::size_t>(ie - 1)];
    if (t[0] <= 0) continue;
    for (int j = 0; j < 4; ++j) {
      seen += t[j] == 193;
      first += t[j] == 1;
    }
  }
  EXPECT_EQ(seen, 0);
  EXPECT_GT(first, 0);
}

TEST(MshGen, TooFewPointsForTheCellCentresIsAMemoryExit) {
  const Surface s = sphere_surface();
  Generator g(s, 9, 200000);  // the box fits, the centres do not
  std::string out;
  EXPECT_EQ(g.run(out), DRAVIK_EXIT_MEMORY);
  EXPECT_NE(out.find("  ## ERROR: KR_MSHGEN: INCREASE MPOIN "), std::string::npos) << out;
  EXPECT_NE(out.find("  NEEDED "), std::string::npos) << out;
}

TEST(MshGen, ABoxThatDoesNotFitIsAMemoryExit) {
  const Surface s = sphere_surface();
  Generator g(s, 7, 200000);
  std::string out;
  EXPECT_EQ(g.run(out), DRAVIK_EXIT_MEMORY);
  EXPECT_NE(out.find("  ## ERROR: KR_MSHBOX: INCREASE MPOIN "), std::string::npos) << out;
  EXPECT_EQ(g.nelem, 0);
}

// A cloud of points without triangles: the box faces are the only boundary; their stamps must
// not go into the (empty) stamps of the input faces, and the cavity face lists must hold them.
TEST(MshGen, APointCloudWithoutTrianglesIsEmbedded) {
  Surface s;
  uint64_t seed = 7;
  for (int i = 0; i < 3 * 300; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    s.coord.push_back(static_cast<double>(seed >> 11) / 9007199254740992.0);
  }
  Generator g(s, 2000, 40000);
  g.nboun = 0;
  std::string out;
  ASSERT_EQ(g.run(out), 0) << out;
  double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
  for (int ip = 1; ip <= 300; ++ip)
    for (int c = 0; c < 3; ++c) {
      lo[c] = std::min(lo[c], g.x(ip)[c]);
      hi[c] = std::max(hi[c], g.x(ip)[c]);
    }
  double box = 27;
  for (int c = 0; c < 3; ++c) box *= hi[c] - lo[c];
  std::vector<char> vertex(static_cast<std::size_t>(g.npoin) + 1, 0);
  double vol = 0;
  int bad = 0;
  for (int ie = 1; ie <= g.nelem; ++ie) {
    const int* t = &g.intmat[4 * static_cast<std::size_t>(ie - 1)];
    if (t[0] <= 0) continue;
    const double d = dravik::test::signed_volume(g.x(t[0]), g.x(t[1]), g.x(t[2]), g.x(t[3]));
    bad += !(d > 0);
    vol += d;
    for (int j = 0; j < 4; ++j) vertex[static_cast<std::size_t>(t[j])] = 1;
  }
  EXPECT_EQ(bad, 0);
  EXPECT_NEAR(vol, box, 1e-12 * box);
  int missing = 0;
  for (int ip = 1; ip <= 300; ++ip) missing += !vertex[static_cast<std::size_t>(ip)];
  EXPECT_EQ(missing, 0) << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
}

// cube.mesh with its tetrahedra: no box is built, the mesh is kept as it is with every point a
// vertex, and the centres of the empty filter cells are appended but not inserted. The fixed-
// name pictures are written only at verbosity 3: there "octree.meshb" holds one hexahedron per
// appended centre, and "box-tessel.meshb" the kept mesh.
TEST(MshGen, AMeshWithTetrahedraGetsNoBox) {
  dravik::test::KernelMesh k;
  ASSERT_TRUE(dravik::test::topo::read_mesh(dravik::test::data_path("cube.mesh").c_str(), k));
  char tmpl[] = "/tmp/mshgenXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  for (int verbosity : {0, 3}) {
    Generator g(k, 2000, 4 * k.nelem);
    g.iopt[DRAVIK_IOPT_VERBOSITY - 1] = verbosity;
    std::string out;
    {
      dravik::test::InFolder here(dir);
      ASSERT_EQ(g.run(out), 0) << out;
    }
    EXPECT_EQ(g.nelem, k.nelem);
    EXPECT_EQ(g.nface, k.nface);
    EXPECT_EQ(g.intmat, [&] {
      std::vector<int> im(g.intmat.size(), 0);
      std::copy(k.intmat.begin(), k.intmat.begin() + 4 * k.nelem, im.begin());
      return im;
    }());
    const int appended = g.npoin - k.npoin;
    EXPECT_GT(appended, 0);
    std::vector<char> vertex(static_cast<std::size_t>(g.npoin) + 1, 0);
    double vol = 0;
    int bad = 0;
    for (int ie = 1; ie <= g.nelem; ++ie) {
      const int* t = &g.intmat[4 * static_cast<std::size_t>(ie - 1)];
      const double d = dravik::test::signed_volume(g.x(t[0]), g.x(t[1]), g.x(t[2]), g.x(t[3]));
      bad += !(d > 0);
      vol += d;
      for (int j = 0; j < 4; ++j) vertex[static_cast<std::size_t>(t[j])] = 1;
    }
    EXPECT_EQ(bad, 0);
    EXPECT_NEAR(vol, 1.0, 1e-12);
    int missing = 0, inserted = 0;
    for (int ip = 1; ip <= k.npoin; ++ip) missing += !vertex[static_cast<std::size_t>(ip)];
    for (int ip = k.npoin + 1; ip <= g.npoin; ++ip)
      inserted += vertex[static_cast<std::size_t>(ip)];
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(inserted, 0);

    const std::string octree = dir + "/octree.meshb", tessel = dir + "/box-tessel.meshb";
    EXPECT_EQ(access(tessel.c_str(), F_OK) == 0, verbosity == 3);
    EXPECT_EQ(access(octree.c_str(), F_OK) == 0, verbosity == 3);
    if (verbosity != 3) continue;
    const auto back = dravik::test::read_mesh_file(tessel);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.tet.size(), static_cast<std::size_t>(k.nelem));
    EXPECT_EQ(back.tri.size(), static_cast<std::size_t>(k.nface));
    // Each appended point is the centre of its hexahedron, in order.
    int ver = 0, dim = 0;
    const int64_t h = ZmfOpenMesh(octree.c_str(), ZmfRead, &ver, &dim);
    ASSERT_NE(h, 0);
    const int nhex = static_cast<int>(ZmfStatKwd(h, ZmfHexahedra));
    const int nver = static_cast<int>(ZmfStatKwd(h, ZmfVertices));
    EXPECT_EQ(nhex, appended);
    std::vector<double> xyz;
    ZmfGotoKwd(h, ZmfVertices);
    for (int i = 0; i < nver; ++i) {
      double p[3];
      int ref = 0;
      ZmfGetLin(h, ZmfVertices, &p[0], &p[1], &p[2], &ref);
      xyz.insert(xyz.end(), p, p + 3);
    }
    ZmfCloseMesh(h);
    const int first = nver - 8 * nhex;  // the corners follow the vertices of the mesh
    for (int c = 0; c < nhex && c < appended; ++c) {
      double mid[3] = {0, 0, 0};
      for (int j = 0; j < 8; ++j)
        for (int d = 0; d < 3; ++d)
          mid[d] += xyz[3 * static_cast<std::size_t>(first + 8 * c + j) + d] / 8;
      for (int d = 0; d < 3; ++d) EXPECT_NEAR(g.x(k.npoin + 1 + c)[d], mid[d], 1e-12) << c;
    }
  }
  for (const char* f : {"octree.meshb", "box.solb", "box.meshb", "box-tessel.meshb", "box-std.solb",
                        "box-std.meshb", "box-swap.meshb"})
    unlink((dir + "/" + f).c_str());
  EXPECT_EQ(rmdir(tmpl), 0) << "a file was left that the generator should not write";
}

}  // namespace
