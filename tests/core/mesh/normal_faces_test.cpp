#include "core/mesh/normal_faces.h"

#include <gtest/gtest.h>

#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"

namespace {

struct Mesh {
  DravikMesh m;
  Mesh() { dravik_NullifyMesh(&m); }
  ~Mesh() { dravik_FreeMesh(&m); }
  lint* izor() { return &m.imsh; }
  int init(int mlnor, int mface) {
    int ierro = -1;
    kr_ininor2fa(izor(), &mlnor, &mface, &ierro);
    return ierro;
  }
  int add(int nor, int fac) {
    int ierro = -1;
    kr_hshadfa(izor(), &nor, &fac, &ierro);
    return ierro;
  }
  std::vector<int> list(int nor, int mlist, bool positive, int* ierro) {
    std::vector<int> l(mlist + 1, -1);
    int n = -1;
    (positive ? kr_hshgefa : kr_hshgepo)(izor(), &nor, &mlist, &n, l.data(), ierro);
    EXPECT_EQ(l[mlist], -1);  // nothing written past mlist
    l.resize(n);
    return l;
  }
};

TEST(NormalFaces, ListsSplitBySignMostRecentFirst) {
  Mesh m;
  ASSERT_EQ(m.init(3, 10), 0);
  EXPECT_EQ(m.add(2, 5), 0);
  EXPECT_EQ(m.add(2, -7), 0);
  EXPECT_EQ(m.add(2, 9), 0);
  int ierro = -1;
  EXPECT_EQ(m.list(2, 10, true, &ierro), (std::vector<int>{9, 5}));
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(m.list(2, 10, false, &ierro), (std::vector<int>{7}));
  EXPECT_EQ(m.list(1, 10, true, &ierro), (std::vector<int>{}));
  // A list that does not fit gives 2 with the first mlist values.
  EXPECT_EQ(m.list(2, 1, true, &ierro), (std::vector<int>{9}));
  EXPECT_EQ(ierro, 2);
}

TEST(NormalFaces, FullPoolEndsTheRunThroughTheFatalExit) {
  Mesh m;
  ASSERT_EQ(m.init(2, 2), 0);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(m.add(1, i), 0);
  int code = -1;
  const std::string out =
      dravik::test::capture_stdout([&] { code = dravik::catch_exit([&] { m.add(1, 4); }); });
  EXPECT_EQ(code, DRAVIK_EXIT_BUFFER);
  EXPECT_EQ(out, "  ## FATAL ERROR : HASH TABLE NORMAL TO FACE FULL \n");
}

TEST(NormalFaces, EmptyingAListGivesItsCellsBack) {
  Mesh m;
  ASSERT_EQ(m.init(2, 2), 0);
  for (int i = 1; i <= 3; ++i) m.add(2, i);
  int nor = 2, ierro = -1;
  kr_hshrefa(m.izor(), &nor, &ierro);
  EXPECT_EQ(ierro, 0);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(m.add(1, i), 0);
}

TEST(NormalFaces, RefusedArgumentsAndReinitialisation) {
  Mesh m;
  EXPECT_EQ(m.add(1, 1), 1);  // no structure
  EXPECT_EQ(m.init(0, 5), 1);
  EXPECT_EQ(m.init(5, 0), 1);
  ASSERT_EQ(m.init(2, 4), 0);
  EXPECT_EQ(m.add(3, 1), 1);  // beyond the normals asked for
  EXPECT_EQ(m.add(-1, 1), 1);
  EXPECT_EQ(m.add(1, 8), 0);
  ASSERT_EQ(m.init(2, 4), 0);  // replaces the first structure
  int ierro = -1;
  EXPECT_TRUE(m.list(1, 4, true, &ierro).empty());
  kr_freenor2fa(m.izor());
  EXPECT_EQ(m.m.hshNrm2Fac, nullptr);
  int nor = 1, mlist = 2, nlist = 5, list[2];
  kr_hshgepo(m.izor(), &nor, &mlist, &nlist, list, &ierro);
  EXPECT_EQ(ierro, 1);
  EXPECT_EQ(nlist, 5);
  kr_hshgefa(m.izor(), &nor, &mlist, &nlist, list, &ierro);
  EXPECT_EQ(nlist, 0);
}

}  // namespace
