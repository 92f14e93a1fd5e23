// Shape repair of a sub-domain assignment: no empty sub-domain, marks on sub-domains with a
// large interface, and the pieces of a cut or disconnected sub-domain handed to its neighbours.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/generation/domain_split/domain_split.h"
#include "core/kernel/generation/domain_split/log_units.h"
#include "core/kernel/services/search/adjacency.h"

namespace dravik::detail {

namespace {

using ffmt::F;
using ffmt::I;
using ffmt::List;

constexpr int kErr = 0;          // the unit of these reports: standard error
constexpr int kMaxCuts = 10001;  // cut positions, the closing one included

void say(const std::string& s) { unit_write(kErr, s); }

[[noreturn]] void stop(int code) {
  say((List() << " ==> stopped").str());
  raise_exit(code);
}

struct Contiguity {
  int nnode, ndobl, mhele;
  DynTable<const int> esuel;
  Vec<int> ledom, ldomn, lmard, lelem, leor1, leor2, lcoue, lhele, lhel1;
};

class PieceWalk {
 public:
  explicit PieceWalk(const Contiguity& c) : c_(c) { cuts_.reserve(64); }
  // Walks sub-domain d; true when it handed pieces over (the call then ends).
  bool examine(int d);

 private:
  // A cut at `reached` elements; the cut list keeps room for its closing entry.
  void cut(int reached) {
    if (static_cast<int>(cuts_.size()) + 2 > kMaxCuts) {
      say((List() << " error in spl_avspltsd: running out of msplt").str());
      say((List() << " ==> possible reasons:").str());
      say((List() << " 1) wrong/corrupted input data").str());
      say((List() << " 2) unsuitable domain splitting technique").str());
      say((List() << " ==> try other domain splitting technique").str());
      stop(DRAVIK_EXIT_BUFFER);
    }
    cuts_.push_back(reached);
  }
  void hand_over(int largest);

  Contiguity c_;
  std::vector<int> cuts_;
};

bool PieceWalk::examine(int d) {
  const int first = c_.leor2(d) + 1, last = c_.leor2(d + 1), n = last - first + 1;
  for (int i = first; i <= last; i++) c_.lelem(c_.leor1(i)) = 0;
  const int limit = c_.lmard(d) == 1 ? n / 2 + 1 : n + 1;
  cuts_.clear();
  int reached = 1, running = 1, layer = 1, scan = first;
  c_.lcoue(1) = c_.leor1(first);
  c_.lelem(c_.leor1(first)) = 1;
  c_.lhele(1) = c_.leor1(first);
  while (reached < n) {
    int next = 0;
    for (int ih = 1; ih <= layer; ih++) {
      const int e = c_.lhele(ih);
      for (int j = 1; j <= c_.nnode; j++) {
        const int f = c_.esuel(j, e);
        if (f <= 0 || c_.lelem(f) != 0) continue;
        if (next >= c_.mhele - 10) {
          say((List() << " error in sub spl_avspltsd:").str());
          say((List() << " please increase mhele").str());
          say((List() << " ihele,nhele= " << ih << layer).str());
          stop(DRAVIK_EXIT_BUFFER);
        }
        c_.lelem(f) = 1;
        c_.lcoue(++reached) = f;
        c_.lhel1(++next) = f;
      }
    }
    running += next;
    if (running > limit) {
      say((List() << " necol,nedo2,nsplt= " << running << limit << static_cast<int>(cuts_.size()))
              .str());
      cut(reached);
      running = 0;
      say((List() << " artificially split domain nr." << d).str());
    }
    if (reached == n) break;
    if (next > 0) {
      for (int i = 1; i <= next; i++) c_.lhele(i) = c_.lhel1(i);
      layer = next;
      continue;
    }
    // The sub-domain is not in one piece: the next piece starts at its first unvisited element.
    while (scan <= last && c_.lelem(c_.leor1(scan)) != 0) scan++;
    if (scan > last) {
      say((List() << " error in spl_avspltsd:").str());
      say((List() << " could not find a new starting element").str());
      raise_exit(DRAVIK_EXIT_ERROR);
    }
    cut(reached);
    const int s = c_.leor1(scan);
    c_.lelem(s) = 1;
    c_.lcoue(++reached) = s;
    c_.lhele(1) = s;
    layer = 1;
  }
  say((List() << " domain nr." << d << " is contiguous").str());
  auto release = [&] {
    for (int i = first; i <= last; i++) c_.lelem(c_.leor1(i)) = -1;
  };
  if (cuts_.empty()) {
    release();
    return false;
  }
  cuts_.push_back(n);
  int largest = 0, best = 0, from = 0;
  for (size_t k = 0; k < cuts_.size(); k++) {
    if (cuts_[k] - from > best) best = cuts_[k] - from, largest = static_cast<int>(k);
    from = cuts_[k];
  }
  if (best > 0.95 * n) {
    release();
    return false;
  }
  say((List() << " repartitioned non-contiguous domain nr." << d).str());
  hand_over(largest);
  return true;
}

// The pieces other than the largest go, element by element, to the free sub-domains next to them.
void PieceWalk::hand_over(int largest) {
  int listed = 0, from = 0;
  for (size_t k = 0; k < cuts_.size(); k++) {
    if (static_cast<int>(k) != largest)
      for (int i = from + 1; i <= cuts_[k]; i++) c_.lcoue(++listed) = c_.lcoue(i);
    from = cuts_[k];
  }
  for (int sweep = 1; sweep <= 40 && listed > 0; sweep++) {
    for (int j = 1; j <= c_.nnode; j++)
      for (int i = 1; i <= listed; i++) {
        const int e = c_.lcoue(i);
        if (c_.lelem(e) != 1) continue;
        const int f = c_.esuel(j, e);
        if (f > 0 && c_.lelem(f) == -1 && c_.ledom(f) > c_.ndobl)
          c_.ledom(e) = c_.ledom(f), c_.lelem(e) = -1;
      }
    int kept = 0;
    for (int i = 1; i <= listed; i++)
      if (c_.lelem(c_.lcoue(i)) == 1) c_.lcoue(++kept) = c_.lcoue(i);
    listed = kept;
  }
}

}  // namespace

}  // namespace dravik::detail

extern "C" {

void spl_chksvrdo(const int* nnode, const int*, const int* nelem, const int* ndomn,
                  const int* esuel, int* domel, int* ledom, int* lfdom, int* lmard,
                  const int* ndobl) {
  using namespace dravik;
  using detail::say;
  using ffmt::List;
  const auto dom = vec(domel), count = vec(ledom), faces = vec(lfdom), mark = vec(lmard);
  const auto nb = table(esuel, *nnode);
  for (int ipass = 1;; ipass++) {
    if (ipass == 20) {
      say((List() << " error in sub spl_chksvrdo, could not converge").str());
      say((List() << " in ipass= " << 20).str());
      say((List() << " passes ==> stopped").str());
      raise_exit(DRAVIK_EXIT_ERROR);
    }
    for (int d = 1; d <= *ndomn; d++) count(d) = 0;
    for (int e = 1; e <= *nelem; e++) count(dom(e))++;
    bool moved = false;
    for (int g = 1; g <= *ndomn; g++) {
      if (count(g) != 0) continue;
      int e = 1;
      while (e <= *nelem && count(dom(e)) <= 1) e++;
      if (e > *nelem) {
        say((List() << " error in sub spl_chksvrdo:").str());
        say((List() << " found no free elements").str());
        say((List() << " to add to domain " << g).str());
        detail::stop(DRAVIK_EXIT_ERROR);
      }
      count(dom(e))--;
      dom(e) = g;
      count(g) = 1;
      moved = true;
    }
    if (!moved) break;
  }
  for (int d = 1; d <= *ndomn; d++) faces(d) = 0, mark(d) = 0;
  for (int e = 1; e <= *nelem; e++)
    for (int j = 1; j <= *nnode; j++) {
      const int f = nb(j, e);
      if (f <= 0 || dom(f) != dom(e)) faces(dom(e))++;
    }
  const int n = *ndomn - *ndobl;
  long long rsum = 0, esum = 0;
  int rmax = 0;
  for (int d = *ndobl + 1; d <= *ndomn; d++) {
    mark(d) = static_cast<int>(1000LL * faces(d) / count(d));
    rmax = std::max(rmax, mark(d));
    rsum += mark(d), esum += count(d);
  }
  const int ravg = static_cast<int>(rsum / n);
  say(" max/average face/element ratio=" + ffmt::I(rmax, 10) + ffmt::I(ravg, 10) +
      " ratio= " + ffmt::F(ravg > 0 ? static_cast<double>(rmax) / ravg : 0.0, 8, 3));
  const int tol = static_cast<int>((*nnode == 3 ? 1.3 : 1.6) * ravg);
  const int floor_size = static_cast<int>(0.8 * static_cast<double>(esum / n));
  for (int d = *ndobl + 1; d <= *ndomn; d++)
    mark(d) = mark(d) > tol && count(d) > floor_size ? 1 : 0;
}

void spl_avspltsd(const int* nnode, const int* ndobl, const int* melem, const int*,
                  const int* nelem, const int* ndomn, const int* ndom1, const int* esuel,
                  int* ledom, int* ldomn, int* ldom1, int* lmard, int* lelem, int* leor1,
                  int* leor2, int* lcoue, const int* mhele, int* lhele, int* lhel1, int* nsdsd) {
  using namespace dravik;
  detail::check_assignment("spl_avspltsd", *ndomn, *ndobl, *nelem, ledom);
  spl_chksvrdo(nnode, melem, nelem, ndomn, esuel, ledom, ldomn, ldom1, lmard, ndobl);
  const int one = 1;
  int nesup = 0;
  fielsup(&one, nelem, ndomn, ndom1, nelem, ledom, leor1, leor2, &nesup);
  for (int e = 0; e < *nelem; e++) lelem[e] = -1;
  *nsdsd = 0;
  const detail::Contiguity c{.nnode = *nnode,
                             .ndobl = *ndobl,
                             .mhele = *mhele,
                             .esuel = table(esuel, *nnode),
                             .ledom = vec(ledom),
                             .ldomn = vec(ldomn),
                             .lmard = vec(lmard),
                             .lelem = vec(lelem),
                             .leor1 = vec(leor1),
                             .leor2 = vec(leor2),
                             .lcoue = vec(lcoue),
                             .lhele = vec(lhele),
                             .lhel1 = vec(lhel1)};
  run_entry([&] {
    detail::PieceWalk walk(c);
    for (int d = *ndobl + 1; d <= *ndomn; d++)
      if (walk.examine(d)) {
        *nsdsd = 1;
        return;
      }
    detail::say((ffmt::List() << " all subdomains are contiguous").str());
  });
}

}  // extern "C"
