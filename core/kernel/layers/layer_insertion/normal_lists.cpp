#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/layers/layer_insertion/layer_insertion.h"
#include "core/kernel/layers/normal_links/layer_arrays.h"
#include "core/kernel/layers/normal_links/normal_links.h"

namespace {

using dravik::detail::say;
using namespace dravik::layer;

bool in_no_chain(const int* blcob, int nlcob, int inor) {
  return blcob[nlcob * (inor - 1) + kNormalPrev - 1] == 0 &&
         blcob[nlcob * (inor - 1) + kNormalNext - 1] == 0;
}

}  // namespace

extern "C" {

void kr_norlist(const int* nrtyp, const int* nldat, const int* /*npoin*/, const int* nplay,
                const int* bldat, const int* nlcob, const int* nlnor, const int* blcob, int* npnor,
                int* lpnor, const int* idiag) {
  const auto rec = dravik::table(bldat, *nldat);
  const auto nor = dravik::table(blcob, *nlcob);
  const int kind = *nrtyp;
  if (kind < 0 || kind > 3) return;
  int n = 0;
  if (kind == 0 || kind == 1) {
    for (int iv = 1; iv <= *nplay; ++iv) {
      const int count = rec(kPointNormalCount, iv);
      if (kind == 0 ? count != 1 : count < 2) continue;
      const int inor = rec(kPointFirstNormal, iv);
      if (inor >= 1 && in_no_chain(blcob, *nlcob, inor)) lpnor[n++] = inor;
    }
  } else if (kind == 2) {
    for (int inor = 1; inor <= *nlnor; ++inor)
      if (nor(kNormalNext, inor) != 0 && nor(kNormalPrev, inor) == 0) lpnor[n++] = inor;
    if (*idiag == 1) (dravik::ffmt::List() << n << " merged-normals ").write();
  } else {
    for (int iv = 1; iv <= *nplay; ++iv) {
      const int count = rec(kPointNormalCount, iv);
      for (int r = kPointFirstNormal + 1; count >= 2 && r <= kPointFirstNormal - 1 + count; ++r)
        if (rec(r, iv) >= 1) lpnor[n++] = rec(r, iv);
    }
    if (*idiag == 1) (dravik::ffmt::List() << n << " multi-normals ").write();
  }
  *npnor = n;
}

void findnorpoin(const int* nlcob, const int* nlnor, const int* inor, const int* blcob,
                 const int* mpoil, int* npoil, int* lpoil, int* lnorl, int* ierro) {
  *ierro = 0;
  *npoil = 0;
  int head = 0;
  normalhead(nlcob, nlnor, blcob, inor, &head);
  if (head != *inor) {
    say("  ## ERROR: FINNORPOIN: FIRST NORMAL ").write();
    say("  IS NOT THE HEAD OF THE LIST ! ").write();
    (say("  NORMAL GICEN ") << *inor << " HEAD " << head).write();
    *ierro = 1;
    return;
  }
  const auto nor = dravik::table(blcob, *nlcob);
  for (int n = head; n != 0; n = nor(kNormalNext, n)) {
    // A chain longer than the list, or one that loops, cannot be listed.
    if (*npoil >= *mpoil || *mpoil < 1) {
      (say("  ## ERROR: FINNORPOIN: INCREASE MPOIL ") << *mpoil).write();
      say("  RE_COMPILATION NEEDED ").write();
      dravik::raise_exit(DRAVIK_EXIT_BUFFER);
    }
    lpoil[*npoil] = nor(kNormalBase, n);
    lnorl[*npoil] = n;
    ++*npoil;
  }
}

void kr_blclosure(int64_t* /*izor*/, int* /*nopt*/, int* /*iopt*/, double* /*dopt*/, int* /*ndimn*/,
                  int* /*nnode*/, int* /*nconi*/, int* /*nconr*/, int* /*nnmet*/, int* /*mpoin*/,
                  int* /*melem*/, int* /*mface*/, int* /*mboun*/, int* /*npini*/, int* /*npoin*/,
                  int* /*nelem*/, int* /*nface*/, int* /*nboun*/, double* /*coord*/,
                  int* /*intmat*/, int* /*esuel*/, int* /*bface*/, int* /*lfasu*/, int* /*fsufa*/,
                  int* /*esufa*/, int* /*bconi*/, double* /*bconr*/, int* /*nsurf*/, int* /*bsurf*/,
                  int* /*blref*/, int* /*irefnew*/, int* /*ndomn*/, int* /*tagvol*/, int* /*lpoib*/,
                  int* /*base*/, int* /*fbase*/, int* /*lpoin*/, int* /*pmark*/, int* /*tmark*/,
                  int* /*fmark*/, int* /*mark*/, double* /*met*/, double* /*velem*/,
                  double* /*helem*/, double* /*qelem*/, double* /*aface*/, double* /*qface*/,
                  int* /*mfabo*/, int* /*nfabo*/, int* /*bfabo*/, int* /*fsubo*/, int* /*lfabo*/,
                  int* /*bfnor*/, int* /*nlayer*/, double* /*sizlay*/, int* /*reflay*/,
                  int* /*ilayer*/, double* /*hmin*/, int* /*mldat*/, int* /*nlcob*/, int* /*mplay*/,
                  int* /*mlnor*/, int* /*mpris*/, int* /*nplay*/, int* /*nlnor*/, int* /*npris*/,
                  int* /*bldat*/, int* /*bllnk*/, double* /*blnor*/, int* /*blcob*/,
                  int* /*blpris*/, int* /*blnxt*/, int* /*blprv*/, double* /*blsiz*/,
                  double* /*blfac*/, double* /*rface*/, int* /*colpoi*/, int* /*coltet*/,
                  int* /*colfac*/, int* /*medge*/, int* /*inpoed*/, int* /*ledge*/,
                  int* /*ledg1*/) {}

}  // extern "C"
