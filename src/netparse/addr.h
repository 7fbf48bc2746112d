// IPv4 addresses of links.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/bytes.h"
#include "base/error.h"
#include "netparse/ipv4.h"
#include "netparse/link.h"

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

// The accumulation behind listAddrs, kept apart from the socket so that its
// rules can be tested with crafted payloads. Payloads go to add() as they
// arrive; after a malformed one the rest are ignored. finish() takes the
// exchange's final error and gives the listing:
//   exchange error other than the interruption  no addresses, that error
//   a malformed payload                         the addresses before it, EINVAL
//   otherwise                                   the addresses, the exchange's
//                                               error (none or the interruption)
// finish() hands the addresses over; call it once.
class AddrCollector {
 public:
  explicit AddrCollector(std::int32_t linkIndex) : linkIndex_(linkIndex) {}
  void add(Bytes payload);
  Result<std::vector<AddrInfo>> finish(const Error& exchangeError);

 private:
  std::int32_t linkIndex_;
  std::vector<AddrInfo> addrs_;
  Error decodeError_;
};
