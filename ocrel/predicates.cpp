// Geometric predicates of the octree: containment, intersections of segments, box faces,
// boxes and triangles, and squared distances from a point to boxes, segments and triangles.
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "ocrel/internal.h"

extern "C" {
int CptRej[10];
}

namespace dravik::detail {

void RejCounts::flush() {
  for (int i = 0; i < 10; i++)
    if (n[i] != 0) {
      std::atomic_ref<int>(CptRej[i]).fetch_add(static_cast<int>(n[i]), std::memory_order_relaxed);
      n[i] = 0;
    }
}

namespace {

// Corner pairs of the twelve box edges and corner quadruples of the six faces.
constexpr int tvpe[12][2] = {{3, 2}, {0, 1}, {4, 5}, {7, 6}, {3, 7}, {2, 6},
                             {1, 5}, {0, 4}, {3, 0}, {7, 4}, {6, 5}, {2, 1}};
constexpr int tvpf[6][4] = {{3, 0, 4, 7}, {5, 1, 2, 6}, {3, 2, 1, 0},
                            {5, 6, 7, 4}, {3, 7, 6, 2}, {5, 4, 0, 1}};
constexpr double FacNrm[6][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                 {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
// Corner c has its x, y, z at the maximum when the bit is set.
constexpr int CrnMax[8][3] = {{0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0, 0, 0},
                              {0, 1, 1}, {1, 1, 1}, {1, 1, 0}, {0, 1, 0}};

inline void sub3(const double *a, const double *b, double *c) {
  c[0] = a[0] - b[0];
  c[1] = a[1] - b[1];
  c[2] = a[2] - b[2];
}

inline void cross3(const double *a, const double *b, double *c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

inline double norm3(const double *a) { return std::sqrt(dot3(a, a)); }

inline void prj_ver_lin(const double *p, const double *l, const double *t, double *img) {
  double u[3];
  sub3(p, l, u);
  const double s = dot3(u, t);
  for (int i = 0; i < 3; i++) img[i] = l[i] + s * t[i];
}

inline double dis_ver_pla(const double *p, const double *q, const double *n) {
  double u[3];
  sub3(p, q, u);
  return dot3(u, n);
}

int ver_ins_edg(const EdgSct &e, const double *c, double eps) {
  double img[3];
  prj_ver_lin(c, e.ver[0]->crd, e.tng, img);
  const double eps2 = eps * eps;
  if (dist2(c, img) > eps2) return 0;
  double a[3], b[3];
  sub3(img, e.ver[1]->crd, a);
  sub3(img, e.ver[0]->crd, b);
  if (dot3(a, b) < 0) return 1;
  return dist2(img, e.ver[0]->crd) < eps2 || dist2(img, e.ver[1]->crd) < eps2;
}

// Side j of a triangle runs from vertex j to vertex j+1: edges 2, 0, 1.
constexpr int TriSid[3] = {2, 0, 1};

int ver_ins_tri(const TriSct &t, const double *c, double eps) {
  double u[3];
  sub3(t.ver[0]->crd, c, u);
  const double d = dot3(u, t.nrm);
  if (std::fabs(d) > eps) return 0;
  double img[3], a[3][3];
  for (int i = 0; i < 3; i++) img[i] = c[i] + d * t.nrm[i];
  for (int i = 0; i < 3; i++) sub3(t.ver[i]->crd, img, a[i]);
  int i = 0;
  for (; i < 3; i++) {
    double w[3];
    cross3(a[(i + 1) % 3], a[i], w);
    if (dot3(t.nrm, w) <= 0) break;
  }
  if (i == 3) return 1;
  for (int j = 0; j < 3; j++)
    if (ver_ins_edg(t.edg[TriSid[j]], img, eps)) return 1;
  return 0;
}

int edg_int_edg(const EdgSct &e1, const EdgSct &e2, VerSct &out, double eps) {
  const double *b0 = e2.ver[0]->crd, *b1 = e2.ver[1]->crd;
  double i0[3], i1[3];
  prj_ver_lin(b0, e1.ver[0]->crd, e1.tng, i0);
  prj_ver_lin(b1, e1.ver[0]->crd, e1.tng, i1);
  const double d0 = std::sqrt(dist2(b0, i0)), d1 = std::sqrt(dist2(b1, i1));
  if (d0 >= eps || d1 >= eps) {
    const double w = d0 + d1;
    for (int i = 0; i < 3; i++) out.crd[i] = (d1 * b0[i] + d0 * b1[i]) / w;
    return ver_ins_edg(e1, out.crd, eps);
  }
  const double *cand[4] = {e1.ver[0]->crd, e1.ver[1]->crd, b0, b1};
  const EdgSct *in[4] = {&e2, &e2, &e1, &e1};
  for (int k = 0; k < 4; k++)
    if (ver_ins_edg(*in[k], cand[k], eps)) {
      for (int i = 0; i < 3; i++) out.crd[i] = cand[k][i];
      return 1;
    }
  return 0;
}

// Signed distances of both ends to a plane and how many lie within eps of it.
int ends_on_plane(const EdgSct &e, const double *q, const double *n, double eps, double &d0,
                  double &d1) {
  d0 = dis_ver_pla(e.ver[0]->crd, q, n);
  d1 = dis_ver_pla(e.ver[1]->crd, q, n);
  return (std::fabs(d0) < eps) + (std::fabs(d1) < eps);
}

void crossing(const EdgSct &e, double d0, double d1, double *out) {
  const double a0 = std::fabs(d0), a1 = std::fabs(d1), w = a0 + a1;
  for (int i = 0; i < 3; i++) out[i] = (a1 * e.ver[0]->crd[i] + a0 * e.ver[1]->crd[i]) / w;
}

int edg_int_tri(const TriSct &t, const EdgSct &e, VerSct &out, double eps) {
  double d0, d1;
  const int k = ends_on_plane(e, t.ver[0]->crd, t.nrm, eps, d0, d1);
  if (k == 0) {
    if (d0 * d1 >= 0) return 0;
    crossing(e, d0, d1, out.crd);
    return ver_ins_tri(t, out.crd, eps);
  }
  if (k == 1) return ver_ins_tri(t, std::fabs(d0) < eps ? e.ver[0]->crd : e.ver[1]->crd, eps);
  for (int j = 0; j < 3; j++)
    if (edg_int_edg(e, t.edg[TriSid[j]], out, eps)) return 1;
  return 0;
}

double dis_ver_edg(const double *p, const EdgSct &e) {
  double img[3];
  prj_ver_lin(p, e.ver[0]->crd, e.tng, img);
  const double s = std::sqrt(dist2(img, e.ver[0]->crd)) + std::sqrt(dist2(img, e.ver[1]->crd));
  if (s - e.siz < (s + e.siz) * 1e-5) return dist2(p, img);
  const double a = dist2(p, e.ver[0]->crd), b = dist2(p, e.ver[1]->crd);
  return a < b ? a : b;
}

void set_edg_tng(EdgSct &e) {
  sub3(e.ver[1]->crd, e.ver[0]->crd, e.tng);
  e.siz = norm3(e.tng);
  if (e.siz > 0)
    for (double &t : e.tng) t /= e.siz;
}

}  // namespace

int edg_int_qad(const HexSct &hex, int QadIdx, const EdgSct &edg, VerSct &IntVer, double eps,
                RejCounts &cnt) {
  cnt.n[6]++;
  const QadSct &q = hex.qad[QadIdx];
  const double *lo = hex.ver[3]->crd, *hi = hex.ver[5]->crd;
  double d0, d1;
  const int k = ends_on_plane(edg, q.ver[0]->crd, q.nrm, eps, d0, d1);
  if (k == 0) {
    if (d0 * d1 >= 0) return 0;
    crossing(edg, d0, d1, IntVer.crd);
    // The crossing lies on the face's plane by construction; rounding must not push it out
    // of the box across that plane.
    for (int a = 0; a < 3; a++)
      if (q.nrm[(a + 1) % 3] == 0 && q.nrm[(a + 2) % 3] == 0 && q.nrm[a] != 0)
        IntVer.crd[a] = q.ver[0]->crd[a];
    return ver_ins_box(IntVer.crd, lo, hi);
  }
  if (k == 1) {
    const double *c = std::fabs(d0) < eps ? edg.ver[0]->crd : edg.ver[1]->crd;
    if (!ver_ins_box(c, lo, hi)) return 0;
    for (int i = 0; i < 3; i++) IntVer.crd[i] = c[i];
    return 1;
  }
  for (int i = 0; i < 4; i++)
    if (edg_int_edg(edg, q.edg[i], IntVer, eps)) return 1;
  return 0;
}

int edg_int_hex(const EdgSct &edg, const HexSct &hex, double eps, RejCounts &cnt) {
  const double *lo = hex.ver[3]->crd, *hi = hex.ver[5]->crd;
  if (ver_ins_box(edg.ver[0]->crd, lo, hi) || ver_ins_box(edg.ver[1]->crd, lo, hi)) return 1;
  VerSct out{};
  for (int f = 0; f < 6; f++)
    if (edg_int_qad(hex, f, edg, out, eps, cnt)) return 1;
  return 0;
}

int tri_int_hex(const TriSct &tri, const HexSct &hex, double eps, RejCounts &cnt) {
  cnt.n[0]++;
  const double *lo = hex.ver[3]->crd, *hi = hex.ver[5]->crd;
  for (int a = 0; a < 3; a++) {
    const double x0 = tri.ver[0]->crd[a], x1 = tri.ver[1]->crd[a], x2 = tri.ver[2]->crd[a];
    if ((x0 < lo[a] && x1 < lo[a] && x2 < lo[a]) || (x0 > hi[a] && x1 > hi[a] && x2 > hi[a])) {
      cnt.n[1]++;
      return 0;
    }
  }
  for (int i = 0; i < 3; i++)
    if (ver_ins_box(tri.ver[i]->crd, lo, hi)) {
      cnt.n[2]++;
      return 1;
    }
  const int ntes = tri.ntes < 64 ? tri.ntes : 64;
  for (int i = 0; i < ntes; i++)
    if (ver_ins_box(tri.tes[i].crd, lo, hi)) {
      cnt.n[8]++;
      return 1;
    }
  int below = 0, above = 0;
  for (int c = 0; c < 8; c++) {
    const double d = dis_ver_pla(hex.ver[c]->crd, tri.ver[0]->crd, tri.nrm);
    below += d < -eps;
    above += d > eps;
  }
  if (below == 8 || above == 8) {
    cnt.n[3]++;
    return 0;
  }
  VerSct out{};
  for (int f = 0; f < 6; f++)
    for (int e = 0; e < 3; e++)
      if (edg_int_qad(hex, f, tri.edg[e], out, eps, cnt)) {
        cnt.n[5]++;
        return 1;
      }
  for (int e = 0; e < 12; e++) {
    cnt.n[7]++;
    if (edg_int_tri(tri, hex.edg[e], out, eps)) {
      cnt.n[4]++;
      return 1;
    }
  }
  return 0;
}

void wire_hex(HexSct &hex, VerSct corners[8]) {
  for (int c = 0; c < 8; c++) {
    hex.ver[c] = &corners[c];
    corners[c].idx = c;
  }
  // The tangents come from a unit box: they are the box's axes whatever its size.
  double unit[8][3];
  for (int c = 0; c < 8; c++)
    for (int a = 0; a < 3; a++) unit[c][a] = CrnMax[c][a];
  for (int e = 0; e < 12; e++) {
    EdgSct &ed = hex.edg[e];
    ed.ver[0] = &corners[tvpe[e][0]];
    ed.ver[1] = &corners[tvpe[e][1]];
    sub3(unit[tvpe[e][1]], unit[tvpe[e][0]], ed.tng);
    ed.siz = 0;
    ed.idx = e;
  }
  for (int f = 0; f < 6; f++) {
    QadSct &q = hex.qad[f];
    for (int i = 0; i < 4; i++) q.ver[i] = &corners[tvpf[f][i]];
    for (int i = 0; i < 4; i++) {
      EdgSct &ed = q.edg[i];
      ed.ver[0] = q.ver[i];
      ed.ver[1] = q.ver[(i + 1) % 4];
      sub3(unit[tvpf[f][(i + 1) % 4]], unit[tvpf[f][i]], ed.tng);
      ed.siz = 0;
      ed.idx = i;
    }
    for (int a = 0; a < 3; a++) q.nrm[a] = FacNrm[f][a];
    q.idx = f;
  }
  hex.idx = 0;
}

void set_hex_box(VerSct corners[8], const double MinCrd[3], const double MaxCrd[3]) {
  for (int c = 0; c < 8; c++)
    for (int a = 0; a < 3; a++) corners[c].crd[a] = CrnMax[c][a] ? MaxCrd[a] : MinCrd[a];
}

}  // namespace dravik::detail

using namespace dravik::detail;

extern "C" {

void PrjVerLin(const double VerCrd[3], const double LinCrd[3], const double LinTng[3],
               double ImgCrd[3]) {
  double img[3];
  prj_ver_lin(VerCrd, LinCrd, LinTng, img);
  for (int i = 0; i < 3; i++) ImgCrd[i] = img[i];
}

double PrjVerPla(const double VerCrd[3], const double PlaCrd[3], const double PlaNrm[3],
                 double ImgCrd[3]) {
  double u[3];
  sub3(PlaCrd, VerCrd, u);
  const double d = dot3(u, PlaNrm);
  double img[3];
  for (int i = 0; i < 3; i++) img[i] = VerCrd[i] + d * PlaNrm[i];
  for (int i = 0; i < 3; i++) ImgCrd[i] = img[i];
  return d;
}

double DisVerPla(const double VerCrd[3], const double PlaCrd[3], const double PlaNrm[3]) {
  return dis_ver_pla(VerCrd, PlaCrd, PlaNrm);
}

int VerInsOct(const double VerCrd[3], const double MinCrd[3], const double MaxCrd[3]) {
  return ver_ins_box(VerCrd, MinCrd, MaxCrd);
}

int VerInsHex(const VerSct *ver, const HexSct *hex) {
  return ver_ins_box(ver->crd, hex->ver[3]->crd, hex->ver[5]->crd);
}

void SetEdgTng(EdgSct *edg) { set_edg_tng(*edg); }

void SetTriNrm(TriSct *tri) {
  double a[3], b[3];
  sub3(tri->ver[2]->crd, tri->ver[0]->crd, a);
  sub3(tri->ver[1]->crd, tri->ver[0]->crd, b);
  cross3(a, b, tri->nrm);
  const double l2 = dot3(tri->nrm, tri->nrm);
  if (l2 >= DBL_MIN) {
    const double l = std::sqrt(l2);
    for (double &n : tri->nrm) n /= l;
  }
}

double GetTriSrf(const TriSct *tri) {
  double a[3], b[3], n[3];
  sub3(tri->ver[2]->crd, tri->ver[0]->crd, a);
  sub3(tri->ver[1]->crd, tri->ver[0]->crd, b);
  cross3(a, b, n);
  return 0.5 * norm3(n);
}

int BoxIntBox(const double QryMin[3], const double QryMax[3], const double OctMin[3],
              const double OctMax[3], double eps) {
  for (int a = 0; a < 3; a++) {
    const double lo = OctMin[a] - eps, hi = OctMax[a] + eps;
    const bool overlap = (lo < QryMin[a] && QryMin[a] < hi) || (lo < QryMax[a] && QryMax[a] < hi) ||
                         (QryMin[a] < OctMin[a] && OctMax[a] < QryMax[a]);
    if (!overlap) return 0;
  }
  return 1;
}

int VerInsEdg(const EdgSct *edg, const VerSct *ver, double eps) {
  return ver_ins_edg(*edg, ver->crd, eps);
}

int VerInsTri(const TriSct *tri, const VerSct *ver, double eps) {
  return ver_ins_tri(*tri, ver->crd, eps);
}

int EdgIntEdg(const EdgSct *edg1, const EdgSct *edg2, VerSct *IntVer, double eps) {
  return edg_int_edg(*edg1, *edg2, *IntVer, eps);
}

int EdgIntQad(const HexSct *hex, int QadIdx, const EdgSct *edg, VerSct *IntVer, double eps) {
  if (QadIdx < 0 || QadIdx > 5) return 0;
  RejCounts cnt;
  const int r = edg_int_qad(*hex, QadIdx, *edg, *IntVer, eps, cnt);
  cnt.flush();
  return r;
}

int EdgIntHex(const EdgSct *edg, const HexSct *hex, double eps) {
  RejCounts cnt;
  const int r = edg_int_hex(*edg, *hex, eps, cnt);
  cnt.flush();
  return r;
}

int EdgIntTri(const TriSct *tri, const EdgSct *edg, VerSct *IntVer, double eps) {
  return edg_int_tri(*tri, *edg, *IntVer, eps);
}

int TriIntHex(const TriSct *tri, const HexSct *hex, double eps) {
  RejCounts cnt;
  const int r = tri_int_hex(*tri, *hex, eps, cnt);
  cnt.flush();
  return r;
}

double DisVerOct(const double VerCrd[3], const double MinCrd[3], const double MaxCrd[3]) {
  return dis_ver_box(VerCrd, MinCrd, MaxCrd);
}

double DisVerEdg(const double VerCrd[3], const EdgSct *edg) { return dis_ver_edg(VerCrd, *edg); }

double DisVerTri(const MshSct *msh, const double VerCrd[3], int TriIdx) {
  int v[3];
  std::memcpy(v, msh->TriIdx + (TriIdx - 1) * msh->TriSiz, sizeof v);
  double crd[3][3];
  const double *p[3] = {crd[0], crd[1], crd[2]};
  for (int i = 0; i < 3; i++)
    std::memcpy(crd[i], msh->VerCrd + (v[i] - 1) * msh->VerSiz, sizeof crd[i]);
  double a[3], b[3], n[3];
  sub3(p[2], p[0], a);
  sub3(p[1], p[0], b);
  cross3(a, b, n);
  const double area = norm3(n);
  if (area != 0)
    for (double &c : n) c /= area;
  sub3(p[0], VerCrd, a);
  const double d = dot3(n, a);
  double img[3];
  for (int i = 0; i < 3; i++) img[i] = VerCrd[i] + d * n[i];
  // Which side of each edge the image falls on, and the areas it spans with them.
  double s = 0;
  int code = 0;
  for (int e = 0; e < 3; e++) {
    const double *from = p[(e + 1) % 3], *to = p[(e + 2) % 3];
    double u[3], w[3], c[3];
    sub3(img, from, u);
    sub3(to, from, w);
    cross3(u, w, c);
    if (dot3(n, c) < 0) code |= 1 << e;
    s += norm3(c);
  }
  if (s - area < (area + s) * 1e-5) return d * d;
  // The nearest point lies on a side whose outside the image is on. With two such sides it
  // is not always their common vertex: past an obtuse vertex it can lie inside a side.
  const int sides = code == 0 ? 1 : code;
  double best = HUGE_VAL;
  for (int e = 0; e < 3; e++) {
    if (!((sides >> e) & 1)) continue;
    VerSct v0{}, v1{};
    for (int i = 0; i < 3; i++) {
      v0.crd[i] = p[(e + 1) % 3][i];
      v1.crd[i] = p[(e + 2) % 3][i];
    }
    EdgSct side{};
    side.ver[0] = &v0;
    side.ver[1] = &v1;
    set_edg_tng(side);
    const double d2 = dis_ver_edg(VerCrd, side);
    if (d2 < best) best = d2;
  }
  return best;
}

}  // extern "C"
