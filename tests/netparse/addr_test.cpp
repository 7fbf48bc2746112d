#include "netparse/addr.h"

#include <gtest/gtest.h>
#include <linux/if_addr.h>

#include <cerrno>
#include <string>
#include <vector>

#include "netparse/collector.h"
#include "netparse/netlink_builders.h"

using namespace nlb;

namespace {

constexpr int kLink = 2;

std::string text(const AddrInfo& a) {
  return std::to_string(a.address[0]) + "." + std::to_string(a.address[1]) + "." +
         std::to_string(a.address[2]) + "." + std::to_string(a.address[3]) + "/" +
         std::to_string(a.prefixLength);
}

// "-" for a skipped message, the address text otherwise.
std::string text(const std::optional<AddrInfo>& a) { return a ? text(*a) : "-"; }

V pointToPoint() {
  return cat({ifaddr(AF_INET, 24, kLink), attr(IFA_ADDRESS, ip(10, 0, 0, 2)),
              attr(IFA_LOCAL, ip(10, 0, 0, 1)), attr(IFA_LABEL, cstr("ppp0"))});
}

}  // namespace

TEST(ReadAddrMessage, ChoosesWhatToShow) {
  struct Case {
    const char* why;
    V payload;
    std::string want;
  };
  const Case cases[] = {
      {"address only", cat({ifaddr(AF_INET, 16, kLink), attr(IFA_ADDRESS, ip(10, 1, 2, 3))}),
       "10.1.2.3/16"},
      {"local equal to address keeps the prefix",
       cat({ifaddr(AF_INET, 24, kLink), attr(IFA_ADDRESS, ip(192, 168, 1, 10)),
            attr(IFA_LOCAL, ip(192, 168, 1, 10)), attr(IFA_BROADCAST, ip(192, 168, 1, 255)),
            attr(IFA_LABEL, cstr("eth0"))}),
       "192.168.1.10/24"},
      {"point-to-point shows the local end as /32", pointToPoint(), "10.0.0.1/32"},
      {"point-to-point, local first",
       cat({ifaddr(AF_INET, 24, kLink), attr(IFA_LOCAL, ip(10, 0, 0, 1)),
            attr(IFA_ADDRESS, ip(10, 0, 0, 2))}),
       "10.0.0.1/32"},
      {"local only", cat({ifaddr(AF_INET, 8, kLink), attr(IFA_LOCAL, ip(10, 0, 0, 7))}),
       "10.0.0.7/32"},
      {"prefix 32 is in range",
       cat({ifaddr(AF_INET, 32, kLink), attr(IFA_ADDRESS, ip(1, 2, 3, 4))}), "1.2.3.4/32"},
      {"a longer address gives its first 4 bytes",
       cat({ifaddr(AF_INET, 24, kLink), attr(IFA_ADDRESS, cat({ip(10, 0, 0, 1), V(12, 0xff)}))}),
       "10.0.0.1/24"},
      {"a longer local gives its first 4 bytes",
       cat({ifaddr(AF_INET, 24, kLink), attr(IFA_ADDRESS, ip(10, 0, 0, 2)),
            attr(IFA_LOCAL, cat({ip(10, 0, 0, 1), V(12, 0xff)}))}),
       "10.0.0.1/32"},
      {"an address of another link is skipped",
       cat({ifaddr(AF_INET, 24, kLink + 1), attr(IFA_ADDRESS, ip(10, 0, 0, 9))}), "-"},
      {"an IPv6 address is skipped, its 16 bytes are no fault",
       cat({ifaddr(AF_INET6, 64, kLink), attr(IFA_ADDRESS, V(16, 0xfe))}), "-"},
      {"the address lengths of another link's message are not judged",
       cat({ifaddr(AF_INET, 40, kLink + 1), attr(IFA_ADDRESS, V(3, 1))}), "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto r = readAddrMessage(c.payload, kLink);
    ASSERT_TRUE(r.ok()) << r.error.sys;
    EXPECT_EQ(text(r.value), c.want);
  }
}

TEST(ReadAddrMessage, RejectsMalformed) {
  const V good = attr(IFA_ADDRESS, ip(10, 0, 0, 1));
  struct Case {
    const char* why;
    V payload;
  };
  const Case cases[] = {
      {"header one byte short", cut(ifaddr(AF_INET, 24, kLink), 1)},
      {"torn list on another link's message",
       cat({ifaddr(AF_INET, 24, kLink + 1), good, rawAttr(12, IFA_LABEL, V(4, 'x'))})},
      {"torn list on an IPv6 message",
       cat({ifaddr(AF_INET6, 64, kLink), rawAttr(24, IFA_ADDRESS, V(16, 0))})},
      {"attribute longer than the message",
       cat({ifaddr(AF_INET, 24, kLink), rawAttr(9, IFA_ADDRESS, ip(10, 0, 0, 1))})},
      {"attribute shorter than its header",
       cat({ifaddr(AF_INET, 24, kLink), good, rawAttr(3, IFA_LABEL), V{0, 0, 0, 0}})},
      {"trailing bytes after the last attribute",
       cat({ifaddr(AF_INET, 24, kLink), good, V{0, 0}})},
      {"3-byte address", cat({ifaddr(AF_INET, 24, kLink), attr(IFA_ADDRESS, V{10, 0, 0})})},
      {"3-byte local beside a good address",
       cat({ifaddr(AF_INET, 24, kLink), good, attr(IFA_LOCAL, V{10, 0, 0})})},
      {"neither local nor address", cat({ifaddr(AF_INET, 24, kLink), attr(IFA_LABEL, cstr("x"))})},
      {"prefix above 32", cat({ifaddr(AF_INET, 33, kLink), good})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto r = readAddrMessage(c.payload, kLink);
    EXPECT_EQ(r.error.sys, EINVAL);
    EXPECT_FALSE(r.value.has_value());
  }
}

// Every cut of a good message is either decoded or refused; never a read
// past its end (the sanitizer build makes any such read fatal).
TEST(ReadAddrMessage, EveryPrefixIsSafe) {
  const V whole = pointToPoint();
  for (std::size_t n = 0; n <= whole.size(); ++n) {
    SCOPED_TRACE(n);
    const V part = prefix(whole, n);
    auto r = readAddrMessage(part, kLink);
    if (r.ok()) {
      EXPECT_TRUE(r.value.has_value());
    } else {
      EXPECT_EQ(r.error.sys, EINVAL);
    }
  }
  EXPECT_EQ(text(readAddrMessage(whole, kLink).value), "10.0.0.1/32");
}

// The listing keeps the addresses of its link, in order, and nothing of
// other links; a malformed message fails it whatever link it names. The
// rule for errors is the collector's (collector_test.cpp).
TEST(AddrListing, TheLinksOwnAddressesInOrder) {
  const V first = cat({ifaddr(AF_INET, 24, kLink), attr(IFA_ADDRESS, ip(192, 168, 1, 10))});
  const V second = cat({ifaddr(AF_INET, 24, kLink), attr(IFA_ADDRESS, ip(192, 168, 1, 11))});
  const V elsewhere = cat({ifaddr(AF_INET, 8, kLink + 1), attr(IFA_ADDRESS, ip(10, 0, 0, 1))});
  const V torn = cat({ifaddr(AF_INET, 8, kLink + 1), rawAttr(40, IFA_ADDRESS, ip(10, 0, 0, 1))});
  struct Case {
    const char* why;
    std::vector<V> payloads;
    std::vector<std::string> want;
    int sys;
  };
  const Case cases[] = {
      {"the link's addresses in order", {first, elsewhere, second}, {"192.168.1.10/24", "192.168.1.11/24"}, 0},
      {"nothing on the link", {elsewhere}, {}, 0},
      {"a malformed message of another link fails the listing", {first, torn, second}, {}, EINVAL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ListCollector collector([](Bytes p) { return readAddrMessage(p, kLink); });
    for (const V& p : c.payloads) collector.add(p);
    auto r = std::move(collector).finish({});
    std::vector<std::string> got;
    for (const AddrInfo& a : r.value) got.push_back(text(a));
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(r.error.sys, c.sys);
  }
}
