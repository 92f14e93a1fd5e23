#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/services/topology/walk.h"
#include "core/kernel/volume/cavity/cavity_growth.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/point_removal/point_removal.h"
#include "core/kernel/volume/point_removal/point_removal_forms.h"
#include "core/kernel/volume/volume_cavities/volume_cavities.h"
#include "core/kernel/volume/volume_services/cavity_forms.h"

namespace {

struct CandidateScore {
  double volume = 0.0;   // six times the signed volume
  double quality = 0.0;  // raw quality, 1e30 when the volume is not positive
  int iroff = 0;
  bool ok = false;
};

// One candidate tetrahedron in the metric, criterion 1, no height target.
CandidateScore score_candidate(const int* tet, int npoin, const double* coord, const double* met) {
  const int ndimn = 3, nnode = 4, nnmet = 6, one = 1, icrit = 1;
  const double htar2 = -1.0;
  CandidateScore s;
  double helem = 0.0;
  qualtet(&ndimn, &nnode, &nnmet, &npoin, &one, &one, &one, tet, coord, met, &s.volume, &s.quality,
          &helem, &s.iroff, &icrit, &htar2);
  s.ok = s.iroff == 0 && s.volume > 0.0;
  return s;
}

// The candidate tetrahedron of boundary hull face f (the outward triangle reversed) and of
// interior hull face (i, e) (face i of e keeps e's orientation), with apex p.
void hull_tet(const int* bface, int f, int p, int* tet) {
  const auto tri = dravik::table<4>(bface);
  tet[0] = tri(1, f);
  tet[1] = tri(3, f);
  tet[2] = tri(2, f);
  tet[3] = p;
}

void hull_tet(const int* intmat, int i, int e, int p, int* tet) {
  const auto tets = dravik::table<4>(intmat);
  for (int k = 0; k < 3; ++k) tet[k] = tets(dravik::kernel::lnofa[i - 1][k], e);
  tet[3] = p;
}

bool holds(const int* tet, int p) { return tet[0] == p || tet[1] == p || tet[2] == p; }

}  // namespace

void dravik::detail::best_reconnection(const BestReconnection& r) {
  // The copies below are owned here; the exits raised inside release them on the way out.
  dravik::run_entry([&] {
    const int one = 1;
    *r.ierro = 0;
    *r.ipins = 0;
    double qmami = 1e30;
    inssetivolonly(r.niopt, r.iiopt, r.diopt, &one);
    const auto neighbours = dravik::table<4>(r.esuel);
    const int nesbk = *r.nesup;
    *r.nfsup = 0;
    for (int k = 0; k < nesbk && *r.nfsup < *r.mfsup; ++k) {
      const int n = neighbours(r.ilsup[k], r.elsup[k]);
      if (n < 0) r.fasup[(*r.nfsup)++] = -n;
    }
    // The candidates, the ball and its boundary faces are kept aside: each trial rewrites
    // psupo and the face list, and may reorder the list it grows from.
    const std::vector<int> cand(r.psupo, r.psupo + std::max(*r.npsup, 0));
    const std::vector<int> ball(r.elsup, r.elsup + std::max(nesbk, 0));
    const std::vector<int> faces(r.fasup, r.fasup + *r.nfsup);
    // The records of the reduction and of the extension.
    namespace dd = dravik::detail;
    const dd::CavityOptionRecord opts{.niopt = r.niopt, .iiopt = r.iiopt, .diopt = r.diopt};
    const dd::ReadOnly<dd::VolumeMesh> mesh =
        dd::tet_mesh_of(r.ndimn, r.nnode, r.npoin, r.nelem, r.nface, r.coord, r.intmat, r.esuel);
    const dd::ReadOnly<dd::Boundary> bnd{
        .bface = r.bface, .lfasu = r.lfasu, .fsufa = r.fsufa, .lpoib = r.lpoib};
    const dd::ReadOnly<dd::Metric> metric{.met = r.met};
    const dd::ReadOnly<dd::Measures> meas{.velem = r.velem,
                                          .qelem = r.qelem,
                                          .helem = r.helem,
                                          .colpoi = r.colpoi,
                                          .coltet = r.coltet};
    const dd::Stamps stamps{.pmark = r.pmark, .tmark = r.tmark, .fmark = r.fmark, .mark = r.mark};
    auto grow = [&](int p) {
      std::copy(ball.begin(), ball.end(), r.elsup);
      *r.nesup = nesbk;
      std::copy(faces.begin(), faces.end(), r.fasup);
      *r.nfsup = static_cast<int>(faces.size());
      *r.ierro = 0;
      inccavvol(r.niopt, r.iiopt, r.diopt, r.ndimn, r.nnode, r.npoin, &p, &r.lpoib[p - 1], r.coord,
                r.nsurf, r.fxsurf, r.nface, r.nelem, r.bface, r.fsufa, r.lfasu, r.intmat, r.esuel,
                r.mark, r.fmark, r.tmark, r.colpoi, r.coltet, r.colfac, r.mfsup, r.nfsup, r.fasup,
                r.mesup, r.nesup, r.elsup, r.ierro);
    };
    auto reduce = [&](int p) {
      *r.ierro = dd::reduce_cavity(opts, mesh, metric, meas, stamps, p, *r.hloc2, nesbk, r.nesup,
                                   r.elsup, r.ilsup);
    };
    for (const int p : cand) {
      if (p < 1) continue;
      grow(p);
      if (*r.ierro < 1) reduce(p);
      if (*r.ierro < 1)
        bryvolcav(r.nnode, r.npoin, r.nelem, r.nface, r.intmat, r.esuel, r.bface, r.fsufa, r.lfasu,
                  r.mark, r.pmark, r.tmark, r.fmark, r.nesup, r.elsup, r.mfsup, r.nfsup, r.fasup,
                  r.mpsup, r.npsup, r.psupo, r.mfcav, r.nfcav, r.facav, r.ierro);
      double score = 1e30;
      if (*r.ierro < 1)
        quavolcav(r.ndimn, r.nnode, r.npoin, r.nelem, r.nface, r.coord, r.met, r.intmat, r.bface,
                  &score, r.nesup, r.elsup, r.nfsup, r.fasup, &p, r.nfcav, r.facav, r.ierro);
      if (*r.ierro < 1 && score < qmami) {
        qmami = score;
        *r.ipins = p;
      }
    }
    *r.qmaxi = qmami;
    if (*r.ipins == 0) {
      *r.ierro = 100;
      return;
    }
    *r.nesup = nesbk;
    *r.ierro = 0;
    if (*r.qmatar <= qmami) return;

    grow(*r.ipins);
    if (*r.ierro < 1) {
      int iwarn = 0;
      dd::extend_kept_point_cavity(opts, mesh, bnd, metric, meas, stamps, *r.ipins, r.icrit,
                                   *r.hloc2,
                                   {.mesup = *r.mesup,
                                    .nesup = r.nesup,
                                    .elsup = r.elsup,
                                    .mfsup = *r.mfsup,
                                    .nfsup = r.nfsup,
                                    .fasup = r.fasup},
                                   &iwarn, r.ierro);
    }
    if (*r.ierro < 1) reduce(*r.ipins);
    if (*r.ierro >= 1) {
      // The winner was grown and reduced a moment ago; without its cavity the caller is left
      // with lists it cannot use, and the run cannot go on.
      dravik::detail::print_line("THIS SHOULD NEVER HAPPEN (bstinsvolinccav)");
      std::fflush(stdout);
      dravik::raise_exit(DRAVIK_EXIT_ERROR);
    }
  });
}

extern "C" {

void bstinsvolcav(const int*, const int*, const int* npoin, const int*, const int*,
                  const double* coord, const double* met, const int* intmat, const int*,
                  const int* bface, const int*, const int*, int* ipins, double* qmaxi, int*, int*,
                  int*, int*, const int*, const int*, const int* nfsup, const int* fasup,
                  const int* npsup, int* posup, const int* nfcav, const int* facav, int* ierro) {
  *ipins = 0;
  *qmaxi = 1e30;
  if (*npsup <= 0) return void(*ierro = 1);
  *ierro = 0;
  for (int h = 0; h < *npsup; ++h) {
    const int p = posup[h];
    if (p <= 0) continue;
    double v = 0.0;
    bool alive = true;
    int tet[4];
    for (int k = 0; k < *nfsup && alive; ++k) {
      hull_tet(bface, fasup[k], p, tet);
      if (holds(tet, p)) continue;
      const CandidateScore s = score_candidate(tet, *npoin, coord, met);
      if (!s.ok) {
        posup[h] = -p;  // rejected for good: it cannot see a boundary face of the hull
        alive = false;
      } else {
        v = std::max(v, s.quality);
      }
    }
    for (int k = 0; k < *nfcav && alive; ++k) {
      hull_tet(intmat, facav[2 * k], facav[2 * k + 1], p, tet);
      if (holds(tet, p)) continue;
      const CandidateScore s = score_candidate(tet, *npoin, coord, met);
      if (!s.ok)
        alive = false;
      else
        v = std::max(v, s.quality);
    }
    if (!alive) continue;
    if (*ipins == 0 || v < *qmaxi) {
      *ipins = p;
      *qmaxi = v;
    }
  }
  if (*ipins == 0) *ierro = 1;
}

void quavolcav(const int*, const int*, const int* npoin, const int*, const int*,
               const double* coord, const double* met, const int* intmat, const int* bface,
               double* qmax0, const int*, const int*, const int* nfsup, const int* fasup,
               const int* ipoin, const int* nfcav, const int* facav, int* ierro) {
  *ierro = 0;
  const int p = *ipoin;
  if (p <= 0) return;
  *qmax0 = 0.0;
  int tet[4];
  for (int k = 0; k < *nfsup; ++k) {
    hull_tet(bface, fasup[k], p, tet);
    if (holds(tet, p)) continue;
    const CandidateScore s = score_candidate(tet, *npoin, coord, met);
    *qmax0 = std::max(*qmax0, s.quality);
    if (!s.ok) {
      *ierro = 2;
      dravik::detail::print_line("quav iroff, vele0", s.iroff, s.volume);
      return;
    }
  }
  for (int k = 0; k < *nfcav; ++k) {
    hull_tet(intmat, facav[2 * k], facav[2 * k + 1], p, tet);
    if (holds(tet, p)) continue;
    const CandidateScore s = score_candidate(tet, *npoin, coord, met);
    *qmax0 = std::max(*qmax0, s.quality);
    if (!s.ok) return;
  }
}

void bstinsvolinccav(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                     const int* nface, const double* coord, const double* met, const int* intmat,
                     const int* esuel, const int* lpoib, const int* niopt, int* iiopt,
                     double* diopt, const int* nsurf, const int* fxsurf, const int* bface,
                     const int* fsufa, const int* lfasu, const double* velem, const double* helem,
                     const double* qelem, const double* /*aface*/, const double* /*qface*/,
                     const int* colpoi, const int* coltet, const int* colfac, const int* /*nconi*/,
                     const int* /*nconr*/, const int* /*bconi*/, const double* /*bconr*/,
                     const int* /*nboun*/, const int* /*lpoin*/, int* ipins, double* qmaxi,
                     const double* qmatar, const double* hloc2, int* icrit, int* mark, int* pmark,
                     int* tmark, int* fmark, const int* mesup, int* nesup, int* elsup, int* ilsup,
                     const int* mfsup, int* nfsup, int* fasup, const int* mpsup, int* npsup,
                     int* psupo, const int* mfcav, int* nfcav, int* facav, int* ierro) {
  dravik::detail::best_reconnection({.ndimn = ndimn,
                                     .nnode = nnode,
                                     .npoin = npoin,
                                     .nelem = nelem,
                                     .nface = nface,
                                     .coord = coord,
                                     .met = met,
                                     .intmat = intmat,
                                     .esuel = esuel,
                                     .lpoib = lpoib,
                                     .niopt = niopt,
                                     .iiopt = iiopt,
                                     .diopt = diopt,
                                     .nsurf = nsurf,
                                     .fxsurf = fxsurf,
                                     .bface = bface,
                                     .fsufa = fsufa,
                                     .lfasu = lfasu,
                                     .velem = velem,
                                     .helem = helem,
                                     .qelem = qelem,
                                     .colpoi = colpoi,
                                     .coltet = coltet,
                                     .colfac = colfac,
                                     .ipins = ipins,
                                     .qmaxi = qmaxi,
                                     .qmatar = qmatar,
                                     .hloc2 = hloc2,
                                     .icrit = icrit,
                                     .mark = mark,
                                     .pmark = pmark,
                                     .tmark = tmark,
                                     .fmark = fmark,
                                     .mesup = mesup,
                                     .nesup = nesup,
                                     .elsup = elsup,
                                     .ilsup = ilsup,
                                     .mfsup = mfsup,
                                     .nfsup = nfsup,
                                     .fasup = fasup,
                                     .mpsup = mpsup,
                                     .npsup = npsup,
                                     .psupo = psupo,
                                     .mfcav = mfcav,
                                     .nfcav = nfcav,
                                     .facav = facav,
                                     .ierro = ierro});
}

}  // extern "C"
