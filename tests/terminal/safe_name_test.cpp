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
  const Case cases[] = {
      {"ordinary", "eth0", "eth0"},
      {"empty", "", ""},
      {"escape sequence", "a\x1b[31mb", "a?[31mb"},
      {"tab, LF, CR", "a\tb\nc\rd", "a?b?c?d"},
      {"NUL and 0x1f", "x\0y\x1f"s, "x?y?"},
      {"DEL", "\x7f", "?"},
      {"space and ~ kept", " ~", " ~"},
      {"bytes above 0x7f kept", "br\xc3\xbc\xff", "br\xc3\xbc\xff"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(safeName(c.name, true), c.onTerminal);
    EXPECT_EQ(safeName(c.name, false), c.name);
  }
}

TEST(SafeName, RunsStandardOutputKeepsRealBytes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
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
