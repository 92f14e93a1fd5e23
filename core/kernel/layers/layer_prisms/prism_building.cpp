#include "core/kernel/layers/layer_prisms/prism_building.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/foundation/exit.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/layers/layer_dumps/layer_dumps.h"
#include "core/kernel/layers/layer_prisms/prism_trace.h"
#include "core/kernel/layers/layer_prisms/prism_volumes.h"
#include "core/kernel/services/meshdb/meshdb.h"

namespace {

using dravik::detail::prism_tracing;
using dravik::detail::say;

constexpr int kOrder[3] = {1, 3, 2};
// Trial merges: slot kRep[t] takes the point of slot kKeep[t].
constexpr int kRep[6] = {4, 5, 4, 6, 5, 6};
constexpr int kKeep[6] = {5, 4, 6, 4, 6, 5};
// The faces and normals the step-by-step driver follows.
constexpr int kFaces[6] = {609, 529, 530, 526, 640, 639};
constexpr int kTracedNormals[2] = {628, 631};

[[noreturn]] void stop(int code) { dravik::raise_exit(code); }

void wrong_link(const int* bface, int nn, int ifa) {
  say("  ## ERROR: BESTPRISM: WRONG LINK TO BL-POINT ").write();
  const int* f = bface + nn * (ifa - 1);
  (say("  FACE ") << ifa << "=" << f[0] << f[1] << f[2]).write();
  stop(DRAVIK_EXIT_TOPOLOGY);
}

void replaced_point() {
  say(" follow the link -> debug todo ").write();
  stop(DRAVIK_EXIT_TOPOLOGY);
}

// The boundary-layer record of wall point p, checked.
int record_of(const int* blprv, int p, int nplay, const int* bface, int nn, int ifa) {
  const int ib = std::abs(blprv[p - 1]);
  if (ib < 1 || ib > nplay) wrong_link(bface, nn, ifa);
  return ib;
}

void trace_prism(const char* head, const int* prism, const int* inor, const int* ibpt,
                 const int* free) {
  if (!prism_tracing()) return;
  auto six = say(head);
  for (int k = 0; k < 6; ++k) six << prism[k];
  six.write();
  (say("   betsprism: normal ") << inor[0] << inor[1] << inor[2]).write();
  (say("   betsprism: points ") << ibpt[0] << ibpt[1] << ibpt[2]).write();
  if (free) (say("   betsprism: free   ") << free[0] << free[1] << free[2]).write();
}

}  // namespace

extern "C" {

void qualquad(const int* ndimn, const int*, const double* coord, const int* quad, double* dev,
              double* air) {
  const int nd = *ndimn;
  auto x = [&](int k) { return coord + nd * (quad[k - 1] - 1); };
  auto split = [&](int a, int b, int c, int d, int e, int f, double* q, double* s) {
    double na[3], nb[3], aa = 0, ab = 0;
    grnofa2(x(a), x(b), x(c), na, &aa);
    grnofa2(x(d), x(e), x(f), nb, &ab);
    *q = std::fabs(1.0 - (na[0] * nb[0] + na[1] * nb[1] + na[2] * nb[2]));
    *s = aa + ab;
  };
  split(1, 2, 3, 1, 3, 4, &dev[0], &air[0]);
  split(1, 2, 4, 2, 3, 4, &dev[1], &air[1]);
}

void selecnorm(const int*, const int*, const int*, const int* nlcob, const int*, const int* ip,
               const int* bldat, const int* blcob, const double* blnor, const double* blsiz,
               const double* coord, const double* rface, int* inbl, int* inor, int* ibpt) {
  *inor = 0;
  double best = 1.0;
  int rank = 0;
  const double* xp = coord + 3 * (*ip - 1);
  for (int i = 1; i <= bldat[2]; ++i) {
    const int m = bldat[2 + i];
    const int c = blcob[*nlcob * (m - 1) + 1];
    double d = 0.0;
    if (c == 0) {
      const double* n = blnor + 3 * (m - 1);
      d = rface[0] * n[0] + rface[1] * n[1] + rface[2] * n[2];
    } else if (c < 0) {
      say(" ## INTERNAL ERROR: WRONG CODE IN BLDAT ").write();
      (say(" POINT ") << *ip).write();
      stop(DRAVIK_EXIT_TOPOLOGY);
    } else {
      if (!(blsiz[m - 1] > 0.0)) {
        say("  ## ERROR: SELECNORM: NULL NORMAL SIZE ").write();
        (say("  POINT ") << *ip << " NORMAL " << m << " SIZE " << blsiz[m - 1]).write();
        stop(DRAVIK_EXIT_ERROR);
      }
      const double* xc = coord + 3 * (c - 1);
      d = ((xc[0] - xp[0]) * rface[0] + (xc[1] - xp[1]) * rface[1] + (xc[2] - xp[2]) * rface[2]) /
          blsiz[m - 1];
    }
    if (std::fabs(1.0 - d) < best && d > 0.0) {
      best = std::fabs(1.0 - d);
      *inor = m;
      rank = i;
    }
  }
  if (*inor == 0) {
    say("  ## ERROR: SELECNORM: CANNOT FIND A NORMAL ").write();
    (say("  POINT IP ") << *ip).write();
    stop(DRAVIK_EXIT_ERROR);
  }
  *inbl = rank;
  *ibpt = blcob[*nlcob * (*inor - 1) + 1];
}

void getfaprism(const int*, const int* nnode, const int* npoin, const int*, const int*,
                const double* coord, const int* bface, const int*, const int*, const int*,
                const double* rface, const int*, const int*, const double*, const int*,
                const int* lpoin, const int* iopt, const int* ifa, const int* mldat,
                const int* nlcob, const int* nplay, const int* nlnor, const int* bldat,
                const int* blprv, const int*, const double* blnor, const double* blsiz,
                const int* blcob, int* inbl, int* inor, int* ibpt, int* prism, int* ierro) {
  const int nn = *nnode, md = *mldat, f = *ifa;
  const int* fv = bface + nn * (f - 1);
  for (int k = 0; k < 3; ++k) {
    const int p = fv[kOrder[k] - 1];
    const int ib = record_of(blprv, p, *nplay, bface, nn, f);
    const int* rec = bldat + md * (ib - 1);
    if (rec[2] <= 0) {
      *ierro = 1;
      return;
    }
    if (rec[2] == 1 || *iopt == 0) {
      inbl[k] = 4;
      inor[k] = rec[3];
      if (inor[k] <= 0) {
        *ierro = 1;
        return;
      }
      ibpt[k] = blcob[*nlcob * (inor[k] - 1) + 1];
    } else {
      selecnorm(iopt, npoin, mldat, nlcob, nlnor, &p, rec, blcob, blnor, blsiz, coord,
                rface + 3 * (f - 1), &inbl[k], &inor[k], &ibpt[k]);
    }
  }
  for (int k = 0; k < 3; ++k) {
    if (ibpt[k] == 0) {
      say("  ## ERROR: GETPRISM: A POINT NORMAL NOT INSERTED ").write();
      stop(DRAVIK_EXIT_TOPOLOGY);
    }
    if (lpoin[ibpt[k] - 1] != ibpt[k]) replaced_point();
  }
  prism[0] = fv[0], prism[1] = fv[2], prism[2] = fv[1];
  for (int k = 0; k < 3; ++k) prism[k + 3] = ibpt[k];
}

void chkprism3(const int*, const int* ndimn, const int*, const int* npoin, const int*, const int*,
               const int*, const int*, const int*, const double* coord, const int*, const int*,
               const int*, const double*, const double*, const int*, const int*, const int*,
               int* ibpt, const int* free, int* prism, int* ierro) {
  *ierro = 0;
  int prism0[6];
  std::copy(prism, prism + 6, prism0);
  int typ = 0, iroff = 0;
  double volel[3];
  auto verdict = [&](const char* head) {
    genvol(ndimn, npoin, coord, prism, &typ, volel, &iroff);
    if (prism_tracing())
      (say(head) << iroff << " typ  " << typ << " volel " << volel[0] << volel[1] << volel[2])
          .write();
  };
  verdict("  chkprism3: iroff ");
  if (iroff != 0) {
    int nvali[6] = {0, 0, 0, 0, 0, 0};
    double tdev[6] = {0, 0, 0, 0, 0, 0}, tair[6] = {0, 0, 0, 0, 0, 0};
    for (int t = 0; t < 6; ++t) {
      if (free[kRep[t] - 4] == 0) continue;
      std::copy(prism0, prism0 + 6, prism);
      prism[kRep[t] - 1] = prism[kKeep[t] - 1];
      verdict("  chkprism3: iroff ");
      if (iroff != 0) continue;
      nvali[t] = 1;
      double dev[2], air[2];
      qualquad(ndimn, npoin, coord, prism, dev, air);
      tdev[t] = std::max(dev[0], dev[1]);
      tair[t] = std::fabs(air[0] - air[1]) / std::min(air[0], air[1]);
      if (prism_tracing()) {
        const int one = 1, ipos = t + 1;
        static const char kName[] = "prism";
        zmfwrtblprisite(kName, &ipos, npoin, &one, coord, prism, sizeof kName - 1);
      }
    }
    int iemin = 0, iamin = 0;
    double emin = 1e28, amin = 1e28;
    for (int t = 0; t < 6; ++t) {
      if (!nvali[t]) continue;
      if (tdev[t] < emin) emin = tdev[t], iemin = t + 1;
      if (tair[t] < amin) amin = tair[t], iamin = t + 1;
    }
    if (iemin != 0 && iemin == iamin) {
      if (prism_tracing()) say(" optimal config found ").write();
      std::copy(prism0, prism0 + 6, prism);
      prism[kRep[iemin - 1] - 1] = prism[kKeep[iemin - 1] - 1];
      ibpt[kRep[iemin - 1] - 4] = ibpt[kKeep[iemin - 1] - 4];
      cmpprism(prism, &typ);
      if (prism_tracing()) {
        const int one = 1;
        static const char kName[] = "prism.opt.meshb";
        zmfwrtblpris(kName, npoin, &one, coord, prism, sizeof kName - 1);
      }
    } else {
      if (prism_tracing()) {
        (say(" iemin ") << iemin).write();
        (say(" iamin ") << iamin).write();
        auto line = say(" nvali ");
        for (int v : nvali) line << v;
        line.write();
        auto la = say(" tair  ");
        for (double v : tair) la << v;
        la.write();
        auto ld = say(" tdev  ");
        for (double v : tdev) ld << v;
        ld.write();
        say(" no merge leads to valid solutions ! ").write();
      }
      *ierro = 1;
    }
  }
  if (prism_tracing())
    (say(" chkprism3: iroff ") << iroff << " typ  " << typ << " volel " << volel[0] << volel[1]
                               << volel[2])
        .write();
}

void bestprism(const int* ndimn, const int* nnode, const int* mpoin, int* npoin, const int* nface,
               const int*, double* coord, const int* bface, const int*, const int*, const int*,
               const double* rface, const int*, const int*, const double*, int* lpoib, int* lpoin,
               int* iopt, const int* ifa, const int* mldat, const int* nlcob, const int* nplay,
               const int* nlnor, const int* bldat, const int* blprv, const int*,
               const double* blnor, const double* blsiz, const int* blcob, const int*,
               const int* npris, const int*, int* inbl, int* inor, int* ibpt, int* prism,
               int* ierro) {
  *iopt = 0;
  const int nn = *nnode, md = *mldat, f = *ifa, nd = *ndimn;
  const int* fv = bface + nn * (f - 1);
  if (prism_tracing()) {
    (say("   bestprism: nprism  ") << *npris).write();
    (say("   from face ") << f << "=" << fv[0] << fv[1] << fv[2]).write();
  }
  for (int k = 0; k < 3; ++k) {
    const int p = fv[kOrder[k] - 1];
    const int ib = record_of(blprv, p, *nplay, bface, nn, f);
    const int* rec = bldat + md * (ib - 1);
    if (rec[2] < 1) {
      (say("  Deactivation => debug ") << p).write();
      stop(DRAVIK_EXIT_ERROR);
    }
    if (rec[2] == 1) {
      inbl[k] = 4;
      inor[k] = rec[3];
      ibpt[k] = blcob[*nlcob * (inor[k] - 1) + 1];
    } else {
      selecnorm(iopt, npoin, mldat, nlcob, nlnor, &p, rec, blcob, blnor, blsiz, coord,
                rface + 3 * (f - 1), &inbl[k], &inor[k], &ibpt[k]);
    }
  }
  if (*mpoin < *npoin + 3) {
    say("  ## ERROR: BESTPRISM: CANNOT INSERT POINTS  ").write();
    (say("  INCREASE MPOIN ") << *mpoin).write();
    stop(DRAVIK_EXIT_BUFFER);
  }
  int free[3], ninsert = 0;
  for (int k = 0; k < 3; ++k) {
    const int p = fv[kOrder[k] - 1];
    if (ibpt[k] == 0) {
      const int q = ++*npoin;
      const int m = inor[k];
      for (int d = 0; d < 3; ++d)
        coord[nd * (q - 1) + d] = coord[nd * (p - 1) + d] + blsiz[m - 1] * blnor[3 * (m - 1) + d];
      lpoin[q - 1] = q;
      lpoib[q - 1] = 0;
      ibpt[k] = q;
      free[k] = 1;
      ++ninsert;
    } else {
      free[k] = 0;
      if (lpoin[ibpt[k] - 1] != ibpt[k]) replaced_point();
    }
  }
  prism[0] = fv[0], prism[1] = fv[2], prism[2] = fv[1];
  for (int k = 0; k < 3; ++k) prism[k + 3] = ibpt[k];
  if (prism_tracing()) (say("  bestprism: after select: ninsert ") << ninsert).write();
  trace_prism("   bestprism: prism ", prism, inor, ibpt, free);
  chkprism3(iopt, ndimn, nnode, npoin, nface, nplay, mldat, nlcob, nlnor, coord, bface, ifa, bldat,
            blnor, blsiz, blcob, inbl, inor, ibpt, free, prism, ierro);
  if (prism_tracing()) (say("  bestprism: after chkprism3: ierro ") << *ierro).write();
  trace_prism("   bestprism: prism ", prism, inor, ibpt, free);
}

void buildprism(const int* ndimn, const int* nnode, const int* mpoin, int* npoin, const int* nface,
                const int*, const int* nedge, double* coord, const int*, const int*,
                const int* bface, const int* fsufa, const int* esufa, const int* lfasu,
                const int* inpoed, const int* ledge, const double* vedge, const int*,
                const int* blref, const double*, int* lpoib, int* lpoin, int*, int*, int*, int*,
                int*, int*, const int* mldat, const int* nlcob, const int* nplay, const int* nlnor,
                const int* bldat, const int* blprv, const int* blnxt, const double* blnor,
                const double* blsiz, int* blcob, const double* rface, const int* mpris, int* npris,
                int* blpris) {
  const int nl = *nlcob;
  if (prism_tracing()) {
    say("  in buildprism ").write();
    for (int m : kTracedNormals) {
      if (m > *nlnor) continue;
      auto line = say("  blcob ");
      line << m << " = ";
      for (int r = 0; r < nl; ++r) line << blcob[nl * (m - 1) + r];
      line.write();
    }
  }
  for (int f : kFaces) {
    // The list names faces of one mesh; on another they may not exist.
    if (f > *nface || bface[*nnode * (f - 1)] < 1 || blref[lfasu[f - 1] - 1] != 1) continue;
    int iopt = 0, ierro = 0, inbl[3], inor[3], ibpt[3], prism[6];
    bestprism(ndimn, nnode, mpoin, npoin, nface, nedge, coord, bface, fsufa, esufa, lfasu, rface,
              inpoed, ledge, vedge, lpoib, lpoin, &iopt, &f, mldat, nlcob, nplay, nlnor, bldat,
              blprv, blnxt, blnor, blsiz, blcob, mpris, npris, blpris, inbl, inor, ibpt, prism,
              &ierro);
    if (prism_tracing()) {
      auto line = say("  prism ");
      for (int p : prism) line << p;
      line.write();
      (say("  ibpt  ") << ibpt[0] << ibpt[1] << ibpt[2]).write();
    }
    if (ierro != 0) continue;
    if (*npris >= *mpris) {
      (say("  ## ERROR: BUILDPRISM: INCREASE MPRIS ") << *mpris).write();
      stop(DRAVIK_EXIT_BUFFER);
    }
    for (int k = 0; k < 3; ++k) blcob[nl * (inor[k] - 1) + 1] = ibpt[k];
    ++*npris;
    std::copy(prism, prism + 6, blpris + 6 * (*npris - 1));
    if (prism_tracing()) {
      static const char kName[] = "prism.meshb";
      zmfwrtblpris(kName, npoin, npris, coord, blpris, sizeof kName - 1);
    }
  }
}

}  // extern "C"
