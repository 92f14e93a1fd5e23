// The last results of a pure computation, by the bits of its arguments: a repeated call is
// answered with what the computation gave before, which is what it would give again. For hot
// routines that the passes call over and over with the same arguments (the same vertex metric,
// the same point on the same patch). Direct-mapped (a new key takes the slot of an old one), one
// table per thread and per use, on the heap: static thread-local storage is paid for by every
// thread's stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

namespace dravik::detail {

template <class Key, class Value, int Bits = 10>
class ResultMemo {
  static_assert(std::is_trivially_copyable_v<Key> && std::is_trivially_copyable_v<Value>);
  static_assert(sizeof(Key) % sizeof(std::uint64_t) == 0, "keys are compared as whole words");

 public:
  // The value kept for key, or null.
  const Value* find(const Key& key) {
    const Entry* e = slot(key);
    if (e == nullptr || !e->used || std::memcmp(&e->key, &key, sizeof(Key)) != 0) return nullptr;
    return &e->value;
  }
  void keep(const Key& key, const Value& value) {
    Entry* e = slot(key);
    if (e == nullptr) return;
    std::memcpy(&e->key, &key, sizeof(Key));
    std::memcpy(&e->value, &value, sizeof(Value));
    e->used = true;
  }

 private:
  struct Entry {
    Key key;
    Value value;
    bool used;
  };
  Entry* slot(const Key& key) {
    if (!table_) {
      // Without memory for it, every call goes to the computation.
      table_.reset(new (std::nothrow) Entry[std::size_t{1} << Bits]());
      if (!table_) return nullptr;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(&key);
    std::uint64_t h = 0;
    for (std::size_t k = 0; k < sizeof(Key); k += sizeof(std::uint64_t)) {
      std::uint64_t w;
      std::memcpy(&w, bytes + k, sizeof w);
      h = (h ^ w) * 0x9e3779b97f4a7c15ULL;
    }
    return &table_[h >> (64 - Bits)];
  }
  std::unique_ptr<Entry[]> table_;
};

}  // namespace dravik::detail
