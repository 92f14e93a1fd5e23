// A user size-source library as users build them: plain C functions of the shapes the source
// file names. The metric function asks for sizes 1/2, 1/3, 1/4 along x, y, z; the distance
// function for size 0.1 + d/2 everywhere.
extern "C" {

void funmet(double, double, double, double* met) {
  met[0] = 4.0;
  met[3] = 9.0;
  met[5] = 16.0;
}

void dstfun(double, double, double, double*, double dist, double* met) {
  const double h = 0.1 + 0.5 * dist;
  met[0] = met[3] = met[5] = 1.0 / (h * h);
}

}  // extern "C"
