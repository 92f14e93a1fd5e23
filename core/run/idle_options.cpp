#include "core/run/idle_options.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/mesh_sizing.h"

namespace {

// Colours 1..ndomn are the references the tetrahedra carried when the mesh was read.
bool domain_carried(const DravikMesh& msh, int ref) {
  if (msh.nelem <= 0 || msh.MapRefDom == nullptr) return false;
  for (int c = 1; c <= msh.ndomn && c <= msh.mdomn; ++c)
    if (msh.MapRefDom[c - 1][0] == ref) return true;
  return false;
}

// Whether the list names every domain the tetrahedra of msh carry.
bool names_every_domain(const DravikMesh& msh, const int* ids, int count) {
  if (ids == nullptr || count <= 0 || msh.nelem <= 0 || msh.MapRefDom == nullptr) return false;
  for (int c = 1; c <= msh.ndomn && c <= msh.mdomn; ++c) {
    bool listed = false;
    for (int k = 0; k < count && !listed; ++k) listed = ids[k] == msh.MapRefDom[c - 1][0];
    if (!listed) return false;
  }
  return msh.ndomn > 0;
}

// The kept tetrahedra of the hybrid part carry their domain reference.
bool kept_domain(const DravikMesh& msh, int ref) {
  for (int e = 0; msh.tetel != nullptr && e < msh.netet; ++e)
    if (msh.tetel[e][4] == ref) return true;
  return false;
}

// Why a domain list names ref to no effect: no tetrahedron carries it, or the hybrid part keeps
// it, which no option of the adaptation reaches; empty when the run adapts it.
std::string uncarried_domain(const char* word, int ref, const DravikMesh& msh) {
  if (domain_carried(msh, ref)) return {};
  return std::string(word) + " NAMES DOMAIN " + std::to_string(ref) +
         (kept_domain(msh, ref)
              ? ", A DOMAIN -hybrid-domn-ids KEEPS AS IT IS: THE RUN TOUCHES NONE OF ITS "
                "TETRAHEDRA"
              : ", WHICH NO TETRAHEDRON OF THE MESH CARRIES");
}

// A triangle of the kept hybrid part, the interface with the adapted part included, carries
// the surface reference.
bool kept_surface(const DravikMesh& msh, int ref) {
  for (int t = 0; msh.bfahy != nullptr && t < msh.nfahy; ++t)
    if (msh.bfahy[t][3] == ref) return true;
  return false;
}

// The first of the line ids that no ridge or line edge of msh carries; 0 when all are carried.
int uncarried_line(const DravikMesh& msh, const int* ids, int count) {
  // Without its table (handed to the kernel by an earlier run) the mesh cannot tell.
  if (ids == nullptr || count <= 0 || msh.hshefr == nullptr) return 0;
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

// Whether a periodic surface condition of msh names the surface ref.
bool periodic_surface(const DravikMesh& msh, int ref) {
  for (int c = 1; msh.psrfi != nullptr && c <= msh.npsrf; ++c)
    if (msh.psrfi[c - 1][0] == ref || msh.psrfi[c - 1][1] == ref) return true;
  return false;
}

// The first periodic surface condition whose surfaces the run would adapt apart, each on its
// own, so that they no longer match; 0 when none. No pass pairs the points it puts on them.
int unkept_periodic_condition(const DravikParser& par, const DravikMesh& msh) {
  if (par.SrfNew == 1 || par.SkipSrf == 1 || msh.psrfi == nullptr || msh.tagsrf == nullptr)
    return 0;
  for (int c = 1; c <= msh.npsrf; ++c)
    for (int k = 0; k < 2; ++k) {
      const int ref = msh.psrfi[c - 1][k];
      if (ref >= 1 && ref <= msh.nsurf && msh.tagsrf[ref] != 0) return c;
    }
  return 0;
}

// Whether the run derives its metric from solution fields, whose Hessians the Hessian words act
// on: a file or an analytic function on the host, the fields an array run was handed.
bool estimates_a_field(const DravikParser& par, const DravikMesh& msh) {
  if (par.SolNam != nullptr || par.Fun > 0) return true;
  return msh.iopt != nullptr && msh.iopt[DRAVIK_IOPT_METRIC_FROM_FIELDS - 1] > 0;
}

// The first word given that acts on the Hessians of a field; nullptr when none is.
const char* hessian_word(const DravikParser& par) {
  if (par.BlHessCor > 0.0) return "-bl-hessian-correction";
  if (par.Yplus > 0.0) return "-yplus";
  if (par.DisHessYplus > 0.0) return "-discard-hessian-yplus";
  return nullptr;
}

// Why the y+ words would leave out no Hessian: the band they leave out lies along the walls
// (-bl-surf-ids), -discard-hessian-yplus heights of y+ = 1 (-yplus) deep. A layer run's
// gradation (-blgrad) stands for the height when -yplus is not given. Empty when there is a band.
std::string idle_wall_band(const DravikParser& par) {
  const bool height = par.Yplus > 0.0, depth = par.DisHessYplus > 0.0;
  if (!height && !depth) return {};
  const char* word = height ? "-yplus" : "-discard-hessian-yplus";
  if (par.NbrBlSurf <= 0)
    return std::string(word) +
           " LEAVES OUT THE HESSIANS IN A BAND ALONG THE WALLS, AND THIS RUN NAMES NONE: NAME "
           "THEM WITH -bl-surf-ids";
  if (!depth)
    return "-yplus IS THE HEIGHT OF y+ = 1 IN WHICH -discard-hessian-yplus GIVES THE DEPTH OF THE "
           "BAND WHERE THE HESSIANS ARE LEFT OUT: GIVE -discard-hessian-yplus";
  if (!height && !(par.blSiz > 0.0 && par.blHgra > 0.0))
    return "-discard-hessian-yplus GIVES THE DEPTH OF THE BAND IN HEIGHTS OF y+ = 1: GIVE THAT "
           "HEIGHT WITH -yplus";
  return {};
}

// Why the run would end having done nothing an option asks; empty when none would.
std::string idle_reason(const DravikParser& par, const DravikMesh& msh) {
  const struct {
    const char* word;
    const int* ids;
    int count;
  } domain_lists[] = {{"-adap-domn-ids", par.AdapDomnId, par.NbrAdapDomn},
                      {"-keep-domn-ids", par.KeepDomnId, par.NbrKeepDomn},
                      {"-discard-hessian-domn-ids", par.DisHesDomnId, par.NbrDisHesDomn},
                      {"-blend-domn-ids", par.BlendDomnId, par.NbrBlendDomn}};
  for (const auto& l : domain_lists)
    for (int k = 0; l.ids != nullptr && k < l.count; ++k)
      if (std::string why = uncarried_domain(l.word, l.ids[k], msh); !why.empty()) return why;
  // A front of lines (-gen2d) has its lines tabled only once it is meshed.
  if (msh.nface > 0) {
    if (const int line = uncarried_line(msh, par.AdapLineId, par.NbrAdapLine))
      return "-adap-line-ids NAMES LINE " + std::to_string(line) +
             ", WHICH NO RIDGE OR LINE EDGE OF THE MESH CARRIES";
    if (const int line = uncarried_line(msh, par.KeepLineId, par.NbrKeepLine))
      return "-keep-line-ids NAMES LINE " + std::to_string(line) +
             ", WHICH NO RIDGE OR LINE EDGE OF THE MESH CARRIES";
  }
  // The front mesher meshes a plane inside a front of edges; a volume is no front.
  if (par.GenVol == 2 && msh.nelem > 0)
    return "-gen2d MESHES THE PLANE INSIDE A FRONT OF LINE EDGES; THE INPUT IS A VOLUME MESH (" +
           std::to_string(msh.nelem) + " TETRAHEDRA)";
  // A front of lines (-gen2d) is meshed before its plane is adapted.
  if (par.SkipSrf == 1 && msh.nelem <= 0 && par.GenVol != 2)
    return "-nosurf ON A MESH WITHOUT TETRAHEDRA LEAVES NOTHING TO ADAPT";
  if (par.AllGeoMetSurf < 0 && par.NbrGeoMetSurf > 0)
    return "-geoapp-surf-ids NAMES SURFACES TO SIZE BY THEIR CURVATURE, AND -no-geoapp-surf SIZES "
           "NONE";
  // The deviation bounds the curvature sizes of the walls, and the sizes of a model the run
  // meshes.
  if (par.GeoDev != -1.0 && par.AllGeoMetSurf < 0 && par.CadNam == nullptr)
    return "-geodev BOUNDS THE ANGLE OF THE CURVATURE SIZES OF THE WALLS, AND -no-geoapp-surf "
           "SIZES NONE BY THEIR CURVATURE";
  // With no Hessian left the metric is the size of the whole mesh: the run would coarsen it to
  // its corners.
  if (names_every_domain(msh, par.DisHesDomnId, par.NbrDisHesDomn))
    return "-discard-hessian-domn-ids NAMES EVERY DOMAIN OF THE MESH: NO HESSIAN WOULD BE LEFT "
           "TO SIZE IT";
  if (const char* word = hessian_word(par); word != nullptr && !estimates_a_field(par, msh))
    return std::string(word) +
           " ACTS ON THE HESSIANS OF A SOLUTION FIELD, AND THIS RUN HAS NONE: GIVE THE FIELD "
           "WITH -sol (\"sensor\" ON AN ARRAY RUN)";
  // An analytic metric (-fun below 10) has no field either.
  if (par.NbrRmaxSol > 0 && msh.nuref <= 0)
    return "-rmax-fields BOUNDS THE SIZE RATIO OF THE METRIC OF EACH SOLUTION FIELD, AND THIS "
           "RUN HAS NONE: GIVE THE FIELDS WITH -sol (\"sensor\" ON AN ARRAY RUN), OR THE RATIO "
           "WITH -rmax";
  // Fields a caller put in the record by hand take their ratios from its rmaxref.
  if (par.NbrRmaxSol > 0 && msh.rmaxref == nullptr)
    return "-rmax-fields IS READ WITH THE FIELDS OF A SOLUTION FILE (-sol): THE FIELDS OF THIS "
           "RECORD CAME WITHOUT IT, AND THEIR RATIOS ARE THE RECORD'S rmaxref, WHICH IT DOES NOT "
           "HOLD";
  if (const std::string why = idle_wall_band(par); !why.empty()) return why;
  if (par.HesTyp == 4)
    return "-zz: THE ZZ HESSIAN RECOVERY IS NOT BUILT; -l2proj, -green OR -lsq RECOVER THE "
           "HESSIANS";
  if (par.ExitSrc == 1)
    return "-exit-source: THIS PROGRAM HAS NO STOP AFTER THE -source SIZES; THE RUN WOULD ADAPT "
           "FULLY";
  if (par.SplitHybrid == 1 && par.HybridDomnId != nullptr && par.NbrHybridDomn > 0)
    return "-hybrid-domn-ids KEEPS DOMAINS AS THEY ARE, AND -split-hybrid-domn READS EVERY "
           "ELEMENT AS TETRAHEDRA TO ADAPT: GIVE ONE OF THEM";
  for (int k = 0; par.HybridDomnId != nullptr && k < par.NbrHybridDomn; ++k) {
    const int id = par.HybridDomnId[k];
    if (kept_domain(msh, id)) continue;
    // Only the file road puts a named domain apart; arrays reach the record whole.
    if (domain_carried(msh, id))
      return "-hybrid-domn-ids NAMES DOMAIN " + std::to_string(id) +
             ", WHICH ONLY A MESH READ FROM A FILE KEEPS AS IT IS: A MESH GIVEN AS ARRAYS IS "
             "ADAPTED WHOLE (RUN dravik -in ON ITS FILE, OR LEAVE THE OPTION OUT)";
    return "-hybrid-domn-ids NAMES DOMAIN " + std::to_string(id) +
           ", WHICH NO TETRAHEDRON OF THE MESH CARRIES";
  }
  // The hybrid domains are written back as they came; the rest is what the run adapts.
  if (par.NbrHybridDomn > 0 && msh.netet > 0 && msh.nelem <= 0)
    return "-hybrid-domn-ids KEEPS EVERY TETRAHEDRON OF THE MESH AS IT IS: NOTHING IS LEFT TO "
           "ADAPT";
  if (const int c = unkept_periodic_condition(par, msh))
    return "-periodic-surf: CONDITION " + std::to_string(c) +
           " PAIRS SURFACES THAT THIS RUN WOULD ADAPT EACH ON ITS OWN, SO THAT THEY NO LONGER "
           "MATCH: KEEP THEM AS THEY ARE WITH -keep-surf-ids, -nosurf OR -snew";
  static const char* const kModules[] = {"-err-sphere", "-err-sphere-diff", "-err-cube"};
  if (par.Module >= 1 && par.Module <= 3)
    return std::string(kModules[par.Module - 1]) +
           " SELECTS A VERIFICATION MODULE THAT THIS PROGRAM DOES NOT RUN";
  return {};
}

// The first wall of ids with a vertex on the interface with the kept hybrid domains; 0 when
// none. The layers place their first points along the surfaces beside a wall: there, on the
// faces the adapted part shares with the kept one, which must stay as they are.
int wall_on_kept_interface(const int* ids, int count, const DravikMesh& msh) {
  if (ids == nullptr || count <= 0 || msh.npohy < 1 || msh.lfasu == nullptr) return 0;
  std::vector<char> on(static_cast<size_t>(std::max(msh.npoin, 0)) + 1, 0);
  for (int f = 0; f < msh.nface; ++f)
    if (msh.bface[f][0] > 0 && msh.lfasu[f] == msh.refhy)
      for (int k = 0; k < 3; ++k) on[msh.bface[f][k]] = 1;
  for (int f = 0; f < msh.nface; ++f) {
    if (msh.bface[f][0] <= 0 || msh.lfasu[f] == msh.refhy) continue;
    if (std::find(ids, ids + count, msh.lfasu[f]) == ids + count) continue;
    for (int k = 0; k < 3; ++k)
      if (on[msh.bface[f][k]] != 0) return msh.lfasu[f];
  }
  return 0;
}

// What keeps the hybrid part of msh as it is, in the words of a refusal, and the words for it
// further on: the domains the user named, the elements other than tetrahedra every run keeps,
// or both.
struct KeptPart {
  std::string what, those;
};

KeptPart kept_part(const DravikParser& par, const DravikMesh& msh) {
  const bool named = par.HybridDomnId != nullptr && par.NbrHybridDomn > 0;
  std::vector<const char*> kinds;
  if (msh.nepri > 0) kinds.push_back("PRISMS");
  if (msh.nepyr > 0) kinds.push_back("PYRAMIDS");
  if (msh.nehex > 0) kinds.push_back("HEXAHEDRA");
  std::string elements;
  for (size_t k = 0; k < kinds.size(); ++k)
    elements += (k == 0 ? "" : k + 1 == kinds.size() ? " AND " : ", ") + std::string(kinds[k]);
  if (kinds.empty()) return {"THE DOMAINS -hybrid-domn-ids KEEPS AS THEY ARE", "THOSE DOMAINS"};
  if (!named) return {"THE " + elements + " THAT EVERY RUN KEEPS AS THEY ARE", "THOSE ELEMENTS"};
  return {"THE DOMAINS -hybrid-domn-ids KEEPS AND THE " + elements +
              " THAT EVERY RUN KEEPS, AS THEY ARE",
          "THOSE ELEMENTS"};
}

// An edge where three triangles of the walls or more meet (a wall between two domains that meets
// the walls around it): the references meeting there and the edge's middle, in *refs and at[3];
// false when every edge of the walls has one or two of them.
bool walls_meet_three_at_an_edge(const DravikParser& par, const DravikMesh& msh,
                                 std::vector<int>* refs, double at[3]) {
  if (par.BlSurfId == nullptr || par.NbrBlSurf <= 0 || msh.nface <= 0) return false;
  auto wall = [&](int ref) {
    for (int k = 0; k < par.NbrBlSurf; ++k)
      if (par.BlSurfId[k] == ref) return true;
    return false;
  };
  // Each edge of a wall triangle once per triangle, its smaller vertex first, sorted.
  std::vector<std::array<int, 3>> sides;  // the two vertices, the triangle
  for (int f = 0; f < msh.nface; ++f) {
    if (msh.bface[f][0] <= 0 || !wall(msh.lfasu[f])) continue;
    for (int j = 0; j < 3; ++j) {
      const int a = msh.bface[f][j], b = msh.bface[f][(j + 1) % 3];
      sides.push_back({std::min(a, b), std::max(a, b), f});
    }
  }
  std::sort(sides.begin(), sides.end());
  for (size_t i = 0; i < sides.size();) {
    size_t j = i;
    while (j < sides.size() && sides[j][0] == sides[i][0] && sides[j][1] == sides[i][1]) ++j;
    if (j - i > 2) {
      for (size_t k = i; k < j; ++k) refs->push_back(msh.lfasu[sides[k][2]]);
      std::sort(refs->begin(), refs->end());
      refs->erase(std::unique(refs->begin(), refs->end()), refs->end());
      for (int c = 0; c < 3; ++c)
        at[c] = 0.5 * (msh.coord[sides[i][0] - 1][c] + msh.coord[sides[i][1] - 1][c]);
      return true;
    }
    i = j;
  }
  return false;
}

}  // namespace

namespace dravik::detail {

// Options that shape the layers, the record's defaults changed; -bl-surf-ids names where they
// grow. Walls alone ask for layers unless a metric word reads them (the wall distance of the
// Hessian discard, the Hessian's normal correction).
bool layers_asked(const DravikParser& p) {
  const bool walls_for_metric = p.DisHessYplus > 0.0 || p.Yplus > 0.0 || p.BlHessCor > 0.0;
  const bool shaped = p.BlTyp != 0 || p.blSiz != -1.0 || p.blFac != -1.0 || p.blNbrLay != 0 ||
                      p.blNbrFixLay != 0 || p.blAccFac != 1.0 || p.blMaxFac != -1.0 ||
                      p.NbrBlSym > 0 || p.NbrBlLine > 0 || p.cutOff != -1.0 || p.blHgra != -1.0;
  const bool switched = p.blHybrid != 0 || p.BLReport != 0 || p.BLFreeze != 0 ||
                        p.BLMetFreeze != 0 || p.BLAngFreeze != 0 || p.BLOptbllay != 1 ||
                        p.BLSwapbllay != 1 || p.BLUpdateNormal != 1 || p.BLNorSmo != 1 ||
                        p.BLDataFileName[0] != '\0';
  return shaped || switched || (p.NbrBlSurf > 0 && !walls_for_metric);
}

void refuse_unknown_layer_surfaces(const DravikParser& par, const int* ids, int count,
                                   const char* option, const DravikMesh& msh) {
  if (ids == nullptr || count <= 0) return;
  for (int k = 0; k < count; ++k) {
    bool carried = false;
    for (int f = 0; f < msh.nface && !carried; ++f)
      carried = msh.bface[f][0] > 0 && msh.lfasu[f] == ids[k];
    if (carried) continue;
    std::fflush(stdout);
    if (kept_surface(msh, ids[k]))
      std::fprintf(stderr, "  ## ERROR: DRAVIK: %s NAMES SURFACE %d, A SURFACE OF %s: %s \n",
                   option, ids[k], kept_part(par, msh).what.c_str(),
                   std::strncmp(option, "-bl-", 4) == 0
                       ? "LAYERS GROW ONLY FROM SURFACES OF THE DOMAINS THE RUN ADAPTS"
                       : "THE RUN TOUCHES NONE OF ITS TRIANGLES");
    else
      std::fprintf(stderr,
                   "  ## ERROR: DRAVIK: %s NAMES SURFACE %d, WHICH NO BOUNDARY TRIANGLE OF THE "
                   "MESH CARRIES \n",
                   option, ids[k]);
    dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }
}

void refuse_unknown_layer_surfaces(const DravikParser& par, const DravikMesh& msh) {
  // The layers grow into the tetrahedra; a front the run meshes (-gen2d) has them by then.
  if (layers_asked(par) && msh.nelem <= 0 && par.GenVol != 2) {
    std::fflush(stdout);
    std::fprintf(stderr,
                 "  ## ERROR: DRAVIK: BOUNDARY LAYERS GROW INTO A VOLUME MESH: %s HAS NO "
                 "TETRAHEDRA \n",
                 par.InpNam != nullptr ? par.InpNam : "THE INPUT");
    dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }
  refuse_unknown_layer_surfaces(par, par.BlSurfId, par.NbrBlSurf, "-bl-surf-ids", msh);
  refuse_unknown_layer_surfaces(par, par.BlSymId, par.NbrBlSym, "-bl-sym-ids", msh);
  // The layers grow from a surface of two triangles at each edge: where a wall between two
  // domains meets the walls around it, the first layer failed its check at any first height.
  bool crowded = false;
  {  // the words are released before the exit
    std::vector<int> refs;
    double at[3] = {0, 0, 0};
    crowded = walls_meet_three_at_an_edge(par, msh, &refs, at);
    if (crowded) {
      std::string named;
      for (size_t k = 0; k < refs.size(); ++k)
        named += (k == 0 ? "" : k + 1 == refs.size() ? " AND " : ", ") + std::to_string(refs[k]);
      std::fflush(stdout);
      std::fprintf(stderr,
                   "  ## ERROR: DRAVIK: -bl-surf-ids NAMES WALLS THAT MEET THREE OR MORE AT AN "
                   "EDGE (SURFACES %s, AT %g %g %g), AS A SURFACE BETWEEN TWO DOMAINS MEETS THE "
                   "WALLS AROUND IT: LAYERS GROW FROM WALLS WITH TWO TRIANGLES AT EACH EDGE; LEAVE "
                   "THE SURFACE BETWEEN THE DOMAINS OR THE WALLS IT MEETS OUT OF -bl-surf-ids \n",
                   named.c_str(), at[0], at[1], at[2]);
    }
  }
  if (crowded) dravik::raise_exit(DRAVIK_EXIT_USAGE);
  if (const int wall = wall_on_kept_interface(par.BlSurfId, par.NbrBlSurf, msh)) {
    {  // the words are released before the exit
      const KeptPart kept = kept_part(par, msh);
      std::fflush(stdout);
      std::fprintf(stderr,
                   "  ## ERROR: DRAVIK: -bl-surf-ids NAMES SURFACE %d, WHICH MEETS %s: ITS LAYERS "
                   "WOULD SPLIT THE FACES %s SHARE WITH THE ADAPTED ONES \n",
                   wall, kept.what.c_str(), kept.those.c_str());
    }
    dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }
  // A first layer higher than the whole mesh fits nowhere; far beyond it, the placement of its
  // points leaves the doubles before any layer could say so.
  if (par.NbrBlSurf > 0 && par.blSiz > 0.0 && msh.npoin > 0 && msh.coord != nullptr) {
    double lo[3], hi[3];
    for (int c = 0; c < 3; ++c) lo[c] = hi[c] = msh.coord[0][c];
    for (int i = 1; i < msh.npoin; ++i)
      for (int c = 0; c < 3; ++c) {
        lo[c] = std::min(lo[c], msh.coord[i][c]);
        hi[c] = std::max(hi[c], msh.coord[i][c]);
      }
    const double extent =
        std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                  (hi[2] - lo[2]) * (hi[2] - lo[2]));
    if (par.blSiz > extent) {
      std::fflush(stdout);
      std::fprintf(stderr,
                   "  ## ERROR: DRAVIK: -bl-initial-spacing %g IS LARGER THAN THE MESH (THE "
                   "DIAGONAL OF ITS BOUNDING BOX IS %g): NO LAYER CAN FIT \n",
                   par.blSiz, extent);
      dravik::raise_exit(DRAVIK_EXIT_USAGE);
    }
  }
}

void refuse_idle_options(const DravikParser& par, const DravikMesh& msh) {
  refuse_unknown_layer_surfaces(par, par.AdapSurfId, par.NbrAdapSurf, "-adap-surf-ids", msh);
  // The input lists among the kept surfaces, on its own, the interface with the kept hybrid
  // domains (which it may not hold when they are all kept) and the surfaces of its periodic
  // conditions (-snew; a condition that names a surface no triangle carries is its file's).
  std::vector<int> kept;
  for (int k = 0; par.KeepSurfId != nullptr && k < par.NbrKeepSurf; ++k) {
    const int id = par.KeepSurfId[k];
    if ((msh.refhy <= 0 || id != msh.refhy) && !periodic_surface(msh, id)) kept.push_back(id);
  }
  refuse_unknown_layer_surfaces(par, kept.data(), static_cast<int>(kept.size()), "-keep-surf-ids",
                                msh);
  refuse_unknown_layer_surfaces(par, par.RecMetSurfId, par.NbrRecMetSurf, "-recover-surf-ids", msh);
  refuse_unknown_layer_surfaces(par, par.GeoMetSurfId, par.NbrGeoMetSurf, "-geoapp-surf-ids", msh);
  const std::string why = idle_reason(par, msh);
  if (why.empty()) return;
  std::fflush(stdout);
  std::fprintf(stderr, "  ## ERROR: DRAVIK: %s \n", why.c_str());
  dravik::raise_exit(DRAVIK_EXIT_USAGE);
}

}  // namespace dravik::detail
