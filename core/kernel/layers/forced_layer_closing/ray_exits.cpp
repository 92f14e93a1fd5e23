#include "core/kernel/layers/forced_layer_closing/ray_exits.h"

#include <cmath>

#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/layers/forced_layer/ray_crossings.h"
#include "core/kernel/services/topology/topology.h"

namespace {

using dravik::detail::say;
using dravik::kernel::lnofa;

constexpr int kBallRoom = 5000;
struct RayBall : dravik::WorkUse<int> {
  static constexpr char name[] = "RAY EXIT BALL";
};

void clear_exit(int* exit_typ, int* exit_ielem, int* exit_ifa, int* exit_point, int* ierro) {
  *exit_typ = *exit_ielem = *exit_ifa = *exit_point = *ierro = 0;
}

}  // namespace

extern "C" {

void gettet1(const int*, const int* nnode, const int*, const int*, const int* npoin,
             const int* nelem, const int*, const int*, const double* coord, const int* intmat,
             const int* esuel, const int*, const int*, const int*, const int*, const int* base,
             const int*, const int*, int*, int* tmark, int*, int* mark, const int* ipoi1,
             const int* ipoi2, const double* edg, int* exit_typ, int* exit_ielem, int* exit_ifa,
             int* exit_edg, int* exit_point, double* exit_bary, double* exit_q, double* exit_t,
             int* ierro) {
  clear_exit(exit_typ, exit_ielem, exit_ifa, exit_point, ierro);
  exit_edg[0] = exit_edg[1] = 0;
  for (int k = 0; k < 3; ++k) exit_bary[k] = exit_q[k] = 0.0;
  *exit_t = 0.0;
  dravik::WorkLease<RayBall> work(2 * kBallRoom);
  int *elsup = work.data(), *ilsup = elsup + kBallRoom;
  const int room = kBallRoom, germ = base[*ipoi1 - 1];
  int nesup = 0;
  ball3(nnode, npoin, nelem, intmat, esuel, tmark, mark, ipoi1, &germ, &room, &nesup, elsup, ilsup,
        ierro);
  if (*ierro != 0) {
    say("  ## ERROR: GETTET1: BALL3 FAILS ").write();
    auto line = say("  POINT ");
    line << *ipoi1 << " TET ";
    for (int k = 0; k < 4; ++k) line << (germ > 0 ? intmat[*nnode * (germ - 1) + k] : 0);
    line.write();
    *ierro = 1;
    return;
  }
  for (int j = 0; j < nesup; ++j) {
    const int e = elsup[j], v = ilsup[j];
    const int* tet = intmat + *nnode * (e - 1);
    const int face[4] = {tet[lnofa[v - 1][0] - 1], tet[lnofa[v - 1][1] - 1],
                         tet[lnofa[v - 1][2] - 1], 0};
    if (face[0] == *ipoi2 || face[1] == *ipoi2 || face[2] == *ipoi2) {
      *exit_typ = 4;
      *exit_ielem = e;
      return;
    }
    double asurf = 0.0, n[3];
    int err = 0;
    edgefa(npoin, ipoi1, ipoi2, edg, face, coord, exit_typ, exit_edg, exit_point, exit_bary, exit_q,
           exit_t, &asurf, n, &err);
    if (err == 0 && *exit_typ != 0) {
      *exit_ielem = e;
      *exit_ifa = v;
      return;
    }
  }
  *exit_typ = 0;
  *ierro = 1;
}

void gettet3(const int*, const int*, const int*, const int*, const int*, const int*, const int*,
             const int*, const double*, const int*, const int*, const int*, const int*, const int*,
             const int*, const int*, const int*, const int*, int*, int*, int*, int*, const int*,
             const int*, const double*, const int* ielem, const int* ifa, int* exit_typ,
             int* exit_ielem, int* exit_ifa, int* exit_edg, int* exit_point, double*, double*,
             double*, int* ierro) {
  clear_exit(exit_typ, exit_ielem, exit_ifa, exit_point, ierro);
  *exit_edg = 0;
  (say("  getet3 : t2 ") << *ielem << " face " << *ifa).write();
  say("  *** GETETN3: UNKNOWN CONFIGURATION ").write();
  *ierro = 1;
}

void bafa(const int*, const double* coord, const int* bface, const double* rface,
          const double* aface, const double* x, double* bary) {
  const double* p[3] = {coord + 3 * (bface[0] - 1), coord + 3 * (bface[1] - 1),
                        coord + 3 * (bface[2] - 1)};
  for (int i = 0; i < 3; ++i) {
    const double* a = p[(i + 1) % 3];
    const double* b = p[(i + 2) % 3];
    const double u[3] = {a[0] - x[0], a[1] - x[1], a[2] - x[2]};
    const double w[3] = {b[0] - x[0], b[1] - x[1], b[2] - x[2]};
    const double q[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                         u[0] * w[1] - u[1] * w[0]};
    const double size = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]) / *aface;
    bary[i] = rface[0] * q[0] + rface[1] * q[1] + rface[2] * q[2] < 0.0 ? -size : size;
  }
}

void fiface(const int* is1, const int* is2, const int* intmat, const int* ifa, int* ifound) {
  *ifound = 0;
  for (int i = 1; i <= 4; ++i) {
    if (i == *ifa) continue;
    int hits = 0;
    for (int k = 0; k < 3; ++k) {
      const int v = intmat[lnofa[i - 1][k] - 1];
      hits += v == *is1 || v == *is2;
    }
    if (hits == 2) {
      *ifound = i;
      return;
    }
  }
}

}  // extern "C"
