// Small pieces shared by the kernel entry and the adaptation loop: labelled report lines and the
// diagnostic dumps whose failure ends the run (a dump the verbosity asked for is output like
// any other).
#pragma once

#include <stdint.h>

#include <cstdlib>
#include <memory>

#include "core/kernel/base/common/mesh_view.h"

namespace dravik::detail {

// One list-directed line: the label, then the value.
void report_line(const char* label);
void report_line(const char* label, double v);
void report_line(const char* label, int v);
void flush_stdout();
// Exit code 14 unless the writer's status is DRAVIK_WRITE_OK.
void check_write(int status);
// Diagnostic dumps: the fixed name goes through dump_name (beside the output, under its name),
// and a dump it withholds is not written.
void dump_metric(const char* name, const int* ndimn, const int* npoin, const double* met);
void dump_solution(const char* name, const int* ndimn, const int* netot, const int* npoin,
                   const double* sol);
// The mesh as zmfwrtmshgeo writes it (zmfwrtmshgeo2, with the vertex links, when
// with_lpoib); the name's length is taken from the name.
void dump_mesh(int64_t* izor, const char* name, bool with_lpoib, const int* ndimn, int* npoin,
               int* nelem, int* nface, double* coord, int* lpoib, int* intmat, int* esuel,
               int* bface, int* fsufa, int* lfasu, const int* nboun, int* bconi, double* bconr);
// The same for the mesh of the view.
void dump_mesh(const MeshView& v, const char* name, bool with_lpoib);
// The statistics row of an optimisation-only run; false when it could not be written.
// Callers write it only when the verbosity or the debug flag asks.
bool optimisation_row(int64_t* izor, const char* name, int64_t* cpu, const int* nstat_qua,
                      const double* stat_qua, const int* nstat_len, const double* stat_len,
                      int len);
// The passes of one adaptation stage, as kr_unitmsh runs them: stage istra 1 the surface, 2 the
// volume, else both.
void run_sequence(MeshView& v, int* nunit, int istra, int* imem);
// The same for the local-work-space twin (kr_unitmsh_locwk); metbk is the view's background
// metric, writable: the surface stage scales it and puts it back.
void run_sequence_locwk(MeshView& v, double* metbk, int* nunit, int istra, int* imem);
// Which adaptation loop runs. The twins share the metric stages of the linear loop and remesh
// in passes of both stages; they report no CAD deviation and keep no edge-hash fallback at
// gradation. The second-order loop takes the given P2 faces (nnop2 nodes each in bfap2) on its
// curved road; the local-work-space loop runs the twin sequencer and may set nnodh.
struct LoopRoad {
  enum Kind { kLinear, kSecondOrder, kLocalWork } kind = kLinear;
  int nnop2 = 0;
  int* bfap2 = nullptr;
  int* nnodh = nullptr;
};

// The adaptation loop of kr_lpadap on the view: metric preparation, remeshing, reports.
// The loop builds its background mesh from the mesh it starts with: it writes `bkm`, which the
// passes read through the view. The layer road writes the tables of `lines`, which the view reads.
// The layered mesh is named after `outnam` when given (two runs on one input keep theirs apart),
// else after the input `name`.
void adaptation_loop(MeshView& v, LinesSurfaces& lines, BackgroundMesh& bkm, const char* name,
                     int name_len, const LoopRoad& road = {}, const char* outnam = nullptr,
                     int outnam_len = 0);

// "  ## ERROR: KR_MAIN: CANNOT ALLOCATE <label> ", then exit code 5.
[[noreturn]] void cannot_allocate(const char* label);

// A zeroed work array of n entries (none for a capacity of 0 or less), from calloc so that the
// pages a run never reaches cost nothing at large capacities; code 5 when it cannot be had.
template <class T>
std::unique_ptr<T[], decltype(&std::free)> zeroed_work(long long n, const char* label) {
  const size_t count = n > 0 ? static_cast<size_t>(n) : 1;
  T* p = static_cast<T*>(std::calloc(count, sizeof(T)));
  if (p == nullptr) {
    cannot_allocate(label);
  }
  return {p, &std::free};
}

// Every stored component of the npoin metrics times s.
void scale_metric(double* met, int npoin, double s);

}  // namespace dravik::detail
