// Hybrid meshes: the part of an input mesh that is not adapted (quadrilaterals, pyramids,
// prisms, hexahedra and the tetrahedra of hybrid domains) is kept apart in the record, its
// interface with the adapted tetrahedra becomes a frozen boundary surface, and the final output
// merges both parts again (core/io/hybrid_merge_writer.h), matching interface vertices by their
// numbers in colpoi.
//
// Record rows are 1-based as everywhere: hybrid vertex k is row k-1 of coohy, colhy and lpohy
// (npohy + 1 rows allocated), element e of a kind is row e-1 of its table.
#pragma once

#include <stdint.h>

#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The number of tetrahedra of the open file InpMsh whose reference is one of the hybrid
   domains of par (HybridDomnId). *pHshRef receives the hash of those references (entries of
   type 1, one integer), or null when there is none; the caller releases it. */
int dravik_CountConstrainedTet(int64_t InpMsh, DravikParser* par, DravikMesh* msh,
                               UtiHybridHashTable** pHshRef);

/* Reads the hybrid part of the open file InpMsh into the record (quael, lqasu, tetel, pyrel,
   priel, hexel and their counts), vertex numbers mapped through msh->lpoin. Degenerate
   hexahedra are kept as pyramids (w7 = w8 = w6) or prisms (w7 = w8 != w6). Elements naming a
   vertex outside 1..npoin are dropped with a message. Returns the hybrid-domain hash of
   dravik_CountConstrainedTet (the caller keeps those tetrahedra out of the mesh to adapt), or
   null when InpMsh is not positive or the file holds nothing hybrid. NbrIntSrf and IntSrf are
   not read. */
UtiHybridHashTable* dravik_ReadHybrid(int64_t InpMsh, DravikParser* par, DravikMesh* msh,
                                      int NbrIntSrf, int* IntSrf);

/* Once the boundary triangles are in bface (reference in the fourth column): numbers the hybrid
   vertices, appends every face between the hybrid part and the tetrahedra to bface with the
   reference refhy (the largest boundary reference + 1, also appended to par->KeepSurfId), numbers
   the interface vertices in colpoi (1, 2, ...; 0 elsewhere), moves the boundary triangles that
   lie on the hybrid part to bfahy (their first vertex in bface becomes 0) and turns the element
   tables into hybrid vertex numbers. Returns at once without hybrid elements. With par->Verbose
   >= 3 the hybrid part is also written to "hybrid.meshb". */
void dravik_HybridTopo(DravikParser* par, DravikMesh* msh);

#ifdef __cplusplus
}

#include <vector>

namespace dravik::detail {

// The merged-mesh number num[v] of each adapted vertex v (1..npoin); returns the merged vertex
// count. Hybrid vertices keep 1..npohy; a vertex of an interface triangle (reference refhy)
// takes the hybrid vertex of its colpoi number, the others follow in order (num[v] > npohy).
// An interface number the hybrid part does not know, or an interface the adapted mesh no longer
// matches vertex for vertex at the same place, ends the run with code 8.
int merged_vertex_numbers(const DravikMesh& m, std::vector<int>& num);

// The references of the boundary triangles of m (refs[t], t = 0..nface - 1) as the user gave
// them: an interface triangle (reference refhy) that was a triangle of the input between the
// kept part and the part adapted takes that triangle's reference; the others keep theirs.
void user_surface_references(const DravikMesh& m, std::vector<int>& refs);

}  // namespace dravik::detail
#endif
