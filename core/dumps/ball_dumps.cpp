#include "core/dumps/ball_dumps.h"

#include <cstdlib>

#include "core/dumps/dump_frame.h"
#include "core/foundation/table.h"
#include "core/io/writer_frame.h"
#include "trellio/trellio.h"

namespace {

using namespace dravik::detail;

// The progress lines of the family, with the counts each shows.
auto list_line(const int* ndimn, const int* mpoin, const int* nlist) {
  return [=](const char* file) {
    say("   %% Output %s Mesh ndimn=%d, mpoin=%d, nlist=%d\n", file, *ndimn, *mpoin, *nlist);
  };
}

auto surface_line(const char* fmt, const int* ndimn, const int* mpoin, const int* mface,
                  const int* nlist) {
  return [=](const char* file) { say(fmt, file, *ndimn, *mpoin, *mface, *nlist); };
}

constexpr const char* kP1 = "  %% Output %s Mesh ndimn=%d, mpoin=%d, mface=%d, nlist=%d\n";
constexpr const char* kP3 = "   %% Output %s Mesh ndimn=%d, mpoin=%d, mface=%d, nlist=%d\n";

const auto kRefZero = [](int, int) { return 0; };

// Listed tetrahedra of intmat(4, .) with absolute vertex numbers.
template <class Ref>
void put_ball(OutFile& f, int nl, const int* list, const int* intmat, Ref&& ref) {
  put_listed(f, ZmfTetrahedra, nl, list, intmat, 4, 4, true, ref);
}

// A side (a, b) of a listed triangle is a line edge when both ends are boundary vertices of
// kind 1 or less (line points, line ends, required vertices).
bool on_line(const int* bconi, const int* lpoib, int v) {
  const int b = v >= 1 ? lpoib[v - 1] : 0;
  return b >= 1 && bconi[6 * (b - 1) + 3] <= 1;
}

// The points p, then the point a + s*d, as one vertex-row buffer filler.
struct Shift {
  double p[3];
  Shift(const double* a, double s, const double* d) {
    for (int i = 0; i < 3; ++i) p[i] = a[i] + s * d[i];
  }
};

// The mesh vertices, then the nc points of cor.
void put_vertices_with(OutFile& f, int np, const double* coord, int nc, const double* cor) {
  f.keyword(ZmfVertices, np + nc);
  for (int i = 0; i < np; ++i)
    f.line(ZmfVertices, coord[3 * i], coord[3 * i + 1], coord[3 * i + 2], 0);
  for (int i = 0; i < nc; ++i) f.line(ZmfVertices, cor[3 * i], cor[3 * i + 1], cor[3 * i + 2], 0);
}

// The cavity's tetrahedra are stamped with a new mark; the caller's counter moves on.
void stamp(int* mark, int* tmark, int nl, const int* list) {
  ++*mark;
  for (int k = 0; k < nl; ++k) tmark[list[k] - 1] = *mark;
}

}  // namespace

extern "C" {

int zmfwrtmshballfr(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                    const double* coord, const int* bface, const int* lfasu, const int* bconi,
                    const int* lpoib, const int* nlist, const int* list, int len) {
  const int np = count_of(*mpoin), nl = count_of(*nlist);
  return dump(
      name, len, GetFilVer(np, 0, nl), 3, surface_line(kP1, ndimn, mpoin, mface, nlist),
      [&](OutFile& f) {
        put_vertices(f, np, coord, 3, nullptr);
        put_listed(f, ZmfTriangles, nl, list, bface, 4, 3, false,
                   [&](int, int t) { return lfasu[t - 1]; });
        static constexpr int kSide[3][2] = {{1, 2}, {0, 2}, {0, 1}};
        auto sides = [&](auto&& each) {
          for (int k = 0; k < nl; ++k) {
            const int* s = bface + 4 * static_cast<std::ptrdiff_t>(list[k] - 1);
            for (const auto& e : kSide) {
              const int a = s[e[0]], b = s[e[1]];
              if (on_line(bconi, lpoib, a) && on_line(bconi, lpoib, b)) each(a, b);
            }
          }
        };
        int n = 0;
        sides([&](int, int) { ++n; });
        if (n == 0) return;
        f.keyword(ZmfEdges, n);
        sides([&](int a, int b) { f.line(ZmfEdges, a, b, bconi[6 * (lpoib[b - 1] - 1) + 4]); });
      });
}

int zmfwrtmshballfrbl(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                      const double* coord, const int* bface, const int* lfasu, const int* nlist,
                      const int* list, const int* /*ipoi1*/, const int* /*npoi1*/, int len) {
  return zmfwrtmshlfa(name, ndimn, mpoin, mface, coord, bface, lfasu, nlist, list, len);
}

int zmfwrtmshlfa(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                 const double* coord, const int* bface, const int* lfasu, const int* nlist,
                 const int* list, int len) {
  const int np = count_of(*mpoin), nl = count_of(*nlist);
  return dump(name, len, GetFilVer(np, 0, nl), 3, surface_line(kP1, ndimn, mpoin, mface, nlist),
              [&](OutFile& f) {
                put_vertices(f, np, coord, 3, nullptr);
                put_listed(f, ZmfTriangles, nl, list, bface, 4, 3, false,
                           [&](int, int t) { return lfasu[t - 1]; });
              });
}

int zmfwrtmshdbgoct(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                    const double* coord, const int* bface, const int* lfasu, const int* ip1,
                    const int* ip2, int len) {
  const int np = count_of(*mpoin), nf = count_of(*mface);
  return dump(
      name, len, GetFilVer(np, 0, nf), 3,
      [&](const char* file) {
        say("  %% Output %s Mesh ndimn=%d, mpoin=%d, mface=%d\n", file, *ndimn, *mpoin, *mface);
      },
      [&](OutFile& f) {
        put_vertices(f, np, coord, 3, nullptr);
        put_elements(f, ZmfTriangles, nf, bface, 4, 3, lfasu, 1);
        put_edges(f, {{*ip1, *ip2, 0}});
        put_ints(f, ZmfCorners, {*ip1});
      });
}

int zmfwrtmshlfabox(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                    const double* coord, const int* bface, const int* lfasu, const int* nlist,
                    const int* list, const double* vmin, const double* vmax, int len) {
  const int np = count_of(*mpoin), nl = count_of(*nlist);
  return dump(name, len, GetFilVer(np + 8, 0, nl), 3, surface_line(kP1, ndimn, mpoin, mface, nlist),
              [&](OutFile& f) {
                double box[8][3];
                for (int k = 0; k < 8; ++k) {
                  // (x0,y0) (x1,y0) (x1,y1) (x0,y1) at z0, then the same at z1.
                  const int bx = (k & 1) ^ ((k >> 1) & 1), by = (k >> 1) & 1, bz = k >> 2;
                  box[k][0] = bx ? vmax[0] : vmin[0];
                  box[k][1] = by ? vmax[1] : vmin[1];
                  box[k][2] = bz ? vmax[2] : vmin[2];
                }
                put_vertices_and(f, np, coord,
                                 {box[0], box[1], box[2], box[3], box[4], box[5], box[6], box[7]});
                put_listed(f, ZmfTriangles, nl, list, bface, 4, 3, false,
                           [&](int, int t) { return lfasu[t - 1]; });
                const int b = np;
                put_edges(f, {{b + 1, b + 2, 1},
                              {b + 2, b + 3, 1},
                              {b + 3, b + 4, 1},
                              {b + 4, b + 1, 1},
                              {b + 5, b + 6, 1},
                              {b + 6, b + 7, 1},
                              {b + 7, b + 8, 1},
                              {b + 8, b + 5, 1},
                              {b + 1, b + 5, 1},
                              {b + 2, b + 6, 1},
                              {b + 3, b + 7, 1},
                              {b + 4, b + 8, 1}});
              });
}

int zmfwrtmshballfr2(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                     const double* coord, const int* bface, const int* lfasu, const int* /*bconi*/,
                     const int* /*lpoib*/, const int* nlist, const int* list, const int* ipoin,
                     int len) {
  const int np = count_of(*mpoin), nl = count_of(*nlist);
  return dump(name, len, GetFilVer(np, 0, nl), 3, surface_line(kP3, ndimn, mpoin, mface, nlist),
              [&](OutFile& f) {
                say("List : ");
                for (int k = 0; k < nl; ++k) say("%d ", list[k]);
                say("\n");
                put_vertices(f, np, coord, 3, nullptr);
                put_listed(f, ZmfTriangles, nl, list, bface, 4, 3, false, [&](int, int t) {
                  const int* s = bface + 4 * static_cast<std::ptrdiff_t>(t - 1);
                  say("%d %d %d\n", s[0], s[1], s[2]);
                  return lfasu[t - 1];
                });
                put_ints(f, ZmfCorners, {*ipoin});
              });
}

int zmfwrtmshshellfr(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                     const double* coord, const int* bface, int len) {
  const int np = count_of(*mpoin), nf = count_of(*mface);
  return dump(name, len, GetFilVer(np, 0, nf), 3, surface_line(kP3, ndimn, mpoin, mface, mface),
              [&](OutFile& f) {
                put_vertices(f, np, coord, 3, nullptr);
                put_elements(f, ZmfTriangles, nf, bface, 4, 3, nullptr, 0);
              });
}

int zmfwrtmshballfrmov(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                       const int* ipoi1, const int* ipoi2, const int* intmat, const int* lfasu,
                       const int* nlist, const int* list, int len) {
  const int np = count_of(*mpoin), nl = count_of(*nlist);
  return dump(name, len, GetFilVer(np, 0, nl), 3, list_line(ndimn, mpoin, nlist), [&](OutFile& f) {
    put_vertices(f, np, coord, 3, nullptr);
    put_listed(f, ZmfTriangles, nl, list, intmat, 4, 3, true,
               [&](int, int t) { return lfasu[t - 1]; });
    put_edges(f, {{*ipoi1, *ipoi2, 0}});
    put_ints(f, ZmfCorners, {*ipoi1, *ipoi2});
  });
}

int zmfwrtmshballfrmovtyp(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                          const int* ipoi1, const int* ipoi2, const int* intmat, const int* fatyp,
                          const int* nlist, const int* list, int len) {
  const int np = count_of(*mpoin), nl = count_of(*nlist);
  return dump(name, len, GetFilVer(np, 0, nl), 3, list_line(ndimn, mpoin, nlist), [&](OutFile& f) {
    put_vertices(f, np, coord, 3, nullptr);
    put_listed(f, ZmfTriangles, nl, list, intmat, 4, 3, true,
               [&](int k, int) { return fatyp[k - 1]; });
    put_edges(f, {{*ipoi1, *ipoi2, 0}});
  });
}

int zmfwrtmshballfredg(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                       const int* ipoi1, const int* ipoi2, const int* intmat, const int* nlist,
                       const int* list, const int* ncor, const double* cor, int len) {
  const int np = count_of(*mpoin), nl = count_of(*nlist), nc = count_of(*ncor);
  return dump(
      name, len, GetFilVer(np + nc, 0, nl), 3, list_line(ndimn, mpoin, nlist), [&](OutFile& f) {
        put_vertices_with(f, np, coord, nc, cor);
        put_listed(f, ZmfTriangles, nl, list, intmat, 3, 3, true, [](int k, int) { return k; });
        put_edges(f, {{*ipoi1, *ipoi2, 0}});
        f.keyword(ZmfCorners, nc);
        for (int k = 1; k <= nc; ++k) f.line(ZmfCorners, np + k);
      });
}

int zmfwrtmshball(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                  const int* intmat, const int* nlist, const int* list, int len) {
  const int np = count_of(*mpoin), nl = count_of(*nlist);
  return dump(name, len, GetFilVer(np, nl, 0), 3, list_line(ndimn, mpoin, nlist), [&](OutFile& f) {
    put_vertices(f, np, coord, 3, nullptr);
    put_ball(f, nl, list, intmat, kRefZero);
  });
}

int zmfwrtmshball2(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                   const int* intmat, const int* nlist, const int* list, int len) {
  const int np = count_of(*mpoin), nl = count_of(*nlist);
  return dump(name, len, GetFilVer(np + 1, nl, 0), 3, list_line(ndimn, mpoin, nlist),
              [&](OutFile& f) {
                put_vertices(f, np + 1, coord, 3, nullptr);
                put_ball(f, nl, list, intmat, kRefZero);
                put_ints(f, ZmfCorners, {np + 1});
              });
}

int zmfwrtmshball3(const char* name, const int* ndimn, const int* mpoin, const int* ipoi,
                   const double* coord, const int* intmat, const int* nlist, const int* list,
                   int len) {
  const int np = count_of(*mpoin), nl = count_of(*nlist);
  return dump(name, len, GetFilVer(np + 1, nl, 0), 3, list_line(ndimn, mpoin, nlist),
              [&](OutFile& f) {
                put_vertices(f, np + 1, coord, 3, nullptr);
                put_ball(f, nl, list, intmat, [](int k, int) { return k; });
                put_ints(f, ZmfCorners, {np + 1});
                put_edges(f, {{*ipoi, np + 1, 0}});
              });
}

int zmfwrtmshballbl(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                    const int* intmat, const int* nlist, const int* list, const int* ipoi1,
                    const int* ipoi2, int len) {
  const int np = count_of(*mpoin), nl = count_of(*nlist);
  return dump(name, len, GetFilVer(np + 1, nl, 0), 3, list_line(ndimn, mpoin, nlist),
              [&](OutFile& f) {
                put_vertices(f, np + 1, coord, 3, nullptr);
                put_ball(f, nl, list, intmat, kRefZero);
                put_ints(f, ZmfCorners, {np + 1});
                put_edges(f, {{np + 1, *ipoi2, 0}, {*ipoi1, *ipoi2, 1}, {*ipoi1, np + 1, 2}});
              });
}

int zmfwrtmshballcol(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                     const int* intmat, const int* nlist, const int* list, const int* coltet,
                     int len) {
  const int np = count_of(*mpoin), nl = count_of(*nlist);
  return dump(name, len, GetFilVer(np, nl, 0), 3, list_line(ndimn, mpoin, nlist), [&](OutFile& f) {
    put_vertices(f, np, coord, 3, nullptr);
    put_ball(f, nl, list, intmat, [&](int, int e) { return coltet[e - 1]; });
  });
}

int zmfwrtmshballcolv(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                      const int* intmat, const int* nlist, const int* list, const double* velem,
                      int len) {
  const int np = count_of(*mpoin), nl = count_of(*nlist);
  return dump(name, len, GetFilVer(np, nl, 0), 3, list_line(ndimn, mpoin, nlist), [&](OutFile& f) {
    put_vertices(f, np, coord, 3, nullptr);
    put_ball(f, nl, list, intmat, [&](int, int e) { return velem[e - 1] > 0.0 ? 0 : 1; });
  });
}

int zmfwrtmshballcolnor(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                        const int* intmat, const int* nlist, const int* list, const int* coltet,
                        const int* ipoi1, const int* ipoi2, int len) {
  const int np = count_of(*mpoin), nl = count_of(*nlist);
  int npos = 0;
  for (int k = 0; k < nl; ++k) npos += list[k] > 0;
  return dump(name, len, GetFilVer(np, npos, 0), 3, list_line(ndimn, mpoin, nlist),
              [&](OutFile& f) {
                put_vertices(f, np, coord, 3, nullptr);
                f.keyword(ZmfTetrahedra, npos);
                for (int k = 0; k < nl; ++k) {
                  const int e = list[k];
                  if (e > 0)
                    put_row(f, ZmfTetrahedra, intmat + 4 * (e - 1), 4, true, coltet[e - 1]);
                }
                const double* a = coord + 3 * (*ipoi1 - 1);
                const double* b = coord + 3 * (*ipoi2 - 1);
                f.keyword(ZmfNormals, 1);
                f.line(ZmfNormals, b[0] - a[0], b[1] - a[1], b[2] - a[2]);
                f.keyword(ZmfNormalAtVertices, 1);
                f.line(ZmfNormalAtVertices, 1, *ipoi1);
              });
}

int zmfwrtmshballedg(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                     const int* ipoi1, const int* ipoi2, const int* intmat, const int* nlist,
                     const int* list, const int* ncor, const double* cor, int len) {
  const int np = count_of(*mpoin), nl = count_of(*nlist), nc = count_of(*ncor);
  return dump(name, len, GetFilVer(np + nc, nl, 0), 3, list_line(ndimn, mpoin, nlist),
              [&](OutFile& f) {
                put_vertices_with(f, np, coord, nc, cor);
                put_ball(f, nl, list, intmat, [](int k, int) { return k; });
                put_edges(f, {{*ipoi1, *ipoi2, 0}});
                f.keyword(ZmfCorners, nc);
                for (int k = 1; k <= nc; ++k) f.line(ZmfCorners, np + k);
              });
}

int zmfwrtmshballmov(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                     const int* intmat, const int* nlist, const int* list, const int* ipoi1,
                     const double* coop, int len) {
  const int np = count_of(*mpoin), nl = count_of(*nlist);
  return dump(name, len, GetFilVer(np + 1, nl, 0), 3, list_line(ndimn, mpoin, nlist),
              [&](OutFile& f) {
                put_vertices_and(f, np, coord, {coop});
                put_ball(f, nl, list, intmat, kRefZero);
                put_ints(f, ZmfCorners, {np + 1});
                put_edges(f, {{*ipoi1, np + 1, 0}});
              });
}

int zmfwrtmshballmovfr(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                       const int* bface, const int* nlist, const int* list, const int* ipoi1,
                       const double* coop, int len) {
  const int np = count_of(*mpoin), nl = count_of(*nlist);
  return dump(name, len, GetFilVer(np + 1, 0, nl), 3, list_line(ndimn, mpoin, nlist),
              [&](OutFile& f) {
                put_vertices_and(f, np, coord, {coop});
                put_listed(f, ZmfTriangles, nl, list, bface, 4, 3, true, kRefZero);
                put_ints(f, ZmfCorners, {np + 1});
                put_edges(f, {{*ipoi1, np + 1, 0}});
              });
}

int zmfwrtmshballmovcol(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                        const int* intmat, const int* coltet, const int* nlist, const int* list,
                        const int* ipoi1, const double* coop, int len) {
  const int np = count_of(*mpoin), nl = count_of(*nlist);
  return dump(name, len, GetFilVer(np + 1, nl, 0), 3, list_line(ndimn, mpoin, nlist),
              [&](OutFile& f) {
                put_vertices_and(f, np, coord, {coop});
                put_ball(f, nl, list, intmat, [&](int, int e) { return coltet[e - 1]; });
                put_ints(f, ZmfCorners, {np + 1});
                put_edges(f, {{*ipoi1, np + 1, 0}});
              });
}

int zmfwrtmshsteiner3(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                      const int* intmat, const int* bface, const int* lfasu, const int* nelist,
                      const int* elist, const int* nflist, const int* flist, const int* ipsrf,
                      const int* ipvol, int len) {
  const int np = count_of(*mpoin), ne = count_of(*nelist), nf = count_of(*nflist);
  return dump(name, len, GetFilVer(np, ne, nf), 3, list_line(ndimn, mpoin, nelist),
              [&](OutFile& f) {
                put_vertices(f, np, coord, 3, nullptr);
                put_ball(f, ne, elist, intmat, kRefZero);
                put_listed(f, ZmfTriangles, nf, flist, bface, 4, 3, true,
                           [&](int, int t) { return lfasu[t - 1]; });
                put_ints(f, ZmfCorners, {*ipsrf, *ipvol});
                put_edges(f, {{*ipsrf, *ipvol, 0}});
              });
}

int zmfwrtmshcavity(const int* typ, const char* name, const int* ndimn, const int* mpoin,
                    const int* melem, const double* coord, const int* intmat, int* mark, int* tmark,
                    const int* nlist, const int* list, const int* /*ipoi1*/, const double* coop,
                    int len) {
  const int np = count_of(*mpoin), nl = count_of(*nlist), ne = count_of(*melem);
  const bool marked = *typ == 1;
  // Stamped before opening: the caller's state does not hang on the file.
  if (marked) stamp(mark, tmark, nl, list);
  return dump(name, len, GetFilVer(np + 1, marked ? ne : nl, 0), 3, list_line(ndimn, mpoin, nlist),
              [&](OutFile& f) {
                put_vertices_and(f, np, coord, {coop});
                if (marked) {
                  f.keyword(ZmfTetrahedra, ne);
                  for (int e = 1; e <= ne; ++e)
                    put_row(f, ZmfTetrahedra, intmat + 4 * (e - 1), 4, false,
                            tmark[e - 1] == *mark ? 1 : 0);
                } else {
                  put_listed(f, ZmfTetrahedra, nl, list, intmat, 4, 4, false, kRefZero);
                }
                put_ints(f, ZmfCorners, {np + 1});
              });
}

int zmfwrtmshcavity1(const int* typ, const char* name, const int* ndimn, const int* mpoin,
                     const int* mface, const int* melem, const double* coord, const int* bface,
                     const int* lfasu, const int* intmat, const int* coltet, int* mark, int* tmark,
                     int* fmark, const int* nlist, const int* list, const int* nflst,
                     const int* lface, const int* /*ipoi1*/, const double* coop, int len) {
  const int np = count_of(*mpoin), nl = count_of(*nlist), ne = count_of(*melem),
            nf = count_of(*mface), nfl = count_of(*nflst);
  // typ 1 blanks what is not stamped, so that each entity keeps its line number.
  const bool blank = *typ == 1;
  static const int kNone[4] = {0, 0, 0, 0};
  stamp(mark, tmark, nl, list);
  for (int k = 0; k < nfl; ++k) fmark[lface[k] - 1] = *mark;
  return dump(name, len, GetFilVer(np + 1, ne, nf), 3, list_line(ndimn, mpoin, nlist),
              [&](OutFile& f) {
                put_vertices_and(f, np, coord, {coop});
                f.keyword(ZmfTetrahedra, ne);
                for (int e = 1; e <= ne; ++e) {
                  const bool in = tmark[e - 1] == *mark;
                  put_row(f, ZmfTetrahedra, blank && !in ? kNone : intmat + 4 * (e - 1), 4, false,
                          coltet[e - 1] + (in ? 1000 : 0));
                }
                f.keyword(ZmfTriangles, nf);
                for (int t = 1; t <= nf; ++t) {
                  const bool in = fmark[t - 1] == *mark;
                  put_row(f, ZmfTriangles, blank && !in ? kNone : bface + 4 * (t - 1), 3, false,
                          lfasu[t - 1] + (in ? 10000 : 0));
                }
                put_ints(f, ZmfCorners, {np + 1});
              });
}

int zmfwrtmetmov(const char* name, const int* ndimn, const int* mpoin, const double* met,
                 const int* /*ipnew*/, const double* metnew, int len) {
  const int np = count_of(*mpoin);
  return dump(
      name, len, GetFilVerSol(np + 1, 6), 3,
      [&](const char* file) {
        say("  %% Output %s Mesh ndimn=%d, netot=%d, mpoin=%d\n", file, *ndimn, 1, *mpoin);
      },
      [&](OutFile& f) {
        Scratch<double> rows(6 * (static_cast<std::size_t>(np) + 1), "metmov");
        for (int k = 0; k < 6 * np; ++k) rows[k] = met[k];
        for (int k = 0; k < 6; ++k) rows[6 * np + k] = metnew[k];
        put_metric(f, np + 1, rows.data(), 3);
      });
}

int zmfwrtmshlineline(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                      const double* coord, const int* bface, const int* lfasu, const int* /*bconi*/,
                      const int* /*lpoib*/, const int* nlist, const int* list, const double* x1,
                      const double* u, const double* coeff, const double* x2, const double* v,
                      const double* p, const double* q, int len) {
  const int np = count_of(*mpoin), nl = count_of(*nlist);
  return dump(name, len, GetFilVer(np + 6, 0, nl), 3, surface_line(kP3, ndimn, mpoin, mface, nlist),
              [&](OutFile& f) {
                const Shift a(x1, *coeff, u), b(x2, 1.0, v);
                put_vertices_and(f, np, coord, {x1, a.p, x2, b.p, p, q});
                put_listed(f, ZmfTriangles, nl, list, bface, 4, 3, false,
                           [&](int, int t) { return lfasu[t - 1]; });
                put_edges(f, {{np + 1, np + 2, 0}, {np + 3, np + 4, 1}, {np + 5, np + 6, 2}});
              });
}

int zmfwrtmshlineline2(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                       const double* coord, const int* intmat, const int* nlist, const int* list,
                       const double* x1, const double* u, const double* coeff, const double* x2,
                       const double* v, const double* p, const double* q, int len) {
  const int np = count_of(*mpoin), nl = count_of(*nlist);
  return dump(name, len, GetFilVer(np + 6, nl, 0), 3, surface_line(kP3, ndimn, mpoin, mface, nlist),
              [&](OutFile& f) {
                const Shift a(x1, *coeff, u), b(x2, 1.0, v);
                put_vertices_and(f, np, coord, {x1, a.p, x2, b.p, p, q});
                put_listed(f, ZmfTetrahedra, nl, list, intmat, 4, 4, false, kRefZero);
                put_edges(f, {{np + 1, np + 2, 0}, {np + 3, np + 4, 1}, {np + 5, np + 6, 2}});
              });
}

int zmfwrtmshintertet(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                      const int* intmat, const double* coor, const double* coop, const double* nor,
                      const double* inted, const double* intfa, int len) {
  return dump(
      name, len, GetFilVer(16, 1, 0), 3,
      [&](const char* file) {
        say("   %% Output %s Mesh ndimn=%d, mpoin=%d\n", file, *ndimn, *mpoin);
      },
      [&](OutFile& f) {
        f.keyword(ZmfVertices, 16);
        auto point = [&](const double* x, int ref) { f.line(ZmfVertices, x[0], x[1], x[2], ref); };
        point(coor, 1);
        point(coop, 1);
        for (int k = 0; k < 4; ++k) point(coord + 3 * (intmat[k] - 1), 2);
        for (int k = 0; k < 6; ++k) point(Shift(coor, inted[k], nor).p, 3);
        for (int k = 0; k < 4; ++k) point(Shift(coor, intfa[k], nor).p, 4);
        f.keyword(ZmfTetrahedra, 1);
        f.line(ZmfTetrahedra, 3, 4, 5, 6, 0);
        put_edges(f, {{1, 2, 1}});
        put_ints(f, ZmfRequiredVertices, {7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
        put_ints(f, ZmfCorners, {1, 2});
      });
}

int zmfwrtmshlineface(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                      const int* intmat, const int* iTet1, const int* iTet2, const double* x1,
                      const double* /*u*/, const double* /*coeff*/, const int* opoi,
                      const double* p, const double* q, int len) {
  const int np = count_of(*mpoin);
  return dump(
      name, len, GetFilVer(np + 3, 2, 0), 3,
      [&](const char* file) {
        say("   %% Output %s Mesh ndimn=%d, mpoin=%d\n", file, *ndimn, *mpoin);
      },
      [&](OutFile& f) {
        put_vertices_and(f, np, coord, {x1, q, p});
        f.keyword(ZmfTetrahedra, 2);
        put_row(f, ZmfTetrahedra, intmat + 4 * (*iTet1 - 1), 4, false, 0);
        put_row(f, ZmfTetrahedra, intmat + 4 * (*iTet2 - 1), 4, false, 0);
        put_edges(f, {{np + 1, np + 2, 0}, {np + 2, *opoi, 1}});
        put_ints(f, ZmfCorners, {np + 3});
      });
}

int zmfwrtlineplane(const char* name, const int* /*ndimn*/, const double* coord, const int* ipoi,
                    const double* coop, const int* bface, const double* t, int len) {
  return dump(
      name, len, GetFilVer(6, 0, 1), 3,
      [&](const char* file) { say("   %% Output %s Mesh \n", file); },
      [&](OutFile& f) {
        const double* a = coord + 3 * (*ipoi - 1);
        const double d[3] = {coop[0] - a[0], coop[1] - a[1], coop[2] - a[2]};
        f.keyword(ZmfVertices, 6);
        auto point = [&](const double* x) { f.line(ZmfVertices, x[0], x[1], x[2], 0); };
        point(a);
        point(coop);
        for (int k = 0; k < 3; ++k) point(coord + 3 * (bface[k] - 1));
        point(Shift(a, *t, d).p);
        f.keyword(ZmfTriangles, 1);
        f.line(ZmfTriangles, 3, 4, 5, 0);
        put_ints(f, ZmfCorners, {6});
        put_edges(f, {{1, 2, 0}});
      });
}

}  // extern "C"
