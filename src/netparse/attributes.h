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

// Takes the next rtattr entry off reader, and its padding to a multiple of 4
// (the last entry of a list may come without it). Nothing when the bytes
// left are too short for a header, or the entry claims less than its header
// or more than is left.
inline std::optional<Attribute> takeAttribute(ByteReader& reader) {
  const Bytes rest = reader.rest();
  if (rest.size() < sizeof(rtattr)) return std::nullopt;
  rtattr header{};
  std::memcpy(&header, rest.data(), sizeof header);
  if (header.rta_len < sizeof(rtattr) || header.rta_len > rest.size()) return std::nullopt;
  const Attribute attr{static_cast<std::uint16_t>(header.rta_type & NLA_TYPE_MASK),
                       rest.subspan(sizeof(rtattr), header.rta_len - sizeof(rtattr))};
  reader.skip(RTA_ALIGN(header.rta_len));  // the padding is clamped to what is left
  return attr;
}

// Walks a list of rtattr entries and calls onAttr (Error(const Attribute&))
// for each. A fault in the list (see takeAttribute) makes it return EINVAL;
// attributes before the fault have already been handed out, so callers that
// must not act on a partial list keep their results until it returns.
// onAttr returns an Error to stop the walk with that error. A template, so
// that the decoders' handling of each attribute is compiled into the loop:
// a link message has dozens of attributes, and links are decoded for every
// namespace the peer search visits.
template <class OnAttr>
Error walkAttributes(Bytes list, OnAttr&& onAttr) {
  ByteReader reader(list);
  while (reader.remaining() > 0) {
    std::optional<Attribute> attr = takeAttribute(reader);
    if (!attr) return sysError(EINVAL);
    if (Error e = onAttr(*attr)) return e;
  }
  return {};
}

// An attribute value that must be one IPv4 address: exactly 4 bytes, else
// nothing (the callers treat a value of any other size as malformed).
inline std::optional<Ipv4> ipv4Value(Bytes value) {
  if (value.size() != kIpv4Length) return std::nullopt;
  Ipv4 out{};
  std::memcpy(out.data(), value.data(), kIpv4Length);
  return out;
}
