#include "report/lines.h"

#include "netparse/text.h"
#include "terminal/safe_name.h"
#include "terminal/style.h"

std::string stateWord(bool up) { return up ? styleText(upStyle, "UP") : styleText(downStyle, "DOWN"); }

void printAddressLines(Output& out, Kernel& kernel, const LinkInfo& link, std::string_view indent) {
  auto addrs = kernel.listAddrs(link);
  if (!addrs.ok()) return;
  for (const AddrInfo& a : addrs.value) {
    out.printLine({indent, styleText(ipStyle, prefixText(a.address, a.prefixLength))});
  }
}

RouteTexts describeRoute(const RouteInfo& route, LinkLookup lookup, bool terminal) {
  RouteTexts t;
  t.dst = prefixText(route.dst, route.dstLength);
  if (route.gateway) t.via = "via " + addressText(*route.gateway);
  // A route over a link that vanished since the dump still gets its line.
  if (auto link = lookup(route.oif); link.ok()) t.dev = "dev " + safeName(link.value.name, terminal);
  if (route.prefSrc) t.src = "src " + addressText(*route.prefSrc);
  return t;
}

void printRouteLine(Output& out, Kernel& kernel, std::string_view format, const RouteInfo& route) {
  RouteTexts t = describeRoute(
      route, [&kernel](std::uint32_t index) { return kernel.linkByIndex(index); }, out.terminal());
  out.printFormat(format, {t.dst, t.via, t.dev, t.src});
}
