#include "core/kernel/volume/optim/worst_blobs.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "core/foundation/sort.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/report/quality_histograms.h"
#include "core/kernel/volume/optim/lbfgs_blob_calls.h"
#include "core/kernel/volume/optim/worst_blob_detail.h"
#include "core/kernel/volume/smoothing/optim_detail.h"
#include "core/kernel/volume/swap/sweep_detail.h"

namespace dravik::detail {

namespace {

double blob_processor_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// The normalised average and maximum quality of the blob's tetrahedra.
void blob_figures(const Blob& b, const double* qelem, double* avg, double* max) {
  double s = 0, m = 0;
  for (int i = 0; i < b.neopt; ++i) {
    const double q = qelem[b.leopt[i] - 1];
    s += q;
    m = std::max(m, q);
  }
  *avg = b.neopt > 0 ? s / b.neopt * kTetQualityScale : 0.0;
  *max = m * kTetQualityScale;
}

// q^p for an integer p.
double blob_power(double q, int p) { return std::pow(q, static_cast<double>(p)); }

// Seeds the blob with the alive ones among sorted candidates from..to (1-based, worst first)
// and grows it by one layer; the growth's own code.
int seed_and_grow(const BlobMesh& m, const WorstBlobMesh& w, const Blob& b, int* neopt, int* npopt,
                  int first, int last) {
  *neopt = *npopt = 0;
  for (int s = first; s >= last; --s) {
    const int ie = w.ledg1[s - 1];
    if (m.intmat[4 * (ie - 1)] <= 0) continue;
    b.leopt[*neopt] = ie;
    std::fill_n(b.opmat + 4 * *neopt, 4, -1);
    ++*neopt;
  }
  if (*neopt == 0) return 0;
  const int nnode = 4, nbext = 1;
  int nnew = 0, ierro = 0, npoin = m.npoin, nelem = m.nelem;
  extblobvolball(&npoin, &nelem, &nnode, m.intmat, w.esuel, w.pmark, w.tmark, w.mark, w.lpoib,
                 w.base, &w.meopt, &w.mpopt, neopt, npopt, b.leopt, b.lpopt, b.opmat, w.ledge,
                 &nnew, &nbext, &ierro);
  return ierro;
}

}  // namespace

void optimise_worst_blob(const BlobMesh& m, const WorstBlobMesh& w, const WorstBlobDomains& d,
                         const Blob& blob, int* neopt, int* npopt, LbfgsBlock& o,
                         const ReadOnly<BackgroundMesh>& bk, int ncgwk, double* cgwork,
                         double qunchk, int* nbalo, double* avprg, double* mxprg, int* ierro) {
  if (*nbalo < 1) *nbalo = 10;
  ++*w.mark;
  *ierro = 0;
  const double qraw = qunchk >= 1.0 ? qunchk / kTetQualityScale : 41.569219381653056;
  int power = 0;
  lbfgsopget_power(&o.nopt, o.iopt, o.dopt, &power);
  if (power < 0) {
    say("---------------------------------------- WARNING").write();
    (say("NEGATIVE POWER GIVEN TO LBFGSWORST") << power).write();
    say("MIGHT OR MIGHT NOT WORK").write();
  }
  double gtol = 0;
  lbfgsopget_gtol(&o.nopt, o.iopt, o.dopt, &gtol);
  if (power == -2) gtol = 0.01;
  if (power == -1) gtol = 0.005;
  if (power == 2) gtol = 0.001;
  lbfgsopset_gtol(&o.nopt, o.iopt, o.dopt, &gtol);

  int nsort = 0;
  for (int ie = 1; ie <= m.nelem; ++ie) {
    if (m.intmat[4 * (ie - 1)] <= 0 || !tagged(d.ndomn, d.tagvol, d.coltet[ie - 1])) continue;
    if (m.qelem[ie - 1] < qraw) continue;
    w.vpoin[nsort] = m.qelem[ie - 1];
    w.ledg1[nsort] = ie;
    ++nsort;
  }
  if (nsort > 1) qsortri(&nsort, w.vpoin, w.ledg1);
  std::fill_n(w.ledge, m.nelem, 0);
  std::fill_n(w.pmark, m.npoin, 0);
  *nbalo = std::min(*nbalo, nsort);
  seed_and_grow(m, w, blob, neopt, npopt, nsort, nsort - *nbalo + 1);
  const int neop0 = *neopt, npop0 = *npopt;
  int mblob = std::max(*neopt, *npopt), nkeep = 0;
  for (int i = 0; i < *neopt; ++i) {
    w.lkeep[i] = tagged(d.ndomn, d.tagvol, d.coltet[blob.leopt[i] - 1]) ? 1 : 0;
    nkeep += w.lkeep[i];
  }
  if (nkeep < *neopt) {
    (say("call to blobelim") << nkeep << *neopt).write();
    int neop = neop0, npop = npop0;
    blobelim(&neop, &npop, neopt, npopt, blob.leopt, blob.lpopt, blob.opmat, &mblob, w.lkeep,
             w.lfree, ierro);
    if (*ierro > 0) return;
  }
  if (*neopt == 0 || *npopt == 0) {
    // Nothing to move: no progress.
    *avprg = *mxprg = 0;
    return;
  }
  double sumqu = 0;
  for (int i = 0; i < *neopt; ++i) sumqu += blob_power(m.qelem[blob.leopt[i] - 1], power);
  std::fill_n(blob.weigh, *neopt, power == 2 ? 1.0 / std::sqrt(sumqu) : 1.0 / sumqu);
  Blob b = blob;
  b.neopt = *neopt;
  b.npopt = *npopt;
  double avg0 = 0, max0 = 0, avg1 = 0, max1 = 0;
  blob_figures(b, m.qelem, &avg0, &max0);
  *ierro = move_blob(m, bk, b, o, ncgwk, cgwork);
  blob_figures(b, m.qelem, &avg1, &max1);
  *avprg = std::fabs(1 - avg1 / avg0);
  *mxprg = std::fabs(1 - max1 / max0);
}

void optimise_blobs_top_down(const BlobMesh& m, const WorstBlobMesh& w, const Blob& blob,
                             int* neopt, int* npopt, const ReadOnly<BackgroundMesh>& bk, int ncgwk,
                             double* cgwork, int* nbaglo, int* ierro) {
  if (*nbaglo < 1) *nbaglo = 10;
  LbfgsBlock o;
  auto settings = [&] { o.standard(1, 2, 0.001, 1e-5, 5e-5, 500); };
  settings();
  ++*w.mark;
  *ierro = 0;
  const double t0 = blob_processor_seconds();
  int nsort = 0;
  for (int ie = 1; ie <= m.nelem; ++ie) {
    if (m.intmat[4 * (ie - 1)] <= 0) continue;
    w.vpoin[nsort] = m.qelem[ie - 1];
    w.ledg1[nsort] = ie;
    ++nsort;
  }
  if (nsort > 1) qsortri(&nsort, w.vpoin, w.ledg1);
  const double t1 = blob_processor_seconds();
  std::fill_n(w.ledge, m.nelem, 0);
  std::fill_n(w.pmark, m.npoin, 0);
  *nbaglo = std::min(*nbaglo, nsort);
  if (*nbaglo < 1) return;
  const int nstat = 100;
  double stat_qua[nstat] = {};
  int npoin = m.npoin, nelem = m.nelem;
  auto report = [&](const char* title) {
    const int stamp = *w.mark;
    for (int i = 0; i < *neopt; ++i) w.tmark[blob.leopt[i] - 1] = stamp;
    print_heading("     ", title);
    histelmquamrk(&npoin, &nelem, m.coord, m.velem, m.qelem, m.helem, m.intmat, w.mark, w.tmark,
                  &nstat, stat_qua);
  };
  // Every batch until the sorted list is exhausted, worst first.
  int remaining = nsort;
  for (int iblob = 1; remaining > 0; ++iblob) {
    const int nbalo = std::min(*nbaglo, remaining);
    const double tp0 = blob_processor_seconds();
    const int seed = w.ledg1[remaining - 1];
    const double before = m.qelem[seed - 1] * kTetQualityScale;
    seed_and_grow(m, w, blob, neopt, npopt, remaining, remaining - nbalo + 1);
    remaining -= nbalo;
    (say("Blob . out of . with . elements and . vertices")
     << iblob << nsort / *nbaglo << *neopt << *npopt)
        .write();
    double sumqu = 0;
    for (int i = 0; i < *neopt; ++i) sumqu += blob_power(m.qelem[blob.leopt[i] - 1], 2);
    if (sumqu > 0) std::fill_n(blob.weigh, *neopt, 1.0 / std::sqrt(sumqu));
    report("              BLOB QUALITY (in)              ");
    ++*w.mark;
    const double tp1 = blob_processor_seconds();
    settings();
    Blob b = blob;
    b.neopt = *neopt;
    b.npopt = *npopt;
    const double tm0 = blob_processor_seconds();
    if (b.neopt > 0 && b.npopt > 0) *ierro = move_blob(m, bk, b, o, ncgwk, cgwork);
    const double tm1 = blob_processor_seconds();
    (say("prev. worst element old, new qual") << before << m.qelem[seed - 1] * kTetQualityScale)
        .write();
    report("              BLOB QUALITY    (out)          ");
    (say("t sort, prep, t res") << t1 - t0 << tp1 - tp0 << tm1 - tm0).write();
  }
}

}  // namespace dravik::detail

extern "C" {

void opt_lbfgsworst(int* cgnop, int* cgiop, double* cgdop, const int* nelem, const int* npoin,
                    int* intmat, double* coord, double* met, double* qelem, double* velem,
                    double* helem, int* mark, int* tmark, int* pmark, const int* esuel,
                    const int* lpoib, int* base, const int* ndomn, const int* tagvol,
                    const int* coltet, int* lkeep, int* lfree, const int* meopt, const int* mpopt,
                    int* leopt, int* lpopt, int* opmat, int* neopt, int* npopt, double* x2lin,
                    double* me2lin, double* qu2lin, double* vo2lin, int* gb2lin, double* hop,
                    double* gopt, double* weigh, const int* npobk, const int* nfabk,
                    const int* nelbk, const double* coobk, const int* bfabk, const int* fsubk,
                    const int* intbk, const int* esubk, const double* metbk, int* gerbk, int* tmrbk,
                    int* marbk, int* ledge, int* ledg1, double* vpoin, const int* ncgwk,
                    double* cgwork, const double* qunchk, int* nbalo, double* avprg, double* mxprg,
                    int* ierro) {
  // The caller's block, its slots copied in and back: the routine may rewrite gtol.
  dravik::detail::LbfgsBlock o;
  const int n = std::min(*cgnop, o.nopt);
  std::copy_n(cgiop, n, o.iopt);
  std::copy_n(cgdop, n, o.dopt);
  dravik::detail::optimise_worst_blob(
      {.npoin = *npoin,
       .nelem = *nelem,
       .coord = coord,
       .intmat = intmat,
       .met = met,
       .velem = velem,
       .qelem = qelem,
       .helem = helem,
       .gerbk = gerbk},
      {.esuel = esuel,
       .lpoib = lpoib,
       .base = base,
       .pmark = pmark,
       .tmark = tmark,
       .mark = mark,
       .meopt = *meopt,
       .mpopt = *mpopt,
       .ledge = ledge,
       .ledg1 = ledg1,
       .vpoin = vpoin,
       .lkeep = lkeep,
       .lfree = lfree},
      {.ndomn = *ndomn, .tagvol = tagvol, .coltet = coltet},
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
      neopt, npopt, o,
      dravik::detail::blob_background(npobk, nfabk, nelbk, coobk, bfabk, fsubk, intbk, esubk, metbk,
                                      gerbk, tmrbk, marbk),
      *ncgwk, cgwork, *qunchk, nbalo, avprg, mxprg, ierro);
  std::copy_n(o.iopt, n, cgiop);
  std::copy_n(o.dopt, n, cgdop);
}

void opt_lbfgstoptobot(const int* /*nnode*/, const int* /*ndimn*/, const int* nelem,
                       const int* npoin, int* intmat, double* coord, double* met, double* qelem,
                       double* velem, double* helem, int* mark, int* tmark, int* pmark,
                       const int* esuel, const int* lpoib, int* base, const int* meopt,
                       const int* mpopt, int* leopt, int* lpopt, int* opmat, int* neopt, int* npopt,
                       double* x2lin, double* me2lin, double* qu2lin, double* vo2lin, int* gb2lin,
                       double* hop, double* gopt, double* weigh, const int* npobk, const int* nfabk,
                       const int* nelbk, const double* coobk, const int* bfabk, const int* fsubk,
                       const int* intbk, const int* esubk, const double* metbk, int* gerbk,
                       int* tmrbk, int* marbk, int* ledge, int* ledg1, double* vpoin,
                       const int* ncgwk, double* cgwork, int* nbaglo, double* /*avprg*/,
                       double* /*mxprg*/, int* ierro) {
  dravik::detail::optimise_blobs_top_down(
      {.npoin = *npoin,
       .nelem = *nelem,
       .coord = coord,
       .intmat = intmat,
       .met = met,
       .velem = velem,
       .qelem = qelem,
       .helem = helem,
       .gerbk = gerbk},
      {.esuel = esuel,
       .lpoib = lpoib,
       .base = base,
       .pmark = pmark,
       .tmark = tmark,
       .mark = mark,
       .meopt = *meopt,
       .mpopt = *mpopt,
       .ledge = ledge,
       .ledg1 = ledg1,
       .vpoin = vpoin},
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
      neopt, npopt,
      dravik::detail::blob_background(npobk, nfabk, nelbk, coobk, bfabk, fsubk, intbk, esubk, metbk,
                                      gerbk, tmrbk, marbk),
      *ncgwk, cgwork, nbaglo, ierro);
}

}  // extern "C"
