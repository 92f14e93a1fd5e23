#include "core/kernel/surface/operators/steiner_points.h"

#include <algorithm>
#include <cmath>

#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/base/common/status.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/normals/most_normal.h"
#include "core/kernel/services/quality/volume.h"
#include "core/kernel/surface/operators/surface_detail.h"
#include "core/kernel/surface/surface_cavities/surface_to_volume.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/cavity/insmetgen.h"

namespace {

using dravik::detail::dot3;
using dravik::detail::say;
using dravik::kernel::lnofa;

constexpr int kNiopt = 500;
constexpr int kNstat = 10;
// Face normals gathered to turn the placement direction.
constexpr int kNormals = 128;
// Boundary faces of a volume cavity that strategy 0 examines.
constexpr int kCavityFaces = 1024;
// Pull-backs of the strategy-1 placement before it is given up.
constexpr int kPullBacks = 100;
// Without a height target, the Steiner point's tetrahedra must still stand this high, relative to
// its distance from the surface: a point that lands on a face of its cavity is refused.
constexpr double kFlatHeight = 1e-3;
// The Steiner point is placed a metric size deep. Where the mesh below is much finer than that
// size (a mesh adapted to an earlier, finer field; a part thinner than the size across it), the
// point lands many tetrahedra away from the cavity it unblocks, and a cavity grown until the
// point sees all of it rebuilt thousands of tetrahedra around one point and took out hundreds of
// the points there. The point's cavity stays within this many tetrahedra (a cavity of an
// ordinary Steiner point holds a few dozen, rarely three hundred); beyond, the fallback fails as
// any refused operation does.
constexpr int kSteinerCavity = 512;

// The squared height target of an operation on the cavity elsup(1:nesup): the caller's target,
// lowered to the smallest squared height there, or -1 (none).
double height_target(double htar2, int nesup, const int* elsup, const double* helem) {
  if (!(htar2 > 0) || nesup < 1) return -1;
  double h = htar2;
  for (int i = 0; i < nesup; ++i) h = std::min(h, helem[elsup[i] - 1]);
  return h;
}

// The cavity operator on point ip with the given record, cavities and counts: its ierro.
struct Operator {
  int64_t* izor;
  const int *ndimn, *nnode, *nconi, *nconr, *melem, *mpoin, *mboun, *mface;
  int *nelem, *nface;
  const double* coord;
  int *intmat, *esuel, *bface, *fsufa, *lfasu;
  const int *lpoib, *lpoin, *bconi;
  const double *bconr, *met;
  double *velem, *helem, *qelem, *aface, *qface;
  int *pmark, *fmark, *tmark, *mark;
  const int *nsurf, *blref, *colpoi;
  int* coltet;
  const int *mfsup, *mesup;

  int run(const int* iiopt, const double* diopt, int npoin, int nboun, int ip, int ngefa,
          const int* gefac, int* nfsup, int* fasup, int* nesup, int* elsup, int* imem) const {
    const int colfac[1] = {0};
    int istat[kNstat] = {}, ierro = 0;
    double rstat[kNstat] = {};
    dravik::detail::insert_point(
        dravik::detail::cavity_mesh(izor, &kNiopt, iiopt, diopt, ndimn, nnode, nconi, nconr, melem,
                                    mface, &npoin, &nboun, nelem, nface, coord, intmat, esuel,
                                    bface, fsufa, lfasu, lpoib, bconi, bconr, met, velem, helem,
                                    qelem, aface, qface, pmark, fmark, tmark, mark, coltet,
                                    {.ipoi1 = ip,
                                     .ngefa = ngefa,
                                     .gefac = gefac,
                                     .nsurf = nsurf,
                                     .blref = blref,
                                     .colpoi = colpoi,
                                     .colfac = colfac}),
        {.mfsup = *mfsup,
         .nfsup = nfsup,
         .fasup = fasup,
         .mesup = *mesup,
         .nesup = nesup,
         .elsup = elsup,
         .imem = imem,
         .nstat = kNstat,
         .istat = istat,
         .rstat = rstat,
         .ierro = &ierro});
    return ierro;
  }
};

// Locates x in the background volume from germ tetrahedron `germ` and gives point ip the metric
// there and that tetrahedron as germ. The search's code, or 1 when it found none.
int metric_from_background(const dravik::detail::BackVolume& bk, int ip, const double* x, int germ,
                           double* met) {
  const int ndimn = 3, nnode = 4, four = 4;
  int inear = 0, ibdry = 0, ierro = 0;
  double bary[4] = {0, 0, 0, 0};
  kr_search0(&ndimn, &nnode, &ip, x, &germ, &bk.npobk, &bk.nelbk, bk.coobk, bk.intbk, bk.esubk,
             bk.tmrbk, bk.marbk, &inear, bary, &ibdry, &ierro);
  DRAVIK_PASS_IERRO_AS(ierro, ierro);
  if (inear < 1) return 1;
  const double sum =
      std::fabs(bary[0]) + std::fabs(bary[1]) + std::fabs(bary[2]) + std::fabs(bary[3]);
  for (double& b : bary) b = sum > 0 ? std::fabs(b) / sum : 0.25;
  interpmetlog(&bk.npobk, &four, bk.intbk + 4 * (inear - 1), bk.metbk, bary, met + 6 * (ip - 1));
  bk.gerbk[ip - 1] = inear;
  return 0;
}

// The cavity operator of a Steiner record.
Operator steiner_operator(const dravik::detail::SteinerMesh& m,
                          const dravik::detail::SteinerCavity& c) {
  return Operator{.izor = m.izor,
                  .ndimn = &m.ndimn,
                  .nnode = &m.nnode,
                  .nconi = &m.nconi,
                  .nconr = &m.nconr,
                  .melem = &m.melem,
                  .mpoin = &m.mpoin,
                  .mboun = &m.mboun,
                  .mface = &m.mface,
                  .nelem = m.nelem,
                  .nface = m.nface,
                  .coord = m.coord,
                  .intmat = m.intmat,
                  .esuel = m.esuel,
                  .bface = m.bface,
                  .fsufa = m.fsufa,
                  .lfasu = m.lfasu,
                  .lpoib = m.lpoib,
                  .lpoin = m.lpoin,
                  .bconi = m.bconi,
                  .bconr = m.bconr,
                  .met = m.met,
                  .velem = m.velem,
                  .helem = m.helem,
                  .qelem = m.qelem,
                  .aface = m.aface,
                  .qface = m.qface,
                  .pmark = m.pmark,
                  .fmark = m.fmark,
                  .tmark = m.tmark,
                  .mark = m.mark,
                  .nsurf = m.nsurf,
                  .blref = m.blref,
                  .colpoi = m.colpoi,
                  .coltet = m.coltet,
                  .mfsup = &c.mfsup,
                  .mesup = &c.mesup};
}

// The Steiner record of an exported routine's arguments (base null where it has none).
dravik::detail::SteinerMesh steiner_arguments(
    int64_t* izor, const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
    const int* mpoin, const int* mboun, const int* mface, const int* melem, int* npoin,
    const int* nboun, int* nface, int* nelem, double* coord, double* met, int* lpoib,
    const int* lpoin, int* base, const int* bconi, const double* bconr, int* bface, int* fsufa,
    int* lfasu, int* intmat, int* esuel, double* velem, double* helem, double* qelem, double* aface,
    double* qface, int* pmark, int* fmark, int* tmark, int* mark, const int* nsurf,
    const int* blref, int* colpoi, int* coltet) {
  return dravik::detail::SteinerMesh{.izor = izor,
                                     .ndimn = *ndimn,
                                     .nnode = *nnode,
                                     .nconi = *nconi,
                                     .nconr = *nconr,
                                     .mpoin = *mpoin,
                                     .mboun = *mboun,
                                     .mface = *mface,
                                     .melem = *melem,
                                     .npoin = npoin,
                                     .nboun = nboun,
                                     .nface = nface,
                                     .nelem = nelem,
                                     .coord = coord,
                                     .met = met,
                                     .lpoib = lpoib,
                                     .lpoin = lpoin,
                                     .base = base,
                                     .bconi = bconi,
                                     .bconr = bconr,
                                     .bface = bface,
                                     .fsufa = fsufa,
                                     .lfasu = lfasu,
                                     .intmat = intmat,
                                     .esuel = esuel,
                                     .velem = velem,
                                     .helem = helem,
                                     .qelem = qelem,
                                     .aface = aface,
                                     .qface = qface,
                                     .pmark = pmark,
                                     .fmark = fmark,
                                     .tmark = tmark,
                                     .mark = mark,
                                     .nsurf = nsurf,
                                     .blref = blref,
                                     .colpoi = colpoi,
                                     .coltet = coltet};
}

// The failed operation of an exported Steiner routine's arguments.
dravik::detail::SteinerCavity steiner_cavity(int ipins, double htar2, int ngefa, const int* gefac,
                                             int mfsup, int* nfsup, int* fasup, int mesup,
                                             int* nesup, int* elsup) {
  return dravik::detail::SteinerCavity{.ipins = ipins,
                                       .htar2 = htar2,
                                       .ngefa = ngefa,
                                       .gefac = gefac,
                                       .mfsup = mfsup,
                                       .nfsup = nfsup,
                                       .fasup = fasup,
                                       .mesup = mesup,
                                       .nesup = nesup,
                                       .elsup = elsup};
}

}  // namespace

namespace dravik::detail {

int insert_steiner_below(const SteinerMesh& m, int* iiopt, double* diopt, const SteinerCavity& c,
                         const BackVolume& bk, int* iblsf, int* imem) {
  *iblsf = 1;
  int liopt[kNiopt] = {};
  double ldopt[kNiopt] = {};
  const int one = 1, zero = 0;
  inssetopt(&kNiopt, liopt, ldopt);
  inssetivolonly(&kNiopt, liopt, ldopt, &one);

  const double hloc2 = height_target(c.htar2, *c.nesup, c.elsup, m.helem);
  const int ipnew = c.ipins > *m.npoin ? *m.npoin + 2 : *m.npoin + 1;
  const int npoi1 = ipnew;
  if (ipnew > m.mpoin) return 100;
  m.lpoib[ipnew - 1] = m.base[ipnew - 1] = m.pmark[ipnew - 1] = m.colpoi[ipnew - 1] = 0;
  const int stamp = ++*m.mark;
  for (int i = 0; i < c.ngefa; ++i) m.fmark[c.gefac[i] - 1] = stamp;
  const int ibins = m.lpoib[c.ipins - 1];
  if (ibins <= 0) {
    (say(" steiner3 : not inserting a surface points ") << c.ipins << ibins).write();
    return 1;
  }

  const Operator op = steiner_operator(m, c);
  const int mesup_alone = std::min(c.mesup, kSteinerCavity);
  Operator alone = op;
  alone.mesup = &mesup_alone;
  const double* xins = m.coord + 3 * (c.ipins - 1);
  double* xnew = m.coord + 3 * (ipnew - 1);
  const double* mins = m.met + 6 * (c.ipins - 1);
  const double* nrm = m.bconr + m.nconr * (ibins - 1) + 2;
  double xnor[3] = {-nrm[0], -nrm[1], -nrm[2]};
  const double hloc = hloc2 > 0 ? std::sqrt(hloc2) : 0;
  double hnor = 0, hlen = 0, hmin = 0;
  auto lengths = [&] {
    hnor = 1 / std::sqrt(tumu3(xnor, mins));
    hlen = std::max(hnor, hloc);
    hmin = std::min(hnor, hloc);
  };
  lengths();
  bk.gerbk[ipnew - 1] = bk.gerbk[c.ipins - 1];
  double alpha = 1;
  int attempts = 0;
  bool turned = false;
  for (;;) {
    if (++attempts >= 500) return 1;
    if (0.5 * hmin > alpha * hlen) {
      (say(" ** steiner3: hmin reached, hlen ") << alpha * hlen).write();
      (say(" hmin ") << hmin << c.ipins).write();
      return 1;
    }
    for (int k = 0; k < 3; ++k) xnew[k] = xins[k] + alpha * hlen * xnor[k];
    // Every face of the surface cavity must see the point from inside (its reversed stored
    // order: stored faces point out of the mesh) with the height target.
    bool placed = true;
    for (int i = 0; i < c.ngefa && placed; ++i) {
      const int* f = m.bface + m.nnode * (c.gefac[i] - 1);
      const int tet[4] = {f[0], f[2], f[1], ipnew};
      double vol = 0, h = 0;
      int iroff = 0;
      voltetloc0(&m.ndimn, &m.nnode, &npoi1, tet, m.coord, &vol, &h, &iroff);
      placed = vol > 0 && h >= hloc2;
    }
    if (!placed) {
      if (turned) return 1;
      turned = true;
      const int nn = std::min(c.ngefa, kNormals);
      double rnrmal[3 * kNormals], rnorm[3];
      for (int i = 0; i < nn; ++i)
        gnorfa(&npoi1, m.coord, m.bface + m.nnode * (c.gefac[i] - 1), rnrmal + 3 * i);
      int ifaer = 0, ierr = 0;
      mostnormal(&m.ndimn, &m.nnode, &c.ipins, xins, &nn, rnrmal, rnorm, &ifaer, &ierr);
      DRAVIK_PASS_IERRO_AS(ierr, 1);
      for (int k = 0; k < 3; ++k) xnor[k] = -rnorm[k];
      lengths();
      alpha = 1;
      attempts = 0;
      continue;
    }
    if (metric_from_background(bk, ipnew, xnew, bk.gerbk[c.ipins - 1], m.met) != 0) {
      alpha *= 0.5;
      continue;
    }
    // The Steiner point alone, in the tetrahedra below the surface cavity.
    const double hflat = kFlatHeight * alpha * hlen;
    const double hstei = hloc2 > 0 ? hloc2 : hflat * hflat;
    inssethtar2(&kNiopt, liopt, ldopt, &hstei);
    *c.nfsup = 0;
    *c.nesup = 0;
    const int tstamp = ++*m.mark;
    for (int i = 0; i < c.ngefa; ++i) {
      const int e = m.bface[m.nnode * (c.gefac[i] - 1) + 3];
      if (e < 1 || m.tmark[e - 1] == tstamp || *c.nesup >= c.mesup) continue;
      m.tmark[e - 1] = tstamp;
      c.elsup[(*c.nesup)++] = e;
    }
    const int ierr = alone.run(liopt, ldopt, npoi1, *m.nboun, ipnew, 0, c.gefac, c.nfsup, c.fasup,
                               c.nesup, c.elsup, imem);
    if (ierr == 0) break;
    if (attempts > 5) return ierr;
    alpha *= 2;
  }
  *m.npoin = npoi1;

  // The volume below the surface cavity, now holding the Steiner point.
  int ierr = 0;
  kr_shellcavvol(&m.nnode, m.nface, m.nelem, m.bface, m.fsufa, m.intmat, m.esuel, m.mark, m.fmark,
                 m.tmark, &c.ngefa, c.gefac, &c.mesup, c.nesup, c.elsup, &ierr);
  DRAVIK_PASS_IERRO_AS(ierr, ierr, (say(" steiner3:  kr_shellcavvol fails ") << ierr).write());
  // Star test: ipins must see every face of that volume that bounds it.
  const int sstamp = ++*m.mark;
  for (int i = 0; i < *c.nesup; ++i) m.tmark[c.elsup[i] - 1] = sstamp;
  for (int i = 0; i < c.ngefa; ++i) m.fmark[c.gefac[i] - 1] = sstamp;
  for (int i = 0; i < *c.nesup; ++i) {
    const int ie = c.elsup[i];
    for (int j = 1; j <= 4; ++j) {
      const int nb = m.esuel[4 * (ie - 1) + j - 1];
      const bool inside = nb > 0 ? m.tmark[nb - 1] == sstamp : nb < 0 && m.fmark[-nb - 1] == sstamp;
      if (inside) continue;
      int tet[4];
      bool holds = false;
      for (int k = 0; k < 3; ++k) {
        tet[k] = m.intmat[4 * (ie - 1) + lnofa[j - 1][k] - 1];
        holds = holds || tet[k] == c.ipins;
      }
      if (holds) continue;
      tet[3] = c.ipins;
      double vol = 0, h = 0;
      int iroff = 0;
      voltetloc0(&m.ndimn, &m.nnode, m.npoin, tet, m.coord, &vol, &h, &iroff);
      if (!(vol > 0) || h < 0.25 * hloc2) {
        (say("  ** steiner ") << c.ipins << m.bconi[m.nconi * (ibins - 1) + 3]).write();
        (say(" negative after blinding point inserted ") << h << hloc2).write();
        return 1;
      }
    }
  }
  inssetdebug(&kNiopt, iiopt, diopt, &zero);
  const double h4 = 0.25 * hloc2;
  inssethtar2(&kNiopt, iiopt, diopt, &h4);
  *c.nfsup = c.ngefa;
  std::copy(c.gefac, c.gefac + c.ngefa, c.fasup);
  const int nb = std::max(ibins, *m.nboun);
  ierr = op.run(iiopt, diopt, *m.npoin, nb, c.ipins, c.ngefa, c.gefac, c.nfsup, c.fasup, c.nesup,
                c.elsup, imem);
  DRAVIK_PASS_IERRO_AS(ierr, 1,
                       (say("  ** steiner ")
                        << c.ipins << " insertion rejected after blinding point inserted " << ierr)
                           .write());
  return 0;
}

int remesh_from_cavity_vertex(const SteinerMesh& m, const int* stopt, const SteinerCavity& c) {
  const int hstrict = stopt[1];
  int liopt[kNiopt] = {};
  double ldopt[kNiopt] = {};
  const int one = 1;
  inssetopt(&kNiopt, liopt, ldopt);
  inssetiblkfa(&kNiopt, liopt, ldopt, &one);
  double hloc2 = height_target(c.htar2, *c.nesup, c.elsup, m.helem);

  int bfacy[4 * kCavityFaces];
  double vfacy[3 * kCavityFaces];
  const int mfacy = kCavityFaces;
  int nfacy = 0, ierr = 0;
  extfacav(&m.ndimn, &m.nnode, m.npoin, m.nelem, m.coord, c.nesup, c.elsup, m.intmat, m.esuel,
           m.mark, m.tmark, &mfacy, &nfacy, bfacy, vfacy, &ierr);
  DRAVIK_PASS_IERRO_AS(ierr, 1);
  const int stamp = ++*m.mark;
  if (*c.nesup < 1) return 1;
  int best = 0;
  double score_best = 0;
  for (int i = 0; i < *c.nesup; ++i) {
    for (int j = 0; j < 4; ++j) {
      const int p = m.intmat[4 * (c.elsup[i] - 1) + j];
      if (m.pmark[p - 1] == stamp) continue;
      m.pmark[p - 1] = stamp;
      double score = 1e300;
      bool ok = true;
      for (int k = 0; k < nfacy && ok; ++k) {
        const int* f = bfacy + 4 * k;
        if (f[0] == p || f[1] == p || f[2] == p) continue;
        const int tet[4] = {f[0], f[1], f[2], p};
        double vol = 0, h = 0;
        int iroff = 0;
        voltetloc0(&m.ndimn, &m.nnode, m.npoin, tet, m.coord, &vol, &h, &iroff);
        ok = vol > 0 && !(hstrict == 1 && h < hloc2);
        score = std::min(score, h);
      }
      if (ok && score > score_best) {
        score_best = score;
        best = p;
      }
    }
  }
  if (best == 0) return 1;
  if (hstrict == 0) hloc2 = 0.9 * score_best;
  *c.nfsup = 0;
  inssethtar2(&kNiopt, liopt, ldopt, &hloc2);
  const Operator op = steiner_operator(m, c);
  int imem = 0;
  return op.run(liopt, ldopt, *m.npoin, *m.nboun, best, 0, c.fasup, c.nfsup, c.fasup, c.nesup,
                c.elsup, &imem);
}

int remesh_from_point_below(const SteinerMesh& m, const int* stopt, const SteinerCavity& c,
                            const BackVolume& bk, int* iblsf) {
  *iblsf = 1;
  const int hstrict = stopt[1];
  int liopt[kNiopt] = {};
  double ldopt[kNiopt] = {};
  inssetopt(&kNiopt, liopt, ldopt);
  double hloc2 = height_target(c.htar2, *c.nesup, c.elsup, m.helem);
  const int ipnew = *m.npoin < c.ipins ? *m.npoin + 2 : *m.npoin + 1;
  const int npoi1 = ipnew;
  if (ipnew > m.mpoin) return 100;
  m.lpoib[ipnew - 1] = m.pmark[ipnew - 1] = m.colpoi[ipnew - 1] = 0;
  const int ibins = m.lpoib[c.ipins - 1];
  if (ibins <= 0) return 1;
  const double* nrm = m.bconr + m.nconr * (ibins - 1) + 2;
  const double d[3] = {-nrm[0], -nrm[1], -nrm[2]};
  const double* xins = m.coord + 3 * (c.ipins - 1);
  double* xnew = m.coord + 3 * (ipnew - 1);
  const double s = 1 / std::sqrt(tumu3(d, m.met + 6 * (c.ipins - 1)));
  bk.gerbk[ipnew - 1] = bk.gerbk[c.ipins - 1];
  double alpha = 1;
  for (int pull = 0;; ++pull) {
    // A metric that keeps the step too long for ever must not hold the pass.
    if (pull > kPullBacks) return 1;
    for (int k = 0; k < 3; ++k) xnew[k] = xins[k] + alpha * s * d[k];
    const int ierr = metric_from_background(bk, ipnew, xnew, bk.gerbk[c.ipins - 1], m.met);
    DRAVIK_PASS_IERRO_AS(ierr, ierr);
    const double e[3] = {xnew[0] - xins[0], xnew[1] - xins[1], xnew[2] - xins[2]};
    const int idist = 1;
    if (getlenedg(e, m.met + 6 * (c.ipins - 1), m.met + 6 * (ipnew - 1), &idist) <= 1.0) break;
    alpha *= 0.8;
  }
  // The tetrahedron of the working mesh that holds the point.
  int inear = 0, ibdry = 0, ierr = 0;
  double bary[4] = {0, 0, 0, 0};
  kr_search0(&m.ndimn, &m.nnode, &ipnew, xnew, c.elsup, &npoi1, m.nelem, m.coord, m.intmat, m.esuel,
             m.tmark, m.mark, &inear, bary, &ibdry, &ierr);
  if (ierr != 0 || inear < 1) return ierr != 0 ? ierr : 1;
  int use = ipnew;
  double wbest = -1e300;
  for (int j = 0; j < 4; ++j) {
    const int p = m.intmat[4 * (inear - 1) + j];
    if (m.lpoib[p - 1] == 0 && bary[j] > wbest) {
      wbest = bary[j];
      use = p;
    }
  }
  hloc2 = std::min(hloc2, m.helem[inear - 1]);
  if (!(c.htar2 > 0) || hstrict == 0) hloc2 = -1;
  *c.nfsup = 0;
  inssethtar2(&kNiopt, liopt, ldopt, &hloc2);
  const Operator op = steiner_operator(m, c);
  int imem = 0;
  if (op.run(liopt, ldopt, npoi1, *m.nboun, use, 0, c.fasup, c.nfsup, c.fasup, c.nesup, c.elsup,
             &imem) != 0)
    return 1;
  if (use == ipnew) *m.npoin = npoi1;
  return 0;
}

int remesh_failed_cavity(const SteinerMesh& m, const int* stopt, const SteinerCavity& c,
                         const BackVolume& bk, int* iblsf) {
  if (*m.nelem <= 0 || stopt[0] <= 0) return 1;
  const int nesu0 = *c.nesup;
  const int ierro = remesh_from_cavity_vertex(m, stopt, c);
  if (ierro == 0 || stopt[0] < 2) return ierro;
  *c.nesup = nesu0;
  return remesh_from_point_below(m, stopt, c, bk, iblsf);
}

}  // namespace dravik::detail

extern "C" {

void kr_shellcavvol(const int* nnode, const int* nface, const int* nelem, const int* bface,
                    const int* fsufa, const int* intmat, const int* esuel, int* mark, int* fmark,
                    int* tmark, const int* nfsup, const int* fasup, const int* mesup, int* nesup,
                    int* elsup, int* ierro) {
  const int stamp = ++*mark;
  for (int i = 0; i < *nfsup; ++i)
    if (fasup[i] > 0) fmark[fasup[i] - 1] = stamp;
  *ierro = dravik::detail::tets_below_faces(
      *nnode, *nface, *nelem, bface, fsufa, intmat, esuel, mark, fmark, tmark, stamp, *nfsup, fasup,
      *mesup, nesup, elsup, false, "  ## ERROR: KR_SHELLCAVVOL: ADDSHELL: FAILS ON ");
}

void kr_insteiner3(int64_t* izor, const int* /*niopt*/, int* iiopt, double* diopt, const int* ndimn,
                   const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                   const int* mboun, const int* mface, const int* melem, int* npoin,
                   const int* nboun, int* nface, int* nelem, double* coord, double* met, int* lpoib,
                   const int* lpoin, int* base, const int* bconi, const double* bconr, int* bface,
                   int* fsufa, int* lfasu, int* intmat, int* esuel, double* velem, double* helem,
                   double* qelem, double* aface, double* qface, int* pmark, int* fmark, int* tmark,
                   int* mark, int* iblsf, const int* nsurf, const int* blref, int* colpoi,
                   int* coltet, const int* ipins, const double* htar2, const int* ngefa,
                   const int* gefac, const int* mfsup, int* nfsup, int* fasup, const int* mesup,
                   int* nesup, int* elsup, const int* npobk, const int* nbobk, const int* nelbk,
                   const int* nfabk, const double* coobk, const int* lpbbk, const int* bcibk,
                   const double* bcrbk, const double* metbk, int* gerbk, const int* intbk,
                   const int* esubk, const int* bfabk, const int* fsubk, const int* lfabk,
                   const double* rfabk, int* marbk, int* tmrbk, int* fmrbk, int* imem, int* ierro) {
  const dravik::detail::SteinerMesh m = steiner_arguments(
      izor, ndimn, nnode, nconi, nconr, mpoin, mboun, mface, melem, npoin, nboun, nface, nelem,
      coord, met, lpoib, lpoin, base, bconi, bconr, bface, fsufa, lfasu, intmat, esuel, velem,
      helem, qelem, aface, qface, pmark, fmark, tmark, mark, nsurf, blref, colpoi, coltet);
  const dravik::detail::SteinerCavity c =
      steiner_cavity(*ipins, *htar2, *ngefa, gefac, *mfsup, nfsup, fasup, *mesup, nesup, elsup);
  const dravik::detail::BackVolume bk = dravik::detail::back_volume(dravik::detail::background_mesh(
      npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk, bcrbk, metbk, gerbk, intbk, esubk, bfabk,
      fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk, nullptr));
  *ierro = dravik::detail::insert_steiner_below(m, iiopt, diopt, c, bk, iblsf, imem);
}

void extfacav(const int* /*ndimn*/, const int* /*nnode*/, const int* npoin, const int* /*nelem*/,
              const double* coord, const int* nesup, const int* elsup, const int* intmat,
              const int* esuel, int* mark, int* tmark, const int* mfacy, int* nfacy, int* bfacy,
              double* vfacy, int* ierro) {
  *ierro = 0;
  *nfacy = 0;
  const int stamp = ++*mark;
  for (int i = 0; i < *nesup; ++i) tmark[elsup[i] - 1] = stamp;
  for (int i = 0; i < *nesup; ++i) {
    const int ie = elsup[i];
    for (int j = 1; j <= 4; ++j) {
      const int nb = esuel[4 * (ie - 1) + j - 1];
      if (nb > 0 && tmark[nb - 1] == stamp) continue;
      if (*nfacy >= *mfacy) {
        *ierro = 1;
        return;
      }
      int* f = bfacy + 4 * (*nfacy);
      for (int k = 0; k < 3; ++k) f[k] = intmat[4 * (ie - 1) + lnofa[j - 1][k] - 1];
      f[3] = ie;
      const int three = 3;
      qvolnor(&three, npoin, coord, f, vfacy + 3 * (*nfacy));
      ++*nfacy;
    }
  }
}

void qvolnor(const int* /*ndimn*/, const int* /*npoin*/, const double* coord, const int* bfacy,
             double* vfacy) {
  const double* p1 = coord + 3 * (bfacy[0] - 1);
  const double* p2 = coord + 3 * (bfacy[1] - 1);
  const double* p3 = coord + 3 * (bfacy[2] - 1);
  const double a[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  const double b[3] = {p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]};
  vfacy[0] = a[1] * b[2] - a[2] * b[1];
  vfacy[1] = a[2] * b[0] - a[0] * b[2];
  vfacy[2] = a[0] * b[1] - a[1] * b[0];
}

double qvoltet(const int* ndimn, const int* npoin, const double* coord, const int* intmat) {
  double n[3];
  qvolnor(ndimn, npoin, coord, intmat, n);
  const double* p1 = coord + 3 * (intmat[0] - 1);
  const double* p4 = coord + 3 * (intmat[3] - 1);
  const double d[3] = {p4[0] - p1[0], p4[1] - p1[1], p4[2] - p1[2]};
  return dot3(d, n);
}

void qvolpar(const int* /*ndimn*/, const int* /*npoin*/, const double* coorb, const double* coono,
             const double* coord, const int* bfacy, const double* vfacy, double* vofac) {
  const double* p1 = coord + 3 * (bfacy[0] - 1);
  const double d[3] = {coorb[0] - p1[0], coorb[1] - p1[1], coorb[2] - p1[2]};
  vofac[0] = dot3(d, vfacy);
  vofac[1] = dot3(coono, vfacy);
}

void kr_insteiner0(int64_t* izor, const int* /*ntopt*/, const int* stopt, const int* ndimn,
                   const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                   const int* mboun, const int* mface, const int* melem, int* npoin,
                   const int* nboun, int* nface, int* nelem, double* coord, double* met, int* lpoib,
                   const int* lpoin, const int* bconi, const double* bconr, int* bface, int* fsufa,
                   int* lfasu, int* intmat, int* esuel, double* velem, double* helem, double* qelem,
                   double* aface, double* qface, int* pmark, int* fmark, int* tmark, int* mark,
                   const int* nsurf, const int* blref, int* colpoi, int* coltet, const int* ipins,
                   const double* htar2, const int* mfsup, int* nfsup, int* fasup, const int* mesup,
                   int* nesup, int* elsup, int* ierro) {
  const dravik::detail::SteinerMesh m = steiner_arguments(
      izor, ndimn, nnode, nconi, nconr, mpoin, mboun, mface, melem, npoin, nboun, nface, nelem,
      coord, met, lpoib, lpoin, nullptr, bconi, bconr, bface, fsufa, lfasu, intmat, esuel, velem,
      helem, qelem, aface, qface, pmark, fmark, tmark, mark, nsurf, blref, colpoi, coltet);
  const dravik::detail::SteinerCavity c =
      steiner_cavity(*ipins, *htar2, 0, nullptr, *mfsup, nfsup, fasup, *mesup, nesup, elsup);
  *ierro = dravik::detail::remesh_from_cavity_vertex(m, stopt, c);
}

void kr_insteiner1(int64_t* izor, const int* /*ntopt*/, const int* stopt, const int* ndimn,
                   const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                   const int* mboun, const int* mface, const int* melem, int* npoin,
                   const int* nboun, int* nface, int* nelem, double* coord, double* met, int* lpoib,
                   const int* lpoin, const int* bconi, const double* bconr, int* bface, int* fsufa,
                   int* lfasu, int* intmat, int* esuel, double* velem, double* helem, double* qelem,
                   double* aface, double* qface, int* pmark, int* fmark, int* tmark, int* mark,
                   int* iblsf, const int* nsurf, const int* blref, int* colpoi, int* coltet,
                   const int* ipins, const double* htar2, const int* mfsup, int* nfsup, int* fasup,
                   const int* mesup, int* nesup, int* elsup, const int* npobk, const int* nbobk,
                   const int* nelbk, const int* nfabk, const double* coobk, const int* lpbbk,
                   const int* bcibk, const double* bcrbk, const double* metbk, int* gerbk,
                   const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
                   const int* lfabk, const double* rfabk, int* marbk, int* tmrbk, int* fmrbk,
                   int* ierro) {
  const dravik::detail::SteinerMesh m = steiner_arguments(
      izor, ndimn, nnode, nconi, nconr, mpoin, mboun, mface, melem, npoin, nboun, nface, nelem,
      coord, met, lpoib, lpoin, nullptr, bconi, bconr, bface, fsufa, lfasu, intmat, esuel, velem,
      helem, qelem, aface, qface, pmark, fmark, tmark, mark, nsurf, blref, colpoi, coltet);
  const dravik::detail::SteinerCavity c =
      steiner_cavity(*ipins, *htar2, 0, nullptr, *mfsup, nfsup, fasup, *mesup, nesup, elsup);
  const dravik::detail::BackVolume bk = dravik::detail::back_volume(dravik::detail::background_mesh(
      npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk, bcrbk, metbk, gerbk, intbk, esubk, bfabk,
      fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk, nullptr));
  *ierro = dravik::detail::remesh_from_point_below(m, stopt, c, bk, iblsf);
}

void kr_insteiner(int64_t* izor, const int* /*ntopt*/, const int* stopt, const int* ndimn,
                  const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                  const int* mboun, const int* mface, const int* melem, int* npoin,
                  const int* nboun, int* nface, int* nelem, double* coord, double* met, int* lpoib,
                  const int* lpoin, const int* bconi, const double* bconr, int* bface, int* fsufa,
                  int* lfasu, int* intmat, int* esuel, double* velem, double* helem, double* qelem,
                  double* aface, double* qface, int* pmark, int* fmark, int* tmark, int* mark,
                  int* iblsf, const int* nsurf, const int* blref, int* colpoi, int* coltet,
                  const int* ipins, const double* htar2, const int* mfsup, int* nfsup, int* fasup,
                  const int* mesup, int* nesup, int* elsup, const int* npobk, const int* nbobk,
                  const int* nelbk, const int* nfabk, const double* coobk, const int* lpbbk,
                  const int* bcibk, const double* bcrbk, const double* metbk, int* gerbk,
                  const int* intbk, const int* esubk, const int* bfabk, const int* fsubk,
                  const int* lfabk, const double* rfabk, int* marbk, int* tmrbk, int* fmrbk,
                  int* ierro) {
  const dravik::detail::SteinerMesh m = steiner_arguments(
      izor, ndimn, nnode, nconi, nconr, mpoin, mboun, mface, melem, npoin, nboun, nface, nelem,
      coord, met, lpoib, lpoin, nullptr, bconi, bconr, bface, fsufa, lfasu, intmat, esuel, velem,
      helem, qelem, aface, qface, pmark, fmark, tmark, mark, nsurf, blref, colpoi, coltet);
  const dravik::detail::SteinerCavity c =
      steiner_cavity(*ipins, *htar2, 0, nullptr, *mfsup, nfsup, fasup, *mesup, nesup, elsup);
  const dravik::detail::BackVolume bk = dravik::detail::back_volume(dravik::detail::background_mesh(
      npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk, bcrbk, metbk, gerbk, intbk, esubk, bfabk,
      fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk, nullptr));
  *ierro = dravik::detail::remesh_failed_cavity(m, stopt, c, bk, iblsf);
}

}  // extern "C"
