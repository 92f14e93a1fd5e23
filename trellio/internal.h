// Helpers shared by the parts of the mesh-file library; not exported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "trellio/record.h"

namespace dravik::detail::trellio {

inline ZmfMshSct* msh_of(int64_t MshIdx) { return reinterpret_cast<ZmfMshSct*>(MshIdx); }

inline bool is_ascii(const ZmfMshSct* msh) { return (msh->typ & 1) != 0; }
inline bool swapped(const ZmfMshSct* msh) { return msh->cod != 1; }

// Reverses the bytes of a 4- or 8-byte value in place.
inline void SwpWrd(void* p, int siz) {
  if (siz == 4) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
  } else if (siz == 8) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    v = __builtin_bswap64(v);
    std::memcpy(p, &v, 8);
  }
}

// Binary reads of one value, byte-reversed for a file of the other byte order; 0 on failure.
int ScaWrd(ZmfMshSct* msh, void* wrd);
int ScaDblWrd(ZmfMshSct* msh, void* wrd);
// Binary writes; 0 on failure (which is also remembered for the close).
int RecWrd(ZmfMshSct* msh, const void* wrd);
int RecDblWrd(ZmfMshSct* msh, const void* wrd);
// Appends bytes to the block buffer, writing it out past its threshold.
int RecBlk(ZmfMshSct* msh, const void* dat, size_t siz);
// Writes out whatever the block buffer holds.
int FlushBlk(ZmfMshSct* msh);
int SetFilPos(ZmfMshSct* msh, int64_t pos);
int64_t GetFilPos(ZmfMshSct* msh);

// Size in bytes of one file value by type code (1 float, 2 double, 3 int, 4 64-bit int).
inline constexpr int TypSiz[5] = {0, 4, 8, 4, 8};

// File type code of a format letter for this handle.
inline int fil_typ(const ZmfMshSct* msh, char letter) {
  if (letter == 'r') return msh->FltSiz == 32 ? 1 : 2;
  return msh->ver >= 4 ? 4 : 3;
}

// ASCII tokens. A token is a run of non-blank characters of at most `cap` - 1 characters;
// a longer one is consumed whole and reported as TokLong, one holding a NUL byte (binary data
// in a text file, which the C string would cut short) as TokNul. The delimiter stays unread.
enum TokRes { TokEof = 0, TokOk = 1, TokLong = -1, TokNul = -2 };
int GetTok(FILE* f, char* tok, int cap);

// One value read from ASCII text as a whole token; 0 when it does not convert.
int ReadAscInt(FILE* f, int* v);
int ReadAscLong(FILE* f, int64_t* v);
int ReadAscFlt(FILE* f, float* v);
int ReadAscDbl(FILE* f, double* v);

// Writes a real as text with the 17 digits that bring back every bit of a double, followed by
// `sep`; the fprintf result. A file of 4-byte reals gets the value rounded to a float first, as
// a binary file keeps it, so that a reader into floats or into doubles finds that value.
inline int PutAscReal(FILE* f, double v, bool single, const char* sep) {
  if (single) v = static_cast<float>(v);
  return std::fprintf(f, "%.17g%s", v, sep);
}

// Longest numeric token accepted in data (the format's token limit).
inline constexpr int AscTokSiz = 1024;

}  // namespace dravik::detail::trellio
