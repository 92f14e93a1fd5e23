#include "core/input/surface_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/foundation/exit.h"
#include "core/foundation/hash_faces.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/surface/operators/slivers.h"
#include "core/kernel/volume/cavity/triangle_angles.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/surface_topology.h"

namespace {

struct SliverWork : dravik::WorkUse<int> {
  static constexpr char name[] = "surface check";
};
struct SheetWork : dravik::WorkUse<int> {
  static constexpr char name[] = "stack";
};

// A surface that keeps producing slivers the kernel routines cannot settle stops here.
constexpr int kMaxCheckPasses = 100;

int* faces_of(DravikMesh* msh) { return &msh->bface[0][0]; }
int* links_of(DravikMesh* msh) { return msh->fsufa != nullptr ? &msh->fsufa[0][0] : nullptr; }

// ---- surface cleaning ------------------------------------------------------------------------

struct PassCounts {
  int merged = 0, removed = 0, duplicated = 0, slivers = 0;
  double minl = 1e30;  // smallest squared edge length met
};

void report(const PassCounts& c) {
  std::printf(
      "  ## INFO: SURFACE CHECKING :  %10d POINTS MERGED %10d FACES REMOVED  %10d DUPLICATED  "
      "%10d SLIVERS REMOVED    MINIMAL SIZE %lg \n",
      c.merged, c.removed, c.duplicated, c.slivers, std::sqrt(std::fabs(c.minl)));
}

// The work of the sliver routines: the rank and references of each vertex, and the merge map
// (also the vertex marks of the cap search).
struct SliverArrays {
  dravik::WorkLease<SliverWork> lease;
  int *lpsur, *lsurf, *merge;
  explicit SliverArrays(int npoin)
      : lease(5 * static_cast<std::size_t>(npoin) + 4),
        lpsur(lease.data()),
        lsurf(lpsur + npoin + 1),
        merge(lsurf + 3 * static_cast<std::size_t>(npoin) + 3) {}
};

// Merges the ends of the short edges; the renumbering map then names the survivors.
void merge_short_edges(DravikParser* par, DravikMesh* msh, SliverArrays& w, PassCounts& c) {
  int ndimn = 3;  // coord holds three reals a vertex, also in 2D
  int nrem = 0;
  kr_remsrfsliver0(&msh->imsh, &ndimn, &msh->nnode, &msh->npoin, &msh->nface, &msh->coord[0][0],
                   faces_of(msh), w.merge, w.lpsur, w.lsurf, &par->CheckSrfEps, &c.merged, &nrem,
                   &c.minl);
  c.removed += nrem;
  if (msh->lpoin == nullptr || c.merged == 0) return;
  for (int k = 0; k < msh->npoin; ++k) {
    int v = msh->lpoin[k];
    if (v >= 1 && v <= msh->npoin) kr_remlist(&msh->npoin, w.merge, w.lpsur, &v, &msh->lpoin[k]);
  }
}

// Deletes every live face whose three vertices an earlier face has (bface(1) = 0). On a
// sliver pass, also copies the references into lfasu and counts the slivers left.
void remove_duplicates(DravikMesh* msh, bool sliver_pass, PassCounts& c) {
  const int nface = msh->nface;
  if (nface <= 0) return;
  auto bf = dravik::table<4>(faces_of(msh), nface);
  DravikHashTable* tab = dravik_NewHashTable(nface, nface);
  if (tab == nullptr) {
    std::printf("  ## ERROR: DRAVIK: CANNOT ALLOCATE %s ADR %p \n", "face table", nullptr);
    dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  }
  for (int f = 1; f <= nface; ++f) {
    if (bf(1, f) <= 0) continue;
    if (sliver_pass) msh->lfasu[f - 1] = bf(4, f);
    if (dravik_HashTabFindTetVoi(tab, bf(1, f), bf(2, f), bf(3, f)) != nullptr) {
      bf(1, f) = 0;
      ++c.duplicated;
      continue;
    }
    dravik_AddHashTabTetVoi(tab, f, bf(1, f), bf(2, f), bf(3, f), 0);
    if (!sliver_pass) continue;
    double angle[3];
    int ierro = 0;
    trisli(&msh->npoin, &msh->coord[0][0], bf.col(f), angle, &ierro);
    if (ierro != 0 || angle[0] > 179 || angle[1] > 179 || angle[2] > 179) ++c.slivers;
  }
  dravik_FreeHashTable(tab);
}

void clean_surface(DravikParser* par, DravikMesh* msh) {
  SliverArrays w(msh->npoin);
  PassCounts first;
  merge_short_edges(par, msh, w, first);
  remove_duplicates(msh, false, first);
  report(first);

  int ndimn = 3;
  for (int pass = 1; pass <= kMaxCheckPasses; ++pass) {
    PassCounts c;
    int moved = 0;
    kr_remsrfsliver1(&msh->imsh, &ndimn, &msh->nnode, &msh->npoin, &msh->mface, &msh->nface,
                     &msh->coord[0][0], faces_of(msh), links_of(msh), w.merge, &par->CheckSrfEps,
                     &moved, &c.removed);
    merge_short_edges(par, msh, w, c);
    remove_duplicates(msh, true, c);
    report(c);
    if (c.slivers == 0 && c.merged == 0 && c.removed == 0) return;
    if (c.merged == 0 && c.removed == 0 && c.duplicated == 0) {
      // Nothing changed: every later pass would find the same slivers.
      std::printf("  ## WARNING: SURFACE CHECKING : %d SLIVERS CANNOT BE REMOVED \n", c.slivers);
      return;
    }
    if (pass == kMaxCheckPasses)
      std::printf("  ## WARNING: SURFACE CHECKING STOPPED AFTER %d PASSES : %d SLIVERS LEFT \n",
                  pass, c.slivers);
  }
}

// ---- surface topology --------------------------------------------------------------------

// Types the listed edges in the mesh's edge hash (added with reference 0 when absent). A
// record without an edge hash has nowhere to keep them.
void type_edges(DravikMesh* msh, int n, const int* pairs, int typ) {
  if (msh->hshefr == nullptr) return;
  for (int k = 0; k < n; ++k) {
    int edge[4] = {std::min(pairs[2 * k], pairs[2 * k + 1]),
                   std::max(pairs[2 * k], pairs[2 * k + 1]), typ, 0};
    int fnd = 0, ierro = 0;
    glotyphashefr(&msh->imsh, &edge[0], &edge[1], &fnd, &typ);
    if (fnd) continue;
    glovaddhashefr(&msh->imsh, edge, &ierro);
    if (ierro != 0) {
      std::printf("  ## ERROR: DRAVIK: CANNOT ALLOCATE %s ADR %p \n", "hshefr", nullptr);
      dravik::raise_exit(DRAVIK_EXIT_MEMORY);
    }
  }
}

// The steps of both topology checks; orient(stack, mstack, lfdom, norit) runs the sheet
// orientation of the face kind at hand.
template <class Orient>
int check_topology(DravikParser* par, DravikMesh* msh, int* info, Orient orient) {
  if (par == nullptr || msh == nullptr || info == nullptr) return 0;
  for (int k = 0; k < 4; ++k) info[k] = 0;
  const bool faces = msh->bface != nullptr && msh->fsufa != nullptr && msh->nface > 0;
  int nface = faces ? msh->nface : 0;
  int nelem = msh->intmat != nullptr && msh->esuel != nullptr ? msh->nelem : 0;

  int nridg = 0, nmulc = 0, *lridg = nullptr, *lmedg = nullptr;
  dravik_TopoSurf2(msh->npoin, nface, faces ? faces_of(msh) : nullptr, links_of(msh), &nridg,
                   &lridg, &nmulc, &lmedg, nelem, nelem > 0 ? &msh->intmat[0][0] : nullptr,
                   nelem > 0 ? &msh->esuel[0][0] : nullptr, msh->tmark);
  if (nridg > 0 || nmulc > 0)
    std::printf("   %d MULTI-CONNECTED %d OPENED EDGES DETECTED \n", nmulc, nridg);
  info[0] = nridg;
  info[1] = nmulc;
  dravik::run_entry(
      [&] {
        type_edges(msh, nridg, lridg, 1);
        type_edges(msh, nmulc, lmedg, 2);
      },
      [&] {
        std::free(lridg);
        std::free(lmedg);
      });
  std::free(lridg);
  std::free(lmedg);
  if (!faces) return 1;

  msh->mark = 0;
  if (msh->fmark != nullptr)
    for (int f = 0; f < nface; ++f) msh->fmark[f] = 0;
  dravik::run_entry([&] {
    // The stack, then the sheet numbers unless the record's edge array can hold them.
    const bool own_lfdom = msh->ledge == nullptr || msh->medge < nface;
    dravik::WorkLease<SheetWork> work(static_cast<std::size_t>(nface) * (own_lfdom ? 2 : 1));
    int* lfdom = own_lfdom ? work.data() + nface : msh->ledge;
    if (par->NoCheck == 0) {
      int norit = 0;
      orient(work.data(), nface, lfdom, &norit);
      if (nelem > 0 && norit != 0)
        std::fprintf(stderr,
                     "  ## WARNING: DRAVIK:  NOT CONSISTANT VOLUME/SURFACE MESH => CHECK YOUR "
                     "MESH \n");
      if (par->Verbose > 1) std::printf("  number of subdomain %d \n", msh->ncomp);
      info[2] = norit;
    }
    int ndimn = msh->ndimn, nnode = msh->nnode, nfac0 = 1, ierro = 0;
    chkitface(&ndimn, &nnode, &nfac0, &nface, faces_of(msh), links_of(msh), msh->lfasu, &nelem,
              nelem > 0 ? &msh->intmat[0][0] : nullptr, nelem > 0 ? &msh->esuel[0][0] : nullptr,
              &ierro);
    if (ierro != 0)
      std::fprintf(stderr, "  ## WARNING: DRAVIK: INVALID TOPOLOGY FOR INTERNAL SURFACES \n");
  });
  return 1;
}

// The surface tags as the kernel counts them (tagsrf(r) for reference r), and their count.
struct SurfaceTags {
  int nsurf;
  int* tagsrf;
  explicit SurfaceTags(DravikMesh* msh)
      : nsurf(msh->tagsrf != nullptr ? msh->nsurf : 0),
        tagsrf(msh->tagsrf != nullptr ? msh->tagsrf + 1 : nullptr) {}
};

struct Components {
  int mcomp;
  int* ccomp;
  explicit Components(DravikMesh* msh)
      : mcomp(msh->ccomp != nullptr ? msh->mcomp : 0),
        ccomp(msh->ccomp != nullptr ? &msh->ccomp[0][0] : nullptr) {}
};

}  // namespace

extern "C" {

void dravik_CheckSurf0(DravikParser* par, DravikMesh* msh) {
  if (par == nullptr || msh == nullptr) return;
  if (msh->bface == nullptr || msh->coord == nullptr || msh->lfasu == nullptr) return;
  dravik::run_entry([&] { clean_surface(par, msh); });
}

int kro_toposurf(DravikParser* par, DravikMesh* msh, int* info) {
  return check_topology(par, msh, info, [&](int* stack, int mstack, int* lfdom, int* norit) {
    SurfaceTags tags(msh);
    Components comp(msh);
    int ierro = 0;
    chkdomorie(&msh->imsh, &msh->ndimn, &msh->nnode, &msh->nface, faces_of(msh), links_of(msh),
               msh->lfasu, &msh->mark, msh->fmark, &mstack, stack, &tags.nsurf, tags.tagsrf,
               &comp.mcomp, &msh->ncomp, comp.ccomp, lfdom, norit, &ierro);
  });
}

int kro_toposurfho(DravikParser* par, int deg, DravikMesh* msh, int* bfaho, int* info) {
  return check_topology(par, msh, info, [&](int* stack, int mstack, int* lfdom, int* norit) {
    SurfaceTags tags(msh);
    Components comp(msh);
    int nnodh = (deg + 1) * (deg + 2) / 2 - 3, ierro = 0;
    chkdomorieho(&msh->imsh, &msh->ndimn, &deg, &msh->nnode, &msh->nface, faces_of(msh),
                 links_of(msh), msh->lfasu, &msh->mark, msh->fmark, &mstack, stack, &tags.nsurf,
                 tags.tagsrf, &nnodh, bfaho, &comp.mcomp, &msh->ncomp, comp.ccomp, lfdom, norit,
                 &ierro);
  });
}

}  // extern "C"
