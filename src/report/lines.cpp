#include "report/lines.h"

#include "report/text.h"
#include "terminal/safe_name.h"
#include "terminal/style.h"

std::string whereText(std::string_view entry) {
  return entry.empty() ? std::string() : " in namespace " + std::string(entry);
}

std::string stateWord(Output& out, bool up) { return up ? out.styled(upStyle, "UP") : out.styled(downStyle, "DOWN"); }

void printAddressLines(Output& out, Kernel& kernel, Outcome& outcome, const LinkInfo& link,
                       std::string_view indent, std::string_view entry) {
  if (outcome.stopped(out)) return;
  auto addrs = shown(kernel.listAddrs(link), outcome,
                     [&] { return "addresses of " + link.name + whereText(entry); });
  for (const AddrInfo& a : addrs) {
    out.printLine({indent, out.styled(ipStyle, prefixText(a.address, a.prefixLength))});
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

void printRouteLine(Output& out, Kernel& kernel, Outcome& outcome, std::string_view format,
                    const RouteInfo& route, std::string_view entry) {
  RouteTexts t = describeRoute(
      route,
      [&](std::uint32_t index) {
        auto link = kernel.linkByIndex(index);
        // Routes without an output link (blackhole, multipath) ask for index
        // 0, and links go away between the dump and the lookup: the kernel
        // says so, and the line rightly has no device.
        if (!link.ok() && !kernelAnswered(link.error)) {
          outcome.leftOut("device of route " + prefixText(route.dst, route.dstLength) + whereText(entry),
                          link.error);
        }
        return link;
      },
      out.terminal());
  out.printFormat(format, {t.dst, t.via, t.dev, t.src});
}
