// The report sections against a fake kernel, byte for byte, without root.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "report/interfaces.h"
#include "report/outcome.h"
#include "report/routes.h"
#include "report/veth.h"
#include "report/fake_kernel.h"
#include "terminal/output.h"

namespace {

using namespace fake;

// The exit status and standard error that an outcome ends with.
struct Told {
  int status;
  std::string err;
};
Told told(const Outcome& outcome) {
  std::string sink;
  std::string err;
  Output out(sink, false);
  Output errOut(err, false);
  const int status = outcome.finish(out, errOut);
  return {status, err};
}

TEST(ReportVethPeer, Search) {
  struct Case {
    const char* why;
    std::map<std::string, Namespace> named;
    Error dirError;
    std::string want;
    std::vector<std::string> log;
    std::string err = "";  // standard error at the end of the run; status 1 when not empty
  };
  Namespace empty;
  empty.links = {link(1, "lo")};
  Namespace unenterable = blue();
  unenterable.enterError = sysError(EINVAL);
  Namespace unopenable = blue();
  unopenable.openError = sysError(ELOOP);
  Namespace failingLinks = blue();
  failingLinks.linksError = sysError(EINVAL);
  Namespace noRoutes = blue();
  noRoutes.routes.clear();
  Namespace failingRoutes = blue();
  failingRoutes.routesError = sysError(EAGAIN);
  // A pair nested between two other namespaces whose inner end carries the
  // start link's index as its parent index.
  Namespace nested;
  nested.links = {link(1, "lo"), veth(2, "nest0", 7, 4)};
  Namespace nestedBesideOne = nested;  // the start namespace has id 0 here
  nestedBesideOne.links.push_back(veth(3, "eth9", 8, 0));
  nestedBesideOne.startId = {0, {}};
  Namespace sameIndexInside;  // both ends of x0/x1 live in this namespace
  sameIndexInside.links = {link(1, "lo"), veth(7, "x1", 2), veth(2, "x0", 7)};
  Namespace nestedUnsure = nested;  // the kernel cannot tell
  nestedUnsure.startId = {0, kernelError(EOPNOTSUPP)};
  Namespace self;  // the start namespace's own file, holding vethB
  self.links = {link(1, "lo"), veth(5, "vethB", 7)};
  self.isStart = true;

  const Case cases[] = {
      {"directory missing", {}, sysError(ENOENT), "   Veth interface\n   Could not scan netns dir\n" + kNotFound, {"scan"}},
      {"empty directory", {}, Error{}, "   Veth interface\n" + kNotFound, {"scan"}},
      {"partner in the second entry: the first is entered and left silently",
       {{"a-empty", empty}, {"blue", blue()}},
       Error{},
       kBlueFound,
       {"scan", "open a-empty", "enter a-empty", "back", "open blue", "enter blue", "nsid", "back"}},
      {"the scan stops at the first namespace holding the partner",
       {{"blue", blue()}, {"zz", blue()}},
       Error{},
       kBlueFound,
       {"scan", "open blue", "enter blue", "nsid", "back"}},
      {"entries that cannot be opened or entered are skipped",
       {{"a-closed", unopenable}, {"a-locked", unenterable}, {"blue", blue()}},
       Error{},
       kBlueFound,
       {"scan", "open a-locked", "open blue", "enter blue", "nsid", "back"}},
      {"an inner link listing that fails skips the namespace, and the report is not whole",
       {{"a-broken", failingLinks}, {"blue", blue()}},
       Error{},
       kBlueFound,
       {"scan", "open a-broken", "enter a-broken", "back", "open blue", "enter blue", "nsid", "back"},
       "lsnet: incomplete report: links in namespace a-broken: invalid argument\n"},
      {"a namespace without routes has no route header",
       {{"blue", noRoutes}},
       Error{},
       "   Veth interface\n   Peer in namespace: blue as eth0\n      10.0.0.2/24\n"
       "   Interfaces in namespace: blue\n     lo DOWN\n     eth0 UP\n        10.0.0.2/24\n",
       {"scan", "open blue", "enter blue", "nsid", "back"}},
      {"a failed route listing counts as none",
       {{"blue", failingRoutes}},
       Error{},
       "   Veth interface\n   Peer in namespace: blue as eth0\n      10.0.0.2/24\n"
       "   Interfaces in namespace: blue\n     lo DOWN\n     eth0 UP\n        10.0.0.2/24\n",
       {"scan", "open blue", "enter blue", "nsid", "back"},
       "lsnet: incomplete report: routes in namespace blue: resource temporarily unavailable\n"},
      {"same index, parent in another namespace the start has no id in",
       {{"aaa", nested}, {"blue", blue()}},
       Error{},
       kBlueFound,
       {"scan", "open aaa", "enter aaa", "nsid", "back", "open blue", "enter blue", "nsid", "back"}},
      {"same index, parent in a namespace other than the start's id",
       {{"aaa", nestedBesideOne}, {"blue", blue()}},
       Error{},
       kBlueFound,
       {"scan", "open aaa", "enter aaa", "nsid", "back", "open blue", "enter blue", "nsid", "back"}},
      {"same index, parent beside the candidate in a namespace that is not the start",
       {{"decoy", sameIndexInside}, {"real", blue()}},
       Error{},
       "   Veth interface\n   Peer in namespace: real as eth0\n      10.0.0.2/24\n"
       "   Interfaces in namespace: real\n     lo DOWN\n     eth0 UP\n        10.0.0.2/24\n"
       "   Routes in namespace: real\n     10.0.0.0/24  dev eth0 src 10.0.0.2\n",
       {"scan", "open decoy", "enter decoy", "back", "open real", "enter real", "nsid", "back"}},
      {"where the kernel cannot tell, the index decides",
       {{"aaa", nestedUnsure}, {"blue", blue()}},
       Error{},
       "   Veth interface\n   Peer in namespace: aaa as nest0\n   Interfaces in namespace: aaa\n"
       "     lo DOWN\n     nest0 UP\n",
       {"scan", "open aaa", "enter aaa", "nsid", "back"}},
      {"the start namespace under a name holds the partner beside the link",
       {{"0self", self}},
       Error{},
       "   Veth interface\n   Peer in namespace: 0self as vethB\n   Interfaces in namespace: 0self\n"
       "     lo DOWN\n     vethB UP\n",
       {"scan", "open 0self", "enter 0self", "back"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    fake::Kernel kernel;
    kernel.named = c.named;
    kernel.dirError = c.dirError;
    std::string written;
    Outcome outcome;
    {
      Output out(written, /*terminal=*/false);
      reportVethPeer(out, kernel, outcome, veth(7, "veth0", 2), kOrigNS);
    }
    EXPECT_EQ(written, c.want);
    EXPECT_EQ(kernel.log, c.log);
    EXPECT_TRUE(kernel.settled());
    const Told t = told(outcome);
    EXPECT_EQ(t.err, c.err);
    EXPECT_EQ(t.status, c.err.empty() ? 0 : 1);
  }
}

TEST(ReportInterfaces, EveryVethLinkScansAgainAndNamesAreSafeOnATerminal) {
  fake::Kernel kernel;
  kernel.named = {{"blue", blue()}};
  kernel.start.links = {link(1, "lo", true), veth(7, "veth0", 2), veth(8, "v\x1b" "1", 3)};
  kernel.start.links[0].mtu = 65536;
  kernel.start.links[1].hardwareAddress = {2, 0, 0, 0, 0, 0x41};
  kernel.start.links[1].mtu = 1500;
  kernel.start.addrs[1] = {addr(127, 0, 0, 1, 8)};
  std::string written;
  {
    Output out(written, /*terminal=*/true);
    Outcome outcome;
    reportInterfaces(out, kernel, outcome, kernel.start.links, {}, kOrigNS);
  }
  EXPECT_EQ(written,
            "lo   65536 UP\n   127.0.0.1/8\n\n"
            "veth0  02:00:00:00:00:41 1500 UP\n" + kBlueFound + "\n"
            "v?1   0 UP\n   Veth interface\n" + kNotFound + "\n");
  EXPECT_EQ(std::count(kernel.log.begin(), kernel.log.end(), "scan"), 2);

  // The filter picks blocks by exact name, in the kernel's order.
  written.clear();
  {
    Output out(written, false);
    Outcome outcome;
    reportInterfaces(out, kernel, outcome, kernel.start.links, {"lo", "veth"}, kOrigNS);
  }
  EXPECT_EQ(written, "lo   65536 UP\n   127.0.0.1/8\n\n");
}

// A veth block with its partner found, coloured. Each depth's sequences:
// the bold header, the faint hardware address and MTU (styled as formats,
// then filled), and the colours of addresses, states and the partner's lines.
TEST(ReportInterfaces, ColouredVethBlockByteForByte) {
  struct Case {
    ColorDepth depth;
    std::string header, ip, up, down, info;
  };
  const Case cases[] = {
      {ColorDepth::palette256, "\x1b[1;38;5;63m", "\x1b[38;5;203m", "\x1b[38;5;42m", "\x1b[38;5;196m",
       "\x1b[38;5;33m"},
      {ColorDepth::fullColor, "\x1b[1;38;5;63m", "\x1b[38;5;203m", "\x1b[38;5;42m", "\x1b[38;5;196m",
       "\x1b[38;5;33m"},
      {ColorDepth::basic16, "\x1b[1;94m", "\x1b[91m", "\x1b[92m", "\x1b[91m", "\x1b[94m"},
  };
  const std::string faint = "\x1b[2m";
  const std::string end = "\x1b[0m";
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.depth));
    fake::Kernel kernel;
    kernel.named = {{"blue", blue()}};
    kernel.start.links = {veth(7, "veth0", 2)};
    kernel.start.links[0].hardwareAddress = {2, 0, 0, 0, 0, 0x41};
    kernel.start.links[0].mtu = 1500;
    kernel.start.addrs[7] = {addr(10, 0, 0, 1, 24)};
    std::string written;
    {
      Output out(written, /*terminal=*/true, c.depth);
      Outcome outcome;
      reportInterfaces(out, kernel, outcome, kernel.start.links, {}, kOrigNS);
    }
    EXPECT_EQ(written,
              c.header + "veth0" + end + " " + faint + " 02:00:00:00:00:41" + end + faint + " 1500" + end + " " +
                  c.up + "UP" + end + "\n"
                  "   " + c.ip + "10.0.0.1/24" + end + "\n"
                  "   " + c.info + "Veth interface" + end + "\n"
                  "   " + c.info + "Peer in namespace:" + end + " blue as eth0\n"
                  "      " + c.ip + "10.0.0.2/24" + end + "\n"
                  "   " + c.info + "Interfaces in namespace:" + end + " blue\n"
                  "     " + c.header + "lo" + end + " " + c.down + "DOWN" + end + "\n"
                  "     " + c.header + "eth0" + end + " " + c.up + "UP" + end + "\n"
                  "        " + c.ip + "10.0.0.2/24" + end + "\n"
                  "   " + c.info + "Routes in namespace:" + end + " blue\n"
                  "     10.0.0.0/24  dev eth0 src 10.0.0.2\n"
                  "\n");
  }
}

TEST(ReportMainRoutes, HeaderEvenWhenTheListingFails) {
  Outcome outcome;
  fake::Kernel kernel;
  kernel.start.links = {link(2, "eth0")};
  kernel.start.routes = {RouteInfo{{0, 0, 0, 0}, 0, std::array<std::uint8_t, 4>{192, 168, 1, 1}, std::nullopt, 2},
                         RouteInfo{{10, 9, 0, 0}, 16, std::nullopt, std::nullopt, 0}};
  std::string written;
  {
    Output out(written, false);
    reportMainRoutes(out, kernel, outcome);
  }
  EXPECT_EQ(written, "Routes in main namespace:\n  0.0.0.0/0 via 192.168.1.1 dev eth0 \n  10.9.0.0/16   \n\n");

  kernel.start.routesError = sysError(EAGAIN);
  written.clear();
  {
    Output out(written, false);
    reportMainRoutes(out, kernel, outcome);
  }
  EXPECT_EQ(written, "Routes in main namespace:\n\n");
}

}  // namespace
