// Kernel-callable mesh, solution, direction and displacement readers on the line access of the
// mesh-file library. Each checks the file's counts (and line size) against what the caller
// holds before it writes a row, and closes what it opened on every way out.
#include "core/io/kernel_readers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/foundation/table.h"
#include "core/io/mesh_readers.h"
#include "core/io/metric_readers.h"
#include "core/io/solution_file.h"
#include "core/io/writer_frame.h"
#include "trellio/trellio.h"

namespace {

using dravik::detail::say_progress;
using dravik::detail::SolFile;

bool opens(const char* name) {
  int ver = 0, dim = 0;
  const int64_t h = ZmfOpenMesh(name, ZmfRead, &ver, &dim);
  if (h) ZmfCloseMesh(h);
  return h != 0;
}

// The name as given when it holds `tag`, else the first of name+ext1, name+ext2 that opens.
bool pick_name(const dravik::detail::WriterName& base, const char* tag, const char* ext1,
               const char* ext2, std::string& out) {
  if (!base.fits()) return false;
  if (base.contains(tag)) {
    out = base.c_str();
    return true;
  }
  for (const char* ext : {ext1, ext2}) {
    dravik::detail::WriterName n = base;
    n.append(ext);
    if (n.fits() && opens(n.c_str())) {
      out = n.c_str();
      return true;
    }
  }
  return false;
}

int nul_length(const char* name) { return name ? static_cast<int>(strnlen(name, 2056)) : 0; }

// The coordinates of every vertex of an open mesh into xyz(3, nv).
bool read_xyz(SolFile& f, int nv, std::vector<double>& xyz) {
  xyz.assign(3 * static_cast<size_t>(nv), 0.0);
  if (nv > 0 && ZmfGotoKwd(f.h, ZmfVertices) != 1) return false;
  for (int i = 0; i < nv; ++i) {
    double* x = &xyz[3 * static_cast<size_t>(i)];
    int ok;
    if (f.ver == 1) {
      float y[3];
      int r;
      ok = ZmfGetLin(f.h, ZmfVertices, &y[0], &y[1], &y[2], &r);
      for (int k = 0; k < 3; ++k) x[k] = y[k];
    } else if (f.ver >= 4) {
      int64_t r;
      ok = ZmfGetLin(f.h, ZmfVertices, &x[0], &x[1], &x[2], &r);
    } else {
      int r;
      ok = ZmfGetLin(f.h, ZmfVertices, &x[0], &x[1], &x[2], &r);
    }
    if (ok != 1) return false;
  }
  return true;
}

void read_disp(int mpoin, const int* ledg1, int* bldat, int mldat, int mlnor, int* nlnor,
               double* blnor, int* ok) {
  {
    // The message names this reader, so the redirect file is probed here first.
    FILE* in = std::fopen("dravik.inp.file", "r");
    if (!in) {
      std::printf("  ## ERROR: CANNOT OPEN FILE dravik.inp.file IN ZMFREADDISP\n");
      return;
    }
    std::fclose(in);
  }
  std::string name;
  if (!dravik::detail::redirected_name(name)) return;
  SolFile f(name.c_str());
  if (!f.h) return;
  if (f.dim != 3) {
    std::fprintf(stderr, "  ## ERROR: ZMFREADDISP: WRONG DIMENSION NUMBER. IGNORED\n");
    return;
  }
  const int nv = f.count(ZmfVertices);
  if (nv < 0) {
    std::printf("  ## ERROR: ZMFREADDISP: WRONG NUMBER OF POINTS %d %d\n", nv, mpoin);
    return;
  }
  // Target vertices beyond the mesh's have no layer point to move: they are not read.
  const int nt = std::min(nv, mpoin);
  int marked = 0;
  for (int i = 0; i < nt; ++i) {
    if (ledg1[i] < 0) {
      std::printf("  ## ERROR: ZMFREADDISP: INVALID POINT %d AT VERTEX %d\n", ledg1[i], i + 1);
      return;
    }
    if (ledg1[i] > 0) ++marked;
  }
  if (*nlnor < 0 || marked > mlnor - *nlnor) {
    std::printf("  ## ERROR: ZMFREADDISP: TOO MANY DISPLACEMENTS %d %d\n", *nlnor + marked, mlnor);
    return;
  }
  // Read everything first, so a damaged file leaves the caller's arrays as they were.
  std::vector<double> xyz;
  if (!read_xyz(f, nv, xyz)) return;
  auto bl = dravik::table(bldat, mldat);
  auto nor = dravik::table(blnor, 3);
  for (int i = 1; i <= nt; ++i) {
    const int k = ledg1[i - 1];
    if (k == 0) continue;
    ++*nlnor;
    bl(3, k) = 1;
    bl(4, k) = *nlnor;
    for (int c = 1; c <= 3; ++c) nor(c, *nlnor) = xyz[3 * static_cast<size_t>(i - 1) + c - 1];
  }
  *ok = 1;
}

void read_dir(const char* name, int len, int mpoin, const int* lpnew, double* dir, int* ok) {
  const dravik::detail::WriterName base(name, len);
  std::string fil;
  if (!pick_name(base, ".sol", ".sol", ".solb", fil)) return;
  SolFile f(fil.c_str());
  if (!f.h || !f.header_ok()) return;
  if (f.nlin != mpoin) {
    std::printf("  ## ERROR: ZMFREADDIR2: WRONG NUMBER OF POINTS %d %d\n", static_cast<int>(f.nlin),
                mpoin);
    return;
  }
  if (f.siz < 6) {
    std::printf("  ## ERROR: ZMFREADDIR2: TOO FEW VALUES PER LINE %d (6 NEEDED)\n", f.siz);
    return;
  }
  for (int i = 1; i <= mpoin; ++i) {
    if (lpnew[i - 1] < 1 || lpnew[i - 1] > mpoin) {
      std::printf("  ## ERROR: ZMFREADDIR2: INVALID VERTEX NUMBER %d AT LINE %d\n", lpnew[i - 1],
                  i);
      return;
    }
  }
  say_progress("  %% %s OPENED netot=%d, npoin=%d\n", fil.c_str(), f.siz, mpoin);
  if (mpoin > 0 && !f.start()) return;
  auto rows = dravik::table(dir, 6);
  for (int i = 1; i <= mpoin; ++i) {
    const double* v = f.next();
    if (!v) return;
    for (int k = 1; k <= 6; ++k) rows(k, lpnew[i - 1]) = v[k - 1];
  }
  if (f.ver == 1) std::printf("  ## WARNING: SOLUTION IN FLOAT, MAY LOST IN PRECISION ");
  std::fflush(stdout);
  *ok = 1;
}

void read_soli(const char* name, int len, int ndimn, int npoin, int* unkno, int* ierro) {
  std::fflush(stdout);
  const dravik::detail::WriterName fil(name, len);
  if (!fil.fits()) return;
  SolFile f(fil.c_str());
  if (!f.h || f.dim != ndimn) return;
  std::printf("   %% %s OPENED\n", fil.c_str());
  if (!f.header_ok() || f.nlin != npoin || f.siz < 1) return;
  if (npoin > 0 && !f.start()) return;
  for (int i = 0; i < npoin; ++i) {
    const double* v = f.next();
    // The integer must be representable, or the conversion is undefined.
    if (!v || !(v[0] > INT_MIN - 1.0 && v[0] < INT_MAX + 1.0)) return;
    unkno[i] = static_cast<int>(v[0]);
  }
  *ierro = 0;
}

void read_sol(const char* name, int len, int ndimn, int ite, int netot, int mpoin, double* unkno,
              int* ok) {
  dravik::detail::WriterName fil(name, len);
  fil.append(".");
  fil.append_number(ite);
  fil.append(".solb");
  if (!fil.fits()) return;
  SolFile f(fil.c_str());
  if (!f.h || !f.header_ok()) return;
  if (f.nlin != mpoin) {
    std::printf("  ## ERROR: ZMFREADSOL: WRONG NUMBER OF POINTS %d %d\n", static_cast<int>(f.nlin),
                mpoin);
    return;
  }
  if (f.siz != netot) {
    std::printf("  ## ERROR: ZMFREADSOL: WRONG NUMBER OF SOLUTION FIELDS %d %d\n", f.siz, netot);
    return;
  }
  std::printf("   %% Input %s sol ndimn=%d, netot=%d, mpoin=%d\n", fil.c_str(), ndimn, netot,
              mpoin);
  std::fflush(stdout);
  if (mpoin > 0 && !f.start()) return;
  for (int i = 0; i < mpoin; ++i) {
    const double* v = f.next();
    if (!v) return;
    std::memcpy(unkno + static_cast<size_t>(i) * netot, v, sizeof(double) * netot);
  }
  *ok = 1;
}

}  // namespace

void dravik::detail::read_displacements(int* mpoin, int* ledg1, int* bldat, int mldat, int* mlnor,
                                        int* nlnor, double* blnor, int* ok) {
  *ok = 0;
  dravik::run_entry([&] { read_disp(*mpoin, ledg1, bldat, mldat, *mlnor, nlnor, blnor, ok); });
}

bool dravik::detail::pick_mesh_name(const char* name, std::string& out) {
  if (!name) return false;
  const WriterName base(name, nul_length(name));
  return pick_name(base, ".mesh", ".meshb", ".mesh", out);
}

extern "C" {

void zmfmeshsize(const char* name, int* NbrVer, int* NbrTet, int* NbrTri, int* ok, int len) {
  (void)len;
  *ok = 0;
  dravik::run_entry([&] {
    std::string fil;
    if (!dravik::detail::pick_mesh_name(name, fil)) return;
    xmple_zmfmeshsize(fil.c_str(), NbrVer, NbrTet, NbrTri, ok, static_cast<int>(fil.size()));
  });
}

void zmfreadmesh(const char* name, int* ndimn, int* mpoin, int* melem, int* mface, double* coord,
                 int* intmat, int* bface, int* lfasu, int* ok, int len) {
  (void)len;
  *ok = 0;
  dravik::run_entry([&] {
    std::string fil;
    if (!dravik::detail::pick_mesh_name(name, fil)) return;
    xmple_zmfreadmesh(fil.c_str(), ndimn, mpoin, melem, mface, coord, intmat, bface, lfasu, ok,
                      static_cast<int>(fil.size()));
  });
}

void zmfreaddirname2(const char* name, int* ndimn, int* mpoin, int* lpnew, double* dir, int* ok,
                     int len) {
  (void)ndimn;
  *ok = 0;
  if (!name || len <= 0 || !lpnew || !dir) return;
  dravik::run_entry([&] { read_dir(name, len, *mpoin, lpnew, dir, ok); });
}

void zmfreaddisp(int* mpoin, int* ledg1, int* bldat, int* mlnor, int* nlnor, double* blnor,
                 int* ok) {
  dravik::detail::read_displacements(mpoin, ledg1, bldat, 9, mlnor, nlnor, blnor, ok);
}

void zmfredsoli(const char* name, int* ndimn, int* npoin, int* unkno, int* ierro, int len) {
  *ierro = 1;
  if (!name) return;
  dravik::run_entry([&] { read_soli(name, len, *ndimn, *npoin, unkno, ierro); });
}

void zmfreadsol(const char* name, int* ndimn, int* ite, int* netot, int* mpoin, double* unkno,
                int* ok, int len) {
  *ok = 0;
  if (!name || *netot < 1) return;
  dravik::run_entry([&] { read_sol(name, len, *ndimn, *ite, *netot, *mpoin, unkno, ok); });
}

}  // extern "C"
