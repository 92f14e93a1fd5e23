// Where the cavity operator's driver keeps its face and edge lists: in per-thread work storage
// (the main operator) or in memory its caller hands over (the work-memory forms). One driver
// serves both; only the origin of these lists differs.
#pragma once

#include <cstdint>

namespace dravik::detail {

struct DriverLists {
  int mfacel, mcomp, mhash, medgl;
  // Local copy of the face cavity: bfacel, fsufal (nnode, mfacel), lfasul, fmarkl, lflpo1.
  int *bfacel, *fsufal, *lfasul, *fmarkl, *lflpo1;
  // New faces: fanew, fsnew (nnode, mfacel), lfnew, mknew, fmnew, lfacn, lelen.
  int *fanew, *fsnew, *lfnew, *mknew, *fmnew, *lfacn, *lelen;
  // Surface components (mcomp each).
  int *cmpco, *cmpge, *cmpip;
  // Edge hash of the new faces: head (mhash), ledge (6, medgl), lifa (3, medgl).
  int *head, *ledge, *lifa;
};

// The driver of insmetgen00 on the given lists (null: its own per-thread lists).
void insmetgen_driver(int64_t* izor, const int* niopt, const int* iiopt, const double* diopt,
                      const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                      const int* melem, const int* mpoin, const int* mboun, const int* mface,
                      const int* npoin, const int* nboun, int* nelem, int* nface,
                      const double* coord, int* intmat, int* esuel, int* bface, int* fsufa,
                      int* lfasu, const int* lpoib, const int* lpoin, const int* bconi,
                      const double* bconr, const int* ipoi1, const double* met, const int* ngefa,
                      const int* gefac, double* velem, double* helem, double* qelem, double* aface,
                      double* qface, int* pmark, int* fmark, int* tmark, int* mark,
                      const int* nsurf, const int* blref, const int* colpoi, int* coltet,
                      const int* colfac, const int* mni, const int* mline, const int* nline,
                      const int* linep, const int* mfsup, int* nfsup, int* fasup, const int* mesup,
                      int* nesup, int* elsup, int* imem, const int* nstat, int* istat,
                      double* rstat, int* ierro, const DriverLists* given);

}  // namespace dravik::detail
