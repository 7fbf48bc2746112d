// What the report asks of the kernel, as one interface: the queries of one
// namespace, the directory of named namespaces, and the namespace handles.
// The report runs against SystemKernel (netstate/system_kernel.h); its tests
// give a fake and check the bytes written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "netparse/addr.h"
#include "netparse/link.h"
#include "netparse/route.h"
#include "netstate/namespace.h"

// The queries of one namespace, over one connection that answers for the
// namespace the thread was in when it was made, for as long as it lives. A
// dump whose every attempt was interrupted gives the records of the last
// attempt beside the interruption error; any other failure gives no records.
class Queries {
 public:
  virtual ~Queries() = default;

  // All links, in the kernel's order.
  virtual Result<std::vector<LinkInfo>> listLinks() = 0;
  // Every link's IPv4 addresses, from one dump.
  virtual Result<AddressBook> listAddrs() = 0;
  // The main-table IPv4 routes, in the kernel's order.
  virtual Result<std::vector<RouteInfo>> listRoutes() = 0;
  // The link with this index, from a lookup of its own, never repeated for
  // an interruption; any outcome but exactly one decodable link message is
  // a failure. The kernel's own refusal (ENODEV for no such link) comes as a
  // kernel error.
  virtual Result<LinkInfo> linkByIndex(std::uint32_t index) = 0;
  // The id that this namespace gives the namespace of target, or
  // kNoNamespaceId when it has given it none; a lookup, which gives no id
  // where there was none. A target that is no network namespace is the
  // kernel's EINVAL.
  virtual Result<std::int32_t> namespaceIdOf(NamespaceHandle target) = 0;
};

class Kernel {
 public:
  virtual ~Kernel() = default;

  // A connection in the namespace the calling thread is in now; the error
  // of the socket that could not be made. It may use the kernel's storage:
  // it must not outlive the kernel.
  virtual Result<std::unique_ptr<Queries>> connect() = 0;

  // The named namespaces, their handles and the thread's privileges (see
  // netstate/namespace.h). enterNamespace and closeNamespace also run on
  // the way out of a visit or of the run while an exception unwinds: they
  // allocate nothing and cannot throw.
  virtual Result<NamespaceHandle> currentNamespace() = 0;
  virtual Result<std::vector<std::string>> readNamespaceEntries(const std::string& dir) = 0;
  virtual Result<NamespaceHandle> openNamespace(std::string_view dir, std::string_view name) = 0;
  virtual Error enterNamespace(NamespaceHandle handle) noexcept = 0;
  virtual Error closeNamespace(NamespaceHandle& handle) noexcept = 0;
  virtual Result<NamespaceIdentity> identifyNamespace(NamespaceHandle handle) = 0;
  virtual bool linksIntoProc(std::string_view dir, std::string_view name) = 0;
  virtual bool holdsAdminCapability() = 0;
};
