// The face table shared by the boundary skins and the cut-plane skins: volume faces keyed on
// their sorted corners, counted, matched with stored surface elements, and emitted once.
#pragma once

#include <vector>

#include "utils/nub_interface/nub_topology.h"
#include "utils/tuple_hash.h"

namespace dravik::detail::nub {

// The faces of one entity.
struct EntityFaces {
  int nbr = 0;
  int siz[NUB_MAX_FACES];
  int loc[NUB_MAX_FACES][NUB_MAX_FACE_NODES];
};

// Face shape of a face size: 0 triangle (3, 6, 10, 15 nodes), 1 quadrilateral (4, 9, 16, 25).
inline int face_shape(int siz) { return siz == 4 || siz == 9 || siz == 16 || siz == 25; }

// Surface kinds of a degree 1-4 (triangles, quadrilaterals) and volume kinds in scan order.
extern const int kSurfaceKinds[5][2];
extern const int kVolumeKinds[5][4];

// The entity count of a kind with its array, 0 otherwise.
int kind_count(NubObject* obj, int typ);

// One list of new faces per shape, in the order emitted.
struct SkinLists {
  std::vector<int> nodes[2];
  std::vector<int> links[2];  // (type code, entity, local face) per face
  int count[2] = {0, 0};
  int size[2] = {0, 0};
};

class FaceTable {
 public:
  // For n volume entities (6 n heads); keep_element: entries also hold the first four nodes of
  // a matching surface element. Room for the faces of n entities at once: a pool block added
  // later costs far more than a small mesh.
  FaceTable(int n, bool keep_element);
  ~FaceTable();
  FaceTable(const FaceTable&) = delete;
  FaceTable& operator=(const FaceTable&) = delete;

  // One more volume face with these corners.
  void count(const int* corners, int nkey);
  // The entry's data (key, counter, element nodes) or null.
  int* find(const int* corners, int nkey, int* key) const;
  // Surface element j of a shape (its first nodes) lying on a counted face: counter -j.
  void match(int j, const int* nodes, int nnodes, int nkey);
  // Counts every face of entity (typ, ent); false when its faces cannot be listed.
  bool count_entity(NubObject* obj, int typ, int ent, EntityFaces* f, NubIntStatus* status);
  // The number of faces of (typ, ent) met once.
  int count_once(NubObject* obj, int typ, int ent, EntityFaces* f, NubIntStatus* status) const;
  // The table's statistics on standard output.
  void print_stat() const { uti_HybridHashTableStat(hsh_); }
  // The faces of (typ, ent) met once go into out; a face matched with element j fills record
  // j of rec[shape] (all six fields when full, else three) when that array is given.
  void emit_entity(NubObject* obj, int typ, int ent, EntityFaces* f, SkinLists* out,
                   int* const rec[2], bool full, NubIntStatus* status) const;

 private:
  UtiHybridHashTable* hsh_;
  int extra_;
};

// Sorted corners of face row loc of siz nodes into key; the key length.
int face_key(const int* loc, int siz, int key[4]);

// The lists as new arrays (null when empty); sizes 0 without face.
void hand_out(const SkinLists& s, int shape, int* nbr, int** lst, int** links, int* siz);

}  // namespace dravik::detail::nub
