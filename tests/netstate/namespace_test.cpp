#include "netstate/namespace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "netstate/kernel.h"

namespace {

// A fresh directory for the files one test makes, removed with them.
class TempDir {
 public:
  TempDir() {
    std::string pattern = ::testing::TempDir() + "nsXXXXXX";
    if (char* p = mkdtemp(pattern.data())) path_ = p;
  }
  ~TempDir() {
    for (const auto& f : files_) unlink(f.c_str());
    if (!path_.empty()) rmdir(path_.c_str());
  }
  std::string file(const std::string& name) {
    files_.push_back(path_ + "/" + name);
    return files_.back();
  }
  bool ok() const { return !path_.empty(); }
  std::string dir() const { return path_ + "/"; }

 private:
  std::string path_;
  std::vector<std::string> files_;
};

TEST(CurrentNamespace, OpensThisThreadsNamespaceCloseOnExec) {
  Result<NamespaceHandle> ns = currentNamespace();
  ASSERT_TRUE(ns.ok()) << ns.error.sys;
  ASSERT_GE(ns.value, 0);
  EXPECT_TRUE(fcntl(ns.value, F_GETFD) & FD_CLOEXEC);

  struct stat opened {}, expected {};
  ASSERT_EQ(fstat(ns.value, &opened), 0);
  ASSERT_EQ(stat("/proc/thread-self/ns/net", &expected), 0);
  EXPECT_EQ(opened.st_dev, expected.st_dev);
  EXPECT_EQ(opened.st_ino, expected.st_ino);

  NamespaceHandle handle = ns.value;
  EXPECT_FALSE(closeNamespace(handle));
  EXPECT_EQ(handle, -1);
}

// Runs body in a process that is PID 1 of a PID namespace of its own while
// /proc stays the outer one's, as under `unshare --pid --fork` without a new
// /proc; body's value is the exit status of that process (0 for success).
// 77 when the namespace cannot be made here.
int inNewPidNamespace(int (*body)()) {
  const pid_t child = fork();
  if (child < 0) return 77;
  if (child == 0) {
    // unshare(CLONE_NEWPID) puts the children made after it into the new
    // namespace, not the caller.
    if (unshare(CLONE_NEWPID) != 0) _exit(77);
    const pid_t first = fork();
    if (first < 0) _exit(77);
    if (first == 0) _exit(body());
    int status = 0;
    if (waitpid(first, &status, 0) != first || !WIFEXITED(status)) _exit(1);
    _exit(WEXITSTATUS(status));
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 1;
  return WEXITSTATUS(status);
}

TEST(CurrentNamespace, IsTheThreadsOwnUnderAPidNamespaceOfItsOwn) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make namespaces";
  const int status = inNewPidNamespace([] {
    // getpid() is 1 here, which in the outer /proc is another process; a
    // network namespace of this process's own makes any namespace but the
    // right one show. /proc/self is resolved by /proc itself.
    if (getpid() != 1) return 77;
    if (unshare(CLONE_NEWNET) != 0) return 77;
    Result<NamespaceHandle> ns = currentNamespace();
    if (!ns.ok()) return 2;
    struct stat opened {}, expected {};
    if (fstat(ns.value, &opened) != 0 || stat("/proc/self/ns/net", &expected) != 0) return 3;
    if (opened.st_dev != expected.st_dev || opened.st_ino != expected.st_ino) return 4;
    return 0;
  });
  if (status == 77) GTEST_SKIP() << "no PID or network namespace can be made here";
  EXPECT_EQ(status, 0) << "2: the open failed; 4: another namespace was opened";
}

TEST(CloseNamespace, HandleIsGoneAfterEveryClose) {
  Result<NamespaceHandle> ns = currentNamespace();
  ASSERT_TRUE(ns.ok());
  NamespaceHandle handle = ns.value;
  const NamespaceHandle stale = handle;
  ASSERT_FALSE(closeNamespace(handle));
  EXPECT_EQ(handle, -1);

  // A failed close gives its error and forgets the number all the same.
  handle = stale;  // the number of a descriptor that is closed now
  EXPECT_EQ(closeNamespace(handle).sys, EBADF);
  EXPECT_EQ(handle, -1);

  NamespaceHandle none = -1;
  EXPECT_EQ(closeNamespace(none).sys, EBADF);
  EXPECT_EQ(none, -1);
}

// The opens that an inotify watch saw, by the name of the file (empty for
// the watched file itself).
std::vector<std::string> opensSeen(int watch) {
  std::vector<std::string> seen;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = read(watch, buffer, sizeof buffer);
    if (n <= 0) return seen;
    for (ssize_t at = 0; at < n;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      seen.emplace_back(event.len > 0 ? buffer + at + sizeof event : "");
      at += static_cast<ssize_t>(sizeof event + event.len);
    }
  }
}

// Only a namespace file is opened: anything else in the directory is
// refused before any open, as opening it could act on it (release a FIFO's
// writer, break a lease, make a pseudo-terminal).
TEST(OpenNamespace, OpensOnlyNamespaceFiles) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const int plain = open(dir.file("plain").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(plain, 0);
  close(plain);
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/null", dir.file("device").c_str()), 0);
  ASSERT_EQ(symlink(("/" + std::string(300, 'x')).c_str(), dir.file("long component").c_str()), 0);
  ASSERT_EQ(symlink("/proc/thread-self/ns/net", dir.file("own").c_str()), 0);
  ASSERT_EQ(symlink("/proc/thread-self/ns/mnt", dir.file("mount namespace").c_str()), 0);

  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, dir.dir().c_str(), IN_OPEN), 0);
  ASSERT_GE(inotify_add_watch(watch, "/dev/null", IN_OPEN), 0);
  (void)opensSeen(watch);

  struct Case {
    const char* name;
    int error;  // 0: opened
  };
  const Case cases[] = {
      {"missing", ENOENT},
      {"plain", EINVAL},
      {"fifo", EINVAL},
      {"device", EINVAL},
      {"long component", ENAMETOOLONG},
      {"own", 0},
      // Another kind of namespace is a namespace file all the same: the
      // kernel refuses it when it is asked about it.
      {"mount namespace", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<NamespaceHandle> ns = openNamespace(dir.dir(), c.name);
    if (c.error != 0) {
      EXPECT_EQ(ns.value, -1);
      EXPECT_EQ(ns.error.kind, Error::Kind::system);
      EXPECT_EQ(ns.error.sys, c.error);
      continue;
    }
    ASSERT_TRUE(ns.ok()) << ns.error.sys;
    EXPECT_TRUE(fcntl(ns.value, F_GETFD) & FD_CLOEXEC);
    EXPECT_TRUE(fcntl(ns.value, F_GETFL) & O_NONBLOCK);
    EXPECT_FALSE(closeNamespace(ns.value));
  }
  EXPECT_EQ(opensSeen(watch), std::vector<std::string>{}) << "files opened that are no namespace";
  close(watch);

  // A path longer than any the kernel takes fails as the kernel would.
  EXPECT_EQ(openNamespace(dir.dir(), std::string(5000, 'n')).error.sys, ENAMETOOLONG);
}

TEST(EnterNamespace, RefusesWhatIsNoNamespace) {
  EXPECT_EQ(enterNamespace(-1).sys, EBADF);
  const int file = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(file, 0);
  EXPECT_EQ(enterNamespace(file).sys, EINVAL);
  close(file);
}

// They run while an exception unwinds, from destructors among others: the
// kernel's, and the functions behind the real one.
static_assert(noexcept(enterNamespace(-1)));
static_assert(noexcept(closeNamespace(std::declval<NamespaceHandle&>())));
static_assert(noexcept(std::declval<Kernel&>().enterNamespace(-1)));
static_assert(noexcept(std::declval<Kernel&>().closeNamespace(std::declval<NamespaceHandle&>())));

}  // namespace
