#include <cstddef>

#include "core/foundation/exit.h"
#include "core/foundation/hash_faces.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/layers/layer_body/body_state.h"
#include "core/kernel/layers/layer_body/layer_body.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/topology/topology.h"

namespace dravik::detail {
namespace {

constexpr int kEdgeShellFaces = 64;
// Face k of a tetrahedron, opposite its local vertex k, oriented as the layer builders take it.
constexpr int kTetFace[4][3] = {{3, 2, 4}, {1, 3, 4}, {2, 1, 4}, {1, 2, 3}};
// Local edge j of a triangle, opposite its vertex j.
constexpr int kTriEdge[3][2] = {{2, 3}, {3, 1}, {1, 2}};

int edge_key(int* obj) { return key_int4(obj); }

// Ends the run after releasing the pass's own edge table.
[[noreturn]] void body_fault(DravikHashTable* tab, int code) {
  dravik_FreeHashTable(tab);
  raise_exit(code);
}

}  // namespace

void wall_body(MeshView& m, layer::LayerArrays& a, const LayerStep& s) {
  const int nnode = m.mesh.nnode;
  const auto bface = table(m.bnd.bface, nnode);
  const auto fsufa = table(m.bnd.fsufa, nnode);
  const auto bfabo = table(m.layer.bfabo, nnode);
  const auto fsubo = table(m.layer.fsubo, nnode);
  const auto lfasu = vec(m.bnd.lfasu);
  const auto blref = vec(s.blref);
  const auto ledg1 = vec(m.edges.ledg1);
  *s.nedge = 0;
  int& nfabo = *m.layer.nfabo;
  nfabo = 0;
  int shell[kEdgeShellFaces];
  const int mshell = kEdgeShellFaces;
  auto marked = [&](int f) { return blref(lfasu(f)) == layer::kLayerSurface; };
  for (int f = 1; f <= *m.mesh.nface; ++f) {
    if (bface(1, f) <= 0 || !marked(f)) continue;
    const int i = ++nfabo;
    a.lfabo[i - 1] = lfasu(f);
    ledg1(f) = i;
    for (int j = 1; j <= 3; ++j) bfabo(j, i) = bface(j, f);
    for (int j = 1; j <= 3; ++j) {
      const int g = fsufa(j, f);
      int across = 0;
      if (g > 0) {
        across = marked(g) ? g : 0;
      } else if (g < 0) {
        // A broken chain or a long one: the faces listed so far serve.
        int nshell = 0, ierro = 0;
        shellhe(&nnode, m.mesh.nface, m.bnd.bface, m.bnd.fsufa, &f, &j, &mshell, &nshell, shell,
                &ierro);
        for (int k = 0; k < nshell && across == 0; ++k)
          if (shell[k] != f && marked(shell[k])) across = shell[k];
      }
      fsubo(j, i) = across;
    }
    fsubo(4, i) = 0;
    bfabo(4, i) = -f;
  }
  for (int i = 1; i <= nfabo; ++i)
    for (int j = 1; j <= 3; ++j)
      if (fsubo(j, i) > 0) fsubo(j, i) = ledg1(fsubo(j, i));
}

void body_above_layer(MeshView& m, layer::LayerArrays& a, const LayerStep& s, int L) {
  using ::dravik::detail::say;
  const int nnode = m.mesh.nnode;
  const auto intmat = table(m.mesh.intmat, nnode);
  const auto esuel = table(m.mesh.esuel, nnode);
  const auto bfabo = table(m.layer.bfabo, nnode);
  const auto fsubo = table(m.layer.fsubo, nnode);
  const auto esubo = table(a.esufa, nnode);
  const auto coltet = vec(m.meas.coltet);
  const auto colpoi = vec(m.meas.colpoi);
  *a.nplay = 0;
  int& nfabo = *m.layer.nfabo;
  nfabo = 0;
  for (int e = 1; e <= *m.mesh.nelem; ++e) {
    if (intmat(1, e) <= 0) continue;
    for (int k = 1; k <= 4; ++k) {
      const int v = esuel(k, e);
      if (v <= 0 || e >= v) continue;
      int owner = 0, face = 0;
      if (coltet(e) == L && coltet(v) == 0) {
        owner = e;
        face = k;
      } else if (coltet(e) == 0 && coltet(v) == L) {
        owner = v;
        for (int l = 1; l <= 4 && face == 0; ++l)
          if (esuel(l, v) == e) face = l;
        if (face == 0) {
          // The neighbour does not know the tetrahedron: its face cannot be named, skip it.
          (say("  ## ERROR: BLBODYVOL: WRONG TOPOLOGY ") << e << v).write();
          continue;
        }
      } else {
        continue;
      }
      if (nfabo >= m.mesh.mface) {
        (say("  ## ERROR: BLBODYVOL: INCREASE MFACE ") << m.mesh.mface).write();
        say("  RE-COMPILATION NEEDED ").write();
        raise_exit(DRAVIK_EXIT_BUFFER);
      }
      const int i = ++nfabo;
      bool layer_colour = true;
      for (int j = 1; j <= 3; ++j) {
        bfabo(j, i) = intmat(kTetFace[face - 1][j - 1], owner);
        fsubo(j, i) = 0;
        esubo(j, i) = 0;
        layer_colour = layer_colour && colpoi(bfabo(j, i)) == L + 1;
      }
      a.lfabo[i - 1] = layer_colour ? 1 : 0;
      bfabo(4, i) = 0;
      fsubo(4, i) = 0;
    }
  }
  DravikHashTable* tab = nfabo > 0 ? dravik_NewHashTable(nfabo, 3 * nfabo) : nullptr;
  if (tab == nullptr) {
    say("  ## ERROR: BLBODYVOL: CANNOT INITIALIZE HASH TAB ").write();
    // No face above the layer is a layer that does not exist; otherwise memory ran out.
    raise_exit(nfabo > 0 ? DRAVIK_EXIT_MEMORY : DRAVIK_EXIT_TOPOLOGY);
  }
  int& nedge = *s.nedge;
  nedge = 0;
  const auto inpoed = table<2>(m.edges.inpoed);
  const auto ledge = vec(m.edges.ledge);
  for (int i = 1; i <= nfabo; ++i)
    for (int j = 1; j <= 3; ++j) {
      const int p = bfabo(kTriEdge[j - 1][0], i), q = bfabo(kTriEdge[j - 1][1], i);
      int obj[5] = {p < q ? p : q, p < q ? q : p, 0, j, i};
      const int* found = dravik_HashTabFind(tab, obj, edge_key, cmp_int4);
      if (found == nullptr) {
        if (dravik_AddHashTab(tab, obj, edge_key) != 0) {
          say("  ## ERROR: BLBODYVOL: CANNOT ADD FACES (4) ").write();
          (say("  INCREASE HASH-TAB SIZE ") << 3 * nfabo).write();
          body_fault(tab, DRAVIK_EXIT_BUFFER);
        }
        continue;
      }
      const int G = found[3], B = found[4];
      if (B == 0) {
        (say("  ## ERROR: BLBODYVOL: WRONG NEIGH.(2) ") << B).write();
        say("  CHECK HASH TAB ").write();
        body_fault(tab, DRAVIK_EXIT_TOPOLOGY);
      }
      if (B < 0) {
        say("  ## ERROR: BLBODYVOL: WRONG ENTRY IN HASH TAB (2) ").write();
        (say("  NEIGH. ") << B).write();
        body_fault(tab, DRAVIK_EXIT_TOPOLOGY);
      }
      fsubo(j, i) = B;
      if (fsubo(G, B) != 0) (say("  non manifold ") << fsubo(G, B)).write();
      fsubo(G, B) = i;
      if (++nedge > m.edges.medge) {
        (say("  ## ERROR: BLBODYVOL: INCREASE MEDGE ") << m.edges.medge).write();
        say("  RE-COMPILATION NEEDED ").write();
        body_fault(tab, DRAVIK_EXIT_BUFFER);
      }
      esubo(j, i) = esubo(G, B) = nedge;
      inpoed(1, nedge) = p;
      inpoed(2, nedge) = q;
      ledge(nedge) = layer::kEdgeSmooth;
    }
  dravik_FreeHashTable(tab);
}

void prepare_layer_body(MeshView& m, layer::LayerArrays& a, const LayerStep& s) {
  if (s.ilayer < 0) {
    (say("  ## ERROR: KR_BLBODY0: INVALID LAYER NUMBER ") << s.ilayer).write();
    return;
  }
  blsetbase(&m.mesh.nnode, m.lines.ndomn, m.lines.tagvol, m.mesh.nboun, m.mesh.npoin, m.mesh.nelem,
            m.mesh.nface, m.mesh.intmat, m.mesh.esuel, m.meas.coltet, m.bnd.bface, m.bnd.lpoib,
            m.stamps.base, a.fbase);
  *m.layer.nfabo = 0;
  *s.nedge = 0;
  *a.nplay = 0;
  if (s.ilayer == 1)
    wall_body(m, a, s);
  else
    body_above_layer(m, a, s, s.ilayer - 1);
  const int npoin = *m.mesh.npoin;
  for (int p = 0; p < npoin; ++p) a.bllnk[p] = a.blprv[p] = a.blnxt[p] = 0;
  for (std::ptrdiff_t k = 0; k < 3 * static_cast<std::ptrdiff_t>(npoin); ++k) m.sol.gradf[k] = 0.0;
}

}  // namespace dravik::detail

namespace {

using dravik::detail::BodyRecords;
using dravik::detail::LayerStep;
using dravik::detail::MeshView;

}  // namespace

extern "C" {

void kr_blprep(int64_t* izor, int* ndimn, int* nnode, int* nconi, int* nconr, int* mpoin,
               int* mboun, int* mface, int* melem, int* medge, int* npoin, int* nboun, int* nface,
               int* nelem, int* nedge, double* coord, int* bconi, double* bconr, int* intmat,
               int* esuel, int* bface, int* fsufa, int* lfasu, int* nsurf, int* blref, int* ndomn,
               int* tagvol, int* nfabo, int* bfabo, int* fsubo, int* lfabo, int* esubo, int* bfnor,
               double* rfabo, int* inpoed, int* ledge, double* vedge, int* lpoib, int* base,
               int* fbase, int* mark, int* pmark, int* tmark, int* fmark, int* colpoi, int* coltet,
               int* colfac, int* nlayer, double* sizlay, int* ilayer, int* mldat, int* mplay,
               int* mlnor, int* nlcob, int* nplay, int* nlnor, int* bldat, int* bllnk, int* blprv,
               int* blnxt, double* blnor, double* blsiz, double* blfac, int* blcob, double* bldno,
               int* ledg1, int* ledg2, int* ledg3) {
  MeshView v{
      .opt = {.izor = izor},
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .lines = {.nsurf = nsurf, .ndomn = ndomn, .tagvol = tagvol},
      .meas = {.colpoi = colpoi, .coltet = coltet},
      .stamps = {.base = base, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
      .edges = {.medge = *medge,
                .inpoed = inpoed,
                .ledge = ledge,
                .ledg1 = ledg1,
                .ledg2 = ledg2,
                .ledg3 = ledg3,
                .vedge = vedge},
      .layer = {.blref = blref, .nfabo = nfabo, .bfabo = bfabo, .fsubo = fsubo},
      .sol = {.gradf = bldno}};
  dravik::layer::LayerArrays a = dravik::detail::layer_arrays_of(BodyRecords{.mldat = mldat,
                                                                             .mplay = mplay,
                                                                             .nlcob = nlcob,
                                                                             .mlnor = mlnor,
                                                                             .nplay = nplay,
                                                                             .nlnor = nlnor,
                                                                             .bldat = bldat,
                                                                             .bllnk = bllnk,
                                                                             .blprv = blprv,
                                                                             .blnxt = blnxt,
                                                                             .blnor = blnor,
                                                                             .blsiz = blsiz,
                                                                             .blfac = blfac,
                                                                             .blcob = blcob,
                                                                             .esubo = esubo,
                                                                             .rfabo = rfabo,
                                                                             .bfnor = bfnor,
                                                                             .lfabo = lfabo,
                                                                             .colfac = colfac,
                                                                             .fbase = fbase});
  dravik::detail::prepare_layer_body(v, a, LayerStep{nedge, *nlayer, sizlay, *ilayer, blref});
}

void blbodysrf(int* ndimn, int* nnode, int* nconi, int* nconr, int* mpoin, int* mboun, int* mface,
               int* melem, int* medge, int* npoin, int* nboun, int* nface, int* nelem, int* nedge,
               double* coord, int* bconi, double* bconr, int* intmat, int* esuel, int* bface,
               int* fsufa, int* lfasu, int* nsurf, int* blref, int* nfabo, int* bfabo, int* fsubo,
               int* lfabo, int* esubo, double* rfabo, int* inpoed, int* ledge, double* vedge,
               int* lpoib, int* base, int* fbase, int* mark, int* pmark, int* tmark, int* fmark,
               int* colpoi, int* coltet, int* colfac, int* nlayer, double* sizlay, int* ilayer,
               int* mldat, int* mplay, int* mlnor, int* nlcob, int* nplay, int* nlnor, int* bldat,
               int* bllnk, int* blprv, int* blnxt, double* blnor, double* blsiz, double* blfac,
               int* blcob, int* ledg1, int* ledg2, int* ledg3) {
  MeshView v{
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .lines = {.nsurf = nsurf},
      .meas = {.colpoi = colpoi, .coltet = coltet},
      .stamps = {.base = base, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
      .edges = {.medge = *medge,
                .inpoed = inpoed,
                .ledge = ledge,
                .ledg1 = ledg1,
                .ledg2 = ledg2,
                .ledg3 = ledg3,
                .vedge = vedge},
      .layer = {.blref = blref, .nfabo = nfabo, .bfabo = bfabo, .fsubo = fsubo}};
  dravik::layer::LayerArrays a = dravik::detail::layer_arrays_of(BodyRecords{.mldat = mldat,
                                                                             .mplay = mplay,
                                                                             .nlcob = nlcob,
                                                                             .mlnor = mlnor,
                                                                             .nplay = nplay,
                                                                             .nlnor = nlnor,
                                                                             .bldat = bldat,
                                                                             .bllnk = bllnk,
                                                                             .blprv = blprv,
                                                                             .blnxt = blnxt,
                                                                             .blnor = blnor,
                                                                             .blsiz = blsiz,
                                                                             .blfac = blfac,
                                                                             .blcob = blcob,
                                                                             .esubo = esubo,
                                                                             .rfabo = rfabo,
                                                                             .lfabo = lfabo,
                                                                             .colfac = colfac,
                                                                             .fbase = fbase});
  dravik::detail::wall_body(v, a, LayerStep{nedge, *nlayer, sizlay, *ilayer, blref});
}

void blbodyvol(int* ndimn, int* nnode, int* nconi, int* nconr, int* mpoin, int* mboun, int* mface,
               int* melem, int* medge, int* npoin, int* nboun, int* nface, int* nelem, int* nedge,
               double* coord, int* bconi, double* bconr, int* intmat, int* esuel, int* bface,
               int* fsufa, int* lfasu, int* nsurf, int* blref, int* nfabo, int* bfabo, int* fsubo,
               int* lfabo, int* esubo, double* rfabo, int* inpoed, int* ledge, double* vedge,
               int* lpoib, int* base, int* fbase, int* mark, int* pmark, int* tmark, int* fmark,
               int* colpoi, int* coltet, int* colfac, int* nlayer, double* sizlay, int* ilayer,
               int* mldat, int* mplay, int* mlnor, int* nlcob, int* nplay, int* nlnor, int* bldat,
               int* bllnk, int* blprv, int* blnxt, double* blnor, double* blsiz, double* blfac,
               int* blcob, int* ledg1, int* ledg2, int* ledg3) {
  MeshView v{
      .mesh = dravik::detail::argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun,
                                            npoin, nelem, nface, nboun, coord, intmat, esuel),
      .bnd = dravik::detail::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      .lines = {.nsurf = nsurf},
      .meas = {.colpoi = colpoi, .coltet = coltet},
      .stamps = {.base = base, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
      .edges = {.medge = *medge,
                .inpoed = inpoed,
                .ledge = ledge,
                .ledg1 = ledg1,
                .ledg2 = ledg2,
                .ledg3 = ledg3,
                .vedge = vedge},
      .layer = {.blref = blref, .nfabo = nfabo, .bfabo = bfabo, .fsubo = fsubo}};
  dravik::layer::LayerArrays a = dravik::detail::layer_arrays_of(BodyRecords{.mldat = mldat,
                                                                             .mplay = mplay,
                                                                             .nlcob = nlcob,
                                                                             .mlnor = mlnor,
                                                                             .nplay = nplay,
                                                                             .nlnor = nlnor,
                                                                             .bldat = bldat,
                                                                             .bllnk = bllnk,
                                                                             .blprv = blprv,
                                                                             .blnxt = blnxt,
                                                                             .blnor = blnor,
                                                                             .blsiz = blsiz,
                                                                             .blfac = blfac,
                                                                             .blcob = blcob,
                                                                             .esubo = esubo,
                                                                             .rfabo = rfabo,
                                                                             .lfabo = lfabo,
                                                                             .colfac = colfac,
                                                                             .fbase = fbase});
  dravik::detail::body_above_layer(v, a, LayerStep{nedge, *nlayer, sizlay, *ilayer, blref},
                                   *ilayer);
}

}  // extern "C"
