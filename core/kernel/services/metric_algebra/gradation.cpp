#include "core/kernel/services/metric_algebra/gradation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/foundation/timer.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/metric_algebra/intersection.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/mesh/surface_topology.h"
#include "kovala/kovala.h"

namespace {

using dravik::ffmt::List;

// The pool is never larger than this, whatever the option or the machine.
constexpr int kMaxThreads = 32;

// A report of several lines "  THREAD <thread> ...", written at once so that lines of two
// workers do not interleave: a head line, the edge, then named metrics. pad goes before the
// labels of the edge and metric lines (their spacing differs between the reports).
struct Named {
  const char* label;
  int ip;
  const double* m;
};

template <class Head>
void report_edge(int thread, const char* pad, int t, int v, std::initializer_list<Named> metrics,
                 Head head) {
  auto line = [thread] { return List() << "  THREAD " << thread; };
  List first = line();
  head(first);
  std::string text = first.str() + "\n";
  text += (line() << pad << "EDGE   " << t << v).str() + "\n";
  for (const Named& n : metrics) {
    List l = line();
    l << pad << n.label << n.ip << "=";
    for (int s = 0; s < 6; ++s) l << n.m[s];
    text += l.str() + "\n";
  }
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

void cannot_grade(List& l) { l << "  ## ERROR: CANNOT PERFORM GRADATION "; }

// The grown eigenvalue of one law (beta: growth c of the edge's metric length, alpha: |e| ln b).
double grow(int ilaw, double lambda, double c, double alpha) {
  const double s = 1.0 + alpha * std::sqrt(std::fabs(lambda));
  switch (ilaw) {
    case 2:
      return lambda / (c * c);
    case 3:
      return lambda / (std::pow(c, 1.75) * std::pow(s, 0.25));
    default:
      return lambda / (s * s);
  }
}

// The thread pool of one gradation call with one entity type per colour of edges (the first
// kMaxTypes colours; 0 where the colour runs on the calling thread); released by release().
constexpr int kMaxTypes = 64;
struct Pool {
  int64_t par = 0;
  int types[kMaxTypes] = {};
  void release() {
    if (par == 0) return;
    for (int& t : types)
      if (t != 0) freetype(&par, &t), t = 0;
    stopparallel(&par);
    par = 0;
  }
};

// The edges in colours: no two edges of one colour share a vertex, so a colour's edges can be
// graded in any order or on any number of threads with the same result, and the passes grade
// colour after colour. Greedy in edge order: the colouring, and so the mesh, depends on the
// edge list alone, not on the thread count. Edges naming no vertex of the field get none.
struct EdgeColours {
  std::vector<int> edges;  // inpoed columns, colour after colour
  std::vector<int> first;  // colour c holds edges first[c] .. first[c + 1] - 1 (from 0)
  void build(int ne, int np, const int* inpoed) {
    const auto edge = dravik::table<2>(inpoed);
    auto valid = [&](int e) {
      const int t = edge(1, e), v = edge(2, e);
      return t >= 1 && t <= np && v >= 1 && v <= np && t != v;
    };
    std::vector<int> degree(static_cast<size_t>(np) + 1, 0);
    int top = 0;
    for (int e = 1; e <= ne; ++e)
      if (valid(e)) {
        top = std::max({top, ++degree[edge(1, e)], ++degree[edge(2, e)]});
      }
    // A greedy colouring needs at most 2 top - 1 colours.
    const size_t words = static_cast<size_t>(std::max(2 * top - 1, 1) + 63) / 64;
    std::vector<uint64_t> used(words * (static_cast<size_t>(np) + 1), 0);
    std::vector<int> colour(static_cast<size_t>(ne) + 1, -1);
    int ncolour = 0;
    for (int e = 1; e <= ne; ++e) {
      if (!valid(e)) continue;
      uint64_t* a = &used[words * static_cast<size_t>(edge(1, e))];
      uint64_t* b = &used[words * static_cast<size_t>(edge(2, e))];
      size_t w = 0;
      while (~(a[w] | b[w]) == 0) ++w;
      const int bit = std::countr_one(a[w] | b[w]);
      a[w] |= uint64_t{1} << bit;
      b[w] |= uint64_t{1} << bit;
      colour[e] = static_cast<int>(64 * w) + bit;
      ncolour = std::max(ncolour, colour[e] + 1);
    }
    first.assign(static_cast<size_t>(ncolour) + 1, 0);
    for (int e = 1; e <= ne; ++e)
      if (colour[e] >= 0) ++first[colour[e] + 1];
    for (int c = 0; c < ncolour; ++c) first[c + 1] += first[c];
    edges.assign(2 * static_cast<size_t>(first[ncolour]), 0);
    std::vector<int> next(first.begin(), first.end() - 1);
    for (int e = 1; e <= ne; ++e) {
      if (colour[e] < 0) continue;
      const int k = next[colour[e]]++;
      edges[2 * static_cast<size_t>(k)] = edge(1, e);
      edges[2 * static_cast<size_t>(k) + 1] = edge(2, e);
    }
  }
  int count() const { return static_cast<int>(first.size()) - 1; }
  int size(int c) const { return first[c + 1] - first[c]; }
  const int* of(int c) const { return edges.data() + 2 * static_cast<size_t>(first[c]); }
};

// The metric grown along edg by the law from its decomposition val, vec (as eigen3e gives it).
void grow_decomposed(int ilaw, double logbet, double alphap, const double* edg,
                     const double* usrmet, const double* val, const double* vec, double* metbig,
                     double* valbig) {
  const double len = std::sqrt(std::max(0.0, tumu3(edg, usrmet)));
  const double c = 1.0 + len * logbet;
  for (int k = 0; k < 3; ++k) valbig[k] = grow(ilaw, val[k], c, alphap);
  getmet3(valbig, vec, metbig);
}

// The decomposition of each vertex's metric, kept while the metric stays as it is: a vertex ends
// a dozen edges, and decomposing it at each of them was most of a gradation's work. Edges of one
// colour share no vertex, so a vertex's entry is written by one thread at a time.
struct Decompositions {
  std::vector<double> val, vec;
  std::vector<char> held;
  void size(int np) {
    val.assign(3 * static_cast<size_t>(np), 0.0);
    vec.assign(9 * static_cast<size_t>(np), 0.0);
    held.assign(static_cast<size_t>(np), 0);
  }
};

// One pass of the gradation over the edges: what every block of it reads and where it
// counts its corrections (sumcor, one slot per thread); the vertices' decompositions when the
// driver keeps them.
struct GradationSweep {
  int ndimn = 0, npoin = 0;
  double sizgral = 0.0;
  int ilaw = 0, nite = 0;
  const double* coord = nullptr;
  const int* inpoed = nullptr;
  double* usrmet = nullptr;
  int* lpoin = nullptr;
  int* sumcor = nullptr;
  Decompositions* kept = nullptr;
};

// val, vec = the decomposition of vertex ip's metric met: the kept one, or taken (and kept).
void decompose(const GradationSweep& g, int ip, const double* met, double* val, double* vec,
               int* ierro) {
  *ierro = 0;
  Decompositions* d = g.kept;
  if (d == nullptr) {
    eigen3e(met, val, vec, ierro);
    return;
  }
  double* kv = &d->val[3 * static_cast<size_t>(ip - 1)];
  double* kw = &d->vec[9 * static_cast<size_t>(ip - 1)];
  if (d->held[ip - 1] == 0) {
    eigen3e(met, kv, kw, ierro);
    if (*ierro != 0) return;
    d->held[ip - 1] = 1;
  }
  std::copy(kv, kv + 3, val);
  std::copy(kw, kw + 9, vec);
}

// Grades the edges iesta..iefin of the sweep on worker thread `thread` (from 0).
void grade_edges(int iesta, int iefin, int thread, const GradationSweep& g) {
  const auto crd = dravik::table(g.coord, g.ndimn);
  const auto edge = dravik::table<2>(g.inpoed);
  const auto m = dravik::table<6>(g.usrmet);
  const int* ilaw = &g.ilaw;
  int* lpoin = g.lpoin;
  const double logbet = std::log(g.sizgral);
  const int pass = g.nite, np = g.npoin, th = thread;
  int ncor = 0;
  for (int e = iesta; e <= iefin; ++e) {
    const int t = edge(1, e), v = edge(2, e);
    // An edge naming no vertex of the field has no metric to grade (nor a dependency).
    if (t < 1 || t > np || v < 1 || v > np || t == v) continue;
    if (lpoin[t - 1] < pass && lpoin[v - 1] < pass) continue;
    const double x[3] = {crd(1, v) - crd(1, t), crd(2, v) - crd(2, t), crd(3, v) - crd(3, t)};
    const double len = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    const double alphap = len * logbet;
    double* mt = m.col(t);
    double* mv = m.col(v);
    double val1[3], vec1[9], big1[6], vbig1[3], val2[3], vec2[9], big2[6], vbig2[3];
    int ierro = 0;
    decompose(g, t, mt, val1, vec1, &ierro);
    if (ierro != 0) {
      report_edge(th, " ", t, v, {{"METRIC ", t, mt}, {"METRIC ", v, mv}}, [&](List& l) {
        l << " ## ERROR:  INVALID METRIC AT POINT " << t << " IERRO " << ierro;
      });
      continue;
    }
    grow_decomposed(*ilaw, logbet, alphap, x, mt, val1, vec1, big1, vbig1);
    decompose(g, v, mv, val2, vec2, &ierro);
    if (ierro != 0) {
      report_edge(th, "  ", t, v, {{"METRIC ", t, mt}, {"METRIC ", v, mv}},
                  [&](List& l) { l << " ## ERROR: INVALID METRIC AT POINT " << v; });
      continue;
    }
    grow_decomposed(*ilaw, logbet, alphap, x, mv, val2, vec2, big2, vbig2);
    double cand1[6], cand2[6];
    int iinc1 = 0, iinc2 = 0;
    intermet3_g(mt, val1, vec1, big2, vbig2, vec2, cand1, &iinc1, &ierro);
    if (ierro != 0) {
      report_edge(th, "  ", t, v, {{"METRIC ", t, mt}, {"METRIC ", v, mv}, {"METBIG ", v, big2}},
                  cannot_grade);
      // The run ends; on a worker the pool hands the exit to the thread that launched the pass.
      dravik_invalidmetric();
    }
    intermet3_g(mv, val2, vec2, big1, vbig1, vec1, cand2, &iinc2, &ierro);
    if (ierro != 0) {
      report_edge(th, "  ", t, v, {{"METRIC ", t, mt}, {"METBIG ", t, big1}, {"METRIC ", v, mv}},
                  cannot_grade);
      continue;
    }
    // Both candidates come from the metrics as they were before this edge.
    if (iinc1 == 0) {
      std::copy(cand1, cand1 + 6, mt);
      ++ncor;
      lpoin[t - 1] = pass + 1;
      if (g.kept != nullptr) g.kept->held[t - 1] = 0;
    }
    if (iinc2 == 0) {
      std::copy(cand2, cand2 + 6, mv);
      ++ncor;
      lpoin[v - 1] = pass + 1;
      if (g.kept != nullptr) g.kept->held[v - 1] = 0;
    }
  }
  g.sumcor[th] += ncor;
}

// The pool's form of a block: the sweep is its one argument.
void grade_block(int iesta, int iefin, int thread, void* sweep) {
  grade_edges(iesta, iefin, thread, *static_cast<const GradationSweep*>(sweep));
}

}  // namespace

extern "C" {

void kr_growmetric(const int* ilaw, const double* logbet, const double*, const double* alphap,
                   const double* edg, const double* usrmet, double* val, double* vec,
                   double* metbig, double* valbig, int* ierro) {
  eigen3e(usrmet, val, vec, ierro);
  if (*ierro != 0) return;
  grow_decomposed(*ilaw, *logbet, *alphap, edg, usrmet, val, vec, metbig, valbig);
}

void gradation3_thread(const int* iesta, const int* iefin, const int* thread, const int* ndimn,
                       const int* npoin, const int*, const double* sizgral, const int* ilaw,
                       const int* nite, const double*, const double* coord, const int* inpoed,
                       double* usrmet, int* lpoin, const int*, int* sumcor) {
  const GradationSweep g{.ndimn = *ndimn,
                         .npoin = *npoin,
                         .sizgral = *sizgral,
                         .ilaw = *ilaw,
                         .nite = *nite,
                         .coord = coord,
                         .inpoed = inpoed,
                         .usrmet = usrmet,
                         .lpoin = lpoin,
                         .sumcor = sumcor};
  grade_edges(*iesta, *iefin, *thread, g);
}

void gradation3_kovala(const int*, const int* iopt, const int* ndimn, const int* npoin,
                       const int* nedge, const double* sizgra, const int* ilaw, int* niter,
                       const double* facgra, const double* coord, int* inpoed, double* usrmet,
                       int* lpoin) {
  int ne = *nedge;
  dravik_qsortedge(&ne, inpoed);
  int64_t timer = 0;
  int mode = -2;
  fchrono2(&mode, &timer);
  mode = 1;
  fchrono2(&mode, &timer);
  auto free_timer = [&] {
    int m = -1;
    fchrono2(&m, &timer);
  };

  if (*sizgra <= 1.0) {
    (List() << "  ## INFO : GRADATION SKIPPED  (SIZE GRADATION " << *sizgra << ")").write();
    free_timer();
    return;
  }
  if (*niter < 1) *niter = 50;
  (List() << "  Mesh-Gradation " << *sizgra << " law " << *ilaw << " iter. max. " << *niter
          << " fac. " << *facgra)
      .write();
  if (*ilaw == 1) (List() << "  * Isotropic-law gradation ").write();
  if (*ilaw == 2) (List() << "  * Anisotropic-law gradation ").write();
  if (*ilaw == 3) (List() << "  * Mixed-Space  law gradation ").write();

  double sizgral = *sizgra;
  std::fill(lpoin, lpoin + std::max(*npoin, 0), 1);
  int nproc =
      iopt[DRAVIK_IOPT_THREADS - 1] > 0 ? iopt[DRAVIK_IOPT_THREADS - 1] : getnumberofcores();
  nproc = std::clamp(nproc, 1, kMaxThreads);

  Pool pool;
  auto release = [&] {
    pool.release();
    free_timer();
  };
  dravik::run_entry(
      [&] {
        pool.par = initparallel(&nproc);
        (List() << "  # proc = " << nproc).write();
        EdgeColours colours;
        colours.build(ne, *npoin, inpoed);
        // A colour too small to share out runs on this thread: the same result, sooner.
        constexpr int kSharedColour = 1024;
        bool pooled = pool.par != 0;
        for (int c = 0; pooled && c < std::min(colours.count(), kMaxTypes); ++c) {
          int n = colours.size(c);
          if (n >= kSharedColour && (pool.types[c] = newtype(&pool.par, &n)) == 0) pooled = false;
        }
        if (ne > 0 && !pooled)
          (List() << "  ## WARNING: GRADATION: NO THREAD POOL, EDGES GRADED ON ONE THREAD ")
              .write();

        int sumcor[kMaxThreads];
        Decompositions kept;
        kept.size(std::max(*npoin, 0));
        GradationSweep sweep{.ndimn = *ndimn,
                             .npoin = *npoin,
                             .ilaw = *ilaw,
                             .coord = coord,
                             .usrmet = usrmet,
                             .lpoin = lpoin,
                             .sumcor = sumcor,
                             .kept = &kept};
        for (int k = 1;; ++k) {
          std::fill(sumcor, sumcor + kMaxThreads, 0);
          sweep.sizgral = sizgral, sweep.nite = k;
          for (int c = 0; c < colours.count(); ++c) {
            sweep.inpoed = colours.of(c);
            if (pooled && c < kMaxTypes && pool.types[c] != 0)
              LaunchParallel(pool.par, pool.types[c], 0, grade_block, &sweep);
            else
              grade_edges(1, colours.size(c), 0, sweep);
          }
          int ncor = 0;
          for (int i = 0; i < kMaxThreads; ++i) ncor += sumcor[i];
          (List() << ncor << " corrections done, size grad " << sizgral).write();
          if (*facgra > 0.0) sizgral += *facgra;
          if (ncor == 0 || k >= *niter) break;
        }
        mode = 2;
        fchrono2(&mode, &timer);
        static const char label[] = "   Mesh gradation cpu time ";
        fprinttime2(label, &timer, static_cast<int>(sizeof(label) - 1));
      },
      release);
  release();
}

void truncsize(const int*, const int* npoin, const double* hmin, const double* hmax,
               const double* rmax, double* met, int* ncutmin, int* ncutmax) {
  *ncutmin = *ncutmax = 0;
  if (*npoin <= 0) return;
  // A ratio of 1 is the isotropic metric of the smallest size; callers pass 0 or less for none.
  const bool use_max = *hmax > 0.0, use_min = *hmin > 0.0, use_ratio = *rmax >= 1.0;
  const double lbdmin = use_max ? 1.0 / std::min(*hmax * *hmax, 1e30) : 0.0;
  const double lbdmax = use_min ? 1.0 / std::max(*hmin * *hmin, 1e-15) : 0.0;
  // Values within 0.01 % of a bound are left alone and not counted.
  const double lbdmint = 0.9999 * lbdmin, lbdmaxt = 1.0001 * lbdmax;
  const double cratio = use_ratio ? 1.0 / (*rmax * *rmax) : 0.0;
  auto m = dravik::table<6>(met);
  for (int ip = 1; ip <= *npoin; ++ip) {
    double val[3], vec[9];
    eigen3(m.col(ip), val, vec);
    for (double& l : val) {
      l = std::fabs(l);
      if (use_max && l < lbdmint) {
        l = lbdmin;
        ++*ncutmax;
      } else if (use_min && l > lbdmaxt) {
        l = lbdmax;
        ++*ncutmin;
      }
    }
    if (use_ratio) {
      const double floor = cratio * std::max({val[0], val[1], val[2]});
      for (double& l : val) l = std::max(l, floor);
    }
    getmet3(val, vec, m.col(ip));
  }
}

void truncsizem(const int*, const int* npoin, const double* metbnd, double* met, int* ncut) {
  *ncut = 0;
  auto m = dravik::table<6>(met);
  for (int ip = 1; ip <= *npoin; ++ip) {
    int iinc = 0;
    intermet3(m.col(ip), metbnd, m.col(ip), &iinc);
    if (iinc == 0) ++*ncut;
  }
  (List() << *ncut << " metric(s) truncated  ").write();
}

}  // extern "C"
