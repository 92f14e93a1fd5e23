#include "core/kernel/services/mesh_walks/surface_walks.h"

#include "core/dumps/walk_dumps.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/services/mesh_walks/point_location.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/services/topology/walk.h"

namespace {

using dravik::detail::print_line;

constexpr int kBallCap = 2056;
constexpr int kGuessCap = 1024;
constexpr int kStackCap = 1024;
constexpr double kFar = 1e25;

struct WalkFaces : dravik::WorkUse<int> {
  static constexpr char name[] = "SURFACE WALK FACES";
};
struct WalkSlots : dravik::WorkUse<int> {
  static constexpr char name[] = "SURFACE WALK SLOTS";
};
struct OldRing : dravik::WorkUse<int> {
  static constexpr char name[] = "KR_SURLOC0OLD RING";
};
struct OldRingLevels : dravik::WorkUse<int> {
  static constexpr char name[] = "KR_SURLOC0OLD RING LEVELS";
};
struct DepthStack : dravik::WorkUse<int> {
  static constexpr char name[] = "KR_SURLOC01 STACK";
};
struct GermRing : dravik::WorkUse<int> {
  static constexpr char name[] = "KR_FINDFAGERM RING";
};

// The surface as every walk takes it.
struct Surface {
  int ndimn, nnode, npoin, nface;
  const double* coord;
  const int* bface;
  const int* lfasu;
  const int* fsufa;
  const double* rface;  // null: normals from the coordinates
  int* mark;
  int* fmark;

  int v(int k, int f) const { return bface[nnode * (f - 1) + k - 1]; }
  int across(int k, int f) const { return fsufa[nnode * (f - 1) + k - 1]; }
  int ref(int f) const { return lfasu[f - 1]; }
  bool live(int f) const { return f >= 1 && f <= nface && v(1, f) >= 1; }
  void normal(int f, double* n) const {
    if (rface != nullptr) {
      const double* r = rface + 3 * (f - 1);
      n[0] = r[0], n[1] = r[1], n[2] = r[2];
    } else {
      gnorfa(&npoin, coord, bface + nnode * (f - 1), n);
    }
  }
};

inline double dot(const double* a, const double* b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The best face found so far.
struct Best {
  int* ifclo;
  double* ifbar;
  double* coon;
  double* ifdst;
  int ifcas = 0;

  void reset() const {
    *ifclo = 0;
    *ifdst = kFar;
  }
};

// One face against the point; true when it became the best (strictly closer).
struct Tested {
  double dist, bary[3], coon[3];
  int ans, icase;
};

Tested test_face(const Surface& s, int f, const double* n, const double* coop) {
  Tested t;
  t.icase = 0;
  isinface2loc(&s.ndimn, &s.npoin, s.coord, s.bface + s.nnode * (f - 1), n, coop, &t.dist, t.bary,
               t.coon, &t.ans, &t.icase);
  return t;
}

bool keep_if_closer(Best& b, int f, const Tested& t) {
  if (!(t.dist < *b.ifdst)) return false;
  *b.ifclo = f;
  *b.ifdst = t.dist;
  for (int i = 0; i < 3; ++i) {
    b.ifbar[i] = t.bary[i];
    b.coon[i] = t.coon[i];
  }
  b.ifcas = t.icase;
  return true;
}

// How the walks differ.
enum class Cross {
  kRefTest,  // into a face of another reference: fail
  kAny,      // whatever the reference
  kStrict    // only into a face of reference iref >= 1, turned towards norm
};

struct Rule {
  bool test_dot;  // keep only faces with norm . n > dotmin
  double dotmin;
  bool early;  // succeed at the first kept face that holds the point
  bool rings;  // candidates: 20 rings around the current face instead of a ball
  Cross cross;
  const char* ball_message;
  bool trace;
};

// The walk over balls (or rings) from the germ ifage: starts(0..nstart) are the vertices to
// try in turn while no face has been kept. Returns ierro.
int surface_walk(const Surface& s, const double* coop, const double* norm, int iref, int ifage,
                 const Rule& r, const int* starts, int nstart, Best& b) {
  b.reset();
  b.ifcas = 0;
  if (nstart < 1) return 1;
  dravik::WorkLease<WalkFaces> faces(kBallCap);
  dravik::WorkLease<WalkSlots> slots(kBallCap);
  int iv = 0, ipsta = starts[0], ifsta = ifage, centre = ifage;
  const int cap = kBallCap;
  for (;;) {
    int nfsup = 0, ierr = 0;
    if (r.rings) {
      const int nlevl = 20;
      ballnvoi(&s.nnode, &s.npoin, &s.nface, s.bface, s.fsufa, s.fmark, s.mark, &centre, &nlevl,
               &cap, &nfsup, faces.data(), slots.data(), &ierr);
      // A full ring is searched as far as it got.
    } else {
      ballfr(&s.nnode, &s.npoin, &s.nface, s.bface, s.fsufa, s.fmark, s.mark, &ipsta, &ifsta, &cap,
             &nfsup, faces.data(), slots.data(), &ierr);
      if (ierr != 0) {
        print_line(r.ball_message, ipsta);
        return 1;
      }
    }
    if (r.trace) {
      print_line(" starting point is ", ipsta, " face ", ifsta);
      print_line(" dotmin ", r.dotmin);
      print_line(" nfsup ", nfsup);
    }
    for (int k = 0; k < nfsup; ++k) {
      const int f = faces[k];
      if (iref >= 1 && s.ref(f) != iref) continue;
      double n[3];
      s.normal(f, n);
      const double d = dot(norm, n);
      if (r.test_dot && !(d > r.dotmin)) continue;
      const Tested t = test_face(s, f, n, coop);
      if (r.trace) {
        dravik::ffmt::List line = dravik::detail::say(" ");
        line << s.v(1, f) << s.v(2, f) << s.v(3, f) << " iref " << iref << " lfasu " << s.ref(f)
             << " dot " << d << " dist " << t.dist << "icase " << t.icase << "ans " << t.ans
             << " bary " << t.bary[0] << t.bary[1] << t.bary[2] << " copro " << t.coon[0]
             << t.coon[1] << t.coon[2] << " coop  " << coop[0] << coop[1] << coop[2] << " rface "
             << n[0] << n[1] << n[2];
        line.write();
      }
      if (keep_if_closer(b, f, t) && r.early && (t.icase == 0 || t.dist < 1e-10)) return 0;
    }
    if (*b.ifclo == 0) {
      if (r.rings || ++iv >= nstart) return 1;
      ipsta = starts[iv];
      continue;
    }
    if (b.ifcas == 0) return 0;
    while (b.ifcas > 10) {
      const int g = s.across(b.ifcas - 10, *b.ifclo);
      if (g < 1) return 0;
      double n[3];
      s.normal(g, n);
      if (r.cross == Cross::kRefTest && iref >= 1 && s.ref(g) != iref) return 1;
      if (r.cross == Cross::kStrict) {
        if (iref < 1) return 0;
        if (s.ref(g) != iref) return 1;
        if (!(dot(norm, n) > r.dotmin)) return 0;
      }
      const Tested t = test_face(s, g, n, coop);
      if (!keep_if_closer(b, g, t) || t.icase == 0) return 0;
    }
    // The closest point is a vertex: go on from its ball (or the rings around its face); a
    // face there is kept only when strictly closer, so the walk ends.
    if (r.rings) {
      if (*b.ifclo == centre) return 0;
      centre = *b.ifclo;
      continue;
    }
    const int z = s.v(b.ifcas, *b.ifclo);
    if (z == ipsta) return 0;
    ipsta = z;
    ifsta = *b.ifclo;
  }
}

// A germ face that is deleted or out of range.
bool bad_germ(const Surface& s, int ifage, const char* message) {
  if (ifage < 1) return true;
  if (!s.live(ifage)) {
    print_line(message, ifage);
    return true;
  }
  return false;
}

double dotmin_of(const double* norm) { return dot(norm, norm) > 0 ? 0.1 : -1.0; }

void fail_report(const Surface& s, const double* coop, const double* norm, const Best& b,
                 bool with_distance) {
  print_line(" ierro ", 1, " normal ", norm[0], norm[1], norm[2]);
  for (int i = 0; i < 3; ++i) b.coon[i] = coop[i];
  if (with_distance) print_line(" ifclo ", *b.ifclo, " distance ", *b.ifdst);
  if (dbugf < 1) return;
  zmfwrtmshbakfndnrm("germ.meshb", &s.ndimn, &s.npoin, &s.nface, s.coord, s.bface, s.lfasu, coop,
                     norm, b.coon, 10);
}

// kr_surloc1 and kr_surloc1q0: normals from the coordinates, dot > 0.
void surloc1(const Surface& s, const double* coop, const int* ipoin, const double* norm, int iref,
             int ifage, Best& b, int iprt, bool rings, int* ierro) {
  *ierro = 1;
  b.reset();
  if (iprt == 1) print_line(" kr_surloc0 ", *ipoin, " ifage ", ifage);
  if (bad_germ(s, ifage, "  ## ERROR: KR_SURLOC1: WRONG INITIAL SURFACE ")) return;
  const Rule r{
      true,     0.0, true, rings, Cross::kRefTest, "  ## ERROR:  KR_SURLOC1: BALLFRI FAILS ",
      iprt == 1};
  const int starts[3] = {s.v(1, ifage), s.v(2, ifage), s.v(3, ifage)};
  *ierro = surface_walk(s, coop, norm, iref, ifage, r, starts, 3, b);
  if (*ierro != 0 && iprt == 1) fail_report(s, coop, norm, b, rings);
}

}  // namespace

extern "C" {

void kr_surloc0(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                const double* coord, const int* bface, const int* lfasu, const int* fsufa,
                const double* rface, int* mark, int* fmark, const double* coop, const int* ipoin,
                const double* norm, const int* iref, const int* ifage, int* ifclo, double* ifbar,
                double* coon, double* ifdst, const int* iprt, int* ierro) {
  const Surface s{*ndimn, *nnode, *npoin, *nface, coord, bface, lfasu, fsufa, rface, mark, fmark};
  Best b{ifclo, ifbar, coon, ifdst};
  b.reset();
  *ierro = 1;
  const int f0 = *ifage;
  if (*iprt == 1) print_line(" kr_surloc0 ", *ipoin, " ifage ", f0);
  if (bad_germ(s, f0, "  ## ERROR: KR_SURLOC1: WRONG INITIAL SURFACE ")) return;
  const Rule r{true,      dotmin_of(norm), false,
               false,     Cross::kRefTest, "  ## ERROR:  KR_SURLOC1: BALLFRI FAILS ",
               *iprt == 1};
  int local = 0, nearest = 0;
  kr_ipclo(&s.ndimn, &s.nnode, coop, &s.npoin, coord, bface + s.nnode * (f0 - 1), &local, &nearest);
  const int starts[3] = {nearest, s.v(2, f0), s.v(3, f0)};
  *ierro = surface_walk(s, coop, norm, *iref, f0, r, starts, 3, b);
  if (*ierro != 0 && *iprt == 1) fail_report(s, coop, norm, b, false);
}

void kr_surloc(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
               const double* coord, const int* bface, const int* lfasu, const int* fsufa,
               const double* rface, int* mark, int* fmark, const double* coop, const int* ipoin,
               const int* iref, const int* ifage, int* ifclo, double* ifbar, double* coon,
               double* ifdst, const int* iprt, int* ierro) {
  const Surface s{*ndimn, *nnode, *npoin, *nface, coord, bface, lfasu, fsufa, rface, mark, fmark};
  Best b{ifclo, ifbar, coon, ifdst};
  b.reset();
  *ierro = 1;
  const int f0 = *ifage;
  if (*iprt == 1) print_line(" debugging : kr_surloc : ", *ipoin, " ref = ", *iref);
  if (f0 < 1 || !s.live(f0)) {
    print_line("  ## ERROR: KR_SURLOC: WRONG INITIAL SURFACE ", f0);
    return;
  }
  int start = 0;
  if (*iref >= 1) {
    // The first germ vertex whose ball holds a face of the reference.
    dravik::WorkLease<WalkFaces> faces(kBallCap);
    dravik::WorkLease<WalkSlots> slots(kBallCap);
    const int cap = kBallCap;
    for (int k = 1; k <= 3 && start == 0; ++k) {
      int vertex = s.v(k, f0), nfsup = 0, ierr = 0;
      ballfr(nnode, npoin, nface, bface, fsufa, fmark, mark, &vertex, &f0, &cap, &nfsup,
             faces.data(), slots.data(), &ierr);
      if (*iprt == 1) {
        dravik::ffmt::List line = dravik::detail::say(" nfsup ");
        line << nfsup << " ref  = ";
        for (int j = 0; j < nfsup; ++j) line << s.ref(faces[j]);
        line.write();
      }
      for (int j = 0; j < nfsup && start == 0; ++j)
        if (s.ref(faces[j]) == *iref) start = vertex;
    }
  } else {
    for (int k = 1; k <= 3; ++k)
      if (s.v(k, f0) == *ipoin) start = *ipoin;
  }
  const Rule r{false, 0.0, true, false, Cross::kAny, "  ## ERROR:  KR_SURLOC: BALLFR FAILS ",
               false};
  const double no_direction[3] = {0, 0, 0};
  *ierro = surface_walk(s, coop, no_direction, *iref, f0, r, &start, start != 0 ? 1 : 0, b);
  if (*iprt == 1 && dbugf >= 1)
    zmfwrtmshbakfnd("germ.meshb", ndimn, npoin, nface, coord, bface, lfasu, coop, coon, 10);
}

// The list kr_surloc1 and kr_surloc1q0 share; the header spells both out.
void kr_surloc1(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                const double* coord, const int* bface, const int* lfasu, const int* fsufa,
                int* mark, int* fmark, const double* coop, const int* ipoin, const double* norm,
                const int* iref, const int* ifage, int* ifclo, double* ifbar, double* coon,
                double* ifdst, const int* iprt, int* ierro) {
  const Surface s{*ndimn, *nnode, *npoin, *nface, coord, bface, lfasu, fsufa, nullptr, mark, fmark};
  Best b{ifclo, ifbar, coon, ifdst};
  surloc1(s, coop, ipoin, norm, *iref, *ifage, b, *iprt, false, ierro);
}

void kr_surloc1q0(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                  const double* coord, const int* bface, const int* lfasu, const int* fsufa,
                  int* mark, int* fmark, const double* coop, const int* ipoin, const double* norm,
                  const int* iref, const int* ifage, int* ifclo, double* ifbar, double* coon,
                  double* ifdst, const int* iprt, int* ierro) {
  const Surface s{*ndimn, *nnode, *npoin, *nface, coord, bface, lfasu, fsufa, nullptr, mark, fmark};
  Best b{ifclo, ifbar, coon, ifdst};
  surloc1(s, coop, ipoin, norm, *iref, *ifage, b, *iprt, true, ierro);
}

void kr_surloc00(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                 const double* coord, const int* bface, const int* lfasu, const int* fsufa,
                 const double* rface, int* mark, int* fmark, const double* coop, const int* ipoin,
                 const double* norm, const int* iref, const int* ifage, const double* dotmin,
                 int* ifclo, double* ifbar, double* coon, double* ifdst, const int* iprt,
                 int* ierro) {
  const Surface s{*ndimn, *nnode, *npoin, *nface, coord, bface, lfasu, fsufa, rface, mark, fmark};
  Best b{ifclo, ifbar, coon, ifdst};
  b.reset();
  *ierro = 1;
  const int f0 = *ifage;
  if (f0 < 1 || !s.live(f0)) {
    print_line("  ## ERROR: KR_SURLOC: WRONG INITIAL SURFACE ", f0);
    return;
  }
  int order[3];
  kr_ieclo(ndimn, nnode, coop, npoin, coord, bface + s.nnode * (f0 - 1), order);
  const int starts[3] = {s.v(order[0], f0), s.v(order[1], f0), s.v(order[2], f0)};
  const Rule r{true, *dotmin, true, false, Cross::kStrict, "  ## ERROR:  KR_SURLOC: BALLFRI FAILS ",
               false};
  *ierro = surface_walk(s, coop, norm, *iref, f0, r, starts, 3, b);
  if (*ierro != 0 && *iprt == 1) {
    print_line(" ierro = ", *ierro);
    print_line("  ip-ini ", *ipoin);
    print_line("  large distance found ", *ifdst);
    print_line("  closer face ", *ifclo);
    print_line(" ierro ", *ierro, " normal ", norm[0], norm[1], norm[2]);
    for (int i = 0; i < 3; ++i) coon[i] = coop[i];
  }
}

void kr_surloc0old(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                   const double* coord, const int* bface, const int* lfasu, const int* fsufa,
                   const double* rface, int* mark, int* fmark, const double* coop, const int* ipoin,
                   const double* norm, const int* iref, const int* ifage, int* ifclo, double* ifbar,
                   double* coon, double* ifdst, const int* iprt, int* ierro) {
  *ierro = 0;
  *ifclo = 0;
  *ifdst = kFar;
  if (*ifage < 1) {
    *ierro = 1;
    return;
  }
  const double dotmin = dotmin_of(norm);
  const bool trace = *iprt == 1;
  if (trace) print_line(" **** entering :  kr_surloc0 ");
  int fclo = 0;
  double bar[3], con[3], dst = kFar;
  // A run whose face beats the best so far replaces it; true when the run succeeded.
  auto run = [&](int germ) {
    kr_surloc00(ndimn, nnode, npoin, nface, coord, bface, lfasu, fsufa, rface, mark, fmark, coop,
                ipoin, norm, iref, &germ, &dotmin, &fclo, bar, con, &dst, iprt, ierro);
    if (trace) print_line(" surloc00: ", *ierro, fclo, " dist ", dst);
    if (fclo > 0 && dst < *ifdst) {
      *ifclo = fclo;
      *ifdst = dst;
      for (int i = 0; i < 3; ++i) {
        ifbar[i] = bar[i];
        coon[i] = con[i];
      }
      if (trace) print_line(" new best: ", *ifclo, " dist ", *ifdst);
    }
    return *ierro == 0;
  };
  if (!run(*ifage)) {
    dravik::WorkLease<OldRing> ring(kBallCap);
    dravik::WorkLease<OldRingLevels> levels(kBallCap);
    int centre = *ifclo > 0 ? *ifclo : *ifage;
    const int nlevl = 3, cap = kBallCap;
    int nring = 0, ierr = 0;
    ballnvoi(nnode, npoin, nface, bface, fsufa, fmark, mark, &centre, &nlevl, &cap, &nring,
             ring.data(), levels.data(), &ierr);
    for (int k = 0; k < nring; ++k)
      if (run(ring[k])) break;
  }
  if (trace) print_line(" **** leaving kr_surloc0 ");
}

void kr_findfagerm(const int* /*ndimn*/, const int* nnode, const int* npoin, const int* nface,
                   const double* /*coord*/, const int* bface, const int* lfasu, const int* fsufa,
                   const double* rface, int* mark, int* fmark, const double* dotmin,
                   const int* ifage, const int* isurf, const double* norm, int* ifnd) {
  *ifnd = 0;
  dravik::WorkLease<GermRing> ring(kGuessCap);
  dravik::WorkLease<WalkSlots> levels(kGuessCap);
  const int cap = kGuessCap;
  for (int nlevl = 1; nlevl <= 5; ++nlevl) {
    int nring = 0, ierr = 0;
    ballnvoi(nnode, npoin, nface, bface, fsufa, fmark, mark, ifage, &nlevl, &cap, &nring,
             ring.data(), levels.data(), &ierr);
    for (int k = 0; k < nring; ++k) {
      const int f = ring[k];
      if (lfasu[f - 1] == *isurf && dot(norm, rface + 3 * (f - 1)) > *dotmin) {
        *ifnd = f;
        return;
      }
    }
  }
}

void kr_surloc01(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                 const double* coord, const int* bface, const int* lfasu, const int* fsufa,
                 const double* rface, int* mark, int* fmark, const double* coop,
                 const int* /*ipoin*/, const double* norm, const int* iref, const int* ifage,
                 int* ifclo, double* ifbar, double* coon, double* ifdst, const int* /*iprt*/,
                 int* ierro) {
  const Surface s{*ndimn, *nnode, *npoin, *nface, coord, bface, lfasu, fsufa, rface, mark, fmark};
  Best b{ifclo, ifbar, coon, ifdst};
  b.reset();
  int f0 = *ifage;
  if (f0 < 1 || f0 > *nface) {
    *ierro = 1;
    return;
  }
  *ierro = 0;
  double dotmin = dotmin_of(norm);
  auto suits = [&](int f) {
    return (*iref < 1 || s.ref(f) == *iref) && !(dot(norm, rface + 3 * (f - 1)) < dotmin);
  };
  if (!suits(f0)) {
    int found = 0;
    kr_findfagerm(ndimn, nnode, npoin, nface, coord, bface, lfasu, fsufa, rface, mark, fmark,
                  &dotmin, &f0, iref, norm, &found);
    if (found == 0) {
      *ierro = 2;
      return;
    }
    f0 = found;
  }
  dravik::WorkLease<DepthStack> stack(kStackCap);
  dravik::WorkLease<WalkFaces> around(kBallCap);
  dravik::WorkLease<WalkSlots> slots(kBallCap);
  const int stamp = ++*mark;
  int nstack = 0;
  auto push = [&](int f) {
    if (f < 1 || fmark[f - 1] == stamp || nstack >= kStackCap) return;
    fmark[f - 1] = stamp;
    stack[nstack++] = f;
  };
  push(f0);
  int last_vertex = 0;
  const int cap = kBallCap;
  while (nstack > 0) {
    const int f = stack[--nstack];
    if (!suits(f)) continue;
    double plane = 0;
    distface2loc(ndimn, npoin, coord, bface + s.nnode * (f - 1), rface + 3 * (f - 1), coop, &plane);
    if (plane > *ifdst) continue;
    const Tested t = test_face(s, f, rface + 3 * (f - 1), coop);
    if (!keep_if_closer(b, f, t)) continue;
    if (*ifdst <= 1e-10) return;
    if (t.icase == 0) continue;
    int nfsup = 0, ierr = 0;
    if (t.icase > 10) {
      const int k = t.icase - 10, g = s.across(k, f);
      if (g > 0) {
        push(g);
        continue;
      }
      shellhe(nnode, nface, bface, fsufa, &f, &k, &cap, &nfsup, around.data(), &ierr);
    } else {
      int vertex = s.v(t.icase, f);
      if (vertex == last_vertex) continue;
      last_vertex = vertex;
      ballfr_nm(nnode, npoin, nface, bface, fsufa, &vertex, &f, &cap, &nfsup, around.data(),
                slots.data(), &ierr);
    }
    for (int j = 0; j < nfsup; ++j) push(around[j]);
  }
}

void kr_guesssurloc0(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                     const double* coord, const int* bface, const int* fsufa, const int* lfasu,
                     const double* rface, const double* copoi, const double* norm, const int* iref,
                     const int* ipoge, const int* ifage, int* iffnd, int* ierro) {
  *ierro = 0;
  *iffnd = *ifage;
  dravik::WorkLease<WalkFaces> faces(kGuessCap);
  dravik::WorkLease<WalkSlots> slots(kGuessCap);
  const int cap = kGuessCap;
  int nfsup = 0;
  ballfr_nm(nnode, npoin, nface, bface, fsufa, ipoge, ifage, &cap, &nfsup, faces.data(),
            slots.data(), ierro);
  if (*ierro != 0) {
    print_line("  ** internal : ballfr_nm fails in kr_guesssurloc0 ", *ipoge);
    return;
  }
  double dotmin = -1, dstmin = 1e30;
  for (int k = 0; k < nfsup; ++k) {
    const int f = faces[k];
    if (*iref >= 1 && lfasu[f - 1] != *iref) continue;
    const double d = dot(norm, rface + 3 * (f - 1));
    double dist = 0;
    distface2loc(ndimn, npoin, coord, bface + *nnode * (f - 1), rface + 3 * (f - 1), copoi, &dist);
    if (d >= 0.99 * dotmin && dist < dstmin) {
      dotmin = d;
      dstmin = dist;
      *iffnd = f;
    }
  }
}

void kr_guesssurloc1(const int* /*ndimn*/, const int* nnode, const int* npoin, const int* nface,
                     const double* /*coord*/, const int* bface, const int* fsufa, const int* lfasu,
                     const double* rface, const int* /*ipoin*/, const double* norm, const int* iref,
                     const int* ifage, int* iffnd, int* ierro) {
  *ierro = 0;
  *iffnd = *ifage;
  dravik::WorkLease<WalkFaces> faces(kGuessCap);
  dravik::WorkLease<WalkSlots> slots(kGuessCap);
  const int cap = kGuessCap;
  double dotmin = -1;
  for (int k = 1; k <= 3; ++k) {
    int vertex = bface[*nnode * (*ifage - 1) + k - 1], nfsup = 0;
    ballfr_nm(nnode, npoin, nface, bface, fsufa, &vertex, ifage, &cap, &nfsup, faces.data(),
              slots.data(), ierro);
    if (*ierro != 0)
      print_line("  ** internal : ballfr_nm fails in kr_guesssurloc1 ", vertex, *ifage);
    for (int j = 0; j < nfsup; ++j) {
      const int f = faces[j];
      if (*iref >= 1 && lfasu[f - 1] != *iref) continue;
      const double d = dot(norm, rface + 3 * (f - 1));
      if (d > dotmin) {
        dotmin = d;
        *iffnd = f;
      }
    }
  }
}

void kr_guesssurloc2(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                     const double* coord, const int* bface, const int* fsufa, const int* lfasu,
                     const double* rface, int* mark, int* fmark, const double* copoi,
                     const double* norm, const int* iref, const int* ifage, int* iffnd,
                     int* ierro) {
  *ierro = 0;
  *iffnd = *ifage;
  const Surface s{*ndimn, *nnode, *npoin, *nface, coord, bface, lfasu, fsufa, rface, mark, fmark};
  dravik::WorkLease<WalkFaces> faces(kGuessCap);
  dravik::WorkLease<WalkSlots> slots(kGuessCap);
  const int cap = kGuessCap;
  const int stamp = ++*mark;
  double dotmin = -1, dstmin = 1e30;
  for (int k = 1; k <= 3; ++k) {
    int vertex = s.v(k, *ifage), nfsup = 0;
    ballfr_nm(nnode, npoin, nface, bface, fsufa, &vertex, ifage, &cap, &nfsup, faces.data(),
              slots.data(), ierro);
    if (*ierro != 0) {
      print_line("  ** internal : ballfr_nm fails in kr_guesssurloc0 ", vertex);
      return;
    }
    for (int j = 0; j < nfsup; ++j) {
      const int f = faces[j];
      if (fmark[f - 1] == stamp) continue;
      fmark[f - 1] = stamp;
      if (*iref >= 1 && s.ref(f) != *iref) continue;
      const double d = dot(norm, rface + 3 * (f - 1));
      const Tested t = test_face(s, f, rface + 3 * (f - 1), copoi);
      if (d >= 0.99 * dotmin && t.dist < dstmin) {
        dotmin = d;
        dstmin = t.dist;
        *iffnd = f;
      }
    }
  }
}

}  // extern "C"
