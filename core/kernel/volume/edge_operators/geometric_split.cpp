// Every half is checked before the first write, so a refused split leaves nothing behind; the
// faces between halves are found through the old shell links, which the split keeps intact
// until the new halves are joined.
#include "core/kernel/volume/edge_operators/geometric_split.h"

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/local/predicates.h"
#include "core/kernel/services/topology/topology.h"

namespace {

using dravik::detail::say;

// Room of the shell walk; a shell of more than half of it is refused.
constexpr int kShellRoom = 1000;
struct SplitShell : dravik::WorkUse<int> {
  static constexpr char name[] = "GEOMETRIC SPLIT SHELL";
};

int local_of(const int* row, int p) {
  for (int j = 0; j < 4; ++j)
    if (row[j] == p) return j + 1;
  return 0;
}

}  // namespace

int dravik::detail::split_edge_at(VolumeMesh& mesh, Boundary& bnd, Stamps& st, Measures& ms,
                                  const GeometricSplit& s) {
  auto im = dravik::table<4>(mesh.intmat);
  auto ev = dravik::table<4>(mesh.esuel);
  auto bf = dravik::table<4>(bnd.bface);
  *s.nesup = 0;
  *s.imem = 0;
  if (*mesh.npoin >= mesh.mpoin) {
    *s.imem = 1;
    return 1;
  }
  // The shell, then the walk's own list, whose room the new halves' links take over.
  dravik::WorkLease<SplitShell> work(3 * kShellRoom);
  int* shell = work.data();
  int* slots = work.data() + kShellRoom;
  int nshell = 0, ierro = 0, idiag = 0, optet[2], opfac[2];
  const int room = kShellRoom, nnode = 4;
  shell3(&nnode, mesh.npoin, mesh.nelem, mesh.intmat, mesh.esuel, st.tmark, st.mark, &s.ipoi1,
         &s.ipoi2, &s.ielem, &room, &nshell, shell, slots, &ierro, &idiag, s.iopen, optet, opfac);
  if (ierro == 1) return 1;
  if (*s.iopen == 1) return 2;
  if (*mesh.nelem + nshell > mesh.melem) {
    *s.imem = 1;
    return 1;
  }
  if (2 * nshell > kShellRoom) {
    (say("  ## ERROR: NEWPTOVEMET: INCREASE MSHELL") << kShellRoom).write();
    (say("  NEW ELEMENTS NOT ADDED TO LIST NBR. = ") << 2 * nshell).write();
    return 1;
  }
  if (2 * nshell > s.mesup) {
    (say("  ## ERROR: NEWPTOE: INCREASE MESUP") << s.mesup).write();
    (say("  NEW ELEMENTS NOT ADDED TO LIST NBR. = ") << 2 * nshell).write();
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  const int e = *mesh.npoin + 1, nelem0 = *mesh.nelem, three = 3;
  for (int c = 0; c < 3; ++c) mesh.coord[3 * (e - 1) + c] = s.coop[c];
  // Step through both halves of every shell tetrahedron: the one keeping ipoi1, the one
  // keeping ipoi2.
  for (int k = 0; k < nshell; ++k) {
    const int m = shell[k];
    for (int half = 0; half < 2; ++half) {
      int row[4];
      for (int j = 0; j < 4; ++j) {
        const int p = im(j + 1, m);
        row[j] = p == (half == 0 ? s.ipoi2 : s.ipoi1) ? e : p;
      }
      double vol = 0;
      int iroff = 0;
      qvol2(&three, &mesh.mpoin, row, mesh.coord, &vol, &iroff);
      if (!(vol > 0) || iroff != 0) return 4;
      s.vesup[2 * k + half] = vol;
    }
  }
  // Shell positions of the new halves, read through the old links around the edge.
  for (int k = 0; k < nshell; ++k) {
    const int m = shell[k];
    for (int j = 1; j <= 4; ++j) {
      const int p = im(j, m);
      int& to = slots[4 * k + j - 1];
      to = 0;
      if (p == s.ipoi1 || p == s.ipoi2) continue;
      const int nb = ev(j, m);
      for (int i = 0; i < nshell && to == 0; ++i)
        if (shell[i] == nb) to = nelem0 + i + 1;
    }
  }
  for (int k = 0; k < nshell; ++k) {
    const int m = shell[k], l = nelem0 + k + 1;
    const int k1 = local_of(&im(1, m), s.ipoi1), k2 = local_of(&im(1, m), s.ipoi2);
    for (int j = 1; j <= 4; ++j) {
      im(j, l) = j == k2 ? e : im(j, m);
      ev(j, l) = slots[4 * k + j - 1];
    }
    im(k1, m) = e;
    const int outer = ev(k2, m);
    ev(k2, l) = outer;
    if (outer < 0) {
      bf(4, -outer) = l;
    } else if (outer > 0) {
      const int back = local_of(&ev(1, outer), m);
      if (back == 0) {
        say("  ## ERROR: NEWPTOE: INVALID TET NEIG. DATA").write();
        say("            BASE (INTERNAL ERROR)").write();
        say("  UN-SYMMETRIC DATA BASE ").write();
        for (int t : {m, outer}) {
          auto line = say("  TETR =[");
          for (int j = 1; j <= 4; ++j) line << im(j, t);
          (line << "], NUM =" << t).write();
          auto neig = say("  NEIG =[");
          for (int j = 1; j <= 4; ++j) neig << ev(j, t);
          (neig << "]").write();
        }
      } else {
        ev(back, outer) = l;
      }
    }
    ev(k1, l) = m;
    ev(k2, m) = l;
    st.tmark[m - 1] = st.tmark[l - 1] = 0;
    ms.velem[l - 1] = s.vesup[2 * k];
    ms.velem[m - 1] = s.vesup[2 * k + 1];
    s.elsup[2 * k] = m;
    s.ilsup[2 * k] = k1;
    s.elsup[2 * k + 1] = l;
    s.ilsup[2 * k + 1] = k2;
  }
  *mesh.nelem = nelem0 + nshell;
  *mesh.npoin = e;
  st.lpoin[e - 1] = e;
  st.pmark[e - 1] = 0;
  bnd.lpoib[e - 1] = 0;
  *s.nesup = 2 * nshell;
  return 0;
}

extern "C" void newptgeo(const int* ndimn, const int* nnode, const int* melem, const int* mpoin,
                         int* npoin, int* nelem, int* nface, double* coord, int* intmat, int* esuel,
                         int* bface, int* fsufa, int* lfasu, int* lpoib, const int* ipoi1,
                         const int* ipoi2, const int* ielem, const double* coop, int* lpoin,
                         int* pmark, int* tmark, int* mark, double* velem, const int*,
                         const double*, const int* mesup, int* nesup, int* elsup, int* ilsup,
                         double* vesup, int* iopen, int*, int* ierro, int* imem) {
  using namespace dravik::detail;
  VolumeMesh mesh{.ndimn = *ndimn,
                  .nnode = *nnode,
                  .mpoin = *mpoin,
                  .melem = *melem,
                  .npoin = npoin,
                  .nelem = nelem,
                  .nface = nface,
                  .coord = coord,
                  .intmat = intmat,
                  .esuel = esuel};
  Boundary bnd{.bface = bface, .lfasu = lfasu, .fsufa = fsufa, .lpoib = lpoib};
  Stamps st{.lpoin = lpoin, .pmark = pmark, .tmark = tmark, .mark = mark};
  Measures ms{.velem = velem};
  *ierro = split_edge_at(mesh, bnd, st, ms,
                         {.ipoi1 = *ipoi1,
                          .ipoi2 = *ipoi2,
                          .ielem = *ielem,
                          .coop = coop,
                          .mesup = *mesup,
                          .nesup = nesup,
                          .elsup = elsup,
                          .ilsup = ilsup,
                          .vesup = vesup,
                          .iopen = iopen,
                          .imem = imem});
}
