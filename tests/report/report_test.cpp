// The report sections against a fake kernel, byte for byte, without root.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "report/fake_kernel.h"
#include "report/interfaces.h"
#include "report/outcome.h"
#include "report/routes.h"
#include "report/snapshot.h"
#include "report/veth.h"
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
  const int status = outcome.finish(out, [&err](std::string_view piece) { err += piece; });
  return {status, err};
}

// The search for links as the run makes it: the start namespace's
// connection, the search over it, then each link's lines.
std::string searchFor(fake::Kernel& kernel, const std::vector<LinkInfo>& links, Outcome& outcome) {
  PartnerSearch search(kernel, kOrigNS);
  std::vector<const LinkInfo*> veths;
  for (const LinkInfo& l : links) veths.push_back(&l);
  {
    auto start = kernel.connect();
    EXPECT_TRUE(start.ok());
    search.search(start.value, veths, outcome);
  }
  std::string written;
  Output out(written, /*terminal=*/false);
  for (const LinkInfo& l : links) reportVeth(out, outcome, search, l);
  out.flush();
  return written;
}

// The interface report as the run makes it: the start namespace read over
// one connection, the partner search over it, then the section's lines.
std::string interfaceReport(fake::Kernel& kernel, const std::unordered_set<std::string>& filter, bool terminal,
                            ColorDepth depth = ColorDepth::plain) {
  std::string written;
  Output out(written, terminal, depth);
  Outcome outcome;
  Snapshot start;
  auto connection = kernel.connect();
  start.readLinks(*connection.value);
  start.readAddrs(*connection.value);
  PartnerSearch search(kernel, kOrigNS);
  search.search(connection.value, searchedLinks(start.links.value, filter), outcome);
  connection.value.reset();
  reportInterfaces(out, outcome, start, filter, search);
  out.flush();
  return written;
}

// The log lines that begin with one of prefixes.
std::vector<std::string> only(const std::vector<std::string>& log, std::initializer_list<const char*> prefixes) {
  std::vector<std::string> kept;
  for (const std::string& line : log) {
    if (std::any_of(prefixes.begin(), prefixes.end(), [&](const char* p) { return line.rfind(p, 0) == 0; })) {
      kept.push_back(line);
    }
  }
  return kept;
}

TEST(PartnerSearch, FindsThePartnerByItsNamespaceId) {
  struct Case {
    const char* why;
    std::map<std::string, Namespace> named;
    LinkInfo link;
    std::string want;
    std::vector<std::string> entered;  // the namespaces entered, in order
    std::string err = "";              // standard error at the end of the run
    int status = 0;
  };
  Namespace empty;
  empty.links = {link(1, "lo")};
  empty.id = 3;
  Namespace unassigned;  // the start namespace has given it no id
  unassigned.links = {link(1, "lo")};
  Namespace noNamespace;
  noNamespace.notNamespace = true;
  Namespace unopenable = blue();
  unopenable.openError = sysError(ELOOP);
  Namespace unaskable = blue();
  unaskable.idError = sysError(EMFILE);
  Namespace locked = blue();
  locked.enterError = sysError(EPERM);
  Namespace reused = blue();  // eth0 is gone and another link took its index
  reused.links = {link(1, "lo"), link(2, "new0", true)};
  Namespace self;  // the start namespace's own file, holding vethB beside the link
  self.links = {link(1, "lo"), veth(5, "vethB", 7)};
  self.isStart = true;
  const LinkInfo beside = veth(7, "veth0", 5);  // no id: the partner lives beside it
  const std::string selfFound =
      "   Veth interface\n   Peer in namespace: 0self as vethB\n   Interfaces in namespace: 0self\n"
      "     lo DOWN\n     vethB UP\n";
  const std::string notFound = "   Veth interface\n" + kNotFound;

  const Case cases[] = {
      {"the partner in the first entry", {{"blue", blue()}, {"green", empty}}, veth0(), kBlueFound, {"enter blue"}},
      {"the partner in a middle entry: the others are only named",
       {{"a", empty}, {"blue", blue()}, {"c", unassigned}}, veth0(), kBlueFound, {"enter blue"}},
      {"no entry holds the partner: nothing is entered", {{"a", empty}, {"c", unassigned}}, veth0(), notFound, {}},
      {"two entries name one namespace: the first wins", {{"a-alias", blue()}, {"blue", blue()}}, veth0(),
       blueFound("a-alias"), {"enter a-alias"}},
      {"no id on the link and an entry that is the start namespace", {{"0self", self}, {"blue", blue()}}, beside,
       selfFound, {"enter 0self"}},
      {"no id on the link and no entry that is the start namespace", {{"blue", blue()}}, beside, notFound, {}},
      {"entries that are no namespace or cannot be opened are passed over",
       {{"a-file", noNamespace}, {"a-loop", unopenable}, {"blue", blue()}}, veth0(), kBlueFound, {"enter blue"}},
      {"an entry whose id cannot be asked, and no other holds the partner", {{"blue", unaskable}}, veth0(), notFound,
       {}, "lsnet: incomplete report: partner of veth0: namespace blue: too many open files\n", 1},
      {"an entry whose id cannot be asked before the partner's", {{"a", unaskable}, {"blue", blue()}}, veth0(),
       kBlueFound, {"enter blue"}, "lsnet: incomplete report: partner of veth0: namespace a: too many open files\n",
       1},
      {"the partner's namespace may not be entered", {{"blue", locked}}, veth0(), notFound, {"enter blue"},
       "lsnet: not every named namespace could be searched for veth partners: that needs root (CAP_SYS_ADMIN)\n"},
      {"a link made in the partner's place since the dump", {{"blue", reused}}, veth0(), notFound, {"enter blue"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    fake::Kernel kernel;
    kernel.named = c.named;
    Outcome outcome;
    EXPECT_EQ(searchFor(kernel, {c.link}, outcome), c.want);
    EXPECT_EQ(only(kernel.log, {"enter "}), c.entered);
    EXPECT_EQ(kernel.count("scan"), 1);
    for (const auto& [name, ns] : c.named) EXPECT_LE(kernel.count("open " + name), 1) << name;
    EXPECT_TRUE(kernel.settled());
    const Told t = told(outcome);
    EXPECT_EQ(t.err, c.err);
    EXPECT_EQ(t.status, c.status);
  }
}

// The index alone does not make the partner: it is counted in the namespace
// where the parent lives. The partner's namespace is asked once what id it
// gives the start namespace, and only where the candidate's parent lives in
// another namespace than its own.
TEST(PartnerSearch, ThePartnersParentMustBeTheStartLink) {
  struct Case {
    const char* why;
    Namespace ns;
    bool found;
    std::string err;
  };
  Namespace nested = blue();  // eth0's parent lives in the namespace blue calls 4
  nested.links[1].parentNamespaceId = 4;
  Namespace startUnknown = blue();  // blue has given the start namespace no id
  startUnknown.startId = {kNoNamespaceId, {}};
  Namespace unsure = blue();  // the kernel cannot tell
  unsure.startId = {0, kernelError(EOPNOTSUPP)};
  Namespace unasked = blue();  // the question could not be asked
  unasked.startId = {0, sysError(EMFILE)};
  Namespace beside = blue();  // eth0's parent beside it, in blue
  beside.links[1].parentNamespaceId.reset();
  Namespace notVeth = blue();
  notVeth.links[1].kind = "ifb";
  const Case cases[] = {
      {"the parent in the start namespace", blue(), true, ""},
      {"the parent in another namespace", nested, false, ""},
      {"the start namespace has no id in it", startUnknown, false, ""},
      {"the kernel cannot tell: the index decides", unsure, true, ""},
      {"the question could not be asked: the index decides, and the report is not whole", unasked, true,
       "lsnet: incomplete report: partner of veth0: namespace blue: too many open files\n"},
      {"the parent beside it in a namespace that is not the start", beside, false, ""},
      {"not a veth", notVeth, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    fake::Kernel kernel;
    kernel.named = {{"blue", c.ns}};
    Outcome outcome;
    EXPECT_EQ(searchFor(kernel, {veth0()}, outcome), c.found ? kBlueFound : "   Veth interface\n" + kNotFound);
    EXPECT_EQ(kernel.count("startid"), c.ns.links[1].isVeth() && c.ns.links[1].parentNamespaceId ? 1 : 0);
    EXPECT_EQ(told(outcome).err, c.err);
  }
}

// Each namespace is read once: one visit for the partners it holds,
// whatever the number of links searched for.
TEST(PartnerSearch, OneVisitPerNamespaceOneDumpOfEachKind) {
  fake::Kernel kernel;
  Namespace both = blue();
  both.links.push_back(veth(3, "eth1", 8, 0));
  both.addrs[3] = {addr(10, 0, 1, 2, 24)};
  Namespace green = blue();
  green.id = 6;
  kernel.named = {{"blue", both}, {"green", green}, {"red", Namespace{}}};
  Outcome outcome;
  const std::string written =
      searchFor(kernel, {veth0(), veth(8, "veth1", 3, 5), veth(9, "veth2", 2, 6), veth(10, "veth3", 2, 7)}, outcome);
  EXPECT_EQ(only(kernel.log, {"enter ", "links ", "addrs ", "routes ", "lookup "}),
            (std::vector<std::string>{"enter blue", "links blue", "addrs blue", "routes blue", "enter green",
                                      "links green", "lookup start 9"}));
  // green's link at veth2's partner index is eth0, whose parent is veth0,
  // not veth2: green holds no partner and is read no further, and veth2 is
  // asked after again (gone: the start namespace here holds no links).
  EXPECT_EQ(kernel.count("probe"), 1);
  EXPECT_NE(written.find("Peer in namespace: blue as eth1"), std::string::npos);
  EXPECT_TRUE(kernel.settled());
}

// Moves veth0's partner eth0 out of from into to at index, as the kernel
// does: veth0 then names to's namespace by id.
void moveEth0(fake::Kernel& k, const std::string& from, const std::string& to, int index, std::int32_t id) {
  auto& links = k.named[from].links;
  links.erase(std::remove_if(links.begin(), links.end(), [](const LinkInfo& l) { return l.name == "eth0"; }),
              links.end());
  if (auto there = k.named.find(to); there != k.named.end()) there->second.links.push_back(veth(index, "eth0", 7, 0));
  k.start.links[0].parentNamespaceId = id;
  k.start.links[0].parentIndex = static_cast<std::uint32_t>(index);
}

// The partner's namespace and index come from the start namespace's one
// link dump. Where a visit does not find the partner there, veth0 is asked
// for again and its partner followed, for three looks in all; the run's
// other partners cost nothing more.
TEST(PartnerSearch, APartnerThatMovedIsFollowed) {
  struct Case {
    const char* why;
    std::function<void(fake::Kernel&, const std::string& query)> meanwhile;
    std::string want;
    std::vector<std::string> entered;
    int lookups;
    int greenNamed = 1;  // how often green's id is asked
    std::string err = "";
    int status = 0;
  };
  const std::string inGreen =
      "   Veth interface\n   Peer in namespace: green as eth0\n   Interfaces in namespace: green\n"
      "     lo DOWN\n     eth0 UP\n";
  const std::string notFound = "   Veth interface\n" + kNotFound;
  int moves = 0;
  const Case cases[] = {
      {"moved once, between the dump and the visit",
       [](fake::Kernel& k, const std::string& q) {
         if (q == "scan") moveEth0(k, "blue", "green", 4, 6);
       },
       inGreen, {"enter blue", "enter green"}, 1},
      {"moved into a namespace that had no id when it was named: the kernel gives one as it reports the link",
       [](fake::Kernel& k, const std::string& q) {
         if (q == "scan") {
           k.named["green"].id = kNoNamespaceId;
           moveEth0(k, "blue", "green", 4, 6);
         }
         if (q == "lookup start 7") k.named["green"].id = 6;
       },
       inGreen, {"enter blue", "enter green"}, 1, 2},
      {"moved at every look: three looks, then the status says it could not be pinned down",
       [&moves](fake::Kernel& k, const std::string& q) {
         for (const char* ns : {"blue", "green"}) {
           const std::string other = std::string(ns) == "blue" ? "green" : "blue";
           if (q == std::string("links ") + ns) moveEth0(k, ns, other, 10 + ++moves, k.named[other].id);
         }
       },
       notFound, {"enter blue", "enter green", "enter blue"}, 3, 1,
       "lsnet: incomplete report: partner of veth0: still moving between namespaces after 3 looks\n", 1},
      {"the pair was deleted meanwhile",
       [](fake::Kernel& k, const std::string& q) {
         if (q != "scan") return;
         moveEth0(k, "blue", "gone", 4, 9);
         k.start.links.clear();
       },
       notFound, {"enter blue"}, 1},
      {"moved into a namespace that no entry names: the entry without an id is asked again",
       [](fake::Kernel& k, const std::string& q) {
         if (q != "scan") return;
         k.named["green"].id = kNoNamespaceId;
         moveEth0(k, "blue", "hidden", 4, 9);
       },
       notFound, {"enter blue"}, 1, 2},
      {"another veth in its place, and its link still names that place: nothing more to look at",
       [](fake::Kernel& k, const std::string& q) {
         if (q == "scan") k.named["blue"].links[1].parentNamespaceId = 4;
       },
       notFound, {"enter blue"}, 1},
      {"moved, and its link cannot be asked again",
       [](fake::Kernel& k, const std::string& q) {
         if (q != "scan") return;
         moveEth0(k, "blue", "green", 4, 6);
         k.start.lookupError[7] = sysError(EMFILE);
       },
       notFound, {"enter blue"}, 1, 1, "lsnet: incomplete report: partner of veth0: too many open files\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    fake::Kernel kernel;
    kernel.start.links = {veth0()};
    Namespace green;
    green.links = {link(1, "lo")};
    green.startId = {0, {}};
    green.id = 6;
    kernel.named = {{"blue", blue()}, {"green", green}};
    kernel.named["blue"].links.push_back(veth(3, "eth1", 8, 0));
    kernel.onQuery = [&](const std::string& q) { c.meanwhile(kernel, q); };
    Outcome outcome;
    // Another veth, whose partner stays in blue, is not asked after.
    const std::string written = searchFor(kernel, {veth0(), veth(8, "veth1", 3, 5)}, outcome);
    kernel.onQuery = nullptr;
    EXPECT_EQ(written.substr(0, written.find("   Veth interface", 1)), c.want);
    EXPECT_EQ(only(kernel.log, {"enter "}), c.entered);
    EXPECT_EQ(kernel.count("lookup start"), c.lookups);
    EXPECT_EQ(kernel.count("id green"), c.greenNamed);
    EXPECT_NE(written.find("Peer in namespace: blue as eth1"), std::string::npos);
    EXPECT_TRUE(kernel.settled());
    const Told t = told(outcome);
    EXPECT_EQ(t.err, c.err);
    EXPECT_EQ(t.status, c.status);
  }
}

TEST(ReportInterfaces, AddressesFromOneDumpAndNamesSafeOnATerminal) {
  fake::Kernel kernel;
  kernel.named = {{"blue", blue()}};
  kernel.start.links = {link(1, "lo", true), veth0(), veth(8, "v\x1b" "1", 3, 9)};
  kernel.start.links[0].mtu = 65536;
  kernel.start.links[1].hardwareAddress = {2, 0, 0, 0, 0, 0x41};
  kernel.start.links[1].mtu = 1500;
  kernel.start.addrs[1] = {addr(127, 0, 0, 1, 8)};
  kernel.start.addrs[8] = {addr(10, 9, 0, 2, 16), addr(10, 9, 0, 1, 16)};
  EXPECT_EQ(interfaceReport(kernel, {}, /*terminal=*/true),
            "lo   65536 UP\n   127.0.0.1/8\n\n"
            "veth0  02:00:00:00:00:41 1500 UP\n" + kBlueFound + "\n"
            "v?1   0 UP\n   10.9.0.2/16\n   10.9.0.1/16\n   Veth interface\n" + kNotFound + "\n");
  EXPECT_EQ(kernel.count("addrs start"), 1);
  EXPECT_EQ(kernel.count("scan"), 1);

  // The filter picks blocks by exact name, in the kernel's order, and a
  // veth it leaves out is not searched for.
  EXPECT_EQ(interfaceReport(kernel, {"lo", "veth"}, false), "lo   65536 UP\n   127.0.0.1/8\n\n");
  EXPECT_EQ(kernel.count("enter "), 1);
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
    kernel.start.links = {veth0()};
    kernel.start.links[0].hardwareAddress = {2, 0, 0, 0, 0, 0x41};
    kernel.start.links[0].mtu = 1500;
    kernel.start.addrs[7] = {addr(10, 0, 0, 1, 24)};
    EXPECT_EQ(interfaceReport(kernel, {}, /*terminal=*/true, c.depth),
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

// A route's device comes from the link dump; only an index the dump does
// not hold is looked up, once whatever the number of its routes, and index
// 0 is the empty device without a question.
TEST(ReportMainRoutes, DevicesFromTheDumpAndLookupsOnlyForTheRest) {
  fake::Kernel kernel;
  kernel.start.links = {link(2, "eth0")};
  kernel.start.madeSince[4] = link(4, "new0");
  const std::optional<std::array<std::uint8_t, 4>> gw = std::array<std::uint8_t, 4>{192, 168, 1, 1};
  kernel.start.routes = {RouteInfo{{0, 0, 0, 0}, 0, gw, std::nullopt, 2},
                         RouteInfo{{10, 9, 0, 0}, 16, std::nullopt, std::nullopt, 0},
                         RouteInfo{{10, 4, 0, 0}, 16, std::nullopt, std::nullopt, 4},
                         RouteInfo{{10, 5, 0, 0}, 16, std::nullopt, std::nullopt, 4},
                         RouteInfo{{10, 6, 0, 0}, 16, std::nullopt, std::nullopt, 6}};
  const auto section = [&kernel](Outcome& outcome) {
    Snapshot start;
    {
      auto connection = kernel.connect();
      start.readLinks(*connection.value);
      start.readRoutes(*connection.value);
    }
    std::string written;
    Output out(written, false);
    reportMainRoutes(out, outcome, start);
    out.flush();
    return written;
  };
  Outcome outcome;
  EXPECT_EQ(section(outcome),
            "Routes in main namespace:\n  0.0.0.0/0 via 192.168.1.1 dev eth0 \n  10.9.0.0/16   \n"
            "  10.4.0.0/16  dev new0 \n  10.5.0.0/16  dev new0 \n  10.6.0.0/16   \n\n");
  EXPECT_EQ(only(kernel.log, {"lookup "}), (std::vector<std::string>{"lookup start 4", "lookup start 6"}));
  EXPECT_EQ(told(outcome).status, 0);

  kernel.start.routesError = sysError(EAGAIN);
  Outcome failed;
  EXPECT_EQ(section(failed), "Routes in main namespace:\n\n");
  EXPECT_EQ(told(failed).err, "lsnet: incomplete report: routes in main namespace: resource temporarily unavailable\n");
}

}  // namespace
