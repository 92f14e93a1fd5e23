#include <algorithm>
#include <cmath>

#include "core/foundation/table.h"
#include "core/kernel/services/local/predicates.h"
#include "core/kernel/services/local/triangle_normals.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/relocation/relocation.h"
#include "core/kernel/volume/relocation/relocation_targets.h"

namespace {

using dravik::DynTable;
using dravik::Table;

constexpr int kSurfacePoint = 2;
// The boundary-layer form keeps its surface ball in lists of its own.
constexpr int kBlFaces = 1024;
// cos(10 degrees): the largest tilt of a ball triangle the boundary-layer form accepts.
constexpr double kBlTilt = 0.9848077530122;

// Kind of a boundary vertex, or -1000 for a vertex without a boundary record (interior), so
// that a face vertex lacking one is never taken for a surface point.
int kind_of(const int* lpoib, DynTable<const int> bconi, int v) {
  const int ib = lpoib[v - 1];
  return ib > 0 ? bconi(4, ib) : -1000;
}

// The triangle f with ipoi1 replaced by npoi1.
void moved_face(Table<const int, 4> bface, int f, int ipoi1, int npoi1, int* tri) {
  for (int s = 1; s <= 3; ++s) {
    const int v = bface(s, f);
    tri[s - 1] = v == ipoi1 ? npoi1 : v;
  }
}

void moved_tet(Table<const int, 4> intmat, int e, int ipoi1, int npoi1, int* tet) {
  for (int s = 1; s <= 4; ++s) {
    const int v = intmat(s, e);
    tet[s - 1] = v == ipoi1 ? npoi1 : v;
  }
}

// Where the projection of the trial point falls on the old surface ball: the ball triangle of
// positive area holding it nearest to its plane (the first of equal distances). `tilt` (the
// boundary-layer form) first refuses a triangle that turns too far or degenerates. Returns the
// list position (0: none) or -code for a refusal of the tilt test.
struct SurfaceSpot {
  int k = 0;
  double dist = 1e38;
  double bary[3] = {0, 0, 0};
  double coon[3] = {0, 0, 0};
};

int locate_on_surface(double* coord, Table<const int, 4> bface, const double* aface, int ipoi1,
                      int npoi1, int nfsup, const int* fasup, bool tilt, SurfaceSpot& spot) {
  const int three = 3;
  for (int k = 1; k <= nfsup; ++k) {
    const int f = fasup[k - 1];
    if (tilt) {
      int newtri[3], ierro = 0;
      moved_face(bface, f, ipoi1, npoi1, newtri);
      double n0[3], n1[3];
      const double eps = 1e-12;
      getnrm(&three, &three, &three, coord, bface.col(f), n0, &eps, &ierro);
      getnrm(&three, &three, &three, coord, newtri, n1, &eps, &ierro);
      if (ierro != 0) return -1;
      if (n0[0] * n1[0] + n0[1] * n1[1] + n0[2] * n1[2] < kBlTilt) return -7;
    }
    int ans = 0;
    double dist = 0, bary[3], coon[3];
    isinface(&three, &npoi1, &f, coord, bface.p, &npoi1, &f, &ans, &dist, bary, coon);
    if (ans != 1 || aface[f - 1] <= 0.0 || !(dist < spot.dist)) continue;
    spot.k = k;
    spot.dist = dist;
    std::copy(bary, bary + 3, spot.bary);
    std::copy(coon, coon + 3, spot.coon);
  }
  return spot.k;
}

// The first ball tetrahedron of positive volume that holds the trial point, with its four
// sub-volumes; 0 when none.
int locate_in_ball(const double* coord, Table<const int, 4> intmat, const double* velem, int npoi1,
                   int nesup, const int* elsup, double* sub) {
  const int three = 3;
  for (int k = 1; k <= nesup; ++k) {
    int e = elsup[k - 1], ans = 0;
    isintet(&three, &npoi1, &e, coord, intmat.p, &npoi1, &e, &ans, sub);
    if (ans == 1 && velem[e - 1] > 0.0) return k;
  }
  return 0;
}

// Scores the ball tetrahedra with the vertex at the trial slot (vlsup, qlsup, hlsup) and runs
// the tetrahedron tests. Returns 0, or the position of the failing tetrahedron with `why` = 1
// (invalid), 2 (above gqmax), 3 (no gain by tolqua).
int score_tets(const double* coord, Table<const int, 4> intmat, const double* met,
               const double* qelem, int ipoi1, int npoi1, int icrit, double htar2, double tolqua,
               double gqmax, int nesup, const int* elsup, double* vlsup, double* qlsup,
               double* hlsup, int& why) {
  const int three = 3, four = 4;
  double q0max = 0.0, q1max = 0.0;
  for (int k = 1; k <= nesup; ++k) {
    const int e = elsup[k - 1];
    q0max = std::max(q0max, qelem[e - 1]);
    int tet[4], iroff = 0;
    moved_tet(intmat, e, ipoi1, npoi1, tet);
    double volum = 0, quael = 0, helel = 0;
    qualtet0(&three, &four, &npoi1, tet, coord, met, &volum, &quael, &helel, &iroff, &icrit,
             &htar2);
    vlsup[k - 1] = volum;
    qlsup[k - 1] = quael;
    hlsup[k - 1] = helel;
    if (volum <= 0.0 || iroff > 0) {
      why = 1;
      return k;
    }
    q1max = std::max(q1max, quael);
    if (gqmax > 0.0 && q1max > gqmax) {
      why = 2;
      return k;
    }
  }
  if (tolqua > 0.0 && q1max >= tolqua * q0max) {
    why = 3;
    return nesup > 0 ? nesup : 1;
  }
  return 0;
}

// Scores the ball triangles with the vertex at the trial slot (afsup, qfsup); returns the worst
// old and new qualities.
void score_faces(const double* coord, Table<const int, 4> bface, const double* met,
                 const double* qface, int ipoi1, int npoi1, int icrit, int nfsup, const int* fasup,
                 double* afsup, double* qfsup, double& q0fmax, double& q1fmax) {
  const int three = 3, four = 4, six = 6, one = 1;
  q0fmax = q1fmax = 0.0;
  for (int k = 1; k <= nfsup; ++k) {
    const int f = fasup[k - 1];
    q0fmax = std::max(q0fmax, qface[f - 1]);
    int tri[4] = {0, 0, 0, 0};
    moved_face(bface, f, ipoi1, npoi1, tri);
    qualfa(&three, &four, &six, &npoi1, &one, &one, &one, tri, coord, met, &afsup[k - 1],
           &qfsup[k - 1], &icrit);
    q1fmax = std::max(q1fmax, qfsup[k - 1]);
  }
}

void commit(double* coord, double* met, int ipoi1, int npoi1, int nesup, const int* elsup,
            const double* vlsup, const double* qlsup, const double* hlsup, double* velem,
            double* qelem, double* helem, int nfsup, const int* fasup, const double* afsup,
            const double* qfsup, double* aface, double* qface) {
  auto xyz = dravik::table<3>(coord);
  auto m = dravik::table<6>(met);
  for (int c = 1; c <= 3; ++c) xyz(c, ipoi1) = xyz(c, npoi1);
  for (int c = 1; c <= 6; ++c) m(c, ipoi1) = m(c, npoi1);
  for (int k = 0; k < nfsup; ++k) {
    aface[fasup[k] - 1] = afsup[k];
    qface[fasup[k] - 1] = qfsup[k];
  }
  for (int k = 0; k < nesup; ++k) {
    velem[elsup[k] - 1] = vlsup[k];
    qelem[elsup[k] - 1] = qlsup[k];
    helem[elsup[k] - 1] = hlsup[k];
  }
}

}  // namespace

namespace dravik::detail {

int move_vertex(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd, const int* lpoin,
                const MovedData& out, const Stamps& marks, const VertexMove& move,
                const MoveTests& tests, const MoveBall& ball, int* imem) {
  const auto intmat = dravik::table<4>(mesh.intmat);
  const auto bface = dravik::table<4>(bnd.bface);
  const auto bconi = dravik::table(bnd.bconi, mesh.nconi);
  const auto bconr = dravik::table(out.bconr, mesh.nconr);
  const int* lpoib = bnd.lpoib;
  double* coord = out.coord;
  double* met = out.met;
  const int ip = move.ipoi1, npoi1 = *mesh.npoin + 1, four = 4, nnode = 4;
  int* nesup = ball.nesup;
  int* nfsup = ball.nfsup;
  const int* elsup = ball.elsup;
  const int* fasup = ball.fasup;
  *nesup = 0;
  *nfsup = 0;
  *imem = 0;
  int ierro = 1;

  const int ib = lpoib[ip - 1];
  if (lpoin[ip - 1] != ip) return ierro;
  if (*mesh.nelem > 0 && (move.ielem < 1 || intmat(1, move.ielem) <= 0)) return ierro;
  // Without tetrahedra only a face germ can start the ball.
  if (*mesh.nelem <= 0 && move.iface < 1) return ierro;
  if (ib != 0) {
    if (bconi(4, ib) != kSurfacePoint || move.iface < 1 || bface(1, move.iface) <= 0) return ierro;
    const int f = move.iface;
    if (bface(1, f) != ip && bface(2, f) != ip && bface(3, f) != ip) return ierro;
  }
  if (*mesh.npoin >= mesh.mpoin) {
    *imem = 1;
    return ierro;
  }

  auto xyz = dravik::table<3>(coord);
  for (int c = 1; c <= 3; ++c) xyz(c, npoi1) = move.coop[c - 1];

  ball3mc(&nnode, mesh.npoin, mesh.nface, mesh.nelem, bnd.bface, bnd.fsufa, mesh.intmat, mesh.esuel,
          marks.fmark, marks.tmark, marks.mark, &move.ipoi1, &move.iface, &move.ielem, &ball.mesup,
          nesup, ball.elsup, ball.ilsup, &ball.mfsup, nfsup, ball.fasup, ball.ifsup, &ierro);
  if (ierro != 0) return ierro;

  if (ib != 0) {
    ierro = 3;
    if (*nfsup <= 0) return ierro;
    SurfaceSpot spot;
    if (locate_on_surface(coord, bface, out.aface, ip, npoi1, *nfsup, fasup, false, spot) == 0)
      return ierro;
    const double s = std::fabs(spot.bary[0] + spot.bary[1] + spot.bary[2]);
    double dbary[3];
    for (int i = 0; i < 3; ++i) dbary[i] = spot.bary[i] / s;
    if (move.iproj == 1)
      for (int c = 1; c <= 3; ++c) xyz(c, npoi1) = spot.coon[c - 1];
    const int three = 3;
    interpmet(&npoi1, &three, bface.col(fasup[spot.k - 1]), met, dbary,
              dravik::table<6>(met).col(npoi1));

    double q0fmax = 0, q1fmax = 0;
    score_faces(coord, bface, met, out.qface, ip, npoi1, tests.icrit, *nfsup, fasup, ball.afsup,
                ball.qfsup, q0fmax, q1fmax);
    // The worst agreement of a face normal with the normals of its surface vertices, before and
    // after; the moved vertex is judged by its new normal conor.
    double dev0 = 1.0, dev1 = 1.0;
    for (int k = 1; k <= *nfsup; ++k) {
      const int f = fasup[k - 1];
      int tri[3], ie = 0;
      moved_face(bface, f, ip, npoi1, tri);
      double nor0[3], nor1[3];
      gnorfaeps(&npoi1, coord, bface.col(f), nor0, &ie);
      gnorfaeps(&npoi1, coord, tri, nor1, &ie);
      for (int s = 0; s < 3; ++s) {
        const int v = tri[s];
        if (v == npoi1) {
          dev1 = std::min(
              dev1, nor1[0] * move.conor[0] + nor1[1] * move.conor[1] + nor1[2] * move.conor[2]);
        } else if (kind_of(lpoib, bconi, v) == kSurfacePoint) {
          const double* n = bconr.col(lpoib[v - 1]) + 2;
          dev1 = std::min(dev1, nor1[0] * n[0] + nor1[1] * n[1] + nor1[2] * n[2]);
        }
        const int w = bface(s + 1, f);
        if (kind_of(lpoib, bconi, w) == kSurfacePoint) {
          const double* n = bconr.col(lpoib[w - 1]) + 2;
          dev0 = std::min(dev0, nor0[0] * n[0] + nor0[1] * n[1] + nor0[2] * n[2]);
        }
      }
    }
    if (tests.solqua > 0.0 && q1fmax >= tests.solqua * q0fmax) return 4;
    if (tests.sqmax > 0.0 && q1fmax > tests.sqmax) return 5;
    if (dev1 < dev0 && dev1 < 0.8) return 10;
  }

  if (*mesh.nelem > 0) {
    if (ib == 0) {
      ierro = 6;
      if (*nesup <= 0) return ierro;
      double sub[4];
      const int k = locate_in_ball(coord, intmat, out.velem, npoi1, *nesup, elsup, sub);
      if (k == 0) return ierro;
      const double s = std::fabs(sub[0] + sub[1] + sub[2] + sub[3]);
      for (double& w : sub) w /= s;
      interpmet(&npoi1, &four, intmat.col(elsup[k - 1]), met, sub,
                dravik::table<6>(met).col(npoi1));
    }
    double htar2 = -1.0;
    if (tests.hloc2 > 0.0) {
      htar2 = tests.hloc2;
      for (int k = 0; k < *nesup; ++k) htar2 = std::min(htar2, out.helem[elsup[k] - 1]);
    }
    int why = 0;
    if (score_tets(coord, intmat, met, out.qelem, ip, npoi1, tests.icrit, htar2, tests.tolqua,
                   tests.gqmax, *nesup, elsup, ball.vlsup, ball.qlsup, ball.hlsup, why) != 0) {
      return why == 1 ? 7 : why == 2 ? 8 : 9;
    }
  }

  commit(coord, met, ip, npoi1, *mesh.nelem > 0 ? *nesup : 0, elsup, ball.vlsup, ball.qlsup,
         ball.hlsup, out.velem, out.qelem, out.helem, ib != 0 ? *nfsup : 0, fasup, ball.afsup,
         ball.qfsup, out.aface, out.qface);
  if (ib > 0)
    for (int c = 0; c < 3; ++c) bconr(3 + c, ib) = move.conor[c];
  return 0;
}

}  // namespace dravik::detail

extern "C" {

void movptoemet(const int* ndimn, const int* nnode, const int* melem, const int* mpoin,
                const int* mboun, const int* mface, const int* npoin, const int* nelem,
                const int* nface, double* coord, const int* intmat, const int* esuel,
                const int* bface, const int* fsufa, const int* lfasu, const int* nboun,
                const int* nconi, const int* nconr, const int* bconi, double* bconr,
                const int* lpoib, const int* lpoin, double* met, const int* ipoi1, const int* ielem,
                const int* iface, const double* coop, const double* conor, const int* iproj,
                double* velem, double* qelem, double* helem, double* aface, double* qface,
                const int* icrit, const double* hloc2, const double* tolqua, const double* gqmax,
                const double* solqua, const double* sqmax, int* fmark, int* tmark, int* mark,
                const int* mfsup, int* nfsup, int* fasup, int* ifsup, double* afsup, double* qfsup,
                const int* mesup, int* nesup, int* elsup, int* ilsup, double* vlsup, double* qlsup,
                double* hlsup, int* imem, int* ierro) {
  const dravik::detail::ReadOnly<dravik::detail::VolumeMesh> mesh{.ndimn = *ndimn,
                                                                  .nnode = *nnode,
                                                                  .nconi = *nconi,
                                                                  .nconr = *nconr,
                                                                  .mpoin = *mpoin,
                                                                  .melem = *melem,
                                                                  .mface = *mface,
                                                                  .mboun = *mboun,
                                                                  .npoin = npoin,
                                                                  .nelem = nelem,
                                                                  .nface = nface,
                                                                  .nboun = nboun,
                                                                  .coord = coord,
                                                                  .intmat = intmat,
                                                                  .esuel = esuel};
  const dravik::detail::ReadOnly<dravik::detail::Boundary> bnd{.bface = bface,
                                                               .lfasu = lfasu,
                                                               .fsufa = fsufa,
                                                               .bconi = bconi,
                                                               .bconr = bconr,
                                                               .lpoib = lpoib};
  const dravik::detail::MovedData out{.coord = coord,
                                      .bconr = bconr,
                                      .met = met,
                                      .velem = velem,
                                      .qelem = qelem,
                                      .helem = helem,
                                      .aface = aface,
                                      .qface = qface};
  const dravik::detail::Stamps marks{.tmark = tmark, .fmark = fmark, .mark = mark};
  const dravik::detail::VertexMove move{.ipoi1 = *ipoi1,
                                        .ielem = *ielem,
                                        .iface = *iface,
                                        .coop = coop,
                                        .conor = conor,
                                        .iproj = *iproj};
  const dravik::detail::MoveTests tests{.icrit = *icrit,
                                        .hloc2 = *hloc2,
                                        .tolqua = *tolqua,
                                        .gqmax = *gqmax,
                                        .solqua = *solqua,
                                        .sqmax = *sqmax};
  const dravik::detail::MoveBall ball{.mfsup = *mfsup,
                                      .nfsup = nfsup,
                                      .fasup = fasup,
                                      .ifsup = ifsup,
                                      .afsup = afsup,
                                      .qfsup = qfsup,
                                      .mesup = *mesup,
                                      .nesup = nesup,
                                      .elsup = elsup,
                                      .ilsup = ilsup,
                                      .vlsup = vlsup,
                                      .qlsup = qlsup,
                                      .hlsup = hlsup};
  *ierro = dravik::detail::move_vertex(mesh, bnd, lpoin, out, marks, move, tests, ball, imem);
}

void movptoemetbl(const int*, const int*, const int*, const int* mpoin, const int*, const int*,
                  const int* npoin, const int* nelem, const int* nface, double* coord,
                  const int* intmat_, const int* esuel, const int* bface_, const int* fsufa,
                  const int*, const int*, const int* nconi, const int*, const int* bconi_,
                  const double*, const int* lpoib, const int* lpoin, const int*, const int*,
                  double* met, double* dispw, double* field, const int* ipoi1, const int* ielem,
                  const int* iface, const double* coop, double* velem, double* qelem, double* helem,
                  double* aface, double* qface, const int* icrit, const double* htar2,
                  const double* tolqua, const double* gqmax, int* fmark, int* tmark, int* mark,
                  const int* mesup, int* nesup, int* elsup, int* ilsup, double* vlsup,
                  double* qlsup, double* hlsup, int* imem, int* ierro, int* ietet) {
  const auto intmat = dravik::table<4>(intmat_);
  const auto bface = dravik::table<4>(bface_);
  const auto bconi = dravik::table(bconi_, *nconi);
  const int ip = *ipoi1, npoi1 = *npoin + 1, three = 3, four = 4, nnode = 4;
  *ietet = 0;
  *imem = 0;
  *nesup = 0;
  *ierro = 1;

  if (lpoin[ip - 1] != ip) return;
  // A germ outside the array is refused as a deleted one would be.
  if (*ielem < 1 || intmat(1, *ielem) == 0) return;
  const int ib = lpoib[ip - 1];
  if (ib != 0) {
    const int f = *iface;
    if (bconi(4, ib) != kSurfacePoint) return void(*ierro = 2);
    if (f < 1) return void(*ierro = 3);
    if (bface(1, f) <= 0) return void(*ierro = 4);
    if (bface(1, f) != ip && bface(2, f) != ip && bface(3, f) != ip) return void(*ierro = 5);
  }
  if (*npoin >= *mpoin) {
    *imem = 1;
    *ierro = 6;
    return;
  }

  auto xyz = dravik::table<3>(coord);
  for (int c = 1; c <= 3; ++c) xyz(c, npoi1) = coop[c - 1];

  int nfsup = 0, fasup[kBlFaces], ifsup[kBlFaces];
  double afsup[kBlFaces], qfsup[kBlFaces];
  if (ib != 0) {
    const int mfsup = kBlFaces;
    ballfr(&nnode, npoin, nface, bface_, fsufa, fmark, mark, ipoi1, iface, &mfsup, &nfsup, fasup,
           ifsup, ierro);
    if (*ierro != 0) return void(*ierro = 1);
    SurfaceSpot spot;
    const int k = locate_on_surface(coord, bface, aface, ip, npoi1, nfsup, fasup, true, spot);
    if (k < 0) return void(*ierro = -k);
    if (k == 0) return void(*ierro = 8);
    const double s = spot.bary[0] + spot.bary[1] + spot.bary[2];
    double dbary[3];
    for (int i = 0; i < 3; ++i) dbary[i] = spot.bary[i] / s;
    for (int c = 1; c <= 3; ++c) xyz(c, npoi1) = spot.coon[c - 1];
    const int* tri = bface.col(fasup[k - 1]);
    interpmet(&npoi1, &three, tri, met, dbary, dravik::table<6>(met).col(npoi1));
    dispw[npoi1 - 1] = field[npoi1 - 1] = 0.0;
    for (int i = 0; i < 3; ++i) {
      dispw[npoi1 - 1] += dbary[i] * dispw[tri[i] - 1];
      field[npoi1 - 1] += dbary[i] * field[tri[i] - 1];
    }
    double q0fmax = 0, q1fmax = 0;
    score_faces(coord, bface, met, qface, ip, npoi1, *icrit, nfsup, fasup, afsup, qfsup, q0fmax,
                q1fmax);
    if (*tolqua > 0.0 && q1fmax >= *tolqua * q0fmax) return void(*ierro = 9);
    if (*gqmax > 0.0 && q1fmax > *gqmax) return void(*ierro = 10);
  }

  ball3(&nnode, npoin, nelem, intmat_, esuel, tmark, mark, ipoi1, ielem, mesup, nesup, elsup, ilsup,
        ierro);
  if (*ierro != 0) return void(*ierro = 11);

  if (ib == 0) {
    double sub[4];
    const int k = locate_in_ball(coord, intmat, velem, npoi1, *nesup, elsup, sub);
    if (k == 0) return void(*ierro = 12);
    const int e = elsup[k - 1];
    const int* tet = intmat.col(e);
    double w[4];
    const double s = std::fabs(sub[0] + sub[1] + sub[2] + sub[3]);
    for (int i = 0; i < 4; ++i) w[i] = sub[i] / s;
    interpmet(&npoi1, &four, tet, met, w, dravik::table<6>(met).col(npoi1));
    dispw[npoi1 - 1] = field[npoi1 - 1] = 0.0;
    for (int i = 0; i < 4; ++i) {
      const double v = sub[i] / velem[e - 1];
      dispw[npoi1 - 1] += v * dispw[tet[i] - 1];
      field[npoi1 - 1] += v * field[tet[i] - 1];
    }
  }

  int why = 0;
  const int k = score_tets(coord, intmat, met, qelem, ip, npoi1, *icrit, *htar2, *tolqua, *gqmax,
                           *nesup, elsup, vlsup, qlsup, hlsup, why);
  if (k != 0) {
    *ierro = 12 + why;
    if (why < 3) *ietet = elsup[k - 1];
    return;
  }

  commit(coord, met, ip, npoi1, *nesup, elsup, vlsup, qlsup, hlsup, velem, qelem, helem, nfsup,
         fasup, afsup, qfsup, aface, qface);
  dispw[ip - 1] = dispw[npoi1 - 1];
  field[ip - 1] = field[npoi1 - 1];
  *ierro = 0;
}

}  // extern "C"
