// Applying the size sources: each source gives a metric at a point (or none), and the point's
// metric becomes its intersection with it, so a source can only refine.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/io/mesh_writers.h"
#include "core/io/solution_writers.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/metric/estimate/boundary_corrections.h"
#include "core/kernel/metric/sources/sources.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/mesh_walks/wall_distance.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/intersection.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/search/adjacency.h"
#include "core/kernel/services/topology/topology.h"
#include "ocrel/ocrel.h"

namespace {

// Growth of a region source's sizes with the distance d to its region: h + sqrt(ln 1.5) d.
constexpr double kLog15 = 0.4054651081081644;
// Distinct face references gathered around a boundary vertex.
constexpr int kRefs = 128;

void clear6(double* m) { std::fill(m, m + 6, 0.0); }

// The distance from x to the region of a source it lies outside of.
double region_distance(const double* x, int bbtyp, const double* bb) {
  if (bbtyp == 2) {
    // Outside a sphere: the distance to its surface (bb(4) holds the squared radius).
    const double d[3] = {x[0] - bb[0], x[1] - bb[1], x[2] - bb[2]};
    return std::max(0.0, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) - std::sqrt(bb[3]));
  }
  double xo[3];
  dravik_distbox(x, bb, xo);
  const double d[3] = {x[0] - xo[0], x[1] - xo[1], x[2] - xo[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

bool listed(const DravikSource& s, int ref) {
  for (int k = 0; k < s.nref; ++k)
    if (s.lref[k] == ref) return true;
  return false;
}

// Whether a source restricted to references applies to a vertex with face references lref.
bool admits(const DravikSource& s, int nref, const int* lref) {
  if (s.nref == 0) return true;
  for (int k = 0; k < nref; ++k)
    if (listed(s, lref[k])) return true;
  return false;
}

// The eigen-decomposition of the metric being refined, kept while the metric is unchanged:
// a point meets many sources, most of which leave its metric as it is.
struct Decomposed {
  double val[3], vec[9];
  bool valid = false;
};

// Eigenvalues ascending and eigenvectors of a metric; a diagonal one (every region source)
// needs no solver.
void decompose(const double* m, double* val, double* vec) {
  if (m[1] != 0.0 || m[2] != 0.0 || m[4] != 0.0) {
    eigen3(m, val, vec);
    return;
  }
  int order[3] = {0, 1, 2};
  const double d[3] = {m[0], m[3], m[5]};
  std::sort(order, order + 3, [&](int a, int b) { return d[a] < d[b]; });
  std::fill(vec, vec + 9, 0.0);
  for (int k = 0; k < 3; ++k) {
    val[k] = d[order[k]];
    vec[3 * k + order[k]] = 1.0;
  }
}

// met = met intersected with the metric of source s at x; true when that changed it. The same
// as intermet3, the decompositions taken from `cur` and from the source's diagonal.
bool impose(const DravikSource& s, const double* x, int iebak, const double* bary, double* met,
            Decomposed& cur) {
  double ms[6];
  if (dravik_src2met(&s, x[0], x[1], x[2], iebak, bary, ms) != 1) return false;
  if (!cur.valid) {
    eigen3(met, cur.val, cur.vec);
    cur.valid = true;
  }
  double val[3], vec[9];
  decompose(ms, val, vec);
  int iinc = 1, ierro = 0;
  intermet3_g(met, cur.val, cur.vec, ms, val, vec, met, &iinc, &ierro);
  if (iinc == 1) return false;
  cur.valid = false;
  return true;
}

DravikMesh* mesh_of(int64_t* izor) {
  DravikMesh* msh = dravik_zor2Mesh(izor);
  if (msh == nullptr || msh->imsh == 0 || msh->src == nullptr) return nullptr;
  return msh;
}

// The first column of a record table, or null for a table the record does not hold.
template <class Row>
auto first(Row* rows) -> decltype(&rows[0][0]) {
  return rows != nullptr ? rows[0] : nullptr;
}

// For every vertex, the last live boundary face that holds it (0: none).
std::vector<int> faces_of_vertices(const DravikMesh& m) {
  std::vector<int> f(static_cast<size_t>(m.npoin) + 1, 0);
  for (int k = 1; k <= (m.bface != nullptr ? m.nface : 0); ++k) {
    const int* b = m.bface[k - 1];
    if (b[0] <= 0) continue;
    for (int j = 0; j < 3; ++j)
      if (b[j] >= 1 && b[j] <= m.npoin) f[b[j]] = k;
  }
  return f;
}

// Applies the sources `takes` selects to every boundary vertex `wanted` accepts, with the
// reference restriction; returns the number of corrections.
template <class Wanted, class Takes>
int apply_to_boundary(DravikMesh& m, Wanted&& wanted, Takes&& takes) {
  const std::vector<int> face = faces_of_vertices(m);
  const int nnode = 4, mref = kRefs;
  int lref[kRefs], lfef[kRefs];
  int ncor = 0;
  for (int ib = 1; ib <= (m.bconi != nullptr ? m.nboun : 0); ++ib) {
    const int ip = m.bconi[ib - 1][0];
    if (ip < 1 || ip > m.npoin || !wanted(face[ip])) continue;
    int nref = 0, ierro = 0;
    Decomposed cur;
    srfspoin(&nnode, &m.npoin, &m.nface, first(m.bface), first(m.fsufa), m.lfasu, &ip, &face[ip],
             &mref, &nref, lref, lfef, &ierro);
    for (int s = 0; s < m.nsrc; ++s) {
      const DravikSource& src = m.src[s];
      if (!takes(src) || !admits(src, nref, lref)) continue;
      ncor += impose(src, m.coord[ip - 1], 0, nullptr, m.usrmet1[ip - 1], cur);
    }
  }
  return ncor;
}

}  // namespace

extern "C" {

int dravik_isvolsrc(const DravikSource* src) { return src->type > 1; }
int dravik_issurfsrc(const DravikSource* src) { return src->type <= 1; }

int dravik_isinbb(double x, double y, double z, int bbtyp, const double* bb) {
  if (bbtyp == 0) return 1;
  if (bbtyp == 1)
    return bb[0] <= x && x <= bb[1] && bb[2] <= y && y <= bb[3] && bb[4] <= z && z <= bb[5];
  if (bbtyp == 2) {
    const double d[3] = {x - bb[0], y - bb[1], z - bb[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2] <= bb[3];
  }
  return 0;
}

int dravik_distbox(const double* x, const double* bb, double* xo) {
  for (int k = 0; k < 3; ++k)
    xo[k] = std::clamp(x[k], bb[2 * k], std::max(bb[2 * k], bb[2 * k + 1]));
  return 1;
}

int dravik_itpdist(const DravikSource* src, double* dist, double* nor, int iebak,
                   const double* bary) {
  if (src == nullptr || src->dispw == nullptr || src->grapw == nullptr || iebak < 1 ||
      iebak > src->nebak || bary == nullptr)
    return 0;
  // The weights are normalised on a copy: the caller's barycentrics stay as they are.
  double w[4], sum = 0.0;
  for (int k = 0; k < 4; ++k) sum += std::fabs(bary[k]);
  if (!(sum > 0.0)) return 0;
  for (int k = 0; k < 4; ++k) w[k] = std::fabs(bary[k]) / sum;
  const int* tet = src->intbk + 4 * static_cast<size_t>(iebak - 1);
  *dist = 0.0;
  nor[0] = nor[1] = nor[2] = 0.0;
  for (int k = 0; k < 4; ++k) {
    const int ip = tet[k];
    *dist += w[k] * src->dispw[ip - 1];
    for (int i = 0; i < 3; ++i) nor[i] += w[k] * src->grapw[3 * static_cast<size_t>(ip - 1) + i];
  }
  return 1;
}

int dravik_src2met(const DravikSource* src, double x, double y, double z, int iebak,
                   const double* bary, double* met) {
  switch (src->type) {
    case DRAVIK_SRC_SURFACE:
    case DRAVIK_SRC_VOLUME: {
      // Sizes that were never set (or not positive) would ask for an infinite metric.
      const double* h = src->h;
      if (!(h[0] > 0.0 && h[1] > 0.0 && h[2] > 0.0)) return 0;
      double u = 0.0;
      if (!dravik_isinbb(x, y, z, src->bbtyp, src->bb)) {
        const double p[3] = {x, y, z};
        const double d = region_distance(p, src->bbtyp, src->bb);
        u = std::sqrt(kLog15 * d * d);
      }
      clear6(met);
      met[0] = 1.0 / ((h[0] + u) * (h[0] + u));
      met[3] = 1.0 / ((h[1] + u) * (h[1] + u));
      met[5] = 1.0 / ((h[2] + u) * (h[2] + u));
      return 1;
    }
    case DRAVIK_SRC_LAYER:
      std::printf(" Not implemented ! \n");
      return 0;
    case DRAVIK_SRC_LIBRARY:
      if (src->handle == nullptr || src->fun == nullptr) return 0;
      clear6(met);
      src->fun(x, y, z, met);
      return 1;
    case DRAVIK_SRC_DISTANCE: {
      double dist = 0.0, grad[3];
      if (src->handle == nullptr || src->dfun == nullptr ||
          dravik_itpdist(src, &dist, grad, iebak, bary) != 1)
        return 0;
      clear6(met);
      src->dfun(x, y, z, grad, dist, met);
      return 1;
    }
    default:
      return 0;
  }
}

void dravik_applymshsrc(int64_t* izor, int* ierro) {
  *ierro = 1;
  DravikMesh* msh = mesh_of(izor);
  if (msh == nullptr || msh->usrmet1 == nullptr) return;
  int ncor = 0;
  dravik::run_entry([&] {
    DravikMesh& m = *msh;
    ncor = apply_to_boundary(
        m, [](int) { return true; }, [](const DravikSource& s) { return s.type < 2; });
    for (int ip = 1; ip <= m.npoin; ++ip) {
      const double* x = m.coord[ip - 1];
      int iebak = m.gerbk != nullptr ? m.gerbk[ip - 1] : 0;
      double bary[4] = {0, 0, 0, 0};
      if (iebak >= 1 && iebak <= m.nelbk && m.intbk != nullptr && m.coobk != nullptr) {
        int ans = 0, neg[4];
        isinbaktet(x, &m.npobk, first(m.coobk), m.intbk[iebak - 1], bary, &ans, neg);
      } else {
        iebak = 0;
      }
      Decomposed cur;
      for (int s = 0; s < m.nsrc; ++s)
        if (m.src[s].type >= 2) ncor += impose(m.src[s], x, iebak, bary, m.usrmet1[ip - 1], cur);
    }
  });
  std::printf(" number of correction(s) %d \n", ncor);
  *ierro = 0;
}

void dravik_applysurfsrc(int64_t* izor, int* ierro, int* ncor) {
  *ncor = 0;
  *ierro = 1;
  DravikMesh* msh = mesh_of(izor);
  if (msh == nullptr || msh->usrmet1 == nullptr) return;
  dravik::run_entry([&] {
    *ncor = apply_to_boundary(
        *msh, [](int face) { return face > 0; },
        [](const DravikSource& s) {
          return s.type == DRAVIK_SRC_SURFACE || s.type == DRAVIK_SRC_LIBRARY;
        });
  });
  std::printf("  end of dravik_applysurfsrc \n");
  *ierro = 0;
}

void dravik_srcsrfmet(int64_t* izor, const int* isurf, const double* x, double* met) {
  DravikMesh* msh = mesh_of(izor);
  if (msh == nullptr) return;
  Decomposed cur;
  for (int s = 0; s < msh->nsrc; ++s) {
    const DravikSource& src = msh->src[s];
    if (src.type != DRAVIK_SRC_SURFACE && src.type != DRAVIK_SRC_LIBRARY &&
        src.type != DRAVIK_SRC_EDGES)
      continue;
    if (src.nref != 0 && !listed(src, *isurf)) continue;
    impose(src, x, 0, nullptr, met, cur);
  }
}

void dravik_srcvolmet(int64_t* izor, const double* x, double* met, const int* iebak,
                      const double* bary) {
  DravikMesh* msh = mesh_of(izor);
  if (msh == nullptr) return;
  Decomposed cur;
  for (int s = 0; s < msh->nsrc; ++s)
    if (msh->src[s].type >= 2) impose(msh->src[s], x, *iebak, bary, met, cur);
}

int dravik_inidistsource(DravikSource* src, DravikMesh* msh, int npobk, int nelbk,
                         const double* coobk, int* intbk, const int* esubk) {
  std::printf(" dravik source : initialization distance source \n");
  DravikMesh& m = *msh;
  int result = 0;
  dravik::run_entry([&] {
    std::vector<int> lwtfa(static_cast<size_t>(std::max(m.nface, 1)), 0);
    int nfabo = 0;
    for (int f = 1; f <= m.nface; ++f) {
      const int* b = m.bface[f - 1];
      if (b[0] <= 0) continue;
      if (m.rface != nullptr) gnorfa(&m.npoin, first(m.coord), b, m.rface[f - 1]);
      if (listed(*src, m.lfasu[f - 1])) {
        lwtfa[f - 1] = 1;
        ++nfabo;
      }
    }
    std::printf(" dravik source : nfabo %d \n", nfabo);
    if (nfabo == 0 || m.rface == nullptr || m.gerbk == nullptr || npobk < 1) return;

    std::free(src->dispw);
    std::free(src->grapw);
    src->dispw = static_cast<double*>(std::calloc(static_cast<size_t>(npobk), sizeof(double)));
    src->grapw = static_cast<double*>(std::calloc(3 * static_cast<size_t>(npobk), sizeof(double)));
    if (src->dispw == nullptr || src->grapw == nullptr) dravik::raise_exit(DRAVIK_EXIT_MEMORY);
    src->nebak = nelbk;
    src->intbk = intbk;

    const int ndimn = 3, nnode = 4, npbk1 = npobk + 1;
    std::vector<int> esup2(static_cast<size_t>(npbk1) + 1);
    int mesup = 0;
    fcntsup1(&nnode, &nnode, &nelbk, &npobk, &npbk1, intbk, esup2.data(), &mesup);
    std::vector<int> esup1(static_cast<size_t>(std::max(mesup, 1)));
    std::vector<int> pmark(static_cast<size_t>(m.npoin), 0), fmark(lwtfa.size(), 0);
    std::vector<int> facwp(static_cast<size_t>(npobk)), lhefa(static_cast<size_t>(npobk));
    std::vector<double> fshwp(3 * static_cast<size_t>(npobk)), rhefa(static_cast<size_t>(npobk));
    int mark = 0;
    impdistsrf0(&ndimn, &nnode, &npobk, &nelbk, &npbk1, &mesup, coobk, intbk, esubk, &m.npoin,
                &m.nface, first(m.coord), m.gerbk, first(m.bface), first(m.fsufa), first(m.rface),
                &mark, pmark.data(), fmark.data(), lwtfa.data(), src->dispw, fshwp.data(),
                facwp.data(), esup1.data(), esup2.data(), lhefa.data(), rhefa.data());
    const int none = 0;
    std::vector<double> work(static_cast<size_t>(npobk));
    gradrcvy(&ndimn, &nelbk, &npobk, &none, intbk, nullptr, coobk, src->dispw, src->grapw,
             work.data());
    // The picture of the field has fixed names: written only when debugging was asked for.
    if (dbugf != 0) {
      static constexpr char kMesh[] = "dist.meshb", kSol[] = "dist.solb";
      const int one = 1;
      zmfwrtmshgeo(&m.imsh, kMesh, &ndimn, &npobk, &nelbk, &none, coobk, intbk, esubk, nullptr,
                   nullptr, nullptr, &none, nullptr, nullptr, static_cast<int>(sizeof kMesh - 1));
      zmfwrtsol(kSol, &ndimn, &one, &npobk, src->dispw, static_cast<int>(sizeof kSol - 1));
    }
    result = 1;
  });
  return result;
}

void dravik_updatesource(int64_t* izor, int* npobk, int* nelbk, double* coobk, int* intbk,
                         int* esubk) {
  DravikMesh* msh = mesh_of(izor);
  if (msh == nullptr) return;
  for (int s = 0; s < msh->nsrc; ++s)
    if (msh->src[s].type == DRAVIK_SRC_DISTANCE)
      dravik_inidistsource(&msh->src[s], msh, *npobk, *nelbk, coobk, intbk, esubk);
}

void dravik_newsourcebl2d(int64_t* izor, const int* npoin, const int* nedge, const double* coord,
                          const int* inpoed, const double*) {
  DravikMesh* msh = dravik_zor2Mesh(izor);
  if (msh == nullptr || msh->imsh == 0) return;
  std::printf(" msh->nsrc %d \n", msh->nsrc);
  const int ne = std::max(*nedge, 0);
  auto* grown = static_cast<DravikSource*>(
      std::realloc(msh->src, sizeof(DravikSource) * (static_cast<size_t>(msh->nsrc) + 1)));
  if (grown == nullptr) dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  msh->src = grown;
  DravikSource* src = &msh->src[msh->nsrc++];
  dravik_inisource(src);
  src->type = DRAVIK_SRC_EDGES;
  src->nedge = ne;
  const size_t n = static_cast<size_t>(std::max(ne, 1));
  src->inpoed = static_cast<int*>(std::calloc(4 * n, sizeof(int)));
  src->hedge = static_cast<double*>(std::calloc(n, sizeof(double)));
  src->blsiz = static_cast<double*>(std::calloc(n, sizeof(double)));
  if (src->inpoed == nullptr || src->hedge == nullptr || src->blsiz == nullptr)
    dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  std::memcpy(src->inpoed, inpoed, 4 * sizeof(int) * static_cast<size_t>(ne));
  for (int e = 0; e < ne; ++e) {
    const double* a = coord + 3 * static_cast<size_t>(inpoed[4 * e] - 1);
    const double* b = coord + 3 * static_cast<size_t>(inpoed[4 * e + 1] - 1);
    src->hedge[e] = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                              (a[2] - b[2]) * (a[2] - b[2]));
    src->blsiz[e] = 1e-6;
  }
  src->OctIdx = QtlNewOctree(*npoin, coord, coord + 3, ne, src->inpoed, src->inpoed + 4, 0, nullptr,
                             nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr,
                             0, nullptr, nullptr, 0, nullptr, nullptr);
}

void dravik_edgsrc(const int*, const int*, int*) {}
void dravik_srclinmet(int64_t*, const int*, const int*, const double*, const double*, const double*,
                      double*) {}
void dravik_surf_freesurfz(int64_t*, int*) {}

}  // extern "C"
