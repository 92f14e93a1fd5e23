/* A library caller of the handles and of the run on arrays, built against an installed libkro
 * alone: four handles adapted on four threads while one of them runs out of room, handles used
 * after they were freed, and records handed to dravik_runarray unfilled, then filled through
 * the installed sizing and filling routines.
 * Usage: handle_threads <folder holding cube.mesh>. */
#define _POSIX_C_SOURCE 200809L
#include <pthread.h>
#include <setjmp.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "core/foundation/exit.h"
#include "core/handles/handles.h"
#include "core/input/mesh_input.h"
#include "core/input/parser.h"
#include "core/mesh/mesh_sizing.h"
#include "core/run/run_entries.h"
#include "host_checks.h"
#include "trellio/trellio.h"

jmp_buf ex_buf__;

enum { kMaxVer = 1000, kMaxTri = 1000, kMaxTet = 5000 };

static struct {
  int nv, nt, ne;
  double xyz[kMaxVer][3];
  int vref[kMaxVer];
  int tri[kMaxTri][4];
  int triref[kMaxTri];
  int tet[kMaxTet][4];
  int tetref[kMaxTet];
} cube;

static int read_cube(const char* data) {
  char name[4096];
  snprintf(name, sizeof name, "%s/cube.mesh", data);
  int ver = 0, dim = 0;
  const int64_t f = ZmfOpenMesh(name, ZmfRead, &ver, &dim);
  if (f == 0) return 0;
  cube.nv = (int)ZmfStatKwd(f, ZmfVertices);
  cube.nt = (int)ZmfStatKwd(f, ZmfTriangles);
  cube.ne = (int)ZmfStatKwd(f, ZmfTetrahedra);
  int ok = cube.nv > 0 && cube.nv <= kMaxVer && cube.nt > 0 && cube.nt <= kMaxTri && cube.ne > 0 &&
           cube.ne <= kMaxTet;
  if (ok && ZmfGotoKwd(f, ZmfVertices) == 1)
    for (int i = 0; i < cube.nv && ok; ++i)
      ok = ZmfGetLin(f, ZmfVertices, &cube.xyz[i][0], &cube.xyz[i][1], &cube.xyz[i][2],
                     &cube.vref[i]) == 1;
  if (ok && ZmfGotoKwd(f, ZmfTriangles) == 1)
    for (int i = 0; i < cube.nt && ok; ++i)
      ok = ZmfGetLin(f, ZmfTriangles, &cube.tri[i][0], &cube.tri[i][1], &cube.tri[i][2],
                     &cube.triref[i]) == 1;
  if (ok && ZmfGotoKwd(f, ZmfTetrahedra) == 1)
    for (int i = 0; i < cube.ne && ok; ++i)
      ok = ZmfGetLin(f, ZmfTetrahedra, &cube.tet[i][0], &cube.tet[i][1], &cube.tet[i][2],
                     &cube.tet[i][3], &cube.tetref[i]) == 1;
  ZmfCloseMesh(f);
  return ok;
}

/* One handle through its life, on the calling thread: the cube added into arrays of `room`
 * vertices, set up, adapted with `options`; the run's code and the vertex count it left. */
typedef struct {
  const char* options;
  int room;
  int code, nv;
  volatile int jumped;
} Job;

static void* run_job(void* arg) {
  Job* j = (Job*)arg;
  j->code = j->nv = -1;
  /* As a host written for the jumps sets its point on the one process-wide buffer: no handle
   * call may come back there, on this thread or on another. */
  if (setjmp(ex_buf__) != 0) {
    j->jumped = 1;
    return NULL;
  }
  kroi_api h = kroi_new();
  if (h == NULL) return NULL;
  int ok = kroi_setmaxsizes(h, j->room, 4 * j->room, 8 * j->room) == 0;
  for (int i = 0; i < cube.nv && ok; ++i) ok = kroi_addvertex(h, cube.xyz[i], cube.vref[i]) == 0;
  for (int i = 0; i < cube.nt && ok; ++i)
    ok = kroi_addtriangle(h, cube.tri[i], cube.triref[i]) == 0;
  for (int i = 0; i < cube.ne && ok; ++i) ok = kroi_addtetrahedron(h, cube.tet[i], 1) == 0;
  if (ok && kroi_setdatastructure(h) == 0) {
    j->code = kroi_adapmesh(h, j->options);
    kroi_int nv = -1;
    kroi_getnbrvertices(h, &nv);
    j->nv = nv;
  }
  kroi_free(h);
  return NULL;
}

static const char* const kSized = "-hmax 0.25 -v 0";
/* Far more vertices than the handle's arrays hold: the run ends short of room. */
static const char* const kCramped = "-hmax 0.04 -v 0";

/* Concurrent calls each get the result they get alone; the one that runs out of room gets the
 * memory code, and nobody jumps. */
static void threads(void) {
  Job alone = {kSized, 20000, 0, 0, 0};
  run_job(&alone);
  CHECK(alone.code == 0 && alone.nv > cube.nv);
  for (int round = 0; round < 3; ++round) {
    Job jobs[4];
    pthread_t t[4];
    for (int k = 0; k < 4; ++k) {
      const int cramped = k == round % 4;
      const Job j = {cramped ? kCramped : kSized, cramped ? 400 : 20000, 0, 0, 0};
      jobs[k] = j;
    }
    for (int k = 0; k < 4; ++k) CHECK(pthread_create(&t[k], NULL, run_job, &jobs[k]) == 0);
    for (int k = 0; k < 4; ++k) pthread_join(t[k], NULL);
    for (int k = 0; k < 4; ++k) {
      CHECK(jobs[k].jumped == 0);
      if (jobs[k].options == kCramped) {
        CHECK(jobs[k].code == DRAVIK_EXIT_MEMORY);
      } else {
        CHECK(jobs[k].code == 0);
        CHECK(jobs[k].nv == alone.nv);
      }
    }
  }
}

/* A freed handle is nobody's: every call answers 1 and touches nothing, a second free too. */
static void freed_handle(void) {
  kroi_api h = kroi_new();
  CHECK(h != NULL);
  CHECK(kroi_setmaxsizes(h, 10, 10, 10) == 0);
  const double x[3] = {0, 0, 0};
  CHECK(kroi_addvertex(h, x, 1) == 0);
  CHECK(kroi_free(h) == NULL);
  kroi_int n = -1, is[4], ref;
  double y[3], met[6];
  CHECK(kroi_getnbrvertices(h, &n) == 1 && n == 0);
  CHECK(kroi_getvertex(h, 1, y, &ref) == 1);
  CHECK(kroi_getithmetric(h, 1, met) == 1);
  CHECK(kroi_gettetrahedron(h, 1, is, &ref) == 1);
  CHECK(kroi_addvertex(h, x, 1) == 1);
  CHECK(kroi_setmaxsizes(h, 10, 10, 10) == 1);
  CHECK(kroi_setdatastructure(h) == 1);
  CHECK(kroi_adapmesh(h, NULL) == 1);
  CHECK(kroi_writemesh(h, "never.mesh") == 1);
  CHECK(kroi_free(h) == NULL);
}

/* The code dravik_runarray ends with on msh (0 when it returns). */
static int run_on(DravikParser* par, DravikMesh* msh) {
  volatile int code = setjmp(ex_buf__);
  if (code == 0) dravik_runarray(*par, msh);
  return code;
}

/* An unfilled record is refused with the usage code; one sized and filled by the installed
 * routines is adapted in place. */
static void records(void) {
  DravikParser par;
  DravikMesh msh;
  volatile int code = setjmp(ex_buf__);
  if (code == 0) dravik_ParseString(&par, "-hmax 0.25 -v 0");
  CHECK(code == 0);
  memset(&msh, 0, sizeof msh);
  CHECK(run_on(&par, &msh) == DRAVIK_EXIT_USAGE);
  CHECK(run_on(&par, NULL) == DRAVIK_EXIT_USAGE);
  dravik_NullifyMesh(&msh);
  CHECK(run_on(&par, &msh) == DRAVIK_EXIT_USAGE);
  code = setjmp(ex_buf__);
  if (code == 0) dravik_IniMesh(&par, &msh);
  CHECK(code == 0);
  CHECK(run_on(&par, &msh) == DRAVIK_EXIT_USAGE);
  code = setjmp(ex_buf__);
  if (code == 0)
    dravik_MeshFromArray(&par, &msh, 0, NULL, 3, cube.nv, cube.nt, cube.ne, 0, 0, 0,
                         (const kro_double3*)cube.xyz, cube.vref, (const kro_int4*)cube.tri,
                         cube.triref, (const kro_int4*)cube.tet, cube.tetref, NULL, NULL, NULL);
  CHECK(code == 0);
  CHECK(run_on(&par, &msh) == 0);
  CHECK(msh.npoin > cube.nv && msh.nelem > cube.ne);
  /* A copy of a filled record points its tables at the original's. */
  DravikMesh copy = msh;
  CHECK(run_on(&par, &copy) == DRAVIK_EXIT_USAGE);
  dravik_FreeMesh(&msh);
  dravik_FreeParser(&par);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: handle_threads <folder holding cube.mesh>\n");
    return 2;
  }
  if (!read_cube(argv[1])) {
    fprintf(stderr, "handle_threads: cannot read %s/cube.mesh\n", argv[1]);
    return 2;
  }
  /* The runs' progress is not under test. */
  if (freopen("/dev/null", "w", stdout) == NULL) return 2;
  freed_handle();
  threads();
  records();
  if (failures == 0) fprintf(stderr, "handle_threads: all checks passed\n");
  return failures == 0 ? 0 : 1;
}
