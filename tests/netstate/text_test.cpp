/*
 * Checks the text forms of hardware addresses, IP addresses and prefixes against tables of raw
 * bytes and expected strings. Addresses are given in network byte order, and the helpers mapped
 * and groups build the 16-byte ones. An IPv4-mapped address is expected to read and count as IPv4
 * throughout. Input that makes no valid prefix gives "<nil>" instead of an error, and an address
 * of odd length is shown as hex after a question mark.
 */
#include "netstate/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using V = std::vector<std::uint8_t>;

// Ten zero bytes, two 0xff bytes and the four IPv4 bytes: the ::ffff:a.b.c.d layout.
V mapped(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  return {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, a, b, c, d};
}

// Eight 16-bit groups, written the way the expected text reads.
V groups(std::initializer_list<std::uint16_t> g) {
  V out;
  for (std::uint16_t x : g) {
    // High byte first, so 0x2001 becomes 0x20, 0x01.
    out.push_back(static_cast<std::uint8_t>(x >> 8));
    out.push_back(static_cast<std::uint8_t>(x & 0xff));
  }
  return out;
}

TEST(HardwareAddressText, HexPairsJoinedByColons) {
  struct Case { const char* why; V bytes; std::string text; };
  V infiniband(20);
  // The cast wraps after 0xff: byte 15 is 0xff and byte 16 is 0x00, so the last four bytes also
  // test that leading zeros are kept.
  for (std::size_t i = 0; i < infiniband.size(); ++i) infiniband[i] = static_cast<std::uint8_t>(0xf0 + i);
  const Case cases[] = {
      {"ethernet", {0x02, 0x42, 0xac, 0x11, 0x00, 0x02}, "02:42:ac:11:00:02"},
      {"20 bytes, upper nibbles",
       infiniband,
       "f0:f1:f2:f3:f4:f5:f6:f7:f8:f9:fa:fb:fc:fd:fe:ff:00:01:02:03"},
      {"one byte", {0x0a}, "0a"},
      {"empty", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(hardwareAddressText(c.bytes), c.text);
  }
}

TEST(AddressText, EveryLength) {
  struct Case { const char* why; V bytes; std::string text; };
  // Only the exact mapped layout is shortened to IPv4. With ffff in the fifth group instead of the
  // sixth, or a nonzero group before it, the address stays IPv6.
  const Case cases[] = {
      {"ipv4", {10, 0, 0, 1}, "10.0.0.1"},
      {"ipv4 no leading zeros, full range", {0, 8, 100, 255}, "0.8.100.255"},
      {"mapped", mapped(192, 168, 1, 20), "192.168.1.20"},
      {"mapped zero", mapped(0, 0, 0, 0), "0.0.0.0"},
      {"ffff one group early is not mapped", groups({0, 0, 0, 0, 0xffff, 0, 0, 0x0a00}), "::ffff:0:0:a00"},
      {"nonzero before ffff is not mapped", groups({0, 0, 0, 0, 1, 0xffff, 0x0a00, 1}), "::1:ffff:a00:1"},
      {"no bytes", {}, "<nil>"},
      {"3 bytes", {0x0a, 0x0b, 0x0c}, "?0a0b0c"},
      {"5 bytes", {1, 2, 3, 4, 0xff}, "?01020304ff"},
      {"15 bytes", V(15, 0), "?000000000000000000000000000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(addressText(c.bytes), c.text);
  }
}

TEST(AddressText, IPv6Canonical) {
  struct Case { const char* why; V bytes; std::string text; };
  // "::" replaces the longest run of at least two zero groups, the first one on a tie. In
  // 2001:0:0:1:0:0:0:1 the run of three wins over the run of two, giving 2001:0:0:1::1.
  const Case cases[] = {
      {"all zero", V(16, 0), "::"},
      {"loopback", groups({0, 0, 0, 0, 0, 0, 0, 1}), "::1"},
      {"trailing run", groups({1, 0, 0, 0, 0, 0, 0, 0}), "1::"},
      {"middle run", groups({0x2001, 0xdb8, 0, 0, 0, 0, 0, 1}), "2001:db8::1"},
      {"lone zero group stays", groups({0x2001, 0xdb8, 0, 1, 1, 1, 1, 1}), "2001:db8:0:1:1:1:1:1"},
      {"longest run wins", groups({0x2001, 0, 0, 1, 0, 0, 0, 1}), "2001:0:0:1::1"},
      {"first run on ties", groups({0x2001, 0xdb8, 0, 0, 1, 0, 0, 1}), "2001:db8::1:0:0:1"},
      {"lower case, no leading zeros",
       groups({0xfe80, 0, 0, 0, 0x0042, 0xacff, 0xFE11, 0x000f}),
       "fe80::42:acff:fe11:f"},
      {"no zero at all",
       groups({0x1234, 0x5678, 0x9abc, 0xdef0, 0x1, 0x10, 0x100, 0x1000}),
       "1234:5678:9abc:def0:1:10:100:1000"},
      {"zero groups at both ends, second longer", groups({0, 0, 1, 0, 0, 0, 2, 0}), "0:0:1::2:0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(addressText(c.bytes), c.text);
  }
}

TEST(PrefixText, WithLength) {
  struct Case { const char* why; V bytes; int length; std::string text; };
  // The address is printed as given, without clearing host bits. The length is limited by the
  // family shown, so a mapped address allows at most 32 and a length of 96 gives "<nil>".
  const Case cases[] = {
      {"host bits kept", {10, 0, 0, 5}, 24, "10.0.0.5/24"},
      {"default route", {0, 0, 0, 0}, 0, "0.0.0.0/0"},
      {"host route", {192, 168, 1, 1}, 32, "192.168.1.1/32"},
      {"mapped counts as ipv4", mapped(10, 1, 2, 3), 8, "10.1.2.3/8"},
      {"ipv6", groups({0x2001, 0xdb8, 0, 0, 0, 0, 0, 1}), 64, "2001:db8::1/64"},
      {"ipv6 full length", groups({0, 0, 0, 0, 0, 0, 0, 1}), 128, "::1/128"},
      {"ipv4 length past 32", {10, 0, 0, 5}, 33, "<nil>"},
      {"mapped length past 32", mapped(10, 1, 2, 3), 96, "<nil>"},
      {"ipv6 length past 128", V(16, 0), 129, "<nil>"},
      {"negative length", {10, 0, 0, 5}, -1, "<nil>"},
      {"no address", {}, 0, "<nil>"},
      {"odd address length", {10, 0, 0}, 8, "<nil>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(prefixText(c.bytes, c.length), c.text);
  }
}

TEST(PrefixText, WithMask) {
  struct Case { const char* why; V address; V mask; std::string text; };
  V v6Mask64(16, 0);
  // Eight bytes of 0xff are 64 one bits, hence the expected /64.
  for (int i = 0; i < 8; ++i) v6Mask64[i] = 0xff;
  V v4In16(16, 0xff);
  v4In16[15] = 0;  // last four bytes: 255.255.255.0
  const Case cases[] = {
      {"contiguous", {10, 0, 0, 5}, {255, 255, 255, 0}, "10.0.0.5/24"},
      {"partial byte", {172, 16, 0, 1}, {255, 240, 0, 0}, "172.16.0.1/12"},
      {"all ones", {10, 0, 0, 5}, {255, 255, 255, 255}, "10.0.0.5/32"},
      {"all zeros", {0, 0, 0, 0}, {0, 0, 0, 0}, "0.0.0.0/0"},
      {"gap in the ones", {10, 0, 0, 5}, {255, 0, 255, 0}, "10.0.0.5/ff00ff00"},
      {"stray bit inside a byte", {10, 0, 0, 5}, {255, 255, 0xfd, 0}, "10.0.0.5/fffffd00"},
      {"ones after zeros", {10, 0, 0, 5}, {0, 0, 0, 0xff}, "10.0.0.5/000000ff"},
      {"ipv6", groups({0x2001, 0xdb8, 0, 0, 0, 0, 0, 1}), v6Mask64, "2001:db8::1/64"},
      {"mapped with a 4-byte mask", mapped(10, 1, 2, 3), {255, 0, 0, 0}, "10.1.2.3/8"},
      {"ipv4 with a 16-byte mask", {10, 0, 0, 5}, v4In16, "10.0.0.5/24"},
      {"ipv6 with a 4-byte mask", V(16, 0), {255, 0, 0, 0}, "<nil>"},
      {"mask of odd length", {10, 0, 0, 5}, {255, 255, 255}, "<nil>"},
      {"no mask", {10, 0, 0, 5}, {}, "<nil>"},
      {"no address", {}, {255, 0, 0, 0}, "<nil>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(prefixTextMask(c.address, c.mask), c.text);
  }
}

}  // namespace
