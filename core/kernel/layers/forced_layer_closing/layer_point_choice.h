// Choosing the successor of a layer point among its edges, the repair of flipped layer
// triangles, and the colours between two layers. Kernel routines, every argument by address,
// 1-based, column-major.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The edge ie (far vertex is, unit vector edg, length nrm, defect dot) becomes the first choice
   and the old first choice the second; coop = coord(ip) + sizlay(ilay1) grapw(ip). On a boundary
   edge (pedfr(ie) > 0) coop is put along edg when both ends are of kind 1 or less, else projected
   onto the plane through ip of the face pedfr(ie), dot then holding the normal component. */
void blsetopt(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
              const int* nnmet, const int* mpoin, const int* melem, const int* mface,
              const int* mboun, const int* npoin, const int* nelem, const int* nface,
              const int* nboun, const double* coord, const int* intmat, const int* esuel,
              const int* bface, const int* lfasu, const int* fsufa, const int* bconi,
              const double* bconr, const int* lpoib, int* base, int* lpoin, int* pmark, int* tmark,
              int* fmark, int* mark, int* colpoi, int* coltet, double* dispw, const double* grapw,
              const double* met, const int* ip, const int* is, const int* ie, double* dot,
              const double* nrm, const double* edg, const int* npedg, const int* pedge,
              const int* pedfr, const int* eledg, int* ismin, int* iedmin, double* nrmmin,
              double* lmin, int* iemin, double* coop, int* ismin0, int* iedmin0, double* nrmmin0,
              double* lmin0, int* iemin0, const int* ilay1, const int* nlay, const double* sizlay,
              const int* nplay);
/* blsetopt with the gradient gradf, silent, and a line correction that leaves coop at ip. */
void blsetoptold(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                 const int* nnmet, const int* mpoin, const int* melem, const int* mface,
                 const int* mboun, const int* npoin, const int* nelem, const int* nface,
                 const int* nboun, const double* coord, const int* intmat, const int* esuel,
                 const int* bface, const int* lfasu, const int* fsufa, const int* bconi,
                 const double* bconr, const int* lpoib, int* base, int* lpoin, int* pmark,
                 int* tmark, int* fmark, int* mark, int* colpoi, int* coltet, double* dispw,
                 const double* gradf, const double* hessf, const double* met, const int* ip,
                 const int* is, const int* ie, double* dot, const double* nrm, const int* npedg,
                 const int* pedge, const int* pedfr, const int* eledg, int* ismin, int* iedmin,
                 double* nrmmin, double* lmin, int* iemin, double* coop, int* ismin0, int* iedmin0,
                 double* nrmmin0, double* lmin0, int* iemin0, const int* ilay1, const int* nlay,
                 const double* sizlay, const int* nplay, const int* medge, int* ledg1, int* ledg2);
/* Three passes over the wall faces (blref 1): a face whose layer triangle (the blcoo of the
   layer points ledge(w) of its vertices) turns against it is collapsed onto the layer point of
   its first vertex, ledge of its second and third vertices taking that of the first. A face with
   a vertex that is no layer point, or with two equal layer points, is left alone. */
void blmernoor(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
               const int* nnmet, const int* mpoin, const int* melem, const int* mface,
               const int* mboun, const int* npoin, const int* nelem, const int* nface,
               const int* nboun, const double* coord, const int* intmat, const int* esuel,
               const int* bface, const int* lfasu, const int* fsufa, const int* bconi,
               const double* bconr, const int* lpoib, int* base, int* lpoin, int* pmark, int* tmark,
               int* fmark, int* mark, const int* nldat, const int* mplay, const int* mlnor,
               const int* nplay, const int* nlnor, const int* bldat, const int* blpoi,
               const double* blnor, const double* blcoo, const int* nlay, const double* sizlay,
               const int* ilay1, const int* ilay2, const int* ilay3, const int* colpoi,
               const int* coltet, const double* dispw, const double* grapw, const double* met,
               const int* nfabo, const int* bfabo, const int* nblref, const int* blref,
               double* fqual, const int* medge, int* inpoed, int* ledge, int* ierro);
/* Tetrahedra nele1..nele2 (first vertex > 0): all four vertices coloured ilayer or ilayer + 1
   with at least one ilayer take colour ilayer; some ilayer but not all four of these take 100
   when uncoloured and count in nrem; none in ilayer drop a colour 100 back to 0. */
void colortet(const int* ndimn, const int* nnode, const int* npoin, const int* melem,
              const int* nele1, const int* nele2, const int* intmat, const int* ptcol, int* elcol,
              const int* ilayer, const int* mlayer, int* nrem);

#ifdef __cplusplus
}
#endif
