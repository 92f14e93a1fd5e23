#include "core/kernel/surface_cavities/surface_to_volume.h"

#include <cstdio>
#include <cstdlib>

#include "core/foundation/exit.h"
#include "core/kernel/common/list_line.h"
#include "core/kernel/common/numbering.h"
#include "core/kernel/topology/topology.h"

namespace {

using dravik::detail::say;

// Tetrahedra of one edge shell, of one vertex ball (and its faces).
constexpr int kShell = 1024;
constexpr int kBall = 1024;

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
  if (!append_new(shell, nshell, mark, tmark, mesul, nesul, elsul,
                  "  ## ERROR: ADDSHELL: INCREASE MESUL ")) {
    std::fflush(stdout);
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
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
      int ierro = 0;
      addshell(&a, &b, &germ, &nnode, &nface, &nelem, bface, fsufa, intmat, esuel, mark, fmark,
               tmark, &mesup, nesup, elsup, &ierro);
      if (ierro != 0) {
        (say(message) << a << b).write();
        return ierro;
      }
    }
  }
  return 0;
}

}  // namespace dravik::detail
