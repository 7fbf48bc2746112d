/*
 * Picks the veth links to search for and prints the link blocks, with selected() deciding in both
 * so that, given the same filter, each printed veth link is one the search knows.
 */
#include "report/interfaces.h"

#include "report/lines.h"
#include "report/text.h"
#include "report/veth.h"
#include "terminal/safe_name.h"
#include "terminal/style.h"

// The pointers lead into links, which must outlive the result and not be resized or moved from.
std::vector<const LinkInfo*> searchedLinks(const std::vector<LinkInfo>& links,
                                           const std::unordered_set<std::string>& ifaceFilter) {
  std::vector<const LinkInfo*> veths;
  for (const LinkInfo& l : links) {
    if (l.isVeth() && selected(ifaceFilter, l)) veths.push_back(&l);
  }
  return veths;
}

void reportInterfaces(Output& out, Outcome& outcome, const Snapshot& start,
                      const std::unordered_set<std::string>& ifaceFilter, PartnerSearch& search) {
  for (const LinkInfo& link : start.links.value) {
    if (out.failed()) return;
    if (!selected(ifaceFilter, link)) continue;
    const ShownText state = stateWord(out, link.up);
    out.print({out.styled(headerStyle, safeName(link.name, out.display())), " "});
    out.printFormat(out.styled(addrStyle, " %s"), {hardwareAddressText(link.hardwareAddress)});
    out.printFormat(out.styled(addrStyle, " %d"), {std::to_string(link.mtu)});
    out.printFormat(" %s\n", {state});
    printAddressLines(out, outcome, start, link, "  ", "");
    reportVeth(out, outcome, search, link);
    // Checked again because a write may have failed within the block.
    if (out.failed()) return;
    out.printLine();
  }
}
