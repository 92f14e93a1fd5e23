#include "core/kernel/volume/swap/edge_ring.h"

#include <algorithm>

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"

namespace {

using dravik::detail::say;
using dravik::kernel::lnofa;

constexpr int kWalkCap = 101;

// What tells the three walks apart.
struct Rules {
  const int* leswp;      // null: no flag test
  const double* qelem;   // null: no quality gate
  int fwd_cap, bak_cap;  // tetrahedra one direction may record
  bool clip;             // fill each output up to its own capacity
  const char* who;       // the routine named in the face-not-found lines
};

// One direction of the walk, in recording order.
struct Direction {
  int n = 0;
  int tets[kWalkCap];
  int sides[kWalkCap][2];
  int faces[2 * kWalkCap][5];
};

struct Mesh {
  dravik::DynTable<const int> intmat, esuel;
};

// The local face of tetrahedron ie holding a, b and c, 0 when none.
int face_holding(const Mesh& m, int ie, int a, int b, int c) {
  for (int f = 1; f <= 4; ++f) {
    int hit = 0;
    for (int v : lnofa[f - 1]) {
      const int p = m.intmat(v, ie);
      hit += p == a || p == b || p == c;
    }
    if (hit == 3) return f;
  }
  return 0;
}

int local_of(const Mesh& m, int ie, int p) {
  for (int j = 1; j <= 4; ++j)
    if (m.intmat(j, ie) == p) return j;
  return 0;
}

void face_not_found(const Rules& r, int jelem) {
  (say(" error in ") << r.who << ":").write();
  (say(" face not found in jelem= ") << jelem).write();
  say(" ==> exited (should stop)").write();
}

bool excluded(const Rules& r, int jelem, int ielem) {
  if (r.leswp != nullptr && r.leswp[jelem - 1] < 0) return true;
  return r.qelem != nullptr && r.qelem[jelem - 1] > r.qelem[ielem - 1];
}

void record(Direction& d, int jelem, int s1, int s2, const int* f1, const int* f2) {
  d.tets[d.n] = jelem;
  d.sides[d.n][0] = s1;
  d.sides[d.n][1] = s2;
  std::copy(f1, f1 + 5, d.faces[2 * d.n]);
  std::copy(f2, f2 + 5, d.faces[2 * d.n + 1]);
  ++d.n;
}

int walk(const Rules& r, const int* nnode, const int* ielem, const int* ipoi1, const int* ipoi2,
         int* ipoi3, int* ipoi4, const int* intmat, const int* esuel, const int* merng,
         const int* mside, const int* mface, int* nerng, int* nside, int* nface, int* lerng,
         int* bside, int* bface, int* ienf1, int* ienf2, int* iopen) {
  const Mesh m{dravik::table(intmat, *nnode), dravik::table(esuel, *nnode)};
  const int p1 = *ipoi1, p2 = *ipoi2, ie0 = *ielem;
  const int entry3 = *ipoi3, entry4 = *ipoi4;
  auto fail_open = [&] {
    *ienf1 = *ienf2 = *iopen = 0;
    return 1;
  };
  Direction fwd, bak;
  bool closed = false;

  // Forward, through the face opposite ipoi3.
  int jelem = ie0, kpoi3 = entry3;
  for (;;) {
    if (excluded(r, jelem, ie0)) return fail_open();
    const int f = face_holding(m, jelem, p1, p2, kpoi3);
    if (f == 0) {
      face_not_found(r, jelem);
      return fail_open();
    }
    if (fwd.n >= r.fwd_cap) return fail_open();
    const int jpoi4 = m.intmat(f, jelem);
    const int l1 = local_of(m, jelem, p1), l2 = local_of(m, jelem, p2);
    const int l3 = local_of(m, jelem, kpoi3);
    const int fa[5] = {jpoi4, kpoi3, p1, jelem, m.esuel(l2, jelem)};
    const int fb[5] = {kpoi3, jpoi4, p2, jelem, m.esuel(l1, jelem)};
    record(fwd, jelem, kpoi3, jpoi4, fa, fb);
    const int nb = m.esuel(l3, jelem);
    // Back at the first polygon vertex: closed, unless the last face is a cut link (a face
    // whose sides are not neighbours), where the ring stops as at the boundary.
    if (jpoi4 == entry3 && nb > 0) {
      *ienf1 = *ienf2 = *iopen = 0;
      closed = true;
      break;
    }
    if (nb > 0) {
      *ipoi3 = jpoi4;
      kpoi3 = jpoi4;
      jelem = nb;
      continue;
    }
    *ipoi3 = entry3;
    *ienf2 = -nb;
    *iopen = 1;
    break;
  }

  // Backward, through the face opposite ipoi4, when the forward walk met the boundary.
  if (!closed) {
    jelem = ie0;
    int kpoi4 = entry4;
    for (;;) {
      auto fail_back = [&] {
        *ipoi4 = kpoi4;
        *ienf1 = 0;
        return 1;
      };
      if (excluded(r, jelem, ie0)) return fail_back();
      const int f = face_holding(m, jelem, p1, p2, kpoi4);
      if (f == 0) {
        face_not_found(r, jelem);
        return fail_back();
      }
      const int jpoi3 = m.intmat(f, jelem);
      if (jelem != ie0) {
        if (bak.n >= r.bak_cap) return fail_back();
        const int l1 = local_of(m, jelem, p1), l2 = local_of(m, jelem, p2);
        const int fa[5] = {jpoi3, kpoi4, p2, jelem, m.esuel(l1, jelem)};
        const int fb[5] = {kpoi4, jpoi3, p1, jelem, m.esuel(l2, jelem)};
        record(bak, jelem, jpoi3, kpoi4, fa, fb);
      }
      if (jpoi3 == entry4) {
        *ipoi4 = kpoi4;
        *ienf1 = 0;
        break;
      }
      const int nb = m.esuel(local_of(m, jelem, kpoi4), jelem);
      if (nb > 0) {
        kpoi4 = jpoi3;
        jelem = nb;
        continue;
      }
      *ipoi4 = kpoi4;
      *ienf1 = -nb;
      break;
    }
  }

  // Assembly: the backward records reversed, then the forward ones.
  const int total = fwd.n + bak.n;
  int ntet = total, nsid = total, nfac = 2 * total;
  bool fits = total <= *merng && total <= *mside && 2 * total <= *mface;
  if (!fits && !r.clip) {
    *nerng = *nside = *nface = 0;
    return 1;
  }
  if (!fits) {
    ntet = std::min(total, *merng);
    nsid = std::min(total, *mside);
    nfac = std::min(2 * total, *mface);
  }
  auto bs = dravik::table<2>(bside);
  auto bf = dravik::table<5>(bface);
  for (int k = 1; k <= total; ++k) {
    const bool back = k <= bak.n;
    const Direction& d = back ? bak : fwd;
    const int i = back ? bak.n - k : k - bak.n - 1;
    if (k <= ntet) lerng[k - 1] = d.tets[i];
    if (k <= nsid) {
      bs(1, k) = d.sides[i][0];
      bs(2, k) = d.sides[i][1];
    }
    // A backward tetrahedron recorded its faces in the other order.
    const int* first = back ? d.faces[2 * i + 1] : d.faces[2 * i];
    const int* second = back ? d.faces[2 * i] : d.faces[2 * i + 1];
    if (2 * k - 1 <= nfac) std::copy(first, first + 5, bf.col(2 * k - 1));
    if (2 * k <= nfac) std::copy(second, second + 5, bf.col(2 * k));
  }
  *nerng = ntet;
  *nside = nsid;
  *nface = nfac;
  return fits ? 0 : 1;
}

}  // namespace

extern "C" {

void isoswapring(const int* nnode, const int*, const int*, const int* ielem, const int* ipoi1,
                 const int* ipoi2, int* ipoi3, int* ipoi4, const int* intmat, const int* esuel,
                 const int* leswp, const int* merng, const int* mside, const int* mface, int* nerng,
                 int* nside, int* nface, int* lerng, int* bside, int* bface, int* ienf1, int* ienf2,
                 int* iopen, int* ierro) {
  const Rules r{leswp, nullptr, kWalkCap, kWalkCap, false, "isoswapring"};
  *ierro = walk(r, nnode, ielem, ipoi1, ipoi2, ipoi3, ipoi4, intmat, esuel, merng, mside, mface,
                nerng, nside, nface, lerng, bside, bface, ienf1, ienf2, iopen);
}

void ring(const int* nnode, const int*, const int*, const int* ielem, const int* ipoi1,
          const int* ipoi2, int* ipoi3, int* ipoi4, const int* intmat, const int* esuel,
          const int* merng, const int* mside, const int* mface, int* nerng, int* nside, int* nface,
          int* lerng, int* bside, int* bface, int* ienf1, int* ienf2, int* iopen, int* ierro) {
  const Rules r{nullptr, nullptr, kWalkCap - 1, kWalkCap, true, "ring"};
  *ierro = walk(r, nnode, ielem, ipoi1, ipoi2, ipoi3, ipoi4, intmat, esuel, merng, mside, mface,
                nerng, nside, nface, lerng, bside, bface, ienf1, ienf2, iopen);
}

void qisoswapring(const int* nnode, const int*, const int*, const int* ielem, const int* ipoi1,
                  const int* ipoi2, int* ipoi3, int* ipoi4, const int* intmat, const int* esuel,
                  const int* leswp, const double* qelem, const int* merng, const int* mside,
                  const int* mface, int* nerng, int* nside, int* nface, int* lerng, int* bside,
                  int* bface, int* ienf1, int* ienf2, int* iopen, int* ierro) {
  const Rules r{leswp, qelem, kWalkCap, 7, false, "isoswapring"};
  *ierro = walk(r, nnode, ielem, ipoi1, ipoi2, ipoi3, ipoi4, intmat, esuel, merng, mside, mface,
                nerng, nside, nface, lerng, bside, bface, ienf1, ienf2, iopen);
}

}  // extern "C"
