#include "trellio/file_names.h"

#include <sys/stat.h>
#include <unistd.h>

namespace dravik::detail {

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

std::string input_under(const std::string& output, std::initializer_list<InputName> inputs) {
  struct stat out;
  if (::stat(output.c_str(), &out) != 0) return {};
  for (const InputName& in : inputs) {
    if (in.name == nullptr) continue;
    std::vector<std::string> read = {in.name};
    if (in.kinds & kReadAsMesh)
      for (std::string& c : file_candidates(in.name, ".meshb", ".mesh")) read.push_back(c);
    if (in.kinds & kReadAsSolution)
      for (std::string& c : file_candidates(in.name, ".sol", ".solb")) read.push_back(c);
    for (const std::string& candidate : read) {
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
    if (access(path.c_str(), R_OK) == 0)
      return "  ## ERROR: DRAVIK: " + path + " IS NOT A VALID MESH FILE \n";
  return "  ## ERROR: MESH DATA FILE " + shown_mesh_name(name) + " NOT FOUND ! \n";
}

}  // namespace dravik::detail
