// Layer elements as tetrahedra: a prism (base 1-3, top k+3 over base k, base normal towards
// the top) split into three, a pyramid (quadrilateral 1-4 towards apex 5) into two, each
// quadrilateral cut by the diagonal through its smallest vertex number so that neighbouring
// elements cut a shared side alike; and the edge links of boundary faces matched through the
// process-wide face hash table. Kernel routines: every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Three tetrahedra of prism(6) into intmat(4, 1..3), esuel(4, 1..3) (numbered iele0+1..+3 in
   the neighbour entries; ifadw and ifaup across the bottom and top triangles, 0 on the sides);
   imin: the slot of the smallest vertex number. */
void prism2tet(const int* ndimn, const int* nnode, const int* npoin, const double* coord,
               const int* prism, int* intmat, int* esuel, const int* iele0, const int* ifadw,
               const int* ifaup, int* imin);
/* Two tetrahedra of pyramid prism(1..5) into intmat(4, 1..2), every neighbour entry 0. */
void pyra2tet(const int* ndimn, const int* nnode, const int* npoin, const double* coord,
              const int* prism, int* intmat, int* esuel, const int* iele0, const int* ifadw,
              const int* ifaup);
/* typ 1: three equal tops, a tetrahedron record (5, 6 set to 0); 3: three distinct tops,
   unchanged; 2: a pyramid record (6 set to 0), the first of the two pyramids that fit the
   merged tops when both its tetrahedra are positive, else the second. */
void cmpprism_coo(const int* ndimn, const int* npoin, const double* coord, int* prism, int* typ);
/* Edge ie of boundary face ifa linked through the face hash table: to the face that put the
   edge there before, or put there for the next one. Fatal: a broken entry (8), a full table
   (2; nbobj is its capacity). */
void updatefsufa(const int* nbobj, const int* nnode, const int* ifa, const int* ie,
                 const int* nface, const int* bface, int* fsufa);

#ifdef __cplusplus
}

namespace dravik::detail {

// updatefsufa with the first line of its full-table message given.
void link_face_edge(int nbobj, int nnode, int ifa, int ie, const int* bface, int* fsufa,
                    const char* full);

}  // namespace dravik::detail
#endif
