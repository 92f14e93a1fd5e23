// Edge split: one new vertex on an edge, every tetrahedron of its shell cut in two, and on a
// boundary edge the two boundary triangles as well. All tests run before the first write, so a
// refusal leaves the mesh as it was; a database found broken during the cut ends the run.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/foundation/debug_trace.h"
#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/local/checkers.h"
#include "core/kernel/services/local/predicates.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/normals/line_tangents.h"
#include "core/kernel/services/quality/element_geometry.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "core/kernel/services/search/line_tests.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"
#include "core/kernel/volume/edge_operators/edge_operators.h"
#include "core/kernel/volume/edge_operators/edge_operators_forms.h"

namespace {

using dravik::detail::certainly_positive;
using dravik::detail::print_line;
using dravik::detail::say;

constexpr int kShell = 4096;
constexpr int kFaceList = 8192;
constexpr int kEdgeList = 1024;

// The two faces of a tetrahedron that hold local edge e, in the order the cut visits them.
constexpr int kEdgeFaces[6][2] = {{3, 4}, {2, 4}, {2, 3}, {4, 1}, {1, 3}, {2, 1}};

enum class Member { emet, deg, emetbl, emetbl2, vemet, vemet2 };

// The layer member walks shells of at most this many tetrahedra.
constexpr int kLayerShell = 100;

bool volume_only(Member m) { return m == Member::vemet || m == Member::vemet2; }

// Refusal codes that differ between members.
struct Codes {
  int half, gqmax, tolqua, elem, bpoint, bedge, face;
};
constexpr Codes codes_of(Member m) {
  switch (m) {
    case Member::emetbl:
    case Member::emetbl2:
      return {5, 7, 6, 8, 9, 10, 11};
    case Member::vemet:
    case Member::vemet2:
      return {4, 5, 6, 1, 0, 0, 0};
    default:
      return {9, 0, 10, 11, 12, 13, 14};
  }
}

// Everything a member hands to the shared operator: the records, then the request every adapter
// hands on under its own name; the rest stay null or zero where a member has no such argument.
struct SplitArgs {
  Member member;
  const char* tag;  // "NEWPTOEMET", "NEWPTOE" or "NEWPTOVEMET2" in the messages
  const char* check_label;
  dravik::detail::VolumeMesh mesh;
  dravik::detail::Boundary bnd;
  const int* bsurf;
  dravik::detail::Metric metric;
  dravik::detail::Measures meas;  // no heights for the layer member
  dravik::detail::Stamps stamps;
  // The frozen colours the volume members read: the exported forms hand them read-only.
  const int* coltet = nullptr;
  int ipoi1, ipoi2, ielem;
  double poi1;
  int icrit;
  double tolqua, gqmax;
  int mesup;
  int *nesup, *elsup, *ilsup;
  int *iopen, *iface, *ierro, *imem;
  // Per member.
  const double* coorp = nullptr;
  double htar2 = 0;  // htar2, or hloc2 for the volume members
  double solqua = 0, sqmax = 0;
  int ideg = 0;
  int* degfr = nullptr;
  int iblmet = 0;
  double *vesup = nullptr, *qesup = nullptr, *hesup = nullptr;
  int* gerbk = nullptr;
  double* metfd = nullptr;
  int* idiag = nullptr;
};

// The shell and the two lists of the cut, in per-thread work storage.
struct SplitLists : dravik::WorkUse<int> {
  static constexpr char name[] = "SPLIT SHELL AND FACE LISTS";
};
struct Scratch {
  int *tshell, *ishell, *hash, *hsfr;
  explicit Scratch(int* p)
      : tshell(p), ishell(p + kShell), hash(p + 2 * kShell), hsfr(p + 2 * kShell + 4 * kFaceList) {}
};
constexpr int kScratch = 2 * kShell + 4 * kFaceList + 3 * kEdgeList;

int kind_of(const SplitArgs& a, int p) {
  const int ib = a.bnd.lpoib[p - 1];
  return ib > 0 ? a.bnd.bconi[a.mesh.nconi * (ib - 1) + 3] : -1000;
}

double tet_score(const SplitArgs& a, const int* tet, double htar, double& vol, double& hgt,
                 int& iroff) {
  const int three = 3, four = 4, six = 6, one = 1;
  double q = 0;
  iroff = 0;
  qualtet(&three, &four, &six, &a.mesh.mpoin, &one, &one, &one, tet, a.mesh.coord, a.metric.met,
          &vol, &q, &hgt, &iroff, &a.icrit, &htar);
  return q;
}

double tri_score(const SplitArgs& a, const int* tri, double* area = nullptr) {
  const int three = 3, four = 4, six = 6, one = 1;
  const int f[4] = {tri[0], tri[1], tri[2], 0};
  double ar = 0, q = 0;
  qualfa(&three, &four, &six, &a.mesh.mpoin, &one, &one, &one, f, a.mesh.coord, a.metric.met, &ar,
         &q, &a.icrit);
  if (area) *area = ar;
  return q;
}

void tet_lines(const SplitArgs& a, int t) {
  auto im = dravik::table<4>(a.mesh.intmat);
  auto ev = dravik::table<4>(a.mesh.esuel);
  print_line("  TETR =[", im(1, t), im(2, t), im(3, t), im(4, t), "], NUM =", t);
  print_line("  NEIG =[", ev(1, t), ev(2, t), ev(3, t), ev(4, t), "]");
}

void face_lines(const SplitArgs& a, int f) {
  auto bf = dravik::table<4>(a.bnd.bface);
  auto fs = dravik::table<4>(a.bnd.fsufa);
  print_line("  FACE =[", bf(1, f), bf(2, f), bf(3, f), "], NUM =", f);
  print_line("  NEIG =[", fs(1, f), fs(2, f), fs(3, f), "]");
}

std::string tagged(const SplitArgs& a, const char* head, const char* text) {
  return std::string(head) + a.tag + ": " + text;
}

[[noreturn]] void broken_tet_link(const SplitArgs& a, int t, int n) {
  say(tagged(a, "  ## ERROR: ", "INVALID TET NEIG. DATA BASE (INTERNAL ERROR)").c_str()).write();
  say("  UN-SYMMETRIC DATA BASE ").write();
  tet_lines(a, t);
  tet_lines(a, n);
  dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

[[noreturn]] void broken_face_link(const SplitArgs& a, int f, int g) {
  say(tagged(a, "  ## ERROR: ", "INVALID BDRY FACE NEIG. DATA BASE (INTERNAL ERROR)").c_str())
      .write();
  say("  UN-SYMMETRIC DATA BASE ").write();
  face_lines(a, f);
  face_lines(a, g);
  dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

// The vertex of face f off the edge, 0 when the face has none.
int third_vertex(const SplitArgs& a, int f) {
  auto bf = dravik::table<4>(a.bnd.bface);
  for (int j = 1; j <= 3; ++j)
    if (bf(j, f) != a.ipoi1 && bf(j, f) != a.ipoi2) return bf(j, f);
  return 0;
}

// What the check hands the cut: the shell (in the scratch lists), the new vertex's slot, the
// height target of the halves and, on the boundary, the two triangles with what the cut
// overwrites in them (surfaces, third vertices) and their mean normal.
struct SplitPlan {
  int nshell = 0, npoi1 = 0;
  bool open = false;
  int ifac1 = 0, ifac2 = 0;
  double htar = 0;
  int lfas1 = 0, lfas2 = 0, third1 = 0, third2 = 0;
  double nrm[3] = {0, 0, 0};
};

// The new point in the free slot, where the member puts it, and its interpolated metric.
void place_point(SplitArgs& a, const SplitPlan& plan) {
  const Member m = a.member;
  const auto co = dravik::table<3>(a.mesh.coord);
  const auto mt = dravik::table<6>(a.metric.met);
  const int ipoi1 = a.ipoi1, ipoi2 = a.ipoi2, npoi1 = plan.npoi1;
  const bool open = plan.open;
  const double w = a.poi1;
  if (m == Member::emetbl || m == Member::emetbl2) {
    for (int c = 1; c <= 3; ++c) co(c, npoi1) = a.coorp[c - 1];
  } else {
    for (int c = 1; c <= 3; ++c) co(c, npoi1) = w * co(c, ipoi1) + (1 - w) * co(c, ipoi2);
  }
  if (m == Member::deg && open && kind_of(a, ipoi1) == 2 && kind_of(a, ipoi2) == 2) {
    // On a curved surface the point follows the cubic through both ends, tangent to the
    // surface at each.
    const double t = 1 - w;
    double d[3], r1[3], r2[3];
    for (int c = 0; c < 3; ++c) d[c] = co(c + 1, ipoi2) - co(c + 1, ipoi1);
    auto br = dravik::table(a.bnd.bconr, a.mesh.nconr);
    gettang(d, br.col(a.bnd.lpoib[ipoi1 - 1]) + 2, r1);
    gettang(d, br.col(a.bnd.lpoib[ipoi2 - 1]) + 2, r2);
    const double h00 = (1 + 2 * t) * (1 - t) * (1 - t), h10 = t * (1 - t) * (1 - t);
    const double h01 = t * t * (3 - 2 * t), h11 = -t * t * (1 - t);
    for (int c = 0; c < 3; ++c)
      co(c + 1, npoi1) =
          h00 * co(c + 1, ipoi1) + h10 * r1[c] + h01 * co(c + 1, ipoi2) + h11 * r2[c];
  }
  const int two = 2, idx[2] = {ipoi1, ipoi2};
  const double wts[2] = {w, 1 - w};
  interpmet(&a.mesh.mpoin, &two, idx, a.metric.met, wts, mt.col(npoi1));
}

// The layer member's metrics at the new point: the equal-weight mean over the element that
// holds it, whatever weight the caller gave the edge's ends.
void mean_metrics(const SplitArgs& a, int npoi1, const int* verts, int n) {
  const double w[4] = {1.0 / n, 1.0 / n, 1.0 / n, 1.0 / n};
  interpmet(&a.mesh.mpoin, &n, verts, a.metfd, w, a.metfd + 6 * (npoi1 - 1));
  interpmet(&a.mesh.mpoin, &n, verts, a.metric.met, w, a.metric.met + 6 * (npoi1 - 1));
}

// The layer member's new boundary point on the nearer of the edge's two triangles (the first
// at equal distance): 0 with its metrics set, or 40 when it projects on neither.
int locate_on_triangles(const SplitArgs& a, const SplitPlan& plan) {
  const auto bf = dravik::table<4>(a.bnd.bface);
  const int three = 3, npoi1 = plan.npoi1;
  int taken = 0;
  double best = 1e38, bw[3] = {0, 0, 0};
  for (int f : {plan.ifac1, plan.ifac2}) {
    int ans = 0;
    double dist = 0, bary[3] = {0, 0, 0}, coon[3];
    isinface(&three, a.mesh.npoin, a.mesh.nface, a.mesh.coord, a.bnd.bface, &npoi1, &f, &ans, &dist,
             bary, coon);
    if (ans == 1 && a.meas.aface[f - 1] > 0 && dist < best) {
      taken = f;
      best = dist;
      for (int j = 0; j < 3; ++j) bw[j] = bary[j] / a.meas.aface[f - 1];
    }
  }
  if (taken == 0) return 40;
  if (std::abs(bw[0] + bw[1] + bw[2] - 1) > 1e-6) {
    say(" ## ERROR: NEWPTOEMETBL2: WRONG BARYCENTRIC ").write();
    print_line(" INSERTING POINT ", npoi1, " ON EDGE ", a.ipoi1, a.ipoi2);
  }
  const int verts[3] = {bf(1, taken), bf(2, taken), bf(3, taken)};
  mean_metrics(a, npoi1, verts, 3);
  return 0;
}

// The two boundary triangles against their halves, and under degree control the third
// vertices' degrees: 0, or the refusal code.
int check_triangles(const SplitArgs& a, const SplitPlan& plan) {
  const Member m = a.member;
  const auto bf = dravik::table<4>(a.bnd.bface);
  const int jrep[2] = {a.ipoi2, a.ipoi1};
  const int ifac1 = plan.ifac1, ifac2 = plan.ifac2, npoi1 = plan.npoi1;
  double q0f = 0, q1f = 0;
  for (int f : {ifac1, ifac2}) {
    q0f = std::max(q0f, tri_score(a, bf.col(f)));
    for (int h = 0; h < 2; ++h) {
      int tri[3];
      for (int j = 1; j <= 3; ++j) tri[j - 1] = bf(j, f) == jrep[1 - h] ? npoi1 : bf(j, f);
      q1f = std::max(q1f, tri_score(a, tri));
    }
  }
  const double rel = m == Member::deg ? a.tolqua : a.solqua;
  if (a.solqua > 0 && q1f >= rel * q0f) return 3;
  if (a.sqmax > 0 && q1f > a.sqmax) return 4;
  if (m == Member::deg && a.ideg == 1) {
    const int va = third_vertex(a, ifac1), vb = third_vertex(a, ifac2);
    if (va == 0 || vb == 0) return 1;
    auto limit = [](int kind) { return kind == 2 ? 8 : kind <= 1 ? 14 : 1 << 30; };
    const int ka = kind_of(a, va), kb = kind_of(a, vb);
    if (a.bnd.lpoib[va - 1] > 0 && a.degfr[va - 1] > limit(ka)) return 5;
    if (a.bnd.lpoib[vb - 1] > 0 && a.degfr[vb - 1] > limit(kb)) return kb == 2 ? 7 : 8;
  }
  return 0;
}

// The two halves of every shell tetrahedron scored against the shell: 0, or the code of an
// invalid half or of a quality bound. The volume members keep the scores in vesup, qesup, hesup.
int check_halves(SplitArgs& a, const Scratch& s, SplitPlan& plan) {
  const Member m = a.member;
  const Codes code = codes_of(m);
  const bool vol = volume_only(m);
  const auto im = dravik::table<4>(a.mesh.intmat);
  const int jrep[2] = {a.ipoi2, a.ipoi1};
  const int nshell = plan.nshell, npoi1 = plan.npoi1;
  double& htar = plan.htar;
  htar = a.htar2;
  double q0 = 1, q1 = 1;
  bool located = false;
  if (vol) {
    htar = -1;
    if (a.htar2 > 0) {
      htar = a.htar2;
      for (int k = 0; k < nshell; ++k) htar = std::min(htar, a.meas.helem[s.tshell[k] - 1]);
    }
    for (int k = 0; k < nshell; ++k) q0 = std::max(q0, a.meas.qelem[s.tshell[k] - 1]);
  }
  for (int k = 0; k < nshell; ++k) {
    const int t = s.tshell[k];
    for (int h = 0; h < 2; ++h) {
      int tet[4];
      for (int i = 1; i <= 4; ++i) tet[i - 1] = im(i, t) == jrep[h] ? npoi1 : im(i, t);
      double v = 0, hg = 0;
      int iroff = 0;
      if (vol) {
        const int three = 3, four = 4;
        double q = 0;
        qualtet0(&three, &four, &a.mesh.mpoin, tet, a.mesh.coord, a.metric.met, &v, &q, &hg, &iroff,
                 &a.icrit, &htar);
        if (v <= 0 || iroff >= 1 || !certainly_positive(a.mesh.coord, tet)) return code.half;
        if (a.gqmax > 0 && q > a.gqmax) return code.gqmax;
        a.vesup[2 * k + h] = v;
        a.qesup[2 * k + h] = q;
        a.hesup[2 * k + h] = hg;
        q1 = std::max(q1, q);
        continue;
      }
      double v0 = 0, h0 = 0;
      int iroff0 = 0;
      q0 = std::max(q0, tet_score(a, im.col(t), htar, v0, h0, iroff0));
      if (iroff0 == 1) {
        say("  ## WARNING: NEWPTOEMET: INITIAL CONFIG COMES WITH ROUND-OFF VOL. ERR ").write();
      }
      const double q = tet_score(a, tet, htar, v, hg, iroff);
      if (v <= 0 || iroff > 0 || !certainly_positive(a.mesh.coord, tet)) return code.half;
      q1 = std::max(q1, q);
    }
    if (m == Member::emetbl2 && !plan.open && !located) {
      const int three = 3;
      int ans = -1, neg[4];
      double bary[4];
      isintet2loc(&three, a.mesh.npoin, a.mesh.nelem, a.mesh.coord, a.mesh.coord + 3 * (npoi1 - 1),
                  a.mesh.intmat, &t, bary, &ans, neg);
      located = ans == 0 && a.meas.velem[t - 1] > 0;
      if (located) mean_metrics(a, npoi1, im.col(t), 4);
    }
  }
  if (m == Member::emetbl2 && !plan.open && !located) return 50;
  if ((m == Member::emetbl || m == Member::emetbl2) && a.gqmax > 0 && q1 > a.gqmax)
    return code.gqmax;
  if (a.tolqua > 0 && q1 >= a.tolqua * q0) return code.tolqua;
  return 0;
}

// Room for the new tetrahedra, boundary point and faces, and an open shell only on a boundary
// edge: 0, or the code with imem 1.
int check_capacities(const SplitArgs& a, const SplitPlan& plan) {
  const Member m = a.member;
  const Codes code = codes_of(m);
  const int ipoi1 = a.ipoi1, ipoi2 = a.ipoi2, nshell = plan.nshell;
  const bool open = plan.open;
  const char* t = m == Member::emet ? "NEWPTOEMET" : "NEWPTOE";
  auto msg = [&](const char* text) { return std::string("  ## ERROR: ") + t + ": " + text; };
  if (*a.mesh.nelem + nshell > a.mesh.melem) {
    print_line(msg("CANNOT CREATE NEW ELEMENT ").c_str(), a.mesh.melem);
    *a.imem = 1;
    return code.elem;
  }
  if (a.bnd.lpoib[ipoi1 - 1] > 0 && a.bnd.lpoib[ipoi2 - 1] > 0 && *a.mesh.nboun >= a.mesh.mboun) {
    print_line(msg("CANNOT INSERT A NEW BOUNDARY POINT").c_str(), a.mesh.mboun);
    *a.imem = 1;
    return code.bpoint;
  }
  if (open && (a.bnd.lpoib[ipoi1 - 1] <= 0 || a.bnd.lpoib[ipoi2 - 1] <= 0)) {
    print_line(msg("SHELL OF EDGE ").c_str(), ipoi1, ipoi2, " IS OPENNED ");
    print_line("  IPOI1 ", ipoi1, " OR IPOI2 ", ipoi2, " IS NOT A BDRY POINT");
    print_line("  LPOIB ", a.bnd.lpoib[ipoi1 - 1], a.bnd.lpoib[ipoi2 - 1]);
    *a.imem = 1;
    return code.bedge;
  }
  if (open && *a.mesh.nface + 2 > a.mesh.mface) {
    print_line(msg("CANNOT CREATE NEW FACE ").c_str(), a.mesh.mface);
    *a.imem = 1;
    return code.face;
  }
  return 0;
}

// Decides whether the edge can be split and gathers what the cut needs. The mesh is left as it
// is: only the free slot npoin + 1 (point, metric, stamp, germ), the caller's score and ball
// lists, the scratch lists and the stamps are written. 0 with the plan filled in, or the refusal
// code.
int check_split(SplitArgs& a, const Scratch& s, SplitPlan& plan) {
  const Member m = a.member;
  const bool vol = volume_only(m);
  const auto ev = dravik::table<4>(a.mesh.esuel);
  const auto bf = dravik::table<4>(a.bnd.bface);
  const auto fs = dravik::table<4>(a.bnd.fsufa);
  const int ipoi1 = a.ipoi1, ipoi2 = a.ipoi2;

  int& nshell = plan.nshell;
  int ierro = 0, optet[2], opfac[2];
  const bool layer = m == Member::emetbl2;
  if (layer && (a.ielem < 1 || a.ielem > *a.mesh.nelem || a.mesh.intmat[4 * (a.ielem - 1)] <= 0))
    return 100;
  {
    // The layer member stays silent on a long shell: it is one refusal among many.
    int idiag = layer ? 0 : 1;
    if (layer) {
      *a.idiag = 0;
    } else if (a.idiag && *a.idiag == 1) {
      print_line(" ipoi1, ipoi2 ", ipoi1, ipoi2);
      print_line(" ielem ", a.ielem);
      *a.idiag = 0;
      idiag = 0;
    }
    const int four = 4, cap = layer ? kLayerShell : kShell;
    shell3(&four, a.mesh.npoin, a.mesh.nelem, a.mesh.intmat, a.mesh.esuel, a.stamps.tmark,
           a.stamps.mark, &ipoi1, &ipoi2, &a.ielem, &cap, &nshell, s.tshell, s.ishell, &ierro,
           &idiag, a.iopen, optet, opfac);
  }
  if (layer && ierro != 0) return 100;
  if (ierro == 1) return 1;
  const bool open = plan.open = *a.iopen == 1;
  const int npoi1 = plan.npoi1 = *a.mesh.npoin + 1;
  a.stamps.pmark[npoi1 - 1] = 0;
  if (m == Member::vemet2) a.gerbk[npoi1 - 1] = 0;

  if (vol) {
    if (open) return 2;
    if (*a.mesh.nelem + nshell > a.mesh.melem) {
      *a.imem = 1;
      return 1;
    }
    if (2 * nshell > kShell) {
      print_line(m == Member::vemet2 ? "  ## ERROR: NEWPTOVEMET2: INCREASE MSHELL"
                                     : "  ## ERROR: NEWPTOVEMET: INCREASE MSHELL",
                 kShell);
      print_line("  NEW ELEMENTS NOT ADDED TO LIST NBR. = ", 2 * nshell);
      return 1;
    }
    if (a.iblmet > 0)
      for (int k = 0; k < nshell; ++k)
        if (a.coltet[s.tshell[k] - 1] > 0) return 3;
  } else if ((m == Member::deg || m == Member::emetbl) && open) {
    const int k1 = kind_of(a, ipoi1), k2 = kind_of(a, ipoi2);
    if (k1 == k2 && k1 <= 0) return 2;
  } else if (layer && open && kind_of(a, ipoi1) == 0 && kind_of(a, ipoi2) == 0) {
    return 2;
  }
  // The halves' scores land in the caller's lists, so they must hold them first.
  if (layer && 2 * nshell > a.mesup) {
    print_line("  ## ERROR: NEWPTOE: INCREASE MESUP", a.mesup);
    print_line("  NEW ELEMENTS NOT ADDED TO LIST NBR. = ", 2 * nshell);
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  if (2 * nshell > a.mesup) {
    print_line(m == Member::vemet2 ? "  ## ERROR: NEWPTOVEMET2: INCREASE MESUP"
                                   : "  ## ERROR: NEWPTOE: INCREASE MESUP",
               a.mesup);
    print_line("  NEW ELEMENTS NOT ADDED TO LIST NBR. = ", 2 * nshell);
    *a.imem = 1;
    return 1;
  }

  if (m != Member::emet) place_point(a, plan);

  int &ifac1 = plan.ifac1, &ifac2 = plan.ifac2;
  if (open) {
    ifac1 = -ev(opfac[0], optet[0]);
    ifac2 = -ev(opfac[1], optet[1]);
    // An open end must be a boundary face.
    if (ifac1 < 1 || ifac2 < 1 || ifac1 > *a.mesh.nface || ifac2 > *a.mesh.nface) return 1;
    if (const int why = check_triangles(a, plan); why != 0) return why;
    if (layer)
      if (const int why = locate_on_triangles(a, plan); why != 0) return why;
  }

  if (const int why = check_halves(a, s, plan); why != 0) return why;

  if (!vol) {
    if (const int why = check_capacities(a, plan); why != 0) return why;
  }

  // The cut reads every neighbour of the shell and, on the boundary, every link of the two
  // triangles: a face without either, or an internal surface through the edge, cannot be
  // rebuilt, so it is refused here while nothing has changed.
  for (int k = 0; k < nshell; ++k)
    for (int i = 1; i <= 4; ++i)
      if (ev(i, s.tshell[k]) == 0) return 1;
  if (open) {
    for (int f : {ifac1, ifac2}) {
      if (fs(4, f) != 0) return 1;
      // The edges opposite the two ends keep their neighbours across the cut.
      for (int j = 1; j <= 3; ++j) {
        const bool end = bf(j, f) == ipoi1 || bf(j, f) == ipoi2;
        if (end && (fs(j, f) <= 0 || fs(j, f) > *a.mesh.nface)) return 1;
      }
    }
  }

  if (open) {
    // The cut rewrites the two triangles: their third vertices are read now.
    plan.third1 = third_vertex(a, ifac1);
    plan.third2 = third_vertex(a, ifac2);
    plan.lfas1 = a.bnd.lfasu[ifac1 - 1];
    plan.lfas2 = a.bnd.lfasu[ifac2 - 1];
    const int three = 3, four = 4;
    getmeannrm(&three, &four, a.mesh.npoin, a.mesh.nface, &ifac1, &ifac2, a.mesh.coord, a.bnd.bface,
               plan.nrm);
  }
  return 0;
}

// Every shell tetrahedron cut in two, and on the boundary both triangles, with the links of
// the new halves and faces found through two small hash lists.
void cut_shell(SplitArgs& a, const Scratch& s, const SplitPlan& plan) {
  const Member m = a.member;
  const bool vol = volume_only(m);
  const auto im = dravik::table<4>(a.mesh.intmat);
  const auto ev = dravik::table<4>(a.mesh.esuel);
  const auto bf = dravik::table<4>(a.bnd.bface);
  const auto fs = dravik::table<4>(a.bnd.fsufa);
  const int jrep[2] = {a.ipoi2, a.ipoi1}, jkpt[2] = {a.ipoi1, a.ipoi2};
  const int nshell = plan.nshell, npoi1 = plan.npoi1;
  const double htar = plan.htar;
  int nhash = 0, nhsfr = 0;
  for (int k = 0; k < nshell; ++k) {
    const int t = s.tshell[k], e = s.ishell[k];
    const int halves[2] = {++*a.mesh.nelem, t};
    int tv[4], tn[4];
    for (int i = 0; i < 4; ++i) tv[i] = im(i + 1, t), tn[i] = ev(i + 1, t);
    int sister[2] = {0, 0};  // faces cut at half 1, by position in kEdgeFaces[e]
    for (int h = 0; h < 2; ++h) {
      const int half = halves[h], other = halves[1 - h];
      int il[4], el[4];
      for (int i = 0; i < 4; ++i) {
        if (tv[i] == jrep[h]) {
          il[i] = npoi1;
          el[i] = tn[i];
          const int n = tn[i];
          if (n > 0) {
            int* slot = nullptr;
            for (int j = 1; j <= 4 && !slot; ++j)
              if (ev(j, n) == t) slot = &ev(j, n);
            if (!slot) broken_tet_link(a, t, n);
            *slot = half;
          } else {
            const int f = -n;
            // The half takes T's place on whichever side of the face T stood.
            if (bf(4, f) == t) {
              bf(4, f) = half;
            } else if (fs(4, f) == t) {
              fs(4, f) = half;
            } else {
              print_line(m == Member::vemet2 ? "  ## ERROR: NEWPTOVEMET2: INTERNAL ERROR "
                                             : "  ## ERROR: NEWPTOE: INTERNAL ERROR ");
              face_lines(a, f);
              dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
            }
          }
        } else {
          il[i] = tv[i];
          el[i] = tv[i] == jkpt[h] ? other : 0;
        }
      }
      for (int side = 0; side < 2; ++side) {
        const int fi = kEdgeFaces[e - 1][side];
        if (tn[fi - 1] >= 0) continue;
        const int f = -tn[fi - 1];
        const int face = h == 0 ? ++*a.mesh.nface : f;
        if (h == 0) sister[side] = face;
        const int sis = h == 0 ? f : sister[side];
        int bl[3], fl[3];
        for (int j = 1; j <= 3; ++j) {
          const int v = bf(j, f);
          if (v == jrep[h]) {
            bl[j - 1] = npoi1;
            fl[j - 1] = fs(j, f);
            const int g = fs(j, f);
            int* slot = nullptr;
            for (int l = 1; l <= 3 && !slot; ++l)
              if (fs(l, g) == f) slot = &fs(l, g);
            if (!slot) broken_face_link(a, f, g);
            *slot = face;
          } else {
            bl[j - 1] = v;
            fl[j - 1] = v == jkpt[h] ? sis : 0;
          }
        }
        a.bnd.lfasu[face - 1] = a.bnd.lfasu[f - 1];
        for (int j = 1; j <= 3; ++j) bf(j, face) = bl[j - 1], fs(j, face) = fl[j - 1];
        bf(4, face) = half;
        fs(4, face) = 0;
        a.meas.qface[face - 1] = tri_score(a, bl, &a.meas.aface[face - 1]);
        a.stamps.fmark[face - 1] = 0;
        *a.iface = face;
        el[fi - 1] = -face;
        // The piece of the split edge waits for its partner in the other triangle.
        int mloc = 0;
        for (int j = 1; j <= 3; ++j)
          if (bl[j - 1] != npoi1 && bl[j - 1] != jkpt[h]) mloc = j;
        int hit = 0;
        for (int q = 0; q < nhsfr && !hit; ++q)
          if (s.hsfr[3 * q] == jkpt[h]) hit = q + 1;
        if (hit) {
          const int g = s.hsfr[3 * hit - 2], n = s.hsfr[3 * hit - 1];
          fs(mloc, face) = g;
          fs(n, g) = face;
          s.hsfr[3 * hit - 3] = 0;
        } else {
          if (nhsfr == kEdgeList) {
            print_line(tagged(a, "  ## ERROR: ", "INCREASE MHSFR ").c_str(), kEdgeList);
            dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
          }
          s.hsfr[3 * nhsfr] = jkpt[h];
          s.hsfr[3 * nhsfr + 1] = face;
          s.hsfr[3 * nhsfr + 2] = mloc;
          ++nhsfr;
        }
      }
      for (int i = 1; i <= 4; ++i) ev(i, half) = el[i - 1];
      for (int i = 1; i <= 4; ++i) {
        if (el[i - 1] != 0) continue;
        int key[2], n = 0;
        for (int j = 0; j < 4; ++j)
          if (j != i - 1 && il[j] != npoi1) key[n++] = il[j];
        if (key[0] > key[1]) std::swap(key[0], key[1]);
        int hit = 0;
        for (int q = 0; q < nhash && !hit; ++q)
          if (s.hash[4 * q] == key[0] && s.hash[4 * q + 1] == key[1]) hit = q + 1;
        if (hit) {
          const int u = s.hash[4 * hit - 2], j = s.hash[4 * hit - 1];
          ev(i, half) = u;
          ev(j, u) = half;
          s.hash[4 * hit - 4] = 0;
        } else {
          if (nhash == kFaceList) {
            print_line(tagged(a, "  ## ERROR: ", "INCREASE MHASH ").c_str(), kFaceList);
            say("  RE-COMPILATION REQUIRED ").write();
            dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
          }
          s.hash[4 * nhash] = key[0];
          s.hash[4 * nhash + 1] = key[1];
          s.hash[4 * nhash + 2] = half;
          s.hash[4 * nhash + 3] = i;
          ++nhash;
        }
      }
      a.stamps.tmark[half - 1] = 0;
      for (int i = 1; i <= 4; ++i) im(i, half) = il[i - 1];
      if (vol) {
        a.meas.velem[half - 1] = a.vesup[2 * k + h];
        a.meas.qelem[half - 1] = a.qesup[2 * k + h];
        a.meas.helem[half - 1] = a.hesup[2 * k + h];
      } else {
        int iroff = 0;
        double hgt = 0;
        a.meas.qelem[half - 1] = tet_score(a, il, htar, a.meas.velem[half - 1], hgt, iroff);
        if (a.meas.helem) a.meas.helem[half - 1] = hgt;
      }
    }
  }
}

// The new vertex's point records, and on the boundary its boundary record: a surface point
// when both triangles are of one surface, a line point otherwise.
void record_new_point(SplitArgs& a, const SplitPlan& plan) {
  const Member m = a.member;
  const auto co = dravik::table<3>(a.mesh.coord);
  const int ipoi1 = a.ipoi1, ipoi2 = a.ipoi2, npoi1 = plan.npoi1;
  const bool open = plan.open;
  const int lfas1 = plan.lfas1, lfas2 = plan.lfas2;
  const double* nrm = plan.nrm;
  *a.mesh.npoin = npoi1;
  a.stamps.lpoin[npoi1 - 1] = npoi1;
  a.bnd.lpoib[npoi1 - 1] = 0;
  if (open) {
    const int nb = ++*a.mesh.nboun;
    a.bnd.lpoib[npoi1 - 1] = nb;
    auto bc = dravik::table(a.bnd.bconi, a.mesh.nconi);
    auto br = dravik::table(a.bnd.bconr, a.mesh.nconr);
    const int b1 = a.bnd.lpoib[ipoi1 - 1], b2 = a.bnd.lpoib[ipoi2 - 1];
    bc(1, nb) = npoi1;
    for (int c = 1; c <= 2; ++c) br(c, nb) = 0.5 * (br(c, b1) + br(c, b2));
    if (lfas1 == lfas2) {
      bc(4, nb) = 2;
      bc(5, nb) = lfas1;
      auto bs = dravik::table<4>(a.bsurf);
      bc(2, nb) = bs(1, lfas1);
      bc(3, nb) = bs(2, lfas1);
      bc(6, nb) = bs(3, lfas1);
      for (int c = 0; c < 3; ++c) br(3 + c, nb) = nrm[c];
    } else {
      const int k1 = bc(4, b1), k2 = bc(4, b2);
      if (k1 == k2 && k1 <= 0) {
        say(m == Member::emet ? "  ## WARNING: NEWPOEMET: POSSIBLE FAIL IN LINE NUMBER "
                              : "  ## WARNING: POSSIBLE FAIL IN LINE NUMBER ")
            .write();
      }
      const int src = k2 == 1 ? b2 : b1;
      bc(2, nb) = bc(2, src);
      bc(3, nb) = bc(3, src);
      bc(6, nb) = bc(6, src);
      bc(4, nb) = 1;
      bc(5, nb) = k1 == 1 ? bc(5, b1) : k2 == 1 ? bc(5, b2) : 0;
      if (m == Member::emet) {
        for (int c = 0; c < 3; ++c) br(3 + c, nb) = nrm[c];
      } else {
        double d[3], len2 = 0;
        for (int c = 0; c < 3; ++c) d[c] = co(c + 1, ipoi2) - co(c + 1, ipoi1), len2 += d[c] * d[c];
        const double l = std::max(std::sqrt(len2), 1e-12);
        for (int c = 0; c < 3; ++c) br(3 + c, nb) = d[c] / l;
      }
    }
    if (m == Member::deg && a.ideg == 1) {
      ++a.degfr[plan.third1 - 1];
      ++a.degfr[plan.third2 - 1];
      a.degfr[npoi1 - 1] = 4;
    }
  }
}

// The cut the check planned: every shell tetrahedron in two, on the boundary both triangles,
// then the new vertex's records. Nothing here is refused; a database found broken ends the run.
void apply_split(SplitArgs& a, const Scratch& s, const SplitPlan& plan) {
  const auto im = dravik::table<4>(a.mesh.intmat);
  const int nshell = plan.nshell, npoi1 = plan.npoi1;
  const int nele0 = *a.mesh.nelem;
  cut_shell(a, s, plan);

  // Every face of the new ball must have found its neighbour.
  const int three = 3, four = 4;
  const int len = static_cast<int>(std::strlen(a.check_label));
  for (int k = 0; k < nshell; ++k) {
    for (int t : {s.tshell[k], nele0 + k + 1}) {
      int jerro = 0;
      chkvoi(a.check_label, &three, &four, &a.mesh.mpoin, a.mesh.nelem, a.mesh.nface, a.mesh.coord,
             a.mesh.intmat, a.mesh.esuel, a.bnd.bface, a.bnd.fsufa, a.bnd.lfasu, &t, &jerro, len);
      if (jerro != 0) dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
  }

  record_new_point(a, plan);

  for (int k = 0; k < nshell; ++k) {
    for (int t : {s.tshell[k], nele0 + k + 1}) {
      a.elsup[*a.nesup] = t;
      a.ilsup[(*a.nesup)++] = dravik::detail::tet_pos(im.col(t), npoi1);
    }
  }
}

int split_edge(SplitArgs& a) {
  *a.imem = 0;
  *a.nesup = 0;
  if (*a.mesh.npoin >= a.mesh.mpoin) {
    if (!volume_only(a.member))
      print_line("  ## ERROR: NEWPTOE: CANNOT INSERT NEW POINT ", *a.mesh.npoin);
    *a.imem = 1;
    return 1;
  }
  // Off the stack and out of thread-local storage: the lists take some 150 kB.
  dravik::WorkLease<SplitLists> lease(kScratch);
  const Scratch s(lease.data());
  SplitPlan plan;
  if (const int why = check_split(a, s, plan); why != 0) return why;
  apply_split(a, s, plan);
  return 0;
}

}  // namespace

void dravik::detail::split_edge_volume(const VolumeSplit& v) {
  *v.iback = 0;
  int func = 2, p1 = v.ipoi1, p2 = v.ipoi2;
  dbgmsg(&func, &p1, &p2);
  SplitArgs a{.member = Member::vemet2,
              .tag = "NEWPTOVEMET2",
              .check_label = "NEWPTOVEMET2",
              .mesh = v.mesh,
              .bnd = v.bnd,
              .bsurf = v.bsurf,
              .metric = v.metric,
              .meas = v.meas,
              .stamps = v.stamps,
              .coltet = v.coltet,
              .ipoi1 = v.ipoi1,
              .ipoi2 = v.ipoi2,
              .ielem = v.ielem,
              .poi1 = v.poi1,
              .icrit = v.icrit,
              .tolqua = v.tolqua,
              .gqmax = v.gqmax,
              .mesup = v.mesup,
              .nesup = v.nesup,
              .elsup = v.elsup,
              .ilsup = v.ilsup,
              .iopen = v.iopen,
              .iface = v.iface,
              .ierro = v.ierro,
              .imem = v.imem,
              .htar2 = v.htar2,
              .iblmet = v.iblmet,
              .vesup = v.vesup,
              .qesup = v.qesup,
              .hesup = v.hesup,
              .gerbk = v.gerbk};
  dravik::run_entry([&] { *v.ierro = split_edge(a); });
}

namespace {

// The split of a record form: the records, and the request fields both forms share.
template <class Request>
SplitArgs split_of_records(Member member, const char* check_label, dravik::detail::VolumeMesh& mesh,
                           dravik::detail::Boundary& bnd, const int* bsurf,
                           dravik::detail::Metric& mt, dravik::detail::Measures& ms,
                           dravik::detail::Stamps& st, const Request& e, int* ierro) {
  return {.member = member,
          .tag = "NEWPTOE",
          .check_label = check_label,
          .mesh = mesh,
          .bnd = bnd,
          .bsurf = bsurf,
          .metric = mt,
          .meas = ms,
          .stamps = st,
          .ipoi1 = e.ipoi1,
          .ipoi2 = e.ipoi2,
          .ielem = e.ielem,
          .poi1 = e.poi1,
          .icrit = e.icrit,
          .tolqua = e.tolqua,
          .gqmax = e.gqmax,
          .mesup = e.mesup,
          .nesup = e.nesup,
          .elsup = e.elsup,
          .ilsup = e.ilsup,
          .iopen = e.iopen,
          .iface = e.iface,
          .ierro = ierro,
          .imem = e.imem};
}

}  // namespace

int dravik::detail::split_edge_plain(VolumeMesh& mesh, Boundary& bnd, const int* bsurf, Metric& mt,
                                     Measures& ms, Stamps& st, const PlainSplit& e) {
  int ierro = 0;
  SplitArgs a =
      split_of_records(Member::vemet, "NEWPTOVEMET", mesh, bnd, bsurf, mt, ms, st, e, &ierro);
  a.coltet = ms.coltet;
  a.htar2 = e.hloc2;
  a.iblmet = e.iblmet;
  a.vesup = e.vesup;
  a.qesup = e.qesup;
  a.hesup = e.hesup;
  return split_edge(a);
}

int dravik::detail::split_layer_edge(VolumeMesh& mesh, Boundary& bnd, const int* bsurf, Metric& mt,
                                     double* metfd, Measures& ms, Stamps& st, const LayerSplit& e) {
  int ierro = 0;
  SplitArgs a = split_of_records(Member::emetbl2, "KR_LOC: NEWPTOEMETBL", mesh, bnd, bsurf, mt, ms,
                                 st, e, &ierro);
  a.meas.helem = nullptr;
  a.coorp = e.coorp;
  a.htar2 = e.htar2;
  a.solqua = e.solqua;
  a.sqmax = e.sqmax;
  a.metfd = metfd;
  a.idiag = e.idiag;
  return split_edge(a);
}

extern "C" {

void newptoemet(const int* ndimn, const int* nnode, const int* melem, const int* mpoin,
                const int* mboun, const int* mface, int* npoin, int* nelem, int* nface,
                double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
                int* nboun, const int* nconi, const int* nconr, int* bconi, double* bconr,
                int* lpoib, const int* nsurf, const int* bsurf, double* met, const int* ipoi1,
                const int* ipoi2, const int* ielem, const double* poi1, int* lpoin, int* pmark,
                int* fmark, int* tmark, int* mark, double* velem, double* qelem, double* helem,
                double* aface, double* qface, const int* icrit, const double* htar2,
                const double* tolqua, const double* gqmax, const double* solqua,
                const double* sqmax, const int* mesup, int* nesup, int* elsup, int* ilsup,
                int* iopen, int* iface, int* ierro, int* imem) {
  using namespace dravik::detail;
  (void)nsurf;
  SplitArgs a{.member = Member::emet,
              .tag = "NEWPTOEMET",
              .check_label = "KR_LOC: NEWPTOEMET",
              .mesh = argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, npoin,
                                    nelem, nface, nboun, coord, intmat, esuel),
              .bnd = argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
              .bsurf = bsurf,
              .metric = {.met = met},
              .meas = argument_measures(velem, qelem, helem, aface, qface, nullptr, nullptr),
              .stamps = argument_stamps(nullptr, lpoin, pmark, tmark, fmark, mark),
              .ipoi1 = *ipoi1,
              .ipoi2 = *ipoi2,
              .ielem = *ielem,
              .poi1 = *poi1,
              .icrit = *icrit,
              .tolqua = *tolqua,
              .gqmax = *gqmax,
              .mesup = *mesup,
              .nesup = nesup,
              .elsup = elsup,
              .ilsup = ilsup,
              .iopen = iopen,
              .iface = iface,
              .ierro = ierro,
              .imem = imem,
              .htar2 = *htar2,
              .solqua = *solqua,
              .sqmax = *sqmax};
  dravik::run_entry([&] { *ierro = split_edge(a); });
}

void newptodeg(const int* ndimn, const int* nnode, const int* melem, const int* mpoin,
               const int* mboun, const int* mface, int* npoin, int* nelem, int* nface,
               double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
               int* nboun, const int* nconi, const int* nconr, int* bconi, double* bconr,
               int* lpoib, const int* nsurf, const int* bsurf, double* met, const int* ipoi1,
               const int* ipoi2, const int* ielem, const double* poi1, int* lpoin, int* pmark,
               int* fmark, int* tmark, int* mark, double* velem, double* qelem, double* helem,
               double* aface, double* qface, const int* icrit, const double* htar2,
               const double* tolqua, const double* gqmax, const double* solqua, const double* sqmax,
               const int* ideg, int* degfr, const int* mesup, int* nesup, int* elsup, int* ilsup,
               int* iopen, int* iface, int* ierro, int* imem) {
  using namespace dravik::detail;
  (void)nsurf;
  SplitArgs a{.member = Member::deg,
              .tag = "NEWPTOE",
              .check_label = "KR_LOC: NEWPTOEMET",
              .mesh = argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, npoin,
                                    nelem, nface, nboun, coord, intmat, esuel),
              .bnd = argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
              .bsurf = bsurf,
              .metric = {.met = met},
              .meas = argument_measures(velem, qelem, helem, aface, qface, nullptr, nullptr),
              .stamps = argument_stamps(nullptr, lpoin, pmark, tmark, fmark, mark),
              .ipoi1 = *ipoi1,
              .ipoi2 = *ipoi2,
              .ielem = *ielem,
              .poi1 = *poi1,
              .icrit = *icrit,
              .tolqua = *tolqua,
              .gqmax = *gqmax,
              .mesup = *mesup,
              .nesup = nesup,
              .elsup = elsup,
              .ilsup = ilsup,
              .iopen = iopen,
              .iface = iface,
              .ierro = ierro,
              .imem = imem,
              .htar2 = *htar2,
              .solqua = *solqua,
              .sqmax = *sqmax,
              .ideg = *ideg,
              .degfr = degfr};
  dravik::run_entry([&] { *ierro = split_edge(a); });
}

void newptoemetbl(const int* ndimn, const int* nnode, const int* melem, const int* mpoin,
                  const int* mboun, const int* mface, int* npoin, int* nelem, int* nface,
                  double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
                  int* nboun, const int* nconi, const int* nconr, int* bconi, double* bconr,
                  int* lpoib, const int* nsurf, const int* bsurf, double* met, const int* ipoi1,
                  const int* ipoi2, const int* ielem, const double* poi1, const double* coorp,
                  int* lpoin, int* pmark, int* fmark, int* tmark, int* mark, double* velem,
                  double* qelem, double* helem, double* aface, double* qface, const int* icrit,
                  const double* htar2, const double* tolqua, const double* gqmax,
                  const double* solqua, const double* sqmax, const int* mesup, int* nesup,
                  int* elsup, int* ilsup, int* iopen, int* iface, int* ierro, int* imem,
                  int* idiag) {
  using namespace dravik::detail;
  (void)nsurf;
  SplitArgs a{.member = Member::emetbl,
              .tag = "NEWPTOE",
              .check_label = "KR_LOC: NEWPTOEMETBL",
              .mesh = argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, npoin,
                                    nelem, nface, nboun, coord, intmat, esuel),
              .bnd = argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
              .bsurf = bsurf,
              .metric = {.met = met},
              .meas = argument_measures(velem, qelem, helem, aface, qface, nullptr, nullptr),
              .stamps = argument_stamps(nullptr, lpoin, pmark, tmark, fmark, mark),
              .ipoi1 = *ipoi1,
              .ipoi2 = *ipoi2,
              .ielem = *ielem,
              .poi1 = *poi1,
              .icrit = *icrit,
              .tolqua = *tolqua,
              .gqmax = *gqmax,
              .mesup = *mesup,
              .nesup = nesup,
              .elsup = elsup,
              .ilsup = ilsup,
              .iopen = iopen,
              .iface = iface,
              .ierro = ierro,
              .imem = imem,
              .coorp = coorp,
              .htar2 = *htar2,
              .solqua = *solqua,
              .sqmax = *sqmax,
              .idiag = idiag};
  dravik::run_entry([&] { *ierro = split_edge(a); });
}

void newptoemetbl2(const int* ndimn, const int* nnode, const int* melem, const int* mpoin,
                   const int* mboun, const int* mface, int* npoin, int* nelem, int* nface,
                   double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
                   int* nboun, const int* nconi, const int* nconr, int* bconi, double* bconr,
                   int* lpoib, const int* nsurf, const int* bsurf, double* met, double* dispw,
                   double* grapw, double* metfd, double* field, const int* ipoi1, const int* ipoi2,
                   const int* ielem, const double* poi1, const double* coorp, int* lpoin,
                   int* pmark, int* fmark, int* tmark, int* mark, double* velem, double* qelem,
                   double* aface, double* qface, const int* icrit, const double* htar2,
                   const double* tolqua, const double* gqmax, const double* solqua,
                   const double* sqmax, const int* mesup, int* nesup, int* elsup, int* ilsup,
                   int* iopen, int* iface, int* ierro, int* imem, int* idiag) {
  using namespace dravik::detail;
  (void)nsurf, (void)dispw, (void)grapw, (void)field;
  SplitArgs a{.member = Member::emetbl2,
              .tag = "NEWPTOE",
              .check_label = "KR_LOC: NEWPTOEMETBL",
              .mesh = argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, npoin,
                                    nelem, nface, nboun, coord, intmat, esuel),
              .bnd = argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
              .bsurf = bsurf,
              .metric = {.met = met},
              .meas = argument_measures(velem, qelem, aface, qface, nullptr, nullptr),
              .stamps = argument_stamps(nullptr, lpoin, pmark, tmark, fmark, mark),
              .ipoi1 = *ipoi1,
              .ipoi2 = *ipoi2,
              .ielem = *ielem,
              .poi1 = *poi1,
              .icrit = *icrit,
              .tolqua = *tolqua,
              .gqmax = *gqmax,
              .mesup = *mesup,
              .nesup = nesup,
              .elsup = elsup,
              .ilsup = ilsup,
              .iopen = iopen,
              .iface = iface,
              .ierro = ierro,
              .imem = imem,
              .coorp = coorp,
              .htar2 = *htar2,
              .solqua = *solqua,
              .sqmax = *sqmax,
              .metfd = metfd,
              .idiag = idiag};
  dravik::run_entry([&] { *ierro = split_edge(a); });
}

void newptovemet(const int* ndimn, const int* nnode, const int* melem, const int* mpoin,
                 const int* mboun, const int* mface, int* npoin, int* nelem, int* nface,
                 double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
                 int* nboun, const int* nconi, const int* nconr, int* bconi, double* bconr,
                 int* lpoib, const int* nsurf, const int* bsurf, double* met, const int* ipoi1,
                 const int* ipoi2, const int* ielem, const double* poi1, int* lpoin, int* pmark,
                 int* fmark, int* tmark, int* mark, double* velem, double* qelem, double* helem,
                 const int* icrit, const double* hloc2, const double* tolqua, const double* gqmax,
                 const int* iblmet, const int* colpoi, const int* coltet, const int* mesup,
                 int* nesup, int* elsup, int* ilsup, double* vesup, double* qesup, double* hesup,
                 int* iopen, int* iface, int* ierro, int* imem) {
  using namespace dravik::detail;
  (void)nsurf, (void)colpoi;
  int func = 2, p1 = *ipoi1, p2 = *ipoi2;
  dbgmsg(&func, &p1, &p2);
  SplitArgs a{.member = Member::vemet,
              .tag = "NEWPTOE",
              .check_label = "NEWPTOVEMET",
              .mesh = argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, npoin,
                                    nelem, nface, nboun, coord, intmat, esuel),
              .bnd = argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
              .bsurf = bsurf,
              .metric = {.met = met},
              .meas = {.velem = velem, .qelem = qelem, .helem = helem},
              .stamps = argument_stamps(nullptr, lpoin, pmark, tmark, fmark, mark),
              .coltet = coltet,
              .ipoi1 = *ipoi1,
              .ipoi2 = *ipoi2,
              .ielem = *ielem,
              .poi1 = *poi1,
              .icrit = *icrit,
              .tolqua = *tolqua,
              .gqmax = *gqmax,
              .mesup = *mesup,
              .nesup = nesup,
              .elsup = elsup,
              .ilsup = ilsup,
              .iopen = iopen,
              .iface = iface,
              .ierro = ierro,
              .imem = imem,
              .htar2 = *hloc2,
              .iblmet = *iblmet,
              .vesup = vesup,
              .qesup = qesup,
              .hesup = hesup,
              .gerbk = nullptr};
  dravik::run_entry([&] { *ierro = split_edge(a); });
}

void newptovemet2(const int* ndimn, const int* nnode, const int* melem, const int* mpoin,
                  const int* mboun, const int* mface, int* npoin, int* nelem, int* nface,
                  double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
                  int* nboun, const int* nconi, const int* nconr, int* bconi, double* bconr,
                  int* lpoib, const int* nsurf, const int* bsurf, double* met, const int* ipoi1,
                  const int* ipoi2, const int* ielem, const double* poi1, int* lpoin, int* pmark,
                  int* fmark, int* tmark, int* mark, double* velem, double* qelem, double* helem,
                  const int* icrit, const double* hloc2, const double* tolqua, const double* gqmax,
                  const int* iblmet, const int* colpoi, const int* coltet, const int* mesup,
                  int* nesup, int* elsup, int* ilsup, double* vesup, double* qesup, double* hesup,
                  int* iback, const int* /*npobk*/, const int* /*nelbk*/, const double* /*coobk*/,
                  const double* /*metbk*/, const int* /*intbk*/, const int* /*esubk*/,
                  const int* /*marbk*/, const int* /*tmrbk*/, int* gerbk, int* iopen, int* iface,
                  int* ierro, int* imem) {
  using namespace dravik::detail;
  (void)nsurf, (void)colpoi;
  split_edge_volume({.iback = iback,
                     .mesh = argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                           npoin, nelem, nface, nboun, coord, intmat, esuel),
                     .bnd = argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
                     .bsurf = bsurf,
                     .metric = {.met = met},
                     .meas = {.velem = velem, .qelem = qelem, .helem = helem},
                     .stamps = argument_stamps(nullptr, lpoin, pmark, tmark, fmark, mark),
                     .coltet = coltet,
                     .ipoi1 = *ipoi1,
                     .ipoi2 = *ipoi2,
                     .ielem = *ielem,
                     .poi1 = *poi1,
                     .icrit = *icrit,
                     .htar2 = *hloc2,
                     .tolqua = *tolqua,
                     .gqmax = *gqmax,
                     .iblmet = *iblmet,
                     .mesup = *mesup,
                     .nesup = nesup,
                     .elsup = elsup,
                     .ilsup = ilsup,
                     .vesup = vesup,
                     .qesup = qesup,
                     .hesup = hesup,
                     .iopen = iopen,
                     .iface = iface,
                     .ierro = ierro,
                     .imem = imem,
                     .gerbk = gerbk});
}

}  // extern "C"
