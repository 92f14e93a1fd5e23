#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/services/meshdb/hole_filling.h"
#include "core/kernel/services/meshdb/list_filters.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/cavity/insmetgen.h"
#include "core/kernel/volume/point_removal/point_removal.h"
#include "core/kernel/volume/volume_cavities/volume_cavities.h"

namespace {

using dravik::detail::print_line;

// Neighbour vertices of one ball, hull vertices and interior hull faces of one ball, and the
// operator's statistics slots.
constexpr int kNeighbours = 64000, kHullPoints = 64000, kHullFaces = 1000, kStats = 10;
// Rejection tallies the pass keeps: the failed choice of a vertex, and every refused operator.
constexpr int kTallyNoVertex = 900, kTallyRefused = 1013;
// Metric length under which a neighbour is a re-connection candidate (chklen >= 2).
constexpr double kCloseLength = 0.7;

}  // namespace

extern "C" {

void remvolpoinq(const int* chklen, int64_t* izor, const int* niopt, int* iiopt, double* diopt,
                 const int*, const double*, const int* ndimn, const int* nnode, const int* nconi,
                 const int* nconr, const int* mpoin, const int* melem, const int* mface,
                 const int* mboun, const int* npoin, int* nelem, int* nface, const int* nboun,
                 const double* coord, int* intmat_, int* esuel, int* bface, int* lfasu, int* fsufa,
                 const int* bconi, const double* bconr, const int* lpoib, int* base, int* lpoin,
                 int* pmark, int* tmark, int* fmark, int* mark, const double* met, double* velem,
                 double* qelem, double* helem, double* aface, double* qface, const int* nsurf,
                 const int* fxsurf, const int* ndomn, const int* tagdom, const int*,
                 const double* htar2, const int* nprem, int* lprem, const int*, const int* colpoi,
                 int* coltet, int* nefro, int* lefro, int* nfree, int* lfree, int* nrem, int* nop,
                 int* nrej, const int*, int* mrger, const int*, int* memspa, int* icomp,
                 int* imem) {
  // The work lists are owned here: an exit raised below (the operator's own, or a hull that
  // cannot be listed) releases them on its way to the host.
  dravik::run_entry([&] {
    const auto intmat = dravik::table<4>(intmat_);
    const auto xyz = dravik::table<3>(coord);
    const auto metric = dravik::table<6>(met);
    const int mesup = *melem, mfsup = *mface, mhash = kNeighbours, mpsup = kHullPoints;
    const int mfcav = kHullFaces, nstat = kStats, idist = 1, ngefa = 0, nogerm = 0;
    const int nocolour = 0;  // the operator reads no face colour
    std::vector<int> fasup(std::max(mfsup, 1)), elsup(std::max(mesup, 1)),
        ilsup(std::max(mesup, 1));
    std::vector<int> hash(kNeighbours), hashfr(kNeighbours), hashel(kNeighbours);
    std::vector<int> posup(kHullPoints), facav(2 * kHullFaces), istat(kStats);
    std::vector<double> rstat(kStats);
    const int threshold = std::max(6000000, 4 * *nprem);
    *nefro = 0;
    *icomp = 0;

    auto tally = [&](int code) {
      if (code >= 1 && code <= kTallyRefused) ++mrger[code - 1];
    };
    // A domain outside 1..ndomn is no domain the pass may work in.
    auto blended = [&](int t) {
      const int c = coltet[t - 1];
      return c >= 1 && c <= *ndomn && tagdom[c - 1] == 1;
    };

    for (int start = 1;;) {
      int stop = 0;
      for (int i = start; i <= *nprem && stop == 0; ++i) {
        int p = lprem[i - 1];
        if (p <= 0 || lpoib[p - 1] != 0) continue;
        int g = base[p - 1];
        if (g <= 0) continue;
        const int* gv = intmat.col(g);
        if (gv[0] <= 0 || (gv[0] != p && gv[1] != p && gv[2] != p && gv[3] != p)) {
          base[p - 1] = 0;
          continue;
        }
        int nesup = 0, degre = 0, degfr = 0, nhash = 0, ifull = 0, ierro = 0;
        edge3incomplete(nnode, npoin, nelem, intmat_, esuel, pmark, tmark, mark, &p, &g, &mesup,
                        &nesup, elsup.data(), ilsup.data(), &degre, &degfr, &mhash, &nhash,
                        hash.data(), hashfr.data(), hashel.data(), &ifull, &ierro);
        if (ierro != 0) {
          print_line("  ## ERROR: REMVOLEDGE: EDGE3/BALL3 FAILS ");
          print_line("  POINT ", p, "ELEM ", g);
          continue;
        }
        int ncand = nhash;
        if (*chklen >= 2) {
          ncand = 0;
          for (int h = 0; h < nhash; ++h) {
            const int q = hash[h];
            if (getlenedg3(xyz.col(p), metric.col(p), xyz.col(q), metric.col(q), &idist) <
                kCloseLength)
              ++ncand;
          }
        }
        if (ncand == 0) {
          lprem[i - 1] = -p;  // never tried again
          continue;
        }
        if (!std::all_of(elsup.begin(), elsup.begin() + nesup, blended)) continue;
        if (*htar2 > 0.0) {
          double h = *htar2;
          for (int k = 0; k < nesup; ++k) h = std::min(h, helem[elsup[k] - 1]);
          inssethtar2(niopt, iiopt, diopt, &h);
        }

        int nfsup = 0, npsup = 0, nfcav = 0;
        bryvolcav(nnode, npoin, nelem, nface, intmat_, esuel, bface, fsufa, lfasu, mark, pmark,
                  tmark, fmark, &nesup, elsup.data(), &mfsup, &nfsup, fasup.data(), &mpsup, &npsup,
                  posup.data(), &mfcav, &nfcav, facav.data(), &ierro);
        if (ierro != 0 || nfcav + nfsup != nesup) {
          // Every tetrahedron of the ball of an interior point has one face opposite the point
          // on the hull: a hull that cannot be listed, or does not match, is a broken database
          // or a list too small for it, and the pass cannot go on.
          print_line("bryvolcav error", ierro);
          if (ierro != 0) {
            print_line("  RE-COMPILATION NEEDED ");
            dravik::raise_exit(DRAVIK_EXIT_BUFFER);
          }
          dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
        }
        int ipins = 0;
        double qmaxi = 0.0;
        bstinsvolcav(ndimn, nnode, npoin, nelem, nface, coord, met, intmat_, esuel, bface, fsufa,
                     lfasu, &ipins, &qmaxi, mark, pmark, tmark, fmark, &nesup, elsup.data(), &nfsup,
                     fasup.data(), &npsup, posup.data(), &nfcav, facav.data(), &ierro);
        if (ierro != 0 || ipins == 0) {
          print_line("bstinsvolcav error", ierro, nesup, nfcav, qmaxi);
          tally(kTallyNoVertex);
          continue;
        }

        const int nele0 = *nelem;
        (void)mpoin, (void)mboun;  // the operator needs no room for points
        dravik::detail::insert_point(
            dravik::detail::cavity_mesh(
                izor, niopt, iiopt, diopt, ndimn, nnode, nconi, nconr, melem, mface, npoin, nboun,
                nelem, nface, coord, intmat_, esuel, bface, fsufa, lfasu, lpoib, bconi, bconr, met,
                velem, helem, qelem, aface, qface, pmark, fmark, tmark, mark, coltet,
                {.ipoi1 = ipins,
                 .ngefa = ngefa,
                 .gefac = &nogerm,
                 .nsurf = nsurf,
                 .blref = fxsurf,
                 .colpoi = colpoi,
                 .colfac = &nocolour}),
            {.mfsup = mfsup,
             .nfsup = &nfsup,
             .fasup = fasup.data(),
             .mesup = mesup,
             .nesup = &nesup,
             .elsup = elsup.data(),
             .imem = imem,
             .nstat = nstat,
             .istat = istat.data(),
             .rstat = rstat.data(),
             .ierro = &ierro});
        if (*imem == 1) {
          if (*nfree < istat[4] || *nfree < 1) {
            print_line("   ");
            print_line("  ## ERROR: ADAPVOLGLO: REMVOLEDGE: NO MORE/ENOUGH SPACE AVAILABLE ");
            dravik::detail::note_short_of_room();
            print_line("   ");
            return;
          }
          *icomp = 1;
          stop = i;
          continue;
        }
        if (ierro != 0) {
          print_line(" rej insmetgen nesup ", nesup, ierro);
          tally(ierro);
          tally(kTallyRefused);
          ++*nrej;
          continue;
        }
        ++*nop;
        lpoin[ipins - 1] = ipins;
        *nrem += istat[0] + istat[1];
        if (*melem < *nelem + *nefro - nele0) cmparray(nnode, nelem, nefro, intmat_, lefro);
        for (int t = nele0 + 1; t <= *nelem; ++t) {
          for (int s = 1; s <= 4; ++s) base[intmat(s, t) - 1] = t;
          lefro[(*nefro)++] = t;
        }
        // The operator may have grown the ball: every slot it emptied is free.
        for (int k = 0; k < nesup; ++k)
          if (intmat(1, elsup[k]) <= 0) lfree[(*nfree)++] = elsup[k];
        base[p - 1] = 0;
        if (*nfree > threshold) {
          *icomp = 1;
          stop = i;
        }
      }
      if (*icomp != 1) return;
      int nele00 = 0, nefr1 = 0, icon = 0, lefr1 = 0, conel = 0;
      const int nele0 = *nelem;
      cmprestetfast(izor, ndimn, nnode, npoin, &nele00, &nele0, nelem, nface, coord, intmat_, esuel,
                    bface, fsufa, lfasu, mark, tmark, coltet, base, velem, qelem, helem, nefro,
                    lefro, &nefr1, &lefr1, &icon, &conel, nfree, lfree, memspa);
      *icomp = 0;
      start = stop;
    }
  });
}

}  // extern "C"
