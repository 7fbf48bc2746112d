// The first section: one block per selected link of the start namespace.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "netparse/link.h"
#include "netstate/kernel.h"
#include "report/outcome.h"
#include "terminal/output.h"

// Prints the blocks of links, in their order, skipping those whose name is
// not in a non-empty ifaceFilter. A veth link's block holds its peer search,
// which returns the thread to origNS. What could not be shown is told to
// outcome; the section stops where outcome says the run must.
void reportInterfaces(Output& out, Kernel& kernel, Outcome& outcome, const std::vector<LinkInfo>& links,
                      const std::unordered_set<std::string>& ifaceFilter, NamespaceHandle origNS);
