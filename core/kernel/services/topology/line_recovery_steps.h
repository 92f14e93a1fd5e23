// The steps that every recovery of lines from face references shares: the reference pairs at
// a point and the start of the lines of those pairs at an end point.
#pragma once

#include "core/foundation/work_storage.h"

namespace dravik::detail {

// Room of the pair list at one point.
inline constexpr int kLinePairCap = 1000;

struct LinePairs : WorkUse<int> {
  static constexpr char name[] = "KR_LINCAD PAIRS";
};

// The surface a point query reads.
struct LineSurface {
  const int *nnode, *npoin, *nface, *bface, *fsufa, *lfasu;
  int *pmark, *fmark, *mark;

  int v(int k, int f) const { return bface[*nnode * (f - 1) + k - 1]; }
  int across(int k, int f) const { return fsufa[*nnode * (f - 1) + k - 1]; }
  int ref(int f) const { return lfasu[f - 1]; }

  // Judges each edge at ipoin once, from the first ball face that holds it:
  // judge(F, v, N) returns true to stop. skip(v) leaves an edge out unstamped. Returns 1 when
  // the ball cannot be gathered.
  template <class Skip, class Judge>
  int edges(int ipoin, int iface, const char* open_warning, Skip&& skip, Judge&& judge) const;
};

// lref(2, nref) = the pairs at point p of face f (room kLinePairCap); a point whose pairs
// cannot be listed ends the run with the topology code.
int list_point_pairs(const LineSurface& s, int p, int f, int* lref);

// The line tables being filled (dlin1(4, mline), dlin2(mboun)).
struct LineTablesOut {
  int mboun, mline;
  int *nline, *dlin1, *dlin2, *ierro;
};

// What a caller adds to the start of lines.
class LineStartWatch {
 public:
  virtual ~LineStartWatch() = default;
  // No line of (r1, r2) ends at the point yet.
  virtual void missing(int, int) {}
  // Line l has been walked and recorded.
  virtual void started(int) {}
};

// At end point p (on face f), walks a new line for each pair of lref that has no line ending
// at p and whose corner test does not put p inside it.
void start_pair_lines(const LineSurface& s, int p, int f, const int* lref, int nref,
                      const LineTablesOut& t, LineStartWatch& watch);

}  // namespace dravik::detail
