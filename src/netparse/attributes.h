// The rtattr lists that follow the fixed header of every rtnetlink message.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "netparse/bytes.h"
#include "netparse/function_ref.h"
#include "netparse/error.h"

struct Attribute {
  std::uint16_t type = 0;  // rta_type with the nested/byte-order flag bits cleared
  Bytes value;             // a view into the caller's buffer
};

// Walks a list of rtattr entries, each padded to a multiple of 4, and calls
// onAttr for each. An entry shorter than its 4-byte header, one that runs past
// the end of the list, or trailing bytes too short for a header make it return
// EINVAL; attributes before the fault have already been handed out, so callers
// that must not act on a partial list keep their results until it returns.
// onAttr returns an Error to stop the walk with that error.
Error walkAttributes(Bytes list, FunctionRef<Error(const Attribute&)> onAttr);

inline constexpr std::size_t kIpv4Length = 4;

// An attribute value that must be one IPv4 address: exactly 4 bytes, else
// nothing (the callers treat a value of any other size as malformed).
inline std::optional<std::array<std::uint8_t, kIpv4Length>> ipv4Value(Bytes value) {
  if (value.size() != kIpv4Length) return std::nullopt;
  std::array<std::uint8_t, kIpv4Length> out{};
  std::memcpy(out.data(), value.data(), kIpv4Length);
  return out;
}
