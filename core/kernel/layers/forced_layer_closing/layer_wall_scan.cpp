// The wall scan refuses a wall vertex that is not of layer colour 1 and lists the neighbours
// of the wall that are not, then writes the compacted mesh with its colours: that is where its
// run ends. The degree report runs the vertex degrees around the quality limits.
#include <cstdio>
#include <cstring>

#include "core/dumps/volume_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/io/selection_files.h"
#include "core/io/solution_writers.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/layers/forced_layer_closing/layer_compaction.h"
#include "core/kernel/layers/forced_layer_closing/layer_region_forms.h"
#include "core/kernel/layers/forced_layer_closing/layer_region_passes.h"
#include "core/kernel/services/quality/element_geometry.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/vertex_degrees/vertex_degrees.h"

namespace dravik::detail::wall_scan {

constexpr int kBallTets = 3000, kNeighbours = 500, kDegreeList = 3000, kWallScans = 9;
constexpr double kNoLimit = 1000000.0;
// The writers' status of a complete file (DRAVIK_WRITE_OK of their frame, whose header brings
// a second `say`).
constexpr int kWritten = 0;

struct SurfaceTags : dravik::WorkUse<int> {
  static constexpr char name[] = "LAYER SCAN SURFACE TAGS";
};
struct ScanBall : dravik::WorkUse<int> {
  static constexpr char name[] = "LAYER SCAN BALL";
};
struct ScanNeighbours : dravik::WorkUse<int> {
  static constexpr char name[] = "LAYER SCAN NEIGHBOURS";
};
struct DegreeLists : dravik::WorkUse<int> {
  static constexpr char name[] = "LAYER REPORT DEGREE LISTS";
};

struct WallScan {
  const RegionPass& r;
  double sizlay;
  int nplay;
};

// The neighbours of the wall vertices that are not of colour 1, listed kWallScans times.
void scan_wall(const WallScan& w) {
  const RegionPass& r = w.r;
  const VolumeMesh& m = r.mesh;
  const auto bf = dravik::table<4>(r.bnd.bface);
  const int* col = r.fields.colpoi;
  dravik::WorkLease<ScanBall> ball(2 * kBallTets);
  dravik::WorkLease<ScanNeighbours> nbr(3 * kNeighbours);
  int *elsup = ball.data(), *ilsup = ball.data() + kBallTets;
  int *hash = nbr.data(), *hashfr = nbr.data() + kNeighbours, *hashel = hashfr + kNeighbours;
  for (int scan = 1; scan <= kWallScans; ++scan) {
    for (int t = 1; t <= *m.nelem; ++t) r.ledge[t - 1] = 1;
    (say(" sizlay ") << w.sizlay).write();
    (say(" nplay  ") << w.nplay).write();
    dravik::kernel::for_each_live_face(bf, *m.nface, [&](int f) {
      const int t = bf(4, f);
      if (!tet_in(r, t) || r.ledge[t - 1] <= 0) return;
      if (by_reference(r.blref, r.nsurf, r.bnd.lfasu[f - 1]) == 0) return;
      for (int j = 1; j <= 3; ++j) {
        const int p = bf(j, f);
        const int colour = vertex_in(r, p) ? col[p - 1] : 0;
        if (colour != 1) {
          say("  ## ERROR: WRONG POINT COLOR ").write();
          (say("  COLOR ") << colour).write();
          (say("  POINT ") << p << " ON FACE ").write();
          (say("  FACE = ") << bf(1, f) << bf(2, f) << bf(3, f)).write();
          std::fflush(stdout);
          dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
        }
        int nesup = 0, degre = 0, degfr = 0, nhash = 0, ierro = 0;
        edge3(&m.nnode, m.npoin, m.nelem, m.intmat, m.esuel, r.stamps.pmark, r.stamps.tmark,
              r.stamps.mark, &p, &t, &kBallTets, &nesup, elsup, ilsup, &degre, &degfr, &kNeighbours,
              &nhash, hash, hashfr, hashel, &ierro);
        if (ierro != 0) {
          say("  ## ERROR: EDGE3 FAILED ON POINT ").write();
          (say("  IP = ") << p).write();
          std::fflush(stdout);
          const bool full = nesup >= kBallTets || nhash >= kNeighbours;
          dravik::raise_exit(full ? DRAVIK_EXIT_BUFFER : DRAVIK_EXIT_TOPOLOGY);
        }
        for (int k = 0; k < nhash; ++k)
          if (col[hash[k] - 1] != 1)
            (say(" scanning ") << p << hash[k] << " size " << w.sizlay).write();
      }
    });
  }
}

// A file the scan must deliver; a failed write ends the run with code 14.
void deliver(const char* name, int status) {
  if (status != kWritten) dravik::raise_write_failure(name);
}

[[noreturn]] void layer_surface(const WallScan& w) {
  const RegionPass& r = w.r;
  const VolumeMesh& m = r.mesh;
  *r.imem = 0;
  bool scan = true;
  if (!surface_switch_on(r)) {
    say("  BL  Surface Mesh adaptation skipped ").write();
    scan = false;
  } else if (r.nsurf > kRegionMaxSurfaces) {
    say("  ## WARNING: INCREASE MSURF IN KR_UNITMSH").write();
    (say("  NEEDED ") << r.nsurf).write();
    (say("CURRENT VALUE") << kRegionMaxSurfaces).write();
    say("  => Surface Mesh adaptation skipped ").write();
    scan = false;
  }
  if (scan) {
    dravik::WorkLease<SurfaceTags> tagsurf(kRegionMaxSurfaces);
    int msurf = kRegionMaxSurfaces, nsurf = r.nsurf;
    readsurf(&msurf, &nsurf, tagsurf.data());
    (say("  BL  Surface Mesh adaptation, Layer distance ") << w.sizlay).write();
    (say("  Threshold move ") << kRegionBandLow * w.sizlay << kRegionBandHigh * w.sizlay).write();
    scan_wall(w);
  }
  const Boundary& b = r.bnd;
  const Stamps& st = r.stamps;
  const RegionFields& f = r.fields;
  bl_cmpmsh4(&m.ndimn, &m.nnode, m.npoin, m.nboun, m.nelem, m.nface, &m.nconi, &m.nconr, m.coord,
             m.intmat, m.esuel, b.bface, b.fsufa, b.lfasu, b.lpoib, b.bconi, b.bconr, st.lpoin,
             st.pmark, st.tmark, st.fmark, st.mark, st.base, &r.nfabo, r.bfabo, f.dispw, f.grapw,
             r.metric.met, f.colpoi, r.meas.coltet, f.field, f.metfd, r.meas.velem, r.meas.qelem,
             r.meas.aface, r.meas.qface, r.ledge);
  const char* mesh = "color.meshb";
  deliver(mesh, zmfwrtmsh3(mesh, &m.ndimn, m.npoin, m.nelem, m.nface, m.coord, f.colpoi, m.intmat,
                           r.meas.coltet, b.bface, b.lfasu, static_cast<int>(std::strlen(mesh))));
  const char* sol = "color.solb";
  const int one = 1;
  deliver(sol,
          zmfwrtsol(sol, &m.ndimn, &one, m.npoin, f.dispw, static_cast<int>(std::strlen(sol))));
  dravik::raise_exit(DRAVIK_EXIT_NORMAL);
}

}  // namespace dravik::detail::wall_scan

extern "C" {

void bl_layersurf(const int* nopt, const int* iopt, const double* dopt, const int* ndimn,
                  const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                  const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                  int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                  int* lfasu, int* fsufa, int* bconi, double* bconr, const int*, const int*,
                  const int*, const int*, const int* nsurf, const int*, const int*, const int*,
                  const int*, const int*, int* lpoib, int* base, int*, int* lpoin, int* pmark,
                  int* tmark, int* fmark, int* mark, double* field, double* metfd, double* velem,
                  double* qelem, double* aface, double* qface, double*, double*, double*, double*,
                  double*, double*, double*, double*, double*, const double*, const int*,
                  const int*, const int*, const int*, const int* nplay, const int*, const int*,
                  int*, double*, int*, int*, int*, int*, const double* sizlay, const int* blref,
                  const int* nfabo, int* bfabo, double* dispw, double* grapw, double* met,
                  int* colpoi, int* coltet, const int*, int*, int* ledge, int*, int*, int*,
                  int* imem) {
  using namespace dravik::detail;
  RegionPass r =
      region_pass(nopt, iopt, dopt, ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, npoin,
                  nelem, nface, nboun, coord, intmat, esuel, bface, lfasu, fsufa, bconi, bconr,
                  lpoib, base, lpoin, pmark, tmark, fmark, mark, nsurf);
  attach_layer(r, {field, metfd, velem, qelem, aface, qface, dispw, grapw, met, colpoi, coltet,
                   blref, nfabo, bfabo, ledge, imem});
  dravik::run_entry(
      [&] { wall_scan::layer_surface({.r = r, .sizlay = *sizlay, .nplay = *nplay}); });
}

void bl_unitmsh(const int*, const int*, const int*, const double* dopt, const int* ndimn,
                const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                const int* melem, const int* mface, const int* mboun, const int* npoin,
                const int* nelem, const int* nface, const int* nboun, const double* coord,
                const int* intmat, const int* esuel, const int* bface, const int* lfasu,
                const int* fsufa, const int* bconi, const double* bconr, const int*, const int*,
                const int*, const int*, const int*, const int*, const int*, const int*, const int*,
                const int*, const int* lpoib, int* base, const int* lpoin, int*, int* tmark,
                int* fmark, int* mark, const int*, const int*, const int*, const int*, const int*,
                const int*, const double*, const double*, const double*, const double*,
                const double*, const double*, const double*, const double*, const double*,
                const double* qemax, const double*, const double*, const double*, const double*,
                const int*, const int*, const int*, const int*, const int*, const int*, const int*,
                const double*, const double*, const int*, const int*, const int*, const double*,
                const double*, const double*, const int*, const int*, const int*, const int*, int*,
                int*, int*, int*, int* imem) {
  using dravik::detail::say;
  using namespace dravik::detail::wall_scan;
  *imem = 0;
  dravik::run_entry([&] {
    dravik::WorkLease<DegreeLists> lists(2 * kDegreeList);
    const int room = kDegreeList, no_face = 0;
    const auto degrees = [&] {
      kr_optdeg(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, npoin, nelem, nface, nboun,
                coord, intmat, esuel, bface, lfasu, fsufa, bconi, bconr, lpoib, base, &room,
                lists.data(), lists.data() + kDegreeList, &no_face, lpoin, tmark, fmark, mark);
    };
    degrees();
    const double tol = dopt[DRAVIK_DOPT_BL_REGION_TOLERANCE - 1];
    const double qmax = dopt[DRAVIK_DOPT_BL_REGION_MAX_QUALITY - 1];
    const double q1 = tol > 0 ? tol : kNoLimit;
    const double q2 =
        qmax > 0 ? qmax : (qmax < 0 ? kNoLimit : *qemax * dravik::detail::kInvTetQuality);
    say(" ").write();
    (say("  BL  Quality tolerance ") << q1 << " Maximal quality " << q2).write();
    degrees();
  });
}

}  // extern "C"
