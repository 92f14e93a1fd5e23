#include "core/kernel/surface/operators/surface_debug.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/surface/operators/surface_detail.h"
#include "core/kernel/surface/surface_cavities/surface_to_volume.h"

namespace {

using dravik::detail::say;

// Faces of the ball that widens a cavity.
constexpr int kWideningBall = 1000;

double squared_distance(const double* coord, int a, int b) {
  double s = 0;
  for (int c = 0; c < 3; ++c) {
    const double d = coord[3 * (a - 1) + c] - coord[3 * (b - 1) + c];
    s += d * d;
  }
  return s;
}

// No C++ state may be alive here: the exit may jump.
[[noreturn]] void invalid_tag(int ie, int tag, const char* name, int name_len) {
  char text[256];
  std::snprintf(text, sizeof text, "%.*s", std::max(0, std::min(name_len, 255)), name);
  (say(" ## internal : invalid tag ") << ie << " tag " << tag).write();
  (say(" in ") << text).write();
  dravik::raise_exit(DRAVIK_EXIT_ERROR);
}

}  // namespace

extern "C" {

void remsrfsliver(int64_t*, int*, int*, double*, const int* /*ndimn*/, const int* nnode,
                  const int* nconi, const int*, const int*, const int*, const int*, const int*,
                  int* npoin, int*, int* nface, int*, double* coord, int*, int*, int* bface, int*,
                  int*, int* bconi, double*, int* lpoib, int*, int*, int*, int*, int*, int*,
                  double*, double*, double*, double*, double*, double*, const int*, const int*,
                  const int*, const int*, const int*, const int*, const int*, int* icrit,
                  const double*, const double*, const double*, const double*, double*,
                  const double*, const double*, int*, int*, const double*, int*, int*,
                  const double*, const int*, int*, int*, const int*, const int*, const int*,
                  const int*, const int*, const double*, const int*, const int*, const int*,
                  const double*, const int*, const int*, const int*, const int*, const double*,
                  int*, int*, int*, int*, const int*, const int*, const int*, const int*,
                  const int*, int*, int*, int*, const int*, int*, int*, int*, int*, int*,
                  const int*, const int*, const int*, const int*, const double*, const int*,
                  const int*, const double*, const double*, int*, const int*, const int*,
                  const int*, const int*, const int*, const double*, int*, int*, int*, int*, int*) {
  *icrit = 1;
  auto v = [&](int k, int f) { return bface[*nnode * (f - 1) + k - 1]; };
  for (int f = 1; f <= *nface; ++f) {
    if (v(1, f) <= 0) continue;
    double n[3];
    gnorfa(npoin, coord, bface + *nnode * (f - 1), n);
    const double n2 = dravik::detail::dot3(n, n);
    if (std::fabs(1 - n2) <= 0.001) continue;
    (say(" sliver face to removed .... ! ") << f << " = " << v(1, f) << v(2, f) << v(3, f)).write();
    (say(" normal ") << n2).write();
    dravik::ffmt::List kinds = say(" bconi ");
    for (int k = 1; k <= 3; ++k) {
      const int ib = lpoib[v(k, f) - 1];
      kinds << (ib >= 1 ? bconi[*nconi * (ib - 1) + 3] : 0);
    }
    kinds.write();
    (say(" len ") << squared_distance(coord, v(1, f), v(2, f))).write();
    (say(" len ") << squared_distance(coord, v(1, f), v(3, f))).write();
    (say(" len ") << squared_distance(coord, v(2, f), v(3, f))).write();
  }
  say(" sliver done ! ").write();
}

void lenselfa(const int* /*ndimn*/, const int* nnode, const int* nconi, const int* /*nconr*/,
              const int* npoin, const int* /*nboun*/, const int* nelem, const int* nface,
              const double* coord, const int* bconi, const double* /*bconr*/, const int* lpoib,
              const int* intmat, const int* esuel, const int* bface, const int* fsufa,
              const int* lfasu, const double* met, const int* ipnew, const int* ibnew,
              const int* /*lpoin*/, int* pmark, int* fmark, int* tmark, int* mark,
              const double* /*velem*/, const double* /*helem*/, const double* /*qelem*/,
              const double* /*aface*/, const double* /*qface*/, const int* /*icrit*/,
              const double* dosiz, const double* /*htar2*/, const double* /*tolqua*/,
              const double* /*gqmax*/, const double* /*solqua*/, const double* /*sqmax*/,
              const int* mfsup, int* nfsup, int* fasup, int* /*ifsup*/, const int* mesup,
              int* nesup, int* elsup, int* /*ilsup*/, int* /*iopen*/, int* iwarn, int* ierro) {
  *iwarn = 0;
  *ierro = 0;
  const int m = ++*mark;
  for (int i = 0; i < *nfsup; ++i) fmark[fasup[i] - 1] = m;
  auto kind = [&](int ib) { return bconi[*nconi * (ib - 1) + 3]; };
  const int knew = kind(*ibnew);
  const double* xn = coord + 3 * (*ipnew - 1);
  int widen = 0, from = 0;
  const int nf = *nfsup;
  for (int i = 0; i < nf && widen == 0; ++i) {
    const int f = fasup[i];
    for (int k = 1; k <= 3 && widen == 0; ++k) {
      const int g = fsufa[*nnode * (f - 1) + k - 1];
      if (g > 0 && fmark[g - 1] == m) continue;
      for (int e = 0; e < 2 && widen == 0; ++e) {
        const int vx = bface[*nnode * (f - 1) + dravik::kernel::tri_lnoed[k - 1][e] - 1];
        if (pmark[vx - 1] == m) continue;
        pmark[vx - 1] = m;
        const double* xv = coord + 3 * (vx - 1);
        const double d[3] = {xv[0] - xn[0], xv[1] - xn[1], xv[2] - xn[2]};
        const int idist = 1;
        const double len = getlenedg(d, met + 6 * (vx - 1), met + 6 * (*ipnew - 1), &idist);
        if (len > *dosiz) continue;
        const int ib = lpoib[vx - 1], kv = ib >= 1 ? kind(ib) : 0;
        if (knew > kv) {
          *iwarn = std::max(*iwarn, 1);
        } else if (knew == kv && knew <= 0) {
          *iwarn = std::max(*iwarn, 2);
        } else {
          widen = vx;
          from = f;
        }
      }
    }
  }
  if (widen != 0) {
    int ball[kWideningBall], slots[kWideningBall], nball = 0, ierr = 0;
    const int cap = kWideningBall;
    ballfr_nm(nnode, npoin, nface, bface, fsufa, &widen, &from, &cap, &nball, ball, slots, &ierr);
    if (ierr != 0) {
      say("  ## ERROR: BALLFR_NM FAILS IN INSNEWPSURF ").write();
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    for (int i = 0; i < nball; ++i) {
      const int f = ball[i];
      if (fmark[f - 1] == m) continue;
      if (*nfsup >= *mfsup) break;
      fmark[f - 1] = m;
      fasup[(*nfsup)++] = f;
    }
  }
  int pm = 0;
  kr_srf2volcav(nnode, npoin, nface, nelem, bface, fsufa, lfasu, intmat, esuel, mark, &pm, fmark,
                tmark, nfsup, fasup, mesup, nesup, elsup, ierro);
  if (*ierro != 0) say(" ** ERROR: kr_srf2volcav FAILED IN delselfa ").write();
}

void kr_checklin(int64_t*, const int*, const int*, const int*, const int*, const int*, const int*,
                 const int*, const double*, const int*, const int*, const double*, const int*,
                 const int*, const int*, const double*, int*) {}

void kr_debugcoltet0(const char* /*name*/, const int* /*nelem*/, const int* nele0, const int* nele1,
                     const int* coltet, int /*name_len*/) {
  for (int ie = *nele0; ie <= *nele1; ++ie)
    if (coltet[ie - 1] < 1) invalid_tag(ie, coltet[ie - 1], "", 0);
}

void kr_debugcoltet1(const char* name, const int* /*nelem*/, const int* coltet, const int* nesup,
                     const int* elsup, int name_len) {
  for (int i = 0; i < *nesup; ++i) {
    const int ie = elsup[i];
    if (coltet[ie - 1] < 1) invalid_tag(ie, coltet[ie - 1], name, name_len);
  }
}

}  // extern "C"
