#include "report/interfaces.h"

#include "netstate/text.h"
#include "report/veth.h"
#include "terminal/output.h"
#include "terminal/safe_name.h"
#include "terminal/style.h"

std::string stateWord(bool up) { return up ? styleText(upStyle, "UP") : styleText(downStyle, "DOWN"); }

void printAddressLines(const LinkInfo& link, std::string_view indent) {
  auto addrs = listAddrs(link);
  if (!addrs.ok()) return;
  for (const AddrInfo& a : addrs.value) {
    printLine({indent, styleText(ipStyle, prefixText(a.address, a.prefixLength))});
  }
}

void reportInterfaces(const std::vector<LinkInfo>& links, const std::unordered_set<std::string>& ifaceFilter,
                      NamespaceHandle origNS) {
  for (const LinkInfo& link : links) {
    if (!ifaceFilter.empty() && !ifaceFilter.contains(link.name)) continue;
    std::string state = stateWord(link.up);
    print({styleText(headerStyle, safeName(link.name)), " "});
    printFormat(styleText(addrStyle, " %s"), {hardwareAddressText(link.hardwareAddress)});
    printFormat(styleText(addrStyle, " %d"), {std::to_string(link.mtu)});
    printFormat(" %s\n", {state});
    printAddressLines(link, "  ");
    if (link.kind == "veth") reportVethPeer(link, origNS);
    printLine();
  }
}
