// The frontal generator that keys its directions apart from their steps and can favour a
// principal direction.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/dumps/creation_dumps.h"
#include "core/dumps/volume_dumps.h"
#include "core/foundation/dump_names.h"
#include "core/io/solution_writers.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/surface/operators/frontal_detail.h"
#include "core/kernel/surface/operators/frontal_points.h"
#include "core/kernel/surface/operators/surface_point_placement.h"

namespace {

using dravik::detail::say;

constexpr double kVarselSin60 = 0.866025403784439;
constexpr double kPostpone = 100000;

// cos^2 of the angle between d and pridir (|pridir|^2 = p2); 0 for a null vector.
double cos2(const double* d, const double* pridir, double p2) {
  const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  if (dd <= 0 || p2 <= 0) return 0;
  const double dp = dravik::detail::dot3(d, pridir);
  return dp * dp / (dd * p2);
}

void say_vector(const char* text, const double* v) { (say(text) << v[0] << v[1] << v[2]).write(); }

// adddirlist_varsel; returns ierro.
int add_directions_varsel(int icart, int ip, const double* norm, const double* met,
                          const double* metsrf, const dravik::detail::DirectionHeap& heap,
                          double* mratio, double hger, const double* pridir, int opt) {
  const double p2 = dravik::detail::dot3(pridir, pridir);
  dravik::detail::Tangential a, s;
  if (!dravik::detail::tangential_axes(norm, met, &a)) return 1;
  dravik::detail::tangential_axes(norm, metsrf, &s);
  mratio[0] = a.ratio;
  mratio[1] = s.ratio;
  const dravik::detail::Tangential& e = a.ratio > s.ratio ? a : s;
  double ea[3], eb[3];
  dravik::detail::copy3(e.va, ea);
  dravik::detail::copy3(e.vb, eb);
  double ha = dravik::detail::size_along(ea, met), hb = dravik::detail::size_along(eb, met);
  auto push = [&](const char* what, double key, const double* d, double size) {
    if (what == nullptr) {
      say_vector("  add direction", d);
      (say("  w/ size") << size << "and priosize" << key).write();
    } else {
      say_vector(what, d);
      (say("  w/ size") << size << "and priosize" << key).write();
    }
    const double r[8] = {key, d[0], d[1], d[2], norm[0], norm[1], norm[2], size};
    if (dravik::detail::push_direction(heap, ip, r)) return true;
    say("  ## no enough memory ... in heap list ").write();
    return false;
  };
  if (opt == 0 || opt == 1) {
    const double* w1 = ea;
    const double* w2 = eb;
    double h1 = ha, h2 = hb;
    if (ha > 1.05 * hb) {
      std::swap(w1, w2);
      std::swap(h1, h2);
    }
    auto key = [&](double size, const double* d) {
      return opt == 1 && cos2(d, pridir, p2) <= 0.99 ? size + kPostpone : size;
    };
    if (!push(nullptr, key(h1, w1), w1, h1)) return 1;
    if (icart != 0) return push(nullptr, key(h2, w2), w2, h2) ? 0 : 1;
    const double th = std::atan2(0.5 * h1, kVarselSin60 * h2);
    const double len = std::sqrt(0.25 * h1 * h1 + kVarselSin60 * kVarselSin60 * h2 * h2);
    for (const double sg : {1.0, -1.0}) {
      double d[3];
      for (int c = 0; c < 3; ++c) d[c] = std::sin(th) * w1[c] + sg * std::cos(th) * w2[c];
      if (!push(nullptr, key(len, d), d, len)) return 1;
    }
    return 0;
  }
  (say("  add directions w/ option") << opt).write();
  say_vector("  pridir =", pridir);
  say_vector("  eigvec3d.1 =", ea);
  say_vector("  eigvec3d.2 =", eb);
  if (cos2(ea, pridir, p2) < 0.99) std::swap(ha, hb);
  const double h = ha, hort = hb;
  double w2[3] = {norm[1] * pridir[2] - norm[2] * pridir[1],
                  norm[2] * pridir[0] - norm[0] * pridir[2],
                  norm[0] * pridir[1] - norm[1] * pridir[0]};
  const bool first = opt == 2;
  if (!push("  add direction (h)", first ? h + hger : 2 * (h + hger), pridir, h)) return 1;
  if (icart != 0)
    return push("  add direction (hort)", first ? 2 * (hort + hger) : hort + hger, w2, hort) ? 0
                                                                                             : 1;
  const double th = std::atan2(0.5 * h, kVarselSin60 * hort);
  const double len = std::sqrt(0.25 * h * h + kVarselSin60 * kVarselSin60 * hort * hort);
  (say("  angle = ") << th).write();
  (say("  h = ") << h).write();
  (say("  hort = ") << hort).write();
  for (const double sg : {1.0, -1.0}) {
    double d[3];
    for (int c = 0; c < 3; ++c) d[c] = std::sin(th) * pridir[c] + sg * std::cos(th) * w2[c];
    if (!push("  add direction (hdiag)", first ? 2 * (len + hger) : len + hger, d, len)) return 1;
  }
  return 0;
}

// The wall direction of the background face ifbak (unchanged when there is none).
void wall_direction(const dravik::detail::BackVolume& bv, int nnode, const double* dirbk, int ifbak,
                    double* dirpo) {
  if (ifbak >= 1) dravik::detail::copy3(dirbk + 6 * (bv.bfabk[nnode * (ifbak - 1)] - 1), dirpo);
}

}  // namespace

extern "C" {

void adddirlist_varsel(const int* icart, const int* ip, const double* norm, const double* met,
                       const double* metsrf, const double* /*dirpo*/, const int* mhdir, int* nhdir,
                       double* rhdir, int* lhdir, double* mratio, int* ierro, const double* hger,
                       const double* pridir, const int* opt) {
  const dravik::detail::DirectionHeap h{
      .mhdir = *mhdir, .width = 8, .nhdir = nhdir, .lhdir = lhdir, .rhdir = rhdir};
  *ierro = add_directions_varsel(*icart, *ip, norm, met, metsrf, h, mratio, *hger, pridir, *opt);
}

void kr_poifrontalsrf_varsel(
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
  using namespace dravik::detail;
  int nhdir = 0;
  const DirectionHeap heap{
      .mhdir = *mhdir, .width = 8, .nhdir = &nhdir, .lhdir = lhdir, .rhdir = rhdir};
  const BackVolume bv = back_volume(background_mesh(npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk,
                                                    bcrbk, metbk, gerbk, intbk, esubk, bfabk, fsubk,
                                                    lfabk, rfabk, marbk, tmrbk, fmrbk, dirbk));
  FrontalGenerator gen(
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
      nullptr,
      {.npoci = *npoci,
       .npocr = *npocr,
       .mocta = *mocta,
       .nocta = nocta,
       .locta = locta,
       .rocta = rocta},
      frontal_back_surface(*ndimn, *nnode, *nconi, *nconr, npoib, nboub, nfacb, coorb, metbb, bfacb,
                           lfasb, fsufb, rfacb, lpobb, bboni, bbonr, markb, pmarb, fmarb, fbasb),
      bv);
  *imem = 0;
  const int icart = iopt[DRAVIK_IOPT_CARTESIAN - 1], npoi0 = *npoin;
  const bool dumps = iopt[DRAVIK_IOPT_VERBOSITY - 1] >= 2;
  (say(" dirbk ") << dirbk[0]).write();
  (say("") << *npoin << *nelem << *nface << *nboun).write();
  say(" Allo ").write();
  double mratio[2] = {0, 0};
  const double hger = 0;
  const int opt0 = 0;
  for (int i = 0; i < *npfro; ++i) {
    const int ip = lpfro[i];
    double rnorm[3 * FrontalGenerator::kNormals], dirpo[3] = {0, 0, 0};
    const int nnorm = gen.seed(ip, rnorm);
    if (lpoib[ip - 1] >= 1)
      wall_direction(bv, *nnode, dirbk, bconi[*nconi * (lpoib[ip - 1] - 1) + 5], dirpo);
    for (int k = 0; k < nnorm; ++k)
      add_directions_varsel(icart, ip, rnorm + 3 * k, gen.met(ip), gen.metsrf(ip), heap, mratio,
                            hger, dirpo, opt0);
  }
  int tests = 0, mpoi0 = npoi0;
  while (nhdir > 0) {
    const int ip = lhdir[0];
    const double h = rhdir[7];
    double d[3], n[3];
    copy3(rhdir + 1, d);
    copy3(rhdir + 4, n);
    remove_direction(heap, 1);
    for (const int isen : {-1, 1}) {
      bool tested = false;
      const int r = gen.candidate(ip, isen, h, d, n, &tested);
      tests += tested;
      if (r < 0) {
        *imem = 1;
        return;
      }
      if (r == 0) continue;
      double dirpo[3] = {0, 0, 0};
      wall_direction(bv, *nnode, dirbk, bconi[*nconi * (lpoib[*npoin - 1] - 1) + 5], dirpo);
      (say(" npoi1") << *npoin).write();
      (say("dirpo ") << dirpo[0] << dirpo[1] << dirpo[2]).write();
      if (gen.created() % 10 != 0) continue;
      (say(" created ") << gen.created() << *npoin << npoi0 << h).write();
      // Diagnostic snapshots, only when asked for; no pause.
      if (dumps) {
        zmfwrtmsh_cor("point_fr0.meshb", ndimn, npoin, &mpoi0, nelem, nface, coord, intmat, coltet,
                      bface, lfasu, 15);
        zmfwrtmsh_edg("point_fr.meshb", ndimn, npoin, &mpoi0, nelem, nface, coord, lgerm, intmat,
                      coltet, bface, lfasu, isurf, 14);
        if (const std::string dump = dravik::detail::dump_name("point_fr.solb"); !dump.empty())
          zmfwrtmet(dump.c_str(), ndimn, npoin, met, static_cast<int>(dump.size()));
      }
    }
  }
  (say(" number of created points ") << gen.created()).write();
  if (dumps)
    zmfwrtmsh_cor("point_fr0.meshb", ndimn, npoin, &mpoi0, nelem, nface, coord, intmat, coltet,
                  bface, lfasu, 15);
  (say("") << gen.created() << " points  created ").write();
  (say(" number of test ") << tests).write();
  if (dumps) {
    const int none = 0;
    zmfwrtmsh_edg("point_fr.meshb", ndimn, npoin, &mpoi0, &none, nface, coord, lgerm, intmat,
                  coltet, bface, lfasu, isurf, 14);
    if (const std::string dump = dravik::detail::dump_name("point_fr.solb"); !dump.empty())
      zmfwrtmet(dump.c_str(), ndimn, npoin, met, static_cast<int>(dump.size()));
  }
}

}  // extern "C"
