// Record-framed files read back: each record a 4-byte length, the payload and the length again.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace dravik::test {

// The records of a record-framed file; empty when a marker pair disagrees or the file is cut.
inline std::vector<std::string> records(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::vector<std::string> out;
  int32_t head = 0, tail = 0;
  while (in.read(reinterpret_cast<char*>(&head), 4)) {
    std::string payload(static_cast<size_t>(head), '\0');
    if (!in.read(payload.data(), head) || !in.read(reinterpret_cast<char*>(&tail), 4) ||
        tail != head)
      return {};
    out.push_back(payload);
  }
  return out;
}

template <class T>
std::vector<T> as(const std::string& payload) {
  std::vector<T> v(payload.size() / sizeof(T));
  std::memcpy(v.data(), payload.data(), v.size() * sizeof(T));
  return v;
}

}  // namespace dravik::test
