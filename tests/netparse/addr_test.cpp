/*
 * Checks how IPv4 address messages are decoded and how the decoded addresses are grouped by link.
 * Payloads are assembled from small builders, passed to readAddrMessage, and the result is turned
 * into a short string so that a table row can state it. One group of tests covers which address is
 * chosen, another which payloads are refused, and a third cuts a good message at each length. The
 * last test sends payloads through a ListCollector into an AddressBook, as a listing does.
 */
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

// The link that most rows use; text() names the link just when it differs from this one.
constexpr int kLink = 2;

std::string text(const AddrInfo& a) {
  return std::to_string(a.address[0]) + "." + std::to_string(a.address[1]) + "." +
         std::to_string(a.address[2]) + "." + std::to_string(a.address[3]) + "/" +
         std::to_string(a.prefixLength);
}

// "-" for a skipped message, the address text otherwise, after its link
// when that is not kLink.
std::string text(const std::optional<LinkAddr>& a) {
  // An empty optional is a valid result: the message was well formed but holds nothing to show.
  if (!a) return "-";
  return (a->linkIndex == kLink ? "" : "link " + std::to_string(a->linkIndex) + ": ") + text(a->addr);
}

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
      {"every link's address is read, with its link",
       cat({ifaddr(AF_INET, 24, kLink + 1), attr(IFA_ADDRESS, ip(10, 0, 0, 9))}), "link 3: 10.0.0.9/24"},
      {"an IPv6 address is skipped, its 16 bytes are no fault",
       cat({ifaddr(AF_INET6, 64, kLink), attr(IFA_ADDRESS, V(16, 0xfe))}), "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto r = readAddrMessage(c.payload);
    ASSERT_TRUE(r.ok()) << r.error.sys;
    EXPECT_EQ(text(r.value), c.want);
  }
}

TEST(ReadAddrMessage, RejectsMalformed) {
  // A complete attribute, placed beside the faulty ones to show that one usable address does not
  // rescue a bad message.
  const V good = attr(IFA_ADDRESS, ip(10, 0, 0, 1));
  struct Case {
    const char* why;
    V payload;
  };
  // rawAttr states a length that need not match its bytes: 12 is claimed where a 4-byte header and
  // 4 bytes of data make 8, and 3 is less than the header itself. The IPv6 row shows that the
  // attribute list is checked even for a family whose address would be skipped.
  const Case cases[] = {
      {"header one byte short", cut(ifaddr(AF_INET, 24, kLink), 1)},
      {"torn list on another link's message",
       cat({ifaddr(AF_INET, 24, kLink + 1), good, rawAttr(12, IFA_LABEL, V(4, 'x'))})},
      {"another link's message is judged too", cat({ifaddr(AF_INET, 40, kLink + 1), attr(IFA_ADDRESS, V(3, 1))})},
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
      {"16-byte local beside a good address",
       cat({ifaddr(AF_INET, 24, kLink), good, attr(IFA_LOCAL, V(16, 1))})},
      {"neither local nor address", cat({ifaddr(AF_INET, 24, kLink), attr(IFA_LABEL, cstr("x"))})},
      {"prefix above 32", cat({ifaddr(AF_INET, 33, kLink), good})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto r = readAddrMessage(c.payload);
    EXPECT_EQ(r.error.sys, EINVAL);
    // A refused message must not leave a partly decoded address behind.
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
    auto r = readAddrMessage(part);
    if (r.ok()) {
      // The message is IPv4, so a cut that decodes must give an address; an empty optional would
      // mean that it was wrongly skipped.
      EXPECT_TRUE(r.value.has_value());
    } else {
      EXPECT_EQ(r.error.sys, EINVAL);
    }
  }
  EXPECT_EQ(text(readAddrMessage(whole).value), "10.0.0.1/32");
}

// The book gives each link its addresses in the order of the dump, however
// the links' messages are interleaved; a malformed message fails the
// listing whatever link it names. The rule for errors is the collector's
// (collector_test.cpp).
TEST(AddressBook, EachLinksAddressesInDumpOrder) {
  const auto on = [](int link, std::uint8_t last) {
    return cat({ifaddr(AF_INET, 24, link), attr(IFA_ADDRESS, ip(192, 168, 1, last))});
  };
  // The attribute claims 40 bytes but has 8. It names link 3, while the good messages around it
  // name link 2.
  const V torn = cat({ifaddr(AF_INET, 8, kLink + 1), rawAttr(40, IFA_ADDRESS, ip(10, 0, 0, 1))});
  struct Case {
    const char* why;
    std::vector<V> payloads;
    std::vector<std::string> link2, link3, link9;
    int sys;
  };
  // Link 3 receives 30, 31, 29 in the first row, so a book that sorted by address would fail. In
  // the last row the good addresses of link 2 are expected to be gone too, including the one that
  // came before the torn message.
  const Case cases[] = {
      {"interleaved links, each in its order",
       {on(3, 30), on(2, 10), on(3, 31), on(2, 11), on(3, 29)},
       {"192.168.1.10/24", "192.168.1.11/24"},
       {"192.168.1.30/24", "192.168.1.31/24", "192.168.1.29/24"},
       {},
       0},
      {"a link without addresses", {on(3, 30)}, {}, {"192.168.1.30/24"}, {}, 0},
      {"an empty dump", {}, {}, {}, {}, 0},
      {"a malformed message of another link fails the listing", {on(2, 10), torn, on(2, 11)}, {}, {}, {}, EINVAL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ListCollector collector([](Bytes p) { return readAddrMessage(p); });
    for (const V& p : c.payloads) collector.add(p);
    // Finishing consumes the collector, hence the move; the empty argument stands for a dump that
    // itself ended without an error.
    auto r = std::move(collector).finish({});
    EXPECT_EQ(r.error.sys, c.sys);
    // The book is built even after a failure, where the value must be empty for the expected lists
    // to match.
    const AddressBook book(std::move(r.value));
    const auto texts = [&book](int link) {
      std::vector<std::string> got;
      for (const LinkAddr& a : book.of(link)) got.push_back(text(a.addr));
      return got;
    };
    EXPECT_EQ(texts(2), c.link2);
    EXPECT_EQ(texts(3), c.link3);
    // No payload names link 9, so this asks the book about a link it has not seen and expects an
    // empty list.
    EXPECT_EQ(texts(9), c.link9);
  }
}
