#include <algorithm>
#include <cmath>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/layers/layer_body/body_state.h"
#include "core/kernel/layers/layer_body/layer_body.h"
#include "core/kernel/layers/normal_links/layer_arrays.h"
#include "core/kernel/services/local/predicates.h"
#include "core/kernel/services/normals/most_normal.h"
#include "core/kernel/services/normals/wall_directions.h"
#include "core/kernel/services/topology/topology.h"

namespace {

using dravik::detail::say;

constexpr double kGroupDot = 0.7;
constexpr double kGroupOpening = 240;
constexpr double kGroupClosing = 160;
constexpr double kCornerCap = 1.41;
constexpr int kGroupNormals = 800;
constexpr int kGroupStack = 1024;
constexpr int kCornerBall = 1000;

struct CornerBall : dravik::WorkUse<int> {
  static constexpr char name[] = "CORNER BALL FACES";
};
struct CornerBallSlots : dravik::WorkUse<int> {
  static constexpr char name[] = "CORNER BALL SLOTS";
};
struct GroupNormals : dravik::WorkUse<double> {
  static constexpr char name[] = "MULTI-NORMAL SET";
};
struct GroupStack : dravik::WorkUse<int> {
  static constexpr char name[] = "FACE GROUP STACK";
};

[[noreturn]] void group_overflow(const char* line, int capacity) {
  (say(line) << capacity).write();
  dravik::raise_exit(DRAVIK_EXIT_BUFFER);
}

// The group walk of blgroup0 and blgroup1: `stop(f, k, g)` tells whether the neighbour g
// across edge k of f is cut off; `waived(f, k)` whether the lean test is waived there.
template <class Stop, class Waived>
void grow_group(int nnode, const int* bface, const int* fsufa, const double* rface,
                const int* lface, int* mark, int* fmark, int ip, int iopen, int ifa01, int mlist,
                int* nlist, int* list, int* chkco, const char* who, Stop stop, Waived waived) {
  if (mlist < 1 || ifa01 < 1) {
    *nlist = 0;
    return;
  }
  const auto bf = dravik::table(bface, nnode);
  const auto fs = dravik::table(fsufa, nnode);
  const auto rf = dravik::table<3>(rface);
  dravik::WorkLease<GroupStack> stack(kGroupStack);
  const int s = ++*mark;
  list[0] = ifa01;
  *nlist = 1;
  int top = 0;
  stack[top++] = ifa01;
  const double* ref = rf.col(ifa01);
  while (top > 0) {
    const int f = stack[--top];
    for (int k = 1; k <= 3; ++k) {
      if (bf(k, f) == ip) continue;  // edge k, opposite vertex k, misses ip
      if (bf(1, f) != ip && bf(2, f) != ip && bf(3, f) != ip) break;
      const int g = fs(k, f);
      if (g <= 0 || lface[g - 1] != 0) continue;
      if (!stop(f, k, g) && fmark[g - 1] != s) {
        const double* n = rf.col(g);
        if (!waived(f, k) && iopen == 1 &&
            ref[0] * n[0] + ref[1] * n[1] + ref[2] * n[2] < kGroupDot) {
          *chkco = 1;
          continue;
        }
        if (*nlist >= mlist) group_overflow(who, mlist);
        if (top >= kGroupStack) group_overflow(who, kGroupStack);
        list[(*nlist)++] = g;
        stack[top++] = g;
      }
      fmark[f - 1] = s;
    }
  }
}

// The distance from vertex v of the triangle tri(1:3) to the line of its other two vertices.
double opposite_distance(const double* coord, const int* tri, int v) {
  int a = tri[0], b = tri[1];
  if (a == v) a = tri[2];
  if (b == v) b = tri[2];
  const double* pv = coord + 3 * (v - 1);
  const double* pa = coord + 3 * (a - 1);
  const double* pb = coord + 3 * (b - 1);
  double e[3], w[3];
  for (int c = 0; c < 3; ++c) {
    e[c] = pb[c] - pa[c];
    w[c] = pv[c] - pa[c];
  }
  const double x[3] = {e[1] * w[2] - e[2] * w[1], e[2] * w[0] - e[0] * w[2],
                       e[0] * w[1] - e[1] * w[0]};
  const double len = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
  return len > 0 ? std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]) / len : 0.0;
}

// Where a sharp edge of the walls ends on a wall (a trailing edge on a floor) the most visible
// direction runs nearly along that wall, and the capped step leaves the column's first point a
// fraction of the layer's height above it. A step that stands over body faces at v (its foot in
// the face) of one wall lower than nine tenths of the height h above them is lifted off that wall
// to h, the part along the wall shortening within the cap of a leaning step, and the direction and
// the factor on h (fac) follow it. Over a convex edge the foot falls past the faces, and in a
// concave corner the step stands over both walls: those columns keep their step.
void lift_over_faces(int nnode, const double* coord, const int* bfabo, const double* rface,
                     const int* lfabo, int v, int nball, const int* ball, double h, double* dir,
                     double* fac) {
  constexpr double kLow = 0.9;       // of h; the capped 45-degree lean stands at 0.997 h
  constexpr double kOneWall = 0.94;  // cosine between the normals of faces of one wall (20 deg)
  const int three = 3;
  const auto bf = dravik::table(bfabo, nnode);
  const auto rf = dravik::table<3>(rface);
  const double* at = coord + 3 * (v - 1);
  double step[3] = {dir[0] * *fac * h, dir[1] * *fac * h, dir[2] * *fac * h};
  const double* wall = nullptr;  // the normal of the first face the step stands low over
  double lowest = h;
  for (int k = 0; k < nball; ++k) {
    const int fa = ball[k];
    if (lfabo[fa - 1] == 0) continue;
    const double* n = rf.col(fa);
    const double rise = step[0] * n[0] + step[1] * n[1] + step[2] * n[2];
    if (!(rise > 0) || rise >= kLow * h) continue;
    // The step stands over the face when its foot leaves v within the face's corner there:
    // the foot itself may lie past faces smaller than the step's reach along the wall (the
    // floor at a wing's leading edge, refined round it). The probe is the foot drawn in to
    // half v's distance to the opposite side, where the face and its corner coincide.
    double foot[3], dist, bary[3], on[3];
    for (int c = 0; c < 3; ++c) foot[c] = step[c] - rise * n[c];
    const double reach = std::sqrt(foot[0] * foot[0] + foot[1] * foot[1] + foot[2] * foot[2]);
    const double across = opposite_distance(coord, bf.col(fa), v);
    const double pull = reach > 0.5 * across && reach > 0 ? 0.5 * across / reach : 1.0;
    for (int c = 0; c < 3; ++c) foot[c] = at[c] + pull * foot[c];
    int inside = 0;
    isinface3(&three, &three, coord, bf.col(fa), foot, &inside, &dist, bary, on);
    if (inside == 0) continue;
    if (wall != nullptr && wall[0] * n[0] + wall[1] * n[1] + wall[2] * n[2] < kOneWall) return;
    if (wall == nullptr) wall = n;
    lowest = std::min(lowest, rise);
  }
  if (wall == nullptr) return;
  for (int c = 0; c < 3; ++c) step[c] += (h - lowest) * wall[c];
  const double up = step[0] * wall[0] + step[1] * wall[1] + step[2] * wall[2];
  double along[3], along2 = 0;
  for (int c = 0; c < 3; ++c) {
    along[c] = step[c] - up * wall[c];
    along2 += along[c] * along[c];
  }
  const double room2 = kCornerCap * kCornerCap * h * h - up * up;
  if (along2 > room2 && room2 > 0) {
    const double shrink = std::sqrt(room2 / along2);
    for (int c = 0; c < 3; ++c) step[c] = up * wall[c] + shrink * along[c];
  }
  const double length = std::sqrt(step[0] * step[0] + step[1] * step[1] + step[2] * step[2]);
  for (int c = 0; c < 3; ++c) dir[c] = step[c] / length;
  *fac = length / h;
}

}  // namespace

extern "C" {

void extrudebl(int*, int*, int*, int*, int*, int*, int*, int*, int*, int*, int*, int*, int*, int*,
               double*, int*, double*, int*, int*, int*, int*, int*, int*, int*, double*, int*,
               int*, int*, int*, int*, int*, double*, int*, int*, double*, int*, int*, int*, int*,
               int*, int*, int*, int*, double*, double*, double*, double*, int*, int*, int*, int*,
               double*, int*, int*, int*, int*, int*, int*, double*, int*, int*, int*, double*,
               double*, double*, int*, int*, int*, int*) {
  say("Extrude BL").write();
  dravik::raise_exit(DRAVIK_EXIT_USAGE);
}

void corsiz0(int* /*ndimn*/, int* /*nnode*/, int* /*npoin*/, int* /*nface*/, double* /*coord*/,
             int* /*bface*/, double* rface, int* lface, int* ip, int* nfsup, int* fasup,
             double* nor, double* height, double* size, int* ierro) {
  *ierro = 0;
  const auto rf = dravik::table<3>(rface);
  int count = 0;
  double sum = 0;
  for (int k = 0; k < *nfsup; ++k) {
    const int fa = fasup[k];
    if (lface[fa - 1] == 0) continue;
    const double c = rf(1, fa) * nor[0] + rf(2, fa) * nor[1] + rf(3, fa) * nor[2];
    if (!(c > 0)) continue;
    ++count;
    sum += *height / c;
  }
  if (count > 0) {
    *size = sum / count;
    return;
  }
  say("  ## ERROR: SIZCOR: A SIZE CORRECTION FAILED (1)").write();
  (say("  POINT ") << *ip << " NBR. FACES " << *nfsup).write();
  (say("  NBR OF BL-FACES SCANNED ") << count).write();
  *ierro = 1;
  *size = *height;
}

void kr_cornorsiz(int* ndimn, int* nnode, int* npoin, int* nfabo, int* nedge, double* coord,
                  int* bfabo, int* fsubo, int* /*esufa*/, double* rface, int* lfabo, int* mark,
                  int* pmark, int* fmark, int* inpoed, int* ledge, int* mldat, int* nplay,
                  int* /*nlnor*/, int* bldat, int* bllnk, double* blnor, double* blsiz,
                  double* blfac) {
  const int s = ++*mark;
  const auto pt = dravik::table(bldat, *mldat);
  const int mball = kCornerBall;
  dravik::run_entry([&] {
    dravik::WorkLease<CornerBall> ball(kCornerBall);
    dravik::WorkLease<CornerBallSlots> slots(kCornerBall);
    for (int e = 1; e <= *nedge; ++e) {
      const int kind = ledge[e - 1];
      if (kind != dravik::layer::kEdgeOpening && kind != dravik::layer::kEdgeClosing) continue;
      for (int end = 0; end < 2; ++end) {
        int v = inpoed[2 * (e - 1) + end];
        const int ipl = bllnk[v - 1];
        if (pmark[v - 1] == s || ipl < 1 || ipl > *nplay) continue;
        int germ = pt(2, ipl), nball = 0, ierro = 0;
        ballfri(nnode, npoin, nfabo, bfabo, fsubo, fmark, mark, &v, &germ, &mball, &nball,
                ball.data(), slots.data(), &ierro);
        const int inor = pt(4, ipl);
        if (inor < 1) continue;
        ierro = 0;
        corsiz0(ndimn, nnode, npoin, nfabo, coord, bfabo, rface, lfabo, &v, &nball, ball.data(),
                blnor + 3 * (inor - 1), &blsiz[inor - 1], &blfac[inor - 1], &ierro);
        double& fac = blfac[inor - 1];
        const double h = blsiz[inor - 1];
        if (ierro == 0) fac = std::min(fac, kCornerCap * h);
        // corsiz0 hands back a height; a failed one (the height itself) is a factor of 1.
        if (fac > 0 && h > 0) fac /= h;
        if (ierro == 0 && fac > 0 && h > 0)
          lift_over_faces(*nnode, coord, bfabo, rface, lfabo, v, nball, ball.data(), h,
                          blnor + 3 * (inor - 1), &fac);
        pmark[v - 1] = s;
      }
    }
  });
}

void addmnorm0(int* /*ndimn*/, int* nnode, int* npoin, int* /*nface*/, int* /*bface*/,
               double* coord, double* rface, int* mldat, int* nlcob, int* nplay, int* mlnor,
               int* nlnor, int* bldat, int* bllnk, double* blnor, double* blsiz, double* blfac,
               int* blcob, int* nlayer, double* sizlay, int* ilay, int* ip, int* /*ifa0*/,
               int* nlist, int* list, int* /*isym*/, int* nfsym, int* lfsym, int* /*ifsym*/,
               int* bfsym, double* rfsym) {
  double dir[3];
  int ierr = 0;
  dravik::run_entry([&] {
    if (*nlist > kGroupNormals) {
      (say("  ## ERROR: ADDMNORM0: INCRESAE MNOR ") << kGroupNormals).write();
      say("  RE-COMPILATION NEEDED ").write();
      dravik::raise_exit(DRAVIK_EXIT_BUFFER);
    }
    dravik::WorkLease<GroupNormals> set(3 * kGroupNormals);
    const auto rf = dravik::table<3>(rface);
    int nnor = 0;
    for (int k = 0; k < *nlist; ++k, ++nnor)
      for (int c = 1; c <= 3; ++c) set[3 * nnor + c - 1] = rf(c, list[k]);
    const int mnor = kGroupNormals, three = 3;
    for (int k = 1; k <= *nfsym; ++k)
      addsymnor0(nnode, npoin, coord, bfsym + static_cast<std::ptrdiff_t>(*nnode) * (k - 1),
                 rfsym + 3 * (k - 1), &mnor, &nnor, set.data());
    mstnrmal(set.data(), &nnor, &three, dir, ip, &ierr);
  });
  if (ierr != 0) {
    say("  ## ERROR: ADDMNORM0: CANNOT ADD MULTI-NORMAL ").write();
    (say("  FOR POINT  ") << *ip).write();
    auto faces = say("  FROM FACES ");
    for (int k = 0; k < *nlist; ++k) faces << list[k];
    faces.write();
    return;
  }
  if (*nlnor + 1 > *mlnor) {
    say("  ## ERROR: ADDMNORM0: CANNOT ADD MUTLI-NORMALS ").write();
    (say("  INCREASE MLNOR ") << *mlnor).write();
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
  const int ipl = bllnk[*ip - 1];
  if (ipl < 1 || ipl > *nplay) {
    say("  ## ERROR: ADDMNORM0: INTERNAL ERROR ").write();
    (say("  INVALID LINK TO BL POINT ") << *ip << " -> " << ipl).write();
    dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  const auto pt = dravik::table(bldat, *mldat);
  const int n = pt(3, ipl);
  if (n >= dravik::layer::max_normals(*mldat)) {
    say("  ## WARNING: ADDMNORM0: CANNOT ADD MULTI-NORMAL").write();
    (say("  POINT ") << *ip << " HAS ALREADY " << n << " NORMALS ").write();
    return;
  }
  const int inor = ++*nlnor;
  pt(3, ipl) = n + 1;
  pt(4 + n, ipl) = inor;
  std::copy(dir, dir + 3, blnor + 3 * (inor - 1));
  const auto cob = dravik::table(blcob, *nlcob);
  for (int r = 1; r <= *nlcob; ++r) cob(r, inor) = 0;
  cob(dravik::layer::kNormalBase, inor) = *ip;
  if (*nfsym >= 1) {
    cob(dravik::layer::kNormalKind, inor) =
        *nfsym == 1 ? dravik::layer::kOnSurface : dravik::layer::kAlongLine;
    cob(dravik::layer::kNormalSurface, inor) = lfsym[0];
  }
  blsiz[inor - 1] = sizlay[std::min(*ilay, *nlayer) - 1];
  blfac[inor - 1] = 1.0;
}

void blgroup0(int* /*ndimn*/, int* nnode, int* /*npoin*/, int* /*nface*/, int* /*nedge*/,
              double* /*coord*/, int* bface, int* fsufa, int* esufa, int* ledge, double* rface,
              int* lface, int* mark, int* fmark, int* ip, int* iopen, int* ifa01, int* ifa02,
              int* mlist, int* nlist, int* list, int* chkco) {
  const auto es = dravik::table(esufa, *nnode);
  auto kind = [&](int f, int k) { return es(k, f) > 0 ? ledge[es(k, f) - 1] : 0; };
  dravik::run_entry([&] {
    grow_group(
        *nnode, bface, fsufa, rface, lface, mark, fmark, *ip, *iopen, *ifa01, *mlist, nlist, list,
        chkco, "  ## ERROR: BLGROUP0: INCREASE MSTACK",
        [&](int f, int k, int g) {
          return kind(f, k) == dravik::layer::kEdgeOpening || g == *ifa02;
        },
        [&](int f, int k) { return kind(f, k) == dravik::layer::kEdgeClosing; });
  });
}

void blgroup1(int* ndimn, int* nnode, int* npoin, int* nface, int* /*nedge*/, double* coord,
              int* bface, int* fsufa, double* rface, int* lface, int* mark, int* fmark, int* ip,
              int* iopen, int* ifa01, int* ifa02, int* mlist, int* nlist, int* list, int* chkco) {
  auto angle = [&](int f, int k) {
    int ierro = 0;
    const double a =
        angedge(ndimn, nnode, npoin, nface, coord, bface, fsufa, rface, &f, &k, &ierro);
    return ierro != 0 ? 180.0 : a;
  };
  dravik::run_entry([&] {
    grow_group(
        *nnode, bface, fsufa, rface, lface, mark, fmark, *ip, *iopen, *ifa01, *mlist, nlist, list,
        chkco, "  ## ERROR: BLGROUP1: INCREASE MSTACK",
        [&](int f, int k, int g) { return angle(f, k) > kGroupOpening || g == *ifa02; },
        [&](int f, int k) { return angle(f, k) <= kGroupClosing; });
  });
}

void edgvec(int* ndimn, int* /*npoin*/, double* coord, int* ip, int* iv1, int* iv2, int* iednor,
            double* edgnor, int* ierro) {
  const auto x = dravik::table(coord, *ndimn);
  iednor[0] = *ip;
  iednor[1] = *iv1 == *ip ? *iv2 : *iv1;
  double d[3], l2 = 0;
  for (int c = 0; c < 3; ++c) {
    d[c] = x(c + 1, iednor[1]) - x(c + 1, *ip);
    l2 += d[c] * d[c];
  }
  *ierro = 0;
  if (!(l2 > 0)) {
    edgnor[0] = edgnor[1] = edgnor[2] = 0;
    *ierro = 1;
    return;
  }
  for (int c = 0; c < 3; ++c) edgnor[c] = d[c] / std::sqrt(l2);
}

double angedge(int* ndimn, int* nnode, int* /*npoin*/, int* /*nface*/, double* coord, int* bface,
               int* fsufa, double* rface, int* ifa, int* ie, int* ierro) {
  const auto bf = dravik::table(bface, *nnode);
  const auto fs = dravik::table(fsufa, *nnode);
  const auto x = dravik::table(coord, *ndimn);
  const auto rf = dravik::table<3>(rface);
  const int f = *ifa, g = fs(*ie, f);
  int i = 0;
  if (g > 0)
    for (int k = 1; k <= 3 && i == 0; ++k)
      if (fs(k, g) == f) i = k;
  if (i == 0) {
    *ierro = 1;
    return 180;
  }
  return dravik::detail::volume_angle(x.col(bf(1, f)), x.col(bf(2, f)), x.col(bf(3, f)),
                                      x.col(bf(i, g)), rf.col(f), rf.col(g));
}

}  // extern "C"
