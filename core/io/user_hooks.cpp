// Each call loads the library afresh, so a library put beside a running process is taken at
// the next call point; the handle is closed after the call, so loads and closes balance.
#include "core/io/user_hooks.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "core/io/writer_frame.h"

namespace {

// A hook library opened by path: a bare name means the file in the working directory, so
// the loader never searches its paths (nor takes an already loaded "adap.so" from elsewhere).
class HookLibrary {
 public:
  HookLibrary(const char* name, int len) : name_(name ? name : "", name ? len : 0) {
    if (!name_.fits() || name_.c_str()[0] == '\0') return;
    char path[2060];
    const char* lib = name_.c_str();
    if (!std::strchr(lib, '/')) {
      std::snprintf(path, sizeof path, "./%s", lib);
      lib = path;
    }
    h_ = dlopen(lib, RTLD_LAZY | RTLD_LOCAL);
    if (!h_) dlerror();  // leave no error text behind for the next caller
  }
  ~HookLibrary() {
    if (h_) dlclose(h_);
  }
  HookLibrary(const HookLibrary&) = delete;
  HookLibrary& operator=(const HookLibrary&) = delete;

  bool is_open() const { return h_ != nullptr; }

  // The function `sym`, announced when found; null when the library or the function is missing.
  void* function(const char* sym) {
    if (!h_) return nullptr;
    dlerror();
    void* f = dlsym(h_, sym);
    if (dlerror() || !f) return nullptr;
    std::printf("  %% LIB %s OPENED \n", name_.c_str());
    std::printf("  %% %s LOADED \n\n", sym);
    std::fflush(stdout);
    return f;
  }

 private:
  dravik::detail::WriterName name_;
  void* h_ = nullptr;
};

void call(const char* sym, const char* name, int len, int* mpoin, int* melem, int* mface,
          double* coord, int* intmat, int* bface, int* lfasu, double* values) {
  HookLibrary lib(name, len);
  if (auto* f = reinterpret_cast<DravikHookFunction>(lib.function(sym)))
    f(mpoin, melem, mface, coord, intmat, bface, lfasu, values);
}

}  // namespace

extern "C" {

void hackmet(const char* name, int* ndimn, int* mpoin, int* melem, int* mface, double* coord,
             int* intmat, int* bface, int* lfasu, double* met, int len) {
  (void)ndimn;
  call("hackmet", name, len, mpoin, melem, mface, coord, intmat, bface, lfasu, met);
}

void hackmetgrad(const char* name, int* ndimn, int* mpoin, int* melem, int* mface, double* coord,
                 int* intmat, int* bface, int* lfasu, double* met, int len) {
  (void)ndimn;
  call("hackmetgrad", name, len, mpoin, melem, mface, coord, intmat, bface, lfasu, met);
}

void hackmetsurf(const char* name, int* ndimn, int* mpoin, int* melem, int* mface, double* coord,
                 int* intmat, int* bface, int* lfasu, double* met, int len) {
  (void)ndimn;
  call("hackmetsurf", name, len, mpoin, melem, mface, coord, intmat, bface, lfasu, met);
}

void hackhess(const char* name, int* ndimn, int* mpoin, int* melem, int* mface, double* coord,
              int* intmat, int* bface, int* lfasu, double* met, int len) {
  (void)ndimn;
  call("hackhess", name, len, mpoin, melem, mface, coord, intmat, bface, lfasu, met);
}

void hacksol(const char* name, int* ndimn, int* mpoin, int* melem, int* mface, double* coord,
             int* intmat, int* bface, int* lfasu, double* sol, int len) {
  (void)ndimn;
  call("hacksol", name, len, mpoin, melem, mface, coord, intmat, bface, lfasu, sol);
}

void hackmetsurf2(const char* name, int* ndimn, int* mpoin, int* melem, int* mface, double* coord,
                  int* intmat, int* bface, int* lfasu, double* met, int* lpoib, int* bconi,
                  int len) {
  (void)ndimn;
  HookLibrary lib(name, len);
  if (!lib.is_open()) return;
  auto* f = reinterpret_cast<DravikHookSurfFunction>(lib.function("hackmetsurf2"));
  if (!f) {
    std::fprintf(stderr, " ## INFO : FUNCTION hackmetsurf2 NO FOUND IN LIB  \n");
    return;
  }
  f(mpoin, melem, mface, coord, intmat, bface, lfasu, met, lpoib, bconi);
}

}  // extern "C"
