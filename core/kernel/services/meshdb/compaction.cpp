#include "core/kernel/services/meshdb/compaction.h"

#include <cstdio>
#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/meshdb/compaction_engine.h"
#include "core/kernel/services/meshdb/compaction_view.h"
#include "core/kernel/services/meshdb/meshdb.h"

namespace {

using dravik::detail::Boundary;
using dravik::detail::Carried;
using dravik::detail::CompactedMesh;
using dravik::detail::CompactionRules;
using dravik::detail::CompactionWork;
using dravik::detail::FaceVertexCheck;
using dravik::detail::in_range;
using dravik::detail::KeptRecords;
using dravik::detail::KeptVertices;
using dravik::detail::Measures;
using dravik::detail::Metric;
using dravik::detail::OldCounts;
using dravik::detail::Payload;
using dravik::detail::say;
using dravik::detail::Stamps;
using dravik::detail::VertexWork;
using dravik::detail::VolumeMesh;
using dravik::kernel::for_each_live_tet;
using dravik::kernel::nnmet;

constexpr CompactionRules kRules4 = {
    .vertices = KeptVertices::kOfTetsElseFacesElseEdges,
    .records = KeptRecords::kOnSurfaceOrRequired,
    .face_check = FaceVertexCheck::kReportThenStop,
    .negative_records_reported = true,
    .rekey_hash = true,
    .second_owner = true,
    .owners_cleared_without_tets = false,
    .rebuild_base = true,
    .text = {.invalid_pointer = "  ## ERROR: CMPMSH4: INVALID POINT POINTER",
             .record_lost = "  ## ERROR: CMPMSH4: END-POINT/REQUIRED DELETED ",
             .topology_changed = "  => TOPLOGY MAY HAVE CAHGED ! ",
             .rekey_fails = "  ## ERROR: CMPMSH4: GLOCMPHASHEFR FAILS ",
             .compression = "  ## ERROR: CMPMSH4: COMPRESSION ERROR ",
             .no_face = nullptr}};

// The curved form: a live face on a mid-edge node that is gone is an error as well, and the
// errors are counted before the run stops.
constexpr CompactionRules curved_rules() {
  CompactionRules r = kRules4;
  r.text.invalid_node = "  ## ERROR: CMPMSH4: INVALID HO NODE POINTER";
  r.text.stop = " cmpmsh4 stop at ierro \u00a0=";
  return r;
}
constexpr CompactionRules kRules4P2 = curved_rules();

}  // namespace

// The blank line, the title, the line of boundary-layer tetrahedra (when given) and the counts
// before and after.
void dravik::detail::report_counts(const OldCounts& old, const CompactedMesh& m,
                                   const int* bl_tets) {
  namespace f = dravik::ffmt;
  say(" ").write();
  say("  Compressing data base").write();
  if (bl_tets != nullptr) (say("  Nbr BL-tets. ") << *bl_tets).write();
  const std::string before = "   npoi0 " + f::I(old.npoin, 12) + " nbou0 " + f::I(old.nboun, 10) +
                             " nfac0 " + f::I(old.nface, 10) + " nele0  " + f::I(old.nelem, 13) +
                             "\n";
  const std::string after = "   npoin " + f::I(*m.npoin, 12) + " nboun " + f::I(*m.nboun, 10) +
                            " nface " + f::I(*m.nface, 10) + " nelem  " + f::I(*m.nelem, 13) + "\n";
  std::fputs(before.c_str(), stdout);
  std::fputs(after.c_str(), stdout);
}

namespace {

using dravik::detail::report_counts;

void check_topology(const CompactedMesh& m, const char* failure) {
  int ierro = 0;
  checktopo(m.izor, &m.ndimn, &m.nnode, m.npoin, m.nface, m.nelem, m.coord, m.lpoib, m.bface,
            m.fsufa, m.lfasu, m.intmat, m.esuel, &ierro);
  if (ierro == 0) return;
  say(failure).write();
  dravik_invalidtopo();
}

// Live tetrahedra of the boundary layer (coltet > 0).
int bl_tets(const CompactedMesh& m, const int* coltet) {
  if (coltet == nullptr) return 0;
  int n = 0;
  for_each_live_tet(dravik::table(m.intmat, m.nnode, *m.nelem), *m.nelem,
                    [&](int ie) { n += coltet[ie - 1] > 0; });
  return n;
}

// cmpmsh4 and its curved form past their entry: the compaction, the closing topology check,
// the census of boundary-layer tetrahedra and the report.
void compact_and_check(const CompactedMesh& m, const CompactionRules& r, const Payload& p,
                       const int* coltet, const int* iopt) {
  const int nblel = bl_tets(m, coltet);
  const OldCounts old = dravik::detail::compact_mesh(m, r, p);
  check_topology(m, "  ** internal error: please report : cmpmsh4: invalid topology (2)");
  const int nbl = bl_tets(m, coltet);
  if (nbl != nblel) {
    say("  ## ERROR: CMPMSH4: BL-TET REMOVED ").write();
    (say("  COUNTED ") << nbl << nblel).write();
    dravik_invalidtopo();
  }
  if (iopt[DRAVIK_IOPT_VERBOSITY - 1] >= 1) report_counts(old, m, &nbl);
}

// cmpmsh4, and its curved form when bfaho is given: that one checks nothing on entry (iprt > 0
// says so), and keeps and moves the faces' mid-edge nodes.
void compact4(int64_t* izor, const int* iopt, const dravik::detail::VolumeMesh& mesh,
              const dravik::detail::Boundary& bnd, const dravik::detail::Stamps& stamps,
              const dravik::detail::Metric& metric, const dravik::detail::Measures& meas,
              const dravik::detail::CompactionWork& work, const dravik::detail::CurvedFaces& ho,
              int iprt) {
  if (dravik::detail::nothing_to_compact(izor, *mesh.nelem, *mesh.nface)) return;
  const bool curved = ho.bfaho != nullptr;
  if (curved && iprt > 0) say(" ##   skip checktopo p2").write();
  const CompactedMesh m = dravik::detail::compacted_mesh(
      izor, &mesh.ndimn, &mesh.nnode, &mesh.nconi, &mesh.nconr, mesh.npoin, mesh.nboun, mesh.nelem,
      mesh.nface, mesh.coord, mesh.intmat, mesh.esuel, bnd.bface, bnd.fsufa, bnd.lfasu, bnd.lpoib,
      bnd.bconi, bnd.bconr, stamps.lpoin, stamps.pmark, work.lelem, work.lface, stamps.mark,
      stamps.base, ho.bfaho, ho.nnodh);
  if (!curved)
    check_topology(m, "  ** internal error: please report : cmpmsh4: invalid topology (1) ");
  Payload p = dravik::detail::main_road_payload(
      mesh.ndimn, mesh.nnode, mesh.coord, metric.met, meas.colpoi, work.gerbk, mesh.intmat,
      mesh.esuel, meas.coltet, work.ledge, meas.velem, meas.qelem, meas.helem, bnd.bface, bnd.fsufa,
      bnd.lfasu, meas.aface, meas.qface);
  if (curved) p.face.ints[3] = {ho.bfaho, ho.nnodh, 3};
  compact_and_check(m, curved ? kRules4P2 : kRules4, p, meas.coltet, iopt);
}

// The mesh record of cmpmsh4's arguments, which give no capacities.
dravik::detail::VolumeMesh compaction_mesh(const int* ndimn, const int* nnode, const int* nconi,
                                           const int* nconr, int* npoin, int* nboun, int* nelem,
                                           int* nface, double* coord, int* intmat, int* esuel) {
  return {.ndimn = *ndimn,
          .nnode = *nnode,
          .nconi = *nconi,
          .nconr = *nconr,
          .npoin = npoin,
          .nelem = nelem,
          .nface = nface,
          .nboun = nboun,
          .coord = coord,
          .intmat = intmat,
          .esuel = esuel};
}

}  // namespace

namespace dravik::detail {

void compact_volume_mesh(int64_t* izor, const int* iopt, const VolumeMesh& mesh,
                         const Boundary& bnd, const Stamps& stamps, const Metric& metric,
                         const Measures& meas, const CompactionWork& work) {
  compact4(izor, iopt, mesh, bnd, stamps, metric, meas, work, {}, 0);
}

void compact_curved_mesh(int64_t* izor, const int* iopt, const VolumeMesh& mesh,
                         const Boundary& bnd, const Stamps& stamps, const Metric& metric,
                         const Measures& meas, const CompactionWork& work, const CurvedFaces& ho,
                         int iprt) {
  Measures kept = meas;
  kept.helem = nullptr;  // left as the caller gave it
  compact4(izor, iopt, mesh, bnd, stamps, metric, kept, work, ho, iprt);
}

}  // namespace dravik::detail

namespace {

// ---- the earlier generations -------------------------------------------------------------

struct Generation {
  const char* in;  // chkvoi labels
  const char* out;
  const char* tet_point;   // a live tetrahedron on a vertex the caller drops
  const char* face_point;  // the same for a live face
  bool stop_at_first;
  CompactionRules rules;
};

// The caller chooses the vertices; every record of a kept vertex may stay; no edge hash.
constexpr CompactionRules earlier_rules(const char* record_lost, const char* topology_changed,
                                        const char* compression) {
  return {.vertices = KeptVertices::kCallerMarks,
          .records = KeptRecords::kWithVertex,
          .face_check = FaceVertexCheck::kNone,
          .negative_records_reported = true,
          .rekey_hash = false,
          .second_owner = false,
          .owners_cleared_without_tets = false,
          .rebuild_base = true,
          .text = {.invalid_pointer = nullptr,
                   .record_lost = record_lost,
                   .topology_changed = topology_changed,
                   .rekey_fails = nullptr,
                   .compression = compression,
                   .no_face = nullptr}};
}

constexpr Generation kCmpmsh = {
    "CMPMSH IN",
    "CMPMSH OUT",
    "  ## ERROR: CMPMSH: INVALID POINT ",
    "  ## ERROR: CMPMSH: INVALID POINT ",
    false,
    earlier_rules("  ## ERROR: CMPMSH: END-POINT/REQUIRED DELETED ",
                  "=> TOPLOGY MAY HAVE CAHGED ! ", "  ## ERROR: CMPMSH: COMPRESSION ERROR ")};
constexpr Generation kCmpmsh2 = {
    "CMPMSH2 IN",
    "CMPMSH2 OUT",
    "  ## ERROR: CMPMSH: INVALID POINT",
    "  ## ERROR: CMPMSH: INVALID POINT POINTER ",
    false,
    earlier_rules("  ## ERROR: CMPMSH: END-POINT/REQUIRED DELETED ",
                  "  => TOPLOGY MAY HAVE CAHGED ! ", "  ## ERROR: CMPMSH: COMPRESSION ERROR ")};
constexpr Generation kCmpmsh3 = {
    "CMPMSH3 IN",
    "CMPMSH3 OUT",
    "  ## ERROR: CMPMSH3: INVALID POINT ",
    "  ## ERROR: CMPMSH3: INVALID POINT POINTER ",
    true,
    earlier_rules("  ## ERROR: CMPMSH3: END-POINT/REQUIRED DELETED",
                  " => TOPLOGY MAY HAVE CAHGED ! ", "  ## ERROR: CMPMSH3: COMPRESSION ERROR ")};

// Every vertex of the live elements must be one the caller keeps; returns false after
// reporting the first (stop_at_first) or every offender.
bool elements_on_kept_vertices(const Generation& g, const CompactedMesh& m) {
  const int np = *m.npoin;
  const auto lp = dravik::vec(m.lpoin, np);
  const auto mark_of = [&](int v) { return in_range(v, np) ? lp(v) : 0; };
  bool sound = true;
  const auto scan = [&](const int* elems, int n, int nv, const char* text) {
    const auto el = dravik::table(elems, m.nnode, n);
    return for_each_live_tet(el, n, [&](int e) {
      for (int j = 1; j <= nv; ++j) {
        const int v = el(j, e);
        if (mark_of(v) == v) continue;
        say(text).write();
        auto verts = say(" ");
        auto marks = say(" ");
        for (int i = 1; i <= nv; ++i) verts << el(i, e), marks << mark_of(el(i, e));
        (verts << e).write();
        marks.write();
        sound = false;
        if (g.stop_at_first) return false;
      }
      return true;
    });
  };
  if (scan(m.intmat, *m.nelem, 4, g.tet_point)) scan(m.bface, *m.nface, 3, g.face_point);
  return sound;
}

// The three generations over records: lelem and lface the maps; what a generation does not
// carry is null. fsufa(4) is neither moved nor renumbered.
void compact_earlier(const Generation& g, const VolumeMesh& mesh, const Boundary& bnd,
                     const Stamps& stamps, const Metric& metric, double* usrmet,
                     const VertexWork& vertex, const Measures& meas, const CompactionWork& work) {
  const CompactedMesh m =
      dravik::detail::compacted_mesh(nullptr, mesh, bnd, stamps, work.lelem, work.lface);
  const bool neighbours = dravik::detail::tets_pass_chkvoi(g.in, m, false);
  const bool vertices = elements_on_kept_vertices(g, m);
  if (!neighbours || !vertices) dravik_invalidtopo();
  // Here ledge rides with the vertices, not with the tetrahedra as in cmpmsh4.
  const Payload p{
      Carried{{{meas.colpoi}, {work.ledge}},
              {{mesh.coord, mesh.ndimn}, {usrmet, nnmet}, {metric.met, nnmet}, {vertex.dispw}}},
      Carried{{{mesh.intmat, mesh.nnode}, {mesh.esuel, mesh.nnode}, {meas.coltet}},
              {{meas.velem}, {meas.qelem}, {meas.helem}}},
      Carried{{{bnd.bface, mesh.nnode}, {bnd.fsufa, mesh.nnode, 3}, {bnd.lfasu}},
              {{meas.aface}, {meas.qface}}}};
  const OldCounts old = dravik::detail::compact_mesh(m, g.rules, p);
  dravik::detail::tets_pass_chkvoi(g.out, m, false);
  report_counts(old, m, nullptr);
  const int unit = 6;
  myflush(&unit);
}

}  // namespace

extern "C" {

void cmpmsh4(const int* /*nopt*/, const int* iopt, int64_t* izor, const int* ndimn,
             const int* nnode, int* npoin, int* nboun, int* nelem, int* nface, const int* nconi,
             const int* nconr, double* coord, int* intmat, int* esuel, int* bface, int* fsufa,
             int* lfasu, int* lpoib, int* bconi, double* bconr, int* lpoin, int* pmark, int* lelem,
             int* lface, int* mark, int* base, int* colpoi, int* coltet, double* met, double* velem,
             double* qelem, double* helem, double* aface, double* qface, int* ledge, int* gerbk) {
  namespace dd = dravik::detail;
  dd::compact_volume_mesh(
      izor, iopt,
      compaction_mesh(ndimn, nnode, nconi, nconr, npoin, nboun, nelem, nface, coord, intmat, esuel),
      dd::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      dd::argument_stamps(base, lpoin, pmark, nullptr, nullptr, mark), {.met = met},
      dd::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
      {.lelem = lelem, .lface = lface, .ledge = ledge, .gerbk = gerbk});
}

void cmpmsh4_p2(const int* /*nopt*/, const int* iopt, int64_t* izor, const int* ndimn,
                const int* nnode, const int* nnodh, int* npoin, int* nboun, int* nelem, int* nface,
                const int* nconi, const int* nconr, double* coord, int* intmat, int* esuel,
                int* bface, int* bfaho, int* fsufa, int* lfasu, int* lpoib, int* bconi,
                double* bconr, int* lpoin, int* pmark, int* lelem, int* lface, int* mark, int* base,
                int* colpoi, int* coltet, double* met, double* velem, double* qelem, double* helem,
                double* aface, double* qface, int* ledge, int* gerbk, const int* iprt) {
  namespace dd = dravik::detail;
  dd::compact_curved_mesh(
      izor, iopt,
      compaction_mesh(ndimn, nnode, nconi, nconr, npoin, nboun, nelem, nface, coord, intmat, esuel),
      dd::argument_boundary(bface, lfasu, fsufa, bconi, bconr, lpoib),
      dd::argument_stamps(base, lpoin, pmark, nullptr, nullptr, mark), {.met = met},
      dd::argument_measures(velem, qelem, helem, aface, qface, colpoi, coltet),
      {.lelem = lelem, .lface = lface, .ledge = ledge, .gerbk = gerbk},
      {.nnodh = *nnodh, .bfaho = bfaho}, *iprt);
}

void aux_rebuildedgesho(const int* nnode, const int* nnodh, const int* nnoli, const int* nnoeh,
                        const int* nface, const int* bface, const int* bfaho, const int* fsufa,
                        const int* medge, int* nedge, int* bline, int* bliho, int* ierro) {
  if (*nnoli < 2 || *nnoeh > 1 || (*nnodh > 0 && *nnodh != 3)) {
    *ierro = 1;
    return;
  }
  *ierro = 0;
  if (*nface <= 0) {
    *nedge = 0;
    return;
  }
  static constexpr int kEnds[3][2] = {{2, 3}, {3, 1}, {1, 2}};
  static constexpr int kNode[3] = {2, 3, 1};  // the mid-edge node of each edge in bfaho
  const auto bf = dravik::table(bface, *nnode, *nface);
  const auto fs = dravik::table(fsufa, *nnode, *nface);
  const auto ho = dravik::table(bfaho, *nnodh > 0 ? *nnodh : 1, *nface);
  const auto bl = dravik::table(bline, *nnoli, *medge);
  const auto bh = dravik::table(bliho, *nnoeh > 0 ? *nnoeh : 1, *medge);
  int c = 0;
  for (int f = 1; f <= *nface; ++f) {
    if (bf(1, f) <= 0) continue;
    for (int k = 1; k <= 3; ++k) {
      // A free or non-manifold edge: every triangle on it gives its own line edge.
      if (fs(k, f) >= 1) continue;
      if (c == *medge) {
        *nedge = c;  // the line edges that fitted
        *ierro = 1;
        return;
      }
      ++c;
      bl(1, c) = bf(kEnds[k - 1][0], f);
      bl(2, c) = bf(kEnds[k - 1][1], f);
      if (*nnoeh == 1) bh(1, c) = *nnodh > 0 ? ho(kNode[k - 1], f) : 0;
    }
  }
  *nedge = c;
}

void cmpmsh(const int* ndimn, const int* nnode, int* npoin, int* nboun, int* nelem, int* nface,
            const int* nconi, const int* nconr, double* coord, int* intmat, int* esuel, int* bface,
            int* fsufa, int* lfasu, int* lpoib, int* bconi, double* bconr, int* lpoin, int* lelem,
            int* lface, int* mark, int* base) {
  compact_earlier(kCmpmsh,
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
                  {.base = base, .lpoin = lpoin, .mark = mark}, {}, nullptr, {}, {},
                  {.lelem = lelem, .lface = lface});
}

void cmpmsh2(const int* ndimn, const int* nnode, int* npoin, int* nboun, int* nelem, int* nface,
             const int* nconi, const int* nconr, double* coord, int* intmat, int* esuel, int* bface,
             int* fsufa, int* lfasu, int* lpoib, int* bconi, double* bconr, int* lpoin, int* pmark,
             int* lelem, int* lface, int* mark, int* base, const double* /*field*/, double* met) {
  compact_earlier(kCmpmsh2,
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
                  nullptr, {}, {}, {.lelem = lelem, .lface = lface});
}

void cmpmsh3(const int* ndimn, const int* nnode, int* npoin, int* nboun, int* nelem, int* nface,
             const int* nconi, const int* nconr, double* coord, int* intmat, int* esuel, int* bface,
             int* fsufa, int* lfasu, int* lpoib, int* bconi, double* bconr, int* colpoi,
             int* coltet, int* lpoin, int* pmark, int* lelem, int* lface, int* mark, int* base,
             const double* /*field*/, double* usrmet, double* met, double* dispw, double* velem,
             double* qelem, double* helem, double* aface, double* qface, int* ledge) {
  compact_earlier(kCmpmsh3,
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
                  usrmet, {.dispw = dispw},
                  {.velem = velem,
                   .qelem = qelem,
                   .helem = helem,
                   .aface = aface,
                   .qface = qface,
                   .colpoi = colpoi,
                   .coltet = coltet},
                  {.lelem = lelem, .lface = lface, .ledge = ledge});
}

}  // extern "C"
