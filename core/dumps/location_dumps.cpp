#include "core/dumps/location_dumps.h"

#include "core/dumps/dump_frame.h"
#include "core/io/writer_frame.h"
#include "trellio/trellio.h"

namespace {

using namespace dravik::detail;

// The located point mpoin + 1 (required), joined to the first listed vertex (reference 100)
// when there is one, and the listed vertices as corners.
void put_located(OutFile& f, int np, int nl, const int* list) {
  if (nl > 0) put_edges(f, {{np + 1, list[0], 100}});
  put_ints(f, ZmfRequiredVertices, {np + 1});
  put_vertex_list(f, ZmfCorners, nl, list);
}

}  // namespace

extern "C" {

int zmfwrtmshbak(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                 const double* coord, const int* bface, const int* lfasu, const double* cor,
                 const int* nlist, const int* list, int len) {
  const WriterName file(name, len);
  const int np = *mpoin, nf = *mface, nl = *nlist > 0 ? *nlist : 0;
  say("  %% Output %s Mesh ndimn=%d, mpoin=%d,  mface=%d  \n", file.c_str(), *ndimn, np, nf);
  return guarded([&] {
    return write_sections(file, GetFilVer(np + 1, 0, nf), 3, [&](OutFile& f) {
      put_vertices_and(f, np, coord, {cor});
      put_elements(f, ZmfTriangles, nf, bface, 4, 3, lfasu, 1);
      put_located(f, np, nl, list);
    });
  });
}

int zmfwrtmshvbak(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                  const int* melem, const double* coord, const int* bface, const int* lfasu,
                  const int* intmat, const double* cor, const int* nlist, const int* list,
                  int len) {
  const int np = count_of(*mpoin), nf = count_of(*mface), ne = count_of(*melem),
            nl = count_of(*nlist);
  return dump(
      name, len, GetFilVer(np + 1, ne, nf), 3,
      [&](const char* file) {
        say("  %% Output %s Mesh ndimn=%d, mpoin=%d,  mface=%d  \n", file, *ndimn, *mpoin, *mface);
      },
      [&](OutFile& f) {
        put_vertices_and(f, np, coord, {cor});
        put_elements(f, ZmfTriangles, nf, bface, 4, 3, lfasu, 1);
        put_elements(f, ZmfTetrahedra, ne, intmat, 4, 4, nullptr, 0);
        put_located(f, np, nl, list);
      });
}

int zmfwrtmshedgbak(const char* name, const int* ndimn, const int* mpoin, const int* medge,
                    const double* coord, const int* inpoed, const int* ledge, const double* coop,
                    const double* coon, int len) {
  const int np = count_of(*mpoin), ne = count_of(*medge);
  return dump(
      name, len, GetFilVer(np + 2, ne, 0), 3,
      [&](const char* file) {
        say("  %% Output %s Mesh ndimn=%d, mpoin=%d,  medge=%d  \n", file, *ndimn, *mpoin, *medge);
      },
      [&](OutFile& f) {
        put_vertices_and(f, np, coord, {coop, coon});
        put_elements(f, ZmfEdges, ne, inpoed, 4, 2, ledge, 1);
        put_ints(f, ZmfRequiredVertices, {np + 1, np + 2});
        // A second Edges section: the segment between the two points.
        put_edges(f, {{np + 1, np + 2, 0}});
      });
}

int zmfwrtmshbak2(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                  const double* coord, const int* bface, const int* /*lfasu*/, const double* cor,
                  const int* nlist, const int* list, int len) {
  const int np = count_of(*mpoin), nl = count_of(*nlist);
  return dump(
      name, len, GetFilVer(np + 1, 0, nl), 3,
      [&](const char* file) {
        say("  %% Output %s Mesh ndimn=%d, mpoin=%d,  mface=%d  \n", file, *ndimn, *mpoin, *mface);
      },
      [&](OutFile& f) {
        put_vertices_and(f, np, coord, {cor});
        say(" nlsit %lld \n", static_cast<long long>(*nlist));
        put_listed(f, ZmfTriangles, nl, list, bface, 4, 3, false, [&](int, int t) {
          const int* v = bface + 4 * static_cast<std::ptrdiff_t>(t - 1);
          say(" face %d %d %d\n", v[0], v[1], v[2]);
          return 10000;
        });
        put_ints(f, ZmfRequiredVertices, {np + 1});
      });
}

}  // extern "C"
