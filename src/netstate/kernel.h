// What the report asks of the kernel, as one interface: the queries, the
// directory of named namespaces, and the namespace handles. The report runs
// against SystemKernel; its tests give a fake and check the bytes written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "netparse/addr.h"
#include "base/error.h"
#include "netparse/link.h"
#include "netparse/route.h"
#include "netstate/exchange.h"
#include "netstate/namespace.h"

class Kernel {
 public:
  virtual ~Kernel() = default;

  // The queries. Each answers for the network namespace the calling thread
  // is in at the moment of the call. A dump whose every attempt was
  // interrupted gives the records of the last attempt beside the
  // interruption error; any other failure gives no records.

  // All links, in the kernel's order.
  virtual Result<std::vector<LinkInfo>> listLinks() = 0;
  // The same dump as listLinks, with only the keys of its links decoded and
  // its bytes kept: decodeAll() of the dump gives what listLinks would.
  virtual Result<LinkDump> listLinkKeys() = 0;
  // The IPv4 addresses of link, in the kernel's order, from a dump of every
  // link's addresses.
  virtual Result<std::vector<AddrInfo>> listAddrs(const LinkInfo& link) = 0;
  // The main-table IPv4 routes, in the kernel's order.
  virtual Result<std::vector<RouteInfo>> listRoutes() = 0;
  // The link with this index, from a lookup of its own, never repeated for
  // an interruption; any outcome but exactly one decodable link message is
  // a failure. The kernel's own refusal (ENODEV for no such link; index 0
  // always gets one) comes as a kernel error.
  virtual Result<LinkInfo> linkByIndex(std::uint32_t index) = 0;
  // The id that the calling thread's namespace gives the namespace of
  // target, or kNoNamespaceId when it has given it none; a lookup, which
  // gives no id where there was none. EBADF for a handle of -1.
  virtual Result<std::int32_t> namespaceIdOf(NamespaceHandle target) = 0;

  // The named namespaces and their handles (see netstate/namespace.h).
  virtual Result<NamespaceHandle> currentNamespace() = 0;
  virtual Result<NamespaceEntries> readNamespaceEntries(const std::string& dir) = 0;
  virtual Result<NamespaceHandle> openNamespace(std::string_view dir, std::string_view name) = 0;
  virtual Error enterNamespace(NamespaceHandle handle) = 0;
  virtual Error closeNamespace(NamespaceHandle& handle) = 0;
  virtual Result<bool> sameNamespace(NamespaceHandle a, NamespaceHandle b) = 0;
};

// The real kernel. Each query is its request, one exchange (made again where
// the answer was lost or interrupted, see runQuery) and the collector over
// the decode function of its records. The exchange is the kernel's socket,
// or one that a test gives; the namespace calls are netstate/namespace.h's.
class SystemKernel final : public Kernel {
 public:
  SystemKernel() = default;
  explicit SystemKernel(Exchange& exchange) : exchange_(&exchange) {}
  SystemKernel(const SystemKernel&) = delete;
  SystemKernel& operator=(const SystemKernel&) = delete;

  Result<std::vector<LinkInfo>> listLinks() override;
  Result<LinkDump> listLinkKeys() override;
  Result<std::vector<AddrInfo>> listAddrs(const LinkInfo& link) override;
  Result<std::vector<RouteInfo>> listRoutes() override;
  Result<LinkInfo> linkByIndex(std::uint32_t index) override;
  Result<std::int32_t> namespaceIdOf(NamespaceHandle target) override;

  Result<NamespaceHandle> currentNamespace() override;
  Result<NamespaceEntries> readNamespaceEntries(const std::string& dir) override;
  Result<NamespaceHandle> openNamespace(std::string_view dir, std::string_view name) override;
  Error enterNamespace(NamespaceHandle handle) override;
  Error closeNamespace(NamespaceHandle& handle) override;
  Result<bool> sameNamespace(NamespaceHandle a, NamespaceHandle b) override;

 private:
  SocketExchange socket_;
  Exchange* exchange_ = &socket_;
};
