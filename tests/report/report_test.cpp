// The report sections against a fake kernel, byte for byte, without root.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "netparse/nsid.h"
#include "report/interfaces.h"
#include "report/routes.h"
#include "report/veth.h"
#include "terminal/output.h"

namespace {

// The colour depth is decided once per process, at the first styled text;
// the report is compared as plain text.
const bool kPlain = [] { return setenv("NO_COLOR", "1", 1) == 0; }();

LinkInfo link(int index, std::string name, bool up = false, std::string kind = "device",
              std::uint32_t parentIndex = 0, std::optional<std::int32_t> parentNamespaceId = std::nullopt) {
  LinkInfo l;
  l.index = index;
  l.name = std::move(name);
  l.up = up;
  l.kind = std::move(kind);
  l.parentIndex = parentIndex;
  l.parentNamespaceId = parentNamespaceId;
  return l;
}

LinkInfo veth(int index, std::string name, std::uint32_t parentIndex,
              std::optional<std::int32_t> parentNamespaceId = std::nullopt) {
  return link(index, std::move(name), true, "veth", parentIndex, parentNamespaceId);
}

// One namespace of the fake host.
struct FakeNamespace {
  std::vector<LinkInfo> links;
  bool linksFail = false;
  std::map<int, std::vector<AddrInfo>> addrs;  // by link index
  std::vector<RouteInfo> routes;
  bool routesFail = false;
  // What this namespace answers when asked for the start namespace's id:
  // an id, kNoNamespaceId, or (nullopt) a failed lookup.
  std::optional<std::int32_t> startId = kNoNamespaceId;
  bool cannotOpen = false;
  bool cannotEnter = false;
  bool isStart = false;  // the entry is the start namespace's own file
};

constexpr NamespaceHandle kOrigNS = 3;

// The host: the start namespace, and the named ones under their entry names.
// It keeps a log of the namespace calls, and checks the rules of the search:
// at most one entry handle open, and every entry left for the start namespace.
class FakeKernel final : public Kernel {
 public:
  FakeNamespace start;
  std::map<std::string, FakeNamespace> named;
  bool dirFails = false;
  std::vector<std::string> log;

  Result<std::vector<LinkInfo>> listLinks() override {
    if (here().linksFail) return {{}, sysError(EINVAL)};
    return {here().links, {}};
  }
  Result<std::vector<AddrInfo>> listAddrs(const LinkInfo& l) override {
    auto it = here().addrs.find(l.index);
    return {it == here().addrs.end() ? std::vector<AddrInfo>{} : it->second, {}};
  }
  Result<std::vector<RouteInfo>> listRoutes() override {
    if (here().routesFail) return {{}, sysError(EAGAIN)};
    return {here().routes, {}};
  }
  Result<LinkInfo> linkByIndex(std::uint32_t index) override {
    for (const LinkInfo& l : here().links) {
      if (static_cast<std::uint32_t>(l.index) == index) return {l, {}};
    }
    return {{}, sysError(ENODEV)};
  }
  Result<std::int32_t> namespaceIdOf(NamespaceHandle target) override {
    EXPECT_EQ(target, kOrigNS);
    log.push_back("nsid");
    if (!here().startId) return {0, sysError(EOPNOTSUPP)};
    return {*here().startId, {}};
  }
  Result<std::vector<std::string>> readNamespaceEntries(const std::string& dir) override {
    EXPECT_EQ(dir, "/var/run/netns/");
    log.push_back("scan");
    if (dirFails) return {{}, sysError(ENOENT)};
    std::vector<std::string> names;
    for (const auto& [name, ns] : named) names.push_back(name);
    return {names, {}};
  }
  Result<NamespaceHandle> openNamespace(std::string_view dir, std::string_view entry) override {
    EXPECT_EQ(dir, "/var/run/netns/");
    const std::string name(entry);
    EXPECT_EQ(open_, -1) << "a second entry handle opened";
    auto it = named.find(name);
    if (it == named.end() || it->second.cannotOpen) return {-1, sysError(ENOENT)};
    log.push_back("open " + name);
    open_ = next_++;
    handles_[open_] = name;
    return {open_, {}};
  }
  Error enterNamespace(NamespaceHandle handle) override {
    if (handle == kOrigNS) {
      log.push_back("back");
      current_.reset();
      return {};
    }
    const std::string& name = handles_.at(handle);
    if (named.at(name).cannotEnter) return sysError(EINVAL);
    log.push_back("enter " + name);
    current_ = name;
    return {};
  }
  Error closeNamespace(NamespaceHandle& handle) override {
    EXPECT_EQ(handle, open_);
    open_ = -1;
    handle = -1;
    return {};
  }
  Result<bool> sameNamespace(NamespaceHandle a, NamespaceHandle b) override {
    EXPECT_EQ(b, kOrigNS);
    return {named.at(handles_.at(a)).isStart, {}};
  }

  // After a search: no handle open and the thread back home.
  bool settled() const { return open_ == -1 && !current_; }

 private:
  FakeNamespace& here() { return current_ ? named.at(*current_) : start; }

  std::optional<std::string> current_;
  NamespaceHandle open_ = -1;
  NamespaceHandle next_ = 10;
  std::map<NamespaceHandle, std::string> handles_;
};

AddrInfo addr(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d, int length) {
  return AddrInfo{{a, b, c, d}, length};
}

// A namespace holding the partner eth0 of the start link with index 7: its
// parent lives in the start namespace, which this namespace calls id 0.
FakeNamespace blue() {
  FakeNamespace ns;
  ns.links = {link(1, "lo"), veth(2, "eth0", 7, 0)};
  ns.addrs[2] = {addr(10, 0, 0, 2, 24)};
  ns.routes = {RouteInfo{{10, 0, 0, 0}, 24, std::nullopt, std::array<std::uint8_t, 4>{10, 0, 0, 2}, 2}};
  ns.startId = 0;
  return ns;
}

const std::string kBlueFound =
    "   Veth interface\n"
    "   Peer in namespace: blue as eth0\n"
    "      10.0.0.2/24\n"
    "   Interfaces in namespace: blue\n"
    "     lo DOWN\n"
    "     eth0 UP\n"
    "        10.0.0.2/24\n"
    "   Routes in namespace: blue\n"
    "     10.0.0.0/24  dev eth0 src 10.0.0.2\n";
const std::string kNotFound = "   Peer not found \xe2\x80\x94 may be deleted or hidden\n";

TEST(ReportVethPeer, Search) {
  ASSERT_TRUE(kPlain);
  struct Case {
    const char* why;
    std::map<std::string, FakeNamespace> named;
    bool dirFails;
    std::string want;
    std::vector<std::string> log;
  };
  FakeNamespace empty;
  empty.links = {link(1, "lo")};
  FakeNamespace unenterable = blue();
  unenterable.cannotEnter = true;
  FakeNamespace unopenable = blue();
  unopenable.cannotOpen = true;
  FakeNamespace failingLinks = blue();
  failingLinks.linksFail = true;
  FakeNamespace noRoutes = blue();
  noRoutes.routes.clear();
  FakeNamespace failingRoutes = blue();
  failingRoutes.routesFail = true;
  // A pair nested between two other namespaces whose inner end carries the
  // start link's index as its parent index.
  FakeNamespace nested;
  nested.links = {link(1, "lo"), veth(2, "nest0", 7, 4)};
  FakeNamespace nestedBesideOne = nested;  // the start namespace has id 0 here
  nestedBesideOne.links.push_back(veth(3, "eth9", 8, 0));
  nestedBesideOne.startId = 0;
  FakeNamespace sameIndexInside;  // both ends of x0/x1 live in this namespace
  sameIndexInside.links = {link(1, "lo"), veth(7, "x1", 2), veth(2, "x0", 7)};
  FakeNamespace nestedUnsure = nested;  // the kernel cannot tell
  nestedUnsure.startId = std::nullopt;
  FakeNamespace self;  // the start namespace's own file, holding vethB
  self.links = {link(1, "lo"), veth(5, "vethB", 7)};
  self.isStart = true;

  const Case cases[] = {
      {"directory unreadable", {}, true, "   Veth interface\n   Could not scan netns dir\n" + kNotFound, {"scan"}},
      {"empty directory", {}, false, "   Veth interface\n" + kNotFound, {"scan"}},
      {"partner in the second entry: the first is entered and left silently",
       {{"a-empty", empty}, {"blue", blue()}},
       false,
       kBlueFound,
       {"scan", "open a-empty", "enter a-empty", "back", "open blue", "enter blue", "nsid", "back"}},
      {"the scan stops at the first namespace holding the partner",
       {{"blue", blue()}, {"zz", blue()}},
       false,
       kBlueFound,
       {"scan", "open blue", "enter blue", "nsid", "back"}},
      {"entries that cannot be opened or entered are skipped",
       {{"a-closed", unopenable}, {"a-locked", unenterable}, {"blue", blue()}},
       false,
       kBlueFound,
       {"scan", "open a-locked", "open blue", "enter blue", "nsid", "back"}},
      {"an inner link listing that fails skips the namespace",
       {{"a-broken", failingLinks}, {"blue", blue()}},
       false,
       kBlueFound,
       {"scan", "open a-broken", "enter a-broken", "back", "open blue", "enter blue", "nsid", "back"}},
      {"a namespace without routes has no route header",
       {{"blue", noRoutes}},
       false,
       "   Veth interface\n   Peer in namespace: blue as eth0\n      10.0.0.2/24\n"
       "   Interfaces in namespace: blue\n     lo DOWN\n     eth0 UP\n        10.0.0.2/24\n",
       {"scan", "open blue", "enter blue", "nsid", "back"}},
      {"a failed route listing counts as none",
       {{"blue", failingRoutes}},
       false,
       "   Veth interface\n   Peer in namespace: blue as eth0\n      10.0.0.2/24\n"
       "   Interfaces in namespace: blue\n     lo DOWN\n     eth0 UP\n        10.0.0.2/24\n",
       {"scan", "open blue", "enter blue", "nsid", "back"}},
      {"same index, parent in another namespace the start has no id in",
       {{"aaa", nested}, {"blue", blue()}},
       false,
       kBlueFound,
       {"scan", "open aaa", "enter aaa", "nsid", "back", "open blue", "enter blue", "nsid", "back"}},
      {"same index, parent in a namespace other than the start's id",
       {{"aaa", nestedBesideOne}, {"blue", blue()}},
       false,
       kBlueFound,
       {"scan", "open aaa", "enter aaa", "nsid", "back", "open blue", "enter blue", "nsid", "back"}},
      {"same index, parent beside the candidate in a namespace that is not the start",
       {{"decoy", sameIndexInside}, {"real", blue()}},
       false,
       "   Veth interface\n   Peer in namespace: real as eth0\n      10.0.0.2/24\n"
       "   Interfaces in namespace: real\n     lo DOWN\n     eth0 UP\n        10.0.0.2/24\n"
       "   Routes in namespace: real\n     10.0.0.0/24  dev eth0 src 10.0.0.2\n",
       {"scan", "open decoy", "enter decoy", "back", "open real", "enter real", "nsid", "back"}},
      {"where the kernel cannot tell, the index decides",
       {{"aaa", nestedUnsure}, {"blue", blue()}},
       false,
       "   Veth interface\n   Peer in namespace: aaa as nest0\n   Interfaces in namespace: aaa\n"
       "     lo DOWN\n     nest0 UP\n",
       {"scan", "open aaa", "enter aaa", "nsid", "back"}},
      {"the start namespace under a name holds the partner beside the link",
       {{"0self", self}},
       false,
       "   Veth interface\n   Peer in namespace: 0self as vethB\n   Interfaces in namespace: 0self\n"
       "     lo DOWN\n     vethB UP\n",
       {"scan", "open 0self", "enter 0self", "back"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    FakeKernel kernel;
    kernel.named = c.named;
    kernel.dirFails = c.dirFails;
    std::string written;
    {
      Output out(written, /*terminal=*/false);
      reportVethPeer(out, kernel, veth(7, "veth0", 2), kOrigNS);
    }
    EXPECT_EQ(written, c.want);
    EXPECT_EQ(kernel.log, c.log);
    EXPECT_TRUE(kernel.settled());
  }
}

TEST(ReportInterfaces, EveryVethLinkScansAgainAndNamesAreSafeOnATerminal) {
  FakeKernel kernel;
  kernel.named = {{"blue", blue()}};
  kernel.start.links = {link(1, "lo", true), veth(7, "veth0", 2), veth(8, "v\x1b" "1", 3)};
  kernel.start.links[0].mtu = 65536;
  kernel.start.links[1].hardwareAddress = {2, 0, 0, 0, 0, 0x41};
  kernel.start.links[1].mtu = 1500;
  kernel.start.addrs[1] = {addr(127, 0, 0, 1, 8)};
  std::string written;
  {
    Output out(written, /*terminal=*/true);
    reportInterfaces(out, kernel, kernel.start.links, {}, kOrigNS);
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
    reportInterfaces(out, kernel, kernel.start.links, {"lo", "veth"}, kOrigNS);
  }
  EXPECT_EQ(written, "lo   65536 UP\n   127.0.0.1/8\n\n");
}

TEST(ReportMainRoutes, HeaderEvenWhenTheListingFails) {
  FakeKernel kernel;
  kernel.start.links = {link(2, "eth0")};
  kernel.start.routes = {RouteInfo{{0, 0, 0, 0}, 0, std::array<std::uint8_t, 4>{192, 168, 1, 1}, std::nullopt, 2},
                         RouteInfo{{10, 9, 0, 0}, 16, std::nullopt, std::nullopt, 0}};
  std::string written;
  {
    Output out(written, false);
    reportMainRoutes(out, kernel);
  }
  EXPECT_EQ(written, "Routes in main namespace:\n  0.0.0.0/0 via 192.168.1.1 dev eth0 \n  10.9.0.0/16   \n\n");

  kernel.start.routesFail = true;
  written.clear();
  {
    Output out(written, false);
    reportMainRoutes(out, kernel);
  }
  EXPECT_EQ(written, "Routes in main namespace:\n\n");
}

}  // namespace
