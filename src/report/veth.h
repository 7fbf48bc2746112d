// The search for a veth link's partner among the named namespaces.
#pragma once

#include "netparse/link.h"
#include "netstate/kernel.h"
#include "report/outcome.h"
#include "terminal/output.h"

inline constexpr const char* netnsDir = "/var/run/netns/";

// Prints the lines of the search for link's partner. Every namespace entered
// is left again for origNS before the next is opened and before it returns;
// when that return fails, outcome says so and nothing more is printed. What
// kept the search from looking is told to outcome.
void reportVethPeer(Output& out, Kernel& kernel, Outcome& outcome, const LinkInfo& link, NamespaceHandle origNS);
