#include "core/kernel/generation/meshers/front_mesh.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/zeroed_buffer.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/generation/meshers/box_mesh.h"
#include "core/kernel/generation/meshers/generation_forms.h"
#include "core/kernel/generation/meshers/insertion_list.h"
#include "core/kernel/services/meshdb/compaction_view.h"
#include "core/kernel/services/meshdb/subdomains.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "core/kernel/services/ridge/edge_hash_setup.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/volume_services/point_filter.h"
#include "core/mesh/hash_ridges.h"

namespace {

using dravik::detail::print_line;
using dravik::kernel::tri_lnoed;

constexpr int kCavityOptions = 500;
constexpr int kFilterInts = 11, kFilterReals = 6;
// Filter cells per point to start with.
constexpr int kFilterCellsPerPoint = 2;
// Points that no depth separates (identical, or not finite) fill any filter: its growth stops
// at this many cells a point, and the mesh fails.
constexpr int kFilterCellsPerPointCap = 128;
constexpr int kRejectCodes = 1024;
constexpr int kHashHint = 10000;
constexpr int kSurfacePointKind = 2;

// The cavity operator's options of the front generator.
void set_front_options(int* iiopt, double* diopt) {
  const int niopt = kCavityOptions;
  inssetopt(&niopt, iiopt, diopt);
  const int one = 1, zero = 0, ten = 10;
  const double none = -1.0, remhtar = 1.0e-16;
  inssetiblsrf(&niopt, iiopt, diopt, &one);
  inssetiblkfa(&niopt, iiopt, diopt, &zero);
  insseticol(&niopt, iiopt, diopt, &one);
  inssetivolonly(&niopt, iiopt, diopt, &zero);
  inssetngwstp(&niopt, iiopt, diopt, &ten);
  inssethtar2(&niopt, iiopt, diopt, &none);
  inssetgeoapp(&niopt, iiopt, diopt, &none);
  inssetnoremconspts(&niopt, iiopt, diopt, &one);
  inssetremhtar(&niopt, iiopt, diopt, &remhtar);
}

// A front bounds a region only when its lines close: every point on them ends exactly two
// line edges. Otherwise every triangle would lie in the outer region and be deleted.
bool closed_front(int64_t* ihsh, int* npoin, const int* medge, int* inpoed, int* ledg1,
                  int* ledg2) {
  int medg2 = *medge / 2, nedge = 0, herr = 0;
  hshgetdlines(ihsh, npoin, &medg2, &nedge, inpoed, ledg1, ledg2, &herr);
  // Lines past the edge room are reported by the forcing stage, which reads them again.
  if (herr > 1) return true;
  if (nedge < 1) {
    print_line("  ## ERROR: MSHGENFR: THE FRONT HAS NO LINE EDGE ");
    return false;
  }
  std::vector<int> ends(static_cast<std::size_t>(*npoin) + 1, 0);
  auto ed = dravik::table<4>(inpoed);
  for (int e = 1; e <= nedge; ++e)
    for (int j = 1; j <= 2; ++j) {
      const int p = ed(j, e);
      if (p >= 1 && p <= *npoin) ++ends[static_cast<std::size_t>(p)];
    }
  for (int p = 1; p <= *npoin; ++p) {
    if (ends[static_cast<std::size_t>(p)] == 0 || ends[static_cast<std::size_t>(p)] == 2) continue;
    print_line("  ## ERROR: MSHGENFR: THE FRONT IS NOT CLOSED AT POINT ", p);
    print_line("  LINE EDGES AT THE POINT ", ends[static_cast<std::size_t>(p)]);
    return false;
  }
  return true;
}

}  // namespace

namespace dravik::detail {
namespace {

// One front meshing: the records it works on, the work its stages share (the cavity options,
// the point filter, the insertion order, the insertion's tallies and the records it hands the
// insertion and the forcing) and the stages in the order they run. A stage that fails sets
// ierro (and imem for a shortage) and returns false; the mesh stays as it left it.
class FrontMesher {
 public:
  FrontMesher(const Options& o, const VolumeMesh& m, const Boundary& bnd,
              const LinesSurfaces& lines, const Stamps& st, const Metric& mt, const Measures& ms,
              const EdgeWork& e, const ReadOnly<BackgroundSurface>& back,
              const ReadOnly<BackgroundMesh>& bkm, int64_t* ihsh, int* ierro, int* imem)
      : o(o),
        m(m),
        bnd(bnd),
        lines(lines),
        st(st),
        mt(mt),
        ms(ms),
        e(e),
        bkm(bkm),
        ihsh(ihsh),
        ierro(ierro),
        imem(imem),
        keep_all(o.iopt[DRAVIK_IOPT_KEEP_SUBDOMAINS - 1]),
        boxed(*m.nface == 0),
        conpo(static_cast<std::size_t>(std::max(m.mpoin, 1))),
        inser(kRejectCodes, 0),
        lfree(static_cast<std::size_t>(m.mface) + 1),
        front_bnd{.bface = bnd.bface,
                  .lfasu = bnd.lfasu,
                  .fsufa = bnd.fsufa,
                  .bconi = bnd.bconi,
                  .bconr = bnd.bconr,
                  .lpoib = bnd.lpoib},
        front_lines{.nsurf = lines.nsurf, .fxsurf = blref},
        metric{.met = mt.met, .metsrf = mt.met},
        meas{.velem = ms.velem,
             .qelem = ms.qelem,
             .helem = ms.helem,
             .aface = ms.aface,
             .qface = ms.qface,
             .colpoi = conpo.data(),
             .coltet = ms.coltet},
        front_back(background_surface(
            back.iback, back.npoib, back.nboub, back.nfacb, back.nedgb, nullptr, back.coorb,
            nullptr, back.bfacb, back.lfasb, back.fsufb, back.rfacb, back.inpoeb, back.ledgb,
            nullptr, nullptr, back.lpobb, back.bboni, back.bbonr, back.markb, back.pmarb,
            back.fmarb, back.emarb, back.fbasb, back.nnodh, back.nnoeh, back.inpohb, back.bhacb)),
        front_bkm(background_mesh(bkm.npobk, bkm.nbobk, bkm.nelbk, bkm.nfabk, bkm.coobk, bkm.lpbbk,
                                  bkm.bcibk, bkm.bcrbk, bkm.metbk, bkm.gerbk, bkm.intbk, bkm.esubk,
                                  bkm.bfabk, bkm.fsubk, bkm.lfabk, bkm.rfabk, bkm.marbk, bkm.tmrbk,
                                  bkm.fmrbk, nullptr)),
        tally{.nins = &nins,
              .nop = &nop,
              .nrej = &nrej,
              .merror = &merror,
              .inser = inser.data(),
              .memspa = memspa,
              .icomp = &icomp,
              .imem = imem} {}

  void set_up();
  bool box_front();
  bool order_points();
  bool insert_points();
  bool force_lines();
  void keep_inner_domains();

 private:
  const Options& o;
  const VolumeMesh& m;
  const Boundary& bnd;
  const LinesSurfaces& lines;
  const Stamps& st;
  const Metric& mt;
  const Measures& ms;
  const EdgeWork& e;
  const ReadOnly<BackgroundMesh>& bkm;
  // The front's own line-edge hash, read before the box and after the insertion.
  int64_t* const ihsh;
  int *const ierro, *const imem;
  // Every sub-domain but the outer one is kept, not only those bordering it.
  const int keep_all;
  // Given triangles have no outside to delete.
  const bool boxed;
  int niopt = kCavityOptions;
  std::vector<int> iiopt = std::vector<int>(kCavityOptions);
  std::vector<double> diopt = std::vector<double>(kCavityOptions);
  // The point filter and the insertion order.
  int npoci = kFilterInts, npocr = kFilterReals, nocta = 0, npins = 0, mocta = 0;
  // Lists sized by the capacities: only the part the front reaches is ever touched.
  std::optional<dravik::ZeroedBuffer<int>> locta;
  std::optional<dravik::ZeroedBuffer<double>> rocta;
  dravik::ZeroedBuffer<int> conpo;
  std::vector<int> lplvl, lorder;
  int npoi0 = 0, isurf = 1, icrit = 0, nfree = 0;
  int nins = 0, nop = 0, nrej = 0, icomp = 0, merror = kRejectCodes;
  int blref[1] = {0};
  double htar2 = -1.0;
  std::vector<int> inser;
  dravik::ZeroedBuffer<int> lfree;
  int memspa[16] = {};
  // What the insertion and the forcing work on. The front has one surface, whose points none
  // hold fixed; its metric serves the surface too, and the points it protects are its point
  // colours.
  const CavityOptions cav{.niopt = &niopt, .iiopt = iiopt.data(), .diopt = diopt.data()};
  const Boundary front_bnd;
  const LinesSurfaces front_lines;
  const Metric metric;
  const Measures meas;
  const ReadOnly<BackgroundSurface> front_back;
  const ReadOnly<BackgroundMesh> front_bkm;
  const FrontTally tally;
};

void FrontMesher::set_up() {
  set_front_options(iiopt.data(), diopt.data());
  int hsize = kHashHint, hobj = kHashHint;
  gloinihashefr(o.izor, &hsize, &hobj);
}

// The box around the front's points, meshed, with the qualities of its faces.
bool FrontMesher::box_front() {
  if (boxed && !closed_front(ihsh, m.npoin, &e.medge, e.inpoed, e.ledg1, e.ledg2)) {
    *ierro = 4;
    return false;
  }
  int ibox = 0, mbox = 0;
  kr_mshboxfr(o.izor, &m.ndimn, &m.nnode, &m.nconi, &m.nconr, &m.mpoin, &m.mboun, &m.melem,
              &m.mface, m.npoin, m.nboun, m.nelem, m.nface, m.coord, bnd.lpoib, bnd.bconi,
              bnd.bconr, mt.met, bnd.bface, bnd.fsufa, bnd.lfasu, m.intmat, m.esuel, st.mark,
              st.pmark, st.fmark, st.tmark, ms.velem, ms.qelem, ms.helem, ms.aface, ms.qface,
              ms.colpoi, ms.coltet, &mbox, &ibox);
  // Without its box no point finds a triangle: the shortage is the failure, not the
  // rejected points it would lead to.
  if (mbox != 0) {
    print_line("  ## ERROR: NOT ENOUGH MEMORY TO CREATE THE MESH IN MSHGENFR ! ");
    *imem = 1;
    *ierro = 3;
    return false;
  }
  // The stages take an edge missing from the hash for an edge missing from the mesh.
  if (!boxed) kr_setglohshefr(o.izor, &m.nnode, m.nface, bnd.bface, bnd.fsufa, bnd.lfasu);
  const int nnmet6 = 6, one = 1, icrit0 = 0;
  qualfa(&m.ndimn, &m.nnode, &nnmet6, m.npoin, m.nface, &one, m.nface, bnd.bface, m.coord, mt.met,
         ms.aface, ms.qface, &icrit0);
  return true;
}

// The points in insertion order, the filter over them, and the points no cavity may remove.
bool FrontMesher::order_points() {
  const int np = *m.npoin;
  lplvl.assign(static_cast<std::size_t>(np) + 1, 0);
  lorder.assign(static_cast<std::size_t>(np) + 1, 0);
  auto bci = dravik::table(bnd.bconi, m.nconi);
  auto bf = dravik::table(bnd.bface, m.nnode);
  // Points along a curve make a deep filter: a full one is grown and filled again.
  mocta = kFilterCellsPerPoint * (m.mpoin + 8);
  // In 64 bits: a reserve sized from the machine holds tens of millions of points.
  const long long cap =
      std::min<long long>(static_cast<long long>(kFilterCellsPerPointCap) * (m.mpoin + 8),
                          std::numeric_limits<int>::max() / 2);
  for (bool full = true; full; mocta *= 2) {
    if (mocta > cap) {
      print_line("  ## ERROR: THE POINT FILTER CANNOT SEPARATE THE POINTS IN MSHGENFR ! ");
      *ierro = 1;
      return false;
    }
    locta.reset();
    rocta.reset();
    locta.emplace(static_cast<std::size_t>(npoci) * mocta);
    rocta.emplace(static_cast<std::size_t>(npocr) * mocta);
    std::fill(st.base, st.base + np, 0);
    full = sort_insert(o.iopt, &m.ndimn, m.npoin, m.coord, bnd.lpoib, st.base, st.mark, st.pmark,
                       &npoci, &npocr, &mocta, &nocta, locta->data(), rocta->data(), &npins,
                       lplvl.data(), lorder.data()) != 0;
    if (full) continue;
    for (int ib = 1; ib <= *m.nboun; ++ib) conpo[bci(1, ib) - 1] = 1;
    for (int i = 0; i < npins; ++i) conpo[lorder[i] - 1] = 1;
    for (int f = 1; f <= *m.nface; ++f)
      if (bf(1, f) > 0)
        for (int j = 1; j <= 3; ++j) st.base[bf(j, f) - 1] = f;
    int ferr = 0;
    inipoifilterbb(&m.ndimn, &npoci, &npocr, &mocta, &nocta, locta->data(), rocta->data(), m.npoin,
                   m.coord, st.base, &ferr);
    full = ferr != 0;
    if (!full) break;
  }
  return true;
}

// The points into the box's triangles.
bool FrontMesher::insert_points() {
  // Surface points during insertion: cavities may cross the front's lines, which the
  // forcing puts back.
  auto bci = dravik::table(bnd.bconi, m.nconi);
  const int nboun0 = *m.nboun;
  std::vector<int> bconi0(static_cast<std::size_t>(nboun0) + 1);
  for (int ib = 1; ib <= nboun0; ++ib) {
    bconi0[ib - 1] = bci(4, ib);
    bci(4, ib) = kSurfacePointKind;
  }
  *lines.nsurf = 1;
  insert_front_points(o, cav, m, front_bnd, front_lines, metric, meas, st, front_back, front_bkm,
                      {.npoci = npoci,
                       .npocr = npocr,
                       .mocta = mocta,
                       .nocta = &nocta,
                       .locta = locta->data(),
                       .rocta = rocta->data()},
                      {.npoi0 = &npoi0,
                       .isurf = &isurf,
                       .icrit = &icrit,
                       .htar2 = &htar2,
                       .npins = &npins,
                       .lorder = lorder.data(),
                       .nfree = &nfree,
                       .lfree = lfree.data()},
                      tally);
  if (nrej != 0) {
    print_line("  ## ERROR: SOME POINTS CANNOT BE INSERTED IN NSGGENFR ! ", nrej);
    *ierro = 1;
    return false;
  }
  if (*imem != 0) {
    print_line("  ## ERROR: NOT ENOUGH MEMORY TO CREATE THE MESH IN MSHGENFR ! ");
    *ierro = 3;
    return false;
  }
  *m.nboun = nboun0;
  for (int ib = 1; ib <= nboun0; ++ib) bci(4, ib) = bconi0[ib - 1];
  return true;
}

// The front's lines, read again, forced into the triangles.
bool FrontMesher::force_lines() {
  int medg2 = e.medge / 2, nedge = 0, herr = 0;
  hshgetdlines(ihsh, m.npoin, &medg2, &nedge, e.inpoed, e.ledg1, e.ledg2, &herr);
  // Lines left unread would be lines never forced.
  if (herr > 1) {
    print_line("  ## ERROR: SOME EDGES CANNOT BE FORCED  IN MSHGENFR ! ", herr);
    *ierro = 2;
    return false;
  }
  int nemis = 0;
  force_front_edges(o, cav, m, front_bnd, front_lines, metric, meas, st, front_back, &icrit,
                    {.nedge = &nedge,
                     .inpoed = e.inpoed,
                     .letyp = e.ledg2,
                     .leref = e.ledg1,
                     .nemis = &nemis,
                     .lemis = e.ledg3},
                    tally);
  if (nrej != 0) {
    print_line("  ## ERROR: SOME EDGES CANNOT BE FORCED  IN MSHGENFR ! ", nrej);
    *ierro = 2;
    return false;
  }
  return true;
}

// The sub-domains kept, the others' triangles deleted and the mesh compacted; the references
// number the sub-domains.
void FrontMesher::keep_inner_domains() {
  // Sub-domains, numbered per face (the lists are as long as the face arrays).
  const std::size_t mf = static_cast<std::size_t>(m.mface) + 1;
  const dravik::ZeroedBuffer<int> lfdom(mf), stack(mf);
  int mstack = m.mface, mcomp = 0, ncomp = 0, serr = 0, ccomp[2] = {0, 0};
  subdomsrf(o.izor, &m.ndimn, &m.nnode, m.nface, bnd.bface, bnd.fsufa, bnd.lfasu, &mstack,
            stack.data(), st.mark, st.fmark, &mcomp, &ncomp, ccomp, lfdom.data(), &serr);
  if (serr != 0) print_line("  ## WARNING: SUBDOMSRF FAILED IN MSHGEFR ", serr);
  if (ncomp > 2) print_line(" ncomp ", ncomp);

  auto bf = dravik::table(bnd.bface, m.nnode);
  auto fs = dravik::table(bnd.fsufa, m.nnode);
  const int s = ++*st.mark;
  // The outer sub-domain holds the box corners, the last points.
  const int outer_face = boxed && *m.npoin >= 1 ? st.base[*m.npoin - 1] : 0;
  const int outer = outer_face >= 1 && outer_face <= *m.nface && bf(1, outer_face) > 0
                        ? lfdom[outer_face - 1]
                        : 0;
  std::vector<int> touches(static_cast<std::size_t>(ncomp) + 1, 0);
  for (int f = 1; f <= *m.nface; ++f) {
    if (bf(1, f) <= 0 || lfdom[f - 1] != outer) continue;
    for (int j = 1; j <= 3; ++j) {
      const int k = fs(j, f);
      if (k > 0 && lfdom[k - 1] != outer) touches[lfdom[k - 1]] = 1;
    }
  }
  for (int f = 1; f <= *m.nface; ++f) {
    if (bf(1, f) <= 0) continue;
    const int d = lfdom[f - 1];
    if (d != outer && (touches[d] == 1 || keep_all == 1 || !boxed)) st.fmark[f - 1] = s;
  }
  for (int f = 1; f <= *m.nface; ++f) {
    if (bf(1, f) <= 0 || st.fmark[f - 1] == s) continue;
    for (int j = 1; j <= 3; ++j) {
      int a = bf(tri_lnoed[j - 1][0], f), b = bf(tri_lnoed[j - 1][1], f);
      if (a > b) std::swap(a, b);
      const int k = fs(j, f);
      int fnd = 0, err = 0;
      if (k > 0 && st.fmark[k - 1] == s) {
        int typ = 1;
        glotyphashefr(o.izor, &a, &b, &fnd, &typ);
        for (int i = 1; i <= 3; ++i)
          if (fs(i, k) == f) {
            fs(i, k) = 0;
            break;
          }
      } else {
        // The second face of an edge finds it gone already.
        int old[4];
        gloremhashefr(o.izor, &a, &b, old, &err);
      }
    }
    bf(1, f) = 0;
  }
  // The faces are compacted with their sub-domain numbers in place of their references.
  dravik::detail::Boundary by_domain = bnd;
  by_domain.lfasu = lfdom.data();
  dravik::detail::compact_volume_mesh(
      o.izor, o.iopt, m, by_domain, st, mt, ms,
      {.lelem = st.tmark, .lface = st.fmark, .ledge = e.ledge, .gerbk = bkm.gerbk});
  std::copy(lfdom.data(), lfdom.data() + *m.nface, bnd.lfasu);
}

}  // namespace

void mesh_front(const Options& o, const VolumeMesh& m, const Boundary& bnd,
                const LinesSurfaces& lines, const Stamps& st, const Metric& mt, const Measures& ms,
                const EdgeWork& e, const ReadOnly<BackgroundSurface>& back,
                const ReadOnly<BackgroundMesh>& bkm, int* ierro, int* imem) {
  *ierro = 0;
  *imem = 0;
  int64_t ihsh = 0;
  gloduplicatehashefr(o.izor, &ihsh);
  // The front's lines are read once more after the insertion, then let go.
  auto release_front = [&] { uti_freehashefr(&ihsh); };

  dravik::run_entry(
      [&] {
        FrontMesher front(o, m, bnd, lines, st, mt, ms, e, back, bkm, &ihsh, ierro, imem);
        front.set_up();
        if (!front.box_front()) return;
        if (!front.order_points()) return;
        if (!front.insert_points() || !front.force_lines()) return;
        front.keep_inner_domains();
        *ierro = 0;
      },
      release_front);
  release_front();
}

}  // namespace dravik::detail

extern "C" {

void kr_mshgenfr(int64_t* izor, int* /*imod*/, int* nopt, int* iopt, double* dopt, int* ndimn,
                 int* nnode, int* nconi, int* nconr, int* /*nnmet*/, int* mpoin, int* melem,
                 int* mface, int* mboun, int* npoin, int* nelem, int* nface, int* nboun,
                 double* coord, int* intmat, int* esuel, int* bface, int* lfasu, int* fsufa,
                 int* bconi, double* bconr, int* nsurf, int* /*bsurf*/, int* /*fxsurf*/, int* lpoib,
                 int* base, int* lpoin, int* pmark, int* tmark, int* fmark, int* mark, double* met,
                 double* /*surfmet*/, double* /*vpoin*/, double* /*vpoi1*/, int* medge, int* inpoed,
                 int* ledge, int* ledg1, int* ledg2, int* ledg3, double* /*vedge*/,
                 double* /*vedg1*/, int* colpoi, int* coltet, double* velem, double* qelem,
                 double* helem, double* aface, double* qface, int* iback, int* npoib, int* nboub,
                 int* nfacb, int* nedgb, int* /*np2ed*/, double* coorb, int* bfacb, int* lfasb,
                 int* fsufb, double* rfacb, int* inpoeb, int* ledgb, int* /*hp2ed*/, int* /*lp2ed*/,
                 int* lpobb, int* bboni, double* bbonr, int* markb, int* pmarb, int* fmarb,
                 int* emarb, int* fbasb, int* nnodh, int* nnoeh, int* inpohb, int* bhacb,
                 int* npobk, int* nbobk, int* nelbk, int* nfabk, double* coobk, int* lpbbk,
                 int* bcibk, double* bcrbk, double* metbk, int* gerbk, int* intbk, int* esubk,
                 int* bfabk, int* fsubk, int* lfabk, double* rfabk, int* marbk, int* tmrbk,
                 int* fmrbk, double* /*dirbk*/, int* ierro, int* imem) {
  dravik::detail::mesh_front(
      {.izor = izor, .nopt = *nopt, .iopt = iopt, .dopt = dopt},
      {.ndimn = *ndimn,
       .nnode = *nnode,
       .nconi = *nconi,
       .nconr = *nconr,
       .mpoin = *mpoin,
       .melem = *melem,
       .mface = *mface,
       .mboun = *mboun,
       .npoin = npoin,
       .nelem = nelem,
       .nface = nface,
       .nboun = nboun,
       .coord = coord,
       .intmat = intmat,
       .esuel = esuel},
      {.bface = bface,
       .lfasu = lfasu,
       .fsufa = fsufa,
       .bconi = bconi,
       .bconr = bconr,
       .lpoib = lpoib},
      {.nsurf = nsurf},
      {.base = base, .lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
      {.met = met},
      {.velem = velem,
       .qelem = qelem,
       .helem = helem,
       .aface = aface,
       .qface = qface,
       .colpoi = colpoi,
       .coltet = coltet},
      {.medge = *medge,
       .inpoed = inpoed,
       .ledge = ledge,
       .ledg1 = ledg1,
       .ledg2 = ledg2,
       .ledg3 = ledg3},
      {.iback = iback,
       .npoib = npoib,
       .nboub = nboub,
       .nfacb = nfacb,
       .nedgb = nedgb,
       .coorb = coorb,
       .bfacb = bfacb,
       .lfasb = lfasb,
       .fsufb = fsufb,
       .rfacb = rfacb,
       .inpoeb = inpoeb,
       .ledgb = ledgb,
       .lpobb = lpobb,
       .bboni = bboni,
       .bbonr = bbonr,
       .markb = markb,
       .pmarb = pmarb,
       .fmarb = fmarb,
       .emarb = emarb,
       .fbasb = fbasb,
       .nnodh = nnodh,
       .nnoeh = nnoeh,
       .inpohb = inpohb,
       .bhacb = bhacb},
      {.npobk = npobk,
       .nbobk = nbobk,
       .nelbk = nelbk,
       .nfabk = nfabk,
       .coobk = coobk,
       .lpbbk = lpbbk,
       .bcibk = bcibk,
       .bcrbk = bcrbk,
       .metbk = metbk,
       .gerbk = gerbk,
       .intbk = intbk,
       .esubk = esubk,
       .bfabk = bfabk,
       .fsubk = fsubk,
       .lfabk = lfabk,
       .rfabk = rfabk,
       .marbk = marbk,
       .tmrbk = tmrbk,
       .fmrbk = fmrbk},
      ierro, imem);
}

}  // extern "C"
