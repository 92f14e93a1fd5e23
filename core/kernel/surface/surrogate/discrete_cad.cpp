#include "core/kernel/surface/surrogate/discrete_cad.h"

#include <cstdio>
#include <cstdlib>

#include "core/dumps/background_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/io/geometry_export.h"
#include "core/kernel/services/topology/line_recovery_steps.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"

namespace dravik::detail {

namespace {

constexpr int kCorners = 5000;
constexpr int kCornerLines = 5000;
constexpr int kBallFaces = 300;

struct CornerHeads : WorkUse<int> {
  static constexpr char name[] = "KR_DCAD CORNERS";
};
struct CornerLines : WorkUse<int> {
  static constexpr char name[] = "KR_DCAD CORNER LINES";
};
struct LineRuns : WorkUse<int> {
  static constexpr char name[] = "KR_DCAD LINE RUNS";
};

[[noreturn]] void dcad_exit(int code) {
  std::fflush(stdout);
  raise_exit(code);
}

// The caller's arrays of kr_dcad, by their names.
struct DiscreteCadArrays {
  int ndimn, nnode, npoin, nface, mboun, nconi, mline, msurf, medge;
  const double* coord;
  const int *bface, *fsufa, *lfasu;
  int *mark, *pmark, *fmark, *lpoib, *nboun, *bconi, *nline, *nlin2, *dlin1, *dlin2;
  int *nsur1, *nsur2, *dsur1, *dsur2, *inpoed, *ierro;
};

class DiscreteCad final : public LineStartWatch {
 public:
  explicit DiscreteCad(const DiscreteCadArrays& a)
      : a_(a),
        s_{&a.nnode, &a.npoin, &a.nface, a.bface, a.fsufa, a.lfasu, a.pmark, a.fmark, a.mark},
        bc_(table(a.bconi, a.nconi)),
        lines_(table<4>(a.dlin1)),
        ip_(table<2>(a.inpoed)) {}

  void run();

  void missing(int r1, int r2) override { print_line(" line ", r1, r2, " does not exist "); }
  void started(int l) override;

 private:
  int surfaces() const;
  void classify();
  void number_line_points();
  void loops();
  void write_files();
  void summary() const;
  int face_on_first_edge(int l, int r) const;

  const DiscreteCadArrays& a_;
  LineSurface s_;
  DynTable<int> bc_;
  Table<int, 4> lines_;
  Table<int, 2> ip_;
  int nsurf_ = 0, nkind_[3] = {0, 0, 0};
  int point_ = 0, face_ = 0;  // the end point whose lines are being started, and its face
};

int DiscreteCad::surfaces() const {
  int n = 0;
  for (int f = 1; f <= a_.nface; ++f)
    if (s_.v(1, f) > 0 && s_.ref(f) > n) n = s_.ref(f);
  return n;
}

void DiscreteCad::run() {
  *a_.nboun = *a_.nline = *a_.nlin2 = 0;
  nsurf_ = surfaces();
  *a_.nsur1 = nsurf_;
  if (a_.medge < nsurf_) {
    print_line("  ## ERROR: KR_DCAD: INCREASE MEDGE ", a_.medge);
    print_line("  MUST BE AT LEAD > nsurf ", nsurf_);
    dcad_exit(DRAVIK_EXIT_BUFFER);
  }
  for (int r = 1; r <= nsurf_; ++r) ip_(1, r) = ip_(2, r) = 0;
  for (int p = 0; p < a_.npoin; ++p) a_.lpoib[p] = 0;
  classify();
  number_line_points();
  bool undefined = false;
  for (int b = 1; b <= *a_.nboun; ++b)
    if (bc_(5, b) == 0) {
      print_line("  POINT ", bc_(1, b), " ON AN UNDEFINED LINE ! ");
      undefined = true;
    }
  if (undefined) {
    print_line("  ## ERROR: KR_DCAD: SOME LINES ARE UNDEFINED ! ");
    print_line("  => LOOP LINES ARE NOT CURRENTLY HANDLED ");
    print_line("  => SPLIT LINES USING CAD");
    dcad_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  const int sum = nkind_[0] + nkind_[1] + nkind_[2];
  if (sum != *a_.nboun) {
    print_line("  ## ERROR: KR_DCAD: WRONG COUNT OF SURFACE POINTS ");
    print_line("  nboun ", *a_.nboun);
    print_line("  end-points + lines pts + surf. pts  = ", sum);
    dcad_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  *a_.nlin2 = *a_.nline == 0 ? 0 : lines_(2, *a_.nline);
  if (a_.msurf == 0) {
    *a_.nsur1 = *a_.nsur2 = 0;
    summary();
    print_line("  kr_dcad: no surface CAD recovery ");
    *a_.ierro = 0;
    return;
  }
  loops();
  for (int b = 1; b <= *a_.nboun; ++b)
    if (bc_(4, b) < 0) bc_(4, b) = 0;
  write_files();
  summary();
  print_line("           ", nsurf_, " surfaces   ");
  dcad_exit(DRAVIK_EXIT_NORMAL);
}

void DiscreteCad::classify() {
  WorkLease<LinePairs> lref(2 * kLinePairCap);
  const LineTablesOut out{a_.mboun, a_.mline, a_.nline, a_.dlin1, a_.dlin2, a_.ierro};
  for (int f = 1; f <= a_.nface; ++f) {
    if (s_.v(1, f) <= 0) continue;
    for (int k = 1; k <= 3; ++k) {
      const int p = s_.v(k, f);
      if (a_.lpoib[p - 1] != 0) continue;
      const int b = ++*a_.nboun;
      if (b > a_.mboun) {
        print_line("  ## ERROR: KR_DCAD: INCREASE mboun", a_.mboun);
        dcad_exit(DRAVIK_EXIT_BUFFER);
      }
      a_.lpoib[p - 1] = b;
      bc_(1, b) = p;
      const int nref = list_point_pairs(s_, p, f, lref.data());
      bc_(2, b) = bc_(3, b) = 0;
      const int kind = nref == 0 ? 2 : nref == 1 ? 1 : 0;
      bc_(4, b) = kind;
      bc_(5, b) = kind == 2 ? s_.ref(f) : 0;
      ++nkind_[kind];
      if (kind != 0) continue;
      point_ = p, face_ = f;
      start_pair_lines(s_, p, f, lref.data(), nref, out, *this);
    }
  }
}

void DiscreteCad::started(int l) {
  const int first = lines_(1, l), last = lines_(2, l);
  print_line("  line  ", l, lines_(1, l), lines_(2, l), lines_(3, l), lines_(4, l));
  print_line("  nplin ", last - first + 1);
  print_line(" end-point ", a_.dlin2[first - 1], a_.dlin2[last - 1]);
  ffmt::List pts = say(" points    ");
  put(pts, a_.dlin2 + first - 1, last - first + 1).write();
  print_line(" face      ", face_);
  for (const int r : {lines_(3, l), lines_(4, l)}) {
    if (ip_(1, r) != 0) continue;
    ip_(1, r) = l;
    ip_(2, r) = face_on_first_edge(l, r);
    if (ip_(2, r) == 0) {
      print_line("  ## ERROR: KR_DCAD: WRONG LINE DATA ");
      print_line("  FACE ", s_.v(1, face_), s_.v(2, face_), s_.v(3, face_), " surf ",
                 s_.ref(face_));
      dcad_exit(DRAVIK_EXIT_TOPOLOGY);
    }
  }
}

// The face of reference r that holds the first edge of line l: from there the loop walk of r
// finds the line's other surface across that edge.
int DiscreteCad::face_on_first_edge(int l, int r) const {
  const int p = a_.dlin2[lines_(1, l) - 1], q = a_.dlin2[lines_(1, l)];
  int ball[kBallFaces], slot[kBallFaces], n = 0, err = 0;
  const int cap = kBallFaces;
  int germ = face_;
  ballfr(&a_.nnode, &a_.npoin, &a_.nface, a_.bface, a_.fsufa, a_.fmark, a_.mark, &p, &germ, &cap,
         &n, ball, slot, &err);
  if (err != 0) return 0;
  for (int k = 0; k < n; ++k) {
    const int f = ball[k];
    if (s_.ref(f) == r && (s_.v(1, f) == q || s_.v(2, f) == q || s_.v(3, f) == q)) return f;
  }
  return 0;
}

void DiscreteCad::number_line_points() {
  for (int l = 1; l <= *a_.nline; ++l)
    for (int k = lines_(1, l); k <= lines_(2, l); ++k) bc_(5, a_.lpoib[a_.dlin2[k - 1] - 1]) = l;
}

void DiscreteCad::loops() {
  WorkLease<CornerHeads> lcor1(3 * kCorners);
  WorkLease<CornerLines> lcor2(kCornerLines);
  const int mcor1 = kCorners, mcor2 = kCornerLines;
  int ncor1 = 0, ncor2 = 0;
  cor2lin(&a_.npoin, a_.nboun, &a_.nconi, a_.bconi, a_.lpoib, a_.nline, a_.nlin2, a_.dlin1,
          a_.dlin2, &mcor1, &mcor2, &ncor1, &ncor2, lcor1.data(), lcor2.data());
  auto sur = table<2>(a_.dsur1);
  *a_.nsur2 = 0;
  for (int s = 1; s <= nsurf_; ++s) {
    print_line("  surface ", s, " starting line ", ip_(1, s), " face ", ip_(2, s));
    const int start = *a_.nsur2 + 1, room = a_.mline - *a_.nsur2;
    if (room < 2) {
      print_line("  ## ERROR: KR_DCAD: INCREASE MLINE ", a_.mline);
      print_line("  RE-COMPILATION NEEDED (array dsur2)");
      dcad_exit(DRAVIK_EXIT_BUFFER);
    }
    int n = 0, err = 0;
    linesurf(&a_.nnode, &a_.npoin, a_.nboun, &a_.nconi, &a_.nface, a_.coord, a_.bconi, a_.lpoib,
             a_.bface, a_.fsufa, a_.lfasu, a_.pmark, a_.fmark, a_.mark, a_.nline, a_.nlin2,
             a_.dlin1, a_.dlin2, &s, &ip_(1, s), &ip_(2, s), &ncor1, &ncor2, lcor1.data(),
             lcor2.data(), &room, &n, a_.dsur2 + start - 1, &err);
    *a_.nsur2 += n;
    sur(1, s) = start;
    sur(2, s) = *a_.nsur2;
    print_line("  surface  ", s, start, *a_.nsur2);
    ffmt::List loop = say("  lines    ");
    put(loop, a_.dsur2 + start - 1, n).write();
  }
}

void DiscreteCad::write_files() {
  static constexpr char kMesh[] = "d_cad.meshb";
  static constexpr char kGeometry[] = "d_cad.ggen";
  const int len = static_cast<int>(sizeof kMesh) - 1;
  // Both writers return 0 once their file is complete on disk.
  if (zmfwrtsurf(kMesh, &a_.ndimn, a_.nboun, &a_.nface, a_.bconi, a_.lpoib, a_.coord, a_.bface,
                 a_.lfasu, a_.nline, a_.dlin1, a_.dlin2, len) != 0)
    raise_write_failure(kMesh);
  // The geometry writer reads the first and last positions of each line as a two-row table.
  WorkLease<LineRuns> runs(2 * static_cast<size_t>(*a_.nline) + 1);
  for (int l = 1; l <= *a_.nline; ++l) {
    runs[2 * (l - 1)] = lines_(1, l);
    runs[2 * (l - 1) + 1] = lines_(2, l);
  }
  if (zmfwrtggen(&a_.npoin, a_.nboun, a_.nline, &nsurf_, a_.coord, a_.bconi, a_.lpoib, runs.data(),
                 a_.dlin2, &nsurf_, a_.nsur2, a_.dsur1, a_.dsur2, &a_.nface, a_.bface,
                 a_.lfasu) != 0)
    raise_write_failure(kGeometry);
}

void DiscreteCad::summary() const {
  print_line("           ");
  print_line("  kr_dcad: ", *a_.nboun, " boundary points");
  print_line("           ", nkind_[2], " inside surfaces ");
  print_line("           ", nkind_[1], " on lines ");
  print_line("           ", nkind_[0], " end-points ");
  print_line("           ", *a_.nline, " lines");
}

// The loop walk's stop: every check it makes is a topology fault.
[[noreturn]] void loop_fails(const char* text) {
  print_line(text);
  dcad_exit(DRAVIK_EXIT_TOPOLOGY);
}

}  // namespace

}  // namespace dravik::detail

using dravik::detail::print_line;

extern "C" {

void kr_dcad(const int* ndimn, const int* nnode, const int* npoin, const int* /*nelem*/,
             const int* nface, const double* coord, const int* /*intmat*/, const int* /*esuel*/,
             const int* bface, const int* fsufa, const int* lfasu, int* mark, int* pmark,
             int* fmark, int* /*tmark*/, int* lpoib, const int* mboun, int* nboun, const int* nconi,
             int* bconi, const int* mline, int* nline, int* nlin2, int* dlin1, int* dlin2,
             const int* msurf, int* nsur1, int* nsur2, int* dsur1, int* dsur2, const int* medge,
             int* inpoed, int* /*ledge*/, int* ierro) {
  // The records are read five entries deep, and the files six per point and four per face.
  if (*nconi < 5 || (*msurf != 0 && (*nconi != 6 || *nnode != 4))) {
    print_line("  ## ERROR: KR_DCAD: WRONG LEADING DIMENSIONS ", *nconi, *nnode);
    dravik::detail::dcad_exit(DRAVIK_EXIT_USAGE);
  }
  const dravik::detail::DiscreteCadArrays a{.ndimn = *ndimn,
                                            .nnode = *nnode,
                                            .npoin = *npoin,
                                            .nface = *nface,
                                            .mboun = *mboun,
                                            .nconi = *nconi,
                                            .mline = *mline,
                                            .msurf = *msurf,
                                            .medge = *medge,
                                            .coord = coord,
                                            .bface = bface,
                                            .fsufa = fsufa,
                                            .lfasu = lfasu,
                                            .mark = mark,
                                            .pmark = pmark,
                                            .fmark = fmark,
                                            .lpoib = lpoib,
                                            .nboun = nboun,
                                            .bconi = bconi,
                                            .nline = nline,
                                            .nlin2 = nlin2,
                                            .dlin1 = dlin1,
                                            .dlin2 = dlin2,
                                            .nsur1 = nsur1,
                                            .nsur2 = nsur2,
                                            .dsur1 = dsur1,
                                            .dsur2 = dsur2,
                                            .inpoed = inpoed,
                                            .ierro = ierro};
  dravik::run_entry([&] { dravik::detail::DiscreteCad(a).run(); });
}

void cor2lin(const int* /*npoin*/, const int* nboun, const int* nconi, int* bconi, const int* lpoib,
             const int* nlin1, const int* /*nlin2*/, const int* dlin1, const int* dlin2,
             const int* mcor1, const int* mcor2, int* ncor1, int* ncor2, int* lcor1, int* lcor2) {
  auto bc = dravik::table(bconi, *nconi);
  const auto lines = dravik::table<4>(dlin1);
  auto cor = dravik::table<3>(lcor1);
  *ncor1 = *ncor2 = 0;
  for (int b = 1; b <= *nboun; ++b) {
    if (bc(4, b) != 0) continue;
    if (*ncor1 == *mcor1) {
      print_line("  ## ERROR: COR2LIN: INCREASE MCOR1 ", *mcor1);
      dravik::detail::dcad_exit(DRAVIK_EXIT_BUFFER);
    }
    const int c = ++*ncor1;
    bc(4, b) = -c;
    cor(1, c) = b;
    cor(2, c) = cor(3, c) = 0;
  }
  // The corner of a line's end; a line ending elsewhere than at an end point has none.
  auto corner = [&](int l, int end) {
    const int b = lpoib[dlin2[lines(end, l) - 1] - 1], c = -bc(4, b);
    if (c < 1 || c > *ncor1) {
      print_line("  ## ERROR: COR2LIN: LINE ", l, " ENDS AT POINT ", dlin2[lines(end, l) - 1]);
      print_line("  WHICH IS NOT AN END-POINT ");
      dravik::detail::dcad_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    return c;
  };
  for (int l = 1; l <= *nlin1; ++l) {
    ++cor(2, corner(l, 1));
    ++cor(2, corner(l, 2));
  }
  int next = 1;
  for (int c = 1; c <= *ncor1; ++c) {
    const int count = cor(2, c);
    cor(2, c) = next;
    cor(3, c) = next - 1;  // the fill below advances it to the corner's last entry
    next += count;
  }
  *ncor2 = next - 1;
  if (*ncor2 > *mcor2) {
    print_line("  ## ERROR: COR2LIN: INCREASE MCOR2 ", *mcor2);
    print_line("  NEEDED ", *ncor2);
    dravik::detail::dcad_exit(DRAVIK_EXIT_BUFFER);
  }
  for (int l = 1; l <= *nlin1; ++l)
    for (const int end : {1, 2}) lcor2[++cor(3, corner(l, end)) - 1] = l;
  for (int c = 1; c <= *ncor1; ++c) {
    dravik::ffmt::List line = dravik::detail::say(" line from ");
    line << cor(1, c) << " = ";
    dravik::detail::put(line, lcor2 + cor(2, c) - 1, cor(3, c) - cor(2, c) + 1).write();
  }
}

void linesurf(const int* nnode, const int* /*npoin*/, const int* /*nboun*/, const int* nconi,
              const int* nface, const double* /*coord*/, const int* bconi, const int* lpoib,
              const int* bface, const int* fsufa, const int* lfasu, int* /*pmark*/, int* /*fmark*/,
              int* /*mark*/, const int* nlin1, const int* /*nlin2*/, const int* dlin1,
              const int* dlin2, const int* iref, const int* ili0, const int* iface,
              const int* ncor1, const int* /*ncor2*/, const int* lcor1, const int* lcor2,
              const int* msrln, int* nsrln, int* srlin, int* /*ierro*/) {
  using dravik::detail::loop_fails;
  using dravik::detail::put;
  const auto bc = dravik::table(bconi, *nconi);
  const auto bf = dravik::table(bface, *nnode);
  const auto fs = dravik::table(fsufa, *nnode);
  const auto lines = dravik::table<4>(dlin1);
  const auto cor = dravik::table<3>(lcor1);
  const int l0 = *ili0, f0 = *iface, s = *iref;
  auto column = [&](const char* text, int l) {
    print_line(text, l, lines(1, l), lines(2, l), lines(3, l), lines(4, l));
  };
  auto first = [&](int l) { return dlin2[lines(1, l) - 1]; };
  auto last = [&](int l) { return dlin2[lines(2, l) - 1]; };
  if (l0 < 1 || l0 > *nlin1) {
    print_line("  ## ERROR: LINESURF: WRONG LINE ", l0);
    dravik::detail::dcad_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  if (f0 < 1 || f0 > *nface) {
    print_line("  ## ERROR: LINESURF: WRONG FACE ", f0);
    dravik::detail::dcad_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  if (lines(3, l0) != s && lines(4, l0) != s) {
    print_line("  ## ERROR: LINESURF: WRONG INITIAL LINE ", l0);
    print_line("  FOR SURFACE ", s);
    column("  LINE ", l0);
    dravik::detail::dcad_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  if (lfasu[f0 - 1] != s) {
    print_line("  ## ERROR: LINESURF: WRONG INITIAL TRIANGLE ");
    print_line("  FACE ", bf(1, f0), bf(2, f0), bf(3, f0), bf(4, f0));
    print_line("  ON SUR ", lfasu[f0 - 1]);
    print_line("  CURRENT SURFACE ", s);
    dravik::detail::dcad_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  static constexpr int kPair[3][2] = {{2, 3}, {1, 3}, {1, 2}};
  *nsrln = 0;
  int l = l0, reached = 0;
  for (int k = 1;; ++k) {
    const int other = lines(3, l) == s ? lines(4, l) : lines(3, l);
    const int p1 = first(l), p2 = last(l);
    int sign = 0;
    if (k == 1) {
      for (int e = 1; e <= 3 && sign == 0; ++e) {
        const int n = fs(e, f0);
        if (n <= 0 || lfasu[n - 1] != other) continue;
        if (bf(kPair[e - 1][0], f0) == p1) sign = 1;
        if (bf(kPair[e - 1][1], f0) == p1) sign = -1;
      }
    } else {
      sign = p1 == reached ? 1 : p2 == reached ? -1 : 0;
    }
    if (sign == 0) {
      if (k == 1) print_line("  FACE ", bf(1, f0), bf(2, f0), bf(3, f0));
      column("  LINE  ", l);
      print_line("  END-POINTS ", p1, p2);
      if (k == 1) {
        dravik::ffmt::List pts = dravik::detail::say("  POINTS     ");
        put(pts, dlin2 + lines(1, l) - 1, lines(2, l) - lines(1, l) + 1).write();
      } else {
        print_line("  PREVIOUS LINE FOR SURF ", s);
        for (int j = 0; j < *nsrln; ++j) {
          const int m = std::abs(srlin[j]);
          column("  LINE  ", m);
          print_line("  END-POINTS ", first(m), last(m));
        }
      }
      loop_fails("  ## ERROR: LINESURF: CANNOT CHOOSE SIGN ");
    }
    // A walk that never comes back to its first line would run past the room it was given.
    if (*nsrln == *msrln) {
      print_line("  ## ERROR: LINESURF: INCREASE MSRLN ", *msrln);
      print_line("  RE-COMPILATION NEEDED ");
      dravik::detail::dcad_exit(DRAVIK_EXIT_BUFFER);
    }
    srlin[k - 1] = sign * l;
    *nsrln = k;
    print_line(" surf ", s, " -> line ", sign * l);
    reached = sign > 0 ? p2 : p1;
    const int c = -bc(4, lpoib[reached - 1]);
    int next = 0;
    if (c >= 1 && c <= *ncor1)
      for (int j = cor(2, c); next == 0 && j <= cor(3, c); ++j) {
        const int m = lcor2[j - 1], r1 = lines(3, m), r2 = lines(4, m);
        if ((r1 == s && r2 != other) || (r2 == s && r1 != other)) next = m;
      }
    if (next == 0) loop_fails("  ## ERROR: LINESURF: OPEN SURFACE ");
    if (next == l0) return;
    l = next;
  }
}

}  // extern "C"
