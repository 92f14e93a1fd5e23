// The region passes on cube.mesh with the wall distance z, checked against counts taken by
// brute force over the tetrahedra, faces and surface edges; the decisions at their thresholds;
// the faults that end a run; the wall scan's files read back; the degree report's limits.
#include "core/kernel/layers/forced_layer_closing/layer_region_passes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/options/option_slots.h"
#include "host_jump.h"
#include "in_folder.h"
#include "mesh_fixtures.h"
#include "mesh_readback.h"

namespace {

using dravik::test::KernelMesh;

constexpr double kRegularTet = 20.784609690826528;  // 12 sqrt 3
constexpr double kRegularTri = 3.4641016151377544;  // 2 sqrt 3

std::string fmt(const char* f, double v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}
std::string i10(int v) {
  char b[32];
  std::snprintf(b, sizeof b, "%10d", v);
  return b;
}
std::string f12(double v) { return fmt("%12.1f", v); }

int count_of(const std::string& out, const std::string& what) {
  int n = 0;
  for (auto at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
  return n;
}

// cube.mesh with its database, the wall distance z, unit gradient e_z, the metric 1e4 I (every
// edge far above 1.41), a boundary record per boundary vertex and room for more elements.
struct Region {
  KernelMesh m;
  int npoin = 0, nelem = 0, nface = 0, nboun = 0, nconi = 6, nconr = 5;
  int mpoin = 0, melem = 0, mface = 0, mboun = 0, nsurf = 6, nfabo = 0, mark = 1, imem = -5;
  int wall_ref = 0;
  std::vector<int> iopt = std::vector<int>(400, 0);
  std::vector<double> dopt = std::vector<double>(400, 0.0);
  std::vector<double> coord, bconr, dispw, grapw, met, metfd, field, velem, qelem, aface, qface;
  std::vector<int> intmat, esuel, bface, fsufa, lfasu, bconi, lpoib, base, lpoin, pmark, tmark,
      fmark, colpoi, coltet, ledge, blref, bfabo;
  double vmin = 0, vmax = 0, qemin = 0, qemax = 0, amin = 0, amax = 0, qfmin = 0, qfmax = 0;
  double tolqua = 1.0, gqmax = 0, cutof = 0.3, sizlay = 0.25;
  std::string out;

  // dead: element slots appended after the cube's, free ones (intmat(1) = 0).
  explicit Region(int dead = 0, int room = -1, int extra_points = 10) {
    dravik::test::read_mesh(dravik::test::data_path("cube.mesh"), m);
    dravik::test::build_with_hash(m);
    dravik::test::brute_face_links(m);
    npoin = m.npoin, nface = m.nface, nelem = m.nelem + dead;
    mpoin = npoin + extra_points, melem = room > 0 ? room : 2 * nelem, mface = nface;
    coord = m.coord, coord.resize(3 * mpoin, 0.0);
    intmat = m.intmat, intmat.resize(4 * melem, 0);
    esuel = m.esuel, esuel.resize(4 * melem, 0);
    bface = m.bface, fsufa = m.fsufa, lfasu = m.lfasu;
    nboun = dravik::test::number_boundary_vertices(m, lpoib);
    lpoib.resize(mpoin, 0);
    mboun = nboun;
    bconi.assign(nconi * mboun, 0);
    bconr.assign(nconr * mboun, 0.0);
    for (int p = 1; p <= npoin; ++p)
      if (lpoib[p - 1] != 0) {
        const int ib = lpoib[p - 1];
        bconi[nconi * (ib - 1)] = p;
        // The vertical cube edge x = y = 0 is a line.
        bconi[nconi * (ib - 1) + 3] = x(p) == 0 && y(p) == 0 ? 1 : 2;
      }
    lpoin.resize(mpoin);
    for (int p = 1; p <= mpoin; ++p) lpoin[p - 1] = p;
    base.assign(mpoin, 0), pmark.assign(mpoin, 0), tmark.assign(melem, 0), fmark.assign(mface, 0);
    dispw.assign(mpoin, 0.0), grapw.assign(3 * mpoin, 0.0), met.assign(6 * mpoin, 0.0);
    field.assign(mpoin, 0.0), colpoi.assign(mpoin, 0);
    for (int p = 1; p <= npoin; ++p) {
      dispw[p - 1] = z(p);
      field[p - 1] = p;
      grapw[3 * (p - 1) + 2] = 1.0;
      met[6 * (p - 1)] = met[6 * (p - 1) + 3] = met[6 * (p - 1) + 5] = 1e4;
    }
    metfd = met;
    coltet.assign(melem, 0), ledge.assign(melem, 7);
    velem.assign(melem, 1.0), qelem.assign(melem, 0.0);
    for (int e = 1; e <= nelem; ++e) qelem[e - 1] = kRegularTet * (1.0 + 0.15 * (e % 7));
    aface.assign(mface, 1.0), qface.assign(mface, 0.0);
    for (int f = 1; f <= nface; ++f) qface[f - 1] = kRegularTri * (1.0 + 0.25 * (f % 5));
    for (int f = 1; f <= nface; ++f)
      if (z(face(1, f)) == 0 && z(face(2, f)) == 0 && z(face(3, f)) == 0) wall_ref = lfasu[f - 1];
    blref.assign(2000, 0);
    blref[wall_ref - 1] = 1;
    bfabo.assign(4, 0);
    iopt[DRAVIK_IOPT_ADAPT_SURFACE - 1] = 1;
    iopt[DRAVIK_IOPT_BL_REGION_SPLIT - 1] = 1;
    iopt[DRAVIK_IOPT_BL_REGION_STEPS - 1] = 1;
    iopt[DRAVIK_IOPT_BL_MAX_COLOUR - 1] = 2;
  }

  double x(int p) const { return m.coord[3 * (p - 1)]; }
  double y(int p) const { return m.coord[3 * (p - 1) + 1]; }
  double z(int p) const { return m.coord[3 * (p - 1) + 2]; }
  int tet(int j, int e) const { return intmat[4 * (e - 1) + j - 1]; }
  int face(int j, int f) const { return bface[4 * (f - 1) + j - 1]; }
  void set(int slot, int v) { iopt[slot - 1] = v; }

  // Runs fn as a host does, its standard output in `out`; the exit code (0: returned).
  int host(const std::function<void()>& fn) {
    int code = 0;
    out = dravik::test::capture_stdout([&] { code = dravik::test::host_jump(fn); });
    return code;
  }

  int adapsurf() {
    const int nopt = 400, three = 3, four = 4, zero = 0, medge = 1;
    int inpoed = 0;
    return host([&] {
      bl_adapsurf(&nopt, iopt.data(), dopt.data(), &three, &four, &nconi, &nconr, &mpoin, &melem,
                  &mface, &mboun, &npoin, &nelem, &nface, &nboun, coord.data(), intmat.data(),
                  esuel.data(), bface.data(), lfasu.data(), fsufa.data(), bconi.data(),
                  bconr.data(), &zero, &zero, &zero, &zero, &nsurf, nullptr, nullptr, nullptr,
                  nullptr, nullptr, lpoib.data(), base.data(), lpoin.data(), pmark.data(),
                  tmark.data(), fmark.data(), &mark, &zero, nullptr, &zero, nullptr, nullptr,
                  nullptr, field.data(), metfd.data(), velem.data(), qelem.data(), aface.data(),
                  qface.data(), &vmin, &vmax, &qemin, &qemax, &amin, &amax, &qfmin, &qfmax, &tolqua,
                  &gqmax, &cutof, blref.data(), &nfabo, bfabo.data(), dispw.data(), grapw.data(),
                  met.data(), colpoi.data(), coltet.data(), &medge, &inpoed, ledge.data(), nullptr,
                  nullptr, &imem);
    });
  }

  int adapvol() {
    const int nopt = 400, three = 3, four = 4, zero = 0, medge = 1;
    int inpoed = 0;
    return host([&] {
      bl_adapvol(&nopt, iopt.data(), dopt.data(), &three, &four, &nconi, &nconr, &mpoin, &melem,
                 &mface, &mboun, &npoin, &nelem, &nface, &nboun, coord.data(), intmat.data(),
                 esuel.data(), bface.data(), lfasu.data(), fsufa.data(), bconi.data(), bconr.data(),
                 &zero, &zero, &zero, &zero, &nsurf, nullptr, nullptr, nullptr, nullptr, nullptr,
                 lpoib.data(), base.data(), lpoin.data(), pmark.data(), tmark.data(), fmark.data(),
                 &mark, &zero, nullptr, &zero, nullptr, nullptr, nullptr, field.data(),
                 metfd.data(), velem.data(), qelem.data(), aface.data(), qface.data(), &vmin, &vmax,
                 &qemin, &qemax, &amin, &amax, &qfmin, &qfmax, &tolqua, &gqmax, &cutof, &nfabo,
                 bfabo.data(), dispw.data(), grapw.data(), met.data(), colpoi.data(), coltet.data(),
                 &medge, &inpoed, ledge.data(), nullptr, nullptr, &imem);
    });
  }

  int layersurf() {
    const int nopt = 400, three = 3, four = 4, zero = 0, medge = 1, nplay = 17;
    int inpoed = 0;
    return host([&] {
      bl_layersurf(
          &nopt, iopt.data(), dopt.data(), &three, &four, &nconi, &nconr, &mpoin, &melem, &mface,
          &mboun, &npoin, &nelem, &nface, &nboun, coord.data(), intmat.data(), esuel.data(),
          bface.data(), lfasu.data(), fsufa.data(), bconi.data(), bconr.data(), &zero, &zero, &zero,
          &zero, &nsurf, nullptr, nullptr, nullptr, nullptr, nullptr, lpoib.data(), base.data(),
          nullptr, lpoin.data(), pmark.data(), tmark.data(), fmark.data(), &mark, field.data(),
          metfd.data(), velem.data(), qelem.data(), aface.data(), qface.data(), &vmin, &vmax,
          &qemin, &qemax, &amin, &amax, &qfmin, &qfmax, &tolqua, &gqmax, &zero, &zero, &zero, &zero,
          &nplay, &zero, &zero, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &sizlay,
          blref.data(), &nfabo, bfabo.data(), dispw.data(), grapw.data(), met.data(), colpoi.data(),
          coltet.data(), &medge, &inpoed, ledge.data(), nullptr, nullptr, nullptr, &imem);
    });
  }

  int unitmsh() {
    const int nopt = 400, three = 3, four = 4, zero = 0, medge = 1;
    int inpoed = 0;
    return host([&] {
      bl_unitmsh(&zero, &nopt, iopt.data(), dopt.data(), &three, &four, &nconi, &nconr, &mpoin,
                 &melem, &mface, &mboun, &npoin, &nelem, &nface, &nboun, coord.data(),
                 intmat.data(), esuel.data(), bface.data(), lfasu.data(), fsufa.data(),
                 bconi.data(), bconr.data(), &zero, &zero, &zero, &zero, &nsurf, nullptr, nullptr,
                 nullptr, nullptr, nullptr, lpoib.data(), base.data(), lpoin.data(), pmark.data(),
                 tmark.data(), fmark.data(), &mark, &zero, nullptr, &zero, nullptr, nullptr,
                 nullptr, field.data(), metfd.data(), velem.data(), qelem.data(), aface.data(),
                 qface.data(), &vmin, &vmax, &qemin, &qemax, &amin, &amax, &qfmin, &qfmax, &zero,
                 &zero, &zero, &zero, &zero, nullptr, nullptr, nullptr, &cutof, blref.data(),
                 &nfabo, bfabo.data(), dispw.data(), grapw.data(), met.data(), colpoi.data(),
                 coltet.data(), &medge, &inpoed, ledge.data(), nullptr, nullptr, nullptr, &imem);
    });
  }

  // Brute force: live tetrahedra with a vertex for which `pred` holds.
  std::vector<int> tets_with_vertex(const std::function<bool(double)>& pred) const {
    std::vector<int> t;
    for (int e = 1; e <= nelem; ++e) {
      if (tet(1, e) <= 0) continue;
      bool any = false;
      for (int j = 1; j <= 4; ++j) any = any || pred(z(tet(j, e)));
      if (any) t.push_back(e);
    }
    return t;
  }
  // The volume report line as the counts and bounds say it must read.
  static std::string volume_line(int nins, int nrem, double lo, double hi) {
    return "   BL " + i10(nins) + " inserted " + i10(nrem) + " removed        volume " + f12(lo) +
           f12(hi) + "\n";
  }
};

// A folder of its own for each run: the surface selection is read from the working folder.
struct Folder {
  std::string dir = dravik::test::temp_dir();
  dravik::test::InFolder in{dir};
};

TEST(LayerRegionPasses, FirstVolumePassCountsTheTetrahedraNearTheWall) {
  Region r;
  const int nelem = r.nelem;
  const std::vector<int> intmat0 = r.intmat;
  const std::vector<int> near = r.tets_with_vertex([](double z) { return z < 0.3; });
  const std::vector<int> region = r.tets_with_vertex([](double z) { return z <= 0.36; });
  ASSERT_EQ(near.size(), 170u);
  ASSERT_EQ(r.adapvol(), 0) << r.out;
  // The tetrahedra of colour 0 span the whole qelem range.
  EXPECT_NE(r.out.find(Region::volume_line(static_cast<int>(near.size()), 0, 1.0, 1.9)),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("  BL  Volume Mesh adaptation "), std::string::npos);
  // Split candidates leave their status; outside the region it is -2.
  const std::set<int> in(region.begin(), region.end());
  for (int e = 1; e <= nelem; ++e) EXPECT_EQ(r.ledge[e - 1], in.count(e) ? 1 : -2) << e;
  // Nothing is created, nothing moved.
  EXPECT_EQ(r.npoin, r.m.npoin);
  EXPECT_EQ(r.nelem, nelem);
  EXPECT_EQ(r.intmat, intmat0);
  EXPECT_EQ(r.imem, 0);
  EXPECT_NEAR(r.qemin * 0.048112522432468816, 1.0, 1e-12);
  EXPECT_DOUBLE_EQ(r.tolqua, 0.9);
  // Five timers, each its phase, in this order.
  size_t at = 0;
  for (const char* label :
       {"   compression cpu time         real ", "   volume adaptation cpu time   real ",
        "     -insertion/collapse        real ", "     -point smoothing           real ",
        "     -swaps                     real "}) {
    at = r.out.find(std::string("\n") + label, at);
    EXPECT_NE(at, std::string::npos) << label << "\n" << r.out;
  }
  EXPECT_NE(r.out.find("  Number of mesh compression            0"), std::string::npos);
}

TEST(LayerRegionPasses, AVertexAtCutofCountsInTheSurfaceNotInTheVolume) {
  // cube.mesh has vertices at z = 0.25 exactly.
  const double cutof = 0.25;
  for (const bool surface : {true, false}) {
    SCOPED_TRACE(surface ? "surface" : "volume");
    Folder in;
    Region r;
    r.cutof = cutof;
    // Brute force: faces off the wall with a vertex at most at cutof; tetrahedra with a vertex
    // below it.
    int nins = 0;
    if (surface) {
      for (int f = 1; f <= r.nface; ++f) {
        bool low = false;
        for (int j = 1; j <= 3; ++j) low = low || r.z(r.face(j, f)) <= cutof;
        nins += low && r.lfasu[f - 1] != r.wall_ref;
      }
    } else {
      nins = static_cast<int>(r.tets_with_vertex([&](double z) { return z < cutof; }).size());
    }
    ASSERT_EQ(surface ? r.adapsurf() : r.adapvol(), 0) << r.out;
    const std::string head = "   BL " + i10(nins) + " inserted " + i10(0) + " removed        ";
    EXPECT_NE(r.out.find(head + (surface ? "surface" : "volume ")), std::string::npos)
        << head << r.out;
  }
}

TEST(LayerRegionPasses, SurfacePassCountsAgainstTheSurfaceEdges) {
  Folder in;
  Region r;
  r.set(DRAVIK_IOPT_BL_REGION_SWAP, 1);
  r.set(DRAVIK_IOPT_BL_REGION_MOVE, 1);
  // A body face: its vertices never count as movable.
  for (int f = 1; f <= r.nface; ++f)
    if (r.lfasu[f - 1] != r.wall_ref && r.z(r.face(1, f)) <= 0.3) {
      for (int j = 0; j < 3; ++j) r.bfabo[j] = r.face(j + 1, f);
      break;
    }
  r.nfabo = 1;
  // Brute force. Split candidates: a face off the wall with a vertex within cutof (every
  // edge is long).
  int nins = 0;
  std::set<int> movable;
  const std::set<int> body(r.bfabo.begin(), r.bfabo.begin() + 3);
  for (int f = 1; f <= r.nface; ++f) {
    bool low = false;
    for (int j = 1; j <= 3; ++j) low = low || r.z(r.face(j, f)) <= 0.3;
    if (low && r.lfasu[f - 1] != r.wall_ref) ++nins;
    if (!low) continue;
    for (int j = 1; j <= 3; ++j) {
      const int v = r.face(j, f);
      const int ib = r.lpoib[v - 1];
      if (r.z(v) <= 0.3 && !body.count(v) && r.bconi[r.nconi * (ib - 1) + 3] == 2)
        movable.insert(v);
    }
  }
  // Swaps: each surface edge within cutof between two faces of one reference off the wall,
  // met from both faces.
  int nswa = 0;
  for (const auto& [edge, faces] : dravik::test::brute_surface_edges(r.m)) {
    if (faces.size() != 2) continue;
    const int rf = r.lfasu[faces[0].first - 1], rg = r.lfasu[faces[1].first - 1];
    if (rf == rg && rf != r.wall_ref && (r.z(edge.first) <= 0.3 || r.z(edge.second) <= 0.3))
      nswa += 2;
  }
  ASSERT_GT(nswa, 0);
  ASSERT_EQ(r.adapsurf(), 0) << r.out;
  const std::string line = "   BL " + i10(nins) + " inserted " + i10(0) + " removed  " + i10(nswa) +
                           " swapped " + i10(static_cast<int>(movable.size())) +
                           " moved     surface" + f12(1.0) + f12(2.0) + "\n";
  EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
  EXPECT_NE(r.out.find("  BL  Surface Mesh adaptation "), std::string::npos);
  EXPECT_NEAR(r.qfmin * 0.28867513459481287, 1.0, 1e-12);
  EXPECT_DOUBLE_EQ(r.tolqua, 0.95);
  EXPECT_EQ(r.imem, 0);
  // Slots outside the region are counted, and said.
  const int outside =
      r.nelem - static_cast<int>(r.tets_with_vertex([](double z) { return z <= 0.3; }).size());
  EXPECT_NE(r.out.find("  Constraint tets. " + fmt("%12.0f", outside)), std::string::npos) << r.out;
}

TEST(LayerRegionPasses, VolumeCountsOfSwapsAndMovesFollowTheCollapses) {
  // The unit metric: every cube edge (0.25 to 0.44 long) is a collapse candidate when dorem is
  // on. A few tetrahedra of normalised quality 5, one of them of a layer colour.
  for (const int dorem : {1, 0}) {
    SCOPED_TRACE(dorem);
    Region r;
    for (int p = 1; p <= r.npoin; ++p)
      for (int k : {0, 3, 5}) r.met[6 * (p - 1) + k] = 1.0;
    r.set(DRAVIK_IOPT_BL_REGION_SPLIT, 0);
    r.set(DRAVIK_IOPT_BL_REGION_COLLAPSE, dorem);
    r.set(DRAVIK_IOPT_BL_REGION_SWAP, 1);
    r.set(DRAVIK_IOPT_BL_REGION_MOVE, 1);
    const int layer_tet = 250;
    for (int e : {5, 50, 150, layer_tet}) r.qelem[e - 1] = 5 * kRegularTet;
    r.coltet[layer_tet - 1] = 1;
    // Brute force: the tetrahedra of colour 0 near the wall, the interior vertices within
    // cutof; without collapses neither count runs.
    int nrem = 0, nmov = 0;
    for (int e : r.tets_with_vertex([](double z) { return z < 0.3; })) nrem += r.coltet[e - 1] == 0;
    for (int p = 1; p <= r.npoin; ++p) nmov += r.lpoib[p - 1] == 0 && r.z(p) <= 0.3;
    ASSERT_GT(nmov, 0);
    const int nswa = dorem == 1 ? 3 : 0;
    if (dorem == 0) nrem = nmov = 0;
    ASSERT_EQ(r.adapvol(), 0) << r.out;
    // The layer tetrahedron is left out of the bounds, not the others of quality 5.
    const std::string line = "   BL " + i10(0) + " inserted " + i10(nrem) + " removed " +
                             i10(nswa) + " swapped" + i10(nmov) + " moved        volume " +
                             f12(1.0) + f12(5.0) + "\n";
    EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
    EXPECT_EQ(r.ledge[layer_tet - 1], dorem == 1 ? -2 : r.ledge[layer_tet - 1]);
  }
}

TEST(LayerRegionPasses, DecisionsAtTheirThresholds) {
  using namespace dravik::detail;
  using E = RegionEdge;
  const double c = 0.3;
  const struct {
    const char* what;
    int got, want;
  } cases[] = {
      {"surface 1.41 is no split", int(surface_edge_class(1.41, 1, 1, false)), int(E::kOther)},
      {"surface above 1.41 splits", int(surface_edge_class(1.4100001, 1, 1, false)),
       int(E::kSplit)},
      {"surface 0.71 is no collapse", int(surface_edge_class(0.71, 1, 1, false)), int(E::kOther)},
      {"surface below 0.71 collapses", int(surface_edge_class(0.7099999, 1, 1, false)),
       int(E::kCollapse)},
      {"surface 0.8 is acceptable", int(surface_edge_class(0.8, 1, 1, false)), int(E::kAcceptable)},
      {"surface 1.2 is acceptable", int(surface_edge_class(1.2, 1, 1, false)), int(E::kAcceptable)},
      {"surface deep edge collapses", int(surface_edge_class(1.0, 0, 0, true)), int(E::kCollapse)},
      {"surface long deep edge splits", int(surface_edge_class(2.0, 1, 0, true)), int(E::kSplit)},
      {"surface long edge without doins", int(surface_edge_class(2.0, 0, 0, false)),
       int(E::kOther)},
      {"volume 1.41 is no split", int(volume_edge_class(1.41, 1, 1)), int(E::kOther)},
      {"volume 0.71 is no collapse", int(volume_edge_class(0.71, 1, 1)), int(E::kOther)},
      {"volume 0.8 is not acceptable", int(volume_edge_class(0.8, 1, 1)), int(E::kOther)},
      {"volume 1.2 is acceptable", int(volume_edge_class(1.2, 1, 1)), int(E::kAcceptable)},
      {"volume counts nothing without doins, dorem", int(volume_edge_class(0.1, 0, 0)),
       int(E::kOther)},
      {"surface end at cutof", surface_end_near(c, c), 1},
      {"volume end at cutof", volume_end_near(c, c), 0},
      {"volume region at 1.2 cutof", in_volume_region(1.2 * c, c), 1},
      {"volume region above 1.2 cutof", in_volume_region(std::nextafter(1.2 * c, 1.0), c), 0},
      {"compaction at exactly 10 % free", compaction_due(100, 90, 0), 0},
      {"compaction below 10 % free", compaction_due(100, 91, 0), 1},
      {"compaction when imem is 1", compaction_due(100, 10, 1), 1},
      {"nstep 0: no second pass", another_pass(2, 0, 5), 0},
      {"nstep 2: no second pass", another_pass(2, 2, 5), 0},
      {"nstep 5: fourth pass", another_pass(4, 5, 5), 1},
      {"nstep 5: no fifth pass", another_pass(5, 5, 5), 0},
      {"no operation: no next pass", another_pass(2, 5, 0), 0},
  };
  for (const auto& k : cases) EXPECT_EQ(k.got, k.want) << k.what;
}

TEST(LayerRegionPasses, PassCountsFollowNstepAndTheOperations) {
  // Without doins the volume pass finds nothing; the surface pass still collapses deep edges.
  const struct {
    int nstep, doins, volume, surface;
  } cases[] = {{0, 1, 1, 1}, {1, 1, 1, 1}, {2, 1, 1, 1}, {5, 1, 4, 4}, {5, 0, 1, 4}};
  for (const auto& c : cases) {
    for (const bool surface : {false, true}) {
      SCOPED_TRACE(std::string(surface ? "surface" : "volume") + " nstep " +
                   std::to_string(c.nstep) + " doins " + std::to_string(c.doins));
      Folder in;
      Region r;
      r.set(DRAVIK_IOPT_BL_REGION_STEPS, c.nstep);
      r.set(DRAVIK_IOPT_BL_REGION_SPLIT, c.doins);
      ASSERT_EQ(surface ? r.adapsurf() : r.adapvol(), 0) << r.out;
      const int passes = surface ? c.surface : c.volume;
      EXPECT_EQ(count_of(r.out, surface ? " removed        surface" : " removed        volume "),
                passes)
          << r.out;
      EXPECT_NEAR(r.tolqua, std::pow(surface ? 0.95 : 0.9, passes), 1e-15);
    }
  }
}

TEST(LayerRegionPasses, VolumeCompactionBelowTenPercentFreeSlots) {
  // 390 live tetrahedra and dead slots after them; melem 450.
  const struct {
    const char* what;
    int dead, extra_points, compressions, nelem_after, imem;
    const char* message;
  } cases[] = {
      {"exactly 10 % free", 15, 10, 0, 405, 0, nullptr},
      {"below 10 % free", 16, 10, 1, 390, 0, nullptr},
      {"below 10 % free, points full", 16, 0, 1, 390, 1, "  ## ERROR: BL_ADAPVOL: CANNOT INSERT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Region r(c.dead, 450, c.extra_points);
    r.npoin = r.mpoin - c.extra_points;
    r.set(DRAVIK_IOPT_BL_REGION_STEPS, 3);
    ASSERT_EQ(r.adapvol(), 0) << r.out;
    EXPECT_NE(r.out.find("  Number of mesh compression " + fmt("%12.0f", c.compressions)),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.nelem, c.nelem_after);
    EXPECT_EQ(r.imem, c.imem);
    if (c.message != nullptr) {
      EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
      // The run ends after the pass that filled the points: one report line.
      EXPECT_EQ(count_of(r.out, " removed        volume "), 1);
    }
    // The compacted mesh keeps the cube's tetrahedra in order.
    for (int e = 1; e <= r.m.nelem; ++e)
      for (int j = 1; j <= 4; ++j) ASSERT_EQ(r.tet(j, e), r.m.tet(j, e));
  }
}

TEST(LayerRegionPasses, FaultsEndTheRunWithTheirCodes) {
  const struct {
    const char* what;
    bool surface;
    std::function<void(Region&)> spoil;
    int code;
    const char* message;
  } cases[] = {
      {"volume: layer colour above the maximum", false,
       [](Region& r) { r.coltet[r.tets_with_vertex([](double z) { return z < 0.3; })[0] - 1] = 3; },
       DRAVIK_EXIT_TOPOLOGY, "  ## ERROR: BL_ADAPVOL: WRONG BL TET COLOR "},
      {"surface: layer colour above the maximum", true,
       [](Region& r) {
         for (int f = 1; f <= r.nface; ++f)
           if (r.lfasu[f - 1] != r.wall_ref && r.z(r.face(1, f)) <= 0.3) {
             r.coltet[r.face(4, f) - 1] = 3;
             return;
           }
       },
       DRAVIK_EXIT_TOPOLOGY, "  ## ERROR: KR_ADAPSURF: WRONG BL TET COLOR "},
      {"volume: null gradient", false,
       [](Region& r) { std::fill(r.grapw.begin(), r.grapw.end(), 0.0); }, DRAVIK_EXIT_ERROR,
       "            GRADIENT NULL ! "},
      {"surface: null gradient", true,
       [](Region& r) { std::fill(r.grapw.begin(), r.grapw.end(), 0.0); }, DRAVIK_EXIT_ERROR,
       "  DISTANCE FUNCTION GRADIANT NULL ! "},
      {"volume: vertex number 0", false,
       [](Region& r) {
         r.intmat[4 * (r.tets_with_vertex([](double z) { return z < 0.3; })[0] - 1) + 1] = 0;
       },
       DRAVIK_EXIT_TOPOLOGY, "  ## ERROR: BL_ADAPVOL: WRONG VERTICES INDEX "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Folder in;
    Region r;
    c.spoil(r);
    EXPECT_EQ(c.surface ? r.adapsurf() : r.adapvol(), c.code) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
}

TEST(LayerRegionPasses, SurfaceSwitchAndSelectionSize) {
  const struct {
    int isurf, nsurf;
    bool runs;
    const char* message;
  } cases[] = {
      {1, 6, true, "  BL  Surface Mesh adaptation "},
      {-7, 6, true, "  BL  Surface Mesh adaptation "},
      {0, 6, false, "  BL  Surface Mesh adaptation skipped \n"},
      {-1, 6, false, "  BL  Surface Mesh adaptation skipped \n"},
      {1, 2000, true, "  BL  Surface Mesh adaptation "},
      {1, 2001, false, "  ## WARNING: INCREASE MSURF IN KR_UNITMSH,\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.isurf) + " " + std::to_string(c.nsurf));
    Folder in;
    Region r;
    r.set(DRAVIK_IOPT_ADAPT_SURFACE, c.isurf);
    r.nsurf = c.nsurf;
    ASSERT_EQ(r.adapsurf(), 0) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(count_of(r.out, " removed        surface"), c.runs ? 1 : 0) << r.out;
    EXPECT_EQ(r.imem, 0);
    if (!c.runs) {
      EXPECT_EQ(r.ledge[0], 7);
    }
  }
}

TEST(LayerRegionPasses, WallScanWritesTheColoursAndEnds) {
  Folder in;
  Region r;
  for (int p = 1; p <= r.npoin; ++p) r.colpoi[p - 1] = r.z(p) == 0 ? 1 : 0;
  for (int e = 1; e <= r.nelem; ++e) r.coltet[e - 1] = e % 3;
  // Brute force: per wall face and vertex, the neighbours off the wall; nine scans.
  std::vector<std::set<int>> nbr(r.npoin + 1);
  for (int e = 1; e <= r.nelem; ++e)
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 4; ++j)
        if (i != j) nbr[r.tet(i, e)].insert(r.tet(j, e));
  int lines = 0;
  for (int f = 1; f <= r.nface; ++f) {
    if (r.lfasu[f - 1] != r.wall_ref) continue;
    for (int j = 1; j <= 3; ++j)
      for (int q : nbr[r.face(j, f)]) lines += r.colpoi[q - 1] != 1;
  }
  ASSERT_GT(lines, 0);
  EXPECT_EQ(r.layersurf(), DRAVIK_EXIT_NORMAL) << r.out;
  EXPECT_EQ(count_of(r.out, " scanning "), 9 * lines);
  EXPECT_EQ(count_of(r.out, "\n sizlay "), 9);
  EXPECT_EQ(count_of(r.out, "  BL  Surface Mesh adaptation, Layer distance "), 1);
  const dravik::test::MeshFile mesh = dravik::test::read_mesh_file(in.dir + "/color.meshb");
  ASSERT_TRUE(mesh.ok);
  ASSERT_EQ(static_cast<int>(mesh.ver.size()), r.m.npoin);
  ASSERT_EQ(static_cast<int>(mesh.tet.size()), r.m.nelem);
  ASSERT_EQ(static_cast<int>(mesh.tri.size()), r.m.nface);
  for (int p = 1; p <= r.m.npoin; ++p) EXPECT_EQ(mesh.verref[p - 1], r.z(p) == 0 ? 1 : 0) << p;
  for (int e = 1; e <= r.m.nelem; ++e) EXPECT_EQ(mesh.tetref[e - 1], e % 3) << e;
  for (int f = 1; f <= r.m.nface; ++f) EXPECT_EQ(mesh.triref[f - 1], r.m.lfasu[f - 1]);
  const std::vector<double> sol = dravik::test::read_scalar_file(in.dir + "/color.solb");
  ASSERT_EQ(static_cast<int>(sol.size()), r.m.npoin);
  for (int p = 1; p <= r.m.npoin; ++p) EXPECT_DOUBLE_EQ(sol[p - 1], r.z(p)) << p;
}

TEST(LayerRegionPasses, WallScanRefusesAWallVertexOfAnotherColour) {
  for (const int isurf : {1, 0}) {
    SCOPED_TRACE(isurf);
    Folder in;
    Region r;
    r.set(DRAVIK_IOPT_ADAPT_SURFACE, isurf);
    for (int p = 1; p <= r.npoin; ++p) r.colpoi[p - 1] = r.z(p) == 0 ? 1 : 0;
    int wall_vertex = 0;
    for (int p = 1; p <= r.npoin && wall_vertex == 0; ++p)
      if (r.z(p) == 0) wall_vertex = p;
    r.colpoi[wall_vertex - 1] = 2;
    const int code = r.layersurf();
    if (isurf == 1) {
      // The scan stops before anything is compacted or written.
      EXPECT_EQ(code, DRAVIK_EXIT_TOPOLOGY) << r.out;
      EXPECT_NE(r.out.find("  ## ERROR: WRONG POINT COLOR \n  COLOR            2"),
                std::string::npos)
          << r.out;
      EXPECT_FALSE(std::filesystem::exists(in.dir + "/color.meshb"));
    } else {
      // Without the scan the files are written all the same.
      EXPECT_EQ(code, DRAVIK_EXIT_NORMAL) << r.out;
      EXPECT_NE(r.out.find("  BL  Surface Mesh adaptation skipped "), std::string::npos);
      EXPECT_TRUE(std::filesystem::exists(in.dir + "/color.meshb"));
      EXPECT_TRUE(std::filesystem::exists(in.dir + "/color.solb"));
    }
  }
}

TEST(LayerRegionPasses, WallScanReportsAnUnwritableFile) {
  Folder in;
  Region r;
  r.set(DRAVIK_IOPT_ADAPT_SURFACE, 0);
  std::filesystem::create_directory(in.dir + "/color.meshb");
  EXPECT_EQ(r.layersurf(), DRAVIK_EXIT_IO) << r.out;
}

TEST(LayerRegionPasses, ReportPrintsTheQualityLimits) {
  const double qemax = 3 * kRegularTet;
  const struct {
    double tolerance, maximum, q1, q2;
  } cases[] = {
      {0.0, 0.0, 1000000.0, 3.0},
      {-1.0, -2.0, 1000000.0, 1000000.0},
      {0.5, 7.5, 0.5, 7.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.tolerance) + " " + std::to_string(c.maximum));
    Region r;
    r.qemax = qemax;
    r.dopt[DRAVIK_DOPT_BL_REGION_TOLERANCE - 1] = c.tolerance;
    r.dopt[DRAVIK_DOPT_BL_REGION_MAX_QUALITY - 1] = c.maximum;
    ASSERT_EQ(r.unitmsh(), 0) << r.out;
    EXPECT_EQ(r.imem, 0);
    EXPECT_EQ(count_of(r.out, "  degree computations "), 2);
    const std::string t = "  BL  Quality tolerance ", m = " Maximal quality ";
    const size_t a = r.out.find(t), b = r.out.find(m);
    ASSERT_NE(a, std::string::npos) << r.out;
    ASSERT_NE(b, std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(a - 3, 3), "\n \n");
    EXPECT_NEAR(std::strtod(r.out.c_str() + a + t.size(), nullptr), c.q1, 1e-9);
    EXPECT_NEAR(std::strtod(r.out.c_str() + b + m.size(), nullptr), c.q2, 1e-9);
  }
}

}  // namespace
