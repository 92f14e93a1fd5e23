#include "cavity_mesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/services/quality/triangle_quality.h"
#include "core/kernel/volume/cavity/cavity_options.h"
#include "core/kernel/volume/cavity/insmetgen.h"
#include "core/kernel/volume/cavity/reconnection.h"
#include "core/mesh/hash_ridges.h"
#include "topology_fixture.h"

namespace dravik::test {

using kernel::lnofa;
using kernel::tri_lnoed;

namespace {

double triple(const double* a, const double* b, const double* c, const double* d) {
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
  return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
         u[2] * (v[0] * w[1] - v[1] * w[0]);
}

std::array<int, 3> sorted3(int a, int b, int c) {
  std::array<int, 3> k = {a, b, c};
  std::sort(k.begin(), k.end());
  return k;
}

}  // namespace

CavityMesh::CavityMesh(int n, int points, int tets_per_point, int faces_per_point)
    : CavityMesh(make_cube(n), points, tets_per_point, faces_per_point) {}

CavityMesh::CavityMesh(KernelMesh mesh, int points, int tets_per_point, int faces_per_point)
    : d(std::move(mesh)) {
  KernelMesh& k = d.m;
  // Internal faces and the cycles of non-manifold edges as the fixtures build them, and every
  // surface edge typed by its faces: 2 on three or more, 1 on a free edge or a reference change.
  topo::build_topology(k);
  for (const auto& [edge, around] : brute_surface_edges(k)) {
    const size_t n = around.size();
    int typ = n > 2 ? 2 : n == 1 ? 1 : 0;
    if (n == 2 && k.lfasu[around[0].first - 1] != k.lfasu[around[1].first - 1]) typ = 1;
    int lo = edge.first, hi = edge.second, fnd = 0;
    glotyphashefr(izor(), &lo, &hi, &fnd, &typ);
    if (typ != 0) ridges.insert(edge);
  }
  mpoin = k.npoin + points;
  melem = k.nelem + tets_per_point * points + 4096;
  mface = k.nface + faces_per_point * points + 1024;
  mboun = d.nboun + points;
  k.coord.resize(3 * static_cast<size_t>(mpoin));
  k.intmat.resize(4 * static_cast<size_t>(melem));
  k.esuel.resize(4 * static_cast<size_t>(melem));
  k.bface.resize(4 * static_cast<size_t>(mface));
  k.fsufa.resize(4 * static_cast<size_t>(mface));
  k.lfasu.resize(mface);
  d.lpoib.resize(mpoin);
  d.bconi.resize(6 * static_cast<size_t>(mboun));
  bconr.assign(nconr * static_cast<size_t>(mboun), 0.0);
  met.assign(6 * static_cast<size_t>(mpoin), 0.0);
  for (int ip = 0; ip < mpoin; ++ip) met[6 * ip] = met[6 * ip + 3] = met[6 * ip + 5] = 1;
  velem.assign(melem, 0.0);
  qelem = helem = velem;
  aface.assign(mface, 0.0);
  qface = aface;
  pmark.assign(mpoin, 0);
  colpoi.assign(mpoin, 0);
  lpoin.assign(mpoin, 0);
  for (int ip = 0; ip < mpoin; ++ip) lpoin[ip] = ip + 1;
  tmark.assign(melem, 0);
  coltet.assign(melem, 0);
  fmark.assign(mface, 0);
  colfac.assign(mface, 0);

  // Surface points, line points on the ridges, corners where three ridges meet. Ridge lines get
  // a reference each (by the box edge they lie on).
  std::map<int, int> ridges_at;
  for (int ip = 1; ip <= k.npoin; ++ip)
    if (d.lpoib[ip - 1] > 0) kind(ip) = 2;
  for (const auto& [a, b] : ridges) {
    kind(a) = kind(b) = 1;
    ++ridges_at[a];
    ++ridges_at[b];
    const double* pa = k.xyz(a);
    const double* pb = k.xyz(b);
    int axis = 0;
    while (axis < 2 && pa[axis] == pb[axis]) ++axis;
    int ref = 1 + 4 * axis, bit = 2;
    for (int c = 0; c < 3; ++c)
      if (c != axis) {
        ref += pa[c] > 0.5 ? bit : 0;
        bit /= 2;
      }
    int lo = a, hi = b, fnd = 0;
    glosetrefefr(izor(), &lo, &hi, &fnd, &ref);
  }
  for (const auto& [ip, count] : ridges_at)
    if (count >= 3) kind(ip) = 0;
  for (int ib = 1; ib <= d.nboun; ++ib) d.bconi[6 * (ib - 1) + 4] = 1;
  // Vertex normals: the mean of the face normals around.
  for (int f = 1; f <= k.nface; ++f) {
    double nrm[3];
    gnorfa(&k.npoin, k.coord.data(), &k.bface[4 * (f - 1)], nrm);
    for (int s = 1; s <= 3; ++s) {
      const int ib = d.lpoib[k.face(s, f) - 1];
      for (int c = 0; c < 3; ++c) bconr[nconr * (ib - 1) + 2 + c] += nrm[c];
    }
  }
  for (int ib = 1; ib <= d.nboun; ++ib) {
    double* v = &bconr[nconr * (ib - 1) + 2];
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int c = 0; c < 3; ++c) v[c] /= l;
  }

  const int ndimn = 3, nnode = 4, nnmet = 6, one = 1, icrit = 1;
  const double htar2 = -1;
  int iroff = 0;
  qualtet(&ndimn, &nnode, &nnmet, &k.npoin, &k.nelem, &one, &k.nelem, k.intmat.data(),
          k.coord.data(), met.data(), velem.data(), qelem.data(), helem.data(), &iroff, &icrit,
          &htar2);
  qualfa(&ndimn, &nnode, &nnmet, &k.npoin, &k.nface, &one, &k.nface, k.bface.data(), k.coord.data(),
         met.data(), aface.data(), qface.data(), &icrit);
  inssetopt(&kernel::nopt, iiopt.data(), diopt.data());
}

int CavityMesh::add_point(const double* x, int kind_, int ref, const double* normal) {
  KernelMesh& k = d.m;
  const int ip = ++k.npoin;
  for (int c = 0; c < 3; ++c) k.coord[3 * (ip - 1) + c] = x[c];
  d.lpoib[ip - 1] = 0;
  if (kind_ < 0) return ip;
  const int ib = ++d.nboun;
  d.lpoib[ip - 1] = ib;
  int* con = &d.bconi[6 * (ib - 1)];
  con[0] = ip;
  con[1] = 0;
  con[2] = ib;
  con[3] = kind_;
  con[4] = ref;
  con[5] = 0;
  for (int c = 0; c < 3; ++c) bconr[nconr * (ib - 1) + 2 + c] = normal != nullptr ? normal[c] : 0;
  return ip;
}

int CavityMesh::insert(int ip) { return insert0(ip, -1, {}); }

int CavityMesh::insert0(int ip, int mni, const std::vector<int>& linep) {
  KernelMesh& k = d.m;
  const int ndimn = 3, nnode = 4, nconi = 6, nstat = static_cast<int>(istat.size());
  int ierro = 0;
  std::fill(istat.begin(), istat.end(), 0);
  std::fill(rstat.begin(), rstat.end(), 0.0);
  if (mni < 0) {
    insmetgen(izor(), &kernel::nopt, iiopt.data(), diopt.data(), &ndimn, &nnode, &nconi, &nconr,
              &melem, &mpoin, &mboun, &mface, &k.npoin, &d.nboun, &k.nelem, &k.nface,
              k.coord.data(), k.intmat.data(), k.esuel.data(), k.bface.data(), k.fsufa.data(),
              k.lfasu.data(), d.lpoib.data(), lpoin.data(), d.bconi.data(), bconr.data(), &ip,
              met.data(), &ngefa, gefac.data(), velem.data(), helem.data(), qelem.data(),
              aface.data(), qface.data(), pmark.data(), fmark.data(), tmark.data(), &mark, &nsurf,
              blref.data(), colpoi.data(), coltet.data(), colfac.data(), &mfsup, &nfsup,
              fasup.data(), &mesup, &nesup, elsup.data(), &imem, &nstat, istat.data(), rstat.data(),
              &ierro);
    return ierro;
  }
  const int mline = std::max(1, static_cast<int>(linep.size()) / 2);
  const int nline = static_cast<int>(linep.size()) / 2;
  const std::vector<int> lines = linep.empty() ? std::vector<int>{0, 0} : linep;
  insmetgen0(izor(), &kernel::nopt, iiopt.data(), diopt.data(), &ndimn, &nnode, &nconi, &nconr,
             &melem, &mpoin, &mboun, &mface, &k.npoin, &d.nboun, &k.nelem, &k.nface, k.coord.data(),
             k.intmat.data(), k.esuel.data(), k.bface.data(), k.fsufa.data(), k.lfasu.data(),
             d.lpoib.data(), lpoin.data(), d.bconi.data(), bconr.data(), &ip, met.data(), &ngefa,
             gefac.data(), velem.data(), helem.data(), qelem.data(), aface.data(), qface.data(),
             pmark.data(), fmark.data(), tmark.data(), &mark, &nsurf, blref.data(), colpoi.data(),
             coltet.data(), colfac.data(), &mni, &mline, &nline, lines.data(), &mfsup, &nfsup,
             fasup.data(), &mesup, &nesup, elsup.data(), &imem, &nstat, istat.data(), rstat.data(),
             &ierro);
  return ierro;
}

double CavityMesh::volume() const {
  const KernelMesh& k = d.m;
  double v = 0;
  for (int e = 1; e <= k.nelem; ++e)
    if (k.tet(1, e) > 0)
      v += triple(k.xyz(k.tet(1, e)), k.xyz(k.tet(2, e)), k.xyz(k.tet(3, e)), k.xyz(k.tet(4, e)));
  return v / 6;
}

int CavityMesh::locate(const double* x) const {
  const KernelMesh& k = d.m;
  for (int e = 1; e <= k.nelem; ++e) {
    if (k.tet(1, e) <= 0) continue;
    bool inside = true;
    for (int i = 0; i < 4 && inside; ++i) {
      const int* f = lnofa[i];
      inside = triple(k.xyz(k.tet(f[0], e)), k.xyz(k.tet(f[1], e)), k.xyz(k.tet(f[2], e)), x) >= 0;
    }
    if (inside) return e;
  }
  return 0;
}

std::set<std::array<int, 4>> CavityMesh::hash_edges() {
  std::set<std::array<int, 4>> all;
  const DravikHash3Table* tab = d.rec.hshefr;
  for (int h = 0; tab != nullptr && h < tab->MaxSiz; ++h)
    for (const DravikHash3Bucket* b = tab->Head[h]; b != nullptr; b = b->Nxt)
      all.insert({b->Obj[0], b->Obj[1], b->Obj[2], b->Obj[3]});
  return all;
}

std::string CavityMesh::check() {
  KernelMesh& k = d.m;
  std::ostringstream out;
  // Live tetrahedra: positive, their faces shared by at most two, and their measures current.
  std::map<std::array<int, 3>, std::vector<std::pair<int, int>>> faces;
  for (int e = 1; e <= k.nelem; ++e) {
    if (k.tet(1, e) <= 0) continue;
    const double v6 =
        triple(k.xyz(k.tet(1, e)), k.xyz(k.tet(2, e)), k.xyz(k.tet(3, e)), k.xyz(k.tet(4, e)));
    if (!(v6 > 0)) out << "tet " << e << " not positive: " << v6 << "\n";
    if (std::abs(velem[e - 1] - v6) > 1e-12 * std::max(1.0, std::abs(v6)))
      out << "velem of tet " << e << " stale\n";
    for (int i = 1; i <= 4; ++i) {
      const int* f = lnofa[i - 1];
      faces[sorted3(k.tet(f[0], e), k.tet(f[1], e), k.tet(f[2], e))].push_back({e, i});
    }
  }
  std::map<std::array<int, 3>, int> bfaces;
  for (int f = 1; f <= k.nface; ++f)
    if (k.face(1, f) > 0) bfaces[sorted3(k.face(1, f), k.face(2, f), k.face(3, f))] = f;
  for (const auto& [key, tets] : faces) {
    if (tets.size() > 2) {
      out << "face shared by " << tets.size() << " tets\n";
      continue;
    }
    const auto [e, i] = tets[0];
    const auto it = bfaces.find(key);
    if (tets.size() == 2) {
      const auto [g, j] = tets[1];
      if (it == bfaces.end()) {
        if (k.vois(i, e) != g || k.vois(j, g) != e)
          out << "tets " << e << " " << g << " unlinked\n";
        continue;
      }
      // A face between two domains: both tetrahedra name it, it names both.
      const int f = it->second;
      if (k.vois(i, e) != -f || k.vois(j, g) != -f) out << "internal face " << f << " unnamed\n";
      const int o = k.face(4, f), s = k.link(4, f);
      if (!((o == e && s == g) || (o == g && s == e)))
        out << "internal face " << f << " has tets " << o << " " << s << "\n";
      continue;
    }
    if (it == bfaces.end()) {
      out << "open face of tet " << e << "\n";
      continue;
    }
    const int f = it->second;
    if (k.vois(i, e) != -f) out << "tet " << e << " does not name face " << f << "\n";
    if (k.face(4, f) != e) out << "face " << f << " not owned by " << e << "\n";
    // Outward from its owner: the face and the owner's fourth vertex on opposite sides.
    if (triple(k.xyz(k.face(1, f)), k.xyz(k.face(2, f)), k.xyz(k.face(3, f)), k.xyz(k.tet(i, e))) >=
        0)
      out << "face " << f << " not outward\n";
  }
  for (const auto& [key, f] : bfaces) {
    if (k.nelem > 0 && !faces.count(key)) out << "face " << f << " on no tet\n";
    double nrm[3];
    gnorfa_un(&k.npoin, k.coord.data(), &k.bface[4 * (f - 1)], nrm);
    const double area = 0.5 * std::sqrt(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]);
    if (std::abs(aface[f - 1] - area) > 1e-12) out << "aface of face " << f << " stale\n";
  }
  // fsufa against brute force; around a non-manifold edge, one cycle through all its faces.
  for (const auto& [edge, around] : brute_surface_edges(k)) {
    const size_t n = around.size();
    for (size_t i = 0; i < n; ++i) {
      const auto [f, j] = around[i];
      const int link = k.link(j, f);
      if (n <= 2 && link != (n == 1 ? 0 : around[1 - i].first))
        out << "fsufa(" << j << "," << f << ") " << link << "\n";
    }
    if (n <= 2) continue;
    std::set<int> seen;
    int f = around[0].first, j = around[0].second;
    for (size_t step = 0; step < n; ++step) {
      seen.insert(f);
      const int next = -k.link(j, f);
      j = 0;
      for (const auto& [g, l] : around)
        if (g == next) j = l;
      if (j == 0) break;
      f = next;
    }
    if (seen.size() != n || f != around[0].first)
      out << "edge " << edge.first << " " << edge.second << ": no cycle of its faces\n";
  }
  // The edge hash: exactly the surface edges, typed by their faces; its ridges referenced.
  std::map<std::pair<int, int>, std::vector<int>> edges;
  for (int f = 1; f <= k.nface; ++f)
    if (k.face(1, f) > 0)
      for (int j = 0; j < 3; ++j) {
        int a = k.face(tri_lnoed[j][0], f), b = k.face(tri_lnoed[j][1], f);
        edges[{std::min(a, b), std::max(a, b)}].push_back(k.lfasu[f - 1]);
      }
  const auto hash = hash_edges();
  if (hash.size() != edges.size())
    out << "hash holds " << hash.size() << " edges, surface " << edges.size() << "\n";
  for (const auto& e : hash) {
    const auto it = edges.find({e[0], e[1]});
    if (it == edges.end()) {
      out << "hash edge " << e[0] << " " << e[1] << " on no face\n";
      continue;
    }
    const auto& refs = it->second;
    const int typ = refs.size() != 2 ? (refs.size() > 2 ? 2 : 1) : refs[0] != refs[1] ? 1 : 0;
    if (e[2] != typ)
      out << "edge " << e[0] << " " << e[1] << " type " << e[2] << " not " << typ << "\n";
    if (typ == 1 && e[3] == 0) out << "ridge " << e[0] << " " << e[1] << " lost its reference\n";
  }
  const int ndimn = 3, nnode = 4, ip = 0;
  int ierro = 0;
  chkmshfull(&ip, izor(), &ndimn, &nnode, &k.npoin, &k.nface, &k.nelem, k.coord.data(),
             k.bface.data(), k.fsufa.data(), k.lfasu.data(), k.intmat.data(), k.esuel.data(),
             &ierro);
  if (ierro != 0) out << "chkmshfull fails\n";
  return out.str();
}

MeshSnapshot::MeshSnapshot(CavityMesh& c)
    : nelem(c.m().nelem),
      nface(c.m().nface),
      npoin(c.m().npoin),
      coord(c.m().coord),
      met(c.met),
      velem(c.velem),
      qelem(c.qelem),
      helem(c.helem),
      aface(c.aface),
      qface(c.qface),
      intmat(c.m().intmat),
      esuel(c.m().esuel),
      bface(c.m().bface),
      fsufa(c.m().fsufa),
      lfasu(c.m().lfasu),
      coltet(c.coltet),
      hash(c.hash_edges()) {}

bool MeshSnapshot::operator==(const MeshSnapshot& o) const {
  return nelem == o.nelem && nface == o.nface && npoin == o.npoin && coord == o.coord &&
         met == o.met && velem == o.velem && qelem == o.qelem && helem == o.helem &&
         aface == o.aface && qface == o.qface && intmat == o.intmat && esuel == o.esuel &&
         bface == o.bface && fsufa == o.fsufa && lfasu == o.lfasu && coltet == o.coltet &&
         hash == o.hash;
}

}  // namespace dravik::test
