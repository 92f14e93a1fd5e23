// A vertex moved to a target by regenerating its ball: the cavity (the ball, grown until the
// target sees every border face) loses its tetrahedra and the type-1 part of its boundary
// triangles, which are rebuilt as fans from the moved vertex. Two small hashes (faces by their
// three vertices, boundary edges by their two) link the new entities. Kernel routines, every
// argument by address, arrays 1-based and column-major.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* head(1:nhash) = 0. */
void inifachash(const int* nhash, int* head);
void iniedghash(const int* nhash, int* head);
/* Appends (itet, ifac) / (ifac, iedg) to bucket ipos of hash(2, nhash, nhash); a full bucket
   ends the run (capacity code). */
void addfachash(const int* nhash, int* head, int* hash, const int* ipos, const int* itet,
                const int* ifac);
void addedghash(const int* nhash, int* head, int* hash, const int* ipos, const int* ifac,
                const int* iedg);
/* The entry holding the three vertices of face ifac of itet, whatever their order: a
   tetrahedron face (itetfnd > 0, ifacfnd 1..4) or a boundary triangle (-f, 0); (0, 0) when
   none, and the query is entered. */
void fndfachash(const int* nnode, const int* nface, const int* nelem, const int* intmat,
                const int* bface, const int* nhash, int* head, int* hash, const int* itet,
                const int* ifac, int* itetfnd, int* ifacfnd);
/* The same for edge iedg (1..3: (2,3), (3,1), (1,2)) of boundary triangle ifac. */
void fndedghash(const int* nnode, const int* nface, const int* bface, const int* nhash, int* head,
                int* hash, const int* ifac, const int* iedg, int* ifacfnd, int* iedgfnd);

/* The boundary triangles fasup(1:nfsup) of a move's cavity as a local surface split into
   components of one reference (types 0 kept, 1 re-triangulated, 2 sliding layer surface),
   then the faces of the regenerated ball, checked against the target npoi1 (ierro 2 to 9).
   bfacel and fsufal take 4 rows per triangle. Only stamps and fsufa(4, .) of the cavity
   triangles change. ierro 113, 115 and 117: the
   components or faces would overflow their lists, nothing built. */
void adpsurf(const int* ndimn, const int* nnode, const int* npoin, double* coord, const int* ipoi1,
             const int* npoi1, const int* iblsf, const int* nsurf, const int* blref, int* nface,
             int* nelem, int* bface, int* fsufa, int* lfasu, int* intmat, int* esuel, int* mark,
             int* fmark, int* tmark, int* icol, int* colpoi, int* coltet, int* colfac,
             const int* mfsup, int* nfsup, int* fasup, const int* mesup, int* nesup, int* elsup,
             const int* mfacel, int* nfacel, int* bfacel, int* fsufal, int* lfasul, double* afacel,
             int* fmarkl, const int* mfnew, int* nfnew, int* lfnew, const int* mcomp, int* ncomp,
             int* cmpco, int* cmpge, int* cmpip, const double* htar2, const double* angm,
             const double* dotm, int* restart, int* ierro);
/* The cavity's boundary triangles after the move (ipoi1 at its target): fans for type-1
   components, the others kept, all re-linked and entered in the face hash; fasup receives
   them. ierro 1: a triangle left with an unlinked edge. A full bface or fasup, or a cavity
   triangle its outside neighbour does not point back to, ends the run. */
void creasurf(const int* ndimn, const int* nnode, const int* npoin, double* coord, const int* ipoi1,
              const int* npoi1, const int* iblsf, const int* nsurf, const int* blref,
              const int* mface, int* nface, int* bface, int* fsufa, int* lfasu, double* aface,
              int* mark, int* fmark, const int* mfsup, int* nfsup, int* fasup, const int* mfacel,
              int* nfacel, int* bfacel, int* fsufal, int* lfasul, double* afacel, int* fmarkl,
              const int* mcomp, int* ncomp, int* cmpco, int* cmpge, const int* nhash, int* hedfa,
              int* hshfa, int* heded, int* hshed, int* ierro);
/* The tetrahedra of the cavity joined to ipoi1, listed in lenew; the old ones deleted. ierro
   1 or 10 on unlinked or doubly owned faces ("debug.meshb" only when debugging). A full
   intmat or lenew, or an invalid new tetrahedron, ends the run. */
void creavolu(const int* ndimn, const int* nnode, const int* npoin, double* coord, const int* ipoi1,
              const int* npoi1, const int* iblsf, const int* nsurf, const int* blref,
              const int* melem, int* nelem, int* intmat, int* esuel, double* velem,
              const int* mface, int* nface, int* bface, int* fsufa, int* lfasu, double* aface,
              int* mark, int* fmark, int* tmark, int* nesup, int* elsup, const int* menew,
              int* nenew, int* lenew, int* nfsup, int* fasup, const int* mfacel, int* nfacel,
              int* bfacel, int* fsufal, int* lfasul, double* afacel, int* fmarkl, const int* mcomp,
              int* ncomp, int* cmpco, int* cmpge, const int* nhash, int* hedfa, int* hshfa,
              const double* htar2, int* ierro);
/* Moves vertex ipoi1 (ball germ ielem) to coop by regenerating its ball; coop receives the
   old position. ierro 0 done; 500 dead vertex or germ, failed ball, or no slot npoin + 1 for
   the target (imem 1); 8 the cavity reached the boundary; the cavity and surface codes; 200
   the cavity kept growing. On every refusal the mesh is as it was but for stamps and
   fsufa(4, .). A failure after the vertex has moved ends the run (topology or capacity). */
void movgeogen(const int* ndimn, const int* nnode, const int* melem, const int* mpoin,
               const int* mboun, const int* mface, int* npoin, int* nelem, int* nface,
               double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
               const int* lpoib, const int* lpoin, const int* ipoi1, int* ielem, double* coop,
               double* velem, double* aface, const int* leswp, const int* icrit,
               const double* htar2, const double* angm, const double* dotm, int* fmark, int* tmark,
               int* mark, const int* iblsf, const int* nsurf, const int* blref, const int* mesup,
               int* nesup, int* elsup, int* ilsup, int* imem, int* ierro);

#ifdef __cplusplus
}
#endif
