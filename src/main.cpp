// lsnet: the network state of the namespace it starts in.
#include <unistd.h>

#include <new>
#include <string_view>

#include "cli/command_line.h"
#include "netstate/system_kernel.h"
#include "report/outcome.h"
#include "report/run.h"
#include "terminal/output.h"
#include "throw_room.h"

int main(int argc, char** argv) {
  // Nothing is formatted yet: memory running out here, or while the command
  // line is read, has no lines to tell first.
  constexpr std::string_view kOutOfMemory = "out of memory\n";
  if (!keepRoomToThrow()) {
    writeError(kOutOfMemory);
    return 1;
  }
  Start start;
  try {
    start = startFromArguments(argc, argv);
  } catch (const std::bad_alloc&) {
    writeError(kOutOfMemory);
    return 1;
  }
  if (!start.run) {
    writeError(start.errText);
    return start.exitStatus;
  }
  Output out(STDOUT_FILENO);
  StderrLines errLines;
  SystemKernel kernel;
  return runAndTell(out, kernel, start.ifaceFilter, errLines, standardErrorDisplay());
}
