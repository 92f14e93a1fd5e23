#include "core/dumps/walk_dumps.h"

#include <cstdio>

#include "core/dumps/dump_frame.h"
#include "core/io/writer_frame.h"
#include "trellio/trellio.h"

namespace {

using namespace dravik::detail;

// A surface with points appended: the triangles, the first appended point as required vertex,
// the listed corners and at most one edge (a, b, reference).
int write_marked_surface(const WriterName& file, int mpoin, int mface, const double* coord,
                         const int* bface, const int* lfasu, int nextra, const double* const* extra,
                         int ncorner, const int* corners, const int* edge) {
  return guarded([&] {
    return write_sections(file, GetFilVer(mpoin + nextra, 0, mface), 3, [&](OutFile& f) {
      put_vertices_and(f, mpoin, coord, nextra, extra);
      put_elements(f, ZmfTriangles, mface, bface, 4, 3, lfasu, 1);
      const int required = mpoin + 1;
      put_vertex_list(f, ZmfRequiredVertices, 1, &required);
      put_vertex_list(f, ZmfCorners, ncorner, corners);
      if (edge != nullptr) {
        f.keyword(ZmfEdges, 1);
        f.line(ZmfEdges, edge[0], edge[1], edge[2]);
      }
    });
  });
}

}  // namespace

extern "C" {

int zmfwrtpath(const char* name, const int* /*ndimn*/, const int* npoin, const int* /*nelem*/,
               const double* coord, const double* coop, const int* intmat, const int* ipoin,
               const int* nvisit, const int* tetvis, int len) {
  WriterName file(name, len);
  file.append(".meshb");
  say(" inpname %s \n", file.c_str());
  const int np = *npoin, nv = *nvisit > 0 ? *nvisit : 0;
  int ntet = 0;
  for (int k = 0; k < nv; ++k) ntet += tetvis[k] > 0;
  return guarded([&] {
    return write_sections(file, GetFilVer(np, 0, nv), 3, [&](OutFile& f) {
      say(" here \n");
      const double* extra[1] = {coop};
      put_vertices_and(f, np, coord, 1, extra);
      say(" here \n");
      f.keyword(ZmfTetrahedra, ntet);
      for (int k = 0; k < nv; ++k) {
        const int t = tetvis[k];
        if (t <= 0) continue;
        say(" %d \n", t);
        const int* v = intmat + 4 * static_cast<std::ptrdiff_t>(t - 1);
        f.line(ZmfTetrahedra, v[0], v[1], v[2], v[3], k);
      }
      say(" --- here \n");
      const int corner = np + 1;
      put_vertex_list(f, ZmfCorners, 1, &corner);
      if (*ipoin > 0) {
        f.keyword(ZmfEdges, 1);
        f.line(ZmfEdges, *ipoin, np + 1, 0);
      }
      say(". --- here \n");
    });
  });
}

int zmfwrtmshbakfndnrm(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                       const double* coord, const int* bface, const int* lfasu, const double* cor,
                       const double* norm, const double* prj, int len) {
  const WriterName file(name, len);
  say("  %% Output %s Mesh ndimn=%d, mpoin=%d,  mface=%d  \n", file.c_str(), *ndimn, *mpoin,
      *mface);
  const double tip[3] = {cor[0] + norm[0], cor[1] + norm[1], cor[2] + norm[2]};
  const double* extra[3] = {cor, prj, tip};
  const int np = *mpoin;
  const int corner = np + 2, edge[3] = {np + 1, np + 3, 1};
  return write_marked_surface(file, np, *mface, coord, bface, lfasu, 3, extra, 1, &corner, edge);
}

int zmfwrtmshbakfnd(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                    const double* coord, const int* bface, const int* lfasu, const double* cor,
                    const double* prj, int len) {
  const WriterName file(name, len);
  say("  %% Output %s Mesh ndimn=%d, mpoin=%d,  mface=%d  \n", file.c_str(), *ndimn, *mpoin,
      *mface);
  const double* extra[2] = {cor, prj};
  const int np = *mpoin;
  const int corners[2] = {np + 1, np + 2};
  return write_marked_surface(file, np, *mface, coord, bface, lfasu, 2, extra, 2, corners, nullptr);
}

int zmfwrtfindefr(const char* name, const int* /*ndimn*/, const int* mpoin, const int* nedge,
                  const double* coord, const int* inpoed, const double* coop, int len) {
  const WriterName file(name, len);
  std::fflush(stdout);
  const int np = *mpoin, ne = *nedge > 0 ? *nedge : 0;
  return guarded([&] {
    return write_sections(file, GetFilVer(np, ne, 0), 3, [&](OutFile& f) {
      const double* extra[1] = {coop};
      put_vertices_and(f, np, coord, 1, extra);
      put_elements(f, ZmfEdges, ne, inpoed, 4, 2, nullptr, 0);
      const int corner = np + 1;
      put_vertex_list(f, ZmfCorners, 1, &corner);
    });
  });
}

int zmfwrtpath2(const char* name, const int* /*ndimn*/, const int* mpoin, const int* /*melem*/,
                const double* coord, const double* coop, const int* bface, const int* ipoin,
                const int* nvisit, const int* tetvis, int len) {
  WriterName file(name, len);
  file.append(".meshb");
  const int np = count_of(*mpoin), nv = count_of(*nvisit);
  return dump(
      file, GetFilVer(np, 0, nv), 3, [](const char*) {},
      [&](OutFile& f) {
        put_vertices_and(f, np, coord, {coop});
        f.keyword(ZmfTriangles, nv);
        for (int k = 0; k < nv; ++k)
          put_row(f, ZmfTriangles, bface + 4 * (tetvis[k] - 1), 3, false, k);
        put_ints(f, ZmfCorners, {np + 1});
        put_edges(f, {{*ipoin, np + 1, 0}});
      });
}

int zmfwrt1lin(const char* name, const int* /*ndimn*/, const int* npoin, const double* coord,
               const int* dlin1, const int* dlin2, int len) {
  const int np = count_of(*npoin);
  std::fflush(stdout);
  const WriterName file(name, len);
  return dump(
      file, GetFilVer(np, 0, 0), 3, [](const char*) {},
      [&](OutFile& f) {
        say(" kr_inout: dlin %d %d %d %d \n", dlin1[0], dlin1[1], dlin1[2], dlin1[3]);
        put_vertices(f, np, coord, 3, nullptr);
        // A line that starts before position 1 is no line: no edge, and dlin2 is not read.
        const int first = dlin1[0], last = dlin1[1];
        const bool some = first >= 1 && last >= first;
        put_line_edges(f, some ? last - first + 1 : 0, some ? dlin2 + (first - 1) : dlin2);
      });
}

int zmfwrtdlin(const char* name, const double* P, const double* A, const double* B,
               const double* Pn, int len) {
  std::fflush(stdout);
  return dump(
      name, len, GetFilVer(3, 10, 10), 3, [](const char*) {},
      [&](OutFile& f) {
        f.keyword(ZmfVertices, 4);
        for (const double* x : {P, A, B, Pn}) f.line(ZmfVertices, x[0], x[1], x[2], 0);
        put_edges(f, {{2, 3, 0}, {1, 4, 1}});
        put_ints(f, ZmfCorners, {4});
      });
}

}  // extern "C"
