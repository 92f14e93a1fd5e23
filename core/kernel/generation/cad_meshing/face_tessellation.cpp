#include "core/kernel/generation/cad_meshing/face_tessellation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/cad/cad_mesh_points.h"
#include "core/foundation/exit.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/surface/operators/surface_detail.h"
#include "core/kernel/surface/operators/tessellation_insertion.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/volume_services/point_acceptance.h"
#include "core/kernel/volume/volume_services/point_filter.h"
#include "core/mesh/references.h"

namespace {

using dravik::detail::box_side;
using dravik::detail::tess_uv;
using dravik::detail::vertex_metrics;
using Tess = Dravik_CadFaceTess;

constexpr int kFilterInts = 11, kFilterReals = 6, kCavityOptions = 500, kErrorCodes = 2000;

// The candidates of the tessellation kept by the filter of the face mesh tes (no vertex within
// metric length 0.71), appended to tes as surface points of reference 1 and listed in ledg1;
// then connected into its triangulation by surface cavities.
void filter_into(int deg, double eps, double hmin, double hmax, double rmax, int aniso,
                 DravikMesh& tes, const Tess& cad) {
  const double side = box_side(cad);
  for (int ip = 1; ip <= tes.npoin; ++ip) {
    const double uv[2] = {tes.coord[ip - 1][0], tes.coord[ip - 1][1]};
    double eval[18], cmax = 0, met3[6], nor[3], met2[3];
    if (vertex_metrics(cad.face, deg, ip, uv, eps, hmin, hmax, rmax, aniso, side, false, eval,
                       &cmax, met3, nor, met2) != 0)
      continue;
    const double m1[6] = {met2[0], met2[1], 0, met2[2], 0, 1};
    std::memcpy(tes.usrmet1[ip - 1], m1, sizeof m1);
    std::memcpy(tes.usrmet2[ip - 1], met3, sizeof met3);
  }
  int ndimn = 3, npoci = kFilterInts, npocr = kFilterReals, mocta = tes.mpoin, nocta = 0;
  int ierro = 0;
  std::vector<int> locta(static_cast<size_t>(npoci) * mocta);
  std::vector<double> rocta(static_cast<size_t>(npocr) * mocta);
  inipoifilter(&ndimn, &npoci, &npocr, &mocta, &nocta, locta.data(), rocta.data(), &tes.npoin,
               tes.coord[0], &ierro);
  int npoi0 = tes.npoin;
  int nlist = 0;
  for (int a = 1; a <= cad.npoin; ++a) {
    double cand[3] = {0, 0, 0};
    tess_uv(cad, a, cand);
    const double* m2 = cad.met2 + 3 * a;
    const double metpo[6] = {m2[0], m2[1], 0, m2[2], 0, 1};
    int ikeep = 0;
    keeppoint(&ndimn, &npoci, &npocr, &mocta, &nocta, &tes.npoin, tes.coord[0], tes.usrmet1[0],
              cand, metpo, locta.data(), rocta.data(), &ikeep, &ierro);
    if (ikeep != 1) continue;
    // A full record or list ends the filter: the points kept so far are inserted.
    if (nlist >= tes.medge || cad_addmshpoint(&tes, cand, 2, 1) == 0) break;
    const int ip = tes.npoin;
    tes.ledg1[nlist++] = ip;
    std::memcpy(tes.usrmet1[ip - 1], metpo, sizeof metpo);
    std::memcpy(tes.usrmet2[ip - 1], cad.met3 + 6 * a, 6 * sizeof(double));
    tes.base[ip - 1] = 0;
    inspoifilter(&ndimn, &npoci, &npocr, &mocta, &nocta, &tes.npoin, &ip, tes.coord[0],
                 locta.data(), rocta.data(), &ierro);
  }

  setbasefr(&tes.nnode, &tes.npoin, &tes.nface, tes.bface[0], tes.base);
  for (int ip = npoi0 + 1; ip <= tes.npoin; ++ip) tes.base[ip - 1] = 0;
  int nsurf = kro_nbrsurf(&tes);
  std::vector<int> fxsurf(static_cast<size_t>(nsurf) + 1, 0);
  int niopt = kCavityOptions, iiopt[kCavityOptions];
  double diopt[kCavityOptions];
  const double nogeo = -1.0;
  inssetopt(&niopt, iiopt, diopt);
  inssetgeoapp(&niopt, iiopt, diopt, &nogeo);
  // A record without its own option block runs with an empty, quiet one.
  std::vector<int> iopt0;
  std::vector<double> dopt0;
  int* iopt = tes.iopt;
  double* dopt = tes.dopt;
  int nopt = tes.nopt;
  if (iopt == nullptr || dopt == nullptr || nopt < 100) {
    nopt = 600;
    iopt0.assign(nopt, 0);
    dopt0.assign(nopt, 0.0);
    iopt = iopt0.data();
    dopt = dopt0.data();
  }
  int icrit = 0, nfree = 0, nins = 0, nop = 0, nrej = 0;
  int icomp = 0, imem = 0, memspa[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<int> inser(kErrorCodes, 0);
  // Room for every face the insertions can free.
  std::vector<int> lfree(static_cast<size_t>(std::max(tes.mface, 1)));
  auto flat = [](auto* rows) { return rows == nullptr ? nullptr : &rows[0][0]; };
  dravik::detail::insert_tessellation_points(
      {.izor = &tes.imsh, .nopt = nopt, .iopt = iopt, .dopt = dopt}, &niopt, iiopt, diopt,
      {.ndimn = tes.ndimn,
       .nnode = tes.nnode,
       .nconi = tes.nconi,
       .nconr = tes.nconr,
       .mpoin = tes.mpoin,
       .melem = tes.melem,
       .mface = tes.mface,
       .mboun = tes.mboun,
       .npoin = &tes.npoin,
       .nelem = &tes.nelem,
       .nface = &tes.nface,
       .nboun = &tes.nboun,
       .coord = flat(tes.coord),
       .intmat = flat(tes.intmat),
       .esuel = flat(tes.esuel)},
      {.bface = flat(tes.bface),
       .lfasu = tes.lfasu,
       .fsufa = flat(tes.fsufa),
       .bconi = flat(tes.bconi),
       .bconr = flat(tes.bconr),
       .lpoib = tes.lpoib},
      {.met = flat(tes.usrmet1)},
      {.velem = tes.velem,
       .qelem = tes.vele1,
       .helem = tes.helem,
       .aface = tes.aface,
       .qface = tes.qface,
       .colpoi = tes.colpoi,
       .coltet = tes.coltet},
      {.base = tes.base,
       .lpoin = tes.lpoin,
       .pmark = tes.pmark,
       .tmark = tes.tmark,
       .fmark = tes.fmark,
       .mark = &tes.mark},
      &nsurf, fxsurf.data(), 0,
      {.npoi0 = npoi0, .npins = nlist, .lorder = tes.ledg1, .nfree = &nfree, .lfree = lfree.data()},
      {.npoci = &npoci,
       .npocr = &npocr,
       .nocta = &nocta,
       .locta = locta.data(),
       .rocta = rocta.data()},
      {.icrit = &icrit,
       .nins = &nins,
       .nop = &nop,
       .nrej = &nrej,
       .merror = kErrorCodes,
       .inser = inser.data(),
       .memspa = memspa,
       .icomp = &icomp,
       .imem = &imem});
}

}  // namespace

extern "C" {

int dravik_CadTessUVFilter(int deg, double eps, double hmin, double hmax, double rmax, int aniso,
                           DravikMesh* tes, Dravik_CadFaceTess* cad) {
  std::printf(" deg %d  eps %lg hmin %lg hmax %lg rmax %lg  \n", deg, eps, hmin, hmax, rmax);
  if (cad == nullptr || tes == nullptr) return 1;
  dravik::run_entry([&] { filter_into(deg, eps, hmin, hmax, rmax, aniso, *tes, *cad); });
  return 0;
}

}  // extern "C"
