#include "core/kernel/services/mesh_walks/volume_walks.h"

#include <cmath>
#include <cstdint>

#include "core/dumps/walk_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"

namespace {

using dravik::detail::print_line;

// The generator behind myirand: splitmix64 with a fixed start, one state per thread, restarted
// whenever the thread draws in a new run, so that a run (and every thread of it) draws the same
// ties every time, whatever ran before it in the process.
constexpr std::uint64_t kWalkSeed = 0x2545f4914f6cdd1dULL;
struct SearchStack : dravik::WorkUse<int> {
  static constexpr char name[] = "KR_SEARCHSTACK STACK";
};
constexpr int kSearchStackCap = 5000;

struct WalkDraws {
  std::uint64_t state = kWalkSeed;
  unsigned run = 0;
};
thread_local WalkDraws walk_draws;

double next_unit() {
  const unsigned run = dravik::detail::run_serial();
  if (walk_draws.run != run) walk_draws = WalkDraws{kWalkSeed, run};
  std::uint64_t z = (walk_draws.state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * 0x1.0p-53;
}

inline double det3(const double* a, const double* b, const double* c) {
  return (a[1] * b[2] - a[2] * b[1]) * c[0] + (a[2] * b[0] - a[0] * b[2]) * c[1] +
         (a[0] * b[1] - a[1] * b[0]) * c[2];
}

// The signed sub-volumes of p against the tetrahedron v(4) and the faces p lies beyond.
inline int sub_volumes(const double* p, const double* coorb, const int* v, double* bary, int* neg) {
  auto xyz = dravik::table<3>(coorb);
  const double* p1 = xyz.col(v[0]);
  const double* p2 = xyz.col(v[1]);
  const double* p3 = xyz.col(v[2]);
  const double* p4 = xyz.col(v[3]);
  double a[3], b[3], c[3], d[3], e[3];
  for (int i = 0; i < 3; ++i) {
    a[i] = p2[i] - p[i];
    b[i] = p3[i] - p[i];
    c[i] = p4[i] - p[i];
  }
  bary[0] = det3(a, b, c);
  for (int i = 0; i < 3; ++i) {
    a[i] = p[i] - p1[i];
    b[i] = p3[i] - p1[i];
    c[i] = p4[i] - p1[i];
    d[i] = p2[i] - p1[i];
    e[i] = p[i] - p1[i];
  }
  bary[1] = det3(a, b, c);
  bary[2] = det3(d, e, c);
  bary[3] = det3(d, b, e);
  const double tol =
      -1e-8 * (std::fabs(bary[0]) + std::fabs(bary[1]) + std::fabs(bary[2]) + std::fabs(bary[3]));
  int ans = 0;
  for (int i = 0; i < 4; ++i)
    if (bary[i] < tol) neg[ans++] = i + 1;
  return ans;
}

// The candidates a step passed over, for nexttet2.
struct Passed {
  int cap;
  int* count;
  int* list;
  void add(int t) const {
    if (list == nullptr) return;
    if (*count < cap) list[*count] = t;
    ++*count;
  }
};

// One step of the walk; returns the next tetrahedron, -f, or 0, and sets ierro.
int step(const int* esuel, int ld, const int* tmark, int mark, int ans, const int* neg, int ielem,
         int& ierro, const Passed& passed, bool idbg) {
  auto across = [&](int k) { return esuel[ld * (ielem - 1) + k - 1]; };
  auto visited = [&](int t) { return t > 0 && tmark[t - 1] == mark; };
  ierro = 0;
  if (ans == 1) {
    const int c = across(neg[0]);
    if (idbg) print_line("   choice ", c);
    return visited(c) ? 0 : c;
  }
  if (ans == 2) {
    if (idbg) {
      print_line("   choice ", across(neg[0]));
      print_line("   choice ", across(neg[1]));
    }
    const int one = 1, two = 2;
    const int j = myirand(&one, &two);
    const int first = across(neg[j - 1]), alt = across(neg[2 - j]);
    if (first > 0 && !visited(first)) {
      passed.add(alt);
      return first;
    }
    return visited(alt) ? 0 : alt;
  }
  if (ans == 3) {
    const int one = 1, three = 3;
    const int j = myirand(&one, &three);
    int o[2], n = 0;
    for (int k = 0; k < 3; ++k)
      if (k != j - 1) o[n++] = neg[k];
    const int first = across(neg[j - 1]), c1 = across(o[0]), c2 = across(o[1]);
    if (first > 0 && !visited(first)) {
      passed.add(c1);
      passed.add(c2);
      return first;
    }
    // The next face is taken even when visited: the walk relies on the step cap to stop.
    if (c1 >= 0) {
      passed.add(c2);
      return c1;
    }
    return visited(c2) ? 0 : c2;
  }
  ierro = 1;
  return 0;
}

void report_strange(int ans, bool with_ans) {
  print_line("  ## ERROR: NEXTTET: STRANGE CONFIGURATION");
  if (with_ans)
    print_line("  PLEASE REPORT ", ans);
  else
    print_line("  PLEASE REPORT ");
}

// What a walk does when a step meets a configuration it cannot handle.
enum class OnFault {
  kReport,      // four lines, fail
  kReportExit,  // four lines, end the run
  kReport3Exit  // three lines, end the run
};

struct WalkMesh {
  int ndimn, nnode, ip;
  const double* coop;
  int npoib, neleb;
  const double* coorb;
  const int* intmab;
  const int* esueb;
  int* tmarb;
  int* markb;
  // Interfaces are crossed when bfacb is given (kr_search2).
  int nfacb;
  const int* bfacb;
  const int* fsufb;
};

constexpr int kTraceCap = 500;

// The trace of a walk for a point numbered 0, and its path file under the debug flag.
void trace_walk(const WalkMesh& m, int ielem, int iold, int nvisit, const int* trace, int ntrace) {
  print_line("  kr_search : ip(front) ", m.ip);
  print_line("  kr_search : ielem  ", ielem);
  print_line("  kr_search : iele0  ", iold);
  print_line("  kr_search : nvisit ", nvisit);
  if (dbugf < 1) return;
  print_line("  % path.meshb CREATED ");
  const int zero = 0;
  zmfwrtpath("path", &m.ndimn, &m.npoib, &m.neleb, m.coorb, m.coop, m.intmab, &zero, &ntrace, trace,
             4);
}

// The walk from itetb; returns ierro. The germ has been checked by the caller.
int walk(const WalkMesh& m, int itetb, int* inear, double* bary, int* ibdry, OnFault fault) {
  const int stamp = ++*m.markb;
  *ibdry = 0;
  int trace[kTraceCap];
  int ntrace = 0;
  const bool traced = m.ip == 0;
  // A walk that does not cycle tests each tetrahedron about once.
  const std::int64_t cap = 2 * static_cast<std::int64_t>(m.neleb) + 100;
  std::int64_t nvisit = 0;
  int cur = itetb, next = 0, iold = 0, ierro = 0;
  int neg[4];
  const Passed none{0, nullptr, nullptr};
  for (;;) {
    ++nvisit;
    if (traced && ntrace < kTraceCap) trace[ntrace++] = cur;
    const int* v = m.intmab + static_cast<std::ptrdiff_t>(m.nnode) * (cur - 1);
    const int ans = sub_volumes(m.coop, m.coorb, v, bary, neg);
    if (ans == 0) {
      *inear = cur;
      break;
    }
    iold = cur;
    m.tmarb[cur - 1] = stamp;
    int serr = 0;
    next = step(m.esueb, m.nnode, m.tmarb, stamp, ans, neg, cur, serr, none, false);
    if (serr != 0) {
      report_strange(ans, false);
      print_line("  ## ERROR: UNKNOWN CONFIGURATION, PLEASE REPORT ");
      print_line("  ielem  ", next);
      {
        // Gone before an exit jumps over this frame.
        dravik::ffmt::List line = dravik::detail::say("  iold   ");
        line << iold << "=";
        dravik::detail::put(line, v, 4).write();
      }
      if (fault != OnFault::kReport3Exit)
        print_line("  bary   ", bary[0], bary[1], bary[2], bary[3]);
      if (fault != OnFault::kReport) dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
      return 1;
    }
    if (next < 0 && m.bfacb != nullptr && -next <= m.nfacb) {
      const int f = -next;
      const int other = m.fsufb[4 * (f - 1) + 3];
      if (other > 0) {
        // An interface: go on into the tetrahedron on the other side.
        next = other == iold ? m.bfacb[4 * (f - 1) + 3] : other;
      }
    }
    if (next <= 0) {
      if (next < 0) *ibdry = -next;
      *inear = iold;
      ierro = 1;
      break;
    }
    if (nvisit >= cap) {
      *inear = iold;
      ierro = 1;
      break;
    }
    cur = next;
  }
  if (traced) trace_walk(m, next, iold, static_cast<int>(nvisit), trace, ntrace);
  return ierro;
}

bool germ_ok(const WalkMesh& m, int itetb) {
  return itetb >= 1 && itetb <= m.neleb && m.intmab[m.nnode * (itetb - 1)] > 0;
}

void zero4(double* bary) { bary[0] = bary[1] = bary[2] = bary[3] = 0; }

// The walk of kr_search1 and kr_search: a bad germ fails without a step (inear untouched).
int plain_walk(const WalkMesh& m, int itetb, int* inear, double* bary, int* ibdry, OnFault fault) {
  zero4(bary);
  if (!germ_ok(m, itetb)) {
    *ibdry = 0;
    return 1;
  }
  return walk(m, itetb, inear, bary, ibdry, fault);
}

struct RetryBall : dravik::WorkUse<int> {
  static constexpr char name[] = "KR_SEARCH0 BALL";
};
struct RetryBallSlots : dravik::WorkUse<int> {
  static constexpr char name[] = "KR_SEARCH0 BALL SLOTS";
};
struct RetryRing : dravik::WorkUse<int> {
  static constexpr char name[] = "SEARCH FACE RING";
};
struct RetryRingLevels : dravik::WorkUse<int> {
  static constexpr char name[] = "SEARCH FACE RING LEVELS";
};

// The ring of boundary faces around face f0 for the retries of q0search and q2search. A face
// number beyond nfacb means broken face links: the run ends with code 8.
int face_ring(int nnode, int npoib, int nfacb, const int* bfacb, const int* fsufb, int* fmarb,
              int* markb, int f0, int nlevl, int cap, int* ring, int* levels) {
  int nring = 0, ierr = 0;
  ballnvoi(&nnode, &npoib, &nfacb, bfacb, fsufb, fmarb, markb, &f0, &nlevl, &cap, &nring, ring,
           levels, &ierr);
  for (int k = 0; k < nring; ++k) {
    if (ring[k] > nfacb) {
      print_line("  ## ERROR: INVALID FACE NUMBER ", ring[k]);
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
  }
  return nring;
}

}  // namespace

namespace dravik::detail {

void seed_walk_random(std::uint64_t seed) { walk_draws = WalkDraws{seed, run_serial()}; }

KeptWalkDraws::KeptWalkDraws() : state_(walk_draws.state), run_(walk_draws.run) {}
KeptWalkDraws::~KeptWalkDraws() { walk_draws = WalkDraws{state_, run_}; }

}  // namespace dravik::detail

extern "C" {

void isinbaktet(const double* coop, const int* /*npoib*/, const double* coorb, const int* intmat,
                double* bary, int* ans, int* neg) {
  *ans = sub_volumes(coop, coorb, intmat, bary, neg);
}

int myirand(const int* n1, const int* n2) {
  return *n1 + static_cast<int>(std::trunc(*n2 * next_unit()));
}

void nexttet(const int* nnode, const int* /*nelem*/, const int* /*intmat*/, const int* esuel,
             const int* mark, const int* tmark, const int* ans, const int* neg, int* ielem,
             int* ierro) {
  *ielem = step(esuel, *nnode, tmark, *mark, *ans, neg, *ielem, *ierro, Passed{0, nullptr, nullptr},
                false);
  if (*ierro != 0) report_strange(*ans, false);
}

void nexttet2(const int* idbg, const int* nnode, const int* /*nelem*/, const int* /*intmat*/,
              const int* esuel, const int* mark, const int* tmark, const int* ans, const int* neg,
              int* ielem, const int* mbtrac, int* nbtrac, int* btrack, int* ierro) {
  *ielem = step(esuel, *nnode, tmark, *mark, *ans, neg, *ielem, *ierro,
                Passed{*mbtrac, nbtrac, btrack}, *idbg == 1);
  if (*ierro != 0) report_strange(*ans, true);
}

void kr_search1(const int* ndimn, const int* nnode, const int* ip, const double* coop,
                const int* itetb, const int* npoib, const int* neleb, const double* coorb,
                const int* intmab, const int* esueb, int* tmarb, int* markb, int* inear,
                double* bary, int* ibdry, int* ierro) {
  *ierro = plain_walk(WalkMesh{*ndimn, *nnode, *ip, coop, *npoib, *neleb, coorb, intmab, esueb,
                               tmarb, markb, 0, nullptr, nullptr},
                      *itetb, inear, bary, ibdry, OnFault::kReport);
}

void kr_search(const int* ndimn, const int* nnode, const int* ip, const double* coop,
               const int* itetb, const int* npoib, const int* /*nfacb*/, const int* neleb,
               const double* coorb, const int* /*bfacb*/, const int* /*fsufb*/,
               const int* /*lfasb*/, const int* intmab, const int* esueb, int* /*fmarb*/,
               int* tmarb, int* markb, int* inear, double* bary, int* ibdry, int* ierro) {
  *ierro = plain_walk(WalkMesh{*ndimn, *nnode, *ip, coop, *npoib, *neleb, coorb, intmab, esueb,
                               tmarb, markb, 0, nullptr, nullptr},
                      *itetb, inear, bary, ibdry, OnFault::kReportExit);
}

void kr_search2(const int* ndimn, const int* nnode, const int* ip, const double* coop,
                const int* itetb, const int* npoib, const int* nfacb, const int* neleb,
                const double* coorb, const int* bfacb, const int* fsufb, const int* intmab,
                const int* esueb, int* tmarb, int* markb, int* inear, double* bary, int* ibdry,
                int* ierro) {
  const WalkMesh m{*ndimn, *nnode, *ip,   coop,  *npoib, *neleb, coorb,
                   intmab, esueb,  tmarb, markb, *nfacb, bfacb,  fsufb};
  zero4(bary);
  *ibdry = 0;
  *inear = 0;
  if (!germ_ok(m, *itetb)) {
    *ierro = 1;
    if (m.ip == 0) trace_walk(m, 0, 0, 0, nullptr, 0);
    return;
  }
  *ierro = walk(m, *itetb, inear, bary, ibdry, OnFault::kReport3Exit);
}

void kr_search0(const int* ndimn, const int* nnode, const int* ip, const double* coop,
                const int* itetb, const int* npoib, const int* neleb, const double* coorb,
                const int* intmab, const int* esueb, int* tmarb, int* markb, int* inear,
                double* bary, int* ibdry, int* ierro) {
  kr_search1(ndimn, nnode, ip, coop, itetb, npoib, neleb, coorb, intmab, esueb, tmarb, markb, inear,
             bary, ibdry, ierro);
  if (*ierro == 0 || *inear == 0 || *ibdry == 0) return;
  // The walk left the mesh: start again from every tetrahedron around the vertices of the
  // tetrahedron it reached last.
  constexpr int kBallCap = 4096;
  dravik::WorkLease<RetryBall> elsup(kBallCap);
  dravik::WorkLease<RetryBallSlots> ilsup(kBallCap);
  const int reached = *inear, cap = kBallCap;
  for (int i = 0; i < 4; ++i) {
    int vertex = intmab[*nnode * (reached - 1) + i];
    int nesup = 0, ierb = 0;
    ball3(nnode, npoib, neleb, intmab, esueb, tmarb, markb, &vertex, &reached, &cap, &nesup,
          elsup.data(), ilsup.data(), &ierb);
    for (int k = 0; k < nesup; ++k) {
      const int start = elsup[k];
      kr_search1(ndimn, nnode, ip, coop, &start, npoib, neleb, coorb, intmab, esueb, tmarb, markb,
                 inear, bary, ibdry, ierro);
      if (*ierro == 0) return;
    }
  }
}

void q0search(const int* ndimn, const int* nnode, const int* ipoin, const double* coop, int* itetb,
              const int* npoib, const int* nfacb, const int* neleb, const double* coorb,
              const int* bfacb, const int* fsufb, const int* intmab, const int* esueb, int* fmarb,
              int* tmarb, int* markb, int* inear, double* bary, int* ierro) {
  int ibdry = 0;
  kr_search1(ndimn, nnode, ipoin, coop, itetb, npoib, neleb, coorb, intmab, esueb, tmarb, markb,
             inear, bary, &ibdry, ierro);
  if (*ierro == 0 || *inear == 0 || ibdry == 0) return;
  ++*markb;
  *ierro = 1;
  dravik::run_entry([&] {
    constexpr int kRingCap = 2056;
    dravik::WorkLease<RetryRing> ring(kRingCap);
    dravik::WorkLease<RetryRingLevels> levels(kRingCap);
    const int nring = face_ring(*nnode, *npoib, *nfacb, bfacb, fsufb, fmarb, markb, ibdry, 10,
                                kRingCap, ring.data(), levels.data());
    if (nring < 2) return;
    for (int k = 1; k < nring; ++k) {
      const int f = ring[k];
      *itetb = bfacb[4 * (f - 1) + 3];
      kr_search1(ndimn, nnode, ipoin, coop, itetb, npoib, neleb, coorb, intmab, esueb, tmarb, markb,
                 inear, bary, &ibdry, ierro);
      if (*ierro == 0) return;
      const int second = fsufb[4 * (f - 1) + 3];
      if (second > 0) {
        *itetb = second;
        kr_search1(ndimn, nnode, ipoin, coop, itetb, npoib, neleb, coorb, intmab, esueb, tmarb,
                   markb, inear, bary, &ibdry, ierro);
        if (*ierro == 0) return;
      }
    }
  });
}

void q2search(const int* ndimn, const int* nnode, const int* ipoin, const double* coop, int* itetb,
              int* ifbdy, const int* npoib, const int* nfacb, const int* neleb, const double* coorb,
              const int* bfacb, const int* fsufb, const int* lfasb, const int* intmab,
              const int* esueb, int* fmarb, int* tmarb, int* markb, const int* /*mstack*/,
              int* /*stack*/, int* inear, double* bary, int* nvisit, int* ierro) {
  ++*markb;
  *nvisit = 0;
  *ierro = 1;
  if (*ifbdy <= 0) return;
  dravik::run_entry([&] {
    constexpr int kRingCap = 5000;
    dravik::WorkLease<RetryRing> ring(kRingCap);
    dravik::WorkLease<RetryRingLevels> levels(kRingCap);
    const int nring = face_ring(*nnode, *npoib, *nfacb, bfacb, fsufb, fmarb, markb, *ifbdy, 20,
                                kRingCap, ring.data(), levels.data());
    for (int k = 1; k < nring; ++k) {
      *itetb = bfacb[4 * (ring[k] - 1) + 3];
      kr_search(ndimn, nnode, ipoin, coop, itetb, npoib, nfacb, neleb, coorb, bfacb, fsufb, lfasb,
                intmab, esueb, fmarb, tmarb, markb, inear, bary, ifbdy, ierro);
      if (*ierro == 0) return;
    }
    *ierro = 1;
  });
}

void nextfac(const int* nnode, const int* /*nface*/, const int* /*bface*/, const int* fsufa,
             const int* lfasu, const int* mark, const int* fmark, const int* iref, const int* ans,
             const int* neg, int* iface, int* ierro) {
  auto across = [&](int k) { return fsufa[*nnode * (*iface - 1) + k - 1]; };
  auto visited = [&](int f) { return fmark[f - 1] == *mark; };
  auto suits = [&](int f) { return *iref <= 0 || lfasu[f - 1] == *iref; };
  *ierro = 0;
  if (*ans == 1) {
    const int c = across(neg[0]);
    *iface = c > 0 && (visited(c) || !suits(c)) ? 0 : c;
    return;
  }
  if (*ans == 2) {
    const int one = 1, two = 2;
    const int j = myirand(&one, &two);
    const int first = across(neg[j - 1]), alt = across(neg[2 - j]);
    if (first > 0 && !visited(first) && suits(first))
      *iface = first;
    else
      *iface = alt > 0 && visited(alt) ? 0 : alt;
    return;
  }
  print_line(" ## ERROR: NEXTFAC: STRANGE CONFIGURATION ", *ans);
  *ierro = 1;
  *iface = 0;
}

void kr_searchstack(const int* npoin, const int* /*nelem*/, const double* coord, const int* intmat,
                    int* tmark, int* mark, const int* esuel, const double* coop, int* ielem,
                    double* bary, int* nvisit, int* ierro) {
  const auto tets = dravik::table<4>(intmat);
  const auto links = dravik::table<4>(esuel);
  const int stamp = ++*mark;
  if (tets(1, *ielem) < 1) {
    *ierro = 1;
    return;
  }
  dravik::WorkLease<SearchStack> stack(kSearchStackCap);
  int n = 0;
  stack[n++] = *ielem;
  *ierro = 3;
  *nvisit = 0;
  bool overflow = false;
  while (n > 0) {
    const int t = stack[--n];
    ++*nvisit;
    *ielem = t;
    tmark[t - 1] = stamp;
    int ans = 0, neg[4];
    isinbaktet(coop, npoin, coord, tets.col(t), bary, &ans, neg);
    if (ans == 0) {
      *ierro = 0;
      return;
    }
    if (neg[0] < 1) {
      *ierro = 2;
      return;
    }
    for (int k = 0; k < ans; ++k) {
      const int next = links(neg[k], t);
      if (next < 1 || tmark[next - 1] == stamp) continue;
      if (n == kSearchStackCap) {
        print_line("mstack exceeded");
        overflow = true;
        continue;
      }
      stack[n++] = next;
    }
  }
  *ierro = overflow ? 4 : 3;
}

}  // extern "C"
