// The kernel queries: each is a request, one exchange (made again where the
// answer was lost or interrupted, see runQuery) and the collector that turns
// the answer into records. Each answers for the network namespace the calling
// thread is in at the moment of the call. The exchange parameter is for tests.
#pragma once

#include <cstdint>
#include <vector>

#include "netparse/addr.h"
#include "netparse/error.h"
#include "netparse/link.h"
#include "netparse/route.h"
#include "netstate/exchange.h"
#include "netstate/namespace.h"

// All links, in the kernel's order. When every attempt of the dump was
// interrupted, the links of the last come with the interruption error; on
// any other failure the list is empty.
Result<std::vector<LinkInfo>> listLinks(ExchangeRef exchange = kKernelExchange);

// The IPv4 addresses of link, in the kernel's order, from a dump of every
// link's addresses. When every attempt of the dump was interrupted, the
// addresses of the last come with the interruption error; on any other
// failure the list is empty.
Result<std::vector<AddrInfo>> listAddrs(const LinkInfo& link, ExchangeRef exchange = kKernelExchange);

// The main-table IPv4 routes in the kernel's order. When every attempt of
// the dump was interrupted, the routes of the last come with the
// interruption error; on any other failure the list is empty.
Result<std::vector<RouteInfo>> listRoutes(ExchangeRef exchange = kKernelExchange);

// The link with this index, looked up with its own request (a lookup, never
// repeated for an interruption); any outcome but exactly one decodable link
// message is a failure. The kernel's own refusal (ENODEV for no such link;
// index 0 always gets one) comes as a kernel error.
Result<LinkInfo> linkByIndex(std::uint32_t index, ExchangeRef exchange = kKernelExchange);

// The id that the calling thread's namespace gives the namespace of target,
// or kNoNamespaceId when it has given it none; a lookup that gives no id
// where there was none. EBADF for a handle of -1.
Result<std::int32_t> namespaceIdOf(NamespaceHandle target, ExchangeRef exchange = kKernelExchange);
