#include "core/kernel/layers/forced_layer/column_links.h"

#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"

namespace {

using dravik::detail::print_line;
using dravik::detail::say;

constexpr int kBall = 3000;
struct EdgeCheckBall : dravik::WorkUse<int> {
  static constexpr char name[] = "COLUMN EDGE CHECK BALL";
};

int link_column(int nldat, int nplay, int npoin, int* bldat, int* blprv, int* blnxt, int inor,
                int iprv, int inxt) {
  auto rec = [&](int row, int iv) -> int& { return bldat[nldat * (iv - 1) + row - 1]; };
  if (iprv < 1 || iprv > npoin || inxt < 1 || inxt > npoin) return 1;
  // A broken chain could loop: no column is longer than the point count.
  int w = iprv;
  for (int step = 0; blprv[w - 1] > 0; ++step) {
    if (step == npoin) return 1;
    w = blprv[w - 1];
  }
  const int iv = -blprv[w - 1];
  if (iv < 1 || iv > nplay) {
    // A point in no column has no record to read.
    print_line("  ## ERROR: BLLINK: IV,IP ", iv, w);
    return 1;
  }
  if (rec(1, iv) != w) {
    print_line("  ## ERROR: BLLINK: IV,IP ", iv, w);
    print_line("  BLDAT ", rec(1, iv));
    return 1;
  }
  if (blprv[inxt - 1] != 0) {
    say("  ## ERROR: BLLINK: BLPRV ALREADY SET ").write();
    print_line("  INXT ", inxt, " BLPREV ", blprv[inxt - 1]);
    return 1;
  }
  const int nnor = rec(2, iv);
  int k = 0;
  for (int j = 1; j <= nnor && 2 * j + 2 <= nldat && k == 0; ++j)
    if (rec(2 * j + 1, iv) == inor) k = j;
  if (k == 0) {
    say("  ## ERROR: BLLINK: WRONG NORMAL ").write();
    print_line("  POINT ", w, " NUM IN LAYER ", iv);
    auto line = say("  NORMAL TAB ");
    line << nnor;
    for (int j = 1; j <= nnor && 2 * j + 2 <= nldat; ++j)
      line << rec(2 * j + 1, iv) << rec(2 * j + 2, iv);
    line.write();
    return 1;
  }
  if (iprv == w) {
    if (rec(2 * k + 2, iv) != 0) {
      say("  ## ERROR: BLLINK: BLDAT ALREADY SET ").write();
      print_line("  BLDAT ", inor, " ASKS", inxt);
      return 1;
    }
    // Both halves of the link are written only once nothing refuses it.
    blprv[inxt - 1] = iprv;
    rec(2 * k + 2, iv) = inxt;
    return 0;
  }
  if (blnxt[iprv - 1] != 0) {
    say("  ## ERROR: BLLINK: BLNXT ALREADY SET ").write();
    print_line("  IPRV ", iprv, " BLNXT ", blnxt[iprv - 1]);
    return 1;
  }
  blprv[inxt - 1] = iprv;
  blnxt[iprv - 1] = inxt;
  return 0;
}

}  // namespace

extern "C" {

void bllink(const int* nldat, const int* nplay, const int* npoin, int* bldat, int* blprv,
            int* blnxt, const int* inor, const int* iprv, const int* inxt, int* ierro) {
  *ierro = link_column(*nldat, *nplay, *npoin, bldat, blprv, blnxt, *inor, *iprv, *inxt);
}

void chkedg(const int* nnode, const int* npoin, const int* nelem, const int* intmat,
            const int* esuel, int* tmark, int* mark, const int* base, const int* ipoi1,
            const int* ipoi2, int* ans, int* ierro) {
  *ans = 0;
  *ierro = 0;
  dravik::WorkLease<EdgeCheckBall> ball(2 * kBall);
  int* elsup = ball.data();
  int* ilsup = ball.data() + kBall;
  int nesup = 0;
  const int mesup = kBall;
  ball3(nnode, npoin, nelem, intmat, esuel, tmark, mark, ipoi1, &base[*ipoi1 - 1], &mesup, &nesup,
        elsup, ilsup, ierro);
  if (*ierro != 0) {
    print_line("  ## ERROR: CHKEDG: BALL3 FAILS ON POINT ", *ipoi1);
    return;
  }
  for (int k = 0; k < nesup; ++k) {
    const int* v = intmat + *nnode * (elsup[k] - 1);
    int hits = 0;
    for (int i = 0; i < 4; ++i) hits += v[i] == *ipoi1 || v[i] == *ipoi2;
    if (hits >= 2) {
      *ans = elsup[k];
      return;
    }
  }
}

}  // extern "C"
