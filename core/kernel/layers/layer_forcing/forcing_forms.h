// The forcings' internal forms, for the drivers that build columns with them. Not exported.
#pragma once

#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/layers/forced_layer/layer_point_moves_forms.h"

namespace dravik::detail {

// The columns and normals of the forced layer, and the germs a forcing keeps current.
struct ForcedColumns {
  int nldat, nplay;
  int *bldat, *blprv, *blnxt;
  const double* blnor;
  const int *blcob, *blref;
  int nblref;
  int* fbase;
  double* metfd;
  const int* bsurf;
  int* ledge;
};

// The columns of an exported argument list.
inline ForcedColumns forced_columns(const int* mldat, const int* nplay, int* bldat, int* blprv,
                                    int* blnxt, const double* blnor, const int* blcob,
                                    const int* blref, const int* nblref, int* fbase, double* metfd,
                                    const int* bsurf, int* ledge) {
  return {.nldat = *mldat,
          .nplay = *nplay,
          .bldat = bldat,
          .blprv = blprv,
          .blnxt = blnxt,
          .blnor = blnor,
          .blcob = blcob,
          .blref = blref,
          .nblref = *nblref,
          .fbase = fbase,
          .metfd = metfd,
          .bsurf = bsurf,
          .ledge = ledge};
}

// The column top ip of layer record iv and the normal inor to follow from it.
struct ColumnTop {
  int iv, ip, inor;
};

// creafa's and creadg's codes.
int force_face(VolumeMesh& mesh, Boundary& bnd, Metric& mt, Measures& ms, Stamps& st,
               const ForcedColumns& lc, const ColumnTop& top);
int force_edge(VolumeMesh& mesh, Boundary& bnd, Metric& mt, Measures& ms, Stamps& st,
               const ForcedColumns& lc, const ColumnTop& top);

// After a split: the tetrahedra elsup(1..nesup) around the new point lose their colour and
// become the germs of their vertices and of the boundary points of their boundary faces.
void refresh_ball(VolumeMesh& mesh, Boundary& bnd, Measures& ms, Stamps& st,
                  const ForcedColumns& lc, int nesup, const int* elsup);

// Everything the layer drivers hand to the operators: their common argument list.
struct AlignRecords {
  VolumeMesh mesh;
  Boundary bnd;
  Metric mt;
  Measures ms;
  Stamps st;
  ForcedColumns lc;
  LayerFields fl;
  const double* blsiz;
  double sizlay;
  int nfabo;
  const int* bfabo;
};

}  // namespace dravik::detail
