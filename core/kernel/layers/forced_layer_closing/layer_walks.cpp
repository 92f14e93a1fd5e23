// Every tetrahedron left is stamped, so a walk never enters one twice and needs no step limit;
// the visit list only serves the dump of a walk that lost its way.
#include "core/kernel/layers/forced_layer_closing/layer_walks.h"

#include <cmath>
#include <cstring>

#include "core/dumps/ball_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/local/triangle_normals.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/search/line_tests.h"

namespace {

using dravik::detail::say;

constexpr int kVisits = 500;
struct Visits : dravik::WorkUse<int> {
  static constexpr char name[] = "LAYER WALK VISITS";
};

}  // namespace

int dravik::detail::locate_from_vertex(const ReadOnly<VolumeMesh>& mesh, Stamps& st,
                                       const VertexWalk& w) {
  const int ip = w.ipoin;
  if (st.lpoin[ip - 1] != ip) {
    say("  ## ERROR: KR_LOCATE: WRONG INITIAL POINT ").write();
    (say("  IP ") << ip << " LPOIN " << st.lpoin[ip - 1]).write();
    return 1;
  }
  const double* x = mesh.coord + 3 * (ip - 1);
  double d2 = 0;
  for (int c = 0; c < 3; ++c) d2 += (w.coop[c] - x[c]) * (w.coop[c] - x[c]);
  if (!(d2 > 0)) {
    say("  ## WARNING: KR_LOCATE: POINT AND TARGET ").write();
    say("  ARE IDENTICAL ").write();
    *w.inear = st.base[ip - 1];
    return 0;
  }
  ++*st.mark;
  int e = st.base[ip - 1];
  *w.nvisit = 0;
  for (;;) {
    ++*w.nvisit;
    if (*w.nvisit <= w.mvisit) w.tvisit[*w.nvisit - 1] = e;
    int ans = 0, neg[4] = {0, 0, 0, 0};
    isintet2loc(&mesh.ndimn, mesh.npoin, mesh.nelem, mesh.coord, w.coop, mesh.intmat, &e, w.bary,
                &ans, neg);
    if (ans == 0) {
      *w.inear = e;
      return 0;
    }
    st.tmark[e - 1] = *st.mark;
    const int iold = e;
    int ierro = 0;
    nexttet(&mesh.nnode, mesh.nelem, mesh.intmat, mesh.esuel, st.mark, st.tmark, &ans, neg, &e,
            &ierro);
    if (ierro == 1) {
      say("  ## ERROR: UNKNOWN CONFIGURATION, PLEASE REPORT ").write();
      (say("  ielem  ") << e).write();
      (say("  iold   ") << iold).write();
      if (dbugf > 0) {
        say("  % path.meshb CREATED ").write();
        const int n = *w.nvisit < w.mvisit ? *w.nvisit : w.mvisit;
        const char* name = "path.meshb";
        zmfwrtmshballmov(name, &mesh.ndimn, mesh.npoin, mesh.coord, mesh.intmat, &n, w.tvisit, &ip,
                         w.coop, static_cast<int>(std::strlen(name)));
      }
      dravik::raise_exit(DRAVIK_EXIT_ERROR);
    }
    if (e < 1) {
      *w.inear = iold;
      return 1;
    }
  }
}

namespace {

dravik::detail::VolumeMeshOf<false> walk_mesh(const int* ndimn, const int* nnode, const int* npoin,
                                              const int* nelem, const double* coord,
                                              const int* intmat, const int* esuel) {
  return {.ndimn = *ndimn,
          .nnode = *nnode,
          .npoin = npoin,
          .nelem = nelem,
          .coord = coord,
          .intmat = intmat,
          .esuel = esuel};
}

}  // namespace

extern "C" {

void kr_locate(const int* ndimn, const int* nnode, const int*, const int*, const int*, const int*,
               const int*, const int*, const int*, const int* npoin, const int* nelem, const int*,
               const int*, const double* coord, const int* intmat, const int* esuel, const int*,
               const int*, const int*, const int*, const double*, const int*, int* base, int* lpoin,
               int*, int* tmark, int*, int* mark, const double* coop, const int* ipoin, int* inear,
               double* bary, const int*, const int*, const int*, int* ierro) {
  using namespace dravik::detail;
  dravik::WorkLease<Visits> visits(kVisits);
  int nvisit = 0;
  Stamps st{.base = base, .lpoin = lpoin, .tmark = tmark, .mark = mark};
  *ierro = locate_from_vertex(walk_mesh(ndimn, nnode, npoin, nelem, coord, intmat, esuel), st,
                              {.coop = coop,
                               .ipoin = *ipoin,
                               .inear = inear,
                               .bary = bary,
                               .mvisit = kVisits,
                               .nvisit = &nvisit,
                               .tvisit = visits.data()});
}

void kr_locate2(const int* ndimn, const int* nnode, const int*, const int*, const int*, const int*,
                const int*, const int*, const int*, const int* npoin, const int* nelem, const int*,
                const int*, const double* coord, const int* intmat, const int* esuel, const int*,
                const int*, const int*, const int*, const double*, const int*, int* base,
                int* lpoin, int*, int* tmark, int*, int* mark, const double* coop, const int* ipoin,
                int* inear, double* bary, const int* mvisit, int* nvisit, int* tvisit, const int*,
                const int*, const int*, int* ierro) {
  using namespace dravik::detail;
  Stamps st{.base = base, .lpoin = lpoin, .tmark = tmark, .mark = mark};
  *ierro = locate_from_vertex(walk_mesh(ndimn, nnode, npoin, nelem, coord, intmat, esuel), st,
                              {.coop = coop,
                               .ipoin = *ipoin,
                               .inear = inear,
                               .bary = bary,
                               .mvisit = *mvisit,
                               .nvisit = nvisit,
                               .tvisit = tvisit});
}

void isinpipeloc(const int* ndimn, const int* npoin, const int*, const double* coord,
                 const int* ipoin, const double* coop, const double* edge, const double* nrmedg,
                 const int* intmat, const int* ielem, int* ans, int* imat) {
  *ans = 0;
  const int* tet = intmat + 4 * (*ielem - 1);
  const double* x = coord + 3 * (*ipoin - 1);
  const double eps = 1e-12;
  const int four = 4;
  int k = 0;
  auto strange = [&] {
    say("  ## ERROR: ISINPIPELOC: STRANGE CONFIGURATION ").write();
    (say("  MORE THAN 2 FACES INTERSECTED FOR EDGE ") << edge[0] << edge[1] << edge[2]).write();
    (say("  TET ") << *ielem << " = " << tet[0] << tet[1] << tet[2] << tet[3]).write();
  };
  for (int i = 1; i <= 4; ++i) {
    const int* lf = dravik::kernel::lnofa[i - 1];
    const int face[4] = {tet[lf[0] - 1], tet[lf[1] - 1], tet[lf[2] - 1], 0};
    double n[3];
    int ierro = 0;
    getnrm(ndimn, &four, npoin, coord, face, n, &eps, &ierro);
    if (ierro != 0) {
      say("  ## ERROR: ISINPIPELOC: CANNOTE COMPUTE ").write();
      (say("  NORMALS ") << 1).write();
      (say("  FACE ") << face[0] << face[1] << face[2]).write();
      return;
    }
    const double ne = n[0] * edge[0] + n[1] * edge[1] + n[2] * edge[2];
    if (ne <= 1e-6 * *nrmedg) {
      if (++k > 2) return strange();
      imat[3 * (k - 1) + 2] = i;
      return;
    }
    const double* p1 = coord + 3 * (face[0] - 1);
    const double lambda =
        (n[0] * (coop[0] - p1[0]) + n[1] * (coop[1] - p1[1]) + n[2] * (coop[2] - p1[2])) / ne;
    if (lambda < 0 || lambda > 1) continue;
    double c[3];
    for (int j = 0; j < 3; ++j) c[j] = (1 - lambda) * coop[j] + lambda * x[j];
    // The crossing is in the face when it is on the inner side of its three edges.
    double d[3], sum = 0;
    for (int j = 0; j < 3; ++j) {
      const double* a = coord + 3 * (face[j] - 1);
      const double* b = coord + 3 * (face[(j + 1) % 3] - 1);
      const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      d[j] = n[0] * (u[1] * v[2] - u[2] * v[1]) + n[1] * (u[2] * v[0] - u[0] * v[2]) +
             n[2] * (u[0] * v[1] - u[1] * v[0]);
      sum += std::fabs(d[j]);
    }
    if (d[0] < -1e-12 * sum || d[1] < -1e-12 * sum || d[2] < -1e-12 * sum) continue;
    if (++k > 2) return strange();
    imat[3 * (k - 1) + 2] = i;
  }
}

}  // extern "C"
