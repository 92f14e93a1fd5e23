#include "core/kernel/volume/swap/aniso_swap.h"

#include <algorithm>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/volume/swap/candidate_quality.h"
#include "core/kernel/volume/swap/edge_ring.h"
#include "core/kernel/volume/swap/swap_detail.h"

namespace {

using dravik::DynTable;
using dravik::detail::say;
using namespace dravik::swap;

[[noreturn]] void undefined_icrit(const char* who, int icrit) {
  (say(" error in ") << who << ": icrit= " << icrit).write();
  say(" undefined ==> stopped").write();
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_USAGE);
}

// The metric kernel knows criterion 1 only.
[[noreturn]] void qualtet_undefined(int icrit) {
  (say("  ## ERROR: QUALTET: QUALITY CRITERIA UNDEFINED ") << icrit).write();
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_USAGE);
}

struct Field {
  int ndimn, npoin, nungg;
  const double* coord;
  const double* unggp;
};

// Scores n candidates (groups of ngrou) by criterion icrit (<= 0: volume), filling every
// entry's volume, flag, height and quality. `threshold` is the early rejection of the shape
// kernel.
void score(int icrit, const Field& f, int n, int ngrou, double threshold, double htar2,
           const CandidateView& w) {
  const auto crd = dravik::table(f.coord, f.ndimn);
  if (icrit == 1) {
    metric_quality(f.ndimn, f.nungg, f.npoin, n, w.intmal, f.coord, f.unggp, htar2, w.voell,
                   w.quell, w.helel, w.iroff);
    return;
  }
  if (icrit <= 0) {
    metric_quality(f.ndimn, f.nungg, f.npoin, n, w.intmal, f.coord, f.unggp, -1.0, w.scratch,
                   w.quell, w.helel, w.scratch_flags);
  } else {
    const int ndimn = f.ndimn, four = 4, idiag = 0, imimx = icrit == 3 ? 1 : 2;
    isoqmmelel(&ndimn, &four, &f.nungg, &f.npoin, &n, &ngrou, w.intmal, &idiag, f.coord, f.unggp,
               &threshold, &imimx, w.scratch, w.quell);
  }
  volume_flags(crd, w.intmal, 4, n, htar2, w.voell, w.iroff, w.helel);
}

void missing_face(int face) {
  // Only the second face of a side (opposite ipoi1) reports.
  if (face % 2 == 0) {
    say(" error in isoswap3dge:").write();
    say(" kerro=1 after 4850 ==> restored and skipped").write();
  }
}

// The running choice among the configurations of a ring.
struct Choice {
  int icmax = 0;
  double threshold, vmmax = 0.0, qbest = 0.0;
};

void ring_swap(const int* ndimn, const int* nnode, const int* nungg, const int* icrit,
               const double* htar2, const int* melem, int* nelem, const int* npoin,
               const int* ipoi1, const int* ipoi2, const int* iopen, int* intmat, int* esuel,
               int* leswp, const double* coord, const double* unggp, double* volel, double* quael,
               double* helem, const int* mside, const int* mface, int* nerng, int* nside,
               int* nface, int* lerng, int* bside, int* bface, const int* itest, int* iswap,
               double* qbest, int* imem) {
  *qbest = 0.0;
  *iswap = 0;
  *imem = 0;
  const bool open = *iopen != 0;
  const int n = *nerng;
  if (open ? (n < 2 || n > 6) : (n < 3 || n > 7)) return;
  if (open && (*nside + 1 > *mside || *nface + 2 > *mface)) return;
  const int crit = *icrit;
  Ring r{*nerng, *nside, *nface, lerng, dravik::table<2>(bside), dravik::table<5>(bface)};
  double vols0 = 0.0, volm0 = 1e300, quamx = 0.0;
  for (int i = 0; i < n; ++i) {
    const int e = lerng[i];
    vols0 += volel[e - 1];
    volm0 = std::min(volm0, volel[e - 1]);
    if (crit > 0) quamx = i == 0 ? quael[e - 1] : std::max(quamx, quael[e - 1]);
  }
  const int nside0 = r.nside;
  const int tri1[3] = {r.bside(1, 1), r.bside(2, nside0), *ipoi2};
  const int tri2[3] = {r.bside(2, nside0), r.bside(1, 1), *ipoi1};
  if (open) {
    close_ring(r);
    *nside = r.nside;
    *nface = r.nface;
  }
  dravik::WorkLease<CandidateWork> lease(1);
  RingCandidates& w = *lease.data();
  const Candidates c = ring_candidates(r, *ipoi1, *ipoi2, w.intmal);
  if (*nelem + c.nelel > *melem) {
    *imem = 1;
    return;
  }
  if (crit == 2) qualtet_undefined(crit);
  if (crit > 4) undefined_icrit("isoswap3dge", crit);
  const Field f{*ndimn, *npoin, *nungg, coord, unggp};
  // An open ring takes no quality threshold: its candidates are scored in full.
  score(crit, f, c.nelel, c.nenew, open ? 1e30 : quamx, *htar2, w.view());

  Choice ch;
  ch.threshold = quamx;
  if (crit < 0) {
    ch.icmax = -crit;
    if (ch.icmax > c.ncomb) {
      (say("  ## ERROR: WRONG ICMAX IN SWAP ") << ch.icmax).write();
      std::fflush(stdout);
      dravik::raise_exit(DRAVIK_EXIT_USAGE);
    }
    // Imposed or not, no configuration may invert a tetrahedron.
    for (int k = (ch.icmax - 1) * c.nenew; k < ch.icmax * c.nenew; ++k)
      if (w.voell[k] <= 0.0) return;
  }
  for (int icomb = 1; crit >= 0 && icomb <= c.ncomb; ++icomb) {
    const int k0 = (icomb - 1) * c.nenew;
    bool ok = true;
    double qumx1 = -1e300, vols1 = 0.0, volm1 = 1e300;
    for (int k = k0; k < k0 + c.nenew && ok; ++k) {
      if (w.voell[k] <= 0.0 || w.iroff[k] > 0) ok = false;
      if (crit > 0) {
        qumx1 = std::max(qumx1, w.quell[k]);
        if (!open && qumx1 > ch.threshold) ok = false;
      }
      vols1 += w.voell[k];
      volm1 = std::min(volm1, w.voell[k]);
    }
    if (!ok) continue;
    if (open) {
      if (!closing_faces_once(
              " original: ielem,volel,quael= ", " new     : ielem,volel,quael= ", tri1, tri2,
              k0 + 1, c.nenew, w.intmal, vols0, vols1, r, volel, quael, w.voell, w.quell))
        continue;
    }
    if (crit == 1) {
      if (qumx1 < ch.threshold) {
        ch.threshold = ch.qbest = qumx1;
        ch.icmax = icomb;
      }
    } else if (volm1 >= ch.vmmax) {
      ch.vmmax = volm1;
      ch.icmax = icomb;
    }
  }
  if (ch.icmax == 0) return;
  *qbest = ch.qbest;
  *iswap = 1;
  if (*itest == 1) return;

  const int nele0 = *nelem;
  if (!apply_ring(r, c, ch.icmax, w.intmal, *nnode, *npoin, *nelem, dravik::table(intmat, *nnode),
                  dravik::table(esuel, *nnode), leswp, missing_face)) {
    *iswap = 0;
    return;
  }
  for (int k = 1; k <= c.nenew; ++k) {
    const int kk = (ch.icmax - 1) * c.nenew + k - 1, e = nele0 + k;
    volel[e - 1] = w.voell[kk];
    helem[e - 1] = w.helel[kk];
    quael[e - 1] = w.quell[kk];
    leswp[e - 1] = 1;
  }
}

// The edge loop of both per-element drivers; `worst_only` keeps the test that ielem is the
// worst of its ring, `lefre` (when given) receives the slots a swap freed.
void try_edges(const int* ndimn, const int* nnode, const int* nungg, const int* melem, int* nelem,
               const int* npoin, const int* ielem, const int* kedel, const int* itest,
               const int* isswp, const int* icrit, const double* hloc2, int* intmat, int* esuel,
               int* leswp, const double* coord, const double* unggp, double* volel, double* quael,
               double* helem, int* iswap, double* qbest, int* nerng, int* imem, bool worst_only,
               int* nefre, int* lefre) {
  *iswap = 0;
  *imem = 0;
  const auto ev = dravik::table(esuel, *nnode);
  const int ie = *ielem;
  const int e0 = *kedel == 0 ? 1 : *kedel, e1 = *kedel == 0 ? 6 : *kedel;
  RingArrays ring;
  for (int iedel = e0; iedel <= e1; ++iedel) {
    const int* row = dravik::kernel::lnoed_oriented[iedel - 1];
    const int ierro = ring.build(nnode, nelem, npoin, ielem, iedel, intmat, esuel, leswp);
    *nerng = ring.nerng;
    if (ev(row[2], ie) < 1 || ev(row[3], ie) < 1) ring.iopen = 1;
    if (ring.nerng > 7 || ierro == 1 || (*isswp == 0 && ring.iopen == 1)) continue;
    if (worst_only) {
      bool worst = true;
      for (int i = 0; i < ring.nerng; ++i)
        if (quael[ring.lerng[i] - 1] > quael[ie - 1]) worst = false;
      if (!worst) continue;
    }
    double htar2 = -1.0;
    if (*hloc2 > 0.0) {
      htar2 = *hloc2;
      for (int i = 0; i < ring.nerng; ++i) htar2 = std::min(htar2, helem[ring.lerng[i] - 1]);
    }
    const int nring = ring.nerng;
    int freed[RingArrays::kTets];
    std::copy(ring.lerng, ring.lerng + nring, freed);
    int swapped = 0;
    const int mside = RingArrays::kTets, mface = RingArrays::kFaces;
    ring_swap(ndimn, nnode, nungg, icrit, &htar2, melem, nelem, npoin, &ring.ipoi1, &ring.ipoi2,
              &ring.iopen, intmat, esuel, leswp, coord, unggp, volel, quael, helem, &mside, &mface,
              &ring.nerng, &ring.nside, &ring.nface, ring.lerng, ring.bside, ring.bface, itest,
              &swapped, qbest, imem);
    if (swapped == 1) {
      *iswap = iedel;
      if (lefre != nullptr && *itest != 1) {
        if (*nefre + nring > *melem) {
          say("  ## ERROR: AISOSWAP3DEFNEW: FREED-SLOT LIST FULL ").write();
          say("  RE-COMPILATION NEEDED ").write();
          std::fflush(stdout);
          dravik::raise_exit(DRAVIK_EXIT_BUFFER);
        }
        std::copy(freed, freed + nring, lefre + *nefre);
        *nefre += nring;
      }
      return;
    }
    if (*imem == 1) return;
  }
}

// The face loop of both 2-3 swaps; `append_all` is the variant that appends the three new
// tetrahedra and frees the pair's slots into lefre.
void try_faces(const int* ndimn, const int* nnode, const int* nungg, const int* melem, int* nelem,
               const int* npoin, const int* ielem, const int* kfael, const int* itest,
               const int* icrit, const double* hloc2, int* intmat, int* esuel, int* leswp,
               const double* coord, const double* unggp, double* volel, double* quael,
               double* helem, int* npos, int* iswap, double* qbest, int* imem, bool append_all,
               int* nefre, int* lefre) {
  *iswap = 0;
  *imem = 0;
  if (*nelem + (append_all ? 3 : 1) > *melem) {
    *imem = 1;
    return;
  }
  const auto im = dravik::table(intmat, *nnode);
  const auto ev = dravik::table(esuel, *nnode);
  const int ie = *ielem, crit = *icrit;
  const Field f{*ndimn, *npoin, *nungg, coord, unggp};
  const int f0 = *kfael == 0 ? 1 : *kfael, f1 = *kfael == 0 ? *nnode : *kfael;
  for (int ifael = f0; ifael <= f1; ++ifael) {
    const int je = ev(ifael, ie);
    if (je <= 0 || leswp[je - 1] < 0) continue;
    if (!append_all && quael[je - 1] > quael[ie - 1]) continue;
    FacePair pr;
    if (!read_face_pair(im, ev, ie, ifael, pr)) continue;
    const double qual0 = crit > 0 ? std::max(quael[ie - 1], quael[je - 1]) : 0.0;
    const double htar2 = *hloc2 > 0.0 ? std::min(helem[ie - 1], helem[je - 1]) : -1.0;
    if (crit == 2 || crit < 0) qualtet_undefined(crit);
    if (crit > 4) undefined_icrit("isoswap3d23", crit);
    CandidateArrays<3> w;
    std::copy(pr.intmal, pr.intmal + 12, w.intmal);
    score(crit, f, 3, 3, qual0, htar2, w.view());
    const double qual1 = std::max({w.quell[0], w.quell[1], w.quell[2]});
    bool flagged = false;
    for (int k = 0; k < 3; ++k) flagged |= w.iroff[k] > 0 || w.voell[k] <= 0.0;
    if ((crit > 0 && qual1 >= qual0) || flagged) continue;
    *qbest = qual1;
    *iswap = ifael;
    if (*itest == 1) return;

    const int nele0 = *nelem;
    const int slots[3] = {append_all ? nele0 + 2 : ie, append_all ? nele0 + 1 : je,
                          append_all ? nele0 + 3 : nele0 + 1};
    const int old[2] = {ie, je};
    double saved[2][3];
    for (int k = 0; k < 2; ++k) {
      saved[k][0] = volel[old[k] - 1];
      saved[k][1] = quael[old[k] - 1];
      saved[k][2] = helem[old[k] - 1];
    }
    FaceSwapEdit edit(im, ev);
    bool ok = edit.apply(pr, slots);
    *nelem = nele0 + (append_all ? 3 : 1);
    for (int k = 0; k < 3 && ok; ++k) {
      const int e = slots[k];
      leswp[e - 1] = 1;
      volel[e - 1] = w.voell[k];
      quael[e - 1] = w.quell[k];
      helem[e - 1] = w.helel[k];
    }
    if (ok) {
      ok = neighbours_sound(*nnode, *nelem, *npoin, slots[0], slots[0], intmat, esuel, 0) &&
           neighbours_sound(*nnode, *nelem, *npoin, slots[1], slots[1], intmat, esuel, 0) &&
           neighbours_sound(*nnode, *nelem, *npoin, slots[2], slots[2], intmat, esuel, 0);
      if (!ok) edit.undo();
    }
    if (!ok) {
      *iswap = 0;
      *nelem = nele0;
      for (int k = 0; k < 2; ++k) {
        volel[old[k] - 1] = saved[k][0];
        quael[old[k] - 1] = saved[k][1];
        helem[old[k] - 1] = saved[k][2];
      }
      continue;
    }
    std::copy(slots, slots + 3, npos);
    if (append_all) {
      if (*nefre + 2 > *melem) {
        say("  ## ERROR: AISOSWAP3D23NEW: FREED-SLOT LIST FULL ").write();
        say("  RE-COMPILATION NEEDED ").write();
        std::fflush(stdout);
        dravik::raise_exit(DRAVIK_EXIT_BUFFER);
      }
      im(1, ie) = 0;
      im(1, je) = 0;
      lefre[(*nefre)++] = ie;
      lefre[(*nefre)++] = je;
    }
    return;
  }
}

}  // namespace

extern "C" {

void aisoswap3dge(const int* ndimn, const int* nnode, const int* nungg, const int* icrit,
                  const double* htar2, const int* melem, int* nelem, const int* npoin,
                  const int* ipoi1, const int* ipoi2, const int* iopen, const int*, int* intmat,
                  int* esuel, int* leswp, const double* coord, const double* unggp, double* volel,
                  double* quael, double* helem, const int*, const int* mside, const int* mface,
                  int* nerng, int* nside, int* nface, int* lerng, int* bside, int* bface,
                  const int* itest, int* iswap, double* qbest, int* imem) {
  ring_swap(ndimn, nnode, nungg, icrit, htar2, melem, nelem, npoin, ipoi1, ipoi2, iopen, intmat,
            esuel, leswp, coord, unggp, volel, quael, helem, mside, mface, nerng, nside, nface,
            lerng, bside, bface, itest, iswap, qbest, imem);
}

void aisoswap3def(const int* ndimn, const int* nnode, const int* nungg, const int* melem,
                  int* nelem, const int* npoin, const int* ielem, const int* kedel,
                  const int* itest, const int* isswp, const int* icrit, const double* hloc2,
                  int* intmat, int* esuel, int* leswp, const double* coord, const double* unggp,
                  double* volel, double* quael, double* helem, int* iswap, double* qbest,
                  int* nerng, int* imem) {
  try_edges(ndimn, nnode, nungg, melem, nelem, npoin, ielem, kedel, itest, isswp, icrit, hloc2,
            intmat, esuel, leswp, coord, unggp, volel, quael, helem, iswap, qbest, nerng, imem,
            true, nullptr, nullptr);
}

void aisoswap3defnew(const int* ndimn, const int* nnode, const int* nungg, const int* melem,
                     int* nelem, const int* npoin, const int* ielem, const int* kedel,
                     const int* itest, const int* isswp, const int* icrit, const double* hloc2,
                     int* intmat, int* esuel, int* leswp, const double* coord, const double* unggp,
                     double* volel, double* quael, double* helem, int* iswap, double* qbest,
                     int* nerng, int* nefre, int* lefre, int* imem) {
  try_edges(ndimn, nnode, nungg, melem, nelem, npoin, ielem, kedel, itest, isswp, icrit, hloc2,
            intmat, esuel, leswp, coord, unggp, volel, quael, helem, iswap, qbest, nerng, imem,
            false, nefre, lefre);
}

void aisoswap3d23(const int* ndimn, const int* nnode, const int* nungg, const int* melem,
                  int* nelem, const int* npoin, const int* ielem, const int* kfael,
                  const int* itest, const int* icrit, const double* hloc2, int* intmat, int* esuel,
                  int* leswp, const double* coord, const double* unggp, double* volel,
                  double* quael, double* helem, int* npos, int* iswap, double* qbest, int* imem) {
  try_faces(ndimn, nnode, nungg, melem, nelem, npoin, ielem, kfael, itest, icrit, hloc2, intmat,
            esuel, leswp, coord, unggp, volel, quael, helem, npos, iswap, qbest, imem, false,
            nullptr, nullptr);
}

void aisoswap3d23new(const int* ndimn, const int* nnode, const int* nungg, const int* melem,
                     int* nelem, const int* npoin, const int* ielem, const int* kfael,
                     const int* itest, const int* icrit, const double* hloc2, int* intmat,
                     int* esuel, int* leswp, const double* coord, const double* unggp,
                     double* volel, double* quael, double* helem, int* npos, int* iswap,
                     double* qbest, int* nefre, int* lefre, int* imem) {
  try_faces(ndimn, nnode, nungg, melem, nelem, npoin, ielem, kfael, itest, icrit, hloc2, intmat,
            esuel, leswp, coord, unggp, volel, quael, helem, npos, iswap, qbest, imem, true, nefre,
            lefre);
}

}  // extern "C"
