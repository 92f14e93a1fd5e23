// The argument list of the two curved edge passes gathered into one record, filled by name by
// their exported forms; the passes read it through its named fields. Not exported.
#pragma once

#include <stdint.h>

namespace dravik::detail {

struct EdgePass {
  int64_t* izor;
  const int* nopt;
  int* iopt;
  double* dopt;
  int ndimn, nnode, nnodh, nconi, nconr, mpoin, melem, mface, mboun;
  int *npoin, nelem, *nface, *nboun;
  double* coord;
  const int *intmat, *esuel;
  int *bface, *bfaho, *lfasu, *fsufa, *bconi;
  double* bconr;
  int *fbase, *lpoib, *lpoin, *pmark, *tmark, *fmark, *mark;
  double *met, *aface, *qface;
  const int *fxsurf, *nline, *taglin, *ndomn, *tagvol;
  int* icrit;
  const double *htar2, *qtol, *qfmax;
  // Candidates: (face, local edge) pairs.
  int ncand;
  const int* cand;
  // The split zeroes refused[2 * (o - 1)] of a candidate the closeness filters refuse.
  int* refused;
  int* colpoi;
  const int* coltet;
  // The background surface (geometry).
  const int *iback, *npoib, *nboub, *nfacb, *nedgb, *np2ed;
  const double* coorb;
  const int *bfacb, *lfasb, *fsufb;
  const double* rfacb;
  const int *inpoeb, *ledgb, *hp2ed, *lp2ed, *lpobb, *bboni;
  const double* bbonr;
  int *markb, *pmarb, *fmarb, *emarb;
  const int *fbasb, *nnoeh, *inpohb, *bhacb;
  // Counters.
  int *ndone, *nop, *nrej;
  int merror;
  int *failures, *nffro, *lffro, *nfwrk, *lfwrk;
  // The background mesh (metric).
  const int *npobk, *nbobk, *nelbk, *nfabk;
  const double* coobk;
  const int *lpbbk, *bcibk;
  const double *bcrbk, *metbk;
  int* gerbk;
  const int *intbk, *esubk, *bfabk, *fsubk, *lfabk;
  const double* rfabk;
  int *marbk, *tmrbk, *fmrbk, *memspa;
  int iprt;
  int* imem;

  int v(int j, int f) const { return bface[static_cast<std::ptrdiff_t>(nnode) * (f - 1) + j - 1]; }
  int link(int j, int f) const {
    return fsufa[static_cast<std::ptrdiff_t>(nnode) * (f - 1) + j - 1];
  }
  int node(int j, int f) const { return bfaho[3 * static_cast<std::ptrdiff_t>(f - 1) + j - 1]; }
  // The owning tetrahedron of face f (0 without one, or without the row).
  int owner(int f) const { return nnode >= 4 ? v(4, f) : 0; }
  int record(int p) const { return lpoib[p - 1]; }
  int kind(int p) const {
    const int ib = record(p);
    return ib >= 1 ? bconi[static_cast<std::ptrdiff_t>(nconi) * (ib - 1) + 3] : -1;
  }
};

// The collapses and the splits of the candidate lists.
void collapse_short_edges(const EdgePass& a);
void split_long_edges(const EdgePass& a);

}  // namespace dravik::detail

namespace dravik::detail {

// The cavity fasup(1:nfsup) replaced by the star of ipins through the curved cavity operator
// (doopt 1, the pass's quality bound qfmax * qtol when qtol > 0): its code. The lines
// linep(2, nlinp) / lineh are handed on.
int curved_star(const EdgePass& a, int ipins, int nfsup, int* fasup, int nlinp, int* linep,
                int* lineh, int ngrow);
// A refusal for want of room in the mesh (the operator's capacity codes with the arrays nearly
// full), which compaction can mend.
bool out_of_room(const EdgePass& a, int ierro, int nfsup);
// After a change that made faces nfac0 + 1 .. nface around ipins, freeing nbfree boundary
// points, npfree points and nffree faces: the lists take the new faces, the mesh edge hash of
// the new faces is checked (a fault ends the run with code 8 after `what`), the work-space
// counters advance. True when compaction is due.
bool after_change(const EdgePass& a, int nfac0, int ipins, int nbfree, int npfree, int nffree,
                  const char* what);
// " -- error " lines of the failure counts istat(1:200) under `title`, at iprt >= 1.
void report_failures(const EdgePass& a, const char* title, const int* istat);

}  // namespace dravik::detail
