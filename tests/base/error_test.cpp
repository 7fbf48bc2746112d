/*
 * Pins the exact wording of error messages, from bare errno numbers up to each kind of Error. The
 * errnoText tests check chosen numbers first and then sweep the whole table for form. The
 * errorText test builds its values through the same helper functions that callers use and compares
 * the full string, and the last test checks that an interruption is recognised by kind.
 */
#include "base/error.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <string>

namespace {

TEST(ErrnoText, FixedTexts) {
  struct Case { int sys; std::string text; };
  // The rows cover named errnos, the gaps 41 and 58, both sides of the table's end (132 has a
  // text, 133 falls back to its number), and negative input. The smallest int is written as a
  // subtraction because 2147483648 does not fit an int literal.
  const Case cases[] = {
      {0, "errno 0"},
      {EPERM, "operation not permitted"},
      {ENOENT, "no such file or directory"},
      {EIO, "input/output error"},
      {EAGAIN, "resource temporarily unavailable"},
      {EACCES, "permission denied"},
      {ENODEV, "no such device"},
      {EINVAL, "invalid argument"},
      {EMFILE, "too many open files"},
      {ENOSPC, "no space left on device"},
      {EPIPE, "broken pipe"},
      {41, "errno 41"},
      {58, "errno 58"},
      {73, "RFS specific error"},
      {81, ".lib section in a.out corrupted"},
      {116, "stale NFS file handle"},
      {121, "remote I/O error"},
      {132, "operation not possible due to RF-kill"},
      {133, "errno 133"},
      {4096, "errno 4096"},
      {-1, "errno -1"},
      {-2147483647 - 1, "errno -2147483648"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sys);
    EXPECT_EQ(errnoText(c.sys), c.text);
  }
}

// Guards the generated table as a whole: a regenerated table that forgot to
// lower-case an entry, or left an empty one, shows up here.
TEST(ErrnoText, EveryEntryStartsLowerCaseOrIsAnAcronym) {
  for (int sys = 1; sys <= 132; ++sys) {
    SCOPED_TRACE(sys);
    std::string text = errnoText(sys);
    ASSERT_FALSE(text.empty());
    if (sys == 41 || sys == 58) {
      // The two gaps must show their number, so an entry added there by mistake fails the test.
      EXPECT_EQ(text, "errno " + std::to_string(sys));
    } else if (sys != 73 && sys != 116) {
      // The cast is needed because isupper is undefined for a negative char.
      EXPECT_FALSE(std::isupper(static_cast<unsigned char>(text[0]))) << text;
      // A search backwards from position 0 can match at the start alone, so this asks whether the
      // text begins with the numeric fallback.
      EXPECT_EQ(text.rfind("errno ", 0), std::string::npos) << text;
    }
  }
}

TEST(ErrorText, EveryKindHasItsText) {
  struct Case { const char* why; Error error; std::string text; };
  // INT_MIN has no positive counterpart in an int, so its row expects the number to come through
  // with its sign. The port and sequence rows use 4294967295 to catch a signed conversion, which
  // would print -1.
  const Case cases[] = {
      {"success", Error{}, ""},
      {"system error", sysError(ENOENT), "no such file or directory"},
      {"unknown errno", sysError(200), "errno 200"},
      {"kernel error", kernelError(EPERM), "operation not permitted"},
      {"kernel error INT_MIN", kernelError(INT_MIN), "errno -2147483648"},
      {"short response", shortResponseError(), "Got short response from netlink"},
      {"wrong sender", wrongSenderError(99), "Wrong sender portid 99, expected 0"},
      {"wrong sender, largest port id", wrongSenderError(4294967295U),
       "Wrong sender portid 4294967295, expected 0"},
      {"wrong sequence", wrongSequenceError(8, 7), "Wrong Seq nr 8, expected 7"},
      {"wrong sequence, the extremes", wrongSequenceError(4294967295U, 0), "Wrong Seq nr 4294967295, expected 0"},
      {"wrong sequence, the other way", wrongSequenceError(0, 4294967295U), "Wrong Seq nr 0, expected 4294967295"},
      {"interrupted dump", interruptedError(), "results may be incomplete or inconsistent"},
      {"numbers beside an errno are not shown", Error{Error::Kind::system, EPERM, 5, 6}, "operation not permitted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(errorText(c.error), c.text);
  }
}

// The interruption is told apart by its kind: no other error is taken for it.
TEST(Error, InterruptionIsAKind) {
  EXPECT_TRUE(isInterrupted(interruptedError()));
  // EAGAIN appears as a system and as a kernel error, so an errno cannot pass for an interruption
  // from either source.
  const Error others[] = {
      Error{},
      sysError(EAGAIN),
      kernelError(EAGAIN),
      shortResponseError(),
      wrongSenderError(7),
      wrongSequenceError(8, 7),
  };
  for (const Error& e : others) EXPECT_FALSE(isInterrupted(e)) << errorText(e);
}

}  // namespace
