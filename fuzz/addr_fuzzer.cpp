// The address-message reader and the listing the collector makes of it.
//
// Input: [i32 link index][u8 exchange outcome], then RTM_NEWADDR payloads as
// [u16 length][bytes] until the input ends. Each payload is read on its own
// and given to the collector; the listing must be what the collector's rule
// makes of those single readings.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "exchange_outcome.h"
#include "fuzz_input.h"
#include "netparse/addr.h"
#include "netparse/collector.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const auto linkIndex = in.number<std::int32_t>();
  const Error exchange = exchangeOutcome(in.number<std::uint8_t>());

  ListCollector collector([linkIndex](Bytes p) { return readAddrMessage(p, linkIndex); });
  std::vector<AddrInfo> kept;
  bool malformed = false;
  while (!in.empty()) {
    const std::vector<std::uint8_t> payload = in.frame();
    Result<std::optional<AddrInfo>> r = readAddrMessage(payload, linkIndex);
    if (!r.ok()) {
      FUZZ_CHECK(r.error == sysError(EINVAL) && !r.value);
      malformed = true;
    } else if (r.value) {
      FUZZ_CHECK(r.value->prefixLength >= 0 && r.value->prefixLength <= 32);
      kept.push_back(*r.value);
    }
    collector.add(payload);
  }

  // Any failure gives no addresses at all; an interruption gives them all.
  Result<std::vector<AddrInfo>> listed = std::move(collector).finish(exchange);
  if (!followsTheListingRule(listed, exchange, malformed)) return 0;
  FUZZ_CHECK(listed.value.size() == kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    FUZZ_CHECK(listed.value[i].address == kept[i].address);
    FUZZ_CHECK(listed.value[i].prefixLength == kept[i].prefixLength);
  }
  return 0;
}
