#include "netparse/requests.h"

#include <linux/if_addr.h>
#include <linux/if_link.h>
#include <linux/net_namespace.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>

#include <cstring>

#include "netparse/families.h"

namespace {

nlmsghdr header(std::uint16_t type, std::uint16_t flags) {
  nlmsghdr h{};
  h.nlmsg_type = type;
  h.nlmsg_flags = flags;
  return h;
}

// The header goes first with nlmsg_len left 0; finish() sets it to the
// builder's size once the body is in place.
template <std::size_t Size>
Request finish(const RequestBuilder<Size>& built) {
  static_assert(Size >= sizeof(nlmsghdr));
  Request r = built.request();
  nlmsghdr h{};
  std::memcpy(&h, r.bytes().data(), sizeof h);
  h.nlmsg_len = static_cast<std::uint32_t>(Size);
  std::memcpy(r.bytes().data(), &h, sizeof h);
  return r;
}

// An attribute whose value is one 32-bit number: its header and the value
// are one fixed layout, 8 bytes with no padding.
struct U32Attribute {
  rtattr header;
  std::uint32_t value;
};
static_assert(sizeof(U32Attribute) == RTA_LENGTH(sizeof(std::uint32_t)));

U32Attribute u32Attribute(std::uint16_t type, std::uint32_t value) {
  U32Attribute a{};
  a.header.rta_len = RTA_LENGTH(sizeof value);
  a.header.rta_type = type;
  a.value = value;
  return a;
}

// Both link requests: an ifinfomsg and the extension mask lsnet asks for.
Request linkRequest(std::uint16_t flags, std::int32_t index) {
  ifinfomsg info{};
  info.ifi_family = kFamilyUnspec;
  info.ifi_index = index;
  return finish(RequestBuilder<>()
                    .append(header(RTM_GETLINK, flags))
                    .append(info)
                    .append(u32Attribute(IFLA_EXT_MASK, RTEXT_FILTER_VF)));
}

// The address and route dumps: a fixed body and no attributes.
template <class Body>
Request dumpRequest(std::uint16_t type, const Body& body) {
  return finish(RequestBuilder<>().append(header(type, NLM_F_REQUEST | NLM_F_DUMP)).append(body));
}

}  // namespace

Request linkDumpRequest() { return linkRequest(NLM_F_REQUEST | NLM_F_DUMP, 0); }

Request linkLookupRequest(std::uint32_t index) {
  // No NLM_F_ACK: the link message, or the kernel's error, is the whole
  // answer, so nothing of it is left on a socket that serves further queries.
  return linkRequest(NLM_F_REQUEST, static_cast<std::int32_t>(index));
}

Request addrDumpRequest() {
  ifaddrmsg body{};
  body.ifa_family = kFamilyIPv4;
  return dumpRequest(RTM_GETADDR, body);
}

Request routeDumpRequest() {
  rtmsg body{};
  body.rtm_family = kFamilyIPv4;
  return dumpRequest(RTM_GETROUTE, body);
}

Request namespaceIdRequest(int fd) {
  // The one-byte rtgenmsg is padded to 4 bytes, as the kernel reads it.
  rtgenmsg family{};
  family.rtgen_family = kFamilyUnspec;
  return finish(RequestBuilder<>()
                    .append(header(RTM_GETNSID, NLM_F_REQUEST))
                    .append(family)
                    .append(u32Attribute(NETNSA_FD, static_cast<std::uint32_t>(fd))));
}

std::uint16_t answerTypeOf(std::uint16_t requestType) {
  switch (requestType) {
    case RTM_GETLINK:
      return RTM_NEWLINK;
    case RTM_GETADDR:
      return RTM_NEWADDR;
    case RTM_GETROUTE:
      return RTM_NEWROUTE;
    case RTM_GETNSID:
      return RTM_NEWNSID;
    default:
      return 0;
  }
}
