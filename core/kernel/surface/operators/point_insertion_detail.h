// The insertion of one new surface point into the surface and the volume behind it, shared by
// the batch insertions of generated surface points and of pending boundary points. Not
// exported.
#pragma once

#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/surface/operators/surface_detail.h"
#include "core/kernel/surface/operators/tessellation_passes.h"

namespace dravik::detail {

// The candidates npoi0+1.. of surface isurf with their germs, and the lists the insertions keep:
// the face front lefro(1:nefro) and the freed faces lfree(1:nfree), each with room for mface.
struct SurfacePointBatch {
  int npoi0 = 0, isurf = 0;
  const int* lgerm = nullptr;
  int *nefro = nullptr, *lefro = nullptr, *nfree = nullptr, *lfree = nullptr;
};

struct CavityFacesUse : WorkUse<int> {
  static constexpr char name[] = "SURFACE POINT CAVITY FACES";
};
struct CavityTetsUse : WorkUse<int> {
  static constexpr char name[] = "SURFACE POINT CAVITY TETS";
};

// The faces of the batch's free list packed out of the face table (cmpresfacfast); the front
// follows them and the free list is emptied.
void pack_freed_faces(const Options& opt, const VolumeMesh& mesh, const Boundary& bnd,
                      const Measures& meas, const Stamps& stamps, const SurfacePointBatch& batch,
                      int* memspa);

// One candidate at a time (treat), the face compaction between two (compact), and whether the
// freed faces call for one (compaction_due).
class SurfacePointInserter {
 public:
  static constexpr int kFaces = 5096, kTets = 50000;

  SurfacePointInserter(const Options& opt, const int* niopt, int* iiopt, double* diopt,
                       const VolumeMesh& mesh, const Boundary& bnd, const Metric& metric,
                       const Measures& meas, const Stamps& stamps, const int* nsurf,
                       const int* fxsurf, double htar2, const SurfacePointBatch& batch,
                       const BackSurface& bs, const BackVolume& bv, const TessellationTally& tally);

  // A candidate whose base is 0; a refusal is counted in inser by its code.
  Candidate treat(int ipins);
  // cmpresfacfast through the freed faces, and the line after it (inserted: the count so far).
  void compact(int inserted);
  bool compaction_due() const { return *batch_.nfree > free_limit_; }

 private:
  void refuse(int code) const;
  int start_face(int ipins, bool* found);
  void record_insertion(int ipins, int nfsup, int nfac0);

  Options opt_;
  const int* niopt_;
  int* iiopt_;
  double* diopt_;
  VolumeMesh mesh_;
  Boundary bnd_;
  Metric metric_;
  Measures meas_;
  Stamps stamps_;
  const int *nsurf_, *fxsurf_;
  double htar2_, targeo_;
  int oncad_ = 0, free_limit_ = 0, last_face_ = 0;
  SurfacePointBatch batch_;
  BackSurface bs_;
  BackVolume bv_;
  TessellationTally tally_;
  WorkLease<CavityFacesUse> faces_;  // fasup, ifsup, gefac
  WorkLease<CavityTetsUse> tets_;    // elsup, ilsup
};

// The closing report of a batch npoi0+1..npoin0 (npoin now): the refused listed and counted in
// nrej, the filtered and the Steiner points counted.
void report_surface_batch(int npoi0, int npoin0, int npoin, const int* base, int* nrej);

// inslinpoin0 over its records: sweeps over the candidates in increasing order.
void insert_pending_points(const Options& opt, const int* niopt, int* iiopt, double* diopt,
                           const VolumeMesh& mesh, const Boundary& bnd, const Metric& metric,
                           const Measures& meas, const Stamps& stamps, const int* nsurf,
                           const int* fxsurf, double htar2, const SurfacePointBatch& batch,
                           const BackSurface& bs, const BackVolume& bv,
                           const TessellationTally& tally);

// inssrfpoin0 over its records: the candidates visited in lorder(1:npoin-npoi0).
void insert_surface_points(const Options& opt, const int* niopt, int* iiopt, double* diopt,
                           const VolumeMesh& mesh, const Boundary& bnd, const Metric& metric,
                           const Measures& meas, const Stamps& stamps, const int* nsurf,
                           const int* fxsurf, double htar2, const SurfacePointBatch& batch,
                           const int* lorder, const BackSurface& bs, const BackVolume& bv,
                           const TessellationTally& tally);

}  // namespace dravik::detail
