/*
 * Checks the four texts that describeRoute makes of a route, with a small map in place of the
 * namespace's links. The first test joins them into a line through Output and compares whole
 * lines, spaces included; the second looks at the device text alone, for a terminal and for a
 * file.
 */
#include "report/lines.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <optional>
#include <string_view>

#include "terminal/output.h"

namespace {

using A4 = std::array<std::uint8_t, 4>;

// Stands in for the namespace's links: index -> name, anything else none.
struct FakeLinks {
  std::map<std::uint32_t, std::string> names;
  std::optional<std::string_view> operator()(std::uint32_t index) const {
    // The view points into names, so it holds only while this object lives and the entry stays.
    if (auto it = names.find(index); it != names.end()) return it->second;
    return std::nullopt;
  }
};

std::string line(const RouteTexts& t) {
  std::string written;
  Output out(written, /*terminal=*/false);
  out.printFormat("  %s %s %s %s\n", {t.dst, t.via, t.dev, t.src});
  return written;
}

}  // namespace

TEST(DescribeRoute, LinesOfTheRouteSection) {
  struct Case {
    RouteInfo route;
    std::string expected;
  };
  const A4 gw{192, 168, 1, 1}, src{192, 168, 1, 10};
  const Case cases[] = {
      {{{0, 0, 0, 0}, 0, gw, std::nullopt, 2}, "  0.0.0.0/0 via 192.168.1.1 dev eth0 \n"},
      {{{0, 0, 0, 0}, 0, gw, src, 2}, "  0.0.0.0/0 via 192.168.1.1 dev eth0 src 192.168.1.10\n"},
      {{{192, 168, 1, 0}, 24, std::nullopt, src, 2}, "  192.168.1.0/24  dev eth0 src 192.168.1.10\n"},
      {{{10, 0, 0, 0}, 8, gw, std::nullopt, 9}, "  10.0.0.0/8 via 192.168.1.1  \n"},
      {{{10, 9, 0, 0}, 16, std::nullopt, std::nullopt, 0}, "  10.9.0.0/16   \n"},
      {{{10, 2, 0, 0}, 16, std::nullopt, A4{10, 0, 0, 1}, 0}, "  10.2.0.0/16   src 10.0.0.1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // Only index 2 has a name; the routes with 9 and 0 expect an empty device text.
    FakeLinks links{{{2, "eth0"}}};
    EXPECT_EQ(line(describeRoute(c.route, links, Display::file)), c.expected);
  }
}

TEST(DescribeRoute, DeviceNameIsMadeSafeOnATerminal) {
  // The hex escape stops before the i, which is no hex digit, so the name holds one ESC byte.
  FakeLinks links{{{2, "ev\x1bil"}}};
  RouteInfo r{{10, 0, 0, 0}, 8, std::nullopt, std::nullopt, 2};
  EXPECT_EQ(describeRoute(r, links, Display::utf8Terminal).dev, "dev ev?il");
  EXPECT_EQ(describeRoute(r, links, Display::file).dev, "dev ev\x1bil");
}
