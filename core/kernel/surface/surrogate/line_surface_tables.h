// Adjacency tables of a line-and-surface CAD description (polyline points, lines made of
// points or of other lines, surfaces bounded by lines): active lines, lines and surfaces at
// each point, surfaces along each line, a compact numbering of line end points, and the two
// queries every user of the description needs (end points of a line, line joining two points).
//
// Lines live in llin1 with start pointers llin2 (line i starts at llin2(i-1), line 1 at 1):
// type, entry count, entries. Type 6 is a composite line of signed sub-line numbers; other
// types list polyline points. Surfaces are stored alike in lsur1/lsur2. Each adjacency table
// is a prefix layout: the entries of point p are x1(x2(p)+1) .. x1(x2(p+1)), x2(1) = 0.
// A table overflowing its capacity ends the run with code 2 after its messages.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Builds lactl, lsup1/2, ssup1/2, ssul1/2, lline, lpoli and lpol1 (its inverse). */
void caddastru(const int* npoli, const int* npol1, const int* nline, const int* nlin1,
               const int* nstol, const int* nsurf, const int* nsur1, const int* nstos,
               const int* llin1, const int* llin2, int* lactl, const int* lsur1, const int* lsur2,
               int* lpoli, int* lpol1, int* lline, const int* mlsup, int* lsup1, int* lsup2,
               int* nlsup, const int* mssup, int* ssup1, int* ssup2, int* nssup, const int* mssul,
               int* ssul1, int* ssul2, int* nssul, const int* msrev, const int* nsrev,
               const int* lsrev, const double* rsrev);

/* First and last point of line iline as it runs (a negative number runs backwards); a
   composite line resolves its first and last sub-lines with their signs composed. */
void lineendpo(const int* nstol, const int* nline, const int* llin1, const int* llin2,
               const int* iline, int* ipol0, int* ipol1);

/* The first line at ipol1 whose end points are {ipol1, ipol2}: iline, ierro 0; none: iline 0,
   ierro 1, silently. */
void filippn(const int* npoli, const int* npol1, const int* nline, const int* nstol,
             const int* nlsup, const int* llin1, const int* llin2, const int* lsup1,
             const int* lsup2, const int* ipol1, const int* ipol2, int* iline, int* ierro);

void idactli(const int* nstol, const int* nline, const int* nstos, const int* nsurf,
             const int* llin1, const int* llin2, int* lactl, const int* lsur1, const int* lsur2,
             const int* msrev, const int* nsrev, const int* lsrev, const double* rsrev);

void filisup(const int* mlsup, const int* npoli, const int* npol1, const int* nline,
             const int* nlin1, const int* nstol, const int* llin1, const int* llin2, int* lsup1,
             int* lsup2, int* nlsup);

/* lpoli and lhelp (npoli each) are work; lpoli is left cleared. */
void fisusup(const int* mssup, const int* npoli, const int* npol1, const int* nline,
             const int* nlin1, const int* nstol, const int* nsurf, const int* nsur1,
             const int* nstos, const int* llin1, const int* llin2, const int* lsur1,
             const int* lsur2, int* lpoli, int* lhelp, int* lline, int* ssup1, int* ssup2,
             int* nssup);

void fisusul(const int* nline, const int* nlin1, const int* nstol, const int* nsurf,
             const int* nstos, const int* llin1, const int* llin2, int* lline, const int* lsur1,
             const int* lsur2, const int* mssul, int* ssul1, int* ssul2, int* nssul);

void ggfrmpli(const int* npoli, const int* nline, const int* nstol, const int* llin1,
              const int* llin2, const int* lactl, int* lpoli);

#ifdef __cplusplus
}
#endif
