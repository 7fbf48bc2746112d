// The search for veth links' partners among the named namespaces.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <string>
#include <vector>

#include "base/error.h"
#include "netparse/link.h"
#include "netparse/nsid.h"
#include "netstate/kernel.h"
#include "report/outcome.h"
#include "report/snapshot.h"
#include "terminal/output.h"

inline constexpr const char* netnsDir = "/var/run/netns/";

// The kernel says where each partner is: a veth link carries, as
// IFLA_LINK_NETNSID, the id that the start namespace gives the partner's
// namespace, and as IFLA_LINK the partner's index there. So the directory
// is read once, each entry is opened once to be named (its id in the start
// namespace, and whether it is the start namespace itself), and the first
// entry of each partner's namespace is entered then, while it is open, and
// read with one dump of each kind. The lines come afterwards, from what was
// read, in the report's order.
class PartnerSearch {
 public:
  PartnerSearch(Kernel& kernel, NamespaceHandle origNS) : kernel_(kernel), origNS_(origNS) {}

  // Reads the netns directory, names its entries over start (a connection
  // of the start namespace) and visits the partners' namespaces of veths,
  // the start namespace's veth links to be shown. At most one entry and one
  // connection are open at a time: start is closed for the directory's read
  // and for each visit, and made again after them. What goes wrong is told by report(), for the links whose
  // search it concerns.
  // outcome hears only of a return that failed while memory ran out, which
  // ends the run before any search is reported.
  void search(std::unique_ptr<Queries>& start, const std::vector<const LinkInfo*>& veths, Outcome& outcome);

  // Prints the lines of the search for link's partner (one of the veths
  // searched for). Where the thread could not return to the start namespace
  // from a visit, outcome is told when the first search that needed that
  // visit or a later one gets there, and nothing more is printed.
  void report(Output& out, Outcome& outcome, const LinkInfo& link);

 private:
  // A partner's namespace as the visit found it.
  struct Visit {
    Error enterError;
    Snapshot ns;
    // The id that this namespace gives the start namespace, where a
    // candidate's parent lives in another namespace than its own.
    std::optional<Result<std::int32_t>> startId;
    Error returnError;
  };
  struct Entry {
    enum class State { named, absent, failed, refused, unreached };
    std::string name;
    State state = State::absent;
    std::int32_t id = kNoNamespaceId;  // the start namespace's id for it
    bool isStart = false;              // the start namespace's own file
    Error error;                       // why it failed
    Outcome::Refusal refusal = Outcome::Refusal::enter;
    std::unique_ptr<Visit> visit;      // for the first entry of a partner's namespace
  };

  void name(Entry& entry, Queries& start, NamespaceHandle handle, const NamespaceIdentity& startIdentity);
  // The link at the partner's index in a visited namespace, if it is a veth
  // whose parent index is link's; none otherwise.
  static const LinkInfo* candidate(const Snapshot& ns, const LinkInfo& link);
  // Enters handle's namespace and reads it; false when the thread could not
  // come back.
  // veths are the links whose partner this namespace should hold.
  bool visit(Entry& entry, NamespaceHandle handle, std::span<const LinkInfo* const> veths, Outcome& outcome);
  // Whether the thread may come back to the start namespace, asked once
  // before the first entry is entered.
  bool mayReturn();
  // The entry that names link's partner's namespace: the first, in name
  // order, with the id the link carries, or for a partner beside the link
  // the first that is the start namespace; entries_.size() for none.
  std::size_t partnerEntry(const LinkInfo& link) const;
  bool reportFound(Output& out, Outcome& outcome, const LinkInfo& link, const Entry& entry);

  Kernel& kernel_;
  NamespaceHandle origNS_;
  Error dirError_;
  std::vector<Entry> entries_;
  std::unordered_map<std::int32_t, std::size_t> firstById_;  // id -> its first named entry
  std::size_t firstStart_ = 0;  // the first named entry that is the start namespace, or entries_.size()
  std::vector<std::size_t> troubled_;  // entries that failed, were refused or not reached, in order
  enum class Probe { notYet, allowed, refused, failed };
  Probe probe_ = Probe::notYet;
  Error probeError_;
  Outcome::Refusal probeRefusal_ = Outcome::Refusal::enter;
  Error returnError_;  // of the visit after which the thread stayed outside
};
