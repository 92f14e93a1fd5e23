// Quicksorts of a key array whose companion arrays follow every swap. Each entry point is one
// instantiation of a template, so the comparisons and moves are inlined for its array types.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <tuple>

#include "core/foundation/sort.h"

namespace {

// W consecutive values of T per element, element i (0-based) at base + i*W.
template <class T, int W = 1>
struct Block {
  T* base;
  using Item = std::array<T, W>;
  T* at(ptrdiff_t i) const { return base + i * W; }
  void swap(ptrdiff_t i, ptrdiff_t j) const {
    T* a = at(i);
    T* b = at(j);
    for (int k = 0; k < W; ++k) std::swap(a[k], b[k]);
  }
  Item get(ptrdiff_t i) const {
    Item v;
    std::copy_n(at(i), W, v.begin());
    return v;
  }
  void set(ptrdiff_t i, const Item& v) const { std::copy_n(v.begin(), W, at(i)); }
  void move(ptrdiff_t dst, ptrdiff_t src) const { std::copy_n(at(src), W, at(dst)); }
};

// A key array (its key read by KeyOf from an element's first value) and its companions.
template <class KeyOf, class Head, class... Tail>
struct Group {
  Head head;
  std::tuple<Tail...> tail;

  struct Item {
    typename Head::Item h;
    std::tuple<typename Tail::Item...> t;
  };

  static auto key_of(const Item& v) { return KeyOf{}(v.h.data()); }
  auto key(ptrdiff_t i) const { return KeyOf{}(head.at(i)); }

  void swap(ptrdiff_t i, ptrdiff_t j) const {
    head.swap(i, j);
    std::apply([&](const auto&... b) { (b.swap(i, j), ...); }, tail);
  }
  Item get(ptrdiff_t i) const {
    return {head.get(i),
            std::apply([&](const auto&... b) { return std::make_tuple(b.get(i)...); }, tail)};
  }
  void set(ptrdiff_t i, const Item& v) const {
    head.set(i, v.h);
    set_tail(i, v, std::index_sequence_for<Tail...>{});
  }
  void move(ptrdiff_t dst, ptrdiff_t src) const {
    head.move(dst, src);
    std::apply([&](const auto&... b) { (b.move(dst, src), ...); }, tail);
  }

 private:
  template <size_t... I>
  void set_tail(ptrdiff_t i, const Item& v, std::index_sequence<I...>) const {
    (std::get<I>(tail).set(i, std::get<I>(v.t)), ...);
  }
};

template <class KeyOf, class Head, class... Tail>
Group<KeyOf, Head, Tail...> group(Head h, Tail... t) {
  return {h, std::make_tuple(t...)};
}

struct First {
  template <class T>
  auto operator()(const T* p) const {
    return p[0];
  }
};
struct FirstOfRow {
  int operator()(const Int4* p) const { return p->v[0]; }
};

// Three-way quicksort after Bentley and McIlroy on positions lo .. lo+n-1. Sign = +1 sorts
// ascending, -1 descending. The smaller side recurses and the larger one loops, so the depth
// stays logarithmic; the order produced is the same as with any other processing order.
template <int Sign, class G>
class ThreeWay {
 public:
  explicit ThreeWay(const G& g) : g_(g) {}

  void sort(ptrdiff_t lo, ptrdiff_t n) {
    for (;;) {
      if (n < 7) {
        insertion(lo, n);
        return;
      }
      ptrdiff_t pm = lo + n / 2;
      if (n > 7) {
        ptrdiff_t pl = lo, pn = lo + n - 1;
        if (n > 40) {
          ptrdiff_t d = n / 8;
          pl = med3(pl, pl + d, pl + 2 * d);
          pm = med3(pm - d, pm, pm + d);
          pn = med3(pn - 2 * d, pn - d, pn);
        }
        pm = med3(pl, pm, pn);
      }
      g_.swap(lo, pm);
      ptrdiff_t pa = lo + 1, pb = lo + 1, pc = lo + n - 1, pd = lo + n - 1;
      bool swapped = false;
      for (;;) {
        int r;
        while (pb <= pc && (r = cmp(pb, lo)) <= 0) {
          if (r == 0) {
            swapped = true;
            g_.swap(pa++, pb);
          }
          ++pb;
        }
        while (pb <= pc && (r = cmp(pc, lo)) >= 0) {
          if (r == 0) {
            swapped = true;
            g_.swap(pc, pd--);
          }
          --pc;
        }
        if (pb > pc) break;
        g_.swap(pb++, pc--);
        swapped = true;
      }
      if (!swapped) {
        insertion(lo, n);
        return;
      }
      ptrdiff_t end = lo + n;
      ptrdiff_t r = std::min(pa - lo, pb - pa);
      block_swap(lo, pb - r, r);
      r = std::min(pd - pc, end - pd - 1);
      block_swap(pb, end - r, r);
      ptrdiff_t nlo = pb - pa, nhi = pd - pc;
      if (nlo <= nhi) {
        if (nlo > 1) sort(lo, nlo);
        if (nhi <= 1) return;
        lo = end - nhi;
        n = nhi;
      } else {
        if (nhi > 1) sort(end - nhi, nhi);
        if (nlo <= 1) return;
        n = nlo;
      }
    }
  }

 private:
  int cmp(ptrdiff_t i, ptrdiff_t j) const {
    auto x = g_.key(i), y = g_.key(j);
    return Sign * ((x > y) - (x < y));
  }
  ptrdiff_t med3(ptrdiff_t a, ptrdiff_t b, ptrdiff_t c) const {
    return cmp(a, b) < 0 ? (cmp(b, c) < 0 ? b : (cmp(a, c) < 0 ? c : a))
                         : (cmp(b, c) > 0 ? b : (cmp(a, c) < 0 ? a : c));
  }
  void insertion(ptrdiff_t lo, ptrdiff_t n) {
    for (ptrdiff_t i = lo + 1; i < lo + n; ++i)
      for (ptrdiff_t j = i; j > lo && cmp(j - 1, j) > 0; --j) g_.swap(j, j - 1);
  }
  void block_swap(ptrdiff_t i, ptrdiff_t j, ptrdiff_t n) {
    for (ptrdiff_t k = 0; k < n; ++k) g_.swap(i + k, j + k);
  }

  G g_;
};

template <int Sign, class G>
void three_way(const G& g, int n) {
  if (n > 1) ThreeWay<Sign, G>(g).sort(0, n);
}

// Median-of-three quicksort with an explicit stack and straight insertion below 7 elements,
// ascending; 0-based positions 0 .. n-1.
template <class G>
void explicit_stack(const G& g, int n) {
  // Nothing to order; below, n - 1 would overflow for INT_MIN.
  if (n <= 1) return;
  constexpr int kInsertion = 7;
  constexpr int kStack = 1024;
  int stack[kStack];
  int top = 0;
  int l = 0, ir = n - 1;
  for (;;) {
    if (ir - l < kInsertion) {
      for (int j = l + 1; j <= ir; ++j) {
        auto v = g.get(j);
        auto a = G::key_of(v);
        int i = j - 1;
        for (; i >= l; --i) {
          if (g.key(i) <= a) break;
          g.move(i + 1, i);
        }
        g.set(i + 1, v);
      }
      if (top == 0) return;
      ir = stack[--top];
      l = stack[--top];
    } else {
      int k = (l + ir) / 2;
      g.swap(k, l + 1);
      if (g.key(l) > g.key(ir)) g.swap(l, ir);
      if (g.key(l + 1) > g.key(ir)) g.swap(l + 1, ir);
      if (g.key(l) > g.key(l + 1)) g.swap(l, l + 1);
      int i = l + 1, j = ir;
      auto pivot = g.get(l + 1);
      auto a = G::key_of(pivot);
      for (;;) {
        do ++i;
        while (g.key(i) < a);
        do --j;
        while (g.key(j) > a);
        if (j < i) break;
        g.swap(i, j);
      }
      g.move(l + 1, j);
      g.set(j, pivot);
      if (top + 2 > kStack) {
        printf("NSTACK too small in sort2\n");
        return;
      }
      if (ir - i + 1 >= j - l) {
        stack[top++] = i;
        stack[top++] = ir;
        ir = j - 1;
      } else {
        stack[top++] = l;
        stack[top++] = j - 1;
        l = i;
      }
    }
  }
}

}  // namespace

extern "C" {

void dravik_sortLenDec(double* a, Integer2* obj, int n) {
  three_way<-1>(group<First>(Block<double>{a}, Block<Integer2>{obj}), n);
}

void dravik_sortLenInc(double* a, Integer2* obj, int n) {
  three_way<1>(group<First>(Block<double>{a}, Block<Integer2>{obj}), n);
}

void dravik_sortRank(uint64_t* a, Double3* obj, int* ord, int n) {
  three_way<1>(group<First>(Block<uint64_t>{a}, Block<Double3>{obj}, Block<int>{ord}), n);
}

void dravik_qsortTet2(Int4* a, int* ord, int* ref, int n) {
  three_way<1>(group<FirstOfRow>(Block<Int4>{a}, Block<int>{ord}, Block<int>{ref}), n);
}

void dravik_qsortTet(Int4* a, int* ord, int n) {
  three_way<1>(group<FirstOfRow>(Block<Int4>{a}, Block<int>{ord}), n);
}

void dravik_qsortEdg4(Int4* a, int* ord, int n) { dravik_qsortTet(a, ord, n); }

void c_sortlen_dec(double* a, Integer2* obj, int* n) { dravik_sortLenDec(a, obj, *n); }

void c_sortlen_inc(double* a, Integer2* obj, int* n) { dravik_sortLenInc(a, obj, *n); }

void qsortii(int* n, int* arr, int* brr) {
  explicit_stack(group<First>(Block<int>{arr}, Block<int>{brr}), *n);
}

void qsortlii(int* n, int64_t* arr, int* brr) {
  explicit_stack(group<First>(Block<int64_t>{arr}, Block<int>{brr}), *n);
}

void qsortr3ri(int* n, double* arr, double* crr, int* brr) {
  explicit_stack(group<First>(Block<double>{arr}, Block<double, 3>{crr}, Block<int>{brr}), *n);
}

void qsortr4ri(int* n, double* crr, int* brr) {
  explicit_stack(group<First>(Block<double, 4>{crr}, Block<int>{brr}), *n);
}

void qsortrii(int* n, double* arr, int* brr) {
  explicit_stack(group<First>(Block<double>{arr}, Block<int, 2>{brr}), *n);
}

void qsortri(int* n, double* arr, int* brr) {
  explicit_stack(group<First>(Block<double>{arr}, Block<int>{brr}), *n);
}

void rto3r(int* ndimn, int* /*npoin*/, double* coord, int* ip, double* x) {
  // Reading three values of a two-row point would take the next point's first coordinate (and
  // run past the array for the last point): copy the rows the point has, zero the rest.
  int rows = std::clamp(*ndimn, 0, 3);
  const double* p = coord + static_cast<ptrdiff_t>(*ip - 1) * *ndimn;
  for (int k = 0; k < 3; ++k) x[k] = k < rows ? p[k] : 0.0;
}

}  // extern "C"
