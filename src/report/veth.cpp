#include "report/veth.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "netstate/addr.h"
#include "netstate/nsid.h"
#include "netstate/route.h"
#include "netstate/text.h"
#include "report/interfaces.h"
#include "report/routes.h"
#include "terminal/output.h"
#include "terminal/safe_name.h"
#include "terminal/style.h"

Result<std::vector<std::string>> drainEntries(FunctionRef<const dirent*()> next) {
  Result<std::vector<std::string>> result;
  for (;;) {
    // The end of the directory and a failed read both come as a null entry;
    // only errno tells them apart, and only if it was cleared before.
    errno = 0;
    const dirent* e = next();
    if (e == nullptr) break;
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    // Any type counts. An entry removed since the read needs no check here:
    // its open in the scan fails and skips it. A stat of each entry would
    // cost one more call per entry for every veth link.
    result.value.emplace_back(name);
  }
  if (errno != 0) return {{}, sysError(errno)};
  std::sort(result.value.begin(), result.value.end());
  return result;
}

Result<std::vector<std::string>> readNamespaceEntries(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return {{}, sysError(errno)};
  auto entries = drainEntries([d]() -> const dirent* { return readdir(d); });
  closedir(d);
  return entries;
}

namespace {

// Whether a candidate, a veth of the entered namespace whose parent index is
// the start link's index, has its parent in the start namespace. The index
// alone is not enough: it is counted in the namespace where the parent
// lives, so a pair between two other namespaces can carry the same number.
// Only where the kernel cannot tell does the index decide alone.
class ParentCheck {
 public:
  ParentCheck(NamespaceHandle entered, NamespaceHandle origNS) : entered_(entered), origNS_(origNS) {}

  bool parentInStart(const LinkInfo& candidate) {
    if (!candidate.parentNamespaceId) {
      // The parent lives beside the candidate, in the entered namespace.
      auto same = sameNamespace(entered_, origNS_);
      return !same.ok() || same.value;
    }
    // The dump that showed the candidate made the entered namespace give the
    // start namespace an id if any of its links has a parent there, so "no
    // id" means this parent lives elsewhere. Asked once per namespace.
    if (!startId_) startId_ = namespaceIdOf(origNS_);
    if (!startId_->ok()) return true;
    return startId_->value != kNoNamespaceId && startId_->value == *candidate.parentNamespaceId;
  }

 private:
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
bool reportFromInside(const LinkInfo& link, const std::string& entry, NamespaceHandle nsHandle,
                      NamespaceHandle origNS) {
  auto remoteLinks = listLinks();
  if (!remoteLinks.ok()) return false;
  ParentCheck check(nsHandle, origNS);
  const LinkInfo* rl = findPartner(remoteLinks.value, link, check);
  if (rl == nullptr) return false;

  const std::string shownEntry = safeName(entry);
  printLine({"  ", styleText(infoStyle, "Peer in namespace:"), shownEntry, "as", safeName(rl->name)});
  printAddressLines(*rl, "     ");
  printLine({"  ", styleText(infoStyle, "Interfaces in namespace:"), shownEntry});
  for (const LinkInfo& intf : remoteLinks.value) {
    printFormat("     %s %s\n", {styleText(headerStyle, safeName(intf.name)), stateWord(intf.up)});
    printAddressLines(intf, "       ");
  }
  auto routes = listRoutes();  // a failed listing is an empty one
  if (routes.ok() && !routes.value.empty()) {
    printLine({"  ", styleText(infoStyle, "Routes in namespace:"), shownEntry});
    for (const RouteInfo& route : routes.value) printRouteLine("     %s %s %s %s\n", route);
  }
  return true;
}

}  // namespace

void reportVethPeer(const LinkInfo& link, NamespaceHandle origNS) {
  printLine({"  ", styleText(infoStyle, "Veth interface")});
  bool peerFound = false;
  auto entries = readNamespaceEntries(netnsDir);
  if (!entries.ok()) {
    printLine({"  ", styleText(infoStyle, "Could not scan netns dir")});
  } else {
    for (const std::string& entry : entries.value) {
      auto nsHandle = openNamespace(netnsDir + entry);
      if (!nsHandle.ok()) continue;
      if (enterNamespace(nsHandle.value)) {
        (void)closeNamespace(nsHandle.value);
        continue;
      }
      peerFound = reportFromInside(link, entry, nsHandle.value, origNS);
      (void)closeNamespace(nsHandle.value);
      (void)enterNamespace(origNS);
      if (peerFound) break;
    }
  }
  if (!peerFound) printLine({"  ", styleText(infoStyle, "Peer not found — may be deleted or hidden")});
}
