#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/foundation/exit.h"
#include "core/input/mesh_input.h"
#include "core/input/parser.h"
#include "core/mesh/mesh_sizing.h"
#include "sulvane/sulvane.h"

namespace {

constexpr int kCriticalRoom = 10000;

// A real truncated to a vertex number; one no int holds names no vertex.
int vertex_number(double value) {
  if (!(value >= 0.0 && value < 2147483647.0)) return 0;
  return static_cast<int>(value);
}

}  // namespace

extern "C" {

int sulvane_IniParser(Sulvane_Options* par) {
  if (par == nullptr) return 0;
  Sulvane_Options& o = *par;
  o.doReeb = o.doRemeshIso = o.ExtremalPoints = o.ipBorder = 0;
  o.isomx = 1e20;
  o.isomn = -1e20;
  o.isobd = 0.0;
  o.mpxmx = kCriticalRoom;
  o.npxmx = 0;
  // One entry beyond the room: the border point goes after a full list.
  o.lpxmx = static_cast<int*>(std::calloc(o.mpxmx + 1, sizeof(int)));
  o.ltxmx = static_cast<int*>(std::calloc(o.mpxmx + 1, sizeof(int)));
  o.msh = DravikMesh{};
  o.reebMsh = DravikMesh{};
  o.isoMsh = DravikMesh{};
  dravik_NullifyMesh(&o.msh);
  dravik_NullifyMesh(&o.reebMsh);
  dravik_NullifyMesh(&o.isoMsh);
  dravik_IniParser(&o.par);
  if (o.lpxmx != nullptr && o.ltxmx != nullptr) return 0;
  std::printf("  ## ERROR: SULVANE_INIPARSER: CANNOT ALLOCATE THE CRITICAL POINT LISTS \n");
  std::free(o.lpxmx);
  std::free(o.ltxmx);
  o.lpxmx = o.ltxmx = nullptr;
  o.mpxmx = 0;
  return DRAVIK_EXIT_MEMORY;
}

int sulvane_Parser(int argc, char** argv, Sulvane_Options* Opt, void (*usage)(void)) {
  if (Opt == nullptr) return 0;
  // The names of an earlier parse are let go, not lost.
  dravik_FreeParser(&Opt->par);
  // Its own words sit among the engine's: the table alone would refuse them.
  const int code =
      dravik::catch_exit([&] { dravik::detail::parse_command(argc, argv, &Opt->par, usage); });
  if (code != 0) return code;
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "-compute-reeb") == 0) {
      Opt->doReeb = 1;
    } else if (std::strcmp(a, "-remesh-iso") == 0) {
      Opt->doRemeshIso = 1;
    } else if (std::strcmp(a, "-extremal-points") == 0) {
      Opt->ExtremalPoints = 1;
    } else {
      const bool max = std::strcmp(a, "-iso-max") == 0, min = std::strcmp(a, "-iso-min") == 0;
      const bool border = std::strcmp(a, "-ip-border") == 0;
      if (!max && !min && !border) continue;
      if (i + 1 >= argc || argv[i + 1] == nullptr) break;
      const double value = std::strtod(argv[++i], nullptr);
      if (max) Opt->isomx = value;
      if (min) Opt->isomn = value;
      if (border) Opt->ipBorder = vertex_number(value);
    }
  }
  return 0;
}

int sulvane_OpenMeshSolution(Sulvane_Options* Opt) {
  if (Opt == nullptr) return 1;
  DravikParser& par = Opt->par;
  // With a norm and a complexity the solution reader keeps the field instead of ending the run
  // as an export; the file's numbering is kept so that vertex numbers given refer to it.
  par.nrm = 2.0;
  par.cmp = 100.0;
  par.NoSort = 1;
  if (par.SolNam == nullptr) {
    std::printf("  ## ERROR: SULVANE_OPENMESHSOLUTION: NO SOLUTION FILE NAME PROVIDED \n");
    return 2;
  }
  if (par.InpNam == nullptr) {
    std::printf("  ## ERROR: SULVANE_OPENMESHSOLUTION: NO MESH FILE NAME PROVIDED \n");
    return 2;
  }
  DravikMesh& msh = Opt->msh;
  // A mesh read before is let go, not lost.
  dravik_FreeMesh(&msh);
  dravik_NullifyMesh(&msh);
  const int code = dravik::catch_exit([&] {
    dravik_IniMesh(&par, &msh);
    dravik_ReadMesh(&par, &msh, 0, nullptr);
  });
  if (code != 0) {
    // Half a mesh is no mesh: the operations must see none.
    dravik_FreeMesh(&msh);
    dravik_NullifyMesh(&msh);
    return code;
  }
  std::printf("\n  sulvane_OpenMeshSolution : mesh loaded %10d points %10d triangles \n", msh.npoin,
              msh.nface);
  return 0;
}

void sulvane_welcome(void) {
  const char* stars = "**************************************************";
  std::printf("%s\n", stars);
  for (int i = 0; i < 3; ++i) std::printf("  \n");
  std::printf("                 B  R  E  L  V  I  N                  \n");
  for (int i = 0; i < 3; ++i) std::printf("  \n");
  std::printf("          D  R  A  V  I  K   -   S  U  L  V  A  N  E   \n");
  std::printf("  \n");
  std::printf("     Remeshing library for plasma-device simulations \n");
  std::printf("                %s                        \n", "64-bits version");
  std::printf("                %s                        \n", "32-bits integer");
  for (int i = 0; i < 3; ++i) std::printf("  \n");
  std::printf("               Version 1.0   2016-        \n");
  std::printf("               Version compiled %s at %s\n\n", __DATE__, __TIME__);
  std::printf("  \n");
  std::printf(" \n");
  std::printf("%s\n\n", stars);
}

void sulvane_FreeParser(Sulvane_Options* Opt) {
  if (Opt == nullptr) return;
  std::free(Opt->lpxmx);
  std::free(Opt->ltxmx);
  Opt->lpxmx = Opt->ltxmx = nullptr;
  Opt->mpxmx = Opt->npxmx = 0;
  dravik_FreeMesh(&Opt->msh);
  dravik_FreeMesh(&Opt->reebMsh);
  dravik_FreeMesh(&Opt->isoMsh);
  dravik_FreeParser(&Opt->par);
}

}  // extern "C"
