#include "core/run/idle_options.h"

#include <cstdio>
#include <string>

#include "core/foundation/exit.h"

namespace {

// Colours 1..ndomn are the references the tetrahedra carried when the mesh was read.
bool domain_carried(const DravikMesh& msh, int ref) {
  if (msh.nelem <= 0 || msh.MapRefDom == nullptr) return false;
  for (int c = 1; c <= msh.ndomn && c <= msh.mdomn; ++c)
    if (msh.MapRefDom[c - 1][0] == ref) return true;
  return false;
}

// Why the run would end having done nothing an option asks; empty when none would.
std::string idle_reason(const DravikParser& par, const DravikMesh& msh) {
  for (int k = 0; par.AdapDomnId != nullptr && k < par.NbrAdapDomn; ++k)
    if (!domain_carried(msh, par.AdapDomnId[k]))
      return "-adap-domn-ids NAMES DOMAIN " + std::to_string(par.AdapDomnId[k]) +
             ", WHICH NO TETRAHEDRON OF THE MESH CARRIES";
  // A front of lines (-gen2d) is meshed before its plane is adapted.
  if (par.SkipSrf == 1 && msh.nelem <= 0 && par.GenVol != 2)
    return "-nosurf ON A MESH WITHOUT TETRAHEDRA LEAVES NOTHING TO ADAPT";
  const char* const tolerance =
      " SIZES THE SURFACES TO THEIR CURVATURE WITHIN A TOLERANCE: GIVE IT WITH -geotol";
  if (!(par.GeoTol > 0.0)) {
    if (par.AllGeoMetSurf > 0) return std::string("-geoapp-allsurf-ids") + tolerance;
    if (par.NbrGeoMetSurf > 0) return std::string("-geoapp-surf-ids") + tolerance;
  }
  static const char* const kModules[] = {"-err-sphere", "-err-sphere-diff", "-err-cube"};
  if (par.Module >= 1 && par.Module <= 3)
    return std::string(kModules[par.Module - 1]) +
           " SELECTS A VERIFICATION MODULE THAT THIS PROGRAM DOES NOT RUN";
  return {};
}

}  // namespace

namespace dravik::detail {

void refuse_unknown_layer_surfaces(const int* ids, int count, const char* option,
                                   const DravikMesh& msh) {
  if (ids == nullptr || count <= 0) return;
  for (int k = 0; k < count; ++k) {
    bool carried = false;
    for (int f = 0; f < msh.nface && !carried; ++f)
      carried = msh.bface[f][0] > 0 && msh.lfasu[f] == ids[k];
    if (carried) continue;
    std::fflush(stdout);
    std::fprintf(stderr,
                 "  ## ERROR: DRAVIK: %s NAMES SURFACE %d, WHICH NO BOUNDARY TRIANGLE OF THE MESH "
                 "CARRIES \n",
                 option, ids[k]);
    dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }
}

void refuse_unknown_layer_surfaces(const DravikParser& par, const DravikMesh& msh) {
  refuse_unknown_layer_surfaces(par.BlSurfId, par.NbrBlSurf, "-bl-surf-ids", msh);
  refuse_unknown_layer_surfaces(par.BlSymId, par.NbrBlSym, "-bl-sym-ids", msh);
}

void refuse_idle_options(const DravikParser& par, const DravikMesh& msh) {
  refuse_unknown_layer_surfaces(par.AdapSurfId, par.NbrAdapSurf, "-adap-surf-ids", msh);
  const std::string why = idle_reason(par, msh);
  if (why.empty()) return;
  std::fflush(stdout);
  std::fprintf(stderr, "  ## ERROR: DRAVIK: %s \n", why.c_str());
  dravik::raise_exit(DRAVIK_EXIT_USAGE);
}

}  // namespace dravik::detail
