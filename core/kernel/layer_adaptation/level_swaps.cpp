#include <algorithm>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/cavity/cavity_options.h"
#include "core/kernel/common/list_line.h"
#include "core/kernel/common/numbering.h"
#include "core/kernel/layer_adaptation/layer_adaptation.h"
#include "core/kernel/topology/topology.h"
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

extern "C" {

void kr_swapbllay(int64_t* izor, int*, int*, double*, int* ndimn, int* nnode, int* nconi,
                  int* nconr, int*, int* mpoin, int* melem, int* mface, int* mboun, int*, int*,
                  int*, int* npoin, int* nelem, int* nface, int* nboun, double* coord, int* intmat,
                  int* esuel, int* bface, int* lfasu, int* fsufa, int*, int* bconi, double* bconr,
                  int* nsurf, int*, int* blref, int*, int* ndomn, int* tagvol, int* lpoib,
                  int* base, int* fbase, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
                  double* met, double* velem, double* helem, double* qelem, double* aface,
                  double* qface, int* mfabo, int* nfabo, int* bfabo, int* fsubo, int* lfabo, int*,
                  int*, double*, int* reflay, int* ilayer, double*, int*, int*, int*, int*, int*,
                  int*, int*, int*, double*, int*, int* blnxt, int* blprv, double*, double*,
                  double*, int* colpoi, int* coltet, int* colfac, double*, double*, int*, int*,
                  int*, int* ledg1, int*, int*, double*, double*, int*, int*, int*, int*, int*,
                  int*, double*, int*, int*, int*, double*, int*, int*, int*, int*, int*, int*,
                  double*, int*, int*, int*, int*, int*, int*, int*, int*, int*, int*, int*, int*,
                  double*, double*, int*, int*, int*, int*, int*, int*, double*, int*, int*, int*) {
  auto im = dravik::table<4>(intmat);
  auto es = dravik::table<4>(esuel);
  auto bf = dravik::table<4>(bfabo);
  const int cl = reflay[*ilayer - 1];
  // Levels count from 1 on the wall, so layer ilayer puts its points on level ilayer + 1;
  // the colour reflay(ilayer) also counts the volume domains.
  const int level = *ilayer + 1;
  int64_t hshbo = 0;
  dravik::run_entry(
      [&] {
        int size = std::max(*nfabo, 1), nobj = 4 * std::max(*nfabo, 1), err = 0;
        utif_newhybridhashtable(&hshbo, &size, &nobj, &err);
        if (err != 0 || hshbo == 0) dravik::raise_exit(DRAVIK_EXIT_MEMORY);
        for (int f = 1; f <= *nfabo; ++f) {
          int obj[4] = {bf(1, f), bf(2, f), bf(3, f), f};
          utif_isort3(&obj[0], &obj[1], &obj[2]);
          int typ = 1, n = 4, nkey = 3;
          utif_addhybridhashtab(&hshbo, &typ, &n, &nkey, obj, &err);
        }
        for (int p = 1; p <= *npoin; ++p)
          if (colpoi[p - 1] == level && blprv[p - 1] > 0) blnxt[blprv[p - 1] - 1] = 0;
        for (int p = 1; p <= *npoin; ++p) {
          if (colpoi[p - 1] != level || blprv[p - 1] <= 0) continue;
          int& up = blnxt[blprv[p - 1] - 1];
          up = up == 0 ? p : -1;
        }

        dravik::WorkLease<SwapLists> lease(1);
        SwapWork& w = lease[0];
        const int niopt = 500;
        int* iiopt = w.iiopt;
        double* diopt = w.diopt;
        const int one = 1, zero = 0, mesup = kLevelShellCap, nfabo0 = *nfabo;
        for (int f = 1; f <= nfabo0; ++f) {
          if (bf(1, f) <= 0) continue;
          const int e = bf(4, f);
          if (e <= 0 || im(1, e) <= 0 || coltet[e - 1] != cl) continue;
          for (const auto& ed : lnoed) {
            if (im(1, e) <= 0) break;
            const int p1 = im(ed[0], e), p2 = im(ed[1], e);
            if (p1 <= 0 || p2 <= 0) break;
            const int c1 = colpoi[p1 - 1], c2 = colpoi[p2 - 1];
            if (c1 == c2 || p1 == blprv[p2 - 1] || p1 == blnxt[p2 - 1]) continue;
            (say("kr_swapbllay : this edge is a candidate : ") << p1 << p2).write();
            const int p3 = c1 > c2 ? blprv[p1 - 1] : blnxt[p1 - 1];
            const int p4 = c1 > c2 ? blnxt[p2 - 1] : blprv[p2 - 1];
            if (p3 <= 0 || p4 <= 0) continue;
            if (colpoi[p3 - 1] != c2 || colpoi[p4 - 1] != c1) {
              say("## TOFIX: ERROR kr_swapbllay : inconsistent colpoi").write();
              continue;
            }
            (say("Get shell elements of edge") << p1 << p2).write();
            int nesup = 0, ierr = 0, iopen = 0, optet[2] = {0, 0}, opfac[2] = {0, 0};
            shell3(nnode, npoin, nelem, intmat, esuel, tmark, mark, &p1, &p2, &e, &mesup, &nesup,
                   w.elsup, w.ilsup, &ierr, &zero, &iopen, optet, opfac);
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
              } else if (coltet[t - 1] != cl) {
                say("## TOFIX: ERROR kr_swapbllay : tet in (ip1,ip2) shell does not belong to "
                    "same BL layer")
                    .write();
              } else {
                hemin = std::min(hemin, helem[t - 1]);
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
            kr_bltstcav(ndimn, nnode, npoin, nface, nelem, coord, lpoib, bface, fsufa, lfasu,
                        intmat, esuel, coltet, mark, pmark, fmark, tmark, ndomn, tagvol, &p3,
                        &nfsup, w.fasup, &nesup, w.elsup, &ngefa, w.gefac, &nblte, &h3, &err3);
            kr_bltstcav(ndimn, nnode, npoin, nface, nelem, coord, lpoib, bface, fsufa, lfasu,
                        intmat, esuel, coltet, mark, pmark, fmark, tmark, ndomn, tagvol, &p4,
                        &nfsup, w.fasup, &nesup, w.elsup, &ngefa, w.gefac, &nblte, &h4, &err4);
            (say("Initial hemin") << hemin).write();
            (say("Test ip3: ierro") << err3 << " h" << h3).write();
            (say("Test ip4: ierro") << err4 << " h" << h4).write();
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
              (say("hemin, hemin3, hemin4") << hemin << h3 << h4).write();
              say("DO NOT PERFORM THIS SWAP").write();
              continue;
            }

            inssetopt(&niopt, iiopt, diopt);
            const int stamp = ++*mark;
            for (int i = 0; i < nesup; ++i) tmark[w.elsup[i] - 1] = stamp;
            int nlist = 0;
            bool full = false;
            for (int i = 0; i < nesup && !full; ++i) {
              const int t = w.elsup[i];
              for (int j = 1; j <= 4; ++j) {
                const int n = es(j, t);
                if (n <= 0 || tmark[n - 1] == stamp || !free_tet_colour(tagvol, coltet[n - 1]))
                  continue;
                say(" ..... a bfabo face must be added to the list ").write();
                int key[4] = {im(lnofa[j - 1][0], t), im(lnofa[j - 1][1], t),
                              im(lnofa[j - 1][2], t), 0};
                utif_isort3(&key[0], &key[1], &key[2]);
                int typ = 0, nn = 4, nkey = 3, fnd = 0, found[4] = {0, 0, 0, 0}, herr = 0;
                utif_hybridhashtabfind(&hshbo, &typ, &nn, &nkey, key, &fnd, found, &herr);
                if (fnd == 0) {
                  say(" hash table issue, cannot find the bfabo id ").write();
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
            int mfsup = 1, imem = 0, code = 0;
            nfsup = 0;
            insblcavity(izor, &niopt, iiopt, diopt, &iblnd, &one, ilayer, &cl, ndimn, nnode, nconi,
                        nconr, mpoin, mboun, melem, mface, npoin, nboun, nelem, nface, nsurf, ndomn,
                        coord, met, lpoib, lpoin, bconi, bconr, &ipins, bface, fsufa, lfasu, blref,
                        tagvol, intmat, esuel, coltet, colfac, colpoi, velem, helem, qelem, aface,
                        qface, mfabo, nfabo, bfabo, fsubo, lfabo, fbase, base, ledg1, mark, pmark,
                        fmark, tmark, &mesup, &nesup, w.elsup, w.ilsup, &mfsup, &nfsup, w.fasup,
                        w.fasup, &nlist, w.list, &nline, w.line, &iprt, &imem, &code);
            (say("ipins ") << ipins << " nesup " << nesup).write();
            (say("insblcavity done. ierro") << code).write();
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

}  // extern "C"
