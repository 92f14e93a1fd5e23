#include "core/kernel/surface/operators/regeneration_fronts.h"

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/ridge/edge_queries.h"
#include "core/kernel/services/topology/topology.h"

namespace {

using dravik::detail::say;

// The surface references around a point.
constexpr int kFrontRefs = 512;

struct PointSurfaces {
  int nref = 0;
  int lref[kFrontRefs];
  int lfef[kFrontRefs];
  // The face of reference r around the point, 0 when the point does not touch it.
  int face_of(int r) const {
    for (int i = 0; i < nref; ++i)
      if (lref[i] == r) return lfef[i];
    return 0;
  }
};

// The references around ip from its base face; false when they cannot be had.
bool surfaces_around(const int* nnode, const int* npoin, const int* nface, const int* bface,
                     const int* fsufa, const int* lfasu, int ip, int iface, PointSurfaces& s) {
  const int mref = kFrontRefs;
  int ierro = 0;
  srfspoin(nnode, npoin, nface, bface, fsufa, lfasu, &ip, &iface, &mref, &s.nref, s.lref, s.lfef,
           &ierro);
  return ierro == 0;
}

}  // namespace

extern "C" {

void kr_inifroface(int64_t* izor, const int* nnode, const int* nconi, const int* npoin,
                   const int* nboun, const int* /*nface*/, const int* lpoib, const int* bconi,
                   const int* base, const int* bface, const int* fsufa, const int* lfasu, int* mark,
                   int* fmark, const int* isurf, const int* npfro, const int* lpfro,
                   const int* mefro, int* nefro, int* lefro) {
  const auto bf = dravik::table(bface, *nnode);
  const auto fs = dravik::table(fsufa, *nnode);
  const int stamp = ++*mark;
  auto take = [&](int f) {
    if (*nefro >= *mefro) return false;
    fmark[f - 1] = stamp;
    lefro[(*nefro)++] = f;
    return true;
  };
  bool room = true;
  for (int i = 0; i < *npfro && room; ++i) {
    const int f = base[lpfro[i] - 1];
    if (f > 0 && lfasu[f - 1] == *isurf && bf(1, f) > 0 && fmark[f - 1] != stamp) room = take(f);
  }
  for (int i = 0; i < *nefro && room; ++i) {
    const int f = lefro[i];
    for (int k = 1; k <= 3 && room; ++k) {
      const int g = fs(k, f);
      if (g < 1 || lfasu[g - 1] != *isurf || fmark[g - 1] == stamp) continue;
      int a = bf(dravik::kernel::tri_lnoed[k - 1][0], f),
          b = bf(dravik::kernel::tri_lnoed[k - 1][1], f);
      if (isridge(izor, nconi, npoin, nboun, lpoib, bconi, &a, &b) != 0) continue;
      room = take(g);
    }
  }
  (say(" initial number of face ") << *nefro).write();
}

void kr_inifropoin(int64_t* /*izor*/, const int* nnode, const int* nconi, const int* npoin,
                   const int* nboun, const int* nface, const int* /*lpoib*/, const int* bconi,
                   const int* nsurf, int* bsurf, const int* base, const int* bface,
                   const int* fsufa, const int* lfasu, int* /*mark*/, int* /*fmark*/,
                   const int* mpfro, int* npfro, int* lpfro, int* ierro) {
  const auto con = dravik::table(bconi, *nconi);
  const auto heads = dravik::table(bsurf, 4);
  const auto list = dravik::table(lpfro, 2);
  *ierro = *npfro = 0;
  for (int r = 1; r <= *nsurf; ++r) heads(2, r) = 0;
  PointSurfaces around;
  for (int ib = 1; ib <= *nboun; ++ib) {
    if (con(4, ib) >= 2) continue;
    const int ip = con(1, ib);
    if (ip < 1 || ip > *npoin) continue;
    if (!surfaces_around(nnode, npoin, nface, bface, fsufa, lfasu, ip, base[ip - 1], around))
      continue;
    for (int i = 0; i < around.nref; ++i) {
      const int r = around.lref[i];
      if (r < 1 || r > *nsurf) continue;
      if (*npfro >= *mpfro) {
        (say("  ## ERROR: KR_INIFROPOIN: NOT ENOUGH SPACE TO STORE FRONT ") << *npfro << *mpfro)
            .write();
        *ierro = 1;
        return;
      }
      const int e = ++*npfro;
      list(1, e) = ip;
      list(2, e) = heads(2, r);
      heads(2, r) = e;
    }
  }
}

void kr_getfropoin(int64_t* /*izor*/, const int* nnode, const int* /*nconi*/, const int* npoin,
                   const int* /*nboun*/, const int* nface, const int* /*lpoib*/,
                   const int* /*bconi*/, int* base, int* conpo, const int* bface, const int* fsufa,
                   const int* lfasu, int* /*mark*/, int* /*fmark*/, const int* isurf,
                   const int* /*nsurf*/, const int* bsurf, const int* nsfro, const int* lsfro,
                   const int* mpfro, int* npfro, int* lpfro, int* ierro) {
  *npfro = *ierro = 0;
  if (*nsfro < 1) return;
  const auto heads = dravik::table(bsurf, 4);
  const auto list = dravik::table(lsfro, 2);
  PointSurfaces around;
  // A list can hold each of its nsfro entries once; a longer walk is a broken link.
  for (int e = heads(2, *isurf), n = 0; e > 0; e = list(2, e), ++n) {
    if (n >= *nsfro || *npfro >= *mpfro) {
      *ierro = 1;
      return;
    }
    const int ip = list(1, e);
    lpfro[(*npfro)++] = ip;
    const int f =
        surfaces_around(nnode, npoin, nface, bface, fsufa, lfasu, ip, base[ip - 1], around)
            ? around.face_of(*isurf)
            : 0;
    if (f == 0) {
      (say("  ## ERROR: A LINE POINT IN THE LIST NOT CONECTEC TO SURFACE ") << *isurf).write();
      (say(" POINT ") << ip << " ==> ERROR IN THE FRONT LIST ").write();
      *ierro = 1;
      return;
    }
    base[ip - 1] = f;
    conpo[ip - 1] = 1;
  }
}

}  // extern "C"
