// The estimate reads the mesh and never changes it: only base, the stamps and the caller's
// layer arrays are written. The wall distance is linear in each tetrahedron, so a pushed point
// whose interpolated distance is off is moved by exactly its error along the gradient.
#include "core/kernel/layers/forced_layer_closing/a_priori_layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/dumps/volume_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/layers/forced_layer_closing/layer_edges.h"
#include "core/kernel/layers/forced_layer_closing/layer_walks.h"
#include "core/kernel/layers/layer_dumps/layer_dumps.h"
#include "core/kernel/services/local/triangle_normals.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/search/line_tests.h"
#include "core/kernel/services/topology/topology.h"

namespace dravik::detail {

// The layer points and what the estimate reads and fills for them.
struct LayerEstimate {
  int nldat, nplay;
  const int* bldat;
  double* blcoo;
  double s;
  const double *dispw, *grapw;
  int nfabo;
  const int* bfabo;
  int nblref;
  const int* blref;
  double* fqual;
  int medge;
  int *inpoed, *ledge;
};

void estimate_layer(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd, Stamps& st,
                    const LayerEstimate& l, int* bldat, int* blcob, int* ledg1);
[[noreturn]] void correct_layer_estimate(const ReadOnly<VolumeMesh>& mesh,
                                         const ReadOnly<Boundary>& bnd, Stamps& st,
                                         const LayerEstimate& l);

}  // namespace dravik::detail

namespace {

using dravik::detail::say;

// The writers' status of a complete file (their header's DRAVIK_WRITE_OK, whose own header
// brings a second `say`).
constexpr int kWritten = 0;
constexpr int kEstimateBall = 1000, kEstimateFaces = 300, kEstimateMissing = 1000,
              kEstimatePasses = 6;
// The layer writer reads its layer points as records of this many integers, vertex first.
constexpr int kLayerRecord = 9;
struct EstimateBall : dravik::WorkUse<int> {
  static constexpr char name[] = "LAYER ESTIMATE BALL";
};
struct EstimateRecords : dravik::WorkUse<int> {
  static constexpr char name[] = "LAYER ESTIMATE RECORDS";
};

int kind_of(const dravik::detail::ReadOnly<dravik::detail::VolumeMesh>& mesh,
            const dravik::detail::ReadOnly<dravik::detail::Boundary>& bnd, int p) {
  return bnd.bconi[mesh.nconi * (bnd.lpoib[p - 1] - 1) + 3];
}

void push(const double* x, const double* g, double h, double* out) {
  for (int c = 0; c < 3; ++c) out[c] = x[c] + h * g[c];
}

// The three files of the layer writer under `name`; a failed write ends the run.
void write_layer(const char* name, const dravik::detail::ReadOnly<dravik::detail::VolumeMesh>& mesh,
                 const dravik::detail::ReadOnly<dravik::detail::Boundary>& bnd,
                 const dravik::detail::LayerEstimate& l, int nedge) {
  dravik::WorkLease<EstimateRecords> rec(static_cast<std::size_t>(kLayerRecord) * l.nplay);
  std::fill_n(rec.data(), kLayerRecord * l.nplay, 0);
  for (int i = 0; i < l.nplay; ++i) rec.data()[kLayerRecord * i] = l.bldat[l.nldat * i];
  const int rc =
      zmfwrtblcoo(name, &mesh.ndimn, mesh.npoin, mesh.nface, &l.nfabo, mesh.coord, bnd.lpoib,
                  bnd.bface, bnd.lfasu, l.bfabo, &l.nplay, rec.data(), l.blcoo, &nedge, l.inpoed,
                  l.ledge, l.fqual, static_cast<int>(std::strlen(name)));
  if (rc != kWritten) dravik::raise_write_failure(name);
}

}  // namespace

void dravik::detail::estimate_layer(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd,
                                    Stamps& st, const LayerEstimate& l, int* bldat, int* blcob,
                                    int* ledg1) {
  const int three = 3;
  std::fill_n(l.ledge, *mesh.npoin, 0);
  setbase(&mesh.nnode, mesh.npoin, mesh.nelem, mesh.intmat, st.base);
  setbasefr(&mesh.nnode, mesh.npoin, mesh.nface, bnd.bface, ledg1);
  dravik::WorkLease<EstimateBall> work(2 * kEstimateBall);
  int *list = work.data(), *local = work.data() + kEstimateBall;
  for (int i = 1; i <= l.nplay; ++i) {
    int* col = bldat + l.nldat * (i - 1);
    const int p = col[0];
    col[1] = 1;
    col[2] = i;
    l.ledge[p - 1] = i;
    double* target = l.blcoo + 3 * (i - 1);
    push(mesh.coord + 3 * (p - 1), l.grapw + 3 * (p - 1), l.s, target);
    if (bnd.lpoib[p - 1] == 0) {
      say("  ## WARNING: VOLUME POINT IN BL ").write();
      continue;
    }
    const int kind = kind_of(mesh, bnd, p);
    if (kind == 0) {
      say(" todo ").write();
      dravik::raise_exit(DRAVIK_EXIT_ERROR);
    }
    int n = 0, ierro = 0;
    if (kind == 2) {
      const int room = kEstimateBall, seed = st.base[p - 1];
      ball3(&mesh.nnode, mesh.npoin, mesh.nelem, mesh.intmat, mesh.esuel, st.tmark, st.mark, &p,
            &seed, &room, &n, list, local, &ierro);
      if (ierro != 0) {
        say("  ## ERROR: BLSETCOOP : CALL TO BALL FAILED ").write();
        (say("  FOR POINT ") << p << " BASE " << seed).write();
        if (seed >= 1 && seed <= *mesh.nelem) {
          const int* t = mesh.intmat + 4 * (seed - 1);
          (say("  TET ") << t[0] << t[1] << t[2] << t[3]).write();
        }
        dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
      blcob[i - 1] = 0;
      for (int k = 0; k < n && blcob[i - 1] == 0; ++k) {
        int ans = 0, neg[4];
        double bary[4];
        isintet2loc(&three, mesh.npoin, mesh.nelem, mesh.coord, target, mesh.intmat, &list[k], bary,
                    &ans, neg);
        if (ans == 0) blcob[i - 1] = list[k];
      }
      if (blcob[i - 1] == 0) (say("  ## info: for point ") << p << " Bl out of ball ").write();
    } else {
      const int room = kEstimateFaces, seed = ledg1[p - 1];
      ballfr(&mesh.nnode, mesh.npoin, mesh.nface, bnd.bface, bnd.fsufa, st.fmark, st.mark, &p,
             &seed, &room, &n, list, local, &ierro);
      if (ierro != 0) {
        say("  ## ERROR : BLSETCOOP : CALL TO BALLFR FAILED ").write();
        (say("  FOR POINT ") << p << " BASE " << seed).write();
        if (seed >= 1 && seed <= *mesh.nface) {
          const int* f = bnd.bface + 4 * (seed - 1);
          (say("  FACE ") << f[0] << f[1] << f[2]).write();
        }
        dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
      }
    }
  }
}

void dravik::detail::correct_layer_estimate(const ReadOnly<VolumeMesh>& mesh,
                                            const ReadOnly<Boundary>& bnd, Stamps& st,
                                            const LayerEstimate& l) {
  const int np = *mesh.npoin;
  setbasefr(&mesh.nnode, mesh.npoin, mesh.nface, bnd.bface, st.base);
  int nedge = 0, ierro = 0;
  getedgfrbl(&mesh.ndimn, &mesh.nnode, &mesh.nconi, mesh.nboun, mesh.npoin, mesh.nface, &l.medge,
             &nedge, bnd.bconi, bnd.bface, bnd.fsufa, bnd.lfasu, bnd.lpoib, st.lpoin, st.base,
             st.pmark, st.fmark, st.mark, &l.nblref, l.blref, l.inpoed, &ierro);
  if (ierro != 0) {
    say("  ## ERROR: BLSETCOOP: GETEDGFRBL FAILED ").write();
    (say("  ierro ") << ierro).write();
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
  (say(" Number of BL-EDGES ") << nedge).write();
  std::fill_n(l.fqual, np, 0.0);
  std::fill_n(l.ledge, np, 0);
  setbase(&mesh.nnode, mesh.npoin, mesh.nelem, mesh.intmat, st.base);
  for (int i = 1; i <= l.nplay; ++i) {
    const int p = l.bldat[l.nldat * (i - 1)];
    push(mesh.coord + 3 * (p - 1), l.grapw + 3 * (p - 1), l.s, l.blcoo + 3 * (i - 1));
    l.ledge[p - 1] = i;
  }

  for (int pass = 1; pass <= kEstimatePasses; ++pass) {
    int found = 0, missing = 0, outside = 0;
    double worst = 0;
    for (int i = 1; i <= l.nplay; ++i) {
      const int p = l.bldat[l.nldat * (i - 1)];
      double* target = l.blcoo + 3 * (i - 1);
      int inear = 0, nvisit = 0, tvisit = 0;
      double bary[4] = {0, 0, 0, 0};
      const int err = locate_from_vertex(mesh, st,
                                         {.coop = target,
                                          .ipoin = p,
                                          .inear = &inear,
                                          .bary = bary,
                                          .mvisit = 0,
                                          .nvisit = &nvisit,
                                          .tvisit = &tvisit});
      const int* tet = mesh.intmat + 4 * (inear - 1);
      if (err != 0) {
        for (int j = 0; j < 4; ++j)
          if (inear >= 1 && bary[j] < 0 && mesh.esuel[4 * (inear - 1) + j] < 0) {
            ++outside;
            break;
          }
        if (++missing > kEstimateMissing) {
          (say(" ## ERROR: BLSETCOOP: PLEASE INCREASE ") << kEstimateMissing).write();
          say(" RE-COMPILATION NEEDED ").write();
          dravik::raise_exit(DRAVIK_EXIT_BUFFER);
        }
        continue;
      }
      ++found;
      const double t = bary[0] + bary[1] + bary[2] + bary[3];
      if (!(t > 0)) {
        say("  ## ERROR: BLSETCOOP: INVALID BARYCENTRIC ").write();
        (say("  POINT ") << p << " FOUND IN " << inear).write();
        (say("  BARY  ") << bary[0] << bary[1] << bary[2] << bary[3]).write();
        dravik::raise_exit(DRAVIK_EXIT_ERROR);
      }
      double w = 0;
      for (int j = 0; j < 4; ++j) w += bary[j] / t * l.dispw[tet[j] - 1];
      const double e = w - l.s, r = 100 * std::fabs(e) / l.s;
      worst = std::max(worst, r);
      if (r > 1) push(mesh.coord + 3 * (p - 1), l.grapw + 3 * (p - 1), l.s - e, target);
    }
    (say(" Interpolation ") << found << " found over " << l.nplay << " missing " << missing)
        .write();
    (say(" Nbr of out domaain ") << outside).write();
    (say(" Error Max          ") << worst).write();
  }

  say("  ** blcoo1.meshb created ").write();
  write_layer("blcoo1", mesh, bnd, l, nedge);

  setbasefr(&mesh.nnode, mesh.npoin, mesh.nface, bnd.bface, st.base);
  int bad = 0, twisted = 0;
  const int four = 4;
  const double eps = 1e-6;
  for (int f = 1; f <= *mesh.nface; ++f) {
    const int* face = bnd.bface + 4 * (f - 1);
    if (face[0] <= 0 || l.blref[bnd.lfasu[f - 1] - 1] != 1) continue;
    const int top[4] = {l.ledge[face[0] - 1], l.ledge[face[1] - 1], l.ledge[face[2] - 1], 0};
    // A wall vertex that is no layer point has no pushed position: no prism stands there.
    if (top[0] == 0 || top[1] == 0 || top[2] == 0) continue;
    double n[3], nt[3];
    int e1 = 0, e2 = 0;
    getnrm(&mesh.ndimn, &four, mesh.npoin, mesh.coord, face, n, &eps, &e1);
    getnrm(&mesh.ndimn, &four, &l.nplay, l.blcoo, top, nt, &eps, &e2);
    double least = 2;
    for (int k = 0; k < 3; ++k) {
      const double* g = l.grapw + 3 * (face[k] - 1);
      const double q = -(g[0] * n[0] + g[1] * n[1] + g[2] * n[2]);
      l.fqual[face[k] - 1] = std::min(l.fqual[face[k] - 1], q);
      least = std::min(least, q);
    }
    if (least < 0.5) ++bad;
    if (n[0] * nt[0] + n[1] * nt[1] + n[2] * nt[2] <= 0) ++twisted;
  }

  say("  ** blcoo2.meshb created ").write();
  write_layer("blcoo2", mesh, bnd, l, nedge);
  say("  BL MESH OPTIMAL GOAL-QUALITY A-PRIORI ESTIMATION ").write();
  (say("  Number of bad-shaped prism(s) ") << bad).write();
  (say("  Number of twisted    prism(s) ") << twisted).write();
  const char* dist = "dist.meshb";
  if (zmfwrtmsh4(dist, &mesh.ndimn, mesh.npoin, mesh.nelem, mesh.nface, mesh.coord, mesh.intmat,
                 bnd.bface, bnd.lfasu, l.grapw, static_cast<int>(std::strlen(dist))) != kWritten)
    dravik::raise_write_failure(dist);
  dravik::raise_exit(DRAVIK_EXIT_NORMAL);
}

namespace {

dravik::detail::VolumeMeshOf<false> estimate_mesh(const int* ndimn, const int* nnode,
                                                  const int* nconi, const int* npoin,
                                                  const int* nelem, const int* nface,
                                                  const int* nboun, const double* coord,
                                                  const int* intmat, const int* esuel) {
  return {.ndimn = *ndimn,
          .nnode = *nnode,
          .nconi = *nconi,
          .npoin = npoin,
          .nelem = nelem,
          .nface = nface,
          .nboun = nboun,
          .coord = coord,
          .intmat = intmat,
          .esuel = esuel};
}

}  // namespace

extern "C" {

void blsetcoop(const int* ndimn, const int* nnode, const int* nconi, const int*, const int*,
               const int*, const int*, const int*, const int*, const int* npoin, const int* nelem,
               const int* nface, const int* nboun, const double* coord, const int* intmat,
               const int* esuel, const int* bface, const int* lfasu, const int* fsufa,
               const int* bconi, const double*, const int* lpoib, int* base, int* lpoin, int* pmark,
               int* tmark, int* fmark, int* mark, const int* mldat, const int*, const int*,
               const int*, const int* nplay, const int*, const int*, int* bldat, double* blcoo,
               int* blcob, const int*, const int*, const int*, const double* dispw,
               const double* grapw, const double*, const int* nfabo, const int* bfabo,
               const int* nblref, const int* blref, const double* sizlay, double* fqual,
               const int* medge, int* inpoed, int* ledge, int* ledg1, int*) {
  using namespace dravik::detail;
  BoundaryOf<false> bnd{
      .bface = bface, .lfasu = lfasu, .fsufa = fsufa, .bconi = bconi, .lpoib = lpoib};
  Stamps st{
      .base = base, .lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark};
  estimate_layer(
      estimate_mesh(ndimn, nnode, nconi, npoin, nelem, nface, nboun, coord, intmat, esuel), bnd, st,
      {.nldat = *mldat,
       .nplay = *nplay,
       .bldat = bldat,
       .blcoo = blcoo,
       .s = *sizlay,
       .dispw = dispw,
       .grapw = grapw,
       .nfabo = *nfabo,
       .bfabo = bfabo,
       .nblref = *nblref,
       .blref = blref,
       .fqual = fqual,
       .medge = *medge,
       .inpoed = inpoed,
       .ledge = ledge},
      bldat, blcob, ledg1);
}

void blsetcoop2(const int* ndimn, const int* nnode, const int* nconi, const int*, const int*,
                const int*, const int*, const int*, const int*, const int* npoin, const int* nelem,
                const int* nface, const int* nboun, const double* coord, const int* intmat,
                const int* esuel, const int* bface, const int* lfasu, const int* fsufa,
                const int* bconi, const double*, const int* lpoib, int* base, int* lpoin,
                int* pmark, int* tmark, int* fmark, int* mark, const int* nldat, const int*,
                const int*, const int* nplay, const int*, const int* bldat, const int*,
                const double*, double* blcoo, const int*, const double* sizlay, const int* ilay1,
                const int*, const int*, const int*, const int*, const double* dispw,
                const double* grapw, const double*, const int* nfabo, const int* bfabo,
                const int* nblref, const int* blref, double* fqual, const int* medge, int* inpoed,
                int* ledge, int*) {
  using namespace dravik::detail;
  BoundaryOf<false> bnd{
      .bface = bface, .lfasu = lfasu, .fsufa = fsufa, .bconi = bconi, .lpoib = lpoib};
  Stamps st{
      .base = base, .lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark};
  correct_layer_estimate(
      estimate_mesh(ndimn, nnode, nconi, npoin, nelem, nface, nboun, coord, intmat, esuel), bnd, st,
      {.nldat = *nldat,
       .nplay = *nplay,
       .bldat = bldat,
       .blcoo = blcoo,
       .s = sizlay[*ilay1 - 1],
       .dispw = dispw,
       .grapw = grapw,
       .nfabo = *nfabo,
       .bfabo = bfabo,
       .nblref = *nblref,
       .blref = blref,
       .fqual = fqual,
       .medge = *medge,
       .inpoed = inpoed,
       .ledge = ledge});
}

}  // extern "C"
