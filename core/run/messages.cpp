#include "core/run/messages.h"

#include <cstdio>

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
