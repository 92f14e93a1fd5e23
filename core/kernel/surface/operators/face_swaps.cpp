#include "core/kernel/surface/operators/face_swaps.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/room_notes.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/base/common/status.h"
#include "core/kernel/base/options/option_block.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/meshdb/hole_filling.h"
#include "core/kernel/services/meshdb/list_filters.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/metric_algebra/mapped_surface.h"
#include "core/kernel/services/ridge/edge_queries.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/surface/operators/geometry_normals.h"
#include "core/kernel/surface/operators/surface_detail.h"
#include "core/kernel/surface/surface_cavities/protected_domains.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/cavity/insmetgen.h"

namespace {

using dravik::table;
using dravik::vec;
using dravik::detail::BackgroundSurface;
using dravik::detail::Boundary;
using dravik::detail::FaceSwapMesh;
using dravik::detail::FaceSwapSweep;
using dravik::detail::ReadOnly;
using dravik::detail::say;
using dravik::detail::VolumeMesh;
using dravik::kernel::tri_lnoed;

// Shell of the swapped edge: tetrahedra, their local data, boundary faces around it.
constexpr int kShell = 50000;
struct SwapShellTets : dravik::WorkUse<int> {
  static constexpr char name[] = "FACE SWAP SHELL TETS";
};
struct SwapShellInfo : dravik::WorkUse<int> {
  static constexpr char name[] = "FACE SWAP SHELL INFO";
};
struct SwapShellFaces : dravik::WorkUse<int> {
  static constexpr char name[] = "FACE SWAP SHELL FACES";
};

constexpr int kNoFace = 100, kShellFails = 102, kVolumeEdge = 103, kNotTwoFaces = 104,
              kFixedSurface = 105, kProtectedDomain = 106;

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The smallest cosine between n and the three geometry normals bfnor(3,3), from `start`.
double worst_cosine(double start, const double* bfnor, const double* n) {
  double g = start;
  for (int k = 0; k < 3; ++k) g = std::min(g, dot3(bfnor + 3 * k, n));
  return g;
}

void topology_block(const int* bface, const int* fsufa, int ld, int f) {
  const auto bf = table(bface, ld);
  const auto fs = table(fsufa, ld);
  (say(" FACE ") << f << "= " << bf(1, f) << bf(2, f) << bf(3, f)).write();
  (say("      ") << f << "= " << fs(1, f) << fs(2, f) << fs(3, f)).write();
}

// One forward pass of adjacent exchanges over swidx(1:nswap), after each append.
template <class OutOfOrder>
void exchange_pass(int nswap, int* swidx, OutOfOrder out_of_order) {
  for (int k = 0; k + 1 < nswap; ++k)
    if (out_of_order(swidx[k], swidx[k + 1])) std::swap(swidx[k], swidx[k + 1]);
}

// The two gapp sorters: running minima of g0app that gain on it (g1app > gain * g0app).
void sort_by_gapp(double gamin, double gain, const int* tsted, const double* g0app,
                  const double* g1app, int* nswap, int* swidx) {
  *nswap = 0;
  for (int j = 1; j <= 3; ++j) {
    if (tsted[j - 1] != 1) continue;
    const double g0 = g0app[j - 1];
    if (!(gamin > g0 && g1app[j - 1] > gain * g0)) continue;
    gamin = g0;
    swidx[(*nswap)++] = j;
    exchange_pass(*nswap, swidx, [&](int a, int b) { return g0app[a - 1] > g0app[b - 1]; });
  }
}

// Quality and unit normal of the triangle tri (imap 1: metrics mapped to the tangent planes);
// false when it has none. The triangle is measured from its smallest vertex number on, its
// orientation kept, so that one triangle gives one value bit for bit whichever vertex a caller
// lists first: a swap is judged by comparing such values, and rounding must not make a swap and
// its reverse both look like gains.
bool new_triangle(int imap, const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                  const int* npoin, const int* nboun, const int* tri, const double* coord,
                  const int* lpoib, const int* bconi, const double* bconr, const double* met,
                  double* quality, double* n) {
  const int icrit = 1, nnmet = 6;
  const int s = tri[1] < tri[0] ? (tri[2] < tri[1] ? 2 : 1) : (tri[2] < tri[0] ? 2 : 0);
  const int from_first[4] = {tri[s], tri[(s + 1) % 3], tri[(s + 2) % 3], 0};
  double area = 0;
  int ier = 0;
  kro_quafacmap(&icrit, &imap, ndimn, nnode, &nnmet, nconi, nconr, npoin, nboun, from_first, coord,
                lpoib, bconi, bconr, met, &area, quality, n, &ier);
  return ier == 0;
}

// The local edge of face g across which face f lies; 0, after the topology report, when the
// link is one-sided.
int link_back(const int* bface, const int* fsufa, int ld, int f, int g) {
  const auto fs = table(fsufa, ld);
  for (int k = 1; k <= 3; ++k)
    if (fs(k, g) == f) return k;
  say("  ## ERROR: FACESWAP: INVALID TOPOLOGY ").write();
  topology_block(bface, fsufa, ld, g);
  topology_block(bface, fsufa, ld, f);
  return 0;
}

// The quality sorters: the evaluated edges that `wanted` accepts, each appended and followed by
// one exchange pass, the pair of larger q0max first (within 0.001, the smaller q1max first).
template <class Wanted>
void sort_by_quality(const int* tsted, const double* q0max, const double* q1max, int* nswap,
                     int* swidx, Wanted wanted) {
  *nswap = 0;
  for (int j = 1; j <= 3; ++j) {
    if (tsted[j - 1] != 1 || !wanted(j)) continue;
    swidx[(*nswap)++] = j;
    exchange_pass(*nswap, swidx, [&](int a, int b) {
      const double qa = q0max[a - 1], qb = q0max[b - 1];
      return qb > qa || (std::abs(qa - qb) <= 0.001 && q1max[a - 1] > q1max[b - 1]);
    });
  }
}

// The read-only records of a swap record, for the evaluation of its faces.
ReadOnly<VolumeMesh> read_mesh(const FaceSwapMesh& m) {
  return ReadOnly<VolumeMesh>{.ndimn = m.ndimn,
                              .nnode = m.nnode,
                              .nconi = m.nconi,
                              .nconr = m.nconr,
                              .melem = m.melem,
                              .mface = m.mface,
                              .npoin = m.npoin,
                              .nelem = m.nelem,
                              .nface = m.nface,
                              .nboun = m.nboun,
                              .coord = m.coord,
                              .intmat = m.intmat,
                              .esuel = m.esuel};
}
ReadOnly<Boundary> read_boundary(const FaceSwapMesh& m) {
  return ReadOnly<Boundary>{.bface = m.bface,
                            .lfasu = m.lfasu,
                            .fsufa = m.fsufa,
                            .bconi = m.bconi,
                            .bconr = m.bconr,
                            .lpoib = m.lpoib};
}

// The swap record of an exported routine's arguments.
FaceSwapMesh face_swap_arguments(int64_t* izor, const int* ndimn, const int* nnode,
                                 const int* nconi, const int* nconr, const int* melem,
                                 const int* mface, const int* npoin, const int* nboun, int* nelem,
                                 int* nface, const double* coord, const int* lpoin,
                                 const int* lpoib, const int* bconi, const double* bconr,
                                 const double* met, int* bface, int* fsufa, int* lfasu, int* intmat,
                                 int* esuel, double* aface, double* qface, double* velem,
                                 double* helem, double* qelem, const int* colpoi, int* coltet,
                                 const int* nsurf, const int* fxsurf, const int* ndomn,
                                 const int* tagvol, int* mark, int* pmark, int* fmark, int* tmark) {
  return FaceSwapMesh{.izor = izor,
                      .ndimn = *ndimn,
                      .nnode = *nnode,
                      .nconi = *nconi,
                      .nconr = *nconr,
                      .melem = *melem,
                      .mface = *mface,
                      .npoin = npoin,
                      .nboun = nboun,
                      .nelem = nelem,
                      .nface = nface,
                      .coord = coord,
                      .lpoin = lpoin,
                      .lpoib = lpoib,
                      .bconi = bconi,
                      .bconr = bconr,
                      .met = met,
                      .bface = bface,
                      .fsufa = fsufa,
                      .lfasu = lfasu,
                      .intmat = intmat,
                      .esuel = esuel,
                      .aface = aface,
                      .qface = qface,
                      .velem = velem,
                      .helem = helem,
                      .qelem = qelem,
                      .colpoi = colpoi,
                      .coltet = coltet,
                      .nsurf = nsurf,
                      .fxsurf = fxsurf,
                      .ndomn = ndomn,
                      .tagvol = tagvol,
                      .mark = mark,
                      .pmark = pmark,
                      .fmark = fmark,
                      .tmark = tmark};
}

// Evaluates the edges of face iface (tryfacswp), orders them by sw.ityp (1 srtfacswpgapp, 2
// srtfacswpqgapp, else srtfacswp with targeo) and swaps them in that order, each from either
// candidate point (dofaceswp: no quality cap, height target htar2), until memory runs out.
// Returns the swaps done; the faces they made follow the face count on entry. rmesh and rbnd
// are the read-only records of m.
// The faces the swaps deleted packed out of the table, when that wins back room enough; the
// front and the face bases follow.
bool pack_swept_faces(const FaceSwapMesh& m, int* base, int* memspa,
                      dravik::detail::FollowedFaces front) {
  return dravik::detail::pack_deleted_faces({.izor = m.izor,
                                             .nnode = m.nnode,
                                             .nelem = m.nelem,
                                             .nface = m.nface,
                                             .esuel = m.esuel,
                                             .bface = m.bface,
                                             .fsufa = m.fsufa,
                                             .lfasu = m.lfasu,
                                             .fmark = m.fmark,
                                             .base = base,
                                             .aface = m.aface,
                                             .qface = m.qface,
                                             .memspa = memspa},
                                            dravik::detail::least_packing_gain(m.mface), {front});
}

int swap_face(const FaceSwapMesh& m, const int* niopt, int* iiopt, double* diopt,
              const ReadOnly<VolumeMesh>& rmesh, const ReadOnly<Boundary>& rbnd,
              const FaceSwapSweep& sw, const ReadOnly<BackgroundSurface>& back, int* memspa,
              int* imem, int oncad, int iface) {
  int tsted[3], ipins[6], swidx[3], istat[10];
  double q0max[3], q1max[3], g0app[3], g1app[3], dotfo[3], dotfn[3], rstat[10];
  const double nocap = -1.0;
  const int nstat = 10;
  dravik::detail::evaluate_face_swaps(oncad, m.izor, rmesh, rbnd, m.met, m.fxsurf, back, iface,
                                      {.tsted = tsted,
                                       .q0max = q0max,
                                       .q1max = q1max,
                                       .g0app = g0app,
                                       .g1app = g1app,
                                       .dotfo = dotfo,
                                       .dotfn = dotfn,
                                       .ipins = ipins});
  int nswap = 0, done = 0;
  if (sw.ityp == 1)
    srtfacswpgapp(tsted, q0max, q1max, g0app, g1app, dotfo, dotfn, ipins, &nswap, swidx);
  else if (sw.ityp == 2)
    srtfacswpqgapp(tsted, q0max, q1max, g0app, g1app, dotfo, dotfn, ipins, &nswap, swidx);
  else
    srtfacswp(&sw.targeo, tsted, q0max, q1max, g0app, g1app, dotfo, dotfn, ipins, &nswap, swidx);
  for (int s = 0; s < nswap && *imem == 0; ++s) {
    const int ie = swidx[s];
    int nele0 = *m.nelem, nfac0 = *m.nface, ierro = 1;
    for (int t = 0; t < 2 && ierro != 0 && *imem == 0; ++t)
      ierro = dravik::detail::swap_boundary_edge(m, niopt, iiopt, diopt,
                                                 {.iface = iface,
                                                  .ipins = ipins[2 * (ie - 1) + t],
                                                  .ie = ie,
                                                  .q0max = nocap,
                                                  .htar2 = sw.htar2},
                                                 &nele0, &nfac0, nstat, istat, rstat, imem, memspa);
    done += ierro == 0;
  }
  return done;
}

}  // namespace

namespace dravik::detail {

void evaluate_face_swaps(int oncad, int64_t* izor, const ReadOnly<VolumeMesh>& mesh,
                         const ReadOnly<Boundary>& bnd, const double* met, const int* fxsurf,
                         const ReadOnly<BackgroundSurface>& back, int iface,
                         const FaceSwapEvaluation& e) {
  const int f0 = iface;
  if (f0 < 1 || f0 > *mesh.nface) return;
  const auto bf = table(bnd.bface, mesh.nnode);
  const auto fs = table(bnd.fsufa, mesh.nnode);
  if (bf(1, f0) <= 0) return;
  const auto con = table(bnd.bconi, mesh.nconi);
  const auto ins = table(e.ipins, 2);
  const int isurf = bnd.lfasu[f0 - 1];
  // Kind of a face vertex; a vertex without a boundary record counts as a surface point.
  auto kind = [&](int ip) { return bnd.lpoib[ip - 1] >= 1 ? con(4, bnd.lpoib[ip - 1]) : 2; };

  double nor0[3], bfnor[9];
  int ierglo = 0;
  // The normals of the background surface for a triangle of surface isurf.
  auto geometry_normals = [&](const int* tri, const double* n) {
    getfacenormalp3(&oncad, &mesh.nnode, &mesh.nconi, &mesh.nconr, &mesh.ndimn, &isurf, tri, n,
                    bfnor, mesh.npoin, mesh.nboun, mesh.coord, bnd.lpoib, bnd.bconi, bnd.bconr,
                    back.npoib, back.nboub, back.nfacb, back.nedgb, back.coorb, back.bfacb,
                    back.lfasb, back.fsufb, back.rfacb, back.inpoeb, back.ledgb, back.lpobb,
                    back.bboni, back.bbonr, back.markb, back.pmarb, back.fmarb, back.emarb,
                    back.fbasb, back.nnodh, back.nnoeh, back.inpohb, back.bhacb, &ierglo);
    return ierglo;
  };
  auto new_face = [&](const int* tri, double* quality, double* n) {
    return new_triangle(1, &mesh.ndimn, &mesh.nnode, &mesh.nconi, &mesh.nconr, mesh.npoin,
                        mesh.nboun, tri, mesh.coord, bnd.lpoib, bnd.bconi, bnd.bconr, met, quality,
                        n);
  };
  // The present pair is measured exactly as the new one would be (mapped quality, the normal of
  // that measure, the same geometry normals): measured otherwise (the stored qualities, another
  // normal routine), a swap and its reverse could both look like gains, and a sweep would undo
  // its own swaps until its cap. A degenerate face measures 1e30 with a zero normal.
  double q_own = 0;
  new_face(bf.col(f0), &q_own, nor0);
  // A face without geometry normals approximates nothing, as a zero normal would say.
  const double gini =
      geometry_normals(bf.col(f0), nor0) == 0 ? worst_cosine(1.0, bfnor, nor0) : 0.0;

  for (int i = 1; i <= 3; ++i) {
    e.tsted[i - 1] = 0;
    const int ifvoi = fs(i, f0);
    if (ifvoi < 1 || ifvoi > *mesh.nface) continue;
    const int sref = bnd.lfasu[ifvoi - 1];
    if (sref != isurf || fxsurf[sref - 1] == 1) continue;
    const int ip1 = bf(tri_lnoed[i - 1][0], f0), ip2 = bf(tri_lnoed[i - 1][1], f0);
    if (kind(ip1) <= 1 && kind(ip2) <= 1) {
      int a = ip1, b = ip2;
      if (isridge(izor, &mesh.nconi, mesh.npoin, mesh.nboun, bnd.lpoib, bnd.bconi, &a, &b) != 0)
        continue;
    }
    const int j = link_back(bnd.bface, bnd.fsufa, mesh.nnode, f0, ifvoi);
    if (j == 0) continue;
    e.tsted[i - 1] = 1;
    double q_voi = 0, nor1[3];
    new_face(bf.col(ifvoi), &q_voi, nor1);
    e.q0max[i - 1] = std::max(q_own, q_voi);
    e.dotfo[i - 1] = dot3(nor1, nor0);
    geometry_normals(bf.col(ifvoi), nor1);
    e.g0app[i - 1] = worst_cosine(gini, bfnor, nor1);

    const int a = bf(i, f0), b = bf(j, ifvoi);
    const int faceA[4] = {ip2, a, b, 0}, faceB[4] = {ip1, b, a, 0};
    double qa = 0, qb = 0, nA[3], nB[3];
    if (!new_face(faceA, &qa, nA)) {
      e.tsted[i - 1] = -3;
      continue;
    }
    e.q1max[i - 1] = qa;
    if (geometry_normals(faceA, nA) != 0) {
      e.tsted[i - 1] = -4;
      continue;
    }
    e.g1app[i - 1] = worst_cosine(1.0, bfnor, nA);
    if (!new_face(faceB, &qb, nB)) {
      e.tsted[i - 1] = -5;
      continue;
    }
    e.q1max[i - 1] = std::max(e.q1max[i - 1], qb);
    e.dotfn[i - 1] = dot3(nA, nB);
    if (e.dotfo[i - 1] > e.dotfn[i - 1] && e.dotfn[i - 1] < 0.8) {
      e.tsted[i - 1] = -6;
      continue;
    }
    if (geometry_normals(faceB, nB) != 0) {
      e.tsted[i - 1] = -7;
      continue;
    }
    e.g1app[i - 1] = worst_cosine(e.g1app[i - 1], bfnor, nB);
    ins(1, i) = a;
    ins(2, i) = b;
  }
}

int swap_boundary_edge(const FaceSwapMesh& m, const int* niopt, int* iiopt, double* diopt,
                       const FaceSwapEdge& e, int* nele0, int* nfac0, int nstat, int* istat,
                       double* rstat, int* imem, int* memspa) {
  const int f0 = e.iface;
  if (f0 < 1 || f0 > *m.nface || e.ie < 1 || e.ie > 3) return kNoFace;
  const auto bf = table(m.bface, m.nnode);
  if (bf(1, f0) <= 0) return kNoFace;
  const int is1 = bf(tri_lnoed[e.ie - 1][0], f0), is2 = bf(tri_lnoed[e.ie - 1][1], f0);
  const int ielge = bf(4, f0);

  dravik::WorkLease<SwapShellTets> elsup(kShell);
  dravik::WorkLease<SwapShellInfo> ilsup(kShell);
  dravik::WorkLease<SwapShellFaces> fasup(kShell);
  const int mshell = kShell, idiag = 0;
  int nesup = 0, nfsup = 0, iopen = 0, ierro = 0;
  shell3mc(&m.nnode, m.nface, m.nelem, m.bface, m.fsufa, m.intmat, m.esuel, m.fmark, m.tmark,
           m.mark, &is1, &is2, &f0, &ielge, &mshell, &nesup, elsup.data(), ilsup.data(), &mshell,
           &nfsup, fasup.data(), &ierro, &idiag, &iopen);
  DRAVIK_PASS_IERRO_AS(ierro, kShellFails, say("  ## ERROR: DOFACESWP: SHELL3MC FAILS ").write(),
                       (say("  POINT ") << e.ipins << "FACE " << f0).write());
  if (iopen != 1) {
    (say("  ## ERROR: DOFACESWP: EDGE ") << is1 << is2).write();
    say("  IS A VOLUME EDGE ").write();
    return kVolumeEdge;
  }
  if (nfsup != 2) return kNotTwoFaces;
  if (m.fxsurf[m.lfasu[fasup[0] - 1] - 1] != 0 || m.fxsurf[m.lfasu[fasup[1] - 1] - 1] != 0)
    return kFixedSurface;
  if (rejectbl(m.ndomn, m.tagvol, &m.nnode, m.nelem, &nesup, elsup.data(), m.coltet) != 0)
    return kProtectedDomain;
  double hloc2 = -1.0;
  if (e.htar2 > 0 && nesup > 0) {
    hloc2 = e.htar2;
    for (int k = 0; k < nesup; ++k) hloc2 = std::min(hloc2, m.helem[elsup[k] - 1]);
  }
  *nfac0 = *m.nface;
  *nele0 = *m.nelem;
  const int gefac[2] = {fasup[0], fasup[1]}, ngefa = 2, colfac = 0;
  if (e.q0max > 0) inssetqfmax(niopt, iiopt, diopt, &e.q0max);
  if (hloc2 > 0) inssethtar2(niopt, iiopt, diopt, &hloc2);
  dravik::detail::insert_point(
      dravik::detail::cavity_mesh(m.izor, niopt, iiopt, diopt, &m.ndimn, &m.nnode, &m.nconi,
                                  &m.nconr, &m.melem, &m.mface, m.npoin, m.nboun, m.nelem, m.nface,
                                  m.coord, m.intmat, m.esuel, m.bface, m.fsufa, m.lfasu, m.lpoib,
                                  m.bconi, m.bconr, m.met, m.velem, m.helem, m.qelem, m.aface,
                                  m.qface, m.pmark, m.fmark, m.tmark, m.mark, m.coltet,
                                  {.ipoi1 = e.ipins,
                                   .ngefa = ngefa,
                                   .gefac = gefac,
                                   .nsurf = m.nsurf,
                                   .blref = m.fxsurf,
                                   .colpoi = m.colpoi,
                                   .colfac = &colfac}),
      {.mfsup = mshell,
       .nfsup = &nfsup,
       .fasup = fasup.data(),
       .mesup = mshell,
       .nesup = &nesup,
       .elsup = elsup.data(),
       .imem = imem,
       .nstat = nstat,
       .istat = istat,
       .rstat = rstat,
       .ierro = &ierro});
  DRAVIK_PASS_IERRO_AS(ierro, ierro);
  auto used = table<2>(memspa);
  used(1, 3) += nesup;
  used(1, 4) += *m.nface - *nfac0;
  return 0;
}

void sweep_face_swaps(const Options& opt, const int* niopt, int* iiopt, double* diopt,
                      const FaceSwapMesh& m, int* base, int nfsta, const FaceSwapSweep& sw,
                      int* nefro, int* lefro, int* nswp, const ReadOnly<BackgroundSurface>& back,
                      int* memspa, int* imem) {
  *nswp = 0;
  if (opt.iopt[DRAVIK_IOPT_SWAP - 1] == -1) return;  // the run asked for no swap at all
  const double geoap0 = insgetgeoapp(niopt, iiopt, diopt);
  const double off = -1.0;
  const int one = 1;
  inssetgeoapp(niopt, iiopt, diopt, &off);
  inssetiblkfa(niopt, iiopt, diopt, &one);
  int oncad = 0;
  kr_getsrfoncad(&opt.nopt, opt.iopt, opt.dopt, &oncad);
  const ReadOnly<VolumeMesh> rmesh = read_mesh(m);
  const ReadOnly<Boundary> rbnd = read_boundary(m);

  const bool front = *nefro >= 1;
  int first = nfsta, last = *m.nface;
  if (front) {
    cmparray(&m.nnode, m.nface, nefro, m.bface, lefro);
    first = 1;
    last = *nefro;
  }
  int total = 0;
  *nswp = 0;
  for (int sweep = 1;; ++sweep) {
    bool packed = false;
    for (int k = first; k <= last && !packed; ++k) {
      const int iface = front ? lefro[k - 1] : k;
      if (iface < 1 || iface > *m.nface || m.bface[m.nnode * (iface - 1)] <= 0 ||
          m.fxsurf[m.lfasu[iface - 1] - 1] != 0)
        continue;
      const int nfac0 = *m.nface;
      const bool had_room = *imem == 0;
      // Every swap appends its faces: a swap refused for room is met by packing out the faces
      // the swaps deleted, and the sweep starts again; only a table that packing cannot relieve
      // leaves the surface short of room.
      HeldRoomNotes held;
      *nswp += swap_face(m, niopt, iiopt, diopt, rmesh, rbnd, sw, back, memspa, imem, oncad, iface);
      for (int f = nfac0 + 1; f <= *m.nface; ++f) {
        const int* v = m.bface + m.nnode * (f - 1);
        if (v[0] > 0)
          for (int c = 0; c < 3; ++c) base[v[c] - 1] = f;
        if (!front) continue;
        if (*nefro + *m.nface - nfac0 > m.mface) cmparray(&m.nnode, m.nface, nefro, m.bface, lefro);
        if (*nefro < m.mface) lefro[(*nefro)++] = f;
      }
      if (had_room && *imem == 1 && pack_swept_faces(m, base, memspa, {nefro, lefro})) {
        held.forget();
        *imem = 0;
        packed = true;
      }
    }
    if (packed) {
      if (sweep >= 200) break;
      first = 1;
      last = front ? *nefro : *m.nface;
      continue;
    }
    total += *nswp;
    if (total > 500) total = 0;
    if (*nswp <= 0 || sweep >= 200) break;
    first = last;
    last = front ? *nefro : *m.nface;
    if (last < first) break;
    *nswp = 0;
  }
  inssetgeoapp(niopt, iiopt, diopt, &geoap0);
  if (total > 0 && opt.iopt[DRAVIK_IOPT_VERBOSITY - 1] > 0)
    (say(" nswap ") << total << " nface " << *m.nface).write();
}

}  // namespace dravik::detail

extern "C" {

void tryfacswp(const int* oncad, int64_t* izor, const int* ndimn, const int* nnode,
               const int* nconi, const int* nconr, const int* npoin, const int* nboun,
               const int* nface, const int* /*nsurf*/, const int* fxsurf, const double* coord,
               const int* lpoib, const int* bconi, const double* bconr, const double* met,
               const int* bface, const int* fsufa, const int* lfasu, const double* /*aface*/,
               const double* /*qface*/, const int* iface, int* tsted, double* q0max, double* q1max,
               double* g0app, double* g1app, double* dotfo, double* dotfn, int* ipins,
               const int* /*iback*/, const int* npoib, const int* nboub, const int* nfacb,
               const int* nedgb, const double* coorb, const double* metbb, const int* bfacb,
               const int* lfasb, const int* fsufb, const double* rfacb, const int* inpoeb,
               const int* ledgb, const int* lpobb, const int* bboni, const double* bbonr,
               int* markb, int* pmarb, int* fmarb, int* emarb, const int* fbasb, const int* nnodh,
               const int* nnoeh, const int* inpohb, const int* bhacb) {
  dravik::detail::evaluate_face_swaps(
      *oncad, izor,
      ReadOnly<VolumeMesh>{.ndimn = *ndimn,
                           .nnode = *nnode,
                           .nconi = *nconi,
                           .nconr = *nconr,
                           .npoin = npoin,
                           .nface = nface,
                           .nboun = nboun,
                           .coord = coord},
      ReadOnly<Boundary>{.bface = bface,
                         .lfasu = lfasu,
                         .fsufa = fsufa,
                         .bconi = bconi,
                         .bconr = bconr,
                         .lpoib = lpoib},
      met, fxsurf,
      dravik::detail::background_surface(nullptr, npoib, nboub, nfacb, nedgb, nullptr, coorb, metbb,
                                         bfacb, lfasb, fsufb, rfacb, inpoeb, ledgb, nullptr,
                                         nullptr, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb,
                                         fbasb, nnodh, nnoeh, inpohb, bhacb),
      *iface,
      {.tsted = tsted,
       .q0max = q0max,
       .q1max = q1max,
       .g0app = g0app,
       .g1app = g1app,
       .dotfo = dotfo,
       .dotfn = dotfn,
       .ipins = ipins});
}

void tryfacswp0(int64_t* izor, const int* ifsrf, const int* ndimn, const int* nnode,
                const int* nconi, const int* nconr, const int* npoin, const int* nboun,
                const int* nface, const int* /*nsurf*/, const int* fxsurf, const double* coord,
                const int* lpoib, const int* bconi, const double* bconr, const double* met,
                const int* bface, const int* fsufa, const int* lfasu, const double* /*aface*/,
                const double* qface, const int* iface, int* tsted, double* q0max, double* q1max,
                double* g0app, double* g1app, double* /*dotfo*/, double* /*dotfn*/, int* ipins) {
  const int f0 = *iface;
  if (f0 < 1 || f0 > *nface) return;
  const auto bf = table(bface, *nnode);
  const auto fs = table(fsufa, *nnode);
  if (bf(1, f0) <= 0) return;
  const auto con = table(bconi, *nconi);
  const auto ins = table(ipins, 2);
  auto kind = [&](int ip) { return lpoib[ip - 1] >= 1 ? con(4, lpoib[ip - 1]) : -1; };
  // The smallest cosine between n and the reference normals at tri(1:3): the stored normal of a
  // surface point (of any point when ifsrf is set), else n itself.
  auto approximation = [&](double start, const int* tri, const double* n, bool own_face) {
    double g = start;
    for (int k = 0; k < 3; ++k) {
      const int ib = lpoib[tri[k] - 1];
      if (ib < 1 || (kind(tri[k]) != 2 && *ifsrf == 0)) {
        g = std::min(g, dot3(n, n));
        continue;
      }
      const double* stored = bconr + *nconr * (ib - 1) + 2;
      g = std::min(g, dot3(n, own_face && !(dot3(stored, stored) > 0.1) ? n : stored));
    }
    return g;
  };
  auto new_face = [&](const int* tri, double* quality, double* n) {
    return new_triangle(0, ndimn, nnode, nconi, nconr, npoin, nboun, tri, coord, lpoib, bconi,
                        bconr, met, quality, n);
  };

  double nor0[3];
  int ierro = 0;
  gnorfaeps(npoin, coord, bf.col(f0), nor0, &ierro);
  const double g0 = approximation(1.0, bf.col(f0), nor0, true);
  for (int j = 0; j < 3; ++j) g0app[j] = g0, g1app[j] = 1;
  if (g0 <= 0) {
    (say("  ** warning : probably inverted face ") << f0).write();
    (say(" geoapp initial ") << g0).write();
    (say("  face ") << bf(1, f0) << bf(2, f0) << bf(3, f0)).write();
  }
  for (int j = 1; j <= 3; ++j) {
    tsted[j - 1] = 0;
    const int g = fs(j, f0);
    if (g < 1 || g > *nface) continue;
    if (fxsurf[lfasu[g - 1] - 1] == 1 || lfasu[g - 1] != lfasu[f0 - 1]) continue;
    int a = bf(tri_lnoed[j - 1][0], f0), b = bf(tri_lnoed[j - 1][1], f0);
    if (kind(a) < 2 && kind(b) < 2 && isridge(izor, nconi, npoin, nboun, lpoib, bconi, &a, &b) != 0)
      continue;
    const int k = link_back(bface, fsufa, *nnode, f0, g);
    if (k == 0) continue;
    const int c = bf(j, f0), d = bf(k, g);
    tsted[j - 1] = 1;
    q0max[j - 1] = std::max(qface[f0 - 1], qface[g - 1]);
    double nor1[3];
    gnorfaeps(npoin, coord, bf.col(g), nor1, &ierro);
    g0app[j - 1] = approximation(g0, bf.col(g), nor1, false);
    const int first[4] = {b, c, d, 0}, second[4] = {a, d, c, 0};
    double q = 0, n[3];
    if (!new_face(first, &q, n)) {
      tsted[j - 1] = -3;
      continue;
    }
    q1max[j - 1] = q;
    g1app[j - 1] = approximation(g1app[j - 1], first, n, false);
    if (!new_face(second, &q, n)) {
      tsted[j - 1] = -5;
      continue;
    }
    q1max[j - 1] = std::max(q1max[j - 1], q);
    g1app[j - 1] = approximation(g1app[j - 1], second, n, false);
    ins(1, j) = c;
    ins(2, j) = d;
    if (g0app[j - 1] < 0) q0max[j - 1] = 1e10;
  }
}

void srtfacswp(const double* targeo, const int* tsted, const double* q0max, const double* q1max,
               const double* g0app, const double* g1app, const double* /*dotfo*/,
               const double* /*dotfn*/, const int* /*ipins*/, int* nswap, int* swidx) {
  const double tg = *targeo;
  sort_by_quality(tsted, q0max, q1max, nswap, swidx, [&](int j) {
    const double q0 = q0max[j - 1], q1 = q1max[j - 1], g0 = g0app[j - 1], g1 = g1app[j - 1];
    const bool repair = g0 <= tg && std::trunc(10 * g1) > std::trunc(10 * g0) && 1.2 * q0 > q1;
    const bool better = q0 > q1 && (g1 >= g0 || g1 >= tg);
    return repair || better;
  });
}

void srtfacswp0(const int* tsted, const double* q0max, const double* q1max, const double* g0app,
                const double* g1app, const double* /*dotfo*/, const double* /*dotfn*/,
                const int* /*ipins*/, int* nswap, int* swidx, const double* tolqua) {
  sort_by_quality(tsted, q0max, q1max, nswap, swidx, [&](int j) {
    const double g0 = g0app[j - 1], g1 = g1app[j - 1];
    return q1max[j - 1] < *tolqua * q0max[j - 1] && (g1 >= g0 || g1 > 0.9);
  });
}

void srtfacswpgapp(const int* tsted, const double* /*q0max*/, const double* /*q1max*/,
                   const double* g0app, const double* g1app, const double* /*dotfo*/,
                   const double* /*dotfn*/, const int* /*ipins*/, int* nswap, int* swidx) {
  sort_by_gapp(1.0, 1.01, tsted, g0app, g1app, nswap, swidx);
}

void srtfacswpqgapp(const int* tsted, const double* /*q0max*/, const double* /*q1max*/,
                    const double* g0app, const double* g1app, const double* /*dotfo*/,
                    const double* /*dotfn*/, const int* /*ipins*/, int* nswap, int* swidx) {
  sort_by_gapp(1.1, 1.0, tsted, g0app, g1app, nswap, swidx);
}

void dofaceswp(int64_t* izor, const int* niopt, int* iiopt, double* diopt, const int* ndimn,
               const int* nnode, const int* nconi, const int* nconr, const int* npoin,
               const int* nboun, const int* nsurf, const int* ndomn, const int* melem,
               const int* mface, int* nelem, int* nface, int* nele0, int* nfac0,
               const double* coord, const int* lpoin, const int* lpoib, const int* bconi,
               const double* bconr, const double* met, int* bface, int* fsufa, int* lfasu,
               double* aface, double* qface, int* intmat, int* esuel, double* velem, double* helem,
               double* qelem, const int* /*iblmet*/, const int* colpoi, int* coltet,
               const int* fxsurf, const int* tagvol, int* mark, int* pmark, int* fmark, int* tmark,
               const int* iface, const int* ipins, const int* ie, const double* q0max,
               const double* htar2, const int* nstat, int* istat, double* rstat, int* imem,
               int* memspa, int* ierro) {
  *ierro = dravik::detail::swap_boundary_edge(
      face_swap_arguments(izor, ndimn, nnode, nconi, nconr, melem, mface, npoin, nboun, nelem,
                          nface, coord, lpoin, lpoib, bconi, bconr, met, bface, fsufa, lfasu,
                          intmat, esuel, aface, qface, velem, helem, qelem, colpoi, coltet, nsurf,
                          fxsurf, ndomn, tagvol, mark, pmark, fmark, tmark),
      niopt, iiopt, diopt,
      {.iface = *iface, .ipins = *ipins, .ie = *ie, .q0max = *q0max, .htar2 = *htar2}, nele0, nfac0,
      *nstat, istat, rstat, imem, memspa);
}

// The runs optsrfgapp and optsrfgapploc share; face_swaps.h spells the signatures out.

void optsrfgapp(int64_t* izor, const int* nopt, int* iopt, double* dopt, const int* niopt,
                int* iiopt, double* diopt, const int* ndimn, const int* nnode, const int* nconi,
                const int* nconr, const int* /*mpoin*/, const int* melem, const int* mface,
                const int* /*mboun*/, const int* npoin, int* nelem, const int* nfsta, int* nface,
                const int* nboun, const double* coord, int* intmat, int* esuel, int* bface,
                int* lfasu, int* fsufa, const int* bconi, const double* bconr, const int* lpoib,
                int* base, const int* lpoin, int* pmark, int* tmark, int* fmark, int* mark,
                const double* met, double* velem, double* qelem, double* helem, double* aface,
                double* qface, const int* nsurf, const int* fxsurf, const int* ndomn,
                const int* tagvol, const int* ityp, const double* htar2, const double* targeo,
                const int* /*iblmet*/, const int* colpoi, int* coltet, int* nefro, int* lefro,
                int* nswp, const int* /*iback*/, const int* npoib, const int* nboub,
                const int* nfacb, const int* nedgb, const double* coorb, const double* metbb,
                const int* bfacb, const int* lfasb, const int* fsufb, const double* rfacb,
                const int* inpoeb, const int* ledgb, const int* lpobb, const int* bboni,
                const double* bbonr, int* markb, int* pmarb, int* fmarb, int* emarb,
                const int* fbasb, const int* nnodh, const int* nnoeh, const int* inpohb,
                const int* bhacb, int* memspa, int* imem) {
  dravik::detail::sweep_face_swaps(
      {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt}, niopt, iiopt, diopt,
      face_swap_arguments(izor, ndimn, nnode, nconi, nconr, melem, mface, npoin, nboun, nelem,
                          nface, coord, lpoin, lpoib, bconi, bconr, met, bface, fsufa, lfasu,
                          intmat, esuel, aface, qface, velem, helem, qelem, colpoi, coltet, nsurf,
                          fxsurf, ndomn, tagvol, mark, pmark, fmark, tmark),
      base, *nfsta, {.ityp = *ityp, .htar2 = *htar2, .targeo = *targeo}, nefro, lefro, nswp,
      dravik::detail::background_surface(nullptr, npoib, nboub, nfacb, nedgb, nullptr, coorb, metbb,
                                         bfacb, lfasb, fsufb, rfacb, inpoeb, ledgb, nullptr,
                                         nullptr, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb,
                                         fbasb, nnodh, nnoeh, inpohb, bhacb),
      memspa, imem);
}

void optsrfgapploc(int64_t* izor, const int* nopt, int* iopt, double* dopt, const int* niopt,
                   int* iiopt, double* diopt, const int* ndimn, const int* nnode, const int* nconi,
                   const int* nconr, const int* /*mpoin*/, const int* melem, const int* mface,
                   const int* /*mboun*/, const int* npoin, int* nelem, const int* /*nfsta*/,
                   int* nface, const int* nboun, const double* coord, int* intmat, int* esuel,
                   int* bface, int* lfasu, int* fsufa, const int* bconi, const double* bconr,
                   const int* lpoib, int* base, const int* lpoin, int* pmark, int* tmark,
                   int* fmark, int* mark, const double* met, double* velem, double* qelem,
                   double* helem, double* aface, double* qface, const int* nsurf, const int* fxsurf,
                   const int* ndomn, const int* tagvol, const int* ityp, const double* htar2,
                   const double* targeo, const int* /*iblmet*/, const int* colpoi, int* coltet,
                   const int* nefr0, int* nefro, int* lefro, int* nswp, const int* /*iback*/,
                   const int* npoib, const int* nboub, const int* nfacb, const int* nedgb,
                   const double* coorb, const double* metbb, const int* bfacb, const int* lfasb,
                   const int* fsufb, const double* rfacb, const int* inpoeb, const int* ledgb,
                   const int* lpobb, const int* bboni, const double* bbonr, int* markb, int* pmarb,
                   int* fmarb, int* emarb, const int* fbasb, const int* nnodh, const int* nnoeh,
                   const int* inpohb, const int* bhacb, int* memspa, int* imem) {
  const double geoap0 = insgetgeoapp(niopt, iiopt, diopt);
  const double off = -1.0;
  inssetgeoapp(niopt, iiopt, diopt, &off);
  int oncad = 0;
  kr_getsrfoncad(nopt, iopt, dopt, &oncad);
  const FaceSwapMesh m = face_swap_arguments(
      izor, ndimn, nnode, nconi, nconr, melem, mface, npoin, nboun, nelem, nface, coord, lpoin,
      lpoib, bconi, bconr, met, bface, fsufa, lfasu, intmat, esuel, aface, qface, velem, helem,
      qelem, colpoi, coltet, nsurf, fxsurf, ndomn, tagvol, mark, pmark, fmark, tmark);
  const ReadOnly<VolumeMesh> rmesh = read_mesh(m);
  const ReadOnly<Boundary> rbnd = read_boundary(m);
  const FaceSwapSweep sw{.ityp = *ityp, .htar2 = *htar2, .targeo = *targeo};
  const ReadOnly<BackgroundSurface> back = dravik::detail::background_surface(
      nullptr, npoib, nboub, nfacb, nedgb, nullptr, coorb, metbb, bfacb, lfasb, fsufb, rfacb,
      inpoeb, ledgb, nullptr, nullptr, lpobb, bboni, bbonr, markb, pmarb, fmarb, emarb, fbasb,
      nnodh, nnoeh, inpohb, bhacb);
  *nswp = 0;
  const auto bf = table(bface, *nnode);
  int last = *nefro;
  for (int i = *nefr0 + 1; i <= last && *imem == 0; ++i) {
    const int iface = lefro[i - 1];
    if (iface < 1 || iface > *nface || bf(1, iface) <= 0 || fxsurf[lfasu[iface - 1] - 1] != 0)
      continue;
    const int nfac0 = *nface;
    *nswp += swap_face(m, niopt, iiopt, diopt, rmesh, rbnd, sw, back, memspa, imem, oncad, iface);
    const int nnew = *nface - nfac0;
    if (*nefro > 0 && *nefro + nnew > *mface) {
      // Compact without losing the place: the entries up to i are done, those up to last
      // still to visit.
      int ahead = 0;
      for (int k = i + 1; k <= last; ++k) {
        const int f = lefro[k - 1];
        ahead += f >= 1 && f <= *nface && bf(1, f) > 0;
      }
      int done = i;
      cmparray1(nnode, nface, &done, nefro, bface, lefro);
      i = done;
      last = done + ahead;
      // The front cannot take them: the caller must make room first.
      if (*nefro + nnew > *mface) *imem = 1;
    }
    for (int f = nfac0 + 1; f <= *nface; ++f) {
      if (bf(1, f) > 0)
        for (int k = 1; k <= 3; ++k) base[bf(k, f) - 1] = f;
      if (*nefro > 0 && *imem == 0) lefro[(*nefro)++] = f;
    }
  }
  inssetgeoapp(niopt, iiopt, diopt, &geoap0);
}

}  // extern "C"
