#include "core/dumps/surface_dumps.h"

#include "core/dumps/dump_frame.h"
#include "core/io/writer_frame.h"
#include "trellio/trellio.h"

namespace {

using namespace dravik::detail;

int write_surface(const char* name, int len, int ndimn, int mpoin, int mface, const double* coord,
                  const int* bface, const int* lfasu, const int* corner, int ref_stride = 1) {
  const WriterName file(name, len);
  say("  %% Output %s Mesh ndimn=%d, mpoin=%d,  mface=%d  \n", file.c_str(), ndimn, mpoin, mface);
  return guarded([&] {
    return write_sections(file, GetFilVer(mpoin, 0, mface), 3, [&](OutFile& f) {
      put_vertices(f, mpoin, coord, 3, nullptr);
      put_elements(f, ZmfTriangles, mface, bface, 4, 3, lfasu, ref_stride);
      if (corner != nullptr) put_vertex_list(f, ZmfCorners, 1, corner);
    });
  });
}

}  // namespace

extern "C" {

int zmfwrtmshsurfref(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                     const double* coord, const int* bface, const int* lfasu, int len) {
  return write_surface(name, len, *ndimn, *mpoin, *mface, coord, bface, lfasu, nullptr);
}

int zmfwrtmshsurfref2(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                      const double* coord, const int* bface, const int* lfasu, const int* ipoi1,
                      int len) {
  return write_surface(name, len, *ndimn, *mpoin, *mface, coord, bface, lfasu, ipoi1);
}

int zmfwrtmshfrosurf(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                     const double* coord, const int* bface, const int* lfasu, const int* nffro,
                     const int* lffro, int len) {
  const WriterName file(name, len);
  say("  %% Output %s Mesh ndimn=%d, mpoin=%d,  mface=%d  \n", file.c_str(), *ndimn, *mpoin,
      *mface);
  auto kept = [&](int k) {
    const int t = lffro[k];
    return t > 0 && t <= *mface && bface[4 * (t - 1)] > 0;
  };
  int n = 0;
  for (int k = 0; k < *nffro; ++k) n += kept(k);
  return guarded([&] {
    return write_sections(file, GetFilVer(*mpoin, 0, n), 3, [&](OutFile& f) {
      put_vertices(f, *mpoin, coord, 3, nullptr);
      f.keyword(ZmfTriangles, n);
      for (int k = 0; k < *nffro; ++k) {
        if (!kept(k)) continue;
        const int* v = bface + 4 * (lffro[k] - 1);
        f.line(ZmfTriangles, v[0], v[1], v[2], lfasu[lffro[k] - 1]);
      }
    });
  });
}

int zmfwrtmshsurf(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                  const double* coord, const int* bface, int len) {
  // The fourth entry of each row is its reference here.
  return write_surface(name, len, *ndimn, *mpoin, *mface, coord, bface, bface + 3, nullptr, 4);
}

int zmfwrtmshblsurfref(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                       const double* coord, const int* colpoi, const double* bldno, int* mark,
                       int* pmark, const int* bface, const int* lfasu, int len) {
  const int np = count_of(*mpoin), nf = count_of(*mface);
  // Stamped before opening, so that the caller's state does not hang on the file.
  ++*mark;
  for (int t = 0; t < nf; ++t) {
    const int* v = bface + 4 * t;
    if (v[0] <= 0) continue;
    for (int k = 0; k < 3; ++k) pmark[v[k] - 1] = *mark;
  }
  int nn = 0;
  for (int i = 0; i < np; ++i) nn += pmark[i] == *mark;
  return dump(
      name, len, GetFilVer(np, 0, nf), 3,
      [&](const char* file) {
        say("  %% Output %s Mesh ndimn=%d, mpoin=%d,  mface=%d  \n", file, *ndimn, *mpoin, *mface);
      },
      [&](OutFile& f) {
        put_vertices(f, np, coord, 3, colpoi);
        put_elements(f, ZmfTriangles, nf, bface, 4, 3, lfasu, 1);
        f.keyword(ZmfNormals, nn);
        for (int i = 0; i < np; ++i)
          if (pmark[i] == *mark)
            f.line(ZmfNormals, bldno[3 * i], bldno[3 * i + 1], bldno[3 * i + 2]);
        f.keyword(ZmfNormalAtVertices, nn);
        int k = 0;
        for (int i = 0; i < np; ++i)
          if (pmark[i] == *mark) f.line(ZmfNormalAtVertices, ++k, i + 1);
      });
}

int zmfwrtmshsurflen(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                     const double* coord, const int* bface, const int* lfasu, const int* nelon,
                     const int* nesho, const int* lelon, const int* lesho, int len) {
  const int np = count_of(*mpoin), nf = count_of(*mface), nl = count_of(*nelon),
            ns = count_of(*nesho);
  return dump(
      name, len, GetFilVer(np, 0, nf), 3,
      [&](const char* file) {
        say("  %% Output %s Mesh ndimn=%d, mpoin=%d,  mface=%d  \n", file, *ndimn, *mpoin, *mface);
      },
      [&](OutFile& f) {
        put_vertices(f, np, coord, 3, nullptr);
        put_elements(f, ZmfTriangles, nf, bface, 4, 3, lfasu, 1);
        // Side s of a triangle joins its vertices in positions (2 3), (3 1), (1 2).
        static constexpr int kSide[3][2] = {{1, 2}, {2, 0}, {0, 1}};
        auto side = [&](const int* row, int ref) {
          const int* v = bface + 4 * static_cast<std::ptrdiff_t>(row[0] - 1);
          f.line(ZmfEdges, v[kSide[row[1] - 1][0]], v[kSide[row[1] - 1][1]], ref);
        };
        f.keyword(ZmfEdges, nl + ns);
        for (int k = 0; k < nl; ++k) side(lelon + 2 * k, 1);
        for (int k = 0; k < ns; ++k) side(lesho + 2 * k, 2);
      });
}

}  // extern "C"
