// The CAD layer on analytic test bodies: numbering of bodies, faces and edges, loading from a
// file and from its bytes, refused formats, evaluation, inversion (with and without a guess),
// curvature, arc length, seam sides, and queries from many threads on one model.
#include "core/cad_model/model.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/capture.h"

namespace {

// A private folder for the test's files, removed with its content.
class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/dravik-cad-test-XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~TempDir() {
    for (const auto& f : files_) unlink(f.c_str());
    rmdir(path_.c_str());
  }
  std::string file(const std::string& name) {
    files_.push_back(path_ + "/" + name);
    return files_.back();
  }

 private:
  std::string path_;
  std::vector<std::string> files_;
};

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A model loaded from a recipe, with its faces and edges numbered body after body.
struct Model {
  explicit Model(const char* recipe) {
    path = dir.file("model.brep");
    EXPECT_EQ(dravik::detail::cad_write_test_model(path.c_str(), recipe), CAD_SUCCESS);
    EXPECT_EQ(EG_open(&context), CAD_SUCCESS);
    status = EG_loadModel(context, 0, path.c_str(), &model);
    if (status == CAD_SUCCESS) list();
  }
  ~Model() { EG_close(context); }
  void list() {
    int nbody;
    ego* bodies;
    ASSERT_EQ(EG_getTopology(model, nullptr, nullptr, nullptr, nullptr, &nbody, &bodies, nullptr),
              CAD_SUCCESS);
    for (int b = 0; b < nbody; ++b) {
      for (int oclass : {CAD_FACE, CAD_EDGE}) {
        int n;
        ego* topos;
        ASSERT_EQ(EG_getBodyTopos(bodies[b], nullptr, oclass, &n, &topos), CAD_SUCCESS);
        auto& out = oclass == CAD_FACE ? faces : edges;
        out.insert(out.end(), topos, topos + n);
        EG_free(topos);
      }
      body_faces.push_back(static_cast<int>(faces.size()));
    }
  }
  TempDir dir;
  std::string path;
  ego context = nullptr, model = nullptr;
  int status = 0;
  std::vector<ego> faces, edges;
  std::vector<int> body_faces;  // running face count after each body
};

int geometry_kind(ego topo) {
  ego geom = nullptr;
  EXPECT_EQ(EG_getTopology(topo, &geom, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            CAD_SUCCESS);
  return geom != nullptr ? geom->mtype : -1;
}

TEST(CadModel, BoxThenCylinderNumbersBodyAfterBody) {
  Model m("box 0 0 0 1 1 1; cylinder 3 0 0 2 1");
  ASSERT_EQ(m.status, CAD_SUCCESS);
  ASSERT_EQ(m.faces.size(), 9u);
  EXPECT_EQ(m.edges.size(), 15u);
  EXPECT_EQ(m.body_faces, (std::vector<int>{6, 9}));
  for (int k = 0; k < 6; ++k) EXPECT_EQ(geometry_kind(m.faces[k]), CAD_PLANE) << k;
  int cylinders = 0;
  for (int k = 6; k < 9; ++k) cylinders += geometry_kind(m.faces[k]) == CAD_CYLINDRICAL;
  EXPECT_EQ(cylinders, 1);
  for (ego f : m.faces) {
    EXPECT_EQ(f->magic, CAD_MAGIC);
    EXPECT_EQ(f->oclass, CAD_FACE);
    EXPECT_NE(f->geom, nullptr);
    EXPECT_TRUE(f->mtype == CAD_FORWARD || f->mtype == CAD_REVERSE);
  }
  // Box edges join two corners; the cylinder's circles close on one node, its seam has two.
  int onenode = 0;
  for (ego e : m.edges) {
    int nnode;
    ego* nodes;
    double range[2];
    ASSERT_EQ(EG_getTopology(e, nullptr, nullptr, nullptr, range, &nnode, &nodes, nullptr),
              CAD_SUCCESS);
    EXPECT_EQ(nnode, e->mtype == CAD_ONENODE ? 1 : 2);
    onenode += e->mtype == CAD_ONENODE;
    double xyz[3], at[9];
    ASSERT_EQ(EG_getTopology(nodes[0], nullptr, nullptr, nullptr, xyz, nullptr, nullptr, nullptr),
              CAD_SUCCESS);
    ASSERT_EQ(EG_evaluate(e, range, at), CAD_SUCCESS);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(at[i], xyz[i], 1e-12);
  }
  EXPECT_EQ(onenode, 2);
  double bb[6];
  ASSERT_EQ(EG_getBoundingBox(m.model, bb), CAD_SUCCESS);
  const double want[6] = {0, -2, 0, 5, 2, 1};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(bb[i], want[i], 1e-7) << i;
}

TEST(CadModel, FaceLoopsAndEdgesOfAFace) {
  Model m("box 0 0 0 1 1 1");
  ASSERT_EQ(m.status, CAD_SUCCESS);
  int nbody;
  ego* bodies;
  ASSERT_EQ(EG_getTopology(m.model, nullptr, nullptr, nullptr, nullptr, &nbody, &bodies, nullptr),
            CAD_SUCCESS);
  int n;
  ego* list;
  ASSERT_EQ(EG_getBodyTopos(bodies[0], m.faces[0], CAD_EDGE, &n, &list), CAD_SUCCESS);
  EXPECT_EQ(n, 4);
  EG_free(list);
  int nloop, *senses;
  ego* loops;
  double box[4];
  ASSERT_EQ(EG_getTopology(m.faces[0], nullptr, nullptr, nullptr, box, &nloop, &loops, &senses),
            CAD_SUCCESS);
  ASSERT_EQ(nloop, 1);
  EXPECT_EQ(senses[0], CAD_FORWARD);
  ASSERT_EQ(EG_getTopology(loops[0], nullptr, nullptr, nullptr, nullptr, &n, nullptr, nullptr),
            CAD_SUCCESS);
  EXPECT_EQ(n, 4);
  EXPECT_LT(box[0], box[1]);
  EXPECT_LT(box[2], box[3]);
}

// Files carry no attribute; one given to a face is found on it alone, replaced when given again.
TEST(CadModel, IntegerAttributesOfAFace) {
  Model m("box 0 0 0 1 1 1");
  ASSERT_EQ(m.status, CAD_SUCCESS);
  int atype = 0, len = -1;
  const int* ints = nullptr;
  for (ego f : m.faces)
    EXPECT_EQ(EG_attributeRet(f, "SurfId", &atype, &len, &ints, nullptr, nullptr), CAD_NOTFOUND);
  const int seven = 7, pair[2] = {3, 4};
  ASSERT_EQ(dravik::detail::cad_set_int_attribute(m.faces[2], "SurfId", &seven, 1), CAD_SUCCESS);
  ASSERT_EQ(EG_attributeRet(m.faces[2], "SurfId", &atype, &len, &ints, nullptr, nullptr),
            CAD_SUCCESS);
  EXPECT_EQ(atype, CAD_ATTRINT);
  ASSERT_EQ(len, 1);
  EXPECT_EQ(ints[0], 7);
  EXPECT_EQ(EG_attributeRet(m.faces[1], "SurfId", &atype, &len, &ints, nullptr, nullptr),
            CAD_NOTFOUND);
  EXPECT_EQ(EG_attributeRet(m.faces[2], "Other", &atype, &len, &ints, nullptr, nullptr),
            CAD_NOTFOUND);
  ASSERT_EQ(dravik::detail::cad_set_int_attribute(m.faces[2], "SurfId", pair, 2), CAD_SUCCESS);
  ASSERT_EQ(EG_attributeRet(m.faces[2], "SurfId", &atype, &len, &ints, nullptr, nullptr),
            CAD_SUCCESS);
  ASSERT_EQ(len, 2);
  EXPECT_EQ(ints[0], 3);
  EXPECT_EQ(ints[1], 4);
  EXPECT_EQ(EG_attributeRet(nullptr, "SurfId", &atype, &len, &ints, nullptr, nullptr), CAD_NULLOBJ);
}

TEST(CadModel, KeptBytesImportTheSameModel) {
  Model m("box 0 0 0 1 1 1; cylinder 3 0 0 2 1");
  ASSERT_EQ(m.status, CAD_SUCCESS);
  const std::string bytes = read_all(m.path);
  ego model = nullptr;
  ASSERT_EQ(EG_importModel(m.context, bytes.size(), bytes.data(), &model), CAD_SUCCESS);
  int nbody;
  ego* bodies;
  ASSERT_EQ(EG_getTopology(model, nullptr, nullptr, nullptr, nullptr, &nbody, &bodies, nullptr),
            CAD_SUCCESS);
  ASSERT_EQ(nbody, 2);
  size_t faces = 0;
  for (int b = 0; b < nbody; ++b) {
    int n;
    ASSERT_EQ(EG_getBodyTopos(bodies[b], nullptr, CAD_FACE, &n, nullptr), CAD_SUCCESS);
    for (int k = 0; k < n; ++k, ++faces) {
      ego* list;
      EG_getBodyTopos(bodies[b], nullptr, CAD_FACE, &n, &list);
      double a[6], b2[6];
      EG_getBoundingBox(list[k], a);
      EG_getBoundingBox(m.faces[faces], b2);
      for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(a[i], b2[i]);
      EXPECT_EQ(list[k]->mtype, m.faces[faces]->mtype);
      EG_free(list);
    }
  }
  EXPECT_EQ(faces, 9u);
}

TEST(CadModel, RefusedAndUnreadableSources) {
  TempDir dir;
  ego context;
  ASSERT_EQ(EG_open(&context), CAD_SUCCESS);
  ego model = reinterpret_cast<ego>(&dir);
  const std::string lite = dir.file("part.egads");
  std::ofstream(lite) << "not served";
  EXPECT_EQ(EG_loadModel(context, 0, lite.c_str(), &model), CAD_FORMAT);
  EXPECT_EQ(model, nullptr);
  EXPECT_EQ(EG_loadModel(context, 0, dir.file("absent.step").c_str(), &model), CAD_NOFILE);
  const std::string bad = dir.file("bad.brep");
  std::ofstream(bad) << "CASCADE Topology V1, (c) Matra-Datavision\nLocations 7\ngarbage\n";
  EXPECT_LT(EG_loadModel(context, 0, bad.c_str(), &model), 0);
  const char junk[] = "\x01\x02 binary bytes of another model format";
  EXPECT_EQ(EG_importModel(context, sizeof junk, junk, &model), CAD_FORMAT);
  EXPECT_EQ(EG_close(context), CAD_SUCCESS);
}

TEST(CadModel, StepBytesGoThroughAPrivateFile) {
  // A STEP text that holds no shape: recognised, read, and refused for lack of a shape.
  const std::string step =
      "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\nFILE_NAME('a','',(''),(''),'','','');"
      "\nFILE_SCHEMA(('AUTOMOTIVE_DESIGN'));\nENDSEC;\nDATA;\nENDSEC;\nEND-ISO-10303-21;\n";
  ego context, model;
  ASSERT_EQ(EG_open(&context), CAD_SUCCESS);
  EXPECT_EQ(EG_importModel(context, step.size(), step.data(), &model), CAD_READERR);
  EG_close(context);
}

// One number of a model file changed: a 2D curve of the sphere's seam moved far round the
// closed direction (its face was then split for ever), by whole periods (every point still on
// the edge), within one period, or a pole's curve moved past the bounded direction; the torus's
// radius changed under its edges. Each is refused at loading, naming the face; every model the
// tests keep loads.
TEST(CadModel, FacesOutsideTheirSurfaceOrOffTheirEdgesAreRefused) {
  const char* seam = "\n1 6.2831853071795862 -6.2831853071795862 0 1 \n";
  const char* torus_seam = "\n1 6.2831853071795862 -0 0 1 \n";
  const char* torus = "\n5 0 0 0 0 0 1 1 0 -0 -0 1 0 1 0.29999999999999999\n";
  struct Case {
    const char *data, *from, *to, *why;
  } const cases[] = {
      {"sphere.brep", seam, "\n1 123456789. -6.2831853071795862 0 1 \n",
       "BODY 1, FACE 1: ITS U PARAMETERS RUN FROM 0 TO 123456789, FAR OUTSIDE ITS SURFACE'S RANGE "
       "(A PERIOD OF 6.28318531)"},
      {"sphere.brep", seam, "\n1 62.831853071795862 -6.2831853071795862 0 1 \n",
       "BODY 1, FACE 1: ITS U PARAMETERS RUN FROM 0 TO 62.8318531, FAR OUTSIDE"},
      {"sphere.brep", seam, "\n1 1 -6.2831853071795862 0 1 \n",
       "BODY 1, FACE 1: ITS SURFACE PASSES 0.959 FROM ITS EDGE 2: THE EDGE'S CURVES AND THE "
       "SURFACE THEY BOUND DISAGREE"},
      {"sphere.brep", "\n1 0 1.5707963267948966 1 0 \n", "\n1 0 3 1 0 \n",
       "BODY 1, FACE 1: ITS V PARAMETERS RUN FROM -1.57079633 TO 3, FAR OUTSIDE ITS SURFACE'S "
       "RANGE (-1.57079633 TO 1.57079633)"},
      {"occ-torus.brep", torus_seam, "\n1 123456789. -0 0 1 \n",
       "BODY 1, FACE 1: ITS U PARAMETERS RUN FROM 0 TO 123456789, FAR OUTSIDE"},
      {"occ-torus.brep", torus, "\n5 0 0 0 0 0 1 1 0 -0 -0 1 0 1 0.5\n",
       "BODY 1, FACE 1: ITS SURFACE PASSES 0.2 FROM ITS EDGE 1"},
      {"occ-torus.brep", torus, "\n5 0 0 0 0 0 1 1 0 -0 -0 1 0 1 1.5\n",
       "BODY 1, FACE 1: ITS SURFACE PASSES 1.2 FROM ITS EDGE 1"},
  };
  TempDir dir;
  ego context = nullptr;
  ASSERT_EQ(EG_open(&context), CAD_SUCCESS);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    std::string text = read_all(dravik::test::data_path(c.data));
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::strlen(c.from), c.to);
    const std::string path = dir.file("bad.brep");
    std::ofstream(path, std::ios::binary) << text;
    ego model = nullptr;
    EXPECT_EQ(EG_loadModel(context, 0, path.c_str(), &model), CAD_GEOMERR);
    EXPECT_EQ(model, nullptr);
    EXPECT_EQ(std::string(dravik::detail::cad_read_failure(context)).rfind(c.why, 0), 0u)
        << dravik::detail::cad_read_failure(context);
    EXPECT_EQ(EG_importModel(context, text.size(), text.data(), &model), CAD_GEOMERR);
  }
  for (const char* kept :
       {"box.brep", "cylinder.brep", "sphere.brep", "occ-blind.brep", "occ-box.brep",
        "occ-cyl.brep", "occ-fillet.brep", "occ-hole.brep", "occ-sqhole.brep", "occ-torus.brep",
        "occ-tube.brep", "occ-box.step", "occ-cube-sqhole.step", "occ-hole.step", "occ-open.step",
        "occ-two-holes.step"}) {
    ego model = nullptr;
    EXPECT_EQ(EG_loadModel(context, 0, dravik::test::data_path(kept).c_str(), &model), CAD_SUCCESS)
        << kept << ": " << dravik::detail::cad_read_failure(context);
  }
  EG_close(context);
}

// A STEP number beyond the range of a double reads as infinite, and the transfer then runs on
// it: the text is refused as it is read, naming the number, its line and its instance. Numbers
// in strings and comments are no numbers; large finite ones are read.
TEST(CadModel, AStepNumberBeyondADoubleIsRefusedNamingIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"#1 = CARTESIAN_POINT('',(0.,0.,1.E+400));",
       "THE NUMBER 1.E+400 ON LINE 1 (#1) LIES BEYOND THE RANGE OF A DOUBLE"},
      {"#1 = A('x');\n#7=CARTESIAN_POINT('',(-1E309,0.,0.));",
       "THE NUMBER -1E309 ON LINE 2 (#7) LIES BEYOND THE RANGE OF A DOUBLE"},
      {"/* 1.E400\n */ #2 = B(1.E+300,'1.E400',2.);", ""},
      {"#3 = C('it''s 1E999',-1.7E308);", ""},
  };
  for (const auto& [text, why] : cases) {
    SCOPED_TRACE(text);
    std::string said;
    EXPECT_EQ(dravik::detail::cad_step_numbers_finite(text, said), *why == '\0');
    EXPECT_EQ(said, why);
  }
  // The damaged box, from its file and from its bytes, at once.
  ego context = nullptr;
  ASSERT_EQ(EG_open(&context), CAD_SUCCESS);
  const std::string path = dravik::test::data_path("occ-box-huge.step");
  const char* why = "THE NUMBER 1.E+400 ON LINE 37 (#25) LIES BEYOND THE RANGE OF A DOUBLE";
  ego model = nullptr;
  EXPECT_EQ(EG_loadModel(context, 0, path.c_str(), &model), CAD_READERR);
  EXPECT_EQ(model, nullptr);
  EXPECT_EQ(std::string(dravik::detail::cad_read_failure(context)), why);
  const std::string bytes = read_all(path);
  EXPECT_EQ(EG_importModel(context, bytes.size(), bytes.data(), &model), CAD_READERR);
  EXPECT_EQ(model, nullptr);
  EXPECT_EQ(std::string(dravik::detail::cad_read_failure(context)), why);
  EG_close(context);
}

// Damaged models (tests/data/damage-cad-models.py). The STEP reader widens an edge's tolerance
// to whatever gap it finds under it, and makes a shell of a solid whose shell it finds open: the
// same damage that a BRep's checks refuse loaded from STEP. Each is refused from its file and
// from its bytes, naming what disagrees; the clean models they come from load.
TEST(CadModel, DamagedModelsAreRefusedWhateverTheirFormat) {
  const std::pair<const char*, const char*> cases[] = {
      {"occ-cone-radius.step", "BODY 1, FACE 1: ITS SURFACE PASSES 0.429 FROM ITS EDGE 1: "},
      {"occ-tee-radius.step", "BODY 1, FACE 1: ITS SURFACE PASSES 0.18 FROM ITS EDGE 1: "},
      {"occ-cone-far.step", "BODY 1, FACE 1: ITS SURFACE PASSES 8.94e+299 FROM ITS EDGE 1: "},
      {"occ-hole-far.step", "BODY 1, FACE 7: ITS SURFACE PASSES 1e+300 FROM ITS EDGE 10: "},
      {"occ-box-twin-edge.step",
       "ITS CLOSED SHELL #16 READS BACK OPEN: 2 OF ITS EDGES BOUND ONE FACE ONLY"},
      {"occ-hole-twin-edge.step",
       "ITS CLOSED SHELL #16 READS BACK OPEN: 2 OF ITS EDGES BOUND ONE FACE ONLY"},
      {"occ-box-node.brep",
       "BODY 1, NODE 1: IT LIES 0.3 FROM THE END OF ITS EDGE 1: THE NODE AND ITS EDGE'S CURVE "
       "DISAGREE"},
      {"occ-box-twin-edge.brep",
       "BODY 1: THE SOLID'S SHELL IS OPEN: 2 OF ITS EDGES BOUND ONE FACE ONLY, FIRST EDGE 1"},
  };
  ego context = nullptr;
  ASSERT_EQ(EG_open(&context), CAD_SUCCESS);
  for (const auto& [file, why] : cases) {
    SCOPED_TRACE(file);
    const std::string path = dravik::test::data_path(file);
    ego model = nullptr;
    EXPECT_EQ(EG_loadModel(context, 0, path.c_str(), &model), CAD_GEOMERR);
    EXPECT_EQ(model, nullptr);
    EXPECT_EQ(std::string(dravik::detail::cad_read_failure(context)).rfind(why, 0), 0u)
        << dravik::detail::cad_read_failure(context);
    const std::string bytes = read_all(path);
    EXPECT_EQ(EG_importModel(context, bytes.size(), bytes.data(), &model), CAD_GEOMERR);
    EXPECT_EQ(model, nullptr);
  }
  // Any of the unit box's twelve edges written twice opens its shell.
  TempDir dir;
  const std::string box = read_all(dravik::test::data_path("occ-box.step"));
  const std::regex edge_curve("\n#([0-9]+) = (EDGE_CURVE\\([^;]*;)");
  int edges = 0;
  for (auto it = std::sregex_iterator(box.begin(), box.end(), edge_curve);
       it != std::sregex_iterator(); ++it, ++edges) {
    const std::string id = (*it)[1];
    SCOPED_TRACE("#" + id);
    const std::string use = "ORIENTED_EDGE('',*,*,#" + id + ",";
    const size_t second = box.find(use, box.find(use) + 1);
    ASSERT_NE(second, std::string::npos);
    std::string text = box;
    text.replace(second, use.size(), "ORIENTED_EDGE('',*,*,#9999,");
    text.insert(text.rfind("ENDSEC;"), "#9999 = " + (*it)[2].str() + "\n");
    const std::string path = dir.file("twin.step");
    std::ofstream(path, std::ios::binary) << text;
    ego model = nullptr;
    EXPECT_EQ(EG_loadModel(context, 0, path.c_str(), &model), CAD_GEOMERR);
    EXPECT_EQ(std::string(dravik::detail::cad_read_failure(context))
                  .rfind("ITS CLOSED SHELL #16 READS BACK OPEN", 0),
              0u)
        << dravik::detail::cad_read_failure(context);
  }
  EXPECT_EQ(edges, 12);
  for (const char* clean : {"occ-cone.step", "occ-tee.step"}) {
    ego model = nullptr;
    EXPECT_EQ(EG_loadModel(context, 0, dravik::test::data_path(clean).c_str(), &model), CAD_SUCCESS)
        << clean << ": " << dravik::detail::cad_read_failure(context);
  }
  EG_close(context);
}

// One edit of a clean model's text that the readers take without a word: a word where a number
// belongs (read as 0: the seam's curve on the sphere has no direction), a record cut short (the
// next record's numbers read into it: a range that ends at 0, a circle without an axis and so
// without a curve, an edge that loses its nodes), a curve on a face over half its edge's range,
// a STEP sphere's radius apart from the vertex its face is bounded by alone (the reader rebuilds
// the face from its surface and drops the vertex). Each loaded; the face mesher failed on the
// BRep ones, and the spheres meshed at radius 1.6 or asked for 2.6e9 edge points. Each is
// refused now, from a file and from its bytes, naming the damage.
TEST(CadModel, DamagedTextsTheReadersTakeAreRefusedNamingTheDamage) {
  struct Case {
    const char* data;
    const char* from;
    const char* to;
    int status;
    const char* why;
  };
  const Case cases[] = {
      {"sphere.brep", "\n1 6.2831853071795862 -6.2831853071795862 0 1 \n",
       "\n1 6.2831853071795862 -6.2831853071795862 0 x \n", CAD_READERR,
       "ITS BREP TEXT HOLDS 'x' ON LINE 7 WHERE A NUMBER BELONGS"},
      {"sphere.brep", "\n3  2 3CN 1 0 4.71238898038469 7.85398163397448\n",
       "\n3  2 3CN 1 0 4.71238898038469\n", CAD_GEOMERR,
       "BODY 1, FACE 1: ITS EDGE 2 RUNS FROM 4.71238898 TO 0 ON THE FACE AND FROM 4.71238898 TO "
       "7.85398163 ON ITS CURVE, WHICH THE FILE SAYS ARE ONE RANGE"},
      {"cylinder.brep", "\n2 0 0 0 0 0 1 1 0 -0 -0 1 0 0.5\nPolygon3D", "\n2 0 0 0 0 0\nPolygon3D",
       CAD_GEOMERR, "BODY 1, EDGE 3: IT HAS NO CURVE, YET IS NOT DEGENERATE"},
      {"occ-cyl.brep", "\n2  2 2 0 0 6.28318530717959\n0\n", "\n2  2\n0\n", CAD_GEOMERR,
       "BODY 1, EDGE 1: IT HAS NO NODE AT ITS ENDS"},
      {"occ-torus.brep", "3  3 4CN 1 0 0 6.28318530717959", "3  3 4CN 1 0 0 3.14159265358979",
       CAD_GEOMERR,
       "BODY 1, FACE 1: ITS EDGE 2 RUNS FROM 0 TO 3.14159265 ON THE FACE AND FROM 0 TO "
       "6.28318531 ON ITS CURVE"},
      {"occ-sphere.step", "SPHERICAL_SURFACE('',#23,1.);", "SPHERICAL_SURFACE('',#23,1.6);",
       CAD_GEOMERR,
       "ITS FACE #17 IS BOUNDED BY ITS VERTEX #20 ALONE, WHICH LIES 0.6 FROM THE FACE'S SURFACE: "
       "THE VERTEX AND THE SURFACE DISAGREE"},
      {"occ-sphere.step", "SPHERICAL_SURFACE('',#23,1.);", "SPHERICAL_SURFACE('',#23,123456789.);",
       CAD_GEOMERR, "ITS FACE #17 IS BOUNDED BY ITS VERTEX #20 ALONE, WHICH LIES 1.23e+08 FROM"},
  };
  TempDir dir;
  ego context = nullptr;
  ASSERT_EQ(EG_open(&context), CAD_SUCCESS);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.data) + ": " + c.to);
    std::string text = read_all(dravik::test::data_path(c.data));
    // The clean text loads.
    ego model = nullptr;
    EXPECT_EQ(EG_importModel(context, text.size(), text.data(), &model), CAD_SUCCESS)
        << dravik::detail::cad_read_failure(context);
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(text.find(c.from, at + 1), std::string::npos);
    text.replace(at, std::strlen(c.from), c.to);
    const std::string path = dir.file(std::string("bad") + std::strrchr(c.data, '.'));
    std::ofstream(path, std::ios::binary) << text;
    model = nullptr;
    EXPECT_EQ(EG_loadModel(context, 0, path.c_str(), &model), c.status);
    EXPECT_EQ(model, nullptr);
    EXPECT_EQ(std::string(dravik::detail::cad_read_failure(context)).rfind(c.why, 0), 0u)
        << dravik::detail::cad_read_failure(context);
    EXPECT_EQ(EG_importModel(context, text.size(), text.data(), &model), c.status);
    EXPECT_EQ(std::string(dravik::detail::cad_read_failure(context)).rfind(c.why, 0), 0u)
        << dravik::detail::cad_read_failure(context);
  }
  EG_close(context);
}

namespace {

// How many times the loops of a model's faces use each of its edges, in the bodies' order.
std::vector<int> loop_uses(ego model) {
  int nbody = 0;
  ego* bodies = nullptr;
  EXPECT_EQ(EG_getTopology(model, nullptr, nullptr, nullptr, nullptr, &nbody, &bodies, nullptr),
            CAD_SUCCESS);
  std::vector<ego> edges, faces;
  for (int b = 0; b < nbody; ++b)
    for (int oclass : {CAD_EDGE, CAD_FACE}) {
      int n = 0;
      ego* topos = nullptr;
      EXPECT_EQ(EG_getBodyTopos(bodies[b], nullptr, oclass, &n, &topos), CAD_SUCCESS);
      (oclass == CAD_EDGE ? edges : faces)
          .insert((oclass == CAD_EDGE ? edges : faces).end(), topos, topos + n);
      EG_free(topos);
    }
  std::vector<int> uses(edges.size(), 0);
  for (ego face : faces) {
    int nloop = 0;
    ego* loops = nullptr;
    EXPECT_EQ(EG_getTopology(face, nullptr, nullptr, nullptr, nullptr, &nloop, &loops, nullptr),
              CAD_SUCCESS);
    for (int l = 0; l < nloop; ++l) {
      int ne = 0;
      ego* loop_edges = nullptr;
      EXPECT_EQ(
          EG_getTopology(loops[l], nullptr, nullptr, nullptr, nullptr, &ne, &loop_edges, nullptr),
          CAD_SUCCESS);
      for (int k = 0; k < ne; ++k)
        ++uses[std::find(edges.begin(), edges.end(), loop_edges[k]) - edges.begin()];
    }
  }
  return uses;
}

}  // namespace

// A vertex of the BRep tee given a tolerance of 1000 (every check caps the gap it lets pass, so
// the model loads): the walk along a loop took other edges' ends for the vertex and dropped an
// edge from its loop, and the surface came out open with success. The loops are those of the
// clean tee: every edge in two of them.
TEST(CadModel, AHugeToleranceLeavesTheLoopsOfTheModel) {
  std::string text = read_all(dravik::test::data_path("occ-tee.brep"));
  ego context = nullptr;
  ASSERT_EQ(EG_open(&context), CAD_SUCCESS);
  ego model = nullptr;
  ASSERT_EQ(EG_importModel(context, text.size(), text.data(), &model), CAD_SUCCESS);
  const std::vector<int> clean = loop_uses(model);
  EXPECT_EQ(clean, std::vector<int>(clean.size(), 2));
  // The tolerance line of the first vertex.
  const std::string tolerance = "\nVe\n1.00000000067229e-07\n";
  const size_t at = text.find(tolerance);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, tolerance.size(), "\nVe\n1000\n");
  ASSERT_EQ(EG_importModel(context, text.size(), text.data(), &model), CAD_SUCCESS)
      << dravik::detail::cad_read_failure(context);
  EXPECT_EQ(loop_uses(model), clean);
  EG_close(context);
}

// Box faces: Su x Sv turned by the face's sense is the outward normal at every face centre.
TEST(CadModel, BoxNormalsPointOutward) {
  Model m("box 0 0 0 1 1 1");
  ASSERT_EQ(m.status, CAD_SUCCESS);
  int reversed = 0;
  for (ego f : m.faces) {
    double bb[6], uv[2], at[18];
    ASSERT_EQ(EG_getBoundingBox(f, bb), CAD_SUCCESS);
    const double c[3] = {(bb[0] + bb[3]) / 2, (bb[1] + bb[4]) / 2, (bb[2] + bb[5]) / 2};
    ASSERT_EQ(EG_invEvaluate(f, c, uv, at), CAD_SUCCESS);
    ASSERT_EQ(EG_evaluate(f, uv, at), CAD_SUCCESS);
    const double* su = at + 3;
    const double* sv = at + 6;
    double n[3] = {su[1] * sv[2] - su[2] * sv[1], su[2] * sv[0] - su[0] * sv[2],
                   su[0] * sv[1] - su[1] * sv[0]};
    for (double& x : n) x *= f->mtype;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(at[i], c[i], 1e-12);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(n[i], 2 * (c[i] - 0.5), 1e-12) << i;
    reversed += f->mtype == CAD_REVERSE;
  }
  EXPECT_GT(reversed, 0);
}

TEST(CadModel, CylinderInversionWithAndWithoutGuess) {
  Model m("cylinder 0 0 0 2 1");
  ASSERT_EQ(m.status, CAD_SUCCESS);
  ego side = nullptr;
  for (ego f : m.faces)
    if (geometry_kind(f) == CAD_CYLINDRICAL) side = f;
  ASSERT_NE(side, nullptr);
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> r(-3, 3), z(0.05, 0.95);
  for (int i = 0; i < 200; ++i) {
    const double p[3] = {r(rng), r(rng), z(rng)};
    if (std::hypot(p[0], p[1]) < 0.1) continue;
    double uv[2], x[3];
    ASSERT_EQ(EG_invEvaluate(side, p, uv, x), CAD_SUCCESS);
    EXPECT_NEAR(std::hypot(x[0], x[1]), 2.0, 1e-10);
    const double s = 2.0 / std::hypot(p[0], p[1]);
    EXPECT_NEAR(x[0], p[0] * s, 1e-9);
    EXPECT_NEAR(x[1], p[1] * s, 1e-9);
    EXPECT_NEAR(x[2], p[2], 1e-12);
    // From a guess a quarter turn away the local search still reaches the same point.
    double guess[2] = {uv[0] + 1.5, 0.5}, y[3];
    ASSERT_EQ(EG_invEvaluateGuess(side, p, guess, y), CAD_SUCCESS);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(y[k], x[k], 1e-9);
  }
  // The circles: a point off the top circle projects onto it.
  int circles = 0;
  for (ego e : m.edges) {
    if (e->mtype != CAD_ONENODE) continue;
    ++circles;
    const double p[3] = {3, 4, 0.3};
    double t, x[3];
    ASSERT_EQ(EG_invEvaluate(e, p, &t, x), CAD_SUCCESS);
    EXPECT_NEAR(x[0], 1.2, 1e-10);
    EXPECT_NEAR(x[1], 1.6, 1e-10);
    double len;
    ASSERT_EQ(EG_arcLength(e, 0, 2 * M_PI, &len), CAD_SUCCESS);
    EXPECT_NEAR(len, 4 * M_PI, 1e-8);
    double k[4];
    ASSERT_EQ(EG_curvature(e, &t, k), CAD_SUCCESS);
    EXPECT_NEAR(k[0], 0.5, 1e-10);
  }
  EXPECT_EQ(circles, 2);
}

TEST(CadModel, RelativeArcLengthsAreEvenAlongACircle) {
  Model m("cylinder 0 0 0 2 1");
  ASSERT_EQ(m.status, CAD_SUCCESS);
  for (ego e : m.edges) {
    if (e->mtype != CAD_ONENODE) continue;
    constexpr int n = 9;
    double rel[n - 2], ts[n], xyz[3 * n];
    for (int i = 0; i < n - 2; ++i) rel[i] = (i + 1.0) / (n - 1);
    ASSERT_EQ(EG_relPosTs(e, n, rel, ts, xyz), CAD_SUCCESS);
    for (int i = 1; i < n; ++i) EXPECT_NEAR(ts[i] - ts[i - 1], 2 * M_PI / (n - 1), 1e-8);
  }
}

TEST(CadModel, SphereCurvatureAndPoles) {
  Model m("sphere 0 0 0 1");
  ASSERT_EQ(m.status, CAD_SUCCESS);
  ASSERT_EQ(m.faces.size(), 1u);
  const double uv[2] = {0.3, 0.2};
  double k[8];
  ASSERT_EQ(EG_curvature(m.faces[0], uv, k), CAD_SUCCESS);
  EXPECT_NEAR(std::fabs(k[0]), 1.0, 1e-10);
  EXPECT_NEAR(k[4], k[0], 1e-10);
  int degenerate = 0;
  for (ego e : m.edges) degenerate += e->mtype == CAD_DEGENERATE;
  EXPECT_EQ(degenerate, 2);
  double box[4];
  EG_getTopology(m.faces[0], nullptr, nullptr, nullptr, box, nullptr, nullptr, nullptr);
  const double pole[2] = {0.3, box[3]};
  EXPECT_EQ(EG_curvature(m.faces[0], pole, k), CAD_DEGEN);
}

TEST(CadModel, SeamSidesAndEdgesOffTheFace) {
  Model m("cylinder 0 0 0 2 1; box 5 5 5 1 1 1");
  ASSERT_EQ(m.status, CAD_SUCCESS);
  ego side = nullptr, seam = nullptr;
  for (int k = 0; k < 3; ++k)
    if (geometry_kind(m.faces[k]) == CAD_CYLINDRICAL) side = m.faces[k];
  for (int k = 0; k < 3; ++k)
    if (m.edges[k]->mtype == CAD_TWONODE) seam = m.edges[k];
  ASSERT_NE(side, nullptr);
  ASSERT_NE(seam, nullptr);
  double uv[2], range[2];
  EG_getTopology(seam, nullptr, nullptr, nullptr, range, nullptr, nullptr, nullptr);
  EXPECT_EQ(EG_getEdgeUV(side, seam, 0, range[0], uv), CAD_SEAM);
  double plus[2], minus[2];
  ASSERT_EQ(EG_getEdgeUV(side, seam, 1, range[0], plus), CAD_SUCCESS);
  ASSERT_EQ(EG_getEdgeUV(side, seam, -1, range[0], minus), CAD_SUCCESS);
  EXPECT_NEAR(std::fabs(plus[0] - minus[0]), 2 * M_PI, 1e-12);
  EXPECT_EQ(EG_getEdgeUV(side, m.edges[5], 0, 0.0, uv), CAD_NOTFOUND);
}

// Models written by another tool, whose cylinders are used turned over in their solids (a hole,
// a tube's bore): walked as its loops list them, each loop is one closed path in the face's
// (u, v) plane, seams included, and every (u, v) maps to the edge's own point.
TEST(CadModel, LoopsAreClosedPathsInTheParameterPlaneOfEitherFaceSense) {
  for (const char* file : {"occ-hole.brep", "occ-tube.brep", "occ-hole.step"}) {
    ego context = nullptr, model = nullptr;
    ASSERT_EQ(EG_open(&context), CAD_SUCCESS);
    ASSERT_EQ(EG_loadModel(context, 0, dravik::test::data_path(file).c_str(), &model), CAD_SUCCESS)
        << file;
    int nbody = 0;
    ego* bodies = nullptr;
    EG_getTopology(model, nullptr, nullptr, nullptr, nullptr, &nbody, &bodies, nullptr);
    ASSERT_EQ(nbody, 1) << file;
    int nface = 0;
    ego* faces = nullptr;
    ASSERT_EQ(EG_getBodyTopos(bodies[0], nullptr, CAD_FACE, &nface, &faces), CAD_SUCCESS);
    int reversed_seamed = 0;
    for (int f = 0; f < nface; ++f) {
      int nloop = 0;
      ego* loops = nullptr;
      EG_getTopology(faces[f], nullptr, nullptr, nullptr, nullptr, &nloop, &loops, nullptr);
      for (int l = 0; l < nloop; ++l) {
        int n = 0, *senses = nullptr;
        ego* edges = nullptr;
        EG_getTopology(loops[l], nullptr, nullptr, nullptr, nullptr, &n, &edges, &senses);
        std::vector<double> ends;  // (u, v) at the start, then the end, of each edge as walked
        std::vector<ego> seen;
        bool seam = false;
        for (int k = 0; k < n; ++k) {
          double range[2];
          EG_getTopology(edges[k], nullptr, nullptr, nullptr, range, nullptr, nullptr, nullptr);
          for (ego e : seen) seam = seam || e == edges[k];
          seen.push_back(edges[k]);
          const double t[2] = {senses[k] > 0 ? range[0] : range[1],
                               senses[k] > 0 ? range[1] : range[0]};
          for (double at : t) {
            double uv[2], on_face[18], on_edge[9];
            ASSERT_EQ(EG_getEdgeUV(faces[f], edges[k], senses[k], at, uv), CAD_SUCCESS);
            ASSERT_EQ(EG_evaluate(faces[f], uv, on_face), CAD_SUCCESS);
            ASSERT_EQ(EG_evaluate(edges[k], &at, on_edge), CAD_SUCCESS);
            for (int c = 0; c < 3; ++c)
              EXPECT_NEAR(on_face[c], on_edge[c], 1e-7) << file << " face " << f + 1;
            ends.insert(ends.end(), {uv[0], uv[1]});
          }
        }
        for (int k = 0; k < n; ++k) {
          const double* end = &ends[4 * k + 2];
          const double* next = &ends[4 * ((k + 1) % n)];
          EXPECT_NEAR(end[0], next[0], 1e-9) << file << " face " << f + 1 << " edge " << k;
          EXPECT_NEAR(end[1], next[1], 1e-9) << file << " face " << f + 1 << " edge " << k;
        }
        reversed_seamed += seam && faces[f]->mtype == CAD_REVERSE;
      }
    }
    EXPECT_GE(reversed_seamed, 1) << file;
    EG_free(faces);
    EG_close(context);
  }
}

// A BRep text cut anywhere is refused unread, at once (its reader loops for ever on some cuts);
// the whole text loads. The reader that does not end is stopped at its time bound.
TEST(CadModel, ACutBRepTextIsRefusedAndANeverEndingReadIsBounded) {
  const std::string whole = read_all(dravik::test::data_path("box.brep"));
  ASSERT_GT(whole.size(), 1000u);
  EXPECT_TRUE(dravik::detail::cad_brep_text_whole(whole.data(), whole.size()));
  // Cut anywhere but in the trailing blanks, the text is not whole.
  size_t last = whole.size();
  while (last > 0 && std::isspace(static_cast<unsigned char>(whole[last - 1]))) --last;
  for (size_t n = 0; n < last; ++n)
    EXPECT_FALSE(dravik::detail::cad_brep_text_whole(whole.data(), n)) << n;
  TempDir dir;
  ego context = nullptr;
  ASSERT_EQ(EG_open(&context), CAD_SUCCESS);
  for (double cut : {0.1, 0.4, 0.6, 0.9}) {
    const std::string path = dir.file("cut" + std::to_string(int(cut * 10)) + ".brep");
    std::ofstream(path, std::ios::binary) << whole.substr(0, size_t(cut * whole.size()));
    ego model = nullptr;
    EXPECT_EQ(EG_loadModel(context, 0, path.c_str(), &model), CAD_READERR) << cut;
    EXPECT_EQ(model, nullptr);
  }
  const std::string path = dir.file("whole.brep");
  std::ofstream(path, std::ios::binary) << whole;
  ego model = nullptr;
  EXPECT_EQ(EG_loadModel(context, 0, path.c_str(), &model), CAD_SUCCESS);
  EG_close(context);
  // The reader itself, given the text cut inside its shapes: it never ends, and is stopped.
  const std::string cut = whole.substr(0, size_t(0.4 * whole.size()));
  EXPECT_EQ(dravik::detail::cad_brep_trial_read(cut.data(), cut.size(), 0.5), CAD_TIMEOUT);
  EXPECT_EQ(dravik::detail::cad_brep_trial_read(whole.data(), whole.size(), 30.0), CAD_SUCCESS);
}

// A reader that dies of a fault dies in its child: the caller gets a read error saying so.
TEST(CadModel, AReaderThatFaultsEndsInItsChild) {
  std::string why;
  const int st = dravik::detail::cad_trial_read(
      [](std::string&) {
        raise(SIGSEGV);
        return CAD_SUCCESS;
      },
      30.0, why);
  EXPECT_EQ(st, CAD_READERR);
  EXPECT_EQ(why, "ITS READER ENDED ON SIGNAL 11 (Segmentation fault)");
  // A reader that fails says why from its child.
  EXPECT_EQ(dravik::detail::cad_trial_read(
                [](std::string& w) {
                  w = "NO";
                  return CAD_READERR;
                },
                30.0, why),
            CAD_READERR);
  EXPECT_EQ(why, "NO");
  EXPECT_EQ(dravik::detail::cad_trial_read([](std::string&) { return CAD_SUCCESS; }, 30.0, why),
            CAD_SUCCESS);
}

TEST(CadModel, HandlesThatAreNotObjects) {
  egObject fake{};
  double x[18] = {0}, uv[2] = {0, 0};
  EXPECT_EQ(EG_evaluate(nullptr, uv, x), CAD_NULLOBJ);
  EXPECT_EQ(EG_evaluate(&fake, uv, x), CAD_NOTOBJ);
  EXPECT_EQ(EG_invEvaluate(&fake, x, uv, x), CAD_NOTOBJ);
  EXPECT_EQ(EG_getTopology(&fake, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            CAD_NOTOBJ);
  EXPECT_EQ(EG_close(nullptr), CAD_NULLOBJ);
}

// Eight threads inverting and evaluating on one model give the single thread's bits.
TEST(CadModel, ManyThreadsMatchOneBitForBit) {
  Model m("box 0 0 0 1 1 1; cylinder 3 0 0 2 1; sphere 0 0 3 1");
  ASSERT_EQ(m.status, CAD_SUCCESS);
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> d(-1, 5);
  constexpr int kPoints = 64;
  std::vector<double> pts(3 * kPoints);
  for (double& x : pts) x = d(rng);
  auto run = [&](std::vector<double>* out) {
    out->clear();
    for (ego f : m.faces) {
      for (int i = 0; i < kPoints; ++i) {
        double uv[2] = {0, 0}, x[3] = {0, 0, 0}, at[18] = {0}, g[2], y[3] = {0, 0, 0};
        const int s = EG_invEvaluate(f, &pts[3 * i], uv, x);
        if (s == CAD_SUCCESS) EG_evaluate(f, uv, at);
        g[0] = uv[0] + 0.1;
        g[1] = uv[1];
        const int sg = EG_invEvaluateGuess(f, &pts[3 * i], g, y);
        out->insert(out->end(), {double(s), uv[0], uv[1], x[0], x[1], x[2], at[3], at[17],
                                 double(sg), y[0], y[1], y[2]});
      }
    }
  };
  std::vector<double> one;
  run(&one);
  std::vector<std::vector<double>> many(8);
  std::vector<std::thread> threads;
  for (auto& out : many) threads.emplace_back(run, &out);
  for (auto& t : threads) t.join();
  for (const auto& out : many) {
    ASSERT_EQ(out.size(), one.size());
    EXPECT_EQ(0, std::memcmp(out.data(), one.data(), one.size() * sizeof(double)));
  }
}

}  // namespace
