#include "core/kernel/layers/layer_columns/column_builder.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/dumps/volume_dumps.h"
#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/hash_faces.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/mesh_records.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/layers/layer_columns/column_configurations.h"
#include "core/kernel/layers/layer_columns/column_swaps.h"
#include "core/kernel/layers/layer_columns/layer_links.h"
#include "core/kernel/layers/layer_prisms/prism_building.h"
#include "core/kernel/services/local/checkers.h"
#include "core/kernel/services/meshdb/meshdb.h"
#include "core/kernel/services/quality/volume.h"
#include "core/kernel/services/topology/topology.h"

namespace dravik::detail {
namespace {

using ffmt::List;
using kernel::lnofa;

constexpr int kBallRoom = 500;
constexpr int kLayerReference = 10000;

// The records of one layer build, and the edge, column and prism arrays beside them.
struct ColumnBuild {
  VolumeMesh mesh;
  Boundary bnd;  // rface: the face normals
  Measures meas;
  Stamps stamps;
  // The surface edges, and two work lists over them.
  int nedge;
  int* esufa;
  const int *inpoed, *ledge;
  const double* vedge;
  int *ledg1, *ledg2;
  // The surfaces that carry the layer.
  int nsurf;
  const int* blref;
  // The columns: point records, their links, normals and germ faces.
  int mldat, nlcob, nplay, nlnor;
  const int* bldat;
  int *blprv, *blnxt, *blcob, *fbase;
  const double *blnor, *blsiz, *blfac;
  // The prisms, the colours of their faces and the reference of the new ones.
  int mpris;
  int *npris, *blpris, *colfac, *irefnew;
  int nfabo;
  const int* lfabo;  // null: the wall faces 1..nfac0
};

// What differs between the builder's messages and the extrusion's.
struct BuildWords {
  const char* mpoin;
  const char* size;
  const char* mboun;
  const char* germ;
  const char* ballfr;
  const char* ball_edge;
  const char* not_in_edge;
  OrienWords orien;
  const char* invalid;
  const char* melem;
  const char* mprism;
  const char* mface;
  const char* config;
  bool close;  // caps, side faces, links and swaps
};

[[noreturn]] void stop(int code) { raise_exit(code); }

struct Builder {
  ColumnBuild& b;
  const BuildWords& w;
  int npoi0 = 0, nbou0 = 0, nele0 = 0, nfac0 = 0;

  int& tet(int j, int e) const { return b.mesh.intmat[4 * (e - 1) + j - 1]; }
  int& nb(int j, int e) const { return b.mesh.esuel[4 * (e - 1) + j - 1]; }
  int& face(int j, int f) const { return b.bnd.bface[4 * (f - 1) + j - 1]; }
  int& link(int j, int f) const { return b.bnd.fsufa[4 * (f - 1) + j - 1]; }
  int& edge_of(int j, int f) const { return b.esufa[4 * (f - 1) + j - 1]; }
  const int* column(int ipl) const { return b.bldat + b.mldat * (ipl - 1); }
  int& bci(int j, int nb_) const { return b.bnd.bconi[b.mesh.nconi * (nb_ - 1) + j - 1]; }
  int& cob(int j, int n) const { return b.blcob[b.nlcob * (n - 1) + j - 1]; }
  bool layered(int f) const {
    const int r = b.bnd.lfasu[f - 1];
    return r >= 1 && r <= b.nsurf && b.blref[r - 1] == 1;
  }
  // The candidate wall faces: lfabo, or 1..nfac0.
  int candidates() const { return b.lfabo != nullptr ? b.nfabo : nfac0; }
  int candidate(int i) const { return b.lfabo != nullptr ? b.lfabo[i - 1] : i; }

  // Everything the points need, checked before the first one is made.
  void refuse_bad_points() const {
    if (*b.mesh.npoin + b.nplay > b.mesh.mpoin) {
      (List() << w.mpoin << b.mesh.mpoin).write();
      stop(DRAVIK_EXIT_BUFFER);
    }
    if (*b.mesh.nboun + b.nplay > b.mesh.mboun) {
      (List() << w.mboun << b.mesh.mboun).write();
      stop(DRAVIK_EXIT_BUFFER);
    }
    for (int ipl = 1; ipl <= b.nplay; ++ipl) {
      const int ip = column(ipl)[0], n = column(ipl)[3];
      if (n < 1) {
        (List() << "  ## INFO, POINT " << ip << " DE-ACTIVATED ").write();
        List().write();
        (List() << "  TODO ").write();
        stop(DRAVIK_EXIT_ERROR);
      }
      if (b.blfac[n - 1] <= 0 || b.blsiz[n - 1] <= 0) {
        (List() << w.size).write();
        (List() << "  NORMAL SIZE " << b.blsiz[n - 1] << " NORMAL FACTOR " << b.blfac[n - 1])
            .write();
        stop(DRAVIK_EXIT_ERROR);
      }
      // Without a boundary record there is no germ face to walk the point's ball from.
      if (b.bnd.lpoib[ip - 1] < 1) {
        (List() << w.germ).write();
        (List() << " POINT " << ip << " LPOIB " << b.bnd.lpoib[ip - 1]).write();
        stop(DRAVIK_EXIT_TOPOLOGY);
      }
    }
  }

  void make_upper_points() const {
    for (int ipl = 1; ipl <= b.nplay; ++ipl) {
      const int ip = column(ipl)[0], n = column(ipl)[3];
      const int q = ++*b.mesh.npoin;
      b.blprv[q - 1] = ip, b.meas.colpoi[q - 1] = 2, b.stamps.lpoin[q - 1] = q,
                  b.stamps.pmark[q - 1] = 0;
      b.bnd.lpoib[q - 1] = 0, b.stamps.base[q - 1] = 0;
      b.blnxt[ip - 1] = q;
      const double h = b.blfac[n - 1] * b.blsiz[n - 1];
      for (int d = 0; d < 3; ++d)
        b.mesh.coord[3 * (q - 1) + d] =
            b.mesh.coord[3 * (ip - 1) + d] + h * b.blnor[3 * (n - 1) + d];
      cob(2, n) = q;
      const int nw = b.bnd.lpoib[ip - 1];
      int cls = 0;
      pointbdrycdt(&b.mesh.nnode, b.mesh.npoin, b.mesh.nface, &b.nedge, b.bnd.bface, b.bnd.fsufa,
                   b.esufa, b.bnd.lfasu, b.stamps.mark, b.stamps.fmark, b.inpoed, b.ledge, &ip,
                   &b.fbase[nw - 1], &cls);
      const int nq = ++*b.mesh.nboun;
      b.bnd.lpoib[q - 1] = nq;
      bci(1, nq) = q, bci(2, nq) = 0, bci(3, nq) = n, bci(4, nq) = cls;
      bci(5, nq) = cls == 2 ? bci(5, nw) : 1;
      bci(6, nq) = bci(6, nw);
      for (int j = 0; j < b.mesh.nconr && j < 5; ++j)
        b.bnd.bconr[b.mesh.nconr * (nq - 1) + j] = 0.0;
    }
    (List() << *b.mesh.npoin - npoi0 << " points created ").write();
    (List() << *b.mesh.nboun - nbou0 << " points on boundary ").write();
    if (w.close) (List() << 0 << " points on lines").write();
  }

  // Each surface edge takes its diagonal from whichever of its ends comes first in bldat.
  void orient_diagonals() const {
    std::fill(b.ledg1, b.ledg1 + b.nedge, 0);
    int fasup[kBallRoom], ilsup[kBallRoom];
    const int room = kBallRoom;
    for (int ipl = 1; ipl <= b.nplay; ++ipl) {
      const int ip = column(ipl)[0];
      const int germ = b.fbase[b.bnd.lpoib[ip - 1] - 1];
      int nfsup = 0, ierro = 0;
      ballfr(&b.mesh.nnode, b.mesh.npoin, b.mesh.nface, b.bnd.bface, b.bnd.fsufa, b.stamps.fmark,
             b.stamps.mark, &ip, &germ, &room, &nfsup, fasup, ilsup, &ierro);
      if (ierro != 0) {
        (List() << w.ballfr << ierro).write();
        (List() << "  FOR POINT " << ip << " FACE  " << germ).write();
        // A full ball list is a capacity, anything else a broken surface.
        stop(nfsup == kBallRoom ? DRAVIK_EXIT_BUFFER : DRAVIK_EXIT_TOPOLOGY);
      }
      for (int i = 0; i < nfsup; ++i) {
        const int f = fasup[i];
        if (!layered(f)) continue;
        for (int j = 1; j <= 3; ++j) {
          if (face(j, f) == ip) continue;  // the edge opposite ip does not hold it
          const int e = edge_of(j, f);
          if (e < 1 || e > b.nedge) {
            (List() << w.ball_edge << e).write();
            if (!w.close) {
              (List() << "  FACE  " << f << "=" << face(1, f) << face(2, f) << face(3, f)).write();
              (List() << "  ESUFA " << f << "=" << edge_of(1, f) << edge_of(2, f) << edge_of(3, f))
                  .write();
            }
            (List() << "  NEDGE " << b.nedge).write();
            stop(DRAVIK_EXIT_TOPOLOGY);
          }
          if (b.ledg1[e - 1] != 0) continue;
          const int a = b.inpoed[2 * (e - 1)], c = b.inpoed[2 * (e - 1) + 1];
          if (ip == a) {
            b.ledg1[e - 1] = -1;
          } else if (ip == c) {
            b.ledg1[e - 1] = 1;
          } else {
            (List() << w.not_in_edge << ip << " NOT IN EDGE " << a << c).write();
            stop(DRAVIK_EXIT_TOPOLOGY);
          }
        }
      }
    }
    int nset = 0;
    for (int e = 0; e < b.nedge; ++e) nset += b.ledg1[e] != 0;
    (List() << " number of orientation 1st pass " << nset << " unset " << b.nedge - nset
            << " nedge " << b.nedge)
        .write();
  }

  void orientation(int f, bool unset, int* orien) const {
    OrienWords ow = w.orien;
    ow.unset = unset;
    read_orientation(b.nedge, &face(1, f), &edge_of(1, f), b.inpoed, b.ledg1, f, nfac0, ow, orien);
  }

  void shell_statistics() const {
    std::fill(b.ledg2, b.ledg2 + b.nedge, 0);
    for (int i = 1; i <= candidates(); ++i) {
      const int f = candidate(i);
      if (!layered(f)) continue;
      int orien[3], ok = 0, lshell[3];
      orientation(f, true, orien);
      getshellconfig(orien, &ok, lshell);
      b.ledg2[edge_of(2, f) - 1] += lshell[0];
      b.ledg2[edge_of(1, f) - 1] += lshell[1];
      b.ledg2[edge_of(3, f) - 1] += lshell[2];
    }
    int neleledg[7] = {};
    for (int e = 0; e < b.nedge; ++e)
      if (b.ledg2[e] >= 2 && b.ledg2[e] <= 6) ++neleledg[b.ledg2[e]];
    const char* lines[5] = {"  2-0 shell edges ", "  3-0 shell edges ", "  2-2 shell edges ",
                            "  2-3 shell edges ", "  3-3 shell edges "};
    for (int s = 2; s <= 6; ++s) (List() << lines[s - 2] << neleledg[s]).write();
    int ninva = 0;
    for (int i = 1; i <= candidates(); ++i) {
      const int f = candidate(i), nnode = 4, nface = *b.mesh.nface;
      if (!layered(f)) continue;
      int ok = 0;
      isvalid(&nnode, &nface, &b.nedge, &f, b.bnd.bface, b.esufa, b.inpoed, b.ledg1, &ok);
      ninva += ok == 0;
    }
    if (ninva > 0) {
      (List() << w.invalid).write();
      (List() << "  NUMBER OF INVALID CONFIGURATIONS " << ninva).write();
      stop(DRAVIK_EXIT_ERROR);
    }
  }

  void make_prisms() const {
    int nneg[3] = {};
    for (int i = 1; i <= candidates(); ++i) {
      const int f = candidate(i);
      if (!layered(f) || face(1, f) < 1) continue;
      if (*b.mesh.nelem + 3 > b.mesh.melem) {
        (List() << w.melem << b.mesh.melem).write();
        stop(DRAVIK_EXIT_BUFFER);
      }
      int inbl[3], inor[3], ibpt[3], prism[6], ierro = 0;
      const int iopt = 0, nface = *b.mesh.nface;
      getfaprism(&b.mesh.ndimn, &b.mesh.nnode, b.mesh.npoin, &nface, &b.nedge, b.mesh.coord,
                 b.bnd.bface, b.bnd.fsufa, b.esufa, b.bnd.lfasu, b.bnd.rface, b.inpoed, b.ledge,
                 b.vedge, b.bnd.lpoib, b.stamps.lpoin, &iopt, &f, &b.mldat, &b.nlcob, &b.nplay,
                 &b.nlnor, b.bldat, b.blprv, b.blnxt, b.blnor, b.blsiz, b.blcob, inbl, inor, ibpt,
                 prism, &ierro);
      if (ierro != 0) continue;
      int orien[3];
      orientation(f, false, orien);
      if (++*b.npris > b.mpris) {
        (List() << w.mprism << b.mpris).write();
        stop(DRAVIK_EXIT_BUFFER);
      }
      std::copy(prism, prism + 6, b.blpris + 6 * (*b.npris - 1));
      const int iele = *b.mesh.nelem + 1;
      int cap = 0;
      if (w.close) cap = make_cap(f, prism, iele);
      int ok = 0;
      getconfig(orien, &ok);
      if (ok == 0) {
        (List() << w.config << 0).write();
        (List() << "  ORIENTATION " << orien[0] << orien[1] << orien[2]).write();
        stop(DRAVIK_EXIT_ERROR);
      }
      pris2tet(prism, &f, &cap, &ok, &iele, &tet(1, iele), &nb(1, iele));
      for (int k = 0; k < 3; ++k) {
        const int t = iele + k, idiag = 0;
        int iroff = 0;
        b.meas.coltet[t - 1] = *b.npris;
        voltetloc(&b.mesh.ndimn, &b.mesh.nnode, b.mesh.npoin, &t, &t, &t, b.mesh.intmat,
                  b.mesh.coord, b.meas.velem, &idiag, &iroff);
        if (b.meas.velem[t - 1] <= 0) ++nneg[k];
        b.stamps.tmark[t - 1] = 0;
        b.meas.qelem[t - 1] = iroff != 0 ? -1.0 : 1.0;
      }
      *b.mesh.nelem += 3;
    }
    report_prisms(nneg);
  }

  int make_cap(int f, const int* prism, int iele) const {
    const int c = new_face();
    b.bnd.lfasu[c - 1] = b.bnd.lfasu[f - 1] + *b.irefnew;
    b.stamps.fmark[c - 1] = 0;
    face(1, c) = prism[3], face(2, c) = prism[4], face(3, c) = prism[5], face(4, c) = iele + 2;
    b.colfac[c - 1] = 2;
    for (int j = 1; j <= 4; ++j) link(j, c) = 0, edge_of(j, c) = 0;
    link(4, c) = f;
    link(4, f) = face(4, f);
    face(4, f) = iele;
    set_normal(c);
    return c;
  }

  int new_face() const {
    if (*b.mesh.nface + 1 > b.mesh.mface) {
      (List() << w.mface << b.mesh.mface).write();
      stop(DRAVIK_EXIT_BUFFER);
    }
    const int g = ++*b.mesh.nface;
    b.meas.qface[g - 1] = 0.0;
    return g;
  }

  void set_normal(int g) const {
    const double* x = b.mesh.coord;
    grnofa2(x + 3 * (face(1, g) - 1), x + 3 * (face(2, g) - 1), x + 3 * (face(3, g) - 1),
            b.bnd.rface + 3 * (g - 1), b.meas.aface + g - 1);
  }

  void report_prisms(const int* nneg) const {
    const int nlay = *b.mesh.nelem - nele0, none = 0;
    if (dbugf >= 1)
      zmfwrtmsh("ptet.meshb", &b.mesh.ndimn, b.mesh.npoin, &nlay, &none, b.mesh.coord,
                b.mesh.intmat + 4 * nele0, nullptr, 10);
    int total = 0;
    for (int t = nele0 + 1; t <= *b.mesh.nelem; ++t) total += b.meas.velem[t - 1] <= 0;
    (List() << " nneg " << total).write();
    (List() << *b.npris << " prisms created ").write();
    const char* lines[3] = {" typ-1 tets with neg. volume ", " typ-2 tets with neg. volume ",
                            " typ-3 tets with neg. volume "};
    for (int k = 0; k < 3; ++k) (List() << nneg[k] << "/" << *b.npris << lines[k]).write();
    (List() << nneg[0] + nneg[1] + nneg[2] << "/" << 3 * *b.npris
            << "       tets with neg. volume ")
        .write();
  }

  // Side triangles that no other layer tetrahedron shares become open faces of the layer.
  void open_side_faces() const {
    int nvolume = 0, nsurface = 0;
    for (int t = nele0 + 1; t <= *b.mesh.nelem; ++t)
      for (int k = 1; k <= 4; ++k) {
        if (nb(k, t) != 0) continue;
        const int g = new_face();
        nb(k, t) = -g;
        face(4, g) = t;
        for (int j = 1; j <= 4; ++j) link(j, g) = 0, edge_of(j, g) = 0;
        b.stamps.fmark[g - 1] = 0;
        face(1, g) = tet(lnofa[k - 1][0], t);
        face(2, g) = tet(lnofa[k - 1][2], t);
        face(3, g) = tet(lnofa[k - 1][1], t);
        b.bnd.lfasu[g - 1] = *b.irefnew;
        set_normal(g);
        bool on_surface = false;
        for (int s = 1; s <= 3 && !on_surface; ++s) {
          const int p = face(s, g);
          int n = 0;
          if (b.meas.colpoi[p - 1] == 2) {
            const int nq = b.bnd.lpoib[p - 1];
            if (nq == 0) {
              (List() << "  ## ERROR: BUILDPRISMONO: WRONG BDRY CDT ").write();
              (List() << "  POINT IN UPPER LAYER " << p << " LPOIB " << 0).write();
              stop(DRAVIK_EXIT_TOPOLOGY);
            }
            n = bci(3, nq);
          } else if (b.meas.colpoi[p - 1] == 1) {
            const int* col = column(std::abs(b.blprv[p - 1]));
            if (col[2] == 1) n = col[3];
          } else {
            (List() << "  ## ERROR:  BUILDPRISMONO: WRONG POINT COLOR ").write();
            (List() << "  POINT " << p << " COLOR " << b.meas.colpoi[p - 1]).write();
            stop(DRAVIK_EXIT_TOPOLOGY);
          }
          if (n >= 1 && cob(1, n) == 2) {
            b.bnd.lfasu[g - 1] = *b.irefnew + b.bnd.lfasu[cob(3, n) - 1];
            on_surface = true;
          }
        }
        ++(on_surface ? nsurface : nvolume);
      }
    (List() << nvolume << " opened-on-volume  faces added (if neq 0 => opened BL)").write();
    (List() << nsurface << " lying-on-surface  faces added ").write();
  }

  // Across a border edge the wall face now turns onto the open side face of its column.
  void turn_border_edges() const {
    constexpr int tri[3][2] = {{2, 3}, {3, 1}, {1, 2}};
    for (int f = 1; f <= nfac0; ++f) {
      if (!layered(f)) continue;
      for (int k = 1; k <= 3; ++k) {
        const int g0 = link(k, f);
        if (g0 < 1 || layered(g0)) continue;
        const int a = face(tri[k - 1][0], f), c = face(tri[k - 1][1], f);
        int obj[5] = {std::min(a, c), std::max(a, c), 0, 0, 0}, found[5], ierro = 0;
        f77findhashtab(obj, found, &ierro);
        if (ierro != 0) {
          (List() << "  ## ERROR:  BUILDPRISMONO: FREE EDGE DETECTED ! ").write();
          (List() << "  EDGE " << a << c).write();
          (List() << "  FROM FACE " << f).write();
          stop(DRAVIK_EXIT_TOPOLOGY);
        }
        if (found[4] <= 0) {
          if (found[4] < 0) {
            (List() << "  ## ERROR: BUILDPRISMONO: WRONG ENTRY IN HASH TAB (3) ").write();
            (List() << "  NEIGH. " << found[4]).write();
          } else {
            (List() << "  ## ERROR: BUILDPRISMONO: WRONG NEIGH.(3) " << 0).write();
            (List() << "  CHECK HASH TAB ").write();
          }
          stop(DRAVIK_EXIT_TOPOLOGY);
        }
        link(k, f) = found[4];
        link(found[3], found[4]) = f;
      }
    }
  }

  void check_layer() const {
    (List() << "  background vertices " << 1 << npoi0).write();
    (List() << "  background tets.    " << 1 << nele0).write();
    (List() << "  background faces    " << 1 << nfac0).write();
    (List() << "  bl         vertices " << npoi0 + 1 << *b.mesh.npoin).write();
    (List() << "  bl         tets.    " << nele0 + 1 << *b.mesh.nelem).write();
    (List() << "  bl         faces    " << nfac0 + 1 << *b.mesh.nface).write();
    for (int t = nele0 + 1; t <= *b.mesh.nelem; ++t) {
      int ierro = 0;
      chkvoi2("BUILDPRISMONO", &b.mesh.ndimn, &b.mesh.nnode, b.mesh.npoin, b.mesh.nelem,
              b.mesh.nface, b.mesh.coord, b.mesh.intmat, b.mesh.esuel, b.bnd.bface, b.bnd.fsufa,
              b.bnd.lfasu, &t, &ierro, 13);
      if (ierro != 0) {
        (List() << "  ## ERROR: BUILDPRISMONO: INVALID DATA BASE ").write();
        stop(DRAVIK_EXIT_TOPOLOGY);
      }
    }
    // Layer wall faces around each point: in the base layer (wall points), and over all.
    std::fill(b.ledg1, b.ledg1 + *b.mesh.npoin, 0);
    for (int f = 1; f <= nfac0; ++f)
      if (face(1, f) >= 1 && layered(f))
        for (int s = 1; s <= 3; ++s) ++b.ledg1[face(s, f) - 1];
    int deg[2][2] = {};
    for (int p = 1; p <= *b.mesh.npoin; ++p) {
      const int d = b.ledg1[p - 1];
      if (d != 2 && d != 3) continue;
      ++deg[1][d - 2];
      if (b.meas.colpoi[p - 1] == 1) ++deg[0][d - 2];
    }
    (List() << "  degre-2 points in base layer " << deg[0][0]).write();
    (List() << "  degre-3 points in base layer " << deg[0][1]).write();
    (List() << "  degre-2 points  " << deg[1][0]).write();
    (List() << "  degre-3 points  " << deg[1][1]).write();
    for (int f = 1; f <= nfac0; ++f) {
      if (!layered(f)) continue;
      for (int k = 1; k <= 3; ++k) {
        const int g = link(k, f);
        if (g < 1 || g > nfac0 || layered(g)) continue;
        (List() << "  ## ERROR: BUILDPRISMO: INVALID POINTER ").write();
        (List() << " FACE " << f << "=" << face(1, f) << face(2, f) << face(3, f)).write();
        (List() << " VOIS " << f << "=" << link(1, f) << link(2, f) << link(3, f)).write();
        stop(DRAVIK_EXIT_TOPOLOGY);
      }
    }
  }

  void close_and_link() const {
    const LayerHash faces{"  ## ERROR: BUILDPRISMONO: CANNOT ADD FACES ",
                          "  ## ERROR: BUILDPRISMONO: WRONG ENTRY IN HASH TAB ",
                          "  ## ERROR: BUILDPRISMONO: WRONG NEIGH. "};
    const LayerHash edges{"  ## ERROR: BUILDPRISMONO: CANNOT ADD FACES (2) ",
                          "  ## ERROR: BUILDPRISMONO: WRONG ENTRY IN HASH TAB (2) ",
                          "  ## ERROR: BUILDPRISMONO: WRONG NEIGH.(2) "};
    auto table = [](int buckets, int room) {
      int ierro = 0;
      f77newhashtable(&buckets, &room, &ierro);
      if (ierro != 0) {
        (List() << "  ## ERROR: CANNOT INITIALIZE HASH TAB ").write();
        stop(DRAVIK_EXIT_MEMORY);
      }
    };
    table(*b.npris, 6 * *b.npris);
    link_new_tetrahedra(nele0 + 1, *b.mesh.nelem, b.mesh.intmat, b.mesh.esuel, faces);
    open_side_faces();
    int ierro = 0;
    f77resethashtable(&ierro);
    if (ierro != 0) {
      (List() << "  ## ERROR: BUILDPRISMONO: CANNOT RESET HASH TAB ").write();
      stop(DRAVIK_EXIT_ERROR);
    }
    // Three edges per new face: a narrow open layer has more than six per prism.
    const int room = 3 * (*b.mesh.nface - nfac0);
    if (room > 6 * *b.npris) table(*b.npris, room);
    link_new_faces(nfac0 + 1, *b.mesh.nface, nfac0, b.bnd.bface, b.bnd.fsufa, edges);
    turn_border_edges();
    f77freehashtable();
  }

  void run() {
    npoi0 = *b.mesh.npoin, nele0 = *b.mesh.nelem, nfac0 = *b.mesh.nface, nbou0 = *b.mesh.nboun;
    *b.npris = 0;
    *b.irefnew = kLayerReference;
    refuse_bad_points();
    make_upper_points();
    orient_diagonals();
    shell_statistics();
    make_prisms();
    if (!w.close || *b.npris == 0) return;
    close_and_link();
    check_layer();
    const int npoi = *b.mesh.npoin;
    opt44swap(&b.mesh.ndimn, &b.mesh.nnode, &npoi, &npoi0, b.mesh.nelem, &nele0, b.mesh.nface,
              &nfac0, b.mesh.coord, b.mesh.intmat, b.mesh.esuel, b.bnd.bface, b.bnd.fsufa,
              b.bnd.lfasu, b.irefnew, b.stamps.mark, b.stamps.fmark, b.stamps.tmark, b.meas.colpoi,
              b.meas.coltet, b.meas.velem, b.meas.qelem, b.meas.aface, b.meas.qface, b.blprv,
              b.blnxt, &b.nsurf, b.blref);
  }
};

// The hash table is shared by the whole kernel: a build that ends early must not keep it.
void build_layer(ColumnBuild& b, const BuildWords& w) {
  Builder builder{b, w};
  try {
    builder.run();
  } catch (...) {
    f77freehashtable();
    throw;
  }
}

}  // namespace
}  // namespace dravik::detail

extern "C" {

void buildprismmono(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                    const int* mpoin, const int* mboun, const int* mface, const int* melem,
                    const int*, int* npoin, int* nboun, int* nface, int* nelem, const int* nedge,
                    double* coord, int* bconi, double* bconr, int* intmat, int* esuel, int* bface,
                    int* fsufa, int* esufa, int* lfasu, const int* inpoed, const int* ledge,
                    const double* vedge, const int* nsurf, const int* blref, const double*,
                    int* lpoib, int* lpoin, int* base, int* fbase, int* mark, int* pmark,
                    int* tmark, int* fmark, double* velem, double* qelem, double* aface,
                    double* qface, int* colpoi, int* coltet, int* colfac, const int* mldat,
                    const int* nlcob, const int* nplay, const int* nlnor, const int* bldat,
                    int* blprv, int* blnxt, const double* blnor, const double* blsiz,
                    const double* blfac, int* blcob, double* rface, const int* mpris, int* npris,
                    int* blpris, int* ledg1, int* irefnew, const int*, const int*, const int*,
                    int* ledg2, const int*) {
  using namespace dravik::detail;
  static constexpr BuildWords words{"  ## ERROR: BUILDPRISMONO: INCREASE MPOIN ",
                                    "  ## ERROR: BUILDPRISMONO: NORMAL WITH WRONG SIZE ",
                                    "  ## ERROR: BUILDPRISMONO: INCREASE MBOUN ",
                                    "  ## ERROR: BUILDPRISMONO: A VOLUME AS A BL GERM ",
                                    "  ## ERROR:  BUILDPRISMONO: BALLFR FAILS ",
                                    "  ## ERROR: BUILDPRISMONO: INVALID EDGE NUMBER ",
                                    "  ## ERROR: BUILDPRISMONO:  POINT ",
                                    {"  ## ERROR: BUILDPRISMONO: INVALID EDGE NUMBER ",
                                     "  ## ERROR:  BUILDPRISMONO: INVALID EDGE ", true},
                                    "  ## ERROR: BUILDPRISMONO: INVALID PRISM SUBDIVISION ",
                                    "  ## ERROR: BUILDPRISMONO: INCREASE MELEM ",
                                    "  ## ERROR: BUILDPRISMONO: INCREASE MPRISM ",
                                    "  ## ERROR: BUILDPRISMONO: INCREASE MFACE ",
                                    "  ## ERROR: BUILDPRISMONO: INVALID CONFIG ",
                                    true};
  ColumnBuild b{.mesh = argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, npoin,
                                      nelem, nface, nboun, coord, intmat, esuel),
                .bnd = argument_boundary(bface, lfasu, fsufa, rface, bconi, bconr, lpoib),
                .meas = argument_measures(velem, qelem, aface, qface, colpoi, coltet),
                .stamps = argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
                .nedge = *nedge,
                .esufa = esufa,
                .inpoed = inpoed,
                .ledge = ledge,
                .vedge = vedge,
                .ledg1 = ledg1,
                .ledg2 = ledg2,
                .nsurf = *nsurf,
                .blref = blref,
                .mldat = *mldat,
                .nlcob = *nlcob,
                .nplay = *nplay,
                .nlnor = *nlnor,
                .bldat = bldat,
                .blprv = blprv,
                .blnxt = blnxt,
                .blcob = blcob,
                .fbase = fbase,
                .blnor = blnor,
                .blsiz = blsiz,
                .blfac = blfac,
                .mpris = *mpris,
                .npris = npris,
                .blpris = blpris,
                .colfac = colfac,
                .irefnew = irefnew,
                .nfabo = 0,
                .lfabo = nullptr};
  build_layer(b, words);
}

void extrudelayold(const int* ndimn, const int* nnode, const int* nconi, const int* nconr,
                   const int* mpoin, const int* mboun, const int* mface, const int* melem,
                   const int*, int* npoin, int* nboun, int* nface, int* nelem, const int* nedge,
                   double* coord, int* bconi, double* bconr, int* intmat, int* esuel, int* bface,
                   int* fsufa, int* esufa, int* lfasu, const int* inpoed, const int* ledge,
                   const double* vedge, const int* nsurf, const int* blref, const double*,
                   const int* nfabo, const int* lfabo, int* lpoib, int* lpoin, int* base,
                   int* fbase, int* mark, int* pmark, int* tmark, int* fmark, double* velem,
                   double* qelem, double* aface, double* qface, int* colpoi, int* coltet,
                   int* colfac, const int* mldat, const int* nlcob, const int* nplay,
                   const int* nlnor, const int* bldat, int* blprv, int* blnxt, const double* blnor,
                   const double* blsiz, const double* blfac, int* blcob, double* rface,
                   const int* mpris, int* npris, int* blpris, int* ledg1, int* irefnew, const int*,
                   const int*, const int*, int* ledg2, const int*) {
  using namespace dravik::detail;
  static constexpr BuildWords words{"  ## ERROR: EXTRUDELAY: INCREASE MPOIN ",
                                    "  ## ERROR: EXTRUDELAY: NORMAL WITH WRONG SIZE ",
                                    "  ## ERROR: EXTRUDELAY: INCREASE MBOUN ",
                                    "  ## ERROR: EXTRUDELAY: A VOLUME AS A BL GERM ",
                                    "  ## ERROR:  EXTRUDELAY: BALLFR FAILS ",
                                    "  ## ERROR: EXTRUDELAY INVALID EDGE NUMBER ",
                                    "  ## ERROR: EXTRUDELAY:  POINT ",
                                    {"  ## ERROR: EXTRUDELAY: INVALID EDGE NUMBER ",
                                     "  ## ERROR:  EXTRUDELAY: INVALID EDGE ", true},
                                    "  ## ERROR: EXTRUDELAY: INVALID PRISM SUBDIVISION ",
                                    "  ## ERROR: EXTRUDELAY: INCREASE MELEM ",
                                    "  ## ERROR: EXTRUDELAY: INCREASE MPRISM ",
                                    "  ## ERROR: EXTRUDELAY: INCREASE MFACE ",
                                    "  ## ERROR: EXTRUDELAY: INVALID CONFIG ",
                                    false};
  // Every live tetrahedron refreshes the germs: the layer's own tag list is never filled.
  dravik::run_entry([&] {
    std::vector<int> outside(static_cast<size_t>(*nelem > 0 ? *nelem : 1), 0);
    const int none = 0, tag = 0;
    blsetbase(nnode, &none, &tag, nboun, npoin, nelem, nface, intmat, esuel, outside.data(), bface,
              lpoib, base, fbase);
  });
  ColumnBuild b{.mesh = argument_mesh(ndimn, nnode, nconi, nconr, mpoin, melem, mface, mboun, npoin,
                                      nelem, nface, nboun, coord, intmat, esuel),
                .bnd = argument_boundary(bface, lfasu, fsufa, rface, bconi, bconr, lpoib),
                .meas = argument_measures(velem, qelem, aface, qface, colpoi, coltet),
                .stamps = argument_stamps(base, lpoin, pmark, tmark, fmark, mark),
                .nedge = *nedge,
                .esufa = esufa,
                .inpoed = inpoed,
                .ledge = ledge,
                .vedge = vedge,
                .ledg1 = ledg1,
                .ledg2 = ledg2,
                .nsurf = *nsurf,
                .blref = blref,
                .mldat = *mldat,
                .nlcob = *nlcob,
                .nplay = *nplay,
                .nlnor = *nlnor,
                .bldat = bldat,
                .blprv = blprv,
                .blnxt = blnxt,
                .blcob = blcob,
                .fbase = fbase,
                .blnor = blnor,
                .blsiz = blsiz,
                .blfac = blfac,
                .mpris = *mpris,
                .npris = npris,
                .blpris = blpris,
                .colfac = colfac,
                .irefnew = irefnew,
                .nfabo = *nfabo,
                .lfabo = lfabo};
  build_layer(b, words);
}

}  // extern "C"
