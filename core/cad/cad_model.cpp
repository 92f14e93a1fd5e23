#include "core/cad/cad_model.h"

#include <cstdio>

#include "trellio/trellio.h"

extern "C" int cad_writecadinmesh(int64_t MshIdx, DravikMesh* msh) {
  if (msh == nullptr || msh->cadmod == nullptr || msh->cadnbytes <= 0 || msh->cadstream == nullptr)
    return 0;
  std::printf(" cadbytes %d bytes %p \n", msh->cadnbytes, static_cast<void*>(msh->cadstream));
  std::fflush(stdout);
  return ZmfWriteByteFlow(MshIdx, msh->cadstream, msh->cadnbytes) ? 1 : -1;
}
