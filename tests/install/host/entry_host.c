/* A library caller of the process-parallel and the boundary-layer runs, built against an
 * installed libkro alone: command words parsed into an option record by the installed parser,
 * each run called under the caller's own jump point, and what it wrote read back and judged
 * (a unit cube: volumes positive and summing to 1; prisms in the layer run).
 * Usage: entry_host <scratch directory> <folder holding cube.mesh and cube.sol>. */
#define _POSIX_C_SOURCE 200809L
#include <setjmp.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "core/foundation/exit.h"
#include "core/input/parser.h"
#include "core/mesh/options.h"
#include "core/run/run_entries.h"
#include "core/run/startup.h"
#include "host_checks.h"
#include "trellio/trellio.h"

jmp_buf ex_buf__;

/* Six times the signed volume of abcd. */
static double volume6(const double* a, const double* b, const double* c, const double* d) {
  double u[3], v[3], w[3];
  for (int k = 0; k < 3; ++k) {
    u[k] = b[k] - a[k];
    v[k] = c[k] - a[k];
    w[k] = d[k] - a[k];
  }
  return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
         u[2] * (v[0] * w[1] - v[1] * w[0]);
}

enum { kMaxVer = 200000 };
static double xyz[kMaxVer][3];

/* What a written mesh holds: its vertex, tetrahedron and prism counts, the volume of its
 * tetrahedra and prisms (each prism as three tetrahedra) and the smallest of those parts. */
typedef struct {
  int64_t nver, ntet, npri;
  double volume, smallest;
} Held;

static Held read_back(const char* name) {
  Held h = {-1, -1, -1, 0.0, 1e30};
  int ver = 0, dim = 0;
  const int64_t f = ZmfOpenMesh(name, ZmfRead, &ver, &dim);
  CHECK(f != 0);
  if (f == 0) return h;
  h.nver = ZmfStatKwd(f, ZmfVertices);
  h.ntet = ZmfStatKwd(f, ZmfTetrahedra);
  h.npri = ZmfStatKwd(f, ZmfPrisms);
  CHECK(dim == 3 && h.nver > 0 && h.nver <= kMaxVer);
  if (h.nver > 0 && h.nver <= kMaxVer && ZmfGotoKwd(f, ZmfVertices) == 1) {
    for (int64_t i = 0; i < h.nver; ++i) {
      int ref = 0;
      CHECK(ZmfGetLin(f, ZmfVertices, &xyz[i][0], &xyz[i][1], &xyz[i][2], &ref) == 1);
    }
    if (h.ntet > 0 && ZmfGotoKwd(f, ZmfTetrahedra) == 1)
      for (int64_t i = 0; i < h.ntet; ++i) {
        int v[5] = {1, 1, 1, 1, 0};
        CHECK(ZmfGetLin(f, ZmfTetrahedra, &v[0], &v[1], &v[2], &v[3], &v[4]) == 1);
        const double part = volume6(xyz[v[0] - 1], xyz[v[1] - 1], xyz[v[2] - 1], xyz[v[3] - 1]);
        h.volume += part / 6;
        if (part < h.smallest) h.smallest = part;
      }
    if (h.npri > 0 && ZmfGotoKwd(f, ZmfPrisms) == 1)
      for (int64_t i = 0; i < h.npri; ++i) {
        int p[7] = {1, 1, 1, 1, 1, 1, 0};
        CHECK(ZmfGetLin(f, ZmfPrisms, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6]) == 1);
        const double parts[3] = {
            volume6(xyz[p[0] - 1], xyz[p[1] - 1], xyz[p[2] - 1], xyz[p[3] - 1]),
            volume6(xyz[p[1] - 1], xyz[p[2] - 1], xyz[p[3] - 1], xyz[p[4] - 1]),
            volume6(xyz[p[2] - 1], xyz[p[3] - 1], xyz[p[4] - 1], xyz[p[5] - 1])};
        for (int k = 0; k < 3; ++k) {
          h.volume += parts[k] / 6;
          if (parts[k] < h.smallest) h.smallest = parts[k];
        }
      }
  }
  CHECK(ZmfCloseMesh(f) == 1);
  return h;
}

/* The words of a null-ended list. */
#define WORDS(list) ((int)(sizeof(list) / sizeof(list)[0]) - 1)

/* The option record of the words, as the dravik program would build it. */
static DravikParser parsed(int argc, char** argv) {
  DravikParser par;
  memset(&par, 0, sizeof par);
  dravik_Parser(argc, argv, &par, NULL);
  return par;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: entry_host <scratch directory> <data folder>\n");
    return 2;
  }
  if (chdir(argv[1]) != 0) {
    perror(argv[1]);
    return 2;
  }
  char in[4096], met[4096];
  snprintf(in, sizeof in, "%s/cube.mesh", argv[2]);
  snprintf(met, sizeof met, "%s/cube.sol", argv[2]);
  char* para_words[] = {"dravik", "-in",  in,          "-met",  met, "-npart",
                        "2",      "-out", "para.mesh", "-imem", "1", NULL};
  char* layer_words[] = {"dravik",
                         "-in",
                         in,
                         "-out",
                         "layers.meshb",
                         "-bl-surf-ids",
                         "5",
                         "-bl-initial-spacing",
                         "0.01",
                         "-bl-grow-factor",
                         "1.2",
                         "-bl-max-layer",
                         "3",
                         "-bl-hybrid",
                         "-imem",
                         "1",
                         NULL};

  volatile int stage = 0;
  int code = setjmp(ex_buf__);
  if (code == 0) {
    dravik_checkcompil();
    /* The parallel run leaves the record's strings to the caller. */
    DravikParser par = parsed(WORDS(para_words), para_words);
    dravik_runpara(par);
    dravik_FreeParser(&par);
    stage = 1;
    /* The layer run takes them over. */
    dravik_runbloom(parsed(WORDS(layer_words), layer_words));
    stage = 2;
  }
  CHECK(code == 0);
  CHECK(stage == 2);

  const Held para = read_back("para.meshb");
  CHECK(access("para.solb", R_OK) == 0);
  CHECK(para.nver > 141 && para.ntet > 0);
  CHECK(para.smallest > 0);
  CHECK(para.volume > 1 - 1e-9 && para.volume < 1 + 1e-9);

  const Held layers = read_back("layers.meshb");
  CHECK(layers.npri > 0 && layers.ntet > 0);
  CHECK(layers.smallest > 0);
  CHECK(layers.volume > 1 - 1e-9 && layers.volume < 1 + 1e-9);

  if (failures == 0) printf("entry_host: all checks passed\n");
  return failures == 0 ? 0 : 1;
}
