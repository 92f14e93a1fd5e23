#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/layers/layer_body/body_state.h"
#include "core/kernel/layers/layer_body/layer_body.h"
#include "core/kernel/layers/layer_insertion/interface_check.h"
#include "core/kernel/layers/layer_normals/layer_normals.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/normals/wall_directions.h"
#include "core/kernel/services/quality/volume.h"
#include "core/kernel/services/topology/topology.h"
#include "core/mesh/normal_faces.h"

namespace dravik::detail {
namespace {

constexpr int kPointNormals = 800;  // face normals and their mirrors at one point
constexpr int kBodyBallFaces = 5000;
constexpr int kSymmetrySurfaces = 100;
constexpr int kSideBallFaces = 500;  // mesh boundary faces around a border point
constexpr int kSideRows = 4;         // rows of the side condition's record of a normal
constexpr double kClosingAngle = 160;
constexpr double kOpeningAngle = 240;
constexpr double kPi = 3.14159265358979;

struct BodyBall : WorkUse<int> {
  static constexpr char name[] = "BODY BALL FACES";
};
struct BodyBallSlots : WorkUse<int> {
  static constexpr char name[] = "BODY BALL SLOTS";
};
struct PointNormals : WorkUse<double> {
  static constexpr char name[] = "BODY POINT NORMALS";
};
struct PointNormalTags : WorkUse<int> {
  static constexpr char name[] = "BODY POINT NORMAL TAGS";
};

void buffer_exit(const char* line, int capacity, const char* tail) {
  (say(line) << capacity).write();
  say(tail).write();
  raise_exit(DRAVIK_EXIT_BUFFER);
}

void edge_ends(const Table<int, layer::kFaceRows>& bf, int i, int j, int& a, int& b) {
  static constexpr int kEnds[3][2] = {{2, 3}, {3, 1}, {1, 2}};
  a = bf(kEnds[j - 1][0], i);
  b = bf(kEnds[j - 1][1], i);
}

void face_lines(const char* tag, int f, const Table<int, layer::kFaceRows>& t) {
  (say(tag) << f << " = " << t(1, f) << t(2, f) << t(3, f)).write();
}

// Numbers the interior edges from the face links (once, from the lower face) and then the
// open ones; every edge gets a record, so a body with more edges than medge ends the run.
void number_body_edges(MeshView& m, layer::LayerArrays& a, int& nedge) {
  const auto bfabo = table<layer::kFaceRows>(m.layer.bfabo);
  const auto fsubo = table<layer::kFaceRows>(m.layer.fsubo);
  const auto esubo = table<layer::kFaceRows>(a.esufa);
  const auto inpoed = table<2>(m.edges.inpoed);
  const auto ledge = vec(m.edges.ledge);
  const int nfabo = *m.layer.nfabo;
  auto record = [&](int i, int j, int kind) {
    if (++nedge > m.edges.medge)
      buffer_exit("  ## ERROR: KR_BLBODY: INCREASE MEDGE ", m.edges.medge,
                  "  RE-COMPILATION NEEDED ");
    edge_ends(bfabo, i, j, inpoed(1, nedge), inpoed(2, nedge));
    ledge(nedge) = kind;
  };
  for (int i = 1; i <= nfabo; ++i)
    for (int j = 1; j <= 3; ++j) esubo(j, i) = 0;
  for (int i = 1; i <= nfabo; ++i) {
    if (bfabo(1, i) <= 0) continue;
    for (int j = 1; j <= 3; ++j) {
      const int f = fsubo(j, i);
      if (f <= i) continue;
      record(i, j, layer::kEdgeSmooth);
      esubo(j, i) = nedge;
      int w = 1;
      while (w <= 3 && fsubo(w, f) != i) ++w;
      if (w > 3) {
        say("  ## ERROR: BLBODY: WRONG TOPOLOGY ").write();
        face_lines("  FACE ", i, bfabo);
        face_lines("  VOIS ", i, fsubo);
        face_lines("  FACE ", f, bfabo);
        face_lines("  VOIS ", f, fsubo);
        raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
      esubo(w, f) = nedge;
    }
  }
  for (int i = 1; i <= nfabo; ++i) {
    if (bfabo(1, i) <= 0) continue;
    for (int j = 1; j <= 3; ++j)
      if (fsubo(j, i) == 0) record(i, j, layer::kEdgeOpen);
  }
}

// Said once, at the wall: the layers thin to nothing beside those points. When no wall point
// can grow, no layer can, and the caller ends the run.
void say_pinned_wall_points(int pinned, int nplay) {
  std::fflush(stdout);
  if (pinned < nplay) {
    std::fprintf(stderr,
                 "  ## WARNING: KR_BLBODY: %d OF %d WALL VERTICES DO NOT GROW: NO DIRECTION OFF "
                 "THE WALL KEEPS THEM ON THE OTHER SURFACES THROUGH THEM (AS WHERE THE WALL IS "
                 "PART OF A PLANE) \n",
                 pinned, nplay);
    return;
  }
  (say("  ## ERROR: KR_BLBODY: NO WALL VERTEX CAN GROW WITHOUT MOVING THE BOUNDARY: NO "
       "DIRECTION OFF THE WALL KEEPS ANY OF ITS ")
   << nplay
   << " VERTICES ON THE OTHER SURFACES THROUGH THEM (AS WHERE THE WALL IS PART OF A "
      "PLANE) ")
      .write();
}

}  // namespace

double volume_angle(const double* p1, const double* p2, const double* p3, const double* apex,
                    const double* ni, const double* nf) {
  // Non-negative when the apex stands on the volume side of the face: a re-entrant edge.
  const double vol = volsimp(p1, p3, p2, apex);
  const double c = ni[0] * nf[0] + ni[1] * nf[1] + ni[2] * nf[2];
  const double theta = std::acos(std::clamp(c, -1.0, 1.0));
  return vol >= 0 ? 180 - theta * 180 / kPi : (theta + kPi) * 180 / kPi;
}

void build_body_normals(MeshView& m, layer::LayerArrays& a, const LayerStep& s) {
  int& mark = *m.stamps.mark;
  ++mark;
  if (s.ilayer < 0) {
    (say("  ## ERROR: KR_BLBODY: INVALID LAYER NUMBER ") << s.ilayer).write();
    return;
  }
  const int nfabo = *m.layer.nfabo;
  const auto bfabo = table<layer::kFaceRows>(m.layer.bfabo);
  const auto fsubo = table<layer::kFaceRows>(m.layer.fsubo);
  const auto rfabo = table<3>(a.rface);
  const auto coord = table<3>(m.mesh.coord);
  const auto pmark = vec(m.stamps.pmark);
  for (int ipl = 1; ipl <= *a.nplay; ++ipl) a.bllnk[a.point(layer::kPointVertex, ipl) - 1] = 0;
  for (int i = 1; i <= nfabo; ++i)
    if (bfabo(1, i) > 0) gnorfa_out(m.mesh.npoin, m.mesh.coord, &bfabo(1, i), &rfabo(1, i));
  int& nedge = *s.nedge;
  int& nplay = *a.nplay;
  int& nlnor = *a.nlnor;
  nedge = 0;
  nplay = 0;
  if (nfabo >= 1) {
    number_body_edges(m, a, nedge);
    for (int k = 1; k <= nfabo; ++k) {
      if (bfabo(1, k) <= 0) continue;
      for (int j = 1; j <= 3; ++j) {
        const int v = bfabo(j, k);
        if (pmark(v) == mark) continue;
        if (nplay >= a.mplay)
          buffer_exit("  ## ERROR: KR_BLBODY: INCREASE MPLAY ", a.mplay,
                      "  RE-COMPILATION NEEDED ");
        ++nplay;
        a.bllnk[v - 1] = nplay;
        a.point(layer::kPointVertex, nplay) = v;
        a.point(layer::kPointFace, nplay) = k;
        for (int r = layer::kPointNormalCount; r <= a.mldat; ++r) a.point(r, nplay) = 0;
        pmark(v) = mark;
      }
    }
  }
  int mlnor = a.mlnor, hash_size = 3 * nfabo, ierro = 0;
  kr_ininor2fa(m.opt.izor, &mlnor, &hash_size,
               &ierro);  // an empty body is refused: nothing to record
  nlnor = 0;
  int nfail = 0, pinned = 0;

  WorkLease<BodyBall> ball(kBodyBallFaces);
  WorkLease<BodyBallSlots> slots(kBodyBallFaces);
  WorkLease<PointNormals> rnorm(3 * kPointNormals);
  WorkLease<PointNormalTags> lnorm(kPointNormals);
  int lfsym[kSymmetrySurfaces], ifsym[kSymmetrySurfaces];
  int bfsym[layer::kFaceRows * kSymmetrySurfaces];
  double rfsym[3 * kSymmetrySurfaces];
  const int mnor = kPointNormals, mfsym = kSymmetrySurfaces, mball = kBodyBallFaces, three = 3;
  const bool follow_segment = s.ilayer != 1 && m.opt.iopt[DRAVIK_IOPT_BL_UPDATE_NORMAL - 1] != 1;
  // The mesh boundary faces around a border point, and the unit normals into the domain of
  // every mesh boundary face, taken once a call when a border point needs them.
  std::vector<int> side_ball(2 * kSideBallFaces);
  std::vector<double> side_normals;
  const int mside = kSideBallFaces;
  const bool trace = m.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1] >= 3;
  for (int ipl = 1; ipl <= nplay; ++ipl) {
    int ip = a.point(layer::kPointVertex, ipl);
    bool border = false;
    int nnor = 0, nball = 0;
    auto fail = [&] {
      ++nfail;
      a.point(layer::kPointNormalCount, ipl) = a.point(layer::kPointFirstNormal, ipl) = 0;
    };
    const int below = a.blprv[ip - 1];
    if (follow_segment && below >= 1) {
      double d[3], l2 = 0;
      for (int c = 0; c < 3; ++c) {
        d[c] = coord(c + 1, ip) - coord(c + 1, below);
        l2 += d[c] * d[c];
      }
      // A point sitting on the point below it has no segment direction.
      if (!(l2 > 0)) {
        fail();
        continue;
      }
      for (int c = 0; c < 3; ++c) rnorm[c] = d[c] / std::sqrt(l2);
      nnor = 1;
    } else {
      int germ = a.point(layer::kPointFace, ipl);
      ballfri(&m.mesh.nnode, m.mesh.npoin, m.layer.nfabo, m.layer.bfabo, m.layer.fsubo,
              m.stamps.fmark, m.stamps.mark, &ip, &germ, &mball, &nball, ball.data(), slots.data(),
              &ierro);
      for (int k = 0; k < nball; ++k) {
        const int fa = ball[k];
        if (a.lfabo[fa - 1] <= 0) {
          border = true;
          continue;
        }
        if (nnor + 1 >= kPointNormals)
          buffer_exit("  ## ERROR: KR_BLBODY: INCREASE MNOR ", kPointNormals,
                      "  RECOMPILATION NEEDED ");
        for (int c = 1; c <= 3; ++c) rnorm[3 * nnor + c - 1] = rfabo(c, fa);
        lnorm[nnor++] = fa;
        if (!border && (fsubo(1, fa) <= 0 || fsubo(2, fa) <= 0 || fsubo(3, fa) <= 0)) border = true;
      }
      if (nnor == 0) continue;
    }
    int nfsym = 0, isym = 0;
    if (m.bnd.lpoib[ip - 1] != 0) {
      int ifb = a.fbase[m.bnd.lpoib[ip - 1] - 1];
      if (ifb < 1) {
        (say("  ## ERROR: INVALD FBASE FOR POINT ") << ip).write();
        (say("  LPOIB ") << m.bnd.lpoib[ip - 1]).write();
        (say(" FACE = ") << ifb).write();
        (say(" nnor = ") << nnor).write();
        raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
      kr_symplane(&m.mesh.ndimn, &m.mesh.nnode, m.mesh.npoin, m.mesh.nface, m.lines.nsurf,
                  m.mesh.coord, m.bnd.bface, m.bnd.fsufa, m.bnd.lfasu, s.blref, m.stamps.mark,
                  m.stamps.fmark, &ip, &ifb, &mnor, &nnor, rnorm.data(), lnorm.data(), &isym,
                  &mfsym, &nfsym, lfsym, ifsym, bfsym, rfsym);
    }
    double dir[3];
    int ierr = 0;
    mstnrmal(rnorm.data(), &nnor, &three, dir, &ip, &ierr);
    if (ierr != 0) {
      fail();
      continue;
    }
    int kind = nfsym == 0 ? layer::kIntoVolume : nfsym == 1 ? layer::kOnSurface : layer::kAlongLine;
    int surface = nfsym >= 1 ? lfsym[0] : 0;
    // A border point beside a surface that is neither a wall nor a symmetry plane grows along
    // that surface (along the line where two such surfaces meet), as it does along a symmetry
    // plane: grown into the volume, its new point lay on the surface and no cavity took it.
    // Beside one symmetry plane too, such a surface leaves it the line the two share.
    if (border && nfsym <= 1 && m.bnd.lpoib[ip - 1] != 0) {
      if (side_normals.empty()) {
        side_normals.assign(3 * static_cast<size_t>(std::max(*m.mesh.nface, 1)), 0.0);
        const auto bface = table(m.bnd.bface, m.mesh.nnode);
        for (int f = 1; f <= *m.mesh.nface; ++f)
          if (bface(1, f) > 0)
            gnorfa_out(m.mesh.npoin, m.mesh.coord, &bface(1, f), &side_normals[3 * (f - 1)]);
      }
      int ifb = a.fbase[m.bnd.lpoib[ip - 1] - 1], nside = 0, berr = 0;
      ballfr(&m.mesh.nnode, m.mesh.npoin, m.mesh.nface, m.bnd.bface, m.bnd.fsufa, m.stamps.fmark,
             m.stamps.mark, &ip, &ifb, &mside, &nside, side_ball.data(),
             side_ball.data() + kSideBallFaces, &berr);
      // A surface without layer that continues the wall's plane leaves the point no direction
      // off the wall: it does not grow, and the layer thins to nothing there.
      bool continued = false;
      for (int k = 0; k < nside && berr == 0 && !continued; ++k) {
        const int f = side_ball[k];
        const double* n = &side_normals[3 * (f - 1)];
        continued = s.blref[m.bnd.lfasu[f - 1] - 1] == layer::kOtherSurface &&
                    std::fabs(n[0] * dir[0] + n[1] * dir[1] + n[2] * dir[2]) >= kSideSurfaceLean;
      }
      if (continued) {
        ++pinned;
        a.point(layer::kPointNormalCount, ipl) = a.point(layer::kPointFirstNormal, ipl) = 0;
        continue;
      }
      int cob[kSideRows] = {}, ncors = 0, ncorl = 0;
      const double size = s.sizlay[std::min(s.ilayer, s.nlayer) - 1];
      double side[3] = {dir[0], dir[1], dir[2]};
      if (berr == 0)
        side_surface_condition(m.mesh.nnode, m.mesh.coord, m.bnd.bface, m.bnd.fsufa, m.bnd.lfasu,
                               s.blref, ip, 1, nside, side_ball.data(), kSideRows, side, cob, &size,
                               side_normals.data(), &ncors, &ncorl, trace,
                               {.lpoib = m.bnd.lpoib, .bconi = m.bnd.bconi, .nconi = m.mesh.nconi});
      // The symmetry plane alone keeps the mirrored direction as it is.
      if (cob[0] != layer::kIntoVolume && (nfsym == 0 || cob[0] == layer::kAlongLine)) {
        kind = cob[0];
        surface = m.bnd.lfasu[cob[2] - 1];
        std::copy(side, side + 3, dir);
      }
    }
    if (nlnor >= a.mlnor)
      buffer_exit("  ## ERROR: KR_BLBODY: INCREASE MLNOR ", a.mlnor, "  RE-COMPILATION NEEDED ");
    ++nlnor;
    a.point(layer::kPointNormalCount, ipl) = 1;
    a.point(layer::kPointFirstNormal, ipl) = nlnor;
    std::copy(dir, dir + 3, a.direction(nlnor));
    for (int r = 1; r <= a.nlcob; ++r) a.normal(r, nlnor) = 0;
    a.normal(layer::kNormalBase, nlnor) = ip;
    if (kind != layer::kIntoVolume) {
      a.normal(layer::kNormalKind, nlnor) = kind;
      a.normal(layer::kNormalSurface, nlnor) = surface;
    }
    a.blsiz[nlnor - 1] = s.sizlay[std::min(s.ilayer, s.nlayer) - 1];
    a.blfac[nlnor - 1] = 1.0;
    if (!border) continue;
    for (int k = 0; k < nball; ++k) {
      int fa = ball[k];
      if (a.lfabo[fa - 1] <= 0) continue;
      kr_hshadfa(m.opt.izor, &nlnor, &fa, &ierro);
      if (ierro != 0) {
        say("  ## FATAL MEMORY ERROR: KR_HSHADFA ").write();
        raise_exit(DRAVIK_EXIT_MEMORY);
      }
    }
  }
  if (pinned > 0 && s.ilayer == 1) say_pinned_wall_points(pinned, nplay);
  const auto bfnor = table<3>(a.bfnor);
  for (int i = 1; i <= nfabo; ++i) {
    if (bfabo(1, i) <= 0) continue;
    for (int j = 1; j <= 3; ++j) {
      const int ipl = a.bllnk[bfabo(j, i) - 1];
      if (ipl != 0) bfnor(j, i) = a.point(layer::kPointFirstNormal, ipl);
    }
  }
  int mldat = a.mldat;
  blcad0(&m.mesh.ndimn, &m.mesh.nnode, m.mesh.npoin, m.layer.nfabo, m.mesh.coord, m.layer.bfabo,
         m.layer.fsubo, a.esufa, a.rface, &mldat, a.nplay, a.bldat, a.bllnk, a.lopen, a.lclose,
         s.nedge, m.edges.inpoed, m.edges.ledge);
  const int normals = nlnor;
  const int verbosity = m.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1];
  if (verbosity >= 3) split_multi_normals();
  using ffmt::I;
  const std::string line = I(nplay, 10) + " vertex " + I(nfabo, 10) + " triangles " + I(nfail, 10) +
                           " neg. visibility point " + I(normals, 10) + " normals " + I(0, 10) +
                           " multi-normals";
  if (verbosity >= 2) std::printf("%s\n", line.c_str());
  // A broken body face shows in its lines (and the debug dump); the layer goes on regardless.
  static const char kCaller[] = "blbody";
  for (int i = 1; i <= nfabo; ++i) {
    int bad = 0;
    chkitffa(kCaller, &m.mesh.ndimn, &m.mesh.nnode, m.mesh.npoin, m.mesh.nelem, m.layer.nfabo,
             m.mesh.coord, m.mesh.intmat, m.mesh.esuel, m.meas.coltet, m.layer.bfabo, m.layer.fsubo,
             a.lfabo, m.lines.ndomn, m.lines.tagvol, &i, &bad, sizeof kCaller - 1);
  }
}

void split_multi_normals() { say(" ** internal: multi-normal deactivated in mulnor0 ").write(); }

}  // namespace dravik::detail

extern "C" {

void blcad0(const int* /*ndimn*/, const int* nnode, int* /*npoin*/, int* nface, double* coord,
            int* bface, int* fsufa, int* esufa, double* rface, int* /*mldat*/, int* nplay,
            int* /*bldat*/, int* bllnk, int* lopen, int* lclos, int* nedge, int* inpoed,
            int* ledge) {
  using dravik::detail::say;
  const auto bf = dravik::table(bface, *nnode);
  const auto fs = dravik::table(fsufa, *nnode);
  const auto es = dravik::table(esufa, *nnode);
  const auto rf = dravik::table<3>(rface);
  const auto x = dravik::table<3>(coord);
  auto lines = [&](int f) {
    (say(" FACE ") << f << " = " << bf(1, f) << bf(2, f) << bf(3, f)).write();
    (say(" VOIS ") << f << " = " << fs(1, f) << fs(2, f) << fs(3, f)).write();
    (say(" EDGE ") << f << " = " << es(1, f) << es(2, f) << es(3, f)).write();
  };
  for (int i = 1; i <= *nface; ++i) {
    if (bf(1, i) <= 0) continue;
    for (int j = 1; j <= 3; ++j) {
      const int f = fs(j, i);
      if (f <= 0) continue;
      const int u = es(j, i);
      if (u < 1 || u > *nedge) {
        // An interior edge without a record: the edge list was cut short.
        (say("  ## ERROR: BLCAD0: INCREASE MEDGE ") << *nedge).write();
        lines(i);
        dravik::raise_exit(DRAVIK_EXIT_BUFFER);
      }
      int k = 1;
      while (k <= 3 && es(k, f) != u) ++k;
      if (k > 3) {
        (say("  ## ERROR: BLCAD0: WRONG LINKK TO FACE ") << i).write();
        lines(i);
        lines(f);
        dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
      const double h = dravik::detail::volume_angle(
          x.col(bf(1, i)), x.col(bf(2, i)), x.col(bf(3, i)), x.col(bf(k, f)), rf.col(i), rf.col(f));
      if (h <= dravik::detail::kClosingAngle)
        ledge[u - 1] = dravik::layer::kEdgeClosing;
      else if (h >= dravik::detail::kOpeningAngle)
        ledge[u - 1] = dravik::layer::kEdgeOpening;
    }
  }
  for (int p = 0; p < *nplay; ++p) lopen[p] = lclos[p] = 0;
  for (int e = 1; e <= *nedge; ++e) {
    const int kind = ledge[e - 1];
    if (kind != dravik::layer::kEdgeOpening && kind != dravik::layer::kEdgeClosing) continue;
    for (int end = 0; end < 2; ++end) {
      const int ipl = bllnk[inpoed[2 * (e - 1) + end] - 1];
      if (ipl <= 0) continue;
      (kind == dravik::layer::kEdgeOpening ? lopen : lclos)[ipl - 1] += 1;
    }
  }
}

void mulnorm0(int64_t* /*izor*/, int* /*ndimn*/, int* /*nnode*/, int* /*mface*/, int* /*npoin*/,
              int* /*nface*/, int* /*nfabo*/, int* /*nboun*/, int* /*nedge*/, double* /*coord*/,
              double* /*rface*/, int* /*bface*/, int* /*lfasu*/, int* /*fsufa*/, int* /*bfabo*/,
              int* /*fsubo*/, int* /*esufa*/, int* /*lfabo*/, int* /*bfnor*/, int* /*inpoed*/,
              int* /*ledge*/, int* /*lpoib*/, int* /*fbase*/, int* /*mark*/, int* /*fmark*/,
              int* /*nsurf*/, int* /*blref*/, int* /*nlayer*/, double* /*sizlay*/, int* /*ilay*/,
              int* /*mldat*/, int* /*nlcob*/, int* /*nplay*/, int* /*mlnor*/, int* /*nlnor*/,
              int* /*bldat*/, int* /*bllnk*/, double* /*blnor*/, double* /*blsiz*/,
              double* /*blfac*/, int* /*blcob*/, int* /*lopen*/, int* /*lclos*/, int* /*lface*/) {
  dravik::detail::split_multi_normals();
}

void kr_blbody(int64_t* izor, int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode,
               int* nconi, int* nconr, int* mpoin, int* mboun, int* mface, int* melem, int* medge,
               int* npoin, int* nboun, int* nface, int* nelem, int* nedge, double* coord,
               int* bconi, double* bconr, int* intmat, int* esuel, int* bface, int* fsufa,
               int* lfasu, int* nsurf, int* blref, int* ndomn, int* tagvol, int* nfabo, int* bfabo,
               int* fsubo, int* lfabo, int* esubo, int* bfnor, double* rfabo, int* inpoed,
               int* ledge, double* vedge, int* lpoib, int* base, int* fbase, int* mark, int* pmark,
               int* tmark, int* fmark, int* colpoi, int* coltet, int* colfac, int* nlayer,
               double* sizlay, int* ilayer, int* mldat, int* mplay, int* mlnor, int* nlcob,
               int* nplay, int* nlnor, int* bldat, int* lopen, int* lclose, int* bllnk, int* blprv,
               int* blnxt, double* blnor, double* blsiz, double* blfac, int* blcob, double* bldno,
               int* ledg1, int* ledg2, int* ledg3) {
  dravik::detail::MeshView v{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .lines = {.nsurf = nsurf, .ndomn = ndomn, .tagvol = tagvol},
      .meas = {.colpoi = colpoi, .coltet = coltet},
      .stamps = {.base = base, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
      .edges = {.medge = *medge,
                .inpoed = inpoed,
                .ledge = ledge,
                .ledg1 = ledg1,
                .ledg2 = ledg2,
                .ledg3 = ledg3,
                .vedge = vedge},
      .layer = {.blref = blref, .nfabo = nfabo, .bfabo = bfabo, .fsubo = fsubo},
      .sol = {.gradf = bldno}};
  dravik::layer::LayerArrays a =
      dravik::detail::layer_arrays_of(dravik::detail::BodyRecords{.mldat = mldat,
                                                                  .mplay = mplay,
                                                                  .nlcob = nlcob,
                                                                  .mlnor = mlnor,
                                                                  .nplay = nplay,
                                                                  .nlnor = nlnor,
                                                                  .bldat = bldat,
                                                                  .bllnk = bllnk,
                                                                  .blprv = blprv,
                                                                  .blnxt = blnxt,
                                                                  .blnor = blnor,
                                                                  .blsiz = blsiz,
                                                                  .blfac = blfac,
                                                                  .blcob = blcob,
                                                                  .esubo = esubo,
                                                                  .rfabo = rfabo,
                                                                  .bfnor = bfnor,
                                                                  .lfabo = lfabo,
                                                                  .colfac = colfac,
                                                                  .fbase = fbase,
                                                                  .lopen = lopen,
                                                                  .lclose = lclose});
  dravik::run_entry([&] {
    dravik::detail::build_body_normals(v, a, {nedge, *nlayer, sizlay, *ilayer, blref});
  });
}

}  // extern "C"
