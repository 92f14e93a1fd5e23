// ocrel's own records and the predicate forms the octree calls; C++ only, not installed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ocrel/ocrel.h"

// The item source: the caller's arrays and scratch records set up from them. Two scratch
// sets, since a split re-reads the items it moves while an insertion still holds its own.
struct MshSct {
  VerSct ver[3], MovVer[3];
  EdgSct edg, MovEdg;
  TriSct tri, MovTri;
  int NmbVer, NmbEdg, NmbTri, NmbItm;
  unsigned char *FlgTab;
  const char *VerCrd, *EdgIdx, *TriIdx;
  std::ptrdiff_t VerSiz, EdgSiz, TriSiz;
};

namespace dravik::detail {

// Increments of CptRej made by one call, added to the shared array once at its end.
struct RejCounts {
  std::uint32_t n[10] = {};
  void flush();
};

int edg_int_qad(const HexSct &hex, int QadIdx, const EdgSct &edg, VerSct &IntVer, double eps,
                RejCounts &cnt);
int edg_int_hex(const EdgSct &edg, const HexSct &hex, double eps, RejCounts &cnt);
int tri_int_hex(const TriSct &tri, const HexSct &hex, double eps, RejCounts &cnt);

// The corners, edges, faces and normals of a box whose corners are `corners`.
void wire_hex(HexSct &hex, VerSct corners[8]);
void set_hex_box(VerSct corners[8], const double MinCrd[3], const double MaxCrd[3]);

inline double dot3(const double *a, const double *b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline double dist2(const double *a, const double *b) {
  const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return x * x + y * y + z * z;
}

inline bool ver_ins_box(const double *c, const double *mn, const double *mx) {
  return mn[0] <= c[0] && c[0] <= mx[0] && mn[1] <= c[1] && c[1] <= mx[1] && mn[2] <= c[2] &&
         c[2] <= mx[2];
}

inline double dis_ver_box(const double *c, const double *mn, const double *mx) {
  double d = 0;
  for (int i = 0; i < 3; i++) {
    const double v = c[i] < mn[i] ? mn[i] - c[i] : (c[i] > mx[i] ? c[i] - mx[i] : 0.0);
    d += v * v;
  }
  return d;
}

// Octree records. An octant is a leaf (lnk heads its item list) or split (son is the first of
// eight consecutive children); its box is recomputed from the root by halving.
struct LnkSct {
  int typ, idx;
  LnkSct *nex;
};

struct OctSct {
  union {
    LnkSct *lnk;
    OctSct *son;
  };
  std::uint8_t NmbVer, NmbEdg, NmbFac, NmbVol, lvl, sub, ani, MaxItm;
};

struct BucSct {
  OctSct *oct;
  std::uint32_t tag;
  std::int8_t pos[3];
};

struct alignas(16) MemSct {
  std::size_t siz;
  void *adr;
  MemSct *nex;
  bool tmp;  // a block of links or octants the build works in, released once laid out
};

// A link as laid out after the build, with the coordinates of its vertex (vertex links).
struct LnkVer {
  LnkSct lnk;
  double crd[3];
};

// Bucket grids stop at level 7: bucket coordinates are signed bytes.
inline constexpr int kMaxGrdLvl = 7;

struct OctMshSct {
  VerSct ver[8];
  HexSct hex;
  std::uint32_t tag;
  int MaxLvl, NmbFreOct, NmbOct, GrdLvl, NmbBuc;
  std::int64_t MemUse;
  double eps, MaxSiz, MinSiz, BucSiz, bnd[2][3];
  OctSct oct;
  OctSct *CurOctBlk;
  BucSct *grd;
  BucSct **stk;
  MshSct *msh;
  LnkSct *NexFreLnk;
  MemSct *NexMem;
  // Once built, the tree is laid out again in the order of its walks: each octant's children
  // after it, the links of each leaf side by side in list order with the coordinates of
  // vertex links beside them, so that a query reads a leaf in a few cache lines instead of
  // taking one miss per link and per vertex.
  LnkVer *LnkTab;
  // The bucket boundaries on each axis, found by the same halving as the octants, so that a
  // bucket's box is exactly the box of its octant.
  double GrdCrd[3][(1 << kMaxGrdLvl) + 1];
};

// Allocations left before one fails, for the tests (-1: no limit); per thread.
long &ocrel_allocations_left();

}  // namespace dravik::detail
