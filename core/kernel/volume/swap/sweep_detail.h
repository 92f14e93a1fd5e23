// What the volume sweeps share with the optimisation passes above them: the quality scale, the
// counters and the operator line of their reports, the bounded appends of their lists, the
// cavity-operator record of the volume swaps, and the sweeps over the mesh view. Not exported.
#pragma once

#include <stdint.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/foundation/fortran_format.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/mesh_view.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/meshdb/list_filters.h"
#include "core/kernel/services/report/quality_histograms.h"
#include "core/kernel/services/report/surface_histograms.h"
#include "core/kernel/services/ridge/work_space.h"
#include "core/kernel/volume/cavity/cavity_options.h"

namespace dravik::detail {

// A raw tetrahedron quality times this is its normalised value (regular tetrahedron 1).
inline constexpr double kTetQualityScale = 0.048112522432468816;

// Counters the passes zero: the first min(6, n) entries.
inline void zero_counters(int n, int* stat) { std::fill(stat, stat + std::clamp(n, 0, 6), 0); }

inline void print_text(const char* text) { say(text).write(); }
inline void print_text(const std::string& text) { std::printf("%s\n", text.c_str()); }

// The operator statistics line of the volume passes, from a record s(1:6): s(5) tested, s(2)
// face swaps, s(3) edge swaps, s(4) cavity swaps, s(1) rejected, s(6) removed.
inline void print_operator_line(const int* s) {
  using ffmt::I;
  print_text(I(s[4], 10) + " tested " + I(s[1], 10) + " face-swap " + I(s[2], 10) + " edge-swap" +
             I(s[3], 10) + " cavity-swap " + I(s[0], 10) + " rejected " + I(s[5], 10) +
             " removed ");
}

// What a quality histogram covers: every tetrahedron, or the tetrahedra or the boundary faces
// stamped with the current mark.
enum class HistogramScope { tets, stamped_tets, stamped_faces };

// The quality histogram of `scope`; over stamped tetrahedra their statistics go to
// stat_qua(nstat_qua).
inline void quality_histogram(const MeshView& v, HistogramScope scope, int nstat_qua = 0,
                              double* stat_qua = nullptr) {
  switch (scope) {
    case HistogramScope::tets:
      histelmqua(v.mesh.npoin, v.mesh.nelem, v.mesh.coord, v.meas.qelem, v.mesh.intmat);
      break;
    case HistogramScope::stamped_tets:
      histelmquamrk(v.mesh.npoin, v.mesh.nelem, v.mesh.coord, v.meas.velem, v.meas.qelem,
                    v.meas.helem, v.mesh.intmat, v.stamps.mark, v.stamps.tmark, &nstat_qua,
                    stat_qua);
      break;
    case HistogramScope::stamped_faces:
      histfacquamrk(v.mesh.npoin, v.mesh.nface, v.mesh.coord, v.meas.qface, v.bnd.bface,
                    v.stamps.mark, v.stamps.fmark);
      break;
  }
}

// The histogram of every tetrahedron that a volume sweep prints before and after its work at
// verbosity 10 and above.
inline void sweep_histogram(const MeshView& v) {
  if (v.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1] < 10) return;
  quality_histogram(v, HistogramScope::tets);
  print_text("  ");
}

// Domain `colour` is to be optimised.
inline bool tagged(int ndomn, const int* tagvol, int colour) {
  return colour >= 1 && colour <= ndomn && tagvol[colour - 1] == 1;
}

// Appends v to list(1:n) of capacity cap; false (nothing written) when the list is full.
inline bool append_bounded(int cap, int& n, int* list, int v) {
  if (n >= cap) return false;
  list[n++] = v;
  return true;
}

// Appends add(1:nadd) to the caller's front lefro(1:nefro) of capacity mefro, purging it of
// dead tetrahedra first when it would overflow; when it still cannot hold them all, nothing
// is appended and the front keeps what it had.
inline void append_to_front(int nnode, int nelem, const int* intmat, int nadd, const int* add,
                            int mefro, int& nefro, int* lefro) {
  if (nadd < 1) return;
  if (nefro + nadd > mefro) cmparray(&nnode, &nelem, &nefro, intmat, lefro);
  if (nefro + nadd > mefro) {
    print_text("  ## not enough space to store front of elements ");
    return;
  }
  std::copy(add, add + nadd, lefro + nefro);
  nefro += nadd;
}

// The cavity-operator record of the volume swaps and reinsertion: default settings for 500
// slots, colours kept, 10 growing steps and no point removed (30 steps, removal allowed, from
// strategy 2 on), no approximation test, volume only.
inline constexpr int kOptionSlots = 500;
inline void volume_cavity_options(int icav, int* iiopt, double* diopt) {
  const int n = kOptionSlots, one = 1, norem = icav >= 2 ? 0 : 1, steps = icav >= 2 ? 30 : 10;
  const double off = -1.0;
  inssetopt(&n, iiopt, diopt);
  insseticol(&n, iiopt, diopt, &one);
  inssetngwstp(&n, iiopt, diopt, &steps);
  inssetnorempts(&n, iiopt, diopt, &norem);
  inssetgeoapp(&n, iiopt, diopt, &off);
  inssetivolonly(&n, iiopt, diopt, &one);
}

// What a volume sweep works in beside the mesh view, which its callers fill differently: the
// fixed surfaces, the slots the operators empty, the two pools (ledg2 alone, a tetrahedron
// array, for the smoothing), and the caller's front lefro(1:nefro) of capacity mefro, read and
// fed when ifro > 0.
struct SweepLists {
  const int* fxsurf;
  int* lefre;
  int *ledg1, *ledg2;
  const int *ifro, *mefro;
  int *nefro, *lefro;
};

// What a volume sweep reads before its work: the swap strategy icav, the threshold (qunchknrm
// as set, qunchk on the raw quality scale), the height target, the cavity-operator record and
// the memory slots.
struct SweepSetup {
  int icav = 0;
  double qunchknrm = 0, qunchk = 0, htar2 = 0;
  int iiopt[kOptionSlots];
  double diopt[kOptionSlots];
  int memspa[8];
};

// Zeroes the counters gstat(1:nstat) and reads the settings, after the opening histogram;
// false when the mesh is empty or the swaps are off, and the sweep does nothing.
inline bool begin_sweep(MeshView& v, int nstat, int* gstat, SweepSetup& s) {
  zero_counters(nstat, gstat);
  int doswap = 0;
  kr_getvolswap(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &doswap);
  if (*v.mesh.nelem <= 0 || doswap < 1) return false;
  kr_getvolswapstra(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &s.icav);
  kr_getvolswapqunchk(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &s.qunchknrm);
  sweep_histogram(v);
  s.qunchk = s.qunchknrm / kTetQualityScale;
  s.htar2 = v.opt.dopt[DRAVIK_DOPT_HEIGHT_TARGET2 - 1];
  volume_cavity_options(s.icav, s.iiopt, s.diopt);
  inimemspace(v.mesh.nboun, v.mesh.npoin, v.mesh.nelem, v.mesh.nface, s.memspa);
  return true;
}

// The first pool of a sweep: the bad tetrahedra (above qunchk) of the selected domains, from
// the caller's front or from the whole mesh, in pool (capacity medge); every scanned
// tetrahedron gets its swap flag in ledge, 0, or -2 outside the selected domains. Its size.
inline int first_pool(MeshView& v, const ReadOnly<LinesSurfaces>& lines, const SweepLists& l,
                      double qunchk, int* pool) {
  int n = 0;
  auto scan = [&](int ie) {
    if (ie < 1 || ie > *v.mesh.nelem) return;
    if (tagged(*lines.ndomn, lines.tagvol, v.meas.coltet[ie - 1])) {
      v.edges.ledge[ie - 1] = 0;
      if (v.mesh.intmat[v.mesh.nnode * (ie - 1)] > 0 && v.meas.qelem[ie - 1] > qunchk)
        append_bounded(v.edges.medge, n, pool, ie);
    } else {
      v.edges.ledge[ie - 1] = -2;
    }
  };
  if (*l.ifro > 0)
    for (int k = 0; k < *l.nefro; ++k) scan(l.lefro[k]);
  else
    for (int ie = 1; ie <= *v.mesh.nelem; ++ie) scan(ie);
  return n;
}

// The cavity operator's option block and the run's handle.
struct CavityOptionBlock {
  int64_t* izor;
  int niopt;
  int* iiopt;
  double* diopt;
};

// The lists of a cavity swap: the cavity elsup(1:nesup) (room mesup), its boundary faces (room
// mfsup), the best cavity found (room meopt) and the statistics istat, rstat(nstat).
struct CavitySwapLists {
  int mesup;
  int* nesup;
  int* elsup;
  int mfsup;
  int* fasup;
  int meopt;
  int* elopt;
  int nstat;
  int* istat;
  double* rstat;
};

// kr_swapgen over the records: the best cavity around tetrahedron ielem, from its faces and
// edges, remeshed from its best apex; the surfaces fxsurf flags stay fixed.
void swap_cavity(const CavityOptionBlock& o, const VolumeMesh& mesh, const Boundary& bnd,
                 const Metric& metric, const Measures& meas, const Stamps& st, int nsurf,
                 const int* fxsurf, double htar2, int ielem, const CavitySwapLists& w, int* ierro,
                 int* imem);

// delselvoswp: the Delaunay cavity elsup(1:nesup) (room mesup) of ipnew grown within the colour
// of its first tetrahedron, by delcrit when icrit = 1, else delcritiso; ierro 1 when the first
// tetrahedra mix colours or the room is reached.
void grow_swap_cavity(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Metric>& metric,
                      const Stamps& stamps, const int* coltet, int ipnew, int icrit, int mesup,
                      int* nesup, int* elsup, int* iwarn, int* ierro);

// kr_swapvol over the view and the lines and domains it only reads: ledge, medge and the mesh
// come from the view.
void swap_volume(MeshView& v, const ReadOnly<LinesSurfaces>& lines, const SweepLists& l, int nstat,
                 int* gstat);

// kr_swaploc over the view: swapall on the live, unflagged tetrahedra of elsup(1..nesup), with
// ledge as the swap flags; returns the number of swaps.
int swap_local(MeshView& v, int nesup, const int* elsup);

// Where the volume swap pass leaves the quality statistics of its last pass.
struct QualityStats {
  double *vmin, *vmax, *qemin, *qemax, *amin, *amax, *qfmin, *qfmax;
};
// kr_swapvol0 over the view: ledge the swap flags.
void swap_volume_passes(MeshView& v, int strat, const QualityStats& st);

}  // namespace dravik::detail
