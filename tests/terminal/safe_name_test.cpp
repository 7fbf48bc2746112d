/*
 * Checks which bytes of a name safeName replaces with a question mark for a terminal, and that it
 * leaves the name untouched otherwise. One table drives both modes, while a death test takes the
 * flag from a real Output on a pipe.
 */
#include "terminal/safe_name.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "terminal/output.h"

namespace {

using namespace std::string_literals;

TEST(SafeName, ControlBytesOnlyHiddenOnATerminal) {
  struct Case {
    const char* why;
    std::string name;
    std::string onTerminal;
  };
  // Literals are split after \x9b because the hex escape would otherwise swallow the 2, and the s
  // suffix keeps the text after an embedded NUL. In the last row e0 82 9b is overlong, so e0 stays
  // while 82 and 9b are replaced as raw C1 bytes.
  const Case cases[] = {
      {"ordinary", "eth0", "eth0"},
      {"empty", "", ""},
      {"escape sequence", "a\x1b[31mb", "a?[31mb"},
      {"tab, LF, CR", "a\tb\nc\rd", "a?b?c?d"},
      {"NUL and 0x1f", "x\0y\x1f"s, "x?y?"},
      {"DEL", "\x7f", "?"},
      {"space and ~ kept", " ~", " ~"},
      {"valid UTF-8 kept", "br\xc3\xbc \xe4\xb8\xad \xf0\x9f\x90\x8d", "br\xc3\xbc \xe4\xb8\xad \xf0\x9f\x90\x8d"},
      {"continuation bytes 0x80..0x9f inside valid UTF-8 kept", "\xd0\x80\xe2\x80\x94", "\xd0\x80\xe2\x80\x94"},
      {"C1 in UTF-8 (CSI, U+0080, U+009F)", "x\xc2\x9b" "2J\xc2\x80\xc2\x9f", "x?2J??"},
      {"raw C1 bytes", "x\x9b" "2J\x80\x9f", "x?2J??"},
      {"other invalid bytes kept", "\xff\xc3 \xa0\xe4\xb8", "\xff\xc3 \xa0\xe4\xb8"},
      {"a letter whose second byte is 0x9b (U+00DB) kept", "\xc3\x9b", "\xc3\x9b"},
      {"overlong and surrogate forms are no UTF-8", "\xc1\x9b\xed\xa0\x80\xe0\x82\x9b", "\xc1?\xed\xa0?\xe0??"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(safeName(c.name, true), c.onTerminal);
    EXPECT_EQ(safeName(c.name, false), c.name);
    // A name shown as it is is the caller's own bytes, not a copy of them.
    EXPECT_EQ(safeName(c.name, false).view().data(), c.name.data());
    if (c.onTerminal == c.name) {
      EXPECT_EQ(safeName(c.name, true).view().data(), c.name.data());
    }
  }
}

TEST(SafeName, RunsStandardOutputKeepsRealBytes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Descriptor 1 is redirected only in the child, so the runner's own output survives. Status 2
  // means the pipe setup failed, 1 that the name was changed.
  EXPECT_EXIT(
      {
        int fds[2];
        if (pipe(fds) != 0 || dup2(fds[1], 1) < 0) std::exit(2);
        Output out(1);
        std::exit(safeName("a\x1b", out.terminal()) == "a\x1b" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, "fast");
}

}  // namespace
