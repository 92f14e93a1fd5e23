/* ocrel: an octree over a caller's vertices, edges and triangles, answering box queries and
 * nearest-item queries, with the geometric predicates it is built on.
 *
 * The caller's arrays are read in place (address of the first and second item give base and
 * stride; vertices are three doubles, edges two and triangles three 1-based int vertex numbers)
 * and must stay unchanged while the octree lives; nothing here writes to them. An octree is
 * held through a 64-bit handle (0 = none). Queries on one octree come from one thread at a
 * time; distinct octrees may be built and queried on distinct threads.
 *
 * Item kinds: 0 vertices, 1 edges, 2 triangles.
 */
#ifndef OCREL_OCREL_H
#define OCREL_OCREL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A vertex: item number (1-based) and coordinates. */
typedef struct {
  int idx;
  double crd[3];
} VerSct;

/* A segment from ver[0] to ver[1]: unit tangent (the raw difference when the length is 0). */
typedef struct {
  VerSct *ver[2];
  double tng[3], siz;
  int idx;
} EdgSct;

/* A triangle: edge 0 runs from vertex 1 to 2, edge 1 from 2 to 0, edge 2 from 0 to 1; the
 * normal is (P2-P0)x(P1-P0), normalised unless tiny; ani is the aspect value; the first ntes
 * test points count as part of the triangle. */
typedef struct {
  EdgSct edg[3];
  VerSct *ver[3];
  double nrm[3];
  int idx;
  unsigned char ani, ntes;
  VerSct tes[64];
} TriSct;

/* A box face: four corners, its sides ver[i] -> ver[(i+1)%4], unit normal into the box. */
typedef struct {
  VerSct *ver[4];
  EdgSct edg[4];
  TriSct tri[2];
  double nrm[3];
  int idx;
} QadSct;

/* Element records; no predicate reads them. */
typedef struct {
  VerSct *ver[4];
  EdgSct edg[6];
  TriSct tri[4];
  int idx;
} TetSct;

typedef struct {
  VerSct *ver[5];
  EdgSct edg[8];
  TriSct tri[5][2];
  int idx;
} PyrSct;

typedef struct {
  VerSct *ver[6];
  EdgSct edg[9];
  TriSct tri[5][2];
  int idx;
} PriSct;

/* An axis-aligned box: corner 3 is the minimum and corner 5 the maximum; edges 0-3 run along
 * +x, 4-7 along +y, 8-11 along +z; faces 0-5 lie at x0, x1, y0, y1, z0, z1. */
typedef struct {
  VerSct *ver[8];
  EdgSct edg[12];
  QadSct qad[6];
  int idx;
} HexSct;

/* The item source of an octree (opaque). */
typedef struct MshSct MshSct;

/* Statistics of the predicates, read by nobody: [0] TriIntHex calls, [1] its rejections by
 * extents, [2] acceptances by a vertex in the box, [3] rejections by the plane, [4] acceptances
 * by a box edge, [5] acceptances by a triangle edge, [6] EdgIntQad calls, [7] box edges tested,
 * [8] acceptances by a test point, [9] unused. Updates from several threads add up exactly. */
extern int CptRej[10];

/* Projections and distances to planes. */
void PrjVerLin(const double VerCrd[3], const double LinCrd[3], const double LinTng[3],
               double ImgCrd[3]);
/* Returns d = (PlaCrd - VerCrd).PlaNrm; the image is VerCrd + d PlaNrm. */
double PrjVerPla(const double VerCrd[3], const double PlaCrd[3], const double PlaNrm[3],
                 double ImgCrd[3]);
/* (VerCrd - PlaCrd).PlaNrm */
double DisVerPla(const double VerCrd[3], const double PlaCrd[3], const double PlaNrm[3]);

/* Closed-box containment, no tolerance. */
int VerInsOct(const double VerCrd[3], const double MinCrd[3], const double MaxCrd[3]);
int VerInsHex(const VerSct *ver, const HexSct *hex);

void SetEdgTng(EdgSct *edg);
void SetTriNrm(TriSct *tri);
double GetTriSrf(const TriSct *tri);

/* Predicates with the absolute tolerance eps; 1 when they hold. */
int BoxIntBox(const double QryMin[3], const double QryMax[3], const double OctMin[3],
              const double OctMax[3], double eps);
int VerInsEdg(const EdgSct *edg, const VerSct *ver, double eps);
int VerInsTri(const TriSct *tri, const VerSct *ver, double eps);
int EdgIntEdg(const EdgSct *edg1, const EdgSct *edg2, VerSct *IntVer, double eps);
int EdgIntQad(const HexSct *hex, int QadIdx, const EdgSct *edg, VerSct *IntVer, double eps);
int EdgIntHex(const EdgSct *edg, const HexSct *hex, double eps);
int EdgIntTri(const TriSct *tri, const EdgSct *edg, VerSct *IntVer, double eps);
int TriIntHex(const TriSct *tri, const HexSct *hex, double eps);

/* Squared distances. */
double DisVerOct(const double VerCrd[3], const double MinCrd[3], const double MaxCrd[3]);
double DisVerEdg(const double VerCrd[3], const EdgSct *edg);
double DisVerTri(const MshSct *msh, const double VerCrd[3], int TriIdx);

/* Builds an octree; the arguments of quadrilaterals and volume elements are ignored. Returns
 * 0 when the input cannot make one: no vertex, a null address, a negative count, a vertex
 * number out of 1..NmbVer or a coordinate that is not finite. A failed allocation ends the run
 * with the memory exit (code 5) after releasing what was taken. */
int64_t QtlNewOctree(int NmbVer, const double *PtrCrd1, const double *PtrCrd2, int NmbEdg,
                     const int *PtrEdg1, const int *PtrEdg2, int NmbTri, const int *PtrTri1,
                     const int *PtrTri2, int NmbQad, const int *PtrQad1, const int *PtrQad2,
                     int NmbTet, const int *PtrTet1, const int *PtrTet2, int NmbPyr,
                     const int *PtrPyr1, const int *PtrPyr2, int NmbPri, const int *PtrPri1,
                     const int *PtrPri2, int NmbHex, const int *PtrHex1, const int *PtrHex2);

/* Items of kind typ linked in the leaves that meet [MinCrd, MaxCrd], each once, at most
 * MaxItm of them, written to ItmTab; returns their number. */
int QtlGetBoundingBox(int64_t OctIdx, int typ, int MaxItm, int *ItmTab, const double MinCrd[3],
                      const double MaxCrd[3]);

/* The item of kind typ nearest to VerCrd, 0 when none lies within MaxDis (MaxDis <= 0: no
 * limit); MinDis receives its distance. */
int QtlGetNearest(int64_t OctIdx, int typ, const double VerCrd[3], double *MinDis, double MaxDis);

/* Writes to MinCrd the point of item MinItm of kind typ nearest to VerCrd; returns 3 inside a
 * triangle, 2 inside an edge, 1 at a vertex, 0 for another kind or an item out of range. */
int QtlProjectVertex(int64_t OctIdx, const double VerCrd[3], int typ, int MinItm, double MinCrd[3]);

/* Releases the octree; returns the bytes it had allocated (handle 0: 0). */
int QtlFreeOctree(int64_t OctIdx);

/* The same with every argument by address. */
int64_t qtlnewoctreef77(const int *NmbVer, const double *PtrCrd1, const double *PtrCrd2,
                        const int *NmbEdg, const int *PtrEdg1, const int *PtrEdg2,
                        const int *NmbTri, const int *PtrTri1, const int *PtrTri2,
                        const int *NmbQad, const int *PtrQad1, const int *PtrQad2,
                        const int *NmbTet, const int *PtrTet1, const int *PtrTet2,
                        const int *NmbPyr, const int *PtrPyr1, const int *PtrPyr2,
                        const int *NmbPri, const int *PtrPri1, const int *PtrPri2,
                        const int *NmbHex, const int *PtrHex1, const int *PtrHex2);
int qtlfreeoctreef77(const int64_t *OctIdx);
int qtlgetboundingboxf77(const int64_t *OctIdx, const int *typ, const int *MaxItm, int *ItmTab,
                         const double *MinCrd, const double *MaxCrd);
int qtlgetnearestf77(const int64_t *OctIdx, const int *typ, const double *VerCrd, double *MinDis,
                     const double *MaxDis);

#ifdef __cplusplus
}
#endif

#endif
