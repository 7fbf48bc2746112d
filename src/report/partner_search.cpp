#include "report/partner_search.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "report/lines.h"
#include "report/snapshot.h"

namespace {

// What the search tells of a partner it could not be sure of: the start
// link it searched for, and where it could not look.
std::string partnerOf(const LinkInfo& link) { return "partner of " + link.name; }
std::string partnerOf(const LinkInfo& link, std::string_view entry) {
  return partnerOf(link) + ": namespace " + std::string(entry);
}

// Why a partner could not be pinned down: its link named another place
// after each look.
constexpr std::string_view kStillMoving = "still moving between namespaces after 3 looks";
static_assert(kPartnerLooks == 3, "the text counts the looks");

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

}  // namespace

// An entry's descriptor, closed on every way out, memory running out
// between its open and its close included.
class PartnerSearch::EntryHandle {
 public:
  EntryHandle(Kernel& kernel, NamespaceHandle handle) : kernel_(kernel), handle_(handle) {}
  EntryHandle(const EntryHandle&) = delete;
  EntryHandle& operator=(const EntryHandle&) = delete;
  ~EntryHandle() { close(); }
  NamespaceHandle get() const { return handle_; }
  void close() {
    if (handle_ < 0) return;
    (void)kernel_.closeNamespace(handle_);
    handle_ = -1;
  }

 private:
  Kernel& kernel_;
  NamespaceHandle handle_;
};

// The links searched for by where their links say the partners are: the
// namespace of an id, or beside them.
class PartnerSearch::Wanted {
 public:
  explicit Wanted(std::vector<Sought>& sought) {
    for (Sought& s : sought) (s.partnerId ? byId_ : beside_).push_back(&s);
    std::stable_sort(byId_.begin(), byId_.end(), [](const Sought* a, const Sought* b) { return idOf(a) < idOf(b); });
  }
  std::span<Sought* const> withId(std::int32_t id) const {
    const auto [first, last] = std::equal_range(byId_.begin(), byId_.end(), id, ById{});
    return {first, last};
  }
  std::span<Sought* const> beside() const { return beside_; }

 private:
  // byId_ holds only links that carry an id.
  static std::int32_t idOf(const Sought* s) { return s->partnerId.value_or(kNoNamespaceId); }
  struct ById {
    bool operator()(const Sought* s, std::int32_t id) const { return idOf(s) < id; }
    bool operator()(std::int32_t id, const Sought* s) const { return id < idOf(s); }
  };
  std::vector<Sought*> byId_;  // sorted by the partner's namespace id
  std::vector<Sought*> beside_;
};

namespace {

// The link at the partner's index in a read namespace, if it is a veth
// whose parent index is the searched link's. The index alone is not
// enough: it is counted in the namespace where the parent lives, so a pair
// between two other namespaces (or a link made in the partner's place
// since) can carry the same number.
const LinkInfo* indexCandidate(const Snapshot& ns, std::int32_t linkIndex, std::uint32_t partnerIndex) {
  const LinkInfo* rl = ns.link(static_cast<std::int32_t>(partnerIndex));
  if (rl == nullptr || !rl->isVeth() || rl->parentIndex != static_cast<std::uint32_t>(linkIndex)) return nullptr;
  return rl;
}

}  // namespace

void PartnerSearch::search(std::unique_ptr<Queries>& start, const std::vector<const LinkInfo*>& veths,
                           Outcome& outcome) {
  sought_.reserve(veths.size());
  for (const LinkInfo* link : veths) {
    Sought s;
    s.link = link;
    s.partnerId = link->parentNamespaceId;
    s.partnerIndex = link->parentIndex;
    sought_.push_back(std::move(s));
  }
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
  const Wanted wanted(sought_);
  const Result<NamespaceIdentity> startIdentity = kernel_.identifyNamespace(origNS_);
  startLost_ = startIdentity.error;
  // Once the thread could not come back, nothing more is asked: the
  // entries after that visit stay unnamed, and their partners not found.
  for (std::size_t i = 0; i < entries_.size() && !returnError_; ++i) {
    Entry& entry = entries_[i];
    if (startLost_) {
      entry.state = Entry::State::failed;
      entry.error = startLost_;
    } else {
      nameAndVisit(i, start, startIdentity.value, wanted, outcome);
    }
    if (entry.state == Entry::State::failed || entry.state == Entry::State::refused) troubled_.push_back(i);
  }
  for (Sought& s : sought_) s.entry = partnerEntry(s.partnerId);
  // Only a partner that its namespace, read, did not hold is asked about
  // again: where a pair stays put, this costs nothing.
  for (Sought& s : sought_) {
    if (returnError_) break;
    if (missed(s)) followMoved(s, start, outcome);
  }
}

Error PartnerSearch::connectStart(std::unique_ptr<Queries>& start) {
  if (start) return {};
  auto connection = kernel_.connect();
  if (!connection.ok()) return connection.error;
  start = std::move(connection.value);
  return {};
}

void PartnerSearch::nameAndVisit(std::size_t i, std::unique_ptr<Queries>& start,
                                 const NamespaceIdentity& startIdentity, const Wanted& wanted, Outcome& outcome) {
  Entry& entry = entries_[i];
  auto opened = kernel_.openNamespace(netnsDir, entry.name);
  if (!opened.ok()) {
    const Error& e = opened.error;
    switch (classify(Step::openEntry, e)) {
      case Failure::passedOver:
        break;
      case Failure::privilege:
        entry.state = Entry::State::refused;
        entry.refusal =
            kernel_.linksIntoProc(netnsDir, entry.name) ? Outcome::Refusal::processFile : Outcome::Refusal::enter;
        break;
      case Failure::incomplete:
        entry.state = Entry::State::failed;
        entry.error = e;
        break;
    }
    return;
  }
  EntryHandle handle(kernel_, opened.value);
  // The start namespace's connection is made for a question it will carry:
  // only once there is an entry to name.
  if (const Error e = connectStart(start)) {
    startLost_ = e;
    entry.state = Entry::State::failed;
    entry.error = e;
    return;
  }
  name(entry, *start, handle.get(), startIdentity);
  // Only the first entry of a namespace is ever a search's match.
  std::span<Sought* const> partnersHere;
  if (entry.state == Entry::State::named) {
    if (entry.isStart && firstStart_ == entries_.size()) {
      firstStart_ = i;
      partnersHere = wanted.beside();
    } else if (!entry.isStart && entry.id != kNoNamespaceId && firstById_.emplace(entry.id, i).second) {
      partnersHere = wanted.withId(entry.id);
    }
  }
  if (partnersHere.empty() || !mayReturn()) return;
  // One connection at a time: the start namespace's goes while the
  // partner's namespace has its own.
  start.reset();
  entry.visit = visit(handle, partnersHere, outcome);
  if (entry.visit->returnError) {
    returnError_ = entry.visit->returnError;
    outcome.returnFailed(returnError_);
  }
}

void PartnerSearch::name(Entry& entry, Queries& start, NamespaceHandle handle, const NamespaceIdentity& startIdentity) {
  const auto id = start.namespaceIdOf(handle);
  if (!id.ok()) {
    if (classify(Step::nameEntry, id.error) == Failure::incomplete) {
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

std::size_t PartnerSearch::partnerEntry(const std::optional<std::int32_t>& id) const {
  if (!id) return firstStart_;
  const auto found = firstById_.find(*id);
  return found == firstById_.end() ? entries_.size() : found->second;
}

bool PartnerSearch::mayReturn() {
  if (probe_ == Probe::notYet) {
    // Entering the namespace the thread is in changes nothing, and asks
    // exactly what the way back will need: where the named namespaces
    // belong to a user namespace the thread holds and the start namespace
    // does not, every entry could be entered and none left.
    probeError_ = kernel_.enterNamespace(origNS_);
    probe_ = probeError_ ? Probe::barred : Probe::allowed;
    if (probeError_ && classify(Step::probeReturn, probeError_) == Failure::privilege) {
      probeRefusal_ = kernel_.holdsAdminCapability() ? Outcome::Refusal::startOwner : Outcome::Refusal::enter;
    }
  }
  return probe_ == Probe::allowed;
}

std::unique_ptr<PartnerSearch::Visit> PartnerSearch::visit(EntryHandle& handle, std::span<Sought* const> sought,
                                                           Outcome& outcome) {
  auto made = std::make_unique<Visit>();
  Visit& v = *made;
  v.enterError = kernel_.enterNamespace(handle.get());
  handle.close();
  if (v.enterError) return made;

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
      for (const Sought* s : sought) {
        if (const LinkInfo* rl = indexCandidate(v.ns, s->link->index, s->partnerIndex)) {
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
  return made;
}

void PartnerSearch::followMoved(Sought& s, std::unique_ptr<Queries>& start, Outcome& outcome) {
  for (int looks = 1; movedTo(s, start); ++looks) {
    if (looks == kPartnerLooks) {
      s.moving = true;
      return;
    }
    if (!lookAgain(s, start, outcome) || !missed(s)) return;
  }
}

bool PartnerSearch::movedTo(Sought& s, std::unique_ptr<Queries>& start) {
  s.askError = connectStart(start);
  if (s.askError) return false;
  const Result<LinkInfo> now = start->linkByIndex(static_cast<std::uint32_t>(s.link->index));
  // ENODEV, or another link at its index: the pair is gone, and "not
  // found" is the truth.
  if (!now.ok()) {
    if (classify(Step::ask, now.error) == Failure::incomplete) s.askError = now.error;
    return false;
  }
  if (!now.value.isVeth()) return false;
  // Still where it was looked for: nothing more to learn. (A pair made
  // again with the same indexes meanwhile cannot be told apart.)
  if (now.value.parentNamespaceId == s.partnerId && now.value.parentIndex == s.partnerIndex) return false;
  s.followed = true;
  s.look.reset();
  s.partnerId = now.value.parentNamespaceId;
  s.partnerIndex = now.value.parentIndex;
  s.entry = partnerEntry(s.partnerId);
  // The kernel may have given the new namespace its id only now, in the
  // answer about the link: entries named without one are asked again.
  if (s.entry == entries_.size() && s.partnerId) {
    nameUnnumberedAgain(*s.partnerId, start);
    s.entry = partnerEntry(s.partnerId);
  }
  return s.entry < entries_.size();  // else in no named namespace
}

bool PartnerSearch::lookAgain(Sought& s, std::unique_ptr<Queries>& start, Outcome& outcome) {
  if (!mayReturn()) return false;
  start.reset();
  auto opened = kernel_.openNamespace(netnsDir, entries_[s.entry].name);
  // Refused now, where the first open was not: silent, as an entry that
  // went away meanwhile.
  if (!opened.ok()) {
    if (classify(Step::openEntry, opened.error) == Failure::incomplete) s.askError = opened.error;
    return false;
  }
  EntryHandle handle(kernel_, opened.value);
  Sought* const one[] = {&s};
  s.look = visit(handle, one, outcome);
  if (s.look->returnError) {
    returnError_ = s.look->returnError;
    outcome.returnFailed(returnError_);
    return false;
  }
  return true;
}

void PartnerSearch::nameUnnumberedAgain(std::int32_t id, std::unique_ptr<Queries>& start) {
  // Once asked after id was seen, every entry of its namespace has it.
  if (std::find(namedAgainFor_.begin(), namedAgainFor_.end(), id) != namedAgainFor_.end()) return;
  namedAgainFor_.push_back(id);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& entry = entries_[i];
    if (entry.state != Entry::State::named || entry.isStart || entry.id != kNoNamespaceId) continue;
    auto opened = kernel_.openNamespace(netnsDir, entry.name);
    if (!opened.ok()) {
      if (classify(Step::openEntry, opened.error) == Failure::incomplete) troubled(i, opened.error);
      continue;
    }
    EntryHandle handle(kernel_, opened.value);
    if (const Error e = connectStart(start)) {
      troubled(i, e);
      continue;
    }
    const auto asked = start->namespaceIdOf(handle.get());
    if (!asked.ok()) {
      if (classify(Step::nameEntry, asked.error) == Failure::incomplete) troubled(i, asked.error);
      continue;
    }
    entry.id = asked.value;
    if (entry.id != kNoNamespaceId) firstById_.emplace(entry.id, i);
  }
}

void PartnerSearch::troubled(std::size_t i, const Error& e) {
  entries_[i].state = Entry::State::failed;
  entries_[i].error = e;
  troubled_.insert(std::lower_bound(troubled_.begin(), troubled_.end(), i), i);
}

const PartnerSearch::Visit* PartnerSearch::lastVisit(const Sought& s) const {
  if (s.followed) return s.look.get();
  return s.entry < entries_.size() ? entries_[s.entry].visit.get() : nullptr;
}

PartnerSearch::Judged PartnerSearch::judge(const Visit& v, bool isStart, const Sought& s) {
  const LinkInfo* rl = indexCandidate(v.ns, s.link->index, s.partnerIndex);
  if (rl == nullptr) return {};
  if (!rl->parentNamespaceId) {
    // The parent lives beside the candidate.
    return {isStart ? rl : nullptr, {}};
  }
  // Where the kernel cannot tell, the index decides alone.
  if (!v.startId) return {rl, {}};
  if (!v.startId->ok()) return {rl, v.startId->error};
  const bool inStart = v.startId->value != kNoNamespaceId && v.startId->value == *rl->parentNamespaceId;
  return {inStart ? rl : nullptr, {}};
}

bool PartnerSearch::missed(const Sought& s) const {
  const Visit* v = lastVisit(s);
  if (v == nullptr || v->enterError) return false;
  // A namespace whose links could not be read was not looked into.
  if (!v->ns.links.ok() && !isInterrupted(v->ns.links.error)) return false;
  return judge(*v, entries_[s.entry].isStart, s).partner == nullptr;
}

std::optional<PartnerSearch::Finding> PartnerSearch::finding(const LinkInfo& link) {
  // Only veth links have partners; the report asks for the others too, and
  // for the veths in the order they were given.
  if (!link.isVeth()) return std::nullopt;
  if (nextSought_ < sought_.size() && sought_[nextSought_].link == &link) {
    return Finding(*this, sought_[nextSought_++]);
  }
  const auto found = std::find_if(sought_.begin(), sought_.end(), [&link](const Sought& s) { return s.link == &link; });
  if (found == sought_.end()) return std::nullopt;
  return Finding(*this, *found);
}

PartnerSearch::Partner PartnerSearch::Finding::partner(Outcome& outcome) const {
  const PartnerSearch& search = search_;
  const Sought& s = sought_;
  if (search.dirError_) {
    outcome.failed(Step::readDirectory, search.dirError_,
                   [&] { return partnerOf(*s.link) + ": " + netnsDir; });
    return {};
  }
  // The entries before the partner's that could not be named are what kept
  // the search from being sure.
  search.tellTroubled(outcome, *s.link, s.entry);
  if (s.entry == search.entries_.size()) return {};
  const Entry& entry = search.entries_[s.entry];
  const auto what = [&] { return partnerOf(*s.link, entry.name); };
  const Visit* visited = search.lastVisit(s);
  if (visited == nullptr) {
    // Not visited: the thread may not come back from anywhere. (A partner
    // followed to an entry not opened has its reason in askError.)
    if (!s.followed && search.probe_ == Probe::barred) {
      outcome.failed(Step::probeReturn, search.probeError_, what, search.probeRefusal_);
    }
    return {};
  }
  const Visit& v = *visited;
  if (v.enterError) {
    outcome.failed(Step::enter, v.enterError, what);
    return {};
  }
  (void)shown(v.ns.links, outcome, [&] { return "links" + whereText(entry.name); });
  const Judged judged = judge(v, entry.isStart, s);
  if (judged.unsure) outcome.failed(Step::ask, judged.unsure, what);
  if (judged.partner == nullptr) return {};
  return {judged.partner, &v.ns, entry.name};
}

void PartnerSearch::Finding::tellUnsettled(Outcome& outcome) const {
  const Sought& s = sought_;
  if (search_.dirError_) return;
  if (s.moving) {
    outcome.leftOut(partnerOf(*s.link), kStillMoving);
  } else if (s.askError) {
    outcome.leftOut(partnerOf(*s.link), s.askError);
  }
}

void PartnerSearch::tellTroubled(Outcome& outcome, const LinkInfo& link, std::size_t before) const {
  for (const std::size_t t : troubled_) {
    if (t > before) break;
    const Entry& entry = entries_[t];
    switch (entry.state) {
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
}
