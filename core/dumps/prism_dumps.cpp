#include "core/dumps/prism_dumps.h"

#include <cstdio>

#include "core/dumps/dump_frame.h"
#include "core/foundation/exit.h"
#include "core/io/writer_frame.h"
#include "core/kernel/base/common/kernel_state.h"
#include "trellio/trellio.h"

namespace {

using namespace dravik::detail;

// Vertices a prism-top dump collects at most.
constexpr int kMaxTops = 200;

auto name_line() {
  return [](const char* file) { say("   %% Output %s \n", file); };
}

auto p6_line(const int* ndimn, const int* mpoin) {
  return [=](const char* file) {
    say("   %% Output %s Mesh ndimn=%d, mpoin=%d\n", file, *ndimn, *mpoin);
  };
}

// The six points of a prism as vertices.
void put_points(OutFile& f, int n, const double* x) {
  f.keyword(ZmfVertices, n);
  for (int i = 0; i < n; ++i) f.line(ZmfVertices, x[3 * i], x[3 * i + 1], x[3 * i + 2], 0);
}

// The vertices with their colour, then coord(mpoin + 1) with reference 0.
void put_coloured(OutFile& f, int np, const double* coord, const int* colpoi) {
  f.keyword(ZmfVertices, np + 1);
  for (int i = 0; i <= np; ++i)
    f.line(ZmfVertices, coord[3 * i], coord[3 * i + 1], coord[3 * i + 2], i < np ? colpoi[i] : 0);
}

// The nine layer edges of the listed faces whose vertices are all of colour 1: base, top and
// the three sides, top(s) giving the vertex above s.
template <class Top>
void put_layer_edges(OutFile& f, int nlist, const int* list, const int* bface, const int* colpoi,
                     Top&& top) {
  if (nlist < 1) {
    say(" Nbredg %d \n", 0);
    f.keyword(ZmfEdges, 0);
    return;
  }
  auto layered = [&](int t) {
    const int* s = bface + 4 * (t - 1);
    return colpoi[s[0] - 1] == 1 && colpoi[s[1] - 1] == 1 && colpoi[s[2] - 1] == 1;
  };
  int c = 0;
  for (int k = 0; k < nlist; ++k) {
    say(" face %d \n", list[k] - 1);
    c += layered(list[k]);
  }
  say(" Nbredg %d \n", 9 * c);
  f.keyword(ZmfEdges, 9 * c);
  for (int k = 0; k < nlist; ++k) {
    if (!layered(list[k])) continue;
    const int* s = bface + 4 * (list[k] - 1);
    const int t[3] = {top(s[0]), top(s[1]), top(s[2])};
    for (int j = 0; j < 3; ++j) f.line(ZmfEdges, s[j], s[(j + 1) % 3], 0);
    for (int j = 0; j < 3; ++j) f.line(ZmfEdges, t[j], t[(j + 1) % 3], 0);
    for (int j = 0; j < 3; ++j) f.line(ZmfEdges, s[j], t[j], 0);
  }
}

int write_recovery(const char* name, int len, const int* ndimn, const int* mpoin,
                   const double* coord, std::initializer_list<const int*> tets, bool print,
                   const int* bface, const int* ledg2, const int* colpoi, const int* nlist,
                   const int* list) {
  const int np = count_of(*mpoin);
  return dump(name, len, GetFilVer(np + 1, static_cast<int>(tets.size()), 0), 3,
              p6_line(ndimn, mpoin), [&](OutFile& f) {
                put_coloured(f, np, coord, colpoi);
                f.keyword(ZmfTetrahedra, static_cast<int64_t>(tets.size()));
                for (const int* t : tets) put_row(f, ZmfTetrahedra, t, 4, false, 0);
                if (print)
                  say(" tet %d %d %d %d\n", tets.begin()[0][0], tets.begin()[0][1],
                      tets.begin()[0][2], tets.begin()[0][3]);
                put_layer_edges(f, *nlist, list, bface, colpoi,
                                [&](int s) { return ledg2[s - 1]; });
              });
}

}  // namespace

extern "C" {

int zmfwrtptprism(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                  const double* coord, const int* bface, const int* lfasu, const int* inor,
                  const double* blcoo, const double* blsiz, int* mark, int* pmark, const int* nlist,
                  const int* list, int len) {
  const WriterName file(name, len);
  const int np = count_of(*mpoin), nl = count_of(*nlist);
  return guarded([&] {
    say("   %% Output %s Mesh ndimn=%d, mpoin=%d, mface=%d, nlist=%d\n", file.c_str(), *ndimn,
        *mpoin, *mface, *nlist);
    ++*mark;
    int top[kMaxTops][2];
    int m = 0;
    for (int k = 0; k < nl; ++k) {
      const int* v = bface + 4 * (list[k] - 1);
      for (int j = 0; j < 3; ++j) {
        const int w = v[j];
        if (pmark[w - 1] == *mark) continue;
        if (m == kMaxTops) {
          say("  ## ERROR: ZMFWRTPTPRISM : INCREASE verlist TAB \n");
          say("  CURRENT VALUES %d, RE-COMPILATION NEEDED \n", kMaxTops);
          dravik::raise_exit(DRAVIK_EXIT_BUFFER);
        }
        top[m][0] = w;
        top[m][1] = inor[3 * k + j];
        ++m;
        pmark[w - 1] = *mark;
      }
    }
    say("  zmfwrtptprism : nbr. ver.  %d \n", m);
    return write_sections(file, GetFilVer(np + m, 0, nl), 3, [&](OutFile& f) {
      f.keyword(ZmfVertices, np + m);
      for (int i = 0; i < np; ++i)
        f.line(ZmfVertices, coord[3 * i], coord[3 * i + 1], coord[3 * i + 2], 0);
      for (int i = 0; i < m; ++i) {
        const int w = top[i][0], n = top[i][1];
        say("  zmfwrtptprism : point %d normal %d \n", w, n);
        const double* x = coord + 3 * (w - 1);
        const double* d = blcoo + 3 * (n - 1);
        f.line(ZmfVertices, x[0] + *blsiz * d[0], x[1] + *blsiz * d[1], x[2] + *blsiz * d[2], 0);
      }
      put_listed(f, ZmfTriangles, nl, list, bface, 4, 3, false,
                 [&](int, int t) { return lfasu[t - 1]; });
      f.keyword(ZmfEdges, m);
      for (int i = 0; i < m; ++i) f.line(ZmfEdges, top[i][0], np + i + 1, 0);
    });
  });
}

int zmfwrtprism1(const char* name, const double* prism, const int* intmat, int len) {
  return dump(name, len, GetFilVer(6, 3, 0), 3, name_line(), [&](OutFile& f) {
    put_points(f, 6, prism);
    f.keyword(ZmfTetrahedra, 3);
    for (int k = 0; k < 3; ++k) put_row(f, ZmfTetrahedra, intmat + 4 * k, 4, false, k);
  });
}

int zmfwrtprism11(const char* name, const double* coord, const double* coorl, const int* prism,
                  int len) {
  return dump(name, len, GetFilVer(10, 1, 0), 3, name_line(), [&](OutFile& f) {
    f.keyword(ZmfVertices, 10);
    for (int k = 0; k < 6; ++k) {
      const double* x = coord + 3 * (prism[k] - 1);
      f.line(ZmfVertices, x[0], x[1], x[2], 0);
    }
    for (int k = 0; k < 4; ++k)
      f.line(ZmfVertices, coorl[3 * k], coorl[3 * k + 1], coorl[3 * k + 2], 0);
    f.keyword(ZmfTetrahedra, 1);
    f.line(ZmfTetrahedra, 7, 8, 9, 10, 0);
    put_edges(f, {{1, 2, 0},
                  {1, 3, 0},
                  {2, 3, 0},
                  {1, 4, 0},
                  {2, 5, 0},
                  {3, 6, 0},
                  {4, 5, 0},
                  {5, 6, 0},
                  {6, 4, 0}});
  });
}

int zmfwrtprism2(const char* name, const double* prism, int len) {
  const int rc = dump(name, len, GetFilVer(6, 3, 0), 3, name_line(), [&](OutFile& f) {
    put_points(f, 6, prism);
    f.keyword(ZmfTetrahedra, 3);
    f.line(ZmfTetrahedra, 1, 6, 3, 2, 0);
    f.line(ZmfTetrahedra, 1, 6, 2, 5, 1);
    f.line(ZmfTetrahedra, 1, 6, 5, 4, 2);
  });
  // The caps go to a fixed name, which only a debug run may overwrite.
  if (rc != DRAVIK_WRITE_OK || dbugf <= 0) return rc;
  static const char kCaps[] = "quad.meshb";
  return dump(
      kCaps, static_cast<int>(sizeof kCaps - 1), GetFilVer(6, 0, 2), 3, [](const char*) {},
      [&](OutFile& f) {
        put_points(f, 6, prism);
        f.keyword(ZmfTriangles, 2);
        f.line(ZmfTriangles, 1, 2, 3, 1);
        f.line(ZmfTriangles, 6, 5, 4, 2);
      });
}

int zmfwrtfaprismite(const char* name, const int* ite, const int* ndimn, const int* mpoin,
                     const double* coord, const int* bface, const int* inor, const int* blinfo,
                     const double* blsiz, const double* blcoo, int len) {
  if (*ite >= 10000) return DRAVIK_WRITE_OK;
  WriterName file(name, len);
  file.append(".");
  file.append_number(*ite);
  file.append(".meshb");
  return zmfwrtfaprism(file.c_str(), ndimn, mpoin, coord, bface, inor, blinfo, blsiz, blcoo,
                       file.size());
}

int zmfwrtfaprism(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                  const int* bface, const int* inor, const int* blinfo, const double* blsiz,
                  const double* blcoo, int len) {
  const int np = count_of(*mpoin);
  return dump(name, len, GetFilVer(np + 3, 0, 1), 3, p6_line(ndimn, mpoin), [&](OutFile& f) {
    int w[3];
    double tops[3][3];
    for (int k = 0; k < 3; ++k) {
      w[k] = blinfo[9 * (bface[k] - 1)];
      const double* x = coord + 3 * (w[k] - 1);
      const double* d = blcoo + 3 * (inor[k] - 1);
      for (int i = 0; i < 3; ++i) tops[k][i] = x[i] + *blsiz * d[i];
    }
    put_vertices_and(f, np, coord, {tops[0], tops[1], tops[2]});
    f.keyword(ZmfTriangles, 1);
    f.line(ZmfTriangles, w[0], w[1], w[2], 0);
    put_edges(f, {{w[0], np + 1, 0},
                  {w[1], np + 2, 0},
                  {w[2], np + 3, 0},
                  {np + 1, np + 2, 1},
                  {np + 2, np + 3, 1},
                  {np + 3, np + 1, 1}});
  });
}

int zmfwrtblrecov(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                  const int* intmat, const int* ibl, const int* iul, const int* nlist,
                  const int* list, int len) {
  const int np = count_of(*mpoin), nl = count_of(*nlist);
  return dump(name, len, GetFilVer(np + 1, nl, 0), 3, p6_line(ndimn, mpoin), [&](OutFile& f) {
    put_vertices(f, np + 1, coord, 3, nullptr);
    put_listed(f, ZmfTetrahedra, nl, list, intmat, 4, 4, true, [](int, int) { return 0; });
    put_edges(f, {{ibl[0], ibl[1], 0},
                  {ibl[1], ibl[2], 0},
                  {ibl[2], ibl[0], 0},
                  {iul[0], iul[1], 0},
                  {iul[1], iul[2], 0},
                  {iul[2], iul[0], 0},
                  {ibl[0], iul[0], 0},
                  {ibl[1], iul[1], 0},
                  {ibl[2], iul[2], 0}});
  });
}

int zmfwrtblrecov2(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                   const int* intmat, const int* bface, const int* ledg2, const int* colpoi,
                   const int* nlist, const int* list, int len) {
  return write_recovery(name, len, ndimn, mpoin, coord, {intmat}, true, bface, ledg2, colpoi, nlist,
                        list);
}

int zmfwrtblrecov22(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                    const int* intmat, const int* intmat2, const int* bface, const int* ledg2,
                    const int* colpoi, const int* nlist, const int* list, int len) {
  return write_recovery(name, len, ndimn, mpoin, coord, {intmat, intmat2}, false, bface, ledg2,
                        colpoi, nlist, list);
}

int zmfwrtblrecov23(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                    const int* intmat, const int* intmat2, const int* intmat3, const int* bface,
                    const int* ledg2, const int* colpoi, const int* nlist, const int* list,
                    int len) {
  return write_recovery(name, len, ndimn, mpoin, coord, {intmat, intmat2, intmat3}, false, bface,
                        ledg2, colpoi, nlist, list);
}

int zmfwrtblrecov2n(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                    const int* intmat, const int* ntet, const int* ltet, const int* bface,
                    const int* level, const int* ledg2, const int* colpoi, const int* nlist,
                    const int* list, int len) {
  const int np = count_of(*mpoin), nt = count_of(*ntet);
  const int up = *level > 1 ? *level : 1;
  return dump(name, len, GetFilVer(np + 1, nt, 0), 3, p6_line(ndimn, mpoin), [&](OutFile& f) {
    put_coloured(f, np, coord, colpoi);
    put_listed(f, ZmfTetrahedra, nt, ltet, intmat, 4, 4, false, [](int k, int) { return k - 1; });
    put_layer_edges(f, *nlist, list, bface, colpoi, [&](int s) {
      for (int l = 0; l < up; ++l) s = ledg2[s - 1];
      return s;
    });
  });
}

int zmfwrtblshell(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                  const int* intmat, const int* ntet, const int* ltet, const int* colpoi, int len) {
  const int np = count_of(*mpoin), nt = count_of(*ntet);
  return dump(name, len, GetFilVer(np + 1, nt, 0), 3, p6_line(ndimn, mpoin), [&](OutFile& f) {
    put_coloured(f, np, coord, colpoi);
    put_listed(f, ZmfTetrahedra, nt, ltet, intmat, 4, 4, false, [](int k, int) { return k - 1; });
  });
}

}  // extern "C"
