/*
 * Checks the decoding of rtnetlink route messages, which has three outcomes: a route, a skipped
 * message (no error and no value) or EINVAL. Helpers build the main table's headers, next hops and
 * RTA_VIA values, and text turns a decoded route into one line that the tables compare. Separate
 * tests cover skipped, accepted and malformed messages, then each possible cut of a message with
 * many attributes. The last test runs the decoder behind a ListCollector, where a skipped message
 * vanishes and a malformed one empties the listing.
 */
#include "netparse/route.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "netparse/collector.h"
#include "netparse/netlink_builders.h"

using namespace nlb;

namespace {

// The length goes into the header unchecked, so that a test can also send an impossible one such
// as 33.
V mainHeader(unsigned char dstLen) { return rtmsgHeader(AF_INET, dstLen, RT_TABLE_MAIN); }

// One next hop of RTA_MULTIPATH with its nested attributes, padded; rtnhLen
// overrides the length the entry claims.
V hop(int ifindex, const V& nested = {}, int rtnhLen = -1) {
  rtnexthop h{};
  // Any length from 0 up is taken as the claim, which is why the default is negative. Without a
  // claim the length is the 8-byte header plus the nested bytes; the padding added below is not
  // counted.
  h.rtnh_len = static_cast<unsigned short>(rtnhLen >= 0 ? rtnhLen : sizeof h + nested.size());
  h.rtnh_ifindex = ifindex;
  return pad4(cat({raw(h), nested}));
}

// The family is a 16-bit number in host byte order, with the address right behind it: 6 bytes in
// all for IPv4 and 18 for IPv6.
V via(std::uint16_t family, const V& address) { return cat({u16(family), address}); }

// The middle hop ends in a 1-byte attribute, so its rtnh_len is not a
// multiple of 4 and the hop after it starts only past the padding.
V multipath() {
  constexpr std::uint16_t kUnusedType = 200;
  // In the middle hop the attribute takes 5 bytes once its 3 bytes of padding are cut, so rtnh_len
  // is 8 + 5 = 13 and the next hop starts at 16. A reader that stepped by 13 would take padding
  // for a header.
  return attr(RTA_MULTIPATH, cat({hop(3, attr(RTA_GATEWAY, ip(10, 0, 0, 254))),
                                  hop(5, cut(attr(kUnusedType, V{1}), 3)),
                                  hop(4, attr(RTA_VIA, via(AF_INET6, V(16, 0xfe))))}));
}

std::string ipText(const std::array<std::uint8_t, 4>& a) {
  return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." +
         std::to_string(a[3]);
}

// Gateway and source appear only when they are set, so an absent one cannot pass for 0.0.0.0. The
// device is always printed, and 0 means that the message named none.
std::string text(const RouteInfo& r) {
  std::string s = ipText(r.dst) + "/" + std::to_string(r.dstLength);
  if (r.gateway) s += " via " + ipText(*r.gateway);
  if (r.prefSrc) s += " src " + ipText(*r.prefSrc);
  return s + " oif " + std::to_string(r.oif);
}

// "-" for a skipped message, the route's text otherwise.
std::string text(const std::optional<RouteInfo>& r) { return r ? text(*r) : "-"; }

V richRoute() {
  return cat({mainHeader(16), attr(RTA_TABLE, u32(RT_TABLE_MAIN)),
              attr(RTA_DST, ip(10, 2, 0, 0)), attr(RTA_GATEWAY, ip(192, 168, 1, 1)),
              attr(RTA_PREFSRC, ip(192, 168, 1, 10)), attr(RTA_OIF, u32(2)),
              nest(RTA_METRICS, {attr(RTAX_MTU, u32(1400))}), multipath(),
              attr(RTA_VIA, via(AF_INET, ip(10, 9, 9, 9)))});
}

}  // namespace

TEST(DecodeRouteMessage, Skips) {
  // Claims 64 bytes where 8 are present. The cases that use it are still skipped without an error,
  // which shows that family, cloned flag and table are judged from the header before the attribute
  // list is checked.
  const V torn = rawAttr(64, RTA_DST, ip(1, 2, 3, 4));
  struct Case {
    const char* why;
    V payload;
  };
  const Case cases[] = {
      {"IPv6 family", cat({rtmsgHeader(AF_INET6, 64, RT_TABLE_MAIN), attr(RTA_DST, V(16, 0))})},
      {"cloned",
       cat({rtmsgHeader(AF_INET, 32, RT_TABLE_MAIN, RTN_UNICAST, 0, 0, RTM_F_CLONED),
            attr(RTA_DST, ip(1, 1, 1, 1))})},
      {"local table", cat({rtmsgHeader(AF_INET, 32, RT_TABLE_LOCAL, RTN_LOCAL),
                           attr(RTA_DST, ip(127, 0, 0, 1))})},
      {"compat byte of a table above 255",
       cat({rtmsgHeader(AF_INET, 0, RT_TABLE_COMPAT), attr(RTA_TABLE, u32(1000)),
            attr(RTA_GATEWAY, ip(10, 0, 0, 1))})},
      {"the header byte decides, not RTA_TABLE",
       cat({rtmsgHeader(AF_INET, 0, 100), attr(RTA_TABLE, u32(RT_TABLE_MAIN))})},
      {"malformed list of another family", cat({rtmsgHeader(AF_INET6, 0, RT_TABLE_MAIN), torn})},
      {"malformed list of a cloned route",
       cat({rtmsgHeader(AF_INET, 0, RT_TABLE_MAIN, RTN_UNICAST, 0, 0, RTM_F_CLONED), torn})},
      {"malformed list and dst_len 40 of the local table",
       cat({rtmsgHeader(AF_INET, 40, RT_TABLE_LOCAL), torn})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto r = decodeRouteMessage(c.payload);
    // A skip must not be an error: in a listing, an error would drop the routes of the main table
    // too.
    ASSERT_TRUE(r.ok()) << r.error.sys;
    EXPECT_FALSE(r.value.has_value());
  }
}

TEST(DecodeRouteMessage, Decodes) {
  struct Case {
    const char* why;
    V payload;
    std::string want;
  };
  const Case cases[] = {
      {"default route takes its length from the header",
       cat({mainHeader(0), attr(RTA_GATEWAY, ip(192, 168, 1, 1)), attr(RTA_OIF, u32(2))}),
       "0.0.0.0/0 via 192.168.1.1 oif 2"},
      {"connected route",
       cat({mainHeader(24), attr(RTA_DST, ip(192, 168, 1, 0)),
            attr(RTA_PREFSRC, ip(192, 168, 1, 10)), attr(RTA_OIF, u32(2))}),
       "192.168.1.0/24 src 192.168.1.10 oif 2"},
      {"no attributes at all", mainHeader(16), "0.0.0.0/16 oif 0"},
      {"RTA_SRC is not the preferred source",
       cat({mainHeader(8), attr(RTA_DST, ip(10, 0, 0, 0)), attr(RTA_SRC, ip(172, 16, 0, 1))}),
       "10.0.0.0/8 oif 0"},
      {"multipath hops give neither gateway nor device",
       cat({mainHeader(16), attr(RTA_DST, ip(10, 2, 0, 0)), attr(RTA_PREFSRC, ip(10, 0, 0, 1)),
            multipath()}),
       "10.2.0.0/16 src 10.0.0.1 oif 0"},
      {"RTA_VIA gives no gateway",
       cat({mainHeader(0), attr(RTA_VIA, via(AF_INET6, V(16, 0xfe))), attr(RTA_OIF, u32(5))}),
       "0.0.0.0/0 oif 5"},
      {"unreachable routes of main are listed",
       cat({rtmsgHeader(AF_INET, 8, RT_TABLE_MAIN, RTN_UNREACHABLE),
            attr(RTA_DST, ip(10, 0, 0, 0))}),
       "10.0.0.0/8 oif 0"},
      {"a longer RTA_OIF gives its first 32 bits",
       cat({mainHeader(0), attr(RTA_OIF, cat({u32(7), u32(0xffffffff)}))}), "0.0.0.0/0 oif 7"},
      {"attributes never shown are not looked into",
       cat({mainHeader(0), attr(RTA_ENCAP, V{1, 2, 3}), attr(RTA_NEWDST, V{9}),
            attr(RTA_UID, V{})}),
       "0.0.0.0/0 oif 0"},
      {"everything at once", richRoute(),
       "10.2.0.0/16 via 192.168.1.1 src 192.168.1.10 oif 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto r = decodeRouteMessage(c.payload);
    ASSERT_TRUE(r.ok()) << r.error.sys;
    // This takes the overload for an optional, so a route skipped by mistake shows up as "-" in
    // the failure message instead of being dereferenced.
    EXPECT_EQ(text(r.value), c.want);
  }
}

TEST(DecodeRouteMessage, RejectsMalformed) {
  // A good gateway, placed before several of the faults, so that there is something already
  // decoded which the failure has to discard.
  const V gw = attr(RTA_GATEWAY, ip(10, 0, 0, 1));
  struct Case {
    const char* why;
    V payload;
  };
  // In the torn nested lists the inner attribute claims 8 bytes and has 6. The hop's rtnh_len is
  // then 8 + 6 = 14, padded to 16, so the two missing bytes seem to be there as padding; the list
  // must end at the claimed length for the fault to be seen. The hop with a claim of 20 is the
  // reverse: its header and gateway make only 16 bytes.
  const Case cases[] = {
      {"header one byte short", cut(mainHeader(0), 1)},
      {"dst_len 33", mainHeader(33)},
      {"attribute longer than the message", cat({mainHeader(0), gw, rawAttr(12, RTA_DST, V(4))})},
      {"attribute shorter than its header", cat({mainHeader(0), rawAttr(2, RTA_DST), V(4)})},
      {"trailing bytes", cat({mainHeader(0), gw, V(3)})},
      {"3-byte RTA_DST", cat({mainHeader(24), attr(RTA_DST, V{10, 0, 0})})},
      {"3-byte RTA_GATEWAY", cat({mainHeader(0), attr(RTA_GATEWAY, V(3, 1))})},
      {"16-byte RTA_GATEWAY", cat({mainHeader(0), attr(RTA_GATEWAY, V(16, 1))})},
      {"5-byte RTA_PREFSRC", cat({mainHeader(0), attr(RTA_PREFSRC, V(5, 1))})},
      {"empty RTA_PREFSRC", cat({mainHeader(0), attr(RTA_PREFSRC, V{})})},
      {"2-byte RTA_OIF", cat({mainHeader(0), attr(RTA_OIF, u16(2))})},
      {"a late fault after good attributes", cat({mainHeader(0), gw, attr(RTA_OIF, u32(2)),
                                                  attr(RTA_DST, V(2))})},
      {"RTA_VIA without a whole family", cat({mainHeader(0), attr(RTA_VIA, V{10})})},
      {"RTA_VIA IPv6 with 4 bytes", cat({mainHeader(0), attr(RTA_VIA, via(AF_INET6, V(4)))})},
      {"RTA_VIA IPv4 with 16 bytes",
       cat({mainHeader(0), attr(RTA_VIA, via(AF_INET, V(16)))})},
      {"RTA_VIA of another family", cat({mainHeader(0), attr(RTA_VIA, via(AF_PACKET, V(6)))})},
      {"multipath hop shorter than its header",
       cat({mainHeader(0), attr(RTA_MULTIPATH, hop(3, {}, 4))})},
      {"multipath hop longer than the attribute",
       cat({mainHeader(0), attr(RTA_MULTIPATH, hop(3, gw, 20))})},
      {"multipath bytes too short for another hop",
       cat({mainHeader(0), attr(RTA_MULTIPATH, cat({hop(3, gw), V(4)}))})},
      {"multipath hop with a torn nested list",
       cat({mainHeader(0), attr(RTA_MULTIPATH, hop(3, rawAttr(8, RTA_GATEWAY, V(2))))})},
      {"multipath hop with a 3-byte gateway",
       cat({mainHeader(0), attr(RTA_MULTIPATH, hop(3, attr(RTA_GATEWAY, V(3))))})},
      {"multipath hop with a bad RTA_VIA",
       cat({mainHeader(0), attr(RTA_MULTIPATH,
                                cat({hop(3, gw), hop(4, attr(RTA_VIA, via(AF_INET6, V(4))))}))})},
      {"torn RTA_METRICS list",
       cat({mainHeader(0), attr(RTA_METRICS, rawAttr(8, RTAX_MTU, V(2)))})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto r = decodeRouteMessage(c.payload);
    EXPECT_EQ(r.error.sys, EINVAL);
    // The value has to be empty as well, so that a caller never sees a route that was filled in
    // halfway.
    EXPECT_FALSE(r.value.has_value());
  }
}

// Every cut of a good message is either decoded or refused; never a read
// past its end (the sanitizer build makes any such read fatal).
TEST(DecodeRouteMessage, EveryPrefixIsSafe) {
  const V whole = richRoute();
  for (std::size_t n = 0; n <= whole.size(); ++n) {
    SCOPED_TRACE(n);
    // The copy holds exactly n bytes, so a read past the cut leaves the allocation and the
    // sanitizer can catch it.
    const V part = prefix(whole, n);
    auto r = decodeRouteMessage(part);
    if (r.ok()) {
      // A cut must never look like a skip. Family, table and flags all lie in the 12-byte header,
      // so a cut that decodes has the whole header of a main table route; at n = 12 that is
      // already a route without attributes.
      EXPECT_TRUE(r.value.has_value());
    } else {
      EXPECT_EQ(r.error.sys, EINVAL);
    }
  }
}

// The listing keeps the main table's IPv4 routes, in order, and skips the
// rest; the rule for errors is the collector's (collector_test.cpp).
TEST(RouteListing, MainTableRoutesInArrivalOrder) {
  const V first = cat({mainHeader(0), attr(RTA_GATEWAY, ip(192, 168, 1, 1)), attr(RTA_OIF, u32(2))});
  const V second = cat({mainHeader(24), attr(RTA_DST, ip(192, 168, 1, 0)), attr(RTA_OIF, u32(2))});
  const V local = cat({rtmsgHeader(AF_INET, 32, RT_TABLE_LOCAL), attr(RTA_DST, ip(127, 0, 0, 1))});
  // The header is that of a main table route, so the message is not skipped and its 3-byte gateway
  // counts as an error.
  const V bad = cat({mainHeader(0), attr(RTA_GATEWAY, V(3))});
  struct Case {
    const char* why;
    std::vector<V> payloads;
    std::vector<std::string> want;
    int sys;
  };
  // The /24 route arrives before the default route and must stay in front, so sorting by
  // destination would fail the first case. In the last case good routes stand on both sides of the
  // bad one, and neither survives.
  const Case cases[] = {
      {"routes in arrival order", {second, local, first},
       {"192.168.1.0/24 oif 2", "0.0.0.0/0 via 192.168.1.1 oif 2"}, 0},
      {"an empty main table", {local}, {}, 0},
      {"a malformed route fails the listing", {first, bad, second}, {}, EINVAL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Here the decoder gives an optional, and the collector unwraps it: a local route leaves no
    // gap in the list, and the loop below reads plain RouteInfo values.
    ListCollector collector([](Bytes p) { return decodeRouteMessage(p); });
    for (const V& p : c.payloads) collector.add(p);
    auto r = std::move(collector).finish({});
    std::vector<std::string> got;
    for (const RouteInfo& route : r.value) got.push_back(text(route));
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(r.error.sys, c.sys);
  }
}
