// The metric tool's error modes: the Lp interpolation error of an analytic function at degree
// k over a mesh (or of a CAD face over its parameter mesh), and the geometric error of the
// straight or second-order parameter triangles of a CAD face lifted onto it.
#pragma once

#include "core/cad_model/model.h"
#include "ruzarezo/tool/command_line.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 0 after a run, which appends "dof error" to OutNam.txt; 1 for no record, no input, a mesh that
   cannot be opened or has no elements, or no function; 2 when the CAD face cannot be opened; 3
   for a function or solution named in surface mode or both named. */
int gpk_ErrorLp(RuZarezoParser* par);
/* The sum over the triangles of the integral of |distance|^Lp; OutNam gains "vertices error"
   and OutNam.meshb the lifted mesh with the error class of each second-order triangle. -1 when
   the mesh cannot be opened. A face that cannot be opened ends the run (file error), one that
   cannot be evaluated a failed operator. */
double gpk_SurfError(RuZarezoParser* par);
/* The integral over one parameter triangle of degree ordTri (1 or 2) of |distance|^Lp times the
   surface area element. */
double gpk_SurfPkTriError(ego face, int ordTri, double* GeoTri, double* Crd, int nbrGauPnt,
                          double* crdGau, double* weiGau, double Lp);

#ifdef __cplusplus
}
#endif
