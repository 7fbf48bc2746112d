#include "netstate/namespace.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "netparse/dirents.h"

namespace {

// The magic of nsfs, the file system of namespace files (linux/magic.h).
constexpr decltype(statfs::f_type) kNsfsMagic = 0x6e736673;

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
  // The entries of the namespace directory are whatever someone put there,
  // and opening a file can act on it: it releases a FIFO's blocked writer,
  // breaks a lease, makes a pseudo-terminal of /dev/ptmx or gives a session
  // leader its controlling terminal. So the file system behind the path is
  // asked first, without an open; a bind mount of a namespace file and a
  // symbolic link into /proc both lead to nsfs.
  struct statfs fs {};
  if (::statfs(path.data(), &fs) != 0) return {-1, sysError(errno)};
  if (fs.f_type != kNsfsMagic) return {-1, sysError(EINVAL)};
  // The entry may have been replaced since: the flags keep an open of
  // whatever came in its place from blocking or taking a terminal, and the
  // descriptor is asked again.
  auto handle = openHandle(path.data(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (!handle.ok()) return handle;
  int refused = 0;
  if (::fstatfs(handle.value, &fs) != 0) {
    refused = errno;
  } else if (fs.f_type != kNsfsMagic) {
    refused = EINVAL;
  }
  if (refused == 0) return handle;
  ::close(handle.value);
  return {-1, sysError(refused)};
}

Error enterNamespace(NamespaceHandle handle) noexcept {
  if (::setns(handle, CLONE_NEWNET) != 0) return sysError(errno);
  return {};
}

Error closeNamespace(NamespaceHandle& handle) noexcept {
  // Linux releases the descriptor before close can fail (EINTR or EIO from
  // the file's flush): the number is free either way, and keeping it could
  // later close whatever file is given that number next.
  const int closed = ::close(handle);
  handle = -1;
  if (closed != 0) return sysError(errno);
  return {};
}

Result<NamespaceIdentity> identifyNamespace(NamespaceHandle handle) {
  struct stat st {};
  if (::fstat(handle, &st) != 0) return {{}, sysError(errno)};
  return {{st.st_dev, st.st_ino}, {}};
}

Result<std::vector<std::string>> drainEntries(FunctionRef<long(std::span<std::uint8_t>)> read) {
  // As large as the directories that crowded hosts have, so that one read
  // usually takes the whole directory and a second one sees its end.
  constexpr std::size_t kBufferSize = std::size_t{64} * 1024;
  const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kBufferSize);
  Result<std::vector<std::string>> result;
  for (;;) {
    const long n = read({buffer.get(), kBufferSize});
    if (n < 0) {
      if (errno == EINTR) continue;
      return {{}, sysError(errno)};
    }
    if (n == 0) break;
    // Any type counts. An entry removed since the read needs no check here:
    // naming it fails and skips it.
    const Bytes filled(buffer.get(), std::min(static_cast<std::size_t>(n), kBufferSize));
    if (Error e = appendEntryNames(filled, result.value)) return {{}, e};
  }
  // std::string compares its bytes as unsigned chars: byte order.
  std::sort(result.value.begin(), result.value.end());
  return result;
}

Result<std::vector<std::string>> readNamespaceEntries(const std::string& dir) {
  // Read with getdents64 itself: opendir would add an fstat to every read.
  const int fd = ::openat(AT_FDCWD, dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return {{}, sysError(errno)};
  auto entries = drainEntries([fd](std::span<std::uint8_t> into) -> long {
    return ::getdents64(fd, into.data(), into.size());
  });
  ::close(fd);
  return entries;
}

bool linksIntoProc(std::string_view dir, std::string_view name) {
  const std::string path = std::string(dir) + std::string(name);
  std::array<char, 6> target{};
  const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
  return n == static_cast<ssize_t>(target.size()) && std::string_view(target.data(), target.size()) == "/proc/";
}

bool holdsAdminCapability() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3> data{};
  if (::syscall(SYS_capget, &header, data.data()) != 0) return false;
  return (data[CAP_SYS_ADMIN / 32].effective & (1U << (CAP_SYS_ADMIN % 32))) != 0;
}
