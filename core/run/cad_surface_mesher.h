// Meshing a CAD model without an input mesh: CAD nodes become corners, edges are cut to unit
// length in their curvature metric, every face is meshed on its own (in its parameter plane,
// then mapped to space and adapted on the face) by tasks of a thread pool, and the faces are
// glued into one surface mesh written as OutNam.meshb and OutNam.solb.
#pragma once

#include <stdint.h>

#include "core/cad/cad_hash_table.h"
#include "core/kernel/generation/cad_meshing/edge_discretisation.h"
#include "core/kernel/generation/cad_meshing/face_tessellation.h"
#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A per-edge and per-face sizing record; declared for the mesher, nothing fills it yet. */
typedef struct CadSource_t {
  int type, nseg;
  double h0, h0r, h1, h1r;
  int nlay0, nlay1;
  double hgrad0, hgrad1, hmax;
} CadSource;

/* One CAD face's mesh: tes, created nullified by the driver and filled by the face task, and the
   curved nodes of its triangles (nnodh a triangle; null until the task allocates them). */
typedef struct DravikCadFaceMesh_t {
  DravikMesh* tes;
  int* bfaho;
} DravikCadFaceMesh;

/* What every face task reads, built once by the driver. */
typedef struct gen_cadface_options_t {
  DravikParser* optPar;
  ego context;
  int nnode;
  ego* node;
  int nedge;
  ego* edge;
  int* ledge; /* (0-based body, 1-based index in the body) per edge */
  int nface;
  DravikCadEdgeMesh* edgMsh;
  DravikMesh* bodMsh;
  DravikHashCadTable* hshEdg; /* edge -> (0-based edge, edge type), faces linked */
  DravikHashCadTable* hshNod; /* node -> (0-based body-mesh vertex, 0) */
  int* linBas;                /* per edge, first segment of its line (1-based, 0 none) */
  int* inpoed;                /* line segments, 4 integers each */
  int* refedg;
  int* typedg;
  int nledg;
  double geoTol, geoDev;
  int deg, typ, nnodh;
  double rmax, hmax, hmin;
} Dravik_GenCadFaceOptions;

/* One face's task record. */
typedef struct gen_cadface_mesh_t {
  int isurf; /* reference of its triangles: "SurfId" or the 1-based face index */
  int iface; /* 0-based */
  ego face;
  DravikCadFaceMesh* facMsh;
  Dravik_CadFaceTess facTes;
  int debug;
  int fail; /* 0 meshed, 1 the mesh failed, 2 out of room */
  int skip;
  double uvlim[4];
  int sens;
} Dravik_GenCadFaceMesh;

/* Loads par->CadNam and, unless par->Egads, meshes it into msh and writes the files.
   0 for a null record or when no CAD context opens; 1 after the model was loaded. */
int cad_meshmodel(DravikParser* par, DravikMesh* msh);
void dravik_CadFaceMesh(DravikParser* optPar, ego context, int nnode, ego* node, int nedge,
                        ego* edge, int* ledge, DravikCadEdgeMesh* edgMsh, int nface, ego* face,
                        ego* body, DravikMesh* bodMsh, DravikCadFaceMesh* facMsh);
/* Face tasks ibeg..iend (1-based) of cadFacMsh, in increasing order; ithr is not used. */
void dravik_GenCadFaceMeshThread(int ibeg, int iend, int ithr, Dravik_GenCadFaceOptions* cadFacOpt,
                                 Dravik_GenCadFaceMesh* cadFacMsh);

/* The task of one face. */
int dravik_GenCadFaceMesh(Dravik_GenCadFaceOptions* cadFacOpt, Dravik_GenCadFaceMesh* cadFacMsh);
/* The 0-based positions of the loop edges that count (two nodes, or one node and a positive
   arc length), in valedloop (allocated here, released with free). */
int dravik_getValidEdgesInLoop(int neloop, ego* edloop, int** valedloop);
int cad_getuedge(double* urange, ego edge, int sens, int mtype, DravikCadEdgeMesh* edgMsh,
                 int npoin, double* coord, int* lpoib, double* bconr, int nlinp, int* linep,
                 double* ulin);
int cad_getuvedge(ego edge, ego face, int sense, int nlinp, double* ulin, double* uvlin);
int cad_reorderline(int nlinp, int* linep, double* ulin, double* uvlin, int sens);
int dravik_genSurfMesh(DravikMesh* msh, int* ierro, int* imem);
int dravik_compressMesh(DravikMesh* msh);

/* The (u, v) mesh of a face mapped to space and adapted three times on the face. */
int dravik_swapSurfMesh(Dravik_GenCadFaceOptions* cadFacOpt, Dravik_GenCadFaceMesh* cadFacMsh);
int dravik_correctCADDiff(ego face, double* uv, double* uvlimit, double eps, double nrm_eps,
                          double* eval);
int dravik_adapSurfMesh(DravikParser* optPar, ego face, DravikMesh* msh);

/* How far the (curved) triangles of the face meshes lie from their faces: each sampled on a
   lattice of degree 5 (deg 1), 8 (deg 2) or 10, the polynomial surface through its nodes against
   the face, nodes at the (u, v) of their boundary records. Prints the largest distance and the
   largest distance over the radius of curvature, writes every sample's distance to
   haussdorf.sol, and returns the largest distance (0 without triangles). npoin is only printed. */
double dravik_SurfError(int deg, ego* face, int nface, DravikCadFaceMesh* facMsh, int npoin);
/* One triangle of degree deg: reference nodes GeoTri (3 barycentrics a node), node values
   CrdTri ((u, v, -) a node), nbrPnt reference points crdPnt (2 a point); the distances in
   solTri, their maximum in errTri and its largest product with a principal curvature in
   errRel. */
void dravik_SurfPkTriError(ego face, int deg, double* GeoTri, double* CrdTri, int nbrPnt,
                           double* crdPnt, double* solTri, double* errTri, double* errRel);

/* The record msh of degree deg (2 to 4) written as nam, cut before its first ".mesh", followed
   by ".curved.meshb": its ridge-hash segments, cut at corners, get their deg - 1 nodes each in
   bliho (room for deg - 1 per boundary point), which every triangle along them takes into its
   row of bfaho ((deg+1)(deg+2)/2 - 3 a triangle, the other slots already set). 1 once written;
   0 when the nodes do not fit the record or the file cannot be written. */
int dravik_meshtoho(int deg, DravikMesh* msh, int* bfaho, int* bliho, const char* nam);
/* The lines of msh remeshed to the isotropic size met(i) asked at each vertex (the diagonal of
   its metric, which it becomes), through a background copy of msh. 1; 0 for a null argument. */
int dravik_adapEdgeMesh(DravikMesh* msh, double* met);
/* Open ends of the discrete lines of fac->tes closed where a vertex was duplicated: a loop whose
   last vertex n repeats vertex 1 has (n-1, n) replaced by (1, n-1); a segment open at one end is
   joined to its neighbour in the list. Returns 0. */
int dravik_closeTes(DravikCadFaceMesh* fac);
/* uv replaced by the parameters of the point of face nearest xyz, searched from uv (globally
   when that search does not settle); the CAD status. ipoin, edge and u have no effect. */
int dravik_checkuuvxyz(int ipoin, ego edge, double u, ego face, double* uv, double* xyz);

#ifdef __cplusplus
}

#include <array>
#include <vector>

namespace dravik::detail {

// The escapes that colour the failures of the CAD log, on a terminal only: a log written to a
// file or a pipe holds none.
const char* cad_log_red();
const char* cad_log_plain();

// The tolerance face f is sized by its curvature within: the run's, unless -geoapp-surf-ids
// names faces and not this one (1, the angle of o alone).
double cad_face_tolerance(const Dravik_GenCadFaceOptions& o, const Dravik_GenCadFaceMesh& f);

// A run with a CAD model and no input mesh: the model meshed and written, then the normal end
// (code 3); code 14 when no CAD context opens.
[[noreturn]] void run_cad_meshing(DravikParser& par, DravikMesh& msh);

// A face mesh in the (u, v) plane of face mapped to space: each vertex to the face's point, its
// (u, v) and unit normal (du x dv, repaired where it vanishes) into its real boundary record.
// Normals even the repair cannot make stay raw; the first four are named, more than five
// counted. Vertices before `first`, and after `last` when it is given, are left as they are.
void map_face_to_space(ego face, double* uvlim, DravikMesh& tes, int first = 1, int last = 0);

// The sides (vertex pairs, the smaller first, sorted) that one triangle alone has among the
// triangles of the ranges [first, last) of tri: where the faces of one solid, meshed, stay open.
std::vector<std::array<int, 2>> sides_of_one_triangle(
    const kro_int4* tri, const std::vector<std::array<int, 2>>& ranges);

}  // namespace dravik::detail
#endif
