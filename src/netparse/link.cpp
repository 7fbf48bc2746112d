#include "netparse/link.h"

#include <linux/if.h>
#include <linux/if_link.h>
#include <linux/rtnetlink.h>

#include <algorithm>
#include <cerrno>

#include "netparse/attributes.h"

namespace {

// The kernel ends these strings with a NUL; the last byte is dropped as such.
Bytes withoutLastByte(Bytes value) { return value.empty() ? value : value.first(value.size() - 1); }

constexpr std::uint64_t kTaken = typeBit(IFLA_IFNAME) | typeBit(IFLA_ADDRESS) | typeBit(IFLA_MTU) |
                                 typeBit(IFLA_LINK) | typeBit(IFLA_LINK_NETNSID) | typeBit(IFLA_LINKINFO);
static_assert(IFLA_IFNAME < 64 && IFLA_ADDRESS < 64 && IFLA_MTU < 64 && IFLA_LINK < 64 && IFLA_LINK_NETNSID < 64 &&
              IFLA_LINKINFO < 64);

// The last IFLA_INFO_KIND nested in one IFLA_LINKINFO, into kind; kind stays
// as it was when there is none. false for a malformed list.
bool readKind(Bytes linkInfo, Bytes& kind) {
  return walkAttributes(
      linkInfo,
      [&kind](const Attribute& a) {
        kind = withoutLastByte(a.value);
        return true;
      },
      typeBit(IFLA_INFO_KIND));
}

// A fixed-size value into out; false when the attribute is too short for it.
template <class T>
bool readValue(Bytes value, T& out) {
  auto v = readAt<T>(value);
  if (!v) return false;
  out = *v;
  return true;
}

}  // namespace

Result<LinkInfo> decodeLinkMessage(Bytes payload) {
  auto header = readAt<ifinfomsg>(payload);
  if (!header) return {{}, sysError(EINVAL)};

  // Only views are kept during the walk; the record copies them after it.
  Bytes name;
  Bytes hardwareAddress;
  Bytes kind;
  LinkInfo link;
  link.index = header->ifi_index;
  link.up = (header->ifi_flags & IFF_UP) != 0;
  const bool whole = walkAttributes(
      payload.subspan(sizeof(ifinfomsg)),
      [&](const Attribute& attr) {
        switch (attr.type) {
          case IFLA_IFNAME:
            name = withoutLastByte(attr.value);
            return true;
          case IFLA_ADDRESS:
            hardwareAddress = attr.value;
            return true;
          case IFLA_MTU:
            return readValue(attr.value, link.mtu);
          case IFLA_LINK:
            return readValue(attr.value, link.parentIndex);
          case IFLA_LINK_NETNSID: {
            std::int32_t id = 0;
            if (!readValue(attr.value, id)) return false;
            link.parentNamespaceId = id;
            return true;
          }
          case IFLA_LINKINFO:
            return readKind(attr.value, kind);
          default:
            return true;
        }
      },
      kTaken);
  if (!whole) return {{}, sysError(EINVAL)};

  link.name.assign(name.begin(), name.end());
  // An all-zero address (loopback's) is no address to show.
  if (std::any_of(hardwareAddress.begin(), hardwareAddress.end(), [](std::uint8_t b) { return b != 0; })) {
    link.hardwareAddress.assign(hardwareAddress.begin(), hardwareAddress.end());
  }
  if (!kind.empty()) link.kind.assign(kind.begin(), kind.end());
  return {std::move(link), {}};
}
