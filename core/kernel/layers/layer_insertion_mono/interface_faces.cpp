#include "core/kernel/layers/layer_insertion_mono/interface_faces.h"

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/layers/layer_body/column_colours.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/topology/shell_lists.h"
#include "core/kernel/services/topology/topology.h"

namespace {

using dravik::detail::say;
using dravik::kernel::lnofa;

constexpr int kAssignBall = 1000;
// Edge e of an interface face: (2, 3), (1, 3), (1, 2).
constexpr int kFaceEdge[3][2] = {{1, 2}, {0, 2}, {0, 1}};

struct AssignBall {
  int elsup[kAssignBall], ilsup[kAssignBall];
};
struct AssignBallUse : dravik::WorkUse<AssignBall> {
  static constexpr char name[] = "BLASSIGNFACE BALL";
};

const int* face_tet(const int* a, int nnode, int t) {
  return a + static_cast<long>(nnode) * (t - 1);
}

[[noreturn]] void ball_failed(const int* intmat, int nnode, int nelem, int ip, int ie) {
  (say("  ## ERROR: BALL3 FAILS IN BLINTERFACE, POINT ") << ip).write();
  if (ie >= 1 && ie <= nelem) {
    const int* v = face_tet(intmat, nnode, ie);
    (say("  IELEM ") << ie << "=" << v[0] << v[1] << v[2] << v[3]).write();
  }
  dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

bool same_edge(const int* f, int e, const int* g, int e2) {
  const int a = f[kFaceEdge[e][0]], b = f[kFaceEdge[e][1]];
  const int c = g[kFaceEdge[e2][0]], d = g[kFaceEdge[e2][1]];
  return (a == c && b == d) || (a == d && b == c);
}

// Links face k to the faces gathered before it across its three edges.
void link_face(int k, dravik::Table<int, 4> itf, dravik::Table<int, 4> its) {
  for (int e = 0; e < 3; ++e) {
    its(e + 1, k) = 0;
    bool found = false;
    for (int m = 1; m < k && !found; ++m)
      for (int e2 = 0; e2 < 3 && !found; ++e2) {
        if (!same_edge(&itf(1, k), e, &itf(1, m), e2)) continue;
        found = true;
        its(e + 1, k) = m;
        if (its(e2 + 1, m) != 0) say("  ## WARNING : NOT MANIFOLD INTERFACE ").write();
        its(e2 + 1, m) = k;
      }
  }
}

// base and fbase of the new tetrahedra and boundary faces; the new faces lose their colour.
void refresh_links(int nnode, int nele0, int nelem, int nfac0, int nface, const int* lpoib,
                   int* base, int* fbase, const int* intmat, const int* bface, int* colfac) {
  for (int ie = nele0 + 1; ie <= nelem; ++ie) {
    const int* v = face_tet(intmat, nnode, ie);
    if (v[0] <= 0) continue;
    for (int j = 0; j < 4; ++j) base[v[j] - 1] = ie;
  }
  dravik::Table<const int, 4> bf(bface);
  for (int f = nfac0 + 1; f <= nface; ++f) {
    if (bf(1, f) <= 0) continue;
    for (int k = 1; k <= 3; ++k) {
      const int v = bf(k, f), ib = lpoib[v - 1];
      if (ib < 1) {
        say("  ## ERROR : UPDATE BASE: WRONG LINK TO BDRY ").write();
        (say(" POINT ") << v << " LPOIB " << ib).write();
        (say(" bface = ") << bf(1, f) << bf(2, f) << bf(3, f) << bf(4, f)).write();
        dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
      fbase[ib - 1] = f;
    }
    colfac[f - 1] = 0;
  }
}

}  // namespace

extern "C" {

void blinterface(const int* ilayer, const int* ndimn, const int* nnode, const int* npoin,
                 const int* nelem, const int*, const int*, const double* coord, const int* bface,
                 const int*, const int* lfasu, const int* blref, const int* intmat,
                 const int* esuel, const int* coltet, const int*, const int*, int* mark, int*, int*,
                 int* tmark, const int* ip, const int* iebas, const int* nmuln, const int* lmuln,
                 const int*, const double* blnor, const int* mesup, int* nesup, int* elsup,
                 int* ilsup, const int* mitfa, int* nitfa, int* itfac, int* itsup, int* itmrk,
                 int* itlnk, double* itnor, double* itdot) {
  int err = 0;
  ball3(nnode, npoin, nelem, intmat, esuel, tmark, mark, ip, iebas, mesup, nesup, elsup, ilsup,
        &err);
  if (err != 0) ball_failed(intmat, *nnode, *nelem, *ip, *iebas);
  dravik::Table<int, 4> itf(itfac), its(itsup);
  dravik::Table<const int, 4> bf(bface);
  *nitfa = 0;
  for (int i = 0; i < *nesup; ++i) {
    const int t = elsup[i];
    if (t <= 0) continue;
    const int* v = face_tet(intmat, *nnode, t);
    const int* nb = face_tet(esuel, *nnode, t);
    for (int j = 1; j <= 4; ++j) {
      if (j == ilsup[i]) continue;
      const int o = nb[j - 1];
      int tri[3], owner, local;
      if (o < 0 && blref[lfasu[-o - 1] - 1] == 1) {
        tri[0] = bf(1, -o), tri[1] = bf(2, -o), tri[2] = bf(3, -o);
        owner = o, local = 0;
      } else if (o > 0 && coltet[o - 1] != coltet[t - 1] && coltet[o - 1] != 0 &&
                 coltet[o - 1] < *ilayer) {
        tri[0] = v[lnofa[j - 1][0] - 1], tri[1] = v[lnofa[j - 1][2] - 1];
        tri[2] = v[lnofa[j - 1][1] - 1];
        owner = t, local = j;
      } else {
        continue;
      }
      if (*nitfa >= *mitfa) {
        (say("  ## ERROR: BLINTERFACE: INCREASE MITFA ") << *mitfa).write();
        say("  RE-COMPILATION NEEDED ").write();
        dravik::raise_exit(DRAVIK_EXIT_BUFFER);
      }
      const int k = ++*nitfa;
      itf(1, k) = tri[0], itf(2, k) = tri[1], itf(3, k) = tri[2], itf(4, k) = owner;
      its(4, k) = local;
      link_face(k, itf, its);
      itlnk[k - 1] = itmrk[k - 1] = 0;
      gnorfa_out(npoin, coord, tri, &itnor[3 * (k - 1)]);
    }
  }
  const int ld = *ndimn;
  for (int k = 1; k <= *nitfa; ++k) {
    const double* fn = &itnor[3 * (k - 1)];
    itdot[k - 1] = 0.1;
    itlnk[k - 1] = 0;
    for (int i = 0; i < *nmuln; ++i) {
      const int n = lmuln[i];
      const double* d = &blnor[static_cast<long>(ld) * (n - 1)];
      const double c = d[0] * fn[0] + d[1] * fn[1] + d[2] * fn[2];
      if (c > itdot[k - 1]) itlnk[k - 1] = n, itdot[k - 1] = c;
    }
    if (itlnk[k - 1] != 0) continue;
    say("  ## WARNING: A FACE WITH NO VISIBILITY ").write();
    (say(" FACE ") << itf(1, k) << itf(2, k) << itf(3, k)).write();
    (say(" DOT-MAX ") << itdot[k - 1]).write();
    say("  => CHECK ! ").write();
  }
}

void blassignface(const int*, const int* nnode, const int* npoin, const int*, const int* nelem,
                  const double*, const int* bface, const int*, const int*, const int* intmat,
                  const int* esuel, const int* base, int* mark, int*, int*, int* tmark,
                  const int* ip, const int* inor, const double*, const int* nitfa, const int* itfac,
                  const int* itsup, const int*, const int* itlnk, const double*, const double*,
                  const int* mesup, int* nesup, int* elsup, int*, int* insert) {
  *insert = 0;
  *nesup = 0;
  bool ball_bad = false, full = false;
  dravik::run_entry([&] {
    dravik::WorkLease<AssignBallUse> lease(1);
    AssignBall& w = lease[0];
    const int cap = kAssignBall;
    int nball = 0, err = 0;
    ball3(nnode, npoin, nelem, intmat, esuel, tmark, mark, ip, &base[*ip - 1], &cap, &nball,
          w.elsup, w.ilsup, &err);
    if (err != 0) {
      ball_bad = true;
      return;
    }
    const int stamp = ++*mark;
    dravik::Table<const int, 4> itf(itfac), its(itsup), bf(bface);
    auto append = [&](int t) {
      if (t <= 0 || tmark[t - 1] == stamp) return;
      if (*nesup >= *mesup) {
        full = true;
        return;
      }
      tmark[t - 1] = stamp;
      elsup[(*nesup)++] = t;
    };
    for (int k = 1; k <= *nitfa && !full; ++k) {
      if (itlnk[k - 1] != *inor) continue;
      const int t = itf(4, k);
      if (t > 0) {
        append(t);
        append(face_tet(esuel, *nnode, t)[its(4, k) - 1]);
      } else if (t < 0) {
        append(bf(4, -t));
      }
    }
    for (int k = 1; k <= *nitfa && !full; ++k) {
      if (itlnk[k - 1] != *inor) continue;
      for (int e = 0; e < 3; ++e) {
        const int m = its(e + 1, k);
        if (m <= k || itlnk[m - 1] != *inor) continue;
        int a = itf(kFaceEdge[e][0] + 1, k), b = itf(kFaceEdge[e][1] + 1, k), err2 = 0;
        // Seeded here so that a full list is reported rather than ending the run.
        int seed = 0;
        for (int i = 0; i < nball && seed == 0; ++i) {
          const int* v = face_tet(intmat, *nnode, w.elsup[i]);
          int n = 0;
          for (int j = 0; j < 4; ++j) n += v[j] == a || v[j] == b;
          if (n == 2) seed = w.elsup[i];
        }
        if (seed == 0) {
          addshltet(&a, &b, nnode, nelem, intmat, esuel, mark, tmark, mesup, nesup, elsup, &nball,
                    w.elsup, &err2);
          continue;
        }
        addshltet2(&a, &b, &seed, nnode, nelem, intmat, esuel, mark, tmark, mesup, nesup, elsup,
                   &err2);
        if (err2 == DRAVIK_SHELL_LIST_FULL) {
          full = true;
          return;
        }
      }
    }
  });
  if (ball_bad) ball_failed(intmat, *nnode, *nelem, *ip, base[*ip - 1]);
  if (full) {
    // A cavity cut short would insert the point into part of its faces only.
    (say("  ## ERROR: BLASSIGNFACE: INCREASE MESUP ") << *mesup).write();
    return;
  }
  *insert = 1;
}

void updatebasemulti(const int* ilayer, const int* iblnd, const int* nnode, const int*, const int*,
                     const int* nele0, const int* nelem, const int* nfac0, const int* nface,
                     const int*, const int*, const int* nitfa, const int* itfac, const int*,
                     const int*, const int*, const int*, const int* lpoib, int* base, int* fbase,
                     const int* intmat, const int*, int* coltet, const int* bface, int* colfac,
                     const int*, const int*, int* mark, int* pmark, int*, const int*, int*, int*,
                     int*) {
  refresh_links(*nnode, *nele0, *nelem, *nfac0, *nface, lpoib, base, fbase, intmat, bface, colfac);
  if (*iblnd != 0) return;
  const int stamp = ++*mark;
  dravik::Table<const int, 4> itf(itfac);
  for (int k = 1; k <= *nitfa; ++k)
    if (itf(1, k) > 0)
      for (int s = 1; s <= 3; ++s) pmark[itf(s, k) - 1] = stamp;
  for (int ie = *nele0 + 1; ie <= *nelem; ++ie) {
    const int* v = face_tet(intmat, *nnode, ie);
    if (v[0] <= 0) continue;
    int marked = 0;
    for (int j = 0; j < 4; ++j) marked += pmark[v[j] - 1] == stamp;
    if (marked < 3) continue;
    auto holds = [&](int p) { return v[0] == p || v[1] == p || v[2] == p || v[3] == p; };
    for (int k = 1; k <= *nitfa; ++k)
      if (itf(1, k) > 0 && holds(itf(1, k)) && holds(itf(2, k)) && holds(itf(3, k))) {
        coltet[ie - 1] = *ilayer;
        break;
      }
  }
}

void updatebasemono(const int* ilayer, const int* iblnd, const int* nnode, const int* npoin,
                    const int*, const int* nele0, const int* nelem, const int* nfac0,
                    const int* nface, const int* ip, const int*, const int* colpoi,
                    const int* blprv, const int* blnxt, const int* lpoib, int* base, int* fbase,
                    const int* intmat, const int* esuel, int* coltet, const int* bface, int* colfac,
                    int* mark, int*, int* tmark, const int* mesup, int* nesup, int* elsup,
                    int* ilsup) {
  refresh_links(*nnode, *nele0, *nelem, *nfac0, *nface, lpoib, base, fbase, intmat, bface, colfac);
  if (*iblnd != 0) return;
  int err = 0;
  ball3(nnode, npoin, nelem, intmat, esuel, tmark, mark, ip, &base[*ip - 1], mesup, nesup, elsup,
        ilsup, &err);
  if (err != 0) {
    say(" ## ERROR: BALL3 FAIL IN BLUPDATEBASE").write();
    (say(" IP ") << *ip).write();
    dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  const int lo = *ilayer, up = *ilayer + 1, idiag = 0;
  // Older (0 < colour <= ilayer) and new-layer vertices of T, with the position of the odd one.
  auto levels = [&](const int* v, int& nold, int& nnew, int& jold, int& jnew) {
    nold = nnew = jold = jnew = 0;
    for (int j = 0; j < 4; ++j) {
      const int c = colpoi[v[j] - 1];
      if (c > 0 && c <= lo) ++nold, jold = j + 1;
      if (c == up) ++nnew, jnew = j + 1;
    }
  };
  for (int i = 0; i < *nesup; ++i) {
    const int t = elsup[i];
    const int* v = face_tet(intmat, *nnode, t);
    int nold, nnew, jold, jnew;
    levels(v, nold, nnew, jold, jnew);
    if (nold != 3 || nnew != 1) continue;
    coltet[t - 1] = *ilayer;
    const int u = v[jnew - 1];
    bool linked = false;
    for (int j = 0; j < 4; ++j)
      linked |= v[j] == blprv[u - 1] || (colpoi[v[j] - 1] == lo && blnxt[v[j] - 1] == u);
    if (linked)
      blcolortet(nnode, ilayer, npoin, nelem, blprv, blnxt, colpoi, intmat, esuel, coltet, &t,
                 &jnew, &idiag);
  }
  for (int i = 0; i < *nesup; ++i) {
    const int t = elsup[i];
    const int* v = face_tet(intmat, *nnode, t);
    int nold, nnew, jold, jnew;
    levels(v, nold, nnew, jold, jnew);
    if (nold != 1 || nnew != 3) continue;
    const int* nb = face_tet(esuel, *nnode, t);
    bool closed = true;
    for (int j = 1; j <= 4; ++j)
      if (j != jold) closed &= nb[j - 1] > 0 && coltet[nb[j - 1] - 1] == *ilayer;
    if (closed) coltet[t - 1] = *ilayer;
  }
  for (int i = 0; i < *nesup; ++i) {
    const int t = elsup[i];
    if (coltet[t - 1] == 0) continue;
    const int* nb = face_tet(esuel, *nnode, t);
    for (int j = 0; j < 4; ++j)
      if (nb[j] < 0) colfac[-nb[j] - 1] = coltet[t - 1];
  }
}

void prtbase(const int* nnode, const int*, const int* intmat, const int* ie, const int* ip) {
  auto l = say("point ");
  l << *ip << " base " << *ie;
  if (*ie > 0) {
    const int* v = face_tet(intmat, *nnode, *ie);
    l << "=" << v[0] << v[1] << v[2] << v[3];
  }
  l.write();
}

}  // extern "C"
