// The real kernel. Each query is its request, one exchange (made again where
// the answer was lost or interrupted, see runQuery) and the collector over
// the decode function of its records; the namespace calls are
// netstate/namespace.h's.
#pragma once

#include <memory>

#include "netstate/exchange.h"
#include "netstate/kernel.h"

// The queries over one exchange: a socket's, or one that a test gives.
class SystemQueries final : public Queries {
 public:
  explicit SystemQueries(Exchange& exchange) : exchange_(&exchange) {}
  explicit SystemQueries(std::unique_ptr<Exchange> owned) : owned_(std::move(owned)), exchange_(owned_.get()) {}

  Result<std::vector<LinkInfo>> listLinks() override;
  Result<AddressBook> listAddrs() override;
  Result<std::vector<RouteInfo>> listRoutes() override;
  Result<LinkInfo> linkByIndex(std::uint32_t index) override;
  Result<std::int32_t> namespaceIdOf(NamespaceHandle target) override;

 private:
  std::unique_ptr<Exchange> owned_;
  Exchange* exchange_;
};

class SystemKernel final : public Kernel {
 public:
  Result<std::unique_ptr<Queries>> connect() override;

  Result<NamespaceHandle> currentNamespace() override;
  Result<std::vector<std::string>> readNamespaceEntries(const std::string& dir) override;
  Result<NamespaceHandle> openNamespace(std::string_view dir, std::string_view name) override;
  Error enterNamespace(NamespaceHandle handle) override;
  Error closeNamespace(NamespaceHandle& handle) override;
  Result<NamespaceIdentity> identifyNamespace(NamespaceHandle handle) override;
  bool linksIntoProc(std::string_view dir, std::string_view name) override;
  bool holdsAdminCapability() override;
};
