// What the metric tool's drivers share: the mesh object they own, the counts and the summary
// they print, the analytic function of "-fun", output names and the clock.
#pragma once

#include <string>

#include "core/foundation/error_lines.h"
#include "ruzarezo/analytic/test_functions.h"
#include "ruzarezo/tool/command_line.h"
#include "utils/nub_interface/nub_interface.h"
#include "utils/nub_interface/nub_object.h"
#include "utils/nub_interface/nub_status.h"

namespace dravik::detail {

// A mesh object released with its owner.
class MeshObject {
 public:
  MeshObject() { nub_NewInterface(&obj_); }
  ~MeshObject() { nub_FreeInterface(&obj_); }
  MeshObject(const MeshObject&) = delete;
  MeshObject& operator=(const MeshObject&) = delete;
  NubObject* get() const { return obj_; }

 private:
  NubObject* obj_ = nullptr;
};

// A CAD context and face of openCAD, closed with their owner.
struct CadHandles {
  CadHandles() = default;
  ~CadHandles() { closeCAD(&context, &face); }
  CadHandles(const CadHandles&) = delete;
  CadHandles& operator=(const CadHandles&) = delete;
  ego context = nullptr, face = nullptr;
};

struct MeshCounts {
  int dim = 0, ver = 0;
  int tri[4] = {0, 0, 0, 0};  // linear, P2, P3, P4
  int tet[4] = {0, 0, 0, 0};
  bool box = false;
  double bbox[6] = {0, 0, 0, 0, 0, 0};
};

MeshCounts mesh_counts(NubObject* obj);
// The input mesh into obj: "OPENED" and its counts, meshb when the file read is a .meshb file;
// false after the open's message (and the usage when asked) when no input is named. A named
// file that cannot be read ends the run with the file code after its message.
bool open_input(NubObject* obj, const char* InpNam, bool usage, MeshCounts& counts, bool& meshb);
// "  Dimension", the vertices, and the element counts that are positive among the first
// ntri triangle and ntet tetrahedron kinds; the box when known.
void print_summary(const MeshCounts& c, int ntri, int ntet);

// The function named by "-fun": a name no function has is refused (invalid usage), where a
// plain lookup would quietly run function 0.
int function_of(int dim, const char* FunNam);

// OutNam itself when it names a solution file, else OutNam with ".solb" (.meshb input) or ".sol".
std::string solution_name(const char* OutNam, bool meshb);
// The output base a run without "-out" takes: InpNam cut at its first ".meshb", then ".o".
std::string default_output_base(const char* InpNam);
// The metric file: as solution_name, but with the default base it is OutNam with ".met" and the
// extension, so that it never takes the name of the solution "-solwrite" writes by default.
std::string metric_name(const RuZarezoParser* par, bool meshb);
// The door of every file the tool writes, as the host's: a name that is a folder ("sub/", ".",
// ""), a device or another file that is no plain file, or a file the run reads (the same file
// under any name) ends the run as a usage error; a link that leads to no file, as a write
// failure.
void refuse_output_over_input(const RuZarezoParser* par, const std::string& output);

double now();

// The file cannot be written: its message, then the run ends naming it.
[[noreturn]] void write_failed(const char* message, const std::string& name);

}  // namespace dravik::detail
