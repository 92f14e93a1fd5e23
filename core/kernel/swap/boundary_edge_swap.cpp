#include "core/kernel/swap/boundary_edge_swap.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/common/list_line.h"
#include "core/kernel/common/numbering.h"
#include "core/kernel/local/checkers.h"
#include "core/kernel/quality/triangle_quality.h"
#include "core/kernel/swap/aniso_swap.h"
#include "core/mesh/hash_ridges.h"

namespace {

using dravik::detail::say;
using dravik::kernel::lnoed_oriented;
using dravik::kernel::lnofa;
using dravik::kernel::tri_lnoed;

// The edge (p, q) in triangle t: the local edge matching it (the last one), how many do, and
// the positions of p and q (0 when absent).
struct EdgeInTriangle {
  int edge = 0, count = 0, pos_p = 0, pos_q = 0;
};

EdgeInTriangle find_edge(const int* t, int p, int q) {
  EdgeInTriangle r;
  for (int k = 1; k <= 3; ++k) {
    const int a = t[tri_lnoed[k - 1][0] - 1], b = t[tri_lnoed[k - 1][1] - 1];
    if ((a == p && b == q) || (a == q && b == p)) {
      r.edge = k;
      ++r.count;
    }
    if (t[k - 1] == p) r.pos_p = k;
    if (t[k - 1] == q) r.pos_q = k;
  }
  return r;
}

std::array<int, 3> sorted(const int* t) {
  std::array<int, 3> s = {t[0], t[1], t[2]};
  std::sort(s.begin(), s.end());
  return s;
}

void replace_vertex(int* t, int from, int to) {
  for (int k = 0; k < 3; ++k)
    if (t[k] == from) t[k] = to;
}

void print_triple(const char* lead, const int* t) {
  (say(lead) << t[0] << t[1] << t[2] << "]").write();
}

void print_tet(const dravik::DynTable<int>& im, const dravik::DynTable<int>& ev, int ie) {
  (say("  TET ") << im(1, ie) << im(2, ie) << im(3, ie) << im(4, ie)).write();
  (say("  VOI ") << ev(1, ie) << ev(2, ie) << ev(3, ie) << ev(4, ie)).write();
}

void print_face(const dravik::DynTable<int>& bf, const dravik::DynTable<int>& fs, int f,
                const char* edge_label, int edge) {
  (say("  Fac  = [") << bf(1, f) << bf(2, f) << bf(3, f) << "] num " << f << " att. to " << bf(4, f)
                     << edge_label << edge)
      .write();
  (say("  Voi  = [") << fs(1, f) << fs(2, f) << fs(3, f) << "]").write();
}

// The surface is no longer what the volume says: nothing sound can follow.
[[noreturn]] void topology_exit() {
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

}  // namespace

extern "C" void swapfrq(int64_t* ifea, const int* ndimn, const int* nnode, const int* melem,
                        const int*, const int*, const int*, const int* ipoi1, const int* ipoi2,
                        const int* iface, const int* iface2, const int* npoin, int* nelem,
                        const int* nface, const double* coord, int* intmat, int* esuel, int* bface,
                        int* fsufa, const int* lfasu, int* tmark, const double* met, double* volel,
                        double* quael, double* helem, double* aface, double* qface, int* leswp,
                        const int* icrit, const double* htar2, int* imem, const int* nstat,
                        int* stat, int* ierro) {
  *ierro = 0;
  *imem = 0;
  for (int k = 0; k < *nstat; ++k) stat[k] = 0;
  if (*nstat >= 5) stat[4] = 10;
  const auto im = dravik::table(intmat, *nnode);
  const auto ev = dravik::table(esuel, *nnode);
  const auto bf = dravik::table(bface, *nnode);
  const auto fs = dravik::table(fsufa, *nnode);
  const int p = *ipoi1, q = *ipoi2, f1 = *iface;
  auto live_face = [&](int f) { return f >= 1 && f <= *nface; };

  // The edge in the owner of the first triangle.
  const int ielem = bf(4, f1);
  const bool owned = ielem >= 1 && ielem <= *nelem;
  int iedge = 0;
  for (int i = 1; owned && i <= 6 && iedge == 0; ++i) {
    const int a = im(lnoed_oriented[i - 1][0], ielem), b = im(lnoed_oriented[i - 1][1], ielem);
    if ((a == p && b == q) || (a == q && b == p)) iedge = i;
  }
  if (iedge == 0) {
    (say("  ## ERROR: SWAPFRQ: EDGE ") << p << q << " NOT FOUND IN TET " << ielem).write();
    if (owned)
      (say("  TET  = [") << im(1, ielem) << im(2, ielem) << im(3, ielem) << im(4, ielem) << "]")
          .write();
    print_triple("  FACE = [", &bf(1, f1));
    *ierro = 1;
    return;
  }

  // The two triangles, each holding the edge once.
  const EdgeInTriangle e1 = find_edge(&bf(1, f1), p, q);
  const int f2 = e1.count >= 1 ? fs(e1.edge, f1) : 0;
  const EdgeInTriangle e2 = live_face(f2) ? find_edge(&bf(1, f2), p, q) : EdgeInTriangle{};
  if (e1.count != 1 || e2.count != 1) {
    say("  ## ERROR: SWAPFRQ :NO BOUDARY FACE ").write();
    (say("  ATTEACHED TO TET OR NEIGH.") << ielem).write();
    (say("  CANNOT SWAP(FRQ) EDGE ") << p << q).write();
    print_tet(im, ev, ielem);
    print_face(bf, fs, f1, "iefa1 ", e1.edge);
    if (live_face(f2)) print_face(bf, fs, f2, " iefa2 ", e2.edge);
    *ierro = 1;
    return;
  }
  if (f2 != *iface2) {
    (say("  ## ERROR: SWAPFRQ: WRONG FACE FOUND IFACE2 ") << *iface2).write();
    (say("   FOUND FACE IS ") << f2).write();
    if (live_face(*iface2)) print_triple("   bface ", &bf(1, *iface2));
    print_triple("   bface ", &bf(1, f2));
    topology_exit();
  }
  const int va = bf(e1.edge, f1), vb = bf(e2.edge, f2);

  // The new diagonal must not be an edge of the surface already.
  int lo = std::min(va, vb), hi = std::max(va, vb), fnd = 0, typ = 0;
  glofndhashefr(ifea, &lo, &hi, &fnd, &typ);
  if (fnd != 0) {
    *ierro = 4;
    return;
  }

  // The two new triangles, each with the orientation of the one it replaces. Their quality
  // and area are what the face arrays hold, whatever criterion judges the shell.
  int t1[3] = {bf(1, f1), bf(2, f1), bf(3, f1)}, t2[3] = {bf(1, f2), bf(2, f2), bf(3, f2)};
  replace_vertex(t1, p, vb);
  replace_vertex(t2, q, va);
  double qn[2], an[2];
  const int face_crit = *icrit >= 0 && *icrit < 3 ? *icrit : 1;
  qualfa0(ndimn, nnode, npoin, t1, coord, met, &an[0], &qn[0], &face_crit);
  qualfa0(ndimn, nnode, npoin, t2, coord, met, &an[1], &qn[1], &face_crit);
  if (*icrit == 1) {
    const double better_old = std::min(qface[f1 - 1], qface[f2 - 1]);
    if (qn[0] > better_old || qn[1] > better_old) {
      *ierro = 2;
      return;
    }
  }

  // The shell behind the edge, judged in met (six components per vertex).
  const int nele0 = *nelem, nungg = 6, itest = 0, isswp = 1;
  int iswap = 0, nerng = 0;
  double qbest = 0.0;
  aisoswap3def(ndimn, nnode, &nungg, melem, nelem, npoin, &ielem, &iedge, &itest, &isswp, icrit,
               htar2, intmat, esuel, leswp, coord, met, volel, quael, helem, &iswap, &qbest, &nerng,
               imem);
  if (iswap == 0) {
    *ierro = 3;
    return;
  }

  int old_rec[4], e = 0;
  lo = std::min(p, q);
  hi = std::max(p, q);
  gloremhashefr(ifea, &lo, &hi, old_rec, &e);
  if (e != 0) {
    (say("  ## ERROR: SWAPFRQ: CANNOT REMOVE EGE") << e).write();
    (say("  EDGE ") << p << q).write();
    topology_exit();
  }
  int added[4] = {va, vb, 0, 0};
  glovaddhashefr(ifea, added, &e);
  if (e != 0) {
    (say("  ## ERROR: SWAPFRQ: CANNOT ADD EDGE") << e).write();
    (say("  EDGE ") << va << vb).write();
    topology_exit();
  }

  std::copy(t1, t1 + 3, &bf(1, f1));
  std::copy(t2, t2 + 3, &bf(1, f2));
  qface[f1 - 1] = qn[0];
  aface[f1 - 1] = an[0];
  qface[f2 - 1] = qn[1];
  aface[f2 - 1] = an[1];

  // Neighbour triples: the edge at the kept vertex keeps its neighbour, the new diagonal faces
  // the other triangle, and the edge that changed sides takes the other triangle's neighbour.
  const int old1[3] = {fs(1, f1), fs(2, f1), fs(3, f1)};
  const int old2[3] = {fs(1, f2), fs(2, f2), fs(3, f2)};
  fs(e1.pos_q, f1) = f2;
  fs(e1.edge, f1) = old2[e2.pos_p - 1];
  fs(e2.pos_p, f2) = f1;
  fs(e2.edge, f2) = old1[e1.pos_q - 1];
  auto relink = [&](int f, int from, int to) {
    for (int k = 1; k <= 3; ++k) {
      const int g = fs(k, f);
      if (!live_face(g)) continue;
      for (int j = 1; j <= 3; ++j)
        if (fs(j, g) == from) fs(j, g) = to;
    }
  };
  relink(f1, f2, f1);
  relink(f2, f1, f2);

  // The new tetrahedra take over the boundary faces they hold.
  for (int ie = nele0 + 1; ie <= *nelem; ++ie) {
    tmark[ie - 1] = 0;
    for (int l = 1; l <= 4; ++l) {
      int& s = ev(l, ie);
      if (s < 0) {
        bf(4, -s) = ie;
        continue;
      }
      if (s > 0) continue;
      const int fv[3] = {im(lnofa[l - 1][0], ie), im(lnofa[l - 1][1], ie), im(lnofa[l - 1][2], ie)};
      const auto key = sorted(fv);
      if (key == sorted(&bf(1, f1))) {
        bf(4, f1) = ie;
        s = -f1;
      } else if (key == sorted(&bf(1, f2))) {
        bf(4, f2) = ie;
        s = -f2;
      } else {
        say("  ## ERROR: SWAPFRQ: CANNOT ASSIGN ").write();
        say("  A BOUNDARY FACE ").write();
        (say("  Tet ") << ie).write();
        (say("Face num. ") << l).write();
        print_tet(im, ev, ie);
        print_face(bf, fs, f1, "iefa1 ", e1.edge);
        print_face(bf, fs, f2, " iefa2 ", e2.edge);
        say(" TODO : QUADRATIC SEARCH IN THE LIST OF FACE").write();
        (say(" is1,is2,is3 ") << fv[0] << fv[1] << fv[2]).write();
        for (int f = 1; f <= *nface; ++f)
          if (bf(1, f) > 0 && sorted(&bf(1, f)) == key) {
            say(" Found !").write();
            print_triple("  Fac  = [", &bf(1, f));
            break;
          }
        topology_exit();
      }
    }
  }

  for (int ie = nele0 + 1; ie <= *nelem; ++ie) {
    int bad = 0;
    chkvoi2("SWAPFRQ", ndimn, nnode, npoin, nelem, nface, coord, intmat, esuel, bface, fsufa, lfasu,
            &ie, &bad, 7);
    if (bad != 0) {
      (say(" ## ERROR: SWAPFRQ: WRONG TOPOLOGY ON OUTPUT: iface1,iface2 ") << f1 << *iface2)
          .write();
      (say(" ipoi1 ") << p).write();
      (say(" ipoi2 ") << q).write();
      topology_exit();
    }
  }
}
