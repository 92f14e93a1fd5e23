// Topology of the volume entities: the local faces of every kind and degree checked against the
// published node orderings (lattice positions, brute force), and their orientation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/kernel/base/highorder/bezier_tables.h"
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
  std::free(*s.rows);  // what a reader left
  std::free(*s.ref);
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

  // References 5, 2, 5, 7 on four valid triangles: groups {2}, {1, 3}, {4}.
  g = nub_GetListOfReferences(4, nbrVer, 4, &tri[0], &tri[9], &ref[0], &ref[3], &nbrRef, &lstRef,
                              &st);
  ASSERT_EQ(nbrRef, 3);
  const std::vector<std::vector<int>> want = {{2}, {1, 3}, {4}};
  for (int k = 0; k < 3; ++k) {
    std::vector<int> all(g[k].idxEnt, g[k].idxEnt + g[k].nbrEnt);
    all.insert(all.end(), g[k].idxWrg, g[k].idxWrg + g[k].nbrWrg);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, want[k]) << k;
  }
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

namespace {

using dravik::test::capture_stdout;
using dravik::test::data_path;

// The outputs of one skin, released with it.
struct Skin {
  int ntri = -1, *tri = nullptr, *tlink = nullptr, tsiz = -1;
  int nqua = -1, *qua = nullptr, *qlink = nullptr, qsiz = -1;
  Skin() = default;
  Skin(const Skin&) = delete;
  Skin& operator=(const Skin&) = delete;
  ~Skin() {
    for (int* p : {tri, tlink, qua, qlink}) std::free(p);
  }
  std::vector<int> face(bool quad, int k) const {
    const int s = quad ? qsiz : tsiz;
    const int* base = (quad ? qua : tri) + static_cast<size_t>(k) * s;
    return {base, base + s};
  }
};

// The outputs of a per-reference skin, released with it.
struct RefSkins {
  int nref = -1, nwrg = -1, *lref = nullptr, *ntri = nullptr, *nqua = nullptr, tsiz = -1, qsiz = -1;
  int **tri = nullptr, **tlink = nullptr, **qua = nullptr, **qlink = nullptr;
  RefSkins() = default;
  RefSkins(const RefSkins&) = delete;
  RefSkins& operator=(const RefSkins&) = delete;
  int run(Object& o, int typ) {
    return nub_GetSurfaceMeshFromVolumeMeshByTypAndRef(o.obj, typ, &nref, &nwrg, &lref, &ntri, &tri,
                                                       &tlink, nullptr, &tsiz, &nqua, &qua, &qlink,
                                                       nullptr, &qsiz, &o.st);
  }
  ~RefSkins() {
    for (int r = 0; r < nref && tri != nullptr; ++r)
      for (int* p : {tri[r], tlink[r], qua[r], qlink[r]}) std::free(p);
    for (void* p : {static_cast<void*>(lref), static_cast<void*>(ntri), static_cast<void*>(nqua),
                    static_cast<void*>(tri), static_cast<void*>(tlink), static_cast<void*>(qua),
                    static_cast<void*>(qlink)})
      std::free(p);
  }
};

int skin_by_typ(Object& o, int typ, Skin& s, int* t2v = nullptr, int* q2v = nullptr) {
  return nub_GetSurfaceMeshFromVolumeMeshByTyp(o.obj, typ, &s.ntri, &s.tri, &s.tlink, t2v, &s.tsiz,
                                               &s.nqua, &s.qua, &s.qlink, q2v, &s.qsiz, &o.st);
}
int skin_by_degree(Object& o, int deg, Skin& s, int* t2v = nullptr, int* q2v = nullptr) {
  return nub_GetSurfaceMeshFromVolumeMesh(o.obj, deg, &s.ntri, &s.tri, &s.tlink, t2v, &s.tsiz,
                                          &s.nqua, &s.qua, &s.qlink, q2v, &s.qsiz, &o.st);
}

std::array<double, 3> point(const NubObject* o, int v) {
  return {o->Crd[v][0], o->Crd[v][1], o->Crd[v][2]};
}

// Σ centroid·(area normal)/3 over the triangles, corners a, b, c: the enclosed volume when the
// surface is closed and outward.
double enclosed_volume(const NubObject* o, const int* tri, int ntri, int stride) {
  double vol = 0;
  for (int k = 0; k < ntri; ++k) {
    const auto a = point(o, tri[stride * k]), b = point(o, tri[stride * k + 1]),
               c = point(o, tri[stride * k + 2]);
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                         u[0] * w[1] - u[1] * w[0]};
    for (int d = 0; d < 3; ++d) vol += (a[d] + b[d] + c[d]) / 3 * n[d] / 2 / 3;
  }
  return vol;
}

std::vector<std::vector<int>> sorted_faces(const int* rows, int n, int stride, int corners) {
  std::vector<std::vector<int>> out;
  for (int k = 0; k < n; ++k) {
    std::vector<int> f(rows + stride * k, rows + stride * k + corners);
    std::sort(f.begin(), f.end());
    out.push_back(f);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The cube without its stored triangles: the skin is those triangles, closed and outward.
TEST(BoundarySkin, CubeSkinIsItsStoredSurface) {
  Object o;
  ASSERT_EQ(nub_OpenMesh(o.obj, data_path("cube.mesh").c_str(), &o.st), 0) << o.err();
  ASSERT_EQ(o->NbrTri, 254);
  const auto stored = sorted_faces(o->Tri + 3, o->NbrTri, 3, 3);
  const int ntri = o->NbrTri;
  o->NbrTri = 0;
  Skin s;
  const std::string out = capture_stdout([&] { EXPECT_EQ(skin_by_typ(o, 7, s), 0); });
  EXPECT_EQ(out, "  Creation of 254 new surface triangles from the volume mesh\n");
  ASSERT_EQ(s.ntri, 254);
  EXPECT_EQ(s.tsiz, 3);
  EXPECT_EQ(s.nqua, 0);
  EXPECT_EQ(s.qua, nullptr);
  EXPECT_EQ(s.qsiz, 0);
  EXPECT_EQ(sorted_faces(s.tri, s.ntri, 3, 3), stored);
  // Every skin edge in exactly two triangles.
  std::map<std::pair<int, int>, int> edges;
  for (int k = 0; k < s.ntri; ++k)
    for (int m = 0; m < 3; ++m) {
      const int a = s.tri[3 * k + m], b = s.tri[3 * k + (m + 1) % 3];
      ++edges[{std::min(a, b), std::max(a, b)}];
    }
  for (const auto& e : edges) EXPECT_EQ(e.second, 2);
  EXPECT_NEAR(enclosed_volume(o.obj, s.tri, s.ntri, 3), 1.0, 1e-12);
  // Links name the tetrahedron and local face the triangle is.
  int nbr, siz[6], loc[6][25];
  for (int k = 0; k < s.ntri; ++k) {
    ASSERT_EQ(s.tlink[3 * k], 7);
    ASSERT_EQ(nub_GetEntityFaces(o.obj, s.tlink[3 * k + 1], 7, &nbr, siz, loc, &o.st), 0);
    EXPECT_EQ(std::vector<int>(loc[s.tlink[3 * k + 2]], loc[s.tlink[3 * k + 2]] + 3),
              s.face(false, k));
  }

  // With the triangles kept: nothing new, every record filled, corners mapped.
  o->NbrTri = ntri;
  std::vector<int> t2v(6 * (ntri + 1), -7);
  Skin kept;
  EXPECT_EQ(capture_stdout([&] { EXPECT_EQ(skin_by_typ(o, 7, kept, t2v.data()), 0); }), "");
  EXPECT_EQ(kept.ntri, 0);
  EXPECT_EQ(kept.tri, nullptr);
  EXPECT_EQ(kept.tsiz, 0);
  for (int j = 1; j <= ntri; ++j) {
    const int* r = &t2v[6 * j];
    ASSERT_EQ(r[0], 7) << j;
    ASSERT_EQ(nub_GetEntityFaces(o.obj, r[1], 7, &nbr, siz, loc, &o.st), 0);
    for (int m = 0; m < 3; ++m) {
      ASSERT_TRUE(r[3 + m] >= 0 && r[3 + m] < 3);
      EXPECT_EQ(o->Tri[3 * j + r[3 + m]], loc[r[2]][m]) << j;
    }
  }
  EXPECT_EQ(t2v[0], -7);  // record 0 holds nothing
}

// P2 tetrahedra over the cube, midpoints added by the test: P2 faces whose edge nodes are the
// midpoints of their corners.
void make_p2_cube(Object& o) {
  ASSERT_EQ(nub_OpenMesh(o.obj, data_path("cube.mesh").c_str(), &o.st), 0) << o.err();
  const int nv = o->NbrVer, nt = o->NbrTet;
  static const int kEdge[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
  std::map<std::pair<int, int>, int> mid;
  std::vector<std::array<double, 3>> xyz;
  for (int v = 1; v <= nv; ++v) xyz.push_back(point(o.obj, v));
  std::vector<int> rows;
  for (int t = 1; t <= nt; ++t) {
    const int* c = o->Tet + 4 * t;
    rows.insert(rows.end(), c, c + 4);
    for (const auto& e : kEdge) {  // library P2 order: edges 01 12 20 03 13 23
      const int a = std::min(c[e[0]], c[e[1]]), b = std::max(c[e[0]], c[e[1]]);
      auto [it, fresh] = mid.try_emplace({a, b}, nv + 1 + static_cast<int>(mid.size()));
      if (fresh) {
        const auto pa = point(o.obj, a), pb = point(o.obj, b);
        xyz.push_back({(pa[0] + pb[0]) / 2, (pa[1] + pb[1]) / 2, (pa[2] + pb[2]) / 2});
      }
      rows.push_back(it->second);
    }
  }
  std::free(o->Crd);
  o->Crd = static_cast<double(*)[3]>(std::calloc(xyz.size() + 1, sizeof(double[3])));
  for (size_t v = 0; v < xyz.size(); ++v)
    for (int d = 0; d < 3; ++d) o->Crd[v + 1][d] = xyz[v][d];
  o->NbrVer = static_cast<int>(xyz.size());
  put_entities(o.obj, 14, nt, rows);
}

TEST(BoundarySkin, P2CubeFacesCarryTheirMidpoints) {
  Object o;
  make_p2_cube(o);
  Skin s;
  capture_stdout([&] { EXPECT_EQ(skin_by_typ(o, 14, s), 0); });
  ASSERT_EQ(s.ntri, 254);
  EXPECT_EQ(s.tsiz, 6);
  static const int kFaceEdge[3][3] = {{3, 0, 1}, {4, 1, 2}, {5, 0, 2}};  // P2 triangle order
  for (int k = 0; k < s.ntri; ++k) {
    const auto f = s.face(false, k);
    for (const auto& e : kFaceEdge) {
      const auto p = point(o.obj, f[e[0]]), a = point(o.obj, f[e[1]]), b = point(o.obj, f[e[2]]);
      for (int d = 0; d < 3; ++d) EXPECT_DOUBLE_EQ(p[d], (a[d] + b[d]) / 2) << k;
    }
  }
  EXPECT_NEAR(enclosed_volume(o.obj, s.tri, s.ntri, 6), 1.0, 1e-12);
}

// Objects built vertex by vertex.
void put_vertices(NubObject* o, const std::vector<std::array<double, 3>>& xyz) {
  o->NbrVer = o->NbrVerMax = static_cast<int>(xyz.size());
  o->Crd = static_cast<double(*)[3]>(std::calloc(xyz.size() + 1, sizeof(double[3])));
  o->CrdRef = static_cast<int*>(std::calloc(xyz.size() + 1, sizeof(int)));
  for (size_t v = 0; v < xyz.size(); ++v)
    for (int d = 0; d < 3; ++d) o->Crd[v + 1][d] = xyz[v][d];
}

// The unit cube as 2 x 2 x 2 hexahedra.
void make_hex_cube(Object& o) {
  std::vector<std::array<double, 3>> xyz;
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) xyz.push_back({i * 0.5, j * 0.5, k * 0.5});
  put_vertices(o.obj, xyz);
  const auto id = [](int i, int j, int k) { return 1 + i + 3 * j + 9 * k; };
  std::vector<int> rows;
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i)
        rows.insert(rows.end(), {id(i, j, k), id(i + 1, j, k), id(i + 1, j + 1, k), id(i, j + 1, k),
                                 id(i, j, k + 1), id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1),
                                 id(i, j + 1, k + 1)});
  put_entities(o.obj, 10, 8, rows);
}

TEST(BoundarySkin, HexahedralCubeGivesOutwardQuadrilaterals) {
  Object o;
  make_hex_cube(o);
  Skin s;
  const std::string out = capture_stdout([&] { EXPECT_EQ(skin_by_degree(o, 1, s), 0); });
  EXPECT_EQ(out, "  Creation of 24 new surface quadrilaterals from the volume mesh\n\n");
  ASSERT_EQ(s.nqua, 24);
  EXPECT_EQ(s.ntri, 0);
  EXPECT_EQ(s.qsiz, 4);
  for (int k = 0; k < 24; ++k) {
    const auto f = s.face(true, k);
    std::array<double, 3> c{0, 0, 0};
    for (int v : f)
      for (int d = 0; d < 3; ++d) c[d] += point(o.obj, v)[d] / 4;
    const auto a = point(o.obj, f[0]), b = point(o.obj, f[1]), e = point(o.obj, f[2]),
               g = point(o.obj, f[3]);
    const double u[3] = {e[0] - a[0], e[1] - a[1], e[2] - a[2]};
    const double w[3] = {g[0] - b[0], g[1] - b[1], g[2] - b[2]};
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                         u[0] * w[1] - u[1] * w[0]};
    double outward = 0;
    for (int d = 0; d < 3; ++d) outward += n[d] * (c[d] - 0.5);
    EXPECT_GT(outward, 0) << k;
    // On the boundary of the cube: one coordinate at 0 or 1 for the whole face.
    int on = 0;
    for (int d = 0; d < 3; ++d) on += std::fabs(std::fabs(c[d] - 0.5) - 0.5) < 1e-14;
    EXPECT_EQ(on, 1);
  }
}

// A tetrahedron and a pyramid sharing a triangle; two tetrahedra of two references.
TEST(BoundarySkin, MixedKindsAndReferenceGroups) {
  Object o;
  put_vertices(o.obj, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1}, {1, 0, 1}});
  put_entities(o.obj, 8, 1, {1, 2, 3, 4, 5});
  put_entities(o.obj, 7, 1, {2, 3, 5, 6});  // shares (2, 3, 5) with the pyramid
  Skin all;
  const std::string out = capture_stdout([&] { EXPECT_EQ(skin_by_degree(o, 1, all), 0); });
  EXPECT_EQ(
      out,
      "  Creation of 6 new surface triangles and 1 new surface quadrilaterals from the volume "
      "mesh\n\n");
  EXPECT_EQ(all.ntri, 6);
  EXPECT_EQ(all.nqua, 1);
  int from_tet = 0;
  for (int k = 0; k < all.ntri; ++k) from_tet += all.tlink[3 * k] == 7;
  EXPECT_EQ(from_tet, 3);
  Skin tets;
  capture_stdout([&] { EXPECT_EQ(skin_by_typ(o, 7, tets), 0); });
  EXPECT_EQ(tets.ntri, 4);
  Skin none;
  EXPECT_EQ(skin_by_degree(o, 5, none), 0);
  EXPECT_EQ(none.ntri, 0);
  EXPECT_EQ(none.tri, nullptr);  // untouched
  EXPECT_EQ(none.tsiz, -1);
}

// Per-reference skins: references 1 and 2 on two tetrahedra sharing a face; a third with a
// vertex out of range is left out and counted.
TEST(BoundarySkin, SkinPerReference) {
  Object o;
  put_vertices(o.obj, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}});
  put_entities(o.obj, 7, 3, {1, 2, 3, 4, 2, 3, 4, 5, 1, 2, 3, 9});
  o->TetRef[1] = 1;
  o->TetRef[2] = 2;
  o->TetRef[3] = 2;
  RefSkins g;
  const std::string out = capture_stdout([&] { EXPECT_EQ(g.run(o, 7), 0); });
  auto& [nref, nwrg, lref, ntri, nqua, tsiz, qsiz, tri, tlink, qua, qlink] = g;
  EXPECT_EQ(out, "");
  ASSERT_EQ(nref, 2);
  EXPECT_EQ(lref[0], 1);
  EXPECT_EQ(lref[1], 2);
  EXPECT_EQ(nwrg, 1);
  EXPECT_EQ(tsiz, 3);
  EXPECT_EQ(qsiz, 0);
  ASSERT_EQ(ntri[0], 4);
  ASSERT_EQ(ntri[1], 4);
  // The shared face (2, 3, 4) in both groups, corner orders opposite.
  std::vector<int> shared[2];
  for (int r = 0; r < 2; ++r)
    for (int k = 0; k < 4; ++k) {
      std::vector<int> f(tri[r] + 3 * k, tri[r] + 3 * k + 3), sf = f;
      std::sort(sf.begin(), sf.end());
      if (sf == std::vector<int>{2, 3, 4}) shared[r] = f;
    }
  ASSERT_EQ(shared[0].size(), 3u);
  ASSERT_EQ(shared[1].size(), 3u);
  std::vector<int> rev(shared[1].rbegin(), shared[1].rend());
  const bool opposite =
      std::find(rev.begin(), rev.end(), shared[0][0]) != rev.end() &&
      (std::rotate(rev.begin(), std::find(rev.begin(), rev.end(), shared[0][0]), rev.end()),
       rev == shared[0]);
  EXPECT_TRUE(opposite);
}

// A kind whose entities have no faces: each gets its problem line and is skipped, in every
// variant; the call returns.
TEST(BoundarySkin, UnlistableEntitiesAreSkipped) {
  Object o;
  put_vertices(o.obj, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  put_entities(o.obj, 4, 2, {1, 2, 3, 3, 2, 1});
  RefSkins g;
  const std::string out = capture_stdout([&] { EXPECT_EQ(g.run(o, 4), 0); });
  auto& [nref, nwrg, lref, ntri, nqua, tsiz, qsiz, tri, tlink, qua, qlink] = g;
  EXPECT_EQ(out,
            "  .... problem id entity with iEnt 1 [0-1] nbrFac 0 \n"
            "  .... problem id entity with iEnt 2 [0-1] nbrFac 0 \n");
  ASSERT_EQ(nref, 1);
  EXPECT_EQ(ntri[0], 0);
  EXPECT_EQ(tri[0], nullptr);
  EXPECT_EQ(o.err(), "Type 4 is not handled in GetEntityFaces ! \n");
  Skin s;
  EXPECT_EQ(capture_stdout([&] { EXPECT_EQ(skin_by_typ(o, 4, s), 0); }),
            "  .... problem id entity with iEnt 1 [0-1] nbrFac 0 \n"
            "  .... problem id entity with iEnt 2 [0-1] nbrFac 0 \n");
  EXPECT_EQ(s.ntri, 0);
}

}  // namespace

namespace {

double tet_volume(const NubObject* o, const int* t) {
  const auto a = point(o, t[0]), b = point(o, t[1]), c = point(o, t[2]), d = point(o, t[3]);
  double m[3][3];
  for (int k = 0; k < 3; ++k) {
    m[0][k] = b[k] - a[k];
    m[1][k] = c[k] - a[k];
    m[2][k] = d[k] - a[k];
  }
  return (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
          m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
          m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0])) /
         6;
}

// The cube cut by z = 0.45: the selection is the brute-force sign test, its skin a closed
// outward surface around exactly the selected volume.
TEST(CutPlanes, CubeSectionAndItsSkin) {
  Object o;
  ASSERT_EQ(nub_OpenMesh(o.obj, data_path("cube.mesh").c_str(), &o.st), 0) << o.err();
  double plane[4] = {0, 0, 1, 0.45};
  std::vector<int> brute;
  for (int t = 1; t <= o->NbrTet; ++t) {
    bool pos = false, neg = false;
    for (int m = 0; m < 4; ++m) (o->Crd[o->Tet[4 * t + m]][2] - 0.45 > 0 ? pos : neg) = true;
    if (pos && neg) brute.push_back(t);
  }
  ASSERT_FALSE(brute.empty());
  int n = -1, *lst = nullptr, *typ = nullptr;
  ASSERT_EQ(nub_GetVolumeMeshCutEntitiesByTyp(o.obj, plane, 7, &n, &lst, &o.st), 0);
  EXPECT_EQ(std::vector<int>(lst, lst + n), brute);
  std::free(lst);
  ASSERT_EQ(nub_GetVolumeMeshCutEntities(o.obj, plane, 1, &n, &lst, &typ, &o.st), 0);
  ASSERT_EQ(std::vector<int>(lst, lst + n), brute);
  for (int i = 0; i < n; ++i) EXPECT_EQ(typ[i], 7);

  Skin s;
  ASSERT_EQ(
      nub_GetSurfaceMeshFromCutPlaneVolume(o.obj, n, lst, typ, &s.ntri, &s.tri, &s.tlink, &s.tsiz,
                                           &s.nqua, &s.qua, &s.qlink, &s.qsiz, &o.st),
      0);
  std::map<std::pair<int, int>, int> directed;
  for (int k = 0; k < s.ntri; ++k)
    for (int m = 0; m < 3; ++m) ++directed[{s.tri[3 * k + m], s.tri[3 * k + (m + 1) % 3]}];
  for (const auto& e : directed)
    EXPECT_EQ(e.second, (directed[{e.first.second, e.first.first}])) << "open edge";
  double vol = 0;
  for (int t : brute) vol += tet_volume(o.obj, o->Tet + 4 * t);
  EXPECT_NEAR(enclosed_volume(o.obj, s.tri, s.ntri, 3), vol, 1e-12);
  EXPECT_EQ(s.nqua, 0);
  Skin one;
  ASSERT_EQ(nub_GetSurfaceMeshFromCutPlaneVolumeByTyp(o.obj, 7, n, lst, &one.ntri, &one.tri,
                                                      &one.tlink, &one.tsiz, &one.nqua, &one.qua,
                                                      &one.qlink, &one.qsiz, &o.st),
            0);
  EXPECT_EQ(one.ntri, s.ntri);
  std::free(lst);
  std::free(typ);

  // A plane missing the mesh; a degree without kinds.
  double away[4] = {0, 0, 1, 5};
  ASSERT_EQ(nub_GetVolumeMeshCutEntitiesByTyp(o.obj, away, 7, &n, &lst, &o.st), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(lst, nullptr);
  ASSERT_EQ(nub_GetVolumeMeshCutEntities(o.obj, away, 1, &n, &lst, &typ, &o.st), 0);
  EXPECT_EQ(n, 0);
  EXPECT_NE(lst, nullptr);
  EXPECT_NE(typ, nullptr);
  std::free(lst);
  std::free(typ);
  for (int deg : {0, 5}) {
    n = -3;
    lst = typ = nullptr;
    EXPECT_EQ(nub_GetVolumeMeshCutEntities(o.obj, plane, deg, &n, &lst, &typ, &o.st), 0);
    EXPECT_EQ(n, -3);
  }
  EXPECT_EQ(nub_GetVolumeMeshCutEntitiesByTyp(o.obj, plane, 7, nullptr, &lst, &o.st), 2);
  EXPECT_EQ(o.err(), "NULL (nbrCutEnt)    parameter on input\n");
  EXPECT_EQ(nub_GetVolumeMeshCutEntities(o.obj, plane, 1, &n, &lst, nullptr, &o.st), 2);
  EXPECT_EQ(o.err(), "NULL (lstCutTyp)    parameter on input\n");
}

// Sides: a vertex on the plane is below; high-order nodes count; references in ascending order;
// nodes outside the vertex range never cross and are never read.
TEST(CutPlanes, SidesNodesReferencesAndBadNodes) {
  Object o;
  put_vertices(
      o.obj,
      {{0, 0, 0}, {1, 0, -1}, {0, 1, -1}, {0, 0, -1}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}});
  // 1: on the plane and three below; 2: on the plane and three above; 3: a node beyond the
  // vertex count with nodes on both sides; 4: a node 0 with nodes on both sides.
  put_entities(o.obj, 7, 4, {1, 2, 3, 4, 1, 5, 6, 7, 4, 5, 1, 99, 0, 4, 5, 2});
  o->TetRef[1] = 3;
  o->TetRef[2] = 1;
  o->TetRef[3] = 3;
  o->TetRef[4] = 1;
  double plane[4] = {0, 0, 1, 0};
  int n = -1, *lst = nullptr, *typ = nullptr;
  ASSERT_EQ(nub_GetVolumeMeshCutEntitiesByTyp(o.obj, plane, 7, &n, &lst, &o.st), 0);
  EXPECT_EQ(std::vector<int>(lst, lst + n), std::vector<int>{2});
  std::free(lst);
  ASSERT_EQ(nub_GetVolumeMeshCutEntities(o.obj, plane, 1, &n, &lst, &typ, &o.st), 0);
  EXPECT_EQ(std::vector<int>(lst, lst + n), std::vector<int>{2});
  std::free(lst);
  std::free(typ);
  int nref = -1, *lref = nullptr, *ncut = nullptr, **cut = nullptr;
  ASSERT_EQ(
      nub_GetVolumeMeshCutEntitiesByTypAndRef(o.obj, plane, 7, &nref, &lref, &ncut, &cut, &o.st),
      0);
  ASSERT_EQ(nref, 2);
  EXPECT_EQ(lref[0], 1);
  EXPECT_EQ(lref[1], 3);
  EXPECT_EQ(std::vector<int>(cut[0], cut[0] + ncut[0]), std::vector<int>{2});
  EXPECT_EQ(ncut[1], 0);
  for (int r = 0; r < nref; ++r) std::free(cut[r]);
  std::free(cut);
  std::free(ncut);
  std::free(lref);

  // A P2 tetrahedron with its four vertices above and one edge node below is crossed.
  put_entities(o.obj, 14, 1, {5, 6, 7, 8, 5, 5, 5, 4, 5, 5});
  ASSERT_EQ(nub_GetVolumeMeshCutEntitiesByTyp(o.obj, plane, 14, &n, &lst, &o.st), 0);
  EXPECT_EQ(n, 1);
  std::free(lst);

  // Skins: an entry beyond its kind's count prints its line and gives nothing.
  int sel[2] = {2, 9};
  Skin s;
  const std::string out = capture_stdout([&] {
    EXPECT_EQ(nub_GetSurfaceMeshFromCutPlaneVolumeByTyp(o.obj, 7, 2, sel, &s.ntri, &s.tri, &s.tlink,
                                                        &s.tsiz, &s.nqua, &s.qua, &s.qlink, &s.qsiz,
                                                        &o.st),
              0);
  });
  EXPECT_EQ(out, "  .... problem id entity 9 iEnt 1 [0-1] nbrFac 0 \n");
  EXPECT_EQ(s.ntri, 4);
}

}  // namespace

namespace {

// Every edge of every volume kind of degree 1-4: its ends are two vertices of the element and
// its inner nodes the lattice points between them, from the first end.
TEST(EntityEdges, EveryRowRunsAlongItsEdge) {
  const int kEdges[4] = {6, 8, 9, 12}, kVerts[4] = {4, 5, 6, 8};
  for (int code : kVolumeCodes) {
    const auto& vol = ordering(code);
    const int k = degree_of(code), shape = shape_of(code);
    Object o;
    std::vector<int> row(vol.nodes);
    for (int i = 0; i < vol.nodes; ++i) row[i] = 1000 + i;
    put_entities(o.obj, code, 1, row);
    int nbr = -1, loc[12][5];
    for (auto& r : loc)
      for (int& v : r) v = -1;
    ASSERT_EQ(nub_GetEntityEdges(o.obj, 1, code, &nbr, loc, &o.st), 0) << code;
    ASSERT_EQ(nbr, kEdges[shape]);
    std::set<std::pair<int, int>> ends;
    for (int e = 0; e < nbr; ++e) {
      const int a = loc[e][0] - 1000, b = loc[e][1] - 1000;
      ASSERT_TRUE(a < kVerts[shape] && b < kVerts[shape] && a != b) << code << " " << e;
      ends.insert({std::min(a, b), std::max(a, b)});
      const Vec pa = lattice_point(vol, shape, a), pb = lattice_point(vol, shape, b);
      for (int j = 1; j < k; ++j) {
        const Vec p = lattice_point(vol, shape, loc[e][j + 1] - 1000);
        for (int d = 0; d < 3; ++d) EXPECT_EQ(k * p[d], (k - j) * pa[d] + j * pb[d]) << code;
      }
      for (int j = k + 1; j < 5; ++j) EXPECT_EQ(loc[e][j], -1);  // untouched
    }
    EXPECT_EQ(static_cast<int>(ends.size()), nbr) << code;
  }
}

TEST(EntityEdges, PublishedRowsFacesAndCounts) {
  Object o;
  put_entities(o.obj, 9, 1, {10, 11, 12, 13, 14, 15});
  std::vector<int> q3(64), p4(75);
  for (int i = 0; i < 64; ++i) q3[i] = i;
  for (int i = 0; i < 75; ++i) p4[i] = i;
  put_entities(o.obj, 22, 1, q3);
  put_entities(o.obj, 31, 1, p4);
  int nbr, loc[12][5];
  ASSERT_EQ(nub_GetEntityEdges(o.obj, 1, 9, &nbr, loc, &o.st), 0);
  const int prism[9][2] = {{10, 11}, {11, 12}, {12, 10}, {13, 14}, {14, 15},
                           {15, 13}, {10, 13}, {11, 14}, {12, 15}};
  for (int e = 0; e < 9; ++e)
    EXPECT_EQ((std::vector<int>{loc[e][0], loc[e][1]}),
              (std::vector<int>{prism[e][0], prism[e][1]}));
  ASSERT_EQ(nub_GetEntityEdges(o.obj, 1, 22, &nbr, loc, &o.st), 0);
  EXPECT_EQ(std::vector<int>(loc[10], loc[10] + 4), (std::vector<int>{2, 6, 28, 29}));
  EXPECT_EQ(std::vector<int>(loc[11], loc[11] + 4), (std::vector<int>{3, 7, 30, 31}));
  ASSERT_EQ(nub_GetEntityEdges(o.obj, 1, 31, &nbr, loc, &o.st), 0);
  EXPECT_EQ(std::vector<int>(loc[0], loc[0] + 5), (std::vector<int>{0, 1, 6, 7, 8}));
  EXPECT_EQ(nub_GetEntityEdges(o.obj, 1, 4, &nbr, loc, &o.st), 2);
  EXPECT_EQ(nbr, 0);
  EXPECT_EQ(o.err(), "Type 4 is not handled in GetEntityFaces ! \n");

  int siz = -1, face[25];
  ASSERT_EQ(nub_GetIthEntityFace(o.obj, 1, 9, 2, &siz, face, &o.st), 0);
  EXPECT_EQ(siz, 4);
  EXPECT_EQ(std::vector<int>(face, face + 4), (std::vector<int>{10, 11, 14, 13}));
  std::strcpy(o.st.ErrMsg, "untouched");
  siz = -1;
  EXPECT_EQ(nub_GetIthEntityFace(o.obj, 1, 9, 5, &siz, face, &o.st), 2);
  EXPECT_EQ(nub_GetIthEntityFace(o.obj, 2, 9, 0, &siz, face, &o.st), 2);
  EXPECT_EQ(siz, -1);
  EXPECT_EQ(o.err(), "untouched");
  // The face of a Q3 hexahedron agrees with the whole face list.
  int nf, sizes[6], all[6][25];
  ASSERT_EQ(nub_GetEntityFaces(o.obj, 1, 22, &nf, sizes, all, &o.st), 0);
  ASSERT_EQ(nub_GetIthEntityFace(o.obj, 1, 22, 3, &siz, face, &o.st), 0);
  EXPECT_EQ(std::vector<int>(face, face + siz), std::vector<int>(all[3], all[3] + sizes[3]));
}

// Distinct edges of the cube by Euler's relation V - E + F - T = 1, the faces counted by brute
// force; two tetrahedra sharing a face; one hexahedron; no volume.
TEST(EntityEdges, NumberOfVolumeEdges) {
  Object o;
  ASSERT_EQ(nub_OpenMesh(o.obj, data_path("cube.mesh").c_str(), &o.st), 0) << o.err();
  std::set<std::array<int, 3>> faces;
  for (int t = 1; t <= o->NbrTet; ++t)
    for (int m = 0; m < 4; ++m) {
      std::array<int, 3> f;
      for (int i = 0, j = 0; i < 4; ++i)
        if (i != m) f[j++] = o->Tet[4 * t + i];
      std::sort(f.begin(), f.end());
      faces.insert(f);
    }
  EXPECT_EQ(faces.size(), 907u);
  int n = -1;
  ASSERT_EQ(nub_GetNumberOfVolumeEdges(o.obj, &n, &o.st), 0);
  EXPECT_EQ(n, o->NbrVer + static_cast<int>(faces.size()) - o->NbrTet - 1);
  EXPECT_EQ(n, 657);
  EXPECT_EQ(nub_GetSurfaceFromVolume(o.obj, &o.st), 0);

  Object two;
  put_vertices(two.obj, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}});
  put_entities(two.obj, 7, 2, {1, 2, 3, 4, 2, 3, 4, 5});
  ASSERT_EQ(nub_GetNumberOfVolumeEdges(two.obj, &n, &two.st), 0);
  EXPECT_EQ(n, 9);
  put_entities(two.obj, 10, 1, {6, 7, 8, 9, 10, 11, 12, 13});
  ASSERT_EQ(nub_GetNumberOfVolumeEdges(two.obj, &n, &two.st), 0);
  EXPECT_EQ(n, 21);
  Object none;
  n = -1;
  EXPECT_EQ(nub_GetNumberOfVolumeEdges(none.obj, &n, &none.st), 0);
  EXPECT_EQ(n, 0);
}

}  // namespace

namespace {

// Triangles 1 (10, 11, 12) and 3 (12, 11, 13) of reference 5, 2 of reference 2, 4 of reference
// 7, and 5 of reference 5 with a vertex beyond the vertex count.
void put_reference_triangles(NubObject* o) {
  std::vector<std::array<double, 3>> xyz;
  for (int v = 1; v <= 13; ++v) xyz.push_back({double(v), 2.0 * v, 3.0 * v});
  xyz[9] = {3, 2, 1};  // vertex 10
  put_vertices(o, xyz);
  put_entities(o, 4, 5, {10, 11, 12, 1, 2, 3, 12, 11, 13, 2, 3, 4, 12, 13, 99});
  const int refs[5] = {5, 2, 5, 7, 5};
  for (int i = 0; i < 5; ++i) o->TriRef[i + 1] = refs[i];
}

TEST(References, ListsEntitiesAndLargest) {
  Object o;
  put_reference_triangles(o.obj);
  int n = -1, *lst = nullptr;
  ASSERT_EQ(nub_GetEntititesFromReference(o.obj, 5, 4, &n, &lst, &o.st), 0);
  EXPECT_EQ(n, 0);  // nothing hashed yet
  EXPECT_EQ(lst, nullptr);
  ASSERT_EQ(nub_GetNumberOfEntitiesReferences(o.obj, 4, &n, &lst, &o.st), 0);
  EXPECT_EQ(std::vector<int>(lst, lst + n), (std::vector<int>{2, 5, 7}));
  std::free(lst);
  ASSERT_EQ(nub_GetEntititesFromReference(o.obj, 5, 4, &n, &lst, &o.st), 0);
  EXPECT_EQ(std::vector<int>(lst, lst + n), (std::vector<int>{1, 3, 5}));
  std::free(lst);
  ASSERT_EQ(nub_GetEntititesFromReference(o.obj, 9, 4, &n, &lst, &o.st), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(lst, nullptr);
  ASSERT_EQ(nub_GetNumberOfEntitiesReferences(o.obj, 0, &n, &lst, &o.st), 0);
  EXPECT_EQ(n, 0);
  // Code 0 hashes the kinds that have entities: vertices and triangles.
  ASSERT_EQ(nub_HashEntitybyReference(o.obj, 0, &o.st), 0);
  for (int c = 1; c <= 31; ++c)
    EXPECT_EQ(uti_HybridHashTabFind(o->HshRef, 39, 1, &c) != nullptr, c == 1 || c == 4) << c;
  EXPECT_EQ(nub_GetReferenceArray(o.obj, 4, &o.st), o->TriRef);
  EXPECT_EQ(nub_GetReferenceArray(o.obj, 0, &o.st), nullptr);
  EXPECT_EQ(nub_GetReferenceArray(o.obj, 32, &o.st), nullptr);
  EXPECT_EQ(o.err(), " nub_GetReferenceArray is undefined for Typ 32 !\n");

  int big = -1;
  ASSERT_EQ(nub_GetMaxReferenceId(o.obj, 4, &big, &o.st), 0);
  EXPECT_EQ(big, 7);
  ASSERT_EQ(nub_GetMaxReferenceId(o.obj, 0, &big, &o.st), 0);
  EXPECT_EQ(big, 7);
  for (int i = 1; i <= 5; ++i) o->TriRef[i] = -i;
  ASSERT_EQ(nub_GetMaxReferenceId(o.obj, 4, &big, &o.st), 0);
  EXPECT_EQ(big, 0);
  int a = 3, b = 5;
  EXPECT_EQ(nub_cmp_idx(&a, &b), -1);
  EXPECT_EQ(nub_cmp_idx(&b, &a), 1);
  EXPECT_EQ(nub_cmp_idx(&a, &a), 0);

  Object cube;
  ASSERT_EQ(nub_OpenMesh(cube.obj, data_path("cube.mesh").c_str(), &cube.st), 0);
  ASSERT_EQ(nub_GetNumberOfEntitiesReferences(cube.obj, 4, &n, &lst, &cube.st), 0);
  EXPECT_EQ(std::vector<int>(lst, lst + n), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  std::free(lst);
  ASSERT_EQ(nub_GetMaxReferenceId(cube.obj, 4, &big, &cube.st), 0);
  EXPECT_EQ(big, 6);
}

// Sub-meshes: renumbering, scaling, the entity with a vertex out of range left out.
TEST(References, SubMeshesOfOneReference) {
  Object o;
  put_reference_triangles(o.obj);
  int n = 0, *lst = nullptr;
  nub_GetNumberOfEntitiesReferences(o.obj, 4, &n, &lst, &o.st);
  std::free(lst);
  double unit[4] = {0, 0, 0, 1};
  int nv = -1, ne = -1, *link = nullptr;
  float* crd = nullptr;
  unsigned* index = nullptr;
  ASSERT_EQ(nub_GetSubMeshTriangles(o.obj, 5, unit, &nv, &ne, &crd, &index, &link, &o.st), 0);
  EXPECT_EQ(nv, 4);
  ASSERT_EQ(ne, 2);
  EXPECT_EQ(std::vector<unsigned>(index, index + 6), (std::vector<unsigned>{0, 1, 2, 2, 1, 3}));
  EXPECT_EQ(std::vector<int>(link, link + 2), (std::vector<int>{1, 3}));
  for (int v = 0; v < 4; ++v)
    for (int d = 0; d < 3; ++d)
      EXPECT_EQ(crd[3 * v + d], static_cast<float>(o->Crd[10 + v][d])) << v;
  nub_FreeSubMesh(&crd, &index);
  EXPECT_EQ(crd, nullptr);
  std::free(link);
  double scale[4] = {1, 2, 3, 0.5};
  ASSERT_EQ(nub_GetSubMeshTriangles(o.obj, 5, scale, &nv, &ne, &crd, &index, &link, &o.st), 0);
  EXPECT_EQ((std::vector<float>(crd, crd + 3)), (std::vector<float>{1, 0, -1}));
  nub_FreeSubMesh(&crd, &index);
  std::free(link);
  // An absent reference: triangles 2 and nothing; quadrilaterals 0 with arrays.
  EXPECT_EQ(nub_GetSubMeshTriangles(o.obj, 9, unit, &nv, &ne, &crd, &index, &link, &o.st), 2);
  EXPECT_EQ(crd, nullptr);
  EXPECT_EQ(link, nullptr);
  put_entities(o.obj, 6, 1, {1, 2, 3, 4});
  ASSERT_EQ(nub_GetSubMeshQuadrilaterals(o.obj, 9, unit, &nv, &ne, &crd, &index, &link, &o.st), 0);
  EXPECT_EQ(nv, 0);
  EXPECT_EQ(ne, 0);
  EXPECT_NE(crd, nullptr);
  nub_FreeSubMesh(&crd, &index);
  std::free(link);
  // No tetrahedral sub-mesh: empty outputs and 2, tetrahedra or not.
  put_entities(o.obj, 7, 1, {1, 2, 3, 4});
  nv = ne = 7;
  crd = reinterpret_cast<float*>(&nv);
  EXPECT_EQ(nub_GetSubMeshTetrahedra(o.obj, 1, unit, &nv, &ne, &crd, &index, &link, &o.st), 2);
  EXPECT_EQ(nv, 0);
  EXPECT_EQ(ne, 0);
  EXPECT_EQ(crd, nullptr);
  EXPECT_EQ(nub_GetSubMeshTetrahedra(o.obj, 1, nullptr, &nv, &ne, &crd, &index, &link, &o.st), 2);
  EXPECT_EQ(o.err(), "NULL (scaling)   parameter on input\n");
}

// Per tetrahedron reference: counts of tetrahedra, vertices and faces met once; a tetrahedron
// with a vertex out of range is not taken.
TEST(References, SplitFromTetRefCountsBoundaryFaces) {
  Object o;
  put_vertices(o.obj, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}});
  put_entities(o.obj, 7, 4, {1, 2, 3, 4, 2, 3, 4, 5, 1, 2, 3, 5, 1, 2, 3, 77});
  const int refs[4] = {2, 2, 8, 2};
  for (int i = 0; i < 4; ++i) o->TetRef[i + 1] = refs[i];
  const std::string out = capture_stdout([&] { EXPECT_EQ(nub_SplitFromTetRef(o.obj, &o.st), 0); });
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);)
    if (l.find("reference") != std::string::npos ||
        l.find("Number of Vertex") != std::string::npos || l.find("boundary") != std::string::npos)
      lines.push_back(l);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "  reference          2          3 tets. ", "  Number of Vertex         5 ",
                       "  Number of boundary faces 6 ", "  reference          8          1 tets. ",
                       "  Number of Vertex         4 ", "  Number of boundary faces 4 "}));
}

TEST(References, SurfacePointersReplaceTheArrays) {
  Object o;
  put_reference_triangles(o.obj);
  auto* crd = static_cast<double*>(std::calloc(3 * 4, sizeof(double)));
  auto* tri = static_cast<int*>(std::calloc(3 * 2, sizeof(int)));
  auto* ids = static_cast<int*>(std::calloc(2, sizeof(int)));
  tri[3] = 1, tri[4] = 2, tri[5] = 3, ids[1] = 4;
  ASSERT_EQ(nub_SetSurfaceMeshPointers(o.obj, 3, 1, 0, crd, tri, ids, nullptr, nullptr, &o.st), 0);
  EXPECT_EQ(o->NbrVer, 3);
  EXPECT_EQ(o->NbrTri, 1);
  EXPECT_EQ(static_cast<void*>(o->Crd), static_cast<void*>(crd));
  EXPECT_EQ(o->Tri, tri);
  EXPECT_EQ(o->TriRef, ids);
  EXPECT_EQ(o->CrdRef, nullptr);
  // The same arrays again are kept, not released.
  ASSERT_EQ(nub_SetSurfaceMeshPointers(o.obj, 3, 1, 0, crd, tri, ids, nullptr, nullptr, &o.st), 0);
  EXPECT_EQ(o->Tri[3], 1);
}

}  // namespace

namespace {

namespace ho = dravik::highorder;

double linear(const std::array<double, 3>& p) { return 1 + 2 * p[0] - 3 * p[1] + 0.5 * p[2]; }

// Face lookups of degrees 1 to 10: each row is the surface element of that degree on the face.
TEST(SolutionTransfer, FaceLookupsUpToDegreeTen) {
  NubIntStatus st{};
  int siz = -1, loc[121];
  ASSERT_EQ(nub_GetIthEntityTypLocalId(14, 0, &siz, loc, &st), 0);
  EXPECT_EQ(std::vector<int>(loc, loc + siz), (std::vector<int>{1, 2, 3, 5, 9, 8}));
  ASSERT_EQ(nub_GetIthEntityTypLocalId(8, 4, &siz, loc, &st), 0);
  EXPECT_EQ(std::vector<int>(loc, loc + siz), (std::vector<int>{0, 3, 2, 1}));
  std::strcpy(st.ErrMsg, "untouched");
  EXPECT_EQ(nub_GetIthEntityTypLocalId(9, 5, &siz, loc, &st), 2);
  EXPECT_STREQ(st.ErrMsg, "untouched");
  EXPECT_EQ(nub_GetIthEntityTypLocalId(11, 0, &siz, loc, &st), 2);
  EXPECT_STREQ(st.ErrMsg, "Type 11 is not handled in GetEntityFaces ! \n");
  EXPECT_EQ(nub_GetIthEntityTypLocalId(7, 0, &siz, loc, nullptr), 2);

  // Lattice points (scaled by k) of the element orders; faces as in the first test.
  const std::array<const int*, 11>* orders[4] = {&ho::TetrahedraOrderingPtr,
                                                 &ho::PyramidsOrderingPtr, &ho::PrismsOrderingPtr,
                                                 &ho::HexahedraOrderingPtr};
  const int widths[4] = {4, 3, 4, 3}, faces[4] = {4, 5, 5, 6};
  for (int k = 1; k <= 10; ++k)
    for (int shape = 0; shape < 4; ++shape) {
      const int code = nub_SolTyp2EntTyp(103 + shape, k);
      const int* rows = (*orders[shape])[k];
      const auto at = [&](int n) -> Vec {
        const int* r = rows + widths[shape] * n;
        return widths[shape] == 4 ? Vec{r[1], r[2], r[3]} : Vec{r[0], r[1], r[2]};
      };
      for (int f = 0; f < faces[shape]; ++f) {
        ASSERT_EQ(nub_GetIthEntityTypLocalId(code, f, &siz, loc, &st), 0) << code;
        const bool quad = siz == (k + 1) * (k + 1);
        const Vec c0 = at(loc[0]), c1 = at(loc[1]), c2 = at(loc[2]), c3 = quad ? at(loc[3]) : c0;
        for (int n = 0; n < siz; ++n) {
          Vec want;
          if (quad) {
            const int u = ho::QuadrilateralsOrderingPtr[k][2 * n],
                      v = ho::QuadrilateralsOrderingPtr[k][2 * n + 1];
            for (int d = 0; d < 3; ++d)
              want[d] = k * c0[d] + u * (c1[d] - c0[d]) + v * (c3[d] - c0[d]);
          } else {
            const int* b = ho::TrianglesOrderingPtr[k] + 3 * n;
            for (int d = 0; d < 3; ++d) want[d] = b[0] * c0[d] + b[1] * c1[d] + b[2] * c2[d];
          }
          const Vec p = at(loc[n]);
          for (int d = 0; d < 3; ++d)
            ASSERT_EQ(k * p[d], want[d]) << code << " f" << f << " n" << n;
        }
      }
    }
}

// A P2 solution of a linear function carried onto the created skin and onto stored P2 triangles
// laid in every corner order: the function at every face node.
TEST(SolutionTransfer, LinearP2SolutionOnFaces) {
  Object o;
  make_p2_cube(o);
  const int nt = o->NbrP2Tet;
  std::vector<double> sol(static_cast<size_t>(nt + 1) * 10, 0);
  for (int e = 1; e <= nt; ++e)
    for (int k = 0; k < 10; ++k) sol[10 * e + k] = linear(point(o.obj, o->P2Tet[10 * e + k]));
  Skin s;
  capture_stdout([&] { ASSERT_EQ(skin_by_typ(o, 14, s), 0); });
  double* res = nub_GetCreatedSurfaceSolutionFromVolumeSolution(2, 110, sol.data(), 12, s.ntri,
                                                                s.tlink, &o.st);
  ASSERT_NE(res, nullptr);
  for (int i = 0; i < s.ntri; ++i)
    for (int m = 0; m < 6; ++m)
      ASSERT_NEAR(res[6 * (i + 1) + m], linear(point(o.obj, s.tri[6 * i + m])), 1e-12) << i;
  std::free(res);

  // Stored triangles: the skin faces with their corners permuted (all six orders in turn).
  static const int kPerm[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
  const auto mid = [](int p, int q) { return p + q == 1 ? 3 : p + q == 3 ? 4 : 5; };
  std::vector<int> rows;
  for (int i = 0; i < s.ntri; ++i) {
    const int* f = s.tri + 6 * i;
    const int* p = kPerm[i % 6];
    rows.insert(rows.end(), {f[p[0]], f[p[1]], f[p[2]], f[mid(p[0], p[1])], f[mid(p[1], p[2])],
                             f[mid(p[0], p[2])]});
  }
  put_entities(o.obj, 12, s.ntri, rows);
  std::vector<int> t2v(6 * (s.ntri + 1), -1);
  Skin none;
  capture_stdout([&] { ASSERT_EQ(skin_by_typ(o, 14, none, t2v.data()), 0); });
  ASSERT_EQ(none.ntri, 0);
  int vol_typ = 14, vol_sol = 110;
  double* vols[1] = {sol.data()};
  res = nub_GetSurfaceSolutionFromVolumeSolution(2, &vol_sol, vols, &vol_typ, 1, 12, s.ntri,
                                                 t2v.data(), &o.st);
  ASSERT_NE(res, nullptr);
  for (int j = 1; j <= s.ntri; ++j)
    for (int i = 0; i < 6; ++i)
      ASSERT_NEAR(res[6 * j + i], linear(point(o.obj, o->P2Tri[6 * j + i])), 1e-12) << j;
  std::free(res);

  // Orientation fields naming no lattice point: the message and no result, the run goes on.
  t2v[6 + 3] = t2v[6 + 4] = 0;
  const std::string err = dravik::test::capture_stderr([&] {
    EXPECT_EQ(nub_GetSurfaceSolutionFromVolumeSolution(2, &vol_sol, vols, &vol_typ, 1, 12, s.ntri,
                                                       t2v.data(), &o.st),
              nullptr);
  });
  EXPECT_NE(err.find(" #ERROR :posTri wrong coefficients in input\n"), std::string::npos);
}

// Degree 1 hexahedra and stored quadrilaterals in all eight orientations; a degree-0 solution.
TEST(SolutionTransfer, QuadrilateralOrientationsAndDegreeZero) {
  Object o;
  make_hex_cube(o);
  std::vector<double> sol(9 * 8, 0), cell(9, 0);
  for (int e = 1; e <= 8; ++e) {
    for (int k = 0; k < 8; ++k) sol[8 * e + k] = linear(point(o.obj, o->Hex[8 * e + k]));
    cell[e] = 10.0 * e;
  }
  Skin s;
  capture_stdout([&] { ASSERT_EQ(skin_by_typ(o, 10, s), 0); });
  ASSERT_EQ(s.nqua, 24);
  std::vector<int> quads;
  for (int i = 0; i < 24; ++i) {
    const int* f = s.qua + 4 * i;
    const int r = i % 4, flip = (i / 4) % 2;
    for (int m = 0; m < 4; ++m) quads.push_back(f[flip ? (r + 4 - m) % 4 : (r + m) % 4]);
  }
  put_entities(o.obj, 6, 24, quads);
  std::vector<int> q2v(6 * 25, -1);
  Skin none;
  capture_stdout([&] { ASSERT_EQ(skin_by_typ(o, 10, none, nullptr, q2v.data()), 0); });
  int vol_typ = 10, vol_sol = 106;
  double* vols[1] = {sol.data()};
  double* res = nub_GetSurfaceSolutionFromVolumeSolution(1, &vol_sol, vols, &vol_typ, 1, 6, 24,
                                                         q2v.data(), &o.st);
  ASSERT_NE(res, nullptr);
  for (int j = 1; j <= 24; ++j)
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(res[4 * j + i], linear(point(o.obj, o->Qua[4 * j + i])), 1e-12) << j;
  std::free(res);
  // Degree 0: each face takes its element's value.
  vols[0] = cell.data();
  res = nub_GetSurfaceSolutionFromVolumeSolution(0, &vol_sol, vols, &vol_typ, 1, 6, 24, q2v.data(),
                                                 &o.st);
  ASSERT_NE(res, nullptr);
  for (int j = 1; j <= 24; ++j) EXPECT_EQ(res[j], 10.0 * q2v[6 * j + 1]);
  std::free(res);
  res = nub_GetCreatedSurfaceSolutionFromVolumeSolution(0, 106, cell.data(), 6, s.nqua, s.qlink,
                                                        &o.st);
  for (int i = 0; i < s.nqua; ++i) EXPECT_EQ(res[i + 1], 10.0 * s.qlink[3 * i + 1]);
  std::free(res);
  EXPECT_EQ(dravik::test::capture_stderr([&] {
              EXPECT_EQ(nub_GetCreatedSurfaceSolutionFromVolumeSolution(11, 106, cell.data(), 6,
                                                                        s.nqua, s.qlink, &o.st),
                        nullptr);
            }),
            "wrong degree in input\n");
}

// Vertex values per element node; nodes out of range (0 and NbrVer + 1) print "error" and
// stay zero.
TEST(SolutionTransfer, VertexValuesGatheredPerNode) {
  Object o;
  put_vertices(o.obj, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  o->Dim = 3;
  std::vector<double> ver(3 * 5);
  for (int v = 1; v <= 4; ++v)
    for (int c = 0; c < 3; ++c) ver[3 * v + c] = 10 * v + c;
  std::vector<int> ent = {0, 0, 0, 1, 2, 3, 4, 0, 5};  // row 0 unused
  double* res = nullptr;
  const std::string out = capture_stdout([&] {
    res = nub_getSolAtElementsFromSolAtVertices(o.obj, ver.data(), 4, 2, ent.data(), 3, 2);
  });
  EXPECT_EQ(out, "error\nerror\n");
  ASSERT_NE(res, nullptr);
  for (int i = 1; i <= 2; ++i)
    for (int j = 0; j < 3; ++j) {
      const int v = ent[3 * i + j];
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(res[(3 * i + j) * 3 + c], v >= 1 && v <= 4 ? 10.0 * v + c : 0.0) << i << j;
    }
  std::free(res);
  // The created form reads entities from row 0.
  capture_stdout([&] {
    res =
        nub_getSolAtCreatedElementsFromSolAtVertices(o.obj, ver.data(), 4, 1, ent.data() + 3, 3, 1);
  });
  ASSERT_NE(res, nullptr);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(res[3 + j], ver[ent[3 + j]]);  // width 1: vertex v at v
  std::free(res);
}

}  // namespace
