// IPv4 addresses of links.
#pragma once

#include <cstdint>
#include <optional>

#include "base/bytes.h"
#include "base/error.h"
#include "netparse/ipv4.h"

struct AddrInfo {
  Ipv4 address{};
  int prefixLength = 0;
};

// Reads one RTM_NEWADDR payload (ifaddrmsg + attributes). The attributes are
// always walked, so a malformed message fails (EINVAL) whatever link it
// belongs to. The value is empty when the message is not an AF_INET address
// of linkIndex. IFA_LOCAL wins over IFA_ADDRESS when they differ
// (point-to-point: the local end with prefix length 32).
Result<std::optional<AddrInfo>> readAddrMessage(Bytes payload, std::int32_t linkIndex);
