#include "core/mesh/options.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// The names a copy carries; the insertion file, the lists and the buffer stay behind.
char* DravikParser::*const kCopiedNames[] = {
    &DravikParser::InpNam,  &DravikParser::BakNam, &DravikParser::OutNam, &DravikParser::MetNam,
    &DravikParser::DirNam,  &DravikParser::CadNam, &DravikParser::BdyNam, &DravikParser::SrfNam,
    &DravikParser::BlNam,   &DravikParser::SolNam, &DravikParser::ItpNam, &DravikParser::MetFromNam,
    &DravikParser::logFile, &DravikParser::SrcNam, &DravikParser::DstNam, &DravikParser::PerSrf,
    &DravikParser::PerLin,  &DravikParser::UcadNam};

char* DravikParser::*const kAllNames[] = {
    &DravikParser::InpNam,     &DravikParser::BakNam,  &DravikParser::OutNam,
    &DravikParser::MetNam,     &DravikParser::DirNam,  &DravikParser::CadNam,
    &DravikParser::BdyNam,     &DravikParser::SrfNam,  &DravikParser::BlNam,
    &DravikParser::SolNam,     &DravikParser::ItpNam,  &DravikParser::InsNam,
    &DravikParser::MetFromNam, &DravikParser::logFile, &DravikParser::SrcNam,
    &DravikParser::DstNam,     &DravikParser::PerSrf,  &DravikParser::PerLin,
    &DravikParser::UcadNam,    &DravikParser::ErrStr};

template <class T>
void release(T*& p) {
  free(p);
  p = nullptr;
}

}  // namespace

extern "C" void dravik_IniParser(DravikParser* Opt) {
  if (Opt == nullptr) return;
  DravikParser& o = *Opt;
  // Start from all-zero: every name and list null, every count 0; then the non-zero defaults.
  memset(&o, 0, sizeof o);
  o.ipar = reinterpret_cast<int64_t>(Opt);

  o.MemCoef = -1;
  o.MaxGb = -1.0;
  o.RdgLin = 1;
  o.RdgSrf = 1;
  o.RdgTol = 160.0;
  o.SurfTyp = 3;
  o.cfac = 1.0;
  o.cfacaniso = 1.0;
  o.Vol = 1;
  o.Swap = 1;
  o.nunit = 1;
  o.tunit = 0.94;

  o.BLOptbllay = 1;
  o.BLSwapbllay = 1;
  o.BLUpdateNormal = 1;
  o.BLNorSmo = 1;
  o.CheckSrfEps = 1e-12;

  o.hmax = 1e30;
  o.hmin = 0.0;
  o.rmax = -1.0;
  o.htar = 1;
  o.hnor = -1.0;
  o.htarVal = -1.0;
  o.hgra = -1.0;
  o.cmp = -1.0;
  o.err = -1.0;
  o.HesTyp = 1;
  o.bdryHes = 1;
  o.cmpMax = -1.0;
  o.nrm = 0.0;
  o.GeoApp = 0.8;
  o.GeoTol = -1.0;
  o.GeoDev = -1.0;
  o.Aniso = 1;
  o.Verbose = 1;
  o.Smoo = 1;

  o.cutOff = -1.0;
  o.blSiz = -1.0;
  o.blFac = -1.0;
  o.blAccFac = 1.0;
  o.blMaxFac = -1.0;
  o.blHgra = -1.0;

  o.VolCritSmo = -1.0;
  o.VolTolSmo = -1.0;
  o.VolCritSwa = -1.0;
  o.SrfCritSmo = -1.0;
  o.SrfCritSwa = -1.0;
  o.VolSwpCav = 2;
  o.VolSmo = 1;
  o.VolSwp = 1;

  o.VolNew = 1;
  o.Steiner = 2;
  o.hStrict = 1;
  o.UseFork = 1;
  o.P3Proj = 1;
  o.TetRef = 1;
  o.SurfMet = 1;

  o.split = 1;
  o.gather = 1;
  o.itfref = -1;
  o.SmpMod = -1;

  o.DisHessYplus = -1.0;
  o.Yplus = -1.0;
  o.BlHessCor = 0.0;

  o.ErrSkip = 0;
  o.ErrStrSiz = DRAVIK_ERRSTR_SIZE;
  o.ErrStr = static_cast<char*>(malloc(DRAVIK_ERRSTR_SIZE));
  if (o.ErrStr != nullptr) o.ErrStr[0] = '\0';
}

extern "C" void dravik_CopyParser(DravikParser* des, const DravikParser* src) {
  if (des == nullptr || src == nullptr || des == src) return;

  // The scalars from MemCoef to OneBody are one contiguous run of the record; copy it whole,
  // then put back what a copy does not carry and the one pointer that lies inside the run.
  const int bloom = des->Bloom;
  const int fullpk = des->FullPk;
  char* const ucadnam = des->UcadNam;
  const size_t first = offsetof(DravikParser, MemCoef);
  const size_t last = offsetof(DravikParser, OneBody) + sizeof(des->OneBody);
  memcpy(reinterpret_cast<char*>(des) + first, reinterpret_cast<const char*>(src) + first,
         last - first);
  des->Bloom = bloom;
  des->FullPk = fullpk;
  des->UcadNam = ucadnam;
  des->BLDataFileName[DRAVIK_BLDATA_SIZE - 1] = '\0';
  des->HnorSet = src->HnorSet;
  // A copy carries the refused value too: the copy is refused where the record would be.
  memcpy(des->RefusedWord, src->RefusedWord, sizeof des->RefusedWord);
  memcpy(des->RefusedValue, src->RefusedValue, sizeof des->RefusedValue);

  for (char* DravikParser::*name : kCopiedNames) {
    const char* s = src->*name;
    if (s == nullptr) continue;
    char* copy = strdup(s);
    if (copy == nullptr) continue;
    free(des->*name);  // a name already held would otherwise be lost
    des->*name = copy;
  }
}

extern "C" void dravik_FreeParser(DravikParser* Opt) {
  if (Opt == nullptr) return;
  DravikParser& o = *Opt;
  for (char* DravikParser::*name : kAllNames) release(o.*name);

  auto drop = [](auto*& list, int& count) {
    release(list);
    count = 0;
  };
  drop(o.HybridDomnId, o.NbrHybridDomn);
  drop(o.AdapDomnId, o.NbrAdapDomn);
  drop(o.AdapSurfId, o.NbrAdapSurf);
  drop(o.AdapLineId, o.NbrAdapLine);
  drop(o.KeepDomnId, o.NbrKeepDomn);
  drop(o.KeepSurfId, o.NbrKeepSurf);
  drop(o.KeepLineId, o.NbrKeepLine);
  drop(o.BlSurfId, o.NbrBlSurf);
  drop(o.BlLineId, o.NbrBlLine);
  drop(o.BlSymId, o.NbrBlSym);
  drop(o.DisHesDomnId, o.NbrDisHesDomn);
  drop(o.BlendDomnId, o.NbrBlendDomn);
  drop(o.NrmSol, o.NbrNrmSol);
  drop(o.ErrSol, o.NbrErrSol);
  drop(o.CmpSol, o.NbrCmpSol);
  drop(o.HminSol, o.NbrHminSol);
  drop(o.HmaxSol, o.NbrHmaxSol);
  drop(o.RmaxSol, o.NbrRmaxSol);
  drop(o.LpSol, o.NbrLpSol);
  drop(o.ActSol, o.NbrActSol);
  drop(o.RecMetSurfId, o.NbrRecMetSurf);
  drop(o.GeoMetSurfId, o.NbrGeoMetSurf);
  o.ipar = 0;
}

bool dravik::detail::size_given(const DravikParser& par, bool with_background) {
  return par.MetNam != nullptr || par.SolNam != nullptr || par.MetFromNam != nullptr ||
         (with_background && par.BakNam != nullptr) || par.SrcNam != nullptr ||
         (par.hmax > 0.0 && par.hmax < 1e30) || par.hmsh > 0 || par.Fun > 0 || par.cmp > 0.0;
}
