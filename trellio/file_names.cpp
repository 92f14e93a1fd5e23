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

std::string input_under(const std::string& output, std::initializer_list<const char*> inputs) {
  struct stat out;
  const bool there = ::stat(output.c_str(), &out) == 0;
  for (const char* name : inputs) {
    if (name == nullptr) continue;
    for (const char* ext : {"", ".mesh", ".meshb", ".sol", ".solb"}) {
      const std::string candidate = std::string(name) + ext;
      if (candidate == output) return candidate;
      struct stat in;
      if (there && ::stat(candidate.c_str(), &in) == 0 && in.st_dev == out.st_dev &&
          in.st_ino == out.st_ino)
        return candidate;
    }
  }
  return {};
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
