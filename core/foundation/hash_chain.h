// Pieces shared by the chained hash tables: bucket free lists, power-of-two head counts and
// the chain statistics report.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace dravik::detail {

// Chains buckets b[0..n-1] in array order onto the front of the free list `free`.
template <class Bucket>
void chain_onto_free_list(Bucket* b, std::size_t n, Bucket*& free) {
  if (n == 0) return;
  for (std::size_t i = 0; i + 1 < n; ++i) b[i].Nxt = &b[i + 1];
  b[n - 1].Nxt = free;
  free = b;
}

// Takes the first free bucket, or null when the list is empty.
template <class Bucket>
Bucket* pop_free(Bucket*& free) {
  Bucket* b = free;
  if (b != nullptr) free = b->Nxt;
  return b;
}

template <class Bucket>
void push_free(Bucket*& free, Bucket* b) {
  b->Nxt = free;
  free = b;
}

// Adds a block of n buckets to a table that keeps its buckets in blocks (fields MemBlk,
// NbrMemBlk, NxtFree; the block record has Dat and Nxt) and chains them onto its free list.
template <class Block, class Table>
bool add_bucket_block(Table* tab, std::size_t n) {
  using Bucket = std::remove_pointer_t<decltype(Block::Dat)>;
  auto* blk = static_cast<Block*>(std::malloc(sizeof(Block)));
  if (blk == nullptr) return false;
  blk->Dat = static_cast<Bucket*>(std::calloc(n, sizeof(Bucket)));
  if (blk->Dat == nullptr) {
    std::free(blk);
    return false;
  }
  chain_onto_free_list(blk->Dat, n, tab->NxtFree);
  blk->Nxt = tab->MemBlk;
  tab->MemBlk = blk;
  ++tab->NbrMemBlk;
  return true;
}

template <class Block>
void free_bucket_blocks(Block* blk) {
  while (blk != nullptr) {
    Block* nxt = blk->Nxt;
    std::free(blk->Dat);
    std::free(blk);
    blk = nxt;
  }
}

// Orders two integers, then three, ascending.
inline void sort2(int* p0, int* p1) {
  if (*p1 < *p0) {
    const int t = *p0;
    *p0 = *p1;
    *p1 = t;
  }
}
inline void sort3(int* p0, int* p1, int* p2) {
  sort2(p0, p1);
  sort2(p1, p2);
  sort2(p0, p1);
}

// The largest power of two not above size (size >= 1).
inline int pow2_floor(int size) {
  unsigned p = 1;
  while (p <= static_cast<unsigned>(size) / 2) p <<= 1;
  return static_cast<int>(p);
}

// The five-line chain report. chain_length(h) gives the length of head h's chain; Int is
// the integer type the report prints (long long for "%lld", int for "%d").
template <class Int, class ChainLength>
void print_chain_stats(long long nheads, ChainLength chain_length) {
  long long objects = 0, collisions = 0, empty = 0, maxcol = 0, crowded = 0;
  for (long long h = 0; h < nheads; ++h) {
    const long long len = chain_length(h);
    objects += len;
    if (len == 0) {
      ++empty;
      continue;
    }
    collisions += len - 1;
    if (len - 1 > maxcol) maxcol = len - 1;
    if (len >= 2) ++crowded;
  }
  const double mean = static_cast<double>(collisions) / static_cast<double>(crowded);
  if constexpr (sizeof(Int) == sizeof(long long)) {
    std::printf("    Number of objects    %lld Table size %lld\n", objects, nheads);
    std::printf("    Number of collisions %lld\n", collisions);
    std::printf("    Number of empty box  %lld\n", empty);
    std::printf("    Maximum number of collisons for a key %lld\n", maxcol);
  } else {
    std::printf("    Number of objects    %d Table size %d\n", static_cast<int>(objects),
                static_cast<int>(nheads));
    std::printf("    Number of collisions %d\n", static_cast<int>(collisions));
    std::printf("    Number of empty box  %d\n", static_cast<int>(empty));
    std::printf("    Maximum number of collisons for a key %d\n", static_cast<int>(maxcol));
  }
  std::printf("    Mean    number of collisons for a key %2.2lf\n", mean);
}

// Length of a chain that starts at bucket b.
template <class Bucket>
long long chain_length(const Bucket* b) {
  long long n = 0;
  for (; b != nullptr; b = b->Nxt) ++n;
  return n;
}

}  // namespace dravik::detail
