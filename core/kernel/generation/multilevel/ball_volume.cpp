#include "core/dumps/volume_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/generation/multilevel/ball_work.h"
#include "core/kernel/services/quality/volume.h"

namespace dravik::detail {

namespace {

struct NewTet {
  double vol;
  int iroff;
};

NewTet measure(const BallMesh& m, const BallMove& mv, const int* tet) {
  const int one = 1, three = 3, four = 4;
  NewTet r{0, 0};
  int nneg = 0;
  double hmin = 0;
  voltetloc3(&three, &four, m.mesh.npoin, &one, &one, &one, tet, m.mesh.coord, &r.vol, &r.iroff,
             &nneg, &hmin, &mv.htar2);
  return r;
}

}  // namespace

// Fills the cavity with the moved vertex joined to every border face that does not hold it;
// neighbours through the face hash. The old cavity tetrahedra are deleted in any case.
int ball_recreate_volume(BallMesh& m, const BallMove& mv, BallWork& w) {
  auto intmat = table<4>(m.mesh.intmat);
  auto esuel = table<4>(m.mesh.esuel);
  auto bface = table<4>(m.bnd.bface);
  auto tmark = vec(m.stamps.tmark);
  const int mark = *m.stamps.mark, ip = mv.ipoi1, nnode = 4;
  *w.nenew = 0;
  int ierro = 0;
  auto outside = [&](int v) { return v > 0 && tmark(v) != mark; };
  auto holds = [&](int t, int j) {
    for (int k = 0; k < 3; ++k)
      if (intmat(kBallLnofa[j - 1][k], t) == ip) return true;
    return false;
  };
  auto face_key = [&](int t, int j) {
    return ball_face_key(w.faces.nhash, intmat(kBallLnofa[j - 1][0], t),
                         intmat(kBallLnofa[j - 1][1], t), intmat(kBallLnofa[j - 1][2], t));
  };

  for (int c = 0; c < *w.nesup; ++c) {
    const int t = w.elsup[c];
    for (int j = 1; j <= 4; ++j) {
      const int v = esuel(j, t);
      if (!outside(v) || !holds(t, j)) continue;
      int k = 1;
      while (k <= 4 && esuel(k, v) != t) ++k;
      if (k > 4) {
        say("  ## ERROR: WRONG DATA BASE ").write();
        continue;
      }
      ball_hash_append("  ## ERROR: ADDFACHASH: INCREASE MHASH ", w.faces, face_key(t, j), v, k);
    }
  }

  auto new_tet = [&]() {
    const int e = *m.mesh.nelem + 1;
    if (e > m.mesh.melem) {
      (say("  ## ERROR: CREAVOLU: INCREASE MELEM ") << m.mesh.melem).write();
      raise_exit(DRAVIK_EXIT_BUFFER);
    }
    if (*w.nenew >= w.menew) {
      (say("  ## ERROR: CREAVOLU: INCREASE MENEW ") << w.menew).write();
      say("  RE-COMPILATION NEEDED ").write();
      raise_exit(DRAVIK_EXIT_BUFFER);
    }
    *m.mesh.nelem = e;
    return e;
  };
  auto print_tet = [&](const char* label, int e) {
    (say(label) << e << "=" << intmat(1, e) << intmat(2, e) << intmat(3, e) << intmat(4, e))
        .write();
  };
  // Faces 1..3 of e hold the vertex: their partners come from the hash.
  auto link_side_faces = [&](int e, bool twice_is_fatal) {
    for (int k = 1; k <= 3; ++k) {
      esuel(k, e) = 0;
      const auto [wt, wf] = ball_find_face(nnode, m.mesh.intmat, m.bnd.bface, w.faces, e, k);
      if (wt > 0) {
        esuel(k, e) = wt;
        esuel(wf, wt) = e;
      } else if (wt < 0) {
        const int g = -wt;
        if (bface(4, g) != 0) {
          (say(twice_is_fatal ? "  ## ERROR: CREAVOLU(2): POINT "
                              : "  ## ERROR: CREAVOLU(1): POINT ")
           << ip)
              .write();
          say(twice_is_fatal ? "  A TOPOLOGY ISSUE => FACE SEEN TWICE "
                             : "  TOPOLOGY ISSUE => FACE SEEN TWICE ")
              .write();
          (say("  FACE ") << g << "=" << bface(1, g) << bface(2, g) << bface(3, g) << bface(4, g))
              .write();
          if (bface(4, g) > 0) print_tet("  PREVIOUS TET ", bface(4, g));
          print_tet(twice_is_fatal ? "  CURRENT TET  " : "  CURRENT  TET ", e);
          (say("  VOIS NBR. ") << k).write();
          ierro = 10;
          if (twice_is_fatal) raise_exit(DRAVIK_EXIT_TOPOLOGY);
        }
        esuel(k, e) = -g;
        bface(4, g) = e;
      }
    }
  };
  auto invalid = [&](const NewTet& r) {
    (say("  ## ERROR: CREAVOLU: POINT ") << ip).write();
    (say("  FINAL CONFIGURATION IS NOT VALID ") << r.vol << r.iroff).write();
  };

  for (int c = 0; c < *w.nfsup; ++c) {
    const int f = w.fasup[c];
    if (bface(1, f) == ip || bface(2, f) == ip || bface(3, f) == ip) continue;
    const int e = new_tet();
    intmat(1, e) = bface(1, f);
    intmat(2, e) = bface(3, f);
    intmat(3, e) = bface(2, f);
    intmat(4, e) = ip;
    const NewTet r = measure(m, mv, intmat.col(e));
    if (r.vol <= 0 || r.iroff != 0) {
      invalid(r);
      (say("  FROM FACE ") << f << "=" << bface(1, f) << bface(2, f) << bface(3, f)).write();
      (say("  SRF REF ") << m.bnd.lfasu[f - 1]).write();
      raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    m.meas.velem[e - 1] = r.vol;
    tmark(e) = 0;
    esuel(4, e) = -f;
    bface(4, f) = e;
    link_side_faces(e, false);
    w.elnew[(*w.nenew)++] = e;
  }

  for (int c = 0; c < *w.nesup; ++c) {
    const int t = w.elsup[c];
    for (int j = 1; j <= 4; ++j) {
      const int v = esuel(j, t);
      if (!outside(v) || holds(t, j)) continue;
      const int e = new_tet();
      for (int k = 1; k <= 3; ++k) intmat(k, e) = intmat(kBallLnofa[j - 1][k - 1], t);
      intmat(4, e) = ip;
      const NewTet r = measure(m, mv, intmat.col(e));
      if (r.vol <= 0 || r.iroff != 0) {
        invalid(r);
        (say("  FROM INT. FACE ") << intmat(1, e) << intmat(2, e) << intmat(3, e)).write();
        (say("  HTAR2 ") << mv.htar2).write();
        raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
      m.meas.velem[e - 1] = r.vol;
      tmark(e) = 0;
      esuel(4, e) = v;
      for (int k = 1; k <= 4; ++k)
        if (esuel(k, v) == t) {
          esuel(k, v) = e;
          break;
        }
      link_side_faces(e, true);
      w.elnew[(*w.nenew)++] = e;
    }
  }

  for (int c = 0; c < *w.nenew; ++c) {
    const int e = w.elnew[c];
    for (int j = 1; j <= 4; ++j) {
      if (esuel(j, e) != 0) continue;
      ierro = 1;
      say("  ## ERROR: CREAVOLU(3): INVALID VOLUME TOPOLOGY ").write();
      (say("  TET ") << e << "= " << intmat(1, e) << intmat(2, e) << intmat(3, e) << intmat(4, e))
          .write();
      (say("  VOI ") << e << "= " << esuel(1, e) << esuel(2, e) << esuel(3, e) << esuel(4, e))
          .write();
      const auto [ft, ff] = ball_find_face(nnode, m.mesh.intmat, m.bnd.bface, w.faces, e, j);
      (say(" itetfnd,ifacfnd ") << ft << ff).write();
    }
  }
  bool unowned = false;
  for (int c = 0; c < *w.nfsup; ++c) {
    const int f = w.fasup[c];
    if (bface(4, f) != 0) continue;
    unowned = true;
    say("  ## ERROR: CREAVOLU(4): INVALID SURFACE TOPOLOGY ").write();
    (say("  POINT ") << ip << mv.npoi1).write();
    (say("  FACE ") << f << "=" << bface(1, f) << bface(2, f) << bface(3, f) << bface(4, f))
        .write();
  }
  if (unowned) ierro = 1;
  if (ierro != 0) {
    for (int c = 0; c < *w.nfsup; ++c) {
      const int f = w.fasup[c];
      (say(" face ") << c + 1 << "=" << bface(1, f) << bface(2, f) << bface(3, f) << bface(4, f))
          .write();
    }
    // A fixed name: written only when debugging was asked for.
    if (dbugf >= 1) {
      static constexpr char kDump[] = "debug.meshb";
      const int three = 3;
      zmfwrtmsh2(kDump, &three, m.mesh.npoin, m.mesh.nelem, m.mesh.nface, m.mesh.coord,
                 m.mesh.intmat, m.bnd.bface, m.bnd.lfasu, static_cast<int>(sizeof kDump - 1));
    }
  }
  for (int c = 0; c < *w.nesup; ++c) intmat(1, w.elsup[c]) = 0;
  return ierro;
}

}  // namespace dravik::detail
