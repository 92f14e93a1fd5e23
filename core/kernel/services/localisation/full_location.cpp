#include "core/kernel/services/localisation/full_location.h"

#include <cstdio>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/services/mesh_walks/point_location.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/services/mesh_walks/volume_location.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/mesh_walks/wall_distance.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/measures.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"

namespace {

using dravik::detail::print_line;
using dravik::detail::say;
using dravik::detail::sized_or_exit;

constexpr double kUnreached = 1e30;
constexpr int kPrintedFailures = 10;

// What the background offers the walks of kr_findbkfull and its germ finder.
struct Background {
  int ndimn, nnode, npoib, nfacb, neleb;
  const double* coorb;
  const int* intmab;
  const int* esueb;
  const int* bfacb;
  const int* fsufb;
  const int* lfasb;
  const double* rfacb;
  int* markb;
  int* tmarb;
  int* fmarb;

  int owner(int f) const { return bfacb[4 * (f - 1) + 3]; }

  // The closest boundary face reached by a surface walk from face f0 (all references, no
  // normal test); false when none.
  bool closest_face(const double* x, int ip, int f0, int& face, double& dist) const {
    const double zero[3] = {0, 0, 0};
    const int iref = 0, iprt = 0;
    double bary[3], coon[3];
    int ierro = 0;
    face = 0;
    dist = kUnreached;
    kr_surloc0(&ndimn, &nnode, &npoib, &nfacb, coorb, bfacb, lfasb, fsufb, rfacb, markb, fmarb, x,
               &ip, zero, &iref, &f0, &face, bary, coon, &dist, &iprt, &ierro);
    return face > 0;
  }
};

// The candidates of findgermfull that failed, the first ten reported.
struct Failures {
  int count = 0;
  void outside_box(int ip) {
    ++count;
    if (count <= kPrintedFailures)
      print_line("  ## ERROR: FINDGERM: POINT ", ip,
                 " IS OUTSIDE BACKGROUD DOMAIN BOUNDING BOX ! ");
    else if (count == kPrintedFailures + 1)
      print_line("  -- NO MORE ERRORS PRINTING ");
  }
};

}  // namespace

extern "C" {

int kr_inbox(const double* coop, const double* bb) {
  return bb[0] <= coop[0] && coop[0] <= bb[1] && bb[2] <= coop[1] && coop[1] <= bb[3] &&
         bb[4] <= coop[2] && coop[2] <= bb[5];
}

void s_compress(const int* /*mstack*/, int* nstack, int* ififo, int* stack) {
  int n = 0;
  for (int k = *ififo; k <= *nstack; ++k) stack[n++] = stack[k - 1];
  *nstack = n;
  *ififo = 1;
}

void s_pushfull(const int* npoin, const int* ipoin, const int* base, const int* seed,
                const double* dispw, int* lpger, const int* mark, int* pmark, const int* /*npoi1*/,
                const int* /*npsup*/, const int* lhead, const int* lpsup, int* ififo, int* nstack,
                int* stack) {
  const int ip = *ipoin;
  if (base[ip - 1] < 1) {
    print_line(" ** internal : s_pushfull : pushing an unconnected point ! ");
    return;
  }
  if (seed[ip - 1] <= 0) {
    print_line("** internal : s_pushfull : pushing a point with invalid seed  ", ip, " seed ",
               seed[ip - 1]);
    return;
  }
  auto append = [&](int v, const char* full) {
    if (pmark[v - 1] == *mark) print_line(" ** internal :  invalid stack state ! ", v);
    if (*nstack >= *npoin) s_compress(npoin, nstack, ififo, stack);
    if (*nstack >= *npoin) {
      print_line(full, *npoin, *ififo);
      std::fflush(stdout);
      dravik::raise_exit(DRAVIK_EXIT_BUFFER);
    }
    stack[(*nstack)++] = v;
    lpger[v - 1] = ip;
    pmark[v - 1] = *mark;
  };
  const double here = dispw[ip - 1];
  for (int j = lhead[ip - 1]; j < lhead[ip]; ++j) {
    const int v = lpsup[j - 1];
    if (seed[v - 1] > 0) {
      if (dispw[v - 1] <= 0) continue;
      if (lpger[v - 1] > 0) {
        if (here < 0.8 * dispw[v - 1]) {
          if (pmark[v - 1] != *mark) append(v, "  ## ERROR: S_PUSHFULL: INCREASE MSTACK (2)");
          lpger[v - 1] = ip;
        }
        continue;
      }
    } else if (lpger[v - 1] > 0) {
      if (dispw[lpger[v - 1] - 1] > here) lpger[v - 1] = ip;
      continue;
    }
    append(v, "  ## ERROR: S_PUSHFULL: INCREASE MSTACK (1)");
  }
}

void findgermfull(const int* ndimn, const int* nnode, const int* npoi0, const int* npoin,
                  const double* coord, const int* lpoib, const int* base, int* seed, int* lpger,
                  double* dispw, int* facwp, const double* bb, const int* npoib, const int* nfacb,
                  const int* neleb, const double* coorb, const int* bfacb, const int* fsufb,
                  const double* rfacb, const int* lfasb, const int* intmab, int* markb, int* fmarb,
                  int* ipoin, int* ierro) {
  const Background b{*ndimn, *nnode, *npoib, *nfacb, *neleb, coorb,   intmab, nullptr,
                     bfacb,  fsufb,  lfasb,  rfacb,  markb,  nullptr, fmarb};
  const auto xyz = dravik::table<3>(coord, *npoin);
  const auto tets = dravik::table<4>(intmab, *neleb);
  const auto faces = dravik::table<4>(bfacb, *nfacb);
  const auto normals = dravik::table<3>(rfacb, *nfacb);
  *ierro = 0;
  *ipoin = 0;
  Failures failed;
  auto candidate = [&](int ip) {
    return base[ip - 1] > 0 && lpoib[ip - 1] == 0 && seed[ip - 1] == 0;
  };
  const int first = *npoi0 > 0 ? *npoi0 : 1;
  for (int ip = first; ip <= *npoin; ++ip) {
    if (!candidate(ip)) continue;
    const double* x = xyz.col(ip);
    if (!kr_inbox(x, bb)) {
      failed.outside_box(ip);
      continue;
    }
    double bary[4];
    int ans = 0, neg[4];
    for (int ie = 1; ie <= *neleb; ++ie) {
      if (tets(1, ie) <= 0) continue;
      isinbaktet(x, npoib, coorb, tets.col(ie), bary, &ans, neg);
      if (ans != 0) continue;
      seed[ip - 1] = ie;
      lpger[ip - 1] = ip;
      dispw[ip - 1] = 0;
      facwp[ip - 1] = 0;
      *ipoin = ip;
      return;
    }
    print_line("  ## ERROR: FIND GERM: Q2 SEARCH FAILED ", ip, lpoib[ip - 1]);
    seed[ip - 1] = 0;
    ++failed.count;
    if (failed.count > kPrintedFailures) {
      print_line("  ## ERROR: TOO MANY Q2 SEARCHES FAILED ");
      print_line("  DOMAINS MAY NOT BE OVERLAPPING .... ");
    }
    // The germ is then placed by its closest boundary face.
    const int three = 3;
    for (int f = 1; f <= *nfacb; ++f) {
      if (faces(1, f) <= 0) continue;
      double dist = 0, fb[3], coon[3];
      int fans = 0, icase = 0;
      isinface2loc(&three, npoib, coorb, faces.col(f), normals.col(f), x, &dist, fb, coon, &fans,
                   &icase);
      if (!(dist < dispw[ip - 1])) continue;
      lpger[ip - 1] = ip;
      dispw[ip - 1] = dist;
      facwp[ip - 1] = f;
      seed[ip - 1] = b.owner(f);
    }
    *ipoin = ip;
    return;
  }
  if (failed.count == 0) return;
  print_line(" ## ERROR: TOO MANY Q2 SEARCHES FAILED ");
  print_line(" DOMAINS MAY NOT OVERLAP .... ");
  for (int ip = first; ip <= *npoin; ++ip) {
    if (!candidate(ip)) continue;
    *ipoin = ip;
    const double* x = xyz.col(ip);
    for (int f = 1; f <= *nfacb; ++f) {
      if (faces(1, f) <= 0) continue;
      int face = 0;
      double dist = 0;
      if (!b.closest_face(x, faces(1, f), f, face, dist) || !(dist < dispw[ip - 1])) continue;
      facwp[ip - 1] = face;
      lpger[ip - 1] = ip;
      seed[ip - 1] = b.owner(face);
      dispw[ip - 1] = dist;
    }
    // A face found by any of the walks makes the germ, whatever the last walk gave.
    *ierro = seed[ip - 1] > 0 ? 0 : 1;
    return;
  }
}

void kr_findbkfull(const int* ndimn, const int* nnode, const int* /*nconi*/, const int* /*nconr*/,
                   const int* npoin, const int* nelem, const int* nface, const int* /*nboun*/,
                   const double* coord, const int* /*bconi*/, const double* /*bconr*/,
                   const int* intmat, const int* /*esuel*/, const int* bface, const int* /*lfasu*/,
                   const int* /*fsufa*/, const int* lpoib, int* base, int* pmark, int* /*tmark*/,
                   int* /*fmark*/, int* mark, const int* npoib, const int* neleb, const int* nfacb,
                   const double* coorb, const int* intmab, const int* esueb, const int* bfacb,
                   const int* lfasb, const int* fsufb, const double* rfacb, int* markb, int* pmarb,
                   int* tmarb, int* fmarb, int* stack, int* seed, double* dispw, int* facwp,
                   const int* medge, int* inpoed, int* /*ledge*/, int* /*ledg2*/, int* ierro) {
  const int np = *npoin;
  *ierro = 0;
  dravik::run_entry([&] {
    std::vector<int> lhelp, lhel2;
    sized_or_exit(lhelp, static_cast<std::size_t>(np) + 1, "kr_findbkfull lhelp");
    sized_or_exit(lhel2, static_cast<std::size_t>(np) + 1, "kr_findbkfull lhel2");
    int nedge = 0, err = 0;
    getedge3_el(ndimn, nnode, npoin, nface, nelem, medge, &nedge, bface, intmat, inpoed,
                lhelp.data(), lhel2.data(), &err);
    if (err != 0) {
      say("  ## ERROR: KR_FINDBKFULL: NO EDGE LIST ").write();
      *ierro = 1;
      return;
    }
    print_line(" nedge ", nedge);
    std::vector<int> lhead, lpsup, lpger;
    sized_or_exit(lhead, static_cast<std::size_t>(np) + 1, "kr_findbkfull lhead");
    sized_or_exit(lpsup, 2 * static_cast<std::size_t>(nedge) + 1, "kr_findbkfull lpsup");
    sized_or_exit(lpger, static_cast<std::size_t>(np) + 1, "kr_findbkfull lpger");
    const int two = 2, npoi1 = np + 1, mpsup = static_cast<int>(lpsup.size());
    int npsup = 0;
    kr_psupoin(&two, &npoi1, npoin, &nedge, &mpsup, &npsup, inpoed, lhead.data(), lpsup.data(),
               lhelp.data(), &err);
    for (int ip = 0; ip < np; ++ip) seed[ip] = base[ip] = 0;
    setbase(nnode, npoin, nelem, intmat, base);
    double bb[6];
    getbbcon(ndimn, npoib, nfacb, neleb, coorb, bfacb, intmab, markb, pmarb, bb);
    const int stamp = ++*mark;
    for (int ip = 0; ip < np; ++ip) {
      dispw[ip] = kUnreached;
      facwp[ip] = 0;
    }
    const auto xyz = dravik::table<3>(coord, np);
    const Background b{*ndimn, *nnode, *npoib, *nfacb, *neleb, coorb, intmab, esueb,
                       bfacb,  fsufb,  lfasb,  rfacb,  markb,  tmarb, fmarb};
    int ififo = 1, nstack = 0, npoi0 = 1;
    for (;;) {
      int germ = 0, gerr = 0;
      findgermfull(ndimn, nnode, &npoi0, npoin, coord, lpoib, base, seed, lpger.data(), dispw,
                   facwp, bb, npoib, nfacb, neleb, coorb, bfacb, fsufb, rfacb, lfasb, intmab, markb,
                   fmarb, &germ, &gerr);
      if (gerr != 0) {
        print_line("  ==> findgermfull fails ! ");
        *ierro = 1;
        return;
      }
      if (germ == 0) break;
      print_line("  after germs ", germ, " itetb ", seed[germ - 1], " germ ", lpger[germ - 1]);
      // A germ no face could place would be offered again at once.
      npoi0 = seed[germ - 1] > 0 ? germ : germ + 1;
      for (int cur = germ;;) {
        s_pushfull(npoin, &cur, base, seed, dispw, lpger.data(), &stamp, pmark, &npoi1, &npsup,
                   lhead.data(), lpsup.data(), &ififo, &nstack, stack);
        if (ififo > nstack) {
          nstack = 0;
          ififo = 1;
          break;
        }
        const int v = stack[ififo++ - 1];
        if (v < 1 || v > np) dravik::detail::bad_queue_entry("KR_FINDBKFULL", v, -1);
        pmark[v - 1] = 0;
        const int start = seed[lpger[v - 1] - 1];
        if (start <= 0) dravik::detail::bad_queue_entry("KR_FINDBKFULL", v, start);
        int inear = 0, ifbdy = 0, werr = 0;
        double bary[4];
        kr_search2(ndimn, nnode, &v, xyz.col(v), &start, npoib, nfacb, neleb, coorb, bfacb, fsufb,
                   intmab, esueb, tmarb, markb, &inear, bary, &ifbdy, &werr);
        if (werr == 0) {
          dispw[v - 1] = 0;
          facwp[v - 1] = 0;
          seed[v - 1] = inear;
        } else if (inear != seed[v - 1]) {
          seed[v - 1] = inear;
          int face = 0;
          double dist = 0;
          // A dead end leaves no exit face to walk the surface from.
          if (ifbdy <= 0 || !b.closest_face(xyz.col(v), v, ifbdy, face, dist)) {
            const bool surface = ifbdy > 0 && lpoib[v - 1] != 0;
            print_line(surface ? " ** internal : distance not initialized (surface) for "
                               : " ** internal : distance not initialized (volume) for ",
                       v);
          } else if (dispw[v - 1] > dist) {
            facwp[v - 1] = face;
            seed[v - 1] = b.owner(face);
            dispw[v - 1] = dist;
          }
        }
        cur = v;
      }
    }
    int inside = 0, outside = 0, unconnected = 0, surf_in = 0, vol_out = 0, surf_out = 0;
    int vmax_surf = 0, vmax_vol = 0;
    double dmax_surf = 0, dmax_vol = 0;
    for (int ip = 1; ip <= np; ++ip) {
      if (base[ip - 1] <= 0) {
        ++unconnected;
        continue;
      }
      if (seed[ip - 1] <= 0) {
        print_line(" ** internal : a connected point not treated !!! ", ip, " seed ", seed[ip - 1]);
        if (seed[ip - 1] == 0) continue;
      }
      const bool boundary = lpoib[ip - 1] != 0;
      if (boundary && facwp[ip - 1] == 0) ++surf_in;
      const double d = dispw[ip - 1];
      if (d <= 0) {
        ++inside;
        continue;
      }
      ++outside;
      if (boundary) {
        ++surf_out;
        if (d > dmax_surf) dmax_surf = d, vmax_surf = ip;
      } else {
        ++vol_out;
        if (d > dmax_vol) dmax_vol = d, vmax_vol = ip;
      }
    }
    print_line("  ", inside, " points inside the domain ");
    print_line("  ", outside, " points outside the domain ");
    print_line("  ", unconnected, " untreated un-connected point ");
    print_line("  ", surf_in, " surface points inside ");
    if (outside > 0) {
      print_line("  ", vol_out, " volume  points outside ");
      print_line("  ", surf_out, " surface points outside  ");
    }
    if (dmax_surf > 0)
      print_line("  maximal distance for surface point / domain  ", dmax_surf, " for point ",
                 vmax_surf);
    if (dmax_vol > 0)
      print_line("  maximal distance for volume  point / domain  ", dmax_vol, " for point ",
                 vmax_vol);
  });
}

}  // extern "C"
