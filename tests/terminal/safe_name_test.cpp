#include "terminal/safe_name.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "terminal/output.h"

namespace {

using namespace std::string_literals;

TEST(SafeName, ControlBytesOnlyHiddenOnATerminal) {
  struct Case {
    const char* why;
    std::string name;
    std::string onUtf8;   // a terminal that shows UTF-8
    std::string onBytes;  // one that shows a character a byte (Latin-1, C)
  };
  const Case cases[] = {
      {"ordinary", "eth0", "eth0", "eth0"},
      {"empty", "", "", ""},
      {"escape sequence", "a\x1b[31mb", "a?[31mb", "a?[31mb"},
      {"tab, LF, CR", "a\tb\nc\rd", "a?b?c?d", "a?b?c?d"},
      {"NUL and 0x1f", "x\0y\x1f"s, "x?y?", "x?y?"},
      {"DEL", "\x7f", "?", "?"},
      {"space and ~ kept", " ~", " ~", " ~"},
      {"valid UTF-8 kept where it is shown as such", "br\xc3\xbc \xe4\xb8\xad \xf0\x9f\x90\x8d",
       "br\xc3\xbc \xe4\xb8\xad \xf0\x9f\x90\x8d", "br\xc3\xbc \xe4\xb8\xad \xf0???"},
      {"continuation bytes 0x80..0x9f inside valid UTF-8", "\xd0\x80\xe2\x80\x94", "\xd0\x80\xe2\x80\x94",
       "\xd0?\xe2??"},
      {"C1 in UTF-8 (CSI, U+0080, U+009F)", "x\xc2\x9b" "2J\xc2\x80\xc2\x9f", "x?2J??", "x\xc2?2J\xc2?\xc2?"},
      {"raw C1 bytes", "x\x9b" "2J\x80\x9f", "x?2J??", "x?2J??"},
      {"other invalid bytes kept", "\xff\xc3 \xa0\xe4\xb8", "\xff\xc3 \xa0\xe4\xb8", "\xff\xc3 \xa0\xe4\xb8"},
      // On a terminal of one byte a character 0x9b is CSI, whatever comes
      // before it.
      {"a letter whose second byte is 0x9b (U+00DB)", "v\xc3\x9b" "2J", "v\xc3\x9b" "2J", "v\xc3?2J"},
      {"overlong and surrogate forms are no UTF-8", "\xc1\x9b\xed\xa0\x80\xe0\x82\x9b", "\xc1?\xed\xa0?\xe0??",
       "\xc1?\xed\xa0?\xe0??"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(safeName(c.name, Display::utf8Terminal), c.onUtf8);
    EXPECT_EQ(safeName(c.name, Display::byteTerminal), c.onBytes);
    EXPECT_EQ(safeName(c.name, Display::file), c.name);
    // A name shown as it is is the caller's own bytes, not a copy of them.
    EXPECT_EQ(safeName(c.name, Display::file).view().data(), c.name.data());
    for (const auto& [display, shown] : {std::pair{Display::utf8Terminal, c.onUtf8},
                                         std::pair{Display::byteTerminal, c.onBytes}}) {
      if (shown == c.name) {
        EXPECT_EQ(safeName(c.name, display).view().data(), c.name.data());
      }
      // The pieces for standard error's lines are the same bytes.
      std::string pieces;
      putSafe(c.name, display, [&pieces](std::string_view piece) { pieces += piece; });
      EXPECT_EQ(pieces, shown);
    }
  }
}

// The locale's name alone says whether a terminal shows UTF-8: the first
// variable that is not empty, and in it the codeset as the C library
// normalises it.
TEST(LocaleDisplay, TheCodesetOfTheFirstVariableSet) {
  struct Case {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    Display display;
  };
  constexpr Display utf8 = Display::utf8Terminal;
  constexpr Display bytes = Display::byteTerminal;
  const Case cases[] = {
      {"", "", "", bytes},
      {"C", "", "", bytes},
      {"POSIX", "", "C.UTF-8", bytes},
      {"C.UTF-8", "", "", utf8},
      {"", "C.utf8", "C", utf8},
      {"", "", "en_US.UTF-8", utf8},
      {"", "", "de_DE.utf8@euro", utf8},
      {"", "C", "en_US.UTF-8", bytes},
      {"", "", "en_US", bytes},
      {"", "", "de_DE.ISO-8859-1", bytes},
      {"", "", "en_US.UTF-16", bytes},
      {"", "", "en_US.utf", bytes},
      {"", "", "en_US.@utf8", bytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lcAll) + "|" + c.lcCtype + "|" + c.lang);
    EXPECT_EQ(localeDisplay(c.lcAll, c.lcCtype, c.lang), c.display);
  }
}

TEST(SafeName, RunsStandardOutputKeepsRealBytes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int fds[2];
        if (pipe(fds) != 0 || dup2(fds[1], 1) < 0) std::exit(2);
        Output out(1);
        std::exit(safeName("a\x1b", out.display()) == "a\x1b" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, "fast");
}

}  // namespace
