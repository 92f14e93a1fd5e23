// Checks of the neighbour database around one tetrahedron, run by the local operators on
// every tetrahedron they create or change. They read the kernel arrays, never write them,
// and report through ierro (1 on any inconsistency) after printing what they found. The
// whole mesh is also dumped to "debug.meshb" on a failure, but only when the kernel debug
// flag dbugf is set: a default run never writes a file it was not asked for.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Tetrahedron itet: its neighbours name it back through the same face, the boundary faces it
   names hold that face and have it as owner (or as second tetrahedron, fsufa(4, f)), and their
   edge links are symmetric; free and non-manifold edges are accepted. `sub` (sub_len
   characters) names the caller in the closing line. */
void chkvoi(const char* sub, const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
            const int* nface, const double* coord, const int* intmat, const int* esuel,
            const int* bface, const int* fsufa, const int* lfasu, const int* itet, int* ierro,
            int sub_len);

/* The same with stricter surface links: every edge link must be a real, other face; a face
   with other vertices, or owned by another tetrahedron, is reported. */
void chkvoi2(const char* sub, const int* ndimn, const int* nnode, const int* npoin,
             const int* nelem, const int* nface, const double* coord, const int* intmat,
             const int* esuel, const int* bface, const int* fsufa, const int* lfasu,
             const int* itet, int* ierro, int sub_len);

#ifdef __cplusplus
}

namespace dravik::detail {

// The face lines of the checkers' reports: "  Face = [" bface(1:4, f) "], num " f
// " Ref = " lfasu(f), then "  Voi  = [" fsufa(1:nlinks, f) "]". `indent` is put before both
// texts. A face outside 1..nface is shown by its number alone.
void print_face_lines(int ld, int nface, const int* bface, const int* fsufa, const int* lfasu,
                      int f, int nlinks, const char* indent = "");

}  // namespace dravik::detail
#endif
