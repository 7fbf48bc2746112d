#include "netstate/kernel.h"

#include <sys/socket.h>

#include <cerrno>
#include <type_traits>

#include "netparse/collector.h"
#include "netparse/families.h"
#include "netparse/nsid.h"
#include "netparse/requests.h"

static_assert(kFamilyUnspec == AF_UNSPEC && kFamilyIPv4 == AF_INET && kFamilyIPv6 == AF_INET6);

namespace {

// A listing: request, made again as runQuery says, into a ListCollector
// over decode that keeps its records in a List (by default a vector). The
// decode functions are lambdas so that each is compiled into its
// collector's loop.
template <class List = void, class Decode>
auto listing(Exchange& exchange, Request request, Decode decode) {
  return runQuery(exchange, request.bytes(), Repeat::dump, [&decode] {
    if constexpr (std::is_void_v<List>) {
      return ListCollector(decode);
    } else {
      return ListCollector<Decode, List>(decode);
    }
  });
}

// A lookup: request, made once (again only for a datagram too large), into a
// LookupCollector over decode that fails with missing when no message came.
template <class Decode>
auto lookup(Exchange& exchange, Request request, Decode decode, int missing) {
  return runQuery(exchange, request.bytes(), Repeat::lookup,
                  [&decode, missing] { return LookupCollector(decode, missing); });
}

}  // namespace

Result<std::vector<LinkInfo>> SystemKernel::listLinks() {
  return listing(*exchange_, linkDumpRequest(), [](Bytes p) { return decodeLinkMessage(p); });
}

Result<LinkDump> SystemKernel::listLinkKeys() {
  return listing<LinkDump>(*exchange_, linkDumpRequest(), [](Bytes p) { return readLinkMessage(p); });
}

Result<std::vector<AddrInfo>> SystemKernel::listAddrs(const LinkInfo& link) {
  return listing(*exchange_, addrDumpRequest(), [index = link.index](Bytes p) { return readAddrMessage(p, index); });
}

Result<std::vector<RouteInfo>> SystemKernel::listRoutes() {
  return listing(*exchange_, routeDumpRequest(), [](Bytes p) { return decodeRouteMessage(p); });
}

Result<LinkInfo> SystemKernel::linkByIndex(std::uint32_t index) {
  return lookup(*exchange_, linkLookupRequest(index), [](Bytes p) { return decodeLinkMessage(p); }, ENODEV);
}

Result<std::int32_t> SystemKernel::namespaceIdOf(NamespaceHandle target) {
  if (target < 0) return {0, sysError(EBADF)};
  return lookup(*exchange_, namespaceIdRequest(target), [](Bytes p) { return decodeNamespaceIdMessage(p); },
                ENODATA);
}

Result<NamespaceHandle> SystemKernel::currentNamespace() { return ::currentNamespace(); }
Result<NamespaceEntries> SystemKernel::readNamespaceEntries(const std::string& dir) {
  return ::readNamespaceEntries(dir);
}
Result<NamespaceHandle> SystemKernel::openNamespace(std::string_view dir, std::string_view name) {
  return ::openNamespace(dir, name);
}
Error SystemKernel::enterNamespace(NamespaceHandle handle) { return ::enterNamespace(handle); }
Error SystemKernel::closeNamespace(NamespaceHandle& handle) { return ::closeNamespace(handle); }
Result<bool> SystemKernel::sameNamespace(NamespaceHandle a, NamespaceHandle b) { return ::sameNamespace(a, b); }
