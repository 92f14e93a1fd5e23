#include "core/kernel/layers/layer_prisms/prism_volumes.h"

#include "core/dumps/prism_dumps.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/quality/volume.h"

namespace {

// Volumes of n tetrahedra given by positions (1-based) into prism; iroff 1 when one is not
// positive, including the slots voltetloc skips.
void split_volumes(const int* ndimn, const int* npoin, const double* coord, const int* prism,
                   const int (*tets)[4], int n, double* volel, int* iroff) {
  int intmat[12];
  for (int t = 0; t < n; ++t)
    for (int k = 0; k < 4; ++k) intmat[4 * t + k] = prism[tets[t][k] - 1];
  const int nnode = 4, one = 1, idiag = 0;
  *iroff = 0;
  for (int t = 0; t < n; ++t) volel[t] = 0.0;
  voltetloc(ndimn, &nnode, npoin, &n, &one, &n, intmat, coord, volel, &idiag, iroff);
  for (int t = 0; t < n; ++t)
    if (!(volel[t] > 0.0)) *iroff = 1;
}

constexpr int kPrismTets[3][4] = {{1, 2, 3, 4}, {5, 3, 4, 6}, {4, 2, 3, 5}};
constexpr int kPyramidTets[2][4] = {{1, 2, 3, 5}, {1, 3, 4, 5}};
constexpr int kTet[1][4] = {{1, 2, 3, 4}};

}  // namespace

extern "C" {

void cmpprism(int* prism, int* typ) {
  const int p1 = prism[0], p2 = prism[1], p3 = prism[2];
  const int p4 = prism[3], p5 = prism[4], p6 = prism[5];
  auto set = [prism](int a, int b, int c, int d, int e) {
    prism[0] = a, prism[1] = b, prism[2] = c, prism[3] = d, prism[4] = e, prism[5] = 0;
  };
  if (p4 == p5 && p5 == p6) {
    *typ = 3;
    set(p1, p2, p3, p4, 0);
  } else if (p4 == p5) {
    *typ = 2;
    set(p1, p3, p6, p4, p2);
  } else if (p4 == p6) {
    *typ = 2;
    set(p2, p5, p4, p3, p1);
  } else if (p5 == p6) {
    *typ = 2;
    set(p1, p4, p5, p2, p3);
  } else {
    *typ = 1;
  }
}

void genvol(const int* ndimn, const int* npoin, const double* coord, int* prism, int* typ,
            double* volel, int* iroff) {
  cmpprism(prism, typ);
  switch (*typ) {
    case 1:
      volprism(ndimn, npoin, coord, prism, volel, iroff);
      break;
    case 2:
      volpyram(ndimn, npoin, coord, prism, volel, iroff);
      volel[2] = 0.0;
      break;
    case 3:
      split_volumes(ndimn, npoin, coord, prism, kTet, 1, volel, iroff);
      volel[1] = volel[2] = 0.0;
      break;
    default:
      (dravik::detail::say("  ## ERROR: CHKPRISM1: INVALID ELEMEMENT TYPE ") << *typ).write();
      dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
}

void volprism(const int* ndimn, const int* npoin, const double* coord, const int* prism,
              double* volel, int* iroff) {
  split_volumes(ndimn, npoin, coord, prism, kPrismTets, 3, volel, iroff);
}

void volpyram(const int* ndimn, const int* npoin, const double* coord, const int* prism,
              double* volel, int* iroff) {
  split_volumes(ndimn, npoin, coord, prism, kPyramidTets, 2, volel, iroff);
}

void volprism2(const int* ndimn, const int* npoin, const double* coord, const int* prism,
               double* volel, int* iroff, const int* idiag) {
  volprism(ndimn, npoin, coord, prism, volel, iroff);
  if (*idiag != 1) return;
  double points[18];
  for (int k = 0; k < 6; ++k)
    for (int d = 0; d < 3; ++d) points[3 * k + d] = coord[*ndimn * (prism[k] - 1) + d];
  int local[12];
  for (int t = 0; t < 3; ++t)
    for (int k = 0; k < 4; ++k) local[4 * t + k] = kPrismTets[t][k];
  static const char kName[] = "prisme1.meshb";
  zmfwrtprism1(kName, points, local, sizeof kName - 1);
}

}  // extern "C"
