// The search for veth links' partners among the named namespaces, and what
// it could not do, for the links' lines (report/veth.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/error.h"
#include "netparse/link.h"
#include "netparse/nsid.h"
#include "netstate/kernel.h"
#include "report/outcome.h"
#include "report/snapshot.h"

inline constexpr const char* netnsDir = "/var/run/netns/";

// How many times a partner's namespace is read in all, for a partner that
// is not where its link said: it moved meanwhile, and its link is asked
// again where it went.
inline constexpr int kPartnerLooks = 3;

// The kernel says where each partner is: a veth link carries, as
// IFLA_LINK_NETNSID, the id that the start namespace gives the partner's
// namespace, and as IFLA_LINK the partner's index there. So the directory
// is read once, each entry is opened once to be named (its id in the start
// namespace, and whether it is the start namespace itself), and the first
// entry of each partner's namespace is entered then, while it is open, and
// read with one dump of each kind. Only a partner not found where its link
// said is asked about again. The lines come afterwards, from what was read,
// in the report's order.
class PartnerSearch {
 public:
  PartnerSearch(Kernel& kernel, NamespaceHandle origNS) : kernel_(kernel), origNS_(origNS) {}
  PartnerSearch(const PartnerSearch&) = delete;
  PartnerSearch& operator=(const PartnerSearch&) = delete;

  // Reads the netns directory, names its entries over start (a connection
  // of the start namespace, made again only when a question needs it) and
  // visits the partners' namespaces of veths, the links searched for, which
  // the search keeps. At most one entry and one connection are open at a
  // time: start is closed for the directory's read and for each visit. What
  // goes wrong is told by each link's finding, for the links whose search it
  // concerns; outcome hears here only of a return to the start namespace
  // that failed, after which nothing more is asked.
  void search(std::unique_ptr<Queries>& start, const std::vector<const LinkInfo*>& veths, Outcome& outcome);

  // A partner found, and the namespace read in which it was.
  struct Partner {
    const LinkInfo* link = nullptr;  // none: not found
    const Snapshot* ns = nullptr;
    std::string_view entry;  // the netns entry that names the namespace
  };

  class Finding;
  // The finding for link; none for a link that was not searched for.
  std::optional<Finding> finding(const LinkInfo& link);

 private:
  // A partner's namespace as one visit found it.
  struct Visit {
    Error enterError;
    Snapshot ns;
    // The id that this namespace gives the start namespace, asked where a
    // candidate's parent lives in another namespace than its own.
    std::optional<Result<std::int32_t>> startId;
    Error returnError;
  };
  struct Entry {
    enum class State { named, absent, failed, refused };
    std::string name;
    State state = State::absent;
    std::int32_t id = kNoNamespaceId;  // the start namespace's id for it
    bool isStart = false;              // the start namespace's own file
    Error error;                       // why it failed
    Outcome::Refusal refusal = Outcome::Refusal::enter;
    std::unique_ptr<Visit> visit;      // for the first entry of a partner's namespace
  };
  // One link searched for, and where its partner was last looked for.
  struct Sought {
    const LinkInfo* link;
    std::optional<std::int32_t> partnerId;  // the namespace id its link last gave; none for beside it
    std::uint32_t partnerIndex;             // and the partner's index there
    std::size_t entry = 0;                  // the entry of that namespace, or entries_.size()
    bool followed = false;                  // its link, asked again, named another place
    std::unique_ptr<Visit> look;            // the visit made there for this link alone, if any
    Error askError;                         // asking its link again failed
    bool moving = false;                    // the partner had moved again after the last look
  };
  // A candidate judged: the partner, or none; unsure is the error of a
  // question that would have told, where the index decided alone.
  struct Judged {
    const LinkInfo* partner = nullptr;
    Error unsure;
  };

  class Wanted;
  class EntryHandle;
  // The start namespace's connection, made when there is none.
  Error connectStart(std::unique_ptr<Queries>& start);
  // Names entry i, and visits its namespace if it is the first to hold
  // wanted partners.
  void nameAndVisit(std::size_t i, std::unique_ptr<Queries>& start, const NamespaceIdentity& startIdentity,
                    const Wanted& wanted, Outcome& outcome);
  void name(Entry& entry, Queries& start, NamespaceHandle handle, const NamespaceIdentity& startIdentity);
  // Enters handle's namespace (closing handle) and reads it for the
  // partners of sought; the visit, whose returnError says whether the
  // thread came back.
  std::unique_ptr<Visit> visit(EntryHandle& handle, std::span<Sought* const> sought, Outcome& outcome);
  // Asks the start namespace again about the link of a partner that a visit
  // did not find, and looks where it went, until it is found, gone, in no
  // named namespace, or the looks are spent; a failed return ends it.
  void followMoved(Sought& s, std::unique_ptr<Queries>& start, Outcome& outcome);
  // Asks for s's link again; true when it names another place for the
  // partner, in a named namespace, which s then holds.
  bool movedTo(Sought& s, std::unique_ptr<Queries>& start);
  // Visits s's entry for s alone; false when no look was made there or the
  // thread could not come back.
  bool lookAgain(Sought& s, std::unique_ptr<Queries>& start, Outcome& outcome);
  // Asks the entries that had no id when they were named for one again: a
  // namespace gets its id, id here, when a link into it is reported.
  void nameUnnumberedAgain(std::int32_t id, std::unique_ptr<Queries>& start);
  // Entry i could not be named after all.
  void troubled(std::size_t i, const Error& e);
  // Whether the thread may come back to the start namespace, asked once
  // before the first entry is entered.
  bool mayReturn();
  // The entry that names a partner's namespace: the first, in name order,
  // with the id, or for a partner beside its link (no id) the first that is
  // the start namespace; entries_.size() for none.
  std::size_t partnerEntry(const std::optional<std::int32_t>& id) const;
  // The visit that tells about s's partner: its own last look, or its
  // entry's; none where its namespace was not visited.
  const Visit* lastVisit(const Sought& s) const;
  static Judged judge(const Visit& v, bool isStart, const Sought& s);
  // Whether a visit read the namespace where s's link said and found no
  // partner there.
  bool missed(const Sought& s) const;
  // Tells outcome of the entries up to the one at before that could not be
  // named.
  void tellTroubled(Outcome& outcome, const LinkInfo& link, std::size_t before) const;

  Kernel& kernel_;
  NamespaceHandle origNS_;
  std::vector<Sought> sought_;  // in the order given
  std::size_t nextSought_ = 0;  // where report() looks first
  Error dirError_;
  Error startLost_;  // the start namespace could not be asked any more
  std::vector<Entry> entries_;
  std::unordered_map<std::int32_t, std::size_t> firstById_;  // id -> its first named entry
  std::vector<std::int32_t> namedAgainFor_;  // ids for which the unnumbered entries were asked again
  std::size_t firstStart_ = 0;  // the first named entry that is the start namespace, or entries_.size()
  std::vector<std::size_t> troubled_;  // entries that failed or were refused, in order
  enum class Probe { notYet, allowed, barred };
  Probe probe_ = Probe::notYet;
  Error probeError_;  // why the way back is barred
  Outcome::Refusal probeRefusal_ = Outcome::Refusal::enter;
  Error returnError_;  // of the visit after which the thread stayed outside
};

// What the search has for one link, told in the order of its lines.
class PartnerSearch::Finding {
 public:
  // Whether the netns directory could be read; without it nothing was
  // searched.
  bool scanned() const { return !search_.dirError_; }
  // Tells outcome what kept the search from being sure up to the partner's
  // namespace (the directory not read; the entries before it that could not
  // be named; that namespace not entered or not read), and gives the
  // partner where it was found.
  Partner partner(Outcome& outcome) const;
  // Tells outcome what was left unsettled after the partner's lines: a
  // partner that would not stay put, or its link not to be asked again.
  void tellUnsettled(Outcome& outcome) const;

 private:
  friend class PartnerSearch;
  Finding(const PartnerSearch& search, const Sought& sought) : search_(search), sought_(sought) {}
  const PartnerSearch& search_;
  const Sought& sought_;
};
