// User size sources: regions (everywhere, a box, a sphere) with target sizes, restricted to
// boundary surfaces or applied in the volume, and metric functions of a shared library the
// user names. The source file fills an array of records hung from the mesh record; the
// appliers intersect each source's metric into the vertex metrics, so a source only refines.
#pragma once

#include <stdint.h>

#include "core/mesh/mesh_record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Metric function of a library source: writes the packed metric at (x, y, z) into met(6). */
typedef void (*funmet)(double x, double y, double z, double* met);
/* The same from the wall distance dist and its gradient grad(3) at the point. */
typedef void (*dstfun)(double x, double y, double z, double* grad, double dist, double* met);

/* Source kinds. */
enum {
  DRAVIK_SRC_EMPTY = 0,
  DRAVIK_SRC_SURFACE = 1,
  DRAVIK_SRC_VOLUME = 2,
  DRAVIK_SRC_LAYER = 3,
  DRAVIK_SRC_LIBRARY = 4,
  DRAVIK_SRC_DISTANCE = 5,
  DRAVIK_SRC_EDGES = -6
};

struct DravikSource {
  int type;   /* DRAVIK_SRC_* */
  int active; /* 1 once a line was parsed into it */
  int bbtyp;  /* 0 everywhere, 1 box, 2 sphere */
  double bb[6]; /* box: xmin xmax ymin ymax zmin zmax; sphere: centre, radius squared */
  int nref;
  int* lref; /* face references (surface sources) or wall references (distance sources) */
  double h[3];
  void* handle; /* library of a library source */
  funmet fun;
  dstfun dfun;
  double* dispw; /* wall distance per background vertex (distance sources) */
  double* grapw; /* its gradient, 3 per background vertex */
  int nebak;
  int* intbk; /* background tetrahedra, borrowed */
  int nedge;  /* edge source: edges (4 ints each, vertices first), sizes, lengths, octree */
  int* inpoed;
  double* blsiz;
  double* hedge;
  double blgra;
  int64_t OctIdx;
};

/* ---- the source file --------------------------------------------------------------------- */

/* Reads the size-source file srcNam into msh->src (msh->nsrc records). A file that cannot be
   opened for reading is reported and ends the run with the file code (14). Null arguments do
   nothing. */
void dravik_readsource(const char* srcNam, DravikMesh* msh);
/* Locates the keywords volume, surface, boundarylayer, boundingbox, h, distfun, library, fun
   in the line buf as whole words (the first word after library, distfun and fun is a name):
   idx[3k] the start of keyword k, idx[3k+1] its argument start, idx[3k+2] its argument end
   (all -1 when absent). Returns the length of the line without its line end. */
int dravik_splitkw(const char* buf, int* idx);
/* The end of the argument of keyword ikey: the nearest later keyword start below siz, else
   siz. */
int dravik_nxtkw(int siz, int nkey, int ikey, const int* idx);
void dravik_parsevolume(const char* buf, DravikSource* src);
void dravik_parsesurface(const char* buf, DravikSource* src);
void dravik_parseboundarylayer(const char* buf, DravikSource* src);
/* Loads the named library (a bare name from the working directory, never through the loader's
   search path) and looks up its functions; a library that cannot be loaded is reported on
   standard error and leaves the record without handle. */
void dravik_parselibrary(const char* buf, DravikSource* src);
/* Reference lists: integers, -b after a standing for a+1..b. */
int dravik_parsenlist(const char* buf, const char* endb);
void dravik_parselist(const char* buf, const char* endb, int mlist, int* nlist, int* list);
/* 6 reals: box (typ 1); 4 reals: sphere (typ 2, radius squared); typ 0 otherwise. */
void dravik_parsebb(const char* buf, const char* endb, int* typ, double* bb);
/* 1 or 3 positive sizes; anything else is reported and leaves h as it was. */
void dravik_parseh(const char* buf, const char* endb, double* h);
void dravik_inisource(DravikSource* src);
/* Releases what the record owns (lists, distance field, edge data and octree); the library
   stays loaded. */
void dravik_freesource(DravikSource* src);

/* The older point sources of "adap.vol": source(9, msource), typsrc 1 sphere, 2 box. */
void readvolsource(const int* msource, int* nsource, int* typsrc, double* source);
/* Intersects every point's metric with the point sources that hold it; a size that is not
   positive ends the run with the file code (14). */
void applysource(const int* ndimn, const int* nnmet, const int* npoin, const double* coord,
                 double* met);

/* ---- applying the sources ---------------------------------------------------------------- */

int dravik_isvolsrc(const DravikSource* src);
int dravik_issurfsrc(const DravikSource* src);
/* The metric of one source at (x, y, z) in met(6): 1, or 0 when it gives none there. iebak is
   the background tetrahedron holding the point (0: none) and bary(4) its barycentrics (read
   only). */
int dravik_src2met(const DravikSource* src, double x, double y, double z, int iebak,
                   const double* bary, double* met);
int dravik_isinbb(double x, double y, double z, int bbtyp, const double* bb);
/* xo = the point of the box bb nearest to x; returns 1. */
int dravik_distbox(const double* x, const double* bb, double* xo);
/* Distance and gradient of a distance source at a point of background tetrahedron iebak with
   barycentrics bary(4) (normalised on a copy); 0 when there is no field there. */
int dravik_itpdist(const DravikSource* src, double* dist, double* nor, int iebak,
                   const double* bary);

void dravik_applymshsrc(int64_t* izor, int* ierro);
void dravik_applysurfsrc(int64_t* izor, int* ierro, int* ncor);
void dravik_srcsrfmet(int64_t* izor, const int* isurf, const double* x, double* met);
void dravik_srcvolmet(int64_t* izor, const double* x, double* met, const int* iebak,
                      const double* bary);
void dravik_updatesource(int64_t* izor, int* npobk, int* nelbk, double* coobk, int* intbk,
                         int* esubk);
/* Sets up the wall distance of one distance source on the background mesh; 1 when it has one. */
int dravik_inidistsource(DravikSource* src, DravikMesh* msh, int npobk, int nelbk,
                         const double* coobk, int* intbk, const int* esubk);
void dravik_newsourcebl2d(int64_t* izor, const int* npoin, const int* nedge, const double* coord,
                          const int* inpoed, const double* dispw);
void dravik_source0(int64_t* izor, int* ierro);
void dravik_source(int64_t* izor, int* ierro);
void dravik_edgsrc(const int* nedge, const int* inpoed, int* ledge);
void dravik_srclinmet(int64_t* izor, const int* ifac, const int* ipoin, const double* x,
                      const double* y, const double* z, double* met);
void dravik_surf_freesurfz(int64_t* izor, int* ierro);

#ifdef __cplusplus
}
#endif
