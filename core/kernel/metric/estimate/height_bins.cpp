#include "core/kernel/metric/estimate/height_bins.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/process_stops.h"
#include "core/foundation/table.h"
#include "core/io/flow_solver_files.h"
#include "core/kernel/base/common/kernel_state.h"

namespace dravik::detail {

namespace {

namespace f = ffmt;
using Line = ffmt::List;

// The channel of the inspection files.
constexpr int kMarkingChannel = 61;

// Writes text as the whole file name; a file that cannot be written ends the run with 14.
void write_text(const std::string& name, const std::string& text) {
  if (!open_flow_channel(kMarkingChannel, name.c_str())) {
    (Line() << "  ## ERROR: CANNOT CREATE FILE " << name.c_str()).write();
    raise_write_failure(name.c_str());
  }
  FILE* out = flow_channel(kMarkingChannel);
  if (std::fputs(text.c_str(), out) < 0) drop_flow_channel(kMarkingChannel);
  if (!close_flow_channel(kMarkingChannel)) raise_write_failure(name.c_str());
}

std::string process_suffix() {
  if (mpp_info.nproc < 2 || mpp_info.iproc < 0 || mpp_info.iproc > 9999) return "";
  char s[8];
  std::snprintf(s, sizeof s, ".p%04d", mpp_info.iproc);
  return s;
}

std::string point_line(int k, const double* x) {
  return f::I(k, 8) + f::E(x[0], 20, 10) + f::E(x[1], 20, 10) + f::E(x[2], 20, 10) + "\n";
}

}  // namespace

void bin_centre(int n, int nbinx, const double* xminv, const double* xscal, double* xy) {
  const int ix = (n - 1) % nbinx, iy = (n - 1) / nbinx;
  xy[0] = xminv[0] + (ix + 0.5) / xscal[0];
  xy[1] = xminv[1] + (iy + 0.5) / xscal[1];
}

}  // namespace dravik::detail

namespace f = dravik::ffmt;
using Line = dravik::ffmt::List;

extern "C" {

void makebin2dp(const int* mbins, const double* dxbin, int* nbinx, int* nbiny, int* nbins,
                double* xminv, const double* xmaxv, double* xscal) {
  (Line() << " entering makebin2dp: xminv/xmaxv(1)= " << xminv[0] << xmaxv[0]).write();
  (Line() << "                      xminv/xmaxv(2)= " << xminv[1] << xmaxv[1]).write();
  (Line() << "                      dxbin= " << *dxbin).write();
  const bool wished = *dxbin > 1.0e-14;
  double deltx = 1.1 * (xmaxv[0] - xminv[0]), delty = 1.1 * (xmaxv[1] - xminv[1]);
  const double dlmin = 0.01 * std::max(deltx, delty);
  deltx = std::max(deltx, dlmin);
  delty = std::max(delty, dlmin);
  double dxinv = std::sqrt(*mbins / (deltx * delty));
  if (wished) dxinv = std::min(dxinv, 1 / *dxbin);
  *nbinx = std::max(1, static_cast<int>(deltx * dxinv));
  *nbiny = std::max(1, static_cast<int>(delty * dxinv));
  const int mbinc = (8 * *mbins) / 10, mtry = std::max({20, *nbinx, *nbiny});
  bool accepted = false;
  for (int itry = 1; itry <= mtry && !accepted; ++itry) {
    *nbins = *nbinx * *nbiny;
    (Line() << " nbinx,nbiny= " << *nbinx << *nbiny).write();
    if (*nbins >= *mbins) {
      *nbinx = std::max(1, *nbinx - 1);
      *nbiny = std::max(1, *nbiny - 1);
    } else if (*nbins < mbinc && !wished && itry < mtry - 1) {
      ++*nbinx;
      ++*nbiny;
    } else {
      accepted = true;
    }
  }
  if (!accepted) {
    (Line() << " error in makebin2dp: could not converge").write();
    (Line() << " mbins,mbinc,dxbin= " << *mbins << mbinc << *dxbin).write();
    (Line() << " nbinx,nbiny= " << *nbinx << *nbiny).write();
    (Line() << " ==> stopped").write();
    stop_vik();
  }
  double dx1 = *nbinx / deltx, dy1 = *nbiny / delty;
  if (wished) {
    dx1 = std::min(dx1, 1 / *dxbin);
    dy1 = std::min(dy1, 1 / *dxbin);
  }
  dxinv = std::min(dx1, dy1);
  for (int k = 0; k < 2; ++k) xminv[k] -= 0.05 * (xmaxv[k] - xminv[k]);
  xscal[0] = xscal[1] = dxinv;
  (Line() << " in makebin2dp:").write();
  std::printf(" nbinx,nbiny= %s%s\n", f::I(*nbinx, 10).c_str(), f::I(*nbiny, 10).c_str());
  std::printf(" mbins,nbins= %s%s\n", f::I(*mbins, 10).c_str(), f::I(*nbins, 10).c_str());
  std::printf(" dx,dy      = %s%s\n", f::E(1 / dxinv, 15, 7).c_str(),
              f::E(1 / dxinv, 15, 7).c_str());
}

void mimxzbins(const int* /*ndimn*/, const int* nnofa, const int* /*npoin*/, const int* nface,
               const int* nbinx, const int* nbiny, const int* nbins, const double* xminv,
               const double* xscal, const double* cfact, int* lbins, double* zbmin, double* zbmax,
               const int* bface, const int* lface, const double* coord) {
  for (int n = 0; n < *nbins; ++n) {
    lbins[n] = 0;
    zbmin[n] = 1.0e15;
    zbmax[n] = -1.0e15;
  }
  const double dxsiz = 0.5 / xscal[0], dysiz = 0.5 / xscal[1];
  const auto bf = dravik::table(bface, *nnofa);
  const auto x = dravik::table<3>(coord);
  auto cell = [](double v, double lo, double scale, int n) {
    return std::clamp(static_cast<int>((v - lo) * scale), 0, n - 1);
  };
  for (int fc = 1; fc <= *nface; ++fc) {
    if (lface[fc - 1] != 1) continue;
    double lo[3] = {DBL_MAX, DBL_MAX, DBL_MAX}, hi[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 3; ++k) {
        lo[k - 1] = std::min(lo[k - 1], x(k, bf(j, fc)));
        hi[k - 1] = std::max(hi[k - 1], x(k, bf(j, fc)));
      }
    const double dadd = *cfact * std::max(hi[0] - lo[0], hi[1] - lo[1]);
    const double ax = std::min(dadd, dxsiz), ay = std::min(dadd, dysiz);
    const int ix0 = cell(lo[0] - ax, xminv[0], xscal[0], *nbinx);
    const int ix1 = cell(hi[0] + ax, xminv[0], xscal[0], *nbinx);
    const int iy0 = cell(lo[1] - ay, xminv[1], xscal[1], *nbiny);
    const int iy1 = cell(hi[1] + ay, xminv[1], xscal[1], *nbiny);
    for (int iy = iy0; iy <= iy1; ++iy)
      for (int ix = ix0; ix <= ix1; ++ix) {
        const int n = iy * *nbinx + ix;
        lbins[n] = 1;
        zbmin[n] = std::min(zbmin[n], lo[2]);
        zbmax[n] = std::max(zbmax[n], hi[2]);
      }
  }
}

void rmimxptslst(const int* ndimn, const int* /*npoin*/, const int* nplst, const int* lplst,
                 const double* coord, double* xminv, double* xmaxv) {
  const auto x = dravik::table(coord, *ndimn);
  for (int k = 0; k < *ndimn; ++k) {
    xminv[k] = DBL_MAX;
    xmaxv[k] = -DBL_MAX;
  }
  for (int i = 0; i < *nplst; ++i)
    for (int k = 1; k <= *ndimn; ++k) {
      xminv[k - 1] = std::min(xminv[k - 1], x(k, lplst[i]));
      xmaxv[k - 1] = std::max(xmaxv[k - 1], x(k, lplst[i]));
    }
}

void rmimxleptslst(const int* /*ndimn*/, const int* /*npoin*/, const int* nplst, const int* lplst,
                   const double* rplen, double* rpmin, double* rpmax, double* rpave) {
  *rpmin = DBL_MAX;
  *rpmax = 0;
  double sum = 0;
  for (int i = 0; i < *nplst; ++i) {
    const double r = rplen[lplst[i] - 1];
    *rpmin = std::min(*rpmin, r);
    *rpmax = std::max(*rpmax, r);
    sum += r;
  }
  *rpave = *nplst > 0 ? sum / *nplst : 0;
  std::printf(" exiting rmimxleptslst: nplst= %s\n", f::I(*nplst, 10).c_str());
  std::printf(" rpmin,rpmax,rpave= %s%s%s\n", f::E(*rpmin, 12, 4).c_str(),
              f::E(*rpmax, 12, 4).c_str(), f::E(*rpave, 12, 4).c_str());
}

void outmarkfac(const int* /*ndimn*/, const int* nnofa, const int* npoin, const int* nface,
                const int* bface, const int* lface, int* lpoin, int* lpoil, const double* coord) {
  const auto bf = dravik::table(bface, *nnofa);
  const auto x = dravik::table<3>(coord);
  for (int ip = 0; ip < *npoin; ++ip) lpoin[ip] = 0;
  int nmark = 0, nlocal = 0;
  for (int fc = 1; fc <= *nface; ++fc)
    if (lface[fc - 1] == 1) {
      ++nmark;
      for (int j = 1; j <= 3; ++j) lpoin[bf(j, fc) - 1] = 1;
    }
  if (nmark == 0) {
    (Line() << " warning: no faces marked").write();
    (Line() << " ==> exited").write();
    return;
  }
  for (int ip = 1; ip <= *npoin; ++ip)
    if (lpoin[ip - 1] != 0) {
      lpoin[ip - 1] = ++nlocal;
      lpoil[nlocal - 1] = ip;
    }
  dravik::run_entry([&] {
    const std::string name = "body.faces" + dravik::detail::process_suffix();
    (Line() << " writing body faces into file body.faces").write();
    std::string text =
        " nface npoin (marked faces)\n" + f::I(nmark, 8) + f::I(nlocal, 8) + "\n bface\n";
    int k = 0;
    for (int fc = 1; fc <= *nface; ++fc)
      if (lface[fc - 1] == 1)
        text += f::I(++k, 10) + f::I(lpoin[bf(1, fc) - 1], 10) + f::I(lpoin[bf(2, fc) - 1], 10) +
                f::I(lpoin[bf(3, fc) - 1], 10) + "\n";
    text += " coordinates of the points\n";
    for (int l = 1; l <= nlocal; ++l) text += dravik::detail::point_line(l, x.col(lpoil[l - 1]));
    dravik::detail::write_text(name, text);
  });
}

void outrembinz(const int* nbins, const int* nbinx, const int* /*nbiny*/, const int* ndump,
                const int* lbins, const double* zbmax, const double* xminv, const double* xscal) {
  dravik::run_entry([&] {
    std::string name = "remaining.bins";
    if (*ndump >= 0 && *ndump <= 9999) {
      char num[8];
      std::snprintf(num, sizeof num, ".%04d", *ndump);
      name += num;
    }
    (Line() << " writing remaining bins into file:").write();
    (Line() << " " << name.c_str()).write();
    std::string text = " nface nbins\n" + f::I(1, 8) + f::I(*nbins, 8) + "\n bface\n" +
                       f::I(1, 10) + f::I(1, 10) + f::I(2, 10) + f::I(3, 10) +
                       "\n coordinates of the bin centroids\n";
    for (int i = 1; i <= *nbins; ++i) {
      double c[3];
      dravik::detail::bin_centre(lbins[i - 1], *nbinx, xminv, xscal, c);
      c[2] = zbmax[i - 1];
      text += dravik::detail::point_line(i, c);
    }
    dravik::detail::write_text(name, text);
  });
}

}  // extern "C"
