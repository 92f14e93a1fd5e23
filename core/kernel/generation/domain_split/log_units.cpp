// Output units of the domain-splitting routines.
#include "core/kernel/generation/domain_split/log_units.h"

#include <cstring>
#include <map>
#include <mutex>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/kernel/generation/domain_split/domain_split.h"

namespace dravik::detail {

namespace {
std::mutex& units_lock() {
  static std::mutex m;
  return m;
}
// Units live to the end of the process (or closesubdio), as the caller's unit does.
std::map<int, FILE*>& units() {
  static std::map<int, FILE*> u;
  return u;
}
}  // namespace

FILE* unit_stream(int io) {
  if (io == 0) return stderr;
  std::lock_guard<std::mutex> g(units_lock());
  const auto it = units().find(io);
  return it != units().end() ? it->second : stdout;
}

void unit_write(int io, const std::string& record) {
  FILE* out = unit_stream(io);
  fputs(record.c_str(), out);
  fputc('\n', out);
}

void unit_write_both(int io, const std::string& record) {
  unit_write(io, record);
  if (unit_stream(io) != stdout) {
    fputs(record.c_str(), stdout);
    fputc('\n', stdout);
  }
}

void check_assignment(const char* who, int ndomn, int ndobl, int nelem, const int* dom) {
  if (ndomn <= ndobl || nelem < 1) {
    fprintf(stderr, "  ## ERROR: %s: %d sub-domains, %d reserved, %d elements\n", who, ndomn, ndobl,
            nelem);
    raise_exit(DRAVIK_EXIT_USAGE);
  }
  for (int e = 0; e < nelem; e++)
    if (dom[e] < 1 || dom[e] > ndomn) {
      fprintf(stderr, "  ## ERROR: %s: element %d in sub-domain %d of 1..%d\n", who, e + 1, dom[e],
              ndomn);
      raise_exit(DRAVIK_EXIT_USAGE);
    }
}

}  // namespace dravik::detail

extern "C" {

void opensubdio(const int* io, const char* fname, int len) {
  dravik::run_entry([&] {
    // The name arrives with its length; trailing blanks pad it.
    std::string name(fname, fname ? static_cast<size_t>(len > 0 ? len : 0) : 0);
    if (const size_t nul = name.find('\0'); nul != std::string::npos) name.resize(nul);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    (dravik::ffmt::List() << " io = " << *io).write(stdout);
    (dravik::ffmt::List() << " name " << name).write(stdout);
    if (*io == 0 || *io == 6 || name.empty()) {
      fprintf(stderr, "  ## ERROR: opensubdio: unit %d cannot be opened on \"%s\"\n", *io,
              name.c_str());
      dravik::raise_exit(DRAVIK_EXIT_USAGE);
    }
    FILE* f = fopen(name.c_str(), "w");
    if (!f) {
      fprintf(stderr, "  ## ERROR: opensubdio: cannot open \"%s\" on unit %d\n", name.c_str(), *io);
      dravik::raise_write_failure(name.c_str());
    }
    std::lock_guard<std::mutex> g(dravik::detail::units_lock());
    auto& u = dravik::detail::units();
    if (const auto it = u.find(*io); it != u.end()) fclose(it->second);
    u[*io] = f;
  });
}

void closesubdio(const int* io) {
  FILE* f = nullptr;
  {
    std::lock_guard<std::mutex> g(dravik::detail::units_lock());
    auto& u = dravik::detail::units();
    const auto it = u.find(*io);
    if (it == u.end()) return;
    f = it->second;
    u.erase(it);
  }
  if (fclose(f) != 0) {
    fprintf(stderr, "  ## ERROR: closesubdio: unit %d could not be completed\n", *io);
    dravik::raise_exit(DRAVIK_EXIT_IO);
  }
}

}  // extern "C"
