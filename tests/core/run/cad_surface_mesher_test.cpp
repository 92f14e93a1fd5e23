// Meshing a CAD model: the face task's line helpers, the repair of degenerate derivatives, and
// the mesher on a model held in memory (face references from attributes, any thread count).
#include "core/run/cad_surface_mesher.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/cad_model/model.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/mesh_sizing.h"
#include "host_jump.h"
#include "kernel_run.h"
#include "run_folder.h"
#include "tests/core/io/high_order_reader.h"

namespace {

using dravik::test::capture_stdout;
using dravik::test::host_jump;

// The bodies of a recipe, loaded in their own context, with the mesher's lists.
struct Bodies {
  explicit Bodies(const char* recipe) {
    const std::string dir = dravik::test::temp_dir(), path = dir + "/model.brep";
    EXPECT_EQ(dravik::detail::cad_write_test_model(path.c_str(), recipe), CAD_SUCCESS);
    EXPECT_EQ(EG_open(&ctx), CAD_SUCCESS);
    EXPECT_EQ(EG_loadModel(ctx, 0, path.c_str(), &model), CAD_SUCCESS);
    std::filesystem::remove_all(dir);
    int nbody = 0;
    ego* list = nullptr;
    EG_getTopology(model, nullptr, nullptr, nullptr, nullptr, &nbody, &list, nullptr);
    bodies.assign(list, list + nbody);
    for (int b = 0; b < nbody; ++b)
      for (int cls : {CAD_NODE, CAD_EDGE, CAD_FACE}) {
        int n = 0;
        ego* topos = nullptr;
        EG_getBodyTopos(bodies[b], nullptr, cls, &n, &topos);
        std::vector<ego>& to = cls == CAD_NODE ? nodes : cls == CAD_EDGE ? edges : faces;
        to.insert(to.end(), topos, topos + n);
        for (int j = 1; cls == CAD_EDGE && j <= n; ++j) ledge.insert(ledge.end(), {b, j});
        EG_free(topos);
      }
  }
  ~Bodies() {
    if (ctx != nullptr) EG_close(ctx);
  }
  ego ctx = nullptr, model = nullptr;
  std::vector<ego> bodies, nodes, edges, faces;
  std::vector<int> ledge;
};

TEST(CadReorderLine, ListsFollowTheEdgeSenseInTheLoop) {
  struct Case {
    std::vector<double> u;
    int sens;
    bool reversed;
  };
  const Case cases[] = {
      {{0.0, 0.4, 1.0}, 1, false},
      {{1.0, 0.4, 0.0}, 1, true},
      {{0.0, 0.4, 1.0}, -1, true},
      {{1.0, 0.4, 0.0}, -1, false},
  };
  for (const Case& c : cases) {
    std::vector<double> u = c.u, uv = {1, 2, 3, 4, 5, 6};
    std::vector<int> ids = {7, 8, 9};
    EXPECT_EQ(cad_reorderline(3, ids.data(), u.data(), uv.data(), c.sens), c.reversed ? 1 : 0);
    if (c.reversed) {
      EXPECT_EQ(ids, (std::vector<int>{9, 8, 7}));
      EXPECT_EQ(u, (std::vector<double>{c.u[2], c.u[1], c.u[0]}));
      EXPECT_EQ(uv, (std::vector<double>{5, 6, 3, 4, 1, 2}));
    } else {
      EXPECT_EQ(ids, (std::vector<int>{7, 8, 9}));
      EXPECT_EQ(uv, (std::vector<double>{1, 2, 3, 4, 5, 6}));
    }
  }
}

// The sphere's loop holds the seam twice and the two poles; the poles have no length.
TEST(CadFaceLoops, DegenerateEdgesDropOut) {
  Bodies s("sphere 0 0 0 1");
  ASSERT_EQ(s.faces.size(), 1u);
  int nloop = 0;
  ego* loops = nullptr;
  ASSERT_EQ(EG_getTopology(s.faces[0], nullptr, nullptr, nullptr, nullptr, &nloop, &loops, nullptr),
            CAD_SUCCESS);
  int ne = 0;
  ego* edges = nullptr;
  ASSERT_EQ(EG_getTopology(loops[0], nullptr, nullptr, nullptr, nullptr, &ne, &edges, nullptr),
            CAD_SUCCESS);
  int* valid = nullptr;
  const int n = dravik_getValidEdgesInLoop(ne, edges, &valid);
  std::vector<int> kept(valid, valid + n);
  std::free(valid);
  std::vector<int> want;
  for (int k = 0; k < ne; ++k)
    if (edges[k]->mtype != CAD_DEGENERATE) want.push_back(k);
  EXPECT_EQ(ne - static_cast<int>(want.size()), 2);
  EXPECT_EQ(kept, want);
}

// The derivatives rebuilt from a nearby point by a Taylor step: on the cylinder they give the
// radial normal back; at a pole of the sphere du truly vanishes, and the repair settles on that.
TEST(CorrectCadDiff, TaylorStepFromANearbyPoint) {
  Bodies c("cylinder 0 0 0 0.5 1");
  Bodies s("sphere 0 0 0 1");
  ego side = nullptr;
  for (ego f : c.faces)
    if (f->geom != nullptr && f->geom->mtype == CAD_CYLINDRICAL) side = f;
  ASSERT_NE(side, nullptr);
  double box[4];
  ASSERT_EQ(EG_getTopology(side, nullptr, nullptr, nullptr, box, nullptr, nullptr, nullptr),
            CAD_SUCCESS);
  double uv[2] = {0.5 * (box[0] + box[1]), 0.5 * (box[2] + box[3])}, ev[18];
  EXPECT_EQ(dravik_correctCADDiff(side, uv, box, 0.001, 1e-5, ev), 0);
  double n[3] = {ev[4] * ev[8] - ev[5] * ev[7], ev[5] * ev[6] - ev[3] * ev[8],
                 ev[3] * ev[7] - ev[4] * ev[6]};
  double at[18];
  ASSERT_EQ(EG_evaluate(side, uv, at), CAD_SUCCESS);
  const double radial[3] = {at[0], at[1], 0.0};
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  ASSERT_GT(len, 1e-6);
  EXPECT_NEAR(std::fabs(n[0] * radial[0] + n[1] * radial[1] + n[2] * radial[2]) / (0.5 * len), 1.0,
              1e-6);

  ASSERT_EQ(EG_getTopology(s.faces[0], nullptr, nullptr, nullptr, box, nullptr, nullptr, nullptr),
            CAD_SUCCESS);
  double pole[2] = {0.5 * (box[0] + box[1]), box[3]};
  EXPECT_EQ(dravik_correctCADDiff(s.faces[0], pole, box, 0.001, 1e-5, ev), 0);
  EXPECT_LT(std::sqrt(ev[3] * ev[3] + ev[4] * ev[4] + ev[5] * ev[5]), 1e-6);
}

// The mesher on a box held in memory: a face carrying "SurfId" 7 gives its triangles reference
// 7, the others keep their positions; one face thread and eight give the same body mesh.
class CadMesher : public dravik::test::RunFolder {
 protected:
  struct Body {
    std::vector<std::array<double, 3>> ver;
    std::vector<std::array<int, 4>> tri;
    std::vector<int> ref;
    std::string stdout_text;
    int code = 0;
  };
  // What the mesher is given may lack a node or an edge of the model (-1: lacks none).
  struct Given {
    int nproc = 1;
    int capacity = 20000;
    int drop_node = -1, drop_edge = -1, drop_face = -1;
  };
  Body mesh_box(Bodies& b, int nproc) { return mesh_box(b, Given{.nproc = nproc}); }
  Body mesh_box(Bodies& b, const Given& g) {
    const int nproc = g.nproc;
    std::vector<ego> nodes = b.nodes, edges = b.edges, faces = b.faces;
    std::vector<int> ledge = b.ledge;
    if (g.drop_face >= 0) faces.erase(faces.begin() + g.drop_face);
    if (g.drop_node >= 0) nodes.erase(nodes.begin() + g.drop_node);
    if (g.drop_edge >= 0) {
      edges.erase(edges.begin() + g.drop_edge);
      ledge.erase(ledge.begin() + 2 * g.drop_edge, ledge.begin() + 2 * g.drop_edge + 2);
    }
    DravikParser par;
    dravik_IniParser(&par);
    par.hmax = 0.25;
    par.nproc = nproc;
    par.Verbose = 0;
    par.OutNam = strdup("boxmesh");
    par.CadNam = strdup("box");
    DravikMesh msh;
    dravik_NullifyMesh(&msh);
    msh.mpoin = msh.mboun = g.capacity;
    msh.mface = 2 * g.capacity;
    msh.medge = 4 * g.capacity + 1;
    msh.melem = 1;
    dravik_IniMesh(nullptr, &msh);
    msh.imsh = reinterpret_cast<lint>(&msh);
    int size = 3 * msh.mface, nbobj = msh.mface / 10 + 1;
    gloinihashefr(&msh.imsh, &size, &nbobj);
    const int nedge = static_cast<int>(edges.size()), nface = static_cast<int>(faces.size());
    std::vector<DravikCadEdgeMesh> em(static_cast<size_t>(nedge));
    std::vector<DravikCadFaceMesh> fm(static_cast<size_t>(nface));
    for (auto& f : fm) {
      f.tes = static_cast<DravikMesh*>(std::calloc(1, sizeof(DravikMesh)));
      dravik_NullifyMesh(f.tes);
      f.bfaho = nullptr;
    }
    Body out;
    out.stdout_text = capture_stdout([&] {
      out.code = host_jump([&] {
        dravik_CadFaceMesh(&par, b.ctx, static_cast<int>(nodes.size()), nodes.data(), nedge,
                           edges.data(), ledge.data(), em.data(), nface, faces.data(),
                           b.bodies.data(), &msh, fm.data());
      });
    });
    for (int i = 0; i < msh.npoin; ++i)
      out.ver.push_back({msh.coord[i][0], msh.coord[i][1], msh.coord[i][2]});
    for (int k = 0; k < msh.nface; ++k) {
      out.tri.push_back({msh.bface[k][0], msh.bface[k][1], msh.bface[k][2], msh.bface[k][3]});
      out.ref.push_back(msh.lfasu[k]);
    }
    for (auto& f : fm) {
      dravik_FreeMesh(f.tes);
      std::free(f.tes);
      std::free(f.bfaho);
    }
    for (auto& e : em) dravik_freeCadEdgeMesh(&e);
    // The handles stay the model's: the record must not close its context.
    msh.cadcnt = nullptr;
    msh.cadsrf = nullptr;
    msh.cadedg = nullptr;
    dravik_FreeMesh(&msh);
    dravik_FreeParser(&par);
    return out;
  }
};

TEST_F(CadMesher, AttributeReferencesAndAnyThreadCount) {
  Bodies b("box 0 0 0 1 1 1");
  ASSERT_EQ(b.faces.size(), 6u);
  const int seven = 7;
  ASSERT_EQ(dravik::detail::cad_set_int_attribute(b.faces[0], "SurfId", &seven, 1), CAD_SUCCESS);
  const Body one = mesh_box(b, 1);
  ASSERT_EQ(one.code, 0) << one.stdout_text;
  EXPECT_EQ(std::set<int>(one.ref.begin(), one.ref.end()), (std::set<int>{7, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(files().count("boxmesh.meshb") == 1 && files().count("boxmesh.solb") == 1);
  const Body eight = mesh_box(b, 8);
  ASSERT_EQ(eight.code, 0) << eight.stdout_text;
  EXPECT_EQ(eight.ver, one.ver);
  EXPECT_EQ(eight.tri, one.tri);
  EXPECT_EQ(eight.ref, one.ref);
}

// A body mesh too small for the corners, or for the edge vertices, ends the run with the memory
// code and writes nothing.
TEST_F(CadMesher, ABodyMeshOutOfRoomEndsWithTheMemoryCode) {
  Bodies b("box 0 0 0 1 1 1");
  struct Case {
    int capacity;
    const char* says;
  } cases[] = {{6, " MAXIMAL NUMBER OF NODES 6 (BODY) 6 CAD NODES 8 \n"},
               {12, " MAXIMAL NUMBER OF NODES 12 (BODY) 12 \n"}};
  for (const Case& c : cases) {
    const Body out = mesh_box(b, Given{.capacity = c.capacity});
    EXPECT_EQ(out.code, DRAVIK_EXIT_MEMORY) << c.capacity;
    EXPECT_NE(out.stdout_text.find(" ## ERROR: CAD_MESHMODEL: NOT ENOUGH MEMORY : RE RUN WITH -m "
                                   "OPTION \n" +
                                   std::string(c.says)),
              std::string::npos)
        << out.stdout_text;
    EXPECT_EQ(files().count("boxmesh.meshb"), 0u);
  }
}

// Room for the corners and the edges but not for all the faces: the gluing stops, what was
// glued is written under a name that says it is partial (never the output name), and the run
// ends with the memory code.
TEST_F(CadMesher, GluingOutOfRoomWritesWhatItHasAndSaysSo) {
  Bodies b("box 0 0 0 1 1 1");
  const Body out = mesh_box(b, Given{.capacity = 150});
  EXPECT_EQ(out.code, DRAVIK_EXIT_MEMORY) << out.stdout_text;
  EXPECT_NE(out.stdout_text.find(
                "  ## ERROR: NOT ENOUGH MEMORY TO STORE THE FINAL MESH (REALLOC TODO) \n"),
            std::string::npos)
      << out.stdout_text;
  EXPECT_NE(out.stdout_text.find("  ## ERROR: THE SURFACE IS NOT WHOLE: WHAT WAS MESHED IS "
                                 "WRITTEN AS boxmesh.partial.meshb\n"),
            std::string::npos)
      << out.stdout_text;
  EXPECT_LT(out.ver.size(), 150u);
  // What the whole surface would take, beyond the room.
  const size_t at = out.stdout_text.find("  NEEDED ");
  ASSERT_NE(at, std::string::npos) << out.stdout_text;
  long long vertices = 0, triangles = 0;
  int room_v = 0, room_t = 0;
  ASSERT_EQ(std::sscanf(out.stdout_text.c_str() + at,
                        "  NEEDED %lld VERTICES AND %lld TRIANGLES, ROOM FOR %d AND %d", &vertices,
                        &triangles, &room_v, &room_t),
            4);
  EXPECT_EQ(room_v, 150);
  EXPECT_GT(vertices, room_v);
  // A closed surface: V - E + F = 2 with E = 3F/2.
  EXPECT_EQ(vertices - triangles / 2, 2);
  EXPECT_EQ(files().count("boxmesh.meshb"), 0u);
  EXPECT_EQ(files().count("boxmesh.partial.meshb"), 1u);
}

// An edge missing from the mesher's lists fails the two faces it bounds, each named with its
// surface kind: the other four are glued and written as the partial surface, nothing under the
// output name, and the run ends with the failed-operator code.
TEST_F(CadMesher, FacesThatCannotCloseTheirLoopFailAndTheRestIsWritten) {
  Bodies b("box 0 0 0 1 1 1");
  const Body out = mesh_box(b, Given{.drop_edge = 0});
  EXPECT_EQ(out.code, DRAVIK_EXIT_ERROR) << out.stdout_text;
  EXPECT_NE(out.stdout_text.find(" ## ERROR : MISSING AN EDGE \n"), std::string::npos);
  EXPECT_NE(out.stdout_text.find("## ERROR : 2 PATCH(ES) FAILED  ##"), std::string::npos)
      << out.stdout_text;
  int named = 0;
  for (int i = 1; i <= 6; ++i)
    named += out.stdout_text.find("  ## ERROR: FACE " + std::to_string(i) + " (REFERENCE " +
                                  std::to_string(i) + "), A plane, IS NOT MESHED\n") !=
             std::string::npos;
  EXPECT_EQ(named, 2) << out.stdout_text;
  EXPECT_EQ(std::set<int>(out.ref.begin(), out.ref.end()).size(), 4u);
  EXPECT_EQ(files().count("boxmesh.meshb"), 0u);
  EXPECT_EQ(files().count("boxmesh.partial.meshb"), 1u);
  EXPECT_EQ(files().count("boxmesh.partial.solb"), 1u);
}

// A solid handed over short of a face (x = 0) meshed into an open box and the run ended 0: the
// model's edges there bound one listed face, which the closure check took for an open model.
// Each solid is now checked against its own triangles: the run names the faces and the edges
// where it stays open, writes the partial surface and ends with the failed-operator code.
TEST_F(CadMesher, ASolidWhoseSurfaceStaysOpenNeverEndsWell) {
  Bodies b("box 0 0 0 1 1 1");
  double box[6];
  ASSERT_EQ(EG_getBoundingBox(b.faces[0], box), CAD_SUCCESS);
  ASSERT_EQ(box[3] - box[0], 0.0);  // the face x = 0
  std::set<int> rim;
  for (size_t e = 0; e < b.edges.size(); ++e)
    if (EG_getBoundingBox(b.edges[e], box) == CAD_SUCCESS && box[3] == 0.0)
      rim.insert(static_cast<int>(e) + 1);
  ASSERT_EQ(rim.size(), 4u);
  std::string sides;  // the faces along the rim, numbered as handed over
  for (size_t f = 1; f < b.faces.size(); ++f)
    if (EG_getBoundingBox(b.faces[f], box) == CAD_SUCCESS && box[0] == 0.0)
      sides += " " + std::to_string(f);
  const Body out = mesh_box(b, Given{.drop_face = 0});
  EXPECT_EQ(out.code, DRAVIK_EXIT_ERROR) << out.stdout_text;
  std::string edges;
  for (int e : rim) edges += " " + std::to_string(e);
  EXPECT_NE(out.stdout_text.find("  ## ERROR: CAD_MESHMODEL: box: THE SURFACE OF BODY 1, A "
                                 "SOLID, IS OPEN ALONG "),
            std::string::npos)
      << out.stdout_text;
  EXPECT_NE(out.stdout_text.find(" TRIANGLE EDGES: ON FACES" + sides + ", ALONG EDGES" + edges + " \n"),
            std::string::npos)
      << out.stdout_text;
  EXPECT_EQ(files().count("boxmesh.meshb"), 0u);
  EXPECT_EQ(files().count("boxmesh.partial.meshb"), 1u);
}

// A node missing from the lists leaves its three edges without a corner at one end: each is
// counted invalid and gets no segment, rather than a segment to no vertex.
TEST_F(CadMesher, AnEdgeWithoutItsCornerGetsNoSegment) {
  Bodies b("box 0 0 0 1 1 1");
  const Body out = mesh_box(b, Given{.drop_node = 0});
  EXPECT_NE(out.stdout_text.find("  3 INVALID/DEGENERATED EDGES FOUND \n"), std::string::npos)
      << out.stdout_text;
  size_t at = 0;
  int missing = 0;
  while ((at = out.stdout_text.find("  ## error: internal : edge node missing ! ", at)) !=
         std::string::npos)
    ++missing, ++at;
  EXPECT_EQ(missing, 3);
  for (const auto& t : out.tri)
    for (int j = 0; j < 3; ++j) {
      EXPECT_GE(t[j], 1);
      EXPECT_LE(t[j], static_cast<int>(out.ver.size()));
    }
}

// A face mesh of straight triangles whose nodes carry the (u, v) of their face.
struct FlatRecord {
  FlatRecord(ego face, const std::vector<std::array<double, 2>>& uv,
             const std::vector<std::array<int, 3>>& tris) {
    dravik_NullifyMesh(&m);
    for (size_t i = 0; i < uv.size(); ++i) {
      double ev[18];
      EG_evaluate(face, uv[i].data(), ev);
      coord.push_back({ev[0], ev[1], ev[2]});
      bconr.push_back({uv[i][0], uv[i][1], 0, 0, 1});
      lpoib.push_back(static_cast<int>(i) + 1);
    }
    for (const auto& t : tris) bface.push_back({t[0], t[1], t[2], 0});
    m.npoin = m.nboun = static_cast<int>(uv.size());
    m.nface = static_cast<int>(tris.size());
    m.coord = reinterpret_cast<kro_double3*>(coord.data());
    m.bconr = reinterpret_cast<kro_double5*>(bconr.data());
    m.bface = reinterpret_cast<kro_int4*>(bface.data());
    m.lpoib = lpoib.data();
    fm.tes = &m;
    fm.bfaho = nullptr;
  }
  DravikMesh m;
  DravikCadFaceMesh fm;
  std::vector<std::array<double, 3>> coord;
  std::vector<std::array<double, 5>> bconr;
  std::vector<std::array<int, 4>> bface;
  std::vector<int> lpoib;
};

ego face_of_kind(const Bodies& b, int kind) {
  for (ego f : b.faces)
    if (f->geom != nullptr && f->geom->mtype == kind) return f;
  return nullptr;
}

// Vertices at a pole of the sphere, where no normal can be made, among ordinary ones: the first
// four are named, and past five the count is added; the others get the unit radial normal.
TEST(MapFaceToSpace, NormalsThatCannotBeMadeAreNamedAndCounted) {
  Bodies s("sphere 0 0 0 1");
  double box[4];
  ASSERT_EQ(EG_getTopology(s.faces[0], nullptr, nullptr, nullptr, box, nullptr, nullptr, nullptr),
            CAD_SUCCESS);
  for (int bad : {5, 6}) {
    std::vector<std::array<double, 2>> uv;
    for (int k = 0; k < bad; ++k) uv.push_back({box[0] + 0.1 * (k + 1), box[3]});
    uv.push_back({0.5 * (box[0] + box[1]), 0.3});
    FlatRecord r(s.faces[0], uv, {});
    for (size_t i = 0; i < uv.size(); ++i) r.coord[i] = {uv[i][0], uv[i][1], 0.0};
    const std::string out =
        capture_stdout([&] { dravik::detail::map_face_to_space(s.faces[0], box, r.m); });
    size_t at = 0;
    int named = 0;
    while ((at = out.find("probably invalid normals", at)) != std::string::npos) ++named, ++at;
    EXPECT_EQ(named, 4) << out;
    EXPECT_EQ(out.find("INVALID NORMAL COMPUTATIONS") != std::string::npos, bad == 6) << out;
    // The ordinary vertex: on the sphere, its normal the unit radial direction.
    const auto& x = r.coord.back();
    const auto& n = r.bconr.back();
    EXPECT_NEAR(std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]), 1.0, 1e-12);
    EXPECT_NEAR(std::fabs(n[2] * x[0] + n[3] * x[1] + n[4] * x[2]), 1.0, 1e-9);
    EXPECT_EQ(n[0], uv.back()[0]);
    EXPECT_EQ(n[1], uv.back()[1]);
  }
}

class CadSurfaceError : public dravik::test::RunFolder {};

// A flat face meshed straight lies on its face: every sample at distance 0, and the file says
// degree 1 at a lattice of degree 5 (21 samples).
TEST_F(CadSurfaceError, FlatFaceMeshedStraightIsOnItsFace) {
  Bodies b("rect 0 0 0 1 1");
  ego face = face_of_kind(b, CAD_PLANE);
  ASSERT_NE(face, nullptr);
  double box[4];
  EG_getTopology(face, nullptr, nullptr, nullptr, box, nullptr, nullptr, nullptr);
  FlatRecord r(face, {{box[0], box[2]}, {box[1], box[2]}, {box[1], box[3]}, {box[0], box[3]}},
               {{1, 2, 3}, {1, 3, 4}});
  double d = -1;
  const std::string out = capture_stdout([&] { d = dravik_SurfError(1, &face, 1, &r.fm, 4); });
  EXPECT_EQ(d, 0.0);
  EXPECT_NE(out.find("  Triangle with the largest distance 0 (patch -1), dist 0\n"),
            std::string::npos)
      << out;
  const std::string file = slurp(dir_ + "/haussdorf.sol");
  EXPECT_EQ(file.rfind("MeshVersionFormatted\n3\n\nDimension\n3\n\nHOSolAtTrianglesP1\n2\n1 1\n"
                       "5 21\n",
                       0),
            0u)
      << file;
  std::string zeros;
  for (int k = 0; k < 21; ++k) zeros += "0 ";
  EXPECT_NE(file.find("\n" + zeros + "\n" + zeros + "\nEnd\n"), std::string::npos) << file;
}

// A straight triangle on the cylinder: the distances are those of the plane through its three
// points to the cylinder at the 21 lattice points, computed here from the face alone.
TEST_F(CadSurfaceError, ChordsOfTheCylinderAgainstTheArc) {
  Bodies b("cylinder 0 0 0 0.5 1");
  ego face = face_of_kind(b, CAD_CYLINDRICAL);
  ASSERT_NE(face, nullptr);
  const std::array<double, 2> p0 = {0.2, 0.1}, p1 = {0.9, 0.1}, p2 = {0.2, 0.8};
  FlatRecord r(face, {p0, p1, p2}, {{1, 2, 3}});
  double d = -1;
  capture_stdout([&] { d = dravik_SurfError(1, &face, 1, &r.fm, 3); });
  double want = 0.0;
  for (int i = 0; i <= 5; ++i)
    for (int j = 0; i + j <= 5; ++j) {
      const double a = i / 5.0, c = j / 5.0;  // weights of nodes 2 and 3
      const double uv[2] = {p0[0] + a * (p1[0] - p0[0]) + c * (p2[0] - p0[0]),
                            p0[1] + a * (p1[1] - p0[1]) + c * (p2[1] - p0[1])};
      double s[18];
      EG_evaluate(face, uv, s);
      double e2 = 0.0;
      for (int k = 0; k < 3; ++k) {
        const double plane = r.coord[0][k] + a * (r.coord[1][k] - r.coord[0][k]) +
                             c * (r.coord[2][k] - r.coord[0][k]);
        e2 += (plane - s[k]) * (plane - s[k]);
      }
      want = std::max(want, std::sqrt(e2));
    }
  EXPECT_GT(want, 1e-3);
  EXPECT_NEAR(d, want, 1e-12);
}

// A small face-mesh record: the unit square cut along (1, 3), its four sides the lines 1 to 4
// (one segment each, between corners), and point 5 standing as the node of the diagonal.
struct SquareRecord {
  SquareRecord() {
    dravik_NullifyMesh(&m);
    m.mpoin = m.mboun = 20;
    m.mface = 10;
    m.medge = 40;
    m.melem = 1;
    capture_stdout([&] { dravik_IniMesh(nullptr, &m); });
    m.imsh = reinterpret_cast<lint>(&m);
    int size = 64, nbobj = 16;
    gloinihashefr(&m.imsh, &size, &nbobj);
    const double x[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 0}};
    for (int ip = 1; ip <= 5; ++ip) {
      std::memcpy(m.coord[ip - 1], x[ip - 1], sizeof x[0]);
      m.lpoib[ip - 1] = ip;
      std::memset(m.bconi[ip - 1], 0, sizeof m.bconi[0]);
      std::memset(m.bconr[ip - 1], 0, sizeof m.bconr[0]);
      m.bconi[ip - 1][0] = ip;
      m.bconi[ip - 1][3] = ip == 5 ? 2 : 0;
    }
    m.npoin = m.nboun = 5;
    const int tri[2][4] = {{1, 2, 3, 0}, {1, 3, 4, 0}};
    for (int f = 0; f < 2; ++f) {
      std::memcpy(m.bface[f], tri[f], sizeof tri[f]);
      std::memset(m.fsufa[f], 0, sizeof m.fsufa[f]);
      m.lfasu[f] = 1;
    }
    m.fsufa[0][1] = 2;  // across (3, 1), opposite vertex 2
    m.fsufa[1][2] = 1;  // across (1, 3), opposite vertex 4
    m.nface = 2;
    for (int s = 1; s <= 4; ++s) {
      int seg[4] = {std::min(s, s % 4 + 1), std::max(s, s % 4 + 1), 1, s}, err = 0;
      glovaddhashefr(&m.imsh, seg, &err);
    }
    // Slot 3 of triangle 1 is edge (3, 1), slot 1 of triangle 2 edge (1, 3).
    bfaho = {0, 0, 5, 5, 0, 0};
    bliho.assign(static_cast<size_t>(m.mboun), 0);
  }
  ~SquareRecord() { dravik_FreeMesh(&m); }
  DravikMesh m;
  std::vector<int> bfaho, bliho;
};

class CadFaceUtilities : public dravik::test::RunFolder {};

// The sides get their straight mid-side nodes, shared by the triangle along each; the file is
// named from the given name cut before ".mesh", and reads back whole.
TEST_F(CadFaceUtilities, CurvedOutputOfARecord) {
  const struct {
    const char* nam;
    const char* file;
  } cases[] = {{"face.mesh", "face.curved.meshb"},
               {"face.meshb", "face.curved.meshb"},
               {"plain", "plain.curved.meshb"}};
  for (const auto& c : cases) {
    SquareRecord r;
    int done = -1;
    capture_stdout([&] { done = dravik_meshtoho(2, &r.m, r.bfaho.data(), r.bliho.data(), c.nam); });
    ASSERT_EQ(done, 1) << c.nam;
    ASSERT_EQ(files().count(c.file), 1u) << c.nam;
    const auto tri = high_order_test::lines_of<7>(c.file, ZmfTrianglesP2);
    const auto seg = high_order_test::lines_of<4>(c.file, ZmfEdgesP2);
    ASSERT_EQ(tri.size(), 2u);
    ASSERT_EQ(seg.size(), 4u);
    EXPECT_EQ(r.m.npoin, 9);
    std::set<int> refs;
    for (const auto& e : seg) {
      refs.insert(e[3]);
      for (int d = 0; d < 3; ++d)
        EXPECT_DOUBLE_EQ(r.m.coord[e[2] - 1][d],
                         0.5 * (r.m.coord[e[0] - 1][d] + r.m.coord[e[1] - 1][d]));
    }
    EXPECT_EQ(refs, (std::set<int>{1, 2, 3, 4}));
    // Each triangle node: the mid-point of its side, and the same point for both triangles.
    for (const auto& t : tri)
      for (int s = 0; s < 3; ++s) {
        const int a = t[s], b = t[(s + 1) % 3], n = t[3 + s];
        for (int d = 0; d < 3; ++d)
          EXPECT_DOUBLE_EQ(r.m.coord[n - 1][d], 0.5 * (r.m.coord[a - 1][d] + r.m.coord[b - 1][d]));
      }
    EXPECT_EQ(tri[0][5], 5);
    EXPECT_EQ(tri[1][3], 5);
    std::filesystem::remove(dir_ + "/" + c.file);
  }
}

// A loop whose last vertex repeats vertex 1 is open at both: its last segment is put on vertex
// 1, after which every segment has both neighbours.
TEST(CadFaceUtilitiesLoops, ALoopClosedByACopyOfItsFirstVertex) {
  DravikMesh t;
  dravik_NullifyMesh(&t);
  t.mpoin = t.mboun = 10;
  t.mface = 4;
  t.medge = 40;
  t.melem = 1;
  capture_stdout([&] { dravik_IniMesh(nullptr, &t); });
  t.imsh = reinterpret_cast<lint>(&t);
  int size = 64, nbobj = 16;
  gloinihashefr(&t.imsh, &size, &nbobj);
  t.npoin = t.nboun = 5;
  for (int s = 1; s <= 4; ++s) {
    int seg[4] = {s, s + 1, 1, 9}, err = 0;
    glovaddhashefr(&t.imsh, seg, &err);
  }
  DravikCadFaceMesh fac{&t, nullptr};
  std::string out = capture_stdout([&] { EXPECT_EQ(dravik_closeTes(&fac), 0); });
  EXPECT_NE(out.find("  edge to be added 1 4 9\n  edge to be removed 4 5 9\n"), std::string::npos)
      << out;
  int medge = 20, nedge = 0, ierro = 0, npoin = t.npoin;
  std::vector<int> inpoed(80), ref(20), typ(20);
  glogetdlines(&t.imsh, &npoin, &medge, &nedge, inpoed.data(), ref.data(), typ.data(), &ierro);
  std::set<std::pair<int, int>> segs;
  for (int k = 0; k < nedge; ++k) {
    segs.insert({inpoed[4 * k], inpoed[4 * k + 1]});
    EXPECT_GT(inpoed[4 * k + 2], 0);
    EXPECT_GT(inpoed[4 * k + 3], 0);
    EXPECT_EQ(ref[k], 9);
  }
  EXPECT_EQ(segs, (std::set<std::pair<int, int>>{{1, 2}, {2, 3}, {3, 4}, {1, 4}}));
  out = capture_stdout([&] { dravik_closeTes(&fac); });
  EXPECT_EQ(out.find("Unconnected"), std::string::npos) << out;
  dravik_FreeMesh(&t);
}

// The (u, v) of a point of the cylinder found again from a guess off by a tenth.
TEST(CadFaceUtilitiesPoints, ParametersOfAPointOfTheFace) {
  Bodies c("cylinder 0 0 0 0.5 1");
  ego side = face_of_kind(c, CAD_CYLINDRICAL);
  ASSERT_NE(side, nullptr);
  const double at[2] = {0.7, 0.4};
  double ev[18];
  ASSERT_EQ(EG_evaluate(side, at, ev), CAD_SUCCESS);
  double uv[2] = {at[0] + 0.1, at[1] - 0.1};
  EXPECT_EQ(dravik_checkuuvxyz(3, nullptr, 0.5, side, uv, ev), CAD_SUCCESS);
  EXPECT_NEAR(uv[0], at[0], 1e-9);
  EXPECT_NEAR(uv[1], at[1], 1e-9);
}

// Size 0.5 asked everywhere on the unit cube, whose edges come cut in quarters: each of its
// twelve edges is cut into two segments of that size along it.
TEST(CadFaceUtilitiesLines, LinesTakeTheSizeAskedAtEachVertex) {
  const double h = 0.5;
  dravik::test::KernelRun k(400);
  ASSERT_EQ(k.read("cube.mesh"), 0);
  std::vector<double> met(static_cast<size_t>(k.msh.mpoin), 1.0 / (h * h));
  int done = 0;
  const std::string out = capture_stdout(
      [&] { EXPECT_EQ(host_jump([&] { done = dravik_adapEdgeMesh(&k.msh, met.data()); }), 0); });
  ASSERT_EQ(done, 1) << out;
  int medge = k.msh.mboun, nedge = 0, ierro = 0, npoin = k.msh.npoin;
  std::vector<int> inpoed(4 * static_cast<size_t>(medge)), ref(medge), typ(medge);
  glogetdlines(&k.msh.imsh, &npoin, &medge, &nedge, inpoed.data(), ref.data(), typ.data(), &ierro);
  ASSERT_EQ(ierro, 0);
  EXPECT_EQ(nedge, 24);
  for (int e = 0; e < nedge; ++e) {
    const double* a = k.msh.coord[inpoed[4 * e] - 1];
    const double* b = k.msh.coord[inpoed[4 * e + 1] - 1];
    EXPECT_NEAR(std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                          (a[2] - b[2]) * (a[2] - b[2])),
                h, 1e-9);
    // Both ends on one edge of the cube: two coordinates shared at 0 or 1.
    int fixed = 0;
    for (int d = 0; d < 3; ++d)
      fixed += a[d] == b[d] && (std::fabs(a[d]) < 1e-12 || std::fabs(a[d] - 1) < 1e-12) ? 1 : 0;
    EXPECT_EQ(fixed, 2);
  }
}

}  // namespace
