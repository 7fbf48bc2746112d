#include "netstate/namespace.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "netparse/dirents.h"

namespace {

Result<NamespaceHandle> openHandle(const char* path, int flags) {
  int fd = ::openat(AT_FDCWD, path, flags, 0);
  if (fd < 0) return {-1, sysError(errno)};
  return {fd, {}};
}

}  // namespace

Result<NamespaceHandle> currentNamespace() {
  // The thread's own file, not /proc/self/ns/net: that one is the main
  // thread's, which need not be the namespace this thread is in. Nor a path
  // built from getpid() and gettid(): those are the numbers of the tool's
  // own PID namespace, and /proc may be an outer one's, where they name
  // another process or none.
  return openHandle("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
}

Result<NamespaceHandle> openNamespace(std::string_view dir, std::string_view name) {
  // The path is put together in place, for every entry of every scan: no
  // allocation, and no clearing of the buffer, of which only the bytes
  // written are read. memcpy into a buffer of known size lets the fortified
  // C library check the bounds again, beside the test here.
  std::array<char, PATH_MAX> path;
  if (dir.size() + name.size() >= path.size()) return {-1, sysError(ENAMETOOLONG)};
  std::memcpy(path.data(), dir.data(), dir.size());
  std::memcpy(path.data() + dir.size(), name.data(), name.size());
  path[dir.size() + name.size()] = '\0';
  // The entries of the namespace directory are whatever someone put there;
  // O_NONBLOCK keeps a FIFO or a device among them from stalling the open.
  // On a namespace file the flag changes nothing.
  return openHandle(path.data(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

Error enterNamespace(NamespaceHandle handle) {
  if (::setns(handle, CLONE_NEWNET) != 0) return sysError(errno);
  return {};
}

Error closeNamespace(NamespaceHandle& handle) {
  // Linux releases the descriptor before close can fail (EINTR or EIO from
  // the file's flush): the number is free either way, and keeping it could
  // later close whatever file is given that number next.
  const int closed = ::close(handle);
  handle = -1;
  if (closed != 0) return sysError(errno);
  return {};
}

Result<bool> sameNamespace(NamespaceHandle a, NamespaceHandle b) {
  struct stat sa {};
  struct stat sb {};
  if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0) return {false, sysError(errno)};
  return {sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino, {}};
}

Result<NamespaceEntries> drainEntries(FunctionRef<long(std::span<std::uint8_t>)> read) {
  // As large as the directories that crowded hosts have, so that one read
  // usually takes the whole directory and a second one sees its end.
  constexpr std::size_t kBufferSize = 65536;
  alignas(8) thread_local std::array<std::uint8_t, kBufferSize> buffer;
  Result<NamespaceEntries> result;
  for (;;) {
    const long n = read(buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {{}, sysError(errno)};
    }
    if (n == 0) break;
    // Any type counts. An entry removed since the read needs no check here:
    // its open in the scan fails and skips it. A stat of each entry would
    // cost one more call per entry for every veth link.
    const Bytes filled(buffer.data(), std::min(static_cast<std::size_t>(n), buffer.size()));
    if (Error e = appendEntryNames(filled, result.value)) return {{}, e};
  }
  result.value.putInByteOrder();
  return result;
}

Result<NamespaceEntries> readNamespaceEntries(const std::string& dir) {
  // Read with getdents64 itself: opendir would add an fstat to every read,
  // and this is read once for every veth link.
  const int fd = ::openat(AT_FDCWD, dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return {{}, sysError(errno)};
  auto entries = drainEntries([fd](std::span<std::uint8_t> into) -> long {
    return ::getdents64(fd, into.data(), into.size());
  });
  ::close(fd);
  return entries;
}
