// Corner-5 points of a boundary layer: points joined by sharp wall edges (tag 5 of the wall edge
// tags) to three or more neighbours, such as the corners of a box-shaped body meshed outside;
// the lines of sharp edges; the trial prisms of the layer faces and their repair around the
// corners. Kernel routines: every argument by address.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Gives every corner-5 point type 6 (row 2 of its bldat record) and prints their number. */
void markcor5(const int* ndimn, const int* nnode, const int* mpoin, const int* npoin,
              const int* nface, const int* nedge, double* coord, const int* bface,
              const int* lfasu, const int* fsufa, const int* esufa, int* mark, int* pmark,
              int* fmark, int* base, const int* inpoed, const int* ledge, const double* vedge,
              const int* mldat, const int* nlcob, const int* nplay, const int* nlnor, int* bldat,
              const int* blprv, const double* blnor, const double* blsiz, int* blcob,
              const double* rface, const int* nsurf, const int* blref);
/* Rebuilds base, lists the corner-5 points in lcor5 (more than mcor5: code 2), and repairs the
   trial prisms around each corner by shortening or merging the tops of the neighbouring
   normals; the merges are written into rows 2 and 3 of their blcob records. Returns after the
   last corner, or when a face ball cannot be listed. */
void correct_cor5(const int* ndimn, const int* nnode, const int* mpoin, const int* npoin,
                  const int* nface, const int* nedge, double* coord, const int* bface,
                  const int* lfasu, const int* fsufa, const int* esufa, int* mark, int* pmark,
                  int* fmark, int* base, const int* inpoed, const int* ledge, const double* vedge,
                  const int* mldat, const int* nlcob, const int* nplay, const int* nlnor, int* bldat,
                  const int* blprv, const double* blnor, const double* blsiz, int* blcob,
                  const double* rface, const int* nsurf, const int* blref,
                  const int* mcor5, int* ncor5, int* lcor5, int* ledg1);
/* correct_cor5, one line of sharp edges traced, then ledg1(f) = 1 for every layer face whose
   trial prism on the first normals is invalid (coord(:, npoin+1..npoin+3) scratch; mpoin below
   npoin + 3 ends the run with code 2). */
void norcor(const int* ndimn, const int* nnode, const int* mpoin, const int* npoin,
            const int* nface, const int* nedge, double* coord, const int* bface,
            const int* lfasu, const int* fsufa, const int* esufa, int* mark, int* pmark,
            int* fmark, int* base, const int* inpoed, const int* ledge, const double* vedge,
            const int* mldat, const int* nlcob, const int* nplay, const int* nlnor, int* bldat,
            const int* blprv, const double* blnor, const double* blsiz, int* blcob,
            const double* rface, const int* nsurf, const int* blref, int* ledg1);
/* The line of tag-5 edges from edge iedge of face iface in direction dir (1: its first end
   first): line5(1..nline), edge5 the edge into each point (the first two: iedge). */
void getline5(const int* ndimn, const int* nnode, const int* mpoin, const int* npoin,
              const int* nface, const int* nedge, const int* bface, const int* lfasu,
              const int* fsufa, const int* esufa, const int* inpoed, const int* ledge,
              const int* ledg1, int* mark, int* pmark, int* fmark, int* iface, const int* iedge,
              const int* dir, const int* mline, int* nline, int* line5, int* edge5);
/* One step of a line from ipoin (come from ilast, iface a face holding it): inext, inexf, iedge
   zero at a branch or an end; ierro 1 when the face ball fails. */
void nextpoint5(const int* nnode, const int* npoin, const int* nface, const int* nedge,
                const int* bface, const int* fsufa, const int* lfasu, const int* esufa,
                const int* inpoed, const int* ledge, const int* ledg1, int* pmark, int* fmark,
                int* mark, const int* ipoin, const int* ilast, const int* iface, int* inext,
                int* inexf, int* iedge, int* ierro);
/* Joins two half-lines traced from one edge in opposite directions; flags their edges. */
void mergline5(const int* mline, const int* nedge, const int* nlin1, const int* nlin2,
               const int* lin1, const int* lin2, const int* edg1, const int* edg2, int* ledg1,
               int* nline, int* line);
/* size: the mean of height / (rface . nor) over the layer faces of the ball facing the normal;
   none: size = height, ierro 1. */
void corsiz(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
            const double* coord, const int* bface, const int* lfasu, const double* rface,
            const int* nsurf, const int* blref, const int* ip, const int* nfsup,
            const int* fasup, const double* nor, const double* height, double* size, int* ierro);
/* inor(1..3): the normal of each vertex of face ifa for its trial prism; ierro 1 when a vertex
   has no usable normal. */
void simufaprism(const int* ndimn, const int* nnode, const int* npoin, const int* nface,
                 const int* nedge, const double* coord, const int* bface, const int* fsufa,
                 const int* esufa, const int* lfasu, const double* rface, const int* inpoed,
                 const int* ledge, const double* vedge, const int* iopt, const int* ifa,
                 const int* mldat, const int* nlcob, const int* nplay, const int* nlnor,
                 const int* bldat, const int* blprv, const double* blnor, const double* blsiz,
                 const int* blcob, int* inor, int* ierro);

#ifdef __cplusplus
}
#endif
