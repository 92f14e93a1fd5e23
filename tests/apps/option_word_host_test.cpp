// Option words judged by what the run gives: a word does what its help line says, or the run is
// refused naming why, or it goes on and says which part of the request it left.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host_fixture.h"
#include "mesh_readback.h"

namespace option_word_host {

using dravik::test::host::Host;
using dravik::test::host::Result;
namespace fs = std::filesystem;

class OptionWordHost : public Host {
 protected:
  // A solution file on the cube's vertices: `fields` scalar fields, or one field of `width`
  // reals (2 a vector, 3 a symmetric matrix) when width > 1.
  void write_solution(const std::string& name, int fields, int width = 1) const {
    const auto cube = dravik::test::read_mesh_file((dir_ / "cube.mesh").string());
    ASSERT_TRUE(cube.ok);
    std::ofstream f(dir_ / name);
    f << "MeshVersionFormatted 2\nDimension 3\nSolAtVertices\n" << cube.ver.size() << "\n";
    if (width > 1) {
      f << "1 " << width << "\n";
    } else {
      f << fields;
      for (int k = 0; k < fields; ++k) f << " 1";
      f << "\n";
    }
    const int values = width > 1 ? (width == 2 ? 3 : 6) : fields;
    for (const auto& x : cube.ver) {
      for (int k = 0; k < values; ++k) f << std::tanh(10 * (x[0] - 0.5)) + 0.1 * k << " ";
      f << "\n";
    }
    f << "End\n";
  }

  // How far the metric of an adapted mesh is from isotropic: the largest off-diagonal or
  // diagonal difference relative to the diagonal, over the vertices.
  double anisotropy(const char* sol) const {
    const auto met = dravik::test::read_metric_file((dir_ / sol).string());
    EXPECT_FALSE(met.empty()) << sol;
    double worst = 0;
    for (const auto& m : met) {
      const double d = std::max({m[0], m[2], m[5]});
      for (double off : {m[1], m[3], m[4], m[0] - m[2], m[2] - m[5], m[0] - m[5]})
        worst = std::max(worst, std::fabs(off) / d);
    }
    return worst;
  }
};

// Words that would leave the run as it is without them, or that this program does not build,
// are refused before any work, naming why; the runs beside them are taken. A file a word names
// that cannot be opened ends the run with the file code, naming it.
TEST_F(OptionWordHost, WordsThatDoNothingAreRefused) {
  std::ofstream(dir_ / "layers.txt") << "numberoflayers 3\n";
  const std::string ucad = std::string("-ucad ") + DRAVIK_TEST_UCAD;
  const std::string model = "-cad " + dravik::test::data_path("occ-box.step");
  const struct {
    std::string args;
    int status;
    const char* err;              // found in standard error
    const char* graph = nullptr;  // the Reeb graph file of the run, none when null
  } cases[] = {
      {"-zz", 15, "-zz: THE ZZ HESSIAN RECOVERY IS NOT BUILT"},
      {"-lsq", 0, nullptr},
      {"-exit-source", 15, "-exit-source: THIS PROGRAM HAS NO STOP AFTER THE -source SIZES"},
      // The cube's tetrahedra all carry reference 1.
      {"-discard-hessian-domn-ids 1", 15,
       "-discard-hessian-domn-ids NAMES EVERY DOMAIN OF THE MESH"},
      {"-discard-hessian-domn-ids 2", 15,
       "-discard-hessian-domn-ids NAMES DOMAIN 2, WHICH NO TETRAHEDRON OF THE MESH CARRIES"},
      // The deviation sizes the walls by their curvature, unless none is.
      {"-geodev 1 -no-geoapp-surf", 15,
       "-geodev BOUNDS THE ANGLE OF THE CURVATURE SIZES OF THE WALLS, AND -no-geoapp-surf"},
      {"-geodev 1", 0, nullptr},
      {"-geodev 1 -geotol 0.05 -geoapp-allsurf-ids", 0, nullptr},
      // The Hessian words need the Hessians of a field: a metric file has none.
      {"-bl-surf-ids 1 -bl-hessian-correction", 15,
       "-bl-hessian-correction ACTS ON THE HESSIANS OF A SOLUTION FIELD, AND THIS RUN HAS NONE"},
      {"-bl-surf-ids 1 -yplus 1e-4", 15,
       "-yplus ACTS ON THE HESSIANS OF A SOLUTION FIELD, AND THIS RUN HAS NONE"},
      {"-bl-surf-ids 1 -discard-hessian-yplus 10", 15,
       "-discard-hessian-yplus ACTS ON THE HESSIANS OF A SOLUTION FIELD, AND THIS RUN HAS NONE"},
      {"-pk 2", 15, "NO ROAD CURVES A VOLUME MESH, WITH OR WITHOUT ITS CAD MODEL (-cad)"},
      {"-pk 2 " + model, 15, "NO ROAD CURVES A VOLUME MESH, WITH OR WITHOUT ITS CAD MODEL (-cad)"},
      // Only the layer kit reads its data file.
      {"-bl-surf-ids 1 -bl-initial-spacing 0.01 -bl-data layers.txt", 15,
       "-bl-data IS READ BY THE LAYER-KIT RUN (dravik_runbloom) ALONE"},
      {"-fullpk", 15, "-fullpk CURVES THE TESSELLATION OF A CAD MODEL MESHED AT A DEGREE ABOVE 1"},
      {"-ucad nosuch.so", 14,
       "  ## ERROR: DRAVIK: CANNOT OPEN THE USER CAD LIBRARY nosuch.so (-ucad) \n"},
      {ucad, 0, nullptr},
      {"-reeb", 14, "  ## ERROR: DRAVIK: REEB GRAPH FILE VeldZMF.reeb.small NOT FOUND ! "},
      // A graph with no arc of the mode's list (8, 7, 5) has nothing to remesh; one that stops
      // being a graph is named where it does (a run that meshes bands: Host.ReebMode...).
      {"-reeb", 15,
       "  ## ERROR: DRAVIK: -reeb REMESHES ARCS 8, 7 AND 5 OF ITS GRAPH, AND THE REEB GRAPH FILE "
       "VeldZMF.reeb.small HOLDS 0 ARC(S): NOTHING TO REMESH \n",
       "0\n0\n"},
      {"-reeb", 15, "HOLDS 4 ARC(S): NOTHING TO REMESH", "2\n1 s\n2 Max\n4\n1 2\n1 2\n1 2\n1 2\n"},
      {"-reeb", 14,
       "  ## ERROR: DRAVIK: -reeb: THE REEB GRAPH FILE VeldZMF.reeb.small CANNOT BE READ: VERTEX "
       "ROW 2 OF 3 (LINE 3) IS NOT A MESH VERTEX FOLLOWED BY ITS KIND \n",
       "3\n1 s\nx Max\n3 r\n"},
      {"-reeb", 14,
       "  ## ERROR: DRAVIK: -reeb: THE REEB GRAPH FILE VeldZMF.reeb.small CANNOT BE READ: VERTEX "
       "ROW 2 OF 2 (LINE 3) HAS A KIND NONE OF Max, s, Min AND r \n",
       "2\n1 s\n2 max\n5\n1 2\n1 2\n1 2\n1 2\n1 2\n"},
      {"-reeb", 14,
       "  ## ERROR: DRAVIK: -reeb: THE REEB GRAPH FILE VeldZMF.reeb.small CANNOT BE READ: ARC ROW "
       "2 "
       "OF 5 (LINE 6) IS NOT TWO POSITIONS IN THE VERTEX LIST \n",
       "2\n1 s\n2 Max\n5\n1 2\n1 3\n1 2\n1 2\n1 2\n"},
      // The ratio of each field's metric needs fields; the run's ratio cuts a given metric.
      {"-rmax-fields 3", 15,
       "-rmax-fields BOUNDS THE SIZE RATIO OF THE METRIC OF EACH SOLUTION FIELD, AND THIS RUN HAS "
       "NONE"},
      {"-rmax 3", 0, nullptr},
  };
  for (const auto& c : cases) {
    fs::remove(dir_ / "o.mesh");
    fs::remove(dir_ / "VeldZMF.reeb.small");
    if (c.graph != nullptr) std::ofstream(dir_ / "VeldZMF.reeb.small") << c.graph;
    const Result r = run("-in cube -met cube -out o -imem 1 " + c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out << r.err;
    if (c.err != nullptr) {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
      EXPECT_FALSE(fs::exists(dir_ / "o.mesh")) << c.args;
      EXPECT_FALSE(fs::exists(dir_ / "o.reeb-graph.meshb")) << c.args;
    }
  }
  // The help no longer offers the words it refuses.
  const Result help = run("-h");
  for (const char* word : {"-zz", "-exit-source"})
    EXPECT_EQ(help.out.find(std::string(" ") + word + " "), std::string::npos) << word;
}

// The y+ words leave out the Hessians of a field in a band along the walls (-bl-surf-ids),
// -discard-hessian-yplus heights of y+ = 1 (-yplus) deep: without walls, or without either word,
// there is no band and the run is refused naming why; with both and a wall the band changes the
// mesh.
TEST_F(OptionWordHost, TheYplusBandNeedsItsWallsAndBothWords) {
  write_solution("field.sol", 1);
  const std::string field = "-in cube -sol field -p 2 -c 300 -imem 1 ";
  const struct {
    const char* args;
    const char* err;  // found in standard error
  } refused[] = {
      {"-yplus 1e-3 -discard-hessian-yplus 50",
       "-yplus LEAVES OUT THE HESSIANS IN A BAND ALONG THE WALLS, AND THIS RUN NAMES NONE: NAME "
       "THEM WITH -bl-surf-ids"},
      {"-discard-hessian-yplus 50",
       "-discard-hessian-yplus LEAVES OUT THE HESSIANS IN A BAND ALONG THE WALLS"},
      {"-bl-surf-ids 1 -yplus 1e-3",
       "-yplus IS THE HEIGHT OF y+ = 1 IN WHICH -discard-hessian-yplus GIVES THE DEPTH OF THE "
       "BAND"},
      {"-bl-surf-ids 1 -discard-hessian-yplus 50",
       "-discard-hessian-yplus GIVES THE DEPTH OF THE BAND IN HEIGHTS OF y+ = 1: GIVE THAT HEIGHT "
       "WITH -yplus"},
  };
  for (const auto& c : refused) {
    const Result r = run(field + "-out o " + c.args);
    EXPECT_EQ(r.status, 15) << c.args << "\n" << r.out << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "o.mesh")) << c.args;
  }
  const Result plain = run(field + "-out plain");
  ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
  const Result band = run(field + "-out band -bl-surf-ids 1 -yplus 1e-3 -discard-hessian-yplus 50");
  ASSERT_EQ(band.status, 0) << band.out << band.err;
  EXPECT_NE(band.out.find("  Yplus Hessian discarded distance "), std::string::npos) << band.out;
  EXPECT_NE(dravik::test::host::slurp(dir_ / "band.mesh"),
            dravik::test::host::slurp(dir_ / "plain.mesh"));
}

// -hmax alone sizes every element alike: -hmin beside it bounds nothing, which the run says on
// standard error as it goes on. Beside a metric, a field, or a complexity that scales the sizes,
// it bounds them and nothing is said.
TEST_F(OptionWordHost, MinimalSizeThatBoundsNothingIsSaid) {
  write_solution("field.sol", 1);
  const char* const kSaid =
      "  ## WARNING: DRAVIK: -hmin 0.1 BOUNDS NOTHING: THE ONE SIZE GIVEN IS "
      "-hmax 0.3, THE SAME EVERYWHERE";
  const struct {
    const char* args;
    bool said;
  } cases[] = {
      {"-hmax 0.3 -hmin 0.1", true},
      {"-hmax 0.3 -hmin 0.1 -met cube", false},
      {"-hmax 0.3 -hmin 0.1 -sol field -p 2 -c 300", false},
      {"-hmax 0.3 -hmin 0.1 -c 500", false},
      {"-hmax 0.3", false},
  };
  for (const auto& c : cases) {
    const Result r = run(std::string("-in cube -out o -imem 1 ") + c.args);
    EXPECT_EQ(r.status, 0) << c.args << "\n" << r.out << r.err;
    EXPECT_EQ(r.err.find(kSaid) != std::string::npos, c.said) << c.args << "\n" << r.err;
  }
}

// -rmax bounds the ratio of the largest to the smallest size; 1 asks for an isotropic metric.
TEST_F(OptionWordHost, RatioOneGivesAnIsotropicMetric) {
  // -hmin keeps the isotropic run, sized by the smallest size everywhere, small.
  const Result free_run = run("-in cube -met cube -hmin 0.15 -out a -imem 1");
  ASSERT_EQ(free_run.status, 0) << free_run.out << free_run.err;
  const Result iso = run("-in cube -met cube -hmin 0.15 -out b -imem 1 -rmax 1");
  ASSERT_EQ(iso.status, 0) << iso.out << iso.err;
  // cube.sol asks for about 0.3 along x and 0.1 across.
  EXPECT_GT(anisotropy("a.sol"), 0.5);
  EXPECT_LT(anisotropy("b.sol"), 1e-6);
}

// On a metric made from a solution the ratio acts within the complexity: -rmax 1, or
// -rmax-fields 1 for the one field, make the field's metric isotropic at about the vertex count
// of the anisotropic one.
TEST_F(OptionWordHost, RatioOneOfAFieldGivesAnIsotropicMetricOfItsComplexity) {
  write_solution("f.sol", 1);
  const struct {
    const char* words;
    bool isotropic;
  } cases[] = {{"", false}, {"-rmax 1", true}, {"-rmax-fields 1", true}};
  double first = 0;
  for (const auto& c : cases) {
    const Result r = run(std::string("-in cube -sol f -p 2 -c 500 -out o -imem 1 ") + c.words);
    ASSERT_EQ(r.status, 0) << c.words << r.out << r.err;
    if (c.isotropic)
      EXPECT_LT(anisotropy("o.sol"), 1e-6) << c.words;
    else
      EXPECT_GT(anisotropy("o.sol"), 0.5) << c.words;
    const double nv = dravik::test::read_mesh_file((dir_ / "o.mesh").string()).ver.size();
    if (first == 0) first = nv;
    EXPECT_NEAR(nv / first, 1.0, 0.15) << c.words;
  }
}

// -hmsh-surf sizes a volume mesh's surface from its triangles: with nothing sizing the inside,
// the run says that the volume takes the size of the whole mesh.
TEST_F(OptionWordHost, SurfaceSizesAloneSayTheVolumeIsUnsized) {
  const char* const kInside = "NO SIZE GIVEN INSIDE: -hmsh-surf SIZES THE SURFACE ONLY";
  const Result alone = run("-in sphere -hmsh-surf -out a -imem 1");
  EXPECT_EQ(alone.status, 0) << alone.out << alone.err;
  EXPECT_NE(alone.err.find(kInside), std::string::npos) << alone.err;
  const Result bounded = run("-in sphere -hmsh-surf -hmax 0.3 -out b -imem 1");
  EXPECT_EQ(bounded.status, 0) << bounded.out << bounded.err;
  EXPECT_EQ(bounded.err.find("NO SIZE GIVEN"), std::string::npos) << bounded.err;
}

// A per-field list shorter than the solution's field count is left, and the run says which list
// it left; one longer gives values to fields the run does not have, and is refused naming both
// counts, before any work.
TEST_F(OptionWordHost, PerFieldListOfAnotherLengthIsNamed) {
  write_solution("two.sol", 2);
  const Result r = run("-in cube -sol two -p 2 -c 500 -active-fields 1 -out o -imem 1");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("  ## WARNING: DRAVIK: -active-fields GIVES 1 VALUE(S) FOR 2 SOLUTION "
                       "FIELD(S): THE LIST IS IGNORED \n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("## ERROR"), std::string::npos) << r.err;
  fs::remove(dir_ / "o.mesh");
  write_solution("one.sol", 1);
  for (const char* list : {"-rmax-fields 3,4", "-complexity-fields 300,600,900"}) {
    const std::string word(list, std::strchr(list, ' '));
    const Result more = run(std::string("-in cube -sol one -p 2 -c 300 -out o -imem 1 ") + list);
    EXPECT_EQ(more.status, 15) << list << "\n" << more.out << more.err;
    const int n = static_cast<int>(std::count(list, list + std::strlen(list), ',')) + 1;
    EXPECT_NE(more.err.find("  ## ERROR: DRAVIK: " + word + " GIVES " + std::to_string(n) +
                            " VALUES FOR 1 SOLUTION FIELD(S): GIVE ONE A FIELD \n"),
              std::string::npos)
        << more.err;
    EXPECT_FALSE(fs::exists(dir_ / "o.mesh")) << list;
  }
  const Result one = run("-in cube -sol one -p 2 -c 300 -out o -imem 1 -v 0 -rmax-fields 3");
  EXPECT_EQ(one.status, 0) << one.out << one.err;
  EXPECT_TRUE(fs::exists(dir_ / "o.mesh"));
}

// A direction file of another shape is refused naming the file and what it must hold.
TEST_F(OptionWordHost, DirectionFileOfVectorsIsNamed) {
  write_solution("dir.sol", 1, 2);
  const Result r = run("-in cube -met cube -dir dir.sol -out o -imem 1");
  EXPECT_EQ(r.status, 11) << r.out << r.err;
  EXPECT_NE(r.err.find("INVALID INPUT DIRECTION FILE dir.sol: IT NEEDS ONE LINE OF 6 VALUES"),
            std::string::npos)
      << r.err;
}

}  // namespace option_word_host
