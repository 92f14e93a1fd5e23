#include "core/kernel/services/meshdb/fast_compaction.h"

#include <cstddef>

#include "core/foundation/exit.h"
#include "core/kernel/services/meshdb/compaction_engine.h"
#include "core/kernel/services/meshdb/compaction_view.h"
#include "core/kernel/services/meshdb/list_filters.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/ridge/hash_checks.h"
#include "core/kernel/services/ridge/work_space.h"

namespace {

using dravik::detail::Boundary;
using dravik::detail::CompactedMesh;
using dravik::detail::CompactionRules;
using dravik::detail::CompactionTexts;
using dravik::detail::CompactionWork;
using dravik::detail::FaceVertexCheck;
using dravik::detail::follow;
using dravik::detail::KeptRecords;
using dravik::detail::KeptVertices;
using dravik::detail::Measures;
using dravik::detail::Metric;
using dravik::detail::OldCounts;
using dravik::detail::Payload;
using dravik::detail::Stamps;
using dravik::detail::tets_pass_chkvoi;
using dravik::detail::VolumeMesh;

constexpr char kTopologyChanged[] = "  => TOPLOGY MAY HAVE CAHGED ! ";

// The rules of the fast variants: a record stays with its vertex, on a face or not; base is
// left to the caller.
constexpr CompactionRules fast_rules(KeptVertices vertices, FaceVertexCheck face_check,
                                     bool negative_records_reported,
                                     bool owners_cleared_without_tets,
                                     const CompactionTexts& text) {
  return {.vertices = vertices,
          .records = KeptRecords::kWithVertex,
          .face_check = face_check,
          .negative_records_reported = negative_records_reported,
          .rekey_hash = true,
          .second_owner = true,
          .owners_cleared_without_tets = owners_cleared_without_tets,
          .rebuild_base = false,
          .text = text};
}

// fastmsh3 and fastmsh4.
struct Variant {
  const char* in;  // chkvoi labels
  const char* out;
  bool entry_checks_stop;  // a failed entry check ends the run before anything moves
  CompactionRules rules;
};

constexpr Variant kFast3{
    "FASTSH3 IN", "FASTSH3 OUT", true,
    fast_rules(KeptVertices::kOfTetsElseFacesElseEdges, FaceVertexCheck::kReportAndReplace, true,
               true,
               {.invalid_pointer = "  ## ERROR: FASTMSH3: INVALID POINT POINTER",
                .record_lost = "  ## ERROR: FASTMSH3: END-POINT/REQUIRED DELETED ",
                .topology_changed = kTopologyChanged,
                .rekey_fails = "  ## ERROR: FASTMSH3: GLOCMPHASHEFR FAILS ",
                .compression = "  ## ERROR: FASTMSH3: COMPRESSION ERROR ",
                .no_face = nullptr})};
constexpr Variant kFast4{
    "FASTSH4 IN", "FASTSH4 OUT", false,
    fast_rules(KeptVertices::kOfTets, FaceVertexCheck::kReportAndReplace, true, true,
               {.invalid_pointer = "  ## ERROR: FASTMSH4: INVALID POINT POINTER",
                .record_lost = "  ## ERROR: CMPMSH: END-POINT DELETED ",
                .topology_changed = kTopologyChanged,
                .rekey_fails = "  ## ERROR: FASTMSH4: GLOCMPHASHEFR FAILS ",
                .compression = "  ## ERROR: CMPMSH: COMPRESSION ERROR ",
                .no_face = nullptr})};
constexpr CompactionRules kRules5 =
    fast_rules(KeptVertices::kOfTetsElseFaces, FaceVertexCheck::kNone, false, false,
               {.invalid_pointer = nullptr,
                .record_lost = "  ## ERROR: FASTMSH5: END-POINT DELETED ",
                .topology_changed = kTopologyChanged,
                .rekey_fails = nullptr,
                .compression = "  ## ERROR: FASTMSH5: COMPRESSION ERROR ",
                .no_face = "  **** fastmsh5 : internal issue (no face !!!) "});

bool faces_pass_chkitface(const CompactedMesh& m) {
  const int one = 1;
  int ierro = 0;
  chkitface(&m.ndimn, &m.nnode, &one, m.nface, m.bface, m.fsufa, m.lfasu, m.nelem, m.intmat,
            m.esuel, &ierro);
  return ierro == 0;
}

// The first entry of each of the n records of `width` entries of a list through an element
// map; 0 for an element that was deleted.
void follow_list(int n, int* list, int width, const int* map, int nold) {
  for (int i = 0; i < n; ++i) {
    int& e = list[static_cast<std::ptrdiff_t>(width) * i];
    if (e > 0) e = follow(map, nold, e);
  }
}

// fastmsh3 and fastmsh4 over records: lelem and lface the maps, ledge and gerbk moved when
// given; field (one real a vertex) and itet0 may be null.
void compact_stable(const Variant& v, int64_t* izor, const VolumeMesh& mesh, const Boundary& bnd,
                    const Stamps& stamps, const Metric& metric, const Measures& meas,
                    const CompactionWork& work, double* field, int* itet0) {
  if (dravik::detail::nothing_to_compact(izor, *mesh.nelem, *mesh.nface)) return;
  const CompactedMesh m =
      dravik::detail::compacted_mesh(izor, mesh, bnd, stamps, work.lelem, work.lface);
  const bool sound = tets_pass_chkvoi(v.in, m, false);
  // A database that fails here cannot be compacted safely.
  if (v.entry_checks_stop && (!sound || !faces_pass_chkitface(m)))
    dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  Payload p = dravik::detail::main_road_payload(
      mesh.ndimn, mesh.nnode, mesh.coord, metric.met, meas.colpoi, work.gerbk, mesh.intmat,
      mesh.esuel, meas.coltet, work.ledge, meas.velem, meas.qelem, meas.helem, bnd.bface, bnd.fsufa,
      bnd.lfasu, meas.aface, meas.qface);
  // The vertex payload carries coordinates and metric; the field takes the next free slot.
  p.vertex.reals[2] = {field};
  dravik::detail::compact_mesh(m, v.rules, p, [&](const OldCounts& old) {
    // The start tetrahedron follows its tetrahedron, or names none when that one is gone.
    if (itet0 != nullptr && dravik::detail::in_range(*itet0, old.nelem))
      *itet0 = work.lelem[*itet0 - 1];
  });
  tets_pass_chkvoi(v.out, m, false);
}

}  // namespace

extern "C" {

void fastmsh3(int64_t* izor, const int* ndimn, const int* nnode, int* npoin, int* nboun, int* nelem,
              int* nface, const int* nconi, const int* nconr, double* coord, int* intmat,
              int* esuel, int* bface, int* fsufa, int* lfasu, int* lpoib, int* bconi, double* bconr,
              int* lpoin, int* pmark, int* lelem, int* lface, int* mark, int* base, int* colpoi,
              int* coltet, double* met, double* velem, double* qelem, double* helem, double* aface,
              double* qface, int* gerbk) {
  compact_stable(kFast3, izor,
                 {.ndimn = *ndimn,
                  .nnode = *nnode,
                  .nconi = *nconi,
                  .nconr = *nconr,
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
                 {.base = base, .lpoin = lpoin, .pmark = pmark, .mark = mark}, {.met = met},
                 {.velem = velem,
                  .qelem = qelem,
                  .helem = helem,
                  .aface = aface,
                  .qface = qface,
                  .colpoi = colpoi,
                  .coltet = coltet},
                 {.lelem = lelem, .lface = lface, .gerbk = gerbk}, nullptr, nullptr);
}

void fastmsh4(int64_t* izor, const int* ndimn, const int* nnode, int* npoin, int* nboun, int* nelem,
              int* nface, const int* nconi, const int* nconr, double* coord, int* intmat,
              int* esuel, int* bface, int* fsufa, int* lfasu, int* lpoib, int* bconi, double* bconr,
              int* lpoin, int* pmark, int* lelem, int* lface, int* mark, int* base, int* colpoi,
              int* coltet, double* field, double* met, double* velem, double* qelem, double* helem,
              double* aface, double* qface, int* ledge, int* gerbk, int* itet0) {
  compact_stable(kFast4, izor,
                 {.ndimn = *ndimn,
                  .nnode = *nnode,
                  .nconi = *nconi,
                  .nconr = *nconr,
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
                 {.base = base, .lpoin = lpoin, .pmark = pmark, .mark = mark}, {.met = met},
                 {.velem = velem,
                  .qelem = qelem,
                  .helem = helem,
                  .aface = aface,
                  .qface = qface,
                  .colpoi = colpoi,
                  .coltet = coltet},
                 {.lelem = lelem, .lface = lface, .ledge = ledge, .gerbk = gerbk}, field, itet0);
}

}  // extern "C"

namespace dravik::detail {

void compact_edge_step(int64_t* izor, bool surface, const VolumeMesh& mesh, const Boundary& bnd,
                       const Stamps& stamps, const Metric& metric, const Measures& meas, int* gerbk,
                       const FollowedLists& lists, int* memspa, int* bfaho, int nnodh) {
  const int* nnode = &mesh.nnode;
  // Both front lists name the elements of the mode, so both are filtered against them (the
  // second list of the volume operators is empty).
  if (surface) {
    cmparray(nnode, mesh.nface, lists.nefro, bnd.bface, lists.lefro);
    cmparray(nnode, mesh.nface, lists.nefr1, bnd.bface, lists.lefr1);
  } else {
    cmparray(nnode, mesh.nelem, lists.nefro, mesh.intmat, lists.lefro);
    cmparray(nnode, mesh.nelem, lists.nefr1, mesh.intmat, lists.lefr1);
  }
  const CompactedMesh m{.izor = izor,
                        .ndimn = mesh.ndimn,
                        .nnode = mesh.nnode,
                        .nconi = mesh.nconi,
                        .nconr = mesh.nconr,
                        .npoin = mesh.npoin,
                        .nboun = mesh.nboun,
                        .nelem = mesh.nelem,
                        .nface = mesh.nface,
                        .coord = mesh.coord,
                        .intmat = mesh.intmat,
                        .esuel = mesh.esuel,
                        .bface = bnd.bface,
                        .fsufa = bnd.fsufa,
                        .lfasu = bnd.lfasu,
                        .lpoib = bnd.lpoib,
                        .bconi = bnd.bconi,
                        .bconr = bnd.bconr,
                        .lpoin = stamps.lpoin,
                        .pmark = stamps.pmark,
                        .tmap = stamps.tmark,
                        .fmap = stamps.fmark,
                        .mark = stamps.mark,
                        .base = stamps.base,
                        .bfaho = bfaho,
                        .nnodh = nnodh};
  Payload p =
      main_road_payload(mesh.ndimn, mesh.nnode, mesh.coord, metric.met, meas.colpoi, gerbk,
                        mesh.intmat, mesh.esuel, meas.coltet, nullptr, meas.velem, meas.qelem,
                        meas.helem, bnd.bface, bnd.fsufa, bnd.lfasu, meas.aface, meas.qface);
  if (bfaho != nullptr) p.face.ints[3] = {bfaho, nnodh, 3};
  compact_mesh(m, kRules5, p, [&](const OldCounts& old) {
    // The work lists follow the elements of the mode, 0 for a deleted one.
    const int* map = surface ? stamps.fmark : stamps.tmark;
    const int nold = surface ? old.nface : old.nelem;
    follow_list(*lists.nesho, lists.edsho, 2, map, nold);
    follow_list(*lists.nelon, lists.edlon, 2, map, nold);
    follow_list(*lists.nefro, lists.lefro, 1, map, nold);
    follow_list(*lists.nefr1, lists.lefr1, 1, map, nold);
  });
  rstmemspace(memspa);

  // A database that fails here is corrupt: the run ends rather than go on with it.
  bool ok = tets_pass_chkvoi("FASTMESH5", m, true) && faces_pass_chkitface(m);
  if (ok) {
    const int icall = 0, ip = 0, first = 1;
    int ierro = 0;
    checkhashefr(izor, &icall, &ip, nnode, &first, mesh.nface, bnd.bface, bnd.fsufa, bnd.lfasu,
                 &ierro);
    ok = ierro == 0;
  }
  if (!ok) dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

}  // namespace dravik::detail

namespace {

// The records of the two exported forms' common argument list, filled by name.
dravik::detail::VolumeMesh volume_of(const int* ndimn, const int* nnode, const int* nconi,
                                     const int* nconr, const int* mpoin, const int* melem,
                                     const int* mface, int* npoin, int* nelem, int* nface,
                                     int* nboun, double* coord, int* intmat, int* esuel) {
  return {.ndimn = *ndimn,
          .nnode = *nnode,
          .nconi = *nconi,
          .nconr = *nconr,
          .mpoin = *mpoin,
          .melem = *melem,
          .mface = *mface,
          .npoin = npoin,
          .nelem = nelem,
          .nface = nface,
          .nboun = nboun,
          .coord = coord,
          .intmat = intmat,
          .esuel = esuel};
}

dravik::detail::Measures measures_of(double* velem, double* qelem, double* helem, double* aface,
                                     double* qface, int* colpoi, int* coltet) {
  return {.velem = velem,
          .qelem = qelem,
          .helem = helem,
          .aface = aface,
          .qface = qface,
          .colpoi = colpoi,
          .coltet = coltet};
}

dravik::detail::FollowedLists lists_of(int* nelon, int* edlon, int* nesho, int* edsho, int* nefro,
                                       int* lefro, int* nefr1, int* lefr1) {
  return {.nelon = nelon,
          .edlon = edlon,
          .nesho = nesho,
          .edsho = edsho,
          .nefro = nefro,
          .lefro = lefro,
          .nefr1 = nefr1,
          .lefr1 = lefr1};
}

}  // namespace

extern "C" {

void fastmsh5(int64_t* izor, const int* imsh, const int* ndimn, const int* nnode, const int* mpoin,
              const int* melem, const int* mface, int* npoin, int* nboun, int* nelem, int* nface,
              const int* nconi, const int* nconr, double* coord, int* intmat, int* esuel,
              int* bface, int* fsufa, int* lfasu, int* lpoib, int* bconi, double* bconr, int* lpoin,
              int* pmark, int* tmark, int* fmark, int* mark, int* base, int* colpoi, int* coltet,
              double* met, double* velem, double* qelem, double* helem, double* aface,
              double* qface, int* gerbk, int* nelon, int* edlon, const double* /*velon*/,
              int* nesho, int* edsho, const double* /*vesho*/, int* nefro, int* lefro, int* nefr1,
              int* lefr1, int* memspa) {
  // Straight faces: no node table.
  dravik::detail::compact_edge_step(
      izor, *imsh == 1,
      volume_of(ndimn, nnode, nconi, nconr, mpoin, melem, mface, npoin, nelem, nface, nboun, coord,
                intmat, esuel),
      {.bface = bface,
       .lfasu = lfasu,
       .fsufa = fsufa,
       .bconi = bconi,
       .bconr = bconr,
       .lpoib = lpoib},
      {.base = base, .lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
      {.met = met}, measures_of(velem, qelem, helem, aface, qface, colpoi, coltet), gerbk,
      lists_of(nelon, edlon, nesho, edsho, nefro, lefro, nefr1, lefr1), memspa, nullptr, 0);
}

void fastmsh5_p2(int64_t* izor, const int* imsh, const int* ndimn, const int* nnode,
                 const int* nnodh, const int* mpoin, const int* melem, const int* mface, int* npoin,
                 int* nboun, int* nelem, int* nface, const int* nconi, const int* nconr,
                 double* coord, int* intmat, int* esuel, int* bface, int* bfaho, int* fsufa,
                 int* lfasu, int* lpoib, int* bconi, double* bconr, int* lpoin, int* pmark,
                 int* tmark, int* fmark, int* mark, int* base, int* colpoi, int* coltet,
                 double* met, double* velem, double* qelem, double* helem, double* aface,
                 double* qface, int* gerbk, int* nelon, int* edlon, const double* /*velon*/,
                 int* nesho, int* edsho, const double* /*vesho*/, int* nefro, int* lefro,
                 int* nefr1, int* lefr1, int* memspa) {
  dravik::detail::compact_edge_step(
      izor, *imsh == 1,
      volume_of(ndimn, nnode, nconi, nconr, mpoin, melem, mface, npoin, nelem, nface, nboun, coord,
                intmat, esuel),
      {.bface = bface,
       .lfasu = lfasu,
       .fsufa = fsufa,
       .bconi = bconi,
       .bconr = bconr,
       .lpoib = lpoib},
      {.base = base, .lpoin = lpoin, .pmark = pmark, .tmark = tmark, .fmark = fmark, .mark = mark},
      {.met = met}, measures_of(velem, qelem, helem, aface, qface, colpoi, coltet), gerbk,
      lists_of(nelon, edlon, nesho, edsho, nefro, lefro, nefr1, lefr1), memspa, bfaho, *nnodh);
}

}  // extern "C"
