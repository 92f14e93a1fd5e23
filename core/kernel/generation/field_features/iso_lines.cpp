#include "core/kernel/generation/field_features/iso_lines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/foundation/bounding_box.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/io/line_writers.h"
#include "core/io/writer_frame.h"
#include "core/kernel/generation/field_features/critical_points.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/volume_services/point_filter.h"

namespace {

using dravik::detail::FieldSurface;
using dravik::detail::IsoEdges;
using dravik::detail::IsoFilter;

// A list-directed line opening with text (writer_frame.h has a printf-like say of its own).
dravik::ffmt::List line_of(const char* text) {
  dravik::ffmt::List line;
  line << text;
  return line;
}

constexpr int kLevelBall = 512;  // triangles around the start vertex

[[noreturn]] void overflow(const char* routine, const char* what, int room) {
  (line_of("  ## ERROR: ") << routine << ": INCREASE " << what << " " << room).write();
  line_of("  RE-COMPILATION NEEDED").write();
  dravik::raise_exit(DRAVIK_EXIT_BUFFER);
}

// A cut point: a vertex on the level (vertex > 0) or a point on a side.
struct Cut {
  int vertex = 0;
  double x[3] = {0, 0, 0};
};

// One triangle cut at a level: its cut points and the sides (1..3, opposite vertex j) that
// carry them.
struct TriangleCut {
  bool flat = false;
  int ncut = 0;
  Cut cut[6];
  bool side[3] = {false, false, false};
};

class LevelTracer {
 public:
  LevelTracer(const FieldSurface& s, const IsoFilter& f, const IsoEdges& e, const char* routine)
      : s_(s), f_(f), e_(e), routine_(routine) {}

  TriangleCut cut(int face, double level) const {
    const auto tri = dravik::table(s_.bnd.bface, s_.mesh.nnode);
    const int v[3] = {tri(1, face), tri(2, face), tri(3, face)};
    const double fv[3] = {s_.field[v[0] - 1], s_.field[v[1] - 1], s_.field[v[2] - 1]};
    TriangleCut c;
    const double t = 1e-6 * std::max({std::fabs(fv[0]), std::fabs(fv[1]), std::fabs(fv[2]), 1e-15});
    if (std::fabs(fv[0] - fv[1]) <= t && std::fabs(fv[0] - fv[2]) <= t) {
      c.flat = true;
      return c;
    }
    // The floor takes the level itself, not its size: a negative level gets 1e-12.
    const double s = 1e-6 * std::max(level, 1e-6);
    // One rule per vertex: on the level, or strictly above or below it. A vertex taken as on the
    // level is not an end of a crossed side too, else a rounding step away from the level would
    // give its triangle a third cut point.
    bool on[3];
    for (int j = 0; j < 3; ++j) {
      on[j] = std::fabs(fv[j] - level) <= s;
      if (on[j]) {
        c.cut[c.ncut++].vertex = v[j];
        c.side[(j + 1) % 3] = c.side[(j + 2) % 3] = true;
      }
    }
    for (int j = 0; j < 3; ++j) {
      const int p = (j + 1) % 3, q = (j + 2) % 3;
      if (on[p] || on[q]) continue;
      if (!((fv[p] > level && fv[q] < level) || (fv[p] < level && fv[q] > level))) continue;
      const double w = (level - fv[q]) / (fv[p] - fv[q]);
      Cut& k = c.cut[c.ncut++];
      for (int d = 0; d < 3; ++d) k.x[d] = w * xyz(v[p])[d] + (1 - w) * xyz(v[q])[d];
      c.side[j] = true;
    }
    return c;
  }

  // The edge of a triangle cut in two points; strict: merge below the threshold, else at or
  // below it.
  void add_edge(int face, const TriangleCut& c, double level, double eps, bool strict) {
    if (c.ncut > 2) (line_of(" # warning todo ! here !!!!! ") << c.ncut).write();
    if (c.ncut != 2) return;
    if (*e_.nedge >= e_.medge) overflow(routine_, "MEDGE", e_.medge);
    int ends[2];
    for (int k = 0; k < 2; ++k)
      ends[k] = c.cut[k].vertex > 0 ? c.cut[k].vertex : point(face, c.cut[k].x, level, eps, strict);
    const int ie = ++*e_.nedge;
    e_.inpoed[4 * (ie - 1)] = ends[0];
    e_.inpoed[4 * (ie - 1) + 1] = ends[1];
    e_.ledge[ie - 1] = 0;
  }

 private:
  const double* xyz(int p) const {
    return s_.mesh.coord + static_cast<long>(s_.mesh.ndimn) * (p - 1);
  }

  int point(int face, const double* x, double level, double eps, bool strict) {
    const auto& m = s_.mesh;
    int iclos = 0, ierro = 0;
    double dmin = 1e30;
    keepcloser(&m.ndimn, &f_.npoci, &f_.npocr, &f_.mocta, f_.nocta, m.npoin, m.coord, x, f_.locta,
               f_.rocta, &iclos, &dmin, &ierro);
    if (iclos > 0 && (strict ? dmin < eps : dmin <= eps)) return iclos;
    const auto tri = dravik::table(s_.bnd.bface, m.nnode);
    return dravik::detail::append_level_point(s_, f_, {.face = face, .from = tri(1, face)}, x,
                                              level, routine_);
  }

  const FieldSurface& s_;
  const IsoFilter& f_;
  const IsoEdges& e_;
  const char* routine_;
};

// Runs body(filter, epsd) over a point filter holding every vertex, then writes "iso.meshb".
template <class Body>
void level_lines(const char* routine, const FieldSurface& s, const IsoEdges& e, int* npedg,
                 Body&& body) {
  *e.nedge = 0;
  *npedg = *s.mesh.npoin;
  dravik::run_entry([&] {
    const dravik::detail::VertexFilter vf(s, routine);
    dravik::detail::fill_surface_base(s.mesh, s.bnd, s.st.base);
    body(vf.filter(), vf.extent());
  });
  const char* name = "iso.meshb";
  const int three = 3;
  if (zmfwrtedg(name, &three, s.mesh.npoin, e.nedge, s.mesh.coord, e.inpoed, e.ledge,
                static_cast<int>(std::strlen(name))) != DRAVIK_WRITE_OK)
    dravik::raise_exit(DRAVIK_EXIT_IO);
}

}  // namespace

namespace dravik::detail {

FieldSurface field_surface(int* ndimn, int* nnode, int* nconi, int* nconr, int* mpoin, int* mboun,
                           int* mface, int* npoin, int* nboun, int* nface, double* coord,
                           int* lpoib, int* lpoin, int* bconi, double* bconr, int* bface,
                           int* fsufa, int* lfasu, int* mark, int* base, int* pmark, int* fmark,
                           double* field) {
  return {.mesh = {.ndimn = *ndimn,
                   .nnode = *nnode,
                   .nconi = *nconi,
                   .nconr = *nconr,
                   .mpoin = *mpoin,
                   .mface = *mface,
                   .mboun = *mboun,
                   .npoin = npoin,
                   .nface = nface,
                   .nboun = nboun,
                   .coord = coord},
          .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
          .st = {.base = base, .lpoin = lpoin, .pmark = pmark, .fmark = fmark, .mark = mark},
          .field = field};
}

void feature_overflow(const char* routine, const char* what, int room) {
  overflow(routine, what, room);
}

VertexFilter::VertexFilter(const FieldSurface& s, const char* routine)
    : locta_(static_cast<std::size_t>(11) * (s.mesh.mpoin + 8)),
      rocta_(static_cast<std::size_t>(6) * (s.mesh.mpoin + 8)) {
  f_ = {.npoci = 11,
        .npocr = 6,
        .mocta = s.mesh.mpoin + 8,
        .nocta = &nocta_,
        .locta = locta_.data(),
        .rocta = rocta_.data()};
  int ierro = 0;
  getbb(&s.mesh.ndimn, s.mesh.npoin, s.mesh.coord, bb_);
  emptypoifilter(&s.mesh.ndimn, &f_.npoci, &f_.npocr, &f_.mocta, f_.nocta, f_.locta, f_.rocta, bb_,
                 &ierro);
  for (int p = 1; p <= *s.mesh.npoin && ierro == 0; ++p)
    inspoifilter(&s.mesh.ndimn, &f_.npoci, &f_.npocr, &f_.mocta, f_.nocta, s.mesh.npoin, &p,
                 s.mesh.coord, f_.locta, f_.rocta, &ierro);
  if (ierro != 0) overflow(routine, "MOCTA", f_.mocta);
}

double VertexFilter::extent() const {
  return std::max({bb_[1] - bb_[0], bb_[3] - bb_[2], bb_[5] - bb_[4]});
}

int append_level_point(const FieldSurface& s, const IsoFilter& f, LevelPointOrigin o,
                       const double* x, double level, const char* routine) {
  const auto& m = s.mesh;
  if (*m.npoin >= m.mpoin) overflow(routine, "MPOIN", m.mpoin);
  if (*m.nboun >= m.mboun) overflow(routine, "MBOUN", m.mboun);
  const auto tri = dravik::table(s.bnd.bface, m.nnode);
  const int p = ++*m.npoin, ib = ++*m.nboun, first = tri(1, o.face);
  std::copy(x, x + 3, m.coord + static_cast<long>(m.ndimn) * (p - 1));
  s.field[p - 1] = level;
  s.st.pmark[p - 1] = 0;
  s.st.base[p - 1] = 0;
  s.st.lpoin[p - 1] = o.from;
  s.bnd.lpoib[p - 1] = ib;
  int* bi = s.bnd.bconi + static_cast<long>(m.nconi) * (ib - 1);
  double* br = s.bnd.bconr + static_cast<long>(m.nconr) * (ib - 1);
  const int from = s.bnd.lpoib[first - 1];
  const int entry6 = from > 0 ? s.bnd.bconi[static_cast<long>(m.nconi) * (from - 1) + 5] : 0;
  std::fill(bi, bi + m.nconi, 0);
  std::fill(br, br + m.nconr, 0.0);
  bi[0] = p;
  bi[3] = 2;
  bi[4] = s.bnd.lfasu[o.face - 1];
  bi[5] = entry6;
  br[4] = 1.0;
  int ierro = 0;
  inspoifilter(&m.ndimn, &f.npoci, &f.npocr, &f.mocta, f.nocta, m.npoin, &p, m.coord, f.locta,
               f.rocta, &ierro);
  if (ierro != 0) overflow(routine, "MOCTA", f.mocta);
  return p;
}

void trace_iso_line(const FieldSurface& s, const IsoFilter& filter, const IsoEdges& edges,
                    int ipsta, double epsd, int* stack) {
  const double level = s.field[ipsta - 1];
  const int germ = s.st.base[ipsta - 1];
  if (germ < 1) {
    (line_of("  ## KRO_GETISOMSH ") << ipsta << " IS NOT CONNECTED ").write();
    return;
  }
  int fasup[kLevelBall], ilsup[kLevelBall], nfsup = 0, ierro = 0;
  const int mfsup = kLevelBall;
  ballfr(&s.mesh.nnode, s.mesh.npoin, s.mesh.nface, s.bnd.bface, s.bnd.fsufa, s.st.fmark, s.st.mark,
         &ipsta, &germ, &mfsup, &nfsup, fasup, ilsup, &ierro);
  const int stamp = ++*s.st.mark;
  int nstack = 0;
  auto push = [&](int f) {
    if (f < 1 || s.st.fmark[f - 1] == stamp) return;
    if (nstack >= edges.medge) overflow("KRO_GETISOMSH", "MEDGE", edges.medge);
    s.st.fmark[f - 1] = stamp;
    stack[nstack++] = f;
  };
  for (int k = 0; k < nfsup; ++k) push(fasup[k]);
  LevelTracer tracer(s, filter, edges, "KRO_GETISOMSH");
  const auto nbr = dravik::table(s.bnd.fsufa, s.mesh.nnode);
  while (nstack > 0) {
    const int f = stack[--nstack];
    const TriangleCut c = tracer.cut(f, level);
    if (c.flat) continue;
    for (int j = 1; j <= 3; ++j)
      if (c.side[j - 1]) push(nbr(j, f));
    tracer.add_edge(f, c, level, epsd, false);
  }
}

void collect_level_set(const FieldSurface& s, const IsoFilter& filter, const IsoEdges& edges,
                       double isova, double dxmin) {
  LevelTracer tracer(s, filter, edges, "KRO_GETISOMSHFULL");
  const auto tri = dravik::table(s.bnd.bface, s.mesh.nnode);
  for (int f = 1; f <= *s.mesh.nface; ++f) {
    if (tri(1, f) <= 0) continue;
    const TriangleCut c = tracer.cut(f, isova);
    if (!c.flat) tracer.add_edge(f, c, isova, dxmin, true);
  }
}

void reeb_iso_lines(const FieldSurface& s, const IsoEdges& e, int* npedg,
                    const CriticalPointList& points, int* ledg1) {
  level_lines("KRO_REEBISOMSH", s, e, npedg, [&](const IsoFilter& f, double extent) {
    const double epsd = 1e-11 * extent;
    for (int i = 1; i <= *points.npxmx; ++i) {
      const int kind = points.ltxmx[i - 1];
      if (kind == 0 || kind == 2 || kind == -10) continue;
      const int first = *e.nedge;
      trace_iso_line(s, f, e, points.lpxmx[i - 1], epsd, ledg1);
      for (int k = first; k < *e.nedge; ++k) e.ledge[k] = i;
    }
    line_of(" **** DEBUG MERGED SOME EDGES ").write();
    line_of("  outputing maximal iso-values edges").write();
  });
}

void listed_level_sets(const FieldSurface& s, const IsoEdges& e, int* npedg, int npiso,
                       const double* rpiso, double dxmin) {
  level_lines("KRO_LISTISOMSH", s, e, npedg, [&](const IsoFilter& f, double) {
    for (int i = 1; i <= npiso; ++i) {
      const int first = *e.nedge;
      collect_level_set(s, f, e, rpiso[i - 1], dxmin);
      for (int k = first; k < *e.nedge; ++k) e.ledge[k] = i;
    }
    line_of("  outputing maximal iso-values edges").write();
  });
}

}  // namespace dravik::detail

extern "C" {

void kro_getisomsh(int64_t*, int*, int*, double*, int* ndimn, int* nnode, int* nconi, int* nconr,
                   int* mpoin, int* mboun, int* mface, int*, int* npoin, int* nboun, int* nface,
                   int*, double* coord, double*, int* lpoib, int* lpoin, int* bconi, double* bconr,
                   int* bface, int* fsufa, int* lfasu, int*, int*, double*, double*, double*,
                   double*, double*, int* mark, int* base, int* pmark, int* fmark, int*, int*, int*,
                   int*, int*, double* field, int* ipsta, double* epsd, int* medge, int* nedge,
                   int* inpoed, int* ledge, int* npoci, int* npocr, int* mocta, int* nocta,
                   int* locta, double* rocta, int* stack) {
  dravik::detail::trace_iso_line(
      dravik::detail::field_surface(ndimn, nnode, nconi, nconr, mpoin, mboun, mface, npoin, nboun,
                                    nface, coord, lpoib, lpoin, bconi, bconr, bface, fsufa, lfasu,
                                    mark, base, pmark, fmark, field),
      {.npoci = *npoci,
       .npocr = *npocr,
       .mocta = *mocta,
       .nocta = nocta,
       .locta = locta,
       .rocta = rocta},
      {.medge = *medge, .nedge = nedge, .inpoed = inpoed, .ledge = ledge}, *ipsta, *epsd, stack);
}

void kro_getisomshfull(int64_t*, int*, int*, double*, int* ndimn, int* nnode, int* nconi,
                       int* nconr, int* mpoin, int* mboun, int* mface, int*, int* npoin, int* nboun,
                       int* nface, int*, double* coord, double*, int* lpoib, int* lpoin, int* bconi,
                       double* bconr, int* bface, int* fsufa, int* lfasu, int*, int*, double*,
                       double*, double*, double*, double*, int* mark, int* base, int* pmark,
                       int* fmark, int*, int*, int*, int*, int*, double* field, double* isova,
                       double* dxmin, int* medge, int* nedge, int* inpoed, int* ledge, int* npoci,
                       int* npocr, int* mocta, int* nocta, int* locta, double* rocta) {
  dravik::detail::collect_level_set(
      dravik::detail::field_surface(ndimn, nnode, nconi, nconr, mpoin, mboun, mface, npoin, nboun,
                                    nface, coord, lpoib, lpoin, bconi, bconr, bface, fsufa, lfasu,
                                    mark, base, pmark, fmark, field),
      {.npoci = *npoci,
       .npocr = *npocr,
       .mocta = *mocta,
       .nocta = nocta,
       .locta = locta,
       .rocta = rocta},
      {.medge = *medge, .nedge = nedge, .inpoed = inpoed, .ledge = ledge}, *isova, *dxmin);
}

void kro_reebisomsh(int64_t*, int*, int*, double*, int* ndimn, int* nnode, int* nconi, int* nconr,
                    int* mpoin, int* mboun, int* mface, int*, int* npoin, int* nboun, int* nface,
                    int*, double* coord, double*, int* lpoib, int* lpoin, int* bconi, double* bconr,
                    int* bface, int* fsufa, int* lfasu, int*, int*, double*, double*, double*,
                    double*, double*, int* mark, int* base, int* pmark, int* fmark, int*, int*,
                    int*, int*, int*, double* field, double*, int* npedg, int* medge, int* nedge,
                    int* inpoed, int* ledge, int* ledg1, int* npxmx, int* lpxmx, int* ltxmx) {
  dravik::detail::reeb_iso_lines(
      dravik::detail::field_surface(ndimn, nnode, nconi, nconr, mpoin, mboun, mface, npoin, nboun,
                                    nface, coord, lpoib, lpoin, bconi, bconr, bface, fsufa, lfasu,
                                    mark, base, pmark, fmark, field),
      {.medge = *medge, .nedge = nedge, .inpoed = inpoed, .ledge = ledge}, npedg,
      {.npxmx = npxmx, .lpxmx = lpxmx, .ltxmx = ltxmx}, ledg1);
}

void kro_listisomsh(int64_t*, int*, int*, double*, int* ndimn, int* nnode, int* nconi, int* nconr,
                    int* mpoin, int* mboun, int* mface, int*, int* npoin, int* nboun, int* nface,
                    int*, double* coord, double*, int* lpoib, int* lpoin, int* bconi, double* bconr,
                    int* bface, int* fsufa, int* lfasu, int*, int*, double*, double*, double*,
                    double*, double*, int* mark, int* base, int* pmark, int* fmark, int*, int*,
                    int*, int*, int*, double* field, double*, int* npedg, int* medge, int* nedge,
                    int* inpoed, int* ledge, int*, int* npiso, double* rpiso, double* dxmin) {
  dravik::detail::listed_level_sets(
      dravik::detail::field_surface(ndimn, nnode, nconi, nconr, mpoin, mboun, mface, npoin, nboun,
                                    nface, coord, lpoib, lpoin, bconi, bconr, bface, fsufa, lfasu,
                                    mark, base, pmark, fmark, field),
      {.medge = *medge, .nedge = nedge, .inpoed = inpoed, .ledge = ledge}, npedg, *npiso, rpiso,
      *dxmin);
}

}  // extern "C"
