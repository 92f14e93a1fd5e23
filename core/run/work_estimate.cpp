#include "core/run/work_estimate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/symmetric_eigen.h"
#include "core/kernel/services/metric_algebra/element_metric.h"
#include "core/kernel/services/metric_algebra/intersection.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "kovala/kovala.h"

double dravik::detail::root_det(const double* m) {
  const double d = m[0] * (m[3] * m[5] - m[4] * m[4]) - m[1] * (m[1] * m[5] - m[4] * m[2]) +
                   m[2] * (m[1] * m[4] - m[3] * m[2]);
  return std::sqrt(std::abs(d));
}

namespace {

using dravik::detail::root_det;

// The pool of one loop family, stopped however the loops end.
class Pool {
 public:
  explicit Pool(int threads) : par_(InitParallel(threads)) {}
  ~Pool() {
    if (par_ != 0) StopParallel(par_);
  }
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  int64_t id() const { return par_; }

 private:
  int64_t par_;
};

template <class T>
T* alloc(std::size_t n) {
  T* p = static_cast<T*>(std::malloc((n > 0 ? n : 1) * sizeof(T)));
  if (p == nullptr) {
    std::fprintf(stderr, "  ## ERROR: DRAVIK: CANNOT ALLOCATE %s \n", "work estimate");
    dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  }
  return p;
}

int report_threads() { return std::clamp(GetNumberOfCores(), 1, 32); }

// Faces of e seen from its neighbours f < e... counted once: 0 < f <= e.
void count_faces(const DravikMesh& m, const int* oldom, int e, int* c) {
  const int* col = m.coltet;
  for (int k = 0; k < 4; ++k) {
    const int f = m.esuel[e - 1][k];
    if (f <= 0 || f > e) continue;
    const bool cut = col[e - 1] != col[f - 1];
    if (cut) ++c[0];
    if (oldom[e - 1] != oldom[f - 1]) {
      ++c[1];
      ++c[cut ? 2 : 3];
    }
  }
}

void print_itf(const int* c) {
  std::printf("  %10d FACES AT INTERFACE   %10d PREVIOUS FACES AT INTERFACES\n", c[0], c[1]);
  std::printf("  %10d KEPT                 %10d REMOVED  \n", c[2], c[3]);
  std::fflush(stdout);
}

}  // namespace

extern "C" {

void dravik_logmet_p(int beg, int end, int pthIdx, void* arg) {
  const DravikMetWork& w = static_cast<DravikMetWork*>(arg)[pthIdx];
  for (int i = beg; i <= end; ++i) {
    double val[3], vec[9];
    eigen3(w.msh->usrmet1[i - 1], val, vec);
    double* l = w.logmet + 6 * static_cast<std::size_t>(i - 1);
    std::fill(l, l + 6, 0.0);
    for (int k = 0; k < 3; ++k) {
      const double s = std::log(std::abs(val[k]));
      const double* u = vec + 3 * k;
      l[0] += s * u[0] * u[0];
      l[1] += s * u[0] * u[1];
      l[2] += s * u[0] * u[2];
      l[3] += s * u[1] * u[1];
      l[4] += s * u[1] * u[2];
      l[5] += s * u[2] * u[2];
    }
  }
}

void dravik_countwork_p(int beg, int end, int pthIdx, void* arg) {
  DravikMetWork& w = static_cast<DravikMetWork*>(arg)[pthIdx];
  DravikMesh& m = *w.msh;
  const int six = 6, four = 4;
  const double quarter[4] = {0.25, 0.25, 0.25, 0.25};
  for (int e = beg; e <= end; ++e) {
    m.coltet[e - 1] = 0;
    double K[6], I[6], M[6];
    int ierro = 0;
    btetmet(&m.ndimn, &m.nnode, &six, &m.npoin, &m.coord[0][0], m.intmat[e - 1], nullptr, K,
            nullptr, &ierro);
    interpmetlog(&m.npoin, &four, m.intmat[e - 1], w.logmet, quarter, I);
    intermet3cheap(I, K, M, &ierro);
    const double V = std::abs(m.velem[e - 1]);
    const double dI = root_det(I) * V, dK = root_det(K) * V, dM = root_det(M) * V;
    double* an = w.wrkan + 3 * static_cast<std::size_t>(e - 1);
    an[0] = dI;
    an[1] = dK;
    an[2] = dM;
    w.wrkel[e - 1] = 2 * dM - dK;
    w.wrk += w.wrkel[e - 1];
    w.wrkden += dI;
  }
}

void dravik_countelem_p(int beg, int end, int pthIdx, void* arg) {
  DravikMetWork& w = static_cast<DravikMetWork*>(arg)[pthIdx];
  for (int e = beg; e <= end; ++e) {
    w.wrkel[e - 1] = 1.0;
    w.msh->coltet[e - 1] = 0;
  }
  w.wrk += 1.1 * (end - beg + 1);
}

void dravik_reportitf_p(int beg, int end, int pthIdx, void* arg) {
  DravikMetWork& w = static_cast<DravikMetWork*>(arg)[pthIdx];
  for (int e = beg; e <= end; ++e) count_faces(*w.msh, w.oldom, e, w.nbritf);
}

DravikMetWork* dravik_allocMetWork(int nbrProc) {
  if (nbrProc < 1) return nullptr;
  return static_cast<DravikMetWork*>(
      std::calloc(static_cast<std::size_t>(nbrProc), sizeof(DravikMetWork)));
}

void dravik_freeMetWork(DravikMetWork* zorw) {
  if (zorw == nullptr) return;
  std::free(zorw[0].wrkan);
  std::free(zorw[0].logmet);
  std::free(zorw);
}

double dravik_metwork(DravikMesh* msh, DravikMetWork* zorw, double* pwrkden) {
  double total = 0.0, density = 0.0;
  dravik::run_entry([&] {
    const int cores = GetNumberOfCores();
    if (cores < 1 || zorw == nullptr) return;
    // The arrays of an earlier estimate through the same records are taken over.
    std::free(zorw[0].wrkan);
    std::free(zorw[0].logmet);
    zorw[0].wrkan = nullptr;
    zorw[0].logmet = nullptr;
    double* wrkan = alloc<double>(3 * static_cast<std::size_t>(msh->nelem));
    zorw[0].wrkan = wrkan;
    double* logmet = alloc<double>(6 * static_cast<std::size_t>(msh->npoin));
    zorw[0].logmet = logmet;
    for (int t = 0; t < cores; ++t) {
      zorw[t].msh = msh;
      zorw[t].logmet = logmet;
      zorw[t].wrkel = msh->vedge;
      zorw[t].wrkan = wrkan;
      zorw[t].wrk = zorw[t].wrkden = 0.0;
    }
    Pool pool(cores);
    if (pool.id() == 0) dravik::raise_exit(DRAVIK_EXIT_MEMORY);
    const int elems = NewType(pool.id(), msh->nelem);
    const int verts = NewType(pool.id(), msh->npoin);
    if (msh->npoin > 0) LaunchParallel(pool.id(), verts, 0, dravik_logmet_p, zorw);
    if (msh->nelem > 0) LaunchParallel(pool.id(), elems, 0, dravik_countwork_p, zorw);
    for (int t = 0; t < cores; ++t) {
      total += zorw[t].wrk;
      density += zorw[t].wrkden;
    }
  });
  *pwrkden = density;
  return total;
}

void dravik_reportwork(DravikMesh* msh, const double* wrkan) {
  // One row per colour present, however high the colours run.
  int top = 0;
  for (int e = 0; e < msh->nelem; ++e) top = std::max(top, msh->coltet[e]);
  std::vector<double> sums(3 * static_cast<std::size_t>(top + 1), 0.0);
  for (int e = 0; e < msh->nelem; ++e) {
    const int c = msh->coltet[e];
    if (c < 0) continue;
    for (int j = 0; j < 3; ++j) sums[3 * static_cast<std::size_t>(c) + j] += wrkan[3 * e + j];
  }
  for (int d = 0; d <= top; ++d) {
    const double* s = &sums[3 * static_cast<std::size_t>(d)];
    if (!(s[0] > 0)) continue;
    std::printf(
        "  domain %4d  detM = %lg detK =  %lg detI =  %lg  => works without optim %lg  => "
        "works with optim %lg \n",
        d, s[0], s[1], s[2], 2 * s[2] - s[0] - s[1], 2 * s[2] - s[1]);
  }
  std::fflush(stdout);
}

void dravik_reportitf(DravikMesh* msh, int* oldom) {
  const int threads = report_threads();
  DravikMetWork zorw[32] = {};
  for (int t = 0; t < threads; ++t) {
    zorw[t].msh = msh;
    zorw[t].oldom = oldom;
  }
  dravik::run_entry([&] {
    Pool pool(threads);
    if (pool.id() == 0) dravik::raise_exit(DRAVIK_EXIT_MEMORY);
    const int elems = NewType(pool.id(), msh->nelem);
    if (msh->nelem > 0) LaunchParallel(pool.id(), elems, 0, dravik_reportitf_p, zorw);
  });
  int c[4] = {0, 0, 0, 0};
  for (int t = 0; t < threads; ++t)
    for (int j = 0; j < 4; ++j) c[j] += zorw[t].nbritf[j];
  std::printf(" NbrProc %d \n", threads);
  print_itf(c);
}

void dravik_matchitf(DravikMesh* msh, const int* oldom) {
  int c[4] = {0, 0, 0, 0};
  for (int e = 1; e <= msh->nelem; ++e) count_faces(*msh, oldom, e, c);
  print_itf(c);
}

double dravik_unifwork(DravikMesh* msh) {
  const int threads = report_threads();
  DravikMetWork zorw[32] = {};
  for (int t = 0; t < threads; ++t) {
    zorw[t].msh = msh;
    zorw[t].wrkel = msh->vedge;
  }
  dravik::run_entry([&] {
    Pool pool(threads);
    if (pool.id() == 0) dravik::raise_exit(DRAVIK_EXIT_MEMORY);
    const int elems = NewType(pool.id(), msh->nelem);
    if (msh->nelem > 0) LaunchParallel(pool.id(), elems, 0, dravik_countelem_p, zorw);
  });
  double total = 0.0;
  for (int t = 0; t < threads; ++t) total += zorw[t].wrk;
  return total;
}

}  // extern "C"
