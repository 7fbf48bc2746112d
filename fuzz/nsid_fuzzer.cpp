// The namespace-id decoder. Input: one RTM_NEWNSID payload (rtgenmsg padded
// to 4 bytes, then attributes), as the answer reader hands it out.
//
// Besides its errors, the decoding must be a function of the attribute list
// alone: a whole attribute of another type appended to a decoded message
// leaves its id as it was, and bytes too few for another attribute make any
// message malformed.
#include <linux/net_namespace.h>
#include <linux/rtnetlink.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_input.h"
#include "netparse/nsid.h"

namespace {

void checkMalformed(const Result<std::int32_t>& r) { FUZZ_CHECK(r.error == sysError(EINVAL) && r.value == 0); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> payload(data, data + size);
  const Result<std::int32_t> r = decodeNamespaceIdMessage(payload);
  if (!r.ok()) {
    checkMalformed(r);
    return 0;
  }

  // The last attribute may come without its padding: padded, it ends where
  // an attribute after it begins.
  std::vector<std::uint8_t> padded = payload;
  padded.resize(RTA_ALIGN(padded.size()), 0);
  FUZZ_CHECK(decodeNamespaceIdMessage(padded).value == r.value);

  std::vector<std::uint8_t> more = padded;
  rtattr other{};
  other.rta_len = RTA_LENGTH(sizeof(std::int32_t));
  other.rta_type = NETNSA_CURRENT_NSID;
  const std::int32_t value = ~r.value;  // another id, without overflow
  more.resize(padded.size() + sizeof other + sizeof value);
  std::memcpy(more.data() + padded.size(), &other, sizeof other);
  std::memcpy(more.data() + padded.size() + sizeof other, &value, sizeof value);
  const Result<std::int32_t> again = decodeNamespaceIdMessage(more);
  FUZZ_CHECK(again.ok() && again.value == r.value);

  std::vector<std::uint8_t> torn = padded;
  torn.push_back(0);
  checkMalformed(decodeNamespaceIdMessage(torn));
  return 0;
}
