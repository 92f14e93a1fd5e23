/* The user references of a mesh turned into what the engine works with: per-surface and
   per-line tags (1 adapted, 0 frozen) from the option lists, and compact domain colours.

   Layouts in the mesh record: tagsrf[r] and taglin[r] for reference r (nsurf + 1 and nline + 1
   ints, entry 0 unused, so a routine that counts from 1 receives tagsrf + 1); the colour c of
   a tetrahedron (coltet, 1 .. ndomn) has its pair at MapRefDom[c - 1] (the user reference, a
   flag word: byte 0 set for a discarded Hessian, byte 1 for a blended domain) and its tag at
   tagvol[c - 1]; the tables have room for mdomn = ndomn + 1000 colours. Once MapRefDom exists,
   coltet holds colours: a later colouring first turns them back into the user references. */
#pragma once

#include <stdint.h>

#include "core/mesh/mesh_record.h"
#include "core/mesh/options.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The largest surface or line reference a run accepts: the tables of surfaces and lines are
   indexed by the reference itself. */
enum { DRAVIK_MAX_REFERENCE = 10000000 };

/* Rebuilds tagsrf and taglin (and allocates blref, fxsurf) for nsurf surfaces and nline lines;
   a count below 1 is found from the mesh. A keep list overrides an adapt list; references
   outside the counts are ignored. Returns the surface count, 0 for a null record. A count
   above DRAVIK_MAX_REFERENCE ends the run with code 7 before any table is made. */
int kro_updateadapsurf(DravikParser* par, DravikMesh* msh, int nsurf, int nline);

/* The largest triangle reference, line reference (edge hash) or tetrahedron reference; 0 for
   none or a null record. */
int kro_nbrsurf(DravikMesh* msh);
int kro_nbrline(DravikMesh* msh);
int kro_nbrdomn(DravikMesh* msh);

/* tagsurf(1..nsurf): 1 recover the surface metric, 2 approximate it geometrically, 3 both, 0
   neither (from the option record of the handle ipar). Every surface is approximated unless
   -geoapp-surf-ids names some (those only) or AllGeoMetSurf is below 0 (none); by default the
   layer walls (-bl-surf-ids) are not. */
void kro_tagsurfmetric(int64_t* ipar, int* p_nsurf, int* tagsurf);

/* Colours the tetrahedra 1 .. ndomn in order of first appearance of their reference, fills
   MapRefDom, and tagvol and the flags from the domain lists of par. */
void kro_hashrefdomn(DravikParser* par, DravikMesh* msh);
/* The same colouring without tags and flags, after listing the surface references. */
void kro_hashref(DravikMesh* msh);
int cmp_idx_ref(const void* a, const void* b);

/* udomn: the user reference of colour idomn; ierro 1 when idomn is outside 1 .. ndomn. */
void kro_getmapdomn(int64_t* izor, int* idomn, int* udomn, int* ierro);
/* Gives the colours after the first ndom0 (up to the largest coltet, at most mdomn) the user
   references that follow the largest one in use, that of a domain kept as it is (tetel)
   included; ndomn becomes that colour count. */
void kro_updatedomnsize(int64_t* izor, int* ndom0);
void kro_updatedomn(int64_t* izor);
/* taghes(1..ndomn) / tagdom(1..ndomn): 1 for the colours whose domain discards its Hessian /
   is blended, 0 elsewhere. */
void kro_resethessiandomn(int64_t* izor, int* ndomn, int* taghes);
void kro_blendingdomn(int64_t* izor, const int* ndomn, int* tagdom);

/* Entries of the library interface that take no action. */
int kro_loadMesh(void);
int kro_loadSol(void);
int kro_loadMet(void);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
namespace dravik::detail {
// Code 7 when a reference (as read: a negative one counts by its size) is above
// DRAVIK_MAX_REFERENCE; the message gives the reference as read. `what`: SURFACE, LINE, ...
void refuse_large_reference(const char* what, long long ref);
// A plane mesh whose every triangle carries reference 0 is one domain, as some writers give it:
// bface rows first..nface (from 1) take reference 1, and standard error says so once.
void read_zero_references_as_one_domain(DravikMesh* msh, int first);
// After the listing of invalid surface references: the word that reads such a file.
void name_the_word_reading_references();
// The user reference of an element of colour `colour`: through MapRefDom once coloured.
int user_domain(const DravikMesh& m, int colour);
// The user reference of every tetrahedron of m: coltet, through MapRefDom once coloured.
void user_domains(const DravikMesh& m, int* tetref);
}  // namespace dravik::detail
#endif
