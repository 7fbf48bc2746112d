#include "report/veth.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>

#include "netstate/addr.h"
#include "netstate/route.h"
#include "netstate/text.h"
#include "report/interfaces.h"
#include "report/routes.h"
#include "terminal/output.h"
#include "terminal/safe_name.h"
#include "terminal/style.h"

Result<std::vector<std::string>> readNamespaceEntries(const std::string& dir) {
  Result<std::vector<std::string>> result;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) {
    result.error = sysError(errno);
    return result;
  }
  while (dirent* e = readdir(d)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    // Any type counts. An entry removed since the read needs no check here:
    // its open in the scan fails and skips it. A stat of each entry would
    // cost one more call per entry for every veth link.
    result.value.emplace_back(name);
  }
  closedir(d);
  std::sort(result.value.begin(), result.value.end());
  return result;
}

namespace {

const LinkInfo* findPartner(const std::vector<LinkInfo>& links, const LinkInfo& start) {
  // The parent index is all there is to match on: it is counted in the
  // partner's namespace, so another veth there may carry the same number.
  const auto partner = std::find_if(links.begin(), links.end(), [&start](const LinkInfo& l) {
    return l.kind == "veth" && l.parentIndex == static_cast<std::uint32_t>(start.index);
  });
  return partner == links.end() ? nullptr : &*partner;
}

// Runs with the thread inside the namespace of entry.
bool reportFromInside(const LinkInfo& link, const std::string& entry) {
  auto remoteLinks = listLinks();
  if (!remoteLinks.ok()) return false;
  const LinkInfo* rl = findPartner(remoteLinks.value, link);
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
      peerFound = reportFromInside(link, entry);
      (void)closeNamespace(nsHandle.value);
      (void)enterNamespace(origNS);
      if (peerFound) break;
    }
  }
  if (!peerFound) printLine({"  ", styleText(infoStyle, "Peer not found — may be deleted or hidden")});
}
