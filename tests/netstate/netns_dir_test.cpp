/*
 * Feeds drainEntries made-up directory reads and checks that it returns either the names sorted by
 * unsigned bytes, without "." and "..", or an error and no names. FakeDir packs names into the
 * caller's buffer as getdents64 records, one chunk per call, while the second test hands over
 * malformed bytes directly. In both, a read of 0 bytes ends the directory, so the fakes keep their
 * position between calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "netparse/dirent_records.h"
#include "netstate/namespace.h"

namespace {

// A getdents64 stand-in: each call fills the buffer with the next chunk of
// records; after the chunks it ends, or fails with failWith. The first
// interrupted calls fail with EINTR.
struct FakeDir {
  std::vector<std::vector<std::string>> chunks;
  int failWith = 0;
  int interrupted = 0;
  std::size_t next = 0;

  long read(std::span<std::uint8_t> into) {
    if (interrupted > 0) {
      --interrupted;
      errno = EINTR;
      return -1;
    }
    if (next == chunks.size()) {
      // An error comes only after the chunks are used up, so {"a", "b"} with EIO shows that names
      // already read are discarded.
      if (failWith == 0) return 0;
      errno = failWith;
      return -1;
    }
    std::size_t used = 0;
    for (const std::string& name : chunks[next]) {
      auto r = dirent::record(name);
      std::memcpy(into.data() + used, r.data(), r.size());
      used += r.size();
    }
    ++next;
    return static_cast<long>(used);
  }
};

// Reading advances the fake, and the cases are const, so this works on a copy; the lambda refers
// to that one copy, which carries next and interrupted from call to call.
Result<std::vector<std::string>> drain(FakeDir dir) {
  return drainEntries([&dir](std::span<std::uint8_t> into) { return dir.read(into); });
}

TEST(DrainEntries, EndOrFailure) {
  struct Case {
    const char* why;
    FakeDir dir;
    std::vector<std::string> want;
    int sys;
  };
  const Case cases[] = {
      {"sorted by bytes, dot entries left out", {{{"zzz", ".", "blue"}, {"..", "Blue", ".hidden"}}},
       {".hidden", "Blue", "blue", "zzz"}, 0},
      {"newest first, as tmpfs lists them, over two reads", {{{".", "..", "ns3", "ns2"}, {"ns10", "ns1"}}},
       {"ns1", "ns10", "ns2", "ns3"}, 0},
      {"already in order", {{{"a", "b", "c"}}}, {"a", "b", "c"}, 0},
      {"nearly reversed is sorted", {{{"c", "a", "b"}}}, {"a", "b", "c"}, 0},
      {"bytes compare unsigned, a name before the longer names it begins",
       {{{"\xc3\xa9t\xc3\xa9", "zz", "z", "\x7f"}}}, {"z", "zz", "\x7f", "\xc3\xa9t\xc3\xa9"}, 0},
      {"empty directory", {{{".", ".."}}}, {}, 0},
      {"a read that fails midway is no short list", {{{"a", "b"}}, EIO}, {}, EIO},
      {"failing at once", {{}, EACCES}, {}, EACCES},
      {"an interrupted read is made again", {{{"b", "a"}, {"c"}}, 0, 2}, {"a", "b", "c"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto entries = drain(c.dir);
    EXPECT_EQ(entries.value, c.want);
    EXPECT_EQ(entries.error.sys, c.sys);
  }
}

TEST(DrainEntries, RecordsThatDoNotFitAreRefused) {
  struct Case {
    const char* why;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<std::uint8_t> noNul = dirent::record("abc");
  // The fixed header of a linux_dirent64 is 8 + 8 + 2 + 1 = 19 bytes, so this overwrites the name
  // and its NUL but leaves the record length intact.
  std::fill(noNul.begin() + 19, noNul.end(), 'x');
  const Case cases[] = {
      {"record longer than what was read", dirent::record("abc", 64)},
      {"record no longer than its header", dirent::record("abc", 19)},
      {"name without its NUL", noNul},
      {"a cut header", std::vector<std::uint8_t>(10, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The bytes are given once and then the directory ends, so the EINVAL can only come from the
    // record itself.
    bool given = false;
    auto entries = drainEntries([&](std::span<std::uint8_t> into) -> long {
      if (given) return 0;
      given = true;
      std::memcpy(into.data(), c.bytes.data(), c.bytes.size());
      return static_cast<long>(c.bytes.size());
    });
    EXPECT_EQ(entries.error.sys, EINVAL);
    EXPECT_TRUE(entries.value.empty());
  }
}

}  // namespace
