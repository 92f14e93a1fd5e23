// The kernel's point octree: two flat arrays with one column per octant, locta(npoci, mocta)
// and rocta(npocr, mocta), so that kernel routines pass it like any mesh array.
//
//   rocta(1:6, c)      box of octant c: xmin, xmax, ymin, ymax, zmin, zmax
//   locta(npoci, c)    >= 0: a leaf holding that many points; -1: a split octant
//   locta(1:n, c)      a leaf's point numbers (at most npoci - 3), or the eight children
//   locta(npoci-2, c)  position 1..8 among its siblings; locta(npoci-1, c) the parent
//
// Octant 1 is the root. Child k = 1 + bx + 2 by + 4 bz (b = 1 for the upper half of an axis);
// the eight children of an octant are consecutive, and a point on a mid-plane goes up.
// The octree routines take unit-box coordinates (core/kernel/services/search/unit_box.h): the
// record keeps the map, physical = cosca * u + comin.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Dravik_Octree {
  int nocta;       /* octants in use */
  int ndimn;       /* 3 */
  int npocr;       /* reals per octant, 6 */
  int mclop;       /* capacity of lclop and lclo1 */
  int mocta;       /* capacity in octants */
  int npoci;       /* integers per octant, 11 */
  double comin[3]; /* origin of the unit-box map */
  double cosca;    /* scale of the unit-box map */
  double ocbox[3]; /* smallest octant extent per axis */
  int* locta;      /* npoci x mocta */
  int* lclop;      /* mclop: the points closp30 finds */
  int* lclo1;      /* mclop, for the caller */
  double* rocta;   /* npocr x mocta */
  int* loctp;      /* leaf of each point */
} DravikOctree;

/* Builds the octree over the points ip = 1..npoin with lpoib(ip) != 0, root the unit box,
   and fills loctp. ierro = 1 when the octants ran out or a point could not be placed. comin
   and cosca only serve the failure report. coord is not modified. */
void ocpoprback(const int* ndimn, const int* npoci, const int* npocr, const int* mocta,
                const int* mpoin, int* nocta, const int* npoin, int* locta, int* loctp,
                const int* lpoib, const double* coord, double* rocta, const double* comin,
                const double* cosca, int* ierro);

/* Inserts point ipoin, splitting full leaves. ierro = 1, and the point is not stored, when
   fewer than eight octants are left or the points of a full leaf coincide so that no split
   can part them; the report names the points near ipoin among 1..npoin. A leaf capacity
   npoci - 3 above 101 ends the run with the buffer code. */
void ocpnw3an(const int* ndimn, const int* npoci, const int* npocr, const int* mocta,
              const int* mpoin, int* nocta, const int* npoin, const int* ipoin, int* locta,
              const double* coord, double* rocta, int* ierro);

/* lclop(1:nclop) = the points of every leaf whose box meets [vmins, vmaxs] (closed), leaf
   after leaf, breadth first. ierro = 1 when a work list (50001 octants) or lclop ran out:
   nclop = 0, or the whole leaves copied before lclop was full. Messages when iprin = 1. */
void closp30(const int* ndimn, const int* npoci, const int* npocr, const int* mclop, int* nclop,
             const int* nocta, int* lclop, const int* locta, const double* rocta,
             const double* vmins, const double* vmaxs, int* ierro, const int* iprin);
/* As closp30, leaving out the points whose pmark equals mark. */
void closp30mrk(const int* ndimn, const int* npoci, const int* npocr, const int* mclop, int* nclop,
                const int* nocta, int* lclop, const int* locta, const double* rocta,
                const double* vmins, const double* vmaxs, const int* mark, const int* pmark,
                int* ierro, const int* iprin);

#ifdef __cplusplus
}

// The octant operations shared by the kernel octree and the point filter of the volume
// passes, which keep the same layout. Coordinates are coord(ld, *), three components read
// (components past ld, when ld < 3, as 0).
namespace dravik::detail {

struct OctantArrays {
  int npoci;
  int npocr;
  int* locta;
  double* rocta;
};

struct OctantView {
  int npoci;
  int npocr;
  const int* locta;
  const double* rocta;
  OctantView(const OctantArrays& a)
      : npoci(a.npoci), npocr(a.npocr), locta(a.locta), rocta(a.rocta) {}
  OctantView(int ci, int cr, const int* li, const double* ro)
      : npoci(ci), npocr(cr), locta(li), rocta(ro) {}
};

// Largest leaf capacity npoci - 3 a split can take.
inline constexpr int kOctantMaxLeaf = 101;

// Point ip of coord(ld, *) as three components.
void octree_point(const double* coord, int ld, int ip, double* p);

// The leaf an insertion of position p would reach now (octant 1 for a leaf root).
int octant_leaf_at(const OctantView& o, const double* p);

// Makes octant 1 an empty leaf whose box takes the nbox values of box (xmin, xmax, ymin, ...).
void octant_reset(const OctantArrays& o, const double* box, int nbox);

enum class OctantInsert {
  stored,
  full,         // fewer than eight octants left at a full leaf
  inseparable,  // the full leaf's points and the new one can never be parted by splitting
};

// Inserts point ipoin (npoci - 3 must lie in 8..kOctantMaxLeaf). On failure nothing is
// stored; the splits made before stay.
OctantInsert octant_insert(const OctantArrays& o, int mocta, int& nocta, const double* coord,
                           int ld, int ipoin);

// Result of a box query over the leaves: ok, or which work list would overflow and the size
// it needed.
struct OctantQuery {
  enum Status { ok, leaves_full, children_full } status;
  int nleaf;   // leaves with points found, in leaves[0..nleaf)
  int needed;  // on overflow, the size the list needed
};

// The leaves with points whose boxes meet [vmins, vmaxs] (closed), breadth first; a root
// leaf with points is taken whatever the box. Each of the three lists holds cap octants.
OctantQuery octant_box_leaves(const OctantView& o, const double* vmins, const double* vmaxs,
                              int cap, int* check, int* children, int* leaves);

// The two-line overflow report of a box query (" please increase mhelp in sub closp30," ...).
void octant_query_report(const OctantQuery& q);

// Builds oct over the points ip = 1..npoin with lpoib(ip) != 0 given in physical coordinates:
// sets comin and cosca to the unit-box map of all npoin points, builds from a scaled copy and
// never writes to coord. The record's locta, rocta and loctp must be allocated. Not loud, a
// full table fails (ierro 1) without a report, for a trial on a table that may be too small.
void build_point_octree(DravikOctree& oct, int npoin, const double* coord, const int* lpoib,
                        int& ierro, bool loud = true);

}  // namespace dravik::detail
#endif
