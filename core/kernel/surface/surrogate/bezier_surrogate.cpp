#include "core/kernel/surface/surrogate/bezier_surrogate.h"

#include <algorithm>

#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/surface/surrogate/patch_evaluation.h"
#include "core/kernel/surface/surrogate/surrogate_net.h"

namespace {

using dravik::detail::say;

// A patch whose normal at a vertex turns more than cos^-1(0.8) away from the surface there
// would fold the projections: such a face goes back to its flat net. Its edge points are
// shared, so its neighbours (and a line on its edge) are straightened along with it.
void flatten_folded_faces(int npoin, int nnode, int nnodh, int nconi, int nconr, int nboun,
                          double* coord, const int* lpoib, const int* bconi, const double* bconr,
                          const int* bface, int nface, const double* rface, int* bfaho) {
  static constexpr double corner[3][3] = {{3, 0, 0}, {0, 3, 0}, {0, 0, 3}};
  const auto bf = dravik::table(bface, nnode);
  const auto fh = dravik::table(static_cast<const int*>(bfaho), nnodh);
  const auto x = dravik::table<3>(coord);
  const auto rf = dravik::table<3>(rface);
  int nfixed = 0;
  dravik::kernel::for_each_live_face(bf, nface, [&](int f) {
    double c = 1;
    for (int j = 0; j < 3; ++j) {
      double p[3], n[3];
      kr_p3eval(&npoin, &corner[j][0], &corner[j][1], &corner[j][2], coord, bf.col(f), fh.col(f), p,
                n);
      const int ib = lpoib[bf(j + 1, f) - 1];
      const bool surface = ib >= 1 && ib <= nboun && bconi[nconi * (ib - 1) + 3] == 2;
      const double* ref = surface ? bconr + nconr * (ib - 1) + 2 : rf.col(f);
      c = std::min(c, n[0] * ref[0] + n[1] * ref[1] + n[2] * ref[2]);
    }
    if (c > 0.8) return;
    ++nfixed;
    for (int k = 1; k <= 3; ++k)
      dravik::detail::chord_thirds(x.col(bf(k, f)), x.col(bf(k % 3 + 1, f)),
                                   x.col(fh(2 * k - 1, f)), x.col(fh(2 * k, f)));
    for (int i = 1; i <= 3; ++i)
      x(i, fh(7, f)) = (x(i, bf(1, f)) + x(i, bf(2, f)) + x(i, bf(3, f))) / 3;
  });
  if (nfixed == 0) return;
  say(" ## INVALID P3 MESH : NEGATIVE GEOMETRIC APPROXIMATION FOUND ").write();
  (say("  ") << nfixed << "  FAULTY P3 - FACES CORRECTED ").write();
}

}  // namespace

extern "C" void kr_cadp3(int64_t* /*izor*/, const int* ndimn, const int* nnode, const int* nnodh,
                         const int* nnoeh, const int* nconi, const int* nconr, const int* mpoin,
                         const int* mboun, const int* /*mface*/, const int* /*mline*/, int* npoin,
                         const int* nboun, const int* nface, const int* nline, double* coord,
                         int* lpoib, const int* bconi, const double* bconr, const int* bface,
                         const int* fsufa, const int* lfasu, double* rface, int* bfaho,
                         const int* bline, int* bliho, int* mark, int* pmark, int* fmark,
                         int* emark, const int* medge, int* inpoed, int* ledge, int* ledg1,
                         int* ledg2, int* ierro) {
  if (!dravik::detail::build_surrogate(
          dravik::detail::NetShape::cubic, ndimn, nnode, nnodh, nnoeh, nconi, nconr, mpoin, mboun,
          npoin, nboun, nface, nline, coord, lpoib, bconi, bconr, bface, fsufa, lfasu, rface, bfaho,
          bline, bliho, mark, pmark, fmark, emark, medge, inpoed, ledge, ledg1, ledg2, ierro))
    return;
  flatten_folded_faces(*npoin, *nnode, *nnodh, *nconi, *nconr, *nboun, coord, lpoib, bconi, bconr,
                       bface, *nface, rface, bfaho);
}
