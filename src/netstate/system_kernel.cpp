/*
 * Answers questions about links, addresses, routes and namespace ids over netlink. connect() opens
 * a socket and wraps it in a query object, whose methods build a request and pass it through
 * listing() for dumps or lookup() for single answers. Connections receive into the same buffer_,
 * so one must be finished with before the next is used. The namespace calls go straight to the
 * free functions of the same names.
 */
#include "netstate/system_kernel.h"

#include <sys/socket.h>

#include <cerrno>

#include "netparse/collector.h"
#include "netparse/families.h"
#include "netparse/nsid.h"
#include "netparse/requests.h"

static_assert(kFamilyUnspec == AF_UNSPEC && kFamilyIPv4 == AF_INET && kFamilyIPv6 == AF_INET6);

namespace {

// A listing: request, made again as runQuery says, into a ListCollector
// over decode.
template <class Decode>
auto listing(Exchange& exchange, Request request, Decode decode) {
  // A factory rather than a collector is passed, so that a repeated dump can start empty instead
  // of adding to an interrupted one's records.
  return runQuery(exchange, request.bytes(), Repeat::dump, [&decode] { return ListCollector(decode); });
}

// A lookup: request, made once (again only for a datagram too large), into a
// LookupCollector over decode that fails with missing when no message came.
template <class Decode>
auto lookup(Exchange& exchange, Request request, Decode decode, int missing) {
  return runQuery(exchange, request.bytes(), Repeat::lookup,
                  [&decode, missing] { return LookupCollector(decode, missing); });
}

}  // namespace

Result<std::vector<LinkInfo>> SystemQueries::listLinks() {
  return listing(*exchange_, linkDumpRequest(), [](Bytes p) { return decodeLinkMessage(p); });
}

Result<AddressBook> SystemQueries::listAddrs() {
  // The error travels beside the book, so the addresses of an interrupted dump still reach the
  // caller.
  auto dumped = listing(*exchange_, addrDumpRequest(), [](Bytes p) { return readAddrMessage(p); });
  return {AddressBook(std::move(dumped.value)), dumped.error};
}

Result<std::vector<RouteInfo>> SystemQueries::listRoutes() {
  return listing(*exchange_, routeDumpRequest(), [](Bytes p) { return decodeRouteMessage(p); });
}

Result<LinkInfo> SystemQueries::linkByIndex(std::uint32_t index) {
  return lookup(*exchange_, linkLookupRequest(index), [](Bytes p) { return decodeLinkMessage(p); }, ENODEV);
}

Result<std::int32_t> SystemQueries::namespaceIdOf(NamespaceHandle target) {
  // The 0 is no answer, since 0 is also a valid id: callers must check the error first.
  if (target < 0) return {0, sysError(EBADF)};
  return lookup(*exchange_, namespaceIdRequest(target), [](Bytes p) { return decodeNamespaceIdMessage(p); },
                ENODATA);
}

Result<std::unique_ptr<Queries>> SystemKernel::connect() {
  auto socket = NetlinkSocket::open();
  if (!socket.ok()) return {nullptr, socket.error};
  // Built in place, as exchange_ points into the object itself.
  return {std::make_unique<SystemQueries>(std::move(socket.value), buffer_), {}};
}

// Without the leading ::, the name would find this member and recurse without end.
Result<NamespaceHandle> SystemKernel::currentNamespace() { return ::currentNamespace(); }
Result<std::vector<std::string>> SystemKernel::readNamespaceEntries(const std::string& dir) {
  return ::readNamespaceEntries(dir);
}
Result<NamespaceHandle> SystemKernel::openNamespace(std::string_view dir, std::string_view name) {
  return ::openNamespace(dir, name);
}
Error SystemKernel::enterNamespace(NamespaceHandle handle) noexcept { return ::enterNamespace(handle); }
Error SystemKernel::closeNamespace(NamespaceHandle& handle) noexcept { return ::closeNamespace(handle); }
Result<NamespaceIdentity> SystemKernel::identifyNamespace(NamespaceHandle handle) {
  return ::identifyNamespace(handle);
}
bool SystemKernel::linksIntoProc(std::string_view dir, std::string_view name) {
  return ::linksIntoProc(dir, name);
}
bool SystemKernel::holdsAdminCapability() { return ::holdsAdminCapability(); }
