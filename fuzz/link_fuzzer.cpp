// The link-message decoder. Input: one RTM_NEWLINK payload (ifinfomsg and
// its attributes), as the answer reader hands it out.
#include <linux/rtnetlink.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "netparse/link.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes payload(data, size);
  Result<LinkInfo> r = decodeLinkMessage(payload);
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
  // A number is only taken from a whole 4-byte value (a shorter one fails
  // the message), so any of them set means at least one attribute of that
  // size follows the header.
  if (link.mtu != 0 || link.parentIndex != 0 || link.parentNamespaceId) {
    FUZZ_CHECK(size >= sizeof(ifinfomsg) + RTA_LENGTH(sizeof(std::uint32_t)));
  }
  FUZZ_CHECK(link.hardwareAddress.empty() ||
             std::any_of(link.hardwareAddress.begin(), link.hardwareAddress.end(),
                         [](std::uint8_t b) { return b != 0; }));
  return 0;
}
