// Element adjacency: the elements around every vertex as a compressed list
// (esup2 offsets, esup1 entries), sequential or in independent chunks, and the face
// neighbours of tetrahedra built from it. Every argument by address; npoi1 = npoin + 1.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Leading dimension nnode; vertex entries <= 0 are skipped one by one. */
void fielsup(const int* nnode, const int* nelem, const int* npoin, const int* npoi1,
             const int* mxsto, const int* intmat, int* esup1, int* esup2, int* nesup);
/* First nnode entries of columns of nnod1; every entry must lie in 1..npoin. */
void fielsup1(const int* nnode, const int* nnod1, const int* nelem, const int* npoin,
              const int* npoi1, const int* mesup, const int* intmat, int* esup1, int* esup2,
              int* nesup);
void fiesupb(const int* nnod1, const int* nnode, const int* nelem, const int* npoin,
             const int* npoi1, const int* mxsto, const int* intmat, int* esup1, int* esup2,
             int* nesup);
/* Offsets only, so that a caller can size esup1. */
void fcntsup1(const int* nnode, const int* nnod1, const int* nelem, const int* npoin,
              const int* npoi1, const int* intmat, int* esup2, int* nesup);

/* Chunked builder: estor holds mstor >= npoin integers (one column of counts per chunk). */
void fielsup1p(const int* nnode, const int* nnod1, const int* nelem, const int* npoin,
               const int* npoi1, const int* mstor, const int* mesup, const int* intmat, int* esup1,
               int* esup2, int* estor, int* nesup);
/* Its steps. A chunk c covers elements (f+1)(c-1)+1 .. min(nelem, (f+1)c), f = nelem/kproc. */
void elsuploop1(const int* nnode, const int* nnod1, const int* nelem, const int* npoin,
                const int* npoi1, const int* kproc, const int* intmat, int* esup2, int* estor);
void elsuploop1_p(const int* nnode, const int* nnod1, const int* nele0, const int* nele1,
                  const int* npoin, const int* intmat, const int* npoi1, int* esup2, int* lstor);
void elsuploop2(const int* npoi1, int* esup2);
void elsuploop2_p1(const int* n0, const int* n1, int* esup2, int* total);
void elsuploop2_p2(const int* n0, const int* n1, int* esup2, const int* offset);
void elsuploop3(const int* nnode, const int* nnod1, const int* nelem, const int* npoin,
                const int* kproc, const int* intmat, int* esup1, const int* esup2, int* estor);
void elsuploop3_p(const int* nnode, const int* nnod1, const int* nele0, const int* nele1,
                  const int* npoin, const int* intmat, int* esup1, const int* esup2, int* lstor);

/* Face neighbours of tetrahedra (0 where none); chunk count from mpp_info. */
void fielsuep(const int* nnode, const int* nelem, const int* npoin, const int* npoi1,
              const int* nesup, const int* intmat, const int* esup1, const int* esup2, int* esuel);
void fielsuep_p(const int* nnode, const int* nelem, const int* npoin, const int* npoi1,
                const int* nesup, const int* intmat, const int* esup1, const int* esup2, int* esuel,
                const int* nele0, const int* nele1);

/* Each neighbour of tetrahedron ielem must lie across the shared face; ierro = 1 if not. */
void chkesuen(const int* nnode, const int* nelem, const int* npoin, const int* ielem,
              const int* intmat, const int* esuel, int* ierro, const int* iprin);

#ifdef __cplusplus
}

namespace dravik::detail {
// The sequential builder over the first nnode entries of columns of ld integers (the
// boundary triangles: nnode 3, ld 4). Entries <= 0 are passed over when skip is set;
// any other entry outside 1..npoin ends the run (topology). `full` is the text printed
// before a capacity overflow ends the run. Returns nesup.
int vertex_lists(const char* who, const char* full, int nnode, int ld, int nelem, int npoin,
                 int capacity, const int* intmat, int* esup1, int* esup2, bool skip);
}  // namespace dravik::detail
#endif
