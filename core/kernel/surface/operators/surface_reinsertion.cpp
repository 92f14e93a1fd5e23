#include "core/kernel/surface/operators/surface_reinsertion.h"

#include <cmath>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/services/meshdb/list_filters.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/search/heaps.h"
#include "core/kernel/surface/operators/edge_operators.h"
#include "core/kernel/surface/operators/step_arguments.h"
#include "core/kernel/surface/operators/surface_detail.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"

namespace dravik::detail {
namespace {

constexpr int kReinsTets = 50000;
constexpr int kReinsFaces = 5096;
// Face qualities are reported on the scale where the equilateral triangle scores 1.
constexpr double kFaceScale = 0.28867513459481287;
// A face worse than this (qface, unscaled) is one to improve.
constexpr double kBadFace = 10.0 / kFaceScale;

struct ReinsTets : WorkUse<int> {
  static constexpr char name[] = "OPTSRFPOIN0 TETRAHEDRA";
};
struct ReinsTetSlots : WorkUse<int> {
  static constexpr char name[] = "OPTSRFPOIN0 TETRAHEDRON SLOTS";
};
struct ReinsFaces : WorkUse<int> {
  static constexpr char name[] = "OPTSRFPOIN0 FACES";
};
struct ReinsFaceSlots : WorkUse<int> {
  static constexpr char name[] = "OPTSRFPOIN0 FACE SLOTS";
};
struct ReinsFaceCopy : WorkUse<int> {
  static constexpr char name[] = "OPTSRFPOIN0 FACE COPY";
};
struct ReinsHeapFaces : WorkUse<int> {
  static constexpr char name[] = "OPTSRFPOIN0 HEAP FACES";
};
struct ReinsHeapKeys : WorkUse<double> {
  static constexpr char name[] = "OPTSRFPOIN0 HEAP KEYS";
};

}  // namespace

// The surface whose front is worked on, its constraints and where the re-insertion reports.
struct ReinsertionFront {
  int isurf = 0;
  const int *nsurf = nullptr, *fxsurf = nullptr;
  int* conpo = nullptr;
  int* nefro = nullptr;
  int* lefro = nullptr;
};
struct ReinsertionTally {
  int* nins = nullptr;
  int merror = 0;
  int *inser = nullptr, *imem = nullptr;
};

void reinsert_worst_vertices(const StepMesh& m, const int* niopt, int* iiopt, double* diopt,
                             const BackSurface& bs, const ReinsertionFront& fr,
                             const ReinsertionTally& t) {
  *t.nins = 0;
  const double targeo = m.opt.dopt[DRAVIK_DOPT_GEOMETRIC_APPROXIMATION - 1];
  int oncad = 0;
  kr_getsrfoncad(&m.opt.nopt, m.opt.iopt, m.opt.dopt, &oncad);
  const VolumeMesh& mesh = m.mesh;
  const Boundary& bnd = m.bnd;
  const Stamps& st = m.stamps;
  int& nefro = *fr.nefro;
  int* lefro = fr.lefro;
  cmparray(&mesh.nnode, mesh.nface, &nefro, bnd.bface, lefro);
  if (nefro < 1) return;
  const BoundaryRecords w{mesh.nconi, mesh.nconr, bnd.lpoib, bnd.bconi, bnd.bconr};
  const auto bf = table(bnd.bface, mesh.nnode);
  const auto fs = table(bnd.fsufa, mesh.nnode);
  const double* qface = m.meas.qface;

  run_entry([&] {
    const int mheel = mesh.mface;
    WorkLease<ReinsHeapFaces> lheel(mheel);
    WorkLease<ReinsHeapKeys> rheel(mheel);
    ShellLists<ReinsTets, ReinsTetSlots, ReinsFaces, ReinsFaceSlots, ReinsFaceCopy> shell(
        kReinsTets);
    auto& [elsup, ilsup, fasup, ifsup, gefac] = shell;
    int nheel = 0;
    for (int i = 0; i < nefro; ++i) {
      const int f = lefro[i];
      if (f < 1 || bf(1, f) < 1) continue;
      bool loose = false;
      for (int j = 1; j <= 3; ++j) loose = loose || fr.conpo[bf(j, f) - 1] == 0;
      if (qface[f - 1] <= kBadFace && !loose) continue;
      const double key = -qface[f - 1];
      adhefa(&mheel, &nheel, &f, &key, lheel.data(), rheel.data());
    }
    const int top = 1, mcav = kReinsFaces, mtet = kReinsTets;
    while (nheel > 0) {
      const int f = lheel[0];
      rehefa(&mheel, &nheel, &top, lheel.data(), rheel.data());
      if (bf(1, f) < 1) continue;
      (say(" current face ") << f << " with quality " << qface[f - 1] * kFaceScale << " face  "
                             << bf(1, f) << bf(2, f) << bf(3, f) << " conpo "
                             << fr.conpo[bf(1, f) - 1] << fr.conpo[bf(2, f) - 1]
                             << fr.conpo[bf(3, f) - 1])
          .write();
      const WorkSurface s{mesh.ndimn, mesh.nnode, *mesh.npoin, mesh.coord,
                          bnd.bface,  bnd.fsufa,  bnd.lfasu,   m.metric.met};
      const double qf = qface[f - 1];
      int nface0 = 0, ncav = 0;
      bool done = false;
      for (int j = 1; j <= 3 && !done; ++j) {
        const int ipins = bf(j, f);
        int nfsup = 1, nesup = 0;
        fasup[0] = f;
        int ierro = surface_cavity(m.opt.izor, oncad, targeo, s, w, bs, *mesh.nboun, *mesh.nelem,
                                   *mesh.nface, mesh.intmat, mesh.esuel, fr.conpo, ipins, st.pmark,
                                   st.fmark, st.tmark, st.mark, mcav, &nfsup, fasup.data(),
                                   ifsup.data(), mtet, &nesup, elsup.data());
        if (ierro != 0 || st.fmark[f - 1] != *st.mark) continue;
        bool neighbour = false;
        for (int k = 1; k <= 3; ++k) {
          const int g = fs(k, f);
          neighbour = neighbour || (g >= 1 && bf(1, g) > 0 && st.fmark[g - 1] == *st.mark);
        }
        if (!neighbour) continue;
        const double qfmax = 0.97 * qf;
        inssetqfmax(niopt, iiopt, diopt, &qfmax);
        nface0 = *mesh.nface;
        ncav = nfsup;
        int gone = 0;
        ierro = reconnect_ball(m, niopt, iiopt, diopt, ipins, fr.nsurf, fr.fxsurf,
                               {.mfsup = mcav,
                                .nfsup = &nfsup,
                                .fasup = fasup.data(),
                                .mesup = mtet,
                                .nesup = &nesup,
                                .elsup = elsup.data()},
                               t.imem, &gone);
        if (*t.imem == 1) return;
        if (ierro != 0) {
          if (ierro >= 1 && ierro <= t.merror) ++t.inser[ierro - 1];
          continue;
        }
        done = true;
      }
      if (!done) continue;
      ++*t.nins;
      if (!append_front_faces(m, nface0, fr.isurf, &nefro, lefro)) {
        *t.imem = 1;
        return;
      }
      for (int g = nface0 + 1; g <= *mesh.nface; ++g) {
        if (bf(1, g) < 1 || bnd.lfasu[g - 1] != fr.isurf) continue;
        if (qface[g - 1] > kBadFace && ncav > 2) {
          const double key = -qface[g - 1];
          adhefa(&mheel, &nheel, &g, &key, lheel.data(), rheel.data());
        }
      }
    }
  });
  const double nolimit = -1.0;
  inssetqfmax(niopt, iiopt, diopt, &nolimit);
  ffmt::List line;
  (line << *t.nins << "  points inserted ").write();
}

void report_degenerate_faces(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd) {
  const auto bf = table(bnd.bface, mesh.nnode);
  const auto fs = table(bnd.fsufa, mesh.nnode);
  const BoundaryRecords w{mesh.nconi, mesh.nconr, bnd.lpoib, bnd.bconi, bnd.bconr};
  for (int i = 1; i <= *mesh.nface; ++i) {
    if (bf(1, i) < 1) continue;
    double nor[3];
    int ierro = 0;
    gnorfaeps(mesh.npoin, mesh.coord, &bf(1, i), nor, &ierro);
    if (ierro == 0) continue;
    (say(" invalid edge in triangle ") << i).write();
    (say(" bface ") << bf(1, i) << bf(2, i) << bf(3, i)).write();
    (say(" fsufa ") << fs(1, i) << fs(2, i) << fs(3, i)).write();
    ffmt::List kinds = say(" lpoib ");
    for (int j = 1; j <= 3; ++j) kinds << (w.record(bf(j, i)) > 0 ? w.kind_of(bf(j, i)) : -1);
    kinds.write();
    const double* p[3];
    for (int j = 0; j < 3; ++j)
      p[j] = mesh.coord + 3 * static_cast<std::ptrdiff_t>(bf(j + 1, i) - 1);
    double e[3][3];
    for (int j = 0; j < 3; ++j)
      for (int d = 0; d < 3; ++d) e[j][d] = p[(j + 1) % 3][d] - p[j][d];
    for (int j = 0; j < 3; ++j) (say(" dist ") << std::sqrt(dot3(e[j], e[j]))).write();
    const double u[3] = {-e[2][0], -e[2][1], -e[2][2]};
    (say(" dot ") << dot3(e[0], u)).write();
  }
}

}  // namespace dravik::detail

extern "C" {

void optsrfpoin0(int64_t* izor, int* nopt, int* iopt, double* dopt, const int* niopt, int* iiopt,
                 double* diopt, const int* ndimn, const int* nnode, const int* nconi,
                 const int* nconr, const int* mpoin, const int* melem, const int* mface,
                 const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
                 int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
                 double* bconr, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark,
                 int* fmark, int* mark, double* met, double* /*metsrf*/, double* velem,
                 double* qelem, double* helem, double* aface, double* qface, const int* nsurf,
                 const int* fxsurf, const int* isurf, int* icrit, const double* /*htar2*/,
                 const int* /*iblmet*/, int* conpo, int* coltet, int* /*lgerm*/, int* nefro,
                 int* lefro, int* /*nfree*/, int* /*lfree*/, const int* npoib, const int* nboub,
                 const int* nfacb, const int* nedgb, const double* coorb, const int* bfacb,
                 const int* lfasb, const int* fsufb, const double* rfacb, const int* inpoeb,
                 const int* ledgb, const int* lpobb, const int* bboni, const double* bbonr,
                 int* markb, int* pmarb, int* fmarb, int* emarb, const int* fbasb, const int* nnodh,
                 const int* nnoeh, const int* inpohb, const int* bhacb, int* nins, int* nop,
                 int* nrej, const int* merror, int* inser, int* /*memspa*/, int* icomp, int* imem) {
  *nop = *nrej = *icomp = 0;
  *icrit = 1;
  dravik::detail::StepMesh m{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .metric = {.met = met},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, conpo, coltet)};
  const dravik::detail::BackSurface bs = dravik::detail::back_surface_arguments(
      *ndimn, *nnode, *nconi, *nconr, npoib, nboub, nfacb, nedgb, coorb, bfacb, lfasb, fsufb, rfacb,
      inpoeb, ledgb, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb, nnodh, nnoeh, inpohb,
      bhacb);
  dravik::detail::reinsert_worst_vertices(
      m, niopt, iiopt, diopt, bs,
      {.isurf = *isurf,
       .nsurf = nsurf,
       .fxsurf = fxsurf,
       .conpo = conpo,
       .nefro = nefro,
       .lefro = lefro},
      {.nins = nins, .merror = *merror, .inser = inser, .imem = imem});
}

void remnulledg(int64_t* /*izor*/, int* /*nopt*/, int* /*iopt*/, double* /*dopt*/, const int* ndimn,
                const int* nnode, const int* nconi, const int* nconr, const int* /*mpoin*/,
                const int* /*melem*/, const int* /*mface*/, const int* /*mboun*/, const int* npoin,
                const int* /*nelem*/, const int* nface, const int* /*nboun*/, const double* coord,
                const int* /*intmat*/, const int* /*esuel*/, const int* bface, const int* lfasu,
                const int* fsufa, const int* bconi, const double* bconr, const int* lpoib,
                const int* /*base*/, const int* /*lpoin*/, const int* /*pmark*/,
                const int* /*tmark*/, const int* /*fmark*/, const int* /*mark*/,
                const double* /*met*/, const double* /*velem*/, const double* /*qelem*/,
                const double* /*helem*/, const double* /*aface*/, const double* /*qface*/,
                const int* /*nsurf*/, const int* /*fxsurf*/) {
  dravik::detail::report_degenerate_faces({.ndimn = *ndimn,
                                           .nnode = *nnode,
                                           .nconi = *nconi,
                                           .nconr = *nconr,
                                           .npoin = npoin,
                                           .nface = nface,
                                           .coord = coord},
                                          {.bface = bface,
                                           .lfasu = lfasu,
                                           .fsufa = fsufa,
                                           .bconi = bconi,
                                           .bconr = bconr,
                                           .lpoib = lpoib});
}

}  // extern "C"
