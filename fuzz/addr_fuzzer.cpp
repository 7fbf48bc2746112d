// The address-message reader, the listing the collector makes of it, and
// the book that groups it by link.
//
// Input: [u8 exchange outcome], then RTM_NEWADDR payloads as [u16 length]
// [bytes] until the input ends. Each payload is read on its own and given to
// the collector; the listing must be what the collector's rule makes of
// those single readings, and the book must give each link its addresses in
// the order they came.
#include <algorithm>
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
  const Error exchange = exchangeOutcome(in.number<std::uint8_t>());

  ListCollector collector([](Bytes p) { return readAddrMessage(p); });
  std::vector<LinkAddr> kept;
  bool malformed = false;
  while (!in.empty()) {
    const std::vector<std::uint8_t> payload = in.frame();
    Result<std::optional<LinkAddr>> r = readAddrMessage(payload);
    if (!r.ok()) {
      FUZZ_CHECK(r.error == sysError(EINVAL) && !r.value);
      malformed = true;
    } else if (r.value) {
      FUZZ_CHECK(r.value->addr.prefixLength >= 0 && r.value->addr.prefixLength <= 32);
      kept.push_back(*r.value);
    }
    collector.add(payload);
  }

  // Any failure gives no addresses at all; an interruption gives them all.
  Result<std::vector<LinkAddr>> listed = std::move(collector).finish(exchange);
  if (!followsTheListingRule(listed, exchange, malformed)) return 0;
  FUZZ_CHECK(listed.value.size() == kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    FUZZ_CHECK(listed.value[i].linkIndex == kept[i].linkIndex);
    FUZZ_CHECK(listed.value[i].addr.address == kept[i].addr.address);
    FUZZ_CHECK(listed.value[i].addr.prefixLength == kept[i].addr.prefixLength);
  }
  const AddressBook book(listed.value);
  std::size_t found = 0;
  std::vector<std::int32_t> seen;
  for (const LinkAddr& a : kept) {
    if (std::find(seen.begin(), seen.end(), a.linkIndex) != seen.end()) continue;
    seen.push_back(a.linkIndex);
    std::size_t i = 0;
    const auto ofLink = book.of(a.linkIndex);
    for (const LinkAddr& b : kept) {
      if (b.linkIndex != a.linkIndex) continue;
      FUZZ_CHECK(i < ofLink.size() && ofLink[i].addr.address == b.addr.address &&
                 ofLink[i].addr.prefixLength == b.addr.prefixLength);
      ++i;
    }
    FUZZ_CHECK(i == ofLink.size());
    found += i;
  }
  FUZZ_CHECK(found == kept.size());
  return 0;
}
