#include "core/cad/cad_services.h"

#include <cstdio>

#include "core/mesh/mesh_record.h"

namespace {

// 0 when the record of izor holds CAD face isurf with its handles and senses; else the code of
// the first check that fails, in the order of the projection's table.
int face_status(int64_t* izor, int isurf) {
  const DravikMesh* msh = dravik_zor2Mesh(izor);
  if (msh == nullptr) return 1;
  if (msh->ncadsrf < 1) return 2;
  if (msh->cadsrf == nullptr) return 3;
  if (msh->cadori == nullptr) return 4;
  if (isurf < 1 || isurf > msh->ncadsrf) return 5;
  return 0;
}

// 0 when the record of izor holds CAD edge iedge; else 1, with the line saying why.
int edge_status(int64_t* izor, int iedge) {
  const DravikMesh* msh = dravik_zor2Mesh(izor);
  if (msh == nullptr) {
    std::printf(" null mesh \n");
    return 1;
  }
  if (msh->ncadedg < 1) {
    std::printf(" null ncadedg \n");
    return 1;
  }
  if (msh->cadedg == nullptr) {
    std::printf(" null cadedg \n");
    return 1;
  }
  if (iedge < 1 || iedge > msh->ncadedg) {
    std::printf(" invalid line  %d \n", iedge);
    return 1;
  }
  return 0;
}

}  // namespace

extern "C" {

int dravik_CheckEgadsLib(void) {
  std::printf("  CAD reprojection not active.\n");
  return 0;
}

void cad_projsurf(int64_t* izor, const int* isurf, const int* /*iguess*/, double* /*bconr*/,
                  double* /*coon*/, int* ierro) {
  *ierro = face_status(izor, *isurf);
  // Without a CAD library in the build, the inversion cannot run.
  if (*ierro == 0) *ierro = 6;
}

void cad_evalsurf(int64_t* /*izor*/, const int* /*isurf*/, double* /*bconr*/, double* /*coon*/,
                  int* ierro) {
  // Every check fails with 1, and so does the evaluation without a CAD library.
  *ierro = 1;
}

void cad_projline(int64_t* /*izor*/, const int* /*iedge*/, double* /*bconr*/, double* /*coon*/,
                  int* ierro) {
  *ierro = 1;
}

void cad_evalline(int64_t* izor, const int* iline, const double* /*u*/, double* /*coon*/,
                  int* ierro) {
  edge_status(izor, *iline);
  // The evaluation itself needs the CAD library, which this build lacks.
  *ierro = 1;
}

void dravik_updatecad(int64_t* izor, const int* nboun, int* lpcad, int* lfail, double* ldist,
                      int* ierr) {
  *ierr = 1;
  DravikMesh* msh = dravik_zor2Mesh(izor);
  if (msh == nullptr || msh->cadcnt == nullptr || msh->cadmod == nullptr) return;
  if (*nboun != msh->nboun || lpcad == nullptr || lfail == nullptr || ldist == nullptr) return;
  // A model in the record but no library to read it: nothing is localised.
  dravik_CheckEgadsLib();
}

}  // extern "C"
