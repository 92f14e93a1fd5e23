// Shells, balls and lines that see through internal faces and non-manifold surface edges.
#include "core/kernel/base/common/status.h"
#include "core/kernel/services/ridge/edge_queries.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"

using dravik::detail::Ints;
using dravik::detail::print_line;
using dravik::detail::put;
using dravik::detail::say;
using dravik::detail::tet_edge;
using dravik::detail::tet_pos;
using dravik::detail::tri_edge;
using dravik::detail::tri_pos;
using dravik::kernel::fafre;
using dravik::kernel::tri_lnoed;

namespace {

void report_not_in_tet(Ints intmat, int t, int ipoi1, int ipoi2) {
  print_line("  ## ERROR: SHELL3MC: EDGE=[", ipoi1, ipoi2, "]");
  print_line("  NOT CONTAINED IN ELEM ", t);
  dravik::ffmt::List line = say("  TET = [");
  put(line, intmat.col(t), 4) << "]";
  line.write();
}

void warn_capacity(const char* head) {
  print_line(head);
  print_line("  POINTS TOO LARGE");
}

// The two tetrahedra of a boundary face: its owner and, for an internal face, the second.
inline void face_tets(Ints bface, Ints fsufa, int f, int out[2]) {
  out[0] = bface(4, f);
  out[1] = fsufa(4, f);
}

// Appends (other, ip) to a line list unless `other` is listed; false when the list is full.
bool add_partner(int* linep, int& n, int mline, int other, int ip) {
  for (int q = 0; q < n; ++q)
    if (linep[2 * q] == other) return true;
  if (n == mline) return false;
  linep[2 * n] = other;
  linep[2 * n + 1] = ip;
  ++n;
  return true;
}

}  // namespace

extern "C" {

void shell3mc(const int* nnode, const int*, const int*, const int* bface_, const int* fsufa_,
              const int* intmat_, const int* esuel_, int* fmark, int* tmark, int* mark,
              const int* ipoi1, const int* ipoi2, const int* ifage, const int* ielge,
              const int* mesue, int* nesue, int* elsue, int* ilsue, const int* mfsue, int* nfsue,
              int* fasue, int* ierro, const int*, int* iopen) {
  const Ints bface{bface_, *nnode}, fsufa{fsufa_, *nnode};
  const Ints intmat{intmat_, *nnode}, esuel{esuel_, *nnode};
  const int p1 = *ipoi1, p2 = *ipoi2, mt = *mesue, mf = *mfsue;
  *ierro = *iopen = *nesue = *nfsue = 0;
  int nt = 0, nf = 0;
  // Stops on a full list: both lists keep what they hold and the shell counts as open.
  auto full = [&] {
    *nesue = nt;
    *nfsue = nf;
    *ierro = 1;
    *iopen = 1;
  };
  if (*ifage >= 1) {
    const int f0 = *ifage;
    if (bface(1, f0) < 1) {
      print_line("  ## ERROR: CALLING SHELL3NM FROM INVALID FACE ", f0);
      print_line("  FACE ", f0, bface(1, f0), bface(2, f0), bface(3, f0));
      *ierro = 1;
      return;
    }
    const int e = tri_edge(bface.col(f0), p1, p2);
    if (e == 0) {
      print_line("  ## ERROR: SHELL3MC: EDGE=[", p1, p2, "]");
      print_line("  NOT CONTAINED IN FACE ", f0);
      print_line("  FACE = [", bface(1, f0), bface(2, f0), bface(3, f0), "]");
      *ierro = 1;
      return;
    }
    // A face and its neighbour that do not fit are a full list; a non-manifold cycle hands
    // back its own code (1 broken, 2 longer than the list).
    const int code = dravik::detail::face_cycle(bface, fsufa, f0, e, mf, fasue, nf);
    if (code == 2 && fsufa(e, f0) >= 0) return full();
    if (code != 0) {
      *nfsue = nf;
      *ierro = code;
      return;
    }
    if (mt >= 1) {
      const int stamp = ++*mark;
      for (int k = 0; k < nf; ++k) {
        int two[2];
        face_tets(bface, fsufa, fasue[k], two);
        for (int t : two) {
          if (t <= 0 || tmark[t - 1] == stamp) continue;
          if (nt == mt) {
            warn_capacity("  ## WARNING: SHELL3MC: NUMBERS OF ELM. SURR.");
            return full();
          }
          elsue[nt++] = t;
          tmark[t - 1] = stamp;
        }
      }
    }
  } else {
    const int t0 = *ielge;
    if (t0 < 1) {
      print_line("  ## ERROR: SHELL3MC : NO SURFACE/VOLUME GERM PROVIDED ", *ifage, t0);
      *ierro = 1;
      return;
    }
    if (intmat(1, t0) < 1) {
      print_line("  ## ERROR: CALLING SHELL3NM FROM INVALID TET ", t0);
      print_line("  TET ", t0, intmat(1, t0), intmat(2, t0), intmat(3, t0), intmat(4, t0));
      *ierro = 1;
      return;
    }
    if (tet_edge(intmat.col(t0), p1, p2) == 0) {
      report_not_in_tet(intmat, t0, p1, p2);
      *ierro = 1;
      return;
    }
    if (mt < 1) return full();
    elsue[nt++] = t0;
  }
  const int stamp = ++*mark;
  for (int k = 0; k < nf; ++k) fmark[fasue[k] - 1] = stamp;
  for (int k = 0; k < nt; ++k) {
    const int t = elsue[k];
    const int e = tet_edge(intmat.col(t), p1, p2);
    if (e == 0) {
      report_not_in_tet(intmat, t, p1, p2);
      *ierro = 1;
      return;
    }
    ilsue[k] = e;
    tmark[t - 1] = stamp;
  }
  // Appends tetrahedron t of the shell; false when the list is full.
  auto take = [&](int from, int t) {
    tmark[t - 1] = stamp;
    const int l = tet_edge(intmat.col(t), p1, p2);
    if (l == 0) {
      dravik::detail::report_wrong_shell(" ## ERROR: SHELL3MC: FATAL: WRONG MESH DATA BASE ",
                                         intmat, esuel, from, t, p1, p2);
      dravik::detail::corrupt_topology();
    }
    if (nt == mt) return false;
    elsue[nt] = t;
    ilsue[nt++] = l;
    return true;
  };
  for (int j = 0; j < nt; ++j) {
    const int t = elsue[j], e = ilsue[j];
    for (int k = 0; k < 2; ++k) {
      const int n = esuel(fafre[e - 1][k], t);
      if (n < 0) {
        const int f = -n;
        int two[2];
        face_tets(bface, fsufa, f, two);
        for (int u : two)
          if (u > 0 && tmark[u - 1] != stamp && !take(t, u)) return full();
        if (fmark[f - 1] != stamp) {
          if (nf == mf) return full();
          fasue[nf++] = f;
          fmark[f - 1] = stamp;
        }
      } else if (n > 0 && tmark[n - 1] != stamp) {
        if (!take(t, n)) return full();
      }
    }
  }
  *nesue = nt;
  *nfsue = nf;
  *iopen = nf > 0 ? 1 : 0;
}

void ball3mc(const int* nnode, const int* npoin, const int* nface, const int*, const int* bface_,
             const int* fsufa_, const int* intmat_, const int* esuel_, int* fmark, int* tmark,
             int* mark, const int* ipoin, const int* ifage, const int* ielge, const int* mesup,
             int* nesup, int* elsup, int* ilsup, const int* mfsup, int* nfsup, int* fasup,
             int* ifsup, int* ierro) {
  const Ints bface{bface_, *nnode}, fsufa{fsufa_, *nnode};
  const Ints intmat{intmat_, *nnode}, esuel{esuel_, *nnode};
  const int ip = *ipoin, mt = *mesup, mf = *mfsup;
  int nt = 0, nf = 0;
  *nfsup = 0;
  *nesup = 0;
  auto overflow = [&] {
    warn_capacity("  ## WARNING: BALL3MC: NUMBERS OF ELM. SURR.");
    *nesup = nt;
    *nfsup = nf;
    *ierro = 1;
  };
  if (*ifage >= 1) {
    ballfr(nnode, npoin, nface, bface_, fsufa_, fmark, mark, ipoin, ifage, mfsup, nfsup, fasup,
           ifsup, ierro);
    DRAVIK_PASS_IERRO(*ierro);
    nf = *nfsup;
    const int stamp = ++*mark;
    for (int k = 0; k < nf; ++k) {
      int two[2];
      face_tets(bface, fsufa, fasup[k], two);
      for (int t : two) {
        if (t <= 0 || tmark[t - 1] == stamp) continue;
        if (nt == mt) return overflow();
        elsup[nt] = t;
        ilsup[nt++] = 0;
        tmark[t - 1] = stamp;
      }
    }
  } else {
    if (*ielge < 1) {
      print_line("  ## ERROR: BALL3MC : NO SURFACE/VOLUME GERM PROVIDED ", *ifage, *ielge);
      *ierro = 1;
      return;
    }
    if (mt < 1) return overflow();
    elsup[0] = *ielge;
    ilsup[nt++] = 0;
  }
  const int stamp = ++*mark;
  for (int k = 0; k < nt; ++k) {
    const int t = elsup[k];
    const int p = tet_pos(intmat.col(t), ip);
    if (p == 0) {
      print_line("  ## ERROR: BALL3MC: ELEMENT ", t, " DOES NOT CONTAIN POINT ", ip);
      {  // the line is released before the exit, which may jump
        dravik::ffmt::List line = say(" TET  = [");
        put(line, intmat.col(t), 4) << "] num " << t;
        line.write();
      }
      print_line(" TEMPORARY STOP BUT MAY CONTINUE BALL3 (KR_TOPO)");
      *ierro = 1;
      *nesup = *nfsup = 0;
      dravik::detail::corrupt_topology();
    }
    ilsup[k] = p;
    tmark[t - 1] = stamp;
  }
  for (int k = 0; k < nf; ++k) fmark[fasup[k] - 1] = stamp;
  for (int j = 0; j < nt; ++j) {
    const int t = elsup[j], h = ilsup[j];
    for (int m = 1; m <= 4; ++m) {
      if (m == h) continue;
      const int n = esuel(m, t);
      int next = 0;
      if (n < 0) {
        const int f = -n;
        if (fmark[f - 1] != stamp) {
          fmark[f - 1] = stamp;
          if (nf == mf) {
            *nesup = nt;
            *nfsup = nf;
            *ierro = 1;
            return;
          }
          fasup[nf] = f;
          ifsup[nf++] = tri_pos(bface.col(f), ip);
        }
        int two[2];
        face_tets(bface, fsufa, f, two);
        if (two[0] > 0 && tmark[two[0] - 1] != stamp)
          next = two[0];
        else if (two[1] > 0 && tmark[two[1] - 1] != stamp)
          next = two[1];
      } else if (n > 0 && tmark[n - 1] != stamp) {
        next = n;
      }
      if (next == 0) continue;
      tmark[next - 1] = stamp;
      if (const int v = tet_pos(intmat.col(next), ip)) {
        if (nt == mt) {
          *nesup = nt;
          *nfsup = nf;
          *ierro = 1;
          return;
        }
        elsup[nt] = next;
        ilsup[nt++] = v;
      }
    }
  }
  *nesup = nt;
  *nfsup = nf;
  *ierro = 0;
}

void edgefr2nm(const int* nnode, const int* npoin, const int* nface, const int* nelem,
               const int* bface_, const int* fsufa, const int* intmat, const int* esuel, int* pmark,
               int* fmark, int* tmark, int* mark, const int* ipoin, const int* iface,
               const int* mfsup, int* nfsup, int* fasup, int* ifsup, int* degfr, const int* mesup,
               int* nesup, int* elsup, int* ilsup, const int* mbedg, int* nbedg, int* bedge,
               int* belem, int* ierro) {
  const Ints bface{bface_, *nnode};
  *nbedg = *nesup = *degfr = *nfsup = 0;
  int owner = *iface >= 1 ? bface(4, *iface) : 0;
  ball3mc(nnode, npoin, nface, nelem, bface_, fsufa, intmat, esuel, fmark, tmark, mark, ipoin,
          iface, &owner, mesup, nesup, elsup, ilsup, mfsup, nfsup, fasup, ifsup, ierro);
  DRAVIK_PASS_IERRO(*ierro, print_line("  ## ERROR: EDGEFR2NM: BALL3MC FAILS "), *degfr = -1);
  const int stamp = ++*mark;
  for (int j = 0; j < *nfsup; ++j) ifsup[j] = tri_pos(bface.col(fasup[j]), *ipoin);
  *ierro = dravik::detail::surface_edges(bface, pmark, stamp, *nfsup, fasup, ifsup, *mbedg, *nbedg,
                                         bedge, belem, "EDGEFR2NM");
  *degfr = *nbedg;
}

void line3mc(const int* ipoin, const int* nnode, const int*, const int* bface_, const int* fsufa_,
             const int* nfsup, const int* fasup, const int* mline, int* nline, int* linep,
             int* ierro) {
  const Ints bface{bface_, *nnode}, fsufa{fsufa_, *nnode};
  const int ip = *ipoin;
  int n = 0;
  *ierro = 0;
  for (int k = 0; k < *nfsup; ++k) {
    const int f = fasup[k];
    for (int e = 1; e <= 3; ++e) {
      if (fsufa(e, f) > 0) continue;
      const int a = bface(tri_lnoed[e - 1][0], f), b = bface(tri_lnoed[e - 1][1], f);
      if (a != ip && b != ip) continue;
      if (!add_partner(linep, n, *mline, a == ip ? b : a, ip)) {
        *nline = n;
        *ierro = 1;
        return;
      }
    }
  }
  *nline = n;
}

}  // extern "C"

extern "C" void lineedge(int64_t* izor, const int* nnode, const int* nconi, const int* nboun,
                         const int* npoin, const int*, const int* bconi, const int* lpoib,
                         const int* bface_, const int*, const int* ipoin, const int* nfsup,
                         const int* fasup, const int* mline, int* nline, int* linep, int* ierro) {
  const Ints bface{bface_, *nnode};
  int ip = *ipoin, n = 0;
  *ierro = 0;
  *nline = 0;
  for (int k = 0; k < *nfsup; ++k) {
    const int f = fasup[k];
    for (int e = 1; e <= 3; ++e) {
      int a = bface(tri_lnoed[e - 1][0], f), b = bface(tri_lnoed[e - 1][1], f);
      if (a != ip && b != ip) continue;
      if (isridge(izor, nconi, npoin, nboun, lpoib, bconi, &a, &b) == 0) continue;
      if (!add_partner(linep, n, *mline, a == ip ? b : a, ip)) {
        *nline = n;
        *ierro = 1;
        return;
      }
    }
  }
  *nline = n;
}
