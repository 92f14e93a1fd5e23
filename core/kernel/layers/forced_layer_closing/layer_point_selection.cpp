// A layer point keeps its successor once it has one, so a later call only reports it. The edge
// listing carries the face of every boundary edge, so that a wall point whose wall is not all
// layer surface stays on its wall. Outcomes that the mesh would not bear are refused rather than
// recorded: a refused move leaves the point without successor instead of a wall distance that
// its position does not have.
#include "core/kernel/layers/forced_layer_closing/layer_point_selection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/dumps/volume_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/work_storage.h"
#include "core/io/line_writers.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/layers/forced_layer/edge_alignment.h"
#include "core/kernel/layers/forced_layer/layer_point_moves_forms.h"
#include "core/kernel/layers/forced_layer_closing/layer_point_choice_forms.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/search/line_tests.h"
#include "core/kernel/services/topology/point_edges.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"
#include "core/kernel/volume/edge_operators/edge_operators_forms.h"

namespace dravik::detail {

// What one selection pass reads and changes.
struct SelectionRecords {
  VolumeMesh mesh;
  Boundary bnd;
  Metric mt;
  Measures ms;
  Stamps st;
  LayerFields fl = {};  // grapw: the gradient weighed, the caller's grapw or gradf
  const int *bsurf = nullptr, *blref = nullptr;
  int nblref = 0;
  int ilayer = 0, nplay = 0, front_stride = 1;
  const int* front = nullptr;  // the layer points, front[front_stride * (i - 1)]
  int* succ = nullptr;         // blpoi, or ledg2
  const double* sizlay = nullptr;
  int ilay1 = 0, ilay2 = 0, ilay3 = 0;
  int* ledge = nullptr;
  bool report_only = false;  // the earlier variant: weighs the edges, changes nothing
};

void select_layer_points(const SelectionRecords& r);
// The earlier variant's first step: gradf made unit in place, the null ones reported.
void normalise_gradient(const SelectionRecords& r, double* gradf);

}  // namespace dravik::detail

namespace {

using dravik::detail::EdgeChoice;
using dravik::detail::EdgeList;
using dravik::detail::PointEdgeStatus;
using dravik::detail::print_line;
using dravik::detail::say;
using dravik::detail::SelectionRecords;

constexpr int kSelectionBall = 500, kSelectionEdges = 500, kSelectionFaces = 500;
constexpr int kSelectionOperatorBall = 3000;
// A move may raise the distance error by this fraction of its length before it counts as wrong.
constexpr double kRiseTolerance = 1e-2;
struct SelectionLists : dravik::WorkUse<int> {
  static constexpr char name[] = "LAYER POINT SELECTION LISTS";
};
struct SelectionScores : dravik::WorkUse<double> {
  static constexpr char name[] = "LAYER POINT SELECTION SCORES";
};
struct SelectionDumpEdges : dravik::WorkUse<int> {
  static constexpr char name[] = "LAYER POINT SELECTION DUMP";
};

// What a writer returns when its file is complete on disk (DRAVIK_WRITE_OK of the writers'
// frame, whose C++ half clashes with the kernel's message helper).
constexpr int kSelectionWritten = 0;

[[noreturn]] void stop_selection(int code) {
  std::fflush(stdout);
  dravik::raise_exit(code);
}

// The new point's wall distance, field and gradient: weights of its vertices where the target
// was found before the split.
struct FieldCarry {
  int n = 0, v[4] = {0, 0, 0, 0};
  double w[4] = {0, 0, 0, 0};
};

class LayerPointSelector {
 public:
  explicit LayerPointSelector(SelectionRecords r)
      : r_(r),
        ints_(2 * kSelectionBall + 3 * kSelectionEdges + 2 * kSelectionFaces +
              2 * kSelectionOperatorBall),
        reals_(2 * kSelectionOperatorBall) {}

  void run() {
    const int four = 4;
    setbase(&four, r_.mesh.npoin, r_.mesh.nelem, r_.mesh.intmat, r_.st.base);
    for (int i = 1; i <= r_.nplay; ++i) column(r_.front[r_.front_stride * (i - 1)]);
    summary();
  }

 private:
  int* elsup() { return ints_.data(); }
  int* ilsup() { return ints_.data() + kSelectionBall; }
  int* pedge() { return ints_.data() + 2 * kSelectionBall; }
  int* pedfr() { return pedge() + kSelectionEdges; }
  int* eledg() { return pedfr() + kSelectionEdges; }
  int* fasup() { return eledg() + kSelectionEdges; }
  int* ifsup() { return fasup() + kSelectionFaces; }
  int* opel() { return ifsup() + kSelectionFaces; }
  int* opil() { return opel() + kSelectionOperatorBall; }
  const double* xyz(int p) const { return r_.mesh.coord + 3 * (p - 1); }
  const double* grad(int p) const { return r_.fl.grapw + 3 * (p - 1); }
  double distance(int a, int b) const {
    const double *x = xyz(a), *y = xyz(b);
    return std::hypot(y[0] - x[0], y[1] - x[1], y[2] - x[2]);
  }
  // e . grad(a), e the unit vector from a to b.
  double alignment(int a, int b) const {
    const double *x = xyz(a), *y = xyz(b), *g = grad(a);
    const double l = distance(a, b);
    if (!(l > 0)) return 0;
    return ((y[0] - x[0]) * g[0] + (y[1] - x[1]) * g[1] + (y[2] - x[2]) * g[2]) / l;
  }
  bool layer_surface(int f) const {
    const int ref = r_.bnd.lfasu[f - 1];
    return ref >= 1 && ref <= r_.nblref && r_.blref[ref - 1] != 0;
  }

  // The edges around p from the germ into pedge/pedfr/eledg, its ball into elsup/ilsup.
  PointEdgeStatus list_edges(int p, int germ) {
    return dravik::detail::list_point_edges(r_.mesh, r_.st.pmark, r_.st.tmark, r_.st.mark, p, germ,
                                            {kSelectionBall, &nesup_, elsup(), ilsup(),
                                             kSelectionEdges, &npedg_, pedge(), pedfr(), eledg()});
  }
  void print_edges() {
    dravik::ffmt::List a = say("      edges  ");
    dravik::detail::put(a, pedge(), npedg_).write();
    dravik::ffmt::List b = say(" bdry-edges  ");
    dravik::detail::put(b, pedfr(), npedg_).write();
  }

  void column(int p) {
    if (p < 1 || p > *r_.mesh.npoin) {
      print_line("  ## ERROR: BLPOINT: INVALID LAYER POINT ", p);
      stop_selection(DRAVIK_EXIT_TOPOLOGY);
    }
    print_line(" ", p, " color ", r_.ms.colpoi[p - 1]);
    const int q = r_.succ[p - 1];
    if (q != 0) {
      continued(p, q);
      return;
    }
    const PointEdgeStatus listed = list_edges(p, r_.st.base[p - 1]);
    if (listed != PointEdgeStatus::listed) {
      say("  ## ERROR: BLPOINT: CANNOT COMPUTE SURRONDING EDGES ").write();
      print_line(" IP ", p);
      stop_selection(listed == PointEdgeStatus::bad_germ ? DRAVIK_EXIT_TOPOLOGY
                                                         : DRAVIK_EXIT_BUFFER);
    }
    const int tryvol = volume_edges(p);
    print_line(" point ip ", p, " tryvol ", tryvol);
    print_edges();
    EdgeChoice first, second;
    double coop[3] = {0, 0, 0};
    scan(p, tryvol, first, second, coop);
    print_line(" layer ver. ", p, " --> edge ", first.is);
    print_line(" second choice layer ver. ", p, " --> edge ", second.is);
    if (r_.report_only || first.is == 0) {
      ++remaining_;
      return;
    }
    decide(p, tryvol, first, second, coop);
  }

  void continued(int p, int q) {
    print_line(" selection-1 ip ", p, " colpoi(ip) ", r_.ms.colpoi[p - 1], " conn, to ", q);
    if (q >= 1 && q <= *r_.mesh.npoin) {
      print_line(" selection-1 dispw ", r_.fl.dispw[q - 1]);
      print_line(" selection-1 distance ", p, q, " = ", distance(p, q));
      print_line(" selection-1 alignement ", alignment(p, q));
    }
    ++selected_;
  }

  // 1 when p continues through the volume: an interior point, or a wall point all of whose
  // boundary faces are layer surfaces.
  int volume_edges(int p) {
    if (r_.bnd.lpoib[p - 1] == 0) return 1;
    int seed = 0;
    for (int k = 0; k < npedg_ && seed == 0; ++k) seed = pedfr()[k];
    if (seed == 0) {
      print_line("  ## ERROR: BOUNDARY POINT, IP ", p);
      say("  NO NEIGH. FACES !, CHECK THE MESH").write();
      if (r_.report_only) {
        dravik::ffmt::List l = say("  NEIGH. POINTS ");
        dravik::detail::put(l, pedge(), npedg_).write();
      }
      stop_selection(DRAVIK_EXIT_TOPOLOGY);
    }
    const int cap = kSelectionFaces;
    int nfsup = 0, ierro = 0;
    ballfr(&r_.mesh.nnode, r_.mesh.npoin, r_.mesh.nface, r_.bnd.bface, r_.bnd.fsufa, r_.st.fmark,
           r_.st.mark, &p, &seed, &cap, &nfsup, fasup(), ifsup(), &ierro);
    if (ierro != 0) {
      say("  ## ERROR: BLPOINT : CANNOT COMPUTE FACES SURROUNDING POINT ").write();
      print_line(" POINT ", p, " FACE ", seed);
      const int* v = r_.bnd.bface + r_.mesh.nnode * (seed - 1);
      print_line("  FACE  = ", v[0], v[1], v[2]);
      stop_selection(nfsup >= cap ? DRAVIK_EXIT_BUFFER : DRAVIK_EXIT_TOPOLOGY);
    }
    for (int k = 0; k < nfsup; ++k)
      if (!layer_surface(fasup()[k])) return 0;
    return 1;
  }

  // Prints every edge weighed and aims coop at each new first choice.
  class Watch final : public dravik::detail::EdgeScanWatch {
   public:
    Watch(LayerPointSelector& s, int p, double* coop) : s_(s), p_(p), coop_(coop) {}
    bool admits(int q) override {
      if (!s_.r_.report_only) return true;
      const int c = s_.r_.ms.colpoi[q - 1];
      return c == 0 || c == s_.r_.ilay3;
    }
    void tried(int q, double defect, const EdgeChoice& first) override {
      const double lmin = s_.r_.report_only ? 1e30 : first.defect;
      print_line(" trying point ", q, s_.r_.bnd.lpoib[q - 1], "dis. to opt. ", defect,
                 " current lmin ", lmin);
    }
    void better(const EdgeChoice& edge, const double* unit) override {
      if (s_.r_.report_only) return;
      double dot = edge.defect;
      dravik::detail::aim_layer_target(
          s_.r_.mesh, s_.r_.bnd, s_.r_.fl.grapw, s_.r_.sizlay[s_.r_.ilay1 - 1],
          {p_, edge.is, s_.pedfr()[edge.ied - 1], unit}, &dot, coop_, true);
    }

   private:
    LayerPointSelector& s_;
    int p_;
    double* coop_;
  };

  void scan(int p, int tryvol, EdgeChoice& first, EdgeChoice& second, double* coop) {
    const EdgeList el{kSelectionEdges, &npedg_, pedge(), pedfr(), eledg()};
    Watch watch(*this, p, coop);
    dravik::detail::scan_aligned_edges(r_.mesh.coord, p, grad(p), tryvol == 1, el, first, second,
                                       &watch);
    // The earlier variant records no choice at all.
    if (r_.report_only) first = second = EdgeChoice{};
  }

  void decide(int p, int tryvol, EdgeChoice first, const EdgeChoice& second, const double* coop) {
    const double s = r_.sizlay[r_.ilay1 - 1];
    for (int npass = 0;; ++npass) {
      const int q = first.is;
      const double d = r_.fl.dispw[q - 1];
      print_line("  TRYVOL ", tryvol);
      print_line("  POINT  = ", p, r_.ms.colpoi[p - 1]);
      print_line("  ISMIN  = ", q, r_.ms.colpoi[q - 1]);
      print_line("  DISPW(", q, ") = ", d);
      print_line("  BASE  COORD(", p, ") = ", xyz(p)[0], xyz(p)[1], xyz(p)[2]);
      print_line("  SELEC COORD(", q, ") = ", xyz(q)[0], xyz(q)[1], xyz(q)[2]);
      print_line("  OPTI  COOP ", coop[0], coop[1], coop[2]);
      const double u[3] = {coop[0] - xyz(p)[0], coop[1] - xyz(p)[1], coop[2] - xyz(p)[2]};
      const double dist = std::hypot(u[0], u[1], u[2]);
      print_line("  DISTANCE OPT EDGE ", dist);
      if (dist == 0) {
        say(" OPTIMAL POINT AND BASE POINT IDENTICAL ").write();
        stop_selection(DRAVIK_EXIT_ERROR);
      }
      const double* g = grad(p);
      print_line("  ALIGNEMENT OPT ", (u[0] * g[0] + u[1] * g[1] + u[2] * g[2]) / dist);

      if (std::abs(d) < 0.4 * s) {
        ++removed_;
        const int four = 4;
        setbaseesup(&four, r_.mesh.npoin, r_.mesh.nelem, r_.mesh.intmat, &nesup_, elsup(),
                    r_.st.base);
        for (int k = 0; k < nesup_; ++k) r_.ledge[elsup()[k] - 1] = 1;
        return;
      }
      if (std::abs(d - s) < 0.01 * s && std::abs(first.defect) < 1e-6) {
        r_.succ[p - 1] = q;
        r_.ms.colpoi[q - 1] = 0;
        ++selected_;
        return;
      }
      if (std::abs(d) < 1.2 * s) {
        move(p, first, s, coop);
        return;
      }
      print_line(" ", p, " trying a BL insert, npass ", npass);
      if (insert(p, first, coop, npass)) return;
      if (npass == 0 && second.is != 0) {
        first = second;
        continue;
      }
      print_line(" ", p, " insert reject, npass ", npass);
      ++remaining_;
      return;
    }
  }

  // A live boundary face holding wall point q, found on q's ball from germ; 0 when none.
  int face_at(int q, int germ) {
    const int four = 4, cap = kSelectionOperatorBall;
    int n = 0, ierro = 0;
    ball3(&four, r_.mesh.npoin, r_.mesh.nelem, r_.mesh.intmat, r_.mesh.esuel, r_.st.tmark,
          r_.st.mark, &q, &germ, &cap, &n, opel(), opil(), &ierro);
    if (ierro != 0) return 0;
    for (int k = 0; k < n; ++k)
      for (int i = 1; i <= 4; ++i) {
        const int f = -r_.mesh.esuel[4 * (opel()[k] - 1) + i - 1];
        if (i != opil()[k] && f > 0 && r_.bnd.bface[4 * (f - 1)] > 0) return f;
      }
    return 0;
  }

  void move(int p, const EdgeChoice& c, double s, const double* coop) {
    const int q = c.is;
    print_line(" ", p, " trying to move point", q, " to BL size ");
    print_line("  move is ", q, " distance ", r_.fl.dispw[q - 1], " size req. ", s);
    const double e0 = std::abs(r_.fl.dispw[q - 1] - s);
    // The carried distance of the moved point is exact only to a small fraction of the step (its
    // rounding, a gradient a little off the edge): only a rise beyond that is a wrong move.
    const double* xq = xyz(q);
    const double step =
        std::sqrt((coop[0] - xq[0]) * (coop[0] - xq[0]) + (coop[1] - xq[1]) * (coop[1] - xq[1]) +
                  (coop[2] - xq[2]) * (coop[2] - xq[2]));
    int iface = 0;
    if (r_.bnd.lpoib[q - 1] != 0) {
      iface = pedfr()[c.ied - 1];
      if (iface == 0) iface = face_at(q, c.ie);
    }
    int nesup = 0, imem = 0, iel = 0;
    const dravik::detail::LayerMove mv{.ipoi1 = q,
                                       .ielem = c.ie,
                                       .iface = iface,
                                       .coop = coop,
                                       .icrit = 1,
                                       .htar2 = -1,
                                       .tolqua = -1,
                                       .gqmax = -1,
                                       .mesup = kSelectionOperatorBall,
                                       .nesup = &nesup,
                                       .elsup = opel(),
                                       .ilsup = opil(),
                                       .vlsup = reals_.data(),
                                       .qlsup = reals_.data() + kSelectionOperatorBall,
                                       .imem = &imem,
                                       .iel = &iel};
    const int code =
        dravik::detail::move_layer_point(r_.mesh, r_.bnd, r_.mt, r_.ms, r_.st, r_.fl, mv);
    if (code != 0) {
      print_line(" ", p, " move reject, code ", code);
      ++remaining_;
      return;
    }
    const double e1 = std::abs(r_.fl.dispw[q - 1] - s);
    if (e1 > e0 + kRiseTolerance * step) {
      say(" ## WARNING: BLPOINT: MOVE INCREASING DISTANCE TO OPTIMAL SIZE ! ").write();
      print_line(" INITIAL ERROR ", e0, " NEW ERROR ", e1);
      stop_selection(DRAVIK_EXIT_ERROR);
    }
    print_line(" move distance ", p, q, " = ", distance(p, q));
    print_line(" move alignement ", std::abs(1 - alignment(p, q)));
    r_.succ[p - 1] = q;
    r_.ms.colpoi[q - 1] = 0;
    r_.fl.dispw[q - 1] = s;
    ++moved_;
  }

  // Where coop sits among p's ball (the listing's), as weights of the vertices of the
  // tetrahedron holding it; along the edge (p, q) when none does.
  FieldCarry carry_at(int p, int q, const double* coop) {
    FieldCarry c;
    const int three = 3;
    for (int k = 0; k < nesup_; ++k) {
      int e = elsup()[k], ans = -1, neg[4];
      double bary[4];
      isintet2loc(&three, r_.mesh.npoin, r_.mesh.nelem, r_.mesh.coord, coop, r_.mesh.intmat, &e,
                  bary, &ans, neg);
      const double sum = bary[0] + bary[1] + bary[2] + bary[3];
      if (ans != 0 || !(sum > 0)) continue;
      c.n = 4;
      for (int i = 0; i < 4; ++i) {
        c.v[i] = r_.mesh.intmat[4 * (e - 1) + i];
        c.w[i] = std::max(bary[i], 0.0) / sum;
      }
      return c;
    }
    const double *x = xyz(p), *y = xyz(q);
    const double e[3] = {y[0] - x[0], y[1] - x[1], y[2] - x[2]};
    const double l2 = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
    double t =
        l2 > 0 ? ((coop[0] - x[0]) * e[0] + (coop[1] - x[1]) * e[1] + (coop[2] - x[2]) * e[2]) / l2
               : 0;
    t = std::min(1.0, std::max(0.0, t));
    c.n = 2;
    c.v[0] = p, c.v[1] = q, c.w[0] = 1 - t, c.w[1] = t;
    return c;
  }
  void carry(const FieldCarry& c, int n) {
    double dw = 0, fd = 0, g[3] = {0, 0, 0};
    for (int i = 0; i < c.n; ++i) {
      const int v = c.v[i] - 1;
      dw += c.w[i] * r_.fl.dispw[v];
      fd += c.w[i] * r_.fl.field[v];
      for (int k = 0; k < 3; ++k) g[k] += c.w[i] * r_.fl.grapw[3 * v + k];
    }
    r_.fl.dispw[n - 1] = dw;
    r_.fl.field[n - 1] = fd;
    const double l = std::hypot(g[0], g[1], g[2]);
    for (int k = 0; k < 3; ++k)
      r_.fl.grapw[3 * (n - 1) + k] = l > 0 ? g[k] / l : r_.fl.grapw[3 * (c.v[0] - 1) + k];
  }

  bool insert(int p, const EdgeChoice& c, const double* coop, int npass) {
    const FieldCarry fields = carry_at(p, c.is, coop);
    int nesup = 0, iopen = 0, iface = 0, imem = 0, idiag = 0;
    const dravik::detail::LayerSplit sp{.ipoi1 = p,
                                        .ipoi2 = c.is,
                                        .ielem = c.ie,
                                        .poi1 = 0,
                                        .coorp = coop,
                                        .icrit = 1,
                                        .htar2 = -1,
                                        .tolqua = -1,
                                        .gqmax = -1,
                                        .solqua = -1,
                                        .sqmax = -1,
                                        .mesup = kSelectionOperatorBall,
                                        .nesup = &nesup,
                                        .elsup = opel(),
                                        .ilsup = opil(),
                                        .iopen = &iopen,
                                        .iface = &iface,
                                        .imem = &imem,
                                        .idiag = &idiag};
    if (dravik::detail::split_layer_edge(r_.mesh, r_.bnd, r_.bsurf, r_.mt, r_.fl.metfd, r_.ms,
                                         r_.st, sp) != 0)
      return false;
    const int n = *r_.mesh.npoin, four = 4;
    carry(fields, n);
    ++inserted_;
    r_.ms.colpoi[n - 1] = 0;
    r_.ms.colpoi[c.is - 1] = 0;
    // The split renumbers half of every shell tetrahedron: the new point's ball gives every
    // vertex around it a live germ, and a germ of p for its ball.
    int germ = 0;
    for (int k = 0; k < nesup; ++k) {
      r_.ms.coltet[opel()[k] - 1] = 0;
      if (germ == 0 && dravik::detail::tet_pos(r_.mesh.intmat + 4 * (opel()[k] - 1), p) != 0)
        germ = opel()[k];
    }
    setbaseesup(&four, r_.mesh.npoin, r_.mesh.nelem, r_.mesh.intmat, &nesup, opel(), r_.st.base);
    r_.succ[p - 1] = n;
    r_.succ[n - 1] = 0;
    print_line(" ", p, " insertion ok , npass ", npass);
    print_line(" size ", n, " = ", r_.fl.dispw[n - 1]);
    print_line(" distance ", p, n, " = ", distance(p, n));
    print_line(" alignement ", std::abs(1 - alignment(p, n)));
    const PointEdgeStatus again = list_edges(p, germ);
    if (again == PointEdgeStatus::listed || again == PointEdgeStatus::edges_full) {
      for (int k = 0; k < nesup_; ++k) {
        r_.ms.coltet[elsup()[k] - 1] = 0;
        r_.ledge[elsup()[k] - 1] = 1;
      }
      setbaseesup(&four, r_.mesh.npoin, r_.mesh.nelem, r_.mesh.intmat, &nesup_, elsup(),
                  r_.st.base);
    } else {
      for (int k = 0; k < nesup; ++k)
        if (dravik::detail::tet_pos(r_.mesh.intmat + 4 * (opel()[k] - 1), p) != 0)
          r_.ledge[opel()[k] - 1] = 1;
    }
    print_line(" verification edges ierro ", again == PointEdgeStatus::listed ? 0 : 1);
    print_edges();
    return true;
  }

  void summary() {
    namespace f = dravik::ffmt;
    const std::string line = "  " + f::I(r_.ilayer, 3) + "th LAYER " + f::I(0, 6) +
                             "  STD-INSERTED " + f::I(inserted_, 6) + "  BL-INSERTED" +
                             f::I(selected_, 6) + "  SELECTIONNED " + f::I(moved_, 6) + " MOVED " +
                             f::I(remaining_, 6) + "  REMAINING   AMONG " + f::I(r_.nplay, 10);
    std::printf("%s\n", line.c_str());
    print_line(" REMOVED ", removed_);
    int nsel = 0, norph = 0;
    for (int i = 1; i <= r_.nplay; ++i) {
      const int p = r_.front[r_.front_stride * (i - 1)];
      if (r_.succ[p - 1] < 1) {
        print_line(" POINT ", p, " IS ORPHAN");
        ++norph;
      } else {
        ++nsel;
      }
    }
    print_line(" DEBUG NSEL", nsel, " NORPH ", norph, " TOTAL ", nsel + norph, " AMONG ", r_.nplay);
    if (dbugf > 0) dump(nsel);
    if (norph > 0) say("  ## TEMPORARY ERROR: OUTER LAYER SEEMS TOO LARGE ! => MUST STOP ").write();
  }

  // The layer points joined to their successors, for a debugging run.
  void dump(int nsel) {
    static const char kName[] = "edgbl.meshb";
    dravik::WorkLease<SelectionDumpEdges> rows(5 * std::max(nsel, 1));
    int* inpoed = rows.data();
    int* refs = rows.data() + 4 * std::max(nsel, 1);
    int n = 0;
    for (int i = 1; i <= r_.nplay; ++i) {
      const int p = r_.front[r_.front_stride * (i - 1)], q = r_.succ[p - 1];
      if (q < 1 || n == nsel) continue;
      inpoed[4 * n] = p, inpoed[4 * n + 1] = q, inpoed[4 * n + 2] = inpoed[4 * n + 3] = 0;
      refs[n++] = r_.ilay2;
    }
    if (zmfwrtedg(kName, &r_.mesh.ndimn, r_.mesh.npoin, &n, r_.mesh.coord, inpoed, refs,
                  static_cast<int>(sizeof kName - 1)) != kSelectionWritten)
      dravik::raise_write_failure(kName);
  }

  SelectionRecords r_;
  dravik::WorkLease<SelectionLists> ints_;
  dravik::WorkLease<SelectionScores> reals_;
  int nesup_ = 0, npedg_ = 0;
  int inserted_ = 0, selected_ = 0, moved_ = 0, remaining_ = 0, removed_ = 0;
};

}  // namespace

void dravik::detail::select_layer_points(const SelectionRecords& r) {
  print_line(" ** entering blpoint ", r.ilay1, r.ilay2, r.ilay3);
  LayerPointSelector(r).run();
}

void dravik::detail::normalise_gradient(const SelectionRecords& r, double* gradf) {
  int nul = 0;
  for (int p = 1; p <= *r.mesh.npoin; ++p) {
    double* g = gradf + 3 * (p - 1);
    const double l = std::hypot(g[0], g[1], g[2]);
    if (l >= 0.1) {
      for (int k = 0; k < 3; ++k) g[k] /= l;
      continue;
    }
    ++nul;
    say("   ").write();
    say("  ## ERROR: BL_POINT: GRADIANT OF THE DISTANCE MAP IS NULL ! ").write();
    say("  ==> PEHARPS THE GEOMETRY IS TOO THIN, NEED AT LEAST 4 LAYERS OF ELEMENTS ").write();
    say("  BEETWEEN WALLS ").write();
    say("  TEMPORARY STOP, WILL USE CLASSICAL NORMALS ").write();
    print_line("  POINT ", p);
    print_line(" NRM-GRAD ", l);
    print_line("  DISTANCE ", r.fl.dispw[p - 1]);
    const int ib = r.bnd.lpoib[p - 1];
    print_line("  LPOIB ", ib);
    if (ib > 0) print_line("  BCONI  ", r.bnd.bconi[r.mesh.nconi * (ib - 1) + 3]);
  }
  print_line(" Number of nul components ", nul);
  if (dbugf <= 0) return;
  static const char kName[] = "norbl.meshb";
  const int none = 0;
  if (zmfwrtmsh4(kName, &r.mesh.ndimn, r.mesh.npoin, &none, r.mesh.nface, r.mesh.coord,
                 r.mesh.intmat, r.bnd.bface, r.bnd.lfasu, gradf,
                 static_cast<int>(sizeof kName - 1)) != kSelectionWritten)
    dravik::raise_write_failure(kName);
}

namespace {

// The layer side: the front (every stride-th entry), its successors, the fields carried and the
// gradient weighed (fl.grapw).
void set_front(SelectionRecords& r, const dravik::detail::LayerFields& fl, const int* bsurf,
               const int* blref, int nblref, int ilayer, int nplay, int stride, const int* front,
               int* succ, const double* sizlay, int ilay1, int ilay2, int ilay3, int* ledge,
               bool report_only) {
  r.fl = fl;
  r.bsurf = bsurf, r.blref = blref, r.nblref = nblref;
  r.ilayer = ilayer, r.nplay = nplay;
  r.front_stride = stride, r.front = front, r.succ = succ;
  r.sizlay = sizlay;
  r.ilay1 = ilay1, r.ilay2 = ilay2, r.ilay3 = ilay3;
  r.ledge = ledge;
  r.report_only = report_only;
}

}  // namespace

extern "C" {

void blpoint(const int* ilayer, const int* nopt, const int* iopt, const double* dopt,
             const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
             const int* nnmet, const int* mpoin, const int* melem, const int* mface,
             const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
             int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr,
             const int* npoli, const int* nstol, const int* nline, const int* nstos,
             const int* nsurf, const int* llin1, const int* llin2, const int* lsur1,
             const int* lsur2, const int* bsurf, int* lpoib, int* base, int* lpoin, int* pmark,
             int* tmark, int* fmark, int* mark, double* field, double* metfd, double* velem,
             double* qelem, double* aface, double* qface, int* colpoi, int* coltet, double* dispw,
             double* grapw, double* met, const int* nldat, const int* mplay, const int* mlnor,
             const int* nplay, const int* nlnor, const int* bldat, int* blpoi, const double* blnor,
             const double* blcoo, const int* nlay, const double* sizlay, const int* ilay1,
             const int* ilay2, const int* ilay3, const int* nfabo, const int* bfabo,
             const int* nblref, const int* blref, double* vpoin, double* vpoi1, const int* medge,
             int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ledg3, int* ierro) {
  (void)nopt, (void)iopt, (void)dopt, (void)npoli, (void)nstol, (void)nline, (void)nstos,
      (void)nsurf, (void)llin1, (void)llin2, (void)lsur1, (void)lsur2, (void)mplay, (void)mlnor,
      (void)nlnor, (void)blnor, (void)blcoo, (void)nlay, (void)nfabo, (void)bfabo, (void)vpoin,
      (void)vpoi1, (void)medge, (void)inpoed, (void)ledg1, (void)ledg2, (void)ledg3;
  if (*ierro != 0) {
    print_line(" ** entering blpoint ", *ilay1, *ilay2, *ilay3);
    return;
  }
  SelectionRecords r{
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .mt = {.nnmet = *nnmet, .met = met},
      .ms = dravik::detail::argument_measures(velem, qelem, aface, qface, colpoi, coltet),
      .st = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark)};
  set_front(r, {.dispw = dispw, .grapw = grapw, .metfd = metfd, .field = field}, bsurf, blref,
            *nblref, *ilayer, *nplay, *nldat, bldat, blpoi, sizlay, *ilay1, *ilay2, *ilay3, ledge,
            false);
  dravik::run_entry([&] { dravik::detail::select_layer_points(r); });
}

void blpointold(const int* ilayer, const int* nopt, const int* iopt, const double* dopt,
                const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                const int* nnmet, const int* mpoin, const int* melem, const int* mface,
                const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord,
                int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
                double* bconr, const int* npoli, const int* nstol, const int* nline,
                const int* nstos, const int* nsurf, const int* llin1, const int* llin2,
                const int* lsur1, const int* lsur2, const int* bsurf, int* lpoib, int* base,
                int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* field,
                double* usrmet1, double* velem, double* qelem, double* aface, double* qface,
                int* colpoi, int* coltet, double* dispw, double* gradf, double* hessf, double* met,
                const int* nlay, const double* sizlay, const int* nplay, const int* ilay1,
                const int* ilay2, const int* ilay3, const int* nfabo, const int* bfabo,
                const int* nblref, const int* blref, double* vpoin, double* vpoi1, const int* medge,
                int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ledg3) {
  (void)nopt, (void)iopt, (void)dopt, (void)npoli, (void)nstol, (void)nline, (void)nstos,
      (void)nsurf, (void)llin1, (void)llin2, (void)lsur1, (void)lsur2, (void)hessf, (void)nlay,
      (void)nfabo, (void)bfabo, (void)vpoin, (void)vpoi1, (void)medge, (void)inpoed, (void)ledg3;
  SelectionRecords r{
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .mt = {.nnmet = *nnmet, .met = met},
      .ms = dravik::detail::argument_measures(velem, qelem, aface, qface, colpoi, coltet),
      .st = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark)};
  set_front(r, {.dispw = dispw, .grapw = gradf, .metfd = usrmet1, .field = field}, bsurf, blref,
            *nblref, *ilayer, *nplay, 1, ledg1, ledg2, sizlay, *ilay1, *ilay2, *ilay3, ledge, true);
  dravik::run_entry([&] {
    dravik::detail::normalise_gradient(r, gradf);
    dravik::detail::select_layer_points(r);
  });
}

}  // extern "C"
