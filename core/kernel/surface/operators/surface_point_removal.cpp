#include "core/kernel/surface/operators/surface_point_removal.h"

#include <algorithm>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/services/meshdb/list_filters.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/surface/operators/edge_operators.h"
#include "core/kernel/surface/operators/step_arguments.h"
#include "core/kernel/surface/operators/surface_detail.h"
#include "core/kernel/surface/surface_cavities/protected_domains.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"

namespace dravik::detail {
namespace {

constexpr int kCoarseBall = 50000;
constexpr int kCoarseRing = 64000;
// A collapse may worsen the approximation of the surface as long as it stays this good.
constexpr double kCoarseGeoFloor = 0.7;

struct CoarseTets : WorkUse<int> {
  static constexpr char name[] = "REMSRFPOIN0 TETRAHEDRA";
};
struct CoarseTetSlots : WorkUse<int> {
  static constexpr char name[] = "REMSRFPOIN0 TETRAHEDRON SLOTS";
};
struct CoarseFaces : WorkUse<int> {
  static constexpr char name[] = "REMSRFPOIN0 FACES";
};
struct CoarseFaceSlots : WorkUse<int> {
  static constexpr char name[] = "REMSRFPOIN0 FACE SLOTS";
};
struct CoarseFaceCopy : WorkUse<int> {
  static constexpr char name[] = "REMSRFPOIN0 FACE COPY";
};
struct CoarseRing : WorkUse<int> {
  static constexpr char name[] = "REMSRFPOIN0 RING POINTS";
};
struct CoarseRingFaces : WorkUse<int> {
  static constexpr char name[] = "REMSRFPOIN0 RING FACES";
};

}  // namespace

void remove_points_by_collapse(const StepMesh& m, const int* niopt, int* iiopt, double* diopt,
                               const BackSurface& bs, const CoarseningBounds& lim,
                               const CoarseningList& list, const CoarseningTally& t) {
  int& nefro = *m.lists.nffro;
  int* lefro = m.lists.lffro;
  nefro = 0;
  int oncad = 0;
  kr_getsrfoncad(&m.opt.nopt, m.opt.iopt, m.opt.dopt, &oncad);
  const VolumeMesh& mesh = m.mesh;
  const Boundary& bnd = m.bnd;
  const Stamps& st = m.stamps;
  const BoundaryRecords w{mesh.nconi, mesh.nconr, bnd.lpoib, bnd.bconi, bnd.bconr};
  const auto bf = table(bnd.bface, mesh.nnode);

  run_entry([&] {
    ShellLists<CoarseTets, CoarseTetSlots, CoarseFaces, CoarseFaceSlots, CoarseFaceCopy> shell(
        kCoarseBall);
    auto& [elsup, ilsup, fasup, ifsup, gefac] = shell;
    WorkLease<CoarseRing> psupo(kCoarseRing);
    WorkLease<CoarseRingFaces> psufr(kCoarseRing);
    const int mcav = kCoarseBall, mring = kCoarseRing;
    for (int k = 0; k < list.nprem; ++k) {
      const int iprem = list.lprem[k];
      if (iprem < 1 || iprem > *mesh.npoin || bnd.lpoib[iprem - 1] == 0) continue;
      if (w.kind_of(iprem) <= 1) continue;
      const int iface = st.base[iprem - 1];
      if (iface <= 0) continue;
      if (iface > *mesh.nface || bf(1, iface) < 1 ||
          (bf(1, iface) != iprem && bf(2, iface) != iprem && bf(3, iface) != iprem)) {
        st.base[iprem - 1] = 0;
        continue;
      }

      int nfsup = 0, nesup = 0, degfr = 0, npsup = 0, ierro = 0;
      edgefr2nm(&mesh.nnode, mesh.npoin, mesh.nface, mesh.nelem, bnd.bface, bnd.fsufa, mesh.intmat,
                mesh.esuel, st.pmark, st.fmark, st.tmark, st.mark, &iprem, &iface, &mcav, &nfsup,
                fasup.data(), ifsup.data(), &degfr, &mcav, &nesup, elsup.data(), ilsup.data(),
                &mring, &npsup, psupo.data(), psufr.data(), &ierro);
      if (ierro != 0) {
        say("  ## ERROR: EDGEFR2NM: EDGE3/BALL3/EDGE2FR FAILS ").write();
        (say("  POINT ") << iprem << "IFACE " << iface).write();
        continue;
      }
      if (nesup > 0 && rejectbl(lim.ndomn, lim.tagvol, &mesh.nnode, mesh.nelem, &nesup,
                                elsup.data(), m.meas.coltet) == -1)
        continue;
      if (lim.htar2 > 0) {
        double hloc2 = -1;
        if (nesup > 0) {
          hloc2 = lim.htar2;
          for (int i = 0; i < nesup; ++i) hloc2 = std::min(hloc2, m.meas.helem[elsup[i] - 1]);
        }
        inssethtar2(niopt, iiopt, diopt, &hloc2);
      }

      const WorkSurface s{mesh.ndimn, mesh.nnode, *mesh.npoin, mesh.coord,
                          bnd.bface,  bnd.fsufa,  bnd.lfasu,   m.metric.met};
      const double geoap0 = geoapp_of_faces(s, w, bs, oncad, nfsup, fasup.data());
      const int nfsu0 = nfsup, nesu0 = nesup;
      std::copy(fasup.data(), fasup.data() + nfsup, gefac.data());
      // The local slots of the ball are not needed again: ilsup keeps its tetrahedra.
      std::copy(elsup.data(), elsup.data() + nesup, ilsup.data());
      const int stride = collapse_ring_stride(npsup);
      int last_failure = 0;
      bool removed = false;
      for (int i = 1; i <= npsup && !removed; i += stride) {
        const int ipins = psupo[i - 1];
        double gqmax = 0, geoap1 = 0;
        const int ierr = geoapp_of_new_faces(s, w, bs, oncad, st.mark, st.pmark, st.fmark, ipins,
                                             w.kind_of(ipins), nfsu0, gefac.data(), 0, kNoRidgeLine,
                                             &gqmax, &geoap1);
        if (ierr != 0 || (geoap1 < geoap0 && geoap1 < kCoarseGeoFloor)) {
          last_failure = 0;
          continue;
        }
        // The operator grows and rewrites its lists: each trial starts from the ball.
        nfsup = nfsu0;
        nesup = nesu0;
        std::copy(gefac.data(), gefac.data() + nfsu0, fasup.data());
        std::copy(ilsup.data(), ilsup.data() + nesu0, elsup.data());
        const int nface0 = *mesh.nface;
        int gone = 0;
        ierro = reconnect_ball(m, niopt, iiopt, diopt, ipins, lim.nsurf, lim.fxsurf,
                               {.mfsup = mcav,
                                .nfsup = &nfsup,
                                .fasup = fasup.data(),
                                .mesup = mcav,
                                .nesup = &nesup,
                                .elsup = elsup.data()},
                               t.imem, &gone);
        if (ierro != 0) {
          last_failure = ierro;
          continue;
        }
        removed = true;
        ++*t.nop;
        *t.nrem += gone;
        st.lpoin[ipins - 1] = ipins;
        if (!append_front_faces(m, nface0, 0, &nefro, lefro)) {
          *t.imem = 1;
          return;
        }
        st.base[iprem - 1] = 0;
      }
      if (!removed && last_failure != 0) {
        ++*t.nrej;
        if (last_failure >= 1 && last_failure <= t.merror) ++t.mrger[last_failure - 1];
      }
    }
  });
  (say(" nrem ,nrej ") << *t.nrem << *t.nrej).write();
}

}  // namespace dravik::detail

extern "C" {

void remsrfpoin0(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* niopt, int* iiopt,
                 double* diopt, const int* ndimn, const int* nnode, const int* nconi,
                 const int* nconr, const int* mpoin, const int* melem, const int* mface,
                 const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
                 int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
                 double* bconr, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark,
                 int* fmark, int* mark, double* met, double* velem, double* qelem, double* helem,
                 double* aface, double* qface, const int* nsurf, const int* fxsurf,
                 const int* ndomn, const int* tagvol, int* /*icrit*/, const double* htar2,
                 const int* nprem, const int* lprem, const int* /*iblmet*/, int* colpoi,
                 int* coltet, int* nefro, int* lefro, int* /*nfree*/, int* /*lfree*/, int* nrem,
                 int* nop, int* nrej, const int* merror, int* mrger, int* /*gerbk*/,
                 const int* npoib, const int* nboub, const int* nfacb, const int* nedgb,
                 const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb,
                 const double* rfacb, const int* inpoeb, const int* ledgb, const int* lpobb,
                 const int* bboni, const double* bbonr, int* markb, int* pmarb, int* fmarb,
                 int* emarb, const int* fbasb, const int* nnodh, const int* nnoeh,
                 const int* inpohb, const int* bhacb, int* /*memspa*/, int* icomp, int* imem) {
  *icomp = 0;
  dravik::detail::StepMesh m{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .metric = {.met = met},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet)};
  m.lists = {.nffro = nefro, .lffro = lefro};
  const dravik::detail::BackSurface bs = dravik::detail::back_surface_arguments(
      *ndimn, *nnode, *nconi, *nconr, npoib, nboub, nfacb, nedgb, coorb, bfacb, lfasb, fsufb, rfacb,
      inpoeb, ledgb, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb, nnodh, nnoeh, inpohb,
      bhacb);
  dravik::detail::remove_points_by_collapse(
      m, niopt, iiopt, diopt, bs,
      {.nsurf = nsurf, .fxsurf = fxsurf, .ndomn = ndomn, .tagvol = tagvol, .htar2 = *htar2},
      {.nprem = *nprem, .lprem = lprem},
      {.nrem = nrem, .nop = nop, .nrej = nrej, .merror = *merror, .mrger = mrger, .imem = imem});
}

}  // extern "C"
