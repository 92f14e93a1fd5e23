// Selection of the CAD entities to mesh from the listed face positions.
#include "core/kernel/generation/cad_meshing/entity_selection.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "capture.h"
#include "core/cad_model/model.h"
#include "test_bodies_model.h"

namespace {

using dravik::test::capture_stdout;

struct Gathered {
  explicit Gathered(const char* recipe) : m(recipe) {
    for (ego b : m.bodies) {
      for (int cls : {CAD_NODE, CAD_EDGE, CAD_FACE}) {
        int n = 0;
        ego* list = nullptr;
        EG_getBodyTopos(b, nullptr, cls, &n, &list);
        std::vector<ego>& to = cls == CAD_NODE ? nodes : cls == CAD_EDGE ? edges : faces;
        to.insert(to.end(), list, list + n);
        EG_free(list);
      }
    }
  }
  dravik::test::TestBodiesModel m;
  std::vector<ego> nodes, edges, faces;
};

struct Selection {
  std::vector<char> node, edge, face;
  std::string out;
};

Selection select(Gathered& g, std::vector<int> ids) {
  DravikParser par;
  dravik_IniParser(&par);
  par.NbrAdapSurf = static_cast<int>(ids.size());
  par.AdapSurfId = ids.empty() ? nullptr : ids.data();
  Selection s;
  s.node.assign(g.nodes.size(), 7);
  s.edge.assign(g.edges.size(), 7);
  s.face.assign(g.faces.size(), 7);
  s.out = capture_stdout([&] {
    dravik_SubCad(&par, static_cast<int>(g.nodes.size()), g.nodes.data(), s.node.data(),
                  static_cast<int>(g.edges.size()), g.edges.data(), s.edge.data(),
                  static_cast<int>(g.faces.size()), g.faces.data(), s.face.data());
  });
  par.AdapSurfId = nullptr;  // the test's own list
  par.NbrAdapSurf = 0;
  dravik_FreeParser(&par);
  return s;
}

std::string counts_text(int nn, int ne, int nf) {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "   %10d Nodes selected for meshing \n   %10d Edges selected for meshing \n"
                "   %10d Faces selected for meshing \n",
                nn, ne, nf);
  return buf;
}

// The flags of the listed faces' own edges and nodes, as the layer lists them per face.
std::set<ego> sub_topos(Gathered& g, const std::vector<int>& ids, int cls) {
  std::set<ego> out;
  for (int id : ids) {
    if (id < 1 || id > static_cast<int>(g.faces.size())) continue;
    int n = 0;
    ego* list = nullptr;
    EG_getBodyTopos(g.m.bodies[0], g.faces[id - 1], cls, &n, &list);
    out.insert(list, list + n);
    EG_free(list);
  }
  return out;
}

TEST(SubCad, SelectsListedFacesAndTheirBoundary) {
  Gathered g("box 0 0 0 1 1 1");
  ASSERT_EQ(g.faces.size(), 6u);
  struct Case {
    std::vector<int> ids;
    int nn, ne, nf;
  };
  const Case cases[] = {
      {{}, 8, 12, 6},        // no list: everything
      {{3}, 4, 4, 1},        // one face of the box
      {{3, 3, 3}, 4, 4, 1},  // listed thrice, counted once
      {{0, 7}, 0, 0, 0},     // out of range: ignored without a message
      {{1, 2, 3, 4, 5, 6}, 8, 12, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.ids));
    const Selection s = select(g, c.ids);
    EXPECT_EQ(s.out, counts_text(c.nn, c.ne, c.nf));
    if (c.ids.empty()) continue;
    const std::set<ego> want_e = sub_topos(g, c.ids, CAD_EDGE);
    const std::set<ego> want_n = sub_topos(g, c.ids, CAD_NODE);
    for (size_t i = 0; i < g.edges.size(); ++i)
      EXPECT_EQ(s.edge[i], want_e.count(g.edges[i]) ? 1 : 0) << "edge " << i;
    for (size_t i = 0; i < g.nodes.size(); ++i)
      EXPECT_EQ(s.node[i], want_n.count(g.nodes[i]) ? 1 : 0) << "node " << i;
  }
}

TEST(SubCad, AdjacentFacesShareTheirCommonEdge) {
  Gathered g("box 0 0 0 1 1 1");
  // Two faces that share an edge: the union of their edges has 7 entries.
  for (int a = 1; a <= 6; ++a)
    for (int b = a + 1; b <= 6; ++b) {
      if (sub_topos(g, {a, b}, CAD_EDGE).size() != 7) continue;
      const Selection s = select(g, {a, b});
      EXPECT_EQ(s.out, counts_text(6, 7, 2));
      return;
    }
  FAIL() << "no adjacent pair of faces";
}

}  // namespace
