#include "report/run.h"

#include <algorithm>
#include <new>
#include <vector>

#include "report/interfaces.h"
#include "report/routes.h"
#include "report/snapshot.h"
#include "report/partner_search.h"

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
  // the partner search then takes over to name the netns directory's entries.
  Snapshot start;
  PartnerSearch search(kernel, origNS.get());
  {
    auto connection = kernel.connect();
    if (!connection.ok()) {
      out.printLine({"Error listing links:", errorText(connection.error)});
      outcome.endedEarly();
      return;
    }
    start.readLinks(*connection.value);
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
    // Only what the report will show is asked for: no address dump when
    // the filter leaves no link, no partner search without a veth.
    const auto& links = start.links.value;
    if (std::any_of(links.begin(), links.end(), [&](const LinkInfo& l) { return selected(ifaceFilter, l); })) {
      start.readAddrs(*connection.value);
    }
    start.readRoutes(*connection.value);
    const std::vector<const LinkInfo*> veths = searchedLinks(links, ifaceFilter);
    if (!veths.empty()) search.search(connection.value, veths, outcome);
  }

  reportInterfaces(out, outcome, start, ifaceFilter, search);
  if (out.failed()) return;
  reportMainRoutes(out, outcome, start);
}

int runAndTell(Output& out, Kernel& kernel, const std::unordered_set<std::string>& ifaceFilter, Outcome::Sink err,
               Display errDisplay) {
  Outcome outcome(errDisplay);
  try {
    runReport(out, kernel, ifaceFilter, outcome);
    return outcome.finish(out, err);
  } catch (const std::bad_alloc&) {
    // What was already formatted is still the user's; the rest of the
    // report is lost, which the status and the message say.
    return outcome.outOfMemory(out, err);
  }
}
