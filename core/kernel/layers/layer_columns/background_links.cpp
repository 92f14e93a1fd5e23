#include "core/kernel/layers/layer_columns/background_links.h"

#include "core/foundation/exit.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/local/checkers.h"
#include "core/kernel/services/topology/topology.h"

namespace {

using dravik::detail::say;

constexpr int kShellRoom = 1000;

bool wall(int f, const int* lfasu, int nsurf, const int* blref) {
  const int r = lfasu[f - 1];
  return r >= 1 && r <= nsurf && blref[r - 1] == 1;
}

[[noreturn]] void broken() { dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY); }

}  // namespace

extern "C" {

void kr_restorvoi(const int* ndimn, const int* nnode, const int* npoin, const int*,
                  const int* nelem, const int* nele0, const int* nface, const int* nfac0,
                  const double* coord, const int* intmat, const int* esuel, const int* coltet,
                  int* bface, int* fsufa, const int* lfasu, const int* irefnew, const int* nsurf,
                  const int* blref) {
  const int nn = *nnode, ns = *nsurf, iref = *irefnew;
  auto fv = [&](int j, int f) -> int& { return bface[nn * (f - 1) + j - 1]; };
  auto fl = [&](int j, int f) -> int& { return fsufa[nn * (f - 1) + j - 1]; };
  for (int i = 1; i <= *nfac0; ++i) {
    if (!wall(i, lfasu, ns, blref)) continue;
    const int t = fv(4, i);
    fl(4, i) = t;
    const int colour = t >= 1 && t <= *nelem ? coltet[t - 1] : 0;
    if (colour == 0) {
      (say("  ## ERROR: INVALID POINTER TET FOR FACE ") << i).write();
      (say("  INVALID COLOR MUST BE > 0 ") << colour).write();
      broken();
    }
  }
  constexpr int tri[3][2] = {{2, 3}, {3, 1}, {1, 2}};
  for (int j = 1; j <= *nfac0; ++j) {
    if (wall(j, lfasu, ns, blref)) continue;
    for (int k = 1; k <= 3; ++k) {
      const int g = fl(k, j);
      if (g < 1 || g > *nface || !wall(g, lfasu, ns, blref)) continue;
      const int a = fv(tri[k - 1][0], j), b = fv(tri[k - 1][1], j);
      int l = 0;
      for (int m = 1; m <= 3 && l == 0; ++m) {
        const int c = fv(tri[m - 1][0], g), d = fv(tri[m - 1][1], g);
        if ((c == a && d == b) || (c == b && d == a)) l = m;
      }
      if (l == 0) {
        say("  ## ERROR: KR_RESTORVOI: FACES MUST BE NEIGHBOR ").write();
        (say("  FACE ") << j << "=" << fv(1, j) << fv(2, j) << fv(3, j)).write();
        (say("  FACE ") << g << "=" << fv(1, g) << fv(2, g) << fv(3, g)).write();
        broken();
      }
      const int h = fl(l, g);
      if (h >= 1 && h <= *nface && lfasu[h - 1] < iref) {
        say("  ## ERROR: KR_RESTORVOI:ERASING DATA BASE ").write();
        (say("  FACE  ") << j << "=" << fv(1, j) << fv(2, j) << fv(3, j) << " ref " << lfasu[j - 1])
            .write();
        (say("  VOIS  ") << j << "=" << fl(1, j) << fl(2, j) << fl(3, j)).write();
        (say("  FACE  ") << g << "=" << fv(1, g) << fv(2, g) << fv(3, g) << " ref " << lfasu[g - 1])
            .write();
        (say("  VOIS  ") << g << "=" << fl(1, g) << fl(2, g) << fl(3, g)).write();
        broken();
      }
      fl(l, g) = j;
    }
  }
  for (int i = 1; i <= *nele0; ++i)
    for (int j = 1; j <= 4; ++j) {
      // A zero entry is a link not made, not a face.
      const int f = -esuel[nn * (i - 1) + j - 1];
      if (f <= 0) continue;
      if (lfasu[f - 1] >= iref) {
        const int* v = intmat + nn * (i - 1);
        const int* e = esuel + nn * (i - 1);
        say("  ## ERROR: KR_RESTORVOI: INVALID FACE FOR TET ").write();
        (say("  TET ") << i << " IN  BACKGOURND MESH VIEWING A BL-FACE ").write();
        (say("  TET ") << i << "=" << v[0] << v[1] << v[2] << v[3]).write();
        (say("  VOI ") << i << "=" << e[0] << e[1] << e[2] << e[3]).write();
        (say("  FACE  ") << f << "=" << fv(1, f) << fv(2, f) << fv(3, f) << " ref " << lfasu[f - 1])
            .write();
        (say("  VOIS  ") << f << "=" << fl(1, f) << fl(2, f) << fl(3, f)).write();
        broken();
      }
      if (wall(f, lfasu, ns, blref)) fv(4, f) = i;
    }
  for (int i = 1; i <= *nelem; ++i) {
    if (coltet[i - 1] != 0) continue;
    int ierro = 0;
    chkvoi2("KR_RESTORVOI", ndimn, nnode, npoin, nelem, nface, coord, intmat, esuel, bface, fsufa,
            lfasu, &i, &ierro, 12);
    if (ierro != 0) {
      say("  ## ERROR: KR_RESTORVOI: INVALID DATA BASE ").write();
      broken();
    }
  }
}

void kr_testbldecomp(const int*, const int* nnode, const int* npoin, const int*, const int* nelem,
                     const int*, const int*, const int* nfac0, const double*, const int* intmat,
                     const int* esuel, const int*, const int* bface, const int*, const int* lfasu,
                     const int*, int* mark, int*, int* tmark, const int* colpoi, const int* blprv,
                     const int* nsurf, const int* blref) {
  const int nn = *nnode;
  for (int i = 1; i <= *nfac0; ++i) {
    if (!wall(i, lfasu, *nsurf, blref)) continue;
    const int t = bface[nn * (i - 1) + 3];
    if (t < 1 || t > *nelem) continue;
    const int* v = intmat + nn * (t - 1);
    for (const auto& e : dravik::kernel::lnoed) {
      const int a = v[e[0] - 1], b = v[e[1] - 1];
      if (colpoi[a - 1] == 1 && colpoi[b - 1] == 1) continue;
      const int ip1 = colpoi[b - 1] == 1 ? b : a, ip2 = ip1 == a ? b : a;
      if (blprv[ip2 - 1] == ip1) continue;
      (say(" edges ") << ip1 << ip2 << " is diagonal ").write();
      (say(" Tet   ") << v[0] << v[1] << v[2] << v[3]).write();
      int nshell = 0, elsue[kShellRoom], ilsue[kShellRoom], ierro = 0, iopen = 0, optet[2],
          opfac[2];
      const int room = kShellRoom, idiag = 0;
      shell3(nnode, npoin, nelem, intmat, esuel, tmark, mark, &ip1, &ip2, &t, &room, &nshell, elsue,
             ilsue, &ierro, &idiag, &iopen, optet, opfac);
      (say(" shell ") << ierro << " nshell " << nshell << " iopen " << iopen).write();
    }
  }
}

}  // extern "C"
