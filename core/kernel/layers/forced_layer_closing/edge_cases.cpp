// The ring is built exactly as the swap operator builds it, so that a configuration number
// found here is the one the swap imposes; its triangles are judged in the ring's own
// orientation, whichever way the ray names the edge.
#include "core/kernel/layers/forced_layer_closing/edge_cases.h"

#include <cstring>

#include "core/dumps/ball_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/layers/forced_layer/ray_crossings.h"
#include "core/kernel/services/local/predicates.h"
#include "core/kernel/volume/edge_operators/geometric_split.h"
#include "core/kernel/volume/swap/aniso_swap.h"
#include "core/kernel/volume/swap/edge_ring.h"
#include "core/kernel/volume/swap/ring_tables.h"

namespace dravik::detail {

// The ray of a layer normal and where it leaves its tetrahedron.
struct LayerRay {
  int ipoi1, ipoi2;
  const double* edg;
  int* exit_typ;
  int exit_ielem;
  const int* exit_edg;
  const double* exit_q;
  double exit_t;
  int* imem;
};

int clear_edge_in_the_way(VolumeMesh& mesh, Boundary& bnd, Stamps& st, Measures& ms, int* leswp,
                          double* met, const LayerRay& r);

}  // namespace dravik::detail

namespace {

using dravik::detail::say;

constexpr int kRing = 101, kRingFaces = 202, kBall = 3000, kMaxRing = 7;
struct RingLists : dravik::WorkUse<int> {
  static constexpr char name[] = "EDGE CASE RING";
};
struct BallLists : dravik::WorkUse<int> {
  static constexpr char name[] = "EDGE CASE BALL";
};
struct BallVolumes : dravik::WorkUse<double> {
  static constexpr char name[] = "EDGE CASE BALL VOLUMES";
};
struct NewHeights : dravik::WorkUse<double> {
  static constexpr char name[] = "EDGE CASE HEIGHTS";
};

bool dumps_asked() { return dbugf > 0; }

void dump_tets(const char* name, const dravik::detail::VolumeMesh& mesh, int a, int b,
               const int* list, int n, int ncor, const double* cor) {
  if (!dumps_asked()) return;
  zmfwrtmshballedg(name, &mesh.ndimn, mesh.npoin, mesh.coord, &a, &b, mesh.intmat, &n, list, &ncor,
                   cor, static_cast<int>(std::strlen(name)));
}

}  // namespace

int dravik::detail::clear_edge_in_the_way(VolumeMesh& mesh, Boundary& bnd, Stamps& st, Measures& ms,
                                          int* leswp, double* met, const LayerRay& r) {
  auto im = dravik::table<4>(mesh.intmat);
  auto ev = dravik::table<4>(mesh.esuel);
  auto bf = dravik::table<4>(bnd.bface);
  const int ie = r.exit_ielem, e1 = r.exit_edg[0], e2 = r.exit_edg[1];
  int kedel = 0;
  for (int i = 1; i <= 6 && kedel == 0; ++i) {
    const int* row = kernel::lnoed_oriented[i - 1];
    const int a = im(row[0], ie), b = im(row[1], ie);
    if ((a == e1 && b == e2) || (a == e2 && b == e1)) kedel = i;
  }
  if (kedel == 0) {
    say(" edcase: internal error : edge not found => stop").write();
    dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  const int* row = kernel::lnoed_oriented[kedel - 1];
  int is1 = im(row[0], ie), is2 = im(row[1], ie), is3 = im(row[2], ie), is4 = im(row[3], ie);

  dravik::WorkLease<RingLists> ringw(kRing + 2 * kRing + 5 * kRingFaces);
  int* lerng = ringw.data();
  int* bside = lerng + kRing;
  int* bfarg = bside + 2 * kRing;
  int nerng = 0, nside = 0, nfrng = 0, ienf1 = 0, ienf2 = 0, iopen = 0, ierro = 0;
  const int nnode = 4, merng = kRing, mface = kRingFaces;
  {
    int p3 = is3, p4 = is4;
    isoswapring(&nnode, mesh.nelem, mesh.npoin, &ie, &is1, &is2, &p3, &p4, mesh.intmat, mesh.esuel,
                leswp, &merng, &merng, &mface, &nerng, &nside, &nfrng, lerng, bside, bfarg, &ienf1,
                &ienf2, &iopen, &ierro);
  }
  if (iopen == 1 || ierro != 0) {
    say("  ## ERROR: EDCASE: BOUNDARY EDGE FOR SWAP ").write();
    *r.exit_typ = 0;
    return 1;
  }
  if (nerng > kMaxRing) {
    (say("  SHELL MUST BE REDUCED  ") << nerng).write();
    say("  TO DO ").write();
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
  (say(" nshell ") << nerng).write();
  dump_tets("shell.meshb", mesh, r.ipoi1, r.ipoi2, lerng, nerng, 1, r.exit_q);

  const int three = 3;
  auto lpoil = [&](int k) { return bside[2 * (k - 1)]; };
  struct Crossing {
    int typ = 0, edge[2] = {0, 0}, point = 0, ierro = 0;
    double bary[3] = {0, 0, 0}, q[3] = {0, 0, 0}, t = 0, asurf = 0, n[3] = {0, 0, 0};
  };
  auto cross = [&](const int* tri, Crossing& c) {
    edgefa(mesh.npoin, &r.ipoi1, &r.ipoi2, r.edg, tri, mesh.coord, &c.typ, c.edge, &c.point, c.bary,
           c.q, &c.t, &c.asurf, c.n, &c.ierro);
    return c.ierro == 0 && c.typ != 0;
  };
  {
    int iface[3 * kMaxRing], nint = 0;
    double icorn[3 * kMaxRing];
    for (int k = 1; k <= nside; ++k) {
      int* tri = iface + 3 * (k - 1);
      tri[0] = e1, tri[1] = e2, tri[2] = lpoil(k);
      Crossing c;
      if (!cross(tri, c)) continue;
      (say("  t ") << c.t).write();
      for (int j = 0; j < 3; ++j) icorn[3 * nint + j] = c.q[j];
      ++nint;
    }
    (say(" number of internal face ") << nside).write();
    (say(" number of intersections ") << nint).write();
    if (dumps_asked()) {
      int list[kMaxRing];
      for (int k = 0; k < nside; ++k) list[k] = k + 1;
      const char* name = "shellfr.meshb";
      zmfwrtmshballfredg(name, &mesh.ndimn, mesh.npoin, mesh.coord, &r.ipoi1, &r.ipoi2, iface,
                         &nside, list, &nint, icorn, 13);
    }
  }

  const int s = nside - 2, ncomb = dravik::swap::LNCOMB[s - 1];
  if (*mesh.nelem + ncomb * (2 * nside - 4) > mesh.melem) {
    *r.imem = 1;
    return 1;
  }
  int lvali[dravik::swap::kMaxConfigurations], nvali = 0;
  int n_inter[dravik::swap::kMaxConfigurations] = {};
  double t_inter[dravik::swap::kMaxConfigurations] = {};
  for (int c = 1; c <= ncomb; ++c) {
    bool valid = true;
    for (int t = 1; t <= s && valid; ++t) {
      const int x = lpoil(dravik::swap::lctria(1, t, c, s)),
                y = lpoil(dravik::swap::lctria(2, t, c, s)),
                z = lpoil(dravik::swap::lctria(3, t, c, s));
      const int below[4] = {x, z, y, is1}, above[4] = {x, y, z, is2};
      for (const int* tet : {below, above}) {
        double vol = 0;
        int iroff = 0;
        qvol2(&three, &mesh.mpoin, tet, mesh.coord, &vol, &iroff);
        (say(" icomb ") << c << " itria " << t << " vol " << vol).write();
        if (!(vol > 0) || iroff != 0) {
          valid = false;
          break;
        }
      }
      if (!valid) break;
      const int tri[3] = {x, y, z};
      Crossing cr;
      const bool hit = cross(tri, cr);
      (say(" ierro ") << cr.ierro << " e_typ " << cr.typ).write();
      if (hit) {
        ++n_inter[c - 1];
        t_inter[c - 1] = cr.t;
      }
    }
    if (valid) lvali[nvali++] = c;
  }
  (say("  Number of valid config ") << nvali).write();
  (say("  t config init ") << r.exit_t).write();
  for (int k = 0; k < nvali; ++k) {
    const int c = lvali[k];
    (say("  # comb ") << c << " inter " << n_inter[c - 1] << " t " << t_inter[c - 1]).write();
  }
  if (nvali > 1) {
    say("  ###### NVALI > 1 IN EDCASE => LOOK ! ").write();
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }

  if (nvali == 1) {
    const int nelem0 = *mesh.nelem, six = 6, zero = 0, icrit = -lvali[0];
    const double hloc2 = -1.0;
    int iswap = 0, nring = 0, jmem = 0;
    double qbest = 0;
    // The swap writes the heights of its new elements; no mesh array holds them here.
    dravik::WorkLease<NewHeights> helem(static_cast<std::size_t>(mesh.melem));
    aisoswap3def(&three, &nnode, &six, &mesh.melem, mesh.nelem, mesh.npoin, &ie, &kedel, &zero,
                 &zero, &icrit, &hloc2, mesh.intmat, mesh.esuel, leswp, mesh.coord, met, ms.velem,
                 ms.qelem, helem.data(), &iswap, &qbest, &nring, &jmem);
    (say(" iswap ") << iswap).write();
    if (iswap != 0) {
      const int nnew = *mesh.nelem - nelem0;
      int fresh[2 * dravik::swap::kMaxTriangles];
      for (int k = 0; k < nnew; ++k) fresh[k] = nelem0 + k + 1;
      dump_tets("swap.meshb", mesh, r.ipoi1, r.ipoi2, fresh, nnew, 1, r.exit_q);
      for (int k = 0; k < nnew; ++k) {
        const int t = fresh[k];
        st.tmark[t - 1] = 0;
        for (int j = 1; j <= 4; ++j) {
          if (ev(j, t) < 0) bf(4, -ev(j, t)) = t;
          st.base[im(j, t) - 1] = t;
        }
      }
      *r.exit_typ = 10;
      return 0;
    }
  } else {
    *r.exit_typ = 0;
  }

  {
    auto line = say(" side of the ring ");
    for (int k = 0; k < 2 * nside; ++k) line << bside[k];
    line.write();
  }
  say(" try to insert a point ").write();
  for (int k = 1; k <= nside; ++k)
    if (bside[2 * (k - 1)] == r.ipoi1) is3 = bside[2 * (k - 1) + 1];
  is1 = e1;
  is2 = e2;
  (say(" insertion is1,is2,is3 ") << is1 << is2 << is3).write();
  double coop[3];
  for (int c = 0; c < 3; ++c) {
    const double m = 0.5 * (mesh.coord[3 * (is1 - 1) + c] + mesh.coord[3 * (is2 - 1) + c]);
    coop[c] = m + 0.2 * (mesh.coord[3 * (is3 - 1) + c] - m);
  }
  dravik::WorkLease<BallLists> ball(2 * kBall);
  dravik::WorkLease<BallVolumes> vols(kBall);
  int nesup = 0, shell_open = 0;
  ierro = split_edge_at(mesh, bnd, st, ms,
                        {.ipoi1 = is1,
                         .ipoi2 = is2,
                         .ielem = ie,
                         .coop = coop,
                         .mesup = kBall,
                         .nesup = &nesup,
                         .elsup = ball.data(),
                         .ilsup = ball.data() + kBall,
                         .vesup = vols.data(),
                         .iopen = &shell_open,
                         .imem = r.imem});
  (say("TOFIX : edcase :  ierro ") << ierro).write();
  for (int k = 0; k < nesup; ++k) {
    const int t = ball.data()[k];
    ms.qelem[t - 1] = 1;
    leswp[t - 1] = 1;
    for (int j = 1; j <= 4; ++j) st.base[im(j, t) - 1] = t;
  }
  *r.exit_typ = 10;
  return ierro;
}

extern "C" void edcase(const int*, const int* ndimn, const int* nnode, const int* mpoin,
                       const int* melem, int* npoin, int* nelem, int* nface, double* coord,
                       int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu, int* lpoib,
                       int* base, int* lpoin, int* pmark, int* tmark, int* mark, double* velem,
                       double* qelem, int* leswp, double* met, const int* ipoi1, const int* ipoi2,
                       const double* edg, int* exit_typ, const int* exit_ielem, const int*,
                       const int* exit_edg, const int*, const double*, const double* exit_q,
                       const double* exit_t, int* imem, int* ierro) {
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
  Stamps st{.base = base, .lpoin = lpoin, .pmark = pmark, .tmark = tmark, .mark = mark};
  Measures ms{.velem = velem, .qelem = qelem};
  *imem = 0;
  *ierro = clear_edge_in_the_way(mesh, bnd, st, ms, leswp, met,
                                 {.ipoi1 = *ipoi1,
                                  .ipoi2 = *ipoi2,
                                  .edg = edg,
                                  .exit_typ = exit_typ,
                                  .exit_ielem = *exit_ielem,
                                  .exit_edg = exit_edg,
                                  .exit_q = exit_q,
                                  .exit_t = *exit_t,
                                  .imem = imem});
}
