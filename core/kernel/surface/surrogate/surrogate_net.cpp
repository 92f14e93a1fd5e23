#include "core/kernel/surface/surrogate/surrogate_net.h"

#include <cmath>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/normals/line_tangents.h"
#include "core/kernel/services/normals/side_normals.h"
#include "core/kernel/services/ridge/line_extraction.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"
#include "core/kernel/surface/surrogate/bezier_surrogate.h"
#include "utils/tuple_hash.h"

namespace dravik::detail {

namespace {

struct LinePoints : WorkUse<int> {
  static constexpr char name[] = "SURROGATE LINE POINTS";
};
struct LineGerms : WorkUse<int> {
  static constexpr char name[] = "SURROGATE LINE GERMS";
};
struct LineTangents : WorkUse<double> {
  static constexpr char name[] = "SURROGATE LINE TANGENTS";
};
struct EdgeShell : WorkUse<int> {
  static constexpr char name[] = "SURROGATE EDGE SHELL";
};
struct SideFaces : WorkUse<int> {
  static constexpr char name[] = "SURROGATE SIDE FACES";
};

// Room of the lists handed to the shell and side-normal services.
constexpr int kShellFaces = 128;
constexpr int kSideFaces = 2056;
// Slot k of bfaho for the local edge i (edge i opposite vertex i): the edge that starts at
// local vertex k.
constexpr int kLmap[3] = {2, 3, 1};

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

class NetBuilder {
 public:
  NetBuilder(const SurrogateArrays& a, NetShape shape, int64_t& hash)
      : a_(a),
        shape_(shape),
        table_(hash),
        x_(table<3>(a.coord)),
        bf_(dravik::table(a.bface, a.nnode)),
        bl_(dravik::table(a.bline, 4)),
        bh_(dravik::table(a.bliho, a.nnoeh)),
        fh_(dravik::table(a.bfaho, a.nnodh)),
        npoin0_(*a.npoin) {}

  bool run();

 private:
  bool fail() {
    *a_.ierro = 1;
    *a_.npoin = npoin0_;
    return false;
  }
  bool valid_lines();
  bool room(int nedge);
  bool line_points();
  bool walk(int e, int* list, int* germ, double* tang);
  void tangents(const int* list, int n, double* tang);
  void inner_tangent(const int* list, int k, double* t) const;
  void cad_tangents(int e, const int* list, int n, double* tang);
  void cad_edge_normals(int p1, int p2, int f, double* n1, double* n2, int* side);
  void cad_normal(int ip, int f, double* nrm, int* side);
  void settle_end_point(int ip, int ib, int f, int s, int* side);
  // The line edge joining p and q, 0 when they are not joined by one.
  int line_edge(int p, int q) const {
    int key[2] = {p < q ? p : q, p < q ? q : p}, got[3] = {0, 0, 0};
    int fnd = 0, typ = 0, n = 3, nkey = 2, err = 0;
    if (table_ != 0) utif_hybridhashtabfind(&table_, &typ, &n, &nkey, key, &fnd, got, &err);
    return fnd ? got[2] : 0;
  }
  int boundary_row(int ip) const {
    const int ib = a_.lpoib[ip - 1];
    return ib >= 1 && ib <= a_.nboun ? ib : 0;
  }
  int segment_edge(int p, int q, const int* germ);
  void cubic_segment(int e, int i, const int* list, const double* tang);
  void line_table();
  void surface_points(int nedge);
  void edge_normal(int ip, int f, double* nrm, int* side);
  void share(int p1, int p2, int f, int c1, int c2, int* shell);
  bool faces_complete();
  void interior_points();
  void check_created(int first);
  int append(const double* c) {
    const int ip = ++*a_.npoin;
    for (int i = 1; i <= 3; ++i) x_(i, ip) = c[i - 1];
    a_.lpoib[ip - 1] = 0;
    a_.pmark[ip - 1] = 0;
    return ip;
  }
  void append_line(int e, const double* c1, const double* c2) {
    bh_(1, e) = append(c1);
    bh_(2, e) = append(c2);
  }
  bool live(int f) const { return kernel::is_live_face(bf_, f); }

  const SurrogateArrays& a_;
  NetShape shape_;
  int64_t& table_;
  Table<double, 3> x_;
  DynTable<const int> bf_, bl_;
  DynTable<int> bh_, fh_;
  int npoin0_;
  int line_mark_ = 0, walk_mark_ = 0;
  // CAD net: the first and last point of the walked line of each line edge, with their curve
  // parameters on the line's CAD edge.
  std::vector<int> line_ends_;
  std::vector<double> line_params_;
  double walk_u_[2] = {0, 0};
};

bool NetBuilder::run() {
  *a_.ierro = 0;
  if (a_.nnodh < 7 || a_.nnoeh < 2) {
    (say("  ## ERROR: ") << a_.who << ": NNODH " << a_.nnodh << " NNOEH " << a_.nnoeh).write();
    return fail();
  }
  if (!valid_lines()) return fail();
  line_mark_ = ++*a_.mark;
  walk_mark_ = ++*a_.mark;
  // The surface edges are listed first, so that the whole need is known before anything is
  // appended.
  int nedge = 0;
  if (a_.nface >= 1) {
    const int nelem = 0;
    int err = 0;
    getedge3_elf(&a_.ndimn, &a_.nnode, &npoin0_, &a_.nface, &nelem, &a_.medge, &nedge, a_.bface,
                 nullptr, a_.inpoed, a_.ledge, a_.lhelp, &err);
    if (err != 0) return fail();
  }
  if (!room(nedge)) return fail();
  if (a_.cad != nullptr && a_.nface >= 1)
    (say(" number of edges ") << nedge << " npcad " << a_.nface + 2 * nedge).write();
  if (!line_points()) return fail();
  line_table();
  if (a_.nface < 1) return true;
  const int nfill = a_.nnodh * a_.nface, zero = 0;
  ifilvc(&nfill, a_.bfaho, &zero);
  const auto rf = table<3>(a_.rface);
  kernel::for_each_live_face(bf_, a_.nface,
                             [&](int f) { gnorfa(&npoin0_, a_.coord, bf_.col(f), rf.col(f)); });
  const int first = *a_.npoin + 1;
  surface_points(nedge);
  // A face left with an empty slot (a service ran out of room) would read point 0.
  if (!faces_complete()) return fail();
  interior_points();
  check_created(first);
  return true;
}

// Line points outside the points present would be written past the caller's arrays.
bool NetBuilder::valid_lines() {
  for (int e = 1; e <= a_.nline; ++e)
    for (int j = 1; j <= 2; ++j)
      if (bl_(j, e) < 1 || bl_(j, e) > npoin0_) {
        (say("  ## ERROR: ") << a_.who << ": INVALID LINE EDGE " << e << bl_(1, e) << bl_(2, e))
            .write();
        return false;
      }
  return true;
}

bool NetBuilder::room(int nedge) {
  long long need = npoin0_ + 2LL * a_.nline;
  if (a_.nface >= 1) need += 2LL * nedge + a_.nface;
  if (need <= a_.mpoin) return true;
  (say("  ## ERROR: ") << a_.who << ": NOT ENOUGH POINTS MPOIN " << a_.mpoin).write();
  (say("  NEEDED ") << static_cast<long long>(need)).write();
  return false;
}

// Open lines first, from their ends; what is left are closed lines.
bool NetBuilder::line_points() {
  if (a_.cad != nullptr) {
    line_ends_.assign(2 * static_cast<size_t>(a_.nline), 0);
    line_params_.assign(2 * static_cast<size_t>(a_.nline), 0.0);
  }
  for (int e = 1; e <= a_.nline; ++e) bh_(1, e) = bh_(2, e) = 0;
  const int mlinp = a_.mboun + 1;
  WorkLease<LinePoints> list(mlinp);
  WorkLease<LineGerms> germ(npoin0_);
  WorkLease<LineTangents> tang(shape_ == NetShape::cubic ? 3 * mlinp : 1);
  for (int pass = 1; pass <= 2; ++pass)
    for (int e = 1; e <= a_.nline; ++e) {
      if (a_.emark[e - 1] >= walk_mark_) continue;
      if (pass == 1 && bl_(3, e) > 0 && bl_(4, e) > 0) continue;
      if (!walk(e, list.data(), germ.data(), tang.data())) return false;
    }
  return true;
}

bool NetBuilder::walk(int e, int* list, int* germ, double* tang) {
  const int mlinp = a_.mboun + 1;
  int n = 0, iclos = 0;
  kr_getline2(&npoin0_, &a_.nline, a_.bline, &walk_mark_, a_.emark, &e, &mlinp, &n, list, germ,
              &iclos);
  if (n > mlinp) return false;  // the walk has said so
  if (n <= 2) {
    if (bh_(1, e) == 0) {
      double c1[3], c2[3];
      chord_thirds(x_.col(bl_(1, e)), x_.col(bl_(2, e)), c1, c2);
      append_line(e, c1, c2);
    }
    return true;
  }
  if (shape_ == NetShape::cubic && a_.cad != nullptr) {
    cad_tangents(e, list, n, tang);
  } else if (shape_ == NetShape::cubic) {
    tangents(list, n, tang);
  }
  for (int i = 1; i < n; ++i) {
    const int ed = segment_edge(list[i - 1], list[i], germ);
    if (a_.cad != nullptr) {
      line_ends_[2 * (ed - 1)] = list[0];
      line_ends_[2 * (ed - 1) + 1] = list[n - 1];
      line_params_[2 * (ed - 1)] = walk_u_[0];
      line_params_[2 * (ed - 1) + 1] = walk_u_[1];
    }
    // A broken link table can lead a walk over an edge twice: its points are made once.
    if (bh_(1, ed) != 0) continue;
    if (shape_ == NetShape::cubic) {
      cubic_segment(ed, i, list, tang);
    } else {
      double c1[3], c2[3];
      chord_thirds(x_.col(bl_(1, ed)), x_.col(bl_(2, ed)), c1, c2);
      append_line(ed, c1, c2);
    }
  }
  return true;
}

// The two end tangents from the quadratics through the three end points, the inner ones from
// the mean of the unit chords on either side.
void NetBuilder::tangents(const int* list, int n, double* tang) {
  auto t = table<3>(tang);
  int err = 0;
  linqm2(&a_.ndimn, &npoin0_, a_.coord, &list[0], &list[1], &list[2], t.col(1), t.col(2), t.col(3),
         &err);
  linqm2(&a_.ndimn, &npoin0_, a_.coord, &list[n - 1], &list[n - 2], &list[n - 3], t.col(n),
         t.col(n - 1), t.col(n - 2), &err);
  for (int k = 2; k <= n - 1; ++k) inner_tangent(list, k, t.col(k));
}

// The normalised mean of the unit chords on either side of point k of the list.
void NetBuilder::inner_tangent(const int* list, int k, double* t) const {
  double d1[3], d2[3];
  for (int i = 1; i <= 3; ++i) {
    d1[i - 1] = x_(i, list[k - 1]) - x_(i, list[k - 2]);
    d2[i - 1] = x_(i, list[k]) - x_(i, list[k - 1]);
  }
  const double l1 = std::sqrt(dot(d1, d1)), l2 = std::sqrt(dot(d2, d2));
  if (l1 > 0 && l2 > 0)
    for (int i = 0; i < 3; ++i) {
      d1[i] /= l1;
      d2[i] /= l2;
    }
  double s[3] = {d1[0] + d2[0], d1[1] + d2[1], d1[2] + d2[2]};
  const double ls = std::sqrt(dot(s, s));
  for (int i = 0; i < 3; ++i) {
    t[i] = s[i] / ls;
    if (std::isnan(t[i])) say("  ## INTERNAL ERROR : INVALID TANGENT ").write();
  }
}

// The tangents of a line from the CAD edge of the line edge e its walk started from; where the
// CAD gives none, the discrete estimate of the same point.
void NetBuilder::cad_tangents(int e, const int* list, int n, double* tang) {
  const CadShape& cad = *a_.cad;
  auto t = table<3>(tang);
  auto bc = dravik::table(cad.bconi, a_.nconi);
  auto br = dravik::table(cad.bconr, a_.nconr);
  for (int k = 1; k <= 3 * n; ++k) tang[k - 1] = 0;
  const int c = cad.ledg1[e - 1];
  const int first = boundary_row(list[0]), last = boundary_row(list[n - 1]);
  auto stored = [&](int k) {
    const int ib = boundary_row(list[k - 1]);
    return ib != 0 ? br(1, ib) : 0.0;
  };
  const double hint[2] = {n >= 4 ? stored(2) : stored(1), n >= 4 ? stored(3) : stored(n)};
  double* u = walk_u_;
  u[0] = u[1] = 0;
  int err = 0;
  cad.end_parameters(cad.izor, &c, x_.col(list[0]), &u[0], x_.col(list[n - 1]), &u[1], hint, &err);
  for (const int j : {0, 1}) {
    const int ib = j == 0 ? first : last;
    if (ib == 0) continue;
    br(1, ib) = u[j];
    bc(5, ib) = c;
  }
  for (int k = 1; k <= n; ++k) {
    const double uk = stored(k);
    cad.edge_tangent(cad.izor, &c, &uk, t.col(k), &err);
  }
  auto flat = [&](int k) { return dot(t.col(k), t.col(k)) <= 1e-12; };
  double spare[2][3];
  if (flat(1))
    linqm2(&a_.ndimn, &npoin0_, a_.coord, &list[0], &list[1], &list[2], t.col(1), spare[0],
           spare[1], &err);
  if (flat(n))
    linqm2(&a_.ndimn, &npoin0_, a_.coord, &list[n - 3], &list[n - 2], &list[n - 1], spare[0],
           spare[1], t.col(n), &err);
  for (int k = 2; k <= n - 1; ++k)
    if (flat(k)) inner_tangent(list, k, t.col(k));
}

// The line edge joining points p and q, from the germ edge of q, then of p.
int NetBuilder::segment_edge(int p, int q, const int* germ) {
  int err = 0;
  int ed = germ[q - 1];
  kr_edgeinline(&q, &p, &a_.nline, a_.bline, &ed, &err);
  if (err == 0) return ed;
  ed = germ[p - 1];
  kr_edgeinline(&q, &p, &a_.nline, a_.bline, &ed, &err);
  if (err == 0) return ed;
  (say(" cannot find an edge sharing ipoi1,ipoi2 ") << q << p).write();
  for (int ip : {p, q}) {
    const int g = germ[ip - 1];
    const bool known = g >= 1 && g <= a_.nline;
    (say(" starting edge ") << g << " bline " << (known ? bl_(1, g) : 0) << (known ? bl_(2, g) : 0))
        .write();
  }
  raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

// One third of the chord, projected on the end tangent, from each end.
void NetBuilder::cubic_segment(int e, int i, const int* list, const double* tang) {
  const auto t = table<3>(tang);
  const int A = bl_(1, e), B = bl_(2, e);
  const int ia = A == list[i - 1] ? i : i + 1, ib = ia == i ? i + 1 : i;
  double d[3];
  for (int k = 1; k <= 3; ++k) d[k - 1] = x_(k, B) - x_(k, A);
  const double sa = dot(t.col(ia), d) / 3, sb = dot(t.col(ib), d) / 3;
  double c1[3], c2[3];
  bool bad = false;
  for (int k = 1; k <= 3; ++k) {
    c1[k - 1] = x_(k, A) + sa * t(k, ia);
    c2[k - 1] = x_(k, B) - sb * t(k, ib);
  }
  for (double c : {c1[0], c1[1], c1[2], c2[0], c2[1], c2[2]})
    if (std::isnan(c)) {
      say("  ## INTERNAL ERROR : INVALID EDGE MID POINT ").write();
      bad = true;
    }
  // No tangent there: the edge stays straight rather than carry a NaN into the coordinates.
  if (bad) chord_thirds(x_.col(A), x_.col(B), c1, c2);
  append_line(e, c1, c2);
}

void NetBuilder::line_table() {
  if (a_.nline < 1) return;
  int size = a_.nline, nobj = 4 * a_.nline, err = 0;
  utif_newhybridhashtable(&table_, &size, &nobj, &err);
  if (err != 0) raise_exit(DRAVIK_EXIT_MEMORY);
  for (int e = 1; e <= a_.nline; ++e) {
    const int A = bl_(1, e), B = bl_(2, e);
    int tuple[3] = {A < B ? A : B, A < B ? B : A, e}, typ = 0, n = 3, nkey = 2;
    utif_addhybridhashtab(&table_, &typ, &n, &nkey, tuple, &err);
    if (err != 0) raise_exit(DRAVIK_EXIT_MEMORY);
    a_.pmark[A - 1] = a_.pmark[B - 1] = line_mark_;
  }
}

void NetBuilder::surface_points(int nedge) {
  const auto ed = table<2>(static_cast<const int*>(a_.inpoed));
  WorkLease<EdgeShell> shell(kShellFaces);
  WorkLease<SideFaces> side(2 * kSideFaces);
  for (int ie = 1; ie <= nedge; ++ie) {
    const int p1 = ed(1, ie), p2 = ed(2, ie), f = -a_.ledge[ie - 1];
    const int e = line_edge(p1, p2);
    int c1, c2;
    if (e != 0) {
      c1 = bl_(1, e) == p1 ? bh_(1, e) : bh_(2, e);
      c2 = bl_(1, e) == p1 ? bh_(2, e) : bh_(1, e);
      if (c1 == 0 || c2 == 0) {
        (say(" an edge with invalid high-order points ...") << c1 << c2).write();
        (say(" edge id ") << e << "  bline " << bl_(1, e) << bl_(2, e)).write();
        raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
    } else {
      double c[2][3];
      if (shape_ == NetShape::cubic) {
        // The chord's third points projected on the tangent planes of their ends.
        double n1[3], n2[3];
        if (a_.cad != nullptr) {
          cad_edge_normals(p1, p2, f, n1, n2, side.data());
        } else {
          edge_normal(p1, f, n1, side.data());
          edge_normal(p2, f, n2, side.data());
        }
        double d[3];
        for (int k = 1; k <= 3; ++k) d[k - 1] = x_(k, p2) - x_(k, p1);
        const double s1 = dot(d, n1), s2 = -dot(d, n2);
        for (int k = 1; k <= 3; ++k) {
          c[0][k - 1] = (2 * x_(k, p1) + x_(k, p2) - s1 * n1[k - 1]) / 3;
          c[1][k - 1] = (2 * x_(k, p2) + x_(k, p1) - s2 * n2[k - 1]) / 3;
        }
      } else {
        chord_thirds(x_.col(p1), x_.col(p2), c[0], c[1]);
      }
      c1 = append(c[0]);
      c2 = append(c[1]);
    }
    share(p1, p2, f, c1, c2, shell.data());
  }
}

// The stored normal of a surface point; at points of lines (or without a record) the normal of
// the side of face f within its surface, since the stored one averages over both sides.
void NetBuilder::edge_normal(int ip, int f, double* nrm, int* side) {
  const int ib = a_.lpoib[ip - 1];
  const bool record = ib >= 1 && ib <= a_.nboun;
  if (record && a_.bconi[a_.nconi * (ib - 1) + 3] > 1 && a_.pmark[ip - 1] != line_mark_) {
    for (int k = 0; k < 3; ++k) nrm[k] = a_.bconr[a_.nconr * (ib - 1) + 2 + k];
    return;
  }
  nrm[0] = nrm[1] = nrm[2] =
      0;  // stays zero when no face is found: the point then stays on the chord
  const int isurf = a_.lfasu[f - 1], mfsup = kSideFaces, nnmet = 6;
  int nfsup = 0, err = 0;
  srfpoinormalhsh(&table_, &a_.ndimn, &a_.nnode, &a_.nconi, &a_.nconr, &nnmet, &npoin0_, &a_.nface,
                  &a_.nboun, a_.coord, a_.bface, a_.lfasu, a_.fsufa, a_.bconi, a_.bconr, a_.lpoib,
                  a_.pmark, a_.fmark, a_.mark, &ip, &f, &isurf, &mfsup, &nfsup, side,
                  side + kSideFaces, nrm, &err);
}

// The CAD face normals at both ends of an edge of face f; the stored normals of both when
// either is missing.
void NetBuilder::cad_edge_normals(int p1, int p2, int f, double* n1, double* n2, int* side) {
  cad_normal(p1, f, n1, side);
  cad_normal(p2, f, n2, side);
  if (dot(n1, n1) > 1e-12 && dot(n2, n2) > 1e-12) return;
  for (int j : {0, 1}) {
    const int ib = boundary_row(j == 0 ? p1 : p2);
    double* n = j == 0 ? n1 : n2;
    for (int k = 0; k < 3; ++k) n[k] = ib != 0 ? a_.bconr[a_.nconr * (ib - 1) + 2 + k] : 0.0;
  }
}

// The normal of the CAD face of face f at point ip, on the side of the mesh face's normal.
void NetBuilder::cad_normal(int ip, int f, double* nrm, int* side) {
  const CadShape& cad = *a_.cad;
  nrm[0] = nrm[1] = nrm[2] = 0;
  const int ib = boundary_row(ip), s = a_.lfasu[f - 1];
  if (ib == 0) return;
  auto br = dravik::table(cad.bconr, a_.nconr);
  const int kind = cad.bconi[a_.nconi * (ib - 1) + 3];
  if (kind == 0) settle_end_point(ip, ib, f, s, side);
  double uv[2] = {br(1, ib), br(2, ib)};
  int err = 0;
  if (kind == 0 || kind == 1) {
    const int c = cad.bconi[a_.nconi * (ib - 1) + 4];
    const double u = br(1, ib);
    uv[0] = uv[1] = 0;
    for (const int sense : {1, -1}) {
      cad.edge_uv(cad.izor, &c, &s, &sense, &u, uv, &err);
      if (err == 0) break;
    }
  }
  cad.face_normal(cad.izor, &s, uv, nrm, &err);
  const double* rf = a_.rface + 3 * (f - 1);
  if (dot(nrm, rf) <= 0)
    for (int k = 0; k < 3; ++k) nrm[k] = -nrm[k];
}

// An end point takes the CAD edge and parameter of the first line edge it ends among the
// faces of surface s around it; without one it keeps what it had. The parameter is the one the
// walk of that edge's line found at this end: the direction of another line's walk says
// nothing of which end of this CAD edge the point is.
void NetBuilder::settle_end_point(int ip, int ib, int f, int s, int* side) {
  const CadShape& cad = *a_.cad;
  static constexpr int kEdge[3][2] = {{2, 3}, {3, 1}, {1, 2}};  // the vertex pairs of the edges
  const int mfsup = kSideFaces;
  int nfsup = 0, err = 0;
  ballfr(&a_.nnode, &npoin0_, &a_.nface, a_.bface, a_.fsufa, a_.fmark, a_.mark, &ip, &f, &mfsup,
         &nfsup, side, side + kSideFaces, &err);
  if (err != 0) return;
  const int stamp = ++*a_.mark;
  for (int j = 0; j < nfsup; ++j) {
    const int g = side[j];
    if (a_.lfasu[g - 1] != s || a_.fmark[g - 1] == stamp) continue;
    a_.fmark[g - 1] = stamp;
    for (const auto& pair : kEdge) {
      const int a = bf_(pair[0], g), b = bf_(pair[1], g);
      if (a != ip && b != ip) continue;
      const int line = line_edge(a, b);
      if (line == 0) continue;
      const int* ends = &line_ends_[2 * (line - 1)];
      if (ends[0] != ip && ends[1] != ip) return;  // a line of one edge: no parameter known
      cad.bconi[a_.nconi * (ib - 1) + 4] = cad.ledg1[line - 1];
      cad.bconr[a_.nconr * (ib - 1)] = line_params_[2 * (line - 1) + (ends[0] == ip ? 0 : 1)];
      return;
    }
  }
}

// Every face around the edge (p1, p2) takes its two control points, c1 next to p1.
void NetBuilder::share(int p1, int p2, int f, int c1, int c2, int* shell) {
  const int nelem = 0, mesue = 0, ielge = 0, mfsue = kShellFaces, idiag = 0;
  int nesue = 0, nfsue = 0, err = 0, iopen = 0;
  shell3mc(&a_.nnode, &a_.nface, &nelem, a_.bface, a_.fsufa, nullptr, nullptr, a_.fmark, nullptr,
           a_.mark, &p1, &p2, &f, &ielge, &mesue, &nesue, nullptr, nullptr, &mfsue, &nfsue, shell,
           &err, &idiag, &iopen);
  for (int l = 0; l < nfsue; ++l) {
    const int g = shell[l];
    if (!live(g)) continue;
    const int i = tri_edge(bf_.col(g), p1, p2);
    if (i < 1) {
      say(" ** internal : invalid edge number found for p3 triangles ").write();
      continue;
    }
    const int k = kLmap[i - 1];
    const bool forward = bf_(k, g) == p1;
    fh_(2 * k - 1, g) = forward ? c1 : c2;
    fh_(2 * k, g) = forward ? c2 : c1;
  }
}

bool NetBuilder::faces_complete() {
  bool complete = true;
  kernel::for_each_live_face(bf_, a_.nface, [&](int f) {
    for (int k = 1; k <= 6; ++k)
      if (fh_(k, f) == 0) {
        (say("  ** internal : ho-face not set ") << f << k).write();
        complete = false;
      }
  });
  return complete;
}

// With straight edges this is the centroid. The interior point of face f is point f after the
// edge control points, also for a removed face, whose point is left at the origin.
void NetBuilder::interior_points() {
  for (int f = 1; f <= a_.nface; ++f) {
    double c[3] = {0, 0, 0};
    if (live(f)) {
      for (int i = 1; i <= 3; ++i) {
        double s6 = 0, s3 = 0;
        for (int k = 1; k <= 6; ++k) s6 += x_(i, fh_(k, f));
        for (int k = 1; k <= 3; ++k) s3 += x_(i, bf_(k, f));
        c[i - 1] = s6 / 4 - s3 / 6;
      }
    }
    const int ip = append(c);
    if (live(f)) fh_(7, f) = ip;
  }
}

void NetBuilder::check_created(int first) {
  const int s = ++*a_.mark;
  kernel::for_each_live_face(bf_, a_.nface, [&](int f) {
    for (int k = 1; k <= 3; ++k) a_.pmark[bf_(k, f) - 1] = s;
    for (int k = 1; k <= 7; ++k) a_.pmark[fh_(k, f) - 1] = s;
  });
  const int interior = *a_.npoin - a_.nface;
  for (int ip = first; ip <= *a_.npoin; ++ip) {
    if (ip > interior && !live(ip - interior)) continue;
    if (a_.pmark[ip - 1] != s)
      (say(" ** internal : created point ") << ip << " not found in p3 element !!!! ").write();
  }
}

}  // namespace

void chord_thirds(const double* a, const double* b, double* c1, double* c2) {
  for (int k = 0; k < 3; ++k) {
    c1[k] = (2 * a[k] + b[k]) / 3;
    c2[k] = (a[k] + 2 * b[k]) / 3;
  }
}

bool build_surrogate_net(const SurrogateArrays& a, NetShape shape) {
  int64_t table = 0;
  bool ok = false;
  auto release = [&] {
    int err = 0;
    if (table != 0) utif_freehybridhashtable(&table, &err);
  };
  run_entry([&] { ok = NetBuilder(a, shape, table).run(); }, release);
  release();
  return ok;
}

bool build_surrogate(NetShape shape, const int* ndimn, const int* nnode, const int* nnodh,
                     const int* nnoeh, const int* nconi, const int* nconr, const int* mpoin,
                     const int* mboun, int* npoin, const int* nboun, const int* nface,
                     const int* nline, double* coord, int* lpoib, const int* bconi,
                     const double* bconr, const int* bface, const int* fsufa, const int* lfasu,
                     double* rface, int* bfaho, const int* bline, int* bliho, int* mark, int* pmark,
                     int* fmark, int* emark, const int* medge, int* inpoed, int* ledge, int* ledg1,
                     int* ledg2, int* ierro, const CadShape* cad) {
  const bool cubic = shape == NetShape::cubic;
  const SurrogateArrays a{.who = cad != nullptr ? "KR_EGADSCADP3"
                                 : cubic        ? "KR_CADP3"
                                                : "KR_CADP1",
                          .ndimn = *ndimn,
                          .nnode = *nnode,
                          .nnodh = *nnodh,
                          .nnoeh = *nnoeh,
                          .nconi = *nconi,
                          .nconr = *nconr,
                          .mpoin = *mpoin,
                          .mboun = *mboun,
                          .nboun = *nboun,
                          .nface = *nface,
                          .nline = *nline,
                          .medge = *medge,
                          .npoin = npoin,
                          .coord = coord,
                          .lpoib = lpoib,
                          .bconi = bconi,
                          .bconr = bconr,
                          .bface = bface,
                          .fsufa = fsufa,
                          .lfasu = lfasu,
                          .rface = rface,
                          .bfaho = bfaho,
                          .bline = bline,
                          .bliho = bliho,
                          .mark = mark,
                          .pmark = pmark,
                          .fmark = fmark,
                          .emark = emark,
                          .inpoed = inpoed,
                          .ledge = ledge,
                          .lhelp = cubic ? ledg2 : ledg1,
                          .ierro = ierro,
                          .cad = cubic ? cad : nullptr};
  return build_surrogate_net(a, shape);
}

}  // namespace dravik::detail

extern "C" void kr_edgeinline(const int* ipoi1, const int* ipoi2, const int* nline,
                              const int* bline, int* iedge, int* ierro) {
  const auto bl = dravik::table<4>(bline);
  const int e0 = *iedge;
  *ierro = 1;
  if (e0 < 1 || e0 > *nline) return;
  const int p = *ipoi1, q = *ipoi2;
  for (int e : {e0, bl(3, e0), bl(4, e0)}) {
    if (e < 1 || e > *nline) continue;
    if ((bl(1, e) == p && bl(2, e) == q) || (bl(1, e) == q && bl(2, e) == p)) {
      *iedge = e;
      *ierro = 0;
      return;
    }
  }
}
