// The address-message reader and the collector behind the address listing.
//
// Input: [i32 link index][u8 exchange outcome], then RTM_NEWADDR payloads as
// [u16 length][bytes] until the input ends. Each payload is read on its own
// and given to the collector; the collector's listing must be what its
// contract makes of those single readings.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "exchange_outcome.h"
#include "fuzz_input.h"
#include "netparse/addr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const auto linkIndex = in.number<std::int32_t>();
  const Error exchange = exchangeOutcome(in.number<std::uint8_t>());

  AddrCollector collector(linkIndex);
  std::vector<AddrInfo> before;  // the addresses ahead of the first malformed payload
  bool malformed = false;
  while (!in.empty()) {
    const std::vector<std::uint8_t> payload = in.frame();
    Result<std::optional<AddrInfo>> r = readAddrMessage(payload, linkIndex);
    if (!r.ok()) {
      FUZZ_CHECK(sameError(r.error, sysError(EINVAL)) && !r.value);
      malformed = true;
    } else if (r.value) {
      FUZZ_CHECK(r.value->prefixLength >= 0 && r.value->prefixLength <= 32);
      if (!malformed) before.push_back(*r.value);
    }
    collector.add(payload);
  }

  Result<std::vector<AddrInfo>> listed = collector.finish(exchange);
  if (exchange && !isInterrupted(exchange)) {
    FUZZ_CHECK(listed.value.empty() && sameError(listed.error, exchange));
    return 0;
  }
  FUZZ_CHECK(sameError(listed.error, malformed ? sysError(EINVAL) : exchange));
  FUZZ_CHECK(listed.value.size() == before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    FUZZ_CHECK(listed.value[i].address == before[i].address);
    FUZZ_CHECK(listed.value[i].prefixLength == before[i].prefixLength);
  }
  return 0;
}
