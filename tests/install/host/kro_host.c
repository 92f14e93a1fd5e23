/* A C host of an installed libkro: owns the jump buffer, sets it before calling in, and
 * checks a few exported routines, the handles and one adaptation through the launch, with
 * globals of its own named as the library's internal state.
 * Usage: kro_host <scratch directory> <folder holding cube.mesh and cube.sol>. */
#include <setjmp.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "core/foundation/exit.h"
#include "core/handles/handles.h"
#include "core/input/messages.h"
#include "core/run/launch.h"
#include "core/run/startup.h"
#include "host_checks.h"
#include "trellio/trellio.h"

jmp_buf ex_buf__;

/* The symbol of an internal helper of the mesh-file library, the reader of an ASCII integer.
 * Were the library's helpers exported, this definition would replace the library's own and
 * every ASCII read below would fail. */
int _ZN6dravik6detail7trellio10ReadAscIntEP8_IO_FILEPi(FILE* f, int* v);
int _ZN6dravik6detail7trellio10ReadAscIntEP8_IO_FILEPi(FILE* f, int* v) {
  (void)f;
  (void)v;
  return 0;
}

/* Globals of the host under names the library uses for its own state. Were the library's
 * references to its state bound at load time, they would land here: a run would write its
 * work split (1 process, 1 chunk) into this array and its debug record over this int. */
int DebugInfo = 12345;
int mpp_info[4] = {0, 0, 0, 0};

static const double unit_tet[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

/* One tetrahedron written and read back through the mesh-file library. */
static void round_trip(const char* path) {
  const double(*xyz)[3] = unit_tet;
  int64_t h = ZmfOpenMesh(path, ZmfWrite, 2, 3);
  CHECK(h != 0);
  if (h == 0) return;
  CHECK(ZmfSetKwd(h, ZmfVertices, 4) == 1);
  for (int i = 0; i < 4; ++i)
    CHECK(ZmfSetLin(h, ZmfVertices, xyz[i][0], xyz[i][1], xyz[i][2], i + 10) == 1);
  CHECK(ZmfSetKwd(h, ZmfTetrahedra, 1) == 1);
  CHECK(ZmfSetLin(h, ZmfTetrahedra, 1, 2, 3, 4, 7) == 1);
  CHECK(ZmfCloseMesh(h) == 1);

  int ver = 0, dim = 0;
  h = ZmfOpenMesh(path, ZmfRead, &ver, &dim);
  CHECK(h != 0);
  if (h == 0) return;
  CHECK(ver == 2 && dim == 3);
  CHECK(ZmfStatKwd(h, ZmfVertices) == 4);
  CHECK(ZmfStatKwd(h, ZmfTetrahedra) == 1);
  CHECK(ZmfStatKwd(h, ZmfTriangles) == 0);
  CHECK(ZmfGotoKwd(h, ZmfVertices) == 1);
  for (int i = 0; i < 4; ++i) {
    double x = -1, y = -1, z = -1;
    int ref = -1;
    CHECK(ZmfGetLin(h, ZmfVertices, &x, &y, &z, &ref) == 1);
    CHECK(x == xyz[i][0] && y == xyz[i][1] && z == xyz[i][2] && ref == i + 10);
  }
  int v[5] = {0, 0, 0, 0, 0};
  CHECK(ZmfGotoKwd(h, ZmfTetrahedra) == 1);
  CHECK(ZmfGetLin(h, ZmfTetrahedra, &v[0], &v[1], &v[2], &v[3], &v[4]) == 1);
  CHECK(v[0] == 1 && v[1] == 2 && v[2] == 3 && v[3] == 4 && v[4] == 7);
  double x[4], y[4], z[4];
  int refs[4] = {0, 0, 0, 0};
  CHECK(ZmfGetBlock(h, ZmfVertices, 1, 4, 0, NULL, NULL, ZmfDouble, &x[0], &x[3], ZmfDouble, &y[0],
                    &y[3], ZmfDouble, &z[0], &z[3], ZmfInt, &refs[0], &refs[3]) == 1);
  for (int i = 0; i < 4; ++i)
    CHECK(x[i] == xyz[i][0] && y[i] == xyz[i][1] && z[i] == xyz[i][2] && refs[i] == i + 10);
  CHECK(ZmfCloseMesh(h) == 1);
}

/* A tetrahedron and its faces handed over and read back through a handle. */
static void handle(void) {
  static const kroi_int faces[4][3] = {{1, 3, 2}, {1, 2, 4}, {2, 3, 4}, {1, 4, 3}};
  kroi_api h = kroi_new();
  CHECK(h != NULL);
  if (h == NULL) return;
  CHECK(kroi_setmaxsizes(h, 10, 10, 10) == 0);
  for (int i = 0; i < 4; ++i) CHECK(kroi_addvertex(h, unit_tet[i], 20 + i) == 0);
  for (int i = 0; i < 4; ++i) CHECK(kroi_addtriangle(h, faces[i], 5) == 0);
  const kroi_int tet[4] = {1, 2, 3, 4};
  CHECK(kroi_addtetrahedron(h, tet, 1) == 0);
  kroi_int nv = -1, nt = -1, ne = -1;
  CHECK(kroi_getnbrvertices(h, &nv) == 0 && nv == 4);
  CHECK(kroi_getnbrtriangles(h, &nt) == 0 && nt == 4);
  CHECK(kroi_getnbrtetrahedra(h, &ne) == 0 && ne == 1);
  double xyz[3];
  kroi_int ref = -1;
  CHECK(kroi_getvertex(h, 2, xyz, &ref) == 0);
  CHECK(xyz[0] == 1 && xyz[1] == 0 && xyz[2] == 0 && ref == 21);
  kroi_int is[4] = {0, 0, 0, 0};
  CHECK(kroi_gettriangle(h, 3, is, &ref) == 0);
  CHECK(is[0] == 2 && is[1] == 3 && is[2] == 4 && ref == 5);
  CHECK(kroi_gettetrahedron(h, 1, is, &ref) == 0);
  CHECK(is[0] == 1 && is[1] == 2 && is[2] == 3 && is[3] == 4);
  CHECK(kroi_free(h) == NULL);
}

static double volume(const double* a, const double* b, const double* c, const double* d) {
  double u[3], v[3], w[3];
  for (int k = 0; k < 3; ++k) {
    u[k] = b[k] - a[k];
    v[k] = c[k] - a[k];
    w[k] = d[k] - a[k];
  }
  return (u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
          u[2] * (v[0] * w[1] - v[1] * w[0])) /
         6.0;
}

/* The unit cube adapted through the launch. The mesh it publishes is read through the
 * installed record layout and must be the mesh it wrote, and fill the cube. */
static void launch(const char* scratch, const char* data) {
  char cmd[16384], log[4096], mesh[4096];
  snprintf(mesh, sizeof mesh, "%s/cube.o.mesh", scratch);
  snprintf(log, sizeof log, "%s/launch.log", scratch);
  snprintf(cmd, sizeof cmd, "dravik -in %s/cube.mesh -met %s/cube.sol -out %s -imem 1", data, data,
           mesh);
  DravikInterface* ifp = dravik_NewInterface();
  CHECK(ifp != NULL);
  if (ifp == NULL) return;
  CHECK(dravik_launch(cmd, 0, NULL, log, ifp) == 1);
  CHECK(ifp->NbrVer > 141 && ifp->NbrTet > 0);

  int ver = 0, dim = 0;
  int64_t h = ZmfOpenMesh(mesh, ZmfRead, &ver, &dim);
  CHECK(h != 0);
  if (h != 0) {
    CHECK(ZmfStatKwd(h, ZmfVertices) == ifp->NbrVer);
    CHECK(ZmfStatKwd(h, ZmfTetrahedra) == ifp->NbrTet);
    int same = 1;
    CHECK(ZmfGotoKwd(h, ZmfVertices) == 1);
    for (int i = 1; i <= ifp->NbrVer && same; ++i) {
      double x, y, z;
      int ref;
      same = ZmfGetLin(h, ZmfVertices, &x, &y, &z, &ref) == 1 && x == ifp->Ver[i][0] &&
             y == ifp->Ver[i][1] && z == ifp->Ver[i][2] && ref == ifp->VerRef[i];
    }
    CHECK(same);
    CHECK(ZmfGotoKwd(h, ZmfTetrahedra) == 1);
    for (int i = 1; i <= ifp->NbrTet && same; ++i) {
      int v[5];
      same = ZmfGetLin(h, ZmfTetrahedra, &v[0], &v[1], &v[2], &v[3], &v[4]) == 1;
      for (int k = 0; k < 4; ++k) same = same && v[k] == ifp->Tet[i][k];
    }
    CHECK(same);
    CHECK(ZmfCloseMesh(h) == 1);
  }
  double total = 0, smallest = 1;
  for (int i = 1; i <= ifp->NbrTet; ++i) {
    const int* t = ifp->Tet[i];
    double v = volume(ifp->Ver[t[0]], ifp->Ver[t[1]], ifp->Ver[t[2]], ifp->Ver[t[3]]);
    total += v;
    if (v < smallest) smallest = v;
  }
  CHECK(smallest > 0);
  CHECK(total > 1 - 1e-9 && total < 1 + 1e-9);
  CHECK(dravik_FreeInterface(ifp) == NULL);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: kro_host <scratch directory> <data folder>\n");
    return 2;
  }
  char ascii[4096], binary[4096];
  snprintf(ascii, sizeof ascii, "%s/host.mesh", argv[1]);
  snprintf(binary, sizeof binary, "%s/host.meshb", argv[1]);

  volatile int stage = 0;
  int code = setjmp(ex_buf__);
  if (code == 0) {
    dravik_checkcompil();
    stage = 1;
    CHECK(strcmp(dravik_error(DRAVIK_EXIT_USAGE), "DRAVIK INVALID USAGE     ERROR") == 0);
    CHECK(strcmp(dravik_error(-1), "DRAVIK UNKNOWN  RETURN CODE   ") == 0);
    round_trip(ascii);
    round_trip(binary);
    handle();
    launch(argv[1], argv[2]);
    stage = 2;
    dravik_ioerror();
    stage = 3; /* an exit routine never returns */
  }
  CHECK(stage == 2);
  CHECK(code == DRAVIK_EXIT_IO);
  CHECK(DebugInfo == 12345);
  CHECK(mpp_info[0] == 0 && mpp_info[1] == 0 && mpp_info[2] == 0 && mpp_info[3] == 0);
  if (failures == 0) printf("kro_host: all checks passed\n");
  return failures == 0 ? 0 : 1;
}
