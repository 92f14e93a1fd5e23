// The merged output of a hybrid run: the kept hybrid part (core/mesh/hybrid.h) and the adapted
// tetrahedra in one mesh file.
#pragma once

#include "core/mesh/mesh_record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Writes outNam: the hybrid vertices first, then the adapted vertices off the interface; the
   quadrilaterals, pyramids, prisms and hexahedra of the hybrid part; its kept tetrahedra with
   their domain, then the adapted ones with the user reference of their domain; the boundary
   triangles of the hybrid part, then those of the adapted mesh off the interface. The file
   version is the one the final mesh writer chooses for a mesh of that size. Returns 1 when
   written, 0 when the file cannot be created or completed. An interface the adapted mesh no
   longer matches ends the run with code 8 before anything is written. */
int dravik_HybridWrite(const char* outNam, DravikMesh* msh);

#ifdef __cplusplus
}
#endif
