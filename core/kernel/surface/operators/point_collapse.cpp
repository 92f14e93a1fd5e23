#include "core/kernel/surface/operators/point_collapse.h"

#include <algorithm>
#include <cstddef>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/mesh_view.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/services/meshdb/list_filters.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/surface/operators/edge_collapse.h"
#include "core/kernel/surface/operators/edge_operators.h"
#include "core/kernel/surface/operators/geometric_approximation.h"
#include "core/kernel/surface/operators/steiner_points.h"
#include "core/kernel/surface/operators/step_arguments.h"
#include "core/kernel/surface/operators/surface_detail.h"
#include "core/kernel/surface/surface_cavities/protected_domains.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/cavity/insmetgen.h"

namespace {

using dravik::detail::say;

constexpr int kNiopt = 500;
constexpr int kBall = 50000;
constexpr int kLines = 128;
constexpr int kStat = 10;
// A neighbour nearer than this (metric length) to a point that cannot be removed leaves a sliver.
constexpr double kCrowded = 0.5;
// Candidate targets of a collapse.
constexpr int kTargets = 128;

struct RemovalTets : dravik::WorkUse<int> {
  static constexpr char name[] = "REMSRFPOIN1 TETRAHEDRA";
};
struct RemovalTetSlots : dravik::WorkUse<int> {
  static constexpr char name[] = "REMSRFPOIN1 TETRAHEDRON SLOTS";
};
struct RemovalFaces : dravik::WorkUse<int> {
  static constexpr char name[] = "REMSRFPOIN1 FACES";
};
struct RemovalFaceSlots : dravik::WorkUse<int> {
  static constexpr char name[] = "REMSRFPOIN1 FACE SLOTS";
};
struct RemovalFaceCopy : dravik::WorkUse<int> {
  static constexpr char name[] = "REMSRFPOIN1 FACE COPY";
};

struct RemovalReport {
  int ipbst, iprem, nconi;
  const int* con;
};

void report_broken_hash(const void* ctx) {
  const RemovalReport& r = *static_cast<const RemovalReport*>(ctx);
  (say("  ** internal: remsrfedge: re-inserting ipins succedded ") << r.ipbst).write();
  (say("  removing iprem  ") << r.iprem).write();
  dravik::ffmt::List line = say("  bconi ");
  for (int k = 0; k < r.nconi; ++k) line << r.con[k];
  line.write();
}

// The neighbour of iprem other than `not_this` nearest to it in the metric, under kCrowded, onto
// which the collapse passes the same approximation test as the best target's; 0 when none.
int crowding_target(const dravik::detail::WorkSurface& s, const dravik::detail::BoundaryRecords& w,
                    const dravik::detail::BackSurface& b, int oncad, int* mark, int* pmark,
                    int* fmark, int iprem, int not_this, int nfsup, const int* fasup, double geoap0,
                    double targeo) {
  // The candidates first: the approximation test stamps with marks of its own.
  const int stamp = ++*mark;
  int cand[kTargets], ncand = 0;
  double len[kTargets];
  const int idist = 1;
  const double* xp = s.coord + 3 * static_cast<std::ptrdiff_t>(iprem - 1);
  const double* mp = s.met + 6 * static_cast<std::ptrdiff_t>(iprem - 1);
  for (int i = 0; i < nfsup && ncand < kTargets; ++i)
    for (int k = 1; k <= 3 && ncand < kTargets; ++k) {
      const int v = s.v(k, fasup[i]);
      if (v == iprem || v == not_this || pmark[v - 1] == stamp) continue;
      pmark[v - 1] = stamp;
      const double l = getlenedg3(xp, mp, s.coord + 3 * static_cast<std::ptrdiff_t>(v - 1),
                                  s.met + 6 * static_cast<std::ptrdiff_t>(v - 1), &idist);
      if (!(l < kCrowded)) continue;
      cand[ncand] = v;
      len[ncand++] = l;
    }
  int near = 0;
  double lnear = kCrowded;
  for (int c = 0; c < ncand; ++c) {
    if (!(len[c] < lnear)) continue;
    double q = 0, g = 0;
    const int ierro =
        dravik::detail::geoapp_of_new_faces(s, w, b, oncad, mark, pmark, fmark, cand[c],
                                            w.kind_of(cand[c]), nfsup, fasup, 0, nullptr, &q, &g);
    if (ierro == 0 && (targeo <= 0 || g >= geoap0 || g >= targeo)) near = cand[c], lnear = len[c];
  }
  return near;
}

}  // namespace

namespace dravik::detail {

void collapse_surface_points(const StepMesh& m, const ReadOnly<LinesSurfaces>& lines,
                             const ReadOnly<BackgroundSurface>& back,
                             const ReadOnly<BackgroundMesh>& bkm, const CollapseRemoval& r) {
  int oncad = 0;
  kr_getsrfoncad(&m.opt.nopt, m.opt.iopt, m.opt.dopt, &oncad);
  *r.icrit = 1;
  int iiopt[kNiopt] = {};
  double diopt[kNiopt] = {};
  const int one = 1, zero = 0, ngwstp = 10;
  const double nogeo = -1.0;
  inssetopt(&kNiopt, iiopt, diopt);
  insseticol(&kNiopt, iiopt, diopt, &one);
  inssetiblsrf(&kNiopt, iiopt, diopt, &one);
  inssetngwstp(&kNiopt, iiopt, diopt, &ngwstp);
  inssetiblkfa(&kNiopt, iiopt, diopt, &one);
  inssetgeoapp(&kNiopt, iiopt, diopt, &nogeo);
  inssetnoremconspts(&kNiopt, iiopt, diopt, &one);
  inssetdebug(&kNiopt, iiopt, diopt, &zero);
  if (r.nprem < 1) return;

  const double targeo = m.opt.dopt[DRAVIK_DOPT_GEOMETRIC_APPROXIMATION - 1];
  const BackSurface bs = back_surface(m.mesh, back);
  const BoundaryRecords w{m.mesh.nconi, m.mesh.nconr, m.bnd.lpoib, m.bnd.bconi, m.bnd.bconr};
  const auto bf = dravik::table(m.bnd.bface, m.mesh.nnode);
  const SteinerMesh steiner =
      steiner_mesh(m.opt, m.mesh, m.bnd, m.metric, m.meas, m.stamps, lines.nsurf, lines.fxsurf);
  const BackVolume bkv = back_volume(bkm);

  dravik::run_entry([&] {
    // Under the removal's own names, apart from the edge steps' lists.
    dravik::detail::ShellLists<RemovalTets, RemovalTetSlots, RemovalFaces, RemovalFaceSlots,
                               RemovalFaceCopy>
        shell(kBall);
    auto& [elsup, ilsup, fasup, ifsup, gefac] = shell;
    const int mcav = kBall, mline = kLines, nstat = kStat, mni = 0, colfac = 0;
    int linep[2 * kLines] = {};
    for (int k = 0; k < r.nprem; ++k) {
      const int ip = r.lprem[k];
      if (ip < 1 || ip > *m.mesh.npoin || m.stamps.base[ip - 1] <= 0) continue;
      const int f = m.stamps.base[ip - 1];
      if (f > *m.mesh.nface || bf(1, f) < 1) {
        m.stamps.base[ip - 1] = 0;
        continue;
      }
      if (m.bnd.lpoib[ip - 1] < 1 || w.kind_of(ip) <= 1 || r.conpo[ip - 1] != 0) continue;

      int nesup = 0, nfsup = 0, ierro = 0;
      const int ielge = bf(4, f);
      ball3mc(&m.mesh.nnode, m.mesh.npoin, m.mesh.nface, m.mesh.nelem, m.bnd.bface, m.bnd.fsufa,
              m.mesh.intmat, m.mesh.esuel, m.stamps.fmark, m.stamps.tmark, m.stamps.mark, &ip, &f,
              &ielge, &mcav, &nesup, elsup.data(), ilsup.data(), &mcav, &nfsup, fasup.data(),
              ifsup.data(), &ierro);
      // A ball that cannot be walked is no cavity to hand on.
      if (ierro != 0) continue;
      if (rejectbl(lines.ndomn, lines.tagvol, &m.mesh.nnode, m.mesh.nelem, &nesup, elsup.data(),
                   m.meas.coltet) == -1)
        continue;
      bool fixed = false;
      for (int i = 0; i < nfsup && !fixed; ++i) {
        const int ref = m.bnd.lfasu[fasup[i] - 1];
        fixed = ref >= 1 && ref <= *lines.nsurf && lines.fxsurf[ref - 1] != 0;
      }
      if (fixed) continue;

      const dravik::detail::WorkSurface s{m.mesh.ndimn, m.mesh.nnode, *m.mesh.npoin, m.mesh.coord,
                                          m.bnd.bface,  m.bnd.fsufa,  m.bnd.lfasu,   m.metric.met};
      const double geoap0 = dravik::detail::geoapp_of_faces(s, w, bs, oncad, nfsup, fasup.data());
      int ipbst = 0, iconi = 0, nline = 0;
      double geobst = 0, gqbst = 0;
      ipbst = dravik::detail::best_collapse(
          m.opt.izor, oncad, s, w, bs, m.stamps.mark, m.stamps.pmark, m.stamps.fmark, ip, &iconi,
          nfsup, fasup.data(), nline, linep, geoap0, targeo, &geobst, &gqbst, &ierro);
      if (ipbst == 0) {
        ++*r.nrej;
        continue;
      }
      // The collapse of ip onto target t in the ball elsup/fasup; ierro, imem in r.imem.
      auto collapse_onto = [&](int t) {
        // The Steiner point that may stand in for a refused collapse gets the same target.
        double hloc2 = r.htar2;
        if (r.htar2 > 0 && nesup > 0) {
          hloc2 = dravik::detail::collapse_height_target(m, r.htar2, t, ip, nesup, elsup.data());
          inssethtar2(&kNiopt, iiopt, diopt, &hloc2);
        }
        const int nfsu0 = nfsup, ngefa = 0;
        std::copy(fasup.data(), fasup.data() + nfsup, gefac.data());
        int istat[kStat] = {};
        double rstat[kStat] = {};
        int err = 0;
        dravik::detail::insert_in_cavity(
            dravik::detail::cavity_mesh(m.opt.izor, &kNiopt, iiopt, diopt, m.mesh, m.bnd, m.metric,
                                        m.meas, m.stamps,
                                        {.ipoi1 = t,
                                         .ngefa = ngefa,
                                         .gefac = gefac.data(),
                                         .nsurf = lines.nsurf,
                                         .blref = lines.fxsurf,
                                         .colpoi = r.conpo,
                                         .colfac = &colfac}),
            {.mni = mni, .mline = mline, .nline = nline, .linep = linep},
            {.mfsup = mcav,
             .nfsup = &nfsup,
             .fasup = fasup.data(),
             .mesup = mcav,
             .nesup = &nesup,
             .elsup = elsup.data(),
             .imem = r.imem,
             .nstat = nstat,
             .istat = istat,
             .rstat = rstat,
             .ierro = &err});
        if (*r.imem == 1 || err == 0 || *m.mesh.nelem <= 0) return err;
        int iblsf = 1;
        return dravik::detail::insert_steiner_below(steiner, iiopt, diopt,
                                                    {.ipins = t,
                                                     .htar2 = hloc2,
                                                     .ngefa = nfsu0,
                                                     .gefac = gefac.data(),
                                                     .mfsup = mcav,
                                                     .nfsup = &nfsup,
                                                     .fasup = fasup.data(),
                                                     .mesup = mcav,
                                                     .nesup = &nesup,
                                                     .elsup = elsup.data()},
                                                    bkv, &iblsf, r.imem);
      };
      const int nface0 = *m.mesh.nface;
      ierro = collapse_onto(ipbst);
      // Out of memory: the caller makes room and calls again.
      if (*r.imem == 1) return;
      if (ierro != 0) {
        // A point the best target cannot take, left beside a neighbour within half a size,
        // would stay as a sliver: that neighbour takes it instead, in the ball walked anew
        // (the refusal may have left a Steiner point under it).
        nesup = nfsup = 0;
        int walk = 0;
        const int below = bf(4, f);
        ball3mc(&m.mesh.nnode, m.mesh.npoin, m.mesh.nface, m.mesh.nelem, m.bnd.bface, m.bnd.fsufa,
                m.mesh.intmat, m.mesh.esuel, m.stamps.fmark, m.stamps.tmark, m.stamps.mark, &ip, &f,
                &below, &mcav, &nesup, elsup.data(), ilsup.data(), &mcav, &nfsup, fasup.data(),
                ifsup.data(), &walk);
        const int near = walk != 0 ? 0
                                   : crowding_target(s, w, bs, oncad, m.stamps.mark, m.stamps.pmark,
                                                     m.stamps.fmark, ip, ipbst, nfsup, fasup.data(),
                                                     geoap0, targeo);
        if (near != 0) {
          const int again = collapse_onto(near);
          if (*r.imem == 1) return;
          if (again == 0) ipbst = near;
          ierro = again;
        }
      }
      if (ierro != 0) {
        ++*r.nrej;
        if (ierro >= 1 && ierro <= r.merror) ++r.mrger[ierro - 1];
        (say(" ierro ") << ierro).write();
        continue;
      }

      m.stamps.lpoin[ipbst - 1] = ipbst;
      const int nnew = *m.mesh.nface - nface0;
      if (m.mesh.mface < nnew + *m.lists.nffro)
        cmparray(&m.mesh.nnode, m.mesh.nface, m.lists.nffro, m.bnd.bface, m.lists.lffro);
      const bool room = *m.lists.nffro + nnew <= m.mesh.mface;
      for (int g = nface0 + 1; g <= *m.mesh.nface; ++g) {
        if (room) m.lists.lffro[(*m.lists.nffro)++] = g;
        if (bf(1, g) > 0)
          for (int j = 1; j <= 3; ++j) m.stamps.base[bf(j, g) - 1] = g;
      }
      ++*r.nrem;
      ++*r.nop;
      const RemovalReport rep{ipbst, ip, m.mesh.nconi,
                              m.bnd.bconi + m.mesh.nconi * (m.bnd.lpoib[ipbst - 1] - 1)};
      dravik::detail::check_hash_after(m, ipbst, nface0, "surf-remsrf", report_broken_hash, &rep);
      // The front cannot take the new faces: the caller must make room first.
      if (!room) {
        *r.imem = 1;
        return;
      }
    }
  });
}

}  // namespace dravik::detail

extern "C" {

void remsrfpoin1(
    int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn, const int* nnode,
    const int* nconi, const int* nconr, const int* mpoin, const int* melem, const int* mface,
    const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord, int* intmat,
    int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib,
    int* base, const int* conpo, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
    double* met, double* velem, double* qelem, double* helem, double* aface, double* qface,
    const int* nsurf, const int* fxsurf, const int* ndomn, const int* tagvol, int* icrit,
    const double* htar2, const int* /*iblmet*/, int* colpoi, int* coltet, const int* nprem,
    const int* lprem, const int* /*iback*/, const int* npoib, const int* nboub, const int* nfacb,
    const int* nedgb, const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb,
    const double* rfacb, const int* inpoeb, const int* ledgb, const int* lpobb, const int* bboni,
    const double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb, const int* fbasb,
    const int* nnodh, const int* nnoeh, const int* inpohb, const int* bhacb, int* nrem, int* nop,
    int* nrej, const int* merror, int* mrger, int* nffro, int* lffro, const int* npobk,
    const int* nbobk, const int* nelbk, const int* nfabk, const double* coobk, const int* lpbbk,
    const int* bcibk, const double* bcrbk, const double* metbk, int* gerbk, const int* intbk,
    const int* esubk, const int* bfabk, const int* fsubk, const int* lfabk, const double* rfabk,
    int* marbk, int* tmrbk, int* fmrbk, int* imem) {
  dravik::detail::StepMesh m{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .metric = {.met = met},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet)};
  m.gerbk = gerbk;
  m.lists = {.nffro = nffro, .lffro = lffro};
  dravik::detail::collapse_surface_points(
      m, {.nsurf = nsurf, .fxsurf = fxsurf, .ndomn = ndomn, .tagvol = tagvol},
      dravik::detail::background_surface(nullptr, npoib, nboub, nfacb, nedgb, nullptr, coorb,
                                         nullptr, bfacb, lfasb, fsufb, rfacb, inpoeb, ledgb,
                                         nullptr, nullptr, lpobb, bboni, bbonr, markb, pmarb, fmarb,
                                         emarb, fbasb, nnodh, nnoeh, inpohb, bhacb),
      dravik::detail::background_mesh(npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk, bcrbk, metbk,
                                      gerbk, intbk, esubk, bfabk, fsubk, lfabk, rfabk, marbk, tmrbk,
                                      fmrbk, nullptr),
      {.conpo = conpo,
       .nprem = *nprem,
       .lprem = lprem,
       .htar2 = *htar2,
       .merror = *merror,
       .mrger = mrger,
       .nrem = nrem,
       .nop = nop,
       .nrej = nrej,
       .icrit = icrit,
       .imem = imem});
}

}  // extern "C"
