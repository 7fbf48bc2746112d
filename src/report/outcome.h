// What a run tells beyond its standard output: whether the report is whole,
// and the lines for standard error. The sections are handed one and tell it
// what they could not show; the run's end turns it into the exit status.
// Beside it, what each failure of the partner search means for it, and the
// writer of standard error's lines.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/function_ref.h"
#include "terminal/output.h"
#include "terminal/safe_name.h"

// What a failure means for the report, by what was being done when it came:
//   passedOver  there was nothing to look into (the entry is gone or is no
//               namespace, the link went away): nothing is missing, and
//               nothing is told;
//   privilege   the thread may not look: told in the line of refusals, and
//               the status stays 0;
//   incomplete  something that was there is missing from the report: told,
//               and the status is 1.
// A shortage (ENOMEM, ENOBUFS, EMFILE, ENFILE) is always incomplete: the
// question was fine, the host was short of room.
enum class Failure { passedOver, privilege, incomplete };
enum class Step {
  readDirectory,  // reading the netns directory
  openEntry,      // opening one of its entries
  nameEntry,      // asking the start namespace for an entry's id
  enter,          // entering an entry's namespace
  probeReturn,    // entering the start namespace from itself: whether the way back is open
  ask,            // a question the kernel answers, about a link or namespace that may be gone
};
// The one place that says which: the search and the outcome read it. e is
// a failure (not success).
Failure classify(Step step, const Error& e);

class Outcome {
 public:
  // errDisplay: how standard error shows the names in its lines.
  explicit Outcome(Display errDisplay = Display::utf8Terminal) : errDisplay_(errDisplay) {}

  // Lines that the report could not show, or a dump that was used as it
  // came though it was interrupted: a failure, after which the report is
  // not whole. what names what is missing ("addresses of eth0"). The first
  // one is told, the later ones counted.
  void leftOut(std::string what, const Error& why);
  // The same with a reason of the report's own in place of an error: a
  // text that lives as long as the program (a literal).
  void leftOut(std::string what, std::string_view reason);

  // Why a named namespace could not be searched, for want of a privilege.
  // Listing without it is a normal use, so the status stays 0; one line
  // says what was missing.
  enum class Refusal : unsigned {
    enter = 1,        // setns refused, or an entry or the directory not to be read
    processFile = 2,  // a process's namespace file: ptrace access refused
    startOwner = 4,   // the start namespace's user namespace is not the thread's to enter
  };
  void notPermitted(Refusal why) { refusals_ |= static_cast<unsigned>(why); }

  // A failure of step, told as classify() has it: nothing, refusal, or
  // leftOut(what(), why); what() is called only then.
  void failed(Step step, const Error& why, FunctionRef<std::string()> what, Refusal refusal = Refusal::enter);

  // The thread could not go back to the start namespace. Every query comes
  // before the first line, so the report is still printed whole from what
  // was read; the search asks nothing more. Allocates nothing: it is told
  // on the way out of a visit.
  void returnFailed(const Error& why) noexcept;

  // One of the two early ends, whose line went to standard output.
  void endedEarly() { endedEarly_ = true; }

  using Sink = FunctionRef<void(std::string_view)>;

  // Flushes out, writes the lines for standard error to err, and gives the
  // exit status: 1 when the output failed, the run ended early, the return
  // to the start namespace failed or something was left out; 0 otherwise.
  // Every line is one line: the controls in names are shown as "?", as on a
  // terminal of errDisplay's kind (one that shows UTF-8 when it is a file).
  // Allocates nothing (the text goes to err in pieces), so that it serves
  // after memory ran out.
  int finish(Output& out, Sink err) const noexcept;

  // Memory ran out: what finish() writes, then "out of memory"; status 1.
  int outOfMemory(Output& out, Sink err) const noexcept;

 private:
  std::string firstLeftOut_;  // what of the first failure; empty until one is told
  Error firstLeftOutError_;
  std::string_view firstLeftOutReason_;  // in place of the error, when not empty
  int moreLeftOut_ = 0;
  unsigned refusals_ = 0;
  bool returnFailed_ = false;
  Error returnError_;
  bool endedEarly_ = false;
  Display errDisplay_;
};

// Standard error's lines as finish() gives them, the program's Sink: each
// gathered in place and written whole, so that a line needs no memory and
// is not split between writes (a longer one is written in parts).
class StderrLines {
 public:
  void operator()(std::string_view piece);

 private:
  std::array<char, 4096> buffer_{};
  std::size_t used_ = 0;
};
