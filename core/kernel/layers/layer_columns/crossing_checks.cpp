#include "core/kernel/layers/layer_columns/crossing_checks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/layers/layer_prisms/prism_lookup.h"
#include "core/kernel/services/quality/volume.h"
#include "core/kernel/services/search/crossings.h"
#include "core/kernel/services/search/face_octree.h"
#include "core/kernel/services/search/unit_box.h"

namespace {

using dravik::detail::say;

constexpr int kTri[3][2] = {{2, 3}, {3, 1}, {1, 2}};
constexpr double kFar = 1e30;

void flush_stdout() {
  const int out = 6;
  myflush(&out);
}

const double* at(const double* coord, int ip) { return coord + 3 * (ip - 1); }

double distance(const double* coord, int a, int b) {
  const double *p = at(coord, a), *q = at(coord, b);
  return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                   (p[2] - q[2]) * (p[2] - q[2]));
}

// The crossing parameter from p (0) to q (1) of segment [p, q] with triangle abc, or -1.
double crossing(const double* coord, int p, int q, int a, int b, int c) {
  const int no = 0;
  int icros = 0;
  double t = 0;
  csd_volcros(at(coord, a), at(coord, b), at(coord, c), at(coord, p), at(coord, q), &no, &icros, &t,
              &no);
  return icros == 1 ? t : -1.0;
}

// The layer the checks read; coord may be the caller's or a scaled copy.
struct Columns {
  int npoin, mpoin, nlnor, nsurf, mldat;
  double* coord;
  const int *bface, *lfasu, *blref, *bldat, *blprv, *blnxt;
  const double* blnor;
  int mark0;
  int* pmark;

  int wall(int ipl) const { return bldat[mldat * (ipl - 1)]; }
  int normal(int ipl) const { return bldat[mldat * (ipl - 1) + 3]; }
  int top(int ip) const { return blnxt[ip - 1]; }
  const int* corners(int f) const { return bface + 4 * (f - 1); }
  bool layered(int f) const {
    const int r = lfasu[f - 1];
    return bface[4 * (f - 1)] > 0 && r >= 1 && r <= nsurf && blref[r - 1] == 1;
  }
  // The normal of wall vertex v through its point record, 0 when it has none.
  int normal_of(int v) const {
    const int r = blprv[v - 1];
    return r < 0 ? normal(-r) : 0;
  }
  void shorten(int ip, int inor, double newsiz) const {
    if (inor < 1 || inor > nlnor) return;
    const int three = 3, ipnew = npoin + inor;
    updatept(&three, &mpoin, &npoin, &nlnor, coord, blnor, &mark0, pmark, &ip, &ipnew, &inor,
             &newsiz);
  }
};

void check_room(const char* message, int mpoin, int npoin, int nlnor) {
  if (mpoin >= npoin + nlnor) return;
  (say(message) << mpoin).write();
  (say(" NEEDED ") << npoin + nlnor).write();
  dravik::raise_exit(DRAVIK_EXIT_BUFFER);
}

// Segment [ip, top] against the two triangles of each diagonal split of the quadrilateral
// A, B, top(B), top(A); calls hit(t) per crossing.
template <class Hit>
void against_quadrilateral(const Columns& c, int ip, int a, int b, bool both_splits, Hit&& hit) {
  const int ta = c.top(a), tb = c.top(b), tp = c.top(ip);
  const int tri[4][3] = {{a, b, tb}, {tb, ta, a}, {a, b, ta}, {ta, tb, b}};
  for (int k = 0; k < (both_splits ? 4 : 2); ++k) {
    const double t = crossing(c.coord, ip, tp, tri[k][0], tri[k][1], tri[k][2]);
    if (t >= 0) hit(t);
  }
}

struct Shortest {
  double size = kFar;
  int point = 0;
  void offer(double s, int ip) {
    if (s < size) size = s, point = ip;
  }
};

// Faces listed in the octants lcloo(1..ncloo) whose box meets the query box, each once.
template <class Accept>
void collect_faces(int npoci, int* mark, int* fmark, const double* rfabx, const double* vmins,
                   const double* vmaxs, int mclof, int* nclof, int nocta, int ncloo, int* lclof,
                   const int* locta, const int* lcloo, int* ierro, Accept&& accept) {
  const auto lo = dravik::table(locta, npoci, nocta);
  const int cap = npoci - 3;
  const int stamp = ++*mark;
  *ierro = 0;
  *nclof = 0;
  const auto full = [&](int i) {
    say(" please increase mclof is sub transfaoc,").write();
    (say(" needed at least:") << *nclof << " for icloo,ncloo= " << i << ncloo).write();
    *ierro = 1;
  };
  for (int i = 1; i <= ncloo; ++i)
    for (int o = lcloo[i - 1]; o >= 1;) {
      if (*nclof > mclof - 64) return full(i);
      const int n = lo(npoci, o);
      for (int j = 1; j <= (n < -1 ? cap : std::max(n, 0)); ++j) {
        const int f = lo(j, o);
        if (f < 1 || fmark[f - 1] == stamp) continue;
        fmark[f - 1] = stamp;
        const double* b = rfabx + 6 * (f - 1);
        bool meets = true;
        for (int d = 0; d < 3; ++d)
          meets = meets && b[2 * d] <= vmaxs[d] && b[2 * d + 1] >= vmins[d];
        if (!meets || !accept(f)) continue;
        // A record longer than the reserve must not run past the list.
        if (*nclof == mclof) return full(i);
        lclof[(*nclof)++] = f;
      }
      o = n < -1 ? -n : 0;
    }
}

}  // namespace

extern "C" {

void updatept(const int*, const int*, const int*, const int*, double* coord, const double* blnor,
              const int* mark0, int* pmark, const int* ip, const int* ipnew, const int* inor,
              const double* newsiz) {
  double* x = coord + 3 * (*ipnew - 1);
  const double* p = coord + 3 * (*ip - 1);
  const double* n = blnor + 3 * (*inor - 1);
  if (pmark[*ip - 1] == *mark0 && distance(coord, *ip, *ipnew) <= *newsiz) return;
  for (int d = 0; d < 3; ++d) x[d] = p[d] + *newsiz * n[d];
  pmark[*ip - 1] = *mark0;
}

void bfabb(const int*, const int*, const double* coord, const int* blnxt, const int* bface,
           double* rfabx) {
  for (int d = 0; d < 3; ++d) rfabx[2 * d] = kFar, rfabx[2 * d + 1] = -kFar;
  for (int k = 0; k < 3; ++k)
    for (const int v : {bface[k], blnxt[bface[k] - 1]}) {
      if (v < 1) continue;
      for (int d = 0; d < 3; ++d) {
        rfabx[2 * d] = std::min(rfabx[2 * d], at(coord, v)[d]);
        rfabx[2 * d + 1] = std::max(rfabx[2 * d + 1], at(coord, v)[d]);
      }
    }
}

void mytransfaoc_po(const int*, const int*, const int*, const int* npoci, const int* ipoin,
                    const int*, const int* bface, int* mark, int* fmark, const double* rfabx,
                    const double* vmins, const double* vmaxs, const int* mclof, int* nclof,
                    const int* nocta, const int* ncloo, int* lclof, const int* locta,
                    const int* lcloo, int* ierro) {
  collect_faces(*npoci, mark, fmark, rfabx, vmins, vmaxs, *mclof, nclof, *nocta, *ncloo, lclof,
                locta, lcloo, ierro, [&](int f) {
                  const int* v = bface + 4 * (f - 1);
                  return v[0] != *ipoin && v[1] != *ipoin && v[2] != *ipoin;
                });
}

void mytransfaoc(const int*, const int*, const int* npoci, const int*, int* mark, int* fmark,
                 const double* rfabx, const double* vmins, const double* vmaxs, const int* mclof,
                 int* nclof, const int* nocta, const int* ncloo, int* lclof, const int* locta,
                 const int* lcloo, int* ierro) {
  collect_faces(*npoci, mark, fmark, rfabx, vmins, vmaxs, *mclof, nclof, *nocta, *ncloo, lclof,
                locta, lcloo, ierro, [](int) { return true; });
}

void blfachk(const int*, const int* nnode, const int*, const int*, const int* mpoin, const int*,
             const int*, const int*, const int*, const int* npoin, const int*, const int*,
             const int* nelem, const int*, const int*, const int*, const int*, const int*,
             double* coord, const int*, const double*, const int* intmat, const int* esuel,
             const int* bface, const int*, const int* lfasu, const int* nsurf, const int* blref,
             const int*, const int*, const int*, const int*, const int*, int* mark, int* pmark,
             int* tmark, int*, double* velem, double*, double*, double*, const int*,
             const int* coltet, const int*, const double*, const int* mldat, const int*,
             const int* nplay, const int* nlnor, const int* bldat, const int* blprv,
             const int* blnxt, const double* blnor, double* blsiz, const double*, const int*,
             const int*, const int* esup1, const int* esup2, int* ninter) {
  say("  ").write();
  say("  calling blfachk  ").write();
  check_room("  ## ERROR: BLFACHK: BLFACHK: INCREASE MPOIN ", *mpoin, *npoin, *nlnor);
  const Columns c{*npoin, *mpoin, *nlnor, *nsurf, *mldat, coord,     bface, lfasu,
                  blref,  bldat,  blprv,  blnxt,  blnor,  *mark + 1, pmark};
  *ninter = 0;
  for (int ipl = 1; ipl <= *nplay; ++ipl) {
    if (ipl % 50000 == 0) (say("  now at point nr.: ") << ipl << " ninter " << *ninter).write();
    const int ip = c.wall(ipl), inor = c.normal(ipl);
    if (ip < 1 || ip > *npoin || inor < 1 || inor > *nlnor || c.top(ip) < 1) continue;
    for (int i = esup2[ip - 1]; i < esup2[ip]; ++i) {
      const int f = esup1[i - 1];
      const int* v = c.corners(f);
      const int j = v[0] == ip ? 0 : v[1] == ip ? 1 : v[2] == ip ? 2 : -1;
      if (j < 0) {
        say("  ## ERROR: ESUP1,ESUP1 NOT COORECT ").write();
        (say("  FACE ") << f << "=" << v[0] << v[1] << v[2]).write();
        (say("  DOES NOT CONTAIN POINT ") << ip).write();
        dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
      if (!c.layered(f)) continue;
      const int a = v[(j + 1) % 3], b = v[(j + 2) % 3];
      if (c.top(a) < 1 || c.top(b) < 1) continue;
      against_quadrilateral(c, ip, a, b, true, [&](double t) {
        ++*ninter;
        c.shorten(ip, inor, 0.8 * t * blsiz[inor - 1]);
      });
    }
  }
  Shortest low;
  for (int ipl = 1; ipl <= *nplay; ++ipl) {
    const int ip = c.wall(ipl), inor = c.normal(ipl);
    if (ip < 1 || ip > *npoin || inor < 1 || inor > *nlnor) continue;
    if (pmark[ip - 1] == c.mark0 && c.top(ip) >= 1) {
      std::copy_n(at(coord, *npoin + inor), 3, coord + 3 * (c.top(ip) - 1));
      blsiz[inor - 1] = distance(coord, ip, c.top(ip));
    }
    low.offer(blsiz[inor - 1], ip);
  }
  int nneg = 0;
  const int three = 3, zero = 0;
  for (int ie = 1; ie <= *nelem; ++ie) {
    if (coltet[ie - 1] < 1 || intmat[4 * (ie - 1)] < 1) continue;
    int iroff = 0;
    voltetloc(&three, nnode, npoin, nelem, &ie, &ie, intmat, coord, velem, &zero, &iroff);
    if (velem[ie - 1] > 0) continue;
    ++nneg;
    if (tmark[ie - 1] == c.mark0) continue;
    int ntet = 0, ltet[3];
    subtet(nnode, nelem, &ie, intmat, esuel, coltet, &ntet, ltet);
    for (int k = 0; k < ntet; ++k) tmark[ltet[k] - 1] = c.mark0;
  }
  // The stamps handed back stay distinct from any later one.
  *mark = c.mark0;
  (say("  Number of negative tetraehdra ") << nneg).write();
  (say("  ninter ") << *ninter).write();
  (say("  minimal size    ") << low.size << " point " << low.point).write();
  say("  bl-chk ").write();
  flush_stdout();
}

void bloctchk(const int* ndimn, const int* n2dim, const int* nnode, const int*, const int*,
              const int* mpoin, const int*, const int*, const int*, const int*, const int* npoin,
              const int*, const int* nface, const int*, const int*, const int*, const int*,
              const int* nfac0, const int*, double* coord, const int*, const double*, const int*,
              const int*, const int* bface, const int*, const int* lfasu, const int* nsurf,
              const int* blref, const int*, const int*, const int*, const int*, const int*,
              int* mark, int* pmark, int*, int* fmark, double*, double*, double*, double*,
              const int*, const int*, const int*, const double*, const int* mldat, const int*,
              const int* nplay, const int* nlnor, const int* bldat, const int* blprv,
              const int* blnxt, const double* blnor, double* blsiz, const double*, const int*,
              double* rfabx, int* lface, const int* nfoci, const int* moctf, const int* mclof,
              const int* mcloo, const int* nfocr, int* loctf, int* lcloo, int* lclof, int*,
              double* roctf) {
  check_room("  ## ERROR: BLOCTCHK: INCREASE MPOIN ", *mpoin, *npoin, *nlnor);
  // The scaled copy is released before an exit reaches the host.
  dravik::run_entry([&] {
    // The caller's vertices never go through the unit box: a round trip would move them.
    const int nslot = *npoin + *nlnor;
    std::vector<double> unit(coord, coord + 3 * static_cast<std::size_t>(nslot));
    double xmin[3] = {0, 0, 0}, delta = 1;
    scacof(ndimn, npoin, unit.data(), xmin, &delta);
    const Columns c{*npoin, *mpoin, *nlnor, *nsurf, *mldat, unit.data(), bface, lfasu,
                    blref,  bldat,  blprv,  blnxt,  blnor,  *mark + 1,   pmark};

    for (int f = 1; f <= *nfac0; ++f) {
      lface[f - 1] = c.layered(f) ? 1 : 0;
      if (lface[f - 1] == 1)
        bfabb(ndimn, npoin, unit.data(), blnxt, c.corners(f), rfabx + 6 * (f - 1));
    }
    int nocta = 0, ierro = 0, iprin = 0;
    ocfapr(ndimn, n2dim, nfoci, nfocr, moctf, nfac0, &nocta, nfac0, loctf, lface, rfabx, roctf,
           xmin, &delta, &iprin, &ierro);
    if (ierro != 0) {
      (say("  ## ERROR: BLOCTCHK: OCFAPR FAILS : OCTREE FAILS NFACE ") << *nface).write();
      (say("  RETURNED ERROR ") << ierro).write();
      dravik::raise_exit(DRAVIK_EXIT_BUFFER);
    }

    int ninter = 0, ninterbl = 0;
    for (int ipl = 1; ipl <= *nplay; ++ipl) {
      if (ipl % 50000 == 0)
        (say(" now at point nr.: ") << ipl << " ninter " << ninter << ninterbl).write();
      const int ip = c.wall(ipl), inor = c.normal(ipl), tp = c.top(ip);
      if (ip < 1 || ip > *npoin || inor < 1 || inor > *nlnor || tp < 1) continue;
      const double *p = at(c.coord, ip), *q = at(c.coord, tp);
      double half = 0, vmins[3], vmaxs[3];
      for (int d = 0; d < 3; ++d) half = std::max(half, 0.5 * std::fabs(q[d] - p[d]));
      for (int d = 0; d < 3; ++d) {
        vmins[d] = 0.5 * (p[d] + q[d]) - half;
        vmaxs[d] = 0.5 * (p[d] + q[d]) + half;
      }
      int ncloo = 0, nclof = 0;
      closoc30(ndimn, nfoci, nfocr, mcloo, &ncloo, &nocta, lcloo, loctf, roctf, vmins, vmaxs,
               &iprin, &ierro);
      if (ierro != 0) {
        say("  ## ERROR: CLOSEC30 FAILS ").write();
        dravik::raise_exit(DRAVIK_EXIT_BUFFER);
      }
      if (ncloo == 0) continue;
      mytransfaoc_po(ndimn, n2dim, nnode, nfoci, &ip, nfac0, bface, mark, fmark, rfabx, vmins,
                     vmaxs, mclof, &nclof, &nocta, &ncloo, lclof, loctf, lcloo, &ierro);
      if (ierro != 0) {
        (say("  ## WARNING: MYTRANSFAOC_PO FAILS ") << ierro).write();
        dravik::raise_exit(DRAVIK_EXIT_BUFFER);
      }
      if (nclof == 0) continue;
      ++*mark;
      const double len = distance(c.coord, ip, tp);
      for (int k = 0; k < nclof; ++k) {
        const int* b = c.corners(lclof[k]);
        const int tb[3] = {c.top(b[0]), c.top(b[1]), c.top(b[2])};
        if (tb[0] < 1 || tb[1] < 1 || tb[2] < 1) continue;
        const auto all_four = [&](double newsiz) {
          c.shorten(ip, inor, newsiz);
          for (int j = 0; j < 3; ++j) c.shorten(b[j], c.normal_of(b[j]), newsiz);
        };
        double t = crossing(c.coord, ip, tp, b[0], b[1], b[2]);
        if (t >= 0) {
          ++ninter;
          all_four(t * len / 3);
        }
        t = crossing(c.coord, ip, tp, tb[0], tb[1], tb[2]);
        if (t >= 0) {
          ++ninterbl;
          double h = kFar;
          for (int j = 0; j < 3; ++j) h = std::min(h, distance(c.coord, b[j], tb[j]));
          all_four((t * len + h) / 3);
        }
        for (const auto& e : kTri)
          against_quadrilateral(c, ip, b[e[0] - 1], b[e[1] - 1], false, [&](double s) {
            ++ninter;
            c.shorten(ip, inor, 0.8 * s * len);
          });
      }
    }

    Shortest low;
    for (int ipl = 1; ipl <= *nplay; ++ipl) {
      const int ip = c.wall(ipl), inor = c.normal(ipl), tp = c.top(ip);
      if (ip < 1 || ip > *npoin || inor < 1 || inor > *nlnor || tp < 1) continue;
      if (pmark[ip - 1] != c.mark0) continue;
      double* x = coord + 3 * (tp - 1);
      const double* u = at(c.coord, *npoin + inor);
      for (int d = 0; d < 3; ++d) x[d] = u[d] * delta + xmin[d];
      blsiz[inor - 1] = distance(coord, ip, tp);
      low.offer(blsiz[inor - 1], ip);
    }
    (say(" ninter ") << ninter << " bl-intersection " << ninterbl).write();
    (say(" minimal size    ") << low.size << " point " << low.point).write();
    say("   bl-chk ").write();
  });
  flush_stdout();
}

}  // extern "C"
