#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/cavity/cavity_growth.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/optim/constrained_detail.h"
#include "core/kernel/volume/optim/constrained_tets.h"
#include "core/kernel/volume/optim/lbfgs_blob_calls.h"
#include "core/kernel/volume/swap/sweep_detail.h"

namespace dravik::detail {

namespace {

// The local problem of a constrained move: face points 1 to 3, the opposite vertex 4 and the
// new vertex 5, three tetrahedra around the edge 4-5; only point 5 moves.
struct FiveTets {
  double coord[15] = {}, met[30] = {};
  int intmat[12] = {5, 4, 1, 2, 5, 4, 2, 3, 5, 4, 3, 1};
  double velem[3] = {}, qelem[3] = {}, helem[3] = {};
  int gerbk[5] = {};
  int leopt[3] = {1, 2, 3}, lpopt[1] = {5};
  int opmat[12] = {1, -1, -1, -1, 1, -1, -1, -1, 1, -1, -1, -1};
  double weigh[3] = {};
  double x2opt[6] = {}, me2op[12] = {}, vo2op[6] = {}, qua2op[6] = {}, hopt[3] = {}, gopt[3] = {};
  int gb2op[2] = {};
  double rwork[100] = {};
  BlobMesh mesh() {
    return {.npoin = 5,
            .nelem = 3,
            .coord = coord,
            .intmat = intmat,
            .met = met,
            .velem = velem,
            .qelem = qelem,
            .helem = helem,
            .gerbk = gerbk};
  }
  Blob blob() {
    return {.neopt = 3,
            .npopt = 1,
            .leopt = leopt,
            .lpopt = lpopt,
            .opmat = opmat,
            .weigh = weigh,
            .x2opt = x2opt,
            .me2op = me2op,
            .vo2op = vo2op,
            .gb2op = gb2op,
            .qua2op = qua2op,
            .hopt = hopt,
            .gopt = gopt};
  }
};

// Locates x in the background mesh from germ `germ`: the tetrahedron found and the metric
// interpolated there; 0 when the walk fails.
int background_metric_at(const ReadOnly<BackgroundMesh>& bk, const double* x, int germ, int ip,
                         double* m) {
  const int ndimn = 3, nnode = 4, ni = 4;
  int inear = 0, ibdry = 0, ierro = 0;
  double bary[4] = {};
  kr_search2(&ndimn, &nnode, &ip, x, &germ, bk.npobk, bk.nfabk, bk.nelbk, bk.coobk, bk.bfabk,
             bk.fsubk, bk.intbk, bk.esubk, bk.tmrbk, bk.marbk, &inear, bary, &ibdry, &ierro);
  if (ierro != 0 || inear < 1) return 0;
  double s = 0;
  for (double b : bary) s += std::fabs(b);
  if (!(s > 0)) return 0;
  for (double& b : bary) b = std::fabs(b) / s;
  interpmetlog(bk.npobk, &ni, bk.intbk + 4 * (inear - 1), bk.metbk, bary, m);
  return inear;
}

void constrained_cavity_options(int* iiopt, double* diopt) {
  const int n = kOptionSlots, one = 1, zero = 0, steps = 10000;
  const double none = -1;
  inssetopt(&n, iiopt, diopt);
  inssetiblsrf(&n, iiopt, diopt, &one);
  insseticol(&n, iiopt, diopt, &one);
  inssetngwstp(&n, iiopt, diopt, &steps);
  inssetivolonly(&n, iiopt, diopt, &one);
  inssetnorempts(&n, iiopt, diopt, &zero);
  inssetnoremconspts(&n, iiopt, diopt, &one);
  inssethtar2(&n, iiopt, diopt, &none);
  inssetgeoapp(&n, iiopt, diopt, &none);
  inssetqemax(&n, iiopt, diopt, &none);
}

// The live tetrahedra from `first` on become the germs of their vertices (and are stamped with
// mark when `stamp`); the slots the operator emptied are skipped.
void rebase_new_tets(MeshView& v, int first, bool stamp) {
  dravik::kernel::for_each_live_tet_in(dravik::table(v.mesh.intmat, 4), first, *v.mesh.nelem,
                                       [&](int e) {
                                         if (stamp) v.stamps.tmark[e - 1] = *v.stamps.mark;
                                         for (int n = 0; n < 4; ++n)
                                           v.stamps.base[v.mesh.intmat[4 * (e - 1) + n] - 1] = e;
                                       });
}

constexpr int kConstrainedBall = 1000, kConstrainedFaces = 500, kConstrainedStats = 10;

}  // namespace

void move_constrained(MeshView& v, const int* fxsurf, const ConstrainedList& cst, double qunchk,
                      double qmax, int* nuncs, int* ierro) {
  const ReadOnly<VolumeMesh> rmesh = v.mesh;
  const ReadOnly<BackgroundMesh>& bk = *v.bkm;
  auto rebuild = [&] {
    list_constrained(rmesh, v.bnd.lpoib, v.stamps, *v.lines.ndomn, v.meas.coltet, v.lines.tagvol,
                     cst, ierro);
  };
  *ierro = 0;
  const int nele00 = *v.mesh.nelem;
  LbfgsBlock o;
  o.standard(0, 1, 0.01, 1e-5, 5e-5, 500);
  o.set_update(1);
  int before = 0;
  rebuild();
  const bool listed = *ierro <= 0;
  if (listed) {
    bool bad = false;
    for (int i = 0; i < *cst.necst && !bad; ++i) bad = v.meas.qelem[cst.lecst[i] - 1] > 0.5 * qmax;
    if (!bad)
      say("Skipped constrained removal for lack of bad cst. elements.").write();
    else
      before = *cst.necst;
  }
  if (before > 0) {
    run_entry([&] {
      int iiopt[kOptionSlots];
      double diopt[kOptionSlots];
      constrained_cavity_options(iiopt, diopt);
      std::vector<int> elsup(kConstrainedBall), ilsup(kConstrainedBall), fasup(kConstrainedFaces);
      int istat[kConstrainedStats] = {};
      double rstat[kConstrainedStats] = {};
      const int niopt = kOptionSlots, nnode = 4, ndimn = 3;
      const int* im = v.mesh.intmat;
      int* ev = v.mesh.esuel;
      // The list is rebuilt at the end; walk a copy of its entries as they stand.
      const std::vector<int> todo(cst.lecst, cst.lecst + *cst.necst);
      bool stop = false;
      for (int ielem : todo) {
        if (stop) break;
        if (im[4 * (ielem - 1)] <= 0 || v.meas.qelem[ielem - 1] <= qunchk) continue;
        const double q = v.meas.qelem[ielem - 1];
        for (int iface = 1; iface <= 4 && !stop; ++iface) {
          const int inei = ev[4 * (ielem - 1) + iface - 1];
          if (inei <= 0) continue;
          int jn = 0;
          for (int j = 1; j <= 4; ++j)
            if (ev[4 * (inei - 1) + j - 1] == ielem) jn = j;
          if (jn == 0) {
            say("ESUEL ERROR FOUND IN SWAPMOVCST").write();
            (say("ielem, inei") << ielem << inei).write();
            auto row = [&](int e) {
              auto l = say("");
              for (int j = 0; j < 4; ++j) l << ev[4 * (e - 1) + j];
              l.write();
            };
            row(ielem);
            row(inei);
            *ierro = 3;
            stop = true;
            break;
          }
          const int ipopt = im[4 * (inei - 1) + jn - 1];
          if (v.bnd.lpoib[ipopt - 1] > 0) continue;
          FiveTets t;
          const int* face = dravik::kernel::lnofa[iface - 1];
          const int pts[4] = {im[4 * (ielem - 1) + face[0] - 1], im[4 * (ielem - 1) + face[1] - 1],
                              im[4 * (ielem - 1) + face[2] - 1], im[4 * (ielem - 1) + iface - 1]};
          double c[3] = {};
          for (int p = 0; p < 4; ++p) {
            std::copy_n(v.mesh.coord + 3 * (pts[p] - 1), 3, t.coord + 3 * p);
            std::copy_n(v.metric.met + 6 * (pts[p] - 1), 6, t.met + 6 * p);
            if (p < 3)
              for (int a = 0; a < 3; ++a) c[a] += t.coord[3 * p + a] / 3;
          }
          for (int a = 0; a < 3; ++a) t.coord[12 + a] = c[a] + (c[a] - t.coord[9 + a]) * 1.0;
          const int power = 14 - static_cast<int>(std::log(q) / 3);
          o.set_power(power);
          std::fill_n(t.weigh, 3, 1.0 / std::pow(q, power));
          int germ = bk.gerbk[ipopt - 1];
          if (germ <= 0)
            for (int j = 1; j <= 4; ++j) {
              const int g = bk.gerbk[im[4 * (inei - 1) + j - 1] - 1];
              if (g > 0) germ = g;
            }
          if (germ <= 0) continue;
          t.gerbk[4] = background_metric_at(bk, t.coord + 12, germ, 5, t.met + 24);
          if (t.gerbk[4] == 0) continue;
          for (int p = 0; p < 4; ++p) t.gerbk[p] = bk.gerbk[pts[p] - 1];
          t.qelem[0] = -1;
          const int status = move_blob(t.mesh(), bk, t.blob(), o, 100, t.rwork);
          if (status > 0) {
            *ierro = status;
            continue;
          }
          if (t.qelem[0] < 0 || std::max({t.qelem[0], t.qelem[1], t.qelem[2]}) >= q) continue;
          const int ipins = *v.mesh.npoin + 1;
          if (ipins > v.mesh.mpoin) {
            // No room for the new vertex: the candidates left wait for a compaction.
            *ierro = 2;
            stop = true;
            break;
          }
          std::copy_n(t.coord + 12, 3, v.mesh.coord + 3 * (ipins - 1));
          std::copy_n(t.met + 24, 6, v.metric.met + 6 * (ipins - 1));
          v.bnd.lpoib[ipins - 1] = 0;
          {
            int ip = ipins, inear = 0, ibdry = 0, err = 0, start = inei;
            double bary[4] = {};
            kr_search2(&ndimn, &nnode, &ip, v.mesh.coord + 3 * (ipins - 1), &start, v.mesh.npoin,
                       v.mesh.nface, v.mesh.nelem, v.mesh.coord, v.bnd.bface, v.bnd.fsufa,
                       v.mesh.intmat, v.mesh.esuel, v.stamps.tmark, v.stamps.mark, &inear, bary,
                       &ibdry, &err);
            if (err != 0 || inear < 1) {
              *ierro = err != 0 ? err : 1;
              continue;
            }
          }
          int nesup = 0, nfsup = 0, err = 0;
          const int mesup = kConstrainedBall, mfsup = kConstrainedFaces, zero = 0;
          ball3(&nnode, v.mesh.npoin, v.mesh.nelem, v.mesh.intmat, v.mesh.esuel, v.stamps.tmark,
                v.stamps.mark, &ipopt, &inei, &mesup, &nesup, elsup.data(), ilsup.data(), &err);
          if (err != 0 || nesup >= mesup) {
            *ierro = err != 0 ? err : 2;
            continue;
          }
          elsup[nesup++] = ielem;
          inccavvol(&niopt, iiopt, diopt, &ndimn, &nnode, v.mesh.npoin, &ipins, &zero, v.mesh.coord,
                    v.lines.nsurf, fxsurf, v.mesh.nface, v.mesh.nelem, v.bnd.bface, v.bnd.fsufa,
                    v.bnd.lfasu, v.mesh.intmat, v.mesh.esuel, v.stamps.mark, v.stamps.fmark,
                    v.stamps.tmark, v.meas.colpoi, v.meas.coltet, v.bnd.lfasu, &mfsup, &nfsup,
                    fasup.data(), &mesup, &nesup, elsup.data(), &err);
          if (err != 0) {
            *ierro = err;
            continue;
          }
          const int nele0 = *v.mesh.nelem, ngefa = 0;
          int gefac[1] = {0}, imem = 0;
          nfsup = 0;
          insert_point(cavity_mesh(v.opt.izor, &niopt, iiopt, diopt, v.mesh, v.bnd, v.metric,
                                   v.meas, v.stamps,
                                   {.ipoi1 = ipins,
                                    .ngefa = ngefa,
                                    .gefac = gefac,
                                    .nsurf = v.lines.nsurf,
                                    .blref = fxsurf,
                                    .colpoi = v.meas.colpoi,
                                    .colfac = v.bnd.lfasu}),
                       {.mfsup = mfsup,
                        .nfsup = &nfsup,
                        .fasup = fasup.data(),
                        .mesup = mesup,
                        .nesup = &nesup,
                        .elsup = elsup.data(),
                        .imem = &imem,
                        .nstat = kConstrainedStats,
                        .istat = istat,
                        .rstat = rstat,
                        .ierro = &err});
          if (err != 0) {
            *v.mesh.nelem = nele0;
            *ierro = err;
            continue;
          }
          ++*v.mesh.npoin;
          bk.gerbk[ipins - 1] = bk.gerbk[ipopt - 1];
          rebase_new_tets(v, nele0 + 1, false);
          break;
        }
      }
    });
    rebase_new_tets(v, nele00 + 1, false);
  }
  int listing = 0;
  list_constrained(rmesh, v.bnd.lpoib, v.stamps, *v.lines.ndomn, v.meas.coltet, v.lines.tagvol, cst,
                   &listing);
  if (listing > 0) *ierro = listing;
  print_text(std::to_string(before) + " ---> " + std::to_string(*cst.necst) +
             " constrained tetrahedra.");
  *nuncs = before - *cst.necst;
}

}  // namespace dravik::detail

namespace dravik::detail {

namespace {}  // namespace

void reinsert_constrained(MeshView& v, const int* blref, int meopt, int* leopt, double* qmax,
                          double* qavg, double* qmin, int* ierro) {
  run_entry([&] {
    LbfgsBlock o;
    o.standard(0, 1, 0.01, 0.01, 0.01, 1000);
    // The operator reads the whole option record, whatever its own count says.
    constexpr int kSlots = kOptionSlots, kStatsRe = 100;
    const int niopt = kSlots, one = 1, zero = 0, steps = 10;
    int iiopt[kSlots] = {};
    double diopt[kSlots] = {};
    inssetopt(&niopt, iiopt, diopt);
    inssetivolonly(&niopt, iiopt, diopt, &one);
    inssetngwstp(&niopt, iiopt, diopt, &steps);
    inssetnorempts(&niopt, iiopt, diopt, &zero);
    inssetdebug(&niopt, iiopt, diopt, &zero);
    int istat[kStatsRe] = {};
    double rstat[kStatsRe] = {};
    std::vector<int> colfac;
    try {
      colfac.assign(static_cast<std::size_t>(std::max(v.mesh.mface, 1)), 0);
    } catch (const std::bad_alloc&) {
      say("could not allocate colfac in cst insert").write();
      *ierro = 1;
      return;
    }
    *qmin = 1e30;
    *qmax = 1.0;
    *qavg = 0;
    int count = 0;
    const int nele00 = *v.mesh.nelem;
    const ReadOnly<BackgroundMesh>& bk = *v.bkm;
    const BlobMesh bm{.npoin = *v.mesh.npoin,
                      .nelem = *v.mesh.nelem,
                      .coord = v.mesh.coord,
                      .intmat = v.mesh.intmat,
                      .met = v.metric.met,
                      .velem = v.meas.velem,
                      .qelem = v.meas.qelem,
                      .helem = v.meas.helem,
                      .gerbk = bk.gerbk};
    const int nface = *v.mesh.nface;
    for (int f = 1; f <= nface; ++f) {
      int ie = 0, ip = 0, pos = 0;
      if (!face_owner(v.mesh.intmat, v.bnd.bface, f, &ie, &ip, &pos)) continue;
      if (v.mesh.intmat[4 * (ie - 1)] <= 0 || v.bnd.lpoib[ip - 1] > 0) continue;
      OneVertexBlob t(ie, ip, pos);
      ++count;
      // The vertex stays where it is: the move only finds the position of the new vertex.
      o.set_update(0);
      BlobMesh now = bm;
      now.npoin = *v.mesh.npoin;
      now.nelem = *v.mesh.nelem;
      const int status = move_blob(now, bk, t.blob(), o, 60, t.rwork);
      (say("nface") << nface << f).write();
      if (status > 0 && status != 10) {
        (say("IERRO fac qual") << status).write();
        --count;
        continue;
      }
      const int k = std::clamp(o.update(), 1, 2);
      const Blob b = t.blob();
      const double u = state_quality(b, 1, k);
      *qmin = std::min(*qmin, u);
      *qmax = std::max(*qmax, u);
      *qavg += u;
      const int ipins = *v.mesh.npoin + 1;
      if (ipins > v.mesh.mpoin) {
        *ierro = 2;
        break;
      }
      std::copy_n(t.x2opt + 3 * (k - 1), 3, v.mesh.coord + 3 * (ipins - 1));
      std::copy_n(t.me2op + 6 * (k - 1), 6, v.metric.met + 6 * (ipins - 1));
      bk.gerbk[ipins - 1] = t.gb2op[k - 1];
      v.bnd.lpoib[ipins - 1] = 0;
      v.stamps.pmark[ipins - 1] = *v.stamps.mark - 1;
      int nesup = 1, nfsup = 0, err = 0, imem = 0;
      leopt[0] = t.leopt[0];
      const int ngefa = 0;
      int gefac[1] = {0};
      std::vector<int> fasup(10);
      insert_point(
          cavity_mesh(v.opt.izor, &niopt, iiopt, diopt, v.mesh, v.bnd, v.metric, v.meas, v.stamps,
                      {.ipoi1 = ipins,
                       .ngefa = ngefa,
                       .gefac = gefac,
                       .nsurf = v.lines.nsurf,
                       .blref = blref,
                       .colpoi = v.meas.colpoi,
                       .colfac = colfac.data()}),
          {.mfsup = 10,
           .nfsup = &nfsup,
           .fasup = fasup.data(),
           .mesup = meopt,
           .nesup = &nesup,
           .elsup = leopt,
           .imem = &imem,
           .nstat = kStatsRe,
           .istat = istat,
           .rstat = rstat,
           .ierro = &err});
      if (err != 0) continue;
      ++*v.mesh.npoin;
      rebase_new_tets(v, nele00 + 1, true);
    }
    if (count > 0) {
      *qavg /= count;
      (say("qmin,  avg,  max") << *qmin << *qavg << *qmax << count).write();
    }
  });
}

}  // namespace dravik::detail

extern "C" {

void swapmovcst(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* mpoin,
                const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                int* lfasu, int* fsufa, const int* nconi, const int* nconr, int* bconi,
                double* bconr, const int* nsurf, const int* /*bsurf*/, const int* fxsurf,
                const int* ndomn, const int* tagvol, int* lpoib, int* base, int* lpoin, int* pmark,
                int* tmark, int* fmark, int* mark, double* met, double* velem, double* qelem,
                double* helem, double* aface, double* qface, int* colpoi, int* coltet,
                const int* medge, int* /*lefre*/, int* ledge, int* ledg1, int* ledg2,
                const int* npobk, const int* nfabk, const int* nelbk, const double* coobk,
                const int* bfabk, const int* fsubk, const int* intbk, const int* esubk,
                const double* metbk, int* gerbk, int* tmrbk, int* marbk, const int* mecst,
                int* necst, int* lecst, const double* qunchk, const double* qmax, int* nuncs,
                int* ierro) {
  const auto bkm = dravik::detail::blob_background(npobk, nfabk, nelbk, coobk, bfabk, fsubk, intbk,
                                                   esubk, metbk, gerbk, tmrbk, marbk);
  dravik::detail::MeshView v{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = {.ndimn = 3,
               .nnode = 4,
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
               .esuel = esuel},
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .lines = {.nsurf = nsurf, .ndomn = ndomn, .tagvol = tagvol},
      .metric = {.met = met},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .edges = {.medge = *medge, .ledge = ledge, .ledg1 = ledg1, .ledg2 = ledg2},
      .bkm = &bkm};
  dravik::detail::move_constrained(v, fxsurf, {.mecst = *mecst, .necst = necst, .lecst = lecst},
                                   *qunchk, *qmax, nuncs, ierro);
}

void reinsert_cst(int64_t* izor, const int* nconi, const int* nconr, const int* melem,
                  const int* mpoin, const int* mboun, const int* mface, int* nelem, int* npoin,
                  int* nboun, int* nface, double* coord, int* intmat, int* esuel, int* base,
                  int* bface, int* fsufa, int* lfasu, int* lpoib, int* lpoin, int* bconi,
                  double* bconr, double* met, double* velem, double* helem, double* qelem,
                  double* aface, double* qface, int* pmark, int* fmark, int* tmark, int* mark,
                  const int* nsurf, const int* blref, int* colpoi, int* coltet, const int* meopt,
                  int* leopt, const int* npobk, const int* nfabk, const int* nelbk,
                  const double* coobk, const int* bfabk, const int* fsubk, const int* intbk,
                  const int* esubk, const double* metbk, int* gerbk, int* tmrbk, int* marbk,
                  double* qmax, double* qavg, double* qmin, int* ierro) {
  const auto bkm = dravik::detail::blob_background(npobk, nfabk, nelbk, coobk, bfabk, fsubk, intbk,
                                                   esubk, metbk, gerbk, tmrbk, marbk);
  int64_t handle = 0;
  dravik::detail::MeshView v{
      .opt = {.izor = izor != nullptr ? izor : &handle},
      .mesh = {.ndimn = 3,
               .nnode = 4,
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
               .esuel = esuel},
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .lines = {.nsurf = nsurf},
      .metric = {.met = met},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .bkm = &bkm};
  dravik::detail::reinsert_constrained(v, blref, *meopt, leopt, qmax, qavg, qmin, ierro);
}

}  // extern "C"
