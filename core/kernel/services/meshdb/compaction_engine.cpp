#include "core/kernel/services/meshdb/compaction_engine.h"

#include <cstring>

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/live_entities.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/local/checkers.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/mesh/hash_ridges.h"

namespace dravik::detail {
namespace {

using kernel::for_each_live_face;
using kernel::for_each_live_tet;

DynTable<int> elements(int* a, const CompactedMesh& m, int n) { return table(a, m.nnode, n); }

// lpoin(ip) = ip for every vertex to keep, 0 for the others; the hash marking also flags the
// ends of the typed edges in lpoib.
void mark_kept_vertices(const CompactedMesh& m, KeptVertices rule) {
  if (rule == KeptVertices::kCallerMarks) return;
  const int np = *m.npoin, ne = *m.nelem, nf = *m.nface;
  std::fill_n(m.lpoin, std::max(np, 0), 0);
  const auto lp = vec(m.lpoin, np);
  const auto keep = [&](const DynTable<int>& el, int n, int nv) {
    for_each_live_tet(el, n, [&](int e) {
      for (int j = 1; j <= nv; ++j)
        if (in_range(el(j, e), np)) lp(el(j, e)) = el(j, e);
    });
  };
  if (ne > 0 || rule == KeptVertices::kOfTets) {
    keep(elements(m.intmat, m, ne), ne, 4);
  } else if (nf > 0 || rule == KeptVertices::kOfTetsElseFaces) {
    keep(elements(m.bface, m, nf), nf, 3);
  } else {
    int ierro = 0;
    glolpoinhashefr(m.izor, m.lpoin, m.lpoib, &ierro);
  }
  // Curved faces keep their vertices and nodes even beside tetrahedra, which hold no node.
  if (m.bfaho == nullptr) return;
  const auto bf = elements(m.bface, m, nf);
  const auto ho = table(m.bfaho, m.nnodh, nf);
  for_each_live_face(bf, nf, [&](int f) {
    for (int j = 1; j <= 3; ++j) {
      if (in_range(bf(j, f), np)) lp(bf(j, f)) = bf(j, f);
      if (in_range(ho(j, f), np)) lp(ho(j, f)) = ho(j, f);
    }
  });
}

// Reports the live faces on a vertex the marking dropped (true when there is one) and, for
// records that need a face, flags every vertex of a live face in lpoib.
bool scan_face_vertices(const CompactedMesh& m, const CompactionRules& r) {
  const bool flag = r.records == KeptRecords::kOnSurfaceOrRequired;
  if (r.face_check == FaceVertexCheck::kNone && !flag) return false;
  const int np = *m.npoin, nf = *m.nface;
  const auto bf = elements(m.bface, m, nf);
  const auto lp = vec(m.lpoin, np);
  const auto lb = vec(m.lpoib, np);
  const auto ho = table(m.bfaho, m.nnodh, m.bfaho != nullptr ? nf : 0);
  const bool nodes = m.bfaho != nullptr && r.text.invalid_node != nullptr;
  bool lost = false;
  const auto report = [&](const char* text, const DynTable<int>& rows, int f, int ip, int at) {
    say(text).write();
    (say(" FACE = [") << rows(1, f) << rows(2, f) << rows(3, f) << "]").write();
    (say("  POINTER ") << ip << " <> " << at).write();
    lost = true;
  };
  for_each_live_face(bf, nf, [&](int f) {
    for (int j = 1; j <= 3; ++j) {
      const int ip = bf(j, f);
      const int at = in_range(ip, np) ? lp(ip) : 0;
      if (at != ip && r.face_check != FaceVertexCheck::kNone) {
        report(r.text.invalid_pointer, bf, f, ip, at);
        // Nothing indexes with the 0 vertex later; the closing checks report the face.
        if (r.face_check == FaceVertexCheck::kReportAndReplace) bf(j, f) = at;
      } else if (nodes) {
        const int h = ho(j, f);
        const int hat = in_range(h, np) ? lp(h) : 0;
        if (hat != h) report(r.text.invalid_node, ho, f, h, hat);
      }
      if (flag && in_range(ip, np)) lb(ip) = -1;
    }
  });
  return lost;
}

// A required vertex keeps its record, if it is kept at all.
void flag_required_vertices(const CompactedMesh& m) {
  const int np = *m.npoin;
  const auto bi = table(m.bconi, m.nconi, *m.nboun);
  const auto lp = vec(m.lpoin, np);
  const auto lb = vec(m.lpoib, np);
  for (int ib = 1; ib <= *m.nboun; ++ib) {
    const int ip = bi(1, ib);
    if (bi(4, ib) >= 0 || !in_range(ip, np)) continue;
    lb(ip) = -1;
    if (lp(ip) != ip) (say("  ## ERROR: A REQUIRED VERTICES IS REMOVED ") << ip).write();
  }
}

void flag_kept_vertices(const CompactedMesh& m) {
  for (int ip = 1; ip <= *m.npoin; ++ip) m.lpoib[ip - 1] = m.lpoin[ip - 1] == ip ? -1 : 0;
}

// Records of kept vertices flagged in lpoib (-1) move down in order. The first one met takes
// the vertex, lpoib(ip) its new number, so that lpoib and bconi(1) stay inverse.
void compact_records(const CompactedMesh& m, const CompactionRules& r) {
  const int old = *m.nboun, np = *m.npoin;
  const auto bi = table(m.bconi, m.nconi, old);
  const auto lp = vec(m.lpoin, np);
  const auto lb = vec(m.lpoib, np);
  int k = 0;
  for (int ib = 1; ib <= old; ++ib) {
    const int ip = bi(1, ib);
    if (ip == 0 || (ip < 0 && r.negative_records_reported)) {
      say(r.text.record_lost).write();
      say(r.text.topology_changed).write();
      continue;
    }
    if (!in_range(ip, np) || lp(ip) != ip || lb(ip) != -1) continue;
    if (++k != ib) {
      move_entity(m.bconi, m.nconi, ib, k);
      move_entity(m.bconr, m.nconr, ib, k);
    }
    lb(ip) = k;
  }
  *m.nboun = k;
}

// Kept vertices (lpoin(ip) = ip) take the next number; lpoin becomes the old-to-new map, 0 for
// a dropped vertex, and each record follows its vertex.
void compact_vertices(const CompactedMesh& m, const Carried& data) {
  const int old = *m.npoin;
  const auto lp = vec(m.lpoin, old);
  const auto lb = vec(m.lpoib, old);
  const auto bi = table(m.bconi, m.nconi, *m.nboun);
  int k = 0;
  for (int ip = 1; ip <= old; ++ip) {
    if (lp(ip) != ip) {
      lp(ip) = 0;
      continue;
    }
    lp(ip) = ++k;
    if (k != ip) data.move(ip, k);
    if (lb(ip) > 0) bi(1, lb(ip)) = k;
  }
  *m.npoin = k;
}

// The first `nv` vertices of the live elements 1..n through the vertex map. A number outside
// the old range has no map entry and stays, reported when above the new count.
int renumbered(const CompactedMesh& m, const CompactionRules& r, int v, int old_npoin) {
  const auto lp = vec(m.lpoin, old_npoin);
  const int np = *m.npoin;
  const int to = in_range(v, old_npoin) ? lp(v) : v;
  if (to > np) {
    say(r.text.compression).write();
    (say("  NEW VERTEX ID(") << to << ") = " << (in_range(to, old_npoin) ? lp(to) : 0) << " > "
                             << np)
        .write();
  }
  return to;
}

void renumber_vertices(const CompactedMesh& m, const CompactionRules& r, int* a, int n, int nv,
                       int old_npoin) {
  const auto el = elements(a, m, n);
  for_each_live_tet(el, n, [&](int e) {
    for (int j = 1; j <= nv; ++j) el(j, e) = renumbered(m, r, el(j, e), old_npoin);
  });
}

// The mid-edge nodes of the live faces (before the faces move).
void renumber_face_nodes(const CompactedMesh& m, const CompactionRules& r, int nface,
                         int old_npoin) {
  if (m.bfaho == nullptr) return;
  const auto bf = elements(m.bface, m, nface);
  const auto ho = table(m.bfaho, m.nnodh, nface);
  for_each_live_face(bf, nface, [&](int f) {
    for (int j = 1; j <= 3; ++j) ho(j, f) = renumbered(m, r, ho(j, f), old_npoin);
  });
}

// Live entities of `el` take the next number in order, map gets every old number (0 for a
// deleted one) and the carried arrays move. Returns the new count.
int compact_live(const DynTable<int>& el, int n, int* map, const Carried& data) {
  int k = 0;
  for (int e = 1; e <= n; ++e) {
    map[e - 1] = el(1, e) > 0 ? ++k : 0;
    if (map[e - 1] != 0 && k != e) data.move(e, k);
  }
  return k;
}

// Tetrahedra, then their positive neighbours and the owners of the live faces.
void compact_tets(const CompactedMesh& m, const CompactionRules& r, const Carried& data,
                  const OldCounts& old) {
  const int k = compact_live(elements(m.intmat, m, old.nelem), old.nelem, m.tmap, data);
  *m.nelem = k;
  const auto ev = elements(m.esuel, m, k);
  for (int ie = 1; ie <= k; ++ie)
    for (int j = 1; j <= 4; ++j)
      if (ev(j, ie) > 0) ev(j, ie) = follow(m.tmap, old.nelem, ev(j, ie));
  const auto bf = elements(m.bface, m, old.nface);
  const auto fs = elements(m.fsufa, m, old.nface);
  if (k > 0) {
    for_each_live_face(bf, old.nface, [&](int f) {
      if (bf(4, f) > 0) bf(4, f) = follow(m.tmap, old.nelem, bf(4, f));
      if (r.second_owner && fs(4, f) > 0) fs(4, f) = follow(m.tmap, old.nelem, fs(4, f));
    });
  } else if (r.owners_cleared_without_tets) {
    for (int f = 1; f <= old.nface; ++f) {
      bf(4, f) = 0;
      if (r.second_owner) fs(4, f) = 0;
    }
  }
}

// Faces, then their edge links (a negative one runs a non-manifold cycle and keeps its sign)
// and the faces named by the tetrahedra.
void compact_faces(const CompactedMesh& m, const CompactionRules& r, const Carried& data,
                   const OldCounts& old) {
  const int k = compact_live(elements(m.bface, m, old.nface), old.nface, m.fmap, data);
  *m.nface = k;
  const auto fs = elements(m.fsufa, m, k);
  for (int f = 1; f <= k; ++f)
    for (int j = 1; j <= 3; ++j) {
      const int g = fs(j, f);
      if (g > 0) fs(j, f) = follow(m.fmap, old.nface, g);
      if (g < 0) fs(j, f) = -follow(m.fmap, old.nface, -g);
    }
  const int ne = *m.nelem;
  const auto ev = elements(m.esuel, m, ne);
  for (int ie = 1; ie <= ne; ++ie)
    for (int j = 1; j <= 4; ++j) {
      if (ev(j, ie) >= 0) continue;
      ev(j, ie) = -follow(m.fmap, old.nface, -ev(j, ie));
      if (ev(j, ie) == 0 && r.text.no_face != nullptr) say(r.text.no_face).write();
    }
}

}  // namespace

OldCounts compact_entities(const CompactedMesh& m, const CompactionRules& r, const Payload& p) {
  const OldCounts old{*m.npoin, *m.nboun, *m.nelem, *m.nface};
  std::fill_n(m.lpoib, std::max(old.npoin, 0), 0);
  mark_kept_vertices(m, r.vertices);
  const bool lost = scan_face_vertices(m, r);
  if (r.records == KeptRecords::kOnSurfaceOrRequired)
    flag_required_vertices(m);
  else
    flag_kept_vertices(m);
  // A face on a vertex that no tetrahedron holds any more: nothing safe can be moved.
  if (lost && r.face_check == FaceVertexCheck::kReportThenStop) {
    if (r.text.stop != nullptr) (say(r.text.stop) << 1).write();
    raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }

  compact_records(m, r);
  compact_vertices(m, p.vertex);
  if (r.rekey_hash) {
    int ierro = 0;
    glocmphashefr(m.izor, m.lpoin, &ierro);
    if (ierro != 0 && r.text.rekey_fails != nullptr) (say(r.text.rekey_fails) << ierro).write();
  }
  renumber_vertices(m, r, m.intmat, old.nelem, 4, old.npoin);
  renumber_vertices(m, r, m.bface, old.nface, 3, old.npoin);
  renumber_face_nodes(m, r, old.nface, old.npoin);
  compact_tets(m, r, p.tet, old);
  compact_faces(m, r, p.face, old);
  return old;
}

void restart_after_compaction(const CompactedMesh& m, const CompactionRules& r,
                              const OldCounts& old) {
  const int np = *m.npoin;
  if (m.pmark != nullptr) std::fill_n(m.pmark, std::max(old.npoin, 0), 0);
  std::fill_n(m.tmap, std::max(old.nelem, 0), 0);
  std::fill_n(m.fmap, std::max(old.nface, 0), 0);
  *m.mark = 1;
  std::fill_n(m.lpoib, std::max(old.npoin, 0), 0);
  const auto bi = table(m.bconi, m.nconi, *m.nboun);
  const auto lb = vec(m.lpoib, np);
  for (int ib = 1; ib <= *m.nboun; ++ib)
    if (in_range(bi(1, ib), np)) lb(bi(1, ib)) = ib;
  for (int ip = 1; ip <= np; ++ip) m.lpoin[ip - 1] = ip;
  if (r.rebuild_base) setbase(&m.nnode, m.npoin, m.nelem, m.intmat, m.base);
}

Payload main_road_payload(int ndimn, int nnode, double* coord, double* met, int* colpoi, int* gerbk,
                          int* intmat, int* esuel, int* coltet, int* ledge, double* velem,
                          double* qelem, double* helem, int* bface, int* fsufa, int* lfasu,
                          double* aface, double* qface) {
  return {
      Carried{{{colpoi}, {gerbk}}, {{coord, ndimn}, {met, kernel::nnmet}}},
      Carried{{{intmat, nnode}, {esuel, nnode}, {coltet}, {ledge}}, {{velem}, {qelem}, {helem}}},
      Carried{{{bface, nnode}, {fsufa, nnode}, {lfasu}}, {{aface}, {qface}}}};
}

bool nothing_to_compact(std::int64_t* izor, int nelem, int nface) {
  int nedge = 0;
  glosizhashefr(izor, &nedge);
  return nelem <= 0 && nface <= 0 && nedge <= 0;
}

bool tets_pass_chkvoi(const char* label, const CompactedMesh& m, bool stop_at_first) {
  const int len = static_cast<int>(std::strlen(label));
  bool sound = true;
  for (int ie = 1; ie <= *m.nelem; ++ie) {
    int ierro = 0;
    chkvoi(label, &m.ndimn, &m.nnode, m.npoin, m.nelem, m.nface, m.coord, m.intmat, m.esuel,
           m.bface, m.fsufa, m.lfasu, &ie, &ierro, len);
    if (ierro == 0) continue;
    sound = false;
    if (stop_at_first) break;
  }
  return sound;
}

}  // namespace dravik::detail
