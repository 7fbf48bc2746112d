// The search for veth links' partners among the named namespaces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"
#include "netparse/link.h"
#include "netparse/nsid.h"
#include "netstate/kernel.h"
#include "report/outcome.h"
#include "terminal/output.h"

inline constexpr const char* netnsDir = "/var/run/netns/";

// The kernel says where each partner is: a veth link carries, as
// IFLA_LINK_NETNSID, the id that the start namespace gives the partner's
// namespace, and as IFLA_LINK the partner's index there. So the directory
// is read once, each entry is named once (its id in the start namespace,
// and whether it is the start namespace itself), and a partner's namespace
// is entered only to be shown, read with one dump of each kind.
class PartnerSearch {
 public:
  PartnerSearch(Kernel& kernel, NamespaceHandle origNS) : kernel_(kernel), origNS_(origNS) {}

  // Reads the netns directory and names its entries, asking their ids over
  // queries, a connection of the start namespace. At most one entry is open
  // at a time. What goes wrong is told by report(), for the links whose
  // search it concerns.
  void nameEntries(Queries& queries);

  // Prints the lines of the search for link's partner. A partner's namespace
  // is entered only after the thread was found free to return (once a run),
  // and left again before this returns; when that return fails, outcome
  // says so and nothing more is printed.
  void report(Output& out, Outcome& outcome, const LinkInfo& link);

 private:
  struct Entry {
    enum class State { named, absent, failed, refused };
    std::string name;
    State state = State::absent;
    std::int32_t id = kNoNamespaceId;  // the start namespace's id for it
    bool isStart = false;              // the start namespace's own file
    Error error;                       // why it failed
    Outcome::Refusal refusal = Outcome::Refusal::enter;
  };
  Entry nameEntry(Queries& queries, std::string name, const Result<NamespaceIdentity>& startIdentity);
  bool visit(Output& out, Outcome& outcome, const LinkInfo& link, const Entry& entry);
  // Whether the thread may come back to the start namespace, asked once
  // before the first entry is entered; told to outcome when it may not.
  bool mayReturn(Outcome& outcome, const LinkInfo& link, const Entry& entry);

  Kernel& kernel_;
  NamespaceHandle origNS_;
  Error dirError_;
  std::vector<Entry> entries_;
  enum class Probe { notYet, allowed, refused, failed };
  Probe probe_ = Probe::notYet;
  Error probeError_;
  Outcome::Refusal probeRefusal_ = Outcome::Refusal::enter;
};
