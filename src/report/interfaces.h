// The first section: one block per selected link of the start namespace.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "netstate/addr.h"
#include "netstate/link.h"
#include "netstate/namespace.h"

// Prints the blocks of links, in their order, skipping those whose name is
// not in a non-empty ifaceFilter. A veth link's block holds its peer search,
// which returns the thread to origNS. Failures inside are silent.
void reportInterfaces(const std::vector<LinkInfo>& links, const std::unordered_set<std::string>& ifaceFilter,
                      NamespaceHandle origNS);

// The address lines of link, each indented by indent and a separating space;
// none when the listing fails.
void printAddressLines(const LinkInfo& link, std::string_view indent);

// The styled state word of a link.
std::string stateWord(bool up);
