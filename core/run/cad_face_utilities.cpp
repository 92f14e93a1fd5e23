#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/background/background_reader.h"
#include "core/background/background_record.h"
#include "core/background/boundary_localisation.h"
#include "core/cad_model/model.h"
#include "core/foundation/exit.h"
#include "core/foundation/logio.h"
#include "core/input/parser_to_kernel.h"
#include "core/io/high_order_writers.h"
#include "core/io/writer_frame.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/generation/cad_meshing/high_order_nodes.h"
#include "core/kernel/services/meshdb/compaction.h"
#include "core/kernel/services/ridge/line_corners.h"
#include "core/kernel/services/search/background_octrees.h"
#include "core/kernel/surface/lines/line_driver.h"
#include "core/mesh/hash_ridges.h"
#include "core/run/cad_surface_mesher.h"
#include "core/run/kernel_view.h"

namespace dravik::detail {

const char* cad_log_red() {
  return isatty(dravik::detail::run_stream_descriptor(1)) != 0 ? "\x1b[31m" : "";
}
const char* cad_log_plain() {
  return isatty(dravik::detail::run_stream_descriptor(1)) != 0 ? "\x1b[0m" : "";
}

double cad_face_tolerance(const Dravik_GenCadFaceOptions& o, const Dravik_GenCadFaceMesh& f) {
  const DravikParser& par = *o.optPar;
  if (par.AllGeoMetSurf != 0 || par.NbrGeoMetSurf <= 0 || par.GeoMetSurfId == nullptr)
    return o.geoTol;
  for (int k = 0; k < par.NbrGeoMetSurf; ++k)
    if (par.GeoMetSurfId[k] == f.isurf) return o.geoTol;
  return 1.0;
}

}  // namespace dravik::detail

namespace dravik::detail::cadutil {

// The line segments of the ridge hash, linked into lines: (p, q, across p, across q) each.
struct SegmentList {
  std::vector<int> inpoed, ref, typ;
  int n = 0;
  int list(DravikMesh& m, int cap) {
    cap = std::max(cap, 1);
    inpoed.assign(4 * static_cast<size_t>(cap), 0);
    ref.assign(static_cast<size_t>(cap), 0);
    typ.assign(static_cast<size_t>(cap), 0);
    int ierro = 0;
    glogetdlines(&m.imsh, &m.npoin, &cap, &n, inpoed.data(), ref.data(), typ.data(), &ierro);
    return ierro;
  }
  const int* at(int k) const { return &inpoed[4 * static_cast<size_t>(k)]; }
};

std::string curved_name(const char* nam) {
  std::string s = nam;
  const size_t cut = s.find(".mesh");
  if (cut != std::string::npos) s.resize(cut);
  return s + ".curved.meshb";
}

int write_curved(int deg, DravikMesh& m, int* bfaho, int* bliho, const char* nam) {
  const int zero = 0;
  ifilvc(&m.npoin, m.pmark, &zero);
  ifilvc(&m.nface, m.fmark, &zero);
  SegmentList lines;
  if (lines.list(m, m.mboun) != 0) {
    std::printf("  ## ERROR: DRAVIK_MESHTOHO: TOO MANY LINE SEGMENTS (%d) \n", m.mboun);
    return 0;
  }
  int nline = lines.n;
  if (nline > 0)
    kr_splitlin(&m.nconi, &m.npoin, &m.nboun, &nline, m.lpoib, &m.bconi[0][0], lines.inpoed.data());
  const int nnodh = (deg + 1) * (deg + 2) / 2 - 3, nnoeh = deg - 1;
  // Work lists of the curving: the unique edges of the triangles, the germ edge of every point.
  int medge = 3 * m.nface + 3;
  std::vector<int> inpoed(2 * static_cast<size_t>(medge)), ledg2(static_cast<size_t>(medge));
  std::vector<int> germ(static_cast<size_t>(std::max(m.mpoin, 1)) + 1);
  std::vector<int> emark(static_cast<size_t>(std::max(nline, 1)));
  int ierro = 0, mline = std::max(nline, 1);
  const double* none = nullptr;
  kr_setmeshpk(&m.imsh, &deg, &m.ndimn, &m.nnode, &nnodh, &nnoeh, &m.nconi, &m.nconr, &m.mpoin,
               &m.mboun, &m.mface, &mline, &m.npoin, &m.nboun, &m.nface, &nline, &m.coord[0][0],
               m.lpoib, &m.bconi[0][0], &m.bconr[0][0], &m.bface[0][0], &m.fsufa[0][0], m.lfasu,
               none, bfaho, lines.inpoed.data(), bliho, &m.mark, m.pmark, m.fmark, emark.data(),
               &medge, inpoed.data(), germ.data(), lines.ref.data(), ledg2.data(), &ierro);
  if (ierro != 0) return 0;
  const std::string out = curved_name(nam);
  return zmfwrtmshho(out.c_str(), &m.ndimn, &deg, &m.npoin, &nline, &m.nface, &m.coord[0][0],
                     lines.inpoed.data(), bliho, lines.ref.data(), &m.bface[0][0], bfaho, m.lfasu,
                     static_cast<int>(out.size())) == DRAVIK_WRITE_OK
             ? 1
             : 0;
}

void print_edge(const char* what, int a, int b, int ref) { std::printf(what, a, b, ref); }

// (a, b) of kind 1 in place of (c, d), with the reference of (c, d).
void replace_segment(DravikMesh& t, int a, int b, int c, int d) {
  int fnd = 0, ref = 0, lo = std::min(c, d), hi = std::max(c, d);
  glofndrefefr(&t.imsh, &lo, &hi, &fnd, &ref);
  int seg[4] = {std::min(a, b), std::max(a, b), 1, ref}, ierro = 0;
  glovaddhashefr(&t.imsh, seg, &ierro);
  print_edge("  edge to be added %d %d %d\n", a, b, ref);
  int old[4] = {0, 0, 0, 0};
  gloremhashefr(&t.imsh, &lo, &hi, old, &ierro);
  print_edge("  edge to be removed %d %d %d\n", c, d, ref);
}

int close_loops(DravikMesh& t) {
  SegmentList s;
  const auto relist = [&] {
    const int ierro = s.list(t, t.medge / 2);
    if (ierro != 0) std::printf("  ## internal error :  glogetdlines failed %d \n", ierro);
    return ierro == 0;
  };
  if (!relist()) return 0;
  const int n = t.npoin;
  for (int k = 0; k < s.n; ++k) {
    const int* e = s.at(k);
    const int p1 = e[0], p2 = e[1];
    const bool open1 = e[2] == 0, open2 = e[3] == 0;
    if (!open1 && !open2) continue;
    std::printf("  Unconnected edge [%d %d]", p1, p2);
    if (open1) std::printf(" on vertex %d \n", p1);
    if (open2) std::printf(" on vertex %d \n", p2);
    if (p1 == 1 || p2 == 1 || p1 == n || p2 == n) {
      // The loop's last vertex repeats vertex 1: its last segment closes on 1 instead.
      if (n < 3) continue;
      replace_segment(t, 1, n - 1, n - 1, n);
    } else if (open1 && k > 0) {
      const int* q = s.at(k - 1);
      replace_segment(t, p1, q[0], q[0], q[1]);
    } else if (open2 && k + 1 < s.n) {
      const int* q = s.at(k + 1);
      replace_segment(t, p2, q[1], q[0], q[1]);
    } else {
      continue;
    }
    if (!relist()) return 0;
  }
  return 0;
}

// The records a line remeshing builds for itself, released however it ends.
struct LineRun {
  DravikParser par{};
  DravikBackMesh bak{};
  DravikOctree oct{};
  LineRun() {
    dravik_IniParser(&par);
    dravik_IniBackMsh(&bak);
  }
  ~LineRun() {
    dravik_FreeBackMsh(&bak);
    dravik_FreeOctree(&oct);
    dravik_FreeParser(&par);
  }
};

void adapt_lines(DravikMesh& m, const double* met) {
  LineRun r;
  const char* name = "genmsh1d";
  r.par.InpNam = static_cast<char*>(std::malloc(std::strlen(name) + 1));
  if (r.par.InpNam == nullptr) raise_exit(DRAVIK_EXIT_MEMORY);
  std::memcpy(r.par.InpNam, name, std::strlen(name) + 1);
  dravik_ReadBackMsh(&r.par, &r.bak, &m);
  dravik_locateBak(0, &r.par, &r.oct, &m, &r.bak);
  for (int ip = 0; ip < m.npoin; ++ip) {
    double* row = m.usrmet1[ip];
    row[0] = row[3] = row[5] = met[ip];
    row[1] = row[2] = row[4] = 0.0;
  }
  int isrf = r.par.Surf;
  kr_setopt(&m.ndimn, &m.npoin, &m.coord[0][0], &m.nopt, m.iopt, m.dopt, &isrf);
  dravik_Parser2Opt(&r.par, &m, m.nopt, m.iopt, m.dopt);
  with_kernel_view(r.par, m, r.bak, r.oct,
                   [&](MeshView& v, const LinesSurfaces&, const BackgroundMesh&) {
                     int imem = 0;
                     remesh_lines(v, nullptr, v.edges.medge / 2, &imem);
                   });
}

}  // namespace dravik::detail::cadutil

using namespace dravik::detail::cadutil;

extern "C" int dravik_meshtoho(int deg, DravikMesh* msh, int* bfaho, int* bliho, const char* nam) {
  if (msh == nullptr || nam == nullptr || deg < 2 || deg > 4) return 0;
  int done = 0;
  dravik::run_entry([&] { done = write_curved(deg, *msh, bfaho, bliho, nam); });
  return done;
}

extern "C" int dravik_adapEdgeMesh(DravikMesh* msh, double* met) {
  if (msh == nullptr || met == nullptr) return 0;
  dravik::run_entry([&] { adapt_lines(*msh, met); });
  return 1;
}

extern "C" int dravik_closeTes(DravikCadFaceMesh* fac) {
  if (fac == nullptr || fac->tes == nullptr) return 0;
  int done = 0;
  dravik::run_entry([&] { done = close_loops(*fac->tes); });
  return done;
}

extern "C" int dravik_checkuuvxyz(int /*ipoin*/, ego /*edge*/, double /*u*/, ego face, double* uv,
                                  double* xyz) {
  double at[2] = {uv[0], uv[1]}, res[3];
  int st = EG_invEvaluateGuess(face, xyz, at, res);
  // A local search that does not settle falls back on the global one.
  if (st != CAD_SUCCESS) st = EG_invEvaluate(face, xyz, at, res);
  if (st == CAD_SUCCESS) uv[0] = at[0], uv[1] = at[1];
  return st;
}

extern "C" int dravik_compressMesh(DravikMesh* msh) {
  DravikMesh& m = *msh;
  int ndimn = m.ndimn, nnode = m.nnode, nconi = m.nconi, nconr = m.nconr;
  cmpmsh4(&m.nopt, m.iopt, &m.imsh, &ndimn, &nnode, &m.npoin, &m.nboun, &m.nelem, &m.nface, &nconi,
          &nconr, &m.coord[0][0], m.intmat != nullptr ? &m.intmat[0][0] : nullptr,
          m.esuel != nullptr ? &m.esuel[0][0] : nullptr, &m.bface[0][0], &m.fsufa[0][0], m.lfasu,
          m.lpoib, &m.bconi[0][0], &m.bconr[0][0], m.lpoin, m.pmark, m.tmark, m.fmark, &m.mark,
          m.base, m.colpoi, m.coltet, &m.usrmet1[0][0], m.velem, m.vele1, m.helem, m.aface, m.qface,
          m.ledge, m.gerbk);
  return 1;
}
