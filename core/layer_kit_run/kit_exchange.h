/* The exchange record of the kit-driven run: the mesh in the kit's layout (1-based element
   lists with slot 0 unused, triangles turned the other way, references running on from one
   element kind to the next), the copies between it and the mesh record, and the per-surface
   flags the kit reads. */
#pragma once

#include "core/layer_kit_run/kit_options.h"
#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Kro_Bloom {
  int npoin, nboun, nface, nelem;
  int mpoin, mboun, mface, melem;
  kro_double3* CrdNew;
  kro_double3* Crd;
  double* VfrBlmSiz;
  double* VfrBlmDel;
  kro_int3* Tfr;
  int* TfrRef;
  kro_int4* Qfr;
  kro_int4* Tet;
  int* TetRef;
  kro_int5* Pyr;
  kro_int6* Pri;
  kro_int8* Hex;
  int* iqibf;
  int* ibcibf;
  kro_double6* Met;
  int* GrmBl3;
  int nblis;
  int* iblisibf;
  int ibl, nblnodeb;
  int* ibliblnb;
  int* iblnbiorder;
  int* inbiblnb;
  int* iblnbinb;
  int* iorderiblnb;
  int* VfrImp;
  int NBLiVer;
  kro_int2* LayNbvEnd;
  kro_int2* LayNbiEnd;
  KroBlmOptions* KroBlmOpt;
  /* Rows allocated in Qfr, Pyr, Pri and Hex (each grows when a later copy needs more). */
  int mqfr, mpyr, mpri, mhex;
} KroBloom;

void dravik_iniKroBlm(KroBloom* kroblm, DravikMesh* msh);
/* blsurf(s): -1 for a wall reference, 2 for a symmetry one (also when it is a wall), else 1. */
void dravik_setBLSurf(int nsurf, DravikParser* par, KroBlmOptions* opt);
/* compress 1 drops deleted triangles; deleted tetrahedra are always dropped. */
void dravik_setarraysforbloom(int compress, KroBloom* kroblm, KroBlmOptions* opt,
                              DravikMesh* msh);
void dravik_updateDravikMeshfromKroBlm(KroBloom* kroblm, DravikMesh* msh);

#ifdef __cplusplus
}

namespace dravik::detail {
// Releases the arrays the record allocated itself; `kit_owned` lists arrays the kit handed out
// in their place, which stay the kit's.
void free_kit_exchange(KroBloom* kroblm, const void* const* kit_owned, int nkit_owned);
}  // namespace dravik::detail
#endif
