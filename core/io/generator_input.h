// The grid-generator input file "dravik.inp.ggen": a polyline geometry (points, lines,
// surfaces), boundary conditions, element sizes, discrete faces, a background grid with sources
// and an optional tail of generator settings. The sizing pass reads it once to size the
// arrays, leaves it open and rewound on input channel 40, and the reader fills them and closes
// the channel, on every way out.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Capacities of the arrays from the counts of "dravik.inp.ggen" (".R" for run nfrun >= 1),
   opened on channel 40 when iopen != 0; the file is left open and rewound. A missing or
   unreadable file ends the run with code 14, a line or surface of more than 25001 entries
   with code 2. */
void arr_sizeggen(const int* nfrun, int* mpoli, int* mline, int* msurf, int* mtrsf, int* mfdsc,
                  int* irans, int* nemsh, const int* iopen, int* mpoib, int* msoub);

/* Reads the file open on channel 40 into the caller's arrays, then closes the channel. A full
   capacity ends the run with code 2; an unreadable mandatory section, an index out of its
   range or an undefined option with code 14. */
void inbound(const int* ndimn, const int* nnode, const int* nremi, const int* nungg,
             const int* nusou, const int* mpoli, const int* mline, const int* mstol, int* npoli,
             int* nline, int* nstol, int* nbcop, int* nbcol, int* llin1, int* llin2, int* bendp,
             int* bline, int* blibe, double* cooli, double* rlibe, const int* msurf,
             const int* mstos, int* nsurf, int* nstos, const int* mdomn, int* bsurf, int* lsur1,
             int* lsur2, int* bsubl, int* bsudo, double* rsubl, const int* mfdsc, int* nfdsc,
             int* bfdsc, const int* meleb, const int* mpoib, const int* msoub, int* neleb,
             int* npoib, int* nsoub, int* intmab, int* inremb, double* coorb, double* unknb,
             int* lsoub, double* sourb, double* displ, double* disli, double* dissu, double* disdo,
             double* cincr, double* cfacl, int* nhref, int* nimpp, int* nblow, double* cfblw,
             int* ntblw, int* ncrsu, int* ncrsv, double* toscc, double* tolo5, double* tolo6,
             double* tolo7, double* tolo10, int* nblmn, int* nforo, const int* mpdef, int* npdef,
             int* lpdef, double* rpdef, const int* msrev, int* nsrev, int* lsrev, double* rsrev,
             int* nmxre, double* anref, double* dmibg, double* dmabg, double* cinbg, int* nedbg,
             double* ardbg1, double* drdbg1, double* ardbg2, double* drdbg2, int* niask, int* ncart,
             double* dcart, int* navce, int* nemsh);

/* rva(1..n) = rc. */
void rfilvc_s(const int* n, double* rva, const double* rc);
/* The parameter-card help, on channel ichan (6: standard output). */
void wrt_ggenparaform(const int* ichan);

#ifdef __cplusplus
}

namespace dravik::detail {
// True while the generator input file is open on channel 40.
bool generator_input_open();

namespace ggen {
struct GgenShapes {
  int ndimn, nnode, nremi, nungg, nusou;
};

// The caller's arrays and their capacities.
struct GgenTables {
  int mpoli, mline, mstol, msurf, mstos, mdomn, mfdsc, meleb, mpoib, msoub, mpdef, msrev;
  int *llin1, *llin2, *bendp, *bline, *blibe, *bsurf, *lsur1, *lsur2, *bsubl, *bsudo, *bfdsc;
  int *intmab, *inremb, *lsoub, *lpdef, *lsrev;
  double *cooli, *rlibe, *rsubl, *coorb, *unknb, *sourb, *displ, *disli, *dissu, *disdo;
  double *rpdef, *rsrev;
};

struct GgenCounts {
  int npoli = 0, nline = 0, nstol = 1, nbcop = 1, nbcol = 1, nsurf = 0, nstos = 1, nfdsc = 1;
  int neleb = 0, npoib = 0, nsoub = 1, npdef = 1, nsrev = 1;
};

// The generator settings of the optional tail, with their defaults.
struct GgenTail {
  int nhref = 0;
  double cfacl = 1.0, cincr = 2.2;
  int nimpp = 2, nblow = 0;
  double cfblw = 0.0;
  int ntblw = 1, ncrsu = 0, ncrsv = 0;
  double toscc = 0.8, tolo5 = 0, tolo6 = 0, tolo7 = 0, tolo10 = 0;
  int nblmn = 0, nforo = 1, nmxre = 0;
  double anref = 20.0, dmibg = 0.0, dmabg = 1e12, cinbg = 1.5;
  int nedbg = 0;
  double ardbg1 = 50.0, drdbg1 = 0.0, ardbg2 = 15.0, drdbg2 = 0.0;
  int niask = 0, ncart = 0;
  double dcart = 0.0;
  int navce = 1, nemsh = 0;
};

// Reads the whole file open on channel 40 into the caller's tables, then closes it.
void read_generator_file(const GgenShapes& sh, const GgenTables& t, GgenCounts& c, GgenTail& s);
}  // namespace ggen
}  // namespace dravik::detail
#endif
