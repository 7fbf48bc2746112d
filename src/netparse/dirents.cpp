#include "netparse/dirents.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>

namespace {

// d_ino, d_off, d_reclen and d_type come before the name.
constexpr std::size_t kHeader = 8 + 8 + 2 + 1;
constexpr std::size_t kReclenAt = 16;

}  // namespace

Error appendEntryNames(Bytes records, std::vector<std::string>& names) {
  ByteReader reader(records);
  while (reader.remaining() > 0) {
    auto reclen = readAt<std::uint16_t>(reader.rest().subspan(std::min(kReclenAt, reader.remaining())));
    if (!reclen || *reclen <= kHeader) return sysError(EINVAL);
    auto record = reader.take(*reclen);
    if (!record) return sysError(EINVAL);
    const Bytes tail = record->subspan(kHeader);
    const std::string_view field(reinterpret_cast<const char*>(tail.data()), tail.size());
    const std::size_t end = field.find('\0');
    if (end == std::string_view::npos) return sysError(EINVAL);
    const std::string_view name = field.substr(0, end);
    if (name == "." || name == "..") continue;
    names.emplace_back(name);
  }
  return {};
}
