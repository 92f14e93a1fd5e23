#include "core/kernel/generation/meshers/box_mesh.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/bounding_box.h"
#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/generation/meshers/generation_forms.h"
#include "core/kernel/services/local/checkers.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/ridge/edge_hash_setup.h"

namespace {

using dravik::detail::say;

constexpr int kMetricSize = 6;
// The box is this many times the largest extent of the front, centred on it.
constexpr double kBoxHalfWidth = 1.5;
// Irrational fractions of the extent (sqrt(2) / 100, sqrt(3) / 100).
constexpr double kBoxShift[2] = {0.014142135623730951, 0.017320508075688773};

bool short_of(int have, int need, const char* message) {
  if (have >= need) return false;
  (say(message) << have).write();
  (say("  NEEDED ") << need).write();
  return true;
}

// Corners of the volume box by low (0) or high (1) side along x, y, z.
constexpr int kBoxCorner[8][3] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0},
                                  {1, 1, 0}, {1, 1, 1}, {0, 1, 1}, {0, 1, 0}};
constexpr int kBoxTet[6][4] = {{8, 5, 7, 2}, {5, 2, 8, 1}, {6, 2, 4, 3},
                               {7, 5, 6, 2}, {5, 4, 6, 2}, {4, 5, 1, 2}};
// Outward triangles, two per side in the order x high, y high, y low, z high, x low, z low.
constexpr int kBoxTri[12][3] = {{5, 6, 4}, {6, 3, 4}, {7, 6, 5}, {8, 7, 5}, {2, 1, 4}, {3, 2, 4},
                                {2, 6, 7}, {3, 6, 2}, {1, 2, 8}, {2, 7, 8}, {4, 1, 5}, {5, 1, 8}};

// Sums the unit normals of the faces into bconr(3:5) of their points and normalises the sums
// of the boundary points nb0+1..nb0+count; a zero sum is reported and left as it is.
void set_box_normals(int npoin, const double* coord, int nface, dravik::DynTable<int> bf,
                     const int* lpoib, dravik::DynTable<int> bci, dravik::DynTable<double> bcr,
                     int np0, int nb0, int count) {
  for (int f = 1; f <= nface; ++f) {
    double n[3];
    gnorfa(&npoin, coord, &bf(1, f), n);
    for (int j = 1; j <= 3; ++j) {
      const int ib = lpoib[bf(j, f) - 1];
      for (int c = 0; c < 3; ++c) bcr(3 + c, ib) += n[c];
    }
  }
  for (int k = 1; k <= count; ++k) {
    const int ip = np0 + k, ib = nb0 + k;
    const double n2 = bcr(3, ib) * bcr(3, ib) + bcr(4, ib) * bcr(4, ib) + bcr(5, ib) * bcr(5, ib);
    if (n2 > 0) {
      const double inv = 1.0 / std::sqrt(n2);
      for (int c = 3; c <= 5; ++c) bcr(c, ib) *= inv;
      continue;
    }
    // A corner has no recorded face, so there are no vertices to list.
    say("  ## ERROR: KR_MSHBOX: UNCONNECTED BOUNDARY POINT ? ").write();
    (say("  POINT ") << ip << " LPOIB " << lpoib[ip - 1] << " NRM =" << n2).write();
    (say("  FACE ") << bci(6, ib) << "=").write();
    say("  LINK TO BDRY =").write();
    say("  => CHECK SURFACE ORIENTATION ").write();
  }
}

}  // namespace

namespace dravik::detail {

void build_box(const Options& opt, const VolumeMesh& mesh, const Boundary& bnd,
               const Metric& metric, const BoxFaceSet& faces, int* imem, int* ierro) {
  *mesh.nelem = 0;
  *faces.nfacg = 0;
  if (short_of(mesh.mpoin, *mesh.npoin + 8, "  ## ERROR: KR_MSHBOX: INCREASE MPOIN ") ||
      short_of(mesh.mboun, *mesh.nboun + 8, "  ## ERROR: KR_MSHBOX: INCREASE MBOUN ") ||
      short_of(faces.mfacg, 12, "  ## ERROR: KR_MSHBOX: INCREASE MFACG ") ||
      short_of(mesh.melem, 6, "  ## ERROR: KR_MSHBOX: INCREASE MELEM ")) {
    *ierro = 1;
    *imem = 1;
    return;
  }
  (say(" npoin ") << *mesh.npoin).write();
  auto xyz = dravik::table(mesh.coord, mesh.ndimn);
  auto bci = dravik::table(bnd.bconi, mesh.nconi);
  auto bcr = dravik::table(bnd.bconr, mesh.nconr);
  auto mt = dravik::table<kMetricSize>(metric.met);
  auto im = dravik::table<4>(mesh.intmat);
  auto ev = dravik::table<4>(mesh.esuel);
  auto bf = dravik::table(faces.bfacg, mesh.nnode);
  auto fs = dravik::table(faces.fsufg, mesh.nnode);

  double bb[6];
  kr_box(&mesh.ndimn, mesh.npoin, mesh.coord, bb);
  double ext[3], mid[3];
  for (int c = 0; c < 3; ++c) {
    ext[c] = bb[2 * c + 1] - bb[2 * c];
    mid[c] = 0.5 * (bb[2 * c] + bb[2 * c + 1]);
  }
  // A flat or single-point surface would give flat box tetrahedra and an infinite size.
  const double emax = std::max({ext[0], ext[1], ext[2]});
  for (double& e : ext)
    if (!(e > 0)) e = emax > 0 ? emax : 1.0;
  const int np0 = *mesh.npoin, nb0 = *mesh.nboun;
  for (int k = 1; k <= 8; ++k)
    for (int c = 0; c < 3; ++c)
      xyz(c + 1, np0 + k) =
          mid[c] + (kBoxCorner[k - 1][c] ? kBoxHalfWidth : -kBoxHalfWidth) * ext[c];

  const double side = 2 * kBoxHalfWidth * std::min({ext[0], ext[1], ext[2]});
  const double lbdinf = 1.0 / (side * side);
  for (int k = 1; k <= 8; ++k) {
    const int ip = np0 + k, ib = nb0 + k;
    bnd.lpoib[ip - 1] = ib;
    bci(1, ib) = ip;
    for (int j = 2; j <= 6; ++j) bci(j, ib) = 0;
    for (int j = 1; j <= 5; ++j) bcr(j, ib) = 0.0;
    sethmax3(mt.col(ip), &lbdinf);
  }

  // Local numbering first: the neighbour builders hash on small point numbers.
  *faces.nfacg = 12;
  for (int f = 1; f <= 12; ++f) {
    faces.lfasg[f - 1] = (f + 1) / 2;
    for (int j = 1; j <= 3; ++j) bf(j, f) = kBoxTri[f - 1][j - 1];
    bf(4, f) = 0;
    for (int j = 1; j <= mesh.nnode; ++j) fs(j, f) = 0;
  }
  for (int ie = 1; ie <= 6; ++ie)
    for (int j = 1; j <= 4; ++j) {
      im(j, ie) = kBoxTet[ie - 1][j - 1];
      ev(j, ie) = 0;
    }
  *mesh.nelem = 6;
  int head[24], link[36], nfree = 0;
  const int nhead = 24, nslot = 24;
  invois(&mesh.nnode, &nhead, mesh.nelem, &nslot, mesh.intmat, mesh.esuel, head, link, &nfree);
  int nmiss = 0, nreor = 0, nintf = 0, ndisc = 0;
  tetofa(&mesh.nnode, &nhead, mesh.nelem, faces.nfacg, mesh.intmat, mesh.esuel, faces.bfacg,
         faces.fsufg, head, link, &nmiss, &nreor, &nintf, &ndisc);
  const int nhead2 = 16, nslot2 = 36;
  int nridg = 0;
  invoif(&mesh.nnode, &nhead2, &nslot2, faces.nfacg, faces.bfacg, faces.fsufg, head, link, &nridg);
  for (int ie = 1; ie <= 6; ++ie)
    for (int j = 1; j <= 4; ++j) im(j, ie) += np0;
  for (int f = 1; f <= 12; ++f)
    for (int j = 1; j <= 3; ++j) bf(j, f) += np0;

  kr_setglohshefr(opt.izor, &mesh.nnode, faces.nfacg, faces.bfacg, faces.fsufg, faces.lfasg);
  *mesh.nboun += 8;
  *mesh.npoin += 8;
  set_box_normals(*mesh.npoin, mesh.coord, *faces.nfacg, bf, bnd.lpoib, bci, bcr, np0, nb0, 8);

  for (int ie = 1; ie <= *mesh.nelem; ++ie) {
    int bad = 0;
    chkvoi2("KR_MSHBOX", &mesh.ndimn, &mesh.nnode, mesh.npoin, mesh.nelem, faces.nfacg, mesh.coord,
            mesh.intmat, mesh.esuel, faces.bfacg, faces.fsufg, faces.lfasg, &ie, &bad, 9);
    if (bad != 0) dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
}

}  // namespace dravik::detail

extern "C" {

void kr_box(const int* ndimn, const int* npoin, const double* coord, double* bbox) {
  getbb(ndimn, npoin, coord, bbox);
}

void kr_mshboxfr(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
                 const int* nconr, const int* mpoin, const int* mboun, const int* /*melem*/,
                 const int* mface, int* npoin, int* nboun, int* nelem, int* nface, double* coord,
                 int* lpoib, int* bconi, double* bconr, double* met, int* bface, int* fsufa,
                 int* lfasu, int* /*intmat*/, int* /*esuel*/, int* /*mark*/, int* /*pmark*/,
                 int* /*fmark*/, int* /*tmark*/, double* /*velem*/, double* /*qelem*/,
                 double* /*helem*/, double* /*aface*/, double* /*qface*/, int* /*colpoi*/,
                 int* /*coltet*/, int* imem, int* ierro) {
  *nelem = 0;
  if (*nface != 0) {
    say("  ### insertion on a existing surface mesh ").write();
    return;
  }
  // Eight spare points are asked although four are added: the volume box shares the tests.
  if (short_of(*mpoin, *npoin + 8, "  ## ERROR: KR_MSHBOXFR: INCREASE MPOIN ") ||
      short_of(*mboun, *nboun + 8, "  ## ERROR: KR_MSHBOXFR: INCREASE MBOUN ") ||
      short_of(*mface, 2, "  ## ERROR: KR_MSHBOXFR: INCREASE MFACE ")) {
    *ierro = 1;
    *imem = 1;
    return;
  }
  auto xyz = dravik::table(coord, *ndimn);
  auto bci = dravik::table(bconi, *nconi);
  auto bcr = dravik::table(bconr, *nconr);
  auto bf = dravik::table(bface, *nnode);
  auto mt = dravik::table<kMetricSize>(met);

  double bb[6];
  kr_box(ndimn, npoin, coord, bb);
  const double dx = bb[1] - bb[0], dy = bb[3] - bb[2], dz = bb[5] - bb[4];
  const double l = std::max({dx, dy, dz});
  // Off the middle of the points: the box's diagonal through the middle of a front of evenly cut
  // straight lines (a rectangle's loop) meets its points, which then lie on an edge of the
  // first triangles, where the insertion may refuse them.
  const double xc = 0.5 * (bb[0] + bb[1]) + kBoxShift[0] * l;
  const double yc = 0.5 * (bb[2] + bb[3]) + kBoxShift[1] * l, zc = 0.5 * (bb[4] + bb[5]);
  const double h = kBoxHalfWidth * l, z0 = zc - kBoxHalfWidth * dz;
  const double side = 2 * h;
  const double lbdinf = 1.0 / (side * side);
  const double corner[4][2] = {
      {xc - h, yc - h}, {xc + h, yc - h}, {xc + h, yc + h}, {xc - h, yc + h}};

  const int np0 = *npoin, nb0 = *nboun;
  for (int k = 1; k <= 4; ++k) {
    const int ip = np0 + k, ib = nb0 + k;
    xyz(1, ip) = corner[k - 1][0];
    xyz(2, ip) = corner[k - 1][1];
    xyz(3, ip) = z0;
    lpoib[ip - 1] = ib;
    bci(1, ib) = ip;
    for (int j = 2; j <= 6; ++j) bci(j, ib) = 0;
    for (int j = 1; j <= 5; ++j) bcr(j, ib) = 0.0;
    sethmax3(mt.col(ip), &lbdinf);
  }
  // The front's points keep the caller's metric: set to the box size, the mesh that follows
  // would be adapted to the box and not to what the caller asked.

  // Local numbering first: the neighbour builder hashes on small point numbers.
  *nface = 2;
  const int local[2][3] = {{1, 2, 3}, {3, 4, 1}};
  for (int f = 1; f <= 2; ++f) {
    for (int j = 1; j <= 3; ++j) bf(j, f) = local[f - 1][j - 1];
    for (int j = 1; j <= *nnode; ++j) dravik::table(fsufa, *nnode)(j, f) = 0;
    lfasu[f - 1] = 1;
  }
  int head[16], link[6], nridg = 0;
  const int npoi2 = 16, nfac3 = 6;
  invoif(nnode, &npoi2, &nfac3, nface, bface, fsufa, head, link, &nridg);
  for (int f = 1; f <= 2; ++f) {
    for (int j = 1; j <= 3; ++j) bf(j, f) += np0;
    bf(4, f) = 0;
  }
  kr_setglohshefr(izor, nnode, nface, bface, fsufa, lfasu);
  *npoin += 4;
  *nboun += 4;

  set_box_normals(*npoin, coord, *nface, bf, lpoib, bci, bcr, np0, nb0, 4);
}

void kr_mshbox(int64_t* izor, const int* ndimn, const int* nnode, const int* nconi,
               const int* nconr, const int* mpoin, const int* mboun, const int* melem,
               const int* mface, int* npoin, int* nboun, int* nelem, int* nface, double* coord,
               int* lpoib, int* bconi, double* bconr, double* met, int* bface, int* fsufa,
               int* lfasu, int* intmat, int* esuel, int* /*mark*/, int* /*pmark*/, int* /*fmark*/,
               int* /*tmark*/, double* /*velem*/, double* /*qelem*/, double* /*helem*/,
               double* /*aface*/, double* /*qface*/, int* /*colpoi*/, int* /*coltet*/,
               const int* mfacg, int* nfacg, int* bfacg, int* fsufg, int* lfasg, int* fmarg,
               double* afacg, double* qfacg, int* imem, int* ierro) {
  dravik::detail::build_box({.izor = izor},
                            {.ndimn = *ndimn,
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
                             .esuel = esuel},
                            {.bface = bface,
                             .lfasu = lfasu,
                             .fsufa = fsufa,
                             .bconi = bconi,
                             .bconr = bconr,
                             .lpoib = lpoib},
                            {.met = met},
                            {.mfacg = *mfacg,
                             .nfacg = nfacg,
                             .bfacg = bfacg,
                             .fsufg = fsufg,
                             .lfasg = lfasg,
                             .fmarg = fmarg,
                             .afacg = afacg,
                             .qfacg = qfacg},
                            imem, ierro);
}

}  // extern "C"
