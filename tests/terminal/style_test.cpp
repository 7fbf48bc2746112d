/*
 * Tests the path from environment variables to coloured text: reading the variables into a
 * ColorEnv, choosing a ColorDepth from it and the terminal flag, and rendering text in a style at
 * that depth. The depth table builds its ColorEnv values by hand, so the shell that runs the tests
 * can't influence it. Only the test of fromProcess touches the real environment, and it clears the
 * variables before and after. Rendering is compared byte for byte, escape sequences included.
 */
#include "terminal/style.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Vars = std::vector<std::pair<std::string, std::string>>;

// Builds the environment of one table row without calling setenv. Variables the row doesn't name
// keep the defaults of ColorEnv, and a misspelled name is reported as a failure instead of quietly
// testing those defaults.
ColorEnv makeEnv(const Vars& vars) {
  ColorEnv env;
  for (const auto& [name, value] : vars) {
    if (name == "NO_COLOR") env.noColor = value;
    else if (name == "CLICOLOR") env.clicolor = value;
    else if (name == "CLICOLOR_FORCE") env.clicolorForce = value;
    else if (name == "CI") env.ci = value;
    else if (name == "GOOGLE_CLOUD_SHELL") env.googleCloudShell = value;
    else if (name == "COLORTERM") env.colorterm = value;
    else if (name == "TERM") env.term = value;
    else if (name == "TERM_PROGRAM") env.termProgram = value;
    else ADD_FAILURE() << "unknown variable " << name;
  }
  return env;
}

// Must name the same variables as makeEnv and the fields checked in the fromProcess test; one left
// out here would be neither cleared nor set there.
const char* const kVarNames[] = {"NO_COLOR", "CLICOLOR", "CLICOLOR_FORCE", "CI",
                                 "GOOGLE_CLOUD_SHELL", "COLORTERM", "TERM", "TERM_PROGRAM"};

// Changes the environment of the whole test process, so a test that needs one of these variables
// has to set it itself.
void clearColorVars() {
  for (const char* name : kVarNames) unsetenv(name);
}

std::string esc(const std::string& params) { return "\x1b[" + params + "m"; }
// A full reset ends every style, whatever its opening sequence turned on, so one constant closes
// all expected strings.
const std::string kClose = "\x1b[0m";

// Fills the one verb of a styled format the way the formatted print does.
std::string fill(std::string format, const std::string& verb, const std::string& value) {
  const auto at = format.find(verb);
  // Only the first match is replaced. A format that lost its verb comes back unchanged, and the
  // comparison in the calling test then shows it.
  if (at != std::string::npos) format.replace(at, verb.size(), value);
  return format;
}

// The rows pin the order of the rules as well as their results, so most set variables that
// compete. NO_COLOR wins over forcing, and forcing raises a plain result to basic16 but never
// lowers a better one.
TEST(ChooseColorDepth, Table) {
  constexpr auto P = ColorDepth::plain, B = ColorDepth::basic16, C = ColorDepth::palette256,
                 F = ColorDepth::fullColor;
  struct Case {
    const char* why;
    Vars vars;
    bool tty;
    ColorDepth want;
  };
  // With TERM=xterm-256color, CLICOLOR=0 plus forcing on a terminal gives palette256, because TERM
  // is still consulted. The same TERM with CI set or on a pipe gives only basic16 when forced:
  // there forcing lifts a plain result and the terminal's name adds nothing.
  const Case cases[] = {
      {"nothing known, terminal", {}, true, P},
      {"nothing known, pipe", {}, false, P},
      {"NO_COLOR beats forcing", {{"NO_COLOR", "1"}, {"CLICOLOR_FORCE", "1"}, {"TERM", "xterm-256color"}}, true, P},
      {"NO_COLOR empty is no request", {{"NO_COLOR", ""}, {"TERM", "xterm-256color"}}, true, C},
      {"NO_COLOR any value", {{"NO_COLOR", "0"}, {"TERM", "xterm-256color"}}, true, P},
      {"CLICOLOR 0 alone", {{"CLICOLOR", "0"}, {"TERM", "xterm-256color"}}, true, P},
      {"CLICOLOR 0, force 0", {{"CLICOLOR", "0"}, {"CLICOLOR_FORCE", "0"}, {"TERM", "xterm-256color"}}, true, P},
      {"CLICOLOR 0, forced: rows decide",
       {{"CLICOLOR", "0"}, {"CLICOLOR_FORCE", "1"}, {"TERM", "xterm-256color"}}, true, C},
      {"CLICOLOR 00 is not 0", {{"CLICOLOR", "00"}, {"TERM", "xterm-256color"}}, true, C},
      {"CI on a terminal, even false", {{"CI", "false"}, {"TERM", "xterm-256color"}}, true, P},
      {"CI lifted by forcing", {{"CI", "1"}, {"CLICOLOR_FORCE", "1"}, {"TERM", "xterm-256color"}}, true, B},
      {"pipe lifted by forcing", {{"CLICOLOR_FORCE", "1"}, {"TERM", "xterm-256color"}}, false, B},
      {"forcing with 0 is no forcing", {{"CLICOLOR_FORCE", "0"}}, false, P},
      {"forcing with any other text", {{"CLICOLOR_FORCE", "no"}}, false, B},
      {"cloud shell on a pipe", {{"GOOGLE_CLOUD_SHELL", "true"}}, false, P},
      {"cloud shell", {{"GOOGLE_CLOUD_SHELL", "true"}, {"TERM", "dumb"}}, true, F},
      {"cloud shell is exact", {{"GOOGLE_CLOUD_SHELL", "TRUE"}}, true, P},
      {"truecolor beats TERM linux", {{"COLORTERM", "truecolor"}, {"TERM", "linux"}}, true, F},
      {"COLORTERM lower-cased", {{"COLORTERM", "TRUECOLOR"}}, true, F},
      {"24BIT lower-cased", {{"COLORTERM", "24BIT"}}, true, F},
      {"truecolor inside screen", {{"COLORTERM", "truecolor"}, {"TERM", "screen-256color"}}, true, C},
      {"truecolor inside screen under tmux",
       {{"COLORTERM", "truecolor"}, {"TERM", "screen-256color"}, {"TERM_PROGRAM", "tmux"}}, true, F},
      {"TERM_PROGRAM tmux is exact",
       {{"COLORTERM", "24bit"}, {"TERM", "screen"}, {"TERM_PROGRAM", "TMUX"}}, true, C},
      {"screen must be a prefix", {{"COLORTERM", "24bit"}, {"TERM", "gnu-screen"}}, true, F},
      {"COLORTERM yes", {{"COLORTERM", "yes"}, {"TERM", "dumb"}}, true, C},
      {"COLORTERM True", {{"COLORTERM", "True"}}, true, C},
      {"COLORTERM looked at before TERM", {{"COLORTERM", "yes"}, {"TERM", "xterm-kitty"}}, true, C},
      {"unknown COLORTERM falls through", {{"COLORTERM", "1"}, {"TERM", "xterm"}}, true, B},
      {"kitty", {{"TERM", "xterm-kitty"}}, true, F},
      {"wezterm", {{"TERM", "wezterm"}}, true, F},
      {"ghostty", {{"TERM", "xterm-ghostty"}}, true, F},
      {"full-colour names are exact", {{"TERM", "alacritty-direct"}}, true, P},
      {"xterm", {{"TERM", "xterm"}}, true, B},
      {"linux", {{"TERM", "linux"}}, true, B},
      {"XTERM in capitals", {{"TERM", "XTERM"}}, true, P},
      {"xterm-256color", {{"TERM", "xterm-256color"}}, true, C},
      {"256color anywhere", {{"TERM", "rxvt-unicode-256color"}}, true, C},
      {"xterm-color", {{"TERM", "xterm-color"}}, true, B},
      {"ansi", {{"TERM", "ansi"}}, true, B},
      {"screen", {{"TERM", "screen"}}, true, P},
      {"vt100", {{"TERM", "vt100"}}, true, P},
      {"dumb", {{"TERM", "dumb"}}, true, P},
      {"unknown terminal lifted by forcing", {{"TERM", "dumb"}, {"CLICOLOR_FORCE", "1"}}, true, B},
      {"forcing never lowers a depth", {{"TERM", "xterm-kitty"}, {"CLICOLOR_FORCE", "1"}}, true, F},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(chooseColorDepth(makeEnv(c.vars), c.tty), c.want);
  }
}

TEST(ColorEnv, ReadsEachVariableIntoItsField) {
  // The shell running the tests usually sets TERM, which would break the check for an empty field
  // below.
  clearColorVars();
  EXPECT_TRUE(ColorEnv::fromProcess().term.empty());
  // Each value contains its own variable's name, so two fields read from swapped variables can't
  // pass.
  for (const char* name : kVarNames) setenv(name, (std::string("v-") + name).c_str(), 1);
  const ColorEnv env = ColorEnv::fromProcess();
  EXPECT_EQ(env.noColor, "v-NO_COLOR");
  EXPECT_EQ(env.clicolor, "v-CLICOLOR");
  EXPECT_EQ(env.clicolorForce, "v-CLICOLOR_FORCE");
  EXPECT_EQ(env.ci, "v-CI");
  EXPECT_EQ(env.googleCloudShell, "v-GOOGLE_CLOUD_SHELL");
  EXPECT_EQ(env.colorterm, "v-COLORTERM");
  EXPECT_EQ(env.term, "v-TERM");
  EXPECT_EQ(env.termProgram, "v-TERM_PROGRAM");
  clearColorVars();
}

TEST(RenderStyled, SixStylesOnEachDepth) {
  struct Case {
    const char* name;
    TextStyle style;
    std::string text;
    std::string palette;  // opening sequence on palette256 and fullColor
    std::string basic;    // opening sequence on basic16
  };
  // On basic16 a palette colour becomes one of the sixteen: 203 is expected as 91. Colours below
  // 16 keep their number, so 1 gives 30 + 1 = 31 and 15 gives 90 + 7 = 97. Without a colour only
  // the attributes remain, as in 1;2.
  const Case cases[] = {
      {"header", headerStyle, "eth0", esc("1;38;5;63"), esc("1;94")},
      {"ip", ipStyle, "10.0.0.2/24", esc("38;5;203"), esc("91")},
      {"up", upStyle, "UP", esc("38;5;42"), esc("92")},
      {"down", downStyle, "DOWN", esc("38;5;196"), esc("91")},
      {"addr", addrStyle, " %s", esc("2"), esc("2")},
      {"info", infoStyle, "Peer not found \xe2\x80\x94 may be deleted or hidden", esc("38;5;33"), esc("94")},
      {"bold and faint", TextStyle{true, true, std::nullopt}, "x", esc("1;2"), esc("1;2")},
      {"basic colour kept as itself", TextStyle{false, false, 1}, "x", esc("38;5;1"), esc("31")},
      {"bright basic colour", TextStyle{false, false, 15}, "x", esc("38;5;15"), esc("97")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(renderStyled(c.style, c.text, ColorDepth::palette256), c.palette + c.text + kClose);
    // Style colours are palette indexes, so fullColor is expected to emit the same 38;5 form as
    // palette256, not an RGB one.
    EXPECT_EQ(renderStyled(c.style, c.text, ColorDepth::fullColor), c.palette + c.text + kClose);
    EXPECT_EQ(renderStyled(c.style, c.text, ColorDepth::basic16), c.basic + c.text + kClose);
    EXPECT_EQ(renderStyled(c.style, c.text, ColorDepth::plain), c.text);
  }
}

TEST(RenderStyled, LinkLineFromStyledPieces) {
  // The address pieces are styled while they still hold %s or %d and filled afterwards, so
  // renderStyled must pass the verb through unchanged. Their leading space lies inside the styled
  // text.
  auto line = [](ColorDepth d) {
    return renderStyled(headerStyle, "eth0", d) + " " +
           fill(renderStyled(addrStyle, " %s", d), "%s", "02:42:ac:11:00:02") +
           fill(renderStyled(addrStyle, " %d", d), "%d", "1500") + " " + renderStyled(upStyle, "UP", d) + "\n";
  };
  EXPECT_EQ(line(ColorDepth::palette256),
            "\x1b[1;38;5;63meth0\x1b[0m \x1b[2m 02:42:ac:11:00:02\x1b[0m\x1b[2m 1500\x1b[0m "
            "\x1b[38;5;42mUP\x1b[0m\n");
  // The two spaces after eth0 are the separator and the one belonging to the " %s" piece.
  EXPECT_EQ(line(ColorDepth::plain), "eth0  02:42:ac:11:00:02 1500 UP\n");
}

// Tabs become four spaces and CR LF becomes LF, at plain depth too. Each line is wrapped on its
// own, so no sequence spans a line break.
TEST(RenderStyled, ReshapesTextOnEveryDepth) {
  const std::string o = esc("38;5;203");
  struct Case {
    const char* why;
    std::string text;
    std::string palette;
    std::string plain;
  };
  // A text with n LFs yields n + 1 wrapped pieces, empty ones included: "\n\n" gives three open
  // and close pairs around two bare LFs. Only the CR directly before an LF is dropped, so
  // "a\r\r\nb" keeps its first CR.
  const Case cases[] = {
      {"empty", "", o + kClose, ""},
      {"LF in the middle", "a\nb", o + "a" + kClose + "\n" + o + "b" + kClose, "a\nb"},
      {"LF at the end wraps an empty piece", "a\n", o + "a" + kClose + "\n" + o + kClose, "a\n"},
      {"only LFs", "\n\n", o + kClose + "\n" + o + kClose + "\n" + o + kClose, "\n\n"},
      {"tab", "a\tb", o + "a    b" + kClose, "a    b"},
      {"CR LF", "a\r\nb", o + "a" + kClose + "\n" + o + "b" + kClose, "a\nb"},
      {"lone CR kept", "a\rb", o + "a\rb" + kClose, "a\rb"},
      {"CR CR LF keeps one CR", "a\r\r\nb", o + "a\r" + kClose + "\n" + o + "b" + kClose, "a\r\nb"},
      {"tab before CR LF", "\t\r\n", o + "    " + kClose + "\n" + o + kClose, "    \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(renderStyled(ipStyle, c.text, ColorDepth::palette256), c.palette);
    EXPECT_EQ(renderStyled(ipStyle, c.text, ColorDepth::plain), c.plain);
  }
  // No parameters means no sequences, but the text is still reshaped.
  EXPECT_EQ(renderStyled(TextStyle{}, "a\tb\r\n", ColorDepth::palette256), "a    b\n");
}

}  // namespace
