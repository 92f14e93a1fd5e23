#include <algorithm>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/layers/layer_adaptation/layer_adaptation.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "utils/tuple_hash.h"

namespace {

using dravik::detail::say;
using dravik::kernel::lnoed;
using dravik::kernel::lnofa;

constexpr int kLevelShellCap = 32000;
constexpr int kLevelFrontCap = 1024;

struct SwapWork {
  int elsup[kLevelShellCap], ilsup[kLevelShellCap], list[kLevelFrontCap], gefac[2], fasup[1],
      line[2];
  int iiopt[500];
  double diopt[500];
};
struct SwapLists : dravik::WorkUse<SwapWork> {
  static constexpr char name[] = "KR_SWAPBLLAY LISTS";
};

bool free_tet_colour(const int* tagvol, int colour) {
  return colour >= 1 && tagvol[colour - 1] == 1;
}

}  // namespace

namespace dravik::detail {

void swap_layer_levels(int64_t* izor, const VolumeMesh& m, const Boundary& b,
                       const LinesSurfaces& ls, const LayerSurfaces& lay, const Metric& metric,
                       const Measures& ms, const Stamps& st, int* fbabo, const LayerGrowth& g) {
  auto im = dravik::table<4>(m.intmat);
  auto es = dravik::table<4>(m.esuel);
  auto bf = dravik::table<4>(lay.bfabo);
  const int cl = g.reflay[*g.ilayer - 1];
  // Levels count from 1 on the wall, so layer ilayer puts its points on level ilayer + 1;
  // the colour reflay(ilayer) also counts the volume domains.
  const int level = *g.ilayer + 1;
  int64_t hshbo = 0;
  dravik::run_entry(
      [&] {
        int size = std::max(*lay.nfabo, 1), nobj = 4 * std::max(*lay.nfabo, 1), err = 0;
        utif_newhybridhashtable(&hshbo, &size, &nobj, &err);
        if (err != 0 || hshbo == 0) dravik::raise_exit(DRAVIK_EXIT_MEMORY);
        for (int f = 1; f <= *lay.nfabo; ++f) {
          int obj[4] = {bf(1, f), bf(2, f), bf(3, f), f};
          utif_isort3(&obj[0], &obj[1], &obj[2]);
          int typ = 1, n = 4, nkey = 3;
          utif_addhybridhashtab(&hshbo, &typ, &n, &nkey, obj, &err);
        }
        for (int p = 1; p <= *m.npoin; ++p)
          if (ms.colpoi[p - 1] == level && g.la.blprv[p - 1] > 0)
            g.la.blnxt[g.la.blprv[p - 1] - 1] = 0;
        for (int p = 1; p <= *m.npoin; ++p) {
          if (ms.colpoi[p - 1] != level || g.la.blprv[p - 1] <= 0) continue;
          int& up = g.la.blnxt[g.la.blprv[p - 1] - 1];
          up = up == 0 ? p : -1;
        }

        dravik::WorkLease<SwapLists> lease(1);
        SwapWork& w = lease[0];
        const int niopt = 500;
        int* iiopt = w.iiopt;
        double* diopt = w.diopt;
        const int one = 1, zero = 0, mesup = kLevelShellCap, nfabo0 = *lay.nfabo;
        const Options opt{.izor = izor, .nopt = niopt, .iopt = iiopt, .dopt = diopt};
        const ReadOnly<LinesSurfaces> lines = ls;
        for (int f = 1; f <= nfabo0; ++f) {
          if (bf(1, f) <= 0) continue;
          const int e = bf(4, f);
          if (e <= 0 || im(1, e) <= 0 || ms.coltet[e - 1] != cl) continue;
          for (const auto& ed : lnoed) {
            if (im(1, e) <= 0) break;
            const int p1 = im(ed[0], e), p2 = im(ed[1], e);
            if (p1 <= 0 || p2 <= 0) break;
            const int c1 = ms.colpoi[p1 - 1], c2 = ms.colpoi[p2 - 1];
            if (c1 == c2 || p1 == g.la.blprv[p2 - 1] || p1 == g.la.blnxt[p2 - 1]) continue;
            const bool trace = g.tracing();
            if (trace) (say("kr_swapbllay : this edge is a candidate : ") << p1 << p2).write();
            const int p3 = c1 > c2 ? g.la.blprv[p1 - 1] : g.la.blnxt[p1 - 1];
            const int p4 = c1 > c2 ? g.la.blnxt[p2 - 1] : g.la.blprv[p2 - 1];
            if (p3 <= 0 || p4 <= 0) continue;
            if (ms.colpoi[p3 - 1] != c2 || ms.colpoi[p4 - 1] != c1) {
              if (trace) say("## TOFIX: ERROR kr_swapbllay : inconsistent colpoi").write();
              continue;
            }
            if (trace) (say("Get shell elements of edge") << p1 << p2).write();
            int nesup = 0, ierr = 0, iopen = 0, optet[2] = {0, 0}, opfac[2] = {0, 0};
            shell3(&m.nnode, m.npoin, m.nelem, m.intmat, m.esuel, st.tmark, st.mark, &p1, &p2, &e,
                   &mesup, &nesup, w.elsup, w.ilsup, &ierr, &zero, &iopen, optet, opfac);
            if (ierr != 0) {
              say("#ERROR kr_swapbllay : shell3 failed.").write();
              (say("shell3 ierro") << ierr).write();
              continue;
            }
            double hemin = 1e15;
            bool deleted = false;
            for (int i = 0; i < nesup && !deleted; ++i) {
              const int t = w.elsup[i];
              if (im(1, t) <= 0) {
                say("#ERROR kr_swapbllay : invalid tet in shell.").write();
                (say("invalid tet : ") << im(1, t) << im(2, t) << im(3, t) << im(4, t)).write();
                deleted = true;
              } else if (ms.coltet[t - 1] != cl) {
                if (trace)
                  say("## TOFIX: ERROR kr_swapbllay : tet in (ip1,ip2) shell does not belong to "
                      "same BL layer")
                      .write();
              } else {
                hemin = std::min(hemin, ms.helem[t - 1]);
              }
            }
            if (deleted) continue;
            int ngefa = 0;
            if (iopen != 0 && optet[0] > 0 && es(opfac[0], optet[0]) < 0) {
              w.gefac[0] = w.gefac[1] = -es(opfac[0], optet[0]);
              ngefa = 2;
            }
            int nblte = 0, err3 = 0, err4 = 0, nfsup = 0;
            double h3 = 0, h4 = 0;
            kr_bltstcav(&m.ndimn, &m.nnode, m.npoin, m.nface, m.nelem, m.coord, b.lpoib, b.bface,
                        b.fsufa, b.lfasu, m.intmat, m.esuel, ms.coltet, st.mark, st.pmark, st.fmark,
                        st.tmark, ls.ndomn, ls.tagvol, &p3, &nfsup, w.fasup, &nesup, w.elsup,
                        &ngefa, w.gefac, &nblte, &h3, &err3);
            kr_bltstcav(&m.ndimn, &m.nnode, m.npoin, m.nface, m.nelem, m.coord, b.lpoib, b.bface,
                        b.fsufa, b.lfasu, m.intmat, m.esuel, ms.coltet, st.mark, st.pmark, st.fmark,
                        st.tmark, ls.ndomn, ls.tagvol, &p4, &nfsup, w.fasup, &nesup, w.elsup,
                        &ngefa, w.gefac, &nblte, &h4, &err4);
            if (trace) {
              (say("Initial hemin") << hemin).write();
              (say("Test ip3: ierro") << err3 << " h" << h3).write();
              (say("Test ip4: ierro") << err4 << " h" << h4).write();
            }
            if (err3 != 0 && err4 != 0) continue;
            int ipins = 0;
            double hbest = 0;
            if (err3 == 0 && (err4 != 0 || h3 >= h4)) {
              ipins = p3;
              hbest = h3;
            } else {
              ipins = p4;
              hbest = h4;
            }
            if (!(hbest > hemin)) {
              if (trace) {
                (say("hemin, hemin3, hemin4") << hemin << h3 << h4).write();
                say("DO NOT PERFORM THIS SWAP").write();
              }
              continue;
            }

            inssetopt(&niopt, iiopt, diopt);
            const int stamp = ++*st.mark;
            for (int i = 0; i < nesup; ++i) st.tmark[w.elsup[i] - 1] = stamp;
            int nlist = 0;
            bool full = false;
            for (int i = 0; i < nesup && !full; ++i) {
              const int t = w.elsup[i];
              for (int j = 1; j <= 4; ++j) {
                const int n = es(j, t);
                if (n <= 0 || st.tmark[n - 1] == stamp ||
                    !free_tet_colour(ls.tagvol, ms.coltet[n - 1]))
                  continue;
                if (trace) say(" ..... a bfabo face must be added to the list ").write();
                int key[4] = {im(lnofa[j - 1][0], t), im(lnofa[j - 1][1], t),
                              im(lnofa[j - 1][2], t), 0};
                utif_isort3(&key[0], &key[1], &key[2]);
                int typ = 0, nn = 4, nkey = 3, fnd = 0, found[4] = {0, 0, 0, 0}, herr = 0;
                utif_hybridhashtabfind(&hshbo, &typ, &nn, &nkey, key, &fnd, found, &herr);
                if (fnd == 0) {
                  if (trace) say(" hash table issue, cannot find the bfabo id ").write();
                  continue;
                }
                if (nlist == kLevelFrontCap) {
                  full = true;
                  break;
                }
                w.list[nlist++] = found[3];
              }
            }
            if (full) {
              (say("  ## WARNING: KR_SWAPBLLAY: MORE FRONT FACES THAN ") << kLevelFrontCap).write();
              continue;
            }
            const int iblnd = 0, iprt = 0, nline = 0;
            const double geoapp = -1.0;
            insseticol(&niopt, iiopt, diopt, &one);
            inssetngwstp(&niopt, iiopt, diopt, &zero);
            inssetgeoapp(&niopt, iiopt, diopt, &geoapp);
            blinssetivol(&niopt, iiopt, diopt, &one);
            int imem = 0;
            nfsup = 0;
            // One face of room: the cavity keeps no boundary face.
            const LayerCavityLists cav{.mesup = mesup,
                                       .nesup = &nesup,
                                       .elsup = w.elsup,
                                       .ilsup = w.ilsup,
                                       .mfsup = 1,
                                       .nfsup = &nfsup,
                                       .fasup = w.fasup};
            const int code =
                insert_in_layer_cavity(opt, m, b, lines, metric, ms, st, lay, g, fbabo, cav,
                                       {.iblnd = iblnd,
                                        .ilayer = *g.ilayer,
                                        .clayer = cl,
                                        .ipins = ipins,
                                        .nlist = nlist,
                                        .list = w.list,
                                        .nline = nline,
                                        .line = w.line,
                                        .iprt = iprt},
                                       &imem);
            if (trace) {
              (say("ipins ") << ipins << " nesup " << nesup).write();
              (say("insblcavity done. ierro") << code).write();
            }
          }
        }
        int err2 = 0;
        utif_freehybridhashtable(&hshbo, &err2);
      },
      [&] {
        int err2 = 0;
        if (hshbo != 0) utif_freehybridhashtable(&hshbo, &err2);
      });
}

}  // namespace dravik::detail

extern "C" {

void kr_swapbllay(
    int64_t* izor, int* /*nopt*/, int* iopt, double* /*dopt*/, int* ndimn, int* nnode, int* nconi,
    int* nconr, int* nnmet, int* mpoin, int* melem, int* mface, int* mboun, int* /*npoi0*/,
    int* /*nele0*/, int* /*nfac0*/, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
    int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* /*esufa*/, int* bconi,
    double* bconr, int* nsurf, int* /*bsurf*/, int* blref, int* /*irefnew*/, int* ndomn,
    int* tagvol, int* lpoib, int* base, int* fbase, int* lpoin, int* pmark, int* tmark, int* fmark,
    int* mark, double* met, double* velem, double* helem, double* qelem, double* aface,
    double* qface, int* mfabo, int* nfabo, int* bfabo, int* fsubo, int* lfabo, int* /*bfnor*/,
    int* /*nlayer*/, double* /*sizlay*/, int* reflay, int* ilayer, double* /*hmin*/, int* /*mldat*/,
    int* /*nlcob*/, int* /*mplay*/, int* /*mlnor*/, int* /*nplay*/, int* /*nlnor*/, int* /*bldat*/,
    int* /*bllnk*/, double* /*blnor*/, int* /*blcob*/, int* blnxt, int* blprv, double* /*blsiz*/,
    double* /*blfac*/, double* /*rface*/, int* colpoi, int* coltet, int* colfac, double* /*vpoin*/,
    double* /*vpoi1*/, int* /*medge*/, int* /*inpoed*/, int* /*ledge*/, int* ledg1, int* /*ledg2*/,
    int* /*ledg3*/, double* /*vedge*/, double* /*vedg1*/, int* /*iback*/, int* /*npoib*/,
    int* /*nboub*/, int* /*nfacb*/, int* /*nedgb*/, int* /*np2ed*/, double* /*coorb*/,
    int* /*bfacb*/, int* /*lfasb*/, int* /*fsufb*/, double* /*rfacb*/, int* /*inpoeb*/,
    int* /*ledgb*/, int* /*hp2ed*/, int* /*lp2ed*/, int* /*lpobb*/, int* /*bboni*/,
    double* /*bbonr*/, int* /*markb*/, int* /*pmarb*/, int* /*fmarb*/, int* /*emarb*/,
    int* /*fbasb*/, int* /*nnodh*/, int* /*nnoeh*/, int* /*inpohb*/, int* /*bhacb*/, int* /*npobk*/,
    int* /*nelbk*/, int* /*nfabk*/, double* /*coobk*/, double* /*metbk*/, int* /*gerbk*/,
    int* /*intbk*/, int* /*esubk*/, int* /*bfabk*/, int* /*fsubk*/, int* /*lfabk*/,
    double* /*rfabk*/, int* /*marbk*/, int* /*tmrbk*/, int* /*fmrbk*/) {
  using namespace dravik::detail;
  const VolumeMesh m{.ndimn = *ndimn,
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
  const Boundary b{.bface = bface,
                   .lfasu = lfasu,
                   .fsufa = fsufa,
                   .bconi = bconi,
                   .bconr = bconr,
                   .lpoib = lpoib};
  const LinesSurfaces ls{.nsurf = nsurf, .ndomn = ndomn, .tagvol = tagvol};
  const LayerSurfaces lay{.blref = blref, .nfabo = nfabo, .bfabo = bfabo, .fsubo = fsubo};
  const Metric metric{.nnmet = *nnmet, .met = met};
  const Measures ms{.velem = velem,
                    .qelem = qelem,
                    .helem = helem,
                    .aface = aface,
                    .qface = qface,
                    .colpoi = colpoi,
                    .coltet = coltet};
  const Stamps st{
      .base = base, .lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark};
  const LayerGrowth g{
      .la = {.blnxt = blnxt, .blprv = blprv, .fbase = fbase, .colfac = colfac, .lfabo = lfabo},
      .mfabo = mfabo,
      .reflay = reflay,
      .ilayer = ilayer,
      .blref = blref,
      .verbosity = iopt[DRAVIK_IOPT_VERBOSITY - 1]};
  swap_layer_levels(izor, m, b, ls, lay, metric, ms, st, ledg1, g);
}

}  // extern "C"
