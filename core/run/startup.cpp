#include "core/run/startup.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/foundation/bounding_box.h"
#include "core/foundation/exit.h"
#include "core/input/mesh_input_steps.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/volume/volume_services/filter_record.h"
#include "core/kernel/volume/volume_services/point_filter.h"
#include "core/run/vertex_merge.h"

namespace {

// Merge distance of the point filter, absolute.
constexpr double kMergeDistance = 1e-7;

// The kept vertex nearest to p and its squared distance (0 and 1e30 when none is kept). A
// vertex within `radius` may sit across a wall of p's leaf: when the box of that half-width
// about p leaves the leaf, the leaves it meets are searched too.
void nearest_kept(DravikOctree& oct, int npoin, const double* coord, const double* p, double radius,
                  int* iclos, double* d2) {
  *iclos = 0;
  *d2 = 1e30;
  dravik_keepcloser(&oct, npoin, coord, p, iclos, d2);
  const int leaf = ioctapoi(&oct.npoci, &oct.npocr, &oct.nocta, p, oct.locta, oct.rocta);
  const double* box = oct.rocta + static_cast<size_t>(oct.npocr) * (leaf - 1);
  double lo[3], hi[3];
  bool inside = true;
  for (int a = 0; a < 3; ++a) {
    lo[a] = p[a] - radius;
    hi[a] = p[a] + radius;
    inside = inside && box[2 * a] < lo[a] && hi[a] < box[2 * a + 1];
  }
  if (inside) return;
  int nclop = 0, ierro = 0;
  const int iprin = 0;
  filcloser0(&oct.ndimn, &oct.npoci, &oct.npocr, &oct.mclop, &nclop, &oct.nocta, oct.lclop,
             oct.locta, oct.rocta, lo, hi, &ierro, &iprin);
  for (int k = 0; k < nclop; ++k) {
    const double* q = coord + 3 * static_cast<size_t>(oct.lclop[k] - 1);
    const double d = (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                     (p[2] - q[2]) * (p[2] - q[2]);
    if (d < *d2) {
      *d2 = d;
      *iclos = oct.lclop[k];
    }
  }
}

}  // namespace

extern "C" void dravik_checkcompil(void) {
  char kind = ' ';
  kr_chkkindint(&kind);
  if (kind == '4') return;
  fprintf(stderr, "\n\n  ## FATAL ERROR: DRAVIK: INCONSISTANT INTEGER SIZE \n");
  fprintf(stderr, "  KERNEL INTEGER KIND %c, DRIVER INTEGER SIZE %d BYTES \n", kind,
          static_cast<int>(sizeof(int)));
  fprintf(stderr, "  RUN ABORTED: REBUILD THE LIBRARY WITH 4 OR 8 BYTE INTEGERS \n");
  dravik::raise_exit(DRAVIK_EXIT_BUILD);
}

extern "C" void dravik_commandLine(int argc, char** argv) {
  printf("\n  Command line: ");
  for (int i = 0; i < argc && argv != nullptr; ++i)
    printf(" %s ", argv[i] != nullptr ? argv[i] : "");
  printf("\n\n");
}

extern "C" void dravik_copycommandLine(int argc, char** argv, char* des) {
  if (des == nullptr) return;
  char* end = des;
  *end = '\0';
  for (int i = 0; i < argc && argv != nullptr; ++i) {
    if (argv[i] == nullptr) continue;
    const size_t n = strlen(argv[i]);
    memcpy(end, argv[i], n + 1);
    end += n;
  }
}

extern "C" void dravik_GetBoundingBox(DravikMesh* msh, double* bb) {
  if (bb == nullptr) return;
  if (msh == nullptr) {
    const double unit[6] = {0, 1, 0, 1, 0, 1};
    memcpy(bb, unit, sizeof unit);
    return;
  }
  const double* coord = msh->coord != nullptr ? &msh->coord[0][0] : nullptr;
  const int npoin = coord != nullptr ? msh->npoin : 0;
  getbb(&msh->ndimn, &npoin, coord, bb);
}

namespace dravik::detail {

void merge_close_vertices(const double* bb, int npoin, const double* coord, double radius,
                          int* lpnew, int* filtered, int* kept) {
  *filtered = *kept = 0;
  DravikOctree oct;
  memset(static_cast<void*>(&oct), 0, sizeof oct);
  run_entry(
      [&] {
        dravik_newoctree(&oct);
        oct.lclop = static_cast<int*>(std::malloc(sizeof(int) * static_cast<size_t>(oct.mclop)));
        if (oct.lclop == nullptr) raise_exit(DRAVIK_EXIT_MEMORY);
        dravik_emptypoifilter(&oct, bb);
        for (int i = 1; i <= npoin; ++i) {
          const double* p = coord + 3 * static_cast<size_t>(i - 1);
          int iclos = 0;
          double d2 = 1e30;
          lpnew[i - 1] = i;
          nearest_kept(oct, npoin, coord, p, radius, &iclos, &d2);
          // Squared distances against the squared radius.
          if (iclos > 0 && d2 <= radius * radius) {
            lpnew[i - 1] = iclos;
            ++*filtered;
          } else {
            dravik_inspoifilter(&oct, npoin, coord, i);
            ++*kept;
          }
        }
      },
      [&] { dravik_freeoctree(&oct); });
  dravik_freeoctree(&oct);
}

}  // namespace dravik::detail

extern "C" void dravik_filterPoints(double* bb, DravikMesh* msh, int* lpnew, int* /*lpold*/) {
  if (msh == nullptr || bb == nullptr) return;
  double dmax = 0.0;
  for (int k = 0; k < 3; ++k) dmax = std::fmax(dmax, bb[2 * k + 1] - bb[2 * k]);
  if (!(dmax > 0.0)) dmax = 1.0;
  printf("  dmax %lg eps %lg \n", dmax, kMergeDistance);
  if (msh->npoin < 1 || msh->coord == nullptr || lpnew == nullptr) {
    printf(" %10d points filtered %10d kept \n", 0, 0);
    return;
  }
  int filtered = 0, kept = 0;
  dravik::detail::merge_close_vertices(bb, msh->npoin, &msh->coord[0][0], kMergeDistance, lpnew,
                                       &filtered, &kept);
  printf(" %10d points filtered %10d kept \n", filtered, kept);
}

extern "C" void dravik_warnWithoutSize(const DravikParser* par, int metric_given) {
  if (par != nullptr && metric_given == 0) dravik::detail::warn_without_size(*par);
}

namespace {

using P = DravikParser;

// The words of the process-parallel run, which a host does not run (and this build has one
// message-passing process), and whether a record holds what each sets.
const struct {
  const char* word;
  bool (*set)(const P&);
} kParallelWords[] = {
    {"-npart", [](const P& p) { return p.npart != 0; }},
    {"-mpi", [](const P& p) { return p.mpi != 0; }},
    {"-nosplit", [](const P& p) { return p.split != 1; }},
    {"-nogather", [](const P& p) { return p.gather != 1; }},
    {"-pthread", [](const P& p) { return p.UseFork != 1; }},
    {"-numdom", [](const P& p) { return p.NumDom[0] != 0 || p.NumDom[1] != 0; }},
    {"-split-with", [](const P& p) { return p.SmpMod != -1; }},
    {"-restart-gid", [](const P& p) { return p.ResGid != 0; }},
    {"-itf-ref", [](const P& p) { return p.itfref != -1; }},
};

// The run stays serial, and one line says so, naming the words found (" -npart -mpi").
void say_serial_run(const std::string& found) {
  if (found.empty()) return;
  std::fflush(stdout);
  std::fprintf(stderr,
               "  ## WARNING: DRAVIK:%s: THIS RUN IS SERIAL (ONE PROCESS, NO MESSAGE PASSING IN "
               "THIS BUILD); THE PROCESS-PARALLEL RUN IS THE LIBRARY ENTRY dravik_runpara \n",
               found.c_str());
}

}  // namespace

namespace dravik::detail {

void warn_serial_record(const DravikParser& par) {
  std::string found;
  for (const auto& w : kParallelWords)
    if (w.set(par)) found.append(" ").append(w.word);
  say_serial_run(found);
}

}  // namespace dravik::detail

// Words of a host's command line: dravik_Parser sets the record's mpi from the process count,
// so the words themselves tell what was asked.
extern "C" void dravik_warnSerialRun(int n, char** words) {
  std::string found;
  for (const auto& w : kParallelWords)
    for (int i = 0; i < n; ++i)
      if (words != nullptr && words[i] != nullptr && std::strcmp(words[i], w.word) == 0) {
        found.append(" ").append(w.word);
        break;
      }
  say_serial_run(found);
}
