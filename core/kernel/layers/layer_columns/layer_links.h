// Neighbours of what a layer builder appended: face links between the new tetrahedra and edge
// links between the new boundary faces, matched through the kernel's global hash table; and a
// check of a vertex-to-face ball list. Kernel routines: every argument by address, 1-based.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Fills the zero esuel entries of tetrahedra nele0+1..nelem and the zero fsufa entries of faces
   nfac0+1..nface where a partner among them exists. The caller creates the global table, empty
   and large enough; it is left holding the unmatched edges. A stored owner 0 or below, a full
   table or a missing table ends the run (codes 8, 2, 4). */
void layvois(const int* nnode, const int* nface, const int* nfac0, const int* nelem,
             const int* nele0, const int* intmat, int* esuel, const int* bface, int* fsufa,
             const int* lfasu);
/* Every face listed around vertex ip (esup1(esup2(ip)..esup2(ip+1)-1)), ip = 1..npoin, has ip
   among its corners; the first that does not ends the run (code 8), naming `sub` (sub_len
   characters). */
void chkesup2(const char* sub, const int* nface, const int* mesup, const int* npoin,
              const int* npoi1, const int* esup1, const int* esup2, const int* bface, int sub_len);

#ifdef __cplusplus
}
#endif

namespace dravik::detail {

// Global-table steps shared by the layer builders, each printing `who`'s message and ending
// the run (full table: code 2; a wrong entry: code 8) when it fails.
struct LayerHash {
  const char* add_fail;    // "  ## ERROR: X: CANNOT ADD FACES " and the like
  const char* neg_owner;   // "  ## ERROR: X: WRONG ENTRY IN HASH TAB "
  const char* zero_owner;  // "  ## ERROR: X: WRONG NEIGH. "
};
// Matches the zero esuel entries of tetrahedra first..last; a match links both ways.
void link_new_tetrahedra(int first, int last, const int* intmat, int* esuel, const LayerHash& w);
// Matches the zero fsufa(1..3) entries of faces first..last (owners above nfac0 only).
void link_new_faces(int first, int last, int nfac0, const int* bface, int* fsufa,
                    const LayerHash& w);

}  // namespace dravik::detail
