// The selection pass of a layer front on the unit cube cut into 2 x 2 x 2 cells (tests/support
// cavity_mesh.h), the wall z = 0 (reference 5) a layer surface, dispw = z and grapw = (0, 0, 1):
// the decision thresholds, each outcome with what it must leave in the mesh, the choice between
// interior and boundary edges, the fatal stops, the report that never pauses and dumps only when
// asked, and the report-only variant. The mesh after a change is checked by determinants and a
// brute-force neighbour check, the new values against the coordinates.
#include "core/kernel/layers/forced_layer_closing/layer_point_selection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../layer_forcing/layer_rig.h"
#include "boundary_fixture.h"
#include "capture.h"
#include "cavity_mesh.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "host_jump.h"
#include "in_folder.h"
#include "ring_mesh.h"

namespace dravik::test {
namespace {

struct SelectionRig {
  CavityMesh c;
  std::vector<int> base, blpoi, bldat, ledge, blref, bsurf, front;
  std::vector<double> dispw, grapw, field, metfd, hessf;
  std::vector<double> sizlay{0.5};
  int nldat = 2, ilayer = 1, ilay1 = 1, ilay2 = 2, ilay3 = 3, ierro = 0, code = 0, mpoin;
  std::string out;

  explicit SelectionRig(int n = 2) : c(n, 60), mpoin(c.mpoin) {
    KernelMesh& m = c.m();
    base.assign(c.mpoin, 0);
    blpoi.assign(c.mpoin, 0);
    ledge.assign(c.melem, 0);
    blref.assign(6, 0);
    blref[4] = 1;
    bsurf.assign(4 * 6, 0);
    dispw.assign(c.mpoin, 0);
    field.assign(c.mpoin, 0);
    grapw.assign(3 * c.mpoin, 0);
    hessf.assign(6 * c.mpoin, 0);
    for (int p = 1; p <= m.npoin; ++p) {
      dispw[p - 1] = m.xyz(p)[2];
      field[p - 1] = m.xyz(p)[0];
      grapw[3 * (p - 1) + 2] = 1;
    }
    metfd = c.met;
  }
  KernelMesh& m() { return c.m(); }
  int at(double x, double y, double z) {
    for (int p = 1; p <= m().npoin; ++p)
      if (m().xyz(p)[0] == x && m().xyz(p)[1] == y && m().xyz(p)[2] == z) return p;
    ADD_FAILURE() << "no vertex at " << x << " " << y << " " << z;
    return 1;
  }
  void layer(std::vector<int> points) {
    front = points;
    bldat.assign(nldat * points.size() + nldat, 0);
    for (size_t i = 0; i < points.size(); ++i) {
      bldat[nldat * i] = points[i];
      c.colpoi[points[i] - 1] = 1;
    }
  }
  void tilt(int p, double cosine) {
    grapw[3 * (p - 1)] = std::sqrt(1 - cosine * cosine);
    grapw[3 * (p - 1) + 2] = cosine;
  }

  void run(bool old = false) {
    KernelMesh& k = m();
    const int nopt = 0, ndimn = 3, nnode = 4, nconi = 6, nnmet = 6, zero = 0, nsurf = 6,
              nblref = static_cast<int>(blref.size()), nplay = static_cast<int>(front.size()),
              nlay = static_cast<int>(sizlay.size()), medge = 1;
    const double dopt = 0;
    int iz = 0;
    double dz = 0;
    out = capture_stdout([&] {
      code = host_jump([&] {
        if (old)
          blpointold(&ilayer, &nopt, &iz, &dopt, &ndimn, &nnode, &nconi, &c.nconr, &nnmet, &mpoin,
                     &c.melem, &c.mface, &c.mboun, &k.npoin, &k.nelem, &k.nface, &c.d.nboun,
                     k.coord.data(), k.im(), k.ev(), k.bf(), k.lfasu.data(), k.fs(),
                     c.d.bconi.data(), c.bconr.data(), &zero, &zero, &zero, &zero, &nsurf, &zero,
                     &zero, &zero, &zero, bsurf.data(), c.d.lpoib.data(), base.data(),
                     c.lpoin.data(), c.pmark.data(), c.tmark.data(), c.fmark.data(), &c.mark,
                     field.data(), metfd.data(), c.velem.data(), c.qelem.data(), c.aface.data(),
                     c.qface.data(), c.colpoi.data(), c.coltet.data(), dispw.data(), grapw.data(),
                     hessf.data(), c.met.data(), &nlay, sizlay.data(), &nplay, &ilay1, &ilay2,
                     &ilay3, &zero, &iz, &nblref, blref.data(), &dz, &dz, &medge, &iz, ledge.data(),
                     front.data(), blpoi.data(), &iz);
        else
          blpoint(&ilayer, &nopt, &iz, &dopt, &ndimn, &nnode, &nconi, &c.nconr, &nnmet, &mpoin,
                  &c.melem, &c.mface, &c.mboun, &k.npoin, &k.nelem, &k.nface, &c.d.nboun,
                  k.coord.data(), k.im(), k.ev(), k.bf(), k.lfasu.data(), k.fs(), c.d.bconi.data(),
                  c.bconr.data(), &zero, &zero, &zero, &zero, &nsurf, &zero, &zero, &zero, &zero,
                  bsurf.data(), c.d.lpoib.data(), base.data(), c.lpoin.data(), c.pmark.data(),
                  c.tmark.data(), c.fmark.data(), &c.mark, field.data(), metfd.data(),
                  c.velem.data(), c.qelem.data(), c.aface.data(), c.qface.data(), c.colpoi.data(),
                  c.coltet.data(), dispw.data(), grapw.data(), c.met.data(), &nldat, &nplay, &nplay,
                  &nplay, &zero, bldat.data(), blpoi.data(), &dz, &dz, &nlay, sizlay.data(), &ilay1,
                  &ilay2, &ilay3, &zero, &iz, &nblref, blref.data(), &dz, &dz, &medge, &iz,
                  ledge.data(), &iz, &iz, &iz, &ierro);
      });
    });
  }

  bool contains(const std::string& text) const { return out.find(text) != std::string::npos; }
  // The far vertex of the printed first choice of p.
  int chosen(int p) const {
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind(" layer ver. ", 0) != 0) continue;
      int a = 0, b = 0;
      if (std::sscanf(line.c_str(), " layer ver. %d --> edge %d", &a, &b) == 2 && a == p) return b;
    }
    return -1;
  }
  // The live tetrahedra holding p, by brute force.
  std::vector<int> ball(int p) {
    std::vector<int> b;
    for (int e = 1; e <= m().nelem; ++e) {
      if (m().tet(1, e) <= 0) continue;
      for (int j = 1; j <= 4; ++j)
        if (m().tet(j, e) == p) b.push_back(e);
    }
    return b;
  }
  // "" or the first fault: a tetrahedron not positive, the neighbours, a germ not holding its
  // vertex, a volume not conserved.
  std::string faults(double volume6) {
    const auto [sum, least] = volumes6(m());
    if (!(least > 0)) return "a tetrahedron is not positive";
    if (std::abs(sum - volume6) > 1e-12) return "volume changed";
    const std::string db = check_database(m());
    if (!db.empty()) return db;
    for (int p = 1; p <= m().npoin; ++p) {
      const int e = base[p - 1];
      bool holds = e >= 1 && e <= m().nelem;
      if (holds) {
        holds = false;
        for (int j = 1; j <= 4; ++j) holds = holds || m().tet(j, e) == p;
      }
      if (!holds) return "base of " + std::to_string(p);
    }
    return "";
  }
};

// The summary line written independently of the pass's helpers.
std::string summary_line(int ilayer, int inserted, int selected, int moved, int remaining,
                         int nplay) {
  char buf[200];
  std::snprintf(buf, sizeof buf,
                "  %3dth LAYER %6d  STD-INSERTED %6d  BL-INSERTED%6d  SELECTIONNED %6d MOVED %6d"
                "  REMAINING   AMONG %10d\n",
                ilayer, 0, inserted, selected, moved, remaining, nplay);
  return buf;
}

// A list-directed line of a text and an integer: the text, then the integer in 12 columns.
std::string listed(const char* text, int v) {
  char buf[200];
  std::snprintf(buf, sizeof buf, "%s%12d", text, v);
  return buf;
}

TEST(LayerPointSelection, TheSummaryLineLayout) {
  SelectionRig r;
  const int p = r.at(0.5, 0.5, 0);
  r.layer({p});
  r.sizlay = {0.25};
  r.ilayer = 7;
  r.run();
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(r.contains(
      "\n    7th LAYER      0  STD-INSERTED      1  BL-INSERTED     0  SELECTIONNED      0 MOVED"
      "      0  REMAINING   AMONG          1\n"))
      << r.out;
}

// The wall centre p, the vertex q right above it at height 0.5, s = 0.5: dispw(q) and the tilt
// of grapw(p) decide the branch.
TEST(LayerPointSelection, DecisionThresholds) {
  const struct {
    double d_over_s, cosine;
    const char* branch;
  } cases[] = {
      {0.39, 1, nullptr},                  // removal: no branch line
      {0.4, 1, " trying to move point"},   // 0.4 s is not a removal
      {1.19, 1, " trying to move point"},  // below 1.2 s a move
      {1.2, 1, " trying a BL insert"},     // 1.2 s is an insertion, not a move
      {1.01, 1, " trying to move point"},  // |d - s| = 0.01 s is no direct selection
      {0.99, 1, " trying to move point"},
      {1.009, 1, nullptr},                              // within 1 % and aligned: taken as it is
      {1.005, 1 - 1.0001e-6, " trying to move point"},  // a defect of 1e-6 is a move
      {1.005, 1 - 0.9e-6, nullptr},                     // below it a direct selection
  };
  for (const auto& cs : cases) {
    SelectionRig r;
    const int p = r.at(0.5, 0.5, 0), q = r.at(0.5, 0.5, 0.5);
    r.layer({p});
    r.dispw[q - 1] = cs.d_over_s * 0.5;
    r.tilt(p, cs.cosine);
    r.run();
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.chosen(p), q) << cs.d_over_s;
    // The first branch taken (a refused insertion may go on with the second choice).
    const size_t move = r.out.find(" trying to move point"),
                 split = r.out.find(" trying a BL insert");
    const char* first = move == split  ? nullptr
                        : move < split ? " trying to move point"
                                       : " trying a BL insert";
    EXPECT_EQ(first == nullptr ? "" : first, cs.branch == nullptr ? "" : cs.branch)
        << cs.d_over_s << " " << cs.cosine << "\n"
        << r.out;
    if (cs.branch == nullptr) {
      const bool removed = cs.d_over_s < 0.4;
      EXPECT_EQ(r.blpoi[p - 1], removed ? 0 : q) << cs.d_over_s;
      EXPECT_TRUE(r.contains(listed(" REMOVED ", removed ? 1 : 0) + "\n")) << r.out;
    }
  }
}

// One row of the outcome table.
struct Outcome {
  const char* name;
  double s;
  int inserted, selected, moved, remaining, removed;
};

TEST(LayerPointSelection, OutcomesLeaveWhatTheyPromise) {
  const Outcome rows[] = {
      {"continued", 0.5, 0, 1, 0, 0, 0},     {"direct", 0.5, 0, 1, 0, 0, 0},
      {"removal", 1.5, 0, 0, 0, 0, 1},       {"move", 0.45, 0, 0, 1, 0, 0},
      {"insertion", 0.25, 1, 0, 0, 0, 0},    {"rejected", 1.0 / 3, 0, 0, 0, 1, 0},
      {"move refused", 0.45, 0, 0, 0, 1, 0},
  };
  for (const Outcome& o : rows) {
    SelectionRig r;
    const std::string name = o.name;
    const int p = r.at(0.5, 0.5, 0), q = r.at(0.5, 0.5, 0.5), np = r.m().npoin;
    r.layer({p});
    r.sizlay = {o.s};
    if (name == "continued") r.blpoi[p - 1] = 7;
    // No trial slot: neither the first nor the second choice can be split.
    if (name == "rejected" || name == "move refused") r.mpoin = np;
    const double volume6 = volumes6(r.m()).first;
    const std::vector<int> intmat = r.m().intmat;
    const std::vector<double> coord = r.m().coord;
    r.run();
    ASSERT_EQ(r.code, 0) << name << "\n" << r.out;
    EXPECT_TRUE(r.contains(summary_line(1, o.inserted, o.selected, o.moved, o.remaining, 1)))
        << name << "\n"
        << r.out;
    EXPECT_TRUE(r.contains(listed(" REMOVED ", o.removed) + "\n")) << name;
    EXPECT_EQ(r.faults(volume6), "") << name << "\n" << r.out;
    const std::vector<int> ball = r.ball(p);
    int flagged = 0;
    for (int e = 1; e <= r.m().nelem; ++e) flagged += r.ledge[e - 1];
    if (name == "continued") {
      EXPECT_EQ(r.blpoi[p - 1], 7);
      EXPECT_TRUE(r.contains(" selection-1 ip ")) << r.out;
      EXPECT_EQ(r.m().intmat, intmat);
    } else if (name == "direct") {
      EXPECT_EQ(r.blpoi[p - 1], q);
      EXPECT_EQ(r.c.colpoi[q - 1], 0);
      EXPECT_EQ(r.m().coord, coord);
    } else if (name == "removal") {
      EXPECT_EQ(r.blpoi[p - 1], 0);
      EXPECT_EQ(flagged, static_cast<int>(ball.size()));
      for (int e : ball) EXPECT_EQ(r.ledge[e - 1], 1) << e;
      EXPECT_TRUE(r.contains(" IS ORPHAN")) << r.out;
    } else if (name == "move") {
      EXPECT_EQ(r.blpoi[p - 1], q);
      EXPECT_EQ(r.m().xyz(q)[2], 0.45);
      EXPECT_EQ(r.dispw[q - 1], 0.45);
      EXPECT_EQ(r.m().intmat, intmat);
      EXPECT_EQ(flagged, 0);
    } else if (name == "insertion") {
      const int n = np + 1;
      ASSERT_EQ(r.m().npoin, n);
      EXPECT_EQ(r.blpoi[p - 1], n);
      EXPECT_EQ(r.blpoi[n - 1], 0);
      EXPECT_EQ(r.c.colpoi[n - 1], 0);
      EXPECT_EQ(r.c.colpoi[q - 1], 0);
      const double* x = r.m().xyz(n);
      EXPECT_NEAR(x[0], 0.5, 1e-15);
      EXPECT_NEAR(x[1], 0.5, 1e-15);
      EXPECT_NEAR(x[2], 0.25, 1e-15);
      // dispw = z, field = x and grapw = (0, 0, 1) are linear: exact at the new point.
      EXPECT_NEAR(r.dispw[n - 1], x[2], 1e-14);
      EXPECT_NEAR(r.field[n - 1], x[0], 1e-14);
      EXPECT_NEAR(r.grapw[3 * (n - 1) + 2], 1, 1e-14);
      EXPECT_EQ(flagged, static_cast<int>(ball.size()));
      for (int e : ball) {
        EXPECT_EQ(r.ledge[e - 1], 1) << e;
        EXPECT_EQ(r.c.coltet[e - 1], 0) << e;
      }
      EXPECT_TRUE(r.contains(listed(" verification edges ierro ", 0) + "\n")) << r.out;
    } else if (name == "move refused") {
      // Nothing recorded that the mesh does not hold: q stays where it was, with its distance.
      EXPECT_EQ(r.blpoi[p - 1], 0);
      EXPECT_EQ(r.m().coord, coord);
      EXPECT_EQ(r.dispw[q - 1], 0.5);
      EXPECT_TRUE(r.contains(" trying to move point")) << r.out;
    } else {
      EXPECT_EQ(r.blpoi[p - 1], 0);
      EXPECT_EQ(r.m().npoin, np);
      EXPECT_EQ(r.m().intmat, intmat);
      EXPECT_TRUE(r.contains(listed(" trying a BL insert, npass ", 0) + "\n")) << r.out;
      EXPECT_TRUE(r.contains(listed(" trying a BL insert, npass ", 1) + "\n")) << r.out;
      EXPECT_TRUE(r.contains(listed(" insert reject, npass ", 1) + "\n")) << r.out;
    }
  }
}

// The vertex above p sits at exactly the layer size, 0.001 off p's normal (shifted in x) or under
// a normal tilted by 0.002 rad: the move puts it on the normal at the layer size. Its carried
// distance then differs from the target by rounding, or by the tilt (5e-7 of the 0.001 step):
// far below the step, so the move stands.
TEST(LayerPointSelection, ARoundingLevelRiseOfTheErrorIsNotAWrongMove) {
  for (const auto& [shift, tilt] : {std::pair{0.001, 0.0}, std::pair{0.0, 0.002}}) {
    SCOPED_TRACE(tilt);
    SelectionRig r;
    const int p = r.at(0.5, 0.5, 0), q = r.at(0.5, 0.5, 0.5);
    r.m().coord[3 * (q - 1)] += shift;
    // The measures of the shifted mesh, which the move's interpolation weights read.
    {
      KernelMesh& k = r.m();
      const int ndimn = 3, nnode = 4, nnmet = 6, one = 1, icrit = 1;
      const double htar2 = -1;
      int iroff = 0;
      qualtet(&ndimn, &nnode, &nnmet, &k.npoin, &k.nelem, &one, &k.nelem, k.im(), k.coord.data(),
              r.c.met.data(), r.c.velem.data(), r.c.qelem.data(), r.c.helem.data(), &iroff, &icrit,
              &htar2);
    }
    r.layer({p});
    r.sizlay = {0.5};
    if (tilt > 0) r.tilt(p, std::cos(tilt));
    const double volume6 = volumes6(r.m()).first;
    r.run();
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(r.contains(" trying to move point")) << r.out;
    EXPECT_FALSE(r.contains("MOVE INCREASING DISTANCE")) << r.out;
    EXPECT_EQ(r.blpoi[p - 1], q);
    EXPECT_EQ(r.faults(volume6), "") << r.out;
    // The moved vertex lies on p's normal at the layer size (the normal is tilted in x).
    EXPECT_NEAR(r.m().xyz(q)[0], 0.5 + 0.5 * std::sin(tilt), 1e-9);
    EXPECT_NEAR(r.m().xyz(q)[2], 0.5 * std::cos(tilt), 1e-9);
  }
}

TEST(LayerPointSelection, NoAdmissibleEdgeLeavesAnOrphan) {
  // One cell, every face a layer surface: a vertex off the cell's diagonal has no interior edge.
  SelectionRig r(1);
  std::fill(r.blref.begin(), r.blref.end(), 1);
  const Brute brute(r.m());
  int lonely = 0;
  for (int p = 1; p <= r.m().npoin && lonely == 0; ++p) {
    bool inner = false;
    for (const auto& e : brute.edges(r.m()))
      if ((e[0] == p || e[1] == p) && !brute.boundary_edge(r.m(), e[0], e[1])) inner = true;
    if (!inner) lonely = p;
  }
  ASSERT_NE(lonely, 0);
  r.layer({lonely});
  FedStdin in;
  r.run();
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.chosen(lonely), 0);
  EXPECT_EQ(r.blpoi[lonely - 1], 0);
  EXPECT_TRUE(r.contains(summary_line(1, 0, 0, 0, 1, 1))) << r.out;
  EXPECT_TRUE(r.contains(listed(" POINT ", lonely))) << r.out;
  EXPECT_TRUE(r.contains("IS ORPHAN")) << r.out;
  EXPECT_TRUE(r.contains("  ## TEMPORARY ERROR: OUTER LAYER SEEMS TOO LARGE ! => MUST STOP \n"));
  EXPECT_FALSE(r.contains("Press enter"));
  EXPECT_EQ(in.rest(), "x\n");
}

TEST(LayerPointSelection, AWallPointKeepsToItsWallUnlessAllItsFacesAreLayerSurfaces) {
  // p on the edge y = 0 of the wall: its faces are wall (5) and side (3).
  for (const bool side_is_layer : {false, true}) {
    SelectionRig r;
    if (side_is_layer) r.blref[2] = 1;
    const int p = r.at(0.5, 0, 0), up = r.at(0.5, 0, 0.5);
    r.layer({p});
    r.run();
    ASSERT_EQ(r.code, 0) << r.out;
    const int q = r.chosen(p);
    ASSERT_GT(q, 0) << r.out;
    const Brute brute(r.m());
    EXPECT_EQ(brute.boundary_edge(r.m(), p, q), !side_is_layer) << q;
    if (!side_is_layer) {
      // Straight up the side wall, on the spot: taken as it is.
      EXPECT_EQ(q, up);
      EXPECT_EQ(r.blpoi[p - 1], up);
      EXPECT_TRUE(r.contains(" #### blsetpopt => surface correction ")) << r.out;
    }
  }
}

TEST(LayerPointSelection, AnInsertionOnASideWallKeepsTheBoundarySound) {
  // p on the edge y = 0 of the wall, the side y = 0 no layer surface: the point goes up the side.
  SelectionRig r;
  const int p = r.at(0.5, 0, 0), up = r.at(0.5, 0, 0.5), np = r.m().npoin;
  const int nface = r.m().nface, nboun = r.c.d.nboun;
  r.layer({p});
  r.sizlay = {0.25};
  const double volume6 = volumes6(r.m()).first;
  r.run();
  ASSERT_EQ(r.code, 0) << r.out;
  ASSERT_EQ(r.m().npoin, np + 1) << r.out;
  const int n = np + 1;
  EXPECT_EQ(r.blpoi[p - 1], n);
  EXPECT_EQ(r.faults(volume6), "") << r.out;
  // Split on the side: two faces more, a boundary record for the new point, which lies on the
  // edge (p, up) at the layer height with its wall distance.
  EXPECT_EQ(r.m().nface, nface + 2);
  EXPECT_EQ(r.c.d.nboun, nboun + 1);
  EXPECT_NE(r.c.d.lpoib[n - 1], 0);
  const Brute brute(r.m());
  EXPECT_TRUE(brute.boundary_edge(r.m(), p, n));
  EXPECT_TRUE(brute.boundary_edge(r.m(), n, up));
  EXPECT_NEAR(r.m().xyz(n)[1], 0, 1e-15);
  EXPECT_NEAR(r.m().xyz(n)[2], 0.25, 1e-15);
  EXPECT_NEAR(r.dispw[n - 1], r.m().xyz(n)[2], 1e-14);
}

TEST(LayerPointSelection, FatalStopsAndTheEarlyReturn) {
  const struct {
    const char* name;
    int code;
    const char* says;
  } cases[] = {
      {"target on the point", DRAVIK_EXIT_ERROR, " OPTIMAL POINT AND BASE POINT IDENTICAL \n"},
      {"move away", DRAVIK_EXIT_ERROR,
       " ## WARNING: BLPOINT: MOVE INCREASING DISTANCE TO OPTIMAL SIZE ! \n"},
      {"no faces", DRAVIK_EXIT_TOPOLOGY, "  NO NEIGH. FACES !, CHECK THE MESH\n"},
      {"ierro set", 0, " ** entering blpoint "},
  };
  for (const auto& cs : cases) {
    SelectionRig r;
    const std::string name = cs.name;
    const int p = r.at(0.5, 0.5, 0), q = r.at(0.5, 0.5, 0.5);
    r.layer({p});
    if (name == "target on the point") r.sizlay = {0};
    if (name == "move away") {
      // Moved down to 0.45, q would take a distance from its neighbours far above 0.5.
      r.sizlay = {0.45};
      for (int v = 1; v <= r.m().npoin; ++v)
        if (v != q) r.dispw[v - 1] = 10;
    }
    int lonely = p;
    if (name == "no faces") {
      // An interior vertex that claims a boundary record.
      r.layer({q});
      r.c.d.lpoib[q - 1] = 1;
      lonely = q;
    }
    if (name == "ierro set") r.ierro = 3;
    const std::vector<int> intmat = r.m().intmat;
    r.run();
    EXPECT_EQ(r.code, cs.code) << name << "\n" << r.out;
    EXPECT_TRUE(r.contains(cs.says)) << name << "\n" << r.out;
    EXPECT_EQ(r.blpoi[lonely - 1], 0) << name;
    EXPECT_EQ(r.m().intmat, intmat) << name;
    if (name == "ierro set") {
      EXPECT_EQ(r.ierro, 3);
      EXPECT_FALSE(r.contains(" point ip "));
    }
  }
}

TEST(LayerPointSelection, TheSuccessorsAreDumpedOnlyUnderTheDebugFlag) {
  for (const int flag : {0, 1}) {
    SelectionRig r;
    const int p = r.at(0.5, 0.5, 0), q = r.at(0.5, 0.5, 0.5);
    r.layer({p});
    const std::string dir = temp_dir();
    dbugf = flag;
    {
      InFolder in(dir);
      r.run();
    }
    dbugf = 0;
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.blpoi[p - 1], q);
    EXPECT_EQ(std::filesystem::exists(dir + "/edgbl.meshb"), flag == 1);
    if (flag == 1) {
      // The reader looks in the data folder: point it at dir for the call.
      const char* was = std::getenv("DRAVIK_TEST_DATA");
      const std::string saved = was != nullptr ? was : "";
      setenv("DRAVIK_TEST_DATA", dir.c_str(), 1);
      EXPECT_EQ(read_file_edges("edgbl.meshb"), (std::vector<std::array<int, 2>>{{p, q}}));
      if (was != nullptr)
        setenv("DRAVIK_TEST_DATA", saved.c_str(), 1);
      else
        unsetenv("DRAVIK_TEST_DATA");
    }
  }
}

TEST(LayerPointSelection, TheEarlierVariantNormalisesAndReportsOnly) {
  SelectionRig r;
  const int p = r.at(0.5, 0.5, 0), c = r.at(0.5, 0, 0), weak = r.at(1, 1, 1);
  r.layer({p, c});
  r.grapw[3 * (p - 1) + 2] = 2;
  r.grapw[3 * (c - 1)] = 3, r.grapw[3 * (c - 1) + 2] = 4;
  r.grapw[3 * (weak - 1)] = 0.05, r.grapw[3 * (weak - 1) + 2] = 0;
  r.blpoi[c - 1] = 9;  // ledg2: c is already continued
  const std::vector<int> intmat = r.m().intmat;
  const std::vector<double> coord = r.m().coord;
  const std::vector<int> colpoi = r.c.colpoi;
  const std::string dir = temp_dir();
  {
    InFolder in(dir);
    r.run(true);
  }
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.grapw[3 * (p - 1) + 2], 1);
  EXPECT_EQ(r.grapw[3 * (c - 1)], 0.6);
  EXPECT_EQ(r.grapw[3 * (c - 1) + 2], 0.8);
  EXPECT_EQ(r.grapw[3 * (weak - 1)], 0.05);
  EXPECT_EQ(r.grapw[3 * (weak - 1) + 2], 0);
  EXPECT_TRUE(r.contains("  ## ERROR: BL_POINT: GRADIANT OF THE DISTANCE MAP IS NULL ! \n"));
  EXPECT_TRUE(r.contains(listed(" Number of nul components ", 1) + "\n")) << r.out;
  // Nothing selected, nothing changed: p remains, c counts as selected.
  EXPECT_EQ(r.chosen(p), 0);
  EXPECT_EQ(r.blpoi[p - 1], 0);
  EXPECT_EQ(r.blpoi[c - 1], 9);
  EXPECT_TRUE(r.contains(summary_line(1, 0, 1, 0, 1, 2))) << r.out;
  EXPECT_TRUE(r.contains(listed(" REMOVED ", 0) + "\n"));
  EXPECT_EQ(r.m().intmat, intmat);
  EXPECT_EQ(r.m().coord, coord);
  EXPECT_EQ(r.c.colpoi, colpoi);
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

}  // namespace
}  // namespace dravik::test
