// The point filter of the passes that create points: an octree over point numbers of a
// caller's coordinate array, in the layout of the kernel point octree
// (core/kernel/services/search/point_octree.h), over any box. Stored points are read again from coord
// (three components, leading dimension ndimn), so their coordinates must not change while
// they are stored. Every argument by address; ierro 0 on success. The routines keep no state:
// different filters may be used on different threads at once.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* One empty root whose box is bb (xmin, xmax, ymin, ymax, zmin, zmax); nocta = 1. */
void emptypoifilter(const int* ndimn, const int* npoci, const int* npocr, const int* mocta,
                    int* nocta, int* locta, double* rocta, const double* bb, int* ierro);

/* A root over the exact bounding box of points 1..npoin holding all of them; stops at the
   first failed insertion (ierro = 1), the points before it stored. */
void inipoifilter(const int* ndimn, const int* npoci, const int* npocr, const int* mocta,
                  int* nocta, int* locta, double* rocta, const int* npoin, const double* coord,
                  int* ierro);
/* The same over the box of all npoin points, storing only those with lpoib(ip) != 0. */
void inipoifilterbb(const int* ndimn, const int* npoci, const int* npocr, const int* mocta,
                    int* nocta, int* locta, double* rocta, const int* npoin, const double* coord,
                    const int* lpoib, int* ierro);

/* Stores point ipoin, splitting full leaves. ierro = 1, the point not stored, when the leaf
   capacity npoci - 3 exceeds 101, when fewer than eight octants are left, or when the points
   of a full leaf coincide so that no split can part them. */
void inspoifilter(const int* ndimn, const int* npoci, const int* npocr, const int* mocta,
                  int* nocta, const int* npoin, const int* ipoin, const double* coord, int* locta,
                  double* rocta, int* ierro);
/* inspoifilter that also returns the depth of the leaf reached (the root is 0). */
void inspoifilterlev(const int* ndimn, const int* npoci, const int* npocr, const int* mocta,
                     int* nocta, const int* npoin, const int* ipoin, const double* coord,
                     int* locta, double* rocta, int* level, int* ierro);

/* The leaf that holds position coopo. */
int ioctapoi(const int* npoci, const int* npocr, const int* nocta, const double* coopo,
             const int* locta, const double* rocta);

/* lclop(1:nclop): the points of the leaves whose boxes meet [vmins, vmaxs], whole leaves,
   breadth first. ierro = 1 when a work list (nclop = 0) or lclop ran out; messages when
   iprin = 1. */
void filcloser0(const int* ndimn, const int* npoci, const int* npocr, const int* mclop, int* nclop,
                const int* nocta, int* lclop, const int* locta, const double* rocta,
                const double* vmins, const double* vmaxs, int* ierro, const int* iprin);

/* Drops the stored points that no live element uses (nrem of them); mark advances by one. */
void cmppoifilter(const int* nnode, const int* npoci, const int* nocta, const int* npoin,
                  const int* nelem, int* locta, int* mark, int* pmark, const int* intmat,
                  int* nrem);
/* Drops the new points npoi0+1..npoin whose base is not positive (nrem); mark advances. */
void cmppoifilterbase(const int* nnode, const int* ndimn, const int* npoci, const int* npocr,
                      const int* nocta, const int* npoi0, const int* npoin, const int* nelem,
                      int* locta, const double* rocta, const double* coord, const int* base,
                      int* mark, int* pmark, const int* intmat, int* nrem);
/* Stored points above npoi0 become lpoin(ip). */
void setnewpoiidfilter(const int* npoci, const int* nocta, const int* npoi0, const int* npoin,
                       int* locta, const int* lpoin);
/* Removes every occurrence of ipoin from the leaf at coopo; ierro = 1 (not preset) when it is
   not there. */
void rempoifilter(const int* nnode, const int* npoci, const int* npocr, const int* nocta,
                  const int* npoin, int* locta, const double* rocta, const int* ipoin,
                  const double* coopo, int* ierro);
/* Keeps only boundary points of kind corner or line (bconi(4, .) <= 1); nrem the others. */
void remsrfpoifilter(const int* nnode, const int* nconi, const int* npoci, const int* nocta,
                     const int* npoin, const int* nboun, const int* lpoib, const int* bconi,
                     int* locta, int* nrem);

/* Queries of the stored points near a position, in Euclidean distance. */

/* ikeep = -ip for the first point ip of coopo's leaf within squared distance 1e-30, else 1. */
void keeppointgeo(const int* ndimn, const int* npoci, const int* npocr, const int* mocta,
                  const int* nocta, const int* npoin, const double* coord, const double* coopo,
                  const int* locta, const double* rocta, int* ikeep, int* ierro);

/* iclos: the point of coopo's leaf nearest to it (the first stored of equals), 0 for an empty
   leaf; dmin its squared distance, 1e30 when there is none. Other leaves are not searched. */
void keepcloser(const int* ndimn, const int* npoci, const int* npocr, const int* mocta,
                const int* nocta, const int* npoin, const double* coord, const double* coopo,
                const int* locta, const double* rocta, int* iclos, double* dmin, int* ierro);

/* ikeep = 0 when a point of copoi's leaf lies within squared distance 1e-6, else 1. */
void keeppointcad(const int* ndimn, const int* npoci, const int* npocr, const int* mocta,
                  const int* nocta, const int* npoin, const double* coord, const double* uvcad,
                  const double* copoi, const int* locta, const double* rocta, int* ikeep,
                  int* ierro);

/* ielem: the live base element of a stored point near coopo (own leaf, then six growing
   boxes); 0 and ierro = 1 when none. */
void findbaseoct(const int* ndimn, const int* nnode, const int* npoci, const int* npocr,
                 const int* nocta, const int* npoin, const int* nelem, const double* coord,
                 const int* base, const int* intmat, const double* coopo, int* ielem,
                 const int* locta, const double* rocta, int* ierro);
/* The first live base element over the leaves meeting [vmins, vmaxs]; ierro = 1 when none. */
void findbaseoctcloser(const int* ndimn, const int* nnode, const int* npoci, const int* npocr,
                       const int* nocta, const int* npoin, const int* nelem, const double* coord,
                       const int* base, const int* intmat, const double* coopo, int* ielem,
                       const int* locta, const double* rocta, const double* vmins,
                       const double* vmaxs, int* nclop, int* ierro);

/* uvpoi: the CAD parameters uvcad(2, .) of the stored point nearest to copoi (own leaf, then
   five growing boxes; the last of equals); ierro = 1, uvpoi unchanged, when none. */
void uvguess(const int* ndimn, const int* npoci, const int* npocr, const int* mocta,
             const int* nocta, const int* npoin, const double* coord, const double* uvcad,
             const double* copoi, double* uvpoi, const int* locta, const double* rocta, int* ierro);
/* The same over the leaves meeting [vmins, vmaxs]; ikeep is set to 0. */
void uvguesscloser(const int* ndimn, const int* npoci, const int* npocr, const int* npoin,
                   const int* nocta, const double* coord, const double* uvcad, const int* locta,
                   const double* rocta, const double* copoi, double* uvpoi, const double* vmins,
                   const double* vmaxs, int* nclop, int* ikeep, int* ierro);

#ifdef __cplusplus
}
#endif
