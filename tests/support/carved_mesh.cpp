#include "carved_mesh.h"

#include <algorithm>
#include <random>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "capture.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/mesh/hash_ridges.h"

namespace dravik::test {

namespace {

using kernel::lnofa;

KernelMesh load(const char* source) {
  const std::string s(source);
  if (s.rfind("cube:", 0) == 0) return make_cube(std::stoi(s.substr(5)));
  KernelMesh m;
  const std::string err = read_mesh(data_path(s), m);
  if (!err.empty()) throw std::runtime_error("carve: " + err);
  return m;
}

}  // namespace

CarvedMesh::CarvedMesh(const char* source, double fraction, unsigned seed) : d(load(source)) {
  KernelMesh& m = d.m;
  const int np = m.npoin, ne = m.nelem, nf = m.nface;
  iopt.assign(nopt, 0);

  // Ridge edges carry distinct line references, so that a lost or swapped one shows.
  int next_ref = 100;
  for (auto [a, b] : d.typed_edges()) {
    int fnd = 0, ref = next_ref++;
    glosetrefefr(d.izor(), &a, &b, &fnd, &ref);
  }

  met.resize(6 * static_cast<size_t>(np));
  colpoi.resize(np);
  gerbk.resize(np);
  for (int ip = 1; ip <= np; ++ip) {
    for (int k = 0; k < 6; ++k) met[6 * (ip - 1) + k] = ip + 0.125 * k;
    colpoi[ip - 1] = ip;
    gerbk[ip - 1] = -ip;
  }
  for (int ib = 1; ib <= d.nboun; ++ib) d.bconi[d.nconi * (ib - 1) + 2] = ib;
  bconr.resize(static_cast<size_t>(nconr) * d.nboun);
  for (int ib = 1; ib <= d.nboun; ++ib)
    for (int k = 0; k < nconr; ++k) bconr[nconr * (ib - 1) + k] = 10.0 * ib + k;
  for (int ie = 1; ie <= ne; ++ie) {
    coltet.push_back(ie % 7 == 0 ? 1 + ie % 3 : 0);
    ledge.push_back(3 * ie);
    velem.push_back(ie);
    qelem.push_back(ie + 0.5);
    helem.push_back(ie + 0.25);
  }
  for (int f = 1; f <= nf; ++f) {
    aface.push_back(f);
    qface.push_back(-0.5 * f);
  }
  for (int r : m.lfasu) new_ref = std::max(new_ref, r);
  ++new_ref;

  // Cavities grown through face neighbours from random live seeds, as a pass empties them
  // before refilling (here never refilled).
  std::mt19937 rng(seed);
  const int target = std::clamp(static_cast<int>(fraction * ne + 0.5), 0, ne - 1);
  const int chunk = std::max(1, target / 5);
  std::vector<char> dead(ne + 1, 0);
  int ndead = 0;
  std::vector<int> queue;
  while (ndead < target) {
    int ie = static_cast<int>(rng() % static_cast<unsigned>(ne)) + 1;
    while (dead[ie]) ie = ie % ne + 1;
    queue.assign(1, ie);
    dead[ie] = 1;
    ++ndead;
    for (size_t q = 0, grown = 1; q < queue.size() && ndead < target && grown < size_t(chunk); ++q)
      for (int j = 1; j <= 4 && ndead < target && grown < size_t(chunk); ++j) {
        const int je = m.vois(j, queue[q]);
        if (je <= 0 || dead[je]) continue;
        dead[je] = 1;
        ++ndead;
        ++grown;
        queue.push_back(je);
      }
  }

  for (int ie = 1; ie <= ne; ++ie) {
    if (!dead[ie]) continue;
    for (int j = 1; j <= 4; ++j) {
      const int nb = m.vois(j, ie);
      if (nb < 0) {
        const int f = -nb;
        m.face(1, f) = -m.face(1, f);
        free_faces.push_back(f);
      } else if (nb > 0 && !dead[nb]) {
        // Taken in local order the face points into ie, that is out of its new owner nb.
        ++m.nface;
        for (int s = 0; s < 3; ++s) m.bface.push_back(m.tet(lnofa[j - 1][s], ie));
        m.bface.push_back(nb);
        m.fsufa.insert(m.fsufa.end(), 4, 0);
        m.lfasu.push_back(new_ref);
        aface.push_back(m.nface);
        qface.push_back(-0.5 * m.nface);
        for (int k = 1; k <= 4; ++k)
          if (m.vois(k, nb) == ie) m.vois(k, nb) = -m.nface;
      }
    }
    m.tet(1, ie) = 0;
    free_tets.push_back(ie);
  }
  std::sort(free_faces.begin(), free_faces.end());

  // Face links over the live faces; the hash keeps their edges typed as mesh input types them.
  brute_face_links(m);
  const SurfaceEdges around = brute_surface_edges(m);
  for (const auto& [e, fs] : around) {
    const int n = static_cast<int>(fs.size());
    int a = e.first, b = e.second, fnd = 0, typ = 0;
    const int want = n > 2                                                            ? 2
                     : n == 1 || m.lfasu[fs[0].first - 1] != m.lfasu[fs[1].first - 1] ? 1
                                                                                      : 0;
    glofndhashefr(d.izor(), &a, &b, &fnd, &typ);
    if (!fnd) {
      int edge[4] = {a, b, want, want != 0 ? next_ref++ : 0}, ierro = 0;
      glovaddhashefr(d.izor(), edge, &ierro);
    } else if ((want != 0 && typ != want) || (want == 0 && typ == 2)) {
      int t = want != 0 ? want : 1, ref = 0;
      glotyphashefr(d.izor(), &a, &b, &fnd, &t);
      glofndrefefr(d.izor(), &a, &b, &fnd, &ref);
      if (ref == 0) ref = next_ref++, glosetrefefr(d.izor(), &a, &b, &fnd, &ref);
    }
  }
  for (const auto& e : hash_edges()) {
    if (e[2] != 0 || around.count({e[0], e[1]})) continue;
    int a = e[0], b = e[1], old[4], ierro = 0;
    gloremhashefr(d.izor(), &a, &b, old, &ierro);
  }

  for (int f = nf + 1; f <= m.nface; ++f)
    for (int s = 1; s <= 3; ++s) {
      const int ip = m.face(s, f);
      if (d.lpoib[ip - 1] != 0) continue;
      d.lpoib[ip - 1] = ++d.nboun;
      d.bconi.insert(d.bconi.end(), {ip, 0, d.nboun, 2, new_ref, 0});
      for (int k = 0; k < nconr; ++k) bconr.push_back(10.0 * d.nboun + k);
    }

  base.assign(np, 0);
  setbase(&d.nnode, &m.npoin, &m.nelem, m.intmat.data(), base.data());
  // Stamps and maps as a pass leaves them: whatever it last wrote.
  lpoin.assign(np, -1);
  pmark.resize(np);
  for (int ip = 0; ip < np; ++ip) pmark[ip] = ip % 5;
  tmark.assign(ne, 4);
  fmark.assign(m.nface, 6);
}

std::set<std::array<int, 4>> CarvedMesh::hash_edges() const {
  std::set<std::array<int, 4>> all;
  const DravikHash3Table* tab = d.rec.hshefr;
  if (tab == nullptr) return all;
  for (int h = 0; h < tab->MaxSiz; ++h)
    for (const DravikHash3Bucket* b = tab->Head[h]; b != nullptr; b = b->Nxt)
      all.insert({b->Obj[0], b->Obj[1], b->Obj[2], b->Obj[3]});
  return all;
}

CarvedMesh::Before CarvedMesh::before() const {
  Before b;
  const KernelMesh& m = d.m;
  b.m = m;
  b.lpoib = d.lpoib;
  b.bconi = d.bconi;
  b.coltet = coltet;
  std::vector<char> kept(m.npoin + 1, 0), on_face(m.npoin + 1, 0), has_record(m.npoin + 1, 0);
  for (int ie = 1; ie <= m.nelem; ++ie) {
    if (m.intmat[4 * (ie - 1)] <= 0) continue;
    b.live_tets.push_back(ie);
    for (int j = 0; j < 4; ++j) kept[m.intmat[4 * (ie - 1) + j]] = 1;
    if (coltet[ie - 1] > 0) ++b.bl_tets;
  }
  for (int f = 1; f <= m.nface; ++f) {
    if (m.bface[4 * (f - 1)] <= 0) continue;
    b.live_faces.push_back(f);
    for (int j = 0; j < 3; ++j) on_face[m.bface[4 * (f - 1) + j]] = 1;
  }
  for (int ip = 1; ip <= m.npoin; ++ip)
    if (kept[ip]) b.kept.push_back(ip);
  for (int ib = 1; ib <= d.nboun; ++ib) {
    const int ip = d.bconi[d.nconi * (ib - 1)], kind = d.bconi[d.nconi * (ib - 1) + 3];
    if (ip <= 0 || ip > m.npoin || !kept[ip] || has_record[ip]) continue;
    if (!on_face[ip] && kind >= 0) continue;
    has_record[ip] = 1;
    b.kept_records.push_back(ib);
  }
  b.hash = hash_edges();
  for (const auto& e : b.hash)
    if (e[2] != 0 && (!kept[e[0]] || !kept[e[1]])) ++b.typed_dropped;
  return b;
}

std::string CarvedMesh::check(const Before& b, unsigned skip) {
  std::ostringstream out;
  KernelMesh& m = d.m;
  const KernelMesh& o = b.m;
  // Old-to-new maps, 0 for what must be gone.
  std::vector<int> vmap(o.npoin + 1, 0), tmap(o.nelem + 1, 0), fmap(o.nface + 1, 0);
  for (size_t k = 0; k < b.kept.size(); ++k) vmap[b.kept[k]] = static_cast<int>(k + 1);
  for (size_t k = 0; k < b.live_tets.size(); ++k) tmap[b.live_tets[k]] = static_cast<int>(k + 1);
  for (size_t k = 0; k < b.live_faces.size(); ++k) fmap[b.live_faces[k]] = static_cast<int>(k + 1);
  auto signed_map = [](const std::vector<int>& map, int x) { return x < 0 ? -map[-x] : map[x]; };

  if (m.npoin != static_cast<int>(b.kept.size()) || m.nelem != int(b.live_tets.size()) ||
      m.nface != int(b.live_faces.size())) {
    out << "counts " << m.npoin << " " << m.nelem << " " << m.nface << ", live " << b.kept.size()
        << " " << b.live_tets.size() << " " << b.live_faces.size() << "\n";
    return out.str();
  }
  for (int k = 1; k <= m.npoin; ++k) {
    const int ip = b.kept[k - 1];
    bool same = (skip & kSkipData) ||
                (colpoi[k - 1] == ip && gerbk[k - 1] == -ip && met[6 * (k - 1) + 5] == ip + 0.625);
    for (int c = 0; c < 3; ++c)
      same = same && m.coord[3 * (k - 1) + c] == o.coord[3 * (ip - 1) + c];
    if (!same) out << "vertex " << k << " is not old vertex " << ip << "\n";
  }
  int bl = 0;
  for (int k = 1; k <= m.nelem; ++k) {
    const int ie = b.live_tets[k - 1];
    if (!(skip & kSkipData) &&
        (velem[k - 1] != ie || qelem[k - 1] != ie + 0.5 || helem[k - 1] != ie + 0.25 ||
         ledge[k - 1] != 3 * ie || coltet[k - 1] != b.coltet[ie - 1]))
      out << "tetrahedron " << k << " does not carry the data of " << ie << "\n";
    for (int j = 1; j <= 4; ++j) {
      if (m.tet(j, k) != vmap[o.intmat[4 * (ie - 1) + j - 1]])
        out << "tetrahedron " << k << " vertex " << j << " not renumbered\n";
      const int v = o.esuel[4 * (ie - 1) + j - 1];
      if (m.vois(j, k) != (v < 0 ? -fmap[-v] : tmap[v]))
        out << "esuel(" << j << ", " << k << ") = " << m.vois(j, k) << " not renumbered\n";
    }
    bl += coltet[k - 1] > 0;
  }
  if (!(skip & kSkipData) && bl != b.bl_tets)
    out << "boundary-layer tetrahedra " << bl << " <> " << b.bl_tets << "\n";
  for (int k = 1; k <= m.nface; ++k) {
    const int f = b.live_faces[k - 1];
    if (m.lfasu[k - 1] != o.lfasu[f - 1] ||
        (!(skip & kSkipData) && (aface[k - 1] != f || qface[k - 1] != -0.5 * f)))
      out << "face " << k << " does not carry the data of " << f << "\n";
    for (int j = 1; j <= 3; ++j) {
      if (m.face(j, k) != vmap[o.bface[4 * (f - 1) + j - 1]])
        out << "face " << k << " vertex " << j << " not renumbered\n";
      if (m.link(j, k) != signed_map(fmap, o.fsufa[4 * (f - 1) + j - 1]))
        out << "fsufa(" << j << ", " << k << ") not renumbered\n";
    }
    if (m.face(4, k) != tmap[o.bface[4 * (f - 1) + 3]]) out << "owner of face " << k << "\n";
  }

  // The neighbours a fresh build finds on the compacted arrays.
  KernelMesh fresh;
  fresh.npoin = m.npoin;
  fresh.nelem = m.nelem;
  fresh.nface = m.nface;
  fresh.coord.assign(m.coord.begin(), m.coord.begin() + 3 * m.npoin);
  fresh.intmat.assign(m.intmat.begin(), m.intmat.begin() + 4 * m.nelem);
  fresh.bface.assign(m.bface.begin(), m.bface.begin() + 4 * m.nface);
  fresh.lfasu.assign(m.lfasu.begin(), m.lfasu.begin() + m.nface);
  fresh.reset_links();
  build_with_hash(fresh);
  if (!std::equal(fresh.esuel.begin(), fresh.esuel.end(), m.esuel.begin()))
    out << "esuel differs from a fresh build\n";
  for (int k = 1; k <= m.nface; ++k)
    if (fresh.face(4, k) != m.face(4, k)) out << "owner of face " << k << " not as rebuilt\n";

  int ierro = -1;
  const std::string said = capture_stdout([&] {
    ::checktopo(d.izor(), &d.ndimn, &d.nnode, &m.npoin, &m.nface, &m.nelem, m.coord.data(),
                d.lpoib.data(), m.bface.data(), m.fsufa.data(), m.lfasu.data(), m.intmat.data(),
                m.esuel.data(), &ierro);
  });
  if (ierro != 0 || !said.empty()) out << "checktopo fails:\n" << said;

  if (!(skip & kSkipRecords)) {
    if (d.nboun != static_cast<int>(b.kept_records.size()))
      out << "nboun " << d.nboun << " <> " << b.kept_records.size() << "\n";
    for (int k = 1; k <= std::min<int>(d.nboun, b.kept_records.size()); ++k) {
      const int ib = b.kept_records[k - 1];
      const int* now = &d.bconi[d.nconi * (k - 1)];
      const int* was = &b.bconi[d.nconi * (ib - 1)];
      if (now[0] != vmap[was[0]] || !std::equal(now + 1, now + d.nconi, was + 1) ||
          bconr[nconr * (k - 1) + nconr - 1] != 10.0 * ib + nconr - 1)
        out << "record " << k << " is not old record " << ib << "\n";
    }
    for (int ip = 1; ip <= m.npoin; ++ip) {
      const int ib = d.lpoib[ip - 1];
      if (ib != 0 && (ib > d.nboun || d.bconi[d.nconi * (ib - 1)] != ip))
        out << "lpoib(" << ip << ") = " << ib << " names no record of it\n";
    }
    for (int ib = 1; ib <= d.nboun; ++ib) {
      const int ip = d.bconi[d.nconi * (ib - 1)];
      if (ip < 1 || ip > m.npoin || d.lpoib[ip - 1] != ib)
        out << "record " << ib << " of vertex " << ip << " not named back by lpoib\n";
    }
  }
  if (!(skip & kSkipHash)) {
    std::set<std::array<int, 4>> want;
    for (const auto& e : b.hash)
      if (vmap[e[0]] > 0 && vmap[e[1]] > 0) want.insert({vmap[e[0]], vmap[e[1]], e[2], e[3]});
    const auto now = hash_edges();
    for (const auto& e : now)
      if (e[0] <= 0 || e[1] <= 0 || e[0] > m.npoin || e[1] > m.npoin)
        out << "hash edge (" << e[0] << ", " << e[1] << ") type " << e[2] << " names no vertex\n";
    if (now != want) out << "hash edges: " << now.size() << " held, " << want.size() << " wanted\n";
  }
  if (!(skip & kSkipStamps)) {
    bool ok = mark == 1;
    for (int ip = 1; ip <= m.npoin; ++ip) ok = ok && pmark[ip - 1] == 0 && lpoin[ip - 1] == ip;
    for (int ie = 1; ie <= m.nelem; ++ie) ok = ok && tmark[ie - 1] == 0;
    for (int f = 1; f <= m.nface; ++f) ok = ok && fmark[f - 1] == 0;
    if (!ok) out << "stamps not restarted\n";
  }
  if (!(skip & kSkipBase))
    for (int ie = 1; ie <= m.nelem; ++ie)
      for (int j = 1; j <= 4; ++j) {
        const int ip = m.tet(j, ie), t = base[ip - 1];
        bool holds = t >= 1 && t <= m.nelem;
        if (holds) holds = std::count(&m.intmat[4 * (t - 1)], &m.intmat[4 * t], ip) == 1;
        if (!holds) out << "base(" << ip << ") = " << t << " does not hold it\n";
      }
  return out.str();
}

}  // namespace dravik::test
