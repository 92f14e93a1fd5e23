// Topology of the volume entities: the local faces of every kind and degree checked against the
// published node orderings (lattice positions, brute force), and their orientation.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "nub_fixtures.h"
#include "published_orderings.h"
#include "utils/nub_interface/nub_topology.h"
#include "utils/nub_interface/object_kinds.h"

namespace {

using namespace dravik::test::nubfix;
using Vec = std::array<long, 3>;

// The published ordering of a code.
const nub_test::PublishedOrdering& ordering(int code) {
  for (const auto& p : nub_test::published_orderings())
    if (p.code == code) return p;
  ADD_FAILURE() << "no ordering " << code;
  std::abort();
}

int degree_of(int code) {
  switch (code) {
    case 7:
    case 8:
    case 9:
    case 10:
    case 4:
    case 6:
      return 1;
    case 14:
    case 15:
    case 16:
    case 17:
    case 12:
    case 13:
      return 2;
    case 21:
    case 22:
    case 23:
    case 24:
    case 19:
    case 20:
      return 3;
    default:
      return 4;
  }
}

// Shape of a volume code: 0 tetrahedron, 1 pyramid, 2 prism, 3 hexahedron.
int shape_of(int code) {
  switch (code) {
    case 7:
    case 14:
    case 21:
    case 28:
      return 0;
    case 8:
    case 16:
    case 23:
    case 30:
      return 1;
    case 9:
    case 17:
    case 24:
    case 31:
      return 2;
    default:
      return 3;
  }
}

// Node n of a volume ordering as a point of the reference element scaled by the degree (integer
// coordinates; vertices at 0 or k). The tetrahedron and prism rows are barycentric.
Vec lattice_point(const nub_test::PublishedOrdering& o, int shape, int n) {
  const int w = static_cast<int>(o.rows.size()) / o.nodes;
  const int* r = &o.rows[static_cast<size_t>(n) * w];
  switch (shape) {
    case 0:
      return {r[1], r[2], r[3]};
    case 2:
      return {r[1], r[2], r[3]};
    default:
      return {r[0], r[1], r[2]};
  }
}

Vec sub(Vec a, Vec b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec cross(Vec a, Vec b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
long dot(Vec a, Vec b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// An object holding count entities of kind code, rows given (count * nodes values).
void put_entities(NubObject* obj, int code, int count, const std::vector<int>& rows) {
  dravik::detail::nub::KindSlot s;
  ASSERT_TRUE(dravik::detail::nub::kind_slot(obj, code, &s));
  const int n = s.nodes;
  *s.rows = static_cast<int*>(std::calloc(static_cast<size_t>(count + 1) * n, sizeof(int)));
  *s.ref = static_cast<int*>(std::calloc(static_cast<size_t>(count + 1), sizeof(int)));
  std::memcpy(*s.rows + n, rows.data(), sizeof(int) * static_cast<size_t>(count) * n);
  *s.count = *s.capacity = count;
}

// Surface codes by degree.
const int kTriCodes[5] = {0, 4, 12, 19, 26};
const int kQuadCodes[5] = {0, 6, 13, 20, 27};
const int kVolumeCodes[16] = {7, 8, 9, 10, 14, 15, 16, 17, 21, 22, 23, 24, 28, 29, 30, 31};

// Every face row of every volume kind of degree 1-4: corners outward, then the surface kind's
// nodes at the lattice points the surface ordering names over those corners.
TEST(EntityFaces, EveryRowIsTheSurfaceElementOnTheFace) {
  for (int code : kVolumeCodes) {
    const auto& vol = ordering(code);
    const int k = degree_of(code), shape = shape_of(code);
    Object o;
    std::vector<int> row(vol.nodes);
    for (int i = 0; i < vol.nodes; ++i) row[i] = 1000 + i;
    put_entities(o.obj, code, 1, row);
    int nbr = -1, siz[6], loc[6][25];
    ASSERT_EQ(nub_GetEntityFaces(o.obj, 1, code, &nbr, siz, loc, &o.st), 0) << code;
    const int expect_faces[4] = {4, 5, 5, 6};
    ASSERT_EQ(nbr, expect_faces[shape]) << code;
    Vec centre{0, 0, 0};
    const int nvert[4] = {4, 5, 6, 8};
    for (int v = 0; v < nvert[shape]; ++v) {
      const Vec p = lattice_point(vol, shape, v);
      for (int d = 0; d < 3; ++d) centre[d] += p[d];
    }
    bool seen_quad = false;
    for (int f = 0; f < nbr; ++f) {
      const bool quad = siz[f] == (k + 1) * (k + 1);
      const auto& srf = ordering(quad ? kQuadCodes[k] : kTriCodes[k]);
      ASSERT_EQ(siz[f], srf.nodes) << code << " face " << f;
      EXPECT_TRUE(quad || !seen_quad) << "triangles first, " << code;
      seen_quad = seen_quad || quad;
      std::vector<Vec> c;
      for (int m = 0; m < (quad ? 4 : 3); ++m)
        c.push_back(lattice_point(vol, shape, loc[f][m] - 1000));
      for (int m = 0; m < (quad ? 4 : 3); ++m) EXPECT_LT(loc[f][m] - 1000, nvert[shape]);
      for (int n = 0; n < srf.nodes; ++n) {
        const Vec p = lattice_point(vol, shape, loc[f][n] - 1000);
        Vec want;
        if (quad) {
          const int u = srf.rows[2 * n], v = srf.rows[2 * n + 1];
          for (int d = 0; d < 3; ++d)
            want[d] = k * c[0][d] + u * (c[1][d] - c[0][d]) + v * (c[3][d] - c[0][d]);
        } else {
          const int* b = &srf.rows[3 * n];
          for (int d = 0; d < 3; ++d) want[d] = b[0] * c[0][d] + b[1] * c[1][d] + b[2] * c[2][d];
        }
        for (int d = 0; d < 3; ++d) EXPECT_EQ(k * p[d], want[d]) << code << " f" << f << " n" << n;
      }
      // Outward: the face normal points away from the element's centroid.
      Vec fc{0, 0, 0};
      for (const Vec& q : c)
        for (int d = 0; d < 3; ++d) fc[d] += q[d];
      const long nv = nvert[shape], nc = static_cast<long>(c.size());
      Vec out{fc[0] * nv - centre[0] * nc, fc[1] * nv - centre[1] * nc,
              fc[2] * nv - centre[2] * nc};
      EXPECT_GT(dot(cross(sub(c[1], c[0]), sub(c[2], c[0])), out), 0) << code << " face " << f;
    }
  }
}

TEST(EntityFaces, LinearRowsAndBounds) {
  Object o;
  put_entities(o.obj, 7, 2, {11, 12, 13, 14, 21, 22, 23, 24});
  put_entities(o.obj, 8, 1, {1, 2, 3, 4, 5});
  put_entities(o.obj, 9, 1, {1, 2, 3, 4, 5, 6});
  int nbr = -1, siz[6], loc[6][25];
  ASSERT_EQ(nub_GetEntityFaces(o.obj, 2, 7, &nbr, siz, loc, &o.st), 0);
  const int tet[4][3] = {{22, 23, 24}, {24, 23, 21}, {24, 21, 22}, {22, 21, 23}};
  for (int f = 0; f < 4; ++f) {
    EXPECT_EQ(siz[f], 3);
    for (int m = 0; m < 3; ++m) EXPECT_EQ(loc[f][m], tet[f][m]) << f;
  }
  const struct {
    int code;
    std::vector<int> sizes;
  } kinds[] = {{8, {3, 3, 3, 3, 4}}, {9, {3, 3, 4, 4, 4}}};
  for (const auto& c : kinds) {
    ASSERT_EQ(nub_GetEntityFaces(o.obj, 1, c.code, &nbr, siz, loc, &o.st), 0);
    EXPECT_EQ(std::vector<int>(siz, siz + nbr), c.sizes) << c.code;
  }
  // Out of range: 2, no face, no message.
  std::strcpy(o.st.ErrMsg, "untouched");
  for (int bad : {0, 3}) {
    nbr = -1;
    EXPECT_EQ(nub_GetEntityFaces(o.obj, bad, 7, &nbr, siz, loc, &o.st), 2);
    EXPECT_EQ(nbr, 0);
  }
  EXPECT_EQ(o.err(), "untouched");
  EXPECT_EQ(nub_GetEntityFaces(o.obj, 1, 10, &nbr, siz, loc, &o.st), 2);  // no hexahedra
  for (int code : {4, 12}) {
    EXPECT_EQ(nub_GetEntityFaces(o.obj, 1, code, &nbr, siz, loc, &o.st), 2);
    EXPECT_EQ(o.err(), "Type " + std::to_string(code) + " is not handled in GetEntityFaces ! \n");
  }
  EXPECT_EQ(nub_GetEntityFaces(o.obj, 1, 7, &nbr, siz, loc, nullptr), 2);
  EXPECT_EQ(nub_GetEntityFaces(nullptr, 1, 7, &nbr, siz, loc, &o.st), 2);
  EXPECT_EQ(o.err(), "NULL (NubObject) parameter on input\n");
}

}  // namespace

namespace {

TEST(IndexArrays, OwnArraysCountsAndWidths) {
  Object o;
  put_entities(o.obj, 7, 2, {1, 2, 3, 4, 2, 3, 4, 5});
  put_entities(o.obj, 15, 1, std::vector<int>(27, 1));
  o->NbrVer = 5;
  o->Crd_f = static_cast<float(*)[3]>(std::calloc(6, sizeof(float[3])));
  int n = -1, w = -1;
  EXPECT_EQ(nub_GetIndicesArray(o.obj, 7, &n, &w, &o.st), o->Tet);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(nub_GetIndicesArray(o.obj, 15, &n, &w, &o.st), o->Q2Hex);
  EXPECT_EQ(w, 27);
  // Single precision only: the float array.
  EXPECT_EQ(nub_GetIndicesArray(o.obj, 1, &n, &w, &o.st), static_cast<void*>(o->Crd_f));
  EXPECT_EQ(n, 5);
  EXPECT_EQ(w, 1);
  // A kind without entities: null, its width.
  EXPECT_EQ(nub_GetIndicesArray(o.obj, 31, &n, &w, &o.st), nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(w, 75);
  std::strcpy(o.st.ErrMsg, "untouched");
  EXPECT_EQ(nub_GetIndicesArray(o.obj, 0, &n, &w, &o.st), nullptr);
  EXPECT_EQ(o.err(), "untouched");
  for (int bad : {5, 32, 127, 129}) {
    EXPECT_EQ(nub_GetIndicesArray(o.obj, bad, &n, &w, &o.st), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(o.err(), " nub_GetIndicesArray is undefined for Typ " + std::to_string(bad) + " !\n");
  }
}

// Groups of references against a brute-force grouping, with nodes out of range.
TEST(IndexArrays, ReferenceGroups) {
  const int nbrVer = 6;
  // Triangles with references 5, 2, 5, 7, 2; the fifth has a node 0 and the second nbrVer + 1.
  const std::vector<int> tri = {1, 2, 3, 2, 3, 7, 3, 4, 5, 4, 5, 6, 0, 1, 2};
  const std::vector<int> ref = {5, 2, 5, 7, 2};
  NubIntStatus st{};
  int nbrRef = -1, *lstRef = nullptr;
  Nub_RefList* g = nub_GetListOfReferences(4, nbrVer, 5, &tri[0], &tri[12], &ref[0], &ref[4],
                                           &nbrRef, &lstRef, &st);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(nbrRef, 3);
  EXPECT_EQ(std::vector<int>(lstRef, lstRef + 3), (std::vector<int>{2, 5, 7}));
  for (int k = 0; k < nbrRef; ++k) {
    std::vector<int> ok, wrong;  // brute force
    for (int i = 0; i < 5; ++i) {
      if (ref[i] != lstRef[k]) continue;
      bool valid = true;
      for (int m = 0; m < 3; ++m) valid = valid && tri[3 * i + m] >= 1 && tri[3 * i + m] <= nbrVer;
      (valid ? ok : wrong).push_back(i + 1);
    }
    EXPECT_EQ(std::vector<int>(g[k].idxEnt, g[k].idxEnt + g[k].nbrEnt), ok) << k;
    EXPECT_EQ(std::vector<int>(g[k].idxWrg, g[k].idxWrg + g[k].nbrWrg), wrong) << k;
    EXPECT_EQ(g[k].Ref, 0);
  }
  EXPECT_EQ(g[0].nbrWrg, 2);  // nodes 0 and nbrVer + 1
  dravik::detail::nub::free_ref_groups(g, nbrRef);
  std::free(lstRef);

  // Interleaved records (node, reference in one row of 4): strides from the addresses.
  const std::vector<int> rows = {1, 2, 3, 9, 2, 3, 4, 8};
  g = nub_GetListOfReferences(4, nbrVer, 2, &rows[0], &rows[4], &rows[3], &rows[7], &nbrRef,
                              &lstRef, &st);
  ASSERT_EQ(nbrRef, 2);
  EXPECT_EQ(lstRef[0], 8);
  EXPECT_EQ(g[0].idxEnt[0], 2);
  dravik::detail::nub::free_ref_groups(g, nbrRef);
  std::free(lstRef);
  // One entity: zero strides.
  g = nub_GetListOfReferences(4, nbrVer, 1, &tri[0], &tri[0], &ref[0], &ref[0], &nbrRef, &lstRef,
                              &st);
  ASSERT_EQ(nbrRef, 1);
  EXPECT_EQ(g[0].nbrEnt, 1);
  dravik::detail::nub::free_ref_groups(g, nbrRef);
  std::free(lstRef);
  EXPECT_EQ(nub_GetListOfReferences(4, nbrVer, 0, &tri[0], &tri[0], &ref[0], &ref[0], &nbrRef,
                                    &lstRef, &st),
            nullptr);
  EXPECT_EQ(nbrRef, 0);
  EXPECT_EQ(lstRef, nullptr);
}

}  // namespace
