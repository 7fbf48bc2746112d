// The link-message reader, the record decoded from it, and the dump of the
// partner search, which keeps the keys and a copy of the values for the
// records. Input: one RTM_NEWLINK payload (ifinfomsg and its attributes), as
// the answer reader hands it out.
#include <linux/rtnetlink.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "exchange_outcome.h"
#include "fuzz_input.h"
#include "netparse/collector.h"
#include "netparse/link.h"

namespace {

bool sameLink(const LinkInfo& a, const LinkInfo& b) {
  return a.index == b.index && a.name == b.name && a.up == b.up && a.hardwareAddress == b.hardwareAddress &&
         a.mtu == b.mtu && a.parentIndex == b.parentIndex && a.kind == b.kind &&
         a.parentNamespaceId == b.parentNamespaceId;
}

// The reading fails where the whole decoding fails, and its keys are the
// record's fields otherwise; a dump that kept the message (twice, so that the
// second copy starts where the first ends, aligned or not) gives the same
// record back for each.
void checkKeys(Bytes payload, const Result<LinkInfo>& whole) {
  Result<LinkView> view = readLinkMessage(payload);
  FUZZ_CHECK(view.ok() == whole.ok() && view.error == whole.error);
  ListCollector<decltype(&readLinkMessage), LinkDump> collector(readLinkMessage);
  collector.add(payload);
  collector.add(payload);
  Result<LinkDump> dump = std::move(collector).finish({});
  const std::vector<LinkInfo> all = dump.value.decodeAll();
  FUZZ_CHECK(dump.value.keys().size() == all.size());
  if (!whole.ok()) {
    FUZZ_CHECK(dump.error == whole.error && all.empty());
    return;
  }
  const LinkInfo& link = whole.value;
  const LinkKeys& keys = view.value.keys;
  FUZZ_CHECK(keys.index == link.index && keys.veth == (link.kind == "veth") && keys.parentIndex == link.parentIndex &&
             keys.parentNamespaceId == link.parentNamespaceId);
  FUZZ_CHECK(dump.ok() && all.size() == 2);
  for (std::size_t i = 0; i < all.size(); ++i) {
    FUZZ_CHECK(sameLink(all[i], link));
    const LinkKeys& k = dump.value.keys()[i];
    FUZZ_CHECK(k.index == keys.index && k.veth == keys.veth && k.parentIndex == keys.parentIndex &&
               k.parentNamespaceId == keys.parentNamespaceId);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes payload(data, size);
  Result<LinkInfo> r = decodeLinkMessage(payload);
  checkKeys(payload, r);
  if (!r.ok()) {
    FUZZ_CHECK(r.error.kind == Error::Kind::system && r.error.sys == EINVAL);
    return 0;
  }
  const LinkInfo& link = r.value;
  FUZZ_CHECK(size >= sizeof(ifinfomsg));
  // Names and kinds are cut from attribute values, never longer than the input.
  FUZZ_CHECK(link.name.size() < size);
  FUZZ_CHECK(link.kind == "device" || (!link.kind.empty() && link.kind.size() < size));
  FUZZ_CHECK(link.hardwareAddress.size() < size);
  // A number is only taken from a whole 4-byte value, so any of them set
  // means at least one attribute of that size follows the header.
  if (link.mtu != 0 || link.parentIndex != 0 || link.parentNamespaceId) {
    FUZZ_CHECK(size >= sizeof(ifinfomsg) + RTA_LENGTH(sizeof(std::uint32_t)));
  }
  FUZZ_CHECK(link.hardwareAddress.empty() ||
             std::any_of(link.hardwareAddress.begin(), link.hardwareAddress.end(),
                         [](std::uint8_t b) { return b != 0; }));
  return 0;
}
