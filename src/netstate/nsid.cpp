/*
 * Looks up the id that the current namespace has for another one, given by an open descriptor.
 * namespaceIdOf sends the descriptor in one request, SingleNamespaceId counts the answers and
 * keeps the first one decoded, and its finish accepts exactly one.
 */
#include "netstate/nsid.h"

#include <linux/net_namespace.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "netstate/attributes.h"

namespace {

// Header, the one-byte rtgenmsg padded to 4, and one u32 attribute.
struct NamespaceIdRequest {
  nlmsghdr header;
  std::array<std::uint8_t, NLMSG_ALIGN(sizeof(rtgenmsg))> family;
  rtattr fdHeader;
  std::uint32_t fd;
};
// 16 + 4 + 4 + 4 = 28 bytes, equal to 20 + 8.
static_assert(sizeof(NamespaceIdRequest) == NLMSG_SPACE(sizeof(rtgenmsg)) + RTA_LENGTH(4));

}  // namespace

Result<std::int32_t> decodeNamespaceIdMessage(Bytes payload) {
  ByteReader reader(payload);
  // Skips four bytes, not one, because attributes start on the aligned boundary.
  if (!reader.take(NLMSG_ALIGN(sizeof(rtgenmsg)))) return {0, sysError(EINVAL)};
  std::optional<std::int32_t> id;
  Error walked = walkAttributes(reader.rest(), [&id](const Attribute& attr) -> Error {
    // If the value can't be read, id becomes empty and the message ends as EINVAL below.
    if (attr.type == NETNSA_NSID) id = readAt<std::int32_t>(attr.value);
    return {};
  });
  if (walked) return {0, walked};
  if (!id) return {0, sysError(EINVAL)};
  return {*id, {}};
}

void SingleNamespaceId::add(Bytes payload) {
  if (++count_ == 1) first_ = decodeNamespaceIdMessage(payload);
}

Result<std::int32_t> SingleNamespaceId::finish(const Error& exchange) && {
  if (exchange) return {0, exchange};
  if (count_ == 0) return {0, sysError(ENODATA)};
  if (count_ > 1) return {0, sysError(EINVAL)};
  return std::move(first_);
}

Result<std::int32_t> namespaceIdOf(NamespaceHandle target, ExchangeRef exchange) {
  // Checked before the cast to unsigned, which would turn -1 into 4294967295.
  if (target < 0) return {0, sysError(EBADF)};
  NamespaceIdRequest r{};
  r.header.nlmsg_len = sizeof r;
  r.header.nlmsg_type = RTM_GETNSID;
  r.header.nlmsg_flags = NLM_F_REQUEST;
  r.family[0] = AF_UNSPEC;
  r.fdHeader.rta_len = RTA_LENGTH(sizeof r.fd);
  r.fdHeader.rta_type = NETNSA_FD;
  r.fd = static_cast<std::uint32_t>(target);
  std::array<std::uint8_t, sizeof r> request{};
  std::memcpy(request.data(), &r, sizeof r);
  return runQuery(exchange, request, Repeat::lookup, [] { return SingleNamespaceId(); });
}
