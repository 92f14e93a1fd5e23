// The layer growth's internal forms: the insertion pass over a list of normals, on the kernel's
// mesh view and the layer state the view does not hold, and the operators the layer passes call
// over the kernel's records. Not exported: kr_insmulti and the operators' exported routines are
// their adapters.
#pragma once

#include <cstdio>
#include <string>

#include "core/kernel/base/common/mesh_view.h"
#include "core/kernel/layers/normal_links/layer_arrays.h"

namespace dravik::detail {

// The layer state beside the mesh view.
struct LayerGrowth {
  layer::LayerArrays la;       // records, normals, links; fbase (per boundary point), colfac, lfabo
  const int* mfabo = nullptr;  // capacity of the interface database
  int* reflay = nullptr;       // colour of each layer
  int* ilayer = nullptr;       // the layer being built
  double* bldno = nullptr;
  // Per surface, the generator's flags (layer wall, imprint, other): what every layer routine
  // reads, never the mesh's own surface table.
  const int* blref = nullptr;
  const char* folder = "";  // where the layer files go: a folder ending in '/', "" the working one
  FILE* report = nullptr;   // the per-layer report file, open while the driver asks for it
  // The run's verbosity: the operators' tracing of each point and edge prints from
  // kTraceVerbosity up.
  int verbosity = 0;
  bool tracing() const { return verbosity >= kTraceVerbosity; }
  static constexpr int kTraceVerbosity = 3;
};

// The layer state of the exported layer routines' argument lists: capacities by value, counts
// and arrays by address.
LayerGrowth layer_growth_of(const int* mldat, const int* nlcob, const int* mplay, const int* mlnor,
                            const int* mpris, int* nplay, int* nlnor, int* npris, int* bldat,
                            int* bllnk, double* blnor, int* blcob, int* blpris, int* blnxt,
                            int* blprv, double* blsiz, double* blfac, double* rface, int* fbase,
                            int* esufa, int* bfnor, int* colfac, int* lfabo, const int* mfabo,
                            int* reflay, int* ilayer, double* bldno, const int* blref);

// leaf in the folder of the layer files.
std::string layer_file(const char* folder, const char* leaf);
// A layer dump: beside the run's output under its name (dump_name), or, outside a run that
// named its output, leaf in the folder of the layer files.
std::string layer_dump(const char* folder, const std::string& leaf);

// The fixed-name diagnostic files of the layers: asked for by verbosity 3 or the debug flag.
bool layer_dumps_wanted(const int* iopt);

// The cavity lists of one layer insertion, with their room: the elements (and their slots) and
// the boundary faces.
struct LayerCavityLists {
  int mesup = 0;
  int *nesup = nullptr, *elsup = nullptr, *ilsup = nullptr;
  int mfsup = 0;
  int *nfsup = nullptr, *fasup = nullptr;
};

// One insertion the interface follows: the tetrahedra nele0+1..nelem and faces nfac0+1..nface
// it made around ip (npoi1 the new point of normal inor, 0 for none), the colour clayer of layer
// ilayer, and the patch it replaces: the faces list(1..nlist) and border segments line(2, nline).
// ivol = 1 re-attaches the listed faces only; iblnd != 0 leaves the colours.
struct InterfaceInsertion {
  int ilayer = 0, clayer = 0, iblnd = 0;
  int nele0 = 0, nfac0 = 0;
  int ip = 0, npoi1 = 0, inor = 0;
  int nlist = 0;
  const int* list = nullptr;
  int nline = 0;
  const int* line = nullptr;
  int ivol = 0, iprt = 0;
};

// Brings the interface database up to date after an insertion (as itfupdate): reads g.mfabo,
// g.la.lfabo and g.la.colfac beside the interface faces of lay; fbabo is the point-to-face map.
// Returns ierro.
int update_interface(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Boundary>& bnd,
                     const ReadOnly<LinesSurfaces>& lines, const Measures& meas, const Stamps& st,
                     const LayerSurfaces& lay, const LayerGrowth& g, int* fbabo,
                     const LayerCavityLists& cav, const InterfaceInsertion& in);

// The front records a layer insertion reads: the point records bldat(mldat, nplay) with their
// links bllnk, and the normal records blcob(nlcob, nlnor).
struct NormalRecords {
  int mldat = 0;
  const int *nplay = nullptr, *bldat = nullptr, *bllnk = nullptr;
  int nlcob = 0;
  const int *nlnor = nullptr, *blcob = nullptr;
};
NormalRecords normal_records_of(const layer::LayerArrays& la);

// One normal to insert: npoi1, the new point of chain head inor standing on ip, into layer
// ilayer of colour clayer. iprt = 1 traces; iblnd != 0 leaves the colours.
struct NormalInsertion {
  int iblnd = 0, ilayer = 0, clayer = 0;
  int ip = 0, npoi1 = 0, inor = 0;
  int iprt = 0;
};

// Puts one normal's new point into the mesh with the cavity operator (option block opt) and
// updates the interface (as insnormal); returns ierro, with imem and icode as insnormal gives
// them. Reads g.mfabo, g.blref and g.la's fbase, lfabo and colfac; fbabo is the point-to-face
// map.
int insert_normal(const Options& opt, const VolumeMesh& mesh, const Boundary& bnd,
                  const ReadOnly<LinesSurfaces>& lines, const Metric& metric, const Measures& meas,
                  const Stamps& st, const LayerSurfaces& lay, const LayerGrowth& g, int* fbabo,
                  const NormalRecords& nrm, const LayerCavityLists& cav, const NormalInsertion& ins,
                  int* imem, int* icode);

// The new point ipnew = npoin of a layer, placed above ipoge: its boundary record ibnew (0 for
// none), how its surface is chosen (iconi, as crenewpvolu) and that surface (isur0, in and out).
struct NewLayerPoint {
  int ipnew = 0, ibnew = 0, iconi = 0;
  int* isur0 = nullptr;
  int ipoge = 0;
};

// Completes a new layer point (as crenewpvolu): its tables, surface, place on the background
// surface, boundary record, background tetrahedron and metric; returns ierro. m gives the sizes
// and counts, coord the coordinates the projection moves; faces the boundary faces read, b the
// boundary vertex records written; la.fbase, la.blnxt and la.blprv are written; blref are the
// generator's surface flags.
int complete_layer_point(int64_t* izor, int iucad, const ReadOnly<VolumeMesh>& m, double* coord,
                         const ReadOnly<Boundary>& faces, const Boundary& b, const Metric& met,
                         const Stamps& st, const Measures& ms, const layer::LayerArrays& la,
                         const int* blref, const ReadOnly<BackgroundSurface>& back,
                         const ReadOnly<BackgroundMesh>& bkm, const NewLayerPoint& p);

// Inserts the new points of the normals lnins(1..nnins), sweep after sweep while a sweep both
// inserts and rejects; ledge(new point) = 0 when inserted, the code of insnormal otherwise.
void grow_layer_normals(MeshView& v, const LayerGrowth& g, int nnins, const int* lnins);

}  // namespace dravik::detail
