// The L-BFGS volume optimisation pass over the kernel's records, with its smoothing and swap
// phase and its reports, for the exported entries of lbfgs_volume_pass.h. Not exported.
#pragma once

#include "core/kernel/base/common/mesh_view.h"

namespace dravik::detail {

// The element front of the smoothing and swap phase: its switch, room, count and entries.
struct PassFront {
  int* ifro = nullptr;
  int mefro = 0;
  int* nefro = nullptr;
  int* ledg3 = nullptr;
};

// Thresholds (normalised, as read from the options) and switches of that phase.
struct SmoothSwap {
  double qunchkswa = 0, qunchksmo = 0;
  int dosmo = 0, doswa = 0;
};

// optim_prints: the input (stage 0) or output report of the tagged region; the worst
// normalised quality of its quality report.
double report_optimised_region(MeshView& v, int stage, int* nedge, int nstat_qua, double* stat_qua);

// std_smoswap: niter iterations (fewer than 1: 20, written back) of swaps and smoothing over the
// tagged tetrahedra above the smaller threshold.
void smooth_and_swap(MeshView& v, const int* fxsurf, const PassFront& f, int nstat_move,
                     int* stat_move, int nstat_swap, int* stat_swap, const SmoothSwap& s,
                     int* niter);

// "    Iteration k      swaps swap performed ... last smoothed ".
void print_iteration_line(int k, int swaps, int rejected, int removed, int last);

// kr_optimvol_lbfgs over the view; tagvol is the domain tags the pass may add to.
void optimise_volume_lbfgs(MeshView& v, int* tagvol, int nstat_qua, double* stat_qua, int nstat_len,
                           double* stat_len);

}  // namespace dravik::detail
