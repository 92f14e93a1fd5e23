#include <algorithm>
#include <cstring>

#include "core/dumps/surface_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/layers/layer_insertion/insertion_pass.h"
#include "core/kernel/layers/layer_insertion/layer_detail.h"
#include "core/kernel/layers/layer_insertion/layer_insertion.h"
#include "core/kernel/layers/normal_links/layer_arrays.h"
#include "core/kernel/services/quality/volume.h"
#include "core/kernel/volume/cavity/cavity_edges.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/cavity_records.h"
#include "core/kernel/volume/cavity/insmetgen.h"

namespace {

using dravik::detail::layer_colour;
using dravik::detail::say;
using dravik::kernel::lnoed_oriented;
using dravik::kernel::lnofa;
using dravik::kernel::tri_lnoed;

constexpr int kChain = 512;       // front points of one merge chain
constexpr int kPatch = 512;       // interface faces of the patch
constexpr int kPatchEdges = 256;  // patch edges kept in the cavity
constexpr int kSurfaceCavity = 1024;
constexpr int kShell = 2056;
constexpr int kBorderEdges = 10;

// Codes of the refusals a full list gives.
constexpr int kCavityFull = 1000;
constexpr int kBoundaryFacesFull = 1001;
constexpr int kBorderEdgesFull = 1002;
constexpr int kNotSeen = 2000;

struct NormalWork {
  int lpoil[kChain], lnorl[kChain], list[kPatch], itedg[3 * kPatchEdges];
  int gefac[kSurfaceCavity], shell[kShell], line[2 * kBorderEdges];
};
struct NormalLists : dravik::WorkUse<NormalWork> {
  static constexpr char name[] = "INSNORMAL LISTS";
};
// The initial cavity, kept for a second insertion into it.
struct SavedCavity : dravik::WorkUse<int> {
  static constexpr char name[] = "INSNORMAL SAVED CAVITY";
};

void invalid_colour(int germ, int colour, int inor, int ip, int npoi1) {
  (say("  ## ERROR: INSNORMAL: INVALID TET COLOR: INSNORMAL ") << germ << colour << 2).write();
  (say("  NORMAL ") << inor << " IP " << ip << " NPOI1 " << npoi1).write();
}

}  // namespace

extern "C" {

int fabogerm(const int* /*nnode*/, const int* /*nface*/, const int* /*nelem*/, const int* bface,
             const int* intmat, const int* esuel, const int* iege, const int* ivoi, int* ierro) {
  *ierro = 0;
  const auto im = dravik::table<4>(intmat);
  int germ;
  if (*iege < 0) {
    germ = bface[4 * (-*iege - 1) + 3];
    if (germ <= 0) {
      say("  ## ERROR: FABOGERM: INVALID GERM (1)  ").write();
      (say("  IELEM = ") << germ).write();
      *ierro = 1;
      return 0;
    }
  } else {
    germ = *iege > 0 && *ivoi >= 1 && *ivoi <= 4 ? esuel[4 * (*iege - 1) + *ivoi - 1] : 0;
    if (germ <= 0) {
      say("  ## ERROR: FABOGERM: INVALID GERM (2)  ").write();
      (say("  IELEM = ") << germ).write();
      *ierro = 1;
      return 0;
    }
  }
  if (im(1, germ) <= 0) {
    say("  ## ERROR: FABOGERM: INVALID GERM (3)  ").write();
    (say("  IELEM = ") << germ << im(1, germ) << im(2, germ) << im(3, germ) << im(4, germ)).write();
    *ierro = 1;
    return 0;
  }
  return germ;
}

void revalnor(const int*, const int*, const int*, const int*, const int*, const int*, const double*,
              const int*, const int* nlist, const int*, double*, int* ierro) {
  *ierro = 1;
  if (*nlist <= kPatch) say("   ** internal reval normal deactivated ").write();
}

void blclone(const int* /*ndimn*/, const int* nconi, const int* nconr, const int* mpoin,
             const int* mboun, int* npoin, int* nboun, const int* ip, const int* npoi1,
             double* coord, int* lpoib, int* lpoin, int* bconi, double* bconr, int* pmark,
             int* colpoi, int* base, int* fbase, double* met, int* ierro) {
  const int ib1 = lpoib[*npoi1 - 1];
  if (*npoin >= *mpoin || (ib1 > 0 && *nboun >= *mboun)) {
    *ierro = 1;
    return;
  }
  *ierro = 0;
  const int c = ++*npoin;
  for (int q = 0; q < 3; ++q) {
    const double a = coord[3 * (*ip - 1) + q], b = coord[3 * (*npoi1 - 1) + q];
    coord[3 * (c - 1) + q] = a + 1.2 * (b - a);
  }
  std::memcpy(&met[6 * (c - 1)], &met[6 * (*npoi1 - 1)], 6 * sizeof(double));
  lpoin[c - 1] = c;
  lpoib[c - 1] = pmark[c - 1] = colpoi[c - 1] = base[c - 1] = 0;
  if (ib1 <= 0) return;
  const int ib = ++*nboun;
  lpoib[c - 1] = ib;
  bconi[*nconi * (ib - 1)] = c;
  for (int r = 2; r <= *nconi; ++r)
    bconi[*nconi * (ib - 1) + r - 1] = bconi[*nconi * (ib1 - 1) + r - 1];
  for (int r = 1; r <= *nconr; ++r)
    bconr[*nconr * (ib - 1) + r - 1] = bconr[*nconr * (ib1 - 1) + r - 1];
  fbase[ib - 1] = 0;
}

void blupdatebase(const int* /*nnode*/, const int* /*npoin*/, const int* /*nboun*/,
                  const int* nele0, const int* nelem, const int* nfac0, const int* nface,
                  const int* intmat, const int* /*coltet*/, const int* bface, int* colfac,
                  const int* lpoib, int* base, int* fbase) {
  const auto im = dravik::table<4>(intmat);
  const auto bf = dravik::table<4>(bface);
  for (int f = *nfac0 + 1; f <= *nface; ++f) {
    if (bf(1, f) > 0)
      for (int s = 1; s <= 3; ++s) fbase[lpoib[bf(s, f) - 1] - 1] = f;
    colfac[f - 1] = 0;
  }
  for (int ie = *nele0 + 1; ie <= *nelem; ++ie)
    if (im(1, ie) > 0)
      for (int s = 1; s <= 4; ++s) base[im(s, ie) - 1] = ie;
}

}  // extern "C"

namespace dravik::detail {
namespace {

// How one filling of the cavity ended: the point in, the cavity to gather again after its clone
// went in, or the insertion given up.
enum class Fill { kInserted, kAgain, kStop };

// One insertion of a layer point along its normal: the records it works on, the work its stages
// share (the chain, the patch and its border, the cavity) and one stage per step. A stage that
// refuses the point sets status and returns false.
class NormalInserter {
 public:
  NormalInserter(const Options& opt, const VolumeMesh& mesh, const Boundary& bnd,
                 const ReadOnly<LinesSurfaces>& lines, const Metric& metric, const Measures& meas,
                 const Stamps& st, const LayerSurfaces& lay, const LayerGrowth& g, int* fbabo,
                 const NormalRecords& nrm, const LayerCavityLists& cav, const NormalInsertion& ins,
                 int* imem, int* icode)
      : opt(opt),
        mesh(mesh),
        bnd(bnd),
        lines(lines),
        metric(metric),
        meas(meas),
        st(st),
        lay(lay),
        g(g),
        fbabo(fbabo),
        nrm(nrm),
        cav(cav),
        ins(ins),
        imem(imem),
        icode(icode),
        p(ins.ip),
        q(ins.npoi1) {}

  int run();

 private:
  bool chain();
  bool patch();
  bool patch_sides_free();
  bool border_edges();
  bool gather_cavity();
  bool edge_shell(int k);
  int take(int e);
  int germ_of(int f, int* germ);
  bool surface_faces();
  Fill fill_cavity(bool& restart);
  bool insert_clone(int nes0, int nfs0, const int* saved);
  int insert(int point);
  void finish();
  int bfabo(int j, int f) const { return lay.bfabo[4 * (f - 1) + j - 1]; }
  int fsubo(int j, int f) const { return lay.fsubo[4 * (f - 1) + j - 1]; }

  const Options& opt;
  const VolumeMesh& mesh;
  const Boundary& bnd;
  const ReadOnly<LinesSurfaces>& lines;
  const Metric& metric;
  const Measures& meas;
  const Stamps& st;
  const LayerSurfaces& lay;
  const LayerGrowth& g;
  int* const fbabo;
  const NormalRecords& nrm;
  const LayerCavityLists& cav;
  const NormalInsertion& ins;
  int *const imem, *const icode;
  // The point the normal starts from and the point it inserts.
  const int p, q;
  int status = 0;
  // Leased for the run only.
  NormalWork* w = nullptr;
  int npoil = 0, nlist = 0, nited = 0, nline = 0;
  // The faces a boundary point's cavity starts from.
  int ngefa = 0;
  int nele0 = 0, nfac0 = 0;
  // The operator's statistics and code of the last filling.
  int istat[10] = {0}, code = 0;
  double rstat[10] = {0};
};

int NormalInserter::run() {
  *icode = 0;
  dravik::run_entry([&] {
    dravik::WorkLease<NormalLists> lease(1);
    w = &lease[0];
    if (!chain() || !patch() || !patch_sides_free() || !border_edges()) return;
    bool restart = false;
    for (;;) {
      *icode = 2;
      ++*st.mark;
      *cav.nesup = *cav.nfsup = 0;
      if (!gather_cavity() || !surface_faces()) return;
      const Fill f = fill_cavity(restart);
      if (f == Fill::kStop) return;
      if (f == Fill::kInserted) break;
    }
    finish();
  });
  return status;
}

// The front points merged along the normal.
bool NormalInserter::chain() {
  const int mpoil = kChain;
  findnorpoin(&nrm.nlcob, nrm.nlnor, &ins.inor, nrm.blcob, &mpoil, &npoil, w->lpoil, w->lnorl,
              &status);
  return status == 0;
}

// The interface faces the new point replaces, and the patch edges kept in the cavity.
bool NormalInserter::patch() {
  *icode = 1;
  const int mlist = kPatch, mited = kPatchEdges;
  findfalist(opt.izor, &mesh.nnode, mesh.npoin, lay.nfabo, lay.bfabo, lay.fsubo, st.mark, st.fmark,
             nrm.nplay, &nrm.mldat, nrm.bldat, nrm.bllnk, st.base, fbabo, nrm.nlnor, &nrm.nlcob,
             nrm.blcob, &npoil, w->lpoil, w->lnorl, &mlist, &nlist, w->list, &mited, &nited,
             w->itedg, &ins.iprt, &status);
  return status == 0;
}

// The new point must lie on the free side of every face of its patch.
bool NormalInserter::patch_sides_free() {
  if (q < 1) {
    (say("  attention npoi1 ") << q).write();
    dravik::raise_exit(DRAVIK_EXIT_ERROR);
  }
  bool revalidated = false;
  for (int l = 0; l < nlist; ++l) {
    const int f = w->list[l];
    const int tet[4] = {bfabo(1, f), bfabo(3, f), bfabo(2, f), q};
    const int one = 1, nd = 3, nn = 4;
    int iroff = 0, nneg = 0;
    double vol = 0, vmin = 0;
    const double htar2 = -1;
    voltetloc3(&nd, &nn, mesh.npoin, &one, &one, &one, tet, mesh.coord, &vol, &iroff, &nneg, &vmin,
               &htar2);
    if (vol > 0 && iroff == 0) continue;
    if (revalidated || nrm.blcob[nrm.nlcob * (ins.inor - 1)] != 0) {
      status = kNotSeen;
      return false;
    }
    revalidated = true;
    // The revalidation changes nothing and says so for every column it meets: a trace, not a
    // report, or a layer that does not fit buries its one-line reason under a row per column.
    if (g.tracing()) {
      double rnewn[3] = {0, 0, 0};
      int err = 0;
      revalnor(&mesh.ndimn, &mesh.nnode, mesh.npoin, lay.nfabo, &ins.ip, &ins.npoi1, mesh.coord,
               lay.bfabo, &nlist, w->list, rnewn, &err);
    }
    l = -1;
  }
  return true;
}

// Border edges of the interface that the insertion removes: those at a chain point.
bool NormalInserter::border_edges() {
  ++*st.mark;
  for (int i = 0; i < npoil; ++i) st.pmark[w->lpoil[i] - 1] = *st.mark;
  for (int l = 0; l < nlist; ++l) {
    const int f = w->list[l];
    for (int j = 1; j <= 3; ++j) {
      const int a = bfabo(tri_lnoed[j - 1][0], f), b = bfabo(tri_lnoed[j - 1][1], f);
      if (fsubo(j, f) >= 1 || (st.pmark[a - 1] != *st.mark && st.pmark[b - 1] != *st.mark))
        continue;
      if (nline >= kBorderEdges) {
        status = kBorderEdgesFull;
        return false;
      }
      w->line[2 * nline] = a;
      w->line[2 * nline + 1] = b;
      ++nline;
    }
  }
  return true;
}

// The cavity: the tetrahedra behind the patch faces and the shells of the kept patch edges.
bool NormalInserter::gather_cavity() {
  for (int l = 0; l < nlist; ++l) {
    int germ = 0;
    if ((status = germ_of(w->list[l], &germ)) != 0) return false;
    if ((status = take(germ)) != 0) return false;
  }
  for (int k = 1; k <= nited; ++k)
    if (!edge_shell(k)) return false;
  return true;
}

// The tetrahedra around the k-th kept patch edge, but those of the layer.
bool NormalInserter::edge_shell(int k) {
  const auto im = dravik::table<4>(mesh.intmat);
  const auto ed = dravik::table<3>(w->itedg);
  const int a = ed(1, k), b = ed(2, k), f = ed(3, k);
  if (f < 1) {
    (say("  ## ERROR: INSNORMAL: INVALID GERM IN ITEDGE  ")).write();
    (say("  IFA = ") << f << ins.inor << p << q).write();
    dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  int germ = 0;
  if ((status = germ_of(f, &germ)) != 0) return false;
  int o = -1;
  for (int e = 0; e < 6 && o < 0; ++e)
    if (same_edge(a, b, im(lnoed_oriented[e][0], germ), im(lnoed_oriented[e][1], germ))) o = e;
  if (o < 0) {
    (say("  ## ERROR: INSNORMAL: CANNOT FIND EDGE ") << a << b).write();
    (say("  IN ELEMENT ") << germ << "= " << im(1, germ) << im(2, germ) << im(3, germ)
                          << im(4, germ))
        .write();
    status = 1;
    return false;
  }
  const int v1 = im(lnoed_oriented[o][0], germ), v2 = im(lnoed_oriented[o][1], germ),
            v3 = im(lnoed_oriented[o][2], germ), v4 = im(lnoed_oriented[o][3], germ);
  const int merng = kShell;
  int nerng = 0, ienf1 = 0, ienf2 = 0, iopen = 0, err = 0;
  shell3nm(&mesh.nnode, mesh.nelem, mesh.npoin, &germ, &v1, &v2, &v3, &v4, mesh.intmat, mesh.esuel,
           &merng, &nerng, w->shell, &ienf1, &ienf2, &iopen, &err);
  if (err != 0) {
    (say("  ## ERROR:INSNORMAL: SHELL3NM FAILS ") << a << b).write();
    (say("  IELEM ") << germ << "=" << im(1, germ) << im(2, germ) << im(3, germ) << im(4, germ))
        .write();
    status = 1;
    return false;
  }
  for (int s = 0; s < nerng; ++s) {
    const int e = w->shell[s];
    if (layer_colour(lines.tagvol, meas.coltet[e - 1])) continue;
    if ((status = take(e)) != 0) return false;
  }
  return true;
}

// Appends a tetrahedron to the cavity with its boundary faces at ip; a refusal code or 0.
int NormalInserter::take(int e) {
  if (st.tmark[e - 1] == *st.mark) return 0;
  st.tmark[e - 1] = *st.mark;
  if (*cav.nesup >= cav.mesup) return kCavityFull;
  cav.elsup[(*cav.nesup)++] = e;
  const auto bf = dravik::table<4>(bnd.bface);
  for (int j = 1; j <= 4; ++j) {
    const int b = -mesh.esuel[4 * (e - 1) + j - 1];
    if (b <= 0 || (bf(1, b) != p && bf(2, b) != p && bf(3, b) != p)) continue;
    if (*cav.nfsup >= cav.mfsup) return kBoundaryFacesFull;
    cav.fasup[(*cav.nfsup)++] = b;
  }
  return 0;
}

// The tetrahedron behind layer face f, outside the layer; 1 when there is none.
int NormalInserter::germ_of(int f, int* germ) {
  int err = 0;
  *germ = fabogerm(&mesh.nnode, lay.nfabo, mesh.nelem, bnd.bface, mesh.intmat, mesh.esuel,
                   &lay.bfabo[4 * (f - 1) + 3], &lay.fsubo[4 * (f - 1) + 3], &err);
  if (*germ == 0) {
    (say(" from bfabo ") << f << bfabo(1, f) << bfabo(2, f) << bfabo(3, f) << bfabo(4, f)).write();
    return 1;
  }
  if (layer_colour(lines.tagvol, meas.coltet[*germ - 1])) {
    invalid_colour(*germ, meas.coltet[*germ - 1], ins.inor, p, q);
    return 1;
  }
  return 0;
}

// A boundary point starts from the faces of the cavity that are not a layer wall.
bool NormalInserter::surface_faces() {
  ngefa = 0;
  if (bnd.lpoib[q - 1] <= 0) return true;
  for (int n = 0; n < *cav.nfsup && ngefa < kSurfaceCavity; ++n)
    if (g.blref[bnd.lfasu[cav.fasup[n] - 1] - 1] != 1) w->gefac[ngefa++] = cav.fasup[n];
  if (ngefa != 0) return true;
  const auto im = dravik::table<4>(mesh.intmat);
  (say("  ## ngefa = 0 for surface points (ip,npoi1) = ") << p << q).write();
  for (int n = 0; n < *cav.nesup; ++n) {
    const int e = cav.elsup[n];
    (say(" elem ") << e << "= " << im(1, e) << im(2, e) << im(3, e) << im(4, e)
                   << bnd.lpoib[im(1, e) - 1] << bnd.lpoib[im(2, e) - 1] << bnd.lpoib[im(3, e) - 1]
                   << bnd.lpoib[im(4, e) - 1])
        .write();
  }
  status = 500;
  return false;
}

// The point into its cavity; a refused point is tried once more after a clone of it, beyond it
// on the normal, went into the same cavity.
Fill NormalInserter::fill_cavity(bool& restart) {
  const int off = 0;
  inssetdebug(&opt.nopt, opt.iopt, opt.dopt, &off);
  *icode = 3;
  nele0 = *mesh.nelem;
  nfac0 = *mesh.nface;
  const int nes0 = *cav.nesup, nfs0 = *cav.nfsup;
  dravik::WorkLease<SavedCavity> saved(static_cast<size_t>(nes0 + nfs0) + 1);
  std::copy(cav.elsup, cav.elsup + nes0, saved.data());
  std::copy(cav.fasup, cav.fasup + nfs0, saved.data() + nes0);
  std::fill(istat, istat + 10, 0);
  std::fill(rstat, rstat + 10, 0.0);
  code = 0;
  if (insert(q) == 0) return Fill::kInserted;
  // The pass retries the point and counts what it rejects: the operator's code is tracing.
  if (g.tracing()) (say(" ## ERROR : tofix: insmetgen ") << code << *cav.nesup).write();
  if (g.tracing() && bnd.lpoib[q - 1] > 0) {
    (say(" boundary condition    ") << bnd.bconi[mesh.nconi * (bnd.lpoib[q - 1] - 1) + 3]).write();
    (say(" surface in the cavity ") << ngefa).write();
    (say(" ierro ") << code << " iprt " << ins.iprt).write();
  }
  if (restart) {
    status = code;
    return Fill::kStop;
  }
  restart = true;
  return insert_clone(nes0, nfs0, saved.data()) ? Fill::kAgain : Fill::kStop;
}

// The clone of the point into the saved cavity.
bool NormalInserter::insert_clone(int nes0, int nfs0, const int* saved) {
  const int npoin0 = *mesh.npoin, nboun0 = *mesh.nboun;
  nele0 = *mesh.nelem;
  nfac0 = *mesh.nface;
  int err = 0;
  blclone(&mesh.ndimn, &mesh.nconi, &mesh.nconr, &mesh.mpoin, &mesh.mboun, mesh.npoin, mesh.nboun,
          &ins.ip, &ins.npoi1, mesh.coord, bnd.lpoib, st.lpoin, bnd.bconi, bnd.bconr, st.pmark,
          meas.colpoi, st.base, g.la.fbase, metric.met, &err);
  if (err != 0) {
    *imem = 1;
    status = 1;
    return false;
  }
  *cav.nesup = nes0;
  *cav.nfsup = nfs0;
  std::copy(saved, saved + nes0, cav.elsup);
  std::copy(saved + nes0, saved + nes0 + nfs0, cav.fasup);
  if (insert(*mesh.npoin) != 0) {
    *mesh.npoin = npoin0;
    *mesh.nboun = nboun0;
    status = code + 2000;
    return false;
  }
  blupdatebase(&mesh.nnode, mesh.npoin, mesh.nboun, &nele0, mesh.nelem, &nfac0, mesh.nface,
               mesh.intmat, meas.coltet, bnd.bface, g.la.colfac, bnd.lpoib, st.base, g.la.fbase);
  return true;
}

// The cavity operator on the cavity with the given point; its code.
int NormalInserter::insert(int point) {
  const int nstat = 10;
  insert_point(cavity_mesh(opt.izor, &opt.nopt, opt.iopt, opt.dopt, mesh, bnd, metric, meas, st,
                           {.ipoi1 = point,
                            .ngefa = ngefa,
                            .gefac = w->gefac,
                            .nsurf = lines.nsurf,
                            .blref = g.blref,
                            .colpoi = meas.colpoi,
                            .colfac = g.la.colfac}),
               {.mfsup = cav.mfsup,
                .nfsup = cav.nfsup,
                .fasup = cav.fasup,
                .mesup = cav.mesup,
                .nesup = cav.nesup,
                .elsup = cav.elsup,
                .imem = imem,
                .nstat = nstat,
                .istat = istat,
                .rstat = rstat,
                .ierro = &code});
  return code;
}

// The bases of the new elements and faces, and the interface moved onto the new point.
void NormalInserter::finish() {
  blupdatebase(&mesh.nnode, mesh.npoin, mesh.nboun, &nele0, mesh.nelem, &nfac0, mesh.nface,
               mesh.intmat, meas.coltet, bnd.bface, g.la.colfac, bnd.lpoib, st.base, g.la.fbase);
  if (bnd.lpoib[q - 1] > 0 && g.la.fbase[bnd.lpoib[q - 1] - 1] == 0) {
    (say("  ## ERROR: KR_INSNORMA: SURFACE POINT NOT CONNECTED ") << p << q).write();
    if (dbugf >= 1) {
      static constexpr char kDump[] = "intsurf1.meshb";
      zmfwrtmshsurfref(kDump, &mesh.ndimn, mesh.npoin, lay.nfabo, mesh.coord, lay.bfabo, g.la.lfabo,
                       static_cast<int>(sizeof kDump - 1));
    }
    dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  *icode = 4;
  const int ivol = blinsgetivol(&opt.nopt, opt.iopt, opt.dopt);
  status = update_interface(mesh, bnd, lines, meas, st, lay, g, fbabo, cav,
                            {.ilayer = ins.ilayer,
                             .clayer = ins.clayer,
                             .iblnd = ins.iblnd,
                             .nele0 = nele0,
                             .nfac0 = nfac0,
                             .ip = ins.ip,
                             .npoi1 = ins.npoi1,
                             .inor = ins.inor,
                             .nlist = nlist,
                             .list = w->list,
                             .nline = nline,
                             .line = w->line,
                             .ivol = ivol,
                             .iprt = ins.iprt});
}

}  // namespace

int insert_normal(const Options& opt, const VolumeMesh& mesh, const Boundary& bnd,
                  const ReadOnly<LinesSurfaces>& lines, const Metric& metric, const Measures& meas,
                  const Stamps& st, const LayerSurfaces& lay, const LayerGrowth& g, int* fbabo,
                  const NormalRecords& nrm, const LayerCavityLists& cav, const NormalInsertion& ins,
                  int* imem, int* icode) {
  return NormalInserter(opt, mesh, bnd, lines, metric, meas, st, lay, g, fbabo, nrm, cav, ins, imem,
                        icode)
      .run();
}

}  // namespace dravik::detail

extern "C" {

void insnormal(int64_t* izor, const int* niopt, int* iiopt, double* diopt, const int* iblnd,
               const int* /*icol*/, const int* ilayer, const int* clayer, const int* ndimn,
               const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
               const int* mboun, const int* melem, const int* mface, int* npoin, int* nboun,
               int* nelem, int* nface, const int* nsurf, const int* ndomn, double* coord,
               double* met, int* lpoib, int* lpoin, int* bconi, double* bconr, const int* ip,
               const int* /*iebas*/, const int* npoi1, const int* inor, const double* /*blnor*/,
               const int* nlnor, const int* nlcob, const int* blcob, int* bface, int* fsufa,
               int* lfasu, const int* blref, const int* tagvol, int* intmat, int* esuel,
               int* coltet, int* colfac, int* colpoi, double* velem, double* helem, double* qelem,
               double* aface, double* qface, const int* mfabo, int* nfabo, int* bfabo, int* fsubo,
               int* lfabo, int* fbase, int* base, int* fbabo, int* mark, int* pmark, int* fmark,
               int* tmark, const int* nplay, const int* mldat, const int* bldat, const int* bllnk,
               const int* mesup, int* nesup, int* elsup, int* ilsup, const int* mfsup, int* nfsup,
               int* fasup, int* /*ifsup*/, const int* iprt, int* imem, int* icode, int* ierro) {
  using namespace dravik::detail;
  const LayerGrowth g{.la = {.fbase = fbase, .colfac = colfac, .lfabo = lfabo},
                      .mfabo = mfabo,
                      .blref = blref,
                      .verbosity = iiopt[DRAVIK_IOPT_VERBOSITY - 1]};
  *ierro = insert_normal(
      {.izor = izor, .nopt = *niopt, .iopt = iiopt, .dopt = diopt},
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
      {.nsurf = nsurf, .ndomn = ndomn, .tagvol = tagvol}, {.nnmet = 6, .met = met},
      {.velem = velem,
       .qelem = qelem,
       .helem = helem,
       .aface = aface,
       .qface = qface,
       .colpoi = colpoi,
       .coltet = coltet},
      {.base = base, .lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
      {.nfabo = nfabo, .bfabo = bfabo, .fsubo = fsubo}, g, fbabo,
      {.mldat = *mldat,
       .nplay = nplay,
       .bldat = bldat,
       .bllnk = bllnk,
       .nlcob = *nlcob,
       .nlnor = nlnor,
       .blcob = blcob},
      {.mesup = *mesup,
       .nesup = nesup,
       .elsup = elsup,
       .ilsup = ilsup,
       .mfsup = *mfsup,
       .nfsup = nfsup,
       .fasup = fasup},
      {.iblnd = *iblnd,
       .ilayer = *ilayer,
       .clayer = *clayer,
       .ip = *ip,
       .npoi1 = *npoi1,
       .inor = *inor,
       .iprt = *iprt},
      imem, icode);
}

}  // extern "C"
