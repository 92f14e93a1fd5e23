#include <algorithm>
#include <string>

#include "core/foundation/dump_names.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/io/high_order_writers.h"
#include "core/kernel/base/highorder/p2_measures.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/curved/curved_operators/curved_operators.h"
#include "core/kernel/curved/curved_operators/edge_pass.h"
#include "core/kernel/curved/curved_operators/operator_lists.h"
#include "core/kernel/curved/curved_surface/curved_surface.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/surface/operators/face_swaps.h"

namespace dravik::detail {
namespace {

using ffmt::List;

constexpr double kRefused = 1e30;

// The faces a swap reads: vertices, nodes, links and references.
struct SwapFaces {
  int ndimn, nnode, npoin, nface;
  const double* coord;
  const double* met;
  const int *bface, *bfaho, *fsufa, *lfasu;
  int v(int j, int f) const { return bface[static_cast<std::ptrdiff_t>(nnode) * (f - 1) + j - 1]; }
  int link(int j, int f) const {
    return fsufa[static_cast<std::ptrdiff_t>(nnode) * (f - 1) + j - 1];
  }
  int node(int j, int f) const { return bfaho[3 * static_cast<std::ptrdiff_t>(f - 1) + j - 1]; }
  // The node of the edge {a, b} of face f.
  int edge_node(int f, int a, int b) const {
    for (int i = 0; i < 3; ++i) {
      const int p = v(kLnoed[i][0], f), q = v(kLnoed[i][1], f);
      if ((p == a && q == b) || (p == b && q == a)) return node(kLnoho[i], f);
    }
    return 0;
  }
};

// The swaps of face h (Part of the sweep's candidates); 0, 1 out of range, 2 deleted.
int try_swaps(const SwapFaces& s, const double* qface, int h, int iprt, int* tsted, double* q0max,
              double* q1max, double* g0app, double* g1app, double* dotfo, double* dotfn,
              int* ipins) {
  if (h < 1 || h > s.nface) {
    if (iprt >= 1) (List() << " ## p2_try2dswp error iface out of bounds " << h).write();
    return 1;
  }
  if (s.v(1, h) <= 0) {
    if (iprt >= 1) (List() << " ## p2_try2dswp error iface invalid ").write();
    return 2;
  }
  for (int e = 0; e < 3; ++e) g0app[e] = g1app[e] = dotfo[e] = dotfn[e] = 1;
  for (int e = 1; e <= 3; ++e) {
    const int a = s.link(e, h);
    tsted[e - 1] = 0;
    if (a <= 0 || s.lfasu[a - 1] != s.lfasu[h - 1]) continue;
    int j = 0;
    for (int k = 1; k <= 3; ++k)
      if (s.link(k, a) == h) j = k;
    if (j == 0) {
      (List() << "## FSUFA WRONG CAUGHT BY p2_try2dswp").write();
      raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    const int p = s.v(kLnoed[e - 1][0], h), q = s.v(kLnoed[e - 1][1], h);
    const int f = s.v(e, h), n = s.v(j, a);
    tsted[e - 1] = 1;
    q0max[e - 1] = std::max(qface[h - 1], qface[a - 1]);
    // (F, N, Q) and (F, P, N), measured on a copy of their nodes: the swap makes the new
    // diagonal straight, its node at the middle of the chord, so that node is measured there.
    // The old edge's node would stand for a diagonal through the old edge's middle: by a sliver's
    // short side it folds the diagonal back on itself, and the swap that mends the sliver is
    // never tried.
    // Local numbers: F N P Q 1-4, the nodes of NQ QF FP PN 5-8, the new diagonal's 9.
    const int given[8] = {f,
                          n,
                          p,
                          q,
                          s.edge_node(a, n, q),
                          s.edge_node(h, q, f),
                          s.edge_node(h, f, p),
                          s.edge_node(a, p, n)};
    if (std::find(given, given + 8, 0) != given + 8) {
      q1max[e - 1] = kRefused;
      tsted[e - 1] = 0;
      continue;
    }
    const int faces[6] = {1, 2, 4, 1, 3, 2};
    const int nodes[6] = {9, 5, 6, 7, 8, 9};
    double crd[9 * 3], met[9 * 6];
    const int nd = std::min(s.ndimn, 3);
    for (int k = 0; k < 8; ++k) {
      std::copy_n(s.coord + static_cast<std::ptrdiff_t>(s.ndimn) * (given[k] - 1), nd,
                  crd + nd * k);
      std::copy_n(s.met + 6 * static_cast<std::ptrdiff_t>(given[k] - 1), 6, met + 6 * k);
    }
    for (int c = 0; c < nd; ++c) crd[nd * 8 + c] = 0.5 * (crd[c] + crd[nd + c]);
    const int ends[2] = {f, n}, two = 2, three = 3, one = 1, zero = 0, local = 9;
    const double half[2] = {0.5, 0.5};
    interpmet(&s.npoin, &two, ends, s.met, half, met + 6 * 8);
    double q1 = 0;
    bool valid = true;
    for (int k = 1; k <= 2; ++k) {
      const double qk = p2_triqualaniso(&nd, &three, &three, &local, &two, faces, nodes, crd, met,
                                        &k, &one, &zero, &zero, &zero, &two);
      valid = valid && qk > 0;
      q1 = std::max(q1, qk);
    }
    if (!valid) {
      tsted[e - 1] = 0;
      q1 = kRefused;
    }
    q1max[e - 1] = q1;
    ipins[2 * (e - 1)] = f;
    ipins[2 * (e - 1) + 1] = n;
    if (iprt > 2) {
      const int dim = 2, deg = 2, none = 0, pair = 2;
      const int now[8] = {s.v(1, h), s.v(2, h), s.v(3, h), 0, s.v(1, a), s.v(2, a), s.v(3, a), 0};
      const int now_nodes[6] = {s.node(1, h), s.node(2, h), s.node(3, h),
                                s.node(1, a), s.node(2, a), s.node(3, a)};
      const int swapped[8] = {faces[0], faces[1], faces[2], 0, faces[3], faces[4], faces[5], 0};
      const int refs[2] = {s.lfasu[h - 1], s.lfasu[a - 1]};
      if (const std::string dump = dravik::detail::dump_name("p2swap0.meshb"); !dump.empty())
        zmfwrtmshho(dump.c_str(), &dim, &deg, &s.npoin, &none, &pair, s.coord, &none, &none, &none,
                    now, now_nodes, refs, static_cast<int>(dump.size()));
      if (const std::string dump = dravik::detail::dump_name("p2swap1.meshb"); !dump.empty())
        zmfwrtmshho(dump.c_str(), &dim, &deg, &local, &none, &pair, crd, &none, &none, &none,
                    swapped, nodes, refs, static_cast<int>(dump.size()));
    }
  }
  if (iprt >= 1) {
    (List() << " tsted  " << tsted[0] << tsted[1] << tsted[2]).write();
    (List() << " geoapp " << g0app[0] << g0app[1] << g0app[2]).write();
    (List() << " new " << g1app[0] << g1app[1] << g1app[2]).write();
    (List() << " q0max  " << q0max[0] << q0max[1] << q0max[2]).write();
    (List() << " q1max  " << q1max[0] << q1max[1] << q1max[2]).write();
  }
  return 0;
}

// The swap of edge iedge of iface: the two faces re-made as the star of ipins.
int swap_one_edge(const CurvedSwaps& a, int f, int ipins, int e, int* nhash, int* mlist, int* head,
                  int* list, int mwork, int* iwork, int iprt) {
  const std::ptrdiff_t nn = a.mesh.nnode;
  if (f < 1 || f > a.mesh.nface || a.mesh.bface[nn * (f - 1)] <= 0 || e < 1 || e > 3) return 1;
  const int nb = a.mesh.fsufa[nn * (f - 1) + e - 1];
  if (nb < 1 || nb > a.mesh.nface) return 1;
  int fasup[2] = {f, nb}, nfsup = 2;
  // The germ: the last vertex of iface that is not the star's centre, on the swapped edge.
  int germ = 0;
  for (int j = 1; j <= 3; ++j)
    if (a.mesh.bface[nn * (f - 1) + j - 1] != ipins) germ = a.mesh.bface[nn * (f - 1) + j - 1];
  const int lgerh[3] = {1, germ, a.mesh.bfaho[3 * (f - 1) + kLnoho[e - 1] - 1]};
  int linep[2] = {0, 0}, lineh[1] = {0};
  const InsertRequest rq{.ipins = ipins,
                         .mfsup = 2,
                         .ngerh = 1,
                         .lgerh = lgerh,
                         .nline = 0,
                         .linep = linep,
                         .lineh = lineh,
                         .mwork = mwork,
                         .iwork = iwork,
                         .doopt = 0,
                         .iprt = iprt,
                         .q0max = 0,
                         .q0tol = 0,
                         .iqchk = 0,
                         .ngrow = 0};
  return replace_by_star(a.mesh, a.bk, *nhash, *mlist, head, list, nfsup, fasup, rq);
}

}  // namespace

void swap_curved_edges(const CurvedSwaps& a) {
  *a.icrit = 1;
  const double targeo = a.dopt[DRAVIK_DOPT_GEOMETRIC_APPROXIMATION - 1];
  const std::ptrdiff_t nn = a.mesh.nnode;
  OperatorWork& w = operator_work();
  const FaceLists lists{a.mesh.mface, a.mesh.nnode, a.mesh.bface, a.nffro,
                        a.lffro,      a.nfwrk,      a.lfwrk};
  // The first sweep over every face when the front list is not this sweep's; each later one
  // over what the previous sweep appended.
  bool by_list = a.ufro > 0;
  int lo = 1, hi = by_list ? *a.nffro : a.mesh.nface;
  for (int iter = 1; iter <= 101; ++iter) {
    const int start = *a.nffro;
    bool compacted = false;
    int nsw = 0;
    for (int i = lo; i <= hi; ++i) {
      const int h = by_list ? a.lffro[i - 1] : i;
      if (h <= 0) continue;
      if (h > a.mesh.nface) {
        (List() << " ########## INTERNAL ERROR: SWPSRFEDGE ! INVALID SURFACE ID " << h << " NFACE "
                << a.mesh.nface)
            .write();
        (List() << " PLEASE DEBUG ! " << *a.nffro).write();
        raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
      if (a.mesh.bface[nn * (h - 1)] <= 0 || a.fxsurf[a.mesh.lfasu[h - 1] - 1] == 1) continue;
      if (!in_adapted_volume(a.mesh.nnode, a.nelem, a.mesh.bface, a.mesh.fsufa, a.coltet, a.tagvol,
                             h))
        continue;
      int tsted[3], ipins[6], ierro = 0;
      double q0max[3], q1max[3], g0app[3], g1app[3], dotfo[3], dotfn[3];
      const SwapFaces s{a.mesh.ndimn, a.mesh.nnode, a.mesh.npoin, a.mesh.nface, a.mesh.coord,
                        a.mesh.met,   a.mesh.bface, a.mesh.bfaho, a.mesh.fsufa, a.mesh.lfasu};
      ierro = try_swaps(s, a.mesh.qface, h, a.iprt - 1, tsted, q0max, q1max, g0app, g1app, dotfo,
                        dotfn, ipins);
      if (ierro != 0) continue;
      int nswap = 0, swidx[3];
      srtfacswp(&targeo, tsted, q0max, q1max, g0app, g1app, dotfo, dotfn, ipins, &nswap, swidx);
      for (int c = 0; c < nswap; ++c) {
        const int iebst = swidx[c], centre = ipins[2 * (iebst - 1)], nfac0 = a.mesh.nface;
        int nhash = kOperatorHash, mlist = kOperatorList;
        ierro = swap_one_edge(a, h, centre, iebst, &nhash, &mlist, w.head, w.list, kOperatorWork,
                              w.iwork, a.iprt - 1);
        if (ierro != 0) {
          if (ierro >= 1 && ierro <= a.merror) ++a.swper[ierro - 1];
          ++*a.nrej;
          continue;
        }
        compacted = lists.append(nfac0, a.mesh.nface) || compacted;
        ++*a.nswa;
        ++nsw;
        break;
      }
    }
    if (nsw == 0) break;
    lo = compacted ? 1 : start + 1;
    by_list = true;
    hi = *a.nffro;
  }
  if (a.iopt[DRAVIK_IOPT_VERBOSITY - 1] >= 6) {
    (List() << "  swaps  done  " << *a.nswa).write();
    for (int k = 1; k <= a.merror; ++k)
      if (a.swper[k - 1] > 0) (List() << "    error " << k << ": " << a.swper[k - 1]).write();
  }
}

}  // namespace dravik::detail

using dravik::detail::SwapFaces;
using dravik::ffmt::List;

extern "C" {

void p2_try2dswp(int64_t* /*izor*/, const int* ndimn, const int* nnode, const int* /*nnodh*/,
                 const int* npoin, const int* nface, const double* coord, const double* met,
                 const int* bface, const int* bfaho, const int* fsufa, const int* lfasu,
                 const double* /*aface*/, const double* qface, const int* iface, int* tsted,
                 double* q0max, double* q1max, double* g0app, double* g1app, double* dotfo,
                 double* dotfn, int* ipins, const int* iprt, const int* doopt, int* ierro) {
  if (*doopt > 0) {
    (List() << " ## doopt option not supported yet in p2_try2dswp" << *doopt).write();
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
  const SwapFaces s{*ndimn, *nnode, *npoin, *nface, coord, met, bface, bfaho, fsufa, lfasu};
  *ierro = dravik::detail::try_swaps(s, qface, *iface, *iprt, tsted, q0max, q1max, g0app, g1app,
                                     dotfo, dotfn, ipins);
}

void p2_do2dswp(int64_t* izor, const int* ndimn, const int* nnode, const int* nnodh,
                const int* nconi, const int* mpoin, int* npoin, const int* nboun, const int* lpoib,
                const int* bconi, int* fbase, const int* mface, int* nface, int* bface, int* bfaho,
                int* fsufa, int* lfasu, double* aface, double* qface, double* coord, double* met,
                int* mark, int* fmark, int* pmark, const int* npobk, const int* nfabk,
                const int* bfabk, const int* lfabk, const int* fsubk, int* marbk, int* fmrbk,
                const double* coobk, const double* metbk, const int* iface, const int* ipins,
                const int* iedge, int* nhash, int* mlist, int* head, int* list, const int* mwork,
                int* iwork, const int* iprt, int* ierro) {
  const dravik::detail::CurvedSwaps a{
      .mesh = dravik::detail::argument_curved_mesh(
          izor, ndimn, nnode, nnodh, nconi, mpoin, npoin, nboun, lpoib, bconi, fbase, mface, nface,
          bface, bfaho, fsufa, lfasu, aface, qface, coord, met, mark, fmark, pmark),
      .bk = dravik::detail::background_faces(npobk, nfabk, bfabk, lfabk, fsubk, marbk, fmrbk, coobk,
                                             metbk)};
  *ierro = dravik::detail::swap_one_edge(a, *iface, *ipins, *iedge, nhash, mlist, head, list,
                                         *mwork, iwork, *iprt);
}

void swpsrfedgep2(
    int64_t* izor, const int* /*nopt*/, const int* iopt, const double* dopt, const int* ndimn,
    const int* nnode, const int* nnodh, const int* nconi, const int* /*nconr*/, const int* mpoin,
    const int* /*melem*/, const int* mface, const int* /*mboun*/, int* npoin, const int* nelem,
    int* nface, const int* nboun, double* coord, const int* /*intmat*/, const int* /*esuel*/,
    int* bface, int* bfaho, int* lfasu, int* fsufa, const int* bconi, const double* /*bconr*/,
    int* fbase, const int* lpoib, const int* /*base*/, const int* /*lpoin*/, int* pmark,
    int* /*tmark*/, int* fmark, int* mark, double* met, const double* /*velem*/,
    const double* /*qelem*/, const double* /*helem*/, double* aface, double* qface,
    const int* /*nsurf*/, const int* fxsurf, const int* /*blref*/, const int* /*ndomn*/,
    const int* tagvol, int* icrit, const double* /*dosiz*/, const double* /*upsiz*/,
    const double* /*htar2*/, const double* /*qtol*/, const double* /*gqmax*/,
    const double* /*solqua*/, const double* /*sqmax*/, const int* /*iblmet*/, const int* /*colpoi*/,
    const int* coltet, const int* /*iback*/, const int* /*npoib*/, const int* /*nboub*/,
    const int* /*nfacb*/, const double* /*coorb*/, const int* /*bfacb*/, const int* /*lfasb*/,
    const int* /*fsufb*/, const double* /*rfacb*/, const int* /*lpobb*/, const int* /*bboni*/,
    const double* /*bbonr*/, int* /*markb*/, int* /*pmarb*/, int* /*fmarb*/, const int* /*fbasb*/,
    const int* npobk, const int* nfabk, const int* bfabk, const int* lfabk, const int* fsubk,
    int* marbk, int* fmrbk, const double* coobk, const double* metbk, int* /*gerbk*/, int* nswa,
    int* /*nop*/, int* nrej, const int* merror, int* swper, const int* ufro, int* nffro, int* lffro,
    int* nfwrk, int* lfwrk, int* /*memspa*/, int* /*imem*/, const int* iprt) {
  dravik::detail::swap_curved_edges(dravik::detail::CurvedSwaps{
      .mesh = dravik::detail::argument_curved_mesh(
          izor, ndimn, nnode, nnodh, nconi, mpoin, npoin, nboun, lpoib, bconi, fbase, mface, nface,
          bface, bfaho, fsufa, lfasu, aface, qface, coord, met, mark, fmark, pmark),
      .bk = dravik::detail::background_faces(npobk, nfabk, bfabk, lfabk, fsubk, marbk, fmrbk, coobk,
                                             metbk),
      .iopt = iopt,
      .dopt = dopt,
      .nelem = *nelem,
      .fxsurf = fxsurf,
      .tagvol = tagvol,
      .icrit = icrit,
      .coltet = coltet,
      .nswa = nswa,
      .nrej = nrej,
      .merror = *merror,
      .swper = swper,
      .ufro = *ufro,
      .nffro = nffro,
      .lffro = lffro,
      .nfwrk = nfwrk,
      .lfwrk = lfwrk,
      .iprt = *iprt});
}

}  // extern "C"
