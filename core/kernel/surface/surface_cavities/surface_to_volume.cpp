#include "core/kernel/surface/surface_cavities/surface_to_volume.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/ridge/edge_queries.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/cavity/cavity_edges.h"

namespace {

using dravik::detail::say;

// Tetrahedra of one edge shell, of one vertex ball (and its faces); faces of a surface ball.
constexpr int kShell = 1024;
constexpr int kBall = 1024;
constexpr int kSurfaceBall = 4096;

// The surface ball of a vertex with the vertex's place in each face: too large for a worker's
// stack.
struct SurfaceBall : dravik::WorkUse<int> {
  static constexpr char name[] = "SURFACE BALL";
};

// The shells under a surface cavity, repeats included, before they are merged.
struct CavityShells : dravik::WorkUse<int> {
  static constexpr char name[] = "CAVITY SHELLS";
};

// The faces around ipoin from germ ifage into ball(0 : 2 * kSurfaceBall): faces first, then the
// vertex's places. Returns the walk's ierro; n is what it found.
int surface_ball(const int* ipoin, const int* ifage, const int* nnode, const int* npoin,
                 const int* nface, const int* bface, const int* fsufa, int* ball, int& n) {
  const int mball = kSurfaceBall;
  int ierro = 0;
  n = 0;
  ballfri_nm(nnode, npoin, nface, bface, fsufa, ipoin, ifage, &mball, &n, ball, ball + kSurfaceBall,
             &ierro);
  if (n < 0) n = 0;
  if (n > kSurfaceBall) n = kSurfaceBall;
  return ierro;
}

// Appends the faces of list(0:n-1) that keep(f) accepts and that do not carry the current mark,
// stamping them; stops silently when fasul is full.
template <class Keep>
void append_faces(const int* list, int n, Keep keep, int mark, int* fmark, int mfsul, int* nfsul,
                  int* fasul) {
  for (int k = 0; k < n; ++k) {
    const int f = list[k];
    if (f < 1 || fmark[f - 1] == mark || !keep(f)) continue;
    if (*nfsul >= mfsul) return;
    fmark[f - 1] = mark;
    fasul[(*nfsul)++] = f;
  }
}

// Appends the entries of list(0:n-1) not yet in elsul(1:nesul), stamped with a new mark.
// False, after the capacity message, when one does not fit.
bool append_new(const int* list, int n, int* mark, int* tmark, const int* mesul, int* nesul,
                int* elsul, const char* full) {
  const int stamp = ++*mark;
  for (int k = 0; k < *nesul; ++k)
    if (elsul[k] > 0) tmark[elsul[k] - 1] = stamp;
  for (int k = 0; k < n; ++k) {
    const int e = list[k];
    if (tmark[e - 1] == stamp) continue;
    if (*nesul >= *mesul) {
      (say(full) << *mesul).write();
      say("  RE-COMPILATION NEEDED ").write();
      return false;
    }
    tmark[e - 1] = stamp;
    elsul[(*nesul)++] = e;
  }
  return true;
}

}  // namespace

extern "C" {

void addshell(const int* ipoi1, const int* ipoi2, const int* ielem, const int* nnode,
              const int* nface, const int* nelem, const int* bface, const int* fsufa,
              const int* intmat, const int* esuel, int* mark, int*, int* tmark, const int* mesul,
              int* nesul, int* elsul, int* ierro) {
  *ierro = 0;
  if (*nelem < 1) return;
  int shell[kShell], local[kShell];
  const int mshell = kShell, idiag = 0;
  int nshell = 0, nopen = 0;
  shell3nmmc(nnode, nface, nelem, bface, fsufa, intmat, esuel, tmark, mark, ipoi1, ipoi2, ielem,
             &mshell, &nshell, shell, local, ierro, &idiag, &nopen);
  if (*ierro != 0) {
    (say("  ## ERROR: ADDSHELNNMC: SHELL3NMMC FAILS IN ADDSHLTET ") << *ipoi1 << *ipoi2).write();
    auto line = say("  IELEM ") << *ielem;
    if (*ielem >= 1 && *ielem <= *nelem)
      for (int v = 0; v < 4; ++v) line << intmat[*nnode * (*ielem - 1) + v];
    line.write();
    return;
  }
  // A full list is the caller's to handle, as in addball: kr_srf2volcav abandons the cavity.
  if (!append_new(shell, nshell, mark, tmark, mesul, nesul, elsul,
                  "  ## ERROR: ADDSHELL: INCREASE MESUL "))
    *ierro = 1;
}

void addball(const int* ip, const int* ieger, const int* nnode, const int* npoin, const int* nface,
             const int* nelem, const int* bface, const int* fsufa, const int* intmat,
             const int* esuel, int* mark, int* fmark, int* tmark, const int* mesul, int* nesul,
             int* elsul, int* ierro) {
  *ierro = 0;
  if (*nelem <= 0 || *ieger <= 0) return;
  int tets[kBall], tloc[kBall], faces[kBall], floc[kBall];
  const int mball = kBall, nogerm = 0;
  int ntets = 0, nfaces = 0;
  ball3mc(nnode, npoin, nface, nelem, bface, fsufa, intmat, esuel, fmark, tmark, mark, ip, &nogerm,
          ieger, &mball, &ntets, tets, tloc, &mball, &nfaces, faces, floc, ierro);
  if (*ierro != 0) {
    (say("  ## ERROR: ADDBALL: BALL3MC FAILS IN ADDSHLTET ") << *ip).write();
    auto line = say("  IELEM ");
    if (*ieger <= *nelem)
      for (int v = 0; v < 4; ++v) line << intmat[*nnode * (*ieger - 1) + v];
    line.write();
    return;
  }
  if (!append_new(tets, ntets, mark, tmark, mesul, nesul, elsul,
                  "  ## ERROR: ADDBALL: INCREASE MESUL "))
    *ierro = 1;
}

void kr_srf2volcav(const int* nnode, const int* /*npoin*/, const int* nface, const int* nelem,
                   const int* bface, const int* fsufa, const int* /*lfasu*/, const int* intmat,
                   const int* esuel, int* mark, int* /*pmark*/, int* fmark, int* tmark,
                   const int* nfsup, const int* fasup, const int* mesup, int* nesup, int* elsup,
                   int* ierro) {
  const int code = dravik::detail::tets_below_faces(
      *nnode, *nface, *nelem, bface, fsufa, intmat, esuel, mark, fmark, tmark, *mark, *nfsup, fasup,
      *mesup, nesup, elsup, true, "  ## ERROR: ADDSHELL: FAILS ON ");
  *ierro = code != 0 ? 1 : 0;
}

void addballfr(const int* ipoin, const int* ifage, const int* nnode, const int* npoin,
               const int* nface, const int* bface, const int* fsufa, const int* /*lfasu*/,
               int* mark, int* fmark, const int* mfsul, int* nfsul, int* fasul, int* ierro) {
  dravik::WorkLease<SurfaceBall> ball(2 * kSurfaceBall);
  int n = 0;
  *ierro = surface_ball(ipoin, ifage, nnode, npoin, nface, bface, fsufa, ball.data(), n);
  if (*ierro != 0) return;
  append_faces(
      ball.data(), n, [](int) { return true; }, *mark, fmark, *mfsul, nfsul, fasul);
}

void addshellfr(const int* ipoi1, const int* ipoi2, const int* ifage, const int* nnode,
                const int* npoin, const int* nface, const int* bface, const int* fsufa,
                const int* /*lfasu*/, int* mark, int* fmark, const int* mfsul, int* nfsul,
                int* fasul, int* ierro) {
  dravik::WorkLease<SurfaceBall> ball(2 * kSurfaceBall);
  int n = 0;
  *ierro = surface_ball(ipoi1, ifage, nnode, npoin, nface, bface, fsufa, ball.data(), n);
  const auto bf = dravik::table(bface, *nnode);
  const int b = *ipoi2;
  append_faces(
      ball.data(), n, [&](int f) { return bf(1, f) == b || bf(2, f) == b || bf(3, f) == b; }, *mark,
      fmark, *mfsul, nfsul, fasul);
}

void kr_marksrfcav(const int* /*nnode*/, const int* /*nface*/, const int* /*bface*/, int* mark,
                   int* fmark, const int* nfsup, const int* fasup) {
  const int stamp = ++*mark;
  for (int k = 0; k < *nfsup; ++k)
    if (fasup[k] > 0) fmark[fasup[k] - 1] = stamp;
}

void kr_finccav(int64_t* izor, const int* /*ndimn*/, const int* nnode, const int* nconi,
                const int* /*nconr*/, const int* npoin, const int* nboun, const int* /*nface*/,
                const double* coord, const double* /*met*/, const int* lpoib, const int* bconi,
                const double* /*bconr*/, const int* /*conpo*/, const int* bface, const int* fsufa,
                const int* lfasu, int* mark, int* /*pmark*/, int* fmark, const int* ipnew,
                const int* mfsup, int* nfsup, int* fasup, int* /*lfsup*/, const int* /*iprt*/,
                int* ierro) {
  // The first pass and six growth rounds: enough for a new point near the cavity, and a bound
  // on the faces a far point can pull in.
  constexpr int kPasses = 7;
  *ierro = 0;
  const int stamp = ++*mark;
  for (int k = 0; k < *nfsup; ++k)
    if (fasup[k] > 0) fmark[fasup[k] - 1] = stamp;
  const auto bf = dravik::table(bface, *nnode);
  const auto fs = dravik::table(fsufa, *nnode);
  const int ip = *ipnew;
  int first = 1, last = *nfsup;
  for (int pass = 1; pass <= kPasses && first <= last; ++pass) {
    for (int k = first; k <= last; ++k) {
      const int f = fasup[k - 1];
      if (f < 1) continue;
      double nf[3];
      bool have_normal = false;
      for (int j = 1; j <= 3; ++j) {
        const int g = fs(j, f);
        if (g < 1 || lfasu[g - 1] != lfasu[f - 1] || fmark[g - 1] == stamp) continue;
        const int a = bf(dravik::kernel::tri_lnoed[j - 1][0], f);
        const int b = bf(dravik::kernel::tri_lnoed[j - 1][1], f);
        if (a == ip || b == ip) continue;
        if (isridge(izor, nconi, npoin, nboun, lpoib, bconi, &a, &b) != 0) continue;
        int bad = 0;
        if (!have_normal) {
          gnorfaeps(npoin, coord, &bf(1, f), nf, &bad);
          have_normal = true;
        }
        const int tri[3] = {a, b, ip};
        double nt[3];
        gnorfaeps(npoin, coord, tri, nt, &bad);
        if (nf[0] * nt[0] + nf[1] * nt[1] + nf[2] * nt[2] > 0) continue;
        if (*nfsup >= *mfsup) return;
        fmark[g - 1] = stamp;
        fasup[(*nfsup)++] = g;
      }
    }
    first = last + 1;
    last = *nfsup;
  }
}

void cpreslist(int* nfsup, int* fasup, int* lfsup) {
  int n = 0;
  for (int i = 1; i <= *nfsup; ++i)
    if (fasup[i - 1] != 0) lfsup[i - 1] = ++n;
  if (n != *nfsup)
    for (int i = 1; i <= *nfsup; ++i)
      if (fasup[i - 1] != 0) fasup[lfsup[i - 1] - 1] = fasup[i - 1];
  *nfsup = n;
}

int getiline(const int* ip1, const int* ip2, const int* nline, const int* linep,
             const int* /*mark*/, const int* /*npoin*/, const int* /*pmark*/) {
  return getiline0(ip1, ip2, nline, linep);
}

}  // extern "C"

namespace dravik::detail {

int tets_below_faces(int nnode, int nface, int nelem, const int* bface, const int* fsufa,
                     const int* intmat, const int* esuel, int* mark, int* fmark, int* tmark,
                     int stamp, int nfsup, const int* fasup, int mesup, int* nesup, int* elsup,
                     bool nonmanifold, const char* message) {
  *nesup = 0;
  if (nelem < 1 || nfsup < 1) return 0;
  auto row = [&](const int* a, int j, int f) { return a[nnode * (f - 1) + j - 1]; };
  if (nfsup == 1) {
    const int f = fasup[0];
    if (f < 1) return 0;
    for (int e : {row(bface, 4, f), row(fsufa, 4, f)})
      if (e != 0 && *nesup < mesup) elsup[(*nesup)++] = e;
    return 0;
  }
  // Each shell walk restamps its tetrahedra, so the shells are gathered as they come and the
  // repeats dropped in whole passes: merging shell by shell rescans the list each time, which
  // is quadratic on cavities of thousands of faces.
  const int mraw = static_cast<int>(
      std::min<int64_t>(2 * static_cast<int64_t>(std::max(mesup, 0)) + kShell, INT_MAX));
  dravik::WorkLease<CavityShells> raw(mraw);
  int nraw = 0, last[2] = {0, 0};
  // Keeps the first copy of each tetrahedron, in order; false when more than mesup remain.
  auto drop_repeats = [&] {
    const int s = ++*mark;
    int n = 0;
    for (int k = 0; k < nraw; ++k) {
      const int e = raw[k];
      if (tmark[e - 1] == s) continue;
      tmark[e - 1] = s;
      raw[n++] = e;
    }
    nraw = n;
    return n <= mesup;
  };
  auto full = [&](int a, int b) {
    (say("  ## ERROR: ADDSHELL: INCREASE MESUL ") << mesup).write();
    say("  RE-COMPILATION NEEDED ").write();
    (say(message) << a << b).write();
    return 1;
  };
  for (int i = 0; i < nfsup; ++i) {
    const int f = fasup[i];
    if (f < 1) continue;
    for (int j = 1; j <= 3; ++j) {
      const int link = row(fsufa, j, f);
      const int g = nonmanifold ? std::abs(link) : link;
      // Each interior edge of the cavity once, from its face of lower number.
      if (g < 1 || fmark[g - 1] != stamp || g < f) continue;
      const int a = row(bface, kernel::tri_lnoed[j - 1][0], f);
      const int b = row(bface, kernel::tri_lnoed[j - 1][1], f);
      const int germ = row(bface, 4, f);
      if (mraw - nraw < kShell && !drop_repeats()) return full(a, b);
      const int room = mraw - nraw;
      int nshell = 0, ierro = 0;
      addshell(&a, &b, &germ, &nnode, &nface, &nelem, bface, fsufa, intmat, esuel, mark, fmark,
               tmark, &room, &nshell, raw.data() + nraw, &ierro);
      if (ierro != 0) {
        (say(message) << a << b).write();
        return ierro;
      }
      nraw += nshell;
      last[0] = a;
      last[1] = b;
    }
  }
  if (!drop_repeats()) return full(last[0], last[1]);
  std::copy(raw.data(), raw.data() + nraw, elsup);
  *nesup = nraw;
  return 0;
}

}  // namespace dravik::detail
