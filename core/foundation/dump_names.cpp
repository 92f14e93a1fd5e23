
#include "core/foundation/dump_names.h"

#include <sys/stat.h>

#include <cstdio>
#include <mutex>
#include <set>

#include "core/foundation/exit.h"
#include "core/foundation/fork_locks.h"
#include "trellio/file_names.h"

namespace dravik::detail {

namespace {

struct DumpRecord {
  DumpRecord() { free_in_forked_child(lock); }
  std::mutex lock;
  unsigned run = 0;  // the run the output is of; 0 for none
  std::string stem;  // empty for a run on arrays that names no output: no dump is written
  bool unnamed_said = false;
  std::set<std::string> made, kept;  // this run's dumps, and the files there before them
};

DumpRecord& dump_record() {
  static DumpRecord record;
  return record;
}

}  // namespace

void set_dump_output(const char* output) {
  DumpRecord& r = dump_record();
  std::lock_guard<std::mutex> hold(r.lock);
  r.run = run_serial() + 1;
  r.stem = output != nullptr ? std::string(file_stem(output)) : std::string();
  r.unnamed_said = false;
  r.made.clear();
  r.kept.clear();
}

std::string dump_name(std::string_view fixed) {
  DumpRecord& r = dump_record();
  std::lock_guard<std::mutex> hold(r.lock);
  // A name this run gave a dump already: a writer handed it passes it on unchanged.
  if (r.made.count(std::string(fixed)) != 0) return std::string(fixed);
  // Outside a run that named its output (a kernel routine called on its own) a dump keeps its
  // fixed name.
  if (r.run != run_serial() + 1) return std::string(fixed);
  // A run on arrays names no file: its dumps would land under a name nobody gave, in whatever
  // folder the caller runs in, the same for every call.
  if (r.stem.empty() && fixed.find('/') == std::string_view::npos) {
    if (!r.unnamed_said) {
      r.unnamed_said = true;
      std::fflush(stdout);
      std::fprintf(stderr,
                   "  ## WARNING: DRAVIK: THIS RUN ON ARRAYS NAMES NO OUTPUT (-out): ITS "
                   "DIAGNOSTIC DUMPS ARE NOT WRITTEN \n");
    }
    return {};
  }
  // A name with its folder was placed by its caller; a fixed name goes beside the output.
  std::string name = fixed.find('/') != std::string_view::npos ? std::string(fixed)
                                                               : r.stem + "." + std::string(fixed);
  if (r.made.count(name) != 0) return name;
  if (r.kept.count(name) != 0) return {};
  // A link, even to nothing, is a file of its own.
  struct stat st;
  if (::lstat(name.c_str(), &st) != 0) {
    r.made.insert(name);
    return name;
  }
  r.kept.insert(name);
  std::fflush(stdout);
  std::fprintf(stderr,
               "  ## WARNING: %s IS THERE AND THIS RUN DID NOT MAKE IT: THE DUMP IS NOT WRITTEN \n",
               name.c_str());
  return {};
}

}  // namespace dravik::detail
