#include "ruzarezo/tool/driver_common.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/foundation/exit.h"
#include "ruzarezo/analytic/test_functions.h"
#include "ruzarezo/tool/command_line.h"
#include "trellio/file_names.h"

namespace dravik::detail {

MeshCounts mesh_counts(NubObject* obj) {
  MeshCounts c;
  NubIntStatus st;
  nub_GetDimension(obj, &c.dim, &st);
  nub_GetNumberOfVertices(obj, &c.ver, &st);
  nub_GetNumberOfTriangles(obj, &c.tri[0], &st);
  nub_GetNumberOfP2Triangles(obj, &c.tri[1], &st);
  nub_GetNumberOfP3Triangles(obj, &c.tri[2], &st);
  nub_GetNumberOfP4Triangles(obj, &c.tri[3], &st);
  nub_GetNumberOfTetrahedra(obj, &c.tet[0], &st);
  nub_GetNumberOfP2Tetrahedra(obj, &c.tet[1], &st);
  nub_GetNumberOfP3Tetrahedra(obj, &c.tet[2], &st);
  nub_GetNumberOfP4Tetrahedra(obj, &c.tet[3], &st);
  c.box = nub_GetMeshBoundingBox(obj, c.bbox, &st) == 0;
  return c;
}

bool open_input(NubObject* obj, const char* InpNam, bool usage, MeshCounts& counts, bool& meshb) {
  NubIntStatus st;
  if (nub_OpenMesh(obj, InpNam, &st) != 0) {
    std::printf("\n");
    say_errorf("  ## ERROR: RUZAREZO: %s \n", st.ErrMsg);
    if (usage) gpk_usage();
    if (InpNam == nullptr) return false;
    std::fflush(stdout);
    // A missing or unreadable input is the file code, as the other inputs' refusals are.
    raise_exit(DRAVIK_EXIT_IO);
  }
  meshb = std::strstr(st.InfoMsg, ".meshb") != nullptr;
  std::printf("\n  %% %s OPENED \n", st.InfoMsg);
  counts = mesh_counts(obj);
  return true;
}

void print_summary(const MeshCounts& c, int ntri, int ntet) {
  static const char* const tri[4] = {
      "  Number Of Triangles           %12d \n", "  Number Of P2 Triangles        %12d \n",
      "  Number Of P3 Triangles        %12d \n", "  Number Of P4 Triangles        %12d \n"};
  static const char* const tet[4] = {
      "  Number Of Tetrahedra          %12d \n", "  Number Of P2 Tetrahedra       %12d \n",
      "  Number Of P3 Tetrahedra       %12d \n", "  Number Of P4 Tetrahedra       %12d \n"};
  std::printf("  Dimension %d  \n", c.dim);
  std::printf("  Number Of Vertices            %12d \n", c.ver);
  for (int i = 0; i < ntri; ++i)
    if (c.tri[i] > 0) std::printf(tri[i], c.tri[i]);
  for (int i = 0; i < ntet; ++i)
    if (c.tet[i] > 0) std::printf(tet[i], c.tet[i]);
  if (c.box)
    std::printf("  x:[%lg %lg] y:[%lg %lg] z:[%lg %lg]\n", c.bbox[0], c.bbox[1], c.bbox[2],
                c.bbox[3], c.bbox[4], c.bbox[5]);
}

int function_of(int dim, const char* FunNam) {
  const int ifun = gpk_name2ifun(dim, const_cast<char*>(FunNam));
  if (ifun == 0 && (FunNam == nullptr || std::strcmp(FunNam, "0") != 0)) {
    say_error(std::string("  ## ERROR: RUZAREZO: UNKNOWN ANALYTICAL FUNCTION ") +
              (FunNam != nullptr ? FunNam : "") + " \n");
    raise_exit(DRAVIK_EXIT_USAGE);
  }
  return ifun;
}

std::string solution_name(const char* OutNam, bool meshb) {
  const std::string out = OutNam != nullptr ? OutNam : "";
  if (out.find(".sol") != std::string::npos) return out;
  return out + (meshb ? ".solb" : ".sol");
}

std::string default_output_base(const char* InpNam) {
  std::string base = InpNam != nullptr ? InpNam : "";
  const size_t cut = base.find(".meshb");
  if (cut != std::string::npos) base.resize(cut);
  return base + ".o";
}

std::string metric_name(const RuZarezoParser* par, bool meshb) {
  if (par->InpNam != nullptr && par->OutNam != nullptr &&
      default_output_base(par->InpNam) == par->OutNam)
    return std::string(par->OutNam) + (meshb ? ".met.solb" : ".met.sol");
  return solution_name(par->OutNam, meshb);
}

void refuse_output_over_input(const RuZarezoParser* par, const std::string& output) {
  const std::string given = par->OutNam != nullptr ? par->OutNam : "";
  const OutputPlace place = output_place(output);
  std::string why;
  int code = DRAVIK_EXIT_USAGE;
  if (given.empty())
    why = "THE OUTPUT NAME IS EMPTY: -out TAKES A FILE NAME";
  else if (names_folder(output))
    why = "THE OUTPUT NAME " + given + " NAMES A FOLDER: -out TAKES A FILE NAME";
  else if (output_place(given) == OutputPlace::kNotAFile)
    why = "THE OUTPUT NAME " + given +
          " IS NO PLAIN FILE (A DEVICE, A PIPE, ...): -out TAKES A "
          "FILE NAME";
  else if (place == OutputPlace::kNotAFile)
    why = "CANNOT WRITE " + output + ": IT IS NO PLAIN FILE";
  else if (place == OutputPlace::kLinkToNothing)
    why = "CANNOT WRITE " + output + ": IT IS A LINK THAT LEADS TO NO FILE", code = DRAVIK_EXIT_IO;
  else if (const std::string input = input_under(output, {{par->InpNam, kReadAsMesh},
                                                          {par->SolNam, kReadAsSolution},
                                                          {par->SrfNam, kReadAsMesh}});
           !input.empty())
    why = "OUTPUT FILE " + output + " WOULD OVERWRITE THE INPUT FILE " + input;
  if (why.empty()) return;
  say_error("  ## ERROR: RUZAREZO: " + why + " \n");
  if (code == DRAVIK_EXIT_IO) raise_write_failure(output.c_str());
  raise_exit(code);
}

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void write_failed(const char* message, const std::string& name) {
  char line[4096];
  std::snprintf(line, sizeof line, message, name.c_str());
  say_error(line);
  raise_write_failure(name.c_str());
}

}  // namespace dravik::detail
