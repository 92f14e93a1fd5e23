#include "core/kernel/surface/surrogate/flat_surrogate.h"

#include "core/kernel/surface/surrogate/surrogate_net.h"

extern "C" void kr_cadp1(int64_t* /*izor*/, const int* ndimn, const int* nnode, const int* nnodh,
                         const int* nnoeh, const int* nconi, const int* nconr, const int* mpoin,
                         const int* mboun, const int* /*mface*/, const int* /*mline*/, int* npoin,
                         const int* nboun, const int* nface, const int* nline, double* coord,
                         int* lpoib, const int* bconi, const double* bconr, const int* bface,
                         const int* fsufa, const int* lfasu, double* rface, int* bfaho,
                         const int* bline, int* bliho, int* mark, int* pmark, int* fmark,
                         int* emark, const int* medge, int* inpoed, int* ledge, int* ledg1,
                         int* ledg2, int* ierro) {
  dravik::detail::build_surrogate(
      dravik::detail::NetShape::flat, ndimn, nnode, nnodh, nnoeh, nconi, nconr, mpoin, mboun, npoin,
      nboun, nface, nline, coord, lpoib, bconi, bconr, bface, fsufa, lfasu, rface, bfaho, bline,
      bliho, mark, pmark, fmark, emark, medge, inpoed, ledge, ledg1, ledg2, ierro);
}
