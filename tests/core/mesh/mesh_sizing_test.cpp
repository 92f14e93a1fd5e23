#include "core/mesh/mesh_sizing.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "capture.h"
#include "core/foundation/exit.h"
#include "parse_helper.h"

namespace {

using dravik::detail::Capacities;
using dravik::detail::capacities_for;
using dravik::detail::choose_units;
using dravik::detail::kMaxMemUnits;
using dravik::detail::SizingInput;

constexpr double kGiB = 1073741824.0;

// The base name (no extension) of a fixture mesh.
std::string fixture(const char* name) {
  std::string path = dravik::test::data_path(name);
  return path.substr(0, path.rfind(".mesh"));
}

TEST(MeshSizing, CapacitiesOfMemoryUnits) {
  const Capacities v = capacities_for(1, false);
  EXPECT_EQ(v.mpoin, 100000);
  EXPECT_EQ(v.mboun, 20000);
  EXPECT_EQ(v.melem, 550000);
  EXPECT_EQ(v.mface, 40000);
  EXPECT_EQ(v.medge, 900000);
  const Capacities s = capacities_for(2, true);
  EXPECT_EQ(s.mpoin, 40000);
  EXPECT_EQ(s.mboun, 40000);
  EXPECT_EQ(s.melem, 1);
  EXPECT_EQ(s.mface, 80000);
  EXPECT_EQ(s.medge, 1800000);

  DravikMesh msh;
  dravik_NullifyMesh(&msh);
  msh.mpoin = 100000, msh.mboun = 20000, msh.melem = 550000, msh.mface = 40000;
  msh.medge = 900000, msh.nopt = 500;
  EXPECT_DOUBLE_EQ(dravik_mem(&msh), 100006000.0 / kGiB);

  // The last unit count whose capacities are 32-bit counts, and the first that is not.
  const Capacities last = capacities_for(kMaxMemUnits, false);
  EXPECT_LE(last.medge, 2147483647);
  EXPECT_GT(capacities_for(kMaxMemUnits + 1, false).medge, 2147483647);
  EXPECT_GT(capacities_for(kMaxMemUnits + 1, true).medge, 2147483647);
}

TEST(MeshSizing, BackgroundMemory) {
  EXPECT_DOUBLE_EQ(dravik_backmem(1, 1, 1), (76.0 + 36.0 + 64.0) / kGiB);
  EXPECT_DOUBLE_EQ(dravik_backmem(2000000000, 2000000000, 0), 2e9 * 112.0 / kGiB);
}

struct Choice {
  int mem_coef;
  double max_gb, phys_gib;
  int nbr_ver, nbr_tet, nbr_tri;
  bool surface;
  int expected, expected_input;
  double limit_gib = 0.0;  // room under the process's limits; 0: none
};

int choose(const Choice& c, std::string* out = nullptr, std::string* err = nullptr) {
  SizingInput in{};
  in.mem_coef = c.mem_coef;
  in.max_gb = c.max_gb;
  in.phys_gib = c.phys_gib;
  in.limit_gib = c.limit_gib;
  in.surface = c.surface;
  in.nbr_ver = c.nbr_ver, in.nbr_tet = c.nbr_tet, in.nbr_tri = c.nbr_tri;
  in.back_gib = c.nbr_ver > 0 ? dravik_backmem(c.nbr_ver, c.nbr_tet, c.nbr_tri) : 0.0;
  int units = 0, input = -1;
  std::string e;
  const std::string o = dravik::test::capture_stdout(
      [&] { e = dravik::test::capture_stderr([&] { units = choose_units(in, &input); }); });
  if (out) *out = o;
  if (err) *err = e;
  EXPECT_EQ(input, c.expected_input);
  return units;
}

TEST(MeshSizing, UnitsFromTheBudgetAndTheInput) {
  const Choice cases[] = {
      // A 1 GiB budget without input fits 10 volume units.
      {0, 1.0, 64.0, 0, 0, 0, false, 10, 0},
      {-1, 1.0, 64.0, 0, 0, 0, false, 10, 0},
      {5, 1.0, 64.0, 0, 0, 0, false, 5, 0},
      {9, 1.0, 64.0, 0, 0, 0, false, 9, 0},
      // A budget above the physical memory is the physical memory, not 0.8 of it.
      {0, 100.0, 0.5, 0, 0, 0, false, 5, 0},
      {0, -1.0, 0.5, 0, 0, 0, false, 4, 0},
      // No budget at all: what was asked, at least 1.
      {-1, -1.0, 0.0, 0, 0, 0, false, 1, 0},
      {7, -1.0, 0.0, 0, 0, 0, false, 7, 0},
      // 1.2 x 250000 vertices need exactly 3 units (2 hold 200000).
      {1, 1.0, 64.0, 250000, 1000, 1000, false, 3, 3},
      {1, 1.0, 64.0, 1000, 1000000, 1000, false, 3, 3},
      {1, 1.0, 64.0, 1000, 1000, 80001, false, 3, 3},
      {4, 1.0, 64.0, 250000, 1000, 1000, false, 4, 3},
      // Automatic sizing takes what fits, at least the input.
      {0, 1.0, 64.0, 250000, 1000, 1000, false, 10, 3},
      // A budget smaller than one unit: one unit, and then the input's.
      {0, 0.05, 64.0, 0, 0, 0, false, 1, 0},
      {0, 0.05, 64.0, 250000, 0, 0, false, 1, 3},
      // Surface input: 20000 vertices a unit, tetrahedra play no part.
      {1, -1.0, 0.0, 50000, 7, 100, true, 3, 3},
      // A budget beyond every 32-bit sizing fits the largest one.
      {0, 1e6, 1e6, 0, 0, 0, false, kMaxMemUnits, 0},
      // The cap of 3000 units and then of 32-bit counts.
      {5000, -1.0, 0.0, 0, 0, 0, false, kMaxMemUnits, 0},
      // Under a process limit the capacities take 0.6 of the room left beyond 0.75 GiB: 2 GiB of
      // room holds 8 units (8e8 bytes < 0.75 GiB <= 9e8), whatever the machine or the budget.
      {0, -1.0, 64.0, 0, 0, 0, false, 8, 0, 2.0},
      {0, -1.0, 0.0, 0, 0, 0, false, 8, 0, 2.0},
      {0, 100.0, 64.0, 0, 0, 0, false, 8, 0, 2.0},
      {0, 5.0, 64.0, 0, 0, 0, false, 14, 0, 3.0},
      {4, -1.0, 64.0, 0, 0, 0, false, 4, 0, 2.0},
      // Room below what the run maps anyway: one unit.
      {0, -1.0, 64.0, 0, 0, 0, false, 1, 0, 0.5},
      // A roomy limit leaves the budget as it was.
      {0, 1.0, 64.0, 0, 0, 0, false, 10, 0, 1000.0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(choose(c), c.expected) << c.mem_coef << " " << c.max_gb << " " << c.nbr_ver;
}

TEST(MeshSizing, Warnings) {
  std::string out, err;
  EXPECT_EQ(choose({20, 1.0, 64.0, 0, 0, 0, false, 10, 0}, &out, &err), 10);
  EXPECT_EQ(out, "  ## WARNING: REQUIRED MEMORY IS TOO LARGE FOR YOUR SYSTEM \n");
  EXPECT_EQ(err, "");

  // An input too large for the budget is a warning; the run goes on with one unit.
  EXPECT_EQ(choose({1, 0.05, 64.0, 1000000, 0, 0, false, 12, 12}, &out, &err), 12);
  EXPECT_EQ(err.rfind("  ## WARNING: NOT ENOUGH MEMORY TO LOAD/ADAPT THE MESH \n"
                      "  MINIMAL REQUIRED MEMORY ",
                      0),
            0u);
  EXPECT_NE(err.find(" Gb REQUIRED MAXIMAL MEMORY 0.05 Gb HOST PHYSICAL MEMORY 64 Gb\n"),
            std::string::npos);

  EXPECT_EQ(choose({5000, -1.0, 0.0, 0, 0, 0, false, kMaxMemUnits, 0}, &out), kMaxMemUnits);
  EXPECT_EQ(out,
            "  ## WARNING: DRAVIK: 3000 MEMORY UNITS EXCEED 32-BIT CAPACITIES, 2386 UNITS USED \n");
}

TEST(MeshSizing, InputBeyondThirtyTwoBitCapacitiesIsRefused) {
  SizingInput in{};
  in.mem_coef = 1;
  in.nbr_ver = 2147483647;
  in.back_gib = 1.0;
  in.phys_gib = 64.0;
  int input = 0;
  std::string out;
  int code = 0;
  out = dravik::test::capture_stdout(
      [&] { code = dravik::catch_exit([&] { choose_units(in, &input); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_MEMORY);
  EXPECT_EQ(out,
            "  ## ERROR: DRAVIK: THE INPUT MESH NEEDS MORE THAN 2386 MEMORY UNITS, THE MOST THAT "
            "32-BIT CAPACITIES HOLD \n");
}

TEST(MeshSizing, InputFileCountsAndKind) {
  int nv = -1, nt = -1, nf = -1;
  const double gib = dravik_SizeMeshBack(fixture("cube.mesh").c_str(), &nv, &nt, &nf);
  EXPECT_EQ(nv, 141);
  EXPECT_EQ(nt, 390);
  EXPECT_EQ(nf, 254);
  EXPECT_DOUBLE_EQ(gib, dravik_backmem(141, 390, 254));

  std::string err = dravik::test::capture_stderr(
      [&] { EXPECT_EQ(dravik_SizeMeshBack("no/such/mesh", &nv, &nt, &nf), 0.0); });
  EXPECT_EQ(err, "  ## ERROR: MESH DATA FILE no/such/mesh.mesh[b] NOT FOUND ! \n");
  EXPECT_EQ(nv + nt + nf, 0);
  EXPECT_EQ(dravik_SizeMeshBack(nullptr, &nv, &nt, &nf), 0.0);

  dravik::test::Record r;
  EXPECT_EQ(dravik_issurfacemesh(nullptr), 0);
  EXPECT_EQ(dravik_issurfacemesh(&r.p), 0);
  r.p.CadNam = strdup("model.egads");
  EXPECT_EQ(dravik_issurfacemesh(&r.p), 1);  // a CAD-only run meshes a surface
  r.p.InpNam = strdup(fixture("cube.mesh").c_str());
  EXPECT_EQ(dravik_issurfacemesh(&r.p), 0);
  free(r.p.InpNam);
  r.p.InpNam = strdup(fixture("square.mesh").c_str());
  EXPECT_EQ(dravik_issurfacemesh(&r.p), 1);
  free(r.p.InpNam);
  r.p.InpNam = strdup(fixture("hexes.mesh").c_str());
  EXPECT_EQ(dravik_issurfacemesh(&r.p), 0);  // hexahedra are volume elements too
  free(r.p.InpNam);
  r.p.InpNam = strdup("no/such/mesh");
  EXPECT_EQ(dravik_issurfacemesh(&r.p), 0);
}

TEST(MeshSizing, CheckAlloc) {
  int x = 0;
  EXPECT_EQ(dravik_checkAlloc("x", &x), 1);
  int code = 0;
  const std::string out = dravik::test::capture_stdout(
      [&] { code = dravik::catch_exit([] { dravik_checkAlloc("RefVer", nullptr); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_MEMORY);
  EXPECT_EQ(out, "  ## ERROR: DRAVIK: CANNOT ALLOCATE RefVer ADR (nil) \n");
}

// A record sized by dravik_IniMesh and released on destruction.
struct Sized {
  DravikMesh msh;
  std::string out;
  explicit Sized(DravikParser* par) {
    out = dravik::test::capture_stdout([&] { dravik_IniMesh(par, &msh); });
  }
  ~Sized() { dravik_FreeMesh(&msh); }
};

TEST(MeshSizing, RecordIsAllocatedForOneUnit) {
  auto r = dravik::test::parse({"-imem", "1", "-gmem", "1"});
  Sized s(&r->p);
  const DravikMesh& m = s.msh;
  EXPECT_EQ(r->p.MemCoef, 1);
  EXPECT_EQ(m.imsh, reinterpret_cast<lint>(&s.msh));
  EXPECT_EQ(m.mpoin, 100000);
  EXPECT_EQ(m.mboun, 20000);
  EXPECT_EQ(m.melem, 550000);
  EXPECT_EQ(m.mface, 40000);
  EXPECT_EQ(m.medge, 900000);
  EXPECT_EQ(m.mesup, 0);
  EXPECT_EQ(m.nopt, 500);
  EXPECT_EQ(m.mcomp, 100000);
  EXPECT_EQ(m.npsfi, 3);
  EXPECT_EQ(m.npsfr, 6);
  EXPECT_EQ(m.ndimn, 3);
  EXPECT_EQ(m.nnode, 4);
  EXPECT_EQ(m.npoin + m.nelem + m.nface + m.nboun + m.ndomn, 0);
  for (const void* p :
       {(const void*)m.coord, (const void*)m.intmat, (const void*)m.esuel, (const void*)m.bface,
        (const void*)m.bconi, (const void*)m.bconr, (const void*)m.emark, (const void*)m.ccomp,
        (const void*)m.lfaps, (const void*)m.gerbk, (const void*)m.usrmet3, (const void*)m.inpoed,
        (const void*)m.vedg1, (const void*)m.vpoi1})
    EXPECT_NE(p, nullptr);
  EXPECT_EQ(m.esup1, nullptr);
  EXPECT_EQ(m.fsup1, nullptr);
  EXPECT_EQ(m.unkno, nullptr);
  EXPECT_EQ(m.src, nullptr);
  for (int k = 0; k < 500; ++k) {
    ASSERT_EQ(m.iopt[k], -999);
    ASSERT_EQ(m.dopt[k], -999.0);
  }
  // The last row of each array is there to be written.
  m.coord[m.mpoin - 1][2] = 1.0;
  m.inpoed[m.medge - 1][1] = 1;
  m.ccomp[m.mcomp - 1][1] = 1;
  EXPECT_EQ(s.out.rfind("  -- Maximal memory \n"
                        "  Maximum number of Points                    100000 \n"
                        "  Maximun number of Bnd Points                 20000\n"
                        "  Maximum number of Triangles                  40000 \n"
                        "  Maximum number of Tetrahedra                550000 \n"
                        "  Allocated Memory 0.093 Gb \n  Physical Memory  ",
                        0),
            0u)
      << s.out;
}

TEST(MeshSizing, InputAndCadSizing) {
  {
    auto r = dravik::test::parse(
        {"-in", fixture("cube.mesh"), "-fit-memory", "-gmem", "0.3", "-v", "0"});
    Sized s(&r->p);
    EXPECT_EQ(r->p.MemCoef, 1);  // fitted to the input alone
    EXPECT_EQ(s.msh.mpoin, 100000);
    EXPECT_EQ(s.out, "");  // quiet at verbosity 0
  }
  {
    auto r = dravik::test::parse({"-in", fixture("square.mesh"), "-imem", "2", "-gmem", "0.5"});
    Sized s(&r->p);
    EXPECT_EQ(r->p.MemCoef, 2);
    EXPECT_EQ(s.msh.mpoin, 40000);
    EXPECT_EQ(s.msh.melem, 1);
    EXPECT_EQ(s.msh.mface, 80000);
  }
  {
    auto r = dravik::test::parse({"-cad", "model.egads", "-imem", "1", "-gmem", "0.5"});
    Sized s(&r->p);
    EXPECT_EQ(s.msh.mpoin, 20000);
    EXPECT_EQ(s.msh.melem, 1);
  }
}

// Limits the address space to what the process maps now and `extra` bytes more.
[[maybe_unused]] void limit_address_space(rlim_t extra) {
  long pages = 0;
  if (FILE* f = fopen("/proc/self/statm", "r")) {
    if (fscanf(f, "%ld", &pages) != 1) pages = 0;
    fclose(f);
  }
  rlimit lim{};
  lim.rlim_cur = lim.rlim_max = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + extra;
  setrlimit(RLIMIT_AS, &lim);
}

// Sizes a record whose coordinates cannot be had within an address-space limit, and ends the
// process with the run's exit code; the report goes to standard error, where a death test looks.
[[noreturn, maybe_unused]] void size_beyond_address_space() {
  // Room for what the process maps now and 256 MiB more: far less than the coordinates.
  limit_address_space(256 << 20);
  dup2(2, 1);
  DravikMesh msh;
  dravik_NullifyMesh(&msh);
  msh.mpoin = 100000000;
  msh.mboun = msh.mface = msh.melem = msh.medge = 1;
  const int code = dravik::catch_exit([&] { dravik_IniMesh(nullptr, &msh); });
  fflush(stdout);
  _exit(code);
}

// Sizes a record from the defaults (no -imem, no -gmem) for a small input under an address-space
// limit of what the process maps now and 1 GiB more, then asks for 256 MiB of scratch; exits with
// the sizing's code, or 3 when the scratch cannot be had.
[[noreturn, maybe_unused]] void size_under_address_space_limit() {
  limit_address_space(rlim_t{1} << 30);
  auto r = dravik::test::parse({"-in", fixture("cube.mesh"), "-v", "0"});
  DravikMesh msh;
  const int code = dravik::catch_exit([&] { dravik_IniMesh(&r->p, &msh); });
  if (code != 0) _exit(code);
  if (dravik_mem(&msh) >= 1.0 || r->p.MemCoef < 1) _exit(4);
  void* scratch = malloc(256 << 20);
  _exit(scratch != nullptr ? 0 : 3);
}

// The default sizing fits within the address space the process may map, not the machine's memory.
TEST(MeshSizingDeathTest, DefaultSizingFitsAnAddressSpaceLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory leaves no address-space limit to test with";
#else
  EXPECT_EXIT(size_under_address_space_limit(), ::testing::ExitedWithCode(0), "");
#endif
}

// An array that cannot be allocated ends the run with code 5 and the member's name.
TEST(MeshSizingDeathTest, FailedAllocationNamesTheMember) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory leaves no address-space limit to test with";
#else
  EXPECT_EXIT(size_beyond_address_space(), ::testing::ExitedWithCode(DRAVIK_EXIT_MEMORY),
              "  ## ERROR: DRAVIK: CANNOT ALLOCATE coord ADR \\(nil\\) \n");
#endif
}

TEST(MeshSizing, WithoutOptionsTheRecordsCapacitiesAreUsed) {
  DravikMesh msh;
  dravik_NullifyMesh(&msh);
  msh.mpoin = 10, msh.mboun = 6, msh.mface = 8, msh.melem = 12, msh.medge = 30;
  msh.mesup = 99;
  const std::string out = dravik::test::capture_stdout([&] { dravik_IniMesh(nullptr, &msh); });
  EXPECT_EQ(msh.mpoin, 10);
  EXPECT_EQ(msh.medge, 30);
  EXPECT_EQ(msh.mesup, 0);
  EXPECT_NE(msh.coord, nullptr);
  EXPECT_NE(out.find("  Maximum number of Points                        10 \n"), std::string::npos);
  dravik_FreeMesh(&msh);
  dravik_IniMesh(nullptr, nullptr);
}

}  // namespace
