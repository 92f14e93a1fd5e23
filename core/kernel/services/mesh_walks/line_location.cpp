#include "core/kernel/services/mesh_walks/line_location.h"

#include "core/dumps/walk_dumps.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/services/mesh_walks/point_location.h"
#include "core/kernel/services/search/point_octree.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"

namespace {

using dravik::detail::print_line;

constexpr double kFar = 1e25;
constexpr int kQueueCap = 32;
constexpr int kStackCap = 100;
constexpr int kCloseCap = 50000;
constexpr int kBallCap = 2056;
constexpr int kMaxTries = 10000;

struct ClosePoints : dravik::WorkUse<int> {
  static constexpr char name[] = "KR_PRJLINE CLOSE POINTS";
};
struct CornerBall : dravik::WorkUse<int> {
  static constexpr char name[] = "KR_PRJLINE CORNER BALL";
};
struct CornerBallSlots : dravik::WorkUse<int> {
  static constexpr char name[] = "KR_PRJLINE CORNER BALL SLOTS";
};

struct Lines {
  const double* coord;
  const int* inpoed;
  int nconi;
  const int* bconi;
  const int* lpoib;

  int end(int k, int e) const { return inpoed[4 * (e - 1) + k - 1]; }
  int row(int p, int k) const { return bconi[nconi * (lpoib[p - 1] - 1) + k - 1]; }
};

// One edge against the point.
struct EdgeHit {
  double dist, bary[2], coon[3];
  int ans, icase;
};

EdgeHit test_edge(const Lines& l, int e, const double* coop) {
  EdgeHit h{};
  const int bedge[2] = {l.end(1, e), l.end(2, e)};
  const int three = 3;
  int npoin = 0;
  isinedge2loc(&three, &npoin, l.coord, bedge, coop, &h.dist, h.bary, h.coon, &h.ans, &h.icase);
  return h;
}

// The closest edge so far, with its own weights and point.
struct Closest {
  int* ieclo;
  int* ipclo;
  double* iebar;
  double* coon;
  double* iedst;

  bool take(const Lines& l, int e, const EdgeHit& h) const {
    if (!(h.dist < *iedst)) return false;
    *ieclo = e;
    *iedst = h.dist;
    if (ipclo != nullptr) *ipclo = h.bary[0] > h.bary[1] ? l.end(1, e) : l.end(2, e);
    iebar[0] = h.bary[0];
    iebar[1] = h.bary[1];
    for (int i = 0; i < 3; ++i) coon[i] = h.coon[i];
    return true;
  }
};

// A ridge-line vertex end of e that lacks one of the two references stops a ridge walk.
bool ridge_ok(const Lines& l, int e, int isur0, int isur1) {
  if (isur0 == 0 || isur1 == 0) return true;
  for (int k = 1; k <= 2; ++k) {
    const int p = l.end(k, e);
    if (l.lpoib[p - 1] <= 0 || l.row(p, 4) != 1) continue;
    const int r2 = l.row(p, 2), r3 = l.row(p, 3);
    if ((isur0 != r2 && isur0 != r3) || (isur1 != r2 && isur1 != r3)) return false;
  }
  return true;
}

void trace_failure_file(const int* ndimn, const int* npoin, const int* nedge, const double* coord,
                        const int* inpoed, const double* coop) {
  if (dbugf < 1) return;
  zmfwrtfindefr("germ-efr.mesh", ndimn, npoin, nedge, coord, inpoed, coop, 13);
  print_line(" germ-efr.mesh created for debug ");
}

}  // namespace

extern "C" {

void kr_flwlin(const int* /*ndimn*/, const int* /*nnode*/, const int* nconi, const int* /*npoin*/,
               const int* /*nboun*/, const int* /*nedge*/, const double* coord, const int* bconi,
               const int* lpoib, const int* inpoed, int* mark, int* /*pmark*/, int* emark,
               const double* coop, const int* iedg0, const int* isur0, const int* isur1,
               const int* /*iref*/, int* ieclo, int* ipclo, double* iebar, double* coon,
               double* iedst, const int* /*iprt*/, int* ierro) {
  const Lines l{coord, inpoed, *nconi, bconi, lpoib};
  const Closest best{ieclo, ipclo, iebar, coon, iedst};
  const int stamp = ++*mark;
  *ierro = 0;
  *iedst = kFar;
  *ieclo = 0;
  *ipclo = 0;
  int queue[kQueueCap];
  int nqueue = 0, next = 0;
  // Further neighbours once the queue is full are dropped.
  auto enqueue = [&](int e) {
    if (e > 0 && emark[e - 1] != stamp && nqueue < kQueueCap) queue[nqueue++] = e;
  };
  int ie = *iedg0;
  while (ie > 0) {
    if (!ridge_ok(l, ie, *isur0, *isur1)) return;
    const EdgeHit h = test_edge(l, ie, coop);
    best.take(l, ie, h);
    int follow = 0;
    if (emark[ie - 1] != stamp) {
      emark[ie - 1] = stamp;
      if (h.icase == 0) {
        enqueue(l.end(3, ie));
        enqueue(l.end(4, ie));
      } else {
        *ipclo = l.end(h.icase, ie);
        follow = l.end(h.icase + 2, ie);
      }
    }
    ie = follow > 0 ? follow : (next < nqueue ? queue[next++] : 0);
  }
}

void kr_flwlin0(const int* /*ndimn*/, const int* /*nnode*/, const int* nconi, const int* /*npoin*/,
                const int* /*nboun*/, const int* /*nedge*/, const double* coord, const int* bconi,
                const int* lpoib, const int* inpoed, const int* ledge, int* mark, int* emark,
                const double* coop, const int* iedg0, const int* iref, int* ieclo, int* ipclo,
                double* iebar, double* coon, double* iedst, const int* /*iprt*/, int* ierro) {
  const Lines l{coord, inpoed, *nconi, bconi, lpoib};
  const Closest best{ieclo, ipclo, iebar, coon, iedst};
  const int stamp = *mark;
  *ierro = 0;
  *ieclo = 0;
  *ipclo = 0;
  int nvisit = 0;
  // The first edge is walked whatever its stamp; the line is followed while unstamped.
  for (int ie = *iedg0; ie > 0;) {
    emark[ie - 1] = stamp;
    if (*iref >= 1 && ledge[ie - 1] != *iref) {
      *ierro = 1;
      break;
    }
    const EdgeHit h = test_edge(l, ie, coop);
    ++nvisit;
    best.take(l, ie, h);
    if (h.icase == 0) break;
    *ipclo = l.end(h.icase, ie);
    ie = l.end(h.icase + 2, ie);
    if (ie > 0 && emark[ie - 1] == stamp) break;
  }
  print_line(" nvisit ", nvisit, *iedst);
}

void kr_linloc(const int* ndimn, const int* nnode, const int* nconi, const int* npoin,
               const int* nboun, const int* /*np2ed*/, const int* nedge, const double* coord,
               const int* bconi, const int* lpoib, const int* inpoed, const int* hp2ed,
               const int* lp2ed, int* mark, int* pmark, int* emark, const int* /*ipcoo*/,
               const double* coop, const int* ipsta, const int* isur0, const int* isur1,
               const int* iref, int* ieclo, double* iebar, double* coon, double* iedst,
               const int* iprt, int* ierro) {
  *ierro = 0;
  *ieclo = 0;
  *iedst = kFar;
  if (*ipsta < 1 || *ipsta > *npoin) {
    print_line("  ## ERROR: KR_LINLOC: WRONG INITIAL POINT ", *ipsta);
    *ierro = 1;
    return;
  }
  const Lines l{coord, inpoed, *nconi, bconi, lpoib};
  const bool trace = *iprt == 1;
  const int markpo = ++*mark;
  int stack[kStackCap];
  int nstack = 0;
  pmark[*ipsta - 1] = markpo;
  stack[nstack++] = *ipsta;
  while (nstack > 0) {
    const int p = stack[--nstack];
    if (trace) print_line(" nstack ", nstack, "exploring lines from ", p);
    const int n = lpoib[p - 1] > 0 ? l.row(p, 6) : 0;
    for (int k = 0; k < n; ++k) {
      const int e = lp2ed[hp2ed[p - 1] - 1 + k];
      if (l.end(1, e) == l.end(2, e)) continue;
      if (trace) {
        dravik::ffmt::List line = dravik::detail::say(" germ-edge ");
        dravik::detail::put(line, inpoed + 4 * (e - 1), 4).write();
      }
      int eclo = 0, ip0cl = 0, werr = 0;
      double bar[2] = {0, 0}, con[3] = {0, 0, 0}, dst = kFar;
      kr_flwlin(ndimn, nnode, nconi, npoin, nboun, nedge, coord, bconi, lpoib, inpoed, mark, pmark,
                emark, coop, &e, isur0, isur1, iref, &eclo, &ip0cl, bar, con, &dst, iprt, &werr);
      if (trace) print_line(" existing flwlin ip0cl ", ip0cl, "ieclo ", eclo);
      if (ip0cl != 0 && pmark[ip0cl - 1] != markpo && nstack < kStackCap) {
        pmark[ip0cl - 1] = markpo;
        stack[nstack++] = ip0cl;
        if (trace) print_line(" adding ", ip0cl);
      }
      if (eclo > 0 && dst < *iedst) {
        *ieclo = eclo;
        *iedst = dst;
        iebar[0] = bar[0];
        iebar[1] = bar[1];
        for (int i = 0; i < 3; ++i) coon[i] = con[i];
      }
    }
  }
  if (*ieclo <= 0) *ierro = 1;
  if (trace) {
    print_line(" no more path  ");
    print_line(" ieclo ", *ieclo);
    print_line(" iedst ", *iedst);
    trace_failure_file(ndimn, npoin, nedge, coord, inpoed, coop);
  }
}

void kr_linloc0(const int* ndimn, const int* nnode, const int* nconi, const int* npoin,
                const int* nboun, const int* nedge, const double* coord, const int* bconi,
                const int* lpoib, const int* inpoed, const int* ledge, int* mark, int* emark,
                const int* ipcoo, const double* coop, const int* iesta, const int* iref, int* ieclo,
                double* iebar, double* coon, double* iedst, const int* iprt, int* ierro) {
  *ierro = 0;
  *ieclo = 0;
  *iedst = kFar;
  if (*iesta < 1 || *iesta > *nedge) {
    print_line("  ## ERROR: KR_LINLOC: WRONG INITIAL EDGE ", *iesta, *nedge);
    *ierro = 1;
    return;
  }
  const bool trace = *iprt == 1;
  if (trace) print_line(" kr_linloc0 point ", *ipcoo, " guess ", *iesta, " ref ", *iref);
  const int stamp = ++*mark;
  int stack[kStackCap], meet[kStackCap];
  int nstack = 0;
  emark[*iesta - 1] = stamp;
  stack[nstack++] = *iesta;
  while (nstack > 0) {
    int t = stack[--nstack];
    if (inpoed[4 * (t - 1)] == inpoed[4 * (t - 1) + 1]) continue;
    int eclo = 0, ipclo = 0, werr = 0;
    double bar[2] = {0, 0}, con[3] = {0, 0, 0};
    kr_flwlin0(ndimn, nnode, nconi, npoin, nboun, nedge, coord, bconi, lpoib, inpoed, ledge, mark,
               emark, coop, &t, iref, &eclo, &ipclo, bar, con, iedst, iprt, &werr);
    if (trace)
      print_line(" kr_linloc0 : flwlin : point ", *ipcoo, " ieclo ", eclo, " distance ", *iedst);
    if (eclo <= 0) continue;
    *ieclo = eclo;
    iebar[0] = bar[0];
    iebar[1] = bar[1];
    for (int i = 0; i < 3; ++i) coon[i] = con[i];
    for (int k = 1; k <= 2; ++k) {
      int end = inpoed[4 * (eclo - 1) + k - 1], nmeet = 0, herr = 0;
      const int cap = kStackCap;
      edgehe(nnode, nedge, inpoed, &eclo, &end, &cap, &nmeet, meet, &herr);
      for (int j = 0; j < nmeet; ++j) {
        const int e = meet[j];
        if (emark[e - 1] == stamp) continue;
        emark[e - 1] = stamp;
        if ((*iref < 1 || ledge[e - 1] == *iref) && nstack < kStackCap) stack[nstack++] = e;
      }
    }
  }
  // Found is found, whatever the last walk or edge list reported.
  *ierro = *ieclo > 0 ? 0 : 1;
}

void kr_prjline(const int* chkbb, const int* chknr, const int* ndimn, const int* nnode,
                const int* nconi, const int* nconr, const int* npoin, const int* nboun,
                const int* nface, const int* nedge, const int* np2ed, const double* coord,
                const double* bconr, const int* lpoib, const int* bconi, const int* fbase,
                const int* bface, const int* fsufa, const int* lfasu, int* mark, int* pmark,
                int* fmark, int* emark, const int* inpoed, const int* hp2ed, const int* lp2ed,
                const int* npoci, const int* npocr, const int* nocta, const int* locta,
                const double* rocta, const double* comin, const double* icosca, const double* ocbox,
                const int* ipoin, const int* iconi, const int* isur0, const int* isur1,
                const double* coop, const double* conor, int* ieclo, int* ipclo, double* ipdst,
                double* coon, double* iebar, int* ierro) {
  for (int i = 0; i < 3; ++i) coon[i] = coop[i];
  *ipdst = kFar;
  *ieclo = *ipclo = *ierro = 0;
  const Lines l{coord, inpoed, *nconi, bconi, lpoib};
  const int markpo = ++*mark;
  double q[3];
  for (int i = 0; i < 3; ++i) q[i] = (coop[i] - comin[i]) * *icosca;
  dravik::WorkLease<ClosePoints> close(kCloseCap);
  dravik::WorkLease<CornerBall> ball(kBallCap);
  dravik::WorkLease<CornerBallSlots> slots(kBallCap);
  // A corner suits when its surface ball holds faces of both references.
  auto corner_ok = [&](int p) {
    int nfsup = 0, berr = 0, vertex = p, germ = fbase[p - 1];
    const int cap = kBallCap;
    ballfri(nnode, npoin, nface, bface, fsufa, fmark, mark, &vertex, &germ, &cap, &nfsup,
            ball.data(), slots.data(), &berr);
    if (berr != 0) {
      print_line("  ## ERROR:  KR_PRJLINE: BALLFRI FAILS ", p, " fbase ", germ);
      *ierro = 1;
      return false;
    }
    bool one = false, two = false;
    for (int k = 0; k < nfsup; ++k) {
      one = one || lfasu[ball[k] - 1] == *isur0;
      two = two || lfasu[ball[k] - 1] == *isur1;
    }
    return one && two;
  };
  const int mclop = kCloseCap, iprin = 0;
  for (int itry = 0;; ++itry) {
    double vmins[3], vmaxs[3];
    for (int i = 0; i < 3; ++i) {
      vmins[i] = q[i] - 4.0 * itry * ocbox[i];
      vmaxs[i] = q[i] + 4.0 * itry * ocbox[i];
    }
    int nclop = 0, qerr = 0;
    closp30(ndimn, npoci, npocr, &mclop, &nclop, nocta, close.data(), locta, rocta, vmins, vmaxs,
            &qerr, &iprin);
    if (qerr != 0) {
      print_line("  ## ERROR: KR_PRJLINE: CLOSP30 FAILS ", *ipoin);
      print_line("  COOP ", coop[0], coop[1], coop[2]);
      print_line("  itry ", itry);
      *ierro = qerr;
      return;
    }
    if (nclop == 0) {
      if (itry >= kMaxTries) {
        print_line("  ## ERROR: KR_PRJLINE: CLOSP30 FAILS ", *ipoin);
        print_line("  TOO MANY TRIES ");
        print_line("  COOP ", coop[0], coop[1], coop[2]);
        return;
      }
      continue;
    }
    for (int k = 0; k < nclop; ++k) {
      const int p = close[k];
      if (pmark[p - 1] == markpo) continue;
      pmark[p - 1] = markpo;
      if (lpoib[p - 1] == 0 || fbase[p - 1] == 0) continue;
      const int kind = l.row(p, 4);
      if (*chkbb == 1 && kind > *iconi) continue;
      if (kind < 1 && !corner_ok(p)) continue;
      if (kind == 1) {
        const int r2 = l.row(p, 2), r3 = l.row(p, 3);
        if ((*isur0 != r2 && *isur0 != r3) || (*isur1 != r2 && *isur1 != r3)) continue;
      }
      const double* n = bconr + *nconr * (lpoib[p - 1] - 1) + 2;
      if (*chknr == 1 && !(n[0] * conor[0] + n[1] * conor[1] + n[2] * conor[2] > 0)) continue;
      const double* x = coord + 3 * (p - 1);
      const double d2 = (x[0] - coop[0]) * (x[0] - coop[0]) + (x[1] - coop[1]) * (x[1] - coop[1]) +
                        (x[2] - coop[2]) * (x[2] - coop[2]);
      if (d2 < *ipdst) {
        *ipdst = d2;
        *ipclo = p;
      }
    }
    if (*ipclo > 0) {
      const int zero = 0;
      kr_linloc(ndimn, nnode, nconi, npoin, nboun, np2ed, nedge, coord, bconi, lpoib, inpoed, hp2ed,
                lp2ed, mark, pmark, emark, ipoin, coop, ipclo, isur0, isur1, &zero, ieclo, iebar,
                coon, ipdst, &zero, ierro);
      return;
    }
    if (itry > kMaxTries) {
      *ierro = 1;
      return;
    }
  }
}

}  // extern "C"
