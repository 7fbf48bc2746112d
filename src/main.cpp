// lsnet: the network state of the namespace it starts in.
#include <unistd.h>

#include <new>

#include "cli/command_line.h"
#include "base/error.h"
#include "netstate/kernel.h"
#include "report/outcome.h"
#include "report/run.h"
#include "terminal/output.h"

namespace {

// Memory ran out while a text or a list was being built. What was already
// formatted is still the user's; the rest of the report is lost, which the
// status and the message say, as after a failed write. The message of a
// failed flush needs memory too; without it only this one is written.
int outOfMemory(Output& out) noexcept {
  try {
    if (int e = out.flush(); e != 0) writeError("write error: " + errnoText(e) + "\n");
  } catch (const std::bad_alloc&) {
  }
  writeError("out of memory\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  Start start = startFromArguments(argc, argv);
  if (!start.run) {
    writeError(start.errText);
    return start.exitStatus;
  }
  Output out(STDOUT_FILENO);
  Output err(STDERR_FILENO, std::nullopt, 0);  // a few lines, each written at once
  try {
    SystemKernel kernel;
    Outcome outcome;
    runReport(out, kernel, start.ifaceFilter, outcome);
    return outcome.finish(out, err);
  } catch (const std::bad_alloc&) {
    return outOfMemory(out);
  }
}
