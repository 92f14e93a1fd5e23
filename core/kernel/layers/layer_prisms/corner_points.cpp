#include "core/kernel/layers/layer_prisms/corner_points.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/dumps/volume_dumps.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/layers/layer_dumps/layer_dumps.h"
#include "core/kernel/layers/layer_prisms/prism_building.h"
#include "core/kernel/layers/layer_prisms/prism_trace.h"
#include "core/kernel/layers/layer_prisms/prism_volumes.h"
#include "core/kernel/services/search/crossings.h"
#include "core/kernel/services/topology/topology.h"

namespace {

using dravik::detail::prism_tracing;
using dravik::detail::say;

constexpr int kBall = 300;         // faces around one point
constexpr int kLocalFaces = 100;   // local faces of one corner (twice its ball)
constexpr int kLocalPoints = 300;  // three per distinct vertex around a corner
constexpr int kMaxCorners = 1000;
constexpr int kMaxLine = 3000;
constexpr int kSharp = 5;

// The two sides of a face at the vertex in position t (1..3), and the other end of each: side k
// is opposite vertex k.
constexpr int kSides[3][2] = {{3, 2}, {3, 1}, {2, 1}};

struct Faces {
  const int* bface;
  const int* esufa;
  int nn;
  int v(int f, int k) const { return bface[nn * (f - 1) + k - 1]; }
  int side(int f, int k) const { return esufa[nn * (f - 1) + k - 1]; }
  int position(int f, int p) const {
    for (int k = 1; k <= 3; ++k)
      if (v(f, k) == p) return k;
    return 0;
  }
  // The other end of side k at the vertex in position t.
  int other(int f, int t, int k) const { return v(f, 6 - t - k); }
};

// The face ball of p from germ g; false (after its line) when the query fails.
bool ball_of(const int* nnode, const int* npoin, const int* nface, const int* bface,
             const int* fsufa, int* fmark, int* mark, int p, int g, int* nfsup, int* fasup,
             const char* failure) {
  int ilsup[kBall], ierro = 0;
  const int mfsup = kBall;
  ballfr(nnode, npoin, nface, bface, fsufa, fmark, mark, &p, &g, &mfsup, nfsup, fasup, ilsup,
         &ierro);
  if (ierro != 0) {
    say(failure).write();
    return false;
  }
  return true;
}

// Number of distinct neighbours of p joined by sharp edges.
int sharp_neighbours(const Faces& F, const int* ledge, int* pmark, int* mark, int p, int nfsup,
                     const int* fasup) {
  ++*mark;
  int count = 0;
  for (int i = 0; i < nfsup; ++i) {
    const int f = fasup[i], t = F.position(f, p);
    if (t == 0) continue;
    for (int k : kSides[t - 1]) {
      const int e = F.side(f, k), w = F.other(f, t, k);
      if (e <= 0 || pmark[w - 1] == *mark) continue;
      if (ledge[e - 1] == kSharp) ++count;
      pmark[w - 1] = *mark;
    }
  }
  return count;
}

struct Detection {
  bool listing;  // correct_cor5: list the corners and speak as it
  const int* mcor5;
  int* ncor5;
  int* lcor5;
};

// The corner-5 points get type 6; false when a face ball fails.
bool detect(const Detection& d, const int* nnode, const int* npoin, const int* nface,
            const int* bface, const int* fsufa, const int* esufa, int* mark, int* pmark, int* fmark,
            const int* base, const int* ledge, const int* mldat, const int* nplay, int* bldat) {
  const Faces F{bface, esufa, *nnode};
  const char* who = d.listing ? "CORRECT_COR5" : "MARKCOR5";
  int found = 0, nfsup = 0, fasup[kBall];
  for (int ib = 1; ib <= *nplay; ++ib) {
    int* rec = bldat + *mldat * (ib - 1);
    if (rec[1] < 5) continue;
    const int p = rec[0];
    if (base[p - 1] < 1) {
      (say(d.listing ? "  ## ERROR: CORRECT_COR5: BOUNDARY POINT NOT CONNECTED "
                     : "  ## ERROR: MARKCOR5: BOUNDARY POINT NOT CONNECTED "))
          .write();
      (say("  POINT ") << p).write();
    }
    if (!ball_of(nnode, npoin, nface, bface, fsufa, fmark, mark, p, base[p - 1], &nfsup, fasup,
                 d.listing ? "  ## ERROR: CORRECT_COR5: BALLFR FAILS "
                           : "  ## ERROR: MARKCOR5: BALLFR FAILS "))
      return false;
    const int count = sharp_neighbours(F, ledge, pmark, mark, p, nfsup, fasup);
    if (count < 3) continue;
    (say(d.listing ? "  correct_cor5: point " : "  markcor5: point ")
     << p << " is a corner-5 " << count)
        .write();
    rec[1] = 6;
    ++found;
    if (d.listing) {
      if (*d.ncor5 >= *d.mcor5) {
        (say("  ## ERROR: CORRECT_COR5: INCREASE MCOR5 ") << *d.mcor5).write();
        dravik::raise_exit(DRAVIK_EXIT_BUFFER);
      }
      d.lcor5[(*d.ncor5)++] = p;
    }
  }
  (void)who;
  (say("  number of corner-5 detected  ") << found).write();
  return true;
}

// The local model of one corner and its repair.
struct Corner {
  double coorl[3 * kLocalPoints];
  int linkg[kLocalPoints], lpoil[kLocalPoints], edgl[2 * kLocalPoints / 3];
  int bfacl[3 * kLocalFaces], lfasl[kLocalFaces];
  int nv = 0, npoil = 0, nedgl = 0, iedcor = 0, nfsup = 0;

  double* x(int l) { return coorl + 3 * (l - 1); }
  void prism_of(int i, int* pr) const {
    const int a = bfacl[3 * i], b = bfacl[3 * i + 1], c = bfacl[3 * i + 2];
    const int q[6] = {a, c, b, lpoil[a + 1], lpoil[c + 1], lpoil[b + 1]};
    std::copy(q, q + 6, pr);
  }
  // Tests prism i; prints its lines when `show`.
  bool valid(int i, bool show) {
    int pr[6], typ = 0, iroff = 0;
    double vol[3];
    prism_of(i, pr);
    const int nd = 3;
    genvol(&nd, &npoil, coorl, pr, &typ, vol, &iroff);
    if (show) {
      auto line = say(" prism ");
      for (int k : pr) line << k;
      line.write();
    }
    (say(" volel ") << vol[0] << vol[1] << vol[2]).write();
    (say(" iroff ") << iroff).write();
    return iroff == 0;
  }
  void dump(const char* mesh, const char* prisms) {
    if (!prism_tracing()) return;
    const int nd = 3, zero = 0, nfacl = 2 * nfsup;
    std::vector<int> faces(4 * nfacl, 0);
    for (int i = 0; i < nfacl; ++i)
      for (int k = 0; k < 3; ++k) faces[4 * i + k] = bfacl[3 * i + k];
    zmfwrtmsh32(mesh, &nd, &npoil, &zero, &nfacl, coorl, nullptr, faces.data(), lfasl, &nedgl, edgl,
                static_cast<int>(std::strlen(mesh)));
    std::vector<int> pr(6 * nfsup);
    for (int i = 0; i < nfsup; ++i) prism_of(i, &pr[6 * i]);
    zmfwrtblpris(prisms, &npoil, &nfsup, coorl, pr.data(), static_cast<int>(std::strlen(prisms)));
  }
};

}  // namespace

extern "C" {

void markcor5(const int*, const int* nnode, const int*, const int* npoin, const int* nface,
              const int*, double*, const int* bface, const int*, const int* fsufa, const int* esufa,
              int* mark, int* pmark, int* fmark, int* base, const int*, const int* ledge,
              const double*, const int* mldat, const int*, const int* nplay, const int*, int* bldat,
              const int*, const double*, const double*, int*, const double*, const int*,
              const int*) {
  detect({false, nullptr, nullptr, nullptr}, nnode, npoin, nface, bface, fsufa, esufa, mark, pmark,
         fmark, base, ledge, mldat, nplay, bldat);
}

void correct_cor5(const int*, const int* nnode, const int*, const int* npoin, const int* nface,
                  const int*, double* coord, const int* bface, const int* lfasu, const int* fsufa,
                  const int* esufa, int* mark, int* pmark, int* fmark, int* base, const int*,
                  const int* ledge, const double*, const int* mldat, const int* nlcob,
                  const int* nplay, const int*, int* bldat, const int* blprv, const double* blnor,
                  const double* blsiz, int* blcob, const double*, const int*, const int*,
                  const int* mcor5, int* ncor5, int* lcor5, int* ledg1) {
  const int nn = *nnode, md = *mldat, nl = *nlcob;
  std::fill(base, base + *npoin, 0);
  for (int f = 1; f <= *nface; ++f) {
    if (bface[nn * (f - 1)] <= 0) continue;
    for (int k = 0; k < 3; ++k) base[bface[nn * (f - 1) + k] - 1] = f;
  }
  *ncor5 = 0;
  if (!detect({true, mcor5, ncor5, lcor5}, nnode, npoin, nface, bface, fsufa, esufa, mark, pmark,
              fmark, base, ledge, mldat, nplay, bldat))
    return;
  const Faces F{bface, esufa, nn};
  auto first_normal = [&](int v) {
    const int ib = std::abs(blprv[v - 1]);
    return ib >= 1 && ib <= *nplay ? bldat[md * (ib - 1) + 3] : 0;
  };
  auto step = [&](int v, int m, double* out) {
    const double* x = coord + 3 * (v - 1);
    for (int d = 0; d < 3; ++d)
      out[d] = x[d] + (m > 0 ? blsiz[m - 1] * blnor[3 * (m - 1) + d] : 0.0);
  };
  Corner c;
  for (int icor = 1; icor <= *ncor5; ++icor) {
    const int p = lcor5[icor - 1];
    (say(" icor ") << icor).write();
    int fasup[kBall];
    if (!ball_of(nnode, npoin, nface, bface, fsufa, fmark, mark, p, base[p - 1], &c.nfsup, fasup,
                 "  ## ERROR: CORRECT_COR5: BALLFR FAILS (2) "))
      return;
    (say(" nfsup ") << c.nfsup).write();
    if (2 * c.nfsup > kLocalFaces) {
      (say("  ## ERROR: CORRECT_COR5: INCREASE mfacl ") << kLocalFaces).write();
      dravik::raise_exit(DRAVIK_EXIT_BUFFER);
    }
    // Local points: each distinct vertex, moved along the corner's normal, and its own top.
    const int ncor = first_normal(p);
    c.nv = c.nedgl = c.iedcor = 0;
    auto local = [&](int v) {
      if (ledg1[v - 1] > 0) return 3 * (ledg1[v - 1] - 1) + 1;
      if (3 * (c.nv + 1) > kLocalPoints) {
        (say("  ## ERROR: CORRECT_COR5: INCREASE MPOIL ") << kLocalPoints).write();
        dravik::raise_exit(DRAVIK_EXIT_BUFFER);
      }
      const int m = c.nv++;
      ledg1[v - 1] = m + 1;
      c.linkg[3 * m] = v;
      const double* xv = coord + 3 * (v - 1);
      std::copy(xv, xv + 3, c.x(3 * m + 1));
      step(v, ncor, c.x(3 * m + 2));
      step(v, first_normal(v), c.x(3 * m + 3));
      for (int k = 1; k <= 3; ++k) c.lpoil[3 * m + k - 1] = 3 * m + k;
      c.edgl[2 * c.nedgl] = 3 * m + 1;
      c.edgl[2 * c.nedgl + 1] = 3 * m + 3;
      ++c.nedgl;
      if (v == p) c.iedcor = c.nedgl;
      return 3 * m + 1;
    };
    for (int i = 0; i < c.nfsup; ++i) {
      const int f = fasup[i];
      for (int k = 0; k < 3; ++k) {
        const int l = local(F.v(f, k + 1));
        c.bfacl[3 * i + k] = l;
        c.bfacl[3 * (c.nfsup + i) + k] = l + 1;
      }
      c.lfasl[i] = c.lfasl[c.nfsup + i] = lfasu[f - 1];
    }
    c.npoil = 3 * c.nv;
    c.dump("corner.meshb", "prism.mesh");
    bool all_valid = true;
    for (int i = 0; i < c.nfsup && all_valid; ++i) all_valid = c.valid(i, false);
    if (all_valid) {
      (say(" corner ") << icor << " no problemo ").write();
    } else {
      const int top = c.edgl[2 * (c.iedcor - 1) + 1];
      for (int e = 1; e <= c.nedgl; ++e) {
        if (e == c.iedcor) continue;
        const int s = c.edgl[2 * (e - 1)], t = c.edgl[2 * (e - 1) + 1];
        int crossed = 0;
        double frac = 0.0;
        for (int j = c.nfsup; j < 2 * c.nfsup && crossed == 0; ++j) {
          const int* q = c.bfacl + 3 * j;
          int icros = 0, imabo = 0, idiag = 0;
          double xcros = 0.0;
          csd_volcros(c.x(q[0]), c.x(q[1]), c.x(q[2]), c.x(s), c.x(t), &imabo, &icros, &xcros,
                      &idiag);
          if (icros == 1) crossed = j + 1, frac = xcros;
        }
        bool merge = true;
        if (crossed != 0) {
          const int* b = c.bfacl + 3 * (crossed - 1 - c.nfsup);
          if (b[0] == s || b[1] == s || b[2] == s) {
            double* xt = c.x(t);
            const double* xs = c.x(s);
            for (int d = 0; d < 3; ++d) xt[d] = xs[d] + frac * (xt[d] - xs[d]);
            merge = false;
          } else {
            (say("  forbidden corssing for ") << s << t).write();
            const int* q = c.bfacl + 3 * (crossed - 1);
            (say(" of face ") << q[0] << q[1] << q[2]).write();
          }
        } else {
          (say(" no crossing detected for ") << p << s << t).write();
          say(" ==> merge ").write();
        }
        if (!merge) continue;
        c.lpoil[t - 1] = top;
        std::copy(c.x(top), c.x(top) + 3, c.x(t));
        const int m = first_normal(c.linkg[s - 1]);
        if (m > 0) {
          int* rec = blcob + nl * (m - 1);
          rec[1] = ncor;
          rec[2] = p;
          if (crossed == 0) {
            auto line = say(" blcob ");
            for (int r = 0; r < nl; ++r) line << rec[r];
            line.write();
          }
        }
      }
      for (int i = 0; i < c.nfsup; ++i) c.valid(i, true);
      c.dump("corner2.meshb", "prism.mesh");
    }
    for (int m = 0; m < c.nv; ++m) ledg1[c.linkg[3 * m] - 1] = 0;
  }
}

void nextpoint5(const int* nnode, const int* npoin, const int* nface, const int*, const int* bface,
                const int* fsufa, const int*, const int* esufa, const int*, const int* ledge,
                const int* ledg1, int* pmark, int* fmark, int* mark, const int* ipoin,
                const int* ilast, const int* iface, int* inext, int* inexf, int* iedge,
                int* ierro) {
  *ierro = 0;
  *inext = *inexf = *iedge = 0;
  int nfsup = 0, fasup[kBall];
  if (!ball_of(nnode, npoin, nface, bface, fsufa, fmark, mark, *ipoin, *iface, &nfsup, fasup,
               "  ## ERROR: NEXTPOINT5: BALLFR FAILS ")) {
    *ierro = 1;
    return;
  }
  ++*mark;
  const Faces F{bface, esufa, *nnode};
  int count = 0, w0 = 0, f0 = 0, e0 = 0;
  for (int i = 0; i < nfsup; ++i) {
    const int f = fasup[i], t = F.position(f, *ipoin);
    if (t == 0) continue;
    for (int k : kSides[t - 1]) {
      const int e = F.side(f, k), w = F.other(f, t, k);
      if (e <= 0 || pmark[w - 1] == *mark || w == *ilast) continue;
      if (ledge[e - 1] == kSharp) {
        ++count;
        if (ledg1[e - 1] == 0) w0 = w, f0 = f, e0 = e;
      }
      pmark[w - 1] = *mark;
    }
  }
  if (count >= 2) return;
  *inext = w0, *inexf = f0, *iedge = e0;
}

void getline5(const int*, const int* nnode, const int*, const int* npoin, const int* nface,
              const int* nedge, const int* bface, const int* lfasu, const int* fsufa,
              const int* esufa, const int* inpoed, const int* ledge, const int* ledg1, int* mark,
              int* pmark, int* fmark, int* iface, const int* iedge, const int* dir,
              const int* mline, int* nline, int* line5, int* edge5) {
  const Faces F{bface, esufa, *nnode};
  const int a = inpoed[2 * (*iedge - 1)], b = inpoed[2 * (*iedge - 1) + 1];
  if ((F.position(*iface, a) != 0) + (F.position(*iface, b) != 0) != 2) {
    say("  ## ERROR: GETLINE5: WRONG FACE/EDGE POINTER ").write();
    (say("  EDGE ") << a << b << " NOT IN FACE " << *iface).write();
    (say("  FACE ") << *iface << "=" << F.v(*iface, 1) << F.v(*iface, 2) << F.v(*iface, 3)).write();
    dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  auto too_long = [&] {
    *nline = 0;
    (say("  ## ERROR: GETLINE5: INCREASE MLINE ") << *mline).write();
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  };
  if (*mline < 2) too_long();
  line5[0] = *dir == 1 ? a : b;
  line5[1] = *dir == 1 ? b : a;
  edge5[0] = edge5[1] = *iedge;
  *nline = 2;
  (say("  starting line ") << line5[0] << line5[1]).write();
  for (;;) {
    int next = 0, face = 0, edge = 0, ierro = 0;
    nextpoint5(nnode, npoin, nface, nedge, bface, fsufa, lfasu, esufa, inpoed, ledge, ledg1, pmark,
               fmark, mark, &line5[*nline - 1], &line5[*nline - 2], iface, &next, &face, &edge,
               &ierro);
    if (ierro != 0) {
      (say("  ## ERROR: NEXTPOINT5 FAILS ") << ierro).write();
      (say("  POINT ") << line5[*nline - 1] << " ILAST " << line5[*nline - 2]).write();
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    if (next == 0) return;
    if (*nline >= *mline) too_long();
    line5[*nline] = next;
    edge5[*nline] = edge;
    ++*nline;
    *iface = face;
    if (next == line5[0]) return;
  }
}

void mergline5(const int* mline, const int*, const int* nlin1, const int* nlin2, const int* lin1,
               const int* lin2, const int* edg1, const int* edg2, int* ledg1, int* nline,
               int* line) {
  const int n1 = *nlin1, n2 = *nlin2;
  if (*mline < n1 + n2) {
    *nline = 0;
    (say("  ## ERROR: MEERGLINE5: INCREASE MLINE ") << *mline).write();
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  auto flag = [ledg1](const int* edges, int n) {
    for (int k = 0; k < n; ++k) ledg1[edges[k] - 1] = 1;
  };
  if (n1 > 1 && lin1[n1 - 1] == lin1[0]) {
    std::copy(lin1, lin1 + n1, line);
    *nline = n1;
    flag(edg1, n1);
    return;
  }
  if (n2 > 1 && lin2[n2 - 1] == lin2[0]) {
    std::copy(lin2, lin2 + n2, line);
    *nline = n2;
    flag(edg2, n2);
    return;
  }
  int n = 0;
  for (int k = n2; k >= 3; --k) line[n++] = lin2[k - 1];
  for (int k = 1; k <= n1; ++k) line[n++] = lin1[k - 1];
  *nline = n;
  flag(edg1, n1);
  flag(edg2, n2);
}

void corsiz(const int*, const int* nnode, const int*, const int*, const double*, const int* bface,
            const int* lfasu, const double* rface, const int*, const int* blref, const int* ip,
            const int* nfsup, const int* fasup, const double* nor, const double* height,
            double* size, int* ierro) {
  *ierro = 0;
  double sum = 0.0;
  int n = 0;
  for (int i = 0; i < *nfsup; ++i) {
    const int f = fasup[i];
    if (bface[*nnode * (f - 1)] <= 0 || blref[lfasu[f - 1] - 1] != 1) continue;
    const double* r = rface + 3 * (f - 1);
    const double d = r[0] * nor[0] + r[1] * nor[1] + r[2] * nor[2];
    if (d <= 0.0) continue;
    sum += *height / d;
    ++n;
  }
  if (n > 0) {
    *size = sum / n;
    return;
  }
  say("  ## ERROR: SIZCOR: A SIZE CORRECTION FAILED ").write();
  (say("  POINT ") << *ip << " NBR. FACES " << *nfsup).write();
  (say("  NBR OF BL-FACES SCANNED ") << n).write();
  *ierro = 1;
  *size = *height;
}

void simufaprism(const int*, const int* nnode, const int* npoin, const int*, const int*,
                 const double* coord, const int* bface, const int*, const int*, const int*,
                 const double* rface, const int*, const int*, const double*, const int* iopt,
                 const int* ifa, const int* mldat, const int* nlcob, const int* nplay,
                 const int* nlnor, const int* bldat, const int* blprv, const double* blnor,
                 const double* blsiz, const int* blcob, int* inor, int* ierro) {
  *ierro = 0;
  const int nn = *nnode, f = *ifa;
  for (int k = 0; k < 3; ++k) {
    const int p = bface[nn * (f - 1) + k];
    const int ib = std::abs(blprv[p - 1]);
    if (ib < 1 || ib > *nplay) {
      say("  ## ERROR: BESTPRISM: WRONG LINK TO BL-POINT ").write();
      (say("  FACE ") << f << "=" << bface[nn * (f - 1)] << bface[nn * (f - 1) + 1]
                      << bface[nn * (f - 1) + 2])
          .write();
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    const int* rec = bldat + *mldat * (ib - 1);
    if (rec[2] <= 0) {
      *ierro = 1;
      return;
    }
    if (rec[2] == 1 || *iopt == 0) {
      inor[k] = rec[3];
      if (inor[k] < 1) {
        *ierro = 1;
        return;
      }
      continue;
    }
    int inbl = 0, ibpt = 0;
    selecnorm(iopt, npoin, mldat, nlcob, nlnor, &p, rec, blcob, blnor, blsiz, coord,
              rface + 3 * (f - 1), &inbl, &inor[k], &ibpt);
  }
}

void norcor(const int* ndimn, const int* nnode, const int* mpoin, const int* npoin,
            const int* nface, const int* nedge, double* coord, const int* bface, const int* lfasu,
            const int* fsufa, const int* esufa, int* mark, int* pmark, int* fmark, int* base,
            const int* inpoed, const int* ledge, const double* vedge, const int* mldat,
            const int* nlcob, const int* nplay, const int* nlnor, int* bldat, const int* blprv,
            const double* blnor, const double* blsiz, int* blcob, const double* rface,
            const int* nsurf, const int* blref, int* ledg1) {
  // The corner and line walks may end the run: their lists go first.
  dravik::run_entry([&] {
    std::vector<int> lcor5(kMaxCorners);
    int ncor5 = 0;
    const int mcor5 = kMaxCorners;
    correct_cor5(ndimn, nnode, mpoin, npoin, nface, nedge, coord, bface, lfasu, fsufa, esufa, mark,
                 pmark, fmark, base, inpoed, ledge, vedge, mldat, nlcob, nplay, nlnor, bldat, blprv,
                 blnor, blsiz, blcob, rface, nsurf, blref, &mcor5, &ncor5, lcor5.data(), ledg1);
  });
  const int nn = *nnode;
  std::fill(ledg1, ledg1 + *nedge, 0);
  int iface = 0, iedge = 0;
  for (int f = 1; f <= *nface && iedge == 0; ++f)
    for (int k = 1; k <= 3 && iedge == 0; ++k) {
      const int e = esufa[nn * (f - 1) + k - 1];
      if (e > 0 && ledge[e - 1] == kSharp && ledg1[e - 1] == 0) iface = f, iedge = e;
    }
  if (iedge == 0) {
    say(" no more lines ").write();
  } else {
    (say(" iface ") << iface).write();
    (say(" iedge ") << iedge).write();
    dravik::run_entry([&] {
      std::vector<int> line5(kMaxLine), edge5(kMaxLine);
      const int dir = 1, mline = kMaxLine;
      int nline = 0;
      getline5(ndimn, nnode, mpoin, npoin, nface, nedge, bface, lfasu, fsufa, esufa, inpoed, ledge,
               ledg1, mark, pmark, fmark, &iface, &iedge, &dir, &mline, &nline, line5.data(),
               edge5.data());
    });
  }
  if (*mpoin < *npoin + 3) {
    say("  ## ERROR: NORCOR: NO ENOUGH SPACE TO WORK ").write();
    (say("  INCREASE MPOIN ") << *mpoin).write();
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  std::fill(ledg1, ledg1 + *nface, 0);
  const int nd = *ndimn, np = *npoin, iopt = 0;
  for (int f = 1; f <= *nface; ++f) {
    const int* fv = bface + nn * (f - 1);
    if (fv[0] <= 0 || blref[lfasu[f - 1] - 1] != 1) continue;
    int inor[3], ierro = 0;
    simufaprism(ndimn, nnode, npoin, nface, nedge, coord, bface, fsufa, esufa, lfasu, rface, inpoed,
                ledge, vedge, &iopt, &f, mldat, nlcob, nplay, nlnor, bldat, blprv, blnor, blsiz,
                blcob, inor, &ierro);
    if (ierro != 0) continue;
    for (int k = 0; k < 3; ++k)
      for (int d = 0; d < 3; ++d)
        coord[nd * (np + k) + d] =
            coord[nd * (fv[k] - 1) + d] + blsiz[inor[k] - 1] * blnor[3 * (inor[k] - 1) + d];
    int prism[6] = {fv[0], fv[2], fv[1], np + 1, np + 3, np + 2}, typ = 0, iroff = 0;
    double vol[3];
    const int nscratch = np + 3;
    genvol(ndimn, &nscratch, coord, prism, &typ, vol, &iroff);
    if (iroff != 0) ledg1[f - 1] = 1;
  }
}

}  // extern "C"
