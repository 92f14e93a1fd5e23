// The move is never made here: only the connectivity around the point changes, so a caller can
// retry its own checked move afterwards.
#include "core/kernel/volume/swap/move_swap.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/local/triangle_normals.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"
#include "core/kernel/volume/swap/aniso_swap.h"

namespace dravik::detail {

// One planned move and the caller's ball lists, germs and swap flags.
struct MoveSwap {
  int ipoi1, ielem;
  const double* coop;
  int icrit;
  double htar2;
  int icolor;
  const int* colpoi;
  int mesup;
  int *nesup, *elsup, *ilsup;
  int *fbase, *ledge;
  int* imem;  // 1 once a swap lacked element room
};

int swap_for_move(VolumeMesh& mesh, Boundary& bnd, Metric& mt, Measures& ms, Stamps& st,
                  const MoveSwap& mv);

}  // namespace dravik::detail

namespace {

using dravik::detail::print_line;
using dravik::detail::say;

constexpr int kInverted = 100;
// Swaps can undo each other; past this many rounds the move is given up.
constexpr int kRounds = 100;

// The three edges at each vertex (edge numbering of the ring swap) and the two faces, by
// opposite vertex, that share each edge.
constexpr int kEdgesAt[4][3] = {{1, 3, 4}, {1, 2, 5}, {2, 3, 6}, {4, 5, 6}};
constexpr int kEdgeFaces[6][2] = {{3, 4}, {1, 4}, {2, 4}, {2, 3}, {1, 3}, {1, 2}};

[[noreturn]] void overflow(const char* what, int room, const char* tail) {
  print_line(what, room);
  say(tail).write();
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_BUFFER);
}

}  // namespace

int dravik::detail::swap_for_move(VolumeMesh& mesh, Boundary& bnd, Metric& mt, Measures& ms,
                                  Stamps& st, const MoveSwap& mv) {
  const auto co = dravik::table<3>(mesh.coord);
  const auto im = dravik::table<4>(mesh.intmat);
  const auto ev = dravik::table<4>(mesh.esuel);
  const auto bf = dravik::table<4>(bnd.bface);
  const int three = 3, four = 4, six = 6, zero = 0;
  const int ip = mv.ipoi1;
  if (mv.icolor == 1 && mv.colpoi[ip - 1] != 0) return 2;
  if (mv.ielem < 1 || mv.ielem > *mesh.nelem || im(1, mv.ielem) < 1) return 3;
  if (*mesh.npoin + 1 > mesh.mpoin)
    overflow("  ## ERROR: SWAP2MOV: INCREASE MPOIN ", mesh.mpoin, "  NOT ENOUGH SPACE TO WORK ");

  const int p = *mesh.npoin + 1;
  double d[3], len2 = 0;
  for (int c = 1; c <= 3; ++c) {
    co(c, p) = mv.coop[c - 1];
    d[c - 1] = mv.coop[c - 1] - co(c, ip);
    len2 += d[c - 1] * d[c - 1];
  }
  const double len = std::sqrt(len2);
  if (len <= 0) {
    say("  ## WARNING: SWAP2MOV: INITIAL AND TARGET POINT ").write();
    print_line("  ARE IDETICAL ", ip);
    print_line("  COOR INITIAL ", co(1, ip), co(2, ip), co(3, ip));
    print_line("  COOR TARGET  ", mv.coop[0], mv.coop[1], mv.coop[2]);
    return 1;
  }
  // The moving point carries its own metric; the trial slot would otherwise score the candidates
  // with whatever an earlier call left there.
  for (int k = 0; k < 6; ++k) mt.met[6 * (p - 1) + k] = mt.met[6 * (ip - 1) + k];

  // The ring swap sets its height target from the ring's heights, which no mesh array holds.
  std::vector<double> helem(static_cast<std::size_t>(mesh.melem), 0.0);
  int list[kInverted];
  for (int round = 0; round < kRounds; ++round) {
    int ierro = 0;
    ball3(&four, mesh.npoin, mesh.nelem, mesh.intmat, mesh.esuel, st.tmark, st.mark, &ip,
          &st.base[ip - 1], &mv.mesup, mv.nesup, mv.elsup, mv.ilsup, &ierro);
    if (ierro != 0) {
      say("  ## ERROR: SWAP2MOV: BALL3 FAILED ").write();
      return 100;
    }
    int nlist = 0;
    for (int k = 0; k < *mv.nesup; ++k) {
      const int e = mv.elsup[k];
      int tet[4], iroff = 0;
      double vol = 0, qua = 0, hgt = 0, htar = mv.htar2;
      for (int i = 1; i <= 4; ++i) tet[i - 1] = im(i, e);
      qualtet0(&three, &four, mesh.npoin, tet, mesh.coord, mt.met, &vol, &qua, &helem[e - 1],
               &iroff, &mv.icrit, &htar);
      tet[mv.ilsup[k] - 1] = p;
      qualtet0(&three, &four, mesh.npoin, tet, mesh.coord, mt.met, &vol, &qua, &hgt, &iroff,
               &mv.icrit, &htar);
      if (iroff == 0 && vol > 0) continue;
      if (nlist == kInverted)
        overflow("  ## ERROR: SWAP2MOV: INCREASED MLIST ", kInverted, "  RE-COMPILATION NEEDED ");
      list[nlist++] = e;
    }
    if (nlist == 0) return 0;

    bool swapped = false;
    for (int k = 0; k < nlist && !swapped; ++k) {
      int e = list[k], v = 0;
      for (int i = 1; i <= 4; ++i)
        if (im(i, e) == ip) v = i;
      // A positive value: the move leaves e through that face (face normals point inward).
      double dotfa[4];
      for (int i = 0; i < 4; ++i) {
        int tri[3];
        for (int j = 0; j < 3; ++j) tri[j] = im(dravik::kernel::lnofa[i][j], e);
        double n[3];
        const double eps = 1e-12;
        int jerro = 0;
        getnrm(&three, &three, mesh.npoin, mesh.coord, tri, n, &eps, &jerro);
        dotfa[i] = -(n[0] * d[0] + n[1] * d[1] + n[2] * d[2]) / len;
      }
      for (int j = 0; j < 3 && !swapped; ++j) {
        int kedel = kEdgesAt[v - 1][j];
        const double a = dotfa[kEdgeFaces[kedel - 1][0] - 1];
        const double b = dotfa[kEdgeFaces[kedel - 1][1] - 1];
        if ((a > 0) != (b > 0)) continue;
        const int nelem0 = *mesh.nelem;
        int iswap = 0, nerng = 0, imem = 0;
        double qbest = 0;
        aisoswap3def(&three, &four, &six, &mesh.melem, mesh.nelem, mesh.npoin, &e, &kedel, &zero,
                     &zero, &zero, &mv.htar2, mesh.intmat, mesh.esuel, mv.ledge, mesh.coord, mt.met,
                     ms.velem, ms.qelem, helem.data(), &iswap, &qbest, &nerng, &imem);
        if (imem == 1) *mv.imem = 1;
        if (iswap == 0) continue;
        swapped = true;
        for (int t = nelem0 + 1; t <= *mesh.nelem; ++t) {
          st.tmark[t - 1] = 0;
          mv.ledge[t - 1] = 1;
          for (int i = 1; i <= 4; ++i) {
            st.base[im(i, t) - 1] = t;
            if (ev(i, t) >= 0) continue;
            const int f = -ev(i, t);
            bf(4, f) = t;
            for (int j2 = 1; j2 <= 3; ++j2) {
              const int b2 = bnd.lpoib[bf(j2, f) - 1];
              if (b2 > 0) mv.fbase[b2 - 1] = f;
            }
          }
        }
      }
    }
    if (!swapped) return 1;
  }
  return 1;
}

extern "C" {

void swap2mov(const int* ndimn, const int* nnode, const int* melem, const int* mpoin,
              const int* mboun, const int* mface, int* npoin, int* nelem, int* nface, double* coord,
              int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu, int* nboun,
              const int* nconi, const int* nconr, int* bconi, double* bconr, int* lpoib, int* lpoin,
              const int* nsurf, const int* bsurf, double* met, double* dispw, double* grapw,
              double* metfd, double* field, const int* ipoi1, const int* ielem, const double* coop,
              double* velem, double* qelem, double* aface, double* qface, const int* icrit,
              const double* htar2, const double* tolqua, const double* gqmax, int* base, int* fbase,
              int* fmark, int* tmark, int* mark, const int* icolor, const int* colpoi,
              const int* coltet, const int* mesup, int* nesup, int* elsup, int* ilsup,
              double* vlsup, double* qlsup, int* ledge, int* imem, int* ierro) {
  // Carried for the operators' shared argument list.
  (void)nsurf, (void)bsurf, (void)dispw, (void)grapw, (void)metfd, (void)field, (void)tolqua,
      (void)gqmax, (void)coltet, (void)vlsup, (void)qlsup;
  *imem = 0;
  dravik::detail::VolumeMesh mesh{.ndimn = *ndimn,
                                  .nnode = *nnode,
                                  .nconi = *nconi,
                                  .nconr = *nconr,
                                  .mpoin = *mpoin,
                                  .melem = *melem,
                                  .mface = *mface,
                                  .mboun = *mboun,
                                  .npoin = npoin,
                                  .nelem = nelem,
                                  .nface = nface,
                                  .nboun = nboun,
                                  .coord = coord,
                                  .intmat = intmat,
                                  .esuel = esuel};
  dravik::detail::Boundary bnd{.bface = bface,
                               .lfasu = lfasu,
                               .fsufa = fsufa,
                               .bconi = bconi,
                               .bconr = bconr,
                               .lpoib = lpoib};
  dravik::detail::Metric mt{.nnmet = 6, .met = met};
  dravik::detail::Measures ms{.velem = velem, .qelem = qelem, .aface = aface, .qface = qface};
  dravik::detail::Stamps st{
      .base = base, .lpoin = lpoin, .tmark = tmark, .fmark = fmark, .mark = mark};
  const dravik::detail::MoveSwap mv{.ipoi1 = *ipoi1,
                                    .ielem = *ielem,
                                    .coop = coop,
                                    .icrit = *icrit,
                                    .htar2 = *htar2,
                                    .icolor = *icolor,
                                    .colpoi = colpoi,
                                    .mesup = *mesup,
                                    .nesup = nesup,
                                    .elsup = elsup,
                                    .ilsup = ilsup,
                                    .fbase = fbase,
                                    .ledge = ledge,
                                    .imem = imem};
  dravik::run_entry([&] { *ierro = dravik::detail::swap_for_move(mesh, bnd, mt, ms, st, mv); });
}

}  // extern "C"
