// Handles on network-namespace files, and the directory of named namespaces.
#pragma once

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/function_ref.h"

using NamespaceHandle = int;  // an open descriptor, or -1

// Opens /proc/<pid>/task/<tid>/ns/net of the calling thread. On failure the
// value is -1 and the error is the bare errno of the open.
Result<NamespaceHandle> currentNamespace();

// Opens dir followed by name (dir ends with its separator) read-only and
// close-on-exec, and never blocks on it (a FIFO among the named namespaces
// must not hang the run). ENAMETOOLONG for a path over PATH_MAX.
Result<NamespaceHandle> openNamespace(std::string_view dir, std::string_view name);

// These two are made twice and once for every namespace that the partner
// search visits: defined here, so that the kernel's calls of them are one
// call and not two.

// setns(handle, CLONE_NEWNET): moves the calling thread only.
inline Error enterNamespace(NamespaceHandle handle) {
  if (::setns(handle, CLONE_NEWNET) != 0) return sysError(errno);
  return {};
}

// Closes handle; sets it to -1 on success and leaves it as it was on failure.
inline Error closeNamespace(NamespaceHandle& handle) {
  if (::close(handle) != 0) return sysError(errno);
  handle = -1;
  return {};
}

// Which namespace a handle is open on: two handles on the same namespace
// have the same device and inode.
struct NamespaceIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const NamespaceIdentity&, const NamespaceIdentity&) = default;
};

// The identity of handle's namespace; the error of fstat.
Result<NamespaceIdentity> identifyNamespace(NamespaceHandle handle);

// The entry names of dir in byte order (as unsigned bytes), "." and ".."
// left out, whatever their type. An entry that vanishes after the read is
// still listed; whoever opens it then fails and skips it. An error, and no
// names, when dir cannot be read, also midway.
Result<std::vector<std::string>> readNamespaceEntries(const std::string& dir);

// The directory read behind readNamespaceEntries, over a getdents64-like
// read(): the bytes of whole records put into its buffer, 0 at the end, or
// -1 with errno on a failure. A failed read is an error, never a short list.
// A read that fails with EINTR is made again. The names in byte order.
Result<std::vector<std::string>> drainEntries(FunctionRef<long(std::span<std::uint8_t> buffer)> read);

// Whether the entry dir + name is a symbolic link into /proc: a process's
// own namespace file, whose open also needs ptrace access to that process.
bool linksIntoProc(std::string_view dir, std::string_view name);

// Whether the calling thread holds CAP_SYS_ADMIN in its own user namespace.
bool holdsAdminCapability();
