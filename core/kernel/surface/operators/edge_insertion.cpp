#include "core/kernel/surface/operators/edge_insertion.h"

#include <algorithm>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/room_notes.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/mesh_view.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/metric/sources/sources.h"
#include "core/kernel/services/normals/side_normals.h"
#include "core/kernel/services/ridge/edge_queries.h"
#include "core/kernel/services/ridge/work_space.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/surface/operators/boundary_filters.h"
#include "core/kernel/surface/operators/edge_operators.h"
#include "core/kernel/surface/operators/edge_point.h"
#include "core/kernel/surface/operators/point_projection.h"
#include "core/kernel/surface/operators/steiner_points.h"
#include "core/kernel/surface/operators/surface_cavity.h"
#include "core/kernel/surface/operators/surface_detail.h"
#include "core/kernel/surface/surface_cavities/protected_domains.h"
#include "core/kernel/surface/surface_cavities/surface_to_volume.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/cavity/insmetgen.h"
#include "core/mesh/hash_ridges.h"

namespace {

using dravik::detail::say;

constexpr int kNiopt = 500;
// Ridge segments of a line cavity, contour vertices of a surface cavity.
constexpr int kLines = 128;
constexpr int kStat = 20;

// Why an entry was rejected.
enum Rejection { kClose, kProj, kCav, kLincav, kIns, kRejections };

struct Report {
  int ipins, iconi, isur0, isur1, is1, is2, ityp;
  const int* newcon;
  const int* con1;
  const int* con2;
};

void report_broken_hash(const void* ctx) {
  const Report& r = *static_cast<const Report*>(ctx);
  (say("  ** internal: inssrfedge: inserting ipins succedded ") << r.ipins).write();
  (say("  iconi ") << r.iconi << " isurf " << r.isur0 << r.isur1).write();
  auto record = [](const char* head, const int* con) {
    dravik::ffmt::List line = say(head);
    for (int k = 0; k < 6; ++k) line << con[k];
    line.write();
  };
  record("  bconi ", r.newcon);
  (say(" from edges ") << r.is1 << r.is2).write();
  record("  bconi ", r.con1);
  record("  bconi ", r.con2);
  (say("  isridge ") << r.ityp).write();
}

}  // namespace

namespace dravik::detail {
namespace {

// The long edge an entry of the list names, and the point that splits it.
struct EdgeEntry {
  int i = 0, f = 0, k = 0, ielem = 0, f2 = 0, is1 = 0, is2 = 0;
  // Ridge type of the edge; a ridge point is a line point (iconi 1) on its line.
  int ityp = 0, iconi = 2, nlin = 0, mni = 0, iline = -1, isur0 = 0, isur1 = 0;
  int npoi1 = 0, nbou1 = 0, ipins = 0, ibins = 0;
  // The cavity of the point and the face count before it was filled.
  int nfac0 = 0, nesup = 0, nfsup = 0;
};

// How one try at filling an entry's cavity ended.
enum class Attempt { kInserted, kRefused, kRetry, kRedo };

// One insertion of points on the long surface edges: the records it works on, the work its
// stages share (cavity options, the records of the step, the shell lists, the tallies) and
// one stage per step of an entry.
class SurfaceEdgeInsertion {
 public:
  SurfaceEdgeInsertion(const EdgePassMesh& v, const double* htar2, int* nelon, int* edlon,
                       const double* velon, int* nesho, int* edsho, const double* vesho, int* nins,
                       int* nop, int* nrej, const int* merror, int* inser, int* nffro, int* lffro,
                       int* nfwrk, int* lfwrk, int* memspa, int* imem)
      : v(v),
        htar2(htar2),
        nelon(nelon),
        edlon(edlon),
        nins(nins),
        nop(nop),
        nrej(nrej),
        merror(merror),
        inser(inser),
        memspa(memspa),
        imem(imem),
        targeo(v.opt.dopt[DRAVIK_DOPT_GEOMETRIC_APPROXIMATION - 1]),
        stopt{v.opt.iopt[DRAVIK_IOPT_STEINER - 1], v.opt.iopt[DRAVIK_IOPT_STEINER_STRICT - 1]},
        iucad(v.opt.iopt[DRAVIK_IOPT_USER_CAD - 1]),
        bs(back_surface(v)),
        m(step_mesh(v, nelon, edlon, velon, nesho, edsho, vesho, nffro, lffro, nfwrk, lfwrk,
                    memspa)),
        steiner(steiner_mesh(m.opt, m.mesh, m.bnd, m.metric, m.meas, m.stamps, v.lines.nsurf,
                             v.layer.blref)),
        bkv(back_volume(*v.bkm)) {}

  void set_up();
  void run();
  void report() const;

 private:
  bool split_edge(int& i);
  bool room_for_point();
  bool classify(EdgeEntry& e);
  bool place_point(EdgeEntry& e);
  bool edge_shell(EdgeEntry& e);
  bool surface_point_cavity(EdgeEntry& e);
  bool line_point_cavity(EdgeEntry& e);
  Attempt fill_cavity(EdgeEntry& e, bool& retried);
  int insert_point(EdgeEntry& e, int ngefa);
  bool record_point(EdgeEntry& e, int& i);
  int node(int j, int face) const { return v.bnd.bface[v.mesh.nnode * (face - 1) + j - 1]; }
  void reject(const EdgeEntry& e, Rejection why, bool mark_entry) {
    ++rejected[why];
    ++*nrej;
    if (mark_entry) edlon[2 * (e.i - 1)] = 0;
  }

  const EdgePassMesh& v;
  const double* htar2;
  int *nelon, *edlon, *nins, *nop, *nrej;
  const int* merror;
  int *inser, *memspa, *imem;
  const double targeo;
  const int stopt[2];
  const int iucad;
  int oncad = 0, insgrad = 0;
  int iiopt[kNiopt] = {};
  double diopt[kNiopt] = {};
  BackSurface bs;
  const StepMesh m;
  const SteinerMesh steiner;
  const BackVolume bkv;
  int rejected[kRejections] = {};
  int ncomp = 0, count = 0;
  // Leased for the run only.
  StepShell* shell = nullptr;
  const int mcav = kStepList, mline = kLines, nstat = kStat;
  int linep[2 * kLines], levoi[kLines];
  bool compacted_for_room = false;
};

void SurfaceEdgeInsertion::set_up() {
  kr_getsrfoncad(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &oncad);
  kr_getsrfinsgrad(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &insgrad);
  const int one = 1;
  step_options(50, iiopt, diopt);
  inssetnoremline(&kNiopt, iiopt, diopt, &one);
  bs.np2ed = *v.back->np2ed;
  bs.hp2ed = v.back->hp2ed;
  bs.lp2ed = v.back->lp2ed;
}

void SurfaceEdgeInsertion::run() {
  dravik::run_entry([&] {
    StepShell leased(kStepList);
    shell = &leased;
    for (int i = 1; i <= *nelon; ++i)
      if (!split_edge(i)) break;
    shell = nullptr;
  });
}

// One entry of the list: the edge split by a new point in its cavity. False ends the run; an
// entry taken again after a compaction steps i back.
bool SurfaceEdgeInsertion::split_edge(int& i) {
  EdgeEntry e{.i = i, .f = edlon[2 * (i - 1)]};
  if (e.f <= 0 || node(1, e.f) <= 0) return true;
  e.k = edlon[2 * (i - 1) + 1];
  e.ielem = node(4, e.f);
  e.f2 = v.bnd.fsufa[v.mesh.nnode * (e.f - 1) + e.k - 1];
  e.is1 = node(dravik::kernel::tri_lnoed[e.k - 1][0], e.f);
  e.is2 = node(dravik::kernel::tri_lnoed[e.k - 1][1], e.f);
  if (!room_for_point()) {
    --i;
    return true;
  }
  if (!classify(e) || !place_point(e)) return true;

  bool retried = false, inserted = false, redo = false;
  for (;;) {
    if (!edge_shell(e)) break;
    const int nfsup0 = e.nfsup;
    const int kind = v.bnd.bconi[v.mesh.nconi * (e.ibins - 1) + 3];
    if (!(kind == 2 ? surface_point_cavity(e) : line_point_cavity(e))) break;
    if (e.nesup == 0 && *v.mesh.nelem > 0) {
      (say("  ** internal : invalid volume cavity ... ") << e.nfsup << e.nesup << *v.mesh.nelem)
          .write();
      (say(" ipins  ") << e.ipins << " iconi " << e.iconi << " nfsup0 " << nfsup0).write();
    }
    if (rejectbl(v.lines.ndomn, v.lines.tagvol, &v.mesh.nnode, v.mesh.nelem, &e.nesup,
                 shell->elsup.data(), v.meas.coltet) == -1)
      break;
    const Attempt a = fill_cavity(e, retried);
    if (a == Attempt::kRetry) continue;
    inserted = a == Attempt::kInserted;
    redo = a == Attempt::kRedo;
    break;
  }
  if (*imem == 1) return false;
  if (redo) {
    --i;
    return true;
  }
  compacted_for_room = false;
  if (!inserted) {
    // The slot stays free (or, once a Steiner point counted it, dead until compaction).
    v.bnd.lpoib[e.ipins - 1] = 0;
    return true;
  }
  return record_point(e, i);
}

// Room for one more point and boundary record; false when a compaction made it and the entry is
// to be taken again.
bool SurfaceEdgeInsertion::room_for_point() {
  if (*v.mesh.npoin + 1 <= v.mesh.mpoin && *v.mesh.nboun + 1 <= v.mesh.mboun) return true;
  if (memspa[0] > 0 && memspa[2] > 0) {
    ++ncomp;
    compact_step_mesh(m);
    return false;
  }
  // A surface that fills the arrays is not adapted: ending the pass here would hand on a
  // mesh stopped half way as a success.
  say("  ## ERROR: KR_ADAPSURF: INSSRFEDGE: ").write();
  (say("  CANNOT INSERT NEW POINT ") << *v.mesh.npoin).write();
  say("  USE -imem TO INCREASE MEMORY OR CORRECT THE METRIC ").write();
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_MEMORY);
}

// A ridge edge splits on its line, a surface edge on its surface; false skips the entry.
bool SurfaceEdgeInsertion::classify(EdgeEntry& e) {
  int ierr = 0;
  e.ityp = isridgedbg(v.opt.izor, &v.mesh.nconi, v.mesh.npoin, v.mesh.nboun, v.bnd.lpoib,
                      v.bnd.bconi, &e.is1, &e.is2, &ierr);
  if (ierr != 0) {
    (say("  ## ERROR: INSSRFEDGE: ISRDIGEDBG FAILS ") << e.is1 << e.is2).write();
    e.ityp = 0;
  }
  e.isur0 = v.bnd.lfasu[e.f - 1];
  e.isur1 = e.isur0;
  if (e.ityp != 0) {
    int rej = 0;
    if (v.opt.iopt[DRAVIK_IOPT_ADAPT_LINE - 1] < 1) return false;
    kr_rejectline(v.opt.izor, v.lines.nline, v.lines.taglin, &e.is1, &e.is2, &rej, &ierr);
    if (rej != 0) return false;
    e.iconi = 1;
    linep[0] = e.is1;
    linep[1] = e.is2;
    e.nlin = 1;
    e.mni = e.ityp == 2 ? 1 : 0;
    int lo = std::min(e.is1, e.is2), hi = std::max(e.is1, e.is2), fnd = 0;
    glofndrefefr(v.opt.izor, &lo, &hi, &fnd, &e.iline);
    if (e.f2 > 0) e.isur1 = v.bnd.lfasu[e.f2 - 1];
  } else if (v.opt.iopt[DRAVIK_IOPT_LINE_ONLY - 1] == 1) {
    return false;
  }
  return true;
}

// The new point on the edge, projected and kept off the boundary; false skips the entry.
bool SurfaceEdgeInsertion::place_point(EdgeEntry& e) {
  // The normals at the ends, on the side of face f for corners and line points.
  double norm[2][3];
  for (int j = 0; j < 2; ++j) {
    int ip = j == 0 ? e.is1 : e.is2, ib = v.bnd.lpoib[ip - 1], face = e.f, nnmet = 6, err = 0;
    if (v.bnd.bconi[v.mesh.nconi * (ib - 1) + 3] <= 1) {
      srfsidepoinormal(v.opt.izor, &v.mesh.ndimn, &v.mesh.nnode, &v.mesh.nconi, &v.mesh.nconr,
                       &nnmet, v.mesh.npoin, v.mesh.nface, v.mesh.nboun, v.mesh.coord, v.bnd.bface,
                       v.bnd.lfasu, v.bnd.fsufa, v.bnd.bconi, v.bnd.bconr, v.bnd.lpoib,
                       v.stamps.pmark, v.stamps.fmark, v.stamps.mark, &ip, &face, norm[j], &err);
    } else {
      for (int c = 0; c < 3; ++c) norm[j][c] = v.bnd.bconr[v.mesh.nconr * (ib - 1) + 2 + c];
    }
  }
  e.npoi1 = *v.mesh.npoin + 1;
  e.nbou1 = *v.mesh.nboun + 1;
  double normal[3];
  int ierr = edge_split_point(insgrad, v.mesh.nconi, v.mesh.mpoin, v.mesh.mboun, v.mesh.coord,
                              v.bnd.lpoib, v.bnd.bconi, v.metric.met,
                              {.ipoi1 = e.is1,
                               .ipoi2 = e.is2,
                               .isur0 = e.isur0,
                               .isur1 = e.isur1,
                               .norm1 = norm[0],
                               .norm2 = norm[1],
                               .ipnew = e.npoi1,
                               .ibnew = e.nbou1},
                              normal, bkv);
  if (ierr == 0)
    ierr = project_new_point(v.opt.izor, iucad, v.mesh.nconi, v.mesh.nconr, v.mesh.coord,
                             v.bnd.lpoib, v.bnd.bconi, v.bnd.bconr, bs, e.is1, e.is2, e.iconi,
                             e.isur0, e.isur1, e.iline, normal, e.npoi1, e.nbou1);
  if (ierr != 0) {
    v.bnd.lpoib[e.npoi1 - 1] = 0;
    reject(e, kProj, true);
    return false;
  }
  if (e.iconi == 2) {
    const int near[2] = {e.f, e.f2}, nnear = 2;
    int insert = 1;
    testonedbdrylst(v.opt.izor, &v.mesh.ndimn, &v.mesh.nnode, &e.npoi1, v.mesh.nface, v.mesh.coord,
                    v.metric.met, v.bnd.bface, v.bnd.fsufa, &e.npoi1, &nnear, near, &insert);
    if (insert == 0) {
      v.bnd.lpoib[e.npoi1 - 1] = 0;
      reject(e, kClose, true);
      return false;
    }
  }
  e.ipins = e.npoi1;
  e.ibins = v.bnd.lpoib[e.ipins - 1];
  if (e.ibins < 1) {
    (say(" ** ipins, ibins ") << e.ipins << e.ibins << " istei " << 0).write();
    (say(" npoi1,nbou1 ") << e.npoi1 << e.nbou1 << e.iconi << v.mesh.mboun).write();
    say(" fatal error !! ").write();
    // No record to insert the point with.
    reject(e, kProj, true);
    return false;
  }
  return true;
}

// The elements and boundary faces around the edge; false when there are none to fill, or a
// fixed surface holds them.
bool SurfaceEdgeInsertion::edge_shell(EdgeEntry& e) {
  int ierr = 0, iopen = 0, idiag = 0, ielge = e.ielem;
  shell3mc(&v.mesh.nnode, v.mesh.nface, v.mesh.nelem, v.bnd.bface, v.bnd.fsufa, v.mesh.intmat,
           v.mesh.esuel, v.stamps.fmark, v.stamps.tmark, v.stamps.mark, &e.is1, &e.is2, &e.f,
           &ielge, &mcav, &e.nesup, shell->elsup.data(), shell->ilsup.data(), &mcav, &e.nfsup,
           shell->fasup.data(), &ierr, &idiag, &iopen);
  if (ierr != 0) {
    say("  ## ERROR: INSSRFEDGE: SHELLMC(3) FAILS ").write();
    (say("  POINT ") << e.ipins << "FACE " << e.f).write();
    return false;
  }
  if (e.nfsup == 0) {
    (say("  ## ERROR: INSSRFEDGE: EDGE ") << e.is1 << e.is2).write();
    say("  IS A VOLUME EDGE ").write();
    (say(" face ") << e.f << "=" << node(1, e.f) << node(2, e.f) << node(3, e.f)).write();
    (say(" edge ") << e.is1 << e.is2 << " nfsup " << e.nfsup).write();
    return false;
  }
  bool fixed = false;
  for (int j = 0; j < e.nfsup && !fixed; ++j) {
    const int ref = v.bnd.lfasu[shell->fasup[j] - 1];
    fixed = ref >= 1 && ref <= *v.lines.nsurf && v.lines.fxsurf[ref - 1] != 0;
  }
  return !fixed;
}

// The cavity of a surface point: its faces, filtered for distance, then its elements.
bool SurfaceEdgeInsertion::surface_point_cavity(EdgeEntry& e) {
  const WorkSurface s{v.mesh.ndimn, v.mesh.nnode, e.npoi1,     v.mesh.coord,
                      v.bnd.bface,  v.bnd.fsufa,  v.bnd.lfasu, v.metric.met};
  const BoundaryRecords w{v.mesh.nconi, v.mesh.nconr, v.bnd.lpoib, v.bnd.bconi, v.bnd.bconr};
  // The distance filters read the faces alone: a point they refuse costs no volume
  // cavity, which on a cavity of thousands of faces is a large share of the work.
  const int ierr =
      surface_cavity_faces(v.opt.izor, oncad, targeo, s, w, bs, e.nbou1, nullptr, e.ipins,
                           v.stamps.pmark, v.stamps.fmark, v.stamps.mark, kSurfaceCavityFaces,
                           &e.nfsup, shell->fasup.data(), shell->gefac.data());
  if (ierr != 0 || e.nfsup == 0) {
    reject(e, kCav, true);
    return false;
  }
  int insert = 1, nevoi = 0;
  testonedbdrylst(v.opt.izor, &v.mesh.ndimn, &v.mesh.nnode, &e.npoi1, v.mesh.nface, v.mesh.coord,
                  v.metric.met, v.bnd.bface, v.bnd.fsufa, &e.ipins, &e.nfsup, shell->fasup.data(),
                  &insert);
  if (insert != 0)
    filterlenvoi(v.opt.izor, &v.mesh.ndimn, &v.mesh.nnode, &v.mesh.nconi, &e.npoi1, &e.nbou1,
                 v.mesh.nface, v.mesh.coord, v.metric.met, v.bnd.lpoib, v.bnd.bconi, v.bnd.bface,
                 v.bnd.fsufa, v.stamps.mark, v.stamps.pmark, v.stamps.fmark, &e.ipins, &e.nfsup,
                 shell->fasup.data(), &mline, &nevoi, levoi, &insert);
  if (insert == 0) {
    reject(e, kClose, true);
    return false;
  }
  if (surface_cavity_volume(s, *v.mesh.nelem, *v.mesh.nface, v.mesh.intmat, v.mesh.esuel,
                            v.stamps.pmark, v.stamps.fmark, v.stamps.tmark, v.stamps.mark, &e.nfsup,
                            shell->fasup.data(), mcav, &e.nesup, shell->elsup.data()) != 0) {
    reject(e, kCav, true);
    return false;
  }
  return true;
}

// The cavity of a line point: its faces along the line, its elements, filtered for length.
bool SurfaceEdgeInsertion::line_point_cavity(EdgeEntry& e) {
  const WorkSurface s{v.mesh.ndimn, v.mesh.nnode, e.npoi1,     v.mesh.coord,
                      v.bnd.bface,  v.bnd.fsufa,  v.bnd.lfasu, v.metric.met};
  const BoundaryRecords w{v.mesh.nconi, v.mesh.nconr, v.bnd.lpoib, v.bnd.bconi, v.bnd.bconr};
  int ierr = dravik::detail::line_cavity(v.opt.izor, oncad, targeo, s, w, bs, e.nbou1,
                                         v.stamps.mark, v.stamps.fmark, e.ipins, e.nlin, linep,
                                         mcav, &e.nfsup, shell->fasup.data(), false);
  if (ierr != 0) {
    reject(e, kLincav, false);
    return false;
  }
  srfvolcav(&v.mesh.ndimn, &v.mesh.nnode, &v.mesh.nconi, &v.mesh.nconr, &e.npoi1, &e.nbou1,
            v.mesh.nelem, v.mesh.nface, v.mesh.coord, v.bnd.bconi, v.bnd.bconr, v.bnd.lpoib,
            v.mesh.intmat, v.mesh.esuel, v.bnd.bface, v.bnd.fsufa, v.bnd.lfasu, &e.ipins,
            v.stamps.pmark, v.stamps.fmark, v.stamps.tmark, v.stamps.mark, &mcav, &e.nfsup,
            shell->fasup.data(), &mcav, &e.nesup, shell->elsup.data(), &ierr);
  if (ierr != 0) {
    ++*nrej;
    return false;
  }
  int insert = 1;
  filterlenlin(v.opt.izor, &v.mesh.ndimn, &v.mesh.nnode, &v.mesh.nconi, &e.npoi1, &e.nbou1,
               v.mesh.nface, v.mesh.coord, v.metric.met, v.bnd.lpoib, v.bnd.bconi, v.bnd.bface,
               v.bnd.fsufa, v.stamps.mark, v.stamps.pmark, v.stamps.fmark, &e.ipins, &e.nlin, linep,
               &insert);
  if (insert == 0) {
    edlon[2 * (e.i - 1)] = 0;
    return false;
  }
  return true;
}

// The point inserted in its cavity; a refused cavity is remeshed once around a Steiner point
// and tried again.
Attempt SurfaceEdgeInsertion::fill_cavity(EdgeEntry& e, bool& retried) {
  const double hloc2 = refinement_height_target(m, *htar2, e.ipins, e.nesup, shell->elsup.data());
  const int zero = 0;
  if (hloc2 > 0) inssethtar2(&kNiopt, iiopt, diopt, &hloc2);
  inssetdebug(&kNiopt, iiopt, diopt, &zero);
  const int nesu0 = e.nesup, nfsu0 = e.nfsup;
  e.nfac0 = *v.mesh.nface;
  std::copy(shell->fasup.data(), shell->fasup.data() + e.nfsup, shell->gefac.data());
  const int ngefa = e.nfsup;
  if (e.ityp != 2 && e.f2 > 0) e.nlin = 0;
  // A first refusal for room is answered by a compaction and the same entry again: only
  // a second one, which ends the pass, leaves the surface short of room.
  HeldRoomNotes held;
  const int ierro = insert_point(e, ngefa);
  if (*imem == 1) {
    // Out of room: one compaction, then the same entry again; still no room ends the pass.
    v.bnd.lpoib[e.ipins - 1] = 0;
    if (compacted_for_room) return Attempt::kRefused;
    held.forget();
    compacted_for_room = true;
    *imem = 0;
    ++ncomp;
    compact_step_mesh(m);
    return Attempt::kRedo;
  }
  if (ierro == 0) return Attempt::kInserted;
  if (retried || *v.mesh.nelem == 0) {
    ++*nrej;
    if (ierro >= 1 && ierro <= *merror) ++inser[ierro - 1];
    return Attempt::kRefused;
  }
  int iblsf = 1;
  e.nesup = nesu0;
  const int ierr = remesh_failed_cavity(steiner, stopt,
                                        {.ipins = e.ipins,
                                         .htar2 = hloc2,
                                         .mfsup = mcav,
                                         .nfsup = &e.nfsup,
                                         .fasup = shell->fasup.data(),
                                         .mesup = mcav,
                                         .nesup = &e.nesup,
                                         .elsup = shell->elsup.data()},
                                        bkv, &iblsf);
  if (ierr != 0) {
    reject(e, kIns, false);
    return Attempt::kRefused;
  }
  e.nfsup = nfsu0;
  retried = true;
  return Attempt::kRetry;
}

// The cavity operator on the point's cavity; its error code, the room it used counted.
int SurfaceEdgeInsertion::insert_point(EdgeEntry& e, int ngefa) {
  const int npx = std::max(*v.mesh.npoin, e.ipins), nbx = std::max(*v.mesh.nboun, e.ibins);
  const int colfac[1] = {0};
  int istat[kStat] = {}, ierro = 0;
  double rstat[kStat] = {};
  insert_in_cavity(
      cavity_mesh(v.opt.izor, &kNiopt, iiopt, diopt, &v.mesh.ndimn, &v.mesh.nnode, &v.mesh.nconi,
                  &v.mesh.nconr, &v.mesh.melem, &v.mesh.mface, &npx, &nbx, v.mesh.nelem,
                  v.mesh.nface, v.mesh.coord, v.mesh.intmat, v.mesh.esuel, v.bnd.bface, v.bnd.fsufa,
                  v.bnd.lfasu, v.bnd.lpoib, v.bnd.bconi, v.bnd.bconr, v.metric.met, v.meas.velem,
                  v.meas.helem, v.meas.qelem, v.meas.aface, v.meas.qface, v.stamps.pmark,
                  v.stamps.fmark, v.stamps.tmark, v.stamps.mark, v.meas.coltet,
                  {.ipoi1 = e.ipins,
                   .ngefa = ngefa,
                   .gefac = shell->gefac.data(),
                   .nsurf = v.lines.nsurf,
                   .blref = v.lines.fxsurf,
                   .colpoi = v.meas.colpoi,
                   .colfac = colfac}),
      {.mni = e.mni, .mline = mline, .nline = e.nlin, .linep = linep},
      {.mfsup = mcav,
       .nfsup = &e.nfsup,
       .fasup = shell->fasup.data(),
       .mesup = mcav,
       .nesup = &e.nesup,
       .elsup = shell->elsup.data(),
       .imem = imem,
       .nstat = nstat,
       .istat = istat,
       .rstat = rstat,
       .ierro = &ierro});
  if (*imem != 1 && ierro == 0) addmemspace(&nstat, istat, memspa);
  return ierro;
}

// The inserted point counted and given its metric, its faces listed and the hash checked; a
// compaction when the memory areas ask for one. False ends the run.
bool SurfaceEdgeInsertion::record_point(EdgeEntry& e, int& i) {
  *v.mesh.npoin = std::max(*v.mesh.npoin, e.npoi1);
  *v.mesh.nboun = std::max(*v.mesh.nboun, e.nbou1);
  v.stamps.lpoin[e.ipins - 1] = e.ipins;
  v.meas.colpoi[e.ipins - 1] = 0;
  v.stamps.pmark[e.ipins - 1] = 0;
  const bool listed = append_new_faces(m, e.nfac0);
  ++*nins;
  ++*nop;
  if (++count == 10000) {
    (say("") << 10000 << "  inserted .... compression " << ncomp).write();
    count = 0;
  }
  dravik_srcsrfmet(v.opt.izor, &e.isur0, v.mesh.coord + 3 * (e.ipins - 1),
                   v.metric.met + 6 * (e.ipins - 1));
  const Report rep{e.ipins,
                   e.iconi,
                   e.isur0,
                   e.isur1,
                   e.is1,
                   e.is2,
                   e.ityp,
                   v.bnd.bconi + v.mesh.nconi * (e.ibins - 1),
                   v.bnd.bconi + v.mesh.nconi * (v.bnd.lpoib[e.is1 - 1] - 1),
                   v.bnd.bconi + v.mesh.nconi * (v.bnd.lpoib[e.is2 - 1] - 1)};
  check_hash_after(m, e.ipins, e.nfac0, "surf-inssrf", report_broken_hash, &rep);
  if (!listed) {
    *imem = 1;
    return false;
  }
  if (dotass(memspa) == 1) {
    ++ncomp;
    compact_step_mesh(m);
    --i;
  }
  return true;
}

void SurfaceEdgeInsertion::report() const {
  if (v.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1] < 4) return;
  say("  ... insertion ... ").write();
  (say("") << rejected[kLincav] << " rejected for line cavity ").write();
  (say("") << rejected[kCav] << " rejected for geometric app/cavity ").write();
  (say("") << rejected[kClose] << " rejected too close to boundary ").write();
  (say("") << rejected[kProj] << " rejected cnnot be projected ").write();
  (say("") << rejected[kIns] << " rejected during insertion ").write();
}

}  // namespace

void insert_surface_edges(const EdgePassMesh& v, int* icrit, const double* htar2, int* nelon,
                          int* edlon, const double* velon, int* nesho, int* edsho,
                          const double* vesho, int* nins, int* nop, int* nrej, const int* merror,
                          int* inser, int* nffro, int* lffro, int* nfwrk, int* lfwrk, int* memspa,
                          int* imem) {
  *icrit = 1;
  SurfaceEdgeInsertion pass(v, htar2, nelon, edlon, velon, nesho, edsho, vesho, nins, nop, nrej,
                            merror, inser, nffro, lffro, nfwrk, lfwrk, memspa, imem);
  pass.set_up();
  pass.run();
  pass.report();
}

}  // namespace dravik::detail

extern "C" {

void kr_rejectline(int64_t* izor, const int* nline, const int* taglin, const int* is1,
                   const int* is2, int* reject, int* ierro) {
  *reject = 0;
  *ierro = 0;
  int lo = std::min(*is1, *is2), hi = std::max(*is1, *is2), fnd = 0, ref = 0;
  glofndrefefr(izor, &lo, &hi, &fnd, &ref);
  if (fnd != 1) {
    *reject = 1;
    *ierro = 1;
    return;
  }
  if (ref >= 1 && ref <= *nline && taglin[ref - 1] != 1) *reject = 1;
}

void srfvolcav(const int* /*ndimn*/, const int* nnode, const int* /*nconi*/, const int* /*nconr*/,
               const int* npoin, const int* /*nboun*/, const int* nelem, const int* nface,
               const double* /*coord*/, const int* /*bconi*/, const double* /*bconr*/,
               const int* /*lpoib*/, const int* intmat, const int* esuel, const int* bface,
               const int* fsufa, const int* lfasu, const int* /*ipnew*/, int* pmark, int* fmark,
               int* tmark, int* mark, const int* /*mfsup*/, int* nfsup, int* fasup,
               const int* mesup, int* nesup, int* elsup, int* ierro) {
  kr_srf2volcav(nnode, npoin, nface, nelem, bface, fsufa, lfasu, intmat, esuel, mark, pmark, fmark,
                tmark, nfsup, fasup, mesup, nesup, elsup, ierro);
  if (*ierro != 0) say(" ** ERROR: kr_srf2volcav FAILED IN delselfa ").write();
}

void inssrfedge(
    int64_t* izor, int* nopt, int* iopt, double* dopt, const int* ndimn, const int* nnode,
    const int* nconi, const int* nconr, const int* mpoin, const int* melem, const int* mface,
    const int* mboun, int* npoin, int* nelem, int* nface, int* nboun, double* coord, int* intmat,
    int* esuel, int* bface, int* lfasu, int* fsufa, int* bconi, double* bconr, int* lpoib,
    int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
    double* velem, double* qelem, double* helem, double* aface, double* qface, const int* nsurf,
    const int* fxsurf, const int* blref, const int* nline, const int* taglin, const int* ndomn,
    const int* tagvol, int* icrit, const double* /*dosiz*/, const double* /*upsiz*/,
    const double* htar2, const double* /*tolqua*/, const double* /*gqmax*/,
    const double* /*solqua*/, const double* /*sqmax*/, int* nelon, int* edlon, const double* velon,
    int* nesho, int* edsho, const double* vesho, const int* /*iblmet*/, int* colpoi, int* coltet,
    const int* /*iback*/, const int* npoib, const int* nboub, const int* nfacb, const int* nedgb,
    const int* np2ed, const double* coorb, const int* bfacb, const int* lfasb, const int* fsufb,
    const double* rfacb, const int* inpoeb, const int* ledgb, const int* hp2ed, const int* lp2ed,
    const int* lpobb, const int* bboni, const double* bbonr, int* markb, int* pmarb, int* fmarb,
    int* emarb, const int* fbasb, const int* nnodh, const int* nnoeh, const int* inpohb,
    const int* bhacb, int* nins, int* nop, int* nrej, const int* merror, int* inser, int* nffro,
    int* lffro, int* nfwrk, int* lfwrk, const int* npobk, const int* nbobk, const int* nelbk,
    const int* nfabk, const double* coobk, const int* lpbbk, const int* bcibk, const double* bcrbk,
    const double* metbk, int* gerbk, const int* intbk, const int* esubk, const int* bfabk,
    const int* fsubk, const int* lfabk, const double* rfabk, int* marbk, int* tmrbk, int* fmrbk,
    int* memspa, int* imem) {
  const auto back_ = dravik::detail::background_surface(
      nullptr, npoib, nboub, nfacb, nedgb, np2ed, coorb, nullptr, bfacb, lfasb, fsufb, rfacb,
      inpoeb, ledgb, hp2ed, lp2ed, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb, nnodh,
      nnoeh, inpohb, bhacb);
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
      .layer = {.blref = blref},
      .back = &back_,
      .bkm = &bkm_};
  dravik::detail::insert_surface_edges(v, icrit, htar2, nelon, edlon, velon, nesho, edsho, vesho,
                                       nins, nop, nrej, merror, inser, nffro, lffro, nfwrk, lfwrk,
                                       memspa, imem);
}

}  // extern "C"
