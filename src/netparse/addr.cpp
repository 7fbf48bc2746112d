#include "netparse/addr.h"

#include <linux/if_addr.h>
#include <linux/rtnetlink.h>

#include <algorithm>
#include <cerrno>

#include "netparse/attributes.h"
#include "netparse/families.h"

Result<std::optional<AddrInfo>> readAddrMessage(Bytes payload, std::int32_t linkIndex) {
  // A payload too short for its header cannot be placed on any link, so it
  // counts as malformed rather than as someone else's message.
  ByteReader reader(payload);
  auto header = reader.read<ifaddrmsg>();
  if (!header) return {{}, sysError(EINVAL)};

  // Most messages of the dump are another link's: their list is only
  // checked to be whole, without looking at any type. Every link's
  // addresses are dumped once for each link of the start namespace.
  if (static_cast<std::int32_t>(header->ifa_index) != linkIndex || header->ifa_family != kFamilyIPv4) {
    if (!attributesAreWhole(reader.rest())) return {{}, sysError(EINVAL)};
    return {};
  }

  // Only views are kept during the walk: the lengths are judged after it.
  // Should an attribute repeat, its last value counts.
  std::optional<Bytes> local;
  std::optional<Bytes> address;
  const bool whole = walkAttributes(
      reader.rest(),
      [&](const Attribute& attr) {
        (attr.type == IFA_LOCAL ? local : address) = attr.value;
        return true;
      },
      typeBit(IFA_LOCAL) | typeBit(IFA_ADDRESS));
  if (!whole) return {{}, sysError(EINVAL)};

  // The kernel never sends an IPv4 address under 4 bytes, a prefix above 32
  // or a message with no address at all; each of these means the message is
  // not what it claims to be, so it fails like a torn attribute list instead
  // of being shown half-understood or dropped without a word. A longer
  // address gives its first 4 bytes, as every fixed-size value does.
  std::optional<Ipv4> localIp;
  std::optional<Ipv4> addressIp;
  if (local && !(localIp = ipv4Value(*local))) return {{}, sysError(EINVAL)};
  if (address && !(addressIp = ipv4Value(*address))) return {{}, sysError(EINVAL)};
  if (!localIp && !addressIp) return {{}, sysError(EINVAL)};
  if (header->ifa_prefixlen > kMaxIpv4Prefix) return {{}, sysError(EINVAL)};

  // On a point-to-point link IFA_ADDRESS is the peer; the local end is what
  // this host owns, and it is a single address.
  if (localIp && localIp != addressIp) return {AddrInfo{*localIp, kMaxIpv4Prefix}, {}};
  return {AddrInfo{*addressIp, header->ifa_prefixlen}, {}};
}
