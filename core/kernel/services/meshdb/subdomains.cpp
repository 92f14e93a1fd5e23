#include "core/kernel/services/meshdb/subdomains.h"

#include <algorithm>

#include "core/foundation/table.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/mesh/hash_ridges.h"

namespace {

using dravik::detail::say;
using dravik::kernel::tri_lnoed;

// The walk shared by the volume and surface numberings. Entity e (1..n) is live when live(e);
// across(e, k) is the entity behind its slot k (1..nslot), not positive when there is none;
// crossable(e, k, g) says whether the walk may go from e to that g. Each component is grown
// depth first from the lowest entity not yet numbered.
template <class Live, class Across, class Crossable>
void number_pieces(const char* who, int n, int nslot, Live live, Across across, Crossable crossable,
                   int mstack, int* stack, int mcomp, int* ncomp, int* ccomp, int* dom,
                   int* ierro) {
  *ierro = 0;
  *ncomp = 0;
  const int zero = 0;
  ifilvc(&n, dom, &zero);
  auto d = dravik::vec(dom, n);
  auto st = dravik::vec(stack, mstack);
  auto cc = dravik::table<2>(ccomp, std::max(mcomp, 0));
  for (int germ = 1; germ <= n; ++germ) {
    if (!live(germ) || d(germ) != 0) continue;
    const int comp = ++*ncomp;
    if (comp <= mcomp) {
      cc(1, comp) = comp;
      cc(2, comp) = germ;
    } else if (mcomp > 0) {
      (say("  ## ERROR: ") << who << ": INCREASE MCOMP " << mcomp).write();
      say("  RE-COMPILATION NEEDED ").write();
      *ierro = 2;
    }
    if (mstack < 1) {
      *ierro = 1;
      return;
    }
    int top = 1;
    st(1) = germ;
    d(germ) = comp;
    while (top > 0) {
      const int e = st(top--);
      for (int k = 1; k <= nslot; ++k) {
        const int g = across(e, k);
        if (g < 1 || g > n || d(g) != 0 || !live(g) || !crossable(e, k, g)) continue;
        if (top == mstack) {
          *ierro = 1;
          return;
        }
        d(g) = comp;
        st(++top) = g;
      }
    }
  }
}

// The surface walk; separates(a, b) says whether the edge (a, b), a < b, parts two patches
// whatever their references, and `by_reference` whether a change of reference does too.
template <class Separates>
void number_patches(int nface, const int* bface, const int* fsufa, const int* lfasu, int mstack,
                    int* stack, int mcomp, int* ncomp, int* ccomp, int* lfdom, int* ierro,
                    bool by_reference, Separates separates) {
  auto bf = dravik::table<4>(bface, nface);
  auto fs = dravik::table<4>(fsufa, nface);
  auto rf = dravik::vec(lfasu, nface);
  number_pieces(
      "SUBDOMSRF", nface, 3, [&](int f) { return bf(1, f) > 0; },
      [&](int f, int k) { return fs(k, f); },
      [&](int f, int k, int g) {
        if (by_reference && rf(g) != rf(f)) return false;
        const int a = bf(tri_lnoed[k - 1][0], f), b = bf(tri_lnoed[k - 1][1], f);
        return !separates(std::min(a, b), std::max(a, b));
      },
      mstack, stack, mcomp, ncomp, ccomp, lfdom, ierro);
}

}  // namespace

extern "C" {

void subdomvol(const int* /*ndimn*/, const int* /*nnode*/, const int* nelem, const int* intmat,
               const int* esuel, const int* mstack, int* stack, int* mark, int* /*tmark*/,
               const int* mcomp, int* ncomp, int* ccomp, int* ledom, int* ierro) {
  ++*mark;
  auto im = dravik::table<4>(intmat, *nelem);
  auto ev = dravik::table<4>(esuel, *nelem);
  number_pieces(
      "SUBDOMVOL", *nelem, 4, [&](int ie) { return im(1, ie) > 0; },
      [&](int ie, int k) { return ev(k, ie); }, [](int, int, int) { return true; }, *mstack, stack,
      *mcomp, ncomp, ccomp, ledom, ierro);
}

void subdomsrf(int64_t* izor, const int* /*ndimn*/, const int* /*nnode*/, const int* nface,
               const int* bface, const int* fsufa, const int* lfasu, const int* mstack, int* stack,
               int* mark, int* /*fmark*/, const int* mcomp, int* ncomp, int* ccomp, int* lfdom,
               int* ierro) {
  ++*mark;
  number_patches(*nface, bface, fsufa, lfasu, *mstack, stack, *mcomp, ncomp, ccomp, lfdom, ierro,
                 true, [&](int a, int b) {
                   int fnd = 0, typ = 0;
                   glofndhashefr(izor, &a, &b, &fnd, &typ);
                   return fnd != 0 && typ != 0;
                 });
}

void hshdomsrf(int64_t* ihsh, const int* /*ndimn*/, const int* /*nnode*/, const int* nface,
               const int* bface, const int* fsufa, const int* lfasu, const int* mstack, int* stack,
               int* mark, int* /*fmark*/, const int* mcomp, int* ncomp, int* ccomp, int* lfdom,
               int* ierro) {
  ++*mark;
  number_patches(*nface, bface, fsufa, lfasu, *mstack, stack, *mcomp, ncomp, ccomp, lfdom, ierro,
                 false, [&](int a, int b) {
                   int fnd = 0, typ = 0;
                   uti_fndhashefr(ihsh, &a, &b, &fnd, &typ);
                   return fnd != 0;
                 });
}

void rdgdomsrf(int64_t* /*izor*/, const int* /*ndimn*/, const int* /*nnode*/, const int* /*nface*/,
               const int* /*bface*/, const int* /*fsufa*/, const int* /*lfasu*/,
               const int* /*mstack*/, int* /*stack*/, int* /*mark*/, int* /*fmark*/,
               const int* /*mcomp*/, int* /*ncomp*/, int* /*ccomp*/, int* /*lfdom*/,
               int* /*ierro*/) {}

void remintfac(int64_t* /*izor*/, const int* /*ndimn*/, const int* /*nnode*/, const int* nface,
               const int* nelem, int* bface, const int* fsufa, const int* /*intmat*/, int* esuel,
               const int* ledom, int* ierro) {
  *ierro = 0;
  const int nf = *nface, ne = *nelem;
  if (ne <= 0 || nf <= 0) return;
  auto bf = dravik::table<4>(bface, nf);
  auto fs = dravik::table<4>(fsufa, nf);
  auto ev = dravik::table<4>(esuel, ne);
  auto dom = dravik::vec(ledom, ne);
  // The slot of ie that names face ifa; 0 when none, or when ie is no tetrahedron.
  auto slot_of = [&](int ie, int ifa) {
    if (ie < 1 || ie > ne) return 0;
    for (int k = 1; k <= 4; ++k)
      if (ev(k, ie) == -ifa) return k;
    return 0;
  };
  auto invalid = [&](int ifa) {
    (say("  ## ERROR: REMINTFAC: INVALID DATA BASE ") << ifa).write();
    *ierro = 1;
  };
  int nrem = 0;
  for (int ifa = 1; ifa <= nf; ++ifa) {
    const int iele2 = fs(4, ifa), iele1 = bf(4, ifa);
    if (bf(1, ifa) <= 0 || iele2 <= 0) continue;
    if (iele1 < 1 || iele1 > ne || iele2 > ne) {
      invalid(ifa);
      return;
    }
    if (dom(iele1) == dom(iele2)) {
      bf(1, ifa) = 0;
      ++nrem;
      const int k1 = slot_of(iele1, ifa);
      if (k1 == 0) {
        invalid(ifa);
        return;
      }
      ev(k1, iele1) = iele2;
      const int k2 = slot_of(iele2, ifa);
      if (k2 == 0) {
        invalid(ifa);
        return;
      }
      ev(k2, iele2) = iele1;
    }
    (say(" number of removed internal faces ") << nrem).write();
  }
}

}  // extern "C"
