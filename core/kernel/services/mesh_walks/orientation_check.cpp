#include "core/kernel/services/mesh_walks/orientation_check.h"

#include <utility>

#include "core/foundation/table.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/topology/walk.h"

extern "C" {

void kr_backori(const int* ndimn, const int* nnode, const int* /*nconi*/, const int* /*nconr*/,
                const int* npoin, const int* /*nboun*/, const int* /*nface*/, const double* coord,
                const double* /*bconr*/, const int* /*lpoib*/, const int* /*bconi*/,
                const int* bface, const int* /*fsufa*/, const int* lfasu, const int* ncomp,
                const int* ccomp, const int* seed, const int* npoib, const int* /*nboub*/,
                const int* nfacb, const double* coorb, const double* /*bbonr*/,
                const int* /*lpobb*/, const int* /*bboni*/, int* fbasb, int* bfacb, int* fsufb,
                const int* lfasb, double* rfacb, const int* lfdob, int* marb, int* /*pmarb*/,
                int* fmarb, const int* ncomb, const int* ccomb, const int* mstack, int* stack,
                int* ierro) {
  using dravik::detail::print_line;
  *ierro = 0;
  if (*ncomb != *ncomp) {
    print_line("  ## WARNING: KR_BACKORI: FRONT AND BACK MESH ");
    print_line("  DO NOT HAVE THE SAME NUMBER OF CONNECTED COMPONENTS ", *ncomb, *ncomp);
    print_line("  CHEKING CONNECTED COMPONENTS => DEACTIVATED ");
    return;
  }
  auto faces = dravik::table<4>(bface);
  auto bfaces = dravik::table<4>(bfacb);
  auto blinks = dravik::table<4>(fsufb);
  auto bnormals = dravik::table<3>(rfacb);
  const auto xyz = dravik::table<3>(coord);
  const auto comps = dravik::table<2>(ccomp);
  const auto bcomps = dravik::table<2>(ccomb);
  for (int i = 1; i <= *nfacb; ++i)
    for (int k = 1; k <= 3; ++k) fbasb[bfaces(k, i) - 1] = i;
  for (int k = 1; k <= *ncomp; ++k) {
    const int f = comps(2, k);
    double n[3], m[3], g[3] = {0, 0, 0};
    gnorfa_out(npoin, coord, faces.col(f), n);
    print_line("  checking connex components ", k, f, "lfasu ", lfasu[f - 1]);
    for (int j = 1; j <= 3; ++j)
      for (int a = 0; a < 3; ++a) g[a] += xyz(a + 1, faces(j, f)) / 3.0;
    const double zero[3] = {0, 0, 0};
    const int ip = 0, iprt = 0, start = seed[faces(1, f) - 1];
    // A vertex never located gives no start to walk from.
    if (start < 1 || start > *nfacb) continue;
    int t = 0, werr = 0;
    double bary[3], coon[3], dist = 1e25;
    kr_surloc0(ndimn, nnode, npoib, nfacb, coorb, bfacb, lfasb, fsufb, rfacb, marb, fmarb, g, &ip,
               zero, &lfasu[f - 1], &start, &t, bary, coon, &dist, &iprt, &werr);
    if (t < 1) continue;
    gnorfa_out(npoib, coorb, bfaces.col(t), m);
    const int c = lfdob[t - 1];
    if (!(n[0] * m[0] + n[1] * m[1] + n[2] * m[2] < 0) || c <= 0) continue;
    print_line("  ## WARNING: KR_BACKORI: RE-ORIENTING BACK MESH ", c);
    const int s = bcomps(2, c);
    std::swap(bfaces(1, s), bfaces(2, s));
    std::swap(blinks(1, s), blinks(2, s));
    const int stamp = ++*marb;
    int turned = 0;
    chkfaorien(ndimn, nnode, nfacb, bfacb, fsufb, lfasb, &s, &stamp, fmarb, mstack, stack, &turned);
    // The walks and germ searches read the stored normals: they turn with their triangles.
    for (int i = 1; i <= *nfacb; ++i) {
      if (i != s && fmarb[i - 1] != stamp) continue;
      double now[3];
      gnorfa(npoib, coorb, bfaces.col(i), now);
      double* r = bnormals.col(i);
      if (r[0] * now[0] + r[1] * now[1] + r[2] * now[2] < 0)
        for (int a = 0; a < 3; ++a) r[a] = -r[a];
    }
    print_line(" ", turned + 1, " face(s) reoriented ");
  }
}

}  // extern "C"
