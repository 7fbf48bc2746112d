/*
 * Decodes a namespace id message by stepping over its padded header, then letting an attribute
 * walk fill in the id.
 */
#include "netparse/nsid.h"

#include <linux/net_namespace.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>

#include <cerrno>

#include "netparse/attributes.h"

Result<std::int32_t> decodeNamespaceIdMessage(Bytes payload) {
  ByteReader reader(payload);
  if (!reader.take(NLMSG_ALIGN(sizeof(rtgenmsg)))) return {0, sysError(EINVAL)};
  std::optional<std::int32_t> id;
  const bool whole = walkAttributes(
      reader.rest(),
      [&id](const Attribute& attr) {
        id = readAt<std::int32_t>(attr.value);
        return id.has_value();
      },
      typeBit(NETNSA_NSID));
  if (!whole) return {0, sysError(EINVAL)};
  // A well-formed list can still lack the id; -1 (kNoNamespaceId) counts as present and is
  // returned as success.
  if (!id) return {0, sysError(EINVAL)};
  return {*id, {}};
}
