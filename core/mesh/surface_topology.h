// How the boundary triangles of a mesh meet across their edges, and what each boundary vertex
// is (inside a surface, on a line, a corner) once the triangles and the line edges are known.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Face links of the live boundary triangles (bface(1, t) > 0; 4 ints a row). fsufa(j+1, t)
   describes local edge j (opposite vertex j, running from vertex j+1 to j+2 mod 3): t' > 0
   the one neighbour across it, 0 an open edge, -t' an edge of three or more triangles with t'
   the next triangle of a ring over all of them. lridg receives the nridg open edges and lmedg
   the nmulc edges of three or more triangles, as vertex pairs; both belong to the caller
   (free), null when empty. nelem, intmat, esuel and tmark are not read. A table that cannot be
   had ends the run with code 5. */
void dravik_TopoSurf2(int npoin, int nface, int* bface, int* fsufa, int* nridg, int** lridg,
                      int* nmulc, int** lmedg, int nelem, int* intmat, int* esuel, int* tmark);

/* Sorts the nedge rows (V1, V2) by their first vertex. */
void dravik_qsortedge(int* nedge, int* inpoed);

/* Settles columns 2 to 4 of the boundary rows bconi (6 ints a row; lpoib gives the row of a
   vertex) from the surface references lfasu of the triangles around each vertex, the open and
   non-manifold edges in fsufa and the nbrEdg line edges edg (4 ints a row, ends in columns 1
   and 2). stats = (surface vertices, line vertices, corners). A vertex without a row (lpoib
   outside 1..nboun) is skipped. npoin is not read. */
void setbconi4(int npoin, int nboun, int nface, int nbrEdg, int* lpoib, int* bface, int* fsufa,
               int* lfasu, int* edg, int* bconi, int* stats);

/* Prints the counts of surface, line and corner vertices of the nboun rows of bconi. */
void countbdry(int nboun, int* bconi);

#ifdef __cplusplus
}
#endif
