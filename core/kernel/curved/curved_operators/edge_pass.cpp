#include "core/kernel/curved/curved_operators/edge_pass.h"

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/kernel/curved/curved_operators/operator_lists.h"
#include "core/kernel/curved/curved_surface/curved_surface.h"
#include "core/kernel/services/ridge/hash_checks.h"
#include "core/kernel/services/ridge/work_space.h"
#include "core/kernel/surface/operators/edge_operators.h"

namespace dravik::detail {

int curved_star(const EdgePass& a, int ipins, int nfsup, int* fasup, int nlinp, int* linep,
                int* lineh, int ngrow) {
  OperatorWork& w = operator_work();
  const int lgerh[3] = {0, 0, 0};
  const InsertRequest rq{.ipins = ipins,
                         .mfsup = nfsup + ngrow,
                         .ngerh = 0,
                         .lgerh = lgerh,
                         .nline = nlinp,
                         .linep = linep,
                         .lineh = lineh,
                         .mwork = kOperatorWork,
                         .iwork = w.iwork,
                         .doopt = 1,
                         .iprt = a.iprt - 1,
                         .q0max = *a.qfmax,
                         .q0tol = *a.qtol,
                         .iqchk = *a.qtol > 0 ? 1 : 0,
                         .ngrow = ngrow};
  return replace_by_star(a.curved_mesh(), a.background_faces(), kOperatorHash, kOperatorList,
                         w.head, w.list, nfsup, fasup, rq);
}

bool out_of_room(const EdgePass& a, int ierro, int nfsup) {
  if (ierro != 122 && ierro != 123) return false;
  return a.mesh.mface - *a.mesh.nface < 2 * nfsup + 2 ||
         a.mesh.mpoin - *a.mesh.npoin < 2 * nfsup + 4;
}

bool after_change(const EdgePass& a, int nfac0, int ipins, int nbfree, int npfree, int nffree,
                  const char* what, const char* dump) {
  const FaceLists lists{a.mesh.mface, a.mesh.nnode, a.bnd.bface, a.nffro,
                        a.lffro,      a.nfwrk,      a.lfwrk};
  lists.append(nfac0, *a.mesh.nface);
  int ierro = 0;
  const int icall = 1;
  checkhashefr2(a.opt.izor, &icall, &ipins, &a.mesh.nnode, &nfac0, a.mesh.nface, a.bnd.bface,
                a.bnd.fsufa, a.bnd.lfasu, &ierro);
  if (ierro != 0) {
    (ffmt::List() << what << ipins).write();
    dump_broken_hash(a.opt.izor, dump, a.mesh.ndimn, a.mesh.npoin, a.mesh.nelem, a.mesh.nface,
                     a.mesh.coord, a.mesh.intmat, a.meas.coltet, a.bnd.bface, a.bnd.lfasu,
                     a.metric.met);
    raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  const int nstat = 4, stat[4] = {nbfree, npfree, 0, nffree};
  addmemspace(&nstat, stat, a.memspa);
  return dotass(a.memspa) != 0;
}

void report_failures(const EdgePass& a, const char* title, const int* istat) {
  if (a.iprt < 1) return;
  (ffmt::List() << title).write();
  for (int i = 1; i <= 200; ++i)
    if (istat[i - 1] >= 1) (ffmt::List() << " -- error " << i << ": " << istat[i - 1]).write();
}

}  // namespace dravik::detail
