// Curved (P2) surface meshes of the plane seen from the mesh: locating a point in the curved
// triangle that holds it, by a backtracking search over neighbouring faces that inverts one
// face at a time; the cost of a mid-edge node as the curved length of its edge in the metric
// read from a background mesh, with exact derivatives; and the dump of the inversion's sample
// tessellation.
//
//   coord(ndimn, npoin) with ndimn = 3 (third coordinate 0); bface(nnode, nface), a face alive
//   when bface(1, f) > 0; bfaho(nnodh, nface) its nodes on the edges (1,2), (2,3), (3,1);
//   fsufa(nnode, nface) the face across the edge opposite vertex i (0 free, < 0 non-manifold);
//   fmark / mark visit stamps that are never cleared.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- point location -------------------------------------------------------------------------
   ierro <= 0 found (a negative value counts the samples of the last inversion); 1 a vertex ball
   not collected (start face wrong, deleted neighbour, non-manifold shell, room exhausted), 3 no
   face left to try, 4 nfmax inversions without success, 5 nrm0 negative or not a number, 6 the
   cavity list fasup(mfsup) full, 9 the stack lstac(mstac) full. A mesh without an alive face ends
   the run with code 4. */
/* Picks an alive start face (and walks the straight mesh to the point when ngrow <= 0), then
   searches with ten inversions at most; ifdst the distance from coop(2) to the image of bary on
   ifclo. At most ngrow faces met are appended to fasup. */
void kr_p2surloc2d(const int* ndimn, const int* nnode, const int* nnodh, const int* npoin,
                   const int* nface, const double* coord, const int* bface, const int* bfaho,
                   const int* fsufa, const int* lfasu, int* mark, int* fmark, const int* mstac,
                   int* lstac, const int* mfsup, int* nfsup, int* fasup, const double* coop,
                   int* ifclo, double* bary, double* ifdst, const int* iprt, const int* ngrow,
                   int* ierro);
/* The search from ifclo and the faces of fasup: a face is accepted when its squared distance
   over nrm0 is below epsi with bary within 1e-12 of [0, 1]; otherwise the search moves across
   the edge or around the vertex where the face's best point lies. */
void kr_ginvp2eval_bktrk(const int* ndimn, const int* ndimw, const int* nnode, const int* nnodh,
                         const int* npoin, const int* nface, const double* coord, const int* bface,
                         const int* fsufa, const int* bfaho, int* mark, int* fmark,
                         const int* mstac, int* lstac, const int* nfmax, const int* mfsup,
                         int* nfsup, int* fasup, const double* po, int* ifclo, double* bary,
                         double* ps, const double* nrm0, const double* epsi, const int* ngrow,
                         const int* iprt, int* ierro);
/* The faces around vertex ipoin from face iface: stack(1:nstac) all of them, fasup(1:nfsup)
   those whose stamp was below mar0; both hold at most mfsup faces (ierro 1 beyond, the lists
   partial). mark is raised once. */
void ballfr_mar0(const int* nnode, const int* npoin, const int* nface, const int* bface,
                 const int* fsufa, int* fmark, int* mark, const int* mar0, const int* ipoin,
                 const int* iface, const int* mfsup, int* nfsup, int* nstac, int* fasup, int* stack,
                 int* ierro);

/* ---- tessellation dump --------------------------------------------------------------------- */
/* "tess<npool>.meshb" and ".solb": the pool points and the extra point barex as vertices, the
   sub-triangles, the weights (0 for barex). ierro 1 when a file could not be written. */
void aux_wrttessel(const int* ndimw, const int* nfacl, const int* npool, const double* coorl,
                   const int* bfacl, const double* weigh, const int* iprt, const double* barex,
                   int* ierro);

/* ---- mid-edge nodes -------------------------------------------------------------------------
   Gives every edge of every alive face a node at its middle, appended to the points and the
   boundary points (record copied from the first end, kind at least 1) with the log-Euclidean
   mean of the end metrics, and stores it in bfaho of the faces of a manifold edge; each face
   around a non-manifold edge gets its own. ierro 2 when mpoin or mboun is full (the nodes made
   so far stay); otherwise as the edge shell leaves it. */
void c2d_inihonodes(const int* ndimn, const int* nnode, const int* nnodh, const int* mpoin,
                    const int* mboun, int* npoin, int* nboun, const int* nface, const int* nconi,
                    const int* nconr, double* coord, double* met, const int* bface, int* bfaho,
                    const int* fsufa, int* bconi, double* bconr, int* lpoib, int* fmark, int* mark,
                    const int* mwrk1, int* iwrk1, int* ierro);

/* ---- curved cavity check --------------------------------------------------------------------
   aux_edinlines: position of the first line edge {ipoi1, ipoi2} of linep(2, nline), 0 if none.
   aux_verifcav: ierro 0 when the cavity fasup can be replaced by the star of ipins; else 23, 24,
   25 (invalid, deleted, repeated face), 8 (a face whose Jacobian coefficient is not above
   jmin times its straight double area, or a new point outside the cavity), 9 (empty cavity),
   7 or the localisation's code, 26 (line edge off the cavity), 22 (line edge inside it),
   4, 3 (degenerate, looping line chain), 21, 5, 6 (a chain point on a plain boundary edge,
   without boundary record, a corner); imem 1 when lpdel(mpdel) is full. Duplicate line edges
   are dropped (nline lowered); lpdel lists the points inside line chains. */
int aux_edinlines(const int* ipoi1, const int* ipoi2, const int* nline, const int* linep);
void aux_verifcav(const int* ndimn, const int* nnode, const int* nnodh, const int* nconi,
                  const int* npoin, const int* nboun, const int* lpoib, const int* bconi,
                  const int* nface, const int* bface, const int* bfaho, const int* fsufa,
                  const int* lfasu, const double* coord, int* mark, int* fmark, int* pmark,
                  const int* ipins, const int* mfsup, int* nfsup, int* fasup, const int* mline,
                  int* nline, int* linep, int* lineh, const int* mpdel, int* npdel, int* lpdel,
                  const int* mwork, int* iwork, const double* jmin, const int* iprt,
                  const int* ngrow, int* ierro, int* imem);

/* ---- star of a point over a curved cavity ----------------------------------------------------
   New faces bfacl/bfahl/fsufl (1..nfopt) on every boundary edge of the cavity fasup not joined to
   ipins and not a line edge; exterior points lpext(4, npopt) = (point, node of its edge to
   ipins, first and second new face), located in the background mesh (ifclbk, bary); kept edges
   lwipo(2, nwipo); the line edges that replace those of linep enter the operation's hash with
   element -1. ierro: the cavity check's codes (doveri >= 1), 2 kept edges at ipins that do not
   fit, 4 / 5 an invalid or repeated germ, the localisation's code, hash code + 10; imem 1 lpdel
   full, 2 more than mfopt faces. mark ends past every stamp handed out. */
void aux_inserp2_createhonode(const int* ndimn, const int* nnode, const int* nnodh,
                              const int* mpoin, int* npoin, double* coord, int* pmark,
                              const int* mark, const int* npobk, const int* nfabk, const int* bfabk,
                              const int* lfabk, const int* fsubk, int* marbk, int* fmrbk,
                              const double* coobk, const double* metbk, int* ibasb,
                              const double* norma, const int* mpopt, int* npopt, double* bary,
                              int* ifclbk, int* lpext, int* lwipo, int* ipoh0, const int* ipins,
                              const int* ipoin, int* nfopt, const int* iprt, int* ierro, int* imem);
void proto_p2etoil2d(const int* ndimn, const int* nnode, const int* nnodh, const int* nconi,
                     const int* mpoin, int* npoin, const int* nboun, const int* lpoib,
                     const int* bconi, const int* mface, const int* nface, const int* bface,
                     const int* bfaho, const int* fsufa, const int* lfasu, double* coord,
                     double* met, int* mark, int* fmark, int* pmark, int* marp, const int* npobk,
                     const int* nfabk, const int* bfabk, const int* lfabk, const int* fsubk,
                     int* marbk, int* fmrbk, const double* coobk, const double* metbk,
                     const int* mfsup, int* nfsup, int* fasup, const int* ngerh, const int* lgerh,
                     const int* mline, int* linep, int* lineh, const int* ipins, int* ipoh0,
                     const int* mfopt, int* nfopt, int* bfacl, int* bfahl, int* fsufl,
                     const int* mpopt, int* npopt, double* bary, int* ifclbk, int* lpext,
                     int* nwipo, int* lwipo, const int* mpdel, int* npdel, int* lpdel, int* nhash,
                     int* mlist, int* nlist, int* head, int* list, const int* mwork, int* iwork,
                     const int* iprt, const int* doveri, const double* jmin, const int* ngrow,
                     int* ierro, int* imem);

/* ---- links and mesh edge hash after a star ---------------------------------------------------
   The new faces nfac0 + 1 .. nface get their neighbours (across the cavity boundary from the
   operation's hash, among themselves from fsufl); outside faces point to them; references to
   the cavity faces fasup are cleared. ierro 1 / 3 an outside / new face lacks the shared edge,
   or the hash's code. */
void aux_makeneighs(const int* nnode, const int* nfac0, const int* nface, const int* nfopt,
                    const int* fsufl, const int* bface, int* fsufa, int* mark, int* fmark,
                    const int* nfsup, const int* fasup, const int* nline, const int* linep,
                    int* nhash, int* mlist, int* nlist, int* head, int* list, const int* iprt,
                    int* ierro);
/* The star edges enter the mesh edge hash of izor (type 1 for the star's line edges, an edge
   already there keeps its type); the edges inside the cavity leave it, except those joining
   ipins to an exterior point (pmark > marp). ierro 4 / 5: a record names no new face / a new face
   lacks the record's node. A full or inconsistent mesh hash ends the run (5, 8). */
void aux_updatehshedg(int64_t* izor, const int* nnode, const int* nnodh, const int* nface,
                      const int* nfac0, const int* npoin, const int* bface, const int* bfaho,
                      int* fsufa, int* mark, int* fmark, const int* marp, const int* pmark,
                      const int* npopt, const int* lpext, const int* ifclbk, const int* nfsup,
                      const int* fasup, const int* ipins, int* nhash, int* mlist, int* nlist,
                      int* head, int* list, const int* iprt, int* ierro);

/* ---- placement of the new mid-edge nodes of a star -------------------------------------------
   iran(1) (and iran(2) from bfac2 when nfac > 1): 1 when the edge from ipins to ipoin is the
   first of the face's two edges at ipins, in local order. */
void aux_get_movehonode_rank(const int* nfac, const int* bfac1, const int* bfac2, const int* ipoin,
                             const int* ipins, int* iran);
/* Each node lpext(2, p) on an edge [ipins, lpext(1, p)] with two faces takes the position of
   shortest curved edge, or the straight midpoint (always the midpoint with one face), the pair
   of each face chosen by cost (iquaf, rquaf) among those whose Jacobian coefficients exceed jmin
   and that the face across can share. Nodes of kept edges (lwipo) stay. ierro 0 placed; 7 a face
   keeps no pair, 6 / 5 a null direction / step leaving the background, 2 no room for the two
   trial vertices beyond npoin, or the cost's code: nothing moved. maxit ends at 100 once an edge
   was minimised. Only the arguments named here are read. */
void proto_movehonodes(const int* ndimn, const int* nnode, const int* nnodh, const int* mpoin,
                       int* npoin, const int* mface, const int* nface, const int* bface,
                       const int* bfaho, const int* fsufa, const int* fbase, double* coord,
                       double* met, const int* mark, const int* fmark, const int* pmark,
                       const int* marp, const int* npobk, const int* nfabk, const int* bfabk,
                       const int* lfabk, const int* fsubk, int* marbk, int* fmrbk,
                       const double* coobk, const double* metbk, const int* mfsup, const int* nfsup,
                       const int* fasup, const int* ipins, const int* ipoh0, const int* mfopt,
                       const int* nfopt, const int* bfacl, const int* bfahl, const int* fsufl,
                       const int* mpopt, const int* npopt, const double* bary, const int* ifclbk,
                       const int* lpext, const int* nwipo, const int* lwipo, const int* mpdel,
                       const int* npdel, const int* lpdel, const int* nhash, const int* mlist,
                       const int* nlist, const int* head, const int* list, const int* mwork,
                       const int* iwork, const int* iprt, const double* jmin, int* maxit,
                       const int* iquaf, const double* rquaf, int* ierro, int* imem);

/* ---- curved cavity insertion -----------------------------------------------------------------
   aux_interphonodemet: the metric of each node lpext(2, k) from the background (logarithms in
   metbk); ierro 1, 2, 3 a record without start face or node, 3 + the localisation's code.
   aux_updatequa: qualities of the faces nfac0 + 1 .. nface (ierro 6 at the first above
   q0max * q0tol when iqchk >= 1), then -1 for the cavity faces.
   proto_p2inser2d: replaces the cavity fasup by the star of ipins (new faces carry the reference
   of the face they are built on), moves the new nodes when doopt >= 1 or a face needs it, and
   commits only when every new face is valid (and within the quality bound when iqchk >= 1).
   ierro 0, or the codes of the star and the cavity check, 122 / 123 (a capacity of the star or
   of the mesh), 40 + c, 121, 80 + c, 96, 100 + c, 110 + c: the counts, links and edge hash are
   then as they were (after 122 npoin may include new nodes). */
void aux_interphonodemet(const int* ndimn, const int* nnode, const int* nnodh, const int* npoin,
                         const double* coord, double* met, const int* npobk, const int* nfabk,
                         const int* bfabk, const int* lfabk, const int* fsubk, int* marbk,
                         int* fmrbk, const double* coobk, const double* metbk, const int* npopt,
                         const int* lpext, const int* ifclbk, const int* iprt, int* ierro);
void aux_updatequa(const int* ndimn, const int* nnode, const int* nnodh, const int* npoin,
                   const int* nface, const int* nfac0, const double* coord, const double* met,
                   const int* bface, const int* bfaho, double* qface, const int* nfsup,
                   const int* fasup, const double* q0max, const double* q0tol, const int* iqchk,
                   const int* iprt, int* ierro);
void proto_p2inser2d(int64_t* izor, const int* ndimn, const int* nnode, const int* nnodh,
                     const int* nconi, const int* mpoin, int* npoin, const int* nboun,
                     const int* lpoib, const int* bconi, int* fbase, const int* mface, int* nface,
                     int* bface, int* bfaho, int* fsufa, int* lfasu, double* aface, double* qface,
                     double* coord, double* met, int* mark, int* fmark, int* pmark,
                     const int* npobk, const int* nfabk, const int* bfabk, const int* lfabk,
                     const int* fsubk, int* marbk, int* fmrbk, const double* coobk,
                     const double* metbk, int* nhash, int* mlist, int* head, int* list,
                     const int* ipins, const int* mfsup, int* nfsup, int* fasup, const int* ngerh,
                     const int* lgerh, const int* nline, int* linep, int* lineh, const int* mwork,
                     int* iwork, const int* doopt, const int* iprt, const double* q0max,
                     const double* q0tol, const int* iqchk, const int* ngrow, int* ierro);

#ifdef __cplusplus
}
#endif
