#include "core/kernel/surface/surrogate/cubic_net_writers.h"

#include <cstddef>

#include "core/io/high_order_writers.h"
#include "core/io/writer_frame.h"
#include "core/kernel/surface/surrogate/lagrange_nodes.h"
#include "trellio/trellio.h"

namespace {

using dravik::detail::guarded;
using dravik::detail::OutFile;
using dravik::detail::put_elements;
using dravik::detail::put_high_order_elements;
using dravik::detail::put_vertex_list;
using dravik::detail::put_vertices;
using dravik::detail::say_progress;
using dravik::detail::Scratch;
using dravik::detail::write_sections;
using dravik::detail::WriterName;

constexpr int kNetRow = 4;           // integers a triangle or segment row
constexpr int kNetSegmentNodes = 2;  // extra nodes of a cubic segment
constexpr int kNetFaceNodes = 7;     // ... of a cubic triangle
constexpr int kNotPlaced = -999;     // first coordinate of a node not yet placed

void net_progress(const WriterName& file, int ndimn, int npoin, int nface) {
  say_progress("  %% Output %s Mesh ndimn=%d, mpoin=%d, mface=%d  \n", file.c_str(), ndimn, npoin,
               nface);
}

// The node array of the conversions: n rows of 3, each marked not placed, and its stamps.
struct NetNodeWork {
  Scratch<int> pmark;
  Scratch<double> node;
  explicit NetNodeWork(int n)
      : pmark(static_cast<std::size_t>(n), "cubic net stamps"),
        node(static_cast<std::size_t>(3) * n, "cubic net nodes") {
    for (int i = 0; i < n; ++i) {
      pmark[i] = 0;
      node[3 * i] = kNotPlaced;
      node[3 * i + 1] = node[3 * i + 2] = 0.0;
    }
  }
};

// The arguments of the interpolating cubic writers, as the caller gave them.
struct NetArgs {
  const int *ndimn, *npoin, *nline, *nface;
  const double* coord;
  const int *bline, *bliho, *ledge, *bface, *bfaho, *lfasu;
};

// The cubic mesh through its Lagrange nodes; with a located pair (coop, coon) the pair follows
// the nodes as two corners joined by an edge of reference 1, and the lines are written too.
int write_lagrange_net(const WriterName& file, const NetArgs& a, const double* coop,
                       const double* coon) {
  return guarded([&] {
    net_progress(file, *a.ndimn, *a.npoin, *a.nface);
    const bool located = coop != nullptr && coon != nullptr;
    const int np = *a.npoin > 0 ? *a.npoin : 0, nf = *a.nface > 0 ? *a.nface : 0;
    const int nl = *a.nline > 0 ? *a.nline : 0;
    const int nnode = kNetRow, nnoeh = kNetSegmentNodes, nnodh = kNetFaceNodes;
    NetNodeWork w(located ? np + 2 : np);
    int mark = 0;
    kr_p3bez2p3lag(a.ndimn, &nnode, &nnoeh, &nnodh, &np, a.nline, &nf, a.coord, a.bline, a.bliho,
                   a.bface, a.bfaho, a.lfasu, w.node.data(), &mark, w.pmark.data());
    if (located)
      for (int i = 0; i < 3; ++i) {
        w.node[3 * np + i] = coop[i];
        w.node[3 * (np + 1) + i] = coon[i];
      }
    return write_sections(file, GetFilVer(np, 0, *a.nface), 3, [&](OutFile& f) {
      put_vertices(f, located ? np + 2 : np, w.node.data(), 3, nullptr);
      put_high_order_elements(f, ZmfTrianglesP3, nf, a.bface, kNetRow, 3, a.bfaho, kNetFaceNodes,
                              a.lfasu);
      if (!located) return;
      put_high_order_elements(f, ZmfEdgesP3, nl, a.bline, kNetRow, 2, a.bliho, kNetSegmentNodes,
                              a.ledge);
      const int pair[3] = {np + 1, np + 2, 1};
      put_elements(f, ZmfEdges, 1, pair, 3, 2, pair + 2, 3);
      put_vertex_list(f, ZmfCorners, 2, pair);
    });
  });
}

}  // namespace

extern "C" {

int zmfwrtmshp3(const char* name, const int* ndimn, const int* npoin, const int* nline,
                const int* nface, const double* coord, const int* bline, const int* bliho,
                const int* ledge, const int* bface, const int* bfaho, const int* lfasu, int len) {
  return write_lagrange_net(
      WriterName(name, len),
      {ndimn, npoin, nline, nface, coord, bline, bliho, ledge, bface, bfaho, lfasu}, nullptr,
      nullptr);
}

int zmfwrtmshp3loc(const char* name, const int* ndimn, const int* npoin, const int* nline,
                   const int* nface, const double* coord, const int* bline, const int* bliho,
                   const int* ledge, const int* bface, const int* bfaho, const int* lfasu,
                   const double* coop, const double* coon, int len) {
  return write_lagrange_net(
      WriterName(name, len),
      {ndimn, npoin, nline, nface, coord, bline, bliho, ledge, bface, bfaho, lfasu}, coop, coon);
}

int zmfwrtmshp3p2(const char* name, const int* ndimn, const int* npoin, const int* npop1,
                  const int* nline, const int* nface, const double* coord, const int* bline,
                  const int* bliho, const int* ledge, const int* bface, const int* bfaho,
                  const int* lfasu, int len) {
  return guarded([&] {
    const WriterName file(name, len);
    net_progress(file, *ndimn, *npoin, *nface);
    const int np = *npoin > 0 ? *npoin : 0, nf = *nface > 0 ? *nface : 0;
    const int nl = *nline > 0 ? *nline : 0;
    const int nnode = kNetRow, nnoeh = kNetSegmentNodes, nnodh = kNetFaceNodes, nnoe2 = 1,
              nnod2 = 3;
    NetNodeWork w(np);
    Scratch<int> blih2(static_cast<std::size_t>(nl) + 1, "quadratic segment nodes");
    Scratch<int> bfah2(static_cast<std::size_t>(3) * (nf + 1), "quadratic triangle nodes");
    int mark = 0, npop2 = *npop1;
    kr_p3bez2p2lag(ndimn, &nnode, &nnoeh, &nnodh, &np, &np, &nl, &nf, coord, bline, bliho, bface,
                   bfaho, lfasu, npop1, &npop2, w.node.data(), &nnoe2, &nnod2, blih2.data(),
                   bfah2.data(), &mark, w.pmark.data());
    return write_sections(file, GetFilVer(np, 0, *nface), 3, [&](OutFile& f) {
      put_vertices(f, npop2, w.node.data(), 3, nullptr);
      put_high_order_elements(f, ZmfTrianglesP2, nf, bface, kNetRow, 3, bfah2.data(), nnod2, lfasu);
      put_high_order_elements(f, ZmfEdgesP2, nl, bline, kNetRow, 2, blih2.data(), nnoe2, ledge);
    });
  });
}

int zmfwrtmshp3control(const char* name, const int* ndimn, const int* npoin, const int* nface,
                       const double* coord, const int* /*bface*/, const int* bfaho,
                       const int* lfasu, int len) {
  return guarded([&] {
    const WriterName file(name, len);
    net_progress(file, *ndimn, *npoin, *nface);
    const int nf = *nface > 0 ? *nface : 0;
    return write_sections(file, GetFilVer(*npoin, 0, *nface), 3, [&](OutFile& f) {
      put_vertices(f, *npoin, coord, 3, nullptr);
      // Three triangles a face, fanned from the centre over each side's two nodes.
      Scratch<int> tri(static_cast<std::size_t>(12) * nf, "control triangles");
      for (std::ptrdiff_t t = 0; t < nf; ++t) {
        const int* e = bfaho + kNetFaceNodes * t;
        for (int j = 0; j < 3; ++j) {
          int* r = tri.data() + 4 * (3 * t + j);
          r[0] = e[6];
          r[1] = e[2 * j];
          r[2] = e[2 * j + 1];
          r[3] = lfasu[t];
        }
      }
      put_elements(f, ZmfTriangles, 3 * nf, tri.data(), 4, 3, tri.data() + 3, 4);
    });
  });
}

}  // extern "C"
