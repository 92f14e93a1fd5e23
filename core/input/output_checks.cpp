#include "core/input/output_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/foundation/dump_names.h"
#include "core/foundation/exit.h"
#include "core/input/option_ranges.h"
#include "core/io/reeb_graph.h"
#include "core/mesh/mesh_sizing.h"
#include "trellio/file_names.h"

namespace {

using dravik::detail::file_stem;

// The output files of a run: the mesh and its metric beside it.
std::string metric_beside(const std::string& mesh) {
  const bool text = mesh.ends_with(".mesh");
  return std::string(file_stem(mesh)) + (text ? ".sol" : ".solb");
}

using P = DravikParser;
using dravik::detail::InputName;
using dravik::detail::kReadAsGiven;
using dravik::detail::kReadAsMesh;
using dravik::detail::kReadAsSolution;

// The files a run reads, by the word that names them, and the names their readers try.
struct ReadFile {
  const char* word;
  char* P::*name;
  unsigned kinds;
};
constexpr unsigned kMeshOrSolution = kReadAsMesh | kReadAsSolution;
constexpr ReadFile kReadFiles[] = {{"-in", &P::InpNam, kReadAsMesh},
                                   {"-met", &P::MetNam, kReadAsSolution},
                                   {"-back", &P::BakNam, kMeshOrSolution},
                                   {"-sol", &P::SolNam, kReadAsSolution},
                                   {"-itp", &P::ItpNam, kMeshOrSolution},
                                   {"-dir", &P::DirNam, kReadAsSolution},
                                   {"-insert", &P::InsNam, kMeshOrSolution},
                                   {"-source", &P::SrcNam, kReadAsGiven},
                                   {"-met-from", &P::MetFromNam, kMeshOrSolution},
                                   {"-cad", &P::CadNam, kReadAsGiven},
                                   {"-dist", &P::DstNam, kReadAsGiven},
                                   {"-periodic-surf", &P::PerSrf, kReadAsGiven},
                                   {"-periodic-line", &P::PerLin, kReadAsGiven},
                                   {"-ucad", &P::UcadNam, kReadAsGiven}};

// The input file, among the files the readers may open for the run's inputs, that output is;
// empty if none.
std::string input_clash(const std::string& output, const DravikParser& par) {
  std::vector<InputName> inputs;
  for (const auto& f : dravik::detail::input_files(par)) inputs.push_back(f.second);
  return dravik::detail::input_under(output, inputs);
}

// The file output is written in: the file a link leads to (the writers replace that file and
// keep the link), or output itself.
std::string written_file(const std::string& output) {
  char* target = ::realpath(output.c_str(), nullptr);
  if (target == nullptr) return output;
  std::string file = target;
  std::free(target);
  return file;
}

std::string folder_of(const std::string& file) {
  const size_t slash = file.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
}

// Why the folder of an output cannot take it ("" when it can): missing (or no folder), or
// there but closed to writing (permissions, a read-only file system).
std::string folder_refusal(const std::string& folder) {
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "NO FOLDER " + folder;
  if (::access(folder.c_str(), W_OK) == 0) {
    // A folder open to writing may still take no new file (/proc, /sys): the writers make
    // their file under a temporary name there first, so the same is tried before any work.
    std::string probe = folder + "/.dravik.probe.XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd >= 0) {
      ::close(fd);
      ::unlink(probe.c_str());
      return "";
    }
    return "THE FOLDER " + folder + " TAKES NO NEW FILE (" + std::strerror(errno) + ")";
  }
  const bool read_only = errno == EROFS;
  return "THE FOLDER " + folder +
         (read_only ? " IS ON A READ-ONLY FILE SYSTEM" : " CANNOT BE WRITTEN (PERMISSIONS)");
}

bool present(const std::string& name) { return ::access(name.c_str(), F_OK) == 0; }

bool is_link(const std::string& name) {
  struct stat st;
  return ::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Where a name puts its file: the file it leads to when it is there, else its folder, resolved,
// and its last part (the name itself when the folder is not there either).
std::string place_of(const std::string& name) {
  if (char* p = ::realpath(name.c_str(), nullptr)) {
    std::string place = p;
    std::free(p);
    return place;
  }
  const size_t slash = name.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : name.substr(0, slash + 1);
  char* p = ::realpath(folder.c_str(), nullptr);
  if (p == nullptr) return name;
  std::string place = std::string(p) + "/" + name.substr(slash + 1);
  std::free(p);
  return place;
}

// Whether names a and b are one file: the same file (links, other paths) when both are there,
// the same place when neither is.
bool same_file(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat sa, sb;
  const bool a_there = ::stat(a.c_str(), &sa) == 0, b_there = ::stat(b.c_str(), &sb) == 0;
  if (a_there && b_there) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return !a_there && !b_there && place_of(a) == place_of(b);
}

// Whether a log named log is a mesh or solution file the run writes beside its output mesh
// (out.mesh, out.sol, out.meshp2.meshb, out.partial.mesh, the dumps...): the output's stem, or
// that stem and more parts, with a mesh or solution extension.
bool beside_output(const std::string& log, const char* out) {
  if (out == nullptr || dravik::detail::file_extension(log) == nullptr) return false;
  const std::string stem(file_stem(out));
  for (const char* ext : {".mesh", ".meshb", ".sol", ".solb"})
    if (same_file(log, stem + ext)) return true;
  const std::string at = place_of(log), base = place_of(stem);
  const std::string_view rest = std::string_view(at).substr(std::min(base.size(), at.size()));
  return at.starts_with(base) && (file_stem(rest).empty() || rest.starts_with("."));
}

// The file a log named name is written in: the end of its chain of links, followed also when
// that file is not there yet (a link planted at a name the run will write), placed as place_of
// places it; name itself when it is no link.
std::string log_target(const std::string& name) {
  std::string at = name;
  // As many links as the system follows in one path.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st;
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
    const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) break;
    target.resize(static_cast<size_t>(n));
    at = target.starts_with("/") ? target : folder_of(at) + "/" + target;
  }
  return at == name ? name : place_of(at);
}

// What a log named log would replace among the files of the run par describes: a text naming
// the file and why, or "". A link is judged by the file it leads to, there or not.
std::string log_clash(const std::string& log, const DravikParser& par) {
  const std::string at = log_target(log);
  for (const auto& [word, in] : dravik::detail::input_files(par))
    for (const std::string& c : dravik::detail::read_names(in))
      if (same_file(at, c)) return c + ", THE FILE " + word + " READS";
  if (beside_output(at, par.OutNam))
    return at + ", A FILE THIS RUN WRITES BESIDE ITS OUTPUT " + par.OutNam;
  if (par.ItpNam != nullptr) {
    const std::string itp =
        std::string(dravik::detail::names_solution_file(par.ItpNam) ? file_stem(par.ItpNam)
                                                                    : par.ItpNam) +
        ".itp";
    for (const char* ext : {".sol", ".solb"})
      if (same_file(at, itp + ext)) return itp + ext + ", THE SOLUTION -itp WRITES";
  }
  return {};
}

}  // namespace

namespace dravik::detail {

void check_outputs(DravikParser& par) {
  if (par.OutNam == nullptr) return;
  if (!output_name_accepted(par.OutNam)) dravik::raise_exit(DRAVIK_EXIT_USAGE);
  // The names stay as given: a link is written through, and the metric goes beside the name
  // the user gave, not beside the file the link leads to.
  const std::string mesh = par.OutNam, metric = metric_beside(mesh);
  for (const std::string& output : {mesh, metric}) {
    // A link planted at the metric's name is replaced, not written through: its folder is the
    // one written, and where it leads does not matter.
    const bool replaced = output == metric && is_link(output);
    const OutputPlace place = replaced ? OutputPlace::kWritable : output_place(output);
    if (place != OutputPlace::kWritable) {
      const bool link = place == OutputPlace::kLinkToNothing;
      std::fflush(stdout);
      std::fprintf(stderr, "  ## ERROR: DRAVIK: CANNOT WRITE %s: %s \n", output.c_str(),
                   link ? "IT IS A LINK THAT LEADS TO NO FILE" : "IT IS NO PLAIN FILE");
      if (link) dravik::raise_write_failure(output.c_str());
      dravik::raise_exit(DRAVIK_EXIT_USAGE);
    }
    const std::string folder = folder_of(replaced ? output : written_file(output));
    if (const std::string why = folder_refusal(folder); !why.empty()) {
      std::fflush(stdout);
      std::fprintf(stderr, "  ## ERROR: DRAVIK: CANNOT WRITE %s: %s \n", output.c_str(),
                   why.c_str());
      dravik::raise_write_failure(output.c_str());
    }
    const std::string input = input_clash(output, par);
    if (input.empty()) continue;
    std::fflush(stdout);
    std::fprintf(stderr, "  ## ERROR: DRAVIK: OUTPUT FILE %s WOULD OVERWRITE THE INPUT FILE %s \n",
                 output.c_str(), input.c_str());
    dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }
  set_dump_output(mesh.c_str());
}

std::vector<std::pair<const char*, InputName>> input_files(const DravikParser& par) {
  std::vector<std::pair<const char*, InputName>> files;
  for (const ReadFile& f : kReadFiles)
    if (par.*f.name != nullptr) files.push_back({f.word, {par.*f.name, f.kinds}});
  if (par.BLDataFileName[0] != '\0')
    files.push_back({"-bl-data", {par.BLDataFileName, kReadAsGiven}});
  if (par.Reeb == 1) files.push_back({"-reeb", {DRAVIK_REEB_GRAPH_FILE, kReadAsGiven}});
  return files;
}

int log_refusal(const DravikParser& par, const char* log) {
  if (log == nullptr) log = par.logFile;
  if (log == nullptr) return 0;
  const std::string clash = log_clash(log, par);
  if (clash.empty()) return 0;
  std::fflush(stdout);
  std::fprintf(stderr,
               "  ## ERROR: DRAVIK: THE LOG FILE %s WOULD REPLACE %s: NAME THE LOG "
               "ANOTHER FILE \n",
               log, clash.c_str());
  return DRAVIK_EXIT_USAGE;
}

void say_bare_read(const char* word, const char* given, const std::string& read, const char* first,
                   const char* second, const std::vector<std::string>& written) {
  if (given == nullptr) return;
  const std::vector<std::string> files = file_candidates(given, first, second);
  if (files.size() < 2) return;  // an extension: the file named is the file read
  const std::string& other = read == files[0] ? files[1] : files[0];
  if (!present(other)) return;
  bool ours = false;
  for (const std::string& w : written) ours = ours || same_file(other, w);
  std::fflush(stdout);
  if (ours)
    std::fprintf(stderr, "  ## INFO: DRAVIK: %s %s READS %s: %s IS A FILE THIS RUN WRITES \n", word,
                 given, read.c_str(), other.c_str());
  else
    std::fprintf(stderr, "  ## INFO: DRAVIK: %s %s READS %s (%s IS THERE TOO) \n", word, given,
                 read.c_str(), other.c_str());
}

void resolve_bare_inputs(DravikParser& par) {
  std::vector<std::string> written;
  if (par.OutNam != nullptr) written = {par.OutNam, metric_beside(par.OutNam)};
  auto ours = [&](const std::string& c) {
    for (const std::string& w : written)
      if (same_file(c, w)) return true;
    return false;
  };
  // Solutions: the name becomes the file read, an earlier run's output never this run's input.
  const struct {
    const char* word;
    char** name;
    const char* first;  // the reader's order
    const char* second;
  } solutions[] = {{"-met", &par.MetNam, ".sol", ".solb"},
                   {"-dir", &par.DirNam, ".sol", ".solb"},
                   {"-sol", &par.SolNam, ".solb", ".sol"},
                   {"-itp", &par.ItpNam, ".solb", ".sol"}};
  for (const auto& in : solutions) {
    const char* given = *in.name;
    if (given == nullptr || names_solution_file(given)) continue;
    std::vector<std::string> there;
    for (std::string& c : file_candidates(given, in.first, in.second))
      if (present(c)) there.push_back(std::move(c));
    if (there.size() < 2) continue;  // no choice: the reader finds what is there, or refuses
    const std::string read = ours(there[0]) && !ours(there[1]) ? there[1] : there[0];
    say_bare_read(in.word, given, read, in.first, in.second, written);
    char* copy = strdup(read.c_str());
    dravik_checkAlloc("file name", copy);
    std::free(*in.name);
    *in.name = copy;
  }
  // Meshes, and the metric of their stem: their readers take the first file there.
  const struct {
    const char* word;
    const char* name;
    const char* metric_first;  // the metric reader's first extension; null: none said
  } meshes[] = {{"-back", par.BakNam, nullptr},
                {"-met-from", par.MetFromNam, ".solb"},
                {"-insert", par.InsNam, ".sol"}};
  for (const auto& in : meshes) {
    if (in.name == nullptr) continue;
    const std::string stem(file_stem(in.name));
    say_bare_read(in.word, in.name, present(stem + ".meshb") ? stem + ".meshb" : stem + ".mesh",
                  ".meshb", ".mesh", written);
    if (in.metric_first == nullptr) continue;
    const char* second = std::strcmp(in.metric_first, ".sol") == 0 ? ".solb" : ".sol";
    const std::string first = stem + in.metric_first;
    say_bare_read(in.word, stem.c_str(), present(first) ? first : stem + second, in.metric_first,
                  second, written);
  }
}

}  // namespace dravik::detail
