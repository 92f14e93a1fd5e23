#include "core/input/final_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/foundation/exit.h"
#include "core/input/mesh_input_steps.h"
#include "core/input/solution_input.h"
#include "core/io/high_order_writers.h"
#include "core/io/hybrid_merge_writer.h"
#include "core/io/mesh_writers.h"
#include "core/io/solution_file.h"
#include "core/io/solution_writers.h"
#include "core/io/writer_frame.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/mesh_walks/field_interpolation.h"
#include "core/kernel/services/meshdb/compaction.h"
#include "core/mesh/hybrid.h"
#include "core/mesh/mesh_sizing.h"
#include "trellio/file_names.h"
#include "trellio/output_file.h"
#include "trellio/trellio.h"

namespace {

using dravik::detail::flat;
using dravik::detail::OutFile;
using dravik::detail::SolFile;

[[noreturn]] void not_written(const std::string& name) {
  std::fflush(stdout);
  std::fprintf(stderr, "  ## ERROR: CANNOT WRITE FILE %s \n", name.c_str());
  dravik::raise_write_failure(name.c_str());
}

[[noreturn]] void not_read(const std::string& name) {
  std::fflush(stdout);
  std::fprintf(stderr, "  ## ERROR: CANNOT READ SOLUTION FILE %s \n", name.c_str());
  dravik::raise_invalid_input();
}

// After a kernel writer failed: the file it was writing.
[[noreturn]] void writer_failed() { not_written(dravik::detail::failed_output_name()); }

// The name of a part beside the output mesh: out.meshb gives out<suffix>.meshb.
std::string beside_output(const std::string& out, const char* suffix) {
  const char* ext = out.ends_with(".mesh") ? ".mesh" : ".meshb";
  return std::string(dravik::detail::file_stem(out)) + suffix + ext;
}

// A table of n rows of siz doubles, released with free; a failed allocation ends the run.
double* new_table(int64_t n, int siz, const char* label) {
  const size_t count = static_cast<size_t>(std::max<int64_t>(n, 1)) * std::max(siz, 1);
  auto* p = static_cast<double*>(std::calloc(count, sizeof(double)));
  dravik_checkAlloc(label, p);
  return p;
}

struct Table {
  double* p;
  ~Table() { std::free(p); }
};

// Opens the solution file to write: the name unchanged when it ends with ".sol" or ".solb",
// else with the extension of bin added; the version by the size of the data.
int64_t create_solution(const char* SolNam, int bin, int dim, int64_t nvalues, std::string& name) {
  name = SolNam;
  if (!dravik::detail::names_solution_file(name)) name += bin == 1 ? ".solb" : ".sol";
  const int version = static_cast<double>(nvalues) / 134217728.0 >= 1.95 ? 3 : 2;
  const int64_t h = ZmfOpenMesh(name.c_str(), ZmfWrite, version, dim);
  if (h == 0) {
    std::printf("  ## ERROR: CANNOT OPEN SOLUTION FILE %s \n", name.c_str());
    dravik::raise_write_failure(name.c_str());
  }
  std::printf("  %% %s CREATED\n", name.c_str());
  return h;
}

void finish_solution(OutFile& f, const std::string& name, double stime, int siter) {
  f.keyword(ZmfTime, 1);
  f.line(ZmfTime, stime);
  f.keyword(ZmfIterations, 1);
  f.line(ZmfIterations, siter);
  if (f.finish() != DRAVIK_WRITE_OK) not_written(name);
}

bool curved(const DravikMesh& m) { return dravik_CurvedRecord(&m) != 0; }

// The curved triangles and the curved line edges on their free and non-manifold edges, each
// with the reference of its line, as the curved road made them.
void write_curved(const std::string& name, DravikMesh& m) {
  const int deg = 2;
  const size_t cap = 3 * static_cast<size_t>(m.nface) + 1;
  std::vector<int> bline(4 * cap), bliho(cap), ledge(cap);
  const int nline = dravik_CurvedLines(&m, bline.data(), bliho.data(), ledge.data());
  if (zmfwrtmshho(name.c_str(), &m.iodim, &deg, &m.npoin, &nline, &m.nface, flat(m.coord),
                  bline.data(), bliho.data(), ledge.data(), flat(m.bface), m.bfaho, m.lfasu,
                  static_cast<int>(name.size())) != DRAVIK_WRITE_OK)
    writer_failed();
}

void write_output(const char* outNam, DravikMesh& m) {
  std::string name = outNam;
  if (m.npohy >= 1) {
    std::printf(" writing vcomplete mesh %s \n", outNam);
    if (dravik_HybridWrite(outNam, &m) != 1) not_written(outNam);
    name = beside_output(name, ".part");
  }
  dravik::detail::say_progress(" Name %s \n", name.c_str());
  int ite = 0;
  const int len = static_cast<int>(name.size());
  {
    // The metric is the file beside the name given: a link planted there is replaced.
    const dravik::detail::LinkReplacingScope beside;
    if (zmfwrtmetite(name.c_str(), &ite, &m.iodim, &m.npoin, flat(m.usrmet1), len) !=
        DRAVIK_WRITE_OK)
      writer_failed();
  }
  if (curved(m)) return write_curved(name, m);
  if (zmfwrtmshgeo2final(&m.imsh, name.c_str(), &m.iodim, &m.npoin, &m.nelem, &m.nface,
                         flat(m.coord), m.lpoib, flat(m.intmat), flat(m.esuel), flat(m.bface),
                         flat(m.fsufa), m.lfasu, &m.nboun, flat(m.bconi), flat(m.bconr), m.colpoi,
                         m.coltet, flat(m.MapRefDom), len) != DRAVIK_WRITE_OK)
    writer_failed();
}

void interpolate(const char* itpNam, DravikMesh& m) {
  std::puts("  interpolating solutions  ");
  if (m.coobk == nullptr || m.intbk == nullptr || m.gerbk == nullptr || m.lpobk == nullptr) {
    std::fflush(stdout);
    std::fprintf(stderr, "  ## ERROR: NO BACKGROUND MESH TO INTERPOLATE %s ON \n", itpNam);
    dravik::raise_exit(DRAVIK_EXIT_IO);
  }
  int SolSiz = 0, NbrTyp = 0, bin = 0, siter = 0;
  double stime = 0.0;
  std::vector<int> TypTab(ZmfMaxTyp + 1, 0);
  Table bak{dravik_ReadGenSol(itpNam, m.npobk, m.lpobk, &SolSiz, &NbrTyp, TypTab.data(), &bin,
                              &stime, &siter)};
  if (bak.p == nullptr) return;
  Table itp{new_table(m.npoin, SolSiz, "interpolated solution")};
  kr_itpbk(&m.ndimn, &m.nnode, &m.nconi, &m.npoin, &m.nboun, &SolSiz, flat(m.coord), m.lpoib,
           flat(m.bconi), itp.p, m.gerbk, &m.npobk, &m.nfabk, &m.nelbk, flat(m.coobk),
           flat(m.bfabk), flat(m.fsubk), m.lfabk, flat(m.rfabk), flat(m.intbk), flat(m.esubk),
           m.fmrbk, m.tmrbk, &m.marbk, bak.p);
  std::string name(dravik::detail::names_solution_file(itpNam) ? dravik::detail::file_stem(itpNam)
                                                               : std::string_view(itpNam));
  name += ".itp";
  if (m.npohy < 1)
    dravik_WriteGenSol(m.iodim, name.c_str(), m.npoin, itp.p, SolSiz, NbrTyp, TypTab.data(), bin,
                       stime, siter);
  else
    dravik_WriteGenSolHyb(m.iodim, name.c_str(), &m, itp.p, bak.p, SolSiz, NbrTyp, TypTab.data(),
                          bin, stime, siter);
}

double* read_general(const char* SolNam, int npoin, const int* lpoin, int* SolSiz, int* NbrTyp,
                     int* TypTab, int* bin, double* stime, int* siter) {
  std::string name;
  std::unique_ptr<SolFile> f = dravik::detail::open_solution(SolNam, name, bin);
  if (f->h == 0) {
    std::printf("  ## ERROR: CANNOT OPEN SOLUTION FILE %s \n", name.c_str());
    dravik::raise_exit(DRAVIK_EXIT_IO);
  }
  std::printf("  %% %s OPENED\n", name.c_str());
  if (f->nlin != npoin || f->siz < 0 || (npoin > 0 && f->siz < 1)) {
    std::printf("  ## ERROR: ZMFREADSOL: WRONG NUMBER OF POINTS %lld %lld\n",
                static_cast<long long>(f->nlin), static_cast<long long>(npoin));
    dravik::raise_exit(DRAVIK_EXIT_IO);
  }
  *NbrTyp = f->ntyp;
  *SolSiz = f->siz;
  std::copy(f->typ.begin(), f->typ.begin() + std::max(f->ntyp, 0), TypTab);
  Table tab{new_table(npoin, f->siz, "solution")};
  if (npoin > 0 && !f->start()) not_read(name);
  for (int i = 1; i <= npoin; ++i) {
    const double* line = f->next();
    const int v = lpoin[i - 1];
    if (line == nullptr || v < 1 || v > npoin) not_read(name);
    // A value that is no number would come back spread over the vertices around it.
    for (int k = 0; k < f->siz; ++k)
      if (!std::isfinite(line[k])) {
        std::fflush(stdout);
        std::fprintf(stderr,
                     "  ## ERROR: DRAVIK: SOLUTION FILE %s: ROW %d HOLDS %g: THE VALUES TO "
                     "INTERPOLATE MUST BE FINITE \n",
                     name.c_str(), i, line[k]);
        dravik::raise_exit(DRAVIK_EXIT_IO);
      }
    std::copy(line, line + f->siz, tab.p + static_cast<int64_t>(v - 1) * f->siz);
  }
  *stime = 0.0;
  *siter = 0;
  if (ZmfGotoKwd(f->h, ZmfTime) == 1) {
    if (f->single()) {
      float t = 0.0f;
      if (ZmfGetLin(f->h, ZmfTime, &t) == 1) *stime = t;
    } else {
      double t = 0.0;
      if (ZmfGetLin(f->h, ZmfTime, &t) == 1) *stime = t;
    }
  }
  if (ZmfGotoKwd(f->h, ZmfIterations) == 1) {
    int it = 0;
    if (ZmfGetLin(f->h, ZmfIterations, &it) == 1) *siter = it;
  }
  std::fflush(stdout);
  f->close();
  double* out = tab.p;
  tab.p = nullptr;
  return out;
}

void write_general(int dim, const char* SolNam, int npoin, const double* unkno, int SolSiz,
                   int NbrTyp, const int* TypTab, int bin, double stime, int siter) {
  std::string name;
  OutFile f(create_solution(SolNam, bin, dim, static_cast<int64_t>(npoin) * SolSiz, name));
  dravik::detail::put_solution(f, ZmfSolAtVertices, npoin, NbrTyp, TypTab, unkno, SolSiz);
  finish_solution(f, name, stime, siter);
}

void write_general_hybrid(int dim, const char* SolNam, DravikMesh& m, const double* unkno,
                          const double* unkbak, int SolSiz, int NbrTyp, const int* TypTab, int bin,
                          double stime, int siter) {
  std::vector<int> num;
  const int nmerged = dravik::detail::merged_vertex_numbers(m, num);
  for (int v = 1; v <= m.npoin; ++v) m.lpoin[v - 1] = num[v];
  std::string name;
  OutFile f(create_solution(SolNam, bin, dim, static_cast<int64_t>(nmerged) * SolSiz, name));
  f.sol_keyword(ZmfSolAtVertices, nmerged, NbrTyp, TypTab);
  for (int k = 1; k <= m.npohy; ++k) {
    const int v = m.lpohy[k - 1];
    if (v < 1 || v > m.npobk) not_written(name);
    f.line(ZmfSolAtVertices, unkbak + static_cast<int64_t>(v - 1) * SolSiz);
  }
  for (int v = 1; v <= m.npoin; ++v)
    if (num[v] > m.npohy) f.line(ZmfSolAtVertices, unkno + static_cast<int64_t>(v - 1) * SolSiz);
  finish_solution(f, name, stime, siter);
}

}  // namespace

extern "C" {

int dravik_CurvedRecord(const DravikMesh* msh) {
  // A run of the curved road leaves its faces' mid-edge nodes on the record.
  return msh != nullptr && msh->iopt != nullptr && msh->iopt[DRAVIK_IOPT_CURVED_ORDER - 1] >= 1 &&
         msh->nnodh == 3 && msh->bfaho != nullptr && msh->nelem == 0;
}

int dravik_CurvedLines(DravikMesh* msh, int* bline, int* bliho, int* ledge) {
  const int nnode = 4, nnodh = 3, nnoli = 4, nnoeh = 1, cap = 3 * msh->nface + 1;
  int nline = 0, ierro = 0;
  aux_rebuildedgesho(&nnode, &nnodh, &nnoli, &nnoeh, &msh->nface, flat(msh->bface), msh->bfaho,
                     flat(msh->fsufa), &cap, &nline, bline, bliho, &ierro);
  // Three edges a face at most: the room always suffices.
  if (ierro != 0) return 0;
  // The mesh's edge hash keeps each line edge's reference, as for the straight road's output.
  if (ledge != nullptr) dravik::detail::line_references(msh->hshefr, nline, bline, ledge);
  return nline;
}

int dravik_iopost(const char* outNam, const char* itpNam, DravikMesh* msh) {
  if (msh == nullptr) return DRAVIK_WRITE_OK;
  dravik::run_entry([&] {
    // The files of the run replace those of an earlier run together or not at all.
    dravik::detail::OutputSet outputs;
    const dravik::detail::QuietFileProgress quiet(msh->iopt != nullptr &&
                                                  !dravik_reports_progress(msh->iopt));
    if (outNam != nullptr) write_output(outNam, *msh);
    if (itpNam != nullptr) interpolate(itpNam, *msh);
    if (!outputs.commit()) not_written(outputs.failed());
  });
  return DRAVIK_WRITE_OK;
}

void dravik_ItpSolution(const char* itpNam, DravikMesh* msh) {
  if (itpNam == nullptr || msh == nullptr) return;
  dravik::run_entry([&] { interpolate(itpNam, *msh); });
}

double* dravik_ReadGenSol(const char* SolNam, int npoin, const int* lpoin, int* SolSiz, int* NbrTyp,
                          int* TypTab, int* bin, double* stime, int* siter) {
  if (SolNam == nullptr) return nullptr;
  double* tab = nullptr;
  dravik::run_entry(
      [&] { tab = read_general(SolNam, npoin, lpoin, SolSiz, NbrTyp, TypTab, bin, stime, siter); });
  return tab;
}

void dravik_WriteGenSol(int dim, const char* SolNam, int npoin, const double* unkno, int SolSiz,
                        int NbrTyp, const int* TypTab, int bin, double stime, int siter) {
  if (SolNam == nullptr) return;
  dravik::run_entry(
      [&] { write_general(dim, SolNam, npoin, unkno, SolSiz, NbrTyp, TypTab, bin, stime, siter); });
}

void dravik_WriteGenSolHyb(int dim, const char* SolNam, DravikMesh* msh, const double* unkno,
                           const double* unkbak, int SolSiz, int NbrTyp, const int* TypTab, int bin,
                           double stime, int siter) {
  if (SolNam == nullptr || msh == nullptr) return;
  dravik::run_entry([&] {
    write_general_hybrid(dim, SolNam, *msh, unkno, unkbak, SolSiz, NbrTyp, TypTab, bin, stime,
                         siter);
  });
}

}  // extern "C"
