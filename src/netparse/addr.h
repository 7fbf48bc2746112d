// IPv4 addresses of links.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/bytes.h"
#include "base/error.h"
#include "netparse/ipv4.h"

struct AddrInfo {
  Ipv4 address{};
  int prefixLength = 0;
};

// One address and the link it belongs to (ifa_index).
struct LinkAddr {
  std::int32_t linkIndex = 0;
  AddrInfo addr;
};

// Reads one RTM_NEWADDR payload (ifaddrmsg + attributes). The attributes are
// always walked, so a malformed message fails (EINVAL) whatever its family.
// The value is empty when the message is not AF_INET. IFA_LOCAL wins over
// IFA_ADDRESS when they differ (point-to-point: the local end with prefix
// length 32).
Result<std::optional<LinkAddr>> readAddrMessage(Bytes payload);

// The addresses of one dump, looked up by link: each link's in the order the
// dump gave them.
class AddressBook {
 public:
  AddressBook() = default;
  explicit AddressBook(std::vector<LinkAddr> dumped);

  std::span<const LinkAddr> of(std::int32_t linkIndex) const;

 private:
  std::vector<LinkAddr> byLink_;  // stably sorted by link index
};
