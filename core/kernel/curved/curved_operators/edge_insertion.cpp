#include "core/kernel/surface/operators/edge_insertion.h"

#include <algorithm>
#include <vector>

#include "core/dumps/patch_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/curved/curved_operators/curved_operators.h"
#include "core/kernel/curved/curved_operators/edge_pass.h"
#include "core/kernel/curved/curved_operators/operator_lists.h"
#include "core/kernel/metric/sources/sources.h"
#include "core/kernel/services/normals/side_normals.h"
#include "core/kernel/services/ridge/edge_queries.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/surface/operators/boundary_filters.h"
#include "core/kernel/surface/operators/edge_point.h"
#include "core/kernel/surface/operators/point_projection.h"
#include "core/kernel/surface/operators/surface_cavity.h"
#include "core/mesh/hash_ridges.h"

namespace dravik::detail {
namespace {

using ffmt::List;

constexpr int kShell = 50000;

// The shell of an edge: its faces and tetrahedra, with the copy handed to the cavity operator.
struct Shell {
  std::vector<int> fasup = std::vector<int>(kShell), ifsup = std::vector<int>(kShell),
                   elsup = std::vector<int>(kShell), ilsup = std::vector<int>(kShell);
  int nfsup = 0, nesup = 0;
};

// The unit normal of end point p on the side of face ifa: the stored one of a surface point.
bool end_normal(const EdgePass& a, int p, int ifa, double* n) {
  const int ib = a.record(p);
  if (ib >= 1 && a.kind(p) >= 2) {
    std::copy_n(a.bnd.bconr + static_cast<std::ptrdiff_t>(a.mesh.nconr) * (ib - 1) + 2, 3, n);
    return true;
  }
  const int nnmet = 6;
  int ierro = 0;
  srfsidepoinormal(a.opt.izor, &a.mesh.ndimn, &a.mesh.nnode, &a.mesh.nconi, &a.mesh.nconr, &nnmet,
                   a.mesh.npoin, a.mesh.nface, a.mesh.nboun, a.mesh.coord, a.bnd.bface, a.bnd.lfasu,
                   a.bnd.fsufa, a.bnd.bconi, a.bnd.bconr, a.bnd.lpoib, a.stamps.pmark,
                   a.stamps.fmark, a.stamps.mark, &p, &ifa, n, &ierro);
  return ierro == 0;
}

// A shell without tetrahedra in a mesh that holds some: reported, the candidate goes on; its
// faces are written only under the kernel debug flag.
void invalid_volume_cavity(const EdgePass& a, int ipins, int iconi, const int* is, int nfsup0,
                           const Shell& sh, int npoin, int nboun) {
  (List() << "  ** internal : invalid volume cavity ... " << sh.nfsup << sh.nesup << *a.mesh.nelem)
      .write();
  (List() << " ipins  " << ipins << " iconi " << iconi).write();
  (List() << "from edge " << is[0] << is[1]).write();
  (List() << " nfsup0 " << nfsup0).write();
  for (int k = 0; k < sh.nfsup; ++k) (List() << " fasup " << sh.fasup[k]).write();
  if (dbugf < 1) return;
  const int stamp = ++*a.stamps.mark, all = 0;
  for (int k = 0; k < sh.nfsup; ++k)
    if (sh.fasup[k] >= 1) a.stamps.fmark[sh.fasup[k] - 1] = stamp;
  zmfwrtisurfcav("surf-cav0.meshb", &a.mesh.ndimn, &npoin, &ipins, &nboun, a.mesh.nface,
                 a.bnd.bconi, a.bnd.bconr, a.bnd.lpoib, a.mesh.coord, a.bnd.bface, a.bnd.lfasu,
                 a.stamps.mark, a.stamps.fmark, &all, 15);
}

}  // namespace

void split_long_edges(const EdgePass& a) {
  int istat[200] = {};
  int oncad = 0;
  kr_getsrfoncad(&a.opt.nopt, a.opt.iopt, a.opt.dopt, &oncad);
  const double targeo = a.opt.dopt[DRAVIK_DOPT_GEOMETRIC_APPROXIMATION - 1];
  const int iucad = a.opt.iopt[DRAVIK_IOPT_USER_CAD - 1], ngrow = 50, iprt2 = a.iprt - 1;
  *a.icrit = 1;
  if (a.iprt >= 1) (List() << " nelon " << a.ncand).write();
  int insgrad = 0;
  kr_getsrfinsgrad(&a.opt.nopt, a.opt.iopt, a.opt.dopt, &insgrad);
  const BackVolume bk = a.back_volume();
  const BackSurface lines_geometry = a.back_surface();
  BackSurface geometry = lines_geometry;
  geometry.np2ed = *a.back.np2ed;
  geometry.hp2ed = a.back.hp2ed;
  geometry.lp2ed = a.back.lp2ed;
  Shell sh;
  int inserted = 0;
  for (int o = 1; o <= a.ncand; ++o) {
    if (a.iprt >= 1) (List() << " iedg, nelon " << o << a.ncand).write();
    const int ifa = a.cand[2 * (o - 1)];
    if (ifa < 1 || a.v(1, ifa) <= 0) continue;
    const int iedg = a.cand[2 * (o - 1) + 1];
    const int ifa2 = a.link(iedg, ifa);
    int is[2] = {a.v(kLnoed[iedg - 1][0], ifa), a.v(kLnoed[iedg - 1][1], ifa)};
    int ipoho = a.node(kLnoho[iedg - 1], ifa);
    const int npoi1 = *a.mesh.npoin + 1, nbou1 = *a.mesh.nboun + 1;
    if (npoi1 > a.mesh.mpoin || nbou1 > a.mesh.mboun) {
      if (a.memspa[0] >= 1 && a.memspa[2] >= 1) break;
      (List() << "  ## ERROR: KR_ADAPSURF: INSSRFEDGE: ").write();
      (List() << "  CANNOT INSERT NEW POINT " << *a.mesh.npoin).write();
      *a.imem = 1;
      break;
    }
    int ierro = 0;
    const int t = isridgedbg(a.opt.izor, &a.mesh.nconi, a.mesh.npoin, a.mesh.nboun, a.bnd.lpoib,
                             a.bnd.bconi, &is[0], &is[1], &ierro);
    if (ierro != 0)
      (List() << "  ## ERROR: INSSRFEDGE: ISRDIGEDBG FAILS " << is[0] << is[1]).write();
    int nlinp = 0, linep[2] = {is[0], is[1]}, lineh[1] = {ipoho}, iconi = 2, iline = -1;
    int isur0 = a.bnd.lfasu[ifa - 1], isur1 = isur0;
    if (t != 0) {
      nlinp = 1;
      if (a.opt.iopt[DRAVIK_IOPT_ADAPT_LINE - 1] <= 0) continue;
      int reject = 0;
      kr_rejectline(a.opt.izor, a.lines.nline, a.lines.taglin, &is[0], &is[1], &reject, &ierro);
      if (reject == 1) continue;
      iconi = 1;
      if (ifa2 >= 1) isur1 = a.bnd.lfasu[ifa2 - 1];
      int lo = std::min(is[0], is[1]), hi = std::max(is[0], is[1]), fnd = 0, ref = -1;
      glofndrefefr(a.opt.izor, &lo, &hi, &fnd, &ref);
      if (fnd) iline = ref;
    }
    double norm1[3], norm2[3], norpo1[3];
    if (!end_normal(a, is[0], ifa, norm1) || !end_normal(a, is[1], ifa, norm2)) continue;
    ierro = edge_split_point(insgrad, a.mesh.nconi, a.mesh.mpoin, a.mesh.mboun, a.mesh.coord,
                             a.bnd.lpoib, a.bnd.bconi, a.metric.met,
                             {.ipoi1 = is[0],
                              .ipoi2 = is[1],
                              .isur0 = isur0,
                              .isur1 = isur1,
                              .norm1 = norm1,
                              .norm2 = norm2,
                              .ipnew = npoi1,
                              .ibnew = nbou1},
                             norpo1, bk);
    if (ierro != 0) {
      if (a.iprt >= 1) (List() << "  *** edge new psurf failed ! " << is[0] << is[1]).write();
      continue;
    }
    ierro = project_new_point(a.opt.izor, iucad, a.mesh.nconi, a.mesh.nconr, a.mesh.coord,
                              a.bnd.lpoib, a.bnd.bconi, a.bnd.bconr, geometry, is[0], is[1], iconi,
                              isur0, isur1, iline, norpo1, npoi1, nbou1);
    if (ierro != 0) {
      if (a.iprt >= 1) {
        (List() << "  Cannot project npoi1 " << npoi1).write();
        (List() << " ierro " << ierro << iconi).write();
        (List() << " geoap1 " << 1.0).write();
      }
      continue;
    }
    if (a.iprt >= 2) {
      const int two = 2, faces[2] = {ifa, ifa2};
      zmfwrtisurfcav2("surf-cav-P3.meshb", &a.mesh.ndimn, &npoi1, &npoi1, &nbou1, a.mesh.nface,
                      a.bnd.bconi, a.bnd.bconr, a.bnd.lpoib, a.mesh.coord, a.bnd.bface, a.bnd.lfasu,
                      a.stamps.mark, a.stamps.fmark, a.stamps.pmark, &two, faces, 17);
    }
    // The filters measure the new point before it is counted.
    const int ipins = npoi1;
    int insert = 1;
    if (iconi == 2) {
      const int two = 2, faces[2] = {ifa, ifa2};
      testonedbdrylst(a.opt.izor, &a.mesh.ndimn, &a.mesh.nnode, &npoi1, a.mesh.nface, a.mesh.coord,
                      a.metric.met, a.bnd.bface, a.bnd.fsufa, &ipins, &two, faces, &insert);
      if (insert == 0) {
        a.refused[2 * (o - 1)] = 0;
        continue;
      }
    }
    if (a.record(ipins) < 1) {
      (List() << " ** ipins, ibins " << ipins << a.record(ipins)).write();
      continue;
    }
    const int mshell = kShell, ielge = a.owner(ifa), idiag = 0;
    int iopen = 0;
    shell3mc(&a.mesh.nnode, a.mesh.nface, a.mesh.nelem, a.bnd.bface, a.bnd.fsufa, a.mesh.intmat,
             a.mesh.esuel, a.stamps.fmark, a.stamps.tmark, a.stamps.mark, &is[0], &is[1], &ifa,
             &ielge, &mshell, &sh.nesup, sh.elsup.data(), sh.ilsup.data(), &mshell, &sh.nfsup,
             sh.fasup.data(), &ierro, &idiag, &iopen);
    if (ierro != 0) {
      (List() << "  ## ERROR: INSSRFEDGE: SHELLMC(3) FAILS ").write();
      (List() << "  POINT " << ipins << "FACE " << ifa).write();
      continue;
    }
    if (sh.nfsup < 1) {
      (List() << "  ## ERROR: INSSRFEDGE: EDGE " << is[0] << is[1]).write();
      (List() << "  IS A VOLUME EDGE ").write();
      continue;
    }
    bool fixed = false;
    for (int i = 0; i < sh.nfsup; ++i)
      fixed = fixed || a.lines.fxsurf[a.bnd.lfasu[sh.fasup[i] - 1] - 1] != 0;
    if (fixed) continue;
    const int nfsup0 = sh.nfsup;
    int npoin_now = npoi1, nboun_now = std::max(*a.mesh.nboun, nbou1);
    if (a.kind(ipins) == 1) {
      const WorkSurface s{a.mesh.ndimn, a.mesh.nnode, npoin_now,   a.mesh.coord,
                          a.bnd.bface,  a.bnd.fsufa,  a.bnd.lfasu, nullptr};
      ierro = line_cavity(a.opt.izor, oncad, targeo, s, a.records(), lines_geometry, nboun_now,
                          a.stamps.mark, a.stamps.fmark, ipins, nlinp, linep, kShell, &sh.nfsup,
                          sh.fasup.data(), iprt2 == 1);
      if (ierro != 0) {
        if (a.iprt >= 1) (List() << " linecav fails " << is[0] << is[1]).write();
        ++*a.nrej;
        continue;
      }
    } else if (a.kind(ipins) == 2) {
      testonedbdrylst(a.opt.izor, &a.mesh.ndimn, &a.mesh.nnode, &npoin_now, a.mesh.nface,
                      a.mesh.coord, a.metric.met, a.bnd.bface, a.bnd.fsufa, &ipins, &sh.nfsup,
                      sh.fasup.data(), &insert);
      if (insert != 0)
        filterlen(a.opt.izor, &a.mesh.ndimn, &a.mesh.nnode, &a.mesh.nconi, &npoin_now, &nboun_now,
                  a.mesh.nface, a.mesh.coord, a.metric.met, a.bnd.lpoib, a.bnd.bconi, a.bnd.bface,
                  a.bnd.fsufa, a.stamps.mark, a.stamps.pmark, a.stamps.fmark, &ipins, &sh.nfsup,
                  sh.fasup.data(), &insert);
      if (insert == 0) {
        a.refused[2 * (o - 1)] = 0;
        continue;
      }
    }
    if (*a.mesh.nelem >= 1 && sh.nesup == 0)
      invalid_volume_cavity(a, ipins, iconi, is, nfsup0, sh, npoin_now, nboun_now);
    const int nfac0 = *a.mesh.nface;
    std::copy(sh.fasup.begin(), sh.fasup.begin() + sh.nfsup, sh.ifsup.begin());
    int hashed_type = t;
    if (!(hashed_type == 2 || ifa2 < 1)) nlinp = 0;
    const int npoi0 = *a.mesh.npoin, nbou0 = *a.mesh.nboun;
    *a.mesh.npoin = npoi1;
    *a.mesh.nboun = nboun_now;
    ierro = curved_star(a, ipins, sh.nfsup, sh.ifsup.data(), nlinp, linep, lineh, ngrow);
    if (ierro != 0) {
      if (ierro >= 1 && ierro <= 200) ++istat[ierro - 1];
      // The new point is dropped: its slot serves the next candidate.
      *a.mesh.npoin = npoi0;
      *a.mesh.nboun = nbou0;
      if (out_of_room(a, ierro, sh.nfsup)) {
        *a.imem = 1;
        break;
      }
      if (ierro >= 1 && ierro <= a.merror) ++a.failures[ierro - 1];
      ++*a.nrej;
      continue;
    }
    a.stamps.pmark[ipins - 1] = 0;
    if (a.meas.colpoi) a.meas.colpoi[ipins - 1] = 0;
    a.stamps.lpoin[ipins - 1] = ipins;
    ++*a.ndone;
    ++*a.nop;
    if (++inserted == 10000) {
      (List() << "10000"
              << "  inserted .... compression " << 0)
          .write();
      inserted = 0;
    }
    dravik_srcsrfmet(a.opt.izor, &isur0, a.mesh.coord + 3 * static_cast<std::ptrdiff_t>(ipins - 1),
                     a.metric.met + 6 * static_cast<std::ptrdiff_t>(ipins - 1));
    if (after_change(a, nfac0, ipins, 0, 0, sh.nfsup,
                     "  ** internal: inssrfedge: inserting ipins succedded ", "surf-inssrf"))
      break;
  }
  report_failures(a, " inssrfedgep2 errors insertion errors: ", istat);
}

}  // namespace dravik::detail

extern "C" {

void inssrfedgep2(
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
    const double* /*gqmax*/, const double* /*solqua*/, const double* /*sqmax*/, const int* nelon,
    int* edlon, const double* /*velon*/, const int* /*nesho*/, const int* /*edsho*/,
    const double* /*vesho*/, const int* /*iblmet*/, int* colpoi, const int* coltet,
    const int* /*iback*/, const int* npoib, const int* nboub, const int* nfacb, const int* nedgb,
    const int* np2ed, const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb,
    const double* rfacb, const int* inpoeb, const int* ledgb, const int* hp2ed, const int* lp2ed,
    const int* lpobb, const int* bboni, const double* bbonr, int* markb, int* pmarb, int* fmarb,
    int* emarb, const int* fbasb, const int* nnoeh, const int* inpohb, const int* bhacb, int* nins,
    int* nop, int* nrej, const int* merror, int* inser, int* nffro, int* lffro, int* nfwrk,
    int* lfwrk, const int* npobk, const int* nbobk, const int* nelbk, const int* nfabk,
    const double* coobk, const int* lpbbk, const int* bcibk, const double* bcrbk,
    const double* metbk, int* gerbk, const int* intbk, const int* esubk, const int* bfabk,
    const int* fsubk, const int* lfabk, const double* rfabk, int* marbk, int* tmrbk, int* fmrbk,
    int* memspa, const int* iprt, int* imem) {
  // The passes only read the elements, their count and their colours.
  int* elems = const_cast<int*>(intmat);
  int* links = const_cast<int*>(esuel);
  int* ntets = const_cast<int*>(nelem);
  int* colours = const_cast<int*>(coltet);
  dravik::detail::split_long_edges(dravik::detail::EdgePass{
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
          nullptr, npoib, nboub, nfacb, nedgb, np2ed, coorb, nullptr, bfacb, lfasb, fsufb, rfacb,
          inpoeb, ledgb, hp2ed, lp2ed, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb,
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
      .ncand = *nelon,
      .cand = edlon,
      .refused = edlon,
      .ndone = nins,
      .nop = nop,
      .nrej = nrej,
      .merror = *merror,
      .failures = inser,
      .nffro = nffro,
      .lffro = lffro,
      .nfwrk = nfwrk,
      .lfwrk = lfwrk,
      .memspa = memspa,
      .iprt = *iprt,
      .imem = imem});
}

}  // extern "C"
