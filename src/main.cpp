// lsnet: the network state of the namespace it starts in.
#include <unistd.h>

#include <new>

#include "cli/command_line.h"
#include "netparse/error.h"
#include "netstate/kernel.h"
#include "netstate/namespace.h"
#include "report/interfaces.h"
#include "report/routes.h"
#include "terminal/output.h"

namespace {

// Output that never arrived must not pass for a report that did.
int finish(Output& out, int status) {
  if (int e = out.flush(); e != 0) {
    writeError("write error: " + errnoText(e) + "\n");
    return 1;
  }
  return status;
}

// Memory ran out while a text or a list was being built. What was already
// formatted is still the user's; the rest of the report is lost, which the
// status and the message say, as after a failed write. The message of a
// failed flush needs memory too; without it only this one is written.
int outOfMemory(Output& out) noexcept {
  try {
    (void)finish(out, 1);
  } catch (const std::bad_alloc&) {
  }
  writeError("out of memory\n");
  return 1;
}

int run(Output& out, const std::unordered_set<std::string>& ifaceFilter) {
  SystemKernel kernel;
  auto origNS = currentNamespace();
  if (!origNS.ok()) {
    out.printLine({"Error getting current namespace:", errorText(origNS.error)});
    return 1;
  }
  auto links = kernel.listLinks();
  if (!links.ok()) {
    out.printLine({"Error listing links:", errorText(links.error)});
    (void)closeNamespace(origNS.value);
    return 1;
  }
  reportInterfaces(out, kernel, links.value, ifaceFilter, origNS.value);
  reportMainRoutes(out, kernel);
  (void)closeNamespace(origNS.value);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Start start = startFromArguments(argc, argv);
  if (!start.run) {
    writeError(start.errText);
    return start.exitStatus;
  }
  Output out(STDOUT_FILENO);
  try {
    return finish(out, run(out, start.ifaceFilter));
  } catch (const std::bad_alloc&) {
    return outOfMemory(out);
  }
}
