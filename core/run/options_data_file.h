/* The options data file: per-reference boundary-layer settings and periodic conditions of
   surfaces and lines, read from a keyword text file into a KroOptions record. */
#pragma once

#include <stdio.h>

#include "core/mesh/options.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Longest word (and longest piece of a line in a periodic block), without its final NUL. */
#define KRO_DATA_WORD 2055

typedef struct kro_options {
  int mline, nline;
  int* adaplin;
  int* keeplin;
  int mplin, nplin;
  int* plini;    /* 3 per condition: reference 1, reference 2, type (1 translation, 2 rotation) */
  double* plinr; /* 6 per condition: translation; or three reals and the rotation vector */
  int msurf, nsurf;
  int* adapsrf;
  int* keepsrf;
  int mpsrf, npsrf;
  int* psrfi;
  double* psrfr;
  int ndomn;
  int* keepvol;
  int* adapvol;
  int nblref;
  int* blref;
  int nblsym;
  int* blsym;
  int nblay;
  int nblfx;
  double blsiz;
  double blacc;
  double blrat;
} KroOptions;

/* Parses the file into a record of its own, reporting what it reads on standard output, and
   releases the record. A null name or a file that cannot be opened for reading does nothing.
   par is not used. */
void kro_parsedata(const char* fileName, DravikParser* par);
/* Counts and capacities 0, lists null, reals 0; a null record is left alone. */
void kro_iniOptions(KroOptions* opt);
/* Releases the twelve lists and sets them to null; the counts stay. */
void kro_freeOptions(KroOptions* opt);

/* The boundary-layer block, words up to "endboundarylayer" or the end of the file. */
void kro_parseBL(int debug, FILE* file, KroOptions* opt);
/* A periodic block read line by line up to its end keyword or the end of the file; type 0
   fills the surface conditions, 1 the line conditions. */
void kro_parsePERIO(int debug, FILE* file, int type, KroOptions* opt);
/* One condition line into a list of capacity mpsrf holding *npsrf conditions. */
void kro_readperiodicline(const char* buf, int mpsrf, int* npsrf, int* psrfi, double* psrfr);
/* A list written as its capacity and then its items: *mbint the capacity read, *nbint the
   count, *lst the values (malloc'd, released first when not null; null for an empty list).
   The array grows as values arrive, so a large capacity costs nothing until it is used. */
void kro_readIntArray(FILE* file, int* mbint, int* nbint, int** lst);
/* Appends the values of one item ("7" or "7:9") while the count is below mbint. *lst is null
   or an array from this function or kro_readIntArray: its room follows the count. */
void kro_parseIntList(const char* token, int mbint, int* nbint, int** lst);
/* 1 with the value read; 0 with *ival unchanged and the file back where it was. */
int kro_readInt(FILE* file, int* ival);
int kro_readDouble(FILE* file, double* dval);
void kro_printIntList(const char* name, int nbint, const int* lst);
void kro_convert2lower(char* sub);

#ifdef __cplusplus
}
#endif
