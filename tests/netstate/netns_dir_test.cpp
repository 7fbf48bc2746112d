#include "netstate/namespace.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A readdir stand-in: gives the names in order, then ends, or fails with
// failWith once the names are used up. errno is left as it is on every
// entry and at the end, as readdir leaves it.
struct FakeDir {
  std::vector<std::string> names;
  int failWith = 0;
  std::size_t next = 0;
  dirent entry{};

  const dirent* read() {
    if (next == names.size()) {
      if (failWith != 0) errno = failWith;
      return nullptr;
    }
    std::strncpy(entry.d_name, names[next++].c_str(), sizeof entry.d_name - 1);
    return &entry;
  }
};

TEST(DrainEntries, EndOrFailure) {
  struct Case {
    const char* why;
    FakeDir dir;
    int staleErrno;  // what errno holds before the walk
    std::vector<std::string> want;
    int sys;
  };
  const Case cases[] = {
      {"sorted by bytes, dot entries left out", {{"zzz", ".", "blue", "..", "Blue", ".hidden"}}, 0,
       {".hidden", "Blue", "blue", "zzz"}, 0},
      {"an errno left over from before is not a failure", {{"b", "a"}}, ENOENT, {"a", "b"}, 0},
      {"empty directory", {{".", ".."}}, 0, {}, 0},
      {"a read that fails midway is no short list", {{"a", "b"}, EIO}, 0, {}, EIO},
      {"failing at once", {{}, EACCES}, 0, {}, EACCES},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    FakeDir dir = c.dir;
    errno = c.staleErrno;
    auto entries = drainEntries([&dir] { return dir.read(); });
    EXPECT_EQ(entries.value, c.want);
    EXPECT_EQ(entries.error.sys, c.sys);
  }
}

}  // namespace
