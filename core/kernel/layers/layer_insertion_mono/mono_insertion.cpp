#include "core/kernel/layers/layer_insertion_mono/mono_insertion.h"

#include "core/foundation/exit.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/layers/layer_body/germ_cavities.h"
#include "core/kernel/layers/layer_insertion_mono/interface_faces.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/cavity/insmetgen.h"

namespace {

using dravik::detail::say;

constexpr int kMonoBall = 60000;
constexpr int kMonoFaces = 300;
constexpr int kMonoOptions = 500;

struct MonoWork {
  int elsup[kMonoBall], ilsup[kMonoBall];
  // The germ list is as long as the cavity's face list, so no qualifying face is dropped.
  int fasup[kMonoFaces], ifsup[kMonoFaces], gefac[kMonoFaces];
  int iiopt[kMonoOptions];
  double diopt[kMonoOptions];
};
struct MonoWorkUse : dravik::WorkUse<MonoWork> {
  static constexpr char name[] = "KR_INSMONO CAVITY";
};

// The row of blcob holding the point created along a normal.
constexpr int kNextLayerRow = 3;

}  // namespace

extern "C" {

void kr_insmono(int64_t* izor, int* imono, int*, int*, double*, int* ndimn, int* nnode, int* nconi,
                int* nconr, int*, int* mpoin, int* melem, int* mface, int* mboun, int* npoin,
                int* nelem, int* nface, int* nboun, double* coord, int* intmat, int* esuel,
                int* bface, int* lfasu, int* fsufa, int*, int* bconi, double* bconr, int* nsurf,
                int*, int* blref, int*, int* ndomn, int* tagvol, int* lpoib, int* base, int* fbase,
                int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double*, double*,
                double* velem, double* helem, double* qelem, double* aface, double* qface, int*,
                int*, int*, int*, int*, double*, double*, double*, double*, double* met, int*,
                double* sizlay, int* ilayer, double*, int* mldat, int* nlcob, int*, int*, int*,
                int*, int* nplay, int*, int*, int*, int* bldat, int*, double* blnor, int* blcob,
                int*, int*, int* blnxt, int* blprv, double* blsiz, double* blfac, double*,
                int* colpoi, int* coltet, int* colfac, double*, double*, int*, int*, int* ledge,
                int*, int*, int*, double*, double*, int*, int*, int*, double*) {
  dravik::run_entry([&] {
    dravik::WorkLease<MonoWorkUse> lease(1);
    MonoWork& w = lease[0];
    const int niopt = kMonoOptions;
    inssetopt(&niopt, w.iiopt, w.diopt);
    const double angm = 180.0, dotm = -1.0, htar2 = 0.0, qmax = -1.0;
    inssetangm(&niopt, w.iiopt, w.diopt, &angm);
    inssetqdotm(&niopt, w.iiopt, w.diopt, &dotm);
    inssethtar2(&niopt, w.iiopt, w.diopt, &htar2);
    blsetbase(nnode, ndomn, tagvol, nboun, npoin, nelem, nface, intmat, esuel, coltet, bface, lpoib,
              base, fbase);

    const long nn = *nnode, nd = *mldat, nc = *nlcob;
    const auto rec = [&](int row, int k) { return bldat[nd * (k - 1) + row - 1]; };
    const auto cob = [&](int row, int n) { return blcob[nc * (n - 1) + row - 1]; };
    const auto in_mesh = [&](int q) {
      return base[q - 1] != 0 && intmat[nn * (base[q - 1] - 1)] > 0;
    };
    const auto chained = [&](int n) { return cob(4, n) != 0 || cob(5, n) != 0; };
    const int mesup = kMonoBall, mfsup = kMonoFaces;
    int nesup = 0, nfsup = 0;
    // The records the germ builders take, once for every point.
    const dravik::detail::ReadOnly<dravik::detail::VolumeMesh> mesh{.ndimn = *ndimn,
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
    const dravik::detail::VolumeMesh pts{
        .ndimn = *ndimn, .npoin = npoin, .nboun = nboun, .coord = coord};
    const dravik::detail::ReadOnly<dravik::detail::Boundary> faces{.bface = bface, .fsufa = fsufa};
    const dravik::detail::Boundary records{.bconi = bconi, .bconr = bconr, .lpoib = lpoib};
    const dravik::detail::ReadOnly<dravik::detail::Measures> meas{.colpoi = colpoi,
                                                                  .coltet = coltet};
    const dravik::detail::Stamps st{
        .lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark};
    const dravik::detail::LayerCavityLists cav{.mesup = mesup,
                                               .nesup = &nesup,
                                               .elsup = w.elsup,
                                               .ilsup = w.ilsup,
                                               .mfsup = mfsup,
                                               .nfsup = &nfsup,
                                               .fasup = w.fasup};

    // Cavity operator on elsup/fasup with the germ faces of q (non-wall cavity faces of a
    // boundary point).
    const auto insert = [&](int q, int icol, int isym) {
      int ngefa = 0;
      if (lpoib[q - 1] != 0) {
        for (int i = 0; i < nfsup; ++i)
          if (blref[lfasu[w.fasup[i] - 1] - 1] != 1) w.gefac[ngefa++] = w.fasup[i];
      } else {
        isym = 0;
      }
      const int one = 1;
      insseticol(&niopt, w.iiopt, w.diopt, &icol);
      inssetisym(&niopt, w.iiopt, w.diopt, &isym);
      inssetiblsrf(&niopt, w.iiopt, w.diopt, &one);
      inssetnicrit(&niopt, w.iiopt, w.diopt, &one);
      inssetqfmax(&niopt, w.iiopt, w.diopt, &qmax);
      inssetqemax(&niopt, w.iiopt, w.diopt, &qmax);
      const int nstat = 10;
      int imem = 0, istat[10] = {}, ierro = 0, point = q;
      double rstat[10] = {};
      dravik::detail::insert_point(
          dravik::detail::cavity_mesh(izor, &niopt, w.iiopt, w.diopt, ndimn, nnode, nconi, nconr,
                                      melem, mface, npoin, nboun, nelem, nface, coord, intmat,
                                      esuel, bface, fsufa, lfasu, lpoib, bconi, bconr, met, velem,
                                      helem, qelem, aface, qface, pmark, fmark, tmark, mark, coltet,
                                      {.ipoi1 = point,
                                       .ngefa = ngefa,
                                       .gefac = w.gefac,
                                       .nsurf = nsurf,
                                       .blref = blref,
                                       .colpoi = colpoi,
                                       .colfac = colfac}),
          {.mfsup = mfsup,
           .nfsup = &nfsup,
           .fasup = w.fasup,
           .mesup = mesup,
           .nesup = &nesup,
           .elsup = w.elsup,
           .imem = &imem,
           .nstat = nstat,
           .istat = istat,
           .rstat = rstat,
           .ierro = &ierro});
      return ierro;
    };
    const auto relink = [&](int iblnd, int p, int nele0, int nfac0) {
      const int mnor = 0;
      updatebasemono(ilayer, &iblnd, nnode, npoin, nboun, &nele0, nelem, &nfac0, nface, &p, &mnor,
                     colpoi, blprv, blnxt, lpoib, base, fbase, intmat, esuel, coltet, bface, colfac,
                     mark, pmark, tmark, &mesup, &nesup, w.elsup, w.ilsup);
    };
    const auto settle = [&](int k, int p, int q, int n, int nele0, int nfac0) {
      ledge[q - 1] = n;
      bldat[nd * (k - 1) + nd - 1] = 2;
      blnxt[p - 1] = q;
      blprv[q - 1] = p;
      colpoi[q - 1] = *ilayer + 1;
      relink(0, p, nele0, nfac0);
    };
    const auto report = [](int nins, int nrej) {
      (say("") << nins << " inserted " << nrej << " rejected ").write();
    };

    int nins = 0, nrej = 0;
    do {
      nins = nrej = 0;
      for (int k = 1; k <= *nplay; ++k) {
        if (rec(*mldat, k) != 0) continue;
        const int p = rec(1, k), n = rec(4, k), q = cob(kNextLayerRow, n);
        if (q <= 0 || in_mesh(q) || chained(n) || rec(3, k) > 1) continue;
        nesup = nfsup = 0;
        const int nele0 = *nelem, nfac0 = *nface, iebas = base[p - 1], icol = 1;
        int ierro = dravik::detail::point_germ(mesh, meas, st, cav, icol, p, iebas, q);
        if (ierro != 0) {
          ++nrej;
          continue;
        }
        if ((ierro = insert(q, 1, 1)) != 0) {
          (say(" ierro(2) ") << ierro << " ip " << p << " npoi1 " << q << " inor " << n).write();
          ++nrej;
          continue;
        }
        ++nins;
        settle(k, p, q, n, nele0, nfac0);
      }
      report(nins, nrej);
    } while (nrej > 0 && nins > 0);

    do {
      nins = nrej = 0;
      for (int k = 1; k <= *nplay; ++k) {
        const int p = rec(1, k), n = rec(4, k);
        blsiz[n - 1] = blfac[n - 1] * sizlay[colpoi[p - 1] - 1];
        if (rec(*mldat, k) != 0) continue;
        if (chained(n) || (*imono == 1 && rec(3, k) > 1)) continue;
        const int nele0 = *nelem, nfac0 = *nface, ielem = base[p - 1];
        const int iface = lpoib[p - 1] > 0 ? fbase[lpoib[p - 1] - 1] : 0;
        const int iblnd = 1, icol = 1;
        nesup = nfsup = 0;
        int npoi1 = 0, nbou1 = 0;
        dravik::detail::create_point_germ(mesh, pts, faces, records, meas, st, cav,
                                          {.iblnd = iblnd,
                                           .icol = icol,
                                           .ip = p,
                                           .iface = iface,
                                           .ielem = ielem,
                                           .ilayer = *ilayer,
                                           .blsiz = blsiz[n - 1],
                                           .blnor = blnor + 3L * (n - 1),
                                           .blcob = blcob + nc * (n - 1)},
                                          &npoi1, &nbou1);
        const int q = npoi1;
        const int ierro = q > 0 && nesup > 0 ? insert(q, 1, 1) : 1;
        if (ierro != 0) {
          (say(" ierro(3) ") << ierro << " ip " << p << " npoi1 " << q << " inor " << n).write();
          ++nrej;
          continue;
        }
        // The created point is settled at once: a repeat would find it inserted and leave
        // the record waiting for yet another point.
        relink(1, p, nele0, nfac0);
        ++nins;
        settle(k, p, q, n, nele0, nfac0);
      }
      report(nins, nrej);
    } while (nins > 0);
  });
}

}  // extern "C"
