#include "netparse/route.h"

#include <linux/rtnetlink.h>

#include <algorithm>
#include <cerrno>

#include "netparse/attributes.h"
#include "netparse/families.h"

namespace {

constexpr std::size_t kIpv6Length = 16;

Error invalid() { return sysError(EINVAL); }

// RTA_VIA carries a next hop of another family than the route's (an IPv6
// gateway for an IPv4 route): a 2-byte family, then exactly that family's
// address. An IPv4 route can only be reached through these two families.
bool viaIsWhole(Bytes value) {
  ByteReader reader(value);
  auto family = reader.read<std::uint16_t>();
  if (!family) return false;
  return (*family == kFamilyIPv4 && reader.remaining() == kIpv4Length) ||
         (*family == kFamilyIPv6 && reader.remaining() == kIpv6Length);
}

bool nexthopAttributesAreWhole(Bytes list) {
  return walkAttributes(list, [](const Attribute& attr) {
    if (attr.type == RTA_GATEWAY) return ipv4Value(attr.value).has_value();
    if (attr.type == RTA_VIA) return viaIsWhole(attr.value);
    return true;
  });
}

// RTA_MULTIPATH is a run of rtnexthop entries, each followed by its own
// attribute list and padded like an attribute. The hops are only checked:
// a multipath route shows what its top level carries and nothing of its hops.
bool multipathIsWhole(Bytes value) {
  ByteReader reader(value);
  while (reader.remaining() > 0) {
    auto hop = reader.read<rtnexthop>();
    if (!hop || hop->rtnh_len < sizeof(rtnexthop)) return false;
    auto nested = reader.take(hop->rtnh_len - sizeof(rtnexthop));
    if (!nested) return false;
    // As with attributes, the last entry may come without its padding.
    reader.skip(RTNH_ALIGN(hop->rtnh_len) - hop->rtnh_len);
    if (!nexthopAttributesAreWhole(*nested)) return false;
  }
  return true;
}

}  // namespace

Result<std::optional<RouteInfo>> decodeRouteMessage(Bytes payload) {
  ByteReader reader(payload);
  auto header = reader.read<rtmsg>();
  if (!header) return {{}, invalid()};

  // These messages are dropped on their header alone, so a malformed one can
  // never fail the listing. Only the header byte names the table: routes of
  // tables above 255 carry RT_TABLE_COMPAT there and are dropped with the rest.
  if (header->rtm_family != kFamilyIPv4) return {};
  if ((header->rtm_flags & RTM_F_CLONED) != 0) return {};
  if (header->rtm_table != RT_TABLE_MAIN) return {};

  if (header->rtm_dst_len > kMaxIpv4Prefix) return {{}, invalid()};

  // The route is built aside and only handed out once the whole list has
  // been read, so a fault late in the list leaves nothing half-decoded.
  // Should an attribute repeat, its last value counts. RTA_SRC is a source
  // prefix, not the preferred source, and is not kept. RTA_ENCAP and
  // RTA_NEWDST are never shown, so they are not looked into either.
  RouteInfo route;
  route.dstLength = header->rtm_dst_len;
  const bool whole = walkAttributes(reader.rest(), [&](const Attribute& attr) {
    switch (attr.type) {
      case RTA_DST: {
        auto dst = ipv4Value(attr.value);
        if (dst) route.dst = *dst;
        return dst.has_value();
      }
      case RTA_GATEWAY:
        route.gateway = ipv4Value(attr.value);
        return route.gateway.has_value();
      case RTA_PREFSRC:
        route.prefSrc = ipv4Value(attr.value);
        return route.prefSrc.has_value();
      case RTA_OIF: {
        auto oif = readAt<std::uint32_t>(attr.value);
        if (oif) route.oif = *oif;
        return oif.has_value();
      }
      case RTA_MULTIPATH:
        return multipathIsWhole(attr.value);
      case RTA_VIA:
        return viaIsWhole(attr.value);
      case RTA_METRICS:
        return attributesAreWhole(attr.value);
      default:
        return true;
    }
  });
  if (!whole) return {{}, invalid()};
  return {route, {}};
}
