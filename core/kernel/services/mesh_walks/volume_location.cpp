#include "core/kernel/services/mesh_walks/volume_location.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"

namespace {

using dravik::detail::print_line;

constexpr int kPushCap = 64000;
// Vertices that may each be tried against every background tetrahedron when no walk has a
// start yet: a background that holds none of these does not cover the mesh.
constexpr int kExhaustiveTries = 64;

struct PushBall : dravik::WorkUse<int> {
  static constexpr char name[] = "S_PUSH BALL";
};
struct PushBallSlots : dravik::WorkUse<int> {
  static constexpr char name[] = "S_PUSH BALL SLOTS";
};
struct PushNeighbours : dravik::WorkUse<int> {
  static constexpr char name[] = "S_PUSH NEIGHBOURS";
};
struct PushNeighbourFlags : dravik::WorkUse<int> {
  static constexpr char name[] = "S_PUSH NEIGHBOUR FLAGS";
};
struct PushNeighbourTets : dravik::WorkUse<int> {
  static constexpr char name[] = "S_PUSH NEIGHBOUR TETS";
};

// A vertex outside the background takes the nearest background tetrahedron when it lies within
// this share of the local size (the larger of the vertex's longest edge and the longest edge of
// the nearest background face): two facetings of one curved surface differ by about a chord's
// sagitta, an eighth of the chord where the chord is as long as the radius.
constexpr double kNearShare = 0.25;
// Tetrahedra tried around the end of a failed walk before every boundary face is.
constexpr std::size_t kNearBall = 256;

double distance2(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

double dot(const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }

// Squared distance from p to the triangle abc, by the region of the triangle's plane that holds
// p's projection (a vertex, an edge or the inside).
double triangle_distance2(const double* p, const double* a, const double* b, const double* c) {
  double ab[3], ac[3], ap[3], q[3];
  for (int k = 0; k < 3; ++k) {
    ab[k] = b[k] - a[k];
    ac[k] = c[k] - a[k];
    ap[k] = p[k] - a[k];
  }
  const double d1 = dot(ab, ap), d2 = dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return distance2(p, a);
  double bp[3], cp[3];
  for (int k = 0; k < 3; ++k) {
    bp[k] = p[k] - b[k];
    cp[k] = p[k] - c[k];
  }
  const double d3 = dot(ab, bp), d4 = dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return distance2(p, b);
  const double d5 = dot(ab, cp), d6 = dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return distance2(p, c);
  auto at = [&](const double* o, const double* dir, double t) {
    for (int k = 0; k < 3; ++k) q[k] = o[k] + t * dir[k];
    return distance2(p, q);
  };
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return at(a, ab, d1 / (d1 - d3));
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return at(a, ac, d2 / (d2 - d6));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) {
    const double bc[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
    return at(b, bc, (d4 - d3) / ((d4 - d3) + (d5 - d6)));
  }
  const double den = 1 / (va + vb + vc);
  const double v = vb * den, w = vc * den;
  for (int k = 0; k < 3; ++k) q[k] = a[k] + v * ab[k] + w * ac[k];
  return distance2(p, q);
}

// The background tetrahedron nearest to a vertex that none holds, when it is near: outside the
// background, the nearest point lies on a boundary face, so only those are measured.
class NearTetrahedron {
 public:
  NearTetrahedron(const dravik::detail::ReadOnly<dravik::detail::VolumeMesh>& mesh,
                  const dravik::detail::ReadOnly<dravik::detail::Boundary>& bnd,
                  const dravik::detail::ReadOnly<dravik::detail::BackgroundMesh>& bk, int* markb)
      : mesh_(mesh), bnd_(bnd), bk_(bk), markb_(markb) {}

  // The tetrahedron for vertex v: the nearest among those around `from` (a tetrahedron a walk
  // ended in, 0 for none), else among all; 0 when the nearest lies beyond reach.
  int operator()(int v, int from) {
    const double* p = mesh_.coord + 3 * (v - 1);
    Nearest best;
    if (from >= 1 && from <= *bk_.nelbk) best = around(p, from);
    if ((best.tet == 0 || !within_reach(v, best)) && misses_ < kExhaustiveTries) {
      best = everywhere(p);
      // Past a bounded number of vertices beyond reach, the background does not cover the
      // mesh: the others are not searched everywhere.
      if (best.tet == 0 || !within_reach(v, best)) ++misses_;
    }
    return best.tet != 0 && within_reach(v, best) ? best.tet : 0;
  }

 private:
  struct Nearest {
    int tet = 0;
    double dist2 = 0, face2 = 0;  // squared: distance, longest edge of the face
  };

  const double* vertex(int i) const { return bk_.coobk + 3 * (i - 1); }
  const int* tet(int ie) const { return bk_.intbk + 4 * (ie - 1); }

  // The boundary faces of tetrahedron ie against p.
  void measure(const double* p, int ie, Nearest& best) const {
    const int* t = tet(ie);
    if (t[0] <= 0) return;
    for (int k = 0; k < 4; ++k) {
      if (bk_.esubk[4 * (ie - 1) + k] > 0) continue;
      const double* x[3] = {vertex(t[(k + 1) % 4]), vertex(t[(k + 2) % 4]), vertex(t[(k + 3) % 4])};
      const double d2 = triangle_distance2(p, x[0], x[1], x[2]);
      if (best.tet == 0 || d2 < best.dist2) best = {ie, d2, longest_edge(x, 3)};
    }
  }

  Nearest around(const double* p, int from) {
    Nearest best;
    const int stamp = ++*markb_;
    ball_.assign(1, from);
    bk_.tmrbk[from - 1] = stamp;
    for (std::size_t i = 0; i < ball_.size(); ++i) {
      const int ie = ball_[i];
      measure(p, ie, best);
      for (int k = 0; k < 4 && ball_.size() < kNearBall; ++k) {
        const int next = bk_.esubk[4 * (ie - 1) + k];
        if (next < 1 || next > *bk_.nelbk || bk_.tmrbk[next - 1] == stamp) continue;
        bk_.tmrbk[next - 1] = stamp;
        ball_.push_back(next);
      }
    }
    return best;
  }

  Nearest everywhere(const double* p) const {
    Nearest best;
    for (int ie = 1; ie <= *bk_.nelbk; ++ie) measure(p, ie, best);
    return best;
  }

  static double longest_edge(const double* const* x, int n) {
    double l2 = 0;
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) l2 = std::max(l2, distance2(x[i], x[j]));
    return l2;
  }

  // The squared longest edge at each vertex of the working mesh, over its tetrahedra and its
  // boundary faces (a surface mesh has only these).
  void size_vertices() {
    size2_.assign(static_cast<std::size_t>(*mesh_.npoin), 0.0);
    auto take = [&](const int* v, int n) {
      const double* x[4];
      for (int i = 0; i < n; ++i) {
        if (v[i] < 1 || v[i] > *mesh_.npoin) return;
        x[i] = mesh_.coord + 3 * (v[i] - 1);
      }
      const double l2 = longest_edge(x, n);
      for (int i = 0; i < n; ++i) size2_[v[i] - 1] = std::max(size2_[v[i] - 1], l2);
    };
    for (int ie = 0; ie < *mesh_.nelem; ++ie) take(mesh_.intmat + mesh_.nnode * ie, 4);
    if (bnd_.bface != nullptr)
      for (int f = 0; f < *mesh_.nface; ++f) take(bnd_.bface + mesh_.nnode * f, 3);
  }

  bool within_reach(int v, const Nearest& n) {
    if (size2_.empty()) size_vertices();
    return n.dist2 <= kNearShare * kNearShare * std::max(size2_[v - 1], n.face2);
  }

  dravik::detail::ReadOnly<dravik::detail::VolumeMesh> mesh_;
  dravik::detail::ReadOnly<dravik::detail::Boundary> bnd_;
  dravik::detail::ReadOnly<dravik::detail::BackgroundMesh> bk_;
  int* markb_;
  std::vector<int> ball_;
  std::vector<double> size2_;
  int misses_ = 0;
};

}  // namespace

namespace dravik::detail {

void bad_queue_entry(const char* routine, int v, int tet) {
  const std::string head = std::string("  ## ERROR: ") + routine;
  if (tet < 0) {
    print_line((head + ": WRONG POINT IN STACK ").c_str(), v);
  } else {
    print_line((head + ": A SEED IN STACK NOT INITIALIZED ").c_str());
    print_line("  POINT ", v);
    print_line("  BACK-MESH TET ", tet);
  }
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_ERROR);
}

int locate_in_background(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd,
                         const Stamps& stamps, int* lptag, const ReadOnly<BackgroundMesh>& bk,
                         int* stack, int* seed, int medge, int* ledg2) {
  const auto xyz = dravik::table<3>(mesh.coord, *mesh.npoin);
  for (int ie = 0; ie < *bk.nelbk; ++ie) bk.tmrbk[ie] = 0;
  for (int ip = 0; ip < *mesh.npoin; ++ip) seed[ip] = stamps.base[ip] = lptag[ip] = 0;
  setbase(&mesh.nnode, mesh.npoin, mesh.nelem, mesh.intmat, stamps.base);
  int markb = 0, inside = 0, outside = 0, npoi0 = 1;
  // A vertex that no tetrahedron holds (a boundary vertex a hair outside another faceting of a
  // curved body) takes the nearest one when it is near.
  NearTetrahedron nearest(mesh, bnd, bk, &markb);
  // The walk of v from its seed: found, the seed becomes the tetrahedron holding v; not found,
  // v lies outside and takes the nearest tetrahedron when it is near, else keeps the seed it
  // started from. Whether v was placed (inside or near).
  auto walk = [&](int v) {
    const int start = seed[v - 1];
    if (start <= 0) bad_queue_entry("KR_FINDBK", v, start);
    int inear = 0, ifbdy = 0, werr = 0;
    double bary[4];
    kr_search2(&mesh.ndimn, &mesh.nnode, &v, xyz.col(v), &start, bk.npobk, bk.nfabk, bk.nelbk,
               bk.coobk, bk.bfabk, bk.fsubk, bk.intbk, bk.esubk, bk.tmrbk, &markb, &inear, bary,
               &ifbdy, &werr);
    if (werr != 0 && ifbdy == 0) {
      // A dead end: the ring search around the exit face, which needs one to start.
      int itet = inear, nvisit = 0;
      q2search(&mesh.ndimn, &mesh.nnode, &v, xyz.col(v), &itet, &ifbdy, bk.npobk, bk.nfabk,
               bk.nelbk, bk.coobk, bk.bfabk, bk.fsubk, bk.lfabk, bk.intbk, bk.esubk, bk.fmrbk,
               bk.tmrbk, &markb, &medge, ledg2, &inear, bary, &nvisit, &werr);
      print_line(" q2-search ", ifbdy, werr);
    }
    lptag[v - 1] = 2;
    if (werr == 0) {
      seed[v - 1] = inear;
      ++inside;
      return true;
    }
    ++outside;
    const int near = nearest(v, inear);
    if (near > 0) seed[v - 1] = near;
    return near > 0;
  };
  // From a located germ, each vertex reached over the mesh's edges walks from its neighbour's
  // tetrahedron.
  auto spread = [&](int germ) {
    int cur = germ, next = 1, nstack = 0;
    for (;;) {
      if (lptag[cur - 1] == 2 && seed[cur - 1] > 0)
        s_push(mesh.npoin, mesh.nelem, &cur, lptag, stamps.base, seed, mesh.intmat, mesh.esuel,
               stamps.mark, stamps.pmark, stamps.tmark, &nstack, stack);
      if (next > nstack) break;
      const int v = stack[next++ - 1];
      if (v < 1 || v > *mesh.npoin) bad_queue_entry("KR_FINDBK", v, -1);
      walk(v);
      cur = v;
    }
  };
  for (;;) {
    int germ = 0, itetb = 0, gerr = 0;
    findgerm(&npoi0, mesh.npoin, mesh.coord, bnd.lpoib, stamps.base, lptag, seed, bk.npobk,
             bk.nelbk, bk.coobk, bk.intbk, &germ, &itetb, &gerr);
    if (gerr != 0) {
      print_line("  ==> findgerm fails ! ");
      return 1;
    }
    if (germ == 0) break;
    ++inside;
    npoi0 = germ;
    print_line("  after germs ", germ, " itetb ", seed[germ - 1], " pmark ", lptag[germ - 1]);
    spread(germ);
  }

  // What no interior germ reached: the boundary of a mesh (or of a part) without interior
  // vertices, and the vertices of no tetrahedron. Each walks from the last tetrahedron found.
  // Until one is found, every background tetrahedron is tried in turn, for a bounded number of
  // vertices; the vertices passed over then walk in a second sweep. A vertex outside and not
  // near keeps no seed: the start of its walk is no neighbour's. What stays unplaced has
  // seed 0.
  const auto tets = dravik::table<4>(bk.intbk, *bk.nelbk);
  int last = 0, tried = 0;
  for (int ip = 1; ip <= *mesh.npoin && last == 0; ++ip)
    if (lptag[ip - 1] == 2 && seed[ip - 1] > 0) last = seed[ip - 1];
  auto try_every_tet = [&](int v) {
    for (int ie = 1; ie <= *bk.nelbk; ++ie) {
      if (tets(1, ie) <= 0) continue;
      double bary[4];
      int ans = 0, neg[4];
      isinbaktet(xyz.col(v), bk.npobk, bk.coobk, tets.col(ie), bary, &ans, neg);
      if (ans == 0) return ie;
    }
    return 0;
  };
  for (int sweep = 0; sweep < 2; ++sweep) {
    for (int ip = 1; ip <= *mesh.npoin; ++ip) {
      if (lptag[ip - 1] == 2) continue;
      if (last > 0) {
        seed[ip - 1] = last;
        if (!walk(ip)) seed[ip - 1] = 0;
      } else {
        if (sweep > 0 || tried++ >= kExhaustiveTries) continue;
        seed[ip - 1] = try_every_tet(ip);
        const bool held = seed[ip - 1] > 0;
        if (!held) seed[ip - 1] = nearest(ip, 0);
        if (seed[ip - 1] <= 0) continue;
        lptag[ip - 1] = 2;
        ++(held ? inside : outside);
      }
      if (seed[ip - 1] > 0) last = seed[ip - 1];
      spread(ip);
    }
    if (last == 0) break;
  }
  print_line("  ", inside, " points inside the domain ");
  print_line("  ", outside, " points outside the domain ");
  return 0;
}

}  // namespace dravik::detail

extern "C" {

void findgerm(const int* npoi0, const int* npoin, const double* coord, const int* lpoib,
              const int* base, int* pmark, int* seed, const int* npoib, const int* neleb,
              const double* coorb, const int* intmab, int* ipoin, int* itetb, int* ierro) {
  const auto xyz = dravik::table<3>(coord, *npoin);
  const auto tets = dravik::table<4>(intmab, *neleb);
  *ipoin = 0;
  *ierro = 0;
  for (int ip = *npoi0 > 0 ? *npoi0 : 1; ip <= *npoin; ++ip) {
    if (pmark[ip - 1] == 2 || base[ip - 1] <= 0 || lpoib[ip - 1] != 0) continue;
    *ipoin = ip;
    double bary[4];
    int ans = 0, neg[4];
    for (int ie = 1; ie <= *neleb; ++ie) {
      if (tets(1, ie) <= 0) continue;
      isinbaktet(xyz.col(ip), npoib, coorb, tets.col(ie), bary, &ans, neg);
      if (ans != 0) continue;
      seed[ip - 1] = *itetb = ie;
      pmark[ip - 1] = 2;
      *ierro = 0;
      return;
    }
    print_line("  ## ERROR: FIND GERM: Q2 SEARCH FAILS ", ip, lpoib[ip - 1]);
    pmark[ip - 1] = 0;
    seed[ip - 1] = -1;
    *ierro = 1;
  }
}

void s_push(const int* npoin, const int* nelem, const int* ipoin, int* lptag, const int* base,
            int* seed, const int* intmat, const int* esuel, int* mark, int* pmark, int* tmark,
            int* nstack, int* stack) {
  const int from = base[*ipoin - 1];
  if (from <= 0) return;
  // The lists are held until the queue is written: an overflow must release them.
  dravik::run_entry([&] {
    dravik::WorkLease<PushBall> elsup(kPushCap);
    dravik::WorkLease<PushBallSlots> ilsup(kPushCap);
    dravik::WorkLease<PushNeighbours> hash(kPushCap);
    dravik::WorkLease<PushNeighbourFlags> hashfr(kPushCap);
    dravik::WorkLease<PushNeighbourTets> hashel(kPushCap);
    const int four = 4, cap = kPushCap;
    int nesup = 0, degre = 0, degfr = 0, nhash = 0, ierr = 0;
    edge3(&four, npoin, nelem, intmat, esuel, pmark, tmark, mark, ipoin, &from, &cap, &nesup,
          elsup.data(), ilsup.data(), &degre, &degfr, &cap, &nhash, hash.data(), hashfr.data(),
          hashel.data(), &ierr);
    if (ierr != 0) {
      // What was collected before the failure is still queued.
      print_line("  ## WARNING: S_PUSH: EDGE3 FAILS ", ierr);
      print_line("  POINT ", *ipoin, " BASE ", from);
      const int* t = intmat + 4 * (from - 1);
      print_line("  TET  = ", t[0], t[1], t[2], t[3]);
    }
    const int germ = seed[*ipoin - 1];
    for (int k = 0; k < nhash; ++k) {
      const int v = hash[k];
      if (v < 1 || v > *npoin || lptag[v - 1] > 0) continue;
      if (*nstack >= *npoin) {
        print_line("  ## ERROR: S_PUSH: INCREASE MSTACK ", *npoin);
        std::fflush(stdout);
        dravik::raise_exit(DRAVIK_EXIT_BUFFER);
      }
      stack[(*nstack)++] = v;
      lptag[v - 1] = 1;
      seed[v - 1] = germ;
    }
  });
}

void kr_findbk(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
               const int* nface, const int* nboun, const double* coord, const int* intmat,
               const int* esuel, const int* bface, const int* lfasu, const int* fsufa,
               const int* lpoib, int* base, int* lptag, int* pmark, int* tmark, int* fmark,
               int* mark, const int* npoib, const int* neleb, const int* nfacb, const double* coorb,
               const int* intmab, const int* esueb, const int* bfacb, const int* lfasb,
               const int* fsufb, int* tmarb, int* fmarb, int* stack, int* seed, const int* medge,
               int* ledg2, int* ierro) {
  // The localisation holds lists of its own across walks that may end the run.
  dravik::run_entry([&] {
    *ierro = dravik::detail::locate_in_background(
        {.ndimn = *ndimn,
         .nnode = *nnode,
         .npoin = npoin,
         .nelem = nelem,
         .nface = nface,
         .nboun = nboun,
         .coord = coord,
         .intmat = intmat,
         .esuel = esuel},
        {.bface = bface, .lfasu = lfasu, .fsufa = fsufa, .lpoib = lpoib},
        {.base = base, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark}, lptag,
        {.npobk = npoib,
         .nelbk = neleb,
         .nfabk = nfacb,
         .coobk = coorb,
         .intbk = intmab,
         .esubk = esueb,
         .bfabk = bfacb,
         .fsubk = fsufb,
         .lfabk = lfasb,
         .tmrbk = tmarb,
         .fmrbk = fmarb},
        stack, seed, *medge, ledg2);
  });
}

}  // extern "C"
