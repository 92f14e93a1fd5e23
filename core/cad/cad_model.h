// The CAD model held by a mesh record: its kept bytes travel inside mesh files as a byte flow.
#pragma once

#include <stdint.h>

#include "core/mesh/mesh_record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Appends the record's CAD bytes to the open mesh file as its ByteFlow section, after
   " cadbytes %d bytes %p ". 1 when written; 0, writing nothing, when the record is null or
   holds no open model or no bytes; -1 when the section could not be written. */
int cad_writecadinmesh(int64_t MshIdx, DravikMesh* msh);

#ifdef __cplusplus
}
#endif
