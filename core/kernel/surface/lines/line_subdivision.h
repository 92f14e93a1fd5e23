// Subdivision of a boundary line into segments of equal metric length close to one: the
// length of a polyline in a metric field, the new point list of a line of the mesh (points on
// the line's spline, with metrics, boundary records and their places on the background
// geometry), and the same cut of a bare curve given its own point, parameter and metric
// arrays. Kernel routines, arguments by address, 1-based lists.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* len = the metric length (logarithmic law) of the polyline linep(1:nlinp) in met(6, *);
   segments between equal entries are skipped. npoin and iclos are not read. */
void kr_lenseg(const int* ndimn, const int* npoin, const double* coord, const double* met,
               const int* nlinp, const int* linep, const int* iclos, double* len);

/* The new line linea(1:nlina) of the old line linep (metric length lenlin in metlin): kept old
   points and created points (npoin, nboun raised) every lenlin / (nnewp + 1); lposp the old
   segment of each entry. ierro: 0, or 1 after a capacity failure or a created point that could
   not be placed on the background lines (the caller abandons the line). */
void kr_subline(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                const int* mpoin, const int* mboun, int* npoin, int* nboun, const int* nface,
                double* coord, int* base, int* lgerm, int* lpoib, int* bconi, double* bconr,
                double* met, double* metsrf, double* metlin, int* colpoi, int* gerbk, int* pmark,
                int* nnewp, const int* nlinp, const int* linep, const int* iclos,
                const double* lenlin, const int* ref, const int* mlinp, int* nlina, int* linea,
                int* lposp, const int* ispli, const int* npasp, const int* npoli,
                const double* splin, int* iback, const int* npoib, const int* nboub,
                const int* nfacb, const int* nedgb, const int* np2ed, const double* coorb,
                const int* bfacb, const int* lfasb, const int* fsufb, const double* rfacb,
                const int* inpoeb, const int* hp2ed, const int* lp2ed, const int* lpobb,
                const int* bboni, const double* bbonr, int* markb, int* pmarb, int* fmarb,
                int* emarb, const int* fbasb, const int* npobk, const int* nfabk,
                const double* coobk, const double* metbk, const int* bfabk, const int* fsubk,
                const int* lfabk, const double* rfabk, int* marbk, int* fmrbk, const int* nref,
                const int* lref, int* ierro);

/* The same cut of a bare curve: new points in coord, param and metlin from npoin + 1 on.
   ierro = 1 on a capacity failure, untouched otherwise. ref is not read. */
void kr_sublineloc(const int* ndimn, const int* mpoin, int* npoin, double* coord, double* param,
                   double* metlin, int* nnewp, const int* nlinp, const int* linep, const int* iclos,
                   const double* lenlin, const int* ref, const int* mlinp, int* nlina, int* linea,
                   int* lposp, int* ierro);

#ifdef __cplusplus
}
#endif
