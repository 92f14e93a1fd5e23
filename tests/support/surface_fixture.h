// A tetrahedral mesh with its full database (neighbours, boundary faces, face links) and a
// mesh record whose boundary-edge hash holds every surface edge, typed as mesh input types
// them: 1 on free edges and on borders between references, 2 on non-manifold edges, else 0.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/mesh/mesh_record.h"
#include "mesh_fixtures.h"

namespace dravik::test {

// How many times `what` stands in `s`.
inline int occurrences(const std::string& s, const std::string& what) {
  int n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

struct LinkedMesh {
  KernelMesh m;
  DravikMesh rec{};
  int nnode = 4, ndimn = 3, nconi = 6, nboun = 0;
  std::vector<int> lpoib;  // per vertex
  std::vector<int> bconi;  // 6 per boundary vertex; kind 1 on typed edges, 2 elsewhere

  // Builds esuel, bface(4), fsufa (with invoif) and the record with its hash (of `heads`
  // chains: large meshes want as many as mesh input gives them).
  explicit LinkedMesh(KernelMesh mesh, int heads = 4096);
  ~LinkedMesh();
  LinkedMesh(const LinkedMesh&) = delete;
  LinkedMesh& operator=(const LinkedMesh&) = delete;

  lint* izor() { return &rec.imsh; }
  // The surface edges, smaller vertex first, with the type given to them.
  std::set<std::pair<int, int>> typed_edges() const;
  int type_of(int a, int b);  // -1 when absent
  int& kind(int ip) { return bconi[nconi * (lpoib[ip - 1] - 1) + 3]; }
  // The local edge (1..3, edges (2,3), (3,1), (1,2)) of face f joining a and b; 0 if none.
  int edge_in(int f, int a, int b);

 private:
  std::set<std::pair<int, int>> typed_;
};

}  // namespace dravik::test
