// The region of a mesh next to its wall, up to a layer distance: passes that sort its surface
// and volume edges by metric length into split, collapse and acceptable ones and count what
// the other operators could do there, the scan of the wall's layer colours, and the report of
// vertex degrees and quality limits. They classify and count; no point, element or link is
// made or removed (the volume pass only compacts the database). Kernel routines, every
// argument by address, 1-based, column-major.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The surface pass over the boundary faces of the surfaces selected in "adap.surf" (all
   without it) whose owner has a vertex at dispw <= cutof: per pass a report line of the
   counts and of the face quality of the tetrahedra of colour 0; passes repeat (below nstep)
   while one finds a split or collapse candidate. An edge whose neighbouring face is not a
   single selected face (free or non-manifold link) is not examined. Writes ledge, pmark, the
   quality bounds, tolqua (x 0.95 a pass) and imem (0). A layer tetrahedron of a colour above
   iopt(42) or a face vertex out of range ends the run with code 8, a null mean wall-distance
   gradient at a split candidate with code 4. */
void bl_adapsurf(const int* nopt, const int* iopt, const double* dopt, const int* ndimn,
                 const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                 const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                 int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                 int* lfasu, int* fsufa, int* bconi, double* bconr, const int* npoli,
                 const int* nstol, const int* nline, const int* nstos, const int* nsurf,
                 const int* llin1, const int* llin2, const int* lsur1, const int* lsur2,
                 const int* bsurf, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark,
                 int* fmark, int* mark, const int* msref, const int* hsref, const int* nsref,
                 const int* hshrefhed, const int* hshrefcpl, const int* hshreflnk, double* field,
                 double* metfd, double* velem, double* qelem, double* aface, double* qface,
                 double* vmin, double* vmax, double* qemin, double* qemax, double* amin,
                 double* amax, double* qfmin, double* qfmax, double* tolqua, const double* gqmax,
                 const double* cutof, const int* blref, const int* nfabo, int* bfabo, double* dispw,
                 double* grapw, double* met, int* colpoi, int* coltet, const int* medge,
                 int* inpoed, int* ledge, int* ledg1, int* ledg2, int* imem);

/* The volume pass over the tetrahedra with a vertex at dispw <= 1.2 cutof, edges with an end
   below cutof: per pass a report line of the counts and of the quality of the tetrahedra of
   colour 0; passes repeat (below nstep) while one finds a split or collapse candidate or a
   high-quality tetrahedron. Below 10 % free element slots (or imem = 1) the database is
   compacted (bl_fastmsh4, tmark and fmark the maps); a compaction that leaves the points or
   the elements full ends the passes with imem = 1. Timings of its phases close the report.
   Writes ledge, pmark, the quality bounds, tolqua (x 0.9 a pass), imem and, by compaction,
   every mesh array and count. Faults end the run as in bl_adapsurf. */
void bl_adapvol(const int* nopt, const int* iopt, const double* dopt, const int* ndimn,
                const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                int* lfasu, int* fsufa, int* bconi, double* bconr, const int* npoli,
                const int* nstol, const int* nline, const int* nstos, const int* nsurf,
                const int* llin1, const int* llin2, const int* lsur1, const int* lsur2,
                const int* bsurf, int* lpoib, int* base, int* lpoin, int* pmark, int* tmark,
                int* fmark, int* mark, const int* msref, const int* hsref, const int* nsref,
                const int* hshrefhed, const int* hshrefcpl, const int* hshreflnk, double* field,
                double* metfd, double* velem, double* qelem, double* aface, double* qface,
                double* vmin, double* vmax, double* qemin, double* qemax, double* amin,
                double* amax, double* qfmin, double* qfmax, double* tolqua, const double* gqmax,
                const double* cutof, const int* nfabo, int* bfabo, double* dispw, double* grapw,
                double* met, int* colpoi, int* coltet, const int* medge, int* inpoed, int* ledge,
                int* ledg1, int* ledg2, int* imem);

/* The wall scan: every vertex of a face on a wall reference (blref non-zero) must have colour
   1 (else code 8); its neighbours of another colour are listed, nine times over. Then the
   database is compacted (bl_cmpmsh4), the mesh with its colours is written to "color.meshb"
   and dispw to "color.solb", and the run ends with code 3 (14 when a file cannot be written).
   It never returns. */
void bl_layersurf(const int* nopt, const int* iopt, const double* dopt, const int* ndimn,
                  const int* nnode, const int* nconi, const int* nconr, const int* mpoin,
                  const int* melem, const int* mface, const int* mboun, int* npoin, int* nelem,
                  int* nface, int* nboun, double* coord, int* intmat, int* esuel, int* bface,
                  int* lfasu, int* fsufa, int* bconi, double* bconr, const int* npoli,
                  const int* nstol, const int* nline, const int* nstos, const int* nsurf,
                  const int* llin1, const int* llin2, const int* lsur1, const int* lsur2,
                  const int* bsurf, int* lpoib, int* base, int* fbase, int* lpoin, int* pmark,
                  int* tmark, int* fmark, int* mark, double* field, double* metfd, double* velem,
                  double* qelem, double* aface, double* qface, double* vmin, double* vmax,
                  double* qemin, double* qemax, double* amin, double* amax, double* qfmin,
                  double* qfmax, double* tolqua, const double* gqmax, const int* mldat,
                  const int* mplay, const int* mlcoo, const int* mfaco, const int* nplay,
                  const int* nlcoo, const int* nfaco, int* bldat, double* blcoo, int* blcob,
                  int* bfaco, int* blnxt, int* blprv, const double* sizlay, const int* blref,
                  const int* nfabo, int* bfabo, double* dispw, double* grapw, double* met,
                  int* colpoi, int* coltet, const int* medge, int* inpoed, int* ledge, int* ledg1,
                  int* ledg2, int* ledg3, int* imem);

/* The degree report (kr_optdeg) around the quality tolerance dopt(60) and maximal quality
   dopt(61) (1000000 when not positive; for dopt(61) = 0 the normalised qemax). Rebuilds base;
   imem is cleared. */
void bl_unitmsh(const int* istra, const int* nopt, const int* iopt, const double* dopt,
                const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                const int* mpoin, const int* melem, const int* mface, const int* mboun,
                const int* npoin, const int* nelem, const int* nface, const int* nboun,
                const double* coord, const int* intmat, const int* esuel, const int* bface,
                const int* lfasu, const int* fsufa, const int* bconi, const double* bconr,
                const int* npoli, const int* nstol, const int* nline, const int* nstos,
                const int* nsurf, const int* llin1, const int* llin2, const int* lsur1,
                const int* lsur2, const int* bsurf, const int* lpoib, int* base, const int* lpoin,
                int* pmark, int* tmark, int* fmark, int* mark, const int* msref, const int* hsref,
                const int* nsref, const int* hshrefhed, const int* hshrefcpl, const int* hshreflnk,
                const double* field, const double* metfd, const double* velem, const double* qelem,
                const double* aface, const double* qface, const double* vmin, const double* vmax,
                const double* qemin, const double* qemax, const double* amin, const double* amax,
                const double* qfmin, const double* qfmax, const int* nldat, const int* mplay,
                const int* mlnor, const int* nplay, const int* nlnor, const int* bldat,
                const int* blpoi, const double* blnor, const double* cutof, const int* blref,
                const int* nfabo, const int* bfabo, const double* dispw, const double* grapw,
                const double* met, const int* colpoi, const int* coltet, const int* medge,
                const int* inpoed, int* ledge, int* ledg1, int* ledg2, int* ledg3, int* imem);

#ifdef __cplusplus
}

namespace dravik::detail {

// The decisions of the region passes, as pure functions of the measured values.
enum class RegionEdge { kSplit, kCollapse, kAcceptable, kOther };
// A surface edge of metric length len; deep: both its ends below 0.8 cutof.
RegionEdge surface_edge_class(double len, int doins, int dorem, bool deep);
// A volume edge of metric length len: the acceptable band is open below.
RegionEdge volume_edge_class(double len, int doins, int dorem);
// Whether an end at wall distance d makes an edge examinable in the surface (d <= cutof) and
// the volume pass (d < cutof), and whether a vertex at d puts its tetrahedron in the volume
// region (d <= 1.2 cutof).
bool surface_end_near(double d, double cutof);
bool volume_end_near(double d, double cutof);
bool in_volume_region(double d, double cutof);
// Whether the volume pass compacts after a pass: below 10 % free element slots, or imem = 1.
bool compaction_due(int melem, int nelem, int imem);
// Whether pass number `next` runs after a pass that counted `ops` operations.
bool another_pass(int next, int nstep, int ops);

}  // namespace dravik::detail
#endif
