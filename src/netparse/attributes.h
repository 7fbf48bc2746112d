// The rtattr lists that follow the fixed header of every rtnetlink message.
#pragma once

#include <linux/rtnetlink.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

#include "base/bytes.h"
#include "base/error.h"
#include "netparse/ipv4.h"

struct Attribute {
  std::uint16_t type = 0;  // rta_type with the nested/byte-order flag bits cleared
  Bytes value;             // a view into the caller's buffer
};

// Every type, for walkAttributes.
inline constexpr std::uint64_t kEveryType = ~std::uint64_t{0};

// The bit of type in a set of wanted types: types 0 to 63 only.
constexpr std::uint64_t typeBit(unsigned type) { return std::uint64_t{1} << type; }

// Walks a list of rtattr entries and calls onAttr (bool(const Attribute&))
// for each whose type is in wanted (a set of typeBit()s; kEveryType hands
// out every type, those above 63 included). Each entry must have a whole
// header, claim at least the header and no more than is left; the last one
// may come without its padding to a multiple of 4. Whether the list is
// whole and onAttr took every value handed to it: onAttr returns false for
// a value it finds malformed, which stops the walk. The attributes before a
// fault have already been handed out, so callers that must not act on a
// partial list keep their results until it returns.
//
// One offset, one header read an entry, and the type looked at only where
// an entry passes those checks: a link message has some eighty attributes
// and is read for every link of every namespace the partner search visits.
// A template, so that each decoder's handling is compiled into the loop.
template <class OnAttr>
[[gnu::always_inline]] inline bool walkAttributes(Bytes list, OnAttr&& onAttr, std::uint64_t wanted = kEveryType) {
  const std::size_t size = list.size();
  std::size_t at = 0;
  while (at + sizeof(rtattr) <= size) {
    rtattr header{};
    std::memcpy(&header, list.data() + at, sizeof header);
    const std::size_t length = header.rta_len;
    if (length < sizeof(rtattr) || length > size - at) return false;
    const std::size_t valueAt = at + sizeof(rtattr);
    at += RTA_ALIGN(length);
    const unsigned type = header.rta_type & NLA_TYPE_MASK;
    if (wanted != kEveryType && (type >= 64 || ((wanted >> type) & 1U) == 0)) continue;
    if (!onAttr(Attribute{static_cast<std::uint16_t>(type), list.subspan(valueAt, length - sizeof(rtattr))})) {
      return false;
    }
  }
  // One to three bytes left over are too short for a header.
  return at >= size;
}

// Whether list is a whole list of rtattr entries, as walkAttributes judges
// it, looking at no type: for lists of which nothing is taken.
inline bool attributesAreWhole(Bytes list) {
  return walkAttributes(list, [](const Attribute&) { return true; }, 0);
}

// An attribute value that must be one IPv4 address: exactly 4 bytes, else
// nothing (the callers treat a value of any other size as malformed). An
// address is no number whose high bytes may follow: 16 bytes are an IPv6
// address, not an IPv4 one with something after it.
inline std::optional<Ipv4> ipv4Value(Bytes value) {
  if (value.size() != kIpv4Length) return std::nullopt;
  Ipv4 out{};
  std::memcpy(out.data(), value.data(), kIpv4Length);
  return out;
}
