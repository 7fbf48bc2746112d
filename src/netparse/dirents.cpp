/*
 * Takes the entry names out of a buffer of directory records, stepping from one to the next by the
 * length each claims.
 */
#include "netparse/dirents.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>

namespace {

// d_ino and d_off come before the record length, d_type after it, then the name.
constexpr std::size_t kBeforeReclen = 8 + 8;
constexpr std::size_t kHeader = kBeforeReclen + 2 + 1;

}  // namespace

Error appendEntryNames(Bytes records, std::vector<std::string>& names) {
  ByteReader reader(records);
  while (reader.remaining() > 0) {
    // A second reader peeks at the length, so that take() still gets the record from its first
    // byte.
    ByteReader header(reader.rest());
    header.skip(kBeforeReclen);
    auto reclen = header.read<std::uint16_t>();
    if (!reclen || *reclen <= kHeader) return sysError(EINVAL);
    auto record = reader.take(*reclen);
    if (!record) return sysError(EINVAL);
    const Bytes field = record->subspan(kHeader);
    // Bytes may follow the name: a 24-byte record leaves a 5-byte field, where "ab" ends at the
    // first NUL.
    const auto nul = std::find(field.begin(), field.end(), std::uint8_t{0});
    if (nul == field.end()) return sysError(EINVAL);
    const std::string_view name(reinterpret_cast<const char*>(field.data()),
                                static_cast<std::size_t>(nul - field.begin()));
    if (name == "." || name == "..") continue;
    names.emplace_back(name);
  }
  return {};
}
