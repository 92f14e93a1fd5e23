#include "core/kernel/services/topology/walk.h"

#include "core/foundation/exit.h"

namespace dravik::detail {

void report_wrong_shell(const char* head, Ints intmat, Ints esuel, int t, int f, int ipoi1,
                        int ipoi2) {
  print_line(head);
  print_tet(intmat, esuel, t);
  print_line(" NEIG. ", f, " DOES NOT CONTAIN EDGE ", ipoi1, ipoi2);
  print_tet(intmat, esuel, f);
}

void print_tet(Ints intmat, Ints esuel, int t) {
  ffmt::List line = say(" TET  = [");
  put(line, intmat.col(t), 4) << "] num " << t;
  line.write();
  ffmt::List voi = say(" VOI  = [ ");
  put(voi, esuel.col(t), 4) << "]";
  voi.write();
}

void report_edge_not_in_tet(const char* who, Ints intmat, int ielem, int ipoi1, int ipoi2) {
  ffmt::List head = say("  ## ERROR: ");
  head << who << ": EDGE=[" << ipoi1 << ipoi2 << "]";
  head.write();
  print_line("  NOT CONTAINED IN ELEM ", ielem);
  ffmt::List line = say("  TET = [");
  put(line, intmat.col(ielem), 4) << "]";
  line.write();
}

void corrupt_topology() {
  fflush(stdout);
  raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

}  // namespace dravik::detail
