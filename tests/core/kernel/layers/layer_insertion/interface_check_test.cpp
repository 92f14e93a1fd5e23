#include "core/kernel/layers/layer_insertion/interface_check.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "capture.h"
#include "in_folder.h"
#include "layer_fixture.h"
#include "mesh_fixtures.h"
#include "topology_fixture.h"

namespace dravik::test {
namespace {

// A 2x2x2 cube, the tetrahedra below z = 0.5 the layer (colour 2), the rest free (colour 1),
// and the interface between them by brute force.
struct Coloured {
  KernelMesh m = make_cube(2);
  std::vector<int> coltet, tagvol{1, 2};
  Interface itf;
  Coloured() {
    topo::build_topology(m);
    coltet.assign(m.nelem, 1);
    for (int ie = 1; ie <= m.nelem; ++ie) {
      double z = 0;
      for (int s = 1; s <= 4; ++s) z += m.xyz(m.tet(s, ie))[2] / 4;
      if (z < 0.5) coltet[ie - 1] = 2;
    }
    itf = brute_interface(m, coltet, tagvol, 2, 4 * m.nelem);
  }
  int check(int f, std::string* out = nullptr) {
    int ierro = -1;
    const int ndimn = 3, nnode = 4, ndomn = 2;
    const std::string text = capture_stdout([&] {
      chkitffa("probe", &ndimn, &nnode, &m.npoin, &m.nelem, &itf.nfabo, m.coord.data(),
               m.intmat.data(), m.esuel.data(), coltet.data(), itf.bfabo.data(), itf.fsubo.data(),
               itf.lfabo.data(), &ndomn, tagvol.data(), &f, &ierro, 5);
    });
    if (out != nullptr) *out = text;
    return ierro;
  }
  // The edge of g that names f.
  int edge_back(int g, int f) const {
    for (int k = 1; k <= 3; ++k)
      if (itf.s(k, g) == f) return k;
    return 0;
  }
};

TEST(Chkitffa, EveryFaceOfABruteForceInterfacePasses) {
  Coloured c;
  // The plane z = 0.5: four squares of two triangles.
  ASSERT_EQ(c.itf.nfabo, 8);
  for (int f = 1; f <= c.itf.nfabo; ++f) {
    std::string out;
    EXPECT_EQ(c.check(f, &out), 0) << "face " << f << "\n" << out;
    EXPECT_EQ(out, "");
  }
}

struct Case {
  const char* name;
  // Breaks the database or picks the face; returns the face to check.
  std::function<int(Coloured&)> setup;
  int ierro;
  std::vector<std::string> lines;   // each must stand in the output, in this order
  std::vector<std::string> absent;  // none may
};

const std::string kAsym1 = "  ## ERROR: CHKITF: A NEIG. FOUND BUT NOT IN RIGHT PLACE ";
const std::string kAsym2 = "  ## ERROR: CHKITF: UN-SYMMETRIC DATA BASE FOR FACE";
const std::string kPointer = "  ## ERROR: CHKITF: WRONG FACE/TET POINTER FOR TET/FACE \n";
const std::string kColour = "  ## ERROR: CHKITF: WRONG TET COLOR FOR FACE ";
const std::string kClosing = "  ## ERROR CATCHED BY CHKITF (BLOCKING) probe";

// A face with a neighbour across each of its three edges.
int inner_face(const Coloured& c) {
  for (int f = 1; f <= c.itf.nfabo; ++f)
    if (c.itf.s(1, f) > 0 && c.itf.s(2, f) > 0 && c.itf.s(3, f) > 0) return f;
  return 0;
}

const std::vector<Case> kCases = {
    {"deleted face",
     [](Coloured& c) {
       c.itf.b(1, 3) = 0;
       return 3;
     },
     0,
     {},
     {"ERROR"}},
    {"face 0", [](Coloured&) { return 0; }, 0, {}, {"ERROR"}},
    {"face past nface", [](Coloured& c) { return c.itf.nfabo + 1; }, 0, {}, {"ERROR"}},
    {"neighbour points back across another edge",
     [](Coloured& c) {
       const int f = inner_face(c), g = c.itf.s(1, f);
       const int kk = c.edge_back(g, f), other = kk % 3 + 1;
       std::swap(c.itf.s(kk, g), c.itf.s(other, g));
       return f;
     },
     1,
     {kAsym1, kAsym2, kClosing},
     {kColour}},
    {"owner of tag 1",
     [](Coloured& c) {
       const int f = inner_face(c);
       c.coltet[c.itf.b(4, f) - 1] = 1;
       return f;
     },
     1,
     {kColour, "  Color ", kClosing},
     {kAsym1, "INVALID BODY FACE"}},
    {"vertices in another order, links along",
     [](Coloured& c) {
       const int f = inner_face(c);
       std::swap(c.itf.b(2, f), c.itf.b(3, f));
       std::swap(c.itf.s(2, f), c.itf.s(3, f));
       return f;
     },
     0,
     {},
     {"ERROR"}},
    {"zero owner",
     [](Coloured& c) {
       const int f = inner_face(c);
       c.itf.b(4, f) = 0;
       return f;
     },
     1,
     {kPointer, kClosing},
     {kColour, kAsym1, "INVALID TET"}},
    {"zero owner and a broken neighbour",
     [](Coloured& c) {
       const int f = inner_face(c), g = c.itf.s(1, f);
       c.itf.s(c.edge_back(g, f), g) = 0;
       c.itf.b(4, f) = 0;
       return f;
     },
     1,
     {kAsym1, kAsym2, kPointer, kClosing},
     {kColour}},
    {"deleted neighbour",
     [](Coloured& c) {
       const int f = inner_face(c);
       c.itf.b(1, c.itf.s(1, f)) = 0;
       return f;
     },
     1,
     {"  ## ERROR: CHKITF: INVALID POINTER TO FACE, POINTER TO A DELETED FACE ", kClosing},
     {}},
    {"free tetrahedron behind turned into layer",
     [](Coloured& c) {
       const int f = inner_face(c);
       c.coltet[c.m.vois(c.itf.s(4, f), c.itf.b(4, f)) - 1] = 2;
       return f;
     },
     1,
     {"  ## ERROR: CHKITF: INVALID BODY FACE ", "  SURROUNDED BY INTERFACE ELEMENT ", kClosing},
     {kColour}},
    {"layer face on the mesh boundary",
     [](Coloured& c) {
       // A layer tetrahedron's face on the box boundary, as an open interface face.
       for (int ie = 1; ie <= c.m.nelem; ++ie)
         for (int j = 1; j <= 4; ++j)
           if (c.coltet[ie - 1] == 2 && c.m.vois(j, ie) <= 0) {
             const int f = ++c.itf.nfabo;
             constexpr int fa[4][3] = {{3, 2, 4}, {1, 3, 4}, {2, 1, 4}, {1, 2, 3}};
             for (int s = 1; s <= 3; ++s) c.itf.b(s, f) = c.m.tet(fa[j - 1][s - 1], ie);
             c.itf.b(4, f) = ie;
             for (int s = 1; s <= 3; ++s) c.itf.s(s, f) = 0;
             c.itf.s(4, f) = j;
             return f;
           }
       return 0;
     },
     0,
     {},
     {"ERROR"}},
    {"face pointer to another local face",
     [](Coloured& c) {
       const int f = inner_face(c);
       c.itf.s(4, f) = c.itf.s(4, f) % 4 + 1;
       return f;
     },
     1,
     {kPointer, "  Tet  = [", kClosing},
     {}},
};

TEST(Chkitffa, CaseTable) {
  const std::string dir = temp_dir();
  InFolder here(dir);
  for (const Case& k : kCases) {
    Coloured c;
    const int f = k.setup(c);
    std::string out;
    EXPECT_EQ(c.check(f, &out), k.ierro) << k.name << "\n" << out;
    size_t at = 0;
    for (const std::string& line : k.lines) {
      const size_t p = out.find(line, at);
      EXPECT_NE(p, std::string::npos) << k.name << ": no \"" << line << "\" in order\n" << out;
      if (p != std::string::npos) at = p + line.size();
    }
    for (const std::string& text : k.absent)
      EXPECT_EQ(out.find(text), std::string::npos) << k.name << "\n" << out;
    // The check reads only: the closing line once, and the pair of symmetry lines together.
    EXPECT_EQ(occurrences(out, kClosing), k.ierro) << k.name;
    EXPECT_EQ(occurrences(out, kAsym1), occurrences(out, kAsym2)) << k.name;
  }
  EXPECT_EQ(files_in(dir), 0) << "a default run wrote a file";
}

}  // namespace
}  // namespace dravik::test
