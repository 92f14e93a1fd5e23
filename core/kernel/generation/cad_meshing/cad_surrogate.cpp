#include "core/kernel/generation/cad_meshing/cad_surrogate.h"

#include "core/cad/cad_queries.h"
#include "core/kernel/surface/surrogate/surrogate_net.h"

extern "C" void kr_egadscadp3(int64_t* izor, const int* ndimn, const int* nnode, const int* nnodh,
                              const int* nnoeh, const int* nconi, const int* nconr,
                              const int* mpoin, const int* mboun, const int* /*mface*/,
                              const int* /*mline*/, int* npoin, const int* nboun, const int* nface,
                              const int* nline, double* coord, int* lpoib, int* bconi,
                              double* bconr, const int* bface, const int* fsufa, const int* lfasu,
                              double* rface, int* bfaho, const int* bline, int* bliho, int* mark,
                              int* pmark, int* fmark, int* emark, const int* medge, int* inpoed,
                              int* ledge, int* ledg1, int* ledg2, int* ierro) {
  const dravik::detail::CadShape cad{.izor = izor,
                                     .bconi = bconi,
                                     .bconr = bconr,
                                     .ledg1 = ledg1,
                                     .edge_tangent = cad_getedgetangent,
                                     .face_normal = cad_getfacenormal,
                                     .edge_uv = cad_uvedge,
                                     .end_parameters = cad_uendpoints};
  dravik::detail::build_surrogate(
      dravik::detail::NetShape::cubic, ndimn, nnode, nnodh, nnoeh, nconi, nconr, mpoin, mboun,
      npoin, nboun, nface, nline, coord, lpoib, bconi, bconr, bface, fsufa, lfasu, rface, bfaho,
      bline, bliho, mark, pmark, fmark, emark, medge, inpoed, ledge, ledg1, ledg2, ierro, &cad);
}
