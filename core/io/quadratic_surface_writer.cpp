#include "core/io/quadratic_surface_writer.h"

#include <cmath>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/io/writer_frame.h"
#include "trellio/trellio.h"

namespace {

using namespace dravik::detail;

void cross3(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

double norm3(const double* a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

// Ends of edge k of a triangle: the edge opposite vertex k.
constexpr int kP2EdgeEnds[3][2] = {{2, 3}, {1, 3}, {1, 2}};

// Prints the triangle f and its neighbours for an edge that its neighbour g does not hold, and
// ends the run: the nodes could not be shared.
[[noreturn]] void broken_neighbours(int mface, const int* bface, const int* bfavois, int f, int k,
                                    int a, int b, int g) {
  auto tri = dravik::table<4>(bface);
  auto vois = dravik::table<4>(bfavois);
  say("  ## ERROR: (INTERNAL) idxVoi %d \n", -1);
  say("  Face %d %d %d edge %d [%d %d] \n", tri(1, f), tri(2, f), tri(3, f), k - 1, a, b);
  say("   ---voi \n");
  for (int j = 1; j <= 3; ++j) {
    const int v = vois(j, f);
    if (v >= 1 && v <= mface) say("   Face %d %d %d \n", tri(1, v), tri(2, v), tri(3, v));
  }
  say("   ---voi \n");
  if (g >= 1 && g <= mface) say("  Face %d %d %d \n", tri(1, g), tri(2, g), tri(3, g));
  dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

}  // namespace

extern "C" {

void c_gettang(const double* edge, const double* norm, double* tang) {
  double en[3], t[3];
  cross3(edge, norm, en);
  cross3(norm, en, t);
  const double lt = norm3(t);
  const double s = lt > 0 ? norm3(edge) / lt : 0.0;
  for (int j = 0; j < 3; ++j) tang[j] = lt > 0 ? s * t[j] : 0.0;
}

int isPlaneSurface(int isurf, const int* lsur1, const int* lsur2) {
  if (isurf < 1 || lsur1 == nullptr || (isurf > 1 && lsur2 == nullptr)) return 0;
  const int start = isurf == 1 ? 1 : lsur2[isurf - 2];
  return lsur1[start - 1] == 1 ? 1 : 0;
}

int cmp_int2(const void* i1, const void* i2) {
  const int a = *static_cast<const int*>(i1), b = *static_cast<const int*>(i2);
  return (a > b) - (a < b);
}

void printia(const char* name, const void* p, int len) {
  const WriterName n(name, len);
  std::printf("array %s  pointer @  is %p \n", n.c_str(), p);
  std::fflush(stdout);
}

void kro_pause(const int* /*k*/) {}

int zmfwrtp2(const char* name, const int* ndimn, const int* mpoin, const int* mface,
             const double* coord, const int* lpoib, const int* bface, const int* bfavois,
             const int* bfaref, const int* nboun, const int* bconi, const double* bconr, int len) {
  return guarded([&] {
    const WriterName file(name, len);
    const int np = *mpoin > 0 ? *mpoin : 0, nf = *mface > 0 ? *mface : 0, nb = *nboun;
    say_progress("  %% Output %s Mesh ndimn=%d, mpoin=%d, melem=%d, mface=%d\n", file.c_str(),
                 *ndimn, *mpoin, 0, *mface);
    auto tri = dravik::table<4>(bface);
    auto vois = dravik::table<4>(bfavois);
    auto xyz = dravik::table<3>(coord);
    auto bc = dravik::table<6>(bconi);
    auto br = dravik::table<5>(bconr);

    // Surface vertices numbered in order of first appearance.
    Scratch<int> renum(static_cast<std::size_t>(np), "surface numbers");
    Scratch<int> old(static_cast<std::size_t>(3) * nf, "surface vertices");
    for (int i = 0; i < np; ++i) renum[i] = 0;
    int nsurf = 0;
    for (int f = 1; f <= nf; ++f)
      for (int j = 1; j <= 3; ++j) {
        const int v = tri(j, f);
        if (v < 1 || v > np) return unwritten(file.c_str());
        if (renum[v - 1] == 0) {
          renum[v - 1] = ++nsurf;
          old[nsurf - 1] = v;
        }
      }
    say(" Number of Surface points %d \n", nsurf);

    // One node per edge, shared by the two triangles of the edge: at most three a triangle.
    Scratch<int> slot(static_cast<std::size_t>(3) * nf, "edge nodes");
    Scratch<double> node(static_cast<std::size_t>(9) * nf, "edge nodes");
    for (int s = 0; s < 3 * nf; ++s) slot[s] = 0;
    auto surface_normal = [&](int v) -> const double* {
      const int ib = lpoib[v - 1];
      return ib >= 1 && ib <= nb && bc(4, ib) == 2 ? &br(3, ib) : nullptr;
    };
    int nnode = 0;
    auto new_node = [&](int a, int b) {
      double* p = node.data() + 3 * nnode;
      const double *na = surface_normal(a), *nbv = surface_normal(b);
      for (int j = 1; j <= 3; ++j) p[j - 1] = 0.5 * (xyz(j, a) + xyz(j, b));
      if (na != nullptr && nbv != nullptr) {
        double e[3], ta[3], tb[3];
        for (int j = 1; j <= 3; ++j) e[j - 1] = xyz(j, b) - xyz(j, a);
        c_gettang(e, na, ta);
        c_gettang(e, nbv, tb);
        for (int j = 0; j < 3; ++j) p[j] += 0.125 * (ta[j] - tb[j]);
      }
      return ++nnode;
    };
    for (int f = 1; f <= nf; ++f)
      for (int k = 1; k <= 3; ++k) {
        const int a = tri(kP2EdgeEnds[k - 1][0], f), b = tri(kP2EdgeEnds[k - 1][1], f);
        int& mine = slot[3 * (f - 1) + k - 1];
        const int g = vois(k, f);
        if (g == 0) {
          if (mine == 0) mine = new_node(a, b);
          continue;
        }
        int kg = 0;
        if (g >= 1 && g <= nf)
          for (int j = 1; j <= 3 && kg == 0; ++j) {
            const int c = tri(kP2EdgeEnds[j - 1][0], g), d = tri(kP2EdgeEnds[j - 1][1], g);
            if ((c == a && d == b) || (c == b && d == a)) kg = j;
          }
        if (kg == 0) broken_neighbours(nf, bface, bfavois, f, k, a, b, g);
        int& theirs = slot[3 * (g - 1) + kg - 1];
        if (mine == 0) mine = theirs != 0 ? theirs : new_node(a, b);
        if (theirs == 0) theirs = mine;
      }
    say(" %d P2-Ver %d-P1 %d-P2 \n", nnode, 0, *mface);

    return write_sections(file, GetFilVer(np, 0, nf), 3, [&](OutFile& out) {
      const int nv = nsurf + nnode;
      Scratch<double> pts(static_cast<std::size_t>(3) * nv, "P2 vertices");
      for (int s = 0; s < nsurf; ++s)
        for (int j = 1; j <= 3; ++j) pts[3 * s + j - 1] = xyz(j, old[s]);
      for (int s = 0; s < 3 * nnode; ++s) pts[3 * nsurf + s] = node[s];
      put_vertices(out, nv, pts.data(), 3, nullptr);
      Scratch<int> rows(static_cast<std::size_t>(7) * nf, "P2 triangles");
      for (int f = 1; f <= nf; ++f) {
        int* r = rows.data() + 7 * (f - 1);
        const int* s = slot.data() + 3 * (f - 1);
        for (int j = 1; j <= 3; ++j) r[j - 1] = renum[tri(j, f) - 1];
        // Nodes of the edges 12, 23 and 31: edges 3, 1 and 2.
        r[3] = s[2] + nsurf;
        r[4] = s[0] + nsurf;
        r[5] = s[1] + nsurf;
        r[6] = bfaref[f - 1];
      }
      put_elements(out, ZmfTrianglesP2, nf, rows.data(), 7, 6, rows.data() + 6, 7);
    });
  });
}

}  // extern "C"
