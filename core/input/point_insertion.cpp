#include "core/input/point_insertion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "core/background/background_record.h"
#include "core/foundation/exit.h"
#include "core/input/mesh_input_steps.h"
#include "core/kernel/services/mesh_walks/volume_walks.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/quality/volume.h"

namespace {

using Key = std::array<int, 3>;
constexpr int kFace[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};

Key sorted_key(int a, int b, int c) {
  Key k{a, b, c};
  std::sort(k.begin(), k.end());
  return k;
}

[[noreturn]] void refuse_point(const char* file, int k, const double* x, const char* why) {
  std::fflush(stdout);
  std::fprintf(stderr, "  ## ERROR: DRAVIK: POINT %d OF %s (%g %g %g) %s \n", k, file, x[0], x[1],
               x[2], why);
  dravik::raise_exit(DRAVIK_EXIT_USAGE);
}

struct Host {
  int tet = 0;  // 1-based, 0 when the point is in no tetrahedron
  int ver[4] = {0, 0, 0, 0};
  double bary[4] = {0, 0, 0, 0};
  double inside = -1e300;  // the smallest barycentric coordinate in that tetrahedron
};

class Inserter {
 public:
  Inserter(const char* file, DravikMesh& m) : file_(file), m_(m) {
    for (int f = 0; f < m.nface; ++f)
      if (m.bface[f][0] >= 1)
        listed_.insert(sorted_key(m.bface[f][0], m.bface[f][1], m.bface[f][2]));
    link_all();
  }

  // Vertex v (the k-th point of the file) joined to the tetrahedra; false when it falls on
  // the vertex `*at` of the mesh instead.
  bool insert(int v, int k, int* at, Host* host) {
    const double* p = m_.coord[v - 1];
    cavity_.clear();
    // A walk from where the last point went, then the tetrahedra around the one it reached; a
    // walk that a concave boundary stops falls back on testing every tetrahedron.
    if (locate(p, host)) {
      // In the scan's order, so that the host and the new tetrahedra are the scan's.
      queue_.assign(cavity_.begin(), cavity_.end());
      std::sort(queue_.begin(), queue_.end());
      *host = Host{};
      cavity_.clear();
      for (int e : queue_) consider(e, p, host);
    } else {
      scan(p, host);
    }
    if (cavity_.empty()) refuse_point(file_, k, p, "LIES OUTSIDE THE TETRAHEDRA OF THE MESH");
    for (int j = 0; j < 4; ++j)
      if (host->bary[j] >= 1.0 - kEps) {
        *at = host->ver[j];
        return false;
      }
    // Faces met twice are inside the cavity; the others are joined to the point.
    std::map<Key, int> seen;
    for (int e : cavity_)
      for (const auto& f : kFace) {
        const int* t = m_.intmat[e - 1];
        ++seen[sorted_key(t[f[0]], t[f[1]], t[f[2]])];
      }
    for (const auto& [key, count] : seen) {
      if (count < 2) continue;
      if (listed_.count(key) != 0)
        refuse_point(file_, k, p, "LIES ON A BOUNDARY TRIANGLE OF THE MESH");
    }
    fresh_.clear();
    for (int e : cavity_) {
      const int* t = m_.intmat[e - 1];
      if (m_.coltet != nullptr && m_.coltet[e - 1] != m_.coltet[cavity_[0] - 1])
        refuse_point(file_, k, p, "LIES ON AN INTERFACE BETWEEN DOMAINS");
      for (int j = 0; j < 4; ++j) {
        const auto& f = kFace[j];
        if (seen[sorted_key(t[f[0]], t[f[1]], t[f[2]])] >= 2) continue;
        Fresh r{{t[0], t[1], t[2], t[3]},
                m_.coltet != nullptr ? m_.coltet[e - 1] : 0,
                j,
                adj_[4 * static_cast<size_t>(e - 1) + j]};
        r.ver[j] = v;
        const double full =
            volsimp(m_.coord[t[0] - 1], m_.coord[t[1] - 1], m_.coord[t[2] - 1], m_.coord[t[3] - 1]);
        const double part = volsimp(m_.coord[r.ver[0] - 1], m_.coord[r.ver[1] - 1],
                                    m_.coord[r.ver[2] - 1], m_.coord[r.ver[3] - 1]);
        if (!(part > kEps * full)) refuse_point(file_, k, p, "LIES ON THE BOUNDARY OF THE MESH");
        fresh_.push_back(r);
      }
    }
    place();
    return true;
  }

 private:
  static constexpr double kEps = 1e-10;

  // A tetrahedron to make: its vertices and colour, which of them is the point (the face
  // opposite it is the cavity's outer face) and the neighbour across that face.
  struct Fresh {
    int ver[4];
    int colour;
    int apex;
    int outer;
  };

  // The neighbours of every tetrahedron (0 across the boundary), kept as points go in.
  void link_all() {
    int npoi3 = 3 * m_.npoin, nele4 = 4 * m_.nelem, nfac = 0;
    adj_.assign(static_cast<size_t>(nele4), 0);
    tmark_.assign(static_cast<size_t>(m_.nelem), 0);
    std::vector<int> head(static_cast<size_t>(std::max(npoi3, 1))),
        link(static_cast<size_t>(std::max(nele4, 1)));
    invois(&m_.nnode, &npoi3, &m_.nelem, &nele4, &m_.intmat[0][0], adj_.data(), head.data(),
           link.data(), &nfac);
    for (int& a : adj_) a = std::max(a, 0);
  }

  // The tetrahedra whose closure holds p, as the scan takes them, found around the one a walk
  // from the last point's cavity reaches; false when the walk does not reach p.
  bool locate(const double* p, Host* host) {
    if (last_ < 1 || last_ > m_.nelem || m_.intmat[last_ - 1][0] < 1) last_ = 1;
    int ielem = last_, nvisit = 0, ierro = 0;
    double bary[4];
    kr_searchstack(&m_.npoin, &m_.nelem, &m_.coord[0][0], &m_.intmat[0][0], tmark_.data(), &mark_,
                   adj_.data(), p, &ielem, bary, &nvisit, &ierro);
    if (ierro != 0) return false;
    // The tetrahedron reached and its neighbours seed the search: the walk's tolerance is not
    // the scan's.
    const int stamp = ++mark_;
    queue_.clear();
    auto push = [&](int e) {
      if (e < 1 || tmark_[e - 1] == stamp) return;
      tmark_[e - 1] = stamp;
      queue_.push_back(e);
    };
    push(ielem);
    for (int j = 0; j < 4; ++j) push(adj_[4 * static_cast<size_t>(ielem - 1) + j]);
    for (size_t q = 0; q < queue_.size(); ++q) {
      const int e = queue_[q];
      if (!consider(e, p, host)) continue;
      for (int j = 0; j < 4; ++j) push(adj_[4 * static_cast<size_t>(e - 1) + j]);
    }
    return !cavity_.empty();
  }

  void scan(const double* p, Host* host) {
    *host = Host{};
    cavity_.clear();
    for (int e = 1; e <= m_.nelem; ++e)
      if (m_.intmat[e - 1][0] >= 1) consider(e, p, host);
  }

  // Tetrahedron e against p: into the cavity when its closure holds p, and the host when p is
  // deepest inside it; true when it went into the cavity.
  bool consider(int e, const double* p, Host* host) {
    const int* t = m_.intmat[e - 1];
    double b[4];
    if (!barycentric(t, p, b)) return false;
    const double low = *std::min_element(b, b + 4);
    if (low > host->inside) {
      host->inside = low;
      host->tet = e;
      std::copy(b, b + 4, host->bary);
      std::copy(t, t + 4, host->ver);
    }
    if (low < -kEps) return false;
    cavity_.push_back(e);
    return true;
  }

  // Barycentric coordinates of p in t; false for a tetrahedron without volume or too far.
  bool barycentric(const int* t, const double* p, double* b) const {
    const double* x[4] = {m_.coord[t[0] - 1], m_.coord[t[1] - 1], m_.coord[t[2] - 1],
                          m_.coord[t[3] - 1]};
    for (int c = 0; c < 3; ++c) {
      double lo = x[0][c], hi = x[0][c];
      for (int j = 1; j < 4; ++j) lo = std::min(lo, x[j][c]), hi = std::max(hi, x[j][c]);
      const double pad = 1e-9 * (hi - lo);
      if (p[c] < lo - pad || p[c] > hi + pad) return false;
    }
    const double full = volsimp(x[0], x[1], x[2], x[3]);
    if (!(std::fabs(full) > 0.0)) return false;
    for (int j = 0; j < 4; ++j) {
      const double* y[4] = {x[0], x[1], x[2], x[3]};
      y[j] = p;
      b[j] = volsimp(y[0], y[1], y[2], y[3]) / full;
    }
    return true;
  }

  // The new tetrahedra in the cavity's slots, then after the last, linked to the tetrahedra
  // beyond the cavity and to each other around the point.
  void place() {
    const int extra = static_cast<int>(fresh_.size()) - static_cast<int>(cavity_.size());
    if (static_cast<long long>(m_.nelem) + extra > m_.melem)
      dravik::detail::not_enough_memory(m_.npoin, m_.nelem + extra, m_.nface);
    slots_.clear();
    for (size_t i = 0; i < fresh_.size(); ++i) {
      const int e = i < cavity_.size() ? cavity_[i] : ++m_.nelem;
      std::copy(fresh_[i].ver, fresh_[i].ver + 4, m_.intmat[e - 1]);
      if (m_.coltet != nullptr) m_.coltet[e - 1] = fresh_[i].colour;
      made_.push_back(e);
      slots_.push_back(e);
    }
    adj_.resize(4 * static_cast<size_t>(m_.nelem), 0);
    tmark_.resize(static_cast<size_t>(m_.nelem), 0);
    // Faces around the point: the two tetrahedra on each edge of the cavity's outer faces.
    sides_.clear();
    for (size_t i = 0; i < fresh_.size(); ++i) {
      const Fresh& r = fresh_[i];
      const int e = slots_[i];
      int* a = &adj_[4 * static_cast<size_t>(e - 1)];
      a[r.apex] = r.outer;
      if (r.outer >= 1) {
        // The neighbour's face is the outer face: the vertex of it not on the face faces e.
        int* b = &adj_[4 * static_cast<size_t>(r.outer - 1)];
        const int* o = m_.intmat[r.outer - 1];
        for (int q = 0; q < 4; ++q)
          if (std::find(r.ver, r.ver + 4, o[q]) == r.ver + 4) b[q] = e;
      }
      for (int q = 0; q < 4; ++q) {
        if (q == r.apex) continue;
        // The face opposite q holds the point and the outer face's edge without ver[q].
        int u = 0, w = 0;
        for (int j = 0; j < 4; ++j)
          if (j != q && j != r.apex) (u == 0 ? u : w) = r.ver[j];
        const std::array<int, 4> side{std::min(u, w), std::max(u, w), e, q};
        auto twin = std::find_if(sides_.begin(), sides_.end(), [&](const std::array<int, 4>& s) {
          return s[0] == side[0] && s[1] == side[1];
        });
        if (twin == sides_.end()) {
          sides_.push_back(side);
          continue;
        }
        a[q] = (*twin)[2];
        adj_[4 * static_cast<size_t>((*twin)[2] - 1) + (*twin)[3]] = e;
        sides_.erase(twin);
      }
    }
    last_ = slots_.empty() ? last_ : slots_[0];
  }

 public:
  std::vector<int> made_;  // tetrahedra written, some more than once

 private:
  const char* file_;
  DravikMesh& m_;
  std::set<Key> listed_;
  std::vector<int> adj_, tmark_, cavity_, queue_, slots_;
  std::vector<Fresh> fresh_;
  std::vector<std::array<int, 4>> sides_;
  int mark_ = 0, last_ = 1;
};

// rows(width, v) = the values at the host's vertices weighted by its clipped coordinates.
void interpolate(double* rows, int width, int v, const int* t, const double* w) {
  if (rows == nullptr || width < 1) return;
  double* out = rows + static_cast<size_t>(v - 1) * width;
  for (int c = 0; c < width; ++c) {
    double s = 0.0;
    for (int j = 0; j < 4; ++j) s += w[j] * rows[static_cast<size_t>(t[j] - 1) * width + c];
    out[c] = s;
  }
}

void move_row(double* rows, int width, int from, int to) {
  if (rows == nullptr) return;
  std::memmove(rows + static_cast<size_t>(to - 1) * width,
               rows + static_cast<size_t>(from - 1) * width, sizeof(double) * width);
}

void require(DravikMesh* msh, int v) {
  const int ib = msh->lpoib[v - 1];
  if (ib >= 1) {
    int& kind = msh->bconi[ib - 1][3];
    kind = kind == 0 || kind == -2 ? -2 : -1;
    return;
  }
  dravik::detail::add_boundary_row(msh, v, 1, -1, 0);
}

}  // namespace

namespace dravik::detail {

void connect_insertion_points(const char* file, DravikParser* par, DravikMesh* msh, int first,
                              int n, bool metric_read) {
  DravikMesh& m = *msh;
  if (n < 1) return;
  if (m.nelem < 1) {
    std::fflush(stdout);
    std::fprintf(stderr,
                 "  ## ERROR: DRAVIK: -insert PUTS POINTS INTO TETRAHEDRA: THE MESH HAS NONE \n");
    raise_exit(DRAVIK_EXIT_USAGE);
  }
  const int nelem0 = m.nelem;
  // The fields the input has read so far, each with its width per vertex.
  const int nsol = std::max(m.netot, 0), ntur = std::max(m.nttur, 0);
  std::vector<double> dir;
  const bool owns_back = m.freebk == 1 && m.dirbk != nullptr && m.npobk == first - 1;
  if (owns_back) dir.assign(&m.dirbk[0][0], &m.dirbk[0][0] + 6 * static_cast<size_t>(m.npobk));
  dir.resize(6 * static_cast<size_t>(m.npoin), 0.0);

  Inserter ins(file, m);
  int next = first;  // where the next kept point goes
  for (int k = 1; k <= n; ++k) {
    const int v = first + k - 1;
    if (v != next) {
      std::copy(m.coord[v - 1], m.coord[v - 1] + 3, m.coord[next - 1]);
      move_row(&m.usrmet1[0][0], 6, v, next);
      m.lpoin[next - 1] = next;
    }
    Host host;
    int at = 0;
    if (!ins.insert(next, k, &at, &host)) {
      require(msh, at);
      continue;
    }
    double w[4];
    double sum = 0.0;
    for (int j = 0; j < 4; ++j) sum += w[j] = std::max(host.bary[j], 0.0);
    for (double& x : w) x /= sum;
    const int* t = host.ver;
    if (!metric_read) interpolate(&m.usrmet1[0][0], 6, next, t, w);
    if (m.usrmet2 != nullptr) interpolate(&m.usrmet2[0][0], 6, next, t, w);
    if (m.field != nullptr) interpolate(m.field, 1, next, t, w);
    if (m.unkno != nullptr) interpolate(m.unkno, nsol, next, t, w);
    if (m.untur != nullptr) interpolate(m.untur, ntur, next, t, w);
    interpolate(dir.data(), 6, next, t, w);
    require(msh, next);
    ++next;
  }
  m.npoin = next - 1;
  if (m.nelem > nelem0 && m.leold != nullptr) {
    int* grown =
        static_cast<int*>(std::realloc(m.leold, sizeof(int) * static_cast<size_t>(m.nelem)));
    dravik_checkAlloc("leold", grown);
    m.leold = grown;
  }
  // The new tetrahedra come from no input line.
  if (m.leold != nullptr)
    for (int e : ins.made_) m.leold[e - 1] = 0;
  const FaceOwners o = link_faces(msh);
  if (o.nmiss > 0) {
    std::fflush(stdout);
    std::fprintf(stderr, "  ## ERROR: DRAVIK: %d BOUNDARY FACES ARE MISSING \n", o.nmiss);
    raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  // The background volume is a copy of the mesh the adaptation starts from.
  if (owns_back) {
    dravik_iniBakVol(par, msh, nullptr);
    std::copy(dir.begin(), dir.begin() + 6 * static_cast<size_t>(m.npoin), &m.dirbk[0][0]);
  }
}

}  // namespace dravik::detail
