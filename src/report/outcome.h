// What a run tells beyond its standard output: whether the report is whole,
// and the lines for standard error. The sections are handed one and tell it
// what they could not show; the run's end turns it into the exit status.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "base/function_ref.h"
#include "terminal/output.h"

class Outcome {
 public:
  // Lines that the report could not show, or a dump that was used as it
  // came though it was interrupted: a failure, after which the report is
  // not whole. what names what is missing ("addresses of eth0"). The first
  // one is told, the later ones counted.
  void leftOut(std::string what, const Error& why);

  // Why a named namespace could not be searched, for want of a privilege.
  // Listing without it is a normal use, so the status stays 0; one line
  // says what was missing.
  enum class Refusal : unsigned {
    enter = 1,        // setns refused, or an entry or the directory not to be read
    processFile = 2,  // a process's namespace file: ptrace access refused
    startOwner = 4,   // the start namespace's user namespace is not the thread's to enter
  };
  void notPermitted(Refusal why) { refusals_ |= static_cast<unsigned>(why); }

  // The thread could not go back to the start namespace after a visit, and
  // the search reached no entry after it: the report stops at the veth that
  // needed that visit or a later one. Allocates nothing: it is told on the
  // way out of a visit.
  void returnFailed(const Error& why) noexcept;

  // One of the two early ends, whose line went to standard output.
  void endedEarly() { endedEarly_ = true; }

  // Whether the report must print no further line (every query has been
  // made by then): the return to the start namespace failed, or standard
  // output failed and nobody sees the rest.
  bool stopped(const Output& out) const { return returnFailed_ || out.failed(); }

  using Sink = FunctionRef<void(std::string_view)>;

  // Flushes out, writes the lines for standard error to err, and gives the
  // exit status: 1 when the output failed, the run ended early or stopped,
  // or something was left out; 0 otherwise. Every line is one line: the
  // controls in names are shown as "?", as on a terminal. Allocates nothing
  // (the text goes to err in pieces), so that it serves after memory ran out.
  int finish(Output& out, Sink err) const noexcept;

  // Memory ran out: what finish() writes, then "out of memory"; status 1.
  int outOfMemory(Output& out, Sink err) const noexcept;

 private:
  std::string firstLeftOut_;  // what of the first failure; empty until one is told
  Error firstLeftOutError_;
  int moreLeftOut_ = 0;
  unsigned refusals_ = 0;
  bool returnFailed_ = false;
  Error returnError_;
  bool endedEarly_ = false;
};

// Whether an error is the kernel's own answer to what was asked (no such
// link, not allowed) rather than a failure to ask or to read the answer.
// A shortage the kernel reports (ENOMEM, ENOBUFS, EMFILE, ENFILE) is never
// such an answer: the question was fine, the host was short of room.
bool kernelAnswered(const Error& e);

// Whether an errno value is a shortage of resources.
bool isShortage(int sys);
