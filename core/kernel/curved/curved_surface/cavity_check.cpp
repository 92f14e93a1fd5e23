// Checking a cavity of curved faces before the star of a point replaces it: the faces are alive,
// listed once and valid; a new point lies in the cavity (whose localisation may grow it); the
// line edges handed with it lie on its boundary, once each; and the points inside chains of
// line edges, which the star deletes, are listed. It leaves the cavity faces and the ends of
// its plain boundary edges stamped with the current mark, as the star construction expects.
#include "core/kernel/curved/curved_surface/cavity_check.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"
#include "core/foundation/work_storage.h"
#include "core/kernel/base/highorder/p2_measures.h"
#include "core/kernel/curved/curved_surface/curved_surface.h"

namespace dravik::detail {
namespace {

// Marks of the line edges already chained, kept per thread between calls.
struct ChainLineTags {
  std::vector<int> tag;
};

using ffmt::List;

void say(bool when, const char* text) {
  if (when) (List() << text).write();
}

}  // namespace

CavitySurface cavity_surface(const int* ndimn, const int* nnode, const int* nnodh, const int* nconi,
                             const int* npoin, const int* nboun, const int* lpoib, const int* bconi,
                             const int* nface, const int* bface, const int* bfaho, const int* fsufa,
                             const int* lfasu, const double* coord) {
  return CavitySurface{.ndimn = *ndimn,
                       .nnode = *nnode,
                       .nnodh = *nnodh,
                       .nconi = *nconi,
                       .npoin = *npoin,
                       .nboun = *nboun,
                       .nface = *nface,
                       .lpoib = {lpoib},
                       .bconi = {bconi, *nconi},
                       .bface = {bface, *nnode},
                       .bfaho = {bfaho, *nnodh},
                       .fsufa = {fsufa, *nnode},
                       .lfasu = lfasu,
                       .coord = coord};
}

int line_edge_position(int p1, int p2, int nline, const int* linep) {
  for (int i = 0; i < nline; ++i) {
    const int a = linep[2 * i], b = linep[2 * i + 1];
    if ((a == p1 && b == p2) || (a == p2 && b == p1)) return i + 1;
  }
  return 0;
}

namespace {

// Step by step as the star construction needs them; the first failure gives its code.
class CavityCheck {
 public:
  CavityCheck(const CavitySurface& s, CavityLists& c, int& mark, int* fmark, int* pmark, int iprt)
      : s_(s), c_(c), mark_(mark), fmark_(fmark), pmark_(pmark), iprt_(iprt) {}

  int faces_listed_once() {
    for (int i = 1; i <= c_.nfsup; ++i) {
      const int f = c_.fasup[i - 1];
      if (f < 1 || f > s_.nface) {
        say(iprt_ >= 1, "## aux_verifcav caught invalid index in fasup");
        return 23;
      }
      if (s_.bface(1, f) <= 0) {
        say(iprt_ >= 1, "## aux_verifcav caught invalid face in fasup");
        return 24;
      }
      fmark_[f - 1] = i;
    }
    for (int i = 1; i <= c_.nfsup; ++i)
      if (fmark_[c_.fasup[i - 1] - 1] != i) {
        say(iprt_ >= 1, "## duplicate face in cavity caught by aux_verifcav");
        return 25;
      }
    for (int i = 0; i < c_.nfsup; ++i) fmark_[c_.fasup[i] - 1] = mark_ - 1;
    return 0;
  }

  // A face whose Jacobian is not positive enough may come from a user's mesh: refused, not
  // fatal.
  int faces_valid(double jmin, int ipins, bool& ipins_on_cavity) {
    ipins_on_cavity = false;
    const int lag = 1;
    for (int i = 0; i < c_.nfsup; ++i) {
      const int f = c_.fasup[i];
      const double* x1 = s_.coord + s_.ndimn * (s_.bface(1, f) - 1);
      const double* x2 = s_.coord + s_.ndimn * (s_.bface(2, f) - 1);
      const double* x3 = s_.coord + s_.ndimn * (s_.bface(3, f) - 1);
      const double d =
          std::abs((x1[0] - x2[0]) * (x2[1] - x3[1]) - (x1[1] - x2[1]) * (x2[0] - x3[0]));
      double vjacl[6];
      p2_jacob_coefs2d(&s_.ndimn, &s_.nnode, &s_.nnodh, &s_.npoin, &s_.nface, s_.coord, s_.bface.p,
                       s_.bfaho.p, &f, &lag, vjacl);
      for (double v : vjacl)
        if (!(v > jmin * d)) {
          (List() << " ## aux_verifcav CAUGHT INVALID P2 FACE !!!" << f << v).write();
          return 8;
        }
      for (int j = 1; j <= 3; ++j) ipins_on_cavity |= s_.bface(j, f) == ipins;
    }
    return 0;
  }

  int locate_new_point(int ipins, int mwork, int* iwork, int ngrow) {
    if (c_.nfsup < 1) {
      say(iprt_ >= 1, " ## point not in lines and empty face cavity");
      return 9;
    }
    int ifclo = c_.fasup[0], code = 0;
    double bary[3], ifdst = 0;
    kr_p2surloc2d(&s_.ndimn, &s_.nnode, &s_.nnodh, &s_.npoin, &s_.nface, s_.coord, s_.bface.p,
                  s_.bfaho.p, s_.fsufa.p, s_.lfasu, &mark_, fmark_, &mwork, iwork, &c_.mfsup,
                  &c_.nfsup, c_.fasup, s_.coord + s_.ndimn * (ipins - 1), &ifclo, bary, &ifdst,
                  &iprt_, &ngrow, &code);
    if (code > 0 || ifclo < 1 || ifclo > s_.nface) {
      if (iprt_ >= 1)
        (List() << " ## proto_p2inser2d error at surloc; ierro,ifclo,ifdst" << code << ifclo
                << ifdst)
            .write();
      if (code > 0) return code;
      (List() << " ifclo, ifdst " << ifclo << ifdst).write();
      return 7;
    }
    for (int i = 1; i <= c_.nfsup; ++i)
      if (c_.fasup[i - 1] == ifclo) {
        if (iprt_ >= 1) {
          (List() << " aux_verifcav found point to insert (geometrically) in triangle " << ifclo
                  << i)
              .write();
          (List() << "-th triangle of the cavity  with nodes" << s_.bface(1, ifclo)
                  << s_.bface(2, ifclo) << s_.bface(3, ifclo))
              .write();
        }
        return 0;
      }
    say(iprt_ >= 1, " ## aux_verifcav error: point not in cavity...");
    return 8;
  }

  void drop_duplicate_lines() {
    for (int i = 1; i < c_.nline; ++i)
      for (int j = i + 1; j <= c_.nline; ++j)
        while (j <= c_.nline && same_edge(i, j)) {
          c_.linep(1, j) = c_.linep(1, c_.nline);
          c_.linep(2, j) = c_.linep(2, c_.nline);
          c_.lineh[j - 1] = c_.lineh[c_.nline - 1];
          --c_.nline;
        }
    if (iprt_ >= 1 && c_.nline < c_.mline)
      (List() << " ## aux_verifcav WARNING duplicate lines were given" << c_.nline << c_.mline)
          .write();
  }

  int lines_on_cavity() {
    int nlinf = 0;
    for (int i = 0; i < c_.nfsup; ++i) {
      const int f = c_.fasup[i];
      for (const auto& e : kEdgeEnds) {
        const int p1 = s_.bface(e[0], f), p2 = s_.bface(e[1], f);
        const int k = line_edge_position(p1, p2, c_.nline, c_.linep.p);
        if (k == 0) continue;
        ++nlinf;
        c_.linep(1, k) = p1;
        c_.linep(2, k) = p2;
      }
    }
    if (nlinf >= c_.nline) return 0;
    say(iprt_ >= 1, " ## aux_verifcav did not find all linep edges in cavity triangles ");
    if (iprt_ >= 1) (List() << " mline,nline,nlinf" << c_.mline << c_.nline << nlinf).write();
    return 26;
  }

  int stamp_cavity_and_boundary() {
    const int m = ++mark_;
    for (int i = 0; i < c_.nfsup; ++i) {
      const int f = c_.fasup[i];
      if (f >= 1 && f <= s_.nface) fmark_[f - 1] = m;
    }
    for (int i = 0; i < c_.nfsup; ++i) {
      const int f = c_.fasup[i];
      if (s_.bface(1, f) <= 0) continue;
      for (int e = 1; e <= 3; ++e) {
        const int p1 = s_.bface(kEdgeEnds[e - 1][0], f), p2 = s_.bface(kEdgeEnds[e - 1][1], f);
        const int nb = s_.fsufa(e, f);
        const bool line = line_edge_position(p1, p2, c_.nline, c_.linep.p) != 0;
        if (nb >= 1 && nb <= s_.nface && fmark_[nb - 1] == m) {
          if (line) {
            say(iprt_ >= 1, " ## aux_verifcav found a line between two elements of the cavity");
            return 22;
          }
        } else if (!line) {
          pmark_[p1 - 1] = m;
          pmark_[p2 - 1] = m;
        }
      }
    }
    return 0;
  }

  int points_inside_line_chains(int& imem) {
    std::vector<int>& tag = thread_record<ChainLineTags>().tag;
    tag.assign(static_cast<std::size_t>(std::max(c_.nline, 0)), 0);
    for (int i0 = 1; i0 <= c_.nline; ++i0) {
      int c1 = 0, c2 = 0;
      bool extended = true;
      while (extended) {
        extended = false;
        for (int i = i0; i <= c_.nline; ++i) {
          if (tag[i - 1] != 0) continue;
          const int p1 = c_.linep(1, i), p2 = c_.linep(2, i);
          if (p1 == p2) {
            say(iprt_ >= 2, " ## aux_verifcav found an edge with twice the same point");
            return 4;
          }
          if (c1 == 0) {
            c1 = p1;
            c2 = p2;
            tag[i - 1] = 1;
            extended = true;
            continue;
          }
          if ((p1 == c1 && p2 == c2) || (p1 == c2 && p2 == c1)) {
            say(iprt_ >= 2, " ## aux_verifcav found a looping line in cavity..");
            return 3;
          }
          int s = 0;
          if (p1 == c1) {
            s = p1, c1 = p2;
          } else if (p2 == c1) {
            s = p2, c1 = p1;
          } else if (p1 == c2) {
            s = p1, c2 = p2;
          } else if (p2 == c2) {
            s = p2, c2 = p1;
          } else {
            continue;
          }
          tag[i - 1] = 1;
          extended = true;
          if (const int code = remove_chain_point(s, imem); code != 0 || imem != 0) return code;
        }
      }
    }
    return 0;
  }

 private:
  bool same_edge(int i, int j) const {
    const int a = c_.linep(1, i), b = c_.linep(2, i);
    const int c = c_.linep(1, j), d = c_.linep(2, j);
    return (a == c && b == d) || (a == d && b == c);
  }

  int remove_chain_point(int s, int& imem) {
    if (pmark_[s - 1] >= mark_) {
      say(iprt_ >= 1, " ## an interior point to a line belongs to an exterior edge of a face");
      return 21;
    }
    pmark_[s - 1] = mark_;
    const int b = s_.lpoib(s);
    if (b < 1 || b > s_.nboun) {
      say(iprt_ >= 1, " ## aux_verifcav error iboun invalid (2)");
      return 5;
    }
    if (s_.bconi(4, b) <= 0) {
      if (iprt_ >= 2)
        (List() << " ## aux_verifcav error attempt to remove cstr point (2)" << s << b
                << s_.bconi(4, b))
            .write();
      return 6;
    }
    if (c_.npdel + 1 > c_.mpdel) {
      imem = 1;
      return 0;
    }
    c_.lpdel[c_.npdel++] = s;
    return 0;
  }

  const CavitySurface& s_;
  CavityLists& c_;
  int& mark_;
  int* fmark_;
  int* pmark_;
  int iprt_;
};

// Point p within a quarter of the segment's length of the segment (a, b), in the plane.
bool beside_segment(const double* coord, int ndimn, int p, int a, int b) {
  const double* x = coord + ndimn * static_cast<std::ptrdiff_t>(p - 1);
  const double* xa = coord + ndimn * static_cast<std::ptrdiff_t>(a - 1);
  const double* xb = coord + ndimn * static_cast<std::ptrdiff_t>(b - 1);
  const double d[2] = {xb[0] - xa[0], xb[1] - xa[1]}, r[2] = {x[0] - xa[0], x[1] - xa[1]};
  const double l2 = d[0] * d[0] + d[1] * d[1];
  if (!(l2 > 0)) return false;
  const double t = std::clamp((r[0] * d[0] + r[1] * d[1]) / l2, 0.0, 1.0);
  const double e[2] = {r[0] - t * d[0], r[1] - t * d[1]};
  return e[0] * e[0] + e[1] * e[1] <= l2 / 16;
}

void print_cavity(const CavitySurface& s, const CavityLists& c, int ipins) {
  (List() << " -------------------------------- aux_verifcav START ").write();
  (List() << " nfasup, nline, ipins" << c.nfsup << c.nline << ipins).write();
  (List() << " fasup:").write();
  for (int i = 0; i < c.nfsup; ++i) {
    const int f = c.fasup[i];
    List line;
    line << "iface,bface,bfaho" << f;
    if (f >= 1 && f <= s.nface)
      for (int j = 1; j <= 3; ++j) line << s.bface(j, f);
    if (f >= 1 && f <= s.nface)
      for (int j = 1; j <= 3; ++j) line << s.bfaho(j, f);
    line.write();
  }
  (List() << " linep:").write();
  for (int i = 1; i <= c.nline; ++i) (List() << "pois: " << c.linep(1, i) << c.linep(2, i)).write();
  (List() << " ---------------------------------------------------").write();
}

}  // namespace

int verify_curved_cavity(const CavitySurface& s, CavityLists& c, int& mark, int* fmark, int* pmark,
                         int ipins, int mwork, int* iwork, double jmin, int iprt, int ngrow,
                         int& imem) {
  c.npdel = 0;
  imem = 0;
  if (iprt >= 2) print_cavity(s, c, ipins);
  CavityCheck check(s, c, mark, fmark, pmark, iprt);
  if (const int code = check.faces_listed_once()) return code;
  bool on_cavity = false;
  if (const int code = check.faces_valid(jmin, ipins, on_cavity)) return code;
  bool on_line = false;
  for (int i = 1; i <= c.nline; ++i) on_line |= c.linep(1, i) == ipins || c.linep(2, i) == ipins;
  // A point that splits a line edge stands on the border's geometry: where the border is concave
  // that lies beyond the edge's chord, outside every face, and the localisation refused each
  // such split. Beside the edge it joins, its new faces' Jacobians judge it.
  for (int i = 1; i <= c.nline && !on_line; ++i)
    on_line = beside_segment(s.coord, s.ndimn, ipins, c.linep(1, i), c.linep(2, i));
  if (!on_cavity && !on_line)
    if (const int code = check.locate_new_point(ipins, mwork, iwork, ngrow)) return code;
  check.drop_duplicate_lines();
  if (const int code = check.lines_on_cavity()) return code;
  if (const int code = check.stamp_cavity_and_boundary()) return code;
  return check.points_inside_line_chains(imem);
}

}  // namespace dravik::detail

extern "C" {

int aux_edinlines(const int* ipoi1, const int* ipoi2, const int* nline, const int* linep) {
  return dravik::detail::line_edge_position(*ipoi1, *ipoi2, *nline, linep);
}

void aux_verifcav(const int* ndimn, const int* nnode, const int* nnodh, const int* nconi,
                  const int* npoin, const int* nboun, const int* lpoib, const int* bconi,
                  const int* nface, const int* bface, const int* bfaho, const int* fsufa,
                  const int* lfasu, const double* coord, int* mark, int* fmark, int* pmark,
                  const int* ipins, const int* mfsup, int* nfsup, int* fasup, const int* mline,
                  int* nline, int* linep, int* lineh, const int* mpdel, int* npdel, int* lpdel,
                  const int* mwork, int* iwork, const double* jmin, const int* iprt,
                  const int* ngrow, int* ierro, int* imem) {
  using namespace dravik::detail;
  const CavitySurface s = cavity_surface(ndimn, nnode, nnodh, nconi, npoin, nboun, lpoib, bconi,
                                         nface, bface, bfaho, fsufa, lfasu, coord);
  CavityLists c{.mfsup = *mfsup,
                .nfsup = *nfsup,
                .fasup = fasup,
                .mline = *mline,
                .nline = *nline,
                .linep = {linep},
                .lineh = lineh,
                .mpdel = *mpdel,
                .npdel = *npdel,
                .lpdel = lpdel};
  *ierro = 0;
  *ierro = verify_curved_cavity(s, c, *mark, fmark, pmark, *ipins, *mwork, iwork, *jmin, *iprt,
                                *ngrow, *imem);
}

}  // extern "C"
