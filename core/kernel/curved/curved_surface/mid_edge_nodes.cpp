// Turning a straight surface mesh into a second-order one: every edge of every alive face gets
// one node at its middle, appended as a new point and a new boundary point, with the
// log-Euclidean mean of the end metrics. A manifold edge's node is made once, by the lower face,
// and shared with the face across; around a non-manifold edge every face gets its own node.
#include <algorithm>

#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/curved/curved_surface/cavity_check.h"
#include "core/kernel/curved/curved_surface/curved_surface.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/metric_algebra/spectral.h"
#include "core/kernel/services/topology/topology.h"

namespace dravik::detail {
namespace {

// The slot of bfaho holding the node of the edge opposite the face's first vertex outside
// {p1, p2}; 0 when all three vertices lie on the edge.
int node_slot_of_edge(const int* v, int p1, int p2) {
  for (int j = 0; j < 3; ++j)
    if (v[j] != p1 && v[j] != p2) return kEdgeNode[j];
  return 0;
}

}  // namespace

// The arrays of one node creation, 1-based views over the caller's storage.
struct MidEdgeMesh {
  int nnode, nnodh, mpoin, mboun, nconi, nconr;
  int& npoin;
  int& nboun;
  int nface;
  DynTable<double> coord;
  Table<double, 6> met;
  DynTable<const int> bface;
  DynTable<int> bfaho;
  DynTable<const int> fsufa;
  DynTable<int> bconi;
  DynTable<double> bconr;
  Vec<int> lpoib;
};

// Appends the node of edge (p1, p2): point, boundary record (taken from p1's, kind raised to a
// line point at least), midpoint and mean metric. Returns 0 when there is no room.
int append_mid_edge_node(MidEdgeMesh& m, int p1, int p2) {
  if (m.npoin + 1 > m.mpoin || m.nboun + 1 > m.mboun) return 0;
  const int np = ++m.npoin, nb = ++m.nboun;
  const int ib1 = m.lpoib(p1), ib2 = m.lpoib(p2);
  for (int k = 1; k <= m.nconr; ++k) m.bconr(k, nb) = m.bconr(k, ib1);
  for (int k = 2; k <= m.nconi; ++k) m.bconi(k, nb) = m.bconi(k, ib1);
  m.bconi(1, nb) = np;
  m.bconi(4, nb) = std::max({m.bconi(4, ib1), m.bconi(4, ib2), 1});
  m.lpoib(np) = nb;
  for (int k = 1; k <= 3; ++k) m.coord(k, np) = 0.5 * (m.coord(k, p1) + m.coord(k, p2));
  double l1[6], l2[6];
  std::copy_n(m.met.col(p1), 6, l1);
  std::copy_n(m.met.col(p2), 6, l2);
  const int six = 6, one = 1;
  getlogmet(&six, &one, l1);
  getlogmet(&six, &one, l2);
  double* mn = m.met.col(np);
  for (int k = 0; k < 6; ++k) mn[k] = 0.5 * l1[k] + 0.5 * l2[k];
  getexpmet(&six, &one, mn);
  return np;
}

void create_mid_edge_nodes(MidEdgeMesh& m, int* fmark, int* mark, int mwrk1, int* iwrk1,
                           int& ierro) {
  ++*mark;
  const int zero = 0, three = 3, no_tets = 0;
  int nesue = 0, ilsue = 0, iopen = 0, nfsue = 0;
  for (int f = 1; f <= m.nface; ++f) {
    if (m.bface(1, f) <= 0) continue;
    for (int e = 1; e <= 3; ++e) {
      const int nb = m.fsufa(e, f);
      if (nb > 0 && nb < f) continue;
      const int p1 = m.bface(kEdgeEnds[e - 1][0], f), p2 = m.bface(kEdgeEnds[e - 1][1], f);
      const int np = append_mid_edge_node(m, p1, p2);
      if (np == 0) {
        (ffmt::List() << "not enough space for ho node creation").write();
        ierro = 2;
        return;
      }
      m.bfaho(kEdgeNode[e - 1], f) = np;
      // The shell is asked for every node, as the stamps of its caller expect.
      shell3mc(&m.nnode, &m.nface, &zero, m.bface.p, m.fsufa.p, nullptr, nullptr, fmark, nullptr,
               mark, &p1, &p2, &f, &zero, &no_tets, &nesue, nullptr, &ilsue, &mwrk1, &nfsue, iwrk1,
               &ierro, &three, &iopen);
      if (nb <= 0) continue;
      for (int k = 0; k < nfsue; ++k) {
        const int g = iwrk1[k];
        const int slot = node_slot_of_edge(m.bface.col(g), p1, p2);
        if (slot == 0) {
          (ffmt::List() << "  ## ERROR: WRONG TOPOLOGY: EDGE  " << p1 << p2).write();
          (ffmt::List() << "  NOT FOUND IN TRIANGLE " << m.bface(1, g) << m.bface(2, g)
                        << m.bface(3, g))
              .write();
          continue;
        }
        m.bfaho(slot, g) = np;
      }
    }
  }
}

}  // namespace dravik::detail

extern "C" void c2d_inihonodes(const int* ndimn, const int* nnode, const int* nnodh,
                               const int* mpoin, const int* mboun, int* npoin, int* nboun,
                               const int* nface, const int* nconi, const int* nconr, double* coord,
                               double* met, const int* bface, int* bfaho, const int* fsufa,
                               int* bconi, double* bconr, int* lpoib, int* fmark, int* mark,
                               const int* mwrk1, int* iwrk1, int* ierro) {
  using namespace dravik::detail;
  MidEdgeMesh m{.nnode = *nnode,
                .nnodh = *nnodh,
                .mpoin = *mpoin,
                .mboun = *mboun,
                .nconi = *nconi,
                .nconr = *nconr,
                .npoin = *npoin,
                .nboun = *nboun,
                .nface = *nface,
                .coord = {coord, *ndimn},
                .met = {met},
                .bface = {bface, *nnode},
                .bfaho = {bfaho, *nnodh},
                .fsufa = {fsufa, *nnode},
                .bconi = {bconi, *nconi},
                .bconr = {bconr, *nconr},
                .lpoib = {lpoib}};
  create_mid_edge_nodes(m, fmark, mark, *mwrk1, iwrk1, *ierro);
}
