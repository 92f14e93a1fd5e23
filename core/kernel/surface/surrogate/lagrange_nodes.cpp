#include "core/kernel/surface/surrogate/lagrange_nodes.h"

#include <stdint.h>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/surface/surrogate/patch_evaluation.h"
#include "utils/tuple_hash.h"

namespace {

using dravik::detail::say;

// Weights of the cubic nodes, in the slot order of bliho and bfaho.
constexpr double kLineNodes[2][2] = {{2, 1}, {1, 2}};
constexpr double kFaceNodes[7][3] = {{2, 1, 0}, {1, 2, 0}, {0, 2, 1}, {0, 1, 2},
                                     {1, 0, 2}, {2, 0, 1}, {1, 1, 1}};
// Mid-edge weights of the face edges V1-V2, V2-V3, V3-V1.
constexpr double kFaceMids[3][3] = {{0.5, 0.5, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}};
constexpr double kHalf = 0.5;

// The arrays both conversions read, with the stamp that says which points of coola are done.
struct Surrogate {
  int npoin, nline, nface;
  const double* coord;
  dravik::DynTable<const int> bline, bliho, bface, bfaho;
  dravik::Table<double, 3> coola;
  int* pmark;
  int stamp;

  bool point(int ip) const { return ip >= 1 && ip <= npoin; }
  bool done(int ip) const { return pmark[ip - 1] == stamp; }
  void copy(int ip) {
    if (!point(ip) || done(ip)) return;
    for (int i = 1; i <= 3; ++i) coola(i, ip) = coord[3 * (ip - 1) + i - 1];
    pmark[ip - 1] = stamp;
  }
  template <class F>
  void for_each_line(F&& f) const {
    for (int e = 1; e <= nline; ++e)
      if (bline(1, e) > 0) f(e);
  }
  template <class F>
  void for_each_face(F&& f) const {
    for (int g = 1; g <= nface; ++g)
      if (bface(1, g) > 0) f(g);
  }
  void line_point(int e, double u, double v, double* p) const {
    double t[3];
    kr_p3evallin(&npoin, &u, &v, coord, bline.col(e), bliho.col(e), p, t);
  }
  void face_point(int f, const double* w, double* p) const {
    double n[3];
    kr_p3eval(&npoin, &w[0], &w[1], &w[2], coord, bface.col(f), bfaho.col(f), p, n);
  }
};

Surrogate surrogate(const int* nnode, const int* nnoeh, const int* nnodh, const int* npoin,
                    const int* nline, const int* nface, const double* coord, const int* bline,
                    const int* bliho, const int* bface, const int* bfaho, double* coola, int* mark,
                    int* pmark) {
  return Surrogate{*npoin,
                   *nline,
                   *nface,
                   coord,
                   dravik::table(bline, *nnode),
                   dravik::table(bliho, *nnoeh),
                   dravik::table(bface, *nnode),
                   dravik::table(bfaho, *nnodh),
                   dravik::table<3>(coola),
                   pmark,
                   ++*mark};
}

}  // namespace

extern "C" {

void kr_p3bez2p3lag(const int* /*ndimn*/, const int* nnode, const int* nnoeh, const int* nnodh,
                    const int* npoin, const int* nline, const int* nface, const double* coord,
                    const int* bline, const int* bliho, const int* bface, const int* bfaho,
                    const int* /*lfasu*/, double* coola, int* mark, int* pmark) {
  Surrogate s = surrogate(nnode, nnoeh, nnodh, npoin, nline, nface, coord, bline, bliho, bface,
                          bfaho, coola, mark, pmark);
  // A node shared by several faces, or by a face and a line, is evaluated once, by the first.
  auto node = [&](int ip, auto&& eval) {
    if (!s.point(ip) || s.done(ip)) return;
    eval(s.coola.col(ip));
    pmark[ip - 1] = s.stamp;
  };
  s.for_each_line([&](int e) {
    s.copy(s.bline(1, e));
    s.copy(s.bline(2, e));
    for (int j = 1; j <= 2; ++j)
      node(s.bliho(j, e),
           [&](double* p) { s.line_point(e, kLineNodes[j - 1][0], kLineNodes[j - 1][1], p); });
  });
  s.for_each_face([&](int f) {
    for (int k = 1; k <= 3; ++k) s.copy(s.bface(k, f));
    for (int j = 1; j <= 7; ++j)
      node(s.bfaho(j, f), [&](double* p) { s.face_point(f, kFaceNodes[j - 1], p); });
  });
  for (int ip = 1; ip <= s.npoin; ++ip) s.copy(ip);
}

void kr_p3bez2p2lag(const int* /*ndimn*/, const int* nnode, const int* nnoeh, const int* nnodh,
                    const int* mpoin, const int* npoin, const int* nline, const int* nface,
                    const double* coord, const int* bline, const int* bliho, const int* bface,
                    const int* bfaho, const int* /*lfasu*/, const int* npop1, int* npop2,
                    double* coola, const int* nnoe2, const int* nnod2, int* blih2, int* bfah2,
                    int* mark, int* pmark) {
  int64_t hsh = 0;
  auto release = [&] {
    int err = 0;
    if (hsh != 0) utif_freehybridhashtable(&hsh, &err);
  };
  dravik::run_entry(
      [&] {
        Surrogate s = surrogate(nnode, nnoeh, nnodh, npoin, nline, nface, coord, bline, bliho,
                                bface, bfaho, coola, mark, pmark);
        const auto lh = dravik::table(blih2, *nnoe2);
        const auto fh = dravik::table(bfah2, *nnod2);
        const int cap = *mpoin;
        int size = *nface + *nline, nobj = 3 * *nface + *nline, err = 0;
        if (size >= 1) {
          utif_newhybridhashtable(&hsh, &size, &nobj, &err);
          if (err != 0) dravik::raise_exit(DRAVIK_EXIT_MEMORY);
        }
        // coola holds mpoin points: a write beyond them ends the run.
        auto room = [&](int ip) {
          if (ip <= cap) return;
          (say("  ## ERROR: KR_P3BEZ2P2LAG: INCREASE MPOIN ") << cap << ip).write();
          dravik::raise_exit(DRAVIK_EXIT_BUFFER);
        };
        auto copy = [&](int ip) {
          if (s.point(ip)) room(ip);
          s.copy(ip);
        };
        auto remember = [&](int a, int b, int ip) {
          int tuple[3] = {a < b ? a : b, a < b ? b : a, ip}, typ = 0, n = 3, nkey = 2, e = 0;
          utif_addhybridhashtab(&hsh, &typ, &n, &nkey, tuple, &e);
          if (e != 0) dravik::raise_exit(DRAVIK_EXIT_MEMORY);
        };
        auto known = [&](int a, int b) {
          int key[2] = {a < b ? a : b, a < b ? b : a}, got[3] = {0, 0, 0};
          int typ = 0, n = 3, nkey = 2, fnd = 0, e = 0;
          utif_hybridhashtabfind(&hsh, &typ, &n, &nkey, key, &fnd, got, &e);
          return fnd ? got[2] : 0;
        };
        int last = *npop1;
        s.for_each_line([&](int e) {
          const int a = s.bline(1, e), b = s.bline(2, e);
          copy(a);
          copy(b);
          room(++last);
          s.line_point(e, kHalf, kHalf, s.coola.col(last));
          lh(1, e) = last;
          remember(a, b, last);
        });
        s.for_each_face([&](int f) {
          for (int k = 1; k <= 3; ++k) copy(s.bface(k, f));
          for (int k = 1; k <= 3; ++k) {
            const int a = s.bface(k, f), b = s.bface(k % 3 + 1, f);
            int ip = known(a, b);
            if (ip == 0) {
              room(ip = ++last);
              s.face_point(f, kFaceMids[k - 1], s.coola.col(ip));
              remember(a, b, ip);
            }
            fh(k, f) = ip;
          }
        });
        *npop2 = last;
      },
      release);
  release();
}

}  // extern "C"
