#include "core/kernel/layers/layer_insertion/interface_check.h"

#include <string>

#include "core/dumps/volume_dumps.h"
#include "core/foundation/hash_kernel.h"
#include "core/foundation/table.h"
#include "core/kernel/base/common/kernel_state.h"
#include "core/kernel/base/common/list_line.h"
#include "core/kernel/base/common/numbering.h"
#include "core/kernel/layers/layer_insertion/layer_detail.h"
#include "core/kernel/services/local/checkers.h"

namespace {

using dravik::detail::say;
using dravik::kernel::lnofa;
using dravik::kernel::tri_lnoed;

using dravik::detail::same_edge;

// The same three vertices in any order.
bool same_vertices(const int* a, const int* b) {
  int x[3] = {a[0], a[1], a[2]}, y[3] = {b[0], b[1], b[2]};
  hshsort3(&x[0], &x[1], &x[2]);
  hshsort3(&y[0], &y[1], &y[2]);
  return x[0] == y[0] && x[1] == y[1] && x[2] == y[2];
}

class InterfaceCheck {
 public:
  InterfaceCheck(int nnode, int nelem, int nface, const int* intmat, const int* esuel,
                 const int* coltet, const int* bface, const int* fsufa, const int* lfasu,
                 const int* tagvol)
      : nnode_(nnode),
        nelem_(nelem),
        nface_(nface),
        intmat_(dravik::table<4>(intmat)),
        esuel_(dravik::table<4>(esuel)),
        coltet_(coltet),
        bface_(bface),
        fsufa_(fsufa),
        lfasu_(lfasu),
        bf_(dravik::table<4>(bface)),
        fs_(dravik::table<4>(fsufa)),
        tagvol_(tagvol) {}

  // Number of violations of face f.
  int run(int f) {
    faults_ = 0;
    for (int k = 1; k <= 3; ++k) neighbour(f, k);
    owner(f);
    return faults_;
  }

 private:
  bool layer_tet(int t) const { return dravik::detail::layer_colour(tagvol_, coltet_[t - 1]); }
  void face_lines(int f) const {
    dravik::detail::print_face_lines(nnode_, nface_, bface_, fsufa_, lfasu_, f, 3);
  }
  void tet_line(int t) const {
    auto l = say("  Tet  = [");
    if (t >= 1 && t <= nelem_)
      for (int j = 1; j <= 4; ++j) l << intmat_(j, t);
    (l << "], num " << t).write();
  }
  void fault(std::initializer_list<const char*> lines, int f, int g = 0) {
    for (const char* text : lines) say(text).write();
    face_lines(f);
    if (g != 0) face_lines(g);
    ++faults_;
  }

  void neighbour(int f, int k) {
    const int g = fs_(k, f);
    if (g <= 0) return;
    // A link past the database cannot point back: it breaks symmetry, and is never read.
    const bool in_range = g <= nface_;
    if (in_range && bf_(1, g) == 0)
      fault({"  ## ERROR: CHKITF: INVALID POINTER TO FACE, POINTER TO A DELETED FACE "}, f, g);
    const int a = bf_(tri_lnoed[k - 1][0], f), b = bf_(tri_lnoed[k - 1][1], f);
    bool back = false;
    for (int kk = 1; in_range && kk <= 3 && !back; ++kk)
      back = fs_(kk, g) == f &&
             same_edge(a, b, bf_(tri_lnoed[kk - 1][0], g), bf_(tri_lnoed[kk - 1][1], g));
    if (!back)
      fault({"  ## ERROR: CHKITF: A NEIG. FOUND BUT NOT IN RIGHT PLACE ",
             "  ## ERROR: CHKITF: UN-SYMMETRIC DATA BASE FOR FACE"},
            f, in_range ? g : 0);
  }

  void owner(int f) {
    const int t = bf_(4, f);
    if (t < 0) return;
    if (t == 0 || t > nelem_) {
      fault({"  ## ERROR: CHKITF: WRONG FACE/TET POINTER FOR TET/FACE "}, f);
      return;
    }
    if (intmat_(1, t) <= 0) {
      fault({"  ## ERROR: CHKITF: WRONG FACE/TET POINTER FOR TET/FACE (INVALID TET) "}, f);
      tet_line(t);
      return;
    }
    const int j = fs_(4, f);
    bool held = false;
    if (j >= 1 && j <= 4) {
      const int tri[3] = {intmat_(lnofa[j - 1][0], t), intmat_(lnofa[j - 1][1], t),
                          intmat_(lnofa[j - 1][2], t)};
      const int own[3] = {bf_(1, f), bf_(2, f), bf_(3, f)};
      held = same_vertices(tri, own);
    }
    if (!held) {
      fault({"  ## ERROR: CHKITF: WRONG FACE/TET POINTER FOR TET/FACE "}, f);
      tet_line(t);
    }
    if (!layer_tet(t)) {
      fault({"  ## ERROR: CHKITF: WRONG TET COLOR FOR FACE "}, f);
      tet_line(t);
      (say("  Color ") << coltet_[t - 1]).write();
    }
    if (j < 1 || j > 4) return;
    const int v = esuel_(j, t);
    if (v > 0 && v <= nelem_ && layer_tet(v)) {
      fault({"  ## ERROR: CHKITF: INVALID BODY FACE ", "  SURROUNDED BY INTERFACE ELEMENT "}, f);
      tet_line(t);
    }
  }

  int nnode_, nelem_, nface_;
  dravik::Table<const int, 4> intmat_, esuel_;
  const int *coltet_, *bface_, *fsufa_, *lfasu_;
  dravik::Table<const int, 4> bf_, fs_;
  const int* tagvol_;
  int faults_ = 0;
};

}  // namespace

extern "C" {

void chkitffa(const char* sub, const int* ndimn, const int* nnode, const int* npoin,
              const int* nelem, const int* nface, const double* coord, const int* intmat,
              const int* esuel, const int* coltet, const int* bface, const int* fsufa,
              const int* lfasu, const int* /*ndomn*/, const int* tagvol, const int* iface,
              int* ierro, int sub_len) {
  *ierro = 0;
  const int f = *iface;
  if (f < 1 || f > *nface || bface[*nnode * (f - 1)] <= 0) return;
  InterfaceCheck check(*nnode, *nelem, *nface, intmat, esuel, coltet, bface, fsufa, lfasu, tagvol);
  if (check.run(f) == 0) return;
  std::string closing = "  ## ERROR CATCHED BY CHKITF (BLOCKING) ";
  if (sub != nullptr && sub_len > 0) closing.append(sub, sub_len);
  say(closing.c_str()).write();
  // A fixed name: written only when debugging was asked for.
  if (dbugf >= 1) {
    static constexpr char kDump[] = "debug.meshb";
    const int no_tets = 0;
    zmfwrtmsh2(kDump, ndimn, npoin, &no_tets, nface, coord, intmat, bface, lfasu,
               static_cast<int>(sizeof kDump - 1));
  }
  *ierro = 1;
}

}  // extern "C"
