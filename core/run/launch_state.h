/* The run state behind a launch's interface object, private to the library and its own
   programs: installed hosts see DravikCode only as an address (core/run/launch.h). */
#pragma once

#include "core/background/background_record.h"
#include "core/kernel/services/search/point_octree.h"
#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"
#include "core/run/launch.h"

struct Dravik_Code {
  int init;
  DravikMesh msh;
  DravikBackMesh bak;
  DravikOctree oct;
  DravikParser par;
  DravikInterface* ifp;
  DravikCode* nxt; /* the run state created before this one */
};
