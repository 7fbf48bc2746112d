// lsnet: the network state of the namespace it starts in.
#include <new>

#include "cli/command_line.h"
#include "netstate/error.h"
#include "netstate/link.h"
#include "netstate/namespace.h"
#include "report/interfaces.h"
#include "report/routes.h"
#include "terminal/output.h"

namespace {

// Output that never arrived must not pass for a report that did.
int finish(int status) {
  if (int e = flushOutput(); e != 0) {
    writeError("write error: " + errnoText(e) + "\n");
    return 1;
  }
  return status;
}

// Memory ran out while a text or a list was being built. What was already
// formatted is still the user's; the rest of the report is lost, which the
// status and the message say, as after a failed write. The message of a
// failed flush needs memory too; without it only this one is written.
int outOfMemory() noexcept {
  try {
    (void)finish(1);
  } catch (const std::bad_alloc&) {
  }
  writeError("out of memory\n");
  return 1;
}

int run(const std::unordered_set<std::string>& ifaceFilter) {
  auto origNS = currentNamespace();
  if (!origNS.ok()) {
    printLine({"Error getting current namespace:", errorText(origNS.error)});
    return 1;
  }
  auto links = listLinks();
  if (!links.ok()) {
    printLine({"Error listing links:", errorText(links.error)});
    (void)closeNamespace(origNS.value);
    return 1;
  }
  reportInterfaces(links.value, ifaceFilter, origNS.value);
  reportMainRoutes();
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
  try {
    return finish(run(start.ifaceFilter));
  } catch (const std::bad_alloc&) {
    return outOfMemory();
  }
}
