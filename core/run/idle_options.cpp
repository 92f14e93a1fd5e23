#include "core/run/idle_options.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/foundation/exit.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/mesh_sizing.h"
#include "core/run/run_entries.h"

namespace {

// Colours 1..ndomn are the references the tetrahedra carried when the mesh was read.
bool domain_carried(const DravikMesh& msh, int ref) {
  if (msh.nelem <= 0 || msh.MapRefDom == nullptr) return false;
  for (int c = 1; c <= msh.ndomn && c <= msh.mdomn; ++c)
    if (msh.MapRefDom[c - 1][0] == ref) return true;
  return false;
}

// The first of the line ids that no ridge or line edge of msh carries; 0 when all are carried.
int uncarried_line(const DravikMesh& msh, const int* ids, int count) {
  if (ids == nullptr || count <= 0) return 0;
  int nedge = 0;
  kro_int3* edges = dravik_efrHash3Table(msh.hshefr, &nedge);  // rows p, q, reference
  if (nedge > 0) dravik_checkAlloc("line edges", edges);
  int missing = 0;
  for (int k = 0; k < count && missing == 0; ++k) {
    bool carried = false;
    for (int e = 0; e < nedge && !carried; ++e) carried = edges[e][2] == ids[k];
    if (!carried) missing = ids[k];
  }
  std::free(edges);
  return missing;
}

// Why the run would end having done nothing an option asks; empty when none would.
std::string idle_reason(const DravikParser& par, const DravikMesh& msh) {
  for (int k = 0; par.AdapDomnId != nullptr && k < par.NbrAdapDomn; ++k)
    if (!domain_carried(msh, par.AdapDomnId[k]))
      return "-adap-domn-ids NAMES DOMAIN " + std::to_string(par.AdapDomnId[k]) +
             ", WHICH NO TETRAHEDRON OF THE MESH CARRIES";
  // A front of lines (-gen2d) has its lines tabled only once it is meshed.
  if (msh.nface > 0) {
    if (const int line = uncarried_line(msh, par.AdapLineId, par.NbrAdapLine))
      return "-adap-line-ids NAMES LINE " + std::to_string(line) +
             ", WHICH NO RIDGE OR LINE EDGE OF THE MESH CARRIES";
  }
  // The front mesher meshes a plane inside a front of edges; a volume is no front.
  if (par.GenVol == 2 && msh.nelem > 0)
    return "-gen2d MESHES THE PLANE INSIDE A FRONT OF LINE EDGES; THE INPUT IS A VOLUME MESH (" +
           std::to_string(msh.nelem) + " TETRAHEDRA)";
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

void refuse_idle_options(const DravikParser& par, const DravikMesh& msh) {
  refuse_unknown_layer_surfaces(par.AdapSurfId, par.NbrAdapSurf, "-adap-surf-ids", msh);
  const std::string why = idle_reason(par, msh);
  if (why.empty()) return;
  std::fflush(stdout);
  std::fprintf(stderr, "  ## ERROR: DRAVIK: %s \n", why.c_str());
  dravik::raise_exit(DRAVIK_EXIT_USAGE);
}

}  // namespace dravik::detail
