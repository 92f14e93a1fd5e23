#include "core/mesh/references.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/foundation/exit.h"
#include "core/foundation/sort.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/mesh_sizing.h"
#include "utils/tuple_hash.h"

namespace {

// Entry kinds of the reference hash.
constexpr int8_t kListKey = 1;     // key 2 or 3: the list of distinct surface or domain refs
constexpr int8_t kSurfaceKey = 2;  // key: a surface reference; data: the reference, its number
constexpr int8_t kDomainKey = 3;   // key: a domain reference; data: the reference, its colour
constexpr int kSurfaceList = 2, kDomainList = 3;

constexpr int kExtraColours = 1000;

// Flag bytes of the second int of a colour's pair.
constexpr int kDiscardHessian = 0, kBlended = 1;

int flag_byte(int flags, int byte) { return (flags >> (8 * byte)) & 0xff; }
void set_flag_byte(int& flags, int byte) {
  flags = static_cast<int>((static_cast<unsigned>(flags) & ~(0xffu << (8 * byte))) |
                           (1u << (8 * byte)));
}

// The largest of n references, 0 for none.
int largest_ref(const int* refs, int n) {
  int top = 0;
  if (refs != nullptr)
    for (int k = 0; k < n; ++k) top = refs[k] > top ? refs[k] : top;
  return top;
}

DravikParser* parser_of(int64_t* ipar) {
  if (ipar == nullptr || *ipar == 0) return nullptr;
  return reinterpret_cast<DravikParser*>(ipar);
}

int* new_ints(const char* label, long long n) {
  int* p = static_cast<int*>(std::calloc(static_cast<std::size_t>(n > 0 ? n : 1), sizeof(int)));
  dravik_checkAlloc(label, p);
  return p;
}

UtiHybridHashTable* reference_hash(DravikMesh* msh) {
  if (msh->HshRef == nullptr) {
    msh->HshRef = uti_NewHybridHashTable(100000, 100000);
    dravik_checkAlloc("HshRef", msh->HshRef);
  }
  return msh->HshRef;
}

UtiHybridHashBucket* add_entry(UtiHybridHashTable* hsh, int8_t kind, int n, const int* obj) {
  UtiHybridHashBucket* b = uti_AddHybridHashTab(hsh, kind, n, 1, obj);
  dravik_checkAlloc("HshRef", b);
  return b;
}

UtiHybridHashBucket* list_key(UtiHybridHashTable* hsh, int which) {
  UtiHybridHashBucket* b = uti_HybridHashTabFind(hsh, kListKey, 1, &which);
  return b != nullptr ? b : add_entry(hsh, kListKey, 1, &which);
}

// The number the hash gives reference ref of this kind; 0 when it holds none.
int number_of(UtiHybridHashTable* hsh, int8_t kind, int ref) {
  const UtiHybridHashBucket* b = uti_HybridHashTabFind(hsh, kind, 1, &ref);
  return b != nullptr ? b->Dat[1] : 0;
}

// The sorted distinct references of a list entry; the array belongs to the caller.
int* sorted_list(const UtiHybridHashBucket* list, int* n) {
  int* refs = uti_GetTupleArray(list->Tup, n);
  if (*n > 1) std::qsort(refs, static_cast<std::size_t>(*n), sizeof(int), cmp_idx_ref);
  return refs;
}

// Steps shared by both colourings: colours in order of first appearance, the colour tables,
// and coltet turned into colours.
void colour_domains(DravikMesh* msh) {
  UtiHybridHashTable* hsh = reference_hash(msh);
  UtiHybridHashBucket* list = list_key(hsh, kDomainList);
  int* coltet = msh->coltet;
  const int nelem = coltet != nullptr ? msh->nelem : 0;

  // A record coloured before holds colours: recolour from the references they stand for.
  if (msh->MapRefDom != nullptr) {
    for (int ie = 0; ie < nelem; ++ie) {
      const int c = coltet[ie];
      if (c >= 1 && c <= msh->mdomn) coltet[ie] = msh->MapRefDom[c - 1][0];
    }
    uti_HybridHashFreeTyp(hsh, kDomainKey);
    list->Tup = uti_FreeTuple(list->Tup);
  }

  int ncolour = 0;
  for (int ie = 0; ie < nelem; ++ie) {
    const int ref = coltet[ie];
    if (number_of(hsh, kDomainKey, ref) != 0) continue;
    const int obj[2] = {ref, ++ncolour};
    add_entry(hsh, kDomainKey, 2, obj);
    list->Tup = uti_AddTuple(ref, list->Tup);
  }

  int n = 0;
  int* refs = sorted_list(list, &n);
  std::free(msh->MapRefDom);
  msh->ndomn = n;
  msh->mdomn = n + kExtraColours;
  msh->MapRefDom = static_cast<kro_int2*>(
      std::calloc(static_cast<std::size_t>(msh->mdomn) + 1, sizeof(kro_int2)));
  if (msh->MapRefDom == nullptr) std::free(refs);
  dravik_checkAlloc("MapRefDom", msh->MapRefDom);
  for (int k = 0; k < n; ++k) {
    const int c = number_of(hsh, kDomainKey, refs[k]);
    msh->MapRefDom[c - 1][0] = refs[k];
    msh->MapRefDom[c - 1][1] = 0;
  }
  std::free(refs);
  list->Tup = uti_FreeTuple(list->Tup);

  for (int ie = 0; ie < nelem; ++ie) {
    const int c = number_of(hsh, kDomainKey, coltet[ie]);
    if (c == 0) {
      std::printf("  ** internal error : ref not found in hash tab, please report ");
      dravik::raise_exit(DRAVIK_EXIT_INTERNAL);
    }
    coltet[ie] = c;
  }
}

// tags(1..n) from an adapt list and a keep list: the keep list has the last word.
void set_tags(int* tags, int n, const int* adapt, int nadapt, const int* keep, int nkeep) {
  const int base = adapt != nullptr ? 0 : 1;
  for (int r = 1; r <= n; ++r) tags[r] = base;
  if (adapt != nullptr)
    for (int k = 0; k < nadapt; ++k)
      if (adapt[k] >= 1 && adapt[k] <= n) tags[adapt[k]] = 1;
  if (keep == nullptr) return;
  for (int r = 1; r <= n; ++r) tags[r] = 1;
  for (int k = 0; k < nkeep; ++k)
    if (keep[k] >= 1 && keep[k] <= n) tags[keep[k]] = 0;
}

// The colours of the listed domain references that the hash knows, 1-based, one by one.
template <class Fn>
void for_each_listed_colour(UtiHybridHashTable* hsh, const int* ids, int n, Fn&& fn) {
  if (ids == nullptr) return;
  for (int k = 0; k < n; ++k)
    if (const int c = number_of(hsh, kDomainKey, ids[k]); c != 0) fn(c);
}

// tag(1..ndomn): 1 where the colour's flag byte is set.
void flags_to_tags(int64_t* izor, const int* ndomn, int* tag, int byte) {
  if (ndomn == nullptr || tag == nullptr) return;
  for (int c = 1; c <= *ndomn; ++c) tag[c - 1] = 0;
  const DravikMesh* msh = dravik_zor2Mesh(izor);
  if (msh == nullptr || msh->MapRefDom == nullptr) return;
  const int n = *ndomn < msh->mdomn ? *ndomn : msh->mdomn;
  for (int c = 1; c <= n; ++c)
    if (flag_byte(msh->MapRefDom[c - 1][1], byte) == 1) tag[c - 1] = 1;
}

}  // namespace

namespace dravik::detail {

int user_domain(const DravikMesh& m, int colour) {
  const int c = colour;
  return m.MapRefDom != nullptr && c >= 1 && c <= m.mdomn ? m.MapRefDom[c - 1][0] : c;
}

void user_domains(const DravikMesh& m, int* tetref) {
  for (int e = 0; e < m.nelem; ++e) tetref[e] = user_domain(m, m.coltet[e]);
}

// The tables indexed by reference are sized by its value, not by the references present.
void refuse_large_reference(const char* what, long long ref) {
  if ((ref < 0 ? -ref : ref) <= DRAVIK_MAX_REFERENCE) return;
  std::fflush(stdout);
  std::fprintf(stderr,
               "\n  ## ERROR: DRAVIK: %s REFERENCE %lld ABOVE THE LARGEST ACCEPTED %d \n"
               "  RENUMBER THE %s REFERENCES \n",
               what, ref, DRAVIK_MAX_REFERENCE, what);
  dravik::raise_exit(DRAVIK_EXIT_REFERENCE);
}

void read_zero_references_as_one_domain(DravikMesh* msh, int first) {
  for (int f = std::max(first, 1); f <= msh->nface; ++f) msh->bface[f - 1][3] = 1;
  std::fflush(stdout);
  std::fputs(
      "  ## WARNING: DRAVIK: EVERY TRIANGLE OF THE PLANE MESH HAS REFERENCE 0: THEY ARE READ AS "
      "ONE DOMAIN OF REFERENCE 1 \n",
      stderr);
}

void name_the_word_reading_references() {
  std::fputs("  -noref READS EVERY TRIANGLE WITH REFERENCE 1 \n", stderr);
}

}  // namespace dravik::detail

using dravik::detail::refuse_large_reference;

extern "C" {

int kro_nbrsurf(DravikMesh* msh) {
  return msh != nullptr ? largest_ref(msh->lfasu, msh->nface) : 0;
}

int kro_nbrline(DravikMesh* msh) { return msh != nullptr ? dravik_maxRefLine(msh->hshefr) : 0; }

int kro_nbrdomn(DravikMesh* msh) {
  return msh != nullptr ? largest_ref(msh->coltet, msh->nelem) : 0;
}

int kro_updateadapsurf(DravikParser* par, DravikMesh* msh, int nsurf, int nline) {
  if (par == nullptr || msh == nullptr) return 0;
  if (nsurf < 1) nsurf = kro_nbrsurf(msh);
  if (nline < 1) nline = kro_nbrline(msh);
  if (par->Verbose >= 1) std::printf(" kro_updateadapsurf : nsurf %d nline %d\n", nsurf, nline);
  refuse_large_reference("SURFACE", nsurf);
  refuse_large_reference("LINE", nline);

  if (nsurf != msh->nsurf) {
    std::free(msh->tagsrf);
    std::free(msh->blref);
    std::free(msh->fxsurf);
    msh->tagsrf = msh->blref = msh->fxsurf = nullptr;
    msh->nsurf = nsurf;
  }
  if (nline != msh->nline) {
    std::free(msh->taglin);
    msh->taglin = nullptr;
    msh->nline = nline;
  }
  if (msh->tagsrf == nullptr) msh->tagsrf = new_ints("tagsurf", nsurf + 1LL);
  if (msh->blref == nullptr) msh->blref = new_ints("blref  ", nsurf + 1LL);
  if (msh->fxsurf == nullptr) msh->fxsurf = new_ints("fxsurf ", nsurf + 1LL);
  if (msh->taglin == nullptr) msh->taglin = new_ints("taglin ", nline + 1LL);

  set_tags(msh->tagsrf, nsurf, par->AdapSurfId, par->NbrAdapSurf, par->KeepSurfId,
           par->NbrKeepSurf);
  set_tags(msh->taglin, nline, par->AdapLineId, par->NbrAdapLine, par->KeepLineId,
           par->NbrKeepLine);
  return msh->nsurf;
}

void kro_tagsurfmetric(int64_t* ipar, int* p_nsurf, int* tagsurf) {
  const DravikParser* par = parser_of(ipar);
  if (par == nullptr || p_nsurf == nullptr || tagsurf == nullptr) return;
  const int n = *p_nsurf;
  for (int r = 1; r <= n; ++r) tagsurf[r - 1] = 0;
  auto add = [&](int all, const int* ids, int nids, int what) {
    if (all > 0) {
      for (int r = 1; r <= n; ++r) tagsurf[r - 1] += what;
    } else if (ids != nullptr) {
      for (int k = 0; k < nids; ++k)
        if (ids[k] >= 1 && ids[k] <= n) tagsurf[ids[k] - 1] += what;
    }
  };
  add(par->AllRecMetSurf, par->RecMetSurfId, par->NbrRecMetSurf, 1);
  // Every wall keeps its shape unless a list names the ones that do, or -no-geoapp-surf (< 0)
  // asks none to.
  // A piece of a parallel run (-itf-ref) has the faces cut between the pieces among its
  // surfaces: those are no walls, and their facets turn at every vertex.
  const bool every = par->AllGeoMetSurf > 0 ||
                     (par->AllGeoMetSurf == 0 && par->NbrGeoMetSurf <= 0 && par->itfref <= 0);
  if (par->AllGeoMetSurf >= 0) add(every ? 1 : 0, par->GeoMetSurfId, par->NbrGeoMetSurf, 2);
}

int cmp_idx_ref(const void* a, const void* b) { return cmp_idx(a, b); }

void kro_hashrefdomn(DravikParser* par, DravikMesh* msh) {
  if (par == nullptr || msh == nullptr) return;
  colour_domains(msh);
  UtiHybridHashTable* hsh = msh->HshRef;
  const int ndomn = msh->ndomn;

  std::free(msh->tagvol);
  msh->tagvol = nullptr;
  msh->tagvol = new_ints("tagvol", msh->mdomn);
  int* tag = msh->tagvol - 1;  // tag[c] for colour c
  for (int c = 1; c <= msh->mdomn; ++c) tag[c] = 1;
  if (par->AdapDomnId != nullptr) {
    for (int c = 1; c <= ndomn; ++c) tag[c] = 0;
    for_each_listed_colour(hsh, par->AdapDomnId, par->NbrAdapDomn, [&](int c) { tag[c] = 1; });
  }
  if (par->KeepDomnId != nullptr) {
    for (int c = 1; c <= ndomn; ++c) tag[c] = 1;
    for_each_listed_colour(hsh, par->KeepDomnId, par->NbrKeepDomn, [&](int c) { tag[c] = 0; });
  }

  for_each_listed_colour(hsh, par->DisHesDomnId, par->NbrDisHesDomn,
                         [&](int c) { set_flag_byte(msh->MapRefDom[c - 1][1], kDiscardHessian); });
  for_each_listed_colour(hsh, par->BlendDomnId, par->NbrBlendDomn,
                         [&](int c) { set_flag_byte(msh->MapRefDom[c - 1][1], kBlended); });
}

void kro_hashref(DravikMesh* msh) {
  if (msh == nullptr) return;
  UtiHybridHashTable* hsh = reference_hash(msh);
  UtiHybridHashBucket* list = list_key(hsh, kSurfaceList);
  int nref = uti_GetTupleSize(list->Tup);
  const int nface = msh->lfasu != nullptr ? msh->nface : 0;
  for (int f = 0; f < nface; ++f) {
    const int ref = msh->lfasu[f];
    if (number_of(hsh, kSurfaceKey, ref) != 0) continue;
    const int obj[2] = {ref, ++nref};
    add_entry(hsh, kSurfaceKey, 2, obj);
    list->Tup = uti_AddTuple(ref, list->Tup);
  }
  std::printf(" Number of triangles references %d \n", nref);

  colour_domains(msh);

  int n = 0;
  int* refs = sorted_list(list, &n);
  std::printf(" Surface Domain ids. : ");
  for (int k = 0; k < n; ++k) std::printf(" %d ", refs[k]);
  std::printf(" \n");
  std::free(refs);
}

void kro_getmapdomn(int64_t* izor, int* idomn, int* udomn, int* ierro) {
  if (ierro != nullptr) *ierro = 0;
  if (udomn != nullptr) *udomn = 0;
  const DravikMesh* msh = dravik_zor2Mesh(izor);
  if (msh == nullptr || idomn == nullptr || udomn == nullptr || ierro == nullptr) return;
  if (*idomn < 1 || *idomn > msh->ndomn || msh->MapRefDom == nullptr) {
    *ierro = 1;
    return;
  }
  *udomn = msh->MapRefDom[*idomn - 1][0];
}

void kro_updatedomnsize(int64_t* izor, int* ndom0) {
  DravikMesh* msh = dravik_zor2Mesh(izor);
  if (msh == nullptr || ndom0 == nullptr || msh->MapRefDom == nullptr || msh->mdomn < 1) return;
  const int top = kro_nbrdomn(msh);
  const int a = top > msh->ndomn ? top : msh->ndomn;
  const int last = a < msh->mdomn ? a : msh->mdomn;
  const int kept = *ndom0 < 0 ? 0 : *ndom0 < msh->mdomn ? *ndom0 : msh->mdomn;
  int ref = msh->MapRefDom[0][0];
  for (int c = 1; c <= kept; ++c)
    if (msh->MapRefDom[c - 1][0] > ref) ref = msh->MapRefDom[c - 1][0];
  // Above the domains kept as they are too: the merged mesh holds both, and a new domain that
  // took a kept one's reference could not be told from it.
  for (int e = 0; e < msh->netet && msh->tetel != nullptr; ++e)
    if (msh->tetel[e][4] > ref) ref = msh->tetel[e][4];
  // Above the surfaces' and the lines' too: a reader that keeps one number space for zones and
  // markers would take a layer for the wall of the same number.
  if (kept < last) {
    ref = std::max({ref, kro_nbrsurf(msh), kro_nbrline(msh)});
    for (int e = 0; e < msh->nequa && msh->lqasu != nullptr; ++e)
      ref = std::max(ref, msh->lqasu[e]);
  }
  for (int c = kept + 1; c <= last; ++c) msh->MapRefDom[c - 1][0] = ++ref;
  msh->ndomn = last;
}

void kro_updatedomn(int64_t* izor) {
  DravikMesh* msh = dravik_zor2Mesh(izor);
  if (msh == nullptr) return;
  int ndom0 = msh->ndomn;
  kro_updatedomnsize(izor, &ndom0);
}

void kro_resethessiandomn(int64_t* izor, int* ndomn, int* taghes) {
  flags_to_tags(izor, ndomn, taghes, kDiscardHessian);
}

void kro_blendingdomn(int64_t* izor, const int* ndomn, int* tagdom) {
  flags_to_tags(izor, ndomn, tagdom, kBlended);
}

int kro_loadMesh(void) { return 0; }
int kro_loadSol(void) { return 0; }
int kro_loadMet(void) { return 0; }

}  // extern "C"
