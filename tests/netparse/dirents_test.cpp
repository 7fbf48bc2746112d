#include "netparse/dirents.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "netparse/dirent_records.h"

using dirent::join;
using dirent::record;
using dirent::records;
using dirent::tight;
using dirent::V;

namespace {

// The listing that appendEntryNames makes of bytes, with its error.
std::pair<std::vector<std::string>, int> parse(const V& bytes) {
  std::vector<std::string> entries;
  const Error e = appendEntryNames(bytes, entries);
  return {entries, e.sys};
}

TEST(AppendEntryNames, TakesEveryNameButTheDotEntries) {
  struct Case {
    const char* why;
    V bytes;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"in the order read, dot entries left out", records({".", "blue", "..", "a"}), {"blue", "a"}},
      {"names that only begin with dots are names", records({"...", ".a", "..b"}), {"...", ".a", "..b"}},
      {"any type counts",
       join({record("dir", 0, 4), record("file", 0, 8), record("fifo", 0, 1), record("unknown", 0, 0)}),
       {"dir", "file", "fifo", "unknown"}},
      {"what follows the NUL is no part of the name",
       join({record("a", 0, 0, 'x'), record("abcdefg", 0, 0, 0xff), record("abcdefghijk", 0, 0, 'y')}),
       {"a", "abcdefg", "abcdefghijk"}},
      {"bytes above 0x7f", records({"\xc3\xa9t\xc3\xa9", "\xff"}), {"\xc3\xa9t\xc3\xa9", "\xff"}},
      // A record need not be padded to 8, and an empty name is a name.
      {"shortest records", join({tight(""), tight("ab"), tight("abcdefghijklmnop")}), {"", "ab", "abcdefghijklmnop"}},
      {"no records", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto [got, sys] = parse(c.bytes);
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(sys, 0);
  }
}

// Every name length from 1 to 40, with a record that ends just after the
// NUL and one padded with bytes that are not zero.
TEST(AppendEntryNames, NamesOfEveryLength) {
  for (std::size_t length = 1; length <= 40; ++length) {
    const std::string name(length, static_cast<char>('a' + length % 26));
    SCOPED_TRACE(length);
    auto [got, sys] = parse(join({tight(name), record(name, 0, 0, 0x7f)}));
    EXPECT_EQ(got, (std::vector<std::string>{name, name}));
    EXPECT_EQ(sys, 0);
  }
}

TEST(AppendEntryNames, RefusesRecordsThatDoNotFit) {
  struct Case {
    const char* why;
    V bad;
  };
  const auto noNul = [](std::size_t fieldSize) {
    V r(19 + fieldSize, 'x');
    const auto reclen = static_cast<std::uint16_t>(r.size());
    std::memcpy(r.data() + 16, &reclen, sizeof reclen);
    return r;
  };
  V noLength = record("abc");
  noLength[16] = noLength[17] = 0;
  const Case cases[] = {
      {"record longer than what was read", record("abc", 64)},
      {"record no longer than its header", record("abc", 19)},
      {"record of no length", noLength},
      {"a cut header", V(10, 0)},
      {"a header cut just before its length", V(17, 0)},
      {"name without its NUL, 1 byte", noNul(1)},
      {"name without its NUL, 7 bytes", noNul(7)},
      {"name without its NUL, 8 bytes", noNul(8)},
      {"name without its NUL, 13 bytes", noNul(13)},
      {"name without its NUL, 24 bytes", noNul(24)},
      {"name without its NUL, 29 bytes", noNul(29)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The names before the bad record are kept, nothing after it is read.
    auto [got, sys] = parse(join({records({"good"}), c.bad, records({"after"})}));
    EXPECT_EQ(got, (std::vector<std::string>{"good"}));
    EXPECT_EQ(sys, EINVAL);
  }
}

// Every cut of good records gives the names of the whole records before the
// cut, and EINVAL for a cut inside a record; in a buffer of the cut's own
// size, so that the sanitizers see any read past it.
TEST(AppendEntryNames, EveryCutOfGoodRecords) {
  struct Part {
    V bytes;
    const char* name;  // nullptr for a dot entry
  };
  const Part parts[] = {
      {record("ns1"), "ns1"},
      {record("."), nullptr},
      {record("abcdefgh"), "abcdefgh"},
      {record(".."), nullptr},
      {record("a-name-of-twenty-one", 0, 0, 0x55), "a-name-of-twenty-one"},
      {tight(""), ""},
  };
  V whole;
  for (const Part& part : parts) whole = join({whole, part.bytes});
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    std::vector<std::string> want;
    std::size_t end = 0;
    for (const Part& part : parts) {
      if (end + part.bytes.size() > cut) break;
      end += part.bytes.size();
      if (part.name != nullptr) want.emplace_back(part.name);
    }
    auto [got, sys] = parse(V(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
    EXPECT_EQ(got, want);
    EXPECT_EQ(sys, end == cut ? 0 : EINVAL);
  }
}

}  // namespace
