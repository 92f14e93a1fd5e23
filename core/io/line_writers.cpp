#include "core/io/line_writers.h"

#include "core/foundation/table.h"
#include "core/io/writer_frame.h"
#include "trellio/trellio.h"

namespace {

using namespace dravik::detail;

constexpr char kEdgeLine[] = "  %% Output %s Mesh ndimn=%d, mpoin=%d, medge=%d\n";
constexpr char kVertexLine[] = "  %% Output %s Mesh ndimn=%d, mpoin=%d\n";

// The frame of these writers: the progress line with ndimn, mpoin and, when shown, medge; the
// version for np vertices and nitem edges or faces; the file opened in `dim` and filled by
// body(f).
template <class Body>
int write_small(const char* name, int len, int ndimn, int np, const int* medge, int nitem, int dim,
                Body&& body) {
  return guarded([&] {
    const WriterName file(name, len);
    if (medge != nullptr)
      say(kEdgeLine, file.c_str(), ndimn, np, *medge);
    else
      say_progress(kVertexLine, file.c_str(), ndimn, np);
    return write_sections(file, GetFilVer(np, 0, nitem), dim, body);
  });
}

// Vertices and the edges of rows inpoed(width, medge) with reference ledge (0 for none).
int write_edges(const char* name, int len, const int* ndimn, const int* mpoin, const int* medge,
                int dim, const double* coord, const int* inpoed, int width, const int* ledge) {
  return write_small(name, len, *ndimn, *mpoin, medge, *medge, dim, [&](OutFile& f) {
    put_vertices(f, *mpoin, coord, dim == 2 ? 2 : 3, nullptr);
    put_elements(f, ZmfEdges, *medge, inpoed, width, 2, ledge, 1);
  });
}

// The nl - 1 edges (line(k), line(k+1), ref) of an ordered vertex list, appended to rows(3, .).
int line_edges(int nl, const int* line, int ref, int* rows) {
  for (int k = 0; k + 1 < nl; ++k) {
    rows[3 * k] = line[k];
    rows[3 * k + 1] = line[k + 1];
    rows[3 * k + 2] = ref;
  }
  return nl > 1 ? nl - 1 : 0;
}

// An empty or negative count is an empty line.
int count_of(const int* n) { return *n > 0 ? *n : 0; }

// The edges of the listed references and their vertices, numbered anew in increasing order;
// mark is advanced and stamps those vertices in pmark.
void put_selected_edges(OutFile& f, int np, int ne, int nd, const double* coord, int* mark,
                        int* pmark, const int* inpoed, const int* ledge, int nref,
                        const int* lref) {
  auto ed = dravik::table<4>(inpoed);
  auto xyz = dravik::table<3>(coord);
  auto stamp = dravik::vec(pmark);
  const int m = ++*mark;
  auto selected = [&](int k) {
    const int a = ed(1, k), b = ed(2, k);
    // An end outside the vertices cannot be stamped or renumbered.
    if (a < 1 || a > np || b < 1 || b > np) return false;
    for (int r = 0; r < nref; ++r)
      if (ledge[k - 1] == lref[r]) return true;
    return false;
  };
  int nedge = 0, nver = 0;
  for (int k = 1; k <= ne; ++k) {
    if (!selected(k)) continue;
    ++nedge;
    for (int j = 1; j <= 2; ++j) {
      const int ip = ed(j, k);
      if (stamp(ip) != m) {
        stamp(ip) = m;
        ++nver;
      }
    }
  }
  Scratch<int> renum(static_cast<std::size_t>(np > 0 ? np : 0), "renumbering");
  Scratch<double> sub(static_cast<std::size_t>(nver) * 3, "selected vertices");
  for (int i = 1, n = 0; i <= np; ++i) {
    if (stamp(i) != m) continue;
    for (int d = 1; d <= 3; ++d) sub[3 * n + d - 1] = xyz(d, i);
    renum[i - 1] = ++n;
  }
  put_vertices(f, nver, sub.data(), nd == 2 ? 2 : 3, nullptr);
  Scratch<int> rows(static_cast<std::size_t>(nedge) * 3, "selected edges");
  for (int k = 1, n = 0; k <= ne; ++k) {
    if (!selected(k)) continue;
    int* r = rows.data() + 3 * n++;
    r[0] = renum[ed(1, k) - 1];
    r[1] = renum[ed(2, k) - 1];
    r[2] = ledge[k - 1];
  }
  put_elements(f, ZmfEdges, nedge, rows.data(), 3, 2, rows.data() + 2, 3);
}

// The tetrahedron's vertices, then their target points, joined by edges; the targets as
// corners.
void put_height_picture(OutFile& f, const double* coord, const int* intmat, const double* height) {
  auto xyz = dravik::table<3>(coord);
  auto hgt = dravik::table<3>(height);
  f.keyword(ZmfVertices, 8);
  for (int k = 0; k < 4; ++k)
    f.line(ZmfVertices, xyz(1, intmat[k]), xyz(2, intmat[k]), xyz(3, intmat[k]), 0);
  for (int k = 1; k <= 4; ++k) f.line(ZmfVertices, hgt(1, k), hgt(2, k), hgt(3, k), 0);
  f.keyword(ZmfTetrahedra, 1);
  f.line(ZmfTetrahedra, 1, 2, 3, 4, 0);
  f.keyword(ZmfEdges, 4);
  for (int k = 1; k <= 4; ++k) f.line(ZmfEdges, k, k + 4, 0);
  f.keyword(ZmfCorners, 4);
  for (int k = 5; k <= 8; ++k) f.line(ZmfCorners, k);
}

}  // namespace

extern "C" {

int zmfwrtedg(const char* name, const int* ndimn, const int* mpoin, const int* medge,
              const double* coord, const int* inpoed, const int* ledge, int len) {
  return write_edges(name, len, ndimn, mpoin, medge, *ndimn, coord, inpoed, 4, ledge);
}

int zmfwrtedgint2(const char* name, const int* ndimn, const int* mpoin, const int* medge,
                  const double* coord, const int* inpoed, const int* ledge, int len) {
  return write_edges(name, len, ndimn, mpoin, medge, *ndimn, coord, inpoed, 2, ledge);
}

int zmfwrtedgnoref(const char* name, const int* ndimn, const int* mpoin, const int* medge,
                   const double* coord, const int* inpoed, int len) {
  return write_edges(name, len, ndimn, mpoin, medge, *ndimn, coord, inpoed, 4, nullptr);
}

int zmfwrtedg3(const char* name, const int* ndimn, const int* mpoin, const int* medge,
               const double* coord, const int* inpoed, const int* ledge, int len) {
  return write_edges(name, len, ndimn, mpoin, medge, 3, coord, inpoed, 2, ledge);
}

int zmfwrtedgiref(const char* name, const int* ndimn, const int* mpoin, const int* medge,
                  const double* coord, int* mark, int* pmark, const int* inpoed, const int* ledge,
                  const int* nref, const int* lref, int len) {
  return write_small(name, len, *ndimn, *mpoin, medge, *medge, *ndimn, [&](OutFile& f) {
    put_selected_edges(f, *mpoin, *medge, *ndimn, coord, mark, pmark, inpoed, ledge, *nref, lref);
  });
}

int zmfwrtlin(const char* name, const int* ndimn, const int* mpoin, const int* nline,
              const double* coord, const int* iline, int len) {
  const int nl = count_of(nline);
  return write_small(name, len, *ndimn, *mpoin, nullptr, nl, 3, [&](OutFile& f) {
    put_vertices(f, *mpoin, coord, 3, nullptr);
    put_line_edges(f, nl, iline);
    put_vertex_list(f, ZmfCorners, nl, iline);
  });
}

int zmfwrt2lin(const char* name, const int* ndimn, const int* mpoin, const int* nline,
               const int* nlin2, const double* coord, const int* iline, const int* ilin2, int len) {
  const int n1 = count_of(nline), n2 = count_of(nlin2);
  return write_small(name, len, *ndimn, *mpoin, nullptr, n1 + n2, 3, [&](OutFile& f) {
    put_vertices(f, *mpoin, coord, 3, nullptr);
    Scratch<int> rows(static_cast<std::size_t>(n1 + n2) * 3, "line edges");
    int ne = line_edges(n1, iline, 0, rows.data());
    ne += line_edges(n2, ilin2, 1, rows.data() + 3 * ne);
    put_elements(f, ZmfEdges, ne, rows.data(), 3, 2, rows.data() + 2, 3);
    put_vertex_list(f, ZmfCorners, n1, iline);
    put_vertex_list(f, ZmfRequiredVertices, n2, ilin2);
  });
}

int zmfwrtlin2(const char* name, const int* ndimn, const int* mpoin, const int* nface,
               const int* nline, const double* coord, const int* bface, const int* lfasu,
               const int* iline, int len) {
  const int nl = count_of(nline);
  return write_small(name, len, *ndimn, *mpoin, nullptr, *nface + nl, 3, [&](OutFile& f) {
    put_vertices(f, *mpoin, coord, 3, nullptr);
    put_elements(f, ZmfTriangles, *nface, bface, 4, 3, lfasu, 1);
    put_line_edges(f, nl, iline);
  });
}

int zmfwrtedg2(const char* name, const int* ndimn, const int* mpoin, const int* medge,
               const int* mface, const int* bface, const int* lfasu, const double* coord,
               const int* inpoed, const double* rdg, int len) {
  const int ne = *medge;
  return write_small(name, len, *ndimn, *mpoin, medge, *mface + ne, 3, [&](OutFile& f) {
    put_vertices(f, *mpoin, coord, 3, nullptr);
    put_elements(f, ZmfTriangles, *mface, bface, 4, 3, lfasu, 1);
    // A ridge measure below the threshold marks the edge.
    Scratch<int> ref(static_cast<std::size_t>(ne > 0 ? ne : 0), "edge marks");
    for (int k = 0; k < ne; ++k) ref[k] = rdg[k] < 280.0 ? 1 : 0;
    put_elements(f, ZmfEdges, ne, inpoed, 2, 2, ref.data(), 1);
  });
}

int zmfwrtheight(const char* name, const int* ndimn, const int* mpoin, const int* intmat,
                 const double* coord, const double* met, const double* height, int len) {
  return guarded([&]() -> int {
    WriterName mesh(name, len);
    mesh.append(".mesh");
    say_progress(kVertexLine, mesh.c_str(), *ndimn, *mpoin);
    const int done = write_sections(mesh, GetFilVer(8, 1, 4), 3, [&](OutFile& f) {
      put_height_picture(f, coord, intmat, height);
    });
    if (done != DRAVIK_WRITE_OK) return done;

    WriterName sol(name, len);
    sol.append(".sol");
    OutFile f(open_quietly(sol, GetFilVerSol(8, 6), 3));
    say_progress(kVertexLine, sol.c_str(), *ndimn, *mpoin);
    if (!f.is_open()) {
      cannot_create();
      return DRAVIK_WRITE_NOT_CREATED;
    }
    double rows[8][6];
    for (int k = 0; k < 8; ++k)
      for (int s = 0; s < 6; ++s) rows[k][s] = met[6 * (intmat[k % 4] - 1) + s];
    put_metric(f, 8, rows[0], 3);
    return f.finish();
  });
}

}  // extern "C"
