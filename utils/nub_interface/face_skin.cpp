#include "utils/nub_interface/face_skin.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "utils/nub_interface/object_kinds.h"

namespace dravik::detail::nub {

const int kSurfaceKinds[5][2] = {{0, 0}, {4, 6}, {12, 13}, {19, 20}, {26, 27}};
const int kVolumeKinds[5][4] = {
    {0, 0, 0, 0}, {7, 8, 9, 10}, {14, 16, 17, 15}, {21, 23, 24, 22}, {28, 30, 31, 29}};

namespace {
// Every entry of the face table carries this type.
constexpr int8_t kFaceEntry = 1;
}  // namespace

int kind_count(NubObject* obj, int typ) {
  KindSlot s;
  return kind_slot(obj, typ, &s) && s.rows != nullptr && *s.rows != nullptr ? *s.count : 0;
}

int face_key(const int* loc, int siz, int key[4]) {
  const int n = face_shape(siz) ? 4 : 3;
  std::copy(loc, loc + n, key);
  std::sort(key, key + n);
  return n;
}

FaceTable::FaceTable(int n, bool keep_element)
    : hsh_(uti_NewHybridHashTable(std::max(6 * n, 1), 3 * n + 4096)),
      extra_(keep_element ? 4 : 0) {}

FaceTable::~FaceTable() { uti_FreeHybridHashTable(hsh_); }

void FaceTable::count(const int* corners, int nkey) {
  int key[4];
  int* d = find(corners, nkey, key);
  if (d != nullptr) {
    ++d[nkey];
    return;
  }
  int dat[9] = {0};
  std::copy(key, key + nkey, dat);
  dat[nkey] = 1;
  uti_AddHybridHashTab(hsh_, kFaceEntry, nkey + 1 + extra_, nkey, dat);
}

int* FaceTable::find(const int* corners, int nkey, int* key) const {
  std::copy(corners, corners + nkey, key);
  std::sort(key, key + nkey);
  UtiHybridHashBucket* b = uti_HybridHashTabFind(hsh_, kFaceEntry, nkey, key);
  return b != nullptr ? b->Dat : nullptr;
}

void FaceTable::match(int j, const int* nodes, int nnodes, int nkey) {
  int key[4];
  int* d = find(nodes, nkey, key);
  if (d == nullptr) return;
  d[nkey] = -j;
  for (int m = 0; m < std::min(extra_, nnodes); ++m) d[nkey + 1 + m] = nodes[m];
}

bool FaceTable::count_entity(NubObject* obj, int typ, int ent, EntityFaces* f,
                             NubIntStatus* status) {
  if (nub_GetEntityFaces(obj, ent, typ, &f->nbr, f->siz, f->loc, status) != 0) return false;
  for (int k = 0; k < f->nbr; ++k) count(f->loc[k], face_shape(f->siz[k]) ? 4 : 3);
  return true;
}

int FaceTable::count_once(NubObject* obj, int typ, int ent, EntityFaces* f,
                          NubIntStatus* status) const {
  if (nub_GetEntityFaces(obj, ent, typ, &f->nbr, f->siz, f->loc, status) != 0) return 0;
  int once = 0;
  for (int k = 0; k < f->nbr; ++k) {
    const int nkey = face_shape(f->siz[k]) ? 4 : 3;
    int key[4];
    const int* d = find(f->loc[k], nkey, key);
    once += d != nullptr && d[nkey] == 1;
  }
  return once;
}

void FaceTable::emit_entity(NubObject* obj, int typ, int ent, EntityFaces* f, SkinLists* out,
                            int* const rec[2], bool full, NubIntStatus* status) const {
  if (nub_GetEntityFaces(obj, ent, typ, &f->nbr, f->siz, f->loc, status) != 0) return;
  for (int k = 0; k < f->nbr; ++k) {
    const int* loc = f->loc[k];
    const int shape = face_shape(f->siz[k]);
    const int nkey = shape ? 4 : 3;
    int key[4];
    const int* d = find(loc, nkey, key);
    if (d == nullptr) continue;
    const int counter = d[nkey];
    if (counter == 1) {
      out->nodes[shape].insert(out->nodes[shape].end(), loc, loc + f->siz[k]);
      out->links[shape].insert(out->links[shape].end(), {typ, ent, k});
      ++out->count[shape];
      out->size[shape] = f->siz[k];
    } else if (counter < 0 && rec[shape] != nullptr) {
      int* r = rec[shape] + 6 * static_cast<size_t>(-counter);
      r[0] = typ;
      r[1] = ent;
      r[2] = k;
      if (!full) continue;
      const int* elt = d + nkey + 1;  // the element's first nodes
      if (shape == 0) {
        for (int m = 0; m < 3; ++m)
          r[3 + m] = static_cast<int>(std::find(elt, elt + 3, loc[m]) - elt);
      } else {
        const int p = static_cast<int>(std::find(loc, loc + 4, elt[0]) - loc);
        const int same = loc[(p + 1) % 4] == elt[1];
        r[3] = 1 - same;
        r[4] = same;
        r[5] = p;
      }
    }
  }
}

void hand_out(const SkinLists& s, int shape, int* nbr, int** lst, int** links, int* siz) {
  *nbr = s.count[shape];
  *siz = s.size[shape];
  *lst = nullptr;
  *links = nullptr;
  if (s.count[shape] == 0) return;
  const std::vector<int>& n = s.nodes[shape];
  const std::vector<int>& l = s.links[shape];
  *lst = static_cast<int*>(std::malloc(sizeof(int) * n.size()));
  std::memcpy(*lst, n.data(), sizeof(int) * n.size());
  *links = static_cast<int*>(std::malloc(sizeof(int) * l.size()));
  std::memcpy(*links, l.data(), sizeof(int) * l.size());
}

}  // namespace dravik::detail::nub
