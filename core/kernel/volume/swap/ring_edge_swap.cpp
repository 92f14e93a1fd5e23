#include "core/kernel/volume/swap/ring_edge_swap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/services/quality/volume.h"
#include "core/kernel/volume/swap/candidate_quality.h"
#include "core/kernel/volume/swap/edge_ring.h"
#include "core/kernel/volume/swap/swap_detail.h"

namespace dravik::swap {

namespace {

using detail::say;
using ffmt::E;
using ffmt::F;
using ffmt::I;

void trace(const std::string& line) { std::printf("%s\n", line.c_str()); }

void lost_face(int) {
  say(" error in isoswap3dge:").write();
  say(" kerro=1 after 4850 ==> restored and skipped").write();
}

// The mesh a ring swap reads and rewrites.
struct RingMesh {
  int ndimn, nnode, nungg, melem, npoin;
  int* nelem;
  int *intmat, *esuel, *leswp;
  const double *coord, *unggp;
  double *volel, *quael;
};

// What the swap is asked: its edge, criterion and mode.
struct RingAsk {
  int icrit, itest, ipoi1, ipoi2, open;
  double htar2;
};

// Volumes, qualities and rounding flags of every candidate under the criterion.
void score(const RingMesh& m, const RingAsk& a, const Candidates& c, double quamx,
           RingCandidates& w) {
  const int four = 4, idiag = 0, one = 1;
  std::fill(w.iroff, w.iroff + c.nelel, 0);
  if (a.icrit <= 0) {
    isoquavol(&m.ndimn, &four, &m.npoin, &c.nelel, &c.nenew, w.intmal, &idiag, m.coord, w.voell,
              w.iroff, &a.htar2);
  } else if (a.icrit <= 2) {
    qualtetswap(&m.ndimn, &four, &m.nungg, &m.npoin, &c.nelel, &one, &c.nelel, w.intmal, m.coord,
                m.unggp, w.voell, w.quell, w.helel, w.iroff, &one, &a.htar2);
  } else if (a.icrit <= 4) {
    const int imimx = a.icrit == 3 ? 1 : 2;
    std::fill(w.voell, w.voell + c.nelel, 0.0);
    isoqmmelel(&m.ndimn, &four, &m.nungg, &m.npoin, &c.nelel, &c.nenew, w.intmal, &idiag, m.coord,
               m.unggp, &quamx, &imimx, w.voell, w.quell);
  } else {
    (say(" error in isoswap3dge: icrit= ") << a.icrit).write();
    say(" undefined ==> stopped").write();
    std::fflush(stdout);
    raise_exit(DRAVIK_EXIT_USAGE);
  }
}

std::string head(const RingAsk& a) { return "  swap " + I(a.ipoi1, 10) + I(a.ipoi2, 10); }

// The triangulation to take, 0 for none.
int choose(const RingMesh& m, const RingAsk& a, Ring& r, const Candidates& c,
           const RingCandidates& w, double vols0, double quamx, int p1, int pn) {
  if (a.icrit < 0) {
    const int icmax = -a.icrit;
    if (icmax > c.ncomb) {
      (say("  ## ERROR: WRONG ICMAX IN SWAP ") << icmax).write();
      std::fflush(stdout);
      raise_exit(DRAVIK_EXIT_ERROR);
    }
    // A forced triangulation is still refused when it would invert a tetrahedron.
    for (int k = (icmax - 1) * c.nenew; k < icmax * c.nenew; ++k)
      if (w.voell[k] <= 0 || w.iroff[k] > 0) return 0;
    return icmax;
  }
  const bool quality = a.icrit > 0;
  const int tri1[3] = {p1, pn, a.ipoi2}, tri2[3] = {p1, a.ipoi1, pn};
  double bestv = 0.0, bestq = quamx;
  int icmax = 0;
  for (int icomb = 1; icomb <= c.ncomb; ++icomb) {
    const int k0 = (icomb - 1) * c.nenew;
    double volm1 = 0, qumx1 = 0, vols1 = 0;
    bool ok = true;
    for (int k = k0; k < k0 + c.nenew && ok; ++k) {
      std::string line = head(a) + " ielel " + I(k - k0 + 1, 4) + " comb # " + I(icomb, 4) +
                         " vol " + E(w.voell[k], 10, 3);
      if (quality) line += " qua " + F(w.quell[k], 8, 3);
      trace(line + " iroff " + I(w.iroff[k], 3));
      const bool flagged = a.icrit <= 2 && w.iroff[k] > 0;
      if (w.voell[k] <= 0 || flagged) ok = false;
      volm1 = k == k0 ? w.voell[k] : std::min(volm1, w.voell[k]);
      vols1 += w.voell[k];
      if (quality) {
        qumx1 = k == k0 ? w.quell[k] : std::max(qumx1, w.quell[k]);
        if (qumx1 > bestq) ok = false;
      }
    }
    if (!ok) continue;
    std::string line =
        head(a) + "            comb # " + I(icomb, 4) + " vol min     " + E(volm1, 10, 3);
    if (quality) line += " qmax " + F(qumx1, 8, 3);
    trace(line);
    if (a.open != 0 &&
        !closing_faces_once(
            " original: ielem,volel,quael= ", " new     : ielem,volel,quael= ", tri1, tri2, k0 + 1,
            c.nenew, w.intmal, vols0, vols1, r, m.volel, m.quael, w.voell, w.quell))
      continue;
    if (a.icrit >= 2) {
      if (qumx1 < bestq) {
        bestq = qumx1;
        icmax = icomb;
        trace(head(a) + " opt conf.         " + I(icmax, 4) + " qmax     " + F(qumx1, 8, 3));
      }
    } else if (volm1 >= bestv) {
      bestv = volm1;
      icmax = icomb;
      trace(head(a) + " opt conf.         " + I(icmax, 4) + " vol min max " + E(bestv, 10, 3));
    }
  }
  return icmax;
}

struct RingOut {
  int *icmax, *lpoil;
  int mpoil;
};

// Returns 1 when the ring was (or, in test mode, would be) replaced.
int swap_ring(const RingMesh& m, const RingAsk& a, Ring& r, const RingOut& out, int mside,
              int mface, int* imem) {
  *imem = 0;
  *out.icmax = 0;
  const int s = a.open != 0 ? r.nerng - 2 : r.nerng - 3;
  if (s < 0 || s > 4) return 0;
  double vols0 = 0, volm0 = 0, quamx = 0;
  for (int i = 0; i < r.nerng; ++i) {
    const int e = r.lerng[i];
    vols0 += m.volel[e - 1];
    volm0 = i == 0 ? m.volel[e - 1] : std::min(volm0, m.volel[e - 1]);
    if (a.icrit > 0) quamx = i == 0 ? m.quael[e - 1] : std::max(quamx, m.quael[e - 1]);
  }
  trace(" ");
  {
    // No string may be alive when a fatal exit jumps past this frame.
    std::string line = head(a) + " vol min ini " + E(volm0, 10, 3);
    if (a.icrit > 0) line += " quality max " + F(quamx, 8, 3);
    trace(line);
  }
  int p1 = 0, pn = 0;
  if (a.open != 0) {
    if (r.nside + 1 > mside || r.nface + 2 > mface) return 0;
    p1 = r.bside(1, 1);
    pn = r.bside(2, r.nside);
    close_ring(r);
  }
  if (r.nside > out.mpoil) return 0;
  for (int k = 1; k <= r.nside; ++k) out.lpoil[k - 1] = r.bside(1, k);
  WorkLease<CandidateWork> lease(1);
  RingCandidates& w = *lease.data();
  const Candidates c = ring_candidates(r, a.ipoi1, a.ipoi2, w.intmal);
  if (*m.nelem + c.nelel > m.melem) {
    *imem = 1;
    return 0;
  }
  score(m, a, c, quamx, w);
  const int icmax = choose(m, a, r, c, w, vols0, quamx, p1, pn);
  *out.icmax = icmax;
  if (icmax == 0) return 0;
  if (a.itest == 1) return 1;
  const int nele0 = *m.nelem;
  if (!apply_ring(r, c, icmax, w.intmal, m.nnode, m.npoin, *m.nelem, table(m.intmat, m.nnode),
                  table(m.esuel, m.nnode), m.leswp, lost_face, 0))
    return 0;
  for (int k = 1; k <= c.nenew; ++k) {
    const int kk = (icmax - 1) * c.nenew + k - 1, e = nele0 + k;
    m.leswp[e - 1] = 1;
    m.volel[e - 1] = w.voell[kk];
    if (a.icrit > 0) m.quael[e - 1] = w.quell[kk];
  }
  return 1;
}

}  // namespace

}  // namespace dravik::swap

using dravik::swap::Ring;
using dravik::swap::RingArrays;
using dravik::swap::RingAsk;
using dravik::swap::RingMesh;
using dravik::swap::RingOut;

extern "C" {

void tryswpedge(const int* ndimn, const int* nnode, const int* nungg, const int* icrit,
                const double* htar2, const int* melem, int* nelem, const int* npoin,
                const int* ipoi1, const int* ipoi2, const int* iopen, int* intmat, int* esuel,
                int* leswp, const double* coord, const double* unggp, double* volel, double* quael,
                const int*, const int* mside, const int* mface, int* nerng, int* nside, int* nface,
                int* lerng, int* bside, int* bface, int* icmax, const int* mpoil, int* lpoil,
                const int* itest, int* iswap, int* imem) {
  const RingMesh m{*ndimn, *nnode, *nungg, *melem, *npoin, nelem, intmat,
                   esuel,  leswp,  coord,  unggp,  volel,  quael};
  const RingAsk a{*icrit, *itest, *ipoi1, *ipoi2, *iopen, *htar2};
  Ring r{*nerng, *nside, *nface, lerng, dravik::table<2>(bside), dravik::table<5>(bface)};
  *iswap = dravik::swap::swap_ring(m, a, r, RingOut{icmax, lpoil, *mpoil}, *mside, *mface, imem);
  *nside = r.nside;
  *nface = r.nface;
}

void swpedge(const int* ndimn, const int* nnode, const int* nungg, const int* melem, int* nelem,
             const int* npoin, const int* ielem, const int* kedel, const int* itest,
             const int* isswp, const int* icrit, const double* htar2, int* intmat, int* esuel,
             int* leswp, const double* coord, const double* unggp, double* volel, double* quael,
             int* iswap, int* nerng, int* iopen, int* icmax, int* nside, const int* mpoil,
             int* lpoil, int* imem) {
  *icmax = 0;
  *iswap = 0;
  *imem = 0;
  RingArrays ring;
  // The ring routine refuses a ring holding a frozen tetrahedron (leswp < 0).
  const int ierro = ring.build(nnode, nelem, npoin, ielem, *kedel, intmat, esuel, leswp);
  *nerng = ring.nerng;
  *iopen = ring.iopen;
  *nside = ring.nside;
  if (ierro != 0 || ring.nerng > 7) return;
  if (*isswp == 0 && ring.iopen == 1) return;
  const RingMesh m{*ndimn, *nnode, *nungg, *melem, *npoin, nelem, intmat,
                   esuel,  leswp,  coord,  unggp,  volel,  quael};
  const RingAsk a{*icrit, *itest, ring.ipoi1, ring.ipoi2, ring.iopen, *htar2};
  Ring r = ring.view();
  const int done = dravik::swap::swap_ring(m, a, r, RingOut{icmax, lpoil, *mpoil},
                                           RingArrays::kTets, RingArrays::kFaces, imem);
  *nside = r.nside;
  if (done == 1) *iswap = *kedel;
}

}  // extern "C"
