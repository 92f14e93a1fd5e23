#include "core/mesh/mesh_sizing.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/memory.h"
#include "trellio/file_names.h"
#include "trellio/trellio.h"

namespace dravik::detail {

Capacities capacities_for(int64_t units, bool surface) {
  Capacities c;
  c.mpoin = (surface ? 20000 : 100000) * units;
  c.mboun = 20000 * units;
  c.melem = surface ? 1 : 550000 * units;
  c.mface = 40000 * units;
  c.medge = std::max(c.mpoin + c.melem + c.mface, 900000 * units);
  return c;
}

double capacities_gib(const Capacities& c, int64_t mesup, int64_t mfsup, int64_t nopt) {
  const int64_t bytes = 248 * c.mpoin + 64 * c.melem + 68 * c.mface + 64 * c.mboun + 40 * c.medge +
                        4 * mesup + 4 * mfsup + 12 * nopt;
  return static_cast<double>(bytes) / 1073741824.0;
}

namespace {

constexpr int kUnitCap = 3000;  // the most units a run may ask for
constexpr int kNopt = 500;
// Under a process limit: what the run maps whatever its capacities (octrees of a few million
// octants, thread stacks, the allocator's arenas), then the share of the rest the capacities
// may take, since runs reserve up to about a third of them again in scratch.
constexpr double kLimitReserveGib = 0.75;
constexpr double kLimitShare = 0.6;

double units_gib(int64_t units, bool surface) {
  return capacities_gib(capacities_for(units, surface), 0, 0, kNopt);
}

// The smallest unit count whose capacities hold 1.2 times the input counts; 0 when none does
// within 32-bit capacities. A surface record keeps no tetrahedra, so their count plays no part.
int units_for_input(const SizingInput& in) {
  for (int u = 1; u <= kMaxMemUnits; ++u) {
    const Capacities c = capacities_for(u, in.surface);
    if (1.2 * in.nbr_ver <= static_cast<double>(c.mpoin) &&
        1.2 * in.nbr_tri <= static_cast<double>(c.mface) &&
        (in.surface || 1.2 * in.nbr_tet <= static_cast<double>(c.melem)))
      return u;
  }
  return 0;
}

}  // namespace

int choose_units(const SizingInput& in, int* input_units) {
  double budget = 0.0;
  if (in.max_gb > in.phys_gib) {
    budget = in.phys_gib;
  } else if (in.max_gb > 0.0) {
    budget = in.max_gb;
  } else {
    budget = 0.8 * in.phys_gib;
  }
  // Under an address-space or data limit every mapping counts, touched or not: the capacities
  // leave the rest of the room to the run's scratch and the program's own mappings.
  if (in.limit_gib > 0.0) {
    const double room = kLimitShare * std::max(in.limit_gib - kLimitReserveGib, 0.01);
    budget = budget > 0.0 ? std::min(budget, room) : room;
  }

  int mem_coef = in.mem_coef;
  int inp = 0;
  if (in.back_gib > 0.0) {
    inp = units_for_input(in);
    if (inp == 0) {
      printf(
          "  ## ERROR: DRAVIK: THE INPUT MESH NEEDS MORE THAN %d MEMORY UNITS, THE MOST THAT "
          "32-BIT CAPACITIES HOLD \n",
          kMaxMemUnits);
      raise_exit(DRAVIK_EXIT_MEMORY);
    }
    const double need = units_gib(inp, in.surface) + in.back_gib;
    if (need >= budget && budget > 0.0) {
      fprintf(stderr, "  ## WARNING: NOT ENOUGH MEMORY TO LOAD/ADAPT THE MESH \n");
      fprintf(stderr,
              "  MINIMAL REQUIRED MEMORY %lg Gb REQUIRED MAXIMAL MEMORY %lg Gb HOST PHYSICAL "
              "MEMORY %lg Gb\n",
              need, budget, in.phys_gib);
    }
    if (mem_coef >= 1) mem_coef = std::max(mem_coef, inp);
  }
  *input_units = inp;

  if (budget > 0.0) {
    // The largest count that fits the budget, at least 1 (and at most what 32 bits hold).
    int fit = kMaxMemUnits;
    for (int k = 1; k <= kMaxMemUnits; ++k) {
      if (units_gib(k, in.surface) + in.back_gib >= budget) {
        fit = k > 1 ? k - 1 : 1;
        break;
      }
    }
    if (mem_coef <= 0) {
      mem_coef = fit > 1 ? std::max(fit, inp) : 1;
    } else if (mem_coef >= fit) {
      puts("  ## WARNING: REQUIRED MEMORY IS TOO LARGE FOR YOUR SYSTEM ");
      mem_coef = std::max({fit, inp, 1});
    }
  } else if (mem_coef <= 0) {
    mem_coef = 1;
  }

  if (mem_coef > kUnitCap) mem_coef = kUnitCap;
  if (mem_coef > kMaxMemUnits) {
    // Beyond this the edge capacity would wrap to a negative 32-bit count.
    printf("  ## WARNING: DRAVIK: %d MEMORY UNITS EXCEED 32-BIT CAPACITIES, %d UNITS USED \n",
           mem_coef, kMaxMemUnits);
    mem_coef = kMaxMemUnits;
  }
  return mem_coef;
}

}  // namespace dravik::detail

namespace {

using dravik::detail::Capacities;

void set_capacities(DravikMesh* msh, const Capacities& c) {
  msh->mpoin = static_cast<int>(c.mpoin);
  msh->mboun = static_cast<int>(c.mboun);
  msh->mface = static_cast<int>(c.mface);
  msh->melem = static_cast<int>(c.melem);
  msh->medge = static_cast<int>(c.medge);
}

template <class T>
T* rows(int64_t count) {
  return dravik::detail::record_rows<T>(count);
}

// Opens the mesh file named (name.meshb, else name.mesh, for a bare name) for reading; 0 when
// none opens.
int64_t open_input(const char* name, int* ver, int* dim) {
  for (const std::string& path : dravik::detail::file_candidates(name, ".meshb", ".mesh"))
    if (int64_t idx = ZmfOpenMesh(path.c_str(), ZmfRead, ver, dim)) return idx;
  return 0;
}

int clamp_count(int64_t n) { return n > INT_MAX ? INT_MAX : n < 0 ? 0 : static_cast<int>(n); }

}  // namespace

extern "C" double dravik_mem(DravikMesh* msh) {
  if (msh == nullptr) return 0.0;
  const Capacities c{msh->mpoin, msh->mboun, msh->mface, msh->melem, msh->medge};
  return dravik::detail::capacities_gib(c, msh->mesup, msh->mfsup, msh->nopt);
}

extern "C" double dravik_backmem(int NbrVer, int NbrTet, int NbrTri) {
  const int64_t bytes = 76 * static_cast<int64_t>(NbrVer) + 36 * static_cast<int64_t>(NbrTet) +
                        64 * static_cast<int64_t>(NbrTri);
  return static_cast<double>(bytes) / 1073741824.0;
}

extern "C" int dravik_issurfacemesh(DravikParser* par) {
  if (par == nullptr) return 0;
  if (par->InpNam == nullptr) return par->CadNam != nullptr ? 1 : 0;
  int ver = 0, dim = 0;
  const int64_t idx = open_input(par->InpNam, &ver, &dim);
  if (idx == 0) return 0;
  int surface = 0;
  if (dim == 2) {
    surface = 1;
  } else {
    // Hybrid elements are volume too: a hexahedra-only mesh split into tetrahedra needs them.
    int64_t nvol = 0;
    for (int kwd : {ZmfTetrahedra, ZmfPyramids, ZmfPrisms, ZmfHexahedra})
      nvol += ZmfStatKwd(idx, kwd);
    surface = nvol == 0 && par->GenVol == 0 ? 1 : 0;
  }
  ZmfCloseMesh(idx);
  return surface;
}

namespace {

// The counts of a mesh file and the memory of a background mesh of them; a file that does not
// open is said when `say`.
double size_mesh(const char* FilNam, int* nbrVer, int* nbrTet, int* nbrTri, bool say) {
  *nbrVer = *nbrTet = *nbrTri = 0;
  if (FilNam == nullptr) return 0.0;
  int ver = 0, dim = 0;
  const int64_t idx = open_input(FilNam, &ver, &dim);
  if (idx == 0) {
    if (say) fputs(dravik::detail::unopened_mesh_line(FilNam).c_str(), stderr);
    return 0.0;
  }
  const int64_t nv = ZmfStatKwd(idx, ZmfVertices);
  const int64_t nt = ZmfStatKwd(idx, ZmfTetrahedra);
  const int64_t nf = ZmfStatKwd(idx, ZmfTriangles);
  ZmfCloseMesh(idx);
  *nbrVer = clamp_count(nv);
  *nbrTet = clamp_count(nt);
  *nbrTri = clamp_count(nf);
  return dravik_backmem(*nbrVer, *nbrTet, *nbrTri);
}

}  // namespace

extern "C" double dravik_SizeMeshBack(const char* FilNam, int* nbrVer, int* nbrTet, int* nbrTri) {
  return size_mesh(FilNam, nbrVer, nbrTet, nbrTri, true);
}

extern "C" int dravik_checkAlloc(const char* label, void* ptr) {
  if (ptr != nullptr) return 1;
  printf("  ## ERROR: DRAVIK: CANNOT ALLOCATE %s ADR %p \n", label, ptr);
  dravik::raise_exit(DRAVIK_EXIT_MEMORY);
}

extern "C" void dravik_IniMesh(DravikParser* par, DravikMesh* msh) {
  using namespace dravik::detail;
  if (msh == nullptr) return;

  // Every pointer starts null; only the capacities a caller set survive (used without par).
  const Capacities preset{msh->mpoin, msh->mboun, msh->mface, msh->melem, msh->medge};
  dravik_NullifyMesh(msh);
  set_capacities(msh, preset);
  msh->iodim = 3;
  msh->mesup = msh->mfsup = 0;
  msh->nopt = kNopt;
  const double phys_gib = static_cast<double>(getMemorySize()) / 1073741824.0;
  double back_gib = 0.0;
  int verbose = 1;

  if (par != nullptr) {
    verbose = par->Verbose;
    SizingInput in{};
    in.mem_coef = par->MemCoef;
    in.max_gb = par->MaxGb;
    in.surface = dravik_issurfacemesh(par) == 1;
    // The reader of the input says why a file does not open, once.
    in.back_gib = size_mesh(par->InpNam, &in.nbr_ver, &in.nbr_tet, &in.nbr_tri, false);
    in.phys_gib = phys_gib;
    in.limit_gib = static_cast<double>(limit_room()) / 1073741824.0;
    back_gib = in.back_gib;

    int input_units = 0;
    int units = choose_units(in, &input_units);
    // Make sure the largest array can be had at all; step down until it can.
    for (; units > 1; --units) {
      void* trial = malloc(static_cast<size_t>(capacities_for(units, in.surface).medge) * 8);
      if (trial != nullptr) {
        free(trial);
        break;
      }
    }
    if (par->FitMem == 1 && input_units > 0) units = input_units;
    par->MemCoef = units;
    set_capacities(msh, capacities_for(units, in.surface));
  }

  DravikMesh& m = *msh;
  m.coord = rows<kro_double3>(m.mpoin);
  m.intmat = rows<kro_int4>(m.melem);
  m.esuel = rows<kro_int4>(m.melem);
  m.bface = rows<kro_int4>(m.mface);
  m.fsufa = rows<kro_int4>(m.mface);
  m.lfasu = rows<int>(m.mface);
  m.rface = rows<kro_double3>(m.mface);
  m.bconi = rows<kro_int6>(m.mboun);
  m.bconr = rows<kro_double5>(m.mboun);
  m.base = rows<int>(m.mpoin);
  m.lpoib = rows<int>(m.mpoin);
  m.lpoin = rows<int>(m.mpoin);
  m.tmark = rows<int>(m.melem);
  m.fmark = rows<int>(m.mface);
  m.pmark = rows<int>(m.mpoin);
  m.emark = rows<int>(m.medge);
  m.colpoi = rows<int>(m.mpoin);
  m.coltet = rows<int>(m.melem);
  m.mcomp = 100000;
  m.ccomp = rows<kro_int2>(m.mcomp);
  m.npsfi = 3;
  m.npsfr = 6;
  m.lfaps = rows<int>(m.mface);
  dravik_checkAlloc("coord", m.coord);
  dravik_checkAlloc("intmat", m.intmat);
  dravik_checkAlloc("esuel", m.esuel);
  dravik_checkAlloc("bface", m.bface);
  dravik_checkAlloc("fsufa", m.fsufa);
  dravik_checkAlloc("lfasu", m.lfasu);
  dravik_checkAlloc("rface", m.rface);
  dravik_checkAlloc("bconi", m.bconi);
  dravik_checkAlloc("bconr", m.bconr);
  dravik_checkAlloc("base", m.base);
  dravik_checkAlloc("lpoib", m.lpoib);
  dravik_checkAlloc("lpoin", m.lpoin);
  dravik_checkAlloc("pmark", m.pmark);
  dravik_checkAlloc("lelem", m.tmark);
  dravik_checkAlloc("lface", m.fmark);
  dravik_checkAlloc("emark", m.emark);
  dravik_checkAlloc("ccomp", m.ccomp);
  dravik_checkAlloc("colpoi", m.colpoi);
  dravik_checkAlloc("coltet", m.coltet);
  dravik_checkAlloc("lfaps", m.lfaps);

  m.iopt = rows<int>(m.nopt);
  m.dopt = rows<double>(m.nopt);
  dravik_checkAlloc("iopt", m.iopt);
  dravik_checkAlloc("dopt", m.dopt);
  std::fill(m.iopt, m.iopt + m.nopt, -999);
  std::fill(m.dopt, m.dopt + m.nopt, -999.0);

  m.gerbk = rows<int>(m.mpoin);
  dravik_checkAlloc("gerbk", m.gerbk);

  m.field = rows<double>(m.mpoin);
  m.dispw = rows<double>(m.mpoin);
  m.gradf = rows<kro_double3>(m.mpoin);
  m.usrmet1 = rows<kro_double6>(m.mpoin);
  m.usrmet2 = rows<kro_double6>(m.mpoin);
  m.usrmet3 = rows<kro_double6>(m.mpoin);
  m.esup2 = rows<int>(m.mpoin);
  m.velem = rows<double>(m.melem);
  m.vele1 = rows<double>(m.melem);
  m.helem = rows<double>(m.melem);
  m.aface = rows<double>(m.mface);
  m.qface = rows<double>(m.mface);
  m.inpoed = rows<kro_int2>(m.medge);
  m.ledge = rows<int>(m.medge);
  m.ledg1 = rows<int>(m.medge);
  m.ledg2 = rows<int>(m.medge);
  m.ledg3 = rows<int>(m.medge);
  m.vedge = rows<double>(m.medge);
  m.vedg1 = rows<double>(m.medge);
  m.vpoin = rows<double>(m.mpoin);
  m.vpoi1 = rows<double>(m.mpoin);
  dravik_checkAlloc("dispw", m.dispw);
  dravik_checkAlloc("field", m.field);
  dravik_checkAlloc("gradf", m.gradf);
  dravik_checkAlloc("usrmet1", m.usrmet1);
  dravik_checkAlloc("usrmet2", m.usrmet2);
  dravik_checkAlloc("usrmet3", m.usrmet3);
  dravik_checkAlloc("esup2", m.esup2);
  dravik_checkAlloc("velem", m.velem);
  dravik_checkAlloc("vele1", m.vele1);
  if (m.helem == nullptr || m.aface == nullptr || m.qface == nullptr)
    dravik_checkAlloc("helem", nullptr);
  dravik_checkAlloc("inpoed", m.inpoed);
  dravik_checkAlloc("ledge", m.ledge);
  dravik_checkAlloc("ledg1", m.ledg1);
  dravik_checkAlloc("ledg2", m.ledg2);
  dravik_checkAlloc("ledg3", m.ledg3);
  dravik_checkAlloc("vedge", m.vedge);
  dravik_checkAlloc("vedg1", m.vedg1);
  dravik_checkAlloc("vpoin", m.vpoin);
  dravik_checkAlloc("vpoi1", m.vpoi1);

  if (verbose >= 1) {
    puts("  -- Maximal memory ");
    printf("  Maximum number of Points      %20lld \n", static_cast<long long>(m.mpoin));
    printf("  Maximun number of Bnd Points  %20lld\n", static_cast<long long>(m.mboun));
    printf("  Maximum number of Triangles   %20lld \n", static_cast<long long>(m.mface));
    printf("  Maximum number of Tetrahedra  %20lld \n", static_cast<long long>(m.melem));
    printf("  Allocated Memory %5.3lf Gb \n  Physical Memory  %5.3lf Gb\n",
           dravik_mem(msh) + back_gib, phys_gib);
  }
}
