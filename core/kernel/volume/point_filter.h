// The point filter of the passes that create points: an octree over point numbers of a
// caller's coordinate array, in the layout of the kernel point octree
// (core/kernel/search/point_octree.h), over any box. Stored points are read again from coord
// (three components, leading dimension ndimn), so their coordinates must not change while
// they are stored. Every argument by address; ierro 0 on success.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* One empty root whose box is bb (xmin, xmax, ymin, ymax, zmin, zmax); nocta = 1. */
void emptypoifilter(const int* ndimn, const int* npoci, const int* npocr, const int* mocta,
                    int* nocta, int* locta, double* rocta, const double* bb, int* ierro);

/* Stores point ipoin, splitting full leaves. ierro = 1, the point not stored, when the leaf
   capacity npoci - 3 exceeds 101, when fewer than eight octants are left, or when the points
   of a full leaf coincide so that no split can part them. */
void inspoifilter(const int* ndimn, const int* npoci, const int* npocr, const int* mocta,
                  int* nocta, const int* npoin, const int* ipoin, const double* coord, int* locta,
                  double* rocta, int* ierro);

/* The leaf that holds position coopo. */
int ioctapoi(const int* npoci, const int* npocr, const int* nocta, const double* coopo,
             const int* locta, const double* rocta);

/* ikeep = -ip for the first point ip of coopo's leaf within squared distance 1e-30, else 1. */
void keeppointgeo(const int* ndimn, const int* npoci, const int* npocr, const int* mocta,
                  const int* nocta, const int* npoin, const double* coord, const double* coopo,
                  const int* locta, const double* rocta, int* ikeep, int* ierro);

/* iclos: the point of coopo's leaf nearest to it (the first stored of equals), 0 for an empty
   leaf; dmin its squared distance, 1e30 when there is none. Other leaves are not searched. */
void keepcloser(const int* ndimn, const int* npoci, const int* npocr, const int* mocta,
                const int* nocta, const int* npoin, const double* coord, const double* coopo,
                const int* locta, const double* rocta, int* iclos, double* dmin, int* ierro);

#ifdef __cplusplus
}
#endif
