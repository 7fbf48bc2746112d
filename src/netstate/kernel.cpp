#include "netstate/kernel.h"

#include "netstate/queries.h"

Result<std::vector<LinkInfo>> SystemKernel::listLinks() { return ::listLinks(); }
Result<std::vector<AddrInfo>> SystemKernel::listAddrs(const LinkInfo& link) { return ::listAddrs(link); }
Result<std::vector<RouteInfo>> SystemKernel::listRoutes() { return ::listRoutes(); }
Result<LinkInfo> SystemKernel::linkByIndex(std::uint32_t index) { return ::linkByIndex(index); }
Result<std::int32_t> SystemKernel::namespaceIdOf(NamespaceHandle target) { return ::namespaceIdOf(target); }

Result<NamespaceHandle> SystemKernel::currentNamespace() { return ::currentNamespace(); }
Result<std::vector<std::string>> SystemKernel::readNamespaceEntries(const std::string& dir) {
  return ::readNamespaceEntries(dir);
}
Result<NamespaceHandle> SystemKernel::openNamespace(std::string_view dir, std::string_view name) {
  return ::openNamespace(dir, name);
}
Error SystemKernel::enterNamespace(NamespaceHandle handle) { return ::enterNamespace(handle); }
Error SystemKernel::closeNamespace(NamespaceHandle& handle) { return ::closeNamespace(handle); }
Result<bool> SystemKernel::sameNamespace(NamespaceHandle a, NamespaceHandle b) {
  return ::sameNamespace(a, b);
}
