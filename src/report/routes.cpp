#include "report/routes.h"

#include "netstate/text.h"
#include "terminal/output.h"
#include "terminal/safe_name.h"
#include "terminal/style.h"

RouteTexts describeRoute(const RouteInfo& route, LinkLookup lookup) {
  RouteTexts t;
  t.dst = prefixText(route.dst, route.dstLength);
  if (route.gateway) t.via = "via " + addressText(*route.gateway);
  // A route over a link that vanished since the dump still gets its line.
  if (auto link = lookup(route.oif); link.ok()) t.dev = "dev " + safeName(link.value.name);
  if (route.prefSrc) t.src = "src " + addressText(*route.prefSrc);
  return t;
}

RouteTexts describeRoute(const RouteInfo& route) {
  return describeRoute(route, [](std::uint32_t index) { return linkByIndex(index); });
}

void printRouteLine(std::string_view format, const RouteInfo& route) {
  RouteTexts t = describeRoute(route);
  printFormat(format, {t.dst, t.via, t.dev, t.src});
}

void reportMainRoutes() {
  // The header comes before the query so that a failed dump still shows the section.
  printLine({styleText(headerStyle, "Routes in main namespace:")});
  auto mainRoutes = listRoutes();
  if (mainRoutes.ok()) {
    for (const RouteInfo& route : mainRoutes.value) printRouteLine("  %s %s %s %s\n", route);
  }
  printLine();
}
