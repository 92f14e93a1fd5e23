#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/io/kernel_readers.h"
#include "core/io/metric_readers.h"
#include "core/io/solution_writers.h"
#include "core/io/writer_frame.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/metric/background_metric/background_metric.h"
#include "core/kernel/services/localisation/metric_input.h"
#include "core/kernel/services/mesh_walks/volume_location.h"
#include "core/kernel/services/mesh_walks/wall_distance.h"
#include "core/kernel/services/meshdb/meshdb.h"

namespace {

using dravik::detail::BackgroundMesh;
using dravik::detail::MeshView;
using dravik::detail::ReadOnly;
using dravik::detail::sized_or_exit;
using dravik::ffmt::List;

// What tells the two readers apart: their files and the names in their messages.
struct BackgroundFiles {
  const char* mesh;
  const char* sol;
  const char* title;
  const char* size_error;  // zmfmeshsize failed
  const char* read_error;  // zmfreadmesh failed
  const char* sol_error;   // zmfreadmet2 failed
};

constexpr BackgroundFiles kVolumeFiles{"back.meshb",
                                       "back.solb",
                                       "  3D Metric interpolation ",
                                       "  ## ERROR: KR_IMAIN(1): CANNOT READ BACK.MESHB ",
                                       "  ## ERROR: KR_IMAIN(2): CANNOT READ BACK.MESHB ",
                                       "  ## ERROR: KR_IMAIN: CANNOT READ BACK.SOLB "};
constexpr BackgroundFiles kSurfaceFiles{"back.surf.meshb",
                                        "back.surf.solb",
                                        "  3D Surface Metric interpolation ",
                                        "  ## ERROR: KR_IMAINCAD(1): CANNOT READ BACK.MESHB ",
                                        "  ## ERROR: KR_IMAINCAD(2): CANNOT READ BACK.MESHB ",
                                        "  ## ERROR: KR_IMAINCAD: CANNOT READ BACK.SOLB "};

// What the readers work on: the mesh and its boundary, which they only read; the metric they
// fill, the stamps and the edge lists they work in.
struct Target {
  dravik::detail::Options opt;
  ReadOnly<dravik::detail::VolumeMesh> mesh;
  ReadOnly<dravik::detail::Boundary> bnd;
  dravik::detail::Metric metric;
  dravik::detail::Stamps stamps;
  dravik::detail::EdgeWork edges;
};

// A background read for one call, with the topology built over it.
struct ReadBackground {
  int npoib = 0, neleb = 0, nfacb = 0;
  std::vector<double> coorb, metb;
  std::vector<int> intmab, esueb, bfacb, fsufb, lfasb, tmarb, fmarb;

  ReadOnly<BackgroundMesh> located() {
    return {.npobk = &npoib,
            .nelbk = &neleb,
            .nfabk = &nfacb,
            .coobk = coorb.data(),
            .metbk = metb.data(),
            .intbk = intmab.data(),
            .esubk = esueb.data(),
            .bfabk = bfacb.data(),
            .fsubk = fsufb.data(),
            .lfabk = lfasb.data(),
            .tmrbk = tmarb.data(),
            .fmrbk = fmarb.data()};
  }
};

template <class T>
T* background_rows(std::vector<T>& v, long long n, const char* label) {
  sized_or_exit(v, static_cast<std::size_t>(std::max(n, 1LL)), label);
  return v.data();
}

int name_length(const char* name) { return static_cast<int>(std::strlen(name)); }

// A metric the verbosity asked for: not written is the end of the run.
void write_interpolated(const char* name, const int* ndimn, const int* npoin, const double* met) {
  if (zmfwrtmet(name, ndimn, npoin, met, name_length(name)) == DRAVIK_WRITE_OK) return;
  (List() << "  ## ERROR: KR_IMAIN: CANNOT WRITE " << name).write();
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_IO);
}

// The reading stage: sizes, capacity, mesh, metric, report, then the background's neighbours.
// False after a reported failure.
bool read_background(const BackgroundFiles& f, const Target& v, ReadBackground& b) {
  int ok = 0;
  zmfmeshsize(f.mesh, &b.npoib, &b.neleb, &b.nfacb, &ok, name_length(f.mesh));
  if (ok != 1) {
    (List() << f.size_error).write();
    return false;
  }
  const int medge = v.edges.medge;
  if (b.npoib > medge || b.neleb > medge || b.nfacb > medge) {
    (List() << "  ## ERROR: IMAIN: BACKGROUND MESH TOO LARGE ").write();
    (List() << "  INCREASE MEDGE IN dravik.inp.para AND RE-RUN ").write();
    (List() << "  BACKGROUND MESH SIZE ARE ").write();
    (List() << "  NUMBER OF POINTS     " << b.npoib << " MEDGE " << medge).write();
    (List() << "  NUMBER OF TETRAHEDRA " << b.neleb << " MEDGE " << medge).write();
    (List() << "  NUMBER OF FACES      " << b.nfacb << " MEDGE " << medge).write();
    return false;
  }
  // The localisation keeps one entry of ledg1 and ledg2 per working vertex.
  if (*v.mesh.npoin > medge) {
    (List() << " error in "
            << "kr_imain"
            << " please increase "
            << "medge"
            << ", needed: " << *v.mesh.npoin)
        .write();
    return false;
  }
  const long long np = b.npoib, ne = b.neleb, nf = b.nfacb;
  background_rows(b.coorb, 3 * np, "kr_imain coorb");
  background_rows(b.intmab, 4 * ne, "kr_imain intmab");
  background_rows(b.esueb, 4 * ne, "kr_imain esueb");
  background_rows(b.bfacb, 4 * nf, "kr_imain bfacb");
  background_rows(b.fsufb, 4 * nf, "kr_imain fsufb");
  background_rows(b.lfasb, nf, "kr_imain lfasb");
  background_rows(b.metb, 6 * np, "kr_imain metb");
  background_rows(b.tmarb, ne, "kr_imain tmarb");
  background_rows(b.fmarb, nf, "kr_imain fmarb");

  int dim = v.mesh.ndimn;
  zmfreadmesh(f.mesh, &dim, &b.npoib, &b.neleb, &b.nfacb, b.coorb.data(), b.intmab.data(),
              b.bfacb.data(), b.lfasb.data(), &ok, name_length(f.mesh));
  if (ok != 1) {
    (List() << f.read_error).write();
    return false;
  }
  zmfreadmet2(f.sol, &dim, &b.npoib, b.metb.data(), &ok, name_length(f.sol));
  if (ok != 1) {
    (List() << f.sol_error).write();
    return false;
  }
  (List() << "  back mesh vertices   " << b.npoib).write();
  (List() << "  back mesh triangles  " << b.nfacb).write();
  (List() << "  back mesh tetrahedra " << b.neleb).write();
  (List() << "  io  cpu time  ").write();
  std::fflush(stdout);

  // The element and face lists around the background vertices have arrays of their own: the
  // caller's are sized for the working mesh.
  std::vector<int> esup1, esup2, fsup1, lface;
  const int mesup = static_cast<int>(std::max(4 * ne, 1LL));
  const int mfsup = static_cast<int>(std::max(3 * nf, 1LL));
  background_rows(esup1, mesup, "kr_imain esup1");
  background_rows(esup2, np + 2, "kr_imain esup2");
  background_rows(fsup1, mfsup, "kr_imain fsup1");
  background_rows(lface, nf, "kr_imain lface");
  int icor = 0;
  invois3(&v.mesh.nnode, &b.npoib, &b.npoib, &b.neleb, &b.neleb, &b.nfacb, &mesup, &mfsup,
          b.intmab.data(), b.esueb.data(), b.bfacb.data(), b.fsufb.data(), b.lfasb.data(),
          esup1.data(), esup2.data(), fsup1.data(), lface.data(), &icor);
  return true;
}

void close_interpolation() {
  (List() << "  Total cpu time for 3D interpolation ").write();
  std::fflush(stdout);
}

// kr_imain (fold) and kr_imaincad (locate only).
void read_and_locate(const BackgroundFiles& files, const Target& v, bool fold, int* ierro) {
  (List() << "  ").write();
  (List() << files.title).write();
  *ierro = 0;
  dravik::run_entry([&] {
    ReadBackground b;
    if (!read_background(files, v, b)) {
      *ierro = 1;
      return;
    }
    // The localisation's tags go to an array of its own, never to the caller's lpoin.
    std::vector<int> lptag;
    background_rows(lptag, *v.mesh.npoin, "kr_imain lptag");
    const ReadOnly<BackgroundMesh> back = b.located();
    if (fold) {
      if (dravik::detail::fold_background_metric(back, v.opt.dopt, v.mesh, v.bnd, v.stamps,
                                                 lptag.data(), v.metric, v.edges) != 0) {
        *ierro = 1;
        return;
      }
    } else if (dravik::detail::locate_in_background(v.mesh, v.bnd, v.stamps, lptag.data(), back,
                                                    v.edges.ledg1, v.edges.ledg2, v.edges.medge,
                                                    v.edges.inpoed) != 0) {
      *ierro = 1;
    }
    if (v.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1] >= 3) {
      write_interpolated("backmet_int.solb", &v.mesh.ndimn, v.mesh.npoin, v.metric.met);
      write_interpolated("backmet.solb", &v.mesh.ndimn, v.mesh.npoin, v.metric.mettmp);
    }
  });
  close_interpolation();
}

}  // namespace

namespace dravik::detail {

void interpolate_background_metric(MeshView& v, int* ierro) {
  read_and_locate(kVolumeFiles,
                  {.opt = v.opt,
                   .mesh = v.mesh,
                   .bnd = v.bnd,
                   .metric = v.metric,
                   .stamps = v.stamps,
                   .edges = v.edges},
                  true, ierro);
}

}  // namespace dravik::detail

extern "C" {

void kr_imain(int* nopt, int* iopt, double* dopt, const int* ndimn, const int* nnode,
              const int* nconi, const int* nconr, const int* nnmet, const int* mpoin,
              const int* melem, const int* mface, const int* mboun, const int* npoin,
              const int* nelem, const int* nface, const int* nboun, const double* coord,
              const int* intmat, const int* esuel, const int* bface, const int* lfasu,
              const int* fsufa, const int* bconi, const double* bconr, const int* lpoib, int* base,
              int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
              double* mettmp, const int* /*mesup*/, const int* /*mfsup*/, int* /*esup1*/,
              int* /*fsup1*/, int* /*fsup2*/, const int* medge, int* inpoed, int* ledge, int* ledg1,
              int* ledg2, int* ierro) {
  read_and_locate(
      kVolumeFiles,
      {.opt = {.nopt = *nopt, .iopt = iopt, .dopt = dopt},
       .mesh = {.ndimn = *ndimn,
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
       .bnd = {.bface = bface,
               .lfasu = lfasu,
               .fsufa = fsufa,
               .bconi = bconi,
               .bconr = bconr,
               .lpoib = lpoib},
       .metric = {.nnmet = *nnmet, .met = met, .mettmp = mettmp},
       .stamps = {.base = base,
                  .lpoin = lpoin,
                  .pmark = pmark,
                  .tmark = tmark,
                  .fmark = fmark,
                  .mark = mark},
       .edges =
           {.medge = *medge, .inpoed = inpoed, .ledge = ledge, .ledg1 = ledg1, .ledg2 = ledg2}},
      true, ierro);
}

void kr_imaincad(int* nopt, int* iopt, double* dopt, const int* ndimn, const int* nnode,
                 const int* nconi, const int* nconr, const int* nnmet, const int* mpoin,
                 const int* melem, const int* mface, const int* mboun, const int* npoin,
                 const int* nelem, const int* nface, const int* nboun, const double* coord,
                 const int* intmat, const int* esuel, const int* bface, const int* lfasu,
                 const int* fsufa, const int* bconi, const double* bconr, const int* lpoib,
                 int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                 double* mettmp, const int* /*mesup*/, const int* /*mfsup*/, int* /*esup1*/,
                 int* /*fsup1*/, int* /*fsup2*/, const int* medge, int* inpoed, int* ledge,
                 int* ledg1, int* ledg2, int* ierro) {
  read_and_locate(
      kSurfaceFiles,
      {.opt = {.nopt = *nopt, .iopt = iopt, .dopt = dopt},
       .mesh = {.ndimn = *ndimn,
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
       .bnd = {.bface = bface,
               .lfasu = lfasu,
               .fsufa = fsufa,
               .bconi = bconi,
               .bconr = bconr,
               .lpoib = lpoib},
       .metric = {.nnmet = *nnmet, .met = met, .mettmp = mettmp},
       .stamps = {.base = base,
                  .lpoin = lpoin,
                  .pmark = pmark,
                  .tmark = tmark,
                  .fmark = fmark,
                  .mark = mark},
       .edges =
           {.medge = *medge, .inpoed = inpoed, .ledge = ledge, .ledg1 = ledg1, .ledg2 = ledg2}},
      false, ierro);
}

void kr_inibuk(const int* ndimn, const int* npoin, const int* npoib, const double* coord,
               const double* coorb, const int* nbcel, double* bksiz, double* bkbox) {
  const int nd = *ndimn;
  for (int a = 0; a < 3; ++a) bkbox[2 * a] = bkbox[2 * a + 1] = coord[a];
  const auto widen = [&](const double* x, int n) {
    for (int p = 0; p < n; ++p)
      for (int a = 0; a < 3; ++a) {
        const double c = x[static_cast<long long>(nd) * p + a];
        bkbox[2 * a] = std::min(bkbox[2 * a], c);
        bkbox[2 * a + 1] = std::max(bkbox[2 * a + 1], c);
      }
  };
  widen(coord, *npoin);
  widen(coorb, *npoib);
  for (int k = 0; k < 6; ++k) bkbox[k] *= 1.1;
  for (int a = 0; a < 3; ++a) bksiz[a] = std::max(1e-10, bkbox[2 * a + 1] - bkbox[2 * a]) / *nbcel;
  (List() << " xmin xmax " << bkbox[0] << bkbox[1]).write();
  (List() << " ymin ymax " << bkbox[2] << bkbox[3]).write();
  (List() << " zmin zmax " << bkbox[4] << bkbox[5]).write();
  (List() << " bucket size " << bksiz[0] << bksiz[1] << bksiz[2]).write();
}

}  // extern "C"
