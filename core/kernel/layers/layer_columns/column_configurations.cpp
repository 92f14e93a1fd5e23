#include "core/kernel/layers/layer_columns/column_configurations.h"

#include "core/foundation/exit.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/topology/topology.h"

namespace {

using dravik::detail::say;

constexpr int kValid[6][3] = {{1, 1, -1},  {1, -1, 1},  {-1, 1, 1},
                              {1, -1, -1}, {-1, -1, 1}, {-1, 1, -1}};
constexpr int kShell[6][3] = {{2, 2, 3}, {2, 3, 2}, {3, 2, 2}, {3, 2, 2}, {2, 2, 3}, {2, 3, 2}};

int config_of(const int* s) {
  for (int i = 0; i < 6; ++i)
    if (kValid[i][0] == s[0] && kValid[i][1] == s[1] && kValid[i][2] == s[2]) return i + 1;
  return 0;
}

constexpr int kBallRoom = 500;
constexpr int kRefRoom = 100;

}  // namespace

namespace dravik::detail {

void read_orientation(int nedge, const int* fv, const int* fe, const int* inpoed, const int* ledg1,
                      int f, int nfac0, const OrienWords& w, int* orien) {
  constexpr int side[3][2] = {{1, 3}, {3, 2}, {2, 1}};
  constexpr int edgpri[3] = {2, 1, 3};
  for (int m = 0; m < 3; ++m) {
    const int is1 = fv[side[m][0] - 1], is2 = fv[side[m][1] - 1];
    const int e = fe[edgpri[m] - 1];
    if (e < 1 || e > nedge) {
      (say(w.bad_number) << e).write();
      (say("  FACE     ") << fv[0] << fv[1] << fv[2]).write();
      (say("  ESUFA    ") << fe[0] << fe[1] << fe[2]).write();
      if (f > 0) (say("  NUM FACE ") << f << " NONE BL " << nfac0).write();
      raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    const int a = inpoed[2 * (e - 1)], b = inpoed[2 * (e - 1) + 1];
    if (w.unset && ledg1[e - 1] == 0) {
      (say(" ## ERROR: EDGE ") << is1 << is2 << " NOT SET ").write();
      (say(" ORIENTATION ") << 0).write();
      (say(" FROM FACE ") << f << " = " << fv[0] << fv[1] << fv[2]).write();
      (say(" FROM EDGE ") << e << "=" << a << b).write();
      raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    if (a == is1 && b == is2) {
      orien[m] = ledg1[e - 1];
    } else if (a == is2 && b == is1) {
      orien[m] = -ledg1[e - 1];
    } else {
      say(w.bad_edge).write();
      (say("  EDGE IN PRISM  ") << is1 << is2).write();
      (say("  EDGE FROM FACE ") << a << b).write();
      raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
  }
}

}  // namespace dravik::detail

extern "C" {

void getconfig(const int* orien, int* ok) { *ok = config_of(orien); }

void getshellconfig(const int* orien, int* ok, int* nshell) {
  *ok = config_of(orien);
  if (*ok == 0) {
    say("  ## ERROR: GETSHELLCONFIG: INVALID DECOMPOSITION ").write();
    (say("  CONFIG ") << 0 << " ORIENTATION " << orien[0] << orien[1] << orien[2]).write();
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
  for (int m = 0; m < 3; ++m) nshell[m] = kShell[*ok - 1][m];
}

void isvalid(const int* nnode, const int*, const int* nedge, const int* ifa, const int* bface,
             const int* esufa, const int* inpoed, const int* ledg1, int* ok) {
  constexpr int first[3] = {2, 3, 1};
  const int* fv = bface + *nnode * (*ifa - 1);
  const int* fe = esufa + *nnode * (*ifa - 1);
  int s[3];
  for (int j = 0; j < 3; ++j) {
    const int e = fe[j];
    // An edge that is not there carries no orientation: the face cannot be cut.
    if (e < 1 || e > *nedge) {
      *ok = 0;
      return;
    }
    s[j] = inpoed[2 * (e - 1)] == fv[first[j] - 1] ? ledg1[e - 1] : -ledg1[e - 1];
  }
  *ok = config_of(s);
}

void getorien(const int* nedge, const int* bface, const int* esufa, const int* inpoed,
              const int* ledg1, int* orien) {
  const dravik::detail::OrienWords w{"  ## ERROR: GETORIEN: INVALID EDGE NUMBER ",
                                     "  ## ERROR:  GETORIEN: INVALID EDGE ", false};
  dravik::detail::read_orientation(*nedge, bface, esufa, inpoed, ledg1, 0, 0, w, orien);
}

void ppermut(const int* prism, int* prism0) {
  const int p[6] = {prism[2], prism[0], prism[1], prism[5], prism[3], prism[4]};
  for (int k = 0; k < 6; ++k) prism0[k] = p[k];
}

void pris2tet(const int* prism, const int* ifadw, const int* ifaup, const int* nvali,
              const int* iele, int* intmat, int* esuel) {
  int q[6];
  for (int k = 0; k < 6; ++k) q[k] = prism[k];
  for (int r = 0; r < (*nvali - 1) % 3; ++r) ppermut(q, q);
  const int i = *iele, dw = -*ifadw, up = -*ifaup;
  const bool b = *nvali <= 3;
  const int tets[2][3][4] = {{{1, 2, 3, 5}, {1, 5, 3, 6}, {1, 5, 6, 4}},
                             {{1, 2, 3, 6}, {1, 5, 2, 6}, {1, 5, 6, 4}}};
  const int links[2][3][4] = {{{0, i + 1, 0, dw}, {0, 0, i + 2, i}, {up, 0, 0, i + 1}},
                              {{0, 0, i + 1, dw}, {0, i, i + 2, 0}, {up, 0, 0, i + 1}}};
  for (int t = 0; t < 3; ++t)
    for (int j = 0; j < 4; ++j) {
      intmat[4 * t + j] = q[tets[b][t][j] - 1];
      esuel[4 * t + j] = links[b][t][j];
    }
}

void pointbdrycdt(const int* nnode, const int* npoin, const int* nface, const int* nedge,
                  const int* bface, const int* fsufa, const int* esufa, const int* lfasu, int* mark,
                  int* fmark, const int* inpoed, const int* ledge, const int* ip, const int* ifa,
                  int* bconi4) {
  const int nn = *nnode, p = *ip;
  int fasup[kBallRoom], ilsup[kBallRoom], nfsup = 0, ierro = 0;
  const int room = kBallRoom;
  ballfr(nnode, npoin, nface, bface, fsufa, fmark, mark, ip, ifa, &room, &nfsup, fasup, ilsup,
         &ierro);
  if (ierro != 0) {
    say("  ## ERROR: POINTBDRYCDT: BALLFR FAILS ").write();
    (say("  FOR POINT ") << p).write();
    // A full ball list is a capacity, anything else a broken surface.
    dravik::raise_exit(nfsup == kBallRoom ? DRAVIK_EXIT_BUFFER : DRAVIK_EXIT_TOPOLOGY);
  }
  constexpr int tri[3][2] = {{2, 3}, {3, 1}, {1, 2}};
  int refs[kRefRoom], nref = 0, count[5] = {};
  for (int i = 0; i < nfsup; ++i) {
    const int f = fasup[i];
    const int* fv = bface + nn * (f - 1);
    bool known = false;
    for (int r = 0; r < nref; ++r) known = known || refs[r] == lfasu[f - 1];
    if (!known) {
      if (nref == kRefRoom) {
        (say("  ## ERROR: POINTBDRYCDT: INCREASE MREF ") << kRefRoom).write();
        dravik::raise_exit(DRAVIK_EXIT_BUFFER);
      }
      refs[nref++] = lfasu[f - 1];
    }
    for (int j = 0; j < 3; ++j) {
      // Only the two edges through ip, the ones opposite the other two corners.
      if (fv[j] == p) continue;
      const int e = esufa[nn * (f - 1) + j];
      if (e > *nedge) {
        say("  ## ERROR: POINTBDRYCDT: MISSING EDGE ?").write();
        continue;
      }
      if (e < 1 || ledge[e - 1] == 0) continue;
      const int kind = ledge[e - 1];
      if (kind < 1 || kind > 5) {
        say("  ## ERROR:  POINTBDRYCDT: UNKNOW EDGE BDRY CDT").write();
        (say("  POINT ") << p << " EDGE " << inpoed[2 * (e - 1)] << inpoed[2 * (e - 1) + 1])
            .write();
        (say("  LEDGE ") << kind).write();
        dravik::raise_exit(DRAVIK_EXIT_ERROR);
      }
      if (fv[tri[j][0] - 1] < fv[tri[j][1] - 1]) ++count[kind - 1];
    }
  }
  const int cls = nref <= 1 ? 2 : nref == 2 ? 1 : 0;
  int maxval = 0, nnnul = 0;
  for (int k = 0; k < 5; ++k) {
    if (count[k] > maxval) maxval = count[k];
    if (count[k] > 0) ++nnnul;
  }
  if (maxval == 0 || (maxval == 1 && nnnul == 1))
    *bconi4 = cls;
  else if (maxval == 2 && nnnul == 1)
    *bconi4 = cls < 1 ? cls : 1;
  else
    *bconi4 = 0;
}

}  // extern "C"
