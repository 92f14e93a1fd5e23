#include "core/input/messages.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "core/foundation/exit.h"

extern "C" const char* dravik_error(int code) {
  switch (code) {
    case 1: return "DRAVIK SUCCESS       ";
    case 2: return "DRAVIK EXCEPTION         ERROR";
    case 5: return "DRAVIK MEMEORY           ERROR";
    case 7: return "DRAVIK INVALID REFERENCE ERROR";
    case 8: return "DRAVIK INVALID TOPOLOGY  ERROR";
    case 9: return "DRAVIK INTERNAL FACE     ERROR";
    case 10: return "DRAVIK NON MANIFOLD      ERROR";
    case 11: return "DRAVIK INVALID METRIC    ERROR";
    case 12: return "DRAVIK AUTO INTERSECTION ERROR";
    case 14: return "DRAVIK IO                ERROR";
    case 15: return "DRAVIK INVALID USAGE     ERROR";
    default: return "DRAVIK UNKNOWN  RETURN CODE   ";
  }
}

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
  printf("               Version 1.1   2012-        \n");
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
      " -hgrad float       : smooth the input metric field ",
      " -c     float       : correct input metric complexity to float ",
      " -cmax  float       : correct input metric complexity to float if greather than float",
      " -p     int         : norm L^int of the error estimate (if solution given) ",
      " -imem  int         : adjust allocated memory according to the maximal number of points",
      "                      mem 10  -> 100 000 points max., mem = 100 -> 10 000 000 point max.,  "
      "etc... ",
      " -gmem  float       : set the maximal memory in Gb",
      " -prepro            : preprocessing module ",
      "      -surf 1       : use surface error estimate ",
      "      -geotol float : tolerance surface remeshing, acceptable range is [0.05 0.0001]",
      "      -surf 2       : recover surface metric",
      "      -cfac float   : apply cfac factor to surface metric ",
      " -nosurf            : do no adapt the surface mesh ",
      " -novol             : do no adapt the volume  mesh ",
      " -gen3d             : embed the points of a closed surface in a box mesh (no boundary "
      "recovery): writes out.box-std.meshb/.solb and out.box-swap.meshb beside the output, no "
      "adapted mesh, exit code 4",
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

bool print_exit_banner(int code, BannerHost host) {
  const bool py = host == BannerHost::scripting;
  switch (code) {
    case 2:
      printf("\n  ## FATAL ERROR: DRAVIK: MEMORY EXCEPTION => RESIZE BUFFER \n");
      printf("    RE-COMPILATION NEEDED \n");
      return true;
    case 5:
      printf(py ? "\n  ## FATAL ERROR: DRAVIK: NOT ENOUGH MEMORY OR ALLOCATION FAILURE EXCEPTIONS \n"
                : "\n  ## FATAL ERROR: DRAVIK: NOT ENOUGH MEMORY EXCEPTION \n");
      printf("  USE -imem OR -gmem OPTION TO INCREASE INITIAL MEMORY \n");
      return true;
    case 7:
      printf("\n  ## FATAL ERROR: DRAVIK: INITIAL MESH CONTAINS INVALID TRIANGLE REFERENCES \n");
      printf("    TRIANGLE REFERENCES MUST BE >= 1 \n");
      return true;
    case 8:
      printf(py ? "\n  ## FATAL ERROR: DRAVIK: INITIAL OR CURRENT MESH HAS AN INCONSISTANT TOPOLOGY \n"
                : "\n  ## FATAL ERROR: DRAVIK: INITIAL MESH HAS AN INCONSISTANT TOPOLOGY \n");
      return true;
    case 9:
      printf("\n  ## FATAL ERROR: DRAVIK: INTERNAL FACES ARE IN THE INPUT MESH \n");
      printf("    NOT CURRENTLY HANDLE IN DRAVIK\n");
      return true;
    case 10:
      printf("\n  ## FATAL ERROR: DRAVIK: MULTI-CONNECTED EDGES IN THE INPUT MESH \n");
      printf("    NOT CURRENTLY HANDLE IN DRAVIK\n");
      return true;
    case 11:
      printf("\n  ## FATAL ERROR: DRAVIK: INVALID METRIC FILE \n");
      return true;
    case 12:
      printf("\n  ## FATAL ERROR: DRAVIK: AUTOINTERSECTION DETECTED IN INPUT MESH\n");
      return true;
    case 13:
      printf("\n  ## FATAL ERROR: DRAVIK: INTERNAL ERROR \n");
      return true;
    case 14:
      if (*write_failure() != '\0') {
        printf("\n  ## FATAL ERROR: DRAVIK: CANNOT WRITE OUTPUT FILE %s \n", write_failure());
        clear_write_failure();
        return true;
      }
      printf("\n  ## FATAL ERROR: DRAVIK: A MANDATORY INPUT FILE IS NOT FOUND \n");
      printf("                            OR CONTAINS INVALID DATA \n");
      return true;
    case 15:
      printf("\n  ## FATAL ERROR: DRAVIK: INVALID USAGE OF DRAVIK, SEE HELP \n");
      return true;
    case 16:
      printf("\n  ## FATAL ERROR: DRAVIK IS NOT COMPILED CORRECTLY \n");
      return true;
    default:
      return false;
  }
}

void print_closing_line() { printf("\n  Thank you for using dravik \n\n"); }

}  // namespace dravik
