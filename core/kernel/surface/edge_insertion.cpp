#include "core/kernel/surface/edge_insertion.h"

#include <algorithm>
#include <cstdio>

#include "core/foundation/exit.h"
#include "core/foundation/room_notes.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/cavity/cavity_options.h"
#include "core/kernel/cavity/cavity_records.h"
#include "core/kernel/cavity/insmetgen.h"
#include "core/kernel/common/list_line.h"
#include "core/kernel/common/mesh_view.h"
#include "core/kernel/common/numbering.h"
#include "core/kernel/normals/side_normals.h"
#include "core/kernel/options/option_block.h"
#include "core/kernel/ridge/edge_queries.h"
#include "core/kernel/ridge/work_space.h"
#include "core/kernel/sources/sources.h"
#include "core/kernel/surface/boundary_filters.h"
#include "core/kernel/surface/edge_operators.h"
#include "core/kernel/surface/edge_point.h"
#include "core/kernel/surface/point_projection.h"
#include "core/kernel/surface/steiner_points.h"
#include "core/kernel/surface/surface_cavity.h"
#include "core/kernel/surface/surface_detail.h"
#include "core/kernel/surface_cavities/protected_domains.h"
#include "core/kernel/surface_cavities/surface_to_volume.h"
#include "core/kernel/topology/topology.h"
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

void insert_surface_edges(const EdgePassMesh& v, int* icrit, const double* htar2, int* nelon,
                          int* edlon, const double* velon, int* nesho, int* edsho,
                          const double* vesho, int* nins, int* nop, int* nrej, const int* merror,
                          int* inser, int* nffro, int* lffro, int* nfwrk, int* lfwrk, int* memspa,
                          int* imem) {
  *icrit = 1;
  const double targeo = v.opt.dopt[DRAVIK_DOPT_GEOMETRIC_APPROXIMATION - 1];
  const int stopt[2] = {v.opt.iopt[DRAVIK_IOPT_STEINER - 1],
                        v.opt.iopt[DRAVIK_IOPT_STEINER_STRICT - 1]};
  const int iucad = v.opt.iopt[DRAVIK_IOPT_USER_CAD - 1];
  int oncad = 0;
  kr_getsrfoncad(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &oncad);
  int insgrad = 0;
  kr_getsrfinsgrad(&v.opt.nopt, v.opt.iopt, v.opt.dopt, &insgrad);

  int iiopt[kNiopt] = {};
  double diopt[kNiopt] = {};
  const int one = 1, zero = 0;
  dravik::detail::step_options(50, iiopt, diopt);
  inssetnoremline(&kNiopt, iiopt, diopt, &one);

  auto bs = dravik::detail::back_surface(v);
  bs.np2ed = *v.back->np2ed;
  bs.hp2ed = v.back->hp2ed;
  bs.lp2ed = v.back->lp2ed;
  const dravik::detail::StepMesh m = dravik::detail::step_mesh(
      v, nelon, edlon, velon, nesho, edsho, vesho, nffro, lffro, nfwrk, lfwrk, memspa);
  const dravik::detail::SteinerMesh steiner = dravik::detail::steiner_mesh(
      m.opt, m.mesh, m.bnd, m.metric, m.meas, m.stamps, v.lines.nsurf, v.layer.blref);
  const dravik::detail::BackVolume bkv = dravik::detail::back_volume(*v.bkm);

  int rejected[kRejections] = {};
  int ncomp = 0, count = 0;
  dravik::run_entry([&] {
    dravik::detail::StepShell shell(dravik::detail::kStepList);
    auto& [elsup, ilsup, fasup, ifsup, gefac] = shell;
    const int mcav = dravik::detail::kStepList, mline = kLines, nstat = kStat;
    int linep[2 * kLines], levoi[kLines];
    bool compacted_for_room = false;
    for (int i = 1; i <= *nelon; ++i) {
      const int f = edlon[2 * (i - 1)];
      if (f <= 0 || v.bnd.bface[v.mesh.nnode * (f - 1)] <= 0) continue;
      const int k = edlon[2 * (i - 1) + 1];
      auto node = [&](int j, int face) { return v.bnd.bface[v.mesh.nnode * (face - 1) + j - 1]; };
      const int ielem = node(4, f), f2 = v.bnd.fsufa[v.mesh.nnode * (f - 1) + k - 1];
      const int is1 = node(dravik::kernel::tri_lnoed[k - 1][0], f);
      const int is2 = node(dravik::kernel::tri_lnoed[k - 1][1], f);
      auto reject = [&](Rejection why, bool mark_entry) {
        ++rejected[why];
        ++*nrej;
        if (mark_entry) edlon[2 * (i - 1)] = 0;
      };

      if (*v.mesh.npoin + 1 > v.mesh.mpoin || *v.mesh.nboun + 1 > v.mesh.mboun) {
        if (memspa[0] > 0 && memspa[2] > 0) {
          ++ncomp;
          dravik::detail::compact_step_mesh(m);
          --i;
          continue;
        }
        // A surface that fills the arrays is not adapted: ending the pass here would hand on a
        // mesh stopped half way as a success.
        say("  ## ERROR: KR_ADAPSURF: INSSRFEDGE: ").write();
        (say("  CANNOT INSERT NEW POINT ") << *v.mesh.npoin).write();
        say("  USE -imem TO INCREASE MEMORY OR CORRECT THE METRIC ").write();
        std::fflush(stdout);
        dravik::raise_exit(DRAVIK_EXIT_MEMORY);
      }
      int ierr = 0;
      int ityp = isridgedbg(v.opt.izor, &v.mesh.nconi, v.mesh.npoin, v.mesh.nboun, v.bnd.lpoib,
                            v.bnd.bconi, &is1, &is2, &ierr);
      if (ierr != 0) {
        (say("  ## ERROR: INSSRFEDGE: ISRDIGEDBG FAILS ") << is1 << is2).write();
        ityp = 0;
      }
      int iconi = 2, nlin = 0, mni = 0, iline = -1, isur0 = v.bnd.lfasu[f - 1], isur1 = isur0;
      if (ityp != 0) {
        int rej = 0;
        if (v.opt.iopt[DRAVIK_IOPT_ADAPT_LINE - 1] < 1) continue;
        kr_rejectline(v.opt.izor, v.lines.nline, v.lines.taglin, &is1, &is2, &rej, &ierr);
        if (rej != 0) continue;
        iconi = 1;
        linep[0] = is1;
        linep[1] = is2;
        nlin = 1;
        mni = ityp == 2 ? 1 : 0;
        int lo = std::min(is1, is2), hi = std::max(is1, is2), fnd = 0;
        glofndrefefr(v.opt.izor, &lo, &hi, &fnd, &iline);
        if (f2 > 0) isur1 = v.bnd.lfasu[f2 - 1];
      } else if (v.opt.iopt[DRAVIK_IOPT_LINE_ONLY - 1] == 1) {
        continue;
      }

      // The normals at the ends, on the side of face f for corners and line points.
      double norm[2][3];
      for (int e = 0; e < 2; ++e) {
        int ip = e == 0 ? is1 : is2, ib = v.bnd.lpoib[ip - 1], face = f, nnmet = 6, err = 0;
        if (v.bnd.bconi[v.mesh.nconi * (ib - 1) + 3] <= 1) {
          srfsidepoinormal(v.opt.izor, &v.mesh.ndimn, &v.mesh.nnode, &v.mesh.nconi, &v.mesh.nconr,
                           &nnmet, v.mesh.npoin, v.mesh.nface, v.mesh.nboun, v.mesh.coord,
                           v.bnd.bface, v.bnd.lfasu, v.bnd.fsufa, v.bnd.bconi, v.bnd.bconr,
                           v.bnd.lpoib, v.stamps.pmark, v.stamps.fmark, v.stamps.mark, &ip, &face,
                           norm[e], &err);
        } else {
          for (int c = 0; c < 3; ++c) norm[e][c] = v.bnd.bconr[v.mesh.nconr * (ib - 1) + 2 + c];
        }
      }
      const int npoi1 = *v.mesh.npoin + 1, nbou1 = *v.mesh.nboun + 1;
      double normal[3];
      ierr = dravik::detail::edge_split_point(insgrad, v.mesh.nconi, v.mesh.mpoin, v.mesh.mboun,
                                              v.mesh.coord, v.bnd.lpoib, v.bnd.bconi, v.metric.met,
                                              {.ipoi1 = is1,
                                               .ipoi2 = is2,
                                               .isur0 = isur0,
                                               .isur1 = isur1,
                                               .norm1 = norm[0],
                                               .norm2 = norm[1],
                                               .ipnew = npoi1,
                                               .ibnew = nbou1},
                                              normal, bkv);
      if (ierr == 0)
        ierr = dravik::detail::project_new_point(
            v.opt.izor, iucad, v.mesh.nconi, v.mesh.nconr, v.mesh.coord, v.bnd.lpoib, v.bnd.bconi,
            v.bnd.bconr, bs, is1, is2, iconi, isur0, isur1, iline, normal, npoi1, nbou1);
      if (ierr != 0) {
        v.bnd.lpoib[npoi1 - 1] = 0;
        reject(kProj, true);
        continue;
      }
      if (iconi == 2) {
        const int near[2] = {f, f2}, nnear = 2;
        int insert = 1;
        testonedbdrylst(v.opt.izor, &v.mesh.ndimn, &v.mesh.nnode, &npoi1, v.mesh.nface,
                        v.mesh.coord, v.metric.met, v.bnd.bface, v.bnd.fsufa, &npoi1, &nnear, near,
                        &insert);
        if (insert == 0) {
          v.bnd.lpoib[npoi1 - 1] = 0;
          reject(kClose, true);
          continue;
        }
      }
      const int ipins = npoi1, ibins = v.bnd.lpoib[ipins - 1];
      if (ibins < 1) {
        (say(" ** ipins, ibins ") << ipins << ibins << " istei " << 0).write();
        (say(" npoi1,nbou1 ") << npoi1 << nbou1 << iconi << v.mesh.mboun).write();
        say(" fatal error !! ").write();
        // No record to insert the point with.
        reject(kProj, true);
        continue;
      }
      const dravik::detail::WorkSurface s{v.mesh.ndimn, v.mesh.nnode, npoi1,       v.mesh.coord,
                                          v.bnd.bface,  v.bnd.fsufa,  v.bnd.lfasu, v.metric.met};
      const dravik::detail::BoundaryRecords w{v.mesh.nconi, v.mesh.nconr, v.bnd.lpoib, v.bnd.bconi,
                                              v.bnd.bconr};

      bool retried = false, inserted = false, redo = false;
      int nfac0 = 0, nesup = 0, nfsup = 0;
      for (;;) {
        int iopen = 0, idiag = 0, ielge = ielem;
        shell3mc(&v.mesh.nnode, v.mesh.nface, v.mesh.nelem, v.bnd.bface, v.bnd.fsufa, v.mesh.intmat,
                 v.mesh.esuel, v.stamps.fmark, v.stamps.tmark, v.stamps.mark, &is1, &is2, &f,
                 &ielge, &mcav, &nesup, elsup.data(), ilsup.data(), &mcav, &nfsup, fasup.data(),
                 &ierr, &idiag, &iopen);
        if (ierr != 0) {
          say("  ## ERROR: INSSRFEDGE: SHELLMC(3) FAILS ").write();
          (say("  POINT ") << ipins << "FACE " << f).write();
          break;
        }
        if (nfsup == 0) {
          (say("  ## ERROR: INSSRFEDGE: EDGE ") << is1 << is2).write();
          say("  IS A VOLUME EDGE ").write();
          (say(" face ") << f << "=" << node(1, f) << node(2, f) << node(3, f)).write();
          (say(" edge ") << is1 << is2 << " nfsup " << nfsup).write();
          break;
        }
        bool fixed = false;
        for (int j = 0; j < nfsup && !fixed; ++j) {
          const int ref = v.bnd.lfasu[fasup[j] - 1];
          fixed = ref >= 1 && ref <= *v.lines.nsurf && v.lines.fxsurf[ref - 1] != 0;
        }
        if (fixed) break;
        const int nfsup0 = nfsup;
        if (v.bnd.bconi[v.mesh.nconi * (ibins - 1) + 3] == 2) {
          // The distance filters read the faces alone: a point they refuse costs no volume
          // cavity, which on a cavity of thousands of faces is a large share of the work.
          ierr = dravik::detail::surface_cavity_faces(
              v.opt.izor, oncad, targeo, s, w, bs, nbou1, nullptr, ipins, v.stamps.pmark,
              v.stamps.fmark, v.stamps.mark, dravik::detail::kSurfaceCavityFaces, &nfsup,
              fasup.data(), gefac.data());
          if (ierr != 0 || nfsup == 0) {
            reject(kCav, true);
            break;
          }
          int insert = 1, nevoi = 0;
          testonedbdrylst(v.opt.izor, &v.mesh.ndimn, &v.mesh.nnode, &npoi1, v.mesh.nface,
                          v.mesh.coord, v.metric.met, v.bnd.bface, v.bnd.fsufa, &ipins, &nfsup,
                          fasup.data(), &insert);
          if (insert != 0)
            filterlenvoi(v.opt.izor, &v.mesh.ndimn, &v.mesh.nnode, &v.mesh.nconi, &npoi1, &nbou1,
                         v.mesh.nface, v.mesh.coord, v.metric.met, v.bnd.lpoib, v.bnd.bconi,
                         v.bnd.bface, v.bnd.fsufa, v.stamps.mark, v.stamps.pmark, v.stamps.fmark,
                         &ipins, &nfsup, fasup.data(), &mline, &nevoi, levoi, &insert);
          if (insert == 0) {
            reject(kClose, true);
            break;
          }
          if (dravik::detail::surface_cavity_volume(
                  s, *v.mesh.nelem, *v.mesh.nface, v.mesh.intmat, v.mesh.esuel, v.stamps.pmark,
                  v.stamps.fmark, v.stamps.tmark, v.stamps.mark, &nfsup, fasup.data(), mcav, &nesup,
                  elsup.data()) != 0) {
            reject(kCav, true);
            break;
          }
        } else {
          ierr = dravik::detail::line_cavity(v.opt.izor, oncad, targeo, s, w, bs, nbou1,
                                             v.stamps.mark, v.stamps.fmark, ipins, nlin, linep,
                                             mcav, &nfsup, fasup.data(), false);
          if (ierr != 0) {
            reject(kLincav, false);
            break;
          }
          srfvolcav(&v.mesh.ndimn, &v.mesh.nnode, &v.mesh.nconi, &v.mesh.nconr, &npoi1, &nbou1,
                    v.mesh.nelem, v.mesh.nface, v.mesh.coord, v.bnd.bconi, v.bnd.bconr, v.bnd.lpoib,
                    v.mesh.intmat, v.mesh.esuel, v.bnd.bface, v.bnd.fsufa, v.bnd.lfasu, &ipins,
                    v.stamps.pmark, v.stamps.fmark, v.stamps.tmark, v.stamps.mark, &mcav, &nfsup,
                    fasup.data(), &mcav, &nesup, elsup.data(), &ierr);
          if (ierr != 0) {
            ++*nrej;
            break;
          }
          int insert = 1;
          filterlenlin(v.opt.izor, &v.mesh.ndimn, &v.mesh.nnode, &v.mesh.nconi, &npoi1, &nbou1,
                       v.mesh.nface, v.mesh.coord, v.metric.met, v.bnd.lpoib, v.bnd.bconi,
                       v.bnd.bface, v.bnd.fsufa, v.stamps.mark, v.stamps.pmark, v.stamps.fmark,
                       &ipins, &nlin, linep, &insert);
          if (insert == 0) {
            edlon[2 * (i - 1)] = 0;
            break;
          }
        }
        if (nesup == 0 && *v.mesh.nelem > 0) {
          (say("  ** internal : invalid volume cavity ... ") << nfsup << nesup << *v.mesh.nelem)
              .write();
          (say(" ipins  ") << ipins << " iconi " << iconi << " nfsup0 " << nfsup0).write();
        }
        if (rejectbl(v.lines.ndomn, v.lines.tagvol, &v.mesh.nnode, v.mesh.nelem, &nesup,
                     elsup.data(), v.meas.coltet) == -1)
          break;
        const double hloc2 =
            dravik::detail::refinement_height_target(m, *htar2, ipins, nesup, elsup.data());
        if (hloc2 > 0) inssethtar2(&kNiopt, iiopt, diopt, &hloc2);
        inssetdebug(&kNiopt, iiopt, diopt, &zero);
        const int nesu0 = nesup, nfsu0 = nfsup;
        nfac0 = *v.mesh.nface;
        const int npx = std::max(*v.mesh.npoin, ipins), nbx = std::max(*v.mesh.nboun, ibins);
        std::copy(fasup.data(), fasup.data() + nfsup, gefac.data());
        const int ngefa = nfsup;
        if (ityp != 2 && f2 > 0) nlin = 0;
        const int colfac[1] = {0};
        int istat[kStat] = {}, ierro = 0;
        double rstat[kStat] = {};
        // A first refusal for room is answered by a compaction and the same entry again: only
        // a second one, which ends the pass, leaves the surface short of room.
        dravik::detail::HeldRoomNotes held;
        dravik::detail::insert_in_cavity(
            dravik::detail::cavity_mesh(
                v.opt.izor, &kNiopt, iiopt, diopt, &v.mesh.ndimn, &v.mesh.nnode, &v.mesh.nconi,
                &v.mesh.nconr, &v.mesh.melem, &v.mesh.mface, &npx, &nbx, v.mesh.nelem, v.mesh.nface,
                v.mesh.coord, v.mesh.intmat, v.mesh.esuel, v.bnd.bface, v.bnd.fsufa, v.bnd.lfasu,
                v.bnd.lpoib, v.bnd.bconi, v.bnd.bconr, v.metric.met, v.meas.velem, v.meas.helem,
                v.meas.qelem, v.meas.aface, v.meas.qface, v.stamps.pmark, v.stamps.fmark,
                v.stamps.tmark, v.stamps.mark, v.meas.coltet,
                {.ipoi1 = ipins,
                 .ngefa = ngefa,
                 .gefac = gefac.data(),
                 .nsurf = v.lines.nsurf,
                 .blref = v.lines.fxsurf,
                 .colpoi = v.meas.colpoi,
                 .colfac = colfac}),
            {.mni = mni, .mline = mline, .nline = nlin, .linep = linep},
            {.mfsup = mcav,
             .nfsup = &nfsup,
             .fasup = fasup.data(),
             .mesup = mcav,
             .nesup = &nesup,
             .elsup = elsup.data(),
             .imem = imem,
             .nstat = nstat,
             .istat = istat,
             .rstat = rstat,
             .ierro = &ierro});
        if (*imem == 1) {
          // Out of room: one compaction, then the same entry again; still no room ends the pass.
          v.bnd.lpoib[ipins - 1] = 0;
          if (compacted_for_room) break;
          held.forget();
          compacted_for_room = true;
          *imem = 0;
          ++ncomp;
          dravik::detail::compact_step_mesh(m);
          redo = true;
          break;
        }
        if (ierro == 0) {
          addmemspace(&nstat, istat, memspa);
          inserted = true;
          break;
        }
        if (retried || *v.mesh.nelem == 0) {
          ++*nrej;
          if (ierro >= 1 && ierro <= *merror) ++inser[ierro - 1];
          break;
        }
        int iblsf = 1;
        nesup = nesu0;
        ierr = dravik::detail::remesh_failed_cavity(steiner, stopt,
                                                    {.ipins = ipins,
                                                     .htar2 = hloc2,
                                                     .mfsup = mcav,
                                                     .nfsup = &nfsup,
                                                     .fasup = fasup.data(),
                                                     .mesup = mcav,
                                                     .nesup = &nesup,
                                                     .elsup = elsup.data()},
                                                    bkv, &iblsf);
        if (ierr != 0) {
          reject(kIns, false);
          break;
        }
        nfsup = nfsu0;
        retried = true;
      }
      if (*imem == 1) break;
      if (redo) {
        --i;
        continue;
      }
      compacted_for_room = false;
      if (!inserted) {
        // The slot stays free (or, once a Steiner point counted it, dead until compaction).
        v.bnd.lpoib[ipins - 1] = 0;
        continue;
      }

      *v.mesh.npoin = std::max(*v.mesh.npoin, npoi1);
      *v.mesh.nboun = std::max(*v.mesh.nboun, nbou1);
      v.stamps.lpoin[ipins - 1] = ipins;
      v.meas.colpoi[ipins - 1] = 0;
      v.stamps.pmark[ipins - 1] = 0;
      const bool listed = dravik::detail::append_new_faces(m, nfac0);
      ++*nins;
      ++*nop;
      if (++count == 10000) {
        (say("") << 10000 << "  inserted .... compression " << ncomp).write();
        count = 0;
      }
      dravik_srcsrfmet(v.opt.izor, &isur0, v.mesh.coord + 3 * (ipins - 1),
                       v.metric.met + 6 * (ipins - 1));
      const Report rep{ipins,
                       iconi,
                       isur0,
                       isur1,
                       is1,
                       is2,
                       ityp,
                       v.bnd.bconi + v.mesh.nconi * (ibins - 1),
                       v.bnd.bconi + v.mesh.nconi * (v.bnd.lpoib[is1 - 1] - 1),
                       v.bnd.bconi + v.mesh.nconi * (v.bnd.lpoib[is2 - 1] - 1)};
      dravik::detail::check_hash_after(m, ipins, nfac0, "surf-inssrf", report_broken_hash, &rep);
      if (!listed) {
        *imem = 1;
        break;
      }
      if (dotass(memspa) == 1) {
        ++ncomp;
        dravik::detail::compact_step_mesh(m);
        --i;
      }
    }
  });

  if (v.opt.iopt[DRAVIK_IOPT_VERBOSITY - 1] >= 4) {
    say("  ... insertion ... ").write();
    (say("") << rejected[kLincav] << " rejected for line cavity ").write();
    (say("") << rejected[kCav] << " rejected for geometric app/cavity ").write();
    (say("") << rejected[kClose] << " rejected too close to boundary ").write();
    (say("") << rejected[kProj] << " rejected cnnot be projected ").write();
    (say("") << rejected[kIns] << " rejected during insertion ").write();
  }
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
