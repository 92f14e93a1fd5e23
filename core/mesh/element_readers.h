// Readers of the boundary and hybrid elements of an input mesh file. Vertex numbers of the
// file go through the record's lpoin (old to new) and every simplex is stored in canonical
// order. With SplitHybrid, quadrilaterals, pyramids, prisms and hexahedra are split on reading,
// each face along the diagonal through its smallest file vertex number, so that two elements
// sharing a face split it alike; curved (10-node) triangles are always stored as nine flat ones.
#pragma once

#include <stdint.h>

#include "core/foundation/hash_faces.h"
#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Boundary triangles: bface rows 1..nface (reference in the fourth column), nface reset
   first. Duplicates (same three vertices, any order, as found in DupFac) are dropped with a
   warning. A reference below 1 (NoRef 0, IgnoreNegRef 0) ends the run with code 7 once the
   keyword is read. */
void dravik_readtri(int64_t InpMsh, DravikParser* par, DravikMesh* msh, DravikHashTable* DupFac);
/* Quadrilaterals split into two triangles appended to bface, as dravik_readtri. */
void dravik_readqua(int64_t InpMsh, DravikParser* par, DravikMesh* msh, DravikHashTable* DupFac);
/* Curved triangles, nine flat triangles each appended to bface; bfaho sized for every face. */
void dravik_readp3tri(int64_t InpMsh, DravikParser* par, DravikMesh* msh, DravikHashTable* DupFac);
/* One sub-triangle bufFac = (three file vertex numbers, reference) of line itri (from 0). */
void dravik_addsubtri(int nbv, int itri, DravikParser* par, DravikMesh* msh, DravikHashTable* DupFa,
                      int* bufFac);
/* Pyramids, prisms and hexahedra split into tetrahedra appended to intmat / coltet; 1 when
   the file holds the keyword with at least one line, else 0. */
int dravik_readpyr(int64_t InpMsh, DravikParser* par, DravikMesh* msh);
int dravik_readpri(int64_t InpMsh, DravikParser* par, DravikMesh* msh);
int dravik_readhex(int64_t InpMsh, DravikParser* par, DravikMesh* msh);

/* Canonical tetrahedron: swi = idx with its smallest number first, its largest last and the
   two others in the order that keeps an even permutation of idx (the orientation). */
void switchTetIdx(int* idx, int* swi);

#ifdef __cplusplus
}

namespace dravik::detail {

// Canonical triangle: rotated so that its smallest number comes first (orientation kept).
void rotate_triangle(const int* in, int* out);

// A row that names a vertex the mesh does not have is no element: the n such rows of a kind
// (their lines already listed) end the run with code 8. Nothing when n is 0.
void refuse_missing_vertices(const char* elements, long long n, int npoin);

// Split tables, local vertex positions from 0.
inline constexpr int qua2tri[2][2][3] = {{{0, 1, 2}, {0, 2, 3}}, {{0, 1, 3}, {1, 2, 3}}};
inline constexpr int p3_p1fac[9][3] = {{0, 3, 8}, {3, 4, 9}, {3, 9, 8}, {8, 9, 7}, {9, 6, 7},
                                       {7, 6, 2}, {9, 5, 6}, {9, 4, 5}, {4, 1, 5}};
inline constexpr int pyr2Tet[2][2][4] = {{{0, 1, 2, 4}, {0, 2, 3, 4}},
                                         {{1, 2, 3, 4}, {1, 3, 0, 4}}};
inline constexpr int pri2Tet[2][3][4] = {{{0, 1, 2, 5}, {0, 1, 5, 4}, {0, 4, 5, 3}},
                                         {{0, 1, 2, 4}, {0, 4, 2, 5}, {0, 4, 5, 3}}};
inline constexpr int hex2Tet[4][6][4] = {
    {{0, 1, 2, 5}, {0, 2, 7, 5}, {0, 2, 3, 7}, {0, 5, 7, 4}, {2, 7, 5, 6}, {0, 0, 0, 0}},
    {{0, 5, 7, 4}, {0, 1, 7, 5}, {1, 6, 7, 5}, {0, 7, 2, 3}, {0, 7, 1, 2}, {1, 7, 6, 2}},
    {{0, 4, 5, 6}, {0, 3, 7, 6}, {0, 7, 4, 6}, {0, 1, 2, 5}, {0, 3, 6, 2}, {0, 6, 5, 2}},
    {{0, 2, 3, 6}, {0, 3, 7, 6}, {0, 7, 4, 6}, {0, 5, 6, 4}, {1, 5, 6, 0}, {1, 6, 2, 0}}};
inline constexpr int hexConf[4] = {5, 6, 6, 6};

// Relabellings that bring the smallest vertex number to position 0, by its position k.
inline constexpr int priPerm[6][6] = {{0, 1, 2, 3, 4, 5}, {1, 2, 0, 4, 5, 3}, {2, 0, 1, 5, 3, 4},
                                      {3, 5, 4, 0, 2, 1}, {4, 3, 5, 1, 0, 2}, {5, 4, 3, 2, 1, 0}};
inline constexpr int hexPerm[8][8] = {{0, 1, 2, 3, 4, 5, 6, 7}, {1, 0, 4, 5, 2, 3, 7, 6},
                                      {2, 1, 5, 6, 3, 0, 4, 7}, {3, 0, 1, 2, 7, 4, 5, 6},
                                      {4, 0, 3, 7, 5, 1, 2, 6}, {5, 1, 0, 4, 6, 2, 3, 7},
                                      {6, 2, 1, 5, 7, 3, 0, 4}, {7, 3, 2, 6, 4, 0, 1, 5}};
// Turns about the axis W0-W6 that bring a one- or two-diagonal pattern to its reference place.
inline constexpr int hexTurn[2][8] = {{0, 4, 5, 1, 3, 7, 6, 2}, {0, 3, 7, 4, 1, 2, 6, 5}};

// Tetrahedra of one element, chosen from its file vertex numbers v alone: fills tets (room
// for 6) with positions into v and returns their count (2, 3, or 5 or 6).
int split_pyramid(const int* v, int (*tets)[4]);
int split_prism(const int* v, int (*tets)[4]);
int split_hexahedron(const int* v, int (*tets)[4]);

// dravik_readtri; on a plane mesh (plane) triangles that all carry reference 0 are read as one
// domain of reference 1.
void read_triangles(int64_t InpMsh, DravikParser* par, DravikMesh* msh, DravikHashTable* DupFac,
                    bool plane);

// The lines of one integer keyword of an open mesh file, nval values a line, read in blocks
// converted to 4-byte integers whatever the integer width of the file (8 bytes in version 4).
// A failed read ends the run with code 14, a failed allocation with code 5: it owns memory,
// so it lives only under an entry guard (run_entry).
class KeywordLines {
 public:
  // block: lines held at once (the whole keyword when it is at least the line count).
  KeywordLines(int64_t InpMsh, int kwd, int nval, int64_t block = int64_t{1} << 21);
  ~KeywordLines();
  KeywordLines(const KeywordLines&) = delete;
  KeywordLines& operator=(const KeywordLines&) = delete;
  int64_t count() const { return n_; }
  // Line i (1-based, at most count()); the block holding it is read when needed.
  const int* line(int64_t i);

 private:
  int64_t h_, n_, block_, first_ = 0, last_ = -1;
  int kwd_, nval_;
  int* buf_ = nullptr;
};

}  // namespace dravik::detail
#endif
