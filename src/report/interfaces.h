// The first section: one block per selected link of the start namespace.
#pragma once

#include <string>
#include <unordered_set>

#include "report/outcome.h"
#include "report/snapshot.h"
#include "report/veth.h"
#include "terminal/output.h"

// Prints the blocks of start's links, in their order, skipping those whose
// name is not in a non-empty ifaceFilter. A veth link's block holds its
// partner search. What could not be shown is told to outcome; the section
// stops where outcome says the run must.
void reportInterfaces(Output& out, Outcome& outcome, const Snapshot& start,
                      const std::unordered_set<std::string>& ifaceFilter, PartnerSearch& search);
