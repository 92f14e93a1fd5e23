// The state of one open mesh file. Only the library and its tests look inside; callers
// hold the record's address as a 64-bit handle. The type and format tables of a keyword are
// sized to what it declares and owned by the record, which keeps opening a file cheap.
#ifndef TRELLIO_RECORD_H
#define TRELLIO_RECORD_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "trellio/output_file.h"
#include "trellio/trellio.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Longest binary line of a non-solution keyword: HexahedraQ4 in version 4, 126 x 8 bytes. */
enum { ZmfLinBufSiz = 1008, ZmfBlkThr = 10000, ZmfBlkSiz = 11000, ZmfNamSiz = 1024 };

/* One section of a keyword that a file gives more than once, each with its own header (as
   writers that keep one block per surface do): where its lines start, how many, and where they
   must end at the latest. */
typedef struct {
  int64_t pos, NmbLin, lim;
} ZmfSecSct;

typedef struct {
  int typ;        /* 0 absent, 1 single line, 2 regular, 3 solution */
  int deg;        /* degree of an "hr" keyword */
  int NmbNod;     /* nodes per element of an "hr" keyword, 1 otherwise */
  int SolSiz;     /* letters of the unrolled format */
  int NmbWrd;     /* 4-byte words of one binary line */
  int NmbTyp;     /* declared solution fields */
  int* TypTab;    /* the NmbTyp declared field types (at most ZmfMaxTyp), or null */
  int* OrdTab;    /* node permutation of a high-order element keyword, or null */
  int64_t NmbLin; /* line count, of all its sections */
  int64_t pos;    /* offset of the first data line */
  int64_t lim;    /* reading: where the data must end at the latest */
  char* fmt;      /* unrolled line format (at most ZmfMaxFmt letters); null when absent */
  /* Reading a keyword the file repeats: its NmbSec sections in file order (null for one), and
     for the line reads the section of the next line and the lines left in it. */
  ZmfSecSct* SecTab;
  int NmbSec;
  int CurSec;
  int64_t SecLft;
} KwdSct;

typedef struct {
  int dim, ver, mod, typ, cod, FltSiz;
  int64_t NexKwdPos; /* binary writing: where the last started keyword's next position sits */
  size_t pos;        /* fill of blk */
  KwdSct KwdTab[ZmfMaxKwd + 1];
  FILE* hdl;
  double* buf; /* points at DblBuf */
  char FilNam[ZmfNamSiz];
  double DblBuf[ZmfLinBufSiz / 8];
  unsigned char blk[ZmfBlkSiz];
  /* Kept for checks: the keyword being written (0 none), the size of the file
     being read, and a sticky write failure reported at the close. */
  int CurKwd;
  int WrtErr;
  int64_t FilSiz;
  /* Reading: the line (from 1) of the keyword in which the last failed ASCII block read found
     a value that is no number; 0 when it found none. */
  int64_t BadLin;
  ZmfOutSct out; /* writing: the temporary file renamed at the close */
} ZmfMshSct;

#ifdef __cplusplus
}
#endif

#endif
