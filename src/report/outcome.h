// What a run tells beyond its standard output: whether the report is whole,
// and the lines for standard error. The sections are handed one and tell it
// what they could not show; the run's end turns it into the exit status.
#pragma once

#include <string>

#include "base/error.h"
#include "terminal/output.h"

class Outcome {
 public:
  // Lines that the report could not show, or a dump that was used as it
  // came though it was interrupted: a failure, after which the report is
  // not whole. what names what is missing ("addresses of eth0"). The first
  // one is told, the later ones counted.
  void leftOut(std::string what, const Error& why);

  // An entry of the named namespaces that could not be opened or entered
  // for lack of privilege. Listing without it is a normal use, so the
  // status stays 0; one line says why partners may be missing.
  void notPermitted() { notPermitted_ = true; }

  // The thread could not go back to the start namespace. Nothing the run
  // could print after this would describe the start namespace, so it stops.
  void returnFailed(const Error& why);

  // One of the two early ends, whose line went to standard output.
  void endedEarly() { endedEarly_ = true; }

  // Whether the run must make no further query: it could not return to the
  // start namespace, or standard output failed and nobody sees the rest.
  bool stopped(const Output& out) const { return returnFailed_ || out.failed(); }

  // Flushes out, writes the lines for standard error to err (names made
  // safe when err is a terminal), and gives the exit status: 1 when the
  // output failed, the run ended early or stopped, or something was left
  // out; 0 otherwise.
  int finish(Output& out, Output& err) const;

 private:
  std::string firstLeftOut_;  // "what: error" of the first failure; never empty once told
  int moreLeftOut_ = 0;
  bool notPermitted_ = false;
  bool returnFailed_ = false;
  std::string returnError_;
  bool endedEarly_ = false;
};

// Whether an error is the kernel's own answer to what was asked (no such
// link, not allowed) rather than a failure to ask or to read the answer.
// A shortage the kernel reports (ENOMEM, ENOBUFS, EMFILE, ENFILE) is never
// such an answer: the question was fine, the host was short of room.
bool kernelAnswered(const Error& e);

// Whether an errno value is a shortage of resources.
bool isShortage(int sys);
