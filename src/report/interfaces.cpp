#include "report/interfaces.h"

#include "report/lines.h"
#include "report/text.h"
#include "terminal/safe_name.h"
#include "terminal/style.h"

void reportInterfaces(Output& out, Outcome& outcome, const Snapshot& start,
                      const std::unordered_set<std::string>& ifaceFilter, PartnerSearch& search) {
  for (const LinkInfo& link : start.links.value) {
    if (outcome.stopped(out)) return;
    if (!selected(ifaceFilter, link)) continue;
    const ShownText state = stateWord(out, link.up);
    out.print({out.styled(headerStyle, safeName(link.name, out.display())), " "});
    out.printFormat(out.styled(addrStyle, " %s"), {hardwareAddressText(link.hardwareAddress)});
    out.printFormat(out.styled(addrStyle, " %d"), {std::to_string(link.mtu)});
    out.printFormat(" %s\n", {state});
    printAddressLines(out, outcome, start, link, "  ", "");
    if (link.isVeth()) {
      search.report(out, outcome, link);
      if (outcome.stopped(out)) return;
    }
    out.printLine();
  }
}
