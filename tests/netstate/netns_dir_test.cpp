#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "netstate/namespace.h"

namespace {

// The bytes of one linux_dirent64 record, padded to 8 as the kernel pads it.
std::vector<std::uint8_t> record(const std::string& name, std::uint16_t claimed = 0) {
  // Sized first and copied into: g++ 12 misreads an insert here as an overflow.
  std::vector<std::uint8_t> r((19 + name.size() + 1 + 7) & ~std::size_t{7}, 0);
  std::copy(name.begin(), name.end(), r.begin() + 19);
  const std::uint16_t reclen = claimed != 0 ? claimed : static_cast<std::uint16_t>(r.size());
  std::memcpy(r.data() + 16, &reclen, sizeof reclen);
  return r;
}

// A getdents64 stand-in: each call fills the buffer with the next chunk of
// records; after the chunks it ends, or fails with failWith.
struct FakeDir {
  std::vector<std::vector<std::string>> chunks;
  int failWith = 0;
  std::size_t next = 0;

  long read(std::span<std::uint8_t> into) {
    if (next == chunks.size()) {
      if (failWith == 0) return 0;
      errno = failWith;
      return -1;
    }
    std::size_t used = 0;
    for (const std::string& name : chunks[next]) {
      auto r = record(name);
      std::memcpy(into.data() + used, r.data(), r.size());
      used += r.size();
    }
    ++next;
    return static_cast<long>(used);
  }
};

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
      {"empty directory", {{{".", ".."}}}, {}, 0},
      {"a read that fails midway is no short list", {{{"a", "b"}}, EIO}, {}, EIO},
      {"failing at once", {{}, EACCES}, {}, EACCES},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    FakeDir dir = c.dir;
    auto entries = drainEntries([&dir](std::span<std::uint8_t> into) { return dir.read(into); });
    EXPECT_EQ(entries.value, c.want);
    EXPECT_EQ(entries.error.sys, c.sys);
  }
}

TEST(DrainEntries, RecordsThatDoNotFitAreRefused) {
  struct Case {
    const char* why;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<std::uint8_t> noNul = record("abc");
  std::fill(noNul.begin() + 19, noNul.end(), 'x');
  const Case cases[] = {
      {"record longer than what was read", record("abc", 64)},
      {"record no longer than its header", record("abc", 19)},
      {"name without its NUL", noNul},
      {"a cut header", std::vector<std::uint8_t>(10, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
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
