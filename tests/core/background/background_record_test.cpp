// The background record's life: construction and release, the background-volume fields of the
// mesh record in owned and alias modes, and the refusal of a second mesh.
#include "core/background/background_record.h"

#include <gtest/gtest.h>

#include <string>

#include "capture.h"
#include "core/mesh/mesh_sizing.h"
#include "host_jump.h"

namespace {

TEST(BackgroundRecord, ConstructAndReleaseAnEmptyRecord) {
  DravikBackMesh bak;
  dravik_IniBackMsh(&bak);
  EXPECT_EQ(bak.ndimn, 3);
  EXPECT_EQ(bak.nconi, 6);
  EXPECT_EQ(bak.nconr, 5);
  EXPECT_EQ(bak.mcomp, 100000);
  EXPECT_NE(bak.ccomp, nullptr);
  EXPECT_EQ(bak.coorb, nullptr);
  EXPECT_EQ(bak.ledgb, nullptr);
  EXPECT_EQ(bak.npoib, 0);
  dravik_FreeBackMsh(&bak);
  EXPECT_EQ(bak.ccomp, nullptr);
  dravik_FreeBackMsh(&bak);
  dravik_IniBackMsh(nullptr);
  dravik_FreeBackMsh(nullptr);
}

// A mesh record with only counts and a renumbering map: what the volume set-up reads.
struct CountsOnly {
  DravikMesh m{};
  explicit CountsOnly(int np, int nb, int nf, int ne) {
    dravik_NullifyMesh(&m);
    m.npoin = np, m.nboun = nb, m.nface = nf, m.nelem = ne;
    m.lpoin = static_cast<int*>(std::calloc(np > 0 ? np : 1, sizeof(int)));
    for (int i = 0; i < np; ++i) m.lpoin[i] = np - i;
  }
  ~CountsOnly() { dravik_FreeMesh(&m); }
};

TEST(BackgroundVolume, OwnedArraysFollowTheCurrentCounts) {
  DravikParser par;
  dravik_IniParser(&par);
  CountsOnly c(10, 4, 6, 8);
  EXPECT_EQ(dravik_iniBakVol(&par, &c.m, nullptr), 1);
  EXPECT_EQ(c.m.freebk, 1);
  EXPECT_EQ(c.m.npobk, 10);
  EXPECT_EQ(c.m.nelbk, 8);
  EXPECT_EQ(c.m.lpobk[0], 10);
  // Again with other counts: the first arrays go (the sanitizer build sees no leak).
  c.m.npoin = 7;
  for (int i = 0; i < 7; ++i) c.m.lpoin[i] = 100 + i;
  EXPECT_EQ(dravik_iniBakVol(&par, &c.m, nullptr), 1);
  EXPECT_EQ(c.m.npobk, 7);
  EXPECT_EQ(c.m.lpobk[6], 106);
  EXPECT_EQ(dravik_iniBakVol(nullptr, &c.m, nullptr), 0);
  EXPECT_EQ(dravik_iniBakVol(&par, nullptr, nullptr), 0);
  dravik_FreeParser(&par);
}

TEST(BackgroundVolume, AliasModeReleasesOwnedArraysAndLeavesTheOtherRecordAlone) {
  DravikParser par;
  dravik_IniParser(&par);
  CountsOnly back(5, 2, 3, 4);
  EXPECT_EQ(dravik_iniBakVol(&par, &back.m, nullptr), 1);
  // The background's own arrays: the alias takes what a mesh input gives a record.
  back.m.coord = static_cast<kro_double3*>(std::calloc(5, sizeof(kro_double3)));
  back.m.usrmet1 = static_cast<kro_double6*>(std::calloc(5, sizeof(kro_double6)));
  back.m.lpoib = static_cast<int*>(std::calloc(5, sizeof(int)));
  back.m.bconi = static_cast<kro_int6*>(std::calloc(2, sizeof(kro_int6)));
  back.m.bconr = static_cast<kro_double5*>(std::calloc(2, sizeof(kro_double5)));
  back.m.bface = static_cast<kro_int4*>(std::calloc(3, sizeof(kro_int4)));
  back.m.fsufa = static_cast<kro_int4*>(std::calloc(3, sizeof(kro_int4)));
  back.m.lfasu = static_cast<int*>(std::calloc(3, sizeof(int)));
  back.m.rface = static_cast<kro_double3*>(std::calloc(3, sizeof(kro_double3)));
  back.m.fmark = static_cast<int*>(std::calloc(3, sizeof(int)));
  back.m.intmat = static_cast<kro_int4*>(std::calloc(4, sizeof(kro_int4)));
  back.m.esuel = static_cast<kro_int4*>(std::calloc(4, sizeof(kro_int4)));
  back.m.tmark = static_cast<int*>(std::calloc(4, sizeof(int)));
  {
    CountsOnly front(9, 3, 4, 5);
    EXPECT_EQ(dravik_iniBakVol(&par, &front.m, nullptr), 1);
    EXPECT_EQ(dravik_iniBakVol(&par, &front.m, &back.m), 1);
    EXPECT_EQ(front.m.freebk, 0);
    EXPECT_EQ(front.m.npobk, 5);
    EXPECT_EQ(front.m.coobk, back.m.coord);
    EXPECT_EQ(front.m.dirbk, back.m.dirbk);
    EXPECT_EQ(front.m.metbk, back.m.usrmet1);
  }
  // The front record is gone; the background still holds its arrays.
  EXPECT_NE(back.m.coord, nullptr);
  back.m.coord[4][2] = 1.5;
  EXPECT_EQ(back.m.dirbk[4][0], 0.0);
  dravik_FreeParser(&par);
}

TEST(BackgroundVolume, ReportAtVerbosityFourAndAMissingAliasArray) {
  DravikParser par;
  dravik_IniParser(&par);
  par.Verbose = 4;
  CountsOnly c(1000, 200, 400, 5000);
  const std::string out =
      dravik::test::capture_stdout([&] { EXPECT_EQ(dravik_iniBakVol(&par, &c.m, nullptr), 1); });
  EXPECT_NE(out.find("\n  background surface-volume information  :    0.3 Mo allocated \n"),
            std::string::npos)
      << out;
  // A background record that lacks its metric.
  par.Verbose = 0;
  CountsOnly bare(3, 1, 1, 1);
  int code = 0;
  const std::string err = dravik::test::capture_stdout(
      [&] { code = dravik::test::host_jump([&] { dravik_iniBakVol(&par, &c.m, &bare.m); }); });
  EXPECT_EQ(code, 5);
  EXPECT_NE(err.find("  ## ERROR: DRAVIK: CANNOT ALLOCATE coobk ADR (nil) "), std::string::npos)
      << err;
  // The aliases are the other record's: none is released with this one.
  c.m.freebk = 0;
  dravik_FreeParser(&par);
}

TEST(BackgroundVolume, SecondMeshIsRefused) {
  DravikParser par;
  dravik_IniParser(&par);
  CountsOnly a(3, 1, 1, 1), b(3, 1, 1, 1);
  int code = 0;
  const std::string out = dravik::test::capture_stdout(
      [&] { code = dravik::test::host_jump([&] { dravik_setBakVol(&par, &a.m, &b.m); }); });
  EXPECT_EQ(code, 15);
  EXPECT_NE(out.find(". ## ERROR: NOT IMPLEMENTED : BACK MESH DIFFERENT FROM FRONT MESH "),
            std::string::npos);
  dravik_FreeParser(&par);
}

}  // namespace
