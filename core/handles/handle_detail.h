// Helpers the handle calls share.
#pragma once

#include <type_traits>
#include <utility>
#include <vector>

#include "core/foundation/exit.h"
#include "core/handles/handles.h"
#include "core/mesh/options.h"
#include "core/run/run_entries.h"

namespace dravik::detail {

// An option record for one call: the defaults, or the words of `options` parsed as a command
// line; released at the end of the scope.
struct LocalParser {
  DravikParser p;
  explicit LocalParser(const char* options);
  ~LocalParser();
  LocalParser(const LocalParser&) = delete;
  LocalParser& operator=(const LocalParser&) = delete;
};

// A word of par naming a file that `call` would take and drop (every one but `read`, or null),
// or asking for the generator or a mode that writes files beside an output and adapts nothing
// (-reeb, -pkgeom), ends the call with code 15, naming the word and the call that does its work;
// a user CAD library named and not opened, with code 14.
void refuse_unread_files(const DravikParser& par, const char* call, const char* read);

// A handle kroi_new made and kroi_free has not released: calls on any other address touch
// nothing.
bool live_handle(const kroi_api_t* code);

// 0 for a live handle that calls may use; 1 for an address that is no live handle; 13 for a
// forsaken handle (below): every call on it but kroi_free is refused, after a line naming `entry`
// and the reason on standard error.
int refused_handle(const kroi_api_t* code, const char* entry);

// From now on the handle holds what a call left half-made, for the reason `why` (a fixed text),
// and is refused: a call that changed it was stopped where nothing can be trusted to be whole (a
// fault's jump), or, in a forked child, was running on a thread the child does not have.
void forsake_handle(const kroi_api_t* code, const char* why);

// Marks `code` as changed by the calling thread from here until the scope ends (a call that
// changes what the handle holds), for a child forked meanwhile by another thread.
class HandleChange {
 public:
  explicit HandleChange(const kroi_api_t* code);
  ~HandleChange();
  HandleChange(const HandleChange&) = delete;
  HandleChange& operator=(const HandleChange&) = delete;

 private:
  const kroi_api_t* code_;
};

// Runs run(body) holding the engine, under a jump point of the call's own (a fatal signal
// caught while it runs ends the call with code 13, never in the host's ex_buf__); the exit code
// it ended with, 0 when it returned. *jumped (when given) says whether it came back by the jump.
int run_handle_body(void (*run)(void*), void* body, bool* jumped);

// Runs body holding the engine and gives the exit code it ended with, 0 when it returned (an
// early normal end too): a handle call never jumps to the host, whose jump buffer another of
// its threads may have set since. A call on a thread that is running the engine already (from
// a signal handler) is refused with code 13 before it touches anything; entry names the call.
template <class Body>
int handle_call(Body&& body, const char* entry = __builtin_FUNCTION(), bool* jumped = nullptr) {
  if (nested_entry(entry)) return DRAVIK_EXIT_INTERNAL;
  using Plain = std::remove_reference_t<Body>;
  const int code = run_handle_body([](void* b) { (*static_cast<Plain*>(b))(); }, &body, jumped);
  return code == DRAVIK_EXIT_NORMAL ? 0 : code;
}

// handle_call of a body that gives the call's own code (an int): that code when it returned.
template <class Body>
int handle_result(Body&& body, const char* entry = __builtin_FUNCTION()) {
  int result = 0;
  const int exit = handle_call([&] { result = std::forward<Body>(body)(); }, entry);
  return exit != 0 ? exit : result;
}

// The option block a handle's runs start from, kept apart from the record's own, which a run's
// words and passes rewrite as it goes (the sizes of its words, the height target of the metric it
// was given, ...): the block the last set-up made, and that block with the words of the smoothing
// calls laid over it, which stay for later calls.
class HandleOptions {
 public:
  // The record's block as a set-up left it: both blocks.
  void set_up(const DravikMesh& m);
  // The words of a smoothing call, laid over the handle's block as over the record's.
  void lay_words(DravikParser& words, DravikMesh& m);
  // The record's block, fresh from a set-up on the current mesh, takes every slot the smoothing
  // calls changed.
  void lay_over(DravikMesh& m) const;

 private:
  std::vector<int> iopt_set_up_, iopt_;
  std::vector<double> dopt_set_up_, dopt_;
};

// The option blocks of a live handle (the registry keeps them beside its marks); null for an
// address that is no live handle.
HandleOptions* handle_options(const kroi_api_t* code);

// The mesh and metric a handle holds when a run on it starts, kept so that a run which ends
// before its mesh is whole again (an exit, an interruption, a caught fault) gives the handle
// back what it was given: never a half-made mesh.
class HandleInput {
 public:
  // How far the run has changed the handle: the metric alone, or the mesh (and its metric).
  enum class Change { kNone, kMetric, kMesh };
  // The copy of what code holds; false when there is no memory for it (nothing is run then).
  bool take(const kroi_api_t* code);
  // Builds on the mesh the call came in with what a fresh handle builds on it: the set-up of
  // kroi_setdatastructure (without its report), then that metric again and the handle's option
  // block. Every run starts from there, so that nothing an earlier run left behind (normals,
  // ridges and corners, the background sized for the mesh before it, option slots) reaches it.
  // False when the mesh cannot be set up (said on standard error; the runs then refuse the
  // handle until kroi_setdatastructure sets it up).
  bool set_up_afresh(kroi_api code) const;
  // From here the run changes the handle; marks.whole says when its mesh is whole again.
  void changing(Change what) { change_ = what; }
  ArrayRunMarks marks;
  // Whether the run had begun changing the handle and had not made it whole again.
  bool half_made() const;
  // After a run that ended half-made with `exit`: the mesh and metric it was given are put back
  // (the mesh set up again as kroi_setdatastructure sets it up), and a line naming entry says so.
  void give_back(kroi_api code, const char* entry, int exit);

 private:
  Change change_ = Change::kNone;
  int npoin_ = 0, nelem_ = 0, nface_ = 0;
  std::vector<double> coord_, met_, dopt_;
  std::vector<int> colpoi_, intmat_, coltet_, bface_, lfasu_, iopt_;
};

// The reason a handle is refused after a fault stopped a call that was changing it.
extern const char* const kStoppedByAFault;

// A call that changes the mesh or the metric of a live handle (its door passed): handle_call of
// body(input), input being what the handle held when the call came in. A run that ends half-way
// gives the handle that input back; one a caught fault stopped (the engine's signal handler
// jumped out of whatever the run was doing) leaves the handle forsaken. A child forked while it
// runs forsakes the handle too.
template <class Body>
int handle_run(kroi_api code, Body&& body, const char* entry = __builtin_FUNCTION()) {
  if (nested_entry(entry)) return DRAVIK_EXIT_INTERNAL;
  const HandleChange change(code);
  HandleInput input;
  if (!input.take(code)) return DRAVIK_EXIT_MEMORY;
  int result = 0;
  bool jumped = false;
  const int exit = handle_call([&] { result = std::forward<Body>(body)(input); }, entry, &jumped);
  if (exit == 0) return result;
  if (!input.half_made()) return exit;
  if (jumped)
    forsake_handle(code, kStoppedByAFault);
  else
    input.give_back(code, entry, exit);
  return exit;
}

// The data-structure set-up of kroi_setdatastructure on the handle's records: 0, or 1 when the
// mesh cannot be set up (said on standard error).
int set_up_handle(DravikParser& par, DravikMesh& m);

}  // namespace dravik::detail
