// The route-message decoder and the listing the collector makes of it.
//
// Input: [u8 exchange outcome], then RTM_NEWROUTE payloads as [u16 length]
// [bytes] until the input ends. Each payload is decoded on its own and given
// to the collector; the listing must be what the collector's rule makes of
// those single decodings.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "exchange_outcome.h"
#include "fuzz_input.h"
#include "netparse/collector.h"
#include "netparse/route.h"

namespace {

bool sameRoute(const RouteInfo& a, const RouteInfo& b) {
  return a.dst == b.dst && a.dstLength == b.dstLength && a.gateway == b.gateway &&
         a.prefSrc == b.prefSrc && a.oif == b.oif;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const Error exchange = exchangeOutcome(in.number<std::uint8_t>());

  ListCollector collector([](Bytes p) { return decodeRouteMessage(p); });
  std::vector<RouteInfo> kept;
  bool malformed = false;
  while (!in.empty()) {
    const std::vector<std::uint8_t> payload = in.frame();
    Result<std::optional<RouteInfo>> r = decodeRouteMessage(payload);
    if (!r.ok()) {
      FUZZ_CHECK(r.error == sysError(EINVAL) && !r.value);
      malformed = true;
    } else if (r.value) {
      FUZZ_CHECK(r.value->dstLength >= 0 && r.value->dstLength <= 32);
      kept.push_back(*r.value);
    }
    collector.add(payload);
  }

  // Any failure gives no routes at all; an interruption gives them all.
  Result<std::vector<RouteInfo>> listed = std::move(collector).finish(exchange);
  if (!followsTheListingRule(listed, exchange, malformed)) return 0;
  FUZZ_CHECK(listed.value.size() == kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) FUZZ_CHECK(sameRoute(listed.value[i], kept[i]));
  return 0;
}
