#include "core/kernel/surface/surrogate/boundary_renumbering.h"

#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/array_operations.h"

namespace dravik::detail {
namespace {

struct RenumberTables {
  int ndimn, nnode, nnofa, nconi, nboun, npoin, nelem, nface;
  int* intmat;
  int* bface;
  int* bconi;
  int* lpoin;
  double* coord;
  double* vpoin;
};

// Gives every point its new number in lpoin; returns the count of numbers given.
int number_points(const RenumberTables& t) {
  const int zero = 0;
  ifilvc(&t.npoin, t.lpoin, &zero);
  const auto lpoin = vec(t.lpoin);
  const auto bconi = table(t.bconi, t.nconi);
  const auto intmat = table(t.intmat, t.nnode);
  int npnew = 0;
  for (int k = 1; k <= t.nboun; ++k) {
    lpoin(bconi(1, k)) = k;
    npnew = k;
  }
  for (int j = 1; j <= t.nnode; ++j)
    for (int e = 1; e <= t.nelem; ++e) {
      const int p = intmat(j, e);
      if (lpoin(p) == 0) lpoin(p) = ++npnew;
    }
  return npnew;
}

void renumber_boundary_first(const RenumberTables& t, int& ierro) {
  ierro = 0;
  const int npnew = number_points(t);
  if (npnew != t.npoin) {
    (ffmt::List() << " error in sub renubl, npnew.ne.npoin !").write();
    (ffmt::List() << " npnew,npoin=" << npnew << t.npoin).write();
    ierro = 1;
    return;
  }
  // The boundary column changes only once the numbering is known to be whole, so a failed call
  // leaves the caller's tables as they were.
  const auto lpoin = vec(t.lpoin);
  const auto bconi = table(t.bconi, t.nconi);
  const auto bface = table(t.bface, t.nnofa);
  const auto intmat = table(t.intmat, t.nnode);
  const auto coord = table(t.coord, t.ndimn);
  const auto vpoin = vec(t.vpoin);
  for (int k = 1; k <= t.nboun; ++k) bconi(1, k) = k;
  for (int f = 1; f <= t.nface; ++f)
    for (int j = 1; j <= 3; ++j) bface(j, f) = lpoin(bface(j, f));
  for (int e = 1; e <= t.nelem; ++e)
    for (int j = 1; j <= 4; ++j) intmat(j, e) = lpoin(intmat(j, e));
  for (int d = 1; d <= t.ndimn; ++d) {
    for (int p = 1; p <= t.npoin; ++p) vpoin(lpoin(p)) = coord(d, p);
    for (int p = 1; p <= t.npoin; ++p) coord(d, p) = vpoin(p);
  }
}

}  // namespace
}  // namespace dravik::detail

extern "C" void renubou(const int* ndimn, const int* nnode, const int* nnofa, const int* nconi,
                        const int* /*mboun*/, const int* nboun, const int* npoin, const int* nelem,
                        const int* nface, int* intmat, int* bface, int* bconi, int* lpoin,
                        double* coord, double* vpoin, int* ierro) {
  dravik::detail::renumber_boundary_first({.ndimn = *ndimn,
                                           .nnode = *nnode,
                                           .nnofa = *nnofa,
                                           .nconi = *nconi,
                                           .nboun = *nboun,
                                           .npoin = *npoin,
                                           .nelem = *nelem,
                                           .nface = *nface,
                                           .intmat = intmat,
                                           .bface = bface,
                                           .bconi = bconi,
                                           .lpoin = lpoin,
                                           .coord = coord,
                                           .vpoin = vpoin},
                                          *ierro);
}
