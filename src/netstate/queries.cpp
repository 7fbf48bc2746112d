/*
 * Runs the kernel queries as free functions over a given exchange. Each one pairs a request with a
 * collector and lets runQuery carry both through: listings use Repeat::dump with a ListCollector,
 * lookups use Repeat::lookup with a LookupCollector.
 */
#include "netstate/queries.h"

#include <sys/socket.h>

#include <cerrno>

#include "netparse/collector.h"
#include "netparse/families.h"
#include "netparse/nsid.h"
#include "netparse/requests.h"

static_assert(kFamilyUnspec == AF_UNSPEC && kFamilyIPv4 == AF_INET && kFamilyIPv6 == AF_INET6);

Result<std::vector<LinkInfo>> listLinks(ExchangeRef exchange) {
  Request request = linkDumpRequest();
  return runQuery(exchange, request.bytes(), Repeat::dump, [] { return ListCollector([](Bytes p) { return decodeLinkMessage(p); }); });
}

Result<std::vector<AddrInfo>> listAddrs(const LinkInfo& link, ExchangeRef exchange) {
  Request request = addrDumpRequest();
  // The request names no link, so the wanted index goes to the decoder with each message. It is
  // copied into the decoder, while link itself is borrowed until runQuery returns.
  return runQuery(exchange, request.bytes(), Repeat::dump, [&link] {
    return ListCollector([index = link.index](Bytes p) { return readAddrMessage(p, index); });
  });
}

Result<std::vector<RouteInfo>> listRoutes(ExchangeRef exchange) {
  Request request = routeDumpRequest();
  return runQuery(exchange, request.bytes(), Repeat::dump, [] { return ListCollector([](Bytes p) { return decodeRouteMessage(p); }); });
}

Result<LinkInfo> linkByIndex(std::uint32_t index, ExchangeRef exchange) {
  Request request = linkLookupRequest(index);
  return runQuery(exchange, request.bytes(), Repeat::lookup, [] { return LookupCollector([](Bytes p) { return decodeLinkMessage(p); }, ENODEV); });
}

Result<std::int32_t> namespaceIdOf(NamespaceHandle target, ExchangeRef exchange) {
  // A negative handle is answered here with EBADF, before a request is built.
  if (target < 0) return {0, sysError(EBADF)};
  Request request = namespaceIdRequest(target);
  return runQuery(exchange, request.bytes(), Repeat::lookup, [] {
    return LookupCollector([](Bytes p) { return decodeNamespaceIdMessage(p); }, ENODATA);
  });
}
