#include "core/kernel/layers/layer_prisms/layer_sizes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/layers/layer_prisms/prism_volumes.h"
#include "core/kernel/services/quality/volume.h"

namespace {

using dravik::detail::say;

// Access to the layer records (1-based, column-major).
struct Records {
  const int* bldat;
  int mldat;
  int nplay;
  int at(int row, int iv) const { return bldat[mldat * (iv - 1) + row - 1]; }
  int count(int iv) const { return std::abs(at(3, iv)); }
  int first_normal(int iv) const { return at(4, iv); }
  // The record of a base point, or 0 for a point without one.
  int of(const int* blprv, int p) const {
    const int iv = std::abs(blprv[p - 1]);
    return iv >= 1 && iv <= nplay ? iv : 0;
  }
};

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The layer faces: reference marked 1 in blref.
bool layer_face(const int* lfasu, const int* blref, int ifa) {
  return blref[lfasu[ifa - 1] - 1] == 1;
}

}  // namespace

extern "C" {

void blsizmax(const int*, const int* ndimn, const int* nnode, const int*, const int* nface,
              const int*, const double* coord, const int* bface, const int* lfasu, const int*,
              const int*, const double*, const int*, const int*, const double*, const int* nsurf,
              const int*, const int* blref, double* blsrf, const int* mldat, const int* nplay,
              const int*, const int* bldat, const double*, const int*, const int*, const int* blprv,
              double* blsiz, double*, int*, int*) {
  const Records rec{bldat, *mldat, *nplay};
  const int nd = *ndimn, nn = *nnode;
  auto x = [&](int p) { return coord + nd * (p - 1); };
  std::fill(blsrf, blsrf + std::max(*nsurf, 0), 0.0);
  for (int ifa = 1; ifa <= *nface; ++ifa) {
    if (bface[nn * (ifa - 1)] <= 0 || !layer_face(lfasu, blref, ifa)) continue;
    const int* f = bface + nn * (ifa - 1);
    double longest = blsrf[lfasu[ifa - 1] - 1];
    for (int k = 0; k < 3; ++k) {
      const double* a = x(f[k]);
      const double* b = x(f[(k + 1) % 3]);
      const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      longest = std::max(longest, dot3(d, d));
    }
    blsrf[lfasu[ifa - 1] - 1] = longest;
  }
  for (int r = 0; r < *nsurf; ++r) blsrf[r] = std::sqrt(std::fabs(blsrf[r]));
  double smin = 1e28, smax = -1e28;
  for (int ifa = 1; ifa <= *nface; ++ifa) {
    if (bface[nn * (ifa - 1)] <= 0 || !layer_face(lfasu, blref, ifa)) continue;
    const double h = blsrf[lfasu[ifa - 1] - 1];
    for (int k = 0; k < 3; ++k) {
      const int iv = rec.of(blprv, bface[nn * (ifa - 1) + k]);
      if (iv == 0 || rec.at(3, iv) <= 0) continue;
      for (int j = 0; j < rec.count(iv); ++j) {
        const int inor = rec.at(4 + j, iv);
        if (inor > 0) blsiz[inor - 1] = h;
      }
      smin = std::min(smin, h);
      smax = std::max(smax, h);
    }
  }
  say("  ").write();
  say("  ").write();
  say("  Setting maximum layer size ").write();
  (say("  MinSize ") << smin << " MaxSize " << smax).write();
}

void blsizmax2(const int*, const int* ndimn, const int* nnode, const int* mpoin, const int* npoin,
               const int* nface, const int*, double* coord, const int* bface, const int* lfasu,
               const int*, const int*, const double*, const int*, const int*, const double*,
               const int*, const int*, const int* blref, const int* mldat, const int* nplay,
               const int*, const int* bldat, const double* blnor, const int*, const int*,
               const int* blprv, double* blsiz, double*, int*, int* ierro) {
  say("  entering sizmax2 ").write();
  if (*mpoin < *npoin + 3) {
    (say("  ## ERROR: BLSIZMAX2: INCREASE MPOIN ") << *mpoin).write();
    (say("  NEEDED ") << *npoin + 3).write();
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  const Records rec{bldat, *mldat, *nplay};
  const int nd = *ndimn, nn = *nnode, np = *npoin;
  // A prism no factor mends (a normal leaving the domain) is left alone: without the floor the
  // reduction would never end.
  constexpr double kSmallestFactor = 1e-6;
  *ierro = 0;
  const int prism[6] = {0, 0, 0, np + 1, np + 2, np + 3};
  bool again = true;
  while (again) {
    again = false;
    for (int ifa = 1; ifa <= *nface; ++ifa) {
      const int* f = bface + nn * (ifa - 1);
      if (f[0] <= 0 || !layer_face(lfasu, blref, ifa)) continue;
      // Base (B1, B3, B2) and its tops in the same order.
      const int order[3] = {0, 2, 1};
      int base[3], normal[3];
      bool usable = true;
      for (int k = 0; k < 3; ++k) {
        base[k] = f[order[k]];
        const int iv = rec.of(blprv, base[k]);
        normal[k] = iv ? rec.first_normal(iv) : 0;
        usable = usable && normal[k] > 0;
      }
      if (!usable) continue;
      int p[6] = {base[0], base[1], base[2], prism[3], prism[4], prism[5]};
      auto place = [&](double c) {
        for (int k = 0; k < 3; ++k) {
          const double h = c * blsiz[normal[k] - 1];
          const double* b = coord + nd * (base[k] - 1);
          const double* n = blnor + 3 * (normal[k] - 1);
          double* t = coord + nd * (np + k);
          for (int d = 0; d < 3; ++d) t[d] = b[d] + h * n[d];
        }
      };
      auto valid = [&]() {
        double vol[3];
        int iroff = 0;
        const int idiag = 0;
        const int nscratch = np + 3;
        volprism2(ndimn, &nscratch, coord, p, vol, &iroff, &idiag);
        return iroff == 0;
      };
      place(1.0);
      if (valid()) continue;
      double c = 0.8;
      place(c);
      bool mended = valid();
      while (!mended && c > kSmallestFactor) {
        c *= 0.9;
        place(c);
        mended = valid();
      }
      if (!mended) {
        *ierro = 1;
        continue;
      }
      // Shared normals may have spoilt a face visited earlier in this pass.
      if (c < 0.8) again = true;
      for (int k = 0; k < 3; ++k) blsiz[normal[k] - 1] *= c;
    }
  }
}

void isinrange(const int* nlay, const double* sizlay, const double* hsize, const int* ilay,
               int* ans) {
  const int n = *nlay, i = *ilay;
  const double h = *hsize;
  if (i == n) {
    *ans = h >= sizlay[n - 1];
    return;
  }
  if (i == 1 && sizlay[0] >= h) {
    *ans = 1;
    return;
  }
  *ans = sizlay[i - 1] <= h && h < sizlay[i];
}

void getblsiz(const int* nlay, const double* sizlay, const double* hsize, int* ilay, int* ierro) {
  const int n = *nlay;
  const double h = *hsize;
  if (h >= sizlay[n - 1]) {
    *ilay = n;
    *ierro = 0;
    return;
  }
  if (sizlay[0] >= h) {
    *ilay = 1;
    *ierro = 1;
    return;
  }
  *ierro = 0;
  int ifi = 1, ide = n;
  while (ifi <= ide) {
    int imi = ifi + (ide - ifi) / 2, ans = 0;
    isinrange(nlay, sizlay, hsize, &imi, &ans);
    if (ans) {
      *ilay = imi;
      return;
    }
    if (h > sizlay[imi - 1])
      ifi = imi + 1;
    else
      ide = imi - 1;
  }
  // Heights out of order leave no bracket.
  *ilay = std::clamp(ifi, 1, n);
  *ierro = 1;
}

void blmnsiz(const int* nldat, const int* nplay, const int*, const int* bldat, const double* blsiz,
             const int* iv, double* hmin) {
  const Records rec{bldat, *nldat, *nplay};
  for (int j = 0; j < rec.count(*iv); ++j) {
    const int inor = rec.at(4 + j, *iv);
    if (inor > 0 && blsiz[inor - 1] > 0.0) *hmin = std::min(*hmin, blsiz[inor - 1]);
  }
}

void blsesiz(const int* nldat, const int* nplay, const int*, const int* bldat, double* blsiz,
             const int* iv, const double* hmax, int* ncor) {
  const Records rec{bldat, *nldat, *nplay};
  for (int j = 0; j < rec.count(*iv); ++j) {
    const int inor = rec.at(4 + j, *iv);
    if (inor > 0 && blsiz[inor - 1] > 0.0 && blsiz[inor - 1] > *hmax) {
      blsiz[inor - 1] = *hmax;
      ++*ncor;
    }
  }
}

void blgra(const double* usrgra, const int* ndimn, const int* nnode, const int*, const int*,
           const int* nele0, const int* nedge, const int* npoin, const int*, const int* nelem,
           double* coord, const int*, const int*, const int*, const int*, const int* intmat,
           const int*, double* velem, const int* inpoed, const int*, const double*, const int*,
           const int*, const int*, const int*, const int*, const int* nlay, const double* sizlay,
           const int* mldat, const int*, const int* nplay, const int* nlnor, const int* bldat,
           const double* blnor, const int*, const int* blnxt, const int* blprv, double* blsiz,
           int* ierro) {
  *ierro = 0;
  say("  ").write();
  if (*usrgra <= 1.0) {
    (say("  Normal size gration ignored ") << *usrgra).write();
    return;
  }
  (say("  Normal size gradation ") << *usrgra).write();
  const Records rec{bldat, *mldat, *nplay};
  const double top = 1.001 * sizlay[*nlay - 1];
  double graloc = *usrgra;
  for (int npass = 1;; ++npass) {
    double minsize = 1e28, maxsize = -1.0;
    int ncort = 0;
    for (int e = 1; e <= *nedge; ++e) {
      const int iv1 = rec.of(blprv, inpoed[2 * (e - 1)]);
      const int iv2 = rec.of(blprv, inpoed[2 * (e - 1) + 1]);
      if (iv1 == 0 || iv2 == 0) continue;
      double hmin = 1e28;
      blmnsiz(mldat, nplay, nlnor, bldat, blsiz, &iv1, &hmin);
      blmnsiz(mldat, nplay, nlnor, bldat, blsiz, &iv2, &hmin);
      const double hmax = std::min(graloc * hmin, top);
      int ncor = 0;
      blsesiz(mldat, nplay, nlnor, bldat, blsiz, &iv1, &hmax, &ncor);
      blsesiz(mldat, nplay, nlnor, bldat, blsiz, &iv2, &hmax, &ncor);
      minsize = std::min(minsize, hmin);
      maxsize = std::max(maxsize, hmax);
      ncort += ncor;
    }
    (dravik::ffmt::List() << ncort << " NORMAL-SIZE CORRECTION(S) MinSize " << minsize
                          << " MaxSize " << maxsize)
        .write();
    if (npass % 10 == 0) graloc += 0.05;
    if (ncort == 0 || npass > 50) break;
  }
  const int nd = *ndimn;
  for (int iv = 1; iv <= *nplay; ++iv) {
    const int ip = rec.at(1, iv), inor = rec.first_normal(iv);
    if (ip < 1 || ip > *npoin || inor <= 0) continue;
    const int up = blnxt[ip - 1];
    if (up <= 0) continue;  // no point above yet: nothing to place
    for (int d = 0; d < 3; ++d)
      coord[nd * (up - 1) + d] =
          coord[nd * (ip - 1) + d] + blsiz[inor - 1] * blnor[3 * (inor - 1) + d];
  }
  int nneg = 0;
  if (*nelem > *nele0) {
    const int first = *nele0 + 1, idiag = 0;
    int iroff = 0;
    voltetloc(ndimn, nnode, npoin, nelem, &first, nelem, intmat, coord, velem, &idiag, &iroff);
    for (int ie = first; ie <= *nelem; ++ie)
      if (intmat[*nnode * (ie - 1)] > 0 && !(velem[ie - 1] > 0.0)) ++nneg;
  }
  (say("  Number of negative tetraehdra ") << nneg).write();
  say("  bl-gra ").write();
  const int out = 6;
  myflush(&out);
}

void blsmoo(const double*, const int* ndimn, const int* nnode, const int*, const int*, const int*,
            const int*, const int*, const int*, const int* nfac0, const int* nele0, const int*,
            const int*, const int*, const int* nelem, const double* coord, const int*, const int*,
            const int* bface, const int* lfasu, const int*, const int*, const double* rface,
            const int* intmat, const int*, const double*, const int*, const int*, const double*,
            int* base, int*, int*, int*, int*, const int*, const int*, const int*, const int*,
            const int* blref, const int*, const int*, const double*, const int* mldat, const int*,
            const int* nplay, const int* mlnor, const int* nlnor, const int* bldat,
            const double* blnor, const int*, const int* blnxt, const int* blprv, double* blsiz,
            const int*, const int*, int*, int*, const int*, int*, int* ledg2, double* vpoin,
            int* ierro) {
  *ierro = 0;
  const int nl = *nlnor;
  // The accumulators sit after the first nlnor heights, one per normal.
  if (*mlnor < 2 * nl) {
    (say("  ## ERROR: BLSMOO: INCREASE MLNOR ") << *mlnor).write();
    (say("  NEEDED ") << 2 * nl).write();
    *ierro = 1;
    return;
  }
  double* acc = blsiz + nl;
  std::fill(ledg2, ledg2 + nl, 0);
  std::fill(acc, acc + nl, 0.0);
  const Records rec{bldat, *mldat, *nplay};
  double minsiz = 1e30;
  for (int iv = 1; iv <= *nplay; ++iv)
    if (rec.first_normal(iv) > 0) minsiz = std::min(minsiz, blsiz[rec.first_normal(iv) - 1]);
  for (int iv = 1; iv <= *nplay; ++iv) {
    const int inor = rec.first_normal(iv);
    if (inor <= 0) continue;
    vpoin[2 * (iv - 1)] = std::max(0.5 * blsiz[inor - 1], minsiz);
    vpoin[2 * (iv - 1) + 1] = blsiz[inor - 1];
  }
  const int nn = *nnode;
  for (int ie = *nele0 + 1; ie <= *nelem; ++ie)
    for (int k = 0; k < 4; ++k) {
      const int p = intmat[nn * (ie - 1) + k];
      if (p > 0) base[p - 1] = ie;
    }
  const int nd = *ndimn;
  auto x = [coord, nd](int p) { return coord + nd * (p - 1); };
  for (int step = 1;; ++step) {
    for (int ifa = 1; ifa <= *nfac0; ++ifa) {
      const int* f = bface + nn * (ifa - 1);
      if (f[0] <= 0 || !layer_face(lfasu, blref, ifa)) continue;
      int up[3], nor[3];
      bool usable = true;
      for (int k = 0; k < 3; ++k) {
        const int iv = rec.of(blprv, f[k]);
        up[k] = blnxt[f[k] - 1];
        nor[k] = iv ? rec.first_normal(iv) : 0;
        usable = usable && up[k] > 0 && nor[k] > 0;
      }
      if (!usable) continue;
      const double* F = rface + 3 * (ifa - 1);
      // Height along the normal of vertex a at which its top lies in the plane through the
      // top of k parallel to the base.
      auto offer = [&](int k, int a) {
        const double* n = blnor + 3 * (nor[a] - 1);
        const double fn = dot3(F, n);
        if (fn == 0.0) return;
        const double* u = x(up[k]);
        const double* b = x(f[a]);
        const double d[3] = {u[0] - b[0], u[1] - b[1], u[2] - b[2]};
        const double h = dot3(d, F) / fn;
        const int i = nor[a] - 1;
        if (h <= blsiz[i]) {
          acc[i] += h;
          ++ledg2[i];
        }
      };
      for (int k = 0; k < 3; ++k) {
        offer(k, (k + 1) % 3);
        offer(k, (k + 2) % 3);
      }
    }
    int ncorr = 0, nblock = 0, nmoved = 0;
    for (int iv = 1; iv <= *nplay; ++iv) {
      const int inor = rec.first_normal(iv);
      if (inor <= 0) continue;
      const int i = inor - 1;
      if (ledg2[i] > 0) {
        double h = 0.8 * blsiz[i] + (1.0 - 0.8) * acc[i] / ledg2[i];
        ++nmoved;
        const double lo = vpoin[2 * (iv - 1)], hi = vpoin[2 * (iv - 1) + 1];
        if (h <= lo) {
          h = lo;
          ++nblock;
        } else if (h >= hi) {
          h = hi;
          ++nblock;
        } else {
          ++ncorr;
        }
        blsiz[i] = h;
      }
      ledg2[i] = 0;
      acc[i] = 0.0;
    }
    (say(" Number of corrections ") << ncorr << " nblocked " << nblock << " moved " << nmoved)
        .write();
    if (step > 10 || ncorr == 0) break;
  }
}

}  // extern "C"
