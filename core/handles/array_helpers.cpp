// The helpers that work on plain arrays without a handle, and the option record of one call.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/foundation/exit.h"
#include "core/handles/handle_detail.h"
#include "core/handles/handles.h"
#include "core/input/command_line.h"
#include "core/input/parser.h"
#include "core/io/kernel_readers.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/metric_algebra/gradation.h"
#include "core/kernel/services/metric_algebra/intersection.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/topology/topology.h"

namespace dravik::detail {

namespace {

// Whether word stands among the words of options, cut as the parse cuts them.
bool has_word(const char* options, const char* word) {
  std::string copy = options;
  for (const char* w : split_words(copy.data()))
    if (std::strcmp(w, word) == 0) return true;
  return false;
}

}  // namespace

LocalParser::LocalParser(const char* options) {
  // The parse initialises the record itself; words it would ignore or read partly end the run
  // there, before it starts. It would also write the -wucad file and end the call as a
  // success, nothing adapted.
  if (options != nullptr && has_word(options, "-wucad")) {
    std::fflush(stdout);
    std::fprintf(stderr,
                 "  ## ERROR: DRAVIK: THE HANDLE CALLS DO NOT TAKE -wucad: IT WRITES A FILE AND "
                 "ADAPTS NOTHING \n");
    raise_exit(DRAVIK_EXIT_USAGE);
  }
  if (options != nullptr)
    dravik_ParseString(&p, options);
  else
    dravik_IniParser(&p);
}

LocalParser::~LocalParser() { dravik_FreeParser(&p); }

}  // namespace dravik::detail

namespace {

// Integer work lists released at the end of the scope; ok() is false when one could not be had.
struct IntWork {
  explicit IntWork(size_t n) : p(static_cast<int*>(std::malloc((n > 0 ? n : 1) * sizeof(int)))) {}
  ~IntWork() { std::free(p); }
  IntWork(const IntWork&) = delete;
  IntWork& operator=(const IntWork&) = delete;
  int* p;
};

}  // namespace

extern "C" {

int kroilib_meshsize(const char* mshFile, kroi_int* nbrver, kroi_int* nbrtri, kroi_int* nbrtet) {
  if (mshFile == nullptr || nbrver == nullptr || nbrtri == nullptr || nbrtet == nullptr) return 1;
  int nv = 0, nt = 0, nf = 0, ok = 0;
  const int exit = dravik::detail::handle_call(
      [&] { zmfmeshsize(mshFile, &nv, &nt, &nf, &ok, static_cast<int>(std::strlen(mshFile))); });
  if (exit != 0) return exit;
  if (ok != 1) return 1;
  *nbrver = nv;
  *nbrtri = nf;
  *nbrtet = nt;
  return 0;
}

int krolib_getedges(kroi_int npoin, kroi_int nface, kroi_int4d* triangles, kroi_int nelem,
                    kroi_int4d* tetrahedra, kroi_int medge, kroi_int* nedge, kroi_int2d* edges) {
  if (nedge != nullptr) *nedge = 0;
  if (edges == nullptr || nedge == nullptr || npoin <= 0) return 1;
  int nf = triangles != nullptr ? nface : 0, ne = tetrahedra != nullptr ? nelem : 0;
  IntWork lhelp(static_cast<size_t>(npoin) + 1), lhel2(static_cast<size_t>(npoin) + 1);
  if (lhelp.p == nullptr || lhel2.p == nullptr) return 2;
  int ndimn = 3, nnode = 4, ierro = 0;
  const int exit = dravik::detail::handle_call([&] {
    getedge3_el(&ndimn, &nnode, &npoin, &nf, &ne, &medge, nedge,
                triangles != nullptr ? &triangles[0][0] : nullptr,
                tetrahedra != nullptr ? &tetrahedra[0][0] : nullptr, &edges[0][0], lhelp.p, lhel2.p,
                &ierro);
  });
  if (exit != 0) {
    *nedge = 0;
    return exit;
  }
  if (ierro != 0) {
    *nedge = 0;
    return 1;
  }
  return 0;
}

int kroilib_metricgradation(const char* options, kroi_int nbrver, kroi_double3d* coord,
                            kroi_double6d* metric, kroi_int nbredg, kroi_int2d* edges) {
  if (coord == nullptr || edges == nullptr || metric == nullptr || nbrver <= 0 || nbredg <= 0)
    return 1;
  // An edge naming no vertex would reach outside the caller's arrays.
  for (int e = 0; e < nbredg; ++e)
    for (int k = 0; k < 2; ++k)
      if (edges[e][k] < 1 || edges[e][k] > nbrver) return 1;
  int iopt[100] = {};
  int nopt = 100, ndimn = 3, ilaw = 3, niter = 50;
  double sizgra = 1.5, facgra = 0.05;
  // The parser and the parallel loops may end the call: the parser's strings and the work lists
  // go first.
  return dravik::detail::handle_result([&] {
    if (options != nullptr) {
      dravik::detail::LocalParser opt(options);
      dravik::detail::refuse_unread_files(opt.p, "kroilib_metricgradation", nullptr);
      sizgra = opt.p.hgra;
      iopt[DRAVIK_IOPT_THREADS - 1] = opt.p.nproc;
    }
    IntWork work(static_cast<size_t>(nbrver) + 1);
    // The gradation sorts its edge list: it gets a copy, the caller's list stays as given.
    IntWork list(2 * static_cast<size_t>(nbredg));
    if (work.p == nullptr || list.p == nullptr) return 2;
    std::memcpy(list.p, &edges[0][0], 2 * static_cast<size_t>(nbredg) * sizeof(int));
    gradation3_kovala(&nopt, iopt, &ndimn, &nbrver, &nbredg, &sizgra, &ilaw, &niter, &facgra,
                      &coord[0][0], list.p, &metric[0][0], work.p);
    return 0;
  });
}

int kroilib_metricintersection(kroi_int nbrmet, kroi_double6d* metric1, kroi_double6d* metric2,
                               kroi_double6d* inter) {
  if (metric1 == nullptr || metric2 == nullptr || inter == nullptr || nbrmet <= 0) return 1;
  int failed = 0;
  for (int i = 0; i < nbrmet; ++i) {
    double val1[3], vec1[9], val2[3], vec2[9];
    int iinc = 0, ierro = 0;
    eigen3(metric1[i], val1, vec1);
    eigen3(metric2[i], val2, vec2);
    intermet3_g(metric1[i], val1, vec1, metric2[i], val2, vec2, inter[i], &iinc, &ierro);
    if (ierro != 0) failed = 1;
  }
  return failed;
}

int kroilib_readmesh(void) { return 1; }
int kroilib_writemesh(void) { return 1; }
int kroilib_readmetric(void) { return 1; }
int kroilib_writemetric(void) { return 1; }
int kroilib_readsolution(void) { return 1; }
int kroilib_writesolution(void) { return 1; }

}  // extern "C"
