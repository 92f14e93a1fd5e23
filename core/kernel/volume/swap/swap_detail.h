// What the swaps share inside their area: the volume and validity test of a candidate, the
// candidates of a ring's stored configurations, the rewrite of a ring into one configuration
// (with its undo), the rewrite of two tetrahedra into three, and an undo log of single writes.
#pragma once

#include <algorithm>
#include <array>

#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/volume/swap/ring_tables.h"

namespace dravik::swap {

// Three edge vectors from the first vertex.
struct Vec3s {
  const double *a, *b, *c;
};
// The rounding bound of the triple product of a, b, c: a positive value below it has no
// certain sign.
double rounding_bound(const Vec3s& s);

// V6 and the squared smallest height of tetrahedron v(1:4); returns its flag: 1 when V6 <= 0 or
// uncertain, 2 when htar2 > 0 exceeds the height, else 0.
int tet_validity(const DynTable<const double>& crd, const int* v, double htar2, double& v6,
                 double& h2);

// V6, flag (as tet_validity) and, when h2 is given, the squared height of the tetrahedra
// v(ld, n).
void volume_flags(const DynTable<const double>& crd, const int* v, int ld, int n, double htar2,
                  double* voell, int* iroff, double* h2);

// The quality of the quality kernel of the metric (sum of squared edges ^ 3/2 over the volume,
// in the mean of the vertex metrics met(nnmet, *), its first 6 components) of tetrahedra v(4, n);
// the identity metric when nnmet < 6. Writes quell, helel and flags as qualtetswap does.
void metric_quality(int ndimn, int nnmet, int npoin, int n, const int* v, const double* coord,
                    const double* met, double htar2, double* voell, double* quell, double* helel,
                    int* iroff);

// Writes that can be taken back, newest first: the relinks of a swap's outer neighbours.
class UndoLog {
 public:
  void set(int* p, int v) {
    if (n_ < kCap) {
      addr_[n_] = p;
      old_[n_++] = *p;
    } else {
      overflow_ = true;
    }
    *p = v;
  }
  // False when a write could not be logged (never, with the swaps' sizes).
  bool complete() const { return !overflow_; }
  void undo() {
    while (n_ > 0) {
      --n_;
      *addr_[n_] = old_[n_];
    }
  }

 private:
  static constexpr int kCap = 64;
  int* addr_[kCap];
  int old_[kCap];
  int n_ = 0;
  bool overflow_ = false;
};

// In tetrahedron nb, the neighbour entry equal to `old` whose face holds the vertices tri(3);
// 0 when none.
int matching_entry(const DynTable<int>& intmat, const DynTable<int>& esuel, int nb, int old,
                   const int* tri);

// ---- Rings ----

// A ring record of edge_ring.h, as views.
struct Ring {
  int nerng, nside, nface;
  int* lerng;
  Table<int, 2> bside;
  Table<int, 5> bface;
};

// Closes an open ring's polygon in place: the side from its last vertex back to its first, with
// two faces of zeros.
void close_ring(Ring& r);

// The candidate tetrahedra of every stored configuration of the polygon bside(1, 1..nside),
// configuration after configuration, into intmal(4, nelel).
struct Candidates {
  int ntria, nenew, ncomb, nelel;
  int lpoil[8];
};
Candidates ring_candidates(const Ring& r, int ipoi1, int ipoi2, int* intmal);

// Appends configuration icomb (its tetrahedra intmal(4, nenew), first new one first) as
// elements nele0+1.., with their neighbours: inner sides to each other, polygon sides to
// what the ring faces name (bface(5, .)), and 0 on a side the table leaves empty.
void append_configuration(const Ring& r, const Candidates& c, int icomb, const int* intmal,
                          int nele0, DynTable<int> intmat, DynTable<int> esuel);

// Turns the outer neighbours of the ring faces from the ring tetrahedra to the new elements of
// configuration icomb (faces with no tetrahedron beyond are skipped). A face whose neighbour
// has no entry to turn is reported to `missing` (face number) when given; returns false when
// one was missing. Every write goes through the log.
bool relink_outside(const Ring& r, const Candidates& c, int icomb, int nele0, DynTable<int> intmat,
                    DynTable<int> esuel, UndoLog& log, void (*missing)(int face));

// Appends configuration icomb as elements nelem+1.. (nelem grows by nenew), relinks the
// outer neighbours and checks the new elements (printing on). On a failure the outer
// neighbours are put back, nelem returns to its entry value and false comes back; on success
// the ring is blanked (leswp of its slots 0 when given). The caller writes the new elements'
// measures and flags.
// iprin 0 checks without messages.
bool apply_ring(const Ring& r, const Candidates& c, int icomb, const int* intmal, int nnode,
                int npoin, int& nelem, DynTable<int> intmat, DynTable<int> esuel, int* leswp,
                void (*missing)(int face), int iprin = 1);

// Blanks the ring tetrahedra: intmat, esuel rows 0 and leswp 0 (when given).
void blank_ring(const Ring& r, DynTable<int> intmat, DynTable<int> esuel, int* leswp);

// Checks elements first..last with the vertex-based neighbour check; false on a failure.
bool neighbours_sound(int nnode, int nelem, int npoin, int first, int last, const int* intmat,
                      const int* esuel, int iprin);

// The open-ring test of one configuration, candidates first..first+nenew-1 of intmal: each of
// the two new boundary triangles tri1 = (P, Q, ipoi2) and tri2 = (Q, P, ipoi1) (any rotation)
// must come out exactly once. Otherwise false, after the error lines (a tetrahedron holding one
// twice) or the warning block: the counts, both volume sums, the ring's tetrahedra (`orig`
// lines) and the configuration's candidates (`cand` lines).
// `who` names the swap in the error lines; with `twice_ends_run` a tetrahedron holding one
// closing face twice ends the run (topology code) after them.
bool closing_faces_once(const char* orig, const char* cand, const int* tri1, const int* tri2,
                        int first, int nenew, const int* intmal, double vols0, double vols1,
                        const Ring& r, const double* volel, const double* quael,
                        const double* voell, const double* quell, const char* who = "isoswap3dge",
                        bool twice_ends_run = false);

// Candidate tetrahedra intmal(4, .) with their volumes, qualities, heights and flags, and two
// scratch arrays of the same length.
struct CandidateView {
  int* intmal;
  double *voell, *quell, *helel, *scratch;
  int *iroff, *scratch_flags;
};

// Candidates of n entries in fixed arrays: 3 for a face swap, kMelel for a ring.
template <int N>
struct CandidateArrays {
  int intmal[4 * N];
  double voell[N], quell[N], helel[N], scratch[N];
  int iroff[N], scratch_flags[N];
  CandidateView view() { return {intmal, voell, quell, helel, scratch, iroff, scratch_flags}; }
};

// The candidate arrays of one ring swap, per-thread work storage.
using RingCandidates = CandidateArrays<kMelel>;
struct CandidateWork : WorkUse<RingCandidates> {
  static constexpr char name[] = "SWAP CANDIDATES";
};

// A ring record in fixed arrays: 101 tetrahedra and sides, 202 faces.
struct RingArrays {
  static constexpr int kTets = 101, kFaces = 202;
  int lerng[kTets], bside[2 * kTets], bface[5 * kFaces];
  int nerng = 0, nside = 0, nface = 0, ienf1 = 0, ienf2 = 0, iopen = 0;
  int ipoi1 = 0, ipoi2 = 0;  // the edge, as the edge table orients it in ielem
  Ring view() { return Ring{nerng, nside, nface, lerng, table<2>(bside), table<5>(bface)}; }
  // The ring of local edge iedel (1..6) of ielem, by isoswapring; returns its ierro.
  int build(const int* nnode, const int* nelem, const int* npoin, const int* ielem, int iedel,
            const int* intmat, const int* esuel, const int* leswp);
};

// isoswapcprse that also carries volel (six times the volumes) along; null: not carried.
void compact_elements(int nnode, int& nelem, int nprol, int* intmat, int* esuel, int* leswp,
                      int* lelem, int* lele1, double* quael, double* velem, double* volel);

// ---- Boundary triangles ----

// Flips the two boundary triangles f1, f2 across their common edge (p, q) in the neighbour
// triples fsufa(3, .) (after their vertices have been rewritten: p replaced in f1, q in f2):
// edge1/edge2 are the edge's local numbers in f1/f2, pos_q1 the old place of q in f1, pos_p2
// that of p in f2. The neighbours' triples are turned to the triangle now beside them.
void flip_face_links(DynTable<int> fsufa, int nface, int f1, int f2, int edge1, int pos_q1,
                     int edge2, int pos_p2);

// ---- Face swaps (two tetrahedra sharing a face into three around an edge) ----

struct FacePair {
  int ielem, jelem, ifael;
  int p[6];        // p[1..5]: ipoi1..ipoi5
  int iene[4];     // [1..3]: neighbours of ielem opposite ipoi1..3
  int jene[4];     // [1..3]: neighbours of jelem opposite ipoi1..3
  int intmal[12];  // T1, T2, T3
};
// Reads the pair across face ifael of ielem (jelem = esuel(ifael, ielem) > 0); false, after
// the face swap's error lines, when jelem lacks a vertex of the face, has no vertex off it, or
// has the same one as ielem.
bool read_face_pair(DynTable<int> intmat, DynTable<int> esuel, int ielem, int ifael, FacePair& f);
// The same reading without messages, for swaps that word their own.
enum class PairFault { kNone, kFaceMissing, kSameApex };
PairFault find_face_pair(DynTable<int> intmat, DynTable<int> esuel, int ielem, int ifael,
                         FacePair& f);

// Writes T1, T2, T3 into slots s[0..2] with their neighbours and relinks the six outer
// neighbours; the old slots' rows are overwritten or (when not reused) left for the caller.
// Everything it changes is saved so that undo() puts it back.
class FaceSwapEdit {
 public:
  FaceSwapEdit(DynTable<int> intmat, DynTable<int> esuel) : im_(intmat), ev_(esuel) {}
  // False, with everything put back, when an outer neighbour has no entry to turn.
  bool apply(const FacePair& f, const int* s);
  void undo();

 private:
  DynTable<int> im_, ev_;
  int ielem_ = 0, jelem_ = 0;
  int saved_[2][8];
  UndoLog log_;
};

// The edge (p, q) in triangle t: the local edge matching it (the last one), how many do, and
// the positions of p and q (0 when absent).
struct EdgeInTriangle {
  int edge = 0, count = 0, pos_p = 0, pos_q = 0;
};

inline EdgeInTriangle find_edge(const int* t, int p, int q) {
  EdgeInTriangle r;
  for (int k = 1; k <= 3; ++k) {
    const int a = t[kernel::tri_lnoed[k - 1][0] - 1], b = t[kernel::tri_lnoed[k - 1][1] - 1];
    if ((a == p && b == q) || (a == q && b == p)) {
      r.edge = k;
      ++r.count;
    }
    if (t[k - 1] == p) r.pos_p = k;
    if (t[k - 1] == q) r.pos_q = k;
  }
  return r;
}

// A triangle's vertices in increasing order: the key that matches a face whatever its turn.
inline std::array<int, 3> sorted_triangle(const int* t) {
  std::array<int, 3> s = {t[0], t[1], t[2]};
  std::sort(s.begin(), s.end());
  return s;
}

}  // namespace dravik::swap
