#include "core/io/mesh_writers.h"

#include <cstdio>

#include "core/foundation/table.h"
#include "core/io/writer_frame.h"
#include "core/mesh/mesh_record.h"
#include "trellio/trellio.h"

namespace {

using namespace dravik::detail;

constexpr char kMeshLine[] = "  %% Output %s Mesh ndimn=%d, mpoin=%d, melem=%d, mface=%d\n";

int count_live(int melem, const int* intmat) {
  auto tet = dravik::table<4>(intmat);
  int n = 0;
  for (int k = 1; k <= melem; ++k) n += tet(1, k) > 0;
  return n;
}

// Tetrahedra: the live ones (`live` of the melem rows) with reference ref(k) (0 for a null
// ref). Straight from the caller's rows when none is deleted.
void put_live_tets(OutFile& f, int melem, const int* intmat, int live, const int* ref) {
  if (live == melem) {
    put_elements(f, ZmfTetrahedra, melem, intmat, 4, 4, ref, 1);
    return;
  }
  Scratch<int> rows(static_cast<std::size_t>(live) * 5, "live tetrahedra");
  auto tet = dravik::table<4>(intmat);
  int n = 0;
  for (int k = 1; k <= melem && n < live; ++k) {
    if (tet(1, k) <= 0) continue;
    int* r = rows.data() + 5 * n++;
    for (int j = 1; j <= 4; ++j) r[j - 1] = tet(j, k);
    r[4] = ref != nullptr ? ref[k - 1] : 0;
  }
  put_elements(f, ZmfTetrahedra, live, rows.data(), 5, 4, rows.data() + 4, 5);
}

// Written tetrahedra whose reference passes `keep`, for the report line after them.
template <class Keep>
int count_live_refs(int melem, const int* intmat, const int* ref, Keep keep) {
  auto tet = dravik::table<4>(intmat);
  int n = 0;
  for (int k = 1; k <= melem; ++k) n += tet(1, k) > 0 && keep(ref[k - 1]);
  return n;
}

void put_triangles(OutFile& f, int mface, const int* bface, const int* bfaref) {
  put_elements(f, ZmfTriangles, mface, bface, 4, 3, bfaref, 1);
}

// The triangles whose first vertex is positive, with their references.
void put_live_triangles(OutFile& f, int nf, const int* bface, const int* bfaref) {
  int n = 0;
  for (int t = 0; t < nf; ++t) n += bface[4 * t] > 0;
  if (n == nf) {
    put_triangles(f, nf, bface, bfaref);
    return;
  }
  Scratch<int> rows(static_cast<std::size_t>(n) * 4 + 1, "live triangles");
  for (int t = 0, m = 0; t < nf; ++t) {
    if (bface[4 * t] <= 0) continue;
    int* r = rows.data() + 4 * m++;
    for (int v = 0; v < 3; ++v) r[v] = bface[4 * t + v];
    r[3] = bfaref[t];
  }
  put_elements(f, ZmfTriangles, n, rows.data(), 4, 3, rows.data() + 3, 4);
}

// Vertices of edge k of a triangle: the two other than k, in increasing local order.
constexpr int kEdgeEnds[3][2] = {{2, 3}, {1, 3}, {1, 2}};

// Ridges derived from the surface: the open edges (reference 0) and the edges across which the
// surface reference changes, seen once from their lower-numbered triangle, with the line
// reference of a line point at an end (0, counted as undefined, when neither end is one).
// Without bconi every ridge has reference 0.
void put_surface_ridges(OutFile& f, int mface, const int* bface, const int* bfavois,
                        const int* bfaref, const int* lpoib, const int* bconi) {
  auto tri = dravik::table<4>(bface);
  auto vois = dravik::table<4>(bfavois);
  auto bc = dravik::table<6>(bconi);
  auto ref = dravik::vec(bfaref);
  auto ridge = [&](int fa, int k) {
    const int g = vois(k, fa);
    return g == 0 || (g >= fa && g <= mface && ref(fa) != ref(g));
  };
  auto line_point = [&](int ip) {
    const int ib = lpoib != nullptr && ip >= 1 ? lpoib[ip - 1] : 0;
    return ib > 0 && bc(4, ib) == 1 ? ib : 0;
  };
  int n = 0;
  for (int fa = 1; fa <= mface; ++fa)
    for (int k = 1; k <= 3; ++k) n += ridge(fa, k);
  if (n == 0) return;
  Scratch<int> rows(static_cast<std::size_t>(n) * 3, "ridges");
  int m = 0, undefined = 0;
  for (int fa = 1; fa <= mface; ++fa) {
    for (int k = 1; k <= 3; ++k) {
      if (!ridge(fa, k)) continue;
      const int a = tri(kEdgeEnds[k - 1][0], fa), b = tri(kEdgeEnds[k - 1][1], fa);
      int r = 0;
      if (vois(k, fa) != 0 && bconi != nullptr) {
        const int ia = line_point(a), ib = line_point(b);
        r = ia > 0 ? bc(5, ia) : ib > 0 ? bc(5, ib) : 0;
        undefined += r == 0;
      }
      int* row = rows.data() + 3 * m++;
      row[0] = a;
      row[1] = b;
      row[2] = r;
    }
  }
  put_elements(f, ZmfEdges, n, rows.data(), 3, 2, rows.data() + 2, 3);
  if (undefined > 0) say("   ## WARNING: ZMFWRTMSHGEO2: %d LINE(S) NUMBER UNDEFINED \n", undefined);
}

// Corners of kind 0 only, when there are any.
void put_plain_corners(OutFile& f, int nboun, const int* bconi) {
  if (nboun > 0 && count_boundary(nboun, bconi, BoundaryKind::kPlainCorner) > 0)
    put_boundary(f, ZmfCorners, nboun, bconi, BoundaryKind::kPlainCorner);
}

// Corners and required vertices after " NbrCor %d NbrRed %d ", each only when there are any.
void put_corners_when_any(OutFile& f, int nboun, const int* bconi) {
  if (nboun <= 0) return;
  const int ncor = count_boundary(nboun, bconi, BoundaryKind::kCorner);
  const int nreq = count_boundary(nboun, bconi, BoundaryKind::kRequired);
  say_progress(" NbrCor %d NbrRed %d \n", ncor, nreq);
  if (ncor > 0) put_boundary(f, ZmfCorners, nboun, bconi, BoundaryKind::kCorner);
  if (nreq > 0) put_boundary(f, ZmfRequiredVertices, nboun, bconi, BoundaryKind::kRequired);
}

void warn_unsorted_triangles() { say("  ## WARNING: CANNOT SORT TRIANGLE BY SURF NUMBER \n"); }

// The arguments of the mesh writers that write one mesh of the standard layout.
struct GeoMesh {
  int64_t* ifea;
  int ndimn, mpoin, melem, mface;
  const double* coord;
  const int *intmat, *bface, *bfaref;
  int nboun;
  const int* bconi;
};

enum class Triangles { kAsStored, kReversed };

// The standard layout of zmfwrtmshgeo and its variants, up to the edges.
void put_geo_body(OutFile& f, const GeoMesh& m, int vdim, Triangles tri) {
  put_vertices(f, m.mpoin, m.coord, vdim, nullptr);
  if (m.melem > 0) put_elements(f, ZmfTetrahedra, m.melem, m.intmat, 4, 4, nullptr, 0);
  if (m.mface <= 0) return;
  if (tri == Triangles::kAsStored) {
    put_triangles(f, m.mface, m.bface, m.bfaref);
    return;
  }
  f.keyword(ZmfTriangles, m.mface);
  const int* b = m.bface;
  const std::ptrdiff_t last = 4 * static_cast<std::ptrdiff_t>(m.mface - 1);
  f.block(ZmfTriangles, m.mface, ZmfInt, addr(b), addr(b + last), ZmfInt, addr(b + 2),
          addr(b + 2 + last), ZmfInt, addr(b + 1), addr(b + 1 + last), ZmfInt, addr(m.bfaref),
          addr(m.bfaref + (m.mface - 1)));
}

// The coloured mesh of the final output and of zmfwrtmshgeo2col.
struct ColouredMesh {
  int64_t* ifea;
  int ndimn, mpoin, melem, mface;
  const double* coord;
  const int *intmat, *bface, *bfaref;
  int nboun;
  const int *bconi, *colpoi, *coltet;
};

// Vertices, live tetrahedra with reference ref(k) and their report line, the warning on
// unsorted triangles, triangles, the record's edges, corners and required vertices.
void put_coloured(OutFile& f, const ColouredMesh& m, const int* ref, bool tets_declared_empty,
                  bool (*reported)(int colour), const int* renumber = nullptr, int np = 0) {
  put_vertices(f, m.mpoin, m.coord, dim_of(m.ndimn), m.colpoi);
  if (m.melem > 0 || tets_declared_empty) {
    const int live = count_live(m.melem, m.intmat);
    put_live_tets(f, m.melem, m.intmat, live, ref);
    const int* colours = m.coltet != nullptr ? m.coltet : ref;
    const int n = colours != nullptr ? count_live_refs(m.melem, m.intmat, colours, reported) : 0;
    if (n != 0) say_progress(" %d tetrahedra with a > 0 refs \n", n);
  }
  warn_unsorted_triangles();
  // A mesh written between passes still holds the rows of removed faces, as it holds removed
  // tetrahedra: neither is mesh, and a reader refuses a triangle on vertex 0.
  put_live_triangles(f, m.mface, m.bface, m.bfaref);
  put_hash_edges(f, m.ifea, renumber, np);
  put_corners_when_any(f, m.nboun, m.bconi);
}

// Triangles taken through the live tetrahedra: for each of their faces whose neighbour entry
// names a boundary triangle, that triangle, once per tetrahedron face. A written triangle
// without a valid reference is reported by its place in the section.
// With coltet, only the tetrahedra of colour 0 count.
void put_faces_of_live_tets(OutFile& f, int ne, int nf, const int* intmat, const int* tetvois,
                            const int* bface, const int* bfaref, const int* coltet = nullptr) {
  auto tet = dravik::table<4>(intmat);
  auto live = [&](int k) { return tet(1, k) > 0 && (coltet == nullptr || coltet[k - 1] == 0); };
  auto vois = dravik::table<4>(tetvois);
  auto tri = dravik::table<4>(bface);
  // A face number past the triangles names no triangle and is passed over.
  auto face_of = [&](int k, int j) {
    const int t = -vois(j, k);
    return t >= 1 && t <= nf ? t : 0;
  };
  int n = 0;
  for (int k = 1; k <= ne; ++k)
    if (live(k))
      for (int j = 1; j <= 4; ++j) n += face_of(k, j) > 0;
  Scratch<int> rows(static_cast<std::size_t>(n) * 4, "boundary faces");
  int m = 0;
  for (int k = 1; k <= ne; ++k) {
    if (!live(k)) continue;
    for (int j = 1; j <= 4; ++j) {
      const int t = face_of(k, j);
      if (t == 0) continue;
      int* r = rows.data() + 4 * m++;
      for (int v = 1; v <= 3; ++v) r[v - 1] = tri(v, t);
      r[3] = bfaref[t - 1];
      if (r[3] <= 0)
        say("   ## WARNING: ZMFWRTMSHGEO2: INVALID REFERENCE %d FOR FACE %d \n", r[3], m);
    }
  }
  put_elements(f, ZmfTriangles, n, rows.data(), 4, 3, rows.data() + 3, 4);
}

// The live tetrahedra of non-zero colour and, when bface is given, the boundary of that part:
// its boundary triangles, and its faces against colour 0 turned away from it (reference 0).
void put_coloured_part(OutFile& f, int ne, int nf, const int* intmat, const int* tetvois,
                       const int* coltet, const int* bface, const int* bfaref) {
  auto tet = dravik::table<4>(intmat);
  auto col = dravik::vec(coltet);
  auto in_part = [&](int k) { return tet(1, k) > 0 && col(k) != 0; };
  int n = 0;
  for (int k = 1; k <= ne; ++k) n += in_part(k);
  Scratch<int> rows(static_cast<std::size_t>(n) * 5, "coloured tetrahedra");
  for (int k = 1, m = 0; k <= ne; ++k) {
    if (!in_part(k)) continue;
    int* r = rows.data() + 5 * m++;
    for (int j = 1; j <= 4; ++j) r[j - 1] = tet(j, k);
    r[4] = col(k);
  }
  put_elements(f, ZmfTetrahedra, n, rows.data(), 5, 4, rows.data() + 4, 5);
  if (bface == nullptr) return;

  auto vois = dravik::table<4>(tetvois);
  auto tri = dravik::table<4>(bface);
  auto outer = [&](int k, int j) {
    const int v = vois(j, k);
    return (v < 0 && -v <= nf) || (v > 0 && v <= ne && col(v) == 0);
  };
  // Face j of a tetrahedron, opposite vertex j, in the order that faces out of it.
  static constexpr int kOutward[4][3] = {{2, 4, 3}, {3, 1, 4}, {4, 2, 1}, {1, 3, 2}};
  int nt = 0;
  for (int k = 1; k <= ne; ++k)
    if (in_part(k))
      for (int j = 1; j <= 4; ++j) nt += outer(k, j);
  Scratch<int> faces(static_cast<std::size_t>(nt) * 4, "part boundary");
  for (int k = 1, m = 0; k <= ne; ++k) {
    if (!in_part(k)) continue;
    for (int j = 1; j <= 4; ++j) {
      if (!outer(k, j)) continue;
      int* r = faces.data() + 4 * m++;
      const int v = vois(j, k);
      if (v < 0) {
        for (int i = 1; i <= 3; ++i) r[i - 1] = tri(i, -v);
        r[3] = bfaref[-v - 1];
      } else {
        for (int i = 0; i < 3; ++i) r[i] = tet(kOutward[j - 1][i], k);
        r[3] = 0;
      }
    }
  }
  put_elements(f, ZmfTriangles, nt, faces.data(), 4, 3, faces.data() + 3, 4);
}

// The shell of the edge (p1, p2): the live tetrahedra holding both ends.
void put_edge_shell(OutFile& f, int ne, const int* intmat, int p1, int p2) {
  auto tet = dravik::table<4>(intmat);
  auto in_shell = [&](int k) {
    if (tet(1, k) <= 0) return false;
    int hits = 0;
    for (int j = 1; j <= 4; ++j) hits += tet(j, k) == p1 || tet(j, k) == p2;
    return hits == 2;
  };
  int n = 0;
  for (int k = 1; k <= ne; ++k) n += in_shell(k);
  Scratch<int> rows(static_cast<std::size_t>(n) * 4, "edge shell");
  for (int k = 1, m = 0; k <= ne; ++k) {
    if (!in_shell(k)) continue;
    int* r = rows.data() + 4 * m++;
    for (int j = 1; j <= 4; ++j) r[j - 1] = tet(j, k);
  }
  put_elements(f, ZmfTetrahedra, n, rows.data(), 4, 4, nullptr, 0);
}

// The frame of the writers that show the four counts: progress line, version by size,
// opening in `dim`, the sections of body(f), closing.
template <class Body>
int write_mesh(const char* name, int len, int ndimn, int np, int ne, int nf, int dim, Body&& body) {
  return guarded([&] {
    const WriterName file(name, len);
    say_progress(kMeshLine, file.c_str(), ndimn, np, ne, nf);
    return write_sections(file, GetFilVer(np, ne, nf), dim, body);
  });
}

// The coloured mesh under a name formed from the caller's.
template <class Form>
int write_coloured_as(const char* name, int len, Form form, int64_t* izor, const int* ndimn,
                      const int* mpoin, const int* melem, const int* mface, const double* coord,
                      const int* lpoib, const int* intmat, const int* tetvois, const int* bface,
                      const int* bfavois, const int* bfaref, const int* nboun, const int* bconi,
                      const double* bconr, const int* colpoi, const int* coltet) {
  WriterName file(name, len);
  form(file);
  if (!file.fits()) {
    cannot_create();
    return DRAVIK_WRITE_NOT_CREATED;
  }
  return zmfwrtmshgeo2col(izor, file.c_str(), ndimn, mpoin, melem, mface, coord, lpoib, intmat,
                          tetvois, bface, bfavois, bfaref, nboun, bconi, bconr, colpoi, coltet,
                          file.size());
}

// Vertices with reference bconi(entry, lpoib(i)), 0 for an interior vertex.
void put_vertices_by_row(OutFile& f, int np, const double* coord, const int* lpoib,
                         const int* bconi, int entry) {
  Scratch<int> ref(static_cast<std::size_t>(np > 0 ? np : 0) + 1, "vertex references");
  for (int i = 0; i < np; ++i) ref[i] = lpoib[i] > 0 ? bconi[6 * (lpoib[i] - 1) + entry - 1] : 0;
  put_vertices(f, np, coord, 3, ref.data());
}

// The mesh vertices of coord(3, np) as lines of a Vertices keyword already declared.
void put_vertex_lines(OutFile& f, int np, const double* coord) {
  for (int i = 0; i < np; ++i)
    f.line(ZmfVertices, coord[3 * i], coord[3 * i + 1], coord[3 * i + 2], 0);
}

// The normals bconr(3:5, ib) of the boundary rows, NormalAtVertices (ib, bconi(1, ib)).
void put_row_normals(OutFile& f, int nboun, const int* bconi, const double* bconr) {
  const int nb = nboun > 0 ? nboun : 0;
  f.keyword(ZmfNormals, nb);
  for (int ib = 0; ib < nb; ++ib)
    f.line(ZmfNormals, bconr[5 * ib + 2], bconr[5 * ib + 3], bconr[5 * ib + 4]);
  f.keyword(ZmfNormalAtVertices, nb);
  for (int ib = 0; ib < nb; ++ib) f.line(ZmfNormalAtVertices, ib + 1, bconi[6 * ib]);
}

// The working mesh while vertices are added (mpoi0 + 1..mpoin, as corners): the live
// tetrahedra (of colour 0 only, with coltet) and their boundary faces, or all triangles without
// tetrahedra, and the ridges of the surface with reference 0.
int write_located(const char* name, int len, const int* ndimn, const int* mpoin, const int* mpoi0,
                  const int* melem, const int* mface, const double* coord, const int* intmat,
                  const int* tetvois, const int* coltet, const int* bface, const int* bfavois,
                  const int* bfaref) {
  const int np = *mpoin, ne = *melem, nf = *mface, np0 = *mpoi0;
  return write_mesh(name, len, *ndimn, np, ne, nf, 3, [&](OutFile& f) {
    put_vertices(f, np, coord, 3, nullptr);
    if (ne >= 1) {
      auto tet = dravik::table<4>(intmat);
      int n = 0;
      for (int k = 1; k <= ne; ++k) n += tet(1, k) > 0 && (coltet == nullptr || coltet[k - 1] == 0);
      Scratch<int> rows(static_cast<std::size_t>(n) * 5 + 1, "live tetrahedra");
      for (int k = 1, m = 0; k <= ne; ++k) {
        if (tet(1, k) <= 0 || (coltet != nullptr && coltet[k - 1] != 0)) continue;
        int* r = rows.data() + 5 * m++;
        for (int j = 1; j <= 4; ++j) r[j - 1] = tet(j, k);
        r[4] = 0;
      }
      put_elements(f, ZmfTetrahedra, n, rows.data(), 5, 4, rows.data() + 4, 5);
      if (bface != nullptr)
        put_faces_of_live_tets(f, ne, nf, intmat, tetvois, bface, bfaref, coltet);
    } else if (nf > 0) {
      put_triangles(f, nf, bface, bfaref);
    }
    if (nf > 0 && bfavois != nullptr)
      put_surface_ridges(f, nf, bface, bfavois, bfaref, nullptr, nullptr);
    f.keyword(ZmfCorners, np > np0 ? np - np0 : 0);
    for (int j = np0 + 1; j <= np; ++j) f.line(ZmfCorners, j);
  });
}

// The vertices a live tetrahedron or triangle holds, numbered in their order: the layer
// passes leave the coordinates of the points their collapses removed, which are no mesh.
struct LiveVertices {
  explicit LiveVertices(const ColouredMesh& m)
      : number(static_cast<std::size_t>(m.mpoin > 0 ? m.mpoin : 0) + 1, "live vertices"),
        np(m.mpoin) {
    for (int i = 0; i <= m.mpoin; ++i) number[i] = 0;
    auto tet = dravik::table<4>(m.intmat);
    auto tri = dravik::table<4>(m.bface);
    auto hold = [&](int p) {
      if (p >= 1 && p <= m.mpoin) number[p] = 1;
    };
    for (int k = 1; k <= m.melem; ++k)
      if (tet(1, k) > 0)
        for (int j = 1; j <= 4; ++j) hold(tet(j, k));
    for (int t = 1; t <= m.mface; ++t)
      if (tri(1, t) > 0)
        for (int j = 1; j <= 3; ++j) hold(tri(j, t));
    for (int i = 1; i <= m.mpoin; ++i)
      if (number[i] != 0) number[i] = ++count;
  }
  int operator()(int p) const { return p >= 1 && p <= np ? number[p] : 0; }
  Scratch<int> number;  // 1-based: 0 for a vertex no element holds
  int np;
  int count = 0;
};

// put_coloured of the live vertices alone: the elements, corners and record edges renumbered,
// the edges and corners on a vertex left out dropped.
void put_live_part(OutFile& f, const ColouredMesh& m, const LiveVertices& live) {
  const std::size_t np = static_cast<std::size_t>(live.count), ne = m.melem > 0 ? m.melem : 0,
                    nf = m.mface > 0 ? m.mface : 0, nb = m.nboun > 0 ? m.nboun : 0;
  Scratch<double> coord(3 * np, "live vertices");
  Scratch<int> colpoi(np, "live vertices"), intmat(4 * ne, "live tetrahedra"),
      bface(4 * nf, "live triangles"), bconi(6 * nb, "live corners");
  for (int i = 1; i <= m.mpoin; ++i) {
    const int k = live(i);
    if (k == 0) continue;
    for (int c = 0; c < 3; ++c) coord[3 * (k - 1) + c] = m.coord[3 * (i - 1) + c];
    colpoi[k - 1] = m.colpoi != nullptr ? m.colpoi[i - 1] : 0;
  }
  for (std::size_t k = 0; k < 4 * ne; ++k)
    intmat[k] = m.intmat[k - k % 4] > 0 ? live(m.intmat[k]) : m.intmat[k];
  for (std::size_t k = 0; k < 4 * nf; ++k)
    bface[k] = k % 4 == 3 || m.bface[k - k % 4] <= 0 ? m.bface[k] : live(m.bface[k]);
  int nboun = 0;
  for (std::size_t ib = 0; ib < nb; ++ib) {
    if (live(m.bconi[6 * ib]) == 0) continue;
    for (int c = 0; c < 6; ++c) bconi[6 * nboun + c] = m.bconi[6 * ib + c];
    bconi[6 * nboun++] = live(m.bconi[6 * ib]);
  }
  ColouredMesh shown = m;
  shown.mpoin = live.count;
  shown.coord = coord.data();
  shown.colpoi = m.colpoi != nullptr ? colpoi.data() : nullptr;
  shown.intmat = intmat.data();
  shown.bface = bface.data();
  shown.nboun = nboun;
  shown.bconi = bconi.data();
  put_coloured(
      f, shown, m.coltet, true, [](int c) { return c > 0; }, live.number.data(), m.mpoin);
}

}  // namespace

extern "C" {

int zmfwrtmshgeo2final(int64_t* ifea, const char* name, const int* ndimn, const int* mpoin,
                       const int* melem, const int* mface, const double* coord, const int* lpoib,
                       const int* intmat, const int* tetvois, const int* bface, const int* bfavois,
                       const int* bfaref, const int* nboun, const int* bconi, const double* bconr,
                       const int* colpoi, const int* coltet, const int* MapRefDom, int len) {
  (void)lpoib, (void)tetvois, (void)bfavois, (void)bconr;
  const ColouredMesh m{ifea,  *ndimn, *mpoin, *melem, *mface, coord, intmat,
                       bface, bfaref, *nboun, bconi,  colpoi, coltet};
  return guarded([&] {
    const int ver = GetFilVer(m.mpoin, m.melem, m.mface);
    const WriterName file(name, len);
    say_progress("  %% Output %s Mesh ndimn=%d, mpoin=%d, melem=%d, mface=%d filver=%d \n",
                 file.c_str(), m.ndimn, m.mpoin, m.melem, m.mface, ver);
    return write_sections(file, ver, dim_of(m.ndimn), [&](OutFile& f) {
      // The user reference of each tetrahedron's domain colour. A colour that names no row of
      // the map (0, or past the record's colour tables) gives reference 0.
      DravikMesh* msh = dravik_zor2Mesh(ifea);
      const int rows = msh != nullptr && msh->mdomn > 0 ? msh->mdomn + 1 : 0;
      Scratch<int> ref(static_cast<std::size_t>(m.melem > 0 ? m.melem : 0), "domain references");
      for (int k = 0; k < m.melem; ++k) {
        const int c = coltet != nullptr ? coltet[k] : 0;
        ref[k] =
            c >= 1 && (rows == 0 || c <= rows) && MapRefDom != nullptr ? MapRefDom[2 * (c - 1)] : 0;
      }
      ColouredMesh shown = m;
      if (shown.coltet == nullptr) shown.coltet = ref.data();
      put_coloured(f, shown, ref.data(), false, [](int c) { return c != 0; });
      if (msh != nullptr && cad_writecadinmesh(f.handle(), msh) < 0) f.note(0);
      std::fflush(stdout);
    });
  });
}

int zmfwrtmshgeo2col(int64_t* izor, const char* name, const int* ndimn, const int* mpoin,
                     const int* melem, const int* mface, const double* coord, const int* lpoib,
                     const int* intmat, const int* tetvois, const int* bface, const int* bfavois,
                     const int* bfaref, const int* nboun, const int* bconi, const double* bconr,
                     const int* colpoi, const int* coltet, int len) {
  (void)lpoib, (void)tetvois, (void)bfavois, (void)bconr;
  const ColouredMesh m{izor,  *ndimn, *mpoin, *melem, *mface, coord, intmat,
                       bface, bfaref, *nboun, bconi,  colpoi, coltet};
  return write_mesh(
      name, len, m.ndimn, m.mpoin, m.melem, m.mface, dim_of(m.ndimn),
      [&](OutFile& f) { put_coloured(f, m, coltet, true, [](int c) { return c > 0; }); });
}

int zmfwrtmshgeo2ite(int64_t* izor, const char* name, const int* ite, const int* ndimn,
                     const int* mpoin, const int* melem, const int* mface, const double* coord,
                     const int* lpoib, const int* intmat, const int* tetvois, const int* bface,
                     const int* bfavois, const int* bfaref, const int* nboun, const int* bconi,
                     const double* bconr, const int* colpoi, const int* coltet, int len) {
  (void)ite;
  auto form = [](WriterName& file) {
    if (!file.contains(".mesh")) file.append(".meshb");
  };
  return write_coloured_as(name, len, form, izor, ndimn, mpoin, melem, mface, coord, lpoib, intmat,
                           tetvois, bface, bfavois, bfaref, nboun, bconi, bconr, colpoi, coltet);
}

int zmfwrtmshgeo2itebl(int64_t* izor, const char* name, const int* ite, const int* ndimn,
                       const int* mpoin, const int* melem, const int* mface, const double* coord,
                       const int* lpoib, const int* intmat, const int* tetvois, const int* bface,
                       const int* bfavois, const int* bfaref, const int* nboun, const int* bconi,
                       const double* bconr, const int* colpoi, const int* coltet, int len) {
  (void)ite, (void)lpoib, (void)tetvois, (void)bfavois, (void)bconr;
  // Only the file name's own extension gives way: a folder may hold ".mesh" in its name.
  WriterName file(name, len);
  const bool binary = file.cut_suffix(".meshb");
  if (!binary) file.cut_suffix(".mesh");
  file.append(binary ? ".bl.meshb" : ".bl.mesh");
  if (!file.fits()) {
    cannot_create();
    return DRAVIK_WRITE_NOT_CREATED;
  }
  const ColouredMesh m{izor,  *ndimn, *mpoin, *melem, *mface, coord, intmat,
                       bface, bfaref, *nboun, bconi,  colpoi, coltet};
  return guarded([&] {
    const LiveVertices live(m);
    say_progress(kMeshLine, file.c_str(), m.ndimn, live.count, m.melem, m.mface);
    return write_sections(file, GetFilVer(live.count, m.melem, m.mface), dim_of(m.ndimn),
                          [&](OutFile& f) { put_live_part(f, m, live); });
  });
}

int zmfwrtmshgeo2(int64_t* ifea, const char* name, const int* ndimn, const int* mpoin,
                  const int* melem, const int* mface, const double* coord, const int* lpoib,
                  const int* intmat, const int* tetvois, const int* bface, const int* bfavois,
                  const int* bfaref, const int* nboun, const int* bconi, const double* bconr,
                  int len) {
  (void)ifea, (void)bconr;
  const int np = *mpoin, ne = *melem, nf = *mface, nb = *nboun;
  return write_mesh(name, len, *ndimn, np, ne, nf, 3, [&](OutFile& f) {
    // Vertices carry their boundary kind.
    auto bc = dravik::table<6>(bconi);
    Scratch<int> kind(static_cast<std::size_t>(np > 0 ? np : 0), "vertex kinds");
    for (int i = 0; i < np; ++i) {
      const int ib = lpoib != nullptr ? lpoib[i] : 0;
      kind[i] = ib > 0 ? bc(4, ib) : 0;
    }
    put_vertices(f, np, coord, 3, kind.data());
    if (ne > 0) put_live_tets(f, ne, intmat, count_live(ne, intmat), nullptr);
    if (ne > 0 && bface != nullptr)
      put_faces_of_live_tets(f, ne, nf, intmat, tetvois, bface, bfaref);
    if (bface != nullptr && bfavois != nullptr)
      put_surface_ridges(f, nf, bface, bfavois, bfaref, lpoib, bconi);
    put_plain_corners(f, nb, bconi);
  });
}

int zmfwrtmshgeo(int64_t* ifea, const char* name, const int* ndimn, const int* mpoin,
                 const int* melem, const int* mface, const double* coord, const int* intmat,
                 const int* tetvois, const int* bface, const int* bfavois, const int* bfaref,
                 const int* nboun, const int* bconi, const double* bconr, int len) {
  (void)tetvois, (void)bfavois, (void)bconr;
  const GeoMesh m{ifea,   *ndimn, *mpoin, *melem, *mface, coord,
                  intmat, bface,  bfaref, *nboun, bconi};
  return write_mesh(name, len, m.ndimn, m.mpoin, m.melem, m.mface, m.ndimn, [&](OutFile& f) {
    put_geo_body(f, m, m.ndimn == 3 ? 3 : 2, Triangles::kAsStored);
    put_hash_edges(f, ifea);
    put_corners_and_required(f, m.nboun, bconi);
  });
}

int zmfwrtmshgeoinvfac(int64_t* ifea, const char* name, const int* ndimn, const int* mpoin,
                       const int* melem, const int* mface, const double* coord, const int* intmat,
                       const int* tetvois, const int* bface, const int* bfavois, const int* bfaref,
                       const int* nboun, const int* bconi, const double* bconr, int len) {
  (void)tetvois, (void)bfavois, (void)bconr;
  const GeoMesh m{ifea,   *ndimn, *mpoin, *melem, *mface, coord,
                  intmat, bface,  bfaref, *nboun, bconi};
  return write_mesh(name, len, m.ndimn, m.mpoin, m.melem, m.mface, 3, [&](OutFile& f) {
    put_geo_body(f, m, 3, Triangles::kReversed);
    put_hash_edges(f, ifea);
    put_corners_and_required(f, m.nboun, bconi);
  });
}

int zmfwrtmshgeoline(int64_t* ifea, const char* name, const int* ndimn, const int* mpoin,
                     const int* melem, const int* mface, const double* coord, const int* intmat,
                     const int* tetvois, const int* bface, const int* bfavois, const int* bfaref,
                     const int* nboun, const int* bconi, const double* bconr, const int* nline,
                     const int* iline, int len) {
  (void)tetvois, (void)bfavois, (void)bconr;
  const GeoMesh m{ifea,   *ndimn, *mpoin, *melem, *mface, coord,
                  intmat, bface,  bfaref, *nboun, bconi};
  // An empty line has no edge and no corner.
  const int nl = *nline > 0 ? *nline : 0;
  return write_mesh(name, len, m.ndimn, m.mpoin, m.melem, m.mface, 3, [&](OutFile& f) {
    put_geo_body(f, m, 3, Triangles::kAsStored);
    put_line_edges(f, nl, iline);
    put_vertex_list(f, ZmfCorners, nl, iline);
  });
}

int zmfwrtmshgeo4(const char* name, const int* ndimn, const int* mpoin, const int* melem,
                  const int* mface, const double* coord, const int* intmat, const int* tetvois,
                  const int* bface, const int* bfavois, const int* bfaref, const int* nboun,
                  const int* bconi, const double* bconr, const int* nedge, const int* inpoed,
                  const int* ledge, int len) {
  (void)tetvois, (void)bfavois, (void)bconr;
  const GeoMesh m{nullptr, *ndimn, *mpoin, *melem, *mface, coord,
                  intmat,  bface,  bfaref, *nboun, bconi};
  return write_mesh(name, len, m.ndimn, m.mpoin, m.melem, m.mface, 3, [&](OutFile& f) {
    put_geo_body(f, m, 3, Triangles::kAsStored);
    put_elements(f, ZmfEdges, *nedge, inpoed, 4, 2, ledge, 1);
    put_corners_and_required(f, m.nboun, bconi);
  });
}

int zmfwrtmshgeo3(int64_t* ifea, const char* name, const int* ndimn, const int* mpoin,
                  const int* melem, const int* mface, const double* coord, const int* intmat,
                  const int* coltet, const int* bface, const int* bfaref, int len) {
  const int np = *mpoin, ne = *melem, nf = *mface;
  return write_mesh(name, len, *ndimn, np, ne, nf, 3, [&](OutFile& f) {
    put_vertices(f, np, coord, 3, nullptr);
    if (ne > 0) put_live_tets(f, ne, intmat, count_live(ne, intmat), coltet);
    if (nf > 0) put_triangles(f, nf, bface, bfaref);
    put_hash_edges(f, ifea);
  });
}

int zmfwrtmshgeobloom(int64_t* ifea, const char* name, const int* ndimn, const int* mpoin,
                      const int* melem, const int* mpyr, const int* mpri, const int* mhex,
                      const int* mface, const int* mqua, const double* coord, const int* colpoi,
                      const int* intmat, const int* coltet, const int* pyrel, const int* colpyr,
                      const int* priel, const int* colpri, const int* hexel, const int* colhex,
                      const int* bface, const int* bfaref, const int* quael, const int* colqua,
                      int len) {
  const int np = *mpoin, ne = *melem, nf = *mface;
  return write_mesh(name, len, *ndimn, np, ne, nf, 3, [&](OutFile& f) {
    put_vertices(f, np, coord, 3, colpoi);
    // Volume colours are kept one above the reference the file carries.
    auto put_volume = [&f](int kwd, int n, const int* rows, int width, const int* order,
                           const int* col) {
      if (n <= 0) return;
      Scratch<int> out(static_cast<std::size_t>(n) * (width + 1), "hybrid elements");
      for (int k = 0; k < n; ++k) {
        int* r = out.data() + static_cast<std::size_t>(k) * (width + 1);
        for (int j = 0; j < width; ++j) r[j] = rows[static_cast<std::size_t>(k) * width + order[j]];
        r[width] = (col != nullptr ? col[k] : 0) - 1;
      }
      put_elements(f, kwd, n, out.data(), width + 1, width, out.data() + width, width + 1);
    };
    static const int kInOrder[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    static const int kPyramid[5] = {0, 3, 4, 1, 2};
    put_volume(ZmfTetrahedra, ne, intmat, 4, kInOrder, coltet);
    put_volume(ZmfPyramids, *mpyr, pyrel, 5, kPyramid, colpyr);
    put_volume(ZmfPrisms, *mpri, priel, 6, kInOrder, colpri);
    put_volume(ZmfHexahedra, *mhex, hexel, 8, kInOrder, colhex);
    if (nf > 0) put_triangles(f, nf, bface, bfaref);
    if (*mqua > 0) put_elements(f, ZmfQuadrilaterals, *mqua, quael, 4, 4, colqua, 1);
    put_hash_edges(f, ifea);
    // The corners and required vertices of the record, as the final output has them.
    if (const DravikMesh* m = dravik_zor2Mesh(ifea); m != nullptr && m->bconi != nullptr)
      put_corners_when_any(f, m->nboun, &m->bconi[0][0]);
  });
}

int zmfwrtmshgeo2collight(int64_t* ifea, const char* name, const int* ndimn, const int* mpoin,
                          const int* melem, const int* mface, const double* coord,
                          const int* intmat, const int* tetvois, const int* bface,
                          const int* bfavois, const int* bfaref, const int* coltet, int len) {
  (void)ifea, (void)tetvois, (void)bfavois;
  const int np = *mpoin, ne = *melem, nf = *mface, dim = dim_of(*ndimn);
  return write_mesh(name, len, *ndimn, np, ne, nf, dim, [&](OutFile& f) {
    put_vertices(f, np, coord, dim, nullptr);
    if (ne > 0) {
      put_live_tets(f, ne, intmat, count_live(ne, intmat), coltet);
      const int n =
          coltet != nullptr ? count_live_refs(ne, intmat, coltet, [](int c) { return c != 0; }) : 0;
      if (n != 0) say_progress(" %d tetrahedra with a > 0 refs \n", n);
    }
    warn_unsorted_triangles();
    put_triangles(f, nf, bface, bfaref);
  });
}

int zmfwrtmshgeo2coldbg(int64_t* ifea, const char* name, const int* ndimn, const int* mpoin,
                        const int* melem, const int* mface, const double* coord, const int* lpoib,
                        const int* intmat, const int* tetvois, const int* bface, const int* bfavois,
                        const int* bfaref, const int* nboun, const int* bconi, const double* bconr,
                        const int* colpoi, const int* coltet, int len) {
  (void)ifea, (void)tetvois, (void)bconr;
  const int np = *mpoin, ne = *melem, nf = *mface;
  return write_mesh(name, len, *ndimn, np, ne, nf, 3, [&](OutFile& f) {
    put_vertices(f, np, coord, 3, colpoi);
    if (ne > 0) put_elements(f, ZmfTetrahedra, ne, intmat, 4, 4, coltet, 1);
    put_triangles(f, nf, bface, bfaref);
    put_surface_ridges(f, nf, bface, bfavois, bfaref, lpoib, bconi);
    put_plain_corners(f, *nboun, bconi);
  });
}

int zmfwrtmshgeo3col(int64_t* ifea, const char* name, const int* ndimn, const int* mpoin,
                     const int* melem, const int* mface, const double* coord, const int* lpoib,
                     const int* intmat, const int* tetvois, const int* bface, const int* bfavois,
                     const int* bfaref, const int* nboun, const int* bconi, const double* bconr,
                     const int* colpoi, const int* coltet, int len) {
  (void)ifea, (void)lpoib, (void)bfavois, (void)nboun, (void)bconi, (void)bconr;
  const int np = *mpoin, ne = *melem, nf = *mface;
  return write_mesh(name, len, *ndimn, np, ne, nf, 3, [&](OutFile& f) {
    put_vertices(f, np, coord, 3, colpoi);
    if (ne > 0) put_coloured_part(f, ne, nf, intmat, tetvois, coltet, bface, bfaref);
  });
}

int zmfwrtmshdebug(int64_t* ifea, const char* name, const int* ndimn, const int* mpoin,
                   const int* melem, const double* coord, const int* intmat, const int* ipoi1,
                   const int* ipoi2, int len) {
  (void)ifea;
  const int np = *mpoin, ne = *melem, p1 = *ipoi1, p2 = *ipoi2;
  return guarded([&] {
    const WriterName file(name, len);
    say_progress("  %% Output %s Mesh ndimn=%d, mpoin=%d, melem=%d\n", file.c_str(), *ndimn, np,
                 ne);
    return write_sections(file, GetFilVer(np, ne, 0), 3, [&](OutFile& f) {
      put_vertices(f, np, coord, 3, nullptr);
      if (ne > 0) put_edge_shell(f, ne, intmat, p1, p2);
    });
  });
}

int zmfwrtmshnorfa(const char* name, const int* ndimn, const int* mpoin, const int* melem,
                   const int* mface, const double* coord, const int* intmat, const int* /*tetvois*/,
                   const int* bface, const int* /*bfavois*/, const int* bfaref, const int* nboun,
                   const int* bconi, const double* /*bconr*/, const int* nedge, const int* inpoed,
                   const int* ledge, const double* coop1, const double* coop2, const double* coop3,
                   int len) {
  const int np = *mpoin, ne = *melem, nf = *mface;
  return write_mesh(name, len, *ndimn, np, ne, nf, 3, [&](OutFile& f) {
    f.keyword(ZmfVertices, np + 3);
    if (np > 0) put_vertex_lines(f, np, coord);
    for (const double* p : {coop1, coop2, coop3}) f.line(ZmfVertices, p[0], p[1], p[2], 0);
    if (ne > 0) put_elements(f, ZmfTetrahedra, ne, intmat, 4, 4, nullptr, 0);
    if (nf > 0) {
      f.keyword(ZmfTriangles, nf + 1);
      for (int t = 0; t < nf; ++t)
        f.line(ZmfTriangles, bface[4 * t], bface[4 * t + 1], bface[4 * t + 2], bfaref[t]);
      f.line(ZmfTriangles, np + 1, np + 2, np + 3, 10000);
    }
    put_elements(f, ZmfEdges, *nedge > 0 ? *nedge : 0, inpoed, 4, 2, ledge, 1);
    put_corners_and_required(f, *nboun, bconi);
  });
}

int zmfwrtmshpoi(const char* name, int64_t* ifea, const int* ndimn, const int* mpoin,
                 const int* npoi0, const int* melem, const int* mface, const double* coord,
                 const int* lkeep, const int* intmat, const int* /*tetvois*/, const int* bface,
                 const int* /*bfavois*/, const int* bfaref, const int* nboun, const int* bconi,
                 const double* /*bconr*/, int len) {
  const int np = *mpoin, ne = *melem, nf = *mface, np0 = *npoi0;
  return write_mesh(name, len, *ndimn, np, ne, nf, 3, [&](OutFile& f) {
    put_vertices(f, np, coord, 3, nullptr);
    if (ne > 0) put_live_tets(f, ne, intmat, count_live(ne, intmat), nullptr);
    if (nf > 0) put_live_triangles(f, nf, bface, bfaref);
    put_hash_edges(f, ifea);
    put_boundary(f, ZmfCorners, *nboun, bconi, BoundaryKind::kPlainCorner);
    int n = 0;
    for (int ip = np0 + 1; ip <= np; ++ip) n += lkeep[ip - 1] != 0;
    f.keyword(ZmfRequiredVertices, n);
    for (int ip = np0 + 1; ip <= np; ++ip)
      if (lkeep[ip - 1] != 0) f.line(ZmfRequiredVertices, ip);
  });
}

int zmfwrtmshbkg(const char* name, int64_t* ifea, const int* ndimn, const int* mpoin,
                 const int* melem, const int* mface, const double* coord, const int* lpoib,
                 const int* intmat, const int* /*tetvois*/, const int* bface,
                 const int* /*bfavois*/, const int* bfaref, const int* nboun, const int* bconi,
                 const double* bconr, int len) {
  const int np = *mpoin, ne = *melem, nf = *mface;
  return write_mesh(name, len, *ndimn, np, ne, nf, 3, [&](OutFile& f) {
    put_vertices_by_row(f, np, coord, lpoib, bconi, 4);
    if (ne > 0) put_elements(f, ZmfTetrahedra, ne, intmat, 4, 4, nullptr, 0);
    if (nf > 0) put_triangles(f, nf, bface, bfaref);
    put_hash_edges(f, ifea);
    put_row_normals(f, *nboun, bconi, bconr);
  });
}

int zmfwrtmshgeoproj(const char* name, int64_t* ifea, const int* ndimn, const int* mpoin,
                     const int* melem, const int* mface, const double* coord, const int* intmat,
                     const int* /*tetvois*/, const int* bface, const int* /*bfavois*/,
                     const int* bfaref, const int* nboun, const int* bconi, const double* bconr,
                     int len) {
  const int np = *mpoin, ne = *melem, nf = *mface, nb = *nboun > 0 ? *nboun : 0;
  (void)bconr;
  return write_mesh(name, len, *ndimn, np, ne, nf, 3, [&](OutFile& f) {
    // The projected positions the caller keeps after the vertices are written as well, so that
    // the projection vectors below end on vertices of the file.
    put_vertices(f, np + nb, coord, 3, nullptr);
    if (ne > 0) put_live_tets(f, ne, intmat, count_live(ne, intmat), nullptr);
    if (nf > 0) put_live_triangles(f, nf, bface, bfaref);
    put_hash_edges(f, ifea);
    f.keyword(ZmfNormals, nb);
    for (int ib = 1; ib <= nb; ++ib) {
      const double* p = coord + 3 * (np + ib - 1);
      const double* q = coord + 3 * (bconi[6 * (ib - 1)] - 1);
      f.line(ZmfNormals, p[0] - q[0], p[1] - q[1], p[2] - q[2]);
    }
    f.keyword(ZmfNormalAtVertices, nb);
    for (int ib = 1; ib <= nb; ++ib) f.line(ZmfNormalAtVertices, ib, bconi[6 * (ib - 1)]);
  });
}

int zmfwrtmshcad(const char* name, const int* ndimn, const int* mpoin, const int* melem,
                 const int* mface, const double* coord, const int* lpoib, const int* intmat,
                 const int* bface, const int* bfaref, const int* nedge, const int* inpoed,
                 const int* ledge, const int* nboun, const int* bconi, const double* bconr,
                 int len) {
  const int np = *mpoin, ne = *melem, nf = *mface;
  return write_mesh(name, len, *ndimn, np, ne, nf, 3, [&](OutFile& f) {
    put_vertices_by_row(f, np, coord, lpoib, bconi, 5);
    if (ne > 0) put_live_tets(f, ne, intmat, count_live(ne, intmat), nullptr);
    if (nf > 0) put_live_triangles(f, nf, bface, bfaref);
    put_elements(f, ZmfEdges, *nedge > 0 ? *nedge : 0, inpoed, 4, 2, ledge, 1);
    put_row_normals(f, *nboun, bconi, bconr);
  });
}

int zmfwrtmshloc(const char* name, const int* ndimn, const int* mpoin, const int* mpoi0,
                 const int* melem, const int* mface, const double* coord, const int* intmat,
                 const int* tetvois, const int* bface, const int* bfavois, const int* bfaref,
                 int len) {
  return write_located(name, len, ndimn, mpoin, mpoi0, melem, mface, coord, intmat, tetvois,
                       nullptr, bface, bfavois, bfaref);
}

int zmfwrtmshloc2(const char* name, const int* ndimn, const int* mpoin, const int* mpoi0,
                  const int* melem, const int* mface, const double* coord, const int* intmat,
                  const int* tetvois, const int* coltet, const int* bface, const int* bfavois,
                  const int* bfaref, int len) {
  return write_located(name, len, ndimn, mpoin, mpoi0, melem, mface, coord, intmat, tetvois, coltet,
                       bface, bfavois, bfaref);
}

int zmfwrtmshtas(const char* name, const int* ndimn, const int* mpoin, const int* melem,
                 const int* mface, const double* coord, const int* intmat, const int* tetvois,
                 const int* bface, const int* bfavois, const int* bfaref, const int* nboun,
                 const int* bconi, const double* /*bconr*/, int len) {
  const int np = *mpoin > 0 ? *mpoin : 0, ne = *melem, nf = *mface > 0 ? *mface : 0,
            nb = *nboun > 0 ? *nboun : 0;
  return guarded([&] {
    const WriterName file(name, len);
    say_progress(kMeshLine, file.c_str(), *ndimn, *mpoin, ne, *mface);
    // New vertex numbers (0: dropped), the old number of each kept one, written triangles.
    Scratch<int> renum(static_cast<std::size_t>(np) + 1, "tas vertices");
    Scratch<int> old(static_cast<std::size_t>(np) + 1, "tas vertices");
    Scratch<int> written(static_cast<std::size_t>(nf) + 1, "tas faces");
    for (int i = 0; i < np; ++i) renum[i] = 0;
    for (int t = 0; t < nf; ++t) written[t] = 0;
    auto tet = dravik::table<4>(intmat);
    for (int k = 1; k <= ne; ++k)
      if (tet(1, k) > 0)
        for (int j = 1; j <= 4; ++j) renum[tet(j, k) - 1] = 1;
    int nv = 0;
    for (int i = 0; i < np; ++i)
      if (renum[i] != 0) {
        renum[i] = ++nv;
        old[nv - 1] = i + 1;
      }
    return write_sections(file, GetFilVer(np, ne, nf), 3, [&](OutFile& f) {
      f.keyword(ZmfVertices, nv);
      for (int k = 0; k < nv; ++k) {
        const double* x = coord + 3 * (old[k] - 1);
        f.line(ZmfVertices, x[0], x[1], x[2], 0);
      }
      auto nw = [&](int v) { return renum[v - 1]; };
      if (ne >= 1) {
        const int live = count_live(ne, intmat);
        f.keyword(ZmfTetrahedra, live);
        for (int k = 1; k <= ne; ++k)
          if (tet(1, k) > 0)
            f.line(ZmfTetrahedra, nw(tet(1, k)), nw(tet(2, k)), nw(tet(3, k)), nw(tet(4, k)), 0);
        if (bface != nullptr) {
          auto vois = dravik::table<4>(tetvois);
          int n = 0;
          for (int k = 1; k <= ne; ++k)
            if (tet(1, k) > 0)
              for (int j = 1; j <= 4; ++j) n += vois(j, k) < 0;
          f.keyword(ZmfTriangles, n);
          for (int k = 1; k <= ne; ++k) {
            if (tet(1, k) <= 0) continue;
            for (int j = 1; j <= 4; ++j) {
              if (vois(j, k) >= 0) continue;
              const int t = -vois(j, k);
              const int* v = bface + 4 * (t - 1);
              f.line(ZmfTriangles, nw(v[0]), nw(v[1]), nw(v[2]), bfaref[t - 1]);
              written[t - 1] = 1;
            }
          }
        }
      } else if (nf > 0) {
        put_triangles(f, nf, bface, bfaref);
      }
      // Ridges of the written triangles, in new numbers, reference 0.
      auto ridge = [&](int fa, int k) {
        const int g = bfavois[4 * (fa - 1) + k - 1];
        return g == 0 || (g >= fa && g <= nf && bfaref[fa - 1] != bfaref[g - 1]);
      };
      if (bfavois != nullptr) {
        int n = 0;
        for (int fa = 1; fa <= nf; ++fa)
          if (written[fa - 1])
            for (int k = 1; k <= 3; ++k) n += ridge(fa, k);
        if (n > 0) {
          f.keyword(ZmfEdges, n);
          for (int fa = 1; fa <= nf; ++fa) {
            if (!written[fa - 1]) continue;
            const int* v = bface + 4 * (fa - 1);
            for (int k = 1; k <= 3; ++k)
              if (ridge(fa, k))
                f.line(ZmfEdges, nw(v[kEdgeEnds[k - 1][0] - 1]), nw(v[kEdgeEnds[k - 1][1] - 1]), 0);
          }
        }
      }
      // Kept boundary vertices: corners of kind 0, line points (kind 1) as required vertices.
      auto bc = dravik::table<6>(bconi);
      for (const auto& [kwd, kind] :
           {std::pair{ZmfCorners, 0}, std::pair{ZmfRequiredVertices, 1}}) {
        auto kept = [&](int ib) {
          const int v = bc(1, ib);
          return bc(4, ib) == kind && v >= 1 && v <= np && renum[v - 1] > 0;
        };
        int n = 0;
        for (int ib = 1; ib <= nb; ++ib) n += kept(ib);
        if (n == 0) continue;
        f.keyword(kwd, n);
        for (int ib = 1; ib <= nb; ++ib)
          if (kept(ib)) f.line(kwd, renum[bc(1, ib) - 1]);
      }
    });
  });
}

}  // extern "C"

extern "C" int cad_writecadinmesh(int64_t MshIdx, DravikMesh* msh) {
  if (msh == nullptr || msh->cadmod == nullptr || msh->cadnbytes <= 0 || msh->cadstream == nullptr)
    return 0;
  std::printf(" cadbytes %d bytes %p \n", msh->cadnbytes, static_cast<void*>(msh->cadstream));
  std::fflush(stdout);
  return ZmfWriteByteFlow(MshIdx, msh->cadstream, msh->cadnbytes) ? 1 : -1;
}
