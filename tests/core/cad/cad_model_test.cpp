// CAD model access: a record opened from a BRep file or from the bytes a mesh kept, the silent
// no-CAD case, unreadable files, the byte buffer's padding, the file winning over kept bytes,
// files too large for the record, and the bytes' round trip through a mesh file.
#include "core/cad/cad_model.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "capture.h"
#include "core/cad_model/model.h"
#include "core/io/mesh_writers.h"
#include "trellio/trellio.h"

namespace {

using dravik::test::capture_stdout;

struct Record {
  Record() {
    dravik_NullifyMesh(&msh);
    msh.imsh = reinterpret_cast<lint>(&msh.imsh);
  }
  ~Record() { dravik_FreeMesh(&msh); }
  void keep_bytes(const std::string& bytes) {
    msh.cadstream = static_cast<char*>(std::calloc(bytes.size() / 4 + 1, 4));
    std::memcpy(msh.cadstream, bytes.data(), bytes.size());
    msh.cadnbytes = static_cast<int>(bytes.size());
  }
  bool empty() const {
    return msh.ncadsrf == 0 && msh.ncadedg == 0 && msh.cadcnt == nullptr && msh.cadmod == nullptr &&
           msh.cadsrf == nullptr && msh.cadori == nullptr && msh.cadedg == nullptr;
  }
  DravikMesh msh;
};

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class CadModelAccess : public testing::Test {
 protected:
  void SetUp() override {
    dir = dravik::test::temp_dir();
    brep = dir + "/box_cylinder.brep";
    ASSERT_EQ(
        dravik::detail::cad_write_test_model(brep.c_str(), "box 0 0 0 1 1 1; cylinder 3 0 0 2 1"),
        CAD_SUCCESS);
  }
  void TearDown() override { unlink(brep.c_str()); }
  // The record holds the box then the cylinder: faces 1-6 and 7-9, edges 1-12 and 13-15.
  static void expect_box_cylinder(const DravikMesh& m) {
    ASSERT_EQ(m.ncadsrf, 9);
    ASSERT_EQ(m.ncadedg, 15);
    ASSERT_NE(m.cadmod, nullptr);
    for (int k = 0; k < 9; ++k) {
      EXPECT_EQ(m.cadori[k], m.cadsrf[k]->mtype == CAD_FORWARD ? 1 : -1);
      double bb[6];
      ASSERT_EQ(EG_getBoundingBox(m.cadsrf[k], bb), CAD_SUCCESS);
      if (k < 6)
        EXPECT_LE(bb[3], 1 + 1e-7) << "face " << k + 1 << " is the box's";
      else
        EXPECT_GE(bb[0], 1 - 1e-7) << "face " << k + 1 << " is the cylinder's";
    }
    for (int k = 0; k < 15; ++k) {
      double bb[6];
      ASSERT_EQ(EG_getBoundingBox(m.cadedg[k], bb), CAD_SUCCESS);
      EXPECT_EQ(bb[3] <= 1 + 1e-7, k < 12) << "edge " << k + 1;
    }
    EXPECT_EQ(m.infedg, nullptr);
    EXPECT_EQ(m.othedg, nullptr);
  }
  std::string dir, brep;
};

TEST_F(CadModelAccess, NoFileNoBytesIsSilent) {
  Record r;
  const std::string out = capture_stdout([&] { EXPECT_EQ(dravik_openCAD(nullptr, &r.msh), 1); });
  EXPECT_EQ(out, "");
  EXPECT_TRUE(r.empty());
  // A count without a buffer is no model either.
  r.msh.cadnbytes = 12;
  EXPECT_EQ(capture_stdout([&] { EXPECT_EQ(dravik_openCAD(nullptr, &r.msh), 1); }), "");
  EXPECT_TRUE(r.empty());
  r.msh.cadnbytes = 0;
}

TEST_F(CadModelAccess, FileNumbersFacesAndEdgesBodyAfterBody) {
  Record r;
  const std::string out =
      capture_stdout([&] { EXPECT_EQ(dravik_openCAD(brep.c_str(), &r.msh), 1); });
  expect_box_cylinder(r.msh);
  const std::string file = read_all(brep);
  ASSERT_EQ(r.msh.cadnbytes, static_cast<int>(file.size()));
  EXPECT_EQ(std::memcmp(r.msh.cadstream, file.data(), file.size()), 0);
  EXPECT_EQ(out.rfind("\n  Using EGADS  1.00 \n  %% model " + brep + " opened \n", 0), 0u);
  EXPECT_NE(out.find("  Number of bodies : 2 \n"), std::string::npos);
  EXPECT_NE(out.find("  Number of patches : 9 \n  Number of edges : 15 \n"), std::string::npos);
}

TEST_F(CadModelAccess, BadFileLeavesTheFieldsEmpty) {
  const std::string bad = dir + "/bad.brep";
  std::ofstream(bad) << "not a model\n";
  Record r;
  const std::string out =
      capture_stdout([&] { EXPECT_EQ(dravik_openCAD(bad.c_str(), &r.msh), 1); });
  EXPECT_NE(out.find(" EG_loadModel = -"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 2), "\n\n");
  EXPECT_TRUE(r.empty());
  EXPECT_EQ(r.msh.cadnbytes, 0);
  unlink(bad.c_str());
}

TEST_F(CadModelAccess, KeptBytesImportTheSameModel) {
  Record r;
  r.keep_bytes(read_all(brep));
  const std::string out = capture_stdout([&] { EXPECT_EQ(dravik_openCAD(nullptr, &r.msh), 1); });
  EXPECT_NE(out.find("  %% cad model contained is mesh file opened \n"), std::string::npos);
  expect_box_cylinder(r.msh);
  // Kept bytes of a format this build does not read: refused, fields empty.
  Record other;
  const char junk[] = "\x7f\x01\x02\x03 some other model format";
  other.keep_bytes(std::string(junk, sizeof junk - 1));
  const std::string refused =
      capture_stdout([&] { EXPECT_EQ(dravik_openCAD(nullptr, &other.msh), 1); });
  EXPECT_NE(refused.find(" EG_importModel = "), std::string::npos);
  EXPECT_TRUE(other.empty());
}

TEST_F(CadModelAccess, FileWinsOverKeptBytes) {
  Record r;
  r.keep_bytes("bytes of an older model");
  capture_stdout([&] { EXPECT_EQ(dravik_openCAD(brep.c_str(), &r.msh), 1); });
  expect_box_cylinder(r.msh);
  EXPECT_EQ(std::string(r.msh.cadstream, r.msh.cadnbytes), read_all(brep));
}

TEST_F(CadModelAccess, BufferIsPaddedToWholeWords) {
  const std::string path = dir + "/4k.bin";
  std::ofstream(path, std::ios::binary) << std::string(4096, '\xff');
  int n = -1;
  char* buf = reinterpret_cast<char*>(&n);
  const std::string out =
      capture_stdout([&] { EXPECT_EQ(cad_getcadbytes(path.c_str(), &n, &buf), 1); });
  EXPECT_EQ(out, "  cad_getcadbyte : ntest 4096 nbystes 4096 \n");
  ASSERT_EQ(n, 4096);
  ASSERT_GE(malloc_usable_size(buf), 4100u);
  int32_t last;
  std::memcpy(&last, buf + 4096, 4);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(static_cast<unsigned char>(buf[4095]), 0xffu);
  std::free(buf);
  EXPECT_EQ(cad_getcadbytes(nullptr, &n, &buf), 0);
  EXPECT_EQ(buf, nullptr);
  EXPECT_EQ(n, 0);
  unlink(path.c_str());
}

TEST_F(CadModelAccess, FilesOf2GiBAreRefused) {
  const std::string path = dir + "/huge.bin";
  { std::ofstream touch(path); }
  // A sparse file: no disk is used, and nothing is read before the size is checked.
  ASSERT_EQ(truncate(path.c_str(), int64_t{1} << 31), 0);
  int n = -1;
  char* buf = nullptr;
  const std::string err =
      dravik::test::capture_stderr([&] { EXPECT_EQ(cad_getcadbytes(path.c_str(), &n, &buf), 0); });
  EXPECT_NE(err.find("2 GB OR MORE"), std::string::npos);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(buf, nullptr);
  unlink(path.c_str());
}

TEST_F(CadModelAccess, BytesTravelThroughAMeshFile) {
  Record r;
  capture_stdout([&] { dravik_openCAD(brep.c_str(), &r.msh); });
  const std::string mesh = dir + "/with_cad.meshb";
  int64_t h = ZmfOpenMesh(mesh.c_str(), ZmfWrite, 2, 3);
  ASSERT_NE(h, 0);
  capture_stdout([&] { EXPECT_EQ(cad_writecadinmesh(h, &r.msh), 1); });
  ASSERT_NE(ZmfCloseMesh(h), 0);
  int ver = 0, dim = 0;
  h = ZmfOpenMesh(mesh.c_str(), ZmfRead, &ver, &dim);
  ASSERT_NE(h, 0);
  int nbytes = 0;
  char* bytes = ZmfReadByteFlow(h, &nbytes);
  ZmfCloseMesh(h);
  ASSERT_NE(bytes, nullptr);
  Record again;
  again.msh.cadstream = bytes;
  again.msh.cadnbytes = nbytes;
  capture_stdout([&] { EXPECT_EQ(dravik_openCAD(nullptr, &again.msh), 1); });
  expect_box_cylinder(again.msh);
  // A record without a model writes nothing.
  Record none;
  EXPECT_EQ(cad_writecadinmesh(h, &none.msh), 0);
  unlink(mesh.c_str());
}

TEST_F(CadModelAccess, FreeingTheRecordClosesTheModel) {
  Record r;
  capture_stdout([&] { dravik_openCAD(brep.c_str(), &r.msh); });
  ego face = r.msh.cadsrf[0];
  ASSERT_EQ(face->magic, CAD_MAGIC);
  dravik_FreeMesh(&r.msh);
  EXPECT_TRUE(r.empty());
  EXPECT_EQ(r.msh.cadstream, nullptr);
}

TEST(CadModelStubs, FixedAnswers) {
  EXPECT_EQ(dravik_CheckEgadsLib(), 1);
  EXPECT_EQ(cad_freelink(nullptr), 1);
  EXPECT_EQ(cad_setlink(nullptr, nullptr, 0, nullptr, 0, nullptr), 1);
  EXPECT_EQ(capture_stdout([] { cad_saveEgoFace("f", nullptr, nullptr); }),
            "   warning :  cannot save patct with OpenCascade support \n");
}

}  // namespace
