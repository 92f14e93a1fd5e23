#include "core/kernel/generation/cad_meshing/high_order_nodes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "core/cad/cad_queries.h"
#include "core/cad/cad_services.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/base/highorder/triangle_orderings.h"
#include "core/kernel/services/normals/line_tangents.h"
#include "core/kernel/services/ridge/line_extraction.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/surface/surrogate/bezier_surrogate.h"
#include "core/kernel/volume/cavity/reconnection.h"
#include "core/mesh/hash_ridges.h"
#include "ruzarezo/element_kernel/pk_geometry.h"

namespace dravik::detail {
namespace {

constexpr int kMaxDegree = 4;

// A list-directed message line.
ffmt::List ho_line(const char* text) {
  ffmt::List line;
  line << text;
  return line;
}
constexpr int kShell = 128;  // faces around one edge
// Column of tri2edg of the edge opposite vertex i.
constexpr int kColumnOf[3] = {2, 3, 1};

// The CAD face's triangulation and the arrays the curving grows.
struct Patch {
  int64_t* izor = nullptr;
  int64_t* izormesh = nullptr;
  int deg = 0, isurf = 0, nnode = 0, nnodh = 0, nconi = 0, nconr = 0, mpoin = 0, mboun = 0;
  int nface = 0;
  int *npoin = nullptr, *nboun = nullptr;
  double* coord = nullptr;
  int *lpoib = nullptr, *bconi = nullptr;
  double* bconr = nullptr;
  const int *bface = nullptr, *fsufa = nullptr;
  int* bfaho = nullptr;
  int *mark = nullptr, *fmark = nullptr;
  int medge = 0;
  int *inpoed = nullptr, *ledge = nullptr;
};

// A new point at face parameters uv and its boundary record, copied from the record of point
// `from` (none: left zero) with the given kind (0: the copied one).
int new_node(const Patch& p, const double* uv, int from, int kind) {
  const int ip = ++*p.npoin, ib = ++*p.nboun;
  const auto crd = table<3>(p.coord);
  crd(1, ip) = uv[0];
  crd(2, ip) = uv[1];
  const auto bi = table(p.bconi, p.nconi);
  const auto br = table(p.bconr, p.nconr);
  const int src = from >= 1 ? p.lpoib[from - 1] : 0;
  for (int j = 1; j <= p.nconi; ++j) bi(j, ib) = src >= 1 ? bi(j, src) : 0;
  for (int j = 1; j <= p.nconr; ++j) br(j, ib) = src >= 1 ? br(j, src) : 0.0;
  bi(1, ib) = ip;
  if (kind != 0) bi(4, ib) = kind;
  p.lpoib[ip - 1] = ib;
  return ip;
}

// The nodes of edge (a, b), from a to b, written into every face around it in the face's own
// direction.
void share_edge_nodes(const Patch& p, const int* tri2edg, int a, int b, int face0,
                      const int* nodes) {
  const int k = p.deg, rows = k + 1;
  const auto bf = table(p.bface, p.nnode);
  const auto ho = table(p.bfaho, p.nnodh);
  int fasue[kShell], nfsue = 0, nesue = 0, ierro = 0, iopen = 0, tmark = 0;
  const int zero = 0, mfsue = kShell, idiag = 0;
  shell3mc(&p.nnode, &p.nface, &zero, p.bface, p.fsufa, nullptr, nullptr, p.fmark, &tmark, p.mark,
           &a, &b, &face0, &zero, &zero, &nesue, nullptr, nullptr, &mfsue, &nfsue, fasue, &ierro,
           &idiag, &iopen);
  const int edge[2] = {a, b};
  for (int s = 0; s < nfsue; ++s) {
    const int f = fasue[s];
    const int local = getvoyedg(bf.col(f), edge);
    if (local < 1) continue;
    const int* col = tri2edg + rows * (kColumnOf[local - 1] - 1);
    const int first = bf(col[0], f), second = bf(col[1], f);
    for (int m = 1; m <= k - 1; ++m) {
      const int slot = col[1 + m] - 3;
      if (first == a && second == b)
        ho(slot, f) = nodes[m - 1];
      else if (first == b && second == a)
        ho(slot, f) = nodes[k - 1 - m];
    }
    if (!((first == a && second == b) || (first == b && second == a)))
      (ho_line(" ** internal : error in the ho edge to tri database") << kColumnOf[local - 1])
          .write();
  }
}

void curve_patch(const Patch& p, int* ierro) {
  const int k = p.deg, inner = k - 1, interior = (k - 1) * (k - 2) / 2;
  *ierro = 0;
  // The unique edges of the patch, each with a face holding it.
  const int zero = 0, ndimn = 3;
  int nedge = 0, err = 0;
  std::vector<int> lhelp(std::max(*p.npoin, 1));
  getedge3_elf(&ndimn, &p.nnode, p.npoin, &p.nface, &zero, &p.medge, &nedge, p.bface, nullptr,
               p.inpoed, p.ledge, lhelp.data(), &err);
  if (err != 0) {
    *ierro = 1;
    return;
  }
  // Room for every node, as points and as boundary points, before any is made.
  const int needed = inner * nedge + interior * p.nface;
  if (p.mpoin < *p.npoin + needed) {
    (ho_line("  ## ERROR: KR_CURVETRIPK: NOT ENOUGH POINTS MPOIN ") << p.mpoin).write();
    (ho_line("  NEEDED ") << *p.npoin + needed).write();
    *ierro = 1;
    return;
  }
  if (p.mboun < *p.nboun + needed) {
    (ho_line("  ## ERROR: KR_CURVETRIPK: NOT ENOUGH POINTS MBOUN ") << p.mboun).write();
    (ho_line("  NEEDED ") << *p.nboun + needed).write();
    *ierro = 1;
    return;
  }
  ho_line("  Creating HO nodes on the patch").write();
  double geom_edge[2 * (kMaxDegree + 1)], geom_tri[3 * 15];
  int tri2edg[3 * (kMaxDegree + 1)];
  kr_inithogeom(&k, geom_edge, geom_tri, tri2edg);

  const auto crd = table<3>(p.coord);
  const auto bf = table(p.bface, p.nnode);
  const auto ho = table(p.bfaho, p.nnodh);
  const int on_face = 1;
  double rec[5 * 15];
  int nodes[kMaxDegree];
  for (int e = 1; e <= nedge; ++e) {
    const int a = p.inpoed[2 * (e - 1)], b = p.inpoed[2 * (e - 1) + 1];
    int cad_err = 0;
    cad_projedgehonodes(p.izormesh, &k, &on_face, &p.isurf, crd.col(a), crd.col(b), rec, &cad_err);
    int lo = std::min(a, b), hi = std::max(a, b), fnd = 0, typ = 0;
    glofndhashefr(p.izor, &lo, &hi, &fnd, &typ);
    if (fnd == 0) ho_line(" ** internal : invalid edge ").write();
    const int kind = fnd == 0 ? 0 : typ == 1 ? 1 : 2;
    for (int m = 0; m < inner; ++m) nodes[m] = new_node(p, rec + 5 * m, a, kind);
    share_edge_nodes(p, tri2edg, a, b, std::abs(p.ledge[e - 1]), nodes);
  }
  if (interior == 0) return;
  for (int f = 1; f <= p.nface; ++f) {
    if (bf(1, f) <= 0) continue;
    int cad_err = 0;
    cad_projsurfhonodes(p.izormesh, &k, &p.isurf, crd.col(bf(1, f)), crd.col(bf(2, f)),
                        crd.col(bf(3, f)), rec, &cad_err);
    for (int m = 1; m <= interior; ++m)
      ho(3 * inner + m, f) = new_node(p, rec + 5 * (3 * inner + m - 1), bf(1, f), 2);
  }
}

// kr_setmeshpk's view of the assembled mesh.
struct MeshLines {
  int64_t* izor;
  int deg, nnode, nnodh, nnoeh, nconi, nconr, mpoin, mboun, nface, nline;
  int *npoin, *nboun;
  double* coord;
  int *lpoib, *bconi;
  double* bconr;
  const int *bface, *fsufa;
  int* bfaho;
  const int* bline;
  int* bliho;
  int *mark, *pmark, *fmark, *emark;
  int medge;
  int *inpoed, *ledge;
  const int* ledg1;
  int* ledg2;
};

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A new line point at xyz, parameter u on CAD edge c.
int new_line_node(const MeshLines& L, const double* xyz, double u, int c) {
  const int ip = ++*L.npoin, ib = ++*L.nboun;
  const auto crd = table<3>(L.coord);
  const auto bi = table(L.bconi, L.nconi);
  const auto br = table(L.bconr, L.nconr);
  for (int i = 1; i <= 3; ++i) crd(i, ip) = xyz[i - 1];
  for (int j = 1; j <= L.nconi; ++j) bi(j, ib) = 0;
  for (int j = 1; j <= L.nconr; ++j) br(j, ib) = 0.0;
  bi(1, ib) = ip;
  bi(4, ib) = 1;
  bi(5, ib) = c;
  br(1, ib) = u;
  L.lpoib[ip - 1] = ib;
  L.pmark[ip - 1] = 0;
  return ip;
}

// The curve parameter stored in the record of point ip; null without a record.
double* parameter_of(const MeshLines& L, int ip) {
  const int ib = ip >= 1 ? L.lpoib[ip - 1] : 0;
  return ib >= 1 ? &L.bconr[static_cast<std::ptrdiff_t>(L.nconr) * (ib - 1)] : nullptr;
}

// Unit tangents of the line linep(1..n) on CAD edge c at parameters u(1..n); a vanishing one is
// replaced by the tangent of the quadratic through the end's three points, or inside by the
// mean of the two unit chords.
void line_tangents(const MeshLines& L, int c, const int* linep, int n, const double* u, double* t) {
  const auto crd = table<3>(L.coord);
  const int ndimn = 3;
  for (int i = 0; i < n; ++i) {
    int err = 0;
    cad_getedgetangent(L.izor, &c, &u[i], t + 3 * i, &err);
    if (err != 0) t[3 * i] = t[3 * i + 1] = t[3 * i + 2] = 0.0;
  }
  for (int i = 0; i < n; ++i) {
    double* ti = t + 3 * i;
    if (dot3(ti, ti) > 1e-12) continue;
    double t1[3], tn[3], t2[3];
    int err = 0;
    if (i == 0 || i == n - 1) {
      const int j = i == 0 ? 0 : n - 3;
      linqm2(&ndimn, L.npoin, L.coord, &linep[j], &linep[j + 1], &linep[j + 2], t1, tn, t2, &err);
      const double* from = i == 0 ? t1 : t2;
      for (int k = 0; k < 3; ++k) ti[k] = from[k];
      continue;
    }
    double a[3], b[3];
    for (int k = 0; k < 3; ++k) {
      a[k] = crd(k + 1, linep[i]) - crd(k + 1, linep[i - 1]);
      b[k] = crd(k + 1, linep[i + 1]) - crd(k + 1, linep[i]);
    }
    const double la = std::sqrt(dot3(a, a)), lb = std::sqrt(dot3(b, b));
    for (int k = 0; k < 3; ++k) ti[k] = 0.5 * (a[k] / la + b[k] / lb);
    const double lt = std::sqrt(dot3(ti, ti));
    for (int k = 0; k < 3; ++k) ti[k] /= lt;
  }
}

// The line edge joining p and q, tried from the germ edges of q, then p.
int segment_edge(const MeshLines& L, int p, int q) {
  for (int germ : {L.ledge[q - 1], L.ledge[p - 1]}) {
    int e = germ, err = 0;
    kr_edgeinline(&p, &q, &L.nline, L.bline, &e, &err);
    if (err == 0) return e;
  }
  (ho_line(" cannot find an edge sharing ipoi1,ipoi2 ") << p << q).write();
  (ho_line(" starting edge ") << L.ledge[q - 1] << L.ledge[p - 1]).write();
  raise_exit(DRAVIK_EXIT_ERROR);
}

// The nodes of the line linep(1..n) found from start edge e0.
void line_nodes(const MeshLines& L, const double* geom_edge, int e0, const int* linep, int n,
                std::vector<double>& u, std::vector<double>& tang) {
  const auto crd = table<3>(L.coord);
  const auto bl = table<4>(L.bline);
  const auto bh = table(L.bliho, L.nnoeh);
  const int k = L.deg;
  const int c = L.ledg1[e0 - 1];
  const bool curved = n >= 3;
  u.resize(n);
  for (int i = 0; i < n; ++i) {
    const double* at = parameter_of(L, linep[i]);
    u[i] = at != nullptr ? *at : 0.0;
  }
  if (curved) {
    // The ends take the parameters of the CAD edge's ends, in the line's direction.
    const double order[2] = {n >= 4 ? u[1] : u[0], n >= 4 ? u[2] : u[n - 1]};
    double ua = u[0], ub = u[n - 1];
    int err = 0;
    cad_uendpoints(L.izor, &c, crd.col(linep[0]), &ua, crd.col(linep[n - 1]), &ub, order, &err);
    if (err == 0) {
      u[0] = ua;
      u[n - 1] = ub;
    }
    for (int end : {0, n - 1}) {
      const int ib = L.lpoib[linep[end] - 1];
      if (ib < 1) continue;
      *parameter_of(L, linep[end]) = u[end];
      L.bconi[static_cast<std::ptrdiff_t>(L.nconi) * (ib - 1) + 4] = c;
    }
    tang.resize(3 * static_cast<std::size_t>(n));
    line_tangents(L, c, linep, n, u.data(), tang.data());
  }
  for (int i = 0; i + 1 < n; ++i) {
    const int p = linep[i], q = linep[i + 1];
    const int e = curved ? segment_edge(L, p, q) : e0;
    // The edge's own direction: P0 = bline(1, e).
    const bool forward = bl(1, e) == p;
    if (!forward && bl(1, e) != q)
      (ho_line(" invalid link ==> point edge .... ")
       << " edge iedge " << e << " = " << bl(1, e) << bl(2, e) << " linep " << p << q)
          .write();
    const int i0 = forward ? i : i + 1, i3 = forward ? i + 1 : i;
    const double *p0 = crd.col(linep[i0]), *p3 = crd.col(linep[i3]);
    double b1[3], b2[3];
    if (curved) {
      const double *t0 = &tang[3 * i0], *t3 = &tang[3 * i3];
      double d[3];
      for (int j = 0; j < 3; ++j) d[j] = p3[j] - p0[j];
      const double alpha = dot3(t0, d) / 3.0, beta = dot3(t3, d) / 3.0;
      for (int j = 0; j < 3; ++j) {
        b1[j] = p0[j] + alpha * t0[j];
        b2[j] = p3[j] - beta * t3[j];
      }
    }
    for (int m = 1; m < k; ++m) {
      const double w0 = geom_edge[2 * (m + 1)], w1 = geom_edge[2 * (m + 1) + 1];
      double x[3];
      for (int j = 0; j < 3; ++j)
        x[j] = curved ? w0 * w0 * w0 * p0[j] + 3 * w0 * w0 * w1 * b1[j] + 3 * w0 * w1 * w1 * b2[j] +
                            w1 * w1 * w1 * p3[j]
                      : w0 * p0[j] + w1 * p3[j];
      bh(m, e) = new_line_node(L, x, w0 * u[i0] + w1 * u[i3], c);
    }
  }
}

void set_line_nodes(const MeshLines& L, int* ierro) {
  const int k = L.deg, inner = k - 1;
  *ierro = 0;
  // Room for every line node, as a point and as a boundary point, before any is made.
  const int needed = inner * L.nline;
  if (L.mpoin < *L.npoin + needed || L.mboun < *L.nboun + needed) {
    const bool points = L.mpoin < *L.npoin + needed;
    (ho_line(points ? "  ## ERROR: KR_CURVEEDGEP2: NOT ENOUGH POINTS MPOIN "
                    : "  ## ERROR: KR_CURVEEDGEP2: NOT ENOUGH POINTS MBOUN ")
     << (points ? L.mpoin : L.mboun))
        .write();
    (ho_line("  NEEDED ") << (points ? *L.npoin : *L.nboun) + needed).write();
    *ierro = 1;
    return;
  }
  const int point_stamp = ++*L.mark;
  double geom_edge[2 * (kMaxDegree + 1)], geom_tri[3 * 15];
  int tri2edg[3 * (kMaxDegree + 1)];
  kr_inithogeom(&k, geom_edge, geom_tri, tri2edg);
  const int edge_stamp = ++*L.mark;
  const auto bl = table<4>(L.bline);
  const int mlinp = L.mboun + 1;
  std::vector<int> linep(mlinp + 1);
  std::vector<double> u, tang;
  // Open lines from their ends first, then the closed ones.
  for (const bool from_ends : {true, false})
    for (int e = 1; e <= L.nline; ++e) {
      if (bl(1, e) <= 0 || L.emark[e - 1] == edge_stamp) continue;
      if (from_ends && bl(3, e) >= 1 && bl(4, e) >= 1) continue;
      int nlinp = 0, iclos = 0;
      kr_getline2(L.npoin, &L.nline, L.bline, &edge_stamp, L.emark, &e, &mlinp, &nlinp,
                  linep.data(), L.ledge, &iclos);
      line_nodes(L, geom_edge, e, linep.data(), std::min(nlinp, mlinp), u, tang);
    }

  // Line edges by their sorted ends.
  std::unordered_map<int64_t, int> line_edge;
  const auto key = [](int a, int b) {
    return (static_cast<int64_t>(std::min(a, b)) << 32) | static_cast<uint32_t>(std::max(a, b));
  };
  for (int e = 1; e <= L.nline; ++e) {
    if (bl(1, e) <= 0) continue;
    line_edge[key(bl(1, e), bl(2, e))] = e;
    L.pmark[bl(1, e) - 1] = L.pmark[bl(2, e) - 1] = point_stamp;
  }
  if (L.nface < 1) return;
  const int zero = 0, ndimn = 3;
  int nedge = 0, err = 0;
  std::vector<int> lhelp(std::max(*L.npoin, 1));
  getedge3_elf(&ndimn, &L.nnode, L.npoin, &L.nface, &zero, &L.medge, &nedge, L.bface, nullptr,
               L.inpoed, L.ledg2, lhelp.data(), &err);
  if (err != 0) {
    *ierro = 1;
    return;
  }
  const Patch faces{.deg = k,
                    .nnode = L.nnode,
                    .nnodh = L.nnodh,
                    .nface = L.nface,
                    .bface = L.bface,
                    .fsufa = L.fsufa,
                    .bfaho = L.bfaho,
                    .mark = L.mark,
                    .fmark = L.fmark};
  const auto bh = table(L.bliho, L.nnoeh);
  for (int n = 1; n <= nedge; ++n) {
    const auto it = line_edge.find(key(L.inpoed[2 * (n - 1)], L.inpoed[2 * (n - 1) + 1]));
    if (it == line_edge.end()) continue;
    const int e = it->second;
    for (int m = 1; m <= inner; ++m) {
      if (bh(m, e) != 0) continue;
      ho_line(" an edge with invalid high-order points ...").write();
      (ho_line(" edge id ") << e).write();
      (ho_line("  bline ") << bl(1, e) << bl(2, e)).write();
      raise_exit(DRAVIK_EXIT_ERROR);
    }
    // The nodes run from bline(1, e) to bline(2, e), as they were made.
    share_edge_nodes(faces, tri2edg, bl(1, e), bl(2, e), std::abs(L.ledg2[n - 1]), &bh(1, e));
  }
  const auto bf = table(L.bface, L.nnode);
  const auto ho = table(L.bfaho, L.nnodh);
  for (int f = 1; f <= L.nface; ++f) {
    if (bf(1, f) <= 0) continue;
    for (int s = 1; s <= L.nnodh; ++s)
      if (ho(s, f) == 0) (ho_line("  ** internal : ho-face not set ") << f << s).write();
  }
}

}  // namespace
}  // namespace dravik::detail

extern "C" {

void kr_inithogeom(const int* deg, double* geomEdg, double* geomTri, int* tri2edg) {
  namespace ho = dravik::highorder;
  const int k = *deg;
  gpk_CreatePkGeometry(1, k, geomEdg);
  gpk_CreatePkGeometry(2, k, geomTri);
  if (k < 1 || k > ho::kMaxTriangleDegree) return;
  const ho::TriangleOrdering& t = ho::kTriangleOrderings[k];
  // Along edge j from vertex a to b: a, b, then the nodes of weight 1 .. k - 1 on b.
  for (int j = 0; j < 3; ++j) {
    const int a = j, b = (j + 1) % 3;
    for (int i = 0; i <= k; ++i) {
      const int w = i == 0 ? 0 : i == 1 ? k : i - 1;
      int idx[3] = {0, 0, 0};
      idx[a] = k - w;
      idx[b] = w;
      tri2edg[(k + 1) * j + i] = t.bez2lag[ho::triangle_position(k, idx[0], idx[1])] + 1;
    }
  }
}

void kr_curvetripk(int64_t* izor, int64_t* izormesh, const int* deg, const int* /*ndimn*/,
                   const int* nnode, const int* nnodh, const int* /*nnoeh*/, const int* nconi,
                   const int* nconr, const int* mpoin, const int* mboun, const int* /*mface*/,
                   int* npoin, int* nboun, const int* nface, double* coord, const double* /*met*/,
                   int* lpoib, int* bconi, double* bconr, const int* bface, const int* fsufa,
                   const int* /*lfasu*/, int* bfaho, const int* isurf, int* mark, int* /*pmark*/,
                   int* fmark, const int* medge, int* inpoed, int* ledge, int* /*ledg1*/,
                   int* /*ledg2*/, int* ierro) {
  if (*deg < 2 || *deg > dravik::detail::kMaxDegree) {
    (dravik::detail::ho_line("  ## ERROR: KR_CURVETRIPK: DEGREE ") << *deg).write();
    *ierro = 1;
    return;
  }
  dravik::detail::curve_patch({.izor = izor,
                               .izormesh = izormesh,
                               .deg = *deg,
                               .isurf = *isurf,
                               .nnode = *nnode,
                               .nnodh = *nnodh,
                               .nconi = *nconi,
                               .nconr = *nconr,
                               .mpoin = *mpoin,
                               .mboun = *mboun,
                               .nface = *nface,
                               .npoin = npoin,
                               .nboun = nboun,
                               .coord = coord,
                               .lpoib = lpoib,
                               .bconi = bconi,
                               .bconr = bconr,
                               .bface = bface,
                               .fsufa = fsufa,
                               .bfaho = bfaho,
                               .mark = mark,
                               .fmark = fmark,
                               .medge = *medge,
                               .inpoed = inpoed,
                               .ledge = ledge},
                              ierro);
}

void kr_setmeshpk(int64_t* izor, const int* deg, const int* /*ndimn*/, const int* nnode,
                  const int* nnodh, const int* nnoeh, const int* nconi, const int* nconr,
                  const int* mpoin, const int* mboun, const int* /*mface*/, const int* /*mline*/,
                  int* npoin, int* nboun, const int* nface, const int* nline, double* coord,
                  int* lpoib, int* bconi, double* bconr, const int* bface, const int* fsufa,
                  const int* /*lfasu*/, const double* /*rface*/, int* bfaho, const int* bline,
                  int* bliho, int* mark, int* pmark, int* fmark, int* emark, const int* medge,
                  int* inpoed, int* ledge, const int* ledg1, int* ledg2, int* ierro) {
  if (*deg < 2 || *deg > dravik::detail::kMaxDegree) {
    (dravik::detail::ho_line("  ## ERROR: KR_SETMESHPK: DEGREE ") << *deg).write();
    *ierro = 1;
    return;
  }
  dravik::detail::set_line_nodes({.izor = izor,
                                  .deg = *deg,
                                  .nnode = *nnode,
                                  .nnodh = *nnodh,
                                  .nnoeh = *nnoeh,
                                  .nconi = *nconi,
                                  .nconr = *nconr,
                                  .mpoin = *mpoin,
                                  .mboun = *mboun,
                                  .nface = *nface,
                                  .nline = *nline,
                                  .npoin = npoin,
                                  .nboun = nboun,
                                  .coord = coord,
                                  .lpoib = lpoib,
                                  .bconi = bconi,
                                  .bconr = bconr,
                                  .bface = bface,
                                  .fsufa = fsufa,
                                  .bfaho = bfaho,
                                  .bline = bline,
                                  .bliho = bliho,
                                  .mark = mark,
                                  .pmark = pmark,
                                  .fmark = fmark,
                                  .emark = emark,
                                  .medge = *medge,
                                  .inpoed = inpoed,
                                  .ledge = ledge,
                                  .ledg1 = ledg1,
                                  .ledg2 = ledg2},
                                 ierro);
}

}  // extern "C"
