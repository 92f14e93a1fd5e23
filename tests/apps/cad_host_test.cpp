// The CAD road as a user meets it: damaged and degenerate model files, the names of what it
// writes, what its log holds.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "host_fixture.h"
#include "mesh_readback.h"
#include "mesh_soundness.h"

namespace cad_host {

using dravik::test::host::enclosed_volume;
using dravik::test::host::Host;
using dravik::test::host::Result;
using dravik::test::host::slurp;
using dravik::test::host::stop_at_temporary;
using dravik::test::host::TemporaryStop;
namespace fs = std::filesystem;

// The triangle edges used once (their ends), sorted.
std::vector<std::pair<int, int>> open_edges(const dravik::test::MeshFile& mesh) {
  std::map<std::pair<int, int>, int> uses;
  for (const auto& t : mesh.tri)
    for (int j = 0; j < 3; ++j)
      ++uses[{std::min(t[j], t[(j + 1) % 3]), std::max(t[j], t[(j + 1) % 3])}];
  std::vector<std::pair<int, int>> open;
  for (const auto& [e, k] : uses)
    if (k == 1) open.push_back(e);
  return open;
}

// Triangle edges used once, and more than twice: 0 and 0 for a closed surface.
std::array<int, 2> open_and_shared(const dravik::test::MeshFile& mesh) {
  std::map<std::pair<int, int>, int> uses;
  for (const auto& t : mesh.tri)
    for (int j = 0; j < 3; ++j)
      ++uses[{std::min(t[j], t[(j + 1) % 3]), std::max(t[j], t[(j + 1) % 3])}];
  std::array<int, 2> n = {0, 0};
  for (const auto& [e, k] : uses) {
    n[0] += k == 1 ? 1 : 0;
    n[1] += k > 2 ? 1 : 0;
  }
  return n;
}

// The area of a surface's triangles.
double surface_area(const dravik::test::MeshFile& mesh) {
  double area = 0;
  for (const auto& t : mesh.tri) {
    const auto &a = mesh.ver[t[0] - 1], &b = mesh.ver[t[1] - 1], &c = mesh.ver[t[2] - 1];
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    area += 0.5 * std::hypot(u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                             u[0] * v[1] - u[1] * v[0]);
  }
  return area;
}

class CadModelHost : public Host {
 protected:
  // A data file copied in, with `from` replaced by `to` (once, and it must be there) and cut
  // to `keep` bytes when keep > 0.
  void damaged_copy(const char* data, const std::string& name, const std::string& from,
                    const std::string& to, size_t keep = 0) const {
    std::string text = slurp(dravik::test::data_path(data));
    if (!from.empty()) {
      const size_t at = text.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      text.replace(at, from.size(), to);
    }
    if (keep > 0) text.resize(keep);
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::set<std::string> inputs_and(std::set<std::string> out) const {
    out.insert({"cube.mesh", "cube.sol", "sphere.mesh"});
    return out;
  }
};

// A box with a square through-hole: the holed faces' boundary points lie on a regular grid, where
// a point's search for its triangle stopped at a vertex as far as all its faces. Every size
// meshes it whole: closed, the ten faces, the volume 2 - 0.6 * 0.6.
TEST_F(CadModelHost, ABoxWithASquareHoleMeshesAtEverySize) {
  fs::copy_file(dravik::test::data_path("occ-sqhole.brep"), dir_ / "sq.brep");
  for (const char* h : {"0.2", "0.1"}) {
    SCOPED_TRACE(h);
    const Result r = run(std::string("-cad sq.brep -imem 1 -out sq -hmax ") + h);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const auto mesh = dravik::test::read_mesh_file((dir_ / "sq.meshb").string());
    ASSERT_TRUE(mesh.ok);
    EXPECT_EQ(open_and_shared(mesh), (std::array<int, 2>{0, 0}));
    EXPECT_EQ(std::set<int>(mesh.triref.begin(), mesh.triref.end()).size(), 10u);
    EXPECT_NEAR(std::fabs(enclosed_volume(mesh)), 2.0 - 0.36, 1e-12);
  }
}

// Without -geotol the model's curved faces were sized by a 30 degree angle alone: the cylinder
// came out 2.6 % short of its volume, the torus 13.7 %, the sphere 12.2 %. They are sized by
// their curvature within the tolerance every mesh road keeps by default, read from the model;
// -no-geoapp-surf leaves the angle alone, as before.
TEST_F(CadModelHost, CurvedFacesKeepTheirShapeWithinTheDefaultTolerance) {
  const struct {
    const char* model;
    const char* hmax;
    double volume;
  } cases[] = {
      {"occ-cyl", "0.5", M_PI * 0.25 * 1.0},             // radius 0.5, height 1
      {"occ-torus", "0.5", 2 * M_PI * M_PI * 1 * 0.09},  // radii 1 and 0.3
      {"sphere", "1", 4 * M_PI / 3},                     // radius 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    fs::copy_file(dravik::test::data_path(std::string(c.model) + ".brep"),
                  dir_ / (std::string(c.model) + ".brep"), fs::copy_options::overwrite_existing);
    const std::string words =
        std::string("-cad ") + c.model + ".brep -imem 1 -out o -hmax " + c.hmax;
    const Result r = run(words);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const auto mesh = dravik::test::read_mesh_file((dir_ / "o.meshb").string());
    ASSERT_TRUE(mesh.ok);
    EXPECT_EQ(open_and_shared(mesh), (std::array<int, 2>{0, 0}));
    const double v = std::fabs(enclosed_volume(mesh));
    EXPECT_LT(v, c.volume);
    EXPECT_GT(v, (1 - 0.015) * c.volume);
    const Result off = run(words + " -no-geoapp-surf");
    ASSERT_EQ(off.status, 0) << off.out << off.err;
    const auto coarse = dravik::test::read_mesh_file((dir_ / "o.meshb").string());
    ASSERT_TRUE(coarse.ok);
    EXPECT_LT(std::fabs(enclosed_volume(coarse)), (1 - 0.02) * c.volume);
    EXPECT_LT(coarse.ver.size(), mesh.ver.size());
  }
}

// Damaged STEP files: a syntax error or a reference to no entity makes the reader's transfer
// follow a null handle (the process died of it), build a shell where the file held a solid, or
// give nothing. Each ends with the file code, says why, writes nothing; the log holds no
// terminal escapes.
TEST_F(CadModelHost, DamagedStepFilesEndWithTheFileCodeSayingWhy) {
  struct Case {
    const char* data;
    const char* from;
    const char* to;
    size_t keep;
  };
  const Case cases[] = {
      {"occ-box.step", "#245 = VECTOR('',#246", "#245 = VEC7OR('',#246", 0},
      {"occ-box.step", "#26 = SURFACE_CURVE('',#27", "#26 = 1URFACE_CURVE('',#27", 0},
      {"occ-hole.step", "#169 = LINE('',#170", "#169 = LINE('',3170", 0},
      {"occ-box.step", "", "", 4614},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.data) + " " + c.to + " " + std::to_string(c.keep));
    damaged_copy(c.data, "bad.step", c.from, c.to, c.keep);
    const Result r = run("-cad bad.step -hmax 0.5 -imem 1 -out bad");
    EXPECT_EQ(r.status, 14) << r.out << r.err;
    // Said once, where errors go; a file that was opened and read is not one that cannot be.
    const std::string why = "  ## ERROR: CAD_MESHMODEL: bad.step: THE STEP READER ";
    EXPECT_NE(r.err.find(why), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(why), r.err.rfind(why)) << r.err;
    EXPECT_EQ(r.out.find(why), std::string::npos) << r.out;
    EXPECT_EQ((r.out + r.err).find("CANNOT OPEN FILE"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    EXPECT_EQ(files(), inputs_and({"bad.step"}));
    fs::remove(dir_ / "bad.step");
  }
}

// A NaN in one 2D curve of a BRep is refused at the door, naming the face, instead of a search
// that never ends.
TEST_F(CadModelHost, NonFiniteGeometryIsRefusedNamingTheFace) {
  damaged_copy("occ-box.brep", "nan.brep", "\n1 1 0 0 -1 \n", "\n1 nan 0 0 -1 \n");
  const Result r = run("-cad nan.brep -hmax 0.2 -imem 1 -out nan");
  EXPECT_EQ(r.status, 14) << r.out << r.err;
  const std::regex why("nan\\.brep: BODY 1, FACE [0-9]+ .*GEOMETRY IS NOT FINITE");
  EXPECT_TRUE(std::regex_search(r.err, why)) << r.err;
  EXPECT_FALSE(std::regex_search(r.out, why)) << r.out;
  EXPECT_EQ(files(), inputs_and({"nan.brep"}));
}

// One number changed in a model: the sphere's or the torus's seam curve moved far round the
// closed direction (the face's mesher never ended), the torus's radius changed under its edges
// (a mesh of neither written with success). Each ends with the file code within a bound, on
// the CAD road and beside an input mesh, naming the face; nothing is written.
TEST_F(CadModelHost, AModelWhoseFacesDisagreeWithTheirEdgesEndsWithTheFileCode) {
  const char* torus = "\n5 0 0 0 0 0 1 1 0 -0 -0 1 0 1 0.29999999999999999\n";
  struct Case {
    const char *data, *from, *to, *why;
  } const cases[] = {
      {"sphere.brep", "\n1 6.2831853071795862 -6.2831853071795862 0 1 \n",
       "\n1 123456789. -6.2831853071795862 0 1 \n", "ITS U PARAMETERS RUN FROM 0 TO 123456789"},
      {"occ-torus.brep", "\n1 6.2831853071795862 -0 0 1 \n", "\n1 123456789. -0 0 1 \n",
       "ITS U PARAMETERS RUN FROM 0 TO 123456789"},
      {"occ-torus.brep", torus, "\n5 0 0 0 0 0 1 1 0 -0 -0 1 0 1 0.5\n",
       "ITS SURFACE PASSES 0.2 FROM ITS EDGE 1"},
      {"occ-torus.brep", torus, "\n5 0 0 0 0 0 1 1 0 -0 -0 1 0 1 1.5\n",
       "ITS SURFACE PASSES 1.2 FROM ITS EDGE 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    damaged_copy(c.data, "bad.brep", c.from, c.to);
    const std::string face = std::string("BODY 1, FACE 1: ") + c.why;
    const Result r = run("-cad bad.brep -hmax 0.2 -imem 1 -out bad", 60);
    EXPECT_EQ(r.status, 14) << r.out << r.err;
    EXPECT_NE(r.err.find("  ## ERROR: CAD_MESHMODEL: bad.brep: " + face), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("  ## ERROR: CAD_MESHMODEL: bad.brep: " + face), std::string::npos)
        << r.out;
    const Result in = run("-in sphere -cad bad.brep -hmax 0.3 -imem 1 -out bad", 60);
    EXPECT_EQ(in.status, 14) << in.out << in.err;
    EXPECT_EQ(in.err.rfind("  ## ERROR: DRAVIK: THE CAD MODEL bad.brep CANNOT BE USED: " + face, 0),
              0u)
        << in.err;
    EXPECT_EQ(files(), inputs_and({"bad.brep"}));
  }
  // A model the reader refuses does not leave the input mesh adapted without it either.
  damaged_copy("box.brep", "bad.brep", "", "", 500);
  const Result cut = run("-in sphere -cad bad.brep -hmax 0.3 -imem 1 -out bad", 60);
  EXPECT_EQ(cut.status, 14) << cut.out << cut.err;
  EXPECT_EQ(cut.err,
            "  ## ERROR: DRAVIK: THE CAD MODEL bad.brep CANNOT BE USED: ITS BREP TEXT IS NOT WHOLE "
            "(A SHAPE LIST CUT SHORT) \n\n  ## FATAL ERROR: DRAVIK: AN INPUT FILE CONTAINS INVALID "
            "DATA \n");
  EXPECT_EQ(files(), inputs_and({"bad.brep"}));
}

// Damaged models (tests/data/damage-cad-models.py): a surface radius 1.6 times its edges'
// (a mesh of the wrong shape written with success), a radius of 1e300 (the mesher never ended,
// its log flooding), one EDGE_CURVE written twice (an open surface with a warning), a BRep node
// moved off its edges (a mesh vertex 0.3 off the box), a coordinate of 1.E+400 (no double
// holds it). Each ends at once with the file code naming its cause, meshed alone or beside an input
// mesh; nothing is written.
TEST_F(CadModelHost, DamagedModelsEndWithTheFileCodeAtOnce) {
  const std::pair<const char*, const char*> cases[] = {
      {"occ-cone-radius.step", "BODY 1, FACE 1: ITS SURFACE PASSES 0.429 FROM ITS EDGE 1"},
      {"occ-cone-far.step", "BODY 1, FACE 1: ITS SURFACE PASSES 8.94e+299 FROM ITS EDGE 1"},
      {"occ-hole-far.step", "BODY 1, FACE 7: ITS SURFACE PASSES 1e+300 FROM ITS EDGE 10"},
      {"occ-box-twin-edge.step", "ITS CLOSED SHELL #16 READS BACK OPEN"},
      {"occ-box-node.brep", "BODY 1, NODE 1: IT LIES 0.3 FROM THE END OF ITS EDGE 1"},
      {"occ-box-huge.step",
       "THE NUMBER 1.E+400 ON LINE 37 (#25) LIES BEYOND THE RANGE OF A DOUBLE"},
  };
  for (const auto& [file, why] : cases) {
    SCOPED_TRACE(file);
    fs::copy_file(dravik::test::data_path(file), dir_ / file);
    const Result r = run(std::string("-cad ") + file + " -hmax 0.3 -imem 1 -out bad", 30);
    EXPECT_EQ(r.status, 14) << r.out.substr(0, 3000) << r.err;
    const std::string line = std::string("  ## ERROR: CAD_MESHMODEL: ") + file + ": " + why;
    EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find(line), std::string::npos) << r.out.substr(0, 3000);
    const Result in =
        run(std::string("-in sphere -cad ") + file + " -hmax 0.3 -imem 1 -out bad", 30);
    EXPECT_EQ(in.status, 14) << in.err;
    EXPECT_EQ(in.err.rfind(std::string("  ## ERROR: DRAVIK: THE CAD MODEL ") + file +
                               " CANNOT BE USED: " + why,
                           0),
              0u)
        << in.err;
    EXPECT_EQ(files(), inputs_and({file}));
    fs::remove(dir_ / file);
  }
  // The clean models meshed beside them: closed, on the cone's area (pi (0.8 + 0.3) sqrt(1.25)
  // + pi (0.64 + 0.09)) within the chords' loss.
  fs::copy_file(dravik::test::data_path("occ-cone.step"), dir_ / "cone.step");
  const Result r = run("-cad cone.step -hmax 0.3 -imem 1 -out cone.mesh", 30);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const auto mesh = dravik::test::read_mesh_file((dir_ / "cone.mesh").string());
  ASSERT_TRUE(mesh.ok);
  EXPECT_EQ(open_and_shared(mesh), (std::array<int, 2>{0, 0}));
  const double area = surface_area(mesh);
  const double exact = M_PI * 1.1 * std::sqrt(1.25) + M_PI * 0.73;
  EXPECT_LT(area, exact);
  EXPECT_GT(area, 0.98 * exact);
}

// Damaged models the readers take (the layer's tests name every kind): a STEP sphere whose
// surface radius reads 1.6 or 123456789 while the vertex its face is bounded by stays at radius
// 1 (a sphere of radius 1.6 written with success; 2.6e9 edge points asked and code 5), a BRep
// word where a number belongs (the face mesher failed: code 4). Each ends with the file code at
// once, naming the damage, and writes nothing. A BRep vertex of tolerance 1000 (an open surface
// 26 % short written with success) meshes as the clean tee: closed, the same area.
TEST_F(CadModelHost, DamagedTextsEndWithTheFileCodeAndAHugeToleranceMeshesTheModel) {
  struct Case {
    const char* data;
    const char* name;
    const char* from;
    const char* to;
    const char* why;
  };
  const Case cases[] = {
      {"occ-sphere.step", "bad.step", "#23,1.);", "#23,1.6);",
       "ITS FACE #17 IS BOUNDED BY ITS VERTEX #20 ALONE, WHICH LIES 0.6 FROM THE FACE'S SURFACE"},
      {"occ-sphere.step", "bad.step", "#23,1.);", "#23,123456789.);",
       "ITS FACE #17 IS BOUNDED BY ITS VERTEX #20 ALONE, WHICH LIES 1.23e+08 FROM THE FACE'S"},
      {"sphere.brep", "bad.brep", "\n1 6.2831853071795862 -6.2831853071795862 0 1 \n",
       "\n1 6.2831853071795862 -6.2831853071795862 0 x \n",
       "ITS BREP TEXT HOLDS 'x' ON LINE 7 WHERE A NUMBER BELONGS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.data) + ": " + c.to);
    damaged_copy(c.data, c.name, c.from, c.to);
    const Result r = run(std::string("-cad ") + c.name + " -hmax 0.15 -imem 1 -out bad", 30);
    EXPECT_EQ(r.status, 14) << r.out.substr(0, 3000) << r.err;
    const std::string line = std::string("  ## ERROR: CAD_MESHMODEL: ") + c.name + ": " + c.why;
    EXPECT_EQ(r.out.find(line), std::string::npos) << r.out.substr(0, 3000);
    EXPECT_EQ(r.err.rfind(line, 0), 0u) << r.err;
    EXPECT_EQ(r.err.rfind(line), 0u) << r.err;
    EXPECT_EQ(files(), inputs_and({c.name}));
    fs::remove(dir_ / c.name);
  }
  double area[2] = {0, 0};
  for (int huge = 0; huge < 2; ++huge) {
    SCOPED_TRACE(huge);
    damaged_copy("occ-tee.brep", "tee.brep", huge ? "\nVe\n1.00000000067229e-07\n" : "",
                 "\nVe\n1000\n");
    const Result r = run("-cad tee.brep -hmax 0.3 -imem 1 -out tee.mesh", 60);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const auto mesh = dravik::test::read_mesh_file((dir_ / "tee.mesh").string());
    ASSERT_TRUE(mesh.ok);
    EXPECT_EQ(open_and_shared(mesh), (std::array<int, 2>{0, 0}));
    area[huge] = surface_area(mesh);
  }
  EXPECT_NEAR(area[1], area[0], 1e-12 * area[0]);
}

// A profile turned a full turn about z and a disc swept along a B-spline (occ-revolve,
// occ-pipe): the modeller keeps the profile and the disc as free faces, lying in the solid on its
// seam half-plane and on its start cap. Both were meshed with the free face, open along 34 and 31
// triangle edges where it meets the solid, and the run ended 0 with nothing on standard error.
// The free face is now left out with a warning naming it, and the solid meshes closed: every
// vertex on it, its area and volume the kernel's (the turned profile's 10.6769 and 1.54462, the
// pipe's 1.67421 and 0.0989923). Naming the free face with -adap-surf-ids asks for a surface
// that cannot close: the file code, naming the face, its open edges and the faces they lie on,
// and nothing written.
TEST_F(CadModelHost, AFaceLeftOverFromBuildingASolidIsLeftOutAndTheSolidMeshesClosed) {
  struct Case {
    const char* data;
    const char* faces;
    const char* all;
    const char* solid;  // the ids that mesh the solid alone
    double area, volume, tol, vtol;
  };
  // The tube of radius 0.15 at -hmax 0.15, a heptagon in section: 3 % of its area and 12 % of
  // its volume fall inside.
  const Case cases[] = {
      {"occ-revolve.brep",
       "FACE 6 (BODY 2) ALONG ITS EDGES 9 10 11 12 13, WHICH LIE ON FACES 1 2 3 4 5", "1-6", "1-5",
       10.676909529801124, 1.5446163880149817, 0.01, 0.01},
      {"occ-revolve.step",
       "FACE 6 (BODY 2) ALONG ITS EDGES 9 10 11 12 13, WHICH LIE ON FACES 1 2 3 4 5", "1-6", "1-5",
       10.676909529801124, 1.5446163880149817, 0.01, 0.01},
      {"occ-pipe.brep", "FACE 4 (BODY 2) ALONG ITS EDGE 4, WHICH LIES ON FACES 1 2", "1-4", "1-3",
       1.6742100008655185, 0.09899227200086794, 0.04, 0.13},
      {"occ-pipe.step", "FACE 4 (BODY 2) ALONG ITS EDGE 4, WHICH LIES ON FACES 1 2", "1-4", "1-3",
       1.6742100008655185, 0.09899227200086794, 0.04, 0.13},
  };
  // The distance of a point to the turned profile's surface, in its (r, z) half-plane.
  const double profile[][2] = {{0.2, 0}, {0.8, 0}, {0.6, 0.5}, {0.9, 1}, {0.2, 1}, {0.2, 0}};
  const auto off_profile = [&](const std::array<double, 3>& p) {
    const double r = std::hypot(p[0], p[1]), z = p[2];
    double d = HUGE_VAL;
    for (int k = 0; k < 5; ++k) {
      const double* a = profile[k];
      const double* b = profile[k + 1];
      const double e[2] = {b[0] - a[0], b[1] - a[1]};
      const double t = std::clamp(
          ((r - a[0]) * e[0] + (z - a[1]) * e[1]) / (e[0] * e[0] + e[1] * e[1]), 0.0, 1.0);
      d = std::min(d, std::hypot(r - a[0] - t * e[0], z - a[1] - t * e[1]));
    }
    return d;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    fs::copy_file(dravik::test::data_path(c.data), dir_ / c.data);
    const Result r = run(std::string("-cad ") + c.data + " -hmax 0.15 -imem 1 -out o.mesh", 60);
    ASSERT_EQ(r.status, 0) << r.out.substr(0, 3000) << r.err;
    const std::string warning =
        std::string("  ## WARNING: CAD_MESHMODEL: ") + c.data +
        ": FACES THAT BELONG TO NO SOLID END ON ITS FACES WITHOUT SHARING THEIR EDGES AND ARE "
        "LEFT OUT OF THE SURFACE, WHICH THE SOLIDS CLOSE: " +
        c.faces + " (-adap-surf-ids " + c.all +
        " INCLUDES THEM, AND IS REFUSED: THEIR SURFACE CANNOT CLOSE)";
    EXPECT_EQ(r.err.rfind(warning, 0), 0u) << r.err;
    const auto mesh = dravik::test::read_mesh_file((dir_ / "o.mesh").string());
    ASSERT_TRUE(mesh.ok);
    EXPECT_EQ(open_and_shared(mesh), (std::array<int, 2>{0, 0}));
    // Chords and flat triangles fall inside a convex stretch and outside a concave one.
    EXPECT_NEAR(surface_area(mesh), c.area, c.tol * c.area);
    EXPECT_NEAR(std::fabs(enclosed_volume(mesh)), c.volume, c.vtol * c.volume);
    if (c.all == std::string("1-6")) {
      double worst = 0;
      for (const auto& p : mesh.ver) worst = std::max(worst, off_profile(p));
      EXPECT_LT(worst, 1e-9);
    }
    for (const char* f : {"o.mesh", "o.sol"}) fs::remove(dir_ / f);
    // Named, the free face is refused before any meshing.
    const Result named = run(std::string("-cad ") + c.data + " -hmax 0.15 -imem 1 -adap-surf-ids " +
                                 c.all + " -out o.mesh",
                             60);
    EXPECT_EQ(named.status, 14) << named.out.substr(0, 3000) << named.err;
    const std::string line = std::string("  ## ERROR: CAD_MESHMODEL: ") + c.data +
                             ": FACES END ON OTHER FACES WITHOUT SHARING THEIR EDGES, SO THEIR "
                             "SURFACE CANNOT CLOSE: " +
                             c.faces +
                             " (FACES LEFT OVER FROM BUILDING A SOLID? MESH THE OTHERS ALONE WITH "
                             "-adap-surf-ids " +
                             c.solid + ")";
    EXPECT_EQ(named.err.rfind(line, 0), 0u) << named.err;
    EXPECT_EQ(files(), inputs_and({c.data}));
    fs::remove(dir_ / c.data);
  }
}

// The unit sphere's facets fold by up to 20 degrees: at -rdg-tol 170 many folds are ridges,
// lines inside the model's one face that follow no CAD edge. The points the adaptation put on
// them stayed on the chords of the facets (radius down to 0.98); every surface vertex of the
// adapted mesh is on the sphere, and the volume stays the ball's.
TEST_F(CadModelHost, PointsOnRidgesInsideAFaceLieOnTheModel) {
  fs::copy_file(dravik::test::data_path("sphere.brep"), dir_ / "sphere.brep");
  const Result r =
      run("-in sphere -cad sphere.brep -hmax 0.2 -rdg-tol 170 -imem 1 -out o.mesh", 300);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const auto mesh = dravik::test::read_mesh_file((dir_ / "o.mesh").string());
  ASSERT_TRUE(mesh.ok);
  ASSERT_GT(mesh.tri.size(), 400u);
  double worst = 0;
  for (const auto& t : mesh.tri)
    for (int v : t) {
      const auto& p = mesh.ver[v - 1];
      worst = std::max(worst, std::fabs(std::hypot(p[0], p[1], p[2]) - 1));
    }
  EXPECT_LT(worst, 1e-9);
  const double volume = std::fabs(enclosed_volume(mesh));
  EXPECT_GT(volume, 0.95 * 4 * M_PI / 3);
  EXPECT_LT(volume, 4 * M_PI / 3);
}

// A damaged coordinate puts a corner of the box on another: the model is refused before
// meshing, naming the nodes, instead of faces that fail on identical points.
TEST_F(CadModelHost, AModelWhosePointsCollapseIsRefused) {
  damaged_copy("occ-box.step", "col.step", "#244 = CARTESIAN_POINT('',(0.,0.,0.));",
               "#244 = CARTESIAN_POINT('',(0.,0.,1.));");
  const Result r = run("-cad col.step -hmax 0.3 -imem 1 -out col");
  EXPECT_EQ(r.status, 14) << r.out << r.err;
  const std::regex why("col\\.step: BODY 1, NODES [0-9]+ AND [0-9]+ ARE AT ONE PLACE");
  EXPECT_TRUE(std::regex_search(r.err, why)) << r.err;
  EXPECT_FALSE(std::regex_search(r.out, why)) << r.out;
  EXPECT_EQ(files(), inputs_and({"col.step"}));
}

// A solid whose shell holds no face: no surface to write, the file code.
TEST_F(CadModelHost, AModelWithoutFacesEndsWithTheFileCodeAndWritesNothing) {
  std::ofstream(dir_ / "empty.brep") << "DBRep_DrawableShape\n\nCASCADE Topology V3, (c) Open "
                                        "Cascade\nLocations 0\nCurve2ds 0\nCurves 0\nPolygon3D "
                                        "0\nPolygonOnTriangulations 0\nSurfaces 0\nTriangulations "
                                        "0\n\nTShapes 2\nSh\n\n0101000\n*\nSo\n\n1100000\n+2 0 "
                                        "*\n\n+1 0 \n";
  const Result r = run("-cad empty.brep -hmax 0.2 -imem 1 -out empty");
  EXPECT_EQ(r.status, 14) << r.out << r.err;
  EXPECT_NE(r.err.find("HAS NO FACE: NOTHING IS WRITTEN"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("HAS NO FACE: NOTHING IS WRITTEN"), std::string::npos) << r.out;
  EXPECT_EQ(files(), inputs_and({"empty.brep"}));
}

// The output name's extension is honoured as on the file road: .mesh gives text files, .meshb
// or no extension binary ones.
TEST_F(CadModelHost, TheOutputExtensionChoosesTheFiles) {
  fs::copy_file(dravik::test::data_path("box.brep"), dir_ / "box.brep");
  const std::pair<const char*, std::set<std::string>> cases[] = {
      {"o.mesh", {"o.mesh", "o.sol"}},
      {"o.meshb", {"o.meshb", "o.solb"}},
      {"o", {"o.meshb", "o.solb"}},
  };
  for (const auto& [out, written] : cases) {
    SCOPED_TRACE(out);
    const Result r = run(std::string("-cad box.brep -hmax 0.5 -imem 1 -out ") + out);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::set<std::string> expected = written;
    expected.insert("box.brep");
    EXPECT_EQ(files(), inputs_and(expected));
    const auto mesh = dravik::test::read_mesh_file((dir_ / *written.begin()).string());
    ASSERT_TRUE(mesh.ok);
    EXPECT_EQ(open_and_shared(mesh), (std::array<int, 2>{0, 0}));
    for (const std::string& f : written) fs::remove(dir_ / f);
  }
}

// The log of a run at -v 1 holds no heap address (it differs from run to run).
TEST_F(CadModelHost, TheLogHoldsNoAddress) {
  fs::copy_file(dravik::test::data_path("box.brep"), dir_ / "box.brep");
  const Result r = run("-cad box.brep -hmax 0.5 -imem 1 -v 1 -nproc 1 -out a");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::smatch m;
  EXPECT_FALSE(std::regex_search(r.out, m, std::regex("0x[0-9a-f]{6,}"))) << m.str();
}

// An open model (one free face, read from STEP) meshes, with a word that its surface bounds no
// volume; the written surface is open only along the face's edges.
TEST_F(CadModelHost, AnOpenModelMeshesWithAWarning) {
  fs::copy_file(dravik::test::data_path("occ-open.step"), dir_ / "open.step");
  const Result r = run("-cad open.step -hmax 0.25 -imem 1 -out open");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("  ## WARNING: CAD_MESHMODEL: THE MODEL IS OPEN OR OVERLAPS (4 CAD EDGES "
                       "ON ONE FACE, 0 ON MORE THAN TWO): ITS SURFACE CANNOT BOUND A VOLUME \n"),
            std::string::npos)
      << r.out;
  const auto mesh = dravik::test::read_mesh_file((dir_ / "open.meshb").string());
  ASSERT_TRUE(mesh.ok);
  EXPECT_EQ(open_and_shared(mesh)[1], 0);
  // Open along the square's sides only, and all round them (their lengths add up to 4).
  double length = 0;
  for (const auto& [a, b] : open_edges(mesh)) {
    const auto &p = mesh.ver[a - 1], &q = mesh.ver[b - 1];
    bool side = false;
    for (int axis = 0; axis < 2; ++axis)
      for (double x : {0.0, 1.0})
        side = side || (std::fabs(p[axis] - x) < 1e-12 && std::fabs(q[axis] - x) < 1e-12);
    EXPECT_TRUE(side) << a << " " << b;
    length += std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
  }
  EXPECT_NEAR(length, 4.0, 1e-12);
}

// A fault that reaches the host ends the run with a line and the internal code, not with the
// signal, and removes what the run had not finished: the fault is sent while an output is being
// written (the run stopped as its temporary file appears), and no file of it is left.
TEST_F(CadModelHost, AFaultEndsTheRunWithALineAndACode) {
  const fs::path out = logs_ / "fault.out", err = logs_ / "fault.err";
  bool midway = false;
  // The stop must come while the file is written; a run already past it is tried again.
  for (int attempt = 0; attempt < 5 && !midway; ++attempt) {
    for (const auto& f : fs::directory_iterator(dir_))
      if (f.path().filename() != "cube.mesh") fs::remove(f.path());
    const std::set<std::string> before = files();
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir_.c_str(), IN_CREATE), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(127);
      // A caught fault leaves the run's frames behind: what they held stays allocated, and a
      // sanitized build's leak check would end the process with a code of its own.
      if (const char* asan = std::getenv("ASAN_OPTIONS"))
        setenv("ASAN_OPTIONS", (std::string(asan) + ":detect_leaks=0").c_str(), 1);
      const std::string redirect = "exec '" DRAVIK_HOST "' -in cube.mesh -hmax 0.05 -out f > '" +
                                   out.string() + "' 2> '" + err.string() + "'";
      execl("/bin/sh", "sh", "-c", redirect.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    const TemporaryStop stop = stop_at_temporary(watch, dir_, pid, 1);
    close(watch);
    if (stop.ended) continue;
    midway = !stop.midway.empty();
    int status = 0;
    kill(pid, SIGSEGV);
    kill(pid, SIGCONT);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (!midway) continue;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 13);
    EXPECT_NE(slurp(err).find("  ## ERROR: DRAVIK: SEGMENTATION VIOLATION DETECTED.\n"),
              std::string::npos)
        << slurp(err);
    EXPECT_EQ(files(), before);
  }
  EXPECT_TRUE(midway) << "the run never was stopped in the middle of a write";
}

}  // namespace cad_host

namespace cad_host {

// The peak resident memory of one run of the host in `dir`, in kB, and its status: its own
// usage (wait4), not that of the runs before it.
std::pair<long, int> resident_run(const fs::path& dir, const std::vector<std::string>& args) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) _exit(127);
    std::vector<char*> argv = {const_cast<char*>(DRAVIK_HOST)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
    ::execv(DRAVIK_HOST, argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage ru {};
  if (pid < 0 || ::wait4(pid, &status, 0, &ru) != pid) return {-1, -1};
  return {ru.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Adapting a volume mesh on its model keeps resident what the mesh fills, not the reservation:
// from a quarter to two gigabytes reserved, the peak stays put (it grew by about 230 MB a
// gigabyte when a list of the road was zeroed to the edge capacity).
TEST_F(CadModelHost, ResidentMemoryOfTheModelRoadDoesNotFollowTheReservation) {
  for (const char* f : {"box-volume.mesh", "box.brep"})
    fs::copy_file(dravik::test::data_path(f), dir_ / f);
  long peak[2] = {0, 0};
  const char* gmem[2] = {"0.25", "2"};
  for (int k = 0; k < 2; ++k) {
    const auto [kb, status] = resident_run(dir_, {"-in", "box-volume", "-cad", "box.brep", "-hmax",
                                                  "0.3", "-gmem", gmem[k], "-out", "o"});
    ASSERT_EQ(status, 0) << gmem[k];
    peak[k] = kb;
  }
  EXPECT_LT(peak[1], peak[0] + 50 * 1024) << peak[0] << " kB, then " << peak[1] << " kB";
}

}  // namespace cad_host
