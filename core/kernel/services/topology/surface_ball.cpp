// Surface balls: the boundary faces around a boundary vertex, and the surface edges there.
#include "core/foundation/hash_kernel.h"
#include "core/kernel/base/common/status.h"
#include "core/kernel/services/ridge/edge_queries.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"

using dravik::detail::Ints;
using dravik::detail::print_line;
using dravik::detail::tri_pos;
using dravik::kernel::tri_il2ed;
using dravik::kernel::tri_lnoed;

namespace dravik::detail {

void report_vertex_not_in_face(const char* who, Ints bface, int iface, int ipoin) {
  ffmt::List head = say("  ## ERROR: ");
  head << who << ": FACE " << iface << " DOES NOT CONTAIN POINT " << ipoin;
  head.write();
  ffmt::List line = say("  FACE  = [");
  put(line, bface.col(iface), 3) << "] num " << iface;
  line.write();
}

void report_deleted_neighbour(const char* head, Ints bface, Ints fsufa, int b, int d) {
  print_line(head);
  print_line(" POINTER TO A DELETED FACE");
  ffmt::List l1 = say("  Face = [");
  put(l1, bface.col(b), 3) << "], num " << b;
  l1.write();
  ffmt::List l2 = say("  Voi  = [");
  put(l2, fsufa.col(b), 3) << "]";
  l2.write();
  ffmt::List l3 = say("  Face = [");
  put(l3, bface.col(d), 4) << "], num " << d;
  l3.write();
  ffmt::List l4 = say("  Voi  = [");
  put(l4, fsufa.col(d), 4) << "]";
  l4.write();
}

int face_ball(Ints bface, Ints fsufa, int* fmark, int* mark, int ipoin, int iface, int mfsup,
              int& nfsup, int* fasup, int* ilsup, FaceBallKind kind, const EdgeGate& gate) {
  if (iface < 1) return 1;
  const int i = tri_pos(bface.col(iface), ipoin);
  if (i == 0) {
    report_vertex_not_in_face("BALLFR", bface, iface, ipoin);
    nfsup = 0;
    return 1;
  }
  auto overflow = [&] {
    print_line("  ## WARNING: BALLFR: NUMBERS OF FACES SURR. ");
    print_line("  POINTS TOO LARGE");
    print_line(kind == FaceBallKind::manifold ? "  Increase mfsup, Current value "
                                              : "  INCREASE MFSUP, CURRENT VALUE ",
               mfsup);
    nfsup = mfsup;
    return 1;
  };
  if (mfsup < 1) return overflow();
  const int stamp = ++*mark;
  int n = 0;
  fasup[n] = iface;
  ilsup[n++] = i;
  fmark[iface - 1] = stamp;
  // Lists f when it holds the vertex; stamps it either way. False when the list is full.
  auto visit = [&](int f) {
    if (fmark[f - 1] == stamp) return true;
    if (int p = tri_pos(bface.col(f), ipoin)) {
      if (n == mfsup) return false;
      fasup[n] = f;
      ilsup[n++] = p;
    }
    fmark[f - 1] = stamp;
    return true;
  };
  const char* deleted = kind == FaceBallKind::manifold ? " ## ERROR: BALLFRI: VOIS DATA BASE FALSE:"
                                                       : " ## ERROR: BALLFR: VOIS DATA BASE FALSE:";
  int cycle[kCycleCap];
  for (int j = 0; j < n; ++j) {
    const int b = fasup[j], a = ilsup[j];
    for (int e = 1; e <= 3; ++e) {
      if (e == a) continue;
      const int d = fsufa(e, b);
      if (d == 0) continue;
      if (d < 0) {
        if (kind != FaceBallKind::all_edges) continue;
        int nc = 0;
        if (int code = face_cycle(bface, fsufa, b, e, kCycleCap, cycle, nc)) {
          print_line("  ## ERROR: BALLFR: NON-MANIFOLD EDGE FAILS ");
          nfsup = n;
          return code;
        }
        for (int k = 0; k < nc; ++k)
          if (!visit(cycle[k])) return overflow();
        continue;
      }
      if (kind == FaceBallKind::gated && !gate.pass(gate.ctx, b, e, d)) continue;
      if (bface(1, d) <= 0) {
        report_deleted_neighbour(deleted, bface, fsufa, b, d);
        nfsup = n;
        return 1;
      }
      if (!visit(d)) return overflow();
    }
  }
  nfsup = n;
  return 0;
}

}  // namespace dravik::detail

namespace {

// The rotation walk of ballfri_nm and ballfri0_nm. `report` prints the message for a face
// without the vertex; `full` handles a full list and returns the error code.
template <class Report, class Full>
int rotate_ball(Ints bface, Ints fsufa, int ipoin, int iface, int mfsup, int& nfsup, int* fasup,
                int* ilsup, Report&& report, Full&& full) {
  int n = 0, dir = 1, f = iface, i0 = 0;
  for (;;) {
    const int i = tri_pos(bface.col(f), ipoin);
    if (i == 0) {
      report(f, n);
      nfsup = 0;
      return 1;
    }
    if (n == mfsup) {
      nfsup = mfsup;
      return full();
    }
    if (n == 0) i0 = i;
    fasup[n] = f;
    if (ilsup) ilsup[n] = i;
    ++n;
    const int next = fsufa(tri_lnoed[i - 1][dir - 1], f);
    if (next == iface) break;
    if (next > 0) {
      f = next;
      continue;
    }
    // A free or non-manifold edge ends this direction; go round the other way from the germ.
    if (dir == 2) break;
    dir = 2;
    f = fsufa(tri_lnoed[i0 - 1][1], iface);
    if (f < 1) break;
  }
  nfsup = n;
  return 0;
}

}  // namespace

extern "C" {

int getpoinface(const int*, const int* bface, const int* ipoin, int* ierro) {
  const int p = tri_pos(bface, *ipoin);
  *ierro = p == 0 ? 1 : 0;
  return p;
}

void ballfr(const int* nnode, const int*, const int*, const int* bface, const int* fsufa,
            int* fmark, int* mark, const int* ipoin, const int* iface, const int* mfsup, int* nfsup,
            int* fasup, int* ilsup, int* ierro) {
  *ierro = dravik::detail::face_ball(Ints{bface, *nnode}, Ints{fsufa, *nnode}, fmark, mark, *ipoin,
                                     *iface, *mfsup, *nfsup, fasup, ilsup,
                                     dravik::detail::FaceBallKind::all_edges, {});
}

void ballfri(const int* nnode, const int*, const int*, const int* bface, const int* fsufa,
             int* fmark, int* mark, const int* ipoin, const int* iface, const int* mfsup,
             int* nfsup, int* fasup, int* ilsup, int* ierro) {
  *ierro = dravik::detail::face_ball(Ints{bface, *nnode}, Ints{fsufa, *nnode}, fmark, mark, *ipoin,
                                     *iface, *mfsup, *nfsup, fasup, ilsup,
                                     dravik::detail::FaceBallKind::manifold, {});
}

void ballfrcon(int64_t* izor, const int* nnode, const int* nconi, const int* npoin,
               const int* nboun, const int*, const int* lpoib, const int* bconi, const int* bface,
               const int* fsufa, const int* lfasu, int* fmark, int* mark, const int* ipoin,
               const int* iface, const int* mfsup, int* nfsup, int* fasup, int* ilsup, int* ierro) {
  // Crosses an edge only towards a face of the same reference, and only when the edge
  // hash gives it a type.
  struct Context {
    int64_t* izor;
    const int *nconi, *npoin, *nboun, *lpoib, *bconi, *lfasu;
    Ints bface;
  } ctx{izor, nconi, npoin, nboun, lpoib, bconi, lfasu, Ints{bface, *nnode}};
  dravik::detail::EdgeGate gate;
  gate.ctx = &ctx;
  gate.pass = [](void* p, int b, int e, int d) {
    auto& c = *static_cast<Context*>(p);
    if (c.lfasu[d - 1] != c.lfasu[b - 1]) return false;
    int a1 = c.bface(tri_lnoed[e - 1][0], b), a2 = c.bface(tri_lnoed[e - 1][1], b);
    return isridge(c.izor, c.nconi, c.npoin, c.nboun, c.lpoib, c.bconi, &a1, &a2) != 0;
  };
  *ierro = dravik::detail::face_ball(Ints{bface, *nnode}, Ints{fsufa, *nnode}, fmark, mark, *ipoin,
                                     *iface, *mfsup, *nfsup, fasup, ilsup,
                                     dravik::detail::FaceBallKind::gated, gate);
}

void ballfr_nm(const int* nnode, const int*, const int*, const int* bface_, const int* fsufa_,
               const int* ipoin, const int* iface, const int* mfsup, int* nfsup, int* fasup,
               int* ilsup, int* ierro) {
  const Ints bface{bface_, *nnode}, fsufa{fsufa_, *nnode};
  const int ip = *ipoin;
  *nfsup = 0;
  if (*iface < 1) {
    *ierro = 1;
    return;
  }
  if (tri_pos(bface.col(*iface), ip) == 0) {
    dravik::detail::report_vertex_not_in_face("BALLFR", bface, *iface, ip);
    *ierro = 1;
    return;
  }
  int nhash = 64, head[64], cap = *mfsup;
  kr_inihshmrk(&nhash, head);
  auto add = [&](int f) {
    kr_addhshmrk(&f, &nhash, head, &cap, nfsup, fasup, ilsup, ierro);
    if (*ierro == 0) return true;
    print_line("  ## ERROR: BALLFR_NM: KR_ADDHSHMRK FAILED ");
    return false;
  };
  if (!add(*iface)) return;
  int cycle[dravik::detail::kCycleCap];
  for (int j = 0; j < *nfsup; ++j) {
    const int f = fasup[j];
    for (int e = 1; e <= 3; ++e) {
      if (bface(e, f) == ip) continue;
      const int d = fsufa(e, f);
      if (d > 0) {
        if (!add(d)) return;
      } else if (d < 0) {
        int nc = 0;
        if (int code = dravik::detail::face_cycle(bface, fsufa, f, e, dravik::detail::kCycleCap,
                                                  cycle, nc)) {
          print_line("  ## ERROR: BALLFR_NM: NON-MANIFOLD EDGE FAILS ");
          *ierro = code;
          return;
        }
        for (int k = 0; k < nc; ++k)
          if (!add(cycle[k])) return;
      }
    }
  }
  *ierro = 0;
}

void ballfri_nm(const int* nnode, const int*, const int*, const int* bface_, const int* fsufa,
                const int* ipoin, const int* iface, const int* mfsup, int* nfsup, int* fasup,
                int* ilsup, int* ierro) {
  const Ints bface{bface_, *nnode};
  if (*iface <= 0) {
    *nfsup = 0;
    print_line("  ## ERROR: BALLFRI_NM: INVALID STARTING FACE ", *iface);
    *ierro = 1;
    return;
  }
  *ierro = rotate_ball(
      bface, Ints{fsufa, *nnode}, *ipoin, *iface, *mfsup, *nfsup, fasup, ilsup,
      [&](int f, int n) {
        print_line("  ## ERROR: BALLFRI_NM: FACE ", f, " DOES NOT CONTAIN POINT ", *ipoin);
        dravik::ffmt::List line = dravik::detail::say("  FACE  = [");
        dravik::detail::put(line, bface.col(f), 3) << "] num " << f << " nfsup " << n;
        line.write();
      },
      [] { return 1; });
}

void ballfri0_nm(const int* nnode, const int*, const int*, const int* bface_, const int* fsufa,
                 const int* ipoin, const int* iface, const int* mfsup, int* nfsup, int* fasup,
                 int* ierro) {
  const Ints bface{bface_, *nnode};
  if (*iface <= 0) {
    *nfsup = 0;
    *ierro = 1;
    return;
  }
  *ierro = rotate_ball(
      bface, Ints{fsufa, *nnode}, *ipoin, *iface, *mfsup, *nfsup, fasup, nullptr,
      [&](int f, int) {
        dravik::detail::report_vertex_not_in_face("BALLFRI0_NM", bface, f, *ipoin);
      },
      [&] {
        print_line("  ## WARNING: BALLFRI0_NM: NUMBERS OF FACES SURR. ");
        print_line("  POINTS TOO LARGE");
        print_line("  INCREASE MFSUP, CURRENT VALUE ", *mfsup);
        return 1;
      });
}

void edgefr2(const int* nnode, const int* npoin, const int* nface, const int* bface_,
             const int* fsufa, int* pmark, int* fmark, int* mark, const int* ipoin,
             const int* iface, const int* mfsup, int* nfsup, int* fasup, int* ifsup, int* degfr,
             const int* mbedg, int* nbedg, int* bedge, int* belem, int* ierro) {
  *degfr = *nbedg = 0;
  ballfr(nnode, npoin, nface, bface_, fsufa, fmark, mark, ipoin, iface, mfsup, nfsup, fasup, ifsup,
         ierro);
  DRAVIK_PASS_IERRO(*ierro, print_line("  ## ERROR: EDGEFR2: BALL3MC FAILS "), *degfr = -1);
  *ierro = dravik::detail::surface_edges(Ints{bface_, *nnode}, pmark, ++*mark, *nfsup, fasup, ifsup,
                                         *mbedg, *nbedg, bedge, belem, "EDGEFR2");
  *degfr = *nbedg;
}

}  // extern "C"

namespace dravik::detail {

int surface_edges(Ints bface, int* pmark, int stamp, int nfsup, const int* fasup, const int* ifsup,
                  int mbedg, int& nbedg, int* bedge, int* belem, const char* who) {
  int n = 0;
  for (int j = 0; j < nfsup; ++j) {
    const int u = fasup[j], i = ifsup[j];
    if (i < 1) continue;
    for (int k = 0; k < 2; ++k) {
      const int t = bface(tri_il2ed[i - 1][k], u);
      if (pmark[t - 1] == stamp) continue;
      if (n == mbedg) {
        ffmt::List line = say("  ## ERROR: ");
        line << who << ": INCREASE MBEDG" << mbedg;
        line.write();
        print_line("  RE-COMPILATION NEEDED");
        nbedg = n;
        return 1;
      }
      bedge[n] = t;
      pmark[t - 1] = stamp;
      belem[n++] = u;
    }
  }
  nbedg = n;
  return 0;
}

}  // namespace dravik::detail
