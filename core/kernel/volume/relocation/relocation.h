// Vertex relocation: one vertex moved to a proposed position when the position lies in its old
// ball and every tetrahedron and boundary triangle of the ball stays valid and good enough in
// the metric. The trial position is scored in the spare slot npoin + 1 of coord and met (so
// npoin < mpoin is needed), never in a copy of the ball; a refusal leaves every live entity as
// it was. Kernel routines: every argument by address, arrays 1-based, column-major.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Moves ipoi1 to coop (a surface vertex, kind 2, to its projection on the ball triangles when
   iproj = 1), its metric interpolated from the old ball. Germs: ielem (a live tetrahedron
   holding ipoi1, checked when nelem > 0) and, for a surface vertex, iface (a live boundary
   triangle holding it; below 1 for an interior vertex). Refusal tests, each off when its bound
   is 0 or below: hloc2 (squared-height floor), tolqua / gqmax (worst tetrahedron quality
   relative / absolute), solqua / sqmax (the same on triangles). On acceptance coord, met, the
   ball's velem, qelem, helem, aface, qface and bconr(3:5) (= conor) are written.
   ierro: 0 moved; 1 refused at entry or ball search failed (imem = 1: no spare slot); 3 no
   ball triangle under the projection; 4 / 5 triangle quality; 6 no ball tetrahedron holds the
   position; 7 non-positive volume or height below the floor; 8 / 9 tetrahedron quality; 10 the
   face normals turn away from the vertex normals. The ball and the new measures of its
   entities, in ball order, are left in the lists. */
void movptoemet(const int* ndimn, const int* nnode, const int* melem, const int* mpoin,
                const int* mboun, const int* mface, const int* npoin, const int* nelem,
                const int* nface, double* coord, const int* intmat, const int* esuel,
                const int* bface, const int* fsufa, const int* lfasu, const int* nboun,
                const int* nconi, const int* nconr, const int* bconi, double* bconr,
                const int* lpoib, const int* lpoin, double* met, const int* ipoi1, const int* ielem,
                const int* iface, const double* coop, const double* conor, const int* iproj,
                double* velem, double* qelem, double* helem, double* aface, double* qface,
                const int* icrit, const double* hloc2, const double* tolqua, const double* gqmax,
                const double* solqua, const double* sqmax, int* fmark, int* tmark, int* mark,
                const int* mfsup, int* nfsup, int* fasup, int* ifsup, double* afsup, double* qfsup,
                const int* mesup, int* nesup, int* elsup, int* ilsup, double* vlsup, double* qlsup,
                double* hlsup, int* imem, int* ierro);

/* The boundary-layer form: also carries the wall distance dispw and field to the new
   position; a surface vertex always goes to its projection, no ball triangle may tilt by more
   than 10 degrees, triangle qualities are held to tolqua / gqmax, htar2 is the height floor as
   given, bconr is not written. ierro: 0 moved; 1 ipoi1 not live, ielem not a live
   tetrahedron, surface ball search failed or a new triangle degenerate; 2 boundary point not
   on a surface; 3 iface < 1; 4 iface deleted; 5 iface without ipoi1; 6 no spare slot (imem =
   1); 7 tilt; 8 no ball triangle under the projection; 9 / 10 triangle quality; 11 volume ball
   search failed; 12 no ball tetrahedron holds the position; 13 non-positive volume or low
   height; 14 / 15 tetrahedron quality. ietet names the tetrahedron of codes 13 and 14. */
void movptoemetbl(const int* ndimn, const int* nnode, const int* melem, const int* mpoin,
                  const int* mboun, const int* mface, const int* npoin, const int* nelem,
                  const int* nface, double* coord, const int* intmat, const int* esuel,
                  const int* bface, const int* fsufa, const int* lfasu, const int* nboun,
                  const int* nconi, const int* nconr, const int* bconi, const double* bconr,
                  const int* lpoib, const int* lpoin, const int* nsurf, const int* bsurf,
                  double* met, double* dispw, double* field, const int* ipoi1, const int* ielem,
                  const int* iface, const double* coop, double* velem, double* qelem, double* helem,
                  double* aface, double* qface, const int* icrit, const double* htar2,
                  const double* tolqua, const double* gqmax, int* fmark, int* tmark, int* mark,
                  const int* mesup, int* nesup, int* elsup, int* ilsup, double* vlsup,
                  double* qlsup, double* hlsup, int* imem, int* ierro, int* ietet);

#ifdef __cplusplus
}
#endif
