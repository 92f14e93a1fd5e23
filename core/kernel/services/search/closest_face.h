// The triangle of a surface nearest to a point, on the side the point lies behind: local walks
// across face neighbours for many points at once, a single-point walk, and a brute-force
// search over a zone. Results: the face, the three shape functions of the nearest point on it
// and the distance. Face type 1 lies in the plane y = (largest y of its vertices). Every
// argument by address; arrays 1-based, column-major.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Lockstep walks of points 1..npoil from lfsta, at most mtryf sweeps. lface on return: 1
   inside a face, 2 oscillating, 3 off a free edge, 4 wrong side after a right one (these three
   with the nearest point on the edges of lfend), 5 to be searched by brute force, 0 unsettled.
   ksign = -1: points behind the faces count; 0: the side never stops a walk. */
void ficrf3v(const int* ndimn, const int* nnofa, const int* nbfai, const int* mtryf,
             const int* ksign, const int* npoin, const int* nface, const int* npoil,
             const int* lpoil, const int* bface, const int* lftyp, const int* fsufa,
             const double* coord, const int* lfsta, int* lfend, int* lfbef, int* lface, int* lfold,
             const double* cpoin, double* fshap, double* dista, double* dfold);
/* One walk from ifsta; a negative dista asks the caller for a brute-force search. */
void ficrf3(const int* ndimn, const int* nnofa, const int* nbfai, const int* npoin,
            const int* nface, const int* bface, const int* lftyp, const int* fsufa,
            const int* ifsta, int* iface, const double* coord, const double* cpoin, double* fshap,
            double* dista);
/* Nearest face behind the point among the faces of zone izone (all when izone < 1), within a
   box scaled to the start face ifsta (everywhere when ifsta <= 0); iface = 0 when none. */
void ficrf3bf(const int* ndimn, const int* nnofa, const int* nbfai, const int* npoin,
              const int* nface, const int* izone, const int* bface, const int* lftyp,
              const int* ifsta, int* iface, const int* lpzon, const double* coord,
              const double* cpoin, double* fshap, double* dista);
/* One chunk of it: faces nfac0..nfac1 inside cobox(3, 2) (minima, then maxima). */
void ficrf3bf_p(const int* ndimn, const int* nnofa, const int* nbfai, const int* npoin,
                const int* nface, const int* izone, const int* bface, const int* lftyp, int* iface,
                const int* lpzon, const double* coord, const double* cpoin, double* fshap,
                double* dista, const double* cobox, const int* nfac0, const int* nfac1);
/* Triangle neighbours esuel(nnode, nelem) across the edges opposite each vertex, from the
   triangles around each vertex (esup1, esup2); lppas and lpoin are npoin work entries. */
void fiese2b(const int* nnod1, const int* nnode, const int* nelem, const int* npoin,
             const int* npoi1, const int* nesup, const int* intmat, const int* esup1,
             const int* esup2, int* esuel, int* lppas, int* lpoin);

#ifdef __cplusplus
}
#endif
