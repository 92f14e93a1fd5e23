#include <memory>

#include "core/dumps/ball_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/zeroed_buffer.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/generation/multilevel/ball_regeneration.h"
#include "core/kernel/generation/multilevel/ball_work.h"
#include "core/kernel/services/local/checkers.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/cavity/cavity_growth.h"
#include "core/kernel/volume/cavity/cavity_options.h"

namespace dravik::detail {

using namespace dravik::cavity;

namespace {

// The fixed lists of one move, about 17 MiB, on the heap for the call only. Left
// uninitialised: only the hash heads are cleared, per use.
struct BallStore {
  static constexpr int kList = 5000, kComp = 500, kHash = 1024;
  int negfac[2 * kList];
  int fasup[kList];
  int bfacel[4 * kList], fsufal[4 * kList], lfasul[kList], fmarkl[kList];
  double afacel[kList];
  int cmpco[kComp], cmpge[kComp], cmpip[kComp];
  int lfnew[kList], elnew[kList];
  int hedfa[kHash], heded[kHash];
  int hshfa[2 * kHash * kHash], hshed[2 * kHash * kHash];
  int nneg, nfsup, nfacel, nfnew, ncomp, nenew;
  int icol, colpoi, colfac, restart;
};

// A cavity that keeps growing after this many rounds is refused.
constexpr int kMaxRounds = 50;

}  // namespace

}  // namespace dravik::detail

using dravik::detail::BallMesh;
using dravik::detail::BallMove;
using dravik::detail::BallWork;

extern "C" {

void adpsurf(const int*, const int*, const int* npoin, double* coord, const int* ipoi1,
             const int* npoi1, const int* iblsf, const int* nsurf, const int* blref, int* nface,
             int* nelem, int* bface, int* fsufa, int* lfasu, int* intmat, int* esuel, int* mark,
             int* fmark, int* tmark, int* icol, int* colpoi, int* coltet, int* colfac,
             const int* mfsup, int* nfsup, int* fasup, const int* mesup, int* nesup, int* elsup,
             const int* mfacel, int* nfacel, int* bfacel, int* fsufal, int* lfasul, double* afacel,
             int* fmarkl, const int* mfnew, int* nfnew, int* lfnew, const int* mcomp, int* ncomp,
             int* cmpco, int* cmpge, int* cmpip, const double* htar2, const double* angm,
             const double* dotm, int* restart, int* ierro) {
  int pcount = *npoin;
  BallMesh m{.mesh = {.ndimn = 3,
                      .nnode = 4,
                      .npoin = &pcount,
                      .nelem = nelem,
                      .nface = nface,
                      .coord = coord,
                      .intmat = intmat,
                      .esuel = esuel},
             .bnd = {.bface = bface, .lfasu = lfasu, .fsufa = fsufa},
             .meas = {},
             .stamps = {.tmark = tmark, .fmark = fmark, .mark = mark}};
  const BallMove mv{.ipoi1 = *ipoi1,
                    .npoi1 = *npoi1,
                    .iblsf = *iblsf,
                    .nsurf = *nsurf,
                    .blref = blref,
                    .htar2 = *htar2,
                    .angm = *angm,
                    .dotm = *dotm};
  BallWork w{.mfsup = *mfsup,
             .nfsup = nfsup,
             .fasup = fasup,
             .mesup = *mesup,
             .nesup = nesup,
             .elsup = elsup,
             .mfacel = *mfacel,
             .nfacel = nfacel,
             .bfacel = bfacel,
             .fsufal = fsufal,
             .lfasul = lfasul,
             .afacel = afacel,
             .fmarkl = fmarkl,
             .mfnew = *mfnew,
             .nfnew = nfnew,
             .lfnew = lfnew,
             .mcomp = *mcomp,
             .ncomp = ncomp,
             .cmpco = cmpco,
             .cmpge = cmpge,
             .cmpip = cmpip,
             .icol = icol,
             .colpoi = colpoi,
             .coltet = coltet,
             .colfac = colfac};
  *ierro = dravik::detail::ball_prepare_surface(m, mv, w, restart);
}

void creasurf(const int*, const int*, const int* npoin, double* coord, const int* ipoi1,
              const int* npoi1, const int* iblsf, const int* nsurf, const int* blref,
              const int* mface, int* nface, int* bface, int* fsufa, int* lfasu, double* aface,
              int* mark, int* fmark, const int* mfsup, int* nfsup, int* fasup, const int* mfacel,
              int* nfacel, int* bfacel, int* fsufal, int* lfasul, double* afacel, int* fmarkl,
              const int* mcomp, int* ncomp, int* cmpco, int* cmpge, const int* nhash, int* hedfa,
              int* hshfa, int* heded, int* hshed, int* ierro) {
  int pcount = *npoin;
  BallMesh m{.mesh = {.ndimn = 3,
                      .nnode = 4,
                      .mface = *mface,
                      .npoin = &pcount,
                      .nface = nface,
                      .coord = coord},
             .bnd = {.bface = bface, .lfasu = lfasu, .fsufa = fsufa},
             .meas = {.aface = aface},
             .stamps = {.fmark = fmark, .mark = mark}};
  const BallMove mv{
      .ipoi1 = *ipoi1, .npoi1 = *npoi1, .iblsf = *iblsf, .nsurf = *nsurf, .blref = blref};
  BallWork w{.mfsup = *mfsup,
             .nfsup = nfsup,
             .fasup = fasup,
             .mfacel = *mfacel,
             .nfacel = nfacel,
             .bfacel = bfacel,
             .fsufal = fsufal,
             .lfasul = lfasul,
             .afacel = afacel,
             .fmarkl = fmarkl,
             .mcomp = *mcomp,
             .ncomp = ncomp,
             .cmpco = cmpco,
             .cmpge = cmpge,
             .faces = {.nhash = *nhash, .head = hedfa, .hash = hshfa},
             .edges = {.nhash = *nhash, .head = heded, .hash = hshed}};
  *ierro = dravik::detail::ball_recreate_surface(m, mv, w);
}

void creavolu(const int*, const int*, const int* npoin, double* coord, const int* ipoi1,
              const int* npoi1, const int* iblsf, const int* nsurf, const int* blref,
              const int* melem, int* nelem, int* intmat, int* esuel, double* velem,
              const int* mface, int* nface, int* bface, int* fsufa, int* lfasu, double* aface,
              int* mark, int* fmark, int* tmark, int* nesup, int* elsup, const int* menew,
              int* nenew, int* lenew, int* nfsup, int* fasup, const int*, int*, int*, int*, int*,
              double*, int*, const int*, int*, int*, int*, const int* nhash, int* hedfa, int* hshfa,
              const double* htar2, int* ierro) {
  int pcount = *npoin;
  BallMesh m{.mesh = {.ndimn = 3,
                      .nnode = 4,
                      .melem = *melem,
                      .mface = *mface,
                      .npoin = &pcount,
                      .nelem = nelem,
                      .nface = nface,
                      .coord = coord,
                      .intmat = intmat,
                      .esuel = esuel},
             .bnd = {.bface = bface, .lfasu = lfasu, .fsufa = fsufa},
             .meas = {.velem = velem, .aface = aface},
             .stamps = {.tmark = tmark, .fmark = fmark, .mark = mark}};
  const BallMove mv{.ipoi1 = *ipoi1,
                    .npoi1 = *npoi1,
                    .iblsf = *iblsf,
                    .nsurf = *nsurf,
                    .blref = blref,
                    .htar2 = *htar2};
  BallWork w{.nfsup = nfsup,
             .fasup = fasup,
             .nesup = nesup,
             .elsup = elsup,
             .menew = *menew,
             .nenew = nenew,
             .elnew = lenew,
             .faces = {.nhash = *nhash, .head = hedfa, .hash = hshfa}};
  *ierro = dravik::detail::ball_recreate_volume(m, mv, w);
}

}  // extern "C"

namespace dravik::detail {

namespace {

// What the caller hands the move besides the mesh.
struct MoveCall {
  int mpoin;
  const int *lpoib, *lpoin;
  int* ielem;
  double* coop;
  int mesup;
  int *nesup, *elsup, *ilsup;
  int* imem;
};

// Steps up to the checks: returns a refusal code with the mesh unchanged (stamps aside), or 0
// with the cavity and its surface ready for the move.
int prepare_move(BallMesh& m, const BallMove& mv, BallWork& w, BallStore& s, const MoveCall& c,
                 int ibou1) {
  const int ip = mv.ipoi1;
  int ierro = 0;
  ball3(&m.mesh.nnode, m.mesh.npoin, m.mesh.nelem, m.mesh.intmat, m.mesh.esuel, m.stamps.tmark,
        m.stamps.mark, &ip, c.ielem, &c.mesup, c.nesup, c.elsup, c.ilsup, &ierro);
  if (ierro != 0) return 500;
  auto esuel = table<4>(m.mesh.esuel);
  const int iprt = 0, ivolonly = 0, ndimn = 3, cap = BallStore::kList;
  s.nfsup = 0;
  for (int round = 1;; ++round) {
    if (round > kMaxRounds) return kInsTooManyLevels;
    getnegfac(&iprt, &ndimn, &m.mesh.nnode, &mv.npoi1, m.mesh.coord, &mv.npoi1, &ibou1, &mv.iblsf,
              &mv.nsurf, mv.blref, m.mesh.nface, m.mesh.nelem, m.bnd.bface, m.bnd.fsufa,
              m.bnd.lfasu, m.mesh.intmat, m.mesh.esuel, m.stamps.mark, m.stamps.fmark,
              m.stamps.tmark, w.icol, w.colpoi, w.coltet, w.colfac, &cap, &s.nfsup, s.fasup,
              &c.mesup, c.nesup, c.elsup, &cap, &s.nneg, s.negfac, &mv.htar2, &ivolonly, &ierro);
    // A boundary triangle hidden from an interior target: the cavity reached the surface.
    if (ierro == kInsHiddenBoundary) return 8;
    if (ierro != 0) return ierro;
    for (int i = 1; i <= s.nneg; ++i) {
      const int t = s.negfac[2 * (i - 1)], f = s.negfac[2 * (i - 1) + 1];
      int v = esuel(f, t);
      if (v < 0) return 8;
      addface(&iprt, &ndimn, &m.mesh.nnode, &mv.npoi1, &mv.npoi1, &ibou1, m.mesh.nelem,
              m.mesh.nface, m.mesh.coord, &v, m.mesh.intmat, m.mesh.esuel, m.bnd.bface,
              m.stamps.mark, m.stamps.tmark, m.stamps.fmark, w.icol, w.colpoi, w.coltet, w.colfac,
              &cap, &s.nneg, s.negfac, &c.mesup, c.nesup, c.elsup, &cap, &s.nfsup, s.fasup,
              &mv.htar2, &ivolonly, &ierro);
      if (ierro == kInsHiddenBoundary) return 8;
      if (ierro != 0) return ierro;
    }
    ierro = ball_prepare_surface(m, mv, w, &s.restart);
    if (ierro != 0) return ierro;
    if (s.restart != 1) return 0;
  }
}

// Interior faces on the cavity border: the tetrahedra the move will add for them.
int border_faces(const BallMesh& m, const MoveCall& c) {
  auto esuel = table<4>(m.mesh.esuel);
  const int mark = *m.stamps.mark;
  int n = 0;
  for (int k = 0; k < *c.nesup; ++k)
    for (int j = 1; j <= 4; ++j) {
      const int v = esuel(j, c.elsup[k]);
      if (v > 0 && m.stamps.tmark[v - 1] != mark) ++n;
    }
  return n;
}

[[noreturn]] void damaged(const char* what, int ip) {
  (say(what) << ip).write();
  raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

int move_vertex(BallMesh& m, const BallMove& mv, BallStore& s, const MoveCall& c, int* coltet) {
  const int ip = mv.ipoi1, nhash = BallStore::kHash, nlist = BallStore::kList;
  s.icol = s.colpoi = s.colfac = 0;
  s.nneg = s.nfacel = s.nfnew = s.ncomp = s.nenew = s.restart = 0;
  BallWork w{.mfsup = nlist,
             .nfsup = &s.nfsup,
             .fasup = s.fasup,
             .mesup = c.mesup,
             .nesup = c.nesup,
             .elsup = c.elsup,
             .mfacel = nlist,
             .nfacel = &s.nfacel,
             .bfacel = s.bfacel,
             .fsufal = s.fsufal,
             .lfasul = s.lfasul,
             .afacel = s.afacel,
             .fmarkl = s.fmarkl,
             .mfnew = nlist,
             .nfnew = &s.nfnew,
             .lfnew = s.lfnew,
             .mcomp = BallStore::kComp,
             .ncomp = &s.ncomp,
             .cmpco = s.cmpco,
             .cmpge = s.cmpge,
             .cmpip = s.cmpip,
             .menew = nlist,
             .nenew = &s.nenew,
             .elnew = s.elnew,
             .faces = {.nhash = nhash, .head = s.hedfa, .hash = s.hshfa},
             .edges = {.nhash = nhash, .head = s.heded, .hash = s.hshed},
             .icol = &s.icol,
             .colpoi = &s.colpoi,
             .coltet = coltet,
             .colfac = &s.colfac};
  // The volume tests of the preparation see the target slot as a vertex.
  int count = mv.npoi1;
  int* const npoin = m.mesh.npoin;
  m.mesh.npoin = &count;
  const int ibou1 = c.lpoib[ip - 1];
  const int code = prepare_move(m, mv, w, s, c, ibou1);
  m.mesh.npoin = npoin;
  if (code != 0) return code;

  const int nfacvol = border_faces(m, c);
  if (*m.mesh.nelem + nfacvol > m.mesh.melem) {
    (say("  ## ERROR: MOVGEOGEN: INCREASE MELEM ") << m.mesh.melem).write();
    (say("  NEEDED ") << *m.mesh.nelem + nfacvol).write();
  }
  if (*m.mesh.nface + s.nfnew > m.mesh.mface) {
    (say("  ## ERROR: MOVGEOGEN: INCREASE MFACE ") << m.mesh.mface).write();
    (say("  NEEDED ") << *m.mesh.nface + s.nfnew).write();
  }

  auto coord = table<3>(m.mesh.coord);
  for (int k = 1; k <= 3; ++k) {
    c.coop[k - 1] = coord(k, ip);
    coord(k, ip) = coord(k, mv.npoi1);
  }
  inifachash(&nhash, s.hedfa);
  iniedghash(&nhash, s.heded);
  if (ball_recreate_surface(m, mv, w) != 0)
    damaged("  ## ERROR: MOVGEOGEN: SURFACE NOT RE-CREATED FOR POINT ", ip);
  if (ball_recreate_volume(m, mv, w) != 0) {
    // Fixed names: written only when debugging was asked for.
    if (dbugf >= 1) {
      static constexpr char kBall[] = "ball3.meshb", kFront[] = "ballfr3.meshb";
      const int three = 3;
      int ipoi1 = ip, npoi1 = mv.npoi1;
      zmfwrtmshballmov(kBall, &three, npoin, m.mesh.coord, m.mesh.intmat, &s.nenew, s.elnew, &ipoi1,
                       c.coop, static_cast<int>(sizeof kBall - 1));
      zmfwrtmshballfrmov(kFront, &three, &npoi1, m.mesh.coord, &ipoi1, &npoi1, m.bnd.bface,
                         m.bnd.lfasu, &s.nfsup, s.fasup, static_cast<int>(sizeof kFront - 1));
    }
    damaged("  ## ERROR: MOVGEOGEN: VOLUME NOT RE-CREATED FOR POINT ", ip);
  }
  static constexpr char kName[] = "KR_GENLOC: MOVGEOGEN";
  const int three = 3;
  for (int k = 0; k < s.nenew; ++k) {
    *c.ielem = s.elnew[k];
    int bad = 0;
    chkvoi2(kName, &three, &m.mesh.nnode, npoin, m.mesh.nelem, m.mesh.nface, m.mesh.coord,
            m.mesh.intmat, m.mesh.esuel, m.bnd.bface, m.bnd.fsufa, m.bnd.lfasu, c.ielem, &bad,
            static_cast<int>(sizeof kName - 1));
    if (bad == 1) damaged("  ## ERROR: FOR POINT IP ", ip);
  }
  return 0;
}

}  // namespace

}  // namespace dravik::detail

extern "C" {

void movgeogen(const int*, const int* nnode, const int* melem, const int* mpoin, const int*,
               const int* mface, int* npoin, int* nelem, int* nface, double* coord, int* intmat,
               int* esuel, int* bface, int* fsufa, int* lfasu, const int* lpoib, const int* lpoin,
               const int* ipoi1, int* ielem, double* coop, double* velem, double* aface, const int*,
               const int*, const double* htar2, const double* angm, const double* dotm, int* fmark,
               int* tmark, int* mark, const int* iblsf, const int* nsurf, const int* blref,
               const int* mesup, int* nesup, int* elsup, int* ilsup, int* imem, int* ierro) {
  using namespace dravik::detail;
  *imem = 0;
  const int ip = *ipoi1;
  if (lpoin[ip - 1] != ip || intmat[*nnode * (*ielem - 1)] == 0) {
    *ierro = 500;
    return;
  }
  *ierro = 1;
  const int npoi1 = *npoin + 1;
  if (npoi1 >= *mpoin) {
    (say("  ## ERROR: MOVPTOE: CANNOT TRY NEW POINT ") << *npoin).write();
    *imem = 1;
    *ierro = 500;
    return;
  }
  for (int k = 0; k < 3; ++k) coord[3 * (npoi1 - 1) + k] = coop[k];
  BallMesh m{.mesh = {.ndimn = 3,
                      .nnode = *nnode,
                      .mpoin = *mpoin,
                      .melem = *melem,
                      .mface = *mface,
                      .npoin = npoin,
                      .nelem = nelem,
                      .nface = nface,
                      .coord = coord,
                      .intmat = intmat,
                      .esuel = esuel},
             .bnd = {.bface = bface, .lfasu = lfasu, .fsufa = fsufa},
             .meas = {.velem = velem, .aface = aface},
             .stamps = {.tmark = tmark, .fmark = fmark, .mark = mark}};
  const BallMove mv{.ipoi1 = ip,
                    .npoi1 = npoi1,
                    .iblsf = *iblsf,
                    .nsurf = *nsurf,
                    .blref = blref,
                    .htar2 = *htar2,
                    .angm = *angm,
                    .dotm = *dotm};
  const MoveCall c{.mpoin = *mpoin,
                   .lpoib = lpoib,
                   .lpoin = lpoin,
                   .ielem = ielem,
                   .coop = coop,
                   .mesup = *mesup,
                   .nesup = nesup,
                   .elsup = elsup,
                   .ilsup = ilsup,
                   .imem = imem};
  std::unique_ptr<BallStore> store;
  std::unique_ptr<dravik::ZeroedBuffer<int>> coltet;
  dravik::run_entry(
      [&] {
        store.reset(new BallStore);
        // The cavity operator compares element colours: one colour for every element.
        coltet = std::make_unique<dravik::ZeroedBuffer<int>>(static_cast<size_t>(*melem));
        *ierro = move_vertex(m, mv, *store, c, coltet->data());
      },
      [&] {
        store.reset();
        coltet.reset();
      });
}

}  // extern "C"
