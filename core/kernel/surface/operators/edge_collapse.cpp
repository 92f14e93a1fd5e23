#include "core/kernel/surface/operators/edge_collapse.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/foundation/dump_names.h"
#include "core/foundation/exit.h"
#include "core/foundation/room_notes.h"
#include "core/foundation/work_storage.h"
#include "core/io/mesh_writers.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/mesh_view.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/services/metric_algebra/edge_length.h"
#include "core/kernel/services/ridge/edge_queries.h"
#include "core/kernel/services/ridge/work_space.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/surface/operators/edge_insertion.h"
#include "core/kernel/surface/operators/edge_operators.h"
#include "core/kernel/surface/operators/geometric_approximation.h"
#include "core/kernel/surface/operators/steiner_points.h"
#include "core/kernel/surface/operators/surface_detail.h"
#include "core/kernel/surface/surface_cavities/protected_domains.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/cavity/insmetgen.h"

namespace {

using dravik::detail::say;

constexpr int kNiopt = 500;
constexpr int kLines = 128;
constexpr int kStat = 10;
// Candidate targets of a collapse.
constexpr int kTargets = 128;

struct CollapseReport {
  int ipins, iprem;
  const int* con;
};

// Turn cosine above -1 by more than this: the line bends at the middle point. Points of a
// straight run, as CAD and mesh generators put them, stay far within it.
constexpr double kStraightRun = 1e-6;

// Whether the line p, q, r turns at q (a point of no length between does not).
bool line_bends(const double* p, const double* q, const double* r) {
  const double a[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
  const double b[3] = {r[0] - q[0], r[1] - q[1], r[2] - q[2]};
  const double la = dravik::detail::dot3(a, a), lb = dravik::detail::dot3(b, b);
  if (!(la > 0) || !(lb > 0)) return false;
  return dravik::detail::dot3(a, b) / std::sqrt(la * lb) + 1 > kStraightRun;
}

void report_broken_hash(const void* ctx) {
  const CollapseReport& r = *static_cast<const CollapseReport*>(ctx);
  (say("  ** internal: remsrfedge: re-inserting ipins succedded ") << r.ipins).write();
  (say("  removing iprem  ") << r.iprem).write();
  dravik::ffmt::List line = say("  bconi ");
  for (int k = 0; k < 6; ++k) line << r.con[k];
  line.write();
}

}  // namespace

namespace dravik::detail {

// kr_bestcoll over the gathered records; returns ipbst.
int best_collapse(int64_t* /*izor*/, int oncad, const WorkSurface& s, const BoundaryRecords& w,
                  const BackSurface& b, int* mark, int* pmark, int* fmark, int iprem, int* iconi,
                  int nfsup, const int* fasup, int nline, const int* line, double geoap0,
                  double targeo, double* geobst, double* gqbst, int* ierro) {
  *ierro = 0;
  int ipbst = 0;
  *gqbst = 1e30;
  *geobst = -1;
  // The candidates first: the check below stamps with marks of its own.
  const int m = ++*mark;
  int cand[kTargets], ncand = 0;
  for (int i = 0; i < nfsup && ncand < kTargets; ++i)
    for (int k = 1; k <= 3 && ncand < kTargets; ++k) {
      const int v = s.v(k, fasup[i]);
      if (v == iprem || pmark[v - 1] == m) continue;
      pmark[v - 1] = m;
      cand[ncand++] = v;
    }
  for (int c = 0; c < ncand; ++c) {
    const int v = cand[c];
    *iconi = w.kind_of(v);
    double q = 0, g = 0;
    *ierro = geoapp_of_new_faces(s, w, b, oncad, mark, pmark, fmark, v, *iconi, nfsup, fasup, nline,
                                 line, &q, &g);
    const bool fits = targeo <= 0 || g >= geoap0 || g >= targeo;
    if (*ierro == 0 && fits && q < *gqbst) {
      ipbst = v;
      *gqbst = q;
      *geobst = g;
    }
  }
  return ipbst;
}

namespace {

// The short edge an entry of the list names, the end kept and the end removed.
struct CollapseEntry {
  int f = 0, j = 0, g = 0, a = 0, b = 0, ka = 0, kb = 0;
  // Ridge type of the edge.
  int r = 0;
  // The worst face of each end's ball, for the choice and for the quality test.
  double qmax_a = 0, qmax_b = 0;
  // Ends of one kind: either may go, the other order is tried when the first fails.
  bool two_way = false;
  int keep = 0, iprem = 0, ipins = 0, last_error = 0, nfac0 = 0;
  int istat[kStat] = {};
  bool done = false, skip = false;
};

// How one try at collapsing an edge ended; kProceed lets the try go on to its next step.
enum class Try { kProceed, kSkip, kFailed, kDone, kRedo, kStop };

// One collapse of the short surface edges: the records it works on, the work its stages share
// (cavity options, the records of the step, the shell lists) and one stage per step of an edge.
class SurfaceEdgeCollapse {
 public:
  SurfaceEdgeCollapse(const EdgePassMesh& v, const double* htar2, double* gqmax, int* nelon,
                      int* edlon, const double* velon, int* nesho, int* edsho, const double* vesho,
                      int* nrem, int* nop, int* nrej, const int* merror, int* mrger, int* nffro,
                      int* lffro, int* nfwrk, int* lfwrk, int* memspa, int* imem)
      : v(v),
        htar2(htar2),
        gqmax(gqmax),
        nesho(nesho),
        edsho(edsho),
        nrem(nrem),
        nop(nop),
        nrej(nrej),
        merror(merror),
        mrger(mrger),
        memspa(memspa),
        imem(imem),
        targeo(v.opt.dopt[DRAVIK_DOPT_GEOMETRIC_APPROXIMATION - 1]),
        bs(back_surface(v)),
        w{v.mesh.nconi, v.mesh.nconr, v.bnd.lpoib, v.bnd.bconi, v.bnd.bconr},
        m(step_mesh(v, nelon, edlon, velon, nesho, edsho, vesho, nffro, lffro, nfwrk, lfwrk,
                    memspa)),
        steiner(steiner_mesh(m.opt, m.mesh, m.bnd, m.metric, m.meas, m.stamps, v.lines.nsurf,
                             v.lines.fxsurf)),
        bkv(back_volume(*v.bkm)) {}

  void set_up();
  void run();

 private:
  bool collapse_edge(int& k);
  bool classify(CollapseEntry& e);
  bool end_qualities(CollapseEntry& e);
  void choose_removed(CollapseEntry& e) const;
  bool collapse(CollapseEntry& e);
  Try try_collapse(CollapseEntry& e);
  Try pick_target(CollapseEntry& e, int nlin, int* colfac);
  bool stretches_line(const CollapseEntry& e, int nlin) const;
  Try fill_cavity(CollapseEntry& e, int mni, int nlinop, const int* colfac);
  bool record_collapse(CollapseEntry& e, int& k);
  bool ball(int ip, int f);
  bool fixed_surface() const;
  double worst_face() const {
    double q = 0;
    for (int i = 0; i < nfsup; ++i) q = std::max(q, v.meas.qface[shell->fasup[i] - 1]);
    return q;
  }
  int node(int j, int face) const { return v.bnd.bface[v.mesh.nnode * (face - 1) + j - 1]; }

  const EdgePassMesh& v;
  const double* htar2;
  double* gqmax;
  int *nesho, *edsho, *nrem, *nop, *nrej;
  const int* merror;
  int *mrger, *memspa, *imem;
  const double targeo;
  int oncad = 0;
  int iiopt[kNiopt] = {};
  double diopt[kNiopt] = {};
  const BackSurface bs;
  const BoundaryRecords w;
  const StepMesh m;
  const SteinerMesh steiner;
  const BackVolume bkv;
  // Leased for the run only.
  StepShell* shell = nullptr;
  const int mcav = kStepList, mline = kLines, nstat = kStat;
  int linep[2 * kLines];
  int nesup = 0, nfsup = 0;
  int bound = 0;
  bool compacted_for_room = false;
};

void SurfaceEdgeCollapse::set_up() {
  kr_getsrfoncad(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &oncad);
  step_options(10, iiopt, diopt);
}

void SurfaceEdgeCollapse::run() {
  dravik::run_entry([&] {
    StepShell leased(kStepList);
    shell = &leased;
    bound = *nesho;
    for (int k = 1; k <= bound; ++k)
      if (!collapse_edge(k)) break;
    shell = nullptr;
  });
}

// One entry of the list: the edge collapsed onto one of its ends. False ends the run; an edge
// taken again after a compaction steps k back.
bool SurfaceEdgeCollapse::collapse_edge(int& k) {
  CollapseEntry e{.f = edsho[2 * (k - 1)], .j = edsho[2 * (k - 1) + 1]};
  if (e.f <= 0 || node(1, e.f) <= 0) return true;
  if (!classify(e) || !end_qualities(e)) return true;
  choose_removed(e);
  const bool redo = collapse(e);
  if (*imem == 1) return false;
  if (redo) {
    // The same edge again on the compacted mesh.
    compact_step_mesh(m);
    if (k > *nesho) return false;
    bound = *nesho;
    --k;
    return true;
  }
  compacted_for_room = false;
  return record_collapse(e, k);
}

// The ends' kinds and the edge's ridge type; false skips an edge no collapse may touch.
bool SurfaceEdgeCollapse::classify(CollapseEntry& e) {
  e.g = v.bnd.fsufa[v.mesh.nnode * (e.f - 1) + e.j - 1];
  e.a = node(dravik::kernel::tri_lnoed[e.j - 1][0], e.f);
  e.b = node(dravik::kernel::tri_lnoed[e.j - 1][1], e.f);
  e.ka = w.kind_of(e.a);
  e.kb = w.kind_of(e.b);
  if (e.ka == 0 && e.kb == 0) return false;
  int ierr = 0;
  e.r = isridgedbg(v.opt.izor, &v.mesh.nconi, v.mesh.npoin, v.mesh.nboun, v.bnd.lpoib, v.bnd.bconi,
                   &e.a, &e.b, &ierr);
  if (ierr != 0) {
    (say("  ## ERROR: ISRIDGEDBG : FAILS IN REMSRFEDGE  ") << e.a << e.b).write();
    e.r = 0;
  }
  if (e.ka <= 1 && e.kb <= 1 && e.r == 0) return false;
  if (e.r != 0) {
    int rej = 0;
    if (v.opt.iopt[DRAVIK_IOPT_ADAPT_LINE - 1] <= 0) return false;
    kr_rejectline(v.opt.izor, v.lines.nline, v.lines.taglin, &e.a, &e.b, &rej, &ierr);
    if (rej != 0) return false;
  }
  return true;
}

// The worst face of each end's ball; false skips the edge when a ball of a two-way edge
// cannot be walked.
bool SurfaceEdgeCollapse::end_qualities(CollapseEntry& e) {
  e.two_way = e.ka == e.kb;
  if (ball(e.a, e.f)) {
    e.qmax_a = worst_face();
  } else if (e.two_way) {
    say("  ## ERROR: REMSRFEDGE: BALLFR3MC(1) FAILS ").write();
    (say("  POINT ") << e.a << "FACE " << e.f).write();
    return false;
  }
  if (ball(e.b, e.f)) {
    e.qmax_b = worst_face();
  } else if (e.two_way) {
    say("  ## ERROR: REMSRFEDGE: BALLFR_NM(2) FAILS ").write();
    (say("  POINT ") << e.b << "FACE " << e.f).write();
    if (dbugf >= 1)
      if (const std::string dump = dravik::detail::dump_name("surf.meshb"); !dump.empty())
        zmfwrtmshgeo(v.opt.izor, dump.c_str(), &v.mesh.ndimn, v.mesh.npoin, v.mesh.nelem,
                     v.mesh.nface, v.mesh.coord, v.mesh.intmat, v.mesh.esuel, v.bnd.bface,
                     v.bnd.fsufa, v.bnd.lfasu, v.mesh.nboun, v.bnd.bconi, v.bnd.bconr,
                     static_cast<int>(dump.size()));
    dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  return true;
}

// The end of the lower kind stays; of two like ends, the one with the better ball.
void SurfaceEdgeCollapse::choose_removed(CollapseEntry& e) const {
  if (e.ka < e.kb) {
    e.keep = e.a, e.iprem = e.b;
  } else if (e.kb < e.ka) {
    e.keep = e.b, e.iprem = e.a;
  } else if (e.qmax_b >= e.qmax_a) {
    e.keep = e.a, e.iprem = e.b;
  } else {
    e.keep = e.b, e.iprem = e.a;
  }
  e.ipins = e.keep;
}

// The collapse tried, in the other order too for a two-way edge. True when the room ran out
// once and a compaction is to take the edge again.
bool SurfaceEdgeCollapse::collapse(CollapseEntry& e) {
  bool swapped = false;
  for (;;) {
    switch (try_collapse(e)) {
      case Try::kSkip:
        e.skip = true;
        return false;
      case Try::kDone:
        e.done = true;
        return false;
      case Try::kRedo:
        return true;
      case Try::kFailed:
        // A failed try: the other order once for an edge of two like ends.
        if (e.two_way && !swapped) {
          swapped = true;
          std::swap(e.keep, e.iprem);
          e.ipins = e.keep;
          e.last_error = 0;
          continue;
        }
        return false;
      default:
        return false;
    }
  }
}

// One try: iprem's ball, the target it collapses onto, the cavity filled.
Try SurfaceEdgeCollapse::try_collapse(CollapseEntry& e) {
  if (!ball(e.iprem, e.f)) return Try::kSkip;
  if (rejectbl(v.lines.ndomn, v.lines.tagvol, &v.mesh.nnode, v.mesh.nelem, &nesup,
               shell->elsup.data(), v.meas.coltet) == -1)
    return Try::kFailed;
  // The ridge edges at iprem keep the geometric check off the line; the cavity operator
  // gets them only for a multi-connected edge or an open border, where no face across
  // carries them: otherwise it would take each of them out of the edge hash twice.
  int nlin = 0, mni = 0;
  if (e.r != 0) {
    int ierr = 0;
    lineedge(v.opt.izor, &v.mesh.nnode, &v.mesh.nconi, v.mesh.nboun, v.mesh.npoin, v.mesh.nface,
             v.bnd.bconi, v.bnd.lpoib, v.bnd.bface, v.bnd.fsufa, &e.iprem, &nfsup,
             shell->fasup.data(), &mline, &nlin, linep, &ierr);
    mni = e.r == 2 || (e.r == 1 && e.g == 0) ? 1 : 0;
  }
  const int nlinop = mni == 1 ? nlin : 0;
  if (fixed_surface()) return Try::kSkip;
  int colfac[1] = {w.kind_of(e.ipins)};
  const Try t = pick_target(e, nlin, colfac);
  if (t != Try::kProceed) return t;
  return fill_cavity(e, mni, nlinop, colfac);
}

// The point iprem collapses onto: the best of its ball for a surface point, else the kept end
// if the new faces approximate the surface well enough.
Try SurfaceEdgeCollapse::pick_target(CollapseEntry& e, int nlin, int* colfac) {
  const WorkSurface s{v.mesh.ndimn, v.mesh.nnode, *v.mesh.npoin, v.mesh.coord,
                      v.bnd.bface,  v.bnd.fsufa,  v.bnd.lfasu,   v.metric.met};
  const double geoap0 = geoapp_of_faces(s, w, bs, oncad, nfsup, shell->fasup.data());
  int ierr = 0;
  if (w.kind_of(e.iprem) == 2) {
    double geobst = 0, gqbst = 0;
    int iconi = 0;
    e.ipins = best_collapse(v.opt.izor, oncad, s, w, bs, v.stamps.mark, v.stamps.pmark,
                            v.stamps.fmark, e.iprem, &iconi, nfsup, shell->fasup.data(), nlin,
                            linep, geoap0, targeo, &geobst, &gqbst, &ierr);
    if (e.ipins == 0) return Try::kSkip;
    colfac[0] = iconi;
    return Try::kProceed;
  }
  double geoap1 = 0;
  const int iconi = w.kind_of(e.ipins);
  ierr =
      geoapp_of_new_faces(s, w, bs, oncad, v.stamps.mark, v.stamps.pmark, v.stamps.fmark, e.ipins,
                          iconi, nfsup, shell->fasup.data(), nlin, linep, gqmax, &geoap1);
  if (*gqmax > 100000 && *gqmax > e.qmax_a && *gqmax > e.qmax_b) {
    ++*nrej;
    return Try::kSkip;
  }
  if (ierr != 0 && geoap0 > 0) return Try::kSkip;
  if (targeo > 0 && geoap1 < geoap0 && geoap1 < targeo) return Try::kFailed;
  return stretches_line(e, nlin) ? Try::kFailed : Try::kProceed;
}

// Collapsing iprem onto ipins joins the line edges at iprem into edges at ipins. Where the line
// bends at iprem and a line edge there already has the size asked, the line must not get an
// edge longer than it: a chain of collapses along a rim would otherwise cut across the curve by
// several sizes, and no later pass brings the line back onto it. On a straight run the joined
// edge lies on the line and its length is left to the size passes: refusing it there only keeps
// short line edges, and the mesh around them fine, when a coarse size is asked.
bool SurfaceEdgeCollapse::stretches_line(const CollapseEntry& e, int nlin) const {
  if (e.r == 0 || nlin < 1) return false;
  const int law = 1;
  const auto at = [&](int p) { return v.mesh.coord + 3 * static_cast<std::ptrdiff_t>(p - 1); };
  const auto length = [&](int a, int b) {
    return getlenedg3(at(a), v.metric.met + 6 * static_cast<std::ptrdiff_t>(a - 1), at(b),
                      v.metric.met + 6 * static_cast<std::ptrdiff_t>(b - 1), &law);
  };
  double replaced = 0, joined = 0;
  bool bends = false;
  for (int l = 0; l < nlin; ++l) {
    const int other = linep[2 * l];
    replaced = std::max(replaced, length(other, e.iprem));
    if (other == e.ipins) continue;
    joined = std::max(joined, length(other, e.ipins));
    bends = bends || line_bends(at(other), at(e.iprem), at(e.ipins));
  }
  return bends && replaced >= 1 && joined > replaced;
}

// The cavity of iprem filled from ipins, with a Steiner point below a refused one.
Try SurfaceEdgeCollapse::fill_cavity(CollapseEntry& e, int mni, int nlinop, const int* colfac) {
  const double hloc2 =
      collapse_height_target(m, *htar2, e.ipins, e.iprem, nesup, shell->elsup.data());
  const int zero = 0;
  inssethtar2(&kNiopt, iiopt, diopt, &hloc2);
  inssetdebug(&kNiopt, iiopt, diopt, &zero);
  e.nfac0 = *v.mesh.nface;
  const int nfsu0 = nfsup;
  std::copy(shell->fasup.data(), shell->fasup.data() + nfsup, shell->gefac.data());
  const int ngefa = 0;
  double rstat[kStat] = {};
  std::fill(e.istat, e.istat + kStat, 0);
  // A first refusal for room is answered by a compaction and the same edge again.
  HeldRoomNotes held;
  insert_in_cavity(
      cavity_mesh(v.opt.izor, &kNiopt, iiopt, diopt, v.mesh, v.bnd, v.metric, v.meas, v.stamps,
                  {.ipoi1 = e.ipins,
                   .ngefa = ngefa,
                   .gefac = shell->gefac.data(),
                   .nsurf = v.lines.nsurf,
                   .blref = v.lines.fxsurf,
                   .colpoi = v.meas.colpoi,
                   .colfac = colfac}),
      {.mni = mni, .mline = mline, .nline = nlinop, .linep = linep},
      {.mfsup = mcav,
       .nfsup = &nfsup,
       .fasup = shell->fasup.data(),
       .mesup = mcav,
       .nesup = &nesup,
       .elsup = shell->elsup.data(),
       .imem = imem,
       .nstat = nstat,
       .istat = e.istat,
       .rstat = rstat,
       .ierro = &e.last_error});
  if (*imem != 1 && e.last_error != 0 && *v.mesh.nelem > 0) {
    int iblsf = 1;
    e.last_error = insert_steiner_below(steiner, iiopt, diopt,
                                        {.ipins = e.ipins,
                                         .htar2 = hloc2,
                                         .ngefa = nfsu0,
                                         .gefac = shell->gefac.data(),
                                         .mfsup = mcav,
                                         .nfsup = &nfsup,
                                         .fasup = shell->fasup.data(),
                                         .mesup = mcav,
                                         .nesup = &nesup,
                                         .elsup = shell->elsup.data()},
                                        bkv, &iblsf, imem);
  }
  // Out of room, in the collapse or in its Steiner point.
  if (*imem == 1) {
    // Room freed so far covers the need: compact and take the edge again, once.
    if (!compacted_for_room && memspa[4] >= e.istat[4] && memspa[6] >= e.istat[5]) {
      held.forget();
      compacted_for_room = true;
      *imem = 0;
      return Try::kRedo;
    }
    say("  ## ERROR: ADAPSURF: MERSRFEDGE: NO MORE AVAILABLE SPACE").write();
    note_short_of_room();
    return Try::kStop;
  }
  return e.last_error == 0 ? Try::kDone : Try::kFailed;
}

// A refused collapse counted; a done one recorded, its faces listed and the hash checked, with
// a compaction when the memory areas ask for one. False ends the run.
bool SurfaceEdgeCollapse::record_collapse(CollapseEntry& e, int& k) {
  if (e.skip) return true;
  if (!e.done) {
    if (e.last_error != 0) {
      ++*nrej;
      if (e.last_error >= 1 && e.last_error <= *merror) ++mrger[e.last_error - 1];
    }
    return true;
  }
  v.stamps.lpoin[e.ipins - 1] = e.ipins;
  const bool listed = append_new_faces(m, e.nfac0);
  ++*nrem;
  ++*nop;
  const CollapseReport rep{e.ipins, e.iprem,
                           v.bnd.bconi + v.mesh.nconi * (v.bnd.lpoib[e.ipins - 1] - 1)};
  check_hash_after(m, e.ipins, e.nfac0, "surf-remsrf", report_broken_hash, &rep);
  if (!listed) {
    *imem = 1;
    return false;
  }
  addmemspace(&nstat, e.istat, memspa);
  if (dotass(memspa) == 1) {
    compact_step_mesh(m);
    if (k > *nesho) return false;
    bound = *nesho;
    --k;
  }
  return true;
}

// The ball of ip from face f into the lists; false when the walk fails.
bool SurfaceEdgeCollapse::ball(int ip, int f) {
  int ierr = 0;
  const int ielge = node(4, f);
  ball3mc(&v.mesh.nnode, v.mesh.npoin, v.mesh.nface, v.mesh.nelem, v.bnd.bface, v.bnd.fsufa,
          v.mesh.intmat, v.mesh.esuel, v.stamps.fmark, v.stamps.tmark, v.stamps.mark, &ip, &f,
          &ielge, &mcav, &nesup, shell->elsup.data(), shell->ilsup.data(), &mcav, &nfsup,
          shell->fasup.data(), shell->ifsup.data(), &ierr);
  return ierr == 0;
}

// A face of the ball on a surface the pass keeps fixed.
bool SurfaceEdgeCollapse::fixed_surface() const {
  bool fixed = false;
  for (int i = 0; i < nfsup && !fixed; ++i) {
    const int ref = v.bnd.lfasu[shell->fasup[i] - 1];
    fixed = ref >= 1 && ref <= *v.lines.nsurf && v.lines.fxsurf[ref - 1] != 0;
  }
  return fixed;
}

}  // namespace

void collapse_surface_edges(const EdgePassMesh& v, int* icrit, const double* htar2, double* gqmax,
                            int* nelon, int* edlon, const double* velon, int* nesho, int* edsho,
                            const double* vesho, int* nrem, int* nop, int* nrej, const int* merror,
                            int* mrger, int* nffro, int* lffro, int* nfwrk, int* lfwrk, int* memspa,
                            int* imem) {
  *icrit = 1;
  if (*nesho < 1) return;
  SurfaceEdgeCollapse pass(v, htar2, gqmax, nelon, edlon, velon, nesho, edsho, vesho, nrem, nop,
                           nrej, merror, mrger, nffro, lffro, nfwrk, lfwrk, memspa, imem);
  pass.set_up();
  pass.run();
}

}  // namespace dravik::detail

using dravik::detail::BoundaryRecords;
using dravik::detail::WorkSurface;

extern "C" {

void kr_bestcoll(int64_t* izor, const int* oncad, const int* ndimn, const int* nnode,
                 const int* nconi, const int* nconr, const int* npoin, const int* /*nboun*/,
                 const int* /*nface*/, const double* coord, const int* lpoib, const int* bconi,
                 const double* bconr, const double* met, const int* bface, const int* fsufa,
                 const int* lfasu, int* mark, int* pmark, int* fmark, const int* iprem, int* iconi,
                 const int* nfsup, const int* fasup, const int* nline, const int* line,
                 const int* npoib, const int* nboub, const int* nfacb, const int* nedgb,
                 const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb,
                 const double* rfacb, const int* inpoeb, const int* ledgb, const int* lpobb,
                 const int* bboni, const double* bbonr, int* markb, int* pmarb, int* fmarb,
                 int* emarb, const int* fbasb, const int* nnodh, const int* nnoeh,
                 const int* inpohb, const int* bhacb, const double* geoap0, const double* targeo,
                 int* ipbst, double* geobst, double* gqbst, int* ierro) {
  const WorkSurface s{*ndimn, *nnode, *npoin, coord, bface, fsufa, lfasu, met};
  const BoundaryRecords w{*nconi, *nconr, lpoib, bconi, bconr};
  *ipbst = dravik::detail::best_collapse(
      izor, *oncad, s, w,
      dravik::detail::back_surface_arguments(*ndimn, *nnode, *nconi, *nconr, npoib, nboub, nfacb,
                                             nedgb, coorb, bfacb, lfasb, fsufb, rfacb, inpoeb,
                                             ledgb, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb,
                                             fbasb, nnodh, nnoeh, inpohb, bhacb),
      mark, pmark, fmark, *iprem, iconi, *nfsup, fasup, *nline, line, *geoap0, *targeo, geobst,
      gqbst, ierro);
}

void remsrfedge(
    int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn, const int* nnode,
    const int* nconi, const int* nconr, const int* mpoin, const int* melem, const int* mface,
    const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord, int* intmat,
    int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib,
    int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
    double* velem, double* qelem, double* helem, double* aface, double* qface, const int* nsurf,
    const int* fxsurf, const int* /*blref*/, const int* nline, const int* taglin, const int* ndomn,
    const int* tagvol, int* icrit, const double* /*dosiz*/, const double* /*upsiz*/,
    const double* htar2, const double* /*tolqua*/, double* gqmax, const double* /*solqua*/,
    const double* /*sqmax*/, int* nelon, int* edlon, const double* velon, int* nesho, int* edsho,
    const double* vesho, const int* /*iblmet*/, int* colpoi, int* coltet, const int* /*iback*/,
    const int* npoib, const int* nboub, const int* nfacb, const int* nedgb, const double* coorb,
    const int* bfacb, const int* lfasb, const int* fsufb, const double* rfacb, const int* inpoeb,
    const int* ledgb, const int* lpobb, const int* bboni, const double* bbonr, int* markb,
    int* pmarb, int* fmarb, int* emarb, const int* fbasb, const int* nnodh, const int* nnoeh,
    const int* inpohb, const int* bhacb, int* nrem, int* nop, int* nrej, const int* merror,
    int* mrger, int* nffro, int* lffro, int* nfwrk, int* lfwrk, const int* npobk, const int* nbobk,
    const int* nelbk, const int* nfabk, const double* coobk, const int* lpbbk, const int* bcibk,
    const double* bcrbk, const double* metbk, int* gerbk, const int* intbk, const int* esubk,
    const int* bfabk, const int* fsubk, const int* lfabk, const double* rfabk, int* marbk,
    int* tmrbk, int* fmrbk, int* memspa, int* imem) {
  const auto back_ = dravik::detail::background_surface(
      nullptr, npoib, nboub, nfacb, nedgb, nullptr, coorb, nullptr, bfacb, lfasb, fsufb, rfacb,
      inpoeb, ledgb, nullptr, nullptr, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb,
      nnodh, nnoeh, inpohb, bhacb);
  const auto bkm_ = dravik::detail::background_mesh(npobk, nbobk, nelbk, nfabk, coobk, lpbbk, bcibk,
                                                    bcrbk, metbk, gerbk, intbk, esubk, bfabk, fsubk,
                                                    lfabk, rfabk, marbk, tmrbk, fmrbk, nullptr);
  const dravik::detail::EdgePassMesh v{
      .opt = {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .lines = {.nline = nline,
                .nsurf = nsurf,
                .fxsurf = fxsurf,
                .taglin = taglin,
                .ndomn = ndomn,
                .tagvol = tagvol},
      .metric = {.met = met},
      .meas = dravik::detail::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
      .stamps = dravik::detail::argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
      .back = &back_,
      .bkm = &bkm_};
  dravik::detail::collapse_surface_edges(v, icrit, htar2, gqmax, nelon, edlon, velon, nesho, edsho,
                                         vesho, nrem, nop, nrej, merror, mrger, nffro, lffro, nfwrk,
                                         lfwrk, memspa, imem);
}

}  // extern "C"
