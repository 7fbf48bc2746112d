#include "netparse/requests.h"

#include <linux/if_addr.h>
#include <linux/if_link.h>
#include <linux/net_namespace.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>

#include "netparse/families.h"

namespace {

// The header goes first with nlmsg_len left 0; finish() sets it once the
// body is in place.
Request start(std::uint16_t type, std::uint16_t flags) {
  nlmsghdr header{};
  header.nlmsg_type = type;
  header.nlmsg_flags = flags;
  Request r;
  r.append(header);
  return r;
}

Request finish(Request r) {
  nlmsghdr header{};
  std::memcpy(&header, r.bytes().data(), sizeof header);
  header.nlmsg_len = static_cast<std::uint32_t>(r.bytes().size());
  std::memcpy(r.bytes().data(), &header, sizeof header);
  return r;
}

void appendU32Attribute(Request& r, std::uint16_t type, std::uint32_t value) {
  rtattr header{};
  header.rta_len = RTA_LENGTH(sizeof value);
  header.rta_type = type;
  r.append(header);
  r.append(value);
}

// Both link requests: an ifinfomsg and the extension mask lsnet asks for.
Request linkRequest(std::uint16_t flags, std::int32_t index) {
  Request r = start(RTM_GETLINK, flags);
  ifinfomsg info{};
  info.ifi_family = kFamilyUnspec;
  info.ifi_index = index;
  r.append(info);
  appendU32Attribute(r, IFLA_EXT_MASK, RTEXT_FILTER_VF);
  return finish(r);
}

// The address and route dumps: a fixed body and no attributes.
template <class Body>
Request dumpRequest(std::uint16_t type, const Body& body) {
  Request r = start(type, NLM_F_REQUEST | NLM_F_DUMP);
  r.append(body);
  return finish(r);
}

static_assert(NLMSG_LENGTH(sizeof(ifinfomsg)) + RTA_LENGTH(4) <= Request::kCapacity);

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
  Request r = start(RTM_GETNSID, NLM_F_REQUEST);
  rtgenmsg family{};
  family.rtgen_family = kFamilyUnspec;
  r.append(family);
  appendU32Attribute(r, NETNSA_FD, static_cast<std::uint32_t>(fd));
  return finish(r);
}
