// The mesh record: the one structure that holds a mesh on the driver side and is handed to
// the numeric kernel. Its first member holds its own address; the kernel receives that member
// by reference as its 8-byte handle `izor` and passes it back on every call into the driver
// side, so a record is never moved or copied once the kernel has seen it.
//
// Every owned array comes from malloc/calloc (it is released with free). Counts never exceed
// capacities; arrays of a row type (kro_int4, kro_double3, ...) hold one contiguous block of rows.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Rows of 2 to 8 integers and of 3 to 7 reals. */
typedef int kro_int2[2];
typedef int kro_int3[3];
typedef int kro_int4[4];
typedef int kro_int5[5];
typedef int kro_int6[6];
typedef int kro_int8[8];
typedef double kro_double3[3];
typedef double kro_double5[5];
typedef double kro_double6[6];
typedef double kro_double7[7];

typedef int64_t kro_lint; /* a kernel handle: the address of a record */

/* Tables hung from the record; each is declared with the code that builds it. */
typedef struct DravikHash3Table DravikHash3Table;     /* core/mesh/hash_ridges.h */
typedef struct DravikNormal2Face DravikNormal2Face;   /* core/mesh/normal_faces.h */
typedef struct UtiHybridHashTable UtiHybridHashTable; /* utils/tuple_hash.h */

/* One user sizing source; its layout belongs to the sizing-source code. */
typedef struct DravikSource DravikSource;

/* Opaque object handle of the CAD library (context, model, face, edge). */
typedef struct egObject* kro_ego;

typedef struct Dravik_Mesh {
  /* Handle, fixed widths, capacities and counts. */
  kro_lint imsh; /* address of this record: the kernel handle izor */
  int iodim;
  int mpoin, mboun, mface, melem, medge;
  int mesup, mfsup;
  int ndimn, nnode, nnmet, nconi, nconr;
  int mdomn, ndomn;
  int nsurf, nline;
  int npoin, nboun, nface, nelem;
  int nnodh, nnoeh;

  /* Kernel mesh arrays. */
  kro_double3* coord;
  int* base;
  kro_int4* bface;
  kro_int4* fsufa;
  int* lfasu;
  kro_double3* rface;
  int* lpoib;
  kro_int6* bconi;
  kro_double5* bconr;
  kro_int4* intmat;
  kro_int4* esuel;
  int* colpoi;
  int* coltet;
  int* bliho;
  int* bfaho;
  int* lenew;
  int* leold;

  /* Hybrid elements. */
  int mequa, metet, mepyr, mepri, mehex;
  int nequa, netet, nepyr, nepri, nehex;
  kro_int4* quael;
  int* lqasu;
  kro_int5* tetel;
  kro_int5* pyrel;
  kro_int6* priel;
  kro_int8* hexel;
  int* colqua;
  int* colpri;
  int* colpyr;
  int* colhex;

  /* Renumbering map and stamps. */
  int* lpoin;
  int mark;
  int* fmark;
  int* tmark;
  int* pmark;
  int* emark;

  /* Boundary-layer tables. */
  kro_int4* bsurf;
  kro_int4* bline;
  int* lsur2;
  int* blref;
  int* fxsurf;

  /* Connected components. */
  int mcomp, ncomp;
  kro_int2* ccomp;

  /* Periodic conditions. */
  int npsfi, npsfr, npsrf;
  kro_int3* psrfi;
  kro_double6* psrfr;
  int nplin;
  kro_int3* plini;
  kro_double6* plinr;
  int* lfaps;

  /* Adapted (1) or frozen (0) surfaces, lines and domains. */
  int* tagsrf;
  int* taglin;
  int* tagvol;

  /* Per-field settings and solutions. */
  int nuref;
  int* luref;
  double* ruref;
  double* reref;
  double* rcref;
  int* doref;
  double* hmaxref;
  double* hminref;
  double* rmaxref;
  double* lpref;
  int nhrbx;
  kro_int3* lhrbx;
  kro_double7* chrbx;
  int ntype, neqns, netot, nttur;
  double* unkno;
  double* untur;
  double* field;

  /* Background mesh; the arrays from coobk to dirbk are owned only when freebk is 1. */
  int freebk;
  int npobk, nbobk, nelbk, nfabk;
  int marbk;
  int* gerbk; /* always owned */
  kro_double3* coobk;
  int* lpobk;
  kro_double3* rfabk;
  kro_double6* metbk;
  kro_int4* intbk;
  kro_int4* esubk;
  kro_int4* bfabk;
  kro_int4* fsubk;
  int* lfabk;
  int* tmrbk;
  int* fmrbk;
  int* lpbbk;
  kro_int6* bcibk;
  kro_double5* bcrbk;
  kro_double6* dirbk;

  /* Metrics and vertex fields. */
  double* dispw;
  kro_double3* gradf;
  kro_double6* usrmet1;
  kro_double6* usrmet2;
  kro_double6* usrmet3;

  /* Adjacency lists and per-entity work arrays. */
  int* fsup1;
  int* esup1;
  int* esup2;
  double* velem;
  double* vele1;
  double* helem;
  double* aface;
  double* qface;
  kro_int2* inpoed;
  int* ledge;
  int* ledg1;
  int* ledg2;
  int* ledg3;
  double* vedge;
  double* vedg1;
  double* vpoin;
  double* vpoi1;

  /* Hybrid interface. */
  int npohy, nfahy, refhy, nfaor;
  kro_double3* coohy;
  int* colhy;
  int* lpohy;
  kro_int4* bfahy;

  /* Hash tables and reference maps. */
  DravikHash3Table* hshefr;
  DravikNormal2Face* hshNrm2Fac;
  UtiHybridHashTable* HshRef;
  kro_int2* MapRefDom;
  kro_int2* MapRefSrf;
  kro_int2* MapRefLin;

  /* Kernel option block (1-based slots as the kernel counts them). */
  int nopt;
  int* iopt;
  double* dopt;

  /* Sizing sources. */
  int nsrc;
  DravikSource* src;

  /* CAD handles. */
  int ncadsrf, ncadedg;
  kro_ego cadcnt;
  kro_ego cadmod;
  kro_ego* cadsrf;
  int* cadori;
  kro_ego* cadedg;
  kro_int3* infedg;
  int* othedg;
  int cadnbytes;
  char* cadstream;
} DravikMesh;

/* Puts a record into the empty state (frees nothing; null is ignored). */
void dravik_NullifyMesh(DravikMesh* msh);
/* Releases everything the record owns and nulls each released pointer; counts and capacities
   keep their values. Safe to call twice; null is ignored. */
void dravik_FreeMesh(DravikMesh* msh);
#ifdef __cplusplus
}

// The library's own C routines, left out of the installed header.
extern "C" {
// Debugging aid: the first three integers of the first n rows.
void dravik_prtTri(int n, kro_int4* bface);
// The record whose handle izor is (the address of its imsh); null for a null handle or a record
// whose imsh is 0.
DravikMesh* dravik_zor2Mesh(kro_lint* izor);
}

// The engine's own short names of the two handle types.
using lint = kro_lint;
using ego = kro_ego;

namespace dravik::detail {

// Release of the members whose types belong to other subsystems (sizing sources, CAD link).
// The code that fills those members defines the matching routine in the same source file as
// the routine that fills them, so it is linked in whenever such a member can be non-null;
// dravik_FreeMesh calls each one that is present. Each releases what it owns and nulls the
// members it released (nsrc is left as it is).
__attribute__((weak)) void release_mesh_sources(DravikMesh* msh);
__attribute__((weak)) void release_mesh_cad(DravikMesh* msh);

}  // namespace dravik::detail
#endif
