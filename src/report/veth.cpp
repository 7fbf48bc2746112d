#include "report/veth.h"

#include <algorithm>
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

// The answers that an entry is not a namespace the search can look into
// (gone, no namespace file, a loop, a name too long on the way, a socket or
// device, not ours to open): the entry is passed over, as nothing was left
// out. Anything else, a shortage of descriptors above all, kept the search
// from looking.
bool entryNotThere(const Error& e) {
  return e.kind == Error::Kind::system &&
         (e.sys == ENOENT || e.sys == ENOTDIR || e.sys == ELOOP || e.sys == ENAMETOOLONG || e.sys == EINVAL ||
          e.sys == ENXIO || e.sys == ENODEV || e.sys == EACCES || e.sys == EPERM);
}
bool lacksPrivilege(const Error& e) { return isSystem(e, EACCES) || isSystem(e, EPERM); }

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
  const Display display = out.display();
  const ShownText shownEntry = safeName(entry, display);
  out.printLine({"  ", out.styled(infoStyle, "Peer in namespace:"), shownEntry, "as", safeName(rl.name, display)});
  printAddressLines(out, outcome, ns, rl, "     ", entry);
  out.printLine({"  ", out.styled(infoStyle, "Interfaces in namespace:"), shownEntry});
  for (const LinkInfo& intf : ns.links.value) {
    if (outcome.stopped(out)) return;
    out.printFormat("     %s %s\n", {out.styled(headerStyle, safeName(intf.name, display)), stateWord(out, intf.up)});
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

// The veth links by where their partners are: the namespace of an id, or
// beside them.
class PartnerSearch::Wanted {
 public:
  explicit Wanted(const std::vector<const LinkInfo*>& veths) {
    for (const LinkInfo* link : veths) (link->parentNamespaceId ? byId_ : beside_).push_back(link);
    std::stable_sort(byId_.begin(), byId_.end(), [](const LinkInfo* a, const LinkInfo* b) {
      return *a->parentNamespaceId < *b->parentNamespaceId;
    });
  }
  std::span<const LinkInfo* const> withId(std::int32_t id) const {
    const auto [first, last] = std::equal_range(byId_.begin(), byId_.end(), id, ById{});
    return {first, last};
  }
  std::span<const LinkInfo* const> beside() const { return beside_; }

 private:
  struct ById {
    bool operator()(const LinkInfo* l, std::int32_t id) const { return *l->parentNamespaceId < id; }
    bool operator()(std::int32_t id, const LinkInfo* l) const { return id < *l->parentNamespaceId; }
  };
  std::vector<const LinkInfo*> byId_;  // sorted by the partner's namespace id
  std::vector<const LinkInfo*> beside_;
};

void PartnerSearch::search(std::unique_ptr<Queries>& start, const std::vector<const LinkInfo*>& veths,
                           Outcome& outcome) {
  // The directory takes a descriptor while it is read: the connection is
  // made again after it, so that the run never needs more than the start
  // namespace's handle and two descriptors besides.
  start.reset();
  auto names = kernel_.readNamespaceEntries(netnsDir);
  if (!names.ok()) {
    dirError_ = names.error;
    return;
  }
  entries_.resize(names.value.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) entries_[i].name = std::move(names.value[i]);
  firstStart_ = entries_.size();
  const Wanted wanted(veths);
  const Result<NamespaceIdentity> startIdentity = kernel_.identifyNamespace(origNS_);
  Error startLost = startIdentity.ok() ? connectStart(start) : startIdentity.error;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& entry = entries_[i];
    if (returnError_) {
      entry.state = Entry::State::unreached;
    } else if (startLost) {
      entry.state = Entry::State::failed;
      entry.error = startLost;
    } else {
      startLost = nameAndVisit(i, start, startIdentity.value, wanted, outcome);
    }
    if (entry.state == Entry::State::failed || entry.state == Entry::State::refused ||
        entry.state == Entry::State::unreached) {
      troubled_.push_back(i);
    }
  }
}

Error PartnerSearch::connectStart(std::unique_ptr<Queries>& start) {
  auto connection = kernel_.connect();
  if (!connection.ok()) return connection.error;
  start = std::move(connection.value);
  return {};
}

Error PartnerSearch::nameAndVisit(std::size_t i, std::unique_ptr<Queries>& start,
                                  const NamespaceIdentity& startIdentity, const Wanted& wanted, Outcome& outcome) {
  Entry& entry = entries_[i];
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
    return {};
  }
  name(entry, *start, handle.value, startIdentity);
  // Only the first entry of a namespace is ever a search's match.
  std::span<const LinkInfo* const> partnersHere;
  if (entry.state == Entry::State::named) {
    if (entry.isStart && firstStart_ == entries_.size()) {
      firstStart_ = i;
      partnersHere = wanted.beside();
    } else if (!entry.isStart && entry.id != kNoNamespaceId && firstById_.emplace(entry.id, i).second) {
      partnersHere = wanted.withId(entry.id);
    }
  }
  if (partnersHere.empty() || !mayReturn()) {
    (void)kernel_.closeNamespace(handle.value);
    return {};
  }
  // One connection at a time: the start namespace's goes while the
  // partner's namespace has its own.
  start.reset();
  if (!visit(entry, handle.value, partnersHere, outcome)) {
    returnError_ = entry.visit->returnError;
    return {};
  }
  return connectStart(start);
}

void PartnerSearch::name(Entry& entry, Queries& start, NamespaceHandle handle, const NamespaceIdentity& startIdentity) {
  const auto id = start.namespaceIdOf(handle);
  if (!id.ok()) {
    // EINVAL: the kernel's word that the file is no network namespace.
    if (id.error.kind != Error::Kind::kernel || id.error.sys != EINVAL) {
      entry.state = Entry::State::failed;
      entry.error = id.error;
    }
    return;
  }
  const auto identity = kernel_.identifyNamespace(handle);
  if (!identity.ok()) {
    entry.state = Entry::State::failed;
    entry.error = identity.error;
    return;
  }
  entry.state = Entry::State::named;
  entry.id = id.value;
  entry.isStart = identity.value == startIdentity;
}

std::size_t PartnerSearch::partnerEntry(const LinkInfo& link) const {
  if (!link.parentNamespaceId) return firstStart_;
  const auto found = firstById_.find(*link.parentNamespaceId);
  return found == firstById_.end() ? entries_.size() : found->second;
}

bool PartnerSearch::mayReturn() {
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
  return probe_ == Probe::allowed;
}

const LinkInfo* PartnerSearch::candidate(const Snapshot& ns, const LinkInfo& link) {
  // The index alone is not enough: it is counted in the namespace where the
  // parent lives, so a pair between two other namespaces (or a link made in
  // the partner's place since) can carry the same number.
  const LinkInfo* rl = ns.link(static_cast<std::int32_t>(link.parentIndex));
  if (rl == nullptr || !rl->isVeth() || rl->parentIndex != static_cast<std::uint32_t>(link.index)) return nullptr;
  return rl;
}

bool PartnerSearch::visit(Entry& entry, NamespaceHandle handle, std::span<const LinkInfo* const> veths,
                          Outcome& outcome) {
  entry.visit = std::make_unique<Visit>();
  Visit& v = *entry.visit;
  v.enterError = kernel_.enterNamespace(handle);
  (void)kernel_.closeNamespace(handle);
  if (v.enterError) return true;

  // Inside: one connection, one dump of each kind, and the one question that
  // tells whether a candidate's parent lives in the start namespace.
  Inside inside(kernel_, origNS_, outcome);
  {
    auto connection = kernel_.connect();
    if (!connection.ok()) {
      v.ns.links.error = connection.error;
    } else {
      Queries& queries = *connection.value;
      v.ns.readLinks(queries);
      bool any = false;
      bool askStart = false;
      for (const LinkInfo* link : veths) {
        if (const LinkInfo* rl = candidate(v.ns, *link)) {
          any = true;
          askStart = askStart || rl->parentNamespaceId.has_value();
        }
      }
      if (askStart) v.startId = queries.namespaceIdOf(origNS_);
      if (any) {
        v.ns.readAddrs(queries);
        v.ns.readRoutes(queries);
      }
    }
  }
  v.returnError = inside.leave();
  return !v.returnError;
}

void PartnerSearch::report(Output& out, Outcome& outcome, const LinkInfo& link) {
  out.printLine({"  ", out.styled(infoStyle, "Veth interface")});
  if (outcome.stopped(out)) return;
  bool peerFound = false;
  if (dirError_) {
    // Missing or no directory: the host's own state, which the line shows.
    // Not to be read: that, and a want of privilege besides.
    if (lacksPrivilege(dirError_)) {
      outcome.notPermitted(Outcome::Refusal::enter);
    } else if (!isSystem(dirError_, ENOENT) && !isSystem(dirError_, ENOTDIR)) {
      outcome.leftOut("partner of " + link.name + ": " + netnsDir, dirError_);
    }
    out.printLine({"  ", out.styled(infoStyle, "Could not scan netns dir")});
  } else {
    // The entries before the partner's that could not be named are what
    // kept the search from being sure.
    const std::size_t at = partnerEntry(link);
    if (!tellTroubled(outcome, link, at)) return;
    if (at < entries_.size()) {
      peerFound = reportFound(out, outcome, link, entries_[at]);
      if (outcome.stopped(out)) return;
    }
  }
  if (!peerFound) out.printLine({"  ", out.styled(infoStyle, "Peer not found — may be deleted or hidden")});
}

bool PartnerSearch::tellTroubled(Outcome& outcome, const LinkInfo& link, std::size_t before) const {
  for (const std::size_t t : troubled_) {
    if (t > before) break;
    const Entry& entry = entries_[t];
    switch (entry.state) {
      case Entry::State::unreached:
        outcome.returnFailed(returnError_);
        return false;
      case Entry::State::failed:
        outcome.leftOut(partnerOf(link, entry.name), entry.error);
        break;
      case Entry::State::refused:
        outcome.notPermitted(entry.refusal);
        break;
      default:
        break;
    }
  }
  return true;
}

bool PartnerSearch::reportFound(Output& out, Outcome& outcome, const LinkInfo& link, const Entry& entry) {
  if (!entry.visit) {
    // Not visited: the thread may not come back from anywhere.
    if (probe_ == Probe::refused) outcome.notPermitted(probeRefusal_);
    if (probe_ == Probe::failed) outcome.leftOut(partnerOf(link, entry.name), probeError_);
    return false;
  }
  const Visit& v = *entry.visit;
  if (const Error& e = v.enterError) {
    // EINVAL: the file is no network namespace (any more). EPERM: not ours
    // to enter.
    if (isSystem(e, EPERM)) {
      outcome.notPermitted(Outcome::Refusal::enter);
    } else if (!isSystem(e, EINVAL)) {
      outcome.leftOut(partnerOf(link, entry.name), e);
    }
    return false;
  }
  (void)shown(v.ns.links, outcome, [&] { return "links" + whereText(entry.name); });
  const LinkInfo* rl = candidate(v.ns, link);
  bool isPartner = rl != nullptr;
  if (isPartner && rl->parentNamespaceId) {
    // Where the kernel cannot tell, the index decides alone.
    if (!v.startId->ok()) {
      if (!kernelAnswered(v.startId->error)) outcome.leftOut(partnerOf(link, entry.name), v.startId->error);
    } else {
      isPartner = v.startId->value != kNoNamespaceId && v.startId->value == *rl->parentNamespaceId;
    }
  } else if (isPartner) {
    // The parent lives beside the candidate.
    isPartner = entry.isStart;
  }
  if (isPartner) reportPartner(out, outcome, v.ns, *rl, entry.name);
  if (v.returnError) outcome.returnFailed(v.returnError);
  return isPartner;
}
