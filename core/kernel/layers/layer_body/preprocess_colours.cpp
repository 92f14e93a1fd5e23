#include "core/kernel/layers/layer_body/preprocess_colours.h"

#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/metric/estimate/distance_map.h"
#include "core/kernel/services/topology/topology.h"
#include "core/mesh/references.h"

extern "C" {

void kro_colorblmesh(const int* ntopo, int64_t* izor, const int* ndimn, const int* nnode,
                     const int*, const int*, const int*, const int* npoin, const int* nelem,
                     const int* nface, const int*, const double* coord, const int* intmat,
                     const int*, const int* bface, const int* lfasu, const int*, const int*,
                     const int*, const double*, const int*, const int*, const int* nsurf,
                     const int* bsurf, int* tagsrf, const int*, const int*, const int*,
                     const int* ndomn, const int*, const int*, const int*, const int*, const int*,
                     const double*, const int* medge, int* inpoed, int* ledge, int* ledg1, int*,
                     int*, const int*, int* coltet) {
  dravik::detail::colour_layer_bands(
      *ntopo, izor,
      {.ndimn = *ndimn,
       .nnode = *nnode,
       .npoin = npoin,
       .nelem = nelem,
       .nface = nface,
       .coord = coord,
       .intmat = intmat},
      {.bface = bface, .lfasu = lfasu}, *nsurf, bsurf, tagsrf, *ndomn,
      {.medge = *medge, .inpoed = inpoed, .ledge = ledge, .ledg1 = ledg1}, coltet);
}

}  // extern "C"

namespace dravik::detail {

void colour_layer_bands(int ntopo, int64_t* izor, const ReadOnly<VolumeMesh>& mesh,
                        const ReadOnly<Boundary>& bnd, int nsurf, const int* bsurf, int* tagsrf,
                        int ndomn, const EdgeWork& edges, int* coltet) {
  using dravik::detail::say;
  if (ntopo <= 0) return;
  int nedge = 0, ierro = 0;
  getedge3_el(&mesh.ndimn, &mesh.nnode, mesh.npoin, mesh.nface, mesh.nelem, &edges.medge, &nedge,
              bnd.bface, mesh.intmat, edges.inpoed, edges.ledge, edges.ledg1, &ierro);
  // A short edge list would leave vertices without neighbours and bands cut short: the
  // edge builder has said why, and nothing is coloured.
  if (ierro != 0) return;
  (say(" nedge ") << nedge << ndomn).write();
  dravik::run_entry([&] {
    const int np = *mesh.npoin, npoi1 = np + 1, mpsup = 2 * nedge + 1, two = 2;
    std::vector<int> lhelp(np + 1), lhead(npoi1 + 1), lpsup(mpsup), lfron(np + 1);
    int npsup = 0, npfro = 0, err = 0;
    kr_psupoin(&two, &npoi1, mesh.npoin, &nedge, &mpsup, &npsup, edges.inpoed, lhead.data(),
               lpsup.data(), lhelp.data(), &err);
    for (int s = 1; s <= nsurf; ++s) tagsrf[s - 1] = 0;
    const auto bs = dravik::table(bsurf, 4);
    for (int s = 1; s <= nsurf; ++s)
      if (bs(3, s) == 1) {
        (say(" BL-Ref ") << s).write();
        tagsrf[s - 1] = 1;
      }
    kro_votopolentag(&mesh.ndimn, &mesh.nnode, &nsurf, tagsrf, mesh.npoin, mesh.nface, bnd.bface,
                     bnd.lfasu, mesh.coord, &npoi1, &npsup, lhead.data(), lpsup.data(), &npfro,
                     lhelp.data(), lfron.data());
    const auto tet = dravik::table(mesh.intmat, mesh.nnode);
    for (int ie = 1; ie <= *mesh.nelem; ++ie) {
      if (tet(1, ie) < 1) continue;
      int low = ntopo + 1;
      bool inside = true;
      for (int k = 1; k <= 4 && inside; ++k) {
        const int l = lhelp[tet(k, ie) - 1];
        inside = l >= 0 && l < ntopo;
        if (l < low) low = l;
      }
      if (inside) coltet[ie - 1] = ndomn + low;
    }
  });
  kro_updatedomn(izor);
}

}  // namespace dravik::detail
