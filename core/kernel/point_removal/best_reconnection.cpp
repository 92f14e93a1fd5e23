#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/cavity/cavity_growth.h"
#include "core/kernel/cavity/cavity_options.h"
#include "core/kernel/common/numbering.h"
#include "core/kernel/point_removal/point_removal.h"
#include "core/kernel/quality/tet_quality.h"
#include "core/kernel/topology/walk.h"
#include "core/kernel/volume_cavities/volume_cavities.h"
#include "core/kernel/volume_services/cavity_forms.h"
#include "core/kernel/volume_services/volume_cavity.h"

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
  // The copies below are owned here; the exits raised inside release them on the way out.
  dravik::run_entry([&] {
    const int one = 1;
    *ierro = 0;
    *ipins = 0;
    double qmami = 1e30;
    inssetivolonly(niopt, iiopt, diopt, &one);
    const auto neighbours = dravik::table<4>(esuel);
    const int nesbk = *nesup;
    *nfsup = 0;
    for (int k = 0; k < nesbk && *nfsup < *mfsup; ++k) {
      const int n = neighbours(ilsup[k], elsup[k]);
      if (n < 0) fasup[(*nfsup)++] = -n;
    }
    // The candidates, the ball and its boundary faces are kept aside: each trial rewrites
    // psupo and the face list, and may reorder the list it grows from.
    const std::vector<int> cand(psupo, psupo + std::max(*npsup, 0));
    const std::vector<int> ball(elsup, elsup + std::max(nesbk, 0));
    const std::vector<int> faces(fasup, fasup + *nfsup);
    auto grow = [&](int p) {
      std::copy(ball.begin(), ball.end(), elsup);
      *nesup = nesbk;
      std::copy(faces.begin(), faces.end(), fasup);
      *nfsup = static_cast<int>(faces.size());
      *ierro = 0;
      inccavvol(niopt, iiopt, diopt, ndimn, nnode, npoin, &p, &lpoib[p - 1], coord, nsurf, fxsurf,
                nface, nelem, bface, fsufa, lfasu, intmat, esuel, mark, fmark, tmark, colpoi,
                coltet, colfac, mfsup, nfsup, fasup, mesup, nesup, elsup, ierro);
    };
    auto reduce = [&](int p) {
      kr_vredcav(niopt, iiopt, diopt, ndimn, nnode, npoin, nface, nelem, coord, met, lpoib, colpoi,
                 intmat, esuel, bface, fsufa, lfasu, velem, qelem, helem, mark, pmark, fmark, tmark,
                 &p, hloc2, mfsup, nfsup, fasup, mesup, &nesbk, nesup, elsup, ilsup, ierro);
    };
    for (const int p : cand) {
      if (p < 1) continue;
      grow(p);
      if (*ierro < 1) reduce(p);
      if (*ierro < 1)
        bryvolcav(nnode, npoin, nelem, nface, intmat, esuel, bface, fsufa, lfasu, mark, pmark,
                  tmark, fmark, nesup, elsup, mfsup, nfsup, fasup, mpsup, npsup, psupo, mfcav,
                  nfcav, facav, ierro);
      double score = 1e30;
      if (*ierro < 1)
        quavolcav(ndimn, nnode, npoin, nelem, nface, coord, met, intmat, bface, &score, nesup,
                  elsup, nfsup, fasup, &p, nfcav, facav, ierro);
      if (*ierro < 1 && score < qmami) {
        qmami = score;
        *ipins = p;
      }
    }
    *qmaxi = qmami;
    if (*ipins == 0) {
      *ierro = 100;
      return;
    }
    *nesup = nesbk;
    *ierro = 0;
    if (*qmatar <= qmami) return;

    grow(*ipins);
    if (*ierro < 1) {
      int iwarn = 0;
      dravik::detail::extend_kept_point_cavity(
          {.niopt = niopt, .iiopt = iiopt, .diopt = diopt},
          dravik::detail::tet_mesh_of(ndimn, nnode, npoin, nelem, nface, coord, intmat, esuel),
          {.bface = bface, .lfasu = lfasu, .fsufa = fsufa, .lpoib = lpoib}, {.met = met},
          {.velem = velem, .qelem = qelem, .helem = helem, .colpoi = colpoi, .coltet = coltet},
          {.pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark}, *ipins, icrit, *hloc2,
          {.mesup = *mesup,
           .nesup = nesup,
           .elsup = elsup,
           .mfsup = *mfsup,
           .nfsup = nfsup,
           .fasup = fasup},
          &iwarn, ierro);
    }
    if (*ierro < 1) reduce(*ipins);
    if (*ierro >= 1) {
      // The winner was grown and reduced a moment ago; without its cavity the caller is left
      // with lists it cannot use, and the run cannot go on.
      dravik::detail::print_line("THIS SHOULD NEVER HAPPEN (bstinsvolinccav)");
      std::fflush(stdout);
      dravik::raise_exit(DRAVIK_EXIT_ERROR);
    }
  });
}

}  // extern "C"
