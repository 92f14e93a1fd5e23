// Locating a point on the ridge lines of a boundary surface: from a line point or a line
// edge, walk along the line edges towards the one whose closest point is nearest, and return
// that edge (ieclo), the barycentric coordinates of the closest point on it (iebar), the point
// (coon) and its distance (iedst, 1e25 when nothing was found). ierro 0 found, 1 not.
//
//   inpoed(4, nedge): end points, then the edge beyond end 1 and beyond end 2 (<= 0 at a line
//   end); ledge references; hp2ed / lp2ed the edges at each point; bconi(6, nboun) rows of
//   the background layout (2, 3 surface references, 4 kind, 6 number of line edges).
//   pmark / emark / mark stamps, advanced by the routines that stamp.
// iebar and coon always belong to ieclo. With iprt = 1 the routines print a trace;
// "germ-efr.mesh" is written only when the kernel debug flag dbugf is set as well.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Walk along the lines from point ipsta, trying every line edge at each closest end point met
   (100 points at most); with isur0 and isur1 both set, only across ridge-line vertices that
   carry both references. */
void kr_linloc(const int* ndimn, const int* nnode, const int* nconi, const int* npoin,
               const int* nboun, const int* np2ed, const int* nedge, const double* coord,
               const int* bconi, const int* lpoib, const int* inpoed, const int* hp2ed,
               const int* lp2ed, int* mark, int* pmark, int* emark, const int* ipcoo,
               const double* coop, const int* ipsta, const int* isur0, const int* isur1,
               const int* iref, int* ieclo, double* iebar, double* coon, double* iedst,
               const int* iprt, int* ierro);
/* The edge walk of kr_linloc from edge iedg0: both neighbours of an edge the point projects
   into are queued (32 at most over the call). ipclo = an end of the line near the point. */
void kr_flwlin(const int* ndimn, const int* nnode, const int* nconi, const int* npoin,
               const int* nboun, const int* nedge, const double* coord, const int* bconi,
               const int* lpoib, const int* inpoed, int* mark, int* pmark, int* emark,
               const double* coop, const int* iedg0, const int* isur0, const int* isur1,
               const int* iref, int* ieclo, int* ipclo, double* iebar, double* coon, double* iedst,
               const int* iprt, int* ierro);
/* Walk from edge iesta along lines of reference iref (< 1: any), restarting from the edges
   that meet the ends of every better edge found (100 on the stack). */
void kr_linloc0(const int* ndimn, const int* nnode, const int* nconi, const int* npoin,
                const int* nboun, const int* nedge, const double* coord, const int* bconi,
                const int* lpoib, const int* inpoed, const int* ledge, int* mark, int* emark,
                const int* ipcoo, const double* coop, const int* iesta, const int* iref, int* ieclo,
                double* iebar, double* coon, double* iedst, const int* iprt, int* ierro);
/* The straight walk of kr_linloc0: iedst on entry is the distance to beat; edges are stamped
   with the caller's mark; an edge of another reference ends it with ierro = 1. */
void kr_flwlin0(const int* ndimn, const int* nnode, const int* nconi, const int* npoin,
                const int* nboun, const int* nedge, const double* coord, const int* bconi,
                const int* lpoib, const int* inpoed, const int* ledge, int* mark, int* emark,
                const double* coop, const int* iedg0, const int* iref, int* ieclo, int* ipclo,
                double* iebar, double* coon, double* iedst, const int* iprt, int* ierro);
/* Projection onto the lines from scratch: the nearest admissible line point found in the point
   octree (query boxes widened by 4 ocbox a try), then kr_linloc from it; ipdst the distance. */
void kr_prjline(const int* chkbb, const int* chknr, const int* ndimn, const int* nnode,
                const int* nconi, const int* nconr, const int* npoin, const int* nboun,
                const int* nface, const int* nedge, const int* np2ed, const double* coord,
                const double* bconr, const int* lpoib, const int* bconi, const int* fbase,
                const int* bface, const int* fsufa, const int* lfasu, int* mark, int* pmark,
                int* fmark, int* emark, const int* inpoed, const int* hp2ed, const int* lp2ed,
                const int* npoci, const int* npocr, const int* nocta, const int* locta,
                const double* rocta, const double* comin, const double* icosca, const double* ocbox,
                const int* ipoin, const int* iconi, const int* isur0, const int* isur1,
                const double* coop, const double* conor, int* ieclo, int* ipclo, double* ipdst,
                double* coon, double* iebar, int* ierro);

#ifdef __cplusplus
}
#endif
