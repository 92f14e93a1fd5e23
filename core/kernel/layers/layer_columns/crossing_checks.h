// Column segments of a new layer that pass through neighbouring prisms: found against the
// lateral quadrilaterals of the prisms around their wall vertex (blfachk) or against every
// prism near them through a face-box octree (bloctchk), and shortened to a fraction of the way
// to the crossing. Kernel routines: every argument by address, 1-based, column-major.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Proposes the top ipnew = npoin + inor of wall vertex ip at newsiz along normal inor; a top
   already proposed under stamp mark0 only moves closer. */
void updatept(const int* ndimn, const int* mpoin, const int* npoin, const int* nlnor, double* coord,
              const double* blnor, const int* mark0, int* pmark, const int* ip, const int* ipnew,
              const int* inor, const double* newsiz);
/* rfabx(1..6): xmin, xmax, ymin, ymax, zmin, zmax of the prism on bface(1..3) and the three
   vertices above them. */
void bfabb(const int* ndimn, const int* npoin, const double* coord, const int* blnxt,
           const int* bface, double* rfabx);
/* lclof(1..nclof): the faces of octants lcloo(1..ncloo) whose box meets [vmins, vmaxs] and that
   do not have ipoin as a corner, each once (fmark stamped with the advanced mark). ierro 1
   when the list comes within 64 of mclof. */
void mytransfaoc_po(const int* ndimn, const int* ndim2, const int* nnode, const int* npoci,
                    const int* ipoin, const int* nface, const int* bface, int* mark, int* fmark,
                    const double* rfabx, const double* vmins, const double* vmaxs, const int* mclof,
                    int* nclof, const int* nocta, const int* ncloo, int* lclof, const int* locta,
                    const int* lcloo, int* ierro);
/* The same without the corner exclusion. */
void mytransfaoc(const int* ndimn, const int* ndim2, const int* npoci, const int* nface, int* mark,
                 int* fmark, const double* rfabx, const double* vmins, const double* vmaxs,
                 const int* mclof, int* nclof, const int* nocta, const int* ncloo, int* lclof,
                 const int* locta, const int* lcloo, int* ierro);

/* Each column [ip, blnxt(ip)] of the layer points against the lateral quadrilaterals of the
   layered faces in the ball esup1/esup2 of ip; a crossing at t shortens it to 0.8 t blsiz.
   Non-positive layer tetrahedra are counted and their columns stamped in tmark (mark + 1);
   mark is advanced past the stamps. ninter: crossings. Too little room for the scratch tops
   (mpoin < npoin + nlnor, code 2) or a ball holding a face without its vertex (code 8) ends
   the run. */
void blfachk(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
             const int* mpoin, const int* mboun, const int* mface, const int* melem,
             const int* medge, const int* npoin, const int* nboun, const int* nface,
             const int* nelem, const int* nedge, const int* npoi0, const int* nele0,
             const int* nfac0, const int* nbou0, double* coord, const int* bconi,
             const double* bconr, const int* intmat, const int* esuel, const int* bface,
             const int* fsufa, const int* lfasu, const int* nsurf, const int* blref,
             const int* irefnew, const int* lpoib, const int* lpoin, const int* base,
             const int* fbase, int* mark, int* pmark, int* tmark, int* fmark, double* velem,
             double* qelem, double* aface, double* qface, const int* colpoi, const int* coltet,
             const int* nlay, const double* sizlay, const int* mldat, const int* nlcob,
             const int* nplay, const int* nlnor, const int* bldat, const int* blprv,
             const int* blnxt, const double* blnor, double* blsiz, const double* blfac,
             const int* blcob, const int* mesup, const int* esup1, const int* esup2, int* ninter);

/* Each column against the wall triangle, the upper triangle and the lateral quadrilaterals of
   every prism of faces 1..nfac0 whose box meets it, searched in the unit box on a scaled copy
   of coord: only the shortened tops are written back. Octree work arrays and their capacities
   come from the caller; an octree that cannot be built or searched, or a full candidate list,
   ends the run (code 2), as does too little room for the scratch tops. */
void bloctchk(const int* ndimn, const int* n2dim, const int* nnode, const int* nconi,
              const int* nconr, const int* mpoin, const int* mboun, const int* mface,
              const int* melem, const int* medge, const int* npoin, const int* nboun,
              const int* nface, const int* nelem, const int* nedge, const int* npoi0,
              const int* nele0, const int* nfac0, const int* nbou0, double* coord, const int* bconi,
              const double* bconr, const int* intmat, const int* esuel, const int* bface,
              const int* fsufa, const int* lfasu, const int* nsurf, const int* blref,
              const int* irefnew, const int* lpoib, const int* lpoin, const int* base,
              const int* fbase, int* mark, int* pmark, int* tmark, int* fmark, double* velem,
              double* qelem, double* aface, double* qface, const int* colpoi, const int* coltet,
              const int* nlay, const double* sizlay, const int* mldat, const int* nlcob,
              const int* nplay, const int* nlnor, const int* bldat, const int* blprv,
              const int* blnxt, const double* blnor, double* blsiz, const double* blfac,
              const int* blcob, double* rfabx, int* lface, const int* nfoci, const int* moctf,
              const int* mclof, const int* mcloo, const int* nfocr, int* loctf, int* lcloo,
              int* lclof, int* lclf1, double* roctf);

#ifdef __cplusplus
}
#endif
