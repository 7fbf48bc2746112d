/*
 * Runs argument lists through startFromArguments and checks the whole outcome: whether to run, the
 * interface filter, the text for standard error and the exit status. A helper builds an argument
 * vector shaped like the one main receives, so the table can list just the arguments after the
 * program name. Separate tests cover the program name in the usage text, an empty vector, and the
 * list type that gathers repeated values before they become a set.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

const std::string kUsage =
    "Usage of ./tool:\n"
    "  -iface value\n"
    "    \tInterface(s) to filter on (can be specified multiple times)\n";

// The pointers refer to the strings in args, which live until the call returns. The closing null
// is in the array but is left out of the count, as in main.
Start startWith(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"./tool"};
  for (const auto& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  return startFromArguments(static_cast<int>(argv.size() - 1), argv.data());
}

// Gives the set an order, so a failed comparison prints the names the same way each time.
std::set<std::string> sorted(const std::unordered_set<std::string>& s) { return {s.begin(), s.end()}; }

}  // namespace

TEST(CommandLine, Grammar) {
  struct Case {
    std::vector<std::string> args;
    bool run;
    std::set<std::string> filter;
    std::string err;  // standard error, usage included
    int status;
  };
  // Parsing stops at the first argument that is not a flag, at "-" and at "--", so a later -iface
  // or -h has no effect. A separate value is taken as it stands, even "-h" or "--", and
  // "-iface=x=y" is split at its first equals sign. Faulty flags give status 2 and an empty
  // filter, even after a good -iface; help gives 0.
  const Case cases[] = {
      {{}, true, {}, "", 0},
      {{"-iface", "eth0", "-iface", "lo"}, true, {"eth0", "lo"}, "", 0},
      {{"--iface=eth0"}, true, {"eth0"}, "", 0},
      {{"-iface=eth0"}, true, {"eth0"}, "", 0},
      {{"--iface", "eth0"}, true, {"eth0"}, "", 0},
      {{"-iface", "eth0", "-iface", "eth0"}, true, {"eth0"}, "", 0},
      {{"-iface", "nosuch"}, true, {"nosuch"}, "", 0},
      {{"-iface="}, true, {""}, "", 0},
      {{"-iface", "-h"}, true, {"-h"}, "", 0},
      {{"-iface", "--"}, true, {"--"}, "", 0},
      {{"-iface", "a,b"}, true, {"a,b"}, "", 0},
      {{"-iface=x=y"}, true, {"x=y"}, "", 0},
      {{"eth0"}, true, {}, "", 0},
      {{"-iface", "eth0", "extra", "-iface", "lo"}, true, {"eth0"}, "", 0},
      {{"--", "-iface", "lo"}, true, {}, "", 0},
      {{"-", "-iface", "lo"}, true, {}, "", 0},
      {{"eth0", "-h"}, true, {}, "", 0},
      {{"-iface"}, false, {}, "flag needs an argument: -iface\n" + kUsage, 2},
      {{"--iface"}, false, {}, "flag needs an argument: -iface\n" + kUsage, 2},
      {{"-x"}, false, {}, "flag provided but not defined: -x\n" + kUsage, 2},
      {{"--x=1"}, false, {}, "flag provided but not defined: -x\n" + kUsage, 2},
      {{"-iface", "lo", "-x", "-h"}, false, {}, "flag provided but not defined: -x\n" + kUsage, 2},
      {{"---iface"}, false, {}, "bad flag syntax: ---iface\n" + kUsage, 2},
      {{"-=x"}, false, {}, "bad flag syntax: -=x\n" + kUsage, 2},
      {{"--=x"}, false, {}, "bad flag syntax: --=x\n" + kUsage, 2},
      {{"-h"}, false, {}, kUsage, 0},
      {{"-help"}, false, {}, kUsage, 0},
      {{"--h"}, false, {}, kUsage, 0},
      {{"--help"}, false, {}, kUsage, 0},
      {{"-help=yes"}, false, {}, kUsage, 0},
      {{"-iface", "lo", "-h"}, false, {}, kUsage, 0},
  };
  for (const auto& c : cases) {
    std::string why;
    // The brackets keep argument boundaries visible in a failure message.
    for (const auto& a : c.args) why += "[" + a + "]";
    SCOPED_TRACE(why);
    Start s = startWith(c.args);
    EXPECT_EQ(s.run, c.run);
    EXPECT_EQ(s.exitStatus, c.status);
    EXPECT_EQ(s.errText, c.err);
    EXPECT_EQ(sorted(s.ifaceFilter), c.filter);
  }
}

TEST(CommandLine, ProgramNameIsShownAsGiven) {
  const char* argv[] = {"/usr/local/sbin/lsnet", "-h", nullptr};
  // The expected first line is 32 bytes long with its LF, so the comparison covers exactly that
  // line.
  EXPECT_EQ(startFromArguments(2, argv).errText.substr(0, 32), "Usage of /usr/local/sbin/lsnet:\n");
}

TEST(CommandLine, EmptyArgumentVectorRunsUnfiltered) {
  // With a count of 0 even argv[0] is null, so there is no program name to read.
  const char* argv[] = {nullptr};
  Start s = startFromArguments(0, argv);
  EXPECT_TRUE(s.run);
  EXPECT_TRUE(s.ifaceFilter.empty());
}

TEST(StringSlice, KeepsOrderAndDuplicates) {
  stringSlice s;
  EXPECT_EQ(s.String(), "");
  s.Set("b");
  s.Set("");
  s.Set("b");
  // The list keeps the empty value between the two commas, while the filter drops the repeated
  // "b": three values give two entries, "b" and "".
  EXPECT_EQ(s.String(), "b,,b");
  EXPECT_EQ(buildFilter(s).size(), 2U);
}
