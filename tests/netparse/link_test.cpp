/*
 * Link messages are built as the payload of a netlink message, an ifinfomsg followed by
 * attributes, and decodeLinkMessage has to turn them into a LinkInfo or fail with EINVAL. One
 * realistic message checks the fields together, tables then take single attributes and malformed
 * lengths, and a loop decodes the realistic message cut at every byte. The last test passes
 * decodeLinkMessage to a ListCollector, to see that links keep their order and that one bad link
 * fails the whole list.
 */
#include "netparse/link.h"

#include <gtest/gtest.h>
#include <linux/if_link.h>
#include <linux/rtnetlink.h>
#include <net/if.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "netparse/collector.h"
#include "netparse/netlink_builders.h"

using namespace nlb;

namespace {

// Not all zero, as an address of zeros alone would be decoded to an empty one.
const V kMac{0x02, 0x42, 0xac, 0x11, 0x00, 0x02};

// A veth end as the kernel describes it, with attributes the decoder does not
// read around the ones it does. IFLA_AF_SPEC holds bytes that are not an
// attribute list: lists nobody reads are not checked.
V vethMessage() {
  // The three bytes in IFLA_AF_SPEC are fewer than the four of an attribute header, so walking
  // them as a list would fail the message. The decoder reads IFLA_LINK into parentIndex, also for
  // a veth.
  return cat({ifinfo(5, IFF_UP | IFF_BROADCAST | IFF_MULTICAST),
              attr(IFLA_IFNAME, cstr("veth0")),
              attr(IFLA_TXQLEN, u32(1000)),
              attr(IFLA_MTU, u32(1500)),
              attr(IFLA_QDISC, cstr("noqueue")),
              attr(IFLA_LINK, u32(9)),
              nest(IFLA_LINKINFO, {attr(IFLA_INFO_KIND, cstr("veth")),
                                   nest(IFLA_INFO_DATA, {attr(1, u32(0))})}),
              attr(IFLA_ADDRESS, kMac),
              attr(IFLA_BROADCAST, V(6, 0xff)),
              attr(IFLA_AF_SPEC, {0xff, 0xff, 0xff}),
              attr(IFLA_OPERSTATE, {6})});
}

// The attributes that are not read stand between the ones that are, so the decoder has to step
// over them by their lengths, with the padding after values such as "veth0" and its NUL.
TEST(DecodeLinkMessage, RealisticVethEnd) {
  Result<LinkInfo> r = decodeLinkMessage(vethMessage());
  ASSERT_TRUE(r.ok()) << r.error.sys;
  EXPECT_EQ(r.value.index, 5);
  EXPECT_EQ(r.value.name, "veth0");
  EXPECT_TRUE(r.value.up);
  EXPECT_EQ(r.value.hardwareAddress, kMac);
  EXPECT_EQ(r.value.mtu, 1500u);
  EXPECT_EQ(r.value.parentIndex, 9u);
  EXPECT_EQ(r.value.kind, "veth");
  EXPECT_TRUE(r.value.isVeth());
}

TEST(DecodeLinkMessage, FieldsFromTheirAttributes) {
  struct Case {
    const char* why;
    V message;
    LinkInfo want;
  };
  // Longer than the 6 bytes of an Ethernet address, so an address cut to that size would show.
  const V addr20(20, 0xa0);
  // The wanted values stand in the order index, name, up, hardwareAddress, mtu, parentIndex, kind,
  // parentNamespaceId. A namespace id of 0 is a real id and differs from nullopt, which means that
  // the attribute was not there. The kind loses its last byte without a look at it, normally the
  // NUL, so "veth!" gives "veth" while "vethx" with its NUL stays "vethx". A link that names no
  // kind, or an empty one, gets "device".
  const Case cases[] = {
      {"loopback: all-zero address is empty, no kind is a device",
       cat({ifinfo(1, IFF_UP | IFF_LOOPBACK), attr(IFLA_IFNAME, cstr("lo")),
            attr(IFLA_MTU, u32(65536)), attr(IFLA_ADDRESS, V(6, 0))}),
       {1, "lo", true, {}, 65536, 0, "device", std::nullopt}},
      {"no attributes at all", ifinfo(4),
       {4, "", false, {}, 0, 0, "device", std::nullopt}},
      {"20-byte address kept whole",
       cat({ifinfo(2), attr(IFLA_ADDRESS, addr20)}), {2, "", false, addr20, 0, 0, "device", std::nullopt}},
      {"non-zero 4-byte tunnel address",
       cat({ifinfo(3), attr(IFLA_ADDRESS, {10, 0, 0, 1})}),
       {3, "", false, {10, 0, 0, 1}, 0, 0, "device", std::nullopt}},
      {"address with a zero first byte is not all zero",
       cat({ifinfo(3), attr(IFLA_ADDRESS, {0, 0, 0, 0, 0, 1})}),
       {3, "", false, {0, 0, 0, 0, 0, 1}, 0, 0, "device", std::nullopt}},
      {"running but down: only IFF_UP counts",
       cat({ifinfo(6, IFF_RUNNING | IFF_MULTICAST), attr(IFLA_IFNAME, cstr("eth1"))}),
       {6, "eth1", false, {}, 0, 0, "device", std::nullopt}},
      {"LINKINFO without a kind",
       cat({ifinfo(7), nest(IFLA_LINKINFO, {attr(IFLA_INFO_DATA, u32(1))})}),
       {7, "", false, {}, 0, 0, "device", std::nullopt}},
      {"empty kind counts as none",
       cat({ifinfo(7), nest(IFLA_LINKINFO, {attr(IFLA_INFO_KIND)})}),
       {7, "", false, {}, 0, 0, "device", std::nullopt}},
      {"empty name value", cat({ifinfo(8), attr(IFLA_IFNAME)}),
       {8, "", false, {}, 0, 0, "device", std::nullopt}},
      {"a longer MTU gives its first 4 bytes",
       cat({ifinfo(8), attr(IFLA_MTU, cat({u32(1500), {0xff, 0xff}}))}),
       {8, "", false, {}, 1500, 0, "device", std::nullopt}},
      {"kind is compared whole: a longer kind stays itself",
       cat({ifinfo(9), nest(IFLA_LINKINFO, {attr(IFLA_INFO_KIND, cstr("vethx"))})}),
       {9, "", false, {}, 0, 0, "vethx", std::nullopt}},
      {"parent in another namespace: its id is kept",
       cat({ifinfo(10), attr(IFLA_LINK, u32(7)), attr(IFLA_LINK_NETNSID, i32(0))}),
       {10, "", false, {}, 0, 7, "device", 0}},
      {"negative ifi_index is kept as sent", ifinfo(-3),
       {-3, "", false, {}, 0, 0, "device", std::nullopt}},
      {"the kind's last byte is dropped whatever it is",
       cat({ifinfo(11), nest(IFLA_LINKINFO, {attr(IFLA_INFO_KIND, {'v', 'e', 't', 'h', '!'})})}),
       {11, "", false, {}, 0, 0, "veth", std::nullopt}},
      {"a shorter kind is not veth", cat({ifinfo(11), nest(IFLA_LINKINFO, {attr(IFLA_INFO_KIND, cstr("vet"))})}),
       {11, "", false, {}, 0, 0, "vet", std::nullopt}},
      {"of two kinds the last counts, in another LINKINFO too",
       cat({ifinfo(12), nest(IFLA_LINKINFO, {attr(IFLA_INFO_KIND, cstr("veth"))}),
            nest(IFLA_LINKINFO, {attr(IFLA_INFO_KIND, cstr("ifb"))})}),
       {12, "", false, {}, 0, 0, "ifb", std::nullopt}},
      {"a LINKINFO without a kind leaves the kind before it",
       cat({ifinfo(12), nest(IFLA_LINKINFO, {attr(IFLA_INFO_KIND, cstr("veth"))}),
            nest(IFLA_LINKINFO, {attr(IFLA_INFO_DATA, u32(1))})}),
       {12, "", false, {}, 0, 0, "veth", std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Result<LinkInfo> r = decodeLinkMessage(c.message);
    // ASSERT leaves the whole test at the first message that does not decode, so the cases after
    // it are not run; the EXPECTs below let the loop go on.
    ASSERT_TRUE(r.ok()) << r.error.sys;
    EXPECT_EQ(r.value.index, c.want.index);
    EXPECT_EQ(r.value.name, c.want.name);
    EXPECT_EQ(r.value.up, c.want.up);
    EXPECT_EQ(r.value.hardwareAddress, c.want.hardwareAddress);
    EXPECT_EQ(r.value.mtu, c.want.mtu);
    EXPECT_EQ(r.value.parentIndex, c.want.parentIndex);
    EXPECT_EQ(r.value.kind, c.want.kind);
    EXPECT_EQ(r.value.parentNamespaceId, c.want.parentNamespaceId);
  }
}

TEST(DecodeLinkMessage, MalformedIsInvalid) {
  struct Case {
    const char* why;
    V message;
  };
  V shortRta = attr(IFLA_MTU, u32(1500));
  // The length was 8, four bytes of header and four of value. It is stored in the first two bytes,
  // and on a little-endian machine this one is the low byte, so the length now reads 3.
  shortRta[0] = 3;  // rta_len below its own header
  // "eth0" with its NUL makes an attribute of 9 bytes, padded to 12. Cutting 4 takes the pad and
  // one byte more, so 8 are left where 9 are claimed; a cut of 3 would take only padding. The
  // nested "veth" is cut in the same way, inside an outer attribute whose own length is right. The
  // two MTU bytes spell 1500 in little-endian order, yet a value that is too short is refused and
  // not widened.
  const Case cases[] = {
      {"payload shorter than ifinfomsg", cut(ifinfo(1), 1)},
      {"empty payload", V{}},
      {"attribute runs past the end", cut(cat({ifinfo(1), attr(IFLA_IFNAME, cstr("eth0"))}), 4)},
      {"attribute length below its header", cat({ifinfo(1), shortRta})},
      {"bytes after the last attribute too short for a header", cat({ifinfo(1), V(2)})},
      {"nested LINKINFO entry runs past its list",
       cat({ifinfo(1), attr(IFLA_LINKINFO, cut(attr(IFLA_INFO_KIND, cstr("veth")), 4))})},
      {"nested LINKINFO with trailing bytes",
       cat({ifinfo(1), attr(IFLA_LINKINFO, cat({attr(IFLA_INFO_KIND, cstr("veth")), V(2)}))})},
      {"MTU under 4 bytes", cat({ifinfo(8), attr(IFLA_MTU, {0xdc, 0x05})})},
      {"IFLA_LINK under 4 bytes", cat({ifinfo(8), attr(IFLA_LINK, {1})})},
      {"IFLA_LINK_NETNSID under 4 bytes", cat({ifinfo(10), attr(IFLA_LINK_NETNSID, {1, 0})})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Result<LinkInfo> r = decodeLinkMessage(c.message);
    EXPECT_EQ(r.error.sys, EINVAL);
    EXPECT_EQ(r.value.name, "");  // nothing of a failed decoding comes out
  }
}

// Every cut of a good message either decodes or fails with EINVAL, and no
// length read from the bytes is trusted (the sanitizer build
// checks reads).
TEST(DecodeLinkMessage, EveryPrefixDecodesOrFails) {
  const V whole = vethMessage();
  // Both ends are included: 0 is the empty payload, and the last round decodes the whole message.
  for (std::size_t n = 0; n <= whole.size(); ++n) {
    SCOPED_TRACE(n);
    // A copy of exactly n bytes, so a read past the cut is a read past the
    // allocation.
    const V part = prefix(whole, n);
    Result<LinkInfo> r = decodeLinkMessage(part);
    if (!r.ok()) {
      EXPECT_EQ(r.error.sys, EINVAL);
    } else {
      // A cut that falls between two attributes leaves a shorter but well-formed message, and with
      // n at 16 that is the bare ifinfomsg. The index lies in that header, so it has to be 5 in
      // every prefix that decodes, while name or MTU may be missing.
      EXPECT_GE(n, sizeof(ifinfomsg));
      EXPECT_EQ(r.value.index, 5);
    }
  }
  // The loop accepts EINVAL at any length, so a decoder that refused everything would pass it;
  // this line rules that out.
  EXPECT_TRUE(decodeLinkMessage(whole).ok());
}

V link(int index, const char* name) {
  return cat({ifinfo(index, IFF_UP), attr(IFLA_IFNAME, cstr(name))});
}
// The name attribute has 8 bytes, four of header and "bad" with its NUL, and needs no pad. After
// the cut 6 are left, so its length runs past the end and decoding fails with EINVAL.
const V kBroken = cut(link(1, "bad"), 2);

// The name is enough to tell the links of a case apart, and so to check which were kept and in
// what order.
std::vector<std::string> names(const std::vector<LinkInfo>& links) {
  std::vector<std::string> out;
  for (const auto& l : links) out.push_back(l.name);
  return out;
}

// The listing keeps every link of its dump, in order; the rule for errors
// is the collector's (collector_test.cpp).
TEST(LinkListing, EveryLinkInArrivalOrder) {
  struct Case {
    const char* why;
    std::vector<V> payloads;
    std::vector<std::string> links;
    int sys;
  };
  // The second case expects no links at all: "lo" decoded well before the broken one came, but a
  // listing that fails does not hand out a part of itself.
  const Case cases[] = {
      {"links in arrival order", {link(1, "lo"), link(2, "eth0"), link(3, "eth1")}, {"lo", "eth0", "eth1"}, 0},
      {"a link that does not decode fails the listing", {link(1, "lo"), kBroken}, {}, EINVAL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Each case needs its own collector, as finish is called on it as an rvalue and it is not used
    // again after that.
    ListCollector collector([](Bytes p) { return decodeLinkMessage(p); });
    for (const V& p : c.payloads) collector.add(p);
    Result<std::vector<LinkInfo>> r = std::move(collector).finish({});
    EXPECT_EQ(names(r.value), c.links);
    EXPECT_EQ(r.error.sys, c.sys);
  }
}

}  // namespace
