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
#include "netstate/namespace.h"

class Kernel {
 public:
  virtual ~Kernel() = default;

  // The queries, for the namespace the thread is in (see netstate/queries.h).
  virtual Result<std::vector<LinkInfo>> listLinks() = 0;
  virtual Result<std::vector<AddrInfo>> listAddrs(const LinkInfo& link) = 0;
  virtual Result<std::vector<RouteInfo>> listRoutes() = 0;
  virtual Result<LinkInfo> linkByIndex(std::uint32_t index) = 0;
  virtual Result<std::int32_t> namespaceIdOf(NamespaceHandle target) = 0;

  // The named namespaces and their handles (see netstate/namespace.h).
  virtual Result<NamespaceHandle> currentNamespace() = 0;
  virtual Result<std::vector<std::string>> readNamespaceEntries(const std::string& dir) = 0;
  virtual Result<NamespaceHandle> openNamespace(std::string_view dir, std::string_view name) = 0;
  virtual Error enterNamespace(NamespaceHandle handle) = 0;
  virtual Error closeNamespace(NamespaceHandle& handle) = 0;
  virtual Result<bool> sameNamespace(NamespaceHandle a, NamespaceHandle b) = 0;
};

// The real kernel: every call is the function of the same name.
class SystemKernel final : public Kernel {
 public:
  Result<std::vector<LinkInfo>> listLinks() override;
  Result<std::vector<AddrInfo>> listAddrs(const LinkInfo& link) override;
  Result<std::vector<RouteInfo>> listRoutes() override;
  Result<LinkInfo> linkByIndex(std::uint32_t index) override;
  Result<std::int32_t> namespaceIdOf(NamespaceHandle target) override;
  Result<NamespaceHandle> currentNamespace() override;
  Result<std::vector<std::string>> readNamespaceEntries(const std::string& dir) override;
  Result<NamespaceHandle> openNamespace(std::string_view dir, std::string_view name) override;
  Error enterNamespace(NamespaceHandle handle) override;
  Error closeNamespace(NamespaceHandle& handle) override;
  Result<bool> sameNamespace(NamespaceHandle a, NamespaceHandle b) override;
};
