// Opaque byte runs stored in the ByteFlow keyword, and node permutations of high-order
// element keywords.
//
// A byte flow is its byte count on the first line, then the bytes packed in memory order
// into the integers of the following lines: four bytes a line up to version 3, eight in
// version 4, whose integer lines are eight bytes wide. The count is a true integer and is
// read in the file's byte order; the packed lines are taken as they are.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "trellio/internal.h"
#include "trellio/trellio.h"

namespace {

using namespace dravik::detail::trellio;

struct NodTab {
  int KwdCod, NmbCrd, NmbNod;
};

constexpr NodTab HONodTab[] = {
    {ZmfEdges, 1, 2},
    {ZmfEdgesP2, 1, 3},
    {ZmfEdgesP3, 1, 4},
    {ZmfEdgesP4, 1, 5},
    {ZmfTriangles, 3, 3},
    {ZmfTrianglesP2, 3, 6},
    {ZmfTrianglesP3, 3, 10},
    {ZmfTrianglesP4, 3, 15},
    {ZmfQuadrilaterals, 2, 4},
    {ZmfQuadrilateralsQ2, 2, 9},
    {ZmfQuadrilateralsQ3, 2, 16},
    {ZmfQuadrilateralsQ4, 2, 25},
    {ZmfTetrahedra, 4, 4},
    {ZmfTetrahedraP2, 4, 10},
    {ZmfTetrahedraP3, 4, 20},
    {ZmfTetrahedraP4, 4, 35},
    {ZmfPyramids, 3, 5},
    {ZmfPyramidsP2, 3, 14},
    {ZmfPyramidsP3, 3, 30},
    {ZmfPyramidsP4, 3, 55},
    {ZmfPrisms, 4, 6},
    {ZmfPrismsP2, 4, 18},
    {ZmfPrismsP3, 4, 40},
    {ZmfPrismsP4, 4, 75},
    {ZmfHexahedra, 3, 8},
    {ZmfHexahedraQ2, 3, 27},
    {ZmfHexahedraQ3, 3, 64},
    {ZmfHexahedraQ4, 3, 125},
};

int word_size(const ZmfMshSct* msh) { return msh->ver >= 4 ? 8 : 4; }

int set_word(int64_t MshIdx, const ZmfMshSct* msh, int64_t v) {
  if (msh->ver >= 4) return ZmfSetLin(MshIdx, ZmfByteFlow, v);
  return ZmfSetLin(MshIdx, ZmfByteFlow, static_cast<int>(v));
}

}  // namespace

extern "C" {

int ZmfWriteByteFlow(int64_t MshIdx, char* BytTab, int NmbByt) {
  ZmfMshSct* msh = msh_of(MshIdx);
  if (!msh || NmbByt < 0 || (NmbByt > 0 && !BytTab)) return 0;
  const int ws = word_size(msh);
  const int64_t w = NmbByt / ws;
  if (!ZmfSetKwd(MshIdx, ZmfByteFlow, w + 2)) return 0;
  if (!set_word(MshIdx, msh, NmbByt)) return 0;
  for (int64_t k = 0; k <= w; ++k) {
    // The last word takes only the bytes that belong to the run.
    int64_t v = 0;
    const int64_t at = k * ws;
    const int64_t n = std::min<int64_t>(ws, NmbByt - at);
    if (n > 0) std::memcpy(&v, BytTab + at, static_cast<size_t>(n));
    if (ws == 4) {
      int32_t v32;
      std::memcpy(&v32, &v, 4);
      v = v32;
    }
    if (!set_word(MshIdx, msh, v)) return 0;
  }
  return 1;
}

char* ZmfReadByteFlow(int64_t MshIdx, int* NmbByt) {
  ZmfMshSct* msh = msh_of(MshIdx);
  if (!msh || !NmbByt) return nullptr;
  const int64_t c = ZmfStatKwd(MshIdx, ZmfByteFlow);
  if (c <= 0 || !ZmfGotoKwd(MshIdx, ZmfByteFlow)) return nullptr;
  const int ws = word_size(msh);
  const int64_t present = (c - 1) * ws;
  auto* buf = static_cast<char*>(std::malloc(static_cast<size_t>(c * ws)));
  if (!buf) return nullptr;

  int64_t n = -1;
  bool ok;
  if (is_ascii(msh)) {
    ok = ReadAscLong(msh->hdl, &n);
    for (int64_t k = 0; ok && k < c - 1; ++k) {
      int64_t v;
      ok = ReadAscLong(msh->hdl, &v);
      if (ws == 4) {
        int32_t v32 = static_cast<int32_t>(v);
        std::memcpy(buf + k * ws, &v32, 4);
      } else {
        std::memcpy(buf + k * ws, &v, 8);
      }
    }
  } else {
    if (ws == 4) {
      int32_t n32;
      ok = ScaWrd(msh, &n32);
      n = n32;
    } else {
      ok = ScaDblWrd(msh, &n);
    }
    ok = ok &&
         std::fread(buf, 1, static_cast<size_t>(present), msh->hdl) == static_cast<size_t>(present);
  }
  // The count must describe bytes that are there.
  if (!ok || n < 0 || n > present || n > INT32_MAX) {
    std::free(buf);
    return nullptr;
  }
  *NmbByt = static_cast<int>(n);
  return buf;
}

int ZmfSetHONodesOrdering(int64_t MshIdx, int KwdCod, int* BasTab, int* OrdTab) {
  ZmfMshSct* msh = msh_of(MshIdx);
  if (!msh || !BasTab || !OrdTab) return 0;
  const NodTab* e = nullptr;
  for (const NodTab& t : HONodTab)
    if (t.KwdCod == KwdCod) e = &t;
  if (!e) return 0;
  const int m = e->NmbCrd, p = e->NmbNod;
  auto* perm = static_cast<int*>(std::malloc(sizeof(int) * p));
  if (!perm) return 0;
  // Every file node must match exactly one node of the reader, and each reader node once:
  // anything else would drop or duplicate node data in the block reads.
  std::vector<char> used(p, 0);
  for (int j = 0; j < p; ++j) {
    perm[j] = -1;
    for (int i = 0; i < p; ++i) {
      if (!std::memcmp(BasTab + i * m, OrdTab + j * m, sizeof(int) * m)) {
        perm[j] = i;
        break;
      }
    }
    if (perm[j] < 0 || used[perm[j]]) {
      std::free(perm);
      return 0;
    }
    used[perm[j]] = 1;
  }
  KwdSct* kwd = &msh->KwdTab[KwdCod];
  std::free(kwd->OrdTab);
  kwd->OrdTab = perm;
  return 1;
}

}  // extern "C"
