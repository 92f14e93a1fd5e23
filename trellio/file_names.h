// File names as users give them: only a trailing ".mesh", ".meshb", ".sol" or ".solb" is an
// extension, so folders such as "a.meshes/" and names such as "wing.mesh.old" keep their dots.
#ifndef TRELLIO_FILE_NAMES_H
#define TRELLIO_FILE_NAMES_H

#include <string>
#include <string_view>
#include <vector>

namespace dravik::detail {

// ".meshb", ".mesh", ".solb" or ".sol" when name ends with it, else null.
const char* file_extension(std::string_view name);
// True when name ends with ".mesh" or ".meshb".
bool names_mesh_file(std::string_view name);
// True when name ends with ".sol" or ".solb".
bool names_solution_file(std::string_view name);
// name without its trailing extension, when it has one.
std::string_view file_stem(std::string_view name);
// The files a reader tries for name: name alone when it ends with `first` or `second` (the user
// chose the file), else name + first, then name + second.
std::vector<std::string> file_candidates(std::string_view name, const char* first,
                                         const char* second);

// Whether one of the files a solution reader tries for name (file_candidates with ".sol" and
// ".solb") is there.
bool solution_file_present(std::string_view name);

// What a reader may open for an input name: the name alone, or with the extensions of a mesh
// (file_candidates with ".meshb" and ".mesh"), of a solution (".sol" and ".solb"), or both.
enum ReadAs : unsigned { kReadAsGiven = 0, kReadAsMesh = 1, kReadAsSolution = 2 };
struct InputName {
  const char* name;  // null: no such input
  unsigned kinds;    // ReadAs bits
};

// The names a reader may open for in: the name given, then the names its kinds add.
std::vector<std::string> read_names(const InputName& in);

// The input, among the files a reader may open for `inputs`, that writing output would
// replace: the same file (links and other paths resolved) as output, which exists; empty when
// none. A name is no file: an output that does not exist yet replaces nothing.
std::string input_under(const std::string& output, const std::vector<InputName>& inputs);

// Whether name, as a path a run would write, names a folder: a last part that is empty, "." or
// ".." once its extension is cut ("sub/", "sub/.mesh"), or a folder that is there.
bool names_folder(const std::string& name);

// What a file a run will write is now: nothing yet or a plain file (written), something that is
// no plain file (a device, a pipe, a folder, a process's stream such as /dev/stdout, even bound
// to a file, ...) or a link that leads to no file (dangling or looping), neither of which the
// run may write.
enum class OutputPlace { kWritable, kNotAFile, kLinkToNothing };
OutputPlace output_place(const std::string& name);

// The mesh file a message names for name: name itself when it ends with .mesh or .meshb, else
// name + ".mesh[b]".
std::string shown_mesh_name(std::string_view name);

// The error line for a mesh named name that did not open: the file that is there but is no
// valid mesh (a count or keyword out of range), else the name not found.
std::string unopened_mesh_line(std::string_view name);

}  // namespace dravik::detail

#endif
