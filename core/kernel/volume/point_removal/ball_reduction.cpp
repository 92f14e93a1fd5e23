#include "core/foundation/table.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/cavity/insmetgen.h"
#include "core/kernel/volume/point_removal/point_removal.h"
#include "core/kernel/volume/point_removal/point_removal_forms.h"
#include "core/kernel/volume/volume_cavities/volume_cavities.h"

namespace {

// The fixed lists of one shell: its tetrahedra and boundary faces, hull vertices and hull
// faces, and the operator's statistics.
constexpr int kShellCap = 2056, kHullPoints = 512, kHullFaces = 1024, kStats = 100;

// Position 1..4 of p in the tetrahedron v, 0 when absent.
int position(const int* v, int p) {
  for (int i = 0; i < 4; ++i)
    if (v[i] == p) return i + 1;
  return 0;
}

}  // namespace

namespace dravik::detail {

void reduce_ball(const CavityMesh& m, const BallReduction& r) {
  const auto tets = dravik::table<4>(m.intmat);
  const int ip = r.ipoin;
  int ieworst = 0;
  double qeworst = 0.0;
  qworstvolcav(m.nelem, &r.nebal, r.elbal, m.qelem, &ieworst, &qeworst);
  *r.nredu = 0;
  *r.ieger = 0;
  int nele0 = *m.nelem;

  int elsup[kShellCap], ilsup[kShellCap], fasup[kShellCap], posup[kHullPoints];
  int facav[2 * kHullFaces], istat[kStats];
  double rstat[kStats];
  const int mshell = kShellCap, mpsup = kHullPoints, mfcav = kHullFaces, nstat = kStats;

  for (int k = 0; k < r.nebal; ++k) {
    const int e = r.elbal[k];
    if (e < 1 || tets(1, e) < 1) continue;
    const int i = position(tets.col(e), ip);
    if (i == 0) continue;
    for (int j = 0; j < 3; ++j) {
      const int ipoi2 = tets(dravik::kernel::lnofa[i - 1][j], e);
      int nesup = 0, iopen = 0, ierro = 0;
      // A shell or hull cut short at its capacity is scored and re-filled as far as listed.
      inivolcav1(&m.nnode, m.npoin, m.nelem, m.nface, m.intmat, m.esuel, m.bface, m.fsufa, m.lfasu,
                 &ip, &ipoi2, &e, &iopen, m.mark, m.tmark, m.fmark, &mshell, &nesup, elsup, ilsup,
                 &ierro);
      if (r.istra == 2) qworstvolcav(m.nelem, &nesup, elsup, m.qelem, &ieworst, &qeworst);
      int nfsup = 0, npsup = 0, nfcav = 0;
      bryvolcav(&m.nnode, m.npoin, m.nelem, m.nface, m.intmat, m.esuel, m.bface, m.fsufa, m.lfasu,
                m.mark, m.pmark, m.tmark, m.fmark, &nesup, elsup, &mshell, &nfsup, fasup, &mpsup,
                &npsup, posup, &mfcav, &nfcav, facav, &ierro);
      for (int h = 0; h < npsup; ++h)
        if (posup[h] == ip || posup[h] == ipoi2) posup[h] = 0;
      int ipins = 0;
      double qmaxi = 0.0;
      bstinsvolcav(&m.ndimn, &m.nnode, m.npoin, m.nelem, m.nface, m.coord, m.met, m.intmat, m.esuel,
                   m.bface, m.fsufa, m.lfasu, &ipins, &qmaxi, m.mark, m.pmark, m.tmark, m.fmark,
                   &nesup, elsup, &nfsup, fasup, &npsup, posup, &nfcav, facav, &ierro);
      if (ipins == 0) continue;
      if (r.istra > 0 && qmaxi > qeworst) break;
      nele0 = *m.nelem;
      int imem = 0;
      CavityMesh c = m;
      c.ipoi1 = ipins;
      insert_point(c, {.mfsup = mshell,
                       .nfsup = &nfsup,
                       .fasup = fasup,
                       .mesup = mshell,
                       .nesup = &nesup,
                       .elsup = elsup,
                       .imem = &imem,
                       .nstat = nstat,
                       .istat = istat,
                       .rstat = rstat,
                       .ierro = &ierro});
      if (ierro != 0) continue;
      ++*r.nredu;
      for (int t = nele0 + 1; t <= *m.nelem; ++t)
        for (int s = 1; s <= 4; ++s) r.base[tets(s, t) - 1] = t;
      break;
    }
  }
  for (int t = nele0 + 1; t <= *m.nelem; ++t)
    if (tets(1, t) > 0 && position(tets.col(t), ip) != 0) {
      *r.ieger = t;
      break;
    }
}

}  // namespace dravik::detail

extern "C" {

void kr_cavreduball(const int* istra, const int* ipoin, int* ieger, const int* nebal,
                    const int* elbal, int* nredu, const int* niopt, const int* iiopt,
                    const double* diopt, int64_t* izor, const int* ndimn, const int* nnode,
                    const int* nconi, const int* nconr, const int* mpoin, const int* melem,
                    const int* mface, const int* mboun, const int* npoin, int* nelem, int* nface,
                    const int* nboun, const double* coord, int* intmat, int* esuel, int* bface,
                    int* lfasu, int* fsufa, const int* bconi, const double* bconr, const int*,
                    const int*, const int* nsurf, const int* fxsurf, const int* lpoib, int* base,
                    const int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
                    const double* met, const int*, const int* colpoi, int* coltet, double* velem,
                    double* qelem, double* helem, double* aface, double* qface) {
  // No germ faces; the operator reads no face colour.
  const int nogerm = 0, nocolour = 0;
  (void)mpoin, (void)mboun, (void)lpoin;  // the operator needs no room for points
  dravik::detail::reduce_ball(
      dravik::detail::cavity_mesh(izor, niopt, iiopt, diopt, ndimn, nnode, nconi, nconr, melem,
                                  mface, npoin, nboun, nelem, nface, coord, intmat, esuel, bface,
                                  fsufa, lfasu, lpoib, bconi, bconr, met, velem, helem, qelem,
                                  aface, qface, pmark, fmark, tmark, mark, coltet,
                                  {.ngefa = 0,
                                   .gefac = &nogerm,
                                   .nsurf = nsurf,
                                   .blref = fxsurf,
                                   .colpoi = colpoi,
                                   .colfac = &nocolour}),
      {.istra = *istra,
       .ipoin = *ipoin,
       .nebal = *nebal,
       .elbal = elbal,
       .base = base,
       .nredu = nredu,
       .ieger = ieger});
}

}  // extern "C"
