// Handles on network-namespace files, and the directory of named namespaces.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/function_ref.h"

using NamespaceHandle = int;  // an open descriptor, or -1

// Opens /proc/thread-self/ns/net, the namespace of the calling thread,
// read-only and close-on-exec. /proc resolves the name to the thread as
// that /proc's own PID namespace sees it, so it holds under a PID namespace
// of the tool's own too; where the thread is not visible in that /proc the
// open fails (ENOENT). On failure the value is -1 and the error is the bare
// errno of the open.
Result<NamespaceHandle> currentNamespace();

// Opens dir followed by name (dir ends with its separator) read-only and
// close-on-exec, if it is a namespace file: anything else is EINVAL (as
// setns answers for a file that is no namespace) and is never opened. The open neither blocks nor takes a controlling terminal,
// should the entry change in between. ENAMETOOLONG for a path over PATH_MAX,
// and for a component over NAME_MAX on the way.
Result<NamespaceHandle> openNamespace(std::string_view dir, std::string_view name);

// setns(handle, CLONE_NEWNET): moves the calling thread only.
Error enterNamespace(NamespaceHandle handle) noexcept;

// Closes handle and sets it to -1, also when close reports an error: the
// descriptor is released all the same, and its number may be given to the
// next file opened. The error is close's.
Error closeNamespace(NamespaceHandle& handle) noexcept;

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
