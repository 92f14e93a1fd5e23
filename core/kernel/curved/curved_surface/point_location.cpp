// Locating a point of the plane in a curved (P2) surface mesh: faces are inverted one at a
// time; when a face's best point lies on one of its edges the search goes across that edge, and
// when it lies at a vertex, to every face around it not met yet. The initial faces (the start
// and the caller's cavity list) are tried first in order; then the stack is read last in, first
// out. Every list is bounded: a full one ends the search with its code before any write.
#include "core/kernel/services/mesh_walks/point_location.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/kernel/base/highorder/curved_inversion.h"
#include "core/kernel/curved/curved_surface/curved_surface.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/topology/topology.h"

namespace {

using dravik::ffmt::E;
using dravik::ffmt::I;
using dravik::ffmt::List;

constexpr double kMachEps = 2.220446049250313e-16;
constexpr int kLnoed[3][2] = {{2, 3}, {3, 1}, {1, 2}};
constexpr int kBallRoom = 512;
constexpr int kShellRoom = 128;

// The surface arrays of one search, 1-based accessors.
struct CurvedSurface {
  int nnode, nnodh, npoin, nface, ndimn;
  const double* coord;
  const int* bface;
  const int* bfaho;
  const int* fsufa;
  const int* face(int f) const { return bface + static_cast<long>(f - 1) * nnode; }
  const int* nodes(int f) const { return bfaho + static_cast<long>(f - 1) * nnodh; }
  int vertex(int j, int f) const { return face(f)[j - 1]; }
  int across(int j, int f) const { return fsufa[static_cast<long>(f - 1) * nnode + j - 1]; }
  bool alive(int f) const { return face(f)[0] > 0; }
  int first_alive() const {
    for (int f = 1; f <= nface; ++f) {
      if (alive(f)) return f;
    }
    return 0;
  }
  bool holds(int f, int ip) const {
    const int* v = face(f);
    return v[0] == ip || v[1] == ip || v[2] == ip;
  }
};

[[noreturn]] void no_alive_face(const char* text) {
  (List() << text).write();
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_ERROR);
}

void normalise_bary(double* bary) {
  double sum = 0.0;
  for (int i = 0; i < 3; ++i) {
    bary[i] = std::clamp(bary[i], 0.0, 1.0);
    sum += bary[i];
  }
  for (int i = 0; i < 3; ++i) bary[i] = sum < kMachEps ? 1.0 / 3.0 : bary[i] / sum;
}

// The search's state: the stack, the growth of the cavity list, and how it ends.
struct Search {
  const CurvedSurface& s;
  int* fmark;
  int& mark;
  int mar0;
  const int mstac;
  int* lstac;
  int nstac = 0;
  const int mfsup;
  int& nfsup;
  int* fasup;
  int ngro0;
  int iprt;

  // False (and the search's code) when the stack is full.
  bool push(int f, int& ierro) {
    if (nstac >= mstac) {
      ierro = 9;
      return false;
    }
    lstac[nstac++] = f;
    return true;
  }
  bool grow(const int* faces, int n, int& ierro) {
    if (nfsup + n > mfsup) {
      ierro = 6;
      return false;
    }
    for (int k = 0; k < n; ++k) fasup[nfsup++] = faces[k];
    return true;
  }
};

// Tries the edges of face f on which the best point lies; pushes what lies across them. False
// when the search must finish (ierro set).
bool follow_edges(Search& q, int f, const double* po, double* bary, double* ps, int ndimw,
                  int& ierro) {
  const CurvedSurface& s = q.s;
  bool pmarl[3] = {false, false, false};
  for (int iedge = 1; iedge <= 3; ++iedge) {
    const double a = bary[kLnoed[iedge - 1][0] - 1];
    const double b = bary[kLnoed[iedge - 1][1] - 1];
    if (q.iprt >= 1) {
      (List() << " debug criterium " << std::fabs(a + b) << 2.220446049250313e-15).write();
      (List() << " crit2 " << std::fabs(bary[iedge - 1])).write();
    }
    if (std::fabs(a + b) <= 2.220446049250313e-15 || std::fabs(bary[iedge - 1]) > 1e-12) continue;
    if (q.iprt >= 1) (List() << " Call for edge optimization").write();
    const int eprt = q.iprt - 1;
    int itype = 0, ierr = 0;
    kr_invp2evaledge(&s.ndimn, &ndimw, &s.nnode, &s.nnodh, &s.npoin, s.coord, s.face(f), s.nodes(f),
                     &iedge, po, ps, bary, &eprt, &itype, &ierr);
    if (ierr > 0) (List() << " error ! " << ierr).write();
    if (q.iprt >= 1) (List() << " DONE -> edge type " << itype).write();
    if (itype == 0) {
      if (q.iprt >= 1) {
        (List() << "Found point on edge " << s.vertex(kLnoed[iedge - 1][0], f)
                << s.vertex(kLnoed[iedge - 1][1], f))
            .write();
      }
    } else if (itype == -1) {
      const int n = s.across(iedge, f);
      if (q.iprt >= 2) (List() << " Might add to stack:" << n).write();
      if (n <= 0 || q.fmark[n - 1] >= q.mar0) continue;
      q.fmark[n - 1] = q.mark;
      if (!q.push(n, ierro)) return false;
      if (q.iprt >= 2) (List() << "  -> added at " << q.nstac).write();
      if (q.ngro0 > 0) {
        --q.ngro0;
        if (!q.grow(&n, 1, ierro)) return false;
        if (q.iprt >= 2) (List() << "  -> grew cavity").write();
      }
    } else if (itype >= 1 && itype <= 3) {
      if (itype != kLnoed[iedge - 1][0] && itype != kLnoed[iedge - 1][1]) {
        (List() << " BIG ERROR ITYPE DOES NOT MATCH AN EDGES NODES").write();
        std::fflush(stdout);
        dravik::raise_exit(DRAVIK_EXIT_ERROR);
      }
      if (pmarl[itype - 1]) continue;
      pmarl[itype - 1] = true;
      const int ipoin = s.vertex(itype, f);
      const int room = std::min(q.mstac - q.nstac, kBallRoom);
      int ilsup[kBallRoom];
      int nfsul = 0, nball = 0, ierb = 0;
      ballfr_mar0(&s.nnode, &s.npoin, &s.nface, s.bface, s.fsufa, q.fmark, &q.mark, &q.mar0, &ipoin,
                  &f, &room, &nfsul, &nball, q.lstac + q.nstac, ilsup, &ierb);
      if (ierb != 0) {
        if (q.iprt >= 1) (List() << "ballfr ierro = " << ierb).write();
        ierro = ierb;
        return false;
      }
      if (q.iprt >= 2) (List() << "ballfr called new nfsup = " << nfsul << nball).write();
      if (nfsul <= q.ngro0) {
        q.ngro0 -= nfsul;
        if (!q.grow(q.lstac + q.nstac, nfsul, ierro)) return false;
      }
      q.nstac += nfsul;  // within the room given to the ball
    }
  }
  return true;
}

void search(const CurvedSurface& s, int ndimw, int* mark, int* fmark, int mstac, int* lstac,
            int nfmax, int mfsup, int* nfsup, int* fasup, const double* po, int* ifclo,
            double* bary, double* ps, double nrm0, double epsi, int ngrow, int iprt, int* ierro) {
  *ierro = 0;
  double disb = 1e30;
  const int mar0 = ++*mark;
  Search q{s, fmark, *mark, mar0, mstac, lstac, 0, mfsup, *nfsup, fasup, ngrow, iprt};
  int ndone = 0;
  auto finish = [&] {
    if (iprt >= 1) (List() << "ginvp2eval_bktrk niter = " << ndone).write();
  };
  if (iprt >= 1) {
    (List() << "----------------- kr_ginvp2eval_bktrk START").write();
    (List() << " initial guess is " << *ifclo).write();
  }
  if (nrm0 < 0.0 || std::isnan(nrm0)) {
    (List() << " ## ginvp2eval_bktrk given wrong nrm0 : " << nrm0).write();
    *ierro = 5;
    finish();
    return;
  }
  if (*ifclo < 1 || *ifclo > s.nface) {
    *ifclo = s.first_alive();
    if (*ifclo == 0) no_alive_face(" ## invp2eval was given an emtpy mesh !!! ");
  }
  normalise_bary(bary);
  if (!q.push(*ifclo, *ierro)) {
    finish();
    return;
  }
  fmark[*ifclo - 1] = *mark;
  for (int i = 0; i < *nfsup; ++i) {
    const int f = fasup[i];
    if (f < 1 || f > s.nface || fmark[f - 1] >= *mark) continue;
    fmark[f - 1] = *mark;
    if (s.alive(f) && !q.push(f, *ierro)) {
      finish();
      return;
    }
  }
  if (iprt >= 2) {
    (List() << " initial stack is ").write();
    for (int k = 0; k < q.nstac; ++k) (List() << lstac[k]).write();
  }
  bool noaddrun = q.nstac > 1;
  int istac = 1;
  while (q.nstac != 0) {
    if (noaddrun && istac <= q.nstac) {
      *ifclo = lstac[istac - 1];
      if (iprt >= 2) (List() << " -> noaddrun phase with istac " << istac).write();
      ++istac;
    } else {
      noaddrun = false;
      istac = 1;
      *ifclo = lstac[--q.nstac];
    }
    ++ndone;
    const int f = *ifclo;
    if (iprt >= 2) {
      std::printf("\n\n ------------- Local optim on %s at %s\n\n", I(f, 8).c_str(),
                  I(q.nstac, 6).c_str());
      if (noaddrun) (List() << "noaddrun iteration").write();
    }
    double normal[3];
    gnorfa(&s.npoin, s.coord, s.face(f), normal);
    if (std::fabs(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2] - 1.0) <
        1e-6) {
      const double p3[3] = {po[0], po[1], ndimw > 2 ? po[2] : 0.0};
      double dist0 = 0.0, coon[3];
      int ans = 0, icase = 0;
      isinface2loc(&s.ndimn, &s.npoin, s.coord, s.face(f), normal, p3, &dist0, bary, coon, &ans,
                   &icase);
    }
    if (iprt >= 2) (List() << " start at bary " << bary[0] << bary[1] << bary[2]).write();
    double dist = 0.0;
    kr_invp2eval_newton(&s.ndimn, &ndimw, &s.nnode, &s.nnodh, &s.nface, &s.npoin, s.coord,
                        s.face(f), s.nodes(f), po, ps, &dist, bary, &iprt, ierro);
    disb = std::min(disb, dist);
    if (iprt >= 2) (List() << " --------------- post call " << f << dist << *ierro).write();
    const bool inside = bary[0] > -1e-12 && bary[0] < 1.0 + 1e-12 && bary[1] > -1e-12 &&
                        bary[1] < 1.0 + 1e-12 && bary[2] > -1e-12 && bary[2] < 1.0 + 1e-12;
    if (dist / nrm0 < epsi && inside) {
      if (iprt >= 1) {
        std::printf(" found in face %s (%s %s %s) dist/nrm0 = %s\n", I(f, 8).c_str(),
                    I(s.vertex(1, f), 8).c_str(), I(s.vertex(2, f), 8).c_str(),
                    I(s.vertex(3, f), 8).c_str(), E(dist / nrm0, 15, 7).c_str());
      }
      finish();
      return;
    }
    if (ndone >= nfmax) {
      *ierro = 4;
      if (iprt >= 1) (List() << "MAX NUMBER OF ITS DONE").write();
      finish();
      return;
    }
    *ierro = 0;
    if (!noaddrun && !follow_edges(q, f, po, bary, ps, ndimw, *ierro)) {
      finish();
      return;
    }
  }
  if (iprt >= 1) {
    (List() << "ginvp2eval_bktrkran out of faces to look at !!").write();
    (List() << " checked " << ndone << " faces ").write();
    (List() << " bst distance" << disb).write();
  }
  *ierro = 3;
  finish();
}

}  // namespace

extern "C" {

void ballfr_mar0(const int* nnode, const int* npoin, const int* nface, const int* bface,
                 const int* fsufa, int* fmark, int* mark, const int* mar0, const int* ipoin,
                 const int* iface, const int* mfsup, int* nfsup, int* nstac, int* fasup, int* stack,
                 int* ierro) {
  const CurvedSurface s{*nnode, 3, *npoin, *nface, 3, nullptr, bface, nullptr, fsufa};
  const int f0 = *iface, ip = *ipoin, cap = *mfsup, m0 = *mar0;
  if (f0 < 1) {
    *ierro = 1;
    return;
  }
  if (!s.holds(f0, ip)) {
    (List() << "  ## ERROR: BALLFR: FACE " << f0 << " DOES NOT CONTAIN POINT " << ip).write();
    (List() << "  FACE  = [" << s.vertex(1, f0) << s.vertex(2, f0) << s.vertex(3, f0) << "] num "
            << f0)
        .write();
    *ierro = 1;
    *nfsup = *nstac = 0;
    return;
  }
  const int stamp = ++*mark;
  *nstac = *nfsup = 0;
  // A face joins the ball only when both lists have room for it: nothing is written past them.
  auto push = [&](int f) {
    if (*nstac >= cap) {
      (List() << "  ## WARNING: BALLFR: NUMBERS OF FACES SURR. ").write();
      (List() << "  POINTS TOO LARGE").write();
      (List() << "  INCREASE MFSUP, CURRENT VALUE " << cap).write();
      *ierro = 1;
      return false;
    }
    stack[(*nstac)++] = f;
    if (fmark[f - 1] < m0) fasup[(*nfsup)++] = f;
    return true;
  };
  if (!push(f0)) return;
  fmark[f0 - 1] = stamp;
  int shell[kShellRoom];
  for (int k = 0; k < *nstac; ++k) {
    const int f = stack[k];
    for (int j = 1; j <= 3; ++j) {
      if (s.vertex(j, f) == ip) continue;
      const int n = s.across(j, f);
      if (n == 0) continue;
      if (n < 0) {
        const int room = kShellRoom;
        int nsh = 0, ierr = 0;
        shellhe(nnode, nface, bface, fsufa, &f, &j, &room, &nsh, shell, &ierr);
        if (ierr != 0) {
          (List() << "  ## ERROR: BALLFR: NON-MANIFOLD EDGE FAILS ").write();
          *ierro = ierr;
          return;
        }
        for (int i = 0; i < nsh; ++i) {
          const int g = shell[i];
          if (fmark[g - 1] >= stamp) continue;
          if (s.holds(g, ip) && !push(g)) return;
          fmark[g - 1] = stamp;
        }
        continue;
      }
      if (!s.alive(n)) {
        (List() << " ## ERROR: BALLFR: VOIS DATA BASE FALSE:").write();
        (List() << " POINTER TO A DELETED FACE").write();
        (List() << "  Face = [" << s.vertex(1, f) << s.vertex(2, f) << s.vertex(3, f) << "], num "
                << f)
            .write();
        (List() << "  Voi  = [" << s.across(1, f) << s.across(2, f) << s.across(3, f) << "]")
            .write();
        (List() << "  Face = [" << s.vertex(1, n) << s.vertex(2, n) << s.vertex(3, n) << "], num "
                << n)
            .write();
        (List() << "  Voi  = [" << s.across(1, n) << s.across(2, n) << s.across(3, n) << "]")
            .write();
        *ierro = 1;
        return;
      }
      if (fmark[n - 1] >= stamp) continue;
      if (s.holds(n, ip) && !push(n)) return;
      fmark[n - 1] = stamp;
    }
  }
  *ierro = 0;
}

void kr_ginvp2eval_bktrk(const int* ndimn, const int* ndimw, const int* nnode, const int* nnodh,
                         const int* npoin, const int* nface, const double* coord, const int* bface,
                         const int* fsufa, const int* bfaho, int* mark, int* fmark,
                         const int* mstac, int* lstac, const int* nfmax, const int* mfsup,
                         int* nfsup, int* fasup, const double* po, int* ifclo, double* bary,
                         double* ps, const double* nrm0, const double* epsi, const int* ngrow,
                         const int* iprt, int* ierro) {
  const CurvedSurface s{*nnode, *nnodh, *npoin, *nface, *ndimn, coord, bface, bfaho, fsufa};
  search(s, *ndimw, mark, fmark, *mstac, lstac, *nfmax, *mfsup, nfsup, fasup, po, ifclo, bary, ps,
         *nrm0, *epsi, *ngrow, *iprt, ierro);
}

void kr_p2surloc2d(const int* ndimn, const int* nnode, const int* nnodh, const int* npoin,
                   const int* nface, const double* coord, const int* bface, const int* bfaho,
                   const int* fsufa, const int* lfasu, int* mark, int* fmark, const int* mstac,
                   int* lstac, const int* mfsup, int* nfsup, int* fasup, const double* coop,
                   int* ifclo, double* bary, double* ifdst, const int* iprt, const int* ngrow,
                   int* ierro) {
  const CurvedSurface s{*nnode, *nnodh, *npoin, *nface, *ndimn, coord, bface, bfaho, fsufa};
  *ifdst = 1e30;
  *ierro = 0;
  int ngro0 = *ngrow;
  if (*ifclo < 1 || *ifclo > s.nface || !s.alive(*ifclo)) {
    ngro0 = 0;
    *ifclo = s.first_alive();
    if (*ifclo == 0) no_alive_face(" ## empty mesh caught by kr_p2surloc");
  }
  for (int i = 0; i < 3; ++i) bary[i] = 1.0 / 3.0;
  if (ngro0 <= 0) {
    const int ibase = *ifclo;
    const int isurf = lfasu[ibase - 1];
    if (*iprt >= 3) (List() << " dbg isurf in p2loc " << isurf).write();
    double normal[3], coon[3], dist = 0.0;
    gnorfa(npoin, coord, s.face(ibase), normal);
    const double p3[3] = {coop[0], coop[1], 0.0};
    const int none = 0, quiet = 0;
    kr_surloc1(ndimn, nnode, npoin, nface, coord, bface, lfasu, fsufa, mark, fmark, p3, &none,
               normal, &isurf, &ibase, ifclo, bary, coon, &dist, &quiet, ierro);
    if (*ierro > 0) {
      if (*iprt >= 1) (List() << " kr_surloc1 error " << *ierro).write();
      *ifclo = ibase;
      for (int i = 0; i < 3; ++i) bary[i] = 1.0 / 3.0;
    }
    if (*iprt >= 1) (List() << " in kr_p2surloc, kr_surloc1 gives " << *ifclo).write();
  }
  double ps[3] = {0.0, 0.0, 0.0};
  search(s, 2, mark, fmark, *mstac, lstac, 10, *mfsup, nfsup, fasup, coop, ifclo, bary, ps, 1.0,
         2.220446049250313e-16, *ngrow, *iprt, ierro);
  *ifdst = std::hypot(coop[0] - ps[0], coop[1] - ps[1]);
  if (*ierro > 0 && *iprt >= 1) (List() << " bktrk error " << *ierro).write();
}

}  // extern "C"
