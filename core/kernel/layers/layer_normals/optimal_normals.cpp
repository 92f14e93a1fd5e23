#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/layers/layer_normals/layer_normals.h"
#include "core/kernel/layers/normal_links/layer_arrays.h"
#include "core/kernel/services/normals/most_normal.h"
#include "core/kernel/services/topology/topology.h"

namespace {

using dravik::detail::say;

constexpr int kMaxPointNormals = 800;  // optnorm's list, mirrors included
constexpr int kMaxSymmetryRefs = 100;
constexpr int kMaxGroupNormals = 100;  // addmnorm's list, mirrors included
constexpr int kMaxGroupStack = 100;
constexpr int kMulnormBall = 500;
constexpr int kMulnormGroup = 50;
constexpr int kRidgeEdge = 4;
constexpr double kNullFaceNormal = 1e-12;
constexpr int kOptSide[3][2] = {{2, 3}, {1, 3}, {1, 2}};

struct PointNormals : dravik::WorkUse<double> {
  static constexpr char name[] = "OPTNORM NORMALS";
};
struct SymmetryFaces : dravik::WorkUse<int> {
  static constexpr char name[] = "OPTNORM SYMMETRY FACES";
};
struct GroupNormals : dravik::WorkUse<double> {
  static constexpr char name[] = "ADDMNORM NORMALS";
};
struct GroupStack : dravik::WorkUse<int> {
  static constexpr char name[] = "BLGROUP STACK";
};
struct MulnormFaces : dravik::WorkUse<int> {
  static constexpr char name[] = "MULNORM FACES";
};

bool ends_at(const int* tri, int k, int ip) {
  return tri[kOptSide[k - 1][0] - 1] == ip || tri[kOptSide[k - 1][1] - 1] == ip;
}

// The edge on side k of face f is a ridge.
bool ridge_side(const int* esufa, int nnode, const int* ledge, int f, int k) {
  const int e = esufa[static_cast<std::ptrdiff_t>(nnode) * (f - 1) + k - 1];
  return e > 0 && ledge[e - 1] == kRidgeEdge;
}

}  // namespace

extern "C" {

void optnorm(const int* iopt, const int* ndimn, const int* nnode, const int*, const int*,
             const int* npoin, const int* nface, const int*, const double* coord, const int* bface_,
             const int* lfasu, const int*, const int*, const int*, const int*, int*, int*, int*,
             const int* mldat, const int* nplay, const int*, int* nlnor, const int* bldat_,
             const int*, double* blnor, const double*, const double* rface, const int*,
             const int* blref, const int*, const int* esup1, const int* esup2) {
  const auto bface = dravik::table(bface_, *nnode);
  const auto bldat = dravik::table(bldat_, *mldat);
  if (*iopt != 0 && *iopt != 1) {
    say("  ## ERROR: OPTNORM: INVALID OPTIONS ").write();
    (say("  OPTION ") << *iopt).write();
    say("  VALID OPTIONS ARE [0=all,1=only body] ").write();
    say("  USE 1 WHEN ONLY SOME SUB-PARTS OF THE BODY ARE ").write();
    say("  CONSIDERED ").write();
    dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }
  (say("  Optimal-visibility normal: option ") << *iopt << "[0=all,1=only body]").write();
  *nlnor = 0;
  dravik::WorkLease<PointNormals> rnorm(3 * kMaxPointNormals);
  dravik::WorkLease<SymmetryFaces> sym(2 * kMaxSymmetryRefs);
  int* lfsym = sym.data() + kMaxSymmetryRefs;
  const int mnor = kMaxPointNormals;

  for (int iv = 1; iv <= *nplay; ++iv) {
    int ip = bldat(1, iv);
    int nnor = 0, nsym = 0;
    for (int i = esup2[ip - 1]; i < esup2[ip]; ++i) {
      const int f = esup1[i - 1], r = lfasu[f - 1];
      if (*iopt == 1 && blref[r - 1] == 0) continue;
      if (blref[r - 1] == -1) {
        bool known = false;
        for (int s = 0; s < nsym; ++s) known |= lfsym[s] == r;
        if (!known && nsym < kMaxSymmetryRefs) {
          sym[nsym] = f;
          lfsym[nsym++] = r;
        }
        continue;
      }
      if (nnor + 1 >= kMaxPointNormals) {
        (say("  ## ERROR: OPTNORM: INCREASE MNOR ") << kMaxPointNormals).write();
        say("  RECOMPILATION NEEDED ").write();
        dravik::raise_exit(DRAVIK_EXIT_BUFFER);
      }
      const double* r3 = rface + 3 * (f - 1);
      std::copy(r3, r3 + 3, rnorm.data() + 3 * nnor++);
      const double l2 = r3[0] * r3[0] + r3[1] * r3[1] + r3[2] * r3[2];
      if (l2 <= kNullFaceNormal) {
        say("  ## ERROR: OPTNORM: A FACE NORMAL IS NULL ").write();
        (say("  FACE   ") << bface(1, f) << bface(2, f) << bface(3, f) << " REF " << r).write();
        for (int j = 1; j <= 3; ++j) {
          const double* x = coord + 3 * (bface(j, f) - 1);
          std::printf("   POINT %s%s%s\n", dravik::ffmt::F(x[0], 12, 8).c_str(),
                      dravik::ffmt::F(x[1], 12, 8).c_str(), dravik::ffmt::F(x[2], 12, 8).c_str());
        }
        std::printf("   NORMAL %s%s%s\n", dravik::ffmt::F(r3[0], 12, 8).c_str(),
                    dravik::ffmt::F(r3[1], 12, 8).c_str(), dravik::ffmt::F(r3[2], 12, 8).c_str());
        (say("  NORM   ") << std::sqrt(l2)).write();
        dravik::raise_exit(DRAVIK_EXIT_ERROR);
      }
    }
    if (nnor == 0) {
      const int nfsup = esup2[ip] - esup2[ip - 1];
      say("  ## ERROR: POINT NOT CONNECTED OR NULL NORMAL ! ").write();
      (say("  POINT ") << ip << " NFSUP " << nfsup).write();
      auto faces = say("  FACES  ");
      auto refs = say("  BLREF ");
      for (int i = esup2[ip - 1]; i < esup2[ip]; ++i) {
        faces << esup1[i - 1];
        refs << blref[lfasu[esup1[i - 1] - 1] - 1];
      }
      faces.write();
      refs.write();
      for (int i = esup2[ip - 1]; i < esup2[ip]; ++i) {
        const int f = esup1[i - 1];
        (say(" FACE ") << f << "=" << bface(1, f) << bface(2, f) << bface(3, f)).write();
      }
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    for (int s = 0; s < nsym; ++s)
      addsymnor(nnode, npoin, nface, bface_, coord, rface, &sym[s], &mnor, &nnor, rnorm.data());
    double dir[3] = {0, 0, 0};
    int ifaer = 0, ierro = 0;
    mostnormal(ndimn, nnode, &ip, coord + 3 * (ip - 1), &nnor, rnorm.data(), dir, &ifaer, &ierro);
    if (ierro != 0) (say("  ## WARNING: OPTNORM: MULTI-NORMAL NECESSARY POINT ") << ip).write();
    std::copy(dir, dir + 3, blnor + 3 * (bldat(4, iv) - 1));
    ++*nlnor;
  }
}

void blgroup(const int* nnode, const int*, const int*, const int* bface_, const int* fsufa_,
             const int* lfasu, const int* esufa, const int* ledge, int* mark, int* fmark,
             const int*, const int* blref, const int* ip, const int* ifa01, const int* ifa02,
             const int* mlist, int* nlist, int* list) {
  const auto bface = dravik::table(bface_, *nnode);
  const auto fsufa = dravik::table(fsufa_, *nnode);
  *nlist = 0;
  if (*mlist <= 0 || *ifa01 <= 0) return;
  dravik::WorkLease<GroupStack> stack(kMaxGroupStack);
  int top = 0;
  list[(*nlist)++] = *ifa01;
  stack[top++] = *ifa01;
  const int stamp = ++*mark;
  while (top > 0) {
    const int f = stack[--top];
    for (int k = 1; k <= 3; ++k) {
      if (!ends_at(bface.col(f), k, *ip) || ridge_side(esufa, *nnode, ledge, f, k)) continue;
      const int g = fsufa(k, f);
      if (g <= 0 || fmark[g - 1] == stamp || blref[lfasu[g - 1] - 1] != 1 || g == *ifa02) continue;
      if (*nlist >= *mlist || top >= kMaxGroupStack) {
        (say("  ## ERROR: BLGROUP: INCREASE MSTACK")
         << (*nlist >= *mlist ? *mlist : kMaxGroupStack))
            .write();
        dravik::raise_exit(DRAVIK_EXIT_BUFFER);
      }
      list[(*nlist)++] = g;
      stack[top++] = g;
    }
    fmark[f - 1] = stamp;
  }
}

void addmnorm(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
              const int* bface, const double* coord, const double* rface, const int* mldat,
              const int* nlcob, const int* nplay, const int* mlnor, int* nlnor, int* bldat_,
              const int* blprv, double* blnor, double* blsiz, double* blfac, int* blcob,
              const int* ip, const int*, const int* nlist, const int* list, const int* isym,
              const int* fsym) {
  const auto bldat = dravik::table(bldat_, *mldat);
  int p = *ip;
  if (*nlist > kMaxGroupNormals) {
    (say("  ## ERROR: ADDMNORM: INCRESAE MNOR ") << kMaxGroupNormals).write();
    say("  RE-COMPILATION NEEDED ").write();
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  dravik::WorkLease<GroupNormals> rnorm(3 * kMaxGroupNormals);
  int nnor = *nlist;
  for (int i = 0; i < nnor; ++i)
    std::copy(rface + 3 * (list[i] - 1), rface + 3 * list[i], &rnorm[3 * i]);
  const int mnor = kMaxGroupNormals;
  if (*isym == 1)
    addsymnor(nnode, npoin, nface, bface, coord, rface, fsym, &mnor, &nnor, rnorm.data());
  double dir[3] = {0, 0, 0};
  int ifaer = 0, ierro = 0;
  mostnormal(ndimn, nnode, &p, coord + 3 * (p - 1), &nnor, rnorm.data(), dir, &ifaer, &ierro);
  if (ierro != 0) {
    say("  ## ERROR: ADDMNORM: CANNOT ADD MULTI-NORMAL ").write();
    (say("  FOR POINT  ") << p).write();
    auto faces = say("  FROM FACES ");
    for (int i = 0; i < *nlist; ++i) faces << list[i];
    faces.write();
    return;
  }
  if (*nlnor + 1 > *mlnor) {
    say("  ## ERROR: ADDMNORM: CANNOT ADD MUTLI-NORMALS ").write();
    (say("  INCREASE MLNOR ") << *mlnor).write();
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  const int iv = std::abs(blprv[p - 1]);
  if (iv < 1 || iv > *nplay) {
    say("  ## ERROR: ADDMNORM: INTERNAL ERROR ").write();
    (say("  INVALID LINK TO BL POINT ") << p << " -> " << iv).write();
    dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  const int count = bldat(3, iv);
  // The last row of a record is the status of the single-normal insertion, not a normal slot.
  if (count >= dravik::layer::max_normals(*mldat)) {
    say("  ## WARNING: ADDMNOR: CANNOT ADD MULTI-NORMAL").write();
    (say("  POINT ") << p << " HAS ALREADY " << count << " NORMALS ").write();
    return;
  }
  if (count < 1 || bldat(4, iv) < 1) {
    say("  ## ERROR: ADDMNOR: MISSING FIRST NORMAL ").write();
    (say("  POINT ") << p).write();
    dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  const double first = blsiz[bldat(4, iv) - 1];
  if (!(first > 0)) {
    (say("  ## ERROR: ADDMNOR: WRONG NORMAL SIZE ") << first).write();
    (say("  POINT ") << p).write();
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
  const int n = ++*nlnor;
  bldat(3, iv) = count + 1;
  bldat(3 + count + 1, iv) = n;
  std::copy(dir, dir + 3, blnor + 3 * (n - 1));
  std::fill(blcob + *nlcob * (n - 1), blcob + *nlcob * n, 0);
  blsiz[n - 1] = first;
  blfac[n - 1] = 1;
}

void mulnorm(const int*, const int* ndimn, const int* nnode, const int*, const int* npoin,
             const int* nface, const int*, const int* nedge, const double* coord,
             const double* rface, const int* bface_, const int* lfasu, const int* fsufa_,
             const int* esufa, const int*, const int* ledge, const double*, const int* lpoib,
             const int* fbase, const int*, int*, int* fmark, int* mark, const double*,
             const int* mldat, const int* nlcob, const int* nplay, const int* mlnor, int* nlnor,
             int* bldat_, const int* blprv, double* blnor, double* blsiz, double* blfac, int* blcob,
             const int* nsurf, const int* blref, const double*, int* lface) {
  const auto bface = dravik::table(bface_, *nnode);
  const auto fsufa = dravik::table(fsufa_, *nnode);
  const auto bldat = dravik::table(bldat_, *mldat);
  const int nlnor0 = *nlnor;
  dravik::WorkLease<MulnormFaces> work(2 * kMulnormBall + kMulnormGroup);
  int* fasup = work.data();
  int* ilsup = fasup + kMulnormBall;
  int* group = ilsup + kMulnormBall;
  const int mfsup = kMulnormBall, mlist = kMulnormGroup;

  for (int iv = 1; iv <= *nplay; ++iv) {
    int ip = bldat(1, iv);
    int germ = fbase[lpoib[ip - 1] - 1], nfsup = 0, ierro = 0;
    ballfr(nnode, npoin, nface, bface_, fsufa_, fmark, mark, &ip, &germ, &mfsup, &nfsup, fasup,
           ilsup, &ierro);
    if (ierro != 0) {
      (say("  ## ERROR: MULNORM: BALLFR FAILS FOR IP ") << ip).write();
      (say("  IERRO ") << ierro).write();
      dravik::raise_exit(nfsup >= mfsup ? DRAVIK_EXIT_BUFFER : DRAVIK_EXIT_TOPOLOGY);
    }
    int isym = 0, fsym = 0;
    for (int i = 0; i < nfsup; ++i) {
      lface[fasup[i] - 1] = 0;
      if (isym == 0 && blref[lfasu[fasup[i] - 1] - 1] == -1) isym = 1, fsym = fasup[i];
    }
    int ngroup = 0;
    auto grow = [&](int from, int barred) {
      int nlist = 0;
      blgroup(nnode, nface, nedge, bface_, fsufa_, lfasu, esufa, ledge, mark, fmark, nsurf, blref,
              &ip, &from, &barred, &mlist, &nlist, group);
      ++ngroup;
      for (int i = 0; i < nlist; ++i) lface[group[i] - 1] = ngroup;
      addmnorm(ndimn, nnode, npoin, nface, bface_, coord, rface, mldat, nlcob, nplay, mlnor, nlnor,
               bldat_, blprv, blnor, blsiz, blfac, blcob, &ip, &from, &nlist, group, &isym, &fsym);
    };
    for (int i = 0; i < nfsup; ++i) {
      const int f = fasup[i];
      if (blref[lfasu[f - 1] - 1] != 1) continue;
      for (int k = 1; k <= 3; ++k) {
        if (!ends_at(bface.col(f), k, ip) || !ridge_side(esufa, *nnode, ledge, f, k)) continue;
        const int f2 = fsufa(k, f);
        if (f2 <= 0) continue;
        if (lface[f - 1] == 0) grow(f, f2);
        if (lface[f2 - 1] == 0) grow(f2, f);
      }
    }
  }
  say("  ").write();
  say("  multi-normal(s) ").write();
  (dravik::ffmt::List() << *nlnor - nlnor0 << " normals added ").write();
}

void getblfac(const int*, const int*, const int*, const int* ip, const double*,
              const double* height, const double* blnor, const double* rface, const int* esup1,
              const int* esup2, double* clfac) {
  int count = 0;
  double sum = 0;
  for (int i = esup2[*ip - 1]; i < esup2[*ip]; ++i) {
    const double* r = rface + 3 * (esup1[i - 1] - 1);
    const double d = r[0] * blnor[0] + r[1] * blnor[1] + r[2] * blnor[2];
    if (d <= 0) continue;
    ++count;
    sum += *height / d;
  }
  *clfac = count > 0 ? sum / count / *height : 1.0;
}

}  // extern "C"
