// The background mesh of a run: the frozen input boundary (or the "-back" surface) with its
// ridge lines, corners, normals, metric and surrogate-geometry tables, against which the
// working mesh is reprojected while it is rebuilt; and the background-volume fields of the
// mesh record, a copy of the input volume in which the kernel locates volume points.
//
// Arrays are 1-based in the kernel's manner, rows contiguous (row i of a k-column array holds
// entries k(i-1)+1 .. ki). The record owns every array; each comes from malloc and goes back
// with free.
#pragma once

#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Dravik_BackMesh {
  int ndimn;          /* 3 */
  int nnode;          /* 4 */
  int nnmet;          /* 6 */
  int nconi;          /* 6 */
  int nconr;          /* 5 */
  int npoib;          /* points: read ones, then the surrogate's control points */
  int nboub;          /* boundary-vertex rows */
  int nfacb;          /* triangles */
  int nnodh;          /* nodes per row of bhacb: 7 */
  int nnoeh;          /* nodes per row of inpohb: 2 */
  kro_double3* coorb; /* capacity mpoib */
  kro_int4* bfacb;    /* three points and the reference */
  kro_int4* fsufb;    /* neighbour across edges 1..3; negative cycles at edges of 3 or more */
  int* lfasb;         /* reference */
  int* lfdob;         /* sub-domain of each triangle */
  int* lpobb;         /* boundary-vertex row of each point, 0 when none; capacity mpoib */
  kro_int6* bboni;    /* point, two surface references, kind, owner reference, line edges */
  kro_double5* bbonr; /* columns 3..5: unit normal */
  int* lpnew;         /* read number -> stored number */
  kro_double6* met;   /* metric of every point; capacity mpoib */
  kro_double3* rface; /* unit normal of each triangle */
  int nsurf;          /* largest face reference */
  int mcomp;          /* capacity of ccomp: 100000 */
  int ncomp;
  kro_int2* ccomp;  /* sub-domain components */
  int* base;        /* a triangle holding the point; capacity mpoib */
  int mark;         /* running stamp of fmark, pmark, emark */
  int* fmark;       /* per triangle */
  int* pmark;       /* per point; capacity mpoib */
  int* emark;       /* per line edge */
  int nedgb;        /* line edges */
  kro_int4* inpoeb; /* end points, then the neighbouring line edge beyond end 1 and end 2 */
  int* ledgb;       /* line reference */
  int np2ed;        /* 2 nedgb */
  int* lp2ed;       /* the line edges of each point, point after point */
  int* hp2ed;       /* start of each point's list in lp2ed */
  int nhshe;        /* heads of the line-edge hash */
  int nhshl;        /* link cells of the line-edge hash */
  int* hshed;
  kro_int2* hshln;
  kro_int2* inpohb; /* surrogate nodes of each line edge, nedgb + 1 rows */
  int* bhacb;       /* surrogate nodes of each triangle, 7 a row, nfacb + 1 rows */
} DravikBackMesh;

/* An empty record with its component table (ccomp, 100000 pairs); null does nothing. A failed
   allocation ends the run with code 5. */
void dravik_IniBackMsh(DravikBackMesh* bak);
/* Releases every array and nulls it; counts are kept. Null does nothing; safe twice. */
void dravik_FreeBackMsh(DravikBackMesh* bak);

/* Sets the background-volume fields of msh: aliases of the arrays of the mesh record bak when
   it is given (freebk 0), else owned arrays sized for msh's counts, with lpobk = lpoin
   (freebk 1; arrays owned before are released first). Returns 0 for a null msh or par, 1
   otherwise; a missing array ends the run with code 5. */
int dravik_iniBakVol(DravikParser* par, DravikMesh* msh, DravikMesh* bak);
/* Fills the background volume from msh itself through kr_inibak and returns its ierro; a
   second mesh (bak not null) ends the run with code 15. */
int dravik_setBakVol(DravikParser* par, DravikMesh* msh, DravikMesh* bak);
/* Closes the CAD context of the record when it is open, and clears it. */
void dravik_FreeCad(DravikMesh* msh);

#ifdef __cplusplus
}
#endif
