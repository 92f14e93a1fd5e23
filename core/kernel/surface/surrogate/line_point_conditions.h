// Boundary conditions and bodies of the lines and points of a line-and-surface CAD
// description (line_surface_tables.h): lines inherit from the surfaces they bound, points
// from the lines they end, under fixed code priorities and a body rule that favours fixed
// bodies; the geometry file's per-line and per-point records override what is inherited.
//
// bsurf(4, nsurf): code, value, body. bline(4, nbcol-1) and bendp(4, nbcop-1): line or point,
// code, value, body. blina(3, nline) and benpa(3, npoli) receive code, value, body.
// mvboi(nbbci, nbody): row 1 is a body's movement kind (0 fixed).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

void gtblin(const int* nline, const int* nbcol, const int* nstol, const int* nstos,
            const int* nsurf, const int* llin1, const int* llin2, int* blina, const int* bline,
            const int* lsur1, const int* lsur2, const int* bsurf, const int* iflow);

void gtbenp(const int* npoli, const int* nbcop, const int* nstol, const int* nline, int* benpa,
            const int* bendp, const int* llin1, const int* llin2, const int* blina,
            const int* iflow);

void gtbodylin(const int* nline, const int* nbcol, const int* nstol, const int* nstos,
               const int* nsurf, const int* llin1, const int* llin2, int* blina, const int* bline,
               const int* lsur1, const int* lsur2, const int* bsurf, const int* nbbci,
               const int* nbody, const int* mvboi);

void gtbodyendp(const int* npoli, const int* nbcop, const int* nstol, const int* nline, int* benpa,
                const int* bendp, const int* llin1, const int* llin2, const int* blina,
                const int* nbbci, const int* nbody, const int* mvboi);

/* The body kbody kept between a candidate ibody (movement kind itymv) and the current jbody
   (kind ktymv). */
void constrbod(const int* ibody, const int* itymv, const int* jbody, const int* ktymv, int* kbody);

#ifdef __cplusplus
}
#endif
