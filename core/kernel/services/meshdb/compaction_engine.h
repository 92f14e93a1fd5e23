// The one compaction engine behind cmpmsh4, its earlier generations and the fast variants:
// deleted tetrahedra and faces, unreferenced vertices and stale boundary records are squeezed
// out by one forward scan per kind, survivors keep their order, and every link is renumbered.
// The routines differ only in the rules and the arrays they hand it. Not exported.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/kernel/base/common/mesh_records.h"

namespace dravik::detail {

inline bool in_range(int i, int n) { return i >= 1 && i <= n; }

// The first `rows` values of entity `from` of an array of `ld` values per entity copied over
// entity `to`.
template <class T>
void move_entity(T* a, int ld, int from, int to, int rows) {
  const std::ptrdiff_t w = ld;
  std::copy_n(a + w * (from - 1), rows, a + w * (to - 1));
}

template <class T>
void move_entity(T* a, int width, int from, int to) {
  move_entity(a, width, from, to, width);
}

// An old entity number through its map (old to new, 0 for a dropped one); 0 outside 1..n.
inline int follow(const int* map, int n, int x) { return in_range(x, n) ? map[x - 1] : 0; }

// One caller array carried with its entities: `rows` of the `ld` values of each (0: all). A
// null array is not carried.
template <class T>
struct Column {
  T* p = nullptr;
  int ld = 1;
  int rows = 0;
  void move(int from, int to) const {
    if (p != nullptr) move_entity(p, ld, from, to, rows > 0 ? rows : ld);
  }
};

// Every array that moves with one kind of entity.
struct Carried {
  Column<int> ints[4];
  Column<double> reals[6];
  void move(int from, int to) const {
    for (const auto& c : ints) c.move(from, to);
    for (const auto& c : reals) c.move(from, to);
  }
};

struct Payload {
  Carried vertex, tet, face;  // the boundary records carry bconi and bconr
};

// What cmpmsh4 and the fast variants carry; ledge only when given.
Payload main_road_payload(int ndimn, int nnode, double* coord, double* met, int* colpoi, int* gerbk,
                          int* intmat, int* esuel, int* coltet, int* ledge, double* velem,
                          double* qelem, double* helem, int* bface, int* fsufa, int* lfasu,
                          double* aface, double* qface);

// The database a compaction rewrites. Counts: old on entry, new on return. Maps (old number to
// new, 0 for a dropped entity): lpoin for vertices, tmap and fmap for tetrahedra and faces
// (lelem and lface, or the stamps tmark and fmark). pmark may be null.
struct CompactedMesh {
  std::int64_t* izor;
  int ndimn, nnode, nconi, nconr;
  int *npoin, *nboun, *nelem, *nface;
  double* coord;
  int *intmat, *esuel, *bface, *fsufa, *lfasu, *lpoib, *bconi;
  double* bconr;
  int *lpoin, *pmark, *tmap, *fmap, *mark, *base;
  // Mid-edge nodes of curved faces, bfaho(nnodh, *): the first three of a live face are kept
  // with its vertices and renumbered with them. Null for straight faces.
  int* bfaho = nullptr;
  int nnodh = 0;
};

// The compacted mesh of an exported argument list.
inline CompactedMesh compacted_mesh(std::int64_t* izor, const int* ndimn, const int* nnode,
                                    const int* nconi, const int* nconr, int* npoin, int* nboun,
                                    int* nelem, int* nface, double* coord, int* intmat, int* esuel,
                                    int* bface, int* fsufa, int* lfasu, int* lpoib, int* bconi,
                                    double* bconr, int* lpoin, int* pmark, int* tmap, int* fmap,
                                    int* mark, int* base, int* bfaho = nullptr, int nnodh = 0) {
  return {.izor = izor,
          .ndimn = *ndimn,
          .nnode = *nnode,
          .nconi = *nconi,
          .nconr = *nconr,
          .npoin = npoin,
          .nboun = nboun,
          .nelem = nelem,
          .nface = nface,
          .coord = coord,
          .intmat = intmat,
          .esuel = esuel,
          .bface = bface,
          .fsufa = fsufa,
          .lfasu = lfasu,
          .lpoib = lpoib,
          .bconi = bconi,
          .bconr = bconr,
          .lpoin = lpoin,
          .pmark = pmark,
          .tmap = tmap,
          .fmap = fmap,
          .mark = mark,
          .base = base,
          .bfaho = bfaho,
          .nnodh = nnodh};
}

// The compacted mesh of the kernel's records, with the tetrahedron and face maps the caller
// chose (work arrays or the stamps tmark and fmark).
inline CompactedMesh compacted_mesh(std::int64_t* izor, const VolumeMesh& mesh, const Boundary& bnd,
                                    const Stamps& stamps, int* tmap, int* fmap) {
  return {.izor = izor,
          .ndimn = mesh.ndimn,
          .nnode = mesh.nnode,
          .nconi = mesh.nconi,
          .nconr = mesh.nconr,
          .npoin = mesh.npoin,
          .nboun = mesh.nboun,
          .nelem = mesh.nelem,
          .nface = mesh.nface,
          .coord = mesh.coord,
          .intmat = mesh.intmat,
          .esuel = mesh.esuel,
          .bface = bnd.bface,
          .fsufa = bnd.fsufa,
          .lfasu = bnd.lfasu,
          .lpoib = bnd.lpoib,
          .bconi = bnd.bconi,
          .bconr = bnd.bconr,
          .lpoin = stamps.lpoin,
          .pmark = stamps.pmark,
          .tmap = tmap,
          .fmap = fmap,
          .mark = stamps.mark,
          .base = stamps.base};
}

enum class KeptVertices {
  kCallerMarks,               // the caller set lpoin(ip) = ip
  kOfTets,                    // vertices of the live tetrahedra
  kOfTetsElseFaces,           // without tetrahedra, of the live faces
  kOfTetsElseFacesElseEdges,  // without either, the ends of the typed edges of the hash
};

enum class KeptRecords {
  kWithVertex,           // the record of a kept vertex
  kOnSurfaceOrRequired,  // ... on a live face (a typed edge without elements) or required
};

enum class FaceVertexCheck {
  kNone,
  kReportThenStop,    // a live face on a dropped vertex: reported, the run ends before moving
  kReportAndReplace,  // ... reported, and the face names the map value 0 of that vertex
};

// Texts that differ between the routines; a null one is not printed.
struct CompactionTexts {
  const char* invalid_pointer;  // a live face on a dropped vertex
  const char* record_lost;      // then topology_changed: a record on no vertex
  const char* topology_changed;
  const char* rekey_fails;             // the edge hash could not be re-keyed
  const char* compression;             // a renumbered vertex above the new count
  const char* no_face;                 // a tetrahedron naming a deleted face
  const char* invalid_node = nullptr;  // a live face on a dropped mid-edge node
  const char* stop = nullptr;          // then the error count, before a face check stops
};

struct CompactionRules {
  KeptVertices vertices;
  KeptRecords records;
  FaceVertexCheck face_check;
  bool negative_records_reported;    // like a record on vertex 0 (else dropped silently)
  bool rekey_hash;                   // the edge hash of izor follows the vertices
  bool second_owner;                 // fsufa(4) names a tetrahedron and follows it
  bool owners_cleared_without_tets;  // no tetrahedron left: bface(4), fsufa(4) = 0 (else kept)
  bool rebuild_base;
  CompactionTexts text;
};

struct OldCounts {
  int npoin, nboun, nelem, nface;
};

// Every pass up to the renumbered links; the maps hold until restart_after_compaction.
OldCounts compact_entities(const CompactedMesh& m, const CompactionRules& r, const Payload& p);

// Stamps and maps zeroed over the old counts (a slot beyond the new count is reused by the next
// entity appended, which must not arrive stamped), mark = 1, lpoib inverse to bconi(1), lpoin
// the identity, base rebuilt when the rules ask for it.
void restart_after_compaction(const CompactedMesh& m, const CompactionRules& r,
                              const OldCounts& old);

// The whole compaction; follow(old) runs while the maps hold, for the caller's own lists.
template <class FollowMaps>
OldCounts compact_mesh(const CompactedMesh& m, const CompactionRules& r, const Payload& p,
                       FollowMaps&& follow_maps) {
  const OldCounts old = compact_entities(m, r, p);
  follow_maps(old);
  restart_after_compaction(m, r, old);
  return old;
}

inline OldCounts compact_mesh(const CompactedMesh& m, const CompactionRules& r, const Payload& p) {
  return compact_mesh(m, r, p, [](const OldCounts&) {});
}

// The compaction report: a blank line, "  Compressing data base", the census of layer
// tetrahedra when bl_tets is given, and the counts before and after.
void report_counts(const OldCounts& old, const CompactedMesh& m, const int* bl_tets);

// No tetrahedron, no face and an empty edge hash: there is nothing to compact.
bool nothing_to_compact(std::int64_t* izor, int nelem, int nface);

// chkvoi labelled `label` on tetrahedra 1..nelem; stop_at_first ends the scan at the first
// failure. True when every one passed.
bool tets_pass_chkvoi(const char* label, const CompactedMesh& m, bool stop_at_first);

}  // namespace dravik::detail
