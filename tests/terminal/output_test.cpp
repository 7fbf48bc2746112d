/*
 * Checks how output is spaced, buffered, styled and written, by putting a pipe, a pseudo-terminal,
 * /dev/full or a string behind it and looking at what arrives. Text is held until a flush or the
 * output's end, except that a terminal gets it at each newline and a string at once. The first
 * write error sticks to its output, as do the terminal answer and the colour depth once they are
 * settled. Tests that change the environment or standard descriptors restore them or run in a
 * child process.
 */
#include "terminal/output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "terminal/style.h"

namespace {

// The output writes to the write end of a pipe; the test reads what arrived.
class OutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(fds_), 0);
    // Reading an empty pipe has to return at once, since several tests check that nothing has
    // arrived yet.
    ASSERT_EQ(fcntl(fds_[0], F_SETFL, O_NONBLOCK), 0);
    out_.emplace(fds_[1], /*terminal=*/false);
  }
  void TearDown() override {
    // The output goes first: its destructor writes what is still buffered, which needs both pipe
    // ends open.
    out_.reset();
    close(fds_[0]);
    // A test may have closed the write end itself and set it to -1; closing the old number again
    // could hit a descriptor opened since.
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }

  // Everything that has reached the pipe so far.
  std::string arrived() {
    // Reads until the pipe is empty, where the non-blocking read gives -1, or until its write end
    // is closed, where it gives 0.
    std::string out;
    char chunk[4096];
    ssize_t n;
    while ((n = read(fds_[0], chunk, sizeof chunk)) > 0) out.append(chunk, static_cast<std::size_t>(n));
    return out;
  }

  std::string flushed() {
    EXPECT_EQ(out_->flush(), 0);
    return arrived();
  }

  void writeMuchWhileReading(bool lateReader);

  int fds_[2] = {-1, -1};
  std::optional<Output> out_;
};

TEST_F(OutputTest, PrintLineSpacing) {
  // One blank goes between operands whatever they hold: two blanks and a word make three, and two
  // empty operands leave a line with a single blank.
  out_->printLine();
  out_->printLine({"eth0"});
  out_->printLine({"  ", "Veth interface"});
  out_->printLine({"Error listing links:", "invalid argument"});
  out_->printLine({"", ""});
  EXPECT_EQ(flushed(), "\neth0\n   Veth interface\nError listing links: invalid argument\n \n");
}

TEST_F(OutputTest, PrintPutsNothingBetween) {
  out_->print({"a", "b"});
  out_->print({});
  out_->print({"\x1b[2m", "c"});
  EXPECT_EQ(flushed(), "ab\x1b[2m" "c");
}

TEST_F(OutputTest, PrintFormat) {
  struct Case {
    const char* why;
    std::string format;
    // The list only refers to its elements. Being written inside the braces of cases, they live as
    // long as cases does.
    std::initializer_list<std::string_view> operands;
    std::string want;
  };
  // Only %s and %d take operands, and there is no escape for a percent sign: in "%%s" the first
  // percent is copied and the remaining "%s" is filled, giving "%v". Operand text is not searched
  // for verbs, so a name containing "%d" comes out unchanged.
  const Case cases[] = {
      {"both verbs in order", "%s has mtu %d\n", {"eth0", "1500"}, "eth0 has mtu 1500\n"},
      {"escape sequences copied", "\x1b[2m %s\x1b[0m", {"02:42:ac:11:00:02"}, "\x1b[2m 02:42:ac:11:00:02\x1b[0m"},
      {"adjacent verbs", "%d%s", {"1", "x"}, "1x"},
      {"operand text not scanned again", "%s", {"%d"}, "%d"},
      {"other percent bytes copied", "100% %x %%s %", {"v"}, "100% %x %v %"},
      {"verb without operand stays", "%s-%s", {"a"}, "a-%s"},
      {"no verbs", "plain", {}, "plain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    out_->printFormat(c.format, c.operands);
    EXPECT_EQ(flushed(), c.want);
  }
}

TEST_F(OutputTest, HeldUntilFlushWhenNotATerminal) {
  out_->printLine({"one"});
  EXPECT_EQ(arrived(), "");
  EXPECT_EQ(flushed(), "one\n");
}

TEST_F(OutputTest, TerminalGetsEachLineAtOnce) {
  // Replaces the fixture's output by one that counts as a terminal, over the same pipe.
  out_.emplace(fds_[1], /*terminal=*/true);
  out_->print({"no newline yet"});
  EXPECT_EQ(arrived(), "");
  // The newline is what sends the text, and it takes the earlier piece along in order.
  out_->printFormat("%s\n", {"!"});
  EXPECT_EQ(arrived(), "no newline yet!\n");
  out_->printLine({"a\nb", "c"});
  EXPECT_EQ(arrived(), "a\nb c\n");
}

TEST_F(OutputTest, LargeOutputArrivesWholeAndInOrder) {
  // More than the buffer holds and more than the pipe holds, so the writer
  // flushes on its own while a reader drains the other end: once a blocking
  // pipe, once one that someone made non-blocking, read by a reader that
  // starts late, so that writes find the pipe full and must wait.
  for (const bool nonBlocking : {false, true}) {
    SCOPED_TRACE(nonBlocking ? "non-blocking" : "blocking");
    // Each round needs a new pipe, because the helper closes the write end to tell its reader that
    // the data is over.
    TearDown();
    SetUp();
    if (nonBlocking) {
      ASSERT_EQ(fcntl(fds_[1], F_SETFL, O_NONBLOCK), 0);
    }
    writeMuchWhileReading(nonBlocking);
  }
}

// Writes 5000 numbered lines with one big block in the middle while a second thread reads, then
// compares the whole text. With lateReader the pipe fills before anyone reads, so a non-blocking
// write meets EAGAIN and the output has to wait and carry on without losing or repeating bytes.
void OutputTest::writeMuchWhileReading(bool lateReader) {
  std::string want;
  std::string got;
  std::thread reader([&] {
    // The fixture made this end non-blocking; left so, the loop would take a briefly empty pipe
    // for the end of the data.
    ASSERT_EQ(fcntl(fds_[0], F_SETFL, 0), 0);
    if (lateReader) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    char chunk[4096];
    ssize_t n;
    while ((n = read(fds_[0], chunk, sizeof chunk)) > 0) got.append(chunk, static_cast<std::size_t>(n));
  });
  const std::string big(70000, 'x');
  for (int i = 0; i < 5000; ++i) {
    const std::string n = std::to_string(i);
    out_->printLine({"line", n});
    want += "line " + n + "\n";
    if (i == 2500) {
      out_->print({big});  // larger than the whole buffer
      want += big;
    }
  }
  EXPECT_EQ(out_->flush(), 0);
  out_.reset();
  // The reader stops only at end of file, which comes once the write end is closed. Joining before
  // this close would wait forever.
  close(fds_[1]);
  fds_[1] = -1;
  reader.join();
  EXPECT_EQ(got.size(), want.size());
  // Compared as a plain truth value, so a mismatch does not print two texts of 118890 bytes each.
  EXPECT_TRUE(got == want);
}

TEST(OutputErrors, FullDeviceReportsEnospcAndDropsTheRest) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  {
    // As a terminal the output writes at the newline, so the error is already there when flush is
    // asked for it.
    Output out(full, /*terminal=*/true);
    out.printLine({"lost"});
    EXPECT_EQ(out.flush(), ENOSPC);

    // Put a pipe behind the same descriptor: nothing may reach it any more.
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
    // The descriptor now accepts writes, so anything later kept back is kept back by the output's
    // remembered error and not by the device.
    ASSERT_GE(dup2(fds[1], full), 0);
    out.printLine({"after the failure"});
    out.print({"more"});
    EXPECT_EQ(out.flush(), ENOSPC);
    char c;
    // An empty pipe whose write end is open gives -1 with EAGAIN; a single leaked byte would give
    // 1.
    EXPECT_EQ(read(fds[0], &c, 1), -1);
    EXPECT_EQ(errno, EAGAIN);

    // Another output over the descriptor starts with no error.
    Output again(full, false);
    again.printLine({"again"});
    EXPECT_EQ(again.flush(), 0);
    char buf[16] = {};
    EXPECT_EQ(read(fds[0], buf, sizeof buf), 6);
    EXPECT_STREQ(buf, "again\n");
    close(fds[0]);
    close(fds[1]);
  }
  close(full);
}

TEST(OutputErrors, BufferedFailureSurfacesAtFlush) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  {
    Output out(full, /*terminal=*/false);
    // Nothing is written yet, so this call has no failure to notice; flush is the first to meet
    // it.
    out.printLine({"buffered"});
    EXPECT_EQ(out.flush(), ENOSPC);
    EXPECT_EQ(out.flush(), ENOSPC);  // the first error stays
  }
  close(full);
}

TEST(OutputProcess, VanishedReaderEndsTheProcessBySigpipe) {
  // In this style the child is forked and runs the block directly, so the signal ends the child
  // and not the test program. The exits with 2 and 0 mean a failed setup and a survived write, and
  // both fail the test.
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        int fds[2];
        if (pipe(fds) != 0) std::exit(2);
        close(fds[0]);
        Output out(fds[1], false);
        out.printLine({"nobody reads this"});
        (void)out.flush();
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGPIPE), "");
}

TEST(OutputProcess, WhatIsBufferedIsWrittenWhenTheOutputEnds) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
  {
    // No flush here: the end of the block is what has to write the text.
    Output out(fds[1], false);
    out.print({"kept"});
  }
  char buf[8] = {};
  EXPECT_EQ(read(fds[0], buf, sizeof buf), 4);
  EXPECT_STREQ(buf, "kept");
  close(fds[0]);
  close(fds[1]);
}

TEST(OutputString, GetsEveryByteAtOnce) {
  std::string written;
  Output out(written, /*terminal=*/true);
  out.print({"a", "b"});
  out.printLine({"  ", "c"});
  // Checked before flush. "ab" has no newline after it, then two blanks, the separator and "c"
  // make the three blanks and the end of the line.
  EXPECT_EQ(written, "ab   c\n");
  EXPECT_TRUE(out.terminal());
  EXPECT_EQ(out.flush(), 0);
}

// The variables the colour decision reads, cleared for one test and put back
// as they were after it.
class ColorVars {
 public:
  ColorVars() {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      const char* value = std::getenv(kNames[i]);
      // An unset variable stays an empty optional, while one set to nothing is saved as an empty
      // string, so the destructor can restore either state exactly.
      if (value != nullptr) saved_[i] = value;
      unsetenv(kNames[i]);
    }
  }
  ColorVars(const ColorVars&) = delete;
  ColorVars& operator=(const ColorVars&) = delete;
  ~ColorVars() {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      if (saved_[i]) {
        setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
  }

 private:
  static constexpr std::array<const char*, 8> kNames = {
      "NO_COLOR", "CLICOLOR", "CLICOLOR_FORCE", "CI", "GOOGLE_CLOUD_SHELL", "COLORTERM", "TERM", "TERM_PROGRAM"};
  std::array<std::optional<std::string>, kNames.size()> saved_;
};

// A pipe and a pseudo-terminal to put outputs on; ok() says whether both
// could be made.
struct Descriptors {
  // Makes the descriptors in order and returns at the first failure, leaving the later ones at -1.
  // The destructor closes whatever was opened, even after a partial setup.
  Descriptors() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    pipeRead = ends[0];
    pipeWrite = ends[1];
    // O_NOCTTY keeps the pseudo-terminal from becoming the test program's controlling terminal.
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The slave end can be opened only after it has been granted and unlocked.
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    terminal = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  Descriptors(const Descriptors&) = delete;
  Descriptors& operator=(const Descriptors&) = delete;
  ~Descriptors() {
    for (int fd : {pipeRead, pipeWrite, master, terminal}) {
      if (fd >= 0) close(fd);
    }
  }
  // The terminal is opened last, so a valid number there also vouches for the master.
  bool ok() const { return pipeWrite >= 0 && terminal >= 0; }

  int pipeRead = -1;
  int pipeWrite = -1;
  int master = -1;
  int terminal = -1;  // the pseudo-terminal's slave end
};

const std::string kHeader256 = "\x1b[1;38;5;63meth0\x1b[0m";
// The colour drops from 63 to its nearest basic colour, 12. Bright colours 8 to 15 have codes 90
// to 97, hence 94.
const std::string kHeader16 = "\x1b[1;94meth0\x1b[0m";

TEST(OutputTerminal, TheTestOfItsDescriptor) {
  Descriptors d;
  ASSERT_TRUE(d.ok());
  const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(devNull, 0);
  struct Case {
    const char* why;
    int fd;
    bool want;
  };
  // /dev/null is a character device like a terminal, so a test of the file type alone would get it
  // wrong. A number that is not open counts as no terminal instead of failing.
  const Case cases[] = {
      {"pipe", d.pipeWrite, false},
      {"pseudo-terminal", d.terminal, true},
      {"/dev/null", devNull, false},
      {"closed descriptor", 1000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Output out(c.fd);
    EXPECT_EQ(out.terminal(), c.want);
  }
  close(devNull);
}

TEST(OutputTerminal, FirstAnswerStaysForTheOutput) {
  Descriptors d;
  ASSERT_TRUE(d.ok());
  // Works on a duplicate, so replacing what is behind it leaves d.terminal alone.
  const int fd = dup(d.terminal);
  ASSERT_GE(fd, 0);
  {
    Output out(fd);
    EXPECT_TRUE(out.terminal());
    // A pipe behind the same descriptor now: this output keeps its answer,
    // another one asks again.
    ASSERT_GE(dup2(d.pipeWrite, fd), 0);
    EXPECT_TRUE(out.terminal());
    Output another(fd);
    EXPECT_FALSE(another.terminal());
  }
  close(fd);
}

TEST(OutputTerminal, AsksItsOwnDescriptorNotStandardOutput) {
  GTEST_FLAG_SET(death_test_style, "fast");
  // Standard output is first a terminal and then a pipe, each time the opposite of the output's
  // own descriptor. Exit 1 or 2 means standard output's answer was used, and 3 means the setup
  // failed. The child process keeps the runner's own standard output untouched.
  EXPECT_EXIT(
      {
        const Descriptors d;
        if (!d.ok() || dup2(d.terminal, 1) < 0) std::exit(3);
        if (Output(d.pipeWrite).terminal()) std::exit(1);
        if (dup2(d.pipeWrite, 1) < 0) std::exit(3);
        std::exit(Output(d.terminal).terminal() ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(OutputStyled, DepthFollowsTheOutputsOwnTerminalAnswer) {
  const ColorVars vars;
  setenv("TERM", "xterm-256color", 1);
  Descriptors d;
  ASSERT_TRUE(d.ok());
  struct Case {
    const char* why;
    int fd;
    // Empty means the output tests its descriptor; a value overrides that test in either
    // direction.
    std::optional<bool> terminal;
    std::string want;
  };
  const Case cases[] = {
      {"pseudo-terminal, tested", d.terminal, std::nullopt, kHeader256},
      {"pipe, tested", d.pipeWrite, std::nullopt, "eth0"},
      {"pipe given as a terminal", d.pipeWrite, true, kHeader256},
      {"pseudo-terminal given as none", d.terminal, false, "eth0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Output out(c.fd, c.terminal);
    EXPECT_EQ(out.styled(headerStyle, "eth0"), c.want);
  }
}

TEST(OutputStyled, DepthIsChosenAtTheFirstStyledTextAndKept) {
  const ColorVars vars;
  Descriptors d;
  ASSERT_TRUE(d.ok());
  Output out(d.pipeWrite, /*terminal=*/false);
  // Set after the output was made: the environment is read at first need.
  setenv("CLICOLOR_FORCE", "1", 1);
  // Forced colour on a non-terminal with TERM unset gives the 16 basic colours.
  EXPECT_EQ(out.styled(headerStyle, "eth0"), kHeader16);
  setenv("NO_COLOR", "1", 1);
  EXPECT_EQ(out.styled(headerStyle, "eth0"), kHeader16);
  EXPECT_EQ(out.styled(upStyle, "UP"), "\x1b[92mUP\x1b[0m");
  // The choice belongs to that output, not to the process.
  Output later(d.pipeWrite, /*terminal=*/false);
  // Both variables are set by now, and NO_COLOR wins over CLICOLOR_FORCE.
  EXPECT_EQ(later.styled(headerStyle, "eth0"), "eth0");
}

TEST(OutputStyled, AStringSinkHasItsGivenDepthWhateverTheEnvironment) {
  const ColorVars vars;
  setenv("CLICOLOR_FORCE", "1", 1);
  setenv("TERM", "xterm-256color", 1);
  std::string written;
  struct Case {
    const char* why;
    std::optional<ColorDepth> depth;
    std::string want;
  };
  const Case cases[] = {
      {"none given: plain", std::nullopt, "eth0"},
      {"palette256", ColorDepth::palette256, kHeader256},
      {"basic16", ColorDepth::basic16, kHeader16},
      {"plain", ColorDepth::plain, "eth0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::optional<Output> out;
    // The constructor without a depth gets its own branch, because it must give plain text even
    // though the output is called a terminal and the environment asks for colour.
    if (c.depth) {
      out.emplace(written, /*terminal=*/true, *c.depth);
    } else {
      out.emplace(written, /*terminal=*/true);
    }
    EXPECT_EQ(out->styled(headerStyle, "eth0"), c.want);
    setenv("NO_COLOR", "1", 1);  // nor read later
    EXPECT_EQ(out->styled(headerStyle, "eth0"), c.want);
    unsetenv("NO_COLOR");
  }
  EXPECT_EQ(written, "");  // styled text is a value; printing it is the caller's
}

TEST(OutputStyled, PlainTextIsBorrowedUnlessRenderingChangesIt) {
  std::string written;
  Output plain(written, /*terminal=*/false);
  const std::string_view label = "Veth interface";
  // The same address means no copy was made: the result points into the caller's text, which
  // therefore has to outlive it.
  EXPECT_EQ(plain.styled(infoStyle, label).view().data(), label.data());
  // The tab becomes four blanks and the carriage return before the newline goes, so even plain
  // text may need a copy of its own.
  EXPECT_EQ(plain.styled(infoStyle, "a\tb\r\nc"), "a    b\nc");
  // A rendered copy short enough to live inside its string moves with it.
  Output coloured(written, /*terminal=*/true, ColorDepth::basic16);
  ShownText up = coloured.styled(upStyle, "UP");
  // A short string keeps its characters inside the object, so a view carried over unchanged would
  // still point into the source.
  const ShownText moved = std::move(up);
  EXPECT_EQ(moved, "\x1b[92mUP\x1b[0m");
  ShownText down = coloured.styled(addrStyle, "x");
  // Assignment has to drop the old rendered text and show the new string's.
  down = ShownText(std::string("y"));
  EXPECT_EQ(down, "y");
}

TEST(WriteError, GoesStraightToDescriptorTwo) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
  // Keeps the real standard error, which is put back before the checks so that their messages do
  // not end up in the pipe.
  const int saved = dup(2);
  ASSERT_GE(saved, 0);
  ASSERT_GE(dup2(fds[1], 2), 0);
  writeError("flag needs an argument: -iface\n");
  dup2(saved, 2);
  close(saved);
  // Zero-filled and read one byte short, so the text is terminated for the string comparison.
  char buf[64] = {};
  EXPECT_GT(read(fds[0], buf, sizeof buf - 1), 0);
  EXPECT_STREQ(buf, "flag needs an argument: -iface\n");
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
