// The surface passes called on a SurfacePassMesh with its whole argument block, the way the
// pass sequencer calls them. Each returns the exit code the engine raised (0 when it returned);
// what the pass printed goes to *out when given.
#pragma once

#include <string>

#include "surface_pass_mesh.h"

namespace dravik::test {

int run_projcad(SurfacePassMesh& s, std::string* out = nullptr);
int run_adapsurf(SurfacePassMesh& s, std::string* out = nullptr);
int run_optimsurf(SurfacePassMesh& s, std::string* out = nullptr);
// kr_adapsurffront_unused of type itype on the front of every face (insertion, collapse and
// swaps on, smoothing off).
int run_adapsurffront_unused(SurfacePassMesh& s, int itype, std::string* out = nullptr);

}  // namespace dravik::test
