#include "netstate/namespace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace {

Result<NamespaceHandle> openHandle(const char* path, int flags) {
  int fd = ::openat(AT_FDCWD, path, flags, 0);
  if (fd < 0) return {-1, sysError(errno)};
  return {fd, {}};
}

}  // namespace

Result<NamespaceHandle> currentNamespace() {
  // The thread's own file, not /proc/self/ns/net: that one is the main
  // thread's, which need not be the namespace this thread is in.
  const std::string path = "/proc/" + std::to_string(::getpid()) + "/task/" +
                           std::to_string(::gettid()) + "/ns/net";
  return openHandle(path.c_str(), O_RDONLY | O_CLOEXEC);
}

Result<NamespaceHandle> openNamespace(const std::string& path) {
  // The entries of the namespace directory are whatever someone put there;
  // O_NONBLOCK keeps a FIFO or a device among them from stalling the open.
  // On a namespace file the flag changes nothing.
  return openHandle(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

Error enterNamespace(NamespaceHandle handle) {
  if (::setns(handle, CLONE_NEWNET) != 0) return sysError(errno);
  return {};
}

Result<bool> sameNamespace(NamespaceHandle a, NamespaceHandle b) {
  struct stat sa {};
  struct stat sb {};
  if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0) return {false, sysError(errno)};
  return {sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino, {}};
}

Error closeNamespace(NamespaceHandle& handle) {
  if (::close(handle) != 0) return sysError(errno);
  handle = -1;
  return {};
}

Result<std::vector<std::string>> drainEntries(FunctionRef<const dirent*()> next) {
  Result<std::vector<std::string>> result;
  for (;;) {
    // The end of the directory and a failed read both come as a null entry;
    // only errno tells them apart, and only if it was cleared before.
    errno = 0;
    const dirent* e = next();
    if (e == nullptr) break;
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    // Any type counts. An entry removed since the read needs no check here:
    // its open in the scan fails and skips it. A stat of each entry would
    // cost one more call per entry for every veth link.
    result.value.emplace_back(name);
  }
  if (errno != 0) return {{}, sysError(errno)};
  std::sort(result.value.begin(), result.value.end());
  return result;
}

Result<std::vector<std::string>> readNamespaceEntries(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return {{}, sysError(errno)};
  auto entries = drainEntries([d]() -> const dirent* { return readdir(d); });
  closedir(d);
  return entries;
}
