// Which CAD entities the surface mesher treats: the faces listed by "-adap-surf-ids" (positions
// in the mesher's face list, 1-based), and the edges and nodes that bound them.
#pragma once

#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One flag per node, edge and face (1 treat, 0 leave). Without a list everything is treated.
   Listed ids outside 1..nface are ignored. Prints the three selected counts. */
void dravik_SubCad(DravikParser* par, int nnode, ego* node, char* doNode, int nedge, ego* edge,
                   char* doEdge, int nface, ego* face, char* doFace);
/* Every flag set to 1. */
void dravik_activateAllCadEnt(DravikParser* par, int nnode, ego* node, char* doNode, int nedge,
                              ego* edge, char* doEdge, int nface, ego* face, char* doFace);

#ifdef __cplusplus
}

#include "core/cad_model/model.h"

namespace dravik::detail {

// doNode and doEdge set to the nodes and edges that bound the faces doFace flags, and only them.
void select_face_boundaries(int nnode, ego* node, char* doNode, int nedge, ego* edge,
                            char* doEdge, int nface, ego* face, const char* doFace);

// fn(edge, sense) for every edge of every loop of face, loop after loop; loops whose topology
// does not read are passed over. false when the face's own does not read.
template <class Fn>
bool for_each_loop_edge(ego face, Fn&& fn) {
  int nloop = 0;
  ego* loops = nullptr;
  if (EG_getTopology(face, nullptr, nullptr, nullptr, nullptr, &nloop, &loops, nullptr) !=
      CAD_SUCCESS)
    return false;
  for (int l = 0; l < nloop; ++l) {
    int ne = 0;
    ego* edges = nullptr;
    int* senses = nullptr;
    if (EG_getTopology(loops[l], nullptr, nullptr, nullptr, nullptr, &ne, &edges, &senses) !=
        CAD_SUCCESS)
      continue;
    for (int k = 0; k < ne; ++k) fn(edges[k], senses != nullptr ? senses[k] : 1);
  }
  return true;
}

}  // namespace dravik::detail
#endif
