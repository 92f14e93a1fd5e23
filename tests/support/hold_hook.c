/* A user hook library that holds a run inside the engine: "hackmet", which every adaptation
   calls while it prepares its metric, writes a byte to the descriptor DRAVIK_TEST_HOLD_ARRIVED
   names and waits on DRAVIK_TEST_HOLD_GO until that pipe is closed; without them it returns at
   once. The metric is left as it is. */
#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

void hackmet(int* npoin, int* nelem, int* nface, double* coord, int* intmat, int* bface, int* lfasu,
             double* met) {
  (void)npoin, (void)nelem, (void)nface, (void)coord, (void)intmat, (void)bface, (void)lfasu;
  (void)met;
  const char* arrived = getenv("DRAVIK_TEST_HOLD_ARRIVED");
  const char* go = getenv("DRAVIK_TEST_HOLD_GO");
  if (arrived == NULL || go == NULL) return;
  char c = 1;
  while (write(atoi(arrived), &c, 1) < 0 && errno == EINTR) {
  }
  ssize_t r;
  while ((r = read(atoi(go), &c, 1)) > 0 || (r < 0 && errno == EINTR)) {
  }
}
