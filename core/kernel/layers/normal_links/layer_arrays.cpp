#include "core/kernel/layers/normal_links/layer_arrays.h"

namespace dravik::layer {
namespace {

// Entries of each capacity, 1 at least so that every array has an address.
struct Extents {
  std::size_t play, nor, pts, bnd, fac, pri;
  Extents(const Capacities& c, int mpoin, int mboun, int mface)
      : play(at_least_one(c.mplay)),
        nor(at_least_one(c.mlnor)),
        pts(at_least_one(mpoin)),
        bnd(at_least_one(mboun)),
        fac(at_least_one(mface)),
        pri(at_least_one(c.mpris)) {}
  static std::size_t at_least_one(int n) { return static_cast<std::size_t>(n > 0 ? n : 1); }
  std::size_t ints(const Capacities& c) const {
    return c.mldat * play + 2 * play + 3 * pts + bnd + c.nlcob * nor + kFaceRows * fac + 3 * fac +
           4 * fac + 6 * pri;
  }
  std::size_t reals() const { return play + 3 * nor + 2 * nor + 3 * fac; }
};

}  // namespace

LayerStorage::LayerStorage(const Capacities& c, int mpoin, int mboun, int mface)
    : ints_(Extents(c, mpoin, mboun, mface).ints(c)),
      reals_(Extents(c, mpoin, mboun, mface).reals()) {
  a_.mldat = c.mldat;
  a_.mplay = c.mplay;
  a_.nlcob = c.nlcob;
  a_.mlnor = c.mlnor;
  a_.mpris = c.mpris;
  a_.nplay = &nplay_;
  a_.nlnor = &nlnor_;
  a_.npris = &npris_;

  // Two blocks, carved below.
  const Extents e(c, mpoin, mboun, mface);
  const std::size_t play = e.play, nor = e.nor, pts = e.pts, bnd = e.bnd, fac = e.fac, pri = e.pri;

  int* ip = ints_.data();
  auto take_int = [&ip](std::size_t n) { int* p = ip; ip += n; return p; };
  double* rp = reals_.data();
  auto take_real = [&rp](std::size_t n) { double* p = rp; rp += n; return p; };

  a_.bldat = take_int(c.mldat * play);
  a_.lopen = take_int(play);
  a_.lclose = take_int(play);
  a_.bllnk = take_int(pts);
  a_.blnxt = take_int(pts);
  a_.blprv = take_int(pts);
  a_.fbase = take_int(bnd);
  a_.blcob = take_int(c.nlcob * nor);
  a_.esufa = take_int(kFaceRows * fac);
  a_.bfnor = take_int(3 * fac);
  a_.colfac = take_int(fac);
  a_.lfabo = take_int(fac);
  a_.lfold = take_int(fac);
  a_.lfmid = take_int(fac);
  a_.blpris = take_int(6 * pri);

  a_.blsim = take_real(play);
  a_.blnor = take_real(3 * nor);
  a_.blsiz = take_real(nor);
  a_.blfac = take_real(nor);
  a_.rface = take_real(3 * fac);
}

const char* layer_arrays_fault(const LayerArrays& a, int npoin) {
  const int nplay = *a.nplay, nlnor = *a.nlnor;
  if (nplay < 0 || nplay > a.mplay) return "layer-point count outside 0..mplay";
  if (nlnor < 0 || nlnor > a.mlnor) return "normal count outside 0..mlnor";
  for (int ipl = 1; ipl <= nplay; ++ipl) {
    const int v = a.point(kPointVertex, ipl);
    if (v < 1 || v > npoin) return "layer point without a mesh vertex";
    if (a.bllnk[v - 1] != ipl) return "bllnk does not point back to its layer point";
    const int n = a.normal_count(ipl);
    if (n > max_normals(a.mldat)) return "layer point with more normals than its record holds";
    for (int k = 0; k < n; ++k) {
      const int inor = a.point(kPointFirstNormal + k, ipl);
      if (inor == 0) continue;
      if (inor < 1 || inor > nlnor) return "normal number outside 1..nlnor";
      if (a.normal(kNormalBase, inor) != v) return "normal does not stand on its layer point";
    }
  }
  for (int v = 1; v <= npoin; ++v) {
    const int ipl = a.bllnk[v - 1];
    if (ipl == 0) continue;
    if (ipl < 0 || ipl > nplay || a.point(kPointVertex, ipl) != v)
      return "bllnk names a layer point of another vertex";
  }
  return nullptr;
}

}  // namespace dravik::layer
