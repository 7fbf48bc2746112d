/*
 * Asks the kernel for network links over rtnetlink and turns the answers into LinkInfo records. A
 * query builds its bytes with linkRequest and hands them to runQuery with a function that makes a
 * collector. The collector's add decodes messages through decodeLinkMessage, and its finish weighs
 * the exchange's error against what was gathered. The dump and the single lookup share the request
 * layout and the decoder; they differ in flags, index and collector.
 */
#include "netstate/link.h"

#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "netstate/attributes.h"

namespace {

// The kernel ends these strings with a NUL; the last byte is dropped as such.
std::string withoutLastByte(Bytes value) {
  // Guards the end() - 1 below, which would step before the start of an empty value.
  if (value.empty()) return {};
  return std::string(value.begin(), value.end() - 1);
}

// The layout of both link requests: header, ifinfomsg and one u32 attribute,
// with no padding in between.
struct LinkRequest {
  nlmsghdr header;
  ifinfomsg info;
  rtattr maskHeader;
  std::uint32_t mask;
};
// Both sides come to 40 bytes: 16 + 16 + 4 + 4 against 32 + 8. Padding would move the attribute
// away from where the kernel looks for it.
static_assert(sizeof(LinkRequest) == NLMSG_LENGTH(sizeof(ifinfomsg)) + RTA_LENGTH(4));

std::array<std::uint8_t, sizeof(LinkRequest)> linkRequest(std::uint16_t flags,
                                                          std::int32_t index) {
  LinkRequest r{};
  r.header.nlmsg_len = sizeof r;
  r.header.nlmsg_type = RTM_GETLINK;
  r.header.nlmsg_flags = flags;
  r.info.ifi_family = AF_UNSPEC;
  r.info.ifi_index = index;
  r.maskHeader.rta_len = RTA_LENGTH(sizeof r.mask);
  r.maskHeader.rta_type = IFLA_EXT_MASK;
  r.mask = RTEXT_FILTER_VF;
  std::array<std::uint8_t, sizeof(LinkRequest)> bytes;
  std::memcpy(bytes.data(), &r, sizeof r);
  return bytes;
}

// The kind nested in IFLA_LINKINFO; an empty one counts as none.
Error readKind(Bytes linkInfo, std::string& kind) {
  return walkAttributes(linkInfo, [&kind](const Attribute& info) -> Error {
    if (info.type == IFLA_INFO_KIND) {
      std::string value = withoutLastByte(info.value);
      // A value that holds just the NUL is empty after the cut and is stored as "device".
      kind = value.empty() ? "device" : std::move(value);
    }
    return {};
  });
}

}  // namespace

Result<LinkInfo> decodeLinkMessage(Bytes payload) {
  // This must succeed before the subspan below, whose offset may not pass the payload's end.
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
        // Six zero bytes, as loopback reports, are stored as no address, and so is a zero-length
        // value.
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
        // An error inside the nested attributes ends the outer walk too, so the whole message
        // fails.
        return readKind(a.value, link.kind);
      default:
        break;
    }
    return {};
  });
  if (e) return {{}, std::move(e)};
  return {std::move(link), {}};
}

void LinkCollector::add(Bytes payload) {
  // The first decode error sticks: later messages are ignored and finish reports that error.
  if (decodeError_) return;
  Result<LinkInfo> link = decodeLinkMessage(payload);
  if (!link.ok()) {
    decodeError_ = std::move(link.error);
    links_.clear();
    return;
  }
  links_.push_back(std::move(link.value));
}

Result<std::vector<LinkInfo>> LinkCollector::finish(const Error& exchange) && {
  // A failure other than an interruption outranks a decode error, which in turn outranks an
  // interruption. An interruption alone is returned beside the links.
  if (exchange && !isInterrupted(exchange)) return {{}, exchange};
  if (decodeError_) return {{}, std::move(decodeError_)};
  return {std::move(links_), exchange};
}

void SingleLink::add(Bytes payload) {
  // Later messages are counted but not decoded; finish needs just the count to refuse them.
  if (++count_ == 1) first_ = decodeLinkMessage(payload);
}

Result<LinkInfo> SingleLink::finish(const Error& exchange) && {
  if (exchange) return {{}, exchange};
  if (count_ == 0) return {{}, sysError(ENODEV)};
  if (count_ > 1) return {{}, sysError(EINVAL)};
  return std::move(first_);
}

Result<std::vector<LinkInfo>> listLinks(ExchangeRef exchange) {
  auto request = linkRequest(NLM_F_REQUEST | NLM_F_DUMP, 0);
  return runQuery(exchange, request, Repeat::dump, [] { return LinkCollector(); });
}

Result<LinkInfo> linkByIndex(std::uint32_t index, ExchangeRef exchange) {
  // ifi_index is signed on the wire; an index above INT32_MAX names no link
  // and the kernel's answer says so.
  auto request = linkRequest(NLM_F_REQUEST | NLM_F_ACK, static_cast<std::int32_t>(index));
  return runQuery(exchange, request, Repeat::lookup, [] { return SingleLink(); });
}
