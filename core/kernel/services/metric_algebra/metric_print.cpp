#include "core/kernel/services/metric_algebra/metric_print.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/foundation/fortran_format.h"
#include "core/kernel/services/metric_algebra/spectral.h"

namespace {

using dravik::ffmt::List;

// Three rows of three E20.10 fields: the name and " = [" open the first, "]" closes the last.
void print_rows(const char* name, int len, const double (&row)[3][3]) {
  for (int i = 0; i < 3; ++i) {
    std::string line = i == 0 ? std::string(name, len > 0 ? len : 0) + " = [" : std::string();
    for (int j = 0; j < 3; ++j) line += dravik::ffmt::E(row[i][j], 20, 10);
    if (i == 2) line += "]";
    std::puts(line.c_str());
  }
}

// "  name = [ a b c ... ]" (N entries) as one list-directed record.
template <int N = 3, class T>
void print_entries(const char* name, int len, const T* v) {
  List line;
  line << "  " << std::string(name, len > 0 ? len : 0) << " = [";
  for (int k = 0; k < N; ++k) line << v[k];
  (line << "]").write();
}

void print_eigenvalues(const double* met) {
  double val[3], vec[9];
  eigen3(met, val, vec);
  (List() << " eigval " << val[0] << val[1] << val[2]).write();
}

}  // namespace

extern "C" {

void printmatrix(const char* name, const double* mat, int len) {
  const double row[3][3] = {
      {mat[0], mat[3], mat[6]}, {mat[1], mat[4], mat[7]}, {mat[2], mat[5], mat[8]}};
  print_rows(name, len, row);
}

void printfac(const char* name, const int* bface, int len) { print_entries(name, len, bface); }

void printtet(const char* name, const int* intmat, int len) { print_entries<4>(name, len, intmat); }

void printcoord(const char* name, const double* coord, int len) { print_entries(name, len, coord); }

void printmetric(const char* name, const double* met, int len) {
  const double row[3][3] = {
      {met[0], met[1], met[2]}, {met[1], met[3], met[4]}, {met[2], met[4], met[5]}};
  print_rows(name, len, row);
}

void printmetricinfo(const double* met) {
  double val[3], vec[9];
  eigen3(met, val, vec);
  for (double l : val) (List() << " vp " << l << " size " << 1.0 / std::sqrt(l)).write();
}

void test_eigen(void) {
  const double met[6] = {308239744.704635, 181794775.925201,  -23843719.4025173,
                         107219594.881779, -14062636.9586363, 409020712.281656};
  print_eigenvalues(met);
}

void test_eigen_met0(const double* met0) { print_eigenvalues(met0); }

void getunitelem(double* coord, double* umet, int* is) {
  const double c[12] = {0.0, 0.0, 0.0, 0.8660254037844386,  0.5, 0.0,
                        0.0, 1.0, 0.0, 0.28867513459481287, 0.5, 0.8164965809277259};
  for (int k = 0; k < 12; ++k) coord[k] = c[k];
  for (int k = 0; k < 36; ++k) umet[k] = (k % 9) % 4 == 0 ? 1.0 : 0.0;
  for (int k = 0; k < 4; ++k) is[k] = k + 1;
}

void getanisomet(double* met) {
  const double d1 = 1.03633464605766, d2 = 0.885669351890183, d3 = 0.890496002052156;
  const double o12 = 0.459443340691932, o13 = -0.037577309880911, o23 = 0.462343457715147;
  const double m[9] = {d1, o12, o13, o12, d2, o23, o13, o23, d3};
  for (int k = 0; k < 9; ++k) met[k] = m[k];
}

double anafun(const double* x, const double* y, const double* z) {
  const double f = *x * *x + 2.0 * *y * *y + 3.0 * *z * *z;
  (List() << f).write();
  return f;
}

void ganafun(double* grad, const double* x, const double* y, const double* z) {
  grad[0] = 2.0 * *x;
  grad[1] = 4.0 * *y;
  grad[2] = 6.0 * *z;
}

}  // extern "C"
