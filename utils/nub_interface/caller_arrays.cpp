// A caller's own data in a viewer-format object: a triangle tessellation in single precision,
// and value arrays attached as solutions that stay the caller's.
#include <cstdlib>

#include "utils/nub_interface/nub_interface.h"
#include "utils/nub_interface/object_kinds.h"

namespace {

namespace nub = dravik::detail::nub;

// The kinds a caller's solution can be attached to: vertices and the element kinds of degree
// 1 to 3 except edges.
bool attachable(int typ) {
  return typ == 1 || (typ >= 4 && typ <= 24 && typ != 5 && typ != 11 && typ != 18);
}

}  // namespace

extern "C" {

int nub_CreateTessMeshFromArrays(NubObject* Obj, int IdxObj, const double* Crd, float (*Nor_f)[3],
                                 const int NbrVer, const int* Tri, const int NbrTri,
                                 NubIntStatus* status) {
  Obj->NbrVer = NbrVer;
  Obj->Nor_f = Nor_f;
  const size_t vrows = static_cast<size_t>(NbrVer) + 1;
  Obj->Crd_f = static_cast<float(*)[3]>(std::malloc(vrows * sizeof(float[3])));
  Obj->CrdRef = static_cast<int*>(std::malloc(vrows * sizeof(int)));
  if (Obj->Crd_f == nullptr || Obj->CrdRef == nullptr) {
    nub_writestatus(status, "Allocation failed for Vertex-arrays, size %lg Mb\n",
                    static_cast<double>(vrows) * 12 / 1048576.0);
    return 2;
  }
  for (int i = 1; i <= NbrVer; ++i) {
    for (int d = 0; d < 3; ++d) Obj->Crd_f[i][d] = static_cast<float>(Crd[3 * (i - 1) + d]);
    Obj->CrdRef[i] = IdxObj;
  }
  Obj->NbrTri = NbrTri;
  const size_t trows = static_cast<size_t>(NbrTri) + 1;
  Obj->Tri = static_cast<int*>(std::malloc(trows * 3 * sizeof(int)));
  Obj->TriRef = static_cast<int*>(std::malloc(trows * sizeof(int)));
  if (Obj->Tri == nullptr || Obj->TriRef == nullptr) {
    nub_writestatus(status, "Allocation failed for Tria-arrays, size %lg Mb\n",
                    static_cast<double>(trows) * 12 / 1048576.0);
    return 2;
  }
  for (int j = 1; j <= NbrTri; ++j) {
    for (int k = 0; k < 3; ++k) Obj->Tri[3 * j + k] = Tri[3 * (j - 1) + k];
    Obj->TriRef[j] = IdxObj;
  }
  return 0;
}

int nub_AttachSolution(NubObject* Obj, int Typ, int SolTyp, int NbrSol, int Deg, int NbrNod,
                       int SolSiz, int Ite, double Tim, double* solArray, NubIntStatus* status) {
  if (Obj == nullptr) {
    nub_writestatus(status, "NULL (NubObject) parameter on input\n");
    return 2;
  }
  if (solArray == nullptr) {
    nub_writestatus(status, "NULL (solArray) parameter on input\n");
    return 2;
  }
  if (status == nullptr) return 2;
  int n = 0;
  nub_GetNumberOfEntities(Obj, Typ, &n, status);
  if (n <= 0) return 0;
  if (static_cast<long long>(SolSiz) !=
      static_cast<long long>(NbrNod) * nub::field_width(SolTyp, Obj->Dim)) {
    nub_writestatus(status, " Invalid solutions size (width) \n");
    return 2;
  }
  if (NbrSol != n) {
    nub_writestatus(status, " Invalid solutions size (height) \n");
    return 2;
  }
  nub::KindSlot s;
  if (!attachable(Typ) || !nub::kind_slot(Obj, Typ, &s)) {
    nub_writestatus(status, "solution creation not implemented \n");
    return 2;
  }
  nub_solution* node = nub_addsol(*s.sol);
  if (node == nullptr) {
    nub_writestatus(status, "Allocation failed for an attached solution\n");
    return 2;
  }
  node->SolTyp = SolTyp;
  node->NbrSol = n;
  node->Nam[0] = '\0';
  node->Sol = solArray;
  node->Ite = Ite;
  node->Tim = Tim;
  node->Deg = Deg;
  node->NbrNod = NbrNod;
  node->nubAlloc = 0;
  *s.sol = node;
  return 0;
}

}  // extern "C"
