#include "core/kernel/surface/operators/boundary_filters.h"

#include <algorithm>
#include <cmath>

#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/mesh_walks/point_location.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/mesh/hash_ridges.h"

namespace {

using dravik::kernel::tri_lnoed;

// What a candidate is measured against: the points, their metrics, the candidate.
struct Candidate {
  int npoin;
  const double* coord;
  const double* met;
  int ipins;
  const double* x(int ip) const { return coord + 3 * (ip - 1); }
  const double* m(int ip) const { return met + 6 * (ip - 1); }

  // Metric length from vertex v to the candidate.
  double to_vertex(int v) const {
    const int idist = 1;
    return getlenedg3(x(v), m(v), x(ipins), m(ipins), &idist);
  }
  // Euclidean distance to the segment (a, b) and metric length from its closest point.
  void to_edge(int a, int b, double* dist, double* len) const {
    const int ndimn = 3, edge[2] = {a, b};
    double bary[2] = {0.5, 0.5}, coon[3];
    for (int c = 0; c < 3; ++c) coon[c] = 0.5 * (x(a)[c] + x(b)[c]);
    int ans = 0, icase = 0;
    isinedge2loc(&ndimn, &npoin, coord, edge, x(ipins), dist, bary, coon, &ans, &icase);
    const double s = std::fabs(bary[0]) + std::fabs(bary[1]);
    const double w[2] = {s > 0 ? std::fabs(bary[0]) / s : 0.5,
                         s > 0 ? std::fabs(bary[1]) / s : 0.5};
    double cmet[6];
    const int two = 2;
    interpmet(&npoin, &two, edge, met, w, cmet);
    const int idist = 1;
    *len = getlenedg3(coon, cmet, x(ipins), m(ipins), &idist);
  }
  // True when the edge keeps the candidate far enough.
  bool clear_of_edge(int a, int b, double lentar) const {
    double dist = 0, len = 0;
    to_edge(a, b, &dist, &len);
    return len > lentar && dist > 1e-15;
  }
};

struct Faces {
  int nnode;
  const int* bface;
  const int* fsufa;
  int v(int k, int f) const { return bface[nnode * (f - 1) + k - 1]; }
  int link(int k, int f) const { return fsufa[nnode * (f - 1) + k - 1]; }
  int end(int side, int j, int f) const { return v(tri_lnoed[j - 1][side], f); }
};

bool is_ridge(int64_t* izor, int a, int b) {
  int lo = std::min(a, b), hi = std::max(a, b), fnd = 0, typ = 0;
  glofndhashefr(izor, &lo, &hi, &fnd, &typ);
  return fnd == 1 && typ != 0;
}

// The ridge edges of face f, edges at ipins excepted when `skip_own`: false at the first too close.
bool ridges_clear(int64_t* izor, const Faces& fc, const Candidate& c, int f, bool skip_own) {
  for (int j = 1; j <= 3; ++j) {
    const int a = fc.end(0, j, f), b = fc.end(1, j, f);
    if (skip_own && (a == c.ipins || b == c.ipins)) continue;
    if (is_ridge(izor, a, b) && !c.clear_of_edge(a, b, 0.71)) return false;
  }
  return true;
}

// Stamps the positive faces of the list with a new mark and calls visit(f, j) for every contour
// edge (no stamped face across it).
template <class Visit>
void for_each_contour_edge(const Faces& fc, int* mark, int* fmark, int nfachk, const int* lfachk,
                           Visit&& visit) {
  const int m = ++*mark;
  for (int i = 0; i < nfachk; ++i)
    if (lfachk[i] > 0) fmark[lfachk[i] - 1] = m;
  for (int i = 0; i < nfachk; ++i) {
    const int f = lfachk[i];
    if (f <= 0) continue;
    for (int j = 1; j <= 3; ++j) {
      const int g = fc.link(j, f);
      if (g > 0 && fmark[g - 1] == m) continue;
      if (!visit(f, j)) return;
    }
  }
}

// filterlen and filterlenvoi: every contour vertex measured once.
void contour_vertices(const Faces& fc, const Candidate& c, int* mark, int* pmark, int* fmark,
                      int nfachk, const int* lfachk, int mevoi, int* nevoi, int* levoi,
                      int* insert) {
  *insert = 1;
  if (nevoi != nullptr) *nevoi = 0;
  int m = 0;
  for_each_contour_edge(fc, mark, fmark, nfachk, lfachk, [&](int f, int j) {
    m = *mark;
    const int ends[2] = {fc.end(0, j, f), fc.end(1, j, f)};
    if (ends[0] == c.ipins || ends[1] == c.ipins) return true;
    for (int v : ends) {
      if (pmark[v - 1] == m) continue;
      pmark[v - 1] = m;
      if (c.to_vertex(v) < 0.71) *insert = 0;
      if (nevoi != nullptr && *nevoi < mevoi) levoi[(*nevoi)++] = v;
    }
    return true;
  });
}

}  // namespace

extern "C" {

void testonedbdry(int64_t* izor, const int* /*ndimn*/, const int* nnode, const int* npoin,
                  const int* /*nface*/, const double* coord, const double* met, const int* bface,
                  const int* fsufa, const int* ipins, const int* ifclo, const double* fbary,
                  int* insert) {
  *insert = 1;
  const Faces fc{*nnode, bface, fsufa};
  const Candidate c{*npoin, coord, met, *ipins};
  const int f = *ifclo;
  int m = fbary[1] < fbary[0] ? 2 : 1;
  if (fbary[2] < fbary[m - 1]) m = 3;
  if (!ridges_clear(izor, fc, c, f, false)) {
    *insert = 0;
    return;
  }
  // The face across the closest edge, when that edge is not itself a ridge (and has a face).
  const int g = fc.link(m, f);
  if (!is_ridge(izor, fc.end(0, m, f), fc.end(1, m, f)) && g > 0 &&
      !ridges_clear(izor, fc, c, g, false))
    *insert = 0;
}

void testonedbdrylst(int64_t* izor, const int* /*ndimn*/, const int* nnode, const int* npoin,
                     const int* /*nface*/, const double* coord, const double* met, const int* bface,
                     const int* fsufa, const int* ipins, const int* nfachk, const int* lfachk,
                     int* insert) {
  *insert = 1;
  const Faces fc{*nnode, bface, fsufa};
  const Candidate c{*npoin, coord, met, *ipins};
  for (int i = 0; i < *nfachk; ++i) {
    if (lfachk[i] <= 0) continue;
    if (!ridges_clear(izor, fc, c, lfachk[i], true)) {
      *insert = 0;
      return;
    }
  }
}

void testonedbdryface(int64_t* /*izor*/, const int* /*ndimn*/, const int* /*nnode*/,
                      const int* npoin, const double* coord, const double* met,
                      const double* lentar, const int* ipins, const int* edge, int* insert) {
  const Candidate c{*npoin, coord, met, *ipins};
  *insert = c.clear_of_edge(edge[0], edge[1], *lentar) ? 1 : 0;
}

void testlenbdry(int64_t* /*izor*/, const int* /*ndimn*/, const int* nnode, const int* /*nconi*/,
                 const int* npoin, const int* /*nboun*/, const int* /*nface*/, const double* coord,
                 const double* met, const int* /*lpoib*/, const int* /*bconi*/, const int* bface,
                 const int* fsufa, int* mark, int* fmark, const int* ipins, const int* nfachk,
                 const int* lfachk, int* insert) {
  *insert = 1;
  const Faces fc{*nnode, bface, fsufa};
  const Candidate c{*npoin, coord, met, *ipins};
  for_each_contour_edge(fc, mark, fmark, *nfachk, lfachk, [&](int f, int j) {
    double dist = 0, len = 0;
    c.to_edge(fc.end(0, j, f), fc.end(1, j, f), &dist, &len);
    if (len <= 0.7) *insert = 0;
    return *insert == 1;
  });
}

void filterlen(int64_t* /*izor*/, const int* /*ndimn*/, const int* nnode, const int* /*nconi*/,
               const int* npoin, const int* /*nboun*/, const int* /*nface*/, const double* coord,
               const double* met, const int* /*lpoib*/, const int* /*bconi*/, const int* bface,
               const int* fsufa, int* mark, int* pmark, int* fmark, const int* ipins,
               const int* nfachk, const int* lfachk, int* insert) {
  contour_vertices(Faces{*nnode, bface, fsufa}, Candidate{*npoin, coord, met, *ipins}, mark, pmark,
                   fmark, *nfachk, lfachk, 0, nullptr, nullptr, insert);
}

void filterlenvoi(int64_t* /*izor*/, const int* /*ndimn*/, const int* nnode, const int* /*nconi*/,
                  const int* npoin, const int* /*nboun*/, const int* /*nface*/, const double* coord,
                  const double* met, const int* /*lpoib*/, const int* /*bconi*/, const int* bface,
                  const int* fsufa, int* mark, int* pmark, int* fmark, const int* ipins,
                  const int* nfachk, const int* lfachk, const int* mevoi, int* nevoi, int* levoi,
                  int* insert) {
  contour_vertices(Faces{*nnode, bface, fsufa}, Candidate{*npoin, coord, met, *ipins}, mark, pmark,
                   fmark, *nfachk, lfachk, *mevoi, nevoi, levoi, insert);
}

void filterlenlin(int64_t* /*izor*/, const int* /*ndimn*/, const int* /*nnode*/,
                  const int* /*nconi*/, const int* npoin, const int* /*nboun*/,
                  const int* /*nface*/, const double* coord, const double* met,
                  const int* /*lpoib*/, const int* /*bconi*/, const int* /*bface*/,
                  const int* /*fsufa*/, int* /*mark*/, int* /*pmark*/, int* /*fmark*/,
                  const int* ipins, const int* nline, const int* linep, int* insert) {
  *insert = 1;
  const Candidate c{*npoin, coord, met, *ipins};
  for (int i = 0; i < 2 * *nline; ++i)
    if (c.to_vertex(linep[i]) < 0.4) {
      *insert = 0;
      return;
    }
}

}  // extern "C"
