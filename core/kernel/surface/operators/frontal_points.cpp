#include "core/kernel/surface/operators/frontal_points.h"

#include <algorithm>
#include <cmath>

#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/normals/side_normals.h"
#include "core/kernel/surface/operators/frontal_detail.h"
#include "core/kernel/surface/operators/geometry_normals.h"
#include "core/kernel/surface/operators/surface_point_placement.h"
#include "core/kernel/volume/volume_services/point_acceptance.h"
#include "core/kernel/volume/volume_services/point_filter.h"

namespace {

using dravik::detail::say;

constexpr double kHexSin60 = 0.866025403784439;

void swap_heap_entries(const dravik::detail::DirectionHeap& h, int a, int b) {
  std::swap(h.lhdir[a - 1], h.lhdir[b - 1]);
  std::swap_ranges(h.entry(a), h.entry(a) + h.width, h.entry(b));
}

void say_heap_full() { say("  ## no enough memory ... in heap list ").write(); }

}  // namespace

namespace dravik::detail {

bool push_direction(const DirectionHeap& h, int ip, const double* r) {
  if (*h.nhdir >= h.mhdir) return false;
  int p = ++*h.nhdir;
  h.lhdir[p - 1] = ip;
  std::copy(r, r + h.width, h.entry(p));
  // An equal key rises above its parent: the later of equals is taken first.
  while (p > 1 && !(h.key(p) > h.key(p / 2))) {
    swap_heap_entries(h, p, p / 2);
    p /= 2;
  }
  return true;
}

void remove_direction(const DirectionHeap& h, int pos) {
  const int n = *h.nhdir;
  if (pos < 1 || pos > n) return;
  if (pos != n) {
    h.lhdir[pos - 1] = h.lhdir[n - 1];
    std::copy(h.entry(n), h.entry(n) + h.width, h.entry(pos));
  }
  const int m = --*h.nhdir;
  if (m <= 1) return;
  for (int p = pos, c = 2 * p; c <= m; p = c, c = 2 * p) {
    if (c < m && h.key(c) > h.key(c + 1)) ++c;
    if (h.key(c) > h.key(p)) break;
    swap_heap_entries(h, p, c);
  }
}

bool tangential_axes(const double* norm, const double* met, Tangential* t) {
  double frame[9];
  frenet3(norm, frame);
  if (norm[0] * norm[0] + norm[1] * norm[1] + norm[2] * norm[2] <= 1e-6) return false;
  const double* t1 = frame + 3;
  const double* t2 = frame + 6;
  const double m2[3] = {tumu3(t1, met), tumv3(t1, met, t2), tumu3(t2, met)};
  double val[2], vec[4];
  eigen2(m2, val, vec);
  t->ratio = val[1] / val[0];
  for (int c = 0; c < 3; ++c) {
    t->va[c] = vec[0] * t1[c] + vec[1] * t2[c];
    t->vb[c] = vec[2] * t1[c] + vec[3] * t2[c];
  }
  return true;
}

double size_along(const double* v, const double* met) {
  return 1 / std::sqrt(std::fabs(tumu3(v, met)));
}

// adddirlist; returns ierro.
int add_directions(int icart, int ip, const double* norm, const double* met, const double* metsrf,
                   const DirectionHeap& heap, double* mratio) {
  Tangential a, s;
  if (!tangential_axes(norm, met, &a)) return 1;
  tangential_axes(norm, metsrf, &s);
  mratio[0] = a.ratio;
  mratio[1] = s.ratio;
  double ha = size_along(a.va, met), hb = size_along(a.vb, met);
  const double* w1 = a.va;
  const double* w2 = a.vb;
  double h1 = ha, h2 = hb;
  if (ha > 1.05 * hb) {
    std::swap(w1, w2);
    std::swap(h1, h2);
  }
  auto push = [&](double h, const double* d) {
    const double r[7] = {h, d[0], d[1], d[2], norm[0], norm[1], norm[2]};
    if (push_direction(heap, ip, r)) return true;
    say_heap_full();
    return false;
  };
  if (!push(h1, w1)) return 1;
  if (icart != 0) return push(h2, w2) ? 0 : 1;
  const double th = std::atan2(0.5 * h1, kHexSin60 * h2);
  const double len = std::sqrt(0.25 * h1 * h1 + kHexSin60 * kHexSin60 * h2 * h2);
  for (const double sg : {1.0, -1.0}) {
    double d[3];
    for (int c = 0; c < 3; ++c) d[c] = std::sin(th) * w1[c] + sg * std::cos(th) * w2[c];
    if (!push(len, d)) return 1;
  }
  return 0;
}

FrontalGenerator::FrontalGenerator(const Options& opt, const VolumeMesh& mesh, const Boundary& bnd,
                                   const Metric& metric, const Measures& meas, const Stamps& stamps,
                                   const SurfaceFront& front, const GermLinks* links,
                                   const PointFilter& filter, const BackSurface& bs,
                                   const BackVolume& bv)
    : opt_(opt),
      mesh_(mesh),
      bnd_(bnd),
      metric_(metric),
      meas_(meas),
      stamps_(stamps),
      front_(front),
      links_(links),
      filter_(filter),
      bs_(bs),
      bv_(bv),
      npoi0_(*mesh.npoin) {
  if (links_ != nullptr) *links_->negra = 0;
}

int* FrontalGenerator::con(int ib) const {
  return bnd_.bconi + static_cast<std::ptrdiff_t>(mesh_.nconi) * (ib - 1);
}
double* FrontalGenerator::rec(int ib) const {
  return bnd_.bconr + static_cast<std::ptrdiff_t>(mesh_.nconr) * (ib - 1);
}
double* FrontalGenerator::xyz(int ip) const {
  return mesh_.coord + 3 * static_cast<std::ptrdiff_t>(ip - 1);
}
double* FrontalGenerator::met(int ip) const {
  return metric_.met + 6 * static_cast<std::ptrdiff_t>(ip - 1);
}
double* FrontalGenerator::metsrf(int ip) const {
  return metric_.metsrf + 6 * static_cast<std::ptrdiff_t>(ip - 1);
}

void FrontalGenerator::surface_metric(int ip, const double* nor, int ipger) const {
  const int ni = mesh_.nconi, nr = mesh_.nconr, nn = mesh_.nnode, isurf = front_.isurf;
  kr_itpsrfmet(&isurf, xyz(ip), nor, &ipger, metsrf(ip), &bs_.ndimn, &ni, &nr, &nn, &bs_.npoib,
               &bs_.nboub, &bs_.nfacb, bs_.coorb, bs_.metbb, bs_.bfacb, bs_.lfasb, bs_.fsufb,
               bs_.rfacb, bs_.lpobb, bs_.bboni, bs_.bbonr, bs_.markb, bs_.pmarb, bs_.fmarb,
               bs_.fbasb);
}

void FrontalGenerator::link(int a, int b) const {
  if (links_ == nullptr || *links_->negra >= links_->medg2) return;
  int* e = links_->inpoed + 4 * static_cast<std::ptrdiff_t>(*links_->negra);
  e[0] = a, e[1] = b, e[2] = e[3] = 0;
  ++*links_->negra;
}

int FrontalGenerator::seed(int ip, double* rnorm) const {
  const int ib = bnd_.lpoib[ip - 1];
  if (ib < 1) return 0;
  surface_metric(ip, rec(ib) + 2, con(ib)[1]);
  if (con(ib)[3] > 1) {
    copy3(rec(ib) + 2, rnorm);
    return 1;
  }
  const int nnmet = 6, mnorm = kNormals, isurf = front_.isurf;
  int ierro = 0, iface = stamps_.base[ip - 1], nnorm = 0, lnorm[kNormals];
  srfpoinormal(opt_.izor, &mesh_.ndimn, &mesh_.nnode, &mesh_.nconi, &mesh_.nconr, &nnmet,
               mesh_.npoin, mesh_.nface, mesh_.nboun, mesh_.coord, bnd_.bface, bnd_.lfasu,
               bnd_.fsufa, bnd_.bconi, bnd_.bconr, bnd_.lpoib, stamps_.pmark, stamps_.fmark,
               stamps_.mark, &ip, &iface, &isurf, &mnorm, &nnorm, rnorm, lnorm, &ierro);
  return std::clamp(nnorm, 0, kNormals);
}

int FrontalGenerator::candidate(int ip, int isen, double h, const double* d, const double* n,
                                bool* tested) {
  *tested = false;
  const int ni = mesh_.nconi, nr = mesh_.nconr, nn = mesh_.nnode, isurf = front_.isurf;
  const int ib = bnd_.lpoib[ip - 1];
  const int npoi1 = *mesh_.npoin + 1, nb1 = *mesh_.nboun + 1;
  if (npoi1 > mesh_.mpoin || nb1 > mesh_.mboun) {
    (say("  ## ERROR : NO ENOUGH MEMORY AVAILABLE ") << npoi1 << *mesh_.nboun).write();
    return -1;
  }
  int* c1 = con(nb1);
  double* r1 = rec(nb1);
  std::fill(c1, c1 + ni, 0);
  std::fill(r1, r1 + nr, 0.0);
  c1[0] = npoi1, c1[3] = 2, c1[4] = isurf;
  if (con(ib)[3] == 2) r1[0] = rec(ib)[0], r1[1] = rec(ib)[1];
  copy3(n, r1 + 2);
  for (int c = 0; c < 3; ++c) xyz(npoi1)[c] = xyz(ip)[c] + isen * h * d[c];
  front_.lgerm[npoi1 - 1] = ip;
  int ifbak = con(ib)[5], ipobb = con(ib)[1], ierro = 0;
  if (ipobb < 1) {
    (say("  ## ERROR: INVALID DIST-CAD GERM  POINT ") << ipobb).write();
    if (ip > npoi0_)
      (say("  FOR CREATED FRONT POINT IP ") << ip).write();
    else
      (say("  FOR INITIAL POINT IP ") << ip << con(ib)[2]).write();
    return 0;
  }
  int ifabb = findfabb(&bs_.ndimn, &nn, &ni, mesh_.nboun, bnd_.bconi, &ib, r1 + 2, &isurf,
                       &bs_.npoib, &bs_.nfacb, bs_.coorb, bs_.bfacb, bs_.lfasb, bs_.fsufb,
                       bs_.rfacb, bs_.markb, bs_.fmarb, bs_.fbasb);
  ierro = place_surface_point(opt_.izor, bs_, bv_, xyz(npoi1), met(npoi1), c1, r1, ifbak, ipobb,
                              &ifabb);
  if (ierro != 0) return 0;
  ierro = correct_surface_length(opt_.izor, bs_, bv_, 1.0, xyz(ip), met(ip), xyz(npoi1), met(npoi1),
                                 c1, r1);
  if (ierro != 0) return 0;
  *tested = true;
  int ikeep = 0, ifilt = 0;
  keeppointsurf(&mesh_.ndimn, &filter_.npoci, &filter_.npocr, &filter_.mocta, filter_.nocta, &ni,
                &nr, mesh_.nboun, mesh_.npoin, mesh_.coord, bnd_.lpoib, bnd_.bconi, bnd_.bconr,
                metric_.met, xyz(npoi1), met(npoi1), r1 + 2, filter_.locta, filter_.rocta, &ikeep,
                &ifilt, &ierro);
  link(ip, ifilt);
  if (ikeep != 1 || ierro != 0) return 0;
  inspoifilter(&mesh_.ndimn, &filter_.npoci, &filter_.npocr, &filter_.mocta, filter_.nocta, &npoi1,
               &npoi1, mesh_.coord, filter_.locta, filter_.rocta, &ierro);
  if (ierro != 0) return 0;

  *mesh_.nboun = nb1;
  *mesh_.npoin = npoi1;
  stamps_.pmark[npoi1 - 1] = 0;
  meas_.colpoi[npoi1 - 1] = 0;
  bnd_.lpoib[npoi1 - 1] = nb1;
  if (c1[5] >= 1) bv_.gerbk[npoi1 - 1] = bv_.bfabk[nn * (c1[5] - 1) + 3];
  front_.conpo[npoi1 - 1] = front_.conpo[ip - 1] + 1;
  surface_metric(npoi1, r1 + 2, con(ib)[1]);
  front_.lorder[created_] = npoi1;
  front_.qorder[created_] = front_.conpo[npoi1 - 1];
  ++created_;
  link(ip, npoi1);
  return 1;
}

int generate_surface_points(const Options& opt, const VolumeMesh& mesh, const Boundary& bnd,
                            const Metric& metric, const Measures& meas, const Stamps& stamps,
                            const SurfaceFront& front, const DirectionHeap& heap,
                            const GermLinks* links, const PointFilter& filter,
                            const BackSurface& bs, const BackVolume& bv, int* imem) {
  *imem = 0;
  *heap.nhdir = 0;
  FrontalGenerator gen(opt, mesh, bnd, metric, meas, stamps, front, links, filter, bs, bv);
  const int icart = opt.iopt[DRAVIK_IOPT_CARTESIAN - 1];
  double mratio[2] = {0, 0};
  for (int i = 0; i < front.npfro; ++i) {
    const int ip = front.lpfro[i];
    double rnorm[3 * FrontalGenerator::kNormals];
    const int nnorm = gen.seed(ip, rnorm);
    for (int k = 0; k < nnorm; ++k)
      add_directions(icart, ip, rnorm + 3 * k, gen.met(ip), gen.metsrf(ip), heap, mratio);
  }
  const bool any = *heap.nhdir > 0;
  (say(" curent minimal size ip ")
   << (any ? heap.lhdir[0] : 0) << " size " << (any ? heap.key(1) : 0.0))
      .write();
  (say(" npfro ") << front.npfro << "nhdir " << *heap.nhdir).write();
  if (!any) return 0;

  while (*heap.nhdir > 0) {
    const int ip = heap.lhdir[0];
    const double* top = heap.entry(1);
    const double h = top[0];
    double d[3], n[3];
    copy3(top + 1, d);
    copy3(top + 4, n);
    remove_direction(heap, 1);
    for (const int isen : {-1, 1}) {
      bool tested = false;
      const int r = gen.candidate(ip, isen, h, d, n, &tested);
      if (r < 0) {
        *imem = 1;
        return gen.created();
      }
      if (r == 0) continue;
      const int ib = bnd.lpoib[*mesh.npoin - 1];
      const double* nor = bnd.bconr + static_cast<std::ptrdiff_t>(mesh.nconr) * (ib - 1) + 2;
      add_directions(icart, *mesh.npoin, nor, gen.met(*mesh.npoin), gen.metsrf(*mesh.npoin), heap,
                     mratio);
    }
  }
  (say(" number of created points ") << *mesh.npoin - gen.npoi0()).write();
  return gen.created();
}

// The background surface of the generators' argument list, which has no line edges and no
// surrogate, with its metric.
BackSurface frontal_back_surface(int ndimn, int nnode, int nconi, int nconr, const int* npoib,
                                 const int* nboub, const int* nfacb, const double* coorb,
                                 const double* metbb, const int* bfacb, const int* lfasb,
                                 const int* fsufb, const double* rfacb, const int* lpobb,
                                 const int* bboni, const double* bbonr, int* markb, int* pmarb,
                                 int* fmarb, const int* fbasb) {
  static const int none = 0;
  BackSurface b =
      back_surface_arguments(ndimn, nnode, nconi, nconr, npoib, nboub, nfacb, &none, coorb, bfacb,
                             lfasb, fsufb, rfacb, nullptr, nullptr, lpobb, bboni, bbonr, markb,
                             pmarb, fmarb, nullptr, fbasb, &none, &none, nullptr, nullptr);
  b.metbb = metbb;
  return b;
}

}  // namespace dravik::detail

extern "C" {

void adhedir(const int* mhdir, int* nhdir, const int* inewd, const double* rnewd, int* lhdir,
             double* rhdir, int* ierro) {
  const dravik::detail::DirectionHeap h{
      .mhdir = *mhdir, .width = 7, .nhdir = nhdir, .lhdir = lhdir, .rhdir = rhdir};
  *ierro = dravik::detail::push_direction(h, *inewd, rnewd) ? 0 : 1;
}

void adhedir_varsel(const int* mhdir, int* nhdir, const int* inewd, const double* rnewd, int* lhdir,
                    double* rhdir, int* ierro) {
  const dravik::detail::DirectionHeap h{
      .mhdir = *mhdir, .width = 8, .nhdir = nhdir, .lhdir = lhdir, .rhdir = rhdir};
  *ierro = dravik::detail::push_direction(h, *inewd, rnewd) ? 0 : 1;
}

void rehdir(const int* /*mhdir*/, int* nhdir, const int* ipore, int* lhdir, double* rhdir) {
  const dravik::detail::DirectionHeap h{
      .mhdir = *nhdir, .width = 7, .nhdir = nhdir, .lhdir = lhdir, .rhdir = rhdir};
  dravik::detail::remove_direction(h, *ipore);
}

void adddirlist(const int* icart, const int* ip, const double* norm, const double* met,
                const double* metsrf, const double* /*dirpo*/, const int* mhdir, int* nhdir,
                double* rhdir, int* lhdir, double* mratio, int* ierro) {
  const dravik::detail::DirectionHeap h{
      .mhdir = *mhdir, .width = 7, .nhdir = nhdir, .lhdir = lhdir, .rhdir = rhdir};
  *ierro = dravik::detail::add_directions(*icart, *ip, norm, met, metsrf, h, mratio);
}

void kr_poifrontalsrf(int64_t* izor, int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode,
                      int* nconi, int* nconr, int* mpoin, int* mboun, int* npoin, int* nelem,
                      int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                      int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib, int* base,
                      int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                      double* metsrf, double* /*velem*/, double* /*qelem*/, double* /*helem*/,
                      double* /*aface*/, double* /*qface*/, int* /*iblmet*/, int* colpoi,
                      int* coltet, int* isurf, int* lgerm, int* npfro, int* lpfro, int* conpo,
                      int* mhdir, int* lhdir, double* rhdir, int* lorder, double* qorder,
                      int* medg2, int* negra, int* inpoed, int* npoci, int* npocr, int* mocta,
                      int* nocta, int* locta, double* rocta, int* /*iback*/, int* npoib, int* nboub,
                      int* nfacb, double* coorb, double* metbb, int* bfacb, int* lfasb, int* fsufb,
                      double* rfacb, int* lpobb, int* bboni, double* bbonr, int* markb, int* pmarb,
                      int* fmarb, int* fbasb, int* npobk, int* nbobk, int* nelbk, int* nfabk,
                      double* coobk, int* lpbbk, int* bcibk, double* bcrbk, double* metbk,
                      int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk, int* lfabk,
                      double* rfabk, int* marbk, int* tmrbk, int* fmrbk, double* /*disbk*/,
                      double* dirbk, int* imem) {
  int nhdir = 0;
  const dravik::detail::GermLinks links{.medg2 = *medg2, .negra = negra, .inpoed = inpoed};
  dravik::detail::generate_surface_points(
      {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      {.ndimn = *ndimn,
       .nnode = *nnode,
       .nconi = *nconi,
       .nconr = *nconr,
       .mpoin = *mpoin,
       .mboun = *mboun,
       .npoin = npoin,
       .nelem = nelem,
       .nface = nface,
       .nboun = nboun,
       .coord = coord,
       .intmat = intmat,
       .esuel = esuel},
      {.bface = bface,
       .lfasu = lfasu,
       .fsufa = fsufa,
       .bconi = bconi,
       .bconr = bconr,
       .lpoib = lpoib},
      {.nnmet = 6, .met = met, .metsrf = metsrf}, {.colpoi = colpoi, .coltet = coltet},
      {.base = base, .lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
      {.isurf = *isurf,
       .npfro = *npfro,
       .lpfro = lpfro,
       .lgerm = lgerm,
       .conpo = conpo,
       .lorder = lorder,
       .qorder = qorder},
      {.mhdir = *mhdir, .width = 7, .nhdir = &nhdir, .lhdir = lhdir, .rhdir = rhdir}, &links,
      {.npoci = *npoci,
       .npocr = *npocr,
       .mocta = *mocta,
       .nocta = nocta,
       .locta = locta,
       .rocta = rocta},
      dravik::detail::frontal_back_surface(*ndimn, *nnode, *nconi, *nconr, npoib, nboub, nfacb,
                                           coorb, metbb, bfacb, lfasb, fsufb, rfacb, lpobb, bboni,
                                           bbonr, markb, pmarb, fmarb, fbasb),
      dravik::detail::back_volume(dravik::detail::background_mesh(
          npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk, bcrbk, metbk, gerbk, intbk, esubk, bfabk,
          fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk, dirbk)),
      imem);
}

void kr_poifrontalsrfp2(
    int64_t* izor, int* nopt, int* iopt, double* dopt, int* ndimn, int* nnode, int* nconi,
    int* nconr, int* mpoin, int* mboun, int* npoin, int* nelem, int* nface, int* nboun,
    double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi,
    double* bconr, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
    double* met, double* metsrf, double* /*velem*/, double* /*qelem*/, double* /*helem*/,
    double* /*aface*/, double* /*qface*/, int* /*iblmet*/, int* colpoi, int* coltet, int* isurf,
    int* lgerm, int* npfro, int* lpfro, int* conpo, int* mhdir, int* lhdir, double* rhdir,
    int* lorder, double* qorder, int* npoci, int* npocr, int* mocta, int* nocta, int* locta,
    double* rocta, int* /*iback*/, int* npoib, int* nboub, int* nfacb, double* coorb, double* metbb,
    int* bfacb, int* lfasb, int* fsufb, double* rfacb, int* lpobb, int* bboni, double* bbonr,
    int* markb, int* pmarb, int* fmarb, int* fbasb, int* npobk, int* nbobk, int* nelbk, int* nfabk,
    double* coobk, int* lpbbk, int* bcibk, double* bcrbk, double* metbk, int* gerbk, int* intbk,
    int* esubk, int* bfabk, int* fsubk, int* lfabk, double* rfabk, int* marbk, int* tmrbk,
    int* fmrbk, double* /*disbk*/, double* dirbk, int* imem) {
  // The same generator keeping no germ links.
  int nhdir = 0;
  dravik::detail::generate_surface_points(
      {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      {.ndimn = *ndimn,
       .nnode = *nnode,
       .nconi = *nconi,
       .nconr = *nconr,
       .mpoin = *mpoin,
       .mboun = *mboun,
       .npoin = npoin,
       .nelem = nelem,
       .nface = nface,
       .nboun = nboun,
       .coord = coord,
       .intmat = intmat,
       .esuel = esuel},
      {.bface = bface,
       .lfasu = lfasu,
       .fsufa = fsufa,
       .bconi = bconi,
       .bconr = bconr,
       .lpoib = lpoib},
      {.nnmet = 6, .met = met, .metsrf = metsrf}, {.colpoi = colpoi, .coltet = coltet},
      {.base = base, .lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
      {.isurf = *isurf,
       .npfro = *npfro,
       .lpfro = lpfro,
       .lgerm = lgerm,
       .conpo = conpo,
       .lorder = lorder,
       .qorder = qorder},
      {.mhdir = *mhdir, .width = 7, .nhdir = &nhdir, .lhdir = lhdir, .rhdir = rhdir}, nullptr,
      {.npoci = *npoci,
       .npocr = *npocr,
       .mocta = *mocta,
       .nocta = nocta,
       .locta = locta,
       .rocta = rocta},
      dravik::detail::frontal_back_surface(*ndimn, *nnode, *nconi, *nconr, npoib, nboub, nfacb,
                                           coorb, metbb, bfacb, lfasb, fsufb, rfacb, lpobb, bboni,
                                           bbonr, markb, pmarb, fmarb, fbasb),
      dravik::detail::back_volume(dravik::detail::background_mesh(
          npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk, bcrbk, metbk, gerbk, intbk, esubk, bfabk,
          fsubk, lfabk, rfabk, marbk, tmrbk, fmrbk, dirbk)),
      imem);
}

}  // extern "C"
