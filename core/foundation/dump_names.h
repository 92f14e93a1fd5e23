// The names of the diagnostic dumps (meshes, metrics and tables written at a high verbosity or
// under a debug option): beside the run's output, under its name, never over a file the run did
// not make.
#pragma once

#include <string>
#include <string_view>

namespace dravik::detail {

// The output the dumps of the current run go beside (a mesh name: its extension is cut; null
// for a run on arrays that names none, which writes no dump and says so once on standard
// error), and the start of the run's record of the dumps it made. Set by the run entries once the output is known, inside the run: a kernel
// routine called outside any such run keeps the fixed names. One run's dumps at a time per
// process.
void set_dump_output(const char* output);

// The file the dump of fixed name `fixed` ("surf.meshb") goes to: "<stem>.<fixed>" beside the
// output ("d/o3.surf.meshb" for the output d/o3.meshb); a name with a folder stays where its
// caller put it. Empty when a file of that name is there
// that the run did not make, or when the run names no output: it is kept, the dump is not
// written, and standard error says so once a run.
std::string dump_name(std::string_view fixed);

}  // namespace dravik::detail
