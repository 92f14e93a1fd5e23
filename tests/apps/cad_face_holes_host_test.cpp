// The CAD road on plane faces with holes and on damaged or absurd models. Oracles: the written
// surface by brute force (every triangle edge in two triangles running along it opposite ways),
// its volume by the divergence theorem against the model's, its face references.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>

#include "host_fixture.h"
#include "mesh_readback.h"
#include "mesh_soundness.h"

namespace cad_face_holes {

using dravik::test::host::enclosed_volume;
using dravik::test::host::Host;
using dravik::test::host::Result;
using dravik::test::host::slurp;
namespace fs = std::filesystem;

// Triangle edges used once, more than twice, and twice the same way: all 0 for a closed,
// consistently turned surface.
std::array<int, 3> edge_faults(const dravik::test::MeshFile& mesh) {
  std::map<std::pair<int, int>, std::array<int, 2>> uses;  // (low, high) -> (uses, turn)
  for (const auto& t : mesh.tri)
    for (int j = 0; j < 3; ++j) {
      const int a = t[j], b = t[(j + 1) % 3];
      auto& u = uses[{std::min(a, b), std::max(a, b)}];
      ++u[0];
      u[1] += a < b ? 1 : -1;
    }
  std::array<int, 3> n = {0, 0, 0};
  for (const auto& [e, u] : uses) {
    n[0] += u[0] == 1;
    n[1] += u[0] > 2;
    n[2] += u[0] == 2 && u[1] != 0;
  }
  return n;
}

class CadFaceHoles : public Host {
 protected:
  // A data file copied in, with `from` replaced by `to` (it must be there).
  void changed_copy(const char* data, const std::string& name, const std::string& from,
                    const std::string& to) const {
    changed_copy(data, name, {{from, to}});
  }
  void changed_copy(const char* data, const std::string& name,
                    std::initializer_list<std::pair<std::string, std::string>> changes) const {
    std::string text = slurp(dravik::test::data_path(data));
    for (const auto& [from, to] : changes) {
      const size_t at = text.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      text.replace(at, from.size(), to);
    }
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
};

// The chords of a circle of radius r cut at most h long: the area they leave out of the disc.
double chord_loss(double r, double h) {
  const double n = std::ceil(2 * M_PI * r / h);
  return M_PI * r * r - 0.5 * n * r * r * std::sin(2 * M_PI / n);
}

// Plane faces whose boundary points lie on grids (a square hole), or whose holes come close to
// each other's points: their edges could not all be forced and the face was not meshed. Each
// size now gives the whole model: closed, turned alike, every face, the model's volume (a round
// hole's facets hold at most what its chords leave out).
TEST_F(CadFaceHoles, PlaneFacesWithHolesMeshAtEverySize) {
  const double two_holes = 2.0 - 2 * M_PI * 0.09;
  const struct {
    const char* model;
    const char* hmax;
    std::size_t faces;
    double low, high;
  } cases[] = {
      {"occ-cube-sqhole.step", "0.3", 10, 0.75, 0.75},
      {"occ-cube-sqhole.step", "0.15", 10, 0.75, 0.75},
      {"occ-two-holes.step", "0.3", 8, two_holes, two_holes + 2 * chord_loss(0.3, 0.3)},
      {"occ-two-holes.step", "0.2", 8, two_holes, two_holes + 2 * chord_loss(0.3, 0.2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " -hmax " + c.hmax);
    fs::copy_file(dravik::test::data_path(c.model), dir_ / c.model,
                  fs::copy_options::overwrite_existing);
    const Result r = run(std::string("-cad ") + c.model + " -imem 1 -out holed -hmax " + c.hmax);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const auto mesh = dravik::test::read_mesh_file((dir_ / "holed.meshb").string());
    ASSERT_TRUE(mesh.ok);
    EXPECT_EQ(edge_faults(mesh), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(std::set<int>(mesh.triref.begin(), mesh.triref.end()).size(), c.faces);
    const double v = std::fabs(enclosed_volume(mesh));
    EXPECT_GE(v, c.low - 1e-12);
    EXPECT_LE(v, c.high + 1e-12);
  }
}

// A horn torus (minor radius 1, the major one): its surface meets itself on its axis, where its
// curvature has no bound and the face's passes cannot place points. The run ends with the
// operator code, names the face, writes what meshed under the partial name and no mesh under
// the output name (its passes' exit ended the run with nothing written). The surface's radius
// changed alone, its edges left on the torus of radius 0.3, is refused when the model is read.
TEST_F(CadFaceHoles, AFoldedSurfaceEndsWithTheOperatorCodeNamingTheFace) {
  changed_copy("occ-torus.brep", "horn.brep", "0.29999999999999999\nTriangulations",
               "1\nTriangulations");
  const Result off = run("-cad horn.brep -imem 1 -out horn -hmax 0.3");
  EXPECT_EQ(off.status, 14) << off.out << off.err;
  const std::string horn = "horn.brep: BODY 1, FACE 1: ITS SURFACE PASSES 0.7 FROM ITS EDGE 1";
  EXPECT_NE(off.err.find(horn), std::string::npos) << off.err;
  EXPECT_EQ(off.out.find(horn), std::string::npos) << off.out;
  EXPECT_FALSE(fs::exists(dir_ / "horn.partial.meshb"));
  changed_copy("occ-torus.brep", "horn.brep",
               {{"0 1 0 1.3\n", "0 1 0 2\n"},
                {"0 0 0 1 0.29999999999999999\n", "0 0 0 1 1\n"},
                {"0.29999999999999999\nTriangulations", "1\nTriangulations"},
                {"\n1.3 -3.18408167778312e-16", "\n2 -3.18408167778312e-16"}});
  const Result r = run("-cad horn.brep -imem 1 -out horn -hmax 0.3");
  EXPECT_EQ(r.status, 4) << r.out;
  EXPECT_NE(r.out.find("  ## ERROR: FACE 1 (REFERENCE 1), A torus, IS NOT MESHED"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(fs::exists(dir_ / "horn.meshb"));
  // What was written under the partial name holds the lines that meshed, and no face.
  const auto mesh = dravik::test::read_mesh_file((dir_ / "horn.partial.meshb").string());
  ASSERT_TRUE(mesh.ok);
  EXPECT_TRUE(mesh.tri.empty());
}

// A sphere of radius 1e120, its edges and nodes with it: no size can be derived along them.
// Refused with the file code, naming the edge, before any vertex is made; nothing is written.
// A circle of radius 1e300 (or 1e120) in a cylinder of radius 0.5 no longer bounds its faces:
// refused when the model is read, naming the edge.
TEST_F(CadFaceHoles, GeometryBeyondAnySizeIsRefusedNamingTheEntity) {
  changed_copy("sphere.brep", "far.brep",
               {{"0 1 0 1\n", "0 1 0 1e120\n"},
                {"0 0 0 1 1\n", "0 0 0 1 1e120\n"},
                {"-1.49975978266186e-32 1\n", "-1.49975978266186e-32 1e120\n"},
                {"-1.49975978266186e-32 -1\n", "-1.49975978266186e-32 -1e120\n"}});
  const Result r = run("-cad far.brep -imem 1 -out far -hmax 0.2");
  EXPECT_EQ(r.status, 14) << r.out;
  const std::string edge = "  ## ERROR: CAD_MESHMODEL: EDGE 1 OF far.brep REACHES BEYOND 1e+75 ";
  EXPECT_NE(r.err.find(edge), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(edge), r.err.rfind(edge)) << r.err;
  EXPECT_EQ(r.out.find(edge), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir_ / "far.meshb"));
  EXPECT_FALSE(fs::exists(dir_ / "far.partial.meshb"));
  for (const char* radius : {"1e300", "1e120"}) {
    SCOPED_TRACE(radius);
    changed_copy("occ-cyl.brep", "far.brep", "0 0.5\n1 0.5 -1.22",
                 std::string("0 ") + radius + "\n1 0.5 -1.22");
    const Result c = run("-cad far.brep -imem 1 -out far -hmax 0.2");
    EXPECT_EQ(c.status, 14) << c.out << c.err;
    const std::regex why(
        "far\\.brep: BODY 1, FACE [0-9]+: ITS SURFACE PASSES [0-9.e+]+ FROM ITS EDGE 1: ");
    EXPECT_TRUE(std::regex_search(c.err, why)) << c.err;
    EXPECT_FALSE(std::regex_search(c.out, why)) << c.out;
    EXPECT_FALSE(fs::exists(dir_ / "far.meshb"));
    EXPECT_FALSE(fs::exists(dir_ / "far.partial.meshb"));
  }
}

}  // namespace cad_face_holes
