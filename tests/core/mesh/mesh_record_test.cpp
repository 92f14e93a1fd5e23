#include "core/mesh/mesh_record.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "capture.h"
#include "core/foundation/exit.h"
#include "core/mesh/hash_ridges.h"
#include "core/mesh/normal_faces.h"
#include "utils/tuple_hash.h"

// Test programs are the engine's host: keep the support library's jump buffer in the link.
__attribute__((used)) static void* const record_jump_buffer = &ex_buf__;

namespace {

// Every plain array member (released with free) except the background ones.
#define DRAVIK_OWNED_ARRAYS(X)                                                                     \
  X(coord)                                                                                         \
  X(base)                                                                                          \
  X(bface) X(fsufa) X(lfasu) X(rface) X(lpoib) X(bconi) X(bconr) X(intmat) X(esuel) X(colpoi)      \
      X(coltet) X(bliho) X(bfaho) X(lenew) X(leold) X(quael) X(lqasu) X(tetel) X(pyrel) X(priel)   \
          X(hexel) X(colqua) X(colpri) X(colpyr) X(colhex) X(lpoin) X(fmark) X(tmark) X(pmark)     \
              X(emark) X(bsurf) X(bline) X(lsur2) X(blref) X(fxsurf) X(ccomp) X(psrfi) X(psrfr)    \
                  X(plini) X(plinr) X(lfaps) X(tagsrf) X(taglin) X(tagvol) X(luref) X(ruref)       \
                      X(reref) X(rcref) X(doref) X(hmaxref) X(hminref) X(rmaxref) X(lpref)         \
                          X(lhrbx) X(chrbx) X(unkno) X(untur) X(field) X(gerbk) X(dispw) X(gradf)  \
                              X(usrmet1) X(usrmet2) X(usrmet3) X(fsup1) X(esup1) X(esup2) X(velem) \
                                  X(vele1) X(helem) X(aface) X(qface) X(inpoed) X(ledge) X(ledg1)  \
                                      X(ledg2) X(ledg3) X(vedge) X(vedg1) X(vpoin) X(vpoi1)        \
                                          X(coohy) X(colhy) X(lpohy) X(bfahy) X(MapRefDom)         \
                                              X(MapRefSrf) X(MapRefLin) X(iopt) X(dopt) X(cadsrf)  \
                                                  X(cadori) X(cadedg) X(infedg) X(othedg)          \
                                                      X(cadstream)

#define DRAVIK_BACKGROUND_ARRAYS(X)                                                         \
  X(coobk)                                                                                  \
  X(lpobk)                                                                                  \
  X(rfabk) X(metbk) X(intbk) X(esubk) X(bfabk) X(fsubk) X(lfabk) X(tmrbk) X(fmrbk) X(lpbbk) \
      X(bcibk) X(bcrbk) X(dirbk)

template <class T>
void give(T*& p) {
  p = static_cast<T*>(std::malloc(64 * sizeof(T)));
}

void fill_tables(DravikMesh& m) {
  int size = 1000, nbobj = 10, ierro = -1;
  gloinihashefr(&m.imsh, &size, &nbobj);
  ASSERT_NE(m.hshefr, nullptr);
  int edge[4] = {3, 1, 1, 7};
  glovaddhashefr(&m.imsh, edge, &ierro);
  EXPECT_EQ(ierro, 0);
  int mlnor = 4, mface = 8;
  kr_ininor2fa(&m.imsh, &mlnor, &mface, &ierro);
  ASSERT_EQ(ierro, 0);
  m.HshRef = uti_NewHybridHashTable(64, 16);
  const int obj[2] = {5, 1};
  UtiHybridHashBucket* b = uti_AddHybridHashTab(m.HshRef, 1, 2, 1, obj);
  ASSERT_NE(b, nullptr);
  b->Tup = uti_AddTuple(42, nullptr);
  m.nsrc = 2;
  m.src = static_cast<DravikSource*>(std::calloc(2, 256));
}

void fill_everything(DravikMesh& m, int freebk) {
#define X(f) give(m.f);
  DRAVIK_OWNED_ARRAYS(X)
  DRAVIK_BACKGROUND_ARRAYS(X)
#undef X
  m.freebk = freebk;
  fill_tables(m);
}

void expect_all_released(const DravikMesh& m) {
#define X(f) EXPECT_EQ(m.f, nullptr) << #f;
  DRAVIK_OWNED_ARRAYS(X)
#undef X
  EXPECT_EQ(m.hshefr, nullptr);
  EXPECT_EQ(m.hshNrm2Fac, nullptr);
  EXPECT_EQ(m.HshRef, nullptr);
  EXPECT_EQ(m.src, nullptr);
}

TEST(MeshRecord, NullifySetsTheEmptyStateAndKeepsFourMembers) {
  DravikMesh m;
  std::memset(&m, 0x5a, sizeof m);
  m.mdomn = 11;
  m.nplin = 12;
  m.nnodh = 7;
  m.nnoeh = 2;
  dravik_NullifyMesh(&m);
  EXPECT_EQ(m.imsh, static_cast<lint>(reinterpret_cast<intptr_t>(&m)));
  EXPECT_EQ(dravik_zor2Mesh(&m.imsh), &m);
  EXPECT_EQ(m.iodim, 3);
  EXPECT_EQ(m.ndimn, 3);
  EXPECT_EQ(m.nnode, 4);
  EXPECT_EQ(m.nconi, 6);
  EXPECT_EQ(m.nconr, 5);
  EXPECT_EQ(m.nnmet, 6);
  EXPECT_EQ(m.npsfi, 3);
  EXPECT_EQ(m.npsfr, 6);
  EXPECT_EQ(m.mdomn, 11);
  EXPECT_EQ(m.nplin, 12);
  EXPECT_EQ(m.nnodh, 7);
  EXPECT_EQ(m.nnoeh, 2);
  EXPECT_EQ(m.mpoin, 0);
  EXPECT_EQ(m.nopt, 0);
  EXPECT_EQ(m.mark, 0);
  EXPECT_EQ(m.freebk, 0);
  EXPECT_EQ(m.cadcnt, nullptr);
  expect_all_released(m);
  dravik_NullifyMesh(nullptr);
}

TEST(MeshRecord, FreeOnAnEmptyRecordChangesNothing) {
  DravikMesh m;
  dravik_NullifyMesh(&m);
  DravikMesh before = m;
  dravik_FreeMesh(&m);
  EXPECT_EQ(std::memcmp(&before, &m, sizeof m), 0);
  dravik_FreeMesh(nullptr);
}

TEST(MeshRecord, FreeReleasesEveryOwnedMemberOnceAndKeepsCounts) {
  DravikMesh m;
  dravik_NullifyMesh(&m);
  m.mpoin = 64;
  m.npoin = 10;
  m.nelem = 5;
  fill_everything(m, 1);
  dravik_FreeMesh(&m);
  expect_all_released(m);
#define X(f) EXPECT_EQ(m.f, nullptr) << #f;
  DRAVIK_BACKGROUND_ARRAYS(X)
#undef X
  EXPECT_EQ(m.mpoin, 64);
  EXPECT_EQ(m.npoin, 10);
  EXPECT_EQ(m.nelem, 5);
  // A second release finds only null pointers (ASan would report a double free).
  dravik_FreeMesh(&m);
  expect_all_released(m);
}

TEST(MeshRecord, BackgroundArraysOfAnotherOwnerAreLeftAlone) {
  DravikMesh owner, alias;
  dravik_NullifyMesh(&owner);
  dravik_NullifyMesh(&alias);
#define X(f) give(owner.f);
  DRAVIK_BACKGROUND_ARRAYS(X)
#undef X
  owner.freebk = 1;
#define X(f) alias.f = owner.f;
  DRAVIK_BACKGROUND_ARRAYS(X)
#undef X
  give(alias.gerbk);
  alias.freebk = 0;
  dravik_FreeMesh(&alias);
  EXPECT_EQ(alias.gerbk, nullptr);
#define X(f) EXPECT_EQ(alias.f, owner.f) << #f;
  DRAVIK_BACKGROUND_ARRAYS(X)
#undef X
  dravik_FreeMesh(&owner);
  EXPECT_EQ(owner.coobk, nullptr);
}

TEST(MeshRecord, PartlyFilledRecordIsReleasedAndCanBeSizedAgain) {
  DravikMesh m;
  dravik_NullifyMesh(&m);
  give(m.coord);
  give(m.intmat);
  give(m.usrmet1);
  fill_tables(m);
  dravik_FreeMesh(&m);
  expect_all_released(m);
  give(m.coord);
  dravik_FreeMesh(&m);
  EXPECT_EQ(m.coord, nullptr);
}

TEST(MeshRecord, HandleLookupRefusesMissingRecords) {
  EXPECT_EQ(dravik_zor2Mesh(nullptr), nullptr);
  DravikMesh m;
  dravik_NullifyMesh(&m);
  m.imsh = 0;
  EXPECT_EQ(dravik_zor2Mesh(&m.imsh), nullptr);
}

TEST(MeshRecord, PrtTriPrintsTheFirstThreeVerticesOfEachRow) {
  kro_int4 rows[2] = {{1, 2, 3, 9}, {4, 5, 6, 9}};
  EXPECT_EQ(dravik::test::capture_stdout([&] { dravik_prtTri(2, rows); }),
            "  face 1 2 3 \n  face 4 5 6 \n");
  EXPECT_EQ(dravik::test::capture_stdout([&] { dravik_prtTri(0, rows); }), "");
}

}  // namespace
