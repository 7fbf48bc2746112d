// Handles on network-namespace files.
#pragma once

#include <string>

#include "netstate/error.h"

using NamespaceHandle = int;  // an open descriptor, or -1

// Opens /proc/<pid>/task/<tid>/ns/net of the calling thread. On failure the
// value is -1 and the error is the bare errno of the open.
Result<NamespaceHandle> currentNamespace();

// Opens path read-only and close-on-exec, and never blocks on it (a FIFO
// among the named namespaces must not hang the run).
Result<NamespaceHandle> openNamespace(const std::string& path);

// setns(handle, CLONE_NEWNET): moves the calling thread only.
Error enterNamespace(NamespaceHandle handle);

// Closes handle; sets it to -1 on success and leaves it as it was on failure.
Error closeNamespace(NamespaceHandle& handle);

// Whether two handles are open on the same namespace (the same file: device
// and inode); the error of fstat when either cannot be looked at.
Result<bool> sameNamespace(NamespaceHandle a, NamespaceHandle b);
