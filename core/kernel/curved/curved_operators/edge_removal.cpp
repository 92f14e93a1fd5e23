#include <algorithm>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/curved/curved_operators/curved_operators.h"
#include "core/kernel/curved/curved_operators/edge_pass.h"
#include "core/kernel/curved/curved_operators/operator_lists.h"
#include "core/kernel/services/ridge/edge_queries.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/surface/operators/edge_collapse.h"
#include "core/kernel/surface/operators/edge_insertion.h"
#include "core/kernel/surface/surface_cavities/protected_domains.h"

namespace dravik::detail {
namespace {

using ffmt::List;

constexpr int kBall = 50000;
constexpr int kLines = 128;
// A computed quality is 1 at best, and rounding leaves an ideal face a few ulps below it; a face
// whose quality was never computed holds -1 or 0.
constexpr double kQualityRounding = 1e-9;

// The ball of ipoin from face ifa (faces in fasup, tetrahedra in elsup); false on failure.
struct Ball {
  std::vector<int> fasup = std::vector<int>(kBall), ifsup = std::vector<int>(kBall),
                   elsup = std::vector<int>(kBall), ilsup = std::vector<int>(kBall);
  int nfsup = 0, nesup = 0;

  bool build(const EdgePass& a, int ipoin, int ifa) {
    const int cap = kBall, ielge = a.owner(ifa);
    int ierro = 0;
    ball3mc(&a.mesh.nnode, a.mesh.npoin, a.mesh.nface, a.mesh.nelem, a.bnd.bface, a.bnd.fsufa,
            a.mesh.intmat, a.mesh.esuel, a.stamps.fmark, a.stamps.tmark, a.stamps.mark, &ipoin,
            &ifa, &ielge, &cap, &nesup, elsup.data(), ilsup.data(), &cap, &nfsup, fasup.data(),
            ifsup.data(), &ierro);
    return ierro == 0;
  }
  double worst(const EdgePass& a) const {
    double q = 0;
    for (int i = 0; i < nfsup; ++i) q = std::max(q, a.meas.qface[fasup[i] - 1]);
    return q;
  }
};

}  // namespace

void collapse_short_edges(const EdgePass& a) {
  int istat[200] = {};
  int oncad = 0;
  kr_getsrfoncad(&a.opt.nopt, a.opt.iopt, a.opt.dopt, &oncad);
  const int ngrow = 10;
  *a.icrit = 1;
  const double targeo = -1;
  Ball ball;
  int linep[2 * kLines], lineh[kLines];
  for (int u = 1; u <= a.ncand; ++u) {
    const int ifa = a.cand[2 * (u - 1)];
    if (ifa < 1 || a.v(1, ifa) < 1) continue;
    const int iedg = a.cand[2 * (u - 1) + 1];
    const int ifa2 = a.link(iedg, ifa);
    const int is1 = a.v(kLnoed[iedg - 1][0], ifa), is2 = a.v(kLnoed[iedg - 1][1], ifa);
    const int k1 = a.kind(is1), k2 = a.kind(is2);
    if (k1 == 0 && k2 == 0) continue;
    int ierro = 0;
    const int t = isridgedbg(a.opt.izor, &a.mesh.nconi, a.mesh.npoin, a.mesh.nboun, a.bnd.lpoib,
                             a.bnd.bconi, &is1, &is2, &ierro);
    if (ierro != 0)
      (List() << "  ## ERROR: ISRIDGEDBG : FAILS IN REMSRFEDGE  " << is1 << is2).write();
    if (!(k1 >= 2 || k2 >= 2 || t != 0)) continue;
    if (t != 0) {
      if (a.opt.iopt[DRAVIK_IOPT_ADAPT_LINE - 1] <= 0) continue;
      int reject = 0;
      kr_rejectline(a.opt.izor, a.lines.nline, a.lines.taglin, &is1, &is2, &reject, &ierro);
      if (reject == 1) continue;
    }
    int ipins = is1, iprem = is2;
    bool may_retry = false;
    if (k1 > k2) std::swap(ipins, iprem);
    if (k1 == k2) {
      if (!ball.build(a, is1, ifa)) {
        (List() << "  ## ERROR: REMSRFEDGE: BALLFR3MC(1) FAILS ").write();
        (List() << "  POINT " << is1 << "FACE " << ifa).write();
        continue;
      }
      const double q1 = ball.worst(a);
      if (!ball.build(a, is2, ifa)) {
        (List() << "  ## ERROR: REMSRFEDGE: BALLFR_NM(2) FAILS " << is2 << ifa).write();
        raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
      for (int i = 0; i < ball.nfsup; ++i) {
        const int f = ball.fasup[i];
        if (f < 1 || f > *a.mesh.nface || a.v(1, f) < 1 ||
            a.meas.qface[f - 1] < 1 - kQualityRounding) {
          (List() << " fasup(iff)" << f << "not init " << (f >= 1 ? a.meas.qface[f - 1] : 0.0))
              .write();
          raise_exit(DRAVIK_EXIT_TOPOLOGY);
        }
      }
      const double q2 = ball.worst(a);
      if (q1 > q2) std::swap(ipins, iprem);
      may_retry = true;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (attempt == 1) {
        if (!may_retry) break;
        std::swap(ipins, iprem);
      }
      if (!ball.build(a, iprem, ifa)) break;
      if (rejectbl(a.lines.ndomn, a.lines.tagvol, &a.mesh.nnode, a.mesh.nelem, &ball.nesup,
                   ball.elsup.data(), a.meas.coltet) != 0)
        continue;
      int nlinp = 0;
      if (t != 0) {
        int nlin0 = 0, code = 0;
        const int mline = kLines;
        lineedgep2(a.opt.izor, &a.mesh.nnode, &a.nnodh, &a.mesh.nconi, a.mesh.nboun, a.mesh.npoin,
                   a.mesh.nface, a.bnd.bconi, a.bnd.lpoib, a.bnd.bface, a.bfaho, a.bnd.fsufa,
                   &iprem, &ball.nfsup, ball.fasup.data(), &mline, &nlin0, linep, lineh, &code);
        if (code != 0) break;
        if (t == 2 || (t == 1 && ifa2 == 0)) nlinp = nlin0;
      }
      bool fixed = false;
      for (int i = 0; i < ball.nfsup; ++i)
        fixed = fixed || a.lines.fxsurf[a.bnd.lfasu[ball.fasup[i] - 1] - 1] != 0;
      if (fixed) break;
      if (a.kind(iprem) == 2 && *a.mesh.nelem >= 1) {
        int iconi = 2, ipbst = 0;
        const double geoap0 = 1;
        double geobst = 0, gqbst = 0;
        const WorkSurface s{a.mesh.ndimn, a.mesh.nnode, *a.mesh.npoin, a.mesh.coord,
                            a.bnd.bface,  a.bnd.fsufa,  a.bnd.lfasu,   a.metric.met};
        ipbst =
            best_collapse(a.opt.izor, oncad, s, a.records(), a.back_surface(), a.stamps.mark,
                          a.stamps.pmark, a.stamps.fmark, iprem, &iconi, ball.nfsup,
                          ball.fasup.data(), nlinp, linep, geoap0, targeo, &geobst, &gqbst, &ierro);
        if (ipbst < 1) {
          const int m = ++*a.stamps.mark;
          for (int i = 0; i < ball.nfsup; ++i) a.stamps.fmark[ball.fasup[i] - 1] = m;
          break;
        }
        ipins = ipbst;
      }
      const int nfac0 = *a.mesh.nface;
      std::copy(ball.fasup.begin(), ball.fasup.begin() + ball.nfsup, ball.ifsup.begin());
      if (a.iprt >= 2) (List() << "Attempting to remove point " << ipins).write();
      ierro = curved_star(a, ipins, ball.nfsup, ball.ifsup.data(), nlinp, linep, lineh, ngrow);
      if (ierro != 0) {
        if (ierro >= 1 && ierro <= 200) ++istat[ierro - 1];
        if (out_of_room(a, ierro, ball.nfsup)) {
          *a.imem = 1;
          report_failures(a, " remsrfedgep2 errors insertion errors: ", istat);
          return;
        }
        if (may_retry && attempt == 0) continue;
        if (ierro >= 1 && ierro <= a.merror) ++a.failures[ierro - 1];
        ++*a.nrej;
        break;
      }
      a.stamps.lpoin[ipins - 1] = ipins;
      ++*a.ndone;
      ++*a.nop;
      if (after_change(a, nfac0, ipins, 1, 1, ball.nfsup,
                       "  ** internal: remsrfedge: re-inserting ipins succedded (2)",
                       "surf-remsrf")) {
        report_failures(a, " remsrfedgep2 errors insertion errors: ", istat);
        return;
      }
      break;
    }
  }
  report_failures(a, " remsrfedgep2 errors insertion errors: ", istat);
}

}  // namespace dravik::detail

extern "C" {

void lineedgep2(int64_t* izor, const int* nnode, const int* /*nnodh*/, const int* nconi,
                const int* nboun, const int* npoin, const int* /*nface*/, const int* bconi,
                const int* lpoib, const int* bface, const int* bfaho, const int* /*fsufa*/,
                const int* ipoin, const int* nfsup, const int* fasup, const int* mline, int* nline,
                int* linep, int* lineh, int* ierro) {
  using dravik::detail::kLnoed;
  using dravik::detail::kLnoho;
  *ierro = 0;
  *nline = 0;
  const std::ptrdiff_t nn = *nnode;
  for (int i = 0; i < *nfsup; ++i) {
    const int f = fasup[i];
    for (int j = 1; j <= 3; ++j) {
      const int p = bface[nn * (f - 1) + kLnoed[j - 1][0] - 1];
      const int q = bface[nn * (f - 1) + kLnoed[j - 1][1] - 1];
      if (p != *ipoin && q != *ipoin) continue;
      const int m = p == *ipoin ? q : p;
      int code = 0;
      const int t = isridgedbg(izor, nconi, npoin, nboun, lpoib, bconi, &p, &q, &code);
      if (code != 0) *ierro = code;
      if (t == 0) continue;
      bool known = false;
      for (int k = 0; k < *nline && !known; ++k) known = linep[2 * k] == m;
      if (known) continue;
      if (*nline >= *mline) {
        *ierro = 1;
        return;
      }
      linep[2 * *nline] = m;
      linep[2 * *nline + 1] = *ipoin;
      lineh[*nline] = bfaho[3 * (f - 1) + kLnoho[j - 1] - 1];
      ++*nline;
    }
  }
}

void remsrfedgep2(
    int64_t* izor, const int* nopt, int* iopt, double* dopt, const int* ndimn, const int* nnode,
    const int* nnodh, const int* nconi, const int* nconr, const int* mpoin, const int* melem,
    const int* mface, const int* mboun, int* npoin, const int* nelem, int* nface, int* nboun,
    double* coord, const int* intmat, const int* esuel, int* bface, int* bfaho, int* lfasu,
    int* fsufa, int* bconi, double* bconr, int* fbase, int* lpoib, const int* /*base*/, int* lpoin,
    int* pmark, int* tmark, int* fmark, int* mark, double* met, const double* /*velem*/,
    const double* /*qelem*/, const double* /*helem*/, double* aface, double* qface,
    const int* /*nsurf*/, const int* fxsurf, const int* /*blref*/, const int* nline,
    const int* taglin, const int* ndomn, const int* tagvol, int* icrit, const double* /*dosiz*/,
    const double* /*upsiz*/, const double* htar2, const double* qtol, const double* qfmax,
    const double* /*gqmax*/, const double* /*solqua*/, const double* /*sqmax*/,
    const int* /*nelon*/, int* /*edlon*/, const double* /*velon*/, const int* nesho,
    const int* edsho, const double* /*vesho*/, const int* /*iblmet*/, int* colpoi,
    const int* coltet, const int* /*iback*/, const int* npoib, const int* nboub, const int* nfacb,
    const int* nedgb, const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb,
    const double* rfacb, const int* inpoeb, const int* ledgb, const int* lpobb, const int* bboni,
    const double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb, const int* fbasb,
    const int* nnoeh, const int* inpohb, const int* bhacb, int* nrem, int* nop, int* nrej,
    const int* merror, int* mrger, int* nffro, int* lffro, int* nfwrk, int* lfwrk, const int* npobk,
    const int* nbobk, const int* nelbk, const int* nfabk, const double* coobk, const int* lpbbk,
    const int* bcibk, const double* bcrbk, const double* metbk, int* gerbk, const int* intbk,
    const int* esubk, const int* bfabk, const int* fsubk, const int* lfabk, const double* rfabk,
    int* marbk, int* tmrbk, int* fmrbk, int* memspa, const int* iprt, int* imem) {
  // The passes only read the elements, their count and their colours.
  int* elems = const_cast<int*>(intmat);
  int* links = const_cast<int*>(esuel);
  int* ntets = const_cast<int*>(nelem);
  int* colours = const_cast<int*>(coltet);
  static const int none = 0;
  dravik::detail::collapse_short_edges(dravik::detail::EdgePass{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, ntets, nface, nboun, coord, elems, links),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .stamps = dravik::detail::argument_stamps(nullptr, lpoin, pmark, tmark, fmark, mark),
      .metric = {.met = met},
      .meas = dravik::detail::argument_measures(nullptr, nullptr, aface, qface, colpoi, colours),
      .lines =
          {.nline = nline, .fxsurf = fxsurf, .taglin = taglin, .ndomn = ndomn, .tagvol = tagvol},
      // The edge passes never switch projection on.
      .back = dravik::detail::background_surface(
          nullptr, npoib, nboub, nfacb, nedgb, &none, coorb, nullptr, bfacb, lfasb, fsufb, rfacb,
          inpoeb, ledgb, nullptr, nullptr, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb,
          nullptr, nnoeh, inpohb, bhacb),
      .bkm = dravik::detail::background_mesh(npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk, bcrbk,
                                             metbk, gerbk, intbk, esubk, bfabk, fsubk, lfabk, rfabk,
                                             marbk, tmrbk, fmrbk, nullptr),
      .nnodh = *nnodh,
      .bfaho = bfaho,
      .fbase = fbase,
      .icrit = icrit,
      .htar2 = htar2,
      .qtol = qtol,
      .qfmax = qfmax,
      .ncand = *nesho,
      .cand = edsho,
      .refused = nullptr,
      .ndone = nrem,
      .nop = nop,
      .nrej = nrej,
      .merror = *merror,
      .failures = mrger,
      .nffro = nffro,
      .lffro = lffro,
      .nfwrk = nfwrk,
      .lfwrk = lfwrk,
      .memspa = memspa,
      .iprt = *iprt,
      .imem = imem});
}

}  // extern "C"
