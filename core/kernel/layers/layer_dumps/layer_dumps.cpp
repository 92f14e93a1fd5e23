#include "core/kernel/layers/layer_dumps/layer_dumps.h"

#include <cmath>
#include <cstdint>

#include "core/dumps/dump_frame.h"
#include "core/foundation/exit.h"
#include "core/io/writer_frame.h"
#include "core/kernel/layers/normal_links/normal_links.h"
#include "trellio/trellio.h"

namespace {

using namespace dravik::detail;

// Integers of a layer-point record and of a normal record of the body writers.
constexpr int kInfo = 9, kCob = 6;

constexpr const char* kNameLine = "   %% Output %s  \n";

// The reference an edge code or a point kind is drawn with; anything outside the table ends
// the run (code 4) after its message. The file being written is dropped on the way out.
int drawn(int code, bool edge, bool wide = false) {
  switch (code) {
    case 0:
      return 0;
    case 2:
      return 4;
    case 3:
      return 6;
    case 4:
      return 2;
    case 5:
      return 1;
  }
  if (!edge)
    say("  ## ERROR: ZMFWRTBLNOR2: UNKNOWN REFERENCES FOR BL-VERTEX %d \n", code);
  else if (wide)
    say("  ## ERROR: ZMFWRTBLNOR2: UNKNOWN REFERENCES FOR EDGE %lld \n",
        static_cast<long long>(code));
  else
    say("  ## ERROR: ZMFWRTBLNOR2: UNKNOWN REFERENCES FOR EDGE %d \n", code);
  dravik::raise_exit(DRAVIK_EXIT_ERROR);
}

// The layer points of blinfo(9, nplay): vertex, kind and normals (entry 3 their number).
struct Layer {
  int nplay;
  const int* info;
  int vertex(int k) const { return info[kInfo * (k - 1)]; }
  int kind(int k) const { return info[kInfo * (k - 1) + 1]; }
  int count(int k) const { return info[kInfo * (k - 1) + 2]; }
  int normal(int k, int j) const { return info[kInfo * (k - 1) + 2 + j]; }
  int total() const {
    int n = 0;
    for (int k = 1; k <= nplay; ++k) n += count(k);
    return n;
  }
  int active() const {
    int n = 0;
    for (int k = 1; k <= nplay; ++k)
      for (int j = 1; j <= count(k); ++j) n += normal(k, j) >= 1;
    return n;
  }
  // each(k, j, n) for every active normal n, j its rank at point k.
  template <class Each>
  void for_active(Each&& each) const {
    for (int k = 1; k <= nplay; ++k)
      for (int j = 1; j <= count(k); ++j)
        if (normal(k, j) >= 1) each(k, j, normal(k, j));
  }
};

void stats_line(const char* who, const Layer& l) {
  say("   %s: points in layer %d, normals %d Active %d\n", who, l.nplay, l.total(), l.active());
}

void legend() {
  say("                yellow : free to change \n");
  say("                red    : closed ridges or complex corner \n");
  say("                green  : open-ridges => multi-normal advised or possible \n");
  say("                blue   : potentially open BL \n");
  say("                purple : attached to a surface (may be symmetry plane) \n");
  say("                grey   : multi-nomal \n");
  say("  \n");
}

// The mesh vertices with reference ref(i), then the extruded point of every active normal.
template <class Ref>
void put_layer_vertices(OutFile& f, int np, const double* coord, const Layer& l, bool extruded,
                        const double* blsiz, const double* blnor, Ref&& ref) {
  f.keyword(ZmfVertices, np + (extruded ? l.active() : 0));
  for (int i = 1; i <= np; ++i) {
    const double* x = coord + 3 * (i - 1);
    f.line(ZmfVertices, x[0], x[1], x[2], ref(i));
  }
  if (!extruded) return;
  l.for_active([&](int k, int, int n) {
    const double* x = coord + 3 * (l.vertex(k) - 1);
    const double* d = blnor + 3 * (n - 1);
    const double s = blsiz[n - 1];
    f.line(ZmfVertices, x[0] + s * d[0], x[1] + s * d[1], x[2] + s * d[2], 0);
  });
}

// The coded edges of ledge(1:nedge) over inpoed(2, nedge); code 0 is not drawn.
int coded_count(int ne, const int* ledge) {
  int n = 0;
  for (int e = 0; e < ne; ++e) n += ledge[e] != 0;
  return n;
}

void put_coded_edges(OutFile& f, int ne, const int* inpoed, const int* ledge, bool wide = false) {
  for (int e = 0; e < ne; ++e)
    if (ledge[e] != 0)
      f.line(ZmfEdges, inpoed[2 * e], inpoed[2 * e + 1], drawn(ledge[e], true, wide));
}

// The faces of the layered surfaces (blref(s) = 1; all when blref is not given), with the
// reference ref(f).
template <class Ref>
void put_layer_faces(OutFile& f, int nf, const int* bface, const int* lfasu, const int* blref,
                     Ref&& ref) {
  auto kept = [&](int t) { return blref == nullptr || blref[lfasu[t] - 1] == 1; };
  int n = 0;
  for (int t = 0; t < nf; ++t) n += kept(t);
  f.keyword(ZmfTriangles, n);
  for (int t = 0; t < nf; ++t)
    if (kept(t)) put_row(f, ZmfTriangles, bface + 4 * t, 3, false, ref(t + 1));
}

// The collapsed prisms of blpris(6, mpris): kind 4 tetrahedron, 5 pyramid, 6 prism, 0 none.
int prism_kind(const int* p) {
  if (p[4] == 0) return p[5] == 0 ? 4 : 0;
  return p[5] == 0 ? 5 : 6;
}

template <class Ref>
void put_prisms(OutFile& f, int mpris, const int* blpris, Ref&& ref, int ntet_before = 0,
                const int* intmat = nullptr, int melem = 0) {
  int n[7] = {};
  for (int p = 0; p < mpris; ++p) ++n[prism_kind(blpris + 6 * p)];
  f.keyword(ZmfTetrahedra, ntet_before + n[4]);
  for (int e = 0; e < melem; ++e)
    if (intmat[4 * e] > 0) put_row(f, ZmfTetrahedra, intmat + 4 * e, 4, false, 0);
  static constexpr int kKwd[7] = {0, 0, 0, 0, ZmfTetrahedra, ZmfPyramids, ZmfPrisms};
  for (int kind = 4; kind <= 6; ++kind) {
    if (kind > 4) f.keyword(kKwd[kind], n[kind]);
    for (int p = 0; p < mpris; ++p)
      if (prism_kind(blpris + 6 * p) == kind)
        put_row(f, kKwd[kind], blpris + 6 * p, kind, false, ref(p + 1, kind));
  }
}

int pris_ref(int, int kind) { return kind - 4; }

// The sides of a prism in the order of its neighbour record, as local vertices.
constexpr int kPrismSides[5][4] = {
    {0, 1, 2, -1}, {3, 4, 5, -1}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}};

// The sides of the full prisms of blpris(6, mpris) with no neighbour prism in blvois(5, mpris).
void put_open_sides(OutFile& f, int mpris, const int* blpris, const int* blvois, const int* lfasu) {
  auto open = [&](int p, int s) {
    return prism_kind(blpris + 6 * p) == 6 && blvois[5 * p + s] <= 0;
  };
  for (int quad = 0; quad <= 1; ++quad) {
    const int kwd = quad ? ZmfQuadrilaterals : ZmfTriangles;
    const int first = quad ? 2 : 0, last = quad ? 4 : 1;
    int n = 0;
    for (int p = 0; p < mpris; ++p)
      for (int s = first; s <= last; ++s) n += open(p, s);
    f.keyword(kwd, n);
    for (int p = 0; p < mpris; ++p)
      for (int s = first; s <= last; ++s) {
        if (!open(p, s)) continue;
        const int v = blvois[5 * p + s];
        int row[4];
        for (int k = 0; k < 3 + quad; ++k) row[k] = blpris[6 * p + kPrismSides[s][k]];
        put_row(f, kwd, row, 3 + quad, false, v < 0 ? lfasu[-v - 1] : 1000 + quad);
      }
  }
}

int write_prisms(const WriterName& file, const int* mpoin, const int* mpris, const double* coord,
                 const int* blpris, const int* col, bool announce, const int* blvois = nullptr,
                 const int* lfasu = nullptr) {
  const int np = count_of(*mpoin), mp = count_of(*mpris);
  return dump(
      file, GetFilVer(np, mp, 0), 3, [&](const char*) {},
      [&](OutFile& f) {
        if (announce) say(kNameLine, file.c_str());
        put_vertices(f, np, coord, 3, nullptr);
        if (col == nullptr)
          put_prisms(f, mp, blpris, pris_ref);
        else
          put_prisms(f, mp, blpris, [&](int p, int) { return col[p - 1]; });
        if (blvois != nullptr) put_open_sides(f, mp, blpris, blvois, lfasu);
      });
}

// The normals of the body writers with NormalAtVertices (normal, vertex of its point), for
// the layer points `only` (0: all).
template <class Vector>
void put_body_normals(OutFile& f, int mlnor, const Layer& l, int only, Vector&& vec) {
  f.keyword(ZmfNormals, mlnor);
  for (int n = 1; n <= mlnor; ++n) {
    double v[3];
    vec(n, v);
    f.line(ZmfNormals, v[0], v[1], v[2]);
  }
  int n = 0;
  l.for_active([&](int k, int, int) { n += only == 0 || k == only; });
  f.keyword(ZmfNormalAtVertices, n);
  l.for_active([&](int k, int, int nor) {
    if (only == 0 || k == only) f.line(ZmfNormalAtVertices, nor, l.vertex(k));
  });
}

// The normal writers of a layer: vertices coloured by the kind of their layer point, the
// extruded points (extruded), the tetrahedra (when intmat is given), the faces of the layered
// surfaces, the coded edges and, with the extruded points, the normals as edges.
int write_layer_normals(const char* name, int len, const char* who, bool with_legend, bool extruded,
                        const int* /*ndimn*/, const int* mpoin, const int* mface, const int* melem,
                        const double* coord, const int* /*lpoib*/, const int* bface,
                        const int* lfasu, const int* lfasu2, const int* blref, const int* intmat,
                        const int* nplay, const int* blinfo, const double* blsiz,
                        const double* blnor, const int* /*blcob*/, const int* blprv,
                        const int* nedge, const int* inpoed, const int* ledge) {
  const int np = count_of(*mpoin), nf = count_of(*mface), nl = count_of(*nedge);
  const int ne = melem != nullptr ? count_of(*melem) : 0;
  const Layer l{count_of(*nplay), blinfo};
  const WriterName file(name, len);
  return dump(
      file, GetFilVer(np + (extruded ? l.active() : 0), ne, nf), 3, [](const char*) {},
      [&](OutFile& f) {
        say(kNameLine, file.c_str());
        stats_line(who, l);
        if (with_legend) legend();
        put_layer_vertices(f, np, coord, l, extruded, blsiz, blnor, [&](int i) {
          const int k = std::abs(blprv[i - 1]);
          return k == 0 ? 0 : l.kind(k);
        });
        if (intmat != nullptr) put_elements(f, ZmfTetrahedra, ne, intmat, 4, 4, nullptr, 0);
        put_layer_faces(f, nf, bface, lfasu, blref,
                        [&](int t) { return lfasu2 != nullptr ? lfasu2[t - 1] : lfasu[t - 1]; });
        f.keyword(ZmfEdges, coded_count(nl, ledge) + (extruded ? l.active() : 0));
        put_coded_edges(f, nl, inpoed, ledge);
        if (!extruded) return;
        int m = np;
        l.for_active([&](int k, int j, int) {
          f.line(ZmfEdges, l.vertex(k), ++m, j == 1 ? drawn(l.kind(k), false) : 20);
        });
      });
}

// The body writers: variant 0 scaled normals (zero for a normal whose column has no base),
// 1 scaled normals and the normals of layer point iv only, 2 normals rebuilt from their
// columns and the added vertices as corners.
int write_body_normals(const char* name, int len, int variant, const int* /*ndimn*/,
                       const int* mpoin, const int* mpoi0, const int* mface, const double* coord,
                       const int* colpoi, const int* bface, const int* lfasu, const int* nplay,
                       const int* blinfo, const int* mlnor, const double* blsiz,
                       const double* blfac, const double* blnor, const int* blcob, const int* nedge,
                       const int* inpoed, const int* ledge, int iv) {
  const int np = count_of(*mpoin), nf = count_of(*mface), nl = count_of(*nedge),
            nn = count_of(*mlnor);
  const Layer l{count_of(*nplay), blinfo};
  const WriterName file(name, len);
  return dump(
      file, GetFilVer(np, 0, nf), 3, [](const char*) {},
      [&](OutFile& f) {
        say(variant == 0 ? "  %% Output %s  \n" : kNameLine, file.c_str());
        put_vertices(f, np, coord, 3, colpoi);
        put_elements(f, ZmfTriangles, nf, bface, 4, 3, lfasu, 1);
        put_body_normals(f, nn, l, variant == 1 ? iv : 0, [&](int n, double* v) {
          if (variant == 2) {
            const int ncob = kCob;
            int ido = 0, iup = 0;
            normalvertex(&ncob, mlnor, blcob, &n, &ido, &iup);
            const bool ok = ido >= 1 && ido <= np && iup >= 1 && iup <= np;
            if (!ok) say(" *** internal tofix :  normal invalid %d %d \n", ido, iup);
            for (int i = 0; i < 3; ++i)
              v[i] = ok ? coord[3 * (iup - 1) + i] - coord[3 * (ido - 1) + i] : 0.0;
            say(" size %lg bdy %lld \n", std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]),
                static_cast<long long>(ido));
            return;
          }
          const bool none = variant == 0 && blcob[kCob * (n - 1) + 5] == 0;
          const double s = blsiz[n - 1] * blfac[n - 1];
          for (int i = 0; i < 3; ++i) v[i] = none ? 0.0 : blnor[3 * (n - 1) + i] * s;
        });
        if (variant == 0) {
          int n = 0;
          for (int e = 0; e < nl; ++e) n += ledge[e] > 0;
          f.keyword(ZmfEdges, n);
          for (int e = 0; e < nl; ++e)
            if (ledge[e] > 0) f.line(ZmfEdges, inpoed[2 * e], inpoed[2 * e + 1], ledge[e]);
        } else {
          f.keyword(ZmfEdges, coded_count(nl, ledge));
          put_coded_edges(f, nl, inpoed, ledge, variant == 2);
        }
        if (variant == 2) {
          const int np0 = *mpoi0;
          f.keyword(ZmfCorners, np > np0 ? np - np0 : 0);
          for (int j = np0 + 1; j <= np; ++j) f.line(ZmfCorners, j);
        }
      });
}

// A layer mesh as the layer dumps write it: vertices, boundary triangles (references lfasu, or
// 1), tetrahedra, then what `extra` adds (it is given the vertex count).
template <class Extra>
int write_layer_mesh(const char* name, int len, const int* ndimn, const int* mpoin,
                     const int* melem, const int* mface, const double* coord, const int* intmat,
                     const int* bface, const int* lfasu, Extra&& extra) {
  const int np = count_of(*mpoin), ne = count_of(*melem), nf = count_of(*mface);
  return dump(
      name, len, GetFilVer(np, ne, nf), 3,
      [&](const char* file) {
        say("   %% Output %s Mesh ndimn=%d, mpoin=%d, melem=%d, mface=%d  \n", file, *ndimn, *mpoin,
            *melem, *mface);
      },
      [&](OutFile& f) {
        put_vertices(f, np, coord, 3, nullptr);
        put_elements(f, ZmfTriangles, nf, bface, 4, 3, lfasu, 1);
        put_elements(f, ZmfTetrahedra, ne, intmat, 4, 4, nullptr, 0);
        extra(f, np);
      });
}

}  // namespace

extern "C" {

int zmfwrtmshbl(const char* name, const int* ndimn, const int* mpoin, const int* melem,
                const int* mface, const double* coord, const int* intmat, const int* bface,
                const int* ledge, int len) {
  return zmfwrtmshbl2(name, ndimn, mpoin, melem, mface, coord, intmat, bface, nullptr, ledge, len);
}

int zmfwrtmshbl2(const char* name, const int* ndimn, const int* mpoin, const int* melem,
                 const int* mface, const double* coord, const int* intmat, const int* bface,
                 const int* lfasu, const int* ledge, int len) {
  return write_layer_mesh(name, len, ndimn, mpoin, melem, mface, coord, intmat, bface, lfasu,
                          [&](OutFile& f, int np) {
                            int n = 0;
                            for (int i = 0; i < np; ++i) n += ledge[i] != 0;
                            f.keyword(ZmfCorners, n);
                            for (int i = 0; i < np; ++i)
                              if (ledge[i] != 0) f.line(ZmfCorners, i + 1);
                          });
}

int zmfwrtmshblpbc(const char* name, const int* ndimn, const int* mpoin, const int* melem,
                   const int* mface, const double* coord, const int* intmat, const int* bface,
                   const int* lfasu, const int* nplay, const int* blinfo, int len) {
  const Layer l{count_of(*nplay), blinfo};
  return write_layer_mesh(name, len, ndimn, mpoin, melem, mface, coord, intmat, bface, lfasu,
                          [&](OutFile& f, int) {
                            for (const auto& [kwd, kind] :
                                 {std::pair{ZmfCorners, 2}, std::pair{ZmfRequiredVertices, 1}}) {
                              int n = 0;
                              for (int k = 1; k <= l.nplay; ++k) n += l.kind(k) == kind;
                              f.keyword(kwd, n);
                              for (int k = 1; k <= l.nplay; ++k)
                                if (l.kind(k) == kind) f.line(kwd, l.vertex(k));
                            }
                          });
}

int zmfwrtblpoint(const char* name, const int* /*ndimn*/, const int* mpoin, const int* mface,
                  const double* coord, const int* /*lpoib*/, const int* bface,
                  const double* /*gra*/, const int* nplay, const int* blinfo, const int* blnxt,
                  const int* blprv, const double* blnor, const double* blsiz, int len) {
  const int np = count_of(*mpoin), nf = count_of(*mface), npl = count_of(*nplay);
  // Here a record reads: vertex, m, then m pairs (normal, first node of its path).
  auto rec = [&](int k) { return blinfo + kInfo * (k - 1); };
  auto pair = [&](int k, int j, int e) { return rec(k)[2 + 2 * (j - 1) + e]; };
  int nact = 0, npath = 0, nreq = 0;
  for (int k = 1; k <= npl; ++k)
    for (int j = 1; j <= rec(k)[1]; ++j) {
      nact += pair(k, j, 0) >= 1;
      npath += pair(k, j, 1) >= 1;
    }
  for (int i = 0; i < np; ++i) nreq += blprv[i] > 0;
  return dump(
      name, len, GetFilVer(np + nact, 0, nf), 3, [](const char*) {},
      [&](OutFile& f) {
        f.keyword(ZmfVertices, np + nact);
        for (int i = 0; i < np; ++i)
          f.line(ZmfVertices, coord[3 * i], coord[3 * i + 1], coord[3 * i + 2], 0);
        for (int k = 1; k <= npl; ++k)
          for (int j = 1; j <= rec(k)[1]; ++j) {
            const int n = pair(k, j, 0);
            if (n < 1) continue;
            const double* x = coord + 3 * (rec(k)[0] - 1);
            const double* d = blnor + 3 * (n - 1);
            const double s = blsiz[n - 1];
            f.line(ZmfVertices, x[0] + s * d[0], x[1] + s * d[1], x[2] + s * d[2], 0);
          }
        f.keyword(ZmfTriangles, nf);
        for (int t = 0; t < nf; ++t) put_row(f, ZmfTriangles, bface + 4 * t, 3, false, 1);
        f.keyword(ZmfEdges, npath);
        for (int k = 1; k <= npl; ++k)
          for (int j = 1; j <= rec(k)[1]; ++j) {
            int p = pair(k, j, 1);
            if (p < 1) continue;
            while (blnxt[p - 1] > 0) p = blnxt[p - 1];
            f.line(ZmfEdges, rec(k)[0], p, 0);
          }
        f.keyword(ZmfRequiredVertices, nreq);
        for (int i = 0; i < np; ++i)
          if (blprv[i] > 0) f.line(ZmfRequiredVertices, i + 1);
      });
}

int zmfwrtblnor(const char* name, const int* /*ndimn*/, const int* mpoin, const int* mface,
                const double* coord, const int* /*lpoib*/, const int* bface, const int* lfasu,
                const int* nplay, const int* blinfo, const double* blsiz, const double* blnor,
                const int* blcob, int len) {
  const int np = count_of(*mpoin), nf = count_of(*mface);
  const Layer l{count_of(*nplay), blinfo};
  const WriterName file(name, len);
  return guarded([&] {
    OutFile f(open_quietly(file, GetFilVer(np + l.active(), 0, nf), 3));
    say(kNameLine, file.c_str());
    stats_line("zmfwrtblnor", l);
    if (!f.is_open()) {
      cannot_create();
      return static_cast<int>(DRAVIK_WRITE_NOT_CREATED);
    }
    put_layer_vertices(f, np, coord, l, true, blsiz, blnor, [](int) { return 0; });
    put_elements(f, ZmfTriangles, nf, bface, 4, 3, lfasu, 1);
    f.keyword(ZmfEdges, l.active());
    int m = np;
    l.for_active([&](int k, int, int n) {
      const int kind = l.kind(k);
      const int ref = blcob[n - 1] != 0 ? blcob[n - 1] : kind == 1 ? 2 : kind == 2 ? 1 : 0;
      f.line(ZmfEdges, l.vertex(k), ++m, ref);
    });
    return f.finish();
  });
}

int zmfwrtblnor2(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                 const double* coord, const int* lpoib, const int* bface, const int* lfasu,
                 const int* blref, const int* nplay, const int* blinfo, const int* /*mlnor*/,
                 const double* blsiz, const double* blnor, const int* blcob, const int* blprv,
                 const int* nedge, const int* inpoed, const int* ledge, int len) {
  return write_layer_normals(name, len, "zmfwrtblnor2", true, false, ndimn, mpoin, mface, nullptr,
                             coord, lpoib, bface, lfasu, nullptr, blref, nullptr, nplay, blinfo,
                             blsiz, blnor, blcob, blprv, nedge, inpoed, ledge);
}

int zmfwrtblnor21(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                  const double* coord, const int* lpoib, const int* bface, const int* lfasu,
                  const int* blref, const int* nplay, const int* blinfo, const double* blsiz,
                  const double* blnor, const int* blcob, const int* blprv, const int* nedge,
                  const int* inpoed, const int* ledge, int len) {
  return write_layer_normals(name, len, "zmfwrtblnor21", false, false, ndimn, mpoin, mface, nullptr,
                             coord, lpoib, bface, lfasu, nullptr, blref, nullptr, nplay, blinfo,
                             blsiz, blnor, blcob, blprv, nedge, inpoed, ledge);
}

int zmfwrtblnor2vol(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                    const int* melem, const double* coord, const int* lpoib, const int* bface,
                    const int* lfasu, const int* blref, const int* intmat, const int* nplay,
                    const int* blinfo, const double* blsiz, const double* blnor, const int* blcob,
                    const int* blprv, const int* nedge, const int* inpoed, const int* ledge,
                    int len) {
  return write_layer_normals(name, len, "zmfwrtblnor2vol", true, true, ndimn, mpoin, mface, melem,
                             coord, lpoib, bface, lfasu, nullptr, blref, intmat, nplay, blinfo,
                             blsiz, blnor, blcob, blprv, nedge, inpoed, ledge);
}

int zmfwrtblnor3(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                 const double* coord, const int* lpoib, const int* bface, const int* lfasu,
                 const int* lfasu2, const int* blref, const int* nplay, const int* blinfo,
                 const double* blsiz, const double* blnor, const int* g, const int* blprv,
                 const int* nedge, const int* inpoed, const int* ledge, int len) {
  return write_layer_normals(name, len, "zmfwrtblnor3", false, true, ndimn, mpoin, mface, nullptr,
                             coord, lpoib, bface, lfasu, lfasu2, blref, nullptr, nplay, blinfo,
                             blsiz, blnor, g, blprv, nedge, inpoed, ledge);
}

int zmfwrtblnorbody(const char* name, const int* /*ndimn*/, const int* mpoin, const int* mface,
                    const double* coord, const int* colpoi, const int* bface, const int* nplay,
                    const int* blinfo, const int* mlnor, const double* /*blsiz*/,
                    const double* /*blfac*/, const double* blnor, const int* blcob,
                    const int* nedge, const int* inpoed, const int* ledge, int len) {
  const int np = count_of(*mpoin), nf = count_of(*mface), ne = count_of(*nedge);
  const Layer l{count_of(*nplay), blinfo};
  // The column of the first normal of point k: its two end vertices, or none.
  auto first = [&](int k) { return l.count(k) >= 1 && l.normal(k, 1) >= 1 ? l.normal(k, 1) : 0; };
  auto cob = [&](int n, int e) { return blcob[kCob * (n - 1) + e - 1]; };
  const WriterName file(name, len);
  return dump(
      file, GetFilVer(np, 0, nf), 3, [](const char*) {},
      [&](OutFile& f) {
        say(kNameLine, file.c_str());
        put_vertices(f, np, coord, 3, colpoi);
        put_elements(f, ZmfTriangles, nf, bface, 4, 3, nullptr, 0);
        put_body_normals(f, count_of(*mlnor), l, 0, [&](int n, double* v) {
          for (int i = 0; i < 3; ++i) v[i] = blnor[3 * (n - 1) + i];
        });
        f.keyword(ZmfEdges, coded_count(ne, ledge) + l.nplay);
        put_coded_edges(f, ne, inpoed, ledge);
        for (int k = 1; k <= l.nplay; ++k) {
          const int n = first(k);
          if (n > 0)
            f.line(ZmfEdges, cob(n, 3), cob(n, 6), 0);
          else
            f.line(ZmfEdges, 1, 1, 0);
        }
        f.keyword(ZmfCorners, l.nplay);
        for (int k = 1; k <= l.nplay; ++k) f.line(ZmfCorners, first(k) > 0 ? cob(first(k), 3) : 1);
      });
}

int zmfwrtblnorbodyfull(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                        const double* coord, const int* colpoi, const int* bface, const int* lfasu,
                        const int* nplay, const int* blinfo, const int* mlnor, const double* blsiz,
                        const double* blfac, const double* blnor, const int* blcob,
                        const int* nedge, const int* inpoed, const int* ledge, int len) {
  return write_body_normals(name, len, 0, ndimn, mpoin, nullptr, mface, coord, colpoi, bface, lfasu,
                            nplay, blinfo, mlnor, blsiz, blfac, blnor, blcob, nedge, inpoed, ledge,
                            -1);
}

int zmfwrtblnorbodyfulliv(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                          const double* coord, const int* colpoi, const int* bface,
                          const int* lfasu, const int* nplay, const int* blinfo, const int* mlnor,
                          const double* blsiz, const double* blfac, const double* blnor,
                          const int* blcob, const int* nedge, const int* inpoed, const int* ledge,
                          const int* iv, int len) {
  return write_body_normals(name, len, 1, ndimn, mpoin, nullptr, mface, coord, colpoi, bface, lfasu,
                            nplay, blinfo, mlnor, blsiz, blfac, blnor, blcob, nedge, inpoed, ledge,
                            *iv);
}

int zmfwrtblnorbodyfull2(const char* name, const int* ndimn, const int* mpoin, const int* mpoi0,
                         const int* mface, const double* coord, const int* colpoi, const int* bface,
                         const int* lfasu, const int* nplay, const int* blinfo, const int* mlnor,
                         const double* blsiz, const double* blfac, const double* blnor,
                         const int* blcob, const int* nedge, const int* inpoed, const int* ledge,
                         int len) {
  return write_body_normals(name, len, 2, ndimn, mpoin, mpoi0, mface, coord, colpoi, bface, lfasu,
                            nplay, blinfo, mlnor, blsiz, blfac, blnor, blcob, nedge, inpoed, ledge,
                            -1);
}

int zmfwrtblpris(const char* name, const int* mpoin, const int* mpris, const double* coord,
                 const int* blpris, int len) {
  return write_prisms(WriterName(name, len), mpoin, mpris, coord, blpris, nullptr, true);
}

int zmfwrtblprisite(const char* name, const int* ipos, const int* mpoin, const int* mpris,
                    const double* coord, const int* blpris, int len) {
  WriterName file(name, len);
  if (*ipos >= 0 && *ipos < 100) {
    file.append(".");
    file.append_number(*ipos);
    file.append(".meshb");
  }
  return write_prisms(file, mpoin, mpris, coord, blpris, nullptr, true);
}

int zmfwrtblpriscol(const char* name, const int* mpoin, const int* mpris, const double* coord,
                    const int* blpris, const int* col, int len) {
  return write_prisms(WriterName(name, len), mpoin, mpris, coord, blpris, col, false);
}

int zmfwrtblpriscol2(const char* name, const int* mpoin, const int* mpris, const double* coord,
                     const int* blpris, const int* blvois, const int* col, const int* lfasu,
                     int len) {
  return write_prisms(WriterName(name, len), mpoin, mpris, coord, blpris, col, false, blvois,
                      lfasu);
}

int zmfwrtblmesh(const char* name, const int* mpoin, const int* mpris, const int* melem,
                 const int* mface, const double* coord, const int* blpris, const int* intmat,
                 const int* bface, const int* lfasu, const int* colfa, int len) {
  const int np = count_of(*mpoin), mp = count_of(*mpris), ne = count_of(*melem),
            nf = count_of(*mface);
  auto kept = [&](int t) { return (colfa[t] == 0 || colfa[t] == 1) && bface[4 * t] > 0; };
  int ntri = 0, nlive = 0;
  for (int t = 0; t < nf; ++t) ntri += kept(t);
  for (int e = 0; e < ne; ++e) nlive += intmat[4 * e] > 0;
  const WriterName file(name, len);
  return dump(
      file, GetFilVer(np, ne + mp, ntri), 3, [](const char*) {},
      [&](OutFile& f) {
        say(kNameLine, file.c_str());
        put_vertices(f, np, coord, 3, nullptr);
        f.keyword(ZmfTriangles, ntri);
        for (int t = 0; t < nf; ++t)
          if (kept(t)) put_row(f, ZmfTriangles, bface + 4 * t, 3, false, lfasu[t]);
        put_prisms(f, mp, blpris, pris_ref, nlive, intmat, ne);
      });
}

int zmfwrtblprisfa(const char* name, const int* mpoin, const int* mpris, const int* mface,
                   const double* coord, const int* blpris, const int* bface, const int* lfasu,
                   const int* nsurf, const int* blref, const int* /*ledge*/, int len) {
  const int np = count_of(*mpoin), mp = count_of(*mpris), nf = count_of(*mface);
  auto bare = [&](int t) { return bface[4 * t] > 0 && blref[lfasu[t] - 1] != 1; };
  auto top = [&](int p) { return prism_kind(blpris + 6 * p) == 6; };
  // New numbers in order of first use: the faces of the bare surfaces, then the prism tops.
  Scratch<int> renum(static_cast<std::size_t>(np) + 1, "prisfa vertices");
  Scratch<int> old(static_cast<std::size_t>(np) + 1, "prisfa vertices");
  for (int i = 0; i < np; ++i) renum[i] = 0;
  int nv = 0, ntri = 0;
  auto use = [&](int v) {
    if (renum[v - 1] == 0) {
      renum[v - 1] = ++nv;
      old[nv - 1] = v;
    }
  };
  for (int t = 0; t < nf; ++t)
    if (bare(t)) {
      ++ntri;
      for (int j = 0; j < 3; ++j) use(bface[4 * t + j]);
    }
  for (int p = 0; p < mp; ++p)
    if (top(p)) {
      ++ntri;
      for (int j = 3; j < 6; ++j) use(blpris[6 * p + j]);
    }
  return dump(
      name, len, GetFilVer(nv, 0, ntri), 3, [](const char*) {},
      [&](OutFile& f) {
        say(" NbrFac %d \n", ntri);
        f.keyword(ZmfVertices, nv);
        for (int k = 0; k < nv; ++k) {
          const double* x = coord + 3 * (old[k] - 1);
          f.line(ZmfVertices, x[0], x[1], x[2], old[k]);
        }
        f.keyword(ZmfTriangles, ntri);
        for (int t = 0; t < nf; ++t)
          if (bare(t)) {
            const int* v = bface + 4 * t;
            f.line(ZmfTriangles, renum[v[0] - 1], renum[v[1] - 1], renum[v[2] - 1], lfasu[t]);
          }
        for (int p = 0; p < mp; ++p)
          if (top(p)) {
            const int* v = blpris + 6 * p + 3;
            f.line(ZmfTriangles, renum[v[0] - 1], renum[v[1] - 1], renum[v[2] - 1], *nsurf + 1);
          }
      });
}

int zmfwrtbltet(const char* name, const int* /*ndimn*/, const int* mpoin, const int* mface,
                const double* coord, const int* melem, const int* intmat, const int* coltet,
                const int* bface, const int* nplay, const int* blinfo, const int* mlnor,
                const double* /*blsiz*/, const double* /*blfac*/, const double* /*blnor*/,
                const int* blcob, const int* nedge, const int* inpoed, const int* ledge, int len) {
  const int np = count_of(*mpoin), nf = count_of(*mface), ne = count_of(*melem),
            nn = count_of(*mlnor), nl = count_of(*nedge);
  const Layer l{count_of(*nplay), blinfo};
  const WriterName file(name, len);
  return guarded([&] {
    OutFile f(file, GetFilVer(np, 0, nf), 3);
    if (!f.is_open()) return static_cast<int>(DRAVIK_WRITE_NOT_CREATED);
    say("   %% Output %s  \n", file.c_str());
    put_vertices(f, np, coord, 3, nullptr);
    f.keyword(ZmfTriangles, nf);
    for (int t = 0; t < nf; ++t) put_row(f, ZmfTriangles, bface + 4 * t, 3, false, 1);
    f.keyword(ZmfNormals, nn);
    const int ncob = kCob;
    for (int n = 1; n <= nn; ++n) {
      int ido = 0, iup = 0;
      normalvertex(&ncob, mlnor, blcob, &n, &ido, &iup);
      const double* a = coord + 3 * (ido - 1);
      const double* b = coord + 3 * (iup - 1);
      f.line(ZmfNormals, b[0] - a[0], b[1] - a[1], b[2] - a[2]);
    }
    f.keyword(ZmfNormalAtVertices, l.total());
    for (int k = 1; k <= l.nplay; ++k)
      // Here entry 1 of a record is a normal and entries 4.. the vertices it stands at.
      for (int j = 1; j <= l.count(k); ++j)
        f.line(ZmfNormalAtVertices, l.normal(k, j), l.vertex(k));
    f.keyword(ZmfEdges, coded_count(nl, ledge));
    for (int e = 0; e < nl; ++e) {
      if (ledge[e] == 0) continue;
      const int ref = ledge[e] >= 2 && ledge[e] <= 5 ? drawn(ledge[e], true) : -1;
      if (ref < 0) {
        say("  ## ERROR: ZMFWRTBLNOR2: UNKNOWN REFERENCES FOR EDGE %d \n ", ledge[e]);
        dravik::raise_exit(DRAVIK_EXIT_ERROR);
      }
      f.line(ZmfEdges, inpoed[2 * e], inpoed[2 * e + 1], ref);
    }
    auto kept = [&](int e) { return intmat[4 * e] > 0 && coltet[e] != 0; };
    int nt = 0;
    for (int e = 0; e < ne; ++e) nt += kept(e);
    say(" ntet %d \n", nt);
    f.keyword(ZmfTetrahedra, nt);
    for (int e = 0; e < ne; ++e)
      if (kept(e)) put_row(f, ZmfTetrahedra, intmat + 4 * e, 4, false, coltet[e]);
    return f.finish();
  });
}

int zmfwrtblcoo(const char* name, const int* /*ndimn*/, const int* mpoin, const int* mface,
                const int* nfabo, const double* coord, const int* /*lpoib*/, const int* bface,
                const int* lfasu, const int* bfabo, const int* nplay, const int* blinfo,
                const double* blcoo, const int* nedgbl, const int* inpoed, const int* ledge,
                const double* fqual, int len) {
  const int np = count_of(*mpoin), nf = count_of(*mface), nfb = count_of(*nfabo),
            npl = count_of(*nplay), ne = count_of(*nedgbl);
  WriterName mesh(name, len), sol(name, len), surf(name, len);
  mesh.append(".meshb");
  sol.append(".solb");
  surf.append(".surf.meshb");
  int rc = dump(
      mesh, GetFilVer(np + npl, 0, nf), 3, [](const char*) {},
      [&](OutFile& f) {
        f.keyword(ZmfVertices, np + npl);
        for (int i = 0; i < np; ++i)
          f.line(ZmfVertices, coord[3 * i], coord[3 * i + 1], coord[3 * i + 2], 0);
        for (int k = 0; k < npl; ++k)
          f.line(ZmfVertices, blcoo[3 * k], blcoo[3 * k + 1], blcoo[3 * k + 2], 0);
        put_elements(f, ZmfTriangles, nf, bface, 4, 3, lfasu, 1);
        f.keyword(ZmfEdges, npl + 2 * ne);
        for (int k = 0; k < npl; ++k) f.line(ZmfEdges, blinfo[kInfo * k], np + k + 1, 1);
        // Each layer edge between the layer positions of its ends, then the edge itself.
        for (int e = 0; e < ne; ++e) {
          const int a = inpoed[2 * e], b = inpoed[2 * e + 1];
          f.line(ZmfEdges, ledge[a - 1] + np, ledge[b - 1] + np, 0);
          f.line(ZmfEdges, a, b, 2);
        }
      });
  if (rc != DRAVIK_WRITE_OK) return rc;
  rc = dump(
      sol, GetFilVerSol(np + npl, 1), 3, [](const char*) {},
      [&](OutFile& f) {
        const int kind = ZmfSca;
        f.sol_keyword(ZmfSolAtVertices, np + npl, 1, &kind);
        for (int i = 0; i < np + npl; ++i) {
          const double v = i < np ? fqual[i] : 0.0;
          f.line(ZmfSolAtVertices, &v);
        }
      });
  if (rc != DRAVIK_WRITE_OK) return rc;
  return dump(
      surf, GetFilVer(npl, 0, nfb), 3, [](const char*) {},
      [&](OutFile& f) {
        f.keyword(ZmfVertices, npl);
        for (int k = 0; k < npl; ++k)
          f.line(ZmfVertices, blcoo[3 * k], blcoo[3 * k + 1], blcoo[3 * k + 2], 0);
        f.keyword(ZmfTriangles, nfb);
        for (int t = 0; t < nfb; ++t) {
          const int* v = bfabo + 4 * t;
          f.line(ZmfTriangles, ledge[v[0] - 1], ledge[v[1] - 1], ledge[v[2] - 1], 0);
        }
      });
}

}  // extern "C"
