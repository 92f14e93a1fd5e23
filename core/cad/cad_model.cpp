#include "core/cad/cad_model.h"

#include <cstdio>

#include "core/cad/cad_services.h"
#include "trellio/trellio.h"

extern "C" int cad_writecadinmesh(int64_t MshIdx, DravikMesh* msh) {
  if (msh == nullptr || msh->cadmod == nullptr || msh->cadnbytes <= 0 || msh->cadstream == nullptr)
    return 0;
  std::printf(" cadbytes %d bytes %p \n", msh->cadnbytes, static_cast<void*>(msh->cadstream));
  std::fflush(stdout);
  return ZmfWriteByteFlow(MshIdx, msh->cadstream, msh->cadnbytes) ? 1 : -1;
}

extern "C" int dravik_openCAD(const char* file, DravikMesh* msh) {
  if (msh == nullptr || (file == nullptr && msh->cadnbytes <= 0)) return 1;
  // This build links no CAD library (the check says so and returns 0): no model can be opened,
  // the CAD fields stay empty and the kernel services answer as for a record without CAD.
  dravik_CheckEgadsLib();
  return 1;
}
