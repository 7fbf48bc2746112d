#include "netparse/addr.h"

#include <linux/if_addr.h>
#include <linux/rtnetlink.h>

#include <algorithm>
#include <cerrno>

#include "netparse/attributes.h"
#include "netparse/families.h"

Result<std::optional<LinkAddr>> readAddrMessage(Bytes payload) {
  // A payload too short for its header cannot be placed on any link, so it
  // counts as malformed rather than as someone else's message.
  ByteReader reader(payload);
  auto header = reader.read<ifaddrmsg>();
  if (!header) return {{}, sysError(EINVAL)};
  if (header->ifa_family != kFamilyIPv4) {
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

  // The kernel never sends an IPv4 address of another size, a prefix above 32
  // or a message with no address at all; each of these means the message is
  // not what it claims to be, so it fails like a torn attribute list instead
  // of being shown half-understood or dropped without a word.
  const std::optional<Ipv4> localIp = local ? ipv4Value(*local) : std::nullopt;
  const std::optional<Ipv4> addressIp = address ? ipv4Value(*address) : std::nullopt;
  if ((local && !localIp) || (address && !addressIp)) return {{}, sysError(EINVAL)};
  if (!localIp && !addressIp) return {{}, sysError(EINVAL)};
  if (header->ifa_prefixlen > kMaxIpv4Prefix) return {{}, sysError(EINVAL)};

  const auto index = static_cast<std::int32_t>(header->ifa_index);
  // On a point-to-point link IFA_ADDRESS is the peer; the local end is what
  // this host owns, and it is a single address.
  if (localIp && localIp != addressIp) return {LinkAddr{index, AddrInfo{*localIp, kMaxIpv4Prefix}}, {}};
  return {LinkAddr{index, AddrInfo{*addressIp, header->ifa_prefixlen}}, {}};
}

namespace {
bool byIndex(const LinkAddr& a, const LinkAddr& b) { return a.linkIndex < b.linkIndex; }
}  // namespace

AddressBook::AddressBook(std::vector<LinkAddr> dumped) : byLink_(std::move(dumped)) {
  // The kernel dumps addresses link by link, so the list is most often in
  // order already, and a stable sort would take a buffer for nothing.
  if (!std::is_sorted(byLink_.begin(), byLink_.end(), byIndex)) {
    std::stable_sort(byLink_.begin(), byLink_.end(), byIndex);
  }
}

std::span<const LinkAddr> AddressBook::of(std::int32_t linkIndex) const {
  const auto [first, last] = std::equal_range(byLink_.begin(), byLink_.end(), LinkAddr{linkIndex, {}}, byIndex);
  return {first, last};
}
