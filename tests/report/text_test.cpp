/*
 * Checks the three functions that turn raw address bytes into report text, by comparing whole
 * strings for ordinary values and for the ends of their ranges. They are pure conversions, so the
 * cases share no state and may run in any order.
 */
#include "report/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using V = std::vector<std::uint8_t>;

TEST(HardwareAddressText, HexPairsJoinedByColons) {
  struct Case { const char* why; V bytes; std::string text; };
  V infiniband(20);
  // The sum passes 0xff at i = 16 and the cast wraps it, so the last four bytes are 00 to 03 and
  // need their leading zero.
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

TEST(AddressText, DottedDecimal) {
  EXPECT_EQ(addressText({10, 0, 0, 1}), "10.0.0.1");
  EXPECT_EQ(addressText({0, 8, 100, 255}), "0.8.100.255");  // no leading zeros, full range
}

TEST(PrefixText, WithLength) {
  struct Case { const char* why; Ipv4 address; int length; std::string text; };
  const Case cases[] = {
      {"host bits kept", {10, 0, 0, 5}, 24, "10.0.0.5/24"},
      {"default route", {0, 0, 0, 0}, 0, "0.0.0.0/0"},
      {"host route", {192, 168, 1, 1}, 32, "192.168.1.1/32"},
      {"the longest text", {255, 255, 255, 255}, 32, "255.255.255.255/32"},
      {"zeros inside numbers", {100, 105, 10, 209}, 10, "100.105.10.209/10"},
      {"length past 32", {10, 0, 0, 5}, 33, "<nil>"},
      {"negative length", {10, 0, 0, 5}, -1, "<nil>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(prefixText(c.address, c.length), c.text);
  }
}

}  // namespace
