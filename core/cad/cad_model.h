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

/* Opens the CAD model of the file `file`, or without a file the bytes the record kept from the
   mesh file (cadnbytes, cadstream), and stores its handles in the record. Returns 1 at once
   when there is nothing to open or the CAD library is not in the build (the case of this
   build: the record's CAD fields stay empty); callers ignore the result. */
int dravik_openCAD(const char* file, DravikMesh* msh);

#ifdef __cplusplus
}
#endif
