// The data-structure set-up of a handle: what the engine needs beyond the arrays the host
// filled, built in the order each step needs the previous ones.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "core/background/background_record.h"
#include "core/foundation/bounding_box.h"
#include "core/foundation/exit.h"
#include "core/handles/handle_detail.h"
#include "core/handles/handles.h"
#include "core/input/input_checks.h"
#include "core/input/mesh_input_steps.h"
#include "core/input/parser_to_kernel.h"
#include "core/input/surface_check.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/measures.h"
#include "core/kernel/services/normals/vertex_normals.h"
#include "core/kernel/services/ridge/edge_hash_setup.h"
#include "core/kernel/services/ridge/ridge_detection.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/mesh_sizing.h"
#include "core/mesh/references.h"
#include "core/mesh/surface_topology.h"

namespace {

using dravik::detail::flat;

// An error of the set-up: its lines on standard error, after what standard output holds.
__attribute__((format(printf, 1, 2))) void fail(const char* fmt, ...) {
  std::fflush(stdout);
  va_list args;
  va_start(args, fmt);
  std::vfprintf(stderr, fmt, args);
  va_end(args);
}

void orientation(DravikParser& par, DravikMesh& m) {
  int norie = 0, nneg = 0;
  chktetori(&m.ndimn, &m.nnode, &m.npoin, &m.nelem, flat(m.coord), flat(m.intmat), m.velem,
            &par.OriVol, &norie, &nneg);
  if (nneg != 0) {
    fail("  ## WARNING: KRO API: %d TETRAHEDRA FOUND WITH A NEGATIVE VOLUME \n", nneg);
    fail("  YOUR MESH MAY BE INVALID \n");
  }
  if (norie != 0) fail("  ## INFO: KRO API: %d/%d TETRAHEDRA REORIENTED \n", norie, m.nelem);
}

// Boundary records of the triangles' vertices in order of first appearance; false when they
// do not fit in mboun. nsurf becomes the largest triangle reference.
bool boundary_vertices(DravikMesh& m) {
  dravik_checkAlloc("msh->lpoib", m.lpoib);
  dravik_checkAlloc("msh->bconi", m.bconi);
  dravik_checkAlloc("msh->bconr", m.bconr);
  std::fill(m.lpoib, m.lpoib + m.npoin, 0);
  m.nboun = m.nsurf = 0;
  for (int f = 0; f < m.nface; ++f) {
    if (m.bface[f][0] <= 0) {
      m.lfasu[f] = 1;
      continue;
    }
    m.nsurf = std::max(m.nsurf, m.lfasu[f]);
    for (int k = 0; k < 3; ++k) {
      const int v = m.bface[f][k];
      if (m.lpoib[v - 1] != 0) continue;
      if (m.nboun >= m.mboun) {
        fail("  ## ERROR: KRO API: NOT ENOUGH MEMORY TO READ MESH \n");
        fail(
            "  %10d Vertex \n  %10d Boundary Vertices   \n  %10d Tetrahedra   \n  %10d Triangles "
            "\n",
            m.npoin, m.nboun, m.nelem, m.nface);
        return false;
      }
      dravik::detail::add_boundary_row(&m, v, 0, 2, m.lfasu[f]);
    }
  }
  return true;
}

// Tetrahedron neighbours and the owner of every triangle; false when triangles are missing.
bool neighbours(DravikParser& par, DravikMesh& m) {
  if (m.nelem < 1) {
    for (int f = 0; f < m.nface; ++f) m.bface[f][3] = m.fsufa[f][3] = 0;
    return true;
  }
  const dravik::detail::FaceOwners o = dravik::detail::link_faces(&m);
  if (o.nmiss > 0) {
    fail("  ## ERROR: KRO API: %d BOUNDARY FACES ARE MISSING \n", o.nmiss);
    fail("  CHECK YOUR MESH \n");
    return false;
  }
  // The handle reports as the file input does.
  dravik::detail::report_faces(&par, &m, o, dravik::detail::InputKind::kFile);
  return true;
}

// Ridges where the surface turns by more than the ridge angle, as the input of a mesh file finds
// them: a host of the handle can name no ridge but by references, and a sharp edge inside one
// reference would otherwise be taken for a smooth wall of great curvature. The face normals are
// the ones set_up computes again at its end.
void angle_ridges(DravikParser& par, DravikMesh& m) {
  if (par.RdgSrf != 1) return;
  // The structure is not complete yet: its stamps are counted apart from the record's mark.
  int stamp = 0;
  std::fill(m.pmark, m.pmark + m.npoin, 0);
  kr_cheapnor2(&m.ndimn, &m.nnode, &m.nconi, &m.nconr, &m.npoin, &m.nface, &m.nboun, flat(m.coord),
               flat(m.bface), m.lfasu, flat(m.rface), flat(m.bconi), flat(m.bconr), &stamp, m.pmark,
               m.lpoib);
  int nridg = 0;
  double angtol = par.RdgTol;
  kr_addridge(&m.imsh, &m.ndimn, &m.nnode, &m.nconi, &m.mboun, &m.nboun, &m.npoin, &m.nface,
              &m.nsurf, flat(m.coord), m.lpoib, flat(m.bconi), flat(m.bface), flat(m.fsufa),
              m.lfasu, flat(m.rface), m.tagsrf != nullptr ? m.tagsrf + 1 : nullptr, &nridg,
              &angtol);
  if (par.Verbose > 0)
    std::printf("  Ridge detection : %lld edges added \n", static_cast<long long>(nridg));
}

// Ridge lines between references, corners, the remaining surface edges and the kinds of the
// boundary vertices.
void lines_and_corners(DravikParser& par, DravikMesh& m) {
  kr_setglohshefrtyp1(&m.imsh, &m.nnode, &m.nconi, &m.npoin, &m.nboun, &m.nface, m.lpoib,
                      flat(m.bconi), flat(m.bface), flat(m.fsufa), m.lfasu);
  dravik::detail::RidgeLines lines(&m);
  if (par.RdgLin == 1) {
    const int ncorn = dravik::detail::add_line_corners(&m, lines);
    if (par.Verbose > 0)
      std::printf("  Corner detection : %lld corners/end-points added\n",
                  static_cast<long long>(ncorn));
  } else if (par.Verbose > 2) {
    std::puts("  Detection of corners is not active.");
  }
  if (par.RdgSrf != 1 && par.Verbose > 2) std::puts("  Detection of ridges is not active.");

  kr_setglohshefr(&m.imsh, &m.nnode, &m.nface, flat(m.bface), flat(m.fsufa), m.lfasu);
  int stats[3] = {0, 0, 0};
  setbconi4(m.npoin, m.nboun, m.nface, lines.count, m.lpoib, flat(m.bface), flat(m.fsufa), m.lfasu,
            flat(lines.rows), flat(m.bconi), stats);
}

// Every vertex metric isotropic of the largest extent of the box of the elements: a vertex that
// no element uses does not coarsen it.
void default_metric(DravikParser& par, DravikMesh& m) {
  double bb[6];
  getbbcon(&m.ndimn, &m.npoin, &m.nface, &m.nelem, flat(m.coord), flat(m.bface), flat(m.intmat),
           &m.mark, m.pmark, bb);
  if (par.Verbose > 0)
    std::printf("  bounding box x: %lg %lg y: %lg %lg z: %lg %lg \n", bb[0], bb[1], bb[2], bb[3],
                bb[4], bb[5]);
  const double h = std::max({bb[1] - bb[0], bb[3] - bb[2], bb[5] - bb[4]});
  const double l = 1.0 / (h * h);
  for (int i = 0; i < m.npoin; ++i) {
    double* met = m.usrmet1[i];
    met[0] = met[3] = met[5] = l;
    met[1] = met[2] = met[4] = 0.0;
  }
  if (par.Verbose > 0) std::printf("  Metric set to size %lg \n", h);
}

int set_up(DravikParser& par, DravikMesh& m) {
  // A positive mark says the structure is complete: the runs refuse a record without it.
  m.mark = 0;
  if (m.nelem == 0) {
    // A surface alone meets the door of the other roads; the handle lists no edges, so every
    // open edge is a hole. The handle keeps the host's numbering.
    for (int i = 0; i < m.npoin; ++i) m.lpoin[i] = i + 1;
    dravik::detail::refuse_unusable_surface(
        &m, m.nface, [&](int t) { return &m.bface[t - 1][0]; }, 0, nullptr);
  }
  kro_hashrefdomn(&par, &m);
  orientation(par, m);
  if (!boundary_vertices(m)) return 1;

  int size = 3 * m.mface, nbobj = 3 * m.nface;
  gloinihashefr(&m.imsh, &size, &nbobj);
  m.nline = 0;
  kro_updateadapsurf(&par, &m, m.nsurf, 0);

  if (!neighbours(par, m)) return 1;
  int info[4] = {0, 0, 0, 0};
  kro_toposurf(&par, &m, info);
  angle_ridges(par, m);
  lines_and_corners(par, m);

  int ierro = 0;
  checktopo(&m.imsh, &m.ndimn, &m.nnode, &m.npoin, &m.nface, &m.nelem, flat(m.coord), m.lpoib,
            flat(m.bface), flat(m.fsufa), m.lfasu, flat(m.intmat), flat(m.esuel), &ierro);
  if (ierro != 0) {
    fail("  ## ERROR: KRO API: INVALID INTIAL TOPOLOGY => FATAL ERROR \n");
    return 1;
  }

  int isrf = 0;
  kr_setopt(&m.ndimn, &m.npoin, flat(m.coord), &m.nopt, m.iopt, m.dopt, &isrf);
  dravik_Parser2Opt(&par, &m, m.nopt, m.iopt, m.dopt);
  dravik_iniBakVol(&par, &m, nullptr);

  std::fill(m.pmark, m.pmark + m.mpoin, 0);
  std::fill(m.tmark, m.tmark + m.melem, 0);
  std::fill(m.fmark, m.fmark + m.mface, 0);
  m.mark = 1;
  default_metric(par, m);

  std::fill(m.pmark, m.pmark + m.mpoin, 0);
  kr_cheapnor2(&m.ndimn, &m.nnode, &m.nconi, &m.nconr, &m.npoin, &m.nface, &m.nboun, flat(m.coord),
               flat(m.bface), m.lfasu, flat(m.rface), flat(m.bconi), flat(m.bconr), &m.mark,
               m.pmark, m.lpoib);
  return 0;
}

// set_up without its report: a run sets its handle up afresh in silence.
int quiet_set_up(kroi_api code) {
  const int verbose = code->par.Verbose;
  code->par.Verbose = 0;
  const int failed = set_up(code->par, code->msh);
  code->par.Verbose = verbose;
  return failed;
}

}  // namespace

namespace dravik::detail {

int set_up_handle(DravikParser& par, DravikMesh& m) { return set_up(par, m); }

void HandleOptions::set_up(const DravikMesh& m) {
  iopt_set_up_.assign(m.iopt, m.iopt + m.nopt);
  dopt_set_up_.assign(m.dopt, m.dopt + m.nopt);
  iopt_ = iopt_set_up_;
  dopt_ = dopt_set_up_;
}

void HandleOptions::lay_words(DravikParser& words, DravikMesh& m) {
  dravik_Parser2Opt(&words, &m, m.nopt, m.iopt, m.dopt);
  if (static_cast<int>(iopt_.size()) == m.nopt)
    dravik_Parser2Opt(&words, &m, m.nopt, iopt_.data(), dopt_.data());
}

void HandleOptions::lay_over(DravikMesh& m) const {
  if (static_cast<int>(iopt_.size()) != m.nopt) return;
  for (int s = 0; s < m.nopt; ++s) {
    if (iopt_[s] != iopt_set_up_[s]) m.iopt[s] = iopt_[s];
    if (dopt_[s] != dopt_set_up_[s]) m.dopt[s] = dopt_[s];
  }
}

bool HandleInput::set_up_afresh(kroi_api code) const {
  DravikMesh& m = code->msh;
  if (quiet_set_up(code) != 0) return false;
  std::copy(met_.begin(), met_.end(), flat(m.usrmet1));
  if (const HandleOptions* options = handle_options(code)) options->lay_over(m);
  return true;
}

bool HandleInput::take(const kroi_api_t* code) {
  const DravikMesh& m = code->msh;
  npoin_ = m.npoin;
  nelem_ = m.nelem;
  nface_ = m.nface;
  const auto n = [](int count, int width) { return static_cast<size_t>(count) * width; };
  try {
    coord_.assign(flat(m.coord), flat(m.coord) + n(npoin_, 3));
    met_.assign(flat(m.usrmet1), flat(m.usrmet1) + n(npoin_, 6));
    colpoi_.assign(m.colpoi, m.colpoi + npoin_);
    intmat_.assign(flat(m.intmat), flat(m.intmat) + n(nelem_, 4));
    coltet_.assign(m.coltet, m.coltet + nelem_);
    bface_.assign(flat(m.bface), flat(m.bface) + n(nface_, 4));
    lfasu_.assign(m.lfasu, m.lfasu + nface_);
    if (m.iopt != nullptr && m.dopt != nullptr) {
      iopt_.assign(m.iopt, m.iopt + m.nopt);
      dopt_.assign(m.dopt, m.dopt + m.nopt);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool HandleInput::half_made() const {
  return !marks.whole && (marks.changing || change_ != Change::kNone);
}

void HandleInput::give_back(kroi_api code, const char* entry, int exit) {
  const bool mesh = change_ == Change::kMesh || marks.changing;
  DravikMesh& m = code->msh;
  const auto put = [](const auto& from, auto* to) { std::copy(from.begin(), from.end(), to); };
  int set_up_failed = 0;
  const int again = handle_call(
      [&] {
        put(met_, flat(m.usrmet1));
        if (!mesh) return;
        m.npoin = npoin_;
        m.nelem = nelem_;
        m.nface = nface_;
        put(coord_, flat(m.coord));
        put(colpoi_, m.colpoi);
        put(intmat_, flat(m.intmat));
        put(coltet_, m.coltet);
        put(bface_, flat(m.bface));
        put(lfasu_, m.lfasu);
        // Set up as the host's kroi_setdatastructure did, without its report; then the metric
        // and the option block the run was given.
        set_up_failed = quiet_set_up(code);
        put(met_, flat(m.usrmet1));
        put(iopt_, m.iopt);
        put(dopt_, m.dopt);
      },
      entry);
  std::fflush(stdout);
  if (again != 0 || set_up_failed != 0) {
    m.mark = 0;
    std::fprintf(stderr,
                 "  ## ERROR: DRAVIK: %s ENDED WITH CODE %d BEFORE ITS MESH WAS WHOLE, AND THE "
                 "MESH IT WAS GIVEN COULD NOT BE SET UP AGAIN: THE RUNS REFUSE THE HANDLE UNTIL "
                 "kroi_setdatastructure SETS IT UP \n",
                 entry, exit);
    return;
  }
  std::fprintf(stderr,
               "  ## WARNING: DRAVIK: %s ENDED WITH CODE %d BEFORE ITS %s WAS WHOLE: THE HANDLE "
               "HOLDS THE MESH AND THE METRIC IT WAS GIVEN AGAIN \n",
               entry, exit, mesh ? "MESH" : "METRIC");
}

}  // namespace dravik::detail

extern "C" int kroi_setdatastructure(kroi_api code) {
  if (const int refused = dravik::detail::refused_handle(code, "kroi_setdatastructure"))
    return refused;
  const dravik::detail::HandleChange change(code);
  return dravik::detail::handle_result([&] {
    if (set_up(code->par, code->msh) != 0) return 1;
    if (auto* options = dravik::detail::handle_options(code)) options->set_up(code->msh);
    return 0;
  });
}
