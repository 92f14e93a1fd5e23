// Edge links fsufa(1:3, *) of the boundary faces that the cavity reconnection creates or
// keeps: an edge whose neighbour lies outside the new face set is linked to the face across it
// (found in the old local surface, by a walk around the edge's far end, or in the new faces'
// edge hash), and the faces around non-manifold edges are recorded before the change and
// chained again after it (each holds minus the previous face, the first minus the last).
// Kernel routines: arguments by address, arrays 1-based, leading dimension nnode.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Links edge edgloc(2) of face lfacn(ifa) of the new face set both ways with the face across
   it outside the set (0 for a free edge); typ is the edge's type in the mesh edge hash.
   ierro = 1 on failure, after a message. */
void setextedg(const int* ipoi1, const int* nnode, const int* npoin, const int* nface,
               const int* nfacel, const int* nfnew, int* bface, int* fsufa, const int* bfacel,
               const int* fsufal, const int* fanew, const int* fsnew, const int* lfacn,
               const int* ifa, const int* edgloc, const int* typ, const int* nhash,
               const int* nedgl, const int* nlifa, const int* head, const int* ledge,
               const int* lifa, int* ierro);
/* setextedg with the caller's lists: the walk around the far end in fasul, ilsul (mfsul), the
   faces on the edge in lfvoi (mfvoi). */
void setextedg_full(const int* ipoi1, const int* nnode, const int* npoin, const int* nface,
                    const int* nfacel, const int* nfnew, int* bface, int* fsufa, const int* bfacel,
                    const int* fsufal, const int* fanew, const int* fsnew, const int* lfacn,
                    const int* ifa, const int* edgloc, const int* typ, const int* nhash,
                    const int* nedgl, const int* nlifa, const int* head, const int* ledge,
                    const int* lifa, int* ierro, const int* mfsul, int* fasul, int* ilsul,
                    const int* mfvoi, int* lfvoi);
/* Walks the faces around ipoin of the surface bface/fsufa from iface until the border of the
   surface: ifnd = the link found across edge (ipoin, ipoi2) there (<= 0), or 0 for a closed
   fan or another border. The visited faces go to fasup(1:nfsup) with the position of ipoin in
   ilsup. ierro = 1 on a face without ipoin; more than mfsup faces end the run (code 2). */
void fndedgvoi(const int* nnode, const int* npoin, const int* nface, const int* bface,
               const int* fsufa, const int* ipoin, const int* iface, const int* ipoi2, int* ifnd,
               const int* mfsup, int* nfsup, int* fasup, int* ilsup, int* ierro);
/* Links lfacn(ifa) with the first other face of the new face set on edge edgloc (from the
   small hash list(6, *), lifa(3, *)), or makes the edge free when there is none. ierro = 1
   when the edge is absent or an edge number is not found. */
void kr_fndvoihash(const int* edgloc, const int* nhash, const int* nlist, const int* nlifa,
                   const int* head, const int* list, const int* lifa, const int* ifa,
                   const int* nfnew, const int* fanew, const int* lfacn, const int* nface,
                   int* bface, int* fsufa, int* ierro);
/* lfvoi(1:nfvoi): lfacn(ifa), then the other faces of the new face set on edge edgloc.
   ierro = 1 when lfacn(ifa) is 0, the edge is absent, or more than mfvoi faces. */
void kr_statvoihash(const int* edgloc, const int* nhash, const int* nlist, const int* nlifa,
                    const int* head, const int* list, const int* lifa, const int* ifa,
                    const int* nfnew, const int* fanew, const int* lfacn, const int* nface,
                    const int* bface, const int* fsufa, const int* mfvoi, int* nfvoi, int* lfvoi,
                    int* ierro);
/* Records the faces around every non-manifold edge of the local surface: edgnm(3, mednm)
   (ends, last entry), facnm(3, mfanm) (face, its local edge, next entry). ierro = 1 when a
   record is full, the code of the face walk when it fails. */
void recordnmedge(const int* ichk, int64_t* izor, const int* ndimn, const int* nnode,
                  const int* nfnew, const int* nfnews, const int* nfacel, const int* ipins,
                  const int* bfacel, const int* fsufal, const int* lfasul, const int* fmarkl,
                  const int* fanew, const int* fsnew, const int* lfnew, const int* mknew,
                  const int* lfacn, const int* lelen, const int* npoin, const int* nface,
                  const int* lpoib, const int* bface, const int* fsufa, const int* lfasu,
                  const int* mark, const int* pmark, const int* fmark, const int* mednm, int* nednm,
                  int* edgnm, const int* mfanm, int* nfanm, int* facnm, int* ierro);
/* recordnmedge with the face shell of one edge in the caller's fasul (mfsul faces). */
void recordnmedge_full(const int* ichk, int64_t* izor, const int* ndimn, const int* nnode,
                       const int* nfnew, const int* nfnews, const int* nfacel, const int* ipins,
                       const int* bfacel, const int* fsufal, const int* lfasul, const int* fmarkl,
                       const int* fanew, const int* fsnew, const int* lfnew, const int* mknew,
                       const int* lfacn, const int* lelen, const int* npoin, const int* nface,
                       const int* lpoib, const int* bface, const int* fsufa, const int* lfasu,
                       const int* mark, const int* pmark, const int* fmark, const int* mednm,
                       int* nednm, int* edgnm, const int* mfanm, int* nfanm, int* facnm, int* ierro,
                       const int* mfsul, int* fasul);
/* Puts face iface (local edge ivoy) at the front of the list of edge (ipoi1, ipoi2), making
   the edge when it is new. ierro = 1 when a record is full. */
void addnmedge(const int* ipoi1, const int* ipoi2, const int* iface, const int* ivoy,
               const int* mednm, int* nednm, int* edgnm, const int* mfanm, int* nfanm, int* facnm,
               int* ierro);
/* Chains the live faces of each recorded edge in fsufa (each face once); mark grows by nednm.
   ierro = 0. */
void updatenmedge(int64_t* izor, const int* ndimn, const int* nnode, const int* nfnew,
                  const int* nfnews, const int* nfacel, const int* ipins, const int* bfacel,
                  const int* fsufal, const int* lfasul, const int* fmarkl, const int* fanew,
                  const int* fsnew, const int* lfnew, const int* mknew, const int* lfacn,
                  const int* lelen, const int* npoin, const int* nface, const int* lpoib,
                  const int* bface, int* fsufa, const int* lfasu, int* mark, const int* pmark,
                  int* fmark, const int* mednm, const int* nednm, const int* edgnm,
                  const int* mfanm, const int* nfanm, const int* facnm, int* ierro);

#ifdef __cplusplus
}
#endif
