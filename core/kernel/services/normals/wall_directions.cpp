#include "core/kernel/services/normals/wall_directions.h"

#include <cmath>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/normals/most_normal.h"
#include "core/kernel/services/search/point3.h"
#include "core/kernel/services/topology/topology.h"

namespace {

using dravik::detail::cross;
using dravik::detail::dot;
using dravik::detail::say;
using W3 = dravik::detail::P3;

constexpr double kMeanSeesAll = 0.9;
constexpr double kTiny = 1e-12;
constexpr double kCapTie = 1e-6;
constexpr double kNoCap = -1.01;
constexpr int kBallFaces = 1000;

struct WallNormals {
  const double* p;
  int ld, n;
  W3 operator[](int i) const {  // 0-based
    return dravik::detail::load3(p + static_cast<std::ptrdiff_t>(ld) * i);
  }
  // Every normal but i, j, k has c . n >= v - tie. The normal that failed last is tried
  // first: on a set no cap holds, most candidates fail on the same few.
  bool covered(W3 c, double v, int i, int j, int k, int& last_out) const {
    auto out = [&](int l) {
      return l != i && l != j && l != k && dot(c, (*this)[l]) < v - kCapTie;
    };
    if (last_out >= 0 && out(last_out)) return false;
    for (int l = 0; l < n; ++l)
      if (out(l)) {
        last_out = l;
        return false;
      }
    return true;
  }
};

double l1(W3 a) { return std::fabs(a.x) + std::fabs(a.y) + std::fabs(a.z); }

// The unit vector orthogonal to two of the differences, by Cramer's rule with one coordinate
// fixed to 1: the first pair and the first 2x2 minor that is not singular.
bool equidistant(W3 d1, W3 d2, W3 d3, W3& c) {
  const W3 pairs[3][2] = {{d1, d2}, {d2, d3}, {d1, d3}};
  for (const auto& pr : pairs) {
    const W3 a = pr[0], b = pr[1];
    double det = a.x * b.y - a.y * b.x;  // z fixed
    if (std::fabs(det) > kTiny) {
      c = {(-a.z * b.y + b.z * a.y) / det, (-a.x * b.z + b.x * a.z) / det, 1.0};
    } else if (std::fabs(det = a.x * b.z - a.z * b.x) > kTiny) {  // y fixed
      c = {(-a.y * b.z + b.y * a.z) / det, 1.0, (-a.x * b.y + b.x * a.y) / det};
    } else if (std::fabs(det = a.y * b.z - a.z * b.y) > kTiny) {  // x fixed
      c = {1.0, (-a.x * b.z + b.x * a.z) / det, (-a.y * b.x + b.y * a.x) / det};
    } else {
      continue;
    }
    c = (1.0 / std::sqrt(dot(c, c))) * c;
    return true;
  }
  return false;
}

void put_direction(W3 c, double* out) {
  out[0] = c.x;
  out[1] = c.y;
  out[2] = c.z;
}

struct SymBallFaces : dravik::WorkUse<int> {
  static constexpr char name[] = "SYMMETRY BALL FACES";
};
struct SymBallSlots : dravik::WorkUse<int> {
  static constexpr char name[] = "SYMMETRY BALL SLOTS";
};

// Lists the symmetry surfaces around ipoin; rfsym gets `rdim` reals per surface. A failed ball
// ends the run.
void collect_symmetry(int nnode, int npoin, int nface, const double* coord, const int* bface,
                      const int* fsufa, const int* lfasu, const int* blref, int* mark, int* fmark,
                      int ipoin, int iface, int* isym, int mfsym, int* nfsym, int* lfsym,
                      int* ifsym, int* bfsym, double* rfsym, int rdim, bool check_dead) {
  dravik::WorkLease<SymBallFaces> fasup(kBallFaces);
  dravik::WorkLease<SymBallSlots> ilsup(kBallFaces);
  int nfsup = 0, ierro = 0;
  const int mfsup = kBallFaces;
  ballfr(&nnode, &npoin, &nface, bface, fsufa, fmark, mark, &ipoin, &iface, &mfsup, &nfsup,
         fasup.data(), ilsup.data(), &ierro);
  const auto bf = dravik::table(bface, nnode);
  if (ierro != 0) {
    (say("  ## ERROR: KR_SYMPLANE: BALLFR FAILS ") << ipoin).write();
    auto line = say(" FACE ") << iface << "=";
    if (iface >= 1 && iface <= nface) line << bf(1, iface) << bf(2, iface) << bf(3, iface);
    line.write();
    dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  *isym = 0;
  *nfsym = 0;
  const auto sym = dravik::table(bfsym, nnode);
  for (int k = 0; k < nfsup; ++k) {
    const int f = fasup[k];
    const int ref = lfasu[f - 1];
    if (blref[ref - 1] != -1) continue;
    *isym = 1;
    bool known = false;
    for (int s = 0; s < *nfsym && !known; ++s) known = lfsym[s] == ref;
    if (known || *nfsym >= mfsym) continue;
    const int s = ++*nfsym;
    lfsym[s - 1] = ref;
    ifsym[s - 1] = f;
    for (int j = 1; j <= 3; ++j) sym(j, s) = bf(j, f);
    if (check_dead && sym(1, s) < 1) {
      (say(" **** invalid symmetric face ") << f).write();
      continue;
    }
    gnorfa_out(&npoin, coord, &sym(1, s), rfsym + static_cast<std::ptrdiff_t>(rdim) * (s - 1));
  }
}

}  // namespace

extern "C" {

void mstnrmal(const double* rnrmal, const int* nnrmal, const int* ndim, double* mstnrm,
              const int* /*ipoin*/, int* ierr) {
  const WallNormals nr{rnrmal, *ndim, *nnrmal};
  const int n = nr.n;
  W3 sum{0, 0, 0};
  for (int i = 0; i < n; ++i) sum = sum + nr[i];
  const double len = std::sqrt(dot(sum, sum));
  // Normals summing to zero have no mean: only a pair or a triple can answer then.
  const bool has_mean = len > 0;
  const W3 m = has_mean ? (1.0 / len) * sum : W3{0, 0, 0};
  *ierr = 0;
  if (has_mean) {
    double cmin = 1.1;
    for (int i = 0; i < n; ++i) cmin = std::fmin(cmin, dot(m, nr[i]));
    if (cmin > kMeanSeesAll) {
      put_direction(m, mstnrm);
      return;
    }
  }
  double best = kNoCap;
  bool found = false;
  int last_out = -1;
  for (int i = 0; i < n - 1; ++i)
    for (int j = i + 1; j < n; ++j) {
      const W3 s = 0.5 * (nr[i] + nr[j]);
      const double ls = std::sqrt(dot(s, s));
      if (ls < kTiny) continue;
      const W3 c = (1.0 / ls) * s;
      const double v = dot(c, nr[i]);
      if (v <= best || !nr.covered(c, v, i, j, -1, last_out)) continue;
      put_direction(c, mstnrm);
      best = v + kCapTie;
      found = true;
    }
  if (found) return;
  for (int i = 0; i < n - 2; ++i)
    for (int j = i + 1; j < n - 1; ++j)
      for (int k = j + 1; k < n; ++k) {
        const W3 d1 = nr[i] - nr[j], d2 = nr[j] - nr[k], d3 = nr[k] - nr[i];
        if (l1(d1) < kCapTie || l1(d2) < kCapTie || l1(d3) < kCapTie) continue;
        W3 c;
        if (!equidistant(d1, d2, d3, c)) continue;
        double v = dot(c, nr[k]);
        if (v < 0) {
          c = -1.0 * c;
          v = -v;
        }
        if (v <= best || !nr.covered(c, v, i, j, k, last_out)) continue;
        put_direction(c, mstnrm);
        best = v + kCapTie;
        found = true;
      }
  if (!found) {
    put_direction(m, mstnrm);
    *ierr = 1;
  }
}

void kr_symplane(const int* /*ndimn*/, const int* nnode, const int* npoin, const int* nface,
                 const int* /*nsurf*/, const double* coord, const int* bface, const int* fsufa,
                 const int* lfasu, const int* blref, int* mark, int* fmark, const int* ipoin,
                 const int* iface, const int* mnor, int* nnor, double* rnorm, int* lnorm, int* isym,
                 const int* mfsym, int* nfsym, int* lfsym, int* ifsym, int* bfsym, double* rfsym) {
  dravik::run_entry([&] {
    collect_symmetry(*nnode, *npoin, *nface, coord, bface, fsufa, lfasu, blref, mark, fmark, *ipoin,
                     *iface, isym, *mfsym, nfsym, lfsym, ifsym, bfsym, rfsym, 3, false);
  });
  for (int k = 1; k <= *nfsym; ++k) {
    addsymnor0(nnode, npoin, coord, bfsym + static_cast<std::ptrdiff_t>(*nnode) * (k - 1),
               rfsym + 3 * (k - 1), mnor, nnor, rnorm);
    lnorm[*nnor - 1] = -k;
  }
}

void kr_symface(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                const int* /*nsurf*/, const double* coord, const int* bface, const int* fsufa,
                const int* lfasu, const int* blref, int* mark, int* fmark, const int* ipoin,
                const int* iface, int* isym, const int* mfsym, int* nfsym, int* lfsym, int* ifsym,
                int* bfsym, double* rfsym) {
  dravik::run_entry([&] {
    collect_symmetry(*nnode, *npoin, *nface, coord, bface, fsufa, lfasu, blref, mark, fmark, *ipoin,
                     *iface, isym, *mfsym, nfsym, lfsym, ifsym, bfsym, rfsym, *ndimn, true);
  });
}

}  // extern "C"
