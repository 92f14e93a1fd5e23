// The Reeb graph of a scalar field on a surface: its text file (vertex count, then a mesh vertex
// and a kind word per graph vertex; arc count, then the two ends of each arc as positions in the
// vertex list) and a mesh file that shows it on the surface. Arguments by address, the length
// of a name passed as a value last; lpoin/rpoin(2, *) hold (mesh vertex, kind code) per graph
// vertex, edge/redge(2, *) the two end positions (1-based) per arc.
#pragma once

/* The graph file the Reeb mode (-reeb) reads, in the working folder. */
#define DRAVIK_REEB_GRAPH_FILE "VeldZMF.reeb.small"

#ifdef __cplusplus
extern "C" {
#endif

/* Reads the graph into lpoin and edge. Kind words "Max", "s", "Min" and "r" give the codes 2,
   1, 0 and -1; any other word leaves the code entry as it was. A file that cannot be opened
   leaves both counts 0 without a message; a vertex count above mpoin too, after a warning; an
   arc count above medge keeps the vertices and no arc. Missing or malformed data (negative
   counts, an arc end outside the vertex list) set both counts to 0 after an error line. */
void read_reebgraph(const char* file, const int* mpoin, int* npoin, const int* medge, int* nedge,
                    int* lpoin, int* edge, int len);

/* The surface (Vertices, Triangles bface(1:3, *) with reference 0) with the graph's vertices as
   Corners and its arcs as Edges (the mesh vertices of both ends, the arc's number). lfasu is
   not read. An arc end outside 1..nrpoi is refused before the file is opened. Returns
   DRAVIK_WRITE_* (core/io/writer_frame.h). */
int zmfwrtmshreeb(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                  const double* coord, const int* bface, const int* lfasu, const int* nrpoi,
                  const int* nredg, const int* rpoin, const int* redge, int len);

#ifdef __cplusplus
}

namespace dravik::detail {

// How a graph file read: whole, or what stopped it being a graph, and where.
struct ReebGraphRead {
  enum Kind {
    kWhole,
    kUnopened,
    kNoVertexCount,
    kBadVertex,    // vertex row `row` of `rows` is no mesh vertex followed by a word
    kUnknownKind,  // vertex row `row` has a word that is no kind (read on, its code untouched)
    kNoArcCount,
    kBadArc,           // arc row `row` of `rows` is no two positions in the vertex list
    kTooManyVertices,  // `rows` vertices, beyond the room
    kTooManyArcs,      // `rows` arcs, beyond the room
  } kind = kWhole;
  int row = 0, rows = 0;
  int line = 0;  // of the file, where the read stopped or the row lies
};

// read_reebgraph on a name of its own length and room, telling how the file read.
ReebGraphRead read_reeb_graph(const char* file, int mpoin, int* npoin, int medge, int* nedge,
                              int* lpoin, int* edge);

}  // namespace dravik::detail
#endif
