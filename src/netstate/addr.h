// IPv4 addresses of links.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "netstate/bytes.h"
#include "netstate/error.h"
#include "netstate/exchange.h"
#include "netstate/link.h"

struct AddrInfo {
  std::array<std::uint8_t, 4> address{};
  int prefixLength = 0;
};

// Reads one RTM_NEWADDR payload (ifaddrmsg + attributes). The attributes are
// always walked, so a malformed message fails (EINVAL) whatever link it
// belongs to. The value is empty when the message is not an AF_INET address
// of linkIndex. IFA_LOCAL wins over IFA_ADDRESS when they differ
// (point-to-point: the local end with prefix length 32).
Result<std::optional<AddrInfo>> readAddrMessage(Bytes payload, std::int32_t linkIndex);

// The IPv4 addresses of link, in the kernel's order, from one AF_INET dump of
// the calling thread's namespace. A malformed message ends the listing with
// the addresses so far and EINVAL. A dump that ends interrupted is made
// again, up to kDumpAttempts in all; when every attempt was interrupted the
// addresses of the last come with the interruption error.
Result<std::vector<AddrInfo>> listAddrs(const LinkInfo& link, ExchangeRef exchange = kKernelExchange);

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
