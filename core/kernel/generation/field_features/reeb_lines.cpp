#include "core/kernel/generation/field_features/reeb_lines.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/kernel/services/local/predicates.h"
#include "core/kernel/services/metric_algebra/length_inversion.h"

namespace {

dravik::ffmt::List chain_line(const char* text) {
  dravik::ffmt::List line;
  line << text;
  return line;
}

const double* xyz(const double* coord, int ndimn, int p) {
  return coord + static_cast<long>(ndimn) * (p - 1);
}

double gap3(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// The "  NEEDED " line that follows a capacity message of the step resampler.
void needed(int need, double lenlin) {
  (chain_line("  NEEDED ") << need << " LEN " << lenlin).write();
}

// The boundary-point arrays new points of a resampled line go to.
struct LinePoints {
  int ndimn, nconi, nconr, mpoin, mboun;
  int *npoin, *nboun;
  double* coord;
  int* lpoib;
  int* bconi;
  double* bconr;
  int ref;

  // Appends x as a boundary point of kind 1; 0 after the message when there is no room (with
  // the need and the line length when lenlin is given).
  int add(const double* x, const double* lenlin = nullptr) const {
    if (*npoin + 1 > mpoin)
      return refuse("  ## ERROR: KR_SUBLINE: INCREASE MPOIN ", mpoin, *npoin + 1, lenlin);
    if (*nboun + 1 > mboun)
      return refuse("  ## ERROR: KR_SUBLINE: INCREASE MBOUN ", mboun, *nboun + 1, lenlin);
    const int p = ++*npoin, ib = ++*nboun;
    std::copy_n(x, std::min(ndimn, 3), coord + static_cast<long>(ndimn) * (p - 1));
    lpoib[p - 1] = ib;
    int* bi = bconi + static_cast<long>(nconi) * (ib - 1);
    double* br = bconr + static_cast<long>(nconr) * (ib - 1);
    std::fill(bi, bi + nconi, 0);
    std::fill(br, br + nconr, 0.0);
    bi[0] = p;
    bi[3] = 1;
    bi[4] = ref;
    return p;
  }

 private:
  static int refuse(const char* what, int room, int need, const double* lenlin) {
    (chain_line(what) << room).write();
    if (lenlin != nullptr) needed(need, *lenlin);
    return 0;
  }
};

LinePoints line_points(const int* ndimn, const int* nconi, const int* nconr, const int* mpoin,
                       const int* mboun, int* npoin, int* nboun, double* coord, int* lpoib,
                       int* bconi, double* bconr, const int* ref) {
  return {.ndimn = *ndimn,
          .nconi = *nconi,
          .nconr = *nconr,
          .mpoin = *mpoin,
          .mboun = *mboun,
          .npoin = npoin,
          .nboun = nboun,
          .coord = coord,
          .lpoib = lpoib,
          .bconi = bconi,
          .bconr = bconr,
          .ref = *ref};
}

// The neighbour of edge e across its vertex v; a junction (negative) ends the line like an end.
int across(const int* inpoed, int e, int v) {
  const int* ed = inpoed + 4 * static_cast<long>(e - 1);
  const int n = v == ed[0] ? ed[2] : ed[3];
  return n > 0 ? n : 0;
}

}  // namespace

extern "C" {

void reeb_lenline(const int* ndimn, const int* nedge, const int*, const double* coord,
                  const int* inpoed, double* len) {
  *len = 0;
  for (int k = 0; k < *nedge; ++k) {
    const int a = inpoed[4 * k], b = inpoed[4 * k + 1];
    if (a != b) *len += gap3(xyz(coord, *ndimn, a), xyz(coord, *ndimn, b));
  }
}

void reeb_getline(const int* nedge, const int* inpoed, const int* mark, int* ledge, const int* ie,
                  const int* mlinp, int* nlinp, int* linep, int* idedg, int* iclos) {
  *nlinp = 0;
  *iclos = 0;
  if (*ie < 1) return;
  const int first = *ie;
  const int* ed = inpoed + 4 * static_cast<long>(first - 1);
  int v = ed[2] <= 0 ? ed[0] : ed[1];
  int n = 0, e = first;
  auto put = [&](int* list, int k, int x) {
    if (k <= *mlinp) list[k - 1] = x;
  };
  put(linep, ++n, v);
  int nedg = 0;
  // Each step takes a new edge: more steps than edges would mean a line that never closes.
  for (int steps = 0; steps < std::max(*nedge, 1); ++steps) {
    put(idedg, ++nedg, e);
    ledge[e - 1] = *mark;
    const int* ce = inpoed + 4 * static_cast<long>(e - 1);
    const int far = ce[0] == v ? ce[1] : ce[0];
    const int next = across(inpoed, e, far);
    if (next == first) {
      *iclos = 1;
      break;
    }
    put(linep, ++n, far);
    if (next == 0) break;
    v = far;
    e = next;
  }
  *nlinp = n;
}

void reeb_sublineunif(const int* ndimn, const int*, const int* nconi, const int* nconr,
                      const int* mpoin, const int* mboun, int* npoin, int* nboun, double* coord,
                      int* lpoib, int* bconi, double* bconr, const int* nnewp, const int* nlinp,
                      const int* linep, double* tlinp, const int*, const double*, const int* ref,
                      const int* mlinp, int* nlina, int* linea, double* tlina, int*, int* ierro) {
  *ierro = 0;
  const int nl = *nlinp, nn = std::max(*nnewp, 0);
  *nlina = 0;
  if (nl < 1) return;
  if (nn + 2 > *mlinp) {
    (chain_line("  ## ERROR: KR_SUBLINE: INCREASE MLINE ") << *mlinp).write();
    *ierro = 1;
    return;
  }
  const LinePoints pts =
      line_points(ndimn, nconi, nconr, mpoin, mboun, npoin, nboun, coord, lpoib, bconi, bconr, ref);
  tlinp[0] = 0;
  for (int k = 2; k <= nl; ++k)
    tlinp[k - 1] =
        tlinp[k - 2] + gap3(xyz(coord, *ndimn, linep[k - 2]), xyz(coord, *ndimn, linep[k - 1]));
  const double total = tlinp[nl - 1];
  tlina[0] = 0;
  tlina[nn + 1] = total;
  for (int k = 1; k <= nn; ++k) tlina[k] = k * total / (nn + 1);
  linea[0] = linep[0];
  linea[nn + 1] = linep[nl - 1];
  int j = 1;
  for (int k = 1; k <= nn; ++k) {
    const double t = tlina[k];
    while (j < nl && tlinp[j - 1] < t) ++j;
    if (std::fabs(t - tlinp[j - 1]) <= 1e-5 * tlinp[j - 1] || j == 1) {
      linea[k] = linep[j - 1];
      continue;
    }
    const double w = (t - tlinp[j - 2]) / (tlinp[j - 1] - tlinp[j - 2]);
    const double* a = xyz(coord, *ndimn, linep[j - 2]);
    const double* b = xyz(coord, *ndimn, linep[j - 1]);
    const double x[3] = {(1 - w) * a[0] + w * b[0], (1 - w) * a[1] + w * b[1],
                         (1 - w) * a[2] + w * b[2]};
    const int p = pts.add(x);
    if (p == 0) {
      *ierro = 1;
      return;
    }
    linea[k] = p;
  }
  *nlina = nn + 2;
}

void reorder_iso(const int* ndimn, const int*, const double* coord, const int*, const int* lindo,
                 int* linup, int* linwk) {
  const int na = lindo[0], c = linup[0];
  // Q is the point of the line below that comes last before its start again.
  if (na < 2 || c < 2 || c - 1 > na) return;
  const double* p1 = xyz(coord, *ndimn, lindo[1]);
  const double* p2 = xyz(coord, *ndimn, lindo[2]);
  const double* q = xyz(coord, *ndimn, lindo[c - 1]);
  double u[3], v[3], nrm;
  for (int d = 0; d < 3; ++d) {
    u[d] = p2[d] - p1[d];
    v[d] = p1[d] - q[d];
  }
  normvec3(u, u, &nrm);
  normvec3(v, v, &nrm);
  const double mx = 0.5 * (u[0] + v[0]), my = 0.5 * (u[1] + v[1]);
  double dir[3] = {-my, mx, 0};
  const double side = dir[0] * v[1] - dir[1] * v[0];
  (chain_line(" norfa ") << side).write();
  if (side <= 0) {
    dir[0] = -dir[0];
    dir[1] = -dir[1];
  }
  normvec3(dir, dir, &nrm);
  int best = 0;
  double gap = 1.0;
  for (int k = 1; k <= c - 1; ++k) {
    const double* x = xyz(coord, *ndimn, linup[k]);
    double w[3] = {x[0] - p1[0], x[1] - p1[1], x[2] - p1[2]};
    normvec3(w, w, &nrm);
    const double g = 1.0 - (w[0] * dir[0] + w[1] * dir[1] + w[2] * dir[2]);
    if (g < gap) {
      gap = g;
      best = k;
    }
  }
  if (best <= 1) return;
  // A closed line turns over its distinct points and closes again on its new start.
  const bool closed = linup[c] == linup[1];
  const int n = closed ? c - 1 : c;
  for (int k = 0; k < n; ++k) linwk[k] = linup[1 + (best - 1 + k) % n];
  std::copy(linwk, linwk + n, linup + 1);
  if (closed) linup[c] = linup[1];
}

void reeb_subline(const int* ndimn, const int*, const int* nconi, const int* nconr,
                  const int* mpoin, const int* mboun, int* npoin, int* nboun, double* coord,
                  int* lpoib, int* bconi, double* bconr, int* nnewp, const int* nlinp,
                  const int* linep, const int* iclos, const double* lenlin, const int* ref,
                  const int* mlinp, int* nlina, int* linea, int* lposp, int* ierro) {
  *ierro = 0;
  *nlina = 0;
  const int nl = *nlinp;
  const double len = *lenlin;
  if (*nnewp == 0) *nnewp = std::max(0, static_cast<int>(len + 0.5) - 1);
  if (*iclos == 1 && *nnewp <= 2) {
    chain_line("  ## WARNING: ADDING POINTS TO CLOSED SURFACE ").write();
    (chain_line("  EDGE LENGTH ") << len).write();
    dravik::ffmt::List chain = chain_line("  LINE ");
    for (int k = 0; k < nl; ++k) chain << linep[k];
    chain.write();
    *nnewp = 4;
  }
  const int nn = *nnewp;
  auto refuse = [&](const char* what, int room, int need) {
    (chain_line(what) << room).write();
    needed(need, len);
    *ierro = 1;
  };
  if (nn > *mlinp) return refuse("  ## ERROR: KR_SUBLINE: INCREASE MLINE ", *mlinp, nn);
  if (*npoin + nn > *mpoin)
    return refuse("  ## ERROR: KR_SUBLINE: INCREASE MPOIN ", *mpoin, *npoin + nn);
  if (*nboun + nn > *mboun)
    return refuse("  ## ERROR: KR_SUBLINE: INCREASE MBOUN ", *mboun, *nboun + nn);
  if (nl < 1) return;
  (chain_line(" integer lenlin = ") << len).write();
  (chain_line(" *** nnewp ") << nn).write();
  lposp[0] = 1;
  linea[0] = linep[0];
  if (nn == 0) {
    if (*mlinp < 2) return refuse("  ## ERROR: KR_SUBLINE: INCREASE MLINE ", *mlinp, 2);
    *nlina = 2;
    linea[1] = linep[nl - 1];
    lposp[1] = nl - 1;
    return;
  }
  *nlina = 1;
  const double dx0 = len / (nn + 1);
  (chain_line("dx0 ") << dx0).write();
  if (dx0 <= 1e-16)
    (chain_line("  ### GROS PB HERE ") << dx0 << " lenlin " << len << "  nnewp " << nn).write();
  const LinePoints pts =
      line_points(ndimn, nconi, nconr, mpoin, mboun, npoin, nboun, coord, lpoib, bconi, bconr, ref);
  // A full line list: the step list is fixed at mlinp points.
  auto push = [&](int p, int seg, const char* where) {
    if (*nlina + 1 > *mlinp) {
      (chain_line("  ## ERROR: KR_SUBLINE: INCREASE MLINP ") << *mlinp).write();
      chain_line(where).write();
      *ierro = 1;
      return false;
    }
    linea[*nlina] = p;
    lposp[*nlina] = seg;
    ++*nlina;
    return true;
  };
  double u = dx0;
  for (int i = 1; i < nl; ++i) {
    double a[3];
    std::copy_n(xyz(coord, *ndimn, linep[i - 1]), 3, a);
    const int ib = linep[i];
    for (;;) {
      const double* b = xyz(coord, *ndimn, ib);
      const double s = gap3(a, b);
      if (s * s <= 1e-18) break;
      if (s <= 1e-15) chain_line(" ### ERROR HERE ! ").write();
      if (std::fabs(s - u) <= 0.001 * u) {
        if (!push(ib, i, "  RE-COMPILATION NEEDED (1)")) return;
        u = dx0;
        break;
      }
      if (s < u) {
        u -= s;
        break;
      }
      double x = 0;
      kr_finddx(&s, &s, &u, &x);
      if (std::fabs(x) <= 1e-16) {
        (chain_line("  ## ERROR: INVALID PARAMETER ") << x).write();
        (chain_line(" LEN ") << s << " dx " << u).write();
        (chain_line(" lm1, lm2 ") << s << s).write();
      }
      const double pxyz[3] = {(1 - x) * a[0] + x * b[0], (1 - x) * a[1] + x * b[1],
                              (1 - x) * a[2] + x * b[2]};
      const int p = pts.add(pxyz, &len);
      if (p == 0) {
        *ierro = 1;
        return;
      }
      if (!push(p, i, "  RE-COMPILATION NEEDED (3)")) return;
      u = dx0;
      std::copy_n(pxyz, 3, a);
    }
  }
  if (linea[*nlina - 1] != linep[nl - 1]) linea[*nlina - 1] = linep[nl - 1];
}

}  // extern "C"
