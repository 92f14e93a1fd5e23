#include "core/kernel/volume/optim/quality_estimates.h"

#include <algorithm>

#include "core/kernel/base/common/list_line.h"
#include "core/kernel/volume/optim/lbfgs_blob_calls.h"

namespace dravik::detail {

void estimate_boundary_quality(const BlobMesh& m, const int* tmark, int mark, const int* lpoib,
                               int nface, const int* bface, const ReadOnly<BackgroundMesh>& bk,
                               double* qmax, double* qavg, double* qmin, int* ierro) {
  LbfgsBlock o;
  o.standard(0, 1, 0.01, 0.01, 0.01, 1000);
  *qavg = 0;
  *qmax = 1.0;
  *qmin = 1e30;
  *ierro = 0;
  int count = 0;
  for (int f = 1; f <= nface; ++f) {
    int ie = 0, ip = 0, pos = 0;
    if (!face_owner(m.intmat, bface, f, &ie, &ip, &pos)) continue;
    if (m.intmat[4 * (ie - 1)] <= 0 || tmark[ie - 1] < mark || lpoib[ip - 1] > 0) continue;
    OneVertexBlob t(ie, ip, pos);
    ++count;
    o.set_update(0);
    const int status = move_blob(m, bk, t.blob(), o, 60, t.rwork);
    if (status <= 0 || status == 10) {
      const double u = state_quality(t.blob(), 1, std::clamp(o.update(), 1, 2));
      if (u < 1) {
        *ierro = 1;
        return;
      }
      *qmax = std::max(*qmax, u);
      *qmin = std::min(*qmin, u);
      *qavg += u;
    } else {
      (say("IERRO fac qual") << status).write();
      --count;
    }
  }
  if (count != 0) {
    *qavg /= count;
    (say("qavg, qmax") << *qavg << *qmax << count).write();
  }
}

void estimate_boundary_quality_jointly(const BlobMesh& m, const int* tmark, int* pmark, int* mark,
                                       const int* lpoib, int nface, const int* bface, int meopt,
                                       int mpopt, const Blob& blob, int nwork, double* work,
                                       const ReadOnly<BackgroundMesh>& bk, double* qmax,
                                       double* qavg, double* qmin, int* ierro) {
  say("ok in here").write();
  LbfgsBlock o;
  o.standard(2, 1, 0.01, 0.01, 0.01, 1000);
  Blob b = blob;
  b.neopt = b.npopt = 0;
  *qavg = 0;
  (say("pre loop nface") << nface).write();
  for (int f = 1; f <= nface; ++f) {
    int ie = 0, ip = 0, pos = 0;
    if (!face_owner(m.intmat, bface, f, &ie, &ip, &pos)) continue;
    if (m.intmat[4 * (ie - 1)] <= 0 || tmark[ie - 1] < *mark || lpoib[ip - 1] > 0) continue;
    if (b.neopt + 1 > meopt) {
      (say("INCREASE MEOPT") << b.neopt).write();
      *ierro = 1;
      return;
    }
    int number = pmark[ip - 1] - *mark;
    if (pmark[ip - 1] < *mark) {
      if (b.npopt + 1 > mpopt) {
        (say("INCREASE MEOPT") << b.neopt).write();
        *ierro = 1;
        return;
      }
      number = ++b.npopt;
      b.lpopt[number - 1] = ip;
      pmark[ip - 1] = *mark + number;
      std::copy_n(m.coord + 3 * (ip - 1), 3, b.x2opt + 3 * (number - 1));
    }
    const int i = b.neopt++;
    b.leopt[i] = ie;
    for (int j = 0; j < 4; ++j) b.opmat[4 * i + j] = j == pos ? number : -1;
    b.weigh[i] = 1.0;
    *qavg += m.qelem[ie - 1];
  }
  (say("neopt") << b.neopt).write();
  if (b.neopt == 0) return;
  std::fill_n(b.weigh, b.neopt, 1.0 / *qavg);
  *mark += b.npopt + 1;
  // The estimate leaves the mesh as it is and reads the state the minimiser names.
  o.set_update(0);
  move_blob(m, bk, b, o, nwork, work);
  const int k = std::clamp(o.update(), 1, 2);
  *qmax = 1.0;
  *qmin = 1e30;
  *qavg = 0;
  for (int i = 1; i <= b.neopt; ++i) {
    const double u = state_quality(b, i, k);
    *qmax = std::max(*qmax, u);
    *qmin = std::min(*qmin, u);
    *qavg += u;
  }
  *qavg /= b.neopt;
  (say("qmin,  avg,  max") << *qmin << *qavg << *qmax << 0).write();
}

void report_boundary_quality(const BlobMesh& m, const int* esuel, int nface, const int* bface,
                             const ReadOnly<BackgroundMesh>& bk, int* ierro) {
  LbfgsBlock o;
  o.standard(0, 1, 0.01, 1e-5, 5e-5, 500);
  if (nface <= 0) return;
  for (int f = 1; f <= nface; ++f) {
    const int ie = bface[4 * (f - 1) + 3];
    if (ie < 1) {
      say("NEGATIVE").write();
      continue;
    }
    int pos = -1;
    for (int j = 0; j < 4; ++j)
      if (esuel[4 * (ie - 1) + j] == -f) pos = j;
    if (pos < 0) {
      say("NEIGHBOURING TABLE BUG").write();
      *ierro = 1;
      return;
    }
    OneVertexBlob t(ie, m.intmat[4 * (ie - 1) + pos], pos);
    o.set_update(0);
    move_blob(m, bk, t.blob(), o, 100, t.rwork);
    const int k = std::clamp(o.update(), 1, 2);
    (say("quality obtained, previous") << m.qelem[ie - 1] << t.qua2op[k - 1]).write();
  }
}

}  // namespace dravik::detail

extern "C" {

void estimate_maxqual(const int* npoin, const int* nelem, int* intmat, double* coord, double* met,
                      double* velem, double* qelem, double* helem, const int* tmark,
                      const int* mark, const int* lpoib, const int* nface, const int* bface,
                      const int* npobk, const int* nfabk, const int* nelbk, const double* coobk,
                      const int* bfabk, const int* fsubk, const int* intbk, const int* esubk,
                      const double* metbk, int* gerbk, int* tmrbk, int* marbk, double* qmax,
                      double* qavg, double* qmin, int* ierro) {
  dravik::detail::estimate_boundary_quality(
      {.npoin = *npoin,
       .nelem = *nelem,
       .coord = coord,
       .intmat = intmat,
       .met = met,
       .velem = velem,
       .qelem = qelem,
       .helem = helem,
       .gerbk = gerbk},
      tmark, *mark, lpoib, *nface, bface,
      dravik::detail::blob_background(npobk, nfabk, nelbk, coobk, bfabk, fsubk, intbk, esubk, metbk,
                                      gerbk, tmrbk, marbk),
      qmax, qavg, qmin, ierro);
}

void estimate_maxqual2(const int* npoin, const int* nelem, int* intmat, double* coord, double* met,
                       double* velem, double* qelem, double* helem, const int* tmark, int* pmark,
                       int* mark, const int* lpoib, const int* nface, const int* bface,
                       const int* meopt, const int* mpopt, int* leopt, int* lpopt, int* opmat,
                       double* x2lin, double* me2lin, double* qu2lin, double* vo2lin, int* gb2lin,
                       double* hop, double* gopt, double* weigh, const int* nwork, double* work,
                       const int* npobk, const int* nfabk, const int* nelbk, const double* coobk,
                       const int* bfabk, const int* fsubk, const int* intbk, const int* esubk,
                       const double* metbk, int* gerbk, int* tmrbk, int* marbk, double* qmax,
                       double* qavg, double* qmin, int* ierro) {
  dravik::detail::estimate_boundary_quality_jointly(
      {.npoin = *npoin,
       .nelem = *nelem,
       .coord = coord,
       .intmat = intmat,
       .met = met,
       .velem = velem,
       .qelem = qelem,
       .helem = helem,
       .gerbk = gerbk},
      tmark, pmark, mark, lpoib, *nface, bface, *meopt, *mpopt,
      {.leopt = leopt,
       .lpopt = lpopt,
       .opmat = opmat,
       .weigh = weigh,
       .x2opt = x2lin,
       .me2op = me2lin,
       .vo2op = vo2lin,
       .gb2op = gb2lin,
       .qua2op = qu2lin,
       .hopt = hop,
       .gopt = gopt},
      *nwork, work,
      dravik::detail::blob_background(npobk, nfabk, nelbk, coobk, bfabk, fsubk, intbk, esubk, metbk,
                                      gerbk, tmrbk, marbk),
      qmax, qavg, qmin, ierro);
}

void kr_optsurfmaxqua(int64_t* /*izor*/, int* /*nopt*/, int* /*iopt*/, double* /*dopt*/,
                      const int* /*mpoin*/, const int* /*melem*/, const int* /*mface*/,
                      const int* /*mboun*/, int* npoin, int* nelem, int* nface, int* /*nboun*/,
                      double* coord, int* intmat, int* esuel, int* bface, int* /*lfasu*/,
                      int* /*fsufa*/, const int* /*nconi*/, const int* /*nconr*/, int* /*bconi*/,
                      double* /*bconr*/, const int* /*nsurf*/, const int* /*bsurf*/,
                      const int* /*fxsurf*/, const int* /*ndomn*/, const int* /*tagvol*/,
                      int* /*lpoib*/, int* /*base*/, int* /*lpoin*/, int* /*pmark*/, int* /*tmark*/,
                      int* /*fmark*/, int* /*mark*/, double* met, double* velem, double* qelem,
                      double* helem, double* /*aface*/, double* /*qface*/, int* /*colpoi*/,
                      int* /*coltet*/, const int* /*medge*/, int* /*lefre*/, int* /*ledge*/,
                      int* /*ledg1*/, int* /*ledg2*/, const int* npobk, const int* nfabk,
                      const int* nelbk, const double* coobk, const int* bfabk, const int* fsubk,
                      const int* intbk, const int* esubk, const double* metbk, int* gerbk,
                      int* tmrbk, int* marbk, int* ierro) {
  dravik::detail::report_boundary_quality(
      {.npoin = *npoin,
       .nelem = *nelem,
       .coord = coord,
       .intmat = intmat,
       .met = met,
       .velem = velem,
       .qelem = qelem,
       .helem = helem,
       .gerbk = gerbk},
      esuel, *nface, bface,
      dravik::detail::blob_background(npobk, nfabk, nelbk, coobk, bfabk, fsubk, intbk, esubk, metbk,
                                      gerbk, tmrbk, marbk),
      ierro);
}

}  // extern "C"
