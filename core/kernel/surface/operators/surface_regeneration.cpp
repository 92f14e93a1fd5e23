#include "core/kernel/surface/operators/surface_regeneration.h"

#include <cstddef>
#include <string>
#include <vector>

#include "core/dumps/patch_dumps.h"
#include "core/foundation/dump_names.h"
#include "core/foundation/exit.h"
#include "core/foundation/room_notes.h"
#include "core/foundation/sort.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/io/mesh_writers.h"
#include "core/io/solution_writers.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/mesh_walks/surface_walks.h"
#include "core/kernel/services/meshdb/hole_filling.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/ridge/work_space.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/surface/operators/approximation_checks.h"
#include "core/kernel/surface/operators/point_collapse.h"
#include "core/kernel/surface/operators/point_insertion_detail.h"
#include "core/kernel/surface/operators/regeneration_fronts.h"
#include "core/kernel/surface/operators/surface_detail.h"
#include "core/kernel/surface/operators/surface_report.h"
#include "core/kernel/volume/volume_services/point_filter.h"

namespace dravik::detail {
namespace {

// The surface references around a front point.
constexpr int kRegenRefs = 2056;
// The faces around an old point that may stand in for a refused new one.
constexpr int kStandInBall = 256;
// An old point nearer than this (metric length) to an inserted new point is not kept.
constexpr double kStandInShortest = 0.5;

struct RegenOrder : WorkUse<int> {
  static constexpr char name[] = "KR_CARTSRF ORDER";
};
struct RegenGeneration : WorkUse<double> {
  static constexpr char name[] = "KR_CARTSRF GENERATION";
};
struct RegenRefs : WorkUse<int> {
  static constexpr char name[] = "KR_CARTSRF REFERENCES";
};

// What the regeneration hands to every pass it runs.
struct Regen {
  MeshView& v;
  const SurfaceRegeneration& g;
  const RegenerationTally& t;
  Measures meas;  // the view's, with conpo as the point colours
  BackSurface bs;
  BackVolume bv;
  int memspa[8];
  double targeo;

  void report_approximation() const {
    const ReadOnly<BackgroundSurface>& b = *v.back;
    kr_rprtgeoappisurf(&v.mesh.ndimn, &v.mesh.nnode, &v.mesh.nconi, &v.mesh.nconr, v.mesh.npoin,
                       v.mesh.nboun, v.mesh.nface, v.mesh.coord, v.bnd.lpoib, v.bnd.bconi,
                       v.bnd.bconr, v.bnd.bface, v.bnd.fsufa, v.bnd.lfasu, &g.isurf, g.nefro,
                       g.lefro, b.npoib, b.nboub, b.nfacb, b.coorb, b.bfacb, b.lfasb, b.fsufb,
                       b.rfacb, b.lpobb, b.bboni, b.bbonr, b.markb, b.pmarb, b.fmarb, b.fbasb);
  }
  void histogram() const {
    histfacquaisurf(v.mesh.npoin, v.mesh.nface, v.mesh.coord, v.meas.qface, v.bnd.bface,
                    v.bnd.lfasu, &g.isurf, g.nefro, g.lefro);
  }
  // The mesh, its face qualities and the regenerated patch with conpo as point colours.
  void dump(int npoi0) const {
    const VolumeMesh& m = v.mesh;
    const int one = 1;
    if (const std::string dump = dravik::detail::dump_name("surf-opt.meshb"); !dump.empty())
      zmfwrtmshgeo(v.opt.izor, dump.c_str(), &m.ndimn, m.npoin, m.nelem, m.nface, m.coord, m.intmat,
                   m.esuel, v.bnd.bface, v.bnd.fsufa, v.bnd.lfasu, m.nboun, v.bnd.bconi,
                   v.bnd.bconr, static_cast<int>(dump.size()));
    if (const std::string dump = dravik::detail::dump_name("surf-opt.solb"); !dump.empty())
      zmfwrtfasol(dump.c_str(), &m.ndimn, &one, m.nface, v.meas.qface,
                  static_cast<int>(dump.size()));
    zmfwrtisurffr("surf-id.meshb", &m.ndimn, m.npoin, &npoi0, m.nboun, m.nface, v.bnd.bconi,
                  v.bnd.bconr, v.bnd.lpoib, m.coord, g.conpo, v.bnd.bface, v.bnd.lfasu,
                  v.metric.met, &g.isurf, 13);
  }
  void swaps(int* nop) {
    const FaceSwapMesh m =
        face_swap_mesh(v.opt, v.mesh, v.bnd, v.metric, meas, v.stamps, v.lines, v.lines.fxsurf);
    // Every swap appends its faces: a sweep refused for room is met by packing the face table
    // and sweeping again.
    for (;;) {
      HeldRoomNotes held;
      sweep_face_swaps(v.opt, g.niopt, g.iiopt, g.diopt, m, v.stamps.base, 1,
                       {.ityp = 3, .htar2 = g.htar2, .targeo = targeo}, g.nefro, g.lefro, nop,
                       *v.back, memspa, t.imem);
      if (*t.imem != 1 || !pack_faces()) break;
      held.forget();
    }
  }
  // One removal cycle over the old surface points of the front's faces; returns nrem.
  int remove_old_points();
  // Every deleted face of the table packed out, listed or not: the collapses free faces without
  // listing them. False when there was none to pack.
  bool pack_faces();
  // Keeps, for every new point of npoi0 + 1 .. npoin1 that was refused, the old surface point
  // nearest to it on the face that holds it, and passes the new point over; returns how many
  // were kept.
  int keep_old_points_under_refused(int npoi0, int npoin1);
  // Whether an inserted new point stands so near old point p (face iface holds p) that the
  // new point already takes its place: keeping p would leave a sliver that blocks later
  // insertions around it.
  bool crowded_by_new_point(int p, int iface, int npoi0) const;
  // The refused new points of lorder(1:npoin1-npoi0) that no old point stands in for, once
  // more, now that the old points around them are gone; returns how many went in.
  int retry_refused(int npoi0, int npoin1, const int* lorder, const SurfacePointBatch& batch,
                    const TessellationTally& tally);
};

int Regen::retry_refused(int npoi0, int npoin1, const int* lorder, const SurfacePointBatch& batch,
                         const TessellationTally& tally) {
  SurfacePointInserter ins(v.opt, g.niopt, g.iiopt, g.diopt, v.mesh, v.bnd, v.metric, meas,
                           v.stamps, v.lines.nsurf, v.lines.fxsurf, g.htar2, batch, bs, bv, tally);
  int done = 0;
  // A shortage that the compaction relieves is no shortage.
  HeldRoomNotes held;
  for (int k = 0; k < npoin1 - npoi0; ++k) {
    const int q = lorder[k];
    if (q < 1 || v.stamps.base[q - 1] != 0) continue;
    Candidate c = ins.treat(q);
    if (c == Candidate::short_of_faces) {
      // Room once more after a compaction; a second shortage ends the retries.
      *tally.imem = 0;
      ins.compact(done);
      c = ins.treat(q);
      if (c == Candidate::short_of_faces) {
        *tally.imem = 1;
        break;
      }
    }
    done += c == Candidate::inserted;
    if (ins.compaction_due()) ins.compact(done);
  }
  if (*tally.imem != 1) held.forget();
  return done;
}

bool Regen::crowded_by_new_point(int p, int iface, int npoi0) const {
  const int nn = v.mesh.nnode;
  int ball[2 * kStandInBall];
  const int mball = kStandInBall;
  int nball = 0, ierro = 0;
  ballfr(&nn, v.mesh.npoin, v.mesh.nface, v.bnd.bface, v.bnd.fsufa, v.stamps.fmark, v.stamps.mark,
         &p, &iface, &mball, &nball, ball, ball + kStandInBall, &ierro);
  if (ierro != 0) return false;
  const int idist = 1;
  const double* xp = v.mesh.coord + 3 * static_cast<std::ptrdiff_t>(p - 1);
  const double* mp = v.metric.met + 6 * static_cast<std::ptrdiff_t>(p - 1);
  for (int i = 0; i < nball; ++i)
    for (int j = 0; j < 3; ++j) {
      const int q = v.bnd.bface[nn * (ball[i] - 1) + j];
      if (q <= npoi0) continue;
      const double* xq = v.mesh.coord + 3 * static_cast<std::ptrdiff_t>(q - 1);
      const double* mq = v.metric.met + 6 * static_cast<std::ptrdiff_t>(q - 1);
      if (getlenedg3(xp, mp, xq, mq, &idist) < kStandInShortest) return true;
    }
  return false;
}

int Regen::keep_old_points_under_refused(int npoi0, int npoin1) {
  const int nn = v.mesh.nnode;
  const auto bf = table(v.bnd.bface, nn);
  const BoundaryRecords w{v.mesh.nconi, v.mesh.nconr, v.bnd.lpoib, v.bnd.bconi, v.bnd.bconr};
  auto live = [&](int f) { return f >= 1 && f <= *v.mesh.nface && bf(1, f) >= 1; };
  int kept = 0;
  for (int q = npoi0 + 1; q <= npoin1; ++q) {
    // Inserted points have a face, filtered ones -1: only the refused are looked at.
    if (v.stamps.base[q - 1] != 0 || w.record(q) < 1) continue;
    int start = 0;
    // The face of the nearest germ in the surface (as the insertion looked for it).
    for (int pg = g.lgerm[q - 1], steps = 0; pg > 0 && steps < *v.mesh.npoin && start == 0;
         pg = pg <= npoi0 ? 0 : g.lgerm[pg - 1], ++steps)
      if (live(v.stamps.base[pg - 1])) start = v.stamps.base[pg - 1];
    if (start == 0) continue;
    const double* x = v.mesh.coord + 3 * static_cast<std::ptrdiff_t>(q - 1);
    const double* nor =
        v.bnd.bconr + static_cast<std::ptrdiff_t>(v.mesh.nconr) * (w.record(q) - 1) + 2;
    const int iprt = 0;
    int ifclo = 0, ierro = 0;
    double bar[3], coon[3], dst = 0;
    kr_surloc1(&v.mesh.ndimn, &nn, v.mesh.npoin, v.mesh.nface, v.mesh.coord, v.bnd.bface,
               v.bnd.lfasu, v.bnd.fsufa, v.stamps.mark, v.stamps.fmark, x, &q, nor, &g.isurf,
               &start, &ifclo, bar, coon, &dst, &iprt, &ierro);
    if (ierro != 0 || !live(ifclo)) continue;
    int best = 0;
    double dbest = 0;
    for (int j = 1; j <= 3; ++j) {
      const int p = bf(j, ifclo);
      if (p > npoi0 || w.record(p) < 1 || w.kind_of(p) != 2 || g.conpo[p - 1] >= 1) continue;
      if (crowded_by_new_point(p, ifclo, npoi0)) continue;
      const double* y = v.mesh.coord + 3 * static_cast<std::ptrdiff_t>(p - 1);
      const double d = (x[0] - y[0]) * (x[0] - y[0]) + (x[1] - y[1]) * (x[1] - y[1]) +
                       (x[2] - y[2]) * (x[2] - y[2]);
      if (best == 0 || d < dbest) best = p, dbest = d;
    }
    if (best == 0) continue;
    // The old point stands in for q, which is passed over as a filtered point is.
    g.conpo[best - 1] = 1;
    v.stamps.base[q - 1] = -1;
    ++kept;
  }
  return kept;
}

int Regen::remove_old_points() {
  const auto bf = table(v.bnd.bface, v.mesh.nnode);
  const BoundaryRecords w{v.mesh.nconi, v.mesh.nconr, v.bnd.lpoib, v.bnd.bconi, v.bnd.bconr};
  int nrem = 0;
  *t.nrej = *t.nop = 0;
  int& npfro = *g.npfro;
  // A collapse refused for room is met by packing the face table and listing the points again,
  // as long as the last round removed some.
  for (int round = 0;; ++round) {
    const int stamp = ++*v.stamps.mark;
    npfro = 0;
    for (int i = 0; i < *g.nefro; ++i) {
      const int f = g.lefro[i];
      if (f < 1 || bf(1, f) < 1) continue;
      for (int j = 1; j <= 3; ++j) {
        const int ip = bf(j, f);
        if (v.stamps.pmark[ip - 1] == stamp || w.record(ip) < 1 || w.kind_of(ip) != 2 ||
            g.conpo[ip - 1] >= 1)
          continue;
        v.stamps.pmark[ip - 1] = stamp;
        v.stamps.base[ip - 1] = f;
        g.lpfro[npfro++] = ip;
      }
    }
    (say(" number of points to removed ") << npfro).write();
    const int before = nrem;
    HeldRoomNotes held;
    collapse_surface_points({.opt = v.opt,
                             .mesh = v.mesh,
                             .bnd = v.bnd,
                             .stamps = v.stamps,
                             .metric = {.met = v.metric.met},
                             .meas = v.meas,
                             .gerbk = v.bkm->gerbk,
                             .lists = {.nffro = g.nefro, .lffro = g.lefro}},
                            v.lines, *v.back, *v.bkm,
                            {.conpo = g.conpo,
                             .nprem = npfro,
                             .lprem = g.lpfro,
                             .htar2 = g.htar2,
                             .merror = t.merror,
                             .mrger = t.mrger,
                             .nrem = &nrem,
                             .nop = t.nop,
                             .nrej = t.nrej,
                             .icrit = g.icrit,
                             .imem = t.imem});
    if (*t.imem != 1 || (round > 0 && nrem == before) || !pack_faces()) break;
    held.forget();
  }
  (say(" removed ") << nrem << " rejected " << *t.nrej).write();
  return nrem;
}

bool Regen::pack_faces() {
  *g.nfree = 0;  // every deleted face is packed, listed or not
  if (!pack_deleted_faces({.izor = v.opt.izor,
                           .nnode = v.mesh.nnode,
                           .nelem = v.mesh.nelem,
                           .nface = v.mesh.nface,
                           .esuel = v.mesh.esuel,
                           .bface = v.bnd.bface,
                           .fsufa = v.bnd.fsufa,
                           .lfasu = v.bnd.lfasu,
                           .fmark = v.stamps.fmark,
                           .base = v.stamps.base,
                           .aface = meas.aface,
                           .qface = meas.qface,
                           .memspa = memspa},
                          1, {{g.nefro, g.lefro}}))
    return false;
  *t.imem = 0;
  return true;
}

// The corners and line points around surface isurf, in boundary order, with a base face on it
// and conpo 1.
void border_points(MeshView& v, const SurfaceRegeneration& g) {
  const BoundaryRecords w{v.mesh.nconi, v.mesh.nconr, v.bnd.lpoib, v.bnd.bconi, v.bnd.bconr};
  WorkLease<RegenRefs> refs(2 * kRegenRefs);
  const int mref = kRegenRefs;
  int& npfro = *g.npfro;
  npfro = 0;
  for (int ib = 1; ib <= *v.mesh.nboun; ++ib) {
    if (w.con(4, ib) >= 2) continue;
    int ip = w.con(1, ib), nref = 0, ierro = 0;
    if (ip < 1 || ip > *v.mesh.npoin) continue;
    srfspoin(&v.mesh.nnode, v.mesh.npoin, v.mesh.nface, v.bnd.bface, v.bnd.fsufa, v.bnd.lfasu, &ip,
             &v.stamps.base[ip - 1], &mref, &nref, refs.data(), refs.data() + kRegenRefs, &ierro);
    if (ierro != 0) continue;
    for (int i = 0; i < nref; ++i)
      if (refs[i] == g.isurf) {
        g.lpfro[npfro++] = ip;
        v.stamps.base[ip - 1] = refs[kRegenRefs + i];
        g.conpo[ip - 1] = 1;
        break;
      }
  }
}

}  // namespace

void regenerate_surface(MeshView& v, const SurfaceRegeneration& g, const RegenerationTally& t) {
  Regen r{.v = v,
          .g = g,
          .t = t,
          .meas = v.meas,
          .bs = back_surface(v.mesh, *v.back),
          .bv = back_volume(*v.bkm),
          .memspa = {},
          .targeo = v.opt.dopt[DRAVIK_DOPT_GEOMETRIC_APPROXIMATION - 1]};
  r.meas.colpoi = g.conpo;
  r.bs.metbb = v.back->metbb;
  inimemspace(v.mesh.nboun, v.mesh.npoin, v.mesh.nelem, v.mesh.nface, r.memspa);
  const bool p2adap = v.opt.iopt[DRAVIK_IOPT_CURVED_ORDER - 1] == 1;
  const auto bf = table(v.bnd.bface, v.mesh.nnode);
  int& npfro = *g.npfro;
  int& nefro = *g.nefro;
  nefro = 0;
  *t.nins = *t.nop = *t.nrej = 0;

  run_entry([&] {
    WorkLease<RegenOrder> lorder(v.mesh.mpoin);
    WorkLease<RegenGeneration> qorder(v.mesh.mpoin);
    border_points(v, g);
    if (npfro > 0) {
      kr_inifroface(v.opt.izor, &v.mesh.nnode, &v.mesh.nconi, v.mesh.npoin, v.mesh.nboun,
                    v.mesh.nface, v.bnd.lpoib, v.bnd.bconi, v.stamps.base, v.bnd.bface, v.bnd.fsufa,
                    v.bnd.lfasu, v.stamps.mark, v.stamps.fmark, &g.isurf, g.npfro, g.lpfro,
                    &v.mesh.mface, g.nefro, g.lefro);
    } else {
      say(" ### warning no point in front => todo use internal points as germ ").write();
      if (*v.mesh.nface < 1) return;
      for (int f = 1; f <= *v.mesh.nface; ++f) {
        if (bf(1, f) < 1 || v.bnd.lfasu[f - 1] != g.isurf) continue;
        if (npfro == 0) {
          g.lpfro[npfro++] = bf(1, f);
          g.conpo[bf(1, f) - 1] = 1;
          v.stamps.base[bf(1, f) - 1] = f;
        }
        g.lefro[nefro++] = f;
      }
      if (npfro == 0) return;
    }
    const PointFilter& pf = g.filter;
    for (int i = 0; i < npfro; ++i) {
      int ierro = 0;
      inspoifilter(&v.mesh.ndimn, &pf.npoci, &pf.npocr, &pf.mocta, pf.nocta, v.mesh.npoin,
                   &g.lpfro[i], v.mesh.coord, pf.locta, pf.rocta, &ierro);
      if (ierro != 0)
        (say("  ## error: cannot insert point ip = ") << g.lpfro[i] << " in filter ").write();
    }
    (say(" intial front : npfro ") << npfro).write();
    const int npoi0 = *v.mesh.npoin;
    int nhdir = 0, negra = 0;
    const DirectionHeap heap{.mhdir = v.edges.medge / 7,
                             .width = 7,
                             .nhdir = &nhdir,
                             .lhdir = v.edges.ledge,
                             .rhdir = v.edges.vedge};
    const GermLinks links{.medg2 = g.medg2, .negra = &negra, .inpoed = v.edges.inpoed};
    generate_surface_points(v.opt, v.mesh, v.bnd, v.metric, r.meas, v.stamps,
                            {.isurf = g.isurf,
                             .npfro = npfro,
                             .lpfro = g.lpfro,
                             .lgerm = g.lgerm,
                             .conpo = g.conpo,
                             .lorder = lorder.data(),
                             .qorder = qorder.data()},
                            heap, p2adap ? nullptr : &links, pf, r.bs, r.bv, t.imem);
    int nnew = *v.mesh.npoin - npoi0;
    qsortri(&nnew, qorder.data(), lorder.data());
    r.report_approximation();

    int icomp = 0;
    const SurfacePointBatch batch{.npoi0 = npoi0,
                                  .isurf = g.isurf,
                                  .lgerm = g.lgerm,
                                  .nefro = g.nefro,
                                  .lefro = g.lefro,
                                  .nfree = g.nfree,
                                  .lfree = g.lfree};
    const TessellationTally tally{.icrit = g.icrit,
                                  .nins = t.nins,
                                  .nop = t.nop,
                                  .nrej = t.nrej,
                                  .merror = t.merror,
                                  .inser = t.inser,
                                  .memspa = r.memspa,
                                  .icomp = &icomp,
                                  .imem = t.imem};
    insert_surface_points(v.opt, g.niopt, g.iiopt, g.diopt, v.mesh, v.bnd, v.metric, r.meas,
                          v.stamps, v.lines.nsurf, v.lines.fxsurf, g.htar2, batch, lorder.data(),
                          r.bs, r.bv, tally);
    r.report_approximation();
    const int kept = r.keep_old_points_under_refused(npoi0, npoi0 + nnew);
    (say(" old points kept under refused points ") << kept).write();
    const int nins = *t.nins;
    const bool loud = v.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1] > 3;
    int nrem = 0;
    do {
      nrem = r.remove_old_points();
      r.swaps(t.nop);
      if (loud) r.histogram();
    } while (nrem > 0);
    if (*t.imem != 1) {
      const int again = r.retry_refused(npoi0, npoi0 + nnew, lorder.data(), batch, tally);
      (say(" refused points inserted on a second try ") << again).write();
    }
    if (loud) {
      say(" histogram with front ").write();
      r.histogram();
    }
    r.swaps(t.nop);
    r.report_approximation();
    (say(" rejection ") << *t.nrej << " inserted " << nins).write();
    for (int i = 1; i <= t.merror; ++i)
      if (t.inser[i - 1] >= 1) (say("    error ") << i << ": " << t.inser[i - 1]).write();
    say(" histogram with front ").write();
    r.histogram();
    if (v.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1] >= 2) r.dump(npoi0);
    *t.nins = nins;
  });
}

}  // namespace dravik::detail

extern "C" {

void kr_cartsrf(int64_t* izor, int* nopt, int* iopt, double* dopt, int* niopt, int* iiopt,
                double* diopt, int* ndimn, int* nnode, int* nconi, int* nconr, int* mpoin,
                int* melem, int* mface, int* mboun, int* npoin, int* nelem, int* nface, int* nboun,
                double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa,
                int* bconi, double* bconr, int* lpoib, int* base, int* lpoin, int* pmark,
                int* tmark, int* fmark, int* mark, double* met, double* metsrf, double* velem,
                double* qelem, double* helem, double* aface, double* qface, int* nsurf, int* fxsurf,
                int* isurf, int* ndomn, int* tagvol, int* /*bsurf*/, int* /*npsrf*/, int* /*psrfi*/,
                double* /*psrfr*/, int* icrit, double* htar2, int* iblmet, int* colpoi, int* coltet,
                int* lgerm, int* conpo, int* npfro, int* lpfro, int* nefro, int* lefro, int* nfree,
                int* lfree, int* medg2, int* medge, int* inpoed, double* vedge, int* ledge,
                int* npoci, int* npocr, int* mocta, int* nocta, int* locta, double* rocta,
                int* iback, int* npoib, int* nboub, int* nfacb, int* nedgb, int* np2ed,
                double* coorb, double* metbb, int* bfacb, int* lfasb, int* fsufb, double* rfacb,
                int* inpoeb, int* ledgb, int* hp2ed, int* lp2ed, int* lpobb, int* bboni,
                double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb, int* fbasb,
                int* nnodh, int* nnoeh, int* inpohb, int* bhacb, int* npobk, int* nbobk, int* nelbk,
                int* nfabk, double* coobk, int* lpbbk, int* bcibk, double* bcrbk, double* metbk,
                int* gerbk, int* intbk, int* esubk, int* bfabk, int* fsubk, int* lfabk,
                double* rfabk, int* marbk, int* tmrbk, int* fmrbk, double* /*disbk*/, double* dirbk,
                int* nins, int* nop, int* nrej, int* merror, int* inser, int* mrger, int* imem) {
  const auto back_ = dravik::detail::background_surface(
      iback, npoib, nboub, nfacb, nedgb, np2ed, coorb, metbb, bfacb, lfasb, fsufb, rfacb, inpoeb,
      ledgb, hp2ed, lp2ed, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb, nnodh, nnoeh,
      inpohb, bhacb);
  const auto bkm_ = dravik::detail::background_mesh(npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk,
                                                    bcrbk, metbk, gerbk, intbk, esubk, bfabk, fsubk,
                                                    lfabk, rfabk, marbk, tmrbk, fmrbk, dirbk);
  dravik::detail::MeshView v{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .lines = {.nsurf = nsurf, .fxsurf = fxsurf, .ndomn = ndomn, .tagvol = tagvol},
      .metric = {.met = met, .metsrf = metsrf, .iblmet = iblmet},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .edges = {.medge = *medge, .inpoed = inpoed, .ledge = ledge, .vedge = vedge},
      .back = &back_,
      .bkm = &bkm_};
  dravik::detail::regenerate_surface(v,
                                     {.isurf = *isurf,
                                      .niopt = niopt,
                                      .iiopt = iiopt,
                                      .diopt = diopt,
                                      .htar2 = *htar2,
                                      .icrit = icrit,
                                      .lgerm = lgerm,
                                      .conpo = conpo,
                                      .npfro = npfro,
                                      .lpfro = lpfro,
                                      .nefro = nefro,
                                      .lefro = lefro,
                                      .nfree = nfree,
                                      .lfree = lfree,
                                      .medg2 = *medg2,
                                      .filter = {.npoci = *npoci,
                                                 .npocr = *npocr,
                                                 .mocta = *mocta,
                                                 .nocta = nocta,
                                                 .locta = locta,
                                                 .rocta = rocta}},
                                     {.nins = nins,
                                      .nop = nop,
                                      .nrej = nrej,
                                      .merror = *merror,
                                      .inser = inser,
                                      .mrger = mrger,
                                      .imem = imem});
}

}  // extern "C"
