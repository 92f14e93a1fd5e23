/* The option record carried into the kernel's option block. */
#pragma once

#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the slots of iopt/dopt (nopt each) that the record's settings name; the others keep
   what they held. Reads the mesh's number of solution fields. */
void dravik_Parser2Opt(DravikParser* par, DravikMesh* msh, int nopt, int* iopt, double* dopt);

#ifdef __cplusplus
}
#endif
