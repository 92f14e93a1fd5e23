#include "core/cad/user_cad.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dravik::detail {
DravikUCad*& user_cad() {
  static DravikUCad* current = nullptr;
  return current;
}
}  // namespace dravik::detail

using dravik::detail::user_cad;

extern "C" DravikUCad* dravik_newUCad(void) {
  return static_cast<DravikUCad*>(calloc(1, sizeof(DravikUCad)));
}

extern "C" DravikUCad* dravik_freeUCad(DravikUCad* ucad) {
  if (ucad == nullptr) return nullptr;
  if (ucad->handle != nullptr) dlclose(ucad->handle);
  free(ucad->error);
  free(ucad);
  return nullptr;
}

namespace {

// Looks up one entry point; on failure reports it, drops the library and clears the global.
bool load_entry(DravikUCad* lib, const char* symbol, ucadfun* entry) {
  dlerror();
  void* address = dlsym(lib->handle, symbol);
  if (dlerror() != nullptr || address == nullptr) {
    fprintf(stderr, "  ## ERROR : FUNCTION %s NO FOUND IN LIB  \n", symbol);
    user_cad() = dravik_freeUCad(lib);
    return false;
  }
  *entry = reinterpret_cast<ucadfun>(address);
  printf("  %% FUNCTION %s LOADED \n", symbol);
  fflush(stdout);
  return true;
}

}  // namespace

extern "C" int dravik_openUCad(const char* name) {
  if (name == nullptr) return 0;
  user_cad() = dravik_freeUCad(user_cad());
  DravikUCad* lib = dravik_newUCad();
  if (lib == nullptr) return 0;
  user_cad() = lib;

  // The name is a path: a bare name is taken from the working directory, never looked up
  // through the loader's search path, which would load whatever library of that name it finds.
  const size_t len = strlen(name);
  char* path = static_cast<char*>(malloc(len + 3));
  if (path == nullptr) return 0;
  snprintf(path, len + 3, "%s%s", strchr(name, '/') != nullptr ? "" : "./", name);
  // A pipe would block the loader until something writes to it: files only.
  struct stat st;
  const bool plain = stat(path, &st) != 0 || S_ISREG(st.st_mode);
  lib->handle = plain ? dlopen(path, RTLD_LAZY) : nullptr;
  free(path);
  if (lib->handle == nullptr) {
    const char* why = plain ? dlerror() : "not a plain file";
    lib->error = why != nullptr ? strdup(why) : nullptr;
    fprintf(stderr, "   ## INFO : DYNAMIC LIB %s NOT FOUND \n", name);
    fprintf(stderr, " %s  \n", lib->error != nullptr ? lib->error : "");
    return 0;
  }
  printf("  %% USER CAD LIBRARY  %s OPENED \n", name);
  if (!load_entry(lib, "cadsurf", &lib->prjsurf)) return 0;
  if (!load_entry(lib, "cadline", &lib->prjline)) return 0;
  return 1;
}

namespace {

// ierro of a call through one entry point of the loaded library: only an answer of 1 succeeds.
int call_user(ucadfun DravikUCad::*entry, int inum, double* xyz, double* nor, double* xyzn,
              double* norn) {
  const DravikUCad* lib = user_cad();
  if (lib == nullptr || lib->*entry == nullptr) return 1;
  return (lib->*entry)(inum, xyz, nor, xyzn, norn) == 1 ? 0 : 1;
}

}  // namespace

extern "C" void kr_ucadopen(const char* name, int* ierro, int name_len) {
  // The name is copied into a bounded buffer: a longer one is refused, not truncated.
  constexpr int kNameMax = 2056;
  char copy[kNameMax + 1];
  if (name == nullptr || name_len < 0 || name_len > kNameMax) {
    *ierro = 1;
    return;
  }
  memcpy(copy, name, static_cast<size_t>(name_len));
  copy[name_len] = '\0';
  *ierro = dravik_openUCad(copy) == 1 ? 0 : 1;
}

extern "C" void kr_ucadclose(void) { user_cad() = dravik_freeUCad(user_cad()); }

extern "C" void kr_ucadproj(const int* isurf, double* xyz, double* nor, double* xyzn, double* norn,
                            int* ierro) {
  *ierro = call_user(&DravikUCad::prjsurf, *isurf, xyz, nor, xyzn, norn);
}

extern "C" void kr_ucadline(const int* iline, double* xyz, double* nor, double* xyzn, double* norn,
                            int* ierro) {
  *ierro = call_user(&DravikUCad::prjline, *iline, xyz, nor, xyzn, norn);
}

namespace {

const char* const kTemplate =
    "/*\n"
    " * User CAD projections for dravik (file written by dravik -wucad).\n"
    " *\n"
    " *  1. Edit this file, then build it as a shared library:\n"
    " *       macOS : gcc -O1  -dynamiclib ucad.c  -o ucad.dylib -lm\n"
    " *       Linux : gcc -O1  -shared     ucad.c  -o ucad.so -lm\n"
    " *  2. Load it by adding to the dravik command line:\n"
    " *       macOS : -ucad ucad.dylib\n"
    " *       Linux : -ucad ucad.so\n"
    " *     The name is a path; a bare name is taken from the working directory.\n"
    " */\n"
    "\n"
    "#include <math.h>\n"
    "\n"
    "int projOnPlane(double xyz[3], double nor[3], double xyzn[3], double norn[3],\n"
    "                double xo[3], double no[3]);\n"
    "int projOnCylinder(double xyz[3], double nor[3], double xyzn[3], double norn[3],\n"
    "                   double xa[3], double axis[3], double R);\n"
    "int projOnSphere(double xyz[3], double nor[3], double xyzn[3], double norn[3],\n"
    "                 double ctr[3], double R);\n"
    "\n"
    "/*\n"
    " * cadsurf: projection onto surface isurf.\n"
    " *   in : isurf  surface number\n"
    " *        xyz    the point to project\n"
    " *        nor    a guess of the surface normal at the point\n"
    " *   out: xyzn   the projected point\n"
    " *        norn   the surface normal at xyzn\n"
    " *   returns 1 on success, 0 on failure; on 0 dravik projects onto its discrete\n"
    " *   surface mesh instead.\n"
    " */\n"
    "int cadsurf(int isurf, double xyz[3], double nor[3], double xyzn[3], double norn[3])\n"
    "{\n"
    "  return 0;\n"
    "}\n"
    "\n"
    "/* cadline: the same for line iline (norn receives the tangent). */\n"
    "int cadline(int iline, double xyz[3], double nor[3], double xyzn[3], double norn[3])\n"
    "{\n"
    "  return 0;\n"
    "}\n"
    "\n"
    "int projOnPlane(double xyz[3], double nor[3], double xyzn[3], double norn[3],\n"
    "                double xo[3], double no[3])\n"
    "{\n"
    "  int i;\n"
    "  double d = 0., s = 0.;\n"
    "  for (i = 0; i < 3; i++) d += (xyz[i] - xo[i]) * no[i];\n"
    "  for (i = 0; i < 3; i++) s += no[i] * nor[i];\n"
    "  for (i = 0; i < 3; i++) {\n"
    "    xyzn[i] = xyz[i] - d * no[i];\n"
    "    norn[i] = s >= 0. ? no[i] : -no[i];\n"
    "  }\n"
    "  return 1;\n"
    "}\n"
    "\n"
    "static int projRadial(double u[3], double c[3], double R, double nor[3],\n"
    "                      double xyzn[3], double norn[3])\n"
    "{\n"
    "  int i;\n"
    "  double n2 = u[0] * u[0] + u[1] * u[1] + u[2] * u[2], n, s = 0.;\n"
    "  if (n2 <= 0.) return 0;\n"
    "  n = sqrt(n2);\n"
    "  for (i = 0; i < 3; i++) {\n"
    "    u[i] /= n;\n"
    "    s += u[i] * nor[i];\n"
    "  }\n"
    "  for (i = 0; i < 3; i++) {\n"
    "    xyzn[i] = c[i] + R * u[i];\n"
    "    norn[i] = s >= 0. ? u[i] : -u[i];\n"
    "  }\n"
    "  return 1;\n"
    "}\n"
    "\n"
    "int projOnCylinder(double xyz[3], double nor[3], double xyzn[3], double norn[3],\n"
    "                   double xa[3], double axis[3], double R)\n"
    "{\n"
    "  int i;\n"
    "  double lambda = 0., c[3], u[3];\n"
    "  for (i = 0; i < 3; i++) lambda += (xyz[i] - xa[i]) * axis[i];\n"
    "  for (i = 0; i < 3; i++) {\n"
    "    c[i] = xa[i] + lambda * axis[i];\n"
    "    u[i] = xyz[i] - c[i];\n"
    "  }\n"
    "  return projRadial(u, c, R, nor, xyzn, norn);\n"
    "}\n"
    "\n"
    "int projOnSphere(double xyz[3], double nor[3], double xyzn[3], double norn[3],\n"
    "                 double ctr[3], double R)\n"
    "{\n"
    "  int i;\n"
    "  double u[3];\n"
    "  for (i = 0; i < 3; i++) u[i] = xyz[i] - ctr[i];\n"
    "  return projRadial(u, ctr, R, nor, xyzn, norn);\n"
    "}\n";

}  // namespace

namespace {

constexpr char kTemplateName[] = "dravik_ucad.c";

// Writes all of text to fd, resuming after interrupted or partial writes.
bool write_all(int fd, const char* text, size_t len) {
  while (len > 0) {
    const ssize_t n = write(fd, text, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

// Opens the template for writing, or returns -1. A link standing at the name is not followed and
// nothing but a regular file is emptied: the run may not write through to another file, nor
// truncate a device. O_NONBLOCK keeps a FIFO without reader from stalling the open.
int open_template() {
  const int fd =
      open(kTemplateName, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_size > 0 && ftruncate(fd, 0) != 0)) {
    close(fd);
    return -1;
  }
  return fd;
}

// Whether a regular file stands at the template's name that is not the template: a user's
// edited copy, which the run was not asked to replace.
bool other_file_there() {
  const int fd = open(kTemplateName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;  // nothing there (a link is refused by the writer)
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;  // no file the writer would replace: it refuses it itself
  }
  const size_t want = strlen(kTemplate);
  char* text = static_cast<char*>(malloc(want + 1));
  size_t got = 0;
  ssize_t k = 0;
  while (text != nullptr && got <= want && (k = read(fd, text + got, want + 1 - got)) > 0)
    got += static_cast<size_t>(k);
  close(fd);
  const bool same = text != nullptr && k >= 0 && got == want && memcmp(text, kTemplate, want) == 0;
  free(text);
  return !same;
}

}  // namespace

extern "C" int dravik_writeUCad(void) {
  if (other_file_there()) {
    fflush(stdout);
    fprintf(stderr,
            "  ## ERROR: DRAVIK: dravik_ucad.c IS THERE AND IS NOT THE TEMPLATE: -wucad DOES NOT "
            "WRITE OVER IT (MOVE IT, OR ASK FOR THE TEMPLATE IN ANOTHER FOLDER) \n");
    return 0;
  }
  const int fd = open_template();
  if (fd < 0) {
    printf("  ## ERROR: DRAVIK: CANNOT CREATE FILE dravik_ucad.c \n");
    return 0;
  }
  printf("  %% dravik_ucad.c CREATED \n");
  const bool written = write_all(fd, kTemplate, strlen(kTemplate));
  const bool closed = close(fd) == 0;
  if (!written || !closed) {
    printf("  ## ERROR: DRAVIK: CANNOT WRITE FILE dravik_ucad.c \n");
    return 0;
  }
  return 1;
}
