#include "core/kernel/layers/layer_body/forced_layers.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/io/kernel_readers.h"
#include "core/io/selection_files.h"
#include "core/io/solution_writers.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/layers/forced_layer/admissible_moves.h"
#include "core/kernel/layers/normal_links/layer_arrays.h"
#include "core/kernel/services/mesh_walks/wall_distance.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "core/kernel/services/quality/volume.h"

namespace {

using dravik::detail::sized_or_exit;
using dravik::ffmt::List;

// An output the mode was asked for and could not deliver ends the run.
// (0 is the writers' "complete on disk"; their header would clash with the messages here.)
void forbl_written(int status, const char* name) {
  if (status == 0) return;
  (List() << "  ## ERROR: KR_FORBL: CANNOT WRITE " << name).write();
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_IO);
}

}  // namespace

namespace dravik::detail {

void force_layers(const Options& o, const VolumeMesh& m, const Boundary& b, const LinesSurfaces& l,
                  const Stamps& st, const Metric& mt, const Measures& ms, const EdgeWork& e,
                  const VertexWork& w, const LayerSurfaces& ls, const Solution& sol,
                  double* /*fabom*/) {
  (List() << "    ").write();
  (List() << "    ").write();
  (List() << "  FORCE BOUNDARY LAYER MESH ").write();
  (List() << "  read body surfaces from ggen or file body.surf").write();
  int ntag = 0;
  readbodysurf(l.nsurf, l.bsurf, &ntag);
  ovl_fifabo(&m.nnode, &m.mface, m.nface, ls.nfabo, b.bface, b.lfasu, ls.bfabo, st.fmark, e.ledg1,
             l.nsurf, l.bsurf);
  if (*ls.nfabo == 0) {
    (List() << "  ## INFO: KR_MOVBL: NO BODY DEFINED: NO DISTANCE MAP COMPUTED ").write();
    (List() << "  MODIFY dravik.inp.ggen FILE WITH cad OR CREATE FILE body.surf ").write();
    (List() << "  AND RE-RUN ").write();
    std::fflush(stdout);
    dravik::raise_exit(DRAVIK_EXIT_IO);
  }
  // The edge work arrays hold the vertex states, zones and record numbers of the distance map,
  // and the face kinds of its walls.
  const int np = *m.npoin;
  if (e.medge < std::max(np, *ls.nfabo)) {
    (List() << "  ## ERROR: KR_FORBL: INCREASE MEDGE " << e.medge).write();
    (List() << "  NEEDED " << std::max(np, *ls.nfabo)).write();
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  auto bo = dravik::table(ls.bfabo, m.nnode);
  for (int i = 1; i <= *ls.nfabo; ++i) bo(4, i) = e.ledg1[i - 1];

  dravik::run_entry([&] {
    (List() << "  computing distance map from the bodies ").write();
    const int nnofa = 3, npoi1 = np + 1;
    // The around-point lists are the call's own: the entry's need not be sized for them, and
    // their offsets run to npoi1 + 1, past a vertex array.
    const int mlist = std::max(4 * *m.nelem, 3 * *ls.nfabo) + 1;
    std::vector<int> lists, offsets;
    sized_or_exit(lists, static_cast<std::size_t>(mlist), "kr_forbl esup1");
    sized_or_exit(offsets, static_cast<std::size_t>(np) + 2, "kr_forbl esup2");
    blfindditw(&m.ndimn, &m.nnode, &nnofa, &m.nnode, &m.nconi, m.nboun, m.nelem, m.npoin, ls.nfabo,
               &npoi1, &mlist, b.bconi, m.intmat, e.ledge, ls.bfabo, w.facwp, e.ledg1, lists.data(),
               offsets.data(), ls.fsubo, e.ledg2, e.ledg3, m.coord, w.dispw, sol.gradf, w.vpoin);
    if (o.iopt[DRAVIK_IOPT_VERBOSITY - 1] >= 3 || dbugf != 0) {
      static constexpr char kDist[] = "dist.solb";
      const int one = 1;
      forbl_written(
          zmfwrtsol(kDist, &m.ndimn, &one, m.npoin, w.dispw, static_cast<int>(sizeof kDist - 1)),
          kDist);
    }
    (List() << "  resetting points and tets colors").write();
    for (int ie = 0; ie < *m.nelem; ++ie) ms.coltet[ie] = 0;
    for (int ip = 0; ip < np; ++ip) ms.colpoi[ip] = 0;
    (List() << "  tagging starting points").write();
    for (int i = 1; i <= *ls.nfabo; ++i)
      for (int j = 1; j <= 3; ++j) ms.colpoi[bo(j, i) - 1] = 1;
    int nplay = 0;
    for (int ip = 1; ip <= np; ++ip) {
      if (w.facwp[ip - 1] > 0) w.facwp[ip - 1] = bo(4, w.facwp[ip - 1]);
      nplay += ms.colpoi[ip - 1] == 1;
    }
    (List() << "  " << nplay << " points in layer 1").write();
    (List() << "  allocating additional memory (optimal BL-Mesh)").write();
    (List() << "  5 normals per point maximum ").write();
    int mldat = dravik::layer::kPointRowsForced, mlnor = 3 * nplay, nlnor = 0;
    std::vector<int> bldat;
    std::vector<double> blnor, blsiz;
    sized_or_exit(bldat, static_cast<std::size_t>(mldat) * nplay, "kr_forbl bldat");
    sized_or_exit(blnor, 3 * static_cast<std::size_t>(mlnor), "kr_forbl blnor");
    sized_or_exit(blsiz, static_cast<std::size_t>(mlnor), "kr_forbl blsiz");
    auto dat = dravik::table(bldat.data(), mldat);
    int ipl = 0;
    for (int ip = 1; ip <= np; ++ip) {
      e.ledg1[ip - 1] = 0;
      if (ms.colpoi[ip - 1] != 1) continue;
      e.ledg1[ip - 1] = ++ipl;
      dat(1, ipl) = ip;
    }
    int ok = 0;
    dravik::detail::read_displacements(m.npoin, e.ledg1, bldat.data(), mldat, &mlnor, &nlnor,
                                       blnor.data(), &ok);
    if (ok != 1) {
      (List() << "  ## ERROR: GFREADDISP: CANNOT READ TARGET SURFACE ").write();
      std::fflush(stdout);
      dravik::raise_exit(DRAVIK_EXIT_IO);
    }
    (List() << "  Number of target points read " << nlnor).write();
    static constexpr char kDisp[] = "kesh-disp.solb";
    forbl_written(dravik::detail::write_target_moves(kDisp, &m.ndimn, bldat.data(), mldat, m.npoin,
                                                     m.coord, e.ledg1, blnor.data(),
                                                     static_cast<int>(sizeof kDisp - 1)),
                  kDisp);
    // Volumes and areas in a list of their own: the edge reals need not hold both.
    std::vector<double> measures;
    sized_or_exit(measures, static_cast<std::size_t>(*m.nelem) + *m.nface + 1, "kr_forbl volumes");
    double vmin = 1e30, vmax = -1, amin = 1e30, amax = -1;
    const int first = 1, idiag = 1;
    int iroff = 0;
    voltet(&m.ndimn, &m.nnode, &mt.nnmet, m.npoin, m.nelem, &first, m.nelem, m.intmat, m.coord,
           measures.data(), &vmin, &vmax, &idiag, &iroff);
    double* aface = measures.data() + *m.nelem;
    airfa(&m.ndimn, &m.nnode, m.npoin, m.nface, &first, m.nface, b.bface, m.coord, aface, &amin,
          &amax);
    (List() << " Volume min-max " << vmin << vmax << " Air " << amin << amax).write();
    report_admissible_moves(m, st, measures.data(),
                            {.mldat = mldat,
                             .nplay = &nplay,
                             .nlnor = &nlnor,
                             .bldat = bldat.data(),
                             .blnor = blnor.data(),
                             .blsiz = blsiz.data(),
                             .vpoin = w.vpoin},
                            e.ledg2);
  });
}

}  // namespace dravik::detail

extern "C" {

void kr_forbl(int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode, int* nconi, int* nconr,
              int* nnmet, int* mpoin, int* melem, int* mface, int* mboun, int* npoin, int* nelem,
              int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
              int* lfasu, int* fsufa, int* bconi, double* bconr, int* npoli, int* nstol, int* nline,
              int* nstos, int* nsurf, int* llin1, int* llin2, int* lsur1, int* lsur2, int* bsurf,
              int* lpoib, int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
              int* /*nuref*/, int* /*luref*/, double* /*ruref*/, int* /*nhrbx*/, int* /*lhrbx*/,
              double* /*chrbx*/, int* /*ntype*/, int* /*neqns*/, int* /*netot*/, int* /*nttur*/,
              double* /*unkno*/, double* /*untur*/, double* /*field*/, double* gradf,
              double* /*hessf*/, double* met, double* /*surfmet*/, double* vpoin, double* vpoi1,
              int* medge, int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ledg3,
              double* /*vedge*/, double* /*vedg1*/, int* colpoi, int* coltet, int* nfabo,
              int* bfabo, int* fsubo, double* dispw, int* facwp, int* /*mesup*/, int* /*mfsup*/,
              int* /*esup1*/, int* /*fsup1*/, int* /*esup2*/, double* mettmp, double* fabom) {
  dravik::detail::force_layers(
      {.nopt = *nopt, .iopt = iopt, .dopt = dopt},
      {.ndimn = *ndimn,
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
       .esuel = esuel},
      {.bface = bface,
       .lfasu = lfasu,
       .fsufa = fsufa,
       .bconi = bconi,
       .bconr = bconr,
       .lpoib = lpoib},
      {.npoli = npoli,
       .nstol = nstol,
       .nline = nline,
       .nstos = nstos,
       .nsurf = nsurf,
       .llin1 = llin1,
       .llin2 = llin2,
       .lsur1 = lsur1,
       .lsur2 = lsur2,
       .bsurf = bsurf},
      {.base = base, .lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
      {.nnmet = *nnmet, .met = met, .mettmp = mettmp}, {.colpoi = colpoi, .coltet = coltet},
      {.medge = *medge,
       .inpoed = inpoed,
       .ledge = ledge,
       .ledg1 = ledg1,
       .ledg2 = ledg2,
       .ledg3 = ledg3},
      {.vpoin = vpoin, .vpoi1 = vpoi1, .dispw = dispw, .facwp = facwp},
      {.nfabo = nfabo, .bfabo = bfabo, .fsubo = fsubo}, {.gradf = gradf}, fabom);
}

}  // extern "C"
