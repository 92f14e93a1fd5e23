#include "core/foundation/hash_mask64.h"

#include <utility>

#include "core/foundation/fortran_format.h"
#include "core/foundation/table.h"

namespace {

using dravik::ffmt::List;

// Vertex numbers are positive; the sum is taken wide so large numbers cannot overflow.
int mask_bucket(int64_t a, int64_t b, int64_t c = 0) { return static_cast<int>((a + b + c) & 63); }

bool bucket_used(int64_t htag, int k) { return (static_cast<uint64_t>(htag) >> k) & 1u; }

// Reserves the next entry and links it at the front of bucket k; 0 (with the two lines) when
// the table is full, `nhash` staying at the capacity.
int link_entry(int64_t* htag, int* head, int mhash, int* nhash, int* hash, int k,
               const char* full) {
  if (*nhash >= mhash) {
    (List() << full << mhash).write();
    (List() << "  INCREASE MHASH ").write();
    return 0;
  }
  const int e = ++*nhash;
  dravik::Table<int, 5> h(hash);
  if (!bucket_used(*htag, k)) {
    *htag = static_cast<int64_t>(static_cast<uint64_t>(*htag) | (uint64_t{1} << k));
    h(5, e) = 0;
  } else {
    h(5, e) = head[k];
  }
  head[k] = e;
  return e;
}

int find_pair(int64_t htag, const int* head, const int* hash, int a, int b) {
  const int k = mask_bucket(a, b);
  if (!bucket_used(htag, k)) return 0;
  dravik::Table<const int, 5> h(hash);
  for (int e = head[k]; e != 0; e = h(5, e))
    if (h(1, e) == a && h(2, e) == b) return e;
  return 0;
}

int new_pair(int64_t* htag, int* head, int mhash, int* nhash, int* hash, int a, int b, int ie,
             const char* full) {
  const int e = link_entry(htag, head, mhash, nhash, hash, mask_bucket(a, b), full);
  if (e == 0) return 0;
  dravik::Table<int, 5> h(hash);
  h(1, e) = a;
  h(2, e) = b;
  h(3, e) = ie;
  h(4, e) = 1;
  return e;
}

int new_triple(int64_t* htag, int* head, int mhash, int* nhash, int* hash, int a, int b, int c,
               int ifo, const char* full) {
  const int e = link_entry(htag, head, mhash, nhash, hash, mask_bucket(a, b, c), full);
  if (e == 0) return 0;
  dravik::Table<int, 5> h(hash);
  h(1, e) = a;
  h(2, e) = b;
  h(3, e) = c;
  h(4, e) = ifo;
  return e;
}

}  // namespace

extern "C" {

void sortifo3(int* p0, int* p1, int* p2) {
  if (*p0 > *p1) std::swap(*p0, *p1);
  if (*p1 > *p2) std::swap(*p1, *p2);
  if (*p0 > *p1) std::swap(*p0, *p1);
}

void addhsh64(int64_t* htag, int* head, const int* mhash, int* nhash, int* hash, const int* ip1,
              const int* ip2, const int* ie, int* ihash) {
  const int e = find_pair(*htag, head, hash, *ip1, *ip2);
  if (e != 0) {
    ++dravik::Table<int, 5>(hash)(4, e);
    *ihash = e;
    return;
  }
  *ihash = new_pair(htag, head, *mhash, nhash, hash, *ip1, *ip2, *ie,
                    "  ## ERROR: ADDHSH64: HASH TAB FULL ");
}

void addhsh64nchk(int64_t* htag, int* head, const int* mhash, int* nhash, int* hash, const int* ip1,
                  const int* ip2, const int* ie, int* ihash) {
  *ihash = new_pair(htag, head, *mhash, nhash, hash, *ip1, *ip2, *ie,
                    "  ## ERROR: ADDHSH64NCHK: HASH TAB FULL ");
}

void inhsh64(const int64_t* htag, const int* head, const int*, const int*, const int* hash,
             const int* ip1, const int* ip2, int* ihash) {
  *ihash = find_pair(*htag, head, hash, *ip1, *ip2);
}

void addhifo64nchk(int64_t* htag, int* head, const int* mhash, int* nhash, int* hash,
                   const int* ip1, const int* ip2, const int* ip3, const int* ifo, int* ihash) {
  *ihash = new_triple(htag, head, *mhash, nhash, hash, *ip1, *ip2, *ip3, *ifo,
                      "  ## ERROR: ADDHSH64NCHK: HASH TAB FULL ");
}

void addhshifo64(int64_t* htag, int* head, const int* mhash, int* nhash, int* hash, const int* ip1,
                 const int* ip2, const int* ip3, const int* ifo, int* ihash) {
  *ihash = new_triple(htag, head, *mhash, nhash, hash, *ip1, *ip2, *ip3, *ifo,
                      "  ## ERROR: ADDHSHIFO64: HASH TAB FULL ");
}

void inhshifo64(const int64_t* htag, const int* head, const int*, const int*, const int* hash,
                const int* ip1, const int* ip2, const int* ip3, int* ifo) {
  *ifo = 0;
  const int k = mask_bucket(*ip1, *ip2, *ip3);
  if (!bucket_used(*htag, k)) return;
  dravik::Table<const int, 5> h(hash);
  for (int e = head[k]; e != 0; e = h(5, e))
    if (h(1, e) == *ip1 && h(2, e) == *ip2 && h(3, e) == *ip3) {
      *ifo = h(4, e);
      return;
    }
}

}  // extern "C"
