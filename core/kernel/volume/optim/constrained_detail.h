// The constrained-tetrahedron routines over the kernel's records, for the L-BFGS volume pass
// and the exported entries of constrained_tets.h. Not exported.
#pragma once

#include "core/kernel/base/common/mesh_view.h"

namespace dravik::detail {

// The list of constrained tetrahedra: room, count, entries.
struct ConstrainedList {
  int mecst = 0;
  int* necst = nullptr;
  int* lecst = nullptr;
};

// frocst over the records; ierro as frocst sets it.
void list_constrained(const ReadOnly<VolumeMesh>& mesh, const int* lpoib, const Stamps& st,
                      int ndomn, const int* coltet, const int* tagvol, const ConstrainedList& cst,
                      int* ierro);

// swapcst over the view: the swap operator's work arrays are v.edges (ledge, ledg1, ledg2,
// capacity medge) and lefre; the list is the caller's own.
void swap_constrained(MeshView& v, const int* fxsurf, int* lefre, const ConstrainedList& cst,
                      double qmax, int* nuncs, int* ierro);

// swapmovcst over the view (the background mesh in v.bkm): constrained tetrahedra above qunchk
// (raw) broken by replacing the apex of a neighbour with an optimised new vertex.
void move_constrained(MeshView& v, const int* fxsurf, const ConstrainedList& cst, double qunchk,
                      double qmax, int* nuncs, int* ierro);

// reinsert_cst over the view: the free vertex of each boundary face's tetrahedron inserted anew
// at its optimised position; leopt (room meopt) holds the cavities.
void reinsert_constrained(MeshView& v, const int* blref, int meopt, int* leopt, double* qmax,
                          double* qavg, double* qmin, int* ierro);

}  // namespace dravik::detail
