// The kernel's CAD services without a CAD library in the build: the codes of a record without
// model, and of one whose model handles this build cannot read; the user CAD library.
#include "core/cad/cad_services.h"

#include <gtest/gtest.h>

#include <string>

#include "capture.h"
#include "core/cad/user_cad.h"
#include "core/mesh/mesh_record.h"

namespace {

using dravik::test::capture_stdout;

struct Record {
  DravikMesh msh;
  Record() {
    dravik_NullifyMesh(&msh);
    msh.imsh = reinterpret_cast<lint>(&msh.imsh);
  }
  lint* izor() { return &msh.imsh; }
};

int projsurf(lint* izor, int isurf, double* rec, double* x) {
  const int iguess = 1;
  int ierro = -1;
  cad_projsurf(izor, &isurf, &iguess, rec, x, &ierro);
  return ierro;
}

TEST(CadServices, WithoutModel) {
  double rec[5] = {0.25, 0.5, 0, 0, 1}, x[3] = {1, 2, 3};
  lint none = 0;
  EXPECT_EQ(projsurf(&none, 1, rec, x), 1);
  Record r;
  EXPECT_EQ(projsurf(r.izor(), 1, rec, x), 2);
  EXPECT_EQ(rec[0], 0.25);
  EXPECT_EQ(x[2], 3.0);
  int ierro = -1;
  const int one = 1;
  cad_evalsurf(r.izor(), &one, rec, x, &ierro);
  EXPECT_EQ(ierro, 1);
  cad_projline(r.izor(), &one, rec, x, &ierro);
  EXPECT_EQ(ierro, 1);
  const double u = 0.5;
  std::string out = capture_stdout([&] { cad_evalline(&none, &one, &u, x, &ierro); });
  EXPECT_EQ(out, " null mesh \n");
  out = capture_stdout([&] { cad_evalline(r.izor(), &one, &u, x, &ierro); });
  EXPECT_EQ(out, " null ncadedg \n");
  EXPECT_EQ(ierro, 1);
  const int nboun = r.msh.nboun;
  int lpcad = 0, lfail = 0, ierr = -1;
  double ldist = 0;
  out = capture_stdout([&] { dravik_updatecad(r.izor(), &nboun, &lpcad, &lfail, &ldist, &ierr); });
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(out, "");
}

TEST(CadServices, ModelHandlesThisBuildCannotRead) {
  Record r;
  egObject* fake = reinterpret_cast<egObject*>(&r);
  ego faces[2] = {fake, fake};
  int senses[2] = {1, -1};
  r.msh.ncadsrf = 2;
  r.msh.cadsrf = faces;
  r.msh.cadori = senses;
  r.msh.cadcnt = r.msh.cadmod = fake;
  r.msh.ncadedg = 1;
  r.msh.cadedg = faces;
  double rec[5] = {0, 0, 0, 0, 1}, x[3] = {0, 0, 0};
  EXPECT_EQ(projsurf(r.izor(), 0, rec, x), 5);
  EXPECT_EQ(projsurf(r.izor(), 3, rec, x), 5);
  EXPECT_EQ(projsurf(r.izor(), 2, rec, x), 6);
  r.msh.cadori = nullptr;
  EXPECT_EQ(projsurf(r.izor(), 2, rec, x), 4);
  r.msh.cadsrf = nullptr;
  EXPECT_EQ(projsurf(r.izor(), 2, rec, x), 3);
  const int two = 2;
  const double u = 0;
  int ierro = -1;
  std::string out = capture_stdout([&] { cad_evalline(r.izor(), &two, &u, x, &ierro); });
  EXPECT_EQ(out, " invalid line  2 \n");
  const int nboun = r.msh.nboun;
  int lpcad = 0, lfail = 0, ierr = -1;
  double ldist = 0;
  out = capture_stdout([&] { dravik_updatecad(r.izor(), &nboun, &lpcad, &lfail, &ldist, &ierr); });
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(out, "  CAD reprojection not active.\n");
  r.msh.cadsrf = r.msh.cadedg = nullptr;
  r.msh.cadcnt = r.msh.cadmod = nullptr;
}

TEST(UserCad, OnlyAnAnswerOfOneSucceeds) {
  double xyz[3] = {1, 2, 3}, nor[3] = {0, 0, 1}, xyzn[3] = {9, 9, 9}, norn[3] = {9, 9, 9};
  int ierro = -1;
  const int one = 1, two = 2;
  kr_ucadproj(&one, xyz, nor, xyzn, norn, &ierro);
  EXPECT_EQ(ierro, 1);  // no library loaded
  EXPECT_EQ(xyzn[0], 9.0);
  capture_stdout([&] { ASSERT_EQ(dravik_openUCad(DRAVIK_TEST_UCAD), 1); });
  kr_ucadproj(&one, xyz, nor, xyzn, norn, &ierro);
  EXPECT_EQ(ierro, 0);
  EXPECT_EQ(xyzn[0], 1.0);
  EXPECT_EQ(xyzn[2], 0.0);
  EXPECT_EQ(norn[2], 1.0);
  kr_ucadproj(&two, xyz, nor, xyzn, norn, &ierro);
  EXPECT_EQ(ierro, 1);  // the library answered 2
  kr_ucadline(&one, xyz, nor, xyzn, norn, &ierro);
  EXPECT_EQ(ierro, 1);
}

}  // namespace
