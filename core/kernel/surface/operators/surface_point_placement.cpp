#include "core/kernel/surface/operators/surface_point_placement.h"

#include <algorithm>
#include <cmath>

#include "core/kernel/base/common/status.h"
#include "core/kernel/metric/sources/sources.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/metric_algebra/length_inversion.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/surface/operators/frontal_detail.h"
#include "core/kernel/surface/operators/geometry_normals.h"
#include "core/kernel/surface/operators/surface_detail.h"

namespace {

using dravik::detail::copy3;

// The 29 background arguments shared by the placement routines, as the surface and volume
// records (their other members null).
struct Backgrounds {
  int64_t* izor;
  dravik::detail::BackSurface b;
  dravik::detail::BackVolume v;
};

// The records of the placement routines' 29 background arguments.
Backgrounds backgrounds(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                        const int* nconr, const int* npoib, const int* nboub, const int* nfacb,
                        const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb,
                        const double* rfacb, const int* lpobb, const int* bboni,
                        const double* bbonr, int* markb, int* pmarb, int* fmarb, const int* fbasb,
                        const int* npobk, const int* nbobk, const int* nfabk, const double* coobk,
                        const int* lpbbk, const int* bcibk, const double* bcrbk,
                        const double* metbk, const int* bfabk, const int* fsubk, const int* lfabk,
                        const double* rfabk, int* marbk, int* fmrbk) {
  return Backgrounds{.izor = izor,
                     .b = {.ndimn = *ndimn,
                           .nnode = *nnode,
                           .nconi = *nconi,
                           .nconr = *nconr,
                           .npoib = *npoib,
                           .nboub = *nboub,
                           .nfacb = *nfacb,
                           .coorb = coorb,
                           .bfacb = bfacb,
                           .lfasb = lfasb,
                           .fsufb = fsufb,
                           .rfacb = rfacb,
                           .lpobb = lpobb,
                           .bboni = bboni,
                           .bbonr = bbonr,
                           .markb = markb,
                           .pmarb = pmarb,
                           .fmarb = fmarb,
                           .fbasb = fbasb},
                     .v = {.npobk = *npobk,
                           .nbobk = *nbobk,
                           .nfabk = *nfabk,
                           .coobk = coobk,
                           .lpbbk = lpbbk,
                           .bcibk = bcibk,
                           .bcrbk = bcrbk,
                           .metbk = metbk,
                           .bfabk = bfabk,
                           .fsubk = fsubk,
                           .lfabk = lfabk,
                           .rfabk = rfabk,
                           .marbk = marbk,
                           .fmrbk = fmrbk}};
}

// Weights |b_i| / sum |b_j|.
void absolute_weights(double* b) {
  const double s = std::fabs(b[0]) + std::fabs(b[1]) + std::fabs(b[2]);
  for (int k = 0; k < 3; ++k) b[k] = s > 0 ? std::fabs(b[k]) / s : 1.0 / 3;
}

}  // namespace

namespace dravik::detail {

int place_surface_point(int64_t* izor, const BackSurface& b, const BackVolume& v, double* coop,
                        double* metp, int* con, double* rec, int ifabk, int ipobb, int* ifabb) {
  if (ipobb <= 0 || ifabk <= 0 || con[3] != 2) return 1;
  const int iprt = 0, isurf = con[4];
  int ip = v.bfabk[4 * (ifabk - 1)], ifclo = 0, ierro = 0;
  double bary[3] = {0, 0, 0}, coon[3], dist = 0;
  kr_surloc0(&b.ndimn, &b.nnode, &v.npobk, &v.nfabk, v.coobk, v.bfabk, v.lfabk, v.fsubk, v.rfabk,
             v.marbk, v.fmrbk, coop, &ip, rec + 2, &isurf, &ifabk, &ifclo, bary, coon, &dist, &iprt,
             &ierro);
  if (ierro != 0 || ifclo < 1) return 1;
  absolute_weights(bary);
  const int three = 3;
  interpmetlog(&v.npobk, &three, v.bfabk + 4 * (ifclo - 1), v.metbk, bary, metp);
  dravik_srcsrfmet(izor, &isurf, coop, metp);
  copy3(coon, coop);
  con[5] = ifclo;

  if (*ifabb <= 0) *ifabb = b.fbasb[ipobb - 1];
  int face = 0;
  double sbar[3] = {0, 0, 0}, scoon[3];
  kr_surloc0(&b.ndimn, &b.nnode, &b.npoib, &b.nfacb, b.coorb, b.bfacb, b.lfasb, b.fsufb, b.rfacb,
             b.markb, b.fmarb, coop, &ipobb, rec + 2, &isurf, ifabb, &face, sbar, scoon, &dist,
             &iprt, &ierro);
  if (ierro != 0 || face < 1) return 1;
  double conor[3];
  int ipclo = 0;
  projnormal(&b.nconi, &b.nconr, &b.npoib, &b.nboub, b.lpobb, b.bboni, b.bbonr, b.face(face),
             b.normal(face), sbar, &ipclo, conor, &ierro);
  DRAVIK_PASS_IERRO_AS(ierro, ierro);
  copy3(scoon, coop);
  con[1] = b.face(face)[ipclo - 1];
  con[2] = face;
  copy3(conor, rec + 2);
  return 0;
}

}  // namespace dravik::detail

namespace {

// A candidate: position, metric and record (6 integers, nconr reals; at most 16).
struct Trial {
  double x[3], met[6];
  int con[6];
  double rec[16];
};

int project_trial(int64_t* izor, const dravik::detail::BackSurface& b,
                  const dravik::detail::BackVolume& v, Trial& t) {
  int ifabb = t.con[2];
  return dravik::detail::place_surface_point(izor, b, v, t.x, t.met, t.con, t.rec, t.con[5],
                                             t.con[1], &ifabb);
}

}  // namespace

namespace dravik::detail {

int correct_surface_length(int64_t* izor, const BackSurface& b, const BackVolume& v, double ltar,
                           const double* coor1, const double* met1, double* coor2, double* met2,
                           int* bcin2, double* bcnr2) {
  const int nr = std::min(b.nconr, 16);
  double lm1 = 0, lm2 = 0;
  double len = getlenedg4(coor1, met1, coor2, met2, &lm1, &lm2);
  const double lo = 0.9 * ltar, hi = 1.1 * ltar;
  if (len >= lo && len <= hi) return 0;
  auto take = [&](const Trial& t) {
    copy3(t.x, coor2);
    std::copy(t.met, t.met + 6, met2);
    std::copy(t.con, t.con + 6, bcin2);
    std::copy(t.rec, t.rec + nr, bcnr2);
  };
  auto from_candidate = [&](Trial& t) {
    std::copy(met2, met2 + 6, t.met);
    std::copy(bcin2, bcin2 + 6, t.con);
    std::copy(bcnr2, bcnr2 + nr, t.rec);
  };
  if (len < lo) {
    // Out along the chord, far enough to pass the target.
    Trial t;
    from_candidate(t);
    const double f = 2 * ltar / std::min(lm1, lm2);
    for (int c = 0; c < 3; ++c) t.x[c] = coor1[c] + f * (coor2[c] - coor1[c]);
    if (project_trial(izor, b, v, t) != 0) return 1;
    len = getlenedg4(coor1, met1, t.x, t.met, &lm1, &lm2);
    if (len < lo) return 2;
    take(t);
    if (len <= hi) return 0;
  }
  double t = 0;
  kr_finddx1(&lm1, &lm2, &ltar, &t);
  double tdo = 0, tup = 1;
  Trial trial;
  std::copy(bcnr2, bcnr2 + nr, trial.rec);
  for (int it = 0; it < 30; ++it) {
    for (int c = 0; c < 3; ++c) trial.x[c] = (1 - t) * coor1[c] + t * coor2[c];
    std::copy(met2, met2 + 6, trial.met);
    std::copy(bcin2, bcin2 + 6, trial.con);
    if (project_trial(izor, b, v, trial) != 0) return 3;
    const double l = getlenedg4(coor1, met1, trial.x, trial.met, &lm1, &lm2);
    if (l < lo) {
      tdo = t;
      t = 0.5 * (t + tup);
    } else if (l > hi) {
      tup = t;
      t = 0.5 * (t + tdo);
    } else {
      take(trial);
      return 0;
    }
  }
  return 10;
}

}  // namespace dravik::detail

extern "C" {

void updatesrfpos(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                  const int* nconr, const int* npoib, const int* nboub, const int* nfacb,
                  const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb,
                  const double* rfacb, const int* lpobb, const int* bboni, const double* bbonr,
                  int* markb, int* pmarb, int* fmarb, const int* fbasb, const int* npobk,
                  const int* nbobk, const int* nfabk, const double* coobk, const int* lpbbk,
                  const int* bcibk, const double* bcrbk, const double* metbk, const int* bfabk,
                  const int* fsubk, const int* lfabk, const double* rfabk, int* marbk, int* fmrbk,
                  const int* /*ipoin*/, double* coop, double* metp, int* bconi, double* bconr,
                  const int* ifabk, const int* ipobb, int* ifabb, int* ierro) {
  const Backgrounds g =
      backgrounds(izor, ndimn, nnode, nconi, nconr, npoib, nboub, nfacb, coorb, bfacb, lfasb, fsufb,
                  rfacb, lpobb, bboni, bbonr, markb, pmarb, fmarb, fbasb, npobk, nbobk, nfabk,
                  coobk, lpbbk, bcibk, bcrbk, metbk, bfabk, fsubk, lfabk, rfabk, marbk, fmrbk);
  *ierro = dravik::detail::place_surface_point(izor, g.b, g.v, coop, metp, bconi, bconr, *ifabk,
                                               *ipobb, ifabb);
}

void adapsrflen2(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                 const int* nconr, const int* npoib, const int* nboub, const int* nfacb,
                 const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb,
                 const double* rfacb, const int* lpobb, const int* bboni, const double* bbonr,
                 int* markb, int* pmarb, int* fmarb, const int* fbasb, const int* npobk,
                 const int* nbobk, const int* nfabk, const double* coobk, const int* lpbbk,
                 const int* bcibk, const double* bcrbk, const double* metbk, const int* bfabk,
                 const int* fsubk, const int* lfabk, const double* rfabk, int* marbk, int* fmrbk,
                 const double* ltar, const double* coor1, const double* met1, double* coor2,
                 double* met2, const int* /*bcin1*/, const double* /*bcnr1*/, int* bcin2,
                 double* bcnr2, int* ierro) {
  const Backgrounds g =
      backgrounds(izor, ndimn, nnode, nconi, nconr, npoib, nboub, nfacb, coorb, bfacb, lfasb, fsufb,
                  rfacb, lpobb, bboni, bbonr, markb, pmarb, fmarb, fbasb, npobk, nbobk, nfabk,
                  coobk, lpbbk, bcibk, bcrbk, metbk, bfabk, fsubk, lfabk, rfabk, marbk, fmrbk);
  *ierro = dravik::detail::correct_surface_length(izor, g.b, g.v, *ltar, coor1, met1, coor2, met2,
                                                  bcin2, bcnr2);
}

void kr_itpsrfmet(const int* isurf, const double* coop, const double* norpo, const int* ipger,
                  double* metsrf, const int* ndimn, const int* /*nconi*/, const int* /*nconr*/,
                  const int* nnode, const int* npoib, const int* /*nboub*/, const int* nfacb,
                  const double* coorb, const double* metbb, const int* bfacb, const int* lfasb,
                  const int* fsufb, const double* rfacb, const int* /*lpobb*/, const int* /*bboni*/,
                  const double* /*bbonr*/, int* markb, int* /*pmarb*/, int* fmarb,
                  const int* fbasb) {
  const double tiny[6] = {1e-30, 0, 0, 1e-30, 0, 1e-30};
  std::copy(tiny, tiny + 6, metsrf);
  if (*ipger < 1) return;
  const int iprt = 0;
  int ifage = fbasb[*ipger - 1], ifclo = 0, ierro = 0;
  double bary[3] = {0, 0, 0}, coon[3], dist = 0;
  kr_surloc0(ndimn, nnode, npoib, nfacb, coorb, bfacb, lfasb, fsufb, rfacb, markb, fmarb, coop,
             ipger, norpo, isurf, &ifage, &ifclo, bary, coon, &dist, &iprt, &ierro);
  if (ifclo < 1) return;
  for (double& b : bary) b = std::max(b, 0.0);
  const double s = bary[0] + bary[1] + bary[2];
  for (double& b : bary) b = s > 0 ? b / s : 1.0 / 3;
  const int three = 3;
  interpmet(npoib, &three, bfacb + *nnode * (ifclo - 1), metbb, bary, metsrf);
}

void kr_itpsrfbakdist(const int* /*ndimn*/, const int* nnode, const int* /*nconi*/,
                      const int* /*nconr*/, const int* /*npobk*/, const int* /*nbobk*/,
                      const int* /*nfabk*/, const double* /*coobk*/, const int* /*lpbbk*/,
                      const int* /*bcibk*/, const double* /*bcrbk*/, const int* bfabk,
                      const int* /*fsubk*/, const int* /*lfabk*/, const double* /*rfabk*/,
                      int* /*marbk*/, int* /*fmrbk*/, const double* /*disbk*/, const double* dirbk,
                      const int* /*ipoin*/, const int* ifbak, const double* /*coop*/,
                      double* /*dispo*/, double* dirpo, int* ierro) {
  if (*ifbak <= 0) {
    *ierro = 1;
    return;
  }
  const int v = bfabk[*nnode * (*ifbak - 1)];
  copy3(dirbk + 6 * (v - 1), dirpo);
  *ierro = 0;
}

void kr_cresurfpoin(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                    const int* nconr, const int* isurf, const int* ipnew, double* conew,
                    const double* nrnew, int* bnewi, double* bnewr, double* metnw, const int* igerm,
                    const int* /*ipger*/, const double* coger, const int* /*bgeri*/,
                    const double* /*bgerr*/, const double* metgm, const int* ipobb, int* ifabb,
                    const int* ifbak, const int* npoib, const int* nboub, const int* nfacb,
                    const double* coorb, const double* /*metbb*/, const int* bfacb,
                    const int* lfasb, const int* fsufb, const double* rfacb, const int* lpobb,
                    const int* bboni, const double* bbonr, int* markb, int* pmarb, int* fmarb,
                    const int* fbasb, const int* npobk, const int* nbobk, const int* nfabk,
                    const double* coobk, const int* lpbbk, const int* bcibk, const double* bcrbk,
                    const double* metbk, const int* bfabk, const int* fsubk, const int* lfabk,
                    const double* rfabk, int* marbk, int* fmrbk, int* ierro) {
  const Backgrounds g =
      backgrounds(izor, ndimn, nnode, nconi, nconr, npoib, nboub, nfacb, coorb, bfacb, lfasb, fsufb,
                  rfacb, lpobb, bboni, bbonr, markb, pmarb, fmarb, fbasb, npobk, nbobk, nfabk,
                  coobk, lpbbk, bcibk, bcrbk, metbk, bfabk, fsubk, lfabk, rfabk, marbk, fmrbk);
  const int con[6] = {*ipnew, 0, 0, 2, *isurf, 0};
  std::copy(con, con + 6, bnewi);
  for (int c = 0; c < *nconr; ++c) bnewr[c] = 0;
  copy3(nrnew, bnewr + 2);
  *ierro = dravik::detail::place_surface_point(izor, g.b, g.v, conew, metnw, bnewi, bnewr, *ifbak,
                                               *ipobb, ifabb);
  if (*ierro != 0 || *igerm == 0) return;
  *ierro = dravik::detail::correct_surface_length(izor, g.b, g.v, 1.0, coger, metgm, conew, metnw,
                                                  bnewi, bnewr);
}

}  // extern "C"
