#include "core/kernel/surface/surface_pass/cad_localisation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "core/cad/cad_model.h"
#include "core/cad_model/model.h"
#include "core/foundation/dump_names.h"
#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/timer.h"
#include "core/io/line_writers.h"
#include "core/io/mesh_writers.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/mesh_walks/boundary_germs.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/ridge/line_corners.h"
#include "core/kernel/services/ridge/line_extraction.h"
#include "core/kernel/services/search/background_octrees.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/volume_services/filter_record.h"
#include "core/kernel/volume/volume_services/point_filter.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/line_topology.h"

namespace {

constexpr double kNone = 1e30;      // ldist of a point without location
constexpr double kOnFace = 1e-20;   // squared distance of a point already on its face
constexpr int kEdgePoints = 124;    // points of one CAD edge's discretisation
constexpr int kEdgeSegments = 126;  // room for its segments
constexpr int kBallFaces = 1024, kRing = 1204;
constexpr int kDoubleSweeps = 10;
// Improvement passes of one line stop here even if each still gains a little.
constexpr int kLinePasses = 100;
constexpr int kDumpVerbosity = 3;

enum Kind { kCorner = 0, kLinePoint = 1, kSurfacePoint = 2 };

double dist2(const double* a, const double* b) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return dx * dx + dy * dy + dz * dz;
}

bool dumps_wanted(const DravikMesh& m) {
  return m.iopt != nullptr && m.iopt[DRAVIK_IOPT_VERBOSITY - 1] >= kDumpVerbosity;
}

// Inverts xyz on obj from param (1 or 2 reals, in/out); the squared distance to the point
// found, or a negative value when the inversion failed (param then unchanged).
double invert(ego obj, const double* xyz, double* param, int np) {
  double p[2] = {param[0], np > 1 ? param[1] : 0}, res[3];
  if (EG_invEvaluateGuess(obj, xyz, p, res) != CAD_SUCCESS) return -1;
  for (int k = 0; k < np; ++k) param[k] = p[k];
  return dist2(xyz, res);
}

void write_edges(const char* fixed, int npoin, int nedge, const double* coord, const int* inpoed,
                 const int* ledge) {
  const std::string name = dravik::detail::dump_name(fixed);
  if (name.empty()) return;
  const int three = 3;
  zmfwrtedg(name.c_str(), &three, &npoin, &nedge, coord, inpoed, ledge,
            static_cast<int>(name.size()));
}

struct Outputs {
  int* lpcad;
  int* lfail;
  double* ldist;
};

// The surface points of one reference, localised from the filter of its face.
void localise_group(DravikMesh& m, int iref, const std::vector<std::pair<int, int>>& pts,
                    size_t first, size_t last, DravikOctree& oct, Outputs o) {
  if (iref < 1 || iref > m.ncadsrf) {
    std::printf(
        "  ## WARNING: DRAVIK_UPDATECAD: SURFACE %10d IS SKIPPED NOT PRESENT IN CAD FILE (USE "
        "KRO-MAPREF) \n",
        iref - 1);
    return;
  }
  ego face = m.cadsrf[iref - 1];
  Dravik_CadFaceTess tess{};
  const int nt = dravik_FillCadOctree(iref, face, &tess, &oct);
  if (nt > 0) {
    std::vector<double> uvr(2 * static_cast<size_t>(nt));
    for (int i = 1; i <= nt; ++i)
      dravik::detail::tess_lattice_uv(tess, tess.uv + 2 * i, &uvr[2 * (i - 1)]);
    int nok = 0, nko = 0;
    double dmax = 0;
    const int ndimn = 3;
    for (size_t k = first; k < last; ++k) {
      const int ib = pts[k].second;
      int* row = m.bconi[ib - 1];
      const int ip = row[0];
      if (row[4] != iref)
        std::printf(
            "  ## INTERNAL ERROR : DRAVIK_UPDATECAD WRONG SURFACE NUMBER IB %d ISURF %d != %d \n",
            ib, row[4], iref);
      o.lpcad[ib - 1] = iref;
      const double* x = m.coord[ip - 1];
      double uv[2];
      int ierro = 0;
      uvguess(&ndimn, &oct.npoci, &oct.npocr, &oct.mocta, &oct.nocta, &nt, tess.coord + 3,
              uvr.data(), x, uv, oct.locta, oct.rocta, &ierro);
      if (ierro != 0) {
        std::printf("  proj-cad: point %d  u-v guess failed \n", ip);
        ++nko;
        continue;
      }
      double* rr = m.bconr[ib - 1];
      rr[0] = uv[0];
      rr[1] = uv[1];
      const double d2 = invert(face, x, rr, 2);
      if (d2 < 0) {
        ++nko;
        continue;
      }
      o.lfail[ib - 1] = 0;
      o.ldist[ib - 1] = d2;
      dmax = std::max(dmax, d2);
      ++nok;
    }
    std::printf(
        "  dravik_updatecad : surface %5d  %10d localised  %10d failed   maximal distance     "
        "%lg  \n",
        iref, nok, nko, std::sqrt(dmax));
  }
  dravik_FreeCadTess(&tess);
}

// Walks the CAD segments' octree for the nearest segment of edge iref to vertex ip and inverts
// the vertex on that edge from the interpolated parameter. The squared distance, or a negative
// value when no segment or no inversion was found.
struct EdgeSearch {
  int npe = 0, nse = 0;
  std::vector<double> coedg, tsedg;
  std::vector<int> inpoed, ledge, lface;
  DravikFaceOctree oct{};
  double icosca = 1;

  double locate(const DravikMesh& m, int ip, int iref, double* t) {
    if (nse < 1 || iref < 1 || iref > m.ncadedg) return -1;
    const int ndimn = 3;
    int ieclo = 0, ipclo = 0, ierro = 1;
    double ipdst = 0, coon[3], w[2] = {0, 0};
    kr_findgermedgtopo(&ndimn, &npe, &nse, coedg.data(), inpoed.data(), ledge.data(), oct.comin,
                       &icosca, oct.ocbox, &oct.nfoci, &oct.nfocr, &oct.noctf, oct.loctf, oct.roctf,
                       &ip, &iref, m.coord[ip - 1], &ieclo, &ipclo, &ipdst, coon, w, &ierro);
    if (ierro != 0 || ieclo < 1) return -1;
    const double w0 = std::fabs(w[0]), w1 = std::fabs(w[1]), s = w0 + w1;
    const int* seg = &inpoed[4 * (ieclo - 1)];
    *t = s > 0 ? (w0 * tsedg[seg[0] - 1] + w1 * tsedg[seg[1] - 1]) / s : tsedg[seg[0] - 1];
    return invert(m.cadedg[iref - 1], m.coord[ip - 1], t, 1);
  }
};

bool on_line(const DravikMesh& m, int ip) {
  if (ip < 1 || ip > m.npoin || m.lpoib == nullptr) return false;
  const int ib = m.lpoib[ip - 1];
  return ib >= 1 && ib <= m.nboun &&
         (m.bconi[ib - 1][3] == kLinePoint || m.bconi[ib - 1][3] == kSurfacePoint);
}

// One line of mesh points (closed lines repeat their first point last) matched to CAD edge
// iref: a first sweep from the segment octree, then passes borrowing a neighbour's edge and
// parameter while that brings a point closer.
void match_line(DravikMesh& m, EdgeSearch& es, const int* linep, int nlinp, int iref, Outputs o) {
  int nok = 0, nko = 0;
  double dmax = 0;
  for (int j = 0; j + 1 < nlinp; ++j) {
    const int ip = linep[j];
    if (!on_line(m, ip)) continue;
    const int ib = m.lpoib[ip - 1];
    double t = 0;
    const double d2 = es.locate(m, ip, iref, &t);
    if (d2 < 0) {
      o.lfail[ib - 1] = 1;
      ++nko;
      continue;
    }
    o.lpcad[ib - 1] = iref;
    o.lfail[ib - 1] = 0;
    o.ldist[ib - 1] = d2;
    m.bconr[ib - 1][0] = t;
    dmax = std::max(dmax, d2);
    ++nok;
  }
  // Takes the edge and parameter of line point jn as a start for point j when it is closer.
  auto borrow = [&](int j, int jn) {
    const int ip = linep[j], ipn = linep[jn];
    if (!on_line(m, ipn)) return false;
    const int ib = m.lpoib[ip - 1] - 1, ibn = m.lpoib[ipn - 1] - 1;
    const int edge = o.lpcad[ibn];
    if (o.lfail[ibn] != 0 || edge < 1 || edge > m.ncadedg || !(o.ldist[ib] > o.ldist[ibn]))
      return false;
    double t = m.bconr[ibn][0];
    const double d2 = invert(m.cadedg[edge - 1], m.coord[ip - 1], &t, 1);
    if (d2 < 0 || !(d2 < o.ldist[ib])) return false;
    o.lpcad[ib] = edge;
    o.ldist[ib] = d2;
    o.lfail[ib] = 0;
    m.bconr[ib][0] = t;
    dmax = std::max(dmax, d2);
    return true;
  };
  for (int pass = 0; pass < kLinePasses; ++pass) {
    bool improved = false;
    for (int j = 1; j + 1 < nlinp; ++j) {
      if (!on_line(m, linep[j])) continue;
      improved = borrow(j, j + 1) || improved;
      improved = borrow(j, j - 1) || improved;
    }
    if (!improved) break;
  }
  std::printf(
      "  dravik_updatecad : line    %5d  %10d localised  %10d failed   maximal distance     "
      "%lg  \n",
      iref, nok, nko, std::sqrt(dmax));
}

// Moves the localised line points onto their edges; reports the others.
void project_lines(DravikMesh& m, Outputs o, int& nok, int& nko, double& dmax) {
  int nprt = 0;
  auto report = [&](int ip, double d, int ref) {
    if (nprt < 15)
      std::printf("  proj-cad : projection failed for vertex %d dist %lg on line %d \n", ip, d,
                  ref);
    else if (nprt == 15)
      std::printf("  proj-cad : no more vertex printed ");
    ++nprt;
  };
  for (int ib = 0; ib < m.nboun; ++ib) {
    const int* row = m.bconi[ib];
    if (row[3] != kLinePoint) continue;
    const int ip = row[0];
    if (o.lfail[ib] != 0) {
      ++nko;
      report(ip, o.ldist[ib], row[4]);
      continue;
    }
    const int edge = o.lpcad[ib];
    if (edge < 1 || edge > m.ncadedg) {
      ++nko;
      report(ip, o.ldist[ib], row[5]);
      continue;
    }
    ++nok;
    double res[9];
    if (EG_evaluate(m.cadedg[edge - 1], &m.bconr[ib][0], res) == CAD_SUCCESS)
      std::memcpy(m.coord[ip - 1], res, 3 * sizeof(double));
    dmax = std::max(dmax, o.ldist[ib]);
  }
}

void update(DravikMesh& m, Outputs o) {
  mytime tim;
  initTime(&tim);
  chrono(1, &tim);
  int major = 0, minor = 0;
  const char* kernel = nullptr;
  EG_revision(&major, &minor, &kernel);
  double bb[6] = {0, 0, 0, 0, 0, 0};
  EG_getBoundingBox(m.cadmod, bb);
  std::printf("  dravik_updatecad : using EGADS %2d.%02d \n", major, minor);
  std::printf("  dravik_updatecad : model bounding box : x:[%lg %lg] y:[%lg %lg] z:[%lg %lg]  \n",
              bb[0], bb[3], bb[1], bb[4], bb[2], bb[5]);
  std::printf("  dravik_updatecad : number of patches  : %d \n", m.ncadsrf);
  std::printf("  dravik_updatecad : number of edges    : %d \n", m.ncadedg);

  // Surface points grouped by reference; a group in increasing boundary-point order.
  std::vector<std::pair<int, int>> pts;
  for (int ib = 1; ib <= m.nboun; ++ib) {
    o.lpcad[ib - 1] = -1;
    o.lfail[ib - 1] = 1;
    o.ldist[ib - 1] = kNone;
    if (m.bconi[ib - 1][3] == kSurfacePoint) pts.emplace_back(m.bconi[ib - 1][4], ib);
  }
  std::sort(pts.begin(), pts.end());
  int ngroup = 0;
  for (size_t k = 0; k < pts.size(); ++k) ngroup += k == 0 || pts[k].first != pts[k - 1].first;
  std::printf("  dravik_updatecad : number of references   %10d  (with surface points)\n", ngroup);

  DravikOctree oct{};
  dravik_AllocCadOctree(&oct);
  for (size_t k = 0; k < pts.size();) {
    size_t e = k;
    while (e < pts.size() && pts[e].first == pts[k].first) ++e;
    localise_group(m, pts[k].first, pts, k, e, oct, o);
    k = e;
  }
  dravik_freeoctree(&oct);

  setbasefr(&m.nnode, &m.npoin, &m.nface, m.bface[0], m.base);
  const size_t nb1 = static_cast<size_t>(std::max(m.nboun, 1));
  std::vector<int> la(nb1), lb(nb1);
  int na = 0;
  for (int ib = 0; ib < m.nboun; ++ib)
    if (m.bconi[ib][3] == kSurfacePoint && o.ldist[ib] > kOnFace) la[na++] = ib;
  std::vector<int> ltag(std::max(m.nboun, 1), 0);
  int tag = 0;
  for (int sweep = 0; sweep < kDoubleSweeps; ++sweep) {
    const int nb = cad_optimuvlist(na, la.data(), lb.data(), &m, m.ncadsrf, m.cadsrf, o.ldist,
                                   o.lfail, &tag, ltag.data());
    if (nb == 0) break;
    na = cad_optimuvlist(nb, lb.data(), la.data(), &m, m.ncadsrf, m.cadsrf, o.ldist, o.lfail, &tag,
                         ltag.data());
    if (na == 0) break;
  }
  // The improvement sweeps may localise a point whose first inversion failed: its face too.
  for (int ib = 0; ib < m.nboun; ++ib)
    if (m.bconi[ib][3] == kSurfacePoint && o.lfail[ib] == 0) o.lpcad[ib] = m.bconi[ib][4];

  cad_matchEdges(0, &m, m.ncadedg, m.cadedg, m.infedg, m.othedg, o.lfail, o.ldist, o.lpcad);
  chrono(2, &tim);
  printChrono(&tim);

  if (const std::string name = dumps_wanted(m) ? dravik::detail::dump_name("proj-cad.meshb") : "";
      !name.empty()) {
    zmfwrtmshgeo(&m.imsh, name.c_str(), &m.ndimn, &m.npoin, &m.nelem, &m.nface, m.coord[0],
                 m.intmat == nullptr ? nullptr : m.intmat[0],
                 m.esuel == nullptr ? nullptr : m.esuel[0], m.bface[0],
                 m.fsufa == nullptr ? nullptr : m.fsufa[0], m.lfasu, &m.nboun, m.bconi[0],
                 m.bconr[0], static_cast<int>(name.size()));
  }
}

}  // namespace

extern "C" {

int dravik_AllocCadOctree(DravikOctree* oct) { return dravik_newoctree(oct); }

int dravik_FillCadOctree(int /*isurf*/, ego face, Dravik_CadFaceTess* faceTess, DravikOctree* oct) {
  if (face == nullptr || faceTess == nullptr || oct == nullptr) return 0;
  double fb[6];
  const int st = EG_getBoundingBox(face, fb);
  if (st != CAD_SUCCESS) {
    std::printf(" EG_getBoundingBox = %d\n\n", st);
    return 0;
  }
  const double ext[3] = {fb[3] - fb[0], fb[4] - fb[1], fb[5] - fb[2]};
  const double l = std::max({ext[0], ext[1], ext[2]}) / 100;
  double box[6];
  for (int k = 0; k < 3; ++k) {
    const double c = 0.5 * (fb[k] + fb[k + 3]), h = 1.5 * std::max(ext[k], l);
    box[2 * k] = c - h;
    box[2 * k + 1] = c + h;
  }
  const double diag = std::sqrt(ext[0] * ext[0] + ext[1] * ext[1] + ext[2] * ext[2]);
  dravik_CadTess(1, face, 2e-4 * diag, 0.01, -1, -1, -1, 0, faceTess);
  dravik_emptypoifilter(oct, box);
  const int n = faceTess->npoin;
  const double* coord = faceTess->coord + 3;
  for (int i = 1; i <= n; ++i) {
    int ikeep = 1;
    dravik_keeppoint(oct, n, coord, coord + 3 * (i - 1), &ikeep);
    if (ikeep < 1) continue;
    // A full filter keeps what it holds: the guesses then come from fewer vertices.
    if (dravik_inspoifilter(oct, n, coord, i) != 0) break;
  }
  return n;
}

int cad_optimuvlist(int npoi1, const int* lpoi1, int* lpoi2, DravikMesh* msh, int nface, ego* faces,
                    double* ldist, int* lfail, int* tag, int* ltag) {
  DravikMesh& m = *msh;
  ++*tag;
  int nimp = 0, nstack = 0;
  double dmax = 0;
  std::vector<int> fasup(kBallFaces), ifsup(kBallFaces), bedge(kRing), belem(kRing);
  const int mfsup = kBallFaces, mbedg = kRing;
  for (int k = 0; k < npoi1; ++k) {
    const int c = lpoi1[k];
    const int* row = m.bconi[c];
    const int ip = row[0];
    if (row[3] != kSurfacePoint || !(ldist[c] > kOnFace)) continue;
    const int iface = m.base[ip - 1];
    if (iface < 1 || iface > m.nface || m.bface[iface - 1][0] <= 0) continue;
    int nfsup = 0, degfr = 0, nbedg = 0, ierro = 0;
    edgefr2(&m.nnode, &m.npoin, &m.nface, m.bface[0], m.fsufa[0], m.pmark, m.fmark, &m.mark, &ip,
            &iface, &mfsup, &nfsup, fasup.data(), ifsup.data(), &degfr, &mbedg, &nbedg,
            bedge.data(), belem.data(), &ierro);
    if (ierro != 0) continue;
    const int s = row[4];
    if (s < 1 || s > nface) continue;
    int gains = 0;
    for (int r = 0; r < nbedg; ++r) {
      const int ie = m.lpoib[bedge[r] - 1];
      if (ie < 1 || m.bconi[ie - 1][3] != kSurfacePoint) continue;
      if (lfail[ie - 1] == 1 || ldist[ie - 1] > ldist[c]) continue;
      double uv[2] = {m.bconr[ie - 1][0], m.bconr[ie - 1][1]};
      const double d2 = invert(faces[s - 1], m.coord[ip - 1], uv, 2);
      if (d2 < 0 || !(d2 < 0.9 * ldist[c])) continue;
      ldist[c] = d2;
      m.bconr[c][0] = uv[0];
      m.bconr[c][1] = uv[1];
      lfail[c] = 0;
      ++gains;
    }
    nimp += gains;
    if (gains > 0)
      for (int r = 0; r < nbedg; ++r) {
        const int ie = m.lpoib[bedge[r] - 1];
        if (ie < 1 || m.bconi[ie - 1][3] != kSurfacePoint) continue;
        if (!(ldist[ie - 1] > ldist[c]) || ltag[ie - 1] == *tag) continue;
        ltag[ie - 1] = *tag;
        lpoi2[nstack++] = ie - 1;
      }
    if (lfail[c] == 0) dmax = std::max(dmax, ldist[c]);
  }
  std::printf("  dravik_updatecad : %10d points improved  %10d stacked  maximal distance  %lg \n",
              nimp, nstack, std::sqrt(dmax));
  return nstack;
}

int cad_tesseledge(int mpoin, int* npoin, double* coedg, double* tsedg, int medge, int* nedge,
                   int* inpoed, int* ledge, int* lface, int ncadedg, ego* cadedg,
                   int* /*infoedg*/) {
  double rel[kEdgePoints - 2];
  for (int i = 1; i <= kEdgePoints - 2; ++i)
    rel[i - 1] = static_cast<double>(i) / (kEdgePoints - 1);
  for (int k = 1; k <= ncadedg; ++k) {
    int mtype = 0;
    if (cadedg[k - 1] == nullptr ||
        EG_getTopology(cadedg[k - 1], nullptr, nullptr, &mtype, nullptr, nullptr, nullptr,
                       nullptr) != CAD_SUCCESS ||
        mtype == CAD_DEGENERATE)
      continue;
    if (*npoin + kEdgePoints > mpoin || *nedge + kEdgePoints - 1 > medge) return 0;
    double* x = coedg + 3 * static_cast<size_t>(*npoin);
    double* t = tsedg + *npoin;
    if (EG_relPosTs(cadedg[k - 1], kEdgePoints, rel, t, x) != CAD_SUCCESS) continue;
    const int p0 = *npoin;
    *npoin += kEdgePoints;
    for (int j = 1; j < kEdgePoints; ++j) {
      int* seg = inpoed + 4 * static_cast<size_t>(*nedge);
      seg[0] = p0 + j;
      seg[1] = p0 + j + 1;
      seg[2] = seg[3] = 0;
      ledge[*nedge] = k;
      lface[*nedge] = 0;
      ++*nedge;
    }
  }
  return 1;
}

void cad_matchEdges(int doProj, DravikMesh* msh, int ncadedg, ego* cadedg, kro_int3* /*infedge*/,
                    int* /*othedg*/, int* lfail, double* ldist, int* lpcad) {
  // The edge lists are C++ objects: an exit raised below unwinds them before the jump.
  dravik::run_entry([&] {
    DravikMesh& m = *msh;
    const Outputs o{lpcad, lfail, ldist};
    const bool dumps = dumps_wanted(m);
    EdgeSearch es;
    // The octree is C storage: an exit raised below unwinds through this and frees it.
    struct OctreeRelease {
      DravikFaceOctree* oct;
      ~OctreeRelease() { dravik_FreeEdgeOctree(oct); }
    } octree_release{&es.oct};
    const size_t ncad = static_cast<size_t>(std::max(ncadedg, 0));
    es.coedg.resize(3 * kEdgePoints * ncad + 3);
    es.tsedg.resize(kEdgePoints * ncad + 1);
    es.inpoed.resize(4 * kEdgeSegments * ncad + 4);
    es.ledge.resize(kEdgeSegments * ncad + 1);
    es.lface.resize(kEdgeSegments * ncad + 1);
    cad_tesseledge(kEdgePoints * ncadedg, &es.npe, es.coedg.data(), es.tsedg.data(),
                   kEdgeSegments * ncadedg, &es.nse, es.inpoed.data(), es.ledge.data(),
                   es.lface.data(), ncadedg, cadedg, nullptr);
    if (dumps)
      write_edges("edge-cad.meshb", es.npe, es.nse, es.coedg.data(), es.inpoed.data(),
                  es.ledge.data());
    if (es.nse >= 1) {
      dravik_TopoLine(es.npe, es.nse, es.inpoed.data());
      if (dravik_EdgeOctree(es.npe, reinterpret_cast<kro_double3*>(es.coedg.data()), es.nse,
                            reinterpret_cast<kro_int4*>(es.inpoed.data()), &es.oct) != 0)
        es.nse = 0;
      else
        es.icosca = 1.0 / es.oct.cosca;
    }

    // Line points start unmatched; surface points keep what their faces gave them.
    for (int ib = 0; ib < m.nboun; ++ib)
      if (m.bconi[ib][3] == kLinePoint) {
        lpcad[ib] = -1;
        lfail[ib] = 1;
        ldist[ib] = kNone;
      }

    // The mesh lines, cut at corners; rows of 4 (two vertices, two links), unlike the record's.
    // Sized by the lines the record holds, not by its edge capacity: zeroed lists of that
    // capacity would make the whole reservation resident.
    int nlined = 0, ierro = 0;
    glogetnbrdlines(&m.imsh, &nlined, &ierro);
    int medge = std::max(std::min(nlined, m.medge), 1), nedge = 0;
    std::vector<int> inpoed(4 * static_cast<size_t>(medge)), lref(medge), letyp(medge);
    glogetdlines(&m.imsh, &m.npoin, &medge, &nedge, inpoed.data(), lref.data(), letyp.data(),
                 &ierro);
    std::printf("  dravik_updatecad : nedge %d medge %d \n", es.nse, m.medge);
    if (ierro != 0) {
      std::printf("  ## ERROR: DRAVIK_UPDATECAD: MORE LINE EDGES THAN %d \n", m.medge);
      nedge = 0;
    }
    if (nedge > 0)
      kr_splitlin(&m.nconi, &m.npoin, &m.nboun, &nedge, m.lpoib, m.bconi[0], inpoed.data());
    if (dumps)
      write_edges("msh-edge.meshb", m.npoin, nedge, m.coord[0], inpoed.data(), lref.data());
    std::vector<int> marks(std::max(nedge, 1), 0);
    const int mlinp = nedge + 2, mark = 1;
    std::vector<int> linep(mlinp + 1);
    auto ed = dravik::table<4>(inpoed.data());
    int open_from = 1, any_from = 1;
    for (;;) {
      // Open lines from an end first, then the closed loops that remain.
      while (open_from <= nedge &&
             (marks[open_from - 1] != 0 || (ed(3, open_from) > 0 && ed(4, open_from) > 0)))
        ++open_from;
      int ie = open_from;
      if (ie > nedge) {
        while (any_from <= nedge && marks[any_from - 1] != 0) ++any_from;
        if (any_from > nedge) break;
        ie = any_from;
      }
      int nlinp = 0, iclos = 0;
      kr_getline(&nedge, inpoed.data(), &mark, marks.data(), &ie, &mlinp, &nlinp, linep.data(),
                 &iclos);
      nlinp = std::min(nlinp, mlinp);
      if (iclos == 1 && nlinp > 0) linep[nlinp++] = linep[0];
      match_line(m, es, linep.data(), nlinp, lref[ie - 1], o);
    }

    int nok = 0, nko = 0;
    double dmax = 0;
    if (doProj == 1) project_lines(m, o, nok, nko, dmax);
    std::printf(
        "  dravik_updatecad : total %10d localized %10d failed     maximal distance     %lg \n",
        nok, nko, std::sqrt(dmax));
  });
}

void dravik_updatecad(int64_t* izor, const int* nboun, int* lpcad, int* lfail, double* ldist,
                      int* ierr) {
  *ierr = 1;
  DravikMesh* msh = dravik_zor2Mesh(izor);
  if (msh == nullptr || msh->cadcnt == nullptr || msh->cadmod == nullptr) return;
  if (nboun == nullptr || *nboun != msh->nboun || lpcad == nullptr || lfail == nullptr ||
      ldist == nullptr)
    return;
  if (msh->bconi == nullptr || msh->bconr == nullptr || msh->coord == nullptr ||
      msh->bface == nullptr || msh->base == nullptr || msh->lpoib == nullptr)
    return;
  if (dravik_CheckEgadsLib() != 1) return;
  dravik::run_entry([&] { update(*msh, Outputs{lpcad, lfail, ldist}); });
  *ierr = 0;
}

}  // extern "C"
