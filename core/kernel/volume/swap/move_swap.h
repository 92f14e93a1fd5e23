// Edge swaps that make a planned point move valid: the point stays where it is, the ball
// around it is re-connected until the target inverts none of its tetrahedra. Kernel routine,
// every argument by address, arrays 1-based and column-major.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Swaps edges at ipoi1 of the ball tetrahedra that the move of ipoi1 to coop would flatten or
   invert, round after round with a fresh ball, until none would. ierro 0 when the move is
   valid (the swaps made are kept); 1 when coop is the point's own place (warning) or no swap
   helps; 2 a layer point under icolor 1; 3 ielem dead; 100 a ball that cannot be walked. The
   swaps append after nelem and bring base, fbase, bface(4, .), tmark and ledge up to date;
   imem 1 when a swap lacked element room.
   No trial slot (npoin = mpoin) or over 100 inverted tetrahedra ends the run (code 2). */
void swap2mov(const int* ndimn, const int* nnode, const int* melem, const int* mpoin,
              const int* mboun, const int* mface, int* npoin, int* nelem, int* nface, double* coord,
              int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu, int* nboun,
              const int* nconi, const int* nconr, int* bconi, double* bconr, int* lpoib, int* lpoin,
              const int* nsurf, const int* bsurf, double* met, double* dispw, double* grapw,
              double* metfd, double* field, const int* ipoi1, const int* ielem, const double* coop,
              double* velem, double* qelem, double* aface, double* qface, const int* icrit,
              const double* htar2, const double* tolqua, const double* gqmax, int* base, int* fbase,
              int* fmark, int* tmark, int* mark, const int* icolor, const int* colpoi,
              const int* coltet, const int* mesup, int* nesup, int* elsup, int* ilsup,
              double* vlsup, double* qlsup, int* ledge, int* imem, int* ierro);

#ifdef __cplusplus
}
#endif
