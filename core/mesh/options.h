/* The option record of a run: every setting, filled by the command-line parser or by a host,
 * read by mesh input and the drivers, and carried into the kernel's option block. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Capacity of the boundary-layer data file name kept in the record (with its final NUL). */
#define DRAVIK_BLDATA_SIZE 2048
/* Capacity of the parser's warning buffer. */
#define DRAVIK_ERRSTR_SIZE 2056
/* Room of the refused option word and value noted by the parser, with their final NUL. */
#define DRAVIK_REFUSED_WORD_SIZE 128

typedef struct Dravik_Parser {
  int64_t ipar; /* the record's own address: the handle the kernel receives */

  /* File names (owned, null when not given). */
  char* InpNam;
  char* BakNam;
  char* OutNam;
  char* MetNam;
  char* DirNam;
  char* CadNam;
  char* BdyNam;
  char* SrfNam;
  char* BlNam;
  char* SolNam;
  char* ItpNam;
  char* InsNam;
  char* MetFromNam;
  char* logFile;
  char* SrcNam;
  char* DstNam;
  char* PerSrf;
  char* PerLin;

  /* Memory and input handling. */
  int ExitSrc;
  int MemCoef;
  double MaxGb;
  int FitMem;
  int NoRef;
  int IgnoreNegRef;
  int NoEdg;
  int NoCor;
  int RdgLin;
  int RdgSrf;
  double RdgTol;
  int NoCheck;
  int Surf;
  int SurfTyp;
  int BlTyp;
  double cfac;
  double cfacaniso;
  int Prepo;
  int BLPrepo;
  int Vol;
  int Swap;
  int nunit;
  double tunit;
  int Bloom;
  int NoSort;

  /* Operator switches. */
  int SkipSrf;
  int BLOptbllay;
  int BLSwapbllay;
  int BLFreeze;
  int BLMetFreeze;
  int BLUpdateNormal;
  int BLReport;
  int BLNorSmo;
  int BLAngFreeze;
  int SkipLin;
  int CheckSrf;
  double CheckSrfEps;
  int OriVol;

  /* Sizes, metric and quality targets. */
  double hmax;
  double hmin;
  double rmax;
  int hmsh;
  int htar;
  double hnor;
  int nohopt;
  double htarVal;
  double hgra;
  int hgraMap;
  double cmp;
  double err;
  int HesTyp;
  int bdryHes;
  int bdryHesMap;
  int HesMap;
  double cmpMax;
  double nrm;
  double GeoApp;
  double GeoTol;
  double GeoDev;
  int Aniso;
  int Verbose;
  int Fun;
  int DirFun;
  int ExactGra;
  int ExactHes;
  int Optim;
  int Smoo;

  /* Boundary layer. */
  double cutOff;
  int blNbrLay;
  int blNbrFixLay;
  int blHybrid;
  char BLDataFileName[DRAVIK_BLDATA_SIZE];
  double blSiz;
  double blFac;
  double blAccFac;
  double blMaxFac;
  double blHgra;

  /* Quality operators. */
  double VolCritSmo;
  double VolTolSmo;
  double VolCritSwa;
  double SrfCritSmo;
  double SrfCritSwa;
  int VolReinsert;
  int VolSwpCav;
  int VolSmo;
  int VolSwp;
  int SrfSmo;
  int SrfSwp;

  /* Run modes and generation. */
  int DravikFile;
  int DravikRun;
  int ucad;
  char* UcadNam;
  int GenVol;
  int GenPk;
  int VolNew;
  int SrfNew;
  int Steiner;
  int hStrict;
  int Module;
  int Signal;
  int UseFork;
  int IgnoreVol;
  int InvBack;
  int PkGeom;
  int FullPk;
  int P3Proj;
  int SrfMetVol;
  int Cart3d;
  int EmptyMesh;
  int Repatch;
  int TetRef;
  int SurfMet;
  int SetRefLin;
  int Sd;

  /* Parallel settings. */
  int npart;
  int nproc;
  int autop;
  int mpi;
  int split;
  int gather;
  int itfref;
  int NumDom[2];
  int ResGid;
  int SmpMod;
  int Reeb;
  int Egads;
  int OneBody;

  /* Reference lists and per-field settings (each list owned, with its count). */
  int NbrHybridDomn;
  int NbrAdapDomn;
  int NbrAdapSurf;
  int NbrAdapLine;
  int NbrBlSurf;
  int NbrBlLine;
  int NbrBlSym;
  int NbrKeepDomn;
  int NbrKeepSurf;
  int NbrKeepLine;
  int* HybridDomnId;
  int* AdapDomnId;
  int* AdapSurfId;
  int* AdapLineId;
  int* KeepDomnId;
  int* KeepSurfId;
  int* KeepLineId;
  int* BlSurfId;
  int* BlLineId;
  int* BlSymId;
  int SplitHybrid;
  int NbrDisHesDomn;
  int NbrBlendDomn;
  int* DisHesDomnId;
  int* BlendDomnId;
  double DisHessYplus;
  double Yplus;
  double BlHessCor;
  int NbrNrmSol;
  int NbrCmpSol;
  int NbrErrSol;
  int NbrHmaxSol;
  int NbrHminSol;
  int NbrRmaxSol;
  int NbrActSol;
  int NbrLpSol;
  double* NrmSol;
  double* ErrSol;
  double* CmpSol;
  double* HminSol;
  double* HmaxSol;
  double* RmaxSol;
  double* LpSol;
  int* ActSol;
  int NbrRecMetSurf;
  int NbrGeoMetSurf;
  /* The walls sized by their curvature: 0 every one unless GeoMetSurfId names some, 1 every
   * one (-geoapp-allsurf-ids), -1 none (-no-geoapp-surf). */
  int AllGeoMetSurf;
  int AllRecMetSurf;
  int* RecMetSurfId;
  int* GeoMetSurfId;

  /* Warning buffer of the parser. */
  int ErrSkip;
  int ErrStrSiz;
  char* ErrStr;

  /* 1 once an -hnor word set `hnor`: the default -1.0 and "-hnor-min" hold the same value,
   * and only a requested normal size may replace the kernel's surface maximal size. */
  int HnorSet;

  /* The first value word the parse took though the word check refuses it (not read whole as its
   * option's kind, or outside its option's range): the option word and the value as given (cut
   * to the room). The parse stores a stand-in for such a value (a factor below 1 becomes 1, a
   * count of 0 reads as not given), so a run's door refuses the record on this note, as the
   * host refuses the words. Empty when there is none. */
  char RefusedWord[DRAVIK_REFUSED_WORD_SIZE];
  char RefusedValue[DRAVIK_REFUSED_WORD_SIZE];
} DravikParser;

void dravik_IniParser(DravikParser* Opt);
void dravik_CopyParser(DravikParser* des, const DravikParser* src);
void dravik_FreeParser(DravikParser* Opt);

#ifdef __cplusplus
}

namespace dravik::detail {
// Whether the options give the run a size (a metric, a solution, a largest size, a complexity,
// ...); the background mesh's metric counts only when with_background.
bool size_given(const DravikParser& par, bool with_background);
}  // namespace dravik::detail
#endif
