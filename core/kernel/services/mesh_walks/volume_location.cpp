#include "core/kernel/services/mesh_walks/volume_location.h"

#include <cstdio>
#include <string>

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
  // The walk of v from its seed: found, the seed becomes the tetrahedron holding v; not found,
  // v lies outside and keeps the seed it started from.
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
    } else {
      ++outside;
    }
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
  // vertices; the vertices passed over then walk in a second sweep. What stays unplaced has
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
        walk(ip);
      } else {
        if (sweep > 0 || tried++ >= kExhaustiveTries) continue;
        seed[ip - 1] = try_every_tet(ip);
        if (seed[ip - 1] <= 0) continue;
        lptag[ip - 1] = 2;
        ++inside;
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
}

}  // extern "C"
