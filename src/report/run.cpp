#include "report/run.h"

#include <algorithm>

#include "report/interfaces.h"
#include "report/routes.h"
#include "report/snapshot.h"
#include "report/veth.h"

namespace {

// Holds the start namespace's handle and closes it on every way out; the
// result of that close changes nothing the user could act on.
class StartNamespace {
 public:
  StartNamespace(Kernel& kernel, NamespaceHandle handle) : kernel_(kernel), handle_(handle) {}
  StartNamespace(const StartNamespace&) = delete;
  StartNamespace& operator=(const StartNamespace&) = delete;
  ~StartNamespace() { (void)kernel_.closeNamespace(handle_); }
  NamespaceHandle get() const { return handle_; }

 private:
  Kernel& kernel_;
  NamespaceHandle handle_;
};

}  // namespace

void runReport(Output& out, Kernel& kernel, const std::unordered_set<std::string>& ifaceFilter, Outcome& outcome) {
  auto current = kernel.currentNamespace();
  if (!current.ok()) {
    out.printLine({"Error getting current namespace:", errorText(current.error)});
    outcome.endedEarly();
    return;
  }
  const StartNamespace origNS(kernel, current.value);

  // The start namespace is read first and whole, over one connection that
  // also names the entries of the netns directory, and that is closed
  // before any partner's namespace is entered.
  Snapshot start;
  PartnerSearch search(kernel, origNS.get());
  {
    auto connection = kernel.connect();
    if (!connection.ok()) {
      out.printLine({"Error listing links:", errorText(connection.error)});
      outcome.endedEarly();
      return;
    }
    Queries& queries = *connection.value;
    start.readLinks(queries);
    // The links of a dump that stayed interrupted each existed at some
    // moment of it: the report shows them, and the status says the whole
    // may be inconsistent. Any other failure leaves nothing to show.
    if (isInterrupted(start.links.error)) {
      outcome.leftOut("links", start.links.error);
    } else if (!start.links.ok()) {
      out.printLine({"Error listing links:", errorText(start.links.error)});
      outcome.endedEarly();
      return;
    }
    const auto selected = [&ifaceFilter](const LinkInfo& l) {
      return ifaceFilter.empty() || ifaceFilter.contains(l.name);
    };
    const auto& links = start.links.value;
    if (std::any_of(links.begin(), links.end(), selected)) start.readAddrs(queries);
    start.readRoutes(queries);
    if (std::any_of(links.begin(), links.end(), [&](const LinkInfo& l) { return selected(l) && l.isVeth(); })) {
      search.nameEntries(queries);
    }
  }

  reportInterfaces(out, outcome, start, ifaceFilter, search);
  if (outcome.stopped(out)) return;
  reportMainRoutes(out, outcome, start);
}
