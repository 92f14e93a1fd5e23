#include "core/kernel/volume/swap/boundary_edge_swap.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/local/checkers.h"
#include "core/kernel/services/local/triangle_normals.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "core/kernel/volume/swap/aniso_swap.h"
#include "core/kernel/volume/swap/swap_detail.h"
#include "core/mesh/hash_ridges.h"

namespace {

using dravik::detail::say;
using dravik::kernel::lnoed_oriented;
using dravik::kernel::lnofa;
using dravik::swap::EdgeInTriangle;
using dravik::swap::find_edge;
using dravik::swap::sorted_triangle;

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

// The three boundary-edge swaps differ only in their surface tests, in what they keep in step
// and in their words; one routine does all three.
enum class EdgeSwapKind { kHashed, kNormals, kPlain };

struct BoundarySwap {
  EdgeSwapKind v;
  int64_t* ifea;  // kHashed
  const int *ndimn, *nnode, *melem, *npoin, *nface;
  int* nelem;
  int p, q, f1, f2_given;  // f2_given: 0 when the routine finds the second triangle itself
  const double* coord;
  int *intmat, *esuel, *bface, *fsufa;
  const int* lfasu;
  int* tmark;
  const double* met;  // null: no metric (kPlain)
  double *volel, *quael, *helem, *aface, *qface;
  int* leswp;
  int icrit;
  const double* htar2;
  int nconr;  // kNormals
  const int* lpoib;
  const double* bconr;
  int* imem;
};

// The vertex normals of the three vertices of tri against its own normal; 0 when every dot
// product reaches 0.1, 13 when one does not, the code of getnrm for a degenerate triangle.
int vertex_normal_test(const BoundarySwap& s, const int* tri) {
  const double eps = 0.0;
  double nrm[3];
  int e = 0;
  getnrm(s.ndimn, s.nnode, s.npoin, s.coord, tri, nrm, &eps, &e);
  if (e != 0) return e;
  for (int k = 0; k < 3; ++k) {
    const int ib = s.lpoib[tri[k] - 1];
    if (ib < 1) return 13;  // no vertex normal to agree with
    const double* vn = s.bconr + static_cast<ptrdiff_t>(ib - 1) * s.nconr + 2;
    if (nrm[0] * vn[0] + nrm[1] * vn[1] + nrm[2] * vn[2] < 0.1) return 13;
  }
  return 0;
}

// The record every form of the swap fills alike; the callers add what their form reads.
BoundarySwap boundary_swap_record(EdgeSwapKind v, const int* ndimn, const int* nnode,
                                  const int* melem, const int* npoin, const int* nface, int* nelem,
                                  const int* ipoi1, const int* ipoi2, const int* iface,
                                  const double* coord, int* intmat, int* esuel, int* bface,
                                  int* fsufa, const int* lfasu, int* tmark, double* volel,
                                  double* quael, double* helem, int* leswp, const double* htar2,
                                  int* imem) {
  BoundarySwap s{};
  s.v = v, s.ndimn = ndimn, s.nnode = nnode, s.melem = melem, s.npoin = npoin, s.nface = nface;
  s.nelem = nelem, s.p = *ipoi1, s.q = *ipoi2, s.f1 = *iface;
  s.coord = coord, s.intmat = intmat, s.esuel = esuel, s.bface = bface, s.fsufa = fsufa;
  s.lfasu = lfasu, s.tmark = tmark, s.volel = volel, s.quael = quael, s.helem = helem;
  s.leswp = leswp, s.htar2 = htar2, s.imem = imem;
  return s;
}

int swap_boundary_edge(const BoundarySwap& s) {
  const bool hashed = s.v == EdgeSwapKind::kHashed, plain = s.v == EdgeSwapKind::kPlain;
  const char* tag = plain ? "SWAPFR" : "SWAPFRQ";
  *s.imem = 0;
  const auto im = dravik::table(s.intmat, *s.nnode);
  const auto ev = dravik::table(s.esuel, *s.nnode);
  const auto bf = dravik::table(s.bface, *s.nnode);
  const auto fs = dravik::table(s.fsufa, *s.nnode);
  const int p = s.p, q = s.q, f1 = s.f1;
  auto live_face = [&](int f) { return f >= 1 && f <= *s.nface; };

  // The edge in the owner of the first triangle.
  const int ielem = bf(4, f1);
  const bool owned = ielem >= 1 && ielem <= *s.nelem && im(1, ielem) >= 1;
  if (plain && !owned) {
    (say("  ## ERROR: SWAPFR: EDGE ") << p << q << " WRONG TET POINTER FOR FACE " << f1).write();
    print_triple("  FACE = [", &bf(1, f1));
    if (ielem >= 1 && ielem <= *s.nelem)
      (say("  TET = [") << im(1, ielem) << im(2, ielem) << im(3, ielem) << im(4, ielem) << "]")
          .write();
    topology_exit();
  }
  int iedge = 0;
  for (int i = 1; owned && i <= 6 && iedge == 0; ++i) {
    const int a = im(lnoed_oriented[i - 1][0], ielem), b = im(lnoed_oriented[i - 1][1], ielem);
    if ((a == p && b == q) || (a == q && b == p)) iedge = i;
  }
  if (iedge == 0) {
    (say("  ## ERROR: ") << tag << ": EDGE " << p << q << " NOT FOUND IN TET " << ielem).write();
    if (owned)
      (say(plain ? "  TET = [" : "  TET  = [")
       << im(1, ielem) << im(2, ielem) << im(3, ielem) << im(4, ielem) << "]")
          .write();
    print_triple("  FACE = [", &bf(1, f1));
    if (plain) topology_exit();
    return 1;
  }

  // The two triangles, each holding the edge once.
  const EdgeInTriangle e1 = find_edge(&bf(1, f1), p, q);
  const int f2 = e1.count >= 1 ? fs(e1.edge, f1) : 0;
  const EdgeInTriangle e2 = live_face(f2) ? find_edge(&bf(1, f2), p, q) : EdgeInTriangle{};
  if (e1.count != 1 || e2.count != 1) {
    say(plain ? "  ## ERROR: SWAPFR: NO BOUDARY FACE " : "  ## ERROR: SWAPFRQ :NO BOUDARY FACE ")
        .write();
    (say("  ATTEACHED TO TET OR NEIGH.") << ielem).write();
    (say(plain ? "  CANNOT SWAP EDGE " : "  CANNOT SWAP(FRQ) EDGE ") << p << q).write();
    print_tet(im, ev, ielem);
    print_face(bf, fs, f1, "iefa1 ", e1.edge);
    if (live_face(f2)) print_face(bf, fs, f2, " iefa2 ", e2.edge);
    return 1;
  }
  if (!plain && f2 != s.f2_given) {
    (say("  ## ERROR: SWAPFRQ: WRONG FACE FOUND IFACE2 ") << s.f2_given).write();
    (say("   FOUND FACE IS ") << f2).write();
    if (live_face(s.f2_given)) print_triple("   bface ", &bf(1, s.f2_given));
    print_triple("   bface ", &bf(1, f2));
    topology_exit();
  }
  const int va = bf(e1.edge, f1), vb = bf(e2.edge, f2);

  // The new diagonal must not be an edge of the surface already.
  if (hashed) {
    int lo = std::min(va, vb), hi = std::max(va, vb), fnd = 0, typ = 0;
    glofndhashefr(s.ifea, &lo, &hi, &fnd, &typ);
    if (fnd != 0) return 4;
  }

  // The two new triangles, each with the orientation of the one it replaces. Their quality
  // and area are what the face arrays hold, so they are rated in the metric whatever
  // criterion judges the shell.
  int t1[3] = {bf(1, f1), bf(2, f1), bf(3, f1)}, t2[3] = {bf(1, f2), bf(2, f2), bf(3, f2)};
  replace_vertex(t1, p, vb);
  replace_vertex(t2, q, va);
  double qn[2] = {0.0, 0.0}, an[2] = {0.0, 0.0};
  if (!plain) {
    const int face_crit = 1;
    qualfa0(s.ndimn, s.nnode, s.npoin, t1, s.coord, s.met, &an[0], &qn[0], &face_crit);
    qualfa0(s.ndimn, s.nnode, s.npoin, t2, s.coord, s.met, &an[1], &qn[1], &face_crit);
  }
  if (s.icrit == 1 && !plain) {
    // Congruent triangles rate alike only up to rounding (the value depends on the vertex
    // order): a new triangle is worse when it exceeds the better old one beyond that.
    const double better_old = std::min(s.qface[f1 - 1], s.qface[f2 - 1]) * (1.0 + 1e-12);
    if (s.v == EdgeSwapKind::kNormals) {
      print_triple(" face1     ", &bf(1, f1));
      print_triple(" face2     ", &bf(1, f2));
      print_triple(" new-face1 ", t1);
      print_triple(" new-face1 ", t2);
      (say("     q-face ") << s.qface[f1 - 1] << s.qface[f2 - 1]).write();
      (say(" new q-face ") << qn[0] << qn[1]).write();
      if (qn[0] > better_old) return 10;
      if (qn[1] > better_old) return 11;
    } else if (qn[0] > better_old || qn[1] > better_old) {
      return 2;
    }
  }
  if (s.v == EdgeSwapKind::kNormals) {
    if (const int e = vertex_normal_test(s, t1); e != 0) return e;
    if (const int e = vertex_normal_test(s, t2); e != 0) return e;
  }
  if (!hashed && s.lfasu[f1 - 1] != s.lfasu[f2 - 1]) return 1;

  // The shell behind the edge: judged in met (six components per vertex), or by volume alone.
  const int nele0 = *s.nelem, itest = 0, isswp = 1;
  const int nungg = plain ? 0 : 6;
  const double no_metric[10] = {};
  int iswap = 0, nerng = 0, ie0 = ielem, ied = iedge;
  double qbest = 0.0;
  aisoswap3def(s.ndimn, s.nnode, &nungg, s.melem, s.nelem, s.npoin, &ie0, &ied, &itest, &isswp,
               &s.icrit, s.htar2, s.intmat, s.esuel, s.leswp, s.coord, plain ? no_metric : s.met,
               s.volel, s.quael, s.helem, &iswap, &qbest, &nerng, s.imem);
  if (iswap == 0) return hashed ? 3 : 1;

  if (hashed) {
    int old_rec[4], e = 0, lo = std::min(p, q), hi = std::max(p, q);
    gloremhashefr(s.ifea, &lo, &hi, old_rec, &e);
    if (e != 0) {
      (say("  ## ERROR: SWAPFRQ: CANNOT REMOVE EGE") << e).write();
      (say("  EDGE ") << p << q).write();
      topology_exit();
    }
    int added[4] = {va, vb, 0, 0};
    glovaddhashefr(s.ifea, added, &e);
    if (e != 0) {
      (say("  ## ERROR: SWAPFRQ: CANNOT ADD EDGE") << e).write();
      (say("  EDGE ") << va << vb).write();
      topology_exit();
    }
  }

  std::copy(t1, t1 + 3, &bf(1, f1));
  std::copy(t2, t2 + 3, &bf(1, f2));
  if (!plain) {
    s.qface[f1 - 1] = qn[0];
    s.aface[f1 - 1] = an[0];
    s.qface[f2 - 1] = qn[1];
    s.aface[f2 - 1] = an[1];
  }
  dravik::swap::flip_face_links(fs, *s.nface, f1, f2, e1.edge, e1.pos_q, e2.edge, e2.pos_p);

  // The new tetrahedra take over the boundary faces they hold.
  for (int ie = nele0 + 1; ie <= *s.nelem; ++ie) {
    s.tmark[ie - 1] = 0;
    for (int l = 1; l <= 4; ++l) {
      int& b = ev(l, ie);
      if (b < 0) {
        bf(4, -b) = ie;
        continue;
      }
      if (b > 0) continue;
      const int fv[3] = {im(lnofa[l - 1][0], ie), im(lnofa[l - 1][1], ie), im(lnofa[l - 1][2], ie)};
      const auto key = sorted_triangle(fv);
      if (key == sorted_triangle(&bf(1, f1))) {
        bf(4, f1) = ie;
        b = -f1;
      } else if (key == sorted_triangle(&bf(1, f2))) {
        bf(4, f2) = ie;
        b = -f2;
      } else {
        (say("  ## ERROR: ") << tag << ": CANNOT ASSIGN ").write();
        say(plain ? " A BOUNDARY FACE " : "  A BOUNDARY FACE ").write();
        (say("  Tet ") << ie).write();
        (say("Face num. ") << l).write();
        print_tet(im, ev, ie);
        print_face(bf, fs, f1, "iefa1 ", e1.edge);
        print_face(bf, fs, f2, " iefa2 ", e2.edge);
        say(" TODO : QUADRATIC SEARCH IN THE LIST OF FACE").write();
        (say(" is1,is2,is3 ") << fv[0] << fv[1] << fv[2]).write();
        for (int f = 1; f <= *s.nface; ++f)
          if (bf(1, f) > 0 && sorted_triangle(&bf(1, f)) == key) {
            say(" Found !").write();
            print_triple("  Fac  = [", &bf(1, f));
            break;
          }
        topology_exit();
      }
    }
  }

  int bad = 0;
  for (int ie = nele0 + 1; ie <= *s.nelem; ++ie) {
    if (plain) {
      chkvoi("SWAPFR", s.ndimn, s.nnode, s.npoin, s.nelem, s.nface, s.coord, s.intmat, s.esuel,
             s.bface, s.fsufa, s.lfasu, &ie, &bad, 6);
      continue;
    }
    chkvoi2("SWAPFRQ", s.ndimn, s.nnode, s.npoin, s.nelem, s.nface, s.coord, s.intmat, s.esuel,
            s.bface, s.fsufa, s.lfasu, &ie, &bad, 7);
    if (bad != 0) {
      (say(hashed ? " ## ERROR: SWAPFRQ: WRONG TOPOLOGY ON OUTPUT: iface1,iface2 "
                  : " ## ERROR OCCURS IN SWAPFRQ : iface1,iface2 ")
       << f1 << s.f2_given)
          .write();
      (say(" ipoi1 ") << p).write();
      (say(" ipoi2 ") << q).write();
      topology_exit();
    }
  }
  return plain ? bad : 0;
}

}  // namespace

namespace dravik::swap {

void flip_face_links(DynTable<int> fsufa, int nface, int f1, int f2, int edge1, int pos_q1,
                     int edge2, int pos_p2) {
  const int old1[3] = {fsufa(1, f1), fsufa(2, f1), fsufa(3, f1)};
  const int old2[3] = {fsufa(1, f2), fsufa(2, f2), fsufa(3, f2)};
  fsufa(pos_q1, f1) = f2;
  fsufa(edge1, f1) = old2[pos_p2 - 1];
  fsufa(pos_p2, f2) = f1;
  fsufa(edge2, f2) = old1[pos_q1 - 1];
  auto relink = [&](int f, int from, int to) {
    for (int k = 1; k <= 3; ++k) {
      const int g = fsufa(k, f);
      if (g < 1 || g > nface) continue;
      for (int j = 1; j <= 3; ++j)
        if (fsufa(j, g) == from) fsufa(j, g) = to;
    }
  };
  relink(f1, f2, f1);
  relink(f2, f1, f2);
}

}  // namespace dravik::swap

extern "C" void swapfrq(int64_t* ifea, const int* ndimn, const int* nnode, const int* melem,
                        const int*, const int*, const int*, const int* ipoi1, const int* ipoi2,
                        const int* iface, const int* iface2, const int* npoin, int* nelem,
                        const int* nface, const double* coord, int* intmat, int* esuel, int* bface,
                        int* fsufa, const int* lfasu, int* tmark, const double* met, double* volel,
                        double* quael, double* helem, double* aface, double* qface, int* leswp,
                        const int* icrit, const double* htar2, int* imem, const int* nstat,
                        int* stat, int* ierro) {
  for (int k = 0; k < *nstat; ++k) stat[k] = 0;
  if (*nstat >= 5) stat[4] = 10;
  BoundarySwap s = boundary_swap_record(
      EdgeSwapKind::kHashed, ndimn, nnode, melem, npoin, nface, nelem, ipoi1, ipoi2, iface, coord,
      intmat, esuel, bface, fsufa, lfasu, tmark, volel, quael, helem, leswp, htar2, imem);
  s.ifea = ifea, s.f2_given = *iface2, s.met = met, s.aface = aface, s.qface = qface;
  s.icrit = *icrit;
  *ierro = swap_boundary_edge(s);
}

extern "C" void swapfrqnew(int64_t*, const int* ndimn, const int* nnode, const int* nconr,
                           const int* melem, const int*, const int*, const int*, const int* ipoi1,
                           const int* ipoi2, const int* iface, const int* iface2, const int* npoin,
                           int* nelem, const int* nface, const double* coord, int* intmat,
                           int* esuel, int* bface, int* fsufa, const int* lfasu, const int* lpoib,
                           const double* bconr, int* tmark, const double* met, double* volel,
                           double* quael, double* helem, double* aface, double* qface, int* leswp,
                           const int* icrit, const double* htar2, int* imem, int* ierro) {
  BoundarySwap s = boundary_swap_record(
      EdgeSwapKind::kNormals, ndimn, nnode, melem, npoin, nface, nelem, ipoi1, ipoi2, iface, coord,
      intmat, esuel, bface, fsufa, lfasu, tmark, volel, quael, helem, leswp, htar2, imem);
  s.f2_given = *iface2, s.met = met, s.aface = aface, s.qface = qface, s.icrit = *icrit;
  s.nconr = *nconr, s.lpoib = lpoib, s.bconr = bconr;
  *ierro = swap_boundary_edge(s);
}

extern "C" void swapfr(const int* ndimn, const int* nnode, const int* melem, const int*, const int*,
                       const int*, const int* ipoi1, const int* ipoi2, const int* iface,
                       const int* npoin, int* nelem, const int* nface, const double* coord,
                       int* intmat, int* esuel, int* bface, int* fsufa, const int* lfasu,
                       int* tmark, double* volel, double* quael, double* helem, int* leswp,
                       int* icrit, const double* htar2, int* imem, int* ierro) {
  *icrit = 0;
  BoundarySwap s = boundary_swap_record(
      EdgeSwapKind::kPlain, ndimn, nnode, melem, npoin, nface, nelem, ipoi1, ipoi2, iface, coord,
      intmat, esuel, bface, fsufa, lfasu, tmark, volel, quael, helem, leswp, htar2, imem);
  *ierro = swap_boundary_edge(s);
}
