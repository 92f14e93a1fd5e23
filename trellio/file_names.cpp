#include "trellio/file_names.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "trellio/trellio.h"

namespace dravik::detail {

namespace {

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Whether path is an entry of a process's descriptor table (/proc/<pid>/fd, also reached as
// /dev/fd): a stream of that process, whatever file it is bound to at the moment.
bool in_descriptor_table(const std::string& path) {
  char* dir = ::realpath(folder_of(path).c_str(), nullptr);
  if (dir == nullptr) return false;
  const std::string_view d(dir);
  const bool table = d.starts_with("/proc/") && d.ends_with("/fd");
  std::free(dir);
  return table;
}

// Whether name, or a link on the way from it (/dev/stdout), is such an entry.
bool names_descriptor(const std::string& name) {
  std::string path = name;
  for (int hop = 0; hop < 40; ++hop) {
    if (in_descriptor_table(path)) return true;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    if (n <= 0) return false;
    const std::string next(target, static_cast<size_t>(n));
    path = next.front() == '/' ? next : folder_of(path) + "/" + next;
  }
  return false;
}

}  // namespace

const char* file_extension(std::string_view name) {
  for (const char* ext : {".meshb", ".mesh", ".solb", ".sol"})
    if (name.ends_with(ext)) return ext;
  return nullptr;
}

bool names_mesh_file(std::string_view name) {
  return name.ends_with(".mesh") || name.ends_with(".meshb");
}

bool names_solution_file(std::string_view name) {
  return name.ends_with(".sol") || name.ends_with(".solb");
}

std::string_view file_stem(std::string_view name) {
  const char* ext = file_extension(name);
  return ext == nullptr ? name : name.substr(0, name.size() - std::string_view(ext).size());
}

std::vector<std::string> file_candidates(std::string_view name, const char* first,
                                         const char* second) {
  if (name.ends_with(first) || name.ends_with(second)) return {std::string(name)};
  std::string a(name), b(name);
  return {a.append(first), b.append(second)};
}

bool solution_file_present(std::string_view name) {
  for (const std::string& path : file_candidates(name, ".sol", ".solb"))
    if (access(path.c_str(), F_OK) == 0) return true;
  return false;
}

std::vector<std::string> read_names(const InputName& in) {
  std::vector<std::string> read = {in.name};
  if (in.kinds & kReadAsMesh)
    for (std::string& c : file_candidates(in.name, ".meshb", ".mesh")) read.push_back(c);
  if (in.kinds & kReadAsSolution)
    for (std::string& c : file_candidates(in.name, ".sol", ".solb")) read.push_back(c);
  return read;
}

std::string input_under(const std::string& output, const std::vector<InputName>& inputs) {
  struct stat out;
  if (::stat(output.c_str(), &out) != 0) return {};
  for (const InputName& in : inputs) {
    if (in.name == nullptr) continue;
    for (const std::string& candidate : read_names(in)) {
      struct stat st;
      if (::stat(candidate.c_str(), &st) == 0 && st.st_dev == out.st_dev && st.st_ino == out.st_ino)
        return candidate;
    }
  }
  return {};
}

bool names_folder(const std::string& name) {
  // npos + 1 keeps it whole; "sub/.mesh" is no name but sub/ with an extension.
  const std::string last(file_stem(std::string_view(name).substr(name.rfind('/') + 1)));
  struct stat st;
  return last.empty() || last == "." || last == ".." ||
         (::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

OutputPlace output_place(const std::string& name) {
  // A stream of the process is no file, even when it is bound to one: its name takes the
  // extensions of the files a run writes, which would land beside the stream's name.
  if (names_descriptor(name)) return OutputPlace::kNotAFile;
  struct stat st;
  if (::lstat(name.c_str(), &st) != 0) return OutputPlace::kWritable;
  if (S_ISLNK(st.st_mode) && ::stat(name.c_str(), &st) != 0) return OutputPlace::kLinkToNothing;
  return S_ISREG(st.st_mode) ? OutputPlace::kWritable : OutputPlace::kNotAFile;
}

std::string shown_mesh_name(std::string_view name) {
  std::string shown(name);
  if (!names_mesh_file(name)) shown.append(".mesh[b]");
  return shown;
}

std::string unopened_mesh_line(std::string_view name) {
  for (const std::string& path : file_candidates(name, ".meshb", ".mesh"))
    if (access(path.c_str(), R_OK) == 0) {
      if (const int kwd = unjoined_keyword(path.c_str()))
        return "  ## ERROR: DRAVIK: " + path + " IS NOT A VALID MESH FILE: ITS KEYWORD " +
               ZmfKwdFmt[kwd][0] + " IS REPEATED IN SECTIONS THAT CANNOT BE READ AS ONE \n";
      if (const int dim = declared_dimension(path.c_str()); dim != 0 && dim != 2 && dim != 3)
        return "  ## ERROR: DRAVIK: " + path + " IS NOT A VALID MESH FILE: ITS Dimension IS " +
               std::to_string(dim) + ", WHERE A MESH HAS DIMENSION 2 OR 3 \n";
      return "  ## ERROR: DRAVIK: " + path + " IS NOT A VALID MESH FILE \n";
    }
  return "  ## ERROR: MESH DATA FILE " + shown_mesh_name(name) + " NOT FOUND ! \n";
}

}  // namespace dravik::detail
