#include "core/kernel/layers/layer_columns/layer_edge_swap.h"

#include <algorithm>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/layers/forced_layer/layer_band.h"
#include "core/kernel/services/local/checkers.h"
#include "core/kernel/volume/swap/candidate_quality.h"
#include "core/kernel/volume/swap/swap_detail.h"

namespace {

using dravik::detail::say;
using namespace dravik::swap;

// What the band test reads besides the tetrahedron.
struct BandArgs {
  const int *ndimn, *nnode, *npoin, *nelem, *nface;
  const double* coord;
  const int *bface, *fsufa;
  int *fmark, *mark;
  const int *basefr, *colpoi, *ledg2, *ilay1, *ilay2;
};

// The tetrahedra a band swap rewrites, with their room, flags, volumes, qualities and colours.
struct BandTets {
  int melem;
  int *nelem, *intmat, *esuel, *leswp;
  double *volel, *quael;
  int* coltet;
};

// The ring around the edge (ipoi1, ipoi2), open or not: its tetrahedra, sides and faces, with
// the room for the sides and faces a closing adds.
struct EdgeRing {
  int ipoi1, ipoi2, iopen, mside, mface;
  int *nerng, *nside, *nface, *lerng, *bside, *bface;
};

// The records of a band swap, from the arguments of its exported routines.
BandArgs band_of(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                 const int* nface0, const double* coord, const int* bface0, const int* fsufa,
                 int* fmark, int* mark, const int* basefr, const int* colpoi, const int* ledg2,
                 const int* ilay1, const int* ilay2) {
  return {.ndimn = ndimn,
          .nnode = nnode,
          .npoin = npoin,
          .nelem = nelem,
          .nface = nface0,
          .coord = coord,
          .bface = bface0,
          .fsufa = fsufa,
          .fmark = fmark,
          .mark = mark,
          .basefr = basefr,
          .colpoi = colpoi,
          .ledg2 = ledg2,
          .ilay1 = ilay1,
          .ilay2 = ilay2};
}
BandTets band_tets_of(const int* melem, int* nelem, int* intmat, int* esuel, int* leswp,
                      double* volel, double* quael, int* coltet) {
  return {.melem = *melem,
          .nelem = nelem,
          .intmat = intmat,
          .esuel = esuel,
          .leswp = leswp,
          .volel = volel,
          .quael = quael,
          .coltet = coltet};
}

// 1 when the tetrahedron v(4) is one of the band's prism tetrahedra. One without a vertex of
// the base layer cannot be (the band test takes that case for a broken layer and ends the run).
double band_value(const BandArgs& b, const int* v) {
  bool based = false;
  for (int k = 0; k < 4; ++k) {
    if (v[k] <= 0 || b.colpoi[v[k] - 1] == 0) return 0.0;
    based |= b.colpoi[v[k] - 1] == *b.ilay1;
  }
  if (!based) return 0.0;
  int ans = 0;
  isinbl(b.ndimn, b.nnode, b.npoin, b.nelem, b.nface, b.coord, v, b.bface, b.fsufa, b.fmark, b.mark,
         b.basefr, b.colpoi, b.ledg2, b.ilay1, b.ilay2, &ans);
  return ans == 1 ? 1.0 : 0.0;
}

void print_configurations(const Candidates& c, const int* intmal) {
  {
    auto line = say(" lpoin ");
    for (int k = 1; k <= c.ntria + 2; ++k) line << c.lpoil[k];
    line.write();
  }
  for (int icomb = 1; icomb <= c.ncomb; ++icomb)
    for (int t = 1; t <= c.ntria; ++t) {
      // Candidate 2t-1 is (P1, P3, P2, ipoi1).
      const int* v = intmal + 4 * ((icomb - 1) * c.nenew + 2 * t - 2);
      (say(" tri : ") << v[0] << v[2] << v[1]).write();
    }
}

}  // namespace

extern "C" {

void isoquavolbl(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
                 const int* ngrou, const int* intmat, const int* idiag, const double* coord,
                 double* voell, int* elrof) {
  const double no_height = -1.0;
  isoquavol(ndimn, nnode, npoin, nelem, ngrou, intmat, idiag, coord, voell, elrof, &no_height);
}

}  // extern "C"

namespace {

// aisoswap3dgebl over its records: the band, the tetrahedra it rewrites and the ring of the
// edge.
void swap_band_ring(const BandArgs& band, const BandTets& t, int icrit, int istra,
                    const EdgeRing& ring, int itest, int* iswap, int* imem) {
  *iswap = 0;
  *imem = 0;
  if (icrit != 0 && icrit != -1) {
    (say(" error in isoswap3dgeBL: icrit= ") << icrit).write();
    say(" undefined ==> stopped").write();
    std::fflush(stdout);
    dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }
  // The candidates are leased: an exit raised in here releases them on its way out.
  dravik::run_entry([&] {
    const bool open = ring.iopen != 0, trace = icrit == -1;
    const int n = *ring.nerng;
    if (open ? (n < 2 || n > 6) : (n < 3 || n > 7)) return;
    if (open && (*ring.nside + 1 > ring.mside || *ring.nface + 2 > ring.mface)) return;
    const auto im = dravik::table(t.intmat, *band.nnode);
    Ring r{*ring.nerng,
           *ring.nside,
           *ring.nface,
           ring.lerng,
           dravik::table<2>(ring.bside),
           dravik::table<5>(ring.bface)};

    // The ring in the terms its configurations are judged in: tetrahedra in the band (none in
    // the trace), smallest volume.
    double vols0 = 0.0, volm0 = 1e300, quamx = 0.0;
    for (int i = 0; i < n; ++i) {
      const int e = ring.lerng[i];
      vols0 += t.volel[e - 1];
      volm0 = std::min(volm0, t.volel[e - 1]);
      if (!trace) quamx += band_value(band, &im(1, e));
    }
    if (trace) (say(" size ring ok, icrit ") << icrit).write();

    const int nside0 = r.nside;
    const int tri1[3] = {r.bside(1, 1), r.bside(2, nside0), ring.ipoi2};
    const int tri2[3] = {r.bside(2, nside0), r.bside(1, 1), ring.ipoi1};
    dravik::WorkLease<CandidateWork> lease(1);
    RingCandidates& w = *lease.data();
    if (trace && n != 2) {
      Ring shown = r;
      if (open) close_ring(shown);
      const Candidates c = ring_candidates(shown, ring.ipoi1, ring.ipoi2, w.intmal);
      print_configurations(c, w.intmal);
      return;
    }
    if (open) {
      close_ring(r);
      *ring.nside = r.nside;
      *ring.nface = r.nface;
    }
    const Candidates c = ring_candidates(r, ring.ipoi1, ring.ipoi2, w.intmal);
    if (*t.nelem + c.nelel > t.melem) {
      *imem = 1;
      return;
    }
    if (c.nelel > kMelel) {
      say(" error in isoswap3dgeBL:").write();
      (say(" please increase melel, needed: ") << c.nelel).write();
      (say(" nerng,nside,nface= ") << *ring.nerng << *ring.nside << *ring.nface).write();
      (say(" ntria,ncomb,nelel= ") << c.ntria << c.ncomb << c.nelel).write();
      say(" ==> stopped").write();
      std::fflush(stdout);
      dravik::raise_exit(DRAVIK_EXIT_BUFFER);
    }
    const int idiag = 1;
    isoquavolbl(band.ndimn, band.nnode, band.npoin, &c.nelel, &c.nenew, w.intmal, &idiag,
                band.coord, w.voell, w.iroff);
    for (int k = 0; k < c.nelel; ++k) {
      w.quell[k] = trace ? 0.0 : band_value(band, w.intmal + 4 * k);
      if (trace) (say("ielem, quality ") << k + 1 << w.quell[k]).write();
    }
    if (trace) {
      (say("  Qual sum ini config ") << quamx).write();
      (say(" Vol Min ") << volm0).write();
    }

    int icmax = 0;
    for (int icomb = 1; icomb <= c.ncomb; ++icomb) {
      const int k0 = (icomb - 1) * c.nenew;
      bool ok = true;
      double qumx1 = 0.0, vols1 = 0.0, volm1 = 1e300;
      for (int k = k0; k < k0 + c.nenew; ++k) {
        if (w.voell[k] <= 0.0 || w.iroff[k] != 0) ok = false;
        qumx1 += w.quell[k];
        vols1 += w.voell[k];
        volm1 = std::min(volm1, w.voell[k]);
      }
      if (!ok) {
        if (trace)
          (say("                 comb # ") << icomb << " rejected for neg. volume ").write();
        continue;
      }
      if (trace)
        (say(" Total volume of comb # ")
         << icomb << " = " << vols1 << " Qsum " << qumx1 << " VolMin " << volm1)
            .write();
      if (open && !closing_faces_once(
                      " original: ielem,volel,quael= ", " new     : ielem,volel,quael= ", tri1,
                      tri2, k0 + 1, c.nenew, w.intmal, vols0, vols1, r, t.volel, t.quael, w.voell,
                      w.quell, "isoswap3dgeBL", true))
        continue;
      bool take;
      if (istra == -1) {
        take = volm1 > volm0 || icmax == 0;
      } else {
        take = qumx1 > quamx || (qumx1 >= quamx && volm1 > volm0);
        if (!take && istra == 1 && icmax == 0) take = qumx1 >= quamx;
      }
      if (!take) continue;
      icmax = icomb;
      quamx = qumx1;
      volm0 = volm1;
      if (trace) {
        (say("  Current optimal config ") << icmax).write();
        (say(" with Quality ") << quamx).write();
        (say(" with Min Vol ") << volm0).write();
      }
    }
    if (icmax == 0) return;
    *iswap = 1;
    if (itest == 1) return;

    const int nele0 = *t.nelem;
    if (!apply_ring(r, c, icmax, w.intmal, *band.nnode, *band.npoin, *t.nelem,
                    dravik::table(t.intmat, *band.nnode), dravik::table(t.esuel, *band.nnode),
                    t.leswp, nullptr, 0)) {
      *iswap = 0;
      return;
    }
    for (int k = 1; k <= c.nenew; ++k) {
      const int kk = (icmax - 1) * c.nenew + k - 1, e = nele0 + k;
      t.volel[e - 1] = w.voell[kk];
      t.quael[e - 1] = w.quell[kk];
      t.leswp[e - 1] = 1;
      t.coltet[e - 1] = 0;
    }
  });
}

}  // namespace

extern "C" {

void aisoswap3dgebl(const int* ndimn, const int* nnode, const int*, const int* icrit,
                    const int* istra, const int* melem, int* nelem, const int* npoin,
                    const int* nface0, const int* ipoi1, const int* ipoi2, const int* iopen,
                    int* intmat, int* esuel, int* leswp, const double* coord, const double*,
                    double* volel, double* quael, const int* colpoi, int* coltet, const int* ledg2,
                    const int* ilay1, const int* ilay2, const int* basefr, const int* bface0,
                    const int* fsufa, int* fmark, int* mark, const int*, const int* mside,
                    const int* mface, int* nerng, int* nside, int* nface, int* lerng, int* bside,
                    int* bface, const int* itest, int* iswap, int* imem) {
  swap_band_ring(band_of(ndimn, nnode, npoin, nelem, nface0, coord, bface0, fsufa, fmark, mark,
                         basefr, colpoi, ledg2, ilay1, ilay2),
                 band_tets_of(melem, nelem, intmat, esuel, leswp, volel, quael, coltet), *icrit,
                 *istra,
                 {.ipoi1 = *ipoi1,
                  .ipoi2 = *ipoi2,
                  .iopen = *iopen,
                  .mside = *mside,
                  .mface = *mface,
                  .nerng = nerng,
                  .nside = nside,
                  .nface = nface,
                  .lerng = lerng,
                  .bside = bside,
                  .bface = bface},
                 *itest, iswap, imem);
}

void aisoswap3defbl(const int* ndimn, const int* nnode, const int* /*nungg*/, const int* melem,
                    int* nelem, const int* npoin, const int* nface0, const int* ielem,
                    const int* kedel, const int* itest, const int* isswp, const int* icrit,
                    const int* istra, int* intmat, int* esuel, int* leswp, const double* coord,
                    const double* /*unggp*/, const int* colpoi, int* coltet, const int* ledg2,
                    const int* ilay1, const int* ilay2, const int* basefr, const int* bface0,
                    const int* fsufa, int* fmark, int* mark, double* volel, double* quael,
                    int* iswap, int* nerng, int* imem) {
  *iswap = 0;
  *imem = 0;
  const bool trace = *icrit == -1;
  const int e0 = *kedel == 0 ? 1 : *kedel, e1 = *kedel == 0 ? 6 : *kedel;
  if (trace)
    (say(" iedel ") << e0 << e1 << " surface swap " << *isswp << " icrit " << *icrit).write();
  const auto im = dravik::table(intmat, *nnode);
  RingArrays ring;
  // The band and the tetrahedra the ring swaps work on.
  const BandArgs band = band_of(ndimn, nnode, npoin, nelem, nface0, coord, bface0, fsufa, fmark,
                                mark, basefr, colpoi, ledg2, ilay1, ilay2);
  const BandTets tets = band_tets_of(melem, nelem, intmat, esuel, leswp, volel, quael, coltet);
  for (int iedel = e0; iedel <= e1; ++iedel) {
    const int ierro = ring.build(nnode, nelem, npoin, ielem, iedel, intmat, esuel, leswp);
    *nerng = ring.nerng;
    if (trace) {
      (say(" Ring formation ") << ierro << " 0=Ok, 1=fail").write();
      (say(" Nside ") << ring.nside).write();
      (say(" Nface ") << ring.nface).write();
      (say(" Nelem ") << ring.nerng).write();
      (say(" iopen ") << ring.iopen).write();
      if (ierro == 0 && ring.nerng != 2 && ring.nerng != 4) {
        (say(" tet in ring are ") << ring.nerng).write();
        for (int i = 0; i < ring.nerng && i < RingArrays::kTets; ++i) {
          const int e = ring.lerng[i];
          (say(" Tet = [") << im(1, e) << im(2, e) << im(3, e) << im(4, e) << "] Num = " << e)
              .write();
        }
      }
    }
    if (ring.nerng > 7 || ierro == 1) continue;
    if (*isswp == 0 && ring.iopen == 1) {
      if (trace) say(" Swap rejected => surface edges swap forbiden  !").write();
      continue;
    }
    int swapped = 0;
    const int mside = RingArrays::kTets, mface = RingArrays::kFaces;
    swap_band_ring(band, tets, *icrit, *istra,
                   {.ipoi1 = ring.ipoi1,
                    .ipoi2 = ring.ipoi2,
                    .iopen = ring.iopen,
                    .mside = mside,
                    .mface = mface,
                    .nerng = &ring.nerng,
                    .nside = &ring.nside,
                    .nface = &ring.nface,
                    .lerng = ring.lerng,
                    .bside = ring.bside,
                    .bface = ring.bface},
                   *itest, &swapped, imem);
    if (swapped == 1) {
      *iswap = iedel;
      return;
    }
    if (*imem == 1) return;
  }
}

void swapbl(const int* ndimn, const int* nnode, const int* melem, const int*, const int*,
            const int*, const int* ipoi1, const int* ipoi2, const int* ielem, const int* npoin,
            int* nelem, const int* nface, const double* coord, const double* met, int* intmat,
            int* esuel, int* bface, int* fsufa, const int* lfasu, int* tmark, int* fmark, int* mark,
            const int* colpoi, int* coltet, const int* ledg2, int* basefr, const int* ilay1,
            const int* ilay2, double* volel, double* quael, int* leswp, const int* icrit,
            const int* istra, int* imem, int* ierro) {
  *ierro = 0;
  *imem = 0;
  const auto im = dravik::table(intmat, *nnode);
  const auto ev = dravik::table(esuel, *nnode);
  auto bf = dravik::table(bface, *nnode);
  const int ie0 = *ielem;
  int iedge = 0;
  if (*ipoi1 > 0 && *ipoi2 > 0) {
    for (int i = 1; i <= 6 && iedge == 0; ++i) {
      const int a = im(dravik::kernel::lnoed_oriented[i - 1][0], ie0),
                b = im(dravik::kernel::lnoed_oriented[i - 1][1], ie0);
      if ((a == *ipoi1 && b == *ipoi2) || (a == *ipoi2 && b == *ipoi1)) iedge = i;
    }
    if (iedge == 0) {
      (say("  ## ERROR: SWAPBL: EDGE ") << *ipoi1 << *ipoi2 << " NOT FOUND IN TET " << ie0).write();
      (say("  TET = [") << im(1, ie0) << im(2, ie0) << im(3, ie0) << im(4, ie0) << "]").write();
      *ierro = 1;
      return;
    }
  }
  const int nele0 = *nelem, nungg = 6, itest = 0, isswp = 0;
  int iswap = 0, nerng = 0;
  aisoswap3defbl(ndimn, nnode, &nungg, melem, nelem, npoin, nface, ielem, &iedge, &itest, &isswp,
                 icrit, istra, intmat, esuel, leswp, coord, met, colpoi, coltet, ledg2, ilay1,
                 ilay2, basefr, bface, fsufa, fmark, mark, volel, quael, &iswap, &nerng, imem);
  for (int ie = nele0 + 1; ie <= *nelem; ++ie) {
    for (int j = 1; j <= 4; ++j) {
      if (ev(j, ie) >= 0) continue;
      const int f = -ev(j, ie);
      bf(4, f) = ie;
      for (int s = 1; s <= 3; ++s) basefr[bf(s, f) - 1] = f;
    }
    tmark[ie - 1] = 0;
    coltet[ie - 1] = 0;
    int e = ie;
    chkvoi("SWAPBL", ndimn, nnode, npoin, nelem, nface, coord, intmat, esuel, bface, fsufa, lfasu,
           &e, ierro, 6);
  }
  if (iswap == 0) *ierro = 1;
}

void swapfrbl(const int*, const int*, const int*, const int*, const int*, const int*, const int*,
              const int*, const int*, const int*, int*, const int*, const double*, const double*,
              int*, int*, int*, int*, const int*, int*, int*, int*, const int*, int*, const int*,
              int*, const int*, const int*, double*, double*, int*, const int*, const int*,
              int* imem, int* ierro) {
  *imem = 0;
  *ierro = 1;
}

}  // extern "C"
