#include <algorithm>
#include <cstdio>
#include <string>

#include "core/foundation/exit.h"
#include "core/foundation/fortran_format.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/services/quality/element_geometry.h"
#include "core/kernel/services/quality/tet_quality.h"
#include "core/kernel/services/search/adjacency.h"
#include "core/kernel/volume/swap/edge_ring.h"
#include "core/kernel/volume/swap/ring_tables.h"
#include "core/kernel/volume/swap/swap_detail.h"

namespace dravik::swap {

using detail::say;
using kernel::lnofa;

void volume_flags(const DynTable<const double>& crd, const int* v, int ld, int n, double htar2,
                  double* voell, int* iroff, double* h2) {
  for (int k = 0; k < n; ++k) {
    double h = 0.0;
    iroff[k] = tet_validity(crd, v + ld * k, htar2, voell[k], h);
    if (h2 != nullptr) h2[k] = h;
  }
}

void metric_quality(int ndimn, int nnmet, int npoin, int n, const int* v, const double* coord,
                    const double* met, double htar2, double* voell, double* quell, double* helel,
                    int* iroff) {
  const int four = 4, one = 1, icrit = 1;
  if (nnmet >= 6) {
    qualtetswap(&ndimn, &four, &nnmet, &npoin, &n, &one, &n, v, coord, met, voell, quell, helel,
                iroff, &icrit, &htar2);
    return;
  }
  const auto crd = table(coord, ndimn);
  constexpr double unit[6] = {1, 0, 0, 1, 0, 1};
  for (int k = 0; k < n; ++k) {
    const detail::TetFrame t = detail::tet_frame_of(crd, v + 4 * k);
    voell[k] = t.v6;
    iroff[k] = 0;
    if (t.v6 <= 0.0) {
      iroff[k] = 1;
      quell[k] = detail::kWorstQuality;
      continue;
    }
    quell[k] = detail::tet_shape(detail::tet_edge_sum(t, unit), unit, t.v6);
    helel[k] = detail::tet_squared_height(t);
    if (htar2 > helel[k]) iroff[k] = 2;
  }
}

int matching_entry(const DynTable<int>& intmat, const DynTable<int>& esuel, int nb, int old,
                   const int* tri) {
  for (int j = 1; j <= 4; ++j) {
    if (esuel(j, nb) != old) continue;
    int hit = 0;
    for (int v : lnofa[j - 1]) {
      const int p = intmat(v, nb);
      hit += p == tri[0] || p == tri[1] || p == tri[2];
    }
    if (hit == 3) return j;
  }
  return 0;
}

void close_ring(Ring& r) {
  const int first = r.bside(1, 1), last = r.bside(2, r.nside);
  ++r.nside;
  r.bside(1, r.nside) = last;
  r.bside(2, r.nside) = first;
  for (int f = r.nface + 1; f <= r.nface + 2; ++f)
    for (int j = 1; j <= 5; ++j) r.bface(j, f) = 0;
  r.nface += 2;
}

Candidates ring_candidates(const Ring& r, int ipoi1, int ipoi2, int* intmal) {
  Candidates c{};
  for (int k = 1; k <= r.nside; ++k) c.lpoil[k] = r.bside(1, k);
  c.ntria = r.nside - 2;
  c.nenew = 2 * c.ntria;
  c.ncomb = LNCOMB[c.ntria - 1];
  c.nelel = c.ncomb * c.nenew;
  auto cand = table<4>(intmal);
  for (int icomb = 1; icomb <= c.ncomb; ++icomb)
    for (int t = 1; t <= c.ntria; ++t) {
      const int p1 = c.lpoil[lctria(1, t, icomb, c.ntria)];
      const int p2 = c.lpoil[lctria(2, t, icomb, c.ntria)];
      const int p3 = c.lpoil[lctria(3, t, icomb, c.ntria)];
      const int k = (icomb - 1) * c.nenew + 2 * t - 1;
      const int a[4] = {p1, p3, p2, ipoi1}, b[4] = {p1, p2, p3, ipoi2};
      std::copy(a, a + 4, cand.col(k));
      std::copy(b, b + 4, cand.col(k + 1));
    }
  return c;
}

void append_configuration(const Ring& r, const Candidates& c, int icomb, const int* intmal,
                          int nele0, DynTable<int> intmat, DynTable<int> esuel) {
  const auto cand = table<4>(intmal);
  for (int k = 1; k <= c.nenew; ++k)
    for (int j = 1; j <= 4; ++j) intmat(j, nele0 + k) = cand(j, k);
  // The element beyond a triangle side: the ring face's neighbour on a polygon side, the twin
  // of the same parity on an inner side.
  auto beyond = [&](int v, int parity) {
    if (v > 0) return r.bface(5, 2 * v - parity);
    if (v < 0) return nele0 + 2 * (-v) - parity;
    return 0;
  };
  for (int t = 1; t <= c.ntria; ++t) {
    const int a = nele0 + 2 * t - 1, b = a + 1;
    for (int k = 1; k <= 3; ++k) {
      esuel(k, a) = beyond(lntria(LNOLO[k - 1], t, icomb, c.ntria), 1);
      esuel(k, b) = beyond(lntria(k, t, icomb, c.ntria), 0);
    }
    esuel(4, a) = b;
    esuel(4, b) = a;
  }
}

bool relink_outside(const Ring& r, const Candidates& c, int icomb, int nele0, DynTable<int> intmat,
                    DynTable<int> esuel, UndoLog& log, void (*missing)(int face)) {
  bool ok = true;
  for (int isd = 1; isd <= r.nside; ++isd) {
    const int itri = ltrisi(isd, icomb, c.ntria);
    for (int parity = 1; parity >= 0; --parity) {
      const int face = 2 * isd - parity;
      const int nb = r.bface(5, face);
      if (nb <= 0) continue;
      int tri[3] = {r.bface(1, face), r.bface(2, face), r.bface(3, face)};
      const int j = matching_entry(intmat, esuel, nb, r.bface(4, face), tri);
      if (j == 0) {
        if (missing != nullptr) missing(face);
        ok = false;
        continue;
      }
      log.set(&esuel(j, nb), nele0 + 2 * itri - parity);
    }
  }
  return ok && log.complete();
}

bool apply_ring(const Ring& r, const Candidates& c, int icomb, const int* intmal, int nnode,
                int npoin, int& nelem, DynTable<int> intmat, DynTable<int> esuel, int* leswp,
                void (*missing)(int face), int iprin) {
  const int nele0 = nelem;
  append_configuration(r, c, icomb, intmal + 4 * (icomb - 1) * c.nenew, nele0, intmat, esuel);
  nelem = nele0 + c.nenew;
  UndoLog log;
  bool ok = relink_outside(r, c, icomb, nele0, intmat, esuel, log, missing);
  if (ok) ok = neighbours_sound(nnode, nelem, npoin, nele0 + 1, nelem, intmat.p, esuel.p, iprin);
  if (!ok) {
    log.undo();
    nelem = nele0;
    return false;
  }
  blank_ring(r, intmat, esuel, leswp);
  return true;
}

int RingArrays::build(const int* nnode, const int* nelem, const int* npoin, const int* ielem,
                      int iedel, const int* intmat, const int* esuel, const int* leswp) {
  const auto im = table(intmat, *nnode);
  const int* row = kernel::lnoed_oriented[iedel - 1];
  ipoi1 = im(row[0], *ielem);
  ipoi2 = im(row[1], *ielem);
  int ipoi3 = im(row[2], *ielem), ipoi4 = im(row[3], *ielem), ierro = 0;
  const int merng = kTets, mside = kTets, mface = kFaces;
  isoswapring(nnode, nelem, npoin, ielem, &ipoi1, &ipoi2, &ipoi3, &ipoi4, intmat, esuel, leswp,
              &merng, &mside, &mface, &nerng, &nside, &nface, lerng, bside, bface, &ienf1, &ienf2,
              &iopen, &ierro);
  return ierro;
}

void blank_ring(const Ring& r, DynTable<int> intmat, DynTable<int> esuel, int* leswp) {
  for (int i = 0; i < r.nerng; ++i) {
    const int e = r.lerng[i];
    if (leswp != nullptr) leswp[e - 1] = 0;
    for (int j = 1; j <= 4; ++j) intmat(j, e) = esuel(j, e) = 0;
  }
}

bool neighbours_sound(int nnode, int nelem, int npoin, int first, int last, const int* intmat,
                      const int* esuel, int iprin) {
  bool ok = true;
  for (int ie = first; ie <= last; ++ie) {
    int jerro = 0;
    chkesuen(&nnode, &nelem, &npoin, &ie, intmat, esuel, &jerro, &iprin);
    if (jerro != 0) ok = false;
  }
  return ok;
}

namespace {

// Face `tri` equals face k of tetrahedron v in a cyclic rotation (same orientation).
bool same_oriented(const int* v, int k, const int* tri) {
  const int f[3] = {v[lnofa[k][0] - 1], v[lnofa[k][1] - 1], v[lnofa[k][2] - 1]};
  for (int s = 0; s < 3; ++s)
    if (f[s] == tri[0] && f[(s + 1) % 3] == tri[1] && f[(s + 2) % 3] == tri[2]) return true;
  return false;
}

}  // namespace

namespace {

bool count_closing_faces(const int* intmal, int nenew, const int* tri1, const int* tri2, int& icou1,
                         int& icou2) {
  icou1 = icou2 = 0;
  bool single = true;
  for (int e = 0; e < nenew; ++e) {
    int n1 = 0, n2 = 0;
    for (int k = 0; k < 4; ++k) {
      n1 += same_oriented(intmal + 4 * e, k, tri1);
      n2 += same_oriented(intmal + 4 * e, k, tri2);
    }
    if (n1 > 1 || n2 > 1) single = false;
    icou1 += n1;
    icou2 += n2;
  }
  return single;
}

void closing_faces_warning(const char* orig, const char* cand, int icfa1, int icfa2, double vols0,
                           double vols1, const Ring& r, const double* volel, const double* quael,
                           int first, int n, const double* voell, const double* quell) {
  std::printf(" warning: icfa1,icfa2= %s%s\n", ffmt::I(icfa1, 10).c_str(),
              ffmt::I(icfa2, 10).c_str());
  std::printf(" warning: vols0,vols1= %s%s\n", ffmt::E(vols0, 15, 5).c_str(),
              ffmt::E(vols1, 15, 5).c_str());
  auto line = [](const char* text, int e, double v, double q) {
    std::printf("%s%s%s%s\n", text, ffmt::I(e, 10).c_str(), ffmt::E(v, 15, 5).c_str(),
                ffmt::E(q, 15, 5).c_str());
  };
  for (int i = 0; i < r.nerng; ++i) {
    const int e = r.lerng[i];
    line(orig, e, volel[e - 1], quael[e - 1]);
  }
  for (int k = first; k < first + n; ++k) line(cand, k, voell[k - 1], quell[k - 1]);
}

}  // namespace

bool closing_faces_once(const char* orig, const char* cand, const int* tri1, const int* tri2,
                        int first, int nenew, const int* intmal, double vols0, double vols1,
                        const Ring& r, const double* volel, const double* quael,
                        const double* voell, const double* quell, const char* who,
                        bool twice_ends_run) {
  int icou1 = 0, icou2 = 0;
  if (!count_closing_faces(intmal + 4 * (first - 1), nenew, tri1, tri2, icou1, icou2)) {
    (say(" error in ") << who << ":").write();
    (say(" icou1,icou2= ") << icou1 << icou2).write();
    if (twice_ends_run) {
      say(" ==> stopped").write();
      std::fflush(stdout);
      raise_exit(DRAVIK_EXIT_TOPOLOGY);
    }
    return false;
  }
  if (icou1 == 1 && icou2 == 1) return true;
  closing_faces_warning(orig, cand, icou1, icou2, vols0, vols1, r, volel, quael, first, nenew,
                        voell, quell);
  return false;
}

namespace {

void pair_lines(DynTable<int> intmat, int ielem, int jelem) {
  for (int e : {ielem, jelem}) {
    std::string line = " ielem,ip1-4= " + ffmt::I(e, 10);
    for (int j = 1; j <= 4; ++j) line += ffmt::I(intmat(j, e), 10);
    std::puts(line.c_str());
  }
}

}  // namespace

PairFault find_face_pair(DynTable<int> intmat, DynTable<int> esuel, int ielem, int ifael,
                         FacePair& f) {
  const int jelem = esuel(ifael, ielem);
  f.ielem = ielem;
  f.jelem = jelem;
  f.ifael = ifael;
  for (int k = 1; k <= 3; ++k) {
    f.p[k] = intmat(lnofa[ifael - 1][k - 1], ielem);
    f.iene[k] = esuel(lnofa[ifael - 1][k - 1], ielem);
  }
  f.p[4] = intmat(ifael, ielem);
  int jpof[4] = {0, 0, 0, 0}, ipos5 = 0;
  for (int j = 1; j <= 4; ++j) {
    const int v = intmat(j, jelem);
    if (v == f.p[1]) {
      jpof[1] = j;
    } else if (v == f.p[2]) {
      jpof[2] = j;
    } else if (v == f.p[3]) {
      jpof[3] = j;
    } else {
      ipos5 = j;
    }
  }
  if (ipos5 == 0 || jpof[1] == 0 || jpof[2] == 0 || jpof[3] == 0) return PairFault::kFaceMissing;
  f.p[5] = intmat(ipos5, jelem);
  if (f.p[5] == f.p[4]) return PairFault::kSameApex;
  for (int k = 1; k <= 3; ++k) f.jene[k] = esuel(jpof[k], jelem);
  const int p1 = f.p[1], p2 = f.p[2], p3 = f.p[3], p4 = f.p[4], p5 = f.p[5];
  const int t[12] = {p5, p4, p1, p2, p5, p4, p2, p3, p5, p4, p3, p1};
  std::copy(t, t + 12, f.intmal);
  return PairFault::kNone;
}

bool read_face_pair(DynTable<int> intmat, DynTable<int> esuel, int ielem, int ifael, FacePair& f) {
  const PairFault fault = find_face_pair(intmat, esuel, ielem, ifael, f);
  if (fault == PairFault::kFaceMissing) {
    (say(" error in isoswap3d23: ielem= ") << ielem).write();
    (say("          not found in jelem= ") << f.jelem).write();
    pair_lines(intmat, ielem, f.jelem);
    say(" ==> skipped").write();
    return false;
  }
  if (fault == PairFault::kSameApex) {
    (say(" error in isoswap3d23: ipoi4= ") << f.p[4]).write();
    (say("                       ipoi5= ") << f.p[5]).write();
    (say(" for ielem,jelem= ") << ielem << f.jelem).write();
    pair_lines(intmat, ielem, f.jelem);
    say(" ==> skipped").write();
    return false;
  }
  return true;
}

bool FaceSwapEdit::apply(const FacePair& f, const int* s) {
  for (int j = 1; j <= 4; ++j) {
    saved_[0][j - 1] = im_(j, f.ielem);
    saved_[0][j + 3] = ev_(j, f.ielem);
    saved_[1][j - 1] = im_(j, f.jelem);
    saved_[1][j + 3] = ev_(j, f.jelem);
  }
  // The outer neighbours first, while ielem and jelem still hold the old pair: each old face
  // now belongs to the new tetrahedron that holds it.
  const int* p = f.p;
  struct Move {
    int nb, old, now, tri[3];
  };
  const Move moves[6] = {{f.iene[1], f.ielem, s[1], {p[2], p[3], p[4]}},
                         {f.iene[2], f.ielem, s[2], {p[1], p[3], p[4]}},
                         {f.iene[3], f.ielem, s[0], {p[1], p[2], p[4]}},
                         {f.jene[1], f.jelem, s[1], {p[2], p[3], p[5]}},
                         {f.jene[2], f.jelem, s[2], {p[1], p[3], p[5]}},
                         {f.jene[3], f.jelem, s[0], {p[1], p[2], p[5]}}};
  for (const Move& m : moves) {
    if (m.nb <= 0 || m.old == m.now) continue;
    const int j = matching_entry(im_, ev_, m.nb, m.old, m.tri);
    if (j == 0) {
      log_.undo();
      return false;
    }
    log_.set(&ev_(j, m.nb), m.now);
  }
  const int rows[3][4] = {{f.iene[3], f.jene[3], s[1], s[2]},
                          {f.iene[1], f.jene[1], s[2], s[0]},
                          {f.iene[2], f.jene[2], s[0], s[1]}};
  for (int k = 0; k < 3; ++k)
    for (int j = 1; j <= 4; ++j) {
      im_(j, s[k]) = f.intmal[4 * k + j - 1];
      ev_(j, s[k]) = rows[k][j - 1];
    }
  ielem_ = f.ielem;
  jelem_ = f.jelem;
  return true;
}

void FaceSwapEdit::undo() {
  log_.undo();
  for (int j = 1; j <= 4; ++j) {
    im_(j, ielem_) = saved_[0][j - 1];
    ev_(j, ielem_) = saved_[0][j + 3];
    im_(j, jelem_) = saved_[1][j - 1];
    ev_(j, jelem_) = saved_[1][j + 3];
  }
}

}  // namespace dravik::swap
