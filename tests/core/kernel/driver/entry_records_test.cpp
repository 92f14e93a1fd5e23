// The records the exported entries fill from their argument lists: every member is the argument
// of its name. Each argument is a distinct address whose value is its position, so a member
// taken from the wrong argument, by address or by value, shows the position it came from.
#include "core/kernel/driver/entry_records.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace dravik::detail {
namespace {

// The builders' parameter names, in order, as the exported lists give them (without the
// arguments an entry does not read or keeps for itself).
constexpr const char* kMainNames =
    "izor ipar imod inpnam outnam ndimn nnode nconi nconr nopt iopt dopt mpoin melem mface mboun "
    "medge npoin nelem nface nboun coord intmat esuel bface fsufa lfasu rface bconi bconr base "
    "lpoib lpoin mark pmark lelem lface colpoi coltet npoli nstol nline nstos nsurf llin1 llin2 "
    "lsur1 lsur2 bsurf tagsrf blref fxsurf taglin mdomn ndomn tagvol nuref luref ruref nhrbx lhrbx "
    "chrbx ntype neqns netot nttur unkno untur field dispw nnmet gradf usrmet1 usrmet2 usrmet3 "
    "mesup mfsup esup1 fsup1 esup2 velem vele1 helem aface qface inpoed ledge ledg1 ledg2 ledg3 "
    "vedge vedg1 vpoin vpoi1 iback npoib nboub nfacb nedgb np2ed coorb metbb bfacb lfasb fsufb "
    "rfacb inpoeb ledgb hp2ed lp2ed lpobb bboni bbonr markb pmarb fmarb emarb fbasb nnodh nnoeh "
    "inpohb bhacb npoci npocr nocta locta rocta comin cosca ocbox npobk nbobk nelbk nfabk coobk "
    "lpbbk bcibk bcrbk metbk gerbk intbk esubk bfabk fsubk lfabk rfabk marbk tmrbk fmrbk dirbk "
    "inpnam_len outnam_len";
constexpr const char* kLoopNames =
    "izor nopt iopt dopt ndimn nnode nconi nconr nnmet mpoin melem mface mboun npoin nelem nface "
    "nboun coord intmat esuel bface lfasu fsufa bconi bconr npoli nstol nline nstos nsurf llin1 "
    "llin2 lsur1 lsur2 bsurf tagsrf blref fxsurf taglin mdomn ndomn tagvol lpoib base lpoin pmark "
    "tmark fmark mark nuref luref ruref nhrbx lhrbx chrbx ntype neqns netot nttur unkno untur "
    "field gradf hessf met metsrf vpoin vpoi1 medge inpoed ledge ledg1 ledg2 ledg3 vedge vedg1 "
    "colpoi coltet velem qelem helem aface qface rface nfabo bfabo fsubo dispw facwp mesup mfsup "
    "esup1 fsup1 esup2 mettmp iback npoib nboub nfacb nedgb np2ed coorb metbb bfacb lfasb fsufb "
    "rfacb inpoeb ledgb hp2ed lp2ed lpobb bboni bbonr markb pmarb fmarb emarb fbasb nnodh nnoeh "
    "inpohb bhacb npoci npocr nocta locta rocta comin cosca ocbox npobk nbobk nelbk nfabk coobk "
    "lpbbk bcibk bcrbk metbk gerbk intbk esubk bfabk fsubk lfabk rfabk marbk tmrbk fmrbk dirbk";

std::vector<std::string> words(const char* s) {
  std::istringstream in(s);
  std::vector<std::string> w;
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

// Argument i: the address of slot i, which holds i (an int read through it gives i as well).
struct Arguments {
  int64_t slot[256];
  Arguments() {
    for (int i = 0; i < 256; ++i) slot[i] = i;
  }
  struct Arg {
    int64_t* p;
    template <class T>
    operator T*() const {
      return reinterpret_cast<T*>(p);
    }
    operator int64_t() const { return *p; }
  };
  Arg operator[](size_t i) { return {slot + i}; }
  // The position of the argument an address or a value came from (-1: none).
  long at(const void* p) const {
    const auto d = static_cast<const int64_t*>(p) - slot;
    return p != nullptr && d >= 0 && d < 256 ? d : -1;
  }
};

template <class R, size_t... I>
R build(Arguments& a, std::index_sequence<I...>) {
  return R(a[I]...);
}

// One member: the argument it must come from, and the address or value it holds.
struct Member {
  const char* argument;
  long got;
};

void expect_members(const std::vector<std::string>& names, const std::vector<Member>& members) {
  for (const Member& m : members) {
    long want = -1;
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == m.argument) want = static_cast<long>(i);
    ASSERT_GE(want, 0) << m.argument;
    EXPECT_EQ(m.got, want) << m.argument << " holds argument " << m.got << " ("
                           << (m.got >= 0 && m.got < static_cast<long>(names.size())
                                   ? names[static_cast<size_t>(m.got)]
                                   : "none")
                           << ")";
  }
}

// Members both families fill alike, from arguments of the same names.
std::vector<Member> common_members(const Arguments& a, const EntryRecords& r) {
  const MeshView& v = r.view;
  auto at = [&a](const void* p) { return a.at(p); };
  return {{"izor", at(v.opt.izor)},       {"nopt", v.opt.nopt},
          {"iopt", at(v.opt.iopt)},       {"dopt", at(v.opt.dopt)},
          {"ndimn", v.mesh.ndimn},        {"nnode", v.mesh.nnode},
          {"nconi", v.mesh.nconi},        {"nconr", v.mesh.nconr},
          {"mpoin", v.mesh.mpoin},        {"melem", v.mesh.melem},
          {"mface", v.mesh.mface},        {"mboun", v.mesh.mboun},
          {"npoin", at(v.mesh.npoin)},    {"nelem", at(v.mesh.nelem)},
          {"nface", at(v.mesh.nface)},    {"nboun", at(v.mesh.nboun)},
          {"coord", at(v.mesh.coord)},    {"intmat", at(v.mesh.intmat)},
          {"esuel", at(v.mesh.esuel)},    {"bface", at(v.bnd.bface)},
          {"lfasu", at(v.bnd.lfasu)},     {"fsufa", at(v.bnd.fsufa)},
          {"rface", at(v.bnd.rface)},     {"bconi", at(v.bnd.bconi)},
          {"bconr", at(v.bnd.bconr)},     {"lpoib", at(v.bnd.lpoib)},
          {"npoli", at(r.lines.npoli)},   {"nstol", at(r.lines.nstol)},
          {"nline", at(r.lines.nline)},   {"nstos", at(r.lines.nstos)},
          {"nsurf", at(v.lines.nsurf)},   {"llin1", at(r.lines.llin1)},
          {"llin2", at(r.lines.llin2)},   {"lsur1", at(r.lines.lsur1)},
          {"lsur2", at(r.lines.lsur2)},   {"bsurf", at(v.lines.bsurf)},
          {"tagsrf", at(v.lines.tagsrf)}, {"fxsurf", at(v.lines.fxsurf)},
          {"taglin", at(v.lines.taglin)}, {"mdomn", v.lines.mdomn},
          {"ndomn", at(v.lines.ndomn)},   {"tagvol", at(r.lines.tagvol)},
          {"blref", at(v.layer.blref)},   {"nnmet", v.metric.nnmet},
          {"velem", at(v.meas.velem)},    {"helem", at(v.meas.helem)},
          {"aface", at(v.meas.aface)},    {"qface", at(v.meas.qface)},
          {"colpoi", at(v.meas.colpoi)},  {"coltet", at(v.meas.coltet)},
          {"base", at(v.stamps.base)},    {"lpoin", at(v.stamps.lpoin)},
          {"pmark", at(v.stamps.pmark)},  {"mark", at(v.stamps.mark)},
          {"medge", v.edges.medge},       {"inpoed", at(v.edges.inpoed)},
          {"ledge", at(v.edges.ledge)},   {"ledg1", at(v.edges.ledg1)},
          {"ledg2", at(v.edges.ledg2)},   {"ledg3", at(v.edges.ledg3)},
          {"vedge", at(v.edges.vedge)},   {"vedg1", at(v.edges.vedg1)},
          {"vpoin", at(v.work.vpoin)},    {"vpoi1", at(v.work.vpoi1)},
          {"dispw", at(v.work.dispw)},    {"mesup", v.work.mesup},
          {"mfsup", v.work.mfsup},        {"esup1", at(v.work.esup1)},
          {"fsup1", at(v.work.fsup1)},    {"esup2", at(v.work.esup2)},
          {"nuref", at(v.sol.nuref)},     {"luref", at(v.sol.luref)},
          {"ruref", at(v.sol.ruref)},     {"nhrbx", at(v.sol.nhrbx)},
          {"lhrbx", at(v.sol.lhrbx)},     {"chrbx", at(v.sol.chrbx)},
          {"ntype", at(v.sol.ntype)},     {"neqns", at(v.sol.neqns)},
          {"netot", at(v.sol.netot)},     {"nttur", at(v.sol.nttur)},
          {"unkno", at(v.sol.unkno)},     {"untur", at(v.sol.untur)},
          {"field", at(v.sol.field)},     {"gradf", at(v.sol.gradf)},
          {"iback", at(v.back->iback)},   {"npoib", at(v.back->npoib)},
          {"nfacb", at(v.back->nfacb)},   {"coorb", at(v.back->coorb)},
          {"metbb", at(v.back->metbb)},   {"rfacb", at(v.back->rfacb)},
          {"bbonr", at(v.back->bbonr)},   {"emarb", at(v.back->emarb)},
          {"nnodh", at(v.back->nnodh)},   {"bhacb", at(v.back->bhacb)},
          {"npoci", at(v.octree->npoci)}, {"locta", at(v.octree->locta)},
          {"rocta", at(v.octree->rocta)}, {"ocbox", at(v.octree->ocbox)},
          {"npobk", at(v.bkm->npobk)},    {"coobk", at(v.bkm->coobk)},
          {"metbk", at(r.bkm.metbk)},     {"gerbk", at(r.bkm.gerbk)},
          {"intbk", at(r.bkm.intbk)},     {"rfabk", at(r.bkm.rfabk)},
          {"fmrbk", at(r.bkm.fmrbk)},     {"dirbk", at(v.bkm->dirbk)}};
}

TEST(EntryRecords, MainFamilyTakesEveryArgumentByItsName) {
  Arguments a;
  const auto names = words(kMainNames);
  const auto r = build<MainRecords>(a, std::make_index_sequence<152>());
  ASSERT_EQ(names.size(), 152u);
  expect_members(names, common_members(a, r));
  const MeshView& v = r.view;
  auto at = [&a](const void* p) { return a.at(p); };
  expect_members(names, {{"ipar", at(r.run.ipar)},
                         {"imod", r.run.imod},
                         {"inpnam", at(r.run.inpnam)},
                         {"outnam", at(r.run.outnam)},
                         {"inpnam_len", r.run.inpnam_len},
                         {"outnam_len", r.run.outnam_len},
                         {"usrmet1", at(v.metric.met)},
                         {"usrmet2", at(v.metric.metsrf)},
                         {"usrmet3", at(v.metric.hessf)},
                         {"vele1", at(v.meas.qelem)},
                         {"lelem", at(v.stamps.tmark)},
                         {"lface", at(v.stamps.fmark)}});
  // The work the entry allocates is not the caller's.
  EXPECT_EQ(v.metric.mettmp, nullptr);
  EXPECT_EQ(v.metric.iblmet, nullptr);
  EXPECT_EQ(v.work.facwp, nullptr);
  EXPECT_EQ(v.layer.nfabo, nullptr);
  EXPECT_EQ(r.run.road, EntryRoad::kMain);
}

TEST(EntryRecords, LoopFamilyTakesEveryArgumentByItsName) {
  Arguments a;
  const auto names = words(kLoopNames);
  const auto r = build<LoopRecords>(a, std::make_index_sequence<151>());
  ASSERT_EQ(names.size(), 151u);
  expect_members(names, common_members(a, r));
  const MeshView& v = r.view;
  auto at = [&a](const void* p) { return a.at(p); };
  expect_members(names, {{"met", at(v.metric.met)},
                         {"metsrf", at(v.metric.metsrf)},
                         {"hessf", at(v.metric.hessf)},
                         {"mettmp", at(v.metric.mettmp)},
                         {"qelem", at(v.meas.qelem)},
                         {"tmark", at(v.stamps.tmark)},
                         {"fmark", at(v.stamps.fmark)},
                         {"facwp", at(v.work.facwp)},
                         {"nfabo", at(v.layer.nfabo)},
                         {"bfabo", at(v.layer.bfabo)},
                         {"fsubo", at(v.layer.fsubo)}});
  // The loop's boundary-layer kind is its own, and starts at 0.
  ASSERT_EQ(v.metric.iblmet, &r.iblmet);
  EXPECT_EQ(r.iblmet, 0);
}

}  // namespace
}  // namespace dravik::detail
