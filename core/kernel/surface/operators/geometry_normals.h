// Normals of the geometry a surface triangle stands for, one per vertex: the stored normal of a
// surface point, and at corners and line points the normal of the background surface (or of its
// cubic surrogate) on the triangle's own surface, chosen by the triangle's normal. The surface
// passes judge every change against these.
//
// Kernel routines, every argument by address, arrays 1-based. The background surface group:
// coorb(3, npoib), bfacb and fsufb(nnode, nfacb), lfasb, unit face normals rfacb(3, nfacb), line
// edges inpoeb(4, nedgb) with ledgb, boundary rows lpobb, bboni(nconi, *), bbonr(nconr, *) (kind
// in row 4, unit normal in rows 3..5 of bbonr), stamps markb, pmarb, fmarb, emarb, a face of
// each point fbasb, and the surrogate tables: bhacb(nnodh, nfacb), inpohb(nnoeh, nedgb); a
// background without surrogate has nnodh < 7 (nnodh < 1 by convention).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* bfnor(3, 3): the geometry normal at each vertex k of the triangle bface(1:3) of surface isurf
   whose unit normal is norfa. A surface point (every point when oncad = 1) gives its stored
   normal; a corner or line point the normal of the background face of isurf around its germ
   bconi(2) best turned like norfa (to the hundredth of the cosine, later faces winning ties).
   ierglo 1, with a message, on a missing germ or germ face or a failed ball; else 0. No face of
   isurf around the germ, a vertex without boundary record or of another kind (inter-process)
   end the run with code 4 after one report block: the mesh and its geometry disagree. */
void getfacenormalp3(const int* oncad, const int* nnode, const int* nconi, const int* nconr,
                     const int* ndimn, const int* isurf, const int* bface, const double* norfa,
                     double* bfnor, const int* npoin, const int* nboun, const double* coord,
                     const int* lpoib, const int* bconi, const double* bconr, const int* npoib,
                     const int* nboub, const int* nfacb, const int* nedgb, const double* coorb,
                     const int* bfacb, const int* lfasb, const int* fsufb, const double* rfacb,
                     const int* inpoeb, const int* ledgb, const int* lpobb, const int* bboni,
                     const double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb,
                     const int* fbasb, const int* nnodh, const int* nnoeh, const int* inpohb,
                     const int* bhacb, int* ierglo);

/* The same at given positions a, b, c of the vertices bface(1:3): a surface point gives its
   stored normal (and touches no background data when all three are); a corner or line point the
   normal of the background surface at its position on the face of isurf around its germ whose
   normal is strictly best turned like norfa (the column is left when none is); other points
   keep their column. ierglo 1, with the message, on a missing germ, germ face or ball. */
void getfacenormalp3full(const int* nnode, const int* nconi, const int* nconr, const int* ndimn,
                         const int* isurf, const int* bface, const double* a, const double* b,
                         const double* c, const double* norfa, double* bfnor, const int* npoin,
                         const int* nboun, const double* coord, const int* lpoib, const int* bconi,
                         const double* bconr, const int* npoib, const int* nboub, const int* nfacb,
                         const int* nedgb, const double* coorb, const int* bfacb, const int* lfasb,
                         const int* fsufb, const double* rfacb, const int* inpoeb, const int* ledgb,
                         const int* lpobb, const int* bboni, const double* bbonr, int* markb,
                         int* pmarb, int* fmarb, int* emarb, const int* fbasb, const int* nnodh,
                         const int* nnoeh, const int* inpohb, const int* bhacb, int* ierglo);

/* The same from the stored normals and the background surface alone, each vertex that is not a
   surface point being located on isurf from a germ face (findfabb). A vertex that cannot be
   placed gets a zero column; ierglo 1 when norfa is degenerate (|norfa|^2 <= 0.1, all zero) or
   a location or its normal failed. */
void getfacenormal(const int* nnode, const int* nconi, const int* nconr, const int* ndimn,
                   const int* isurf, const int* bface, const double* norfa, double* bfnor,
                   const int* npoin, const int* nboun, const double* coord, const int* lpoib,
                   const int* bconi, const double* bconr, const int* npoib, const int* nboub,
                   const int* nfacb, const double* coorb, const int* bfacb, const int* lfasb,
                   const int* fsufb, const double* rfacb, const int* lpobb, const int* bboni,
                   const double* bbonr, int* markb, int* pmarb, int* fmarb, const int* fbasb,
                   int* ierglo);

/* A background face of surface isurf around the germ of boundary point ib, the one best turned
   like norpo (the first of equals); the recorded face bconi(3) of a surface point directly. 0
   when there is none. */
int findfabb(const int* ndimn, const int* nnode, const int* nconi, const int* nboun,
             const int* bconi, const int* ib, const double* norpo, const int* isurf,
             const int* npoib, const int* nfacb, const double* coorb, const int* bfacb,
             const int* lfasb, const int* fsufb, const double* rfacb, int* markb, int* fmarb,
             const int* fbasb);

/* conor: the unit normal interpolated at the barycentric coordinates ifbar(3) of background face
   bfacb(1:3) (unit normal rfacb) from the normals of its surface-point vertices, the face normal
   standing in at corners and line points. ifbar is clamped to >= 0 and normalised in place;
   ipclo (1..3) is the vertex of largest weight, the lower on a tie. ierro 1 (conor zero) when the
   weights or the interpolated vector vanish. npoib and nboub are not read. */
void projnormal(const int* nconi, const int* nconr, const int* npoib, const int* nboub,
                const int* lpobb, const int* bboni, const double* bbonr, const int* bfacb,
                const double* rfacb, double* ifbar, int* ipclo, double* conor, int* ierro);

#ifdef __cplusplus
}
#endif
