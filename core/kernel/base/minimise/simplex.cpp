// Dense two-phase simplex on a tableau: phase 1 drives the artificial variables of the >= and
// = constraints out of the basis, phase 2 maximises the objective.
#include <cmath>
#include <cstdio>
#include <utility>

#include "core/foundation/work_storage.h"
#include "core/kernel/base/minimise/minimise.h"

namespace {

constexpr double kEps = 1e-12;

// The columns that may still enter the basis, and the >= constraints whose surplus has not
// left it yet: sized per call from n and m2.
struct EnteringColumns : dravik::WorkUse<int> {
  static constexpr char name[] = "SIMPLEX ENTERING COLUMNS";
};
struct SurplusFlags : dravik::WorkUse<int> {
  static constexpr char name[] = "SIMPLEX SURPLUS FLAGS";
};

// 1-based view a(i, k) of the tableau with leading dimension mp.
struct Tableau {
  double* p;
  int mp;
  double& operator()(int i, int k) const { return p[(i - 1) + static_cast<long>(mp) * (k - 1)]; }
};

}  // namespace

extern "C" {

void simp1(const double* a, const int* mp, const int* np, const int* mm, const int* ll,
           const int* nll, const int* iabf, int* kp, double* bmax) {
  (void)np;
  const Tableau t{const_cast<double*>(a), *mp};
  if (*nll < 1) {
    *bmax = 0.0;
    return;
  }
  *kp = ll[0];
  *bmax = t(*mm + 1, *kp + 1);
  for (int k = 1; k < *nll; ++k) {
    const double v = t(*mm + 1, ll[k] + 1);
    const double test = *iabf == 0 ? v - *bmax : std::fabs(v) - std::fabs(*bmax);
    if (test > 0.0) {
      *bmax = v;
      *kp = ll[k];
    }
  }
}

void simp2(const double* a, const int* m, const int* n, const int* mp, const int* np, int* ip,
           const int* kp) {
  (void)np;
  const Tableau t{const_cast<double*>(a), *mp};
  const int c = *kp + 1;
  *ip = 0;
  double best = 0.0;
  for (int i = 1; i <= *m; ++i) {
    if (t(i + 1, c) >= -kEps) continue;
    const double q = -t(i + 1, 1) / t(i + 1, c);
    if (*ip == 0 || q < best) {
      *ip = i;
      best = q;
    } else if (q == best) {
      // Degenerate tie: the first column where the scaled rows differ decides.
      for (int k = 1; k <= *n; ++k) {
        const double qp = -t(*ip + 1, k + 1) / t(*ip + 1, c);
        const double q0 = -t(i + 1, k + 1) / t(i + 1, c);
        if (q0 != qp) {
          if (q0 < qp) *ip = i;
          break;
        }
      }
    }
  }
}

void simp3(double* a, const int* mp, const int* np, const int* i1, const int* k1, const int* ip,
           const int* kp) {
  (void)np;
  const Tableau t{a, *mp};
  const int pr = *ip + 1, pc = *kp + 1;
  const double piv = 1.0 / t(pr, pc);
  for (int r = 1; r <= *i1 + 1; ++r) {
    if (r == pr) continue;
    t(r, pc) *= piv;
    for (int c = 1; c <= *k1 + 1; ++c)
      if (c != pc) t(r, c) -= t(pr, c) * t(r, pc);
  }
  for (int c = 1; c <= *k1 + 1; ++c)
    if (c != pc) t(pr, c) *= -piv;
  t(pr, pc) = piv;
}

void simplex(double* a, const int* m, const int* n, const int* mp, const int* np, const int* m1,
             const int* m2, const int* m3, int* icase, int* izrov, int* iposv) {
  const int mm = *m, nn = *n;
  if (mm != *m1 + *m2 + *m3) {
    std::printf("bad input constraint counts in simplex\n");
    return;
  }
  const Tableau t{a, *mp};
  dravik::WorkLease<EnteringColumns> l1(nn > 0 ? nn : 1);
  dravik::WorkLease<SurplusFlags> l3(*m2 > 0 ? *m2 : 1);
  int nl1 = nn;
  for (int k = 1; k <= nn; ++k) {
    l1[k - 1] = k;
    izrov[k - 1] = k;
  }
  for (int i = 1; i <= mm; ++i) {
    if (t(i + 1, 1) < 0.0) {
      std::printf("bad input \"tableau\" in simplex\n");
      return;
    }
    iposv[i - 1] = nn + i;
  }

  int kp = 0, ip = 0;
  double bmax = 0.0;
  const int zero = 0, one = 1, aux = mm + 1;
  if (*m2 + *m3 > 0) {
    for (int i = 0; i < *m2; ++i) l3[i] = 1;
    for (int k = 1; k <= nn + 1; ++k) {
      double q1 = 0.0;
      for (int i = *m1 + 1; i <= mm; ++i) q1 += t(i + 1, k);
      t(mm + 2, k) = -q1;
    }
    for (;;) {
      simp1(a, mp, np, &aux, l1.data(), &nl1, &zero, &kp, &bmax);
      if (bmax <= kEps && t(mm + 2, 1) < -kEps) {
        *icase = -1;
        return;
      }
      if (bmax <= kEps && t(mm + 2, 1) <= kEps) {
        // Feasible: pivot out the artificial variables still basic at zero level.
        bool pivot = false;
        for (ip = *m1 + *m2 + 1; ip <= mm; ++ip) {
          if (iposv[ip - 1] != ip + nn) continue;
          simp1(a, mp, np, &ip, l1.data(), &nl1, &one, &kp, &bmax);
          if (std::fabs(bmax) > kEps) {
            pivot = true;
            break;
          }
        }
        if (!pivot) {
          for (int i = *m1 + 1; i <= *m1 + *m2; ++i)
            if (l3[i - *m1 - 1] == 1)
              for (int k = 1; k <= nn + 1; ++k) t(i + 1, k) = -t(i + 1, k);
          break;
        }
      } else {
        simp2(a, m, n, mp, np, &ip, &kp);
        if (ip == 0) {
          *icase = -1;
          return;
        }
      }
      simp3(a, mp, np, &aux, n, &ip, &kp);
      const int leaving = iposv[ip - 1];
      if (leaving >= nn + *m1 + *m2 + 1) {
        // An artificial variable that left never comes back.
        int k = 0;
        while (k < nl1 && l1[k] != kp) ++k;
        if (k < nl1) {
          for (int j = k; j + 1 < nl1; ++j) l1[j] = l1[j + 1];
          --nl1;
        }
      } else {
        const int kh = leaving - *m1 - nn;
        if (kh >= 1 && kh <= *m2 && l3[kh - 1] == 1) {
          l3[kh - 1] = 0;
          t(mm + 2, kp + 1) += 1.0;
          for (int i = 1; i <= mm + 2; ++i) t(i, kp + 1) = -t(i, kp + 1);
        }
      }
      std::swap(izrov[kp - 1], iposv[ip - 1]);
    }
  }

  for (;;) {
    simp1(a, mp, np, &zero, l1.data(), &nl1, &zero, &kp, &bmax);
    if (bmax <= kEps) {
      *icase = 0;
      return;
    }
    simp2(a, m, n, mp, np, &ip, &kp);
    if (ip == 0) {
      *icase = 1;
      return;
    }
    simp3(a, mp, np, m, n, &ip, &kp);
    std::swap(izrov[kp - 1], iposv[ip - 1]);
  }
}

}  // extern "C"
