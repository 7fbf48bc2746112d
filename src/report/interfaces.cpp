#include "report/interfaces.h"

#include "report/text.h"
#include "report/lines.h"
#include "report/veth.h"
#include "terminal/safe_name.h"
#include "terminal/style.h"

void reportInterfaces(Output& out, Kernel& kernel, Outcome& outcome, const std::vector<LinkInfo>& links,
                      const std::unordered_set<std::string>& ifaceFilter, NamespaceHandle origNS) {
  for (const LinkInfo& link : links) {
    if (outcome.stopped(out)) return;
    if (!ifaceFilter.empty() && !ifaceFilter.contains(link.name)) continue;
    std::string state = stateWord(out, link.up);
    out.print({out.styled(headerStyle, safeName(link.name, out.terminal())), " "});
    out.printFormat(out.styled(addrStyle, " %s"), {hardwareAddressText(link.hardwareAddress)});
    out.printFormat(out.styled(addrStyle, " %d"), {std::to_string(link.mtu)});
    out.printFormat(" %s\n", {state});
    printAddressLines(out, kernel, outcome, link, "  ", "");
    if (link.kind == "veth") {
      reportVethPeer(out, kernel, outcome, link, origNS);
      if (outcome.stopped(out)) return;
    }
    out.printLine();
  }
}
