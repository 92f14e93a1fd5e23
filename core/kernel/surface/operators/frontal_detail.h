// What the frontal generators of surface points share inside this area: the direction heap,
// the front and its outputs, the point filter, and the internal forms the exported routines
// adapt. Not exported.
#pragma once

#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/surface/operators/surface_detail.h"

namespace dravik::detail {

// The caller's direction heap: lhdir(k) and rhdir(width, k), k = 1..nhdir, a min-heap on
// rhdir(1, k) with room for mhdir entries.
struct DirectionHeap {
  int mhdir = 0, width = 7;
  int* nhdir = nullptr;
  int* lhdir = nullptr;
  double* rhdir = nullptr;

  double key(int k) const { return rhdir[static_cast<std::ptrdiff_t>(width) * (k - 1)]; }
  double* entry(int k) const { return rhdir + static_cast<std::ptrdiff_t>(width) * (k - 1); }
};
// Pushes (ip, r(1:width)); false, nothing changed, when the heap is full.
bool push_direction(const DirectionHeap& h, int ip, const double* r);
// Removes the entry at position pos.
void remove_direction(const DirectionHeap& h, int pos);

// The front of a regenerated surface and what the generator hands back per created vertex: its
// germ, its generation number (conpo, the front's set by the caller), and the creation order
// with the generation as a real (lorder, qorder).
struct SurfaceFront {
  int isurf = 0, npfro = 0;
  const int* lpfro = nullptr;
  int *lgerm = nullptr, *conpo = nullptr, *lorder = nullptr;
  double* qorder = nullptr;
};

// The germ links the generator records while inpoed(4, medg2) has room.
struct GermLinks {
  int medg2 = 0;
  int* negra = nullptr;
  int* inpoed = nullptr;
};

// The point filter of the created points (point_filter.h).
struct PointFilter {
  int npoci = 0, npocr = 0, mocta = 0;
  int* nocta = nullptr;
  int* locta = nullptr;
  double* rocta = nullptr;
};

// What the generators do with one vertex of the front (its surface metric and normals) and
// with one candidate: germ ip + isen h d with normal n placed, projected, corrected to unit
// length and tested against the filter; kept, it becomes vertex npoin with its records.
class FrontalGenerator {
 public:
  static constexpr int kNormals = 64;
  FrontalGenerator(const Options& opt, const VolumeMesh& mesh, const Boundary& bnd,
                   const Metric& metric, const Measures& meas, const Stamps& stamps,
                   const SurfaceFront& front, const GermLinks* links, const PointFilter& filter,
                   const BackSurface& bs, const BackVolume& bv);
  // The surface metric of front vertex ip, and its normals in rnorm(3, kNormals): one for a
  // surface point, one per smooth side otherwise; returns their count.
  int seed(int ip, double* rnorm) const;
  // 1 created, 0 dropped, -1 out of vertex or record room (with its message). tested: the
  // candidate reached the filter.
  int candidate(int ip, int isen, double h, const double* d, const double* n, bool* tested);
  int created() const { return created_; }
  int npoi0() const { return npoi0_; }
  double* met(int ip) const;
  double* metsrf(int ip) const;

 private:
  int* con(int ib) const;
  double* rec(int ib) const;
  double* xyz(int ip) const;
  void surface_metric(int ip, const double* nor, int ipger) const;
  void link(int a, int b) const;

  Options opt_;
  VolumeMesh mesh_;
  Boundary bnd_;
  Metric metric_;
  Measures meas_;
  Stamps stamps_;
  SurfaceFront front_;
  const GermLinks* links_;
  PointFilter filter_;
  BackSurface bs_;
  BackVolume bv_;
  int npoi0_, created_ = 0;
};

// The tangential eigen-directions of met in the plane normal to norm, mapped to space, and the
// ratio of the larger to the smaller eigenvalue; false for a degenerate normal.
struct Tangential {
  double va[3], vb[3], ratio;
};
bool tangential_axes(const double* norm, const double* met, Tangential* t);
// The step of one unit of metric length along v.
double size_along(const double* v, const double* met);
// The background surface of the generators' argument lists (no line edges, no surrogate).
BackSurface frontal_back_surface(int ndimn, int nnode, int nconi, int nconr, const int* npoib,
                                 const int* nboub, const int* nfacb, const double* coorb,
                                 const double* metbb, const int* bfacb, const int* lfasb,
                                 const int* fsufb, const double* rfacb, const int* lpobb,
                                 const int* bboni, const double* bbonr, int* markb, int* pmarb,
                                 int* fmarb, const int* fbasb);

// updatesrfpos over the background records: coop, metp and the record (con, rec) of one surface
// point placed from background-volume face ifabk and background-surface vertex ipobb and face
// ifabb (rewritten). Returns updatesrfpos' ierro.
int place_surface_point(int64_t* izor, const BackSurface& b, const BackVolume& v, double* coop,
                        double* metp, int* con, double* rec, int ifabk, int ipobb, int* ifabb);

// adapsrflen2 over the background records: the candidate (coor2, met2, bcin2, bcnr2) moved
// along the chord from (coor1, met1) to metric length ltar. Returns adapsrflen2's ierro.
int correct_surface_length(int64_t* izor, const BackSurface& b, const BackVolume& v, double ltar,
                           const double* coor1, const double* met1, double* coor2, double* met2,
                           int* bcin2, double* bcnr2);

// kr_poifrontalsrf over its records (links null: none kept); the background surface carries
// metbb. Returns the count of created vertices.
int generate_surface_points(const Options& opt, const VolumeMesh& mesh, const Boundary& bnd,
                            const Metric& metric, const Measures& meas, const Stamps& stamps,
                            const SurfaceFront& front, const DirectionHeap& heap,
                            const GermLinks* links, const PointFilter& filter,
                            const BackSurface& bs, const BackVolume& bv, int* imem);

}  // namespace dravik::detail
