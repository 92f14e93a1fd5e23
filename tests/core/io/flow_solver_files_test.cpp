// Flow-solver file names and domain files: names from their parts, the record-framed file
// parsed back record by record, the text form's lines, and the refusals that leave no file.
#include "core/io/flow_solver_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/kernel/base/common/kernel_state.h"
#include "host_jump.h"
#include "in_folder.h"
#include "tests/core/io/record_file.h"

namespace dravik::test {
namespace {

std::string padded(const std::string& s) { return s + std::string(80 - s.size(), ' '); }

struct Scratch {
  std::string dir = temp_dir();
  InFolder at{dir};
  MppInfo saved = mpp_info;
  ~Scratch() { mpp_info = saved; }
  static std::vector<std::string> files() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator("."))
      names.push_back(e.path().filename().string());
    return names;
  }
};

// The name restopen gives, found as the only file of a fresh folder once its channel closes.
std::string opened_name(int iftyp, int ndump, int iproc, int nproc, int nfrun) {
  Scratch s;
  mpp_info.iproc = iproc;
  mpp_info.nproc = nproc;
  const int unit = 40, iform = 0;
  int code = 0;
  capture_stdout(
      [&] { code = host_jump([&] { restopen(&unit, &ndump, &iform, &iftyp, &nfrun); }); });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(detail::close_flow_channel(unit));
  const auto names = Scratch::files();
  return names.size() == 1 ? names[0] : "";
}

TEST(FlowSolverFiles, NamesCarryDumpProcessAndRun) {
  struct Case {
    int iftyp, ndump, iproc, nproc, nfrun;
    const char* name;
  };
  const Case cases[] = {
      {0, 5, 2, 4, 3, "dravik.out.domn.0005.p0002.3"},
      {1, 0, 0, 1, 0, "dravik.out.part.0000"},
      {1, 9999, 0, 1, 0, "dravik.out.part.9999"},
      {0, -2, 0, 1, 0, "dravik.out.doma"},
      {0, -2, 3, 4, 2, "dravik.out.doma.p0003.2"},
      {-2, 7, 1, 2, 0, "dravik.inp.domn.p0007.p0001"},
      {-1, -1, 0, 2, 0, "dravik.inp.domn.block.p0000"},
      {6, -1, 5, 1, 0, "dravik.out.fres"},
      {2, -1, 2, 4, 1, "dravik.out.ggen.1"},
      {3, -1, 2, 4, 0, "dravik.out.body"},
      {4, -1, 2, 4, 0, "dmp_cad"},
      {5, -1, 2, 4, 0, "dmp_bod"},
      {7, -1, 2, 4, 0, "dravik.out.diag"},
      {16, -1, 2, 4, 0, "dravik.out.ctrl"},
      {13, -1, 2, 4, 0, "dmp_bpf.p0002"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(opened_name(c.iftyp, c.ndump, c.iproc, c.nproc, c.nfrun), c.name) << c.name;
}

TEST(FlowSolverFiles, BlankNamesHaveLengthZero) {
  int n = -1;
  nameleng(padded("").c_str(), &n);
  EXPECT_EQ(n, 0);
  nameleng(padded("ab c").c_str(), &n);
  EXPECT_EQ(n, 4);
  char out[80];
  const int iproc = 12, nproc = 2, nfrun = 4;
  formfname(out, padded("").c_str(), &iproc, &nproc, &nfrun);
  EXPECT_EQ(std::string(out, 80), padded(".p0012.4"));
}

// Names that cannot be formed, and undefined types and forms, end the run; no file is left.
TEST(FlowSolverFiles, UndefinedRequestsEndTheRunAndLeaveNoFile) {
  struct Case {
    int iftyp, ndump, iform, iproc, nproc, nfrun, code;
    const char* message;
  };
  const Case cases[] = {
      {0, 1, 0, 0, 1, 10, 15, "  ## ERROR: FORMFNAME: RUN NUMBER"},
      {0, 1, 0, 0, 1, 12, 15, "  ## ERROR: FORMFNAME: RUN NUMBER"},
      {0, 1, 0, 10000, 2, 0, 15, "  ## ERROR: FORMFNAME: PROCESS NUMBER"},
      {17, 1, 0, 0, 1, 0, 4, " error in sub restopen, iftyp= "},
      {-3, 1, 0, 0, 1, 0, 4, " error in sub restopen, iftyp= "},
      {0, 1, 2, 0, 1, 0, 4, " error in sub restopen, iform= "},
      {1, 10000, 0, 0, 1, 0, 4, " error in sub restopen, ndump= "},
      {1, -2, 0, 0, 1, 0, 4, " error in sub restopen, ndump= "},
  };
  for (const Case& c : cases) {
    Scratch s;
    mpp_info.iproc = c.iproc;
    mpp_info.nproc = c.nproc;
    const int unit = 40;
    int code = 0;
    const std::string out = capture_stdout([&] {
      code = host_jump([&] { restopen(&unit, &c.ndump, &c.iform, &c.iftyp, &c.nfrun); });
    });
    EXPECT_EQ(code, c.code) << c.message;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_EQ(detail::flow_channel(unit), nullptr);
    EXPECT_TRUE(Scratch::files().empty()) << c.message;
  }
}

// A small domain: one tetrahedron, its four points on the boundary, two unknowns per point.
struct Domain {
  int nfrun = 0, ndimn = 3, nnode = 4, nremi = 1, nconi = 6, nconr = 5, neqns = 2, netot = 5,
      netur = 1, nttur = 1, nedia = 1, ntdia = 1, ntype = 1, nspec = 0, nuadv = 0, nvisc = 0,
      nblock = 0, npoin = 4, nelem = 1, nboun = 4, itime = 7, ifull = 1, ndump = -1;
  double time = 0.5;
  std::vector<int> intmat{1, 2, 3, 4}, inreme{0}, lemat{1}, bconi;
  std::vector<double> bconr, coord{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, unkno, untur, udiag;
  Domain() {
    for (int ib = 1; ib <= 4; ++ib) bconi.insert(bconi.end(), {ib, 0, 0, 2, 1, 0});
    bconr.assign(5 * 4, 0.25);
    for (int k = 0; k < 5 * 4; ++k) unkno.push_back(k + 1);
    untur.assign(4, 3);
    udiag.assign(4, 4);
  }
  int write(bool unformatted, std::string* out = nullptr) {
    int code = 0;
    auto call = unformatted ? oufielu : oufielf;
    const std::string text = capture_stdout([&] {
      code = host_jump([&] {
        call(&nfrun, &ndimn, &nnode, &nremi, &nconi, &nconr, &neqns, &netot, &netur, &nttur, &nedia,
             &ntdia, &ntype, &nspec, &nuadv, &nvisc, &nblock, &npoin, &nelem, &nboun, intmat.data(),
             inreme.data(), lemat.data(), bconi.data(), bconr.data(), coord.data(), unkno.data(),
             untur.data(), udiag.data(), &itime, &time, &ifull, &ndump);
      });
    });
    if (out != nullptr) *out = text;
    return code;
  }
};

TEST(FlowSolverFiles, RecordFramedDomainParsesBack) {
  struct Case {
    int ifull, nelem;
    std::vector<size_t> sizes;  // payload bytes of each record
  };
  // header, sizes, [intmat, inreme, lemat], [coord], unkno rows 1..5, [bconi, bconr]
  const Case cases[] = {
      {1, 1, {32, 24, 16, 4, 4, 96, 160, 96, 160}},
      {0, 1, {32, 24, 160}},
      {1, 0, {32, 24, 96, 160, 96, 160}},
  };
  for (const Case& c : cases) {
    Scratch s;
    Domain d;
    d.ifull = c.ifull;
    d.nelem = c.nelem;
    std::string out;
    ASSERT_EQ(d.write(true, &out), 0) << out;
    EXPECT_NE(out.find(" finished writing out unformatted domain file"), std::string::npos);
    const auto r = records("dravik.out.domn");
    ASSERT_EQ(r.size(), c.sizes.size()) << c.ifull << c.nelem;
    for (size_t k = 0; k < r.size(); ++k) EXPECT_EQ(r[k].size(), c.sizes[k]) << k;
    EXPECT_EQ(as<int32_t>(r[0]), (std::vector<int32_t>{1, 1, 1, 0, 0, 0, 0, 0}));
    const auto counts = as<int32_t>(r[1].substr(0, 12));
    EXPECT_EQ(counts, (std::vector<int32_t>{c.nelem, 4, 4}));
    EXPECT_EQ(as<double>(r[1].substr(12, 8))[0], 0.5);
    EXPECT_EQ(as<int32_t>(r[1].substr(20, 4))[0], 7);
    // The point values: rows 1 to neqns + ndimn of unkno, point after point.
    const auto u = as<double>(r[c.ifull != 0 ? r.size() - 3 : 2]);
    ASSERT_EQ(u.size(), 20u);
    for (int ip = 0; ip < 4; ++ip)
      for (int j = 0; j < 5; ++j) EXPECT_EQ(u[5 * ip + j], d.unkno[5 * ip + j]);
    EXPECT_EQ(Scratch::files(), std::vector<std::string>{"dravik.out.domn"});
  }
}

// Species and advected unknowns take their own rows; turbulence rows under model 40 go to
// the text form only.
TEST(FlowSolverFiles, ExtraUnknownsTakeTheirRows) {
  Scratch s;
  Domain d;
  d.ntype = 2;
  d.nspec = 3;
  d.nuadv = 2;
  d.nvisc = 40;
  d.netot = 17;
  d.unkno.clear();
  for (int k = 0; k < 17 * 4; ++k) d.unkno.push_back(k);
  d.ifull = 0;
  ASSERT_EQ(d.write(true), 0);
  const auto r = records("dravik.out.domn");
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(as<int32_t>(r[0]), (std::vector<int32_t>{1, 1, 1, 3, 2, 0, 0, 0}));
  const auto spec = as<double>(r[3]), adv = as<double>(r[4]);
  ASSERT_EQ(spec.size(), 12u);
  ASSERT_EQ(adv.size(), 8u);
  for (int ip = 0; ip < 4; ++ip) {
    for (int j = 0; j < 3; ++j) EXPECT_EQ(spec[3 * ip + j], 17 * ip + 12 + j);
    for (int j = 0; j < 2; ++j) EXPECT_EQ(adv[2 * ip + j], 17 * ip + 15 + j);
  }
  ASSERT_EQ(d.write(false), 0);
  std::ifstream in("dravik.out.domn");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find(" values for the turbulence variables"), std::string::npos);
  EXPECT_EQ(text.str().find(" values for the diagnostics variables"), std::string::npos);
}

TEST(FlowSolverFiles, TextDomainLines) {
  Scratch s;
  Domain d;
  ASSERT_EQ(d.write(false), 0);
  std::ifstream in("dravik.out.domn");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[0], " iremi imate ispec iuadv iburn iturb idiag");
  EXPECT_EQ(lines[1], "     1     1     0     0     0     0     0");
  EXPECT_EQ(lines[3], "         1         4         4  0.50000000E+00         7");
  EXPECT_EQ(lines[4], " interdependency matrix intmat");
  EXPECT_EQ(lines[5], "         1         1         2         3         4           0         1");
  // The coordinates twice, then the five values of each point.
  EXPECT_EQ(lines[6], " coordinates of the nodes");
  EXPECT_EQ(lines[7], lines[11]);
  EXPECT_EQ(lines[15], " values for the unknowns and grid velocity");
  EXPECT_EQ(lines[16].size(), 10u + 5 * 16);
}

// A flow type without layout, rows beyond the tables, or a record too long for its 4-byte
// marker end the run before anything is left under the file's name.
TEST(FlowSolverFiles, RefusedDomainsLeaveNoFile) {
  struct Case {
    bool unformatted;
    int ntype, nspec, nconi, code;
    const char* message;
  };
  const Case cases[] = {
      {false, 7, 0, 6, 4, " error in sub oufielf, ntype= "},
      {true, 6, 0, 6, 4, "  ## ERROR: OUFIELU: ROW"},
      {false, 2, 3, 6, 4, "  ## ERROR: OUFIELF: ROW"},
      // 2^29 integers a boundary point: a record of 2^31 bytes, refused before it is read.
      {true, 1, 0, 1 << 29, 14, " BYTES DOES NOT FIT ITS 4-BYTE MARKER "},
  };
  for (const Case& c : cases) {
    Scratch s;
    Domain d;
    d.ntype = c.ntype;
    d.nspec = c.nspec;
    d.nconi = c.nconi;
    d.nboun = c.nconi == 6 ? 4 : 1;
    std::string out;
    EXPECT_EQ(d.write(c.unformatted, &out), c.code) << c.message;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_TRUE(Scratch::files().empty());
    EXPECT_EQ(detail::flow_channel(60), nullptr);
  }
}

}  // namespace
}  // namespace dravik::test
