// A discrete CAD description rebuilt from the face references alone: each boundary point a
// surface point, a line point or an end point; the lines between two references walked from
// their end points; on request the signed loop of lines around each surface, written as
// "d_cad.meshb" and "d_cad.ggen".
//
//   bface(nnode, nface), fsufa(nnode, nface), lfasu(nface); stamps mark, pmark, fmark.
//   bconi(nconi, mboun): point, 0, 0, kind (2 surface, 1 line, 0 end point), then the surface
//   reference of a surface point or the last line listing the point.
//   Line tables dlin1(4, mline), dlin2(mboun) as the line recovery gives them.
//   inpoed(2, medge) per reference: its first line and the face of the reference holding
//   that line's first edge. Loops: dsur1(2, nsurf) first and last entries in dsur2(mline),
//   +l for line l run forwards, -l backwards.
// Full tables end the run with the buffer code, inconsistent topology with the topology code;
// a completed loop phase ends it with the normal code 3 once the files are written (14 when
// they cannot be).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* msurf 0: points and lines only, nsur1 = nsur2 = 0. Otherwise the loops and the files, then
   the run ends. nelem, intmat, esuel, tmark and ledge are not read. */
void kr_dcad(const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
             const int* nface, const double* coord, const int* intmat, const int* esuel,
             const int* bface, const int* fsufa, const int* lfasu, int* mark, int* pmark,
             int* fmark, int* tmark, int* lpoib, const int* mboun, int* nboun, const int* nconi,
             int* bconi, const int* mline, int* nline, int* nlin2, int* dlin1, int* dlin2,
             const int* msurf, int* nsur1, int* nsur2, int* dsur1, int* dsur2, const int* medge,
             int* inpoed, int* ledge, int* ierro);

/* The lines at each end point: lcor1(3, mcor1) = (boundary number, first, last entry of
   lcor2); each line listed at the corner of its first and of its last point. An end point's
   kind becomes -c, c its corner number. npoin and nlin2 are not read. */
void cor2lin(const int* npoin, const int* nboun, const int* nconi, int* bconi, const int* lpoib,
             const int* nlin1, const int* nlin2, const int* dlin1, const int* dlin2,
             const int* mcor1, const int* mcor2, int* ncor1, int* ncor2, int* lcor1, int* lcor2);

/* srlin(1:nsrln) = the signed loop of lines around surface iref, from line ili0 and face iface
   of iref holding its first edge; at most msrln entries. Corners as cor2lin leaves them. */
void linesurf(const int* nnode, const int* npoin, const int* nboun, const int* nconi,
              const int* nface, const double* coord, const int* bconi, const int* lpoib,
              const int* bface, const int* fsufa, const int* lfasu, int* pmark, int* fmark,
              int* mark, const int* nlin1, const int* nlin2, const int* dlin1, const int* dlin2,
              const int* iref, const int* ili0, const int* iface, const int* ncor1,
              const int* ncor2, const int* lcor1, const int* lcor2, const int* msrln, int* nsrln,
              int* srlin, int* ierro);

#ifdef __cplusplus
}
#endif
