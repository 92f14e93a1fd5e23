// The kernel's questions about single CAD edges and faces of the model of a mesh record: a
// point, a tangent, a normal, the (u, v) of an edge point on a face, the parameters of an
// edge's ends. Kernel convention: the handle izor first, every argument by address, ierro last
// (0 success). A missing record, a missing handle array or a number outside 1..count gives
// ierro 1 with the outputs untouched. No state is kept: safe from many threads on one model.
#pragma once

#include <stdint.h>

#include "core/mesh/mesh_record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Unit tangent tgt(3) of edge iedg at parameter u; (1, 0, 0) where the derivative vanishes
   (length <= 1e-10). ierro 1 when the evaluation fails. */
void cad_getedgetangent(int64_t* izor, const int* iedg, const double* u, double* tgt, int* ierro);
/* Normal nor(3) of face ifac at u(2) = (u, v): du/|du| x dv/|dv|, with a substitute for a
   vanishing dv; (0, 0, 1) when du vanishes. Neither normalised again nor oriented by the
   face's sense. ierro 1 when the evaluation fails. */
void cad_getfacenormal(int64_t* izor, const int* ifac, const double* u, double* nor, int* ierro);
/* (u, v) on face ifac of the point at parameter u of edge iedg; sense 0, or +1/-1 for the two
   sides of a seam. ierro 1 when the query fails. */
void cad_uvedge(int64_t* izor, const int* iedg, const int* ifac, const int* sense, const double* u,
                double* uv, int* ierro);
/* Curve parameters uA, uB of the ends of edge iedg assigned to the points A, B (uorder(2) the
   order wanted for a two-node edge). ierro 1 when the edge cannot be read or is degenerate. */
void cad_uendpoints(int64_t* izor, const int* iedg, const double* A, double* uA, const double* B,
                    double* uB, const double* uorder, int* ierro);
/* Point A(3) of edge iedg at u, of face ifac at u(2). ierro 1, A untouched, when the evaluation
   fails. */
void kr_getxyzfromcadu(int64_t* izor, const int* iedg, double* A, const double* u, int* ierro);
void kr_getxyzfromcaduv(int64_t* izor, const int* ifac, double* A, const double* u, int* ierro);

/* Type, node count, range u(2), nodes (up to 10) and their coordinates xyz(3, 10) of an edge.
   0, or the CAD status after its line when the edge or a node cannot be read. */
int cad_getedgenodes(ego edge, int* mtype, int* nnode, double* u, ego* nodes, double* xyz);
/* Assigns the ends of range urange(2) to A and B: a two-node edge by uorder, a closed edge by
   the nearest end points. 1, or 0 (with its error line, uA and uB untouched) for another type. */
int cad_getuendnodes(const double* urange, ego edge, int mtype, const double* A, double* uA,
                     const double* B, double* uB, const double* uorder);

#ifdef __cplusplus
}
#endif
