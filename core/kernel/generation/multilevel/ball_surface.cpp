#include <algorithm>
#include <cstdint>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/generation/multilevel/ball_work.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "core/kernel/services/quality/volume.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/driver_lists.h"
#include "core/kernel/volume/cavity/triangle_angles.h"

namespace dravik::detail {

using namespace dravik::cavity;

namespace {

// The apex test of the cavity operator: (a, b, c, apex) positive and not too flat.
bool sound_tet(const BallMesh& m, const BallMove& mv, int a, int b, int c, int apex) {
  const int tet[4] = {a, b, c, apex};
  const int one = 1, three = 3, four = 4;
  double vol = 0, hmin = 0;
  int iroff = 0, nneg = 0;
  voltetloc3(&three, &four, &mv.npoi1, &one, &one, &one, tet, m.mesh.coord, &vol, &iroff, &nneg,
             &hmin, &mv.htar2);
  return vol > 0 && iroff == 0;
}

double largest_angle(const BallMove& mv, const double* coord, const int tri[3]) {
  double angle[3];
  int ierro = 0;
  trisli(&mv.npoi1, coord, tri, angle, &ierro);
  return std::max({angle[0], angle[1], angle[2]});
}

bool layer_surface(const BallMove& mv, int ref) {
  return mv.iblsf == 1 && ref >= 1 && ref <= mv.nsurf && mv.blref[ref - 1] == 1;
}

}  // namespace

// The local surface, its components and the faces of the regenerated ball, checked before
// anything of the mesh changes.
int ball_prepare_surface(BallMesh& m, const BallMove& mv, BallWork& w, int* restart) {
  *restart = 0;
  const int nfsup = *w.nfsup;
  if (nfsup > w.mfacel) return kInsLocalFacesFull;
  auto bface = table<4>(m.bnd.bface);
  auto fsufa = table<4>(m.bnd.fsufa);
  auto fmark = vec(m.stamps.fmark);
  auto bfacel = table<4>(w.bfacel);
  auto fsufal = table<4>(w.fsufal);
  auto lfasul = vec(w.lfasul);
  auto fmarkl = vec(w.fmarkl);
  const int mark = *m.stamps.mark;
  for (int i = 1; i <= nfsup; ++i) {
    const int f = w.fasup[i - 1];
    for (int k = 1; k <= 3; ++k) bfacel(k, i) = bface(k, f);
    bfacel(4, i) = f;
    lfasul(i) = m.bnd.lfasu[f - 1];
    fsufa(4, f) = i;
    fmark(f) = mark;
    fmarkl(i) = 0;
  }
  *w.nfacel = nfsup;
  for (int i = 1; i <= nfsup; ++i)
    for (int j = 1; j <= 3; ++j) {
      const int g = fsufa(j, bfacel(4, i));
      fsufal(j, i) = g <= 0 ? 0 : fmark(g) == mark ? fsufa(4, g) : -g;
    }

  // Components: edge-connected triangles of one reference, grown breadth first.
  int ncomp = 0, germ = 0;
  int* queue = w.lfnew;  // free until the new faces are counted; nfsup <= mfacel <= mfnew
  if (nfsup > w.mfnew) return kInsLocalFacesFull;
  for (;;) {
    while (germ < nfsup && fmarkl(germ + 1) != 0) ++germ;
    if (germ >= nfsup) break;
    ++germ;
    if (ncomp >= w.mcomp) return kInsComponentsFull;
    const int c = ++ncomp;
    w.cmpge[c - 1] = germ;
    fmarkl(germ) = c;
    int t = layer_surface(mv, lfasul(germ)) ? 2 : 0;
    w.cmpip[c - 1] = 0;
    int nq = 0;
    queue[nq++] = germ;
    for (int q = 0; q < nq; ++q) {
      const int h = queue[q];
      for (int j = 1; j <= 3; ++j) {
        if (bfacel(j, h) == mv.ipoi1) {
          w.cmpip[c - 1] = 1;
          t = layer_surface(mv, lfasul(h)) ? 2 : 1;
        }
        const int n = fsufal(j, h);
        if (n > 0 && lfasul(n) == lfasul(h) && fmarkl(n) == 0) {
          fmarkl(n) = c;
          queue[nq++] = n;
        }
      }
    }
    w.cmpco[c - 1] = t;
  }
  *w.ncomp = ncomp;

  // The surface-edge operator of the cavity: no ridge lines are known here.
  int ierro = 0;
  const ReadOnly<CavityMesh> cm{.nnode = 4,
                                .npoin = &mv.npoi1,
                                .coord = m.mesh.coord,
                                .intmat = m.mesh.intmat,
                                .esuel = m.mesh.esuel,
                                .bface = m.bnd.bface,
                                .fsufa = m.bnd.fsufa,
                                .lfasu = m.bnd.lfasu,
                                .ipoi1 = mv.ipoi1,
                                .fmark = m.stamps.fmark,
                                .tmark = m.stamps.tmark,
                                .mark = m.stamps.mark,
                                .coltet = w.coltet};
  const InsertionLists cav{.mfsup = w.mfsup,
                           .nfsup = w.nfsup,
                           .fasup = w.fasup,
                           .mesup = w.mesup,
                           .nesup = w.nesup,
                           .elsup = w.elsup,
                           .ierro = &ierro};
  const ReadOnly<DriverLists> local{
      .bfacel = w.bfacel, .fsufal = w.fsufal, .fmarkl = w.fmarkl, .cmpco = w.cmpco};
  widen_cavity(cm, CavityRidges{}, cav, local,
               Widening{.npoi1 = mv.npoi1, .iconi = 0, .icol = *w.icol, .angm = mv.angm}, nfsup,
               restart, nullptr);
  if (ierro != 0 || *restart == 1) return ierro;

  // The faces of the new ball and their tests.
  auto type_of = [&](int i) { return w.cmpco[fmarkl(i) - 1]; };
  int nfnew = 0;
  auto add_face = [&](int ref) {
    if (nfnew >= w.mfnew) return false;
    w.lfnew[nfnew++] = ref;
    return true;
  };
  const double* coord = m.mesh.coord;
  for (int i = 1; i <= nfsup; ++i) {
    const int t = type_of(i);
    const int* tri = bfacel.col(i);
    if (t == 1) {
      double nor0[3];
      gnorfa(&mv.npoi1, coord, tri, nor0);
      for (int j = 1; j <= 3; ++j) {
        const int i1 = bfacel(kBallEdge[j - 1][0], i), i2 = bfacel(kBallEdge[j - 1][1], i);
        if (i1 == mv.ipoi1 || i2 == mv.ipoi1) continue;
        const int n = fsufal(j, i);
        if (n > 0 && type_of(n) != 0 && type_of(n) != 2) continue;
        if (!add_face(lfasul(i))) return kInsNewFacesFull;
        const int fan[3] = {i1, i2, mv.npoi1};
        if (largest_angle(mv, coord, fan) >= mv.angm) return 2;
        double nor1[3];
        int degenerate = 0;
        gnorfaeps(&mv.npoi1, coord, fan, nor1, &degenerate);
        if (degenerate != 0) return 3;
        if (nor0[0] * nor1[0] + nor0[1] * nor1[1] + nor0[2] * nor1[2] < 0) return 4;
      }
    } else if (t == 2) {
      if (!add_face(lfasul(i))) return kInsNewFacesFull;
      const bool holds = tri[0] == mv.ipoi1 || tri[1] == mv.ipoi1 || tri[2] == mv.ipoi1;
      if (!holds) {
        if (!sound_tet(m, mv, tri[0], tri[2], tri[1], mv.npoi1)) return 5;
        continue;
      }
      int moved[3];
      for (int k = 0; k < 3; ++k) moved[k] = tri[k] == mv.ipoi1 ? mv.npoi1 : tri[k];
      if (largest_angle(mv, coord, moved) >= mv.angm) return 6;
      double nor0[3], nor1[3];
      int degenerate = 0;
      gnorfa(&mv.npoi1, coord, tri, nor0);
      gnorfaeps(&mv.npoi1, coord, moved, nor1, &degenerate);
      if (degenerate != 0) return 7;
      if (nor0[0] * nor1[0] + nor0[1] * nor1[1] + nor0[2] * nor1[2] < mv.dotm) ierro = 8;
    } else if (t == 0) {
      if (!add_face(lfasul(i))) return kInsNewFacesFull;
      if (!sound_tet(m, mv, tri[0], tri[2], tri[1], mv.npoi1)) return 9;
    }
  }
  auto esuel = table<4>(m.mesh.esuel);
  for (int k = 0; k < *w.nesup; ++k) {
    const int t = w.elsup[k];
    for (int j = 1; j <= 4; ++j) {
      const int v = esuel(j, t);
      if (v > 0 && m.stamps.tmark[v - 1] != mark && !add_face(0)) return kInsNewFacesFull;
    }
  }
  *w.nfnew = nfnew;
  return ierro;
}

namespace {

[[noreturn]] void full_faces(const char* who, int capacity) {
  (say(who) << capacity).write();
  raise_exit(DRAVIK_EXIT_BUFFER);
}

}  // namespace

// The boundary triangles of the cavity after the move: type-1 components become fans from the
// moved vertex, the others stay; all are re-linked through the edge hash and entered in the
// face hash for the volume stage.
int ball_recreate_surface(BallMesh& m, const BallMove& mv, BallWork& w) {
  const int nfacel = *w.nfacel;
  *w.nfsup = 0;
  if (nfacel < 1) return 0;
  auto bface = table<4>(m.bnd.bface);
  auto fsufa = table<4>(m.bnd.fsufa);
  auto bfacel = table<4>(w.bfacel);
  auto fsufal = table<4>(w.fsufal);
  const int nnode = 4;

  for (int i = 1; i <= nfacel; ++i)
    for (int j = 1; j <= 3; ++j) {
      if (fsufal(j, i) >= 0) continue;
      const int g = -fsufal(j, i), f = bfacel(4, i);
      const int i1 = bfacel(kBallEdge[j - 1][0], i), i2 = bfacel(kBallEdge[j - 1][1], i);
      int k = 1;
      while (k <= 3 && fsufa(k, g) != f) ++k;
      if (k > 3) {
        say("  # ERROR: CREASURF: CANNOT FIND EDGE ").write();
        (say("  EDGE ") << i1 << i2).write();
        (say("  EXT.  FACE  ") << g << "=" << bface(1, g) << bface(2, g) << bface(3, g)).write();
        (say("  EXT.  FACE  ") << g << "=" << fsufa(1, g) << fsufa(2, g) << fsufa(3, g)).write();
        (say("  LOCAL FACE  ") << bfacel(1, i) << bfacel(2, i) << bfacel(3, i) << bfacel(4, i))
            .write();
        (say("  ORIG. FACE  ") << f << "=" << bface(1, f) << bface(2, f) << bface(3, f)).write();
        (say("  ORIG. FACE  ") << f << "=" << fsufa(1, f) << fsufa(2, f) << fsufa(3, f)).write();
        raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
      ball_hash_append("  ## ERROR: ADDEDGHASH: INCREASE MHASH ", w.edges,
                       ball_edge_key(w.edges.nhash, i1, i2), g, k);
      fsufa(k, g) = 0;
    }

  auto type_of = [&](int i) { return w.cmpco[w.fmarkl[i - 1] - 1]; };
  auto link_edges = [&](int f, const char* twice) {
    for (int e = 1; e <= 3; ++e) {
      fsufa(e, f) = 0;
      const auto [g2, e2] = ball_find_edge(nnode, m.bnd.bface, w.edges, f, e);
      if (g2 == 0) continue;
      if (fsufa(e2, g2) != 0) {
        say("  ## ERROR: CREASURF: TOPOLOGY ISSUES ").write();
        (say("  POINT ") << mv.ipoi1).write();
        say(twice).write();
        (say("  EDGE ") << bface(kBallEdge[e - 1][0], f) << bface(kBallEdge[e - 1][1], f)).write();
      }
      fsufa(e2, g2) = f;
      fsufa(e, f) = g2;
    }
  };
  auto enter = [&](int f) {
    ball_hash_append("  ## ERROR: ADDFACHASH: INCREASE MHASH ", w.faces,
                     ball_face_key(w.faces.nhash, bface(1, f), bface(2, f), bface(3, f)), -f, 0);
    if (*w.nfsup >= w.mfsup) full_faces("  ## ERROR: CREASURF: INCREASE MFSUP ", w.mfsup);
    w.fasup[(*w.nfsup)++] = f;
  };

  double amin = 1e30, amax = 0;
  for (int i = 1; i <= nfacel; ++i) {
    const int t = type_of(i);
    if (t == 1) {
      for (int j = 1; j <= 3; ++j) {
        const int i1 = bfacel(kBallEdge[j - 1][0], i), i2 = bfacel(kBallEdge[j - 1][1], i);
        if (i1 == mv.ipoi1 || i2 == mv.ipoi1) continue;
        const int n = fsufal(j, i);
        if (n > 0 && type_of(n) != 0 && type_of(n) != 2) continue;
        const int f = *m.mesh.nface + 1;
        if (f > m.mesh.mface) full_faces("  ## ERROR: CREASURF: INCREASE MFACE ", m.mesh.mface);
        *m.mesh.nface = f;
        bface(1, f) = i1;
        bface(2, f) = i2;
        bface(3, f) = mv.ipoi1;
        bface(4, f) = 0;
        m.bnd.lfasu[f - 1] = w.lfasul[i - 1];
        m.stamps.fmark[f - 1] = 0;
        const int one = 1, three = 3;
        airfa(&three, &nnode, m.mesh.npoin, &one, &one, &one, bface.col(f), m.mesh.coord,
              m.meas.aface + (f - 1), &amin, &amax);
        link_edges(f, "  BDRY EDGE SEEN TWICE ");
        enter(f);
      }
      bface(1, bfacel(4, i)) = 0;
    } else if (t == 0 || t == 2) {
      const int f = bfacel(4, i);
      bface(4, f) = 0;
      link_edges(f, "  BDRY EDGES SEEN TWICE ");
      enter(f);
    }
  }

  int ierro = 0;
  for (int k = 0; k < *w.nfsup; ++k) {
    const int f = w.fasup[k];
    for (int e = 1; e <= 3; ++e)
      if (fsufa(e, f) <= 0) {
        say("  ## ERROR: CREASURF: MOVGEOGEN: WRONG TOPOLOGY ").write();
        (say("  FACE ") << bface(1, f) << bface(2, f) << bface(3, f)).write();
        ierro = 1;
      }
  }
  return ierro;
}

}  // namespace dravik::detail
