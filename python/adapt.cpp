// adapt_mesh: one adaptation in the calling process, from the caller's arrays to a new
// dictionary. The module is the engine's host here: it sets the jump point every fatal exit
// returns to, turns the exit code into its lines and a pykro.Error, and releases what the
// call built.
//
// The engine may longjmp through every step below, so no step keeps an object with a
// destructor on its frame: everything the call owns hangs from one heap record, released once,
// after the steps or after the jump.
//
// The engine runs without the interpreter lock, so that other threads go on and Ctrl-C reaches
// it: the signal asks the engine to stop at its next safe point, and the call then raises what
// the interpreter's own handler raises (KeyboardInterrupt). One run at a time: the jump buffer
// and the standard streams are the process's.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/logio.h"
#include "core/input/command_line.h"
#include "core/input/mesh_input.h"
#include "core/input/parser.h"
#include "core/input/solution_input.h"
#include "core/mesh/mesh_sizing.h"
#include "core/mesh/options.h"
#include "core/run/cad_surface_mesher.h"
#include "core/run/run_entries.h"
#include "core/run/startup.h"
#include "pykro.h"

using namespace pykro;

namespace {

constexpr int kMaxWords = 2048;

// Signals whose handlers the engine may set for its own diagnostics; the interpreter's are
// given back after every call.
constexpr int kSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGILL, SIGFPE, SIGBUS, SIGSEGV, SIGABRT};
constexpr int kNbrSignals = sizeof kSignals / sizeof kSignals[0];

// Everything one call owns. Zeroed at creation: every pointer null, every flag 0.
struct AdaptCall {
  PyObject* mesh;     // borrowed
  PyObject* options;  // borrowed
  PyObject* result;
  PyArrayObject* solution;  // the input "solution", converted and checked
  DravikParser par;
  DravikMesh msh;
  DravikPythonMesh pm;
  int NbrVer;
  char** words;  // the "options" words (nwords) and the copy they point into
  char* words_copy;
  int nwords;
  double* itp_in;  // background copy of the solution during the interpolation
  int out_bak, err_bak;
  int par_ready, msh_ready, redirected;
  // The entry that an exit with code blame_code is about (the option words, the metric).
  const char* blame_key;
  int blame_code;
  PyThreadState* unlocked;  // the interpreter lock's state while the engine runs without it
  EngineOutput output;
  struct sigaction handlers[kNbrSignals];
};

// The Ctrl-C's the module's handler took: a call met by one, running or waiting its turn,
// raises the interruption instead of its result. The last of them the main thread was told of.
std::atomic<unsigned> ctrl_c{0};
std::atomic<unsigned> main_told{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "counted in a signal handler");

// One call at a time: the thread whose call runs (0: none), and the count of ended calls (and
// Ctrl-C's) that the calls of other threads sleep on.
std::atomic<std::uintptr_t> turn_owner{0};
std::atomic<int> turn_ends{0};
// What the running call took of the process, for a child forked meanwhile by another thread
// (the call's thread, which would give it back, is not in the child): its record (the signal
// handlers it found) and the descriptors 1 and 2 from before its pipes and log took them.
AdaptCall* running_call = nullptr;
int host_out = -1, host_err = -1;

std::uintptr_t this_thread() { return static_cast<std::uintptr_t>(pthread_self()); }

bool take_turn() {
  std::uintptr_t none = 0;
  return turn_owner.compare_exchange_strong(none, this_thread());
}

// The turn, once the calls before are over; false when a Ctrl-C came after `seen` while the
// call waited: it does not start.
bool wait_turn(unsigned seen) {
  for (;;) {
    const int ends = turn_ends.load(std::memory_order_acquire);
    if (ctrl_c.load() != seen) return false;
    if (take_turn()) return true;
    turn_ends.wait(ends, std::memory_order_acquire);
  }
}

void end_turn() {
  turn_owner.store(0, std::memory_order_release);
  turn_ends.fetch_add(1, std::memory_order_release);
  turn_ends.notify_all();
}

void close_kept(int& fd) {
  const int kept = fd;
  fd = -1;
  if (kept >= 0) close(kept);
}

void forked_child() {
  const std::uintptr_t owner = turn_owner.load(std::memory_order_relaxed);
  if (owner == 0 || owner == this_thread()) return;
  if (host_out >= 0) dup2(host_out, 1);
  if (host_err >= 0) dup2(host_err, 2);
  close_kept(host_out);
  close_kept(host_err);
  if (running_call != nullptr)
    for (int k = 0; k < kNbrSignals; ++k)
      sigaction(kSignals[k], &running_call->handlers[k], nullptr);
  running_call = nullptr;
  dravik_interrupt(0);
  turn_owner.store(0, std::memory_order_relaxed);
}

// Stops the running call at its next safe point, and wakes the waiting ones, which then do not
// start. A futex wake and lock-free counters: safe in a signal handler.
void on_interrupt(int) {
  ctrl_c.fetch_add(1);
  dravik_interrupt(1);
  turn_ends.fetch_add(1, std::memory_order_release);
  turn_ends.notify_all();
}

void unlock(AdaptCall* c) { c->unlocked = PyEval_SaveThread(); }

// Whether the calling thread is the interpreter's main thread; true when that cannot be told.
bool on_main_thread() {
  PyObject *type, *value, *trace;
  PyErr_Fetch(&type, &value, &trace);
  bool main = true;
  if (PyObject* threading = PyImport_ImportModule("threading")) {
    PyObject* thread = PyObject_CallMethod(threading, "main_thread", nullptr);
    PyObject* ident = thread != nullptr ? PyObject_GetAttrString(thread, "ident") : nullptr;
    if (ident != nullptr) main = PyLong_AsUnsignedLong(ident) == PyThread_get_thread_ident();
    Py_XDECREF(ident);
    Py_XDECREF(thread);
    Py_DECREF(threading);
  }
  PyErr_Clear();
  PyErr_Restore(type, value, trace);
  return main;
}

// The end of a call that a Ctrl-C stopped or kept from starting: what the interpreter's handler
// makes of the signal (KeyboardInterrupt). That handler runs on the main thread alone, which is
// told once of each Ctrl-C, by the first call to meet it; a call on another thread raises
// KeyboardInterrupt itself. False when the interpreter's handler raised nothing (a handler of the
// caller's): the call then ends as its run did.
bool raise_interruption() {
  const unsigned count = ctrl_c.load();
  const bool main_thread = on_main_thread();
  if (main_told.exchange(count) != count && PyErr_SetInterruptEx(SIGINT) != 0) return false;
  if (main_thread && PyErr_CheckSignals() == 0) return false;
  if (!PyErr_Occurred()) PyErr_SetNone(PyExc_KeyboardInterrupt);
  return true;
}

void relock(AdaptCall* c) {
  if (c->unlocked == nullptr) return;
  PyEval_RestoreThread(c->unlocked);
  c->unlocked = nullptr;
}

constexpr const char* kOptionKeys[] = {"options",
                                       "gen2d",
                                       "meshallsubdomains",
                                       "MeshAllSubDomains",
                                       "hmin",
                                       "hmax",
                                       "gradation",
                                       "logfile",
                                       "Lp",
                                       "target",
                                       "nproc",
                                       nullptr};
constexpr const char* kNumberKeys[] = {"hmin", "hmax", "gradation", "Lp", "target", "nproc"};
// The command-line option each number key stands for: its value is checked as that option's.
constexpr const char* kNumberWords[] = {"-hmin", "-hmax", "-hgrad", "-p", "-c", "-nproc"};
static_assert(sizeof kNumberKeys == sizeof kNumberWords);

// Refuses, before any work, an option dictionary that the run would misread: unknown keys,
// numbers that are not finite reals, words and names that are not strings (the ranges of the
// numbers are the engine's, checked once the run has its jump point). 0, or -1 with an error
// naming the key.
int check_options(PyObject* opts) {
  if (check_keys(opts, kOptionKeys, DRAVIK_EXIT_USAGE, "option") < 0) return -1;
  for (const char* key : kNumberKeys) {
    PyObject* v = PyDict_GetItemString(opts, key);
    if (v == nullptr) continue;
    // A truth value converts to 1.0 or 0.0, which no caller means as a size.
    const bool not_number =
        PyUnicode_Check(v) || PyBytes_Check(v) || PyBool_Check(v) || PyArray_IsScalar(v, Bool) ||
        (PyArray_Check(v) && PyArray_TYPE(reinterpret_cast<PyArrayObject*>(v)) == NPY_BOOL);
    const double d = not_number ? -1.0 : PyFloat_AsDouble(v);
    if (not_number || (d == -1.0 && PyErr_Occurred())) {
      PyErr_Clear();
      fail(PyExc_TypeError, "option \"%s\" takes a real number, not %s", key, Py_TYPE(v)->tp_name);
      return -1;
    }
    if (!std::isfinite(d))
      return refuse(key, DRAVIK_EXIT_USAGE, "option \"%s\" takes a finite number, not %g", key, d);
  }
  // These keys act by their presence and have no "off": a false value (False, 0, None) would
  // read as on. Leaving the key out is the off.
  for (const char* key : {"gen2d", "meshallsubdomains", "MeshAllSubDomains"}) {
    PyObject* v = PyDict_GetItemString(opts, key);
    if (v == nullptr) continue;
    const int truth = PyObject_IsTrue(v);
    if (truth < 0) PyErr_Clear();  // no truth value (an array): the presence counts, as ever
    if (truth == 0) {
      PyObject* shown = PyObject_Repr(v);
      const char* text = shown != nullptr ? PyUnicode_AsUTF8(shown) : nullptr;
      PyErr_Clear();
      fail(PyExc_TypeError,
           "option \"%s\" acts by its presence and has no off: give True, or leave the key "
           "out, not %s",
           key, text != nullptr ? text : Py_TYPE(v)->tp_name);
      Py_XDECREF(shown);
      return -1;
    }
  }
  PyObject* line = PyDict_GetItemString(opts, "options");
  if (line != nullptr && !PyUnicode_Check(line)) {
    fail(PyExc_TypeError, "option \"options\" takes a string of words, not %s",
         Py_TYPE(line)->tp_name);
    return -1;
  }
  PyObject* log = PyDict_GetItemString(opts, "logfile");
  if (log != nullptr && !PyUnicode_Check(log)) {
    fail(PyExc_TypeError, "option \"logfile\" takes a file name string, not %s",
         Py_TYPE(log)->tp_name);
    return -1;
  }
  return 0;
}

// A number of the option dictionary (checked), read as a single-precision float as the
// engine's options are; false when absent.
bool number(PyObject* opts, const char* key, double* value) {
  PyObject* v = PyDict_GetItemString(opts, key);
  if (v == nullptr) return false;
  *value = static_cast<double>(static_cast<float>(PyFloat_AsDouble(v)));
  return true;
}

// The key of the option dictionary a refusal of its options blames: the words, else the one
// other key given (null when none, or several, could be at fault).
const char* usage_key(PyObject* opts) {
  if (PyDict_GetItemString(opts, "options") != nullptr) return "options";
  const char* found = nullptr;
  for (const char* const* k = kOptionKeys; *k != nullptr; ++k) {
    if (PyDict_GetItemString(opts, *k) == nullptr) continue;
    if (found != nullptr) return nullptr;
    found = *k;
  }
  return found;
}

// The engine's check of the words words[0 .. n-1], the run ended with an error that blames key
// when it refuses them.
void check_words(AdaptCall* c, const char* key, int n, char** words) {
  c->blame_key = key;
  c->blame_code = DRAVIK_EXIT_USAGE;
  if (dravik_checkOptions(0, n, words) != 0) dravik_invalidusage();
  c->blame_key = nullptr;
}

// Every number key is refused as its option's word would be, before it is rounded.
void check_number_keys(AdaptCall* c) {
  for (size_t k = 0; k < sizeof kNumberKeys / sizeof kNumberKeys[0]; ++k) {
    PyObject* v = PyDict_GetItemString(c->options, kNumberKeys[k]);
    if (v == nullptr) continue;
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", PyFloat_AsDouble(v));
    char* words[] = {const_cast<char*>(kNumberWords[k]), text};
    check_words(c, kNumberKeys[k], 2, words);
  }
}

// The size a key gives (as given, before rounding), else the one the words left.
double size_of(AdaptCall* c, const char* key, double from_words) {
  PyObject* v = PyDict_GetItemString(c->options, key);
  return v != nullptr ? PyFloat_AsDouble(v) : from_words;
}

// The sizes the words and the keys give, in the order the words must give them.
void check_size_order(AdaptCall* c) {
  char hmin[32], hmax[32];
  std::snprintf(hmin, sizeof hmin, "%.17g", size_of(c, "hmin", c->par.hmin));
  std::snprintf(hmax, sizeof hmax, "%.17g", size_of(c, "hmax", c->par.hmax));
  char* words[] = {const_cast<char*>("-hmin"), hmin, const_cast<char*>("-hmax"), hmax};
  const char* key = PyDict_GetItemString(c->options, "hmin") != nullptr   ? "hmin"
                    : PyDict_GetItemString(c->options, "hmax") != nullptr ? "hmax"
                                                                          : "options";
  check_words(c, key, 4, words);
}

// Applies the option dictionary (checked) to the option record: "options" first, as
// command-line words, then the keys, which override what the words set. Runs after the jump
// point is set: the word check ends the run on a word it refuses. 0, or -1 with an error set.
int pykro_parseOptions(AdaptCall* c) {
  PyObject* opts = c->options;
  DravikParser* par = &c->par;
  PyObject* line = PyDict_GetItemString(opts, "options");
  if (line != nullptr) {
    Py_ssize_t size = 0;
    const char* s = PyUnicode_AsUTF8AndSize(line, &size);
    if (s == nullptr) return -1;
    // The words are read as a C string: what follows a NUL would be dropped unseen.
    if (std::strlen(s) != static_cast<size_t>(size))
      return refuse("options", DRAVIK_EXIT_USAGE,
                    "\"options\" holds a NUL character at %zu: not taken", std::strlen(s));
    // An unclosed quote would make one word of the rest of the line.
    if (const long at = dravik_unclosedQuote(s); at >= 0)
      return refuse("options", DRAVIK_EXIT_USAGE,
                    "\"options\" opens a quote (%c) at %ld that no quote closes: not taken", s[at],
                    at);
    // Without leading blanks the first word starts the copy, which the call then frees.
    while (*s == ' ') ++s;
    c->words = static_cast<char**>(std::malloc(kMaxWords * sizeof(char*)));
    if (c->words == nullptr) {
      PyErr_NoMemory();
      return -1;
    }
    const int n = dravik_cmdLine2Arguments(s, kMaxWords, c->words);
    c->nwords = std::max(n, 0);
    if (n > 0) {
      c->words_copy = c->words[0];
      // Words whose product is a file and no mesh (a module run writes none), and words whose
      // files the module takes as arrays (they would be taken and left unread).
      static const struct {
        const char* word;
        const char* why;
      } kFileWords[] = {
          {"-wucad",
           "\"options\": the word -wucad writes a file and adapts nothing: not taken here"},
          {"-gen3d",
           "\"options\": the word -gen3d writes the generator's meshes beside an output file "
           "and adapts nothing: not taken here"},
          {"-sol",
           "\"options\": the word -sol names a solution file, and adapt_mesh takes the fields "
           "its metric is made from as the mesh key \"sensor\": read the file with "
           "pykro.read_sol"},
          {"-itp",
           "\"options\": the word -itp names a solution to interpolate onto the adapted mesh, "
           "and adapt_mesh takes it as the mesh key \"solution\": read the file with "
           "pykro.read_sol"},
      };
      for (int k = 0; k < n; ++k)
        for (const auto& w : kFileWords)
          if (std::strcmp(c->words[k], w.word) == 0)
            return refuse("options", DRAVIK_EXIT_USAGE, w.why);
      // The mesh comes as arrays: a file named by -in would be opened and left unread.
      for (int k = 0; k < n; ++k)
        if (std::strcmp(c->words[k], "-in") == 0)
          return refuse("options", DRAVIK_EXIT_USAGE,
                        "\"options\": the word -in names an input file, and adapt_mesh takes "
                        "its mesh as a dictionary: read the file with pykro.read_mesh");
      // Only a CAD model meshed from an empty dictionary is written under -out; an adapted
      // mesh comes back as arrays and the word would be dropped unseen.
      for (int k = 0; k < n; ++k)
        if (std::strcmp(c->words[k], "-out") == 0 && PyDict_Size(c->mesh) != 0)
          return refuse("options", DRAVIK_EXIT_USAGE,
                        "\"options\": the word -out names an output file, and adapt_mesh writes "
                        "none: write the mesh it returns with pykro.write_mesh");
      c->blame_key = "options";
      c->blame_code = DRAVIK_EXIT_USAGE;
      if (dravik_checkOptions(0, n, c->words) != 0) dravik_invalidusage();
      dravik_Parser0(0, n, c->words, par);
      c->blame_key = nullptr;
    }
  }
  if (PyDict_GetItemString(opts, "gen2d") != nullptr) {
    par->GenVol = 2;
    par->NoSort = 1;
  }
  if (PyDict_GetItemString(opts, "meshallsubdomains") != nullptr ||
      PyDict_GetItemString(opts, "MeshAllSubDomains") != nullptr)
    par->Sd = 1;
  check_number_keys(c);
  check_size_order(c);
  double v = 0;
  if (number(opts, "hmin", &v)) par->hmin = v;
  if (number(opts, "hmax", &v)) par->hmax = v;
  if (number(opts, "gradation", &v)) par->hgra = std::fmax(1.01, v);
  if (PyObject* log = PyDict_GetItemString(opts, "logfile")) {
    Py_ssize_t size = 0;
    const char* s = PyUnicode_AsUTF8AndSize(log, &size);
    if (s == nullptr) return -1;
    // Opened as a C string: the log would be the name cut at the NUL.
    if (std::strlen(s) != static_cast<size_t>(size))
      return refuse("logfile", DRAVIK_EXIT_USAGE,
                    "\"logfile\" holds a NUL character at %zu: not taken", std::strlen(s));
    char* copy = strdup(s);
    if (copy == nullptr) {
      PyErr_NoMemory();
      return -1;
    }
    std::free(par->logFile);
    par->logFile = copy;
  }
  // A log over a file the words name would replace it when it opens: the words' check says so,
  // with the log first, as the run takes it.
  if (par->logFile != nullptr) {
    char* words[kMaxWords + 2] = {const_cast<char*>("-logfile"), par->logFile};
    std::copy(c->words, c->words + c->nwords, words + 2);
    check_words(c, PyDict_GetItemString(opts, "logfile") != nullptr ? "logfile" : "options",
                c->nwords + 2, words);
  }
  if (number(opts, "Lp", &v)) par->nrm = v;
  if (number(opts, "target", &v)) par->cmp = v;
  if (number(opts, "nproc", &v))
    par->nproc = static_cast<int>(std::fmax(std::fmin(std::trunc(v), INT_MAX), INT_MIN));
  return 0;
}

// Replaces an owned name of the record; false with MemoryError set when it cannot be copied.
bool set_name(char** field, const char* name) {
  char* copy = strdup(name);
  if (copy == nullptr) {
    PyErr_NoMemory();
    return false;
  }
  std::free(*field);
  *field = copy;
  return true;
}

// The input "solution", converted and checked against the input vertices before the run.
int take_solution(AdaptCall* c) {
  PyObject* obj = PyDict_GetItemString(c->mesh, "solution");
  if (obj == nullptr) return 0;
  c->solution = real_array(obj, "solution");
  if (c->solution == nullptr) {
    say_error("  ** error : cannot read your solution for interpolation \n");
    return -1;
  }
  const npy_intp k = PyArray_NDIM(c->solution) < 2 ? 1 : cols(c->solution);
  if (rows(c->solution) != c->NbrVer || k < 1 || k > INT_MAX / 16)
    return refuse("solution", DRAVIK_EXIT_IO,
                  "\"solution\" has shape [%lld, %lld]; it needs %d rows",
                  static_cast<long long>(rows(c->solution)), static_cast<long long>(k), c->NbrVer);
  // A value that is no number would come back spread over the vertices around it.
  const double* v = reals(c->solution);
  for (npy_intp i = 0; i < rows(c->solution) * k; ++i)
    if (!std::isfinite(v[i]))
      return refuse("solution", DRAVIK_EXIT_IO,
                    "\"solution\" row %lld holds %g; give finite values at every vertex",
                    static_cast<long long>(i / k + 1), v[i]);
  return 0;
}

// Whether the log file took the standard output (a log that cannot be opened leaves it).
bool log_took_streams(const AdaptCall* c) {
  struct stat now, before;
  return c->redirected && c->out_bak >= 0 && fstat(1, &now) == 0 &&
         fstat(c->out_bak, &before) == 0 &&
         (now.st_dev != before.st_dev || now.st_ino != before.st_ino);
}

// A CAD model meshed at a degree above 1 ("-pk") leaves its nodes after the straight vertices
// and writes its curved surface beside the output mesh (out.meshb, out.curved.meshb): the
// result takes that surface's curved triangles and lines as the file holds them, in place of
// the straight triangles and ridges. 0, or -1 with an error set.
int take_curved_surface(AdaptCall* c) {
  const DravikMesh& m = c->msh;
  const char* out = c->par.OutNam;
  if (m.bfaho == nullptr || m.nnodh < 3 || out == nullptr) return 0;
  const size_t len = std::strlen(out);
  const size_t stem = len >= 6 && std::strcmp(out + len - 6, ".meshb") == 0  ? len - 6
                      : len >= 5 && std::strcmp(out + len - 5, ".mesh") == 0 ? len - 5
                                                                             : len;
  char* name = static_cast<char*>(std::malloc(len + sizeof ".curved"));
  if (name == nullptr) {
    PyErr_NoMemory();
    return -1;
  }
  std::snprintf(name, len + sizeof ".curved", "%.*s.curved%s", static_cast<int>(stem), out,
                out + stem);
  PyObject* curved = pykro_ReadMeshFile(name);
  if (curved == nullptr) {
    std::free(name);
    return -1;
  }
  static const char* const kinds[] = {"TrianglesP2", "EdgesP2",     "TrianglesP3",
                                      "EdgesP3",     "TrianglesP4", "EdgesP4"};
  PyObject* xyz = PyDict_GetItemString(curved, "xyz");
  int rc = xyz != nullptr && PyObject_Length(xyz) == m.npoin ? 0 : -1;
  if (rc < 0) fail_code(DRAVIK_EXIT_INTERNAL, "%s holds other points than the run", name);
  for (const char* k : kinds) {
    PyObject* a = rc == 0 ? PyDict_GetItemString(curved, k) : nullptr;
    if (a != nullptr && PyDict_SetItemString(c->result, k, a) < 0) rc = -1;
  }
  for (const char* k : {"Triangles", "Edges"})
    if (rc == 0 && PyDict_GetItemString(c->result, k) != nullptr &&
        PyDict_DelItemString(c->result, k) < 0)
      rc = -1;
  Py_DECREF(curved);
  std::free(name);
  return rc;
}

// The steps of one call; 0, or -1 with a Python error set. The engine's fatal exits leave
// from anywhere inside by the jump.
int adapt_road(AdaptCall* c) {
  pykro_TeeStart(&c->output, 1);
  dravik_IniParser(&c->par);
  c->par_ready = 1;
  if (pykro_parseOptions(c) < 0) return -1;
  dravik_checkcompil();

  // The log takes the streams, and the pipes go in front of it.
  pykro_TeeStop(&c->output);
  dravik_setlogfile(c->par.logFile, &c->out_bak, &c->err_bak);
  c->redirected = c->par.logFile != nullptr;
  pykro_TeeStart(&c->output, !log_took_streams(c));

  // No mesh and a CAD model: the model is meshed, written as the host writes it (the model's
  // name, or "-out"), and handed back. (A run on arrays says itself what of the words a serial
  // run does not follow.)
  if (PyDict_Size(c->mesh) == 0 && c->par.CadNam != nullptr && c->par.InpNam == nullptr) {
    dravik_warnSerialRun(c->nwords, c->words);
    c->msh_ready = 1;
    dravik_IniMesh(&c->par, &c->msh);
    unlock(c);
    const int loaded = cad_meshmodel(&c->par, &c->msh);
    relock(c);
    if (loaded == 0) dravik_ioerror();
    return dravik_Mesh2Python(c->result, &c->msh) < 0 || take_curved_surface(c) < 0 ? -1 : 0;
  }
  if (dravik_Python2Mesh(c->mesh, &c->pm) < 0) return -1;
  c->NbrVer = c->pm.NbrVer;

  c->msh_ready = 1;
  {
    // A model named beside a mesh is followed, not meshed: the room is sized for the mesh, not
    // for a model's surface alone (one tetrahedron, which no volume mesh fits).
    struct Hidden {
      char*& name;
      char* kept;
      ~Hidden() { name = kept; }
    } cad{c->par.CadNam, c->par.CadNam};
    c->par.CadNam = nullptr;
    dravik_IniMesh(&c->par, &c->msh);
  }
  // The module's runs read and write no mesh file of their own, whatever "options" said; with
  // no output named, their diagnostic dumps are not written either.
  if (!set_name(&c->par.InpNam, "temp")) return -1;
  c->par.nproc = 1;

  DravikPythonMesh& pm = c->pm;
  unlock(c);
  dravik_MeshFromArray(&c->par, &c->msh, 0, nullptr, pm.Dim, pm.NbrVer, pm.NbrTri, pm.NbrTet,
                       pm.NbrEdg, pm.NbrCor, pm.NbrReq, pm.crd, pm.refver, pm.bface, pm.lfasu,
                       pm.intmat, pm.ledom, pm.edg, pm.cor, pm.req);
  relock(c);
  dravik_FreePythonMesh(&c->pm);

  if (!py_ReadSolutionMetric(c->mesh, &c->msh, c->NbrVer)) {
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_ValueError, "unusable metric or sensor");
    return -1;
  }
  if (take_solution(c) < 0) return -1;
  // The sensor's fields take the per-field words as the fields of a -sol file do.
  if (PyDict_GetItemString(c->mesh, "sensor") != nullptr)
    dravik_setsoloptions(c->msh.nuref, &c->par, &c->msh);
  dravik_warnWithoutSize(&c->par, PyDict_GetItemString(c->mesh, "metric") != nullptr ||
                                      PyDict_GetItemString(c->mesh, "sensor") != nullptr);

  // The run's metric check refuses what the caller's metric (or sensor) gave.
  c->blame_key = PyDict_GetItemString(c->mesh, "metric") != nullptr   ? "metric"
                 : PyDict_GetItemString(c->mesh, "sensor") != nullptr ? "sensor"
                                                                      : nullptr;
  c->blame_code = DRAVIK_EXIT_METRIC;
  unlock(c);
  {
    // The log is the module's, opened and checked above: the run's own names ("temp") are no
    // files beside it.
    DravikParser run = c->par;
    run.logFile = nullptr;
    dravik_runarray(run, &c->msh);
  }
  relock(c);
  c->blame_key = nullptr;

  if (dravik_Mesh2Python(c->result, &c->msh) < 0) return -1;
  if (c->solution != nullptr && pykro_ItpSolution(&c->msh, c->solution, c->result, &c->itp_in) < 0)
    return -1;
  return 0;
}

// The lines of a fatal exit code, where errors go as on the host; the first of them follows an
// empty line. A failed run that said nothing there first says the line in which it said why
// (the run's report holds it); an early normal end (3) is no failure.
void print_fatal(int code, const EngineOutput& out) {
  const char* l1 = nullptr;
  const char* l2 = nullptr;
  switch (code) {
    case 2:
      l1 = "  ## FATAL ERROR: DRAVIK: MEMORY EXCEPTION => RESIZE BUFFER ";
      l2 = "    RE-COMPILATION NEEDED ";
      break;
    case 4:
      l1 = "  ## FATAL ERROR: DRAVIK: AN OPERATION OF THE ADAPTATION FAILED ";
      break;
    case 5:
      l1 = "  ## FATAL ERROR: DRAVIK: NOT ENOUGH MEMORY OR ALLOCATION FAILURE EXCEPTIONS ";
      l2 = "  USE -imem OR -gmem OPTION TO INCREASE INITIAL MEMORY ";
      break;
    case 7:
      l1 = "  ## FATAL ERROR: DRAVIK: INITIAL MESH CONTAINS INVALID TRIANGLE REFERENCES ";
      l2 = "    TRIANGLE REFERENCES MUST BE >= 1 ";
      break;
    case 8:
      l1 = "  ## FATAL ERROR: DRAVIK: INITIAL OR CURRENT MESH HAS AN INCONSISTANT TOPOLOGY ";
      break;
    case 9:
      l1 = "  ## FATAL ERROR: DRAVIK: INTERNAL FACES ARE IN THE INPUT MESH ";
      l2 = "    NOT CURRENTLY HANDLE IN DRAVIK";
      break;
    case 10:
      l1 = "  ## FATAL ERROR: DRAVIK: MULTI-CONNECTED EDGES IN THE INPUT MESH ";
      l2 = "    NOT CURRENTLY HANDLE IN DRAVIK";
      break;
    case 11:
      l1 = "  ## FATAL ERROR: DRAVIK: INVALID METRIC FILE ";
      break;
    case 12:
      l1 = "  ## FATAL ERROR: DRAVIK: AUTOINTERSECTION DETECTED IN INPUT MESH";
      break;
    case 13:
      l1 = "  ## FATAL ERROR: DRAVIK: INTERNAL ERROR ";
      break;
    case 14:
      // After the line that said what a file that was read holds wrong, not a missing file.
      if (dravik_invalidInput() != 0) {
        l1 = "  ## FATAL ERROR: DRAVIK: AN INPUT FILE CONTAINS INVALID DATA ";
        break;
      }
      l1 = "  ## FATAL ERROR: DRAVIK: A MANDATORY INPUT FILE IS NOT FOUND ";
      l2 = "                            OR CONTAINS INVALID DATA ";
      break;
    case 15:
      l1 = "  ## FATAL ERROR: DRAVIK: INVALID USAGE OF DRAVIK, SEE HELP ";
      break;
    case 16:
      l1 = "  ## FATAL ERROR: DRAVIK IS NOT COMPILED CORRECTLY ";
      break;
    default:
      break;
  }
  std::printf("\n  Thank you for using dravik \n\n");
  std::fflush(stdout);
  if (code == DRAVIK_EXIT_NORMAL) return;
  // How the run ended is an error: where errors go, once, after the cause when the run said it
  // only among its report; in one write, which a thread printing meanwhile cannot split.
  std::string text;
  if (!out.error_seen && out.last[0] != '\0') text = std::string("  ") + out.last + " \n";
  if (l1 != nullptr) {
    text += std::string("\n") + l1 + "\n";
  } else if (!out.error_seen) {
    text +=
        "\n  ## FATAL ERROR: DRAVIK: THE RUN ENDED WITH EXIT CODE " + std::to_string(code) + " \n";
  }
  if (l2 != nullptr) text += std::string(l2) + "\n";
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

// Restores the streams and releases everything but the result.
void release(AdaptCall* c) {
  pykro_TeeStop(&c->output);
  std::fflush(stdout);
  std::fflush(stderr);
  if (c->redirected) dravik_restoreIO(c->par.logFile, c->out_bak, c->err_bak);
  c->redirected = 0;
  if (c->msh_ready) dravik_FreeMesh(&c->msh);
  if (c->par_ready) dravik_FreeParser(&c->par);
  dravik_FreePythonMesh(&c->pm);
  std::free(c->words_copy);
  std::free(c->words);
  std::free(c->itp_in);
  Py_XDECREF(c->solution);
  for (int k = 0; k < kNbrSignals; ++k) sigaction(kSignals[k], &c->handlers[k], nullptr);
}

}  // namespace

PyObject* pykro_AdapMesh(PyObject*, PyObject* args) {
  PyObject* mesh = nullptr;
  PyObject* options = nullptr;
  if (!PyArg_ParseTuple(args, "OO:adapt_mesh", &mesh, &options)) return nullptr;
  if (!PyDict_Check(mesh)) {
    say_error("  ** error : pykro: Please provide a dictionary on input to adapt the mesh \n");
    PyErr_SetString(PyExc_TypeError, "adapt_mesh takes the mesh as a dictionary of arrays");
    return nullptr;
  }
  if (!PyDict_Check(options)) {
    say_error(
        "  ** error : pykro: Please provide a dictionary on input to provide adaptation "
        "parameters \n");
    PyErr_SetString(PyExc_TypeError, "adapt_mesh takes its options as a dictionary");
    return nullptr;
  }
  if (check_options(options) < 0) return nullptr;
  AdaptCall* const c = static_cast<AdaptCall*>(std::calloc(1, sizeof(AdaptCall)));
  if (c == nullptr) return PyErr_NoMemory();
  c->mesh = mesh;
  c->options = options;
  c->out_bak = c->err_bak = -1;
  c->result = PyDict_New();
  if (c->result == nullptr) {
    std::free(c);
    return nullptr;
  }
  static const bool watched = pthread_atfork(nullptr, nullptr, forked_child) == 0;
  (void)watched;
  const unsigned seen = ctrl_c.load();
  if (!take_turn()) {
    // Another thread's run holds the engine; wait for it without the interpreter lock.
    PyThreadState* waiting = PyEval_SaveThread();
    const bool turn = wait_turn(seen);
    PyEval_RestoreThread(waiting);
    if (!turn) {
      Py_DECREF(c->result);
      std::free(c);
      if (raise_interruption()) return nullptr;
      set_engine_error(DRAVIK_EXIT_INTERNAL, nullptr,
                       "## ERROR: DRAVIK: INTERRUPTION SIGNAL DETECTED. THE CALL DID NOT START");
      return nullptr;
    }
  }
  for (int k = 0; k < kNbrSignals; ++k) sigaction(kSignals[k], nullptr, &c->handlers[k]);
  running_call = c;
  host_out = fcntl(1, F_DUPFD_CLOEXEC, 3);
  host_err = fcntl(2, F_DUPFD_CLOEXEC, 3);
  dravik_interrupt(0);
  // Ctrl-C asks the engine to stop, unless the interpreter's own handler is not in place.
  const struct sigaction& python_int = c->handlers[0];
  if (python_int.sa_handler != SIG_IGN && python_int.sa_handler != SIG_DFL) {
    struct sigaction ask = {};
    ask.sa_handler = on_interrupt;
    sigemptyset(&ask.sa_mask);
    sigaction(SIGINT, &ask, nullptr);
  }

  int rc = 0;
  const int code = setjmp(ex_buf__);
  if (code == 0) {
    rc = adapt_road(c);
  } else {
    relock(c);
    // The engine printed its own lines; these close them, where those went.
    if (!c->output.running) pykro_TeeStart(&c->output, !log_took_streams(c));
    print_fatal(code, c->output);
  }
  release(c);
  dravik_interrupt(0);
  close_kept(host_out);
  close_kept(host_err);
  running_call = nullptr;
  end_turn();
  PyObject* result = c->result;
  const char* key = c->blame_code == code ? c->blame_key : nullptr;
  // The engine's option checks end a run with the usage code: the option dictionary is at fault.
  if (code == DRAVIK_EXIT_USAGE && key == nullptr) key = usage_key(c->options);
  char line[sizeof c->output.last];
  std::memcpy(line, c->output.last, sizeof line);
  std::free(c);
  if (ctrl_c.load() != seen) {
    // What the interpreter's handler makes of the signal replaces the rest.
    PyObject *type, *value, *trace;
    PyErr_Fetch(&type, &value, &trace);
    if (raise_interruption()) {
      Py_XDECREF(type), Py_XDECREF(value), Py_XDECREF(trace);
      Py_DECREF(result);
      return nullptr;
    }
    PyErr_Restore(type, value, trace);
  }
  if (rc < 0) {
    Py_DECREF(result);
    return nullptr;
  }
  if (code != 0) {
    // An early normal end (3) left no adapted mesh either.
    Py_DECREF(result);
    set_engine_error(code, key, line[0] != '\0' ? line : nullptr);
    return nullptr;
  }
  return result;
}
