// The CAD model held by a mesh record: opened from a CAD file or from the bytes a mesh file
// kept, listed into the record's faces and edges, and its bytes carried on into output meshes.
#pragma once

#include <stdint.h>

#include "core/mesh/mesh_record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 1: the CAD layer is part of the build (always so now). */
int dravik_CheckEgadsLib(void);

/* Opens the CAD model of the file `file`, or without a file the bytes the record kept from the
   mesh file (cadnbytes, cadstream), and fills the record's CAD fields: faces and edges numbered
   from 1 body after body, face senses, the context and the model. A file wins over kept bytes,
   and its bytes replace them. Returns 1 when the model is open, when there is nothing to open
   and on a failure up to the topology query; 0 when a body's faces or edges cannot be listed.
   Every failure prints its line and leaves the fields empty. */
int dravik_openCAD(const char* file, DravikMesh* msh);

/* Reads the whole file into a new zero-filled buffer of (n / 4 + 1) * 4 bytes: 1 when read.
   Sets *nbytes 0 and *stream null first. Files of 2 GiB or more are refused (their count does
   not fit the record). */
int cad_getcadbytes(const char* file, int* nbytes, char** stream);

/* Fixed answers kept for callers of the record's CAD link: they do nothing. */
void cad_readcadinmesh(void);
void cad_assignCadEdges(void);
int cad_setlink(DravikMesh* msh, ego context, int nedge, ego* edges, int nface, ego* faces);
int cad_freelink(DravikMesh* msh);
/* A face that failed to mesh cannot be saved on its own: prints so. */
void cad_saveEgoFace(const char* file, ego context, ego face);

#ifdef __cplusplus
}

#include <string>

#include "core/mesh/options.h"

namespace dravik::detail {
// dravik_openCAD, with why it failed in *why and the status of the model's load in *load when
// given.
int open_cad(const char* file, DravikMesh* msh, std::string* why, int* load = nullptr);
// The model the options name (else the bytes the mesh file kept) opened into the record; a
// named model that cannot be used ends the run with code 14, saying why on stderr: a run told
// to follow a model does not go on without it.
void open_named_cad(const DravikParser* par, DravikMesh* msh);
}  // namespace dravik::detail
#endif
