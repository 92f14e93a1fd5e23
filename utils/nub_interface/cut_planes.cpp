#include <cstdio>
#include <cstdlib>
#include <vector>

#include "utils/nub_interface/face_skin.h"
#include "utils/nub_interface/nub_interface.h"
#include "utils/nub_interface/object_kinds.h"

namespace {

namespace nub = dravik::detail::nub;

// The side of each vertex (entry 0 unused): +1 strictly above the plane, -1 on or below.
std::vector<signed char> sides(const NubObject* o, const double* plane) {
  std::vector<signed char> side(static_cast<size_t>(o->NbrVer) + 1, 0);
  for (int v = 1; v <= o->NbrVer; ++v) {
    double x, y, z;
    if (o->Crd != nullptr) {
      x = o->Crd[v][0], y = o->Crd[v][1], z = o->Crd[v][2];
    } else {
      x = o->Crd_f[v][0], y = o->Crd_f[v][1], z = o->Crd_f[v][2];
    }
    side[v] = plane[0] * x + plane[1] * y + plane[2] * z - plane[3] > 0 ? 1 : -1;
  }
  return side;
}

// Nodes on both sides; a node outside 1..NbrVer makes the entity uncrossed.
bool crossed(const int* nodes, int n, const std::vector<signed char>& side) {
  const int nv = static_cast<int>(side.size()) - 1;
  bool pos = false, neg = false;
  for (int m = 0; m < n; ++m) {
    if (nodes[m] < 1 || nodes[m] > nv) return false;
    (side[nodes[m]] > 0 ? pos : neg) = true;
  }
  return pos && neg;
}

bool have_coordinates(const NubObject* o) {
  return o->NbrVer > 0 && (o->Crd != nullptr || o->Crd_f != nullptr);
}

// The crossed entities of a kind among ents (null: 1..count), ascending, into out.
void select(const nub::KindSlot& s, const int* ents, int n, const std::vector<signed char>& side,
            std::vector<int>* out) {
  for (int i = 0; i < n; ++i) {
    const int e = ents != nullptr ? ents[i] : i + 1;
    if (crossed(*s.rows + static_cast<size_t>(e) * s.nodes, s.nodes, side)) out->push_back(e);
  }
}

int* new_array(const std::vector<int>& v, bool even_empty) {
  if (v.empty() && !even_empty) return nullptr;
  auto* a = static_cast<int*>(std::malloc(sizeof(int) * (v.empty() ? 1 : v.size())));
  for (size_t i = 0; i < v.size(); ++i) a[i] = v[i];
  return a;
}

bool check(const void* p, const char* msg, NubIntStatus* status) {
  if (p == nullptr) nub_writestatus(status, "%s", msg);
  return p != nullptr;
}

// The four checks of a selection, in order.
bool selection_arguments(const NubObject* Obj, const void* nbr, const void* lst,
                         NubIntStatus* status) {
  if (!check(Obj, "NULL (NubObject)    parameter on input\n", status)) return false;
  if (status == nullptr) return false;
  return check(nbr, "NULL (nbrCutEnt)    parameter on input\n", status) &&
         check(lst, "NULL (lstCutEnt)    parameter on input\n", status);
}

// The skin of a selection: entry i is entity ents[i] of kind typs[i] (typ when typs is null).
int cut_skin(NubObject* Obj, int typ, int nbrCutEnt, const int* ents, const int* typs,
             int* nbrCutTriFac, int** lstCutTriFac, int** CutTri2Vol, int* triSiz,
             int* nbrCutQuaFac, int** lstCutQuaFac, int** CutQua2Vol, int* quaSiz,
             NubIntStatus* status) {
  *nbrCutTriFac = 0;
  *nbrCutQuaFac = 0;
  if (!nub::object_and_status(Obj, status)) return 2;
  if (nbrCutEnt <= 0) return 0;
  nub::FaceTable table(nbrCutEnt, false);
  nub::EntityFaces f;
  const auto kind = [&](int i) { return typs != nullptr ? typs[i] : typ; };
  for (int i = 0; i < nbrCutEnt; ++i)
    if (!table.count_entity(Obj, kind(i), ents[i], &f, status))
      std::printf("  .... problem id entity %d iEnt %d [0-%d] nbrFac %d \n", ents[i], i,
                  nbrCutEnt - 1, 0);
  nub::SkinLists out;
  int* const none[2] = {nullptr, nullptr};
  for (int i = 0; i < nbrCutEnt; ++i)
    table.emit_entity(Obj, kind(i), ents[i], &f, &out, none, false, status);
  nub::hand_out(out, 0, nbrCutTriFac, lstCutTriFac, CutTri2Vol, triSiz);
  nub::hand_out(out, 1, nbrCutQuaFac, lstCutQuaFac, CutQua2Vol, quaSiz);
  return 0;
}

}  // namespace

extern "C" {

int nub_GetVolumeMeshCutEntitiesByTyp(NubObject* Obj, double* CutPlane, int Typ, int* nbrCutEnt,
                                      int** lstCutEnt, NubIntStatus* status) {
  if (!selection_arguments(Obj, nbrCutEnt, lstCutEnt, status)) return 2;
  *nbrCutEnt = 0;
  *lstCutEnt = nullptr;
  nub::KindSlot s;
  if (!nub::kind_slot(Obj, Typ, &s) || Typ < 3 || *s.count == 0) return 0;
  if (!have_coordinates(Obj) || *s.rows == nullptr) return 0;
  const std::vector<signed char> side = sides(Obj, CutPlane);
  std::vector<int> cut;
  select(s, nullptr, *s.count, side, &cut);
  *nbrCutEnt = static_cast<int>(cut.size());
  *lstCutEnt = new_array(cut, false);
  return 0;
}

int nub_GetVolumeMeshCutEntities(NubObject* Obj, double* CutPlane, int Deg, int* nbrCutEnt,
                                 int** lstCutEnt, int** lstCutTyp, NubIntStatus* status) {
  if (!selection_arguments(Obj, nbrCutEnt, lstCutEnt, status)) return 2;
  if (!check(lstCutTyp, "NULL (lstCutTyp)    parameter on input\n", status)) return 2;
  if (Deg < 1 || Deg > 4) return 0;
  *nbrCutEnt = 0;
  *lstCutEnt = nullptr;
  int n = 0;
  nub::KindSlot s[4];
  for (int k = 0; k < 4; ++k) {
    nub::kind_slot(Obj, nub::kVolumeKinds[Deg][k], &s[k]);
    n += *s[k].count;
  }
  if (n == 0 || !have_coordinates(Obj)) return 0;
  const std::vector<signed char> side = sides(Obj, CutPlane);
  std::vector<int> cut, typ;
  for (int k = 0; k < 4; ++k) {
    if (*s[k].rows == nullptr) continue;
    select(s[k], nullptr, *s[k].count, side, &cut);
    typ.resize(cut.size(), nub::kVolumeKinds[Deg][k]);
  }
  *nbrCutEnt = static_cast<int>(cut.size());
  *lstCutEnt = new_array(cut, true);
  *lstCutTyp = new_array(typ, true);
  return 0;
}

int nub_GetVolumeMeshCutEntitiesByTypAndRef(NubObject* Obj, double* CutPlane, int Typ, int* nbrRef,
                                            int** lstRef, int** nbrCutEnt, int*** lstCutEnt,
                                            NubIntStatus* status) {
  if (!selection_arguments(Obj, nbrCutEnt, lstCutEnt, status)) return 2;
  *nbrCutEnt = nullptr;
  *lstCutEnt = nullptr;
  nub::KindSlot s;
  if (!nub::kind_slot(Obj, Typ, &s) || Typ < 3 || *s.count == 0) return 0;
  if (!have_coordinates(Obj) || *s.rows == nullptr || *s.ref == nullptr) return 0;
  const int n = *s.count;
  const std::vector<signed char> side = sides(Obj, CutPlane);
  int nref = 0;
  Nub_RefList* groups = nub_GetListOfReferences(Typ, Obj->NbrVer, n, *s.rows + s.nodes,
                                                *s.rows + static_cast<size_t>(n) * s.nodes,
                                                *s.ref + 1, *s.ref + n, &nref, lstRef, status);
  *nbrRef = nref;
  *nbrCutEnt = static_cast<int*>(std::calloc(nref > 0 ? nref : 1, sizeof(int)));
  *lstCutEnt = static_cast<int**>(std::calloc(nref > 0 ? nref : 1, sizeof(int*)));
  std::vector<int> cut;
  for (int r = 0; r < nref; ++r) {
    cut.clear();
    select(s, groups[r].idxEnt, groups[r].nbrEnt, side, &cut);
    (*nbrCutEnt)[r] = static_cast<int>(cut.size());
    (*lstCutEnt)[r] = new_array(cut, true);
  }
  nub::free_ref_groups(groups, nref);
  return 0;
}

int nub_GetSurfaceMeshFromCutPlaneVolumeByTyp(NubObject* Obj, int Typ, int nbrCutEnt,
                                              int* lstCutEnt, int* nbrCutTriFac, int** lstCutTriFac,
                                              int** CutTri2Vol, int* triSiz, int* nbrCutQuaFac,
                                              int** lstCutQuaFac, int** CutQua2Vol, int* quaSiz,
                                              NubIntStatus* status) {
  return cut_skin(Obj, Typ, nbrCutEnt, lstCutEnt, nullptr, nbrCutTriFac, lstCutTriFac, CutTri2Vol,
                  triSiz, nbrCutQuaFac, lstCutQuaFac, CutQua2Vol, quaSiz, status);
}

int nub_GetSurfaceMeshFromCutPlaneVolume(NubObject* Obj, int nbrCutEnt, int* lstCutEnt,
                                         int* lstCutTyp, int* nbrCutTriFac, int** lstCutTriFac,
                                         int** CutTri2Vol, int* triSiz, int* nbrCutQuaFac,
                                         int** lstCutQuaFac, int** CutQua2Vol, int* quaSiz,
                                         NubIntStatus* status) {
  return cut_skin(Obj, 0, nbrCutEnt, lstCutEnt, lstCutTyp, nbrCutTriFac, lstCutTriFac, CutTri2Vol,
                  triSiz, nbrCutQuaFac, lstCutQuaFac, CutQua2Vol, quaSiz, status);
}

}  // extern "C"
