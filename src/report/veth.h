// The search for a veth link's partner among the named namespaces.
#pragma once

#include <dirent.h>

#include <string>
#include <vector>

#include "netstate/bytes.h"
#include "netstate/link.h"
#include "netstate/namespace.h"

inline constexpr const char* netnsDir = "/var/run/netns/";

// The entry names of dir in byte order, "." and ".." left out, whatever their
// type. An entry that vanishes after the read is still listed; the scan's
// open of it fails and skips it. An error when dir cannot be read.
Result<std::vector<std::string>> readNamespaceEntries(const std::string& dir);

// The directory walk behind readNamespaceEntries, over a readdir-like next():
// an entry, or null at the end or on a failure, which errno tells apart. A
// failed read is an error, never a short list.
Result<std::vector<std::string>> drainEntries(FunctionRef<const dirent*()> next);

// Prints the lines of the search for link's partner. Every namespace entered
// is left again for origNS before the next is opened and before it returns.
void reportVethPeer(const LinkInfo& link, NamespaceHandle origNS);
