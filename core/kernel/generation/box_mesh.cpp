#include "core/kernel/generation/box_mesh.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/bounding_box.h"
#include "core/foundation/table.h"
#include "core/kernel/common/list_line.h"
#include "core/kernel/meshdb/meshdb.h"
#include "core/kernel/metric/spectral.h"
#include "core/kernel/ridge/edge_hash_setup.h"

namespace {

using dravik::detail::say;

constexpr int kMetricSize = 6;
// The box is this many times the largest extent of the front, centred on it.
constexpr double kBoxHalfWidth = 1.5;

bool short_of(int have, int need, const char* message) {
  if (have >= need) return false;
  (say(message) << have).write();
  (say("  NEEDED ") << need).write();
  return true;
}

}  // namespace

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
  const double xc = 0.5 * (bb[0] + bb[1]), yc = 0.5 * (bb[2] + bb[3]), zc = 0.5 * (bb[4] + bb[5]);
  const double l = std::max({dx, dy, dz});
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
  // Every point starts at the size of the box.
  for (int ip = 1; ip <= np0; ++ip) sethmax3(mt.col(ip), &lbdinf);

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

  for (int f = 1; f <= *nface; ++f) {
    double n[3];
    gnorfa(npoin, coord, &bf(1, f), n);
    for (int j = 1; j <= 3; ++j) {
      const int ib = lpoib[bf(j, f) - 1];
      for (int c = 0; c < 3; ++c) bcr(3 + c, ib) += n[c];
    }
  }
  for (int k = 1; k <= 4; ++k) {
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

}  // extern "C"
