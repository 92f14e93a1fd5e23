#include "core/kernel/volume/swap/best_swap.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/base/common/status.h"
#include "core/kernel/services/local/checkers.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/volume/swap/edge_ring.h"
#include "core/kernel/volume/swap/ring_tables.h"
#include "core/kernel/volume/swap/swap_detail.h"

namespace {

using dravik::detail::say;
using namespace dravik::swap;

// The work arrays of one swapallbest2 call: the ring, the candidates of one ring and the best
// record.
struct BestWork {
  static constexpr int kSides = 101, kFaces = 202;
  int bside[2 * kSides], bfacl[5 * kFaces];
  int lpoil[kMelel], intmal[4 * kMelel], iroff[kMelel];
  double velel[kMelel], qelel[kMelel], helel[kMelel];
  int bfaop[5 * kFaces], intop[4 * kMelel];
  double voeop[kMelel], queop[kMelel], helop[kMelel];
};
struct BestWorkUse : dravik::WorkUse<BestWork> {
  static constexpr char name[] = "BEST SWAP WORK";
};
struct BestRingUse : dravik::WorkUse<int> {
  static constexpr char name[] = "BEST SWAP RING";
};

// One write of the application, checked before anything is written: the neighbour entry of
// an outer tetrahedron, or the owner slot of a boundary face.
struct Link {
  int* slot;
  int value;
};

}  // namespace

extern "C" {

void kro_checkring(const int*, const int* nnode, const int* nelem, const int* npoin,
                   const int* ielem, const int* iedel, const int* isswp, int* iopen, const int*,
                   double* hloc2, const int* intmat, const int* esuel, const int* leswp,
                   const int* coltet, const double*, const double*, const double*,
                   const double* quael, const double* helem, const int* merng, const int* mside,
                   const int* mface, int* nerng, int* nside, int* nface, int* lerng, int* bside,
                   int* bface, int* ierro) {
  *iopen = 0;
  *ierro = 0;
  const auto im = dravik::table(intmat, *nnode);
  const auto ev = dravik::table(esuel, *nnode);
  const int ie = *ielem;
  const int* row = dravik::kernel::lnoed_oriented[*iedel - 1];
  const int ipoi1 = im(row[0], ie), ipoi2 = im(row[1], ie);
  int ipoi3 = im(row[2], ie), ipoi4 = im(row[3], ie);
  int ienf1 = 0, ienf2 = 0, ropen = 0;
  qisoswapring(nnode, nelem, npoin, ielem, &ipoi1, &ipoi2, &ipoi3, &ipoi4, intmat, esuel, leswp,
               quael, merng, mside, mface, nerng, nside, nface, lerng, bside, bface, &ienf1, &ienf2,
               &ropen, ierro);
  DRAVIK_PASS_IERRO(*ierro);
  // The walk's own answer counts too: a ring that meets the boundary away from ielem is open
  // although both faces of ielem on the edge are inner ones.
  if (ropen == 1 || ev(row[2], ie) <= 0 || ev(row[3], ie) <= 0) *iopen = 1;
  if (*nerng > 7 || (*isswp == 0 && *iopen == 1)) {
    *ierro = 1;
    return;
  }
  if (*hloc2 > 0.0)
    for (int i = 0; i < *nerng; ++i) *hloc2 = std::min(*hloc2, helem[lerng[i] - 1]);
  for (int i = 0; i < *nerng; ++i)
    if (coltet[lerng[i] - 1] != coltet[ie - 1]) {
      *ierro = 1;
      return;
    }
}

void kro_testswapedge(const int* ndimn, const int*, const int*, const int* icrit,
                      const double* htar2, const int* npoin, const int* ipoi1, const int* ipoi2,
                      const int* iopen, const int*, const double* coord, const double* met,
                      const int*, const int* mside, const int* mface, int* nerng, int* nside,
                      int* nface, int* lerng, int* bside, int* bface, int* iswap, int* ibest,
                      int* nsid2, int* nenew, double* qbest, const int* mpoil, const int* melel,
                      int* lpoil, int* intmal, double* voell, double* quell, double* helel,
                      int* iroff) {
  *iswap = 0;
  *ibest = 0;
  const bool open = *iopen == 1;
  const int n = *nerng;
  if (open ? (n < 2 || n > 6) : (n < 3 || n > 7)) return;
  if (open && (*nside + 1 > *mside || *nface + 2 > *mface)) return;
  Ring r{*nerng, *nside, *nface, lerng, dravik::table<2>(bside), dravik::table<5>(bface)};
  if (open) {
    close_ring(r);
    *nside = r.nside;
    *nface = r.nface;
  }
  if (r.nside > *mpoil) return;
  const int s = r.nside - 2;
  if (LNCOMB[s - 1] * 2 * s > *melel) return;
  const Candidates c = ring_candidates(r, *ipoi1, *ipoi2, intmal);
  std::copy(c.lpoil + 1, c.lpoil + 1 + r.nside, lpoil);
  *nsid2 = c.ntria;
  *nenew = c.nenew;
  const int ndim = *ndimn, four = 4, nnmet = 6, one = 1;
  for (int icomb = 1; icomb <= c.ncomb; ++icomb) {
    double w = 0.0;
    bool ok = true;
    for (int k = (icomb - 1) * c.nenew; k < icomb * c.nenew && ok; ++k) {
      qualtet(&ndim, &four, &nnmet, npoin, &one, &one, &one, intmal + 4 * k, coord, met, &voell[k],
              &quell[k], &helel[k], &iroff[k], icrit, htar2);
      if (iroff[k] != 0 || voell[k] <= 0.0 || quell[k] >= *qbest) ok = false;
      w = std::max(w, quell[k]);
    }
    if (!ok) continue;
    *ibest = icomb;
    *iswap = 1;
    *qbest = w;
  }
}

void kro_swaprecord(const int* icomb, const int*, const int* nfacl, const int* bfacl, const int*,
                    const int* nelel, const int* intmal, const double* velel, const double* qelel,
                    const double* helel, int* nfaop, int* bfaop, int* nelop, int* intop,
                    double* queop, double* voeop, double* helop, const int*, const int* nerng,
                    const int* lerng, int* nrgop, int* lrgop) {
  *nfaop = *nfacl;
  std::copy(bfacl, bfacl + 5 * *nfacl, bfaop);
  *nelop = *nelel;
  const int off = (*icomb - 1) * *nelel;
  std::copy(intmal + 4 * off, intmal + 4 * (off + *nelel), intop);
  std::copy(velel + off, velel + off + *nelel, voeop);
  std::copy(qelel + off, qelel + off + *nelel, queop);
  std::copy(helel + off, helel + off + *nelel, helop);
  *nrgop = *nerng;
  std::copy(lerng, lerng + *nerng, lrgop);
}

void kro_doswapedge(const int* ndimn, const int* nnode, const int* melem, const int* npoin,
                    int* nelem, const int* nface, const double* coord, const double*, int* intmat,
                    int* esuel, int* bface, int* fsufa, const int* lfasu, double* velem,
                    double* qelem, double* helem, const int* icomb, const int* nsid2,
                    const int* nerng, const int* nfacl, const int* nelel, const int* lerng,
                    const int* bfacl, const int* intmal, const double* velel, const double* qelel,
                    const double* helel, int* imem, int* ierro) {
  *imem = 0;
  *ierro = 1;
  // The record must be one stored configuration, 2 nsid2 tetrahedra of a polygon the tables
  // hold, over live ring tetrahedra: anything else would read rows never filled or pass the
  // ends of the tables and of the work arrays below.
  const int nele0 = *nelem, s = *nsid2, c = *icomb;
  bool sound = s >= 1 && s <= kMaxTriangles && c >= 1 && c <= LNCOMB[s - 1] && *nelel == 2 * s &&
               *nerng >= 0;
  for (int i = 0; i < *nerng && sound; ++i) sound = lerng[i] >= 1 && lerng[i] <= nele0;
  if (!sound) {
    (say("  ## ERROR: KRO_DOSWAPEDGE: INVALID RING RECORD ") << s << c << *nelel << *nerng).write();
    return;
  }
  if (*nelem + *nelel > *melem) {
    say("  ## ERROR: KRO_DOSWAPEDGE : NOT ENOUGH MEMORY TO CREATE NEW ELEMENTS ").write();
    dravik::detail::note_short_of_room();
    *imem = 1;
    return;
  }
  auto im = dravik::table(intmat, *nnode);
  auto ev = dravik::table(esuel, *nnode);
  auto bf = dravik::table<4>(bface);
  auto fs = dravik::table<4>(fsufa);
  const auto ring = dravik::table<5>(bfacl);
  const auto cand = dravik::table<4>(intmal);

  // Every neighbour of the new tetrahedra and every outer write, checked first.
  Link links[2 * 2 * kMaxTriangles * 3];
  int nlink = 0;
  int rows[2 * kMaxTriangles][4];
  for (int t = 1; t <= *nelel / 2; ++t) {
    for (int second = 0; second <= 1; ++second) {
      const int k = 2 * t - 1 + second, enew = nele0 + k;
      for (int j = 1; j <= 3; ++j) {
        const int L = lntria(second ? j : LNOLO[j - 1], t, c, s);
        if (L == 0) {
          say(second ? "  ## ERROR: KRO_DSWAPEDGE: INVALID TOPO/LOCAL ARRAYS (2) "
                     : "  ## ERROR: KRO_DSWAPEDGE: INVALID TOPO/LOCAL ARRAYS (1) ")
              .write();
          return;
        }
        if (L < 0) {
          rows[k - 1][j - 1] = nele0 + 2 * (-L) - 1 + second;
          continue;
        }
        const int face = 2 * L - 1 + second;
        if (face > *nfacl) {
          say("  ## ERROR: KRO_DOSWAPEDGE: INVALID RING RECORD ").write();
          return;
        }
        const int nb = ring(5, face), old = ring(4, face);
        rows[k - 1][j - 1] = nb;
        int tri[3];
        for (int v = 0; v < 3; ++v) tri[v] = cand(dravik::kernel::lnofa[j - 1][v], k);
        if (nb > 0) {
          const int jn = nb <= nele0 ? matching_entry(im, ev, nb, old, tri) : 0;
          if (jn == 0) {
            say(second ? "  ## ERROR: KRO_DOSWAPEDGE: INVALID TOPO (4) "
                       : "  ## ERROR: KRO_DOSWAPEDGE: INVALID TOPO (1) ")
                .write();
            return;
          }
          links[nlink++] = {&ev(jn, nb), enew};
          continue;
        }
        const int f = -nb;
        int same = 0, orien = 0;
        if (f >= 1 && f <= *nface) chkfa2(tri, bf.col(f), &same, &orien);
        if (same == 0) {
          say(second ? "  ## ERROR: KRO_DSWAPEDGE: INVALID TOPO (6) "
                     : "  ## ERROR: KRO_DSWAPEDGE: INVALID TOPO (3) ")
              .write();
          return;
        }
        int* owner = bf(4, f) == old ? &bf(4, f) : fs(4, f) == old ? &fs(4, f) : nullptr;
        if (owner == nullptr) {
          say(second ? "  ## ERROR: KRO_DSWAPEDGE: INVALID TOPO (5)"
                     : "  ## ERROR: KRO_DSWAPEDGE: INVALID TOPO (2) ")
              .write();
          return;
        }
        links[nlink++] = {owner, enew};
      }
      rows[k - 1][3] = second ? enew - 1 : enew + 1;
    }
  }

  // Write: the new tetrahedra, the outer links, then the ring goes.
  UndoLog log;
  for (int k = 1; k <= *nelel; ++k) {
    const int e = nele0 + k;
    for (int j = 1; j <= 4; ++j) {
      im(j, e) = cand(j, k);
      ev(j, e) = rows[k - 1][j - 1];
    }
    velem[e - 1] = velel[k - 1];
    qelem[e - 1] = qelel[k - 1];
    helem[e - 1] = helel[k - 1];
  }
  *nelem = nele0 + *nelel;
  for (int l = 0; l < nlink; ++l) log.set(links[l].slot, links[l].value);
  for (int i = 0; i < *nerng; ++i) log.set(&im(1, lerng[i]), 0);
  for (int e = nele0 + 1; e <= *nelem; ++e) {
    int jerro = 0;
    chkvoi("KRO_DOSWAPEDGE", ndimn, nnode, npoin, nelem, nface, coord, intmat, esuel, bface, fsufa,
           lfasu, &e, &jerro, 14);
    if (jerro != 0) {
      say("  ## ERROR: KRO_DSWAPEDGE: INVALID TOPO => SHOULD STOP ").write();
      log.undo();
      *nelem = nele0;
      return;
    }
  }
  *ierro = 0;
}

void swapallbest2(const int* ndimn, const int* nnode, const int* melem, const int*, const int*,
                  const int* npoin, int* nelem, const int* nface, const double* coord,
                  const double* met, int* intmat, int* esuel, int* coltet, int* bface, int* fsufa,
                  const int* lfasu, double* velem, double* qelem, double* helem, int*, int*,
                  const int* leswp, const int* ielem, int* ityp, int*, const int* merng, int* nerng,
                  int* lerng, const int* icrit, const double* htar2, int* imem, int* ierro) {
  *ityp = 0;
  *ierro = 0;
  *imem = 0;
  *nerng = 0;
  const int ie = *ielem;
  const auto im = dravik::table(intmat, *nnode);
  double qbest = qelem[ie - 1];
  const int colour = coltet[ie - 1];
  int iebest = 0, icbest = 0, nsbest = 0, nfaop = 0, nelop = 0, nrgop = 0;

  dravik::run_entry([&] {
    dravik::WorkLease<BestWorkUse> lease(1);
    dravik::WorkLease<BestRingUse> lrgop(static_cast<std::size_t>(std::max(*merng, 1)));
    BestWork& w = *lease.data();
    const int mside = BestWork::kSides, mface = BestWork::kFaces, melel = kMelel, isswp = 0;
    const double none = -1.0;
    for (int iedge = 1; iedge <= 6; ++iedge) {
      const int* row = dravik::kernel::lnoed_oriented[iedge - 1];
      const int ipoi1 = im(row[0], ie), ipoi2 = im(row[1], ie);
      int iopen = 0, nside = 0, nfacl = 0, jerro = 0;
      double hloc2 = *htar2;
      kro_checkring(ndimn, nnode, nelem, npoin, ielem, &iedge, &isswp, &iopen, icrit, &hloc2,
                    intmat, esuel, leswp, coltet, coord, met, velem, qelem, helem, merng, &mside,
                    &mface, nerng, &nside, &nfacl, lerng, w.bside, w.bfacl, &jerro);
      if (jerro != 0) continue;
      int iswap = 0, ibest = 0, nsid2 = 0, nenew = 0;
      const int nungg = 6, iprt = 0;
      kro_testswapedge(ndimn, nnode, &nungg, icrit, &none, npoin, &ipoi1, &ipoi2, &iopen, &iprt,
                       coord, met, merng, &mside, &mface, nerng, &nside, &nfacl, lerng, w.bside,
                       w.bfacl, &iswap, &ibest, &nsid2, &nenew, &qbest, &melel, &melel, w.lpoil,
                       w.intmal, w.velel, w.qelel, w.helel, w.iroff);
      if (iswap != 1) continue;
      iebest = iedge;
      icbest = ibest;
      nsbest = nsid2;
      kro_swaprecord(&ibest, &mface, &nfacl, w.bfacl, &melel, &nenew, w.intmal, w.velel, w.qelel,
                     w.helel, &nfaop, w.bfaop, &nelop, w.intop, w.queop, w.voeop, w.helop, merng,
                     nerng, lerng, &nrgop, lrgop.data());
    }
    *nerng = 0;
    if (iebest == 0) {
      *ierro = 1;
      return;
    }
    const int nele0 = *nelem;
    kro_doswapedge(ndimn, nnode, melem, npoin, nelem, nface, coord, met, intmat, esuel, bface,
                   fsufa, lfasu, velem, qelem, helem, &icbest, &nsbest, &nrgop, &nfaop, &nelop,
                   lrgop.data(), w.bfaop, w.intop, w.voeop, w.queop, w.helop, imem, ierro);
    if (*imem != 0) return;
    // An inconsistent ring was refused before anything was written: no swap.
    DRAVIK_PASS_IERRO(*ierro);
    *nerng = nrgop;
    std::copy(lrgop.data(), lrgop.data() + nrgop, lerng);
    for (int e = nele0 + 1; e <= *nelem; ++e) coltet[e - 1] = colour;
    *ityp = 2;
  });
}

void kro_swaprejcomb(void) {
  // rejcmb(12, t, c, s): the count, then the later configurations holding triangle t of c.
  static constexpr int kEntries = 12 * kMaxTriangles * kMaxConfigurations * 5;
  std::FILE* out = std::fopen("kro_rejswap.h", "w");
  bool ok = out != nullptr;
  if (ok) ok = std::fputs("         data  rejcmb /\n", out) >= 0;
  int written = 0;
  for (int s = 1; s <= 5; ++s) {
    const int ncomb = LNCOMB[s - 1];
    (say(" nside ") << s + 2 << " ncomb " << ncomb << " ntria " << s).write();
    if (ok)
      ok = std::fprintf(out, "c ---- Rejection for ring %s\n", dravik::ffmt::I(s + 2, 4).c_str()) >
           0;
    for (int c = 1; c <= ncomb; ++c)
      for (int t = 1; t <= s; ++t) {
        int entry[12] = {};
        for (int c2 = c + 1; c2 <= ncomb; ++c2)
          for (int t2 = 1; t2 <= s; ++t2) {
            bool same = true;
            for (int k = 1; k <= 3; ++k) same &= lctria(k, t, c, s) == lctria(k, t2, c2, s);
            if (same && entry[0] < 11) entry[++entry[0]] = c2;
          }
        auto line = say(" ") << entry[0];
        for (int k = 1; k <= entry[0]; ++k) line << entry[k];
        line.write();
        std::string text = "     &   ";
        for (int v : entry) text += dravik::ffmt::I(v, 3) + ",";
        if (ok) ok = std::fprintf(out, "%s\n", text.c_str()) > 0;
        written += 12;
      }
    const int zeros = 12 * kMaxTriangles * kMaxConfigurations - 12 * s * ncomb;
    if (zeros > 0) {
      if (ok) ok = std::fprintf(out, "     &  %s*0,\n", dravik::ffmt::I(zeros, 4).c_str()) > 0;
      written += zeros;
    }
  }
  if (ok) ok = std::fputs("     &    /\n", out) >= 0;
  if (out != nullptr && std::fclose(out) != 0) ok = false;
  (say(" size rejection : ") << kEntries).write();
  (say(" size written   : ") << written).write();
  if (!ok) {
    say("  ## ERROR: KRO_SWAPREJCOMB: CANNOT WRITE kro_rejswap.h ").write();
    std::fflush(stdout);
    dravik::raise_exit(DRAVIK_EXIT_IO);
  }
}

}  // extern "C"
