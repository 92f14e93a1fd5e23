#include "core/kernel/layers/layer_columns/layer_compaction.h"

#include <algorithm>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/array_operations.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/local/checkers.h"
#include "core/kernel/services/meshdb/compaction_engine.h"
#include "core/mesh/hash_ridges.h"

namespace {

using dravik::detail::Carried;
using dravik::detail::CompactedMesh;
using dravik::detail::CompactionRules;
using dravik::detail::FaceVertexCheck;
using dravik::detail::follow;
using dravik::detail::KeptRecords;
using dravik::detail::KeptVertices;
using dravik::detail::OldCounts;
using dravik::detail::say;

// The edge hash is re-keyed by the caller of the engine, so that a failure can end the run.
constexpr CompactionRules kLayerRules = {
    .vertices = KeptVertices::kCallerMarks,
    .records = KeptRecords::kWithVertex,
    .face_check = FaceVertexCheck::kNone,
    .negative_records_reported = false,
    .rekey_hash = false,
    .second_owner = false,
    .owners_cleared_without_tets = false,
    .rebuild_base = false,
    .text = {.invalid_pointer = nullptr,
             .record_lost = "  ## ERROR: BLCMPMSH4: END-POINT DELETED ",
             .topology_changed = "  => TOPLOGY MAY HAVE CAHGED ! ",
             .rekey_fails = nullptr,
             .compression = "  ## ERROR: BLCMPMSH4: COMPRESSION ERROR ",
             .no_face = nullptr}};

struct LayerLinks {
  int mldat, nplay;
  int *bldat, *blnxt, *blprv;
};

// The level links and layer-point records through the vertex map, while it holds.
void follow_layer_links(const CompactedMesh& m, const LayerLinks& l, const OldCounts& old) {
  const auto bd = dravik::table(l.bldat, l.mldat, l.nplay);
  for (int ipl = 1; ipl <= l.nplay; ++ipl) bd(1, ipl) = follow(m.lpoin, old.npoin, bd(1, ipl));
  for (int ip = 1; ip <= *m.npoin; ++ip) {
    int& nxt = l.blnxt[ip - 1];
    if (nxt != 0) nxt = follow(m.lpoin, old.npoin, nxt);
    int& prv = l.blprv[ip - 1];
    if (prv > 0) prv = follow(m.lpoin, old.npoin, prv);
  }
}

bool vertex_beyond_count(const CompactedMesh& m) {
  bool beyond = false;
  const auto el = dravik::table(m.intmat, m.nnode, *m.nelem);
  dravik::kernel::for_each_live_tet(el, *m.nelem, [&](int ie) {
    for (int j = 1; j <= 4; ++j) beyond = beyond || el(j, ie) < 1 || el(j, ie) > *m.npoin;
  });
  return beyond;
}

// Tetrahedra outside the layer (coltet 0) through chkvoi; true when all pass.
bool background_sound(const CompactedMesh& m, const int* coltet) {
  static constexpr char kTag[] = "BLCMPMSH4 OUT";
  bool sound = true;
  for (int ie = 1; ie <= *m.nelem; ++ie) {
    if (coltet[ie - 1] != 0) continue;
    int ierro = 0;
    chkvoi(kTag, &m.ndimn, &m.nnode, m.npoin, m.nelem, m.nface, m.coord, m.intmat, m.esuel, m.bface,
           m.fsufa, m.lfasu, &ie, &ierro, static_cast<int>(sizeof(kTag) - 1));
    sound = sound && ierro == 0;
  }
  return sound;
}

}  // namespace

extern "C" {

void blsetlpoin(const int*, const int* nnode, const int* npoin, const int* nelem, const int*,
                const int* intmat, const int*, int* lpoin) {
  const int np = std::max(*npoin, 0);
  std::fill_n(lpoin, np, 0);
  const auto el = dravik::table(intmat, *nnode, *nelem);
  for (int ie = 1; ie <= *nelem; ++ie) {
    if (el(1, ie) <= 0) continue;
    for (int j = 1; j <= 4; ++j)
      if (el(j, ie) >= 1 && el(j, ie) <= np) lpoin[el(j, ie) - 1] = el(j, ie);
  }
}

void blcmpmsh4(std::int64_t* izor, const int*, const int* ndimn, const int* nnode, int* npoin,
               int* nboun, int* nelem, int* nface, const int* nconi, const int* nconr,
               double* coord, int* intmat, int* esuel, int* bface, int* fsufa, int* lfasu,
               int* lpoib, int* bconi, double* bconr, int* lpoin, int* pmark, int* lelem,
               int* lface, int* mark, int* colpoi, int* coltet, int* colfac, const int* mldat,
               const int* nplay, const int*, const int*, int* bldat, const double*, const int*,
               int* blnxt, int* blprv, int* gerbk, double* met) {
  blsetlpoin(ndimn, nnode, npoin, nelem, nface, intmat, bface, lpoin);
  const int nn = *nnode;
  const CompactedMesh m = dravik::detail::compacted_mesh(
      izor, ndimn, nnode, nconi, nconr, npoin, nboun, nelem, nface, coord, intmat, esuel, bface,
      fsufa, lfasu, lpoib, bconi, bconr, lpoin, pmark, lelem, lface, mark, nullptr);
  const dravik::detail::Payload p{Carried{{{colpoi}, {gerbk}, {blnxt}, {blprv}},
                                          {{coord, *ndimn}, {met, dravik::kernel::nnmet}}},
                                  Carried{{{intmat, nn}, {esuel, nn}, {coltet}}, {}},
                                  Carried{{{bface, nn}, {fsufa, nn}, {lfasu}, {colfac}}, {}}};
  const LayerLinks links{*mldat, *nplay, bldat, blnxt, blprv};
  bool rekeyed = true;
  const OldCounts old = dravik::detail::compact_mesh(m, kLayerRules, p, [&](const OldCounts& o) {
    int ierro = 0;
    glocmphashefr(izor, lpoin, &ierro);
    rekeyed = ierro == 0;
    follow_layer_links(m, links, o);
  });
  // A broken database must not be handed on as compacted.
  const bool beyond = vertex_beyond_count(m);
  const bool sound = background_sound(m, coltet);
  dravik::detail::report_counts(old, m, nullptr);
  const int out = 6;
  myflush(&out);
  if (!rekeyed) {
    say("  ## ERROR: BLCMPMSH4: GLOCMPHASHEFR FAILS ").write();
    dravik::raise_exit(DRAVIK_EXIT_MEMORY);
  }
  if (beyond || !sound) dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
}

}  // extern "C"
