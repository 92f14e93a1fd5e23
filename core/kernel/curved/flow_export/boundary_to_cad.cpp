#include "core/kernel/curved/flow_export/boundary_to_cad.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/io/flow_solver_files.h"
#include "core/io/generator_input.h"
#include "core/kernel/base/options/option_slots.h"
#include "core/kernel/services/normals/line_tangents.h"
#include "core/kernel/services/ridge/line_extraction.h"
#include "core/kernel/services/search/background_octrees.h"
#include "core/kernel/services/search/point_octree.h"
#include "core/kernel/services/search/unit_box.h"
#include "core/kernel/surface/surrogate/boundary_renumbering.h"
#include "core/kernel/surface/surrogate/line_point_conditions.h"
#include "core/kernel/surface/surrogate/line_surface_tables.h"

namespace dravik::detail {

namespace flow_export {

using Line = ffmt::List;

[[noreturn]] void stop(int code) {
  std::fflush(stdout);
  raise_exit(code);
}

// The mesh as the caller holds it.
struct MeshArgs {
  lint* izor;
  int nfrun, ndimn, nnode, nconi, nconr, npoin, nboun, nface, nelem;
  double* coord;
  const int* lpoib;
  int *bconi, *intmat, *bface;
  double* bconr;
  const int* lfasu;
  int* mark;
  int *pmark, *lpoin;
  double* vpoin;
};

// The generator input file, read whole: its capacities and arrays (held in the vectors below)
// and the counts the reader found.
struct Ggen {
  int mtrsf = 0, irans = 0, nemsh = 0;  // sized by the file, not read here
  ggen::GgenTables t{};
  ggen::GgenCounts c;
  struct Storage {
    std::vector<int> llin1, llin2, bendp, bline, blibe, bsurf, lsur1, lsur2, bsubl, bsudo, bfdsc,
        intmab, inremb, lsoub, lpdef, lsrev;
    std::vector<double> cooli, rlibe, rsubl, coorb, unknb, sourb, displ, disli, dissu, disdo, rpdef,
        rsrev;
  } s;

  template <class T>
  static T* sized(std::vector<T>& v, int n) {
    v.resize(n);
    return v.data();
  }

  void read() {
    const int zero = 0, one = 1;
    arr_sizeggen(&zero, &t.mpoli, &t.mline, &t.msurf, &mtrsf, &t.mfdsc, &irans, &nemsh, &one,
                 &t.mpoib, &t.msoub);
    t.mstol = 10 * t.mpoli, t.meleb = 20 * t.mpoib, t.mstos = 10 * t.mline;
    t.mdomn = 128, t.mpdef = t.msrev = t.msurf;
    t.llin1 = sized(s.llin1, t.mstol), t.llin2 = sized(s.llin2, t.mline);
    t.bline = sized(s.bline, 4 * t.mline), t.blibe = sized(s.blibe, t.mline);
    t.rlibe = sized(s.rlibe, 5 * t.mline), t.cooli = sized(s.cooli, 3 * t.mpoli);
    t.bsurf = sized(s.bsurf, 4 * t.msurf), t.lsur1 = sized(s.lsur1, t.mstos);
    t.lsur2 = sized(s.lsur2, t.msurf), t.bsubl = sized(s.bsubl, 2 * t.msurf);
    t.bsudo = sized(s.bsudo, 2 * t.msurf), t.rsubl = sized(s.rsubl, t.msurf);
    t.bfdsc = sized(s.bfdsc, 4 * t.mfdsc), t.intmab = sized(s.intmab, 4 * t.meleb);
    t.inremb = sized(s.inremb, 12 * t.meleb), t.coorb = sized(s.coorb, 3 * t.mpoib);
    t.unknb = sized(s.unknb, 13 * t.mpoib), t.lsoub = sized(s.lsoub, 2 * t.msoub);
    t.sourb = sized(s.sourb, 14 * t.msoub), t.displ = sized(s.displ, t.mpoli);
    t.disli = sized(s.disli, t.mline), t.dissu = sized(s.dissu, t.msurf);
    t.disdo = sized(s.disdo, t.mdomn), t.lpdef = sized(s.lpdef, t.msurf);
    t.rpdef = sized(s.rpdef, 9 * t.msurf), t.lsrev = sized(s.lsrev, 3 * t.msurf);
    t.rsrev = sized(s.rsrev, 7 * t.msurf), t.bendp = sized(s.bendp, 4 * t.mpoli);
    ggen::GgenTail tail;
    ggen::read_generator_file({.ndimn = 3, .nnode = 4, .nremi = 12, .nungg = 13, .nusou = 14}, t, c,
                              tail);
  }
};

// The line and surface tables of the CAD description.
struct CadTables {
  int npol1, nlin1, nsur1, mlsup, mssup, mssul, nlsup = 0, nssup = 0, nssul = 0;
  std::vector<int> lpoli, lpol1, lactl, lline, lsup1, lsup2, ssup1, ssup2, ssul1, ssul2;

  explicit CadTables(Ggen& g)
      : npol1(g.c.npoli + 1),
        nlin1(g.c.nline + 1),
        nsur1(g.c.nsurf + 1),
        mlsup(2 * g.t.mpoli),
        mssup(2 * g.t.mpoli),
        mssul(2 * g.t.mline) {
    lpoli.resize(npol1), lpol1.resize(npol1), lactl.resize(std::max(g.c.nline, 1));
    lline.resize(std::max(g.c.nline, 1)), lsup1.resize(mlsup), lsup2.resize(npol1);
    ssup1.resize(mssup), ssup2.resize(npol1), ssul1.resize(mssul), ssul2.resize(nlin1);
    caddastru(&g.c.npoli, &npol1, &g.c.nline, &nlin1, &g.c.nstol, &g.c.nsurf, &nsur1, &g.c.nstos,
              g.t.llin1, g.t.llin2, lactl.data(), g.t.lsur1, g.t.lsur2, lpoli.data(), lpol1.data(),
              lline.data(), &mlsup, lsup1.data(), lsup2.data(), &nlsup, &mssup, ssup1.data(),
              ssup2.data(), &nssup, &mssul, ssul1.data(), ssul2.data(), &nssul, &g.t.msrev,
              &g.c.nsrev, g.t.lsrev, g.t.rsrev);
  }
};

// The CAD entity a boundary point takes: its kind (0 corner, 1 line, 2 surface), its number
// and the condition triple of that entity.
void tie(const MeshArgs& m, int ib, int kind, int entity, const int* triple) {
  Table<int, 6> bconi(m.bconi);
  bconi(2, ib) = triple[0];
  bconi(3, ib) = triple[1];
  bconi(4, ib) = kind;
  bconi(5, ib) = entity;
  bconi(6, ib) = triple[2];
  if (kind != 0) {
    Table<double, 5> bconr(m.bconr);
    bconr(1, ib) = bconr(2, ib) = 0.0;
  }
}

// Step 7: every boundary point not yet on a line or surface goes to its nearest CAD end point
// among those of the first non-empty box around it.
void match_corners(const MeshArgs& m, const Ggen& g, const std::vector<int>& benpa) {
  Table<int, 6> bconi(m.bconi);
  const int npoci = 11, npocr = 6, mocta = 3000002, mclop = 60001, iprin = 0;
  // The octree holds the CAD end points only.
  std::vector<double> cooli(g.t.cooli, g.t.cooli + 3 * g.c.npoli);
  std::vector<int> lpoco(std::max(g.c.npoli, 1), 0), lcorn(std::max(g.c.npoli, 1), 0);
  int ncorn = 0;
  for (int iline = 1; iline <= g.c.nline; ++iline) {
    int ends[2];
    lineendpo(&g.c.nstol, &g.c.nline, g.t.llin1, g.t.llin2, &iline, &ends[0], &ends[1]);
    for (int ip : ends) {
      if (lpoco[ip - 1] != 0) continue;
      lcorn[ncorn] = ip;
      lpoco[ip - 1] = ++ncorn;
      const int* bp = &g.t.bendp[4 * (ip - 1)];
      (Line() << " bdy-end points " << ip << "=" << bp[0] << bp[1] << bp[2]).write();
    }
  }
  (Line() << ncorn << " end-points found ").write();

  double comin[3], cosca = 1.0, ocbox[3];
  const int ndimn = 3;
  scacof(&ndimn, &g.c.npoli, cooli.data(), comin, &cosca);
  std::unique_ptr<int[]> locta(new int[static_cast<size_t>(npoci) * mocta]);
  std::unique_ptr<double[]> rocta(new double[static_cast<size_t>(npocr) * mocta]);
  std::vector<int> loctp(std::max(g.c.npoli, 1)), lclop(mclop);
  int nocta = 0, ierro = 0;
  ocpoprback(&ndimn, &npoci, &npocr, &mocta, &g.c.npoli, &nocta, &g.c.npoli, locta.get(),
             loctp.data(), lpoco.data(), cooli.data(), rocta.get(), comin, &cosca, &ierro);
  if (ierro != 0)
    (Line() << "  ## ERROR: KR_MAINOUTVIK: OCTREE OF END-LINE POINTS FAILS " << ierro).write();
  trabco(&ndimn, &g.c.npoli, cooli.data(), comin, &cosca);
  oct_box(&npoci, &npocr, &nocta, locta.get(), rocta.get(), ocbox);

  Table<double, 3> coord(m.coord);
  for (int ib = 1; ib <= m.nboun; ++ib) {
    if (bconi(4, ib) > 0) continue;
    const int ipoin = bconi(1, ib);
    double xsca[3], vmins[3], vmaxs[3];
    for (int a = 0; a < 3; ++a) xsca[a] = (coord(a + 1, ipoin) - comin[a]) / cosca;
    bool done = false;
    for (int itry = 0; itry <= 1000 && !done; ++itry) {
      for (int a = 0; a < 3; ++a) {
        vmins[a] = xsca[a] - 4.0 * itry * ocbox[a];
        vmaxs[a] = xsca[a] + 4.0 * itry * ocbox[a];
      }
      int nclop = 0;
      closp30(&ndimn, &npoci, &npocr, &mclop, &nclop, &nocta, lclop.data(), locta.get(),
              rocta.get(), vmins, vmaxs, &ierro, &iprin);
      if (ierro != 0) {
        (Line() << "  ## ERROR: KR_MAINOUTVIK: CLOSP30 FAILS " << ipoin).write();
        (Line() << "  COOP " << coord(1, ipoin) << coord(2, ipoin) << coord(3, ipoin)).write();
        (Line() << "  itry " << itry).write();
        done = true;
        break;
      }
      if (nclop == 0) continue;
      double best = 1.0e25;
      int ipcad = 0;
      for (int k = 0; k < nclop; ++k) {
        const int ip = lclop[k];
        double d = 0;
        for (int a = 0; a < 3; ++a) {
          const double x = coord(a + 1, ipoin) - g.t.cooli[3 * (ip - 1) + a];
          d += x * x;
        }
        if (d < best) best = d, ipcad = ip;
      }
      (Line() << " point " << ipoin << " assigned " << ipcad << " dist " << best).write();
      tie(m, ib, 0, ipcad, &benpa[3 * (ipcad - 1)]);
      done = true;
    }
    if (!done) {
      (Line() << "  ## ERROR: KR_MAINOUTVIK:  CLOSP30 FAILS " << ipoin).write();
      (Line() << "  TOO MANY TRIES ").write();
      (Line() << "  COOP " << coord(1, ipoin) << coord(2, ipoin) << coord(3, ipoin)).write();
    }
  }
}

void case_not_treated(int first, int last, int iclos) {
  (Line() << " ## ERROR:  KR_MAINOUTVIK: CASE NOT TREATED TODO  ").write();
  (Line() << " line " << first << last).write();
  (Line() << " iclos " << iclos).write();
  stop(DRAVIK_EXIT_ERROR);
}

// Step 9: each open ridge chain goes to the CAD line joining the end points of its ends.
void match_lines(const MeshArgs& m, const Ggen& g, const CadTables& cad,
                 const std::vector<int>& blina) {
  const int medge = 3 * m.nface, mlinp = 60000;
  std::vector<int> inpoed(4 * static_cast<size_t>(std::max(medge, 1))), ledge(std::max(medge, 1)),
      letyp(std::max(medge, 1)), linep(mlinp);
  int nedge = 0, ierro = 0, npoin = m.npoin, medge_arg = medge;
  glogetdlines(m.izor, &npoin, &medge_arg, &nedge, inpoed.data(), ledge.data(), letyp.data(),
               &ierro);
  if (ierro != 0) {
    (Line() << "  ## ERROR: KR_MAINOUTVIK: RIDGE EDGES FAIL " << ierro << nedge << medge).write();
    stop(nedge >= medge ? DRAVIK_EXIT_BUFFER : DRAVIK_EXIT_TOPOLOGY);
  }
  (Line() << " nedge " << nedge).write();
  std::fill_n(ledge.begin(), nedge, 0);
  Table<int, 6> bconi(m.bconi);
  Table<double, 5> bconr(m.bconr);
  Table<int, 4> ed(inpoed.data());
  const int mark = ++*m.mark;
  auto ib_of = [&](int ip) { return m.lpoib[ip - 1]; };
  for (int ie = 1; ie <= nedge; ++ie) {
    if ((ed(3, ie) > 0 && ed(4, ie) > 0) || ledge[ie - 1] == mark) continue;
    int nlinp = 0, iclos = 0;
    kr_getline(&nedge, inpoed.data(), &mark, ledge.data(), &ie, &mlinp, &nlinp, linep.data(),
               &iclos);
    if (nlinp > mlinp) {
      (Line() << "  ## ERROR: KR_MAINOUTVIK: LINE OF" << nlinp << "POINTS, ROOM FOR" << mlinp)
          .write();
      stop(DRAVIK_EXIT_BUFFER);
    }
    const int first = linep[0], last = linep[nlinp - 1];
    (Line() << " line " << first << last << " iclos " << iclos).write();
    if (iclos != 0) (Line() << "  ## WARNING: KR_MAINOUTVIK: OPEN-LINE IN CAD !!! ").write();
    if (bconi(4, ib_of(first)) != 0 || bconi(4, ib_of(last)) != 0)
      case_not_treated(first, last, iclos);
    int ipol1 = bconi(5, ib_of(first)), ipol2 = bconi(5, ib_of(last)), iline = 0;
    filippn(&g.c.npoli, &cad.npol1, &g.c.nline, &g.c.nstol, &cad.nlsup, g.t.llin1, g.t.llin2,
            cad.lsup1.data(), cad.lsup2.data(), &ipol1, &ipol2, &iline, &ierro);
    (Line() << " ierro " << ierro << " iline " << iline).write();
    if (ierro != 0) {
      (Line() << " ## ERROR:  KR_MAINOUTVIK: CASE NOT TREATED TODO  ").write();
      (Line() << " CANNOT FIND LINE FROM END-POINTS " << ierro).write();
      case_not_treated(first, last, iclos);
    }
    const int* triple = &blina[3 * (iline - 1)];
    for (int j = 2; j <= nlinp - 1; ++j) {
      tie(m, ib_of(linep[j - 1]), 1, iline, triple);
      if (triple[0] == 2) (Line() << " point " << j << " with tangent bdry cond ").write();
    }
    // Tangency at an end: the chord direction into the line.
    double tang[3];
    if (nlinp >= 2 && bconi(2, ib_of(first)) == 2) {
      linqm01(&m.ndimn, &m.npoin, m.coord, &linep[0], &linep[1], tang, &ierro);
      if (ierro != 0) stop(DRAVIK_EXIT_ERROR);
      for (int a = 0; a < 3; ++a) bconr(3 + a, ib_of(first)) = tang[a];
    }
    if (nlinp >= 2 && bconi(2, ib_of(last)) == 2) {
      linqm02(&m.ndimn, &m.npoin, m.coord, &linep[nlinp - 2], &linep[nlinp - 1], tang, &ierro);
      if (ierro != 0) stop(DRAVIK_EXIT_ERROR);
      for (int a = 0; a < 3; ++a) bconr(3 + a, ib_of(last)) = tang[a];
    }
  }
}

void tie_boundary_to_cad(const MeshArgs& m) {
  Ggen g;
  g.read();
  // Point numbers of lines and line numbers of surfaces were checked by the reader.
  std::printf(" calling caddastru\n");
  CadTables cad(g);
  Table<int, 4> bsurf(g.t.bsurf);
  int nbody = 0;
  for (int is = 1; is <= g.c.nsurf; ++is)
    if (bsurf(1, is) != 10 && bsurf(3, is) > 0) nbody = std::max(nbody, bsurf(3, is));
  (Line() << " nbody " << nbody).write();
  std::vector<int> mvboi(std::max(nbody, 1), 0), benpa(3 * std::max(g.c.npoli, 1)),
      blina(3 * std::max(g.c.nline, 1));
  const int iflow = 1, nbbci = 1;
  gtblin(&g.c.nline, &g.c.nbcol, &g.c.nstol, &g.c.nstos, &g.c.nsurf, g.t.llin1, g.t.llin2,
         blina.data(), g.t.bline, g.t.lsur1, g.t.lsur2, g.t.bsurf, &iflow);
  gtbenp(&g.c.npoli, &g.c.nbcop, &g.c.nstol, &g.c.nline, benpa.data(), g.t.bendp, g.t.llin1,
         g.t.llin2, blina.data(), &iflow);
  if (nbody > 0) {
    gtbodylin(&g.c.nline, &g.c.nbcol, &g.c.nstol, &g.c.nstos, &g.c.nsurf, g.t.llin1, g.t.llin2,
              blina.data(), g.t.bline, g.t.lsur1, g.t.lsur2, g.t.bsurf, &nbbci, &nbody,
              mvboi.data());
    gtbodyendp(&g.c.npoli, &g.c.nbcop, &g.c.nstol, &g.c.nline, benpa.data(), g.t.bendp, g.t.llin1,
               g.t.llin2, blina.data(), &nbbci, &nbody, mvboi.data());
  }
  for (int ip = 0; ip < g.c.npoli; ++ip)
    (Line() << " benpa " << benpa[3 * ip] << benpa[3 * ip + 1] << benpa[3 * ip + 2]).write();
  for (int il = 0; il < g.c.nline; ++il)
    (Line() << " blina " << blina[3 * il] << blina[3 * il + 1] << blina[3 * il + 2]).write();

  match_corners(m, g, benpa);
  match_lines(m, g, cad, blina);

  // Step 10: the rest of the boundary takes the surface of the first face met.
  const int mark = ++*m.mark;
  Table<int, 4> bface(m.bface);
  Table<int, 6> bconi(m.bconi);
  for (int iface = 1; iface <= m.nface; ++iface) {
    if (bface(1, iface) <= 0) continue;
    const int isurf = m.lfasu[iface - 1];
    for (int k = 1; k <= 3; ++k) {
      const int ip = bface(k, iface), ib = m.lpoib[ip - 1];
      if (bconi(4, ib) != 2 || m.pmark[ip - 1] == mark) continue;
      if (isurf < 1 || isurf > g.c.nsurf) {
        (Line() << "  ## ERROR: KR_MAINOUTVIK: FACE" << iface << "ON SURFACE" << isurf
                << "OUTSIDE 1 TO" << g.c.nsurf)
            .write();
        stop(DRAVIK_EXIT_IO);
      }
      tie(m, ib, 2, isurf, &bsurf(1, isurf));
      m.pmark[ip - 1] = mark;
    }
  }

  int ierro = 0;
  renubou(&m.ndimn, &m.nnode, &m.nnode, &m.nconi, &m.nboun, &m.nboun, &m.npoin, &m.nelem, &m.nface,
          m.intmat, m.bface, m.bconi, m.lpoin, m.coord, m.vpoin, &ierro);
  if (ierro != 0) {
    (Line() << "  ## ERROR: KR_MAINOUTVIK: BOUNDARY-FIRST NUMBERING FAILS " << ierro).write();
    stop(DRAVIK_EXIT_TOPOLOGY);
  }

  // The domain file: the renumbered mesh with zero unknowns.
  std::vector<int> inreme(std::max(m.nelem, 1), 0), lemat(std::max(m.nelem, 1), 1);
  std::vector<double> unkno(8 * static_cast<size_t>(std::max(m.npoin, 1)), 0.0),
      untur(2 * static_cast<size_t>(std::max(m.npoin, 1)), 0.0), udiag(1, 0.0);
  const int nremi = 1, neqns = 5, netot = 8, netur = 2, nttur = 2, nedia = 0, ntdia = 0, ntype = 1,
            nspec = 0, nuadv = 0, nvisc = 0, nblock = 0, itime = 0, ifull = 1, ndump = 0;
  const double time = 0.0;
  oufielu(&m.nfrun, &m.ndimn, &m.nnode, &nremi, &m.nconi, &m.nconr, &neqns, &netot, &netur, &nttur,
          &nedia, &ntdia, &ntype, &nspec, &nuadv, &nvisc, &nblock, &m.npoin, &m.nelem, &m.nboun,
          m.intmat, inreme.data(), lemat.data(), m.bconi, m.bconr, m.coord, unkno.data(),
          untur.data(), udiag.data(), &itime, &time, &ifull, &ndump);
}

}  // namespace flow_export

}  // namespace dravik::detail

extern "C" void kr_mainoutvik(lint* izor, const int* /*nopt*/, const int* iopt,
                              const double* /*dopt*/, const int* ndimn, const int* nnode,
                              const int* nconi, const int* nconr, const int* npoin,
                              const int* nboun, const int* nface, const int* nelem, double* coord,
                              const int* lpoib, int* bconi, double* bconr, int* intmat,
                              const int* /*esuel*/, int* bface, const int* /*fsufa*/,
                              const int* lfasu, int* mark, int* pmark, const int* /*fmark*/,
                              const int* /*tmark*/, int* lpoin, double* vpoin) {
  const dravik::detail::flow_export::MeshArgs m{.izor = izor,
                                                .nfrun = iopt[DRAVIK_IOPT_RUN_NUMBER - 1],
                                                .ndimn = *ndimn,
                                                .nnode = *nnode,
                                                .nconi = *nconi,
                                                .nconr = *nconr,
                                                .npoin = *npoin,
                                                .nboun = *nboun,
                                                .nface = *nface,
                                                .nelem = *nelem,
                                                .coord = coord,
                                                .lpoib = lpoib,
                                                .bconi = bconi,
                                                .intmat = intmat,
                                                .bface = bface,
                                                .bconr = bconr,
                                                .lfasu = lfasu,
                                                .mark = mark,
                                                .pmark = pmark,
                                                .lpoin = lpoin,
                                                .vpoin = vpoin};
  dravik::run_entry([&] { dravik::detail::flow_export::tie_boundary_to_cad(m); });
}
