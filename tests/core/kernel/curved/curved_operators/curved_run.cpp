#include "curved_run.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "core/kernel/base/highorder/p2_measures.h"
#include "core/mesh/hash_ridges.h"

namespace dravik::test {

CurvedSquare straight_p2(const std::vector<std::pair<double, double>>& xy,
                         const std::vector<int>& tris) {
  CurvedSquare m;
  m.npoin = static_cast<int>(xy.size());
  m.nface = static_cast<int>(tris.size() / 3);
  for (auto [x, y] : xy) m.coord.insert(m.coord.end(), {x, y, 0.0});
  m.bface = tris;
  m.fsufa.assign(tris.size(), 0);
  m.bfaho.assign(tris.size(), 0);
  m.lfasu.assign(m.nface, 1);
  m.fmark.assign(m.nface, 0);
  std::map<std::pair<int, int>, int> node;
  for (int f = 1; f <= m.nface; ++f)
    for (int j = 1; j <= 3; ++j) {
      const int a = m.v(j, f), b = m.v(j % 3 + 1, f);
      auto [it, fresh] = node.insert({{std::min(a, b), std::max(a, b)}, m.npoin + 1});
      if (fresh) {
        ++m.npoin;
        for (int c = 0; c < 3; ++c) m.coord.push_back(0.5 * (m.p(a)[c] + m.p(b)[c]));
      }
      m.bfaho[3 * (f - 1) + j - 1] = it->second;
    }
  for (int f = 1; f <= m.nface; ++f)
    for (int k = 1; k <= 3; ++k) {
      const int a = m.v(k % 3 + 1, f), b = m.v((k + 1) % 3 + 1, f);
      for (int g = 1; g <= m.nface; ++g) {
        int hits = 0;
        for (int j = 1; j <= 3; ++j) hits += m.v(j, g) == a || m.v(j, g) == b;
        if (g != f && hits == 2) m.fsufa[3 * (f - 1) + k - 1] = g;
      }
    }
  return m;
}

CurvedRun::CurvedRun(CurvedSquare mesh, int room) : m(std::move(mesh)) {
  nvert = 0;
  // Vertices come first: a point is a vertex when it is a face's corner.
  for (int f = 1; f <= m.nface; ++f)
    for (int j = 1; j <= 3; ++j) nvert = std::max(nvert, m.v(j, f));
  npoin = nboun = m.npoin;
  mpoin = mboun = m.npoin + room;
  mface = m.nface + room;
  m.coord.resize(3 * static_cast<std::size_t>(mpoin), 0.0);
  bface.assign(kNnode * static_cast<std::size_t>(mface), 0);
  fsufa.assign(kNnode * static_cast<std::size_t>(mface), 0);
  for (int f = 1; f <= m.nface; ++f)
    for (int j = 1; j <= 3; ++j) {
      bface[kNnode * (f - 1) + j - 1] = m.v(j, f);
      fsufa[kNnode * (f - 1) + j - 1] = m.fsufa[3 * (f - 1) + j - 1];
    }
  m.bfaho.resize(3 * static_cast<std::size_t>(mface), 0);
  m.lfasu.resize(mface, 1);
  m.fmark.resize(mface, 0);
  met.assign(6 * static_cast<std::size_t>(mpoin), 0.0);
  for (int p = 0; p < mpoin; ++p) met[6 * p] = met[6 * p + 3] = met[6 * p + 5] = 1.0;
  aface.assign(mface, 0.0);
  qface.assign(mface, 0.0);
  pmark.assign(mpoin, 0);
  fbase.assign(mpoin, 0);
  lpoib.assign(mpoin, 0);
  bconi.assign(kNconi * static_cast<std::size_t>(mboun), 0);
  bconr.assign(kNconr * static_cast<std::size_t>(mboun), 0.0);
  for (int p = 1; p <= m.npoin; ++p) {
    lpoib[p - 1] = p;
    bconi[kNconi * (p - 1)] = p;
    const double px = m.p(p)[0], py = m.p(p)[1];
    const int sides = (px == 0 || px == 1) + (py == 0 || py == 1);
    bconi[kNconi * (p - 1) + 3] = sides == 2 ? 0 : sides == 1 ? 1 : 2;
    bconr[kNconr * (p - 1) + 4] = 1.0;
  }
  coobk.assign(m.coord.begin(), m.coord.begin() + 3 * nvert);
  metbk.assign(6 * static_cast<std::size_t>(nvert), 0.0);
  for (int f = 1; f <= m.nface; ++f) {
    for (int j = 1; j <= 3; ++j) {
      bfabk.push_back(m.v(j, f));
      fsubk.push_back(m.fsufa[3 * (f - 1) + j - 1]);
    }
    bfabk.push_back(0);
    fsubk.push_back(0);
  }
  lfabk.assign(m.nface, 1);
  marbk.assign(nvert, 0);
  fmrbk.assign(m.nface, 0);
  for (int f = 1; f <= m.nface; ++f) qface[f - 1] = quality(f);
  dravik_NullifyMesh(&rec);
  int size = 1024, blk = 8 * mface;
  gloinihashefr(&rec.imsh, &size, &blk);
  for (int f = 1; f <= m.nface; ++f)
    for (int k = 1; k <= 3; ++k) {
      int a = m.v(k % 3 + 1, f), b = m.v((k + 1) % 3 + 1, f);
      if (a > b) std::swap(a, b);
      int typ = m.fsufa[3 * (f - 1) + k - 1] == 0 ? 1 : 0, fnd = 0, old = 0, code = 0;
      glofndhashefr(&rec.imsh, &a, &b, &fnd, &old);
      if (!fnd) gloaddhashefr(&rec.imsh, &a, &b, &typ, &code);
    }
}

CurvedRun::~CurvedRun() { dravik_FreeMesh(&rec); }

std::vector<int> CurvedRun::live() const {
  std::vector<int> r;
  for (int f = 1; f <= m.nface; ++f)
    if (v(1, f) > 0) r.push_back(f);
  return r;
}

double CurvedRun::curved_area(int f) const {
  const int three = 3, four = kNnode;
  return std::abs(p2_triarea(&m.ndimn, &four, &three, &npoin, &m.nface, m.coord.data(),
                             bface.data(), m.bfaho.data(), &f));
}

double CurvedRun::quality(int f) const {
  const int three = 3, four = kNnode, one = 1, zero = 0, two = 2;
  return p2_triqualaniso(&m.ndimn, &four, &three, &npoin, &m.nface, bface.data(), m.bfaho.data(),
                         m.coord.data(), met.data(), &f, &one, &zero, &zero, &zero, &two);
}

std::string CurvedRun::invariants(double area) {
  std::ostringstream out;
  const std::vector<int> now = live();
  double sum = 0;
  std::map<std::pair<int, int>, bool> want;
  for (int g : now) {
    sum += curved_area(g);
    const int three = 3, four = kNnode, lag = 1;
    double vjacl[6];
    p2_jacob_coefs2d(&m.ndimn, &four, &three, &npoin, &m.nface, m.coord.data(), bface.data(),
                     m.bfaho.data(), &g, &lag, vjacl);
    const double *x1 = x(v(1, g)), *x2 = x(v(2, g)), *x3 = x(v(3, g));
    const double d =
        std::abs((x2[0] - x1[0]) * (x3[1] - x1[1]) - (x2[1] - x1[1]) * (x3[0] - x1[0]));
    for (double c : vjacl)
      if (!(c > 1e-12 * d)) out << "face " << g << " invalid; ";
    for (int e = 1; e <= 3; ++e) {
      const int a = v(e % 3 + 1, g), b = v((e + 1) % 3 + 1, g);
      const int n = link(e, g);
      want[{std::min(a, b), std::max(a, b)}] = n == 0;
      if (n == 0) continue;
      if (n < 1 || v(1, n) <= 0) {
        out << "face " << g << " links a dead face; ";
        continue;
      }
      int back = 0;
      for (int l = 1; l <= 3; ++l)
        if (link(l, n) == g) back = l;
      if (back == 0) {
        out << "face " << g << " link not mutual; ";
        continue;
      }
      const int c = v(back % 3 + 1, n), dd = v((back + 1) % 3 + 1, n);
      if (!((a == c && b == dd) || (a == dd && b == c))) out << "face " << g << " wrong edge; ";
      if (m.node(e % 3 + 1, g) != m.node(back % 3 + 1, n)) out << "face " << g << " node; ";
    }
  }
  if (std::abs(sum - area) > 1e-12) out << "area " << sum << "; ";
  int count = 0;
  glosizhashefr(&rec.imsh, &count);
  if (count != static_cast<int>(want.size()))
    out << "hash holds " << count << " edges for " << want.size() << "; ";
  for (const auto& [e, side] : want) {
    int a = e.first, b = e.second, fnd = 0, typ = -1;
    glofndhashefr(&rec.imsh, &a, &b, &fnd, &typ);
    if (!fnd || typ != (side ? 1 : 0)) out << "edge " << a << "-" << b << " hash; ";
  }
  return out.str();
}

}  // namespace dravik::test
