#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/dumps/ball_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/layers/layer_normals/layer_normals.h"
#include "core/kernel/metric/estimate/boundary_corrections.h"
#include "core/kernel/services/search/line_tests.h"
#include "core/kernel/services/topology/topology.h"

namespace {

using dravik::detail::say;

constexpr int kPipeBall = 1000;
constexpr int kPipeLength = 1000;
constexpr double kOnEdge = 1e-12;  // squared gap of the line to an edge it passes through
constexpr double kFlatGradient = 1e-15;
constexpr double kFlatInterval = 1e-6;
constexpr double kRenormalise = 1e-6;
constexpr int kEdgeOfTet[6][2] = {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};

struct PipeBalls : dravik::WorkUse<int> {
  static constexpr char name[] = "KR_PIPEVOLSH BALLS";
};
struct PipeList : dravik::WorkUse<int> {
  static constexpr char name[] = "DISTNORM PIPE";
};
struct PipeDistances : dravik::WorkUse<double> {
  static constexpr char name[] = "DISTNORM PIPE DISTANCES";
};

// The line against one tetrahedron, as intertet gives it.
struct TetCrossing {
  double inted[6], baedg[6], dised[6], intfa[4], bafac[12];
  int onedg[6], erred[6], infac[4], errfa[4];
};

}  // namespace

extern "C" {

void kr_pipevolsh(const int* ndimn, const int* nnode, const int* mpoin, const int* npoin,
                  const int* nelem, const int*, double* coord, const int* intmat_,
                  const int* esuel_, const int*, const int*, const int*, const int*,
                  const int* base, const int*, int*, int* tmark, int*, int* mark, const int* is1,
                  const int* is2, const int* iel, const double* coo0, const double* coo1,
                  int* inear, double* bary, const int* mpipe, int* npipe, int* pipe, double* spipe,
                  int* mark2, int* tmark2, int* icfac, int* ierro) {
  const auto intmat = dravik::table(intmat_, *nnode);
  const auto esuel = dravik::table(esuel_, *nnode);
  ++*mark2;
  *ierro = 0;
  *icfac = 0;
  *npipe = 0;
  double u[3] = {coo1[0] - coo0[0], coo1[1] - coo0[1], coo1[2] - coo0[2]};
  const double len2 = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
  if (len2 <= 0) {
    say("  ## WARNING: KR_PIPEVOLSH: POINT AND TARGET ").write();
    say("  ARE IDENTICAL ").write();
    *inear = 0;  // no exit face, so no vertex of one
    return;
  }
  const double len = std::sqrt(len2);
  for (double& c : u) c /= len;
  if (*npoin >= *mpoin) {
    (say("  ## ERROR: KR_PIPEVOLSH: INCREASE mpoin ") << *mpoin).write();
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  std::copy(coo1, coo1 + 3, coord + 3 * static_cast<std::ptrdiff_t>(*npoin));

  dravik::WorkLease<PipeBalls> balls(2 * kPipeBall);
  int* list = balls.data();
  int* ilsup = list + kPipeBall;
  const int mesup = kPipeBall;
  int nlist = 0, err = 0;
  auto ball_failed = [&](const char* point_line, int point, int germ) {
    *ierro = 100;
    say("  ## ERROR : KR_PIPEVOL: BALL3 FAILED ").write();
    (say(point_line) << point).write();
    if (germ >= 1 && germ <= *nelem)
      (say("  IELEM ") << germ << " = " << intmat(1, germ) << intmat(2, germ) << intmat(3, germ)
                       << intmat(4, germ))
          .write();
    dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  };
  ball3(nnode, npoin, nelem, intmat_, esuel_, tmark, mark, is1, iel, &mesup, &nlist, list, ilsup,
        &err);
  if (err != 0) {
    *ierro = 100;
    say("  ## ERROR : KR_PIPEVOL: BALL3 FAILED ").write();
    (say("  FOR POINTS ") << *is1 << *is2).write();
    (say("  IELEM ") << *iel << " = " << intmat(1, *iel) << intmat(2, *iel) << intmat(3, *iel)
                     << intmat(4, *iel))
        .write();
    dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  *inear = 0;
  if (nlist == 0) {
    *ierro = 1;
    return;
  }

  TetCrossing x;
  auto cross = [&](int e) {
    intertet(ndimn, nnode, npoin, coord, intmat.col(e), coo0, u, x.inted, x.onedg, x.baedg, x.dised,
             x.erred, x.intfa, x.infac, x.bafac, x.errfa);
  };
  auto target_in = [&](int e) {
    int ans = 0, neg[4];
    isintet2loc(ndimn, npoin, nelem, coord, coo1, intmat_, &e, bary, &ans, neg);
    return ans == 0;
  };
  auto append = [&](int e, double s) {
    if (*npipe >= *mpipe) {
      (say("  ## ERROR: KR_PIPEVOL : INCREASE MPIPE ") << *mpipe).write();
      say("  RE-COMPILATION NEEDED ").write();
      if (dbugf > 0) {
        const int top = *npoin + 1;
        zmfwrtmshball3("pipe.meshb", ndimn, &top, is1, coord, intmat_, npipe, pipe, 10);
      }
      dravik::raise_exit(DRAVIK_EXIT_BUFFER);
    }
    pipe[*npipe] = e;
    spipe[(*npipe)++] = s;
    tmark2[e - 1] = *mark2;
  };
  int last = 0;
  // Leaves e through face f (x holds e's crossing); false when the walk ends there.
  auto exit_through = [&](int e, int f) {
    append(e, x.intfa[f - 1]);
    last = *inear;
    const double* b = x.bafac + 3 * (f - 1);
    int best = 0;
    for (int k = 1; k < 3; ++k)
      if (b[k] > b[best]) best = k;
    *inear = intmat(dravik::kernel::lnofa[f - 1][best], e);
    if (x.intfa[f - 1] > len) {
      (say("  ## WARNING: KR_PIPEVOL: LENGTH > ") << len).write();
      (say("  POINT ") << *is1 << " LEN " << x.intfa[f - 1] << " NPIPE  " << *npipe).write();
      *ierro = 5;
      return false;
    }
    const int n = esuel(f, e);
    if (n < 0) {
      *ierro = 2;
      *icfac = -n;
      return false;
    }
    if (n == 0) {
      // A face with neither neighbour nor boundary face: the walk cannot go on.
      *ierro = 4;
      return false;
    }
    list[0] = n;
    nlist = 1;
    return true;
  };

  int chosen = 0, face = 0;
  for (int i = 0; i < nlist && chosen == 0; ++i) {
    const int e = list[i], l = ilsup[i];
    if (target_in(e)) {
      append(e, len);
      return;
    }
    cross(e);
    if (x.errfa[l - 1] == 0 && x.infac[l - 1] == 1 && x.intfa[l - 1] > 0 && tmark2[e - 1] != *mark2)
      chosen = e, face = l;
  }
  if (chosen == 0) {
    *ierro = 1;
    return;
  }
  cross(chosen);
  if (!exit_through(chosen, face)) return;

  int stuck_at = 0;  // the vertex whose ball was last tried without a way out
  for (;;) {
    bool moved = false;
    for (int i = 0; i < nlist && !moved; ++i) {
      const int e = list[i];
      if (target_in(e)) {
        append(e, len);
        *ierro = 0;
        return;
      }
      cross(e);
      for (int j = 0; j < 6; ++j) {
        if (x.onedg[j] != 1 || x.erred[j] != 0 || !(x.dised[j] < kOnEdge)) continue;
        const int a = intmat(kEdgeOfTet[j][0], e), b = intmat(kEdgeOfTet[j][1], e);
        int iopen = 0, iface = 0, ierr = 0;
        isbdryed(nnode, npoin, nelem, intmat_, esuel_, tmark, mark, &a, &b, &e, &iopen, &iface,
                 &ierr);
        if (ierr == 0 && iopen != 0) {
          append(e, x.inted[j]);
          *ierro = 2;
          *icfac = iface;
          return;
        }
      }
      const double behind = spipe[*npipe - 1];
      int ncand = 0, first_boundary = 0, farthest = 0;
      for (int k = 1; k <= 4; ++k) {
        if (x.errfa[k - 1] != 0 || x.infac[k - 1] != 1 || !(x.intfa[k - 1] > behind)) continue;
        const int n = esuel(k, e);
        if (n > 0 && tmark2[n - 1] == *mark2) continue;
        ++ncand;
        if (n <= 0 && first_boundary == 0) first_boundary = k;
        if (farthest == 0 || x.intfa[k - 1] > x.intfa[farthest - 1]) farthest = k;
      }
      if (ncand == 0) continue;
      const int k = first_boundary != 0 ? first_boundary : farthest;
      if (!exit_through(e, k)) return;
      moved = true;
      stuck_at = 0;
    }
    if (moved) continue;
    (say("  kr_pipevol:  ip ") << *is1 << " no face inear " << *inear << " ilast " << last).write();
    // The same ball again would give the same answer: the walk has failed.
    if (stuck_at == *inear) {
      *ierro = 3;
      return;
    }
    stuck_at = *inear;
    int germ = base[*inear - 1];
    ball3(nnode, npoin, nelem, intmat_, esuel_, tmark, mark, inear, &germ, &mesup, &nlist, list,
          ilsup, &err);
    if (err != 0) ball_failed("  FOR POINT ", *is1, germ);
  }
}

void distnorm(const int* ndimn, const int* nnode, const int* mpoin, const int* npoin,
              const int* nelem, const int* nface, double* coord, const int* intmat,
              const int* esuel, const int* bface_, const int* lfasu, const int* fsufa,
              const int* lpoib, const int* base, const int* lpoin, int* pmark, int* tmark,
              int* fmark, int* mark, const double* hsize, const double* dispw, double* grapw,
              const int* mldat, const int* nplay, const int*, const int*, const int* bldat_,
              const int* blprv, double* blnor, const double*, const double*, const int*,
              const int* blref, const double*, double* vpoin, const int* medge, int* inpoed,
              int* ledge, int* ledg1, int* ledg2, const int*) {
  if (!(*hsize > 0)) return;
  const auto bface = dravik::table(bface_, *nnode);
  const auto bldat = dravik::table(bldat_, *mldat);
  const double h = *hsize;
  std::fill(ledg1, ledg1 + *nelem, 0);
  std::fill(ledg2, ledg2 + *npoin, 0);
  gradrcvy(ndimn, nelem, npoin, nface, intmat, bface_, coord, dispw, grapw, vpoin);
  int nedge = 0, ierro = 0;
  getedg32(ndimn, nnode, npoin, nelem, medge, &nedge, intmat, esuel, base, pmark, tmark, mark,
           inpoed, ledge, &ierro);
  if (ierro != 0) {
    say("  ## ERROR: DISTNORM: GETEDG3 FAILS ").write();
    (say("  IERROR ") << ierro).write();
    (say("  NEDGE  ") << nedge << " MEDGE " << *medge).write();
    // A list cut at medge would leave edges unwalked without a word.
    dravik::raise_exit(nedge >= *medge ? DRAVIK_EXIT_BUFFER : DRAVIK_EXIT_TOPOLOGY);
  }

  dravik::WorkLease<PipeList> pipe(kPipeLength);
  dravik::WorkLease<PipeDistances> spipe(kPipeLength);
  const int mpipe = kPipeLength;
  int mark2 = 0, errors = 0;
  for (int ie = 1; ie <= nedge; ++ie) {
    int a = inpoed[2 * (ie - 1)], b = inpoed[2 * (ie - 1) + 1];
    if (dispw[a - 1] > dispw[b - 1]) std::swap(a, b);
    const double d1 = dispw[a - 1], d2 = dispw[b - 1];
    if (!(d1 <= h && h <= d2)) continue;
    const double t = d2 - d1 > kFlatInterval ? (h - d1) / (d2 - d1) : 0.0;
    const double* xa = coord + 3 * (a - 1);
    const double* xb = coord + 3 * (b - 1);
    const double* ga = grapw + 3 * (a - 1);
    const double* gb = grapw + 3 * (b - 1);
    double coo0[3], g[3];
    for (int k = 0; k < 3; ++k) {
      coo0[k] = xa[k] + t * (xb[k] - xa[k]);
      g[k] = ga[k] + t * (gb[k] - ga[k]);
    }
    const double g2 = g[0] * g[0] + g[1] * g[1] + g[2] * g[2];
    if (g2 <= kFlatGradient) continue;
    const double gl = std::sqrt(g2);
    double coo1[3];
    for (int k = 0; k < 3; ++k) {
      g[k] /= gl;
      coo1[k] = coo0[k] - 2 * h * g[k];
    }
    int inear = 0, npipe = 0, icfac = 0, err = 0, iel = ledge[ie - 1];
    double bary[4];
    kr_pipevolsh(ndimn, nnode, mpoin, npoin, nelem, nface, coord, intmat, esuel, bface_, lfasu,
                 fsufa, lpoib, base, lpoin, pmark, tmark, fmark, mark, &a, &b, &iel, coo0, coo1,
                 &inear, bary, &mpipe, &npipe, pipe.data(), spipe.data(), &mark2, ledg1, &icfac,
                 &err);
    if (err != 2 || icfac == 0) {
      ++errors;
      continue;
    }
    if (blref[lfasu[icfac - 1] - 1] != 1) continue;
    for (int j = 1; j <= 3; ++j) {
      const int p = bface(j, icfac), ib = std::abs(blprv[p - 1]);
      if (ib < 1 || ib > *nplay || bldat(2, ib) != 0 || bldat(4, ib) <= 0) continue;
      ++ledg2[p - 1];
      double* n = blnor + 3 * (bldat(4, ib) - 1);
      for (int k = 0; k < 3; ++k) n[k] += g[k];
    }
  }

  int untouched = 0, uncorrected = 0, renormalised = 0;
  for (int ib = 1; ib <= *nplay; ++ib) {
    const int p = bldat(1, ib);
    if (ledg2[p - 1] == 0 && bldat(2, ib) != 0) {
      ++untouched;
      continue;
    }
    if (ledg2[p - 1] == 0) ++uncorrected;
    ++renormalised;
    if (bldat(4, ib) <= 0) continue;
    double* n = blnor + 3 * (bldat(4, ib) - 1);
    const double l2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    if (l2 > kRenormalise) {
      const double l = std::sqrt(l2);
      for (int k = 0; k < 3; ++k) n[k] /= l;
    }
  }
  (say("  number of untouched normals      ") << untouched).write();
  (say("  number of uncorrected/corrected  ") << uncorrected << renormalised).write();
  (say("  number of projection errors      ") << errors).write();
}

}  // extern "C"
