// The search for a veth link's partner among the named namespaces.
#pragma once

#include "netparse/link.h"
#include "netstate/kernel.h"
#include "terminal/output.h"

inline constexpr const char* netnsDir = "/var/run/netns/";

// Prints the lines of the search for link's partner. Every namespace entered
// is left again for origNS before the next is opened and before it returns.
void reportVethPeer(Output& out, Kernel& kernel, const LinkInfo& link, NamespaceHandle origNS);
