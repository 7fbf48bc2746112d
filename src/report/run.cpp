#include "report/run.h"

#include "report/interfaces.h"
#include "report/routes.h"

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
  auto links = kernel.listLinks();
  // The links of a dump that stayed interrupted each existed at some moment
  // of it: the report shows them, and the status says the whole may be
  // inconsistent. Any other failure leaves nothing to show.
  if (isInterrupted(links.error)) {
    outcome.leftOut("links", links.error);
  } else if (!links.ok()) {
    out.printLine({"Error listing links:", errorText(links.error)});
    outcome.endedEarly();
    return;
  }
  reportInterfaces(out, kernel, outcome, links.value, ifaceFilter, origNS.get());
  if (outcome.stopped(out)) return;
  reportMainRoutes(out, kernel, outcome);
}
