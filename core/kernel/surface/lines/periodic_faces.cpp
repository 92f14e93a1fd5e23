#include "core/kernel/surface/lines/periodic_faces.h"

#include <cmath>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/surface/lines/periodic_lines.h"

namespace {

using dravik::detail::say;

void end_run(int code) {
  std::fflush(stdout);
  dravik::raise_exit(code);
}

}  // namespace

extern "C" {

void ordpface(const int* npsfi, const int* npsfr, const int* psrfi, const double* psrfr,
              const int* isur, const int* /*ndimn*/, const int* /*npoin*/, const double* coord,
              int* lpoip, const int* bface, const int* bfacp, int* plnk) {
  bool taken[3] = {false, false, false};
  for (int i = 0; i < 3; ++i) plnk[i] = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (!taken[j] && lpoip[bface[i] - 1] == bfacp[j]) {
        plnk[i] = j + 1;
        taken[j] = true;
        break;
      }
  for (int i = 0; i < 3; ++i) {
    if (plnk[i] != 0) continue;
    double img[3];
    int ierro = 0;
    periocrd(npsfi, npsfr, psrfi, psrfr, isur, coord + 3L * (bface[i] - 1), img, &ierro);
    if (ierro != 0) {
      say("  ## ERROR: ORDPFACE: CANNOT COMPUTE PERIODIC POINT ").write();
      continue;
    }
    double best = 1e30;
    int jb = 0;
    for (int j = 0; j < 3; ++j) {
      if (taken[j]) continue;
      const double* x = coord + 3L * (bfacp[j] - 1);
      const double d = (x[0] - img[0]) * (x[0] - img[0]) + (x[1] - img[1]) * (x[1] - img[1]) +
                       (x[2] - img[2]) * (x[2] - img[2]);
      if (d < best) {
        best = d;
        jb = j + 1;
      }
    }
    if (jb == 0) continue;
    plnk[i] = jb;
    taken[jb - 1] = true;
    lpoip[bface[i] - 1] = bfacp[jb - 1];
  }
}

void kr_setpsfcdt(const int* ndimn, const int* nnode, const int* /*nconi*/, const int* /*nconr*/,
                  const int* npoin, const int* /*nboun*/, const int* nface, const double* coord,
                  const int* /*lpoib*/, const int* /*bconi*/, const double* /*bconr*/,
                  const int* bface, const int* fsufa, const int* lfasu, const double* rface,
                  int* mark, int* fmark, const int* nsurf, int* bsurf, const int* npsfi,
                  const int* npsfr, const int* npsrf, const int* psrfi, const double* psrfr,
                  int* lfaps, int* lpoip, const int* mstack, int* stack) {
  const int nf = *nface, nn = *nnode, ni = *npsfi, nr = *npsfr;
  for (int f = 0; f < nf; ++f) lfaps[f] = 0;
  for (int p = 0; p < *npoin; ++p) lpoip[p] = 0;
  if (*npsrf < 1) return;
  auto bf = dravik::table(bface, nn);
  auto fs = dravik::table(fsufa, nn);
  auto bs = dravik::table<4>(bsurf);
  for (int s = 1; s <= *nsurf; ++s) bs(2, s) = bs(4, s) = 0;
  for (int f = 1; f <= nf; ++f) {
    if (bf(1, f) <= 0) continue;
    const int s = lfasu[f - 1];
    ++bs(2, s);
    if (bs(4, s) == 0) bs(4, s) = f;
  }
  auto cond = [&](int h) { return psrfi + static_cast<long>(ni) * (h - 1); };
  auto condr = [&](int h) { return psrfr + static_cast<long>(nr) * (h - 1); };
  auto live_periodic = [&](int f) {
    return bf(1, f) > 0 && lfasu[f - 1] >= 1 && lfasu[f - 1] <= *nsurf && bs(1, lfasu[f - 1]) != 0;
  };
  auto say_face = [&](int f) {
    (say(" face ") << f << "=" << bf(1, f) << bf(2, f) << bf(3, f) << lfasu[f - 1]).write();
  };
  // Pairs f with g both ways and their vertices by the map from side l; g joins the list.
  int nstack = 0;
  auto pair = [&](int f, int g) {
    if (nstack >= *mstack) {
      (say("  ## ERROR: KR_SETPSFCDT: INCREASE MSTACK ") << *mstack).write();
      say("  RE-COMPILATION NEEDED ").write();
      end_run(DRAVIK_EXIT_BUFFER);
    }
    lfaps[f - 1] = g;
    lfaps[g - 1] = f;
    stack[nstack++] = f;
  };
  for (int i = 1; i <= nf; ++i) {
    if (!live_periodic(i) || lfaps[i - 1] != 0) continue;
    const int l = lfasu[i - 1], h = bs(1, l);
    // A face of the second side is paired from its own side towards the first.
    const int J = cond(h)[0] == l ? cond(h)[1] : cond(h)[0];
    const int K = J >= 1 && J <= *nsurf ? bs(4, J) : 0;
    say("      ").write();
    (say(" periodic condition ") << h << " surface " << l << J).write();
    (say(" number of face for surf ") << l << " = " << bs(2, l)).write();
    (say(" number of face for surf ") << J << " = " << (K > 0 ? bs(2, J) : 0)).write();
    if (K == 0 || bs(2, l) != bs(2, J)) {
      say("  ## ERROR: KR_SETPSFCDT: INVALID PERIODIC CONDITION ").write();
      (say("  PERIODIC CONDITION ") << h << " SURFACES " << l << J).write();
      say("  DO NOT HAVE THE SAME NUMBER OF FACES ").write();
      (say("  NUMBER OF FACE FOR SURF ") << l << " = " << bs(2, l)).write();
      (say("  NUMBER OF FACE FOR SURF ") << J << " = " << (K > 0 ? bs(2, J) : 0)).write();
      end_run(DRAVIK_EXIT_ERROR);
    }
    say_face(i);
    say_face(K);
    double c[3] = {0, 0, 0}, img[3];
    for (int k = 1; k <= 3; ++k)
      for (int d = 0; d < 3; ++d) c[d] += coord[3L * (bf(k, i) - 1) + d] / 3;
    int ierro = 0;
    periocrd(npsfi, npsfr, cond(h), condr(h), &l, c, img, &ierro);
    if (ierro != 0) {
      say("  ## ERROR: PERIOCRD: CANNOT COMPUTE PERIODIC POINT COORDINATES").write();
      continue;
    }
    int ifclo = 0;
    double bar[3], coon[3], dst = 0;
    const int iprt = 0, ip0 = bf(1, K);
    kr_surloc(ndimn, nnode, npoin, nface, coord, bface, lfasu, fsufa, rface, mark, fmark, img, &ip0,
              &J, &K, &ifclo, bar, coon, &dst, &iprt, &ierro);
    (say(" initial distance ") << dst).write();
    say("   ").write();
    if (ierro != 0 || ifclo < 1 || lfaps[ifclo - 1] != 0) {
      say("  ## WARNING: KR_SETPSFCDT: CANNOT LOCATE PERIODIC POINT ").write();
      continue;
    }
    const double shift =
        std::sqrt((c[0] - img[0]) * (c[0] - img[0]) + (c[1] - img[1]) * (c[1] - img[1]) +
                  (c[2] - img[2]) * (c[2] - img[2]));
    if (dst > 1e-6 * shift) {
      say("  ## WARNING: KR_SETPSFCDT: CHECK YOUR PERIODIC CONDITION ").write();
      (say("  PERIODIC POINT FAR FROM GIVEN SURFACE ")
       << dst << " face " << i << " localized in " << ifclo)
          .write();
    }
    nstack = 0;
    pair(i, ifclo);
    for (int at = 0; at < nstack; ++at) {
      const int f = stack[at], g0 = lfaps[f - 1];
      int plnk[3];
      ordpface(npsfi, npsfr, cond(h), condr(h), &l, ndimn, npoin, coord, lpoip, &bf(1, f),
               &bf(1, g0), plnk);
      for (int m = 1; m <= 3; ++m)
        if (plnk[m - 1] > 0 && lpoip[bf(plnk[m - 1], g0) - 1] == 0)
          lpoip[bf(plnk[m - 1], g0) - 1] = bf(m, f);
      for (int m = 1; m <= 3; ++m) {
        const int g = fs(m, f);
        if (g <= 0 || lfasu[g - 1] != l || lfaps[g - 1] != 0 || plnk[m - 1] <= 0) continue;
        const int gp = fs(plnk[m - 1], g0);
        if (gp > 0 && lfasu[gp - 1] == J && lfaps[gp - 1] == 0) pair(g, gp);
      }
    }
  }
  bool missing = false;
  for (int j = 1; j <= nf; ++j)
    if (live_periodic(j) && lfaps[j - 1] == 0) {
      (say("  ## ERROR: KR_SETPSFCDT: PERIODICITY MISSING FOR FACE ") << j).write();
      missing = true;
    }
  if (missing) {
    say("  ## ERROR: KR_SETPSFCDT: WRONG PERIODIC CONDITION ").write();
    say("  CHECK YOU INPUT ").write();
    end_run(DRAVIK_EXIT_ERROR);
  }
}

void persrf(const int* /*nsurf*/, const int* /*npsrf*/, const int* npsfi, const int* bsurf,
            const int* psrfi, const int* isur1, const int* mlist, int* nlist, int* list,
            int* ierro) {
  auto bs = dravik::table<4>(bsurf);
  int s = *isur1;
  for (int i = 1;; ++i) {
    if (i >= *mlist) {
      *nlist = i;
      *ierro = 1;
      return;
    }
    list[i - 1] = bs(1, s);
    s = psrfi[static_cast<long>(*npsfi) * (s - 1) + 1];
    if (s == *isur1) {
      *nlist = i;
      *ierro = 0;
      return;
    }
  }
}

void persrfline(const int* /*nsurf*/, const int* /*npsrf*/, const int* npsfi, const int* bsurf,
                const int* psrfi, const int* isur1, const int* isur2, const int* mlist, int* nlist,
                int* list, int* ierro) {
  if (*mlist < 2) {
    *nlist = 1;
    *ierro = 1;
    return;
  }
  auto bs = dravik::table<4>(bsurf);
  int s = *isur1;
  bool met = false;
  for (int i = 1; i <= *mlist - 1; ++i) {
    list[i - 1] = bs(1, s);
    s = psrfi[static_cast<long>(*npsfi) * (s - 1) + 1];
    if (s == *isur2) {
      if (*isur2 == *isur1) {
        *nlist = i;
        *ierro = 0;
        return;
      }
      met = true;
    }
    if (s == *isur1) {
      *nlist = met ? i : 0;
      *ierro = 0;
      return;
    }
  }
  *nlist = *mlist - 1;
  *ierro = 1;
}

void kr_projpoincad(void) {}

}  // extern "C"
