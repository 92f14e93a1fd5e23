#include "core/kernel/volume/swap/iso_swap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/quality/element_geometry.h"
#include "core/kernel/volume/swap/candidate_quality.h"
#include "core/kernel/volume/swap/edge_ring.h"
#include "core/kernel/volume/swap/swap_detail.h"

namespace {

using dravik::detail::say;
using namespace dravik::swap;

// The el kernel of criterion icrit on n candidates in groups of ngrou.
void shape_scores(const char* who, int icrit, int ndimn, int nungg, int npoin, int n, int ngrou,
                  const int* intmal, const double* coord, const double* unggp, double threshold,
                  double* voell, double* quell) {
  const int four = 4, idiag = 0;
  // Entries the kernel skips keep their volume: none may pass for a positive one.
  std::fill(voell, voell + n, 0.0);
  switch (icrit) {
    case 1:
      isoquaelel(&ndimn, &four, &nungg, &npoin, &n, &ngrou, intmal, &idiag, coord, unggp,
                 &threshold, voell, quell);
      return;
    case 2:
      isoqccelel(&ndimn, &four, &nungg, &npoin, &n, &ngrou, intmal, &idiag, coord, unggp,
                 &threshold, voell, quell);
      return;
    case 3:
    case 4: {
      const int imimx = icrit == 3 ? 1 : 2;
      isoqmmelel(&ndimn, &four, &nungg, &npoin, &n, &ngrou, intmal, &idiag, coord, unggp,
                 &threshold, &imimx, voell, quell);
      return;
    }
    default:
      (say(" error in ") << who << ": icrit= " << icrit).write();
      say(" undefined ==> stopped").write();
      std::fflush(stdout);
      dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }
}

void missing_face(int face) {
  say(" error in isoswap3dge:").write();
  say(face % 2 == 1 ? " kerro=1 after 4650 ==> restored and skipped"
                    : " kerro=1 after 4850 ==> restored and skipped")
      .write();
}

}  // namespace

namespace dravik::swap {

void compact_elements(int nnode, int& nelem, int nprol, int* intmat, int* esuel, int* leswp,
                      int* lelem, int* lele1, double* quael, double* velem, double* volel) {
  const int nold = nelem, ioptn = -1, zero = 0, one = 1;
  int nkept = 0;
  icmpresmp(&nold, lelem, &nnode, &one, intmat, &ioptn, &zero, &nkept, &nprol);
  // Nothing removed, or a count outside the nold elements given: nothing to move (the bound also
  // lets the compiler size the copies below).
  if (nkept < 0 || nkept >= nold) return;
  auto gather_rows = [&](int* a) {
    for (int j = 0; j < nnode; ++j) {
      for (int k = 0; k < nkept; ++k) lele1[k] = a[j + nnode * (lelem[k] - 1)];
      for (int k = 0; k < nkept; ++k) a[j + nnode * k] = lele1[k];
    }
  };
  gather_rows(intmat);
  gather_rows(esuel);
  for (int k = 0; k < nkept; ++k) lele1[k] = leswp[lelem[k] - 1];
  std::copy(lele1, lele1 + nkept, leswp);
  for (int k = 0; k < nkept; ++k) velem[k] = quael[lelem[k] - 1];
  std::copy(velem, velem + nkept, quael);
  if (volel != nullptr) {
    // velem is free again once quael is back.
    for (int k = 0; k < nkept; ++k) velem[k] = volel[lelem[k] - 1];
    std::copy(velem, velem + nkept, volel);
    std::copy(quael, quael + nkept, velem);
  }
  std::fill(lele1, lele1 + nold, 0);
  for (int k = 0; k < nkept; ++k) lele1[lelem[k] - 1] = k + 1;
  for (int k = 0; k < nkept; ++k)
    for (int j = 0; j < 4; ++j) {
      int& e = esuel[j + nnode * k];
      if (e > 0) e = lele1[e - 1];
    }
  nelem = nkept;
}

}  // namespace dravik::swap

extern "C" {

void chknormsuswi(const int* ndimn, const int*, const int* ipoi1, const int* ipoi2,
                  const int* ipoi3, const int* ipoi4, const double* coord, const double* tosca,
                  int* ierro) {
  using dravik::detail::cross3;
  using dravik::detail::diff3;
  using dravik::detail::dot3;
  const auto crd = dravik::table(coord, *ndimn);
  const double *p1 = crd.col(*ipoi1), *p2 = crd.col(*ipoi2), *p3 = crd.col(*ipoi3),
               *p4 = crd.col(*ipoi4);
  double d21[3], d31[3], d41[3], d32[3], d42[3];
  diff3(p2, p1, d21);
  diff3(p3, p1, d31);
  diff3(p4, p1, d41);
  diff3(p3, p2, d32);
  diff3(p4, p2, d42);
  double n[4][3];
  cross3(d31, d21, n[0]);  // a: (ipoi1, ipoi3, ipoi2)
  cross3(d42, d32, n[1]);  // b: (ipoi2, ipoi4, ipoi3)
  cross3(d31, d41, n[2]);  // c: (ipoi1, ipoi3, ipoi4)
  cross3(d21, d41, n[3]);  // d: (ipoi1, ipoi2, ipoi4)
  double len[4];
  for (int k = 0; k < 4; ++k) len[k] = std::sqrt(dot3(n[k], n[k]));
  *ierro = 0;
  if (std::fabs(len[0] - len[1] - len[2] + len[3]) > 0.05 * (len[0] + len[1] + len[2] + len[3])) {
    *ierro = 1;
    return;
  }
  for (int k = 0; k < 4; ++k)
    for (double& x : n[k]) x /= std::max(len[k], 1e-12);
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j)
      if (dot3(n[i], n[j]) < *tosca) *ierro = 1;
}

void isoswapcprse(const int* nnode, const int*, int* nelem, const int* nprol, int* intmat,
                  int* esuel, int* leswp, int* lelem, int* lele1, double* quael, double* velem) {
  compact_elements(*nnode, *nelem, *nprol, intmat, esuel, leswp, lelem, lele1, quael, velem,
                   nullptr);
}

void isoswap3dge(const int* ndimn, const int* nnode, const int* nungg, const int* icrit,
                 const int* melem, int* nelem, const int* npoin, const int* ipoi1, const int* ipoi2,
                 const int* iopen, int* intmat, int* esuel, int* leswp, const double* coord,
                 const double* unggp, double* volel, double* quael, const int*, const int* mside,
                 const int* mface, int* nerng, int* nside, int* nface, int* lerng, int* bside,
                 int* bface, const int* itest, int* iswap) {
  *iswap = 0;
  const bool open = *iopen != 0;
  const int n = *nerng;
  if (open ? (n < 2 || n > 6) : (n < 3 || n > 7)) return;
  if (open && (*nside + 1 > *mside || *nface + 2 > *mface)) return;
  const double tosca = 0.9;
  Ring r{*nerng, *nside, *nface, lerng, dravik::table<2>(bside), dravik::table<5>(bface)};
  double vols0 = 0.0, quamx = 0.0, vmin = 0.0;
  for (int i = 0; i < n; ++i) {
    const int e = lerng[i];
    vols0 += volel[e - 1];
    quamx = i == 0 ? quael[e - 1] : std::max(quamx, quael[e - 1]);
    vmin = i == 0 ? volel[e - 1] : std::min(vmin, volel[e - 1]);
  }
  const double tolvo = 1e-6 * vmin;
  int ipoi3 = 0, ipoi4 = 0;
  if (open) {
    ipoi3 = r.bside(2, r.nside);
    ipoi4 = r.bside(1, 1);
    close_ring(r);
    *nside = r.nside;
    *nface = r.nface;
  }
  dravik::WorkLease<CandidateWork> lease(1);
  RingCandidates& w = *lease.data();
  const Candidates c = ring_candidates(r, *ipoi1, *ipoi2, w.intmal);
  shape_scores("isoswap3dge", *icrit, *ndimn, *nungg, *npoin, c.nelel, c.nenew, w.intmal, coord,
               unggp, quamx, w.voell, w.quell);

  const int tri1[3] = {ipoi4, ipoi3, *ipoi2}, tri2[3] = {ipoi4, *ipoi1, ipoi3};
  int flat = -1;  // the boundary's flatness, asked once
  double best = quamx;
  int icmax = 0;
  for (int icomb = 1; icomb <= c.ncomb; ++icomb) {
    const int k0 = (icomb - 1) * c.nenew;
    double qmax = -1e300, vols1 = 0.0;
    bool ok = true;
    for (int k = k0; k < k0 + c.nenew && ok; ++k) {
      qmax = std::max(qmax, w.quell[k]);
      if (qmax > best || w.voell[k] <= 0.0) ok = false;
      vols1 += w.voell[k];
    }
    if (!ok) continue;
    if (open) {
      if (std::fabs(vols1 - vols0) > tolvo) continue;
      if (!closing_faces_once(
              "original: ielem,volel,quael= ", "new     : ielem,volel,quael= ", tri1, tri2, k0 + 1,
              c.nenew, w.intmal, vols0, vols1, r, volel, quael, w.voell, w.quell))
        continue;
      if (flat < 0) chknormsuswi(ndimn, npoin, ipoi1, ipoi2, &ipoi3, &ipoi4, coord, &tosca, &flat);
      if (flat == 1) {
        say(" not switching as surface normals changed").write();
        continue;
      }
    }
    if (qmax < best) {
      best = qmax;
      icmax = icomb;
    }
  }
  if (icmax == 0) return;
  *iswap = 1;
  if (*itest == 1) return;
  // Room for the chosen configuration is all a swap needs.
  if (*nelem + c.nenew > *melem) {
    *iswap = 0;
    return;
  }
  const int nele0 = *nelem;
  if (!apply_ring(r, c, icmax, w.intmal, *nnode, *npoin, *nelem, dravik::table(intmat, *nnode),
                  dravik::table(esuel, *nnode), leswp, missing_face)) {
    *iswap = 0;
    return;
  }
  for (int k = 1; k <= c.nenew; ++k) {
    const int kk = (icmax - 1) * c.nenew + k - 1, e = nele0 + k;
    volel[e - 1] = w.voell[kk];
    quael[e - 1] = w.quell[kk];
    leswp[e - 1] = 1;
  }
}

void isoswap3def(const int* ndimn, const int* nnode, const int* nungg, const int* melem, int* nelem,
                 const int* npoin, const int* ielem, const int* kedel, const int* itest,
                 const int* isswp, const int* icrit, int* intmat, int* esuel, int* leswp,
                 const double* coord, const double* unggp, double* volel, double* quael, int* iswap,
                 int* nerng) {
  *iswap = 0;
  const int e0 = *kedel == 0 ? 1 : *kedel, e1 = *kedel == 0 ? 6 : *kedel;
  RingArrays ring;
  for (int iedel = e0; iedel <= e1; ++iedel) {
    const int ierro = ring.build(nnode, nelem, npoin, ielem, iedel, intmat, esuel, leswp);
    *nerng = ring.nerng;
    if (ierro == 1) continue;
    if (ring.iopen == 1 && (*isswp == 0 || ring.ienf1 != 0 || ring.ienf2 != 0)) continue;
    bool frozen = false;
    for (int i = 0; i < ring.nerng; ++i) frozen |= leswp[ring.lerng[i] - 1] == -1;
    if (frozen) continue;
    int swapped = 0;
    const int merng = RingArrays::kTets, mside = RingArrays::kTets, mface = RingArrays::kFaces;
    isoswap3dge(ndimn, nnode, nungg, icrit, melem, nelem, npoin, &ring.ipoi1, &ring.ipoi2,
                &ring.iopen, intmat, esuel, leswp, coord, unggp, volel, quael, &merng, &mside,
                &mface, &ring.nerng, &ring.nside, &ring.nface, ring.lerng, ring.bside, ring.bface,
                itest, &swapped);
    if (swapped == 1) {
      *iswap = iedel;
      return;
    }
  }
}

void isoswap3d23(const int* ndimn, const int* nnode, const int* nungg, const int* melem, int* nelem,
                 const int* npoin, const int* ielem, const int* kfael, const int* itest,
                 const int* icrit, int* intmat, int* esuel, int* leswp, const double* coord,
                 const double* unggp, double* volel, double* quael, int* iswap) {
  *iswap = 0;
  if (*nelem >= *melem) return;
  const auto im = dravik::table(intmat, *nnode);
  const auto ev = dravik::table(esuel, *nnode);
  const int ie = *ielem;
  const int f0 = *kfael == 0 ? 1 : *kfael, f1 = *kfael == 0 ? *nnode : *kfael;
  for (int ifael = f0; ifael <= f1; ++ifael) {
    const int je = ev(ifael, ie);
    if (je <= 0 || leswp[je - 1] < 0) continue;
    FacePair pr;
    if (!read_face_pair(im, ev, ie, ifael, pr)) continue;
    const double qual0 = std::max(quael[ie - 1], quael[je - 1]);
    double voell[3], quell[3];
    shape_scores("isoswap3d23", *icrit, *ndimn, *nungg, *npoin, 3, 3, pr.intmal, coord, unggp,
                 qual0, voell, quell);
    const double qual1 = std::max({quell[0], quell[1], quell[2]});
    if (qual1 >= qual0 || voell[0] <= 0.0 || voell[1] <= 0.0 || voell[2] <= 0.0) continue;
    *iswap = ifael;
    if (*itest == 1) return;

    const int nele0 = *nelem;
    const int slots[3] = {ie, je, nele0 + 1};
    const double saved[2][2] = {{volel[ie - 1], quael[ie - 1]}, {volel[je - 1], quael[je - 1]}};
    FaceSwapEdit edit(im, ev);
    bool ok = edit.apply(pr, slots);
    *nelem = nele0 + 1;
    if (ok) {
      for (int k = 0; k < 3; ++k) {
        volel[slots[k] - 1] = voell[k];
        quael[slots[k] - 1] = quell[k];
        leswp[slots[k] - 1] = 1;
      }
      for (int k = 0; k < 3 && ok; ++k)
        ok = neighbours_sound(*nnode, *nelem, *npoin, slots[k], slots[k], intmat, esuel, 1);
      if (!ok) edit.undo();
    }
    if (ok) return;
    say(" ==> restored and skipped").write();
    *iswap = 0;
    *nelem = nele0;
    volel[ie - 1] = saved[0][0];
    quael[ie - 1] = saved[0][1];
    volel[je - 1] = saved[1][0];
    quael[je - 1] = saved[1][1];
  }
}

}  // extern "C"
