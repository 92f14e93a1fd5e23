// The kernel's view of the records of a run, for the drivers of core/run that run passes
// themselves. Internal: not part of the installed interface.
#pragma once

#include <memory>
#include <type_traits>

#include "core/background/background_record.h"
#include "core/kernel/base/common/mesh_view.h"
#include "core/kernel/services/search/point_octree.h"
#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

namespace dravik::detail {

// What a driver does with the view: a reference to the caller's callable, which outlives the
// call. Nothing is allocated for it, so a fatal exit that jumps past the call leaves nothing
// behind (a std::function holding a larger capture would leak there).
class KernelViewUse {
 public:
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, KernelViewUse>)
      KernelViewUse(F&& f)  // NOLINT(google-explicit-constructor): called with lambdas in place
      : fn_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* fn, MeshView& v, LinesSurfaces& l, BackgroundMesh& b) {
          (*static_cast<std::remove_reference_t<F>*>(fn))(v, l, b);
        }) {}
  void operator()(MeshView& v, LinesSurfaces& l, BackgroundMesh& b) const { call_(fn_, v, l, b); }

 private:
  void* fn_;
  void (*call_)(void*, MeshView&, LinesSurfaces&, BackgroundMesh&);
};

// The per-reference tables of the record keep entry 0 unused: the kernel counts from 1.
int* by_reference(int* table);
// The records of the mesh record that the run's kernel calls hand alike.
VolumeMesh volume_mesh(DravikMesh& m);
Stamps stamps(DravikMesh& m);
Measures measures(DravikMesh& m);
ReadOnly<BackgroundSurface> background_surface_of(DravikBackMesh& b, int* iback);
BackgroundMesh background_mesh_of(DravikMesh& m);

// The kernel's view of the records, as run_kernel hands it to the kernel entry, for a driver
// that runs passes itself. The view lives only during the call.
void with_kernel_view(DravikParser& par, DravikMesh& msh, DravikBackMesh& bak, DravikOctree& oct,
                      const KernelViewUse& use);

}  // namespace dravik::detail
