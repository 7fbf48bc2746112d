#include "report/veth.h"

#include <cerrno>
#include <optional>
#include <string_view>
#include <utility>

#include "report/lines.h"
#include "report/snapshot.h"
#include "terminal/safe_name.h"
#include "terminal/style.h"

namespace {

// What the search tells of a namespace it could not look into: the start
// link it searched for, and the entry.
std::string partnerOf(const LinkInfo& link, std::string_view entry) {
  return "partner of " + link.name + ": namespace " + std::string(entry);
}

bool isSystem(const Error& e, int sys) { return e.kind == Error::Kind::system && e.sys == sys; }

// The kernel's answers that an entry is not a namespace the search can look
// into (gone, not a namespace file, a loop, a socket or device, not ours to
// open): the entry is passed over, as nothing was left out. Anything else,
// a shortage of descriptors above all, kept the search from looking.
bool entryNotThere(const Error& e) {
  return e.kind == Error::Kind::system && (e.sys == ENOENT || e.sys == ENOTDIR || e.sys == ELOOP ||
                                           e.sys == ENXIO || e.sys == ENODEV || e.sys == EACCES || e.sys == EPERM);
}
bool lacksPrivilege(const Error& e) { return isSystem(e, EACCES) || isSystem(e, EPERM); }

// A directory that is missing or is no directory is the host's own state,
// which "Could not scan netns dir" shows; one not to be read is that too,
// and a want of privilege besides.
bool dirNotThere(const Error& e) { return isSystem(e, ENOENT) || isSystem(e, ENOTDIR) || lacksPrivilege(e); }

// The thread inside a partner's namespace: on every way out it goes back to
// origNS; a failed return on the way out of an unwinding is told to outcome.
class Inside {
 public:
  Inside(Kernel& kernel, NamespaceHandle origNS, Outcome& outcome)
      : kernel_(kernel), origNS_(origNS), outcome_(outcome) {}
  Inside(const Inside&) = delete;
  Inside& operator=(const Inside&) = delete;
  ~Inside() {
    if (!inside_) return;
    if (Error back = kernel_.enterNamespace(origNS_)) outcome_.returnFailed(back);
  }
  // Goes back now; the error of the return.
  Error leave() {
    inside_ = false;
    return kernel_.enterNamespace(origNS_);
  }

 private:
  Kernel& kernel_;
  NamespaceHandle origNS_;
  Outcome& outcome_;
  bool inside_ = true;
};

// The partner's lines, from the namespace read in which it was found.
void reportPartner(Output& out, Outcome& outcome, const Snapshot& ns, const LinkInfo& rl, std::string_view entry) {
  const bool terminal = out.terminal();
  const std::string shownEntry = safeName(entry, terminal);
  out.printLine({"  ", out.styled(infoStyle, "Peer in namespace:"), shownEntry, "as", safeName(rl.name, terminal)});
  printAddressLines(out, outcome, ns, rl, "     ", entry);
  out.printLine({"  ", out.styled(infoStyle, "Interfaces in namespace:"), shownEntry});
  for (const LinkInfo& intf : ns.links.value) {
    if (outcome.stopped(out)) return;
    out.printFormat("     %s %s\n", {out.styled(headerStyle, safeName(intf.name, terminal)), stateWord(out, intf.up)});
    printAddressLines(out, outcome, ns, intf, "       ", entry);
  }
  if (outcome.stopped(out)) return;
  const auto& routes = shown(ns.routes, outcome, [&] { return "routes" + whereText(entry); });
  if (routes.empty()) return;
  out.printLine({"  ", out.styled(infoStyle, "Routes in namespace:"), shownEntry});
  for (const RouteInfo& route : routes) {
    if (outcome.stopped(out)) return;
    printRouteLine(out, outcome, "     %s %s %s %s\n", route, ns, entry);
  }
}

}  // namespace

void PartnerSearch::nameEntries(Queries& queries) {
  auto names = kernel_.readNamespaceEntries(netnsDir);
  if (!names.ok()) {
    dirError_ = names.error;
    return;
  }
  const Result<NamespaceIdentity> startIdentity = kernel_.identifyNamespace(origNS_);
  entries_.reserve(names.value.size());
  for (std::string& name : names.value) entries_.push_back(nameEntry(queries, std::move(name), startIdentity));
}

PartnerSearch::Entry PartnerSearch::nameEntry(Queries& queries, std::string name,
                                              const Result<NamespaceIdentity>& startIdentity) {
  Entry entry;
  entry.name = std::move(name);
  auto handle = kernel_.openNamespace(netnsDir, entry.name);
  if (!handle.ok()) {
    const Error& e = handle.error;
    if (!entryNotThere(e)) {
      entry.state = Entry::State::failed;
      entry.error = e;
    } else if (lacksPrivilege(e)) {
      entry.state = Entry::State::refused;
      entry.refusal =
          kernel_.linksIntoProc(netnsDir, entry.name) ? Outcome::Refusal::processFile : Outcome::Refusal::enter;
    }
    return entry;
  }
  const auto id = queries.namespaceIdOf(handle.value);
  const auto identity = kernel_.identifyNamespace(handle.value);
  (void)kernel_.closeNamespace(handle.value);
  if (!id.ok()) {
    // EINVAL: the kernel's word that the file is no network namespace.
    if (id.error.kind != Error::Kind::kernel || id.error.sys != EINVAL) {
      entry.state = Entry::State::failed;
      entry.error = id.error;
    }
    return entry;
  }
  const Error& unknown = !identity.ok() ? identity.error : startIdentity.error;
  if (unknown) {
    entry.state = Entry::State::failed;
    entry.error = unknown;
    return entry;
  }
  entry.state = Entry::State::named;
  entry.id = id.value;
  entry.isStart = identity.value == startIdentity.value;
  return entry;
}

void PartnerSearch::report(Output& out, Outcome& outcome, const LinkInfo& link) {
  out.printLine({"  ", out.styled(infoStyle, "Veth interface")});
  if (outcome.stopped(out)) return;
  bool peerFound = false;
  if (dirError_) {
    if (lacksPrivilege(dirError_)) {
      outcome.notPermitted(Outcome::Refusal::enter);
    } else if (!dirNotThere(dirError_)) {
      outcome.leftOut("partner of " + link.name + ": " + netnsDir, dirError_);
    }
    out.printLine({"  ", out.styled(infoStyle, "Could not scan netns dir")});
  } else {
    // The first entry, in name order, that names the partner's namespace:
    // the one its id says, or, for a partner beside the link, the start
    // namespace. The entries before it that could not be named are what
    // kept the search from being sure.
    for (const Entry& entry : entries_) {
      const bool holdsPartner = entry.state == Entry::State::named &&
                                (link.parentNamespaceId
                                     ? entry.id != kNoNamespaceId && entry.id == *link.parentNamespaceId
                                     : entry.isStart);
      if (holdsPartner) {
        peerFound = visit(out, outcome, link, entry);
        if (outcome.stopped(out)) return;
        break;
      }
      if (entry.state == Entry::State::failed) outcome.leftOut(partnerOf(link, entry.name), entry.error);
      if (entry.state == Entry::State::refused) outcome.notPermitted(entry.refusal);
    }
  }
  if (!peerFound) out.printLine({"  ", out.styled(infoStyle, "Peer not found — may be deleted or hidden")});
}

bool PartnerSearch::mayReturn(Outcome& outcome, const LinkInfo& link, const Entry& entry) {
  if (probe_ == Probe::notYet) {
    // Entering the namespace the thread is in changes nothing, and asks
    // exactly what the way back will need: where the named namespaces
    // belong to a user namespace the thread holds and the start namespace
    // does not, every entry could be entered and none left.
    const Error e = kernel_.enterNamespace(origNS_);
    if (!e) {
      probe_ = Probe::allowed;
    } else if (isSystem(e, EPERM)) {
      probe_ = Probe::refused;
      probeRefusal_ = kernel_.holdsAdminCapability() ? Outcome::Refusal::startOwner : Outcome::Refusal::enter;
    } else {
      probe_ = Probe::failed;
      probeError_ = e;
    }
  }
  if (probe_ == Probe::refused) outcome.notPermitted(probeRefusal_);
  if (probe_ == Probe::failed) outcome.leftOut(partnerOf(link, entry.name), probeError_);
  return probe_ == Probe::allowed;
}

bool PartnerSearch::visit(Output& out, Outcome& outcome, const LinkInfo& link, const Entry& entry) {
  if (!mayReturn(outcome, link, entry)) return false;
  auto handle = kernel_.openNamespace(netnsDir, entry.name);
  if (!handle.ok()) {
    const Error& e = handle.error;
    if (!entryNotThere(e)) {
      outcome.leftOut(partnerOf(link, entry.name), e);
    } else if (lacksPrivilege(e)) {
      outcome.notPermitted(kernel_.linksIntoProc(netnsDir, entry.name) ? Outcome::Refusal::processFile
                                                                        : Outcome::Refusal::enter);
    }
    return false;
  }
  const Error entered = kernel_.enterNamespace(handle.value);
  (void)kernel_.closeNamespace(handle.value);
  if (entered) {
    // EINVAL: the file is no network namespace (any more). EPERM: not ours
    // to enter.
    if (isSystem(entered, EPERM)) {
      outcome.notPermitted(Outcome::Refusal::enter);
    } else if (!isSystem(entered, EINVAL)) {
      outcome.leftOut(partnerOf(link, entry.name), entered);
    }
    return false;
  }

  // Inside: one connection, one dump of each kind, and the one question that
  // tells whether the candidate's parent lives in the start namespace. Its
  // lines are printed once the thread is back.
  Inside inside(kernel_, origNS_, outcome);
  Snapshot ns;
  std::optional<Result<std::int32_t>> startId;
  const LinkInfo* rl = nullptr;
  {
    auto connection = kernel_.connect();
    if (!connection.ok()) {
      ns.links.error = connection.error;
    } else {
      Queries& queries = *connection.value;
      ns.readLinks(queries);
      // The link at the partner's index, if it is a veth whose parent index
      // is the start link's: the index alone is not enough, it is counted in
      // the namespace where the parent lives, so a pair between two other
      // namespaces (or a link made since in the partner's place) can carry
      // the same number.
      rl = ns.link(static_cast<std::int32_t>(link.parentIndex));
      if (rl != nullptr && (!rl->isVeth() || rl->parentIndex != static_cast<std::uint32_t>(link.index))) rl = nullptr;
      if (rl != nullptr) {
        if (rl->parentNamespaceId) startId = queries.namespaceIdOf(origNS_);
        ns.readAddrs(queries);
        ns.readRoutes(queries);
      }
    }
  }
  const Error back = inside.leave();

  (void)shown(ns.links, outcome, [&] { return "links" + whereText(entry.name); });
  bool isPartner = rl != nullptr;
  if (isPartner && startId) {
    // Where the kernel cannot tell, the index decides alone.
    if (!startId->ok()) {
      if (!kernelAnswered(startId->error)) outcome.leftOut(partnerOf(link, entry.name), startId->error);
    } else {
      isPartner = startId->value != kNoNamespaceId && startId->value == *rl->parentNamespaceId;
    }
  } else if (isPartner) {
    // The parent lives beside the candidate.
    isPartner = entry.isStart;
  }
  if (isPartner) reportPartner(out, outcome, ns, *rl, entry.name);
  if (back) outcome.returnFailed(back);
  return isPartner;
}
