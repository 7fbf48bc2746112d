#include "report/veth.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "netparse/nsid.h"
#include "report/lines.h"
#include "terminal/safe_name.h"
#include "terminal/style.h"

namespace {

// Whether a candidate, a veth of the entered namespace whose parent index is
// the start link's index, has its parent in the start namespace. The index
// alone is not enough: it is counted in the namespace where the parent
// lives, so a pair between two other namespaces can carry the same number.
// Only where the kernel cannot tell does the index decide alone.
class ParentCheck {
 public:
  ParentCheck(Kernel& kernel, NamespaceHandle entered, NamespaceHandle origNS)
      : kernel_(kernel), entered_(entered), origNS_(origNS) {}

  bool parentInStart(const LinkInfo& candidate) {
    if (!candidate.parentNamespaceId) {
      // The parent lives beside the candidate, in the entered namespace.
      auto same = kernel_.sameNamespace(entered_, origNS_);
      return !same.ok() || same.value;
    }
    // The dump that showed the candidate made the entered namespace give the
    // start namespace an id if any of its links has a parent there, so "no
    // id" means this parent lives elsewhere. Asked once per namespace.
    if (!startId_) startId_ = kernel_.namespaceIdOf(origNS_);
    if (!startId_->ok()) return true;
    return startId_->value != kNoNamespaceId && startId_->value == *candidate.parentNamespaceId;
  }

 private:
  Kernel& kernel_;
  NamespaceHandle entered_;
  NamespaceHandle origNS_;
  std::optional<Result<std::int32_t>> startId_;
};

const LinkInfo* findPartner(const std::vector<LinkInfo>& links, const LinkInfo& start, ParentCheck& check) {
  const auto partner = std::find_if(links.begin(), links.end(), [&](const LinkInfo& l) {
    return l.kind == "veth" && l.parentIndex == static_cast<std::uint32_t>(start.index) &&
           check.parentInStart(l);
  });
  return partner == links.end() ? nullptr : &*partner;
}

// Runs with the thread inside the namespace of entry, whose handle is nsHandle.
bool reportFromInside(Output& out, Kernel& kernel, const LinkInfo& link, const std::string& entry,
                      NamespaceHandle nsHandle, NamespaceHandle origNS) {
  auto remoteLinks = kernel.listLinks();
  if (!remoteLinks.ok()) return false;
  ParentCheck check(kernel, nsHandle, origNS);
  const LinkInfo* rl = findPartner(remoteLinks.value, link, check);
  if (rl == nullptr) return false;

  const bool terminal = out.terminal();
  const std::string shownEntry = safeName(entry, terminal);
  out.printLine({"  ", styleText(infoStyle, "Peer in namespace:"), shownEntry, "as", safeName(rl->name, terminal)});
  printAddressLines(out, kernel, *rl, "     ");
  out.printLine({"  ", styleText(infoStyle, "Interfaces in namespace:"), shownEntry});
  for (const LinkInfo& intf : remoteLinks.value) {
    out.printFormat("     %s %s\n", {styleText(headerStyle, safeName(intf.name, terminal)), stateWord(intf.up)});
    printAddressLines(out, kernel, intf, "       ");
  }
  auto routes = kernel.listRoutes();  // a failed listing is an empty one
  if (routes.ok() && !routes.value.empty()) {
    out.printLine({"  ", styleText(infoStyle, "Routes in namespace:"), shownEntry});
    for (const RouteInfo& route : routes.value) printRouteLine(out, kernel, "     %s %s %s %s\n", route);
  }
  return true;
}

}  // namespace

void reportVethPeer(Output& out, Kernel& kernel, const LinkInfo& link, NamespaceHandle origNS) {
  out.printLine({"  ", styleText(infoStyle, "Veth interface")});
  bool peerFound = false;
  auto entries = kernel.readNamespaceEntries(netnsDir);
  if (!entries.ok()) {
    out.printLine({"  ", styleText(infoStyle, "Could not scan netns dir")});
  } else {
    for (const std::string& entry : entries.value) {
      auto nsHandle = kernel.openNamespace(netnsDir, entry);
      if (!nsHandle.ok()) continue;
      if (kernel.enterNamespace(nsHandle.value)) {
        (void)kernel.closeNamespace(nsHandle.value);
        continue;
      }
      peerFound = reportFromInside(out, kernel, link, entry, nsHandle.value, origNS);
      (void)kernel.closeNamespace(nsHandle.value);
      (void)kernel.enterNamespace(origNS);
      if (peerFound) break;
    }
  }
  if (!peerFound) out.printLine({"  ", styleText(infoStyle, "Peer not found — may be deleted or hidden")});
}
