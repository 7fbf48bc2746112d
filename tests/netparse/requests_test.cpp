#include "netparse/requests.h"

#include <gtest/gtest.h>
#include <linux/if_addr.h>
#include <linux/if_link.h>
#include <linux/net_namespace.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "netparse/netlink_builders.h"

using namespace nlb;

namespace {

V bytesOf(const Request& r) { return V(r.bytes().begin(), r.bytes().end()); }

// A value can be appended only where it fits with its padding: a request
// that would outgrow Request does not compile, so none can lose a part.
template <class Builder, class T>
concept CanAppend = requires(const Builder& b, const T& value) { b.append(value); };
constexpr std::size_t kFull = Request::kCapacity;
static_assert(CanAppend<RequestBuilder<0>, nlmsghdr>);
static_assert(CanAppend<RequestBuilder<kFull - 8>, std::uint64_t>);
static_assert(CanAppend<RequestBuilder<kFull - 4>, std::uint8_t>);
static_assert(!CanAppend<RequestBuilder<kFull - 4>, std::uint64_t>);
static_assert(!CanAppend<RequestBuilder<kFull>, std::uint8_t>);
static_assert(!CanAppend<RequestBuilder<0>, std::array<std::uint8_t, kFull + 1>>);
static_assert(RequestBuilder<0>::kSizeWith<rtgenmsg> == 4, "a one-byte body is padded to 4");

// Each request is what the kernel reads: a header whose nlmsg_len covers the
// whole message, the fixed body and the attributes, laid out as the builders
// of the tests lay out the kernel's own messages.
TEST(Requests, BytesOnTheWire) {
  ifinfomsg link{};
  link.ifi_family = AF_UNSPEC;
  ifinfomsg lookup = link;
  lookup.ifi_index = 7;
  ifaddrmsg addr{};
  addr.ifa_family = AF_INET;
  rtmsg route{};
  route.rtm_family = AF_INET;
  const V mask = attr(IFLA_EXT_MASK, u32(RTEXT_FILTER_VF));

  struct Case {
    const char* why;
    Request request;
    V want;
  };
  const Case cases[] = {
      {"link dump", linkDumpRequest(), msg(RTM_GETLINK, NLM_F_REQUEST | NLM_F_DUMP, 0, 0, cat({raw(link), mask}))},
      {"link lookup", linkLookupRequest(7), msg(RTM_GETLINK, NLM_F_REQUEST, 0, 0, cat({raw(lookup), mask}))},
      {"index above INT32_MAX stays its bits", linkLookupRequest(0xfffffffe),
       [&] {
         ifinfomsg big = link;
         big.ifi_index = -2;
         return msg(RTM_GETLINK, NLM_F_REQUEST, 0, 0, cat({raw(big), mask}));
       }()},
      {"address dump", addrDumpRequest(), msg(RTM_GETADDR, NLM_F_REQUEST | NLM_F_DUMP, 0, 0, raw(addr))},
      {"route dump", routeDumpRequest(), msg(RTM_GETROUTE, NLM_F_REQUEST | NLM_F_DUMP, 0, 0, raw(route))},
      {"namespace id", namespaceIdRequest(5),
       msg(RTM_GETNSID, NLM_F_REQUEST, 0, 0, cat({pad4(V{AF_UNSPEC}), attr(NETNSA_FD, u32(5))}))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(bytesOf(c.request), c.want);
  }
}

}  // namespace
