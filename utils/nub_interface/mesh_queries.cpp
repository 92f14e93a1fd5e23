#include <cstdio>

#include "utils/nub_interface/nub_interface.h"
#include "utils/nub_interface/object_kinds.h"

namespace {

using dravik::detail::nub::kind_slot;
using dravik::detail::nub::KindSlot;
using dravik::detail::nub::object_name_status;

int count_getter(NubObject* Obj, int typ, int* nbrEnt, NubIntStatus* status) {
  if (!object_name_status(Obj, nbrEnt, "NULL (nbrEnt)   parameter on input\n", status)) return 2;
  KindSlot s;
  kind_slot(Obj, typ, &s);
  *nbrEnt = *s.count;
  return 0;
}

// The extent of points 1..n.
template <class Real>
void bounding_box(const Real (*crd)[3], int n, double bbox[6]) {
  for (int d = 0; d < 3; ++d) bbox[2 * d] = bbox[2 * d + 1] = static_cast<double>(crd[1][d]);
  for (int i = 2; i <= n; ++i)
    for (int d = 0; d < 3; ++d) {
      const double x = static_cast<double>(crd[i][d]);
      if (x < bbox[2 * d]) bbox[2 * d] = x;
      if (x > bbox[2 * d + 1]) bbox[2 * d + 1] = x;
    }
}

}  // namespace

extern "C" {

int nub_GetNumberOfVertices(NubObject* Obj, int* nbrEnt, NubIntStatus* status) {
  return count_getter(Obj, 1, nbrEnt, status);
}

int nub_GetNumberOfCorners(NubObject* Obj, int* nbrEnt, NubIntStatus* status) {
  return count_getter(Obj, 2, nbrEnt, status);
}

int nub_GetNumberOfEdges(NubObject* Obj, int* nbrEnt, NubIntStatus* status) {
  return count_getter(Obj, 3, nbrEnt, status);
}

int nub_GetNumberOfP2Edges(NubObject* Obj, int* nbrEnt, NubIntStatus* status) {
  return count_getter(Obj, 11, nbrEnt, status);
}

int nub_GetNumberOfP3Edges(NubObject* Obj, int* nbrEnt, NubIntStatus* status) {
  return count_getter(Obj, 18, nbrEnt, status);
}

int nub_GetNumberOfP4Edges(NubObject* Obj, int* nbrEnt, NubIntStatus* status) {
  return count_getter(Obj, 25, nbrEnt, status);
}

int nub_GetNumberOfTriangles(NubObject* Obj, int* nbrEnt, NubIntStatus* status) {
  return count_getter(Obj, 4, nbrEnt, status);
}

int nub_GetNumberOfP2Triangles(NubObject* Obj, int* nbrEnt, NubIntStatus* status) {
  return count_getter(Obj, 12, nbrEnt, status);
}

int nub_GetNumberOfP3Triangles(NubObject* Obj, int* nbrEnt, NubIntStatus* status) {
  return count_getter(Obj, 19, nbrEnt, status);
}

int nub_GetNumberOfP4Triangles(NubObject* Obj, int* nbrEnt, NubIntStatus* status) {
  return count_getter(Obj, 26, nbrEnt, status);
}

int nub_GetNumberOfQuadrilaterals(NubObject* Obj, int* nbrEnt, NubIntStatus* status) {
  return count_getter(Obj, 6, nbrEnt, status);
}

int nub_GetNumberOfQ2Quadrilaterals(NubObject* Obj, int* nbrEnt, NubIntStatus* status) {
  return count_getter(Obj, 13, nbrEnt, status);
}

int nub_GetNumberOfQ3Quadrilaterals(NubObject* Obj, int* nbrEnt, NubIntStatus* status) {
  return count_getter(Obj, 20, nbrEnt, status);
}

int nub_GetNumberOfQ4Quadrilaterals(NubObject* Obj, int* nbrEnt, NubIntStatus* status) {
  return count_getter(Obj, 27, nbrEnt, status);
}

int nub_GetNumberOfTetrahedra(NubObject* Obj, int* nbrEnt, NubIntStatus* status) {
  return count_getter(Obj, 7, nbrEnt, status);
}

int nub_GetNumberOfP2Tetrahedra(NubObject* Obj, int* nbrEnt, NubIntStatus* status) {
  return count_getter(Obj, 14, nbrEnt, status);
}

int nub_GetNumberOfP3Tetrahedra(NubObject* Obj, int* nbrEnt, NubIntStatus* status) {
  return count_getter(Obj, 21, nbrEnt, status);
}

int nub_GetNumberOfP4Tetrahedra(NubObject* Obj, int* nbrEnt, NubIntStatus* status) {
  return count_getter(Obj, 28, nbrEnt, status);
}

int nub_GetNumberOfPyramids(NubObject* Obj, int* nbrEnt, NubIntStatus* status) {
  return count_getter(Obj, 8, nbrEnt, status);
}

int nub_GetNumberOfP2Pyramids(NubObject* Obj, int* nbrEnt, NubIntStatus* status) {
  return count_getter(Obj, 16, nbrEnt, status);
}

int nub_GetNumberOfP3Pyramids(NubObject* Obj, int* nbrEnt, NubIntStatus* status) {
  return count_getter(Obj, 23, nbrEnt, status);
}

int nub_GetNumberOfP4Pyramids(NubObject* Obj, int* nbrEnt, NubIntStatus* status) {
  return count_getter(Obj, 30, nbrEnt, status);
}

int nub_GetNumberOfPrisms(NubObject* Obj, int* nbrEnt, NubIntStatus* status) {
  return count_getter(Obj, 9, nbrEnt, status);
}

int nub_GetNumberOfP2Prisms(NubObject* Obj, int* nbrEnt, NubIntStatus* status) {
  return count_getter(Obj, 17, nbrEnt, status);
}

int nub_GetNumberOfP3Prisms(NubObject* Obj, int* nbrEnt, NubIntStatus* status) {
  return count_getter(Obj, 24, nbrEnt, status);
}

int nub_GetNumberOfP4Prisms(NubObject* Obj, int* nbrEnt, NubIntStatus* status) {
  return count_getter(Obj, 31, nbrEnt, status);
}

int nub_GetNumberOfHexahedra(NubObject* Obj, int* nbrEnt, NubIntStatus* status) {
  return count_getter(Obj, 10, nbrEnt, status);
}

int nub_GetNumberOfQ2Hexahedra(NubObject* Obj, int* nbrEnt, NubIntStatus* status) {
  return count_getter(Obj, 15, nbrEnt, status);
}

int nub_GetNumberOfQ3Hexahedra(NubObject* Obj, int* nbrEnt, NubIntStatus* status) {
  return count_getter(Obj, 22, nbrEnt, status);
}

int nub_GetNumberOfQ4Hexahedra(NubObject* Obj, int* nbrEnt, NubIntStatus* status) {
  return count_getter(Obj, 29, nbrEnt, status);
}

int nub_GetDimension(NubObject* Obj, int* dim, NubIntStatus* status) {
  if (!object_name_status(Obj, dim, "NULL (dim)   parameter on input\n", status)) return 2;
  *dim = Obj->Dim;
  return 0;
}

int nub_GetMeshBoundingBox(NubObject* Obj, double bbox[6], NubIntStatus* status) {
  if (!object_name_status(Obj, bbox, "NULL (bbox)   parameter on input\n", status)) return 2;
  if (Obj->NbrVer <= 0) {
    for (int d = 0; d < 6; ++d) bbox[d] = 0.0;
  } else if (Obj->Crd != nullptr) {
    bounding_box(Obj->Crd, Obj->NbrVer, bbox);
  } else if (Obj->Crd_f != nullptr) {
    bounding_box(Obj->Crd_f, Obj->NbrVer, bbox);
  }
  return 0;
}

int nub_GetNumberOfNormals(NubObject* Obj, int* nbrEnt, NubIntStatus* status) {
  if (!object_name_status(Obj, nbrEnt, "NULL (nbrEnt)   parameter on input\n", status)) return 2;
  *nbrEnt = Obj->NbrNor;
  return 0;
}

int nub_PrintMeshInfo(NubObject* Obj, NubIntStatus* status) {
  if (Obj == nullptr) {
    nub_writestatus(status, "NULL (NubObject) parameter on input\n");
    return 2;
  }
  if (status == nullptr) return 2;
  static const struct {
    const char* name;
    int typ;
  } kLines[30] = {{"Vertices", 1},
                  {"Corners", 2},
                  {"Edges", 3},
                  {"P2-Edges", 11},
                  {"P3-Edges", 18},
                  {"P4-Edges", 25},
                  {"Triangles", 4},
                  {"P2-Triangles", 12},
                  {"P3-Triangles", 19},
                  {"P4-Triangles", 26},
                  {"Quadrilaterals", 6},
                  {"Q2-Quadrilaterals", 13},
                  {"Q3-Quadrilaterals", 20},
                  {"Q4-Quadrilaterals", 27},
                  {"Tetrahedra", 7},
                  {"P2-Tetrahedra", 14},
                  {"P3-Tetrahedra", 21},
                  {"P4-Tetrahedra", 28},
                  {"Prisms", 9},
                  {"P2-Prisms", 17},
                  {"P3-Prisms", 24},
                  {"P4-Prisms", 31},
                  {"Hexahedra", 10},
                  {"Q2-Hexahedra", 15},
                  {"Q3-Hexahedra", 22},
                  {"Q4-Hexahedra", 29},
                  {"Pyramids", 8},
                  {"P2-Pyramids", 16},
                  {"P3-Pyramids", 23},
                  {"P4-Pyramids", 30}};
  int dim = 0;
  if (nub_GetDimension(Obj, &dim, status) == 0) std::printf("  Dimension %d  \n", dim);
  for (const auto& line : kLines) {
    int n = 0;
    if (count_getter(Obj, line.typ, &n, status) == 0 && n > 0)
      std::printf("  Number Of %-19s%12d \n", line.name, n);
  }
  double box[6] = {0, 0, 0, 0, 0, 0};
  if (nub_GetMeshBoundingBox(Obj, box, status) == 0)
    std::printf("  x:[%lg %lg] y:[%lg %lg] z:[%lg %lg]\n", box[0], box[1], box[2], box[3], box[4],
                box[5]);
  std::printf("\n");
  return 0;
}

}  // extern "C"
