#include "report/lines.h"

#include "report/text.h"
#include "terminal/safe_name.h"
#include "terminal/style.h"

std::string whereText(std::string_view entry) {
  return entry.empty() ? std::string() : " in namespace " + std::string(entry);
}

ShownText stateWord(Output& out, bool up) { return up ? out.styled(upStyle, "UP") : out.styled(downStyle, "DOWN"); }

void printAddressLines(Output& out, Outcome& outcome, const Snapshot& ns, const LinkInfo& link,
                       std::string_view indent, std::string_view entry) {
  if (out.failed()) return;
  // One dump holds every link's addresses: its failure costs each link its
  // lines, and is told for each, as a dump of its own would have been.
  const AddressBook& book = shown(ns.addrs, outcome, [&] { return "addresses of " + link.name + whereText(entry); });
  for (const LinkAddr& a : book.of(link.index)) {
    out.printLine({indent, out.styled(ipStyle, prefixText(a.addr.address, a.addr.prefixLength))});
  }
}

RouteTexts describeRoute(const RouteInfo& route, DeviceName deviceName, Display display) {
  RouteTexts t;
  t.dst = prefixText(route.dst, route.dstLength);
  if (route.gateway) t.via = "via " + addressText(*route.gateway);
  // A route over a link that vanished since the dump still gets its line.
  if (auto name = deviceName(route.oif)) {
    t.dev = "dev ";
    t.dev += safeName(*name, display).view();
  }
  if (route.prefSrc) t.src = "src " + addressText(*route.prefSrc);
  return t;
}

void printRouteLine(Output& out, Outcome& outcome, std::string_view indent, const RouteInfo& route,
                    const Snapshot& ns, std::string_view entry) {
  RouteTexts t = describeRoute(
      route,
      [&](std::uint32_t index) {
        Snapshot::Device device = ns.device(index);
        if (device.error) {
          outcome.leftOut("device of route " + prefixText(route.dst, route.dstLength) + whereText(entry),
                          device.error);
        }
        return device.name;
      },
      out.display());
  out.printFormat("%s%s %s %s %s\n", {indent, t.dst, t.via, t.dev, t.src});
}
