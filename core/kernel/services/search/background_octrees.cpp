#include "core/kernel/services/search/background_octrees.h"

#include <algorithm>
#include <cstdint>

#include "core/foundation/exit.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/services/search/face_octree.h"
#include "core/kernel/services/search/unit_box.h"
#include "core/mesh/row_allocation.h"

namespace {

using dravik::detail::release;
using dravik::detail::zeroed_rows;

constexpr int kBaseOctants = 3000002;

struct ScaledItems : dravik::WorkUse<double> {
  static constexpr char name[] = "OCTREE SCALED POINTS";
};

// Octants of a first trial table: a few per face, as surfaces need, never less than a small
// floor. The full reserve is only taken when a trial fills up: a sanitizer poisons every page
// of it, and a surface of a few faces paid for 450 MB at each localisation.
constexpr long long kTrialOctantsPerFace = 8, kTrialOctantsPerPoint = 2, kTrialOctants = 4096;

// Builds an edge (edges = true) or face octree over the rows of items.
int build_face_octree(bool edges, int npoin, const kro_double3* coord, int nitem, const int* items,
                      DravikFaceOctree* oct) {
  if (oct == nullptr) return 1;
  const int n = nitem > 0 ? nitem : 0;
  oct->noctf = 0;
  oct->ndimn = 3;
  oct->nnofa = 4;
  oct->n2dim = 6;
  oct->mclop = 60001;
  oct->mclof = 120005;
  oct->mcloo = 25600;
  oct->nfocr = 6;
  oct->npoci = 11;
  oct->npocr = 6;
  oct->nfoci = 25;
  const dravik::detail::FaceOctreeSize size = dravik::detail::face_octree_size(edges, n);
  oct->mocta = size.mocta;
  oct->lcloo = zeroed_rows<int>(oct->mcloo, "lcloo");
  oct->lclof = zeroed_rows<int>(oct->mclof, "lclof");
  oct->lclf1 = zeroed_rows<int>(oct->mclof, "lclf1");
  oct->rfabx = zeroed_rows<double>(static_cast<long long>(oct->n2dim) * n, "rfabx");
  oct->lface = zeroed_rows<int>(n, "lface");
  oct->loctf = nullptr;
  oct->roctf = nullptr;
  int ierro = 0;
  const int np = npoin > 0 ? npoin : 0;
  dravik::run_entry([&] {
    // The boxes are taken in the unit box of a copy of the points.
    dravik::WorkLease<ScaledItems> unit(3 * static_cast<std::size_t>(np));
    const double* xyz = reinterpret_cast<const double*>(coord);
    for (long long k = 0; k < 3LL * np; ++k) unit[k] = xyz[k];
    const int three = 3, ndim2 = oct->n2dim, nnofa = oct->nnofa;
    scacof(&three, &np, unit.data(), oct->comin, &oct->cosca);
    const double cfact = edges ? 1e-5 : 1e-4;
    if (edges)
      bounbxed(&three, &nnofa, &ndim2, &np, &n, items, unit.data(), &cfact, oct->rfabx);
    else
      bounbxfa(&three, &nnofa, &ndim2, &np, &n, items, unit.data(), &cfact, oct->rfabx);
  });
  for (int i = 0; i < n; ++i) oct->lface[i] = 1;
  long long rows =
      std::min<long long>(size.moctf, std::max(kTrialOctantsPerFace * n, kTrialOctants));
  for (;;) {
    oct->moctf = static_cast<int>(rows);
    oct->loctf = zeroed_rows<int>(static_cast<long long>(oct->nfoci) * oct->moctf, "loctf");
    oct->roctf = zeroed_rows<double>(static_cast<long long>(oct->nfocr) * oct->moctf, "roctf");
    const bool last = rows >= size.moctf;
    ierro = dravik::detail::build_face_octree_table({.ndimn = 3,
                                                     .ndim2 = oct->n2dim,
                                                     .npoci = oct->nfoci,
                                                     .npocr = oct->nfocr,
                                                     .mocta = oct->moctf,
                                                     .mface = n,
                                                     .nface = n,
                                                     .iprin = 1,
                                                     .nocta = &oct->noctf,
                                                     .locta = oct->loctf,
                                                     .lactf = oct->lface,
                                                     .rfabx = oct->rfabx,
                                                     .rocta = oct->roctf},
                                                    last);
    if (ierro == 0 || last) break;
    release(oct->loctf);
    release(oct->roctf);
    rows = std::min<long long>(2 * rows, size.moctf);
  }
  oct_box(&oct->npoci, &oct->npocr, &oct->noctf, oct->loctf, oct->roctf, oct->ocbox);
  return ierro;
}

}  // namespace

namespace dravik::detail {

FaceOctreeSize face_octree_size(bool edges, int n) {
  const long long base = std::max<long long>((edges ? 2LL : 4LL) * n, kBaseOctants);
  const long long rows = 11 * base / 25;
  // The edge octree keeps the smaller count, the face octree the larger.
  return {static_cast<int>(base), static_cast<int>(edges ? rows : std::max(base, rows))};
}

}  // namespace dravik::detail

extern "C" {

int dravik_Octree(int npoib, int* lpoib, kro_double3* coorb, DravikOctree* oct) {
  if (oct == nullptr || npoib < 1) return 1;
  oct->nocta = 0;
  oct->ndimn = 3;
  oct->npocr = 6;
  oct->mclop = 60001;
  oct->npoci = 11;
  oct->lclop = zeroed_rows<int>(oct->mclop, "lclop");
  oct->lclo1 = zeroed_rows<int>(oct->mclop, "lclo1");
  oct->loctp = zeroed_rows<int>(npoib, "loctp");
  int ierro = 0;
  // As for the face octrees: a small table first, the full reserve only when it fills.
  long long rows =
      std::min<long long>(kBaseOctants, std::max(kTrialOctantsPerPoint * npoib, kTrialOctants));
  for (;;) {
    oct->mocta = static_cast<int>(rows);
    oct->locta = zeroed_rows<int>(static_cast<long long>(oct->npoci) * oct->mocta, "locta");
    oct->rocta = zeroed_rows<double>(static_cast<long long>(oct->npocr) * oct->mocta, "rocta");
    const bool last = rows >= kBaseOctants;
    dravik::detail::build_point_octree(*oct, npoib, reinterpret_cast<const double*>(coorb), lpoib,
                                       ierro, last);
    if (ierro == 0 || last) break;
    release(oct->locta);
    release(oct->rocta);
    rows = std::min<long long>(2 * rows, kBaseOctants);
  }
  oct_box(&oct->npoci, &oct->npocr, &oct->nocta, oct->locta, oct->rocta, oct->ocbox);
  return ierro;
}

int dravik_EdgeOctree(int npoin, kro_double3* coord, int nedge, kro_int4* inpoed,
                      DravikFaceOctree* oct) {
  return build_face_octree(true, npoin, coord, nedge, reinterpret_cast<const int*>(inpoed), oct);
}

int dravik_FaceOctree(int npoin, kro_double3* coord, int nface, kro_int4* bface,
                      DravikFaceOctree* oct) {
  return build_face_octree(false, npoin, coord, nface, reinterpret_cast<const int*>(bface), oct);
}

int dravik_FreeOctree(DravikOctree* oct) {
  if (oct == nullptr) return 0;
  release(oct->locta);
  release(oct->lclop);
  release(oct->lclo1);
  release(oct->rocta);
  release(oct->loctp);
  return 1;
}

void dravik_FreeEdgeOctree(DravikFaceOctree* oct) {
  if (oct == nullptr) return;
  release(oct->loctf);
  release(oct->lcloo);
  release(oct->lclof);
  release(oct->lclf1);
  release(oct->roctf);
  release(oct->rfabx);
  release(oct->lface);
}

void dravik_FreeFaceOctree(DravikFaceOctree* oct) { dravik_FreeEdgeOctree(oct); }

void oct_box(const int* /*npoci*/, const int* npocr, const int* nocta, const int* /*locta*/,
             const double* rocta, double* ocbox) {
  for (int i = 0; i < 3; ++i) ocbox[i] = rocta[2 * i + 1] - rocta[2 * i];
  for (int c = 0; c < *nocta; ++c) {
    const double* box = rocta + static_cast<std::ptrdiff_t>(*npocr) * c;
    for (int i = 0; i < 3; ++i) {
      const double extent = box[2 * i + 1] - box[2 * i];
      if (extent > 0 && extent < ocbox[i]) ocbox[i] = extent;
    }
  }
}

void oct_box_debug(const int* /*npoci*/, const int* /*npocr*/, const int* /*nocta*/,
                   const int* /*locta*/, const double* /*rocta*/, double* /*ocbox*/) {}

}  // extern "C"
