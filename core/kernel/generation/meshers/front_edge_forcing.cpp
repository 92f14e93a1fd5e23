#include "core/kernel/generation/meshers/front_edge_forcing.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/foundation/dump_names.h"
#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/io/mesh_writers.h"
#include "core/io/solution_writers.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/generation/meshers/generation_forms.h"
#include "core/kernel/generation/meshers/plane_edge_swaps.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/ridge/edge_queries.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"
#include "core/kernel/surface/surface_cavities/surface_to_volume.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/cavity/insmetgen.h"
#include "core/mesh/hash_ridges.h"

namespace {

using dravik::detail::print_line;
using dravik::detail::say;
using dravik::kernel::tri_lnoed;

constexpr int kForceCavityFaces = 5096, kForceCavityTets = 50000, kForceStats = 10;
// Joined to the new point, a rim edge whose triangle turns by more than this folds.
constexpr double kForceFoldDot = 0.1;
// Start-triangle failures are dumped from this verbosity on.
constexpr int kForceDumpVerbosity = 3;

// The dot product of the unit normals of triangle tri and of (a, b, p); false when either is
// degenerate.
bool normals_dot(const int* npoin, const double* coord, const int* tri, int a, int b, int p,
                 double& dot) {
  const int other[3] = {a, b, p};
  double n1[3], n2[3];
  int e1 = 0, e2 = 0;
  gnorfaeps(npoin, coord, tri, n1, &e1);
  gnorfaeps(npoin, coord, other, n2, &e2);
  dot = n1[0] * n2[0] + n1[1] * n2[1] + n1[2] * n2[2];
  return e1 == 0 && e2 == 0;
}

bool positive_side(const int* npoin, const double* coord, const int* tri, int a, int b, int p) {
  double dot = 0;
  return normals_dot(npoin, coord, tri, a, b, p, dot) && dot > 0;
}

}  // namespace

namespace dravik::detail {

void segment_start_face(const VolumeMesh& mesh, const Boundary& bnd, const Stamps& stamps,
                        const int* ipsta, const int* ifage, const int* ipins, int* ifsta,
                        const CavityLists& cl, int* ierro) {
  *ierro = 0;
  *ifsta = 0;
  auto bf = dravik::table(bnd.bface, mesh.nnode);
  if (*ifage < 1 || *ifage > *mesh.nface) {
    print_line("  ## ERROR: DEPSELFA: INVALID STARTING FACE ", *ifage);
    *ierro = 1;
    return;
  }
  if (bf(1, *ifage) <= 0) {
    print_line("  ## ERROR: DEPSELFA: INVALID STARTING FACE ", *ifage);
    print_line("  BFACE = ", *ifage, "=", bf(1, *ifage), bf(2, *ifage), bf(3, *ifage));
    *ierro = 1;
    return;
  }
  *cl.nfsup = 0;
  ballfr(&mesh.nnode, mesh.npoin, mesh.nface, bnd.bface, bnd.fsufa, stamps.fmark, stamps.mark,
         ipsta, ifage, &cl.mfsup, cl.nfsup, cl.fasup, cl.ilsup, ierro);
  if (*ierro != 0) {
    print_line("  ## ERROR: DEPSELFA: BALLFR FAILS ");
    return;
  }
  for (int k = 0; k < *cl.nfsup; ++k) {
    const int f = cl.fasup[k];
    const int* tri = &bf(1, f);
    const int v = dravik::detail::tri_pos(tri, *ipsta);
    cl.ifsup[k] = v;
    if (v == 0) continue;
    auto end = [&](int e, int j) { return tri[tri_lnoed[e - 1][j] - 1]; };
    if (positive_side(mesh.npoin, mesh.coord, tri, end(v, 0), end(v, 1), *ipins)) continue;
    bool inside = true;
    for (int e = 1; e <= 3 && inside; ++e)
      if (e != v) inside = positive_side(mesh.npoin, mesh.coord, tri, end(e, 0), end(e, 1), *ipins);
    if (inside) {
      *ifsta = f;
      return;
    }
  }
}

void grow_forcing_cavity(const Options& opt, const VolumeMesh& mesh, const Boundary& bnd,
                         const Stamps& stamps, const int* ipnew, const CavityLists& cl,
                         int* ierro) {
  *ierro = 0;
  auto bf = dravik::table(bnd.bface, mesh.nnode);
  auto fs = dravik::table(bnd.fsufa, mesh.nnode);
  const int s = ++*stamps.mark;
  for (int i = 0; i < *cl.nfsup; ++i) stamps.fmark[cl.fasup[i] - 1] = s;
  for (int i = 0; i < *cl.nfsup; ++i) {
    const int f = cl.fasup[i];
    for (int e = 1; e <= 3; ++e) {
      int a = bf(tri_lnoed[e - 1][0], f), b = bf(tri_lnoed[e - 1][1], f);
      if (a == *ipnew || b == *ipnew) continue;
      const int k = fs(e, f);
      if (k <= 0 || stamps.fmark[k - 1] == s || bnd.lfasu[k - 1] != bnd.lfasu[f - 1]) continue;
      if (isridge(opt.izor, &mesh.nconi, mesh.npoin, mesh.nboun, bnd.lpoib, bnd.bconi, &a, &b) != 0)
        continue;
      double dot = 0;
      // A degenerate rim triangle folds as surely as a turned one.
      if (normals_dot(mesh.npoin, mesh.coord, &bf(1, f), a, b, *ipnew, dot) && dot > kForceFoldDot)
        continue;
      if (*cl.nfsup >= cl.mfsup) {
        *ierro = 1;
        return;
      }
      cl.fasup[(*cl.nfsup)++] = k;
      stamps.fmark[k - 1] = s;
    }
  }
  kr_srf2volcav(&mesh.nnode, mesh.npoin, mesh.nface, mesh.nelem, bnd.bface, bnd.fsufa, bnd.lfasu,
                mesh.intmat, mesh.esuel, stamps.mark, stamps.pmark, stamps.fmark, stamps.tmark,
                cl.nfsup, cl.fasup, &cl.mesup, cl.nesup, cl.elsup, ierro);
  if (*ierro != 0) print_line(" ** ERROR: kr_srf2volcav FAILED IN delselfa ");
}

void force_front_edges(const Options& opt, const CavityOptions& cav, const VolumeMesh& mesh,
                       const Boundary& bnd, const LinesSurfaces& lines, const Metric& metric,
                       const Measures& meas, const Stamps& stamps,
                       const ReadOnly<BackgroundSurface>& back, int* icrit, const FrontEdges& edges,
                       const FrontTally& tally) {
  *tally.nop = *tally.icomp = *tally.nrej = *tally.nins = 0;
  *back.iback = *icrit = 1;
  const int verbosity = opt.iopt[DRAVIK_IOPT_VERBOSITY - 1];
  auto ed = dravik::table<4>(edges.inpoed);
  if (verbosity > 0) print_line(" edges to be forced ", *edges.nedge);
  auto ordered = [&](int e, int& p, int& q) {
    p = std::min(ed(1, e), ed(2, e));
    q = std::max(ed(1, e), ed(2, e));
    if (p != q) return true;
    print_line(" ** invalid skipped ! ", p, q);
    return false;
  };
  *edges.nemis = 0;
  for (int e = 1; e <= *edges.nedge; ++e) {
    int p, q, fnd = 0;
    if (!ordered(e, p, q)) continue;
    glovupdhashefr(opt.izor, &p, &q, &fnd, &edges.letyp[e - 1], &edges.leref[e - 1]);
    if (!fnd) edges.lemis[(*edges.nemis)++] = e;
  }
  if (verbosity > 0) print_line(" missing edge ", *edges.nemis);

  dravik::run_entry([&] {
    int mfsup = kForceCavityFaces, mesup = kForceCavityTets;
    const int nstat = kForceStats;
    std::vector<int> fasup(mfsup), ifsup(mfsup), gefac(mfsup), elsup(mesup), ilsup(mesup);
    int istat[kForceStats];
    double rstat[kForceStats];

    // One attempt: ipnew re-inserted into the cavity of the segment from ipsta; true when the
    // cavity operator accepted it. ifsta = 0 when no start triangle was found.
    auto attempt = [&](int ipnew, int ipsta, int& ifsta) {
      int ifage = stamps.base[ipsta - 1];
      int nfsup = 0, nesup = 0, iopen = 0, ierro = 0;
      const CavityLists cl{.mfsup = mfsup,
                           .nfsup = &nfsup,
                           .fasup = fasup.data(),
                           .ifsup = ifsup.data(),
                           .mesup = mesup,
                           .nesup = &nesup,
                           .elsup = elsup.data(),
                           .ilsup = ilsup.data(),
                           .iopen = &iopen};
      segment_start_face(mesh, bnd, stamps, &ipsta, &ifage, &ipnew, &ifsta, cl, &ierro);
      if (ifsta <= 0) return false;
      fasup[0] = ifsta;
      nfsup = 1;
      nesup = 0;
      grow_forcing_cavity(opt, mesh, bnd, stamps, &ipnew, cl, &ierro);
      const int nfac0 = *mesh.nface, ngefa = nfsup;
      std::copy(fasup.begin(), fasup.begin() + nfsup, gefac.begin());
      ierro = 0;
      dravik::detail::insert_point(
          dravik::detail::cavity_mesh(opt.izor, cav.niopt, cav.iiopt, cav.diopt, mesh, bnd, metric,
                                      meas, stamps,
                                      {.ipoi1 = ipnew,
                                       .ngefa = ngefa,
                                       .gefac = gefac.data(),
                                       .nsurf = lines.nsurf,
                                       .blref = lines.fxsurf,
                                       .colpoi = meas.colpoi,
                                       .colfac = meas.coltet}),
          {.mfsup = mfsup,
           .nfsup = &nfsup,
           .fasup = fasup.data(),
           .mesup = mesup,
           .nesup = &nesup,
           .elsup = elsup.data(),
           .imem = tally.imem,
           .nstat = nstat,
           .istat = istat,
           .rstat = rstat,
           .ierro = &ierro});
      if (ierro != 0) return false;
      auto bf = dravik::table(bnd.bface, mesh.nnode);
      for (int f = nfac0 + 1; f <= *mesh.nface; ++f)
        for (int j = 1; j <= 3; ++j) stamps.base[bf(j, f) - 1] = f;
      return true;
    };

    for (bool again = *edges.nemis > 0; again;) {
      *tally.nins = *tally.nrej = 0;
      for (int i = 0; i < *edges.nemis; ++i) {
        const int e = edges.lemis[i];
        if (e <= 0) continue;
        int p, q, fnd = 0;
        if (!ordered(e, p, q)) continue;
        glovupdhashefr(opt.izor, &p, &q, &fnd, &edges.letyp[e - 1], &edges.leref[e - 1]);
        if (fnd) {
          edges.lemis[i] = 0;
          ++*tally.nins;
          continue;
        }
        bool forced = false, lost = false;
        for (int t = 1; t <= 2 && !forced && !lost; ++t) {
          int ifsta = 0;
          forced = t == 1 ? attempt(p, q, ifsta) : attempt(q, p, ifsta);
          if (ifsta > 0) continue;
          print_line(" ## internal : no valid starting face found !!! ", p, q);
          if (verbosity >= kForceDumpVerbosity) {
            if (const std::string dump = dravik::detail::dump_name("surf.solb"); !dump.empty())
              zmfwrtmet(dump.c_str(), &mesh.ndimn, mesh.npoin, metric.met,
                        static_cast<int>(dump.size()));
            if (const std::string dump = dravik::detail::dump_name("surf.meshb"); !dump.empty())
              zmfwrtmshgeo(opt.izor, dump.c_str(), &mesh.ndimn, mesh.npoin, mesh.nelem, mesh.nface,
                           mesh.coord, mesh.intmat, mesh.esuel, bnd.bface, bnd.fsufa, bnd.lfasu,
                           mesh.nboun, bnd.bconi, bnd.bconr, static_cast<int>(dump.size()));
          }
          lost = true;
        }
        if (lost) continue;
        if (!forced) {
          ++*tally.nrej;
          continue;
        }
        glovupdhashefr(opt.izor, &p, &q, &fnd, &edges.letyp[e - 1], &edges.leref[e - 1]);
        if (fnd) edges.lemis[i] = 0;
        ++*tally.nins;
      }
      again = *tally.nins != 0 && *tally.nrej != 0;
    }
    // Where re-insertion is refused, a plane triangulation still takes the edge by swaps.
    for (int i = 0; i < *edges.nemis; ++i) {
      const int e = edges.lemis[i];
      int p, q, fnd = 0;
      if (e <= 0 || !ordered(e, p, q)) continue;
      if (!swap_in_plane_edge(opt.izor, mesh, bnd, metric, meas, stamps, p, q)) continue;
      glovupdhashefr(opt.izor, &p, &q, &fnd, &edges.letyp[e - 1], &edges.leref[e - 1]);
      if (fnd) edges.lemis[i] = 0;
    }
  });

  *tally.nrej = 0;
  for (int i = 0; i < *edges.nemis; ++i) {
    const int e = edges.lemis[i];
    if (e <= 0) continue;
    ++*tally.nrej;
    print_line(" ** cannot enforce ", ed(1, e), ed(2, e));
  }
}

}  // namespace dravik::detail

extern "C" {

void depselfa(int64_t* /*izor*/, int* ndimn, int* nnode, int* nconi, int* nconr, int* npoin,
              int* nboun, int* nelem, int* nface, double* coord, int* bconi, double* bconr,
              int* lpoib, int* /*conpo*/, int* intmat, int* esuel, int* bface, int* fsufa,
              int* lfasu, double* /*met*/, double* /*metsrf*/, int* ipsta, int* ifage, int* ipins,
              int* ifsta, int* lpoin, int* pmark, int* fmark, int* tmark, int* mark,
              double* /*velem*/, double* /*helem*/, double* /*qelem*/, double* /*aface*/,
              double* /*qface*/, int* mfsup, int* nfsup, int* fasup, int* ifsup, int* mesup,
              int* nesup, int* elsup, int* ilsup, int* iopen, int* ierro) {
  const dravik::detail::VolumeMesh mesh{.ndimn = *ndimn,
                                        .nnode = *nnode,
                                        .nconi = *nconi,
                                        .nconr = *nconr,
                                        .npoin = npoin,
                                        .nelem = nelem,
                                        .nface = nface,
                                        .nboun = nboun,
                                        .coord = coord,
                                        .intmat = intmat,
                                        .esuel = esuel};
  dravik::detail::segment_start_face(
      mesh,
      {.bface = bface,
       .lfasu = lfasu,
       .fsufa = fsufa,
       .bconi = bconi,
       .bconr = bconr,
       .lpoib = lpoib},
      {.lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark}, ipsta, ifage,
      ipins, ifsta,
      {.mfsup = *mfsup,
       .nfsup = nfsup,
       .fasup = fasup,
       .ifsup = ifsup,
       .mesup = *mesup,
       .nesup = nesup,
       .elsup = elsup,
       .ilsup = ilsup,
       .iopen = iopen},
      ierro);
}

void forselfa(int64_t* izor, int* ndimn, int* nnode, int* nconi, int* nconr, int* npoin, int* nboun,
              int* nelem, int* nface, double* coord, int* bconi, double* bconr, int* lpoib,
              int* /*conpo*/, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
              double* /*met*/, double* /*metsrf*/, int* ipnew, int* /*ibnew*/, int* lpoin,
              int* pmark, int* fmark, int* tmark, int* mark, double* /*velem*/, double* /*helem*/,
              double* /*qelem*/, double* /*aface*/, double* /*qface*/, int* /*npoib*/,
              int* /*nboub*/, int* /*nfacb*/, double* /*coorb*/, int* /*bfacb*/, int* /*lfasb*/,
              int* /*fsufb*/, double* /*rfacb*/, int* /*lpobb*/, int* /*bboni*/, double* /*bbonr*/,
              int* /*markb*/, int* /*pmarb*/, int* /*fmarb*/, int* /*fbasb*/, int* mfsup,
              int* nfsup, int* fasup, int* ifsup, int* mesup, int* nesup, int* elsup, int* ilsup,
              int* iopen, int* ierro) {
  const dravik::detail::VolumeMesh mesh{.ndimn = *ndimn,
                                        .nnode = *nnode,
                                        .nconi = *nconi,
                                        .nconr = *nconr,
                                        .npoin = npoin,
                                        .nelem = nelem,
                                        .nface = nface,
                                        .nboun = nboun,
                                        .coord = coord,
                                        .intmat = intmat,
                                        .esuel = esuel};
  dravik::detail::grow_forcing_cavity(
      {.izor = izor}, mesh,
      {.bface = bface,
       .lfasu = lfasu,
       .fsufa = fsufa,
       .bconi = bconi,
       .bconr = bconr,
       .lpoib = lpoib},
      {.lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark}, ipnew,
      {.mfsup = *mfsup,
       .nfsup = nfsup,
       .fasup = fasup,
       .ifsup = ifsup,
       .mesup = *mesup,
       .nesup = nesup,
       .elsup = elsup,
       .ilsup = ilsup,
       .iopen = iopen},
      ierro);
}

void kr_fredcavfor(int64_t* izor, int* /*ndimn*/, int* nnode, int* nconi, int* /*nconr*/,
                   int* npoin, int* nboun, int* /*nface*/, double* coord, int* lpoib, int* bconi,
                   double* /*bconr*/, int* conpo, int* bface, int* fsufa, int* /*lfasu*/, int* mark,
                   int* pmark, int* fmark, int* ipnew, int* /*mfsup*/, int* nfsup, int* fasup,
                   int* lfsup, int* iprt, int* ierro) {
  *ierro = 0;
  auto bf = dravik::table(bface, *nnode);
  auto fs = dravik::table(fsufa, *nnode);
  const int s = ++*mark;
  const int n = *nfsup;
  auto in_cavity = [&](int g) { return g > 0 && fmark[g - 1] == s; };
  for (int i = 0; i < n; ++i)
    if (fasup[i] > 0) fmark[fasup[i] - 1] = s;
  for (int i = 0; i < n; ++i) {
    const int f = fasup[i];
    if (f <= 0) continue;
    for (int e = 1; e <= 3; ++e)
      if (!in_cavity(fs(e, f)))
        for (int j = 0; j < 2; ++j) pmark[bf(tri_lnoed[e - 1][j], f) - 1] = s;
  }
  pmark[*ipnew - 1] = s;
  auto take_out = [&](int i) {
    fmark[fasup[i] - 1] = 0;
    fasup[i] = 0;
  };
  // A point the re-insertion would remove but that must stay.
  for (int i = 0; i < n; ++i) {
    const int f = fasup[i];
    if (f <= 0) continue;
    for (int j = 1; j <= 3; ++j) {
      const int v = bf(j, f);
      if (pmark[v - 1] == s || conpo[v - 1] == 0) continue;
      if (*iprt == 1) print_line(" removed(1) face ", f, v);
      take_out(i);
      pmark[v - 1] = s;
      break;
    }
  }
  for (int i = n - 1; i >= 0; --i) {
    const int f = fasup[i];
    if (f <= 0) continue;
    for (int e = 1; e <= 3; ++e) {
      int a = bf(tri_lnoed[e - 1][0], f), b = bf(tri_lnoed[e - 1][1], f);
      if (in_cavity(fs(e, f)) && isridge(izor, nconi, npoin, nboun, lpoib, bconi, &a, &b) != 0) {
        take_out(i);
        break;
      }
    }
  }
  for (bool again = true; again;) {
    again = false;
    for (int i = n - 1; i >= 0 && !again; --i) {
      const int f = fasup[i];
      if (f <= 0) continue;
      for (int e = 1; e <= 3; ++e) {
        const int a = bf(tri_lnoed[e - 1][0], f), b = bf(tri_lnoed[e - 1][1], f);
        if (in_cavity(fs(e, f)) || a == *ipnew || b == *ipnew) continue;
        double d = -1;
        normals_dot(npoin, coord, &bf(1, f), a, b, *ipnew, d);
        if (*iprt == 1) print_line(" dot ", d);
        if (d < kForceFoldDot) {
          if (*iprt == 1) print_line(" removed(2) face ", f, d);
          take_out(i);
          again = true;
          break;
        }
      }
    }
  }
  int m = 0;
  for (int i = 0; i < n; ++i)
    if (fasup[i] > 0) lfsup[m++] = fasup[i];
  std::copy(lfsup, lfsup + m, fasup);
  *nfsup = m;
}

void forsrftess(int* /*nopt*/, int* iopt, int64_t* izor, int* niopt, int* iiopt, double* diopt,
                int* ndimn, int* nnode, int* nconi, int* nconr, int* mpoin, int* melem, int* mface,
                int* mboun, int* /*npoi0*/, int* npoin, int* nelem, int* /*nfa00*/, int* nface,
                int* nboun, double* coord, int* intmat, int* esuel, int* bface, int* lfasu,
                int* fsufa, int* bconi, double* bconr, int* lpoib, int* base, int* lpoin,
                int* pmark, int* tmark, int* fmark, int* mark, double* met, double* metsrf,
                double* velem, double* qelem, double* helem, double* aface, double* qface,
                int* nsurf, int* fxsurf, int* /*isurf*/, int* icrit, double* /*htar2*/,
                int* /*iblmet*/, int* conpo, int* coltet, int* /*nfree*/, int* /*lfree*/,
                int* iback, int* /*npobk*/, int* /*nbobk*/, int* /*nelbk*/, int* /*nfabk*/,
                double* /*coobk*/, int* /*lpbbk*/, int* /*bcibk*/, double* /*bcrbk*/,
                double* /*metbk*/, int* /*gerbk*/, int* /*intbk*/, int* /*esubk*/, int* /*bfabk*/,
                int* /*fsubk*/, int* /*lfabk*/, double* /*rfabk*/, int* /*marbk*/, int* /*tmrbk*/,
                int* /*fmrbk*/, int* npoib, int* nboub, int* nfacb, double* coorb, int* bfacb,
                int* lfasb, int* fsufb, double* rfacb, int* lpobb, int* bboni, double* bbonr,
                int* markb, int* pmarb, int* fmarb, int* fbasb, int* nins, int* nop, int* nrej,
                int* nedge, int* inpoed, int* letyp, int* leref, int* nemis, int* lemis,
                int* /*merror*/, int* /*inser*/, int* /*memspa*/, int* icomp, int* imem) {
  const dravik::detail::VolumeMesh mesh{.ndimn = *ndimn,
                                        .nnode = *nnode,
                                        .nconi = *nconi,
                                        .nconr = *nconr,
                                        .mpoin = *mpoin,
                                        .melem = *melem,
                                        .mface = *mface,
                                        .mboun = *mboun,
                                        .npoin = npoin,
                                        .nelem = nelem,
                                        .nface = nface,
                                        .nboun = nboun,
                                        .coord = coord,
                                        .intmat = intmat,
                                        .esuel = esuel};
  const dravik::detail::BackgroundSurface back{.iback = iback,
                                               .npoib = npoib,
                                               .nboub = nboub,
                                               .nfacb = nfacb,
                                               .coorb = coorb,
                                               .bfacb = bfacb,
                                               .lfasb = lfasb,
                                               .fsufb = fsufb,
                                               .rfacb = rfacb,
                                               .lpobb = lpobb,
                                               .bboni = bboni,
                                               .bbonr = bbonr,
                                               .markb = markb,
                                               .pmarb = pmarb,
                                               .fmarb = fmarb,
                                               .fbasb = fbasb};
  dravik::detail::force_front_edges(
      {.izor = izor, .iopt = iopt}, {.niopt = niopt, .iiopt = iiopt, .diopt = diopt}, mesh,
      {.bface = bface,
       .lfasu = lfasu,
       .fsufa = fsufa,
       .bconi = bconi,
       .bconr = bconr,
       .lpoib = lpoib},
      {.nsurf = nsurf, .fxsurf = fxsurf}, {.met = met, .metsrf = metsrf},
      {.velem = velem,
       .qelem = qelem,
       .helem = helem,
       .aface = aface,
       .qface = qface,
       .colpoi = conpo,
       .coltet = coltet},
      {.base = base, .lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
      back, icrit,
      {.nedge = nedge,
       .inpoed = inpoed,
       .letyp = letyp,
       .leref = leref,
       .nemis = nemis,
       .lemis = lemis},
      {.nins = nins, .nop = nop, .nrej = nrej, .icomp = icomp, .imem = imem});
}

}  // extern "C"
