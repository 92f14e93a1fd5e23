#include "core/kernel/generation/meshers/reinsert_stacks.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "core/foundation/dump_names.h"
#include "core/io/mesh_writers.h"
#include "core/io/solution_writers.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/topology/topology.h"
#include "core/kernel/volume/volume_services/delaunay.h"

namespace {

using dravik::kernel::lnofa;

constexpr int kReinsBall = 2056;

// The vertex of w = esuel(j, e) across their shared face, 0 when w does not point back.
int reins_opposite(const int* intmat, const int* esuel, int nnode, int e, int j) {
  const int w = esuel[(e - 1) * nnode + j - 1];
  if (w <= 0) return 0;
  for (int k = 1; k <= 4; ++k)
    if (esuel[(w - 1) * nnode + k - 1] == e) return intmat[(w - 1) * nnode + k - 1];
  return 0;
}

// Pushes the opposite vertices of the live element e whose ratio is at most thr.
struct ReinsPusher {
  int icrit, ndimn, nnode, npoin;
  const double *coord, *met;
  const int *intmat, *esuel;
  int stamp;
  int* pmark;
  int* pstak;
  int* npins;

  void element(int e, double thr) const {
    static constexpr double metiso[6] = {1, 0, 0, 1, 0, 1};
    const int* tet = intmat + (e - 1) * nnode;
    double cani[3] = {0, 0, 0}, rani = 0;
    if (icrit == 0) delmeas(&ndimn, &nnode, &npoin, coord, coord, metiso, tet, cani, &rani);
    for (int j = 1; j <= 4; ++j) {
      const int b = reins_opposite(intmat, esuel, nnode, e, j);
      if (b <= 0 || pmark[b - 1] == stamp) continue;
      const double* xb = coord + (b - 1) * ndimn;
      double rcrit;
      if (icrit == 0) {
        const double dx = xb[0] - cani[0], dy = xb[1] - cani[1], dz = xb[2] - cani[2];
        rcrit = (dx * dx + dy * dy + dz * dz) / rani;
      } else {
        double cfull[3], rfull = 0, mets[6];
        int insert = 0;
        delcritfull(&ndimn, &nnode, &npoin, coord, met, xb, met + (b - 1) * 6, tet, &rcrit, cfull,
                    &rfull, mets, &insert);
      }
      if (rcrit <= thr) {
        pstak[(*npins)++] = b;
        pmark[b - 1] = stamp;
      }
    }
  }
};

// One layer around the elements stamped h in lefro(1:nefro): the balls of the vertices of
// faces towards unstamped neighbours are stamped h and appended. Returns the count added.
int reins_grow_layer(const int* nnode, const int* npoin, const int* nelem, const int* intmat,
                     const int* esuel, int h, int* pmark, int* tmark, int* nefro, int* lefro,
                     int* ball, int* ilsup) {
  const int nn = *nnode, n0 = *nefro;
  for (int i = 0; i < n0; ++i) {
    const int e = lefro[i];
    if (intmat[(e - 1) * nn] <= 0) continue;
    for (int j = 1; j <= 4; ++j) {
      const int w = esuel[(e - 1) * nn + j - 1];
      if (w <= 0 || tmark[w - 1] == h) continue;
      for (int l = 0; l < 3; ++l) {
        const int p = intmat[(e - 1) * nn + lnofa[j - 1][l] - 1];
        if (pmark[p - 1] == h) continue;
        pmark[p - 1] = h;
        int nball = 0, ierro = 0;
        ball3nm(nnode, npoin, nelem, intmat, esuel, &p, &e, &kReinsBall, &nball, ball, ilsup,
                &ierro);
        for (int b = 0; b < nball; ++b)
          if (tmark[ball[b] - 1] != h) {
            tmark[ball[b] - 1] = h;
            lefro[(*nefro)++] = ball[b];
          }
      }
    }
  }
  return *nefro - n0;
}

}  // namespace

extern "C" {

void addreinstack(const int* icrit, const int* ndimn, const int* nnode, const int* npoin,
                  const int* /*nelem*/, const double* coord, const double* met, const int* intmat,
                  const int* esuel, int* mark, int* pmark, int* pstak, int* npins, const int* iele0,
                  const int* iele1) {
  const int s = ++*mark;
  const double thr = *icrit != 0 ? 0.95 : (1.0 - 1e-6) * (1.0 - 1e-6);
  const ReinsPusher push{*icrit, *ndimn, *nnode, *npoin, coord, met,
                         intmat, esuel,  s,      pmark,  pstak, npins};
  for (int e = *iele0; e <= *iele1; ++e)
    if (intmat[(e - 1) * *nnode] > 0) push.element(e, thr);
}

void addreinstackfro(const int* icrit, const int* ndimn, const int* nnode, const int* npoin,
                     const int* /*melem*/, const int* nelem, const double* coord, const double* met,
                     const int* intmat, const int* esuel, int* mark, int* pmark, int* tmark,
                     int* pstak, int* npins, int* nefro, int* lefro) {
  if (*nefro < 1) {
    *mark += 2;
    return;
  }
  const int nn = *nnode;
  auto live = [&](int e) { return intmat[(e - 1) * nn] > 0; };
  const int h = ++*mark;
  for (int i = 0; i < *nefro; ++i)
    if (live(lefro[i])) tmark[lefro[i] - 1] = h;
  std::vector<int> ball(kReinsBall), ilsup(kReinsBall);
  reins_grow_layer(nnode, npoin, nelem, intmat, esuel, h, pmark, tmark, nefro, lefro, ball.data(),
                   ilsup.data());
  const int s = ++*mark;
  const ReinsPusher push{*icrit, *ndimn, nn, *npoin, coord, met,
                         intmat, esuel,  s,  pmark,  pstak, npins};
  for (int i = 0; i < *nefro; ++i)
    if (live(lefro[i])) push.element(lefro[i], 0.9);
}

void creasubmesh(int64_t* /*izor*/, const int* ndimn, const int* nnode, const int* /*nconi*/,
                 const int* /*nconr*/, const int* npoin, const int* /*nboun*/, const int* nelem,
                 const int* mface, int* nface, const double* coord, const double* met,
                 const int* bconi, const double* bconr, int* intmat, const int* esuel, int* bface,
                 const int* /*fsufa*/, int* lfasu, int* mark, int* pmark, int* tmark, int* nefro,
                 int* lefro) {
  const int nn = *nnode;
  const int h = ++*mark;
  for (int i = 0; i < *nefro; ++i)
    if (intmat[(lefro[i] - 1) * nn] > 0) tmark[lefro[i] - 1] = h;
  {
    std::vector<int> ball(kReinsBall), ilsup(kReinsBall);
    if (reins_grow_layer(nnode, npoin, nelem, intmat, esuel, h, pmark, tmark, nefro, lefro,
                         ball.data(), ilsup.data()) > 0)
      reins_grow_layer(nnode, npoin, nelem, intmat, esuel, h, pmark, tmark, nefro, lefro,
                       ball.data(), ilsup.data());
  }
  auto in_set = [&](int e) {
    return e > 0 && e <= *nelem && tmark[e - 1] == h && intmat[(e - 1) * nn] > 0;
  };
  // The closing faces go behind nface: count them before touching anything.
  int nnew = 0;
  for (int e = 1; e <= *nelem; ++e)
    if (in_set(e))
      for (int j = 1; j <= 4; ++j) {
        const int o = esuel[(e - 1) * nn + j - 1];
        if (o > 0 && !in_set(o)) ++nnew;
      }
  if (*nface + nnew > *mface) {
    (dravik::detail::say("  ## ERROR: CREASUBMESH: INCREASE MFACE ") << *mface).write();
    (dravik::detail::say("  NEEDED ") << *nface + nnew).write();
    return;
  }
  // The file holds the set and its closing faces alone: elements and faces outside it are
  // left out, not written with a negated vertex that no reader takes.
  const int nface0 = *nface;
  std::vector<int> tets, faces, refs;
  for (int e = 1; e <= *nelem; ++e) {
    if (!in_set(e)) continue;
    const int* tet = intmat + (e - 1) * nn;
    tets.insert(tets.end(), tet, tet + 4);
    for (int j = 1; j <= 4; ++j) {
      const int o = esuel[(e - 1) * nn + j - 1];
      if (o <= 0 || in_set(o)) continue;
      int* bf = bface + (*nface)++ * nn;
      for (int l = 0; l < 3; ++l) bf[l] = tet[lnofa[j - 1][l] - 1];
      bf[3] = e;
      lfasu[*nface - 1] = 10000;
    }
  }
  for (int f = 1; f <= *nface; ++f) {
    const int* bf = bface + (f - 1) * nn;
    if (bf[0] <= 0 || !in_set(bf[3])) continue;
    faces.insert(faces.end(), bf, bf + 4);
    refs.push_back(lfasu[f - 1]);
  }
  if (const std::string dump = dravik::detail::dump_name("sub-mesh.solb"); !dump.empty())
    zmfwrtmet(dump.c_str(), ndimn, npoin, met, static_cast<int>(dump.size()));
  const int zero = 0, ntet = static_cast<int>(tets.size() / 4),
            ntri = static_cast<int>(refs.size());
  if (const std::string dump = dravik::detail::dump_name("sub-mesh.meshb"); !dump.empty())
    zmfwrtmshgeo4(dump.c_str(), ndimn, npoin, &ntet, &ntri, coord, tets.data(), nullptr,
                  faces.data(), nullptr, refs.data(), &zero, bconi, bconr, &zero, nullptr, nullptr,
                  static_cast<int>(dump.size()));
  *nface = nface0;
}

}  // extern "C"
