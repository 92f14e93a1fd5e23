#include "core/kernel/surface/operators/slivers.h"

#include <algorithm>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/mesh_walks/point_location.h"
#include "core/kernel/volume/cavity/triangle_angles.h"
#include "utils/tuple_hash.h"

namespace {

using dravik::detail::say;
using dravik::kernel::for_each_live_face;
using dravik::kernel::for_each_live_face_in;
using dravik::kernel::tri_lnoed;

int survivor(const int* lpoin, int ip) {
  int last = lpoin[ip - 1];
  while (last < 0) last = lpoin[-last - 1];
  return last;
}

bool degenerate(int a, int b, int c) { return a == b || a == c || b == c; }

// p: the survivors of the vertices of face f. A face they collapse is deleted and counted.
template <class Faces>
bool survivors(const int* lpoin, const Faces& bf, int f, int* p, int* nrem) {
  for (int s = 1; s <= 3; ++s) p[s - 1] = survivor(lpoin, bf(s, f));
  if (!degenerate(p[0], p[1], p[2])) return true;
  bf(1, f) = 0;
  ++*nrem;
  return false;
}

// The cap records: (min(a, b), max(a, b), c), vertex c now lies on edge (a, b); keyed on the
// edge, in a tuple hash held by its handle.
int cap_on(int64_t& hsh, int a, int b) {
  int obj[3] = {std::min(a, b), std::max(a, b), 0}, got[3] = {0, 0, 0};
  int typ = 0, n = 3, nkey = 2, fnd = 0, ierro = 0;
  utif_hybridhashtabfind(&hsh, &typ, &n, &nkey, obj, &fnd, got, &ierro);
  return fnd ? got[2] : 0;
}

void add_cap(int64_t& hsh, int a, int b, int c) {
  int obj[3] = {std::min(a, b), std::max(a, b), c};
  int typ = 0, n = 3, nkey = 2, ierro = 0;
  utif_addhybridhashtab(&hsh, &typ, &n, &nkey, obj, &ierro);
  if (ierro != 0) dravik_memoryexit();
}

void free_caps(int64_t& hsh) {
  int ierro = 0;
  if (hsh != 0) utif_freehybridhashtable(&hsh, &ierro);
}

using Coords = dravik::Table<double, 3>;
using Faces = dravik::Table<int, 4>;
using Marks = dravik::Vec<int>;

// Detection over the faces 1..nf0: the first vertex of a face of unmarked vertices that lies
// within eps of its opposite edge, or whose angle passes 179 degrees, is moved onto that edge
// and recorded; the three vertices are marked so that no other cap of this call touches them.
void find_caps(const Coords& x, const Faces& bf, const Marks& mk, int nf0, double eps,
               int64_t& caps, const int* ndimn, const int* npoin, const double* coord, int* nremp,
               int* nrem) {
  for (int f = 1; f <= nf0; ++f) {
    if (bf(1, f) <= 0) continue;
    const int v[3] = {bf(1, f), bf(2, f), bf(3, f)};
    if (degenerate(v[0], v[1], v[2])) {
      bf(1, f) = 0;
      ++*nrem;
      continue;
    }
    if (mk(v[0]) != 0 || mk(v[1]) != 0 || mk(v[2]) != 0) continue;
    double dist[3], coon[3][3], bary[2], angle[3];
    int ans[3], icase[3], ierro = 0;
    for (int k = 0; k < 3; ++k) {
      const int edge[2] = {v[tri_lnoed[k][0] - 1], v[tri_lnoed[k][1] - 1]};
      for (int i = 0; i < 3; ++i) coon[k][i] = x(i + 1, v[k]);
      isinedge2loc(ndimn, npoin, coord, edge, x.col(v[k]), &dist[k], bary, coon[k], &ans[k],
                   &icase[k]);
    }
    trisli(npoin, coord, v, angle, &ierro);
    int apex = -1;
    for (int k = 0; k < 3 && apex < 0; ++k) {
      // An opposite edge of zero length gives no point to move to: a needle, not a cap.
      if (ans[k] == 0 && icase[k] == 0) continue;
      if ((dist[k] <= eps && ans[k] == 1) || angle[k] > 179) apex = k;
    }
    if (apex < 0) continue;
    const int c = v[apex], a = v[tri_lnoed[apex][0] - 1], b = v[tri_lnoed[apex][1] - 1];
    mk(a) = mk(b) = mk(c) = 1;
    if (cap_on(caps, a, b) != 0) continue;
    for (int i = 0; i < 3; ++i) x(i + 1, c) = coon[apex][i];
    add_cap(caps, a, b, c);
    ++*nremp;
  }
}

// Splits every face with a recorded edge at the cap vertex of that edge, in sweeps: each sweep
// takes the faces the one before appended. The cap itself leaves no face.
void split_at_caps(const Faces& bf, int nf0, int mf, int64_t& caps, int* nface, int* nrem) {
  for (int first = 1, last = nf0; first <= last; first = last + 1, last = *nface) {
    for_each_live_face_in(bf, first, last, [&](int f) {
      const int v[3] = {bf(1, f), bf(2, f), bf(3, f)};
      if (degenerate(v[0], v[1], v[2])) {
        bf(1, f) = 0;
        ++*nrem;
        return;
      }
      for (int j = 0; j < 3; ++j) {
        const int a = v[tri_lnoed[j][0] - 1], b = v[tri_lnoed[j][1] - 1], u = v[j];
        const int c = cap_on(caps, a, b);
        if (c == 0) continue;
        const bool left = !degenerate(c, b, u), right = !degenerate(a, c, u);
        if (*nface + left + right > mf) {
          (say("  ## ERROR: KR_REMSRFSLIVER1: INCREASE MFACE ") << mf).write();
          dravik_memoryexit();
        }
        auto append = [&](int p, int q, int r) {
          const int g = ++*nface;
          bf(1, g) = p;
          bf(2, g) = q;
          bf(3, g) = r;
          bf(4, g) = bf(4, f);
        };
        if (left) append(c, b, u);
        if (right) append(a, c, u);
        bf(1, f) = 0;
        ++*nrem;
        return;
      }
    });
  }
}

}  // namespace

extern "C" {

void kr_remlist(const int* /*npoin*/, const int* lpoin, const int* /*lpsur*/, const int* ipoin,
                int* ilast) {
  *ilast = survivor(lpoin, *ipoin);
}

void kr_remmerge(const int* /*npoin*/, int* lpoin, const int* ipoi1, const int* ipoi2) {
  lpoin[*ipoi1 - 1] = -*ipoi2;
}

void kr_remsrfsliver0(int64_t* /*izor*/, const int* ndimn, const int* /*nnode*/, const int* npoin,
                      const int* nface, const double* coord, int* bface, int* lpoin, int* lpsur,
                      int* lsurf, const double* eps, int* nremp, int* nrem, double* minl) {
  const int np = *npoin, nf = *nface, nd = *ndimn;
  auto x = dravik::table(coord, nd, np);
  auto bf = dravik::table<4>(bface, nf);
  auto lp = dravik::vec(lpoin, np);
  auto rank = dravik::vec(lpsur, np);
  auto refs = dravik::table<3>(lsurf, np);
  for (int ip = 1; ip <= np; ++ip) {
    lp(ip) = ip;
    rank(ip) = 0;
  }
  *nremp = *nrem = 0;
  *minl = 1e30;

  for_each_live_face(bf, nf, [&](int f) {
    const int r = bf(4, f);
    for (int s = 1; s <= 3; ++s) {
      const int ip = bf(s, f);
      if (rank(ip) == 0) {
        rank(ip) = 1;
        refs(1, ip) = r;
      } else if (rank(ip) == 1 && r != refs(1, ip)) {
        rank(ip) = 2;
        refs(2, ip) = r;
      } else if (rank(ip) == 2 && r != refs(1, ip) && r != refs(2, ip)) {
        rank(ip) = 3;
        refs(3, ip) = r;
      }
    }
  });

  auto len2 = [&](int p, int q) {
    double d = 0;
    for (int i = 1; i <= nd; ++i) d += (x(i, q) - x(i, p)) * (x(i, q) - x(i, p));
    return d;
  };
  const double eps2 = *eps * *eps;
  int merged = 0;
  do {
    merged = 0;
    for_each_live_face(bf, nf, [&](int f) {
      int p[3];
      if (!survivors(lpoin, bf, f, p, nrem)) return;
      constexpr int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
      double d[3];
      for (int k = 0; k < 3; ++k) {
        d[k] = len2(p[pairs[k][0]], p[pairs[k][1]]);
        *minl = std::min(*minl, d[k]);
      }
      for (int k = 0; k < 3; ++k) {
        if (d[k] > eps2) continue;
        int keep = p[pairs[k][0]], gone = p[pairs[k][1]];
        if (rank(keep) < rank(gone)) std::swap(keep, gone);
        lp(gone) = -keep;
        ++merged;
        break;
      }
    });
    *nremp += merged;
  } while (merged != 0);

  for_each_live_face(bf, nf, [&](int f) {
    int p[3];
    if (!survivors(lpoin, bf, f, p, nrem)) return;
    for (int s = 1; s <= 3; ++s) bf(s, f) = p[s - 1];
  });
}

void kr_remsrfsliver1(int64_t* /*izor*/, const int* ndimn, const int* /*nnode*/, const int* npoin,
                      const int* mface, int* nface, double* coord, int* bface, const int* /*fsufa*/,
                      int* lpoin, const double* eps, int* nremp, int* nrem) {
  *nremp = *nrem = 0;
  const int np = *npoin, mf = *mface, nf0 = *nface;
  // The projection and angle services read three coordinates per vertex.
  if (*ndimn != 3 || nf0 < 1) return;
  auto x = dravik::table<3>(coord, np);
  auto bf = dravik::table<4>(bface, std::max(mf, nf0));
  auto mk = dravik::vec(lpoin, np);
  int64_t caps = 0;
  // The table is released before an exit goes on to the host.
  dravik::run_entry(
      [&] {
        int size = nf0, ierro = 0;
        utif_newhybridhashtable(&caps, &size, &size, &ierro);
        if (ierro != 0) dravik_memoryexit();
        for (int ip = 1; ip <= np; ++ip) mk(ip) = 0;
        find_caps(x, bf, mk, nf0, *eps, caps, ndimn, npoin, coord, nremp, nrem);
        split_at_caps(bf, nf0, mf, caps, nface, nrem);
        free_caps(caps);
      },
      [&] { free_caps(caps); });
}

}  // extern "C"
