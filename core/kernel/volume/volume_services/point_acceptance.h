// Acceptance of candidate points against the point filter (point_filter.h): a candidate is
// rejected when a stored point lies at metric length 0.71 or less from it, lengths taken in
// the metrics of both ends (met(6, .) of the stored points, metpo of the candidate). The
// candidate's own leaf is measured exactly, the leaves meeting a search box around it with
// the fast length. ikeep 1 accepted, 0 rejected; ierro 1 (and ikeep 0) when a query list
// overflowed. Every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Metric length of x1 - x2 between met1 and met2 for an acceptance test: 0 for a null or
   degenerate length, 10 when both squared lengths exceed 2, else the logarithmic mean. */
double getlenedgfast3(const double* x1, const double* met1, const double* x2, const double* met2);

/* A volume candidate coopo with metric metpo. */
void keeppoint(const int* ndimn, const int* npoci, const int* npocr, const int* mocta,
               const int* nocta, const int* npoin, const double* coord, const double* met,
               const double* coopo, const double* metpo, const int* locta, const double* rocta,
               int* ikeep, int* ierro);
/* The box stage: the stored points of the leaves meeting [vmins, vmaxs]. nclop counts the
   points of the leaves done before the answer was known. */
void filcloser(const int* ndimn, const int* npoci, const int* npocr, const int* npoin,
               const int* nocta, const double* coord, const double* met, const int* locta,
               const double* rocta, const double* coopo, const double* metpo, const double* vmins,
               const double* vmaxs, int* nclop, int* ikeep, int* ierro);

/* keeppoint and filcloser that print every length they compare. */
void keeppointdebug(const int* ndimn, const int* npoci, const int* npocr, const int* mocta,
                    const int* nocta, const int* npoin, const double* coord, const double* met,
                    const double* coopo, const double* metpo, const int* locta, const double* rocta,
                    int* ikeep, int* ierro);
void filcloserdebug(const int* ndimn, const int* npoci, const int* npocr, const int* npoin,
                    const int* nocta, const double* coord, const double* met, const int* locta,
                    const double* rocta, const double* coopo, const double* metpo,
                    const double* vmins, const double* vmaxs, int* nclop, int* ikeep, int* ierro);

/* keeppoint and filcloser that list in list(1:nlist), up to mlist, the points of the box stage
   that passed their test. */
void keeppointlist(const int* ndimn, const int* npoci, const int* npocr, const int* mocta,
                   const int* nocta, const int* npoin, const double* coord, const double* met,
                   const double* coopo, const double* metpo, const int* locta, const double* rocta,
                   int* ikeep, const int* mlist, int* nlist, int* list, int* ierro);
void filcloserlist(const int* ndimn, const int* npoci, const int* npocr, const int* npoin,
                   const int* nocta, const double* coord, const double* met, const int* locta,
                   const double* rocta, const double* coopo, const double* metpo,
                   const double* vmins, const double* vmaxs, int* nclop, int* ikeep,
                   const int* mlist, int* nlist, int* list, int* ierro);

/* A surface candidate with unit normal norpo: only boundary points facing the same way
   (norpo . bconr(3:5, .) > 0) and corner or line points (bconi(4, .) <= 1) take part. ifilt:
   the point of the own leaf that rejected it, else 0. */
void keeppointsurf(const int* ndimn, const int* npoci, const int* npocr, const int* mocta,
                   const int* nocta, const int* nconi, const int* nconr, const int* nboun,
                   const int* npoin, const double* coord, const int* lpoib, const int* bconi,
                   const double* bconr, const double* met, const double* coopo, const double* metpo,
                   const double* norpo, const int* locta, const double* rocta, int* ikeep,
                   int* ifilt, int* ierro);
void filclosersurf(const int* ndimn, const int* npoci, const int* npocr, const int* nconi,
                   const int* nconr, const int* nboun, const int* npoin, const int* nocta,
                   const double* coord, const int* lpoib, const int* bconi, const double* bconr,
                   const double* met, const int* locta, const double* rocta, const double* coopo,
                   const double* metpo, const double* norpo, const double* vmins,
                   const double* vmaxs, int* nclop, int* ikeep, int* ierro);

#ifdef __cplusplus
}
#endif
