#include "core/foundation/hash_kernel.h"

#include <cstdio>

#include "core/foundation/fortran_format.h"
#include "core/foundation/hash_chain.h"
#include "core/foundation/table.h"

namespace {

using dravik::ffmt::List;

int bucket(int key, int nhash) {
  return static_cast<int>(static_cast<unsigned>(key) & static_cast<unsigned>(nhash - 1)) + 1;
}

// The key is masked with nhash - 1, which stays within head(1..nhash) only for a positive
// power of two.
bool refuse_size(const char* routine, int nhash, int* ierro) {
  if (nhash > 0 && (nhash & (nhash - 1)) == 0) return false;
  char text[96];
  std::snprintf(text, sizeof text, "  ## ERROR: %s: NHASH NOT A POWER OF TWO ", routine);
  (List() << text << nhash).write();
  *ierro = DRAVIK_HASH_BAD_SIZE;
  return true;
}

void clear_heads(int nhash, int* head) {
  for (int h = 0; h < nhash; ++h) head[h] = 0;
}

bool same_edge(dravik::Table<int, 6> list, int k, int a, int b) {
  return (list(1, k) == a && list(2, k) == b) || (list(1, k) == b && list(2, k) == a);
}

int find_edge(int a, int b, int nhash, int* head, dravik::Table<int, 6> list) {
  for (int k = head[bucket(a + b, nhash) - 1]; k != 0; k = list(6, k))
    if (same_edge(list, k, a, b)) return k;
  return 0;
}

// The three lines that ask for a larger list; `chain_empty` picks (1) or (2).
void overflow_message(const char* routine, bool chain_empty, int mlist, const char* what,
                      std::initializer_list<int> vertices) {
  char text[96];
  std::snprintf(text, sizeof text, "  ## ERROR: %s: INCREASE MLIST(%d) ", routine,
                chain_empty ? 1 : 2);
  (List() << text << mlist).write();
  List line;
  line << what;
  for (int v : vertices) line << v;
  line.write();
  (List() << "  RE-COMPILATION NEEDED ").write();
}

void print_chains(int nhash, int* head, dravik::Table<int, 6> list, int nvert) {
  for (int h = 0; h < nhash; ++h) {
    if (head[h] == 0) continue;
    (List() << "hash " << h).write();
    for (int k = head[h]; k != 0; k = list(6, k)) {
      List line;
      line << "(" << list(1, k) << "," << list(2, k);
      if (nvert == 3) line << list(3, k);
      line << ")";
      if (nvert == 2) line << list(3, k);
      line.write();
    }
  }
}

struct Labels {
  const char *nhash, *count, *empty, *maxcol, *mean;
};

void print_stats(int nhash, int nlist, int* head, dravik::Table<int, 6> list, const Labels& l) {
  long long empty = 0, maxcol = 0, total = 0;
  for (int h = 0; h < nhash; ++h) {
    long long len = 0;
    for (int k = head[h]; k != 0; k = list(6, k)) ++len;
    if (len == 0) ++empty;
    if (len > maxcol) maxcol = len;
    total += len;
  }
  (List() << l.nhash << nhash).write();
  (List() << l.count << nlist).write();
  (List() << l.empty << static_cast<int>(empty)).write();
  (List() << l.maxcol << static_cast<int>(maxcol)).write();
  (List() << l.mean << static_cast<double>(total) / static_cast<double>(nhash - empty)).write();
}

}  // namespace

extern "C" {

void kr_inihshefr(int* nhash, int* nlist, int* head) {
  *nlist = 0;
  clear_heads(*nhash, head);
}

void kr_addhshefr(int* ipoi1, int* ipoi2, int* ifa, int* ie, int* nhash, int* mlist, int* nlist,
                  int* head, int* list_, int* icnt, int* ierro) {
  auto list = dravik::table<6>(list_);
  *ierro = 0;
  if (refuse_size("KR_ADDHSHEFR", *nhash, ierro)) {
    *icnt = 0;
    return;
  }
  const int h = bucket(*ipoi1 + *ipoi2, *nhash);
  if (const int k = find_edge(*ipoi1, *ipoi2, *nhash, head, list); k != 0) {
    ++list(3, k);
    *icnt = k;
    return;
  }
  if (*nlist >= *mlist) {
    *icnt = 0;
    *ierro = DRAVIK_HASH_LIST_FULL;
    overflow_message("KR_ADDHSHEFR", head[h - 1] == 0, *mlist, "  EDGE ", {*ipoi1, *ipoi2});
    return;
  }
  const int k = ++*nlist;
  list(1, k) = *ipoi1;
  list(2, k) = *ipoi2;
  list(3, k) = 1;
  list(4, k) = *ifa;
  list(5, k) = *ie;
  list(6, k) = head[h - 1];
  head[h - 1] = k;
  *icnt = k;
}

void kr_findhshefr(int* ipoi1, int* ipoi2, int* nhash, int* /*nlist*/, int* head, int* list,
                   int* icnt, int* ierro) {
  *ierro = 0;
  *icnt = 0;
  if (refuse_size("KR_FINDHSHEFR", *nhash, ierro)) return;
  *icnt = find_edge(*ipoi1, *ipoi2, *nhash, head, dravik::table<6>(list));
}

void kr_prthshefr(int* nhash, int* /*mlist*/, int* /*nlist*/, int* head, int* list) {
  print_chains(*nhash, head, dravik::table<6>(list), 2);
}

void kr_stathshefr(int* nhash, int* nlist, int* head, int* list) {
  print_stats(*nhash, *nlist, head, dravik::table<6>(list),
              {"  hash-efr nhash ", "  nbr of edges ", "  empty box    ", "  max -col      ",
               "  mean-col     "});
}

void kr_inihshefr2(int* nhash, int* nlist, int* nlifa, int* head) {
  *nlist = 0;
  *nlifa = 0;
  clear_heads(*nhash, head);
}

void kr_addhshefr2(int* ipoi1, int* ipoi2, int* ifa, int* ie, int* ityp, int* nhash, int* mlist,
                   int* nlist, int* nlifa, int* head, int* list_, int* lifa_, int* icnt,
                   int* ierro) {
  auto list = dravik::table<6>(list_);
  auto lifa = dravik::table<3>(lifa_);
  if (refuse_size("KR_ADDHSHEFR2", *nhash, ierro)) {
    *icnt = 0;
    return;
  }
  const int h = bucket(*ipoi1 + *ipoi2, *nhash);
  int k = find_edge(*ipoi1, *ipoi2, *nhash, head, list);
  // Room is checked before anything is written, so a refused face leaves the table as it was.
  if (k == 0 && *nlist >= *mlist) {
    *icnt = 0;
    *ierro = DRAVIK_HASH_LIST_FULL;
    overflow_message("KR_ADDHSHEFR2", head[h - 1] == 0, *mlist, "  EDGE ", {*ipoi1, *ipoi2});
    return;
  }
  if (*nlifa >= *mlist) {
    *icnt = 0;
    *ierro = DRAVIK_HASH_LIST_FULL;
    return;
  }
  int previous = 0;
  if (k != 0) {
    if (*ityp == 0) ++list(3, k);
    ++list(4, k);
    previous = list(5, k);
  } else {
    k = ++*nlist;
    list(1, k) = *ipoi1;
    list(2, k) = *ipoi2;
    list(3, k) = 1 - *ityp;
    list(4, k) = 1;
    list(6, k) = head[h - 1];
    head[h - 1] = k;
  }
  const int f = ++*nlifa;
  lifa(1, f) = *ifa;
  lifa(2, f) = *ie;
  lifa(3, f) = previous;
  list(5, k) = f;
  *icnt = k;
  *ierro = 0;
}

void kr_inihshbfa(int* nhash, int* nlist, int* head) {
  *nlist = 0;
  clear_heads(*nhash, head);
}

void kr_addhshbfa(int* ipoi1, int* ipoi2, int* ipoi3, int* ie, int* ifa, int* nhash, int* mlist,
                  int* nlist, int* head, int* list_, int* icnt, int* ierro) {
  auto list = dravik::table<6>(list_);
  *ierro = 0;
  if (refuse_size("KR_ADDHSHBFA", *nhash, ierro)) {
    *icnt = 0;
    return;
  }
  int q[3] = {*ipoi1, *ipoi2, *ipoi3};
  hshsort3(&q[0], &q[1], &q[2]);
  const int h = bucket(*ipoi1 + *ipoi2 + *ipoi3, *nhash);
  for (int k = head[h - 1]; k != 0; k = list(6, k)) {
    int o[3] = {list(1, k), list(2, k), list(3, k)};
    hshsort3(&o[0], &o[1], &o[2]);
    if (o[0] == q[0] && o[1] == q[1] && o[2] == q[2]) {
      *icnt = k;
      return;
    }
  }
  if (*nlist >= *mlist) {
    *icnt = 0;
    *ierro = DRAVIK_HASH_LIST_FULL;
    overflow_message("KR_ADDHSHBFA", head[h - 1] == 0, *mlist, "  EDGE ", {*ipoi1, *ipoi2, *ipoi3});
    return;
  }
  const int k = ++*nlist;
  list(1, k) = *ipoi1;
  list(2, k) = *ipoi2;
  list(3, k) = *ipoi3;
  list(4, k) = *ie;
  list(5, k) = *ifa;
  list(6, k) = head[h - 1];
  head[h - 1] = k;
  *icnt = k;
}

void kr_prthshbfa(int* nhash, int* /*mlist*/, int* /*nlist*/, int* head, int* list) {
  print_chains(*nhash, head, dravik::table<6>(list), 3);
}

void kr_stathshbfa(int* nhash, int* nlist, int* head, int* list) {
  print_stats(*nhash, *nlist, head, dravik::table<6>(list),
              {"  hash-bfa nhash ", "  nbr of edges   ", "  empty box      ", "  max -col       ",
               "  mean-col       "});
}

void kr_inihshmrk(int* nhash, int* head) { clear_heads(*nhash, head); }

void kr_addhshmrk(int* ie, int* nhash, int* head, int* mesup, int* nesup, int* elsup, int* ilsup,
                  int* ierro) {
  *ierro = 0;
  if (refuse_size("KR_ADDHSHMRK", *nhash, ierro)) return;
  const int h = bucket(*ie, *nhash);
  for (int k = head[h - 1]; k != 0; k = ilsup[k - 1])
    if (elsup[k - 1] == *ie) return;
  if (*nesup >= *mesup) {
    (List() << "  ## ERROR: KR_ADDHSHMRK: INCREASE MESUP(1) " << *mesup).write();
    *ierro = DRAVIK_HASH_LIST_FULL;
    return;
  }
  const int k = ++*nesup;
  elsup[k - 1] = *ie;
  ilsup[k - 1] = head[h - 1];
  head[h - 1] = k;
}

void hshsort2(int* p0, int* p1) { dravik::detail::sort2(p0, p1); }
void hshsort3(int* p0, int* p1, int* p2) { dravik::detail::sort3(p0, p1, p2); }

}  // extern "C"
