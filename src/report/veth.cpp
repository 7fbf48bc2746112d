#include "report/veth.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "netparse/nsid.h"
#include "report/lines.h"
#include "terminal/safe_name.h"
#include "terminal/style.h"

namespace {

// What the search tells of a namespace it could not look into: the start
// link it searched for, and the entry.
std::string partnerOf(const LinkInfo& link, std::string_view entry) {
  return "partner of " + link.name + ": namespace " + std::string(entry);
}

// The kernel's answers that an entry is not a namespace the search can look
// into (gone, not a namespace file, a loop, a socket or device, not ours to
// open): the entry is passed over, as nothing was left out. Anything else,
// a shortage of descriptors above all, kept the search from looking.
bool entryNotThere(int sys) {
  return sys == ENOENT || sys == ENOTDIR || sys == ELOOP || sys == ENXIO || sys == ENODEV || sys == EACCES ||
         sys == EPERM;
}
bool lacksPrivilege(int sys) { return sys == EACCES || sys == EPERM; }

// A visit to the namespace of one entry: entered on construction. On every
// way out the entry's handle is closed and, if it was entered, the thread
// goes back to origNS; a failed return is told to outcome, which stops the run.
class NamespaceVisit {
 public:
  NamespaceVisit(Kernel& kernel, NamespaceHandle entry, NamespaceHandle origNS, Outcome& outcome)
      : kernel_(kernel), entry_(entry), origNS_(origNS), outcome_(outcome), enterError_(kernel.enterNamespace(entry)) {}
  NamespaceVisit(const NamespaceVisit&) = delete;
  NamespaceVisit& operator=(const NamespaceVisit&) = delete;
  ~NamespaceVisit() {
    (void)kernel_.closeNamespace(entry_);
    if (enterError_) return;
    if (Error back = kernel_.enterNamespace(origNS_)) outcome_.returnFailed(back);
  }

  // Why the namespace could not be entered; none when the thread is inside.
  const Error& enterError() const { return enterError_; }
  NamespaceHandle entry() const { return entry_; }

 private:
  Kernel& kernel_;
  NamespaceHandle entry_;
  NamespaceHandle origNS_;
  Outcome& outcome_;
  Error enterError_;
};

// Whether a candidate, a veth of the entered namespace whose parent index is
// the start link's index, has its parent in the start namespace. The index
// alone is not enough: it is counted in the namespace where the parent
// lives, so a pair between two other namespaces can carry the same number.
// Only where the kernel cannot tell does the index decide alone; where the
// question could not be asked, that is told to outcome as well.
class ParentCheck {
 public:
  ParentCheck(Kernel& kernel, Outcome& outcome, NamespaceHandle entered, NamespaceHandle origNS)
      : kernel_(kernel), outcome_(outcome), entered_(entered), origNS_(origNS) {}

  bool parentInStart(const LinkKeys& candidate, const LinkInfo& link, std::string_view entry) {
    if (!candidate.parentNamespaceId) {
      // The parent lives beside the candidate, in the entered namespace.
      auto same = kernel_.sameNamespace(entered_, origNS_);
      if (!same.ok()) outcome_.leftOut(partnerOf(link, entry), same.error);
      return !same.ok() || same.value;
    }
    // The dump that showed the candidate made the entered namespace give the
    // start namespace an id if any of its links has a parent there, so "no
    // id" means this parent lives elsewhere. Asked once per namespace.
    if (!startId_) {
      startId_ = kernel_.namespaceIdOf(origNS_);
      if (!startId_->ok() && !kernelAnswered(startId_->error)) outcome_.leftOut(partnerOf(link, entry), startId_->error);
    }
    if (!startId_->ok()) return true;
    return startId_->value != kNoNamespaceId && startId_->value == *candidate.parentNamespaceId;
  }

 private:
  Kernel& kernel_;
  Outcome& outcome_;
  NamespaceHandle entered_;
  NamespaceHandle origNS_;
  std::optional<Result<std::int32_t>> startId_;
};

// The partner's lines, from the links of the dump in which it was found at
// index match. Out of line: it runs once for each veth link, while the
// search around it runs in every namespace visited, whose code should stay
// small.
[[gnu::noinline]] void reportPartner(Output& out, Kernel& kernel, Outcome& outcome, const LinkDump& dump,
                                     std::size_t match, std::string_view entry) {
  const std::vector<LinkInfo> remoteLinks = dump.decodeAll();
  const LinkInfo* rl = &remoteLinks[match];

  const bool terminal = out.terminal();
  const std::string shownEntry = safeName(entry, terminal);
  out.printLine({"  ", out.styled(infoStyle, "Peer in namespace:"), shownEntry, "as", safeName(rl->name, terminal)});
  printAddressLines(out, kernel, outcome, *rl, "     ", entry);
  out.printLine({"  ", out.styled(infoStyle, "Interfaces in namespace:"), shownEntry});
  for (const LinkInfo& intf : remoteLinks) {
    if (outcome.stopped(out)) return;
    out.printFormat("     %s %s\n", {out.styled(headerStyle, safeName(intf.name, terminal)), stateWord(out, intf.up)});
    printAddressLines(out, kernel, outcome, intf, "       ", entry);
  }
  if (outcome.stopped(out)) return;
  auto routes = shown(kernel.listRoutes(), outcome, [&] { return "routes" + whereText(entry); });
  if (!routes.empty()) {
    out.printLine({"  ", out.styled(infoStyle, "Routes in namespace:"), shownEntry});
    for (const RouteInfo& route : routes) {
      if (outcome.stopped(out)) return;
      printRouteLine(out, kernel, outcome, "     %s %s %s %s\n", route, entry);
    }
  }
}

// Runs with the thread inside the namespace of entry.
bool reportFromInside(Output& out, Kernel& kernel, Outcome& outcome, const LinkInfo& link, std::string_view entry,
                      NamespaceHandle nsHandle, NamespaceHandle origNS) {
  // Most namespaces visited do not hold the partner: the match reads only
  // the keys of their links, and the links are decoded whole, from the same
  // dump, only where it is found.
  const LinkDump dump = shown(kernel.listLinkKeys(), outcome, [&] { return "links" + whereText(entry); });
  ParentCheck check(kernel, outcome, nsHandle, origNS);
  const std::span<const LinkKeys> keys = dump.keys();
  const auto match = std::find_if(keys.begin(), keys.end(), [&](const LinkKeys& k) {
    return k.veth && k.parentIndex == static_cast<std::uint32_t>(link.index) && check.parentInStart(k, link, entry);
  });
  if (match == keys.end()) return false;
  reportPartner(out, kernel, outcome, dump, static_cast<std::size_t>(match - keys.begin()), entry);
  return true;
}

// Looks for the partner in the namespace of one entry; whether it was found.
bool searchEntry(Output& out, Kernel& kernel, Outcome& outcome, const LinkInfo& link, std::string_view entry,
                 NamespaceHandle origNS) {
  // The failures are marked unlikely, so that their handling is compiled
  // away from the code that every namespace visited runs through.
  auto nsHandle = kernel.openNamespace(netnsDir, entry);
  if (!nsHandle.ok()) [[unlikely]] {
    const Error& e = nsHandle.error;
    if (e.kind != Error::Kind::system || !entryNotThere(e.sys)) {
      outcome.leftOut(partnerOf(link, entry), e);
    } else if (lacksPrivilege(e.sys)) {
      outcome.notPermitted();
    }
    return false;
  }
  const NamespaceVisit visit(kernel, nsHandle.value, origNS, outcome);
  if (const Error& e = visit.enterError()) [[unlikely]] {
    // EINVAL: the file is no network namespace. EPERM: not ours to enter.
    if (e.kind == Error::Kind::system && e.sys == EPERM) {
      outcome.notPermitted();
    } else if (e.kind != Error::Kind::system || e.sys != EINVAL) {
      outcome.leftOut(partnerOf(link, entry), e);
    }
    return false;
  }
  return reportFromInside(out, kernel, outcome, link, entry, visit.entry(), origNS);
}

// A directory that is missing, is no directory or may not be read is the
// host's own state, which "Could not scan netns dir" shows.
bool dirNotThere(const Error& e) {
  return e.kind == Error::Kind::system && (e.sys == ENOENT || e.sys == ENOTDIR || e.sys == EACCES || e.sys == EPERM);
}

}  // namespace

void reportVethPeer(Output& out, Kernel& kernel, Outcome& outcome, const LinkInfo& link, NamespaceHandle origNS) {
  out.printLine({"  ", out.styled(infoStyle, "Veth interface")});
  if (outcome.stopped(out)) return;
  bool peerFound = false;
  auto entries = kernel.readNamespaceEntries(netnsDir);
  if (!entries.ok()) {
    if (!dirNotThere(entries.error)) outcome.leftOut("partner of " + link.name + ": " + netnsDir, entries.error);
    out.printLine({"  ", out.styled(infoStyle, "Could not scan netns dir")});
  } else {
    // The names are views into the listing, which owns its bytes: they stay
    // valid through the queries made for each entry.
    for (const std::string_view entry : entries.value) {
      peerFound = searchEntry(out, kernel, outcome, link, entry, origNS);
      if (outcome.stopped(out)) return;
      if (peerFound) break;
    }
  }
  if (!peerFound) out.printLine({"  ", out.styled(infoStyle, "Peer not found — may be deleted or hidden")});
}
