#include "core/kernel/services/local/checkers.h"

#include <string>

#include "core/dumps/volume_dumps.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"

namespace {

using dravik::detail::say;
using dravik::kernel::lnofa;
using dravik::kernel::tri_il2ed;

// The two routines differ only in how strict they are on the boundary faces.
struct Mode {
  const char* name;   // the routine's name inside its messages
  bool strict_links;  // chkvoi2: every edge link must name another face in range
  const char* closing;
};

constexpr Mode kChkvoi{"CHKVOI", false, "  ## ERROR CATCHED BY CHKVOI (BLOCKING) "};
constexpr Mode kChkvoi2{"CHKVOI2", true, "  ## ERROR CATHED BY CHKVOI2 (NONE BLOCKING) "};

bool same_triple(const int* a, const int* b) {
  for (int i = 0; i < 3; ++i)
    if (a[i] != b[0] && a[i] != b[1] && a[i] != b[2]) return false;
  for (int i = 0; i < 3; ++i)
    if (b[i] != a[0] && b[i] != a[1] && b[i] != a[2]) return false;
  return true;
}

bool same_pair(int a, int b, int c, int d) { return (a == c && b == d) || (a == d && b == c); }

// One check of tetrahedron itet. Numbers read from the arrays (neighbours, owners, links) are
// used to read further only when they lie within the counts; out of range they are reported.
class Check {
 public:
  Check(const Mode& mode, int ld, int nelem, int nface, const int* intmat, const int* esuel,
        const int* bface, const int* fsufa, const int* lfasu)
      : mode_(mode),
        nelem_(nelem),
        nface_(nface),
        im_(dravik::table(intmat, ld)),
        ev_(dravik::table(esuel, ld)),
        bf_(dravik::table(bface, ld)),
        fs_(dravik::table(fsufa, ld)),
        lfasu_(lfasu) {}

  // True when something was reported.
  bool run(int itet) {
    for (int ifac = 1; ifac <= 4; ++ifac) {
      int face[3];
      for (int s = 0; s < 3; ++s) face[s] = im_(lnofa[ifac - 1][s], itet);
      const int ivoi = ev_(ifac, itet);
      if (ivoi > 0) {
        interior_face(itet, face, ivoi);
      } else if (ivoi == 0) {
        stop_report(itet, 0);
        return true;
      } else if (boundary_face(itet, face, -ivoi)) {
        return true;
      }
    }
    return reported_;
  }

 private:
  std::string text(const char* rest) const {
    return std::string("  ## ERROR: ") + mode_.name + ": " + rest;
  }
  void start(const std::string& line) {
    reported_ = true;
    say(line.c_str()).write();
  }
  bool tet_ok(int k) const { return k >= 1 && k <= nelem_; }
  bool face_ok(int f) const { return f >= 1 && f <= nface_; }

  void tet_lines(int k) const {
    auto l = say("  Tet  = [");
    if (tet_ok(k))
      for (int j = 1; j <= 4; ++j) l << im_(j, k);
    (l << "], num " << k).write();
    auto v = say("  Voi  = [");
    if (tet_ok(k))
      for (int j = 1; j <= 4; ++j) v << ev_(j, k);
    (v << "]").write();
  }
  void face_lines(int f, int nlinks) const {
    dravik::detail::print_face_lines(static_cast<int>(bf_.ld), nface_, bf_.p, fs_.p, lfasu_, f,
                                     nlinks);
  }

  // Report 6: no neighbour at all (0), or a boundary face number beyond the face count.
  void stop_report(int itet, int f) {
    const std::string line = mode_.strict_links ? text("WRONG FACE POINTER OR VOIS ")
                                                : "  ## ERROR: WRONG FACE POINTER OR VOIS ";
    reported_ = true;
    (say(line.c_str()) << f).write();
    tet_lines(itet);
  }

  void interior_face(int itet, const int* face, int ivoi) {
    if (tet_ok(ivoi)) {
      for (int j = 1; j <= 4; ++j) {
        if (ev_(j, ivoi) != itet) continue;
        int other[3];
        for (int s = 0; s < 3; ++s) other[s] = im_(lnofa[j - 1][s], ivoi);
        if (same_triple(face, other)) return;
        start(text("A NEIG. FOUND BUT NOT IN RIGHT PLACE "));
        tet_lines(itet);
        tet_lines(ivoi);
      }
    }
    start(text("UN-SYMMETRIC VOIS DATA BASE "));
    tet_lines(itet);
    tet_lines(ivoi);
  }

  // Boundary face ifoi named by face `face` of itet; true when the scan must stop.
  bool boundary_face(int itet, const int* face, int ifoi) {
    if (!face_ok(ifoi)) {
      stop_report(itet, ifoi);
      return true;
    }
    const bool match = same_triple(face, bf_.col(ifoi));
    if (mode_.strict_links) {
      if (!(match && bf_(4, ifoi) == itet)) owner_report(itet, ifoi, 0);
      return match && edge_links(ifoi);
    }
    if (bf_(1, ifoi) <= 0) {
      (say("  ## ERROR: FACE POINTER TO A DELETED FACE ") << ifoi).write();
      reported_ = true;
      face_lines(ifoi, 4);
      tet_lines(itet);
      return true;
    }
    const int itet2 = fs_(4, ifoi);
    // A second tetrahedron beyond the count cannot be read: it is as good as deleted.
    if (itet2 > 0 && (!tet_ok(itet2) || im_(1, itet2) <= 0)) {
      (say("  ## ERROR: FACE POINTER TO A DELETED TET ") << ifoi).write();
      reported_ = true;
      face_lines(ifoi, 4);
      tet_lines(itet2);
      return true;
    }
    if (!match) return false;
    const int owner = bf_(4, ifoi);
    if (!((owner == itet || itet2 == itet) && owner != itet2)) owner_report(itet, ifoi, itet2);
    return edge_links(ifoi);
  }

  void owner_report(int itet, int ifoi, int itet2) {
    reported_ = true;
    (say(text("WRONG FACE/TET POINTER FOR TET/FACE ").c_str()) << itet << ifoi).write();
    tet_lines(itet);
    if (itet2 > 0) tet_lines(itet2);
    face_lines(ifoi, 4);
  }

  // Edge links of boundary face ifoi; true when the scan must stop.
  bool edge_links(int ifoi) {
    for (int i = 1; i <= 3; ++i) {
      const int g = fs_(i, ifoi);
      const int a = bf_(tri_il2ed[i - 1][0], ifoi), b = bf_(tri_il2ed[i - 1][1], ifoi);
      if (g <= 0) {
        if (!mode_.strict_links) continue;
        start(text("INVALID NEIGBOR "));
        face_lines(ifoi, 3);
        return true;
      }
      // chkvoi does not ask for it, but a link beyond the count cannot be followed.
      if (g > nface_) {
        (say(text("INVALID NEIGBOR OUT OF BOUND ").c_str()) << nface_).write();
        reported_ = true;
        face_lines(ifoi, 3);
        return true;
      }
      if (mode_.strict_links && g == ifoi) {
        (say(text("INVALID NEIGBOR SAME NUMBER ").c_str()) << ifoi).write();
        reported_ = true;
        face_lines(ifoi, 3);
        return true;
      }
      if (bf_(1, g) == 0) {
        start(text("INVALID POINTER TO FACE, POINTER TO A DELETED FACE "));
        face_lines(ifoi, 3);
        face_lines(g, 3);
      }
      bool back = false;
      for (int k = 1; k <= 3 && !back; ++k)
        back = fs_(k, g) == ifoi &&
               same_pair(a, b, bf_(tri_il2ed[k - 1][0], g), bf_(tri_il2ed[k - 1][1], g));
      if (back) continue;
      start(text("A NEIG. FOUND BUT NOT IN RIGHT PLACE "));
      face_lines(ifoi, 3);
      tet_lines(bf_(4, ifoi));
      face_lines(g, 3);
      tet_lines(bf_(4, g));
      start(text("UN-SYMMETRIC DATA BASE FOR FACE"));
      face_lines(ifoi, 3);
      face_lines(g, 3);
      if (mode_.strict_links) say(" ").write();
    }
    return false;
  }

  const Mode& mode_;
  int nelem_, nface_;
  dravik::DynTable<const int> im_, ev_, bf_, fs_;
  const int* lfasu_;
  bool reported_ = false;
};

void check_tet(const Mode& mode, const char* sub, const int* ndimn, const int* nnode,
               const int* npoin, const int* nelem, const int* nface, const double* coord,
               const int* intmat, const int* esuel, const int* bface, const int* fsufa,
               const int* lfasu, const int* itet, int* ierro, int sub_len) {
  *ierro = 0;
  const int ie = *itet;
  if (ie < 1 || ie > *nelem || intmat[*nnode * (ie - 1)] <= 0) return;
  Check check(mode, *nnode, *nelem, *nface, intmat, esuel, bface, fsufa, lfasu);
  if (!check.run(ie)) return;
  std::string closing = mode.closing;
  if (sub != nullptr && sub_len > 0) closing.append(sub, sub_len);
  say(closing.c_str()).write();
  // The dump has a fixed name: it is written only when debugging was asked for, so that a
  // default run never replaces a file of the user's.
  if (dbugf >= 1) {
    static constexpr char kDump[] = "debug.meshb";
    zmfwrtmsh2(kDump, ndimn, npoin, nelem, nface, coord, intmat, bface, lfasu,
               static_cast<int>(sizeof kDump - 1));
  }
  *ierro = 1;
}

}  // namespace

namespace dravik::detail {

void print_face_lines(int ld, int nface, const int* bface, const int* fsufa, const int* lfasu,
                      int f, int nlinks, const char* indent) {
  auto bf = dravik::table(bface, ld);
  auto fs = dravik::table(fsufa, ld);
  const bool ok = f >= 1 && f <= nface;
  auto l = say((std::string(indent) + "  Face = [").c_str());
  if (ok) {
    for (int j = 1; j <= 4; ++j) l << bf(j, f);
    (l << "], num " << f << " Ref = " << lfasu[f - 1]).write();
  } else {
    (l << "], num " << f).write();
  }
  auto v = say((std::string(indent) + "  Voi  = [").c_str());
  if (ok)
    for (int j = 1; j <= nlinks; ++j) v << fs(j, f);
  (v << "]").write();
}

}  // namespace dravik::detail

extern "C" {

void chkvoi(const char* sub, const int* ndimn, const int* nnode, const int* npoin, const int* nelem,
            const int* nface, const double* coord, const int* intmat, const int* esuel,
            const int* bface, const int* fsufa, const int* lfasu, const int* itet, int* ierro,
            int sub_len) {
  check_tet(kChkvoi, sub, ndimn, nnode, npoin, nelem, nface, coord, intmat, esuel, bface, fsufa,
            lfasu, itet, ierro, sub_len);
}

void chkvoi2(const char* sub, const int* ndimn, const int* nnode, const int* npoin,
             const int* nelem, const int* nface, const double* coord, const int* intmat,
             const int* esuel, const int* bface, const int* fsufa, const int* lfasu,
             const int* itet, int* ierro, int sub_len) {
  check_tet(kChkvoi2, sub, ndimn, nnode, npoin, nelem, nface, coord, intmat, esuel, bface, fsufa,
            lfasu, itet, ierro, sub_len);
}

}  // extern "C"
