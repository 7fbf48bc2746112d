// Builds the records that getdents64 fills its buffer with, for the tests of
// the directory read.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace dirent {

using V = std::vector<std::uint8_t>;

// One linux_dirent64 record: zeros for inode and offset, then the record
// length, the type and the name with its NUL, padded to 8 as the kernel pads
// it. claimed, when given, is the length written in place of the true one;
// pad fills what follows the NUL, which the kernel leaves as it finds it.
inline V record(std::string_view name, std::uint16_t claimed = 0, std::uint8_t type = 0, std::uint8_t pad = 0) {
  // Sized first and copied into: g++ 12 misreads an insert here as an overflow.
  V r((19 + name.size() + 1 + 7) & ~std::size_t{7}, pad);
  r[18] = type;
  std::copy(name.begin(), name.end(), r.begin() + 19);
  r[19 + name.size()] = 0;
  const std::uint16_t reclen = claimed != 0 ? claimed : static_cast<std::uint16_t>(r.size());
  std::memcpy(r.data() + 16, &reclen, sizeof reclen);
  return r;
}

// A record as long as its header, name and NUL, unpadded: the shortest the
// reader takes.
inline V tight(std::string_view name) {
  const auto reclen = static_cast<std::uint16_t>(19 + name.size() + 1);
  V r = record(name, reclen);
  r.resize(reclen);
  return r;
}

// Byte strings one after another.
inline V join(std::initializer_list<V> parts) {
  V out;
  for (const V& part : parts) {
    const std::size_t at = out.size();
    out.resize(at + part.size());
    if (!part.empty()) std::memcpy(out.data() + at, part.data(), part.size());
  }
  return out;
}

// The records of names, one after another.
inline V records(std::initializer_list<std::string_view> names) {
  V out;
  for (std::string_view name : names) out = join({out, record(name)});
  return out;
}

}  // namespace dirent
