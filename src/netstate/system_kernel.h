// The real kernel. Each query is its request, one exchange (made again where
// the answer was lost or interrupted, see runQuery) and the collector over
// the decode function of its records; the namespace calls are
// netstate/namespace.h's.
#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "netstate/exchange.h"
#include "netstate/kernel.h"

// The queries over one exchange: a socket's, or one that a test gives.
class SystemQueries final : public Queries {
 public:
  explicit SystemQueries(Exchange& exchange) : exchange_(&exchange) {}
  SystemQueries(NetlinkSocket socket, ReceiveBuffer& buffer)
      : socket_(std::in_place, std::move(socket), buffer), exchange_(&*socket_) {}
  SystemQueries(const SystemQueries&) = delete;
  SystemQueries& operator=(const SystemQueries&) = delete;

  Result<std::vector<LinkInfo>> listLinks() override;
  Result<AddressBook> listAddrs() override;
  Result<std::vector<RouteInfo>> listRoutes() override;
  Result<LinkInfo> linkByIndex(std::uint32_t index) override;
  Result<std::int32_t> namespaceIdOf(NamespaceHandle target) override;

 private:
  std::optional<SocketExchange> socket_;
  Exchange* exchange_;
};

class SystemKernel final : public Kernel {
 public:
  SystemKernel() = default;
  SystemKernel(const SystemKernel&) = delete;
  SystemKernel& operator=(const SystemKernel&) = delete;

  Result<std::unique_ptr<Queries>> connect() override;

  Result<NamespaceHandle> currentNamespace() override;
  Result<std::vector<std::string>> readNamespaceEntries(const std::string& dir) override;
  Result<NamespaceHandle> openNamespace(std::string_view dir, std::string_view name) override;
  Error enterNamespace(NamespaceHandle handle) noexcept override;
  Error closeNamespace(NamespaceHandle& handle) noexcept override;
  Result<NamespaceIdentity> identifyNamespace(NamespaceHandle handle) override;
  bool linksIntoProc(std::string_view dir, std::string_view name) override;
  bool holdsAdminCapability() override;

 private:
  // Every connection's answers, one connection after another.
  ReceiveBuffer buffer_;
};
