// Helpers the metric routines share among their files; not exported.
#pragma once

namespace dravik::detail {

// The length of an edge whose size varies geometrically between end lengths l1 and l2.
double log_mean(double l1, double l2);

// logm = log of the metric m of vertex ip (6 packed entries); a metric that is not positive
// definite is reported and ends the run with the invalid-metric code.
void vertex_log(int ip, const double* m, double* logm);

// Divides the weighted sums of logarithms field(nnmet, npoin) by their weights vpoin and takes
// the exponential; lbdmin * I where a vertex has no weight.
void finish_log_mean_iso(int npoin, int nnmet, double* field, const double* vpoin, double lbdmin);

}  // namespace dravik::detail
