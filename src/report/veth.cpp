/*
 * Turns the finding for one veth link into lines: a heading, then either a failed-scan notice or
 * the partner with its namespace's links and routes, and a closing line when there is no partner.
 * Output and outcome advance together, so messages follow the order of the lines. A failed write
 * ends the work early.
 */
#include "report/veth.h"

#include <string_view>

#include "report/lines.h"
#include "report/snapshot.h"
#include "terminal/safe_name.h"
#include "terminal/style.h"

namespace {

// The partner's lines, from the namespace read in which it was found.
void reportPartner(Output& out, Outcome& outcome, const PartnerSearch::Partner& partner) {
  // Needs both ns and link set; the caller tests link alone, so a partner with a link must carry
  // its snapshot too.
  const Snapshot& ns = *partner.ns;
  const std::string_view entry = partner.entry;
  const Display display = out.display();
  const ShownText shownEntry = safeName(entry, display);
  out.printLine(
      {"  ", out.styled(infoStyle, "Peer in namespace:"), shownEntry, "as", safeName(partner.link->name, display)});
  printAddressLines(out, outcome, ns, *partner.link, "     ", entry);
  out.printLine({"  ", out.styled(infoStyle, "Interfaces in namespace:"), shownEntry});
  // The interface filter plays no part here: links that are down are listed too.
  for (const LinkInfo& intf : ns.links.value) {
    if (out.failed()) return;
    out.printFormat("     %s %s\n", {out.styled(headerStyle, safeName(intf.name, display)), stateWord(out, intf.up)});
    printAddressLines(out, outcome, ns, intf, "       ", entry);
  }
  if (out.failed()) return;
  const auto& routes = shown(ns.routes, outcome, [&] { return "routes" + whereText(entry); });
  // Without routes even the heading is dropped, unlike the interfaces heading above.
  if (routes.empty()) return;
  out.printLine({"  ", out.styled(infoStyle, "Routes in namespace:"), shownEntry});
  for (const RouteInfo& route : routes) {
    if (out.failed()) return;
    printRouteLine(out, outcome, "     ", route, ns, entry);
  }
}

}  // namespace

void reportVeth(Output& out, Outcome& outcome, PartnerSearch& search, const LinkInfo& link) {
  const auto finding = search.finding(link);
  if (!finding) return;
  out.printLine({"  ", out.styled(infoStyle, "Veth interface")});
  if (out.failed()) return;
  const PartnerSearch::Partner partner = finding->partner(outcome);
  if (!finding->scanned()) {
    out.printLine({"  ", out.styled(infoStyle, "Could not scan netns dir")});
  } else if (partner.link != nullptr) {
    reportPartner(out, outcome, partner);
    if (out.failed()) return;
  }
  finding->tellUnsettled(outcome);
  // Tested apart from the chain above: a failed scan without a partner prints both its notice and
  // this line.
  if (partner.link == nullptr) {
    out.printLine({"  ", out.styled(infoStyle, "Peer not found — may be deleted or hidden")});
  }
}
