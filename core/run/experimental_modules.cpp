// Test modules of the surface error measures and surface transfers by projection.
#include "core/run/experimental_modules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/background/background_reader.h"
#include "core/background/boundary_localisation.h"
#include "core/foundation/exit.h"
#include "core/input/mesh_input.h"
#include "core/kernel/metric/estimate/exact_error_norms.h"
#include "core/kernel/services/mesh_walks/surface_projection.h"
#include "core/kernel/services/normals/vertex_normals.h"
#include "core/kernel/services/search/background_octrees.h"
#include "core/mesh/mesh_sizing.h"

namespace {

using ExactError = void (*)(const int*, const int*, const int*, const int*, const int*, const int*,
                            const int*, const double*, const int*, const int*, const double*,
                            const double*, const int*, const int*, double*, double*);

// A mesh record read from the options. Released by the module, also when the reading ends the
// run: the jump to the host runs no destructor.
struct ModuleMesh {
  // The reading may rename the options' files: the host's record keeps its own names.
  DravikParser par{};
  DravikMesh m{};
  explicit ModuleMesh(const DravikParser& given) {
    dravik_IniParser(&par);
    dravik_CopyParser(&par, &given);
    dravik_NullifyMesh(&m);
  }
  void read() {
    dravik_IniMesh(&par, &m);
    dravik_ReadMesh(&par, &m, 0, nullptr);
  }
  void release() {
    dravik_FreeMesh(&m);
    dravik_FreeParser(&par);
  }
};

// reads_solution: the measure compares the solution's six values a vertex with the exact field.
int exact_error_module(const DravikParser& given, ExactError exact, bool reads_solution) {
  ModuleMesh r(given);
  dravik::run_entry(
      [&] {
        r.read();
        DravikMesh& m = r.m;
        std::printf("  unkno %p \n", static_cast<void*>(m.unkno));
        if (reads_solution && (m.unkno == nullptr || m.netot < 6)) {
          std::fflush(stdout);
          std::fprintf(stderr, "  ## ERROR: THE SOLUTION HOLDS NO 6 VALUES A VERTEX TO MEASURE \n");
          dravik::raise_exit(DRAVIK_EXIT_USAGE);
        }
        // Room for the displacement magnitude's error beside the three integrals.
        double int_error[4] = {};
        exact(&m.ndimn, &m.nnode, &m.nconi, &m.nconr, &m.npoin, &m.nboun, &m.nface, m.coord[0],
              m.lpoib, m.bconi[0], m.bconr[0], m.unkno, m.bface[0], m.lfasu, m.aface, int_error);
      },
      [&] { r.release(); });
  r.release();
  return 0;
}

// Every vertex of a triangle takes the triangle as its base; the last one wins.
void face_bases(int nface, const kro_int4* bface, int* base) {
  for (int f = 1; f <= nface; ++f)
    for (int k = 0; k < 3; ++k) base[bface[f - 1][k] - 1] = f;
}

// A fresh point octree in oct, whose earlier arrays (if any) are released first.
void build_octree(int npoin, int* lpoib, kro_double3* coord, DravikOctree* oct) {
  dravik_FreeOctree(oct);
  if (dravik_Octree(npoin, lpoib, coord, oct) != 0) {
    std::fflush(stdout);
    std::fprintf(stderr, "  ## ERROR: THE POINT OCTREE OF THE SURFACE IS FULL \n");
    dravik::raise_exit(DRAVIK_EXIT_BUFFER);
  }
}

void not_projected(int ierro, int iver, int ipclo, double ipdst, int ifclo, double ifdst) {
  std::printf("  kr_prjsurf: ierro %lld  iver %lld ipclo %lld (dist = %lf) ifac %lld,%lf\n",
              static_cast<long long>(ierro), static_cast<long long>(iver),
              static_cast<long long>(ipclo), std::sqrt(ipdst), static_cast<long long>(ifclo),
              ifdst);
}

// The values of `to` (netot reals) from the three vertices of a triangle, weighted by the
// normalised absolute barycentric coordinates (a projection outside the triangle still gives
// weights in [0, 1] that sum to 1).
void blend(const int* tri, const double* bary, int netot, const double* from, double* to) {
  const double sum = std::fabs(bary[0]) + std::fabs(bary[1]) + std::fabs(bary[2]);
  double w[3] = {1.0 / 3, 1.0 / 3, 1.0 / 3};
  if (sum > 0)
    for (int k = 0; k < 3; ++k) w[k] = std::fabs(bary[k]) / sum;
  const size_t n = static_cast<size_t>(netot);
  for (size_t k = 0; k < n; ++k) {
    double v = 0;
    for (int j = 0; j < 3; ++j) v += w[j] * from[(static_cast<size_t>(tri[j]) - 1) * n + k];
    to[k] = v;
  }
}

void transfer_to_boundary(DravikOctree& oct, DravikMesh& msh, DravikBackMesh& bak, int netot,
                          double* unmsh, const double* unbak) {
  build_octree(bak.npoib, bak.lpobb, bak.coorb, &oct);
  face_bases(bak.nfacb, bak.bfacb, bak.base);
  const double icosca = 1.0 / oct.cosca;
  const int ndimn = 3, nnode = 4;
  for (int ib = 0; ib < msh.nboun; ++ib) {
    // The reference of a line point or corner names its line, no surface: any surface will do.
    int iver = msh.bconi[ib][0], kind = msh.bconi[ib][3];
    int ref = kind == 2 ? msh.bconi[ib][4] : 0;
    if (iver < 1 || iver > msh.npoin) continue;
    int ifclo = 0, ipclo = 0, ierro = 0;
    double coon[3], ipdst = 0, ifdst = 0, bary[3] = {};
    const double* normal = &msh.bconr[ib][2];
    kr_prjsurf(&ndimn, &nnode, &bak.nconi, &bak.nconr, &bak.npoib, &bak.nboub, &bak.nfacb,
               bak.coorb[0], bak.bbonr[0], bak.lpobb, bak.bboni[0], bak.base, bak.bfacb[0],
               bak.fsufb[0], bak.lfasb, bak.rface[0], &bak.mark, bak.pmark, bak.fmark, &oct.npoci,
               &oct.npocr, &oct.nocta, oct.locta, oct.rocta, oct.comin, &icosca, oct.ocbox, &iver,
               &kind, &ref, msh.coord[iver - 1], normal, &ifclo, &ipclo, coon, &ipdst, &ifdst, bary,
               normal, &ierro);
    double* to = unmsh + static_cast<size_t>(iver - 1) * netot;
    if (ierro == 0 && ifclo >= 1) {
      blend(bak.bfacb[ifclo - 1], bary, netot, unbak, to);
    } else if (ierro == 0 && ipclo >= 1) {
      // A corner is placed on its nearest background vertex, with no face.
      std::copy(unbak + static_cast<size_t>(ipclo - 1) * netot,
                unbak + static_cast<size_t>(ipclo) * netot, to);
    } else {
      not_projected(ierro, iver, ipclo, ipdst, ifclo, ifdst);
    }
  }
}

void transfer_to_points(DravikOctree& oct, int ncrd, const double* crd, int netot, double* unkno,
                        DravikMesh& m) {
  build_octree(m.npoin, m.lpoib, m.coord, &oct);
  face_bases(m.nface, m.bface, m.base);
  const double icosca = 1.0 / oct.cosca;
  const int ndimn = 3, nnode = 4;
  std::vector<double> normals(3 * static_cast<size_t>(std::max(m.nface, 1)));
  kr_cheapnor2(&ndimn, &nnode, &m.nconi, &m.nconr, &m.npoin, &m.nface, &m.nboun, m.coord[0],
               m.bface[0], m.lfasu, normals.data(), m.bconi[0], m.bconr[0], &m.mark, m.pmark,
               m.lpoib);
  // The points carry no normal: both sides of the surface are searched alike.
  const double no_normal[3] = {0, 0, 0};
  int iconi = 2, isurf = 0;
  for (int i = 1; i <= ncrd; ++i) {
    int ifclo = 0, ipclo = 0, ierro = 0;
    double coon[3], ipdst = 0, ifdst = 0, bary[3] = {};
    const double* p = crd + 3 * static_cast<size_t>(i - 1);
    kr_prjsurf0(&ndimn, &nnode, &m.nconi, &m.nconr, &m.npoin, &m.nboun, &m.nface, m.coord[0],
                m.bconr[0], m.lpoib, m.bconi[0], m.base, m.bface[0], m.fsufa[0], m.lfasu,
                normals.data(), &m.mark, m.pmark, m.fmark, &oct.npoci, &oct.npocr, &oct.nocta,
                oct.locta, oct.rocta, oct.comin, &icosca, oct.ocbox, &i, &iconi, &isurf, p,
                no_normal, &ifclo, &ipclo, coon, &ipdst, &ifdst, bary, no_normal, &ierro);
    if (ierro == 0 && ifclo >= 1)
      blend(m.bface[ifclo - 1], bary, netot, m.unkno, unkno + static_cast<size_t>(i - 1) * netot);
    else
      not_projected(ierro, i, ipclo, ipdst, ifclo, ifdst);
  }
}

}  // namespace

extern "C" {

int kr_srfsrfi(DravikParser par) { return exact_error_module(par, kr_cavexact, true); }

int kr_srfpla(DravikParser par) { return exact_error_module(par, kr_plaexact, false); }

int kr_srfiexa(DravikParser given) {
  ModuleMesh r(given);
  DravikBackMesh bak{};
  DravikOctree oct{};
  auto release = [&] {
    r.release();
    dravik_FreeBackMsh(&bak);
    dravik_FreeOctree(&oct);
  };
  dravik::run_entry(
      [&] {
        r.read();
        std::printf("  REad HERE \n");
        dravik_IniBackMsh(&bak);
        dravik_ReadBackMsh(&r.par, &bak, &r.m);
        dravik_locateBak(0, &r.par, &oct, &r.m, &bak);
        std::printf("  REad Gen Sol \n");
      },
      release);
  release();
  return 0;
}

int dravik_module(DravikParser par) {
  switch (par.Module) {
    case 1:
      return kr_srfsrfi(par);
    case 2:
      return kr_srfpla(par);
    default:
      return kr_srfiexa(par);
  }
}

int dravik_interSrf(int iSame, DravikOctree* oct, DravikMesh* msh, DravikBackMesh* bak, int netot,
                    double* unmsh, const double* unbak) {
  (void)iSame;
  if (oct == nullptr || msh == nullptr || bak == nullptr || unmsh == nullptr || unbak == nullptr)
    return 0;
  dravik::run_entry([&] { transfer_to_boundary(*oct, *msh, *bak, netot, unmsh, unbak); });
  return 1;
}

int dravik_interPoiSrf(DravikOctree* oct, double ncrd, const double* crd, int netot, double* unkno,
                       DravikMesh* msh) {
  if (msh == nullptr || oct == nullptr) return 0;
  // A count of points is whole and fits the point numbers of the projection.
  const int n = ncrd >= 1 && ncrd < 2147483647.0 ? static_cast<int>(ncrd) : 0;
  if (n > 0 && (crd == nullptr || unkno == nullptr || msh->unkno == nullptr)) return 0;
  dravik::run_entry([&] { transfer_to_points(*oct, n, crd, netot, unkno, *msh); });
  return 1;
}

}  // extern "C"
