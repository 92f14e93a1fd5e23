#include "core/background/boundary_localisation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/background/background_reader.h"
#include "core/foundation/exit.h"
#include "core/foundation/timer.h"
#include "core/kernel/services/local/predicates.h"
#include "core/kernel/services/mesh_walks/boundary_germs.h"
#include "core/kernel/services/mesh_walks/field_interpolation.h"
#include "core/kernel/services/mesh_walks/point_location.h"
#include "core/kernel/services/metric_algebra/log_exp.h"
#include "core/kernel/services/normals/vertex_normals.h"
#include "core/kernel/services/search/face_octree.h"

namespace {

// Work lists of the face searches when the mesh record lends none (the face octree's sizes).
constexpr int kOwnCloseOctants = 25600;
constexpr int kOwnCloseFaces = 120005;

void raise_overflow(const char* routine, const char* what) {
  std::printf("  ## ERROR: %s: THE %s OCTREE OF THE BACKGROUND IS FULL \n", routine, what);
  std::fflush(stdout);
  dravik::raise_exit(DRAVIK_EXIT_BUFFER);
}

// A block of rows as the kernel takes it.
template <class T, int N>
T* flat(T (*rows)[N]) {
  return reinterpret_cast<T*>(rows);
}

// Weights made positive and of sum 1 (left alone when they sum to nothing).
void normalise_abs(double* w, int n) {
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += std::fabs(w[i]);
  if (!(sum > 0)) return;
  for (int i = 0; i < n; ++i) w[i] = std::fabs(w[i]) / sum;
}

// The largest distance of one kind of vertex and where it was met.
struct Farthest {
  double dist = 0;
  int vertex = 0, item = 0;
  void offer(double d, int v, int it) {
    if (d > dist) dist = d, vertex = v, item = it;
  }
};

// A surface vertex lies off a background's surface when it is farther from the face it projects
// to than this share of that face's longest edge. A chord of length h in a
// curve of radius R lies h^2 / (8 R) inside it: a background of the same domain stays below an
// eighth of h while h is below R, however it is discretised.
constexpr double kOffShare = 0.5;

double length3(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// The surface vertices that lie off the background's surface: the background surface is the
// geometry the run projects the boundary on, so such a background is not the input's domain.
// (A vertex on a surface the background does not have is not located, and not moved.)
struct OffBackground {
  int off = 0, located = 0;
  double farthest = 0;
  int vertex = 0;
  void offer(double d, double h, int v) {
    ++located;
    if (!(d > kOffShare * h)) return;
    if (off++ == 0 || d > farthest) farthest = d, vertex = v;
  }
};

struct Localisation {
  DravikParser& par;
  DravikOctree& oct;
  DravikMesh& msh;
  DravikBackMesh& bak;
  DravikFaceOctree eoct{}, foct{};
  bool interpolate = false, metric = false;
  Farthest corner, line, surface;
  OffBackground cover;

  Localisation(DravikParser& p, DravikOctree& o, DravikMesh& m, DravikBackMesh& b)
      : par(p), oct(o), msh(m), bak(b) {}

  double* metric_of(int v) const { return metric ? msh.usrmet2[v - 1] : nullptr; }
  static void fail(int* row) { row[1] = row[2] = 0; }

  void corners() {
    const double icosca = 1.0 / oct.cosca;
    for (int ib = 0; ib < msh.nboun; ++ib) {
      int* row = msh.bconi[ib];
      const int v = row[0];
      if (row[3] >= 1 || v < 1 || v > msh.npoin) continue;
      int ipclo = 0, ierro = 1;
      double ipdst = 1e25;
      if (bak.npoib >= 1) {
        // Another corner first, then any boundary point.
        for (int chkbb = 1; chkbb >= 0 && ierro != 0; --chkbb) {
          const int chknr = 0;
          kr_prjpoin(&chkbb, &chknr, &bak.ndimn, &bak.nnode, &bak.nconi, &bak.nconr, &bak.npoib,
                     &bak.nboub, bak.coorb[0], bak.bbonr[0], bak.lpobb, bak.bboni[0], &oct.npoci,
                     &oct.npocr, &oct.nocta, oct.locta, oct.rocta, oct.comin, &icosca, oct.ocbox,
                     &v, &row[3], msh.coord[v - 1], &msh.bconr[ib][2], &ipclo, &ipdst, &ierro);
        }
      }
      if (ierro != 0) {
        std::printf("  kr_prjpoin: ierro %lld  iver %lld ipclo %lld (dist = %lf)\n",
                    static_cast<long long>(ierro), static_cast<long long>(v),
                    static_cast<long long>(ipclo), std::sqrt(ipdst));
        fail(row);
        continue;
      }
      if (interpolate) {
        if (double* m = metric_of(v))
          for (int k = 0; k < 6; ++k) m[k] = bak.met[ipclo - 1][k];
        const double* n = bak.bbonr[bak.lpobb[ipclo - 1] - 1] + 2;
        for (int k = 0; k < 3; ++k) msh.bconr[ib][2 + k] = n[k];
      }
      row[1] = ipclo;
      corner.offer(ipdst, v, ipclo);
    }
  }

  void lines() {
    if (par.Verbose > 3) std::printf(" --- line localization \n");
    if (bak.nedgb >= 1 &&
        dravik_EdgeOctree(bak.npoib, bak.coorb, bak.nedgb, bak.inpoeb, &eoct) != 0)
      raise_overflow("DRAVIK_LOCATEBAK", "EDGE");
    const double icosca = 1.0 / eoct.cosca;
    for (int ib = 0; ib < msh.nboun; ++ib) {
      int* row = msh.bconi[ib];
      const int v = row[0];
      if (row[3] != 1 || v < 1 || v > msh.npoin) continue;
      int ieclo = 0, ipclo = 0, ierro = 1;
      double ipdst = 0, coon[3], w[2] = {0, 0};
      if (bak.nedgb >= 1)
        kr_findgermedg(&bak.ndimn, &bak.npoib, &bak.nedgb, bak.coorb[0], bak.inpoeb[0], bak.ledgb,
                       eoct.comin, &icosca, eoct.ocbox, &eoct.nfoci, &eoct.nfocr, &eoct.noctf,
                       eoct.loctf, eoct.roctf, &v, &row[4], msh.coord[v - 1], &ieclo, &ipclo,
                       &ipdst, coon, w, &ierro);
      if (ierro != 0 || ieclo < 1) {
        fail(row);
        continue;
      }
      const int* ends = bak.inpoeb[ieclo - 1];
      if (interpolate) {
        normalise_abs(w, 2);
        if (double* m = metric_of(v)) {
          const int two = 2;
          interpmet(&bak.npoib, &two, ends, bak.met[0], w, m);
        }
        double n[3], len = 0;
        for (int k = 0; k < 3; ++k)
          n[k] = w[0] * bak.bbonr[bak.lpobb[ends[0] - 1] - 1][2 + k] +
                 w[1] * bak.bbonr[bak.lpobb[ends[1] - 1] - 1][2 + k];
        normvec3(n, &msh.bconr[ib][2], &len);
      }
      row[1] = w[0] > w[1] ? ends[0] : ends[1];
      row[2] = ieclo;
      line.offer(ipdst, v, ieclo);
    }
    dravik_FreeEdgeOctree(&eoct);
  }

  void surfaces(const std::vector<char>& present) {
    if (bak.nfacb >= 1 && dravik_FaceOctree(bak.npoib, bak.coorb, bak.nfacb, bak.bfacb, &foct) != 0)
      raise_overflow("DRAVIK_LOCATEBAK", "FACE");
    const double icosca = 1.0 / foct.cosca;
    // The record's edge lists serve as the search lists when it has them.
    std::vector<int> own;
    int* lcloo = msh.ledg1;
    int* lclof = msh.ledg2;
    int mcloo = msh.medge, mclof = msh.medge;
    if (lcloo == nullptr || lclof == nullptr || msh.medge < 1) {
      own.assign(kOwnCloseOctants + kOwnCloseFaces, 0);
      lcloo = own.data();
      lclof = own.data() + kOwnCloseOctants;
      mcloo = kOwnCloseOctants;
      mclof = kOwnCloseFaces;
    }
    for (int ib = 0; ib < msh.nboun; ++ib) {
      int* row = msh.bconi[ib];
      const int v = row[0];
      if (!(row[3] == 2 || row[1] == 0) || v < 1 || v > msh.npoin) continue;
      const int ref = row[3] == 2 ? row[4] : 0;
      if (ref > 0 && (ref >= static_cast<int>(present.size()) || present[ref] == 0)) {
        fail(row);
        continue;
      }
      int ifclo = 0, ipclo = 0, ierro = 1;
      double coon[3], ipdst = 1e30, ifdst = 1e30, w[3] = {0, 0, 0};
      if (bak.nfacb >= 1)
        kr_findgermfac(&bak.ndimn, &bak.npoib, &bak.nfacb, bak.coorb[0], bak.bfacb[0], bak.fsufb[0],
                       bak.lfasb, bak.rface[0], &bak.mark, bak.fmark, foct.comin, &icosca,
                       foct.ocbox, &foct.nfoci, &foct.nfocr, &foct.noctf, foct.loctf, foct.roctf,
                       &mcloo, lcloo, &mclof, lclof, &v, &ref, msh.coord[v - 1], &msh.bconr[ib][2],
                       &ifclo, &ipclo, coon, &ipdst, &ifdst, w, &ierro);
      if (ierro != 0 || ifclo < 1) {
        std::printf("  kr_prjsurf: ierro %lld  iver %lld ipclo %lld (dist = %lf) ifac %lld,%lf\n",
                    static_cast<long long>(ierro), static_cast<long long>(v),
                    static_cast<long long>(ipclo), ipdst, static_cast<long long>(ifclo), ifdst);
        fail(row);
        continue;
      }
      const int* tri = bak.bfacb[ifclo - 1];
      const double* x[3] = {bak.coorb[tri[0] - 1], bak.coorb[tri[1] - 1], bak.coorb[tri[2] - 1]};
      cover.offer(ipdst, std::max({length3(x[0], x[1]), length3(x[1], x[2]), length3(x[2], x[0])}),
                  v);
      if (interpolate) {
        normalise_abs(w, 3);
        if (double* m = metric_of(v)) {
          const int three = 3;
          interpmet(&bak.npoib, &three, tri, bak.met[0], w, m);
        }
        kr_finormal(&bak.npoib, &bak.nboub, &bak.nconi, &bak.nconr, bak.lpobb, bak.bboni[0],
                    bak.bbonr[0], tri, w, bak.rface[ifclo - 1], &msh.bconr[ib][2]);
      }
      row[1] = ipclo;
      row[2] = ifclo;
      surface.offer(ipdst, v, ifclo);
    }
    dravik_FreeEdgeOctree(&foct);
  }

  // A background read from a file that does not hold the input's boundary ends the run with
  // code 14 before any work, saying how much of the boundary it misses.
  void refuse_uncovered() const {
    if (par.BakNam == nullptr || cover.off == 0) return;
    int named = cover.vertex;
    if (msh.lpoin != nullptr)
      for (int i = 1; i <= msh.npoin; ++i)
        if (msh.lpoin[i - 1] == cover.vertex) named = i;
    std::fflush(stdout);
    std::fprintf(stderr,
                 "  ## ERROR: DRAVIK: THE BACKGROUND MESH %s DOES NOT HOLD THE BOUNDARY OF THE "
                 "INPUT: ITS SURFACE IS THE GEOMETRY THE BOUNDARY IS PROJECTED ON \n",
                 par.BakNam);
    std::fprintf(stderr,
                 "  %d OF %d SURFACE VERTICES LIE OFF ITS SURFACE, UP TO %lg AWAY (VERTEX %d) \n",
                 cover.off, cover.located, cover.farthest, named);
    dravik::raise_exit(DRAVIK_EXIT_IO);
  }

  void report(mytime& octree_time, mytime& local_time) {
    std::printf("  Maximal distance corners to corners    %le \n", std::sqrt(corner.dist));
    std::printf("  Maximal distance lines   to lines      %le \n", line.dist);
    if (line.vertex > 0) {
      const int* e = bak.inpoeb[line.item - 1];
      std::printf("    Point %d localized on edge %d %d \n", line.vertex, e[0], e[1]);
    }
    std::printf("  Maximal distance to background surface %lg \n", surface.dist);
    if (surface.vertex > 0) {
      const int* t = bak.bfacb[surface.item - 1];
      std::printf("    Point %d localized on face %d %d %d \n", surface.vertex, t[0], t[1], t[2]);
    }
    if (interpolate) {
      std::printf("  %d Surface metrics interpolated from back \n", msh.nboun);
      std::printf("  %d normals         interpolated from back \n", msh.nboun);
    }
    std::printf("  Building Octree   ");
    printChrono(&octree_time);
    std::printf("  Localisation      ");
    printChrono(&local_time);
  }
};

}  // namespace

extern "C" {

int dravik_locateBak(int /*iSame*/, DravikParser* par, DravikOctree* oct, DravikMesh* msh,
                     DravikBackMesh* bak) {
  if (par == nullptr || oct == nullptr || msh == nullptr || bak == nullptr) return 0;
  Localisation l(*par, *oct, *msh, *bak);
  l.interpolate = par->SurfTyp == 3;
  l.metric = l.interpolate && par->SurfMet == 1 && msh->usrmet2 != nullptr;
  dravik::run_entry(
      [&] {
        mytime octree_time, local_time;
        initTime(&octree_time);
        initTime(&local_time);
        chrono(1, &octree_time);
        if (dravik_Octree(bak->npoib, bak->lpobb, bak->coorb, oct) != 0 && bak->npoib >= 1)
          raise_overflow("DRAVIK_LOCATEBAK", "POINT");
        chrono(2, &octree_time);
        chrono(1, &local_time);

        // Germ triangles of the background points, the surfaces flagged for adaptation last.
        std::vector<char> present(static_cast<std::size_t>(msh->nsurf > 0 ? msh->nsurf : 0) + 1, 0);
        auto in_range = [&](int r) { return r >= 1 && r <= msh->nsurf; };
        for (int pass = 0; pass < 2; ++pass) {
          for (int i = 1; i <= bak->nfacb; ++i) {
            const int r = bak->lfasb[i - 1];
            if (!in_range(r) || (pass == 1 && (msh->tagsrf == nullptr || msh->tagsrf[r] == 0)))
              continue;
            present[r] = 1;
            for (int k = 0; k < 3; ++k) bak->base[bak->bfacb[i - 1][k] - 1] = i;
          }
        }
        l.corners();
        l.lines();
        l.surfaces(present);
        chrono(2, &local_time);
        if (par->Verbose >= 1) l.report(octree_time, local_time);
        l.refuse_uncovered();
      },
      [&] {
        dravik_FreeEdgeOctree(&l.eoct);
        dravik_FreeEdgeOctree(&l.foct);
      });
  return 1;
}

int dravik_mapRef(DravikParser* par, DravikMesh* msh) {
  if (par == nullptr || msh == nullptr) return 0;
  DravikBackMesh bak;
  dravik_IniBackMsh(&bak);
  DravikFaceOctree foct{};
  dravik::run_entry(
      [&] {
        dravik_ReadBackMsh(par, &bak, msh);
        if (bak.nfacb < 1) return;
        if (dravik_FaceOctree(bak.npoib, bak.coorb, bak.nfacb, bak.bfacb, &foct) != 0)
          raise_overflow("DRAVIK_MAPREF", "FACE");
        const double icosca = 1.0 / foct.cosca;
        const int three = 3, iprin = 0;
        for (int i = 0; i < msh->nface; ++i) {
          // The fourth column names the face's tetrahedron; its reference is in lfasu.
          const int* face = msh->bface[i];
          if (face[0] <= 0 || msh->lfasu[i] != 1) continue;
          double g[3], q[3];
          for (int k = 0; k < 3; ++k) {
            g[k] = (msh->coord[face[0] - 1][k] + msh->coord[face[1] - 1][k] +
                    msh->coord[face[2] - 1][k]) /
                   3.0;
            q[k] = (g[k] - foct.comin[k]) * icosca;
          }
          int ncloo = 0, nclof = 0, ierro = 0;
          closoc30(&three, &foct.nfoci, &foct.nfocr, &foct.mcloo, &ncloo, &foct.noctf, foct.lcloo,
                   foct.loctf, foct.roctf, q, q, &iprin, &ierro);
          if (ierro != 0) continue;
          transfaoc(&foct.nfoci, &foct.mclof, &nclof, &foct.noctf, &ncloo, foct.lclof, foct.loctf,
                    foct.lcloo, &ierro);
          filfabbox(&three, &foct.n2dim, &foct.mclof, &nclof, &bak.nfacb, foct.lclof, foct.lclf1,
                    foct.rfabx, q, q);
          int best = 0;
          double dbest = 0;
          for (int j = 0; j < nclof; ++j) {
            const int t = foct.lclof[j];
            double dist = 0, bary[3], coon[3];
            int ans = 0, icase = 0;
            isinface2loc(&three, &bak.npoib, bak.coorb[0], bak.bfacb[t - 1], bak.rface[t - 1], g,
                         &dist, bary, coon, &ans, &icase);
            if (ans == 1 && (best == 0 || dist < dbest)) best = t, dbest = dist;
          }
          if (best > 0) msh->lfasu[i] = bak.lfasb[best - 1];
        }
      },
      [&] {
        dravik_FreeEdgeOctree(&foct);
        dravik_FreeBackMsh(&bak);
      });
  dravik_FreeEdgeOctree(&foct);
  dravik_FreeBackMsh(&bak);
  return 1;
}

int dravik_itpbk(DravikMesh* msh, int netot, double* unkno, double* unbak) {
  if (msh == nullptr || unkno == nullptr || unbak == nullptr || msh->gerbk == nullptr ||
      msh->coobk == nullptr)
    return -1;
  return dravik::detail::interpolate_fields(
      &msh->ndimn, &msh->nnode, &msh->nconi, &msh->npoin, &msh->nboun, &netot, flat(msh->coord),
      msh->lpoib, flat(msh->bconi), unkno, msh->gerbk, &msh->npobk, &msh->nfabk, &msh->nelbk,
      flat(msh->coobk), flat(msh->bfabk), flat(msh->fsubk), msh->lfabk, flat(msh->rfabk),
      flat(msh->intbk), flat(msh->esubk), msh->fmrbk, msh->tmrbk, &msh->marbk, unbak);
}

}  // extern "C"
