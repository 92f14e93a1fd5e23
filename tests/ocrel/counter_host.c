/* A host with a global of its own named CptRej, four bytes followed by its own data: the
   library's counters must stay the library's, and the host's values untouched. */
#include <setjmp.h>
#include <stdint.h>
#include <stdio.h>

#include "core/foundation/exit.h"

jmp_buf ex_buf__;

/* The library's octree entries, declared as a host without the library's headers does. */
int64_t QtlNewOctree(int, const double*, const double*, int, const int*, const int*, int,
                     const int*, const int*, int, const int*, const int*, int, const int*,
                     const int*, int, const int*, const int*, int, const int*, const int*, int,
                     const int*, const int*);
int QtlGetNearest(int64_t, int, const double*, double*, double);
int QtlFreeOctree(int64_t);

/* The host's own, unrelated variables (no relation to the library's counters). */
int CptRej = 12345;
int after[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

int main(void) {
  if (setjmp(ex_buf__) != 0) return 3;
  /* Two triangles of a unit square: building the octree runs the triangle-box predicate. */
  const double crd[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const int tri[2][3] = {{1, 2, 3}, {1, 3, 4}};
  int64_t oct = QtlNewOctree(4, crd[0], crd[1], 0, NULL, NULL, 2, tri[0], tri[1], 0, NULL, NULL,
                             0, NULL, NULL, 0, NULL, NULL, 0, NULL, NULL, 0, NULL, NULL);
  if (oct == 0) {
    fprintf(stderr, "no octree\n");
    return 2;
  }
  double dis = 0;
  const double p[3] = {0.25, 0.75, 0.5};
  const int near = QtlGetNearest(oct, 2, p, &dis, 0);
  QtlFreeOctree(oct);
  int bad = CptRej != 12345;
  for (int i = 0; i < 16; i++) bad |= after[i] != i + 1;
  if (near != 2 || bad) {
    fprintf(stderr, "nearest %d, host CptRej %d, after[0] %d\n", near, CptRej, after[0]);
    return 1;
  }
  return 0;
}
