#include "core/dumps/patch_dumps.h"

#include <cstdio>
#include <string>

#include "core/dumps/dump_frame.h"
#include "core/foundation/dump_names.h"
#include "core/io/solution_writers.h"
#include "core/io/writer_frame.h"
#include "trellio/trellio.h"

namespace {

using namespace dravik::detail;

constexpr const char* kPatch = "  %% dumping surf mesh :  %s Mesh ndimn=%d, mpoin=%d surf=%d\n";

// The boundary normals bconr(3:5, b), paired with the vertex bconi(1, b).
void put_boundary_normals(OutFile& f, int nb, const int* bconi, const double* bconr) {
  f.keyword(ZmfNormals, nb);
  for (int b = 0; b < nb; ++b)
    f.line(ZmfNormals, bconr[5 * b + 2], bconr[5 * b + 3], bconr[5 * b + 4]);
  f.keyword(ZmfNormalAtVertices, nb);
  for (int b = 0; b < nb; ++b) f.line(ZmfNormalAtVertices, b + 1, bconi[6 * b]);
}

// Every face: shown(f) gives its reference, or a negative value for a cleared line.
template <class Shown>
void put_faces(OutFile& f, int nf, const int* bface, Shown&& shown) {
  f.keyword(ZmfTriangles, nf);
  for (int t = 1; t <= nf; ++t) {
    const int ref = shown(t);
    const int* v = bface + 4 * (t - 1);
    if (ref < 0)
      f.line(ZmfTriangles, 0, 0, 0, 0);
    else
      f.line(ZmfTriangles, v[0], v[1], v[2], ref);
  }
}

// The faces whose reference is `surf`, with it.
void put_surface_faces(OutFile& f, int nf, const int* bface, const int* lfasu, int surf,
                       const int* renumber) {
  int n = 0;
  for (int t = 0; t < nf; ++t) n += lfasu[t] == surf;
  f.keyword(ZmfTriangles, n);
  auto num = [&](int v) { return renumber != nullptr ? renumber[v - 1] : v; };
  for (int t = 0; t < nf; ++t) {
    const int* v = bface + 4 * t;
    if (lfasu[t] == surf) f.line(ZmfTriangles, num(v[0]), num(v[1]), num(v[2]), lfasu[t]);
  }
}

}  // namespace

extern "C" {

int zmfwrtisurf(const char* name, const int* ndimn, const int* nboun, const int* nface,
                const int* bconi, const int* lpoib, const double* coord, const int* colpoi,
                const int* bface, const int* lfasu, const int* isurf, int len) {
  const int nb = count_of(*nboun), nf = count_of(*nface);
  std::fflush(stdout);
  const WriterName file(name, len);
  return dump(
      file, GetFilVer(nb, 0, nf), 3, [](const char*) {},
      [&](OutFile& f) {
        say(kPatch, file.c_str(), *ndimn, *nboun, *isurf);
        f.keyword(ZmfVertices, nb);
        for (int b = 0; b < nb; ++b) {
          const int v = bconi[6 * b];
          const double* x = coord + 3 * (v - 1);
          f.line(ZmfVertices, x[0], x[1], x[2], colpoi[v - 1]);
        }
        put_surface_faces(f, nf, bface, lfasu, *isurf, lpoib);
      });
}

int zmfwrtisurffr(const char* name, const int* ndimn, const int* npoin, const int* npoi0,
                  const int* nboun, const int* nface, const int* bconi, const double* bconr,
                  const int* lpoib, const double* coord, const int* colpoi, const int* bface,
                  const int* lfasu, const double* met, const int* isurf, int len) {
  const int np = count_of(*npoin), np0 = *npoi0, nb = count_of(*nboun), nf = count_of(*nface);
  (void)lpoib;
  WriterName base(name, len);
  base.cut_at(".mesh");
  base.append(".");
  base.append_number(*isurf);
  WriterName mesh_given = base, sol_given = base;
  mesh_given.append(".meshb");
  sol_given.append(".solb");
  // A patch of the surface pass at -v 2: beside the output, under its name.
  const std::string mesh_name = dump_name(mesh_given.c_str());
  if (mesh_name.empty()) return DRAVIK_WRITE_OK;
  const WriterName mesh(mesh_name.c_str(), static_cast<int>(mesh_name.size()));
  std::fflush(stdout);
  const int rc = dump(
      mesh, GetFilVer(np, 0, nf), 3, [](const char*) {},
      [&](OutFile& f) {
        say(kPatch, mesh.c_str(), *ndimn, *npoin, *isurf);
        put_vertices(f, np, coord, 3, colpoi);
        put_surface_faces(f, nf, bface, lfasu, *isurf, nullptr);
        f.keyword(ZmfCorners, np > np0 ? np - np0 : 0);
        for (int j = np0 + 1; j <= np; ++j) f.line(ZmfCorners, j);
        put_boundary_normals(f, nb, bconi, bconr);
      });
  if (rc != DRAVIK_WRITE_OK) return rc;
  const std::string metric = dump_name(sol_given.c_str());
  if (metric.empty()) return DRAVIK_WRITE_OK;
  return zmfwrtmet(metric.c_str(), ndimn, npoin, met, static_cast<int>(metric.size()));
}

int zmfwrtisurfcav(const char* name, const int* ndimn, const int* npoin, const int* npoi0,
                   const int* nboun, const int* nface, const int* bconi, const double* bconr,
                   const int* /*lpoib*/, const double* coord, const int* bface, const int* lfasu,
                   const int* mark, const int* fmark, const int* isurf, int len) {
  const int np = count_of(*npoin), nb = count_of(*nboun), nf = count_of(*nface);
  std::fflush(stdout);
  const WriterName file(name, len);
  return dump(
      file, GetFilVer(np, 0, nf), 3, [](const char*) {},
      [&](OutFile& f) {
        say(kPatch, file.c_str(), *ndimn, *npoin, *isurf);
        put_vertices(f, np, coord, 3, nullptr);
        put_faces(f, nf, bface, [&](int t) {
          const bool on = *isurf == 0 || lfasu[t - 1] == *isurf;
          return on && fmark[t - 1] == *mark ? lfasu[t - 1] + 10000 : -1;
        });
        put_ints(f, ZmfCorners, {*npoi0});
        put_boundary_normals(f, nb, bconi, bconr);
      });
}

int zmfwrtisurfcav2(const char* name, const int* ndimn, const int* npoin, const int* npoi0,
                    const int* /*nboun*/, const int* nface, const int* /*bconi*/,
                    const double* bconr, const int* lpoib, const double* coord, const int* bface,
                    const int* lfasu, int* mark, int* fmark, int* pmark, const int* nfsup,
                    const int* fasup, int len) {
  const int np = count_of(*npoin), nf = count_of(*nface), nc = count_of(*nfsup);
  // Stamped before opening: the caller's state does not hang on the file.
  ++*mark;
  for (int k = 0; k < nc; ++k) {
    const int t = fasup[k];
    if (t <= 0) continue;
    fmark[t - 1] = *mark;
    for (int j = 0; j < 3; ++j) pmark[bface[4 * (t - 1) + j] - 1] = *mark;
  }
  std::fflush(stdout);
  const WriterName file(name, len);
  return dump(
      file, GetFilVer(np, 0, nf), 3, [](const char*) {},
      [&](OutFile& f) {
        say("  %% dumping surf mesh :  %s Mesh ndimn=%d, npoin=%d nfsup=%d\n", file.c_str(), *ndimn,
            *npoin, *nfsup);
        put_vertices(f, np, coord, 3, nullptr);
        say(" cavity = ");
        for (int k = 0; k < nc; ++k) say(" %d ", fasup[k]);
        say("\n");
        put_faces(f, nf, bface, [&](int t) {
          if (fmark[t - 1] != *mark) return -1;
          const int* v = bface + 4 * (t - 1);
          say(" cavity triangle bface %d %d %d %d \n", v[0], v[1], v[2], lfasu[t - 1]);
          return lfasu[t - 1];
        });
        put_ints(f, ZmfCorners, {*npoi0});
        int nn = 1;
        for (int v = 0; v < np; ++v) nn += pmark[v] == *mark;
        auto normal = [&](int v) {
          const double* n = bconr + 5 * (lpoib[v - 1] - 1) + 2;
          f.line(ZmfNormals, n[0], n[1], n[2]);
        };
        f.keyword(ZmfNormals, nn);
        for (int v = 1; v <= np; ++v)
          if (pmark[v - 1] == *mark) normal(v);
        normal(*npoi0);
        f.keyword(ZmfNormalAtVertices, nn);
        int k = 0;
        for (int v = 1; v <= np; ++v)
          if (pmark[v - 1] == *mark) f.line(ZmfNormalAtVertices, ++k, v);
        f.line(ZmfNormalAtVertices, ++k, *npoi0);
      });
}

int zmfwrtilinecav(const char* name, const int* ndimn, const int* npoin, const int* npoi0,
                   const int* nboun, const int* nface, const int* bconi, const double* bconr,
                   const int* /*lpoib*/, const double* coord, const int* bface, const int* lfasu,
                   const int* mark, const int* fmark, const int* nsurf, const int* lsurf, int len) {
  const int np = count_of(*npoin), nb = count_of(*nboun), nf = count_of(*nface),
            ns = count_of(*nsurf);
  std::fflush(stdout);
  const WriterName file(name, len);
  return dump(
      file, GetFilVer(np, 0, nf), 3, [](const char*) {},
      [&](OutFile& f) {
        say(kPatch, file.c_str(), *ndimn, *npoin, *nsurf);
        put_vertices(f, np, coord, 3, nullptr);
        put_faces(f, nf, bface, [&](int t) {
          for (int s = 0; s < ns; ++s)
            if (lfasu[t - 1] == lsurf[s]) return lfasu[t - 1] + (fmark[t - 1] == *mark ? 10000 : 0);
          return -1;
        });
        put_ints(f, ZmfCorners, {*npoi0});
        put_boundary_normals(f, nb, bconi, bconr);
      });
}

}  // extern "C"
