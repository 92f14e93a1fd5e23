#include <cstring>

#include "utils/nub_interface/nub_interface.h"
#include "utils/nub_interface/object_kinds.h"

namespace {

namespace nub = dravik::detail::nub;

int entity_data(NubObject* Obj, int typ, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                NubIntStatus* status) {
  if (!nub::object_and_status(Obj, status)) return 2;
  const nub::KindInfo* info = nub::kind_info(typ);
  nub::KindSlot s;
  nub::kind_slot(Obj, typ, &s);
  if (iEnt < 1 || iEnt > *s.count) {
    nub_writestatus(status, "Index-out-of-bound for %s %d, must be in [%d %d]\n", info->index_label,
                    iEnt, 1, *s.count);
    return 2;
  }
  if (*s.rows == nullptr || *s.ref == nullptr) {
    nub_writestatus(status, "%s arrays are wrongly allocated, cannot access %d\n",
                    info->array_label, iEnt);
    return 2;
  }
  *nbrVal = s.nodes;
  std::memcpy(VerIdx, *s.rows + static_cast<size_t>(iEnt) * s.nodes, sizeof(int) * s.nodes);
  *Ref = (*s.ref)[iEnt];
  return 0;
}

// Vertex v into Val[0..2] and *Ref; 2 with the message when v is outside 1..NbrVer or the
// arrays are missing.
int copy_vertex(NubObject* Obj, int v, double* Val, int* Ref, NubIntStatus* status) {
  if (v < 1 || v > Obj->NbrVer) {
    nub_writestatus(status, "Index-out-of-bound for vertex %d, must be in [%d %d]\n", v, 1,
                    Obj->NbrVer);
    return 2;
  }
  if (Obj->Crd == nullptr || Obj->CrdRef == nullptr) {
    nub_writestatus(status, "Vertex arrays are wrongly allocated, cannot access %d\n", v);
    return 2;
  }
  for (int d = 0; d < 3; ++d) Val[d] = Obj->Crd[v][d];
  *Ref = Obj->CrdRef[v];
  return 0;
}

}  // namespace

extern "C" {

int nub_GetEntityData(NubObject* Obj, int Typ, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                      NubIntStatus* status) {
  if (!nub::object_and_status(Obj, status)) return 2;
  if (Typ == 0) return 0;
  if (Typ == 1) {
    nub_writestatus(status, "Vertex type is not allowed for generic function Nub_GetEntityData \n");
    return 2;
  }
  if (Typ == 2) {
    nub_writestatus(status, "Corner type is not allowed for generic function Nub_GetEntityData \n");
    return 2;
  }
  if (nub::kind_info(Typ) == nullptr) {
    nub_writestatus(status, "nub_GetEntityData is undefined for Typ %d !\n", Typ);
    return 2;
  }
  return entity_data(Obj, Typ, iEnt, nbrVal, VerIdx, Ref, status);
}

int nub_GetEdgeData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                    NubIntStatus* status) {
  return entity_data(Obj, 3, iEnt, nbrVal, VerIdx, Ref, status);
}

int nub_GetTriangleData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                        NubIntStatus* status) {
  return entity_data(Obj, 4, iEnt, nbrVal, VerIdx, Ref, status);
}

int nub_GetQuadrilateralData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                             NubIntStatus* status) {
  return entity_data(Obj, 6, iEnt, nbrVal, VerIdx, Ref, status);
}

int nub_GetTetrahedronData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                           NubIntStatus* status) {
  return entity_data(Obj, 7, iEnt, nbrVal, VerIdx, Ref, status);
}

int nub_GetPyramidData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                       NubIntStatus* status) {
  return entity_data(Obj, 8, iEnt, nbrVal, VerIdx, Ref, status);
}

int nub_GetPrismData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                     NubIntStatus* status) {
  return entity_data(Obj, 9, iEnt, nbrVal, VerIdx, Ref, status);
}

int nub_GetHexahedronData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                          NubIntStatus* status) {
  return entity_data(Obj, 10, iEnt, nbrVal, VerIdx, Ref, status);
}

int nub_GetP2EdgeData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                      NubIntStatus* status) {
  return entity_data(Obj, 11, iEnt, nbrVal, VerIdx, Ref, status);
}

int nub_GetP2TriangleData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                          NubIntStatus* status) {
  return entity_data(Obj, 12, iEnt, nbrVal, VerIdx, Ref, status);
}

int nub_GetQ2QuadrilateralData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                               NubIntStatus* status) {
  return entity_data(Obj, 13, iEnt, nbrVal, VerIdx, Ref, status);
}

int nub_GetP2TetrahedronData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                             NubIntStatus* status) {
  return entity_data(Obj, 14, iEnt, nbrVal, VerIdx, Ref, status);
}

int nub_GetQ2HexahedronData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                            NubIntStatus* status) {
  return entity_data(Obj, 15, iEnt, nbrVal, VerIdx, Ref, status);
}

int nub_GetP2PyramidData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                         NubIntStatus* status) {
  return entity_data(Obj, 16, iEnt, nbrVal, VerIdx, Ref, status);
}

int nub_GetP2PrismData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                       NubIntStatus* status) {
  return entity_data(Obj, 17, iEnt, nbrVal, VerIdx, Ref, status);
}

int nub_GetP3EdgeData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                      NubIntStatus* status) {
  return entity_data(Obj, 18, iEnt, nbrVal, VerIdx, Ref, status);
}

int nub_GetP3TriangleData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                          NubIntStatus* status) {
  return entity_data(Obj, 19, iEnt, nbrVal, VerIdx, Ref, status);
}

int nub_GetQ3QuadrilateralData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                               NubIntStatus* status) {
  return entity_data(Obj, 20, iEnt, nbrVal, VerIdx, Ref, status);
}

int nub_GetP3TetrahedronData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                             NubIntStatus* status) {
  return entity_data(Obj, 21, iEnt, nbrVal, VerIdx, Ref, status);
}

int nub_GetQ3HexahedronData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                            NubIntStatus* status) {
  return entity_data(Obj, 22, iEnt, nbrVal, VerIdx, Ref, status);
}

int nub_GetP3PyramidData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                         NubIntStatus* status) {
  return entity_data(Obj, 23, iEnt, nbrVal, VerIdx, Ref, status);
}

int nub_GetP3PrismData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                       NubIntStatus* status) {
  return entity_data(Obj, 24, iEnt, nbrVal, VerIdx, Ref, status);
}

int nub_GetP4EdgeData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                      NubIntStatus* status) {
  return entity_data(Obj, 25, iEnt, nbrVal, VerIdx, Ref, status);
}

int nub_GetP4TriangleData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                          NubIntStatus* status) {
  return entity_data(Obj, 26, iEnt, nbrVal, VerIdx, Ref, status);
}

int nub_GetQ4QuadrilateralData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                               NubIntStatus* status) {
  return entity_data(Obj, 27, iEnt, nbrVal, VerIdx, Ref, status);
}

int nub_GetP4TetrahedronData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                             NubIntStatus* status) {
  return entity_data(Obj, 28, iEnt, nbrVal, VerIdx, Ref, status);
}

int nub_GetQ4HexahedronData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                            NubIntStatus* status) {
  return entity_data(Obj, 29, iEnt, nbrVal, VerIdx, Ref, status);
}

int nub_GetP4PyramidData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                         NubIntStatus* status) {
  return entity_data(Obj, 30, iEnt, nbrVal, VerIdx, Ref, status);
}

int nub_GetP4PrismData(NubObject* Obj, int iEnt, int* nbrVal, int* VerIdx, int* Ref,
                       NubIntStatus* status) {
  return entity_data(Obj, 31, iEnt, nbrVal, VerIdx, Ref, status);
}

int nub_VertexData(NubObject* Obj, int iEnt, int* nbrVal, double* Val, int* Ref,
                   NubIntStatus* status) {
  if (!nub::object_and_status(Obj, status)) return 2;
  double x[3];
  int ref = 0;
  if (copy_vertex(Obj, iEnt, x, &ref, status) != 0) return 2;
  *nbrVal = 3;
  for (int d = 0; d < 3; ++d) Val[d] = x[d];
  *Ref = ref;
  return 0;
}

int nub_VertexDataList(NubObject* Obj, int nbrEnt, int* LstEnt, int* nbrVal, double* Val, int* Ref,
                       NubIntStatus* status) {
  *nbrVal = 0;
  if (!nub::object_and_status(Obj, status)) return 2;
  for (int i = 0; i < nbrEnt; ++i) {
    if (copy_vertex(Obj, LstEnt[i], Val + *nbrVal, Ref + i, status) != 0) return 2;
    *nbrVal += 3;
  }
  return 0;
}

int nub_GetNumberOfEntities(NubObject* Obj, int Typ, int* nbrEnt, NubIntStatus* status) {
  *nbrEnt = 0;
  if (!nub::object_and_status(Obj, status)) return 2;
  if (Typ == 0) return 0;
  nub::KindSlot s;
  if (Typ < 1 || Typ > 31 || !nub::kind_slot(Obj, Typ, &s)) {
    nub_writestatus(status, "nub_GetNumberOfEntities is undefined for Typ %d !\n", Typ);
    return 2;
  }
  *nbrEnt = *s.count;
  return 0;
}

}  // extern "C"
