// The first section: one block per selected link of the start namespace.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "netparse/link.h"
#include "report/outcome.h"
#include "report/snapshot.h"
#include "report/partner_search.h"
#include "terminal/output.h"

// Whether link gets a block: every link when ifaceFilter is empty, else
// those it names, byte for byte.
inline bool selected(const std::unordered_set<std::string>& ifaceFilter, const LinkInfo& link) {
  return ifaceFilter.empty() || ifaceFilter.contains(link.name);
}

// The links whose partners are searched for: the veth links that get a
// block, in their order. The search keeps this list, and reports for these.
std::vector<const LinkInfo*> searchedLinks(const std::vector<LinkInfo>& links,
                                           const std::unordered_set<std::string>& ifaceFilter);

// Prints the blocks of start's links, in their order, skipping those whose
// name is not in a non-empty ifaceFilter. A veth link's block holds its
// partner search. What could not be shown is told to outcome; the section
// stops at a failed write: nobody sees the rest.
void reportInterfaces(Output& out, Outcome& outcome, const Snapshot& start,
                      const std::unordered_set<std::string>& ifaceFilter, PartnerSearch& search);
