#include "core/kernel/surface_cavities/surface_to_volume.h"

#include <cstdio>

#include "core/foundation/exit.h"
#include "core/kernel/common/list_line.h"
#include "core/kernel/topology/topology.h"

namespace {

using dravik::detail::say;

// Tetrahedra of one edge shell.
constexpr int kShell = 1024;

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
  const int stamp = ++*mark;
  for (int k = 0; k < *nesul; ++k)
    if (elsul[k] > 0) tmark[elsul[k] - 1] = stamp;
  for (int k = 0; k < nshell; ++k) {
    const int e = shell[k];
    if (tmark[e - 1] == stamp) continue;
    if (*nesul >= *mesul) {
      (say("  ## ERROR: ADDSHELL: INCREASE MESUL ") << *mesul).write();
      say("  RE-COMPILATION NEEDED ").write();
      std::fflush(stdout);
      dravik::raise_exit(DRAVIK_EXIT_BUFFER);
    }
    tmark[e - 1] = stamp;
    elsul[(*nesul)++] = e;
  }
}

}  // extern "C"
