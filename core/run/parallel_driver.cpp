#include "core/run/parallel_driver.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <numeric>
#include <string>
#include <system_error>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/memory.h"
#include "core/foundation/processes.h"
#include "core/foundation/timer.h"
#include "core/input/mesh_input.h"
#include "core/input/mesh_input_steps.h"
#include "core/input/messages.h"
#include "core/input/option_ranges.h"
#include "core/input/preprocessing.h"
#include "core/io/subdomain_files.h"
#include "core/kernel/generation/domain_split/domain_split.h"
#include "core/mesh/mesh_sizing.h"
#include "core/mesh/references.h"
#include "core/run/work_estimate.h"
#include "kovala/kovala.h"
#include "pintaro/pintaro.h"
#include "trellio/file_names.h"
#include "trellio/output_file.h"
#include "trellio/trellio.h"

namespace dravik::detail {

// Every listed piece holds the tetrahedra its domain run wrote: a piece another run (or no
// child of this one) left under the name is not gathered.
void check_pieces_are_ours(const std::string& base, int n, const int* list,
                           const std::map<int, int>& written) {
  for (int k = 0; k < n; ++k) {
    const std::string piece = base + "." + std::to_string(list[k]);
    int nv = 0, nt = 0, ntri = 0;
    dravik_SizeMeshBack(piece.c_str(), &nv, &nt, &ntri);
    const auto it = written.find(list[k]);
    if (it != written.end() && it->second == nt) continue;
    std::fflush(stdout);
    std::fprintf(stderr,
                 "  ## ERROR: DRAVIK: PARALLEL RUN: PIECE %s HOLDS %d TETRAHEDRA, NOT THE %d ITS "
                 "DOMAIN RUN WROTE: IT IS NOT THIS RUN'S \n",
                 piece.c_str(), nt, it != written.end() ? it->second : 0);
    dravik::raise_exit(DRAVIK_EXIT_INTERNAL);
  }
}

// The tetrahedra of a mesh file whose volume is not positive; -1 when it cannot be read.
int64_t unusable_tetrahedra(const std::string& file) {
  int ver = 0, dim = 0;
  const int64_t h = ZmfOpenMesh(file.c_str(), ZmfRead, &ver, &dim);
  if (h == 0) return -1;
  const int64_t nv = ZmfStatKwd(h, ZmfVertices), nt = ZmfStatKwd(h, ZmfTetrahedra);
  int64_t bad = -1;
  if (dim == 3 && nv >= 1 && nt >= 0) {
    std::vector<double> x(3 * static_cast<size_t>(nv));
    std::vector<int> vref(static_cast<size_t>(nv)),
        t(4 * static_cast<size_t>(std::max<int64_t>(nt, 1))),
        tref(static_cast<size_t>(std::max<int64_t>(nt, 1)));
    double* c = x.data();
    double* l = c + 3 * (nv - 1);
    int* e = t.data();
    int* el = e + 4 * (std::max<int64_t>(nt, 1) - 1);
    const bool ok =
        ZmfGotoKwd(h, ZmfVertices) == 1 &&
        ZmfGetBlock(h, ZmfVertices, int64_t{1}, nv, 0, nullptr, nullptr, ZmfDouble, c, l, ZmfDouble,
                    c + 1, l + 1, ZmfDouble, c + 2, l + 2, ZmfInt, vref.data(),
                    vref.data() + nv - 1) == 1 &&
        (nt == 0 || (ZmfGotoKwd(h, ZmfTetrahedra) == 1 &&
                     ZmfGetBlock(h, ZmfTetrahedra, int64_t{1}, nt, 0, nullptr, nullptr, ZmfIntVec,
                                 4, e, el, ZmfInt, tref.data(), tref.data() + nt - 1) == 1));
    if (ok) {
      bad = 0;
      for (int64_t k = 0; k < nt; ++k) {
        const int* v = e + 4 * k;
        bool inside = true;
        for (int j = 0; j < 4; ++j) inside = inside && v[j] >= 1 && v[j] <= nv;
        if (!inside) {
          ++bad;
          continue;
        }
        const double* a = c + 3 * (v[0] - 1);
        double u[3][3];
        for (int j = 0; j < 3; ++j)
          for (int d = 0; d < 3; ++d) u[j][d] = c[3 * (v[j + 1] - 1) + d] - a[d];
        const double det = u[0][0] * (u[1][1] * u[2][2] - u[1][2] * u[2][1]) -
                           u[0][1] * (u[1][0] * u[2][2] - u[1][2] * u[2][0]) +
                           u[0][2] * (u[1][0] * u[2][1] - u[1][1] * u[2][0]);
        if (!(det > 0.0)) ++bad;
      }
    }
  }
  ZmfCloseMesh(h);
  return bad;
}

}  // namespace dravik::detail

namespace {

using dravik::detail::check_pieces_are_ours;
using dravik::detail::flat;
using dravik::detail::unusable_tetrahedra;

// A run of 20 iterations hands out references entry 0 + 0 .. entry 0 + 40.
constexpr int kMaxIterations = 20;
constexpr int kIntSrfRoom = 2 * kMaxIterations + 2;

// Pintaro's partition file is a diagnostic: written only when the verbosity asks for it.
int partition_dump_level(const DravikParser& par) { return par.Verbose >= 3 ? 1 : 0; }

// Colour p of every element becomes sub-domain idomn(p).
void relabel_domains(DravikMesh& m, int ndomn, const int* idomn) {
  for (int e = 0; e < m.nelem; ++e) {
    const int p = m.coltet[e];
    if (p < 1 || p > ndomn) {
      std::fprintf(stderr, "  ## ERROR: DRAVIK: ELEMENT %d GOT NO SUB-DOMAIN \n", e + 1);
      dravik::raise_exit(DRAVIK_EXIT_ERROR);
    }
    m.coltet[e] = idomn[p - 1];
  }
}

void split_pintaro(int Mod, int ndomn, const int* idomn, DravikMesh* msh, double wrk, int lvl) {
  DravikMesh& m = *msh;
  std::printf("  PINTARO work=%le ndomn =%d \n", wrk, ndomn);
  // Pintaro counts from 1: the arrays go shifted by one entry.
  Pnt_SetPartitionsFromRenumbering(6, lvl, Mod, ndomn, 3, 4, m.npoin, flat(m.coord) - 3, m.nelem,
                                   flat(m.intmat) - 4, flat(m.esuel) - 4, m.coltet - 1, wrk,
                                   m.vedge - 1);
  relabel_domains(m, ndomn, idomn);
}

// The ridge detection and checks of the reader are of no use on a piece: off while reading.
struct ReadSettings {
  DravikParser& par;
  int rdglin, rdgsrf;
  explicit ReadSettings(DravikParser& p) : par(p), rdglin(p.RdgLin), rdgsrf(p.RdgSrf) {
    par.NoCheck = 1;
    par.RdgLin = 0;
    par.RdgSrf = 0;
  }
  ~ReadSettings() {
    par.RdgLin = rdglin;
    par.RdgSrf = rdgsrf;
    par.NoCheck = 0;
  }
};

// The work estimate of every element into vedge; the total density in *density.
double estimate_work(DravikMesh& msh, double* density) {
  DravikMetWork* zorw = dravik_allocMetWork(GetNumberOfCores());
  dravik_checkAlloc("work records", zorw);
  const double t0 = GetWallClock();
  double wrk = 0.0;
  const int code = dravik::catch_exit([&] { wrk = dravik_metwork(&msh, zorw, density); });
  std::printf(" Cpu time work %lg (s)\n", GetWallClock() - t0);
  dravik_freeMetWork(zorw);
  if (code != 0) dravik::raise_exit(code);
  return wrk;
}

// A mesh record of the driver's own, released on every way out.
struct OwnMesh {
  DravikMesh m;
  OwnMesh() { std::memset(static_cast<void*>(&m), 0, sizeof m); }
  ~OwnMesh() { dravik_FreeMesh(&m); }
  OwnMesh(const OwnMesh&) = delete;
  OwnMesh& operator=(const OwnMesh&) = delete;
};

// The user reference of every element of m as read, before the split puts its colours there.
std::vector<int> read_domains(const DravikMesh& m) {
  std::vector<int> tetref(static_cast<size_t>(std::max(m.nelem, 1)));
  dravik::detail::user_domains(m, tetref.data());
  return tetref;
}

// The pieces of the colours of m, under base, the tetrahedra keeping the references tetref;
// written receives the tetrahedra of each of the colours idomn(1..ndomn) (0 for one no element
// took).
void write_split(DravikMesh& m, const std::vector<int>& tetref, const std::string& base,
                 int* gidmax, int itfref, int ndomn, const int* idomn,
                 std::map<int, int>* written) {
  if (written != nullptr) {
    for (int d = 0; d < ndomn; ++d) (*written)[idomn[d]] = 0;
    for (int e = 0; e < m.nelem; ++e) ++(*written)[m.coltet[e]];
  }
  dravik::detail::write_pieces(true, base.c_str(), gidmax, itfref, m, flat(m.usrmet1),
                               tetref.data());
}

// inner (when not null) receives the references of the faces between two domains of the input,
// whose vertices take global numbers before the cut: pieces on either side share them.
int splitmesh0(int nbrProc, double phyMem, int mdomn, int* ndom0, int* idomn, int* gidmax,
               double* wrk0, DravikParser& par, const std::string& base,
               std::map<int, int>* written, std::vector<int>* inner) {
  ReadSettings settings(par);
  OwnMesh own;
  DravikMesh& m = own.m;
  dravik_IniMesh(&par, &m);
  dravik_ReadMesh(&par, &m, 0, nullptr);
  // The road cuts tetrahedra: a plane or surface mesh would reach the cut with nothing to cut.
  if (m.nelem < 1) {
    std::fflush(stdout);
    std::fprintf(stderr,
                 "  ## ERROR: DRAVIK: THE PROCESS-PARALLEL RUN ADAPTS VOLUME MESHES: %s HOLDS NO "
                 "TETRAHEDRON \n",
                 par.InpNam != nullptr ? par.InpNam : "THE INPUT");
    dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }
  std::fill(m.colpoi, m.colpoi + m.npoin, 0);
  // The walls keep their shape as in a serial run: a piece's run sees its walls up to the cut,
  // where the fit has half its ring and the cut's zigzag reads as a curved border. Their sizes
  // are taken here, once, from the whole walls, and reach the pieces in their metric.
  // No face is cut yet: a reference given for the cut faces of prepared pieces names none.
  const int cut = par.itfref;
  par.itfref = -1;
  dravik::detail::bound_walls_of_whole_mesh(par, m);
  par.itfref = cut;
  const std::vector<int> refs = dravik::detail::number_inner_faces(m, gidmax);
  if (inner != nullptr) *inner = refs;
  const std::vector<int> tetref = read_domains(m);
  double density = 0.0;
  const double wrk = estimate_work(m, &density);
  int n = *ndom0 >= 1 ? *ndom0 : dravik_npart(nbrProc, phyMem, wrk, m.npoin, m.nface, m.nelem);
  n = std::clamp(n, 1, mdomn);
  *ndom0 = n;
  for (int d = 1; d <= n; ++d) idomn[d - 1] = d;
  split_pintaro(1, n, idomn, &m, wrk, partition_dump_level(par));
  const int nsurf = m.nsurf;
  write_split(m, tetref, base, gidmax, nsurf + 1, n, idomn, written);
  std::fprintf(stdout, "  number of elements/domain %lg \n", density / n);
  *wrk0 = density;
  return nsurf;
}

// previous: the sub-domain (piece position) of every tetrahedron of the mesh in file order, when
// its references are the input's; null: the references as read are the sub-domains.
int splitmesh(int ndomn, const int* idomn, int* gidmax, int itfref, DravikParser& par,
              const std::string& base, std::map<int, int>* written,
              const std::vector<int>* previous) {
  double density = 0.0;
  {
    ReadSettings settings(par);
    par.TetRef = 1;
    OwnMesh own;
    DravikMesh& m = own.m;
    dravik_IniMesh(&par, &m);
    dravik_ReadMesh(&par, &m, 0, nullptr);
    std::printf("  Number of domains %d  Partioning method %d \n", ndomn, par.SmpMod);
    std::vector<int> oldom(m.coltet, m.coltet + m.nelem);
    if (previous != nullptr)
      for (int e = 0; e < m.nelem; ++e) {
        const int line = m.leold[e];
        oldom[e] =
            line >= 1 && line <= static_cast<int>(previous->size()) ? (*previous)[line - 1] : 0;
      }
    const std::vector<int> tetref = read_domains(m);
    if (par.SmpMod != 4) {
      DravikMetWork* zorw = dravik_allocMetWork(GetNumberOfCores());
      dravik_checkAlloc("work records", zorw);
      const int code = dravik::catch_exit([&] {
        const double wrk = dravik_metwork(&m, zorw, &density);
        if (par.ResGid == 1) {
          std::printf("  ## reseting gids before splitting mesh \n");
          std::fill(m.colpoi, m.colpoi + m.npoin, 0);
        }
        split_pintaro(par.SmpMod, ndomn, idomn, &m, wrk, partition_dump_level(par));
        dravik_reportwork(&m, zorw[0].wrkan);
      });
      dravik_freeMetWork(zorw);
      if (code != 0) dravik::raise_exit(code);
    }
    dravik_reportitf(&m, oldom.data());
    write_split(m, tetref, base, gidmax, itfref, ndomn, idomn, written);
  }
  std::fprintf(stdout, "  number of elements/domain %lg \n", density / ndomn);
  par.TetRef = 0;
  par.NoSort = 0;
  return 0;
}

void print_iteration(int ite, double done, double inserted, double remaining, double at_itf) {
  std::printf("   \n\n %s\n", std::string(105, '*').c_str());
  std::printf(
      "   \n Iteration %3d : %4.2lg %% OF MESHING DONE  %10d ELEMENTS INSERTED  %10d REMAINING "
      "%10d ELEMENTS AT INTERFACE\n",
      ite + 1, done, static_cast<int>(inserted), static_cast<int>(remaining),
      static_cast<int>(at_itf));
  std::printf("   \n %s\n\n", std::string(107, '*').c_str());
}

// The file names of the driver's copy of the record, owned by the driver: the reader replaces
// the names it resolves (input and output), and the caller's strings must survive the run.
class OwnNames {
 public:
  explicit OwnNames(DravikParser& p) : p_(p) {
    p_.InpNam = copy(p_.InpNam);
    p_.MetNam = copy(p_.MetNam);
    p_.OutNam = copy(p_.OutNam);
  }
  ~OwnNames() {
    std::free(p_.InpNam);
    std::free(p_.MetNam);
    std::free(p_.OutNam);
  }
  OwnNames(const OwnNames&) = delete;
  OwnNames& operator=(const OwnNames&) = delete;
  void set(const char* inp, const char* met) {
    std::free(p_.InpNam);
    std::free(p_.MetNam);
    p_.InpNam = p_.MetNam = nullptr;
    p_.InpNam = copy(inp);
    p_.MetNam = copy(met);
  }

 private:
  static char* copy(const char* s) {
    if (s == nullptr) return nullptr;
    char* c = strdup(s);
    dravik_checkAlloc("file name", c);
    return c;
  }
  DravikParser& p_;
};

// The run's own folder of work files: dravik.para.<6 characters> in the working folder, and
// the file that marks it as held while the run (or a child of it) keeps its lock.
constexpr char kWorkStem[] = "dravik.para.";
constexpr char kHeldMark[] = "held";

// A work folder that a host's signal ended with its run (a default SIGTERM runs no handler)
// stays behind: the next run in the folder removes it. Only a folder that was marked held
// and whose lock no one holds any more: the lock goes with the last process of its run.
void drop_abandoned_work_folders() {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> found;
  for (fs::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string leaf = it->path().filename().string();
    std::error_code kind;
    if (leaf.size() == sizeof kWorkStem + 5 &&
        leaf.compare(0, sizeof kWorkStem - 1, kWorkStem) == 0 && it->is_directory(kind) &&
        !it->is_symlink(kind))
      found.push_back(it->path());
  }
  for (const fs::path& d : found) {
    if (!fs::exists(d / kHeldMark, ec)) continue;
    const int fd = ::open(d.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    // The mark is looked at again under the lock: a run that ended by itself took it away.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && fs::exists(d / kHeldMark, ec)) {
      std::vector<fs::path> files;
      for (fs::directory_iterator it(d, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename() != kHeldMark) files.push_back(it->path());
      for (const fs::path& f : files) fs::remove(f, ec);
      fs::remove(d / kHeldMark, ec);
      if (fs::remove(d, ec))
        std::printf("  ## INFO: DRAVIK: %s, LEFT BY A PARALLEL RUN THAT WAS ENDED, IS REMOVED \n",
                    d.filename().c_str());
    }
    ::close(fd);
  }
}

// The run's own folder of work files (pieces, interface layers, the children's logs and
// channels), so that two runs in one folder never read each other's. Removed with what it
// holds at the end; a run that fails keeps the children's logs there, which its messages name.
class WorkFolder {
 public:
  WorkFolder() {
    drop_abandoned_work_folders();
    char name[] = "dravik.para.XXXXXX";
    static_assert(sizeof name == sizeof kWorkStem + 6);
    if (::mkdtemp(name) == nullptr) {
      std::fflush(stdout);
      std::fprintf(stderr,
                   "  ## ERROR: DRAVIK: CANNOT CREATE THE WORK FOLDER OF THE PARALLEL RUN IN THE "
                   "WORKING FOLDER \n");
      dravik::raise_exit(DRAVIK_EXIT_IO);
    }
    dir_ = name;
    // Held while the run or one of its children lives (they share the descriptor); a folder
    // whose lock cannot be taken is never marked, and so never removed by another run.
    lock_ = ::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock_ >= 0 && ::flock(lock_, LOCK_EX | LOCK_NB) == 0) {
      const int mark =
          ::open(file(kHeldMark).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (mark >= 0) ::close(mark);
    }
    // A signal that ends the run removes it too; the path is absolute, as the handler may run
    // after a change of folder.
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(dir_, ec);
    slot_ = dravik::detail::publish_work_folder(ec ? dir_.c_str() : full.c_str());
  }
  ~WorkFolder() {
    dravik::detail::release_work_folder(slot_);
    namespace fs = std::filesystem;
    const bool failed = std::uncaught_exceptions() > 0;
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec))
      if (!failed || it->path().extension() != ".log") files.push_back(it->path());
    for (const fs::path& f : files) fs::remove(f, ec);
    fs::remove(dir_, ec);  // not when logs are left in it
    if (lock_ >= 0) ::close(lock_);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  const char* dir() const { return dir_.c_str(); }
  std::string file(const char* name) const { return dravik::detail::work_file(dir(), name); }

 private:
  std::string dir_;
  int slot_ = -1;
  int lock_ = -1;
};

void runpara(DravikParser& par) {
  // Each piece's run would be named the library and fail to open it as well.
  dravik::detail::refuse_unopened_user_cad(par);
  mytime tsplit, tmesh, tmigr, tgath, twrite;
  for (mytime* t : {&tsplit, &tmesh, &tmigr, &tgath, &twrite}) {
    initTime(t);
    chrono(0, t);
  }
  const double phyMem =
      par.MaxGb > 0 ? par.MaxGb : static_cast<double>(getMemorySize()) * 7.450580596923829e-10;
  int NbrProc = par.nproc >= 1 ? par.nproc : GetNumberOfCores();
  if (par.mpi == 1) NbrProc = dvp_nbrmpi();
  // Prepared pieces are found by their cut reference alone: without it every boundary face
  // would count as cut.
  if (par.split != 1 && (par.itfref < 1 || par.npart < 1)) {
    std::fflush(stdout);
    std::fprintf(stderr,
                 "  ## ERROR: DRAVIK: -nosplit NEEDS -npart (THE PIECES split.1 .. split.<npart>) "
                 "AND -itf-ref (THE REFERENCE OF THEIR CUT FACES) \n");
    dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }
  // The pieces are adapted to the metric alone: a solution would be read against the whole
  // mesh by each piece and fail there.
  if (par.SolNam != nullptr) {
    std::fflush(stdout);
    std::fprintf(stderr,
                 "  ## ERROR: DRAVIK: THE PROCESS-PARALLEL RUN TAKES NO -sol: GIVE A METRIC (-met) "
                 "OR SIZES \n");
    dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }
  // The sub-domain runs make straight elements: a curved request would end with a straight mesh.
  if (par.GenPk > 1) {
    std::fflush(stdout);
    std::fprintf(stderr,
                 "  ## ERROR: DRAVIK: THE PROCESS-PARALLEL RUN MAKES STRAIGHT MESHES: LEAVE -pk %d "
                 "OUT \n",
                 par.GenPk);
    dravik::raise_exit(DRAVIK_EXIT_USAGE);
  }
  if (par.npart < 1)
    std::printf("  Number of domains    auto    \n");
  else
    std::printf("  Number of domains    %10d    \n", par.npart);
  std::printf("  Number of cores      %10d    \n", NbrProc);
  std::printf("  Physical  memory     %10.3lg Gb \n\n", phyMem);

  OwnNames names(par);
  const WorkFolder work;
  const std::string split = work.file("split"), itf = work.file("interface");
  // The tetrahedra of every piece as its writer wrote them, checked at each gather.
  std::map<int, int> written;
  int gidmax = 0, itfref = 0, nsurf = 0, NbrDomTot = 0, exit_onedom = 0;
  double wrk0 = 0.0, wrksum = 0.0, eltsum = 0.0;
  int ndomn = par.npart;
  std::vector<int> ldomn(DRAVIK_PARA_MAXDOM), lditf;
  std::vector<int> IntSrf(kIntSrfRoom, 0);
  // The piece of every tetrahedron of the gathered interface, whose references are the input's.
  std::vector<int> previous;
  // The references of the faces between two domains of the input: no run remeshes them.
  std::vector<int> inner;
  chrono(1, &tsplit);
  if (par.split == 1) {
    nsurf = splitmesh0(NbrProc, phyMem, DRAVIK_PARA_MAXDOM, &ndomn, ldomn.data(), &gidmax, &wrk0,
                       par, split, &written, &inner);
    itfref = nsurf + 1;
  } else {
    // The whole mesh is not read here: the walls keep what the pieces' metric was given.
    if (par.AllGeoMetSurf >= 0)
      std::printf(
          "  ## INFO: DRAVIK: -nosplit: THE WALLS' CURVATURE SIZES ARE THOSE OF THE PIECES' "
          "METRIC \n");
    ndomn = std::min(ndomn, DRAVIK_PARA_MAXDOM);
    std::iota(ldomn.begin(), ldomn.begin() + ndomn, 1);
    wrk0 = 100000;
    itfref = par.itfref;
    // New cut vertices must not take the numbers the prepared pieces already hold.
    gidmax = dravik::detail::largest_global_number("split", ndomn, ldomn.data());
  }
  chrono(2, &tsplit);
  // The sub-domain runs keep the user's surfaces and those between domains as they are: the
  // record's list becomes the driver's own (the caller's stays as it was).
  std::vector<int> kept(inner);
  if (par.KeepSurfId != nullptr)
    kept.insert(kept.end(), par.KeepSurfId, par.KeepSurfId + par.NbrKeepSurf);
  std::sort(kept.begin(), kept.end());
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  par.KeepSurfId = kept.empty() ? nullptr : kept.data();
  par.NbrKeepSurf = static_cast<int>(kept.size());
  ldomn.resize(static_cast<size_t>(ndomn));
  IntSrf[0] = itfref;

  for (int ite = 0; ite < kMaxIterations; ++ite) {
    NbrDomTot = std::max(NbrDomTot, *std::max_element(ldomn.begin(), ldomn.end()));
    lditf.assign(static_cast<size_t>(ndomn), 0);
    double wrk[4];
    chrono(1, &tmesh);
    // Message passing runs one process in this build: both roads are the fork pool. Prepared
    // pieces are read where the user left them, and never written over.
    const dravik::detail::PieceFiles files{work.dir(),
                                           ite == 0 && par.split != 1 ? "split" : split};
    dravik::detail::adapt_pieces(files, &written, &gidmax, ite, NbrProc, phyMem, nsurf, 2 * ite + 1,
                                 IntSrf.data(), ndomn, ldomn.data(), lditf.data(), wrk, par);
    chrono(2, &tmesh);
    IntSrf[2 * ite + 1] = IntSrf[2 * ite] + 1;
    chrono(1, &tgath);
    check_pieces_are_ours(split, ndomn, lditf.data(), written);
    dravik::detail::gather_pieces(split.c_str(), itf.c_str(), ndomn, lditf.data(), itfref, true,
                                  &previous, true);
    chrono(2, &tgath);
    wrksum += wrk[0];
    eltsum += wrk[2];
    print_iteration(ite, 100.0 * wrksum / wrk0, eltsum, wrk[1], wrk[3]);
    int nv = 0, nt = 0, ntri = 0;
    dravik_SizeMeshBack(itf.c_str(), &nv, &nt, &ntri);
    if (nv <= 0) break;
    const int next = wrksum / wrk0 >= 0.99 ? 1 : std::min(ndomn, std::max(1, ndomn / 2));
    chrono(1, &tmigr);
    names.set(itf.c_str(), itf.c_str());
    par.SmpMod = 3;
    if (next == 1) ++exit_onedom;
    IntSrf[2 * ite + 2] = IntSrf[2 * ite + 1] + 1;
    ndomn = next;
    splitmesh(ndomn, lditf.data(), &gidmax, IntSrf[2 * ite + 2], par, split, &written, &previous);
    chrono(2, &tmigr);
    ldomn.assign(lditf.begin(), lditf.begin() + ndomn);
    NbrDomTot = std::max(NbrDomTot, *std::max_element(ldomn.begin(), ldomn.end()));
    if (exit_onedom >= 2) break;
  }
  if (par.mpi > 0) dvp_release();

  ldomn.resize(static_cast<size_t>(NbrDomTot));
  std::iota(ldomn.begin(), ldomn.end(), 1);
  chrono(1, &twrite);
  // Always a binary pair: the name loses only a trailing extension.
  const std::string out(dravik::detail::file_stem(par.OutNam != nullptr ? par.OutNam : "out"));
  check_pieces_are_ours(split, NbrDomTot, ldomn.data(), written);
  // The pair replaces an earlier one together, once it has been read back, or not at all.
  dravik::detail::OutputSet outputs;
  dravik::detail::gather_pieces(split.c_str(), out.c_str(), NbrDomTot, ldomn.data(), itfref, true);
  chrono(2, &twrite);
  // Pieces that do not fit together gather into overlapping or inverted tetrahedra: such a
  // mesh is no result.
  const std::string mesh = out + ".meshb";
  const char* gathered = outputs.pending(mesh.c_str());
  if (const int64_t bad = unusable_tetrahedra(gathered != nullptr ? gathered : mesh.c_str());
      bad != 0) {
    std::fflush(stdout);
    if (bad < 0) {
      std::fprintf(stderr,
                   "  ## ERROR: DRAVIK: PARALLEL RUN: THE GATHERED MESH %s CANNOT BE READ "
                   "BACK \n",
                   mesh.c_str());
      dravik::raise_write_failure(mesh.c_str());
    }
    std::fprintf(stderr,
                 "  ## ERROR: DRAVIK: PARALLEL RUN: THE GATHERED MESH %s HOLDS %lld TETRAHEDRA OF "
                 "NO POSITIVE VOLUME: IT IS NOT WRITTEN \n",
                 mesh.c_str(), static_cast<long long>(bad));
    dravik::raise_exit(DRAVIK_EXIT_INTERNAL);
  }
  if (!outputs.commit()) {
    std::fflush(stdout);
    std::fprintf(stderr, "  ## ERROR: CANNOT WRITE FILE %s \n", outputs.failed());
    dravik::raise_write_failure(outputs.failed());
  }
  const struct {
    const char* label;
    mytime* t;
  } times[] = {{"\n\n  Parallel meshing     cpu time ", &tmesh},
               {"  Domain migration     cpu time ", &tmigr},
               {"  Domain gathering     cpu time ", &tgath},
               {"  Initial splitting    cpu time ", &tsplit},
               {"  Final mesh writting  cpu time ", &twrite}};
  for (const auto& t : times) {
    std::printf("%s", t.label);
    printChrono(t.t);
  }
}

}  // namespace

extern "C" {

void dravik_runpara(DravikParser par) {
  if (dravik::detail::nested_entry("dravik_runpara")) dravik::detail::jump_from_nested_entry();
  dravik::run_entry([&] { runpara(par); });
}

int dravik_splitmesh0(int nbrProc, double phyMem, int mdomn, int* ndom0, int* idomn, int* gidmax,
                      double* wrk0, DravikParser* par) {
  int nsurf = 0;
  dravik::run_entry([&] {
    nsurf = splitmesh0(nbrProc, phyMem, mdomn, ndom0, idomn, gidmax, wrk0, *par, "split", nullptr,
                       nullptr);
  });
  return nsurf;
}

int dravik_splitmesh(int ndomn, int* idomn, int* gidmax, int itfref, DravikParser* par) {
  dravik::run_entry(
      [&] { splitmesh(ndomn, idomn, gidmax, itfref, *par, "split", nullptr, nullptr); });
  return 0;
}

int dravik_npart(int nbrProc, double phyMem, double wrk, int nbrver, int nbrtri, int nbrtet) {
  const int melem = static_cast<int>(std::max(1.2 * wrk, static_cast<double>(nbrtet)));
  std::printf("  initial work, melem %lg %d \n", wrk, melem);
  const int procs = std::max(nbrProc, 1);
  int n = procs;
  double mem = 0.0;
  for (;;) {
    mem = (dravik_backmem(nbrver / n, nbrtet / n, nbrtri / n) + dravik_memelem(melem / n)) * procs;
    // Past the room for sub-domains more of them cannot help: the budget is too small.
    if (mem < phyMem || n >= DRAVIK_PARA_MAXDOM) break;
    n = std::min(2 * n, DRAVIK_PARA_MAXDOM);
  }
  std::printf("  Number of domains %d nbrProc %d mem = %lg Gb mem/core = %lg Gb \n", n, nbrProc,
              mem, mem / procs);
  return n;
}

void dravik_splitpintaro(int Mod, int ndomn, int* idomn, DravikMesh* msh, double wrk) {
  dravik::run_entry([&] { split_pintaro(Mod, ndomn, idomn, msh, wrk, 0); });
}

void dravik_splitserial(int ndomn, int* idomn, DravikMesh* msh) {
  if (msh == nullptr || idomn == nullptr) return;
  dravik::run_entry([&] {
    if (ndomn < 1) {
      std::fprintf(stderr, "  ## ERROR: DRAVIK: %d SUB-DOMAINS REQUESTED \n", ndomn);
      dravik::raise_exit(DRAVIK_EXIT_USAGE);
    }
    DravikMesh& m = *msh;
    // The work lists hold a vertex or an element per entry.
    if (m.medge < std::max(m.npoin, m.nelem)) {
      std::fprintf(stderr, "  ## ERROR: DRAVIK: EDGE ROOM %d BELOW %d ENTITIES \n", m.medge,
                   std::max(m.npoin, m.nelem));
      dravik::raise_exit(DRAVIK_EXIT_MEMORY);
    }
    const int io = 100;
    const char* log = "subdom.log";
    opensubdio(&io, log, static_cast<int>(std::strlen(log)));
    struct Unit {
      ~Unit() {
        const int u = 100;
        closesubdio(&u);
        std::free(esup1 != nullptr ? *esup1 : nullptr);
        if (esup1 != nullptr) *esup1 = nullptr;
      }
      int** esup1;
    } unit{&m.esup1};
    dravik::detail::vertex_element_lists(&m);
    // A record as read holds the element references in coltet, which the split would take as
    // sub-domains already given: every element is to be split.
    std::fill(m.coltet, m.coltet + m.nelem, 0);
    std::vector<double> ppdom(static_cast<size_t>(ndomn), 10.0);
    const int ndimn = 3, npoi1 = m.npoin + 1, nesup = m.mesup, niris = 0;
    int ndom = ndomn, ndobl = 0, nelbl = 0;
    spl_advfr(&io, &ndimn, &m.nnode, &m.melem, &m.mpoin, &m.nelem, &m.npoin, &nesup, &npoi1,
              flat(m.intmat), m.esup1, m.esup2, m.coltet, m.ledge, m.ledg1, &ndomn, &ndom, &ndobl,
              &nelbl, ppdom.data(), flat(m.coord), m.vedge, &niris);
    std::printf("  end \n");
    relabel_domains(m, ndomn, idomn);
  });
}

void dravik_mergeshared(int NbrDom, DravikSharedMesh* sha) {
  int npoin = 0, nface = 0, nelem = 0;
  for (int i = 1; i < NbrDom; ++i) {
    npoin += sha[i].msh.npoin;
    nface += sha[i].msh.nface;
    nelem += sha[i].msh.nelem;
  }
  std::fprintf(stdout, "  merged mesh %10d vertices %10d triangles %10d tetrahedra \n", npoin,
               nface, nelem);
}

}  // extern "C"
