// IPv4 routes of the main table.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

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

// The accumulation behind listRoutes, kept apart from the socket so that its
// rules can be tested with crafted payloads. Payloads go to add() as they
// arrive; after the first decoding error the rest are not decoded. finish()
// takes the exchange's final error and gives the listing:
//   exchange error other than the interruption  no routes, that error
//   a decoding error                            no routes, the first one
//   otherwise                                   the routes, the exchange's
//                                               error (none or the interruption)
// finish() hands the routes over; call it once.
class RouteCollector {
 public:
  void add(Bytes payload);
  Result<std::vector<RouteInfo>> finish(const Error& exchangeError);

 private:
  std::vector<RouteInfo> routes_;
  Error decodeError_;
};
