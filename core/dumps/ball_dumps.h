// Diagnostic dumps of the local state a kernel operator works on: the ball or cavity of
// tetrahedra around a vertex, a patch of boundary triangles, a pair of segments or a segment and
// a face being intersected. Their callers choose the names and write them only when a
// diagnostic level asks. Kernel-callable: arguments by address, the name's length by value
// last; the name is used as it arrives. Every file is of dimension 3 whatever ndimn says, its
// version chosen by size. Extra points follow the mpoin mesh vertices (the first is vertex
// mpoin + 1), all vertices with reference 0 unless said. "Listed" rows are those of the entity
// numbers list(1:nlist), "abs" their vertex numbers without the kernel's sign marks. Each returns
// DRAVIK_WRITE_OK, or DRAVIK_WRITE_NOT_CREATED / DRAVIK_WRITE_FAILED (core/io/writer_frame.h)
// after its error line.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Listed triangles of bface with lfasu; Edges, only when there are any: the sides (s2 s3),
   (s1 s3), (s1 s2) of each listed triangle whose two ends are boundary vertices of kind <= 1,
   with the line reference bconi(5, .) of the second end. */
int zmfwrtmshballfr(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                    const double* coord, const int* bface, const int* lfasu, const int* bconi,
                    const int* lpoib, const int* nlist, const int* list, int len);
/* Listed triangles of bface with lfasu (ipoi1, npoi1 not read). */
int zmfwrtmshballfrbl(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                      const double* coord, const int* bface, const int* lfasu, const int* nlist,
                      const int* list, const int* ipoi1, const int* npoi1, int len);
int zmfwrtmshlfa(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                 const double* coord, const int* bface, const int* lfasu, const int* nlist,
                 const int* list, int len);
/* All triangles with lfasu; the edge (ip1, ip2); ip1 as corner. */
int zmfwrtmshdbgoct(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                    const double* coord, const int* bface, const int* lfasu, const int* ip1,
                    const int* ip2, int len);
/* The 8 corners of the box vmin..vmax after the mesh vertices, the listed triangles, the 12
   box edges (reference 1). */
int zmfwrtmshlfabox(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                    const double* coord, const int* bface, const int* lfasu, const int* nlist,
                    const int* list, const double* vmin, const double* vmax, int len);
/* Prints the list and each listed triangle; the listed triangles; ipoin as corner. */
int zmfwrtmshballfr2(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                     const double* coord, const int* bface, const int* lfasu, const int* bconi,
                     const int* lpoib, const int* nlist, const int* list, const int* ipoin,
                     int len);
/* Every triangle, reference 0. */
int zmfwrtmshshellfr(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                     const double* coord, const int* bface, int len);
/* Listed rows of intmat as triangles (abs of entries 1-3, reference lfasu of the row); the
   edge (ipoi1, ipoi2); both as corners. */
int zmfwrtmshballfrmov(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                       const int* ipoi1, const int* ipoi2, const int* intmat, const int* lfasu,
                       const int* nlist, const int* list, int len);
/* As zmfwrtmshballfrmov with reference fatyp(k) and no corners. */
int zmfwrtmshballfrmovtyp(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                          const int* ipoi1, const int* ipoi2, const int* intmat, const int* fatyp,
                          const int* nlist, const int* list, int len);
/* The ncor points of cor after the mesh vertices (corners); listed rows of a 3-integer intmat
   as triangles with reference k; the edge (ipoi1, ipoi2). */
int zmfwrtmshballfredg(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                       const int* ipoi1, const int* ipoi2, const int* intmat, const int* nlist,
                       const int* list, const int* ncor, const double* cor, int len);
/* Listed tetrahedra (abs, reference 0). */
int zmfwrtmshball(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                  const int* intmat, const int* nlist, const int* list, int len);
/* The same with coord(mpoin + 1) as a further vertex and corner. */
int zmfwrtmshball2(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                   const int* intmat, const int* nlist, const int* list, int len);
/* As zmfwrtmshball2, tetrahedron k with reference k, and the edge (ipoi, mpoin + 1). */
int zmfwrtmshball3(const char* name, const int* ndimn, const int* mpoin, const int* ipoi,
                   const double* coord, const int* intmat, const int* nlist, const int* list,
                   int len);
/* As zmfwrtmshball2, and the edges (mpoin+1, ipoi2) 0, (ipoi1, ipoi2) 1, (ipoi1, mpoin+1) 2. */
int zmfwrtmshballbl(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                    const int* intmat, const int* nlist, const int* list, const int* ipoi1,
                    const int* ipoi2, int len);
/* Listed tetrahedra with reference coltet. */
int zmfwrtmshballcol(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                     const int* intmat, const int* nlist, const int* list, const int* coltet,
                     int len);
/* Listed tetrahedra with reference 1 when velem <= 0 (or not a number), else 0. */
int zmfwrtmshballcolv(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                      const int* intmat, const int* nlist, const int* list, const double* velem,
                      int len);
/* The tetrahedra of the positive list entries with coltet; the normal coord(ipoi2) -
   coord(ipoi1) at ipoi1. */
int zmfwrtmshballcolnor(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                        const int* intmat, const int* nlist, const int* list, const int* coltet,
                        const int* ipoi1, const int* ipoi2, int len);
/* The ncor points of cor (corners); listed tetrahedra with reference k; the edge (ipoi1,
   ipoi2). */
int zmfwrtmshballedg(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                     const int* ipoi1, const int* ipoi2, const int* intmat, const int* nlist,
                     const int* list, const int* ncor, const double* cor, int len);
/* coop as vertex mpoin + 1 (a corner); listed tetrahedra (reference 0); the edge (ipoi1,
   mpoin + 1). */
int zmfwrtmshballmov(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                     const int* intmat, const int* nlist, const int* list, const int* ipoi1,
                     const double* coop, int len);
/* As zmfwrtmshballmov with the listed triangles of bface (abs, reference 0). */
int zmfwrtmshballmovfr(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                       const int* bface, const int* nlist, const int* list, const int* ipoi1,
                       const double* coop, int len);
/* As zmfwrtmshballmov with the tetrahedra's coltet as reference. */
int zmfwrtmshballmovcol(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                        const int* intmat, const int* coltet, const int* nlist, const int* list,
                        const int* ipoi1, const double* coop, int len);
/* The tetrahedra of elist, the triangles of flist with lfasu, ipsrf and ipvol as corners and
   the edge between them. */
int zmfwrtmshsteiner3(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                      const int* intmat, const int* bface, const int* lfasu, const int* nelist,
                      const int* elist, const int* nflist, const int* flist, const int* ipsrf,
                      const int* ipvol, int len);
/* coop as vertex mpoin + 1 (a corner). typ 1: mark grows by one, tmark(list(k)) = mark, and
   every tetrahedron is written with reference 1 when stamped, else 0; otherwise the listed
   tetrahedra as stored. */
int zmfwrtmshcavity(const int* typ, const char* name, const int* ndimn, const int* mpoin,
                    const int* melem, const double* coord, const int* intmat, int* mark, int* tmark,
                    const int* nlist, const int* list, const int* ipoi1, const double* coop,
                    int len);
/* mark grows by one and stamps the listed tetrahedra (tmark) and triangles lface (fmark);
   every tetrahedron with coltet (+1000 when stamped), every triangle with lfasu (+10000 when
   stamped); typ 1 writes unstamped entities as rows of zeros. coop is vertex mpoin + 1. */
int zmfwrtmshcavity1(const int* typ, const char* name, const int* ndimn, const int* mpoin,
                     const int* mface, const int* melem, const double* coord, const int* bface,
                     const int* lfasu, const int* intmat, const int* coltet, int* mark, int* tmark,
                     int* fmark, const int* nlist, const int* list, const int* nflst,
                     const int* lface, const int* ipoi1, const double* coop, int len);
/* A solution file: the mpoin vertex metrics met(6, .) and metnew, in file order. */
int zmfwrtmetmov(const char* name, const int* ndimn, const int* mpoin, const double* met,
                 const int* ipnew, const double* metnew, int len);
/* x1, x1 + coeff u, x2, x2 + v, p, q after the mesh vertices, joined in pairs by edges of
   references 0, 1, 2; the listed triangles with lfasu. */
int zmfwrtmshlineline(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                      const double* coord, const int* bface, const int* lfasu, const int* bconi,
                      const int* lpoib, const int* nlist, const int* list, const double* x1,
                      const double* u, const double* coeff, const double* x2, const double* v,
                      const double* p, const double* q, int len);
/* As zmfwrtmshlineline with the listed tetrahedra (as stored) instead of triangles. */
int zmfwrtmshlineline2(const char* name, const int* ndimn, const int* mpoin, const int* mface,
                       const double* coord, const int* intmat, const int* nlist, const int* list,
                       const double* x1, const double* u, const double* coeff, const double* x2,
                       const double* v, const double* p, const double* q, int len);
/* 16 vertices and no mesh vertex: coor, coop, the tetrahedron intmat(1:4), coor + inted(k) nor
   and coor + intfa(k) nor; that tetrahedron; the edge (1, 2). */
int zmfwrtmshintertet(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                      const int* intmat, const double* coor, const double* coop, const double* nor,
                      const double* inted, const double* intfa, int len);
/* x1, q, p after the mesh vertices; tetrahedra iTet1 and iTet2; the edges (x1, q), (q, opoi). */
int zmfwrtmshlineface(const char* name, const int* ndimn, const int* mpoin, const double* coord,
                      const int* intmat, const int* iTet1, const int* iTet2, const double* x1,
                      const double* u, const double* coeff, const int* opoi, const double* p,
                      const double* q, int len);
/* 6 vertices: coord(ipoi), coop, the triangle bface(1:3), and coord(ipoi) + t (coop -
   coord(ipoi)); that triangle; the segment (1, 2). */
int zmfwrtlineplane(const char* name, const int* ndimn, const double* coord, const int* ipoi,
                    const double* coop, const int* bface, const double* t, int len);

#ifdef __cplusplus
}
#endif
