/* A C host of an installed libkro: owns the jump buffer, sets it before calling in, and
 * checks a few exported routines. Usage: kro_host <scratch directory>. */
#include <setjmp.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "core/foundation/exit.h"
#include "core/input/messages.h"
#include "core/run/startup.h"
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

static int failures = 0;

#define CHECK(cond)                                                            \
  do {                                                                         \
    if (!(cond)) {                                                             \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                              \
    }                                                                          \
  } while (0)

/* One tetrahedron written and read back through the mesh-file library. */
static void round_trip(const char* path) {
  static const double xyz[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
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

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: kro_host <scratch directory>\n");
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
    stage = 2;
    dravik_ioerror();
    stage = 3; /* an exit routine never returns */
  }
  CHECK(stage == 2);
  CHECK(code == DRAVIK_EXIT_IO);
  if (failures == 0) printf("kro_host: all checks passed\n");
  return failures == 0 ? 0 : 1;
}
