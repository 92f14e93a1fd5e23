#include "core/kernel/services/normals/side_normals.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/normals/most_normal.h"
#include "core/kernel/services/topology/topology.h"
#include "core/mesh/hash_ridges.h"
#include "utils/tuple_hash.h"

namespace {

using dravik::detail::say;
using dravik::kernel::tri_lnoed;

constexpr int kSideFaces = 2056;  // faces of a vertex's ball, and of one side
constexpr int kSideNormals = 10;  // faces of a side that make its normal

struct BallFaces : dravik::WorkUse<int> {
  static constexpr char name[] = "SIDE NORMAL BALL";
};
struct BallPlaces : dravik::WorkUse<int> {
  static constexpr char name[] = "SIDE NORMAL BALL PLACES";
};
struct SideFaces : dravik::WorkUse<int> {
  static constexpr char name[] = "SIDE NORMAL SIDE";
};

using Ints = dravik::DynTable<const int>;

struct Surface {
  Ints bf, fs;
  const int* lfasu;
  const double* coord;
  int npoin;
  bool holds(int f, int ip) const { return bf(1, f) == ip || bf(2, f) == ip || bf(3, f) == ip; }
};

// The side of ipoin within isurf that starts at face first, grown breadth-first across the
// edges at ipoin that ridge(a, b) lets through, into side(1..cap); every face joined is
// stamped m. Returns the number of faces.
template <class Ridge>
int grow_side(const Surface& s, int* fmark, int m, int ipoin, int isurf, int first, int cap,
              int* side, Ridge&& ridge) {
  int n = 0;
  side[n++] = first;
  fmark[first - 1] = m;
  for (int l = 0; l < n; ++l) {
    const int f = side[l];
    for (int j = 1; j <= 3; ++j) {
      const int a = s.bf(tri_lnoed[j - 1][0], f), b = s.bf(tri_lnoed[j - 1][1], f);
      if (a != ipoin && b != ipoin) continue;
      const int g = s.fs(j, f);
      if (g <= 0 || fmark[g - 1] == m || s.lfasu[g - 1] != isurf) continue;
      if (ridge(std::min(a, b), std::max(a, b))) continue;
      if (n == cap) return n;  // a full list ends the side
      side[n++] = g;
      fmark[g - 1] = m;
      if (!s.holds(g, ipoin)) say("  ## ERROR: TOPOLOGY: SURFQM0 ").write();
    }
  }
  return n;
}

// The mesh record's hash: an edge with a type other than 0 is a ridge.
auto hash_ridge(int64_t* izor) {
  return [izor](int p, int q) {
    int fnd = 0, typ = 0;
    glofndhashefr(izor, &p, &q, &fnd, &typ);
    return typ != 0;
  };
}

// rnorm = the normalised sum of the unit normals of faces list(0..n-1); false when it vanishes
// (rnorm zero then).
bool sum_of_normals(const Surface& s, const int* list, int n, double* rnorm) {
  double sum[3] = {0, 0, 0};
  for (int l = 0; l < n; ++l) {
    double r[3], coog[3], len = 0;
    gnorfa2(&s.npoin, s.coord, s.bf.col(list[l]), r, coog, &len);
    for (int i = 0; i < 3; ++i) sum[i] += r[i];
  }
  const double len = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
  for (int i = 0; i < 3; ++i) rnorm[i] = len > 0 ? sum[i] / len : 0.0;
  return len > 0;
}

}  // namespace

extern "C" {

void srfpoinormal(int64_t* izor, const int* /*ndimn*/, const int* nnode, const int* /*nconi*/,
                  const int* /*nconr*/, const int* /*nnmet*/, const int* npoin, const int* nface,
                  const int* /*nboun*/, const double* coord, const int* bface, const int* lfasu,
                  const int* fsufa, const int* /*bconi*/, const double* /*bconr*/,
                  const int* /*lpoib*/, int* /*pmark*/, int* fmark, int* mark, const int* ipoin,
                  const int* iface, const int* isurf, const int* mnorm, int* nnorm, double* rnorm,
                  int* /*lnorm*/, int* ierro) {
  *ierro = 0;
  *nnorm = 0;
  dravik::WorkLease<BallFaces> ball(kSideFaces);
  dravik::WorkLease<BallPlaces> places(kSideFaces);
  dravik::WorkLease<SideFaces> side(kSideFaces);
  int nball = 0;
  const int cap = kSideFaces;
  ballfr(nnode, npoin, nface, bface, fsufa, fmark, mark, ipoin, iface, &cap, &nball, ball.data(),
         places.data(), ierro);
  if (*ierro != 0) return;
  const Surface s{dravik::table(bface, *nnode), dravik::table(fsufa, *nnode), lfasu, coord, *npoin};
  const int m = ++*mark;
  const auto rn = dravik::table<3>(rnorm);
  for (int l = 0; l < nball; ++l) {
    const int f = ball[l];
    if (lfasu[f - 1] != *isurf) {
      fmark[f - 1] = m;
      continue;
    }
    if (fmark[f - 1] == m) continue;
    const int n = grow_side(s, fmark, m, *ipoin, *isurf, f, cap, side.data(), hash_ridge(izor));
    double normals[3 * kSideNormals];
    const int k = std::min(n, kSideNormals);
    for (int i = 0; i < k; ++i) gnorfa(npoin, coord, s.bf.col(side[i]), normals + 3 * i);
    if (*nnorm == *mnorm) {
      *ierro = 1;
      return;
    }
    ++*nnorm;
    const int three = 3;
    int ifaer = 0, err = 0;
    mostnormal(&three, nnode, ipoin, coord + 3 * static_cast<std::ptrdiff_t>(*ipoin - 1), &k,
               normals, rn.col(*nnorm), &ifaer, &err);
    // A later side that succeeds does not hide the failure of an earlier one.
    if (err != 0) *ierro = err;
  }
}

void srfsidepoinormal(int64_t* izor, const int* /*ndimn*/, const int* nnode, const int* /*nconi*/,
                      const int* /*nconr*/, const int* /*nnmet*/, const int* npoin,
                      const int* /*nface*/, const int* /*nboun*/, const double* coord,
                      const int* bface, const int* lfasu, const int* fsufa, const int* /*bconi*/,
                      const double* /*bconr*/, const int* /*lpoib*/, int* /*pmark*/, int* fmark,
                      int* mark, const int* ipoin, const int* iface, double* rnorm, int* ierro) {
  rnorm[0] = rnorm[1] = rnorm[2] = 0;
  const int f = *iface;
  if (f < 1) {
    *ierro = 1;
    return;
  }
  const Surface s{dravik::table(bface, *nnode), dravik::table(fsufa, *nnode), lfasu, coord, *npoin};
  const int m = ++*mark;
  fmark[f - 1] = m;
  *ierro = 0;
  int list[3] = {f, 0, 0}, n = 1;
  auto ridge = hash_ridge(izor);
  for (int j = 1; j <= 3; ++j) {
    const int a = s.bf(tri_lnoed[j - 1][0], f), b = s.bf(tri_lnoed[j - 1][1], f);
    if (a != *ipoin && b != *ipoin) continue;
    if (ridge(std::min(a, b), std::max(a, b))) continue;
    const int g = s.fs(j, f);
    if (g < 1 || fmark[g - 1] == m || n == 3) continue;
    fmark[g - 1] = m;
    list[n++] = g;
  }
  if (!sum_of_normals(s, list, n, rnorm)) *ierro = 2;
}

void srfpoinormalhsh(int64_t* hshed, const int* /*ndimn*/, const int* nnode, const int* /*nconi*/,
                     const int* /*nconr*/, const int* /*nnmet*/, const int* npoin, const int* nface,
                     const int* /*nboun*/, const double* coord, const int* bface, const int* lfasu,
                     const int* fsufa, const int* /*bconi*/, const double* /*bconr*/,
                     const int* /*lpoib*/, int* /*pmark*/, int* fmark, int* mark, const int* ipoin,
                     const int* iface, const int* isurf, const int* mfsup, int* nfsup, int* fasup,
                     int* ifsup, double* rnorm, int* ierro) {
  *ierro = 0;
  // The ball's places are not needed afterwards: ifsup lends its room to them.
  ballfr(nnode, npoin, nface, bface, fsufa, fmark, mark, ipoin, iface, mfsup, nfsup, fasup, ifsup,
         ierro);
  if (*ierro != 0) return;
  const Surface s{dravik::table(bface, *nnode), dravik::table(fsufa, *nnode), lfasu, coord, *npoin};
  const bool no_table = hshed == nullptr || *hshed == 0;
  auto ridge = [&](int p, int q) {
    if (no_table) return false;
    int key[2] = {p, q}, got[127], typ = 0, n = 2, nkey = 2, fnd = 0, err = 0;
    utif_hybridhashtabfind(hshed, &typ, &n, &nkey, key, &fnd, got, &err);
    return fnd != 0;
  };
  const int m = ++*mark;
  for (int l = 0; l < *nfsup; ++l) {
    const int f = fasup[l];
    if (lfasu[f - 1] != *isurf) {
      fmark[f - 1] = m;
      continue;
    }
    if (fmark[f - 1] == m) continue;
    const int n = grow_side(s, fmark, m, *ipoin, *isurf, f, *mfsup, ifsup, ridge);
    if (std::find(ifsup, ifsup + n, *iface) == ifsup + n) continue;
    if (!sum_of_normals(s, ifsup, n, rnorm))
      *ierro = 2;
    else if (no_table)
      *ierro = 1;
    return;
  }
}

void evalsurfqm1(const double* uv, const double* eigvec, const double* b, double* eval) {
  const auto e = dravik::table<3>(eigvec);
  const auto out = dravik::table<3>(eval);
  const double u = uv[0], v = uv[1];
  const double h = b[0] * u * u + b[1] * v * v + b[2] * u * v + b[3] * u + b[4] * v;
  const double hu = 2 * b[0] * u + b[2] * v + b[3];
  const double hv = b[2] * u + 2 * b[1] * v + b[4];
  for (int i = 1; i <= 3; ++i) {
    const double n = e(i, 1), e1 = e(i, 2), e2 = e(i, 3);
    out(i, 1) = u * e1 + v * e2 + h * n;
    out(i, 2) = e1 + hu * n;
    out(i, 3) = e2 + hv * n;
    out(i, 4) = 2 * b[0] * n;
    out(i, 5) = b[2] * n;
    out(i, 6) = 2 * b[1] * n;
  }
}

}  // extern "C"
