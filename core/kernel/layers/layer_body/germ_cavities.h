// Germ cavities of the single-normal layer road: the ball of a front point cut down to its
// uncoloured tetrahedra, which must stay face-connected, with the boundary faces of what is
// left.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Zeroes the entries of elsul(1..nesul) naming coloured tetrahedra. ierro: 0, 1 nothing left,
   2 what is left is not face-connected. Raises mark by 2. */
void remcoltet(const int* nnode, const int* nelem, const int* intmat, const int* esuel, int* mark,
               int* tmark, const int* coltet, const int* nesul, int* elsul, int* ierro);

/* The ball of ip from iebas (reduced by remcoltet when icol = 1) into elsup(1..nesup), its
   boundary faces into fasup(1..nfsup); ierro is remcoltet's code, the germ then empty. */
void redublgerm0(const int* iblnd, const int* icol, const int* ilayer, const int* ndimn,
                 const int* nnode, const int* nconi, const int* nconr, const int* npoin,
                 const int* nboun, const int* nelem, const int* nface, const int* nsurf,
                 const double* coord, const int* lpoib, const int* lpoin, const int* bconi,
                 const double* bconr, const int* ip, const int* iebas, const int* npoi1,
                 const double* blnor, const int* bface, const int* fsufa, const int* lfasu,
                 const int* blref, const int* intmat, const int* esuel, const int* coltet,
                 const int* colfac, const int* colpoi, int* mark, int* pmark, int* fmark,
                 int* tmark, const int* mesup, int* nesup, int* elsup, int* ilsup, const int* mfsup,
                 int* nfsup, int* fasup, int* ifsup, int* ierro);

/* The new point above ip (created as point npoin + 1 when iblnd != 0, with a boundary record
   when ip has one and blcob(1) != 0) at blsiz along blnor (1.2 blsiz for a created point), and
   its germ: the ball of ip from ielem and, for a created boundary point, the surface ball of ip
   from iface; with icol = 1 the coloured tetrahedra and the faces lying wholly in layers
   ilayer - 1 and ilayer stay out. */
void creablgerm(const int* iblnd, const int* icol, const int* ndimn, const int* nnode,
                const int* mpoin, int* npoin, const int* mboun, int* nboun, const int* nface,
                const int* nelem, const int* nconi, const int* nconr, double* coord, int* lpoib,
                int* lpoin, int* bconi, double* bconr, const int* bface, const int* fsufa,
                const int* lfasu, const int* intmat, const int* esuel, const int* coltet,
                const int* colfac, const int* colpoi, int* mark, int* fmark, int* tmark,
                const int* ip, const int* iface, const int* ielem, const int* ilayer,
                const int* nlcob, const double* blsiz, const double* blnor, const int* blcob,
                int* npoi1, int* nbou1, const int* mesup, int* nesup, int* elsup, int* ilsup,
                const int* mfsup, int* nfsup, int* fasup, int* ifsup);

/* An earlier entry: creates point npoin + 1 at 1.2 (coord(ipoi1) - coord(ip)) beyond ip (with
   a boundary record copied from ipoi1's when it has one), builds its germ through redublgerm0
   and then always ends the run (code 15): it never inserts the point. */
void insblpoint(const int* icol, const int* ndimn, const int* nnode, const int* mpoin,
                const int* mboun, const int* melem, const int* mface, int* npoin, int* nboun,
                const int* nface, const int* nelem, const int* nconi, const int* nconr,
                double* coord, int* lpoib, int* lpoin, int* bconi, double* bconr, const int* bface,
                const int* fsufa, const int* lfasu, const int* intmat, const int* esuel,
                const double* velem, const double* aface, const int* coltet, const int* colfac,
                const int* colpoi, const int* base, const int* fbase, int* mark, int* pmark,
                int* fmark, int* tmark, const int* ip, const int* iface, const int* ielem,
                const int* ipoi1, const int* iblsf, const int* nsurf, const int* blref, int* npoi1,
                int* nbou1, const int* mesup, int* nesup, int* elsup, int* ilsup, const int* mfsup,
                int* nfsup, int* fasup, int* ifsup, int* ierro);

#ifdef __cplusplus
}

#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/layers/layer_insertion/insertion_pass.h"

namespace dravik::detail {

// The germ of layer point ip (as redublgerm0): its ball from iebas into cav's element list,
// without the coloured tetrahedra when icol = 1, and the ball's boundary faces into cav's face
// list; returns remcoltet's code. npoi1 names the upper point in the messages.
int point_germ(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Measures>& meas, const Stamps& st,
               const LayerCavityLists& cav, int icol, int ip, int iebas, int npoi1);

// The point a germ grows from: above ip at blsiz along blnor (blcob its normal's record), with
// the ball of ip from ielem and the surface ball from iface; iblnd != 0 creates the point, icol
// = 1 keeps the layers ilayer - 1 and ilayer out.
struct GermRequest {
  int iblnd = 0, icol = 0;
  int ip = 0, iface = 0, ielem = 0, ilayer = 0;
  double blsiz = 0;
  const double* blnor = nullptr;
  const int* blcob = nullptr;
};

// The new point and its germ (as creablgerm): mesh gives the sizes, tetrahedra and faces read;
// the point is added to the counts and coordinates of pts and, with a boundary record, to rec.
void create_point_germ(const ReadOnly<VolumeMesh>& mesh, const VolumeMesh& pts,
                       const ReadOnly<Boundary>& faces, const Boundary& rec,
                       const ReadOnly<Measures>& meas, const Stamps& st,
                       const LayerCavityLists& cav, const GermRequest& req, int* npoi1, int* nbou1);

}  // namespace dravik::detail
#endif
