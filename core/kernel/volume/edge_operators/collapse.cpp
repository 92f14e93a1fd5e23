// Edge collapse: one end of an edge merged onto the other, first ipoi2 onto ipoi1, then the
// reverse. Every test of a try runs before the first write, so a refused try costs no repair;
// what the commit cannot rebuild (a zero neighbour, a free or non-manifold link around the
// edge) is refused with the tests, and a database found broken during the commit ends the run.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/local/checkers.h"
#include "core/kernel/services/local/triangle_normals.h"
#include "core/kernel/services/quality/element_geometry.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/cavity/insmetgen.h"
#include "core/kernel/volume/edge_operators/edge_operators.h"
#include "core/kernel/volume/edge_operators/edge_operators_forms.h"

namespace {

using dravik::detail::certainly_positive;
using dravik::detail::print_line;
using dravik::detail::say;
using dravik::detail::tet_pos;
using dravik::detail::tri_pos;
using dravik::detail::VolumeCollapse;

constexpr int kShell = 4096;
constexpr int kBall = 1024;
constexpr double kTilt = 0.9848077530122;  // cos 10 degrees
constexpr double kEpsNrm = 1e-12;

enum class Member { emet, deg, emetbl };

// Refusal codes of the surface-aware members: merptoemet and merptodeg refuse with 1 for
// everything, the boundary-layer form numbers its refusals.
struct Codes {
  int shell, closed, line_corner, line_lines, line_same, surfaces, ballfr, dup_kpt, dup_rep, ball3,
      dup_tet;
};
constexpr Codes kOne = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr Codes kLayer = {100, 2, 3, 4, 5, 8, 200, 10, 20, 300, 13};

// The members every surface-aware adapter hands on under its own name come first; the rest
// stay null or zero where a member has no such argument.
struct CollapseArgs {
  Member member;
  const char* word;  // MERPTOE or MERPTOEMETBL in the messages
  const char* check_label;
  int *nelem, *nface;
  double* coord;
  int *intmat, *esuel, *bface, *fsufa, *lfasu;
  const int* nconi;
  const int *bconi, *lpoib;
  int* lpoin;
  const int* npoin;
  const int* mpoin;
  double* met;
  int ipoi1, ipoi2, ielem;
  double *velem, *qelem, *helem, *aface, *qface;
  int icrit;
  double htar2, tolqua, gqmax, solqua, sqmax;
  int *fmark, *tmark, *mark;
  int mesup;
  int *nesup, *elsup, *ilsup;
  // Per member.
  int iblmet = 0;
  const int* colpoi = nullptr;
  int ilay3 = 0;
  int ideg = 0;
  int* degfr = nullptr;
};

// The edge shell and the surface ball, in per-thread work storage.
struct CollapseLists : dravik::WorkUse<int> {
  static constexpr char name[] = "COLLAPSE SHELL AND SURFACE BALL";
};
struct Scratch {
  int *tshell, *ishell, *fasup, *ifsup;
  explicit Scratch(int* p)
      : tshell(p), ishell(p + kShell), fasup(p + 2 * kShell), ifsup(p + 2 * kShell + kBall) {}
};
constexpr int kScratch = 2 * kShell + 2 * kBall;

// Kind of a boundary vertex; an interior vertex has no record (-1000, never a corner).
int kind_of(const int* lpoib, const int* bconi, int nconi, int p) {
  const int ib = lpoib[p - 1];
  return ib > 0 ? bconi[nconi * (ib - 1) + 3] : -1000;
}
int ref_of(const int* lpoib, const int* bconi, int nconi, int p) {
  const int ib = lpoib[p - 1];
  return ib > 0 ? bconi[nconi * (ib - 1) + 4] : 0;
}

double tet_score(const double* coord, const double* met, int mpoin, const int* tet, int icrit,
                 double htar, double& vol, double& hgt, int& iroff) {
  const int three = 3, four = 4, six = 6, one = 1;
  double q = 0;
  iroff = 0;
  qualtet(&three, &four, &six, &mpoin, &one, &one, &one, tet, coord, met, &vol, &q, &hgt, &iroff,
          &icrit, &htar);
  return q;
}

double tri_score(const double* coord, const double* met, int mpoin, const int* tri, int icrit,
                 double* area = nullptr) {
  const int three = 3, four = 4, six = 6, one = 1;
  const int f[4] = {tri[0], tri[1], tri[2], 0};
  double ar = 0, q = 0;
  qualfa(&three, &four, &six, &mpoin, &one, &one, &one, f, coord, met, &ar, &q, &icrit);
  if (area) *area = ar;
  return q;
}

void tet_lines(const int* intmat, const int* esuel, int t, const char* pad = "") {
  auto im = dravik::table<4>(intmat);
  auto ev = dravik::table<4>(esuel);
  print_line((std::string("  Tet ") + pad + " = [").c_str(), im(1, t), im(2, t), im(3, t), im(4, t),
             "], num ", t);
  print_line((std::string("  Voi ") + pad + " = [").c_str(), ev(1, t), ev(2, t), ev(3, t), ev(4, t),
             "]");
}

// Among the first n links of v, `from` becomes `to`; false when none names it.
bool relink(int* v, int n, int from, int to) {
  for (int j = 0; j < n; ++j)
    if (v[j] == from) {
      v[j] = to;
      return true;
    }
  return false;
}
// In tetrahedron x (face g), the neighbour `from` becomes `to`; false when it does not name it.
bool relink_tet(int* esuel, int x, int from, int to) {
  return relink(dravik::table<4>(esuel).col(x), 4, from, to);
}
bool relink_face(int* fsufa, int g, int from, int to) {
  return relink(dravik::table<4>(fsufa).col(g), 3, from, to);
}

[[noreturn]] void vois_error(const CollapseArgs& a, int id, int e, int x) {
  const std::string w = id == 3 && a.member == Member::emetbl ? "MERPTOEBLMET" : a.word;
  const std::string text =
      id <= 4 ? "  ## ERROR: " + w + ": INVALID VOIS. DATA BASE (INTERNAL ERROR ,ID ERR " +
                    std::to_string(id) + ")"
              : "  ## ERROR: " + w + ": INVALID VOIS. DATA BASE (INTERNAL ERROR, ID ERR " +
                    std::to_string(id) + ")";
  say(text.c_str()).write();
  if (id <= 4) {
    tet_lines(a.intmat, a.esuel, e);
    if (x > 0) tet_lines(a.intmat, a.esuel, x);
  }
  dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

// Outcome of one try: accepted, go on to the next try, or refuse the collapse with a code.
enum class Try { accept, next, refuse };

// What the check hands the apply: the accepted try, whether the edge lies on the boundary, the
// size of that try's surface ball (in the scratch lists; its volume ball is in the caller's
// lists) and, under degree control, the third vertices of the two vanishing triangles.
struct CollapsePlan {
  int jrep = 0, jkpt = 0;
  bool open = false;
  int nfsup = 0;
  int poifa[2] = {0, 0};
};

// Both ends live and the starting tetrahedron in use.
bool live_edge(const CollapseArgs& a) {
  auto im = dravik::table<4>(a.intmat);
  if (a.lpoin[a.ipoi1 - 1] != a.ipoi1 || a.lpoin[a.ipoi2 - 1] != a.ipoi2) return false;
  if (a.ielem < 1 || a.ielem > *a.nelem) return false;
  return a.member == Member::emetbl ? im(1, a.ielem) > 0 : im(1, a.ielem) != 0;
}

// Decides whether the edge collapses, and which end goes, without touching the mesh: it writes
// only the caller's ball lists, the scratch lists and the stamps. run() gives 0 with the plan
// filled in, or the refusal code.
class CollapseCheck {
 public:
  CollapseCheck(CollapseArgs& a, const Scratch& s, CollapsePlan& plan)
      : a(a),
        s(s),
        m(a.member),
        code(m == Member::emetbl ? kLayer : kOne),
        im(dravik::table<4>(a.intmat)),
        ev(dravik::table<4>(a.esuel)),
        bf(dravik::table<4>(a.bface)),
        fs(dravik::table<4>(a.fsufa)),
        ipoi1(a.ipoi1),
        ipoi2(a.ipoi2),
        mpoin(*a.mpoin),
        open(plan.open),
        nfsup(plan.nfsup),
        poifa(plan.poifa),
        plan(plan) {}

  int run() {
    const bool both = a.lpoib[ipoi1 - 1] > 0 && a.lpoib[ipoi2 - 1] > 0;
    if (both) {
      int nshell = 0, ierro = 0, iopen = 0, optet[2], opfac[2];
      const int four = 4, idiag = 0, cap = m == Member::deg ? kShell - 4 : kShell;
      shell3(&four, a.npoin, a.nelem, a.intmat, a.esuel, a.tmark, a.mark, &ipoi1, &ipoi2, &a.ielem,
             &cap, &nshell, s.tshell, s.ishell, &ierro, &idiag, &iopen, optet, opfac);
      if (ierro != 0) return code.shell;
      if (iopen != 1) return code.closed;
      open = true;
      f1 = -ev(opfac[0], optet[0]);
      f2 = -ev(opfac[1], optet[1]);
      // Open ends that are not boundary faces cannot be merged.
      if (f1 < 1 || f2 < 1 || f1 > *a.nface || f2 > *a.nface) return 1;
    }

    int why = 1;
    for (int t = 0; t < 2; ++t) {
      plan.jrep = t == 0 ? ipoi2 : ipoi1;
      plan.jkpt = t == 0 ? ipoi1 : ipoi2;
      const Try r = attempt(plan.jrep, plan.jkpt, why);
      if (r == Try::refuse) return why;
      if (r == Try::accept) return 0;
    }
    return 1;
  }

 private:
  // One try, jrep merged onto jkpt: the point kinds, then the surface ball, then the volume ball.
  Try attempt(int jrep, int jkpt, int& why) {
    why = 1;
    if (m == Member::emet && a.iblmet > 0 && a.colpoi[jrep - 1] != 0) return Try::next;
    if (m == Member::emetbl && a.colpoi[jrep - 1] != 0 && a.colpoi[jrep - 1] != a.ilay3)
      return Try::next;
    if (a.lpoib[jrep - 1] > 0) {
      const int kr = kind(jrep), kk = kind(jkpt);
      if (a.lpoib[jkpt - 1] <= 0) return Try::next;
      if (kr <= 0 || kr < kk) return Try::next;
      if (kr == 1) {
        const bool same = open && a.lfasu[f1 - 1] == a.lfasu[f2 - 1];
        if (kk <= 0 && same) return why = code.line_corner, Try::refuse;
        if (kk == 1 && ref(jrep) != ref(jkpt)) return why = code.line_lines, Try::refuse;
        if (kk == 1 && same) return why = code.line_same, Try::refuse;
      } else if (kr == 2 && kk == 2 && ref(jrep) != ref(jkpt)) {
        return why = code.surfaces, Try::refuse;
      }
    }
    if (open) {
      const Try r = surface_try(jrep, jkpt, why);
      if (r != Try::accept) return r;
    }
    return volume_try(jrep, jkpt, why);
  }

  // The boundary triangles around jrep: no ridge or surface crossed, no surviving face tilted or
  // worse than the bounds, no superposed triangles, and under degree control degrees kept.
  Try surface_try(int jrep, int jkpt, int& why) {
    const int three = 3;
    int ierro = 0;
    const int four = 4, cap = kBall;
    ballfr(&four, a.npoin, a.nface, a.bface, a.fsufa, a.fmark, a.mark, &jrep, &f1, &cap, &nfsup,
           s.fasup, s.ifsup, &ierro);
    if (ierro != 0) return why = code.ballfr, Try::refuse;
    if (m == Member::emet && nfsup == 2) {
      say("  ## WARNING: MERPTOEMET: MERGING 2 SUPERPOSED TRIANGLES ").write();
      print_line("  MERGING POINT ", ipoi1, ipoi2);
      for (int k = 0; k < 2; ++k) {
        const int f = s.fasup[k];
        print_line("  FACE ", f, "=", bf(1, f), bf(2, f), bf(3, f));
      }
    }
    double q0f = 0;
    for (int k = 0; k < nfsup; ++k)
      q0f = std::max(q0f, tri_score(a.coord, a.met, mpoin, bf.col(s.fasup[k]), a.icrit));
    for (int k = 0; k < nfsup; ++k) {
      const int f = s.fasup[k];
      if (tri_pos(bf.col(f), jkpt) != 0) continue;
      int tri[4] = {0, 0, 0, 0}, ncorner = 0, nsurf = 0, line_ref = 0, nline = 0;
      bool lines_differ = false;
      for (int j = 1; j <= 3; ++j) {
        tri[j - 1] = bf(j, f) == jrep ? jkpt : bf(j, f);
        const int kv = kind(tri[j - 1]);
        if (kv == 1) {
          if (nline++ > 0 && ref(tri[j - 1]) != line_ref) lines_differ = true;
          line_ref = ref(tri[j - 1]);
        }
        if (kv > -1000 && kv <= 0) ++ncorner;
        if (kv == 2) ++nsurf;
      }
      if (lines_differ) return Try::next;
      if (ncorner >= 2 || nsurf == 0) return Try::next;
      double n0[3], n1[3];
      int e0 = 0, e1 = 0;
      getnrm(&three, &three, a.npoin, a.coord, bf.col(f), n0, &kEpsNrm, &e0);
      getnrm(&three, &three, a.npoin, a.coord, tri, n1, &kEpsNrm, &e1);
      if (e0 != 0 || e1 != 0) return Try::next;
      if (n0[0] * n1[0] + n0[1] * n1[1] + n0[2] * n1[2] < kTilt) return Try::next;
    }
    int without = 0;
    for (int k = 0; k < nfsup; ++k) {
      const int f = s.fasup[k];
      if (tri_pos(bf.col(f), jkpt) == 0) ++without;
      const int g = fs(s.ifsup[k], f);
      if (g < 1 || g > *a.nface) continue;
      for (int j = 1; j <= 3; ++j) {
        if (fs(j, g) != f) continue;
        if (bf(j, g) == jkpt) return why = code.dup_kpt, Try::refuse;
        if (bf(j, g) == jrep) return why = code.dup_rep, Try::refuse;
      }
    }
    if (m == Member::emet && without == 2) return Try::refuse;
    double q1f = 0;
    for (int k = 0; k < nfsup; ++k) {
      const int f = s.fasup[k];
      if (tri_pos(bf.col(f), jkpt) != 0) continue;
      int tri[3];
      for (int j = 1; j <= 3; ++j) tri[j - 1] = bf(j, f) == jrep ? jkpt : bf(j, f);
      q1f = std::max(q1f, tri_score(a.coord, a.met, mpoin, tri, a.icrit));
    }
    if (a.solqua > 0 && q1f >= q0f * a.tolqua) return Try::next;
    if (a.sqmax > 0 && q1f > a.sqmax) return Try::next;
    // The faces deleted with the edge hand their outer links to each other.
    for (int k = 0; k < nfsup; ++k) {
      const int f = s.fasup[k], ik = tri_pos(bf.col(f), jkpt);
      if (ik == 0) continue;
      const int ga = fs(s.ifsup[k], f), gb = fs(ik, f);
      if (ga < 1 || gb < 1 || ga > *a.nface || gb > *a.nface || fs(4, f) != 0) return Try::refuse;
    }
    if (m == Member::deg && a.ideg == 1) {
      if (kind(jkpt) == 2) {
        const int newdeg = a.degfr[jkpt - 1] + a.degfr[jrep - 1] - 4;
        if (newdeg > 10 || newdeg <= 4) return Try::next;
      }
      for (int i = 0; i < 2; ++i) {
        const int f = i == 0 ? f1 : f2;
        poifa[i] = 0;
        for (int j = 1; j <= 3 && poifa[i] == 0; ++j)
          if (bf(j, f) != jrep && bf(j, f) != jkpt) poifa[i] = bf(j, f);
        if (poifa[i] == 0) return Try::refuse;
        if (kind(poifa[i]) == 2 && a.degfr[poifa[i] - 1] <= 5) return Try::refuse;
      }
    }
    return Try::accept;
  }

  // The tetrahedra around jrep: every one that stays valid, none duplicated, within the bounds.
  Try volume_try(int jrep, int jkpt, int& why) {
    {
      int ierro = 0;
      const int four = 4;
      ball3(&four, a.npoin, a.nelem, a.intmat, a.esuel, a.tmark, a.mark, &jrep, &a.ielem, &a.mesup,
            a.nesup, a.elsup, a.ilsup, &ierro);
      if (ierro != 0) return why = code.ball3, Try::refuse;
    }
    double q0 = 0, q1 = 0;
    for (int k = 0; k < *a.nesup; ++k) {
      const int e = a.elsup[k];
      double v = 0, h = 0;
      int iroff = 0;
      q0 = std::max(q0, tet_score(a.coord, a.met, mpoin, im.col(e), a.icrit, a.htar2, v, h, iroff));
      if (iroff == 1) {
        if (m == Member::emet)
          print_line("  ## WARNING: MERPTOEMET: INITIAL CONFIG COMES WITH ROUND-OFF VOL. ERR : ",
                     a.htar2);
        else if (m == Member::deg)
          say("  ## WARNING: MERPTOEMET: INITIAL CONFIG COMES WITH ROUND-OFF VOL. ERR ").write();
        else
          say("  ## WARNING: MERPTOEMETBL: INITIAL CONFIG COMES WITH ROUND-OFF VOL. ERR ").write();
      }
      const int ik = tet_pos(im.col(e), jkpt);
      if (ik != 0) {
        const int ea = ev(ik, e), eb = ev(a.ilsup[k], e);
        if (ea == 0 || eb == 0) return Try::refuse;
        if (ea < 0 && eb < 0) return Try::next;
        continue;
      }
      const int vn = ev(a.ilsup[k], e);
      if (vn > 0)
        for (int j = 1; j <= 4; ++j)
          if (ev(j, vn) == e && im(j, vn) == jkpt) return why = code.dup_tet, Try::refuse;
      int tet[4];
      for (int j = 1; j <= 4; ++j) tet[j - 1] = im(j, e) == jrep ? jkpt : im(j, e);
      iroff = 0;
      const double q = tet_score(a.coord, a.met, mpoin, tet, a.icrit, a.htar2, v, h, iroff);
      if (v <= 0 || iroff != 0 || !certainly_positive(a.coord, tet)) return Try::next;
      q1 = std::max(q1, q);
    }
    if (a.tolqua > 0 && q1 >= q0 * a.tolqua) return Try::next;
    if (a.gqmax > 0 && q1 > a.gqmax) return Try::next;
    return Try::accept;
  }

  int kind(int p) const { return kind_of(a.lpoib, a.bconi, *a.nconi, p); }
  int ref(int p) const { return ref_of(a.lpoib, a.bconi, *a.nconi, p); }

  CollapseArgs& a;
  const Scratch& s;
  const Member m;
  const Codes code;
  const dravik::Table<int, 4> im, ev, bf, fs;
  const int ipoi1, ipoi2, mpoin;
  bool& open;
  int& nfsup;
  int* poifa;
  CollapsePlan& plan;
  int f1 = 0, f2 = 0;
};

// Merges the removed end onto the kept one as the check planned: nothing here is refused, and a
// database found broken ends the run.
void apply_collapse(CollapseArgs& a, const Scratch& s, const CollapsePlan& plan) {
  const Member m = a.member;
  auto im = dravik::table<4>(a.intmat);
  auto ev = dravik::table<4>(a.esuel);
  auto bf = dravik::table<4>(a.bface);
  auto fs = dravik::table<4>(a.fsufa);
  const int mpoin = *a.mpoin, jrep = plan.jrep, jkpt = plan.jkpt;
  const int* poifa = plan.poifa;
  const int n = *a.nesup;
  for (int k = 0; k < n; ++k) {
    const int e = a.elsup[k];
    if (tet_pos(im.col(e), jkpt) != 0) im(1, e) = -im(1, e);
  }
  for (int k = 0; k < n; ++k) {
    const int e = a.elsup[k];
    if (im(1, e) < 0) {
      im(1, e) = -im(1, e);
      const int ik = tet_pos(im.col(e), jkpt);
      const int ea = ev(ik, e), eb = ev(a.ilsup[k], e);
      if (ea >= 1 && eb >= 1) {
        if (!relink_tet(a.esuel, ea, e, eb)) vois_error(a, 1, e, ea);
        if (!relink_tet(a.esuel, eb, e, ea)) vois_error(a, 2, e, eb);
      } else if (ea < 0 && eb >= 1) {
        if (!relink_tet(a.esuel, eb, e, ea)) vois_error(a, 3, e, eb);
        bf(4, -ea) = eb;
      } else if (ea >= 1 && eb < 0) {
        if (!relink_tet(a.esuel, ea, e, eb)) vois_error(a, 4, e, ea);
        bf(4, -eb) = ea;
      } else {
        say((std::string("  ## ERROR: ") + a.word +
             ": TRY TO MERGE TOW SURFACE POINTS OF DIFFERENT SURF. IDs")
                .c_str())
            .write();
        tet_lines(a.intmat, a.esuel, e, "  ");
        dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
      im(1, e) = 0;
      continue;
    }
    const int ir = tet_pos(im.col(e), jrep);
    if (ir == 0) {
      print_line((std::string("  ## ERROR:  ") + a.word + ": INVALID TET , MERGE ").c_str(), jrep,
                 " WITH ", jkpt);
      print_line("  CANNOT FIND ", jrep);
      tet_lines(a.intmat, a.esuel, e);
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    im(ir, e) = jkpt;
    int iroff = 0;
    a.qelem[e - 1] = tet_score(a.coord, a.met, mpoin, im.col(e), a.icrit, a.htar2, a.velem[e - 1],
                               a.helem[e - 1], iroff);
  }
  if (plan.open) {
    // The surface ball of the accepted try is the last one taken.
    for (int k = 0; k < plan.nfsup; ++k) {
      const int f = s.fasup[k];
      const int ir = tri_pos(bf.col(f), jrep), ik = tri_pos(bf.col(f), jkpt);
      if (ir == 0) {
        say((std::string(" ## ERROR: ") + a.word + ": WRONG DATA BASE, BALL FR FALSE ").c_str())
            .write();
        dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
      if (ik != 0) {
        const int ga = fs(ir, f), gb = fs(ik, f);
        if (!relink_face(a.fsufa, gb, f, ga)) vois_error(a, 6, 0, 0);
        if (!relink_face(a.fsufa, ga, f, gb)) vois_error(a, 7, 0, 0);
        bf(1, f) = 0;
      } else {
        bf(ir, f) = jkpt;
        a.qface[f - 1] = tri_score(a.coord, a.met, mpoin, bf.col(f), a.icrit, &a.aface[f - 1]);
      }
    }
  }
  a.lpoin[jrep - 1] = jkpt;
  const int three = 3, four = 4;
  const int len = static_cast<int>(std::strlen(a.check_label));
  for (int k = 0; k < n; ++k) {
    int e = a.elsup[k];
    if (im(1, e) <= 0) continue;
    int jerro = 0;
    chkvoi2(a.check_label, &three, &four, a.npoin, a.nelem, a.nface, a.coord, a.intmat, a.esuel,
            a.bface, a.fsufa, a.lfasu, &e, &jerro, len);
    if (jerro != 0) {
      print_line("  ## ERROR WHILE MERGING ", jrep, " ONTO ", jkpt);
      print_line("  POINT TAG ", a.lpoib[jrep - 1], a.lpoib[jkpt - 1]);
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    bool moved = false, closed = true;
    for (int j = 1; j <= 4; ++j) {
      moved = moved || a.lpoin[im(j, e) - 1] != im(j, e);
      closed = closed && ev(j, e) < 0;
    }
    if (moved || closed) {
      print_line((std::string("  ## INFO : ") + a.word + ": MERGING ").c_str(), jrep, " ONTO ",
                 jkpt);
      say(moved ? "  ## ERROR: MERPTOE: INVALID POINT POINTER TET = ["
                : "  ## ERROR: MERPTOE: A TETRAHEDRON COMPOSED ONLY OF BOUNDARY FACES ! ")
          .write();
      tet_lines(a.intmat, a.esuel, e);
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
  }
  if (m == Member::deg && a.ideg == 1 && plan.open) {
    a.degfr[jkpt - 1] += a.degfr[jrep - 1] - 4;
    a.degfr[jrep - 1] = 0;
    --a.degfr[poifa[0] - 1];
    --a.degfr[poifa[1] - 1];
    if (a.degfr[jkpt - 1] < 4 || a.degfr[poifa[0] - 1] < 4 || a.degfr[poifa[1] - 1] < 4)
      say(" ## ERROR CONTROL DEGRE ").write();
  }
}

int collapse_edge(CollapseArgs& a) {
  if (!live_edge(a)) return 1;
  dravik::WorkLease<CollapseLists> lease(kScratch);
  const Scratch s(lease.data());
  CollapsePlan plan;
  if (const int why = CollapseCheck(a, s, plan).run(); why != 0) return why;
  apply_collapse(a, s, plan);
  return 0;
}

int collapse_volume(VolumeCollapse& a, bool& took_ball) {
  auto im = dravik::table<4>(a.intmat);
  auto ev = dravik::table<4>(a.esuel);
  auto bf = dravik::table<4>(a.bface);
  auto fs = dravik::table<4>(a.fsufa);
  const int ipoi1 = a.ipoi1, ipoi2 = a.ipoi2;
  took_ball = false;
  if (a.lpoin[ipoi1 - 1] != ipoi1 || a.lpoin[ipoi2 - 1] != ipoi2) return 1;
  if (a.ielem < 1 || a.ielem > *a.nelem || im(1, a.ielem) == 0) return 1;
  if (a.lpoib[ipoi1 - 1] > 0 && a.lpoib[ipoi2 - 1] > 0) return 1;

  int jrep = 0, jkpt = 0, why = 0;
  for (int t = 0; t < 2; ++t) {
    jrep = t == 0 ? ipoi2 : ipoi1;
    jkpt = t == 0 ? ipoi1 : ipoi2;
    why = 0;
    if (a.lpoib[jrep - 1] > 0) {
      why = 2;
      continue;
    }
    if (a.iblmet > 0 && a.colpoi[jrep - 1] != 0) {
      why = 3;
      continue;
    }
    int ierro = 0;
    const int four = 4;
    ball3(&four, a.npoin, a.nelem, a.intmat, a.esuel, a.tmark, a.mark, &jrep, &a.ielem, &a.mesup,
          a.nesup, a.elsup, a.ilsup, &ierro);
    if (ierro != 0) return 1;
    took_ball = true;
    double htar = -1, q0 = 0, q1 = 0;
    if (a.hloc2 > 0) {
      htar = a.hloc2;
      for (int k = 0; k < *a.nesup; ++k) htar = std::min(htar, a.helem[a.elsup[k] - 1]);
    }
    for (int k = 0; k < *a.nesup; ++k) q0 = std::max(q0, a.qelem[a.elsup[k] - 1]);
    for (int k = 0; k < *a.nesup && why == 0; ++k) {
      const int e = a.elsup[k];
      const int ik = tet_pos(im.col(e), jkpt);
      if (ik != 0) {
        const int ea = ev(ik, e), eb = ev(a.ilsup[k], e);
        if (ea == 0 || eb == 0) return 1;
        if (ea < 0 && eb < 0) why = 7;
        continue;
      }
      const int vn = ev(a.ilsup[k], e);
      if (vn > 0)
        for (int j = 1; j <= 4; ++j)
          if (ev(j, vn) == e && im(j, vn) == jkpt) return 8;
      int tet[4];
      for (int j = 1; j <= 4; ++j) tet[j - 1] = im(j, e) == jrep ? jkpt : im(j, e);
      const int three = 3;
      double v = 0, q = 0, h = 0;
      int iroff = 0;
      qualtet0(&three, &four, a.mpoin, tet, a.coord, a.met, &v, &q, &h, &iroff, &a.icrit, &htar);
      if (v <= 0 || iroff >= 1 || !certainly_positive(a.coord, tet)) {
        why = 4;
        break;
      }
      if (a.gqmax > 0 && q > a.gqmax) {
        why = 5;
        break;
      }
      a.vesup[k] = v;
      a.qesup[k] = q;
      a.hesup[k] = h;
      q1 = std::max(q1, q);
    }
    if (why == 0 && a.tolqua > 0 && q1 >= q0 * a.tolqua) why = 6;
    if (why == 0) break;
  }
  if (why != 0) return why;

  const int n = *a.nesup;
  for (int k = 0; k < n; ++k) {
    const int e = a.elsup[k];
    if (tet_pos(im.col(e), jkpt) != 0) im(1, e) = -im(1, e);
  }
  // A boundary face joined in place of a deleted tetrahedron names its new owner on the side
  // the deleted one stood.
  auto take_face = [&](int f, int e, int owner) {
    if (bf(4, f) == e) {
      bf(4, f) = owner;
    } else if (fs(4, f) == e) {
      fs(4, f) = owner;
    } else {
      say("  ## ERROR: MERPTOEVMET: INVALID TOPOLOGY FACE TETRAHEDRON (ID 5)").write();
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
  };
  auto broken = [&](int e, int x) {
    say("  ## ERROR: MERPTOE: INVALID VOIS. DATA BASE (INTERNAL ERROR ,ID ERR 1)").write();
    tet_lines(a.intmat, a.esuel, e);
    if (x > 0) tet_lines(a.intmat, a.esuel, x);
    dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  };
  for (int k = 0; k < n; ++k) {
    const int e = a.elsup[k];
    if (im(1, e) < 0) {
      im(1, e) = -im(1, e);
      const int ik = tet_pos(im.col(e), jkpt);
      const int ea = ev(ik, e), eb = ev(a.ilsup[k], e);
      if (ea >= 1 && eb >= 1) {
        if (!relink_tet(a.esuel, ea, e, eb)) broken(e, ea);
        if (!relink_tet(a.esuel, eb, e, ea)) broken(e, eb);
      } else if (ea < 0) {
        if (!relink_tet(a.esuel, eb, e, ea)) broken(e, eb);
        take_face(-ea, e, eb);
      } else {
        if (!relink_tet(a.esuel, ea, e, eb)) broken(e, ea);
        take_face(-eb, e, ea);
      }
      for (int j = 1; j <= 4; ++j) im(j, e) = 0;
      ++*a.nefree;
      continue;
    }
    im(a.ilsup[k], e) = jkpt;
    a.velem[e - 1] = a.vesup[k];
    a.qelem[e - 1] = a.qesup[k];
    a.helem[e - 1] = a.hesup[k];
  }
  a.lpoin[jrep - 1] = jkpt;
  return 0;
}

}  // namespace

int dravik::detail::collapse_edge_volume(VolumeCollapse& a) {
  bool took_ball = false;
  const int ierro = collapse_volume(a, took_ball);
  if (!took_ball) return ierro;
  const int three = 3, four = 4;
  for (int k = 0; k < *a.nesup; ++k) {
    int e = a.elsup[k];
    if (a.intmat[4 * (e - 1)] < 1) continue;
    int jerro = 0;
    chkvoi("MERPTOEVMET", &three, &four, a.npoin, a.nelem, a.nface, a.coord, a.intmat, a.esuel,
           a.bface, a.fsufa, a.lfasu, &e, &jerro, 11);
    if (jerro != 0) dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  return ierro;
}

int dravik::detail::collapse_layer_edge(VolumeMesh& mesh, Boundary& bnd, Metric& mt, Measures& ms,
                                        Stamps& st, const LayerCollapse& e) {
  CollapseArgs a{.member = Member::emetbl,
                 .word = "MERPTOEMETBL",
                 .check_label = "KR_LOC: MERPTOEMETBL",
                 .nelem = mesh.nelem,
                 .nface = mesh.nface,
                 .coord = mesh.coord,
                 .intmat = mesh.intmat,
                 .esuel = mesh.esuel,
                 .bface = bnd.bface,
                 .fsufa = bnd.fsufa,
                 .lfasu = bnd.lfasu,
                 .nconi = &mesh.nconi,
                 .bconi = bnd.bconi,
                 .lpoib = bnd.lpoib,
                 .lpoin = st.lpoin,
                 .npoin = mesh.npoin,
                 .mpoin = &mesh.mpoin,
                 .met = mt.met,
                 .ipoi1 = e.ipoi1,
                 .ipoi2 = e.ipoi2,
                 .ielem = e.ielem,
                 .velem = ms.velem,
                 .qelem = ms.qelem,
                 .helem = ms.helem,
                 .aface = ms.aface,
                 .qface = ms.qface,
                 .icrit = e.icrit,
                 .htar2 = e.htar2,
                 .tolqua = e.tolqua,
                 .gqmax = e.gqmax,
                 .solqua = e.solqua,
                 .sqmax = e.sqmax,
                 .fmark = st.fmark,
                 .tmark = st.tmark,
                 .mark = st.mark,
                 .mesup = e.mesup,
                 .nesup = e.nesup,
                 .elsup = e.elsup,
                 .ilsup = e.ilsup,
                 .colpoi = ms.colpoi,
                 .ilay3 = e.ilay3};
  return collapse_edge(a);
}

extern "C" {

void merptoemet(const int* /*ndimn*/, const int* /*nnode*/, const int* /*melem*/, const int* mpoin,
                const int* /*mboun*/, const int* /*mface*/, const int* npoin, int* nelem,
                int* nface, double* coord, int* intmat, int* esuel, int* bface, int* fsufa,
                int* lfasu, const int* /*nboun*/, const int* nconi, const int* /*nconr*/,
                const int* bconi, const double* /*bconr*/, const int* lpoib, int* lpoin,
                const int* /*nsurf*/, const int* /*bsurf*/, double* met, const int* ipoi1,
                const int* ipoi2, const int* ielem, double* velem, double* qelem, double* helem,
                double* aface, double* qface, const int* icrit, const double* htar2,
                const double* tolqua, const double* gqmax, const double* solqua,
                const double* sqmax, const int* iblmet, const int* colpoi, int* fmark, int* tmark,
                int* mark, const int* mesup, int* nesup, int* elsup, int* ilsup, int* ierro) {
  CollapseArgs a{.member = Member::emet,
                 .word = "MERPTOE",
                 .check_label = "KR_LOC: MERPTOEMET",
                 .nelem = nelem,
                 .nface = nface,
                 .coord = coord,
                 .intmat = intmat,
                 .esuel = esuel,
                 .bface = bface,
                 .fsufa = fsufa,
                 .lfasu = lfasu,
                 .nconi = nconi,
                 .bconi = bconi,
                 .lpoib = lpoib,
                 .lpoin = lpoin,
                 .npoin = npoin,
                 .mpoin = mpoin,
                 .met = met,
                 .ipoi1 = *ipoi1,
                 .ipoi2 = *ipoi2,
                 .ielem = *ielem,
                 .velem = velem,
                 .qelem = qelem,
                 .helem = helem,
                 .aface = aface,
                 .qface = qface,
                 .icrit = *icrit,
                 .htar2 = *htar2,
                 .tolqua = *tolqua,
                 .gqmax = *gqmax,
                 .solqua = *solqua,
                 .sqmax = *sqmax,
                 .fmark = fmark,
                 .tmark = tmark,
                 .mark = mark,
                 .mesup = *mesup,
                 .nesup = nesup,
                 .elsup = elsup,
                 .ilsup = ilsup,
                 .iblmet = *iblmet,
                 .colpoi = colpoi};
  dravik::run_entry([&] { *ierro = collapse_edge(a); });
}

void merptodeg(const int* /*ndimn*/, const int* /*nnode*/, const int* /*melem*/, const int* mpoin,
               const int* /*mboun*/, const int* /*mface*/, const int* npoin, int* nelem, int* nface,
               double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
               const int* /*nboun*/, const int* nconi, const int* /*nconr*/, const int* bconi,
               const double* /*bconr*/, const int* lpoib, int* lpoin, const int* /*nsurf*/,
               const int* /*bsurf*/, double* met, const int* ipoi1, const int* ipoi2,
               const int* ielem, double* velem, double* qelem, double* helem, double* aface,
               double* qface, const int* icrit, const double* htar2, const double* tolqua,
               const double* gqmax, const double* solqua, const double* sqmax, const int* ideg,
               int* degfr, int* fmark, int* tmark, int* mark, const int* mesup, int* nesup,
               int* elsup, int* ilsup, int* ierro) {
  CollapseArgs a{.member = Member::deg,
                 .word = "MERPTOE",
                 .check_label = "KR_LOC: MERPTOEMET",
                 .nelem = nelem,
                 .nface = nface,
                 .coord = coord,
                 .intmat = intmat,
                 .esuel = esuel,
                 .bface = bface,
                 .fsufa = fsufa,
                 .lfasu = lfasu,
                 .nconi = nconi,
                 .bconi = bconi,
                 .lpoib = lpoib,
                 .lpoin = lpoin,
                 .npoin = npoin,
                 .mpoin = mpoin,
                 .met = met,
                 .ipoi1 = *ipoi1,
                 .ipoi2 = *ipoi2,
                 .ielem = *ielem,
                 .velem = velem,
                 .qelem = qelem,
                 .helem = helem,
                 .aface = aface,
                 .qface = qface,
                 .icrit = *icrit,
                 .htar2 = *htar2,
                 .tolqua = *tolqua,
                 .gqmax = *gqmax,
                 .solqua = *solqua,
                 .sqmax = *sqmax,
                 .fmark = fmark,
                 .tmark = tmark,
                 .mark = mark,
                 .mesup = *mesup,
                 .nesup = nesup,
                 .elsup = elsup,
                 .ilsup = ilsup,
                 .ideg = *ideg,
                 .degfr = degfr};
  dravik::run_entry([&] { *ierro = collapse_edge(a); });
}

void merptoemetbl(const int* /*ndimn*/, const int* /*nnode*/, const int* /*melem*/,
                  const int* mpoin, const int* /*mboun*/, const int* /*mface*/, const int* npoin,
                  int* nelem, int* nface, double* coord, int* intmat, int* esuel, int* bface,
                  int* fsufa, int* lfasu, const int* /*nboun*/, const int* nconi,
                  const int* /*nconr*/, const int* bconi, const double* /*bconr*/, const int* lpoib,
                  int* lpoin, const int* /*nsurf*/, const int* /*bsurf*/, double* met,
                  const int* ipoi1, const int* ipoi2, const int* ielem, double* velem,
                  double* qelem, double* helem, double* aface, double* qface, const int* icrit,
                  const double* htar2, const double* tolqua, const double* gqmax,
                  const double* solqua, const double* sqmax, int* fmark, int* tmark, int* mark,
                  const int* colpoi, const int* /*coltet*/, const int* ilay3, const int* mesup,
                  int* nesup, int* elsup, int* ilsup, int* ierro) {
  CollapseArgs a{.member = Member::emetbl,
                 .word = "MERPTOEMETBL",
                 .check_label = "KR_LOC: MERPTOEMETBL",
                 .nelem = nelem,
                 .nface = nface,
                 .coord = coord,
                 .intmat = intmat,
                 .esuel = esuel,
                 .bface = bface,
                 .fsufa = fsufa,
                 .lfasu = lfasu,
                 .nconi = nconi,
                 .bconi = bconi,
                 .lpoib = lpoib,
                 .lpoin = lpoin,
                 .npoin = npoin,
                 .mpoin = mpoin,
                 .met = met,
                 .ipoi1 = *ipoi1,
                 .ipoi2 = *ipoi2,
                 .ielem = *ielem,
                 .velem = velem,
                 .qelem = qelem,
                 .helem = helem,
                 .aface = aface,
                 .qface = qface,
                 .icrit = *icrit,
                 .htar2 = *htar2,
                 .tolqua = *tolqua,
                 .gqmax = *gqmax,
                 .solqua = *solqua,
                 .sqmax = *sqmax,
                 .fmark = fmark,
                 .tmark = tmark,
                 .mark = mark,
                 .mesup = *mesup,
                 .nesup = nesup,
                 .elsup = elsup,
                 .ilsup = ilsup,
                 .colpoi = colpoi,
                 .ilay3 = *ilay3};
  dravik::run_entry([&] { *ierro = collapse_edge(a); });
}

void merptovemet(const int* /*ndimn*/, const int* /*nnode*/, const int* /*melem*/, const int* mpoin,
                 const int* /*mboun*/, const int* /*mface*/, const int* npoin, int* nelem,
                 int* nface, double* coord, int* intmat, int* esuel, int* bface, int* fsufa,
                 int* lfasu, const int* /*nboun*/, const int* /*nconi*/, const int* /*nconr*/,
                 const int* /*bconi*/, const double* /*bconr*/, const int* lpoib, int* lpoin,
                 const int* /*nsurf*/, const int* /*bsurf*/, double* met, const int* ipoi1,
                 const int* ipoi2, const int* ielem, const int* icrit, const double* hloc2,
                 const double* tolqua, const double* gqmax, int* /*fmark*/, int* tmark, int* mark,
                 double* velem, double* qelem, double* helem, const int* iblmet, const int* colpoi,
                 const int* /*coltet*/, const int* mesup, int* nesup, int* elsup, int* ilsup,
                 double* vesup, double* qesup, double* hesup, int* nefree, int* ierro) {
  VolumeCollapse a{.nelem = nelem,
                   .nface = nface,
                   .coord = coord,
                   .intmat = intmat,
                   .esuel = esuel,
                   .bface = bface,
                   .fsufa = fsufa,
                   .lfasu = lfasu,
                   .lpoib = lpoib,
                   .lpoin = lpoin,
                   .npoin = npoin,
                   .mpoin = mpoin,
                   .met = met,
                   .ipoi1 = *ipoi1,
                   .ipoi2 = *ipoi2,
                   .ielem = *ielem,
                   .icrit = *icrit,
                   .hloc2 = *hloc2,
                   .tolqua = *tolqua,
                   .gqmax = *gqmax,
                   .tmark = tmark,
                   .mark = mark,
                   .velem = velem,
                   .qelem = qelem,
                   .helem = helem,
                   .iblmet = *iblmet,
                   .colpoi = colpoi,
                   .mesup = *mesup,
                   .nesup = nesup,
                   .elsup = elsup,
                   .ilsup = ilsup,
                   .vesup = vesup,
                   .qesup = qesup,
                   .hesup = hesup,
                   .nefree = nefree};
  *ierro = dravik::detail::collapse_edge_volume(a);
}

void merptovemetcav(int64_t* izor, const int* niopt, int* iiopt, double* diopt, const int* ndimn,
                    const int* nnode, const int* melem, const int* mpoin, const int* mboun,
                    const int* mface, const int* npoin, int* nelem, int* nface, double* coord,
                    int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu, const int* nboun,
                    const int* nconi, const int* nconr, const int* bconi, const double* bconr,
                    const int* lpoib, int* lpoin, const int* nsurf, const int* tagsf, double* met,
                    const int* ipoi1, const int* ipoi2, const int* ielem, int* pmark, int* fmark,
                    int* tmark, int* mark, double* velem, double* qelem, double* helem,
                    double* aface, double* qface, const int*, const int* colpoi, int* coltet,
                    const int* mfsup, int* nfsup, int* fasup, const int* mesup, int* nesup,
                    int* elsup, int* ilsup, int* nefree, int* imem, int* ierro) {
  const int p1 = *ipoi1, p2 = *ipoi2;
  *ierro = 1;
  if (lpoin[p1 - 1] != p1 || lpoin[p2 - 1] != p2) return;
  if (*ielem < 1 || *ielem > *nelem || intmat[4 * (*ielem - 1)] == 0) return;
  const bool b1 = lpoib[p1 - 1] > 0, b2 = lpoib[p2 - 1] > 0;
  if (b1 && b2) return;
  // (removed, kept) candidates.
  int cand[2][2] = {{p2, p1}, {p1, p2}};
  int ncand = 2;
  if (b2) cand[0][0] = p1, cand[0][1] = p2, ncand = 1;
  if (b1) ncand = 1;
  const int nstat = 10, ngefa = 0, gefac = 0, nocolour = 0;
  int istat[10] = {0}, four = 4;
  double rstat[10] = {0};
  const double nohtar = -1;
  for (int c = 0; c < ncand; ++c) {
    const int jrep = cand[c][0], jkpt = cand[c][1];
    ball3(&four, npoin, nelem, intmat, esuel, tmark, mark, &jrep, ielem, mesup, nesup, elsup, ilsup,
          ierro);
    if (*ierro != 0) continue;
    inssethtar2(niopt, iiopt, diopt, &nohtar);
    *nfsup = 0;
    (void)mpoin, (void)mboun;  // the operator needs no room for points
    dravik::detail::insert_point(
        dravik::detail::cavity_mesh(izor, niopt, iiopt, diopt, ndimn, nnode, nconi, nconr, melem,
                                    mface, npoin, nboun, nelem, nface, coord, intmat, esuel, bface,
                                    fsufa, lfasu, lpoib, bconi, bconr, met, velem, helem, qelem,
                                    aface, qface, pmark, fmark, tmark, mark, coltet,
                                    {.ipoi1 = jkpt,
                                     .ngefa = ngefa,
                                     .gefac = &gefac,
                                     .nsurf = nsurf,
                                     .blref = tagsf,
                                     .colpoi = colpoi,
                                     .colfac = &nocolour}),
        {.mfsup = *mfsup,
         .nfsup = nfsup,
         .fasup = fasup,
         .mesup = *mesup,
         .nesup = nesup,
         .elsup = elsup,
         .imem = imem,
         .nstat = nstat,
         .istat = istat,
         .rstat = rstat,
         .ierro = ierro});
    if (*ierro == 0) {
      *nefree = istat[2];
      // The removed vertex now stands for the one it was merged onto.
      lpoin[jrep - 1] = jkpt;
      return;
    }
  }
}

}  // extern "C"
