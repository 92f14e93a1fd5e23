// What the diagnostic dumps share beyond the writer frame: the progress line before the file,
// extra points after the mesh vertices, and the lines of listed or marked entities.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "core/io/writer_frame.h"
#include "trellio/trellio.h"

namespace dravik::detail {

// The progress line (announce(file name)), then the file written by body; a failed creation
// prints the frame's error line and writes nothing.
template <class Announce, class Body>
int dump(const WriterName& file, int version, int dim, Announce&& announce, Body&& body) {
  return guarded([&] {
    std::forward<Announce>(announce)(file.c_str());
    return write_sections(file, version, dim, std::forward<Body>(body));
  });
}

template <class Announce, class Body>
int dump(const char* name, int len, int version, int dim, Announce&& announce, Body&& body) {
  const WriterName file(name, len);
  return dump(file, version, dim, std::forward<Announce>(announce), std::forward<Body>(body));
}

// The mesh vertices followed by nextra points (3 reals each), all with reference 0.
void put_vertices_and(OutFile& f, int mpoin, const double* coord, int nextra,
                      const double* const* extra);

inline void put_vertices_and(OutFile& f, int mpoin, const double* coord,
                             std::initializer_list<const double*> extra) {
  put_vertices_and(f, mpoin, coord, static_cast<int>(extra.size()), extra.begin());
}

// A keyword holding the given single-vertex lines (Corners, RequiredVertices).
inline void put_ints(OutFile& f, int kwd, std::initializer_list<int> v) {
  put_vertex_list(f, kwd, static_cast<int>(v.size()), v.begin());
}

// One element line from a row of nv vertex numbers, their absolute values when `abs`.
inline void put_row(OutFile& f, int kwd, const int* v, int nv, bool abs, int ref) {
  auto a = [&](int k) { return abs ? std::abs(v[k]) : v[k]; };
  if (nv == 2) f.line(kwd, a(0), a(1), ref);
  if (nv == 3) f.line(kwd, a(0), a(1), a(2), ref);
  if (nv == 4) f.line(kwd, a(0), a(1), a(2), a(3), ref);
  if (nv == 5) f.line(kwd, a(0), a(1), a(2), a(3), a(4), ref);
  if (nv == 6) f.line(kwd, a(0), a(1), a(2), a(3), a(4), a(5), ref);
}

// The rows rows(width, .) of the nl listed entities, with ref(k) for the k-th (1-based).
template <class Ref>
void put_listed(OutFile& f, int kwd, int nl, const int* list, const int* rows, int width, int nv,
                bool abs, Ref&& ref) {
  f.keyword(kwd, nl > 0 ? nl : 0);
  for (int k = 1; k <= nl; ++k) {
    const int e = list[k - 1];
    put_row(f, kwd, rows + static_cast<std::ptrdiff_t>(width) * (e - 1), nv, abs, ref(k, e));
  }
}

// A keyword of edges given as (p, q, reference) triples.
inline void put_edges(OutFile& f, std::initializer_list<std::initializer_list<int>> edges) {
  f.keyword(ZmfEdges, static_cast<int64_t>(edges.size()));
  for (const auto& e : edges) {
    const int* v = e.begin();
    f.line(ZmfEdges, v[0], v[1], v[2]);
  }
}

// The first nonnegative count, for counts that callers may pass negative.
inline int count_of(int n) { return n > 0 ? n : 0; }

}  // namespace dravik::detail
