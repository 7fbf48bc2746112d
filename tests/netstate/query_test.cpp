// The queries of SystemKernel: over a fake exchange that plays one scripted
// answer per attempt, and a few over the real kernel.
#include <dirent.h>
#include <gtest/gtest.h>
#include <linux/if_addr.h>
#include <linux/net_namespace.h>
#include <net/if.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "netparse/netlink_builders.h"
#include "netparse/nsid.h"
#include "netparse/requests.h"
#include "netstate/exchange.h"
#include "netstate/system_kernel.h"

using namespace nlb;

namespace {

// One scripted exchange: the payloads it delivers and how it ends. The two are independent, so an
// attempt can deliver records and still fail.
struct Attempt {
  std::vector<V> payloads;
  Exchanged end;
};

// Plays attempts in order, one per exchange; past the script every exchange
// fails, so a query that asks once too often shows it.
class FakeExchange final : public Exchange {
 public:
  explicit FakeExchange(std::vector<Attempt> script) : script_(std::move(script)) {}
  // Payloads reach the sink before the end is returned, as a query must cope with: it has already
  // taken in records when it learns that the attempt was interrupted or lost.
  Exchanged run(std::span<std::uint8_t> /*request*/, Answer::PayloadSink onPayload) override {
    // Counted before the script's length is checked, so calls() also includes exchanges made past
    // the script.
    const std::size_t at = calls_++;
    if (at >= script_.size()) return {sysError(ENOTRECOVERABLE)};
    for (const V& p : script_[at].payloads) onPayload(p);
    return script_[at].end;
  }
  int calls() const { return static_cast<int>(calls_); }

 private:
  std::vector<Attempt> script_;
  std::size_t calls_ = 0;
};

// The three ends that steer repetition. kTooLarge differs from a plain EINVAL by its second field:
// with the flag the query is made again, without it EINVAL is final.
const Exchanged kWhole{};
const Exchanged kInterrupted{interruptedError()};
const Exchanged kTooLarge{sysError(EINVAL), true};

V link(int index, const char* name) { return cat({ifinfo(index, IFF_UP), attr(IFLA_IFNAME, cstr(name))}); }
// Builds an address message for 10.0.0.last/24 on the link index, so the last byte tells which
// attempt a result came from.
V address(int index, std::uint8_t last) {
  return cat({nlb::ifaddr(AF_INET, 24, index), attr(IFA_ADDRESS, {10, 0, 0, last})});
}
// Builds a main-table route to 10.0.third.0/24; the third byte, dst[2] once decoded, tells the
// attempts apart.
V route(std::uint8_t third) {
  return cat({rtmsgHeader(AF_INET, 24, RT_TABLE_MAIN), attr(RTA_DST, {10, 0, third, 0})});
}

std::vector<std::string> names(const std::vector<LinkInfo>& links) {
  std::vector<std::string> out;
  for (const auto& l : links) out.push_back(l.name);
  return out;
}

TEST(Query, InterruptedDumpIsMadeAgain) {
  // Each later attempt sees a state that has moved on; only the answer of the
  // attempt that is taken may show, never a mix.
  FakeExchange twice({{{link(1, "lo"), link(2, "old")}, kInterrupted},
                    {{link(1, "lo")}, kInterrupted},
                    {{link(1, "lo"), link(3, "new")}, kWhole}});
  // The queries object is a temporary working on the fake by reference, so calls() can still be
  // read from the fake afterwards.
  auto links = SystemQueries(twice).listLinks();
  EXPECT_TRUE(links.ok());
  EXPECT_EQ(names(links.value), (std::vector<std::string>{"lo", "new"}));
  EXPECT_EQ(twice.calls(), 3);

  // Only the fourth answer also holds eth0, so finding it in the result proves that the last
  // attempt was kept and not the first. The script's length of 4 has to match kDumpAttempts: were
  // the limit higher, a fifth exchange would end in ENOTRECOVERABLE instead of an interruption.
  std::vector<Attempt> always(4, Attempt{{link(1, "lo")}, kInterrupted});
  always.back().payloads.push_back(link(2, "eth0"));
  FakeExchange four(always);
  links = SystemQueries(four).listLinks();
  EXPECT_EQ(four.calls(), kDumpAttempts);
  EXPECT_TRUE(isInterrupted(links.error));
  EXPECT_EQ(names(links.value), (std::vector<std::string>{"lo", "eth0"}));  // the last attempt's
}

// Makes the same two checks for addresses and routes as for links: a later whole answer replaces
// the interrupted one, and four interruptions give the last records together with the error.
TEST(Query, EveryDumpRepeatsAndKeepsTheLastAttemptAfterFourInterruptions) {
  FakeExchange addrsThenWhole({{{address(2, 1)}, kInterrupted}, {{address(2, 2), address(3, 9)}, kWhole}});
  auto addrs = SystemQueries(addrsThenWhole).listAddrs();
  ASSERT_TRUE(addrs.ok());
  ASSERT_EQ(addrs.value.of(2).size(), 1U);
  EXPECT_EQ(addrs.value.of(2)[0].addr.address[3], 2);
  EXPECT_EQ(addrs.value.of(3).size(), 1U);

  FakeExchange addrsAlways(std::vector<Attempt>(4, Attempt{{address(2, 1)}, kInterrupted}));
  addrs = SystemQueries(addrsAlways).listAddrs();
  EXPECT_EQ(addrsAlways.calls(), kDumpAttempts);
  EXPECT_TRUE(isInterrupted(addrs.error));
  // One address, not four: each attempt starts from an empty result, though all of them delivered
  // the same record.
  EXPECT_EQ(addrs.value.of(2).size(), 1U);

  FakeExchange routesThenWhole({{{route(1)}, kInterrupted}, {{route(2)}, kWhole}});
  auto routes = SystemQueries(routesThenWhole).listRoutes();
  ASSERT_TRUE(routes.ok());
  ASSERT_EQ(routes.value.size(), 1U);
  EXPECT_EQ(routes.value[0].dst[2], 2);

  FakeExchange routesAlways(std::vector<Attempt>(4, Attempt{{route(1)}, kInterrupted}));
  routes = SystemQueries(routesAlways).listRoutes();
  EXPECT_EQ(routesAlways.calls(), kDumpAttempts);
  EXPECT_TRUE(isInterrupted(routes.error));
  EXPECT_EQ(routes.value.size(), 1U);
}

// A lookup reports the interruption at once. The first script holds a whole answer as its second
// attempt, so a repeat would show up as success and as a second call.
TEST(Query, LookupsAreNotRepeatedForAnInterruption) {
  FakeExchange once({{{link(3, "eth0")}, kInterrupted}, {{link(3, "eth0")}, kWhole}});
  EXPECT_TRUE(isInterrupted(SystemQueries(once).linkByIndex(3).error));
  EXPECT_EQ(once.calls(), 1);

  FakeExchange nsid({{{}, kInterrupted}});
  EXPECT_TRUE(isInterrupted(SystemQueries(nsid).namespaceIdOf(5).error));
  EXPECT_EQ(nsid.calls(), 1);
}

TEST(Query, AnswerLostToATooLargeDatagramIsAskedForAgain) {
  // The records of the lost answer are dropped: nothing is listed twice.
  FakeExchange grows({{{link(1, "lo")}, kTooLarge}, {{link(1, "lo"), link(2, "big0")}, kWhole}});
  // Had the records of the lost attempt been kept, the list would be lo, lo, big0.
  auto links = SystemQueries(grows).listLinks();
  EXPECT_TRUE(links.ok());
  EXPECT_EQ(names(links.value), (std::vector<std::string>{"lo", "big0"}));

  // Unlike an interruption, a lost answer makes a lookup ask again too.
  FakeExchange lookup({{{}, kTooLarge}, {{link(2, "big0")}, kWhole}});
  auto one = SystemQueries(lookup).linkByIndex(2);
  EXPECT_TRUE(one.ok());
  EXPECT_EQ(one.value.name, "big0");

  // The state may keep growing; after a few tries the loss is the answer.
  FakeExchange never(std::vector<Attempt>(1 + kRegrowAttempts, Attempt{{link(1, "lo")}, kTooLarge}));
  // The first attempt and kRegrowAttempts repeats all lose their answer. The result is then empty,
  // whereas a dump that stays interrupted still returns its last records.
  links = SystemQueries(never).listLinks();
  EXPECT_EQ(never.calls(), 1 + kRegrowAttempts);
  EXPECT_EQ(links.error.sys, EINVAL);
  EXPECT_TRUE(links.value.empty());

  // A loss and an interruption are counted apart.
  FakeExchange both({{{}, kTooLarge}, {{link(1, "lo")}, kInterrupted}, {{link(1, "lo")}, kWhole}});
  // One repeat for the loss and one for the interruption make three calls, and the third answer is
  // whole.
  EXPECT_TRUE(SystemQueries(both).listLinks().ok());
  EXPECT_EQ(both.calls(), 3);
}

// A lookup succeeds only if the exchange ended well and delivered a single link message that
// decodes. No message gives ENODEV, while two messages or a broken one give EINVAL.
TEST(Query, LinkLookupWantsExactlyOneLink) {
  const V broken = cut(link(3, "eth0"), 4);
  struct Case {
    const char* why;
    Attempt answer;
    int sys;
    std::string name;
  };
  // In the last two cases the exchange's own error is the result. After EAGAIN the name stays
  // empty although eth0 had arrived, so a caller never sees a link beside an error.
  const Case cases[] = {
      {"one link", {{link(3, "eth0")}, kWhole}, 0, "eth0"},
      {"no link message", {{}, kWhole}, ENODEV, ""},
      {"two link messages", {{link(3, "eth0"), link(4, "eth1")}, kWhole}, EINVAL, ""},
      {"the one message does not decode", {{broken}, kWhole}, EINVAL, ""},
      {"the kernel refused the lookup", {{}, {kernelError(ENODEV)}}, ENODEV, ""},
      {"the exchange failed after the link came", {{link(3, "eth0")}, {sysError(EAGAIN)}}, EAGAIN, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    FakeExchange once({c.answer});
    auto r = SystemQueries(once).linkByIndex(3);
    EXPECT_EQ(r.error.sys, c.sys);
    EXPECT_EQ(r.value.name, c.name);
  }
}

// Builds the body of a namespace id answer: the one-byte address family padded to 4 bytes, where
// the attributes begin, then the attributes in the order given.
V nsidMessage(std::initializer_list<V> attrs) {
  V out = pad4(V{AF_UNSPEC});
  for (const V& a : attrs) out = cat({out, a});
  return out;
}

TEST(NamespaceId, DecodesTheIdOrFails) {
  struct Case {
    const char* why;
    V payload;
    int sys;
    std::int32_t id;
  };
  // The first NETNSA_NSID decides: a short one fails even if a good one follows, and of a longer
  // one only the first 4 bytes count, so i32(4) followed by i32(-1) gives 4. An unassigned id is a
  // success with the value kNoNamespaceId, and 0 is an ordinary id.
  const Case cases[] = {
      {"an id", nsidMessage({attr(NETNSA_NSID, i32(3))}), 0, 3},
      {"no id given yet", nsidMessage({attr(NETNSA_NSID, i32(NETNSA_NSID_NOT_ASSIGNED))}), 0, kNoNamespaceId},
      {"other attributes around it", nsidMessage({attr(NETNSA_CURRENT_NSID, i32(9)), attr(NETNSA_NSID, i32(0))}), 0,
       0},
      {"no NETNSA_NSID", nsidMessage({attr(NETNSA_CURRENT_NSID, i32(9))}), EINVAL, 0},
      {"NETNSA_NSID too short", nsidMessage({attr(NETNSA_NSID, {1, 0})}), EINVAL, 0},
      {"a short NETNSA_NSID fails, whatever follows",
       nsidMessage({attr(NETNSA_NSID, {1, 0}), attr(NETNSA_NSID, i32(3))}), EINVAL, 0},
      {"a longer NETNSA_NSID gives its first 4 bytes", nsidMessage({attr(NETNSA_NSID, cat({i32(4), i32(-1)}))}), 0, 4},
      {"header cut short", V{AF_UNSPEC, 0}, EINVAL, 0},
      {"torn attribute", cut(nsidMessage({attr(NETNSA_NSID, i32(3))}), 1), EINVAL, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto r = decodeNamespaceIdMessage(c.payload);
    EXPECT_EQ(r.error.sys, c.sys);
    // The id is compared only for successes; the 0 listed with failing cases is not checked.
    if (c.sys == 0) {
      EXPECT_EQ(r.value, c.id);
    }
  }

  // Around the decoder, namespaceIdOf wants exactly one message: none gives ENODATA, two give
  // EINVAL even though each decodes, and an error of the exchange is passed on.
  FakeExchange none({{{}, kWhole}});
  EXPECT_EQ(SystemQueries(none).namespaceIdOf(5).error.sys, ENODATA);
  FakeExchange two({{{nsidMessage({attr(NETNSA_NSID, i32(1))}), nsidMessage({attr(NETNSA_NSID, i32(2))})}, kWhole}});
  EXPECT_EQ(SystemQueries(two).namespaceIdOf(5).error.sys, EINVAL);
  FakeExchange refused({{{}, {sysError(EINVAL)}}});
  EXPECT_EQ(SystemQueries(refused).namespaceIdOf(5).error.sys, EINVAL);
}

// On the real kernel of the namespace the tests run in (no privilege needed):
// one socket serves a namespace's queries one after another, each reading
// only its own answer, whatever the one before it ended with.
TEST(KernelExchange, OneSocketServesEveryQueryOfANamespace) {
  SystemKernel kernel;
  auto connection = kernel.connect();
  if (!connection.ok()) GTEST_SKIP() << "no rtnetlink here";
  Queries& q = *connection.value;
  auto links = q.listLinks();
  ASSERT_TRUE(links.ok()) << errorText(links.error);
  ASSERT_FALSE(links.value.empty());
  // This is whichever link the kernel listed first; the name lo is not checked here.
  const auto lo = static_cast<std::uint32_t>(links.value.front().index);
  // Compares the whole error, not just its number, so it must be the kernel's refusal and not a
  // failure on this side.
  EXPECT_EQ(q.linkByIndex(0x7ffffff0).error, kernelError(ENODEV));
  EXPECT_EQ(q.linkByIndex(lo).value.index, links.value.front().index);
  EXPECT_EQ(q.namespaceIdOf(-1).error.sys, EBADF);
  EXPECT_TRUE(q.listAddrs().ok());
  EXPECT_TRUE(q.listRoutes().ok());
  // Repeats an earlier lookup after failures and dumps on the same socket; a leftover message from
  // any of them would show as a wrong name or an error.
  EXPECT_EQ(q.linkByIndex(lo).value.name, links.value.front().name);
  EXPECT_TRUE(q.listLinks().ok());
}

// A request the kernel does not answer (no NLM_F_REQUEST: the kernel drops
// it silently) leaves the receive waiting until its deadline, then EAGAIN.
TEST(KernelExchange, ReceiveThatWouldBlockWaitsForItsDeadline) {
  if (!SystemKernel().connect().ok()) GTEST_SKIP() << "no rtnetlink here";
  Request request = linkDumpRequest();
  nlmsghdr header{};
  // The header is copied out, changed and copied back, because a byte buffer need not be aligned
  // for an nlmsghdr.
  std::memcpy(&header, request.bytes().data(), sizeof header);
  header.nlmsg_flags = 0;
  std::memcpy(request.bytes().data(), &header, sizeof header);

  const auto start = std::chrono::steady_clock::now();
  int payloads = 0;
  auto socket = NetlinkSocket::open();
  ASSERT_TRUE(socket.ok()) << errorText(socket.error);
  ReceiveBuffer buffer;
  Exchanged e =
      socket.value.exchange(request.bytes(), buffer, [&](Bytes) { ++payloads; }, std::chrono::milliseconds(200));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(e.error.sys, EAGAIN);
  EXPECT_EQ(payloads, 0);
  // The clock was started before the socket was opened, so the time measured includes the opening
  // as well as the 200 ms wait.
  EXPECT_GE(waited, std::chrono::milliseconds(200));
  EXPECT_LT(waited, std::chrono::seconds(30)) << "the deadline was not kept";
}

// The count includes ".", ".." and the descriptor opendir itself holds. These are the same in
// every call, so only the difference between two counts means anything.
int openDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

// Reads the link table of the namespace the tests run in, through the real
// kernel: no privilege is needed and nothing on the host is changed. Skipped
// where netlink sockets are not available.
TEST(KernelSmoke, ListsLoopbackAndLooksItUp) {
  // Counted before the block below opens its connection. The block's end destroys connection and
  // system, so the second count must come after it.
  const int before = openDescriptors();
  {
  SystemKernel system;
  auto connection = system.connect();
  if (!connection.ok()) GTEST_SKIP() << "no rtnetlink here";
  Queries& kernel = *connection.value;
  Result<std::vector<LinkInfo>> links = kernel.listLinks();
  ASSERT_TRUE(links.ok()) << errorText(links.error);
  auto lo = std::find_if(links.value.begin(), links.value.end(),
                         [](const LinkInfo& l) { return l.name == "lo"; });
  ASSERT_NE(lo, links.value.end());
  EXPECT_TRUE(lo->hardwareAddress.empty());
  // A link without a more specific kind, such as loopback, is reported as "device".
  EXPECT_EQ(lo->kind, "device");

  Result<LinkInfo> again = kernel.linkByIndex(static_cast<std::uint32_t>(lo->index));
  ASSERT_TRUE(again.ok()) << again.error.sys;
  EXPECT_EQ(again.value.name, "lo");
  EXPECT_EQ(again.value.index, lo->index);

  // For index 0 some error is required but not which one; for an index that no link is expected to
  // have, it must be ENODEV.
  EXPECT_TRUE(kernel.linkByIndex(0).error);
  EXPECT_EQ(kernel.linkByIndex(0x7ffffff0).error.sys, ENODEV);
  }
  EXPECT_EQ(openDescriptors(), before) << "a socket was left open";
}

}  // namespace
