/* Settings of the kit-driven boundary-layer run: the options record, its keyword data file,
   the precedence of the command-line options over the file, and the kit parameters made of
   them. */
#pragma once

#include <stdio.h>

#include "core/mesh/options.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Longest word of the data file, without its final NUL. */
#define DRAVIK_BLOOM_WORD 511

typedef struct Kro_BlmOptions {
  short SglRef;
  short SetBLRef;
  short WriNor;
  short ReaSiz;
  short WriGrm;
  short EigMod;
  int NbrLay;
  double SizIni;
  double GroRat;
  double MaxGroRat;
  double AccGroRat;
  int NbrCstBL;
  double BLThk;
  double BLThkQzt;
  double MaxNorDirRat;
  double angqbf;
  int BLChkVol;
  int BLEnd;
  int MaxBLLvl;
  int DegradLvl;
  double MaxQuaRat;
  double MinAltRat;
  double MinLaySizRat;
  int MetStp;
  int MinLayMetStp;
  int BoxStp;
  double CrdBoxStp[6];
  double GroRatPropa;
  int LaminarBL;
  int TurbulentBL;
  int EltTyp;
  int MaxCptLay;
  int CptLay;
  int MaxNbrMov;
  double MinBLMovRej;
  int MshOptim;
  int* blsurf;
  int NbrBLRef;
  int* BLRef;
  int NbrBLsRef;
  int* BLsRef;
  int NbrBLiRef;
  int* BLiRef;
  int NbrBLpRef;
  int* BLpRef;
} KroBlmOptions;

void dravik_allockroblmoptions(KroBlmOptions* opt);
/* 0 when a file was read and closed, 1 when none could be opened or closing failed. */
int dravik_ParseBloomDataFile(const char* FilNam, KroBlmOptions* opt);
/* -1 at the end, 1 on a scanning problem inside a comment, 0 with the next keyword
   (lower-cased) in word, which holds DRAVIK_BLOOM_WORD + 1 characters. */
int ReadKeyword(FILE* file, char* word);
/* Skips the comments starting at word (a word beginning with "#" and the rest of its line);
   same results as ReadKeyword. */
int ReadComments(FILE* file, char* word);
int Set2Lower(char* text);
/* 0 with the value stored, 1 with the target unchanged. */
int ReadInteger2(FILE* file, char* word, int* target);
int ReadDouble2(FILE* file, char* word, double* target);
void dravik_setkroblmoptions(DravikParser* par, KroBlmOptions* opt);
void dravik_setbloomparameters(KroBlmOptions* opt);
/* Releases blsurf and the file's imprint and periodic lists (no other record shares them). */
int dravik_freeBloomOptions(KroBlmOptions* opt);

#ifdef __cplusplus
}

#include <string>

namespace dravik::detail {

// The first keyword of a data file whose value could not be read, with the word read in its
// place, and the name of the file opened.
struct KitDataProblem {
  std::string file, keyword, word;
};

// dravik_ParseBloomDataFile, noting in *first (when given) the file opened and the first keyword
// whose value could not be read.
int parse_kit_data_file(const char* FilNam, KroBlmOptions* opt, KitDataProblem* first);

}  // namespace dravik::detail
#endif
