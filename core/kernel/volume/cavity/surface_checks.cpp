#include "core/kernel/volume/cavity/surface_checks.h"

#include <algorithm>

#include "core/foundation/hash_kernel.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/status.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "core/kernel/volume/cavity/cavity_detail.h"
#include "core/kernel/volume/cavity/cavity_growth.h"
#include "core/kernel/volume/cavity/cavity_options.h"

namespace {

using dravik::detail::holds;
using dravik::detail::say;
using dravik::detail::set_stat;
using dravik::kernel::lnofa;
using namespace dravik::cavity;

struct ConnectivityStack : dravik::WorkUse<int> {
  static constexpr char name[] = "CAVITY CONNECTIVITY STACK";
};

// The largest power of two not above n, at least 1.
int power_of_two_below(int n) {
  int p = 1;
  while (p <= n / 2) p *= 2;
  return p;
}

// Quality of one tetrahedron in the metric (criterion 1) and its validity flag.
struct TetScore {
  double q, volume;
  int iroff;
};
TetScore score_tet(const int* tet, int npoin, const double* coord, const double* met,
                   double htar2) {
  const int ndimn = 3, nnode = 4, icrit = 1;
  TetScore s{0, 0, 0};
  double helem = 0;
  qualtet0(&ndimn, &nnode, &npoin, tet, coord, met, &s.volume, &s.q, &helem, &s.iroff, &icrit,
           &htar2);
  return s;
}

// The neighbours of the new faces through the small edge hash (cavtopo); the work-memory
// forms report a face record without its second face.
void link_new_faces(const int* ipoi1, const int* nesup, const int* nnode, const int* nfnew,
                    const int*, const int* fanew_, int* fsnew_, const int* mknew, const int*,
                    const int*, const int* mhash, int* nhash, int* head, const int* medge,
                    int* nedge, int* nlifa, int* ledge_, int* lifa_, int* ierro, int* istop,
                    bool twin) {
  const auto fanew = dravik::table(fanew_, *nnode);
  const auto fsnew = dravik::table(fsnew_, *nnode);
  const auto ledge = dravik::table<6>(ledge_);
  const auto lifa = dravik::table<3>(lifa_);
  const bool volume = *nesup > 0;
  *ierro = 0;
  *istop = 0;
  for (int s = 1; s <= *nfnew; ++s) fsnew(1, s) = fsnew(2, s) = fsnew(3, s) = 0;
  *nhash = std::min(*mhash, power_of_two_below(*nfnew));
  kr_inihshefr2(nhash, nedge, nlifa, head);

  for (int s = 1; s <= *nfnew; ++s)
    for (int j = 1; j <= 3; ++j) {
      int a = dravik::detail::edge_end(fanew.col(s), j, 0);
      int b = dravik::detail::edge_end(fanew.col(s), j, 1);
      if (a > b) std::swap(a, b);
      int typ = mknew[s - 1], medg = *medge, icnt = 0, ierr = 0;
      kr_addhshefr2(&a, &b, &s, &j, &typ, nhash, &medg, nedge, nlifa, head, ledge_, lifa_, &icnt,
                    &ierr);
      DRAVIK_PASS_IERRO(ierr, *ierro = kInsCheckHashFull);
      if (ledge(3, icnt) >= 3 && volume) {
        *ierro = kInsNewFaceTopology;
        return;
      }
    }

  auto link = [&](int la, int lb) {
    fsnew(lifa(2, la), lifa(1, la)) = lifa(1, lb);
    fsnew(lifa(2, lb), lifa(1, lb)) = lifa(1, la);
  };
  // The first two links of the chain from l whose face has mknew = want; false when fewer.
  auto first_two = [&](int l, int want, int& la, int& lb) {
    la = lb = 0;
    for (; l != 0 && lb == 0; l = lifa(3, l))
      if (mknew[lifa(1, l) - 1] == want) (la == 0 ? la : lb) = l;
    return lb != 0;
  };
  for (int k = 1; k <= *nedge; ++k) {
    const int count = ledge(4, k), plain = ledge(3, k), l0 = ledge(5, k);
    if (count == 1) {
      if (volume && ledge(1, k) != *ipoi1 && ledge(2, k) != *ipoi1) {
        *ierro = kInsOpenNewEdge;
        return;
      }
    } else if (count == 2) {
      // A hash that counts two faces but links one has nothing to link.
      if (lifa(3, l0) == 0) {
        if (twin)
          (say("lifa nul ipoin nedge medge ilf") << *ipoi1 << *nedge << *medge << l0).write();
        continue;
      }
      link(l0, lifa(3, l0));
    } else {
      int la = 0, lb = 0;
      if (plain == 2 && first_two(l0, 0, la, lb)) link(la, lb);
      if (count - plain >= 2 && first_two(l0, 1, la, lb)) link(la, lb);
    }
  }

  if (volume)
    for (int s = 1; s <= *nfnew; ++s) {
      if (mknew[s - 1] != 0 || (fsnew(1, s) != 0 && fsnew(2, s) != 0 && fsnew(3, s) != 0)) continue;
      say("  ## ERROR: CAVTOPO: OPENED CAVITY NOT DETECTED ").write();
      (say(" FACE ") << fanew(1, s) << fanew(2, s) << fanew(3, s)).write();
      (say(" VOIS ") << fsnew(1, s) << fsnew(2, s) << fsnew(3, s)).write();
      *ierro = kInsNewFaceTopology;
      return;
    }

  for (int k = 1; k <= *nedge; ++k) {
    if (ledge(4, k) <= 1 || ledge(3, k) == ledge(4, k)) continue;
    for (int la = ledge(5, k); la != 0; la = lifa(3, la))
      for (int lb = lifa(3, la); lb != 0; lb = lifa(3, lb))
        if (fsnew(lifa(2, la), lifa(1, la)) == fsnew(lifa(2, lb), lifa(1, lb))) {
          *ierro = kInsSameNeighbour;
          return;
        }
  }
}

}  // namespace

extern "C" {

void cavqltysrf(const int* ndimn, const int* nnode, const int* npoin, const int* nfnew,
                const double* coord, const double* met, const double* qmax, const int* fanew_,
                const int* lfnew, const int* nstat, double* rstat, int* ierro) {
  const auto fanew = dravik::table(fanew_, *nnode);
  const int nnmet = 6, one = 1, icrit = 1;
  double worst = 0;
  *ierro = 0;
  for (int s = 1; s <= *nfnew; ++s) {
    if (lfnew[s - 1] != 1) continue;
    double area = 0, q = 0, quamx = 0;
    qualfa2(ndimn, nnode, &nnmet, npoin, &one, &one, &one, fanew.col(s), coord, met, &area, &q,
            &quamx, &icrit);
    worst = std::max(worst, q);
    if (worst > *qmax) {
      set_stat(rstat, *nstat, 2, worst);
      *ierro = kInsSurfaceQuality;
      return;
    }
  }
}

void cavqltyvol(const int* ipoi1, const int*, const int* nnode, const int* npoin, const int* nfnew,
                const double* coord, const double* met, const double* htar2, const double* qmax,
                const int* fanew_, const int* lfnew, const int* nstat, double* rstat, int* ierro) {
  const auto fanew = dravik::table(fanew_, *nnode);
  double worst = 0;
  *ierro = 0;
  for (int s = 1; s <= *nfnew; ++s) {
    if (lfnew[s - 1] == 1 || holds(fanew.col(s), *ipoi1)) continue;
    const int tet[4] = {fanew(1, s), fanew(3, s), fanew(2, s), *ipoi1};
    worst = std::max(worst, score_tet(tet, *npoin, coord, met, *htar2).q);
    if (worst > *qmax) {
      set_stat(rstat, *nstat, 3, worst);
      *ierro = kInsVolumeQuality;
      return;
    }
  }
}

void cavrempts(const int* nnode, const int* nconi, const int* ipoi1, const int*, const int*,
               const int*, const int*, const int*, const int* nfnew, const int* lpoib,
               const int* bconi, const int* colpoi, const int* intmat_, const int* bface_,
               const int* fanew_, const int* nesup, const int* elsup, const int* nfsup,
               const int* fasup, const int* mark, int* pmark, int* nrems, int* nremv, int* nremc,
               int* nreml, int* ierro) {
  const auto intmat = dravik::table(intmat_, *nnode);
  const auto bface = dravik::table(bface_, *nnode);
  const auto fanew = dravik::table(fanew_, *nnode);
  const int stay = *mark + 1, ip = *ipoi1;
  *nrems = *nremv = *nremc = *nreml = 0;
  *ierro = 0;
  for (int s = 1; s <= *nfnew; ++s)
    for (int v = 1; v <= 3; ++v) pmark[fanew(v, s) - 1] = stay;
  auto kind = [&](int v) { return bconi[*nconi * (lpoib[v - 1] - 1) + 3]; };
  const int k1 = lpoib[ip - 1] > 0 ? kind(ip) : 0;

  // False when vertex v may not vanish.
  auto visit = [&](int v, bool from_tet) {
    if (pmark[v - 1] == stay || v == ip) return true;
    pmark[v - 1] = stay;
    if (colpoi[v - 1] != 0) ++*nremc;
    if (lpoib[v - 1] == 0) {
      if (from_tet) ++*nremv;
      return true;
    }
    ++*nrems;
    const int k = kind(v);
    if (k <= 0 || (k == 1 && k1 == 2)) return false;
    if (k == 1) ++*nreml;
    return true;
  };
  bool ok = true;
  for (int i = 0; i < *nesup && ok; ++i) {
    const int e = elsup[i];
    if (intmat(1, e) <= 0) continue;
    for (int v = 1; v <= 4 && ok; ++v) ok = visit(intmat(v, e), true);
  }
  for (int i = 0; i < *nfsup && ok; ++i) {
    const int f = fasup[i];
    if (bface(1, f) <= 0) continue;
    for (int v = 1; v <= 3 && ok; ++v) ok = visit(bface(v, f), false);
  }
  if (!ok) {
    *nrems = *nremv = 0;
    *ierro = kInsRemovesCorner;
  }
  // Every stamp set here goes back to mark, those reached through a face alone included: the
  // operator requires no stamp above mark between its steps.
  for (int i = 0; i < *nesup; ++i) {
    const int e = elsup[i];
    if (intmat(1, e) > 0)
      for (int v = 1; v <= 4; ++v) pmark[intmat(v, e) - 1] = *mark;
  }
  for (int i = 0; i < *nfsup; ++i) {
    const int f = fasup[i];
    if (bface(1, f) > 0)
      for (int v = 1; v <= 3; ++v) pmark[bface(v, f) - 1] = *mark;
  }
  for (int s = 1; s <= *nfnew; ++s)
    for (int v = 1; v <= 3; ++v) pmark[fanew(v, s) - 1] = *mark;
}

void cavtopo(const int* ipoi1, const int* nesup, const int* nnode, const int* nfnew,
             const int* nfnews, const int* fanew, int* fsnew, const int* mknew, const int* nline,
             const int* linep, const int* mhash, int* nhash, int* head, const int* medge,
             int* nedge, int* nlifa, int* ledge, int* lifa, int* ierro, int* istop) {
  link_new_faces(ipoi1, nesup, nnode, nfnew, nfnews, fanew, fsnew, mknew, nline, linep, mhash,
                 nhash, head, medge, nedge, nlifa, ledge, lifa, ierro, istop, false);
}

void cavtopo_full(const int* ipoi1, const int* nesup, const int* nnode, const int* nfnew,
                  const int* nfnews, const int* fanew, int* fsnew, const int* mknew,
                  const int* nline, const int* linep, const int* mhash, int* nhash, int* head,
                  const int* medge, int* nedge, int* nlifa, int* ledge, int* lifa, int* ierro,
                  int* istop, const int*, int*, int*) {
  link_new_faces(ipoi1, nesup, nnode, nfnew, nfnews, fanew, fsnew, mknew, nline, linep, mhash,
                 nhash, head, medge, nedge, nlifa, ledge, lifa, ierro, istop, true);
}

void chkcavconn(const int* ipoi1, const int* nnode, const int* nconi, const int* npoin,
                const int* nboun, const int* nfnew, const int* nfnews, const int* lpoib,
                const int* bconi, const int* fanew, const int* fsnew, const int* lfnew, int* fmarkl,
                const int* iprt, int* ierro) {
  // A face is flagged when it is pushed, so the stack never holds more than the faces.
  const int n = std::max(*nfnews, 1);
  dravik::run_entry([&] {
    dravik::WorkLease<ConnectivityStack> stack(static_cast<std::size_t>(n));
    chkcavconn_full(ipoi1, nnode, nconi, npoin, nboun, nfnew, nfnews, lpoib, bconi, fanew, fsnew,
                    lfnew, fmarkl, iprt, ierro, &n, stack.data());
  });
}

void chkcavconn_full(const int*, const int* nnode, const int*, const int*, const int*, const int*,
                     const int* nfnews, const int*, const int*, const int*, const int* fsnew_,
                     const int* lfnew, int* fmarkl, const int*, int* ierro, const int* mstack,
                     int* stack) {
  const auto fsnew = dravik::table(fsnew_, *nnode);
  const int n = *nfnews;
  *ierro = 0;
  int germ = 0;
  for (int s = 1; s <= n; ++s) {
    fmarkl[s - 1] = 0;
    if (lfnew[s - 1] == 1) germ = s;
  }
  if (germ == 0) return;
  int top = 0;
  auto push = [&](int s) {
    if (top >= *mstack)
      dravik::detail::list_full("  ## ERROR: CHLCAVCONN: INCREASE MSTACK ", *mstack);
    fmarkl[s - 1] = 1;
    stack[top++] = s;
  };
  push(germ);
  while (top > 0) {
    const int s = stack[--top];
    for (int j = 1; j <= 3; ++j) {
      const int u = fsnew(j, s);
      if (u < 1 || u > n || fmarkl[u - 1] != 0) continue;
      push(u);
    }
  }
  for (int s = 1; s <= n; ++s)
    if (lfnew[s - 1] == 1 && fmarkl[s - 1] == 0) {
      *ierro = kInsDisconnected;
      return;
    }
}

void quaselvo0(const int*, const int* nnode, const int*, const int*, const int* npoin, const int*,
               const int*, const int*, const double* coord, const int*, const double*, const int*,
               const int* intmat_, const int* esuel_, const int*, const int*, const int*,
               const double* met, const int* ipnew, int*, int*, int* tmark, int* mark, double*,
               double*, double*, double*, double*, int* icrit, const double* htar2, const int*,
               int* nesup, int* elsup, double* q0max, int* ierro) {
  const auto intmat = dravik::table(intmat_, *nnode);
  const auto esuel = dravik::table(esuel_, *nnode);
  *ierro = 0;
  *icrit = 1;
  *q0max = 0;
  // The routine appends nothing to elsup, so one round over it is all the rounds.
  for (int i = 0; i < *nesup; ++i) {
    const int t = elsup[i];
    if (intmat(1, t) <= 0) continue;
    for (int j = 1; j <= 4; ++j) {
      const int n = esuel(j, t);
      if (n <= 0 || tmark[n - 1] == *mark) continue;
      const int tet[4] = {intmat(lnofa[j - 1][0], t), intmat(lnofa[j - 1][1], t),
                          intmat(lnofa[j - 1][2], t), *ipnew};
      const TetScore s = score_tet(tet, *npoin, coord, met, *htar2);
      if (s.iroff != 0 || s.volume <= 0) {
        *ierro = 1;
        return;
      }
      *q0max = std::max(*q0max, s.q);
    }
  }
}

void optquacav(int64_t*, const int* nopt, const int* iopt, const double* dopt, const int* ndimn,
               const int* nnode, const int* nconi, const int* nconr, const int*, const int*,
               const int*, const int*, const int* npoin, const int* nboun, const int* nelem,
               const int* nface, const double* coord, const int* intmat, const int* esuel,
               const int* bface, const int* fsufa, const int* lfasu, const int* lpoib, const int*,
               const int* bconi, const double* bconr, const int* ipoi1, const double* met,
               const int*, const int*, double* velem, double* helem, double* qelem, double* aface,
               double* qface, int* pmark, int* fmark, int* tmark, int* mark, const int* nsurf,
               const int* blref, const int* colpoi, const int* coltet, const int* colfac,
               const int* mfsup, int* nfsup, int* fasup, const int* mesup, int* nesup, int* elsup,
               double* q0max, int* ierro) {
  *ierro = 0;
  if (*nesup <= 0) {
    *ierro = kInsEmptyCavity;
    return;
  }
  const int ibou1 = lpoib[*ipoi1 - 1];
  inccavvol(nopt, iopt, dopt, ndimn, nnode, npoin, ipoi1, &ibou1, coord, nsurf, blref, nface, nelem,
            bface, fsufa, lfasu, intmat, esuel, mark, fmark, tmark, colpoi, coltet, colfac, mfsup,
            nfsup, fasup, mesup, nesup, elsup, ierro);
  DRAVIK_PASS_IERRO(*ierro);
  int icrit = 1;
  const double htar2 = 0;
  quaselvo0(ndimn, nnode, nconi, nconr, npoin, nboun, nelem, nface, coord, bconi, bconr, lpoib,
            intmat, esuel, bface, fsufa, lfasu, met, ipoi1, pmark, fmark, tmark, mark, velem, helem,
            qelem, aface, qface, &icrit, &htar2, mesup, nesup, elsup, q0max, ierro);
}

}  // extern "C"
