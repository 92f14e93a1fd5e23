#include "core/kernel/services/mesh_walks/plane_face_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dravik::detail {

void PlaneFaceGrid::build(int nface, const int* bface, const double* coord) {
  face_.clear();
  centre_.clear();
  double hi[2] = {-std::numeric_limits<double>::infinity(),
                  -std::numeric_limits<double>::infinity()};
  lo_[0] = lo_[1] = std::numeric_limits<double>::infinity();
  for (int f = 1; f <= nface; ++f) {
    const int* v = bface + 4 * static_cast<std::ptrdiff_t>(f - 1);
    if (v[0] <= 0) continue;
    double c[2] = {0, 0};
    for (int k = 0; k < 3; ++k)
      for (int a = 0; a < 2; ++a) c[a] += coord[3 * static_cast<std::ptrdiff_t>(v[k] - 1) + a];
    for (int a = 0; a < 2; ++a) {
      c[a] /= 3;
      lo_[a] = std::min(lo_[a], c[a]);
      hi[a] = std::max(hi[a], c[a]);
    }
    face_.push_back(f);
    centre_.insert(centre_.end(), {c[0], c[1]});
  }
  const int n = static_cast<int>(face_.size());
  if (n == 0) {
    nx_ = ny_ = 0;
    start_.assign(1, 0);
    return;
  }
  // About one face per cell.
  const double w = hi[0] - lo_[0], h = hi[1] - lo_[1];
  const double side = std::max(std::sqrt(w * h / n), std::max(w, h) / n);
  inv_ = side > 0 ? 1 / side : 1;
  nx_ = std::clamp(static_cast<int>(w * inv_) + 1, 1, n);
  ny_ = std::clamp(static_cast<int>(h * inv_) + 1, 1, n);
  start_.assign(static_cast<std::size_t>(nx_) * ny_ + 1, 0);
  std::vector<int> at(n);
  for (int i = 0; i < n; ++i) {
    at[i] = cell(centre_[2 * i], 0) + nx_ * cell(centre_[2 * i + 1], 1);
    ++start_[at[i] + 1];
  }
  for (std::size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
  std::vector<int> faces(n), next(start_.begin(), start_.end() - 1);
  std::vector<double> centres(2 * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int k = next[at[i]]++;
    faces[k] = face_[i];
    centres[2 * k] = centre_[2 * i];
    centres[2 * k + 1] = centre_[2 * i + 1];
  }
  face_.swap(faces);
  centre_.swap(centres);
}

int PlaneFaceGrid::cell(double v, int axis) const {
  const int n = axis == 0 ? nx_ : ny_;
  const double c = (v - lo_[axis]) * inv_;
  if (!(c > 0)) return 0;
  return c >= n ? n - 1 : static_cast<int>(c);
}

void PlaneFaceGrid::visit(int ix, int iy, const double* x, int& best, double& dmin) const {
  if (ix < 0 || ix >= nx_ || iy < 0 || iy >= ny_) return;
  const int c = ix + nx_ * iy;
  for (int k = start_[c]; k < start_[c + 1]; ++k) {
    const double dx = centre_[2 * k] - x[0], dy = centre_[2 * k + 1] - x[1];
    const double d = dx * dx + dy * dy;
    if (d < dmin) dmin = d, best = face_[k];
  }
}

int PlaneFaceGrid::near(const double* x) const {
  if (face_.empty()) return 0;
  const int cx = cell(x[0], 0), cy = cell(x[1], 1);
  int best = 0;
  double dmin = std::numeric_limits<double>::infinity();
  // Rings of cells around the point's until one holds a face, and the ring after it, which
  // may hold a nearer one.
  int found = -1;
  for (int r = 0; r <= std::max(nx_, ny_) && (found < 0 || r <= found + 1); ++r) {
    if (r == 0) {
      visit(cx, cy, x, best, dmin);
    } else {
      for (int ix = cx - r; ix <= cx + r; ++ix) {
        visit(ix, cy - r, x, best, dmin);
        visit(ix, cy + r, x, best, dmin);
      }
      for (int iy = cy - r + 1; iy <= cy + r - 1; ++iy) {
        visit(cx - r, iy, x, best, dmin);
        visit(cx + r, iy, x, best, dmin);
      }
    }
    if (found < 0 && best != 0) found = r;
  }
  return best;
}

}  // namespace dravik::detail
