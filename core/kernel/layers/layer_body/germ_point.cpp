#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/layers/layer_body/germ_cavities.h"

namespace {

using dravik::detail::say;

[[noreturn]] void point_capacity(const char* first, const char* second, int cap) {
  say(first).write();
  (say(second) << cap).write();
  say("  RE-COMPILATION NEEDED ").write();
  dravik::raise_exit(DRAVIK_EXIT_BUFFER);
}

}  // namespace

extern "C" {

void insblpoint(const int* icol, const int* ndimn, const int* nnode, const int* mpoin,
                const int* mboun, const int*, const int*, int* npoin, int* nboun,
                const int* /*nface*/, const int* nelem, const int* nconi, const int* nconr,
                double* coord, int* lpoib, int* lpoin, int* bconi, double* bconr,
                const int* /*bface*/, const int* /*fsufa*/, const int* /*lfasu*/, const int* intmat,
                const int* esuel, const double*, const double*, const int* coltet,
                const int* /*colfac*/, const int* /*colpoi*/, const int*, const int*, int* mark,
                int* /*pmark*/, int* /*fmark*/, int* tmark, const int* ip, const int*,
                const int* ielem, const int* ipoi1, const int*, const int* /*nsurf*/,
                const int* /*blref*/, int* npoi1, int* nbou1, const int* mesup, int* nesup,
                int* elsup, int* ilsup, const int* mfsup, int* nfsup, int* fasup, int* /*ifsup*/,
                int* ierro) {
  if (*npoin >= *mpoin)
    point_capacity("  ## ERROR: INSBLPOINT: MEMORY NEEDED ", "  INCREASE MPOIN ", *mpoin);
  const int from = lpoib[*ipoi1 - 1];
  if (from != 0 && *nboun >= *mboun)
    point_capacity("  ## ERROR: INSBLPOINT ", "  INCREASE MBOUN ", *mboun);
  *npoi1 = ++*npoin;
  *nbou1 = 0;
  if (from != 0) {
    *nbou1 = ++*nboun;
    auto ci = dravik::table(bconi, *nconi);
    auto cr = dravik::table(bconr, *nconr);
    for (int r = 1; r <= *nconi; ++r) ci(r, *nbou1) = ci(r, from);
    for (int r = 1; r <= *nconr; ++r) cr(r, *nbou1) = cr(r, from);
    ci(1, *nbou1) = *npoi1;
    ci(4, *nbou1) = ci(4, from) - 1;
  }
  *nesup = *nfsup = 0;
  lpoib[*npoi1 - 1] = *nbou1;
  lpoin[*npoi1 - 1] = *npoi1;
  *ierro = dravik::detail::point_germ(
      {.nnode = *nnode, .npoin = npoin, .nelem = nelem, .intmat = intmat, .esuel = esuel},
      {.coltet = coltet}, {.tmark = tmark, .mark = mark},
      {.mesup = *mesup,
       .nesup = nesup,
       .elsup = elsup,
       .ilsup = ilsup,
       .mfsup = *mfsup,
       .nfsup = nfsup,
       .fasup = fasup},
      *icol, *ip, *ielem, *npoi1);
  *nfsup = 0;
  for (int i = 0; i < 3; ++i) {
    const double a = coord[*ndimn * (*ip - 1) + i], b = coord[*ndimn * (*ipoi1 - 1) + i];
    coord[*ndimn * (*npoi1 - 1) + i] = a + 1.2 * (b - a);
  }
  say(" stop replace insgeogen by insmetgen ").write();
  dravik::raise_exit(DRAVIK_EXIT_USAGE);
}

}  // extern "C"
