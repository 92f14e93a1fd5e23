#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "utils/nub_interface/entity_types.h"
#include "utils/nub_interface/face_skin.h"
#include "utils/nub_interface/nub_interface.h"
#include "utils/nub_interface/object_kinds.h"

namespace {

namespace nub = dravik::detail::nub;

void problem_line(int ent, int last) {
  std::printf("  .... problem id entity with iEnt %d [0-%d] nbrFac %d \n", ent, last, 0);
}

// Stored surface elements of degree deg lying on a counted face of each table.
void match_surface(NubObject* obj, int deg, nub::FaceTable* const* tables, int ntables) {
  for (int shape = 0; shape < 2; ++shape) {
    nub::KindSlot s;
    nub::kind_slot(obj, nub::kSurfaceKinds[deg][shape], &s);
    if (*s.rows == nullptr) continue;
    for (int j = 1; j <= *s.count; ++j)
      for (int t = 0; t < ntables; ++t)
        tables[t]->match(j, *s.rows + static_cast<size_t>(j) * s.nodes, s.nodes, shape ? 4 : 3);
  }
}

void report(const nub::SkinLists& s) {
  if (s.count[0] == 0 && s.count[1] == 0) return;
  std::printf("  Creation of");
  if (s.count[0] > 0) std::printf(" %d new surface triangles", s.count[0]);
  if (s.count[0] > 0 && s.count[1] > 0) std::printf(" and");
  if (s.count[1] > 0) std::printf(" %d new surface quadrilaterals", s.count[1]);
  std::printf(" from the volume mesh\n");
}

// The skin of entities 1..count of each kind of kinds (ntyp of them) in one face table.
nub::SkinLists skin_of_kinds(NubObject* obj, const int* kinds, int ntyp, int deg, int* Tri2Vol,
                             int* Qua2Vol, bool full, NubIntStatus* status) {
  int n = 0;
  for (int t = 0; t < ntyp; ++t) n += nub::kind_count(obj, kinds[t]);
  nub::SkinLists out;
  if (n == 0) return out;
  nub::FaceTable table(n, full);
  nub::EntityFaces f;
  for (int t = 0; t < ntyp; ++t) {
    const int cnt = nub::kind_count(obj, kinds[t]);
    for (int e = 1; e <= cnt; ++e)
      if (!table.count_entity(obj, kinds[t], e, &f, status)) problem_line(e, cnt - 1);
  }
  nub::FaceTable* tables[1] = {&table};
  match_surface(obj, deg, tables, 1);
  int* const rec[2] = {Tri2Vol, Qua2Vol};
  for (int t = 0; t < ntyp; ++t) {
    const int cnt = nub::kind_count(obj, kinds[t]);
    for (int e = 1; e <= cnt; ++e) table.emit_entity(obj, kinds[t], e, &f, &out, rec, full, status);
  }
  return out;
}

}  // namespace

extern "C" {

int nub_GetSurfaceMeshFromVolumeMeshByTyp(NubObject* Obj, int Typ, int* nbrSrfTriFac,
                                          int** lstSrfTriFac, int** SrfTri2Vol, int* Tri2Vol,
                                          int* triSiz, int* nbrSrfQuaFac, int** lstSrfQuaFac,
                                          int** SrfQua2Vol, int* Qua2Vol, int* quaSiz,
                                          NubIntStatus* status) {
  *nbrSrfTriFac = 0;
  *nbrSrfQuaFac = 0;
  if (!nub::object_and_status(Obj, status)) return 2;
  const int deg = nub_Typ2Deg(Typ);
  if (deg < 1 || deg > 4) return 0;
  // A kind without volume faces (a surface kind) fails entity by entity, with its lines.
  nub::KindSlot s;
  if (!nub::kind_slot(Obj, Typ, &s) || *s.count == 0) return 0;
  const nub::SkinLists out = skin_of_kinds(Obj, &Typ, 1, deg, Tri2Vol, Qua2Vol, true, status);
  nub::hand_out(out, 0, nbrSrfTriFac, lstSrfTriFac, SrfTri2Vol, triSiz);
  nub::hand_out(out, 1, nbrSrfQuaFac, lstSrfQuaFac, SrfQua2Vol, quaSiz);
  report(out);
  return 0;
}

int nub_GetSurfaceMeshFromVolumeMesh(NubObject* Obj, int Deg, int* nbrSrfTriFac, int** lstSrfTriFac,
                                     int** SrfTri2Vol, int* Tri2Vol, int* triSiz, int* nbrSrfQuaFac,
                                     int** lstSrfQuaFac, int** SrfQua2Vol, int* Qua2Vol,
                                     int* quaSiz, NubIntStatus* status) {
  *nbrSrfTriFac = 0;
  *nbrSrfQuaFac = 0;
  if (!nub::object_and_status(Obj, status)) return 2;
  if (Deg < 1 || Deg > 4) return 0;
  int n = 0;
  for (int typ : nub::kVolumeKinds[Deg]) n += nub::kind_count(Obj, typ);
  if (n == 0) return 0;
  const nub::SkinLists out =
      skin_of_kinds(Obj, nub::kVolumeKinds[Deg], 4, Deg, Tri2Vol, Qua2Vol, false, status);
  nub::hand_out(out, 0, nbrSrfTriFac, lstSrfTriFac, SrfTri2Vol, triSiz);
  nub::hand_out(out, 1, nbrSrfQuaFac, lstSrfQuaFac, SrfQua2Vol, quaSiz);
  if (out.count[0] + out.count[1] > 0) {
    report(out);
    std::printf("\n");
  }
  return 0;
}

int nub_GetSurfaceMeshFromVolumeMeshByTypAndRef(NubObject* Obj, int Typ, int* nbrRef, int* nbrWrg,
                                                int** lstRef, int** nbrSrfTriFac,
                                                int*** lstSrfTriFac, int*** SrfTri2Vol,
                                                int* Tri2Vol, int* triSiz, int** nbrSrfQuaFac,
                                                int*** lstSrfQuaFac, int*** SrfQua2Vol,
                                                int* Qua2Vol, int* quaSiz, NubIntStatus* status) {
  *nbrSrfTriFac = nullptr;
  *nbrSrfQuaFac = nullptr;
  *nbrRef = 0;
  if (!nub::object_and_status(Obj, status)) return 2;
  const int deg = nub_Typ2Deg(Typ);
  if (deg < 1 || deg > 4) return 0;
  nub::KindSlot s;
  if (!nub::kind_slot(Obj, Typ, &s) || *s.count == 0 || Obj->NbrVer == 0) return 0;
  if (*s.rows == nullptr || *s.ref == nullptr) return 0;
  const int n = *s.count;
  const int* rows = *s.rows;
  const int* refs = *s.ref;
  int nref = 0;
  Nub_RefList* groups = nub_GetListOfReferences(Typ, Obj->NbrVer, n, rows + s.nodes,
                                                rows + static_cast<size_t>(n) * s.nodes, refs + 1,
                                                refs + n, &nref, lstRef, status);
  *nbrRef = nref;
  *nbrWrg = 0;
  for (int r = 0; r < nref; ++r) *nbrWrg += groups[r].nbrWrg;

  std::vector<std::unique_ptr<nub::FaceTable>> tables(nref);
  std::vector<nub::FaceTable*> table_ptrs(nref);
  nub::EntityFaces f;
  for (int r = 0; r < nref; ++r) {
    const Nub_RefList& g = groups[r];
    tables[r] = std::make_unique<nub::FaceTable>(g.nbrEnt, true);
    table_ptrs[r] = tables[r].get();
    for (int i = 0; i < g.nbrEnt; ++i)
      if (!tables[r]->count_entity(Obj, Typ, g.idxEnt[i], &f, status))
        problem_line(g.idxEnt[i], g.nbrEnt - 1);  // skipped, as the other variants do
  }
  match_surface(Obj, deg, table_ptrs.data(), nref);

  *nbrSrfTriFac = static_cast<int*>(std::calloc(nref > 0 ? nref : 1, sizeof(int)));
  *nbrSrfQuaFac = static_cast<int*>(std::calloc(nref > 0 ? nref : 1, sizeof(int)));
  *lstSrfTriFac = static_cast<int**>(std::calloc(nref > 0 ? nref : 1, sizeof(int*)));
  *lstSrfQuaFac = static_cast<int**>(std::calloc(nref > 0 ? nref : 1, sizeof(int*)));
  *SrfTri2Vol = static_cast<int**>(std::calloc(nref > 0 ? nref : 1, sizeof(int*)));
  *SrfQua2Vol = static_cast<int**>(std::calloc(nref > 0 ? nref : 1, sizeof(int*)));
  *triSiz = 0;
  *quaSiz = 0;
  int* const rec[2] = {Tri2Vol, Qua2Vol};
  for (int r = 0; r < nref; ++r) {
    nub::SkinLists out;
    const Nub_RefList& g = groups[r];
    for (int i = 0; i < g.nbrEnt; ++i)
      tables[r]->emit_entity(Obj, Typ, g.idxEnt[i], &f, &out, rec, true, status);
    tables[r].reset();
    int siz[2];
    nub::hand_out(out, 0, &(*nbrSrfTriFac)[r], &(*lstSrfTriFac)[r], &(*SrfTri2Vol)[r], &siz[0]);
    nub::hand_out(out, 1, &(*nbrSrfQuaFac)[r], &(*lstSrfQuaFac)[r], &(*SrfQua2Vol)[r], &siz[1]);
    if (siz[0] > 0) *triSiz = siz[0];
    if (siz[1] > 0) *quaSiz = siz[1];
  }
  nub::free_ref_groups(groups, nref);
  return 0;
}

}  // extern "C"
