// Locating a point in a tetrahedral mesh by walking from a germ tetrahedron towards it, one
// face at a time, across the faces the point lies beyond. The mesh is given as plain arrays,
// so any tetrahedral mesh serves (the background volume above all).
//
//   intmab(4, neleb)  vertices (first <= 0: deleted); esueb(4, neleb) neighbour across the
//   face opposite vertex i, -f for boundary face f; bfacb(4, nfacb) three vertices and the
//   owner; fsufb(4, f) > 0 a second tetrahedron behind an interface face.
//   tmarb / markb     visit stamps: each walk advances markb and stamps what it leaves.
//
// Results: bary(4) the signed sub-volumes (six times, unnormalised) of the last tetrahedron
// tested, inear the tetrahedron found (or the last one left on failure), ibdry the boundary
// face the walk left by (0 otherwise), ierro 0 found, 1 not found. A walk that goes on past
// twice the number of tetrahedra is cycling and fails. Ties between faces are broken by a
// private generator (myirand) seeded with a fixed value, so runs repeat bit for bit.
// With ip = 0 a walk prints a trace; the file "path.meshb" is written only when the kernel
// debug flag dbugf is set.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* bary(i) = det of the tetrahedron with vertex i replaced by coop; ans = the number of
   sub-volumes below -1e-8 x sum |bary|, neg(1:ans) their indices, increasing. */
void isinbaktet(const double* coop, const int* npoib, const double* coorb, const int* intmat,
                double* bary, int* ans, int* neg);
/* The tetrahedron holding coop, by a depth-first search from ielem across the faces the point
   lies beyond (5000 on the stack): ielem and bary of the last tetrahedron tested, nvisit the
   tetrahedra tested. ierro 0 found, 1 a deleted start, 2 a bad list of faces, 3 not found,
   4 not found after the stack ran out. */
void kr_searchstack(const int* npoin, const int* nelem, const double* coord, const int* intmat,
                    int* tmark, int* mark, const int* esuel, const double* coop, int* ielem,
                    double* bary, int* nvisit, int* ierro);
/* An integer in n1 .. n1 + n2 - 1, uniform. */
int myirand(const int* n1, const int* n2);
/* One step from ielem across its negative faces neg(1:ans): ielem becomes the next
   tetrahedron, -f for a boundary face, or 0 at a dead end; an ans outside 1..3 reports,
   ierro = 1 and ielem = 0. */
void nexttet(const int* nnode, const int* nelem, const int* intmat, const int* esuel,
             const int* mark, const int* tmark, const int* ans, const int* neg, int* ielem,
             int* ierro);
/* The same step; idbg = 1 prints the candidates, and the candidates passed over are appended
   to btrack (capacity mbtrac; nbtrac counts them all). */
void nexttet2(const int* idbg, const int* nnode, const int* nelem, const int* intmat,
              const int* esuel, const int* mark, const int* tmark, const int* ans, const int* neg,
              int* ielem, const int* mbtrac, int* nbtrac, int* btrack, int* ierro);

/* The walk from itetb. A step that meets an impossible configuration reports and fails. */
void kr_search1(const int* ndimn, const int* nnode, const int* ip, const double* coop,
                const int* itetb, const int* npoib, const int* neleb, const double* coorb,
                const int* intmab, const int* esueb, int* tmarb, int* markb, int* inear,
                double* bary, int* ibdry, int* ierro);
/* The same walk; an impossible configuration ends the run with code 8. */
void kr_search(const int* ndimn, const int* nnode, const int* ip, const double* coop,
               const int* itetb, const int* npoib, const int* nfacb, const int* neleb,
               const double* coorb, const int* bfacb, const int* fsufb, const int* lfasb,
               const int* intmab, const int* esueb, int* fmarb, int* tmarb, int* markb, int* inear,
               double* bary, int* ibdry, int* ierro);
/* The walk through interface faces (fsufb(4, f) > 0); a deleted germ fails at once; an
   impossible configuration ends the run with code 8. */
void kr_search2(const int* ndimn, const int* nnode, const int* ip, const double* coop,
                const int* itetb, const int* npoib, const int* nfacb, const int* neleb,
                const double* coorb, const int* bfacb, const int* fsufb, const int* intmab,
                const int* esueb, int* tmarb, int* markb, int* inear, double* bary, int* ibdry,
                int* ierro);
/* kr_search1, retried from every tetrahedron around the vertices of the tetrahedron reached
   when the first walk left the mesh. */
void kr_search0(const int* ndimn, const int* nnode, const int* ip, const double* coop,
                const int* itetb, const int* npoib, const int* neleb, const double* coorb,
                const int* intmab, const int* esueb, int* tmarb, int* markb, int* inear,
                double* bary, int* ibdry, int* ierro);
/* kr_search1, retried from the owners of the boundary faces within 10 rings of the exit face
   (itetb takes each new start). */
void q0search(const int* ndimn, const int* nnode, const int* ipoin, const double* coop, int* itetb,
              const int* npoib, const int* nfacb, const int* neleb, const double* coorb,
              const int* bfacb, const int* fsufb, const int* intmab, const int* esueb, int* fmarb,
              int* tmarb, int* markb, int* inear, double* bary, int* ierro);
/* kr_search from the owners of the boundary faces within 20 rings of face ifbdy. */
void q2search(const int* ndimn, const int* nnode, const int* ipoin, const double* coop, int* itetb,
              int* ifbdy, const int* npoib, const int* nfacb, const int* neleb, const double* coorb,
              const int* bfacb, const int* fsufb, const int* lfasb, const int* intmab,
              const int* esueb, int* fmarb, int* tmarb, int* markb, const int* mstack, int* stack,
              int* inear, double* bary, int* nvisit, int* ierro);
/* One step of a walk over boundary triangles across the negative edges neg(1:ans) of iface,
   restricted to reference iref when iref > 0. */
void nextfac(const int* nnode, const int* nface, const int* bface, const int* fsufa,
             const int* lfasu, const int* mark, const int* fmark, const int* iref, const int* ans,
             const int* neg, int* iface, int* ierro);

#ifdef __cplusplus
}

#include <cstdint>

namespace dravik::detail {

// Restarts this thread's tie-breaking sequence of myirand.
void seed_walk_random(std::uint64_t seed);

// Keeps this thread's tie-breaking sequence as it was for the scope's lifetime: a look-ahead
// walk whose answer changes nothing leaves the draws of the passes after it alone.
class KeptWalkDraws {
 public:
  KeptWalkDraws();
  ~KeptWalkDraws();
  KeptWalkDraws(const KeptWalkDraws&) = delete;
  KeptWalkDraws& operator=(const KeptWalkDraws&) = delete;

 private:
  std::uint64_t state_;
  unsigned run_;
};

}  // namespace dravik::detail
#endif
