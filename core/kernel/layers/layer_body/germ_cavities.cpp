#include "core/kernel/layers/layer_body/germ_cavities.h"

#include "core/foundation/exit.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/services/topology/topology.h"

namespace {

using dravik::detail::say;

constexpr int kGermBall = 1000;
constexpr int kGermStack = 1000;

struct GermBall {
  int elsup[kGermBall], ilsup[kGermBall];
};
struct GermBallLists : dravik::WorkUse<GermBall> {
  static constexpr char name[] = "REDUBLGERM0 BALL";
};
struct GermSurface : dravik::WorkUse<GermBall> {
  static constexpr char name[] = "CREABLGERM SURFACE BALL";
};
struct GermStack : dravik::WorkUse<int> {
  static constexpr char name[] = "REMCOLTET STACK";
};

[[noreturn]] void germ_capacity(const char* first, int cap) {
  (say(first) << cap).write();
  say("  RE-COMPILATION NEEDED ").write();
  dravik::raise_exit(DRAVIK_EXIT_BUFFER);
}

// 0 when every kept entry is reached from the first one across faces, else 2; false from
// `ok` when the stack would overflow.
int walk_kept(int nnode, const int* esuel, int stamp, int* tmark, int first, int nesul,
              const int* elsul, int* stack, bool& ok) {
  int top = 0;
  tmark[first - 1] = stamp + 1;
  stack[top++] = first;
  while (top > 0) {
    const int t = stack[--top];
    const int* nb = esuel + static_cast<long>(nnode) * (t - 1);
    for (int j = 0; j < 4; ++j) {
      const int o = nb[j];
      if (o <= 0 || tmark[o - 1] != stamp) continue;
      if (top == kGermStack) {
        ok = false;
        return 0;
      }
      tmark[o - 1] = stamp + 1;
      stack[top++] = o;
    }
  }
  for (int k = 0; k < nesul; ++k)
    if (elsul[k] > 0 && tmark[elsul[k] - 1] != stamp + 1) {
      say("  ## ERROR: REMCOLTET: NOT CONNEX BALL BUILT ").write();
      return 2;
    }
  return 0;
}

}  // namespace

extern "C" {

void remcoltet(const int* nnode, const int*, const int*, const int* esuel, int* mark, int* tmark,
               const int* coltet, const int* nesul, int* elsul, int* ierro) {
  int kept = 0, first = 0;
  for (int k = 0; k < *nesul; ++k) {
    if (elsul[k] <= 0) continue;
    if (coltet[elsul[k] - 1] != 0) {
      elsul[k] = 0;
      continue;
    }
    if (++kept == 1) first = elsul[k];
  }
  *ierro = 0;
  if (kept == 0) {
    say("  ## ERROR: REMCOLTET: NO MORE TETS ").write();
    say("  FINAL SET IS EMPTY ").write();
    *ierro = 1;
  } else if (kept > 1) {
    const int stamp = *mark + 1;
    for (int k = 0; k < *nesul; ++k)
      if (elsul[k] > 0) tmark[elsul[k] - 1] = stamp;
    bool ok = true;
    dravik::run_entry([&] {
      dravik::WorkLease<GermStack> stack(kGermStack);
      *ierro = walk_kept(*nnode, esuel, stamp, tmark, first, *nesul, elsul, stack.data(), ok);
    });
    if (!ok) {
      *mark += 2;
      germ_capacity("  ## ERROR: REMCOLTET: INCREASE MSTACK ", kGermStack);
    }
  }
  *mark += 2;
}

}  // extern "C"

namespace dravik::detail {

int point_germ(const ReadOnly<VolumeMesh>& mesh, const ReadOnly<Measures>& meas, const Stamps& st,
               const LayerCavityLists& cav, int icol, int ip, int iebas, int npoi1) {
  int status = 0;
  *cav.nesup = *cav.nfsup = status = 0;
  int over = 0;  // 1 mesup, 2 mfsup, 3 ball
  dravik::run_entry([&] {
    dravik::WorkLease<GermBallLists> lease(1);
    GermBall& w = lease[0];
    const int cap = kGermBall;
    int n = 0, err = 0;
    ball3(&mesh.nnode, mesh.npoin, mesh.nelem, mesh.intmat, mesh.esuel, st.tmark, st.mark, &ip,
          &iebas, &cap, &n, w.elsup, w.ilsup, &err);
    if (err != 0) {
      over = 3;
      return;
    }
    if (icol == 1) {
      remcoltet(&mesh.nnode, mesh.nelem, mesh.intmat, mesh.esuel, st.mark, st.tmark, meas.coltet,
                &n, w.elsup, &status);
      if (status != 0) {
        say("  ## ERROR: REDUBLGERM0: REMCOLTET FAILS ").write();
        (say("  BASE POINT ") << ip << " UPPER POINT " << npoi1).write();
        return;
      }
    }
    for (int k = 0; k < n; ++k) {
      if (w.elsup[k] <= 0) continue;
      if (*cav.nesup == cav.mesup) {
        over = 1;
        return;
      }
      cav.elsup[(*cav.nesup)++] = w.elsup[k];
    }
    for (int k = 0; k < *cav.nesup; ++k) {
      const int* nb = mesh.esuel + static_cast<long>(mesh.nnode) * (cav.elsup[k] - 1);
      for (int j = 0; j < 4; ++j) {
        if (nb[j] >= 0) continue;
        if (*cav.nfsup == cav.mfsup) {
          over = 2;
          return;
        }
        cav.fasup[(*cav.nfsup)++] = -nb[j];
      }
    }
  });
  if (over == 1) germ_capacity("  ## ERROR: REDUBLGERM0: INCREASE MESUP ", cav.mesup);
  if (over == 2) germ_capacity("  ## ERROR: REDUBLGERM0: INCREASE MFSUP ", cav.mfsup);
  if (over == 3) {
    (say("  ## ERROR: BALL3 FAILS IN REDUBLGERM, POINT ") << ip).write();
    if (iebas >= 1 && iebas <= *mesh.nelem) {
      const int* v = mesh.intmat + static_cast<long>(mesh.nnode) * (iebas - 1);
      (say("  IELEM ") << iebas << "=" << v[0] << v[1] << v[2] << v[3]).write();
    }
    dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
  }
  return status;
}

void create_point_germ(const ReadOnly<VolumeMesh>& mesh, const VolumeMesh& pts,
                       const ReadOnly<Boundary>& faces, const Boundary& rec,
                       const ReadOnly<Measures>& meas, const Stamps& st,
                       const LayerCavityLists& cav, const GermRequest& req, int* npoi1,
                       int* nbou1) {
  if (req.iblnd != 0) {
    if (*pts.npoin >= mesh.mpoin) {
      say("  ## ERROR: DO_LAYER: MEMORY NEEDED ").write();
      (say("  INCREASE MPOIN ") << mesh.mpoin).write();
      say("  RE-COMPILATION NEEDED ").write();
      dravik::raise_exit(DRAVIK_EXIT_BUFFER);
    }
    // The boundary record is checked before anything is created.
    if (rec.lpoib[req.ip - 1] != 0 && req.blcob[0] != 0 && *pts.nboun >= mesh.mboun) {
      say("  ## ERROR: KR_DOLAYER_MEMORY NEEDED ").write();
      (say("  INCREASE MBOUN ") << mesh.mboun).write();
      say("  RE-COMPILATION NEEDED ").write();
      dravik::raise_exit(DRAVIK_EXIT_BUFFER);
    }
  }
  int fail = 0;  // 1 surface ball, 2 ball, 3 mesup, 4 mfsup
  *nbou1 = *cav.nesup = *cav.nfsup = 0;
  dravik::run_entry([&] {
    dravik::WorkLease<GermBallLists> vol(1);
    dravik::WorkLease<GermSurface> surf(1);
    GermBall &w = vol[0], &s = surf[0];
    const int cap = kGermBall;
    int nsurf = 0, err = 0;
    if (req.iblnd != 0) {
      *npoi1 = ++*pts.npoin;
      const int ib = rec.lpoib[req.ip - 1];
      if (ib != 0 && req.blcob[0] != 0) {
        ballfr(&mesh.nnode, pts.npoin, mesh.nface, faces.bface, faces.fsufa, st.fmark, st.mark,
               &req.ip, &req.iface, &cap, &nsurf, s.elsup, s.ilsup, &err);
        if (err != 0) {
          fail = 1;
          return;
        }
        *nbou1 = ++*pts.nboun;
        auto ci = dravik::table(rec.bconi, mesh.nconi);
        auto cr = dravik::table(rec.bconr, mesh.nconr);
        for (int r = 1; r <= mesh.nconi; ++r) ci(r, *nbou1) = ci(r, ib);
        for (int r = 1; r <= mesh.nconr; ++r) cr(r, *nbou1) = cr(r, ib);
        ci(1, *nbou1) = *npoi1;
        ci(4, *nbou1) = ci(4, ib) - 1;
      }
      rec.lpoib[*npoi1 - 1] = *nbou1;
      st.lpoin[*npoi1 - 1] = *npoi1;
    }
    int nball = 0;
    ball3(&mesh.nnode, pts.npoin, mesh.nelem, mesh.intmat, mesh.esuel, st.tmark, st.mark, &req.ip,
          &req.ielem, &cap, &nball, w.elsup, w.ilsup, &err);
    if (err != 0) {
      fail = 2;
      return;
    }
    for (int k = 0; k < nball; ++k) {
      if (req.icol != 0 && meas.coltet[w.elsup[k] - 1] != 0) continue;
      if (*cav.nesup == cav.mesup) {
        fail = 3;
        return;
      }
      cav.elsup[(*cav.nesup)++] = w.elsup[k];
    }
    dravik::Table<const int, 4> bf(faces.bface);
    for (int k = 0; k < nsurf; ++k) {
      const int f = s.elsup[k];
      if (req.icol != 0) {
        bool outside = false;
        for (int j = 1; j <= 3; ++j) {
          const int c = meas.colpoi[bf(j, f) - 1];
          outside |= c != req.ilayer && c != req.ilayer - 1;
        }
        if (!outside) continue;
      }
      if (*cav.nfsup == cav.mfsup) {
        fail = 4;
        return;
      }
      cav.fasup[(*cav.nfsup)++] = f;
    }
    const double step = (req.iblnd != 0 ? 1.2 : 1.0) * req.blsiz;
    for (int i = 0; i < 3; ++i)
      pts.coord[3 * (*npoi1 - 1) + i] = pts.coord[3 * (req.ip - 1) + i] + step * req.blnor[i];
  });
  switch (fail) {
    case 1: {
      (say("  ## ERROR: KR_DOLAYER: BALLFR FAILS FOR ") << req.ip).write();
      dravik::Table<const int, 4> bf(faces.bface);
      auto l = say(" FROM FACE ");
      l << req.iface;
      if (req.iface >= 1 && req.iface <= *mesh.nface)
        l << "=" << bf(1, req.iface) << bf(2, req.iface) << bf(3, req.iface);
      l.write();
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    case 2:
      say("  ## ERROR: BALL3 FAILS ").write();
      dravik::raise_exit(DRAVIK_EXIT_TOPOLOGY);
    case 3:
      germ_capacity("  ## ERROR: CREABLGERM: INCREASE MESUP ", cav.mesup);
    case 4:
      germ_capacity("  ## ERROR: CREABLGERM: INCREASE MFSUP ", cav.mfsup);
    default:
      return;
  }
}

}  // namespace dravik::detail

extern "C" {

void redublgerm0(const int* /*iblnd*/, const int* icol, const int* /*ilayer*/, const int* /*ndimn*/,
                 const int* nnode, const int* /*nconi*/, const int* /*nconr*/, const int* npoin,
                 const int* /*nboun*/, const int* nelem, const int* /*nface*/, const int* /*nsurf*/,
                 const double* /*coord*/, const int* /*lpoib*/, const int* /*lpoin*/,
                 const int* /*bconi*/, const double* /*bconr*/, const int* ip, const int* iebas,
                 const int* npoi1, const double* /*blnor*/, const int* /*bface*/,
                 const int* /*fsufa*/, const int* /*lfasu*/, const int* /*blref*/,
                 const int* intmat, const int* esuel, const int* coltet, const int* /*colfac*/,
                 const int* /*colpoi*/, int* mark, int* /*pmark*/, int* /*fmark*/, int* tmark,
                 const int* mesup, int* nesup, int* elsup, int* /*ilsup*/, const int* mfsup,
                 int* nfsup, int* fasup, int* /*ifsup*/, int* ierro) {
  *ierro = dravik::detail::point_germ(
      {.nnode = *nnode, .npoin = npoin, .nelem = nelem, .intmat = intmat, .esuel = esuel},
      {.coltet = coltet}, {.tmark = tmark, .mark = mark},
      {.mesup = *mesup,
       .nesup = nesup,
       .elsup = elsup,
       .mfsup = *mfsup,
       .nfsup = nfsup,
       .fasup = fasup},
      *icol, *ip, *iebas, *npoi1);
}

void creablgerm(const int* iblnd, const int* icol, const int* ndimn, const int* nnode,
                const int* mpoin, int* npoin, const int* mboun, int* nboun, const int* nface,
                const int* nelem, const int* nconi, const int* nconr, double* coord, int* lpoib,
                int* lpoin, int* bconi, double* bconr, const int* bface, const int* fsufa,
                const int* /*lfasu*/, const int* intmat, const int* esuel, const int* coltet,
                const int* /*colfac*/, const int* colpoi, int* mark, int* fmark, int* tmark,
                const int* ip, const int* iface, const int* ielem, const int* ilayer,
                const int* /*nlcob*/, const double* blsiz, const double* blnor, const int* blcob,
                int* npoi1, int* nbou1, const int* mesup, int* nesup, int* elsup, int* /*ilsup*/,
                const int* mfsup, int* nfsup, int* fasup, int* /*ifsup*/) {
  dravik::detail::create_point_germ(
      {.ndimn = *ndimn,
       .nnode = *nnode,
       .nconi = *nconi,
       .nconr = *nconr,
       .mpoin = *mpoin,
       .mboun = *mboun,
       .npoin = npoin,
       .nelem = nelem,
       .nface = nface,
       .nboun = nboun,
       .intmat = intmat,
       .esuel = esuel},
      {.ndimn = *ndimn, .npoin = npoin, .nboun = nboun, .coord = coord},
      {.bface = bface, .fsufa = fsufa}, {.bconi = bconi, .bconr = bconr, .lpoib = lpoib},
      {.colpoi = colpoi, .coltet = coltet},
      {.lpoin = lpoin, .tmark = tmark, .fmark = fmark, .mark = mark},
      {.mesup = *mesup,
       .nesup = nesup,
       .elsup = elsup,
       .mfsup = *mfsup,
       .nfsup = nfsup,
       .fasup = fasup},
      {.iblnd = *iblnd,
       .icol = *icol,
       .ip = *ip,
       .iface = *iface,
       .ielem = *ielem,
       .ilayer = *ilayer,
       .blsiz = *blsiz,
       .blnor = blnor,
       .blcob = blcob},
      npoi1, nbou1);
}

}  // extern "C"
