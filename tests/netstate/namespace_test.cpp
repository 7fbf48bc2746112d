#include "netstate/namespace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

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

TEST(OpenNamespace, FifoDoesNotBlock) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  auto opened = std::async(std::launch::async, [&] { return openNamespace(dir.dir(), "fifo"); });
  if (opened.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    // A writer releases the blocked open, so the test ends instead of hanging.
    int writer = open(fifo.c_str(), O_WRONLY);
    if (writer >= 0) close(writer);
    FAIL() << "opening a FIFO blocked";
  }
  Result<NamespaceHandle> ns = opened.get();
  ASSERT_TRUE(ns.ok()) << ns.error.sys;
  EXPECT_TRUE(fcntl(ns.value, F_GETFD) & FD_CLOEXEC);
  // A FIFO is not a namespace: entering it is refused.
  EXPECT_EQ(enterNamespace(ns.value).sys, EINVAL);
  EXPECT_FALSE(closeNamespace(ns.value));
}

TEST(OpenNamespace, Failures) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());

  Result<NamespaceHandle> missing = openNamespace(dir.dir(), "missing");
  EXPECT_EQ(missing.value, -1);
  EXPECT_EQ(missing.error.sys, ENOENT);

  const std::string plain = dir.file("plain");
  int fd = open(plain.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  close(fd);
  Result<NamespaceHandle> file = openNamespace(dir.dir(), "plain");
  ASSERT_TRUE(file.ok()) << file.error.sys;
  EXPECT_EQ(enterNamespace(file.value).sys, EINVAL);
  EXPECT_FALSE(closeNamespace(file.value));

  EXPECT_EQ(enterNamespace(-1).sys, EBADF);

  // A path longer than any the kernel takes fails as the kernel would.
  EXPECT_EQ(openNamespace(dir.dir(), std::string(5000, 'n')).error.sys, ENAMETOOLONG);
}

}  // namespace
