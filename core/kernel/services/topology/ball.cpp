// Vertex balls and the neighbour queries built on them.
#include "core/foundation/hash_kernel.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/topology/point_edges.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"

using dravik::detail::Ints;
using dravik::detail::print_line;
using dravik::detail::tet_pos;
using dravik::kernel::ed2fa1;
using dravik::kernel::ed2fa2;
using dravik::kernel::il2ed;

namespace {

// Fixed capacity of the neighbour list of degre3 and of the ball lists of degre3s.
constexpr int kDegreeCap = 5000;

struct DegreeNeighbours : dravik::WorkUse<int> {
  static constexpr char name[] = "DEGRE3 NEIGHBOURS";
};
struct DegreeFlags : dravik::WorkUse<int> {
  static constexpr char name[] = "DEGRE3 FLAGS";
};
struct DegreeBallTets : dravik::WorkUse<int> {
  static constexpr char name[] = "DEGRE3S BALL";
};
struct DegreeBallSlots : dravik::WorkUse<int> {
  static constexpr char name[] = "DEGRE3S BALL SLOTS";
};

void report_vertex_not_in_tet(Ints intmat, int ielem, int ipoin) {
  print_line("  ## ERROR: BALL3: ELEMENT ", ielem, " DOES NOT CONTAIN POINT ", ipoin);
  dravik::ffmt::List line = dravik::detail::say(" TET  = [");
  dravik::detail::put(line, intmat.col(ielem), 4) << "] num " << ielem;
  line.write();
  print_line(" TEMPORARY STOP BUT MAY CONTINUE BALL3 (KR_TOPO)");
}

// True when the edge from local vertex m to its k-th partner lies on a boundary face of t.
inline bool boundary_edge_in(Ints esuel, int t, int m, int k) {
  return esuel(ed2fa1[m - 1][k], t) < 0 || esuel(ed2fa2[m - 1][k], t) < 0;
}

// Counts of degre3 from a ball already taken: the distinct neighbours and those joined to
// the vertex by an edge on the boundary in some tetrahedron of the ball.
int count_degrees(Ints intmat, Ints esuel, int nesup, const int* elsup, const int* ilsup,
                  int& degre, int& degfr) {
  dravik::WorkLease<DegreeNeighbours> nbr_lease(kDegreeCap);
  dravik::WorkLease<DegreeFlags> flag_lease(kDegreeCap);
  int* nbr = nbr_lease.data();
  int* flag = flag_lease.data();
  int n = 0;
  degre = degfr = 0;
  for (int j = 0; j < nesup; ++j) {
    const int t = elsup[j], m = ilsup[j];
    for (int k = 0; k < 3; ++k) {
      const int v = intmat(il2ed[m - 1][k], t);
      const bool bd = boundary_edge_in(esuel, t, m, k);
      int q = 0;
      while (q < n && nbr[q] != v) ++q;
      if (q == n) {
        if (n == kDegreeCap) {
          print_line("  ## ERROR: DEGRE3: INCREASE MHASH ", kDegreeCap);
          print_line("  RE-COMPILATION NEEDED");
          return 1;
        }
        nbr[n] = v;
        flag[n++] = 0;
        ++degre;
      }
      if (bd && flag[q] == 0) {
        flag[q] = 1;
        ++degfr;
      }
    }
  }
  return 0;
}

// The neighbour walk of edge3 and its variants over a ball already taken. `keep(t)` says
// whether a new neighbour is listed. Returns false when the list is full (nhash = mhash).
template <class Keep>
bool list_neighbours(Ints intmat, Ints esuel, int* pmark, int stamp, int nesup, const int* elsup,
                     const int* ilsup, int mhash, int& nhash, int* hash, int* hashfr, int* hashel,
                     int& degre, int& degfr, Keep&& keep) {
  for (int j = 0; j < nesup; ++j) {
    const int t = elsup[j], m = ilsup[j];
    for (int k = 0; k < 3; ++k) {
      const int v = intmat(il2ed[m - 1][k], t);
      if (pmark[v - 1] == stamp) continue;
      pmark[v - 1] = stamp;
      if (!keep(v)) continue;
      if (nhash == mhash) return false;
      hash[nhash] = v;
      hashel[nhash] = t;
      hashfr[nhash++] = 0;
      ++degre;
      if (boundary_edge_in(esuel, t, m, k)) ++degfr;
    }
  }
  return true;
}

// The ball of ip from germ t0 (ball3); returns its ierro.
template <class View>
int vertex_ball(View intmat, View esuel, int* tmark, int& mark, int ip, int t0, int cap, int& nesup,
                int* elsup, int* ilsup) {
  nesup = 0;
  if (t0 < 1) return 1;
  const int i = tet_pos(intmat.col(t0), ip);
  if (i == 0) {
    report_vertex_not_in_tet(dravik::detail::as_ints(intmat), t0, ip);
    return 1;
  }
  if (cap < 1) return 1;
  const int stamp = ++mark;
  elsup[0] = t0;
  ilsup[0] = i;
  tmark[t0 - 1] = stamp;
  int n = 1;
  for (int j = 0; j < n; ++j) {
    const int t = elsup[j], h = ilsup[j];
    const int* nb = esuel.col(t);
    for (int m = 1; m <= 4; ++m) {
      if (m == h) continue;
      const int o = nb[m - 1];
      if (o <= 0 || tmark[o - 1] == stamp) continue;
      tmark[o - 1] = stamp;
      const int v = tet_pos(intmat.col(o), ip);
      if (v == 0) continue;
      if (n == cap) {
        nesup = cap;
        return 1;
      }
      elsup[n] = o;
      ilsup[n++] = v;
    }
  }
  nesup = n;
  return 0;
}

}  // namespace

dravik::detail::PointEdgeStatus dravik::detail::list_point_edges(const ReadOnly<VolumeMesh>& mesh,
                                                                 int* pmark, int* tmark, int* mark,
                                                                 int ip, int ielem,
                                                                 const PointEdgeLists& out) {
  const Ints intmat{mesh.intmat, mesh.nnode}, esuel{mesh.esuel, mesh.nnode};
  *out.nesup = *out.nhash = 0;
  if (ielem < 1 || ielem > *mesh.nelem || intmat(1, ielem) <= 0) return PointEdgeStatus::bad_germ;
  if (vertex_ball(intmat, esuel, tmark, *mark, ip, ielem, out.mesup, *out.nesup, out.elsup,
                  out.ilsup) != 0)
    return *out.nesup >= out.mesup && out.mesup > 0 ? PointEdgeStatus::ball_full
                                                    : PointEdgeStatus::bad_germ;
  int degre = 0, degfr = 0;
  const int stamp = ++*mark;
  if (!list_neighbours(intmat, esuel, pmark, stamp, *out.nesup, out.elsup, out.ilsup, out.mhash,
                       *out.nhash, out.hash, out.hashfr, out.hashel, degre, degfr,
                       [](int) { return true; }))
    return PointEdgeStatus::edges_full;
  // Boundary sides at ip are few, so each looks its two edges up in the list.
  for (int j = 0; j < *out.nesup; ++j) {
    const int t = out.elsup[j], m = out.ilsup[j];
    for (int i = 1; i <= 4; ++i) {
      const int f = -esuel(i, t);
      if (i == m || f <= 0) continue;
      for (int s = 1; s <= 4; ++s) {
        if (s == i || s == m) continue;
        const int v = intmat(s, t);
        for (int k = 0; k < *out.nhash; ++k) {
          if (out.hash[k] != v) continue;
          if (out.hashfr[k] == 0) out.hashfr[k] = f;
          break;
        }
      }
    }
  }
  return PointEdgeStatus::listed;
}

extern "C" {

int findintmatpos(const int*, const int* intmat, const int* ipoin) {
  return tet_pos(intmat, *ipoin);
}

void ball3(const int* nnode, const int*, const int*, const int* intmat, const int* esuel,
           int* tmark, int* mark, const int* ipoin, const int* ielem, const int* mesup, int* nesup,
           int* elsup, int* ilsup, int* ierro) {
  // The usual leading dimension gets a walk with constant strides.
  if (*nnode == 4)
    *ierro = vertex_ball(dravik::table<4>(intmat), dravik::table<4>(esuel), tmark, *mark, *ipoin,
                         *ielem, *mesup, *nesup, elsup, ilsup);
  else
    *ierro = vertex_ball(Ints{intmat, *nnode}, Ints{esuel, *nnode}, tmark, *mark, *ipoin, *ielem,
                         *mesup, *nesup, elsup, ilsup);
}

void ball3nm(const int* nnode, const int*, const int*, const int* intmat_, const int* esuel_,
             const int* ipoin, const int* ielem, const int* mesup, int* nesup, int* elsup,
             int* ilsup, int* ierro) {
  const Ints intmat{intmat_, *nnode}, esuel{esuel_, *nnode};
  const int ip = *ipoin;
  *nesup = 0;
  if (*ielem <= 0) {
    *ierro = 1;
    return;
  }
  if (tet_pos(intmat.col(*ielem), ip) == 0) {
    report_vertex_not_in_tet(intmat, *ielem, ip);
    *ierro = 1;
    return;
  }
  // The tetrahedra are kept unique by a small hash instead of stamps, so tmark is untouched.
  int nhash = 32, head[32];
  kr_inihshmrk(&nhash, head);
  int t0 = *ielem, cap = *mesup;
  kr_addhshmrk(&t0, &nhash, head, &cap, nesup, elsup, ilsup, ierro);
  if (*nesup <= 0) return;
  for (int j = 0; j < *nesup; ++j) {
    const int t = elsup[j];
    for (int k = 1; k <= 4; ++k) {
      if (intmat(k, t) == ip) continue;
      int o = esuel(k, t);
      if (o <= 0) continue;
      kr_addhshmrk(&o, &nhash, head, &cap, nesup, elsup, ilsup, ierro);
      if (*ierro != 0) return;
    }
  }
  *ierro = 0;
}

void degre3(const int* nnode, const int* npoin, const int* nelem, const int* intmat,
            const int* esuel, int* tmark, int* mark, const int* ipoin, const int* ielem,
            const int* mesup, int* nesup, int* elsup, int* ilsup, int* degre, int* degfr,
            int* ierro) {
  ball3(nnode, npoin, nelem, intmat, esuel, tmark, mark, ipoin, ielem, mesup, nesup, elsup, ilsup,
        ierro);
  if (*ierro != 0) {
    *nesup = 0;
    *degre = *degfr = -1;
    return;
  }
  *ierro = count_degrees(Ints{intmat, *nnode}, Ints{esuel, *nnode}, *nesup, elsup, ilsup, *degre,
                         *degfr);
}

void degre3s(const int* nnode, const int* npoin, const int* nelem, const int* intmat,
             const int* esuel, int* tmark, int* mark, const int* ipoin, const int* ielem,
             int* degre, int* degfr, int* ierro) {
  int cap = kDegreeCap, nesup = 0;
  dravik::WorkLease<DegreeBallTets> elsup_lease(kDegreeCap);
  dravik::WorkLease<DegreeBallSlots> ilsup_lease(kDegreeCap);
  int* elsup = elsup_lease.data();
  int* ilsup = ilsup_lease.data();
  ball3(nnode, npoin, nelem, intmat, esuel, tmark, mark, ipoin, ielem, &cap, &nesup, elsup, ilsup,
        ierro);
  if (*ierro != 0) {
    *degre = *degfr = -1;
    return;
  }
  *ierro =
      count_degrees(Ints{intmat, *nnode}, Ints{esuel, *nnode}, nesup, elsup, ilsup, *degre, *degfr);
}

void edge3(const int* nnode, const int* npoin, const int* nelem, const int* intmat,
           const int* esuel, int* pmark, int* tmark, int* mark, const int* ipoin, const int* ielem,
           const int* mesup, int* nesup, int* elsup, int* ilsup, int* degre, int* degfr,
           const int* mhash, int* nhash, int* hash, int* hashfr, int* hashel, int* ierro) {
  *degre = *degfr = *nhash = 0;
  ball3(nnode, npoin, nelem, intmat, esuel, tmark, mark, ipoin, ielem, mesup, nesup, elsup, ilsup,
        ierro);
  // A bad germ gives nothing; an overflowing ball still yields the neighbours it holds.
  if (*ierro != 0 && *nesup == 0) return;
  const int stamp = ++*mark;
  if (!list_neighbours(Ints{intmat, *nnode}, Ints{esuel, *nnode}, pmark, stamp, *nesup, elsup,
                       ilsup, *mhash, *nhash, hash, hashfr, hashel, *degre, *degfr,
                       [](int) { return true; })) {
    print_line("  ## ERROR: EDGE3: INCREASE MHASH ", *mhash);
    print_line("  RE-COMPILATION NEEDED");
    *ierro = 1;
  }
}

void edge3incomplete(const int* nnode, const int* npoin, const int* nelem, const int* intmat,
                     const int* esuel, int* pmark, int* tmark, int* mark, const int* ipoin,
                     const int* ielem, const int* mesup, int* nesup, int* elsup, int* ilsup,
                     int* degre, int* degfr, const int* mhash, int* nhash, int* hash, int* hashfr,
                     int* hashel, int* ifull, int* ierro) {
  *degre = *degfr = *nhash = *ifull = 0;
  ball3(nnode, npoin, nelem, intmat, esuel, tmark, mark, ipoin, ielem, mesup, nesup, elsup, ilsup,
        ierro);
  if (*ierro != 0) {
    *degre = *degfr = -1;
    return;
  }
  const int stamp = ++*mark;
  if (!list_neighbours(Ints{intmat, *nnode}, Ints{esuel, *nnode}, pmark, stamp, *nesup, elsup,
                       ilsup, *mhash, *nhash, hash, hashfr, hashel, *degre, *degfr,
                       [](int) { return true; }))
    *ifull = 1;
}

void edge3incompletelen(const int* nnode, const int* npoin, const int* nelem, const int* intmat,
                        const int* esuel, int* pmark, int* tmark, int* mark, const double* coord,
                        const double* met, const int* ipoin, const int* ielem, const int* mesup,
                        int* nesup, int* elsup, int* ilsup, int* degre, int* degfr,
                        const int* mhash, int* nhash, int* hash, int* hashfr, int* hashel,
                        int* ifull, int* ierro) {
  *degre = *degfr = *nhash = *ifull = 0;
  ball3(nnode, npoin, nelem, intmat, esuel, tmark, mark, ipoin, ielem, mesup, nesup, elsup, ilsup,
        ierro);
  if (*ierro != 0) {
    *degre = *degfr = -1;
    return;
  }
  // Only the edges at most 0.7 long in the metric (logarithmic law) are listed.
  const double* x0 = coord + 3 * (*ipoin - 1);
  const double* m0 = met + 6 * (*ipoin - 1);
  auto short_edge = [&](int t) {
    int law = 1;
    return getlenedg3(x0, m0, coord + 3 * (t - 1), met + 6 * (t - 1), &law) <= 0.7;
  };
  const int stamp = ++*mark;
  if (!list_neighbours(Ints{intmat, *nnode}, Ints{esuel, *nnode}, pmark, stamp, *nesup, elsup,
                       ilsup, *mhash, *nhash, hash, hashfr, hashel, *degre, *degfr, short_edge))
    *ifull = 1;
}

void edgefr(const int* nnode, const int* npoin, const int* nelem, const int* intmat_,
            const int* esuel_, int* pmark, int* tmark, int* mark, const int* ipoin,
            const int* ielem, const int* mesup, int* nesup, int* elsup, int* ilsup, int* degfr,
            const int* mbedg, int* nbedg, int* bedge, int* belem, int* ierro) {
  *degfr = *nbedg = 0;
  ball3(nnode, npoin, nelem, intmat_, esuel_, tmark, mark, ipoin, ielem, mesup, nesup, elsup, ilsup,
        ierro);
  if (*ierro != 0) {
    print_line("  ## ERROR: EDGEFR: BALL3 FAILS ");
    *degfr = -1;
    *ierro = 1;
    return;
  }
  const Ints intmat{intmat_, *nnode}, esuel{esuel_, *nnode};
  const int stamp = ++*mark;
  int n = 0;
  for (int j = 0; j < *nesup; ++j) {
    const int t = elsup[j], m = ilsup[j];
    for (int k = 0; k < 3; ++k) {
      const int v = intmat(il2ed[m - 1][k], t);
      if (pmark[v - 1] == stamp || !boundary_edge_in(esuel, t, m, k)) continue;
      if (n == *mbedg) {
        print_line("  ## ERROR: EDGE3: INCREASE MBEDG", *mbedg);
        print_line("  RE-COMPILATION NEEDED");
        *nbedg = *degfr = n;
        *ierro = 1;
        return;
      }
      pmark[v - 1] = stamp;
      bedge[n] = v;
      belem[n++] = t;
    }
  }
  *nbedg = *degfr = n;
}

}  // extern "C"
