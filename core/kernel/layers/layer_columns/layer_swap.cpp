#include "core/kernel/layers/layer_columns/layer_swap.h"

#include <algorithm>
#include <cstdio>

#include "core/dumps/ball_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/local/checkers.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/quality/volume.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/swap/swap_detail.h"

namespace {

using dravik::detail::say;
using dravik::kernel::lnoed_oriented;
using dravik::kernel::lnofa;
using dravik::kernel::tri_lnoed;

// Shell positions on the same side of the quadrilateral, and the partner on that side.
constexpr int kSameSide[4][2] = {{1, 2}, {1, 2}, {3, 4}, {3, 4}};
constexpr int kPartner[4] = {2, 1, 4, 3};
// The shell lists shell3 fills.
constexpr int kShellCap = 1000;

[[noreturn]] void layer_topology_exit() {
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

bool among(int v, const int* set, int n) { return std::find(set, set + n, v) != set + n; }

bool same_triangle(const int* a, const int* b) {
  return among(a[0], b, 3) && among(a[1], b, 3) && among(a[2], b, 3);
}

void face_of(const int* tet, int i, int* face) {
  for (int k = 0; k < 3; ++k) face[k] = tet[lnofa[i - 1][k] - 1];
}

void print_elem(const char* lead, int ie, const int* v) {
  (say(lead) << ie << v[0] << v[1] << v[2] << v[3]).write();
}

// The shell of the edge in fixed lists, per thread.
struct LayerShell {
  int tshell[kShellCap], ishell[kShellCap];
};
struct LayerShellWork : dravik::WorkUse<LayerShell> {
  static constexpr char name[] = "LAYER SWAP SHELL";
};

}  // namespace

extern "C" {

void findface(const int* /*nnode*/, const int* intmat, const int* esuel, const int* face, int* ivoi,
              int* jvoi) {
  *ivoi = *jvoi = 0;
  for (int i = 1; i <= 4; ++i) {
    int f[3];
    face_of(intmat, i, f);
    if (same_triangle(f, face)) {
      *jvoi = i;
      *ivoi = esuel[i - 1];
      return;
    }
  }
}

void cmpfafa(const int* face, const int* quad, int* ans) {
  *ans = among(face[0], quad, 3) && among(face[1], quad, 3) && among(face[2], quad, 3) ? 1 : 0;
}

void cmpfaqua(const int* face, const int* quad, int* ans) {
  *ans = among(face[0], quad, 4) && among(face[1], quad, 4) && among(face[2], quad, 4) ? 1 : 0;
}

void sw44topo(const int* ndimn, const int* nnode, const int* quad, const int* npoin,
              const int* nelem, const int*, const double* coord, const int* intmat,
              const int* esuel, const int*, const int*, const int*, const int* nshell,
              const int* tshell, int* intmatl, int* esuell) {
  const auto im = dravik::table(intmat, *nnode);
  const auto ev = dravik::table(esuel, *nnode);
  auto iml = dravik::table(intmatl, 4);
  auto evl = dravik::table(esuell, 4);
  const int n = *nshell;

  // First pass: each tetrahedron keeps its apex and the faces that do not move; its triangle
  // on the quadrilateral turns to the other diagonal.
  for (int l = 1; l <= n; ++l) {
    const int e = tshell[l - 1];
    std::fill(&iml(1, l), &iml(1, l) + 4, 0);
    std::fill(&evl(1, l), &evl(1, l) + 4, 0);
    bool done = false;
    for (int i = 1; i <= 4 && !done; ++i) {
      int f[3], on = 0;
      face_of(&im(1, e), i, f);
      cmpfaqua(f, quad, &on);
      if (on == 0) continue;
      for (int k = 1; k <= 3 && !done; ++k) {
        const int a = f[tri_lnoed[k - 1][0] - 1], b = f[tri_lnoed[k - 1][1] - 1], c = f[k - 1];
        int from = 0, to = 0;
        auto edge_is = [&](int x, int y) { return (a == x && b == y) || (a == y && b == x); };
        if (edge_is(quad[0], quad[1])) {
          from = c;
          to = c == quad[2] ? quad[3] : c == quad[3] ? quad[2] : 0;
        } else if (edge_is(quad[2], quad[3])) {
          from = c;
          to = c == quad[0] ? quad[1] : c == quad[1] ? quad[0] : 0;
        }
        if (to == 0) continue;
        const int moved = lnofa[i - 1][k - 1];  // the place of the vertex that moves
        for (int j = 1; j <= 4; ++j) iml(j, l) = im(j, e);
        iml(moved, l) = to;
        evl(i, l) = ev(i, e);
        evl(moved, l) = ev(moved, e);
        done = from != 0;
      }
    }
    if (!done) {
      say("  ## ERROR : SW44TOPO: UNKNOWN CONFIG ").write();
      (say("  QUAD ") << quad[0] << quad[1] << quad[2] << quad[3]).write();
      for (int s = 1; s <= n; ++s) {
        const int t = tshell[s - 1];
        (say("  ELEM ") << t << " = " << im(1, t) << im(2, t) << im(3, t) << im(4, t)).write();
      }
      if (dbugf >= 2) {
        const int two = std::min(n, 2);
        zmfwrtmshball("before.meshb", ndimn, npoin, coord, intmat, &two, tshell, 12);
      }
      layer_topology_exit();
    }
  }

  // Second pass: the face shared with the partner is the re-split prism's inner face; the
  // others face what the old tetrahedra of that side faced.
  for (int l = 1; l <= n; ++l) {
    for (int g = 1; g <= 4; ++g) {
      if (evl(g, l) != 0) continue;
      int f[3], ivoi = 0, jvoi = 0;
      face_of(&iml(1, l), g, f);
      const int m = kPartner[l - 1];
      if (m <= n) findface(nnode, &iml(1, m), &evl(1, m), f, &ivoi, &jvoi);
      if (jvoi != 0) {
        evl(g, l) = tshell[m - 1];
        evl(jvoi, m) = tshell[l - 1];
        continue;
      }
      int found = 0;
      for (int s = 0; s < 2 && found == 0; ++s) {
        const int pos = kSameSide[l - 1][s];
        if (pos > n) continue;
        const int t = tshell[pos - 1];
        findface(nnode, &im(1, t), &ev(1, t), f, &ivoi, &jvoi);
        found = ivoi;
      }
      if (found == 0) {
        (say("  ## ERROR: SW44TOPOT: CANNOT FIND FACES ")
         << quad[0] << quad[1] << quad[2] << quad[3])
            .write();
        (say("  TET-LOC ") << l << " ifa " << g).write();
        (say("  FACE    ") << f[0] << f[1] << f[2]).write();
        say("  CANNOT FIND FACE IN TETS = ").write();
        for (int s = 1; s <= n; ++s) print_elem("  TET-LOCAL  ", tshell[s - 1], &iml(1, s));
        for (int s = 1; s <= n; ++s)
          print_elem("  TET        ", tshell[s - 1], &im(1, tshell[s - 1]));
        layer_topology_exit();
      }
      evl(g, l) = found;
    }
  }
  (void)nelem;
}

void sw44topofa(const int* nnode, const int* nface, const int*, const int* intmat, int* esuel,
                int* bface, int* fsufa, const int*, const int* ipoi1, const int* ipoi2,
                const int* ifac1, const int* ifac2, const int* iele1, const int* iele2) {
  const auto im = dravik::table(intmat, *nnode);
  auto ev = dravik::table(esuel, *nnode);
  auto bf = dravik::table(bface, *nnode);
  auto fs = dravik::table(fsufa, *nnode);
  const int p = *ipoi1, q = *ipoi2, f1 = *ifac1, f2 = *ifac2;
  // The edge's local number and the places of its ends in a triangle (last match counts).
  auto locate = [&](int f, int& edge, int& pp, int& pq) {
    edge = pp = pq = 0;
    for (int k = 1; k <= 3; ++k) {
      const int a = bf(tri_lnoed[k - 1][0], f), b = bf(tri_lnoed[k - 1][1], f);
      if ((a == p && b == q) || (a == q && b == p)) edge = k;
      if (bf(k, f) == p) pp = k;
      if (bf(k, f) == q) pq = k;
    }
  };
  int e1 = 0, p1 = 0, q1 = 0, e2 = 0, p2 = 0, q2 = 0;
  const bool valid = f1 >= 1 && f1 <= *nface && f2 >= 1 && f2 <= *nface;
  if (valid) {
    locate(f1, e1, p1, q1);
    locate(f2, e2, p2, q2);
  }
  auto dump = [&]() {
    for (const int ie : {*iele1, *iele2}) {
      (say("  ELEM ") << ie << im(1, ie) << im(2, ie) << im(3, ie) << im(4, ie)).write();
      (say("  VOIS ") << ie << ev(1, ie) << ev(2, ie) << ev(3, ie) << ev(4, ie)).write();
    }
    for (const int f : {f1, f2})
      if (f >= 1 && f <= *nface) (say("  FACE ") << f << bf(1, f) << bf(2, f) << bf(3, f)).write();
  };
  if (e1 == 0 || p1 == 0 || q1 == 0 || e2 == 0 || p2 == 0 || q2 == 0) {
    say("  ## ERROR: SW44TOPOFA: INVALID FACES ").write();
    (say("  CANNOT SWAP ") << p << q).write();
    dump();
    layer_topology_exit();
  }
  const int a = bf(e1, f1), b = bf(e2, f2);
  bf(p1, f1) = b;
  bf(q2, f2) = a;
  dravik::swap::flip_face_links(fs, *nface, f1, f2, e1, q1, e2, p2);

  for (const int ie : {*iele1, *iele2}) {
    for (int l = 1; l <= 4; ++l) {
      const int s = ev(l, ie);
      if (s != -f1 && s != -f2) continue;
      int fv[3];
      face_of(&im(1, ie), l, fv);
      int to = 0;
      if (same_triangle(fv, &bf(1, f1)))
        to = f1;
      else if (same_triangle(fv, &bf(1, f2)))
        to = f2;
      if (to != 0) {
        bf(4, to) = ie;
        ev(l, ie) = -to;
        continue;
      }
      say("  ## ERROR: SWTOPOFA: CANNOT ASSIGN").write();
      say(" A BOUNDARY FACE ").write();
      (say("  Tet ") << ie << "Face num. " << l).write();
      (say("  Tet  = [") << im(1, ie) << im(2, ie) << im(3, ie) << im(4, ie) << "], num " << ie)
          .write();
      (say("  Voi  = [") << ev(1, ie) << ev(2, ie) << ev(3, ie) << ev(4, ie) << "]").write();
      for (const int f : {f1, f2})
        (say("  Fac  = [") << bf(1, f) << bf(2, f) << bf(3, f) << "] num " << f << " att. to "
                           << bf(4, f))
            .write();
      say(" TODO : QUADRATIC SEARCH IN THE LIST OF FACE").write();
      (say(" is1,is2,is3 ") << fv[0] << fv[1] << fv[2]).write();
      for (int f = 1; f <= *nface; ++f)
        if (bf(1, f) > 0 && same_triangle(fv, &bf(1, f))) {
          say(" Found !").write();
          break;
        }
      layer_topology_exit();
    }
  }
}

void swap44bl(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
              const int* nelem, const int*, const int*, const int*, const double* coord, int* bface,
              int* fsufa, const int* lfasu, int* intmat, int* esuel, const int* colpoi,
              const int* coltet, int* mark, int*, int* tmark, double* velem, double* qelem,
              double* aface, double* qface, const int*, const int*, const int* blprv,
              const int* blnxt, int* ipoi1, int* ipoi2, const int* ielem, int* ntet, int* ltet,
              int* ierro) {
  // The shell lists are leased: an exit raised in here releases them on its way out.
  dravik::run_entry([&] {
    *ntet = 0;
    const int ie = *ielem;
    *ierro = 1;
    if (ie < 1 || ie > *nelem) return;
    auto im = dravik::table(intmat, *nnode);
    auto ev = dravik::table(esuel, *nnode);
    auto bf = dravik::table(bface, *nnode);
    const auto crd = dravik::table(coord, *ndimn);

    bool held = false;
    for (int i = 0; i < 6 && !held; ++i) {
      const int a = im(lnoed_oriented[i][0], ie), b = im(lnoed_oriented[i][1], ie);
      held = (a == *ipoi1 && b == *ipoi2) || (a == *ipoi2 && b == *ipoi1);
    }
    if (!held) {
      (say("  ## ERROR: SWAP44BL: POINTS ") << *ipoi1 << *ipoi2 << " MOT IN ELEMENT " << ie)
          .write();
      print_elem("  ELEM ", ie, &im(1, ie));
      layer_topology_exit();
    }
    if (colpoi[*ipoi1 - 1] == colpoi[*ipoi2 - 1]) {
      *ierro = 2;
      return;
    }
    if (colpoi[*ipoi1 - 1] > colpoi[*ipoi2 - 1]) std::swap(*ipoi1, *ipoi2);
    const int p = *ipoi1, q = *ipoi2;
    const int quad[4] = {p, blprv[q - 1], q, blnxt[p - 1]};

    dravik::WorkLease<LayerShellWork> lease(1);
    LayerShell& sh = *lease.data();
    int nshell = 0, shell_err = 0, iopen = 0, optet[2] = {0, 0}, opfac[2] = {0, 0};
    const int cap = kShellCap, quiet = 0;
    shell3(nnode, npoin, nelem, intmat, esuel, tmark, mark, &p, &q, &ie, &cap, &nshell, sh.tshell,
           sh.ishell, &shell_err, &quiet, &iopen, optet, opfac);
    // A shell that could not be walked is no shell to swap.
    if (shell_err != 0) {
      *ierro = 3;
      return;
    }
    int* tshell = sh.tshell;
    int ifac1 = 0, ifac2 = 0;
    if (iopen == 0) {
      if (nshell != 4) {
        *ierro = 3;
        return;
      }
      int lcol1[4], lcol2[4], n1 = 0, n2 = 0;
      const int c1 = coltet[tshell[0] - 1];
      for (int s = 0; s < 4; ++s) {
        if (coltet[tshell[s] - 1] == c1)
          lcol1[n1++] = tshell[s];
        else
          lcol2[n2++] = tshell[s];
      }
      if (n1 != 2 || n2 != 2 || coltet[lcol2[0] - 1] != coltet[lcol2[1] - 1]) {
        *ierro = 4;
        return;
      }
      tshell[0] = lcol1[0];
      tshell[1] = lcol1[1];
      tshell[2] = lcol2[0];
      tshell[3] = lcol2[1];
    } else {
      if (nshell != 2) {
        *ierro = 3;
        return;
      }
      if (coltet[tshell[0] - 1] != coltet[tshell[1] - 1]) {
        *ierro = 4;
        return;
      }
      ifac1 = std::abs(ev(opfac[0], optet[0]));
      ifac2 = std::abs(ev(opfac[1], optet[1]));
      if (ifac1 < 1 || ifac1 > *nface || ifac2 < 1 || ifac2 > *nface) {
        *ierro = 3;  // an open end that is no boundary triangle
        return;
      }
      if (lfasu[ifac1 - 1] != lfasu[ifac2 - 1]) {
        *ierro = 5;
        return;
      }
    }

    int intmatl[16], esuell[16];
    double velel[4];
    sw44topo(ndimn, nnode, quad, npoin, nelem, nface, coord, intmat, esuel, bface, fsufa, lfasu,
             &nshell, tshell, intmatl, esuell);
    for (int l = 0; l < nshell; ++l) {
      const int one = 1, idiag = 0;
      int iroff = 0;
      voltetloc(ndimn, nnode, npoin, &one, &one, &one, intmatl + 4 * l, coord, &velel[l], &idiag,
                &iroff);
      if (!(velel[l] > 0.0) || iroff != 0) {
        *ierro = 6;
        return;
      }
    }

    for (int l = 0; l < nshell; ++l) {
      const int e = tshell[l];
      std::copy(intmatl + 4 * l, intmatl + 4 * l + 4, &im(1, e));
      std::copy(esuell + 4 * l, esuell + 4 * l + 4, &ev(1, e));
      qelem[e - 1] = 1.0;
      velem[e - 1] = velel[l];
    }
    for (int l = 0; l < nshell; ++l) {
      const int e = tshell[l];
      for (int k = 1; k <= 4; ++k) {
        const int y = ev(k, e);
        if (y < 0) {
          bf(4, -y) = e;
          continue;
        }
        if (y == 0) continue;
        int f[3], ivoi = 0, jvoi = 0;
        face_of(&im(1, e), k, f);
        findface(nnode, &im(1, y), &ev(1, y), f, &ivoi, &jvoi);
        if (jvoi == 0) {
          (say("  ## ERROR: SWAP44BL: CANNOT FIND FACE IN TET ") << y).write();
          (say("  FACE ") << f[0] << f[1] << f[2]).write();
          print_elem("  ELEM ", y, &im(1, y));
          (say("  FROM TET ") << e).write();
          print_elem("  ELEM ", e, &im(1, e));
          (say("  VOIS ") << e << ev(1, e) << ev(2, e) << ev(3, e) << ev(4, e)).write();
          layer_topology_exit();
        }
        ev(jvoi, y) = e;
      }
    }
    if (iopen != 0) {
      sw44topofa(nnode, nface, nelem, intmat, esuel, bface, fsufa, lfasu, &p, &q, &ifac1, &ifac2,
                 &tshell[0], &tshell[1]);
      for (const int f : {ifac1, ifac2}) {
        double nor[3];
        grnofa2(crd.col(bf(1, f)), crd.col(bf(2, f)), crd.col(bf(3, f)), nor, &aface[f - 1]);
        qface[f - 1] = 1.0;
      }
    }
    *ierro = 0;
    *ntet = nshell;
    std::copy(tshell, tshell + nshell, ltet);
    for (int l = 0; l < nshell; ++l) {
      int bad = 0, e = tshell[l];
      chkvoi2("SWAP44BL", ndimn, nnode, npoin, nelem, nface, coord, intmat, esuel, bface, fsufa,
              lfasu, &e, &bad, 8);
      if (bad != 0) {
        *ierro = 1;
        say("  ## ERROR: SWAP44BL: INVALID DATA BASE ").write();
        layer_topology_exit();
      }
    }
  });
}

}  // extern "C"
