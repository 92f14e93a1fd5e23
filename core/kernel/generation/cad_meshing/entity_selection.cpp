#include "core/kernel/generation/cad_meshing/entity_selection.h"

#include <cstdio>
#include <cstring>

#include "core/cad/cad_hash_table.h"
#include "core/cad_model/model.h"

namespace {

void print_selection(int nnode, int nedge, int nface) {
  std::printf("   %10d Nodes selected for meshing \n", nnode);
  std::printf("   %10d Edges selected for meshing \n", nedge);
  std::printf("   %10d Faces selected for meshing \n", nface);
}

int count_flags(int n, const char* flag) {
  int c = 0;
  for (int i = 0; i < n; ++i) c += flag[i] != 0 ? 1 : 0;
  return c;
}

// Handle -> 0-based position; the tables only answer lookups, so positions go in the first slot.
DravikHashCadTable* position_table(int n, ego* list) {
  DravikHashCadTable* hsh = dravik_newHashCadTable(n > 0 ? n : 1, n);
  for (int i = 0; i < n; ++i) {
    int obj[2] = {i, 0};
    dravik_addHashCadTable(hsh, list[i], obj);
  }
  return hsh;
}

void flag_face_boundary(ego face, DravikHashCadTable* nodes, DravikHashCadTable* edges,
                        char* doNode, char* doEdge) {
  dravik::detail::for_each_loop_edge(face, [&](ego edge, int) {
    const int* e = dravik_findHashCadTable(edges, edge);
    if (e == nullptr) {
      std::printf(" ## ERROR : ACTIAVTING SUBCAD : MISSING AN EDGE \n");
      return;
    }
    doEdge[e[0]] = 1;
    int nn = 0;
    ego* ends = nullptr;
    if (EG_getTopology(edge, nullptr, nullptr, nullptr, nullptr, &nn, &ends, nullptr) !=
        CAD_SUCCESS)
      return;
    for (int j = 0; j < nn; ++j) {
      const int* v = dravik_findHashCadTable(nodes, ends[j]);
      if (v == nullptr) {
        std::printf(" ## ERROR : ACTIAVTING SUBCAD : MISSING AN NODE \n");
        continue;
      }
      doNode[v[0]] = 1;
    }
  });
}

}  // namespace

extern "C" void dravik_activateAllCadEnt(DravikParser* /*par*/, int nnode, ego* /*node*/,
                                         char* doNode, int nedge, ego* /*edge*/, char* doEdge,
                                         int nface, ego* /*face*/, char* doFace) {
  if (nnode > 0) std::memset(doNode, 1, static_cast<size_t>(nnode));
  if (nedge > 0) std::memset(doEdge, 1, static_cast<size_t>(nedge));
  if (nface > 0) std::memset(doFace, 1, static_cast<size_t>(nface));
}

extern "C" void dravik_SubCad(DravikParser* par, int nnode, ego* node, char* doNode, int nedge,
                              ego* edge, char* doEdge, int nface, ego* face, char* doFace) {
  if (par == nullptr || par->NbrAdapSurf <= 0 || par->AdapSurfId == nullptr) {
    dravik_activateAllCadEnt(par, nnode, node, doNode, nedge, edge, doEdge, nface, face, doFace);
    print_selection(nnode, nedge, nface);
    return;
  }
  if (nface > 0) std::memset(doFace, 0, static_cast<size_t>(nface));
  for (int k = 0; k < par->NbrAdapSurf; ++k) {
    const int s = par->AdapSurfId[k];
    if (s >= 1 && s <= nface) doFace[s - 1] = 1;
  }
  dravik::detail::select_face_boundaries(nnode, node, doNode, nedge, edge, doEdge, nface, face,
                                         doFace);
  print_selection(count_flags(nnode, doNode), count_flags(nedge, doEdge),
                  count_flags(nface, doFace));
}

namespace dravik::detail {

void select_face_boundaries(int nnode, ego* node, char* doNode, int nedge, ego* edge,
                            char* doEdge, int nface, ego* face, const char* doFace) {
  DravikHashCadTable* nodes = position_table(nnode, node);
  DravikHashCadTable* edges = position_table(nedge, edge);
  if (nnode > 0) std::memset(doNode, 0, static_cast<size_t>(nnode));
  if (nedge > 0) std::memset(doEdge, 0, static_cast<size_t>(nedge));
  for (int f = 0; f < nface; ++f)
    if (doFace[f] != 0) flag_face_boundary(face[f], nodes, edges, doNode, doEdge);
  dravik_freeHashCadTable(nodes);
  dravik_freeHashCadTable(edges);
}

}  // namespace dravik::detail
