#include "netparse/link.h"

#include <linux/if_link.h>
#include <linux/rtnetlink.h>
#include <net/if.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "netparse/attributes.h"

namespace {

// The kernel ends these strings with a NUL; the last byte is dropped as such.
std::string withoutLastByte(Bytes value) {
  if (value.empty()) return {};
  return std::string(value.begin(), value.end() - 1);
}

// The kind nested in IFLA_LINKINFO; an empty one counts as none.
Error readKind(Bytes linkInfo, std::string& kind) {
  return walkAttributes(linkInfo, [&kind](const Attribute& info) -> Error {
    if (info.type == IFLA_INFO_KIND) {
      std::string value = withoutLastByte(info.value);
      kind = value.empty() ? "device" : std::move(value);
    }
    return {};
  });
}

}  // namespace

Result<LinkInfo> decodeLinkMessage(Bytes payload) {
  auto header = readAt<ifinfomsg>(payload);
  if (!header) return {{}, sysError(EINVAL)};

  LinkInfo link;
  link.index = header->ifi_index;
  link.up = (header->ifi_flags & IFF_UP) != 0;

  Error e = walkAttributes(payload.subspan(sizeof(ifinfomsg)), [&](const Attribute& a) -> Error {
    switch (a.type) {
      case IFLA_IFNAME:
        link.name = withoutLastByte(a.value);
        break;
      case IFLA_ADDRESS:
        if (std::any_of(a.value.begin(), a.value.end(), [](std::uint8_t b) { return b != 0; })) {
          link.hardwareAddress.assign(a.value.begin(), a.value.end());
        } else {
          link.hardwareAddress.clear();
        }
        break;
      case IFLA_MTU:
        if (auto v = readAt<std::uint32_t>(a.value)) link.mtu = *v;
        break;
      case IFLA_LINK:
        if (auto v = readAt<std::uint32_t>(a.value)) link.parentIndex = *v;
        break;
      case IFLA_LINK_NETNSID:
        if (auto v = readAt<std::int32_t>(a.value)) link.parentNamespaceId = *v;
        break;
      case IFLA_LINKINFO:
        return readKind(a.value, link.kind);
      default:
        break;
    }
    return {};
  });
  if (e) return {{}, std::move(e)};
  return {std::move(link), {}};
}
