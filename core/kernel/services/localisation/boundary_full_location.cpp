#include "core/kernel/services/localisation/boundary_full_location.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/dumps/walk_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/localisation/full_location.h"
#include "core/kernel/services/mesh_walks/line_location.h"
#include "core/kernel/services/mesh_walks/point_location.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/services/mesh_walks/wall_distance.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/measures.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"

namespace {

using dravik::detail::print_line;
using dravik::detail::sized_or_exit;

constexpr double kNotReached = 1e30;
constexpr double kOnBoundary = 1e-10;

// A queue entry that cannot be walked: the queue itself is broken.
[[noreturn]] void broken_queue(const char* routine, bool bad_point, int v, int start) {
  const std::string head = std::string("  ## ERROR: ") + routine;
  if (bad_point) {
    print_line((head + ": WRONG POINT IN STACK ").c_str(), v);
    print_line("  BACK-MESH FACE ", start);
  } else {
    print_line((head + ": A SEED IN STACK NOT INITIALIZED ").c_str());
    print_line("  POINT ", v);
    print_line("  BACK-MESH TET ", start);
  }
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

// The propagation queue shared by the drivers: lists lhead / lpsup of the vertex neighbours,
// germ lpger of each vertex, the stack of npoin entries read from ififo.
struct Queue {
  const int* npoin;
  const int* base;
  int* seed;
  double* dispw;
  int* lpger;
  const int* mark;
  int* pmark;
  const int* npoi1;
  const int* npsup;
  const int* lhead;
  const int* lpsup;
  int* stack;
  const char* routine;
  int ififo = 1, nstack = 0;

  void push(int v) {
    s_pushfull(npoin, &v, base, seed, dispw, lpger, mark, pmark, npoi1, npsup, lhead, lpsup, &ififo,
               &nstack, stack);
  }

  // Walks the queue from the germ cur: place(v, start) walks vertex v from the seed of its
  // germ; pushes run for every vertex with a seed (for all of them when always_push).
  template <class Place, class End>
  void run(int cur, bool always_push, Place&& place, End&& end) {
    for (;;) {
      if (always_push || seed[cur - 1] > 0) push(cur);
      if (ififo > nstack) {
        end(ififo, nstack);
        nstack = 0;
        ififo = 1;
        return;
      }
      const int v = stack[ififo++ - 1];
      const bool in_range = v >= 1 && v <= *npoin;
      const int start = in_range && lpger[v - 1] > 0 ? seed[lpger[v - 1] - 1] : 0;
      if (!in_range) broken_queue(routine, true, v, start);
      pmark[v - 1] = 0;
      if (start <= 0) broken_queue(routine, false, v, start);
      place(v, start);
      cur = v;
    }
  }
};

// Counts of one queue: vertices placed for the first time and placed better.
struct Counts {
  int located = 0, improved = 0;
  void update(int v, int found, double dist, int* seed, double* dispw, int* facwp) {
    if (seed[v - 1] <= 0) {
      ++located;
    } else if (dispw[v - 1] > dist) {
      ++improved;
    } else {
      return;
    }
    seed[v - 1] = found;
    dispw[v - 1] = dist;
    if (facwp != nullptr) facwp[v - 1] = found;
  }
};

// The statistics of a driver: vertices on the boundary (distance up to `on`), outside with
// the farthest, and untreated.
struct Tally {
  double on;
  int inside = 0, outside = 0, untreated = 0, vmax = 0;
  double dmax = 0;
  void add(int v, double d) {
    if (d <= on) {
      ++inside;
      return;
    }
    ++outside;
    if (d > dmax) dmax = d, vmax = v;
  }
  void print(const char* on_text, const char* outside_text, const char* farthest,
             const char* untreated_text) const {
    print_line("  ", inside, on_text);
    print_line("  ", outside, outside_text);
    if (dmax > 0) print_line(farthest, dmax, " for point ", vmax);
    print_line("  ", untreated, untreated_text);
  }
};

// The background surface as the surface walks take it.
struct Surface {
  const int *ndimn, *nnode, *npoib, *nfacb;
  const double* coorb;
  const int *bfacb, *lfasb, *fsufb;
  const double* rfacb;
  int *markb, *fmarb;

  // The closest face from face start (reference isurf, any below 1), no normal test.
  void closest(const double* x, int v, int isurf, int start, int& face, double& dist) const {
    const double zero[3] = {0, 0, 0};
    const int iprt = 0;
    double bary[3], coon[3];
    int werr = 0;
    face = 0;
    dist = 1e25;
    kr_surloc0(ndimn, nnode, npoib, nfacb, coorb, bfacb, lfasb, fsufb, rfacb, markb, fmarb, x, &v,
               zero, &isurf, &start, &face, bary, coon, &dist, &iprt, &werr);
  }
};

// The reference a surface walk keeps to: the vertex's own surface with itopo, else any.
int surface_reference(const int* row, int itopo) { return row[3] == 2 && itopo != 0 ? row[4] : 0; }

// The germ loop of the drivers: find(nbou0, germ, iboun, gerr) gives the next germ from row
// nbou0 on, walk(germ) propagates from it. A germ no scan could place is set aside, or it would
// be offered again at once. False when a germ search failed.
template <class Find, class Walk>
bool run_germs(const int* seed, bool print_germ, Find&& find, Walk&& walk) {
  for (int nbou0 = 1;;) {
    int germ = 0, iboun = 0, gerr = 0;
    find(nbou0, germ, iboun, gerr);
    if (print_germ) print_line(" ipoin ", germ);
    if (gerr != 0) {
      print_line("  ==> findgermfull fails ! ");
      return false;
    }
    if (germ == 0) return true;
    if (seed[germ - 1] <= 0) {
      print_line("  ## invalid topological germ found => skipped ! ", seed[germ - 1]);
      nbou0 = iboun + 1;
      continue;
    }
    nbou0 = iboun;
    walk(germ);
  }
}

}  // namespace

extern "C" {

void findgermfullsrf(const int* itopo, const int* /*ndimn*/, const int* /*nnode*/, const int* nconi,
                     const int* nconr, const int* npoin, const int* nbou0, const int* nboun,
                     const double* coord, const int* bconi, const double* bconr,
                     const int* /*lpoib*/, const int* base, int* seed, int* lpger, double* dispw,
                     int* facwp, const double* bb, const int* npoib, const int* nfacb,
                     const int* /*neleb*/, const double* coorb, const int* bfacb,
                     const int* /*fsufb*/, const double* rfacb, const int* lfasb,
                     const int* /*intmab*/, int* /*markb*/, int* /*fmarb*/, int* ipoin, int* iboun,
                     int* ierro) {
  const auto rows = dravik::table(bconi, *nconi, *nboun);
  const auto rrows = dravik::table(bconr, *nconr, *nboun);
  const auto xyz = dravik::table<3>(coord, *npoin);
  const auto faces = dravik::table<4>(bfacb, *nfacb);
  const auto normals = dravik::table<3>(rfacb, *nfacb);
  *ierro = 0;
  *ipoin = 0;
  *iboun = 0;
  int ib = *nbou0 > 0 ? *nbou0 : 1;
  for (; ib <= *nboun; ++ib) {
    const int v = rows(1, ib);
    if (v >= 1 && v <= *npoin && base[v - 1] > 0 && seed[v - 1] <= 0 && rows(4, ib) == 2) break;
  }
  if (ib > *nboun) return;
  const int v = rows(1, ib);
  *ipoin = v;
  *iboun = ib;
  const double* x = xyz.col(v);
  if (!kr_inbox(x, bb))
    print_line("  ## WARNING: FINDGERMSURF: POINT ", v,
               " IS OUTSIDE BACKGROUD DOMAIN BOUNDING BOX ! ");
  const int ref = rows(5, ib);
  const double* nv = &rrows(3, ib);
  const int three = 3;
  int fwd = 0, inv = 0;
  double dfwd = kNotReached, dinv = kNotReached;
  for (int f = 1; f <= *nfacb; ++f) {
    if (faces(1, f) <= 0 || (*itopo == 1 && lfasb[f - 1] != ref)) continue;
    double dist = 0, fb[3], coon[3];
    int ans = 0, icase = 0;
    isinface2loc(&three, npoib, coorb, faces.col(f), normals.col(f), x, &dist, fb, coon, &ans,
                 &icase);
    const double* nf = normals.col(f);
    const double s = nv[0] * nf[0] + nv[1] * nf[1] + nv[2] * nf[2];
    if (s >= 0 && dist < dfwd) dfwd = dist, fwd = f;
    if (s <= 0 && dist < dinv) dinv = dist, inv = f;
  }
  lpger[v - 1] = v;
  if (dfwd < dinv) {
    dispw[v - 1] = dfwd;
    facwp[v - 1] = seed[v - 1] = fwd;
    return;
  }
  print_line("  ** warning : inverse distance lower that forward distance ");
  dispw[v - 1] = dinv;
  facwp[v - 1] = seed[v - 1] = inv;
}

void findgermfullefr(const int* itopo, const int* /*ndimn*/, const int* /*nnode*/, const int* nconi,
                     const int* /*nconr*/, const int* npoin, const int* nbou0, const int* nboun,
                     const double* coord, const int* bconi, const double* /*bconr*/,
                     const int* /*lpoib*/, const int* base, int* seed, int* lpger, double* dispw,
                     const double* bb, const int* npoib, const int* nedgb, const int* /*nfacb*/,
                     const double* coorb, const int* /*bfacb*/, const int* /*fsufb*/,
                     const double* /*rfacb*/, const int* /*lfasb*/, const int* inpoeb,
                     const int* ledgb, int* /*markb*/, int* /*fmarb*/, int* /*emarb*/, int* ipoin,
                     int* iboun, int* ierro) {
  const auto rows = dravik::table(bconi, *nconi, *nboun);
  const auto xyz = dravik::table<3>(coord, *npoin);
  const auto edges = dravik::table<4>(inpoeb, *nedgb);
  *ierro = 0;
  *ipoin = 0;
  *iboun = 0;
  int ieclo = 0;
  double iedst = kNotReached;
  int ib = *nbou0 > 0 ? *nbou0 : 1;
  for (; ib <= *nboun; ++ib) {
    const int v = rows(1, ib);
    if (v >= 1 && v <= *npoin && base[v - 1] > 0 && seed[v - 1] <= 0 && rows(4, ib) == 1) break;
  }
  if (ib <= *nboun) {
    const int v = rows(1, ib);
    *ipoin = v;
    *iboun = ib;
    const int ref = rows(5, ib);
    const double* x = xyz.col(v);
    if (!kr_inbox(x, bb))
      print_line("  ## WARNING: FINDGERMEFR: POINT ", v,
                 " IS OUTSIDE BACKGROUD DOMAIN BOUNDING BOX ! ");
    const int three = 3;
    for (int j = 1; j <= *nedgb && iedst > kOnBoundary; ++j) {
      if (edges(1, j) <= 0 || (*itopo == 1 && ledgb[j - 1] != ref)) continue;
      double dist = 0, eb[2], coon[3];
      int ans = 0, icase = 0;
      isinedge2loc(&three, npoib, coorb, edges.col(j), x, &dist, eb, coon, &ans, &icase);
      if (dist < iedst) iedst = dist, ieclo = j;
    }
    lpger[v - 1] = v;
    seed[v - 1] = ieclo;
    dispw[v - 1] = iedst;
  }
  print_line(" ipoin ieclo, iedst    ", *ipoin, ieclo, iedst);
}

void kr_findbkfullsrfsearch(
    const int* itopo, const int* /*ibdry*/, const int* ndimn, const int* nnode, const int* nconi,
    const int* nconr, const int* npoin, const int* /*nelem*/, const int* /*nface*/,
    const int* nboun, const double* coord, const int* bconi, const double* bconr, const int* lpoib,
    const int* base, int* pmark, int* /*tmark*/, int* /*fmark*/, int* mark, const double* bb,
    const int* npoib, const int* /*nboub*/, const int* neleb, const int* nfacb, const double* coorb,
    const int* /*lpobb*/, const int* /*bboni*/, const double* /*bbonr*/, const int* intmab,
    const int* /*esueb*/, const int* bfacb, const int* lfasb, const int* fsufb, const double* rfacb,
    int* markb, int* /*pmarb*/, int* /*tmarb*/, int* fmarb, int* stack, int* seed, double* dispw,
    int* facwp, int* lpger, const int* npoi1, const int* npsup, const int* lhead, const int* lpsup,
    int* ierro) {
  *ierro = 0;
  const auto rows = dravik::table(bconi, *nconi, *nboun);
  const auto xyz = dravik::table<3>(coord, *npoin);
  const Surface s{ndimn, nnode, npoib, nfacb, coorb, bfacb, lfasb, fsufb, rfacb, markb, fmarb};
  const int stamp = ++*mark;
  Queue q{npoin,
          base,
          seed,
          dispw,
          lpger,
          &stamp,
          pmark,
          npoi1,
          npsup,
          lhead,
          lpsup,
          stack,
          "KR_FINDBKFULLSRF"};
  for (int nbou0 = 1;;) {
    int germ = 0, iboun = 0, gerr = 0;
    findgermfullsrf(itopo, ndimn, nnode, nconi, nconr, npoin, &nbou0, nboun, coord, bconi, bconr,
                    lpoib, base, seed, lpger, dispw, facwp, bb, npoib, nfacb, neleb, coorb, bfacb,
                    fsufb, rfacb, lfasb, intmab, markb, fmarb, &germ, &iboun, &gerr);
    if (gerr != 0) {
      print_line("  ==> findgermfull fails ! ");
      *ierro = 1;
      return;
    }
    if (germ == 0) return;
    print_line("  after germs ", germ, " ifacb ", seed[germ - 1], " germ ", lpger[germ - 1]);
    // A germ that got no face would be offered again at once.
    nbou0 = seed[germ - 1] > 0 ? iboun : iboun + 1;
    q.run(
        germ, true,
        [&](int v, int start) {
          const int ib = lpoib[v - 1];
          const int isurf = ib >= 1 && *itopo == 1 && rows(4, ib) == 2 ? rows(5, ib) : 0;
          int face = 0;
          double dist = 0;
          s.closest(xyz.col(v), v, isurf, start, face, dist);
          if (seed[v - 1] <= 0) {
            seed[v - 1] = facwp[v - 1] = face;
            dispw[v - 1] = dist;
          } else if (dispw[v - 1] > dist) {
            seed[v - 1] = facwp[v - 1] = face;
            dispw[v - 1] = dist;
          }
          print_line(" point ", v, " surloc0 ", face, " d ", dispw[v - 1], lpger[v - 1]);
          if (ib >= 1) {
            auto line = dravik::detail::say(" bconi ");
            dravik::detail::put(line, &rows(1, ib), *nconi).write();
          }
        },
        [](int, int) {});
  }
}

void kr_findbkfullsrf(const int* itopo, const int* /*ibdry*/, const int* ndimn, const int* nnode,
                      const int* nconi, const int* nconr, const int* npoin, const int* /*nelem*/,
                      const int* nface, const int* nboun, const double* coord, const int* bconi,
                      const double* bconr, const int* intmat, const int* /*esuel*/,
                      const int* bface, const int* /*lfasu*/, const int* /*fsufa*/,
                      const int* lpoib, int* base, int* pmark, int* /*tmark*/, int* /*fmark*/,
                      int* mark, const int* npoib, const int* nboub, const int* neleb,
                      const int* nfacb, const double* coorb, const int* lpobb, const int* bboni,
                      const double* bbonr, const int* intmab, const int* esueb, const int* bfacb,
                      const int* lfasb, const int* fsufb, const double* rfacb, int* markb,
                      int* pmarb, int* tmarb, int* fmarb, int* stack, int* seed, double* dispw,
                      int* facwp, const int* medge, int* inpoed, int* /*ledge*/, int* /*ledg2*/,
                      int* ierro) {
  using namespace dravik::detail;
  *ierro = locate_on_surfaces(*itopo,
                              {.ndimn = *ndimn,
                               .nnode = *nnode,
                               .nconi = *nconi,
                               .nconr = *nconr,
                               .npoin = npoin,
                               .nface = nface,
                               .nboun = nboun,
                               .coord = coord,
                               .intmat = intmat},
                              {.bface = bface, .bconi = bconi, .bconr = bconr, .lpoib = lpoib},
                              {.base = base, .pmark = pmark, .mark = mark},
                              {.npoib = *npoib,
                               .neleb = *neleb,
                               .nfacb = *nfacb,
                               .nboub = *nboub,
                               .coorb = coorb,
                               .lpobb = lpobb,
                               .bboni = bboni,
                               .bbonr = bbonr,
                               .intmab = intmab,
                               .esueb = esueb,
                               .bfacb = bfacb,
                               .lfasb = lfasb,
                               .fsufb = fsufb,
                               .rfacb = rfacb,
                               .markb = markb,
                               .pmarb = pmarb,
                               .tmarb = tmarb,
                               .fmarb = fmarb},
                              stack, seed, dispw, facwp, *medge, inpoed);
}

void kr_findbkfullefr(const int* itopo, const int* /*ibdry*/, const int* update, const int* ndimn,
                      const int* nnode, const int* nconi, const int* nconr, const int* npoin,
                      const int* /*nelem*/, const int* /*nface*/, const int* nedge,
                      const int* nboun, const double* coord, const int* bconi, const double* bconr,
                      const int* /*intmat*/, const int* /*esuel*/, const int* /*bface*/,
                      const int* /*lfasu*/, const int* /*fsufa*/, const int* inpoed,
                      const int* /*ledge*/, const int* /*ledg2*/, const int* lpoib, int* base,
                      int* pmark, int* /*tmark*/, int* /*fmark*/, int* mark, const int* npoib,
                      const int* neleb, const int* nfacb, const int* nedgb, const int* nboub,
                      const double* coorb, const int* lpobb, const int* bboni, const double* bbonr,
                      const int* intmab, const int* esueb, const int* bfacb, const int* lfasb,
                      const int* fsufb, const double* rfacb, const int* inpoeb, const int* ledgb,
                      int* markb, int* pmarb, int* tmarb, int* fmarb, int* emarb, int* stack,
                      int* seed, double* dispw, int* ierro) {
  using namespace dravik::detail;
  *ierro = locate_on_lines(*itopo, *update,
                           {.ndimn = *ndimn,
                            .nnode = *nnode,
                            .nconi = *nconi,
                            .nconr = *nconr,
                            .npoin = npoin,
                            .nboun = nboun,
                            .coord = coord},
                           {.bconi = bconi, .bconr = bconr, .lpoib = lpoib},
                           {.base = base, .pmark = pmark, .mark = mark}, *nedge, inpoed,
                           {.npoib = *npoib,
                            .neleb = *neleb,
                            .nfacb = *nfacb,
                            .nedgb = *nedgb,
                            .nboub = *nboub,
                            .coorb = coorb,
                            .lpobb = lpobb,
                            .bboni = bboni,
                            .bbonr = bbonr,
                            .intmab = intmab,
                            .esueb = esueb,
                            .bfacb = bfacb,
                            .lfasb = lfasb,
                            .fsufb = fsufb,
                            .rfacb = rfacb,
                            .inpoeb = inpoeb,
                            .ledgb = ledgb,
                            .markb = markb,
                            .pmarb = pmarb,
                            .tmarb = tmarb,
                            .fmarb = fmarb,
                            .emarb = emarb},
                           stack, seed, dispw);
}

}  // extern "C"

namespace dravik::detail {

int locate_on_surfaces(int itopo, const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd,
                       const Stamps& stamps, const LocationBackground& bk, int* stack, int* seed,
                       double* dispw, int* facwp, int medge, int* inpoed) {
  int ierro = 0;
  const int np = *mesh.npoin;
  dravik::run_entry([&] {
    const auto rows = dravik::table(bnd.bconi, mesh.nconi, *mesh.nboun);
    const auto xyz = dravik::table<3>(mesh.coord, np);
    std::vector<int> lhelp, lhel2, lhead, lpsup, lpger;
    sized_or_exit(lhelp, static_cast<std::size_t>(np) + 1, "kr_findbkfullsrf lhelp");
    sized_or_exit(lhel2, static_cast<std::size_t>(np) + 1, "kr_findbkfullsrf lhel2");
    const int zero = 0;
    int nedge = 0, err = 0;
    getedge3_el(&mesh.ndimn, &mesh.nnode, mesh.npoin, mesh.nface, &zero, &medge, &nedge, bnd.bface,
                mesh.intmat, inpoed, lhelp.data(), lhel2.data(), &err);
    if (err != 0) {
      print_line("  ## ERROR: KR_FINDBKFULLSRF: NO EDGE LIST ");
      ierro = 1;
      return;
    }
    sized_or_exit(lhead, static_cast<std::size_t>(np) + 1, "kr_findbkfullsrf lhead");
    sized_or_exit(lpsup, 2 * static_cast<std::size_t>(nedge) + 1, "kr_findbkfullsrf lpsup");
    sized_or_exit(lpger, static_cast<std::size_t>(np) + 1, "kr_findbkfullsrf lpger");
    const int two = 2, three = 3, npoi1 = np + 1, mpsup = static_cast<int>(lpsup.size());
    int npsup = 0;
    kr_psupoin(&two, &npoi1, mesh.npoin, &nedge, &mpsup, &npsup, inpoed, lhead.data(), lpsup.data(),
               lhelp.data(), &err);
    for (int ip = 0; ip < np; ++ip) seed[ip] = 0;
    setbasesurf(&mesh.nnode, &three, mesh.npoin, mesh.nface, bnd.bface, stamps.base);
    double bb[6];
    getbbcon(&mesh.ndimn, &bk.npoib, &bk.nfacb, &zero, bk.coorb, bk.bfacb, bk.intmab, bk.markb,
             bk.pmarb, bb);
    const int stamp = ++*stamps.mark;
    for (int ip = 0; ip < np; ++ip) {
      dispw[ip] = bnd.lpoib[ip] != 0 ? kNotReached : 0;
      facwp[ip] = 0;
    }
    const Surface s{&mesh.ndimn, &mesh.nnode, &bk.npoib, &bk.nfacb, bk.coorb, bk.bfacb,
                    bk.lfasb,    bk.fsufb,    bk.rfacb,  bk.markb,  bk.fmarb};
    Queue q{mesh.npoin,        stamps.base, seed,   dispw,        lpger.data(), &stamp,
            stamps.pmark,      &npoi1,      &npsup, lhead.data(), lpsup.data(), stack,
            "KR_FINDBKFULLSRF"};
    const bool found = run_germs(
        seed, false,
        [&](int& nbou0, int& germ, int& iboun, int& gerr) {
          findgermfullsrf(&itopo, &mesh.ndimn, &mesh.nnode, &mesh.nconi, &mesh.nconr, mesh.npoin,
                          &nbou0, mesh.nboun, mesh.coord, bnd.bconi, bnd.bconr, bnd.lpoib,
                          stamps.base, seed, lpger.data(), dispw, facwp, bb, &bk.npoib, &bk.nfacb,
                          &bk.neleb, bk.coorb, bk.bfacb, bk.fsufb, bk.rfacb, bk.lfasb, bk.intmab,
                          bk.markb, bk.fmarb, &germ, &iboun, &gerr);
        },
        [&](int germ) {
          Counts counts;
          q.run(
              germ, false,
              [&](int v, int start) {
                const int ib = bnd.lpoib[v - 1];
                const int isurf = ib >= 1 ? surface_reference(&rows(1, ib), itopo) : 0;
                int face = 0;
                double dist = 0;
                s.closest(xyz.col(v), v, isurf, start, face, dist);
                if (face > 0) counts.update(v, face, dist, seed, dispw, facwp);
              },
              [&](int ififo, int nstack) {
                print_line(" ififo ", ififo, " nstack ", nstack);
                print_line(" ", counts.located, " surface points localized ", counts.improved,
                           " improved ");
              });
        });
    if (!found) {
      ierro = 1;
      return;
    }
    Tally tally{kOnBoundary};
    for (int ib = 1; ib <= *mesh.nboun; ++ib) {
      const int v = rows(1, ib);
      if (v < 1 || v > np || stamps.base[v - 1] < 1) {
        ++tally.untreated;
        continue;
      }
      const int f = seed[v - 1];
      if (f <= 0) {
        print_line(" ** internal : a connected point not treated !!! ", v, " seed ", f);
        continue;
      }
      if (rows(4, ib) == 2 && rows(5, ib) != bk.lfasb[f - 1]) {
        print_line(" invalid topo ! ", rows(5, ib), bk.lfasb[f - 1]);
        if (dbugf >= 1) {
          const double* x = xyz.col(v);
          zmfwrtmshbakfnd("germ", &three, &bk.npoib, &bk.nfacb, bk.coorb, bk.bfacb, bk.lfasb, x, x,
                          4);
        }
      }
      tally.add(v, dispw[v - 1]);
    }
    tally.print(" points on the surface ", " surface points outside ",
                "  maximal distance for surface point / domain  ",
                " untreated un-connected/volume point ");
  });
  return ierro;
}

int locate_on_lines(int itopo, int update, const ReadOnly<VolumeMesh>& mesh,
                    const ReadOnly<Boundary>& bnd, const Stamps& stamps, int nedge,
                    const int* inpoed, const LocationBackground& bk, int* stack, int* seed,
                    double* dispw) {
  int ierro = 0;
  const int np = *mesh.npoin;
  dravik::run_entry([&] {
    const auto rows = dravik::table(bnd.bconi, mesh.nconi, *mesh.nboun);
    const auto xyz = dravik::table<3>(mesh.coord, np);
    const auto bedges = dravik::table<4>(bk.inpoeb, bk.nedgb);
    std::vector<int> lhelp, lhead, lpsup, lpger;
    sized_or_exit(lhelp, static_cast<std::size_t>(np) + 1, "kr_findbkfullefr lhelp");
    sized_or_exit(lhead, static_cast<std::size_t>(np) + 1, "kr_findbkfullefr lhead");
    sized_or_exit(lpsup, 2 * static_cast<std::size_t>(nedge) + 1, "kr_findbkfullefr lpsup");
    sized_or_exit(lpger, static_cast<std::size_t>(np) + 1, "kr_findbkfullefr lpger");
    const int two = 2, three = 3, four = 4, zero = 0, npoi1 = np + 1;
    const int mpsup = static_cast<int>(lpsup.size());
    setbasesurf(&four, &two, mesh.npoin, &nedge, inpoed, stamps.base);
    double bb[6];
    getbbcon(&mesh.ndimn, &bk.npoib, &bk.nfacb, &zero, bk.coorb, bk.bfacb, bk.intmab, bk.markb,
             bk.pmarb, bb);
    const int stamp = ++*stamps.mark;
    for (int ip = 0; ip < np; ++ip) dispw[ip] = 0;
    for (int ib = 1; ib <= *mesh.nboun; ++ib) {
      const int v = rows(1, ib);
      if (v >= 1 && v <= np && rows(4, ib) <= 1) dispw[v - 1] = kNotReached;
    }
    int npsup = 0, err = 0;
    Queue q{mesh.npoin,        stamps.base, seed,   dispw,        lpger.data(), &stamp,
            stamps.pmark,      &npoi1,      &npsup, lhead.data(), lpsup.data(), stack,
            "KR_FINDBKFULLEFR"};
    if (update <= 0) {
      for (int ip = 0; ip < np; ++ip) seed[ip] = 0;
      kr_psupoin(&four, &npoi1, mesh.npoin, &nedge, &mpsup, &npsup, inpoed, lhead.data(),
                 lpsup.data(), lhelp.data(), &err);
    } else {
      print_line(" update !!!!! version ! (verify provided germs ! ) ");
      for (int ib = 1; ib <= *mesh.nboun; ++ib) {
        const int v = rows(1, ib);
        if (v < 1 || v > np || seed[v - 1] == 0) continue;
        const int e = seed[v - 1];
        if (e < 1 || e > bk.nedgb) {
          print_line("  ## WARNING: KR_FINDBKFULLEFR: INVALID SEED ON UPDATE MODE ! ");
          seed[v - 1] = 0;
          continue;
        }
        double dist = 0, eb[2], coon[3];
        int ans = 0, icase = 0;
        isinedge2loc(&three, &bk.npoib, bk.coorb, bedges.col(e), xyz.col(v), &dist, eb, coon, &ans,
                     &icase);
        dispw[v - 1] = dist;
      }
      kr_psupoin_unsym(&four, &npoi1, mesh.npoin, &nedge, &mpsup, &npsup, inpoed, lhead.data(),
                       lpsup.data(), lhelp.data(), seed, &err);
      for (int ib = 1; ib <= *mesh.nboun; ++ib) {
        const int v = rows(1, ib);
        // Only line vertices have neighbours along the lines to offer their edge to.
        if (v >= 1 && v <= np && seed[v - 1] > 0 && stamps.base[v - 1] > 0) q.push(v);
      }
    }
    const bool found = run_germs(
        seed, true,
        [&](int& nbou0, int& germ, int& iboun, int& gerr) {
          findgermfullefr(&itopo, &mesh.ndimn, &mesh.nnode, &mesh.nconi, &mesh.nconr, mesh.npoin,
                          &nbou0, mesh.nboun, mesh.coord, bnd.bconi, bnd.bconr, bnd.lpoib,
                          stamps.base, seed, lpger.data(), dispw, bb, &bk.npoib, &bk.nedgb,
                          &bk.nfacb, bk.coorb, bk.bfacb, bk.fsufb, bk.rfacb, bk.lfasb, bk.inpoeb,
                          bk.ledgb, bk.markb, bk.fmarb, bk.emarb, &germ, &iboun, &gerr);
        },
        [&](int germ) {
          Counts counts;
          q.run(
              germ, false,
              [&](int v, int start) {
                const int ib = bnd.lpoib[v - 1];
                const int iref = ib >= 1 && rows(4, ib) == 1 && itopo == 1 ? rows(5, ib) : 0;
                const int iprt = 0;
                int ieclo = 0, werr = 0;
                double iebar[2], coon[3], iedst = 1e25;
                kr_linloc0(&mesh.ndimn, &mesh.nnode, &mesh.nconi, &bk.npoib, &bk.nboub, &bk.nedgb,
                           bk.coorb, bk.bboni, bk.lpobb, bk.inpoeb, bk.ledgb, bk.markb, bk.emarb,
                           &v, xyz.col(v), &start, &iref, &ieclo, iebar, coon, &iedst, &iprt,
                           &werr);
                if (ieclo > 0) counts.update(v, ieclo, iedst, seed, dispw, nullptr);
              },
              [&](int, int) {
                print_line(" ", counts.located, " line points localized ", counts.improved,
                           " improved ");
              });
        });
    if (!found) {
      ierro = 1;
      return;
    }
    Tally tally{0};
    for (int ib = 1; ib <= *mesh.nboun; ++ib) {
      const int v = rows(1, ib);
      if (v < 1 || v > np || rows(4, ib) != 1 || stamps.base[v - 1] <= 0) {
        ++tally.untreated;
        continue;
      }
      if (seed[v - 1] <= 0) {
        print_line(" ** internal : a connected point not treated !!! ", v, " seed ", seed[v - 1]);
        continue;
      }
      tally.add(v, dispw[v - 1]);
    }
    tally.print(" points on line(s) ", " line points outside ",
                "  maximal distance for line point / domain  ",
                " untreated un-connected/volume/surface point ");
  });
  return ierro;
}

}  // namespace dravik::detail
