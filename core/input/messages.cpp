#include "core/input/messages.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>

#include "core/foundation/exit.h"

extern "C" const char* dravik_error(int code) {
  switch (code) {
    case 1:
      return "DRAVIK SUCCESS       ";
    case 2:
      return "DRAVIK EXCEPTION         ERROR";
    case 5:
      return "DRAVIK MEMEORY           ERROR";
    case 7:
      return "DRAVIK INVALID REFERENCE ERROR";
    case 8:
      return "DRAVIK INVALID TOPOLOGY  ERROR";
    case 9:
      return "DRAVIK INTERNAL FACE     ERROR";
    case 10:
      return "DRAVIK NON MANIFOLD      ERROR";
    case 11:
      return "DRAVIK INVALID METRIC    ERROR";
    case 12:
      return "DRAVIK AUTO INTERSECTION ERROR";
    case 14:
      return "DRAVIK IO                ERROR";
    case 15:
      return "DRAVIK INVALID USAGE     ERROR";
    default:
      return "DRAVIK UNKNOWN  RETURN CODE   ";
  }
}

#ifndef DRAVIK_VERSION
#error "DRAVIK_VERSION comes from the build"
#endif

const char* dravik::version() { return DRAVIK_VERSION; }

extern "C" void dravik_welcome(void) {
  const char* stars = "**************************************************";
  printf("%s\n", stars);
  for (int i = 0; i < 3; ++i) printf("  \n");
  printf("                    K  R  O                           \n");
  for (int i = 0; i < 2; ++i) printf("  \n");
  printf("               D  R  A  V  I  K          \n");
  printf("  \n");
  printf("            3-D Anisotropic Remeshing     \n");
  printf("          Boundary Layer Mesh Generation  \n");
  printf("                %s                        \n", "64-bits version");
  printf("                %s                        \n", "32-bits integer");
  for (int i = 0; i < 3; ++i) printf("  \n");
  printf("               Version %s        \n", dravik::version());
  printf("               Version compiled %s at %s\n", __DATE__, __TIME__);
  printf("\n");
  printf("%42s\n", "");
  printf(" \n");
  printf("%s\n", stars);
}

extern "C" void dravik_help(void) {
  dravik_welcome();
  static const char* const kRequired[] = {
      " -in   file   : name of the input mesh file, format .mesh or .meshb ",
  };
  static const char* const kOptional[] = {
      " -met  file         : name of the input metric field file,                    format .sol  "
      "or .solb ",
      " -back file         : name of the background mesh/metric field,               format .mesh "
      "or .meshb ",
      " -out  file         : name of the output mesh file,                           format .mesh "
      "or .meshb ",
      " -sol  file         : name of the input solution file,                        format .sol  "
      "or .solb ",
      " -itp  file         : name of the solution file to be interpolated on the final mesh, "
      "format .sol  or .solb ",
      " -source  file      : name of the source file to define sizing functions for surfaces and  "
      "volume ",
      " -hmin float        : minimal size ",
      " -hmax float        : maximal size ",
      " -hmsh              : build an anisotropic metric based on input mesh",
      " -iso               : convert initial metric to an isotropic metric",
      " -htar              : control the height of tetrahedra according to metric size ",
      " -htar  float       : target tetrahedra's heigt given by float ",
      " -hgrad float       : grade the sizes at this factor (1 grades nothing): the metric with "
      "the walls' curvature sizes, a background, sources and layer blending, composed in one "
      "place and graded once, then bounded by -hmin and -hmax as given. Without it a metric made "
      "from solution fields is graded at 1.8 and a given one is left as given, the walls' sizes "
      "alone graded into it at 1.5 ",
      " -c     float       : complexity of the composed, graded sizes: the metric is scaled to it "
      "with the walls' curvature sizes counted in, and keeps at least half of it (the run says so "
      "when the walls ask for more) ",
      " -cmax  float       : correct input metric complexity to float if greather than float",
      " -p     int         : norm L^int of the error estimate (if solution given) ",
      " -imem  int         : adjust allocated memory according to the maximal number of points",
      "                      mem 1   -> 100 000 points max., mem = 100 -> 10 000 000 point max.,  "
      "etc... ",
      " -gmem  float       : set the maximal memory in Gb",
      " -prepro            : preprocessing module ",
      "      -surf 1       : use surface error estimate ",
      "      -geotol float : tolerance surface remeshing, acceptable range is [0.05 0.0001]; "
      "without -prepro the sagitta of a chord relative to the radius that curved walls and "
      "borders keep within (default 0.003)",
      "      -surf 2       : recover surface metric",
      "      -cfac float   : apply cfac factor to surface metric ",
      " -nosurf            : do no adapt the surface mesh ",
      " -novol             : do no adapt the volume  mesh ",
      " -pk   int          : curved mesh: -pk 2 curves the interior edges of a plane mesh, its "
      "boundary edges stay straight; -cad without -in meshes a model's surface curved (degrees 2 "
      "to 4); no road curves a volume mesh",
      " -gen3d             : embed the points of a closed surface in a box mesh (no boundary "
      "recovery): writes out.box-std.meshb/.solb and out.box-swap.meshb beside the output "
      "(.mesh/.sol when the output is a text mesh), no adapted mesh, exit code 4",
      " -cart3d            : generate an unstructured  quasi-cartesian mesh ",
      " -cart3d-only       : do no post-process the quasi-cartesian process ",
      " -empty             : adapt the surface and create no volume point: the volume keeps "
      "the input's interior points, fills with no new one and needs a size as any run",
  };
  static const char* const kBoundaryLayer[] = {
      " -bl-surf-ids          : germ surface ids",
      " -bl-initial-spacing   : minimal distance to the wall",
      " -bl-grow-factor       : normal growth factor",
      " -bl-max-layer         : max number of layers",
      " -bl-no-swapbllay      : skip normal swapping",
      " -bl-no-optbllay       : skip BL interface optimization",
  };
  static const char* const kPartial[] = {
      " to adap only some subdomains : use ",
      " -adap-domn-ids 1,2-10,150   to adap domains 1 2 to 10 and 150 ",
      " to adap only some surface patches : use ",
      " -adap-surf-ids 1,2-10,150   to adap patches 1 2 to 10 and 150 ",
      " to adap only some lines : use ",
      " -adap-line-ids 1,2-10,150   to adap lines 1 2 to 10 and 150 ",
  };
  // The other words the parser takes, grouped; aliases share a row. Words the host refuses
  // (-parallel, -vold, -zz, -exit-source, the exact-error test modules -err-sphere,
  // -err-sphere-diff, -err-cube) are left out.
  static const char* const kSizes[] = {
      "\n** Sizes and memory ",
      " -mem int           : same as -imem",
      " -fit-memory        : size the mesh arrays to the input mesh alone (enough to coarsen or "
      "optimise, not to refine)",
      " -rmax float        : largest ratio of a vertex's sizes (>= 1; 1 gives an isotropic "
      "metric). A metric made from solution fields, from -sol or from -fun 10 and above, keeps "
      "it within its complexity -c, in place of the default ratio: 100 on tetrahedra, 1000 on "
      "a mesh of triangles alone. Any other metric, from -met, -back, -hmsh, -fun below 10 or "
      "the curvature sizes of -geoapp or -cad, is cut afterwards: its smallest size stays and "
      "the longer ones shorten, so the vertex count grows (with 1, the smallest size "
      "everywhere)",
      " -hnor float, -hnor-min, -hnor-max, -hnor-mean : size normal to the surface (> 0), or its "
      "rule",
      " -hmsh-surf, -hmsh-line : -hmsh on the surface, on the lines",
      " -nohtar, -no-htar  : no control of the tetrahedra heights",
      " -nohopt, -no-hopt  : no optimisation of the heights",
      " -hgrad-map         : mapped gradation",
      " -nunit int         : unit length count of the kernel (>= 1)",
      " -tunit float       : unit length target in [0, 1] (printed only)",
      " -hstrict, -nohstrict : strict sizes of the points the surface edge insertion adds, on "
      "(default) or off; no other pass reads it",
      " -steiner int       : Steiner point setting: 0 none, 1 from a cavity vertex, 2 (default) "
      "also from a point below",
  };
  static const char* const kMetric[] = {
      "\n** Metric and error estimate ",
      " -met-from file     : mesh and metric to interpolate the metric from instead of -met",
      " -dir file          : direction field file, format .sol  or .solb ",
      " -err float         : error level the metric is built for, with -sol",
      " -cfacaniso float   : anisotropic factor applied to the given metric",
      " -l2proj, -green, -lsq : Hessian recovery (L2 projection default)",
      " -no-bdryhess, -bdryhess-map, -hess-map : boundary correction off, mapped, curvature-based "
      "Hessians",
      " -geoapp float      : geometric approximation target of the surface metric, a cosine in "
      "(0, 1]",
      " -geodev float      : geometric deviation of the surface metric, in degrees in (0, 180), "
      "on the walls sized by their curvature",
      " -no-surf-met       : no surface metric from the background mesh",
      " -propagate-surf-metric : intersect the surface metric into the volume metric",
      " -fun int, -dirfun int : analytic test metric (1 to 6) or field (10 to 15), analytic "
      "direction field (1 to 3)",
      " -exact-grad, -exact-hess : exact gradients or Hessians of the -fun field",
      " -active-fields, -normalize-fields, -complexity-fields, -hmax-fields, -hmin-fields, "
      "-lp-fields, -error-fields list : per solution field (0 or 1; factors, complexities, sizes "
      "and errors > 0; norms >= 1), at most one value a field",
      " -rmax-fields list  : -rmax of each solution field's metric, one ratio >= 1 per field, in "
      "place of -rmax or the default (-rmax, when given, still cuts the metric of the fields "
      "together)",
      " -recover-surf-ids list, -recover-allsurf-ids : recover the surface metric on these "
      "patches, on all",
      " -geoapp-surf-ids list, -geoapp-allsurf-ids : geometric surface metric on these patches "
      "only, on all (the default)",
      " -no-geoapp-surf    : no wall sized by its curvature. By default every curved wall of a "
      "volume or surface mesh, and every curved border line of a plane mesh, is sized so that "
      "its chords keep within -geotol of it, whatever else sizes it (a metric, a solution, -hmax, "
      "a background mesh), the walls layers grow from too, and on every road: the CAD faces "
      "of -cad, the process-parallel run's walls (taken whole, before the cut); "
      "flat walls and straight borders cost nothing, curved ones some vertices more",
      " -discard-hessian-domn-ids list, -discard-hessian-yplus float, -yplus float : Hessian left "
      "out in these domains, or within -discard-hessian-yplus heights of y+ = 1 (-yplus) of the "
      "walls (-bl-surf-ids)",
      " -blend-domn-ids list : domains where the metric is blended",
  };
  static const char* const kModes[] = {
      "\n** Modes ",
      " -no-surf, -no-vol  : same as -nosurf, -novol",
      " -vol               : adapt the volume mesh (default)",
      " -noline, -no-line  : do not remesh the ridge lines",
      " -line-only         : with -snew, remesh the ridge lines only (no global surface pass)",
      " -snew, -no-snew, -nosnew : global surface pass on or off (off by default)",
      " -noswap, -no-swap  : no swaps",
      " -q-surf-optim, -q-vol-optim : only optimise the surface, the volume",
      " -nosmoothing, -no-smoothing : no smoothing",
      " -q-vol-smoothing, -volume-smoothing, -qno-smoothing, -no-quality-smoothing, "
      "-qno-vol-smoothing : volume smoothing on, off",
      " -q-vol-swap, -volume-swap, -qno-vol-swap, -no-volume-spwap : volume swaps on, off",
      " -q-surf-smoothing, -surface-smoothing, -qno-surf-smoothing, -no-surface-smoothing : "
      "surface smoothing on, off",
      " -q-surf-swap, -surface-swap, -qno-surf-swap, -no-surface-swap : surface swaps on, off",
      " -qreinsert, -qstandard-swap, -qcavity-swap, -qcavity-swap-remove : volume optimisation "
      "steps",
      " -qunchk-vol-smoothing, -quality-uncheck-vol-smoothing, -qunchk-surf-smoothing, "
      "-quality-uncheck-surf-smoothing, -qunchk-swap, -quality-uncheck-swap, "
      "-qunchk-surf-swap, -quality-uncheck-surf-swap, -qtolqua-smoothing, "
      "-quality-tolqua-smoothing float : quality thresholds of the optimisation (qualities "
      ">= 1, a tolerance > 0)",
      " -gen2d             : mesh the plane inside a closed front of edges, then adapt it",
      " -frontal           : frontal point placement in the volume",
      " -insert file       : points inside the volume that the adapted mesh keeps as vertices",
      " -keep-domn-ids, -keep-surf-ids, -keep-line-ids list : keep these domains, patches, lines "
      "as they are",
      " -hybrid-domn-ids list, -split-hybrid-domn : domains kept as they are, the others adapted "
      "(out.part holds the adapted part); split hybrid elements into tetrahedra",
      " -reeb              : Reeb-graph mode: reads the graph file VeldZMF.reeb.small and "
      "writes, beside -out and named after it, the graph (.reeb-graph.meshb), the bands of its "
      "arcs 8, 7 and 5 (.reeb.mesh.0.meshb) and the iso-lines (.iso.meshb), not the adapted mesh",
      " -set-ref-line, -sd, -repatch : line references, keep every front domain, repatch "
      "(-prepro)",
      " -domn, -nrun int   : domain file and its run number (>= 1)",
  };
  static const char* const kInput[] = {
      "\n** Input mesh ",
      " -noref, -no-ref, -ignore-surf-ids : ignore the surface references",
      " -ignore-negative-surf : ignore triangles of negative reference",
      " -noedg, -no-edg, -ignore-edges : ignore the input edges",
      " -nocor, -ignore-corners : ignore the input corners",
      " -nosort, -no-sort  : keep the input vertex order",
      " -nordg, -no-rdg, -no-ridge-detection : no ridge detection",
      " -no-line-ridge-detection, -nolinrdg, -nolineridge : no ridge detection on lines",
      " -no-surf-ridge-detection, -nosrfrdg, -nosurfridge : no ridge detection on surfaces",
      " -rdg-tol, -rdgtol, -ridge-tolerance int : ridge angle in degrees, in [0, 180] (160)",
      " -check-surf, -check-surf-eps float : check the input surface, with this minimal size",
      " -orient-vol        : orient the volume elements",
      " -ignore-vol        : ignore the volume elements",
      " -ignore-tref, -ignore-domn-ids : ignore the element references",
      " -inv-back          : background mesh option",
      " -periodic-surf file, -periodic-line file, -periodic-lines file : periodic surfaces (kept "
      "as they are with -snew and refused on surfaces the run adapts), lines",
  };
  static const char* const kLayers[] = {
      "\n** More boundary layer options ",
      " -bl                : boundary layer metric",
      " -bl-sym-ids list   : symmetry planes beside the walls",
      " -bl-line-ids list  : lines of the layers",
      " -bl-fixed-layer int : layers of fixed height, from 0 to the layers grown (-bl-max-layer, "
      "else 100)",
      " -bl-acc-factor float, -bl-max-factor float : accelerating, maximal growth factor",
      " -blcut float, -blgrad float : cut-off size, layer gradation",
      " -bl-hybrid, -bl-hessian-correction : hybrid layer elements; Hessian correction",
      " -bl-no-optim, -bl-no-swap : same as -bl-no-optbllay, -bl-no-swapbllay",
      " -bl-freeze [int], -bl-no-freeze, -bl-met-freeze [int], -bl-no-met-freeze, -bl-angle-freeze "
      ": freeze layers",
      " -bl-update-normal, -bl-no-update-normal, -bl-normal-smoothing, -bl-no-normal-smoothing : "
      "normals",
      " -bl-report         : report rejected layer points",
      " -blprepro, -bl-prepro int : layers of the preprocessing mode",
      " -bl-data file      : data file of the layer-kit run (dravik_runbloom), which alone reads "
      "it",
  };
  static const char* const kCurved[] = {
      "\n** Curved meshes ",
      " -fullpk            : with -cad, no -in and -pk 2 to 4: the tessellation of the faces "
      "takes the degree too",
      " -pkgeom            : write the cubic surrogate of the boundary beside the output, in its "
      "format (out.meshp3.meshb, out.meshp2.meshb, out.meshp3c.meshb) and stop, no adapted mesh",
      " -linear-projection, -cubic-projection : surrogate of the boundary (cubic by default)",
  };
  static const char* const kCad[] = {
      "\n** CAD ",
      " -cad file          : CAD model (STEP, IGES, BRep): mesh its surface when no -in is given, "
      "into out.meshb and out.solb (out.mesh and out.sol when -out ends with .mesh); faces of no "
      "solid that end on a solid's faces without sharing their edges (a profile or a disc a "
      "modeller keeps beside the solid it turned or swept) are left out with a warning; named by "
      "-adap-surf-ids, or where no solid remains, they end the run with code 14; a solid whose "
      "surface mesh stays open ends it with code 4, naming the faces and edges. Curved faces "
      "and edges are sized by the model's curvature within -geotol, as walls are on the mesh "
      "roads (-no-geoapp-surf: a 30 degree turn alone); without -hmin no size goes below a "
      "ten-thousandth of the model",
      " -dist file         : distance file, when no -cad is given",
      " -egads, -onebody   : load the model and report only; one body",
      " -ucad lib, -wucad  : user CAD library; write its template dravik_ucad.c (a file of that "
      "name that is not the template is left as it is, and the run ends with code 14)",
  };
  static const char* const kOutput[] = {
      "\n** Output and messages ",
      " -v int             : verbosity (0 the least)",
      " -logfile file      : send the messages to this file (never one the run reads or writes)",
  };
  static const char* const kRun[] = {
      "\n** Run ",
      " -nproc int, -allprocs, -allproc : threads, all cores",
      " -npart int, -mpi   : parts, message passing: dravik runs serially and says so; the "
      "process-parallel run is the library entry dravik_runpara",
      " -nosplit, -nogather, -restart-gid, -pthread, -split-with m, -numdom int int, -itf-ref int "
      ": "
      "settings of dravik_runpara, which dravik says it does not follow",
      " -signal            : no effect",
  };
  auto rows = [](const char* const* r, size_t n) {
    for (size_t i = 0; i < n; ++i) puts(r[i]);
  };
  puts("\nusage : dravik -in file [options..]");
  puts("\n** Required input ");
  rows(kRequired, sizeof kRequired / sizeof *kRequired);
  puts("\n** Optional ");
  rows(kOptional, sizeof kOptional / sizeof *kOptional);
  puts("\n** Boundary Layer mesh generation options : ");
  rows(kBoundaryLayer, sizeof kBoundaryLayer / sizeof *kBoundaryLayer);
  puts("");
  rows(kPartial, sizeof kPartial / sizeof *kPartial);
  for (const auto& [group, n] : {std::pair{kSizes, std::size(kSizes)},
                                 {kMetric, std::size(kMetric)},
                                 {kModes, std::size(kModes)},
                                 {kInput, std::size(kInput)},
                                 {kLayers, std::size(kLayers)},
                                 {kCurved, std::size(kCurved)},
                                 {kCad, std::size(kCad)},
                                 {kOutput, std::size(kOutput)},
                                 {kRun, std::size(kRun)}})
    rows(group, n);
  fflush(stdout);
}

namespace {

constexpr double kGiB = 1073741824.0;

}  // namespace

extern "C" double dravik_memelem(int melem) {
  int64_t c = melem / 550000;
  if (c < 1) c = 1;
  const int64_t mpoin = 100000 * c, mboun = 20000 * c, mele = 550000 * c, mface = 40000 * c;
  const int64_t medge = std::max(mpoin + mface + mele, 900000 * c);
  const int64_t bytes = 248 * mpoin + 64 * mboun + 64 * mele + 68 * mface + 40 * medge + 6000;
  return static_cast<double>(static_cast<uint64_t>(bytes)) / kGiB;
}

extern "C" double dravik_getmem(int* npoin, int* nelem, int* nface, int* nboun) {
  const int64_t np = *npoin, ne = *nelem, nf = *nface, nb = *nboun;
  const int64_t nedge = std::max({np, ne, nf});
  const int64_t bytes = 240 * np + 56 * nf + 40 * nedge + 64 * (ne + nb);
  return static_cast<double>(static_cast<uint64_t>(bytes)) / kGiB;
}

namespace dravik {

std::string exit_banner(int code, BannerHost host, bool help_shown) {
  const bool py = host == BannerHost::scripting;
  std::string text;
  switch (code) {
    case 2:
      text += "\n  ## FATAL ERROR: DRAVIK: MEMORY EXCEPTION => RESIZE BUFFER \n";
      text += "    RE-COMPILATION NEEDED \n";
      return text;
    case 5:
      text +=
          py ? "\n  ## FATAL ERROR: DRAVIK: NOT ENOUGH MEMORY OR ALLOCATION FAILURE EXCEPTIONS \n"
             : "\n  ## FATAL ERROR: DRAVIK: NOT ENOUGH MEMORY EXCEPTION \n";
      text += "  USE -imem OR -gmem OPTION TO INCREASE INITIAL MEMORY \n";
      return text;
    case 7:
      text += "\n  ## FATAL ERROR: DRAVIK: INITIAL MESH CONTAINS INVALID TRIANGLE REFERENCES \n";
      text += "    TRIANGLE REFERENCES MUST BE >= 1 \n";
      return text;
    case 8:
      text +=
          py ? "\n  ## FATAL ERROR: DRAVIK: INITIAL OR CURRENT MESH HAS AN INCONSISTANT TOPOLOGY \n"
             : "\n  ## FATAL ERROR: DRAVIK: INITIAL MESH HAS AN INCONSISTANT TOPOLOGY \n";
      return text;
    case 9:
      text += "\n  ## FATAL ERROR: DRAVIK: INTERNAL FACES ARE IN THE INPUT MESH \n";
      text += "    NOT CURRENTLY HANDLE IN DRAVIK\n";
      return text;
    case 10:
      text += "\n  ## FATAL ERROR: DRAVIK: MULTI-CONNECTED EDGES IN THE INPUT MESH \n";
      text += "    NOT CURRENTLY HANDLE IN DRAVIK\n";
      return text;
    case 11:
      text += "\n  ## FATAL ERROR: DRAVIK: INVALID METRIC FILE \n";
      return text;
    case 12:
      text += "\n  ## FATAL ERROR: DRAVIK: AUTOINTERSECTION DETECTED IN INPUT MESH\n";
      return text;
    case 13:
      text += "\n  ## FATAL ERROR: DRAVIK: INTERNAL ERROR \n";
      return text;
    case 14:
      if (*write_failure() != '\0') {
        text = std::string("\n  ## FATAL ERROR: DRAVIK: CANNOT WRITE OUTPUT FILE ") +
               write_failure() + " \n";
        clear_write_failure();
        return text;
      }
      // After the line that said what an input file that was read holds wrong, calling a file
      // missing would mislead.
      if (invalid_input())
        return "\n  ## FATAL ERROR: DRAVIK: AN INPUT FILE CONTAINS INVALID DATA \n";
      text += "\n  ## FATAL ERROR: DRAVIK: A MANDATORY INPUT FILE IS NOT FOUND \n";
      text += "                            OR CONTAINS INVALID DATA \n";
      return text;
    case 15:
      // "SEE HELP" only where the usage text was printed.
      text = help_shown ? "\n  ## FATAL ERROR: DRAVIK: INVALID USAGE OF DRAVIK, SEE HELP \n"
                        : "\n  ## FATAL ERROR: DRAVIK: INVALID USAGE OF DRAVIK \n";
      return text;
    case 16:
      text += "\n  ## FATAL ERROR: DRAVIK IS NOT COMPILED CORRECTLY \n";
      return text;
    default:
      return text;
  }
}

bool print_exit_banner(int code, BannerHost host, bool help_shown) {
  const std::string text = exit_banner(code, host, help_shown);
  fflush(stdout);
  fputs(text.c_str(), stderr);
  return !text.empty();
}

void print_exit_reason(int code, const std::string& banner, bool say_why, const std::string& line) {
  fflush(stdout);
  // The lines go out in one write: a host's thread printing meanwhile cannot split them.
  std::string text;
  if (say_why && !line.empty()) text = line + "\n";
  // After the line that says what was wrong with a file that is there, the banner of the file
  // code ("A MANDATORY INPUT FILE IS NOT FOUND") would say it is missing.
  const bool said = say_why && !line.empty() && code == DRAVIK_EXIT_IO &&
                    banner.find("A MANDATORY INPUT FILE IS NOT FOUND") != std::string::npos;
  if (!banner.empty() && !said) {
    text += banner;
  } else {
    text += "\n  ## FATAL ERROR: DRAVIK: EXIT CODE " + std::to_string(code) + " (" +
            dravik_exitMeaning(code) + ") \n";
  }
  fputs(text.c_str(), stderr);
}

void print_closing_line() { printf("\n  Thank you for using dravik \n\n"); }

}  // namespace dravik
