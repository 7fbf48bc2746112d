// IPv4 routes of the main table.
#pragma once

#include <cstdint>
#include <optional>

#include "base/bytes.h"
#include "base/error.h"
#include "netparse/ipv4.h"

struct RouteInfo {
  Ipv4 dst{};  // 0.0.0.0 without RTA_DST
  int dstLength = 0;                  // rtm_dst_len
  std::optional<Ipv4> gateway;    // top-level RTA_GATEWAY
  std::optional<Ipv4> prefSrc;    // RTA_PREFSRC
  std::uint32_t oif = 0;              // RTA_OIF
};

// Decodes one RTM_NEWROUTE payload. The value is empty for a message that is
// skipped before its attributes are read (not AF_INET, RTM_F_CLONED, or a
// table byte other than RT_TABLE_MAIN). EINVAL for a malformed one.
Result<std::optional<RouteInfo>> decodeRouteMessage(Bytes payload);
