// Small pair and triple tables whose 64 buckets are flagged in one 64-bit mask, so a table is
// emptied by clearing `htag` and `nhash` and never has its arrays cleared. The caller owns
// head(0..63) and hash(5, mhash); entries are numbered from 1, 0 ends a chain. A pair entry is
// (v1, v2, payload, count, next), a triple entry (v1, v2, v3, payload, next). Keys match field
// by field, so callers store canonical keys (smaller vertex first, triples sorted). A full
// table stores nothing, prints two lines, returns entry 0 and leaves `nhash` at `mhash`.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void sortifo3(int* p0, int* p1, int* p2);

void addhsh64(int64_t* htag, int* head, const int* mhash, int* nhash, int* hash, const int* ip1,
              const int* ip2, const int* ie, int* ihash);
void addhsh64nchk(int64_t* htag, int* head, const int* mhash, int* nhash, int* hash, const int* ip1,
                  const int* ip2, const int* ie, int* ihash);
void inhsh64(const int64_t* htag, const int* head, const int* mhash, const int* nhash,
             const int* hash, const int* ip1, const int* ip2, int* ihash);

void addhifo64nchk(int64_t* htag, int* head, const int* mhash, int* nhash, int* hash,
                   const int* ip1, const int* ip2, const int* ip3, const int* ifo, int* ihash);
void addhshifo64(int64_t* htag, int* head, const int* mhash, int* nhash, int* hash, const int* ip1,
                 const int* ip2, const int* ip3, const int* ifo, int* ihash);
void inhshifo64(const int64_t* htag, const int* head, const int* mhash, const int* nhash,
                const int* hash, const int* ip1, const int* ip2, const int* ip3, int* ifo);

#ifdef __cplusplus
}
#endif
