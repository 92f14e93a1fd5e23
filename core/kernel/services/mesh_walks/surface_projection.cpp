#include "core/kernel/services/mesh_walks/surface_projection.h"

#include "core/dumps/location_dumps.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/services/search/point_octree.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"

namespace {

using dravik::detail::print_line;

constexpr double kProjFar = 1e25;
constexpr int kProjCloseCap = 50000;
constexpr int kProjBallCap = 2056;
constexpr int kProjMaxTries = 100000;

struct ProjClose : dravik::WorkUse<int> {
  static constexpr char name[] = "KR_PRJSURF CLOSE POINTS";
};
struct ProjBall : dravik::WorkUse<int> {
  static constexpr char name[] = "KR_PRJSURF BALL";
};
struct ProjBallSlots : dravik::WorkUse<int> {
  static constexpr char name[] = "KR_PRJSURF BALL SLOTS";
};

// The arguments both projections share.
struct Projection {
  const int *ndimn, *nnode, *npoin, *nface;
  const double* coord;
  const int *bface, *fsufa, *lfasu;
  const double* rface;
  int *mark, *fmark;
  const int *npoci, *npocr, *nocta, *locta;
  const double *rocta, *comin, *icosca, *ocbox;

  // The octree points in the box of try itry around coop; ierro of the query.
  int query(const double* coop, int itry, int* close, int& nclop, int iprin) const {
    double vmins[3], vmaxs[3];
    for (int i = 0; i < 3; ++i) {
      const double q = (coop[i] - comin[i]) * *icosca;
      vmins[i] = q - 4.0 * itry * ocbox[i];
      vmaxs[i] = q + 4.0 * itry * ocbox[i];
    }
    const int mclop = kProjCloseCap;
    int qerr = 0;
    nclop = 0;
    closp30(ndimn, npoci, npocr, &mclop, &nclop, nocta, close, locta, rocta, vmins, vmaxs, &qerr,
            &iprin);
    return qerr;
  }

  void walk(const double* coop, int ip, const double* norm, const int* iref, int germ, int* ifclo,
            double* ifbar, double* coon, double* ifdst, int* ierro) const {
    const int iprt = 0;
    kr_surloc0(ndimn, nnode, npoin, nface, coord, bface, lfasu, fsufa, rface, mark, fmark, coop,
               &ip, norm, iref, &germ, ifclo, ifbar, coon, ifdst, &iprt, ierro);
  }

  // The vertex of face f with the largest weight, the lower local index on ties.
  int heaviest(int f, const double* ifbar) const {
    int k = 0;
    for (int j = 1; j < 3; ++j)
      if (ifbar[j] > ifbar[k]) k = j;
    return bface[4 * (f - 1) + k];
  }

  // The surface and the point, with the candidates, when the debug flag asks for it.
  void dump(const double* coop, int nlist, const int* list) const {
    if (dbugf < 1) return;
    zmfwrtmshbak("germ", ndimn, npoin, nface, coord, bface, lfasu, coop, &nlist, list, 4);
  }
};

}  // namespace

extern "C" {

// The list kr_prjsurf and kr_prjsurf0 share; the header spells both out.
void kr_prjsurf(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                const int* npoin, const int* nboun, const int* nface, const double* coord,
                const double* bconr, const int* lpoib, const int* bconi, const int* fbase,
                const int* bface, const int* fsufa, const int* lfasu, const double* rface,
                int* mark, int* pmark, int* fmark, const int* npoci, const int* npocr,
                const int* nocta, const int* locta, const double* rocta, const double* comin,
                const double* icosca, const double* ocbox, const int* ipoin, const int* iconi,
                const int* isurf, const double* coop, const double* conor, int* ifclo, int* ipclo,
                double* coon, double* ipdst, double* ifdst, double* ifbar, const double* /*norm*/,
                int* ierro) {
  const Projection pr{.ndimn = ndimn,
                      .nnode = nnode,
                      .npoin = npoin,
                      .nface = nface,
                      .coord = coord,
                      .bface = bface,
                      .fsufa = fsufa,
                      .lfasu = lfasu,
                      .rface = rface,
                      .mark = mark,
                      .fmark = fmark,
                      .npoci = npoci,
                      .npocr = npocr,
                      .nocta = nocta,
                      .locta = locta,
                      .rocta = rocta,
                      .comin = comin,
                      .icosca = icosca,
                      .ocbox = ocbox};
  const auto rows = dravik::table(bconi, *nconi, *nboun);
  const auto normals = dravik::table(bconr, *nconr, *nboun);
  *ipclo = *ifclo = 0;
  *ipdst = *ifdst = kProjFar;
  *ierro = 0;
  for (int i = 0; i < 3; ++i) coon[i] = coop[i];
  const int markpo = ++*mark;
  dravik::WorkLease<ProjClose> close(kProjCloseCap);
  dravik::WorkLease<ProjBall> ball(kProjBallCap);
  dravik::WorkLease<ProjBallSlots> slots(kProjBallCap);
  auto ball_has = [&](int p) {
    int nfsup = 0, berr = 0, vertex = p, germ = fbase[p - 1];
    const int cap = kProjBallCap;
    ballfri(nnode, npoin, nface, bface, fsufa, fmark, mark, &vertex, &germ, &cap, &nfsup,
            ball.data(), slots.data(), &berr);
    if (berr != 0) {
      print_line("  ## ERROR:  KR_PRJSURF: BALLFRI FAILS ", p);
      *ierro = berr;
      return false;
    }
    for (int k = 0; k < nfsup; ++k)
      if (lfasu[ball[k] - 1] == *isurf) return true;
    return false;
  };
  bool walked = false;
  int nclop = 0;
  for (int itry = 1;;) {
    if (pr.query(coop, itry, close.data(), nclop, walked ? 0 : 1) != 0) {
      print_line("  ## ERROR: KR_PRJSURF: CLOSP30 FAILS ", *ipoin);
      print_line("  COOP ", coop[0], coop[1], coop[2]);
      print_line("  itry ", itry);
      *ierro = 1;
      return;
    }
    if (nclop == 0) {
      if (itry >= kProjMaxTries) {
        print_line("  ## ERROR: KR_PRJSURF: CLOSP30 FAILS ", *ipoin, *iconi, *isurf);
        print_line("  TOO MANY TRIES ", itry);
        print_line("  COOP ", coop[0], coop[1], coop[2]);
        *ierro = 1;
        return;
      }
      ++itry;
      continue;
    }
    for (int k = 0; k < nclop; ++k) {
      const int p = close[k];
      if (pmark[p - 1] == markpo) continue;
      pmark[p - 1] = markpo;
      const int b = lpoib[p - 1];
      if (fbase[p - 1] == 0 || b == 0) continue;
      if (*isurf >= 1) {
        const int kind = rows(4, b);
        if (kind == 2 && rows(5, b) != *isurf) continue;
        if (kind <= 1 && !ball_has(p)) continue;
      }
      const double* n = &normals(3, b);
      if (!(conor[0] * n[0] + conor[1] * n[1] + conor[2] * n[2] > 0)) continue;
      const double* x = coord + 3 * (p - 1);
      const double d2 = (x[0] - coop[0]) * (x[0] - coop[0]) + (x[1] - coop[1]) * (x[1] - coop[1]) +
                        (x[2] - coop[2]) * (x[2] - coop[2]);
      if (d2 < *ipdst) {
        *ipdst = d2;
        *ipclo = p;
      }
    }
    if (*ipclo == 0) {
      if (itry > kProjMaxTries) {
        print_line("  ## ERROR: KR_PRJSURF ", *ipoin, *iconi, *isurf);
        print_line("  itry ", itry);
        print_line(" ipclo ", 0, " nclop ", nclop);
        *ierro = 1;
        return;
      }
      ++itry;
      continue;
    }
    if (*iconi == 0) {
      for (int i = 0; i < 3; ++i) coon[i] = coord[3 * (*ipclo - 1) + i];
      return;
    }
    pr.walk(coop, *ipclo, conor, isurf, fbase[*ipclo - 1], ifclo, ifbar, coon, ifdst, ierro);
    walked = true;
    if (*ierro == 0 && *ifclo > 0) {
      *ipclo = pr.heaviest(*ifclo, ifbar);
      return;
    }
    if (itry > kProjMaxTries) {
      print_line(" kr_surloc: fails ", *ierro, " ifclo ", *ifclo, " dist ", *ifdst, " ip ", *ipoin);
      print_line(" fbase ", fbase[*ipclo - 1]);
      return;
    }
    itry += 10;
  }
}

void kr_prjsurf0(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                 const int* npoin, const int* nboun, const int* nface, const double* coord,
                 const double* bconr, const int* lpoib, const int* bconi, const int* fbase,
                 const int* bface, const int* fsufa, const int* lfasu, const double* rface,
                 int* mark, int* pmark, int* fmark, const int* npoci, const int* npocr,
                 const int* nocta, const int* locta, const double* rocta, const double* comin,
                 const double* icosca, const double* ocbox, const int* ipoin, const int* iconi,
                 const int* isurf, const double* coop, const double* conor, int* ifclo, int* ipclo,
                 double* coon, double* ipdst, double* ifdst, double* ifbar, const double* /*norm*/,
                 int* ierro) {
  // Every vertex of the box is taken: no boundary row is read.
  (void)nconi, (void)nconr, (void)nboun, (void)bconr, (void)lpoib, (void)bconi;
  const Projection pr{.ndimn = ndimn,
                      .nnode = nnode,
                      .npoin = npoin,
                      .nface = nface,
                      .coord = coord,
                      .bface = bface,
                      .fsufa = fsufa,
                      .lfasu = lfasu,
                      .rface = rface,
                      .mark = mark,
                      .fmark = fmark,
                      .npoci = npoci,
                      .npocr = npocr,
                      .nocta = nocta,
                      .locta = locta,
                      .rocta = rocta,
                      .comin = comin,
                      .icosca = icosca,
                      .ocbox = ocbox};
  *ipclo = *ifclo = 0;
  *ipdst = *ifdst = kProjFar;
  *ierro = 0;
  for (int i = 0; i < 3; ++i) coon[i] = coop[i];
  const int markpo = ++*mark;
  dravik::WorkLease<ProjClose> close(kProjCloseCap);
  const double back[3] = {-conor[0], -conor[1], -conor[2]};
  int nclop = 0;
  for (int itry = 0;; ++itry) {
    const int qerr = pr.query(coop, itry, close.data(), nclop, 1);
    if (qerr != 0 || (nclop == 0 && itry >= kProjMaxTries)) {
      if (qerr != 0) {
        print_line("  ## ERROR: KR_PRJSURF0: CLOSP30 FAILS ", *ipoin);
      } else {
        print_line("  ## ERROR: KR_PRJSURF0: CLOSP30 FAILS ", *ipoin, *iconi, *isurf);
        print_line("  TOO MANY TRIES ", itry);
        print_line("  COOP ", coop[0], coop[1], coop[2]);
      }
      pr.dump(coop, nclop, close.data());
      *ierro = 1;
      return;
    }
    if (nclop == 0) continue;
    *ifclo = 0;
    *ifdst = kProjFar;
    for (int k = 0; k < nclop; ++k) {
      const int p = close[k];
      if (p == 0 || pmark[p - 1] == markpo) continue;
      pmark[p - 1] = markpo;
      if (fbase[p - 1] <= 0) continue;
      *ipclo = p;
      // Both sides of the point, each walk kept when it is strictly closer.
      for (const double* n : {conor, back}) {
        int face = 0, werr = 0;
        double bary[3], prj[3], dist = kProjFar;
        pr.walk(coop, p, n, isurf, fbase[p - 1], &face, bary, prj, &dist, &werr);
        if (werr != 0 || face <= 0 || !(dist < *ifdst)) continue;
        *ifclo = face;
        *ifdst = dist;
        for (int i = 0; i < 3; ++i) ifbar[i] = bary[i], coon[i] = prj[i];
      }
    }
    if (*ifclo != 0) {
      *ierro = 0;
      *ipclo = pr.heaviest(*ifclo, ifbar);
      return;
    }
    if (itry > kProjMaxTries) {
      *ierro = 1;
      print_line(" kr_surloc: fails ", 1, " ifclo ", 0, " dist ", *ifdst);
      pr.dump(coop, nclop, close.data());
      return;
    }
  }
}

}  // extern "C"
