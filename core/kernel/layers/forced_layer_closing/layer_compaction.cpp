// Both compactions run the database's one compaction engine with the layer arrays as its
// payload. A staying element on a departing point is refused before anything moves: renumbered,
// it would name a point that is no longer there.
#include "core/kernel/layers/forced_layer_closing/layer_compaction.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/services/meshdb/compaction_engine.h"

namespace dravik::detail {

// The arrays of the forced layer beside the database: its body faces, the field reported on.
struct LayerBody {
  int nfabo;
  int* bfabo;
  const double* field;
  const int* coltet;
};

// itet0 given: the fast form, which checks nothing and reports nothing, and itet0 follows its
// tetrahedron; null: the checked form with its report, which also renumbers the body faces.
void compact_layer_mesh(const CompactedMesh& m, const Payload& p, const LayerBody& body,
                        int* itet0);

}  // namespace dravik::detail

namespace {

using dravik::detail::CompactedMesh;
using dravik::detail::CompactionRules;
using dravik::detail::KeptRecords;
using dravik::detail::KeptVertices;
using dravik::detail::say;
using dravik::kernel::for_each_live_face;
using dravik::kernel::for_each_live_tet;

constexpr CompactionRules layer_rules(bool checked) {
  return {.vertices = KeptVertices::kCallerMarks,
          .records = KeptRecords::kWithVertex,
          .face_check = dravik::detail::FaceVertexCheck::kNone,
          .negative_records_reported = false,
          .rekey_hash = false,
          .second_owner = false,
          .owners_cleared_without_tets = false,
          .rebuild_base = checked,
          .text = {.invalid_pointer = nullptr,
                   .record_lost = checked ? "  ## ERROR: BLCMPMSH: END-POINT DELETED"
                                          : "  ## ERROR: CMPMSH: END-POINT DELETED",
                   .topology_changed = checked ? "  ==> TOPPLOGY MAY HAVE CHANGED ! "
                                               : " => TOPOLOGY MAY HAVE CHANGED ! ",
                   .rekey_fails = nullptr,
                   .compression = checked ? "  ## ERROR: BLCMPMSH: COMPRESSION ERROR "
                                          : "  ## ERROR: CMPMSH: COMPRESSION ERROR ",
                   .no_face = nullptr}};
}

bool departing(const CompactedMesh& m, int v) {
  return v < 1 || v > *m.npoin || m.lpoin[v - 1] != v;
}
int pointer_of(const CompactedMesh& m, int v) {
  return v >= 1 && v <= *m.npoin ? m.lpoin[v - 1] : 0;
}

// The staying tetrahedra and faces on departing points, printed and (checked) given the point
// their pointer names; true when there was one.
bool point_pointers(const CompactedMesh& m, bool checked) {
  bool wrong = false;
  const auto im = dravik::table(m.intmat, m.nnode, *m.nelem);
  const auto bf = dravik::table(m.bface, m.nnode, *m.nface);
  for_each_live_tet(im, *m.nelem, [&](int e) {
    for (int j = 1; j <= 4; ++j) {
      if (!departing(m, im(j, e))) continue;
      wrong = true;
      if (!checked) {
        say("  ## ERROR: CMPMSH: COMPRESSION ERROR ").write();
        (say("  TET ") << e << " VERTEX " << im(j, e)).write();
        continue;
      }
      say("  ## ERROR: BLCMPMSH: INVALID POINT POINTER").write();
      (say("  TET = [") << im(1, e) << im(2, e) << im(3, e) << im(4, e) << "], num = " << e)
          .write();
      (say("  THE UNDELETED POINTS ID GIVES TET = [")
       << pointer_of(m, im(1, e)) << pointer_of(m, im(2, e)) << pointer_of(m, im(3, e))
       << pointer_of(m, im(4, e)) << "]")
          .write();
      im(j, e) = pointer_of(m, im(j, e));
    }
  });
  for_each_live_face(bf, *m.nface, [&](int f) {
    for (int j = 1; j <= 3; ++j) {
      if (!departing(m, bf(j, f))) continue;
      wrong = true;
      say(checked ? "  ## ERROR: BLCMPMSH: INVALID POINT POINTER"
                  : "  ## ERROR: CMPMSH: COMPRESSION ERROR ")
          .write();
      (say(" FACE = [") << bf(1, f) << bf(2, f) << bf(3, f) << "]").write();
      (say("  POINTER ") << bf(j, f) << " <> " << pointer_of(m, bf(j, f))).write();
      if (checked) bf(j, f) = pointer_of(m, bf(j, f));
    }
  });
  return wrong;
}

void report(const CompactedMesh& m, const dravik::detail::OldCounts& old,
            const dravik::detail::LayerBody& body) {
  namespace f = dravik::ffmt;
  const int np = *m.npoin;
  double lo = body.field[0], hi = body.field[0];
  for (int p = 1; p <= np; ++p)
    lo = std::min(lo, body.field[p - 1]), hi = std::max(hi, body.field[p - 1]);
  int nbl = 0;
  for_each_live_tet(dravik::table(m.intmat, m.nnode, *m.nelem), *m.nelem,
                    [&](int e) { nbl += body.coltet[e - 1] > 0; });
  say(" ").write();
  say("  BL  Compressing data base").write();
  (say("  BL  Solution min-max ") << lo << hi).write();
  (say("  BL  Nbr BL-tets. ") << nbl).write();
  const std::string before = "   BL   npoi0 " + f::I(old.npoin, 12) + " nbou0 " +
                             f::I(old.nboun, 10) + " nfac0 " + f::I(old.nface, 10) + " nele0  " +
                             f::I(old.nelem, 13) + "\n";
  const std::string after = "   BL   npoin " + f::I(np, 12) + " nboun " + f::I(*m.nboun, 10) +
                            " nface " + f::I(*m.nface, 10) + " nelem  " + f::I(*m.nelem, 13) + "\n";
  std::fputs(before.c_str(), stdout);
  std::fputs(after.c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

void dravik::detail::compact_layer_mesh(const CompactedMesh& m, const Payload& p,
                                        const LayerBody& body, int* itet0) {
  const bool checked = itet0 == nullptr;
  bool wrong = checked && !tets_pass_chkvoi("BL CMPMSH4 IN", m, false);
  wrong = point_pointers(m, checked) || wrong;
  if (wrong) raise_exit(DRAVIK_EXIT_TOPOLOGY);
  const int old_nelem = *m.nelem;
  const OldCounts old = compact_mesh(m, layer_rules(checked), p, [&](const OldCounts& o) {
    if (checked) {
      for (int t = 0; t < body.nfabo; ++t)
        for (int j = 0; j < 3; ++j) {
          int& v = body.bfabo[4 * t + j];
          v = follow(m.lpoin, o.npoin, v);
        }
    } else if (*itet0 >= 1 && *itet0 <= old_nelem) {
      *itet0 = m.tmap[*itet0 - 1];
    }
  });
  if (!checked) return;
  tets_pass_chkvoi("BL CMPMSH4 OUT", m, false);
  report(m, old, body);
}

namespace {

dravik::detail::Payload layer_payload(int ndimn, int nnode, double* coord, double* field,
                                      double* met, double* metfd, double* grapw, double* dispw,
                                      int* colpoi, int* intmat, int* esuel, int* ledge, int* coltet,
                                      double* velem, double* qelem, int* bface, int* fsufa,
                                      int* lfasu, double* aface, double* qface) {
  using dravik::detail::Carried;
  return {Carried{{{colpoi}}, {{coord, ndimn}, {field}, {met, 6}, {metfd, 6}, {grapw, 3}, {dispw}}},
          Carried{{{intmat, nnode}, {esuel, nnode}, {ledge}, {coltet}}, {{velem}, {qelem}}},
          Carried{{{bface, nnode}, {fsufa, nnode}, {lfasu}}, {{aface}, {qface}}}};
}

}  // namespace

extern "C" {

void bl_fastmsh4(const int* ndimn, const int* nnode, int* npoin, int* nboun, int* nelem, int* nface,
                 const int* nconi, const int* nconr, double* coord, int* intmat, int* esuel,
                 int* bface, int* fsufa, int* lfasu, int* lpoib, int* bconi, double* bconr,
                 int* lpoin, int* pmark, int* lelem, int* lface, int* mark, int* base,
                 const int* nfabo, int* bfabo, double* dispw, double* grapw, double* met,
                 int* colpoi, int* coltet, double* field, double* metfd, double* velem,
                 double* qelem, double* aface, double* qface, int* ledge, int* itet0) {
  using namespace dravik::detail;
  const CompactedMesh m = dravik::detail::compacted_mesh(
      nullptr, ndimn, nnode, nconi, nconr, npoin, nboun, nelem, nface, coord, intmat, esuel, bface,
      fsufa, lfasu, lpoib, bconi, bconr, lpoin, pmark, lelem, lface, mark, base);
  compact_layer_mesh(
      m,
      layer_payload(*ndimn, *nnode, coord, field, met, metfd, grapw, dispw, colpoi, intmat, esuel,
                    ledge, coltet, velem, qelem, bface, fsufa, lfasu, aface, qface),
      {.nfabo = *nfabo, .bfabo = bfabo, .field = field, .coltet = coltet}, itet0);
}

void bl_cmpmsh4(const int* ndimn, const int* nnode, int* npoin, int* nboun, int* nelem, int* nface,
                const int* nconi, const int* nconr, double* coord, int* intmat, int* esuel,
                int* bface, int* fsufa, int* lfasu, int* lpoib, int* bconi, double* bconr,
                int* lpoin, int* pmark, int* lelem, int* lface, int* mark, int* base,
                const int* nfabo, int* bfabo, double* dispw, double* grapw, double* met,
                int* colpoi, int* coltet, double* field, double* metfd, double* velem,
                double* qelem, double* aface, double* qface, int* ledge) {
  bl_fastmsh4(ndimn, nnode, npoin, nboun, nelem, nface, nconi, nconr, coord, intmat, esuel, bface,
              fsufa, lfasu, lpoib, bconi, bconr, lpoin, pmark, lelem, lface, mark, base, nfabo,
              bfabo, dispw, grapw, met, colpoi, coltet, field, metfd, velem, qelem, aface, qface,
              ledge, nullptr);
}

}  // extern "C"
