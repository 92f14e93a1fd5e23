#include "core/kernel/services/mesh_walks/boundary_germs.h"

#include <cmath>

#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/services/mesh_walks/point_location.h"
#include "core/kernel/services/search/face_octree.h"
#include "core/kernel/services/search/point_octree.h"
#include "core/kernel/services/topology/walk.h"

namespace {

using dravik::detail::print_line;

constexpr int kPointTries = 1000;
constexpr int kEdgeTries = 101;
constexpr int kClosePoints = 50000;
constexpr int kEdgeLists = 6400;

struct GermPoints : dravik::WorkUse<int> {
  static constexpr char name[] = "KR_PRJPOIN CLOSE POINTS";
};
struct GermOctants : dravik::WorkUse<int> {
  static constexpr char name[] = "KR_FINDGERMEDG OCTANTS";
};
struct GermEdges : dravik::WorkUse<int> {
  static constexpr char name[] = "KR_FINDGERMEDG EDGES";
};

// The point coop in the octree's unit box.
struct Query {
  double q[3];
  Query(const double* coop, const double* comin, double icosca) {
    for (int i = 0; i < 3; ++i) q[i] = (coop[i] - comin[i]) * icosca;
  }
  // The box of try k; true when it strictly holds the root octant's box (root: xmin, xmax,
  // ymin, ...), so that no later try can list more.
  bool box(int k, const double* ocbox, const double* root, double* vmins, double* vmaxs) const {
    bool holds = true;
    for (int i = 0; i < 3; ++i) {
      const double h = 4.0 * k * ocbox[i];
      vmins[i] = q[i] - h;
      vmaxs[i] = q[i] + h;
      holds = holds && vmins[i] < root[2 * i] && vmaxs[i] > root[2 * i + 1];
    }
    return holds;
  }
};

inline double dist2(const double* a, const double* b) {
  return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
         (a[2] - b[2]) * (a[2] - b[2]);
}

// Which line edges a search tests.
enum class EdgeFilter { kAny, kSameRef, kOtherRef };

struct EdgeSearch {
  int npoin, nedge;
  const double* coord;
  const int* inpoed;
  const int* ledge;
  const double* comin;
  double icosca;
  const double* ocbox;
  int nfoci, nfocr, noctf;
  const int* loctf;
  const double* roctf;
};

struct EdgeResult {
  int* ieclo;
  int* ipclo;
  double* ipdst;
  double* coon;
  double* iebar;
  int* ierro;
};

// The three line searches: kAny ends after the first try that lists an edge, kSameRef after
// the first that tests one, kOtherRef after the point box alone.
void search_edges(const EdgeSearch& s, EdgeFilter filter, int ref, const double* coop,
                  const EdgeResult& r) {
  *r.ieclo = *r.ipclo = 0;
  *r.ipdst = 1e31;
  *r.ierro = 1;
  if (s.nedge < 1) return;
  if (filter == EdgeFilter::kSameRef && ref <= 0) return;
  const auto edges = dravik::table<4>(s.inpoed, s.nedge);
  const Query query(coop, s.comin, s.icosca);
  dravik::WorkLease<GermOctants> octants(kEdgeLists);
  dravik::WorkLease<GermEdges> items(kEdgeLists);
  const int last = filter == EdgeFilter::kOtherRef ? 0 : kEdgeTries;
  const int three = 3, cap = kEdgeLists, iprin = 0;
  for (int k = 0; k <= last; ++k) {
    double vmins[3], vmaxs[3];
    const bool whole = query.box(k, s.ocbox, s.roctf, vmins, vmaxs);
    int ncloo = 0, nclof = 0, qerr = 0;
    closoc30(&three, &s.nfoci, &s.nfocr, &cap, &ncloo, &s.noctf, octants.data(), s.loctf, s.roctf,
             vmins, vmaxs, &iprin, &qerr);
    // A box too large for the octant list gives nothing better at the next try.
    if (qerr != 0) return;
    // A full item list still gives the edges it holds.
    transfaoc(&s.nfoci, &cap, &nclof, &s.noctf, &ncloo, items.data(), s.loctf, octants.data(),
              &qerr);
    int tested = 0;
    for (int j = 0; j < nclof; ++j) {
      const int e = items[j];
      if (filter == EdgeFilter::kSameRef && s.ledge[e - 1] != ref) continue;
      if (filter == EdgeFilter::kOtherRef && s.ledge[e - 1] == ref) continue;
      ++tested;
      const int bedge[2] = {edges(1, e), edges(2, e)};
      double dist = 0, bary[2] = {0, 0}, coon[3] = {coop[0], coop[1], coop[2]};
      int ans = 0, icase = 0;
      isinedge2loc(&three, &s.npoin, s.coord, bedge, coop, &dist, bary, coon, &ans, &icase);
      if (!(dist < *r.ipdst)) continue;
      *r.ieclo = e;
      *r.ipdst = dist;
      r.iebar[0] = bary[0];
      r.iebar[1] = bary[1];
      for (int i = 0; i < 3; ++i) r.coon[i] = coon[i];
      *r.ipclo = bary[1] > bary[0] ? bedge[1] : bedge[0];
      *r.ierro = 0;
    }
    const bool done = filter == EdgeFilter::kSameRef ? tested > 0 : nclof > 0;
    if (done || whole) return;
  }
}

}  // namespace

extern "C" {

void kr_prjpoin(const int* chkbb, const int* chknr, const int* ndimn, const int* /*nnode*/,
                const int* nconi, const int* nconr, const int* /*npoin*/, const int* /*nboun*/,
                const double* coord, const double* bconr, const int* lpoib, const int* bconi,
                const int* npoci, const int* npocr, const int* nocta, const int* locta,
                const double* rocta, const double* comin, const double* icosca, const double* ocbox,
                const int* ipoin, const int* iconi, const double* coop, const double* conor,
                int* ipclo, double* ipdst, int* ierro) {
  *ierro = 0;
  *ipdst = 1e25;
  *ipclo = 0;
  const auto xyz = dravik::table<3>(coord);
  const auto bc = dravik::table(bconi, *nconi);
  const auto br = dravik::table(bconr, *nconr);
  const Query query(coop, comin, *icosca);
  dravik::WorkLease<GermPoints> close(kClosePoints);
  const int mclop = kClosePoints, iprin = 0;
  bool listed = false;
  for (int k = 0; k <= kPointTries; ++k) {
    double vmins[3], vmaxs[3];
    const bool whole = query.box(k, ocbox, rocta, vmins, vmaxs);
    int nclop = 0, qerr = 0;
    closp30(ndimn, npoci, npocr, &mclop, &nclop, nocta, close.data(), locta, rocta, vmins, vmaxs,
            &qerr, &iprin);
    if (qerr != 0) {
      print_line("  ## ERROR: KR_PRJPOIN: CLOSP30 FAILS ", *ipoin);
      print_line("  COOP ", coop[0], coop[1], coop[2]);
      print_line("  itry ", k);
      *ierro = qerr;
      return;
    }
    listed = listed || nclop > 0;
    for (int j = 0; j < nclop; ++j) {
      const int p = close[j];
      const int ib = lpoib[p - 1];
      if (ib == 0) continue;
      if (*chkbb == 1 && bc(4, ib) != *iconi) continue;
      if (*chknr == 1) {
        const double* n = br.col(ib) + 2;
        if (!(n[0] * conor[0] + n[1] * conor[1] + n[2] * conor[2] > 0)) continue;
      }
      const double d2 = dist2(xyz.col(p), coop);
      if (d2 < *ipdst) {
        *ipdst = d2;
        *ipclo = p;
      }
    }
    if (*ipclo > 0) return;
    // Once the box holds the whole octree, the later tries would list the same points.
    if (whole) break;
  }
  if (!listed) {
    print_line("  ## ERROR: KR_PRJPOIN: CLOSP30 FAILS ", *ipoin);
    print_line("  TOO MANY TRIES ");
    print_line("  COOP ", coop[0], coop[1], coop[2]);
  }
  *ierro = 1;
}

void kr_findgermedg(const int* /*ndimn*/, const int* npoin, const int* nedge, const double* coord,
                    const int* inpoed, const int* ledge, const double* comin, const double* icosca,
                    const double* ocbox, const int* nfoci, const int* nfocr, const int* noctf,
                    const int* loctf, const double* roctf, const int* /*ipoin*/,
                    const int* /*iref*/, const double* coop, int* ieclo, int* ipclo, double* ipdst,
                    double* coon, double* iebar, int* ierro) {
  search_edges({*npoin, *nedge, coord, inpoed, ledge, comin, *icosca, ocbox, *nfoci, *nfocr, *noctf,
                loctf, roctf},
               EdgeFilter::kAny, 0, coop, {ieclo, ipclo, ipdst, coon, iebar, ierro});
}

void kr_findgermedgtopo(const int* /*ndimn*/, const int* npoin, const int* nedge,
                        const double* coord, const int* inpoed, const int* ledge,
                        const double* comin, const double* icosca, const double* ocbox,
                        const int* nfoci, const int* nfocr, const int* noctf, const int* loctf,
                        const double* roctf, const int* /*ipoin*/, const int* irefp,
                        const double* coop, int* ieclo, int* ipclo, double* ipdst, double* coon,
                        double* iebar, int* ierro) {
  search_edges({*npoin, *nedge, coord, inpoed, ledge, comin, *icosca, ocbox, *nfoci, *nfocr, *noctf,
                loctf, roctf},
               EdgeFilter::kSameRef, *irefp, coop, {ieclo, ipclo, ipdst, coon, iebar, ierro});
}

void kr_findgermedgnoref(const int* /*ndimn*/, const int* npoin, const int* nedge,
                         const double* coord, const int* inpoed, const int* ledge,
                         const double* comin, const double* icosca, const double* ocbox,
                         const int* nfoci, const int* nfocr, const int* noctf, const int* loctf,
                         const double* roctf, const int* /*ipoin*/, const int* iref,
                         const double* coop, int* ieclo, int* ipclo, double* ipdst, double* coon,
                         double* iebar, int* ierro) {
  search_edges({*npoin, *nedge, coord, inpoed, ledge, comin, *icosca, ocbox, *nfoci, *nfocr, *noctf,
                loctf, roctf},
               EdgeFilter::kOtherRef, *iref, coop, {ieclo, ipclo, ipdst, coon, iebar, ierro});
}

void kr_findgermfac(const int* ndimn, const int* npoin, const int* nface, const double* coord,
                    const int* bface, const int* /*fsufa*/, const int* lfasu, const double* rface,
                    int* mark, int* fmark, const double* comin, const double* icosca,
                    const double* ocbox, const int* nfoci, const int* nfocr, const int* noctf,
                    const int* loctf, const double* roctf, const int* mcloo, int* lcloo,
                    const int* mclof, int* lclof, const int* /*ipoin*/, const int* isurf,
                    const double* coopo, const double* /*norpo*/, int* ifclo, int* ipclo,
                    double* coon, double* ipdst, double* ifdst, double* ifbar, int* ierro) {
  *ipclo = 0;
  *ierro = 1;
  *ifclo = 0;
  *ipdst = *ifdst = 1e30;
  if (*nface < 1) return;
  const auto faces = dravik::table<4>(bface, *nface);
  const auto normals = dravik::table<3>(rface, *nface);
  const Query query(coopo, comin, *icosca);
  const int three = 3, iprin = 0;
  for (int k = 0;; ++k) {
    double vmins[3], vmaxs[3];
    const bool last = query.box(k, ocbox, roctf, vmins, vmaxs);
    int ncloo = 0, nclof = 0, qerr = 0;
    closoc30(&three, nfoci, nfocr, mcloo, &ncloo, noctf, lcloo, loctf, roctf, vmins, vmaxs, &iprin,
             &qerr);
    if (qerr != 0) return;
    // A full list still gives the triangles it holds.
    transfaocisurf(ndimn, nfoci, isurf, npoin, nface, coord, bface, lfasu, mark, fmark, vmins,
                   vmaxs, mclof, &nclof, noctf, &ncloo, lclof, loctf, lcloo, &qerr);
    if (nclof == 0) {
      if (last) return;
      continue;
    }
    const int m = ++*mark;
    for (int j = 0; j < nclof; ++j) {
      const int f = lclof[j];
      if ((*isurf >= 1 && lfasu[f - 1] != *isurf) || fmark[f - 1] == m) continue;
      fmark[f - 1] = m;
      const double* n = normals.col(f);
      if (std::fabs(1.0 - (n[0] * n[0] + n[1] * n[1] + n[2] * n[2])) > 0.001) continue;
      double dist = 0, bary[3] = {0, 0, 0}, pt[3] = {0, 0, 0};
      int ans = 0, icase = 0;
      isinface2loc(&three, npoin, coord, faces.col(f), n, coopo, &dist, bary, pt, &ans, &icase);
      if (!(dist < *ipdst)) continue;
      *ifclo = f;
      *ipdst = *ifdst = dist;
      int best = 1;
      if (bary[1] > bary[0]) best = 2;
      if (bary[2] > bary[best - 1]) best = 3;
      for (int i = 0; i < 3; ++i) {
        ifbar[i] = bary[i];
        coon[i] = pt[i];
      }
      *ipclo = faces(best, f);
      *ierro = 0;
    }
    return;
  }
}

void transfaocisurf(const int* /*ndimn*/, const int* npoci, const int* isurf, const int* /*npoin*/,
                    const int* nface, const double* /*coord*/, const int* /*bface*/,
                    const int* lfasu, int* mark, int* fmark, const double* /*vmins*/,
                    const double* /*vmaxs*/, const int* mclof, int* nclof, const int* nocta,
                    const int* ncloo, int* lclof, const int* locta, const int* lcloo, int* ierro) {
  const int m = ++*mark;
  *ierro = 0;
  *nclof = 0;
  const auto lo = dravik::table(locta, *npoci, *nocta);
  const int full = *npoci - 3;
  for (int i = 0; i < *ncloo; ++i) {
    for (int o = lcloo[i];;) {
      const int c = lo(*npoci, o);
      const int held = c < -1 ? full : (c > 0 ? c : 0);
      for (int j = 1; j <= held; ++j) {
        const int f = lo(j, o);
        if (f < 1 || f > *nface || fmark[f - 1] == m) continue;
        // Below 1 the caller wants every surface.
        if (*isurf >= 1 && lfasu[f - 1] != *isurf) continue;
        if (*nclof >= *mclof) {
          print_line("  ## error: not enough space to tore surface ! increase mclof ", *mclof);
          *ierro = 1;
          return;
        }
        fmark[f - 1] = m;
        lclof[(*nclof)++] = f;
      }
      if (c >= -1) break;
      o = -c;
    }
  }
}

}  // extern "C"
